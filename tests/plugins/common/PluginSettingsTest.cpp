// Checked settings values and the settings key of the plug-ins.
#include "plugins/common/PluginSettings.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

// Checks that a settings value outside its rule's range is replaced by the fallback, singly and in
// a block, and that a registry path is built only from usable parts that fit the buffer.
TEST(PluginSettings, ValuesOutsideTheRangeTakeTheFallback)
{
    // 300 would become 44 if cut to a byte, and so pass the range of 1 to 255; the check must see
    // the full 64-bit number.
    const PluginSettingRule threshold = {"Threshold", 1, 255, 128};
    const struct {
        int64_t in;
        int32_t out;
    } cases[] = {
        {1, 1}, {255, 255}, {77, 77}, {0, 128}, {256, 128}, {300, 128}, {-1, 128}, {0xFFFFFFFFll, 128},
        {INT64_MIN, 128}, {INT64_MAX, 128},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, CorrectPluginSetting(threshold, c.in)) << c.in;
}

TEST(PluginSettings, CorrectsABlockInPlace)
{
    const PluginSettingRule rules[3] = {{"A", 0, 9, 0}, {"B", 0, 8, 0}, {"C", 0, 2, 0}};
    int32_t good[3] = {9, 8, 2};
    EXPECT_TRUE(CorrectPluginSettings(rules, good, 3));
    EXPECT_EQ(9, good[0]);
    // 10 and -3 miss their ranges on either side and become 0, the valid 2 stays, and false
    // reports that something was corrected.
    int32_t bad[3] = {10, -3, 2};
    EXPECT_FALSE(CorrectPluginSettings(rules, bad, 3));
    EXPECT_EQ(0, bad[0]);
    EXPECT_EQ(0, bad[1]);
    EXPECT_EQ(2, bad[2]);
}

TEST(PluginSettings, SettingsKeyJoinsLibraryAndOperation)
{
    char path[64];
    ASSERT_TRUE(MakePluginSettingsKey(path, sizeof path, "adjustpack", "gray"));
    EXPECT_STREQ("Software\\vomel\\tequo2\\plugin\\adjustpack\\gray", path);
    // Exactly fits: 44 characters and the zero.
    char exact[45];
    EXPECT_TRUE(MakePluginSettingsKey(exact, sizeof exact, "adjustpack", "gray"));
    // One byte short for the closing zero: the call fails and leaves an empty string, not a
    // truncated path.
    char tight[44];
    EXPECT_FALSE(MakePluginSettingsKey(tight, sizeof tight, "adjustpack", "gray"));
    EXPECT_STREQ("", tight);
    EXPECT_FALSE(MakePluginSettingsKey(path, sizeof path, "adjustpack", ""));
    EXPECT_FALSE(MakePluginSettingsKey(path, sizeof path, nullptr, "gray"));
    // A separator of its own would reach another key.
    EXPECT_FALSE(MakePluginSettingsKey(path, sizeof path, "adjustpack", "..\\codecpack"));
    // The second byte of a double-byte character may be 0x5C.
    EXPECT_TRUE(MakePluginSettingsKey(path, sizeof path, "adjustpack", "\x95\x5C"));
    // Here the lead byte has no second byte, so the name ends within a character and is refused.
    EXPECT_FALSE(MakePluginSettingsKey(path, sizeof path, "adjustpack", "\x95"));
}

} // namespace
