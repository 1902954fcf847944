// MainWindow: the status-bar texts, the view buttons and the other services
// documents ask of the main window (see MainWindow.h).
#include "app/MainWindow.h"

#include "app/MainHeapWin32.h"
#include "app/MemoryLimits.h"
#include "app/StatusTextsWin32.h"
#include "app/processes/NameEditDialogWin32.h"
#include "docwindow/DocumentWindow.h"
#include "palettes/BrushListDialog.h"
#include "palettes/BrushParamDialog.h"
#include "palettes/ColorDialog.h"
#include "palettes/LayerDialog.h"
#include "palettes/ModeToolBar.h"
#include "palettes/ToolBarOptionsConversion.h"
#include "palettes/PreviewWindow.h"
#include "palettes/TextureListDialog.h"
#include "win32/TQWin32StatusBar.h"
#include "win32/TQWin32Tablet.h"
#include "win32/TQWin32ToolBar.h"

namespace {

// The text is taken by value because NullTerminate works on the string itself, and the caller's
// copy should not be touched.
void SetPart(TQWin32StatusBar* bar, int32_t part, TQString text)
{
    if (!bar || !text.NullTerminate()) return;
    // An empty string may have no data, so it is replaced by "", which clears the part.
    bar->SetText(text.GetData() ? text.GetData() : "", part, 0);
}

} // namespace

// ---- status bar ---------------------------------------------------------------

void MainWindow::ShowPointerStatus(const VMPoint* canvasPoint, const TQColor64* pixel)
{
    // A null point is passed on as a false flag with zeros for the coordinates, so it is never
    // dereferenced. The null pixel case is left to FormatPixelText.
    SetPart(statusBar, kStatusPointer,
            FormatPointerText(canvasPoint != nullptr, canvasPoint ? canvasPoint->x : 0, canvasPoint ? canvasPoint->y : 0));
    SetPart(statusBar, kStatusPixel, FormatPixelText(pixel));
}

void MainWindow::ShowZoomStatus(int32_t percent)
{
    SetPart(statusBar, kStatusZoom, FormatZoomText(percent));
}

void MainWindow::ShowSizeStatus(int32_t width, int32_t height)
{
    SetPart(statusBar, kStatusSize, FormatSizeText(width, height));
}

void MainWindow::ShowStatusText(int32_t part, const char* text)
{
    // The part comes from the caller, so it is checked here; an unknown part is ignored, and a
    // null text clears the part.
    if (part < 0 || part >= kStatusPartCount) return;
    SetPart(statusBar, part, TQString(text ? text : ""));
}

void MainWindow::UpdateViewToolButtons()
{
    if (!toolBar || !toolBar->handle) return;
    DocumentWindow* document = GetActiveDocumentWindow();
    // A document with a grid of its own decides the button by its gridOn; with no document, or one
    // that follows the global grid, grid.on does.
    const bool gridShown = document && document->ownGrid ? document->gridOn : grid.on;
    // TB_CHECKBUTTON takes the button's command id in wParam and the checked state in the low word
    // of lParam.
    SendMessageW(toolBar->handle, TB_CHECKBUTTON, 32929, MAKELONG(gridShown ? TRUE : FALSE, 0));
    SendMessageW(toolBar->handle, TB_CHECKBUTTON, 33222, MAKELONG(showPaths ? TRUE : FALSE, 0));
}

void MainWindow::ResetDocumentState()
{
    static const int32_t kDocumentButtons[] = {32808, 32807, 32832, 32833, 32834, 32830, 32831, 33019, 32934, 32935};
    for (int32_t id : kDocumentButtons) EnableCommand(id, false);
    if (toolBar && toolBar->handle) {
        // Set from the frame's own settings instead of through UpdateViewToolButtons, which would
        // follow the own grid of a document that is still active.
        SendMessageW(toolBar->handle, TB_CHECKBUTTON, 32929, MAKELONG(grid.on ? TRUE : FALSE, 0));
        SendMessageW(toolBar->handle, TB_CHECKBUTTON, 33222, MAKELONG(showPaths ? TRUE : FALSE, 0));
    }
    ShowPointerStatus(nullptr, nullptr);
    ShowSizeStatus(0, 0);
    ShowZoomStatus(0);
    ShowStatusText(kStatusLayer, "");
    LayerDialog* layers = GetLayerDialog();
    // Only a panel that holds a document is detached, so calling this again with no document shown
    // does not detach twice.
    if (layers && layers->document) layers->Detach();
    PreviewWindow* preview = GetPreviewWindow();
    if (preview && preview->document) preview->Detach();
}

// ---- memory ----------------------------------------------------------------------

int64_t MainWindow::GetMemoryLimit()
{
    // The setting is kept in megabytes, while callers get bytes.
    return MemoryLimitBytes(memoryLimitMB);
}

void MainWindow::ChangeUndoBusy(int32_t delta)
{
    // Callers add to the counter when they begin and subtract when they end. It is held at zero,
    // so a surplus -1 does not swallow the next +1: from 0, -1 and then +1 give 1, not 0.
    undoBusy += delta;
    if (undoBusy < 0) undoBusy = 0;
}

int32_t MainWindow::GetUndoLimit()
{
    return undoSteps;
}

// ---- frame ------------------------------------------------------------------------

void MainWindow::SetOpenMaximized(bool maximized)
{
    // FillConfig also copies this value, so the choice goes into Config.dat with the next save.
    documentsMaximized = maximized;
}

void MainWindow::EnableCommand(int32_t commandId, bool enabled)
{
    if (!toolBar || !toolBar->handle) return;
    SendMessageW(toolBar->handle, TB_ENABLEBUTTON, static_cast<WPARAM>(commandId), MAKELONG(enabled ? TRUE : FALSE, 0));
}

HCURSOR MainWindow::GetCursor(int32_t index)
{
    // An index out of range, or a cursor that is not there, falls back to the first cursor.
    if (index < 0 || index >= kCursorCount || !cursors[index]) return cursors[0];
    return cursors[index];
}

// ---- documents -----------------------------------------------------------------

DocumentWindow* MainWindow::GetActiveDocument()
{
    return GetActiveDocumentWindow();
}

bool MainWindow::IsDocumentWindow(HWND window)
{
    // A document is a direct child of the control window, and a handle with another parent is
    // turned away before the object lookup. The dynamic_cast then sorts out children of other
    // classes, and gives null for a handle without an object.
    if (!window || !control || GetParent(window) != control) return false;
    return dynamic_cast<DocumentWindow*>(TQWin32Window::FromHandle(window)) != nullptr;
}

void MainWindow::GetWorkFolderBase(TQString& out)
{
    // This calls the overload without arguments and copies its result, so it does not call itself.
    out = GetWorkFolderBase();
}

void MainWindow::GetGlobalGrid(GridSettings& out)
{
    out = grid;
}

ProcessThread* MainWindow::GetStrokeWorker()
{
    return worker;
}

uint32_t MainWindow::TakeStrokeSeed()
{
    return random.TakeStrokeSeed();
}

void MainWindow::SetRandomState(uint32_t state)
{
    // TakeStrokeSeed draws from the same generator, so the seeds taken after this follow from the
    // state set here.
    random.state = state;
}

// ---- tool windows -------------------------------------------------------------

int32_t MainWindow::GetCurrentTool()
{
    ModeToolBar* bar = GetModeToolBar();
    return bar ? bar->GetCurrentTool() : 0;
}

void MainWindow::SetCurrentTool(int32_t tool, bool force)
{
    ModeToolBar* bar = GetModeToolBar();
    // The active document goes along with the tool, and is null if none is open.
    if (bar) bar->SetTool(tool, force, GetActiveDocumentWindow());
}

void MainWindow::GetColors(uint32_t& active, uint32_t& other)
{
    ColorDialog* colors = GetColorDialog();
    if (!colors || !colors->IsReady()) {
        // Without a ready colour panel the base class answers. The qualified name is needed, as a
        // plain GetColors would call this method again without end.
        ShellServices::GetColors(active, other);
        return;
    }
    colors->GetColors(active, other);
}

void MainWindow::SetActiveColor(uint32_t argb)
{
    ColorDialog* colors = GetColorDialog();
    if (colors) colors->SetColor(argb);
}

void MainWindow::SetOtherColor(uint32_t argb)
{
    ColorDialog* colors = GetColorDialog();
    if (colors && colors->IsReady()) colors->SetBackColor(argb);
}

void MainWindow::LoadBrushSettings(const BrushObject& brush)
{
    BrushParamDialog* brushes = GetBrushParamDialog();
    if (brushes) brushes->LoadBrush(brush);
}

BrushTip* MainWindow::GetBrush(BrushObject& out)
{
    BrushParamDialog* brushes = GetBrushParamDialog();
    // Kind -1 asks the panel without naming a kind; GetBrushOfKind passes a particular one.
    // Without the panel the result is null and out is left as it was, so callers must test the
    // result before they use out.
    return brushes ? brushes->GetBrush(&out, -1) : nullptr;
}

BrushTip* MainWindow::GetTipForBrush(const BrushObject& brush)
{
    BrushParamDialog* brushes = GetBrushParamDialog();
    return brushes ? brushes->GetTipForBrush(brush) : nullptr;
}

BrushTip* MainWindow::GetBrushOfKind(BrushObject& out, int32_t kind)
{
    // Kind -2 is the path brush, which the frame holds itself and not the panel. Here out is
    // filled even if there is no panel to give a tip, in which case the result is null. Other
    // kinds go to the panel unchanged.
    if (kind == -2) {
        out = pathBrush;
        return GetTipForBrush(pathBrush);
    }
    BrushParamDialog* brushes = GetBrushParamDialog();
    return brushes ? brushes->GetBrush(&out, kind) : nullptr;
}

TQBitmapObject* MainWindow::FindPathPattern(uint32_t id)
{
    TextureListDialog* textures = GetTextureListDialog();
    TQBitmapObject* image = textures ? textures->FindTexture(static_cast<int32_t>(id)) : nullptr;
    // A texture wins over a brush pattern with the same id; the brush list is asked only if the
    // texture list is missing or has no match.
    if (image) return image;
    BrushListDialog* brushList = GetBrushListDialog();
    return brushList ? brushList->FindPattern(static_cast<int32_t>(id)) : nullptr;
}

BrushTip* MainWindow::GetOutlineTip()
{
    BrushParamDialog* brushes = GetBrushParamDialog();
    return brushes ? brushes->GetOutlineTip() : nullptr;
}

int32_t MainWindow::GetBrushSize()
{
    BrushParamDialog* brushes = GetBrushParamDialog();
    // The fallback is 1 and not 0, so that callers have a usable size without the panel.
    return brushes ? brushes->GetBrushSize() : 1;
}

void MainWindow::GetToolOptions(int32_t tool, int32_t barMode, ToolBarOptions& out)
{
    // Reset first, so that the caller gets the defaults, and not leftovers, when there is no tool
    // bar.
    out = ToolBarOptions();
    ModeToolBar* bar = GetModeToolBar();
    if (!bar) return;
    ConvertToolOptions(bar->options, tool, barMode, out);
}

void MainWindow::SetPathFillOptions(int32_t type, int32_t region)
{
    ModeToolBar* bar = GetModeToolBar();
    if (bar) bar->SetPathFillValues(type, region);
}

void MainWindow::SetGradientOptions(int32_t kind, int32_t opacityA, bool useBackColor, int32_t opacityB,
                                    bool reverse)
{
    ModeToolBar* bar = GetModeToolBar();
    if (!bar) return;
    bar->SetGradientKind(kind, true, -1);
    bar->SetGradientValues(opacityA, useBackColor, opacityB, reverse);
}

void MainWindow::GetTransformOptions(TransformOptions& out)
{
    out = TransformOptions();
    ModeToolBar* bar = GetModeToolBar();
    if (!bar) return;
    const ToolOptionValues& o = bar->options;
    // Some names differ between the two structures: brushSize becomes scaleBrushes, showLayers
    // becomes visibleLayers and snapGrid becomes gridSnap.
    out.bilinear = o.bilinear;
    out.antialias = o.transformAntialias;
    out.boundaryAlpha = o.boundaryAlpha;
    out.scaleBrushes = o.brushSize;
    out.visibleLayers = o.showLayers;
    out.gridSnap = o.snapGrid;
}

int32_t MainWindow::GetToolBarMode()
{
    ModeToolBar* bar = GetModeToolBar();
    return bar ? bar->GetMode() : 0;
}

void MainWindow::SetToolBarMode(int32_t mode)
{
    ModeToolBar* bar = GetModeToolBar();
    // Modes other than 0 to 2 are ignored. The field is written directly, so this by itself
    // neither switches the tool nor updates the bar's window.
    if (bar && mode >= 0 && mode <= 2) bar->state.mode = mode;
}

int32_t MainWindow::GetLastToolOfMode(int32_t mode)
{
    ModeToolBar* bar = GetModeToolBar();
    return bar ? bar->GetLastToolOfMode(mode) : 0;
}

HWND MainWindow::GetToolBarWindow()
{
    ModeToolBar* bar = GetModeToolBar();
    // The handle is given only while the bar has its tool buttons, so callers have to expect null
    // even when the bar exists.
    return bar && bar->HasToolButtons() ? bar->handle : nullptr;
}

int32_t MainWindow::GetBrushMode()
{
    BrushParamDialog* brushes = GetBrushParamDialog();
    return brushes ? brushes->GetSlot() : 0;
}

bool MainWindow::GetPressureOptions(bool& size, bool& density)
{
    BrushParamDialog* brushes = GetBrushParamDialog();
    // Both outputs are set in every case, to true without the panel. The result tells whether they
    // come from a ready panel or may be mere defaults.
    size = brushes ? brushes->IsSizeByPressure() : true;
    density = brushes ? brushes->IsDensityByPressure() : true;
    return brushes && brushes->IsReady();
}

bool MainWindow::IsPathViewOn()
{
    return showPaths;
}

bool MainWindow::AreSubLayersShown()
{
    LayerDialog* layers = GetLayerDialog();
    // Without the layer panel sub-layers count as shown, whereas IsShowCurrentPathOnly below
    // answers false without its bar; both defaults hide nothing.
    return !layers || layers->showSubLayers;
}

void MainWindow::ShowSubLayersInPanel()
{
    if (LayerDialog* layers = GetLayerDialog()) layers->ShowSubLayers();
}

bool MainWindow::IsShowCurrentPathOnly()
{
    ModeToolBar* bar = GetModeToolBar();
    return bar && bar->options.showCurrentPathOnly;
}

void MainWindow::SetTabletOffset(int32_t dx, int32_t dy)
{
    // Without a tablet the offset is dropped, not kept for later.
    if (!tablet) return;
    tablet->offsetX = dx;
    tablet->offsetY = dy;
}

void MainWindow::ResetTabletOffset()
{
    SetTabletOffset(0, 0);
}

void MainWindow::RefreshLayerPanel(DocumentWindow* document, bool controls)
{
    LayerDialog* layers = GetLayerDialog();
    // Any document may call this, but the panel is refreshed only for the one it is bound to, so a
    // document in the background cannot overwrite what is shown.
    if (layers && layers->document == document) layers->Refresh(document, controls);
}

void MainWindow::ShowDocumentInPanels(DocumentWindow* document)
{
    LayerDialog* layers = GetLayerDialog();
    // Each panel is bound only if it shows another document, so repeated calls for the same one do
    // no work. RefreshLayerPanel and RefreshPreview have an effect only after this binding.
    if (layers && layers->document != document) layers->Bind(document);
    PreviewWindow* preview = GetPreviewWindow();
    if (preview && preview->document != document) preview->Bind(document);
}

void MainWindow::RefreshPreview(DocumentWindow* document, const VMRect* rect, bool present, bool refit)
{
    PreviewWindow* preview = GetPreviewWindow();
    // The same rule as for the layer panel: a refresh from a document that the preview does not
    // show is ignored.
    if (preview && preview->document == document) preview->Refresh(document, rect, present, refit);
}

// ---- what the panels ask (the settings folder and the remembered
// rectangles are in MainWindowPalettesWin32.cpp) ---------------------------------

TQString MainWindow::AskName(TQWin32Window* centreOn, const char* initial, const char* title, int32_t minimum,
                            int32_t maximum)
{
    // The name-entry dialog; an empty text when it is cancelled.
    return ShowNameEditDialog(centreOn, initial, title, minimum, maximum);
}
