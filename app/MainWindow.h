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
//   MainWindowDocumentsWin32.cpp new documents and their windows, the
//                                format registry, the save question
//   MainWindowMemoryWin32.cpp    memory relief and broadcasts to documents
//   MainWindowStatusWin32.cpp    status-bar texts, view buttons and the
//                                other services documents ask for
//
// User-interface thread only, except the program heap (MainHeapWin32.h).
#pragma once

#include <stdint.h>

#include "app/CommandTable.h"
#include "app/ErrorMessages.h"
#include "app/MergedKeys.h"
#include "app/RandomGenerator.h"
#include "core/containers/TQArray.h"
#include "core/text/TQString.h"
#include "docwindow/ShellServices.h"
#include "document/BrushObject.h"
#include "palettes/PanelHost.h"
#include "win32/TQImeFont.h"
#include "win32/TQWin32MDIWindow.h"

class BrushListDialog;
class BrushParamDialog;
class ColorDialog;
class CommandProcess;
class DocumentWindow;
class ExLayerProcess;
class FileImageLoader;
class FileImageSaver;
class LayerDialog;
class MainHeap;
class ModeToolBar;
class PaletteDialog;
class PreviewWindow;
class ProcessThread;
class TextureListDialog;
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

class MainWindow : public TQWin32MDIWindow, public ShellServices, public PanelHost {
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
    TQWin32MDIDocumentCreateInfo* NewDocumentInfo() override;

    // ---- virtual operations appended, in slot order ----------------------

    // A create info titled "無題" for a document built elsewhere; null only
    // for a null document.
    virtual TQWin32MDIDocumentCreateInfo* WrapDocumentInfo(DocumentWindow* document);
    // Incomplete: documents read from files and from the clipboard come with
    // the file operations; both answer null (error 3 and 5).
    virtual TQWin32MDIDocumentCreateInfo* OpenDocumentInfo(int32_t* error, const char* path, int32_t loader);
    virtual TQWin32MDIDocumentCreateInfo* ClipboardDocumentInfo();
    // Lets the document finish its pending edits before a command; false
    // when a floating transform could not be committed and is still
    // pending (the command then does not run over it).
    virtual bool FinishPendingEditsOf(DocumentWindow* document);

    // The tool window of an index, null outside 0..7.
    TQWin32Window* GetToolWindow(int32_t index);
    ModeToolBar* GetModeToolBar();
    BrushParamDialog* GetBrushParamDialog();
    ColorDialog* GetColorDialog();
    PaletteDialog* GetPaletteDialog();
    BrushListDialog* GetBrushListDialog();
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
    // Opens a document by path and reports a failure.
    void OpenFileAndReport(const char* path);
    // Incomplete: opening by path comes with the file operations; until then
    // every path is reported as unreadable (error 3) after a log line that
    // names it.
    int32_t OpenDocumentByPath(const char* path, int32_t loader);
    // The Windows accelerator table's working copy and its merged keys.
    const MergedKeyTable& GetMergedKeys() const { return mergedKeys; }

    // ==== MainWindowDocumentsWin32.cpp: new documents and formats ============

    // 0, or 1 (memory limit) / 2 (the document could not be set up).
    int32_t NewDocument();
    // Fills the position and size of a create info and may lower the
    // document's zoom to fit the frame.
    void PlaceNewDocument(TQWin32MDIDocumentCreateInfo* info);
    // The save question of a modified document: true when it may close.
    bool QuerySaveDocument(DocumentWindow* document) override;
    // A loader and a saver of one format (either may be null); the saver's
    // index is the format id.
    void RegisterImageFormat(FileImageLoader* loader, FileImageSaver* saver);
    // Incomplete: the new-image dialog comes with the file menu's dialogs;
    // until then the stored new-image settings are taken as they are.
    bool RunFileCreateDialog();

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
    void SetActiveColor(uint32_t argb) override;
    BrushTip* GetBrush(BrushObject& out) override;
    BrushTip* GetTipForBrush(const BrushObject& brush) override;
    BrushTip* GetOutlineTip() override;
    int32_t GetBrushSize() override;
    void RefreshLayerPanel(DocumentWindow* document, bool controls) override;
    void ShowDocumentInPanels(DocumentWindow* document) override;
    void RefreshPreview(DocumentWindow* document, const VMRect* rect, bool present, bool refit) override;

    // PanelHost: what the layer panel and the preview ask (ShowErrorMessage
    // is the one above).
    TQString GetSettingsFolder() override;
    void RememberToolWindowRect(TQWin32Window* window, const RECT& rect) override;
    TQString AskName(TQWin32Window* centreOn, const char* initial, const char* title, int32_t minimum,
                     int32_t maximum) override;

    // ========================================================================
    // Members, by role.

    // ---- folders ---------------------------------------------------------------
    TQString programFolder;     // the program file's folder, with a trailing '\'
    TQString settingsFolder;    // where the *.dat files live: the program folder
    TQString configPath;
    TQString windowPath;
    TQString acceleratorPath;
    TQString workFolderBase;    // empty: the system's temporary folder

    // ---- owned windows -------------------------------------------------------------
    TQWin32Window* toolWindows[kToolWindowCount];
    ToolWindowPlacement toolPlacements[kToolWindowCount];
    bool toolShownWanted[kToolWindowCount];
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
    TQArray<FileImageLoader*> loaders;          // owned
    TQArray<FileImageSaver*> savers;            // owned
    // The installed TrueType faces, the user-interface face (the first of
    // メイリオ, MS UI Gothic, ＭＳ Ｐゴシック installed, else 0) and the font
    // objects in use, one reference each; registered as the font source.
    TQImeFontCache fontCache;

    // ---- keyboard ----------------------------------------------------------------------
    TQArray<ACCEL> accelerators;   // the table as loaded (or the defaults)
    MergedKeyTable mergedKeys;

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
    int32_t lastFilterId;       // the last filter run, -1 none (the process runners set it)

    // ---- random generator and path support ---------------------------------------------
    RandomGenerator random;
    BrushObject pathBrush;      // brush number -2 of the path code

private:
    // Tool-window rectangles of a layout (0 or 1) anchored at the main
    // rectangle's top right.
    void SetDefaultToolPlacements(const RECT& mainRect);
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
