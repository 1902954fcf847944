// The import walk over a scripted loader: sources larger and smaller than
// the canvas (read at their own size, clipped to the canvas), skipped
// layers, names with and without a title, group numbers, and the codes of
// its refusals; path layers with their sub-layers, points and fills (or
// as their pixels where the target takes no path layers).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docwindow/exchange/LayerImport.h"
#include "document/ImageBlock.h"
#include "document/LayerObjectDraw.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathBrushObject.h"
#include "paths/PathObject.h"
#include "tests/docwindow/ExchangeTestSupport.h"

using namespace exchangetest;

namespace {

// A target over a plain vector; groups lists the numbers the document's
// own layers carry.
class FakeImportTarget : public LayerImportTarget {
public:
    ~FakeImportTarget() override
    {
        for (LayerObject* l : layers) l->Release();
    }
    LayerOwner* GetOwner() override { return &owner; }
    TQString MakeDefaultLayerName() override { return TQString("既定"); }
    bool IsGroupInUse(int32_t group) override
    {
        for (int32_t g : groups)
            if (g == group) return true;
        for (LayerObject* l : layers)
            if (l->GetGroupId() == group) return true;
        return false;
    }
    bool TakesSubLayerHolders() override { return takesHolders; }
    int32_t InsertImported(LayerObject* layer) override
    {
        if (int32_t(layers.size()) == failAt) return failCode;
        layer->Acquire();
        layers.push_back(layer);
        return 0;
    }

    LayerObjectDraw* At(size_t i) { return i < layers.size() ? dynamic_cast<LayerObjectDraw*>(layers[i]) : nullptr; }
    std::string NameAt(size_t i)
    {
        if (i >= layers.size()) return "";
        const TQString name = layers[i]->GetName();
        return name.IsEmpty() ? std::string() : std::string(name.data, size_t(name.length));
    }

    LayerOwner owner;
    std::vector<int32_t> groups;
    std::vector<LayerObject*> layers;
    int32_t failAt = -1;
    int32_t failCode = 2;
    bool takesHolders = true;
};

ScriptedLayer Raster(const char* name, std::vector<uint32_t> pixels = {}, int32_t group = -1)
{
    ScriptedLayer l;
    l.name = name;
    l.pixels = std::move(pixels);
    l.group = group;
    return l;
}

// w x h pixels, each 0xFF000000 | (y << 8) | x, transparent outside the
// rectangle [x0, x1) x [y0, y1).
std::vector<uint32_t> Pattern(int32_t w, int32_t h, int32_t x0 = 0, int32_t y0 = 0, int32_t x1 = 1 << 20,
                              int32_t y1 = 1 << 20)
{
    std::vector<uint32_t> p(size_t(w) * size_t(h), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (x >= x0 && x < x1 && y >= y0 && y < y1) p[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | uint32_t(y << 8) | uint32_t(x);
    return p;
}

std::vector<uint32_t> PixelsOf(LayerObjectDraw* layer, int32_t w, int32_t h)
{
    std::vector<uint32_t> out(size_t(w) * size_t(h), 0);
    layer->CopyToArgb32(out.data(), VMRect(0, 0, w, h), nullptr, false);
    return out;
}

} // namespace

// A source larger than the canvas is read at its own size (the loader fills
// all of it) and keeps only what lies in the canvas; a smaller one lands at
// the top left and leaves the rest of the canvas transparent.
TEST(LayerImport, SourcesLargerAndSmallerThanTheCanvasAreClipped)
{
    struct Case {
        int32_t sourceW, sourceH;
        VMRect expectedBlock;
    };
    const Case cases[] = {
        {20, 14, VMRect(0, 0, 8, 6)},  // larger both ways: cut to the canvas
        {4, 3, VMRect(0, 0, 4, 3)},    // smaller: only its own area
        {30, 2, VMRect(0, 0, 8, 2)},   // wider but lower
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sourceW) + "x" + std::to_string(c.sourceH));
        ScriptedLoader loader;
        loader.width = c.sourceW;
        loader.height = c.sourceH;
        loader.layers.push_back(Raster("a", Pattern(c.sourceW, c.sourceH)));
        FakeImportTarget target;
        LayerImportResult result;
        ASSERT_EQ(0, ImportLayersFromSource(&loader, nullptr, 8, 6, target, result));
        EXPECT_EQ(1, result.inserted);
        LayerObjectDraw* layer = target.At(0);
        ASSERT_NE(nullptr, layer);
        EXPECT_EQ(8, layer->canvasWidth);
        EXPECT_EQ(6, layer->canvasHeight);
        ASSERT_EQ(1, layer->GetBlockCount());
        const VMRect block = layer->GetBlock(0)->GetRect();
        EXPECT_EQ(c.expectedBlock.left, block.left);
        EXPECT_EQ(c.expectedBlock.top, block.top);
        EXPECT_EQ(c.expectedBlock.right, block.right);
        EXPECT_EQ(c.expectedBlock.bottom, block.bottom);
        // Every canvas pixel is the source's pixel at the same place, or
        // transparent where the source has none.
        const std::vector<uint32_t> got = PixelsOf(layer, 8, 6);
        for (int32_t y = 0; y < 6; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                const uint32_t want = (x < c.sourceW && y < c.sourceH) ? (0xFF000000u | uint32_t(y << 8) | uint32_t(x)) : 0u;
                ASSERT_EQ(want, got[size_t(y) * 8 + size_t(x)]) << x << "," << y;
            }
        }
    }
}

// Layers whose pixels lie only outside the canvas are not taken; when no
// layer has any pixels inside, the import answers 14.
TEST(LayerImport, LayersWithoutPixelsInsideTheCanvasAreSkipped)
{
    ScriptedLoader loader;
    loader.width = 16;
    loader.height = 12;
    loader.layers.push_back(Raster("outside", Pattern(16, 12, 10, 0, 16, 12)));
    loader.layers.push_back(Raster("inside", Pattern(16, 12, 2, 2, 12, 4)));
    loader.layers.push_back(Raster("empty"));
    FakeImportTarget target;
    LayerImportResult result;
    ASSERT_EQ(0, ImportLayersFromSource(&loader, nullptr, 8, 6, target, result));
    ASSERT_EQ(1u, target.layers.size());
    EXPECT_EQ("inside", target.NameAt(0));
    const VMRect block = target.At(0)->GetBlock(0)->GetRect();
    EXPECT_EQ(2, block.left);
    EXPECT_EQ(8, block.right);
    EXPECT_EQ(4, block.bottom);

    ScriptedLoader none;
    none.width = 16;
    none.height = 12;
    none.layers.push_back(Raster("outside", Pattern(16, 12, 0, 6, 16, 12)));
    none.layers.push_back(Raster("empty"));
    FakeImportTarget other;
    EXPECT_EQ(14, ImportLayersFromSource(&none, nullptr, 8, 6, other, result));
    EXPECT_TRUE(other.layers.empty());
}

// Names take the title as prefix; an empty name is the title alone, or the
// default name without a title; long names are cut to 60 bytes, never in
// the middle of a double-byte character.
TEST(LayerImport, LayerNamesFollowTheTitle)
{
    const std::string sixty(58, 'n');
    struct Case {
        const char* title;
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"photo", "空", "photo/空"},
        {"photo", "", "photo"},
        {nullptr, "空", "空"},
        {nullptr, "", "既定"},
        {"", "", "既定"},
        {"ab", sixty, "ab/" + sixty.substr(0, 57)},
        // Byte 59 would start a double-byte character: it goes whole.
        {"a", std::string(57, 'n') + "空", "a/" + std::string(57, 'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ScriptedLoader loader;
        loader.layers.push_back(Raster(c.name.c_str(), Pattern(8, 6)));
        FakeImportTarget target;
        LayerImportResult result;
        ASSERT_EQ(0, ImportLayersFromSource(&loader, c.title, 8, 6, target, result));
        EXPECT_EQ(c.expected, target.NameAt(0));
    }
}

// File groups get numbers no layer of the document carries, one per file
// group, the same for every layer of one file group; group 0 stays 0. A
// file group whose layers were all skipped keeps its number, so the next
// file group does not take it as well.
TEST(LayerImport, FileGroupsGetFreeDocumentGroups)
{
    ScriptedLoader loader;
    loader.layers.push_back(Raster("a", Pattern(8, 6), 3));
    loader.layers.push_back(Raster("b", Pattern(8, 6), 7));
    loader.layers.push_back(Raster("c", Pattern(8, 6), 3));
    loader.layers.push_back(Raster("d", Pattern(8, 6), 0));
    loader.layers.push_back(Raster("skipped", {}, 9));
    loader.layers.push_back(Raster("e", Pattern(8, 6), 11));
    FakeImportTarget target;
    target.groups = {1};
    LayerImportResult result;
    ASSERT_EQ(0, ImportLayersFromSource(&loader, nullptr, 8, 6, target, result));
    ASSERT_EQ(5u, target.layers.size());
    const int32_t expected[] = {2, 3, 2, 0, 5};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(expected[i], target.At(i)->groupId) << i;
}

// Header values within their ranges are taken, the others keep the new
// layer's defaults.
TEST(LayerImport, HeaderValuesInRangeAreTaken)
{
    ScriptedLoader loader;
    ScriptedLayer a = Raster("a", Pattern(8, 6));
    a.blendMode = 3;
    a.opacity = 40;
    a.visible = 0;
    a.locked = 1;
    ScriptedLayer b = Raster("b", Pattern(8, 6));
    b.blendMode = 14;
    b.opacity = 101;
    loader.layers = {a, b};
    FakeImportTarget target;
    LayerImportResult result;
    ASSERT_EQ(0, ImportLayersFromSource(&loader, nullptr, 8, 6, target, result));
    ASSERT_EQ(2u, target.layers.size());
    EXPECT_EQ(3, target.At(0)->blendMode);
    EXPECT_EQ(40, target.At(0)->opacity);
    EXPECT_FALSE(target.At(0)->visible);
    EXPECT_TRUE(target.At(0)->locked);
    LayerObjectDraw fresh(&target.owner, "x", 8, 6);
    EXPECT_EQ(fresh.blendMode, target.At(1)->blendMode);
    EXPECT_EQ(fresh.opacity, target.At(1)->opacity);
}

// The refusals and their codes; a failure after some layers leaves those
// with the target and says how many they were.
TEST(LayerImport, RefusalsAnswerTheirCodes)
{
    {
        ScriptedLoader loader;
        loader.width = 6000;
        loader.height = 100;
        loader.layers.push_back(Raster("a"));
        FakeImportTarget target;
        LayerImportResult result;
        EXPECT_EQ(9, ImportLayersFromSource(&loader, nullptr, 8, 6, target, result));
        EXPECT_FALSE(loader.Logged("GetLayerInfo 0"));
    }
    struct Case {
        const char* what;
        int32_t code;
        size_t inserted;
    };
    const Case cases[] = {
        {"not a loader", 3, 0}, {"no layers", 3, 0},      {"zero width", 3, 0},    {"info fails", 3, 1},
        {"pixels fail", 3, 1},  {"sub-layer info fails", 3, 1}, {"target refuses", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedLoader loader;
        loader.layers.push_back(Raster("first", Pattern(8, 6)));
        loader.layers.push_back(Raster("second", Pattern(8, 6)));
        FakeImportTarget target;
        const std::string what = c.what;
        if (what == "not a loader") loader.isLoader = false;
        if (what == "no layers") loader.layerCount = 0;
        if (what == "zero width") loader.width = 0;
        if (what == "info fails") loader.layers[1].failInfo = true;
        if (what == "pixels fail") loader.layers[1].failPixels = true;
        if (what == "sub-layer info fails") loader.layers[1].subLayerCount = 1;
        if (what == "target refuses") target.failAt = 1;
        LayerImportResult result;
        EXPECT_EQ(c.code, ImportLayersFromSource(&loader, nullptr, 8, 6, target, result));
        EXPECT_EQ(c.inserted, target.layers.size());
        EXPECT_EQ(int32_t(c.inserted), result.inserted);
    }
}

// A path layer of the source: its raster sub-layer with pixels and its
// path object with its points, brushes and fill, named after the title,
// the layer's group mapped (the sub-layers keep theirs). A target that takes
// no path layers gets the raster layer of the layer's pixels instead.
TEST(LayerImport, PathLayersComeWithTheirSubLayersAndPaths)
{
    auto source = [](ScriptedLoader& loader) {
        loader.hasPaths = true;
        loader.pathBrushes = {ValidBrush()};
        ScriptedLayer path = Raster("paths", Pattern(8, 6, 0, 0, 4, 4), 3);
        path.subLayerCount = 2;
        ScriptedLayer rasterSub = Raster("sub", Pattern(8, 6, 2, 2, 6, 5), 5);
        ScriptedLayer pathSub;
        pathSub.name = "curve";
        pathSub.pointCount = 2;
        pathSub.points = {ValidPoint(1), ValidPoint(0)};
        pathSub.points[1].values[0] = 0x40A00000u;  // 5.0f
        pathSub.fill = ValidFill(1);
        path.subLayers = {rasterSub, pathSub};
        loader.layers.push_back(path);
    };
    {
        ScriptedLoader loader;
        source(loader);
        FakeImportTarget target;
        LayerImportResult result;
        ASSERT_EQ(0, ImportLayersFromSource(&loader, "file", 8, 6, target, result));
        EXPECT_EQ(1, result.inserted);
        EXPECT_TRUE(result.pathLayerRead);
        EXPECT_TRUE(result.mustRenderPaths) << "the path came without its pixels";
        ASSERT_EQ(1u, target.layers.size());
        LayerObjectPath* layer = dynamic_cast<LayerObjectPath*>(target.layers[0]);
        ASSERT_NE(nullptr, layer);
        EXPECT_EQ("file/paths", target.NameAt(0));
        EXPECT_EQ(1, layer->GetGroupId()) << "file group 3 mapped";
        ASSERT_EQ(2, layer->GetSubLayerCount());
        LayerObjectDraw* sub = dynamic_cast<LayerObjectDraw*>(layer->GetSubLayer(0));
        ASSERT_NE(nullptr, sub);
        EXPECT_FALSE(sub->IsPathObject(true));
        EXPECT_EQ(5, sub->GetGroupId()) << "a sub-layer keeps its group";
        EXPECT_EQ(Pattern(8, 6, 2, 2, 6, 5), PixelsOf(sub, 8, 6));
        PathObject* curve = layer->GetPathObject(1, true);
        ASSERT_NE(nullptr, curve);
        ASSERT_EQ(2, curve->points.GetCount());
        EXPECT_EQ(10.0f, curve->points[0].cp.anchor.x);
        EXPECT_EQ(5.0f, curve->points[1].cp.anchor.x);
        ASSERT_NE(nullptr, curve->points[0].cp.brush) << "brush number 1";
        EXPECT_EQ(16.0f, curve->points[0].cp.brush->size);
        EXPECT_EQ(nullptr, curve->points[1].cp.brush);
        EXPECT_EQ(curve->points[0].cp.brush, curve->GetFillBrush()) << "the same source brush";
    }
    {
        ScriptedLoader loader;
        source(loader);
        FakeImportTarget target;
        target.takesHolders = false;
        LayerImportResult result;
        ASSERT_EQ(0, ImportLayersFromSource(&loader, nullptr, 8, 6, target, result));
        ASSERT_EQ(1u, target.layers.size());
        EXPECT_EQ(0, target.layers[0]->GetSubLayerCount());
        EXPECT_FALSE(target.layers[0]->IsPathLayer(true));
        EXPECT_EQ(Pattern(8, 6, 0, 0, 4, 4), PixelsOf(target.At(0), 8, 6)) << "the layer's own pixels";
        EXPECT_FALSE(loader.Logged("GetSubLayerInfo 0 0"));
    }
    {
        // A point out of range refuses the source as one it cannot read.
        ScriptedLoader loader;
        source(loader);
        loader.layers[0].subLayers[1].points[0].brush = 7;
        FakeImportTarget target;
        LayerImportResult result;
        EXPECT_EQ(3, ImportLayersFromSource(&loader, nullptr, 8, 6, target, result));
        EXPECT_TRUE(target.layers.empty());
    }
}
