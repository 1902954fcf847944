// Opening the program's web page (see OpenWebPageWin32.h).
#include "app/OpenWebPageWin32.h"

#include "core/TQPlatform.h"

#include <shellapi.h>

#include "app/ProgramSettingsWin32.h"
#include "app/WebPage.h"

namespace {

WebPageOpener opener = nullptr;

// How long a started program is watched for an immediate failure. A
// browser that stays up (or hands the page to a running one and ends with
// 0) is a success; a launcher that finds no browser ends at once with a
// failure code.
const DWORD kStartWatchMs = 1500;

} // namespace

void SetWebPageOpener(WebPageOpener function)
{
    opener = function;
}

bool OpenWithShell(const char* target)
{
    if (!target || !target[0]) return false;
    if (opener) return opener(target);
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof(info);
    // The shell's own error box is not shown: the caller reports the failure.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpFile = target;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&info)) return false;
    if (reinterpret_cast<INT_PTR>(info.hInstApp) <= 32) {
        if (info.hProcess) CloseHandle(info.hProcess);
        return false;
    }
    bool opened = true;
    if (info.hProcess) {
        DWORD code = 0;
        if (WaitForSingleObject(info.hProcess, kStartWatchMs) == WAIT_OBJECT_0 &&
            GetExitCodeProcess(info.hProcess, &code) && code != 0) {
            opened = false;
        }
        CloseHandle(info.hProcess);
    }
    return opened;
}

bool OpenWebPage(const char* anchor, TQString* shownAddress)
{
    TQString setting = ReadWebSiteSetting(kProgramRegistryRoot);
    if (!setting.NullTerminate()) setting = TQString();
    TQString address = BuildWebPageAddress(setting.GetData(), anchor);
    if (!address.NullTerminate()) return false;
    if (shownAddress) *shownAddress = address;
    return OpenWithShell(address.GetData());
}
