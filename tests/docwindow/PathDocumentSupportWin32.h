// What the tests of paths in the document window share: a windowless
// document whose first layer is a path layer, a brush whose tip the shell
// hands out, builders of path objects and raster sub-layers, and readers of
// a layer's or sub-layer's pixels.
#pragma once

#include <stdint.h>

#include <memory>
#include <vector>

#include "DocumentFixtureWin32.h"
#include "document/BrushTip.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathBrushObject.h"
#include "paths/PathObject.h"

namespace docwindowtest {

class PathDocumentTest : public WindowlessDocument {
protected:
    void SetUp() override
    {
        WindowlessDocument::SetUp();
        brush = new PathBrushObject();
        brush->Acquire();
        brush->size = 4.0f;
        brush->softEdge = false;
        brush->buildUp = false;
        brush->sizePressure = false;
        brush->densityPressure = false;
        tip.reset(brush->CreateTip());
        shell.brushTip = tip.get();
    }
    void TearDown() override
    {
        WindowlessDocument::TearDown();
        shell.brushTip = nullptr;
        brush->Release();
    }

    // A document of w x h whose only layer is a path layer.
    void MakePathCanvas(int32_t w = 48, int32_t h = 32)
    {
        ASSERT_TRUE(MakeCanvas(w, h, 0xFFFFFFFFu, false, kFirstLayerPath));
        ASSERT_NE(nullptr, PathLayer(0));
    }
    LayerObjectPath* PathLayer(int32_t index)
    {
        if (index < 0 || index >= doc().layers.GetCount()) return nullptr;
        return dynamic_cast<LayerObjectPath*>(doc().layers[index]);
    }
    PathObject* PathAt(int32_t layer, int32_t sub)
    {
        LayerObjectPath* l = PathLayer(layer);
        return l ? l->GetPathObject(sub, true) : nullptr;
    }
    // A path object of the brush through the anchors (handles on the
    // anchors), straight or curved, closed or open; not in any layer.
    PathObject* NewPath(std::vector<TQVector2> anchors, bool closed, bool straight = true,
                        uint32_t colour = 0xFFFF0000u)
    {
        PathObject* path = new PathObject(document.get(), "自由パス1", doc().width, doc().height);
        for (const TQVector2& a : anchors) {
            PathCPData point(a, a, a, kPathHandleSharp, 5, colour, straight, brush);
            path->points.Add(point);
        }
        if (!closed && path->points.GetCount() > 0) {
            path->points[0].cp.handleType = kPathHandleEnd;
            path->points[path->points.GetCount() - 1].cp.handleType = kPathHandleEnd;
        }
        path->Flatten(1.0, true);
        return path;
    }
    // The path object in the first path layer at index (its own reference
    // released: the layer holds it).
    PathObject* AddPath(std::vector<TQVector2> anchors, bool closed, int32_t at = -1, bool straight = true)
    {
        PathObject* path = NewPath(anchors, closed, straight);
        path->Acquire();
        PathLayer(0)->InsertSubLayer(at < 0 ? PathLayer(0)->GetSubLayerCount() : at, path);
        path->Release();
        return path;
    }
    // A raster sub-layer painted over rect.
    LayerObjectDraw* AddDrawing(const VMRect& rect, uint32_t argb, int32_t at = -1)
    {
        LayerObjectDraw* drawing = new LayerObjectDraw(document.get(), "描画1", doc().width, doc().height);
        drawing->Acquire();
        Paint(drawing, rect, argb);
        PathLayer(0)->InsertSubLayer(at < 0 ? PathLayer(0)->GetSubLayerCount() : at, drawing);
        drawing->Release();
        return drawing;
    }
    // A layer's pixel as 0xAARRGGBB (0 where it has none).
    static uint32_t PixelOf(LayerObject* layer, int32_t x, int32_t y)
    {
        LayerObjectDraw* draw = dynamic_cast<LayerObjectDraw*>(layer);
        if (!draw) return 0;
        for (int32_t i = 0; i < draw->GetBlockCount(); ++i) {
            ImageBlock* b = draw->GetBlock(i);
            if (!b) continue;
            const VMRect& r = b->GetRect();
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                TQColor64* p = b->PixelAt(VMPoint(x, y));
                return p ? Color64ToArgb32(*p) : 0;
            }
        }
        return 0;
    }
    int32_t Steps() { return doc().history.steps.GetCount(); }

    PathBrushObject* brush = nullptr;
    std::unique_ptr<BrushTip> tip;
};

} // namespace docwindowtest
