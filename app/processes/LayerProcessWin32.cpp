// The Windows side of the layer processes: the runs through the registered
// runner and the options dialogs.
#include "app/processes/LayerProcess.h"

#include "app/processes/ImageProcessDialogsWin32.h"
#include "app/processes/ProcessRunner.h"
#include "resources/image_dialogs.h"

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

// The dialogs are the image scale and rotation dialogs in the layer
// templates; the scale one adds the anchor group and keeps its boundary
// controls enabled. A set hook answers in their place.
bool ScaleLayerProcess::RunDialog()
{
    LayerProcessDialogHook hook = GetLayerProcessDialogHook();
    if (hook) return hook(this);
    ScaleDialogValues v;
    v.imageWidth = imageWidth;
    v.imageHeight = imageHeight;
    static_cast<ScaleOptions&>(v) = *this;
    v.anchor = anchor;
    if (!RunScaleDialog(v, ResampleDialogForm{IDD_LAYER_SCALE, L"レイヤーの拡大・縮小", true, true})) return false;
    static_cast<ScaleOptions&>(*this) = v;
    anchor = v.anchor;
    return true;
}

bool RotateLayerProcess::RunDialog()
{
    LayerProcessDialogHook hook = GetLayerProcessDialogHook();
    if (hook) return hook(this);
    RotateDialogValues v = *this;
    if (!RunRotateDialog(v, ResampleDialogForm{IDD_LAYER_ROTATE, L"レイヤーの回転", false, false})) return false;
    static_cast<RotateOptions&>(*this) = v;
    return true;
}
