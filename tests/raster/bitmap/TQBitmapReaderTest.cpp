// Tests of the BMP readers: the fixtures of every depth and layout (hand-
// made ones and ones written by ImageMagick, V5 headers included) through
// the file and packed-DIB factories and each alpha mode; colour keys,
// canvases and anchors; caller-built headers with extended masks; and a
// table of damaged files, each refused cleanly.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/io/TQInflate.h"
#include "raster/bitmap/TQBitmapReader.h"
#include "tests/raster/bitmap/BitmapTestSupport.h"

using namespace bmptest;

namespace {

typedef std::vector<uint32_t> Pixels;

TQBitmap* LoadFile(const Bytes& bytes, bool* destroyed = nullptr)
{
    return CreateBitmapFromBmpFile(FileOver(bytes, 0, destroyed));
}

// Runs a loader's LoadBmp over dib (info header first) and closes.
bool LoadWith(TQBitmap& loader, const Bytes& dib, int32_t alphaMode, int32_t canvasWidth = 0,
              int32_t canvasHeight = 0, int32_t anchor = 0, bool key = false, uint32_t keyColour = 0)
{
    TQInflate stream;
    if (stream.Open(FileOver(dib)) == 0) return false;
    const bool ok = loader.LoadBmp(&stream, nullptr, alphaMode, canvasWidth, canvasHeight, anchor, key, keyColour,
                                   true, false);
    EXPECT_FALSE(stream.IsOpen());
    return ok;
}

Pixels Opaque(Pixels p)
{
    for (uint32_t& v : p) v |= 0xFF000000u;
    return p;
}
Pixels Transparent(Pixels p)
{
    for (uint32_t& v : p) v &= 0x00FFFFFFu;
    return p;
}

uint32_t Tag(const char* text)
{
    uint32_t v;
    memcpy(&v, text, 4);
    return v;
}

struct Fixture {
    const char* name;
    int32_t width, height;
    uint32_t tag;
    Pixels expected;          // with alpha mode 1 (the file factory's), rows top to bottom
    bool storedAlphaAllZero;  // alpha mode -1 gives alpha 0 everywhere
    bool packedDibToo;        // the rows follow the palette directly
};

const Fixture kFixtures[] = {
    {"pal4_bottomup.bmp", 3, 2, Tag("BM04"),
     {0xFF10EF01, 0xFF20DF02, 0xFF30CF03, 0xFF40BF04, 0xFF00FF00, 0xFFF00F0F}, true, true},
    {"pal4_topdown.bmp", 3, 2, Tag("BM04"),
     {0xFF10EF01, 0xFF20DF02, 0xFF30CF03, 0xFF40BF04, 0xFF00FF00, 0xFFF00F0F}, true, true},
    {"pal8_bottomup.bmp", 3, 2, Tag("BM08"),
     {0xFF1E140A, 0xFF3C3228, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, true, true},
    {"pal8_topdown.bmp", 3, 2, Tag("BM08"),
     {0xFF1E140A, 0xFF3C3228, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, true, true},
    // Fourth bytes 0 and 255 only: the 0 entries are transparent.
    {"pal8_alpha_binary.bmp", 3, 2, Tag("BM08"),
     {0x001E140A, 0xFF3C3228, 0xFFFF0000, 0x0000FF00, 0xFF0000FF, 0xFFFFFFFF}, false, true},
    {"pal8_alpha_partial.bmp", 3, 2, Tag("BM08"),
     {0xFF1E140A, 0x803C3228, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, false, true},
    // No pixel has bit 15: opaque (0x7FFF is white).
    {"rgb555.bmp", 3, 2, Tag("BM16"),
     {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF848484}, true, true},
    {"rgb1555_alpha.bmp", 3, 2, Tag("BM16"),
     {0xFFFF0000, 0x0000FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0x00848484}, false, true},
    {"bf555.bmp", 3, 2, Tag("BM16"),
     {0xFFFF0000, 0x0000FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0x00848484}, false, true},
    {"bffc00.bmp", 3, 2, Tag("BM16"),
     {0xFFFF0000, 0x0000FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0x00848484}, false, true},
    {"bf565.bmp", 3, 2, Tag("BM16"),
     {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF848284}, false, true},
    {"bf4444.bmp", 3, 2, Tag("BM16"),
     {0xFFFF0000, 0x8800FF00, 0x000000FF, 0xFFFFFFFF, 0x00000000, 0x77888888}, false, true},
    // Red and blue swapped: the general layout, no alpha bits.
    {"bf_general.bmp", 3, 2, Tag("BM16"),
     {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF848284}, false, true},
    {"bf_general_alpha.bmp", 3, 2, Tag("BM16"),
     {0xFFFF0000, 0x0000FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0x00848484}, false, true},
    {"rgb24_2x2_bottomup.bmp", 2, 2, Tag("BM24"), {0xFFFF0000, 0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00}, false, true},
    {"rgb24_2x2_topdown.bmp", 2, 2, Tag("BM24"), {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF}, false, true},
    {"rgb24_3x2.bmp", 3, 2, Tag("BM24"),
     {0xFF010203, 0xFF040506, 0xFF070809, 0xFFFAFBFC, 0xFF000000, 0xFF804020}, false, true},
    // Six bytes between the palette and the rows, found by the pixel offset.
    {"gap_offset.bmp", 3, 2, Tag("BM24"),
     {0xFF010203, 0xFF040506, 0xFF070809, 0xFFFAFBFC, 0xFF000000, 0xFF804020}, false, false},
    {"bf24_noalpha.bmp", 3, 2, Tag("BM24"),
     {0xFF010203, 0xFF040506, 0xFF070809, 0xFFFAFBFC, 0xFF000000, 0xFF804020}, false, true},
    {"bf24_6666.bmp", 3, 2, Tag("BM24"),
     {0xFFFF0000, 0x8200FF00, 0x000000FF, 0xFFFFFFFF, 0x00000000, 0xFF824120}, false, true},
    {"rgb32_alpha.bmp", 3, 2, Tag("BM32"),
     {0x80FF0000, 0xFF00FF00, 0x000000FF, 0xFFFFFFFF, 0x00000000, 0x40102030}, false, true},
    {"rgb32_zero_alpha.bmp", 3, 2, Tag("BM32"),
     {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF102030}, true, true},
    {"bf32.bmp", 3, 2, Tag("BM32"),
     {0x80FF0000, 0xFF00FF00, 0x000000FF, 0xFFFFFFFF, 0x00000000, 0x40102030}, false, true},
    // A 2-bit alpha field is shifted up: 3 gives 192.
    {"bf32_101010.bmp", 3, 2, Tag("BM32"),
     {0xC0FF0000, 0x8000FF00, 0x000000FF, 0xC0FFFFFF, 0x00000000, 0x40804001}, false, true},
    // Written by ImageMagick: V5 headers with the masks inside, and BMP3.
    {"im_v5_argb32.bmp", 3, 2, Tag("BM32"),
     {0x7FFF0000, 0xFF00FF00, 0x7FFF0000, 0x7FFF0000, 0x7FFF0000, 0x99AA0055}, false, true},
    {"im_v5_argb4444.bmp", 3, 2, Tag("BM16"),
     {0x77FF0000, 0xFF00FF00, 0x77FF0000, 0x77FF0000, 0x77FF0000, 0x99AA0055}, false, true},
    {"im_v5_argb1555.bmp", 3, 2, Tag("BM16"),
     {0x00FF0000, 0xFF00FF00, 0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00A50052}, false, true},
    {"im_v5_rgb565.bmp", 3, 2, Tag("BM16"),
     {0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF}, false, true},
    {"im_v5_rgb24.bmp", 3, 2, Tag("BM24"),
     {0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF}, false, true},
    {"im_bmp3_24.bmp", 3, 2, Tag("BM24"),
     {0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF}, false, true},
    {"im_bmp3_pal.bmp", 3, 2, Tag("BM04"),
     {0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF}, true, true},
};

TEST(BmpReader, FixturesDecodeThroughTheFileFactory)
{
    for (const Fixture& f : kFixtures) {
        const Bytes bytes = ReadFixture(f.name);
        ASSERT_FALSE(bytes.empty()) << f.name;
        bool destroyed = false;
        std::unique_ptr<TQBitmap> b(LoadFile(bytes, &destroyed));
        EXPECT_TRUE(destroyed) << f.name;
        ASSERT_NE(b, nullptr) << f.name;
        EXPECT_EQ(b->GetTypeTag(), f.tag) << f.name;
        EXPECT_EQ(b->width, f.width) << f.name;
        EXPECT_EQ(b->height, f.height) << f.name;
        EXPECT_EQ(b->imageWidth, f.width) << f.name;
        EXPECT_EQ(b->paletteCount, 0) << f.name;
        EXPECT_EQ(b->pixelType, -1) << f.name;
        EXPECT_EQ(PixelsOf(*b), f.expected) << f.name;
    }
}

TEST(BmpReader, FixturesDecodeAsPackedDibsInEveryAlphaMode)
{
    for (const Fixture& f : kFixtures) {
        if (!f.packedDibToo) continue;
        const Bytes bytes = ReadFixture(f.name);
        const Bytes dib(bytes.begin() + 14, bytes.end());
        struct Mode {
            int32_t alphaMode;
            Pixels expected;
        } modes[] = {
            {1, f.expected},
            {0, Opaque(f.expected)},
            {-1, f.storedAlphaAllZero ? Transparent(f.expected) : f.expected},
        };
        for (const Mode& m : modes) {
            std::unique_ptr<TQBitmap> b(CreateBitmapFromDib(FileOver(dib), m.alphaMode));
            ASSERT_NE(b, nullptr) << f.name << " mode " << m.alphaMode;
            EXPECT_EQ(PixelsOf(*b), m.expected) << f.name << " mode " << m.alphaMode;
        }
    }
}

TEST(BmpReader, TypeTags)
{
    struct Case {
        uint16_t bits;
        uint32_t compression;
        const char* tag;
    } cases[] = {
        {4, BI_RGB, "BM04"}, {8, BI_RGB, "BM08"}, {16, BI_RGB, "BM16"}, {24, BI_RGB, "BM24"},
        {32, BI_RGB, "BM32"}, {16, BI_BITFIELDS, "BM16"}, {24, BI_BITFIELDS, "BM24"}, {32, BI_BITFIELDS, "BM32"},
        {8, BI_BITFIELDS, nullptr}, {4, BI_BITFIELDS, nullptr}, {1, BI_RGB, nullptr}, {8, BI_RLE8, nullptr},
        {4, BI_RLE4, nullptr}, {32, 6, nullptr},
    };
    for (const Case& c : cases) {
        BITMAPINFOHEADER h = {};
        h.biSize = 40;
        h.biBitCount = c.bits;
        h.biCompression = c.compression;
        EXPECT_EQ(GetBmpTypeTag(&h), c.tag ? Tag(c.tag) : 0u) << c.bits << "/" << c.compression;
    }
    EXPECT_EQ(GetBmpTypeTag(nullptr), 0u);
    EXPECT_EQ(TQBitmap08().GetTypeTag(), Tag("BM08"));
}

// 24-bit rows (B, G, R) of a w x h image, padded, in the given pixel order
// (file order: first stored row first).
Bytes Rows24(int32_t w, const Pixels& fileOrder)
{
    Bytes out;
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    for (size_t i = 0; i < fileOrder.size(); i += size_t(w)) {
        const size_t start = out.size();
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = fileOrder[i + size_t(x)];
            out.push_back(uint8_t(p));
            out.push_back(uint8_t(p >> 8));
            out.push_back(uint8_t(p >> 16));
        }
        out.resize(start + stride, 0);
    }
    return out;
}

TEST(BmpReader, ColourKeyClearsMatchingPixelsAndPaletteEntries)
{
    // 8 bits: the key is tested on the palette entries.
    BmpParts p;
    p.bits = 8;
    p.colorsUsed = 2;
    p.palette = {0xFF, 0x00, 0xFF, 0x00, 0x10, 0x20, 0x30, 0x00};  // magenta, (0x30, 0x20, 0x10)
    p.pixels = {0, 1, 0, 0, 1, 0, 0, 0};
    TQBitmap08 indexed;
    ASSERT_TRUE(LoadWith(indexed, MakeDib(p), 1, 0, 0, 0, true, 0xFFFF00FFu));
    EXPECT_EQ(PixelsOf(indexed), (Pixels{0xFF302010, 0, 0, 0xFF302010}));

    // 24 bits: after conversion.
    BmpParts q;
    q.pixels = Rows24(2, {0xFF00FF, 0x123456, 0xFF00FE, 0xFF00FF});
    TQBitmap24 rgb;
    ASSERT_TRUE(LoadWith(rgb, MakeDib(q), 1, 0, 0, 0, true, 0xFFFF00FFu));
    EXPECT_EQ(PixelsOf(rgb), (Pixels{0xFFFF00FE, 0, 0, 0xFF123456}));
    TQBitmap24 unkeyed;
    ASSERT_TRUE(LoadWith(unkeyed, MakeDib(q), 1));
    EXPECT_EQ(PixelsOf(unkeyed)[0], 0xFFFF00FEu);

    // 32 bits, alpha ignored: magenta pixels become 0 and stay 0.
    BmpParts r;
    r.bits = 32;
    r.width = 2;
    r.height = 1;
    r.pixels = {0xFF, 0x00, 0xFF, 0x00, 0x01, 0x02, 0x03, 0x00};
    TQBitmap32 argb;
    ASSERT_TRUE(LoadWith(argb, MakeDib(r), 0, 0, 0, 0, true, 0xFFFF00FFu));
    EXPECT_EQ(PixelsOf(argb), (Pixels{0, 0xFF030201}));
}

TEST(BmpReader, CanvasSizesAndAnchors)
{
    // A 3 x 2 image, bottom-up: file rows (d e f) then (a b c) = top a b c.
    BmpParts p;
    p.width = 3;
    p.height = 2;
    p.pixels = Rows24(3, {0xD, 0xE, 0xF, 0xA, 0xB, 0xC});
    const Bytes dib = MakeDib(p);
    const uint32_t o = 0xFF000000u;
    struct Case {
        const char* name;
        int32_t canvasWidth, canvasHeight, anchor;
        int32_t width, height;
        Pixels expected;
    } cases[] = {
        {"power of two", -1, -1, 0, 4, 2, {o | 0xA, o | 0xB, o | 0xC, 0, o | 0xD, o | 0xE, o | 0xF, 0}},
        {"centred in 5 x 4", 5, 4, 4, 5, 4,
         {0, 0, 0, 0, 0, 0, o | 0xA, o | 0xB, o | 0xC, 0, 0, o | 0xD, o | 0xE, o | 0xF, 0, 0, 0, 0, 0, 0}},
        {"bottom right of a smaller canvas", 2, 1, 8, 2, 1, {o | 0xE, o | 0xF}},
        {"top left of a smaller canvas", 2, 1, 0, 2, 1, {o | 0xA, o | 0xB}},
    };
    for (const Case& c : cases) {
        TQBitmap24 b;
        ASSERT_TRUE(LoadWith(b, dib, 1, c.canvasWidth, c.canvasHeight, c.anchor)) << c.name;
        EXPECT_EQ(b.width, c.width) << c.name;
        EXPECT_EQ(b.height, c.height) << c.name;
        EXPECT_LE(b.imageWidth, b.width) << c.name;
        EXPECT_EQ(PixelsOf(b), c.expected) << c.name;
    }
    // Top-down data on a cropped canvas skips the rows above.
    p.height = -2;
    TQBitmap24 topDown;
    ASSERT_TRUE(LoadWith(topDown, MakeDib(p), 1, 3, 1, 8));
    EXPECT_EQ(PixelsOf(topDown), (Pixels{o | 0xA, o | 0xB, o | 0xC}));
}

TEST(BmpReader, CallerHeaderWithExtendedMasksAndTables)
{
    // 16 bits, four masks (red 0xF000, green 0x0F00, blue 0x00F0, alpha
    // 0x000F), then a 16-entry table per channel: entry v = v x 16 + k.
    Bytes data;
    for (uint32_t m : {0xF000u, 0x0F00u, 0x00F0u, 0x000Fu}) Put32(data, m);
    for (int k = 0; k < 4; ++k)
        for (int v = 0; v < 16; ++v) data.push_back(uint8_t(v * 16 + k));
    // One 2 x 1 row: 0x1234, 0xFEDC (bottom-up, one row).
    Put16(data, 0x1234);
    Put16(data, 0xFEDC);
    data.push_back(0xAA);  // after the pixels: left unread
    BITMAPINFOHEADER h = {};
    h.biSize = 40;
    h.biWidth = 2;
    h.biHeight = 1;
    h.biBitCount = 16;
    h.biCompression = BI_BITFIELDS;
    TQInflate stream;
    ASSERT_NE(stream.Open(FileOver(data)), 0);
    std::unique_ptr<TQBitmap> b(CreateBitmapFromStream(&stream, &h, true));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(stream.IsOpen());  // left open for the caller
    EXPECT_EQ(b->GetTypeTag(), Tag("BM16"));
    EXPECT_EQ(PixelsOf(*b), (Pixels{0x43102132, 0xC3F0E1D2}));

    // 24 bits: four masks always, tables with extended masks (two 2-bit
    // channels, a 4-bit one and an empty alpha mask with its 1-entry table).
    Bytes d24;
    for (uint32_t m : {0xC00000u, 0x300000u, 0x0F0000u, 0u}) Put32(d24, m);
    for (uint8_t v : {10, 20, 30, 40}) d24.push_back(v);    // red
    for (uint8_t v : {50, 60, 70, 80}) d24.push_back(v);    // green
    for (int v = 0; v < 16; ++v) d24.push_back(uint8_t(100 + v));  // blue
    d24.push_back(200);                                      // alpha
    d24.insert(d24.end(), {0x00, 0x00, 0xE5, 0x00});  // R byte 0xE5: red 3, green 2, blue 5; padded
    h.biBitCount = 24;
    h.biWidth = 1;
    TQInflate s24;
    ASSERT_NE(s24.Open(FileOver(d24)), 0);
    std::unique_ptr<TQBitmap> c(CreateBitmapFromStream(&s24, &h, true));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(PixelsOf(*c), (Pixels{0xC8284669u}));

    // Unsupported headers give null.
    h.biBitCount = 1;
    EXPECT_EQ(CreateBitmapFromStream(&s24, &h, false), nullptr);
    EXPECT_EQ(CreateBitmapFromStream(&s24, nullptr, false), nullptr);
    EXPECT_EQ(CreateBitmapFromStream(nullptr, &h, false), nullptr);
}

TEST(BmpReader, V5HeaderWithMasksRepeatedAfterItUsesThePixelOffset)
{
    // Some writers put the three masks after a V5 header as well; the file
    // header's pixel offset says where the rows start.
    BmpParts p;
    p.bits = 16;
    p.compression = BI_BITFIELDS;
    p.width = 1;
    p.height = 1;
    p.headerSize = 124;
    p.headerExtra.assign(84, 0);
    const uint32_t masks[4] = {0xF800, 0x07E0, 0x001F, 0};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) p.headerExtra[size_t(i) * 4 + size_t(k)] = uint8_t(masks[i] >> (8 * k));
    for (uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) Put32(p.gap, m);
    p.pixels = {0x00, 0xF8, 0x00, 0x00};  // 0xF800: red
    std::unique_ptr<TQBitmap> b(LoadFile(MakeBmp(p)));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PixelsOf(*b), (Pixels{0xFFFF0000u}));
    // A pixel offset that points into the header is not followed: the rows
    // come right after it (files that leave the offset 0 stay readable).
    p.gap.clear();
    p.offBits = 0;
    std::unique_ptr<TQBitmap> c(LoadFile(MakeBmp(p)));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(PixelsOf(*c), (Pixels{0xFFFF0000u}));
}

TEST(BmpReader, FactoriesDeleteTheFileOnEveryPath)
{
    Bytes notBmp = ReadFixture("rgb24_3x2.bmp");
    notBmp[0] = 'X';
    bool destroyed = false;
    EXPECT_EQ(LoadFile(notBmp, &destroyed), nullptr);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(CreateBitmapFromBmpFile(nullptr), nullptr);

    BmpParts p;
    p.bits = 1;
    p.pixels = Bytes(8, 0);
    destroyed = false;
    EXPECT_EQ(CreateBitmapFromDib(FileOver(MakeDib(p), 0, &destroyed), 1), nullptr);
    EXPECT_TRUE(destroyed);
    const Bytes tiny(10, 0);
    destroyed = false;
    EXPECT_EQ(CreateBitmapFromDib(FileOver(tiny, 0, &destroyed), 1), nullptr);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(CreateBitmapFromDib(nullptr, 1), nullptr);
}

// --- Damaged files ------------------------------------------------------------------

struct Damage {
    const char* name;
    Bytes file;
};

std::vector<Damage> DamagedFiles()
{
    std::vector<Damage> out;
    auto valid24 = [] {
        BmpParts p;
        p.width = 3;
        p.height = 2;
        p.pixels = Rows24(3, {1, 2, 3, 4, 5, 6});
        return p;
    };
    auto palettised = [](uint16_t bits, uint32_t used) {
        BmpParts p;
        p.bits = bits;
        p.colorsUsed = used;
        p.palette.assign(size_t(used ? used : (bits == 4 ? 16 : 256)) * 4, 0x40);
        p.pixels.assign(8, 0);
        return p;
    };
    auto field16 = [](uint32_t r, uint32_t g, uint32_t b) {
        BmpParts p;
        p.bits = 16;
        p.compression = BI_BITFIELDS;
        for (uint32_t m : {r, g, b}) Put32(p.masks, m);
        p.pixels.assign(8, 0x55);
        return p;
    };
    const Bytes good = MakeBmp(valid24());
    auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + long(n)); };
    out.push_back({"file header only", cut(14)});
    out.push_back({"info header cut", cut(40)});
    out.push_back({"last row cut", cut(good.size() - 1)});
    out.push_back({"first row cut", cut(14 + 40 + 5)});
    {
        Bytes b = good;
        b[14] = 'X';  // biSize 88
        out.push_back({"info header size garbage", b});
    }
    {
        Bytes b = MakeBmp(palettised(8, 6));
        b.resize(b.size() - 8 - 5);  // into the palette
        out.push_back({"palette cut", b});
    }
    out.push_back({"4-bit palette count 17", MakeBmp(palettised(4, 17))});
    out.push_back({"8-bit palette count 257", MakeBmp(palettised(8, 257))});
    {
        BmpParts p = palettised(8, 6);
        p.colorsUsed = 0xFFFFFFFFu;
        out.push_back({"palette count -1", MakeBmp(p)});
    }
    out.push_back({"16-bit red mask 0", MakeBmp(field16(0, 0x07E0, 0x001F))});
    out.push_back({"16-bit blue mask 0", MakeBmp(field16(0xF800, 0x07E0, 0))});
    {
        BmpParts p = valid24();
        p.compression = BI_BITFIELDS;
        for (uint32_t m : {0xFF0000u, 0u, 0xFFu, 0u}) Put32(p.masks, m);
        out.push_back({"24-bit green mask 0", MakeBmp(p)});
    }
    {
        BmpParts p = valid24();
        p.compression = BI_BITFIELDS;
        Put32(p.masks, 0xFF0000u);  // masks cut short by the end of the file
        p.pixels.clear();
        out.push_back({"24-bit masks cut", MakeBmp(p)});
    }
    for (int32_t w : {0, -1, INT32_MIN}) {
        BmpParts p = valid24();
        p.width = w;
        out.push_back({"width not above 0", MakeBmp(p)});
    }
    for (int32_t h : {0, INT32_MIN}) {
        BmpParts p = valid24();
        p.height = h;
        out.push_back({"height 0 or INT32_MIN", MakeBmp(p)});
    }
    {
        BmpParts p = valid24();
        p.width = 65536;
        p.height = 16384;  // x 4 = 2^32
        out.push_back({"width x height x 4 past 32 bits", MakeBmp(p)});
        p.width = 40000;
        p.height = -13000;
        out.push_back({"large top-down image without rows", MakeBmp(p)});
    }
    for (uint32_t size : {12u, 64u, 41u, 200u, 0u}) {
        BmpParts p = valid24();
        p.headerSize = size;
        if (size > 40) p.headerExtra.assign(size - 40, 0);
        out.push_back({"unknown info header size", MakeBmp(p)});
    }
    {
        BmpParts p = valid24();
        p.headerSize = 124;
        p.headerExtra.assign(20, 0);  // a V5 header cut short
        p.pixels.clear();
        out.push_back({"V5 header cut", MakeBmp(p)});
    }
    {
        BmpParts p = palettised(8, 6);
        p.compression = BI_RLE8;
        out.push_back({"run-length 8 bits", MakeBmp(p)});
        p.compression = BI_BITFIELDS;
        out.push_back({"bit fields on 8 bits", MakeBmp(p)});
    }
    {
        BmpParts p = valid24();
        p.offBits = 0x7FFFFFF0;
        out.push_back({"pixel offset past the end", MakeBmp(p)});
        p.offBits = 0xFFFFFFFFu;
        out.push_back({"pixel offset 0xFFFFFFFF", MakeBmp(p)});
    }
    return out;
}

TEST(BmpReader, DamagedFilesAreRefused)
{
    for (const Damage& d : DamagedFiles()) {
        bool destroyed = false;
        EXPECT_EQ(LoadFile(d.file, &destroyed), nullptr) << d.name;
        EXPECT_TRUE(destroyed) << d.name;
        // The same data as a packed DIB (alpha kept) is refused as well.
        if (d.file.size() > 14) {
            destroyed = false;
            const Bytes packed(d.file.begin() + 14, d.file.end());
            TQBitmap* dib = CreateBitmapFromDib(FileOver(packed, 0, &destroyed), -1);
            const bool offsetOnly = std::string(d.name).find("pixel offset") != std::string::npos;
            if (offsetOnly) {
                delete dib;  // a packed DIB has no pixel offset
            } else {
                EXPECT_EQ(dib, nullptr) << d.name;
            }
            EXPECT_TRUE(destroyed) << d.name;
        }
    }
}

TEST(BmpReader, CallerHeadersAreCheckedToo)
{
    struct Case {
        const char* name;
        int32_t width, height;
        uint16_t bits;
        uint32_t compression, used;
        bool extended;
        Bytes data;
    } cases[] = {
        {"width 0", 0, 1, 24, BI_RGB, 0, false, Bytes(16, 0)},
        {"palette count 300", 1, 1, 8, BI_RGB, 300, false, Bytes(2000, 0)},
        {"table mask past 16 bits", 1, 1, 16, BI_BITFIELDS, 0, true, [] {
             Bytes b;
             for (uint32_t m : {0x1F0000u, 0x7E0u, 0x1Fu, 0u}) Put32(b, m);
             return b;
         }()},
        {"tables longer than the data", 1, 1, 24, BI_BITFIELDS, 0, true, [] {
             Bytes b;
             for (uint32_t m : {0xFFFF00u, 0xF0u, 0x0Fu, 0u}) Put32(b, m);
             b.resize(b.size() + 300, 0);  // the red table needs 65536 bytes
             return b;
         }()},
        {"rows cut", 4, 4, 32, BI_RGB, 0, false, Bytes(60, 0)},
    };
    for (const Case& c : cases) {
        BITMAPINFOHEADER h = {};
        h.biSize = 40;
        h.biWidth = c.width;
        h.biHeight = c.height;
        h.biBitCount = c.bits;
        h.biCompression = c.compression;
        h.biClrUsed = c.used;
        TQInflate stream;
        ASSERT_NE(stream.Open(FileOver(c.data)), 0);
        EXPECT_EQ(CreateBitmapFromStream(&stream, &h, c.extended), nullptr) << c.name;
    }
}

} // namespace

// --- Colour tables of 16-, 24- and 32-bit images ---------------------------

TEST(BmpReader, ColourTableOfADirectColourImageIsSkipped)
{
    // biClrUsed above 0 on a 16-, 24- or 32-bit image: a table of that many
    // entries (an optimisation hint) lies between the header (and masks)
    // and the rows. The file reader finds the rows through the pixel
    // offset; a packed DIB has none and must skip the table itself.
    struct Case {
        const char* name;
        BmpParts parts;
        Pixels expected;
    };
    std::vector<Case> cases;
    {
        BmpParts p;
        p.width = 2;
        p.height = 1;
        p.colorsUsed = 3;
        p.palette.assign(12, 0xEE);
        p.pixels = {0x03, 0x02, 0x01, 0x30, 0x20, 0x10, 0, 0};
        cases.push_back({"24 bits", p, {0xFF010203u, 0xFF102030u}});
    }
    {
        BmpParts p;
        p.bits = 32;
        p.width = 1;
        p.height = 2;
        p.colorsUsed = 1;
        p.palette.assign(4, 0xEE);
        p.pixels = {0x01, 0x02, 0x03, 0x80, 0x04, 0x05, 0x06, 0x40};  // bottom row first
        cases.push_back({"32 bits", p, {0x40060504u, 0x80030201u}});
    }
    {
        BmpParts p;
        p.bits = 16;
        p.compression = BI_BITFIELDS;
        for (uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) Put32(p.masks, m);
        p.width = 1;
        p.height = 1;
        p.colorsUsed = 2;
        p.palette.assign(8, 0xEE);
        p.pixels = {0x1F, 0x00, 0x00, 0x00};  // 0x001F: blue
        cases.push_back({"16 bits with masks", p, {0xFF0000FFu}});
    }
    for (const Case& c : cases) {
        std::unique_ptr<TQBitmap> file(LoadFile(MakeBmp(c.parts)));
        ASSERT_NE(file, nullptr) << c.name;
        EXPECT_EQ(c.expected, PixelsOf(*file)) << c.name;
        std::unique_ptr<TQBitmap> packed(CreateBitmapFromDib(FileOver(MakeDib(c.parts)), 1));
        ASSERT_NE(packed, nullptr) << c.name;
        EXPECT_EQ(c.expected, PixelsOf(*packed)) << c.name;
    }
    // A table longer than the data is refused, as any missing row is.
    BmpParts p = cases[0].parts;
    p.colorsUsed = 0x40000000u;
    EXPECT_EQ(CreateBitmapFromDib(FileOver(MakeDib(p)), 1), nullptr);
}

// --- Allocation order --------------------------------------------------------

namespace {

uint64_t g_largestBlock = 0;

void* CountingAllocate(SIZE_T bytes)
{
    if (bytes > g_largestBlock) g_largestBlock = bytes;
    return GlobalAlloc(GPTR, bytes);
}

} // namespace

TEST(BmpReader, TruncatedImageIsRefusedBeforeItsCanvasIsAllocated)
{
    // 1000 x 1000 at 32 bits claims 4 MB of rows; two rows are there.
    BmpParts p;
    p.bits = 32;
    p.width = 1000;
    p.height = 1000;
    p.pixels.assign(2 * 4000, 0x7F);
    for (bool topDown : {false, true}) {
        p.height = topDown ? -1000 : 1000;
        g_largestBlock = 0;
        SetBitmapAllocateFunction(CountingAllocate);
        TQBitmap* file = LoadFile(MakeBmp(p));
        TQBitmap* packed = CreateBitmapFromDib(FileOver(MakeDib(p)), 1);
        SetBitmapAllocateFunction(nullptr);
        EXPECT_EQ(nullptr, file);
        EXPECT_EQ(nullptr, packed);
        delete file;
        delete packed;
        EXPECT_LT(g_largestBlock, 4000000u) << "top-down " << topDown;
    }
    // The seam sees the canvas of a complete image.
    p.height = 2;
    g_largestBlock = 0;
    SetBitmapAllocateFunction(CountingAllocate);
    std::unique_ptr<TQBitmap> whole(LoadFile(MakeBmp(p)));
    SetBitmapAllocateFunction(nullptr);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(8000u, g_largestBlock);
}

TEST(BmpReader, StreamFactoryReadsFromAnOpenReaderAndLeavesItOpen)
{
    // A two-colour image (which has no loader class) read after the file
    // header from a container reader over the file's bytes.
    BmpParts p;
    p.width = 2;
    p.height = 1;
    p.bits = 1;
    Put32(p.palette, 0x00000000u);
    Put32(p.palette, 0x00FFFFFFu);
    p.pixels = {0x40, 0, 0, 0};
    const Bytes file = MakeBmp(p);
    TQInflate stream;
    ASSERT_NE(stream.Open(FileOver(file)), 0);
    std::unique_ptr<TQBitmap> b(CreateBitmapFromBmpStream(&stream));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_EQ(PixelsOf(*b), (Pixels{0xFF000000u, 0xFFFFFFFFu}));
    EXPECT_TRUE(stream.Close());
    // The file factory keeps refusing two-colour files, as the tag does.
    EXPECT_EQ(LoadFile(file), nullptr);
    EXPECT_EQ(CreateBitmapFromBmpStream(nullptr), nullptr);
    TQInflate closed;
    EXPECT_EQ(CreateBitmapFromBmpStream(&closed), nullptr);
}
