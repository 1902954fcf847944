// What the filter library takes of the plug-in protocol: the handle,
// window and boolean types, the calling conventions and the two callbacks
// of FilterPluginDialog.
//
// Incomplete: a stand-in for plugins/PluginProtocol.h, which the plug-in
// host brings; the library includes that header here once it is there.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#define TQ_PLUGIN_CALL __cdecl
#define TQ_PLUGIN_UTILITY_CALL __stdcall
#else
#define TQ_PLUGIN_CALL
#define TQ_PLUGIN_UTILITY_CALL
#endif

extern "C" {
typedef uint8_t PluginBool;
typedef void* PluginHandle;
typedef void* PluginWindow;
typedef PluginBool(TQ_PLUGIN_CALL* FilterApplyCallback)(void);
typedef PluginBool(TQ_PLUGIN_UTILITY_CALL* FilterRecordCallback)(int32_t length, const void* data);
}

// The library's exports (effectpack.def names them).
extern "C" {
struct TQColor64;
const char* TQ_PLUGIN_CALL PluginGetName(const char* key);
PluginHandle TQ_PLUGIN_CALL FilterPluginPrepare(const char* key, int32_t width, int32_t height, int32_t layerCount,
                                                int32_t settingsLength, const void* settings, PluginWindow owner,
                                                int32_t* cancelled, PluginHandle batch);
int32_t TQ_PLUGIN_CALL FilterPluginDialog(const char* key, PluginHandle handle, FilterApplyCallback apply,
                                          FilterRecordCallback record);
PluginBool TQ_PLUGIN_CALL FilterPluginExecute(const char* key, PluginHandle handle, struct TQColor64* destination,
                                              int32_t* resultRect, const struct TQColor64* source,
                                              const int32_t* sourceBounds, const struct TQColor64* canvas,
                                              int32_t* asNewLayer, int32_t* targetIndex);
PluginBool TQ_PLUGIN_CALL FilterPluginAdjustLocate(const char* key, PluginHandle handle, double* x, double* y);
PluginBool TQ_PLUGIN_CALL FilterPluginDispose(const char* key, PluginHandle handle);
PluginHandle TQ_PLUGIN_CALL FilterPluginBatchPrepare(const char* key, PluginWindow owner, int32_t* cancelled);
PluginBool TQ_PLUGIN_CALL FilterPluginBatchDispose(const char* key, PluginHandle batch);
}
