/*
 * Runs TQArray with six element types, whose own comparison, default value or copying decides what
 * a search or an insertion does. Each test builds its own arrays and checks the returned indices,
 * the contents or both. The only state outside the arrays is the point tolerance, which the
 * FindNear test changes and puts back. Sorted insertion is also compared with std::sort on a
 * repeatable pseudo-random sequence from Lcg.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/TQObject.h"
#include "docwindow/PathEdge.h"
#include "win32/TabletStatus.h"
#include "raster/geometry/TQPolynomial.h"
#include "raster/geometry/TQVector.h"
#include "render3d/TQRenderModelMeshEdge.h"

namespace {

// Linear congruential generator: the step relies on unsigned arithmetic wrapping modulo 2^32, and
// one seed gives the same sequence in each run.
struct Lcg {
    uint32_t state;
    int32_t Next(int32_t range)
    {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so eight are dropped. What
        // remains is below 2^24 and stays positive in the cast; range must be above zero, since it
        // is the divisor.
        return static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(range));
    }
};

} // namespace

TEST(VertexWelding, AddUniqueWithinOneTenThousandth)
{
    TQArray<TQVector3> vertices;
    EXPECT_EQ(vertices.AddUnique(TQVector3(1.0f, 1.0f, 1.0f)), 0);
    EXPECT_EQ(vertices.AddUnique(TQVector3(1.00005f, 1.0f, 1.0f)), 0);
    EXPECT_EQ(vertices.AddUnique(TQVector3(1.0f, 0.99995f, 1.00009f)), 0);
    EXPECT_EQ(vertices.AddUnique(TQVector3(1.0002f, 1.0f, 1.0f)), 1);
    EXPECT_EQ(vertices.GetCount(), 2);
    // The first near element wins.
    EXPECT_EQ(vertices.AddUnique(TQVector3(1.00008f, 1.0f, 1.0f)), 0);
    EXPECT_EQ(vertices.AddUnique(TQVector3(1.0f, 1.0f, 0.9999f)), 2);  // 1e-4 apart in floats: not near
    // 0.00015 from element 0 but only 0.00005 from element 1, so the search passes over the first
    // and returns 1.
    EXPECT_EQ(vertices.AddUnique(TQVector3(1.00015f, 1.0f, 1.0f)), 1);
    EXPECT_EQ(vertices.GetCount(), 3);
}

// A key is matched only when vertex0 is below vertex1: (2, 5) is found again, while equal or
// descending pairs are appended each time.
TEST(MeshEdges, AddUniqueOnlyForOrderedKeys)
{
    TQArray<TQRenderModelMeshEdge> edges;
    EXPECT_EQ(edges.AddUnique(TQRenderModelMeshEdge(3, 3)), 0);
    EXPECT_EQ(edges.AddUnique(TQRenderModelMeshEdge(3, 3)), 1);  // never matched
    EXPECT_EQ(edges.AddUnique(TQRenderModelMeshEdge(2, 5)), 2);
    EXPECT_EQ(edges.AddUnique(TQRenderModelMeshEdge(2, 5)), 2);
    EXPECT_EQ(edges.AddUnique(TQRenderModelMeshEdge(5, 2)), 3);  // reversed key: appended
    EXPECT_EQ(edges.AddUnique(TQRenderModelMeshEdge(5, 2)), 4);
    EXPECT_EQ(edges.AddUnique(TQRenderModelMeshEdge(2, 6)), 5);
    EXPECT_EQ(edges.GetCount(), 6);

    // New elements are default edges.
    ASSERT_TRUE(edges.SetSize(8));
    EXPECT_EQ(edges[7].vertex0, -1);
    EXPECT_EQ(edges[7].vertex1, -2);
    // The default edge (-1, -2) is a descending key too, so it is appended at 8 although elements
    // 6 and 7 hold the same values.
    EXPECT_EQ(edges.AddUnique(TQRenderModelMeshEdge()), 8);
}

TEST(FillPoints, FindNearAtTheToleranceBoundary)
{
    ASSERT_EQ(GetPointTolerance(), 0.5f);
    TQArray<TQVector2> points;
    EXPECT_EQ(points.FindNear(TQVector2(0, 0)), -1);  // no record yet
    points.Add(TQVector2(10.0f, 10.0f));
    points.Add(TQVector2(20.0f, 20.0f));
    points.Add(TQVector2(20.25f, 20.0f));

    // Both differences are 0.49 while the straight distance is about 0.69: the tolerance applies
    // to each coordinate separately.
    EXPECT_EQ(points.FindNear(TQVector2(10.49f, 9.51f)), 0);
    EXPECT_EQ(points.FindNear(TQVector2(10.5f, 10.0f)), -1);  // exactly the tolerance: strict
    EXPECT_EQ(points.FindNear(TQVector2(10.0f, 9.5f)), -1);
    EXPECT_EQ(points.FindNear(TQVector2(20.2f, 20.0f)), 1);   // the first near point wins

    SetPointTolerance(1.0f);
    EXPECT_EQ(points.FindNear(TQVector2(10.5f, 10.0f)), 0);
    // The tolerance outlives the array, and the assertion at the top of this test expects 0.5
    // again on a repeated run.
    SetPointTolerance(0.5f);

    TQArray<TQVector2> copy;
    ASSERT_TRUE(copy.Copy(points));
    EXPECT_EQ(copy.FindNear(TQVector2(20.0f, 20.4f)), 1);
}

TEST(IndexLists, InsertSorted)
{
    TQArray<int> list;
    EXPECT_EQ(list.InsertSorted(5), 0);
    EXPECT_EQ(list.InsertSorted(1), 0);
    EXPECT_EQ(list.InsertSorted(3), 1);
    EXPECT_EQ(list.InsertSorted(9), 3);
    // An equal value goes behind those already present: in 1, 3, 5, 9 the new 5 lands at index 3,
    // and the next one at 4.
    EXPECT_EQ(list.InsertSorted(5), 3);
    EXPECT_EQ(list.InsertSorted(5), 4);

    // Values across the whole int32 range: the guess works in 64 bits.
    TQArray<int> wide;
    const int values[] = {INT32_MAX, INT32_MIN, 0, INT32_MAX - 1, INT32_MIN + 1, -5, 5, 1000000000, -1000000000, 0};
    std::vector<int> reference;
    for (int v : values) {
        ASSERT_GE(wide.InsertSorted(v), 0);
        reference.push_back(v);
    }
    Lcg random{99u};
    for (int32_t i = 0; i < 300; ++i) {
        const int v = random.Next(2000) - 1000;
        ASSERT_GE(wide.InsertSorted(v), 0);
        reference.push_back(v);
    }
    std::sort(reference.begin(), reference.end());
    ASSERT_EQ(wide.GetCount(), static_cast<int32_t>(reference.size()));
    for (int32_t i = 0; i < wide.GetCount(); ++i) EXPECT_EQ(wide[i], reference[i]) << i;
}

TEST(PointerEvents, AddCopiesThePointsAsValues)
{
    TQArray<TabletStatus> events;
    for (int32_t i = 0; i < 40; ++i) {
        TabletStatus e;
        e.position = VMPoint(i, -i);
        e.windowPosition = VMPoint(100 + i, 200 + i);
        e.x = i + 0.5f;
        e.pressure = 0.25f;
        e.ctrl = (i % 2) == 0;
        ASSERT_EQ(events.Add(e), i);
    }
    // After the array has grown and moved its elements, each point's view
    // still refers to its own fields.
    for (int32_t i = 0; i < 40; ++i) {
        const TabletStatus& e = events[i];
        EXPECT_EQ(e.position.GetAt(0), i);
        EXPECT_EQ(e.position.GetAt(1), -i);
        EXPECT_EQ(e.windowPosition.GetAt(0), 100 + i);
        EXPECT_EQ(e.x, i + 0.5f);
        EXPECT_EQ(e.ctrl, (i % 2) == 0);
    }
    // Removes ten elements from index 0, so the former element 10 moves to the front with its
    // window point (110, 210).
    events.RemoveAt(0, 10);
    EXPECT_EQ(events[0].position.GetAt(0), 10);
    EXPECT_EQ(events[0].windowPosition.GetAt(1), 210);
}

TEST(ScanEdges, InsertAtAndPlainCopies)
{
    EXPECT_EQ(sizeof(PathEdge), 12u);
    TQArray<PathEdge> row;
    const PathEdge a = {5, 9, 0};
    const PathEdge b = {1, 2, 1};
    EXPECT_EQ(row.InsertAt(0, a), 0);
    EXPECT_EQ(row.InsertAt(0, b), 0);
    EXPECT_EQ(row.InsertAt(4, a), 4);  // past the end: the gap holds zero edges
    ASSERT_EQ(row.GetCount(), 5);
    EXPECT_EQ(row[0].first, 1);
    EXPECT_EQ(row[1].last, 9);
    EXPECT_EQ(row[2].first, 0);
    EXPECT_EQ(row[2].turning, 0);
    EXPECT_EQ(row[4].last, 9);
}

