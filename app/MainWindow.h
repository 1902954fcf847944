// MainWindow: the multiple-document frame of the program and the owner of
// everything that is not a document: the command table, the loaders and
// savers, the tool windows, the tool bar and the status bar, the pen
// tablet, the stroke worker, the program heap, the settings, the keyboard
// table and the random generator. One object exists per run: WinMain makes
// it, creates the frame and deletes it after the message loop.
//
// Documents reach it through ShellServices (docwindow/ShellServices.h),
// which MainWindow implements; everything else of the program reaches it
// through GetMainWindow().
//
// One class over several files:
//   MainWindowWin32.cpp          construction, creation steps and teardown
//   MainWindowCommandsWin32.cpp  command routing, menu state, keys, shell
//                                messages (timer, hand-over, menu switch)
//   MainWindowDocumentsWin32.cpp new documents and their windows, loading
//                                and saving through loaders and savers,
//                                the save question
//   MainWindowFilesWin32.cpp     the format registry, recent lists, opening
//                                by path, dropped files and batch
//                                conversion of a folder
//   MainWindowDialogsWin32.cpp   the open and save dialogs
//   MainWindowSettingsWin32.cpp  Config.dat, Window.dat, the preferences
//                                and new-image dialogs' settings
//   MainWindowMemoryWin32.cpp    memory relief and broadcasts to documents
//   MainWindowStatusWin32.cpp    status-bar texts, view buttons and the
//                                other services documents ask for
//   MainWindowPluginsWin32.cpp   the plug-in host: plugin.ini's libraries
//                                loaded, registered and unloaded
//
// User-interface thread only, except the program heap (MainHeapWin32.h).
#pragma once

#include <stdint.h>

#include <string>

#include "app/CommandTable.h"
#include "app/ErrorMessages.h"
#include "app/MergedKeys.h"
#include "app/RandomGenerator.h"
#include "core/containers/TQArray.h"
#include "core/text/TQString.h"
#include "docwindow/ShellServices.h"
#include "palettes/PaletteHost.h"
#include "document/BrushObject.h"
#include "palettes/PaletteSettingsFile.h"
#include "palettes/PanelHost.h"
#include "win32/TQImeFont.h"
#include "win32/TQWin32MDIWindow.h"

class BrushListDialog;
class BrushParamDialog;
class ColorDialog;
class CommandProcess;
class DocumentWindow;
class ExLayerProcess;
class ExtendedLayerFactory;
class FilterProcess;
class ImageProcess;
class LayerProcess;
class ProcessOptionStore;
class ProcessRunner;
class ProcessRunnerHost;
struct EnvironmentSettings;  // the preferences dialog's values (EnvironmentDialogWin32.h)
struct ProgramConfig;        // the settings as Config.dat keeps them (SettingsFiles.h)
class FileImageLoader;
class FileImageSaver;
class LayerDialog;
class MainHeap;
class ModeToolBar;
class PaletteDialog;
class PluginHost;
struct PluginMenuGroup;      // a group's plug-in menu items (app/plugins/PluginHost.h)
class PreviewWindow;
class ProcessThread;
class TextureListDialog;
class TQBitmap;
class TQWin32StatusBar;
class TQWin32Tablet;
class TQWin32ToolBar;

// Where a tool window sits: its last window rectangle (screen, left, top,
// right, bottom; (1, 1, -1, -1) means none) and whether it is shown.
struct ToolWindowPlacement {
    RECT rect;
    bool visible;
};

// What BroadcastToDocuments delivers: mode 0 every document, 1 every
// document but the excepted one and the modified ones, 2 every document but
// the excepted one; the request (the document's broadcast types) and its
// argument.
struct DocumentBroadcast {
    int32_t mode;
    int32_t request;
    int32_t argument;
    DocumentWindow* except;
};

// Whether a broadcast reaches a document: mode 0 every one; 1 not the
// excepted one and no modified one; 2 not the excepted one.
bool BroadcastSelects(const DocumentBroadcast& broadcast, const DocumentWindow* document);

// The frame window's class and caption.
extern const wchar_t kMainWindowClass[];
extern const wchar_t kMainWindowTitle[];

// Tool windows, by index (the placement table, View command 32920 + index).
enum : int32_t {
    kToolModeToolBar = 0,
    kToolBrushParam = 1,
    kToolColor = 2,
    kToolPalette = 3,
    kToolBrushList = 4,
    kToolTextureList = 5,
    kToolLayer = 6,
    kToolPreview = 7,
    kToolWindowCount = 8,
};

// Status-bar parts.
enum : int32_t {
    kStatusPointer = 0,
    kStatusPixel = 1,
    kStatusSize = 2,
    kStatusZoom = 3,
    kStatusLayer = 4,
    kStatusPartCount = 5,
};

const int32_t kCursorCount = 11;

class MainWindow : public TQWin32MDIWindow, public ShellServices, public PaletteHost, public PanelHost {
public:
    // ==== MainWindowWin32.cpp: construction, creation and teardown ===========

    explicit MainWindow(HINSTANCE instance);
    ~MainWindow() override;

    int32_t OnMouseMove(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnDropFiles(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnInitMenuPopup(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnTimer(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnCopyData(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The work area less the frame, the tool windows' default places, the
    // stored placements; then the frame's own step.
    bool PreCreate(TQWin32WindowCreateInfo* info) override;
    // The MDI client, the settings, cursors, clipboard format, heap, the
    // native format, the command table, tool windows, tool bar, status bar,
    // tablet, stroke worker, timer and keyboard table.
    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    // Opens the document named on the command line.
    void AfterShow() override;
    // Closes every document (false at the first refusal: nothing else
    // changes), then stops and releases everything PostCreate made.
    bool QueryDestroy() override;
    void OnPostDestroy() override;
    void OnMenuChange(bool documentsOpen) override;
    // Cascade and tile in the part of the client that the tool windows
    // leave free (ToolLayout.h), the minimised documents left as they are.
    void Cascade() override;
    void Tile() override;
    TQWin32MDIDocumentCreateInfo* NewDocumentInfo() override;

    // ---- virtual operations appended, in slot order ----------------------

    // A create info titled "無題" for a document built elsewhere; null only
    // for a null document.
    virtual TQWin32MDIDocumentCreateInfo* WrapDocumentInfo(DocumentWindow* document);
    // LoadDocument (not detached), then a create info titled with the path's
    // file name; null with *error set when the file could not be read.
    virtual TQWin32MDIDocumentCreateInfo* OpenDocumentInfo(int32_t* error, const char* path, int32_t loader);
    // A new document filled from the clipboard, titled "無題"; null when the
    // clipboard holds nothing usable.
    virtual TQWin32MDIDocumentCreateInfo* ClipboardDocumentInfo();
    // Lets the document finish its pending edits before a command; false
    // when a floating transform could not be committed and is still
    // pending (the command then does not run over it).
    virtual bool FinishPendingEditsOf(DocumentWindow* document);

    // The windows of the tool-option bar, the brush settings and the colour
    // palette, once the frame is shown (AfterShow's first step); the frame
    // keeps the keyboard.
    void ShowToolWindows();
    // The tool window of an index, null outside 0..7.
    TQWin32Window* GetToolWindow(int32_t index);
    // Raises the shown tool windows over the frame again when the frame, the
    // active and enabled window, lies over one of them (true when it did).
    // Windows keeps owned windows above their owner; Wine can raise the
    // frame over them on activation without telling it, so the frame's
    // timer calls this too.
    bool KeepToolWindowsAbove();
    ModeToolBar* GetModeToolBar();
    BrushParamDialog* GetBrushParamDialog() override;
    ColorDialog* GetColorDialog() override;
    PaletteDialog* GetPaletteDialog();
    BrushListDialog* GetBrushListDialog() override;
    TextureListDialog* GetTextureListDialog();
    LayerDialog* GetLayerDialog();
    PreviewWindow* GetPreviewWindow();

    // Builders of the tool windows, each at its placement.
    ModeToolBar* CreateModeToolBar();
    BrushParamDialog* CreateBrushParamDialog();
    ColorDialog* CreateColorDialog();
    PaletteDialog* CreatePaletteDialog();
    TextureListDialog* CreateTextureListDialog();
    LayerDialog* CreateLayerDialog();
    PreviewWindow* CreatePreviewWindow();

    // The first extended-layer process whose layer tag is tag, or null.
    ExLayerProcess* FindExLayerProcess(uint32_t tag);
    // The first process of the command table with the id, or null.
    CommandProcess* FindCommandProcess(int32_t commandId);
    // The first cached font object whose name (its description text) is
    // the description, or null; callers make a missing one and add it to
    // the cache (fontCache, also the text editor's font source).
    TQWin32FontObject* FindFontObject(const TQString& description);
    // The base of the documents' work folders: the setting, or the system's
    // temporary folder when it is empty.
    TQString GetWorkFolderBase();
    // Acts on the active document (nothing without one): 0 restarts its
    // extended layer's tool, 1 recomposites and renders the whole canvas, 2
    // relayouts first (flag) and invalidates.
    void RefreshActiveDocument(int32_t mode, int32_t flag);
    // The active MDI child's document, or null.
    DocumentWindow* GetActiveDocumentWindow();

    // ==== MainWindowCommandsWin32.cpp: routing, menus, keys, messages ========

    bool IsCommandEnabled(DocumentWindow* document, int32_t category, int32_t commandId);
    // The command a merged key runs: its candidates in order, those of
    // categories 1..6 only with a document; with pathActive the first path
    // command at once, else the highest category priority (a tie keeps the
    // earlier). 0 when none is left or the choice is disabled.
    int32_t ChooseMergedCommand(int32_t group, DocumentWindow* document, bool pathActive);
    // Rebuilds the Windows accelerator table and the merged keys from the
    // accelerator table.
    void BuildAccelerators();
    // Shows the message of a program error code (ErrorMessages.h).
    void ShowErrorMessage(int32_t code) override;
    // Opens a document by path and reports a failure (the dropped file, the
    // command line's and the second start's path).
    void OpenFileAndReport(const char* path);
    // The Windows accelerator table's working copy and its merged keys.
    const MergedKeyTable& GetMergedKeys() const { return mergedKeys; }

    // ==== MainWindowDocumentsWin32.cpp: new documents and formats ============

    // 0, or 1 (memory limit) / 2 (the document could not be set up).
    int32_t NewDocument();
    // 0, or 1 (memory limit) / 5 (the clipboard could not be read).
    int32_t NewDocumentFromClipboard();
    // Shows a document built elsewhere (a process that makes a new image);
    // takes the document in every case. 0, or 1 / 5 / 16.
    int32_t AddDocumentWindow(DocumentWindow* document);
    // Reads a file into a new document object that is not shown yet (the
    // caller owns it): the loader of the index, or by the path's extension
    // for -1. Null with *error: 3 (no loader, not readable, or a detached
    // load of a file that failed its check), -1 (cancelled in the loader's
    // own dialog or a damaged file declined) or the document's error code.
    // Unless detached, the file goes into the recent lists.
    DocumentWindow* LoadDocument(int32_t* error, const char* path, int32_t loader, bool detached);
    // A file that was read but failed its own check (its loader's close said
    // so): the question whether to open what was read; false (refused) for
    // "いいえ" and for a detached load, which asks nothing. A document opened
    // so is marked modified, so that saving writes a sound file.
    bool AcceptDamagedFile(const char* path, bool detached);
    // Writes the document through the saver of the index (by extension for
    // -1): 0, -1 (cancelled in the saver's own dialog) or 4. The file is
    // replaced only when the whole document was written; on a failure the
    // document keeps its path and its unsaved state.
    int32_t SaveDocument(DocumentWindow* document, const char* path, int32_t saver);
    // Fills the position and size of a create info and may lower the
    // document's zoom to fit the frame.
    void PlaceNewDocument(TQWin32MDIDocumentCreateInfo* info);
    // The save question of a modified document: true when it may close
    // (saved, or closed without saving); a save that did not succeed asks
    // again, so a document is never lost to a failed save.
    bool QuerySaveDocument(DocumentWindow* document) override;
    // The new-image canvas colour and transparency (documents made from the
    // clipboard take them).
    void GetNewImageSettings(uint32_t& canvasColour, bool& transparent) override;

    // ==== MainWindowFilesWin32.cpp: formats, recent lists, opening by path ====

    // A loader and a saver of one format (either may be null); the saver's
    // index is the format id.
    void RegisterImageFormat(FileImageLoader* loader, FileImageSaver* saver);
    // The registry entry of the index, or by the path's extension for an
    // index below 0; null when none.
    FileImageLoader* FindLoader(const char* path, int32_t loader);
    FileImageSaver* FindSaver(const char* path, int32_t saver);
    // Lines and command ids of the batch-capable commands by category, and
    // the batch-capable savers with their indices (the batch dialog's lists).
    void BuildBatchCommandList(TQArray<TQString>* lines, TQArray<int32_t>* ids);
    void BuildBatchSaverList(TQArray<TQString>* lines, TQArray<int32_t>* saverIndices);
    // The opened file (and with saved the saved file) into the recent lists
    // and its folder into the folder list. A path longer than 259 bytes is
    // not kept.
    void AddRecentFile(bool saved, const char* path);
    // Brings the four recent submenus of the File menu up to date (menu 129
    // with a document, 109 without); true when one changed.
    bool RefreshRecentMenus(HMENU fileMenu, bool documentMenu);
    // Commands 160-199 (the recent submenus' items); -4 for a position
    // beyond its list.
    int32_t RunRecentCommand(int32_t commandId, DocumentWindow* document);
    // 0 opened (the new window is active), -1 the file was already open (its
    // window got the focus) or the loader's dialog was cancelled, 1 memory
    // limit, 3 not readable, or the document's error code.
    int32_t OpenDocumentByPath(const char* path, int32_t loader);
    // The document window showing the file (its full path, ASCII letters
    // without case), or null.
    DocumentWindow* FindOpenDocument(const char* path);
    // Starts a batch conversion over the files (a drop of a folder or of
    // several items): the batch dialog (app/plugins/BatchDialogWin32.h)
    // runs modally over them.
    virtual void StartBatchConversion(const TQArray<TQString>& files);
    // File > "一括変換": a folder chosen in the folder dialog, converted as
    // a dropped folder is (nothing when cancelled or when it holds no file
    // a loader reads); -1.
    int32_t ConvertFolder();
    // The files below a folder that a loader reads, appended (a dropped
    // folder's listing, DroppedFilesWin32.h).
    void AddFolderToBatch(const std::wstring& folder, TQArray<TQString>* batch);

    // ==== MainWindowDialogsWin32.cpp: open and save dialogs ====================

    // The open dialog's filter (one entry per loader and "全ての画像") and the
    // number of loader entries.
    void BuildOpenFilter(TQString* filter, int32_t* count);
    // The single-file open dialog "画像を開く" into path (260 bytes);
    // *loader in: the type to start on (-1: all images), out: the chosen
    // loader or -1. False when cancelled or no loader is registered.
    // owner null: the frame.
    bool ChooseOpenFile(char* path, int32_t* loader, const char* initialFolder, TQWin32Window* owner);
    // The multi-select form; paths is emptied first. True when a path came.
    bool ChooseOpenFiles(TQArray<TQString>* paths, int32_t* loader, const char* initialFolder, TQWin32Window* owner);
    // The save dialog "画像を保存" with path (260 bytes) as the starting
    // name; *saver in: the type (-1: by the name's extension), out: the
    // chosen saver. The extension is completed; with a document, a folder or
    // a file another document shows is refused and an existing file is
    // written over only after the question. False when cancelled or no
    // saver is registered.
    bool ChooseSavePath(DocumentWindow* document, char* path, int32_t* saver, const char* initialFolder,
                        TQWin32Window* owner);

    // ==== MainWindowSettingsWin32.cpp: settings files and their dialogs ========

    // Config.dat into the settings: false when it is missing or refused (a
    // damaged file or one of a newer version: nothing of it is taken, the
    // defaults stay and the file is kept). A work-folder base that is not an
    // existing absolute folder is dropped.
    bool ReadConfig();
    // Writes the settings to Config.dat through the safe save; false (the old
    // file kept, a log line) when that failed. A refused file is kept, and
    // nothing written, while the settings are still the defaults it gave.
    bool WriteConfig();
    // Window.dat into the placements of the frame and the tool windows
    // (PreCreate); a stored frame rectangle on no monitor is not taken.
    bool ReadWindowPlacement();
    // The frame's last normal rectangle and the tool-window placements to
    // Window.dat through the safe save.
    bool WriteWindowPlacement();
    // The memory limit in MB; the heap's budget follows it.
    void SetMemoryLimit(int32_t limitMB);
    // The preferences dialog "環境設定" (modal) and what it changed applied.
    void RunEnvironmentDialog();
    // The new-image dialog "新規作成"; true (the settings updated) for "作成".
    bool RunFileCreateDialog();
    // What the preferences dialog's "設定" applies, in its order: undo steps
    // (with the new limit sent to every document), the memory limit (the
    // heap's budget follows, then memory is freed), the grid, the
    // work-folder base (empty for the system's temporary folder), then a
    // redraw of every document when a grid value changed while the grid is
    // shown.
    void ApplyEnvironmentSettings(const EnvironmentSettings& chosen);

    // ==== MainWindowMemoryWin32.cpp: memory relief and broadcasts ============

    // Frees memory while the heap's use is over the memory limit: the
    // oldest undo steps of the other documents, then of the active one,
    // then layers of the other documents paged out, and with pageOutActive
    // the active document's. True when the use is within the heap budget.
    bool FreeMemory(bool pageOutActive);
    // The same with another document in the active one's place (the one
    // whose undo steps go last and whose layers only pageOutOwn touches).
    bool FreeMemoryFor(DocumentWindow* own, bool pageOutOwn);
    // Delivers the request to the selected document windows.
    void BroadcastToDocuments(const DocumentBroadcast& broadcast);

    // ==== MainWindowStatusWin32.cpp: status bar, view buttons, services =====

    void ShowPointerStatus(const VMPoint* canvasPoint, const TQColor64* pixel) override;
    void ShowZoomStatus(int32_t percent) override;
    void ShowSizeStatus(int32_t width, int32_t height) override;
    void ShowStatusText(int32_t part, const char* text) override;
    void UpdateViewToolButtons() override;
    // The frame without a document: tool-bar buttons off, status cleared,
    // panels detached.
    void ResetDocumentState();

    // The rest of ShellServices.
    int64_t GetMemoryLimit() override;
    bool FreeMemory(DocumentWindow* requester, bool includeRequester) override;
    void ChangeUndoBusy(int32_t delta) override;
    int32_t GetUndoLimit() override;
    void SetOpenMaximized(bool maximized) override;
    void EnableCommand(int32_t commandId, bool enabled) override;
    HCURSOR GetCursor(int32_t index) override;
    DocumentWindow* GetActiveDocument() override;
    bool IsDocumentWindow(HWND window) override;
    void GetWorkFolderBase(TQString& out) override;
    void GetGlobalGrid(GridSettings& out) override;
    ProcessThread* GetStrokeWorker() override;
    uint32_t TakeStrokeSeed() override;
    void SetRandomState(uint32_t state) override;
    int32_t GetCurrentTool() override;
    void SetCurrentTool(int32_t tool, bool force) override;
    void GetColors(uint32_t& active, uint32_t& other) override;
    // ---- path fill dialog (MainWindowPathFillWin32.cpp) (begin) ----
    bool AskPathIntersectionTarget(DocumentWindow* document, int32_t& target) override;
    // ---- path fill dialog (end) ----
    void SetActiveColor(uint32_t argb) override;
    void SetOtherColor(uint32_t argb) override;
    void LoadBrushSettings(const BrushObject& brush) override;
    BrushTip* GetBrush(BrushObject& out) override;
    BrushTip* GetTipForBrush(const BrushObject& brush) override;
    BrushTip* GetBrushOfKind(BrushObject& out, int32_t kind) override;
    TQBitmapObject* FindPathPattern(uint32_t id) override;
    BrushTip* GetOutlineTip() override;
    int32_t GetBrushSize() override;
    void RefreshLayerPanel(DocumentWindow* document, bool controls) override;
    void ShowDocumentInPanels(DocumentWindow* document) override;
    void RefreshPreview(DocumentWindow* document, const VMRect* rect, bool present, bool refit) override;
    void GetToolOptions(int32_t tool, int32_t barMode, ToolBarOptions& out) override;
    void SetPathFillOptions(int32_t type, int32_t region) override;
    void SetGradientOptions(int32_t kind, int32_t opacityA, bool useBackColor, int32_t opacityB,
                            bool reverse) override;
    void GetTransformOptions(TransformOptions& out) override;
    int32_t GetToolBarMode() override;
    void SetToolBarMode(int32_t mode) override;
    int32_t GetLastToolOfMode(int32_t mode) override;
    HWND GetToolBarWindow() override;
    int32_t GetBrushMode() override;
    bool GetPressureOptions(bool& size, bool& density) override;
    bool IsPathViewOn() override;
    bool AreSubLayersShown() override;
    void ShowSubLayersInPanel() override;
    bool IsShowCurrentPathOnly() override;
    void SetTabletOffset(int32_t dx, int32_t dy) override;
    void ResetTabletOffset() override;

    // ==== MainWindowPalettesWin32.cpp: what the tool windows ask (PaletteHost)

    TQString GetSettingsFolder() override;
    void RememberToolWindowRect(TQWin32Window* window, const RECT& rect) override;
    int32_t GetDocumentCount() override;
    DocumentWindow* GetDocument(int32_t index) override;
    TQBitmapObject* FindFirstTexturePattern() override;
    // The name dialog "ブラシの登録名を入力してください" (1 to 12 bytes).
    TQString AskBrushName(TQWin32Window* centreOn, const TQString& proposed) override;
    bool AddBrushToList(const BrushObject& brush, const TQString& name) override;
    void ShowFileError(int32_t code, const char* path) override;
    TQBitmap* LoadTextureImage(TQWin32Window* owner, TQString* title) override;
    // The window of a list tool window (texture list, brush list, palette)
    // at its placement, once the frame is shown.
    void CreateListPalette(int32_t index);
    // The window rectangle and visibility a tool window opens with.
    RECT GetToolWindowRect(int32_t index);
    // An extended layer's tool window about to show without a place of its
    // own (nothing stored, or a stored place on no monitor) moves beside
    // the frame's shown tool windows and clear of the active document where
    // it can (PlaceBesideToolWindows); it keeps and stores that place.
    void PlaceExLayerToolWindow(TQWin32StandardWindow* window);
    // A tool window its own close box hid counts as switched off by its
    // View command (its placement's visible flag and the wanted flag go
    // off), so that the View menu's check, the command's next toggle and
    // Window.dat follow what the screen shows. Nothing changes while the
    // frame itself is hidden or minimised (its owned windows hide with it).
    void TakeClosedToolWindows();

    // PanelHost: what the layer panel and the preview ask (the settings
    // folder, the remembered rectangles and ShowErrorMessage are the ones
    // above, shared with PaletteHost).
    TQString AskName(TQWin32Window* centreOn, const char* initial, const char* title, int32_t minimum,
                     int32_t maximum) override;

    // ========================================================================
    // Members, by role.

    // ---- folders ---------------------------------------------------------------
    TQString programFolder;     // the program file's folder, with a trailing '\'
    TQString settingsFolder;    // where the *.dat files live: the program folder
    TQString configPath;
    PaletteSettingsFile configFile;  // Config.dat: keeps a refused file until a setting changes
    TQString windowPath;
    TQString acceleratorPath;
    TQString workFolderBase;    // empty: the system's temporary folder

    // ---- owned windows -------------------------------------------------------------
    TQWin32Window* toolWindows[kToolWindowCount];
    ToolWindowPlacement toolPlacements[kToolWindowCount];
    bool toolShownWanted[kToolWindowCount];
    // The default layout's rectangle of each tool window, and whether its
    // placement is still that default (no stored one taken): those are
    // fitted to the windows' real sizes once the windows exist.
    RECT defaultToolRects[kToolWindowCount];
    bool toolPlacementDefault[kToolWindowCount];
    // The document windows as GetDocumentCount listed them last.
    TQArray<DocumentWindow*> paletteDocuments;
    TQWin32ToolBar* toolBar;
    TQWin32StatusBar* statusBar;

    // ---- devices and threads ----------------------------------------------------------
    TQWin32Tablet* tablet;      // null when the tablet is off or missing
    bool tabletEnabled;         // the "Tablet" setting (ProgramSettingsWin32.h)
    ProcessThread* worker;      // null when it could not start

    // ---- memory -----------------------------------------------------------------------
    MainHeap* heap;
    int32_t memoryLimitMB;
    int32_t largestMemoryLimitMB;
    int32_t undoBusy;           // above 0 while a document undoes or redoes

    // ---- tables ------------------------------------------------------------------------
    CommandTable commands;
    TQArray<ExLayerProcess*> exLayerProcesses;  // also in the command table, which owns them
    // The document model's factory of the extended kinds over that table,
    // installed while the table is there (owned).
    ExtendedLayerFactory* exLayerFactory;
    TQArray<FileImageLoader*> loaders;          // owned
    TQArray<FileImageSaver*> savers;            // owned
    // The installed TrueType faces, the user-interface face (the first of
    // メイリオ, MS UI Gothic, ＭＳ Ｐゴシック installed, else 0) and the font
    // objects in use, one reference each; registered as the font source.
    TQImeFontCache fontCache;

    // ---- keyboard ----------------------------------------------------------------------
    TQArray<ACCEL> accelerators;   // the table as loaded (or the defaults)
    MergedKeyTable mergedKeys;

    // ---- lists ---------------------------------------------------------------------------
    // Most recent first, at most 10 each, full paths (folders without the
    // trailing '\'); no two equal under ASCII case folding.
    TQArray<TQString> recentOpened;
    TQArray<TQString> recentSaved;
    TQArray<TQString> recentFolders;
    TQString layerFileFolder;   // the folder of the last file read into a layer

    // ---- settings ----------------------------------------------------------------------
    int32_t undoSteps;          // 5..100; 30
    GridSettings grid;          // the program-wide grid
    bool showPaths;
    bool documentsMaximized;
    int32_t newWidth;
    int32_t newHeight;
    uint32_t newCanvasColor;
    bool newTransparent;
    int32_t newLayerKind;
    int32_t fillMode;
    int32_t selectionBlur;
    int32_t selectionShrink;
    int32_t selectionExpand;
    RECT mainRect;              // (1, 1, -1, -1): none stored

    // ---- interaction ------------------------------------------------------------------
    HCURSOR cursors[kCursorCount];
    UINT clipboardFormat;
    ErrorReporter errors;
    HGLOBAL clipboardBlock;     // the block being prepared, or null
    int32_t cascade;            // placement of the next new document window

    // ---- process runners (MainWindowProcessesWin32.cpp) ----------------------------------
    ProcessRunner* processRunner;         // owned; registered while the frame exists
    ProcessRunnerHost* processRunnerHost; // owned: the runner's view of the frame
    ProcessOptionStore* processOptions;   // owned; the processes' options below the registry root

    // ---- random generator and path support ---------------------------------------------
    RandomGenerator random;
    BrushObject pathBrush;      // brush number -2 of the path code

    // ==== MainWindowPluginsWin32.cpp: the plug-in host ========================
    // Loads the libraries that plugin.ini in the plug-in folder lists and
    // registers their formats, their processes (command table) and their
    // menu items (the Image and the Filter menu of the document menu); false
    // when the list cannot be read (nothing is registered). Once, from
    // PostCreate, after the command table is complete.
    bool LoadPlugins();
    // Unloads the libraries; the adapters (command table, loader and saver
    // tables) are gone by then (ReleaseOwned).
    void UnloadPlugins();
    // Appends the groups' items to a pop-up of the menu: a folder group as a
    // pop-up of its items, another as its one item.
    void AddPluginMenuItems(HMENU menu, const TQArray<PluginMenuGroup*>& groups);
    // Enables the plug-in items of a category's pop-up (2 Image, 5 Filter).
    void EnablePluginMenuItems(HMENU popup, DocumentWindow* document, int32_t category);

    // The plug-in folder with its trailing '\': the program folder's
    // "plugin\" (tests set another before the frame is created).
    TQString pluginFolder;
    PluginHost* pluginHost;     // owned; null before LoadPlugins and after the unload

    // ==== MainWindowProcessesWin32.cpp: the process runners ==================
    // The runs of ProcessRunner.h through the frame's runner (-1 without one).
    int32_t RunImageProcess(DocumentWindow* document, ImageProcess* process);
    int32_t RunLayerProcess(DocumentWindow* document, LayerProcess* process);
    int32_t RunFilterProcess(DocumentWindow* document, FilterProcess* process, bool fresh);
    // Made by the constructor before any process object (they read their
    // options when made), released by the destructor after the table.
    void CreateProcessRunner();
    void DestroyProcessRunner();

private:
    // The end of every way a new document window comes: placed, created,
    // focused unless told otherwise, maximised when the flag is set and no
    // document was active before. 0, or failureCode.
    int32_t ShowDocumentWindow(TQWin32MDIDocumentCreateInfo* info, bool hadActive, bool focus, int32_t failureCode);
    // The settings as the settings file keeps them, and back.
    void FillConfig(ProgramConfig* config);
    void TakeConfig(const ProgramConfig& config);
    // The window handle of an owner (null: the frame).
    HWND OwnerHandle(TQWin32Window* owner);
    // Tool-window rectangles of a layout (0 or 1) anchored at the main
    // rectangle's top right.
    void SetDefaultToolPlacements(const RECT& mainRect);
    // Moves the tool windows that stand at their default rectangles so that
    // none covers another and all lie in the work area (ToolLayout.h), and
    // keeps the new rectangles as their placements.
    void FitDefaultToolPlacements();
    // Memory relief before a heap request (the heap's hook).
    static void RelieveHeap(void* context);
    // The message box of the error messages.
    static void ShowErrorBox(void* context, const char* text, const char* caption);
    void DestroyToolWindows();
    // Stops and releases what PostCreate made (QueryDestroy's work from the
    // worker on; also the destructor's, for a frame that went without it).
    void ReleaseOwned();
};

// The program's main window while it exists (set by WinMain right after
// construction and cleared after it is deleted), else null.
MainWindow* GetMainWindow();
void SetMainWindow(MainWindow* window);

// The desktop's work area as the frame's default size and the tool windows'
// default places see it (SPI_GETWORKAREA); tests give other screens. Null
// restores the system's.
typedef bool (*WorkAreaFunction)(RECT* area);
void SetWorkAreaFunction(WorkAreaFunction function);
