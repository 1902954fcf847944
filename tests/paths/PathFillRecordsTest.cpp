// The fill records' list members (the stable segment sort, the sorted
// crossing insertion, the region copies) and the fill vertex list.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/TQObject.h"
#include "paths/PathFill.h"
#include "raster/geometry/TQVector.h"

namespace {

// A linear congruential generator. Unsigned arithmetic wraps modulo 2^32, so a seed yields the
// same keys on every run and a failure can be repeated.
struct Lcg {
    uint32_t state;
    int32_t Next(int32_t range)
    {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a state repeat after short periods, so eight are dropped first. The
        // result lies in 0 to range - 1; a range of zero would divide by zero.
        return static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(range));
    }
};

PathFillSegment MakeSegment(double distance, int32_t layer, int32_t subLayer, int32_t point, int32_t id)
{
    PathFillSegment s;
    s.distance = distance;
    s.layer = layer;
    s.subLayer = subLayer;
    s.point = point;
    s.startVertex = id;  // identifies the segment across the sort
    return s;
}

// The key goes into from and the id into to, so edges with equal keys can still be told apart.
PathFillRegionEdge MakeEdge(double from, double id)
{
    PathFillRegionEdge e = {from, id, false, -1};
    return e;
}

// A reference-counted object that reports its end.
class CountedObject : public TQObject {
public:
    // The flag must outlive the object, because the destructor writes through this pointer.
    explicit CountedObject(bool* gone) : gone_(gone) {}
    ~CountedObject() override { *gone_ = true; }

private:
    bool* gone_;
};

} // namespace

TEST(FillSegments, SortDescendingByDistanceThenIndexes)
{
    TQArray<PathFillSegment> segments;
    segments.Add(MakeSegment(1.0, 0, 0, 0, 100));
    segments.Add(MakeSegment(3.0, 2, 0, 0, 101));
    segments.Add(MakeSegment(3.0, 1, 0, 0, 102));
    segments.Add(MakeSegment(2.0, 0, 0, 0, 103));
    segments.Sort();
    // Distance descends but the indexes ascend: of the two segments at 3.0, layer 1 (102) comes
    // before layer 2 (101).
    const int32_t order[] = {102, 101, 103, 100};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(segments[i].startVertex, order[i]) << i;

    // Ties on layer fall to the sub-layer, then the control point; a
    // complete tie keeps the earlier segment.
    TQArray<PathFillSegment> ties;
    ties.Add(MakeSegment(5.0, 1, 2, 7, 0));
    ties.Add(MakeSegment(5.0, 1, 2, 3, 1));
    ties.Add(MakeSegment(5.0, 1, 1, 9, 2));
    ties.Add(MakeSegment(5.0, 1, 2, 3, 3));
    ties.Add(MakeSegment(5.0, 0, 9, 9, 4));
    ties.Sort();
    // Layer 0 leads in spite of its high sub-layer (4), then sub-layer 1 (2). Within sub-layer 2,
    // point 3 precedes point 7, and the equal segments 1 and 3 stay as added.
    const int32_t tieOrder[] = {4, 2, 1, 3, 0};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(ties[i].startVertex, tieOrder[i]) << i;

    TQArray<PathFillSegment> one;
    one.Add(MakeSegment(1.0, 0, 0, 0, 7));
    one.Sort();
    EXPECT_EQ(one[0].startVertex, 7);
}

TEST(FillSegments, SortKeepsEachSegmentsSharedPolyline)
{
    TQArray<PathFillSegment> segments;
    for (int32_t i = 0; i < 6; ++i) {
        // Rising distances make the descending sort reverse the whole array, so each element has
        // to move.
        PathFillSegment s = MakeSegment(i * 1.5, 0, 0, i, i);
        // Segment i gets i + 1 points with x = i, so both count and content show whose polyline it
        // is afterwards.
        for (int32_t k = 0; k <= i; ++k) s.polyline.Add(TQVector2(static_cast<float>(i), static_cast<float>(k)));
        ASSERT_GE(segments.Add(s), 0);
    }
    // Copies share: the array's element and the source used one store.
    EXPECT_EQ(segments[0].polyline.GetStorageObject()->GetRefCount(), 1);
    segments.Sort();
    for (int32_t i = 0; i < 6; ++i) {
        const PathFillSegment& s = segments[i];
        EXPECT_EQ(s.startVertex, 5 - i);
        ASSERT_EQ(s.polyline.GetCount(), s.startVertex + 1);
        EXPECT_EQ(s.polyline[0].x, static_cast<float>(s.startVertex));
        // A count of 1 shows that the sort left no extra reference behind and no two segments on
        // one store.
        EXPECT_EQ(s.polyline.GetStorageObject()->GetRefCount(), 1);
    }
}

TEST(FillRegionEdges, InsertSortedAfterEqualKeys)
{
    TQArray<PathFillRegionEdge> edges;
    EXPECT_EQ(edges.InsertSorted(MakeEdge(5.0, 0)), 0);
    EXPECT_EQ(edges.InsertSorted(MakeEdge(9.0, 1)), 1);
    EXPECT_EQ(edges.InsertSorted(MakeEdge(1.0, 2)), 0);
    EXPECT_EQ(edges.InsertSorted(MakeEdge(5.0, 3)), 2);  // after the 5 already there
    // Keys 1, 5, 5, 9: another 5 lands at index 3.
    EXPECT_EQ(edges.InsertSorted(MakeEdge(5.0, 4)), 3);
    EXPECT_EQ(edges.InsertSorted(MakeEdge(9.0, 5)), 5);
    EXPECT_EQ(edges.InsertSorted(MakeEdge(-1.0, 6)), 0);

    TQArray<PathFillRegionEdge> two;
    two.InsertSorted(MakeEdge(1.0, 0));
    two.InsertSorted(MakeEdge(3.0, 1));
    EXPECT_EQ(two.InsertSorted(MakeEdge(2.0, 2)), 1);
    EXPECT_EQ(two.InsertSorted(MakeEdge(1.0, 3)), 1);

    // Many keys with repeats: ascending, equal keys in insertion order.
    TQArray<PathFillRegionEdge> many;
    Lcg random{7u};
    std::vector<std::pair<double, double>> reference;
    for (int32_t i = 0; i < 400; ++i) {
        // Fifty possible keys, -3.0 to 9.25, for 400 edges make repeats certain. Multiples of 0.25
        // are exact in a double, so the keys can be compared for equality.
        const double key = random.Next(50) * 0.25 - 3.0;
        const int32_t at = many.InsertSorted(MakeEdge(key, i));
        ASSERT_GE(at, 0);
        EXPECT_EQ(many[at].to, i);
        reference.push_back({key, i});
    }
    // Comparing first alone leaves equal keys in the order of their numbers, as repeated sorted
    // insertion must.
    std::stable_sort(reference.begin(), reference.end(),
                     [](const std::pair<double, double>& a, const std::pair<double, double>& b) { return a.first < b.first; });
    ASSERT_EQ(many.GetCount(), 400);
    for (int32_t i = 0; i < 400; ++i) {
        EXPECT_EQ(many[i].from, reference[i].first) << i;
        EXPECT_EQ(many[i].to, reference[i].second) << i;
    }
}

TEST(FillRegions, CopiesShareSegmentsAndHoldThePath)
{
    bool gone = false;
    CountedObject* path = new CountedObject(&gone);
    {
        PathFillRegion region;
        region.segments.Add(MakeSegment(1.0, 0, 0, 0, 1));
        region.bounds = VMRect(1, 2, 3, 4);
        region.insertIndex = 6;
        // The count of 3 after two copies shows that a new object starts at 0 and that assigning
        // the raw pointer takes no reference. This Acquire supplies the one that the region gives
        // back when it is destroyed.
        path->Acquire();
        region.path = path;

        TQArray<PathFillRegion> regions;
        ASSERT_EQ(regions.Add(region), 0);
        ASSERT_EQ(regions.Add(region), 1);
        EXPECT_EQ(path->GetRefCount(), 3);
        EXPECT_EQ(regions[1].segments.GetStorageObject(), region.segments.GetStorageObject());
        EXPECT_EQ(regions[1].bounds.right, 3);
        EXPECT_EQ(regions[1].insertIndex, 6);

        regions.RemoveAt(0);
        EXPECT_EQ(path->GetRefCount(), 2);
        EXPECT_EQ(regions[0].segments.GetCount(), 1);
        regions.Clear();
        EXPECT_EQ(path->GetRefCount(), 1);
        EXPECT_FALSE(gone);
    }
    // The region held the last reference, so leaving its scope ended the object; path dangles from
    // here on.
    EXPECT_TRUE(gone);
}
