// DocumentWindow: the clipboard (copy and cut into the private block, the
// Paste test, paste, a new document from the clipboard), the canvas colour,
// and filling and erasing a layer; with the undo records of these commands.
//
// The private block and a device-independent bitmap on the clipboard come
// from any program: the block is read from a private copy of its real size
// through the checked readers of exchange/ClipboardBlockData.h, and a
// malformed block is refused with nothing changed.
#include "docwindow/DocumentWindow.h"

#include <new>
#include <string.h>

#include "core/TQLog.h"
#include "core/TQMainHeap.h"
#include "core/io/TQMemoryFile.h"
#include "docwindow/DocumentClipboard.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentHistoryPath.h"
#include "docwindow/DocumentHistoryProc.h"
#include "docwindow/DocumentWindowTransform_p.h"
#include "docwindow/exchange/ClipboardBlockData.h"
#include "docwindow/geometry/CanvasArea.h"
#include "document/ImageBlock.h"
#include "document/LayerObject.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerObjectText.h"
#include "document/StrokeRenderer.h"
#include "document/TransformRegion.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQBitmapReader.h"
#include "raster/pixels/TQPixelKernels.h"
#include "win32/TQWin32Ime.h"

namespace {

// Command ids of the records.
const int32_t kCommandCutPixels = 32832;
const int32_t kCommandErase = 32881;
const int32_t kCommandCanvasColor = 33090;
const int32_t kCommandPasteLayer = 32836;

// Runs one of this file's commands again with the replay flag: the redo
// action of a cut (32832), an erase (32881), a pasted layer (32836: the
// layer inserted again) and both actions of a canvas colour (33090). A
// result above 0 is shown and fails the record.
class DocumentCommandRecord : public DocumentHistoryProc {
public:
    DocumentCommandRecord(DocumentWindow* document, int32_t commandId, int32_t first, int32_t second, int32_t flag,
                          LayerObject* layer = nullptr)
        : DocumentHistoryProc(document), command(commandId), a(first), b(second), value(flag), object(layer)
    {
        if (object) object->Acquire();
    }
    ~DocumentCommandRecord() override
    {
        if (object) object->Release();
    }

    bool Apply(void* context, int32_t) override
    {
        if (!owner) return true;
        HistoryApplyContext& c = ContextOf(context);
        int32_t code = 0;
        switch (command) {
        case kCommandCanvasColor:
            code = owner->SetCanvasColor(static_cast<uint32_t>(a), value != 0, true);
            break;
        case kCommandCutPixels:
            code = owner->CutOrCopy(a, b, true, true);
            break;
        case kCommandErase:
            code = owner->EraseSelection(a, b, true, value != 0);
            break;
        case kCommandPasteLayer:
            code = object ? owner->InsertLayer(a, object, true) : -1;
            if (code < 0) code = 2;
            c.recompositeAll = true;
            break;
        default:
            return false;
        }
        if (code > 0) {
            owner->shell->ShowErrorMessage(code);
            return false;
        }
        return true;
    }

    int32_t command;
    int32_t a;      // colour, or layer index
    int32_t b;      // sub-layer index
    int32_t value;  // transparent flag, mark-converted flag
    LayerObject* object;  // one reference: the pasted layer
};

// The undo action of a pasted layer (32836: the layer taken out again, the
// old current index restored).
class DocumentRestoreRecord : public DocumentHistoryProc {
public:
    DocumentRestoreRecord(DocumentWindow* document, int32_t commandId, int32_t first, int32_t second)
        : DocumentHistoryProc(document), command(commandId), a(first), b(second)
    {
    }

    bool Apply(void* context, int32_t) override
    {
        if (!owner) return true;
        HistoryApplyContext& c = ContextOf(context);
        switch (command) {
        case kCommandPasteLayer: {
            const int32_t code = owner->DeleteLayer(a, true, b, true);
            c.recompositeAll = true;
            if (code > 0) {
                owner->shell->ShowErrorMessage(code);
                return false;
            }
            return code == 0;
        }
        default:
            return false;
        }
    }

    int32_t command;
    int32_t a;  // layer index
    int32_t b;  // sub-layer index; the current index to restore (32836)
};

// The exclusive rectangle of inclusive bounds.
VMRect ExclusiveOf(const VMRect& inclusive)
{
    return VMRect(inclusive.left, inclusive.top, inclusive.right + 1, inclusive.bottom + 1);
}

bool IsEmptyArea(const VMRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Bounds (exclusive) of the pixels with alpha of a w x h buffer; empty
// when there are none.
VMRect AlphaBounds(const TQColor64* pixels, int32_t w, int32_t h)
{
    int32_t left = w, top = h, right = -1, bottom = -1;
    for (int32_t y = 0; y < h; ++y) {
        const TQColor64* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int32_t x = 0; x < w; ++x) {
            if (row[x].a == 0) continue;
            if (x < left) left = x;
            if (x > right) right = x;
            if (y < top) top = y;
            bottom = y;
        }
    }
    if (right < 0) return VMRect(0, 0, 0, 0);
    return VMRect(left, top, right + 1, bottom + 1);
}

int32_t NextLayerGroup(void* context)
{
    return static_cast<DocumentWindow*>(context)->NextFreeLayerGroup();
}

struct SubLayerGroupContext {
    DocumentWindow* document;
    int32_t layer;
};

int32_t NextSubLayerGroup(void* context)
{
    SubLayerGroupContext* c = static_cast<SubLayerGroupContext*>(context);
    return c->document->NextFreeSubLayerGroup(c->layer);
}

// A bitmap of the clipboard's CF_DIB data (alphaMode of the bitmap
// readers), or null.
TQBitmap* DecodeClipboardBitmap(const DocumentClipboardCopy& copy, int32_t alphaMode)
{
    if (!copy.bytes || copy.size == 0 || copy.size > static_cast<size_t>(INT32_MAX)) return nullptr;
    TQMemoryFile* file = new (std::nothrow) TQMemoryFile;
    if (!file) return nullptr;
    file->Attach(copy.bytes, 0, static_cast<int32_t>(copy.size));
    TQBitmap* bitmap = CreateBitmapFromDib(file, alphaMode);
    if (bitmap && (bitmap->IsPalettised() || (!bitmap->pixels && !bitmap->Expand()))) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

// The bitmap's pixels as TQColor64 from the program heap (the caller frees
// them there), or null.
TQColor64* BitmapPixels(TQBitmap* bitmap)
{
    const size_t count = static_cast<size_t>(bitmap->width) * static_cast<size_t>(bitmap->height);
    if (count * sizeof(TQColor64) > UINT32_MAX) return nullptr;
    TQColor64* pixels = static_cast<TQColor64*>(GetMainHeap()->Alloc(static_cast<uint32_t>(count * sizeof(TQColor64))));
    if (!pixels) return nullptr;
    CopyArgb32ToPixels(pixels, bitmap->width, bitmap->height, 0, 0, bitmap->pixels, bitmap->width, bitmap->height, 0,
                       0, bitmap->width, bitmap->height);
    return pixels;
}

} // namespace

// ---------------------------------------------------------------------------
// Targets of copy, cut and erase

namespace {

// The raster target of a command: layer index < 0 the current layer with
// its current sub-layer; sub-layer -1 the layer itself, below -1 its
// current sub-layer. False for any index outside its list and for a target
// that is not raster.
bool ResolveRasterTarget(DocumentWindow& d, int32_t layerIndex, int32_t subLayerIndex, int32_t& layer,
                         int32_t& subLayer, LayerObjectDraw*& target)
{
    layer = layerIndex;
    subLayer = subLayerIndex;
    if (layer < 0) {
        layer = d.currentLayer;
        subLayer = -2;
    }
    if (layer < 0 || layer >= d.layers.GetCount() || !d.layers[layer]) return false;
    LayerObject* object = d.layers[layer];
    if (subLayer < -1) subLayer = object->GetCurrentSubLayer();
    if (subLayer < -1) return false;
    if (subLayer >= 0) {
        if (subLayer >= object->GetSubLayerCount()) return false;
        object = object->GetSubLayer(subLayer);
    }
    if (!object || !object->IsRaster(false)) return false;
    target = dynamic_cast<LayerObjectDraw*>(object);
    return target != nullptr;
}

// The target's content within the selection (when there is one), on the
// canvas; exclusive, possibly empty.
VMRect TargetArea(DocumentWindow& d, LayerObjectDraw* target)
{
    VMRect rect;
    target->GetContentBounds(rect, true, false);
    if (rect.IsEmpty()) return VMRect(0, 0, 0, 0);
    VMRect clipped;
    if (!IntersectRects(rect, VMRect(0, 0, d.width, d.height), clipped)) return VMRect(0, 0, 0, 0);
    if (d.selectionCount > 0) {
        VMRect selected;
        if (!IntersectRects(clipped, ExclusiveOf(d.selectionBounds), selected)) return VMRect(0, 0, 0, 0);
        clipped = selected;
    }
    return clipped;
}

} // namespace

// A text target becomes plain raster (with a step: its undo action 117);
// path layers (137) come with the vector paths.
static void MarkTargetConverted(DocumentWindow& d, LayerObjectDraw* target, int32_t layer, int32_t subLayer,
                                TQHistoryData* step)
{
    if (target->IsEditableText(false)) {
        LayerObjectText* text = dynamic_cast<LayerObjectText*>(target);
        if (!text) return;
        text->turnedIntoDrawing = 1;
        if (step) {
            // Undo clears the flag without re-rendering: the pixels come
            // back with the step's pixel record.
            RestoreCommandDocumentHistoryProc* undo =
                new (std::nothrow) RestoreCommandDocumentHistoryProc(&d, kCmdTextConverted, layer, subLayer, 0);
            if (undo && step->AddUndoProc(undo, -1) < 0) delete undo;
        }
    } else if (target->IsLivePathObject()) {
        // A path object whose pixels were changed is no longer drawn from
        // its points; undo (after the pixels came back) makes it a path
        // again.
        PathObject* path = dynamic_cast<PathObject*>(static_cast<LayerObject*>(target));
        if (!path) return;
        path->converted = true;
        if (LayerObjectPath* owner = dynamic_cast<LayerObjectPath*>(d.layers[layer])) owner->Recount();
        if (step) {
            RestoreCommandDocumentHistoryProc* undo = new (std::nothrow)
                RestoreCommandDocumentHistoryProc(&d, kCmdPathObjectConvertedFlag, layer, subLayer, 0);
            if (undo && step->AddUndoProc(undo, -1) < 0) delete undo;
        }
    } else if (subLayer < 0 && target->IsPathLayer(false)) {
        // The path layer keeps the pixels it has now instead of rebuilding
        // them from its sub-layers; undo (after the pixels came back) makes
        // it a path layer again and composites its sub-layers.
        d.SetPathLayerConverted(layer, true, false);
        if (step) {
            RestoreCommandDocumentHistoryProc* undo =
                new (std::nothrow) RestoreCommandDocumentHistoryProc(&d, kCmdPathLayerConvertedFlag, layer, 1);
            if (undo && step->AddUndoProc(undo, -1) < 0) delete undo;
        }
    }
}

// The erase of cut and erase: by the selection mask, or the whole layer;
// then the layer of a sub-layer is rebuilt and the panels, the composite
// and the view follow.
static void EraseTarget(DocumentWindow& d, LayerObjectDraw* target, int32_t layer, int32_t subLayer,
                        const VMRect& rect)
{
    if (d.selectionCount > 0) {
        target->EraseByMask(d.selectionMask, d.width, d.height, rect);
    } else {
        target->Clear();
    }
    if (subLayer >= 0) {
        if (d.layers[layer]->HoldsSubLayers(false)) {
            d.CompositeSubLayers(layer, nullptr, true, false, false);
        } else if (!d.background) {
            d.shell->RefreshLayerPanel(&d, false);
        }
    }
    if (!d.background) d.shell->RefreshLayerPanel(&d, true);
}

static void RecompositeWhole(DocumentWindow& d)
{
    const VMRect whole(0, 0, d.width, d.height);
    if (d.CompositeLayers(whole, false, false, false) <= 0 && !d.background) {
        d.RenderView(nullptr, whole, true, true, true, false, true);
    }
    if (!d.background) d.shell->RefreshPreview(&d, &whole, true, false);
}

// ---------------------------------------------------------------------------
// Copy and cut

int32_t DocumentWindow::CutOrCopy(int32_t layerIndex, int32_t subLayerIndex, bool cut, bool replay)
{
    if (toolInProgress != kToolIdle) return -1;
    if (!replay && shell->GetCurrentTool() == kToolText && textEditor && textEditor->active) {
        textEditor->CopySelection(cut);
        return 0;
    }
    int32_t layer = 0, subLayer = -1;
    LayerObjectDraw* target = nullptr;
    if (!workBuffer || !ResolveRasterTarget(*this, layerIndex, subLayerIndex, layer, subLayer, target)) return -1;
    // A cut changes the layer: a locked one refuses it, as the tools do.
    if (cut && !replay && IsEditLocked(layer, subLayer)) return -1;
    if (!replay && !FinishPendingEdits()) return -1;
    // Finishing may have changed the list.
    if (!ResolveRasterTarget(*this, layer, subLayer, layer, subLayer, target)) return -1;

    const VMRect rect = TargetArea(*this, target);
    if (IsEmptyArea(rect)) return 10;
    // The redo of a cut only erases again: its success never depends on the
    // clipboard, which another program may hold or have filled since.
    if (!replay) {
        const int32_t w = rect.right - rect.left;
        const int32_t h = rect.bottom - rect.top;
        const size_t size = GetClipboardPixelBlockSize(w, h);
        if (size == 0) return 10;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, size);
        if (!block) return 5;
        uint8_t* bytes = static_cast<uint8_t*>(GlobalLock(block));
        if (!bytes) {
            GlobalFree(block);
            return 5;
        }
        WriteClipboardPixelHeader(bytes, rect);
        TQColor64* pixels = reinterpret_cast<TQColor64*>(bytes + kClipboardFrameBytes + kClipboardRectBytes);
        target->CopyToPixels(pixels, rect, &rect);
        // Partly selected pixels keep that part of their alpha.
        if (selectionCount > 0) {
            MaskPixelAlpha(pixels, w, h, 0, 0, selectionMask, width, height, rect.left, rect.top, w, h, true);
        }
        GlobalUnlock(block);
        if (!shell->CommitClipboard(block, -1)) return 5;
        shell->EnableCommand(kCommandPaste, true);
    }
    if (!cut) return 0;

    TQHistoryData* step = nullptr;
    if (!replay) {
        step = MakeHistoryStep(CreateSetImageProc(rect, layer, subLayer, target->IsPathLayer(false)),
                               new (std::nothrow) DocumentCommandRecord(this, kCommandCutPixels, layer, subLayer, 0));
        // The pixels are on the clipboard already; the layer is untouched.
        if (!step) return 2;
    }
    MarkTargetConverted(*this, target, layer, subLayer, step);
    EraseTarget(*this, target, layer, subLayer, rect);
    if (step) PushHistory(step, true);
    RecompositeWhole(*this);
    return 0;
}

bool DocumentWindow::CanPaste()
{
    if (IsPathLayerActive(true)) {
        const int32_t kind = shell->PeekClipboardKind();
        return kind >= 1 && kind <= 7;
    }
    if (shell->GetCurrentTool() == kToolText && textEditor && textEditor->active) {
        return IsClipboardFormatAvailable(CF_UNICODETEXT) != 0;
    }
    return IsDocumentClipboardAvailable();
}

// ---------------------------------------------------------------------------
// Canvas colour, fill and erase

int32_t DocumentWindow::SetCanvasColor(uint32_t color, bool transparent, bool replay)
{
    if (!replay) {
        if (toolInProgress != kToolIdle) return -1;
        if (!FinishPendingEdits()) return -1;
    }
    const uint32_t old = canvasColor;
    const uint32_t fresh = (color & 0x00FFFFFFu) | (transparent ? 0u : 0xFF000000u);
    // Confirmed without a change: nothing to record, nothing modified.
    if (!replay && fresh == old) return -1;
    if (!replay && !background) {
        TQHistoryData* step = MakeHistoryStep(
            new (std::nothrow) DocumentCommandRecord(this, kCommandCanvasColor, static_cast<int32_t>(old | 0xFF000000u),
                                                     0, (old >> 24) == 0 ? 1 : 0),
            new (std::nothrow) DocumentCommandRecord(this, kCommandCanvasColor, static_cast<int32_t>(fresh), 0,
                                                     transparent ? 1 : 0));
        if (step) {
            PushHistory(step, true);
        } else {
            WriteLog("[DocumentWindow::SetCanvasColor]元に戻す情報を作れませんでした。\n");
        }
    }
    canvasColor = fresh;
    BindStrokeState();
    // The composite follows the colour also without history (a batch run):
    // merged saves and exports read it. Only the redraw is left out there.
    const VMRect whole(0, 0, width, height);
    if (compositeBuffer && CompositeLayers(whole, false, false, false) <= 0 && !background) {
        RenderView(nullptr, whole, true, true, true, false, true);
    }
    // The preview shows the canvas colour everywhere: the whole of it is
    // drawn again, also when an undo or a redo replays the change.
    if (compositeBuffer && !background) shell->RefreshPreview(this, &whole, true, false);
    return 0;
}

int32_t DocumentWindow::FillLayer(int32_t kind)
{
    if (toolInProgress != kToolIdle || kind < 0 || kind > 3 || !workBuffer) return -1;
    if (currentLayer < 0 || currentLayer >= layers.GetCount() || !layers[currentLayer]) return -1;
    const int32_t sub = layers[currentLayer]->GetCurrentSubLayer();
    if (sub < -1 || (sub >= 0 && sub >= layers[currentLayer]->GetSubLayerCount())) return -1;
    if (IsEditLocked(currentLayer, sub)) return -1;
    if (!FinishPendingEdits()) return -1;

    // The drag from the top-left to the bottom-right pixel.
    TabletStatus start;
    start.position = VMPoint(0, 0);
    start.x = 0.5f;
    start.y = 0.5f;
    start.pressure = 1.0f;
    CanvasToWindow(start.windowPosition, start.position);
    TabletStatus end;
    end.position = VMPoint(width - 1, height - 1);
    end.x = static_cast<float>(width - 1) + 0.5f;
    end.y = static_cast<float>(height - 1) + 0.5f;
    end.pressure = 1.0f;
    CanvasToWindow(end.windowPosition, end.position);
    dragStart = start;
    lastEvent = end;
    previousEvent = start;
    dragLayer = currentLayer;
    dragSubLayer = sub;

    BindStrokeState();
    BeginStroke(stroke, start, shell->TakeStrokeSeed());
    stroke.workArea = VMRect();
    // The brush of the settings window with a round tip (kinds 0, 1) or its
    // tile texture (2, 3).
    shell->GetBrush(strokeBrush);
    strokeBrush.tipType = kind >= 2 ? kBrushTipTile : kBrushTipRound;
    BrushTip* tip = shell->GetTipForBrush(strokeBrush);
    bool tipMade = false;
    if (tip) {
        tipMade = stroke.strokeTip.CopyFrom(*tip);
    } else {
        BrushTip* own = strokeBrush.CreateTip();
        tipMade = own && stroke.strokeTip.CopyFrom(*own);
        delete own;
    }
    if (!tipMade) return 2;
    uint32_t active = 0, other = 0;
    shell->GetColors(active, other);
    stroke.drawColor = ((kind == 0 || kind == 2) ? active : other) & 0x00FFFFFFu;
    stroke.backColor = ((kind == 0 || kind == 2) ? other : active) & 0x00FFFFFFu;
    stroke.tool = kToolFilledRectangle;
    stroke.filter = nullptr;
    // Only the centring switch stays from the last shape drag.
    stroke.eraseMode = false;
    stroke.sizePressure = stroke.densityPressure = false;
    shapeOptions.optionByte = 0;
    shapeOptions.outlineOn = false;
    shapeOptions.outlineOffsetPercent = 0;
    shapeOptions.smoothEdge = false;
    shapeOptions.outlineTip = nullptr;

    toolInProgress = kToolFilledRectangle;
    const int32_t result = FillRectangle(end, false, nullptr);
    toolInProgress = kToolIdle;
    stroke.strokeTip.ForgetCoverage();
    return result;
}

int32_t DocumentWindow::EraseSelection(int32_t layerIndex, int32_t subLayerIndex, bool replay, bool markConverted)
{
    if (toolInProgress != kToolIdle) return -1;
    int32_t layer = 0, subLayer = -1;
    LayerObjectDraw* target = nullptr;
    if (!workBuffer || !ResolveRasterTarget(*this, layerIndex, subLayerIndex, layer, subLayer, target)) return -1;
    if (!replay && IsEditLocked(layer, subLayer)) return -1;
    if (!replay && !FinishPendingEdits()) return -1;
    if (!ResolveRasterTarget(*this, layer, subLayer, layer, subLayer, target)) return -1;

    const VMRect rect = TargetArea(*this, target);
    if (IsEmptyArea(rect)) return -1;
    TQHistoryData* step = nullptr;
    if (!replay) {
        step = MakeHistoryStep(CreateSetImageProc(rect, layer, subLayer, target->IsPathLayer(false)),
                               new (std::nothrow) DocumentCommandRecord(this, kCommandErase, layer, subLayer, 1));
        if (!step) return 2;
    }
    if (markConverted) MarkTargetConverted(*this, target, layer, subLayer, step);
    EraseTarget(*this, target, layer, subLayer, rect);
    if (step) PushHistory(step, true);
    RecompositeWhole(*this);
    return 0;
}

// ---------------------------------------------------------------------------
// Paste

// A layer of a kind 2, 3, 4 or 6 block: a new layer at the current index,
// or a sub-layer of the current layer.
static int32_t PasteLayerObject(DocumentWindow& d, const ClipboardBlockView& view, int32_t layer, int32_t subLayer)
{
    d.missingTexture = false;
    LayerObject* object = ReadClipboardLayer(view, &d);
    if (!object) return 6;
    if (object->IsRaster(false)) {
        LayerObjectDraw* raster = dynamic_cast<LayerObjectDraw*>(object);
        if (!raster) {
            delete object;
            return 6;
        }
        VMRect content;
        raster->GetContentBounds(content, true, false);
        if (!content.IsEmpty() && !raster->CropToRect(VMRect(0, 0, d.width, d.height), true)) {
            delete object;
            return 2;
        }
        raster->SetCanvasSize(d.width, d.height, true);
    }

    if (subLayer < 0) {
        if (LayerObjectDraw* raster = dynamic_cast<LayerObjectDraw*>(object)) {
            PasteGroupMap groups(NextLayerGroup, &d);
            raster->groupId = groups.Map(raster->groupId);
        }
        const int32_t index = layer < 0 ? 0 : layer;
        const int32_t previousCurrent = d.currentLayer;
        object->Acquire();
        const int32_t code = d.InsertLayer(index, object, true);
        if (code != 0) {
            object->Release();
            return code;
        }
        // Paths whose brushes miss their textures are drawn without them
        // (the Edit command warns of it).
        if (d.missingTexture && object->HoldsSubLayers(false)) {
            const int32_t rendered = d.RenderSubLayers(index, true, true);
            if (rendered > 0) WriteLog("[DocumentWindow::Paste]パスを描画できませんでした。\n");
        }
        TQHistoryData* step =
            MakeHistoryStep(new (std::nothrow) DocumentRestoreRecord(&d, kCommandPasteLayer, index, previousCurrent),
                            new (std::nothrow) DocumentCommandRecord(&d, kCommandPasteLayer, index, 0, 0, object));
        if (step) {
            d.PushHistory(step, true);
        } else {
            WriteLog("[DocumentWindow::Paste]元に戻す情報を作れませんでした。\n");
        }
        object->Release();
        return 0;
    }

    // A sub-layer: a path layer cannot be one, so it goes as its pixels.
    if (object->IsPathLayer(false)) {
        LayerObjectDraw* source = dynamic_cast<LayerObjectDraw*>(object);
        TQString name = object->GetName();
        LayerObjectDraw* raster =
            name.NullTerminate() ? new (std::nothrow) LayerObjectDraw(&d, name.data ? name.data : "", d.width, d.height)
                                 : nullptr;
        if (!raster || !source || !source->CopyTo(raster, true, false, false, d.width, d.height)) {
            delete raster;
            delete object;
            return 2;
        }
        delete object;
        object = raster;
    }
    if (LayerObjectDraw* raster = dynamic_cast<LayerObjectDraw*>(object)) {
        SubLayerGroupContext context = {&d, layer};
        PasteGroupMap groups(NextSubLayerGroup, &context);
        raster->groupId = groups.Map(raster->groupId);
    }
    TQHistoryData* step = new (std::nothrow) TQHistoryData;
    if (!step) {
        delete object;
        return 2;
    }
    object->Acquire();
    const int32_t code = d.InsertSubLayer(layer, subLayer, object, step, true, nullptr, false);
    object->Release();
    if (code != 0) {
        delete step;
        return code;
    }
    d.PushHistory(step, true);
    return 0;
}

// The path objects of a kind 5 block into the current path layer at its
// current sub-layer (0 without one), every point selected, with one step
// that takes them out again. -1 on any other layer.
static int32_t PastePathObjects(DocumentWindow& d, const ClipboardBlockView& view, int32_t layer)
{
    if (layer < 0 || layer >= d.layers.GetCount() || !d.layers[layer] || !d.layers[layer]->IsPathLayer(false))
        return -1;
    LayerObjectPath* target = dynamic_cast<LayerObjectPath*>(d.layers[layer]);
    if (!target || d.IsEditLocked(layer, -1)) return -1;
    if (!d.FinishPendingEdits()) return -1;
    TQHistoryData* step = new (std::nothrow) TQHistoryData;
    if (!step) return 2;
    const int32_t current = target->GetCurrentSubLayer();
    const int32_t at = current < 0 ? 0 : current;
    d.missingTexture = false;
    const int32_t count = ReadClipboardPathObjects(view, target, &d);
    if (count <= 0) {
        delete step;
        return count < 0 ? 6 : -1;
    }

    // Each pasted path: a group of its own, its points selected, cropped to
    // the canvas, and its records (undo takes them out from the last).
    SubLayerGroupContext context = {&d, layer};
    PasteGroupMap groups(NextSubLayerGroup, &context);
    const VMRect canvas(0, 0, d.width, d.height);
    VMRect area;
    int32_t result = 0;
    for (int32_t k = 0; k < count && result == 0; ++k) {
        PathObject* path = dynamic_cast<PathObject*>(target->GetSubLayer(at + k));
        if (!path) {
            result = 6;
            break;
        }
        if (path->groupId > 0) path->groupId = groups.Map(path->groupId);
        path->SelectAll(true);
        VMRect bounds;
        path->GetContentBounds(bounds, true, false);
        if (!bounds.IsEmpty() && (bounds.left < 0 || bounds.top < 0 || bounds.right > d.width ||
                                  bounds.bottom > d.height)) {
            if (!path->CropToRect(canvas, true)) {
                result = 2;
                break;
            }
        }
        VMRect clipped;
        if (!bounds.IsEmpty() && IntersectRects(bounds, canvas, clipped)) canvasarea::Unite(area, clipped);
        EditSubLayerDocumentHistoryProc* undo = new (std::nothrow)
            EditSubLayerDocumentHistoryProc(&d, EditSubLayerDocumentHistoryProc::kRemove, layer, at + k, nullptr, 1,
                                            VMRect());
        EditSubLayerDocumentHistoryProc* redo = new (std::nothrow)
            EditSubLayerDocumentHistoryProc(&d, EditSubLayerDocumentHistoryProc::kInsert, layer, at + k, path, 1,
                                            VMRect());
        if (!AddRecordPair(step, undo, redo)) result = 2;
    }
    target->Recount();
    if (result == 0 && d.missingTexture) {
        // Brushes whose textures are missing draw without them.
        const int32_t rendered = d.RenderSubLayers(layer, true, false);
        if (rendered > 0) result = rendered;
    }
    if (result != 0) {
        // Nothing pasted stays: the inserted objects go again.
        for (int32_t k = count - 1; k >= 0; --k) target->RemoveSubLayer(at + k);
        target->Recount();
        delete step;
        d.RefreshLayer(layer, nullptr, true, true);
        return result;
    }
    // Undo and redo redraw what was pasted.
    if (!IsEmptyArea(area)) {
        if (auto* first = dynamic_cast<EditSubLayerDocumentHistoryProc*>(step->undoProcs[0])) first->rect = area;
        if (auto* last = dynamic_cast<EditSubLayerDocumentHistoryProc*>(step->redoProcs[count - 1])) last->rect = area;
        const int32_t refreshed = d.RefreshLayer(layer, &area, true, true);
        if (refreshed > 0) {
            for (int32_t k = count - 1; k >= 0; --k) target->RemoveSubLayer(at + k);
            target->Recount();
            delete step;
            d.RefreshLayer(layer, nullptr, true, true);
            return refreshed;
        }
    }
    d.PushHistory(step, true);
    d.SelectSubLayer(layer, at, false, true, true, false, true);
    // The pasted points move at once with the transform tool.
    if (!d.background) d.shell->SetCurrentTool(kToolTransform, true);
    return 0;
}

int32_t DocumentWindow::Paste()
{
    if (toolInProgress != kToolIdle) return -1;
    if (shell->GetCurrentTool() == kToolText && textEditor && textEditor->active) {
        textEditor->Paste();
        return 0;
    }
    if (!workBuffer) return -1;
    DocumentClipboardCopy copy;
    if (!copy.Take(nullptr)) return -1;

    // The destination: the current layer, and its current sub-layer when it
    // holds sub-layers.
    const int32_t layer = currentLayer;
    int32_t subLayer = -1;
    if (layer >= 0 && layer < layers.GetCount() && layers[layer] && layers[layer]->HoldsSubLayers(false)) {
        const int32_t current = layers[layer]->GetCurrentSubLayer();
        if (current >= 0 && current < layers[layer]->GetSubLayerCount()) subLayer = current;
    }

    if (copy.format == GetDocumentClipboardFormat()) {
        ClipboardBlockView view;
        if (!ParseClipboardBlock(copy.bytes, copy.size, view)) return 6;
        switch (view.kind) {
        case kClipboardKindPixels: {
            ClipboardPixelRect rect;
            const int32_t code = ParseClipboardPixels(view, rect);
            if (code != 0) return code;
            return PasteFloating(layer, subLayer, rect.rect, rect.pixels, rect.pixelCount);
        }
        case kClipboardKindPathObjects:
            return PastePathObjects(*this, view, layer);
        case kClipboardKindRaster:
        case kClipboardKindText:
        case kClipboardKindPath:
        case kClipboardKindExtended:
            return PasteLayerObject(*this, view, layer, subLayer);
        default:
            return -1;
        }
    }

    // A bitmap of another program: its alpha kept, unless it is 0 in every
    // pixel (then opaque).
    TQBitmap* bitmap = DecodeClipboardBitmap(copy, 1);
    if (!bitmap) return 6;
    const int32_t w = bitmap->width, h = bitmap->height;
    int32_t code = 0;
    if (w < 1 || h < 1) {
        code = -1;
    } else if (w > kClipboardMaxSide || h > kClipboardMaxSide) {
        code = 9;
    } else {
        TQColor64* pixels = BitmapPixels(bitmap);
        if (!pixels) {
            code = 2;
        } else {
            code = PasteFloating(layer, subLayer, VMRect(0, 0, w, h), pixels,
                                 static_cast<size_t>(w) * static_cast<size_t>(h));
            GetMainHeap()->Free(pixels);
        }
    }
    delete bitmap;
    return code;
}

int32_t DocumentWindow::PasteFloating(int32_t layerIndex, int32_t subLayerIndex, const VMRect& rect,
                                      const TQColor64* pixels, size_t pixelCount)
{
    if (toolInProgress != kToolIdle || !workBuffer) return -1;
    if (layerIndex < 0 || layerIndex >= layers.GetCount() || !layers[layerIndex]) return -1;
    if (subLayerIndex < -1 || (subLayerIndex >= 0 && subLayerIndex >= layers[layerIndex]->GetSubLayerCount()))
        return -1;
    const int64_t w = static_cast<int64_t>(rect.right) - rect.left;
    const int64_t h = static_cast<int64_t>(rect.bottom) - rect.top;
    if (w <= 0 || h <= 0) return -1;
    if (w > kClipboardMaxSide || h > kClipboardMaxSide) return 9;
    // The pixels must be the rectangle's, before any is read.
    if (!pixels || pixelCount != static_cast<size_t>(w * h)) return 6;

    // The region floats over the current layer (and its current sub-layer):
    // that is where the transform's commit merges it.
    if (layerIndex != currentLayer) return -1;
    LayerObject* layer = layers[layerIndex];
    if (subLayerIndex >= 0 &&
        (!layer->HoldsSubLayers(false) || layer->GetCurrentSubLayer() != subLayerIndex))
        return -1;
    LayerObject* target = subLayerIndex >= 0 ? layer->GetSubLayer(subLayerIndex) : layer;
    if (!target || !target->IsRaster(false)) return -1;
    if (target->locked) return -1;

    if (!FinishPendingEdits()) return -1;
    // The transform tool; the tool switch may set a frame up on the
    // current layer, which the pasted region replaces.
    if (!background) shell->SetCurrentTool(kToolTransform, true);
    TransformState& t = transform;
    if (IsTransformFloating()) return -1;
    if (t.handleState != 0) {
        DrawTransformFrame(true, true);
        t.handleState = 0;
    }

    // The lifted block: a copy of the pixels where they float.
    const VMRect bounds = PlacePastedRect(rect, width, height);
    ImageBlock* block = new (std::nothrow) ImageBlock(bounds);
    if (!block || !block->HasPixels()) {
        delete block;
        return 2;
    }
    memcpy(block->GetPixels(), pixels, pixelCount * sizeof(TQColor64));

    // The step the commit completes: the selection that the paste drops,
    // and a text layer that turns into drawing.
    if (t.pendingStep) {
        // What a lift that could not be completed left attached.
        RollBackHistoryData(t.pendingStep);
        delete t.pendingStep;
        t.pendingStep = nullptr;
    }
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    if (!step) {
        delete block;
        return 2;
    }
    int32_t code = 0;
    const bool selected = selectionCount > 0;
    if (selected) {
        CommandDocumentHistoryProc* deselect = new (std::nothrow) CommandDocumentHistoryProc(this, kCmdDeselect, 0, 0);
        if (!deselect || step->redoProcs.Add(deselect) < 0) {
            delete deselect;
            code = 2;
        }
        if (code == 0) code = RecordSelectionUndo(step, false);
    }
    // A text, a path layer or a live path object under the pasted pixels
    // turns into drawing: the commit merges them into its pixels, which are
    // no longer rebuilt from the text or the points. The records take only
    // the flag; the pixels are the commit's pixel record.
    int32_t conversion = 0;
    if (target->IsEditableText(false)) {
        conversion = kCmdTextConverted;
    } else if (subLayerIndex < 0 && target->IsPathLayer(false)) {
        conversion = kCmdPathLayerConvertedFlag;
    } else if (subLayerIndex >= 0 && target->IsLivePathObject()) {
        conversion = kCmdPathObjectConvertedFlag;
    }
    if (code == 0 && conversion) {
        // The path layer's records take (layer, no re-render), the others
        // (layer, sub-layer, no re-render).
        const int32_t b = conversion == kCmdPathLayerConvertedFlag ? 0 : subLayerIndex;
        RestoreCommandDocumentHistoryProc* undo =
            new (std::nothrow) RestoreCommandDocumentHistoryProc(this, conversion, layerIndex, b, 0);
        if (!undo || step->AddUndoProc(undo, 0) < 0) {
            delete undo;
            code = 2;
        } else {
            CommandDocumentHistoryProc* redo =
                new (std::nothrow) CommandDocumentHistoryProc(this, conversion, layerIndex, b, 0);
            if (!redo || step->redoProcs.Add(redo) < 0) {
                delete redo;
                code = 2;
            }
        }
    }
    if (code > 0) {
        delete step;
        delete block;
        return code;
    }
    if (conversion) MarkConverted(conversion, layerIndex, subLayerIndex, true);

    // The selection goes; its outline is taken off the view.
    if (selected) {
        VMRect outline;
        AddSelectionRedrawRect(outline);
        ClearSelectionMask(false);
        if (!outline.IsEmpty() && frameBuffer) RenderView(nullptr, outline, true, true, true, true, true);
    }

    // The floating state: force commit, so that Enter writes the pixels
    // even when they were not moved.
    t.targetKind = subLayerIndex >= 0 ? transformdetail::kKindSubLayer : transformdetail::kKindLayer;
    t.requestedKind = 0;
    t.forceCommit = 1;
    t.pathContent = 0;
    t.rasterContent = 0;
    t.pointCount = 0;
    t.closedFillCount = 0;
    t.layerGroup = 0;
    t.subLayerGroup = 0;
    t.hasPivot = 0;
    t.pivotChanged = 0;
    t.pivotApplies = 0;
    t.snapCorner = -1;
    t.frameRect = VMRect();
    t.bounds = bounds;
    t.initialBounds = bounds;
    t.previousBounds = bounds;
    t.floatedRect = bounds;
    t.liftedBlock = block;
    t.pendingStep = step;
    transformdetail::SetRectCorners(t.corners, bounds);
    for (int32_t k = 0; k < 4; ++k) t.setupCorners[k] = t.corners[k];

    memset(workBuffer, 0, static_cast<size_t>(width) * height * sizeof(TQColor64));
    t.handleState = 1;
    ApplyTransform(false);
    UpdateSizeStatus(nullptr);
    if (!background) shell->RefreshLayerPanel(this, true);
    return 0;
}

// ---------------------------------------------------------------------------
// A new document from the clipboard

bool DocumentWindow::LoadFromClipboard()
{
    ClearDocument();
    DocumentClipboardCopy copy;
    if (!copy.Take(nullptr)) return false;

    TQColor64* pixels = nullptr;  // program heap
    LayerObject* object = nullptr;
    int32_t w = 0, h = 0;
    bool ok = false;
    if (copy.format == GetDocumentClipboardFormat()) {
        ClipboardBlockView view;
        if (ParseClipboardBlock(copy.bytes, copy.size, view)) {
            if (view.kind == kClipboardKindPixels) {
                ClipboardPixelRect rect;
                if (ParseClipboardPixels(view, rect) == 0) {
                    w = rect.rect.right - rect.rect.left;
                    h = rect.rect.bottom - rect.rect.top;
                    const size_t bytes = rect.pixelCount * sizeof(TQColor64);
                    pixels = static_cast<TQColor64*>(GetMainHeap()->Alloc(static_cast<uint32_t>(bytes)));
                    if (pixels) {
                        memcpy(pixels, rect.pixels, bytes);
                        ok = true;
                    }
                }
            } else if (view.kind != kClipboardKindPathObjects) {
                missingTexture = false;
                object = ReadClipboardLayer(view, this);
                LayerObjectDraw* raster = object && object->IsRaster(false) ? dynamic_cast<LayerObjectDraw*>(object)
                                                                            : nullptr;
                if (raster) {
                    // The new document is exactly as large as the content
                    // (an editable text: its text region).
                    VMRect content;
                    LayerObjectText* text = dynamic_cast<LayerObjectText*>(raster);
                    if (text && text->IsEditableText(false)) {
                        text->textData.region.GetBounds(content);
                    } else {
                        raster->GetContentBounds(content, true, false);
                    }
                    if (!content.IsEmpty() && content.right > content.left && content.bottom > content.top) {
                        const int64_t cw = static_cast<int64_t>(content.right) - content.left;
                        const int64_t ch = static_cast<int64_t>(content.bottom) - content.top;
                        if (cw <= kClipboardMaxSide && ch <= kClipboardMaxSide) {
                            raster->Offset(-content.left, -content.top);
                            w = static_cast<int32_t>(cw);
                            h = static_cast<int32_t>(ch);
                            raster->SetCanvasSize(w, h, true);
                            ok = true;
                        }
                    }
                }
            }
        }
    } else {
        // A bitmap: its alpha is taken when the data carries it (a layer
        // image this program copied), else it is opaque (most programs
        // leave the fourth byte 0).
        TQBitmap* bitmap = DecodeClipboardBitmap(copy, 1);
        if (bitmap && bitmap->width >= 1 && bitmap->height >= 1 && bitmap->width <= kClipboardMaxSide &&
            bitmap->height <= kClipboardMaxSide) {
            w = bitmap->width;
            h = bitmap->height;
            pixels = BitmapPixels(bitmap);
            ok = pixels != nullptr;
        }
        delete bitmap;
    }
    copy.Free();

    if (ok) {
        uint32_t colour = 0xFFFFFFFFu;
        bool transparent = false;
        shell->GetNewImageSettings(colour, transparent);
        ok = InitNewDocument(w, h, colour, transparent, kFirstLayerNone);
    }
    LayerObject* layer = nullptr;
    if (ok && pixels) {
        const TQString name = MakeDefaultLayerName(0);
        TQString terminated = name;
        LayerObjectDraw* raster = new (std::nothrow)
            LayerObjectDraw(this, terminated.NullTerminate() && terminated.data ? terminated.data : "", w, h);
        const VMRect bounds = AlphaBounds(pixels, w, h);
        if (!raster || (!IsEmptyArea(bounds) && !raster->DrawPixels(pixels, VMRect(0, 0, w, h), bounds))) {
            delete raster;
            ok = false;
        } else {
            layer = raster;
        }
    } else if (ok) {
        layer = object;
        object = nullptr;
    }
    if (pixels) GetMainHeap()->Free(pixels);
    if (ok && layers.Add(layer) < 0) ok = false;
    if (!ok) {
        delete layer;
        delete object;
        ClearDocument();
        return false;
    }
    layer->Acquire();
    currentLayer = 0;
    BindStrokeState();
    SelectPathAfterLayerChange();
    // A layer whose path brushes miss their textures is drawn again
    // without them.
    if (missingTexture && layer->HoldsSubLayers(false) && RenderSubLayers(0, true, false) > 0) {
        ClearDocument();
        return false;
    }
    if (CompositeLayers(VMRect(0, 0, width, height), false, false, false) > 0) {
        ClearDocument();
        return false;
    }
    unsavedNew = true;
    shell->EnableCommand(kCommandSave, true);
    return true;
}
