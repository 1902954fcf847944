// ShellServices: everything a document reaches of the main window, in one
// narrow interface.
//
// The main window implements it; a document that runs without the shell
// (a background document of a batch run, a windowless test document) gets
// the base class, whose answers are those of a program without a frame,
// tool windows or panels: nothing is shown, no memory is freed, the undo
// limit is 20, the tool is the brush, the colours are black and white.
// Tests derive from it and record what the document asked.
//
// The interface is kept to what documents call; each group names the
// shell's part it stands for. Calls arrive on the user-interface thread,
// except where a comment says otherwise.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"
#include "core/text/TQString.h"
#include "core/vm/VMIntSeq.h"
#include "raster/pixels/TQColor64.h"

class BrushObject;
class BrushTip;
class DocumentWindow;
class ProcessThread;
class TQBitmapObject;
class TQWin32FontObject;

// The grid of the program or of one document: shown (and snapping),
// spacing in canvas pixels, colour 0xAARRGGBB.
struct GridSettings {
    bool on;
    int32_t width;
    int32_t height;
    uint32_t color;

    GridSettings() : on(false), width(16), height(16), color(0x3FFF0000u) {}
};

// The transform page of the mode tool bar: bilinear sampling ("バイリニア")
// and 3 x 3 samples ("AA") at commit, boundary alpha ("境界A"), path brushes
// scaled with the transform ("ブラシサイズ"), every visible layer
// ("表示レイヤー") and moves snapped to the grid ("グリッド").
struct TransformOptions {
    bool bilinear;
    bool antialias;
    bool boundaryAlpha;
    bool scaleBrushes;
    bool visibleLayers;
    bool gridSnap;

    TransformOptions()
        : bilinear(false), antialias(false), boundaryAlpha(false), scaleBrushes(false), visibleLayers(false),
          gridSnap(false)
    {
    }
};

// Command ids a document enables and disables on the frame's tool bar.
enum : int32_t {
    kCommandSave = 32808,
    kCommandUndo = 32830,
    kCommandRedo = 32831,
    kCommandCut = 32832,
    kCommandCopy = 32833,
    kCommandPaste = 32834,
    kCommandRedraw = 33019,
};

// The values a press copies from the tool-option bar for its tool (the
// bar keeps one set per tool; the base class answers the bar's defaults).
struct ToolBarOptions {
    bool fromCentre;            // 2-7, 23-28
    bool outlineOn;             // 3, 5, 7: outline with the brush in the other colour
    int32_t outlineOffsetPercent;
    bool smoothEdge;            // 3, 5, 7: antialiased fill edge
    int32_t polygonCorners;     // 4, 5, 25, 26; 0 when the bar offers none
    int32_t filterStrength;     // 8-11, percent
    bool useMergedImage;        // 8-11, 12, 17: read the composite of all layers
    bool antialias;             // 12, 16, 17
    int32_t blur;               // 12, 15, 16, 17 (the selections' feather)
    bool nonContiguous;         // 12, 17
    int32_t tolerance;          // 12, 17, percent
    int32_t gradientKind;       // 13, 30, 32 (per bar mode)
    int32_t gradientOpacityA;   // percent
    bool gradientUseBackColor;
    int32_t gradientOpacityB;   // percent
    bool gradientReverse;
    bool gridSnap;              // 15 and the rectangle tools snap to the grid
    bool pathClose;             // 21
    bool pathSnap;              // 21-28
    bool selectDrawnPath;       // 21-28: the new path becomes the current sub-layer
    int32_t pathFillKind;       // 24, 26, 28: 0 drawing colour, 1 background, 2, 3 tiles in them
    int32_t pathFillArea;       // 24, 26, 28: 0..5
    int32_t pathFillTarget;     // 29 (the fill regions): 0 all shown paths, 1 the group's, 2 the layer's
    int32_t pathFillCreate;     // 29: which regions are made, the same three choices

    ToolBarOptions()
        : fromCentre(false), outlineOn(false), outlineOffsetPercent(0), smoothEdge(false), polygonCorners(5),
          filterStrength(100), useMergedImage(false), antialias(false), blur(0), nonContiguous(false),
          tolerance(0), gradientKind(0), gradientOpacityA(100), gradientUseBackColor(false), gradientOpacityB(100),
          gradientReverse(false), gridSnap(false), pathClose(false), pathSnap(false),
          selectDrawnPath(true), pathFillKind(0), pathFillArea(0), pathFillTarget(0), pathFillCreate(0)
    {
    }
};

class ShellServices {
public:
    virtual ~ShellServices();

    // ---- memory (the program heap's budget and its relief) -----------------
    // The memory limit in bytes that the program heap's use must stay
    // within (0: no limit).
    virtual int64_t GetMemoryLimit();
    // Frees memory for the requester: the oldest undo steps of the
    // documents, then the layers of the other documents (with
    // includeRequester the requester's too, never its current layer).
    // True when anything was freed. Never called from a worker.
    virtual bool FreeMemory(DocumentWindow* requester, bool includeRequester);
    // The undo-busy count: raised while a document applies an undo step,
    // so that the relief drops no steps under the running apply.
    virtual void ChangeUndoBusy(int32_t delta);
    // Undo limit in steps (at least 1).
    virtual int32_t GetUndoLimit();

    // ---- messages ------------------------------------------------------------
    // The shell's error message of code 1..17 (18 shows nothing).
    virtual void ShowErrorMessage(int32_t code);
    // The save question for a modified document: true when it may close
    // (saved or discarded), false when the user cancelled.
    virtual bool QuerySaveDocument(DocumentWindow* document);
    // Remembers whether the closing document was maximised.
    virtual void SetOpenMaximized(bool maximized);

    // ---- frame and status bar --------------------------------------------------
    // Enables or disables the frame's tool-bar button of a command (the
    // menus follow their own enable table when they open).
    virtual void EnableCommand(int32_t commandId, bool enabled);
    // Pointer read-out: canvas point and composite pixel (each null: none).
    virtual void ShowPointerStatus(const VMPoint* canvasPoint, const TQColor64* pixel);
    virtual void ShowZoomStatus(int32_t percent);
    // Size read-out (width x height in pixels).
    virtual void ShowSizeStatus(int32_t width, int32_t height);
    // Free text of a status-bar part.
    virtual void ShowStatusText(int32_t part, const char* text);
    // The grid and path-view buttons of the frame's tool bar.
    virtual void UpdateViewToolButtons();
    // A cursor of the main window's cursor table (0: the arrow).
    virtual HCURSOR GetCursor(int32_t index);

    // ---- documents -----------------------------------------------------------
    virtual DocumentWindow* GetActiveDocument();
    // True when the window is one of the frame's document windows.
    virtual bool IsDocumentWindow(HWND window);
    // The base folder of the documents' work folders (empty: the system's
    // temporary folder).
    virtual void GetWorkFolderBase(TQString& out);
    // The program-wide grid.
    virtual void GetGlobalGrid(GridSettings& out);
    // The stroke worker, or null when the program runs without one.
    virtual ProcessThread* GetStrokeWorker();

    // ---- the main window's random generator ----------------------------------
    // The seed of a new stroke (TakeStrokeSeed over the shared state).
    virtual uint32_t TakeStrokeSeed();
    // The shared state after a replayed stroke set it.
    virtual void SetRandomState(uint32_t state);

    // ---- tool windows ----------------------------------------------------------
    // The tool-option bar's current tool (0..19).
    virtual int32_t GetCurrentTool();
    // Makes a tool current on the tool-option bar (force: also when it
    // already is).
    virtual void SetCurrentTool(int32_t tool, bool force);
    // The colour window's active and other colour (0xAARRGGBB).
    virtual void GetColors(uint32_t& active, uint32_t& other);
    // The eyedropper's result: the colour window's active colour.
    virtual void SetActiveColor(uint32_t argb);
    // The colour window's other (background) colour becomes argb; nothing
    // while the window is not ready (base class: nothing).
    virtual void SetOtherColor(uint32_t argb);
    // The brush settings window takes a brush's settings (a path segment's
    // brush picked up); base class: nothing.
    virtual void LoadBrushSettings(const BrushObject& brush);
    // The brush settings window: its current brush into out and the tip it
    // keeps for it (null without the window); the tip for another brush;
    // the fixed edge tip of the filled shapes; the brush size in pixels.
    virtual BrushTip* GetBrush(BrushObject& out);
    virtual BrushTip* GetTipForBrush(const BrushObject& brush);
    virtual BrushTip* GetOutlineTip();
    virtual int32_t GetBrushSize();
    // The brush of a kind into out and its tip (null without one): -1 the
    // brush settings window's current brush, 0..2 its circle, pattern and
    // tile brushes, -2 the main window's own path brush. The base class
    // answers GetBrush for -1 and leaves out as it is for the others.
    virtual BrushTip* GetBrushOfKind(BrushObject& out, int32_t kind);
    // The shared image of a texture (the texture list) or, when no texture
    // has the id, of a brush pattern (the brush list); no reference for the
    // caller. Null when neither holds it (the base class: always).
    virtual TQBitmapObject* FindPathPattern(uint32_t id);
    // The tool-option bar: its options for a tool (per bar mode); its mode
    // (0 normal, 1 path layer, 2 a layer with its own tools), kept by the
    // bar; its last tool of mode 0 and of mode 1; its window (null: none,
    // whose tool buttons 500..519 a document enables with WM_USER + 1).
    virtual void GetToolOptions(int32_t tool, int32_t barMode, ToolBarOptions& out);
    // The bar's path fill Type (0..3) and Region (0..5) become type and
    // region (-1 or a value outside its list keeps it), shown by the page
    // on screen (a path's fill taken into the bar). Base class: nothing.
    virtual void SetPathFillOptions(int32_t type, int32_t region);
    // The bar's gradient settings: the kind of the bar's mode, the colour A
    // and background opacities (a value outside 0..100 keeps it), the
    // use-background-colour and reverse flags, shown by the page on screen
    // (a path's gradient taken into the bar). Base class: nothing.
    virtual void SetGradientOptions(int32_t kind, int32_t opacityA, bool useBackColor, int32_t opacityB,
                                    bool reverse);
    // ---- path fill dialog (begin) ----------------------------------------------
    // The intersection form of the path fill dialog over the document: true
    // with the chosen target (0..2, -1 none chosen) when it was confirmed;
    // the base class answers false (cancelled).
    virtual bool AskPathIntersectionTarget(DocumentWindow* document, int32_t& target);
    // ---- path fill dialog (end) ------------------------------------------------
    virtual int32_t GetToolBarMode();
    virtual void SetToolBarMode(int32_t mode);
    virtual int32_t GetLastToolOfMode(int32_t mode);
    virtual HWND GetToolBarWindow();
    // The brush settings window: its brush mode (2 and 3 erase) and its two
    // pressure check boxes (size, density); false without the window.
    virtual int32_t GetBrushMode();
    virtual bool GetPressureOptions(bool& size, bool& density);
    // The path view (command 33222, "パス"): while it is off the path tools
    // edit nothing (path mode 4). Base class: on.
    virtual bool IsPathViewOn();
    // The layer panel shows the sub-layers of path layers. Base class: yes.
    virtual bool AreSubLayersShown();
    // The layer panel switched to show sub-layers (a sub-layer was added
    // while it hid them). Base class: nothing.
    virtual void ShowSubLayersInPanel();
    // The tool-option bar's "カレントパスだけ表示": the selection overlay shows
    // the current path only. Base class: no.
    virtual bool IsShowCurrentPathOnly();
    // The pen tablet: the position offset (window pixels) added to every
    // following pen sample once the path tools snapped a pen stroke's
    // press, and its drop when the drag ends.
    virtual void SetTabletOffset(int32_t dx, int32_t dy);
    virtual void ResetTabletOffset();
    // The layer panel: refresh its rows (and with controls its controls)
    // when it shows this document.
    virtual void RefreshLayerPanel(DocumentWindow* document, bool controls);
    // The layer panel and the preview window show the document: rebound
    // to it and refreshed when they showed another one (a document's
    // activation).
    virtual void ShowDocumentInPanels(DocumentWindow* document);
    // The preview window: refresh over a canvas rectangle (null: whole),
    // presenting, and re-fitting the view when asked.
    virtual void RefreshPreview(DocumentWindow* document, const VMRect* rect, bool present, bool refit);

    // The new-image settings of the preferences: the canvas colour and
    // whether a new canvas is transparent (a document made from the
    // clipboard takes them).
    virtual void GetNewImageSettings(uint32_t& canvasColour, bool& transparent);

    // ---- clipboard -------------------------------------------------------------
    // Hands a filled block (a movable global block, unlocked) to the
    // clipboard under format (< 0: the private format) with the frame as
    // owner. The block is taken in every case: the clipboard owns it after
    // true; after false (the clipboard could not be opened or emptied, or
    // refused the data) it has been freed. The base class does the same
    // with a window of its own (DocumentClipboard.h).
    virtual bool CommitClipboard(HGLOBAL block, int32_t format);
    // The kind of the private block on the clipboard (1..6), 7 when only a
    // device-independent bitmap is there, 0 otherwise.
    virtual int32_t PeekClipboardKind();

    // ---- the text tool and the fonts ------------------------------------------
    // The tool-option bar's text font object for new characters (null: none,
    // the editor then takes the default font).
    virtual TQWin32FontObject* GetTextFont();
    // Whether new characters take the colour window's other colour (the
    // bar's "背景色" choice) instead of the active one ("描画色").
    virtual bool IsTextColorOther();
    // The bar's "縦書き" check box: read for a new text, set from a text
    // whose editing starts.
    virtual bool GetTextVertical();
    virtual void SetTextVertical(bool vertical);
    // The font cache releases the cached fonts that nothing else holds.
    virtual void ReleaseUnusedFonts();

    // Mode tool bar, transform page: the options read when they are used
    // (the base class: every one off).
    virtual void GetTransformOptions(TransformOptions& out);
};

// The shell of the program: the main window once it is built, the base
// class (no shell) before and after.
ShellServices* GetShellServices();
// Sets the program's shell (not owned); null goes back to the base class.
void SetShellServices(ShellServices* shell);
