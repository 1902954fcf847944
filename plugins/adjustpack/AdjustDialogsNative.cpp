// The native build has no windows: a settings dialog counts as dropped and
// an error message shows nothing.
#include "plugins/adjustpack/AdjustImageProcess.h"

namespace adjustpack {

DialogOutcome RunSettingsDialogWindow(ImageProcess&)
{
    return kDialogDropped;
}

void ShowErrorMessageWindow(const ImageProcess&, const char*) {}

} // namespace adjustpack
