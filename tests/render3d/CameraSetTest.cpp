// The camera set: construction and defaults, resetting guides and grids,
// the "CSt0" record with its refusals, and the undo snapshots.
#include <gtest/gtest.h>

#include <math.h>

#include "render3d/CameraSet.h"
#include "tests/render3d/Render3DTestSupport.h"

using namespace render3dtest;

namespace {

// Compares exactly, since guides are stored and copied but not computed on. The index k in the
// message tells which of x1, y1, x2, y2 differs.
void ExpectGuide(const double expected[4], const double actual[4])
{
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(expected[k], actual[k]) << k;
}

// The three planes are expected to share one origin, while the plane count, the follow flag and
// the interval exist once for the whole grid.
void ExpectDefaultGrid(const CameraSet& set, const TQVector3Dbl& origin)
{
    for (int32_t p = 0; p < 3; ++p) {
        EXPECT_EQ(origin.x, set.gridOrigins[p].x) << p;
        EXPECT_EQ(origin.y, set.gridOrigins[p].y) << p;
        EXPECT_EQ(origin.z, set.gridOrigins[p].z) << p;
        EXPECT_EQ(5, set.gridLineCounts[p]);
    }
    EXPECT_EQ(1, set.gridPlanes);
    EXPECT_TRUE(set.gridFollows);
    EXPECT_EQ(1.0, set.gridInterval);
}

// A set in free mode with a value in every field, none of them default.
void FillFreeSet(CameraSet& set)
{
    // The size sum in RecordRoundTripIsBitExact counts this name as 8 bytes: two for each of the
    // three wide characters and one for each digit. The sum holds only where the literal is
    // encoded that way.
    set.SetNameText("カメラ12");
    set.mode = kCameraSetFree;
    set.camera = MakeCamera(0.25, -0.5, 0.125, 1.5, 0.01, -0.02);
    // Negative zero and a tiny value come back unchanged only if the doubles are copied bit for
    // bit. This must follow MakeCamera, which replaces the whole camera.
    set.camera.eye = TQVector3Dbl(-0.0, 2.5, 1e-300);
    // Computed after the eye is changed, so that the projection belongs to the final camera.
    set.projection.Compute(400, 300, TQVector2Dbl(200, 150), TQVector2Dbl(200, -150), set.camera);
    set.gridPlanes = 5;
    set.gridFollows = false;
    for (int32_t p = 0; p < 3; ++p) set.gridOrigins[p] = TQVector3Dbl(p + 0.5, -1.25 * p, 3.0 / (p + 1));
    // 1 and 100 are the lowest and highest line counts the reader accepts, so the round trip also
    // covers both bounds.
    set.gridLineCounts[0] = 1;
    set.gridLineCounts[1] = 100;
    set.gridLineCounts[2] = 7;
    // The smallest interval the reader accepts; RecordRefusals shows 0.00009 being refused.
    set.gridInterval = 0.0001;
    for (int32_t i = 0; i < 6; ++i) {
        // The 24 values all differ, so swapped lines or coordinates show up. Guide 4, for example,
        // starts 40, 40.333. Thirds have no exact binary form, which exposes any rounding on the
        // way.
        for (int32_t k = 0; k < 4; ++k) set.guideLines[i][k] = i * 10.0 + k / 3.0;
    }
    set.cameraOffset = TQVector3Dbl(0.5, -0.25, 3.0);
    set.gridMoved = true;
    set.freeCameraEdited = true;
}

} // namespace

TEST(CameraSet, NewSetOnA400By300Canvas)
{
    FakeDocument document(400, 300);
    const CameraSet set(&document, "カメラ1");
    EXPECT_EQ(0, set.GetName().Compare(TQString("カメラ1")));
    EXPECT_EQ(&document, set.document);
    EXPECT_EQ(kCameraSetPerspective, set.mode);
    const double guides[6][4] = {{0, 75, 300, 300}, {100, 0, 400, 225}, {400, 75, 100, 300},
                                 {300, 0, 0, 225},  {100, 0, 100, 300}, {300, 0, 300, 300}};
    for (int32_t i = 0; i < 6; ++i) ExpectGuide(guides[i], set.guideLines[i]);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(set.vanishingValid[i]);
        EXPECT_EQ(0.0, set.vanishingPoints[i].x);
    }
    EXPECT_EQ(CameraRecord(TQRenderCamera()), CameraRecord(set.camera));
    EXPECT_EQ(0, set.projection.count);
    // One below and 5 ahead of an eye at the origin that looks along negative z.
    ExpectDefaultGrid(set, TQVector3Dbl(0, -1, -5));
    EXPECT_EQ(0.0, set.cameraOffset.x);
    EXPECT_FALSE(set.gridMoved);
    EXPECT_FALSE(set.freeCameraEdited);
}

TEST(CameraSet, EmptyNameGivesTheDefaultObjectName)
{
    FakeDocument document;
    const CameraSet unnamed(&document, "");
    // Only the prefix is compared, so the rest of the generated name is left open.
    EXPECT_EQ(0, strncmp(unnamed.GetName().data, "Object-", 7));
    const CameraSet null(&document, nullptr);
    EXPECT_EQ(0, strncmp(null.GetName().data, "Object-", 7));
}

TEST(CameraSet, CopyTakesEveryField)
{
    FakeDocument document;
    CameraSet set(&document, "a");
    FillFreeSet(set);
    // The vanishing points and axisVanishing are not part of the record, so comparing records
    // would miss them. They are given values here and checked one by one below.
    set.vanishingValid[1] = true;
    set.vanishingPoints[1] = TQVector2Dbl(3, 4);
    set.axisVanishing[2] = 1;
    const CameraSet copy(set);
    // The copy comes out with no references of its own, whatever the source holds.
    EXPECT_EQ(0, copy.GetRefCount());
    EXPECT_EQ(CameraSetRecord(set), CameraSetRecord(copy));
    EXPECT_TRUE(copy.vanishingValid[1]);
    EXPECT_EQ(4.0, copy.vanishingPoints[1].y);
    EXPECT_EQ(1, copy.axisVanishing[2]);
    // The document is shared: the copy points to the same object.
    EXPECT_EQ(&document, copy.document);
}

TEST(CameraSet, ResetGuides)
{
    FakeDocument document(400, 300);
    const double moved[4] = {1, 2, 3, 4};
    const struct {
        // The codes fit (hitCode - 12) / 2 in whole numbers for the line: 13 gives 0, 14 gives 1,
        // 18 gives 3, 20 gives 4 and 23 gives 5. Two codes thus stand for the two ends of one
        // line. The values 11 and 24 lie just outside this range and act like -1.
        int32_t hitCode;
        bool both;
        bool reset[6];  // lines back at their defaults
        bool all;       // offset and moved-grid flag cleared too
    } cases[] = {
        {13, false, {true, false, false, false, false, false}, false},  // point 0, line A, far end
        {13, true, {true, true, false, false, false, false}, false},
        {14, false, {false, true, false, false, false, false}, false},  // point 0, line B
        {18, false, {false, false, false, true, false, false}, false},  // point 1, line B
        {23, false, {false, false, false, false, false, true}, false},  // point 2, line B, far end
        {20, true, {false, false, false, false, true, true}, false},
        {-1, false, {true, true, true, true, true, true}, true},
        {11, false, {true, true, true, true, true, true}, true},
        {24, true, {true, true, true, true, true, true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hitCode);
        CameraSet set(&document, "a");
        double defaults[6][4];
        for (int32_t i = 0; i < 6; ++i) {
            // Taken from the set itself, so the expected lines follow the document's canvas size.
            set.GetDefaultGuide(i, defaults[i]);
            // Moves all six lines away from their defaults, so that both a missed reset and a
            // reset too many are noticed.
            memcpy(set.guideLines[i], moved, sizeof moved);
        }
        set.cameraOffset = TQVector3Dbl(1, 2, 3);
        set.gridMoved = true;
        set.ResetGuides(c.hitCode, c.both);
        for (int32_t i = 0; i < 6; ++i) ExpectGuide(c.reset[i] ? defaults[i] : moved, set.guideLines[i]);
        // Resetting one line or one pair keeps the offset and the moved flag; they are cleared
        // together with a full reset.
        EXPECT_EQ(c.all ? 0.0 : 1.0, set.cameraOffset.x);
        EXPECT_EQ(!c.all, set.gridMoved);
    }
}

TEST(CameraSet, ResetGrid)
{
    FakeDocument document;
    CameraSet set(&document, "a");
    for (int32_t p = 0; p < 3; ++p) set.gridOrigins[p] = TQVector3Dbl(9, 9, 9);
    set.gridPlanes = 6;
    set.gridInterval = 2.0;
    set.gridLineCounts[1] = 8;
    set.gridFollows = false;
    // Resetting one plane restores its origin and nothing else: the other origins, the shared
    // plane count and even this plane's own line count of 8 stay.
    set.ResetGrid(1);
    EXPECT_EQ(-5.0, set.gridOrigins[1].z);
    EXPECT_EQ(9.0, set.gridOrigins[0].z);
    EXPECT_EQ(9.0, set.gridOrigins[2].z);
    EXPECT_EQ(6, set.gridPlanes);
    EXPECT_EQ(8, set.gridLineCounts[1]);
    set.ResetGrid(3);  // no such plane
    EXPECT_EQ(9.0, set.gridOrigins[2].z);
    // Resets the three origins and also the settings a single plane leaves alone, that is line
    // counts, plane count, follow flag and interval.
    set.ResetGrid(-1);
    ExpectDefaultGrid(set, TQVector3Dbl(0, -1, -5));

    // Free mode: 5 units ahead of the eye, 1 below.
    set.mode = kCameraSetFree;
    // The view direction is target minus eye, (0, 0, -1). Five steps along it give z = 3 - 5 = -2,
    // and one below gives y = 2 - 1 = 1.
    set.camera.eye = TQVector3Dbl(1, 2, 3);
    set.camera.target = TQVector3Dbl(1, 2, 2);
    set.ResetGrid(0);
    EXPECT_EQ(1.0, set.gridOrigins[0].x);
    EXPECT_EQ(1.0, set.gridOrigins[0].y);
    EXPECT_EQ(-2.0, set.gridOrigins[0].z);

    // Without a document nothing happens.
    set.document = nullptr;
    set.gridOrigins[2] = TQVector3Dbl(7, 7, 7);
    set.ResetGrid(-1);
    EXPECT_EQ(7.0, set.gridOrigins[2].x);
}

// The record against the layout laid out by the test's own writer; free
// mode keeps the stored camera, so every field comes back bit for bit.
TEST(CameraSet, RecordRoundTripIsBitExact)
{
    FakeDocument document;
    CameraSet set(&document, "x");
    FillFreeSet(set);
    const Bytes expected = CameraSetRecord(set);
    // In order: tag, name length, name, mode, camera, projection, plane count, follow byte,
    // origins, line counts, interval, guides, camera offset and the two flag bytes. That makes 873
    // bytes with no padding, so a new field has to be added here and to the offsets in
    // RecordRefusals.
    EXPECT_EQ(size_t(4 + 4 + 8 + 4 + 132 + 406 + 4 + 1 + 72 + 12 + 8 + 192 + 24 + 1 + 1), expected.size());
    const Bytes written = Written(set);
    EXPECT_EQ(expected, written);

    CameraSet back(&document, "");
    ByteReader reader(written);
    ASSERT_TRUE(back.Read(&reader.file));
    EXPECT_EQ(expected, CameraSetRecord(back));
    EXPECT_EQ(written, Written(back));
    // Negative zero compares equal to zero, so an ordinary comparison could not tell whether the
    // sign survived.
    EXPECT_TRUE(SameBits(-0.0, back.camera.eye.x));
    EXPECT_EQ(set.camera.fingerprint, back.camera.fingerprint);
}

// In perspective mode the reader solves the camera from the stored guides.
TEST(CameraSet, PerspectiveRecordIsSolvedAgain)
{
    FakeDocument document;
    CameraSet set(&document, "p");
    const TQRenderCamera known = MakeCamera(0.0, 0.3, 0.05, 1.8);
    TQRenderCameraProjection p;
    p.Compute(400, 300, TQVector2Dbl(200, 150), TQVector2Dbl(200, -150), known);
    // With a pitch of zero the camera has two vanishing points, and guides are drawn through both.
    ASSERT_EQ(2, p.count);
    GuidesThrough(set, 0, p.vanishingPoints[0]);
    GuidesThrough(set, 1, p.vanishingPoints[1]);
    set.SolveCamera(0, 0);
    // A failed solve would leave a reset camera, and the comparison after reading would then prove
    // little.
    ASSERT_GT(set.projection.count, 0);
    const Bytes written = Written(set);

    CameraSet back(&document, "");
    back.camera.mode = set.camera.mode;
    ByteReader reader(written);
    ASSERT_TRUE(back.Read(&reader.file));
    // Equal bytes mean that solving again from the stored guides gives exactly the same camera and
    // projection, not just a close one.
    EXPECT_EQ(written, Written(back));
    for (int32_t i = 0; i < 6; ++i) ExpectGuide(set.guideLines[i], back.guideLines[i]);
    // The valid flags are not in the record, so they can only have been set by the solve during
    // the read.
    EXPECT_TRUE(back.vanishingValid[0]);
    EXPECT_TRUE(back.vanishingValid[1]);

    // The grid settings read back are reset by the solve while the grid was
    // not moved, and kept when it was.
    CameraSet moved(&document, "m");
    // Fills the grid with values other than the defaults first, then switches the mode, so that a
    // reset by the reader can be seen.
    FillFreeSet(moved);
    moved.mode = kCameraSetPerspective;
    moved.gridMoved = false;
    const Bytes unmoved = Written(moved);
    CameraSet a(&document, "");
    ByteReader ra(unmoved);
    ASSERT_TRUE(a.Read(&ra.file));
    // The record holds 5 planes, but the solve that runs during the read puts the default back.
    EXPECT_EQ(1, a.gridPlanes);
    EXPECT_EQ(1.0, a.gridInterval);
    moved.gridMoved = true;
    const Bytes kept = Written(moved);
    CameraSet b(&document, "");
    ByteReader rb(kept);
    ASSERT_TRUE(b.Read(&rb.file));
    EXPECT_EQ(5, b.gridPlanes);
    EXPECT_EQ(0.0001, b.gridInterval);
    EXPECT_EQ(100, b.gridLineCounts[1]);
}

// A record that breaks a bound is refused whole: the set keeps every field.
TEST(CameraSet, RecordRefusals)
{
    FakeDocument document;
    CameraSet source(&document, "abc");
    FillFreeSet(source);
    // FillFreeSet has replaced the name, so it is set again. The fixed offsets below hold for a
    // name of four bytes only.
    source.SetNameText("abcd");
    const Bytes good = Written(source);
    // Offsets with the four-byte name: camera at 16, projection at 148,
    // grid at 554 (planes), 558 (follows), 559 (origins), 631 (counts),
    // 643 (interval), guides at 651, offset at 843, flags at 867 and 868.
    ASSERT_EQ(size_t(869), good.size());
    const size_t kCamera = 16, kProjection = 148, kCounts = 631, kInterval = 643;
    struct Damage {
        const char* what;
        size_t offset;
        // Selects the width to overwrite and the member to take it from: kinds 0 and 2 use value,
        // kind 1 uses number.
        int32_t kind;  // 0 int32, 1 double, 2 byte
        uint32_t value;
        double number;
    };
    const Damage cases[] = {
        {"tag", 0, 0, 0x30745343u + 0x01000000u, 0},
        {"name length -1", 4, 0, uint32_t(-1), 0},
        {"name length 128", 4, 0, 128, 0},
        {"name length huge", 4, 0, 0x7FFFFFF0u, 0},
        {"camera tag", kCamera, 0, 0x30694142u, 0},
        {"camera not finite", kCamera + 8, 1, 0, NAN},
        {"camera far infinite", kCamera + 120, 1, 0, INFINITY},
        {"projection tag", kProjection, 0, 0x31735043u, 0},
        {"projection count 4", kProjection + 184, 0, 4, 0},
        {"projection axis 7", kProjection + 8, 0, 7, 0},
        {"projection point not finite", kProjection + 188, 1, 0, NAN},
        {"follows byte 2", 558, 2, 2, 0},
        {"origin not finite", 559 + 16, 1, 0, -INFINITY},
        {"line count 0", kCounts, 0, 0, 0},
        {"line count 101", kCounts + 4, 0, 101, 0},
        {"line count negative", kCounts + 8, 0, uint32_t(-5), 0},
        {"interval 0", kInterval, 1, 0, 0.0},
        {"interval below the minimum", kInterval, 1, 0, 0.00009},
        {"interval 101", kInterval, 1, 0, 101.0},
        {"interval NaN", kInterval, 1, 0, NAN},
        {"interval negative", kInterval, 1, 0, -1.0},
        {"guide not finite", 651 + 40, 1, 0, NAN},
        {"offset not finite", 843, 1, 0, INFINITY},
        {"moved byte 3", 867, 2, 3, 0},
        {"edited byte 255", 868, 2, 255, 0},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = good;
        if (c.kind == 0)
            Put32(damaged, c.offset, c.value);
        else if (c.kind == 1)
            PutF64(damaged, c.offset, c.number);
        else
            damaged[c.offset] = static_cast<uint8_t>(c.value);
        // A valid set with a name of its own, so that any field taken over from the damaged record
        // would show.
        CameraSet target(&document, "keep");
        const Bytes before = Written(target);
        ByteReader reader(damaged);
        EXPECT_FALSE(target.Read(&reader.file));
        // The damage may sit in the very last byte, offset 868, after all other fields were read
        // correctly. The reader must therefore check the whole record before it stores anything in
        // the set.
        EXPECT_EQ(before, Written(target));
    }
    // Tries every proper prefix, from 0 to 868 bytes, so the stream ends once inside or before
    // each field.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const Bytes shorter(good.begin(), good.begin() + cut);
        CameraSet target(&document, "keep");
        const Bytes before = Written(target);
        ByteReader reader(shorter);
        EXPECT_FALSE(target.Read(&reader.file)) << cut;
        EXPECT_EQ(before, Written(target)) << cut;
    }
    // The bounds themselves are accepted: a name of 127 bytes, counts 1 and
    // 100, interval 100.
    CameraSet edge(&document, "e");
    // Brings in the line counts 1 and 100; the name and the interval are then raised to their own
    // limits.
    FillFreeSet(edge);
    edge.SetNameText(std::string(kMaxCameraNameBytes, 'n').c_str());
    edge.gridInterval = kMaxGridInterval;
    CameraSet back(&document, "");
    const Bytes edgeBytes = Written(edge);
    ByteReader reader(edgeBytes);
    EXPECT_TRUE(back.Read(&reader.file));
    // The limit counts bytes, not characters; the table above refuses a length of 128.
    EXPECT_EQ(kMaxCameraNameBytes, back.GetName().length);
}

TEST(CameraSet, SnapshotsRoundTrip)
{
    FakeDocument document;
    CameraSet set(&document, "snap");
    FillFreeSet(set);

    void* whole = set.SaveSnapshot();
    ASSERT_NE(nullptr, whole);
    // The whole snapshot has the same bytes as the record, so a change to the record changes the
    // undo data too.
    EXPECT_EQ(CameraSetRecord(set), BlockBytes(whole));
    CameraSet restored(&document, "");
    ASSERT_TRUE(restored.RestoreSnapshot(whole));
    EXPECT_EQ(CameraSetRecord(set), CameraSetRecord(restored));

    void* grid = set.SaveGridSnapshot();
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(GridSnapshotRecord(set), BlockBytes(grid));
    // 101 bytes: four leading bytes, then plane count, follow byte, origins, line counts and
    // interval, in the same order as in the record.
    EXPECT_EQ(size_t(4 + 4 + 1 + 72 + 12 + 8), BlockBytes(grid).size());
    CameraSet gridTarget(&document, "");
    ASSERT_TRUE(gridTarget.RestoreGridSnapshot(grid));
    EXPECT_EQ(GridSnapshotRecord(set), GridSnapshotRecord(gridTarget));
    EXPECT_NE(set.guideLines[1][0], gridTarget.guideLines[1][0]);  // the guides are not the grid's

    void* perspective = set.SavePerspectiveSnapshot();
    ASSERT_NE(nullptr, perspective);
    EXPECT_EQ(PerspectiveSnapshotRecord(set), BlockBytes(perspective));
    // Four leading bytes, then the projection, the guides, the camera offset and the moved flag.
    // The camera itself is not in this block.
    EXPECT_EQ(size_t(4 + 406 + 192 + 24 + 1), BlockBytes(perspective).size());
    CameraSet perspectiveTarget(&document, "");
    ASSERT_TRUE(perspectiveTarget.RestorePerspectiveSnapshot(perspective));
    for (int32_t i = 0; i < 6; ++i) ExpectGuide(set.guideLines[i], perspectiveTarget.guideLines[i]);
    EXPECT_EQ(3.0, perspectiveTarget.cameraOffset.z);
    EXPECT_TRUE(perspectiveTarget.gridMoved);

    // A snapshot of one kind is refused by the others' restores, and the
    // set stays as it was.
    const Bytes before = CameraSetRecord(gridTarget);
    // The blocks differ in size and content, so each restore has to recognise its own kind before
    // it touches the set.
    EXPECT_FALSE(gridTarget.RestorePerspectiveSnapshot(grid));
    EXPECT_FALSE(gridTarget.RestoreGridSnapshot(perspective));
    EXPECT_FALSE(gridTarget.RestoreSnapshot(grid));
    EXPECT_FALSE(gridTarget.RestoreSnapshot(nullptr));
    EXPECT_FALSE(gridTarget.RestoreGridSnapshot(nullptr));
    EXPECT_FALSE(gridTarget.RestorePerspectiveSnapshot(nullptr));
    EXPECT_EQ(before, CameraSetRecord(gridTarget));

    // A damaged grid block (line count out of range) changes nothing.
    static_cast<uint8_t*>(grid)[4 + 4 + 1 + 72] = 0;
    // The byte changed is at offset 81, the lowest byte of the first line count. That count was 1,
    // so it becomes 0, one below the permitted range.
    EXPECT_FALSE(gridTarget.RestoreGridSnapshot(grid));
    EXPECT_EQ(before, CameraSetRecord(gridTarget));

    // The caller owns the blocks. A restore does not release its block, which is why the grid
    // block could be used several times above.
    GetMainHeap()->Free(whole);
    GetMainHeap()->Free(grid);
    GetMainHeap()->Free(perspective);
}

// A snapshot the heap cannot hold is none at all; the set is unchanged.
TEST(CameraSet, SnapshotThatCannotBeMadeIsNull)
{
    FakeDocument document;
    CameraSet set(&document, "s");
    // The set and its reference record are made before the heap is replaced, so the refusals hit
    // the snapshots alone.
    const Bytes before = CameraSetRecord(set);
    RefusingHeap heap;
    ScopedMainHeap scoped(&heap);
    EXPECT_EQ(nullptr, set.SaveSnapshot());
    EXPECT_EQ(nullptr, set.SaveGridSnapshot());
    EXPECT_EQ(nullptr, set.SavePerspectiveSnapshot());
    int32_t length = 0;
    // The camera's own snapshot follows the same rule and returns null.
    EXPECT_EQ(nullptr, set.camera.SaveSnapshot(&length));
    EXPECT_EQ(before, CameraSetRecord(set));
    // A failed snapshot must not leave a partly built block on the heap.
    EXPECT_EQ(0, heap.GetUsedBytes());
}
