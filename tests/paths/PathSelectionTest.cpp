// The path selection values: validity, comparisons and the look-ups in a
// layer list.
#include <gtest/gtest.h>

#include "paths/LayerObjectPath.h"
#include "paths/PathSelection.h"
#include "tests/paths/PathTestSupport.h"

using namespace pathtest;

namespace {

// Layer 0 a raster layer; layer 1 a path layer with an open three-point
// path (sub-layer 0), a closed square (1) and a hidden open path (2).
class Document {
public:
    // Builds the two-layer list that the look-up, join and point tests index into, so layer,
    // sub-layer and point numbers in their tables refer to this order.
    Document()
    {
        LayerObjectDraw* raster = new LayerObjectDraw(&owner, "描画", 64, 64);
        LayerObjectPath* paths = new LayerObjectPath(&owner, "パス", 64, 64);
        paths->InsertSubLayer(0, MakePath(&owner, {TQVector2(0, 0), TQVector2(10, 0), TQVector2(20, 10)}, false, true));
        PathObject* square =
            MakePath(&owner, {TQVector2(0, 0), TQVector2(40, 0), TQVector2(40, 40), TQVector2(0, 40)}, true, false);
        // Curved handles on the first segment.
        square->points[0].cp.nextHandle = TQVector2(10, -10);
        // With the next handle above, segment 0 becomes a real cubic; the other sides keep their
        // handles on the anchors and so stay on their chords.
        square->points[1].cp.prevHandle = TQVector2(30, -10);
        paths->InsertSubLayer(1, square);
        PathObject* hidden = MakePath(&owner, {TQVector2(5, 5), TQVector2(9, 9)}, false, true);
        // MakePath leaves visibility alone, so the path is hidden here to give look-ups a
        // sub-layer they must skip unless told otherwise.
        hidden->visible = 0;
        paths->InsertSubLayer(2, hidden);
        // The casts give both elements one type, which the braced list needs to be deduced. The
        // fixture takes its own reference to each layer.
        for (LayerObject* layer : {static_cast<LayerObject*>(raster), static_cast<LayerObject*>(paths)}) {
            layer->Acquire();
            layers.Add(layer);
        }
    }
    // Gives back the references taken in the constructor. This body runs before the members are
    // destroyed, so the owner still exists during each Release.
    ~Document()
    {
        for (int32_t i = 0; i < layers.GetCount(); ++i) layers[i]->Release();
    }

    LayerOwner owner;
    TQArray<LayerObject*> layers;
};

} // namespace

TEST(PathSelection, ValidityAndEquality)
{
    EXPECT_TRUE(LayerIndex(0, -1).IsValid());
    // A path index needs a sub-layer, unlike the plain layer index above; a point of -1 is still
    // accepted below.
    EXPECT_FALSE(PathLayerIndex(0, -1, 0).IsValid());
    EXPECT_TRUE(PathLayerIndex(0, 0, -1).IsValid());
    // Equal by layer and sub-layer: the point is not compared.
    EXPECT_TRUE(PathLayerIndex(1, 2, 3).Equals(PathLayerIndex(1, 2, 7)));
    EXPECT_TRUE(PathLayerIndex(1, 2, 3).NotEquals(PathLayerIndex(1, 1, 3)));
    // Without a sub-layer an index equals nothing, not even one with identical values.
    EXPECT_FALSE(PathLayerIndex(1, -1, 3).Equals(PathLayerIndex(1, -1, 3)));

    const PathSelectStatus a(1, 2, 3, kPathPartSegment, 0.25);
    const PathSelectStatus b(1, 2, 3, kPathPartSegment, 0.75);
    // The two differ only in t (0.25 and 0.75), which is not part of the identity.
    EXPECT_TRUE(a.IsSamePart(b));
    EXPECT_FALSE(a.IsSamePart(PathSelectStatus(1, 2, 3, kPathPartAnchor, 0.25)));
    // Point, part and t all differ here; layer and sub-layer agree, and that is enough with true
    // as the second argument.
    EXPECT_TRUE(a.Compare(PathSelectStatus(1, 2, 9, kPathPartAnchor, 0), true));
    PathSelectStatus reset = a;
    reset.Reset();
    EXPECT_EQ(kPathPartNone, reset.part);
    // Two empty statuses do not count as the same part, so IsSamePart cannot serve as a test for
    // "both unset".
    EXPECT_FALSE(reset.IsSamePart(PathSelectStatus()));
    EXPECT_TRUE(reset.Differs(PathSelectStatus()));
    EXPECT_TRUE(PathSelectStatus().IsPointPart());
    EXPECT_TRUE(a.IsSegment());
    EXPECT_TRUE(PathSelectStatus(0, 0, -1, kPathPartPixels, 0).IsPart6());
}

TEST(PathSelection, LookUps)
{
    Document d;
    EXPECT_EQ(d.layers[1], LayerIndex(1, -1).GetLayer(d.layers));
    // The list holds layers 0 and 1, so index 2 is one past the end and gives null.
    EXPECT_EQ(nullptr, LayerIndex(2, -1).GetLayer(d.layers));
    EXPECT_EQ(d.layers[1]->GetSubLayer(0), LayerIndex(1, -1).GetSubLayer(d.layers));  // the current one
    EXPECT_EQ(nullptr, LayerIndex(0, 0).GetSubLayer(d.layers));
    EXPECT_EQ(nullptr, PathLayerIndex(0, 0, 0).GetPathLayer(d.layers));
    EXPECT_NE(nullptr, PathLayerIndex(1, 0, 0).GetPathLayer(d.layers));
    // The flag decides whether the hidden sub-layer 2 is returned.
    EXPECT_EQ(nullptr, PathLayerIndex(1, 2, 0).GetPathObject(d.layers, false));
    EXPECT_NE(nullptr, PathLayerIndex(1, 2, 0).GetPathObject(d.layers, true));
    // MakePath gives kPathHandleEnd to the first and last point of an open path: point 2 passes,
    // inner point 1 does not, and point 3 is past the end.
    EXPECT_TRUE(PathLayerIndex(1, 0, 2).IsKind3Point(d.layers));
    EXPECT_FALSE(PathLayerIndex(1, 0, 1).IsKind3Point(d.layers));
    EXPECT_TRUE(PathLayerIndex(1, 2, 0).IsKind3Point(d.layers));  // hidden ones included
    EXPECT_FALSE(PathLayerIndex(1, 0, 3).IsKind3Point(d.layers));
}

TEST(PathSelection, JoinTest)
{
    Document d;
    struct Case {
        const char* what;
        int32_t ownPoint, otherLayer, otherSubLayer, otherPoint;
        bool expected;
    };
    // The index names the path alone; Test receives the own point separately.
    const PathLayerIndex open(1, 0, -1);
    const Case cases[] = {
        {"own end, nothing else named", 0, -1, -1, -1, true},
        {"own inner point", 1, -1, -1, -1, false},
        {"the other sub-layer is the own one", 2, 1, 0, -1, false},
        {"another layer", 2, 0, 1, -1, false},
        {"the other path's end: hidden", 2, 1, 2, 0, false},
        {"the other path is closed", 2, 1, 1, 0, false},
        {"the other point without its layer", 2, -1, 1, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, open.Test(d.layers, c.ownPoint, c.otherLayer, c.otherSubLayer, c.otherPoint)) << c.what;
    }
    // Two open paths: make the hidden one visible and join to its end.
    d.layers[1]->GetSubLayer(2)->visible = 1;
    // Own point 2 and the other path's point 1 are both last points of open, visible paths. Point
    // 5 below does not exist.
    EXPECT_TRUE(open.Test(d.layers, 2, 1, 2, 1));
    EXPECT_FALSE(open.Test(d.layers, 2, 1, 2, 5));
    // A closed path has no ends.
    EXPECT_FALSE(PathLayerIndex(1, 1, -1).Test(d.layers, 0, -1, -1, -1));
}

TEST(PathSelection, PointsThatAStatusStandsFor)
{
    Document d;
    TQVector2Dbl at;
    struct Case {
        const char* what;
        PathSelectStatus status;
        int32_t point;
        double x, y;
    };
    // A segment is named by its start point and snaps to the nearer end. The square's segment 3 at
    // 0.7 wraps from point 3 to point 0; on the open path point 2 starts no segment, so the result
    // is -1 whatever t is.
    const Case cases[] = {
        {"an anchor", PathSelectStatus(1, 0, 1, kPathPartAnchor, 0), 1, 10, 0},
        {"part -1 counts as a point part", PathSelectStatus(1, 0, 2, kPathPartNone, 0), 2, 20, 10},
        {"a segment before its middle", PathSelectStatus(1, 0, 0, kPathPartSegment, 0.4), 0, 0, 0},
        {"a segment at t = 0.5: its end", PathSelectStatus(1, 0, 0, kPathPartSegment, 0.5), 1, 10, 0},
        {"the closing segment at t = 0.7: point 0", PathSelectStatus(1, 1, 3, kPathPartSegment, 0.7), 0, 0, 0},
        {"from the last point of an open path", PathSelectStatus(1, 0, 2, kPathPartSegment, 0.2), -1, 0, 0},
        {"the pixels", PathSelectStatus(1, 0, 0, kPathPartPixels, 0), -1, 0, 0},
        {"a point past the end", PathSelectStatus(1, 0, 3, kPathPartAnchor, 0), -1, 0, 0},
    };
    for (const Case& c : cases) {
        // Cleared per row so that a position left by the previous row cannot pass the checks.
        at = TQVector2Dbl(-1, -1);
        EXPECT_EQ(c.point, c.status.GetPoint(d.layers, at)) << c.what;
        // Rows expecting -1 carry placeholder coordinates that are not compared.
        if (c.point >= 0) {
            EXPECT_DOUBLE_EQ(c.x, at.x) << c.what;
            EXPECT_DOUBLE_EQ(c.y, at.y) << c.what;
        }
    }

    // PointAt: straight segments in single precision, curves as the cubic.
    ASSERT_TRUE(PathSelectStatus(1, 0, 1, kPathPartSegment, 0.5).PointAt(d.layers, at));
    // Halfway from (10, 0) to (20, 10).
    EXPECT_DOUBLE_EQ(15.0, at.x);
    EXPECT_DOUBLE_EQ(5.0, at.y);
    ASSERT_TRUE(PathSelectStatus(1, 1, 0, kPathPartSegment, 0.5).PointAt(d.layers, at));
    // At t = 0.5 the cubic weights are 1, 3, 3, 1 over 8: x = (0 + 30 + 90 + 40) / 8 = 20 and y =
    // (0 - 30 - 30 + 0) / 8 = -7.5.
    EXPECT_DOUBLE_EQ(20.0, at.x);
    EXPECT_DOUBLE_EQ(-7.5, at.y);
    ASSERT_TRUE(PathSelectStatus(1, 0, 2, kPathPartNone, 0.9).PointAt(d.layers, at));
    // For a point part t is ignored: 0.9 still gives the anchor of point 2.
    EXPECT_DOUBLE_EQ(20.0, at.x);
    // No segment leaves the last point of an open path, and the whole path below has no single
    // position, so both calls fail.
    EXPECT_FALSE(PathSelectStatus(1, 0, 2, kPathPartSegment, 0.5).PointAt(d.layers, at));
    EXPECT_FALSE(PathSelectStatus(1, 0, 0, kPathPartWhole, 0).PointAt(d.layers, at));
}
