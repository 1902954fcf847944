// The native document file: golden layouts, a written document read back
// equal, the writer's refusals, damaged documents, and saving over an
// existing document.
#include "document/Tq2ImageLoader.h"
#include "document/Tq2ImageSaver.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "core/TQPlatform.h"
#include "core/io/TQInflate.h"
#include "core/io/TQMemoryFile.h"
#include "document/DocumentFileIO.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace docsupport;

namespace {

// The version 14 fixture is a plain stream, not a compressed container, so the tests can patch its
// fields by byte offset and compare it directly with what Inflated() returns.
Bytes Fixture(const char* name)
{
    return ReadWholeFile(tqtest::SourcePath(std::string("tests/document/data/") + name));
}

// The inflated stream of a container.
Bytes Inflated(const Bytes& container)
{
    // InflateMemory hands over a block that the caller frees with GlobalFree, so the bytes are
    // copied into the result first. A null block becomes an empty result, which a comparison with
    // a non-empty golden stream reports as a mismatch.
    int32_t size = 0;
    void* data = InflateMemory(container.data(), static_cast<int32_t>(container.size()), &size);
    if (!data) return Bytes();
    Bytes result(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    GlobalFree(data);
    return result;
}

// Only x 1 to 3 and y 1 to 2 are non-zero, which gives the layer a small rectangle inside the 8 x
// 6 canvas. The colour depends on the position, so swapped rows or columns show: (1,1) gives
// 0x51010100 and (3,2) gives 0x72030201.
uint32_t V14Pixel(int32_t x, int32_t y)
{
    // The highest alpha is 0x40 + 48 + 2 = 0x72, so the sum stays within its byte.
    if (x >= 1 && x < 4 && y >= 1 && y < 3)
        return (uint32_t(0x40 + x * 16 + y) << 24) | (uint32_t(x) << 16) | (uint32_t(y) << 8) | uint32_t(x ^ y);
    return 0;
}

// Calls the saver as the document saver would for the document of
// data/tq2-v14.bin.
bool WriteV14Document(Tq2ImageSaver& saver)
{
    const int32_t w = 8, h = 6;
    const ImageGridInfo grid = {16, 16, 0x3F808080u, 3};
    uint32_t thumb[12];
    // The factor steps the three colour bytes by 1, 2 and 3. At i = 11 they are 0x0B, 0x16 and
    // 0x21, so no byte carries into the next.
    for (uint32_t i = 0; i < 12; ++i) thumb[i] = 0xFF000000u | (i * 0x010203u);
    std::vector<uint32_t> pixels(w * h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) pixels[y * w + x] = V14Pixel(x, y);
    std::vector<uint32_t> none(w * h, 0);
    std::vector<uint32_t> rows(w * h, 0);
    // Only the two bottom rows are filled, over the full width, and each pixel carries its own
    // index in the low byte: (5,4) holds 4 * 8 + 5 = 37. The reading test checks such values.
    for (int32_t y = 4; y < 6; ++y)
        for (int32_t x = 0; x < w; ++x) rows[y * w + x] = 0xFF000000u | uint32_t(y * 8 + x);
    int32_t want = 0;
    // The order of this chain is part of the format: header, thumbnail, then each layer's entry
    // followed by its pixels. The last argument of SetLayerInfo is the sub-layer count, where -1
    // means the layer has pixels of its own. Layer 1 announces one sub-layer, so its pixels are
    // given under sub-index 0 instead of -1. The first refused call ends the chain with false.
    return saver.SetInfo(w, h, 3, 0xFFFFFFFFu, &grid, 0) && saver.SetThumbnail(4, 3, thumb) &&
           saver.SetLayerInfo(0, "背景", 0, 100, 1, 0, 0, 0, 0, -1) && saver.SetLayerPixel(0, -1, pixels.data()) &&
           saver.SetLayerInfo(1, "group", 1, 50, 1, 1, 1, 1, 2, 1) &&
           saver.SetSubLayerInfo(1, 0, "sub", 2, 75, 1, 0, 0, 0, 3, 0, &want) &&
           saver.SetLayerPixel(1, 0, none.data()) && saver.SetLayerInfo(2, "full", 12, 0, 0, 0, 0, 0, 0, -1) &&
           saver.SetLayerPixel(2, -1, rows.data());
}

// What the writer makes of that document: the version-14 layout under the
// current version number (layers without whole records are stored as in
// version 14).
Bytes WrittenGolden()
{
    Bytes golden = Fixture("tq2-v14.bin");
    // The version is the second 32-bit field, at offset 4. The size check keeps the patch inside
    // the buffer when the fixture is too short to hold it.
    if (golden.size() >= 8) docsupport::SetI32(golden, 4, kTq2Version);
    return golden;
}

// Builds the document in memory, so the path given to Prepare only names it. The checks are EXPECT
// because gtest's ASSERT macros return without a value and cannot be used in a function that
// returns Bytes.
Bytes WrittenV14Container()
{
    Tq2ImageSaver saver;
    // Preset to 1 so that the -1 expected below can only have come from Prepare.
    int32_t mode = 1, keep = 0, threshold = 0;
    EXPECT_EQ(1, saver.Prepare("unused.tq2", &mode, &keep, &threshold, nullptr));
    EXPECT_EQ(-1, mode);
    EXPECT_TRUE(WriteV14Document(saver));
    TQMemoryFile* file = saver.FinishInMemory();
    EXPECT_NE(nullptr, file);
    if (!file) return Bytes();
    // The caller owns the memory file from FinishInMemory, so its content is taken out before the
    // file is deleted.
    Bytes bytes = ContentOf(*file);
    delete file;
    return bytes;
}

// Receives one layer or sub-layer entry. The numbers start at -1 so that a test can tell an output
// the loader did not write, such as the group id of a version 0 layer. The name field has room for
// the longest accepted name, 60 bytes, and a terminator.
struct LayerInfo {
    char name[64];
    int32_t blend = -1, opacity = -1, visible = -1, mask = -1, protect = -1, locked = -1, group = -1, subs = -1;
};

// The index passed is 0 for every layer; the entries come in stream order, so each call yields the
// next one. Only the name is cleared here. The numbers keep what an earlier call left in them when
// the same LayerInfo is used again.
bool ReadLayer(Tq2ImageLoader& loader, LayerInfo& info)
{
    memset(info.name, 0, sizeof info.name);
    return loader.GetLayerInfo(0, info.name, &info.blend, &info.opacity, &info.visible, &info.mask, &info.protect,
                               &info.locked, &info.group, &info.subs);
}

// Reads the next sub-layer entry of the current layer. It also fails when the loader puts anything
// but -1 into points or hasPixels, so it suits only sub-layers with plain pixels. The subs member
// is not touched.
bool ReadSubLayer(Tq2ImageLoader& loader, LayerInfo& info)
{
    memset(info.name, 0, sizeof info.name);
    int32_t points = -1, hasPixels = -1;
    return loader.GetSubLayerInfo(0, 0, info.name, &info.blend, &info.opacity, &info.visible, &info.mask,
                                  &info.protect, &info.locked, &info.group, &points, &hasPixels) &&
           points == -1 && hasPixels == -1;
}

// Walks a whole document the way the document builder does; false at the
// first refusal (or when the loader's close reports a failure).
bool WalkDocument(Tq2ImageLoader& loader)
{
    int32_t w = 0, h = 0, count = 0;
    uint32_t colour = 0;
    ImageGridInfo grid;
    if (!loader.GetInfo(&w, &h, &count, &colour, &grid, nullptr)) return false;
    // The sides are widened before the multiplication so that the product is formed in size_t. One
    // canvas-sized buffer serves all layers, because the walk checks only whether reading
    // succeeds, not what was read.
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int32_t i = 0; i < count; ++i) {
        LayerInfo info;
        if (!ReadLayer(loader, info)) return false;
        // A negative count means that the pixels belong to the layer itself and follow its entry
        // at once. Otherwise each sub-layer entry is followed by its own pixels, and reading them
        // in another order would take pixel bytes for an entry.
        if (info.subs < 0) {
            if (!loader.GetLayerPixel(i, -1, pixels.data())) return false;
            continue;
        }
        for (int32_t k = 0; k < info.subs; ++k) {
            LayerInfo sub;
            if (!ReadSubLayer(loader, sub) || !loader.GetLayerPixel(i, k, pixels.data())) return false;
        }
    }
    // Close has a say in the result: it fails for a loader that is out of sync and for a container
    // with a wrong CRC, even if every entry was read without trouble. The early returns above
    // leave the loader open.
    return loader.Close();
}

// Joins with a backslash on every platform. Where such a path goes into a shell command, it is
// passed through HostPath first.
std::string TempPath(const std::string& folder, const char* name)
{
    return folder + "\\" + name;
}

} // namespace

// ---------------------------------------------------------------------------
// Golden layouts

TEST(Tq2Document, WriterProducesTheGoldenStream)
{
    const Bytes golden = WrittenGolden();
    ASSERT_FALSE(golden.empty());
    const Bytes container = WrittenV14Container();
    // Guards the two byte accesses below. The id is stored low byte first, so 0xFA41 appears as
    // 0x41, 0xFA.
    ASSERT_GE(container.size(), 2u);
    EXPECT_EQ(0x41, container[0]);  // container id 0xFA41
    EXPECT_EQ(0xFA, container[1]);
    // The inflated streams are compared, not the containers, so the test fixes the document layout
    // without fixing how the data is compressed.
    EXPECT_EQ(golden, Inflated(container));
}

TEST(Tq2Document, ReadsTheGoldenVersion14Stream)
{
    const Bytes golden = Fixture("tq2-v14.bin");
    ASSERT_FALSE(golden.empty());
    Tq2ImageLoader loader;
    ASSERT_EQ(1, loader.OpenMemory(golden.data(), static_cast<int32_t>(golden.size()), false));
    EXPECT_EQ(14, loader.GetVersion());
    // The brush output starts at -1 and is still expected to be -1 after GetInfo for this
    // document.
    int32_t w = 0, h = 0, count = 0, brushes = -1;
    uint32_t colour = 0;
    ImageGridInfo grid;
    ASSERT_TRUE(loader.GetInfo(&w, &h, &count, &colour, &grid, &brushes));
    EXPECT_EQ(8, w);
    EXPECT_EQ(6, h);
    EXPECT_EQ(3, count);
    EXPECT_EQ(0xFFFFFFFFu, colour);
    EXPECT_EQ(-1, brushes);
    EXPECT_EQ(16, grid.cellWidth);
    EXPECT_EQ(0x3F808080u, grid.colour);
    EXPECT_EQ(3u, grid.flags);

    LayerInfo info;
    ASSERT_TRUE(ReadLayer(loader, info));
    EXPECT_STREQ("背景", info.name);
    EXPECT_EQ(0, info.blend);
    EXPECT_EQ(1, info.visible);
    EXPECT_EQ(0, info.locked);
    EXPECT_EQ(-1, info.subs);
    std::vector<uint32_t> pixels(w * h, 0);
    // Layer 0 stores only its 3 x 2 rectangle. The check covers the whole canvas, so it also shows
    // that the rows land at the right place and that the rest stays zero.
    ASSERT_TRUE(loader.GetLayerPixel(0, -1, pixels.data()));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) EXPECT_EQ(V14Pixel(x, y), pixels[y * w + x]) << x << "," << y;

    // The same LayerInfo is read into again, so these checks rely on their values differing from
    // layer 0's: blend 1 against 0, opacity 50 against 100, one sub-layer against -1.
    ASSERT_TRUE(ReadLayer(loader, info));
    EXPECT_STREQ("group", info.name);
    EXPECT_EQ(1, info.blend);
    EXPECT_EQ(50, info.opacity);
    EXPECT_TRUE(info.visible == 1 && info.mask == 1 && info.protect == 1 && info.locked == 1);
    EXPECT_EQ(2, info.group);
    EXPECT_EQ(1, info.subs);
    LayerInfo sub;
    ASSERT_TRUE(ReadSubLayer(loader, sub));
    EXPECT_STREQ("sub", sub.name);
    EXPECT_EQ(75, sub.opacity);
    EXPECT_EQ(3, sub.group);
    std::vector<uint32_t> empty(w * h, 0);
    // This sub-layer was written from an all-zero canvas. Reading it has to succeed and leave the
    // buffer at zero.
    ASSERT_TRUE(loader.GetLayerPixel(1, 0, empty.data()));
    EXPECT_EQ(std::vector<uint32_t>(w * h, 0), empty);

    ASSERT_TRUE(ReadLayer(loader, info));
    EXPECT_EQ(12, info.blend);
    EXPECT_EQ(0, info.opacity);
    std::vector<uint32_t> rows(w * h, 0);
    ASSERT_TRUE(loader.GetLayerPixel(2, -1, rows.data()));
    // Index 3 * 8 + 7 = 31 is the last pixel above the stored rows. The next two checks lie inside
    // them, at 4 * 8 + 5 = 37 and at the last pixel of the canvas, 5 * 8 + 7 = 47.
    EXPECT_EQ(0u, rows[3 * w + 7]);
    EXPECT_EQ(0xFF000000u | 37u, rows[4 * w + 5]);
    EXPECT_EQ(0xFF000000u | 47u, rows[5 * w + 7]);
    EXPECT_TRUE(loader.Close());
}

// Fields missing from an old version must be skipped by the reader, not read from the bytes that
// follow. If the reader expected a field the version does not have, every later entry would shift
// and the names and pixels checked here would no longer match.
TEST(Tq2Document, ReadsOlderVersions)
{
    {
        // Version 12: grid and group ids, no thumbnail, whole-canvas pixels.
        const Bytes v12 = Fixture("tq2-v12.bin");
        Tq2ImageLoader loader;
        ASSERT_EQ(1, loader.OpenMemory(v12.data(), static_cast<int32_t>(v12.size()), true));
        int32_t w = 0, h = 0, count = 0;
        ImageGridInfo grid;
        ASSERT_TRUE(loader.GetInfo(&w, &h, &count, nullptr, &grid, nullptr));
        EXPECT_EQ(8, grid.cellWidth);
        LayerInfo info;
        ASSERT_TRUE(ReadLayer(loader, info));
        EXPECT_EQ(4, info.group);
        EXPECT_EQ(2, info.subs);
        LayerInfo sub;
        ASSERT_TRUE(ReadSubLayer(loader, sub));
        EXPECT_STREQ("s0", sub.name);
        EXPECT_EQ(5, sub.group);
        std::vector<uint32_t> pixels(w * h, 0);
        ASSERT_TRUE(loader.GetLayerPixel(0, 0, pixels.data()));
        // The colour is seven times 0x111111, so the expected pixel is 0x80777777.
        EXPECT_EQ(0x80000000u | (7u * 0x111111u), pixels[7]);
        ASSERT_TRUE(ReadSubLayer(loader, sub));
        // The second sub-layer has an empty name. Its pixels must still be read before Close,
        // since they come next in the stream.
        EXPECT_STREQ("", sub.name);
        ASSERT_TRUE(loader.GetLayerPixel(0, 1, pixels.data()));
        EXPECT_TRUE(loader.Close());
    }
    {
        // Version 0: no grid, no thumbnail, no group ids.
        const Bytes v0 = Fixture("tq2-v0.bin");
        Tq2ImageLoader loader;
        ASSERT_EQ(1, loader.OpenMemory(v0.data(), static_cast<int32_t>(v0.size()), true));
        int32_t w = 0, h = 0, count = 0;
        uint32_t colour = 0;
        // Filled with non-zero values so that the zeros checked below prove that GetInfo clears
        // the grid for a version without one, instead of leaving the caller's values.
        ImageGridInfo grid = {1, 2, 3, 4};
        ASSERT_TRUE(loader.GetInfo(&w, &h, &count, &colour, &grid, nullptr));
        EXPECT_EQ(0xFF0000FFu, colour);
        EXPECT_EQ(0, grid.cellWidth);
        EXPECT_EQ(0u, grid.flags);
        LayerInfo info;
        ASSERT_TRUE(ReadLayer(loader, info));
        EXPECT_STREQ("v0", info.name);
        EXPECT_EQ(2, info.blend);
        EXPECT_EQ(1, info.protect);
        EXPECT_EQ(-1, info.group);  // left as preset
        EXPECT_EQ(-1, info.subs);
        // Filled with 7 so that the zero expected at index 0 must have been written by the loader:
        // a whole-canvas layer replaces transparent pixels as well.
        std::vector<uint32_t> pixels(w * h, 7);
        ASSERT_TRUE(loader.GetLayerPixel(0, -1, pixels.data()));
        EXPECT_EQ(0u, pixels[0]);
        EXPECT_EQ(0xFF000005u, pixels[5]);
        EXPECT_TRUE(loader.Close());
    }
}

// ---------------------------------------------------------------------------
// Round trip and the writer's rules

TEST(Tq2Document, WrittenDocumentReadsBackEqual)
{
    // The sides are odd and differ from each other, so a mix-up of width and height or a wrong row
    // length would distort the layers.
    const int32_t w = 37, h = 23;
    std::vector<std::vector<uint32_t>> layers;
    for (int32_t seed = 1; seed <= 3; ++seed) {
        std::vector<uint32_t> p(w * h, 0);
        // Each seed leaves different empty margins, so the three layers have three different
        // rectangles. Seed 1 fills x 1 to 33 and y 2 to 21; seed 3 fills x 3 to 27 and y 6 to 21.
        for (int32_t y = 2 * seed; y < h - 1; ++y)
            for (int32_t x = seed; x < w - 3 * seed; ++x) {
                const TQColor64 c = PatternPixel(x, y, static_cast<uint32_t>(seed));
                // Keeps the high byte of each 16-bit channel, so 0xABCD becomes 0xAB, and packs
                // them as alpha, red, green, blue from the top byte down.
                p[y * w + x] = (uint32_t(c.a >> 8) << 24) | (uint32_t(c.r >> 8) << 16) | (uint32_t(c.g >> 8) << 8) |
                               uint32_t(c.b >> 8);
            }
        layers.push_back(p);
    }
    std::string longName(70, 'z');
    Tq2ImageSaver saver;
    ASSERT_EQ(1, saver.Prepare("x", nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(saver.SetInfo(w, h, 2, 0x80123456u, nullptr, 0));
    // No thumbnail set: stored as 0 x 0.
    ASSERT_TRUE(saver.SetLayerInfo(0, longName.c_str(), 13, 1, 0, 1, 0, 1, 7, -1));
    ASSERT_TRUE(saver.SetLayerPixel(0, -1, layers[0].data()));
    // A layer that announces two sub-layers gets no pixels of its own. Each sub-layer entry is
    // followed by that sub-layer's pixels before the next one begins.
    ASSERT_TRUE(saver.SetLayerInfo(1, "", 0, 100, 1, 0, 0, 0, 0, 2));
    int32_t want = 0;
    ASSERT_TRUE(saver.SetSubLayerInfo(1, 0, "a", 4, 20, 1, 1, 0, 0, 1, 0, &want));
    ASSERT_TRUE(saver.SetLayerPixel(1, 0, layers[1].data()));
    ASSERT_TRUE(saver.SetSubLayerInfo(1, 1, "b", 5, 30, 0, 0, 1, 0, 0, 0, &want));
    ASSERT_TRUE(saver.SetLayerPixel(1, 1, layers[2].data()));
    TQMemoryFile* file = saver.FinishInMemory();
    ASSERT_NE(nullptr, file);
    const Bytes bytes = ContentOf(*file);
    delete file;

    Tq2ImageLoader loader;
    ASSERT_EQ(1, loader.OpenMemory(bytes.data(), static_cast<int32_t>(bytes.size()), false));
    int32_t rw = 0, rh = 0, count = 0;
    uint32_t colour = 0;
    ASSERT_TRUE(loader.GetInfo(&rw, &rh, &count, &colour, nullptr, nullptr));
    EXPECT_TRUE(rw == w && rh == h && count == 2 && colour == 0x80123456u);
    LayerInfo info;
    ASSERT_TRUE(ReadLayer(loader, info));
    EXPECT_EQ(std::string(60, 'z'), info.name);  // cut to the field
    EXPECT_TRUE(info.blend == 13 && info.opacity == 1 && info.visible == 0 && info.mask == 1 && info.protect == 0 &&
                info.locked == 1 && info.group == 7);
    std::vector<uint32_t> pixels(w * h, 0);
    ASSERT_TRUE(loader.GetLayerPixel(0, -1, pixels.data()));
    EXPECT_EQ(layers[0], pixels);
    ASSERT_TRUE(ReadLayer(loader, info));
    EXPECT_EQ(2, info.subs);
    for (int32_t k = 0; k < 2; ++k) {
        LayerInfo sub;
        ASSERT_TRUE(ReadSubLayer(loader, sub));
        EXPECT_STREQ(k == 0 ? "a" : "b", sub.name);
        EXPECT_EQ(k == 0 ? 20 : 30, sub.opacity);
        std::vector<uint32_t> subPixels(w * h, 0);
        ASSERT_TRUE(loader.GetLayerPixel(1, k, subPixels.data()));
        EXPECT_EQ(layers[1 + k], subPixels);
    }
    EXPECT_TRUE(loader.Close());
}

// Each case makes valid calls first and ends with the call that has to be refused. The lambdas
// capture nothing, because they are stored as plain function pointers, so the pixels reach them as
// an argument.
TEST(Tq2Document, WriterRefusesWhatTheReaderWouldRefuse)
{
    // Sixteen pixels match the 4 x 4 canvas used by the cases. A case with another canvas size
    // never gets as far as giving pixels.
    std::vector<uint32_t> pixels(16, 0xFF000000u);
    struct Case {
        const char* what;
        bool (*run)(Tq2ImageSaver&, const uint32_t*);
    } cases[] = {
        {"width 5121", [](Tq2ImageSaver& s, const uint32_t*) { return s.SetInfo(5121, 4, 1, 0, nullptr, 0); }},
        {"height 0", [](Tq2ImageSaver& s, const uint32_t*) { return s.SetInfo(4, 0, 1, 0, nullptr, 0); }},
        {"no layers", [](Tq2ImageSaver& s, const uint32_t*) { return s.SetInfo(4, 4, 0, 0, nullptr, 0); }},
        {"thumbnail wider than the canvas",
         [](Tq2ImageSaver& s, const uint32_t* p) { return s.SetInfo(4, 4, 1, 0, nullptr, 0) && s.SetThumbnail(5, 1, p); }},
        {"negative thumbnail",
         [](Tq2ImageSaver& s, const uint32_t* p) { return s.SetInfo(4, 4, 1, 0, nullptr, 0) && s.SetThumbnail(-1, 1, p); }},
        {"blend mode 14",
         [](Tq2ImageSaver& s, const uint32_t*) {
             return s.SetInfo(4, 4, 1, 0, nullptr, 0) && s.SetLayerInfo(0, "a", 14, 100, 1, 0, 0, 0, 0, -1);
         }},
        {"opacity 101",
         [](Tq2ImageSaver& s, const uint32_t*) {
             return s.SetInfo(4, 4, 1, 0, nullptr, 0) && s.SetLayerInfo(0, "a", 0, 101, 1, 0, 0, 0, 0, -1);
         }},
        {"group -1",
         [](Tq2ImageSaver& s, const uint32_t*) {
             return s.SetInfo(4, 4, 1, 0, nullptr, 0) && s.SetLayerInfo(0, "a", 0, 100, 1, 0, 0, 0, -1, -1);
         }},
        {"sub-layer count -3",
         [](Tq2ImageSaver& s, const uint32_t*) {
             return s.SetInfo(4, 4, 1, 0, nullptr, 0) && s.SetLayerInfo(0, "a", 0, 100, 1, 0, 0, 0, 0, -3);
         }},
        {"a layer record announced and pixels given",
         [](Tq2ImageSaver& s, const uint32_t* p) {
             // A sub-layer count of -2 announces a whole layer record. Only SetLayerRecord may
             // follow it, so plain pixels are refused here.
             return s.SetInfo(4, 4, 1, 0, nullptr, 0) && s.SetLayerInfo(0, "a", 0, 100, 1, 0, 0, 0, 0, -2) &&
                    s.SetLayerPixel(0, -1, p);
         }},
        {"a layer record without its layer",
         [](Tq2ImageSaver& s, const uint32_t*) {
             return s.SetInfo(4, 4, 1, 0, nullptr, 0) && s.SetLayerInfo(0, "a", 0, 100, 1, 0, 0, 0, 0, -2) &&
                    s.SetLayerRecord(0, nullptr);
         }},
        {"more layers than announced",
         [](Tq2ImageSaver& s, const uint32_t* p) {
             return s.SetInfo(4, 4, 1, 0, nullptr, 0) && s.SetLayerInfo(0, "a", 0, 100, 1, 0, 0, 0, 0, -1) &&
                    s.SetLayerPixel(0, -1, p) && s.SetLayerInfo(1, "b", 0, 100, 1, 0, 0, 0, 0, -1);
         }},
        {"pixels without a layer",
         [](Tq2ImageSaver& s, const uint32_t* p) { return s.SetInfo(4, 4, 1, 0, nullptr, 0) && s.SetLayerPixel(0, -1, p); }},
        {"sub-layer of a plain layer",
         [](Tq2ImageSaver& s, const uint32_t*) {
             int32_t want = 0;
             return s.SetInfo(4, 4, 1, 0, nullptr, 0) && s.SetLayerInfo(0, "a", 0, 100, 1, 0, 0, 0, 0, -1) &&
                    s.SetSubLayerInfo(0, 0, "s", 0, 100, 1, 0, 0, 0, 0, 0, &want);
         }},
        {"layer before the previous one's pixels",
         [](Tq2ImageSaver& s, const uint32_t*) {
             return s.SetInfo(4, 4, 2, 0, nullptr, 0) && s.SetLayerInfo(0, "a", 0, 100, 1, 0, 0, 0, 0, -1) &&
                    s.SetLayerInfo(1, "b", 0, 100, 1, 0, 0, 0, 0, -1);
         }},
        {"second header", [](Tq2ImageSaver& s, const uint32_t*) {
             return s.SetInfo(4, 4, 1, 0, nullptr, 0) && s.SetInfo(4, 4, 1, 0, nullptr, 0);
         }},
    };
    for (const Case& c : cases) {
        // A new saver for every case, because a refusal sticks to the saver and would make the
        // later cases fail for the wrong reason.
        Tq2ImageSaver saver;
        ASSERT_EQ(1, saver.Prepare("x", nullptr, nullptr, nullptr, nullptr));
        EXPECT_FALSE(c.run(saver, pixels.data())) << c.what;
        // Everything after the refusal is refused too, and nothing comes out.
        EXPECT_FALSE(saver.SetLayerInfo(0, "a", 0, 100, 1, 0, 0, 0, 0, -1)) << c.what;
        EXPECT_EQ(nullptr, saver.FinishInMemory()) << c.what;
    }
    // An unfinished document is never finished.
    Tq2ImageSaver saver;
    ASSERT_EQ(1, saver.Prepare("x", nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(saver.SetInfo(4, 4, 2, 0, nullptr, 0));
    ASSERT_TRUE(saver.SetLayerInfo(0, "a", 0, 100, 1, 0, 0, 0, 0, -1));
    ASSERT_TRUE(saver.SetLayerPixel(0, -1, pixels.data()));
    EXPECT_EQ(nullptr, saver.FinishInMemory());
}

// ---------------------------------------------------------------------------
// Damaged documents

TEST(Tq2Document, DamagedDocumentsAreRefusedCleanly)
{
    const Bytes good = Fixture("tq2-v14.bin");
    // The offsets in the table hold only for this exact fixture, so a changed file stops the test
    // here instead of damaging other fields than the ones named.
    ASSERT_EQ(340u, good.size());
    // Offsets in tq2-v14.bin: header 0, grid 24, thumbnail 40 (size) and 48
    // (pixels), layer 0 entry 96, its name 120, its rectangle 124, its rows
    // 140; layer 1 entry 164.
    struct Case {
        const char* what;
        // A layer entry is six 32-bit fields: blend, opacity, flags, name length, group and
        // sub-layer count, so layer 0 has its name length at 96 + 12 = 108 and its group at 112.
        // The rectangle is left, top, right, bottom. A sub-layer entry lacks the count; the one
        // tested starts after layer 1's 24 bytes and 5-byte name, at 193, with its group at 209.
        size_t offset;  // where a 32-bit field is replaced; SIZE_MAX: cut the stream instead
        // Some values aim at the arithmetic of a check. A thumbnail 0x40000000 wide needs
        // 0x40000000 * 4 bytes per row, which wraps to 0 in 32 bits, so a size computed that way
        // would look harmless. A left edge of INT32_MIN overflows when it is subtracted from the
        // right edge.
        int32_t value;
        size_t keep;  // with SIZE_MAX: bytes kept
    } cases[] = {
        {"signature", 0, 0x33615154, 0},
        {"version 16", 4, 16, 0},
        {"version -1", 4, -1, 0},
        {"width 0", 8, 0, 0},
        {"negative width", 8, -8, 0},
        {"width 5121", 8, 5121, 0},
        {"negative height", 12, -1, 0},
        {"layer count 0", 20, 0, 0},
        {"negative layer count", 20, -3, 0},
        {"layer count beyond the stream", 20, 1000000, 0},
        {"thumbnail wider than the canvas", 40, 9, 0},
        {"thumbnail of overflowing size", 40, 0x40000000, 0},
        {"negative thumbnail height", 44, -3, 0},
        {"huge thumbnail", 44, 0x7FFFFFFF, 0},
        {"blend mode 14", 96, 14, 0},
        {"opacity 101", 100, 101, 0},
        {"name length 61", 108, 61, 0},
        {"negative name length", 108, -1, 0},
        {"group -1", 112, -1, 0},
        {"sub-layer count -2 in version 14", 116, -2, 0},
        {"sub-layer count beyond the stream", 116, 100000, 0},
        {"rectangle right beyond the canvas", 132, 9, 0},
        {"rectangle negative left", 124, -1, 0},
        {"rectangle bottom beyond the canvas", 136, 7, 0},
        {"rectangle of overflowing size", 124, INT32_MIN, 0},
        {"sub-layer group -1", 164 + 24 + 5 + 16, -1, 0},
        {"cut in the header", SIZE_MAX, 0, 20},
        {"cut in the grid", SIZE_MAX, 0, 30},
        {"cut in the thumbnail", SIZE_MAX, 0, 60},
        {"cut in a layer entry", SIZE_MAX, 0, 100},
        {"cut in a name", SIZE_MAX, 0, 122},
        {"cut in the rows", SIZE_MAX, 0, 150},
        {"cut before the last layer", SIZE_MAX, 0, 250},
        {"cut before the end", SIZE_MAX, 0, 339},
    };
    const std::string folder = tqtest::TempFolder("document-damaged");
    for (const Case& c : cases) {
        Bytes bytes = good;
        if (c.offset == SIZE_MAX) {
            bytes.resize(c.keep);
        } else {
            SetI32(bytes, c.offset, c.value);
        }
        // Both as a file on disk (compressed, as documents are) and in memory.
        TQMemoryFile container;
        ASSERT_TRUE(container.Create(4096, false));
        TQDeflate deflate;
        ASSERT_TRUE(deflate.Open(&container, nullptr));
        ASSERT_TRUE(deflate.Write(bytes.data(), 0, static_cast<int32_t>(bytes.size()), false));
        // The deflater must be closed before the content is taken; until then the container is not
        // complete.
        ASSERT_TRUE(deflate.Close());
        const Bytes packed = ContentOf(container);
        const std::string path = TempPath(folder, "damaged.tq2");
        ASSERT_TRUE(WriteWholeFile(path, packed));

        Tq2ImageLoader fromFile;
        // The refusal may come from Open or from any step of the walk; the test accepts either.
        const bool fileOk = fromFile.Open(path.c_str(), false) == 1 && WalkDocument(fromFile);
        // A walk that stops at a refusal does not close the loader, so it is closed here, before
        // the file is read back and before the next case writes to the same path.
        fromFile.Close();
        EXPECT_FALSE(fileOk) << c.what;
        EXPECT_EQ(packed, ReadWholeFile(path)) << c.what;  // the file is untouched

        Tq2ImageLoader fromMemory;
        const bool memoryOk = fromMemory.OpenMemory(bytes.data(), static_cast<int32_t>(bytes.size()), false) == 1 &&
                              WalkDocument(fromMemory);
        fromMemory.Close();
        EXPECT_FALSE(memoryOk) << c.what;
    }
    // A container whose compressed body was changed: the checksum (or the
    // decoder) catches what the fields do not.
    Bytes flipped = WrittenV14Container();
    ASSERT_GT(flipped.size(), 40u);
    // Unlike in the loop above, the change is made after packing, so the stored CRC no longer
    // fits. With more than 40 bytes the middle lies at offset 20 or later, behind the CRC field at
    // offset 12.
    flipped[flipped.size() / 2] ^= 0x10;
    Tq2ImageLoader damaged;
    const bool flippedOk = damaged.OpenMemory(flipped.data(), static_cast<int32_t>(flipped.size()), false) == 1 &&
                           WalkDocument(damaged);
    damaged.Close();
    EXPECT_FALSE(flippedOk);

    // The undamaged stream walks through, from the file as from memory.
    const std::string path = TempPath(folder, "good.tq2");
    // This file holds the plain stream without a container, so Open is also shown to take
    // uncompressed documents from disk.
    ASSERT_TRUE(WriteWholeFile(path, good));
    Tq2ImageLoader fromFile;
    ASSERT_EQ(1, fromFile.Open(path.c_str(), false));
    EXPECT_TRUE(WalkDocument(fromFile));
    Tq2ImageLoader loader;
    ASSERT_EQ(1, loader.OpenMemory(good.data(), static_cast<int32_t>(good.size()), false));
    EXPECT_TRUE(WalkDocument(loader));
}

// The loader reads one stream in order and cannot find the next entry after a bad one. The test
// checks that a failure is therefore final: every later call is refused, and Close reports it too.
TEST(Tq2Document, FailedLayerHeaderPutsTheLoaderOutOfSync)
{
    // Layer 0's group id is -1: its sub-layer count and name must never be
    // read as the next header.
    Bytes bytes = Fixture("tq2-v14.bin");
    // Offset 112 is the group field in layer 0's entry, 16 bytes after the entry's start at 96.
    SetI32(bytes, 112, -1);
    Tq2ImageLoader loader;
    ASSERT_EQ(1, loader.OpenMemory(bytes.data(), static_cast<int32_t>(bytes.size()), false));
    LayerInfo info;
    EXPECT_FALSE(ReadLayer(loader, info));
    EXPECT_FALSE(loader.IsInSync());
    EXPECT_EQ(-1, info.blend);  // nothing of the bad entry reached the outputs
    EXPECT_FALSE(ReadLayer(loader, info));
    std::vector<uint32_t> pixels(48, 0);
    EXPECT_FALSE(loader.GetLayerPixel(0, -1, pixels.data()));
    EXPECT_FALSE(loader.GetInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(loader.Close());

    // A pixel rectangle beyond the canvas: out of sync too.
    Bytes wide = Fixture("tq2-v14.bin");
    // The top edge keeps its value of 1, so the rectangle claims columns 0 to 10 and rows 1 to 10,
    // that is 11 * 10 = 110 pixels, while the caller's buffer holds 8 * 6 = 48. It must be refused
    // before any row is copied.
    SetI32(wide, 124, 0);
    SetI32(wide, 132, 10);
    SetI32(wide, 136, 10);
    Tq2ImageLoader second;
    ASSERT_EQ(1, second.OpenMemory(wide.data(), static_cast<int32_t>(wide.size()), false));
    // The entry itself is intact and reads normally. Only the rectangle behind it is wrong, so the
    // failure belongs to GetLayerPixel.
    ASSERT_TRUE(ReadLayer(second, info));
    EXPECT_FALSE(second.GetLayerPixel(0, -1, pixels.data()));
    EXPECT_FALSE(ReadLayer(second, info));
    EXPECT_FALSE(second.Close());
}

namespace {

// The bytes as the data of a container.
Bytes Packed(const Bytes& bytes)
{
    TQMemoryFile file;
    TQDeflate deflate;
    if (!file.Create(4096, false) || !deflate.Open(&file, nullptr) ||
        !deflate.Write(bytes.data(), 0, static_cast<int32_t>(bytes.size()), false) || !deflate.Close())
        return Bytes();
    return ContentOf(file);
}

} // namespace

TEST(Tq2Document, CloseVerifiesTheWholeContainer)
{
    // Data after the last entry is never read by the walk; the container's
    // CRC must cover it all the same. Offset 12 of a container is its data
    // CRC.
    Bytes trailing = Fixture("tq2-v14.bin");
    ASSERT_FALSE(trailing.empty());
    trailing.insert(trailing.end(), 70000, 0x5C);  // more than one scratch block
    const Bytes good = Packed(trailing);
    ASSERT_GT(good.size(), 16u);
    Bytes badCrc = good;
    // Flips one bit of the stored CRC and leaves the compressed data alone. The data still decodes
    // without error, so only comparing the checksum can reveal the difference.
    SetI32(badCrc, 12, GetI32(badCrc, 12) ^ 0x100);
    Bytes badCrcPlain = Packed(Fixture("tq2-v14.bin"));
    ASSERT_GT(badCrcPlain.size(), 16u);
    SetI32(badCrcPlain, 12, GetI32(badCrcPlain, 12) ^ 1);
    const std::string folder = tqtest::TempFolder("document-verify");
    struct Case {
        const char* what;
        const Bytes* bytes;
        bool ok;
    } cases[] = {
        {"trailing data, intact", &good, true},
        {"trailing data, wrong CRC", &badCrc, false},
        {"no trailing data, wrong CRC", &badCrcPlain, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t size = static_cast<int32_t>(c.bytes->size());
        Tq2ImageLoader walked;
        ASSERT_EQ(1, walked.OpenMemory(c.bytes->data(), size, false));
        EXPECT_EQ(c.ok, WalkDocument(walked));
        // Closed right after the header.
        Tq2ImageLoader early;
        ASSERT_EQ(1, early.OpenMemory(c.bytes->data(), size, false));
        // Nothing was read after opening, yet Close must give the same verdict as after a full
        // walk. It has to take the unread rest of the data into account instead of judging only
        // what was consumed.
        EXPECT_EQ(c.ok, early.Close());
        // From a file on disk.
        const std::string path = TempPath(folder, "verify.tq2");
        ASSERT_TRUE(WriteWholeFile(path, *c.bytes));
        Tq2ImageLoader fromFile;
        ASSERT_EQ(1, fromFile.Open(path.c_str(), false));
        EXPECT_EQ(c.ok, WalkDocument(fromFile));
    }
    // Plain (not compressed) data has no CRC: trailing bytes are fine.
    Tq2ImageLoader plain;
    ASSERT_EQ(1, plain.OpenMemory(trailing.data(), static_cast<int32_t>(trailing.size()), false));
    EXPECT_TRUE(WalkDocument(plain));
}

// ---------------------------------------------------------------------------
// Saving to disk

namespace {

// Takes the place of the step that moves the finished file over the target, and reports failure
// without touching either path.
bool RefuseReplace(const char*, const char*)
{
    return false;
}

// Files in folder whose name starts with prefix (temporary files left
// behind would show here).
int32_t CountFilesStartingWith(const std::string& folder, const std::string& prefix)
{
    int32_t count = 0;
#ifdef _WIN32
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\" + prefix + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    do {
        ++count;
    } while (FindNextFileA(h, &fd));
    FindClose(h);
#else
    FILE* pipe = popen(("ls -1 '" + HostPath(folder) + "'").c_str(), "r");
    // Returns -1 so that a listing that could not be started is not mistaken for an empty folder.
    if (!pipe) return -1;
    char line[512];
    while (fgets(line, sizeof line, pipe))
        if (std::string(line).compare(0, prefix.size(), prefix) == 0) ++count;
    pclose(pipe);
#endif
    return count;
}

bool SaveV14(const std::string& path)
{
    Tq2ImageSaver saver;
    if (saver.Prepare(path.c_str(), nullptr, nullptr, nullptr, nullptr) != 1) return false;
    const bool written = WriteV14Document(saver);
    // Finish stands first so that it runs even when the writing failed, and it is told which of
    // the two happened. The save counts as good only if both succeeded.
    return saver.Finish(written) && written;
}

} // namespace

TEST(Tq2Document, SavesOverAnOlderDocumentAndReadsItFromDisk)
{
    const std::string folder = tqtest::TempFolder("document-save");
    const std::string path = TempPath(folder, "doc.tq2");
    // The old content is not a document at all. Saving must replace it without needing to
    // understand it.
    ASSERT_TRUE(WriteWholeFile(path, Bytes(100, 0xAB)));
    ASSERT_TRUE(SaveV14(path));
    EXPECT_EQ(1, CountFilesStartingWith(folder, "doc.tq2"));  // no temporary file left
    Tq2ImageLoader loader;
    ASSERT_EQ(1, loader.Open(path.c_str(), false));
    EXPECT_TRUE(WalkDocument(loader));
    // Compares what is on disk with the golden stream, so the path through the file is held to the
    // same layout as the one in memory.
    EXPECT_EQ(WrittenGolden(), Inflated(ReadWholeFile(path)));
}

TEST(Tq2Document, FailedSavesLeaveTheOldDocumentWhole)
{
    const std::string folder = tqtest::TempFolder("document-save-fail");
    const std::string path = TempPath(folder, "doc.tq2");
    const Bytes old(333, 0x5A);
    ASSERT_TRUE(WriteWholeFile(path, old));

    // The last step, replacing the target, fails.
    SetDocumentReplaceFunction(RefuseReplace);
    // EXPECT lets the test go on after a failure, so the replace function is always reset on the
    // next line. An ASSERT here could leave RefuseReplace in place for the tests that follow.
    EXPECT_FALSE(SaveV14(path));
    SetDocumentReplaceFunction(nullptr);
    EXPECT_EQ(old, ReadWholeFile(path));
    EXPECT_EQ(1, CountFilesStartingWith(folder, "doc.tq2"));

    // An incomplete document, and a finish without any content.
    {
        Tq2ImageSaver saver;
        ASSERT_EQ(1, saver.Prepare(path.c_str(), nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(saver.SetInfo(4, 4, 2, 0, nullptr, 0));
        // Two layers were announced and none written, so Finish fails although the caller passes
        // true.
        EXPECT_FALSE(saver.Finish(true));
        // The same saver is prepared again after its failed finish. This time not even SetInfo is
        // called, and Finish must refuse that as well.
        ASSERT_EQ(1, saver.Prepare(path.c_str(), nullptr, nullptr, nullptr, nullptr));
        EXPECT_FALSE(saver.Finish(true));
    }
    EXPECT_EQ(old, ReadWholeFile(path));

    // A target that is a folder stays untouched, and no temporary file stays.
    const std::string sub = TempPath(folder, "folder.tq2");
#ifdef _WIN32
    CreateDirectoryA(sub.c_str(), nullptr);
#else
    ASSERT_EQ(0, system(("mkdir -p '" + HostPath(sub) + "'").c_str()));
#endif
    EXPECT_FALSE(SaveV14(sub));
    EXPECT_TRUE(DocumentPathExists(TQString(sub.c_str())));
    // The one match is the folder itself.
    EXPECT_EQ(1, CountFilesStartingWith(folder, "folder.tq2"));

    // A folder that does not exist.
    EXPECT_FALSE(SaveV14(TempPath(folder, "missing\\doc.tq2")));
    EXPECT_EQ(old, ReadWholeFile(path));
}

// ---------------------------------------------------------------------------
// Limits the reader must hold even where the rest of the stream would read

namespace {

// A version 14 document of one 8 x 6 layer without pixels whose name is
// nameLength bytes of 'n', stored plainly.
Bytes OneLayerDocument(int32_t nameLength)
{
    ByteWriter w;
    // The six header fields fill 24 bytes: signature, version, width, height, colour and layer
    // count.
    w.U32(kTq2Signature).I32(14).I32(8).I32(6).U32(0xFFFFFFFFu).I32(1);
    for (int k = 0; k < 4; ++k) w.I32(0);  // grid
    w.I32(0).I32(0);                       // no thumbnail
    // Blend 0, opacity 100, flags 1, the name length, group 0, and -1 because the layer has no
    // sub-layers.
    w.I32(0).I32(100).I32(1).I32(nameLength).I32(0).I32(-1);
    for (int32_t i = 0; i < nameLength; ++i) w.U8('n');
    // The right and bottom edges are inclusive, so -1 next to a left and top of 0 makes a
    // rectangle without columns or rows, and no pixel bytes follow.
    w.I32(0).I32(0).I32(-1).I32(-1);  // no pixels
    return w.bytes;
}

} // namespace

// The name bytes are really present for each length, so a refusal cannot come from the stream
// running out. Only the limit of 60 can cause it.
TEST(Tq2Document, NamesOf61To64BytesAreRefusedWhenTheyAreThere)
{
    for (int32_t length = 58; length <= 64; ++length) {
        const Bytes bytes = OneLayerDocument(length);
        Tq2ImageLoader loader;
        ASSERT_EQ(1, loader.OpenMemory(bytes.data(), static_cast<int32_t>(bytes.size()), false)) << length;
        // Larger than any length tried, so a name of 64 bytes that was wrongly accepted would
        // still fit with its terminator and show up as a failed check.
        char name[128];
        // ReadLayer would clear the name first and is not used here. With the buffer filled by
        // 0x7E, the terminator checked below must come from the loader.
        memset(name, 0x7E, sizeof name);
        int32_t blend = -1, opacity = -1, visible = -1, mask = -1, protect = -1, locked = -1, group = -1, subs = 0;
        const bool read = loader.GetLayerInfo(0, name, &blend, &opacity, &visible, &mask, &protect, &locked, &group,
                                              &subs);
        EXPECT_EQ(length <= 60, read) << length;
        if (read) {
            EXPECT_EQ(std::string(size_t(length), 'n'), std::string(name)) << length;
            EXPECT_EQ(-1, subs);
        } else {
            EXPECT_EQ(0x7E, uint8_t(name[0])) << "nothing of a refused entry reaches the outputs";
        }
        loader.Close();
    }
}

TEST(Tq2Document, OpenRefusesCountsAndThumbnailsBeforeReadingOn)
{
    // tq2-v14.bin: canvas 8 x 6, thumbnail 4 x 3 (size at 40), entries from
    // offset 96: 244 bytes are left for them.
    const Bytes good = Fixture("tq2-v14.bin");
    ASSERT_EQ(340u, good.size());
    const struct {
        const char* what;
        size_t offset;
        int32_t value;
        // The expected result of opening alone. The case with 15 layers opens although the stream
        // holds entries for only three; that would show only when the layers are read. 15 * 16 =
        // 240 bytes fit into 244, while 16 * 16 = 256 do not.
        int32_t opened;
    } cases[] = {
        // 15 entries of 16 bytes fit the 244 bytes; 16 do not, though 16 is
        // far below the byte count.
        {"15 layers", 20, 15, 1},
        {"16 layers", 20, 16, 0},
        // Thumbnails larger than the canvas are refused even with their
        // bytes present (9 x 3 x 4 and 4 x 7 x 4 both fit behind).
        {"thumbnail 9 wide", 40, 9, 0},
        {"thumbnail 8 wide", 40, 8, 1},
        {"thumbnail 7 high", 44, 7, 0},
        {"thumbnail 6 high", 44, 6, 1},
    };
    for (const auto& c : cases) {
        Bytes bytes = good;
        // Widening the thumbnail to 8 takes 8 * 3 * 4 = 96 bytes instead of 48, which leaves 196
        // for the entries. The three layers need at least 48 of them, so the accepted sizes do not
        // fail on the layer count.
        SetI32(bytes, c.offset, c.value);
        Tq2ImageLoader loader;
        EXPECT_EQ(c.opened, loader.OpenMemory(bytes.data(), static_cast<int32_t>(bytes.size()), false)) << c.what;
        loader.Close();
    }
}
