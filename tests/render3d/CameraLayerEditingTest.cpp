// The camera layer's canvas tool, driven as the document window drives it
// (a press, moves counted before the layer sees them, a release or a
// cancel): clicks change nothing, guide ends and grid handles move with
// their modifiers and one undo step, the free camera's handles turn and
// zoom it, and every preview leaves the frame buffer as it found it.
#include <gtest/gtest.h>

#include <math.h>

#include "tests/render3d/ExLayerTestSupport.h"

using namespace render3dtest;

namespace {

const double kStep = 0.08726646259971647;  // 5 degrees

struct Fixture {
    FakeExDocument document;
    FakeKind kind;
    CameraLayerObject layer;

    Fixture() : layer(&document, &document, "カメラレイヤー1", &kind)
    {
        document.current = &layer;
        // A frame buffer with something on it, so that a toggled preview
        // that is not taken back shows.
        for (size_t i = 0; i < document.pixels.size(); ++i) document.pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u);
    }
    CameraSet& Set() { return *layer.GetCameraSet(); }
    Bytes State() { return Written(Set()); }
    // The guides and the camera solved from them (the projection keeps
    // unused vanishing-point slots from earlier solves, so whole records of
    // the same guides may differ there).
    Bytes Guides()
    {
        Bytes out = CameraRecord(Set().camera);
        const uint8_t* g = reinterpret_cast<const uint8_t*>(Set().guideLines);
        out.insert(out.end(), g, g + sizeof Set().guideLines);
        return out;
    }

    TabletStatus Event(double x, double y, bool shift = false, bool ctrl = false, bool alt = false)
    {
        TabletStatus e;
        e.windowPosition = VMPoint(static_cast<int32_t>(lround(x)), static_cast<int32_t>(lround(y)));
        e.position = e.windowPosition;
        e.x = static_cast<float>(x);
        e.y = static_cast<float>(y);
        e.shift = shift;
        e.ctrl = ctrl;
        e.alt = alt;
        return e;
    }
    bool Press(TabletStatus e)
    {
        document.moveCount = 0;
        const bool took = layer.OnPointerDown(e, 1, Set().mode, false);
        document.dragStart = e;
        return took;
    }
    void Move(TabletStatus e)
    {
        ++document.moveCount;
        layer.OnPointerMove(e);
    }
    int32_t Up(TabletStatus e) { return layer.OnPointerUp(e); }
    void Cancel(TabletStatus e) { layer.OnPointerCancel(e); }
    // A press, moves moves along to the end, and the release there.
    bool Drag(const TabletStatus& from, TabletStatus to, int32_t moves = 8)
    {
        if (!Press(from)) return false;
        for (int32_t i = 1; i <= moves; ++i) {
            TabletStatus step = to;
            step.windowPosition = VMPoint(from.windowPosition.x + (to.windowPosition.x - from.windowPosition.x) * i / moves,
                                          from.windowPosition.y + (to.windowPosition.y - from.windowPosition.y) * i / moves);
            Move(step);
        }
        return layer.OnPointerUp(to) == -1;
    }
};

// A solved perspective set: two horizontal vanishing points.
void Solvable(CameraSet& set)
{
    const TQRenderCameraProjection p = ProjectionOf(MakeCamera(0.0, 0.3, 0.0, 1.8));
    GuidesThrough(set, 0, p.vanishingPoints[0]);
    GuidesThrough(set, 1, p.vanishingPoints[1]);
    set.SolveCamera(0, 0);
    set.SolveCamera(0, 0);
}

// A free camera looking a little down, its grid in front of it, its
// handles computed as the overlay computes them.
void Free(Fixture& f, double pitch = -0.3, double yaw = 0.6)
{
    f.Set().mode = kCameraSetFree;
    f.Set().camera = MakeCamera(pitch, yaw, 0.0, 1.6);
    f.Set().ResetGrid(-1);
    f.layer.DrawOverlay(1, nullptr);
}

// The canvas point of a world point through the set's camera.
TQVector2Dbl Project(const CameraSet& set, const TQVector3Dbl& p)
{
    TQMatrix4Dbl view, projection;
    set.camera.GetViewMatrix(view);
    set.camera.GetProjectionMatrix(projection, 400, 300, 0.0);
    projection.PreMultiply(view);
    double c[4];
    for (int32_t k = 0; k < 4; ++k)
        c[k] = p.x * projection.m[0][k] + p.y * projection.m[1][k] + p.z * projection.m[2][k] + projection.m[3][k];
    return TQVector2Dbl((c[0] / c[3] + set.camera.viewOffset.x) * kCanvasScale.x + kCanvasCentre.x,
                        (c[1] / c[3] + set.camera.viewOffset.y) * kCanvasScale.y + kCanvasCentre.y);
}

TQVector2Dbl End(const CameraSet& set, int32_t line, int32_t end)
{
    return TQVector2Dbl(set.guideLines[line][2 * end], set.guideLines[line][2 * end + 1]);
}

double Distance(const TQVector3Dbl& a, const TQVector3Dbl& b)
{
    const TQVector3Dbl d = a.Subtract(b);
    return sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

} // namespace

// A press and up to five moves is a click: nothing changes, no step, and
// the frame buffer is as it was; the sixth move makes it a drag.
TEST(CameraLayerEditing, FiveMovesOrFewerChangeNothing)
{
    Fixture f;
    Solvable(f.Set());
    const Bytes before = f.State();
    const std::vector<uint32_t> frame = f.document.pixels;
    const TQVector2Dbl end = End(f.Set(), 0, 0);
    const TabletStatus from = f.Event(end.x, end.y);
    ASSERT_TRUE(f.Drag(from, f.Event(end.x + 30, end.y + 20), 5));
    EXPECT_EQ(before, f.State());
    EXPECT_TRUE(f.document.steps.empty());
    EXPECT_EQ(frame, f.document.pixels);

    ASSERT_TRUE(f.Drag(from, f.Event(end.x + 30, end.y + 20), 6));
    EXPECT_EQ(1u, f.document.steps.size());
    EXPECT_NE(before, f.State());

    // A press on nothing takes nothing.
    EXPECT_FALSE(f.Press(f.Event(-500, -500)));
}

// One end moves alone; with Shift the other end jumps to the pointer; with
// Ctrl the whole line moves parallel to itself through the pointer. Each
// release is one step, undone and redone exactly.
TEST(CameraLayerEditing, GuideDragsByTheirModifiers)
{
    struct Case {
        const char* what;
        bool shift, ctrl;
    } cases[] = {{"plain", false, false}, {"shift", true, false}, {"ctrl", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        Solvable(f.Set());
        const Bytes before = f.Guides();
        const TQVector2Dbl grabbed = End(f.Set(), 0, 0);
        const TQVector2Dbl other = End(f.Set(), 0, 1);
        const TQVector2Dbl to(round(grabbed.x) + 12.0, round(grabbed.y) + 40.0);
        ASSERT_TRUE(f.Press(f.Event(grabbed.x, grabbed.y)));
        EXPECT_EQ(kGuideHitFirst, f.layer.dragTarget);
        for (int32_t i = 0; i < 8; ++i) f.Move(f.Event(to.x, to.y, c.shift, c.ctrl));
        f.Up(f.Event(to.x, to.y, c.shift, c.ctrl));
        const TQVector2Dbl a = End(f.Set(), 0, 0), b = End(f.Set(), 0, 1);
        if (c.ctrl) {
            // Both ends moved by the same shift across the line, which now
            // passes through the pointer.
            const TQVector2Dbl da = a.Subtract(grabbed), db = b.Subtract(other);
            EXPECT_NEAR(da.x, db.x, 1e-9);
            EXPECT_NEAR(da.y, db.y, 1e-9);
            const TQVector2Dbl u = b.Subtract(a);
            const double cross = u.x * (to.y - a.y) - u.y * (to.x - a.x);
            EXPECT_NEAR(0.0, cross / sqrt(u.x * u.x + u.y * u.y), 1e-6);
        } else if (c.shift) {
            EXPECT_EQ(grabbed.x, a.x);
            EXPECT_EQ(grabbed.y, a.y);
            EXPECT_EQ(to.x, b.x);
            EXPECT_EQ(to.y, b.y);
        } else {
            EXPECT_EQ(to.x, a.x);
            EXPECT_EQ(to.y, a.y);
            EXPECT_EQ(other.x, b.x);
            EXPECT_EQ(other.y, b.y);
        }
        ASSERT_EQ(1u, f.document.steps.size());
        const Bytes after = f.Guides();
        ASSERT_TRUE(f.document.Undo());
        EXPECT_EQ(before, f.Guides());
        ASSERT_TRUE(f.document.Redo());
        EXPECT_EQ(after, f.Guides());
    }
}

// Dragging the same end twice within the coalescing window is one step
// whose undo goes back before the first drag; another end, or a drag after
// the window, starts a step of its own.
TEST(CameraLayerEditing, RepeatedDragsAreOneStep)
{
    Fixture f;
    Solvable(f.Set());
    const Bytes before = f.Guides();
    TQVector2Dbl end = End(f.Set(), 0, 0);
    ASSERT_TRUE(f.Drag(f.Event(end.x, end.y), f.Event(end.x + 10, end.y + 30)));
    end = End(f.Set(), 0, 0);
    f.document.now += 1000;
    ASSERT_TRUE(f.Drag(f.Event(end.x, end.y), f.Event(end.x + 5, end.y + 15)));
    EXPECT_EQ(1u, f.document.steps.size());
    const Bytes twice = f.Guides();
    ASSERT_TRUE(f.document.Undo());
    EXPECT_EQ(before, f.Guides());
    ASSERT_TRUE(f.document.Redo());
    EXPECT_EQ(twice, f.Guides());

    // The other end of the line: a new step.
    const TQVector2Dbl second = End(f.Set(), 0, 1);
    ASSERT_TRUE(f.Drag(f.Event(second.x, second.y), f.Event(second.x - 20, second.y + 10)));
    EXPECT_EQ(2u, f.document.steps.size());
    // After the window: a new step too.
    f.document.now += 6000;
    end = End(f.Set(), 0, 0);
    ASSERT_TRUE(f.Drag(f.Event(end.x, end.y), f.Event(end.x + 4, end.y + 4)));
    EXPECT_EQ(3u, f.document.steps.size());
}

// Every preview is drawn by toggling: moving on erases the old one, and a
// cancel leaves the frame buffer exactly as it was before the drag.
TEST(CameraLayerEditing, PreviewsRestoreTheFrameBufferExactly)
{
    struct Case {
        const char* what;
        bool free;
        bool grid;
    } cases[] = {{"guide", false, false}, {"grid", true, true}, {"camera", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        TQVector2Dbl from;
        if (c.free) {
            Free(f);
            from = c.grid ? Project(f.Set(), f.Set().gridOrigins[0]) : f.Set().projection.principalPoint;
        } else {
            Solvable(f.Set());
            from = End(f.Set(), 0, 0);
        }
        const std::vector<uint32_t> frame = f.document.pixels;
        ASSERT_TRUE(f.Press(f.Event(from.x, from.y)));
        EXPECT_EQ(c.grid, f.layer.dragTarget < kGuideHitFirst);
        for (int32_t i = 1; i <= 9; ++i) f.Move(f.Event(from.x + 4 * i, from.y + 3 * i));
        EXPECT_NE(frame, f.document.pixels);
        f.Cancel(f.Event(from.x + 36, from.y + 27));
        EXPECT_EQ(frame, f.document.pixels);
        EXPECT_TRUE(f.document.steps.empty());
    }
}

// A grid origin dragged on its plane: with "追従移動" all three origins move
// by the same offset, without it only the dragged one; the release is one
// step and undo puts the origins back.
TEST(CameraLayerEditing, GridDragFollowsOnAndOff)
{
    for (bool follows : {true, false}) {
        SCOPED_TRACE(follows);
        Fixture f;
        Free(f);
        f.Set().gridFollows = follows;
        const TQVector3Dbl before[3] = {f.Set().gridOrigins[0], f.Set().gridOrigins[1], f.Set().gridOrigins[2]};
        const Bytes state = f.State();
        const TQVector2Dbl at = Project(f.Set(), before[0]);
        ASSERT_TRUE(f.Press(f.Event(at.x, at.y)));
        EXPECT_EQ(0, f.layer.dragTarget);
        // The pointer was put onto the handle.
        ASSERT_FALSE(f.document.cursorMoves.empty());
        for (int32_t i = 1; i <= 8; ++i) f.Move(f.Event(at.x + 5 * i, at.y + 2 * i));
        // The status shows the dragged origin while it moves.
        TQString status = f.layer.GetStatusText(f.Event(0, 0));
        EXPECT_FALSE(status.IsEmpty());
        f.Up(f.Event(at.x + 40, at.y + 16));
        EXPECT_TRUE(f.layer.GetStatusText(f.Event(-900, -900)).IsEmpty());
        const TQVector3Dbl moved = f.Set().gridOrigins[0].Subtract(before[0]);
        EXPECT_GT(sqrt(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z), 0.01);
        // On its own plane (XZ): y stays.
        EXPECT_NEAR(0.0, moved.y, 1e-9);
        for (int32_t p = 1; p < 3; ++p) {
            const TQVector3Dbl d = f.Set().gridOrigins[p].Subtract(before[p]);
            EXPECT_NEAR(follows ? moved.x : 0.0, d.x, 1e-9) << p;
            EXPECT_NEAR(follows ? moved.z : 0.0, d.z, 1e-9) << p;
        }
        ASSERT_EQ(1u, f.document.steps.size());
        ASSERT_TRUE(f.document.Undo());
        EXPECT_EQ(state, f.State());
    }
}

// Alt-dragging a grid handle 400 window pixels to the right moves it one
// world unit away from the camera along the line of sight.
TEST(CameraLayerEditing, AltMovesTheGridAlongTheLineOfSight)
{
    Fixture f;
    Free(f);
    f.Set().gridFollows = false;
    const TQVector3Dbl before = f.Set().gridOrigins[0];
    const TQVector3Dbl eye = f.Set().camera.eye;
    const TQVector2Dbl at = Project(f.Set(), before);
    ASSERT_TRUE(f.Press(f.Event(at.x, at.y)));
    const TQVector2Dbl pressed(f.document.dragStart.windowPosition.x, f.document.dragStart.windowPosition.y);
    for (int32_t i = 1; i <= 8; ++i) f.Move(f.Event(pressed.x + 50 * i, pressed.y, false, false, true));
    f.Up(f.Event(pressed.x + 400, pressed.y, false, false, true));
    const TQVector3Dbl after = f.Set().gridOrigins[0];
    EXPECT_NEAR(1.0, Distance(after, before), 1e-6);
    EXPECT_NEAR(Distance(before, eye) + 1.0, Distance(after, eye), 0.05);
}

// The first grid drag in perspective mode sets the moved flag, and its undo
// clears it again.
TEST(CameraLayerEditing, FirstPerspectiveGridDragSetsTheMovedFlag)
{
    Fixture f;
    Solvable(f.Set());
    ASSERT_GT(f.Set().projection.count, 0);
    f.Set().gridMoved = false;
    const TQVector2Dbl at = Project(f.Set(), f.Set().gridOrigins[0]);
    // Away from every guide line, or the guide wins.
    if (f.Set().HitTestGuides(6.0, at) >= 0) GTEST_SKIP() << "the grid origin lies on a guide";
    ASSERT_TRUE(f.Drag(f.Event(at.x, at.y), f.Event(at.x + 20, at.y + 10)));
    EXPECT_TRUE(f.Set().gridMoved);
    ASSERT_TRUE(f.document.Undo());
    EXPECT_FALSE(f.Set().gridMoved);
    ASSERT_TRUE(f.document.Redo());
    EXPECT_TRUE(f.Set().gridMoved);
}

// The free camera: the centre handle moves the principal point; Alt on a
// vanishing point dragged to twice its distance doubles the view scale in
// steps of 0.1; Ctrl on one snaps the elevation to 5 degrees; two drags in
// the window are one step; afterwards going back to perspective asks.
TEST(CameraLayerEditing, FreeCameraHandles)
{
    Fixture f;
    Free(f);
    const TQRenderCamera start = f.Set().camera;
    const TQRenderCameraProjection& p = f.Set().projection;
    ASSERT_TRUE(p.hasHorizontal);
    ASSERT_GT(p.count, 0);

    // The principal point follows the pointer.
    const TQVector2Dbl centre = p.principalPoint;
    ASSERT_TRUE(f.Drag(f.Event(centre.x, centre.y), f.Event(centre.x + 30, centre.y - 20)));
    EXPECT_NEAR((centre.x + 30 - kCanvasCentre.x) / kCanvasScale.x, f.Set().camera.viewOffset.x, 1e-9);
    EXPECT_NEAR((centre.y - 20 - kCanvasCentre.y) / kCanvasScale.y, f.Set().camera.viewOffset.y, 1e-9);
    EXPECT_TRUE(f.Set().freeCameraEdited);
    ASSERT_EQ(1u, f.document.steps.size());
    ASSERT_TRUE(f.document.Undo());
    EXPECT_EQ(start.viewOffset.x, f.Set().camera.viewOffset.x);
    EXPECT_FALSE(f.Set().freeCameraEdited);
    f.document.now += 6000;
    f.layer.DrawOverlay(1, nullptr);

    // Alt on vanishing point 0, to twice its distance from the centre.
    const TQVector2Dbl pp = p.principalPoint, vp = p.vanishingPoints[0];
    const TQVector2Dbl twice(pp.x + 2.0 * (vp.x - pp.x), pp.y + 2.0 * (vp.y - pp.y));
    ASSERT_TRUE(f.Press(f.Event(vp.x, vp.y)));
    EXPECT_EQ(kHandleHorizontalPoint0, f.layer.dragTarget);
    for (int32_t i = 0; i < 8; ++i) f.Move(f.Event(twice.x, twice.y, false, false, true));
    f.Up(f.Event(twice.x, twice.y, false, false, true));
    const double expected = std::min(10.0, round(2.0 * start.viewScale.x / 0.1) * 0.1);
    EXPECT_NEAR(expected, f.Set().camera.viewScale.x, 0.1 + 1e-9);
    EXPECT_NEAR(0.0, remainder(f.Set().camera.viewScale.x, 0.1), 1e-9);
    EXPECT_EQ(f.Set().camera.viewScale.x, f.Set().camera.viewScale.y);

    // Ctrl on it: the elevation in whole 5-degree steps.
    f.layer.DrawOverlay(1, nullptr);
    const TQVector2Dbl vp2 = f.Set().projection.vanishingPoints[0];
    f.document.now += 100;
    ASSERT_TRUE(f.Press(f.Event(vp2.x, vp2.y)));
    for (int32_t i = 0; i < 8; ++i) f.Move(f.Event(vp2.x, vp2.y + 37, false, true));
    f.Up(f.Event(vp2.x, vp2.y + 37, false, true));
    const double steps = f.Set().camera.pitch / kStep;
    EXPECT_NEAR(round(steps), steps, 1e-9);
    // Both camera drags within the window: one step (it took the place of
    // the undone one), back to the start.
    EXPECT_EQ(1u, f.document.steps.size());
    ASSERT_TRUE(f.document.Undo());
    EXPECT_EQ(start.viewScale.x, f.Set().camera.viewScale.x);
    EXPECT_EQ(start.pitch, f.Set().camera.pitch);
    ASSERT_TRUE(f.document.Redo());

    // Back to perspective mode after a camera drag: asked once.
    f.kind.yesNoAnswer = 7;
    EXPECT_EQ(-1, f.layer.SetCameraMode(kCameraSetPerspective));
    EXPECT_EQ(1, f.kind.questions);
    EXPECT_EQ(kCameraSetFree, f.Set().mode);
}

// A camera drag whose undo step cannot be made changes nothing.
TEST(CameraLayerEditing, ACameraDragWithoutItsStepIsNotMade)
{
    Fixture f;
    Free(f);
    const Bytes before = f.State();
    const TQVector2Dbl centre = f.Set().projection.principalPoint;
    f.document.refusePush = true;
    ASSERT_TRUE(f.Drag(f.Event(centre.x, centre.y), f.Event(centre.x + 30, centre.y + 30)));
    EXPECT_EQ(before, f.State());
    EXPECT_FALSE(f.Set().freeCameraEdited);
    // The same for a guide drag in perspective mode.
    Fixture g;
    Solvable(g.Set());
    const Bytes guides = g.State();
    g.document.refusePush = true;
    const TQVector2Dbl end = End(g.Set(), 0, 0);
    ASSERT_TRUE(g.Drag(g.Event(end.x, end.y), g.Event(end.x + 9, end.y + 9)));
    EXPECT_EQ(guides, g.State());
}

// At 200 % the hit radius is 3 canvas pixels, at 50 % 12.
TEST(CameraLayerEditing, HitRadiusFollowsTheZoom)
{
    struct Case {
        int32_t zoom;
        double inside, outside;
    } cases[] = {{200, 3.0, 3.5}, {50, 12.0, 14.0}, {100, 6.0, 7.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        Fixture f;
        Solvable(f.Set());
        f.document.zoom = c.zoom;
        // Line A of vanishing point 0 made horizontal through y 100, the
        // others points (no lines to hit).
        for (int32_t i = 1; i < 6; ++i) {
            double* other = f.Set().guideLines[i];
            other[0] = other[2] = 300.0;
            other[1] = other[3] = 280.0;
        }
        double* line = f.Set().guideLines[0];
        line[0] = 20.0;
        line[1] = 100.0;
        line[2] = 60.0;
        line[3] = 100.0;
        const auto window = [&](double cy) { return f.Event(40.0 * c.zoom / 100.0, cy * c.zoom / 100.0); };
        ASSERT_TRUE(f.Press(window(100.0 + c.inside)));
        EXPECT_EQ(kGuideHitFirst, f.layer.dragTarget);
        f.layer.dragTarget = -1;
        f.Press(window(100.0 + c.outside));
        EXPECT_NE(kGuideHitFirst, f.layer.dragTarget);
    }
}

// Dragging the horizon turns the camera so that the vanishing point nearer
// the press follows the pointer's travel along the horizon.
TEST(CameraLayerEditing, TheHorizonDragTurnsTheVanishingPointAlongIt)
{
    Fixture f;
    Free(f, -0.2, 0.4);
    const TQRenderCameraProjection before = f.Set().projection;
    ASSERT_TRUE(before.hasHorizontal);
    const TQLine2Dbl h = before.guideLines[0];
    const double length = sqrt(h.a * h.a + h.b * h.b);
    const TQVector2Dbl t(-h.b / length, h.a / length);
    // A point of the horizon away from the handles, inside the canvas.
    TQVector2Dbl on(200.0, 0.0);
    on.y = -(h.a * on.x + h.c) / h.b;
    const int32_t n = before.count;
    const int32_t q = before.hasVertical ? n - 1 : n;
    ASSERT_GE(q, 1);
    int32_t m = 0;
    if (q == 2 && on.DistanceTo(before.vanishingPoints[1]) < on.DistanceTo(before.vanishingPoints[0])) m = 1;
    ASSERT_TRUE(f.Press(f.Event(on.x, on.y)));
    ASSERT_EQ(kHandleGuideLine0, f.layer.dragTarget);
    const TQVector2Dbl to(round(on.x) + 40.0 * t.x, round(on.y) + 40.0 * t.y);
    for (int32_t i = 0; i < 8; ++i) f.Move(f.Event(to.x, to.y));
    f.Up(f.Event(to.x, to.y));
    f.layer.DrawOverlay(1, nullptr);
    const TQVector2Dbl moved = f.Set().projection.vanishingPoints[m];
    const TQVector2Dbl press(round(on.x), round(on.y));
    const TQVector2Dbl pointer(round(to.x), round(to.y));
    const double travel = (pointer.x - press.x) * t.x + (pointer.y - press.y) * t.y;
    EXPECT_NEAR(before.vanishingPoints[m].x + travel * t.x, moved.x, 0.5);
    EXPECT_NEAR(before.vanishingPoints[m].y + travel * t.y, moved.y, 0.5);
}
