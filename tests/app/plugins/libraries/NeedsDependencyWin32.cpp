// A filter plug-in for the host's tests that imports tp_dependency.dll: it
// loads only where the system finds that library, which the host's search
// allows beside the plug-in and never in the current folder.
#include "plugins/PluginProtocol.h"

extern "C" {

int32_t DependencyValue(void);

const char* TQ_PLUGIN_CALL PluginGetName(const char*)
{
    return DependencyValue() == 42 ? "needsdep" : nullptr;
}

PluginHandle TQ_PLUGIN_CALL FilterPluginPrepare(const char*, int32_t, int32_t, int32_t, int32_t, const void*,
                                                PluginWindow, int32_t*, PluginHandle)
{
    return nullptr;
}

int32_t TQ_PLUGIN_CALL FilterPluginDialog(const char*, PluginHandle, FilterApplyCallback, FilterRecordCallback)
{
    return 0;
}

PluginBool TQ_PLUGIN_CALL FilterPluginExecute(const char*, PluginHandle, struct TQColor64*, int32_t*,
                                              const struct TQColor64*, const int32_t*, const struct TQColor64*,
                                              int32_t*, int32_t*)
{
    return 0;
}

PluginBool TQ_PLUGIN_CALL FilterPluginDispose(const char*, PluginHandle)
{
    return 1;
}

} // extern "C"
