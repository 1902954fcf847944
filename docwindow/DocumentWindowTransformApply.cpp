// DocumentWindow: applying the transform.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

bool DocumentWindow::ApplyTransform(bool)
{
    return false;
}

bool DocumentWindow::GetExactTransformMapping(TQMatrix3Int&, TQMatrix4Dbl&, const VMRect&, const VMRect&, const VMRect&,
                                              const TQVector2Dbl*)
{
    return false;
}

bool DocumentWindow::CommitTransformToLayer(VMRect&, int32_t, int32_t, int32_t, const TQMatrix3Int&,
                                            const TQMatrix4Dbl&, int32_t, int32_t, const VMRect&, bool, bool)
{
    return false;
}

bool DocumentWindow::ApplyTransformToPaths(bool)
{
    return false;
}

TQVector2Dbl DocumentWindow::MapPointToTransform(const TQVector2Dbl& point)
{
    return point;
}

void DocumentWindow::RedrawTransform(bool, bool, const VMRect*) {}
