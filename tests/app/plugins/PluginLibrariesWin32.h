// Where the tests' plug-in DLLs are built (TQ_TEST_PLUGIN_LIBRARIES, a path
// of the build machine), as a path the test under Wine can open.
#pragma once

#include <string>

namespace plugintest {

inline std::string TestPluginLibraryFolder()
{
    std::string path = TQ_TEST_PLUGIN_LIBRARIES;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    if (!path.empty() && path[0] == '\\') path = "Z:" + path;
    return path;
}

} // namespace plugintest
