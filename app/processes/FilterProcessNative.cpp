// The native build's side of the filters: no runner, so nothing runs.
#include "app/processes/FilterProcess.h"

int32_t FilterProcess::Execute(DocumentWindow*)
{
    return kCommandDone;
}

bool FilterProcess::ExecuteInBatch(DocumentWindow* document)
{
    return !document;
}
