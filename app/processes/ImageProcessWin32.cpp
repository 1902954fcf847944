// The Windows side of the image processes: the runs through the registered
// runner and the options dialogs (ImageProcessDialogsWin32.cpp).
#include "app/processes/ImageProcess.h"

#include "app/processes/ImageProcessDialogsWin32.h"
#include "app/processes/ProcessRunner.h"

// Connects the image processes to the registered process runner and to their options dialogs.
// Execute and ExecuteInBatch hand the process to the runner, while each RunDialog asks the hook
// first and opens the real dialog only when no hook is set.
int32_t ImageProcess::Execute(DocumentWindow* document)
{
    ProcessRunner* runner = GetProcessRunner();
    if (!document || !runner) return kCommandDone;
    return runner->RunImageProcess(document, this);
}

bool ImageProcess::ExecuteInBatch(DocumentWindow* document)
{
    // Having no document counts as success, while a document without a runner gives false.
    if (!document) return true;
    ProcessRunner* runner = GetProcessRunner();
    return runner && runner->ExecuteImageInBatch(document, this);
}

bool ResizeImageProcess::RunDialog()
{
    ImageProcessDialogHook hook = GetImageProcessDialogHook();
    return hook ? hook(this) : RunResizeImageDialog(*this);
}

bool ScaleImageProcess::RunDialog()
{
    ImageProcessDialogHook hook = GetImageProcessDialogHook();
    return hook ? hook(this) : RunScaleImageDialog(*this);
}

bool RotateImageProcess::RunDialog()
{
    ImageProcessDialogHook hook = GetImageProcessDialogHook();
    return hook ? hook(this) : RunRotateImageDialog(*this);
}

bool TrimImageProcess::RunDialog()
{
    ImageProcessDialogHook hook = GetImageProcessDialogHook();
    return hook ? hook(this) : RunTrimImageDialog(*this);
}
