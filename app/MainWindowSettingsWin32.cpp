// MainWindow: the settings files Config.dat and Window.dat, and the
// preferences and new-image dialogs that edit the settings (see
// MainWindow.h).
#include "app/MainWindow.h"

#include <memory>
#include <new>

#include "app/EnvironmentDialogWin32.h"
#include "app/FileCreateDialogWin32.h"
#include "app/FileFormats.h"
#include "app/MainHeapWin32.h"
#include "app/MemoryLimits.h"
#include "app/SettingsFiles.h"
#include "app/ShellDialogsWin32.h"
#include "core/TQLog.h"
#include "core/io/TQSettingsFile.h"
#include "core/io/TQWin32File.h"

namespace {

// A base folder for work folders: an absolute path of a folder that exists.
bool IsUsableWorkFolderBase(const TQString& base)
{
    // A relative path would change its meaning with the current directory.
    if (!IsAbsolutePath(base)) return false;
    TQString path(base);
    if (!path.NullTerminate() || !path.data) return false;
    const DWORD attributes = GetFileAttributesA(path.data);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A frame rectangle worth taking: not larger than a window can be, and
// showing on one of the monitors there are now.
bool IsFrameRectOnScreen(const RECT& rect)
{
    // The edges come from a file and can hold any 32-bit value, so the difference is taken in 64
    // bits: left -2000000000 and right 2000000000 give 4000000000, which would overflow an
    // int32_t.
    const int64_t width = static_cast<int64_t>(rect.right) - rect.left;
    const int64_t height = static_cast<int64_t>(rect.bottom) - rect.top;
    if (width > 32767 || height > 32767) return false;
    // With MONITOR_DEFAULTTONULL the call gives null when the rectangle touches no monitor; a
    // partial overlap is enough to pass.
    return MonitorFromRect(&rect, MONITOR_DEFAULTTONULL) != nullptr;
}

TQString SystemTempFolder()
{
    return AddTrailingBackslash(QueryPath(GetTempDirectory));
}

// Config.dat through the settings-file keeper: a reader that takes the file
// whole or changes nothing, and the writer.
struct ConfigReadContext {
    // Belongs to the caller, ReadConfig, and has to live until configFile.Load returns.
    ProgramConfig* config;
    int32_t largestLimitMB;
};

bool ReadConfigInto(TQFile* file, void* context)
{
    // The context types of the two callbacks differ: the reader is handed a ConfigReadContext, the
    // writer the ProgramConfig itself. The casts are unchecked, so the calls to Load, Save and
    // KeepDefaults must pass the matching one.
    ConfigReadContext* c = static_cast<ConfigReadContext*>(context);
    return ReadConfigFile(file, c->config, c->largestLimitMB);
}

bool WriteConfigFrom(TQFile* file, void* context)
{
    return WriteConfigFile(file, *static_cast<const ProgramConfig*>(context));
}

} // namespace

// ---- Config.dat ---------------------------------------------------------------

void MainWindow::FillConfig(ProgramConfig* c)
{
    // FillConfig and TakeConfig mirror each other field by field. A setting added to one but not
    // to the other is lost either when saving or when loading.
    c->undoSteps = undoSteps;
    c->memoryLimitMB = memoryLimitMB;
    c->gridOn = grid.on;
    c->gridWidth = grid.width;
    c->gridHeight = grid.height;
    c->gridColor = grid.color;
    c->showPaths = showPaths;
    c->documentsMaximized = documentsMaximized;
    c->newWidth = newWidth;
    c->newHeight = newHeight;
    c->newCanvasColor = newCanvasColor;
    c->newTransparent = newTransparent;
    c->newLayerKind = newLayerKind;
    c->fillMode = fillMode;
    c->selectionBlur = selectionBlur;
    c->selectionShrink = selectionShrink;
    c->selectionExpand = selectionExpand;
    c->recentOpened = recentOpened;
    c->recentSaved = recentSaved;
    c->recentFolders = recentFolders;
    c->layerFileFolder = layerFileFolder;
    c->workFolderBase = workFolderBase;
}

void MainWindow::TakeConfig(const ProgramConfig& c)
{
    undoSteps = c.undoSteps;
    memoryLimitMB = c.memoryLimitMB;
    grid.on = c.gridOn;
    grid.width = c.gridWidth;
    grid.height = c.gridHeight;
    grid.color = c.gridColor;
    showPaths = c.showPaths;
    documentsMaximized = c.documentsMaximized;
    newWidth = c.newWidth;
    newHeight = c.newHeight;
    newCanvasColor = c.newCanvasColor;
    newTransparent = c.newTransparent;
    newLayerKind = c.newLayerKind;
    fillMode = c.fillMode;
    selectionBlur = c.selectionBlur;
    selectionShrink = c.selectionShrink;
    selectionExpand = c.selectionExpand;
    recentOpened = c.recentOpened;
    recentSaved = c.recentSaved;
    recentFolders = c.recentFolders;
    layerFileFolder = c.layerFileFolder;
    workFolderBase = c.workFolderBase;
}

bool MainWindow::ReadConfig()
{
    configFile.SetPath(configPath);
    ProgramConfig config;
    // The reader works on a copy that starts from the current members, so the members stay as they
    // are unless the whole load succeeds.
    FillConfig(&config);
    // The lists of the file replace the (empty) lists of the start.
    config.recentOpened.SetSize(0);
    config.recentSaved.SetSize(0);
    config.recentFolders.SetSize(0);
    ConfigReadContext context = {&config, largestMemoryLimitMB};
    const int32_t state = configFile.Load("MainWindow::ReadConfig", ReadConfigInto, &context);
    if (state != kSettingsFileRead) {
        // A refused file stays on disk until a setting changes: the writer's
        // bytes for the defaults now in place are what it is kept against.
        if (state == kSettingsFileRefused) {
            // Filled anew from the members, which a refused load has not touched, rather than from
            // config, which went through the reader and had its lists emptied.
            ProgramConfig defaults;
            FillConfig(&defaults);
            configFile.KeepDefaults(WriteConfigFrom, &defaults);
        }
        return false;
    }
    // This stores memoryLimitMB directly, without the clamp and the heap budget step of
    // SetMemoryLimit.
    TakeConfig(config);
    // Work folders are made and deleted below the base: only a folder that
    // exists, named by an absolute path, is taken.
    if (!workFolderBase.IsEmpty()) {
        if (IsUsableWorkFolderBase(workFolderBase)) {
            // The trailing backslash lets folder names be appended directly to the base.
            workFolderBase = AddTrailingBackslash(workFolderBase);
        } else {
            WriteLog("[MainWindow::ReadConfig]一時ディレクトリが使えないため既定のフォルダを使います。\n");
            // An empty base stands for the system's temporary folder, which is what
            // RunEnvironmentDialog then shows. The other settings are kept, and the read still
            // counts as successful.
            workFolderBase = TQString();
        }
    }
    return true;
}

bool MainWindow::WriteConfig()
{
    configFile.SetPath(configPath);
    ProgramConfig config;
    FillConfig(&config);
    if (!configFile.Save(WriteConfigFrom, &config)) {
        WriteLog("[MainWindow::WriteConfig]Config.datを保存できません。以前のファイルはそのままです。\n");
        return false;
    }
    return true;
}

// ---- Window.dat ---------------------------------------------------------------

bool MainWindow::ReadWindowPlacement()
{
    TQString path(windowPath);
    if (!path.NullTerminate() || !path.data) return false;
    TQWin32File* file = OpenWin32File(path.data, kTQFileShareRead);
    if (!file) return false;
    WindowPlacementData data;
    // The data starts from the current places, so whatever the reader leaves alone keeps its
    // present value.
    data.frame = mainRect;
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        data.tools[i] = toolPlacements[i].rect;
        data.visible[i] = toolPlacements[i].visible;
    }
    const bool ok = ReadWindowPlacementFile(file, &data);
    // Closed and deleted before the result is looked at, so that a failed read releases the file
    // too.
    file->Close(true);
    delete file;
    if (!ok) return false;
    // Only a frame rectangle that differs from the current one is tested. One that is off the
    // screen is dropped alone; the tool windows' places below are still taken.
    if (!SameRect(data.frame, mainRect)) {
        if (IsFrameRectOnScreen(data.frame)) {
            mainRect = data.frame;
        } else {
            WriteLog("[MainWindow::ReadWindowPlacement]画面の外の位置は使いません。\n");
        }
    }
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        toolPlacements[i].rect = data.tools[i];
        toolPlacements[i].visible = data.visible[i];
        toolShownWanted[i] = data.visible[i];
    }
    return true;
}

bool MainWindow::WriteWindowPlacement()
{
    // The frame's last normal rectangle, as the client rectangle the frame
    // is created with.
    if (handle && IsWindow(handle)) {
        RECT window = {0, 0, 0, 0};
        bool known = false;
        // While the frame is minimized or maximized, GetWindowRect would give that state's
        // rectangle, so the normal one is asked of GetWindowPlacement instead.
        if (!IsIconic(handle) && !IsZoomed(handle)) {
            known = GetWindowRect(handle, &window) != FALSE;
        } else {
            WINDOWPLACEMENT placement = {};
            placement.length = sizeof(placement);
            if (GetWindowPlacement(handle, &placement)) {
                // The normal position counts from the work area.
                window = placement.rcNormalPosition;
                MONITORINFO monitor = {};
                monitor.cbSize = sizeof(monitor);
                if (GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &monitor)) {
                    // Turns work-area coordinates into screen coordinates. With a 40 pixel taskbar
                    // at the top of the monitor, rcWork.top - rcMonitor.top is 40, and a normal
                    // top of 100 becomes 140. Without this step the frame would creep up by 40
                    // with each save and start.
                    OffsetRect(&window, monitor.rcWork.left - monitor.rcMonitor.left,
                               monitor.rcWork.top - monitor.rcMonitor.top);
                }
                known = true;
            }
        }
        if (known) {
            // Each inset is the signed distance from the client edge to the window edge, so
            // subtracting it gives the client rectangle: with left -8 and right 8, a window from
            // 100 to 900 gives a client area from 108 to 892. If the rectangle is not known,
            // mainRect keeps its earlier value and that is saved.
            mainRect = RECT{window.left - frameInsets.left, window.top - frameInsets.top,
                            window.right - frameInsets.right, window.bottom - frameInsets.bottom};
        }
    }
    WindowPlacementData data;
    data.frame = mainRect;
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        data.tools[i] = toolPlacements[i].rect;
        data.visible[i] = toolPlacements[i].visible;
    }
    TQSafeSave save;
    TQFile* file = save.Begin(windowPath);
    // The three steps run in order and stop at the first failure. Whichever one fails, the save is
    // abandoned.
    if (!file || !WriteWindowPlacementFile(file, data) || !save.Commit()) {
        save.Abandon();
        WriteLog("[MainWindow::WriteWindowPlacement]Window.datを保存できません。以前のファイルはそのままです。\n");
        return false;
    }
    return true;
}

// ---- preferences ------------------------------------------------------------------

void MainWindow::SetMemoryLimit(int32_t limitMB)
{
    // The lower bound comes first, and the upper one counts only if it is at least 64 itself, so
    // the result is never below 64. A limit of 32 becomes 64; 4000 becomes 2048 if the largest is
    // 2048, but stays 4000 if the largest is 0.
    if (limitMB < 64) limitMB = 64;
    if (limitMB > largestMemoryLimitMB && largestMemoryLimitMB >= 64) limitMB = largestMemoryLimitMB;
    memoryLimitMB = limitMB;
    // The heap refuses memory at its budget: it moves with the limit, or a
    // raised limit would fail allocations before any relief starts.
    if (heap) heap->SetBudget(HeapBudgetForLimit(limitMB));
}

void MainWindow::ApplyEnvironmentSettings(const EnvironmentSettings& chosen)
{
    // A step count outside 5 to 100 is ignored, not clamped. The member is set before the
    // broadcast, so a document that asks GetUndoLimit in response gets the new value.
    if (chosen.undoSteps != undoSteps && chosen.undoSteps >= 5 && chosen.undoSteps <= 100) {
        undoSteps = chosen.undoSteps;
        BroadcastToDocuments(DocumentBroadcast{0, 1, 0, nullptr});
    }
    if (chosen.memoryLimitMB != memoryLimitMB) {
        // The limit is set first, so that FreeMemory works with the new value.
        SetMemoryLimit(chosen.memoryLimitMB);
        FreeMemory(true);
    }
    bool gridChanged = false;
    // Like the undo steps, a grid size outside 4 to 5120 leaves the old size in place.
    if (chosen.gridWidth != grid.width && chosen.gridWidth >= 4 && chosen.gridWidth <= 5120) {
        grid.width = chosen.gridWidth;
        gridChanged = true;
    }
    if (chosen.gridHeight != grid.height && chosen.gridHeight >= 4 && chosen.gridHeight <= 5120) {
        grid.height = chosen.gridHeight;
        gridChanged = true;
    }
    // Compared with the alpha forced to opaque on both sides, because the dialog was given an
    // opaque colour. The stored alpha survives a change: 0x80FF0000 with 0xFF00FF00 chosen becomes
    // 0x8000FF00.
    const uint32_t chosenColor = chosen.gridColor | 0xFF000000u;
    if (chosenColor != (grid.color | 0xFF000000u)) {
        grid.color = (grid.color & 0xFF000000u) | (chosenColor & 0x00FFFFFFu);
        gridChanged = true;
    }
    const TQString temp = SystemTempFolder();
    // The temporary folder itself is stored as an empty base, so the setting follows the system's
    // folder instead of fixing today's path. A folder that is empty, relative or does not exist
    // clears the base as well.
    if (chosen.workFolder.length > 0 && !EqualsNoCase(chosen.workFolder, temp) &&
        IsUsableWorkFolderBase(chosen.workFolder)) {
        workFolderBase = AddTrailingBackslash(chosen.workFolder);
    } else {
        workFolderBase = TQString();
    }
    // One broadcast covers all grid changes of this call; while the global grid is off, none is
    // sent.
    if (gridChanged && grid.on) BroadcastToDocuments(DocumentBroadcast{0, 0, 0, nullptr});
}

void MainWindow::RunEnvironmentDialog()
{
    EnvironmentSettings start;
    start.undoSteps = undoSteps;
    start.memoryLimitMB = memoryLimitMB;
    start.gridWidth = grid.width;
    start.gridHeight = grid.height;
    start.gridColor = grid.color | 0xFF000000u;
    start.workFolder = workFolderBase.IsEmpty() ? QueryPath(GetTempDirectory) : workFolderBase;
    EnvironmentDialog dialog(instance, start, largestMemoryLimitMB);
    // The create info is owned here and lent to RunShellDialog as a raw pointer, so it has to
    // outlive that call.
    std::unique_ptr<TQWin32DialogWindowCreateInfo> info(dialog.MakeCreateInfo(this));
    if (!info) return;
    // A cancelled dialog changes nothing, since the values are applied only on OK.
    if (RunShellDialog(&dialog, info.get()) == TQ_DIALOG_RESULT_OK) ApplyEnvironmentSettings(dialog.values);
}

bool MainWindow::RunFileCreateDialog()
{
    NewImageSettings start;
    start.width = newWidth;
    start.height = newHeight;
    start.canvasColor = newCanvasColor;
    start.transparent = newTransparent;
    start.layerKind = newLayerKind;
    FileCreateDialog dialog(instance, start);
    std::unique_ptr<TQWin32DialogWindowCreateInfo> info(dialog.MakeCreateInfo(this));
    if (!info) return false;
    if (RunShellDialog(&dialog, info.get()) != TQ_DIALOG_RESULT_OK) return false;
    const NewImageSettings& chosen = dialog.values;
    // Each value is checked on its own: a width of 6000 with a height of 800 changes newHeight and
    // leaves newWidth as it was. The result is true all the same, as it only tells that OK was
    // chosen.
    if (chosen.width >= 1 && chosen.width <= 5120) newWidth = chosen.width;
    if (chosen.height >= 1 && chosen.height <= 5120) newHeight = chosen.height;
    // The canvas colour is replaced only if one was picked in the dialog, and is then made opaque.
    if (chosen.colorChosen) newCanvasColor = chosen.canvasColor | 0xFF000000u;
    newTransparent = chosen.transparent;
    if (chosen.layerKind >= 0 && chosen.layerKind <= 2) newLayerKind = chosen.layerKind;
    return true;
}
