// A sample plug-in library for the build test: two exports named in its
// .def file and one extern "C" function that is not, which must stay
// unexported.
#include "plugins/PluginProtocol.h"

#include <string.h>

extern "C" {

const char* TQ_PLUGIN_CALL PluginGetName(const char* key)
{
    return key && strcmp(key, "sample") == 0 ? "見本" : nullptr;
}

const char* TQ_PLUGIN_CALL FilePluginGetExt(const char* key)
{
    return key && strcmp(key, "sample") == 0 ? "smp" : nullptr;
}

int32_t TQ_PLUGIN_CALL SampleHelperNotExported(int32_t value)
{
    return value + 1;
}

} // extern "C"
