// The native build's side of the image processes: no runner and no
// dialogs; RunDialog answers through the test hook only (cancel without
// one).
#include "app/processes/ImageProcess.h"

namespace {

bool AskHook(ImageProcess* process)
{
    ImageProcessDialogHook hook = GetImageProcessDialogHook();
    return hook ? hook(process) : false;
}

} // namespace

int32_t ImageProcess::Execute(DocumentWindow*)
{
    return kCommandDone;
}

bool ImageProcess::ExecuteInBatch(DocumentWindow* document)
{
    return !document;
}

bool ResizeImageProcess::RunDialog()
{
    return AskHook(this);
}

bool ScaleImageProcess::RunDialog()
{
    return AskHook(this);
}

bool RotateImageProcess::RunDialog()
{
    return AskHook(this);
}

bool TrimImageProcess::RunDialog()
{
    return AskHook(this);
}
