// The process-wide services of the program (see ProgramServicesWin32.h).
#include "app/ProgramServicesWin32.h"

#include <string.h>

#include <objidl.h>
#include <gdiplus.h>

#include "core/TQLog.h"
#include "raster/bitmap/TQWin32GdiplusEncoderTable.h"
#include "win32/http/TQWin32Http.h"

namespace {

// Claims the single instance, passes a second start's path to the running window, and starts and
// stops GDI+ and the network library. What has been started is marked by a flag or handle in
// ProgramServices, and Shutdown releases only what is marked, so it can run after any step and
// again from the destructor. The network calls go through function pointers, which GetSystemCalls
// fills with the real ones.
void ShowStartErrorBox(const wchar_t* text, const wchar_t* caption)
{
    MessageBoxW(nullptr, text, caption, MB_OK);
}

} // namespace

// ---- hand-over -------------------------------------------------------------

void FillHandOverRecord(COPYDATASTRUCT* record, const char* path)
{
    record->dwData = kHandOverTag;
    // The terminating zero is counted: the path "abc" gives cbData 4.
    record->cbData = static_cast<DWORD>(strlen(path) + 1);
    record->lpData = const_cast<char*>(path);
}

int32_t ReadHandOverRecord(const COPYDATASTRUCT* record, char (&path)[kHandOverBufferBytes])
{
    memset(path, 0, sizeof(path));
    if (!record || record->dwData != kHandOverTag) return -1;
    // Any local process can send this message: the length is bounded by the
    // buffer, and the copy by the length the sender declared.
    if (record->cbData < 1 || record->cbData > kHandOverBufferBytes - 1 || !record->lpData) return 0;
    const char* bytes = static_cast<const char*>(record->lpData);
    // At most 259 bytes go into the cleared 260-byte buffer, so its last byte stays zero and the
    // path is terminated even when the sender's bytes hold no zero.
    for (DWORD i = 0; i < record->cbData && bytes[i] != 0; ++i) path[i] = bytes[i];
    return 1;
}

bool HandOverToRunningInstance(const wchar_t* frameClass, const char* path)
{
    HWND frame = FindWindowW(frameClass, nullptr);
    if (!frame) return false;
    if (GetForegroundWindow() != frame) SetForegroundWindow(frame);
    if (path && path[0]) {
        COPYDATASTRUCT record;
        FillHandOverRecord(&record, path);
        // SendMessageW returns only after the frame has handled the message, so the record on this
        // stack and the path it points to stay valid for the receiver meanwhile.
        SendMessageW(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
    }
    return true;
}

// ---- calls -----------------------------------------------------------------

ProgramSystemCalls GetSystemCalls()
{
    ProgramSystemCalls c;
    c.startNetwork = StartHttpNetwork;
    c.stopNetwork = StopHttpNetwork;
    c.showStartError = ShowStartErrorBox;
    return c;
}

// ---- services --------------------------------------------------------------

ProgramServices::ProgramServices(const ProgramSystemCalls& systemCalls)
    : calls(systemCalls), mutex(nullptr), gdiplusStarted(false), gdiplusToken(0), networkUser(false)
{
}

ProgramServices::~ProgramServices()
{
    Shutdown();
}

bool ProgramServices::ClaimInstance(const wchar_t* mutexName, bool* alreadyRunning)
{
    *alreadyRunning = false;
    HANDLE handle = CreateMutexW(nullptr, FALSE, mutexName);
    // Read at once, before another call can change it: CreateMutexW also succeeds for an existing
    // name, and only the last error tells the two cases apart.
    const DWORD error = GetLastError();
    if (!handle) return false;
    if (error == ERROR_ALREADY_EXISTS) {
        CloseHandle(handle);
        *alreadyRunning = true;
        return false;
    }
    mutex = handle;
    return true;
}

void ProgramServices::StartGdiplus()
{
    if (gdiplusStarted) return;
    Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, background thread, external codecs
    Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr);
    FillGdiplusEncoderTable();
    gdiplusStarted = true;
}

bool ProgramServices::StartNetwork()
{
    if (networkUser) return true;
    // The socket layer logs the start or its failure with the error's text.
    if (!calls.startNetwork()) {
        calls.showStartError(L"ネットワークライブラリの初期化に失敗しました。", L"てくお２");
        return false;
    }
    // Set only after a successful start, so that StopNetwork makes one stop call for each start.
    networkUser = true;
    return true;
}

void ProgramServices::StopNetwork()
{
    if (!networkUser) return;
    networkUser = false;
    calls.stopNetwork();
}

void ProgramServices::Shutdown()
{
    if (gdiplusStarted) {
        GdiplusEncoderTable& table = GetGdiplusEncoderTable();
        if (table.encoders) {
            GlobalFree(table.encoders);
            table.encoders = nullptr;
        }
        Gdiplus::GdiplusShutdown(gdiplusToken);
        ClearGdiplusEncoderTable();
        gdiplusStarted = false;
    }
    StopNetwork();
    if (mutex) {
        CloseHandle(mutex);
        mutex = nullptr;
    }
    // Last, so that the network library's own lines reach the file too.
    CloseLog();
}
