// A file plug-in for the host's tests that starts the graphics library
// lazily, at the first export the host calls (its name), and never from
// its entry point: the host must load it and take its name all the same.
#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include "plugins/PluginProtocol.h"

namespace {

ULONG_PTR token = 0;
bool started = false;

void StartLazily()
{
    if (started) return;
    Gdiplus::GdiplusStartupInput input;
    started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
}

} // namespace

extern "C" {

// Whether the library started the graphics library (for the test).
int32_t TQ_PLUGIN_CALL LazyGdiplusStarted(void)
{
    return started ? 1 : 0;
}

const char* TQ_PLUGIN_CALL PluginGetName(const char*)
{
    StartLazily();
    return started ? "lazy" : nullptr;
}

const char* TQ_PLUGIN_CALL FilePluginGetExt(const char*)
{
    return "lzy";
}

PluginHandle TQ_PLUGIN_CALL LoaderPluginPrepare(const char*, const char*, PluginWindow, int32_t*, int32_t)
{
    return nullptr;
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetInfo(const char*, PluginHandle, int32_t*, int32_t*, int32_t*, uint32_t*)
{
    return 0;
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetLayerInfo(const char*, PluginHandle, int32_t, char*, int32_t*, int32_t*,
                                                   int32_t*, int32_t*, int32_t*)
{
    return 0;
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetLayerPixel(const char*, PluginHandle, int32_t, uint32_t*)
{
    return 0;
}

PluginBool TQ_PLUGIN_CALL LoaderPluginDispose(const char*, PluginHandle)
{
    return 1;
}

} // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    // Nothing of the graphics library here: starting or stopping it under
    // the loader's lock can hang the process.
    return TRUE;
}
