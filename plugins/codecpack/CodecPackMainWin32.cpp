// The codec plug-in library's entry point: it notes the instance handle
// and the performance counter at attach and flushes its debug log at
// detach. GDI+ is neither started nor shut down here (it must not run
// under the loader lock): see CodecGdiplusWin32.h.
#include <windows.h>

#include "core/TQLog.h"
#include "core/TQTimer.h"

namespace codecpack {

HINSTANCE g_instance = nullptr;

} // namespace codecpack

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        codecpack::g_instance = instance;
        InitHighResolutionCounter();
        break;
    case DLL_PROCESS_DETACH:
        CloseLog();
        codecpack::g_instance = nullptr;
        break;
    default:
        break;
    }
    return TRUE;
}
