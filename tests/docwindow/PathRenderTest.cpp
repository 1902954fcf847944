// The path renderer on small canvases: a curve's stroke is the raster
// stroke along its flattened polyline, a tapered stroke the raster stroke
// with the taper's pressure and the segment's colours, computed here from
// the table; solid, gradient and tile fills and the fill areas that combine
// them with the stroke; each result pinned by a hash of its work buffer.
#include <gtest/gtest.h>

#include <math.h>

#include <map>
#include <memory>
#include <vector>

#include "docwindow/pixels/PathRender.h"
#include "document/BrushPressObject.h"
#include "document/BrushTip.h"
#include "document/StrokeRenderer.h"
#include "paths/PathBrushObject.h"
#include "paths/PathObject.h"
#include "raster/bitmap/TQBitmapObject.h"
#include "tests/document/BrushRecordTestSupport.h"

namespace {

uint64_t Fnv(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// The tips of the brushes, made as the brush settings make them.
class Tips : public PathRenderHost {
public:
    BrushTip* GetTipForBrush(PathBrushObject* brush) override
    {
        ++asked;
        std::unique_ptr<BrushTip>& tip = tips[brush];
        if (!tip) tip.reset(brush->CreateTip());
        return tip.get();
    }
    std::map<PathBrushObject*, std::unique_ptr<BrushTip>> tips;
    int32_t asked = 0;
};

// A brush held for a test.
struct Brush {
    Brush()
    {
        brush = new PathBrushObject();
        brush->Acquire();
    }
    ~Brush() { brush->Release(); }
    PathBrushObject* operator->() { return brush; }
    PathBrushObject* brush;
};

// A canvas with the renderer's buffers.
class Canvas {
public:
    Canvas(int32_t w, int32_t h)
        : width(w), height(h), work(size_t(w) * h), area(size_t(w) * h), gradient(size_t(w) * h * 8)
    {
        // What the last stroke left: the renderer clears what it uses.
        for (TQColor64& p : work) p = TQColor64{1000, 2000, 3000, 4000};
        state.workBuffer = work.data();
        state.width = w;
        state.height = h;
        job.stroke = &state;
        job.areaMask = area.data();
        job.gradient = gradient.data();
        job.host = &tips;
    }
    int32_t Render(PathObject& path)
    {
        const int32_t d = StrokePathObject(job, path);
        const int32_t f = FillPathObject(job, path, d);
        return f > 0 ? f : 0;
    }
    // The work buffer inside the work area (outside it is scratch).
    TQColor64 At(int32_t x, int32_t y) const
    {
        const VMRect& a = state.workArea;
        if (x < a.left || x >= a.right || y < a.top || y >= a.bottom) return TQColor64{0, 0, 0, 0};
        return work[size_t(y) * width + x];
    }
    uint64_t Hash() const
    {
        std::vector<TQColor64> shown(work.size());
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) shown[size_t(y) * width + x] = At(x, y);
        return Fnv(shown.data(), shown.size() * sizeof(TQColor64));
    }

    int32_t width, height;
    std::vector<TQColor64> work;
    std::vector<uint8_t> area;
    std::vector<uint8_t> gradient;
    StrokeState state;
    Tips tips;
    PathRenderJob job;
};

PathCPData Point(float x, float y, PathBrushObject* brush, uint32_t colour = 0xFF204060u, bool straight = false)
{
    return PathCPData(TQVector2(x, y), TQVector2(x, y), TQVector2(x, y), kPathHandleSharp, 7, colour, straight, brush);
}

// A path through the points (closed unless open), flattened.
std::unique_ptr<PathObject> MakePath(std::vector<PathCPData> points, bool closed, int32_t w = 40, int32_t h = 40)
{
    std::unique_ptr<PathObject> path(new PathObject(nullptr, "path", w, h));
    for (const PathCPData& p : points) path->points.Add(p);
    if (!closed) {
        path->points[0].cp.handleType = kPathHandleEnd;
        path->points[path->points.GetCount() - 1].cp.handleType = kPathHandleEnd;
    }
    path->Flatten(0.0, true);
    return path;
}

void SoftRound(PathBrushObject* brush, float size)
{
    brush->size = size;
    brush->minSize = 0.0f;
    brush->softEdge = true;
    brush->softEdgePosition = 50;
    brush->sizePressure = true;
    brush->densityPressure = false;
    brush->buildUp = false;
    brush->interval = 20;
}

TabletStatus Event(const TQVector2& v, float pressure)
{
    TabletStatus e;
    e.x = v.x;
    e.y = v.y;
    e.position = VMPoint(int32_t(v.x), int32_t(v.y));
    e.pressure = pressure;
    return e;
}

// The taper of the table, written out for the two cases the tests use.
class TaperHost : public StrokeHost {
public:
    double GetPathPressureAt(double t) override
    {
        double b = t < 0.25 ? sqrt(4.0 * t) : 1.0;         // start: thin, tip only
        const double u = 1.0 - t;
        if (u < 0.5) b *= pow(2.0 * u, 0.75);              // end: sharp, from the middle
        return b;
    }
    uint32_t GetPathColorAt(double t, uint32_t) override
    {
        // From 0x000000 to 0xFF8040, each byte rounded.
        const uint32_t r = uint32_t(255 * t + 0.5), g = uint32_t(128 * t + 0.5), b = uint32_t(64 * t + 0.5);
        return r << 16 | g << 8 | b;
    }
};

} // namespace

TEST(PathRender, PressureAndColourOfASegment)
{
    PathCP a, b;
    a.nextShape = 2;   // thin
    a.nextExtent = 0;  // the tip only
    EXPECT_NEAR(0.70710678, GetPathSegmentPressure(a, b, 0.125), 1e-6);
    EXPECT_FLOAT_EQ(1.0f, GetPathSegmentPressure(a, b, 0.25));
    EXPECT_FLOAT_EQ(0.0f, GetPathSegmentPressure(a, b, 0.0));
    b.prevShape = 1;   // round, whole segment: (1 - t)^0.25
    b.prevExtent = 2;
    EXPECT_NEAR(pow(0.5, 0.25), GetPathSegmentPressure(a, b, 0.5), 1e-6);
    // The profile multiplies.
    a.SetPressure(new BrushPressObject());
    a.pressure->points.Add(BrushPressData(0.0f, 0.5f));
    a.pressure->points.Add(BrushPressData(1.0f, 0.5f));
    EXPECT_NEAR(0.5 * pow(0.5, 0.25), GetPathSegmentPressure(a, b, 0.5), 1e-6);

    EXPECT_EQ(0xFF808080u, GetPathSegmentColor(0xFF000000u, 0xFFFFFFFFu, 0.5));
    EXPECT_EQ(0x00000000u, GetPathSegmentColor(0x00000000u, 0xFFFFFFFFu, 0.0));
    EXPECT_EQ(0x10203040u, GetPathSegmentColor(0x10203040u, 0x90A0B0C0u, 0.0));
    EXPECT_EQ(0x90A0B0C0u, GetPathSegmentColor(0x10203040u, 0x90A0B0C0u, 1.0));
}

TEST(PathRender, ACurveIsTheRasterStrokeAlongItsPolyline)
{
    Brush brush;
    SoftRound(brush.brush, 5.0f);
    std::vector<PathCPData> points = {Point(5, 30, brush.brush), Point(20, 6, brush.brush), Point(35, 28, brush.brush)};
    points[0].cp.nextHandle = TQVector2(5, 10);
    points[1].cp.prevHandle = TQVector2(10, 6);
    points[1].cp.nextHandle = TQVector2(30, 6);
    points[2].cp.prevHandle = TQVector2(35, 12);
    std::unique_ptr<PathObject> path = MakePath(points, false);

    Canvas canvas(40, 40);
    const int32_t density = StrokePathObject(canvas.job, *path);
    EXPECT_EQ(brush->GetMaxDensity(), density);
    EXPECT_EQ(1, canvas.tips.asked) << "one brush, one tip";

    // The same dabs through the stroke renderer along the polyline.
    Canvas reference(40, 40);
    BrushTip* tip = reference.tips.GetTipForBrush(brush.brush);
    StrokeState& s = reference.state;
    s.sizePressure = true;
    s.tool = kPathStrokeTool;
    const TQVector2& start = path->points[0].polyline[0];
    BeginStroke(s, Event(start, 1.0f), 7);
    for (int32_t i = 0; i < 2; ++i) {
        const TQArray<TQVector2>& line = path->points[i].polyline;
        s.random = 7;
        for (int32_t k = 1; k < line.GetCount(); ++k)
            DrawStrokeSegment(s, Event(line[k], 1.0f), *tip, 0x204060, false, true, false, nullptr, nullptr, false);
    }
    ASSERT_FALSE(canvas.state.workArea.IsEmpty());
    EXPECT_EQ(reference.state.workArea.left, canvas.state.workArea.left);
    EXPECT_EQ(reference.state.workArea.bottom, canvas.state.workArea.bottom);
    EXPECT_EQ(reference.Hash(), canvas.Hash());
    EXPECT_EQ(0xa8e0d24ef535f9ffull, canvas.Hash());
    // The stroke state is as it was.
    EXPECT_EQ(0, canvas.state.tool);
    EXPECT_EQ(nullptr, canvas.state.host);
}

TEST(PathRender, ATaperedStrokeFollowsItsTaperAndColours)
{
    Brush brush;
    SoftRound(brush.brush, 8.0f);
    std::vector<PathCPData> points = {Point(4, 20, brush.brush, 0xFF000000u, true),
                                      Point(36, 20, brush.brush, 0xFFFF8040u, true)};
    points[0].cp.nextShape = 2;
    points[0].cp.nextExtent = 0;
    points[1].cp.prevShape = 3;
    points[1].cp.prevExtent = 1;
    std::unique_ptr<PathObject> path = MakePath(points, false);
    Canvas canvas(40, 40);
    StrokePathObject(canvas.job, *path);

    // The straight segment in path mode, pressure and colour from the
    // taper written out, and the one step's end dab.
    Canvas reference(40, 40);
    BrushTip* tip = reference.tips.GetTipForBrush(brush.brush);
    TaperHost taper;
    StrokeState& s = reference.state;
    s.host = &taper;
    s.sizePressure = true;
    s.tool = kPathStrokeTool;
    BeginStroke(s, Event(TQVector2(4, 20), 0.0f), 7);
    const TabletStatus end = Event(TQVector2(36, 20), 0.0f);
    DrawStrokeSegment(s, end, *tip, 0xFF8040, false, true, false, nullptr, nullptr, true);
    DrawStrokeSegment(s, end, *tip, 0xFF8040, false, true, true, nullptr, nullptr, false);
    EXPECT_EQ(reference.Hash(), canvas.Hash());
    EXPECT_EQ(0x8110085baf86dd9bull, canvas.Hash());
    // Thin at both ends, full in the middle; darker at the start.
    EXPECT_EQ(0, canvas.At(4, 16).a);
    EXPECT_GT(canvas.At(20, 17).a, 0);
    EXPECT_LT(canvas.At(10, 20).r, canvas.At(30, 20).r);
}

TEST(PathRender, WhatIsNotStroked)
{
    Brush brush;
    SoftRound(brush.brush, 4.0f);
    // Every segment hidden, not filled: nothing at all.
    std::unique_ptr<PathObject> hidden =
        MakePath({Point(5, 5, brush.brush), Point(30, 5, brush.brush), Point(30, 30, brush.brush)}, true);
    for (int32_t i = 0; i < 3; ++i) hidden->points[i].cp.hidden = true;
    Canvas a(40, 40);
    EXPECT_EQ(0, a.Render(*hidden));
    EXPECT_TRUE(a.state.workArea.IsEmpty());

    // No brush on any point: nothing either.
    std::unique_ptr<PathObject> bare = MakePath({Point(5, 5, nullptr), Point(30, 5, nullptr)}, false);
    Canvas b(40, 40);
    EXPECT_EQ(0, StrokePathObject(b.job, *bare));
    EXPECT_TRUE(b.state.workArea.IsEmpty());

    // A filled path inside only (area 0) has no stroke.
    std::unique_ptr<PathObject> inside =
        MakePath({Point(10, 10, brush.brush), Point(30, 10, brush.brush), Point(30, 30, brush.brush),
                  Point(10, 30, brush.brush)},
                 true);
    inside->fillKind = kPathFillSolid;
    inside->fillArea = 0;
    Canvas c(40, 40);
    EXPECT_EQ(0, StrokePathObject(c.job, *inside));
    EXPECT_TRUE(c.state.workArea.IsEmpty());
    EXPECT_EQ(-1, FillPathObject(c.job, *bare, 0)) << "an open path is not filled";
}

TEST(PathRender, ASolidFillCoversTheInside)
{
    std::unique_ptr<PathObject> square = MakePath(
        {Point(10, 10, nullptr, 0, true), Point(30, 10, nullptr, 0, true), Point(30, 30, nullptr, 0, true),
         Point(10, 30, nullptr, 0, true)},
        true);
    square->fillKind = kPathFillSolid;
    square->fillArea = 0;
    square->fillColor = 0xFF3366CCu;
    Canvas canvas(40, 40);
    EXPECT_EQ(0, canvas.Render(*square));
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            const TQColor64 p = canvas.At(x, y);
            if (x >= 11 && x < 29 && y >= 11 && y < 29) {
                EXPECT_EQ(0x3300, p.r);
                EXPECT_EQ(0x6600, p.g);
                EXPECT_EQ(0xCC00, p.b);
                EXPECT_EQ(65280, p.a) << x << "," << y;
            } else if (x < 9 || x > 31 || y < 9 || y > 31) {
                EXPECT_EQ(0, p.a) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(0x4c0d16fa126a9325ull, canvas.Hash());
}

TEST(PathRender, TheFillAreaCombinesStrokeAndFill)
{
    // A hard, translucent stroke: what lies under it shows.
    Brush brush;
    SoftRound(brush.brush, 6.0f);
    brush->softEdge = false;
    brush->density = 50;
    auto square = [&](int32_t area) {
        std::unique_ptr<PathObject> p = MakePath(
            {Point(10, 10, brush.brush, 0xFFFF0000u, true), Point(30, 10, brush.brush, 0xFFFF0000u, true),
             Point(30, 30, brush.brush, 0xFFFF0000u, true), Point(10, 30, brush.brush, 0xFFFF0000u, true)},
            true);
        p->fillKind = kPathFillSolid;
        p->fillArea = area;
        p->fillColor = 0xFF0000FFu;
        return p;
    };
    std::vector<uint64_t> hashes;
    // Inside the stroke's inner half (y 11), on its outer half (y 8).
    std::vector<TQColor64> inner, outer, inside;
    for (int32_t area = 1; area <= 5; ++area) {
        std::unique_ptr<PathObject> p = square(area);
        Canvas canvas(40, 40);
        ASSERT_EQ(0, canvas.Render(*p));
        hashes.push_back(canvas.Hash());
        inner.push_back(canvas.At(20, 11));
        outer.push_back(canvas.At(20, 8));
        inside.push_back(canvas.At(20, 20));
    }
    // Inside, the fill everywhere.
    for (const TQColor64& p : inside) {
        EXPECT_EQ(0xFF00, p.b);
        EXPECT_EQ(65280, p.a);
    }
    // 1: the stroke cuts the fill: the half-dense stroke alone.
    EXPECT_LT(inner[0].a, 65280);
    EXPECT_EQ(0, inner[0].b);
    // 2: the fill as the outline gives it, under the stroke's inner half.
    EXPECT_EQ(65280, inner[1].a);
    EXPECT_GT(inner[1].b, 0);
    EXPECT_LT(outer[1].a, 65280);
    // 3: the fill reaches under the whole stroke.
    EXPECT_EQ(65280, outer[2].a);
    EXPECT_GT(outer[2].b, 0);
    // 4 and 5 draw no stroke: 4 stops the fill at its inner edge, 5 reaches
    // under all of it.
    EXPECT_EQ(0, inner[3].a);
    EXPECT_EQ(0, outer[4].r);
    EXPECT_EQ(0xFF00, outer[4].b);
    EXPECT_EQ(65280, outer[4].a);
    const std::vector<uint64_t> expected = {0xe85a806ed59a7015ull, 0x63baefa1ba2a1695ull, 0x48ed643a822487e5ull,
                                            0x04c273b72d106f05ull, 0xe4c0a9c41a33c935ull};
    EXPECT_EQ(expected, hashes);
}

TEST(PathRender, LinearAndShapeGradients)
{
    auto square = [] {
        std::unique_ptr<PathObject> p = MakePath(
            {Point(10, 10, nullptr, 0, true), Point(30, 10, nullptr, 0, true), Point(30, 30, nullptr, 0, true),
             Point(10, 30, nullptr, 0, true)},
            true);
        p->fillKind = kPathFillGradient;
        p->fillArea = 0;
        p->fillColor = 0xFFFF0000u;
        p->backColor = 0xFF0000FFu;
        p->gradientStart = TQVector2(10, 20);
        p->gradientEnd = TQVector2(30, 20);
        return p;
    };
    // Linear: red at the start, blue at the end.
    std::unique_ptr<PathObject> linear = square();
    Canvas a(40, 40);
    ASSERT_EQ(0, a.Render(*linear));
    EXPECT_GT(a.At(11, 20).r, 0xF000);
    EXPECT_GT(a.At(28, 20).b, 0xE000);
    for (int32_t x = 12; x < 29; ++x) EXPECT_LE(a.At(x, 20).r, a.At(x - 1, 20).r);
    EXPECT_EQ(65280, a.At(20, 20).a);
    EXPECT_EQ(0x451533bd3135b123ull, a.Hash());

    // Reversed with the second colour off: the fill colour from the end
    // opacity to the start opacity.
    std::unique_ptr<PathObject> faded = square();
    faded->backColor = 0x000000FFu;
    faded->reverse = true;
    faded->startOpacity = 100;
    faded->endOpacity = 20;
    Canvas b(40, 40);
    ASSERT_EQ(0, b.Render(*faded));
    EXPECT_EQ(0xFF00, b.At(12, 20).r);
    EXPECT_EQ(0, b.At(12, 20).b);
    EXPECT_LT(b.At(11, 20).a, 65280 * 3 / 10);
    EXPECT_GT(b.At(28, 20).a, 65280 * 9 / 10);

    // Shape: the second colour at the outline, the first deep inside.
    std::unique_ptr<PathObject> shape = square();
    shape->gradientType = 4;
    shape->shapeOffset = 0.0f;
    shape->shapeScale = 1.0f / 24.0f;  // the first colour from 8 pixels in
    Canvas c(40, 40);
    ASSERT_EQ(0, c.Render(*shape));
    EXPECT_GT(c.At(10, 20).b, c.At(10, 20).r);
    EXPECT_GT(c.At(20, 20).r, 0xF000);
    EXPECT_EQ(0, c.At(20, 20).b);
    EXPECT_EQ(0x997c3d9aeb2bafffull, c.Hash());
}

TEST(PathRender, ATileFillTakesItsTexture)
{
    Brush tile;
    tile->tipType = kBrushTipTile;
    tile->size = 4.0f;
    tile->softEdge = false;
    TQBitmapObject* pattern = new TQBitmapObject("tile");
    pattern->Acquire();
    pattern->bitmap = brushtest::MakeGreyBitmap(2, 2, [](int32_t x, int32_t y) { return uint8_t(x == y ? 0 : 255); });
    tile->pattern = pattern;
    std::unique_ptr<PathObject> square = MakePath(
        {Point(10, 10, nullptr, 0, true), Point(30, 10, nullptr, 0, true), Point(30, 30, nullptr, 0, true),
         Point(10, 30, nullptr, 0, true)},
        true);
    square->fillKind = kPathFillTile;
    square->fillArea = 0;
    square->fillColor = 0xFF008000u;
    square->SetFillBrush(tile.brush);
    Canvas canvas(40, 40);
    ASSERT_EQ(0, canvas.Render(*square));
    for (int32_t y = 12; y < 28; ++y) {
        for (int32_t x = 12; x < 28; ++x) {
            const TQColor64 p = canvas.At(x, y);
            if ((x & 1) == (y & 1)) {
                EXPECT_EQ(65280, p.a) << x << "," << y;
                EXPECT_EQ(0x8000, p.g);
            } else {
                EXPECT_EQ(0, p.a) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(0xa895617d3b6212e5ull, canvas.Hash());
    square->SetFillBrush(nullptr);
}

TEST(PathRender, ATinyClosedPathFillsOnlyWhereItsStrokeIs)
{
    Brush brush;
    SoftRound(brush.brush, 5.0f);
    std::unique_ptr<PathObject> dot = MakePath(
        {Point(20.1f, 20.1f, brush.brush, 0xFFFF0000u, true), Point(20.2f, 20.1f, brush.brush, 0xFFFF0000u, true),
         Point(20.2f, 20.2f, brush.brush, 0xFFFF0000u, true)},
        true);
    dot->fillKind = kPathFillSolid;
    dot->fillArea = 5;
    dot->fillColor = 0xFF0000FFu;
    Canvas canvas(40, 40);
    ASSERT_EQ(0, canvas.Render(*dot));
    // The stroke is not drawn (area 5), the fill takes its place.
    EXPECT_GT(canvas.At(20, 20).a, 0);
    EXPECT_EQ(0, canvas.At(20, 20).r);
    EXPECT_EQ(0, canvas.At(30, 30).a);
}
