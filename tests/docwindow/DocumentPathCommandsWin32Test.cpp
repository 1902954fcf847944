// The Path menu's commands on the current path: inserting and deleting
// points, the handle and segment types, opening, closing, splitting and
// reversing a path, a path layer converted to drawing and back, and the
// brush, width, colour and taper commands. Each command is one undo step
// whose undo gives back the path as it was and whose redo gives the result
// again; a command whose render fails after it changed the path is rolled
// back and leaves no step.
#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "PathDocumentSupportWin32.h"
#include "core/TQMainHeap.h"
#include "document/BrushPressObject.h"
#include "tests/docwindow/DocumentToolsSupportWin32.h"

using namespace docwindowtest;

namespace {

// A path's points as comparable text: anchor, handles, type, straight,
// tapers, colour, brush and selection of each point.
std::string Describe(const PathObject* path)
{
    if (!path) return "(none)";
    std::string out;
    char line[256];
    for (int32_t i = 0; i < path->points.GetCount(); ++i) {
        const PathCPData& d = path->points[i];
        const PathCP& p = d.cp;
        snprintf(line, sizeof line, "%d: (%g,%g) <(%g,%g) >(%g,%g) h%d s%d t%d%d%d%d c%08X b%p p%p%s\n", i,
                 p.anchor.x, p.anchor.y, p.prevHandle.x, p.prevHandle.y, p.nextHandle.x, p.nextHandle.y,
                 p.handleType, p.straight ? 1 : 0, p.prevShape, p.prevExtent, p.nextShape, p.nextExtent, p.color,
                 static_cast<void*>(p.brush), static_cast<void*>(p.pressure), d.selected ? " sel" : "");
        out += line;
    }
    return out;
}

// Every path object of the first layer, bottom up.
std::string DescribeLayer(LayerObjectPath* layer)
{
    std::string out;
    for (int32_t i = 0; i < layer->GetSubLayerCount(); ++i) {
        out += "[" + std::to_string(i) + "]\n" + Describe(layer->GetPathObject(i, true));
    }
    return out;
}

class PathCommands : public PathDocumentTest {
protected:
    // A path layer with the path through the anchors current (its only
    // sub-layer unless more are added), rendered.
    PathObject* Make(std::vector<TQVector2> anchors, bool closed, bool straight = true)
    {
        MakePathCanvas(64, 48);
        PathObject* path = AddPath(anchors, closed, -1, straight);
        EXPECT_EQ(0, doc().RenderSubLayers(0, true, false));
        EXPECT_EQ(0, doc().SelectSubLayer(0, PathLayer(0)->GetSubLayerCount() - 1, false, true, true, false, true));
        return path;
    }
    void Select(int32_t point, int32_t part)
    {
        doc().pathSelection = PathSelectStatus(0, doc().currentPathIndex.subLayer, point, part, 0.0);
    }
    PathObject* Current() { return PathAt(0, doc().currentPathIndex.subLayer); }

    // Runs a command: one step; undo gives back the layer as it was, redo the
    // result again (compared as text).
    void ExpectUndoRedo(const std::function<int32_t()>& command, const char* what)
    {
        const std::string before = DescribeLayer(PathLayer(0));
        const int32_t steps = Steps();
        ASSERT_EQ(0, command()) << what;
        const std::string after = DescribeLayer(PathLayer(0));
        EXPECT_NE(before, after) << what;
        EXPECT_EQ(steps + 1, Steps()) << what;
        ASSERT_TRUE(doc().Undo()) << what;
        EXPECT_EQ(before, DescribeLayer(PathLayer(0))) << what;
        ASSERT_TRUE(doc().Redo(false)) << what;
        EXPECT_EQ(after, DescribeLayer(PathLayer(0))) << what;
    }
};

} // namespace

TEST_F(PathCommands, InsertingSplitsTheSelectedSegmentInTheMiddle)
{
    PathObject* path = Make({TQVector2(0, 0), TQVector2(10, 0), TQVector2(10, 10)}, false);
    Select(0, kPathPartSegment);
    ExpectUndoRedo([&] { return doc().InsertPathPoint(); }, "straight");
    path = Current();
    ASSERT_EQ(4, path->points.GetCount());
    const PathCP& added = path->points[1].cp;
    EXPECT_EQ(5.0f, added.anchor.x);
    EXPECT_EQ(0.0f, added.anchor.y);
    EXPECT_EQ(0.0f, added.prevHandle.x);
    EXPECT_EQ(0.0f, added.nextHandle.x);
    EXPECT_TRUE(added.straight) << "copied from the segment's start";
    EXPECT_EQ(kPathHandleSmooth, added.handleType);
    EXPECT_EQ(1, doc().pathSelection.point);
    EXPECT_EQ(kPathPartAnchor, doc().pathSelection.part);

    // The last point of an open path has no segment.
    Select(3, kPathPartSegment);
    EXPECT_FALSE(doc().CanInsertPathPoint());
    EXPECT_EQ(-1, doc().InsertPathPoint());
}

TEST_F(PathCommands, InsertingIntoTheClosingSegmentAppendsThePoint)
{
    Make({TQVector2(8, 8), TQVector2(40, 8), TQVector2(40, 40), TQVector2(8, 40)}, true, false);
    Select(3, kPathPartSegment);
    ExpectUndoRedo([&] { return doc().InsertPathPoint(); }, "closing segment");
    ASSERT_EQ(5, Current()->points.GetCount());
    EXPECT_EQ(4, doc().pathSelection.point);
    // Handles on the anchors: the curve is the straight line, split at 8, 24.
    EXPECT_NEAR(8.0f, Current()->points[4].cp.anchor.x, 1e-4);
    EXPECT_NEAR(24.0f, Current()->points[4].cp.anchor.y, 1e-4);
}

TEST_F(PathCommands, DeletingMergesTheNeighboursOrRemovesThePath)
{
    struct Case {
        const char* what;
        std::vector<TQVector2> anchors;
        bool closed;
        int32_t point, part;
        int32_t pointsLeft;  // -1: the path object is gone
    } cases[] = {
        {"open 2 points", {TQVector2(4, 4), TQVector2(30, 4)}, false, 0, kPathPartAnchor, -1},
        {"closed 2 points", {TQVector2(4, 4), TQVector2(30, 30)}, true, 1, kPathPartAnchor, 1},
        {"open start", {TQVector2(4, 4), TQVector2(20, 4), TQVector2(30, 20), TQVector2(4, 30)}, false, 0,
         kPathPartAnchor, 3},
        {"collinear middle", {TQVector2(4, 4), TQVector2(20, 4), TQVector2(36, 4)}, false, 1, kPathPartAnchor, 2},
        {"whole path", {TQVector2(4, 4), TQVector2(20, 4), TQVector2(36, 4)}, false, -1, kPathPartWhole, -1},
        {"closed segment", {TQVector2(4, 4), TQVector2(40, 4), TQVector2(40, 40), TQVector2(4, 40)}, true, 1,
         kPathPartSegment, 2},
        {"open end segment", {TQVector2(4, 4), TQVector2(20, 4), TQVector2(30, 20), TQVector2(4, 30)}, false, 2,
         kPathPartSegment, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
        Make(c.anchors, c.closed);
        Select(c.point, c.part);
        ExpectUndoRedo([&] { return doc().DeletePathPoint(); }, c.what);
        PathObject* left = PathAt(0, 0);
        if (c.pointsLeft < 0) {
            EXPECT_EQ(0, PathLayer(0)->GetSubLayerCount());
            continue;
        }
        ASSERT_NE(nullptr, left);
        ASSERT_EQ(c.pointsLeft, left->points.GetCount());
        EXPECT_EQ(kPathPartWhole, doc().pathSelection.part);
        if (std::string(c.what) == "closed 2 points") {
            EXPECT_EQ(0.0f, left->points[0].cp.prevHandle.x);
            EXPECT_EQ(0.0f, left->points[0].cp.nextHandle.y);
            EXPECT_FALSE(left->points[0].cp.straight);
        } else if (std::string(c.what) == "open start") {
            EXPECT_EQ(20.0f, left->points[0].cp.anchor.x);
            EXPECT_EQ(kPathHandleEnd, left->points[0].cp.handleType);
        } else if (std::string(c.what) == "collinear middle") {
            EXPECT_TRUE(left->points[0].cp.straight);
            EXPECT_EQ(36.0f, left->points[1].cp.anchor.x);
        } else if (std::string(c.what) == "open end segment") {
            EXPECT_EQ(kPathHandleEnd, left->points[1].cp.handleType) << "the new end";
        }
    }
}

TEST_F(PathCommands, HandleAndSegmentTypes)
{
    // A segment from point 0 of an open path: the end point keeps its type.
    PathObject* path = Make({TQVector2(4, 4), TQVector2(20, 4), TQVector2(30, 20), TQVector2(4, 30)}, false);
    Select(0, kPathPartSegment);
    EXPECT_FALSE(doc().CanSetPathHandleType(kPathHandleSharp)) << "point 1 is sharp already";
    ExpectUndoRedo([&] { return doc().SetPathHandleType(kPathHandleSmooth); }, "smooth");
    path = Current();
    EXPECT_EQ(kPathHandleEnd, path->points[0].cp.handleType);
    EXPECT_EQ(kPathHandleSmooth, path->points[1].cp.handleType);
    EXPECT_EQ(kPathHandleSharp, path->points[2].cp.handleType);
    EXPECT_EQ(-1, doc().SetPathHandleType(kPathHandleSmooth)) << "nothing left to change";
    // An end point selected: no target.
    Select(3, kPathPartAnchor);
    EXPECT_FALSE(doc().CanSetPathHandleType(kPathHandleSymmetric));

    document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
    Make({TQVector2(0, 0), TQVector2(9, 0), TQVector2(9, 9)}, false);
    Select(0, kPathPartSegment);
    EXPECT_FALSE(doc().CanSetPathSegmentType(true));
    ExpectUndoRedo([&] { return doc().SetPathSegmentType(false); }, "curve");
    path = Current();
    EXPECT_FALSE(path->points[0].cp.straight);
    EXPECT_NEAR(3.0f, path->points[0].cp.nextHandle.x, 1e-4);
    EXPECT_NEAR(6.0f, path->points[1].cp.prevHandle.x, 1e-4);
    ExpectUndoRedo([&] { return doc().SetPathSegmentType(true); }, "straight again");
    EXPECT_TRUE(Current()->points[0].cp.straight);
}

TEST_F(PathCommands, OpeningClosingAndReversing)
{
    // A closed 4-point path opened at point 2: 2, 3, 0, 1, 2.
    Make({TQVector2(4, 4), TQVector2(40, 4), TQVector2(40, 40), TQVector2(4, 40)}, true);
    Select(2, kPathPartAnchor);
    ExpectUndoRedo([&] { return doc().OpenPath(); }, "open at 2");
    PathObject* path = Current();
    ASSERT_EQ(5, path->points.GetCount());
    EXPECT_EQ(40.0f, path->points[0].cp.anchor.y);
    EXPECT_EQ(4.0f, path->points[2].cp.anchor.y);
    EXPECT_EQ(40.0f, path->points[4].cp.anchor.x);
    EXPECT_EQ(kPathHandleEnd, path->points[0].cp.handleType);
    EXPECT_EQ(kPathHandleEnd, path->points[4].cp.handleType);
    EXPECT_EQ(kPathPartWhole, doc().pathSelection.part);
    EXPECT_EQ(-1, doc().OpenPath()) << "already open";

    // Closing with nothing selected merges the two ends halfway.
    ExpectUndoRedo([&] { return doc().ClosePath(); }, "merge");
    path = Current();
    ASSERT_EQ(4, path->points.GetCount());
    EXPECT_TRUE(path->IsClosed());
    EXPECT_EQ(40.0f, path->points[0].cp.anchor.x);
    EXPECT_EQ(40.0f, path->points[0].cp.anchor.y);
    EXPECT_EQ(kPathHandleSharp, path->points[0].cp.handleType);

    // Closing with the first point selected keeps every point and starts at
    // the old last one.
    document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
    Make({TQVector2(4, 4), TQVector2(20, 4), TQVector2(30, 20)}, false);
    Select(0, kPathPartAnchor);
    ExpectUndoRedo([&] { return doc().ClosePath(); }, "join");
    path = Current();
    ASSERT_EQ(3, path->points.GetCount());
    EXPECT_EQ(30.0f, path->points[0].cp.anchor.x);
    EXPECT_EQ(4.0f, path->points[1].cp.anchor.x);

    // Reversing twice gives the same points back.
    document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
    path = Make({TQVector2(4, 4), TQVector2(20, 4), TQVector2(30, 20), TQVector2(4, 30)}, false, false);
    path->points[0].cp.nextShape = 2;
    path->points[3].cp.prevShape = 1;
    const std::string original = Describe(path);
    ExpectUndoRedo([&] { return doc().ReversePath(); }, "reverse");
    path = Current();
    EXPECT_EQ(4.0f, path->points[0].cp.anchor.x);
    EXPECT_EQ(30.0f, path->points[0].cp.anchor.y);
    EXPECT_EQ(1, path->points[0].cp.nextShape);
    EXPECT_EQ(kPathHandleEnd, path->points[0].cp.handleType);
    ASSERT_EQ(0, doc().ReversePath());
    EXPECT_EQ(original, Describe(Current()));
}

TEST_F(PathCommands, SplittingAtAPointOrASegment)
{
    // An open 6-point path split at its middle segment: 3, 2 and 3 points,
    // the 2-point piece selected.
    Make({TQVector2(4, 4), TQVector2(12, 4), TQVector2(20, 4), TQVector2(28, 4), TQVector2(36, 4), TQVector2(44, 4)},
         false);
    Select(2, kPathPartSegment);
    ExpectUndoRedo([&] { return doc().SplitPath(); }, "middle segment");
    ASSERT_EQ(3, PathLayer(0)->GetSubLayerCount());
    EXPECT_EQ(3, PathAt(0, 0)->points.GetCount()) << "the last piece";
    EXPECT_EQ(2, PathAt(0, 1)->points.GetCount()) << "the segment";
    EXPECT_EQ(3, PathAt(0, 2)->points.GetCount()) << "the first piece";
    EXPECT_EQ(1, doc().currentPathIndex.subLayer);
    EXPECT_EQ(kPathHandleEnd, PathAt(0, 1)->points[0].cp.handleType);

    // A closed path: refused at a point; at a segment an open path of all
    // points and the segment, which is selected.
    document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
    Make({TQVector2(4, 4), TQVector2(40, 4), TQVector2(40, 40), TQVector2(4, 40)}, true);
    Select(1, kPathPartAnchor);
    EXPECT_FALSE(doc().CanSplitPath());
    EXPECT_EQ(-1, doc().SplitPath());
    Select(1, kPathPartSegment);
    ExpectUndoRedo([&] { return doc().SplitPath(); }, "closed segment");
    ASSERT_EQ(2, PathLayer(0)->GetSubLayerCount());
    EXPECT_EQ(2, PathAt(0, 0)->points.GetCount());
    EXPECT_EQ(4, PathAt(0, 1)->points.GetCount()) << "every point, starting after the segment";
    EXPECT_EQ(40.0f, PathAt(0, 1)->points[0].cp.anchor.y);
    EXPECT_EQ(0, doc().currentPathIndex.subLayer);
    EXPECT_FALSE(PathAt(0, 1)->IsClosed());
}

TEST_F(PathCommands, AFailedRenderRollsTheCommandBack)
{
    struct Case {
        const char* what;
        std::function<int32_t(DocumentWindow&)> run;
        int32_t point, part;
    } cases[] = {
        {"insert", [](DocumentWindow& d) { return d.InsertPathPoint(); }, 0, kPathPartSegment},
        {"delete", [](DocumentWindow& d) { return d.DeletePathPoint(); }, 1, kPathPartAnchor},
        {"handle", [](DocumentWindow& d) { return d.SetPathHandleType(kPathHandleSmooth); }, 1, kPathPartAnchor},
        {"curve", [](DocumentWindow& d) { return d.SetPathSegmentType(false); }, 0, kPathPartSegment},
        {"open", [](DocumentWindow& d) { return d.OpenPath(); }, 1, kPathPartAnchor},
        {"reverse", [](DocumentWindow& d) { return d.ReversePath(); }, 1, kPathPartAnchor},
        {"split", [](DocumentWindow& d) { return d.SplitPath(); }, 1, kPathPartSegment},
        {"colour", [](DocumentWindow& d) { return d.ApplyColorToPath(33128); }, 1, kPathPartAnchor},
        {"taper", [](DocumentWindow& d) { return d.SetPathPressure(33198); }, 1, kPathPartAnchor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
        Make({TQVector2(4, 4), TQVector2(40, 4), TQVector2(40, 40), TQVector2(4, 40)}, true);
        Select(c.point, c.part);
        const std::string before = DescribeLayer(PathLayer(0));
        int32_t result = 0;
        {
            // The snapshots and records pass, the pixel blocks do not.
            HeapScope scope;
            scope.heap.refuseFrom = 4096;
            result = c.run(doc());
        }
        EXPECT_EQ(2, result) << "the render's failure";
        EXPECT_EQ(before, DescribeLayer(PathLayer(0))) << "rolled back";
        EXPECT_EQ(0, Steps());
    }
}

TEST_F(PathCommands, ConvertingToDrawingAndBack)
{
    Make({TQVector2(4, 4), TQVector2(40, 4), TQVector2(40, 40)}, true);
    EXPECT_EQ(0, doc().ConvertToDrawLayer(-1));
    EXPECT_TRUE(PathLayer(0)->converted);
    EXPECT_EQ(-1, doc().ConvertToDrawLayer(-1)) << "no path layer now";
    EXPECT_EQ(1, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_FALSE(PathLayer(0)->converted);
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_TRUE(PathLayer(0)->converted);

    // Reverting re-renders from the paths; undo brings the drawing's pixels
    // and the flag back.
    // (Inside the triangle, away from its stroke.)
    Paint(PathLayer(0), VMRect(30, 10, 34, 14), 0xFF0000FFu);
    EXPECT_EQ(0xFF0000FFu, PixelOf(PathLayer(0), 32, 12));
    EXPECT_EQ(0, doc().RevertToPathLayer(-1, false));
    EXPECT_FALSE(PathLayer(0)->converted);
    EXPECT_EQ(0u, PixelOf(PathLayer(0), 32, 12)) << "rendered from the paths";
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(PathLayer(0)->converted);
    EXPECT_EQ(0xFF0000FFu, PixelOf(PathLayer(0), 32, 12));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_FALSE(PathLayer(0)->converted);
    EXPECT_EQ(-1, doc().RevertToPathLayer(-1, false)) << "not converted";
}

TEST_F(PathCommands, AFailedRevertKeepsTheLayerConverted)
{
    Make({TQVector2(4, 4), TQVector2(40, 4), TQVector2(40, 40)}, true);
    ASSERT_EQ(0, doc().ConvertToDrawLayer(-1));
    const int32_t steps = Steps();
    int32_t result = 0;
    {
        HeapScope scope;
        scope.heap.refuseFrom = 4096;
        result = doc().RevertToPathLayer(-1, false);
    }
    EXPECT_GT(result, 0);
    EXPECT_TRUE(PathLayer(0)->converted);
    EXPECT_EQ(steps, Steps());
}

TEST_F(PathCommands, BrushAndWidth)
{
    // No selection on the path: every point, the open path's last one too.
    PathObject* path = Make({TQVector2(4, 4), TQVector2(40, 4), TQVector2(40, 40)}, false);
    Select(-1, kPathPartWhole);
    ASSERT_TRUE(doc().CanApplyBrushToPath());
    ExpectUndoRedo([&] { return doc().ApplyBrushToPath(33127); }, "brush");
    path = Current();
    PathBrushObject* applied = path->points[0].cp.brush;
    EXPECT_NE(brush, applied);
    EXPECT_EQ(applied, path->points[2].cp.brush);
    EXPECT_FALSE(doc().CanApplyBrushToPath()) << "the same brush again";

    // The last point's segment of an open path: nothing for the brush
    // commands.
    Select(2, kPathPartSegment);
    for (int32_t id : {33137, 33138, 33139, 33140}) EXPECT_FALSE(doc().CanScalePathWidth(id)) << id;
    EXPECT_FALSE(doc().CanGetBrushFromPath());
    EXPECT_EQ(-1, doc().GetBrushFromPath());

    // A circle brush of size 60, minimum 10, doubled: 100 and 20; again only
    // the minimum changes; at both limits the command is off.
    Select(0, kPathPartSegment);
    PathBrushObject* big = new PathBrushObject(*brush);
    big->Acquire();
    big->size = 60.0f;
    big->minSize = 10.0f;
    path->points[0].cp.SetBrush(big);
    big->Release();
    ExpectUndoRedo([&] { return doc().ScalePathWidth(33137); }, "double");
    EXPECT_EQ(100.0f, Current()->points[0].cp.brush->size);
    EXPECT_EQ(20.0f, Current()->points[0].cp.brush->minSize);
    ASSERT_EQ(0, doc().ScalePathWidth(33137));
    EXPECT_EQ(40.0f, Current()->points[0].cp.brush->minSize);
    ASSERT_EQ(0, doc().ScalePathWidth(33137));
    ASSERT_EQ(0, doc().ScalePathWidth(33137));
    EXPECT_EQ(100.0f, Current()->points[0].cp.brush->minSize);
    EXPECT_FALSE(doc().CanScalePathWidth(33137));

    // Halving a pattern brush of size 1.5 stops at its least size 1.
    PathBrushObject* pattern = new PathBrushObject(*brush);
    pattern->Acquire();
    pattern->tipType = kBrushTipPattern;
    pattern->size = 1.5f;
    pattern->minSize = 0.0f;
    Current()->points[0].cp.SetBrush(pattern);
    pattern->Release();
    ASSERT_EQ(0, doc().ScalePathWidth(33140));
    EXPECT_EQ(1.0f, Current()->points[0].cp.brush->size);

    // Getting the brush loads the segment's brush into the settings.
    ASSERT_TRUE(doc().CanGetBrushFromPath());
    EXPECT_EQ(0, doc().GetBrushFromPath());
    ASSERT_EQ(1u, shell.brushSizesLoaded.size());
    EXPECT_EQ(1.0f, shell.brushSizesLoaded[0]);
}

TEST_F(PathCommands, ColourAndTaper)
{
    // A segment selected: both its ends take the colour; a point: only it.
    Make({TQVector2(4, 4), TQVector2(40, 4), TQVector2(40, 40), TQVector2(4, 40)}, false);
    shell.activeColor = 0xFF112233u;
    Select(1, kPathPartSegment);
    ExpectUndoRedo([&] { return doc().ApplyColorToPath(33128); }, "segment colour");
    EXPECT_EQ(0xFFFF0000u, Current()->points[0].cp.color);
    EXPECT_EQ(0xFF112233u, Current()->points[1].cp.color);
    EXPECT_EQ(0xFF112233u, Current()->points[2].cp.color);
    EXPECT_EQ(0xFFFF0000u, Current()->points[3].cp.color);
    EXPECT_FALSE(doc().CanApplyColorToPath(33128));
    Select(3, kPathPartAnchor);
    shell.otherColor = 0xFF445566u;
    ExpectUndoRedo([&] { return doc().ApplyColorToPath(33129); }, "point colour");
    EXPECT_EQ(0xFF445566u, Current()->points[3].cp.color);
    EXPECT_EQ(0xFF112233u, Current()->points[2].cp.color);

    // Extents are only set on sides that have a shape.
    Select(1, kPathPartAnchor);
    EXPECT_FALSE(doc().CanSetPathPressure(33201));
    ExpectUndoRedo([&] { return doc().SetPathPressure(33199); }, "thin");
    EXPECT_EQ(2, Current()->points[1].cp.prevShape);
    EXPECT_EQ(2, Current()->points[1].cp.nextShape);
    ExpectUndoRedo([&] { return doc().SetPathPressure(33203); }, "whole");
    EXPECT_EQ(2, Current()->points[1].cp.prevExtent);
    EXPECT_EQ(2, Current()->points[1].cp.nextExtent);
    // Point 0 of an open path has no previous side.
    Select(0, kPathPartAnchor);
    EXPECT_FALSE(doc().CanSetPathPressure(33184));
    EXPECT_EQ(-1, doc().SetPathPressure(33184));

    // On a closed path it has: the closing segment's side.
    document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
    Make({TQVector2(4, 4), TQVector2(40, 4), TQVector2(40, 40)}, true);
    Select(0, kPathPartAnchor);
    ExpectUndoRedo([&] { return doc().SetPathPressure(33184); }, "closed previous side");
    EXPECT_EQ(1, Current()->points[0].cp.prevShape);
    EXPECT_EQ(0, Current()->points[0].cp.nextShape);
}
