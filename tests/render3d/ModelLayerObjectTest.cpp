// The model layer on a fake document: nothing composited until a release in
// creation mode, then the renderer's output in the dragged rectangle; the
// file's own camera; content bounds; other sizes and released resources;
// the unreadable file; the stored record.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/pixels/TQColor64.h"
#include "render3d/ModelLayerObject.h"
#include "render3d/TQRender3D.h"
#include "tests/render3d/ExLayerTestSupport.h"
#include "tests/render3d/ModelTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace render3dtest;
using modeltest::Model;
using modeltest::TriangleModel;

namespace {

// Plays both the layer's kind and its model host, so a test steers the file path, the snapping and
// the tool window through one object.
class ModelKind : public FakeKind, public ModelLayerHost {
public:
    ModelKind() : FakeKind(kLayerTagModel) { toolState = 1; }
    ModelLayerHost* GetModelHost() override { return this; }
    bool HasModelToolWindow() override { return toolWindow; }
    void GetModelSnap(bool& s, double& st) override
    {
        s = snapAnswer;
        st = stepAnswer;
    }
    TQString GetModelFilePath() override { return TQString(path.c_str()); }
    TQRenderSceneImageDecoder GetModelImageDecoder() override { return nullptr; }

    std::string path;
    // Plain members, so a test can change the answers between two presses on the same layer.
    bool snapAnswer = true;
    double stepAnswer = 0.001;
};

std::string WriteModelFile(const std::string& name, const Model& m)
{
    const std::string path = tqtest::TempFolder("model_layer") + "/" + name;
    modeltest::SaveModel(path, m);
    return path;
}

// The canvas point of a world point through a set's camera on the document.
TQVector2Dbl Project(const CameraSet& set, FakeExDocument& doc, const TQVector3Dbl& world)
{
    // Points are row vectors here: each result component j sums v[i] * m[i][j], view first and
    // projection second. Swapping the indices or the two steps would give other points.
    TQMatrix4Dbl view, projection;
    set.camera.GetViewMatrix(view);
    set.camera.GetProjectionMatrix(projection, doc.width, doc.height, 0.0);
    double v[4] = {world.x, world.y, world.z, 1.0}, r[4] = {0, 0, 0, 0}, c[4] = {0, 0, 0, 0};
    for (int32_t j = 0; j < 4; ++j)
        for (int32_t i = 0; i < 4; ++i) r[j] += v[i] * view.m[i][j];
    for (int32_t j = 0; j < 4; ++j)
        for (int32_t i = 0; i < 4; ++i) c[j] += r[i] * projection.m[i][j];
    // Division by c[3] gives -1 to 1 across the canvas, and y is flipped because canvas rows run
    // downwards. On 400 x 300 with no view offset, (0.5, 0.5) lands at x = 200 * 1.5 = 300 and y =
    // 150 * 0.5 = 75. The point must not give c[3] = 0.
    return TQVector2Dbl(doc.width / 2.0 * (1.0 + c[0] / c[3] + set.camera.viewOffset.x),
                        doc.height / 2.0 * (1.0 - c[1] / c[3] - set.camera.viewOffset.y));
}

// Treats window and canvas coordinates as the same. Rounding to whole pixels moves the point by up
// to half a pixel, so a press seldom hits the projected world point exactly.
TabletStatus At(const TQVector2Dbl& canvas)
{
    TabletStatus e;
    e.windowPosition = VMPoint(int32_t(lround(canvas.x)), int32_t(lround(canvas.y)));
    return e;
}

// The scene rendered by a renderer of its own at width x height.
std::vector<uint32_t> Reference(ModelLayerObject& layer, int32_t width, int32_t height)
{
    // The camera and lights are the layer's own, so a comparison with this picture tests where and
    // how the layer renders, not whether the file's scene was read correctly.
    std::vector<uint32_t> colour(size_t(width) * height);
    std::vector<int32_t> depth(colour.size());
    TQRender3D renderer;
    renderer.SetTarget(width, height, colour.data(), depth.data());
    renderer.SetCamera(&layer.sceneCamera);
    renderer.SetLights(&layer.sceneLights);
    renderer.Clear(0);
    // A scene without a camera of its own is moved to z = -1 before it is drawn; one with a camera
    // is drawn where the file puts it. The position has to be set before the two updates that use
    // it.
    TQRenderModelTransform placed;
    placed.position = TQVector3Dbl(0.0, 0.0, -1.0);
    placed.UpdateLocal();
    placed.UpdateWorld(nullptr);
    for (int32_t i = 0; i < layer.GetScene().GetCount(); ++i)
        renderer.RenderObject(layer.GetScene()[i], layer.sceneHasCamera ? nullptr : &placed, 0);
    return colour;
}

// Visible means a nonzero top byte, the alpha: 0x01000000 counts, 0x00FFFFFF does not.
int32_t CountVisible(const uint32_t* pixels, size_t n)
{
    int32_t count = 0;
    for (size_t i = 0; i < n; ++i) count += (pixels[i] >> 24) != 0 ? 1 : 0;
    return count;
}

// Composites the layer over a cleared canvas buffer; the visible pixels.
int32_t CompositeVisible(ModelLayerObject& layer, int32_t width, int32_t height)
{
    // The canvas starts at all zeros, so a pixel with alpha afterwards can only come from the
    // layer.
    std::vector<TQColor64> canvas(size_t(width) * height);
    memset(canvas.data(), 0, canvas.size() * sizeof(TQColor64));
    layer.Composite(canvas.data(), width, height, VMRect(0, 0, width, height), nullptr, 0, 0, nullptr, false, nullptr,
                    nullptr, true);
    int32_t count = 0;
    for (const TQColor64& c : canvas) count += c.a != 0 ? 1 : 0;
    return count;
}

// Owns the document and the kind that the layer points to. The destructor's body runs before the
// members are destroyed, so the layer is released while both still exist.
struct Fixture {
    FakeExDocument doc{400, 300};
    ModelKind kind;
    ModelLayerObject* layer = nullptr;

    explicit Fixture(const std::string& path)
    {
        // The path must be set before the layer is made: the tests find the scene loaded, or
        // refused, as soon as the constructor returns.
        kind.path = path;
        layer = new ModelLayerObject(&doc, &doc, "model", 0, 0, &kind);
        layer->Acquire();
    }
    ~Fixture() { layer->Release(); }
};

} // namespace

// Runs one whole drag per camera case: refused presses, press, move, release, then a pixel by
// pixel comparison with Reference.
TEST(ModelLayer, NothingUntilAReleaseInCreationModeThenTheRendererOutputInTheRectangle)
{
    struct Case {
        const char* what;
        bool withCamera;
    };
    for (const Case& c : {Case{"default camera", false}, Case{"the file's camera", true}}) {
        SCOPED_TRACE(c.what);
        Fixture f(WriteModelFile(c.withCamera ? "camera.tqm" : "plain.tqm", TriangleModel(c.withCamera)));
        ModelLayerObject& layer = *f.layer;
        ASSERT_TRUE(layer.IsSceneLoaded());
        EXPECT_EQ(c.withCamera, layer.sceneHasCamera);
        if (c.withCamera) {
            EXPECT_DOUBLE_EQ(0.5, layer.sceneCamera.eye.x);
        }
        EXPECT_EQ(0, CompositeVisible(layer, 400, 300)) << "a new layer composites nothing";

        CameraSet* set = layer.GetCameraSet();
        ASSERT_EQ(layer.GetLocalCameraSet(), set) << "no camera layer: the local camera";
        // Its grid shows only while the layer's tool runs.
        layer.DrawOverlay(-1, nullptr);
        EXPECT_TRUE(f.doc.projectedLines.empty());
        layer.DrawOverlay(1, nullptr);
        EXPECT_FALSE(f.doc.projectedLines.empty()) << "the local camera's grid to drag on";
        f.doc.projectedLines.clear();
        const TQVector3Dbl origin = set->gridOrigins[0];
        const TQVector3Dbl back = origin;
        // Only x and z change, so the dragged rectangle lies in the plane of constant y through
        // the grid's origin.
        const TQVector3Dbl front(origin.x + 2.0, origin.y, origin.z + 2.0);
        TabletStatus press = At(Project(*set, f.doc, back));

        // Selection mode, or no tool window: the press is ignored.
        EXPECT_FALSE(layer.OnPointerDown(press, 1, 0, false));
        f.kind.toolWindow = false;
        EXPECT_FALSE(layer.OnPointerDown(press, 1, 1, false));
        // Without this the later presses would be ignored as well, and the off-grid check below
        // would pass for the wrong reason.
        f.kind.toolWindow = true;
        TabletStatus offGrid = At(TQVector2Dbl(2, 2));
        EXPECT_FALSE(layer.OnPointerDown(offGrid, 1, 1, false)) << "off every grid plane";
        // The refused presses must leave no drag half started, or the real press below would not
        // begin from rest.
        EXPECT_EQ(-1, layer.dragState);

        ASSERT_TRUE(layer.OnPointerDown(press, 1, 1, false));
        EXPECT_NEAR(origin.y, layer.startPoint.y, 1e-9) << "the start lies on the grid plane";
        EXPECT_NEAR(origin.z, layer.startPoint.z, 1e-9);
        // Halfway to the release point in x and z, so the band shown here differs from the final
        // rectangle.
        TabletStatus move = At(Project(*set, f.doc, TQVector3Dbl(origin.x + 1.0, origin.y, origin.z + 1.0)));
        layer.OnPointerMove(move);
        EXPECT_TRUE(layer.bandShown);
        EXPECT_GT(f.doc.CountPixels(0x00808080u), 0) << "the band is drawn toggled";
        EXPECT_EQ(0, CompositeVisible(layer, 400, 300)) << "nothing before the release";

        TabletStatus release = At(Project(*set, f.doc, front));
        EXPECT_EQ(-1, layer.OnPointerUp(release));
        // The band is toggled onto a zero canvas, so each pixel is 0 again only if the band was
        // drawn a second time in the place it last had.
        EXPECT_EQ(f.doc.CountPixels(0u), 400 * 300) << "the band is erased";
        ASSERT_FALSE(f.kind.refreshes.empty());
        EXPECT_EQ(10, f.kind.refreshes.back()) << "the canvas is composited again";

        // The rectangle's corners on the canvas bound the render.
        const TQVector2Dbl p[4] = {Project(*set, f.doc, layer.startPoint),
                                   Project(*set, f.doc, TQVector3Dbl(front.x, origin.y, origin.z)),
                                   Project(*set, f.doc, front),
                                   Project(*set, f.doc, TQVector3Dbl(origin.x, origin.y, front.z))};
        // The search starts from a real corner; starting from 0 would stretch the box to the
        // canvas origin. All four corners are compared because under perspective the outermost one
        // can be any of them.
        double l = p[0].x, t = p[0].y, r = p[0].x, b = p[0].y;
        for (const TQVector2Dbl& q : p) {
            l = fmin(l, q.x);
            r = fmax(r, q.x);
            t = fmin(t, q.y);
            b = fmax(b, q.y);
        }
        // Rounds outwards so that partly covered pixels belong to the box, with right and bottom
        // exclusive: 120.3 to 180.2 becomes 120 to 181, 61 pixels wide.
        const VMRect box(int32_t(floor(l)), int32_t(floor(t)), int32_t(ceil(r)), int32_t(ceil(b)));
        ASSERT_GT(box.right - box.left, 10);
        ASSERT_GT(box.bottom - box.top, 10);
        // The reference is rendered at the size of the box, not of the canvas: the picture is made
        // for the rectangle, not cut out of a full render.
        const std::vector<uint32_t> expected = Reference(layer, box.right - box.left, box.bottom - box.top);
        // Two empty pictures would also match, so the reference must show something first.
        ASSERT_GT(CountVisible(expected.data(), expected.size()), 20);
        const TQBitmap* bitmap = layer.GetBitmap();
        int32_t mismatches = 0;
        for (int32_t y = 0; y < 300; ++y) {
            for (int32_t x = 0; x < 400; ++x) {
                const bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                // Inside, the box corner is pixel 0 of the reference, so the point 3 right and 2
                // below it reads index 2 * width + 3. Outside, the bitmap must be zero.
                const uint32_t want =
                    inside ? expected[size_t(y - box.top) * (box.right - box.left) + (x - box.left)] : 0u;
                mismatches += bitmap->pixels[size_t(y) * 400 + x] != want ? 1 : 0;
            }
        }
        EXPECT_EQ(0, mismatches);
        EXPECT_EQ(CountVisible(expected.data(), expected.size()), CompositeVisible(layer, 400, 300));

        VMRect bounds(0, 0, -1, -1);
        layer.GetContentBounds(bounds, false, false);
        // The bounds enclose only visible pixels, so they may be smaller than the box but may not
        // leave it.
        EXPECT_GE(bounds.left, box.left);
        EXPECT_LE(bounds.right, box.right);
        EXPECT_LT(bounds.left, bounds.right);
    }
}

TEST(ModelLayer, ASnappedStartLiesOnTheStepGridOfThePlane)
{
    Fixture f(WriteModelFile("plain.tqm", TriangleModel(false)));
    CameraSet* set = f.layer->GetCameraSet();
    const TQVector3Dbl origin = set->gridOrigins[0];
    TabletStatus press = At(Project(*set, f.doc, origin));
    // A middling, a very fine and a coarse step; the last is longer than the sides of the
    // rectangle dragged in the test above.
    for (double step : {0.5, 0.0001, 3.0}) {
        f.kind.stepAnswer = step;
        ASSERT_TRUE(f.layer->OnPointerDown(press, 1, 1, false)) << step;
        for (double v : {f.layer->startPoint.x - origin.x, f.layer->startPoint.z - origin.z}) {
            // The distance from the plane's origin counted in steps must be whole: at step 0.5 an
            // offset of 1.5 is 3 cells and passes, 1.6 is 3.2 cells and fails.
            const double cells = v / step;
            EXPECT_NEAR(cells, round(cells), 1e-6) << step;
        }
        EXPECT_DOUBLE_EQ(origin.y, f.layer->startPoint.y);
        // Ends the drag without rendering, so the next step size starts with a fresh press.
        f.layer->OnPointerCancel(press);
    }
}

// A camera layer at its default guides (perspective, every pair parallel)
// has no solved camera, draws no grid and picks nothing: the drag falls
// back to the local camera and its grid. One in free mode is used.
TEST(ModelLayer, ACameraLayerWithoutASolvedCameraLeavesTheDragToTheLocalCamera)
{
    // The document is given a plain pointer to this camera, which lives on the test's stack.
    Fixture f(WriteModelFile("plain.tqm", TriangleModel(false)));
    CameraSet layerCamera(&f.doc, "camera");
    ASSERT_EQ(kCameraSetPerspective, layerCamera.mode);
    // The test rests on this: if the default guides solved a camera, the first case would have no
    // reason to fall back.
    ASSERT_EQ(0, layerCamera.projection.count) << "the default guides solve no camera";
    struct Case {
        const char* what;
        int32_t mode;
        bool local;
    } const cases[] = {{"perspective, default guides", kCameraSetPerspective, true},
                       {"free camera", kCameraSetFree, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layerCamera.mode = c.mode;
        f.doc.firstCameraSet = &layerCamera;
        CameraSet* set = f.layer->GetCameraSet();
        EXPECT_EQ(c.local ? f.layer->GetLocalCameraSet() : &layerCamera, set);
        f.doc.projectedLines.clear();
        f.layer->DrawOverlay(1, nullptr);
        // The grid must be drawn in the first case and missing in the second, so the condition is
        // compared with c.local instead of being fixed.
        EXPECT_EQ(c.local, !f.doc.projectedLines.empty()) << "the local grid shows only when it is the one used";
        // The press is projected through whichever set was chosen and onto that set's own grid, so
        // it hits in both cases.
        TabletStatus press = At(Project(*set, f.doc, set->gridOrigins[0]));
        ASSERT_TRUE(f.layer->OnPointerDown(press, 1, 1, false)) << "a press on the grid shown starts the drag";
        // The drag keeps the camera it was started with, which must be the one GetCameraSet gave
        // before the press.
        EXPECT_EQ(set, f.layer->dragCamera);
        f.layer->OnPointerCancel(press);
        EXPECT_FALSE(f.layer->GetStatusText(press).IsEmpty());
    }
    // The camera was declared after the fixture and so is destroyed first; the document must not
    // point to it while the layer is released.
    f.doc.firstCameraSet = nullptr;
}

TEST(ModelLayer, ContentBounds)
{
    FakeExDocument doc(640, 480);
    // No kind, hence no host and no model file: the bounds depend on the document's size and the
    // bitmap alone.
    ModelLayerObject layer(&doc, &doc, "m", 0, 0, nullptr);
    struct Case {
        const char* what;
        // The rectangle is both input and output, and 0, 0, -1, -1 stands for an empty one.
        VMRect start;
        bool whole, inclusive;
        VMRect expected;
    };
    const Case cases[] = {
        {"whole, empty", VMRect(0, 0, -1, -1), true, false, VMRect(0, 0, 640, 480)},
        {"whole, inclusive", VMRect(0, 0, -1, -1), true, true, VMRect(0, 0, 639, 479)},
        {"whole grows a larger rectangle only outwards", VMRect(-5, 10, 700, 20), true, false,
         VMRect(-5, 0, 700, 480)},
        {"pixels of an empty bitmap", VMRect(0, 0, -1, -1), false, false, VMRect(0, 0, -1, -1)},
        {"pixels of an empty bitmap, inclusive", VMRect(0, 0, -1, -1), false, true, VMRect(0, 0, -1, -1)},
    };
    for (const Case& c : cases) {
        VMRect r = c.start;
        layer.GetContentBounds(r, c.whole, c.inclusive);
        EXPECT_EQ(c.expected.left, r.left) << c.what;
        EXPECT_EQ(c.expected.top, r.top) << c.what;
        EXPECT_EQ(c.expected.right, r.right) << c.what;
        EXPECT_EQ(c.expected.bottom, r.bottom) << c.what;
    }
    // The faintest alpha still counts. One pixel at x = 3, y = 7 gives 3, 7, 4, 8, as right and
    // bottom are exclusive.
    layer.GetBitmap()->pixels[size_t(7) * 640 + 3] = 0x01000000u;
    VMRect r(0, 0, -1, -1);
    layer.GetContentBounds(r, false, false);
    EXPECT_EQ(3, r.left);
    EXPECT_EQ(7, r.top);
    EXPECT_EQ(4, r.right);
    EXPECT_EQ(8, r.bottom);
}

TEST(ModelLayer, OtherSizesAndReleasedResourcesStayInsideTheirBuffers)
{
    const std::string path = WriteModelFile("plain.tqm", TriangleModel(false));
    Fixture f(path);
    ModelLayerObject& layer = *f.layer;
    LayerObject* cloned = layer.CloneResized(true, false, false, 100, 50);
    ASSERT_NE(nullptr, cloned);
    ModelLayerObject* clone = dynamic_cast<ModelLayerObject*>(cloned);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(100, clone->GetBitmap()->width);
    EXPECT_EQ(50, clone->GetBitmap()->height);
    EXPECT_TRUE(clone->IsSceneLoaded()) << "the clone loads its scene anew";
    EXPECT_EQ(0, CompositeVisible(*clone, 400, 300)) << "and starts empty";

    // A render larger than the clone, and one that starts off its corner:
    // only the overlap is copied (ASan watches the buffers).
    const VMRect placements[] = {VMRect(0, 0, 400, 300), VMRect(-150, -100, 250, 200), VMRect(90, 40, 490, 340)};
    // Each box is 400 x 300, so one reference size serves them all. With the corner at (-150,
    // -100) the clone's pixel (0, 0) shows render pixel (150, 100); with (90, 40) only the last 10
    // columns and 10 rows are covered.
    for (const VMRect& box : placements) {
        ASSERT_TRUE(clone->RenderInto(&box));
        const std::vector<uint32_t> expected = Reference(*clone, 400, 300);
        int32_t mismatches = 0;
        for (int32_t y = 0; y < 50; ++y) {
            for (int32_t x = 0; x < 100; ++x) {
                const int32_t sx = x - box.left, sy = y - box.top;
                // Pixels the box doesn't reach must be zero even after an earlier placement filled
                // them, so each render has to clear what was there.
                const uint32_t want = sx >= 0 && sx < 400 && sy >= 0 && sy < 300 ? expected[size_t(sy) * 400 + sx] : 0u;
                mismatches += clone->GetBitmap()->pixels[size_t(y) * 100 + x] != want ? 1 : 0;
            }
        }
        EXPECT_EQ(0, mismatches) << box.left;
    }
    // Composited onto a canvas larger than the bitmap, and a smaller one.
    EXPECT_EQ(CountVisible(clone->GetBitmap()->pixels, 100 * 50), CompositeVisible(*clone, 400, 300));
    // The count is of no interest; the call is here to touch a canvas smaller than the bitmap.
    CompositeVisible(*clone, 30, 20);

    // Too large a render is refused and changes nothing.
    const VMRect huge(0, 0, 1 << 30, 4);
    EXPECT_FALSE(clone->RenderInto(&huge));
    // As in Fixture, the clone is given a reference and lets it go, which is how the test disposes
    // of it.
    cloned->Acquire();
    cloned->Release();

    // After its resources went, every operation does nothing.
    layer.ReleaseResources();
    EXPECT_EQ(nullptr, layer.GetBitmap());
    EXPECT_EQ(0, layer.GetScene().GetCount());
    EXPECT_FALSE(layer.RenderInto(nullptr));
    EXPECT_EQ(0, CompositeVisible(layer, 400, 300));
    // The buffers are filled with a value other than zero, so that even a copy of empty pixels
    // would show.
    std::vector<uint32_t> argb(400 * 300, 0x12345678u);
    layer.CopyToArgb32(argb.data(), VMRect(0, 0, 400, 300), nullptr, false);
    EXPECT_EQ(0x12345678u, argb[0]);
    std::vector<uint8_t> plane(400 * 300, 7);
    layer.CopyChannelTo(3, plane.data(), 400, 300, nullptr);
    EXPECT_EQ(7, plane[0]);
    VMRect r(0, 0, -1, -1);
    layer.GetContentBounds(r, true, false);
    // Asking for the whole canvas gives nothing either, although the document still has its size:
    // the rectangle stays empty.
    EXPECT_EQ(-1, r.right);
    EXPECT_EQ(nullptr, layer.GetCameraSet());
    TabletStatus e = At(TQVector2Dbl(200, 150));
    EXPECT_FALSE(layer.OnPointerDown(e, 1, 1, false));
}

TEST(ModelLayer, CopiesAndChannelsOfTheRender)
{
    Fixture f(WriteModelFile("plain.tqm", TriangleModel(false)));
    ModelLayerObject& layer = *f.layer;
    // Called directly with no rectangle, so the test gets a picture without going through a drag.
    ASSERT_TRUE(layer.RenderInto(nullptr));
    const uint32_t* pixels = layer.GetBitmap()->pixels;
    // Looks for the first visible pixel in row order. The bound is tested before the pixel is
    // read, and the ASSERT below stops the test if none was found.
    size_t lit = 0;
    while (lit < size_t(400 * 300) && (pixels[lit] >> 24) == 0) ++lit;
    ASSERT_LT(lit, size_t(400 * 300));
    // Splits the index back into column and row: 40150 is x = 150, y = 100.
    const int32_t x = int32_t(lit % 400), y = int32_t(lit / 400);

    // A 10 x 10 buffer lying at (x - 2, y - 3) of the canvas.
    const VMRect at(x - 2, y - 3, x + 8, y + 7);
    std::vector<uint32_t> argb(100, 0u);
    layer.CopyToArgb32(argb.data(), at, nullptr, false);
    // The buffer's corner lies 2 left of and 3 above the pixel, so the pixel is found at column 2,
    // row 3, index 32.
    EXPECT_EQ(pixels[lit], argb[3 * 10 + 2]);
    std::vector<uint8_t> alpha(size_t(400) * 300, 0);
    const VMRect region(x, y, x + 1, y + 1);
    // Channel 3 is the alpha, compared below with the top byte. The plane has the canvas's size,
    // so the same index serves both.
    layer.CopyChannelTo(3, alpha.data(), 400, 300, &region);
    EXPECT_EQ(pixels[lit] >> 24, alpha[lit]);
    EXPECT_EQ(0, alpha[lit + 1]) << "outside the region";
}

TEST(ModelLayer, AnUnreadableFileLeavesTheSceneUnloaded)
{
    const std::string folder = tqtest::TempFolder("model_layer");
    modeltest::Bytes damaged = modeltest::WriteModel(TriangleModel(false));
    damaged.resize(damaged.size() / 2);
    const std::string damagedPath = folder + "/damaged.tqm";
    ASSERT_TRUE(modeltest::SaveBytes(damagedPath, damaged));
    // Three ways to have no scene: no such file, a file cut in half, and no path at all. In each
    // the layer must still be made and be usable.
    for (const std::string& path : {folder + "/missing.tqm", damagedPath, std::string()}) {
        Fixture f(path);
        EXPECT_FALSE(f.layer->IsSceneLoaded()) << path;
        EXPECT_EQ(0, f.layer->GetScene().GetCount()) << path;
    }
}

TEST(ModelLayer, TheRecordCarriesOnlyTheHeaderAndRefusesAForeignTag)
{
    FakeExDocument doc;
    ModelLayerObject layer(&doc, &doc, "モデル1", 0, 0, nullptr);
    TQString name;
    layer.GetDisplayName(name);
    // The display name is that of the kind of layer, not the name given to the constructor. Should
    // termination fail, the empty string makes the comparison fail.
    EXPECT_STREQ("【モデル】", name.NullTerminate() ? name.data : "");
    EXPECT_EQ(kLayerTagModel, layer.GetTag());
    const Bytes record = LayerRecord(layer);
    // strlen counts bytes, not characters: in UTF-8 the name takes 3 * 3 + 1 = 10, so the record
    // has 34 bytes.
    EXPECT_EQ(size_t(4 + 20 + strlen("モデル1")), record.size()) << "the tag, the header and an empty body";
    // No file is passed, so reading the body must not touch one. The tag alone decides: 0 and the
    // layer's own are accepted, another layer's is refused.
    EXPECT_TRUE(layer.ReadBody(&doc, nullptr, 0, 9));
    EXPECT_TRUE(layer.ReadBody(&doc, nullptr, kLayerTagModel, 9));
    EXPECT_FALSE(layer.ReadBody(&doc, nullptr, kLayerTagCamera, 9));
    EXPECT_TRUE(layer.HasBlendMode());
    EXPECT_TRUE(layer.HasOpacity());
    TabletStatus e;
    EXPECT_EQ(1, layer.OnRightButtonDown(e)) << "no eyedropper over a model layer";
}
