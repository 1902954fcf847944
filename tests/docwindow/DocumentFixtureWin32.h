// The fixture of the document tests: a windowless document (constructed,
// never created as a window) with a fake shell that records what the
// document asked of the main window.
//
// Every document test builds on it: layers, selection, transform and
// processes are tested without a frame. MakeBackground() sets the
// background flag as batch runs do (no undo steps, no refreshes).
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/TQHeap.h"
#include "core/TQMainHeap.h"
#include "docwindow/DocumentWindow.h"
#include "docwindow/ShellServices.h"
#include "document/BrushObject.h"
#include "document/ImageBlock.h"
#include "document/LayerObjectDraw.h"
#include "raster/pixels/TQColor64.h"

namespace docwindowtest {

// The main window as far as documents see it; every request is recorded.
class FakeShell : public ShellServices {
public:
    int64_t GetMemoryLimit() override { return memoryLimit; }
    bool FreeMemory(DocumentWindow*, bool includeRequester) override
    {
        freeMemoryCalls.push_back(includeRequester);
        return false;
    }
    void ChangeUndoBusy(int32_t delta) override
    {
        undoBusy += delta;
        if (undoBusy > maxUndoBusy) maxUndoBusy = undoBusy;
    }
    int32_t GetUndoLimit() override { return undoLimit; }
    void ShowErrorMessage(int32_t code) override { errors.push_back(code); }
    bool QuerySaveDocument(DocumentWindow*) override
    {
        ++saveQuestions;
        return saveAnswer;
    }
    void EnableCommand(int32_t commandId, bool enable) override { enabled.push_back(std::make_pair(commandId, enable)); }
    void ShowZoomStatus(int32_t percent) override { zoomShown.push_back(percent); }
    void ShowSizeStatus(int32_t w, int32_t h) override { sizeShown.push_back(std::make_pair(w, h)); }
    void GetWorkFolderBase(TQString& out) override { out = TQString(workBase.c_str()); }
    void GetGlobalGrid(GridSettings& out) override { out = grid; }
    ProcessThread* GetStrokeWorker() override { return worker; }
    uint32_t TakeStrokeSeed() override { return ::TakeStrokeSeed(random); }
    void SetRandomState(uint32_t state) override { random = state; }
    int32_t GetCurrentTool() override { return tool; }
    void SetCurrentTool(int32_t id, bool) override { toolsSet.push_back(id); }
    void GetTransformOptions(TransformOptions& out) override { out = transformOptions; }
    void GetToolOptions(int32_t, int32_t, ToolBarOptions& out) override { out = toolBarOptions; }
    void GetColors(uint32_t& active, uint32_t& other) override
    {
        active = activeColor;
        other = otherColor;
    }
    BrushTip* GetBrush(BrushObject&) override { return brushTip; }
    BrushTip* GetTipForBrush(const BrushObject&) override { return brushTip; }
    // The colour window's other colour and the brush settings, as the
    // path commands set them.
    void SetActiveColor(uint32_t argb) override { activeColorsSet.push_back(argb); }
    void SetOtherColor(uint32_t argb) override { otherColorsSet.push_back(argb); }
    void LoadBrushSettings(const BrushObject& brush) override { brushSizesLoaded.push_back(brush.size); }
    // The intersection dialog: confirmed with intersectionTarget, or
    // cancelled (-2).
    bool AskPathIntersectionTarget(DocumentWindow*, int32_t& target) override
    {
        ++intersectionAsks;
        if (intersectionTarget < -1) return false;
        target = intersectionTarget;
        return true;
    }
    // The tool-option bar's fill and gradient settings as a path's get
    // buttons set them: the bar's options change as the bar's would.
    void SetPathFillOptions(int32_t type, int32_t region) override
    {
        if (type >= 0 && type <= 3) toolBarOptions.pathFillKind = type;
        if (region >= 0 && region <= 5) toolBarOptions.pathFillArea = region;
        ++barSettingsSet;
    }
    void SetGradientOptions(int32_t kind, int32_t opacityA, bool useBack, int32_t opacityB, bool reverse) override
    {
        toolBarOptions.gradientKind = kind;
        if (opacityA >= 0 && opacityA <= 100) toolBarOptions.gradientOpacityA = opacityA;
        if (opacityB >= 0 && opacityB <= 100) toolBarOptions.gradientOpacityB = opacityB;
        toolBarOptions.gradientUseBackColor = useBack;
        toolBarOptions.gradientReverse = reverse;
        ++barSettingsSet;
    }
    bool IsPathViewOn() override { return pathView; }
    bool AreSubLayersShown() override { return subLayersShown; }
    void ShowSubLayersInPanel() override { subLayersShown = true; }
    bool IsShowCurrentPathOnly() override { return currentPathOnly; }
    void SetTabletOffset(int32_t dx, int32_t dy) override { tabletOffset = VMPoint(dx, dy); }
    void ResetTabletOffset() override { tabletOffset = VMPoint(0, 0); }
    void RefreshLayerPanel(DocumentWindow*, bool) override { ++panelRefreshes; }
    void RefreshPreview(DocumentWindow*, const VMRect* rect, bool, bool) override
    {
        previewRefreshes.push_back(rect ? *rect : VMRect(-1, -1, -1, -1));
    }

    // The last state sent for a command: 1 enabled, 0 disabled, -1 none.
    int32_t LastState(int32_t commandId) const
    {
        for (size_t i = enabled.size(); i-- > 0;) {
            if (enabled[i].first == commandId) return enabled[i].second ? 1 : 0;
        }
        return -1;
    }
    // The commands sent since the last Clear, in order.
    std::vector<int32_t> SentCommands() const
    {
        std::vector<int32_t> ids;
        for (const auto& e : enabled) ids.push_back(e.first);
        return ids;
    }
    void ClearRecords()
    {
        enabled.clear();
        errors.clear();
        previewRefreshes.clear();
        zoomShown.clear();
        sizeShown.clear();
        panelRefreshes = 0;
    }

    int64_t memoryLimit = 0;
    int32_t undoLimit = 20;
    int32_t undoBusy = 0;
    int32_t maxUndoBusy = 0;
    int32_t saveQuestions = 0;
    bool saveAnswer = true;
    std::string workBase;
    GridSettings grid;
    ProcessThread* worker = nullptr;
    uint32_t random = 0x13572468u;
    int32_t tool = 0;
    std::vector<int32_t> toolsSet;
    TransformOptions transformOptions;
    ToolBarOptions toolBarOptions;
    uint32_t activeColor = 0xFF000000u;
    uint32_t otherColor = 0xFFFFFFFFu;
    BrushTip* brushTip = nullptr;
    VMPoint tabletOffset = VMPoint(0, 0);
    bool pathView = true;
    bool subLayersShown = true;
    bool currentPathOnly = false;
    int32_t panelRefreshes = 0;
    std::vector<bool> freeMemoryCalls;
    std::vector<int32_t> errors;
    std::vector<uint32_t> activeColorsSet;
    std::vector<uint32_t> otherColorsSet;
    std::vector<float> brushSizesLoaded;
    int32_t barSettingsSet = 0;
    int32_t intersectionTarget = -2;
    int32_t intersectionAsks = 0;
    std::vector<std::pair<int32_t, bool>> enabled;
    std::vector<VMRect> previewRefreshes;
    std::vector<int32_t> zoomShown;
    std::vector<std::pair<int32_t, int32_t>> sizeShown;
};

// A windowless document over the fake shell, with helpers to give it
// layers and pixels.
class WindowlessDocument : public ::testing::Test {
protected:
    void SetUp() override { document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell)); }
    void TearDown() override { document.reset(); }

    DocumentWindow& doc() { return *document; }

    // A new raster document of w x h (first layer raster, opaque canvas
    // colour unless transparent).
    bool MakeCanvas(int32_t w, int32_t h, uint32_t color = 0xFFFFFFFFu, bool transparent = false,
                    int32_t firstLayerKind = kFirstLayerRaster)
    {
        return doc().InitNewDocument(w, h, color, transparent, firstLayerKind);
    }
    void MakeBackground() { doc().background = true; }

    // The layer at index as a raster layer.
    LayerObjectDraw* Raster(int32_t index)
    {
        if (index < 0 || index >= doc().layers.GetCount()) return nullptr;
        return dynamic_cast<LayerObjectDraw*>(doc().layers[index]);
    }
    // Appends a raster layer at the bottom (index = count) or inserts it at
    // index, holding one reference; the layer is returned.
    LayerObjectDraw* AddLayer(int32_t index = -1, const char* name = "layer")
    {
        LayerObjectDraw* layer = new LayerObjectDraw(document.get(), name, doc().width, doc().height);
        layer->Acquire();
        if (index < 0 || index >= doc().layers.GetCount()) {
            doc().layers.Add(layer);
        } else {
            doc().layers.InsertAt(index, layer);
        }
        if (doc().currentLayer < 0) doc().currentLayer = 0;
        return layer;
    }
    // Paints an opaque or translucent colour over a rectangle of a raster
    // layer (exclusive edges).
    static bool Paint(LayerObjectDraw* layer, const VMRect& rect, uint32_t argb)
    {
        if (!layer || layer->CoverRect(rect) < 0) return false;
        for (int32_t i = 0; i < layer->GetBlockCount(); ++i) {
            ImageBlock* block = layer->GetBlock(i);
            if (!block) continue;
            const VMRect& b = block->GetRect();
            for (int32_t y = rect.top; y < rect.bottom; ++y) {
                for (int32_t x = rect.left; x < rect.right; ++x) {
                    if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) continue;
                    TQColor64* p = block->PixelAt(VMPoint(x, y));
                    if (p) *p = Argb32ToColor64(argb);
                }
            }
        }
        return true;
    }
    // The composite pixel as 0xAARRGGBB.
    uint32_t CompositeAt(int32_t x, int32_t y)
    {
        return Color64ToArgb32(doc().compositeBuffer[static_cast<size_t>(y) * doc().width + x]);
    }

    FakeShell shell;
    std::unique_ptr<DocumentWindow> document;
};

} // namespace docwindowtest
