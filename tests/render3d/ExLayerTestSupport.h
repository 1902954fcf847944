// Helpers of the extended-layer tests: a document as the extended layers see
// it (a canvas with the document window's view mapping, a frame buffer of
// 32-bit pixels, the view's line clipping and an undo history with the
// document's coalescing rule on a clock of the test's), and a kind that
// records what its layers ask of it and answers the dialogs as told.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/TQMainHeap.h"
#include "document/LayerObject.h"
#include "document/LayerOwner.h"
#include "docwindow/geometry/ViewMapping.h"
#include "render3d/CameraLayerObject.h"
#include "render3d/ExLayerDocument.h"
#include "render3d/LayerObjectEx.h"
#include "tests/render3d/Render3DTestSupport.h"

namespace render3dtest {

// One state of an edit as the history keeps it.
struct EditState {
    // The values -1 mark a state that has not been filled yet.
    int32_t kind = -1;
    int32_t row = -1;
    uint8_t value[kExLayerValueBytes] = {};
    // Memory from the main heap, owned by the history once it is pushed. Copying a state copies
    // just the pointer, so only one of the copies may free it.
    void* block = nullptr;
};

// One history entry: what ApplyEdit needs to go back and what it needs to go forward again. The
// layer is only referred to and must outlive the entry if it is to be undone.
struct EditStep {
    LayerObject* layer = nullptr;
    EditState undo;
    EditState redo;
};

class FakeExDocument : public LayerOwner, public ExLayerDocument {
public:
    // The product is formed in size_t, so a large canvas does not overflow 32-bit arithmetic.
    FakeExDocument(int32_t w = 400, int32_t h = 300) : width(w), height(h), pixels(size_t(w) * h, 0u) {}
    // Frees the blocks of the steps still held. They go back to the main heap, so the heap in
    // place now must be the one they came from.
    ~FakeExDocument() override
    {
        for (EditStep& step : steps) {
            FreeState(step.undo);
            FreeState(step.redo);
        }
    }

    // ---- CameraSetDocument ----------------------------------------------------
    int32_t GetCanvasWidth() override { return width; }
    int32_t GetCanvasHeight() override { return height; }
    void GetViewMapping(TQVector2Dbl& centre, TQVector2Dbl& scale) override
    {
        // A 400 by 300 canvas gives centre (200, 150) and scale (200, -150). The negative y scale
        // turns the upward view axis into the downward canvas axis.
        centre = TQVector2Dbl(width / 2.0, height / 2.0);
        scale = TQVector2Dbl(width / 2.0, -height / 2.0);
    }
    // Goes to window pixels, cuts off the fraction and comes back. At zoom 200 an x of 10.7
    // becomes 21.4, then 21, then 10.5. The cast cuts towards zero, so negative coordinates move
    // up, not down.
    TQVector2Dbl SnapToWindowPixel(const TQVector2Dbl& p) override
    {
        const int32_t wx = static_cast<int32_t>(p.x * zoom / 100.0);
        const int32_t wy = static_cast<int32_t>(p.y * zoom / 100.0);
        return TQVector2Dbl(wx * 100.0 / zoom, wy * 100.0 / zoom);
    }
    bool HasFrameBuffer() override { return frameBuffer; }
    // Draws nothing; it notes the colour, so tests can count the lines and tell them apart.
    void DrawProjectedLine(const TQRenderCamera&, uint32_t color, const RECT*, const TQVector4Dbl&,
                           const TQVector4Dbl&) override
    {
        projectedLines.push_back(color);
    }

    // ---- ExLayerDocument ------------------------------------------------------
    int32_t GetZoomPercent() override { return zoom; }
    VMPoint GetCanvasOrigin() override { return VMPoint(originX, originY); }
    TQSurfacePixels GetOverlaySurface() override
    {
        // Without a frame buffer the surface keeps its size but has a null pixel pointer, which is
        // the case the layers have to handle.
        TQSurfacePixels s = {frameBuffer ? pixels.data() : nullptr, width, height, 32};
        return s;
    }
    bool ClipLineToView(VMPoint out[2], double a, double b, double c) override
    {
        return ClipCanvasLineToView(out, a, b, c, zoom, originX, originY, width, height);
    }
    void MoveCursorToWindowPoint(const VMPoint& point) override { cursorMoves.push_back(point); }
    int32_t GetDragMoveCount() override { return moveCount; }
    TabletStatus GetDragStart() override { return dragStart; }
    bool IsCurrentExLayer(const LayerObject* layer) override { return layer && layer == current; }
    CameraSet* GetFirstCameraSet() override { return firstCameraSet; }
    // Takes ownership of both blocks on every path, so the caller must not free them after a
    // refusal. Returns 0 when the step was stored, 2 when the test refuses pushes and -1 without a
    // layer; the refusal is checked first.
    int32_t PushExLayerHistory(LayerObject* layer, int32_t undoKind, int32_t undoRow, const void* undoValue,
                               void* undoBlock, int32_t redoKind, int32_t redoRow, const void* redoValue,
                               void* redoBlock) override
    {
        if (refusePush || !layer) {
            FreeBlock(undoBlock);
            FreeBlock(redoBlock);
            return refusePush ? 2 : -1;
        }
        // Steps above the position were undone: a new step drops them.
        while (position > 0) {
            // With position 2 this removes the two undone steps at the front and ends at 0. Their
            // blocks are freed first, because erasing a step does not do it.
            FreeState(steps.front().undo);
            FreeState(steps.front().redo);
            steps.erase(steps.begin());
            --position;
        }
        EditStep step;
        step.layer = layer;
        Fill(step.undo, undoKind, undoRow, undoValue, undoBlock);
        Fill(step.redo, redoKind, redoRow, redoValue, redoBlock);
        steps.insert(steps.begin(), step);
        // Starts the time window in which PeekExLayerHistory still offers this step for merging.
        lastPush = now;
        return 0;
    }
    // Hands out pointers into the newest step so that a layer can extend it in place. They stay
    // valid only until the step list changes. All outputs are nulled first, so a false return
    // leaves none of them stale.
    bool PeekExLayerHistory(LayerObject* layer, int32_t** undoKind, int32_t** undoRow, uint8_t** undoValue,
                            void*** undoBlock, int32_t** redoKind, int32_t** redoRow, uint8_t** redoValue,
                            void*** redoBlock) override
    {
        *undoKind = *undoRow = *redoKind = *redoRow = nullptr;
        *undoValue = *redoValue = nullptr;
        *undoBlock = *redoBlock = nullptr;
        // Merging needs the newest step not to be undone, to belong to the same layer and to be at
        // most 5000 old: a gap of exactly 5000 still merges, 5001 does not. The unsigned
        // difference stays correct when the clock wraps round.
        if (position != 0 || steps.empty() || steps.front().layer != layer || now - lastPush > 5000) return false;
        EditStep& s = steps.front();
        *undoKind = &s.undo.kind;
        *undoRow = &s.undo.row;
        *undoValue = s.undo.value;
        *undoBlock = &s.undo.block;
        *redoKind = &s.redo.kind;
        *redoRow = &s.redo.row;
        *redoValue = s.redo.value;
        *redoBlock = &s.redo.block;
        return true;
    }
    // Takes back the newest step for good: unlike Undo it removes the step, so Redo cannot bring
    // it back.
    bool RevertExLayerHistory(LayerObject* layer) override
    {
        if (position != 0 || steps.empty() || steps.front().layer != layer) return false;
        // Copied and removed before ApplyEdit runs, so the edit already sees the history without
        // this step. The blocks are freed only afterwards, since the undo block is passed to
        // ApplyEdit.
        EditStep s = steps.front();
        steps.erase(steps.begin());
        if (LayerObjectEx* ex = dynamic_cast<LayerObjectEx*>(layer))
            ex->ApplyEdit(s.undo.kind, s.undo.row, s.undo.value, s.undo.block, true);
        FreeState(s.undo);
        FreeState(s.redo);
        return true;
    }

    // Undo and redo of the newest step as the document's records do it.
    bool Undo()
    {
        if (position >= static_cast<int32_t>(steps.size())) return false;
        // The step stays in the list for Redo and only the position moves on. With three steps and
        // position 1, this applies steps[1] and leaves position 2. The position moves even if
        // ApplyEdit returns false.
        EditStep& s = steps[position++];
        return static_cast<LayerObjectEx*>(s.layer)->ApplyEdit(s.undo.kind, s.undo.row, s.undo.value, s.undo.block,
                                                                true);
    }
    bool Redo()
    {
        if (position <= 0) return false;
        // The reverse of Undo: the position goes down first, so the step undone last is the one
        // applied again.
        EditStep& s = steps[--position];
        return static_cast<LayerObjectEx*>(s.layer)->ApplyEdit(s.redo.kind, s.redo.row, s.redo.value, s.redo.block,
                                                                true);
    }

    // Pixels are stored row by row without gaps; x and y must lie inside the canvas.
    uint32_t Pixel(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
    int32_t CountPixels(uint32_t value) const
    {
        int32_t n = 0;
        for (uint32_t p : pixels) n += p == value ? 1 : 0;
        return n;
    }

    int32_t width, height;
    int32_t zoom = 100;
    int32_t originX = 0, originY = 0;
    // Switches off what HasFrameBuffer and GetOverlaySurface report, while the pixels themselves
    // stay readable for the test.
    bool frameBuffer = true;
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> projectedLines;
    std::vector<VMPoint> cursorMoves;
    int32_t moveCount = 0;
    TabletStatus dragStart;
    LayerObject* current = nullptr;
    // What GetFirstCameraSet answers: the first camera layer's current set.
    CameraSet* firstCameraSet = nullptr;
    // Newest first; position: the number of steps undone.
    std::vector<EditStep> steps;
    int32_t position = 0;
    // The test's own clock. It moves only when a test changes it, so the merge window does not
    // depend on how fast the test runs.
    uint32_t now = 100000;
    uint32_t lastPush = 0;
    bool refusePush = false;

private:
    static void FreeBlock(void* block)
    {
        if (block) GetMainHeap()->Free(block);
    }
    static void FreeState(EditState& state)
    {
        // Clearing the pointer makes a second call on the same state harmless.
        FreeBlock(state.block);
        state.block = nullptr;
    }
    static void Fill(EditState& state, int32_t kind, int32_t row, const void* value, void* block)
    {
        state.kind = kind;
        state.row = row;
        // A null value keeps the zeros of the new state; otherwise the source must provide
        // kExLayerValueBytes bytes.
        if (value) memcpy(state.value, value, kExLayerValueBytes);
        state.block = block;
    }
};

// The kind of the layers under test: records what they ask of it.
class FakeKind : public ExLayerKind, public CameraLayerHost {
public:
    // The tag also decides whether GetCameraHost answers, so a kind built with another tag has no
    // camera host.
    explicit FakeKind(uint32_t kindTag = kLayerTagCamera) : tag(kindTag) {}

    uint32_t GetLayerTag() override { return tag; }
    int32_t GetToolState(ExLayerDocument*, LayerObjectEx*) override { return toolState; }
    // Remembers the layer without owning it; DetachLayer clears the pointer.
    void AttachLayer(ExLayerDocument*, LayerObjectEx* layer) override { attached = layer; }
    void DetachLayer(ExLayerDocument*) override { attached = nullptr; }
    void ShowToolWindow(bool show) override { shown.push_back(show); }
    void RefreshActiveDocument(int32_t mode, int32_t flag) override { refreshes.push_back(mode * 10 + flag); }
    CameraLayerHost* GetCameraHost() override { return tag == kLayerTagCamera ? this : nullptr; }

    bool HasToolWindow() override { return toolWindow; }
    void UpdateCameraName(CameraLayerObject*, int32_t index) override { renamedRows.push_back(index); }
    void BindLayer(CameraLayerObject*, bool force, bool rebuildList) override
    {
        binds.push_back((force ? 10 : 0) + (rebuildList ? 1 : 0));
    }
    void SetRightClickPick(int32_t hit, int32_t plane, const TQVector3Dbl& point) override
    {
        pickedHit = hit;
        pickedPlane = plane;
        pickedPoint = point;
    }
    void ShowContextMenu() override { ++menus; }
    bool AskName(TQString& out, const TQString&, const char*, int32_t, int32_t maximum) override
    {
        askedMaximum = maximum;
        // A null nameAnswer plays a cancelled dialog and leaves out untouched. The maximum is
        // noted before that, so a test can check it in either case.
        if (!nameAnswer) return false;
        out = TQString(nameAnswer);
        return true;
    }
    int32_t AskYesNo(const char*, const char*) override
    {
        ++questions;
        return yesNoAnswer;
    }

    uint32_t tag;
    int32_t toolState = 0;
    LayerObjectEx* attached = nullptr;
    std::vector<bool> shown;
    // mode x 10 + flag of each RefreshActiveDocument.
    std::vector<int32_t> refreshes;
    bool toolWindow = true;
    std::vector<int32_t> renamedRows;
    // 10 x force + rebuildList of each BindLayer.
    std::vector<int32_t> binds;
    // Start at -2, so that a call reporting -1 can be told from no call at all.
    int32_t pickedHit = -2, pickedPlane = -2;
    TQVector3Dbl pickedPoint;
    int32_t menus = 0;
    const char* nameAnswer = nullptr;
    int32_t askedMaximum = 0;
    int32_t yesNoAnswer = 6;
    int32_t questions = 0;
};

// Bytes of a memory stream over a record.
inline Bytes LayerRecord(LayerObject& layer)
{
    TQMemoryFile file;
    // The header has to come before the body. If any step fails the result is empty, which a test
    // sees as a mismatch with the record it expects.
    if (!file.Create(8192, false) || !layer.WriteHeader(&file) || !layer.WriteBody(&file)) return Bytes();
    const uint8_t* data = file.GetBuffer();
    // Copies the bytes out, because the buffer belongs to the local file and ends with it.
    return Bytes(data, data + file.GetSize());
}

} // namespace render3dtest
