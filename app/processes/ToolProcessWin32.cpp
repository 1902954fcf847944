// The tool, view and filter-command families on the shell, the tool
// windows and the active document (see ToolProcess.h).
#include "app/processes/ToolProcess.h"

#include "app/MainWindow.h"
#include "docwindow/DocumentWindow.h"
#include "document/LayerObject.h"
#include "palettes/LayerDialog.h"
#include "palettes/ModeToolBar.h"
#include "win32/TQWin32DialogItemButton.h"

namespace {

// Whether tool window i is on the screen; a tool window without a window
// of its own counts by its placement.
bool ToolWindowVisible(MainWindow* main, int32_t i)
{
    TQWin32Window* window = main->GetToolWindow(i);
    if (window && window->handle) return IsWindowVisible(window->handle) != 0;
    return main->toolPlacements[i].visible;
}

void ShowToolWindow(MainWindow* main, int32_t i, bool show)
{
    TQWin32Window* window = main->GetToolWindow(i);
    if (window && window->handle) ShowWindow(window->handle, show ? SW_SHOWNA : SW_HIDE);
    main->toolPlacements[i].visible = show;
}

void TogglePalette(MainWindow* main, int32_t i)
{
    main->TakeClosedToolWindows();
    const bool show = !main->toolShownWanted[i];
    ShowToolWindow(main, i, show);
    main->toolShownWanted[i] = show;
}

// Hides every visible tool window, or, with none visible, shows the ones
// whose View item was last switched on.
void ToggleAllPalettes(MainWindow* main)
{
    main->TakeClosedToolWindows();
    bool anyVisible = false;
    for (int32_t i = 0; i < kToolWindowCount; ++i) anyVisible = anyVisible || ToolWindowVisible(main, i);
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        if (anyVisible) {
            if (ToolWindowVisible(main, i)) ShowToolWindow(main, i, false);
        } else if (main->toolShownWanted[i]) {
            ShowToolWindow(main, i, true);
        }
    }
    if (main->handle && GetActiveWindow() != main->handle) SetActiveWindow(main->handle);
}

void ToggleGrid(MainWindow* main, DocumentWindow* document)
{
    if (document && document->ownGrid) {
        document->gridOn = !document->gridOn;
        const VMRect whole = {0, 0, document->width, document->height};
        if (document->CompositeLayers(whole, false, false, false) == 0) {
            document->RenderView(nullptr, whole, true, true, true, false, true);
        }
    } else {
        main->grid.on = !main->grid.on;
        DocumentBroadcast broadcast = {0, 0, 0, nullptr};
        main->BroadcastToDocuments(broadcast);
    }
    main->UpdateViewToolButtons();
}

// Layer moves 147..150: the target index within the list and not the
// current one.
void MoveCurrentLayer(DocumentWindow* document, int32_t id)
{
    const int32_t count = document->layers.GetCount();
    const int32_t current = document->currentLayer;
    int32_t target = -1;
    if (id == 147) target = 0;
    if (id == 148) target = current - 1;
    if (id == 149) target = current + 1;
    if (id == 150) target = count - 1;
    if (target < 0 || target >= count || target == current) return;
    document->SetCurrentLayer(target, true, true, true);
}

// Sub-layer moves 153..156 on a layer that holds sub-layers; -1 stands for
// the layer itself.
void MoveCurrentSubLayer(DocumentWindow* document, int32_t id)
{
    const int32_t index = document->currentLayer;
    if (index < 0 || index >= document->layers.GetCount() || !document->layers[index]) return;
    LayerObject* layer = document->layers[index];
    if (!layer->HoldsSubLayers(false)) return;
    const int32_t count = layer->GetSubLayerCount();
    int32_t current = layer->GetCurrentSubLayer();
    if (current < -1 || current >= count) current = -1;
    int32_t target = -2;
    if (id == 153) target = 0;
    if (id == 154) target = current - 1;
    if (id == 155) target = current + 1;
    if (id == 156) target = count - 1;
    if (target < -1 || target >= count || target == current) return;
    document->SelectSubLayer(index, target);
}

} // namespace

bool RunLayerSwitchKey(int32_t commandId, DocumentWindow* document)
{
    if (commandId >= 147 && commandId <= 150) {
        if (document) MoveCurrentLayer(document, commandId);
        return true;
    }
    if (commandId >= 153 && commandId <= 156) {
        if (document) MoveCurrentSubLayer(document, commandId);
        return true;
    }
    return false;
}

bool ToggleLayerPanelSubLayers(LayerDialog* panel)
{
    if (!panel || !panel->ready) return false;
    // The same as a click on the panel's "サブレイヤー" box, which then shows
    // the new state: the path tools of the bound document read the flag, so
    // its pending edits are finished and its tool mode follows.
    panel->showSubLayers = !panel->showSubLayers;
    if (TQWin32DialogItemCheckBox* check = panel->subLayersCheck) {
        check->checked = panel->showSubLayers;
        if (check->controlHandle) {
            SendMessageW(check->controlHandle, BM_SETCHECK, panel->showSubLayers ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
    panel->UpdateList();
    panel->UpdateControls();
    if (DocumentWindow* bound = panel->document) {
        bound->FinishPendingEdits();
        bound->UpdateToolMode(-1);
    }
    return true;
}

int32_t ViewProcess::Execute(DocumentWindow* document)
{
    MainWindow* main = GetMainWindow();
    if (!main) return kCommandDone;
    if (commandId >= 32920 && commandId <= 32927) {
        TogglePalette(main, commandId - 32920);
        return kCommandDone;
    }
    switch (commandId) {
    case 32909:
        ToggleAllPalettes(main);
        break;
    case 32934:
        if (document) document->SetZoom(document->zoomStep + 1);
        break;
    case 32935:
        if (document) document->SetZoom(document->zoomStep - 1);
        break;
    case 32929:
        ToggleGrid(main, document);
        break;
    case 33222:
        // The active document's path overlays follow at once (path mode 4
        // while the view is off); the others at their next tool-mode update.
        main->showPaths = !main->showPaths;
        main->UpdateViewToolButtons();
        if (document) document->UpdateToolMode(-1);
        break;
    default:
        break;
    }
    return kCommandDone;
}

int32_t FilterCommandProcess::Execute(DocumentWindow* document)
{
    // The runner remembers the last filter and its settings: 32942 runs it
    // again with them, 33016 shows its dialog again first.
    MainWindow* main = GetMainWindow();
    if (!document || !main) return -1;
    return main->RunFilterProcess(document, nullptr, GetCommandId() == 33016);
}
