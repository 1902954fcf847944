// DocumentWindow: document creation and clearing: the canvas buffers
// attached, a new empty document set up, a document emptied again (before
// loading and when the window goes), and the one-layer bitmap of the
// texture list.
#include "docwindow/DocumentWindow.h"

#include <new>
#include <string.h>

#include "core/TQLog.h"
#include "document/ImageBlock.h"
#include "document/ImageBuffer.h"
#include "document/LayerObject.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerObjectText.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/pixels/TQPixelKernels.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32Ime.h"

void DocumentWindow::SetImageBuffer(ImageBuffer* buffer, bool refresh)
{
    if (buffer) {
        buffer->Acquire();
        width = buffer->width;
        height = buffer->height;
        compositeBuffer = buffer->composite;
        workBuffer = buffer->work;
        scratchBuffer = buffer->scratch;
        maskLength = buffer->pixelCount;
        selectionMask = buffer->selection;
        canvasDib = buffer->surface;
    } else {
        width = height = 0;
        compositeBuffer = workBuffer = nullptr;
        scratchBuffer = nullptr;
        maskLength = 0;
        selectionMask = nullptr;
        canvasDib = nullptr;
    }
    selectionCount = 0;
    selectionBounds = VMRect();

    // The 3D view constants of the canvas.
    viewHalfWidth = width / 2.0;
    viewHalfHeight = height / 2.0;
    viewNegHalfHeight = -viewHalfHeight;
    viewInverseWidth = width > 0 ? 1.0 / width : 1.0;
    viewInverseHeight = height > 0 ? 1.0 / height : 1.0;
    viewCentre[0] = width / 2;
    viewCentre[1] = height / 2;

    ImageBuffer* old = imageBuffer;
    imageBuffer = buffer;
    if (old) old->Release();
    BindStrokeState();
    // The 3D renderer takes the work buffer as its colour and depth target.
    if (renderTools) renderTools->OnCanvasChanged(*this);
    // The text editor draws its glyphs into the canvas DIB.
    if (textEditor) textEditor->target = canvasDib;

    if (refresh) {
        UpdateScrollRanges();
        InvalidateFrame(nullptr);
        if (!background) shell->RefreshPreview(this, nullptr, true, true);
        UpdateSizeStatus(nullptr);
    }
}

bool DocumentWindow::InitNewDocument(int32_t w, int32_t h, uint32_t color, bool transparent, int32_t firstLayerKind)
{
    ImageBuffer* buffer = new (std::nothrow) ImageBuffer;
    if (!buffer) return false;
    if (!buffer->Allocate(w, h)) {
        WriteLog("[DocumentWindow::InitNewDocument]キャンバスを確保できませんでした。\n");
        delete buffer;
        return false;
    }
    SetImageBuffer(buffer, false);

    if (firstLayerKind >= 0) {
        LayerObject* layer = nullptr;
        const TQString name = MakeDefaultLayerName(firstLayerKind);
        const char* text = name.data ? name.data : "";
        if (firstLayerKind == kFirstLayerRaster) {
            layer = new (std::nothrow) LayerObjectDraw(this, text, width, height);
        } else if (firstLayerKind == kFirstLayerText) {
            // Empty text data, editable.
            layer = new (std::nothrow) LayerObjectText(this, text, width, height);
        } else if (firstLayerKind == kFirstLayerPath) {
            // No sub-layers yet, none current.
            layer = new (std::nothrow) LayerObjectPath(this, text, width, height);
        }
        if (!layer) {
            ClearDocument();
            return false;
        }
        layer->Acquire();
        if (layers.Add(layer) < 0) {
            layer->Release();
            ClearDocument();
            return false;
        }
    }
    currentLayer = layers.GetCount() > 0 ? 0 : -1;
    SelectPathAfterLayerChange();
    visibleRange = VMRect(0, 0, 0, 0);
    visibleArea = VMRect(0, 0, 0, 0);
    filePath = TQString();
    title = TQString("無題");
    SCROLLINFO* bars[2] = {&horzScroll, &vertScroll};
    for (SCROLLINFO* info : bars) {
        memset(info, 0, sizeof(*info));
        info->cbSize = sizeof(*info);
        info->fMask = SIF_ALL;
        info->nMax = 2;
        info->nPage = 2;
    }
    viewCentre[0] = width / 2;
    viewCentre[1] = height / 2;
    canvasColor = (color & 0x00FFFFFFu) | (transparent ? 0u : 0xFF000000u);
    FillPixelRect(compositeBuffer, width, height, canvasColor, 0, 0, width, height);
    BindStrokeState();
    modified = false;
    unsavedNew = false;
    if (firstLayerKind == kFirstLayerRaster) return true;

    // A text or path document, or one whose caller adds the layers: it has
    // content to save from the start.
    if (CompositeLayers(VMRect(0, 0, width, height), false, false, false) > 0) return false;
    unsavedNew = true;
    shell->EnableCommand(kCommandSave, true);
    return true;
}

void DocumentWindow::ClearDocument()
{
    // The path overlays leave the frame buffer while their paths exist,
    // and an extended layer's tool lets its layer go before the layers do.
    HidePathOverlays(false);
    EndLayerObjectTool(false);
    // The history and the pending steps go first: the layers they hold are
    // released with them, so that their work files are gone before the
    // folder is removed.
    history.Clear();
    delete pendingImageStep;
    pendingImageStep = nullptr;
    delete pendingLayerStep;
    pendingLayerStep = nullptr;
    delete pendingTextHistory;
    pendingTextHistory = nullptr;
    delete pendingResult;
    pendingResult = nullptr;
    delete transform.pendingStep;
    transform.pendingStep = nullptr;
    delete transform.liftedBlock;
    transform.liftedBlock = nullptr;
    delete lassoPoints;
    lassoPoints = nullptr;
    if (toolInProgress == kToolIdle) {
        delete stroke.strokeQueue;
        stroke.strokeQueue = nullptr;
    }

    bool filesDeleted = true;
    for (int32_t i = 0; i < layers.GetCount(); ++i) {
        if (layers[i] && !layers[i]->DeleteWorkFile(true)) filesDeleted = false;
    }
    for (int32_t i = 0; i < layers.GetCount(); ++i) {
        if (layers[i]) layers[i]->Release();
    }
    layers.Clear();
    currentLayer = -1;

    if (workFolder.length > 0) {
        // A folder whose files could not all be deleted stays.
        TQString folder = workFolder;
        if (filesDeleted && folder.NullTerminate() && RemoveDirectoryA(folder.data)) {
            workFolder = TQString();
        } else {
            WriteLog("[DocumentWindow::ClearDocument]作業フォルダを削除できませんでした。\n");
        }
    }

    // The path tools drop their cached objects; the current path object
    // and the pooled path brushes go with the layers that used them.
    if (pathTools) pathTools->OnClear(*this);
    for (int32_t i = 0; i < 4; ++i) pathOverlays[i] = PathOverlayState();
    if (currentPathObject) currentPathObject->Release();
    currentPathObject = nullptr;
    currentPathIndex.Reset();
    pathSelection.Reset();
    shownPathSelection.Reset();
    pathDragMode = -1;
    shownDragMode = -1;
    selectionOverlaySubLayer = -1;
    pathStroke = PathStrokeSegment();
    pathBrushes.Clear();
    missingTexture = false;
    if (textEditor) textEditor->target = nullptr;
    SetImageBuffer(nullptr, false);
}

TQBitmap* DocumentWindow::GetLayerBitmap()
{
    if (toolInProgress != kToolIdle || currentLayer < 0 || currentLayer >= layers.GetCount()) return nullptr;
    if (!FinishPendingEdits()) return nullptr;
    LayerObject* layer = layers[currentLayer];
    if (!layer || width < 1 || height < 1) return nullptr;
    TQBitmap* bitmap = new (std::nothrow) TQBitmap;
    if (!bitmap) return nullptr;
    if (!bitmap->Create(width, height)) {
        delete bitmap;
        return nullptr;
    }
    uint32_t* pixels = bitmap->pixels;
    if (!pixels) {
        delete bitmap;
        return nullptr;
    }
    memset(pixels, 0xFF, static_cast<size_t>(width) * height * 4);
    // Source-over, without the layer's blend mode and opacity.
    const VMRect whole(0, 0, width, height);
    layer->CopyToArgb32(pixels, whole, &whole, true);
    return bitmap;
}
