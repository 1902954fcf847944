// The filter family's runs through the registered runner (see
// FilterProcess.h).
#include "app/processes/FilterProcess.h"

#include "app/processes/ProcessRunner.h"

// Hands filter commands to the registered runner. An interactive run without a document or runner
// just answers kCommandDone, while a batch run takes a null document as success but a missing
// runner as failure.
int32_t FilterProcess::Execute(DocumentWindow* document)
{
    ProcessRunner* runner = GetProcessRunner();
    if (!document || !runner) return kCommandDone;
    return runner->RunFilterProcess(document, this, false);
}

bool FilterProcess::ExecuteInBatch(DocumentWindow* document)
{
    if (!document) return true;
    ProcessRunner* runner = GetProcessRunner();
    return runner && runner->ExecuteFilterInBatch(document, this);
}
