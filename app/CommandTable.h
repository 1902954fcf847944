// The main window's command table: one command process per command id, in
// the order the main window builds it. A command id reaches the first
// process with that id; a merged key lists its candidates in this order.
// The table owns its processes and deletes them when it is cleared.
#pragma once

#include <stdint.h>

#include "app/CommandProcess.h"
#include "core/containers/TQArray.h"

class CommandTable {
public:
    CommandTable() {}
    CommandTable(const CommandTable&) = delete;
    CommandTable& operator=(const CommandTable&) = delete;
    ~CommandTable() { Clear(); }

    // Takes the process; false when it is null or the table cannot grow
    // (the caller then still owns it).
    bool Append(CommandProcess* process);
    // The first process with the id, or null.
    CommandProcess* Find(int32_t commandId) const;
    int32_t GetCount() const { return processes.GetCount(); }
    CommandProcess* Get(int32_t index) const;
    // Deletes every process and empties the table.
    void Clear();

private:
    TQArray<CommandProcess*> processes;
};
