// The path overlays in the document's frame buffer: each mode's overlay
// shown and hidden leaves every byte as it was, also after a re-render
// between, at other zooms, when the selection, the current path or the
// "current path only" option changed while the marks were drawn; what arms
// which overlay; the path selection set from a status.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PathDocumentSupportWin32.h"
#include "raster/surface/TQWin32DIB.h"

using namespace docwindowtest;

namespace {

class DocumentPathOverlays : public PathDocumentTest {
protected:
    // A 40 x 30 path document in a 200 x 150 view with two curved paths,
    // the first closed; the first path current.
    void MakeView()
    {
        MakePathCanvas(40, 30);
        first = AddPath({TQVector2(5, 5), TQVector2(30, 6), TQVector2(20, 25)}, true, -1, false);
        first->points[0].cp.nextHandle = TQVector2(15, 1);
        first->points[1].cp.prevHandle = TQVector2(24, 1);
        first->points[2].cp.prevHandle = TQVector2(24, 25);
        first->points[2].cp.nextHandle = TQVector2(6, 24);
        for (int32_t i = 0; i < 3; ++i) first->points[i].dirty = true;
        second = AddPath({TQVector2(33, 3), TQVector2(36, 27)}, false);
        second->points[1].selected = true;
        PathLayer(0)->Recount();
        ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
        doc().clientWidth = 200;
        doc().clientHeight = 150;
        ASSERT_TRUE(doc().CreateFrameBuffer());
        ASSERT_EQ(0, doc().SelectSubLayer(0, 0, false, false, true, false, true));
        ASSERT_EQ(first, doc().currentPathObject);
    }
    std::vector<uint32_t> Frame()
    {
        const uint32_t* bits = static_cast<const uint32_t*>(doc().frameBuffer->GetBits());
        return std::vector<uint32_t>(bits, bits + size_t(doc().frameBuffer->GetWidth()) *
                                                      doc().frameBuffer->GetHeight());
    }
    // Where two frames differ: the count and the bounds of the pixels.
    std::string Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        const int32_t w = doc().frameBuffer->GetWidth();
        int32_t n = 0, l = 1 << 30, t = 1 << 30, r = -1, bt = -1;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (a[i] == b[i]) continue;
            const int32_t x = int32_t(i % size_t(w)), y = int32_t(i / size_t(w));
            ++n;
            l = std::min(l, x);
            t = std::min(t, y);
            r = std::max(r, x);
            bt = std::max(bt, y);
        }
        if (n == 0) return "";
        return std::to_string(n) + " pixels in (" + std::to_string(l) + ", " + std::to_string(t) + ")-(" +
               std::to_string(r) + ", " + std::to_string(bt) + ")";
    }
    PathObject* first = nullptr;
    PathObject* second = nullptr;
};

} // namespace

TEST_F(DocumentPathOverlays, EveryModeShownAndHiddenLeavesTheFrameAsItWas)
{
    MakeView();
    const std::vector<uint32_t> clean = Frame();
    // tool: the overlay of its mode.
    const struct {
        int32_t tool;
        int32_t mode;
    } cases[] = {{0, 0}, {4, 0}, {12, 1}, {13, 1}, {15, 2}, {16, 2}, {18, 3}, {19, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_TRUE(doc().ShowPathOverlay(false, c.tool));
        EXPECT_TRUE(doc().pathOverlays[c.mode].armed);
        EXPECT_TRUE(doc().pathOverlays[c.mode].drawn);
        EXPECT_NE(clean, Frame()) << "the marks are there";
        doc().HidePathOverlays(false);
        EXPECT_FALSE(doc().pathOverlays[c.mode].armed);
        EXPECT_FALSE(doc().pathOverlays[c.mode].drawn);
        EXPECT_EQ(clean, Frame());
    }
    // From one mode to the next: the old overlay goes first.
    doc().ShowPathOverlay(false, 0);
    doc().ShowPathOverlay(false, 15);
    EXPECT_FALSE(doc().pathOverlays[0].drawn);
    EXPECT_TRUE(doc().pathOverlays[2].drawn);
    doc().ShowPathOverlay(false, 18);
    doc().HidePathOverlays(false);
    EXPECT_EQ(clean, Frame());
}

TEST_F(DocumentPathOverlays, ARenderBetweenKeepsTheMarksInStep)
{
    MakeView();
    const std::vector<uint32_t> clean = Frame();
    doc().ShowPathOverlay(false, 0);
    // The view is rendered again while the marks are shown: they are
    // taken out first and drawn again after.
    doc().RenderView(nullptr, VMRect(0, 0, 40, 30), true, true, false, false, true);
    EXPECT_TRUE(doc().pathOverlays[0].drawn);
    doc().UpdateViewLayout();
    EXPECT_TRUE(doc().pathOverlays[0].drawn);
    doc().HidePathOverlays(false);
    EXPECT_EQ(clean, Frame());
}

TEST_F(DocumentPathOverlays, WhatChangesWhileTheMarksAreShownDoesNotChangeTheirRemoval)
{
    MakeView();
    const std::vector<uint32_t> clean = Frame();
    // The selection moves while the control-point overlay is drawn: its
    // removal takes the old filled box.
    doc().pathSelection = PathSelectStatus(0, 0, 1, kPathPartAnchor, 0.0);
    doc().pathDragMode = 26;
    doc().pathMarkPoint = TQVector2Dbl(12.5, 14.5);
    doc().ShowPathOverlay(false, 0);
    doc().pathSelection = PathSelectStatus(0, 0, 2, kPathPartSegment, 0.5);
    doc().pathDragMode = -1;
    doc().HidePathOverlays(false);
    EXPECT_EQ(clean, Frame());

    // "カレントパスだけ表示" turned on while the selection overlay shows all
    // paths: the removal still covers them all.
    doc().ShowPathOverlay(false, 15);
    shell.currentPathOnly = true;
    second->points[0].selected = true;
    doc().HidePathOverlays(false);
    EXPECT_EQ(clean, Frame());
    // And showing the current path only draws it alone.
    doc().ShowPathOverlay(false, 15);
    EXPECT_EQ(0, doc().selectionOverlaySubLayer);
    doc().HidePathOverlays(false);
    EXPECT_EQ(clean, Frame());
    shell.currentPathOnly = false;

    // At another zoom (which shows the current tool's overlay again).
    doc().SetZoom(6);
    EXPECT_TRUE(doc().pathOverlays[0].drawn);
    doc().HidePathOverlays(false);
    const std::vector<uint32_t> zoomed = Frame();
    doc().ShowPathOverlay(false, 0);
    EXPECT_NE(zoomed, Frame());
    doc().HidePathOverlays(false);
    EXPECT_EQ(zoomed, Frame());
}

TEST_F(DocumentPathOverlays, WhatArmsWhichOverlay)
{
    MakeView();
    const std::vector<uint32_t> clean = Frame();
    // The fill overlay needs a closed path.
    ASSERT_EQ(0, doc().SelectSubLayer(0, 1, false, false, true, false, true));
    doc().ShowPathOverlay(false, 12);
    EXPECT_FALSE(doc().pathOverlays[1].armed);
    doc().HidePathOverlays(false);
    // A draw without subject does nothing, forced or not.
    doc().DrawPathEditOverlay(true, true, true);
    EXPECT_FALSE(doc().pathOverlays[0].drawn);
    EXPECT_EQ(clean, Frame());
    // A locked layer or the path view off: mode 4, nothing shown.
    PathLayer(0)->locked = 1;
    EXPECT_TRUE(doc().ShowPathOverlay(false, 0));
    for (int32_t m = 0; m < 4; ++m) EXPECT_FALSE(doc().pathOverlays[m].drawn) << m;
    PathLayer(0)->locked = 0;
    shell.pathView = false;
    doc().ShowPathOverlay(false, 15);
    for (int32_t m = 0; m < 4; ++m) EXPECT_FALSE(doc().pathOverlays[m].drawn) << m;
    shell.pathView = true;
    // A tool without path meaning: the bar's last path tool's mode.
    EXPECT_TRUE(doc().ShowPathOverlay(false, 14));
    EXPECT_TRUE(doc().pathOverlays[0].drawn) << "the last path tool, 0";
    doc().HidePathOverlays(false);
    EXPECT_EQ(clean, Frame());
}

TEST_F(DocumentPathOverlays, ThePathSelectionFromAStatus)
{
    MakeView();
    ASSERT_EQ(0, doc().SetPathSelectStatus(PathSelectStatus(0, 1, 1, kPathPartAnchor, 0.0), true));
    EXPECT_EQ(1, PathLayer(0)->GetCurrentSubLayer());
    EXPECT_EQ(second, doc().currentPathObject);
    EXPECT_EQ(1, doc().pathSelection.point);
    EXPECT_EQ(kPathPartAnchor, doc().pathSelection.part);
    // Not valid: layer, sub-layer and point go, part and t stay; the layer
    // itself is current.
    doc().pathSelection = PathSelectStatus(0, 1, 0, kPathPartSegment, 0.25);
    ASSERT_EQ(0, doc().SetPathSelectStatus(PathSelectStatus(0, -1, 3, kPathPartAnchor, 0.0), false));
    EXPECT_EQ(-1, doc().pathSelection.layer);
    EXPECT_EQ(-1, doc().pathSelection.subLayer);
    EXPECT_EQ(-1, doc().pathSelection.point);
    EXPECT_EQ(kPathPartSegment, doc().pathSelection.part);
    EXPECT_DOUBLE_EQ(0.25, doc().pathSelection.t);
    EXPECT_EQ(-1, PathLayer(0)->GetCurrentSubLayer());
}

// The sub-layer and path commands that change the current path object or
// take it out of the layer, their undo and their redo leave the path tool's
// marks on the path that is current then, and on no path when none is
// addressable: undoing the addition of a drawing brings the first path's
// marks back exactly (they stayed off until the tool was chosen again), and
// so does undoing 33028 where it removed the whole path (the same object
// came back current, its marks having gone with it); that removal and its
// redo make the path that takes its row current (it stayed current out of
// the layer, with no marks, while the panel showed the other row), and
// leave none of its marks behind.
TEST_F(DocumentPathOverlays, SubLayerCommandsUndoAndRedoKeepTheMarksOnTheCurrentPath)
{
    MakeView();
    shell.undoLimit = 100;
    shell.tool = 0;
    const VMRect whole(0, 0, doc().width, doc().height);
    // current: the sub-layer whose path is current, selected whole (what
    // the commands' records restore) before the command.
    const struct {
        const char* name;
        int32_t current;
        std::function<int32_t(DocumentWindow&)> run;
    } cases[] = {
        {"add a drawing", 0, [](DocumentWindow& d) { return d.AddDrawSubLayer(0, -1); }},
        {"duplicate", 0, [](DocumentWindow& d) { return d.DuplicateSubLayer(0, -1); }},
        {"delete", 0, [](DocumentWindow& d) { return d.DeleteSubLayer(0, -1, false); }},
        {"delete the last one", 1, [](DocumentWindow& d) { return d.DeleteSubLayer(0, -1, false); }},
        {"delete every point", 0, [](DocumentWindow& d) { return d.DeletePathPoint(); }},
        {"delete every point of the last one", 1, [](DocumentWindow& d) { return d.DeletePathPoint(); }},
        {"move down", 0, [](DocumentWindow& d) { return d.MoveCurrentSubLayer(33109); }},
        {"move to the top", 1, [](DocumentWindow& d) { return d.MoveCurrentSubLayer(33107); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathObject* start = c.current == 0 ? first : second;
        doc().HidePathOverlays(false);
        ASSERT_EQ(0, doc().SetPathSelectStatus(PathSelectStatus(0, c.current, -1, kPathPartWhole, 0.0), false));
        // The whole view rendered as the history's redraw renders it.
        ASSERT_LE(doc().CompositeLayers(whole, false, false, false), 0);
        doc().RenderView(nullptr, whole, true, true, true, false, true);
        ASSERT_TRUE(doc().ShowPathOverlay(false, -1));
        ASSERT_TRUE(doc().pathOverlays[0].drawn);
        const std::vector<uint32_t> marked = Frame();

        // The current path is the one of the layer's current row (none on
        // a drawing's), as the layer panel shows it.
        auto ofCurrentRow = [&]() { return PathLayer(0)->GetPathObject(PathLayer(0)->GetCurrentSubLayer(), false); };
        ASSERT_EQ(0, c.run(doc()));
        EXPECT_EQ(ofCurrentRow(), doc().currentPathObject);
        EXPECT_EQ(doc().IsCurrentPathSelected(), doc().pathOverlays[0].drawn);
        const std::vector<uint32_t> changed = Frame();
        ASSERT_TRUE(doc().Undo());
        EXPECT_EQ(start, doc().currentPathObject);
        EXPECT_TRUE(doc().pathOverlays[0].drawn);
        EXPECT_EQ("", Differences(marked, Frame()));
        ASSERT_TRUE(doc().Redo(false));
        EXPECT_EQ(ofCurrentRow(), doc().currentPathObject);
        EXPECT_EQ(doc().IsCurrentPathSelected(), doc().pathOverlays[0].drawn);
        EXPECT_EQ("", Differences(changed, Frame()));
        ASSERT_TRUE(doc().Undo());
        EXPECT_EQ(start, doc().currentPathObject);
        EXPECT_EQ("", Differences(marked, Frame()));
    }
}
