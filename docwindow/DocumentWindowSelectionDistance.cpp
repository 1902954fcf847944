// DocumentWindow: shrinking and expanding.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

#include <math.h>

const double DocumentWindow::kDistanceSentinel = sqrt(209715200.0);

int32_t DocumentWindow::ComputeShrunkSelection(int32_t)
{
    return -1;
}

int32_t DocumentWindow::ComputeExpandedSelection(int32_t)
{
    return -1;
}
