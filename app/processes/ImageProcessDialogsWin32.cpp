// The options dialogs of the image processes.
//
// Incomplete: the dialogs answer cancel until their templates land.
#include "app/processes/ImageProcessDialogsWin32.h"

#include "app/processes/ImageProcess.h"

bool RunResizeImageDialog(ResizeImageProcess&)
{
    return false;
}

bool RunScaleImageDialog(ScaleImageProcess&)
{
    return false;
}

bool RunRotateImageDialog(RotateImageProcess&)
{
    return false;
}

bool RunTrimImageDialog(TrimImageProcess&)
{
    return false;
}
