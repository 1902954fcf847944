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
