// The native build has no dialogs: a settings dialog counts as dropped.
#include "plugins/adjustpack/AdjustImageProcess.h"

namespace adjustpack {

DialogOutcome RunSettingsDialogWindow(ImageProcess&)
{
    return kDialogDropped;
}

} // namespace adjustpack
