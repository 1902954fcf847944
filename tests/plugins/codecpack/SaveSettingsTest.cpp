// Tests of the save dialogs' remembered choices: each format's rules (the
// stored values within their ranges are taken, others give the defaults),
// the record to and from the values, and the check of a confirmed choice as
// unsigned numbers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "plugins/codecpack/CodecFormats.h"
#include "plugins/codecpack/SaveOptions.h"
#include "plugins/codecpack/SaveSettings.h"

using namespace codecpack;

namespace {

// What a dialog starts from when the registry holds the stored values: the
// defaults, each stored value corrected by its rule (as the registry
// reader does).
SaveOptions Loaded(int32_t format, const std::map<std::string, uint32_t>& stored)
{
    SaveOptions o;
    // The cases below without a stored threshold expect 50, so a 7 that survived SetFormatDefaults
    // would show up as a failure.
    o.alphaThreshold = 7;  // the defaults come first
    SetFormatDefaults(&o, format);
    int32_t count = 0;
    const PluginSettingRule* rules = GetSaveSettingRules(format, &count);
    int32_t values[kSaveSettingsMax];
    // The array is filled from the defaults first, so a rule whose name is not stored writes its
    // default back unchanged. Slot i belongs to rules[i]; Collect and Apply must both keep to that
    // order.
    CollectSaveSettings(format, o, values);
    for (int32_t i = 0; i < count; ++i) {
        auto it = stored.find(rules[i].name);
        // Widening the unsigned value to 64 bits keeps 0xFFFFFFFF at 4294967295, above the range,
        // instead of turning it into -1.
        if (it != stored.end()) values[i] = CorrectPluginSetting(rules[i], int64_t(it->second));
    }
    ApplySaveSettings(format, &o, values);
    return o;
}

// One set of stored values and the options expected after loading. The stored "BitDepth" is
// compared with formatIndex, the position of the choice, while bitDepth is the number of bits that
// choice stands for.
struct LoadCase {
    const char* name;
    int32_t format;
    std::map<std::string, uint32_t> stored;
    int32_t formatIndex, bitDepth, threshold, dither, quality;
    bool nonZeroBlack;
};

TEST(SaveSettings, StoredValuesWithinTheirRangesElseTheDefaults)
{
    // Each value falls back on its own: BMP's 14, 150 and 7 give 10, 50 and 3, while a valid
    // neighbour would be kept. The fallback differs by format, as index 2 is taken for PNG but
    // gives 1 for GIF. For JPEG, 0 and 101 sit just outside the quality range and give 80.
    const LoadCase cases[] = {
        {"bmp without values", kFormatBmp, {}, 10, 24, 50, 3, -1, false},
        {"bmp stored", kFormatBmp, {{"BitDepth", 4}, {"AlphaThreshold", 0}, {"DitherType", 0}}, 4, 8, 0, 0, -1, false},
        {"bmp 13 has no button but is taken", kFormatBmp, {{"BitDepth", 13}}, 13, 24, 50, 3, -1, false},
        {"bmp out of range", kFormatBmp, {{"BitDepth", 14}, {"AlphaThreshold", 150}, {"DitherType", 7}}, 10, 24, 50, 3,
         -1, false},
        {"huge values", kFormatBmp, {{"BitDepth", 0xFFFFFFFFu}, {"AlphaThreshold", 0x80000000u}}, 10, 24, 50, 3, -1,
         false},
        {"png", kFormatPng, {{"BitDepth", 2}, {"NonZeroBlack", 1}, {"AlphaThreshold", 100}}, 2, 24, 100, 3, -1, true},
        {"png non-zero black only for 1", kFormatPng, {{"BitDepth", 4}, {"NonZeroBlack", 2}}, 3, 32, 50, 3, -1, false},
        {"gif", kFormatGif, {{"BitDepth", 0}, {"DitherType", 2}}, 0, 8, 50, 2, -1, false},
        {"gif out of range", kFormatGif, {{"BitDepth", 2}}, 1, 8, 50, 3, -1, false},
        {"jpeg", kFormatJpeg, {{"ImageQuality", 1}}, 0, 32, 50, 3, 1, false},
        {"jpeg 0", kFormatJpeg, {{"ImageQuality", 0}}, 0, 32, 50, 3, 80, false},
        {"jpeg 101", kFormatJpeg, {{"ImageQuality", 101}}, 0, 32, 50, 3, 80, false},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveOptions o = Loaded(c.format, c.stored);
        EXPECT_EQ(o.formatIndex, c.formatIndex);
        EXPECT_EQ(o.bitDepth, c.bitDepth);
        EXPECT_EQ(o.alphaThreshold, c.threshold);
        EXPECT_EQ(o.dither, c.dither);
        EXPECT_EQ(o.quality, c.quality);
        EXPECT_EQ(o.nonZeroBlack, c.nonZeroBlack);
    }
    // The count starts at -1 to prove that an unknown format writes 0 to it, so a loop over the
    // rules runs no times even though the pointer is null.
    int32_t count = -1;
    EXPECT_EQ(GetSaveSettingRules(9, &count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(SaveSettings, ChoicesAreCheckedAsUnsignedNumbers)
{
    struct Case {
        int32_t format;
        uint32_t index, threshold, dither, quality;
        bool accepted;
    };
    // The rows sit on both sides of each limit: BMP index 13 and 14, threshold 100 and 101, JPEG
    // quality 100 and 0. The uint32_t(-1) rows would slip through a signed check of the upper
    // limit alone. Quality 0 is accepted for BMP and PNG but refused for JPEG, so it counts only
    // there. Format 7 is unknown and refused whatever the numbers.
    const Case cases[] = {
        {kFormatBmp, 13, 100, 3, 0, true},           {kFormatBmp, 14, 50, 3, 0, false},
        {kFormatBmp, uint32_t(-1), 50, 3, 0, false}, {kFormatBmp, 0, 101, 3, 0, false},
        {kFormatBmp, 0, uint32_t(-1), 3, 0, false},  {kFormatPng, 3, 0, 0, 0, true},
        {kFormatPng, 4, 0, 0, 0, false},             {kFormatGif, 1, 0, 4, 0, false},
        {kFormatJpeg, 0, 0, 0, 100, true},           {kFormatJpeg, 0, 0, 0, 0, false},
        {kFormatJpeg, 5, 500, 9, 101, false},        {7, 0, 0, 0, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << "/" << c.index << "/" << c.threshold << "/" << c.dither);
        SaveOptions o;
        SetFormatDefaults(&o, c.format);
        // A refused choice must leave the options as they were, so the state before the call is
        // kept for comparison.
        const SaveOptions before = o;
        EXPECT_EQ(AcceptSaveChoice(c.format, &o, c.index, c.threshold, c.dither, true, c.quality), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(o.formatIndex, before.formatIndex);
            EXPECT_EQ(o.alphaThreshold, before.alphaThreshold);
            EXPECT_EQ(o.quality, before.quality);
        }
    }
    // Non-zero black is PNG's alone.
    SaveOptions o;
    ASSERT_TRUE(AcceptSaveChoice(kFormatGif, &o, 0, 10, 1, true, 0));
    EXPECT_FALSE(o.nonZeroBlack);
}

TEST(SaveSettings, TheRecordsValuesInTheRulesOrder)
{
    SaveOptions o;
    ASSERT_TRUE(AcceptSaveChoice(kFormatPng, &o, 1, 25, 2, true, 0));
    int32_t count = 0;
    const PluginSettingRule* rules = GetSaveSettingRules(kFormatPng, &count);
    int32_t values[kSaveSettingsMax] = {};
    CollectSaveSettings(kFormatPng, o, values);
    // Keyed by name, the comparison does not depend on the order of the rules, yet a missing or an
    // additional rule still makes it fail.
    std::map<std::string, int32_t> named;
    for (int32_t i = 0; i < count; ++i) named[rules[i].name] = values[i];
    EXPECT_EQ(named, (std::map<std::string, int32_t>{
                         {"AlphaThreshold", 25}, {"BitDepth", 1}, {"DitherType", 2}, {"NonZeroBlack", 1}}));
    // The same options go on from PNG to JPEG, whose record holds the quality alone, so the
    // choices left from PNG must not appear in it.
    ASSERT_TRUE(AcceptSaveChoice(kFormatJpeg, &o, 0, 0, 0, false, 64));
    rules = GetSaveSettingRules(kFormatJpeg, &count);
    CollectSaveSettings(kFormatJpeg, o, values);
    // Stops the test here on a wrong count, because the lines below read rules[0].
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(rules[0].name, "ImageQuality");
    EXPECT_EQ(values[0], 64);
}

TEST(SaveSettings, KeysBelowTheCodecLibrary)
{
    char path[128];
    EXPECT_STREQ(GetSaveSettingsLibrary(), "codecpack");
    ASSERT_TRUE(MakePluginSettingsKey(path, sizeof(path), GetSaveSettingsLibrary(), GetFormatInfo(kFormatJpeg)->key));
    EXPECT_STREQ(path, "Software\\vomel\\tequo2\\plugin\\codecpack\\jpeg");
    // The library name is shared state that outlasts the call. The test must set it back with
    // nullptr at the end, or later tests in the same process would build their keys below
    // "codecpack-test".
    SetSaveSettingsLibrary("codecpack-test");
    EXPECT_STREQ(GetSaveSettingsLibrary(), "codecpack-test");
    SetSaveSettingsLibrary(nullptr);
    EXPECT_STREQ(GetSaveSettingsLibrary(), "codecpack");
}

} // namespace
