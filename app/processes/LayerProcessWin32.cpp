// The Windows side of the layer processes: the runs through the registered
// runner and the options dialogs.
#include "app/processes/LayerProcess.h"

#include "app/processes/ProcessRunner.h"

int32_t LayerProcess::Execute(DocumentWindow* document)
{
    ProcessRunner* runner = GetProcessRunner();
    if (!document || !runner) return kCommandDone;
    return runner->RunLayerProcess(document, this);
}

bool LayerProcess::ExecuteInBatch(DocumentWindow* document)
{
    if (!document) return true;
    ProcessRunner* runner = GetProcessRunner();
    return runner && runner->ExecuteLayerInBatch(document, this);
}

// Incomplete: the layer scale and rotation dialogs come with the templates
// of the image scale and rotation dialogs they share their controls with;
// until then only the hook answers, and without one the dialog counts as
// cancelled.
bool ScaleLayerProcess::RunDialog()
{
    LayerProcessDialogHook hook = GetLayerProcessDialogHook();
    return hook ? hook(this) : false;
}

bool RotateLayerProcess::RunDialog()
{
    LayerProcessDialogHook hook = GetLayerProcessDialogHook();
    return hook ? hook(this) : false;
}
