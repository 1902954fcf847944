// DocumentWindow: loading and saving. A document is built from a loader and
// written to a saver through the image exchange interface by the portable
// walks of exchange/DocumentExchange.h, over the document's own canvas,
// layers and buffers (path layers and path objects with the path model's
// builder, their brushes joining the document's pool); the three pixel
// exporters make the saver's 32-bit images (exchange/DocumentExport.h).
#include "docwindow/DocumentWindow.h"

#include <string.h>

#include "core/TQLog.h"
#include "docwindow/exchange/DocumentExchange.h"
#include "docwindow/exchange/DocumentExport.h"
#include "document/ImageAccess.h"
#include "document/LayerComposite.h"
#include "document/LayerObject.h"
#include "core/ParallelParts.h"

namespace {

// The document window as the load walk's builder.
class WindowBuilder : public PathDocumentBuilder {
public:
    explicit WindowBuilder(DocumentWindow& document) : document_(document), asked_(false), began_(false) {}

    void BeginLoad() override
    {
        began_ = true;
        document_.ClearDocument();
        document_.missingTexture = false;
    }
    // The document was emptied (the loader was accepted).
    bool HasBegun() const { return began_; }
    bool MakeCanvas(int32_t width, int32_t height, uint32_t colour, bool transparent) override
    {
        return document_.InitNewDocument(width, height, colour, transparent, kFirstLayerNone);
    }
    void SetGrid(const ImageGridInfo& grid) override
    {
        document_.ownGrid = (grid.flags & 1u) != 0;
        document_.gridOn = (grid.flags & 2u) != 0;
        document_.gridWidth = grid.cellWidth;
        document_.gridHeight = grid.cellHeight;
        document_.gridColor = grid.colour;
    }
    int32_t EnsureMemory(int32_t layersRead) override
    {
        const int32_t code = document_.EnsureMemory(asked_, layersRead, 0, layersRead, 0, -1);
        return code > 0 ? code : 0;
    }
    TQString MakeDefaultLayerName() override { return document_.MakeDefaultLayerName(0); }
    LayerOwner* GetOwner() override { return &document_; }
    uint32_t* GetScratch() override { return reinterpret_cast<uint32_t*>(document_.workBuffer); }
    bool AppendLayer(LayerObject* layer) override
    {
        if (document_.layers.Add(layer) < 0) return false;
        layer->Acquire();
        return true;
    }

private:
    DocumentWindow& document_;
    bool asked_;  // the memory guard asked the shell for memory during this load
    bool began_;
};

} // namespace

int32_t DocumentWindow::LoadFromImageLoader(FileImageLoader* loader)
{
    if (!loader) return 3;
    WindowBuilder builder(*this);
    DocumentLoadInfo info;
    info.canvasColour = canvasColor;
    int32_t code = ReadDocumentFromLoader(loader, builder, info);
    // Not a loader: the document stays as it was.
    if (!builder.HasBegun()) return code;

    // The work buffer served as the scratch image.
    if (workBuffer) memset(workBuffer, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(TQColor64));
    if (code == 0 && layers.GetCount() > 0) currentLayer = 0;
    BindStrokeState();
    // A path layer on top: its current sub-layer is the path being edited.
    if (code == 0) SelectPathAfterLayerChange();
    if (code == 0 && (info.pathLayerRead || missingTexture)) {
        bool asked = false;
        for (int32_t j = 0; j < layers.GetCount() && code == 0; ++j) {
            if (!info.mustRenderPaths && !missingTexture) {
                code = EnsureMemory(asked, j, 0, layers.GetCount(), 0, -1);
                if (code > 0) break;
                code = 0;
                if (layers[j]->HoldsSubLayers(false)) {
                    const int32_t result = CompositeSubLayers(j, nullptr, true, false, false);
                    if (result > 0) code = result;
                } else if (!background) {
                    shell->RefreshLayerPanel(this, true);
                }
            } else {
                const int32_t result = RenderSubLayers(j, true, false);
                if (result > 0) code = result;
            }
        }
    }
    if (code == 0) {
        // The first composite of the whole document: in bands of rows on
        // several threads while the memory guard has nothing to do (under
        // the limit; compositing allocates nothing) and every layer only
        // reads when composited; else the one pass with its guard.
        int32_t result = 0;
        if (compositeBuffer && !IsOverMemoryLimit() && CanCompositeLayersInParts(layers.GetData(), layers.GetCount())) {
            LayerStackComposite job;
            SetUpCompositeJob(&job);
            result = CompositeLayerStackInParts(job, VMRect(0, 0, width, height), GetPartThreadCount());
        } else {
            result = CompositeLayers(VMRect(0, 0, width, height), false, false, false);
        }
        if (result > 0) code = result;
    }
    if (code != 0) {
        ClearDocument();
        return code;
    }
    formatId = loader->GetLoaderId();
    // A document read from a file has nothing unsaved until it is changed.
    unsavedNew = false;
    modified = false;
    return 0;
}

bool DocumentWindow::SaveToImageSaver(FileImageSaver* saver, int32_t layerMode, bool keepAlpha,
                                      int32_t alphaThreshold, int32_t layerIndex)
{
    if (toolInProgress != kToolIdle) return false;
    if (!FinishPendingEdits()) return false;
    if (!saver || !compositeBuffer || !workBuffer || width < 1 || height < 1) return false;
    DocumentSource source;
    source.width = width;
    source.height = height;
    source.canvasColour = canvasColor;
    source.grid = MakeDocumentGridInfo(ownGrid, gridOn, gridWidth, gridHeight, gridColor);
    source.layers = &layers;
    source.composite = compositeBuffer;
    // The work buffer is the scratch image (nothing is pending once the
    // edits were finished) and is cleared again afterwards.
    source.scratch = reinterpret_cast<uint32_t*>(workBuffer);
    const bool ok = WriteDocumentToSaver(saver, source, layerMode, keepAlpha, alphaThreshold, layerIndex);
    memset(workBuffer, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(TQColor64));
    if (!ok) {
        WriteLog("[DocumentWindow::SaveToImageSaver]保存先がデータを受け付けませんでした。\n");
        return false;
    }
    if (layerIndex == -1) formatId = saver->GetSaverId();
    return true;
}

void DocumentWindow::MakeReducedImage(int32_t* outWidth, int32_t* outHeight, uint32_t* out, int32_t xFactor,
                                      int32_t yFactor)
{
    ReduceCompositeImage(compositeBuffer, width, height, canvasColor, xFactor, yFactor, outWidth, outHeight, out);
}

void DocumentWindow::ExportCompositePixels(uint32_t* out, bool keepAlpha, int32_t alphaThreshold)
{
    ::ExportCompositePixels(compositeBuffer, width, height, canvasColor, keepAlpha, alphaThreshold, out);
}

void DocumentWindow::FlattenPixels(uint32_t* pixels, bool keepAlpha, int32_t alphaThreshold)
{
    if (width < 1 || height < 1) return;
    FlattenArgb32Pixels(pixels, static_cast<size_t>(width) * static_cast<size_t>(height), canvasColor, keepAlpha,
                        alphaThreshold);
}
