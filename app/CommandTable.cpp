// The main window's command table (see CommandTable.h).
#include "app/CommandTable.h"

// Keeps the command processes in the order they were appended and owns them until Clear deletes
// them. Find walks from the front, so of two processes with one id it only ever returns the
// earlier.
bool CommandTable::Append(CommandProcess* process)
{
    if (!process) return false;
    return processes.Add(process) >= 0;
}

CommandProcess* CommandTable::Find(int32_t commandId) const
{
    for (int32_t i = 0; i < processes.GetCount(); ++i) {
        if (processes[i] && processes[i]->GetCommandId() == commandId) return processes[i];
    }
    return nullptr;
}

CommandProcess* CommandTable::Get(int32_t index) const
{
    if (index < 0 || index >= processes.GetCount()) return nullptr;
    return processes[index];
}

void CommandTable::Clear()
{
    // The objects are deleted before the array is emptied, because the array holds plain pointers
    // and its elements are the only record of what to free.
    for (int32_t i = 0; i < processes.GetCount(); ++i) delete processes[i];
    processes.SetSize(0);
}
