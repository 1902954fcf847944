// The native build's side of the layer processes: no runner and no
// dialogs; RunDialog answers through the test hook only (cancel without
// one).
#include "app/processes/LayerProcess.h"

int32_t LayerProcess::Execute(DocumentWindow*)
{
    return kCommandDone;
}

bool LayerProcess::ExecuteInBatch(DocumentWindow* document)
{
    return !document;
}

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
