// The plug-in build: a library made by tq_add_plugin exports exactly the
// names of its .def file, undecorated, and nothing else.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>

#include "plugins/PluginProtocol.h"

TEST(PluginBuildTest, ExportsExactlyTheNamesOfTheDefFile)
{
    HMODULE module = LoadLibraryExA(TQ_PROTOCOL_SAMPLE, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(nullptr, module) << TQ_PROTOCOL_SAMPLE;
    PluginGetNameProc getName = reinterpret_cast<PluginGetNameProc>(reinterpret_cast<void*>(GetProcAddress(module, "PluginGetName")));
    FilePluginGetExtProc getExt = reinterpret_cast<FilePluginGetExtProc>(
        reinterpret_cast<void*>(GetProcAddress(module, "FilePluginGetExt")));
    ASSERT_NE(nullptr, getName);
    ASSERT_NE(nullptr, getExt);
    EXPECT_STREQ("見本", getName("sample"));
    EXPECT_EQ(nullptr, getName("other"));
    EXPECT_STREQ("smp", getExt("sample"));
    EXPECT_EQ(nullptr, GetProcAddress(module, "SampleHelperNotExported"));
    EXPECT_EQ(nullptr, GetProcAddress(module, "_PluginGetName"));
    FreeLibrary(module);
}
