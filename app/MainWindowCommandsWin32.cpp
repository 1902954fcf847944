// MainWindow: command routing, menu state, the keyboard table and the
// shell's small message handlers (see MainWindow.h).
#include "app/MainWindow.h"

#include <math.h>

#include <shellapi.h>

#include "app/AcceleratorFileWin32.h"
#include "app/CommandProcess.h"
#include "app/ProgramServicesWin32.h"
#include "app/processes/ExLayerProcess.h"
#include "app/processes/ProcessRunner.h"
#include "core/TQLog.h"
#include "docwindow/DocumentWindow.h"
#include "document/LayerObject.h"
#include "paths/commands/PathCommandProcess.h"
#include "win32/TQWin32ToolBar.h"

namespace {

// Priority of each category when a merged key chooses (higher wins).
const int32_t kCategoryPriority[kCategoryCount] = {3, 8, 6, 9, 7, 5, 0, 2, 4, 1, 10};

int32_t PriorityOf(int32_t category)
{
    return category >= 0 && category < kCategoryCount ? kCategoryPriority[category] : -1;
}

// What the enable tests read of the document.
struct DocumentFacts {
    LayerObject* layer = nullptr;  // the current layer
    bool pathLayer = false;
    bool pathActive = false;
    bool extended = false;
    int32_t pathMode = -1;
    int32_t layerCount = 0;
    int32_t current = -1;
    // The current sub-layer (-1: the layer itself) and the layer's sub-layers.
    int32_t subLayer = -1;
    int32_t subLayerCount = 0;
    bool holdsSubLayers = false;
};

DocumentFacts ReadFacts(DocumentWindow* document)
{
    DocumentFacts facts;
    if (!document) return facts;
    facts.layerCount = document->layers.GetCount();
    facts.current = document->currentLayer;
    if (facts.current >= 0 && facts.current < facts.layerCount) facts.layer = document->layers[facts.current];
    if (facts.layer) {
        facts.pathLayer = facts.layer->IsPathLayer(false);
        facts.extended = facts.layer->IsExtended(false);
        facts.holdsSubLayers = facts.layer->HoldsSubLayers(false);
        if (facts.holdsSubLayers) {
            facts.subLayerCount = facts.layer->GetSubLayerCount();
            const int32_t s = facts.layer->GetCurrentSubLayer();
            if (s >= 0 && facts.layer->GetSubLayer(s)) facts.subLayer = s;
        }
    }
    facts.pathActive = document->IsPathLayerActive(true);
    facts.pathMode = document->GetPathToolMode(-1);
    return facts;
}

bool InRange(int32_t id, int32_t first, int32_t last)
{
    return id >= first && id <= last;
}

// The current sub-layer can move up (33108) or down (33109, 33110) in the
// point-editing column of the path table.
bool SubLayerCanMove(const DocumentFacts& facts, int32_t id)
{
    if (!facts.holdsSubLayers || facts.subLayer < 0) return false;
    if (id == 33108) return facts.subLayer > 0;
    return facts.subLayer < facts.subLayerCount - 1;
}

// The path commands in the point-editing and fill modes (0 and 1), and in
// mode -1 for the sub-layer moves.
bool PathEnabledOnCurrentPath(DocumentWindow* d, const DocumentFacts& facts, int32_t id)
{
    if (id == 33127) return d->CanApplyBrushToPath();
    if (InRange(id, 33137, 33140)) return d->CanScalePathWidth(id);
    if (id == 33128 || id == 33129) return d->CanApplyColorToPath(id);
    if (InRange(id, 33197, 33203) || InRange(id, 33183, 33196)) return d->CanSetPathPressure(id);
    if (InRange(id, 33046, 33048)) return d->CanSetPathHandleType(id - 33046);
    if (id == 33055 || id == 33056) return d->CanSetPathSegmentType(id == 33056);
    if (id == 33087 || id == 33243) return d->CanShowPathSegment(id == 33087);
    if (id == 33088 || id == 33245) return d->CanShowWholePath(id == 33088);
    if (id == 33205) return true;
    if (id == 33097) return d->HasHiddenPaths();
    if (id == 33107) return d->CanMoveSubLayer(33107);
    if (InRange(id, 33108, 33110)) return SubLayerCanMove(facts, id);
    // Incomplete: the picked-part tests of 33030 (split) and 33142 (hide the
    // others) need the path selection record, which comes with the path
    // tools; until then both are off. 33038 (join) never applies here.
    if (id == 33030 || id == 33142 || id == 33038) return false;
    // 33040, 33112, 33250, 33028, 33132, 33130, 33131, the fills, 33034,
    // 33036, 33032, 33209, 33207, 33095 and 33211.
    return d->IsCurrentPathSelected();
}

// The path commands in the selection mode (2).
bool PathEnabledOnSelection(DocumentWindow* d, int32_t id)
{
    if (id == 33127) return d->CanApplyBrushToPathSelection();
    if (id == 33132) return d->CanGetBrushFromPathSelection();
    if (InRange(id, 33137, 33140)) return d->CanScalePathSelectionWidth(id);
    if (id == 33128 || id == 33129) return d->CanApplyColorToPathSelection(id);
    if (InRange(id, 33197, 33203) || InRange(id, 33183, 33196)) return d->CanSetPathSelectionPressure(id);
    if (InRange(id, 33046, 33048)) return d->CanSetPathSelectionHandleType(id - 33046);
    if (id == 33055 || id == 33056) return d->CanSetPathSelectionSegmentType(id == 33056);
    if (id == 33087 || id == 33243) return d->CanShowPathSelectionSegments(id == 33087);
    if (id == 33088 || id == 33245) return d->CanShowWholeSelectedPaths(id == 33088);
    if (InRange(id, 33061, 33065) || InRange(id, 33079, 33084) || id == 33034) return d->HasClosedPathInSelection();
    if (id == 33236 || id == 33239 || id == 33237 || id == 33241) return d->HasFilledPathInSelection();
    if (id == 33205) return true;
    if (id == 33030) return d->CanSplitPathSelection();
    if (id == 33142) return d->CanHideUnselectedPaths();
    if (id == 33097) return d->HasHiddenPaths();
    if (InRange(id, 33107, 33110)) return d->CanMovePathSelection(id);
    // Incomplete: 33040 (two neighbouring selected points), 33036 (an open
    // selected path) and 33038 (two open selected paths with selected ends)
    // need the path objects' points, which come with the path tools.
    if (id == 33040 || id == 33036 || id == 33038) return false;
    // 33112, 33250, 33028, 33130, 33131, 33032, 33209, 33207, 33095, 33211.
    return d->HasPathSelection(false);
}

bool PathEnabled(DocumentWindow* d, const DocumentFacts& facts, int32_t id)
{
    if (id == 33224 || id == 33230) return facts.pathLayer;
    switch (facts.pathMode) {
    case 0:
    case 1:
        return PathEnabledOnCurrentPath(d, facts, id);
    case 2:
        return PathEnabledOnSelection(d, id);
    case 3:
        if (id == 33095 || id == 33211) return d->HasPathSelection(false);
        if (id == 33142) return d->CanHideUnselectedPaths();
        if (id == 33097) return d->HasHiddenPaths();
        return false;
    case 4:
        return false;
    default:
        // No path mode: only the sub-layer moves of the point-editing column.
        return InRange(id, 33107, 33110) && PathEnabledOnCurrentPath(d, facts, id);
    }
}

// A transform is shown and one of its corners left its place at set-up.
bool TransformRegionMoved(DocumentWindow* d)
{
    if (!d->IsTransformShown()) return false;
    for (int32_t k = 0; k < 4; ++k) {
        if (fabs(d->transform.corners[k].x - d->transform.setupCorners[k].x) > 1e-6 ||
            fabs(d->transform.corners[k].y - d->transform.setupCorners[k].y) > 1e-6) {
            return true;
        }
    }
    return false;
}

void EnableItem(HMENU menu, int32_t id, bool on)
{
    EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

void CheckItem(HMENU menu, int32_t id, bool on)
{
    CheckMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

} // namespace

// ---- routing ----------------------------------------------------------------

int32_t MainWindow::ChooseMergedCommand(int32_t group, DocumentWindow* document, bool pathActive)
{
    CommandProcess* best = nullptr;
    int32_t bestId = 0, bestCategory = -1;
    for (int32_t i = 0; i < mergedKeys.GetCandidateCount(group); ++i) {
        const int32_t id = mergedKeys.GetCandidate(group, i);
        CommandProcess* process = commands.Find(id);
        if (!process) continue;
        const int32_t category = process->GetCategory();
        if (category >= kCategoryEdit && category <= kCategoryPath && !document) continue;
        if (pathActive && category == kCategoryPath) {
            best = process;
            bestId = id;
            bestCategory = category;
            break;
        }
        // A tie keeps the earlier candidate.
        if (!best || PriorityOf(category) > PriorityOf(bestCategory)) {
            best = process;
            bestId = id;
            bestCategory = category;
        }
    }
    if (!best) return 0;
    // A disabled choice does nothing; the other candidates are not tried.
    return IsCommandEnabled(document, bestCategory, bestId) ? bestId : 0;
}

int32_t MainWindow::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    int32_t id = LOWORD(wParam);
    DocumentWindow* document = GetActiveDocumentWindow();
    CommandProcess* process = nullptr;
    if (id >= kMergedKeyBase && id - kMergedKeyBase < mergedKeys.GetGroupCount()) {
        id = ChooseMergedCommand(id - kMergedKeyBase, document, document && document->IsPathLayerActive(true));
        if (id == 0) return 0;
        process = commands.Find(id);
    } else {
        process = commands.Find(id);
    }

    if (document) {
        // A command during a pointer drag is dropped.
        if (document->toolInProgress != -1) return 0;
        if ((!process || process->NeedsCommit()) && !FinishPendingEditsOf(document)) return 0;
    }

    int32_t result = kCommandNotHandled;
    if (process) {
        result = process->Execute(document);
    } else if (id >= 160 && id <= 199) {
        result = RunRecentCommand(id, document);
    }

    if (result == kCommandNotHandled) {
        // Quit and the version box are the frame's: the frame's default
        // handling would offer them to the active document first, whose own
        // handling closes the document (105) or shows the box over it.
        if (id == TQ_COMMAND_CLOSE) {
            SendMessageW(handle, WM_CLOSE, 0, 0);
            return 0;
        }
        if (id == TQ_COMMAND_ABOUT) {
            ShowAbout(103, 0, 0, 0);
            return 0;
        }
        return TQWin32MDIWindow::OnCommand(hwnd, MAKEWPARAM(id, HIWORD(wParam)), lParam);
    }
    if (result == kCommandDocumentChanged) document = GetActiveDocumentWindow();
    if (document && result != kCommandDoneNoRefresh) document->UpdateToolMode(-1);
    if (result > 0) ShowErrorMessage(result);
    return 0;
}

bool MainWindow::FinishPendingEditsOf(DocumentWindow* document)
{
    // A failed commit matters only while the transform is still floating:
    // a command must not run over lifted pixels.
    return document->FinishPendingEdits() || !document->IsTransformFloating();
}

// ---- enable table ---------------------------------------------------------

bool MainWindow::IsCommandEnabled(DocumentWindow* d, int32_t category, int32_t id)
{
    const DocumentFacts facts = ReadFacts(d);
    switch (category) {
    case kCategoryFile:
        if (id == 32808) return d && (d->modified || d->filePath.IsEmpty());
        if (id == 32807) return d != nullptr;
        if (id == 32884) {
            const int32_t kind = PeekClipboardKind();
            return kind != 0 && kind != 5 && kind != 6;
        }
        return true;
    case kCategoryEdit:
        if (!d) return false;
        if (id == 32830) return d->history.position < d->history.steps.GetCount();
        if (id == 32831) return d->history.position > 0;
        if (id == 33019) return d->history.CanRedraw();
        if (id == 32832 || id == 32833) return d->CanCopy();
        if (id == 32834) return d->CanPaste();
        if (id == 32881 || id == 32882) return !facts.pathActive && !facts.extended;
        return true;
    case kCategoryImage:
        return d != nullptr;
    case kCategoryLayer:
        if (!d) return false;
        if (id == kCommandAddSceneLayer || id == kCommandAddCameraLayer || id == kCommandAddModelLayer)
            return InternalExLayerProcess::MakesLayers(id);
        // The merge of the layers of the current one's group: only in a group.
        if (id == 33002) {
            LayerObject* target = facts.subLayer >= 0 ? facts.layer->GetSubLayer(facts.subLayer) : facts.layer;
            return target && target->GetGroupId() > 0;
        }
        if (facts.subLayer >= 0) {
            const int32_t n = facts.subLayerCount;
            if (id == 32775) return true;
            if (id == 32846 || id == 32847) return n > 1 && facts.subLayer != 0;
            if (id == 32848 || id == 32849 || id == 32855) return n > 1 && facts.subLayer != n - 1;
            if (id == 32864) return n > 1;
            return true;
        }
        if (id == 32775 || id == 32864) return facts.layerCount > 1;
        if (id == 32846 || id == 32847) return facts.layerCount > 1 && facts.current > 0;
        if (id == 32848 || id == 32849 || id == 32855) {
            return facts.layerCount > 1 && facts.current < facts.layerCount - 1;
        }
        return true;
    case kCategorySelect:
        if (!d || facts.extended) return false;
        if (id == 33060) return TransformRegionMoved(d);
        if (id == 33058) return d->IsTransformShown() && d->transform.hasPivot != 0;
        if (facts.pathActive) return false;
        if (id == 32818 || id == 32819 || id == 33012 || id == 33014 || id == 32817 || id == 32877 || id == 33021) {
            return d->CanCopy();
        }
        return true;
    case kCategoryFilter:
        if (!d) return false;
        // The runner keeps the last filter whose settings were stored.
        if (id == 32942 || id == 33016) return !facts.extended && processRunner && processRunner->GetLastFilterId() > 0;
        return true;
    case kCategoryPath:
        if (!d) return false;
        return PathEnabled(d, facts, id);
    case kCategoryTool:
        if (!d || !facts.pathActive) return true;
        return !(InRange(id, 508, 514) || id == 517);
    default:
        // View, window, help, and anything above the table.
        return true;
    }
}

int32_t MainWindow::OnInitMenuPopup(HWND, WPARAM wParam, LPARAM lParam)
{
    HMENU popup = reinterpret_cast<HMENU>(wParam);
    if (HIWORD(lParam)) return 1;  // the system menu
    int32_t position = LOWORD(lParam);
    DocumentWindow* document = GetActiveDocumentWindow();
    HMENU bar = handle ? GetMenu(handle) : nullptr;
    // Only the menus of the menu bar: their nested popups were set when
    // their menu opened.
    if (!bar || GetSubMenu(bar, position) != popup) return 1;
    int32_t category;
    if (!document) {
        static const int32_t kFrameMenuCategories[3] = {kCategoryFile, kCategoryView, kCategoryHelp};
        if (position > 2) return 1;
        category = kFrameMenuCategories[position];
    } else {
        // A maximised document puts its system menu first in the bar.
        const bool maximised = document->handle && IsZoomed(document->handle);
        if (maximised && position >= 1 && position <= 10) --position;
        category = position;
    }

    switch (category) {
    case kCategoryFile:
        for (int32_t id : {32808, 32807, 32884}) EnableItem(popup, id, IsCommandEnabled(document, category, id));
        if (RefreshRecentMenus(popup, document != nullptr) && handle) DrawMenuBar(handle);
        break;
    case kCategoryEdit:
        for (int32_t id : {32830, 32831, 33019, 32832, 32833, 32834, 32882, 32881, 33090, 33089}) {
            EnableItem(popup, id, IsCommandEnabled(document, category, id));
        }
        break;
    case kCategoryImage:
        // Only the plug-in items: the built-in ones are never grayed.
        EnablePluginMenuItems(popup, document, category);
        break;
    case kCategoryLayer:
        for (int32_t id : {32775, 32846, 32847, 32848, 32849, 32855, 32864, 33002}) {
            EnableItem(popup, id, IsCommandEnabled(document, category, id));
        }
        break;
    case kCategorySelect:
        for (int32_t id : {32814, 32818, 32819, 33012, 33014, 32817, 32874, 32877, 33021, 33060, 33058}) {
            EnableItem(popup, id, IsCommandEnabled(document, category, id));
        }
        break;
    case kCategoryFilter:
        for (int32_t id : {32942, 33016}) EnableItem(popup, id, IsCommandEnabled(document, category, id));
        EnablePluginMenuItems(popup, document, category);
        break;
    case kCategoryPath: {
        int32_t count = 0;
        const CommandNameEntry* paths = PathCommandProcess::GetCommands(&count);
        for (int32_t i = 0; i < count; ++i) {
            EnableItem(popup, paths[i].id, IsCommandEnabled(document, category, paths[i].id));
        }
        break;
    }
    case kCategoryView: {
        TakeClosedToolWindows();
        for (int32_t i = 0; i < kToolWindowCount; ++i) CheckItem(popup, 32920 + i, toolPlacements[i].visible);
        const bool gridShown = document && document->ownGrid ? document->gridOn : grid.on;
        CheckItem(popup, 32929, gridShown);
        CheckItem(popup, 33222, showPaths);
        break;
    }
    default:
        return 1;
    }
    return 0;
}

// ---- keyboard ---------------------------------------------------------------

void MainWindow::BuildAccelerators()
{
    DestroyAccelerators();
    mergedKeys.Clear();
    TQArray<ACCEL> working;
    if (!working.InsertRangeAt(0, accelerators.GetData(), accelerators.GetCount())) return;
    const int32_t count = mergedKeys.Build(working.GetData(), working.GetCount());
    if (count < 0) {
        mergedKeys.Clear();
        return;
    }
    if (CreateAccelerators(working.GetData(), count)) {
        // Both menus carry the texts, so that they are right whichever the
        // frame shows.
        const bool changed = UpdateMenuShortcuts(accelerators, frameMenu) | UpdateMenuShortcuts(accelerators, documentMenu);
        if (changed && handle) DrawMenuBar(handle);
    }
}

// ---- messages ---------------------------------------------------------------

void MainWindow::ShowErrorMessage(int32_t code)
{
    errors.Report(code);
}

void MainWindow::OpenFileAndReport(const char* path)
{
    const int32_t result = OpenDocumentByPath(path, -1);
    if (result == 0) {
        DocumentWindow* document = GetActiveDocumentWindow();
        if (document) document->UpdateToolMode(-1);
    } else if (result > 0) {
        errors.SetDetail(TQString(path));
        ShowErrorMessage(result);
    }
}

int32_t MainWindow::OnTimer(HWND, WPARAM wParam, LPARAM)
{
    if (wParam != 1) return 0;
    if (!handle || !IsWindowEnabled(handle)) return 0;
    DocumentWindow* document = GetActiveDocumentWindow();
    if (document) document->TimerTick();
    return 0;
}

int32_t MainWindow::OnCopyData(HWND, WPARAM, LPARAM lParam)
{
    char path[kHandOverBufferBytes];
    const int32_t read = ReadHandOverRecord(reinterpret_cast<const COPYDATASTRUCT*>(lParam), path);
    if (read < 0) return -1;
    if (read == 1) OpenFileAndReport(path);
    return 0;
}

void MainWindow::OnMenuChange(bool documentsOpen)
{
    TQWin32MDIWindow::OnMenuChange(documentsOpen);
    if (documentsOpen) {
        EnableCommand(32807, true);
        EnableCommand(32934, true);
        EnableCommand(32935, true);
        if (toolBar && toolBar->handle) SendMessageW(toolBar->handle, TB_CHECKBUTTON, 33222, MAKELONG(showPaths, 0));
    } else {
        ResetDocumentState();
    }
}

int32_t MainWindow::OnMouseMove(HWND, WPARAM, LPARAM)
{
    SetCursor(cursors[0]);
    return 0;
}
