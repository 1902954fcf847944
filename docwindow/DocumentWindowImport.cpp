// DocumentWindow: importing layers from a file. The portable walk
// (exchange/LayerImport.h) reads the source; the document inserts each
// layer at the next place and records its undo and redo, then composites
// the imported path layers from their sub-layers.
#include "docwindow/DocumentWindow.h"

#include <new>

#include "core/TQHistory.h"
#include "core/text/TQStringUtil.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/exchange/LayerImport.h"
#include "document/ImageAccess.h"
#include "document/LayerObject.h"

namespace {

// The document as the walk's target: layers go in at place, one below the
// other, so the source's order is kept; sub-layers of the layer at index
// from subLayer on.
class DocumentImportTarget : public LayerImportTarget {
public:
    DocumentImportTarget(DocumentWindow& document, int32_t index, int32_t subLayer, TQHistoryData* records)
        : document_(document), index_(index), place_(subLayer >= 0 ? subLayer : index), subLayers_(subLayer >= 0),
          records_(records)
    {
    }

    LayerOwner* GetOwner() override { return &document_; }
    // A path layer cannot be a sub-layer: it comes as its pixels.
    bool TakesSubLayerHolders() override { return !subLayers_; }
    TQString MakeDefaultLayerName() override { return document_.MakeDefaultLayerName(0); }
    bool IsGroupInUse(int32_t group) override
    {
        for (int32_t i = 0; i < document_.layers.GetCount(); ++i) {
            LayerObject* layer = document_.layers[i];
            if (layer && layer->GetGroupId() == group) return true;
        }
        return false;
    }
    int32_t InsertImported(LayerObject* layer) override
    {
        if (subLayers_) {
            // The sub-layer operation records its own undo.
            const int32_t code = document_.InsertSubLayer(index_, place_, layer, records_, false);
            if (code == 0) ++place_;
            return code;
        }
        const int32_t previous = document_.currentLayer;
        RestoreCommandDocumentHistoryProc* undo = nullptr;
        CommandDocumentHistoryProc* redo = nullptr;
        if (records_) {
            undo = new (std::nothrow) RestoreCommandDocumentHistoryProc(&document_, kCmdImportLayers, place_, -1,
                                                                         previous);
            redo = new (std::nothrow) CommandDocumentHistoryProc(&document_, kCmdImportLayers, place_, -1);
            if (!undo || !redo) {
                delete undo;
                delete redo;
                return 2;
            }
        }
        const int32_t code = document_.InsertLayer(place_, layer, false);
        if (code != 0) {
            delete undo;
            delete redo;
            return code;
        }
        if (records_) {
            redo->SetLayer(layer);
            // The undo records run front to back: the last layer inserted
            // goes first, and the first restores the old current layer.
            if (records_->AddUndoProc(undo, 0) < 0) {
                delete undo;
                delete redo;
                document_.DeleteLayer(place_, true, previous, false);
                return 2;
            }
            if (records_->redoProcs.Add(redo) < 0) {
                delete redo;
                // The undo record is in the list already: it takes the layer
                // out again with the rest.
                return 2;
            }
        }
        ++place_;
        return 0;
    }

private:
    DocumentWindow& document_;
    int32_t index_;
    int32_t place_;
    bool subLayers_;
    TQHistoryData* records_;
};

} // namespace

int32_t DocumentWindow::ImportLayers(int32_t index, int32_t subLayer, const char* path, FileImageLoader* loader,
                                     TQHistoryData* step, bool refresh, int32_t* insertedCount)
{
    if (insertedCount) *insertedCount = 0;
    if (toolInProgress != kToolIdle || !loader || !loader->IsLoader()) return -1;
    if (index < 0 || index >= layers.GetCount() || !layers[index]) return -1;
    if (subLayer != -1) {
        LayerObject* target = layers[index];
        if (subLayer < 0 || !target->HoldsSubLayers(false) || subLayer >= target->GetSubLayerCount()) return -1;
    }
    if (!FinishPendingEdits()) return -1;
    missingTexture = false;

    // Without the caller's step the import keeps its own: pushed as one
    // undo step, or (a background document keeps no steps) only used to
    // take the layers out again after a failure.
    TQHistoryData* own = nullptr;
    if (!step) {
        own = new (std::nothrow) TQHistoryData();
        if (!own) return 2;
        own->changesDocument = true;
    }
    TQHistoryData* records = step ? step : own;

    TQString title;
    if (path && path[0]) {
        title = GetPathTitle(TQString(path));
        if (!title.IsEmpty() && !title.NullTerminate()) {
            delete own;
            return 2;
        }
    }
    DocumentImportTarget target(*this, index, subLayer, records);
    LayerImportResult result;
    const int32_t code =
        ImportLayersFromSource(loader, title.IsEmpty() ? nullptr : title.data, width, height, target, result);
    // A refusal of the target (-1) ends the import like a failure.
    if (code != 0) {
        if (own) {
            RollBackHistoryData(own);
            delete own;
        }
        return code;
    }
    if (insertedCount) *insertedCount = result.inserted;

    // Imported path layers: composited from their sub-layers, or drawn
    // again where a path came without its pixels or a brush lost its
    // texture.
    if (subLayer < 0 && (result.pathLayerRead || missingTexture)) {
        const bool render = result.mustRenderPaths || missingTexture;
        int32_t rebuilt = 0;
        for (int32_t i = 0; i < result.inserted && rebuilt <= 0; ++i) {
            const int32_t at = index + i;
            if (at >= layers.GetCount() || !layers[at] || !layers[at]->HoldsSubLayers(false)) continue;
            rebuilt = render ? RenderSubLayers(at, true, false) : CompositeSubLayers(at, nullptr, true, false, false);
        }
        if (rebuilt > 0) {
            if (own) {
                RollBackHistoryData(own);
                delete own;
            }
            return rebuilt;
        }
    }

    if (own) {
        if (!background && own->undoProcs.GetCount() > 0) {
            PushLayerStep(own);
        } else {
            delete own;
        }
    }
    if (refresh && !background) {
        RefreshLayerPanelAfterChange(true);
        RefreshCanvasAfterLayerChange();
        RefreshPreviewAfterLayerChange();
    }
    return 0;
}
