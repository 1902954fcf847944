// The layer processes' own work, without a document: the scaled layer's
// placement by the anchor, quarter and half turns and flips inside the
// unchanged canvas, free angles about the centre, the dialog's answers and
// the batch forms, and the options kept in a throw-away store.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "app/processes/LayerProcess.h"
#include "app/processes/ProcessOptions.h"
#include "tests/app/ProcessTestSupport.h"

namespace {

const double kPi = 3.14159265358979323846;

using tqprocesstest::Image;
using tqprocesstest::MemoryOptionStore;

// Every test runs with its own store and without a dialog hook.
class LayerProcesses : public ::testing::Test {
protected:
    void SetUp() override { SetProcessOptionStore(&store); }
    void TearDown() override
    {
        SetLayerProcessDialogHook(nullptr);
        SetProcessOptionStore(nullptr);
    }
    MemoryOptionStore store;
};

int applyCalls = 0;
bool applyAnswer = true;
bool CountingApply()
{
    ++applyCalls;
    return applyAnswer;
}

// The dialog answer of the tests: OK with the values of `dialogValues`.
struct DialogValues {
    bool ok = true;
    int32_t newWidth = 0, newHeight = 0, anchor = 4;
    double angle = 0.0;
    int32_t calls = 0;
};
DialogValues dialogValues;
bool ScriptedDialog(LayerProcess* process)
{
    ++dialogValues.calls;
    if (!dialogValues.ok) return false;
    if (ScaleLayerProcess* s = dynamic_cast<ScaleLayerProcess*>(process)) {
        s->newWidth = dialogValues.newWidth;
        s->newHeight = dialogValues.newHeight;
        s->anchor = dialogValues.anchor;
    }
    if (RotateLayerProcess* r = dynamic_cast<RotateLayerProcess*>(process)) r->angle = dialogValues.angle;
    return true;
}

bool Process(LayerProcess& p, Image& out, VMRect& outRect, const Image& in, const VMRect* inRect, bool vector = false)
{
    outRect = VMRect(0, 0, -1, -1);
    int32_t asNew = 0, index = 3, asDocument = 0;
    const bool ok = p.ProcessLayer(out.px.data(), &outRect, in.px.data(), inRect, nullptr, vector, &asNew, &index,
                                   &asDocument);
    // The layer processes leave the filters' answers alone.
    EXPECT_EQ(0, asNew);
    EXPECT_EQ(3, index);
    EXPECT_EQ(0, asDocument);
    return ok;
}

} // namespace

// The anchor places the scaled layer: 50 % on 200 x 100 is 100 x 50, at
// (50, 25) for the centre; the points follow, and the brush factors too.
TEST_F(LayerProcesses, ScalePlacementByTheAnchor)
{
    struct Case {
        int32_t anchor;
        int32_t x, y;
    };
    const Case cases[] = {{0, 0, 0}, {1, 50, 0}, {2, 100, 0}, {3, 0, 25}, {4, 50, 25},
                          {5, 100, 25}, {6, 0, 50}, {7, 50, 50}, {8, 100, 50}};
    SetLayerProcessDialogHook(&ScriptedDialog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        ScaleLayerProcess p(32962);
        p.Prepare(200, 100, 1, -1, nullptr);
        dialogValues = DialogValues();
        dialogValues.newWidth = 100;
        dialogValues.newHeight = 50;
        dialogValues.anchor = c.anchor;
        applyCalls = 0;
        EXPECT_EQ(1, p.ShowDialog(&CountingApply, nullptr));
        EXPECT_EQ(1, applyCalls);
        EXPECT_EQ(c.x, p.offsetX);
        EXPECT_EQ(c.y, p.offsetY);
        double x = 200.0, y = 100.0;
        EXPECT_TRUE(p.AdjustLocate(&x, &y));
        EXPECT_DOUBLE_EQ(c.x + 100.0, x);
        EXPECT_DOUBLE_EQ(c.y + 50.0, y);
        double sx = 1.0, sy = 1.0;
        p.AdjustScale(&sx, &sy);
        EXPECT_DOUBLE_EQ(0.5, sx);
        EXPECT_DOUBLE_EQ(0.5, sy);
    }
}

// The scaled pixels land in the placed rectangle; a layer scaled beyond
// the canvas reports its whole rectangle (the document keeps the part
// inside) and writes nothing outside the canvas buffer. No pixels: nothing
// to do.
TEST_F(LayerProcesses, ScaledPixelsLandInThePlacedRectangle)
{
    SetLayerProcessDialogHook(&ScriptedDialog);
    ScaleLayerProcess p(32962);
    p.resample.bilinear = false;
    p.resample.antiAlias = false;
    p.Prepare(20, 10, 1, -1, nullptr);
    dialogValues = DialogValues();
    dialogValues.newWidth = 10;
    dialogValues.newHeight = 6;
    dialogValues.anchor = 8;
    ASSERT_EQ(1, p.ShowDialog(&CountingApply, nullptr));
    Image in(20, 10), out(20, 10);
    for (TQColor64& c : in.px) {
        c.r = 0x1000;
        c.g = 0x2000;
        c.b = 0x3000;
        c.a = 0xFF00;
    }
    const VMRect whole(0, 0, 20, 10);
    VMRect r;
    ASSERT_TRUE(Process(p, out, r, in, &whole));
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(4, r.top);
    EXPECT_EQ(20, r.right);
    EXPECT_EQ(10, r.bottom);
    EXPECT_EQ(0xFF00, out.at(15, 7).a);
    EXPECT_EQ(0, out.at(5, 2).a);

    dialogValues.newWidth = 60;
    dialogValues.newHeight = 30;
    dialogValues.anchor = 4;
    ASSERT_EQ(1, p.ShowDialog(&CountingApply, nullptr));
    ASSERT_TRUE(Process(p, out, r, in, &whole));
    EXPECT_EQ(-20, r.left);
    EXPECT_EQ(-10, r.top);
    EXPECT_EQ(40, r.right);
    EXPECT_EQ(20, r.bottom);
    EXPECT_EQ(0xFF00, out.at(0, 0).a);

    ASSERT_TRUE(Process(p, out, r, in, nullptr));
    EXPECT_LT(r.right, r.left);
}

// The source pixel of target (x, y) after a turn of the kind (1 right, 2
// left, 3 half) on a W x H canvas whose turned content is moved by k:
// every target pixel holds its numbered source pixel or, beyond the source,
// nothing. With points, the point matrix moves the source pixel's centre
// onto the target pixel's centre.
static void ExpectTurned(Image& out, int32_t W, int32_t H, int32_t k, int32_t kind, RotateLayerProcess* points)
{
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            int32_t sx = 0, sy = 0;
            if (kind == 1) {
                sx = y + k;
                sy = H + k - 1 - x;
            } else if (kind == 2) {
                sx = W - k - 1 - y;
                sy = x - k;
            } else {
                sx = W - 1 - x;
                sy = H - 1 - y;
            }
            const TQColor64& got = out.at(x, y);
            if (sx < 0 || sx >= W || sy < 0 || sy >= H) {
                ASSERT_EQ(0, got.a) << x << "," << y;
                continue;
            }
            ASSERT_EQ(0xFF00, got.a) << x << "," << y;
            ASSERT_EQ(sx, got.r / 256) << x << "," << y;
            ASSERT_EQ(sy, got.g / 256) << x << "," << y;
            if (!points) continue;
            double px = sx + 0.5, py = sy + 0.5;
            ASSERT_TRUE(points->AdjustLocate(&px, &py));
            ASSERT_NEAR(x + 0.5, px, 1e-9);
            ASSERT_NEAR(y + 0.5, py, 1e-9);
        }
    }
}

// Quarter and half turns keep the canvas: on 40 x 20 (k = 10) a quarter
// turn centres the turned content and cuts its ends off; -270 equals 90,
// and 450 turns as 90 does, pixels and points alike. 0 and 360 change
// nothing.
TEST_F(LayerProcesses, QuarterTurnsInsideTheCanvas)
{
    struct Case {
        double angle;
        int32_t kind;  // 0 none, 1 right, 2 left, 3 half
    };
    const Case cases[] = {{90, 1}, {-270, 1}, {450, 1}, {-90, 2}, {270, 2}, {180, 3}, {-180, 3}, {0, 0}, {360, 0}};
    SetLayerProcessDialogHook(&ScriptedDialog);
    const int32_t W = 40, H = 20, k = 10;
    Image in(W, H);
    in.Number();
    const VMRect whole(0, 0, W, H);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        RotateLayerProcess p(32966, 0);
        p.Prepare(W, H, 1, -1, nullptr);
        dialogValues = DialogValues();
        dialogValues.angle = c.angle;
        ASSERT_EQ(1, p.ShowDialog(&CountingApply, nullptr));
        Image out(W, H);
        VMRect r;
        ASSERT_TRUE(Process(p, out, r, in, &whole));
        if (c.kind == 0) {
            EXPECT_LT(r.right, r.left);
            continue;
        }
        EXPECT_EQ(0, r.left);
        EXPECT_EQ(W, r.right);
        ExpectTurned(out, W, H, k, c.kind, &p);
    }
}

// On a portrait canvas whose sides differ by an odd number the turned
// content cannot be centred exactly: k = floor((W - H) / 2) = floor(-10.5)
// = -11, one pixel beyond what a division toward zero gives.
TEST_F(LayerProcesses, QuarterTurnsOnAPortraitCanvasWithAnOddDifferenceCentreByTheFloor)
{
    SetLayerProcessDialogHook(&ScriptedDialog);
    const int32_t W = 20, H = 41, k = -11;
    Image in(W, H);
    in.Number();
    const VMRect whole(0, 0, W, H);
    for (int32_t kind : {1, 2}) {
        SCOPED_TRACE(kind);
        RotateLayerProcess p(32966, 0);
        p.Prepare(W, H, 1, -1, nullptr);
        dialogValues = DialogValues();
        dialogValues.angle = kind == 1 ? 90 : -90;
        ASSERT_EQ(1, p.ShowDialog(&CountingApply, nullptr));
        Image out(W, H);
        VMRect r;
        ASSERT_TRUE(Process(p, out, r, in, &whole));
        ExpectTurned(out, W, H, k, kind, nullptr);
        // The first and last content rows: rows 11 .. 30 hold the 20 turned
        // columns, the rows above and below stay empty.
        EXPECT_EQ(0, out.at(0, 10).a);
        EXPECT_EQ(0xFF00, out.at(0, 11).a);
        EXPECT_EQ(0xFF00, out.at(0, 30).a);
        EXPECT_EQ(0, out.at(0, 31).a);
    }
}

// The fixed-angle commands need no dialog; the angle command's cancelled
// dialog ends the run without applying.
TEST_F(LayerProcesses, FixedTurnsNeedNoDialog)
{
    SetLayerProcessDialogHook(&ScriptedDialog);
    dialogValues = DialogValues();
    for (int32_t mode : {1, 2, 3}) {
        RotateLayerProcess p(32962 + mode, mode);
        p.Prepare(8, 8, 1, -1, nullptr);
        applyCalls = 0;
        EXPECT_EQ(1, p.ShowDialog(&CountingApply, nullptr));
        EXPECT_EQ(1, applyCalls);
    }
    EXPECT_EQ(0, dialogValues.calls);

    dialogValues.ok = false;
    RotateLayerProcess any(32966, 0);
    any.Prepare(8, 8, 1, -1, nullptr);
    applyCalls = 0;
    EXPECT_EQ(-1, any.ShowDialog(&CountingApply, nullptr));
    EXPECT_EQ(0, applyCalls);
    ScaleLayerProcess scale(32962);
    scale.Prepare(8, 8, 1, -1, nullptr);
    EXPECT_EQ(-1, scale.ShowDialog(&CountingApply, nullptr));
    EXPECT_EQ(0, applyCalls);

    // An apply that answers false: 0.
    applyAnswer = false;
    FlipLayerProcess flip(32967, 0);
    flip.Prepare(8, 8, 1, -1, nullptr);
    EXPECT_EQ(0, flip.ShowDialog(&CountingApply, nullptr));
    applyAnswer = true;
}

// A free angle turns about the canvas centre, clockwise for positive
// angles; the canvas corners land on the quadrilateral the pixels are drawn
// onto.
TEST_F(LayerProcesses, FreeAngleTurnsAboutTheCentre)
{
    SetLayerProcessDialogHook(&ScriptedDialog);
    dialogValues = DialogValues();
    dialogValues.angle = 30.0;
    RotateLayerProcess p(32966, 0);
    p.Prepare(100, 60, 1, -1, nullptr);
    ASSERT_EQ(1, p.ShowDialog(&CountingApply, nullptr));
    double cx = 50.0, cy = 30.0;
    ASSERT_TRUE(p.AdjustLocate(&cx, &cy));
    EXPECT_NEAR(50.0, cx, 1e-9);
    EXPECT_NEAR(30.0, cy, 1e-9);
    // (100, 30) is 50 right of the centre; clockwise by 30 degrees it goes
    // down on the screen.
    double x = 100.0, y = 30.0;
    ASSERT_TRUE(p.AdjustLocate(&x, &y));
    EXPECT_NEAR(50.0 + 50.0 * cos(kPi / 6), x, 1e-9);
    EXPECT_NEAR(30.0 + 50.0 * sin(kPi / 6), y, 1e-9);
    double qx = 100.0, qy = 0.0;
    p.AdjustLocate(&qx, &qy);
    EXPECT_NEAR(qx, p.quad[2], 1e-9);
    EXPECT_NEAR(qy, p.quad[3], 1e-9);

    Image in(100, 60), out(100, 60);
    in.Number();
    const VMRect whole(0, 0, 100, 60);
    VMRect r;
    ASSERT_TRUE(Process(p, out, r, in, &whole));
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(100, r.right);
    EXPECT_EQ(60, r.bottom);
    // The centre pixel keeps (nearly) its colour; a canvas corner is cut.
    EXPECT_EQ(0xFF00, out.at(50, 30).a);
    EXPECT_EQ(0, out.at(0, 0).a);
}

// Flips mirror the pixels inside the canvas and the points (x -> W - x);
// vector content moves only its points.
TEST_F(LayerProcesses, FlipsMirrorPixelsAndPoints)
{
    Image in(6, 4);
    in.Number();
    const VMRect whole(0, 0, 6, 4);
    for (int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        FlipLayerProcess p(32967 + mode, mode);
        p.Prepare(6, 4, 1, -1, nullptr);
        ASSERT_EQ(1, p.ShowDialog(&CountingApply, nullptr));
        Image out(6, 4);
        VMRect r;
        ASSERT_TRUE(Process(p, out, r, in, &whole));
        EXPECT_EQ(6, r.right);
        EXPECT_EQ(4, r.bottom);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 6; ++x) {
                ASSERT_EQ(mode == 0 ? 5 - x : x, out.at(x, y).r / 256);
                ASSERT_EQ(mode == 0 ? y : 3 - y, out.at(x, y).g / 256);
            }
        double x = 1.5, y = 1.0;
        p.AdjustLocate(&x, &y);
        EXPECT_DOUBLE_EQ(mode == 0 ? 4.5 : 1.5, x);
        EXPECT_DOUBLE_EQ(mode == 0 ? 1.0 : 3.0, y);

        Image untouched(6, 4);
        ASSERT_TRUE(Process(p, untouched, r, in, &whole, true));
        EXPECT_EQ(0, untouched.at(0, 0).a);
        EXPECT_EQ(6, r.right);
    }
}

// The batch forms: scale asks once over 512 x 512 and then sizes by its
// percentages without asking; rotation asks only in mode 0; flip asks
// nothing. Cancelled: -1.
TEST_F(LayerProcesses, BatchPreparesOnce)
{
    SetLayerProcessDialogHook(&ScriptedDialog);
    dialogValues = DialogValues();
    dialogValues.newWidth = 256;
    dialogValues.newHeight = 256;
    ScaleLayerProcess scale(32962);
    scale.sizeByRatio = true;
    scale.ratioWidth = 50;
    scale.ratioHeight = 25;
    ASSERT_EQ(1, scale.BatchPrepare(nullptr));
    EXPECT_TRUE(scale.IsBatchPrepared());
    EXPECT_EQ(1, dialogValues.calls);
    scale.Prepare(200, 100, 1, -1, nullptr);
    ASSERT_EQ(1, scale.ShowDialog(&CountingApply, nullptr));
    EXPECT_EQ(1, dialogValues.calls);
    EXPECT_EQ(100, scale.newWidth);
    EXPECT_EQ(25, scale.newHeight);
    EXPECT_TRUE(scale.BatchDispose());
    EXPECT_FALSE(scale.IsBatchPrepared());

    RotateLayerProcess right(32963, 1);
    EXPECT_EQ(1, right.BatchPrepare(nullptr));
    EXPECT_EQ(1, dialogValues.calls);
    FlipLayerProcess flip(32967, 0);
    EXPECT_EQ(1, flip.BatchPrepare(nullptr));

    dialogValues.ok = false;
    RotateLayerProcess any(32966, 0);
    EXPECT_EQ(-1, any.BatchPrepare(nullptr));
    EXPECT_FALSE(any.IsBatchPrepared());
    ScaleLayerProcess cancelled(32962);
    EXPECT_EQ(-1, cancelled.BatchPrepare(nullptr));
}

// Options persist through the store: written when an object goes, read by
// the next; stored values out of their ranges keep the defaults. Only the
// angle command keeps its angle.
TEST_F(LayerProcesses, OptionsAreRemembered)
{
    {
        ScaleLayerProcess p(32962);
        p.sizeByRatio = true;
        p.ratioWidth = 150;
        p.anchor = 2;
        p.resample.boundaryType = 2;
        p.changeBrush = false;
        RotateLayerProcess r(32966, 0);
        r.angle = 12.5;
        r.resample.bilinear = false;
        RotateLayerProcess fixed(32963, 1);
        fixed.angle = 77.0;
    }
    EXPECT_EQ(1u, store.dwords.count("\\Option\\Layer\\Scale|Origin"));
    EXPECT_EQ(0u, store.dwords.count("\\Option\\Image\\Scale|Origin"));
    {
        ScaleLayerProcess p(32962);
        EXPECT_TRUE(p.sizeByRatio);
        EXPECT_EQ(150, p.ratioWidth);
        EXPECT_EQ(2, p.anchor);
        EXPECT_EQ(2, p.resample.boundaryType);
        EXPECT_FALSE(p.changeBrush);
        RotateLayerProcess r(32966, 0);
        EXPECT_DOUBLE_EQ(12.5, r.angle);
        EXPECT_FALSE(r.resample.bilinear);
        RotateLayerProcess fixed(32963, 1);
        EXPECT_DOUBLE_EQ(90.0, fixed.angle);
    }
    store.dwords["\\Option\\Layer\\Scale|Origin"] = 9;
    store.dwords["\\Option\\Layer\\Scale|BoundaryType"] = 3;
    store.dwords["\\Option\\Layer\\Scale|RatioWidth"] = 0;
    store.qwords.clear();
    store.dwords["\\Option\\Layer\\Rotate|Angle"] = 400;
    ScaleLayerProcess p(32962);
    EXPECT_EQ(4, p.anchor);
    EXPECT_EQ(0, p.resample.boundaryType);
    EXPECT_EQ(100, p.ratioWidth);
    RotateLayerProcess r(32966, 0);
    EXPECT_DOUBLE_EQ(45.0, r.angle);
}

// Names, category and clones with their settings.
TEST_F(LayerProcesses, NamesAndClones)
{
    struct Case {
        LayerProcess* p;
        const char* name;
    };
    ScaleLayerProcess scale(32962);
    scale.anchor = 7;
    RotateLayerProcess rotate(32965, 3);
    FlipLayerProcess flip(32968, 1);
    const Case cases[] = {{&scale, "拡大・縮小"}, {&rotate, "回転：１８０度"}, {&flip, "反転：垂直方向"}};
    for (const Case& c : cases) {
        TQString name;
        c.p->GetName(name);
        EXPECT_EQ(std::string(c.name), std::string(name.data, size_t(name.length)));
        EXPECT_EQ(kCategoryLayer, c.p->GetCategory());
        EXPECT_TRUE(c.p->IsBatchEnabled());
        EXPECT_TRUE(c.p->NeedsCommit());
        EXPECT_EQ(nullptr, c.p->GetImageSource());
        CommandProcess* copy = c.p->Clone();
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(c.p->GetCommandId(), copy->GetCommandId());
        delete copy;
    }
    CommandProcess* copy = scale.Clone();
    EXPECT_EQ(7, static_cast<ScaleLayerProcess*>(copy)->anchor);
    delete copy;
}
