// DocumentWindow: path layer commands: a new path layer (command 33023,
// also the layer panel's button and the new layer for pasted paths).
//
// Incomplete: turning a path object into drawing and back, and the layer
// panel's selection of path points (ConvertPathObjectToDraw,
// RevertToPathData, SetPathObjectConverted, SelectPathObjectPoints) are
// refusing stubs until the path layer commands come.
#include "docwindow/DocumentWindow.h"

#include <new>

#include "docwindow/DocumentHistoryCommand.h"
#include "paths/LayerObjectPath.h"

int32_t DocumentWindow::AddPathLayer(int32_t index, TQHistoryData* step)
{
    if (toolInProgress != kToolIdle || width <= 0 || height <= 0) return -1;
    if (!FinishPendingEdits()) return -1;
    TQString name = MakeDefaultLayerName(2);
    if (!name.NullTerminate()) return 2;
    LayerObjectPath* layer = new (std::nothrow) LayerObjectPath(this, name.data ? name.data : "", width, height);
    if (!layer) return 2;
    // Held while the records are made: each record takes its own.
    layer->Acquire();
    const int32_t current = currentLayer < 0 ? 0 : currentLayer;
    const int32_t at = index < 0 ? current : index;

    // The records first: the layer goes in only with its undo step.
    CommandDocumentHistoryProc* redo = new (std::nothrow) CommandDocumentHistoryProc(this, kCmdAddPathLayer, at);
    if (redo) redo->SetLayer(layer);
    RestoreCommandDocumentHistoryProc* undo =
        new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdAddPathLayer, at, current);
    TQHistoryData* own = nullptr;
    if (!step) {
        own = MakeHistoryStep(undo, redo);
        if (!own) {
            layer->Release();
            return 2;
        }
    } else if (!AddRecordPair(step, undo, redo)) {
        layer->Release();
        return 2;
    }

    const int32_t result = InsertLayer(at, layer, true);
    layer->Release();
    if (result != 0) {
        if (own) {
            delete own;
        } else {
            RemoveRecordPair(step, undo, redo);
        }
        return result;
    }
    if (own) PushLayerStep(own);
    return 0;
}

int32_t DocumentWindow::ConvertPathObjectToDraw(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::RevertToPathData(int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::SetPathObjectConverted(int32_t, int32_t, bool, bool)
{
    return -1;
}

int32_t DocumentWindow::SelectPathObjectPoints(int32_t, int32_t, int32_t)
{
    return -1;
}
