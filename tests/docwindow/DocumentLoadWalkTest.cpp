// The load walk over a scripted loader: the call order, the refusals of
// bad sizes, counts and records with their codes, the header values that
// keep the defaults, the names cut at the limit, and the path data handed
// to the builder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docwindow/exchange/DocumentExchange.h"
#include "document/LayerObjectDraw.h"
#include "tests/docwindow/ExchangeTestSupport.h"

using namespace exchangetest;

namespace {

// Each test scripts a ScriptedLoader as the data source and passes it with a FakeBuilder as the
// receiving document and a DocumentLoadInfo to ReadDocumentFromLoader. The return value is the
// result code, 0 for success. What the walk did is then read from three places: the loader's log
// of calls, the layers and settings left in the builder, and the flags in the info. The tables of
// cases build a new loader and builder per row, so a row never sees the state of the one before.
// Refusal rows start from a valid script and spoil one thing, so that the code can be traced to
// it.
std::vector<uint32_t> Canvas(int32_t w, int32_t h, uint32_t fill = 0)
{
    return std::vector<uint32_t>(size_t(w) * size_t(h), fill);
}

// Leaves subLayerCount at its default, which is what makes the walk read a raster layer. A count
// of 0 would already make it a path layer, as a row of RefusalsGiveTheirCodes shows. Without
// pixels the layer loads as wholly transparent.
ScriptedLayer Raster(const char* name, std::vector<uint32_t> pixels = {})
{
    ScriptedLayer l;
    l.name = name;
    l.pixels = std::move(pixels);
    return l;
}

// Null for an index past the end as well as for a layer of another type.
LayerObjectDraw* RasterAt(FakeBuilder& b, size_t i)
{
    return i < b.layers.size() ? dynamic_cast<LayerObjectDraw*>(b.layers[i]) : nullptr;
}

} // namespace

TEST(DocumentLoadWalk, CallsComeInTheWalksOrder)
{
    ScriptedLoader loader;
    loader.hasPaths = true;
    loader.pathBrushes = {ValidBrush()};
    loader.layers.push_back(Raster("top", Canvas(8, 6, 0xFF102030u)));
    ScriptedLayer path;
    path.name = "paths";
    path.subLayerCount = 2;
    ScriptedLayer rasterSub = Raster("sub");
    // The point count is what separates the two sub-layers: rasterSub leaves it unset and is read
    // as pixels, this one is read as a path object.
    ScriptedLayer pathSub;
    pathSub.name = "curve";
    pathSub.pointCount = 2;
    pathSub.hasPixels = 1;
    // The argument is the brush number: the first point uses the pool's only brush, the second has
    // none.
    pathSub.points = {ValidPoint(1), ValidPoint(0)};
    pathSub.fill = ValidFill(1);
    path.subLayers = {rasterSub, pathSub};
    loader.layers.push_back(path);

    FakeBuilder builder;
    // The builder must accept path layers too; a loader that has paths is not enough, and the load
    // would end with 15.
    builder.paths = true;
    DocumentLoadInfo info;
    ASSERT_EQ(0, ReadDocumentFromLoader(&loader, builder, info));
    // The second index of GetLayerPixel is the sub-layer, with -1 for the layer itself. HasPaths
    // appears twice: once before the brushes are fetched, and again when sub-layer 1 turns out to
    // have points, ahead of its pixels, points and fill. The raster sub-layer 0 does not cause
    // that second question.
    const std::vector<std::string> expected = {
        "IsLoader",          "GetInfo",           "HasPaths",           "GetPathBrush 0",     "GetLayerInfo 0",
        "GetLayerPixel 0 -1", "GetLayerInfo 1",   "GetSubLayerInfo 1 0", "GetLayerPixel 1 0", "GetSubLayerInfo 1 1",
        "HasPaths",          "GetLayerPixel 1 1", "GetPathCp 1 1 0",    "GetPathCp 1 1 1",    "GetPathFill 1 1",
    };
    EXPECT_EQ(expected, loader.log);
    for (size_t k = 0; k < loader.presetsSeen.size(); ++k) EXPECT_TRUE(loader.presetsSeen[k]) << k;
    // Two calls for two top-level layers: the sub-layers do not go through the guard on their own.
    EXPECT_EQ((std::vector<int32_t>{0, 1}), builder.guardCalls);
    ASSERT_EQ(2u, builder.layers.size());
    EXPECT_TRUE(info.pathLayerRead);
    // The path object came with its pixels (hasPixels is 1), so nothing has to be drawn from the
    // points.
    EXPECT_FALSE(info.mustRenderPaths);

    FakePathLayer* layer = dynamic_cast<FakePathLayer*>(builder.layers[1]);
    ASSERT_NE(nullptr, layer);
    ASSERT_EQ(2u, layer->subs.size());
    FakePathObject* curve = dynamic_cast<FakePathObject*>(layer->subs[1]);
    ASSERT_NE(nullptr, curve);
    // Brush numbers 1..n name the pool's brushes 0..n-1; 0 is none.
    EXPECT_EQ((std::vector<int32_t>{0, -1}), curve->brushes);
    // The fill's brush number is shifted in the same way: 1 in the script becomes index 0.
    EXPECT_EQ(0, curve->fillBrush);
    EXPECT_EQ(0x41200000u, curve->points[0].values[0]);
}

TEST(DocumentLoadWalk, SizesAndCountsAreCheckedBeforeAnyLayer)
{
    struct Case {
        const char* what;
        bool isLoader;
        int32_t width, height, layers;
        int32_t code;
    };
    // Two codes are told apart: 3 for a source that is no loader or has a size or count below 1,
    // and 9 for a side above 5120. INT32_MAX by 1 has a small area for its width, so the side
    // itself has to be tested, not just the product.
    const Case cases[] = {
        {"not a loader", false, 8, 6, 1, 3},
        {"width 0", true, 0, 6, 1, 3},
        {"negative height", true, 8, -1, 1, 3},
        {"no layers", true, 8, 6, 0, 3},
        {"width 5121", true, 5121, 10, 1, 9},
        {"height 5121", true, 10, 5121, 1, 9},
        {"width beyond int range tricks", true, INT32_MAX, 1, 1, 9},
    };
    for (const Case& c : cases) {
        ScriptedLoader loader;
        loader.isLoader = c.isLoader;
        loader.width = c.width;
        loader.height = c.height;
        loader.layerCount = c.layers;
        // A layer is there to be read, so a missing GetLayerInfo call in the log comes from the
        // refusal and not from an empty script.
        loader.layers.push_back(Raster("x"));
        FakeBuilder builder;
        DocumentLoadInfo info;
        EXPECT_EQ(c.code, ReadDocumentFromLoader(&loader, builder, info)) << c.what;
        EXPECT_FALSE(loader.Logged("GetLayerInfo 0")) << c.what;
        // The refusal also has to come before the builder is asked for a canvas.
        EXPECT_EQ(0, builder.canvases) << c.what;
    }
    // 5120 on a side is the largest canvas taken.
    ScriptedLoader loader;
    loader.width = 5120;
    loader.height = 1;
    loader.layers.push_back(Raster("x"));
    FakeBuilder builder;
    DocumentLoadInfo info;
    EXPECT_EQ(0, ReadDocumentFromLoader(&loader, builder, info));
    EXPECT_EQ(5120, builder.width);
    // A canvas that cannot be allocated: 2.
    FakeBuilder refusing;
    refusing.canvasAllowed = false;
    ScriptedLoader again;
    again.layers.push_back(Raster("x"));
    // The size passes the checks here, so the 2 comes from the builder's refusal and not from the
    // bounds.
    EXPECT_EQ(2, ReadDocumentFromLoader(&again, refusing, info));
}

TEST(DocumentLoadWalk, GridIsTakenOnlyWhenEveryFieldFits)
{
    struct Case {
        ImageGridInfo grid;
        bool taken;
    };
    // The rows sit on both sides of the limits: cells of 4 and 5120 are taken, 3 and 5121 are not;
    // the last field may be 0 to 3, and 4 is refused. One bad field is enough to drop the whole
    // grid.
    const Case cases[] = {
        {{16, 24, 0x3F00FF00u, 3}, true},
        {{4, 5120, 0x3F000000u, 0}, true},
        {{16, 16, 0xFF0000FFu, 1}, false},  // alpha byte not 0x3F
        {{3, 3, 0x3FFF0000u, 1}, false},
        {{16, 5121, 0x3FFF0000u, 1}, false},
        {{16, 16, 0x3FFF0000u, 4}, false},
        {{0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        ScriptedLoader loader;
        loader.grid = c.grid;
        loader.layers.push_back(Raster("x"));
        FakeBuilder builder;
        DocumentLoadInfo info;
        // A grid that does not fit is no error: the load still succeeds and the builder is just
        // not given a grid.
        ASSERT_EQ(0, ReadDocumentFromLoader(&loader, builder, info));
        // std::hex is set after the width is written, so the width prints in decimal and only the
        // colour in hexadecimal.
        EXPECT_EQ(c.taken, builder.gridSet) << c.grid.cellWidth << " " << std::hex << c.grid.colour;
    }
}

TEST(DocumentLoadWalk, CanvasColourDecidesTransparency)
{
    ScriptedLoader loader;
    // The top byte is 0 and has to arrive that way in both the info and the builder, not filled up
    // to 0xFF.
    loader.canvasColour = 0x00123456u;
    loader.layers.push_back(Raster("x"));
    FakeBuilder builder;
    DocumentLoadInfo info;
    // Starts from a different value, so the check below proves that the walk wrote the field.
    info.canvasColour = 0xFFFFFFFFu;
    ASSERT_EQ(0, ReadDocumentFromLoader(&loader, builder, info));
    EXPECT_EQ(0x00123456u, info.canvasColour);
    EXPECT_EQ(0x00123456u, builder.canvasColour);
}

TEST(DocumentLoadWalk, HeaderValuesOutOfRangeKeepTheDefaults)
{
    ScriptedLoader loader;
    ScriptedLayer kept = Raster("kept");
    // Each value lies outside its range: 150 is above the opacity limit of 100, 14 is one past the
    // last blend mode taken, and the other two are negative. The load goes on, and only these
    // fields fall back to their defaults.
    kept.opacity = 150;
    kept.blendMode = 14;
    kept.visible = -5;
    kept.group = -2;
    ScriptedLayer taken = Raster("taken");
    taken.opacity = 40;
    // The highest blend mode taken, the neighbour of the refused 14 above.
    taken.blendMode = 13;
    taken.visible = 0;
    taken.mask = 7;  // non-zero: set
    taken.protect = 1;
    taken.locked = 1;
    taken.group = 3;
    ScriptedLayer untouched = Raster("");  // every value left at -1, empty name
    loader.layers = {kept, taken, untouched};
    FakeBuilder builder;
    DocumentLoadInfo info;
    ASSERT_EQ(0, ReadDocumentFromLoader(&loader, builder, info));
    // An assert, because the lines below use the layers without testing for null.
    ASSERT_EQ(3u, builder.layers.size());
    LayerObjectDraw* a = RasterAt(builder, 0);
    EXPECT_EQ(100, a->opacity);
    EXPECT_EQ(0, a->blendMode);
    EXPECT_EQ(1, a->visible);
    EXPECT_EQ(0, a->groupId);
    LayerObjectDraw* b = RasterAt(builder, 1);
    EXPECT_EQ(40, b->opacity);
    EXPECT_EQ(13, b->blendMode);
    EXPECT_EQ(0, b->visible);
    // The flag is stored as 0 or 1, so the loader's 7 becomes 1.
    EXPECT_EQ(1, b->maskWithBelow);
    EXPECT_EQ(1, b->protectOpacity);
    EXPECT_EQ(1, b->locked);
    EXPECT_EQ(3, b->groupId);
    LayerObjectDraw* c = RasterAt(builder, 2);
    // An empty name from the loader leaves the layer's default name in place. The text is compared
    // by data and length, without relying on a terminator.
    EXPECT_EQ(std::string("既定"), std::string(c->GetName().data, size_t(c->GetName().length)));
    EXPECT_EQ(100, c->opacity);
    EXPECT_EQ(1, c->visible);
}

TEST(DocumentLoadWalk, NamesAreCutAtTheLimitWithoutATerminator)
{
    struct Case {
        std::string bytes;
        bool raw;
        size_t expectedLength;
    };
    const std::string kana = "\x82\xa0";  // one double-byte character (Shift-JIS)
    // The limit is 60 bytes, and a double-byte character is never halved. In the second row the 59
    // letters fill bytes 0 to 58 and the character takes 59 and 60; cutting at 60 would leave its
    // first byte alone, so the name ends at 59.
    const Case cases[] = {
        {"abcdefgh", true, 60},              // 64 bytes, no zero anywhere
        {std::string(59, 'a') + kana + "zz", false, 59},  // byte 59 starts a character
        {std::string(60, 'b'), false, 60},
        {"short", false, 5},
    };
    for (const Case& c : cases) {
        ScriptedLoader loader;
        ScriptedLayer l = Raster("");
        l.name = c.bytes;
        // A raw name fills the loader's 64-byte field by repeating the text, with no zero at the
        // end, so the reader must stop by count.
        l.rawName = c.raw;
        loader.layers.push_back(l);
        FakeBuilder builder;
        DocumentLoadInfo info;
        ASSERT_EQ(0, ReadDocumentFromLoader(&loader, builder, info));
        const TQString name = builder.layers[0]->GetName();
        EXPECT_EQ(int32_t(c.expectedLength), name.length) << c.bytes;
        // Rebuilds the raw field to compare with: byte k is letter k % 8 of "abcdefgh". The first
        // 60 bytes are then kept, so the name ends in 'd' (59 % 8 = 3).
        const std::string expected =
            c.raw ? std::string(64, ' ').replace(0, 64, [&] {
                std::string b;
                for (size_t k = 0; k < 64; ++k) b += c.bytes[k % c.bytes.size()];
                return b;
            }()) : c.bytes;
        EXPECT_EQ(expected.substr(0, c.expectedLength), std::string(name.data, size_t(name.length)));
    }
    EXPECT_EQ(60, TakeLoaderName(std::string(64, 'q').c_str()).length);
    // A null pointer counts as an empty name.
    EXPECT_EQ(0, TakeLoaderName(nullptr).length);
}

TEST(DocumentLoadWalk, RefusalsGiveTheirCodes)
{
    struct Case {
        const char* what;
        // The lambdas capture nothing and so convert to plain function pointers; each one changes
        // the loader and builder of its own row.
        void (*script)(ScriptedLoader&, FakeBuilder&);
        int32_t code;
    };
    const Case cases[] = {
        {"layer header refused", [](ScriptedLoader& l, FakeBuilder&) { l.layers[0].failInfo = true; }, 3},
        {"pixels refused", [](ScriptedLoader& l, FakeBuilder&) { l.layers[0].failPixels = true; }, 15},
        {"memory guard", [](ScriptedLoader&, FakeBuilder& b) { b.guardFailsAt = 0; b.guardCode = 17; }, 17},
        {"brushes without paths",
         [](ScriptedLoader& l, FakeBuilder&) {
             l.pathBrushes = {ValidBrush()};
             // A loader that reports brushes but denies having paths contradicts itself, which
             // gives 3.
             l.hasPaths = false;
         },
         3},
        {"brush refused",
         [](ScriptedLoader& l, FakeBuilder& b) {
             b.paths = true;
             l.hasPaths = true;
             // Two brushes are announced but one is supplied, so the request for the second fails
             // with 3. A brush that is delivered with a bad value gives 15 instead, as the next
             // row shows.
             l.brushCount = 2;
             l.pathBrushes = {ValidBrush()};
         },
         3},
        {"brush out of range",
         [](ScriptedLoader& l, FakeBuilder& b) {
             l.hasPaths = true;
             b.paths = true;
             PathBrushInfo bad = ValidBrush();
             bad.interval = 401;
             l.pathBrushes = {bad};
         },
         15},
        {"brush count beyond the bound",
         [](ScriptedLoader& l, FakeBuilder&) {
             l.hasPaths = true;
             l.brushCount = kMaxLoaderPathBrushes + 1;
         },
         15},
        {"sub-layer count beyond the bound",
         [](ScriptedLoader& l, FakeBuilder& b) {
             // Path layers are allowed here so that the count alone causes the refusal; a builder
             // without them would also give 15.
             b.paths = true;
             l.layers[0].subLayerCount = kMaxLoaderSubLayers + 1;
         },
         15},
        {"path layers the document cannot hold", [](ScriptedLoader& l, FakeBuilder&) { l.layers[0].subLayerCount = 0; },
         15},
    };
    for (const Case& c : cases) {
        ScriptedLoader loader;
        loader.layers.push_back(Raster("x"));
        FakeBuilder builder;
        // Runs after the layer is added, because several scripts reach into layers[0].
        c.script(loader, builder);
        DocumentLoadInfo info;
        EXPECT_EQ(c.code, ReadDocumentFromLoader(&loader, builder, info)) << c.what;
        // A failed load leaves no layer behind in the builder, even where the failure comes after
        // the layer's header was read.
        EXPECT_TRUE(builder.layers.empty()) << c.what;
    }
    // The brush bound is tested before a single brush is asked for.
    ScriptedLoader loader;
    loader.hasPaths = true;
    loader.brushCount = INT32_MAX;
    loader.layers.push_back(Raster("x"));
    FakeBuilder builder;
    DocumentLoadInfo info;
    EXPECT_EQ(15, ReadDocumentFromLoader(&loader, builder, info));
    EXPECT_FALSE(loader.Logged("GetPathBrush 0"));
}

TEST(DocumentLoadWalk, PathDataIsBoundedAndChecked)
{
    struct Case {
        const char* what;
        void (*script)(ScriptedLayer&, ScriptedLoader&);
        int32_t code;
    };
    // The pool holds one brush, so the valid numbers are 0 and 1; a point with 2 or a fill with 5
    // points past it. Apart from the refused header, which gives 3, the failures inside a path
    // object end with 15.
    const Case cases[] = {
        {"point count beyond the bound", [](ScriptedLayer& s, ScriptedLoader&) { s.pointCount = kMaxLoaderPathPoints + 1; },
         15},
        {"points without paths",
         [](ScriptedLayer& s, ScriptedLoader& l) {
             l.hasPaths = false;
             l.pathBrushes.clear();
             // Points and fill without a brush, so that the emptied pool cannot be the reason for
             // the refusal and only the missing path support is.
             s.points = {ValidPoint(0), ValidPoint(0)};
             s.fill = ValidFill(0);
         },
         15},
        {"point refused", [](ScriptedLayer& s, ScriptedLoader&) { s.failPoint = true; }, 15},
        {"point kind out of range", [](ScriptedLayer& s, ScriptedLoader&) { s.points[0].kinds[2] = 3; }, 15},
        {"point brush beyond the pool", [](ScriptedLayer& s, ScriptedLoader&) { s.points[1].brush = 2; }, 15},
        {"fill refused", [](ScriptedLayer& s, ScriptedLoader&) { s.failFill = true; }, 15},
        {"fill kind out of range", [](ScriptedLayer& s, ScriptedLoader&) { s.fill.fields[0] = 4; }, 15},
        {"fill percentage out of range", [](ScriptedLayer& s, ScriptedLoader&) { s.fill.fields[13] = 101; }, 15},
        {"fill brush beyond the pool", [](ScriptedLayer& s, ScriptedLoader&) { s.fill.brush = 5; }, 15},
        {"sub-layer header refused", [](ScriptedLayer& s, ScriptedLoader&) { s.failInfo = true; }, 3},
        {"sub-layer pixels refused",
         [](ScriptedLayer& s, ScriptedLoader&) {
             // Pixels are requested for a path object only when it says it has some; without this
             // the failure below would never be reached.
             s.hasPixels = 1;
             s.failPixels = true;
         },
         15},
    };
    for (const Case& c : cases) {
        ScriptedLoader loader;
        loader.hasPaths = true;
        loader.pathBrushes = {ValidBrush()};
        ScriptedLayer layer;
        layer.name = "paths";
        layer.subLayerCount = 1;
        ScriptedLayer sub;
        sub.name = "curve";
        sub.pointCount = 2;
        sub.points = {ValidPoint(1), ValidPoint(0)};
        sub.fill = ValidFill(1);
        // Has to run before the next line, which copies sub into the layer; later changes to sub
        // would not reach the loader.
        c.script(sub, loader);
        layer.subLayers = {sub};
        loader.layers = {layer};
        FakeBuilder builder;
        builder.paths = true;
        DocumentLoadInfo info;
        EXPECT_EQ(c.code, ReadDocumentFromLoader(&loader, builder, info)) << c.what;
        // The path layer itself must go as well when one of its sub-layers fails.
        EXPECT_TRUE(builder.layers.empty()) << c.what;
    }
    // Beyond the bound nothing is sized: no path object is made, no point
    // asked for.
    ScriptedLoader loader;
    loader.hasPaths = true;
    ScriptedLayer layer;
    layer.subLayerCount = 1;
    ScriptedLayer sub;
    sub.pointCount = INT32_MAX;
    layer.subLayers = {sub};
    loader.layers = {layer};
    FakeBuilder builder;
    builder.paths = true;
    DocumentLoadInfo info;
    EXPECT_EQ(15, ReadDocumentFromLoader(&loader, builder, info));
    EXPECT_EQ(0, builder.pathObjectsMade);
    EXPECT_FALSE(loader.Logged("GetPathCp 0 0 0"));
}

TEST(DocumentLoadWalk, PathsWithoutPixelsMustBeRendered)
{
    ScriptedLoader loader;
    loader.hasPaths = true;
    ScriptedLayer layer;
    layer.subLayerCount = 1;
    ScriptedLayer sub;
    sub.pointCount = 1;
    sub.hasPixels = 0;
    sub.points = {ValidPoint(0)};
    sub.fill = ValidFill(0);
    layer.subLayers = {sub};
    loader.layers = {layer};
    FakeBuilder builder;
    builder.paths = true;
    DocumentLoadInfo info;
    ASSERT_EQ(0, ReadDocumentFromLoader(&loader, builder, info));
    // With no stored pixels for the path object, the walk reports through the info that the paths
    // still have to be rendered.
    EXPECT_TRUE(info.mustRenderPaths);
    // No pixels asked for the path object.
    EXPECT_FALSE(loader.Logged("GetLayerPixel 0 0"));
}

TEST(DocumentLoadWalk, PixelsBecomeBlocksOverTheirAlphaBounds)
{
    std::vector<uint32_t> pixels = Canvas(8, 6);
    // Row times width plus column: these are the points (3, 2) and (6, 4), the only two that are
    // not transparent.
    pixels[2 * 8 + 3] = 0x80FF0000u;
    pixels[4 * 8 + 6] = 0xFF00FF00u;
    ScriptedLoader loader;
    loader.layers = {Raster("drawn", pixels), Raster("clear")};
    FakeBuilder builder;
    DocumentLoadInfo info;
    ASSERT_EQ(0, ReadDocumentFromLoader(&loader, builder, info));
    LayerObjectDraw* drawn = RasterAt(builder, 0);
    ASSERT_EQ(1, drawn->GetBlockCount());
    // The block covers just the bounds of the two points, with right and bottom exclusive: left 3,
    // top 2, right 6 + 1 = 7, bottom 4 + 1 = 5.
    const VMRect& r = drawn->GetBlock(0)->GetRect();
    EXPECT_EQ(3, r.left);
    EXPECT_EQ(2, r.top);
    EXPECT_EQ(7, r.right);
    EXPECT_EQ(5, r.bottom);
    // The half-transparent colour must survive the conversion to the layer's 64-bit pixels and
    // back unchanged.
    EXPECT_EQ(0x80FF0000u, Color64ToArgb32(*drawn->GetBlock(0)->PixelAt(VMPoint(3, 2))));
    // A layer whose pixels are all transparent has no block at all.
    EXPECT_EQ(0, RasterAt(builder, 1)->GetBlockCount());
}
