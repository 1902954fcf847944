// Control points: copies, comparison, the handle-type change, the stored
// record of every version and the array's element copies.
#include <gtest/gtest.h>

#include <math.h>

#include "document/BrushPressObject.h"
#include "paths/PathBrushObject.h"
#include "paths/PathCP.h"
#include "tests/paths/PathTestSupport.h"

using namespace pathtest;

namespace {

BrushPressObject* Profile(std::initializer_list<std::pair<float, float>> points)
{
    BrushPressObject* p = new BrushPressObject();
    for (const auto& v : points) p->points.Add(BrushPressData(v.first, v.second));
    return p;
}

// Reads one record through a plain-data stream; the point as read or
// false.
bool ReadRecord(const Bytes& bytes, int32_t version, PathCP& out, PathBrushObject* const* table = nullptr,
                int32_t count = 0)
{
    ByteStream stream(bytes);
    return out.Read(stream.Get(), version, table, count);
}

} // namespace

TEST(PathCP, ReversedCopySwapsHandlesAndTapersAndLeavesTheSegment)
{
    PathCP source;
    source.anchor = TQVector2(5, 6);
    source.prevHandle = TQVector2(1, 2);  // A
    source.nextHandle = TQVector2(9, 8);  // B
    source.prevShape = 1;
    source.prevExtent = 0;
    source.nextShape = 3;
    source.nextExtent = 2;
    source.color = 0xFF112233u;
    source.handleType = kPathHandleSmooth;
    source.seed = 7;
    source.straight = true;

    PathBrushObject* brush = new PathBrushObject();
    PathCP target;
    target.seed = 99;
    target.hidden = true;
    target.SetBrush(brush);
    target.CopyFrom(source, true);

    EXPECT_FLOAT_EQ(9, target.prevHandle.x);
    EXPECT_FLOAT_EQ(1, target.nextHandle.x);
    EXPECT_EQ(3, target.prevShape);
    EXPECT_EQ(2, target.prevExtent);
    EXPECT_EQ(1, target.nextShape);
    EXPECT_EQ(0, target.nextExtent);
    EXPECT_EQ(0xFF112233u, target.color);
    EXPECT_EQ(kPathHandleSmooth, target.handleType);
    // The segment's attributes stay with the target.
    EXPECT_EQ(99, target.seed);
    EXPECT_TRUE(target.hidden);
    EXPECT_FALSE(target.straight);
    EXPECT_EQ(brush, target.brush);
}

TEST(PathCP, SegmentCopyReversedTurnsTheProfileAndDropsANeutralOne)
{
    PathCP source;
    source.SetPressure(Profile({{0.0f, 0.2f}, {1.0f, 1.0f}}));
    PathCP target;
    target.CopySegmentFrom(source, true);
    ASSERT_NE(nullptr, target.pressure);
    EXPECT_NE(source.pressure, target.pressure);
    EXPECT_NEAR(0.2, target.pressure->GetValueAt(1.0), 1e-6);
    EXPECT_NEAR(1.0, target.pressure->GetValueAt(0.0), 1e-6);
    target.CopySegmentFrom(source, false);
    EXPECT_EQ(source.pressure, target.pressure);
    EXPECT_EQ(2, source.pressure->GetRefCount());

    PathCP neutral;
    neutral.SetPressure(Profile({{0.0f, 1.0f}, {1.0f, 0.99995f}}));
    target.CopySegmentFrom(neutral, true);
    EXPECT_EQ(nullptr, target.pressure);
}

TEST(PathCP, EqualsComparesCoordinatesWithinATolerance)
{
    PathCP a, b;
    a.anchor = TQVector2(10.0f, 20.0f);
    b.anchor = TQVector2(10.00005f, 20.0f);
    EXPECT_TRUE(a.Equals(b));
    b.SetBrush(new PathBrushObject());  // brushes are not compared
    EXPECT_TRUE(a.Equals(b));
    b.color = 1;
    EXPECT_FALSE(a.Equals(b));
    b.color = 0;
    b.nextHandle.y = 0.001f;
    EXPECT_FALSE(a.Equals(b));
}

TEST(PathCP, HandleTypeChanges)
{
    // Symmetric to sharp: only the type.
    {
        PathCP p;
        p.anchor = TQVector2(0, 0);
        p.prevHandle = TQVector2(-3, 1);
        p.nextHandle = TQVector2(5, 2);
        p.SetHandleType(kPathHandleSharp, nullptr, nullptr);
        EXPECT_EQ(kPathHandleSharp, p.handleType);
        EXPECT_FLOAT_EQ(-3, p.prevHandle.x);
        EXPECT_FLOAT_EQ(5, p.nextHandle.x);
    }
    // Sharp with both handles on the anchor to smooth, both neighbours
    // given: the axis halfway between the direction back to the previous
    // anchor and the direction away from the next one; each handle at its
    // neighbour's distance.
    {
        PathCP previous, next, p;
        previous.anchor = TQVector2(-10, 0);
        next.anchor = TQVector2(0, 20);
        p.anchor = p.prevHandle = p.nextHandle = TQVector2(0, 0);
        p.handleType = kPathHandleSharp;
        p.SetHandleType(kPathHandleSmooth, &previous, &next);
        const double s = sqrt(0.5);
        EXPECT_NEAR(-10 * s, p.prevHandle.x, 1e-4);
        EXPECT_NEAR(-10 * s, p.prevHandle.y, 1e-4);
        EXPECT_NEAR(20 * s, p.nextHandle.x, 1e-4);
        EXPECT_NEAR(20 * s, p.nextHandle.y, 1e-4);
    }
    // Smooth to symmetric: the directions stay, the lengths even out.
    {
        PathCP p;
        p.handleType = kPathHandleSmooth;
        p.prevHandle = TQVector2(-2, 0);
        p.nextHandle = TQVector2(0, 6);
        p.SetHandleType(kPathHandleSymmetric, nullptr, nullptr);
        EXPECT_NEAR(-4, p.prevHandle.x, 1e-5);
        EXPECT_NEAR(4, p.nextHandle.y, 1e-5);
    }
    // Next to a straight incoming segment only the type changes.
    {
        PathCP previous, p;
        previous.straight = true;
        p.handleType = kPathHandleSharp;
        p.prevHandle = TQVector2(-2, 0);
        p.SetHandleType(kPathHandleSymmetric, &previous, nullptr);
        EXPECT_EQ(kPathHandleSymmetric, p.handleType);
        EXPECT_FLOAT_EQ(-2, p.prevHandle.x);
    }
}

TEST(PathCPRecord, EveryVersionReadsItsLayout)
{
    PathBrushObject* first = new PathBrushObject();
    PathBrushObject* second = new PathBrushObject();
    second->seed = 1234;
    second->colour = 0x7F00FF00;
    first->Acquire();
    second->Acquire();
    PathBrushObject* table[2] = {first, second};

    PointFields f = Point(1.5f, -2.0f);
    f.coordinates[2] = 3.0f;
    f.coordinates[5] = 4.0f;
    f.seed = 42;
    f.colour = 0xFF102030u;
    f.kinds[0] = 2;
    f.kinds[1] = 1;
    f.kinds[2] = 2;
    f.kinds[3] = 3;
    f.kinds[4] = 1;
    f.straight = 5;  // any non-zero byte is set
    f.hidden = 1;
    f.brush = 2;
    f.profile = {{0.0f, 0.5f}, {1.0f, 0.25f}};

    struct Case {
        int32_t version;
        int32_t seed;
        uint32_t colour;
        uint8_t nextExtent;
        size_t bytes;
    };
    const Case cases[] = {
        {14, 42, 0xFF102030u, 1, 47 + 16},
        {6, 42, 0xFF102030u, 1, 47 + 16},
        {5, 42, 0xFF102030u, 0, 46 + 16},
        // Version 4: seed and colour come from the named brush.
        {4, 1234, 0x7F00FF00u, 0, 38 + 16},
    };
    for (const Case& c : cases) {
        const Bytes record = PointRecord(f, c.version);
        ASSERT_EQ(c.bytes, record.size()) << c.version;
        PathCP p;
        ASSERT_TRUE(ReadRecord(record, c.version, p, table, 2)) << c.version;
        EXPECT_FLOAT_EQ(1.5f, p.anchor.x);
        EXPECT_FLOAT_EQ(3.0f, p.prevHandle.x);
        EXPECT_FLOAT_EQ(4.0f, p.nextHandle.y);
        EXPECT_EQ(c.seed, p.seed) << c.version;
        EXPECT_EQ(c.colour, p.color) << c.version;
        EXPECT_EQ(2, p.handleType);
        EXPECT_EQ(1, p.prevShape);
        EXPECT_EQ(2, p.prevExtent);
        EXPECT_EQ(3, p.nextShape);
        EXPECT_EQ(c.nextExtent, p.nextExtent) << c.version;
        EXPECT_TRUE(p.straight);
        EXPECT_TRUE(p.hidden);
        EXPECT_EQ(second, p.brush);
        ASSERT_NE(nullptr, p.pressure);
        EXPECT_EQ(2, p.pressure->points.GetCount());
    }
    first->Release();
    second->Release();
}

TEST(PathCPRecord, RefusalsAndEdgeCases)
{
    PathBrushObject* a = new PathBrushObject();
    PathBrushObject* b = new PathBrushObject();
    a->Acquire();
    b->Acquire();
    PathBrushObject* table[2] = {a, b};

    // Brush 3 of a two-brush table fails; 0 and negative leave none.
    {
        PointFields f = Point(0, 0);
        f.brush = 3;
        PathCP p;
        EXPECT_FALSE(ReadRecord(PointRecord(f, 4), 4, p, table, 2));
        f.brush = -5;
        EXPECT_TRUE(ReadRecord(PointRecord(f, 14), 14, p, table, 2));
        EXPECT_EQ(nullptr, p.brush);
    }
    // A record with profile count 0 drops the profile the point had.
    {
        PathCP p;
        p.SetPressure(Profile({{0.0f, 0.3f}}));
        ASSERT_TRUE(ReadRecord(PointRecord(Point(1, 1), 14), 14, p));
        EXPECT_EQ(nullptr, p.pressure);
    }
    // A profile count beyond what the stream holds is refused before any
    // point is made for it (sizing the list by it would ask for 2 GB).
    {
        PointFields f = Point(1, 1);
        f.profileCount = 0x10000000;
        f.profile = {{0.0f, 0.5f}};
        PathCP p;
        EXPECT_FALSE(ReadRecord(PointRecord(f, 14), 14, p));
    }
    // Coordinates far outside the canvas, or not numbers, are refused.
    for (float bad : {600000.0f, -600000.0f, NAN, INFINITY}) {
        PointFields f = Point(1, 1);
        f.coordinates[3] = bad;
        PathCP p;
        EXPECT_FALSE(ReadRecord(PointRecord(f, 14), 14, p)) << bad;
    }
    // Kind bytes outside their ranges.
    for (int32_t k = 0; k < 5; ++k) {
        PointFields f = Point(1, 1);
        f.kinds[k] = (k == 2 || k == 4) ? 3 : 4;
        PathCP p;
        EXPECT_FALSE(ReadRecord(PointRecord(f, 14), 14, p)) << k;
    }
    // Profile values outside 0..1 and short records.
    {
        PointFields f = Point(1, 1);
        f.profile = {{0.5f, 1.5f}};
        PathCP p;
        EXPECT_FALSE(ReadRecord(PointRecord(f, 14), 14, p));
        Bytes shortRecord = PointRecord(Point(1, 1), 14);
        shortRecord.pop_back();
        EXPECT_FALSE(ReadRecord(shortRecord, 14, p));
    }
    a->Release();
    b->Release();
}

TEST(PathCPRecord, WrittenRecordsReadBackAndStayReadable)
{
    PathBrushObject* brush = new PathBrushObject();
    brush->Acquire();
    brush->tableId = 1;
    PathCP p;
    p.anchor = TQVector2(12.25f, -3.5f);
    p.prevHandle = TQVector2(700000.0f, 1.0f);  // beyond the limit: stored clamped
    p.nextHandle = TQVector2(NAN, 2.0f);        // not a number: stored as 0
    p.seed = -9;
    p.color = 0x80FFEEDDu;
    p.handleType = kPathHandleEnd;
    p.prevShape = 2;
    p.nextExtent = 9;  // out of range: stored clamped
    p.hidden = true;
    p.SetBrush(brush);
    p.SetPressure(Profile({{0.0f, 0.1f}, {0.5f, 0.9f}}));

    TQMemoryFile file;
    ASSERT_TRUE(file.Create(256, false));
    ASSERT_TRUE(p.Write(&file));
    const Bytes bytes = ContentOf(file);
    ASSERT_EQ(47u + 16u, bytes.size());
    EXPECT_EQ(1, docsupport::GetI32(bytes, 39));

    PathBrushObject* table[1] = {brush};
    PathCP q;
    ASSERT_TRUE(ReadRecord(bytes, 14, q, table, 1));
    EXPECT_FLOAT_EQ(12.25f, q.anchor.x);
    EXPECT_FLOAT_EQ(kPathCoordinateLimit, q.prevHandle.x);
    EXPECT_FLOAT_EQ(0.0f, q.nextHandle.x);
    EXPECT_EQ(-9, q.seed);
    EXPECT_EQ(0x80FFEEDDu, q.color);
    EXPECT_EQ(kPathHandleEnd, q.handleType);
    EXPECT_EQ(2, q.nextExtent);
    EXPECT_TRUE(q.hidden);
    EXPECT_EQ(brush, q.brush);
    ASSERT_NE(nullptr, q.pressure);
    EXPECT_FLOAT_EQ(0.9f, q.pressure->points[1].value);
    brush->Release();
}

TEST(PathCPData, CopiesAndMovesComeOutDirtyWithoutTheScreenPolyline)
{
    PathCPData a(TQVector2(1, 2), TQVector2(0, 2), TQVector2(3, 2), kPathHandleSmooth, 5, 0xFF000000u, false, nullptr);
    a.polyline.Add(TQVector2(1, 2));
    a.screenPolyline.Add(VMPoint(1, 2));
    a.selected = true;
    a.length = 4.0;
    PathCPData b;
    b = a;
    EXPECT_TRUE(b.dirty);
    EXPECT_TRUE(b.selected);
    EXPECT_EQ(1, b.polyline.GetCount());
    EXPECT_EQ(0, b.screenPolyline.GetCount());
    EXPECT_DOUBLE_EQ(4.0, b.length);

    TQArray<PathCPData> points;
    for (int32_t i = 0; i < 4; ++i) points.Add(a);
    for (int32_t i = 0; i < 4; ++i) points[i].dirty = false;
    points.RemoveAt(1, 1);
    EXPECT_FALSE(points[0].dirty);
    EXPECT_TRUE(points[1].dirty);
    EXPECT_TRUE(points[2].dirty);
}
