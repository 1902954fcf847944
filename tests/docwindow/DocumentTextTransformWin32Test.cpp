// The free transform of text on a windowless document: a text layer's
// placement moved, turned and scaled with the transform tool stays
// editable text drawn through its new corners, and undo and redo put the
// placement and the pixels back exactly; an empty text shows no frame; a
// text layer linked with a drawing keeps its text; every visible layer
// moves the path layers' points and raster sub-layers and the text
// placements together with the drawings, in one step.
#include <math.h>

#include <vector>

#include <gtest/gtest.h>

#include "TextTestSupportWin32.h"
#include "document/BrushTip.h"
#include "document/TransformRegion.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathBrushObject.h"
#include "paths/PathObject.h"

using namespace doctexttest;

namespace {

// A region as numbers, to compare exactly.
std::vector<double> RegionOf(const TransformRegion& r)
{
    // The layout is fixed: seven scalars at indexes 0 to 6, then x and y of each corner in order.
    // Corner 0 is therefore at 7 and 8, which the visible-layers test reads by number, so a new
    // scalar put in front of the corners would shift those indexes.
    std::vector<double> v = {double(r.sourceRect.left), double(r.sourceRect.top), double(r.sourceRect.right),
                             double(r.sourceRect.bottom), double(r.bilinear), double(r.supersampling),
                             double(r.warpOption)};
    for (const TQVector2Dbl& c : r.corners) {
        v.push_back(c.x);
        v.push_back(c.y);
    }
    return v;
}

class TextTransform : public TextDocument {
protected:
    // The tool is chosen after the base SetUp, so nothing done there can replace it.
    void SetUp() override
    {
        TextDocument::SetUp();
        shell.tool = kToolTransform;
    }
    // This is the live state, not a copy. Values needed after a commit must be copied out first.
    TransformState& T() { return doc().transform; }
    int32_t Steps() { return doc().history.steps.GetCount(); }
    // Every corner taken by f, then a preview (the lift comes first).
    template <typename F>
    void Reshape(F f)
    {
        // A fatal assertion in this helper returns from the helper only; the calling test goes on
        // with its own checks.
        ASSERT_TRUE(doc().FloatSelection(false));
        for (int32_t k = 0; k < 4; ++k) T().corners[k] = f(T().corners[k]);
        // The corners were written directly, so the bounds are brought up to date before the
        // preview is drawn.
        doc().UpdateTransformBounds();
        ASSERT_TRUE(doc().ApplyTransform(false));
    }
    void Move(double dx, double dy)
    {
        // All four corners get the same offset, so the frame keeps its size and angle.
        Reshape([&](const TQVector2Dbl& c) { return TQVector2Dbl(c.x + dx, c.y + dy); });
    }
    // The pixels of a rendered text whose placement is the layer's own
    // (the reference a redraw gives).
    std::vector<uint32_t> Redrawn(int32_t index)
    {
        // This draws into the layer itself and replaces its pixels, so take any snapshot you still
        // need before the call. The check is an EXPECT because gtest's ASSERT macros cannot be
        // used in a function that returns a value.
        EXPECT_EQ(0, doc().RenderTextLayer(index, -1));
        return Pixels(index);
    }
};

TEST_F(TextTransform, ATransformedTextStaysTextDrawnThroughItsNewCorners)
{
    struct Case {
        const char* name;
        int32_t how;  // 0 whole-pixel move, 1 quarter turn, 2 rotation by 30 degrees, 3 scale by 1.5
        bool quality; // the AA, bilinear and boundary-alpha options
    };
    const Case cases[] = {
        {"a move by whole pixels", 0, false},
        {"a quarter turn", 1, false},
        {"a rotation", 2, false},
        {"a rotation with the sampling options", 2, true},
        {"a scale with the sampling options", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest has already run SetUp before the body and will run TearDown after it, so each pass
        // first closes the open fixture and then starts a new one. Five cases give six SetUps and
        // six TearDowns, still in pairs, and no case inherits pixels or history steps from the one
        // before.
        TearDown();
        SetUp();
        ASSERT_TRUE(MakeCanvas());
        LayerObjectText* text = AddText(0, u"変形", 40, 30);
        ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
        // The options are set once the text has been drawn and before the transform begins; after
        // the commit the placement is expected to carry them.
        shell.transformOptions.antialias = shell.transformOptions.bilinear = c.quality;
        shell.transformOptions.boundaryAlpha = c.quality;
        const std::vector<uint32_t> before = Pixels(0);
        const std::vector<double> placedBefore = RegionOf(text->textData.region);
        const int32_t steps = Steps();

        doc().BeginTransform();
        ASSERT_EQ(1, T().handleState);
        // The target kind tells what the transform has taken hold of. In these tests a lone text
        // layer gives 6, linked layers give 8, all visible layers give 3 and an empty text gives
        // 0.
        ASSERT_EQ(6, T().targetKind);
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(text->textData.region.corners[k].x, T().corners[k].x) << "the frame is the placement";
            EXPECT_EQ(text->textData.region.corners[k].y, T().corners[k].y);
        }
        // Beginning only puts up the frame; the pixels stay in the layer until the first change.
        // The move, the scale and the quarter turn lift them with FloatSelection, while
        // RotateTransform does so itself, as the cancel test shows.
        EXPECT_FALSE(doc().IsTransformFloating());
        switch (c.how) {
        case 0:
            Move(15, 10);
            break;
        case 1:
            ASSERT_TRUE(doc().FloatSelection(false));
            doc().RotateTransform90(true);
            break;
        case 2:
            doc().RotateTransform(30.0);
            break;
        default: {
            // A copy, because Reshape overwrites corner 0 while it runs. That corner is the fixed
            // point of the scale: it maps to itself, and a corner 20 to its right ends up 30 to
            // its right.
            const TQVector2Dbl o = T().corners[0];
            Reshape([&](const TQVector2Dbl& p) { return TQVector2Dbl(o.x + (p.x - o.x) * 1.5, o.y + (p.y - o.y) * 1.5); });
        }
        }
        // Copied before the commit, which ends the transform, to compare with the placement
        // afterwards.
        TQVector2Dbl corners[4];
        for (int32_t k = 0; k < 4; ++k) corners[k] = T().corners[k];
        EXPECT_EQ(steps, Steps()) << "a preview records nothing";
        ASSERT_TRUE(doc().CommitTransform());
        EXPECT_EQ(0, T().handleState);
        ASSERT_EQ(steps + 1, Steps()) << "one step";

        // Still editable text, placed on the corners with the options.
        EXPECT_TRUE(text->IsEditableText(false));
        // The comparison is exact on purpose: the commit has to hand the corners over without
        // rounding.
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(corners[k].x, text->textData.region.corners[k].x) << "corner " << k;
            EXPECT_EQ(corners[k].y, text->textData.region.corners[k].y) << "corner " << k;
        }
        // Expects 1 for the last two cases and 0 for the first three.
        EXPECT_EQ(c.quality ? 1 : 0, text->textData.region.supersampling);
        const std::vector<uint32_t> after = Pixels(0);
        EXPECT_NE(before, after);
        // Ink, and only within the new placement.
        const VMRect ink = InkBounds(after, doc().width, doc().height);
        // For a rotation the upright bounds are larger than the turned frame, so this limits how
        // far the ink reaches but does not check its shape.
        VMRect placedBounds;
        text->textData.region.GetBounds(placedBounds);
        ASSERT_FALSE(ink.IsEmpty());
        EXPECT_GE(ink.left, placedBounds.left);
        EXPECT_GE(ink.top, placedBounds.top);
        EXPECT_LE(ink.right, placedBounds.right);
        EXPECT_LE(ink.bottom, placedBounds.bottom);
        const std::vector<double> placedAfter = RegionOf(text->textData.region);

        ASSERT_TRUE(doc().Undo());
        EXPECT_EQ(placedBefore, RegionOf(text->textData.region));
        EXPECT_EQ(before, Pixels(0));
        EXPECT_TRUE(text->IsEditableText(false));
        ASSERT_TRUE(doc().Redo(false));
        EXPECT_EQ(placedAfter, RegionOf(text->textData.region));
        EXPECT_EQ(after, Pixels(0));
        // The pixels are what a rendering of the text through its placement
        // gives.
        EXPECT_EQ(after, Redrawn(0));
        // No alpha may be left behind in the shared work buffer. ASSERT stops at the first bad
        // index instead of reporting every pixel.
        for (int32_t i = 0; i < doc().width * doc().height; ++i) ASSERT_EQ(0, doc().workBuffer[i].a) << i;
    }
}

TEST_F(TextTransform, CancelPutsTheTextBackAndAnEmptyTextShowsNoFrame)
{
    ASSERT_TRUE(MakeCanvas());
    LayerObjectText* text = AddText(0, u"字", 40, 30);
    ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
    const std::vector<uint32_t> before = Pixels(0);
    const std::vector<double> placed = RegionOf(text->textData.region);
    const int32_t steps = Steps();
    doc().BeginTransform();
    ASSERT_EQ(6, T().targetKind);
    // No FloatSelection call is needed before this; the next check confirms that the rotation has
    // lifted the text.
    doc().RotateTransform(45.0);
    ASSERT_TRUE(doc().IsTransformFloating());
    EXPECT_TRUE(InkBounds(Pixels(0), doc().width, doc().height).IsEmpty()) << "lifted out of the layer";
    doc().CancelTransform(false);
    EXPECT_EQ(before, Pixels(0));
    EXPECT_EQ(placed, RegionOf(text->textData.region));
    EXPECT_EQ(steps, Steps());

    // An empty text: nothing to place.
    AddText(0, u"", 10, 10);
    // The new text goes in at index 0 and pushes the first one down, so the current layer is set
    // explicitly to the empty one.
    doc().currentLayer = 0;
    doc().BeginTransform();
    EXPECT_EQ(0, T().handleState);
    EXPECT_EQ(0, T().targetKind);
}

TEST_F(TextTransform, ALinkedTextLayerKeepsItsTextBesideTheDrawing)
{
    ASSERT_TRUE(doc().InitNewDocument(200, 150, 0xFFFFFFFFu, true, kFirstLayerRaster));
    LayerObjectDraw* drawing = dynamic_cast<LayerObjectDraw*>(doc().layers[0]);
    ASSERT_TRUE(Paint(drawing, VMRect(120, 90, 130, 100), 0xFF00C000u));
    LayerObjectText* text = AddText(0, u"連結", 30, 20);
    ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
    // Sharing a non-zero group number is what links the two layers; the same number is expected
    // back in layerGroup.
    text->groupId = drawing->groupId = 3;
    // The text is the current layer, so the drawing takes part only through the link.
    doc().currentLayer = 0;
    const std::vector<uint32_t> textBefore = Pixels(0), drawingBefore = Pixels(1);
    const std::vector<double> placed = RegionOf(text->textData.region);

    doc().BeginTransform();
    ASSERT_EQ(8, T().targetKind);
    ASSERT_EQ(3, T().layerGroup);
    Move(12, 7);
    ASSERT_TRUE(doc().CommitTransform());
    EXPECT_TRUE(text->IsEditableText(false));
    // The placement began at (30, 20), so the move by (12, 7) gives (42, 27), whole numbers that a
    // double holds exactly.
    EXPECT_EQ(42.0, text->textData.region.corners[0].x);
    EXPECT_EQ(27.0, text->textData.region.corners[0].y);
    // The canvas is 200 wide, so a pixel's index is y * 200 + x. (132, 97) is the square's top
    // left corner (120, 90) moved by (12, 7), and it lay outside the square before.
    EXPECT_EQ(0xFF00C000u, Pixels(1)[size_t(97) * 200 + 132]) << "the drawing moved by the same pixels";
    const std::vector<uint32_t> textAfter = Pixels(0), drawingAfter = Pixels(1);

    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(placed, RegionOf(text->textData.region));
    EXPECT_EQ(textBefore, Pixels(0));
    EXPECT_EQ(drawingBefore, Pixels(1));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(textAfter, Pixels(0));
    EXPECT_EQ(drawingAfter, Pixels(1));
    EXPECT_EQ(textAfter, Redrawn(0));
}

// Every visible layer: a drawing, a path layer with a path object and a
// raster sub-layer, a text layer, and a hidden drawing that stays.
class VisibleLayersTransform : public TextTransform {
protected:
    void SetUp() override
    {
        TextTransform::SetUp();
        brush = new PathBrushObject();
        // The fixture keeps its own reference to the brush until TearDown, independent of the path
        // points that use it.
        brush->Acquire();
        brush->size = 4.0f;
        brush->softEdge = false;
        // The fixture owns the tip; the shell only gets a bare pointer, which TearDown clears.
        tip.reset(brush->CreateTip());
        shell.brushTip = tip.get();
    }
    void TearDown() override
    {
        // The base goes first, while the brush and the tip it may still refer to are alive.
        // Clearing the pointer afterwards keeps a repeated TearDown from releasing the brush
        // twice.
        TextTransform::TearDown();
        shell.brushTip = nullptr;
        if (brush) brush->Release();
        brush = nullptr;
    }
    std::vector<float> Anchors(PathObject* path)
    {
        // Only the anchors are collected, as x and y in turn; the handles are not compared.
        std::vector<float> v;
        for (int32_t i = 0; i < path->points.GetCount(); ++i) {
            v.push_back(path->points[i].cp.anchor.x);
            v.push_back(path->points[i].cp.anchor.y);
        }
        return v;
    }
    PathBrushObject* brush = nullptr;
    std::unique_ptr<BrushTip> tip;
};

TEST_F(VisibleLayersTransform, EveryVisibleLayerMovesPathsSubLayersAndTextInOneStep)
{
    ASSERT_TRUE(doc().InitNewDocument(200, 150, 0xFFFFFFFFu, true, kFirstLayerPath));
    LayerObjectPath* pathLayer = dynamic_cast<LayerObjectPath*>(doc().layers[0]);
    ASSERT_NE(nullptr, pathLayer);
    PathObject* path = new PathObject(document.get(), "自由パス1", 200, 150);
    for (const TQVector2& a : {TQVector2(20.5f, 20.5f), TQVector2(60.5f, 30.5f)})
        path->points.Add(PathCPData(a, a, a, kPathHandleEnd, 5, 0xFFFF0000u, true, brush));
    // The reference is held across the insertion and then given up. The test goes on using the
    // pointer, so it relies on the path layer keeping the object alive; the drawing below is
    // handled the same way.
    path->Acquire();
    pathLayer->InsertSubLayer(0, path);
    path->Release();
    LayerObjectDraw* sub = new LayerObjectDraw(document.get(), "描画1", 200, 150);
    sub->Acquire();
    ASSERT_TRUE(Paint(sub, VMRect(70, 60, 76, 66), 0xFF00FF00u));
    pathLayer->InsertSubLayer(1, sub);
    sub->Release();
    // Draws the sub-layers into the path layer's own pixels, which the checks on Pixels(3) read.
    ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));

    LayerObjectDraw* hidden = new LayerObjectDraw(document.get(), "hidden", 200, 150);
    // Unlike for the sub-layers, no Release follows: this reference stays with the layer list.
    hidden->Acquire();
    ASSERT_TRUE(Paint(hidden, VMRect(150, 10, 160, 20), 0xFF0000FFu));
    hidden->visible = false;
    // Each insertion at index 0 pushes the earlier layers down, so the last one added, the text,
    // ends up at 0.
    doc().layers.InsertAt(0, hidden);
    LayerObjectDraw* drawing = new LayerObjectDraw(document.get(), "drawing", 200, 150);
    drawing->Acquire();
    ASSERT_TRUE(Paint(drawing, VMRect(100, 100, 110, 108), 0xFFC00000u));
    doc().layers.InsertAt(0, drawing);
    LayerObjectText* text = AddText(0, u"全部", 120, 40);
    ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
    // Layers: 0 text, 1 drawing (current), 2 hidden, 3 the path layer.
    doc().currentLayer = 1;
    // Must be set before BeginTransform, which picks its targets; otherwise the current layer, a
    // plain drawing, would not bring in the others.
    shell.transformOptions.visibleLayers = true;

    auto snapshot = [&]() {
        std::vector<std::vector<uint32_t>> s;
        // Entries 0 to 3 are the layers in list order, so before[2] is the hidden one; the
        // sub-layer's own pixels follow as entry 4.
        for (int32_t i = 0; i < 4; ++i) s.push_back(Pixels(i));
        s.push_back(LayerPixels(sub, 200, 150));
        return s;
    };
    const auto before = snapshot();
    const std::vector<float> anchorsBefore = Anchors(path);
    const std::vector<double> placedBefore = RegionOf(text->textData.region);
    const int32_t steps = Steps();

    doc().BeginTransform();
    ASSERT_EQ(3, T().targetKind);
    EXPECT_EQ(1, T().pathContent);
    EXPECT_EQ(1, T().rasterContent);
    // The two points are the path's two anchors.
    EXPECT_EQ(2, T().pointCount);
    Move(8, 4);
    // The lifted sub-layer is gone from its layer's own pixels too, though
    // that layer is not the current one.
    EXPECT_EQ(0u, Pixels(3)[size_t(62) * 200 + 72] >> 24);
    ASSERT_TRUE(doc().CommitTransform());
    ASSERT_EQ(steps + 1, Steps());
    // The same spot moved by (8, 4): (72, 62) becomes (80, 66).
    EXPECT_EQ(0xFF00FF00u, Pixels(3)[size_t(66) * 200 + 80]) << "and back in them where it went";

    // 20.5 + 8 = 28.5 for the first point's x and 30.5 + 4 = 34.5 for the second point's y; halves
    // are exact in a float, so plain equality works.
    EXPECT_EQ(28.5f, path->points[0].cp.anchor.x);
    EXPECT_EQ(34.5f, path->points[1].cp.anchor.y);
    const std::vector<uint32_t> subNow = LayerPixels(sub, 200, 150);
    EXPECT_EQ(0xFF00FF00u, subNow[size_t(64) * 200 + 78]) << "the path layer's drawing moved";
    // The square now starts at (78, 64), so its old top left corner must be empty.
    EXPECT_EQ(0u, subNow[size_t(60) * 200 + 70] >> 24);
    EXPECT_EQ(0xFFC00000u, Pixels(1)[size_t(104) * 200 + 108]);
    EXPECT_EQ(before[2], Pixels(2)) << "a hidden layer stays";
    EXPECT_TRUE(text->IsEditableText(false));
    EXPECT_EQ(placedBefore[7] + 8, text->textData.region.corners[0].x);
    EXPECT_EQ(placedBefore[8] + 4, text->textData.region.corners[0].y);
    const auto after = snapshot();
    const std::vector<float> anchorsAfter = Anchors(path);

    ASSERT_TRUE(doc().Undo());
    // A single undo has to bring back all the layers, the sub-layer, the anchors and the text
    // placement together, since the commit added just one step.
    EXPECT_EQ(before, snapshot());
    EXPECT_EQ(anchorsBefore, Anchors(path));
    EXPECT_EQ(placedBefore, RegionOf(text->textData.region));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(after, snapshot());
    EXPECT_EQ(anchorsAfter, Anchors(path));
}

} // namespace
