// Opening the program's web page (see OpenWebPageWin32.h).
#include "app/OpenWebPageWin32.h"

#include "core/TQPlatform.h"

#include <shellapi.h>

#include "app/ProgramSettingsWin32.h"
#include "app/WebPage.h"

namespace {

WebPageOpener opener = nullptr;

} // namespace

void SetWebPageOpener(WebPageOpener function)
{
    opener = function;
}

void OpenWebPage(const char* anchor)
{
    TQString setting = ReadWebSiteSetting(kProgramRegistryRoot);
    if (!setting.NullTerminate()) setting = TQString();
    TQString address = BuildWebPageAddress(setting.GetData(), anchor);
    if (!address.NullTerminate()) return;
    if (opener) {
        opener(address.GetData());
        return;
    }
    ShellExecuteA(nullptr, nullptr, address.GetData(), nullptr, nullptr, SW_SHOWNORMAL);
}
