// Tests of the layered texture reader: single and layered images, the
// drawing order and the layer flags of the flattening, the pixel types,
// the record bounds (names of 60 and 61 bytes), the refusal of layers that
// do not decode and of contents that fail the closing check.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/io/TQInflate.h"
#include "core/io/TQMemoryFile.h"
#include "raster/bitmap/TQBitmap.h"
#include "render3d/TQLayeredTexture.h"
#include "tests/render3d/ModelFixture.h"

using namespace modeltest;

namespace {

const uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlack = 0xFF000000u;

std::unique_ptr<TQBitmap> Read(const Bytes& bytes)
{
    static const uint8_t kNothing = 0;
    TQMemoryFile* file = new TQMemoryFile;
    file->Attach(bytes.empty() ? &kNothing : bytes.data(), 0, int32_t(bytes.size()));
    return std::unique_ptr<TQBitmap>(ReadLayeredTexture(file));
}

std::vector<uint32_t> Pixels(const TQBitmap& b)
{
    return std::vector<uint32_t>(b.pixels, b.pixels + size_t(b.width) * size_t(b.height));
}

// A layered image of width x height on black.
Texture Layered(int32_t width, int32_t height, std::vector<TextureLayer> layers)
{
    Texture t;
    t.kind = 2;
    t.width = width;
    t.height = height;
    t.background = kBlack;
    t.layers = std::move(layers);
    return t;
}

TextureLayer Group(const std::string& name, std::vector<TextureLayer> children, uint32_t opacity = 100)
{
    TextureLayer g;
    g.name = name;
    g.opacity = opacity;
    g.children = std::move(children);
    return g;
}

} // namespace

TEST(LayeredTexture, ReadsASingleImage)
{
    for (uint32_t kind : {1u, 5u}) {
        Texture t;
        t.kind = kind;
        t.width = 2;
        t.height = 2;
        t.pixelType = 11;
        t.pixels = Rows32(2, 2, {kRed, kGreen, kBlue, 0x80112233u});
        std::unique_ptr<TQBitmap> b = Read(WriteTexture(t));
        ASSERT_TRUE(b) << kind << ": only the low two bits of the kind count";
        ASSERT_EQ(2, b->width);
        EXPECT_EQ((std::vector<uint32_t>{kRed, kGreen, kBlue, 0x80112233u}), Pixels(*b)) << "top row first";
    }
}

TEST(LayeredTexture, FlattensTheLayersFirstOnTop)
{
    for (uint32_t kind : {2u, 6u}) {
        Texture t = Layered(3, 1, {SolidLayer("A", 0, 0, 1, 1, kRed), SolidLayer("B", 0, 0, 2, 1, kBlue)});
        t.kind = kind;
        std::unique_ptr<TQBitmap> b = Read(WriteTexture(t));
        ASSERT_TRUE(b) << kind;
        EXPECT_EQ((std::vector<uint32_t>{kRed, kBlue, kBlack}), Pixels(*b));
    }
    std::unique_ptr<TQBitmap> empty = Read(WriteTexture(Layered(2, 2, {})));
    ASSERT_TRUE(empty);
    EXPECT_EQ(std::vector<uint32_t>(4, kBlack), Pixels(*empty)) << "no layers: the background";
}

TEST(LayeredTexture, LayerFlagsAndGroups)
{
    // A group of opacity 0 contributes nothing; an invisible layer neither.
    TextureLayer hidden = SolidLayer("hidden", 1, 0, 1, 1, kGreen);
    hidden.flags = 0;
    std::unique_ptr<TQBitmap> b =
        Read(WriteTexture(Layered(2, 1, {Group("group", {SolidLayer("red", 0, 0, 2, 1, kRed)}, 0), hidden})));
    ASSERT_TRUE(b);
    EXPECT_EQ((std::vector<uint32_t>{kBlack, kBlack}), Pixels(*b));

    // A layer clipped to the one below shows only where that one has alpha.
    TextureLayer top = SolidLayer("top", 0, 0, 2, 1, kRed);
    top.flags = 1 | 0x4000;
    TextureLayer base = SolidLayer("base", 0, 0, 2, 1, kBlue);
    base.pixels = Rows32(2, 1, {kBlue, 0});
    b = Read(WriteTexture(Layered(2, 1, {top, base})));
    ASSERT_TRUE(b);
    EXPECT_EQ((std::vector<uint32_t>{kRed, kBlack}), Pixels(*b));

    // A raster layer with an empty rectangle reads no pixels; its children
    // are still read and drawn.
    TextureLayer flat = SolidLayer("flat", 0, 0, 1, 1, kRed);
    flat.right = flat.left;
    flat.pixels.clear();
    flat.children = {SolidLayer("child", 1, 0, 1, 1, kGreen)};
    b = Read(WriteTexture(Layered(2, 1, {flat})));
    ASSERT_TRUE(b);
    EXPECT_EQ((std::vector<uint32_t>{kBlack, kGreen}), Pixels(*b));

    // Layers placed partly outside the image are clipped.
    b = Read(WriteTexture(Layered(2, 2, {SolidLayer("off", -1, 1, 2, 3, kBlue)})));
    ASSERT_TRUE(b);
    EXPECT_EQ((std::vector<uint32_t>{kBlack, kBlack, kBlue, kBlack}), Pixels(*b));
}

TEST(LayeredTexture, NamesOf60BytesAreTheLongest)
{
    for (size_t length : {0u, 1u, 59u, 60u, 61u, 200u}) {
        TextureLayer layer = SolidLayer(std::string(length, 'n'), 0, 0, 1, 1, kRed);
        std::unique_ptr<TQBitmap> b = Read(WriteTexture(Layered(1, 1, {layer})));
        EXPECT_EQ(length <= 60, b != nullptr) << length;
        if (b) {
            EXPECT_EQ(kRed, b->pixels[0]);
        }
    }
}

TEST(LayeredTexture, PixelTypesAreTheBmpLayouts)
{
    // 8-bit (type 3): a palette of 2 entries (B, G, R, A), rows of one index
    // byte padded to 4, bottom row first.
    TextureLayer indexed = SolidLayer("indexed", 0, 0, 2, 2, 0);
    indexed.pixelType = 3;
    indexed.paletteCount = 2;
    indexed.pixels = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF,  // red, blue
                      1, 0, 0, 0,                                       // bottom row: blue, red
                      0, 1, 0, 0};                                      // top row: red, blue
    // 24-bit (type 10): B, G, R per pixel, rows padded to 4.
    TextureLayer rgb = SolidLayer("rgb", 0, 2, 2, 1, 0);
    rgb.pixelType = 10;
    rgb.pixels = {0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0, 0};  // green, red
    std::unique_ptr<TQBitmap> b = Read(WriteTexture(Layered(2, 3, {indexed, rgb})));
    ASSERT_TRUE(b);
    EXPECT_EQ((std::vector<uint32_t>{kRed, kBlue, kBlue, kRed, kGreen, kRed}), Pixels(*b));
}

TEST(LayeredTexture, LayersThatDoNotDecodeAreRefused)
{
    // A 4-bit layer cannot have 20 palette entries: its decoder stops
    // somewhere in its data, and reading on would be out of step.
    TextureLayer bad = SolidLayer("bad", 0, 0, 2, 1, 0);
    bad.pixelType = 0;
    bad.paletteCount = 20;
    bad.pixels = Bytes(20 * 4 + 4, 0);
    EXPECT_FALSE(Read(WriteTexture(Layered(2, 1, {bad, SolidLayer("next", 0, 0, 1, 1, kRed)}))));

    // Pixel data shorter than the rectangle needs, with more layers after.
    TextureLayer cut = SolidLayer("cut", 0, 0, 2, 2, kRed);
    cut.pixels.resize(8);
    EXPECT_FALSE(Read(WriteTexture(Layered(2, 2, {cut, SolidLayer("next", 0, 0, 1, 1, kRed)}))));

    // A single image whose data is cut.
    Texture single;
    single.kind = 1;
    single.width = 2;
    single.height = 2;
    single.pixelType = 14;
    single.pixels = Rows32(2, 1, {kRed, kRed});
    EXPECT_FALSE(Read(WriteTexture(single)));
}

TEST(LayeredTexture, TheClosingCheckIsMade)
{
    const Texture t = Layered(2, 1, {SolidLayer("A", 0, 0, 2, 1, kRed)});
    const Bytes good = WriteTexture(t);
    ASSERT_TRUE(Read(good));
    Bytes crc = good;
    crc[12] ^= 0x80;
    EXPECT_FALSE(Read(crc)) << "the data CRC does not match";
    // Bytes after the last record are read for the check too.
    Written w = WriteTextureContent(t);
    w.content.push_back(7);
    EXPECT_TRUE(Read(Container(w.content, kTQLayeredTextureId)));
    Bytes trailing = Container(w.content, kTQLayeredTextureId);
    trailing[12] ^= 0x01;
    EXPECT_FALSE(Read(trailing));
    // Plain content and a container of the other id are no layered texture.
    EXPECT_FALSE(Read(WriteTextureContent(t).content));
    EXPECT_FALSE(Read(Container(WriteTextureContent(t).content, kTQContainerId)));
    for (size_t n = 0; n + 5 < good.size(); n += 3) EXPECT_FALSE(Read(Bytes(good.begin(), good.begin() + long(n)))) << n;
    EXPECT_FALSE(ReadLayeredTexture(nullptr));
    EXPECT_FALSE(ReadLayeredTextureContent(nullptr));
    EXPECT_FALSE(ReadTextureLayer(nullptr, 1));
}

TEST(LayeredTexture, RefusesEveryFieldPastItsBound)
{
    // One raster layer holding a group holding a raster layer.
    TextureLayer inner = SolidLayer("inner", 0, 0, 1, 1, kGreen);
    TextureLayer group = Group("group", {inner});
    TextureLayer outer = SolidLayer("outer", 0, 0, 2, 1, kRed);
    outer.children = {group};
    const Written good = WriteTextureContent(Layered(2, 1, {outer}));
    ASSERT_TRUE(Read(Container(good.content, kTQLayeredTextureId)));
    struct Case {
        const char* field;
        uint32_t value;
        bool reads;
    } cases[] = {
        {"kind", 0, false},
        {"kind", 3, false},
        {"kind", 4, false},
        {"width", 0, false},
        {"width", uint32_t(-2), false},
        {"width", kLayeredTextureMaxSide + 1, false},
        {"height", kLayeredTextureMaxSide + 1, false},
        {"width", kLayeredTextureMaxSide, true},
        {"layerCount", uint32_t(-1), false},
        {"layerCount", 2, false},
        {"layerCount", 1000000, false},
        {"layer0.blend", 13, true},
        {"layer0.blend", 14, false},
        {"layer0.opacity", 100, true},
        {"layer0.opacity", 101, false},
        {"layer0.nameLength", 61, false},
        {"layer0.pixelType", uint32_t(-2), false},
        {"layer0.pixelType", 15, false},
        {"layer0.paletteCount", 257, false},
        {"layer0.childCount", uint32_t(-1), false},
        {"layer0.childCount", 2, false},
        {"layer0.childCount", 0x7FFFFFFF, false},
        {"layer0.right", 3, false},
        {"layer0.left", uint32_t(-kLayeredTextureMaxSide - 1), false},
        {"layer0.0.pixelType", 11, true},   // a raster layer of an empty rectangle holds no pixels
        {"layer0.bottom", 0, false},        // no pixels: the stored ones are read as the next record
        {"layer0.0.0.flags", 0xFFFFFFFFu, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(good.at.count(c.field)) << c.field;
        Bytes content = good.content;
        Set32(content, good.at.at(c.field), c.value);
        EXPECT_EQ(c.reads, Read(Container(content, kTQLayeredTextureId)) != nullptr)
            << c.field << " = " << int32_t(c.value);
    }
    // Single images: pixel type and palette.
    Texture single;
    single.kind = 1;
    single.width = 1;
    single.height = 1;
    single.pixels = Rows32(1, 1, {kRed});
    for (int32_t type : {-1, 15}) {
        single.pixelType = type;
        EXPECT_FALSE(Read(WriteTexture(single))) << type;
    }
    single.pixelType = 11;
    single.paletteCount = 257;
    EXPECT_FALSE(Read(WriteTexture(single)));
}

TEST(LayeredTexture, NestingIsBounded)
{
    for (int32_t depth : {kLayeredTextureMaxDepth, kLayeredTextureMaxDepth + 1}) {
        TextureLayer layer = SolidLayer("leaf", 0, 0, 1, 1, kRed);
        for (int32_t d = 1; d < depth; ++d) layer = Group("g" + std::to_string(d), {layer});
        std::unique_ptr<TQBitmap> b = Read(WriteTexture(Layered(1, 1, {layer})));
        EXPECT_EQ(depth <= kLayeredTextureMaxDepth, b != nullptr) << depth;
        if (b) {
            EXPECT_EQ(kRed, b->pixels[0]);
        }
    }
}
