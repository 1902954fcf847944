// The Select menu's commands on the active document (see SelectProcess.h).
#include "app/processes/SelectProcess.h"

#include "app/MainWindow.h"
#include "app/processes/MenuDialogsWin32.h"
#include "docwindow/DocumentWindow.h"
#include "document/LayerObject.h"

namespace {

// kind 0 blur, 1 shrink, 2 expand: the confirmed amount, or 0.
int32_t AskAmount(int32_t kind, int32_t maximum, int32_t start)
{
    SelectAmountDialog dialog(GetModuleHandleW(nullptr), kind, maximum, start);
    TQWin32DialogWindowCreateInfo* info = dialog.MakeCreateInfo();
    const int32_t result = RunMenuDialog(&dialog, info);
    delete info;
    return result == TQ_DIALOG_RESULT_OK ? dialog.value : 0;
}

// The current layer's current sub-layer when it holds sub-layers and one
// of them is current, else -1.
int32_t CurrentSubLayer(DocumentWindow* document)
{
    const int32_t index = document->currentLayer;
    if (index < 0 || index >= document->layers.GetCount() || !document->layers[index]) return -1;
    LayerObject* layer = document->layers[index];
    if (!layer->HoldsSubLayers(false)) return -1;
    const int32_t sub = layer->GetCurrentSubLayer();
    return sub >= 0 && layer->GetSubLayer(sub) ? sub : -1;
}

} // namespace

// The largest shrink or expand amount on a canvas: half its longer side,
// at most 20 and at least 1.
int32_t SelectZoomMaximum(int32_t width, int32_t height)
{
    int32_t maximum = (width > height ? width : height) / 2;
    if (maximum > 20) maximum = 20;
    return maximum < 1 ? 1 : maximum;
}

int32_t SelectProcess::Execute(DocumentWindow* document)
{
    if (!document) return kCommandDone;
    MainWindow* main = GetMainWindow();
    switch (commandId) {
    case 32814:
        return document->SelectAll(false);
    case 32818:
        return document->InvertSelection(false);
    case 32817:
        return document->Deselect(false);
    case 32819: {
        const int32_t value = AskAmount(0, 20, main ? main->selectionBlur : 1);
        if (value < 1) return kCommandDone;
        if (main) main->selectionBlur = value;
        return document->BlurSelection(value, false);
    }
    case 33012:
    case 33014: {
        const bool expand = commandId == 33014;
        const int32_t start = main ? (expand ? main->selectionExpand : main->selectionShrink) : 1;
        const int32_t value = AskAmount(expand ? 2 : 1, SelectZoomMaximum(document->width, document->height), start);
        if (value < 1) return kCommandDone;
        if (main) (expand ? main->selectionExpand : main->selectionShrink) = value;
        return expand ? document->ExpandSelection(value, false) : document->ShrinkSelection(value, false);
    }
    case 32874:
        // The current layer with its current sub-layer, replacing the selection.
        return document->SelectByOpacity(-1, -2, false, 0);
    case 32877:
    case 33021: {
        const int32_t sub = CurrentSubLayer(document);
        const int32_t layer = document->currentLayer;
        if (commandId == 32877) {
            return sub >= 0 ? document->SelectionToSubLayer(layer, sub) : document->SelectionToLayer(layer);
        }
        return sub >= 0 ? document->TileSelectionInSubLayer(layer, sub) : document->TileSelection(layer);
    }
    case 33060:
        // The floating region back to the corners it was set up with.
        if (!document->IsTransformFloating()) return kCommandDone;
        for (int32_t k = 0; k < 4; ++k) document->transform.corners[k] = document->transform.setupCorners[k];
        document->UpdateTransformBounds();
        document->ApplyTransform(false);
        return 0;
    case 33058:
        // The pivot back to the region's centre.
        if (!document->IsTransformFloating() || !document->transform.hasPivot) return kCommandDone;
        document->transform.hasPivot = 0;
        document->transform.pivotChanged = 1;
        document->RedrawTransform(false, true, nullptr);
        return 0;
    default:
        return kCommandDone;
    }
}
