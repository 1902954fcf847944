// Paths rendered through the document: a path object's pixels replace what
// it showed, the path layer holds the composite of its sub-layers (clipping
// groups and group filters included), paths loaded without pixels are
// rendered, failures are reported as failures; the path tool modes by layer
// kind; a new path layer from the Layer menu with its undo step.
#include <gtest/gtest.h>

#include <string.h>

#include "PathDocumentSupportWin32.h"
#include "docwindow/DocumentHistoryPath.h"
#include "tests/docwindow/DocumentToolsSupportWin32.h"
#include "tests/docwindow/ExchangeTestSupport.h"

using namespace docwindowtest;

namespace {

class DocumentPathRender : public PathDocumentTest {};

uint32_t FloatBits(float v)
{
    uint32_t bits;
    memcpy(&bits, &v, 4);
    return bits;
}

} // namespace

TEST_F(DocumentPathRender, APathIsRenderedIntoItsObjectAndItsLayer)
{
    MakePathCanvas();
    PathObject* path = AddPath({TQVector2(8, 8), TQVector2(40, 8)}, false);
    ASSERT_EQ(0, doc().RenderPath(0, 0, true, nullptr, false));
    EXPECT_EQ(0xFFFF0000u, PixelOf(path, 20, 8));
    EXPECT_EQ(0u, PixelOf(path, 20, 20) >> 24);
    EXPECT_EQ(0xFFFF0000u, PixelOf(PathLayer(0), 20, 8)) << "the layer holds its sub-layers' composite";
    EXPECT_EQ(0xFFFF0000u, CompositeAt(20, 8));
    EXPECT_EQ(0xFFFFFFFFu, CompositeAt(20, 20));

    // Moved and rendered again: the old pixels are gone, from the path and
    // from the layer.
    for (int32_t i = 0; i < 2; ++i) {
        path->points[i].cp.anchor.y = 20;
        path->points[i].dirty = true;
    }
    ASSERT_EQ(0, doc().RenderPath(-1, -1, true, nullptr, false)) << "the current layer's current sub-layer";
    EXPECT_EQ(0u, PixelOf(path, 20, 8) >> 24);
    EXPECT_EQ(0xFFFF0000u, PixelOf(path, 20, 20));
    EXPECT_EQ(0u, PixelOf(PathLayer(0), 20, 8) >> 24);
    EXPECT_EQ(0xFFFFFFFFu, CompositeAt(20, 8));
    EXPECT_EQ(0xFFFF0000u, CompositeAt(20, 20));
}

TEST_F(DocumentPathRender, WhatCannotBeRendered)
{
    MakePathCanvas();
    AddPath({TQVector2(8, 8), TQVector2(40, 8)}, false);
    AddDrawing(VMRect(2, 2, 6, 6), 0xFF00FF00u);
    LayerObjectDraw* below = AddLayer(-1, "下");
    EXPECT_EQ(-1, doc().RenderPath(1, 0, false, nullptr, false)) << "a raster layer";
    EXPECT_EQ(-1, doc().RenderPath(0, 2, false, nullptr, false)) << "no such sub-layer";
    EXPECT_EQ(-1, doc().RenderPath(0, 1, false, nullptr, false)) << "a raster sub-layer";
    EXPECT_EQ(-1, doc().RenderPath(5, 0, false, nullptr, false));
    PathLayer(0)->converted = true;
    EXPECT_EQ(-1, doc().RenderPath(0, 0, false, nullptr, false)) << "a path layer turned into drawing";
    PathLayer(0)->converted = false;
    (void)below;

    // Without memory for the path's block the render fails as that, and
    // says so.
    HeapScope scope;
    scope.heap.refuseFrom = 256;
    EXPECT_EQ(2, doc().RenderPath(0, 0, false, nullptr, false));
}

TEST_F(DocumentPathRender, TheLayerIsTheCompositeOfItsSubLayers)
{
    MakePathCanvas(20, 10);
    // Bottom (index 2): red over 2..6; above it two sub-layers masked with
    // the one below, blue and green over the whole width: both clip to the
    // red base.
    LayerObjectDraw* top = AddDrawing(VMRect(0, 0, 20, 10), 0xFF00FF00u);
    LayerObjectDraw* middle = AddDrawing(VMRect(0, 0, 20, 10), 0xFF0000FFu);
    AddDrawing(VMRect(2, 0, 6, 10), 0xFFFF0000u);
    top->maskWithBelow = 1;
    middle->maskWithBelow = 1;
    ASSERT_EQ(0, doc().CompositeSubLayers(0, nullptr, true, false, false));
    LayerObjectPath* layer = PathLayer(0);
    EXPECT_EQ(0xFF00FF00u, PixelOf(layer, 3, 5)) << "the top member over the base";
    EXPECT_EQ(0u, PixelOf(layer, 10, 5) >> 24) << "both members clipped to the base";
    EXPECT_EQ(0u, PixelOf(layer, 0, 5) >> 24);

    // A hidden base hides its run.
    PathLayer(0)->GetSubLayer(2)->visible = 0;
    ASSERT_EQ(0, doc().CompositeSubLayers(0, nullptr, true, false, false));
    EXPECT_EQ(0u, PixelOf(layer, 3, 5) >> 24);
    PathLayer(0)->GetSubLayer(2)->visible = 1;

    // Only group 3, whose member needs the base of another group: the base
    // shapes the clip without being drawn.
    top->groupId = 3;
    ASSERT_EQ(0, doc().CompositeSubLayers(0, nullptr, true, false, false, false, 0, nullptr, 3));
    EXPECT_EQ(0xFF00FF00u, PixelOf(layer, 3, 5));
    EXPECT_EQ(0u, PixelOf(layer, 10, 5) >> 24);
    // A list of sub-layers: the middle one only, over its base.
    const int32_t list[] = {1};
    ASSERT_EQ(0, doc().CompositeSubLayers(0, nullptr, true, false, false, false, 1, list, 0));
    EXPECT_EQ(0xFF0000FFu, PixelOf(layer, 3, 5));

    // Nothing to do: -1; a layer without sub-layers: -1.
    AddLayer(-1, "下");
    EXPECT_EQ(-1, doc().CompositeSubLayers(1, nullptr, true, false, false));
    // RefreshLayer composites a layer with sub-layers, refreshes the panel
    // of any other.
    shell.panelRefreshes = 0;
    EXPECT_EQ(0, doc().RefreshLayer(1, nullptr, false, true));
    EXPECT_EQ(1, shell.panelRefreshes);
    EXPECT_EQ(0, doc().RefreshLayer(7, nullptr, false, true));
}

TEST_F(DocumentPathRender, PathsLoadedWithoutPixelsAreRendered)
{
    // A plug-in's exchange records: one path layer with one straight path
    // of a round brush, without its pixels.
    exchangetest::ScriptedLoader loader;
    loader.width = 40;
    loader.height = 30;
    loader.hasPaths = true;
    PathBrushInfo round = exchangetest::ValidBrush();
    round.size = 4.0f;
    loader.pathBrushes = {round};
    exchangetest::ScriptedLayer layer;
    layer.name = "パスレイヤー1";
    layer.subLayerCount = 1;
    exchangetest::ScriptedLayer sub;
    sub.name = "直線パス1";
    sub.pointCount = 2;
    sub.hasPixels = 0;
    for (float x : {6.0f, 34.0f}) {
        PathPointInfo p{};
        for (int32_t k = 0; k < 3; ++k) {
            p.values[2 * k] = FloatBits(x);
            p.values[2 * k + 1] = FloatBits(15.0f);
        }
        p.values[7] = 0xFF0000FFu;
        p.kinds[0] = kPathHandleEnd;
        p.flags[0] = 1;  // straight
        p.brush = 1;
        sub.points.push_back(p);
    }
    sub.fill = exchangetest::ValidFill(0);
    layer.subLayers = {sub};
    loader.layers = {layer};
    // The shell's brush settings build the tip of the brush read.
    std::unique_ptr<BrushTip> roundTip;
    {
        PathBrushObject made;
        made.size = 4.0f;
        roundTip.reset(made.CreateTip());
    }
    shell.brushTip = roundTip.get();
    ASSERT_EQ(0, doc().LoadFromImageLoader(&loader));
    LayerObjectPath* read = PathLayer(0);
    ASSERT_NE(nullptr, read);
    PathObject* path = read->GetPathObject(0, true);
    ASSERT_NE(nullptr, path);
    EXPECT_EQ(0xFF0000FFu, PixelOf(path, 20, 15) | 0xFF000000u);
    EXPECT_GT(PixelOf(path, 20, 15) >> 24, 0u);
    EXPECT_GT(PixelOf(read, 20, 15) >> 24, 0u) << "the layer's composite";
    // The path layer on top: its current sub-layer is the path being
    // edited, whose overlay a path tool shows.
    EXPECT_EQ(path, doc().currentPathObject);
    EXPECT_EQ(0, doc().currentPathIndex.layer);
    EXPECT_EQ(0, doc().currentPathIndex.subLayer);
    doc().BeginPathEditOverlay();
    EXPECT_TRUE(doc().pathOverlays[0].armed);
    const uint32_t shown = CompositeAt(20, 15);
    EXPECT_EQ(0xFFu, shown & 0xFFu);
    EXPECT_LT((shown >> 16) & 0xFFu, 0x20u) << "blue over the white canvas";
    shell.brushTip = tip.get();
}

TEST_F(DocumentPathRender, RenderSubLayersRendersEveryPathAndReportsAFailure)
{
    MakePathCanvas();
    PathObject* a = AddPath({TQVector2(4, 4), TQVector2(40, 4)}, false);
    PathObject* b = AddPath({TQVector2(4, 20), TQVector2(40, 20)}, false);
    ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
    EXPECT_EQ(0xFFFF0000u, PixelOf(a, 20, 4));
    EXPECT_EQ(0xFFFF0000u, PixelOf(b, 20, 20));
    EXPECT_EQ(0xFFFF0000u, PixelOf(PathLayer(0), 20, 20));
    EXPECT_EQ(-1, doc().RenderSubLayers(7, true, false));

    HeapScope scope;
    scope.heap.refuseFrom = 256;
    EXPECT_EQ(2, doc().RenderSubLayers(0, true, false)) << "not \"nothing done\"";
}

TEST_F(DocumentPathRender, ThePathToolModesByLayerKind)
{
    MakePathCanvas();
    AddPath({TQVector2(4, 4), TQVector2(40, 4)}, false);
    AddDrawing(VMRect(2, 2, 6, 6), 0xFF00FF00u);
    LayerObjectDraw* raster = AddLayer(-1, "描画");
    (void)raster;
    // tool: mode on a live path layer.
    const int32_t table[20] = {0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, 1, 1, -1, 2, 2, -1, 3, 3};
    doc().SetCurrentLayer(0, false, false, false);
    PathLayer(0)->SetCurrentSubLayer(0);
    for (int32_t tool = 0; tool < 20; ++tool) EXPECT_EQ(table[tool], doc().GetPathToolMode(tool)) << tool;
    shell.tool = 15;
    EXPECT_EQ(2, doc().GetPathToolMode(-1)) << "the bar's tool";
    EXPECT_TRUE(doc().IsPathLayerActive(true));

    // A raster sub-layer current: no path mode while the panel shows the
    // sub-layers, the layer's when it does not.
    PathLayer(0)->SetCurrentSubLayer(1);
    EXPECT_FALSE(doc().IsPathLayerActive(true));
    EXPECT_EQ(-1, doc().GetPathToolMode(0));
    shell.subLayersShown = false;
    EXPECT_EQ(0, doc().GetPathToolMode(0));
    shell.subLayersShown = true;
    PathLayer(0)->SetCurrentSubLayer(0);

    // Locked, or the path view off: mode 4 for every tool.
    PathLayer(0)->locked = 1;
    for (int32_t tool : {0, 12, 15, 18, 14}) EXPECT_EQ(4, doc().GetPathToolMode(tool)) << tool;
    PathLayer(0)->locked = 0;
    shell.pathView = false;
    EXPECT_EQ(4, doc().GetPathToolMode(0));
    shell.pathView = true;

    // Turned into drawing, a raster layer, a text layer: none.
    PathLayer(0)->converted = true;
    EXPECT_FALSE(doc().IsPathLayerActive(false));
    EXPECT_EQ(-1, doc().GetPathToolMode(0));
    PathLayer(0)->converted = false;
    doc().SetCurrentLayer(1, false, false, false);
    for (int32_t tool = 0; tool < 20; ++tool) EXPECT_EQ(-1, doc().GetPathToolMode(tool)) << tool;
    ASSERT_EQ(0, doc().AddTextLayer(0));
    EXPECT_EQ(-1, doc().GetPathToolMode(0));
}

TEST_F(DocumentPathRender, APathLayerFromTheLayerMenuWithItsUndoStep)
{
    ASSERT_TRUE(MakeCanvas(32, 24));
    ASSERT_EQ(0, doc().AddPathLayer(-1, nullptr));
    ASSERT_EQ(2, doc().layers.GetCount());
    ASSERT_NE(nullptr, PathLayer(0));
    EXPECT_EQ(0, doc().currentLayer);
    TQString name = PathLayer(0)->GetName();
    ASSERT_TRUE(name.NullTerminate());
    EXPECT_STREQ("パスレイヤー1", name.data);
    EXPECT_EQ(1, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(1, doc().layers.GetCount());
    EXPECT_EQ(nullptr, PathLayer(0));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_NE(nullptr, PathLayer(0));

    // Into a step of the caller's: its records, nothing pushed.
    TQHistoryData step;
    ASSERT_EQ(0, doc().AddPathLayer(1, &step));
    EXPECT_EQ(1, step.undoProcs.GetCount());
    EXPECT_EQ(1, step.redoProcs.GetCount());
    EXPECT_EQ(1, Steps());
    EXPECT_NE(nullptr, PathLayer(1));
}

TEST_F(DocumentPathRender, HitTestingAcrossPathLayers)
{
    MakePathCanvas();
    AddPath({TQVector2(4, 4), TQVector2(40, 4)}, false);
    // A second path layer below with a path elsewhere.
    LayerObjectPath* lower = new LayerObjectPath(document.get(), "パスレイヤー2", 48, 32);
    lower->Acquire();  // the list's reference
    doc().layers.Add(lower);
    PathObject* distant = NewPath({TQVector2(4, 24), TQVector2(40, 24)}, false);
    distant->Acquire();
    lower->InsertSubLayer(0, distant);
    distant->Release();

    PathSelectStatus hit;
    doc().HitTestPaths(hit, -1, TQVector2Dbl(20, 4.5), false, false, false, false, -1, -1, -1, false);
    EXPECT_EQ(0, hit.layer);
    EXPECT_EQ(0, hit.subLayer);
    EXPECT_EQ(kPathPartSegment, hit.part);
    // Nothing on the current layer there: the other path layers in order.
    doc().HitTestPaths(hit, -1, TQVector2Dbl(20, 24), false, false, false, false, -1, -1, -1, false);
    EXPECT_EQ(1, hit.layer);
    EXPECT_EQ(0, hit.point);
    // A locked layer hits only when asked.
    lower->locked = 1;
    doc().HitTestPaths(hit, -1, TQVector2Dbl(20, 24), false, false, false, false, -1, -1, -1, false);
    EXPECT_EQ(-1, hit.layer);
    EXPECT_EQ(kPathPartNone, hit.part);
    doc().HitTestPaths(hit, -1, TQVector2Dbl(20, 24), false, false, false, false, -1, -1, -1, true);
    EXPECT_EQ(1, hit.layer);
    // Far from every path: a reset result.
    doc().HitTestPaths(hit, 0, TQVector2Dbl(20, 14), false, false, false, false, -1, -1, -1, true);
    EXPECT_EQ(-1, hit.layer);
    EXPECT_EQ(-1, hit.subLayer);
}

TEST_F(DocumentPathRender, DiscardingTheSubLayersKeepsThePixels)
{
    MakePathCanvas();
    AddPath({TQVector2(8, 8), TQVector2(40, 8)}, false);
    ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
    const uint32_t shown = PixelOf(PathLayer(0), 20, 8);
    doc().toolInProgress = 0;
    EXPECT_EQ(-1, doc().DiscardSubLayers(0, false)) << "not during a drag";
    doc().toolInProgress = kToolIdle;
    ASSERT_EQ(0, doc().DiscardSubLayers(0, false));
    EXPECT_EQ(nullptr, PathLayer(0));
    EXPECT_EQ(kLayerKindDraw, doc().layers[0]->GetKind());
    EXPECT_EQ(shown, PixelOf(doc().layers[0], 20, 8));
    EXPECT_EQ(nullptr, doc().currentPathObject);
    EXPECT_EQ(-1, doc().DiscardSubLayers(0, false)) << "nothing to discard";
    ASSERT_TRUE(doc().Undo());
    ASSERT_NE(nullptr, PathLayer(0));
    EXPECT_EQ(1, PathLayer(0)->GetSubLayerCount());
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(nullptr, PathLayer(0));
}
