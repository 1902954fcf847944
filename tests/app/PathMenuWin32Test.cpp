// The Path menu on a document: the enable rule of every one of its ids in
// each path-tool mode, and Execute sending a command to the current path
// or to the selection's twin by the mode, with the commands that run in
// Execute itself (picking a point's colour, deselecting).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "paths/commands/PathCommandProcess.h"
#include "tests/docwindow/PathDocumentSupportWin32.h"

using namespace docwindowtest;

namespace {

std::set<int32_t> Range(int32_t first, int32_t last)
{
    std::set<int32_t> ids;
    for (int32_t id = first; id <= last; ++id) ids.insert(id);
    return ids;
}

std::set<int32_t> Join(std::initializer_list<std::set<int32_t>> parts)
{
    std::set<int32_t> ids;
    for (const std::set<int32_t>& p : parts) ids.insert(p.begin(), p.end());
    return ids;
}

// A path layer holding an open square (sub-layer 0) and a closed square
// (sub-layer 1), straight, sharp, red, with the test brush; the closed one
// current.
class PathMenu : public PathDocumentTest {
protected:
    void SetUp() override
    {
        PathDocumentTest::SetUp();
        MakePathCanvas(64, 32);
        open = AddPath({TQVector2(4, 4), TQVector2(20, 4), TQVector2(20, 20), TQVector2(4, 20)}, false);
        closed = AddPath({TQVector2(28, 4), TQVector2(44, 4), TQVector2(44, 20), TQVector2(28, 20)}, true);
        ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
        Current(1);
    }
    void Current(int32_t sub)
    {
        ASSERT_EQ(0, doc().SelectSubLayer(0, sub, false, true, true, false, true));
    }
    void Select(int32_t sub, int32_t point, int32_t part)
    {
        doc().pathSelection = PathSelectStatus(0, sub, point, part, 0.0);
    }
    // The enabled ids of the menu.
    std::set<int32_t> Enabled()
    {
        std::set<int32_t> ids;
        int32_t count = 0;
        const CommandNameEntry* commands = PathCommandProcess::GetCommands(&count);
        for (int32_t i = 0; i < count; ++i) {
            if (PathCommandProcess::IsEnabled(&doc(), commands[i].id)) ids.insert(commands[i].id);
        }
        return ids;
    }
    int32_t Run(int32_t id) { return PathCommandProcess(id).Execute(&doc()); }

    PathObject* open = nullptr;
    PathObject* closed = nullptr;
};

std::string Show(const std::set<int32_t>& ids)
{
    std::string out;
    for (int32_t id : ids) out += std::to_string(id) + " ";
    return out;
}

} // namespace

TEST_F(PathMenu, EveryIdFollowsTheRulesOfEachMode)
{
    const std::set<int32_t> adds = {33224, 33230};
    // Filling all regions asks its dialog first: on in every editing mode.
    const std::set<int32_t> fillAll = {33205};
    // Everything the addressable current path allows whatever is selected.
    const std::set<int32_t> base = {33112, 33250, 33028, 33130, 33131, 33032, 33209, 33207, 33095, 33211};
    // Red points of the test brush, no tapers: every brush, width and colour
    // command changes something; only shapes other than "none" can be set.
    const std::set<int32_t> attributes =
        Join({{33127, 33132, 33128, 33129}, Range(33137, 33140), Range(33198, 33200)});
    const std::set<int32_t> fills = Join({Range(33061, 33065), Range(33079, 33084), {33034}});

    struct Case {
        const char* what;
        int32_t tool;
        bool pathView;
        int32_t current, point, part;  // the current sub-layer and the selection on it
        std::set<int32_t> enabled;
    } cases[] = {
        // A segment of the closed path: insert, split, both sides' tapers, the
        // handle types it does not have, the curve, the fills; the sub-layer
        // can move up (and to the top); the selected segment and the whole
        // path can be hidden.
        {"closed, segment", kToolBrush, true, 1, 1, kPathPartSegment,
         Join({adds, fillAll, base, attributes, fills, Range(33184, 33186), Range(33191, 33193),
               {33040, 33046, 33047, 33055, 33030, 33107, 33108, 33142, 33243, 33245}})},
        {"closed, segment, fill tool", kToolBucket, true, 1, 1, kPathPartSegment,
         Join({adds, fillAll, base, attributes, fills, Range(33184, 33186), Range(33191, 33193),
               {33040, 33046, 33047, 33055, 33030, 33107, 33108, 33142, 33243, 33245}})},
        // The first point of the open path: no previous side, no handle type
        // (an end point), no segment, no split; close; moves down only.
        {"open, end point", kToolLine, true, 0, 0, kPathPartAnchor,
         Join({adds, fillAll, base, attributes, Range(33191, 33193), {33036, 33109, 33110, 33142, 33245}})},
        // A middle point of the open path: split there.
        {"open, middle point", kToolBrush, true, 0, 2, kPathPartAnchor,
         Join({adds, fillAll, base, attributes, Range(33184, 33186), Range(33191, 33193),
               {33046, 33047, 33036, 33030, 33109, 33110, 33142, 33245}})},
        // The last segment of the open path does not exist: nothing on it.
        {"open, last segment", kToolBrush, true, 0, 3, kPathPartSegment,
         Join({adds, fillAll, base, Range(33198, 33200), Range(33184, 33186), {33128, 33129, 33036, 33109, 33110, 33142, 33245}})},
        // No path mode (the hand scroll): the sub-layer moves only. In the
        // open-path cases the whole path can be hidden (a shown segment).
        {"no path mode", kToolHandScroll, true, 1, 1, kPathPartSegment, Join({adds, {33107, 33108}})},
        // Paths not shown: only the two add commands.
        {"paths off", kToolBrush, false, 1, 1, kPathPartSegment, adds},
        // The transform and selection tools without any selected point.
        {"transform", kToolTransform, true, 1, 1, kPathPartSegment, adds},
        {"selection", kToolLasso, true, 1, 1, kPathPartSegment, Join({adds, fillAll})},
    };
    for (const Case& c : cases) {
        shell.tool = c.tool;
        shell.pathView = c.pathView;
        Current(c.current);
        Select(c.current, c.point, c.part);
        EXPECT_EQ(Show(c.enabled), Show(Enabled())) << c.what;
    }

    // Two neighbouring selected points of the closed path under a selection
    // tool: the attribute commands, picking a colour, the fill type and
    // area, hiding it or the open path, the crossing paths, the
    // intersections and deselecting; under the transform tools only hiding
    // and deselecting.
    closed->points[1].selected = closed->points[2].selected = true;
    closed->CountSelected();
    PathLayer(0)->Recount();
    shell.pathView = true;
    shell.tool = kToolLasso;
    // The selected segment and the whole path can be hidden (no segment is
    // hidden yet, so neither can be shown).
    const std::set<int32_t> onSelection =
        Join({adds, fillAll, attributes, fills, Range(33184, 33186), Range(33191, 33193),
              {33130, 33131, 33211, 33032, 33046, 33047, 33055, 33095, 33142, 33207, 33112, 33250},
              {33040, 33028, 33030, 33209, 33107, 33108}, {33243, 33245}});
    EXPECT_EQ(Show(onSelection), Show(Enabled()));
    shell.tool = kToolTransform;
    EXPECT_EQ(Show(Join({adds, {33211, 33095, 33142}})), Show(Enabled()));

    // Filled: the fill colour commands too. Both paths selected: nothing
    // else to hide. A hidden layer offers no intersections.
    shell.tool = kToolLasso;
    closed->fillKind = kPathFillSolid;
    EXPECT_EQ(Show(Join({onSelection, {33236, 33237, 33239, 33241}})), Show(Enabled()));
    closed->fillKind = kPathFillNone;
    open->points[1].selected = true;
    open->CountSelected();
    PathLayer(0)->Recount();
    EXPECT_FALSE(PathCommandProcess::IsEnabled(&doc(), 33142));
    shell.tool = kToolTransform;
    EXPECT_FALSE(PathCommandProcess::IsEnabled(&doc(), 33142));
    EXPECT_TRUE(PathCommandProcess::IsEnabled(&doc(), 33095));
    shell.tool = kToolLasso;
    doc().layers[0]->visible = 0;
    EXPECT_FALSE(PathCommandProcess::IsEnabled(&doc(), 33112));
    EXPECT_FALSE(PathCommandProcess::IsEnabled(&doc(), 33250));
    EXPECT_TRUE(PathCommandProcess::IsEnabled(&doc(), 33207));
}

TEST_F(PathMenu, HidingUnderTheTransformToolsIsOneStep)
{
    closed->points[0].selected = true;
    closed->CountSelected();
    PathLayer(0)->Recount();
    shell.tool = kToolTransform;
    EXPECT_EQ(0, Run(33142));
    EXPECT_FALSE(open->visible);
    EXPECT_TRUE(closed->visible);
    EXPECT_EQ(0, Run(33095));
    EXPECT_FALSE(closed->visible);
    EXPECT_EQ(2, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(closed->visible);
    EXPECT_FALSE(open->visible);
}

TEST_F(PathMenu, TheSelectionsPointAndStructureRules)
{
    // Insert, delete, close, split, join, new layer and the four moves
    // under a selection tool, by the points selected on the open square
    // (sub-layer 0) and the closed one (1).
    const std::set<int32_t> ids = {33040, 33028, 33036, 33030, 33038, 33209, 33107, 33108, 33109, 33110};
    struct Case {
        const char* what;
        std::initializer_list<int32_t> open, closed;
        std::set<int32_t> enabled;
    } cases[] = {
        {"nothing selected", {}, {}, {}},
        // An end point: no segment, no split; the path is at the top.
        {"open, its first point", {0}, {}, {33028, 33036, 33209, 33109, 33110}},
        {"open, two inner points", {1, 2}, {}, {33040, 33028, 33036, 33030, 33209, 33109, 33110}},
        {"open, both ends only", {0, 3}, {}, {33028, 33036, 33209, 33109, 33110}},
        // The last and the first point of a closed path are neighbours.
        {"closed, last and first", {}, {0, 3}, {33040, 33028, 33030, 33209, 33107, 33108}},
        {"closed, no neighbours", {}, {0, 2}, {33028, 33030, 33209, 33107, 33108}},
        {"closed, one point", {}, {2}, {33028, 33209, 33107, 33108}},
        // Both sub-layers marked: nowhere to move; one open path only.
        {"both", {0}, {1}, {33028, 33036, 33209}},
    };
    shell.tool = kToolSelectRectangle;
    for (const Case& c : cases) {
        PathLayer(0)->DeselectAll();
        for (int32_t i : c.open) open->points[i].selected = true;
        for (int32_t i : c.closed) closed->points[i].selected = true;
        open->CountSelected();
        closed->CountSelected();
        PathLayer(0)->Recount();
        std::set<int32_t> enabled;
        for (int32_t id : ids) {
            if (PathCommandProcess::IsEnabled(&doc(), id)) enabled.insert(id);
        }
        EXPECT_EQ(Show(c.enabled), Show(enabled)) << c.what;
    }
}

TEST_F(PathMenu, DeselectingLeavesNoAddressablePath)
{
    shell.tool = kToolBrush;
    Select(1, 1, kPathPartSegment);
    const int32_t steps = Steps();
    EXPECT_EQ(0, Run(33211));
    EXPECT_FALSE(doc().IsCurrentPathSelected());
    EXPECT_EQ(Show({33205, 33224, 33230}), Show(Enabled())) << "every base rule is off, and no sub-layer is current";
    EXPECT_EQ(steps, Steps()) << "nothing to undo";
    for (int32_t id : {33040, 33028, 33034, 33032, 33128, 33130}) EXPECT_EQ(-1, Run(id)) << id;
}

TEST_F(PathMenu, ThePointColourGoesToThePalette)
{
    shell.tool = kToolBrush;
    closed->points[3].cp.color = 0xFF00FF00u;
    // Without a selection on the current path: point 0.
    Select(0, 2, kPathPartAnchor);
    EXPECT_EQ(0, Run(33130));
    // At point 3: its colour, as the background colour too.
    Select(1, 3, kPathPartAnchor);
    EXPECT_EQ(0, Run(33130));
    EXPECT_EQ(0, Run(33131));
    ASSERT_EQ(2u, shell.activeColorsSet.size());
    EXPECT_EQ(0xFFFF0000u, shell.activeColorsSet[0]);
    EXPECT_EQ(0xFF00FF00u, shell.activeColorsSet[1]);
    ASSERT_EQ(1u, shell.otherColorsSet.size());
    EXPECT_EQ(0xFF00FF00u, shell.otherColorsSet[0]);
    EXPECT_EQ(0, Steps());
}

TEST_F(PathMenu, TheModeChoosesTheCurrentPathOrTheSelection)
{
    // The point-editing mode opens the current path with one undo step.
    shell.tool = kToolBrush;
    Select(1, 2, kPathPartAnchor);
    EXPECT_EQ(0, Run(33034));
    PathObject* opened = PathAt(0, 1);
    ASSERT_NE(nullptr, opened);
    EXPECT_EQ(5, opened->points.GetCount());
    EXPECT_EQ(1, Steps());
    EXPECT_TRUE(doc().Undo());
    EXPECT_EQ(4, PathAt(0, 1)->points.GetCount());

    // The selection mode sends it to the selected paths (none here): nothing.
    shell.tool = kToolSelectRectangle;
    Current(1);
    Select(1, 2, kPathPartAnchor);
    EXPECT_EQ(-1, Run(33034));
    EXPECT_EQ(4, PathAt(0, 1)->points.GetCount());

    // Joining works on the selection only; paths off do nothing; no
    // document, nothing.
    shell.tool = kToolBrush;
    EXPECT_EQ(-1, Run(33038));
    shell.pathView = false;
    EXPECT_EQ(-1, Run(33032));
    EXPECT_EQ(-1, PathCommandProcess(33032).Execute(nullptr));
    EXPECT_EQ(4, PathAt(0, 1)->points.GetCount());
}
