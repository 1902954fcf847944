// GDI+ started for the sessions that need it, shut down after the last.
#include "plugins/codecpack/CodecGdiplusWin32.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "raster/bitmap/TQWin32GdiplusEncoderTable.h"

namespace codecpack {

namespace {

int32_t g_sessions = 0;
ULONG_PTR g_token = 0;
bool g_running = false;
int32_t g_starts = 0;

bool Start()
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
    g_token = token;
    g_running = true;
    ++g_starts;
    // Without an encoder list GDI+ still decodes nothing through the
    // bridge (it needs the BMP encoder); the slots then stay -1.
    FillGdiplusEncoderTable();
    return true;
}

void Stop()
{
    ClearGdiplusEncoderTable();
    GdiplusEncoderTable& table = GetGdiplusEncoderTable();
    if (table.encoders) {
        GlobalFree(table.encoders);
        table.encoders = nullptr;
    }
    table.encoderCount = 0;
    table.byteSize = 0;
    for (int32_t i = 0; i < kGdiplusEncoderSlots; ++i) table.indices[i] = -1;
    Gdiplus::GdiplusShutdown(g_token);
    g_token = 0;
    g_running = false;
}

} // namespace

GdiplusSession::GdiplusSession() : started_(false)
{
    if (g_sessions == 0 && !Start()) return;
    ++g_sessions;
    started_ = true;
}

GdiplusSession::~GdiplusSession()
{
    if (!started_) return;
    if (--g_sessions == 0) Stop();
}

bool IsGdiplusRunning()
{
    return g_running;
}

int32_t GetGdiplusStartCount()
{
    return g_starts;
}

} // namespace codecpack
