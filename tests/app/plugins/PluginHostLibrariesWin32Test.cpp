// The plug-in host's load rules over the tests' real DLLs (one per .def of
// defs/), loaded by the system's module loader: the same cases as the
// portable tests, and what only real modules show: each refused library is
// given back at once, and a library listed twice holds two references.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/plugins/PluginHost.h"
#include "tests/app/plugins/PluginLibrariesWin32.h"
#include "tests/app/plugins/PluginTestSupport.h"

namespace {

std::string Library(const std::string& name)
{
    return plugintest::TestPluginLibraryFolder() + "\\" + name + ".dll";
}

const PluginUtility& kHost = plugintest::HostUtilities();

class PluginHostLibrariesTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetPluginModuleLoader(nullptr);
        SetPluginHostUtilities(&kHost);
    }
    void TearDown() override { SetPluginHostUtilities(nullptr); }
};

TEST_F(PluginHostLibrariesTest, TheRealLibrariesLoadByTheSameRules)
{
    for (const plugintest::LoadCase& c : plugintest::kLoadCases) {
        const std::string path = Library(c.library);
        EXPECT_EQ(c.loads, plugintest::LoadsAs(path, c)) << c.library << " " << c.key << " " << c.family;
        // Loaded or refused, the module has gone again with its object.
        EXPECT_EQ(nullptr, GetModuleHandleA(path.c_str())) << c.library << " " << c.key;
    }
}

TEST_F(PluginHostLibrariesTest, EachDeclaredUtilityTableSizeIsFilledAsFarAsItReaches)
{
    const std::string path = Library("tp_full");
    for (const plugintest::UtilityCase& c : plugintest::kUtilityCases) {
        // A reference of the test's own keeps the table readable after a
        // refused load.
        HMODULE own = LoadLibraryA(path.c_str());
        ASSERT_NE(nullptr, own);
        {
            FilePlugin p(path.c_str(), c.key);
            EXPECT_EQ(c.loads, p.IsLoaded()) << c.key;
            ScriptedPluginTableProc table =
                reinterpret_cast<ScriptedPluginTableProc>(reinterpret_cast<void*>(GetProcAddress(own, "ScriptedPluginTable")));
            ASSERT_NE(nullptr, table);
            plugintest::ExpectFilled(table(), c, kHost);
        }
        FreeLibrary(own);
        EXPECT_EQ(nullptr, GetModuleHandleA(path.c_str()));
    }
}

TEST_F(PluginHostLibrariesTest, ALibraryListedTwiceHoldsTwoReferences)
{
    const std::string path = Library("tp_full");
    FilePlugin* first = new FilePlugin(path.c_str(), "a");
    FilePlugin* second = new FilePlugin(path.c_str(), "b");
    ASSERT_TRUE(first->IsLoaded());
    ASSERT_TRUE(second->IsLoaded());
    delete first;
    EXPECT_NE(nullptr, GetModuleHandleA(path.c_str()));
    EXPECT_STREQ("b", second->GetName().GetData());
    delete second;
    EXPECT_EQ(nullptr, GetModuleHandleA(path.c_str()));
}

} // namespace
