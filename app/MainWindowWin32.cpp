// MainWindow: construction, the creation steps and the teardown (see
// MainWindow.h).
#include "app/MainWindow.h"

#include <string.h>

#include <new>

#include "core/TQPlatform.h"

#include <shellapi.h>

#include "app/CommandTableBuilderWin32.h"
#include "app/AcceleratorFileWin32.h"
#include "app/DefaultAcceleratorsWin32.h"
#include "app/FileFormats.h"
#include "app/MainHeapWin32.h"
#include "app/MemoryLimits.h"
#include "app/ProgramSettingsWin32.h"
#include "app/ToolLayout.h"
#include "app/plugins/PluginUtilitiesWin32.h"
#include "app/processes/ProcessRunner.h"
#include "core/TQLog.h"
#include "core/TQMainHeap.h"
#include "core/io/TQWin32File.h"
#include "docwindow/DocumentWindow.h"
#include "document/ProcessThread.h"
#include "document/Tq2ImageLoader.h"
#include "document/Tq2ImageSaver.h"
#include "raster/geometry/TQVector.h"
#include "palettes/BrushListDialog.h"
#include "palettes/BrushParamDialog.h"
#include "palettes/ColorDialog.h"
#include "palettes/LayerDialog.h"
#include "palettes/ModeToolBar.h"
#include "palettes/PaletteDialog.h"
#include "palettes/PreviewWindow.h"
#include "palettes/TextureListDialog.h"
#include "app/processes/ExLayerProcess.h"
#include "palettes/CameraToolWindow.h"
#include "palettes/ModelToolWindow.h"
#include "resources/resource.h"
#include "win32/TQWin32Font.h"
#include "win32/TQWin32MessageBox.h"
#include "win32/TQWin32StatusBar.h"
#include "win32/TQWin32Tablet.h"
#include "win32/TQWin32ToolBar.h"

const wchar_t kMainWindowClass[] = L"tequo2 class";
const wchar_t kMainWindowTitle[] = L"てくお２";

namespace {

MainWindow* mainWindow = nullptr;

// The timer of the documents' periodic work.
const UINT_PTR kTimerId = 1;

// The cursor resources of table entries 1..10.
const int32_t kCursorResources[kCursorCount - 1] = {202, 205, 206, 204, 207, 203, 208, 209, 210, 211};

// The tool bar's buttons (0 a separator) and the status bar's right edges.
const int32_t kToolBarButtons[16] = {32773, 32776, 32808, 32807, 0,     32832, 32833, 32834,
                                     32830, 32831, 33019, 0,     32934, 32935, 32929, 33222};
const int32_t kStatusEdges[kStatusPartCount] = {92, 328, 408, 458, -1};

// Tool-window rectangles relative to the anchor, layouts 0 and 1.
const RECT kToolLayouts[2][kToolWindowCount] = {
    {{0, 0, 192, 189},
     {0, 216, 192, 502},
     {198, 165, 390, 358},
     {203, 391, 385, 491},
     {401, 5, 689, 115},
     {401, 153, 689, 290},
     {401, 327, 689, 507},
     {203, 5, 385, 133}},
    {{0, 160, 192, 349},
     {0, 376, 192, 662},
     {0, 689, 192, 882},
     {203, 461, 491, 561},
     {203, 0, 491, 180},
     {203, 217, 491, 424},
     {203, 598, 491, 874},
     {5, 0, 187, 128}},
};

// The least client height the preview is given when the default layout
// needs room in its column: still a picture to steer by.
const int32_t kPreviewLeastHeight = 64;

// The physical memory in MB, read once per process.
int64_t PhysicalMemoryMB()
{
    static int64_t size = -1;
    if (size < 0) {
        MEMORYSTATUSEX status;
        status.dwLength = sizeof(status);
        size = GlobalMemoryStatusEx(&status) ? static_cast<int64_t>(status.ullTotalPhys >> 20) : 0;
    }
    return size;
}

bool SystemWorkArea(RECT* area)
{
    return SystemParametersInfoW(SPI_GETWORKAREA, 0, area, 0) != FALSE;
}

WorkAreaFunction workAreaFunction = SystemWorkArea;

RECT QueryWorkArea()
{
    RECT work = {0, 0, 800, 600};
    if (!workAreaFunction(&work)) work = RECT{0, 0, 800, 600};
    return work;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

void SetWorkAreaFunction(WorkAreaFunction function)
{
    workAreaFunction = function ? function : SystemWorkArea;
}

MainWindow* GetMainWindow()
{
    return mainWindow;
}

void SetMainWindow(MainWindow* window)
{
    mainWindow = window;
}

MainWindow::MainWindow(HINSTANCE instance)
    : TQWin32MDIWindow(instance), toolBar(nullptr), statusBar(nullptr), tablet(nullptr), tabletEnabled(true),
      worker(nullptr), heap(nullptr), memoryLimitMB(512), largestMemoryLimitMB(2048), undoBusy(0), undoSteps(30),
      showPaths(true), documentsMaximized(false), newWidth(512), newHeight(512), newCanvasColor(0xFFFFFFFFu),
      newTransparent(true), newLayerKind(0), fillMode(0), selectionBlur(1), selectionShrink(1), selectionExpand(1),
      clipboardFormat(0), errors(ShowErrorBox, this), clipboardBlock(nullptr), cascade(0),
      processRunner(nullptr), processRunnerHost(nullptr), processOptions(nullptr), pluginHost(nullptr)
{
    exLayerFactory = nullptr;
    CreateProcessRunner();
    programFolder = QueryPath(GetModuleDirectory);
    settingsFolder = programFolder;
    pluginFolder = TQString::ConcatText(programFolder, "plugin\\");
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        toolWindows[i] = nullptr;
        toolPlacements[i].rect = RECT{1, 1, -1, -1};
        toolPlacements[i].visible = true;
        toolShownWanted[i] = true;
        defaultToolRects[i] = RECT{1, 1, -1, -1};
        toolPlacementDefault[i] = false;
    }
    mainRect = RECT{1, 1, -1, -1};
    for (int32_t i = 0; i < kCursorCount; ++i) cursors[i] = nullptr;
    random.state = GetTickCount();
    random.multiplier = RandomGenerator::kMultiplier;
    // The path code's fixed brush: the defaults, size 1, the first and the
    // third switch off.
    pathBrush.size = 1.0f;
    pathBrush.sizePressure = false;
    pathBrush.buildUp = false;
    // The path code's point-matching distance (the library keeps it).
    SetPointTolerance(0.5f);
    const MemoryLimits limits = ComputeMemoryLimits(PhysicalMemoryMB());
    largestMemoryLimitMB = limits.largestMB;
    memoryLimitMB = limits.limitMB;
}

MainWindow::~MainWindow()
{
    // What QueryDestroy did not release (a frame destroyed without asking).
    ReleaseOwned();
    DestroyProcessRunner();
    if (GetShellServices() == this) SetShellServices(nullptr);
}

void MainWindow::SetDefaultToolPlacements(const RECT& main)
{
    const int32_t layout = main.bottom - main.top >= 915 ? 1 : 0;
    const int32_t anchorX = main.right - (layout == 0 ? 698 : 500);
    const int32_t anchorY = main.top + (layout == 0 ? 52 : 57);
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        const RECT& offsets = kToolLayouts[layout][i];
        toolPlacements[i].rect = RECT{anchorX + offsets.left, anchorY + offsets.top, anchorX + offsets.right,
                                      anchorY + offsets.bottom};
        defaultToolRects[i] = toolPlacements[i].rect;
    }
}

void MainWindow::FitDefaultToolPlacements()
{
    ToolLayoutEntry entries[kToolWindowCount];
    bool any = false;
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        ToolLayoutEntry& e = entries[i];
        const RECT& slot = defaultToolRects[i];
        e.slot = ToolLayoutRect{slot.left, slot.top, slot.right, slot.bottom};
        e.width = slot.right - slot.left;
        e.height = slot.bottom - slot.top;
        e.leastHeight = e.height;
        e.fitted = false;
        TQWin32Window* tool = toolWindows[i];
        RECT frame;
        if (!toolPlacementDefault[i] || !tool || !tool->handle || !GetWindowRect(tool->handle, &frame)) continue;
        e.width = frame.right - frame.left;
        e.height = frame.bottom - frame.top;
        e.leastHeight = e.height;
        // A window the user may size may give up height to its least size:
        // its own limit, and for the preview (whose limit only holds while
        // the user drags) a small picture.
        if (GetWindowLongW(tool->handle, GWL_STYLE) & WS_THICKFRAME) {
            RECT client;
            GetClientRect(tool->handle, &client);
            const int32_t frameHeight = e.height - (client.bottom - client.top);
            const int32_t least = i == kToolPreview ? kPreviewLeastHeight : tool->minHeight;
            if (least >= 0) e.leastHeight = least + frameHeight < e.height ? least + frameHeight : e.height;
        }
        e.fitted = true;
        any = true;
    }
    if (!any) return;
    const RECT work = QueryWorkArea();
    ToolLayoutRect places[kToolWindowCount];
    FitToolLayout(entries, kToolWindowCount, ToolLayoutRect{work.left, work.top, work.right, work.bottom}, places);
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        if (!entries[i].fitted) continue;
        const RECT place = {places[i].left, places[i].top, places[i].right, places[i].bottom};
        RECT frame;
        GetWindowRect(toolWindows[i]->handle, &frame);
        if (!SameRect(place, frame)) {
            SetWindowPos(toolWindows[i]->handle, nullptr, place.left, place.top, place.right - place.left,
                         place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        toolPlacements[i].rect = place;
        toolPlacementDefault[i] = false;
    }
}

void MainWindow::PlaceExLayerToolWindow(TQWin32StandardWindow* window)
{
    RECT frame;
    if (!window || !window->handle || !GetWindowRect(window->handle, &frame)) return;
    if (window->placementRestored && MonitorFromRect(&frame, MONITOR_DEFAULTTONULL)) return;
    ToolLayoutRect tools[kToolWindowCount];
    int32_t count = 0;
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        TQWin32Window* tool = toolWindows[i];
        RECT r;
        if (!tool || !tool->handle || !IsWindowVisible(tool->handle) || !GetWindowRect(tool->handle, &r)) continue;
        tools[count++] = ToolLayoutRect{r.left, r.top, r.right, r.bottom};
    }
    ToolLayoutRect document = {0, 0, 0, 0};
    DocumentWindow* active = GetActiveDocumentWindow();
    RECT r;
    if (active && active->handle && IsWindowVisible(active->handle) && GetWindowRect(active->handle, &r))
        document = ToolLayoutRect{r.left, r.top, r.right, r.bottom};
    const RECT work = QueryWorkArea();
    const ToolLayoutRect place =
        PlaceBesideToolWindows(tools, count, &document, 1, frame.right - frame.left, frame.bottom - frame.top,
                               ToolLayoutRect{work.left, work.top, work.right, work.bottom}, 4);
    SetWindowPos(window->handle, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The place moved to is the one written back when it closes, and the
    // window keeps it from now on.
    window->UpdateGeometry();
    window->placementRestored = true;
}

bool MainWindow::PreCreate(TQWin32WindowCreateInfo* info)
{
    if (!TQWin32MDIWindow::PreCreate(info)) return false;
    // The work area, less the frame a window of this style draws around
    // its client area.
    const RECT work = QueryWorkArea();
    RECT framed = work;
    AdjustWindowRectEx(&framed, info->style, TRUE, info->exStyle);
    mainRect = RECT{2 * work.left - framed.left, 2 * work.top - framed.top, 2 * work.right - framed.right,
                    2 * work.bottom - framed.bottom};
    SetDefaultToolPlacements(mainRect);
    windowPath = TQString::ConcatText(settingsFolder, "Window.dat");
    ReadWindowPlacement();
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        toolPlacementDefault[i] = SameRect(toolPlacements[i].rect, defaultToolRects[i]);
    }
    info->rect = mainRect;
    info->rectIsWindowRect = false;
    return true;
}

bool MainWindow::PostCreate(TQWin32WindowCreateInfo* info)
{
    if (!TQWin32MDIWindow::PostCreate(info)) return false;
    SetShellServices(this);
    SetSizeLimits(320, 128, -1, -1, 0, 0);

    configPath = TQString::ConcatText(settingsFolder, "Config.dat");
    ReadConfig();

    cursors[0] = static_cast<HCURSOR>(LoadImageW(nullptr, MAKEINTRESOURCEW(32512), IMAGE_CURSOR, 0, 0,
                                                 LR_SHARED | LR_DEFAULTSIZE));
    for (int32_t i = 1; i < kCursorCount; ++i) {
        cursors[i] = static_cast<HCURSOR>(LoadImageW(instance, MAKEINTRESOURCEW(kCursorResources[i - 1]),
                                                     IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
    }
    clipboardFormat = RegisterClipboardFormatA("tequo2 clipboard data");

    heap = new (std::nothrow) MainHeap(HeapBudgetForLimit(memoryLimitMB));
    if (!heap) return false;
    heap->SetRelief(RelieveHeap, this);
    SetMainHeap(heap);

    ListFontFaceNames(&fontCache.faceNames);
    fontCache.defaultFaceIndex = ChooseDefaultFaceIndex(fontCache.faceNames);
    SetImeFontSource(&fontCache);

    RegisterImageFormat(new (std::nothrow) Tq2ImageLoader(), new (std::nothrow) Tq2ImageSaver());

    ExLayerProcess* ex[3] = {new (std::nothrow) InternalExLayerProcess(33259),
                             new (std::nothrow) InternalExLayerProcess(33260),
                             new (std::nothrow) InternalExLayerProcess(33256)};
    const bool built = ex[0] && ex[1] && ex[2] && AppendProgramCommands(commands, ex);
    for (int32_t i = 0; i < 3; ++i) {
        if (!ex[i]) continue;
        if (commands.Find(ex[i]->GetCommandId()) == ex[i]) {
            exLayerProcesses.Add(ex[i]);
        } else {
            delete ex[i];
        }
    }
    // Documents read their extended layers through the table from now on.
    delete exLayerFactory;
    exLayerFactory = new (std::nothrow) ExLayerProcessFactory(&exLayerProcesses);
    SetExtendedLayerFactory(exLayerFactory);
    if (!built) {
        WriteLog("[MainWindow::PostCreate]コマンドテーブルを作成できません。\n");
        return false;
    }

    // The plug-ins after the built-in commands: their ids follow them in
    // the table, and their items the built-in items of the menus.
    LoadPlugins();

    CreateTextureListDialog();
    CreateBrushParamDialog();
    toolWindows[kToolBrushList] = new (std::nothrow) BrushListDialog(instance, this);
    CreateColorDialog();
    CreatePaletteDialog();
    CreateLayerDialog();
    CreateModeToolBar();
    CreatePreviewWindow();
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        if (!toolWindows[i]) return false;
    }

    toolBar = new (std::nothrow) TQWin32ToolBar(instance);
    if (!toolBar) return false;
    {
        TQWin32ToolBarCreateInfo barInfo(IDB_TOOLBAR, 14, 16, kToolBarButtons, nullptr, nullptr);
        barInfo.parent = this;
        if (!toolBar->CreateAndShow(&barInfo)) {
            WriteLog("[MainWindow::PostCreate]ツールバーを作成できません。\n");
            return false;
        }
    }

    for (int32_t i = 0; i < exLayerProcesses.GetCount(); ++i) {
        if (!exLayerProcesses[i]->OpenToolWindow(handle)) {
            WriteLog("[MainWindow::PostCreate]拡張レイヤーのツールウィンドウを作成できません。\n");
        }
        TQWin32Window* modeless = exLayerProcesses[i]->GetToolWindowHandle();
        if (modeless) modelessDialogs.AddUnique(modeless);
    }

    statusBar = new (std::nothrow) TQWin32StatusBar(instance);
    if (!statusBar) return false;
    {
        TQWin32WindowCreateInfo barInfo;
        barInfo.parent = this;
        if (!statusBar->CreateAndShow(&barInfo)) {
            WriteLog("[MainWindow::PostCreate]ステータスバーを作成できません。\n");
            return false;
        }
        statusBar->SetParts(kStatusPartCount, kStatusEdges);
    }
    Relayout();
    ResetDocumentState();

    // The tablet can be switched off per user ("Tablet" = 0): a start without
    // a driver, or one that must not wait on the error box, loads nothing.
    tabletEnabled = IsTabletEnabled(kProgramRegistryRoot);
    if (!tabletEnabled) TQWin32Tablet::SetLoadingEnabled(false);
    tablet = new (std::nothrow) TQWin32Tablet();
    if (tablet && !tablet->Load(this)) {
        // A driver without a usable context is worth a word; no driver is not.
        if (tablet->libraryFound) {
            ShowMessageBox(this, true, "タブレットの初期化に失敗しました。\n筆圧は使用できません。", "エラー", -999, 0,
                           nullptr, nullptr, 1);
        }
        delete tablet;
        tablet = nullptr;
    }

    worker = new (std::nothrow) ProcessThread();
    if (worker && !worker->Create()) {
        WriteLog("[MainWindow::PostCreate]描画スレッドを作成できません。\n");
        delete worker;
        worker = nullptr;
    }

    random.Advance(10000);
    SetTimer(handle, kTimerId, 100, nullptr);

    acceleratorPath = TQString::ConcatText(settingsFolder, "Accelerator.dat");
    LoadAcceleratorTable(accelerators, acceleratorPath.GetData());
    BuildAccelerators();

    EnableMDISysAccel(false);
    DragAcceptFiles(handle, TRUE);
    return true;
}

void MainWindow::AfterShow()
{
    TQWin32MDIWindow::AfterShow();
    ShowToolWindows();
    char argument[260];
    if (GetCommandLineArgument(argument)) OpenFileAndReport(argument);
}

void MainWindow::ShowToolWindows()
{
    // The tool windows' own windows come up once the frame is shown, so
    // that they lie above it: owned windows made before their owner is
    // shown can end up under it where no window manager restacks them.
    if (ModeToolBar* bar = GetModeToolBar()) {
        if (!bar->handle) {
            bar->CreatePalette(this, GetToolWindowRect(kToolModeToolBar), toolPlacements[kToolModeToolBar].visible);
        }
    }
    // The texture list comes before the brush settings (their default
    // pattern is its first texture).
    CreateListPalette(kToolTextureList);
    if (BrushParamDialog* brushes = GetBrushParamDialog()) {
        if (!brushes->handle) {
            brushes->CreatePalette(this, GetToolWindowRect(kToolBrushParam), toolPlacements[kToolBrushParam].visible);
        }
    }
    CreateListPalette(kToolBrushList);
    if (ColorDialog* colors = GetColorDialog()) {
        if (!colors->handle) {
            colors->CreatePalette(this, GetToolWindowRect(kToolColor), toolPlacements[kToolColor].visible);
        }
    }
    CreateListPalette(kToolPalette);
    // Every tool window exists now: the ones at their default places move
    // to where they fit.
    FitDefaultToolPlacements();
    // Showing a tool window activates it; the keyboard belongs to the frame
    // (its shortcuts must work right after the start).
    if (handle && IsWindowVisible(handle)) SetActiveWindow(handle);
    KeepToolWindowsAbove();
}

LRESULT MainWindow::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == handle && message == WM_TIMER && wParam == kTimerId) KeepToolWindowsAbove();
    if (hwnd == handle && HandlePluginUtilityMessage(message, wParam, lParam)) return 0;
    return TQWin32MDIWindow::HandleMessage(hwnd, message, wParam, lParam);
}

bool MainWindow::KeepToolWindowsAbove()
{
    // Only while the frame takes the input: with a modal window up (the
    // frame disabled) or another program in front, the tool windows stay
    // where they are.
    if (!handle || !IsWindowVisible(handle) || !IsWindowEnabled(handle) || GetActiveWindow() != handle) return false;
    auto isToolWindow = [this](HWND window) {
        for (TQWin32Window* tool : toolWindows) {
            if (tool && tool->handle == window) return IsWindowVisible(window) != FALSE;
        }
        // The extended layers' tool windows are the frame's tool windows
        // too (the camera and model layers').
        for (int32_t i = 0; i < exLayerProcesses.GetCount(); ++i) {
            InternalExLayerProcess* process = dynamic_cast<InternalExLayerProcess*>(exLayerProcesses[i]);
            if (!process) continue;
            if ((process->cameraWindow && process->cameraWindow->handle == window) ||
                (process->modelWindow && process->modelWindow->handle == window))
                return IsWindowVisible(window) != FALSE;
        }
        return false;
    };
    bool under = false;
    for (HWND window = GetWindow(handle, GW_HWNDNEXT); window && !under; window = GetWindow(window, GW_HWNDNEXT)) {
        under = isToolWindow(window);
    }
    if (!under) return false;
    // Raised from the bottom up, so that they keep their order among
    // themselves; each raised to the top (a place between the frame and the
    // window above it would not reach the display's stacking under Wine).
    const int32_t most = kToolWindowCount + kExLayerToolWindowCount;
    HWND raise[most];
    int32_t count = 0;
    for (HWND window = GetWindow(handle, GW_HWNDLAST); window && count < most;
         window = GetWindow(window, GW_HWNDPREV)) {
        if (isToolWindow(window)) raise[count++] = window;
    }
    for (int32_t i = 0; i < count; ++i) {
        SetWindowPos(raise[i], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
    return true;
}

bool MainWindow::QueryDestroy()
{
    if (!CloseAllDocuments()) return false;
    WriteConfig();
    if (handle) {
        DragAcceptFiles(handle, FALSE);
        KillTimer(handle, kTimerId);
    }
    ReleaseOwned();
    return true;
}

void MainWindow::ReleaseOwned()
{
    // The worker stops before anything it could still draw into goes.
    delete worker;
    worker = nullptr;
    delete tablet;
    tablet = nullptr;
    if (statusBar) {
        if (statusBar->handle && IsWindow(statusBar->handle)) DestroyWindow(statusBar->handle);
        delete statusBar;
        statusBar = nullptr;
    }
    if (toolBar) {
        if (toolBar->handle && IsWindow(toolBar->handle)) DestroyWindow(toolBar->handle);
        delete toolBar;
        toolBar = nullptr;
    }
    DestroyToolWindows();
    for (int32_t i = 0; i < exLayerProcesses.GetCount(); ++i) {
        TQWin32Window* modeless = exLayerProcesses[i]->GetToolWindowHandle();
        if (modeless) modelessDialogs.RemoveValue(modeless);
        exLayerProcesses[i]->CloseToolWindow();
    }
    if (GetExtendedLayerFactory() == exLayerFactory) SetExtendedLayerFactory(nullptr);
    delete exLayerFactory;
    exLayerFactory = nullptr;
    exLayerProcesses.SetSize(0);
    // The command table owns the extended-layer processes.
    commands.Clear();
    for (int32_t i = 0; i < savers.GetCount(); ++i) delete savers[i];
    savers.SetSize(0);
    for (int32_t i = 0; i < loaders.GetCount(); ++i) delete loaders[i];
    loaders.SetSize(0);
    // The libraries go after every adapter over them.
    UnloadPlugins();
    if (processRunner) processRunner->ClearLastFilterSettings();
    if (GetImeFontSource() == &fontCache) SetImeFontSource(nullptr);
    fontCache.Clear();
    fontCache.faceNames.SetSize(0);
    if (clipboardBlock) {
        GlobalFree(clipboardBlock);
        clipboardBlock = nullptr;
    }
    if (heap) {
        if (GetMainHeap() == heap) SetMainHeap(nullptr);
        delete heap;
        heap = nullptr;
    }
}

void MainWindow::DestroyToolWindows()
{
    // In the order 7 preview, 0 tool options, 6 layers, 3 palette, 2 colour,
    // 4 brush list, 1 brush settings, 5 texture list.
    static const int32_t kOrder[kToolWindowCount] = {7, 0, 6, 3, 2, 4, 1, 5};
    // What the close boxes hid counts before the windows go.
    TakeClosedToolWindows();
    for (int32_t k = 0; k < kToolWindowCount; ++k) {
        TQWin32Window*& window = toolWindows[kOrder[k]];
        if (!window) continue;
        if (window->handle && IsWindow(window->handle)) DestroyWindow(window->handle);
        delete window;
        window = nullptr;
    }
}

void MainWindow::OnPostDestroy()
{
    WriteWindowPlacement();
    TQWin32MDIWindow::OnPostDestroy();
}

// ---- tool windows -----------------------------------------------------------

TQWin32Window* MainWindow::GetToolWindow(int32_t index)
{
    if (index < 0 || index >= kToolWindowCount) return nullptr;
    return toolWindows[index];
}

ModeToolBar* MainWindow::GetModeToolBar()
{
    return static_cast<ModeToolBar*>(toolWindows[kToolModeToolBar]);
}

BrushParamDialog* MainWindow::GetBrushParamDialog()
{
    return static_cast<BrushParamDialog*>(toolWindows[kToolBrushParam]);
}

ColorDialog* MainWindow::GetColorDialog()
{
    return static_cast<ColorDialog*>(toolWindows[kToolColor]);
}

PaletteDialog* MainWindow::GetPaletteDialog()
{
    return static_cast<PaletteDialog*>(toolWindows[kToolPalette]);
}

BrushListDialog* MainWindow::GetBrushListDialog()
{
    return static_cast<BrushListDialog*>(toolWindows[kToolBrushList]);
}

TextureListDialog* MainWindow::GetTextureListDialog()
{
    return static_cast<TextureListDialog*>(toolWindows[kToolTextureList]);
}

LayerDialog* MainWindow::GetLayerDialog()
{
    return static_cast<LayerDialog*>(toolWindows[kToolLayer]);
}

PreviewWindow* MainWindow::GetPreviewWindow()
{
    return static_cast<PreviewWindow*>(toolWindows[kToolPreview]);
}

// The builders make the tool window objects. The layer panel and the
// preview come up here at their placement; the others make their windows
// once the frame is shown (ShowToolWindows).

ModeToolBar* MainWindow::CreateModeToolBar()
{
    ModeToolBar* window = new (std::nothrow) ModeToolBar(instance, this);
    toolWindows[kToolModeToolBar] = window;
    // Its window comes in AfterShow; a window that cannot come up leaves
    // the object, which answers the defaults.
    return window;
}

BrushParamDialog* MainWindow::CreateBrushParamDialog()
{
    BrushParamDialog* window = new (std::nothrow) BrushParamDialog(instance, this);
    toolWindows[kToolBrushParam] = window;
    return window;
}

ColorDialog* MainWindow::CreateColorDialog()
{
    ColorDialog* window = new (std::nothrow) ColorDialog(instance, this);
    toolWindows[kToolColor] = window;
    return window;
}

PaletteDialog* MainWindow::CreatePaletteDialog()
{
    PaletteDialog* window = new (std::nothrow) PaletteDialog(instance, this);
    toolWindows[kToolPalette] = window;
    return window;
}

TextureListDialog* MainWindow::CreateTextureListDialog()
{
    TextureListDialog* window = new (std::nothrow) TextureListDialog(instance, this);
    toolWindows[kToolTextureList] = window;
    return window;
}

LayerDialog* MainWindow::CreateLayerDialog()
{
    LayerDialog* window = new (std::nothrow) LayerDialog(instance, this);
    toolWindows[kToolLayer] = window;
    // A panel that did not come up stays an object without a window: its
    // operations then do nothing.
    if (window && !window->CreatePanel(this, toolPlacements[kToolLayer].rect, toolPlacements[kToolLayer].visible)) {
        WriteLog("[MainWindow::CreateLayerDialog]レイヤーウィンドウを作成できません。\n");
    }
    return window;
}

PreviewWindow* MainWindow::CreatePreviewWindow()
{
    PreviewWindow* window = new (std::nothrow) PreviewWindow(instance, this);
    toolWindows[kToolPreview] = window;
    if (window &&
        !window->CreatePreview(this, toolPlacements[kToolPreview].rect, toolPlacements[kToolPreview].visible)) {
        WriteLog("[MainWindow::CreatePreviewWindow]プレビューウィンドウを作成できません。\n");
    }
    return window;
}

// ---- lookups ---------------------------------------------------------------

ExLayerProcess* MainWindow::FindExLayerProcess(uint32_t tag)
{
    for (int32_t i = 0; i < exLayerProcesses.GetCount(); ++i) {
        if (exLayerProcesses[i] && exLayerProcesses[i]->GetLayerTag() == tag) return exLayerProcesses[i];
    }
    return nullptr;
}

TQWin32FontObject* MainWindow::FindFontObject(const TQString& description)
{
    TQImeFontLock lock;
    for (int32_t i = 0; i < fontCache.fonts.GetCount(); ++i) {
        TQWin32FontObject* font = fontCache.fonts[i];
        if (font && font->GetName() == description) return font;
    }
    return nullptr;
}

CommandProcess* MainWindow::FindCommandProcess(int32_t commandId)
{
    return commands.Find(commandId);
}

TQString MainWindow::GetWorkFolderBase()
{
    // Work folders are made and deleted below the base: a base that is gone
    // (or was never an absolute folder) gives the system's temporary folder.
    if (!workFolderBase.IsEmpty() && IsAbsolutePath(workFolderBase)) {
        TQString base(workFolderBase);
        if (base.NullTerminate() && base.data) {
            const DWORD attributes = GetFileAttributesA(base.data);
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return workFolderBase;
        }
    }
    return QueryPath(GetTempDirectory);
}

DocumentWindow* MainWindow::GetActiveDocumentWindow()
{
    TQWin32Window* active = TQWin32MDIWindow::GetActiveDocument();
    return active ? dynamic_cast<DocumentWindow*>(active) : nullptr;
}

void MainWindow::RefreshActiveDocument(int32_t mode, int32_t flag)
{
    DocumentWindow* document = GetActiveDocumentWindow();
    if (!document) return;
    switch (mode) {
    case 0:
        document->EndLayerObjectTool(false);
        document->BeginLayerObjectTool(false);
        break;
    case 1: {
        const VMRect canvas(0, 0, document->width, document->height);
        if (document->CompositeLayers(canvas, false, false, false) <= 0) {
            VMRect view;
            document->RenderView(&view, canvas, true, true, true, false, true);
        }
        break;
    }
    case 2:
        if (flag != 0) document->UpdateViewLayout();
        if (document->handle) InvalidateRect(document->handle, nullptr, FALSE);
        break;
    default:
        break;
    }
}

void MainWindow::ShowErrorBox(void* context, const char* text, const char* caption)
{
    MainWindow* window = static_cast<MainWindow*>(context);
    ShowMessageBox(window, true, text, caption, -999, 0, nullptr, nullptr, 1);
}
