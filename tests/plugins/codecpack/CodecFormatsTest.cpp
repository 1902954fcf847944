// Tests of the codec plug-in's operation table and of the save record:
// key lookup, the formats' texts, the format indices of the dialogs and
// what a prepared save tells the host.
#include <gtest/gtest.h>

#include <string>

#include "plugins/codecpack/CodecFormats.h"
#include "plugins/codecpack/SaveOptions.h"
#include "raster/bitmap/TQBitmap.h"

using namespace codecpack;

TEST(CodecFormats, KeysAreFoundWithoutCaseAndOnlyWhole)
{
    struct Case {
        const char* key;
        int32_t format;
    } cases[] = {
        {"bmp", 0}, {"BMP", 0}, {"Bmp", 0}, {"jpeg", 1}, {"JPEG", 1}, {"png", 2}, {"PnG", 2}, {"gif", 3},
        {"bm", -1}, {"bmpx", -1}, {"jpg", -1}, {"", -1}, {"bmp ", -1}, {"tiff", -1}, {nullptr, -1},
    };
    // A null key is swapped for text in the message, because a null char pointer must not be
    // streamed.
    for (const Case& c : cases) EXPECT_EQ(FindFormatKey(c.key), c.format) << (c.key ? c.key : "(null)");
}

TEST(CodecFormats, TableTexts)
{
    struct Row {
        const char* key;
        const char* name;
        const char* extensions;
        int32_t slot;
    } rows[] = {
        {"bmp", "BMPファイル", "bmp", 0},
        {"jpeg", "JPEGファイル", "jpg;jpeg", 2},
        {"png", "PNGファイル", "png", 5},
        {"gif", "GIFファイル", "gif", 3},
    };
    // The row number is the format number, which differs from the encoder slot: PNG is format 2
    // but uses slot 5.
    for (int32_t i = 0; i < 4; ++i) {
        const CodecFormatInfo* info = GetFormatInfo(i);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->key, rows[i].key);
        // This compares two literals that pass through the same character set conversion, so it
        // cannot show which encoding they end up in. The byte comparison at the end of the test
        // settles that.
        EXPECT_STREQ(info->name, rows[i].name);
        EXPECT_STREQ(info->extensions, rows[i].extensions);
        EXPECT_EQ(info->encoderSlot, rows[i].slot);
    }
    EXPECT_EQ(GetFormatInfo(-1), nullptr);
    EXPECT_EQ(GetFormatInfo(4), nullptr);
    // The names are Shift-JIS: "ファイル" is 83 74 83 40 83 43 83 8B.
    EXPECT_EQ(std::string(GetFormatInfo(0)->name), std::string("BMP\x83\x74\x83\x40\x83\x43\x83\x8B"));
}

TEST(SaveOptions, FormatIndicesGiveDepthAlphaAndTransparency)
{
    // For a refused index the depth and flags are placeholders and are not compared. In the
    // accepted rows transparent comes only together with alpha.
    struct Case {
        int32_t format, index;
        bool accepted;
        int32_t depth;
        bool alpha, transparent;
    } cases[] = {
        {kFormatBmp, 0, true, 4, false, false},   {kFormatBmp, 1, true, 4, true, true},
        {kFormatBmp, 2, true, 4, true, false},    {kFormatBmp, 5, true, 8, true, false},
        {kFormatBmp, 6, true, 16, false, false},  {kFormatBmp, 7, true, 16, false, false},
        {kFormatBmp, 8, true, 16, true, true},    {kFormatBmp, 9, true, 16, true, false},
        {kFormatBmp, 10, true, 24, false, false}, {kFormatBmp, 11, true, 32, true, false},
        {kFormatBmp, 12, true, 16, false, false}, {kFormatBmp, 13, true, 24, false, false},
        {kFormatBmp, 14, false, 0, false, false}, {kFormatBmp, -1, false, 0, false, false},
        {kFormatPng, 0, true, 8, false, false},   {kFormatPng, 1, true, 8, true, true},
        {kFormatPng, 2, true, 24, false, false},  {kFormatPng, 3, true, 32, true, false},
        {kFormatPng, 4, false, 0, false, false},  {kFormatGif, 0, true, 8, false, false},
        {kFormatGif, 1, true, 8, true, true},     {kFormatGif, 2, false, 0, false, false},
        {kFormatJpeg, 0, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SaveOptions o;
        // No index gives a depth of -7, so finding it afterwards proves that a refused index left
        // the depth untouched.
        o.bitDepth = -7;
        EXPECT_EQ(SetFormatIndex(&o, c.format, c.index), c.accepted) << c.format << "/" << c.index;
        if (!c.accepted) {
            EXPECT_EQ(o.bitDepth, -7);
            continue;
        }
        EXPECT_EQ(o.formatIndex, c.index);
        EXPECT_EQ(o.bitDepth, c.depth) << c.format << "/" << c.index;
        EXPECT_EQ(o.alpha, c.alpha) << c.format << "/" << c.index;
        EXPECT_EQ(o.transparent, c.transparent) << c.format << "/" << c.index;
    }
}

TEST(SaveOptions, RecordsStartFromTheFormatsDefaultsAndCopiesKeepEveryOption)
{
    // The records are released through the plug-in's own delete function, so it is handed to
    // unique_ptr in place of plain delete.
    std::unique_ptr<SaveOptions, void (*)(SaveOptions*)> bmp(CreateSaveOptions(kFormatBmp), DeleteSaveOptions);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->encoderSlot, 0);
    // A new record starts with general values, such as 32 bits and quality -1. The format's own
    // choices arrive with SetFormatDefaults, which takes this BMP record to index 10 and 24 bits.
    EXPECT_EQ(bmp->bitDepth, 32);
    EXPECT_EQ(bmp->alphaThreshold, 50);
    EXPECT_EQ(bmp->quality, -1);
    EXPECT_EQ(bmp->dither, 3);
    EXPECT_EQ(bmp->bitmap, nullptr);
    EXPECT_EQ(CreateSaveOptions(4), nullptr);
    EXPECT_EQ(CreateSaveOptions(-1), nullptr);

    SetFormatDefaults(bmp.get(), kFormatBmp);
    EXPECT_EQ(bmp->formatIndex, 10);
    EXPECT_EQ(bmp->bitDepth, 24);
    SaveOptions jpeg;
    SetFormatDefaults(&jpeg, kFormatJpeg);
    // JPEG accepts no format index, so its defaults show in the quality instead, while the depth
    // is 32.
    EXPECT_EQ(jpeg.quality, 80);
    EXPECT_EQ(jpeg.bitDepth, 32);
    SaveOptions gif;
    SetFormatDefaults(&gif, kFormatGif);
    EXPECT_EQ(gif.bitDepth, 8);
    EXPECT_TRUE(gif.transparent);

    // A batch record's copy: every option, the new path, no image.
    bmp->formatIndex = 8;
    // The values set here differ from those checked above, 77 against 50 or 42 against -1 for
    // example, so an option the copy missed would show up.
    bmp->bitDepth = 16;
    bmp->alpha = bmp->transparent = true;
    bmp->alphaThreshold = 77;
    bmp->dither = 1;
    bmp->quality = 42;
    bmp->nonZeroBlack = true;
    bmp->bitmap = new TQBitmap(2, 2);
    std::unique_ptr<SaveOptions, void (*)(SaveOptions*)> copy(CopySaveOptions(*bmp, "C:\\a.bmp"), DeleteSaveOptions);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->formatIndex, 8);
    EXPECT_EQ(copy->bitDepth, 16);
    EXPECT_TRUE(copy->alpha);
    EXPECT_TRUE(copy->transparent);
    EXPECT_EQ(copy->alphaThreshold, 77);
    EXPECT_EQ(copy->dither, 1);
    EXPECT_EQ(copy->quality, 42);
    EXPECT_TRUE(copy->nonZeroBlack);
    // The image stays with the first record, so the two records never hold the same bitmap
    // pointer.
    EXPECT_EQ(copy->bitmap, nullptr);
    // The string is built from the stored length, so the check also covers that length and needs
    // no terminator.
    EXPECT_EQ(std::string(copy->path.data, size_t(copy->path.length)), "C:\\a.bmp");
    DeleteSaveOptions(nullptr);
}

TEST(SaveOptions, PreparedSaveOutputs)
{
    // Transparency passes the threshold on and does not keep alpha, while alpha without
    // transparency keeps it and passes 0. JPEG ignores both options even when they are set.
    struct Case {
        const char* name;
        int32_t format;
        bool alpha, transparent;
        int32_t flags, keepAlpha, threshold;
    } cases[] = {
        {"bmp opaque", kFormatBmp, false, false, 1, 0, 0},
        {"bmp transparent", kFormatBmp, true, true, 1, 0, 35},
        {"bmp alpha", kFormatBmp, true, false, 1, 1, 0},
        {"png transparent", kFormatPng, true, true, 1, 0, 35},
        {"png alpha", kFormatPng, true, false, 1, 1, 0},
        {"gif opaque", kFormatGif, false, false, 1, 0, 0},
        {"gif transparent", kFormatGif, true, true, 1, 0, 35},
        {"jpeg", kFormatJpeg, true, true, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SaveOptions o;
        o.alpha = c.alpha;
        o.transparent = c.transparent;
        // Every case carries 35, so a 0 in the result means the format or its flags held the
        // threshold back.
        o.alphaThreshold = 35;
        // The host's presets.
        int32_t flags = 7, keep = 0, threshold = 0;
        WriteSaveOutputs(c.format, o, &flags, &keep, &threshold);
        // The preset of 7 differs from the expected 1, so this proves that flags are written. An
        // expected 0 in the other two equals its preset and cannot tell a written 0 from an
        // untouched value.
        EXPECT_EQ(flags, c.flags) << c.name;
        EXPECT_EQ(keep, c.keepAlpha) << c.name;
        EXPECT_EQ(threshold, c.threshold) << c.name;
    }
}
