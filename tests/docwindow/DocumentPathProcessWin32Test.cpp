// Image and layer processes over a path layer holding a path, drawings and
// a text: a mirror process gives, pixel for pixel, what the mirrored
// content built and drawn afresh shows, with the path's points mirrored
// (not only its pixels); a scale resizes the brushes; points that cannot
// follow turn the path into drawing with the process's pixels and keep the
// old points; a refused raster sub-layer keeps its pixels and turns the
// layer into drawing; undo and redo give back each state exactly.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PathDocumentSupportWin32.h"
#include "docwindow/ImageProcessOperations.h"
#include "docwindow/LayerProcessOperations.h"
#include "document/LayerObjectText.h"

using namespace docwindowtest;

namespace {

const int32_t kW = 48;
const int32_t kH = 32;

// Mirrors a canvas-sized image left to right over its source rectangle.
VMRect MirrorPixels(TQColor64* destination, const TQColor64* source, const VMRect* sourceRect, int32_t width)
{
    if (!source || !sourceRect) return VMRect(0, 0, -1, -1);
    const VMRect& r = *sourceRect;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            destination[y * width + (width - 1 - x)] = source[y * width + x];
    return VMRect(width - r.right, r.top, width - r.left, r.bottom);
}

// A whole-image mirror (scale 2 makes it a nearest-neighbour doubling of
// the canvas instead), one phase; it can refuse one sub-layer or every
// point.
class MirrorImageProcess : public ImageProcessOperations {
public:
    int32_t GetPhaseCount() override { return 1; }
    int32_t RunPhase(int32_t, int32_t* w, int32_t* h, const TQColor64*, const uint8_t*, const VMRect*,
                     int32_t*) override
    {
        *w *= scale;
        *h *= scale;
        return 1;
    }
    bool ProcessLayer(int32_t, int32_t, int32_t subLayer, int32_t, TQColor64* destination, VMRect* destinationRect,
                      const TQColor64* source, const VMRect* sourceRect, bool vector, int32_t*, int32_t*, int32_t*,
                      int32_t*, int32_t*, char*) override
    {
        calls.push_back(subLayer);
        if (vector) vectorCalls.push_back(subLayer);
        if (subLayer == refusedSubLayer) return false;
        if (scale == 1) {
            *destinationRect = MirrorPixels(destination, source, sourceRect, kW);
            return true;
        }
        if (!source || !sourceRect) return true;
        const VMRect& r = *sourceRect;
        for (int32_t y = r.top * scale; y < r.bottom * scale; ++y)
            for (int32_t x = r.left * scale; x < r.right * scale; ++x)
                destination[y * kW * scale + x] = source[(y / scale) * kW + x / scale];
        *destinationRect = VMRect(r.left * scale, r.top * scale, r.right * scale, r.bottom * scale);
        return true;
    }
    void AdjustScale(int32_t, int32_t, double* sx, double* sy) override
    {
        *sx = scale == 1 ? -1.0 : scale;
        *sy = scale;
    }
    bool AdjustLocate(int32_t, int32_t, int32_t, double* x, double* y) override
    {
        if (!mapPoints) return false;
        if (scale == 1) {
            *x = kW - *x;
        } else {
            *x *= scale;
            *y *= scale;
        }
        return true;
    }

    int32_t scale = 1;
    int32_t refusedSubLayer = -100;
    bool mapPoints = true;
    std::vector<int32_t> calls;
    std::vector<int32_t> vectorCalls;
};

// A layer mirror.
class MirrorLayerProcess : public LayerProcessOperations {
public:
    bool ProcessLayer(TQColor64* destination, VMRect* destinationRect, const TQColor64* source,
                      const VMRect* sourceRect, const TQColor64*, bool, int32_t*, int32_t*, int32_t*) override
    {
        ++calls;
        if (calls == refusedCall) return false;
        *destinationRect = MirrorPixels(destination, source, sourceRect, kW);
        return true;
    }
    void AdjustScale(double* sx, double*) override { *sx = -1.0; }
    bool AdjustLocate(double* x, double*) override
    {
        *x = kW - *x;
        return mapPoints;
    }
    ImageAccess* GetImageSource() override { return nullptr; }

    bool mapPoints = true;
    int32_t refusedCall = -1;
    int32_t calls = 0;
};

struct Snapshot {
    std::vector<uint32_t> pixels;                 // the path layer's own
    std::vector<std::vector<uint32_t>> subs;      // each sub-layer's
    std::vector<std::vector<std::pair<float, float>>> anchors;  // each path's anchors
    bool layerConverted = false;
    std::vector<bool> pathConverted;
    bool operator==(const Snapshot& o) const
    {
        return pixels == o.pixels && subs == o.subs && anchors == o.anchors && layerConverted == o.layerConverted &&
               pathConverted == o.pathConverted;
    }
};

class DocumentPathProcess : public PathDocumentTest {
protected:
    // 0: a red path from (4, 6) to (44, 6) (mirrored: its points' x from
    // the right), 1: a blue drawing half transparent on its left part, 2: an
    // empty text, 3: a green drawing at the bottom left; sub-layer 1
    // current.
    void Build(bool mirrored)
    {
        document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
        MakePathCanvas(kW, kH);
        auto x = [&](float v) { return mirrored ? kW - v : v; };
        auto rect = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
            return mirrored ? VMRect(kW - r, t, kW - l, b) : VMRect(l, t, r, b);
        };
        AddPath({TQVector2(x(4), 6), TQVector2(x(44), 6)}, false);
        LayerObjectDraw* blue = AddDrawing(rect(8, 2, 30, 20), 0xFF0000FFu);
        Paint(blue, rect(8, 2, 14, 20), 0x800000FFu);
        LayerObjectText* text = new LayerObjectText(document.get(), "テキストレイヤー1", kW, kH);
        text->Acquire();
        PathLayer(0)->InsertSubLayer(2, text);
        text->Release();
        AddDrawing(rect(0, 24, 20, 32), 0xFF00FF00u);
        ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
        ASSERT_EQ(0, doc().SelectSubLayer(0, 1, false, false, true, false, true));
    }
    static std::vector<uint32_t> Pixels(LayerObject* layer, int32_t w, int32_t h)
    {
        std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0);
        layer->CopyToArgb32(out.data(), VMRect(0, 0, w, h), nullptr, false);
        return out;
    }
    Snapshot Take()
    {
        Snapshot s;
        LayerObject* layer = doc().layers[0];
        const int32_t w = doc().width, h = doc().height;
        s.pixels = Pixels(layer, w, h);
        s.layerConverted = PathLayer(0) && PathLayer(0)->converted;
        for (int32_t i = 0; i < layer->GetSubLayerCount(); ++i) {
            LayerObject* sub = layer->GetSubLayer(i);
            s.subs.push_back(Pixels(sub, w, h));
            PathObject* path = dynamic_cast<PathObject*>(sub);
            s.pathConverted.push_back(path && path->converted);
            std::vector<std::pair<float, float>> anchors;
            for (int32_t k = 0; path && k < path->points.GetCount(); ++k)
                anchors.push_back({path->points[k].cp.anchor.x, path->points[k].cp.anchor.y});
            s.anchors.push_back(anchors);
        }
        return s;
    }
    PathObject* Path() { return dynamic_cast<PathObject*>(doc().layers[0]->GetSubLayer(0)); }
    int32_t RunImage(MirrorImageProcess& process)
    {
        const int32_t code = doc().ApplyImageProcess(&process);
        doc().FinishImageProcess(code == 0 ? 1 : 0);
        return code;
    }
    int32_t RunLayer(MirrorLayerProcess& process)
    {
        EXPECT_EQ(0, doc().PrepareLayerProcess());
        const int32_t code = doc().ApplyLayerProcess(&process);
        doc().FinishLayerProcess(code == 0 ? 1 : 0);
        return code;
    }
    // Undo gives before back exactly, redo after.
    void ExpectUndoAndRedo(const Snapshot& before, const Snapshot& after)
    {
        ASSERT_TRUE(doc().Undo());
        EXPECT_TRUE(Take() == before) << "undo";
        ASSERT_TRUE(doc().Redo(false));
        EXPECT_TRUE(Take() == after) << "redo";
    }
};

} // namespace

// The image mirrored: every sub-layer is offered, the path's points follow
// and it is drawn again from them, so the layer equals the mirrored content
// built afresh.
TEST_F(DocumentPathProcess, AnImageProcessMirrorsEverySubLayerAndThePathsPoints)
{
    Build(true);
    const Snapshot expected = Take();
    Build(false);
    const Snapshot before = Take();
    MirrorImageProcess process;
    ASSERT_EQ(0, RunImage(process));
    EXPECT_EQ((std::vector<int32_t>{-1, 0, 1, 2, 3}), process.calls) << "the layer, then each sub-layer";
    EXPECT_EQ((std::vector<int32_t>{-1, 0, 2}), process.vectorCalls) << "the path and the text flagged";
    const Snapshot after = Take();
    EXPECT_TRUE(after.anchors == expected.anchors) << "the points mirrored";
    EXPECT_TRUE(after.subs == expected.subs) << "each sub-layer as the mirrored one";
    EXPECT_TRUE(after.pixels == expected.pixels) << "the layer pixel for pixel";
    EXPECT_FALSE(after.layerConverted);
    EXPECT_EQ(1, Steps());
    ExpectUndoAndRedo(before, after);
}

// A doubling: the points and the brushes follow the scale.
TEST_F(DocumentPathProcess, AnImageScaleResizesThePathsBrushes)
{
    Build(false);
    const float size = Path()->points[0].cp.brush->size;
    const Snapshot before = Take();
    MirrorImageProcess process;
    process.scale = 2;
    ASSERT_EQ(0, RunImage(process));
    ASSERT_EQ(2 * kW, doc().width);
    EXPECT_EQ(8.0f, Path()->points[0].cp.anchor.x);
    EXPECT_EQ(88.0f, Path()->points[1].cp.anchor.x);
    EXPECT_EQ(12.0f, Path()->points[1].cp.anchor.y);
    EXPECT_EQ(2 * size, Path()->points[0].cp.brush->size);
    EXPECT_EQ(0xFFFF0000u, PixelOf(PathLayer(0), 40, 12)) << "drawn along the doubled line";
    EXPECT_EQ(0xFF0000FFu, PixelOf(doc().layers[0]->GetSubLayer(1), 58, 38)) << "the drawing doubled";
    const Snapshot after = Take();
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(kW, doc().width);
    EXPECT_TRUE(Take() == before);
    EXPECT_EQ(size, Path()->points[0].cp.brush->size);
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_TRUE(Take() == after);
}

// Points that cannot follow: the path becomes a drawing of the process's
// pixels and keeps its old points. A refused raster sub-layer keeps its
// pixels and the layer, no longer rebuilt from its sub-layers, turns into
// drawing holding the layer's own output.
TEST_F(DocumentPathProcess, AnImageProcessThatCannotMapOrRefusesTurnsContentIntoDrawing)
{
    Build(false);
    const Snapshot unmapped = Take();
    MirrorImageProcess noPoints;
    noPoints.mapPoints = false;
    ASSERT_EQ(0, RunImage(noPoints));
    ASSERT_NE(nullptr, Path());
    EXPECT_TRUE(Path()->converted);
    EXPECT_TRUE(Take().anchors == unmapped.anchors) << "the old points";
    EXPECT_EQ(0xFFFF0000u, PixelOf(Path(), kW - 1 - 6, 6)) << "the mirrored pixels";
    EXPECT_FALSE(PathLayer(0)->converted);
    ExpectUndoAndRedo(unmapped, Take());

    Build(false);
    const Snapshot before = Take();
    MirrorImageProcess refusing;
    refusing.refusedSubLayer = 1;
    ASSERT_EQ(0, RunImage(refusing));
    EXPECT_TRUE(PathLayer(0)->converted);
    EXPECT_TRUE(Take().subs[1] == before.subs[1]) << "the refused drawing keeps its pixels";
    EXPECT_EQ(0xFF0000FFu, PixelOf(PathLayer(0), kW - 1 - 20, 10)) << "the layer holds its mirrored pixels";
    ExpectUndoAndRedo(before, Take());
}

// A layer process on the current path object: its points follow and it is
// drawn again; points that cannot follow leave a drawing of the output.
TEST_F(DocumentPathProcess, ALayerProcessOnAPathObjectMovesItsPoints)
{
    Build(true);
    const Snapshot mirrored = Take();
    Build(false);
    ASSERT_EQ(0, doc().SelectSubLayer(0, 0, false, false, true, false, true));
    const Snapshot before = Take();
    MirrorLayerProcess process;
    ASSERT_EQ(0, RunLayer(process));
    const Snapshot after = Take();
    EXPECT_TRUE(after.anchors[0] == mirrored.anchors[0]);
    EXPECT_TRUE(after.subs[0] == mirrored.subs[0]) << "drawn again at the mirrored points";
    EXPECT_TRUE(after.subs[1] == before.subs[1]) << "the other sub-layers untouched";
    EXPECT_FALSE(after.pathConverted[0]);
    EXPECT_EQ(1, Steps());
    ExpectUndoAndRedo(before, after);

    Build(false);
    ASSERT_EQ(0, doc().SelectSubLayer(0, 0, false, false, true, false, true));
    const Snapshot unmapped = Take();
    MirrorLayerProcess noPoints;
    noPoints.mapPoints = false;
    ASSERT_EQ(0, RunLayer(noPoints));
    EXPECT_TRUE(Take().pathConverted[0]);
    EXPECT_TRUE(Take().anchors[0] == unmapped.anchors[0]);
    EXPECT_TRUE(Take().subs[0] == mirrored.subs[0]) << "the output is the mirrored path's pixels";
    ExpectUndoAndRedo(unmapped, Take());
}

// A layer process on the path layer itself (no current sub-layer): every
// sub-layer follows, pixel for pixel as the mirrored content; a refused
// raster sub-layer turns the layer into drawing.
TEST_F(DocumentPathProcess, ALayerProcessOnThePathLayerTakesEverySubLayer)
{
    Build(true);
    const Snapshot expected = Take();
    Build(false);
    PathLayer(0)->SetCurrentSubLayer(-1);
    const Snapshot before = Take();
    MirrorLayerProcess process;
    ASSERT_EQ(0, RunLayer(process));
    EXPECT_EQ(3, process.calls) << "the layer and its two drawings";
    const Snapshot after = Take();
    EXPECT_TRUE(after.anchors == expected.anchors);
    EXPECT_TRUE(after.subs == expected.subs);
    EXPECT_TRUE(after.pixels == expected.pixels);
    EXPECT_FALSE(after.layerConverted);
    ExpectUndoAndRedo(before, after);

    Build(false);
    PathLayer(0)->SetCurrentSubLayer(-1);
    const Snapshot kept = Take();
    MirrorLayerProcess refusing;
    refusing.refusedCall = 2;
    ASSERT_EQ(0, RunLayer(refusing));
    EXPECT_TRUE(Take().layerConverted);
    EXPECT_TRUE(Take().subs[1] == kept.subs[1]);
    ExpectUndoAndRedo(kept, Take());
}
