// The camera layer: its stored body and the bounds its reader keeps, the
// edit table (every type, its refusals and the refreshes after it), the
// tool-window operations with their undo steps and coalescing, the list
// commands with undo and redo, the copies and point transforms, the
// overlay's pixels and the right-click menu.
#include <gtest/gtest.h>

#include <math.h>

#include <functional>

#include "core/io/TQInflate.h"
#include "core/io/TQMemoryFile.h"
#include "tests/render3d/ExLayerTestSupport.h"

using namespace render3dtest;

namespace {

// A camera layer of a fake document and kind; the layer is the current one.
struct Fixture {
    FakeExDocument document;
    FakeKind kind;
    CameraLayerObject layer;

    Fixture() : layer(&document, &document, "カメラレイヤー1", &kind) { document.current = &layer; }
    CameraSet& Set() { return *layer.GetCameraSet(); }
    // The set's stored record (to compare whole states).
    Bytes State(int32_t index = -1) { return Written(*layer.GetCameraAt(index < 0 ? layer.GetCurrentIndex() : index)); }
    std::string Name(int32_t index)
    {
        const TQString name = layer.GetCameraAt(index)->GetName();
        return std::string(name.data ? name.data : "", size_t(name.data ? name.length : 0));
    }
};

// Reads a body over bytes into a fresh layer (its one default set first).
bool ReadBody(CameraLayerObject& layer, const Bytes& body)
{
    TQMemoryFile* file = new TQMemoryFile;
    static const uint8_t kNothing = 0;
    file->Attach(body.empty() ? &kNothing : body.data(), 0, static_cast<int32_t>(body.size()));
    TQInflate stream(kTQContainerId);
    if (stream.Open(file) == 0) return false;
    return layer.ReadBody(nullptr, &stream, 0, kLayerDataVersion);
}

Bytes Body(CameraLayerObject& layer)
{
    TQMemoryFile file;
    if (!file.Create(8192, false) || !layer.WriteBody(&file)) return Bytes();
    const uint8_t* data = file.GetBuffer();
    return Bytes(data, data + file.GetSize());
}

// A value record of int32 fields (the rest zero).
std::vector<uint8_t> Ints(std::initializer_list<int32_t> values)
{
    std::vector<uint8_t> record(kExLayerValueBytes, 0);
    size_t at = 0;
    for (int32_t v : values) {
        Put32(record, at, static_cast<uint32_t>(v));
        at += 4;
    }
    return record;
}

std::vector<uint8_t> Doubles(size_t from, std::initializer_list<double> values, std::vector<uint8_t> record)
{
    for (double v : values) {
        PutF64(record, from, v);
        from += 8;
    }
    return record;
}

// Guides that make two vanishing points of a known camera (a solved set).
void SolvableGuides(CameraSet& set)
{
    const TQRenderCameraProjection p = ProjectionOf(MakeCamera(0.0, 0.3, 0.0, 1.8));
    GuidesThrough(set, 0, p.vanishingPoints[0]);
    GuidesThrough(set, 1, p.vanishingPoints[1]);
    set.SolveCamera(0, 0);
}

} // namespace

// ---------------------------------------------------------------------------
// The list and the stored body

TEST(CameraLayerObject, NewLayerHasOneCameraAndItsBody)
{
    Fixture f;
    ASSERT_EQ(1, f.layer.GetCameraCount());
    EXPECT_EQ(0, f.layer.GetCurrentIndex());
    EXPECT_EQ("カメラ1", f.Name(0));
    EXPECT_EQ(static_cast<CameraSetDocument*>(&f.document), f.Set().document);
    TQString label;
    f.layer.GetDisplayName(label);
    EXPECT_EQ(0, label.Compare(TQString("【カメラ】")));

    // 0, 1, then the set's "CSt0" record as laid out field by field.
    RecordWriter expected;
    expected.I32(0).I32(1).Append(CameraSetRecord(f.Set()));
    EXPECT_EQ(expected.bytes, Body(f.layer));

    // Reading it back gives the same list and index.
    CameraLayerObject copy(&f.document, &f.document, "", &f.kind);
    ASSERT_TRUE(ReadBody(copy, expected.bytes));
    ASSERT_EQ(1, copy.GetCameraCount());
    EXPECT_EQ(0, copy.GetCurrentIndex());
    EXPECT_EQ(CameraSetRecord(f.Set()), Written(*copy.GetCameraAt(0)));
}

TEST(CameraLayerObject, SmallestSetRecordIsTheBoundsUnit)
{
    FakeExDocument document;
    CameraSet set(&document, "x");
    set.SetNameText("");
    EXPECT_EQ(static_cast<size_t>(kMinCameraSetRecordBytes), Written(set).size());
}

TEST(CameraLayerObject, BodyRefusals)
{
    Fixture f;
    const Bytes record = CameraSetRecord(f.Set());
    struct Case {
        const char* what;
        Bytes body;
    };
    RecordWriter indexBeyond, negative, empty, tooMany, huge, shortSet, foreign;
    indexBeyond.I32(1).I32(1).Append(record);
    negative.I32(-1).I32(1).Append(record);
    empty.I32(0).I32(0);
    tooMany.I32(0).I32(2).Append(record);  // the second set is missing
    huge.I32(0).I32(0x7FFFFFFF);            // far more sets than the stream holds
    shortSet.I32(0).I32(1).Append(Bytes(record.begin(), record.end() - 1));
    Bytes wrongTag = record;
    wrongTag[0] = 'X';
    foreign.I32(0).I32(1).Append(wrongTag);
    const Case cases[] = {{"index beyond the count", indexBeyond.bytes},
                          {"negative index", negative.bytes},
                          {"no sets", empty.bytes},
                          {"count beyond the records", tooMany.bytes},
                          {"count beyond the stream", huge.bytes},
                          {"short record", shortSet.bytes},
                          {"foreign record", foreign.bytes},
                          {"short header", Bytes{0, 0, 0}}};
    for (const Case& c : cases) {
        CameraLayerObject layer(&f.document, &f.document, "", &f.kind);
        EXPECT_FALSE(ReadBody(layer, c.body)) << c.what;
    }
    // A count the stream cannot hold is refused before the list is sized:
    // the layer still has its one default set.
    CameraLayerObject layer(&f.document, &f.document, "", &f.kind);
    EXPECT_FALSE(ReadBody(layer, huge.bytes));
    EXPECT_EQ(1, layer.GetCameraCount());
    // A foreign expected tag is refused at once.
    TQMemoryFile* file = new TQMemoryFile;
    Bytes body = Body(f.layer);
    file->Attach(body.data(), 0, static_cast<int32_t>(body.size()));
    TQInflate stream(kTQContainerId);
    ASSERT_NE(0, stream.Open(file));
    EXPECT_FALSE(layer.ReadBody(nullptr, &stream, kLayerTagScene, kLayerDataVersion));
}

TEST(CameraLayerObject, SeveralSetsRoundTrip)
{
    Fixture f;
    ASSERT_TRUE(f.layer.AddCamera(false));
    ASSERT_TRUE(f.layer.AddCamera(true));
    SolvableGuides(*f.layer.GetCameraAt(1));
    f.layer.GetCameraAt(2)->mode = kCameraSetFree;
    f.layer.GetCameraAt(2)->camera = MakeCamera(0.2, 0.1, 0.0, 1.5);
    ASSERT_TRUE(f.layer.SetCurrentIndex(1));
    const Bytes body = Body(f.layer);
    CameraLayerObject copy(&f.document, &f.document, "", &f.kind);
    ASSERT_TRUE(ReadBody(copy, body));
    ASSERT_EQ(3, copy.GetCameraCount());
    EXPECT_EQ(1, copy.GetCurrentIndex());
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(f.State(i), Written(*copy.GetCameraAt(i))) << i;
    EXPECT_EQ(body, Body(copy));
}

TEST(CameraLayerObject, NewCameraNamesFollowTheLargestNumber)
{
    Fixture f;
    ASSERT_TRUE(f.layer.AddCamera(false));
    ASSERT_TRUE(f.layer.AddCamera(false));
    f.layer.GetCameraAt(1)->SetNameText("カメラ4");
    f.layer.GetCameraAt(2)->SetNameText("カメラ");  // the prefix alone counts as 0
    EXPECT_EQ(0, f.layer.MakeNewCameraName().Compare(TQString("カメラ5")));
    f.layer.GetCameraAt(1)->SetNameText("camera9");
    EXPECT_EQ(0, f.layer.MakeNewCameraName().Compare(TQString("カメラ2")));
}

// ---------------------------------------------------------------------------
// The edit table

TEST(CameraLayerObject, EditTableChangesTheSet)
{
    struct Case {
        const char* what;
        int32_t type;
        std::vector<uint8_t> value;
        std::function<void*(Fixture&)> block;      // made before the edit (may be null)
        std::function<void(Fixture&)> prepare;     // the state before
        std::function<void(Fixture&)> check;       // the state after
    };
    auto none = [](Fixture&) -> void* { return nullptr; };
    const Case cases[] = {
        {"rename", kCameraEditRename, [] {
             std::vector<uint8_t> v(kExLayerValueBytes, 0);
             memcpy(v.data(), "front", 5);
             return v;
         }(), none, [](Fixture&) {}, [](Fixture& f) { EXPECT_EQ("front", f.Name(0)); }},
        {"mode free, flag set", kCameraEditMode, Ints({1, 1}), none, [](Fixture&) {},
         [](Fixture& f) {
             EXPECT_EQ(kCameraSetFree, f.Set().mode);
             EXPECT_TRUE(f.Set().freeCameraEdited);
         }},
        {"mode back, flag kept", kCameraEditMode, Ints({0, -1}), none,
         [](Fixture& f) {
             f.Set().mode = kCameraSetFree;
             f.Set().freeCameraEdited = true;
             f.Set().camera.pitch = 0.4;
         },
         [](Fixture& f) {
             EXPECT_EQ(kCameraSetPerspective, f.Set().mode);
             EXPECT_TRUE(f.Set().freeCameraEdited);
             EXPECT_EQ(0.0, f.Set().camera.pitch);  // solved again
         }},
        {"grid planes", kCameraEditGridPlanes, Ints({5}), none, [](Fixture&) {},
         [](Fixture& f) { EXPECT_EQ(5, f.Set().gridPlanes); }},
        {"grid follows", kCameraEditGridFollows, Ints({0}), none, [](Fixture&) {},
         [](Fixture& f) { EXPECT_FALSE(f.Set().gridFollows); }},
        {"line count", kCameraEditLineCount, Ints({2, 17}), none, [](Fixture&) {},
         [](Fixture& f) {
             EXPECT_EQ(17, f.Set().gridLineCounts[2]);
             EXPECT_EQ(5, f.Set().gridLineCounts[0]);
         }},
        {"interval", kCameraEditInterval, Doubles(0, {0.25}, Ints({})), none, [](Fixture&) {},
         [](Fixture& f) { EXPECT_EQ(0.25, f.Set().gridInterval); }},
        {"one origin, moved", kCameraEditGridOrigins, Doubles(8, {1, 2, 3}, Ints({1, 1})), none, [](Fixture&) {},
         [](Fixture& f) {
             EXPECT_EQ(2.0, f.Set().gridOrigins[1].y);
             EXPECT_EQ(-5.0, f.Set().gridOrigins[0].z);
             EXPECT_TRUE(f.Set().gridMoved);
         }},
        {"all origins", kCameraEditGridOrigins, Doubles(8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, Ints({-1, -1})), none,
         [](Fixture&) {},
         [](Fixture& f) {
             EXPECT_EQ(1.0, f.Set().gridOrigins[0].x);
             EXPECT_EQ(9.0, f.Set().gridOrigins[2].z);
             EXPECT_FALSE(f.Set().gridMoved);
         }},
        {"reset one grid", kCameraEditResetGrid, Ints({1}), none,
         [](Fixture& f) { f.Set().gridOrigins[1] = TQVector3Dbl(7, 7, 7); },
         [](Fixture& f) { EXPECT_EQ(-5.0, f.Set().gridOrigins[1].z); }},
        {"restore grid", kCameraEditRestoreGrid, Ints({}),
         [](Fixture& f) -> void* {
             CameraSet other(&f.document, "o");
             other.gridPlanes = 6;
             other.gridInterval = 3.0;
             return other.SaveGridSnapshot();
         },
         [](Fixture&) {},
         [](Fixture& f) {
             EXPECT_EQ(6, f.Set().gridPlanes);
             EXPECT_EQ(3.0, f.Set().gridInterval);
         }},
        {"guide ends", kCameraEditGuideEnds, Doubles(16, {1, 2, 3, 4}, Ints({3, 1, 0})), none, [](Fixture&) {},
         [](Fixture& f) {
             // End 3 is line 1 (k' = 2): its second end (1, 2), its first (3, 4).
             EXPECT_EQ(1.0, f.Set().guideLines[1][2]);
             EXPECT_EQ(2.0, f.Set().guideLines[1][3]);
             EXPECT_EQ(3.0, f.Set().guideLines[1][0]);
             EXPECT_EQ(4.0, f.Set().guideLines[1][1]);
         }},
        {"reset guides", kCameraEditResetGuides, Ints({-1, 0}), none,
         [](Fixture& f) { f.Set().guideLines[4][0] = 1.0; },
         [](Fixture& f) { EXPECT_EQ(100.0, f.Set().guideLines[4][0]); }},
        {"offset and origins", kCameraEditOffsetAndOrigins,
         Doubles(0, {1, 0, 0, 0, -1, -6, 0, -1, -6, 0, -1, -6}, Ints({})), none,
         [](Fixture& f) {
             SolvableGuides(f.Set());
             f.Set().gridMoved = true;
         },
         [](Fixture& f) {
             EXPECT_EQ(1.0, f.Set().cameraOffset.x);
             EXPECT_NEAR(1.0, f.Set().camera.eye.x, 1e-12);  // solved with the offset
             EXPECT_EQ(-6.0, f.Set().gridOrigins[2].z);
         }},
        {"restore camera", kCameraEditRestoreCamera, Ints({0}),
         [](Fixture&) -> void* { return MakeCamera(0.5, 0, 0, 2.0).SaveSnapshot(nullptr); },
         [](Fixture& f) { f.Set().freeCameraEdited = true; },
         [](Fixture& f) {
             EXPECT_NEAR(0.5, f.Set().camera.pitch, 1e-12);
             EXPECT_FALSE(f.Set().freeCameraEdited);
         }},
    };
    for (const Case& c : cases) {
        Fixture f;
        c.prepare(f);
        void* block = c.block(f);
        EXPECT_TRUE(f.layer.ApplyEdit(c.type, 0, c.value.data(), block, false)) << c.what;
        c.check(f);
        if (block) GetMainHeap()->Free(block);
    }
}

TEST(CameraLayerObject, EditsOfTheList)
{
    Fixture f;
    void* snapshot = f.Set().SaveSnapshot();
    ASSERT_NE(nullptr, snapshot);
    const std::vector<uint8_t> none(kExLayerValueBytes, 0);
    // Insert at the end (row = count), then move it to the front.
    ASSERT_TRUE(f.layer.ApplyEdit(kCameraEditInsert, 1, none.data(), snapshot, false));
    EXPECT_EQ(2, f.layer.GetCameraCount());
    EXPECT_EQ(1, f.layer.GetCurrentIndex());
    EXPECT_NE(f.layer.GetCameraAt(0), f.layer.GetCameraAt(1));
    f.layer.GetCameraAt(1)->SetNameText("second");
    ASSERT_TRUE(f.layer.ApplyEdit(kCameraEditMove, 1, Ints({0}).data(), nullptr, false));
    EXPECT_EQ("second", f.Name(0));
    EXPECT_EQ(0, f.layer.GetCurrentIndex());
    // Restore the first row from the snapshot, remove the last row.
    ASSERT_TRUE(f.layer.ApplyEdit(kCameraEditRestoreSet, 0, none.data(), snapshot, false));
    EXPECT_EQ("カメラ1", f.Name(0));
    ASSERT_TRUE(f.layer.ApplyEdit(kCameraEditRemove, 1, none.data(), nullptr, false));
    EXPECT_EQ(1, f.layer.GetCameraCount());
    EXPECT_EQ(0, f.layer.GetCurrentIndex());
    GetMainHeap()->Free(snapshot);
}

// An edit whose set, value record or snapshot is missing or out of range
// changes nothing and says so.
TEST(CameraLayerObject, EditsThatCannotBeMadeAreRefused)
{
    Fixture f;
    void* grid = f.Set().SaveGridSnapshot();
    void* perspective = f.Set().SavePerspectiveSnapshot();
    void* camera = f.Set().camera.SaveSnapshot(nullptr);
    std::vector<uint8_t> damaged(16, 0xEE);
    void* broken = GetMainHeap()->Alloc(16);
    memcpy(broken, damaged.data(), 16);
    const std::vector<uint8_t> none(kExLayerValueBytes, 0);
    const std::vector<uint8_t> missing;
    struct Case {
        const char* what;
        int32_t type;
        int32_t row;
        std::vector<uint8_t> value;  // empty: no record
        void* block;
    };
    const Case cases[] = {
        {"insert without snapshot", kCameraEditInsert, 0, none, nullptr},
        {"insert beyond the end", kCameraEditInsert, 2, none, camera},
        {"insert from a grid snapshot", kCameraEditInsert, 0, none, grid},
        {"rename without record", kCameraEditRename, 0, missing, nullptr},
        {"rename of no set", kCameraEditRename, 1, none, nullptr},
        {"remove of no set", kCameraEditRemove, 5, none, nullptr},
        {"move beyond the list", kCameraEditMove, 0, Ints({1}), nullptr},
        {"restore set from a damaged block", kCameraEditRestoreSet, 0, none, broken},
        {"mode out of range", kCameraEditMode, 0, Ints({2, 0}), nullptr},
        {"mode flag out of range", kCameraEditMode, 0, Ints({1, 5}), nullptr},
        {"mode with a damaged camera", kCameraEditMode, 0, Ints({1, 0}), broken},
        {"planes out of range", kCameraEditGridPlanes, 0, Ints({8}), nullptr},
        {"axis out of range", kCameraEditLineCount, 0, Ints({3, 5}), nullptr},
        {"line count out of range", kCameraEditLineCount, 0, Ints({0, 101}), nullptr},
        {"interval out of range", kCameraEditInterval, 0, none, nullptr},
        {"plane out of range", kCameraEditGridOrigins, 0, Ints({3, 0}), nullptr},
        {"origin not a number", kCameraEditGridOrigins, 0, Doubles(8, {NAN, 0, 0}, Ints({0, 0})), nullptr},
        {"reset of a plane out of range", kCameraEditResetGrid, 0, Ints({5}), nullptr},
        {"grid without snapshot", kCameraEditRestoreGrid, 0, none, nullptr},
        {"grid from a perspective snapshot", kCameraEditRestoreGrid, 0, none, perspective},
        {"guide end out of range", kCameraEditGuideEnds, 0, Ints({12, 0, -1}), nullptr},
        {"perspective without snapshot", kCameraEditRestorePerspective, 0, none, nullptr},
        {"perspective from a grid snapshot", kCameraEditRestorePerspective, 0, none, grid},
        {"offset not a number", kCameraEditOffsetAndOrigins, 0, Doubles(0, {INFINITY}, Ints({})), nullptr},
        {"camera without snapshot", kCameraEditRestoreCamera, 0, Ints({0}), nullptr},
        {"unknown type", kCameraEditTypeCount, 0, none, nullptr},
    };
    const Bytes before = f.State();
    for (const Case& c : cases) {
        f.kind.refreshes.clear();
        f.kind.binds.clear();
        EXPECT_FALSE(f.layer.ApplyEdit(c.type, c.row, c.value.empty() ? nullptr : c.value.data(), c.block, true))
            << c.what;
        EXPECT_EQ(1, f.layer.GetCameraCount()) << c.what;
        EXPECT_EQ(before, f.State()) << c.what;
        // Nothing changed: nothing is redrawn.
        EXPECT_TRUE(f.kind.refreshes.empty()) << c.what;
        EXPECT_TRUE(f.kind.binds.empty()) << c.what;
    }
    for (void* block : {grid, perspective, camera, broken}) GetMainHeap()->Free(block);
}

// The refreshes after an edit: the view alone, or (for what the tool
// window shows) the window rebound and the layer's tool restarted while
// the layer is current, else the view.
TEST(CameraLayerObject, RefreshesAfterEdits)
{
    struct Case {
        const char* what;
        int32_t type;
        std::vector<uint8_t> value;
        bool replay;
        bool current;
        std::vector<int32_t> refreshes;
        std::vector<int32_t> binds;
    };
    const std::vector<uint8_t> none(kExLayerValueBytes, 0);
    const Case cases[] = {
        {"planes by the window", kCameraEditGridPlanes, Ints({3}), false, true, {21}, {}},
        {"planes replayed", kCameraEditGridPlanes, Ints({3}), true, true, {0}, {10}},
        {"planes replayed, not current", kCameraEditGridPlanes, Ints({3}), true, false, {21}, {}},
        {"mode", kCameraEditMode, Ints({1, -1}), false, true, {0}, {10}},
        {"reset all grids", kCameraEditResetGrid, Ints({-1}), false, true, {0}, {10}},
        {"reset one grid", kCameraEditResetGrid, Ints({2}), false, true, {21}, {}},
        {"guides", kCameraEditResetGuides, Ints({-1, 0}), true, true, {21}, {}},
        {"move (the list)", kCameraEditMove, Ints({0}), true, true, {0}, {11}},
        {"rename", kCameraEditRename, none, true, true, {}, {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (!c.current) f.document.current = nullptr;
        EXPECT_TRUE(f.layer.ApplyEdit(c.type, 0, c.value.data(), nullptr, c.replay)) << c.what;
        EXPECT_EQ(c.refreshes, f.kind.refreshes) << c.what;
        EXPECT_EQ(c.binds, f.kind.binds) << c.what;
        if (c.type == kCameraEditRename) {
            EXPECT_EQ(std::vector<int32_t>{0}, f.kind.renamedRows);
        }
    }
    // Without a tool window the rebinding becomes a redraw.
    Fixture f;
    f.kind.toolWindow = false;
    EXPECT_TRUE(f.layer.ApplyEdit(kCameraEditMode, 0, Ints({1, -1}).data(), nullptr, true));
    EXPECT_EQ(std::vector<int32_t>{21}, f.kind.refreshes);
    EXPECT_TRUE(f.kind.binds.empty());
}

// ---------------------------------------------------------------------------
// The tool window's operations and their undo steps

TEST(CameraLayerObject, LineCountCoalescesWithinTheWindowAndDropsItsWayBack)
{
    Fixture f;
    EXPECT_TRUE(f.layer.SetGridLineCount(0, 7));
    ASSERT_EQ(1u, f.document.steps.size());
    f.document.now += 3000;
    EXPECT_TRUE(f.layer.SetGridLineCount(0, 9));
    ASSERT_EQ(1u, f.document.steps.size());
    EXPECT_EQ(9, f.Set().gridLineCounts[0]);
    EXPECT_EQ(9, static_cast<int32_t>(f.document.steps[0].redo.value[4]));
    // Another axis is a step of its own.
    EXPECT_TRUE(f.layer.SetGridLineCount(1, 3));
    ASSERT_EQ(2u, f.document.steps.size());
    EXPECT_TRUE(f.layer.SetGridLineCount(1, 5));
    // Back to the value the newest step began with: the step goes.
    EXPECT_EQ(1u, f.document.steps.size());
    EXPECT_EQ(5, f.Set().gridLineCounts[1]);
    // Undo takes the coalesced step back whole.
    EXPECT_TRUE(f.document.Undo());
    EXPECT_EQ(5, f.Set().gridLineCounts[0]);
    EXPECT_TRUE(f.document.Redo());
    EXPECT_EQ(9, f.Set().gridLineCounts[0]);
    // After more than 5000 ms a change is a new step; after an undo too.
    f.document.now += 6000;
    EXPECT_TRUE(f.layer.SetGridLineCount(0, 11));
    EXPECT_EQ(2u, f.document.steps.size());
    EXPECT_TRUE(f.document.Undo());
    EXPECT_TRUE(f.layer.SetGridLineCount(0, 12));
    EXPECT_EQ(2u, f.document.steps.size());
    EXPECT_EQ(12, static_cast<int32_t>(f.document.steps[0].redo.value[4]));
    // The same value again records nothing.
    EXPECT_TRUE(f.layer.SetGridLineCount(0, 12));
    EXPECT_EQ(2u, f.document.steps.size());
}

TEST(CameraLayerObject, IntervalChangesBelowTheToleranceAreNone)
{
    Fixture f;
    EXPECT_TRUE(f.layer.SetGridInterval(1.0 + 5e-7));
    EXPECT_TRUE(f.document.steps.empty());
    EXPECT_TRUE(f.layer.SetGridInterval(2.0));
    f.document.now += 100;
    EXPECT_TRUE(f.layer.SetGridInterval(1.0000004));
    // Back within 1e-6 of where the step started: dropped, the old value
    // applied.
    EXPECT_TRUE(f.document.steps.empty());
    EXPECT_EQ(1.0, f.Set().gridInterval);
    EXPECT_FALSE(f.layer.SetGridInterval(0.0));
}

TEST(CameraLayerObject, PlanesAndFollowsAreUndoable)
{
    Fixture f;
    EXPECT_TRUE(f.layer.SetGridPlanes(7));
    EXPECT_TRUE(f.layer.SetGridFollows(false));
    ASSERT_EQ(2u, f.document.steps.size());
    EXPECT_TRUE(f.document.Undo());
    EXPECT_TRUE(f.Set().gridFollows);
    EXPECT_TRUE(f.document.Undo());
    EXPECT_EQ(1, f.Set().gridPlanes);
    EXPECT_TRUE(f.document.Redo());
    EXPECT_EQ(7, f.Set().gridPlanes);
    EXPECT_FALSE(f.layer.SetGridPlanes(9));
}

TEST(CameraLayerObject, RenameKeepsLongOldNamesForUndo)
{
    Fixture f;
    // A name read from a file may be longer than the dialog's 20 bytes.
    const std::string longName = "とても長いカメラの名前です";  // 26 bytes in Shift-JIS
    f.Set().SetNameText(longName.c_str());
    f.kind.nameAnswer = "正面";
    EXPECT_TRUE(f.layer.RenameCurrentCamera());
    EXPECT_EQ(kCameraRenameLimit, f.kind.askedMaximum);
    EXPECT_EQ("正面", f.Name(0));
    ASSERT_EQ(1u, f.document.steps.size());
    EXPECT_TRUE(f.document.Undo());
    EXPECT_EQ(longName, f.Name(0));
    // The same name again, or a cancelled dialog: no step.
    EXPECT_TRUE(f.document.Redo());
    EXPECT_TRUE(f.layer.RenameCurrentCamera());
    f.kind.nameAnswer = nullptr;
    EXPECT_TRUE(f.layer.RenameCurrentCamera());
    EXPECT_EQ(1u, f.document.steps.size());
}

TEST(CameraLayerObject, ModeChangesAskOnlyForAnEditedFreeCamera)
{
    Fixture f;
    EXPECT_EQ(0, f.layer.SetCameraMode(kCameraSetPerspective));
    EXPECT_EQ(1, f.layer.SetCameraMode(kCameraSetFree));
    EXPECT_EQ(kCameraSetFree, f.Set().mode);
    // An unedited free camera goes back without a question; within the
    // window the step that began in perspective mode is dropped.
    f.document.now += 10;
    EXPECT_EQ(1, f.layer.SetCameraMode(kCameraSetPerspective));
    EXPECT_EQ(0, f.kind.questions);
    EXPECT_TRUE(f.document.steps.empty());

    // Edited: the question; "いいえ" leaves everything.
    EXPECT_EQ(1, f.layer.SetCameraMode(kCameraSetFree));
    f.Set().freeCameraEdited = true;
    f.Set().camera = MakeCamera(0.3, 0.2, 0.0, 1.4);
    const Bytes edited = f.State();
    f.kind.yesNoAnswer = 7;
    EXPECT_EQ(-1, f.layer.SetCameraMode(kCameraSetPerspective));
    EXPECT_EQ(1, f.kind.questions);
    EXPECT_EQ(edited, f.State());
    // "はい": perspective again, the edited camera kept for undo (and the
    // step not dropped even right after the last one).
    f.kind.yesNoAnswer = 6;
    EXPECT_EQ(1, f.layer.SetCameraMode(kCameraSetPerspective));
    EXPECT_EQ(kCameraSetPerspective, f.Set().mode);
    EXPECT_FALSE(f.Set().freeCameraEdited);
    ASSERT_EQ(2u, f.document.steps.size());
    EXPECT_NE(nullptr, f.document.steps[0].undo.block);
    EXPECT_TRUE(f.document.Undo());
    EXPECT_EQ(edited, f.State());
}

// An edit whose undo step cannot be made is not made (a refused snapshot,
// a refused step).
TEST(CameraLayerObject, EditsWithoutTheirUndoStepAreNotMade)
{
    Fixture f;
    f.Set().gridOrigins[0] = TQVector3Dbl(3, 3, 3);
    SolvableGuides(f.Set());
    f.Set().gridMoved = true;
    f.layer.SetCameraMode(kCameraSetFree);
    f.Set().freeCameraEdited = true;
    f.document.steps.clear();
    const Bytes before = f.State();
    {
        RefusingHeap heap;
        ScopedMainHeap installed(&heap);
        EXPECT_FALSE(f.layer.ResetCameraGrid(-1));
        EXPECT_FALSE(f.layer.ResetCameraGuides(-1, false));
        EXPECT_FALSE(f.layer.AddCamera(false));
        EXPECT_FALSE(f.layer.AddCamera(true));
        EXPECT_EQ(-1, f.layer.SetCameraMode(kCameraSetPerspective));
    }
    EXPECT_EQ(before, f.State());
    EXPECT_EQ(1, f.layer.GetCameraCount());
    EXPECT_TRUE(f.document.steps.empty());

    f.document.refusePush = true;
    EXPECT_FALSE(f.layer.SetGridPlanes(4));
    EXPECT_FALSE(f.layer.ResetCameraGrid(0));
    EXPECT_FALSE(f.layer.MoveGridOrigin(TQVector3Dbl(1, 0, 0)));
    EXPECT_FALSE(f.layer.AddCamera(false));
    EXPECT_EQ(before, f.State());
    EXPECT_EQ(1, f.layer.GetCameraCount());
}

TEST(CameraLayerObject, ResetsAndGridMovesAreUndoable)
{
    Fixture f;
    SolvableGuides(f.Set());
    f.Set().gridMoved = true;
    f.Set().gridOrigins[1] = TQVector3Dbl(4, 5, 6);
    f.Set().gridInterval = 0.5;
    const Bytes start = f.State();
    EXPECT_TRUE(f.layer.ResetCameraGrid(-1));
    EXPECT_EQ(1.0, f.Set().gridInterval);
    EXPECT_TRUE(f.document.Undo());
    EXPECT_EQ(start, f.State());
    EXPECT_TRUE(f.document.Redo());
    EXPECT_EQ(1.0, f.Set().gridInterval);
    EXPECT_TRUE(f.document.Undo());

    EXPECT_TRUE(f.layer.ResetCameraGuides(-1, false));
    EXPECT_EQ(0, f.Set().projection.count);
    EXPECT_TRUE(f.document.Undo());
    EXPECT_EQ(start, f.State());

    // The grid move takes the camera along: its offset and every origin.
    const TQVector3Dbl eye = f.Set().camera.eye;
    EXPECT_TRUE(f.layer.MoveGridOrigin(TQVector3Dbl(0, 2, 0)));
    EXPECT_EQ(2.0, f.Set().cameraOffset.y);
    EXPECT_EQ(7.0, f.Set().gridOrigins[1].y);
    EXPECT_NEAR(eye.y + 2.0, f.Set().camera.eye.y, 1e-9);
    EXPECT_TRUE(f.document.Undo());
    EXPECT_EQ(start, f.State());
}

// "追加", "複製", "削除", "▲", "▼" with undo and redo: the same set objects
// come and go.
TEST(CameraLayerObject, ListCommandsWithUndoAndRedo)
{
    Fixture f;
    EXPECT_FALSE(f.layer.DeleteCurrentCamera());  // never the last set
    EXPECT_FALSE(f.layer.MoveCurrentCamera(-1));   // the first set stays first
    EXPECT_TRUE(f.document.steps.empty());
    ASSERT_TRUE(f.layer.AddCamera(false));
    EXPECT_EQ("カメラ2", f.Name(1));
    EXPECT_EQ(1, f.layer.GetCurrentIndex());
    // A grid the user moved keeps its settings through every solve.
    f.layer.GetCameraAt(1)->gridMoved = true;
    f.layer.GetCameraAt(1)->gridPlanes = 6;
    ASSERT_TRUE(f.layer.AddCamera(true));
    EXPECT_EQ(3, f.layer.GetCameraCount());
    EXPECT_EQ("カメラ2", f.Name(2));
    EXPECT_EQ(6, f.layer.GetCameraAt(2)->gridPlanes);
    f.layer.GetCameraAt(2)->SetNameText("copy");
    EXPECT_FALSE(f.layer.MoveCurrentCamera(1));  // the last set stays last
    ASSERT_TRUE(f.layer.MoveCurrentCamera(-1));
    EXPECT_EQ("copy", f.Name(1));
    EXPECT_EQ(1, f.layer.GetCurrentIndex());
    ASSERT_TRUE(f.layer.DeleteCurrentCamera());
    EXPECT_EQ(2, f.layer.GetCameraCount());
    EXPECT_EQ("カメラ2", f.Name(1));
    EXPECT_EQ(4u, f.document.steps.size());

    // Undo: the deleted set comes back where it was, the move goes back.
    EXPECT_TRUE(f.document.Undo());
    EXPECT_EQ("copy", f.Name(1));
    EXPECT_EQ(1, f.layer.GetCurrentIndex());
    EXPECT_TRUE(f.document.Undo());
    EXPECT_EQ("copy", f.Name(2));
    EXPECT_EQ(2, f.layer.GetCurrentIndex());
    EXPECT_TRUE(f.document.Undo());
    EXPECT_TRUE(f.document.Undo());
    EXPECT_EQ(1, f.layer.GetCameraCount());
    // Redo all four: the add brings the set back as it was added (the
    // settings changed outside the steps are not in it), the duplicate as
    // it was copied, and the delete takes the copy away again.
    for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(f.document.Redo()) << i;
    EXPECT_EQ(2, f.layer.GetCameraCount());
    EXPECT_EQ("カメラ2", f.Name(1));
    ASSERT_NE(nullptr, f.layer.GetCameraAt(1));
    EXPECT_EQ(1, f.layer.GetCameraAt(1)->gridPlanes);
    // Undoing the delete again brings the copy back as it was deleted.
    EXPECT_TRUE(f.document.Undo());
    EXPECT_EQ("copy", f.Name(1));
    EXPECT_EQ(6, f.layer.GetCameraAt(1)->gridPlanes);
}

TEST(CameraLayerObject, ListSelectionIsNoStep)
{
    Fixture f;
    ASSERT_TRUE(f.layer.AddCamera(false));
    const size_t steps = f.document.steps.size();
    EXPECT_TRUE(f.layer.SetCurrentIndex(0));
    EXPECT_FALSE(f.layer.SetCurrentIndex(2));
    EXPECT_EQ(0, f.layer.GetCurrentIndex());
    EXPECT_EQ(steps, f.document.steps.size());
}

// ---------------------------------------------------------------------------
// Copies, transforms, notifications

TEST(CameraLayerObject, CopiesSolvePerspectiveSetsForANewCanvas)
{
    Fixture f;
    SolvableGuides(f.Set());
    ASSERT_TRUE(f.layer.AddCamera(false));
    CameraSet& free = *f.layer.GetCameraAt(1);
    free.mode = kCameraSetFree;
    free.camera = MakeCamera(0.2, 0.4, 0.0, 1.7);
    f.layer.visible = 0;
    f.layer.locked = 1;
    ASSERT_TRUE(f.layer.SetCurrentIndex(0));

    // The same canvas: the copy holds equal sets of its own.
    LayerObject* same = f.layer.CloneResized(true, true, true, 400, 300);
    ASSERT_NE(nullptr, same);
    CameraLayerObject* copy = dynamic_cast<CameraLayerObject*>(same);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(0, copy->visible);
    EXPECT_EQ(1, copy->locked);
    EXPECT_EQ(&f.kind, copy->process);
    ASSERT_EQ(2, copy->GetCameraCount());
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_NE(f.layer.GetCameraAt(i), copy->GetCameraAt(i));
        EXPECT_EQ(f.State(i), Written(*copy->GetCameraAt(i))) << i;
    }
    delete same;

    // A new canvas size: the perspective set is solved for it, the free
    // camera keeps its camera.
    LayerObject* resized = f.layer.CloneResized(true, true, true, 800, 300);
    ASSERT_NE(nullptr, resized);
    copy = dynamic_cast<CameraLayerObject*>(resized);
    EXPECT_NE(CameraRecord(f.layer.GetCameraAt(0)->camera), CameraRecord(copy->GetCameraAt(0)->camera));
    EXPECT_EQ(CameraRecord(free.camera), CameraRecord(copy->GetCameraAt(1)->camera));
    delete resized;

    // Without content only the switches go over.
    CameraLayerObject target(&f.document, &f.document, "t", &f.kind);
    const Bytes own = Written(*target.GetCameraAt(0));
    EXPECT_TRUE(f.layer.CopyTo(&target, false, false, false, 400, 300));
    EXPECT_EQ(1, target.locked);
    EXPECT_EQ(1, target.GetCameraCount());
    EXPECT_EQ(own, Written(*target.GetCameraAt(0)));
}

TEST(CameraLayerObject, PointTransformsWalkEveryGuideEnd)
{
    Fixture f;
    ASSERT_TRUE(f.layer.AddCamera(false));
    struct Walk {
        int32_t calls = 0;
        int32_t stopAt = -1;
    } walk;
    auto twice = [](void* context, int32_t operation, double* x, double* y) {
        Walk* w = static_cast<Walk*>(context);
        if (operation != 0 || w->calls++ == w->stopAt) return false;
        *x *= 2.0;
        *y += 1.0;
        return true;
    };
    const double before = f.layer.GetCameraAt(1)->guideLines[5][2];
    EXPECT_TRUE(f.layer.TransformPointsForImage(twice, &walk));
    EXPECT_EQ(24, walk.calls);  // 12 ends of each of the two sets
    EXPECT_EQ(before * 2.0, f.layer.GetCameraAt(1)->guideLines[5][2]);
    walk = Walk();
    walk.stopAt = 3;
    EXPECT_FALSE(f.layer.TransformPointsForLayer(twice, &walk));
    EXPECT_EQ(4, walk.calls);
    EXPECT_TRUE(f.layer.AfterTransform());
}

TEST(CameraLayerObject, NotificationZeroAnswersTheCurrentSet)
{
    Fixture f;
    EXPECT_EQ(reinterpret_cast<intptr_t>(f.layer.GetCameraSet()), f.layer.HandleNotification(0, 0, 0, 0, 0, 0, false));
    EXPECT_EQ(0, f.layer.HandleNotification(1, 0, 0, 0, 0, 0, false));
    EXPECT_EQ(0, f.layer.HandleNotification(0, 1, 0, 0, 0, 0, true));
    f.layer.ReleaseResources();
    EXPECT_EQ(0, f.layer.GetCameraCount());
    EXPECT_EQ(nullptr, f.layer.GetCameraSet());
    EXPECT_EQ(0, f.layer.HandleNotification(0, 0, 0, 0, 0, 0, false));
}

// ---------------------------------------------------------------------------
// Overlay

TEST(CameraLayerObject, OverlayDrawsGuidesInTheirColours)
{
    Fixture f;
    // Guide line A of vanishing point 0 along row 40 from x 20 to x 120.
    SolvableGuides(f.Set());
    double* line = f.Set().guideLines[0];
    line[0] = 20.0;
    line[1] = 40.0;
    line[2] = 120.0;
    line[3] = 40.0;
    f.layer.DrawOverlay(0, nullptr);
    EXPECT_EQ(0xFF0000FFu, f.document.Pixel(70, 40));
    // Its end circles (diameter 7) in the same colour.
    EXPECT_EQ(0xFF0000FFu, f.document.Pixel(20, 37));
    EXPECT_EQ(0xFF00FF00u, f.document.Pixel(100, 150));  // vanishing point 2's default guide
    EXPECT_GT(f.document.CountPixels(0x60600D0Du), 0);   // the principal point
    EXPECT_GT(f.document.CountPixels(0x60000060u), 0);   // the projection's guide line 0
    EXPECT_FALSE(f.document.projectedLines.empty());     // the grid went through the document

    // The clip rectangle keeps everything else as it was.
    FakeExDocument& d = f.document;
    std::fill(d.pixels.begin(), d.pixels.end(), 0u);
    const RECT left = {0, 0, 50, 300};
    f.layer.DrawOverlay(0, &left);
    for (int32_t y = 0; y < d.height; ++y) {
        for (int32_t x = 50; x < d.width; ++x) ASSERT_EQ(0u, d.Pixel(x, y)) << x << "," << y;
    }
    EXPECT_EQ(0xFF0000FFu, d.Pixel(40, 40));

    // At 200 % with an origin the guide lies where the view shows it.
    std::fill(d.pixels.begin(), d.pixels.end(), 0u);
    d.zoom = 200;
    d.originX = -20;
    d.originY = 10;
    f.layer.DrawOverlay(0, nullptr);
    EXPECT_EQ(0xFF0000FFu, d.Pixel(100, 90));
}

TEST(CameraLayerObject, NonCurrentOverlayIsTheGridOnly)
{
    Fixture f;
    SolvableGuides(f.Set());
    f.layer.DrawOverlay(-1, nullptr);
    EXPECT_EQ(0, f.document.CountPixels(0xFF0000FFu));
    EXPECT_EQ(0, f.document.CountPixels(0x60600D0Du));
    EXPECT_FALSE(f.document.projectedLines.empty());

    // The free camera's handles: its axes' guide lines and points.
    f.Set().mode = kCameraSetFree;
    f.Set().camera = MakeCamera(0.2, 0.5, 0.0, 1.6);
    f.layer.DrawOverlay(1, nullptr);
    EXPECT_GT(f.document.CountPixels(0xFFFF2424u), 0);

    // Without a frame buffer, or without a set, nothing at all.
    Fixture g;
    g.document.frameBuffer = false;
    g.layer.DrawOverlay(0, nullptr);
    EXPECT_TRUE(g.document.projectedLines.empty());
    EXPECT_EQ(static_cast<int32_t>(g.document.pixels.size()), g.document.CountPixels(0u));
}

// ---------------------------------------------------------------------------
// The right-click menu

TEST(CameraLayerObject, RightClickTellsTheToolWindowWhatItHit)
{
    Fixture f;
    TabletStatus event;
    EXPECT_EQ(1, f.layer.OnRightButtonDown(event));
    // On the first end of guide line A of vanishing point 0 (at 200 %).
    f.document.zoom = 200;
    f.document.originX = 10;
    const double* line = f.Set().guideLines[0];
    event.windowPosition = VMPoint(static_cast<int32_t>(line[0] * 2) + 10, static_cast<int32_t>(line[1] * 2));
    f.layer.OnRightButtonUp(event);
    EXPECT_EQ(kGuideHitFirst, f.kind.pickedHit);
    EXPECT_EQ(1, f.kind.menus);
    EXPECT_TRUE(f.document.cursorMoves.empty());

    // Far from every guide: no hit.
    event.windowPosition = VMPoint(5000, 5000);
    f.layer.OnRightButtonUp(event);
    EXPECT_EQ(-1, f.kind.pickedHit);
    EXPECT_EQ(-1, f.kind.pickedPlane);
    EXPECT_EQ(2, f.kind.menus);

    // Without a tool window nothing opens.
    f.kind.toolWindow = false;
    f.layer.OnRightButtonUp(event);
    EXPECT_EQ(2, f.kind.menus);
}
