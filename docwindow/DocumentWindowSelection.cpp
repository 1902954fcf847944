// DocumentWindow: the selection mask and the selection commands (select
// all, invert, blur, shrink, expand, deselect, select by opacity), the merge
// of the area mask through which every selection tool and command changes
// the selection, its undo copy, and what the clipboard asks of it.
//
// Every command refuses (-1) while a pointer drag runs, finishes the
// pending edits unless it is replayed, records one undo step (the
// selection's old bytes, and a command record that runs it again) and
// redraws the outline areas of the selection before and after it. A
// selection change never marks the document modified.
#include "docwindow/DocumentWindow.h"

#include <string.h>

#include <new>

#include "core/TQMainHeap.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentHistoryProc.h"
#include "docwindow/DocumentWindowSelection_p.h"
#include "docwindow/pixels/SelectionMask.h"
#include "document/LayerObject.h"
#include "raster/bitmap/TQBitmap.h"
#include "win32/TQWin32Ime.h"

// ---------------------------------------------------------------------------
// Shared by the selection files

namespace docselect {

SelectionPlane SelectionOf(DocumentWindow& d)
{
    SelectionPlane s;
    s.plane = d.selectionMask;
    s.width = d.width;
    s.height = d.height;
    s.count = d.selectionCount;
    s.bounds = d.selectionBounds;
    return s;
}

void StoreSelection(DocumentWindow& d, const SelectionPlane& s)
{
    d.selectionCount = s.count;
    d.selectionBounds = s.count > 0 ? s.bounds : VMRect();
}

size_t ScratchBytesOf(const DocumentWindow& d)
{
    if (!d.scratchBuffer || d.width <= 0 || d.height <= 0) return 0;
    return static_cast<size_t>(d.width) * d.height * 8 + static_cast<size_t>(d.width) * 16;
}

VMRect OutlineArea(const VMRect& b)
{
    if (b.IsEmpty()) return VMRect();
    return VMRect(b.left - 1, b.top - 1, b.right + 2, b.bottom + 2);
}

void AddZoomGrowth(const DocumentWindow& d, VMRect& area)
{
    if (area.IsEmpty() || d.zoomPercent <= 0 || d.zoomPercent >= 100) return;
    const int32_t grow = 199 / d.zoomPercent;
    area.left -= grow;
    area.top -= grow;
    area.right += grow;
    area.bottom += grow;
}

void UniteArea(VMRect& a, const VMRect& b)
{
    if (b.IsEmpty()) return;
    if (a.IsEmpty()) {
        a = b;
        return;
    }
    a.Union(b);
}

int32_t CombineModeOf(const TabletStatus& release)
{
    if (release.shift) return kSelectAdd;
    if (release.alt) return kSelectSubtract;
    return kSelectReplace;
}

void FinishSelectionChange(DocumentWindow& d, const VMRect& area, TQHistoryData* step)
{
    if (area.right > area.left && area.bottom > area.top && !d.background)
        d.RenderView(nullptr, area, true, true, true, false, true);
    if (!d.background) {
        const bool canCopy = d.CanCopy();
        d.shell->EnableCommand(kCommandCut, canCopy);
        d.shell->EnableCommand(kCommandCopy, canCopy);
        d.shell->EnableCommand(kCommandPaste, d.CanPaste());
    }
    // PushHistory discards a step without records (and every step of a
    // background document).
    if (step) d.PushHistory(step, false);
}

} // namespace docselect

using namespace docselect;

namespace {

// A new step holding the redo record of a selection command; null when
// memory runs out.
TQHistoryData* NewCommandStep(DocumentWindow* d, int32_t commandId, int32_t a = 0, int32_t b = 0, int32_t c = 0)
{
    CommandDocumentHistoryProc* redo = new (std::nothrow) CommandDocumentHistoryProc(d, commandId, a, b, c);
    if (!redo) return nullptr;
    TQHistoryData* step = new (std::nothrow) TQHistoryData(nullptr, redo);
    if (!step) {
        delete redo;
        return nullptr;
    }
    if (step->redoProcs.GetCount() == 0) {
        // The step could not keep its record (and deleted it).
        delete step;
        return nullptr;
    }
    return step;
}

// The start of a command: refused during a drag or without a canvas; the
// pending edits finished unless replaying.
bool MayRunCommand(DocumentWindow& d, bool replay)
{
    if (d.toolInProgress != kToolIdle || !d.selectionMask) return false;
    return replay || d.FinishPendingEdits();
}

} // namespace

// ---------------------------------------------------------------------------
// Commands

int32_t DocumentWindow::SelectAll(bool replay)
{
    if (!MayRunCommand(*this, replay)) return -1;
    TQHistoryData* step = nullptr;
    if (!replay) {
        step = NewCommandStep(this, kCmdSelectAll);
        if (!step) return 2;
    }
    VMRect area(0, 0, width, height);
    const int32_t result = SelectRect(nullptr, 0, kSelectReplace, step);
    if (result != 0) {
        delete step;
        return result;
    }
    AddZoomGrowth(*this, area);
    FinishSelectionChange(*this, area, step);
    return 0;
}

int32_t DocumentWindow::InvertSelection(bool replay)
{
    if (toolInProgress != kToolIdle) return -1;
    if (selectionCount <= 0) return 0;
    if (!MayRunCommand(*this, replay)) return -1;
    TQHistoryData* step = nullptr;
    if (!replay) {
        step = NewCommandStep(this, kCmdInvertSelection);
        if (!step) return 2;
        if (RecordSelectionUndo(step, false) != 0) {
            delete step;
            return 2;
        }
    }
    InvertSelectionMask(nullptr);
    UpdateSizeStatus(nullptr);
    VMRect area(0, 0, width, height);
    AddZoomGrowth(*this, area);
    FinishSelectionChange(*this, area, step);
    return 0;
}

int32_t DocumentWindow::BlurSelection(int32_t diameter, bool replay)
{
    if (!MayRunCommand(*this, replay)) return -1;
    TQHistoryData* step = nullptr;
    if (!replay) {
        step = NewCommandStep(this, kCmdBlurSelection, diameter);
        if (!step) return 2;
        if (RecordSelectionUndo(step, false) != 0) {
            delete step;
            return 2;
        }
    }
    VMRect area;
    GetSelectionRedrawRect(area);
    if (selectionCount > 0) {
        // The selection into the area mask over its bounds, then merged
        // back feathered in place of itself.
        const VMRect b = selectionBounds;
        uint8_t* planeArea = AreaMaskOf(*this);
        for (int32_t y = b.top; y <= b.bottom; ++y) {
            const size_t at = static_cast<size_t>(y) * width + b.left;
            memcpy(planeArea + at, selectionMask + at, static_cast<size_t>(b.right - b.left + 1));
        }
        const int32_t result =
            MergeAreaMask(VMRect(b.left, b.top, b.right + 1, b.bottom + 1), diameter, kSelectReplace, nullptr);
        if (result != 0) {
            delete step;
            return result;
        }
    }
    VMRect after;
    GetSelectionRedrawRect(after);
    UniteArea(area, after);
    FinishSelectionChange(*this, area, step);
    return 0;
}

namespace {

// Shrink and expand: the same command around their algorithms.
int32_t ResizeSelection(DocumentWindow& d, int32_t commandId, int32_t radius, bool replay, bool expand)
{
    if (!MayRunCommand(d, replay)) return -1;
    TQHistoryData* step = nullptr;
    if (!replay) {
        step = NewCommandStep(&d, commandId, radius);
        if (!step) return 2;
        if (d.RecordSelectionUndo(step, false) != 0) {
            delete step;
            return 2;
        }
    }
    VMRect area = OutlineArea(d.selectionBounds);
    if (d.selectionCount <= 0) area = VMRect();
    const int32_t result = expand ? d.ComputeExpandedSelection(radius) : d.ComputeShrunkSelection(radius);
    if (result != 0) {
        delete step;
        return result;
    }
    if (d.selectionCount > 0) UniteArea(area, OutlineArea(d.selectionBounds));
    AddZoomGrowth(d, area);
    FinishSelectionChange(d, area, step);
    return 0;
}

} // namespace

int32_t DocumentWindow::ShrinkSelection(int32_t radius, bool replay)
{
    return ResizeSelection(*this, kCmdShrinkSelection, radius, replay, false);
}

int32_t DocumentWindow::ExpandSelection(int32_t radius, bool replay)
{
    return ResizeSelection(*this, kCmdExpandSelection, radius, replay, true);
}

int32_t DocumentWindow::Deselect(bool replay)
{
    if (toolInProgress != kToolIdle) return -1;
    if (selectionCount <= 0) return 0;
    if (!MayRunCommand(*this, replay)) return -1;
    TQHistoryData* step = nullptr;
    if (!replay) {
        step = NewCommandStep(this, kCmdDeselect);
        if (!step) return 2;
        if (RecordSelectionUndo(step, false) != 0) {
            delete step;
            return 2;
        }
    }
    VMRect area;
    GetSelectionRedrawRect(area);
    ClearSelectionMask(true);
    FinishSelectionChange(*this, area, step);
    return 0;
}

int32_t DocumentWindow::SelectByOpacity(int32_t layer, int32_t subLayer, bool replay, int32_t mode)
{
    if (toolInProgress != kToolIdle || !selectionMask) return -1;
    if (mode < kSelectReplace || mode > kSelectSubtract) return -1;
    // A negative layer: the current layer with its current sub-layer.
    if (layer < 0) {
        if (currentLayer < 0) return -1;
        layer = currentLayer;
        subLayer = -2;
    }
    if (layer >= layers.GetCount() || !layers[layer]) return -1;
    LayerObject* object = layers[layer];
    if (subLayer < -1) subLayer = object->GetCurrentSubLayer();
    if (subLayer < -1 || subLayer >= object->GetSubLayerCount()) return -1;
    LayerObject* target = subLayer >= 0 ? object->GetSubLayer(subLayer) : object;
    if (!target) return -1;
    if (!replay && !FinishPendingEdits()) return -1;

    VMRect content;
    target->GetContentBounds(content, false, false);
    VMRect bounds = content;
    if (bounds.left < 0) bounds.left = 0;
    if (bounds.top < 0) bounds.top = 0;
    if (bounds.right > width) bounds.right = width;
    if (bounds.bottom > height) bounds.bottom = height;
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) {
        // Nothing opaque: replacing deselects; adding or taking away
        // nothing leaves the selection as it is.
        if (mode == kSelectReplace) return Deselect(replay);
        return 0;
    }

    VMRect area(bounds.left - 1, bounds.top - 1, bounds.right + 1, bounds.bottom + 1);
    VMRect old;
    GetSelectionRedrawRect(old);
    AddZoomGrowth(*this, area);
    UniteArea(area, old);
    TQHistoryData* step = nullptr;
    if (!replay) {
        // The record keeps the resolved layer and sub-layer, so that a redo
        // selects from the same target whatever is current then.
        step = NewCommandStep(this, kCmdSelectByOpacity, layer, subLayer, mode);
        if (!step) return 2;
    }
    uint8_t* planeArea = AreaMaskOf(*this);
    ClearAreaMask(bounds.left, bounds.top, bounds.right, bounds.bottom);
    target->CopyChannelTo(3, planeArea, width, height, &bounds);
    const int32_t result = MergeAreaMask(bounds, 0, mode, step);
    if (result != 0) {
        delete step;
        return result;
    }
    FinishSelectionChange(*this, area, step);
    return 0;
}

// ---------------------------------------------------------------------------
// The merge and the undo copy

int32_t DocumentWindow::MergeAreaMask(const VMRect& rect, int32_t feather, int32_t mode, TQHistoryData* step)
{
    if (!selectionMask) return 0;
    if (step && RecordSelectionUndo(step, true) != 0) return 2;
    SelectionPlane s = SelectionOf(*this);
    MergeAreaIntoSelection(s, AreaMaskOf(*this), rect, feather, mode, scratchBuffer, ScratchBytesOf(*this));
    StoreSelection(*this, s);
    UpdateSizeStatus(nullptr);
    return 0;
}

int32_t DocumentWindow::SelectRect(const VMRect* rect, int32_t feather, int32_t mode, TQHistoryData* step)
{
    if (!selectionMask) return 0;
    VMRect r = rect ? *rect : VMRect(0, 0, width, height);
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > width) r.right = width;
    if (r.bottom > height) r.bottom = height;
    uint8_t* planeArea = AreaMaskOf(*this);
    for (int32_t y = r.top; y < r.bottom && r.right > r.left; ++y)
        memset(planeArea + static_cast<size_t>(y) * width + r.left, 255, static_cast<size_t>(r.right - r.left));
    return MergeAreaMask(r, feather, mode, step);
}

int32_t DocumentWindow::RecordSelectionUndo(TQHistoryData* step, bool append)
{
    if (!selectionMask || !step) return 0;
    const bool empty = selectionCount <= 0;
    const VMRect b = selectionBounds;
    const VMRect rect = empty ? VMRect(0, 0, width, height) : VMRect(b.left, b.top, b.right + 1, b.bottom + 1);
    RestoreSelectDocumentHistoryProc* record =
        new (std::nothrow) RestoreSelectDocumentHistoryProc(this, empty, rect, nullptr);
    if (!record) return 2;
    // The record goes into the step before its bytes are taken: when they
    // cannot be had, the caller discards the whole step.
    if (step->AddUndoProc(record, append ? -1 : 0) < 0) {
        delete record;
        return 2;
    }
    if (empty) return 0;
    const size_t rowBytes = static_cast<size_t>(rect.right - rect.left);
    const size_t bytes = rowBytes * static_cast<size_t>(rect.bottom - rect.top);
    if (bytes > UINT32_MAX) return 2;
    uint8_t* copy = static_cast<uint8_t*>(GetMainHeap()->Alloc(static_cast<uint32_t>(bytes)));
    if (!copy) return 2;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        memcpy(copy + static_cast<size_t>(y - rect.top) * rowBytes,
               selectionMask + static_cast<size_t>(y) * width + rect.left, rowBytes);
    record->mask = copy;
    return 0;
}

// ---------------------------------------------------------------------------
// Mask primitives

void DocumentWindow::SetSelectionMask(const uint8_t* mask, const VMRect& rect, bool updateReadout)
{
    ClearSelectionMask(false);
    if (!selectionMask || !mask || rect.right <= rect.left || rect.bottom <= rect.top) return;
    const int32_t stride = rect.right - rect.left;
    VMRect r = rect;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > width) r.right = width;
    if (r.bottom > height) r.bottom = height;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        if (r.right <= r.left) break;
        memcpy(selectionMask + static_cast<size_t>(y) * width + r.left,
               mask + static_cast<size_t>(y - rect.top) * stride + (r.left - rect.left),
               static_cast<size_t>(r.right - r.left));
    }
    RecountSelection(true);
    if (updateReadout) UpdateSizeStatus(nullptr);
}

void DocumentWindow::ClearSelectionMask(bool updateReadout)
{
    SelectionPlane s = SelectionOf(*this);
    ClearSelectionPlane(s);
    StoreSelection(*this, s);
    if (updateReadout) UpdateSizeStatus(nullptr);
}

void DocumentWindow::RecountSelection(bool full)
{
    SelectionPlane s = SelectionOf(*this);
    RecountSelectionPlane(s, full);
    StoreSelection(*this, s);
}

void DocumentWindow::InvertSelectionMask(const VMRect* rect)
{
    SelectionPlane s = SelectionOf(*this);
    InvertSelectionPlane(s, rect);
    StoreSelection(*this, s);
}

void DocumentWindow::GetSelectionRedrawRect(VMRect& out)
{
    out = VMRect();
    if (selectionCount <= 0) return;
    // The bounds grown so that the marching outline around them is inside.
    out = OutlineArea(selectionBounds);
    AddZoomGrowth(*this, out);
}

void DocumentWindow::AddSelectionRedrawRect(VMRect& rect)
{
    VMRect area;
    GetSelectionRedrawRect(area);
    rect.Union(area);
}

// ---------------------------------------------------------------------------
// The clipboard's questions

bool DocumentWindow::CanCopy()
{
    LayerObject* layer = currentLayer >= 0 && currentLayer < layers.GetCount() ? layers[currentLayer] : nullptr;
    if (layer && layer->IsExtended(false)) return false;
    const int32_t tool = shell->GetCurrentTool();
    switch (GetPathToolMode(tool)) {
    case 0:
    case 1:
        return IsCurrentPathSelected();
    case 2:
    case 3:
        return HasPathSelection(false);
    case 4:
        return false;
    default:
        break;
    }
    if (tool == kToolText && textEditor && textEditor->currentData &&
        textEditor->currentData != &textEditor->ownData) {
        // The editor is open on a text: whether its selection holds
        // characters.
        const TQWin32ImeData& data = *textEditor->currentData;
        return data.anchor >= 0 && data.anchor != data.caret;
    }
    return selectionCount > 0;
}

TQBitmap* DocumentWindow::GetSelectionBitmap()
{
    if (toolInProgress != kToolIdle || selectionCount <= 0) return nullptr;
    if (currentLayer < 0 || currentLayer >= layers.GetCount() || !layers[currentLayer]) return nullptr;
    if (!FinishPendingEdits()) return nullptr;
    if (selectionCount <= 0) return nullptr;
    LayerObject* layer = layers[currentLayer];
    const VMRect b = selectionBounds;
    const int32_t w = b.right - b.left + 1, h = b.bottom - b.top + 1;
    TQBitmap* bitmap = new (std::nothrow) TQBitmap;
    if (!bitmap) return nullptr;
    if (!bitmap->Create(w, h) || !bitmap->pixels) {
        delete bitmap;
        return nullptr;
    }
    memset(bitmap->pixels, 0xFF, static_cast<size_t>(w) * h * 4);
    // Source-over onto white; partial selection values are not applied.
    const VMRect rect(b.left, b.top, b.right + 1, b.bottom + 1);
    layer->CopyToArgb32(bitmap->pixels, rect, &rect, true);
    return bitmap;
}
