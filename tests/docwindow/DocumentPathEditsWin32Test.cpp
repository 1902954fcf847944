// Control-point edits with undo: insert, delete, replace and command edits
// applied, undone and redone give the same points each time; an edit whose
// render fails after the points changed is rolled back before its step is
// dropped (PushOrRollBack); a point inserted by a double click on the
// selected segment, on a straight, a curved and a closing segment.
#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <vector>

#include "PathDocumentSupportWin32.h"
#include "core/TQMainHeap.h"
#include "docwindow/DocumentHistoryPath.h"
#include "document/BrushPressObject.h"
#include "tests/docwindow/DocumentToolsSupportWin32.h"

using namespace docwindowtest;

namespace {

// What one point is, for comparisons: the point's values (PathCP::Equals),
// its brush object and its selection.
struct PointState {
    // A private copy of the point's values, so a snapshot keeps them when the path's own point is
    // edited, moved or removed later.
    PathCP cp;
    // Kept as a plain pointer and compared by address: an edit that swaps in another brush object
    // counts as a change even if both brushes have equal settings.
    PathBrushObject* brush;
    bool selected;

    explicit PointState(const PathCPData& d) : brush(d.cp.brush), selected(d.selected) { cp.CopyFrom(d.cp, false); }
    // Written out because the vector copies its elements, and the point values have to go through
    // CopyFrom here as well.
    PointState(const PointState& o) : brush(o.brush), selected(o.selected) { cp.CopyFrom(o.cp, false); }
    bool operator==(const PointState& o) const { return cp.Equals(o.cp) && brush == o.brush && selected == o.selected; }
};

// Reads the points in path order. Comparing two results also compares their sizes, so an insertion
// or a deletion shows as a difference even where the remaining points are equal.
std::vector<PointState> StateOf(const PathObject* path)
{
    std::vector<PointState> out;
    for (int32_t i = 0; i < path->points.GetCount(); ++i) out.emplace_back(path->points[i]);
    return out;
}

TQHeapArray<PathCPIndexHist>* Indexes(std::initializer_list<int32_t> list)
{
    // Allocated for a history record: the callers pass the array straight into the record's
    // constructor and keep no pointer to it.
    TQHeapArray<PathCPIndexHist>* a = new TQHeapArray<PathCPIndexHist>(GetMainHeap());
    for (int32_t i : list) a->Add(PathCPIndexHist(i));
    return a;
}

class DocumentPathEdits : public PathDocumentTest {
protected:
    // Builds the closed path the edits work on. Its segments are 0 from (8, 8) to (56, 8), 1 on to
    // (30, 40) and 2 back to the start. It has to run again after each SetUp, because path then
    // still points into the previous document.
    void MakeTriangle()
    {
        MakePathCanvas(64, 48);
        path = AddPath({TQVector2(8, 8), TQVector2(56, 8), TQVector2(30, 40)}, true);
        ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
        // Layer 0, sub-layer 0 is also what the records in the tests address with their two zeros.
        ASSERT_EQ(0, doc().SelectSubLayer(0, 0, false, false, true, false, true));
    }
    // One edit as a command builds it: the records, then the change, then
    // the step pushed or rolled back.
    int32_t Edit(TQHistoryProc* undo, TQHistoryProc* redo, const std::function<int32_t()>& apply)
    {
        // The step is made before apply runs, so the records that can restore the old points exist
        // before a point is changed.
        TQHistoryData* step = MakeHistoryStep(undo, redo);
        // Without a step nothing could be undone, so the change is not applied at all and the
        // caller sees the same 2 as for a failed edit.
        if (!step) return 2;
        return doc().PushOrRollBack(step, apply());
    }
    // The release of a double click at a canvas point.
    static TabletStatus Click(float x, float y)
    {
        TabletStatus click;
        click.x = x;
        click.y = y;
        // The integer position drops the fraction that x and y keep: a click at (16.25, 10.5) gets
        // the position (16, 10).
        click.position = VMPoint(int32_t(x), int32_t(y));
        return click;
    }
    PathObject* path = nullptr;
};

} // namespace

// Runs one cycle for each row of a table: build the records, apply the redo, then undo, redo and
// undo again, comparing the points with the states before and after the edit.
TEST_F(DocumentPathEdits, EveryKindOfEditUndoneAndRedone)
{
    struct Case {
        const char* name;
        // Builds undo and redo for the path and applies the redo's change.
        std::function<void(DocumentWindow&, PathObject&, TQHistoryProc*&, TQHistoryProc*&)> build;
    };
    PathBrushObject* other = new PathBrushObject();
    other->size = 9.0f;
    // The test holds its own reference for the whole run, since the same brush is used with
    // several documents that are torn down in between. It is given back by the Release at the end.
    other->Acquire();
    const std::vector<Case> cases = {
        {"replace",
         [](DocumentWindow& d, PathObject& path, TQHistoryProc*& undo, TQHistoryProc*& redo) {
             // Two separate snapshots of point 1: one stays as it was for the undo, the other is
             // moved from (56, 8) to (50, 30) and selected for the redo.
             const int32_t at[] = {1};
             TQHeapArray<PathCPDataHist>* old = d.SnapshotPathPoints(path, at, 1);
             TQHeapArray<PathCPDataHist>* now = d.SnapshotPathPoints(path, at, 1);
             (*now)[0].cp.anchor = TQVector2(50, 30);
             (*now)[0].selected = true;
             undo = new EditPathCPDocumentHistoryProc(&d, EditPathCPDocumentHistoryProc::kReplace, 0, 0, old, true,
                                                      true, false);
             auto* r = new EditPathCPDocumentHistoryProc(&d, EditPathCPDocumentHistoryProc::kReplace, 0, 0, now,
                                                         true, true, false);
             redo = r;
         }},
        {"insert",
         [](DocumentWindow& d, PathObject& path, TQHistoryProc*& undo, TQHistoryProc*& redo) {
             // Point 1 only serves as a template here. With its index set to 2 the copy goes
             // between points 1 and 2, and the former point 2 becomes point 3.
             const int32_t at[] = {1};
             TQHeapArray<PathCPDataHist>* point = d.SnapshotPathPoints(path, at, 1);
             (*point)[0].index = 2;
             (*point)[0].cp.anchor = TQVector2(50, 28);
             // A record with mode 0 and a list of indexes removes those points, so undoing the
             // insertion needs just the index 2 and no point data.
             undo = new EditPathCPDocumentHistoryProc(&d, 0, 0, Indexes({2}), true, true, false);
             redo = new EditPathCPDocumentHistoryProc(&d, EditPathCPDocumentHistoryProc::kInsert, 0, 0, point, true,
                                                      true, false);
         }},
        {"delete",
         [](DocumentWindow& d, PathObject& path, TQHistoryProc*& undo, TQHistoryProc*& redo) {
             // The reverse of the insertion: the undo carries the full data of point 0, because
             // after the deletion the path no longer has it, while the redo needs its index alone.
             const int32_t at[] = {0};
             TQHeapArray<PathCPDataHist>* old = d.SnapshotPathPoints(path, at, 1);
             undo = new EditPathCPDocumentHistoryProc(&d, EditPathCPDocumentHistoryProc::kInsert, 0, 0, old, true,
                                                      true, false);
             redo = new EditPathCPDocumentHistoryProc(&d, 0, 0, Indexes({0}), true, true, false);
         }},
        {"commands",
         [other](DocumentWindow& d, PathObject& path, TQHistoryProc*& undo, TQHistoryProc*& redo) {
             // The three commands below touch points 0, 1 and 2, so the undo takes a snapshot
             // without an index list and has to bring back all three.
             TQHeapArray<PathCPDataHist>* old = d.SnapshotPathPoints(path, nullptr, 0);
             TQHeapArray<PathCPCommandHist>* commands = new TQHeapArray<PathCPCommandHist>(GetMainHeap());
             PathCPCommandHist colour;
             colour.index = 0;
             colour.command = 33128;
             colour.value[0] = 0xFF;  // 0xFF0000FF: blue
             colour.value[3] = 0xFF;
             commands->Add(colour);
             PathCPCommandHist taper;
             taper.index = 1;
             taper.command = 33190;
             // Read in pairs with the low byte first, these are 1, 2, 2 and 3, the values expected
             // below for prevExtent, prevShape, nextExtent and nextShape.
             const uint8_t tapers[8] = {1, 0, 2, 0, 2, 0, 3, 0};
             for (int32_t k = 0; k < 8; ++k) taper.value[k] = tapers[k];
             commands->Add(taper);
             PathCPCommandHist brush;
             brush.index = 2;
             brush.command = 33127;
             brush.SetBrush(other);
             commands->Add(brush);
             undo = new EditPathCPDocumentHistoryProc(&d, EditPathCPDocumentHistoryProc::kReplace, 0, 0, old, true,
                                                      true, false);
             redo = new EditPathCPDocumentHistoryProc(&d, 0, 0, commands, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp for the test body, so each round first tears that
        // document down and then starts a new one. The last SetUp is matched by the framework's
        // own TearDown.
        TearDown();
        SetUp();
        MakeTriangle();
        const std::vector<PointState> before = StateOf(path);
        TQHistoryProc* undo = nullptr;
        TQHistoryProc* redo = nullptr;
        c.build(doc(), *path, undo, redo);
        // Taken before Edit hands the records to the step. The cast relies on each row of the
        // table storing an EditPathCPDocumentHistoryProc in redo.
        EditPathCPDocumentHistoryProc* change = static_cast<EditPathCPDocumentHistoryProc*>(redo);
        const int32_t result = Edit(undo, redo, [&] {
            // The redo record's own apply is the change.
            return change->Apply(nullptr, 1) ? 0 : 2;
        });
        ASSERT_EQ(0, result);
        const std::vector<PointState> after = StateOf(path);
        // Without this an edit that did nothing would pass the comparisons that follow, as both
        // states would be the same.
        EXPECT_FALSE(after == before);
        // The layer keeps its own count of points, which has to follow the edit: 3 after replace,
        // 4 after insert, 2 after delete and 3 after commands.
        EXPECT_EQ(int32_t(after.size()), PathLayer(0)->pointCount);
        ASSERT_EQ(1, Steps());
        ASSERT_TRUE(doc().Undo());
        EXPECT_TRUE(StateOf(path) == before);
        EXPECT_EQ(int32_t(before.size()), PathLayer(0)->pointCount);
        ASSERT_TRUE(doc().Redo(false));
        EXPECT_TRUE(StateOf(path) == after);
        // A second undo shows that the records can be run more than once and that the redo left
        // the path in a state the undo still fits.
        ASSERT_TRUE(doc().Undo());
        EXPECT_TRUE(StateOf(path) == before);
    }
    // The command edit's effects, once more by value.
    TearDown();
    SetUp();
    MakeTriangle();
    TQHistoryProc* undo = nullptr;
    TQHistoryProc* redo = nullptr;
    // Row 3 is the command edit. It is built again because the document of the loop's last round
    // had its edit undone.
    cases[3].build(doc(), *path, undo, redo);
    ASSERT_TRUE(redo->Apply(nullptr, 1));
    EXPECT_EQ(0xFF0000FFu, path->points[0].cp.color);
    EXPECT_EQ(1, path->points[1].cp.prevExtent);
    EXPECT_EQ(2, path->points[1].cp.prevShape);
    EXPECT_EQ(2, path->points[1].cp.nextExtent);
    EXPECT_EQ(3, path->points[1].cp.nextShape);
    EXPECT_EQ(other, path->points[2].cp.brush);
    // No step was made from these two records, so the test still owns them and deletes them
    // itself.
    delete undo;
    delete redo;
    other->Release();
}

// Applies the change directly instead of through Edit, so that the state between the failed render
// and the rollback can be looked at.
TEST_F(DocumentPathEdits, ARenderThatFailsRollsTheEditBack)
{
    MakeTriangle();
    const std::vector<PointState> before = StateOf(path);
    const int32_t at[] = {1};
    TQHeapArray<PathCPDataHist>* old = doc().SnapshotPathPoints(*path, at, 1);
    TQHeapArray<PathCPDataHist>* now = doc().SnapshotPathPoints(*path, at, 1);
    ASSERT_NE(nullptr, old);
    ASSERT_NE(nullptr, now);
    (*now)[0].cp.anchor = TQVector2(50, 30);
    auto* undo = new EditPathCPDocumentHistoryProc(&doc(), EditPathCPDocumentHistoryProc::kReplace, 0, 0, old, true,
                                                   true, false);
    auto* redo = new EditPathCPDocumentHistoryProc(&doc(), EditPathCPDocumentHistoryProc::kReplace, 0, 0, now, true,
                                                   true, false);
    TQHistoryData* step = MakeHistoryStep(undo, redo);
    ASSERT_NE(nullptr, step);
    // The render of the moved point has no memory for its blocks.
    HeapScope scope;
    // Set after the snapshots and the step were made, so those still got their memory and the
    // failure comes from the edit itself.
    scope.heap.refuseFrom = 1024;
    // Uses the same array that the redo record holds, so the change made here is the one a redo
    // would make.
    const int32_t applied = doc().ReplacePathCPs(0, 0, now, true, true, nullptr, false);
    EXPECT_EQ(2, applied) << "a render failure, not \"nothing done\"";
    // The points must differ at this stage, otherwise the comparison after the rollback would
    // prove nothing.
    EXPECT_FALSE(StateOf(path) == before) << "the points had changed";
    // The memory limit still applies here, so the points have to come back even though large
    // blocks are refused during the rollback as well.
    EXPECT_EQ(2, doc().PushOrRollBack(step, applied));
    EXPECT_TRUE(StateOf(path) == before) << "rolled back before the step was dropped";
    EXPECT_EQ(0, Steps());
    EXPECT_EQ(3, PathLayer(0)->pointCount);
}

TEST_F(DocumentPathEdits, PushOrRollBackPushesWhatSucceeded)
{
    MakeTriangle();
    // An edit that succeeded without a step is accepted, and its result is passed through.
    EXPECT_EQ(0, doc().PushOrRollBack(nullptr, 0));
    // -1: nothing was done, the step goes without running.
    const int32_t at[] = {0};
    // This undo data is moved to (1, 1), a place the path never had. If the records ran, the
    // anchor's x would read 1 instead of 8 in the check below.
    TQHeapArray<PathCPDataHist>* old = doc().SnapshotPathPoints(*path, at, 1);
    (*old)[0].cp.anchor = TQVector2(1, 1);
    TQHistoryData* step = MakeHistoryStep(
        new EditPathCPDocumentHistoryProc(&doc(), EditPathCPDocumentHistoryProc::kReplace, 0, 0, old, false, false,
                                          false),
        new EditPathCPDocumentHistoryProc(&doc(), EditPathCPDocumentHistoryProc::kReplace, 0, 0,
                                          doc().SnapshotPathPoints(*path, at, 1), false, false, false));
    EXPECT_EQ(-1, doc().PushOrRollBack(step, -1));
    EXPECT_FLOAT_EQ(8.0f, path->points[0].cp.anchor.x) << "the undo records did not run";
    EXPECT_EQ(0, Steps());
    EXPECT_FALSE(doc().modified);
    // 0 with records: pushed, modifying.
    step = MakeHistoryStep(new EditPathCPDocumentHistoryProc(&doc(), 0, 0, Indexes({0}), false, false, false),
                           new EditPathCPDocumentHistoryProc(&doc(), 0, 0, Indexes({0}), false, false, false));
    // Pushing stores the step, and this test calls neither Undo nor Redo, so it does not matter
    // that both records hold the same deletion.
    EXPECT_EQ(0, doc().PushOrRollBack(step, 0));
    EXPECT_EQ(1, Steps());
    EXPECT_TRUE(doc().modified);
}

TEST_F(DocumentPathEdits, APointInsertedOnTheSelectedSegment)
{
    MakeTriangle();
    const std::vector<PointState> before = StateOf(path);
    // Segment 0 runs from (8, 8) to (56, 8), straight; a click at its middle.
    doc().pathSelection = PathSelectStatus(0, 0, 0, kPathPartSegment, 0.5);
    // The middle of the segment: 8 + 0.5 * (56 - 8) = 32, with y staying at 8.
    TabletStatus click = Click(32.0f, 8.0f);
    ASSERT_EQ(0, doc().InsertPathPointAtClick(click));
    // The new point takes index 1, and the former points 1 and 2 move up to 2 and 3.
    ASSERT_EQ(4, path->points.GetCount());
    const PathCP& m = path->points[1].cp;
    EXPECT_FLOAT_EQ(32.0f, m.anchor.x);
    EXPECT_FLOAT_EQ(8.0f, m.anchor.y);
    EXPECT_TRUE(m.straight) << "straight on both sides";
    EXPECT_FLOAT_EQ(m.anchor.x, m.prevHandle.x) << "the handles lie on their anchors";
    EXPECT_FLOAT_EQ(m.anchor.x, m.nextHandle.x);
    EXPECT_EQ(kPathHandleSmooth, m.handleType);
    EXPECT_EQ(brush, m.brush);
    // The selection moves from the segment to the anchor of the new point, and the step has to
    // carry both selections for the undo and redo below.
    EXPECT_EQ(1, doc().pathSelection.point);
    EXPECT_EQ(kPathPartAnchor, doc().pathSelection.part);
    EXPECT_EQ(4, PathLayer(0)->pointCount);
    ASSERT_EQ(1, Steps());
    const std::vector<PointState> after = StateOf(path);
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(StateOf(path) == before);
    EXPECT_EQ(0, doc().pathSelection.point) << "the selection before it";
    EXPECT_EQ(kPathPartSegment, doc().pathSelection.part);
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_TRUE(StateOf(path) == after);
    EXPECT_EQ(1, doc().pathSelection.point);

    // Near an end of the segment, or without a selected segment: nothing.
    doc().pathSelection = PathSelectStatus(0, 0, 0, kPathPartSegment, 0.5);
    // Segment 0 now ends at the inserted point, so it runs from x = 8 to 32. At 8.2 the click is
    // 0.2 from its start, under one hundredth of its length.
    click.x = 8.2f;
    EXPECT_EQ(-1, doc().InsertPathPointAtClick(click));
    doc().pathSelection = PathSelectStatus(0, 0, 0, kPathPartAnchor, 0.0);
    // This click lies halfway between 8 and 32, far from both ends, so the refusal can come only
    // from an anchor being selected instead of the segment.
    click.x = 20.0f;
    EXPECT_EQ(-1, doc().InsertPathPointAtClick(click));
    EXPECT_EQ(4, path->points.GetCount());
}

TEST_F(DocumentPathEdits, ThePointGoesIntoTheClosingSegment)
{
    MakeTriangle();
    // Segment 2 closes the triangle: from (30, 40) back to (8, 8).
    doc().pathSelection = PathSelectStatus(0, 0, 2, kPathPartSegment, 0.5);
    // The middle of the closing segment: (30 + 8) / 2 = 19 and (40 + 8) / 2 = 24.
    TabletStatus click = Click(19.0f, 24.0f);
    ASSERT_EQ(0, doc().InsertPathPointAtClick(click));
    ASSERT_EQ(4, path->points.GetCount());
    // The closing segment starts at the last point, so the new one is appended as index 3 and
    // point 0 stays where it was.
    EXPECT_NEAR(19.0f, path->points[3].cp.anchor.x, 0.6f) << "the new last point";
    EXPECT_NEAR(24.0f, path->points[3].cp.anchor.y, 0.6f);
    EXPECT_FLOAT_EQ(8.0f, path->points[0].cp.anchor.x);
}

TEST_F(DocumentPathEdits, ACurveIsSplitWithItsPressureAtTheLengthFraction)
{
    MakePathCanvas(64, 48);
    path = AddPath({TQVector2(8, 30), TQVector2(56, 30)}, false, -1, false);
    // An uneven curve: both handles near the start.
    path->points[0].cp.nextHandle = TQVector2(10, 4);
    path->points[1].cp.prevHandle = TQVector2(12, 4);
    BrushPressObject* profile = new BrushPressObject();
    // Two entries give a straight rise, so the pressure at a fraction s of the length is 0.2 + 0.8
    // * s. The check at the end uses this formula.
    profile->points.Add(BrushPressData(0.0f, 0.2f));
    profile->points.Add(BrushPressData(1.0f, 1.0f));
    path->points[0].cp.SetPressure(profile);
    // The handles were written straight into the points, so the path is flattened again before it
    // is rendered and its length is read.
    path->Flatten(1.0, true);
    ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
    ASSERT_EQ(0, doc().SelectSubLayer(0, 0, false, false, true, false, true));
    // The curve's point at t = 0.5.
    const double t = 0.5;
    const double u = 1 - t;
    // The cubic Bézier formula with t = 0.5 gives x = 1 + 3.75 + 4.5 + 7 = 16.25 and y = 3.75 +
    // 1.5 + 1.5 + 3.75 = 10.5.
    const float x = float(u * u * u * 8 + 3 * u * u * t * 10 + 3 * u * t * t * 12 + t * t * t * 56);
    const float y = float(u * u * u * 30 + 3 * u * u * t * 4 + 3 * u * t * t * 4 + t * t * t * 30);
    doc().pathSelection = PathSelectStatus(0, 0, 0, kPathPartSegment, t);
    TabletStatus click = Click(x, y);
    // Read before the insertion, because afterwards segment 0 is just the first part of the curve.
    const double length = path->points[0].length;
    ASSERT_EQ(0, doc().InsertPathPointAtClick(click));
    ASSERT_EQ(3, path->points.GetCount());
    EXPECT_FALSE(path->points[1].cp.straight);
    // The profile divides where the length does, not at t: the first part
    // ends on the value at that fraction.
    ASSERT_NE(nullptr, path->points[0].cp.pressure);
    const double split = (path->points[0].length) / length;
    EXPECT_GT(path->points[1].cp.anchor.x, 12.0f);
    EXPECT_NEAR(0.2 + 0.8 * split, path->points[0].cp.pressure->GetValueAt(1.0), 0.05);
    // Makes the pressure check meaningful: a split more than 0.1 away from t changes the expected
    // value by more than 0.8 * 0.1 = 0.08, beyond the tolerance of 0.05, so dividing the profile
    // at t would fail.
    EXPECT_GT(fabs(split - t), 0.1) << "the curve is uneven";
}

TEST_F(DocumentPathEdits, AnInsertionWhoseRenderFailsIsRolledBack)
{
    MakeTriangle();
    const std::vector<PointState> before = StateOf(path);
    doc().pathSelection = PathSelectStatus(0, 0, 0, kPathPartSegment, 0.5);
    TabletStatus click = Click(32.0f, 8.0f);
    // The limit starts after the triangle is built and rendered, so it affects the insertion
    // alone.
    HeapScope scope;
    scope.heap.refuseFrom = 1024;  // the snapshots pass, the pixel blocks do not
    EXPECT_EQ(2, doc().InsertPathPointAtClick(click));
    EXPECT_TRUE(StateOf(path) == before);
    EXPECT_EQ(0, Steps());
    // A successful insertion would have selected point 1.
    EXPECT_EQ(0, doc().pathSelection.point) << "the selection stays";
}
