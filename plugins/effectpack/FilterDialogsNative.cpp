// Natively the library has no dialogs: the settings store is none and
// every settings dialog ends as cancelled (tests set their own runner).
#include "plugins/effectpack/FilterProcess.h"

namespace effectpack {

FilterSettingsStore* GetPlatformFilterSettingsStore()
{
    return nullptr;
}

int32_t RunPlatformFilterDialog(FilterProcess*)
{
    return kDialogResultCancel;
}

} // namespace effectpack
