// DocumentWindow: the multiple-document child window that is at the same
// time the document. It owns the canvas buffers, the selection, the layer
// list with the current layer, the undo history, the pool of path brushes,
// the in-place text editor, the work folder, the grid, the canvas colour,
// the file path, the title and the modified state; every editing command of
// the program is one of its methods. The layers see it as their LayerOwner
// (the serial numbers of their work files), the path kinds as their
// PathDocument (its pool of path brushes and the look-up of their images,
// paths/PathBrushPool.h).
//
// One class over several files, one file per role; each section below
// names the file that defines its methods.
//
// A document without a window is a first-class state: constructed and given
// a canvas but never created as a window (handle null), it composites,
// records undo and runs every command; whatever would touch the screen
// (frame buffer, invalidation, scroll bars, the caret) is skipped. With the
// background flag set as well it keeps no undo steps and refreshes no
// panel: batch conversion, texture import and plug-in requests build such
// documents.
//
// The document reaches the main window only through ShellServices
// (ShellServices.h), given to the constructor (null: the program's).
//
// Conventions of the commands: a layer index below 0 means the current
// layer; a sub-layer index of -1 means the layer itself and below -1 the
// layer's current sub-layer. Commands return -1 when nothing was done
// (also while a pointer drag runs), 0 when done, and above 0 an error code
// of the shell's message table (2 memory, 3 unreadable file, 5 clipboard,
// 7 empty layer, 9 size out of range, 15 refused process values, 17 no work
// folder). A replay flag set means an undo record runs the command again:
// the change is made without recording a step, and pending edits are not
// finished first. Rectangles handed to compositing and rendering are canvas
// pixels with right and bottom exclusive; stored bounds (the selection
// bounds) are inclusive.
//
// Threads: the user-interface thread, except the stroke members (`stroke`,
// the work and composite buffers), which the stroke worker uses while a
// brush stroke of this document runs (document/ProcessThread.h). During a
// stroke the user interface reads the composite buffer only under the
// worker's view lock (RenderStrokeArea) and runs no command (every command
// refuses while `toolInProgress` is not -1).
#pragma once

#include <stdint.h>
#include <functional>

#include "core/TQPlatform.h"
#include "core/containers/TQArray.h"
#include "core/containers/TQHeapArray.h"
#include "core/text/TQString.h"
#include "core/vm/VMIntSeq.h"
#include "docwindow/DocumentHistory.h"
#include "docwindow/ShellServices.h"
#include "win32/TabletStatus.h"
#include "document/BrushObject.h"
#include "document/BrushTip.h"
#include "document/StrokeState.h"
#include "docwindow/pixels/PathRender.h"
#include "paths/PathBrushPool.h"
#include "paths/PathEditGeometry.h"
#include "paths/PathSelection.h"
#include "raster/geometry/TQMatrix.h"
#include "raster/geometry/TQVector.h"
#include "raster/pixels/TQColor64.h"
#include "win32/TQWin32DIBWindow.h"

class DocumentWindow;
class FileImageLoader;            // opened image source (document/ImageAccess.h)
class FileImageSaver;             // image target (document/ImageAccess.h)
class FilterProcess;              // filter of a plug-in (app)
class ImageBlock;                 // rectangle of pixels (document/ImageBlock.h)
class ImageBuffer;                // the canvas buffers (document/ImageBuffer.h)
class ImageProcess;               // whole-image process (app)
class ImageProcessOperations;     // what the document calls on an image process (ImageProcessOperations.h)
class InternalExLayerProcess;     // an extended layer's own tool (render3d)
class LayerObject;                // layer base (document/LayerObject.h)
class LayerObjectText;            // text layer (document/LayerObjectText.h)
class LayerProcess;               // per-layer process (app)
class LayerProcessOperations;     // what the document calls on a layer process (LayerProcessOperations.h)
class PathBrushObject;            // shared brush of paths (paths)
class PathFillSegment;            // piece of a fill region's graph (paths/PathFill.h)
class PathObject;                 // path object sub-layer (paths)
class LayerObjectPath;            // path layer (paths)
struct PathOverlayCanvas;         // a path overlay's drawing target (pixels/PathOverlayDraw.h)
class ProcessThread;              // the stroke worker (document/ProcessThread.h)
class SetImageDocumentHistoryProc;  // pixel snapshot record (DocumentHistoryProc.h)
class CommandDocumentHistoryProc; // command replay record (the layer commands' records)
class TextImeData;                // a text layer's text (document)
template <typename T, typename A> class TQArrayObject;  // shared array (core/containers/TQArrayObject.h)
class TQBitmap;                   // raster image (raster/bitmap/TQBitmap.h)
class TQHistoryData;              // undo step (core/TQHistory.h)
class TQHistoryProc;              // undo action (core/TQHistory.h)
class TQWin32DIB;                 // DIB section (raster/surface/TQWin32DIB.h)
class TQWin32DIB32;
class TQWin32Ime;                 // in-place text editor (win32)
class TransformRegion;            // source rectangle and four corners (document/TransformRegion.h)
struct LayerStackComposite;       // one pass over the layer stack (document/LayerComposite.h)
struct ImageProcessAdjustContext; // the callback context of a process's point mapping (ImageProcessOperations.h)
class PathCPCommandHist;          // control-point snapshots (paths/PathCP.h)
class PathCPDataHist;
class PathCPIndexHist;
struct PathFillOptions;           // options of the fill region tool (paths)
struct PathFillVertex;            // vertex of a fill region's graph (paths)
class TQBitmapObject;             // shared bitmap (raster/bitmap/TQBitmapObject.h)
struct TabletSample;              // the tablet's sample (the tablet's header)

// ---------------------------------------------------------------------------
// Constants

// Zoom steps 0..13 and their percentages; a new view starts at step 4.
const int32_t kZoomStepCount = 14;
const int32_t kDefaultZoomStep = 4;
extern const int32_t kZoomPercents[kZoomStepCount];

// Tool ids of the drags (tool-option bar tools 0..19, the hand scroll 20,
// the path tools' drag states 21..37, an extended layer's own tool 38).
enum : int32_t {
    kToolIdle = -1,
    kToolBrush = 0,
    kToolLine = 1,
    kToolRectangle = 2,
    kToolFilledRectangle = 3,
    kToolPolygon = 4,
    kToolFilledPolygon = 5,
    kToolEllipse = 6,
    kToolFilledEllipse = 7,
    kToolFilterFirst = 8,   // blur, smudge, dodge, burn: 8..11
    kToolFilterLast = 11,
    kToolBucket = 12,
    kToolGradient = 13,
    kToolText = 14,
    kToolSelectRectangle = 15,
    kToolLasso = 16,
    kToolMagicWand = 17,
    kToolTransform = 18,    // 18 and 19
    kToolTransformAlt = 19,
    kToolHandScroll = 20,
    kToolPathFirst = 21,    // path drag states 21..37
    kToolPathLast = 37,
    kToolExLayer = 38,
};

// Drag kinds.
enum : int32_t {
    kDragNone = 0,
    kDragMouse = 1,
    kDragPen = 2,
    kDragRightExLayer = 3,
};

// Main-window broadcast types (HandleBroadcast).
enum : int32_t {
    kBroadcastRedraw = 0,
    kBroadcastUndoLimit = 1,
    kBroadcastDropOldestStep = 2,
    kBroadcastPageOut = 3,
};

// First-layer kinds of InitNewDocument.
enum : int32_t {
    kFirstLayerNone = -1,
    kFirstLayerRaster = 0,
    kFirstLayerText = 1,
    kFirstLayerPath = 2,
};

// The private message the document posts to itself when the stroke worker
// has composited an area (the user-interface thread renders and shows it).
const UINT kStrokeAreaMessage = WM_APP + 0x120;

// ---------------------------------------------------------------------------
// Per-drag option copies, taken from the tool-option bar at a press and kept
// with the replay records.

struct ShapeOptions {
    uint8_t optionByte;           // the bar's shape option byte
    bool fromCentre;              // 2-7, 23-28 (Shift inverts it)
    bool outlineOn;               // 3, 5, 7: outline in the other colour
    int32_t outlineOffsetPercent; // percent of half the brush size
    bool smoothEdge;              // smoothed fill edge
    BrushTip* outlineTip;         // fixed edge tip (not owned)
    int32_t polygonCorners;       // 4, 5, 25, 26

    ShapeOptions()
        : optionByte(0), fromCentre(false), outlineOn(false), outlineOffsetPercent(0), smoothEdge(false),
          outlineTip(nullptr), polygonCorners(3)
    {
    }
};

struct GradientOptions {
    int32_t kind;       // gradient shape
    int32_t opacityA;   // percent
    bool useBackColor;
    int32_t opacityB;   // percent
    bool reverse;

    GradientOptions() : kind(0), opacityA(100), useBackColor(false), opacityB(0), reverse(false) {}
};

// The fill bucket's options (tool 12).
struct FillOptions {
    bool antialias;
    int32_t blur;
    bool nonContiguous;
    bool useMergedImage;
    int32_t tolerance;  // percent

    FillOptions() : antialias(false), blur(0), nonContiguous(false), useMergedImage(false), tolerance(0) {}
};

// The selection tools' options (15 feather; 16 smooth and feather; 17 all).
struct SelectionToolOptions {
    bool smoothEdges;
    int32_t feather;
    bool nonContiguous;
    bool allLayers;
    int32_t tolerance;  // percent

    SelectionToolOptions() : smoothEdges(false), feather(0), nonContiguous(false), allLayers(false), tolerance(0) {}
};

// The line tool's memory of its last committed line.
struct LastLine {
    bool exists;
    VMPoint start;
    VMPoint end;
    double length;

    LastLine() : exists(false), length(0.0) {}
};

// The brush outline cursor.
struct BrushCursorState {
    VMPoint position;  // window coordinates
    int32_t diameter;  // 0: off
    int32_t balance;   // shown while above 0
    bool drawn;

    BrushCursorState() : diameter(0), balance(0), drawn(false) {}
};

// The owner-drawn text caret.
struct TextCaretState {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t visibleCount;
    bool drawn;

    TextCaretState() : x(0), y(0), width(0), height(0), visibleCount(0), drawn(false) {}
};

// One of the four path overlays (by path mode: 0 control points, 1 fill,
// 2 selection, 3 outline): armed (it has a subject and may be shown), the
// outstanding show requests, and whether its marks are in the frame buffer.
struct PathOverlayState {
    bool armed;
    int32_t showCount;
    bool drawn;

    PathOverlayState() : armed(false), showCount(0), drawn(false) {}
};

// The private clipboard block: kind (1 pixel rectangle, 2 raster layer,
// 3 text layer, 4 path layer, 5 path objects, 6 extended layer), the byte
// length of the data that follows, then the data.
struct ClipboardBlock {
    int32_t kind;
    int32_t length;
};

// The transform region's state (the free transform tool).
struct TransformState {
    int32_t handleState;        // 0 none, 1 shown and idle, 2..14 the handle being dragged
    int32_t targetKind;         // 1..8
    int32_t requestedKind;      // 4 when a key starts the transform on a path-object sub-layer
    int32_t snapCorner;         // -1 none
    uint8_t snapOffsetX;
    uint8_t snapOffsetY;
    uint8_t forceCommit;        // set by a floating paste
    uint8_t pathContent;
    uint8_t rasterContent;
    ImageBlock* liftedBlock;    // owned: the lifted pixels
    VMRect floatedRect;
    VMRect bounds;              // exclusive
    VMRect initialBounds;
    VMRect previousBounds;
    TQHistoryData* pendingStep; // owned: pushed by CommitTransform, rolled back by CancelTransform
    TQVector2Dbl corners[4];    // inclusive pixel corners
    TQVector2Dbl setupCorners[4];
    TQVector2Dbl dragStartCorners[4];
    VMRect dragStartBounds;
    uint8_t dragStartHasPivot;
    TQVector2Dbl dragStartPivot;
    uint8_t previewPending;     // the timer renders a deferred preview
    int32_t pointCount;
    int32_t closedFillCount;
    int32_t layerGroup;
    int32_t subLayerGroup;
    uint8_t hasPivot;
    uint8_t pivotChanged;
    uint8_t pivotMarkerShown;
    uint8_t pivotApplies;
    TQVector2Dbl pivot;
    VMPoint pivotViewPoint;
    uint8_t nudgeKeyHeld;
    uint32_t nudgeTick;
    // Frame geometry in the view.
    VMPoint viewHandles[4];
    uint8_t edgeDrawn[4];
    int32_t cornerState[4];
    VMRect frameRect;
    double viewCorners[4][2];
    uint8_t edgeValid[4];
    double edgeLines[4][3];
    uint8_t quadUsable;
    int32_t quadClass;
    TQVector2Dbl quadCorners[4];
    TQVector2Dbl sourceUV[4];
    TQVector2Dbl edgeDirections[4];
    // Path content: copies of the affected control points as set up, and
    // the gradient line of every affected closed, filled path object, in
    // the order the affected paths are walked (DocumentWindowTransform_p.h).
    TQArray<PathCPData> pathSnapshot;
    TQArray<GradationCP> fillSnapshot;

    TransformState();
};

// State that a subsystem above the document window keeps per document (the
// path tools' values and overlays, the 3D renderer of the model layers).
// The document owns it and tells it when the canvas changes and when the
// document is cleared.
class DocumentToolState {
public:
    virtual ~DocumentToolState();
    // After SetImageBuffer: the canvas size and buffers changed.
    virtual void OnCanvasChanged(DocumentWindow& document);
    // In ClearDocument: drop cached objects and reset.
    virtual void OnClear(DocumentWindow& document);
};

// ---------------------------------------------------------------------------

class DocumentWindow : public TQWin32DIBWindow, public PathDocument, public DabFilter {
public:
    // ==== DocumentWindowObject.cpp: the document object ====================

    // The standard window with every member at its initial value and the
    // shell's undo limit applied to the history. shell null: the program's
    // (GetShellServices()).
    explicit DocumentWindow(HINSTANCE instance, ShellServices* shell = nullptr);
    // ClearDocument first (work files, history, layers), then the members.
    ~DocumentWindow() override;

    DocumentWindow(const DocumentWindow&) = delete;
    DocumentWindow& operator=(const DocumentWindow&) = delete;

    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    bool QueryDestroy() override;
    void OnPostDestroy() override;
    // Types 0 recomposite and redraw, 1 apply the undo limit, 2 drop the
    // oldest step, 3 page layers out (arg 0 sub-layers, 1 all but the
    // active document's current layer, 2 all).
    void HandleBroadcast(int32_t type, int32_t arg);
    // The file path (null: none); clears the modified and unsaved flags,
    // marks the saved state in the history, sets the title and the Save
    // button.
    void SetFilePath(const char* path);
    // Window text = title, "*" appended when modified.
    void UpdateTitle();
    // The main window's 100 ms timer for the active document.
    void TimerTick();
    void OnDocumentActivate(bool active, HWND other, bool keepTool) override;
    // Whether a floating transform shows its frame (the handle state is not
    // 0), and whether pixels or path points are lifted into it.
    bool IsTransformShown() const;
    bool IsTransformFloating() const;

    // ==== DocumentWindowInput.cpp: pointer events and input ================
    // Every handler answers 0 (handled) and does nothing while the document
    // has no canvas; OnKeyDown answers 1 for a key it leaves alone. Presses
    // within 200 ms of an activation from outside the documents are ignored.
    int32_t OnKeyDown(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnMouseMove(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnLButtonDown(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnLButtonUp(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnLButtonDblClk(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnRButtonDown(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnRButtonUp(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnMButtonDown(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    // The same handler as OnLButtonUp.
    int32_t OnMButtonUp(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnMouseWheel(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    // Kind 0 down, 1 move, 2 up; 1 when a pen-down was taken.
    int32_t OnTabletEvent(int32_t kind, const TabletSample& sample) override;
    // Converts position, x and y from window to canvas coordinates in place.
    void CanvasPointFromWindow(TabletStatus& event);

    // Where the input handlers send their tool calls: the document's own
    // BeginTool, DragTool, EndTool and CancelTool unless a sink is set (a
    // test records the calls there and plays the tools' state).
    class ToolInputSink {
    public:
        virtual ~ToolInputSink();
        virtual void BeginTool(DocumentWindow& document, TabletStatus& event, int32_t dragKind, int32_t tool,
                               bool doubleClick) = 0;
        virtual void DragTool(DocumentWindow& document, TabletStatus& event) = 0;
        virtual void EndTool(DocumentWindow& document, TabletStatus& event) = 0;
        virtual void CancelTool(DocumentWindow& document, TabletStatus& event) = 0;
    };
    ToolInputSink* toolSink;  // not owned; null: the document's own tools

private:
    // The mouse event of a button or move message (key flags, packed client
    // point), in canvas coordinates.
    void MakeMouseEvent(TabletStatus& event, WPARAM keys, LPARAM point);
    // More than 199 ms since the last activation.
    bool PastActivationGuard() const;
    void SendBeginTool(TabletStatus& event, int32_t kind, int32_t tool, bool doubleClick);
    void SendDragTool(TabletStatus& event);
    void SendEndTool(TabletStatus& event);
    void SendCancelTool(TabletStatus& event);
    // After a move: the cursor shape, the brush outline and the read-outs.
    void UpdatePointerFeedback(const TabletStatus& event);
    // Arrow keys while idle: switches to the transform tool when something
    // can move (a path object, selected path points or a selection).
    void StartTransformByKey();

public:

    // ==== DocumentWindowTools.cpp: tool dispatch ===============================
    void BeginTool(TabletStatus& event, int32_t dragKind, int32_t tool, bool doubleClick);
    void DragTool(TabletStatus& event);
    void EndTool(TabletStatus& event);
    void CancelTool(TabletStatus& event);
    void TrackLine(TabletStatus& event, bool final, bool centreToggle);
    void TrackRectangle(TabletStatus& event, bool final, bool centreToggle);
    void TrackPolygon(TabletStatus& event, bool final, bool centreToggle);
    void TrackEllipse(TabletStatus& event, bool final, bool centreToggle);
    void TrackLasso(TabletStatus& event, bool final);
    void ScrollByHand(TabletStatus& event, bool final);
    void UpdateToolMode(int32_t tool);
    // The press's copies of the tool-option bar's options for the tool.
    void TakeToolOptions(int32_t tool);
    // The common stroke set-up of a drawing press (position, seed, the
    // tip's copy, erase mode, pressure flags, colours); false when no tip
    // could be made (nothing starts).
    bool SetUpStroke(const TabletStatus& event, int32_t tool, int32_t dragKind, LayerObject* target);
    // The release of a brush stroke: the rest of the points, the commit
    // and the step; 0 or the commit's code.
    int32_t EndBrushStroke(const TabletStatus& event);
    // The common end of release and cancel; a result above 0 is shown.
    void EndDrag(int32_t result);
    // Ends a drag that runs while the document goes: the stroke worker is
    // given back and what the drag holds is freed; nothing is drawn.
    void AbandonDrag();
    // Rubber bands: a figure (1 line, 2 rectangle, 3 polygon, 4 ellipse)
    // from dragStart to the event drawn by XOR into the frame buffer, its
    // window area answered; the tracking of one figure; the window point
    // of a canvas point (the centre of a magnified pixel).
    VMRect DrawRubberBand(int32_t figure, const TabletStatus& end, bool centreToggle);
    void TrackFigure(int32_t figure, TabletStatus& event, bool final, bool centreToggle);
    VMPoint RubberBandPoint(int32_t x, int32_t y);

    bool rubberBandShown = false;  // a figure is drawn: the next call erases it
    bool gridSnapOption = false;   // the press's grid snap (tool 15, the rectangle tools)
    bool pathCloseOption = false;  // the press's connect option: join new paths to open ends (21-28)
    bool pathSnapOption = false;   // the press's path snap option (tool 21)
    bool pathSelectDrawnOption = true;  // the new path becomes the current sub-layer (21-28)
    int32_t pathFillKindOption = 0;     // the filled shapes' fill kind (24, 26, 28)
    int32_t pathFillAreaOption = 0;     // and fill area
    bool pathStrokeIncomplete = false;  // a trail sample could not be kept: the free line fails

    // ==== DocumentWindowViewGeometry.cpp: view geometry ======================
    // The arithmetic is in geometry/ViewMapping.h; these apply it with the
    // document's zoom, canvas origin, client size and grid.
    void WindowToCanvas(VMPoint& destination, const VMPoint& source, bool roundUp);
    void WindowRectToCanvas(VMRect& destination, const VMRect& source, bool roundUp);
    void CanvasToWindow(VMPoint& destination, const VMPoint& source);
    void CanvasRectToWindow(VMRect& destination, const VMRect& source);
    // Window points where the line a x + b y + c = 0 (canvas units) crosses
    // the view; false when it does not.
    bool ClipLineToView(VMPoint out[2], double a, double b, double c);
    int32_t OnHScroll(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnVScroll(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    bool SnapPointToGrid(VMPoint& destination, const VMPoint& source);
    bool SnapPointToGridDbl(TQVector2Dbl& destination, const TQVector2Dbl& source);
    // The size read-out for a canvas rectangle, or (null) for the floating
    // transform, the selection or the canvas.
    void UpdateSizeStatus(const VMRect* rect);

private:
    // One scroll bar's message: the position from the code (the thumb's
    // 32-bit track position for SB_THUMBTRACK and SB_THUMBPOSITION), then
    // the layout and a full invalidation.
    void ScrollView(int32_t bar, SCROLLINFO& info, WPARAM wParam);

public:

    // ==== DocumentWindowMemory.cpp: pending edits, work folder, memory guard ===
    // Commits a floating transform, ends text editing, hides the path
    // overlays and ends the extended layer's tool; false when the commit
    // failed (the caller stops; the pending step is kept).
    bool FinishPendingEdits();
    // Makes the work folder below the shell's base, joined with a separator
    // and created exclusively; false when none could be made.
    bool CreateWorkFolder();
    // Pages layers out while the heap is over the limit: 0 within the
    // limit, 2 still over it (also when a page-out failed), 17 without a
    // work folder. On the worker (onWorker) no memory relief through the
    // shell, no folder creation and no message: only this document's
    // layers already composited are paged out.
    int32_t EnsureMemory(bool& asked, int32_t count, int32_t firstIndex, int32_t layerCount, int32_t unused,
                         int32_t skippedIndex, bool onWorker = false);
    // Appends the options text of the sidecar file (path + ".ini"), read
    // up to a bound, to text.
    TQString ReadSidecarIni(TQString text);

    // The largest sidecar file read, in bytes; a larger one adds nothing.
    static const int32_t kSidecarLimit = 32768;
    // The local time the work folder's name is made from (null: the
    // system's). A test seam.
    typedef void (*WorkFolderClock)(SYSTEMTIME& now);
    static void SetWorkFolderClock(WorkFolderClock clock);

    // Before a brush stroke, on the interface thread (BeginTool): near the
    // memory limit (over three quarters of it) the work folder is made now,
    // because the memory guard makes none on the stroke worker. False when
    // it could not be made (the message was shown; the stroke may still
    // run).
    bool PrepareStrokeMemory();
    // The program heap's bytes in use exceed the shell's limit.
    bool IsOverMemoryLimit();

    // ==== DocumentWindowBrushCursor.cpp: brush outline and eyedropper =======
    // The outline is drawn into the frame buffer by adding 128 to R, G and
    // B (a second drawing restores the pixels); it is shown while its
    // balance is above 0.
    bool ShowBrushCursor(int32_t tool);
    void SetBrushCursorSize(int32_t diameter);
    void ResizeBrushCursor(int32_t diameter, const VMPoint* point);
    int32_t MoveBrushCursor(const VMPoint* point);
    void ToggleBrushCursor(bool invalidate, bool force, VMRect* grow);
    // Switches the outline off (balance down, erase, diameter 0).
    void HideBrushCursor();
    void PickColor(const VMPoint& canvasPoint);

private:
    // The outline's diameter for the brush size at the zoom; without a size
    // the current brush's size rounded up, 16 without the brush window.
    int32_t WantedBrushCursorDiameter();

public:

    // ==== DocumentWindowLayerModes.cpp: path and extended-layer tool modes ====
    // The current layer is a live path layer; with checkSubLayer, while the
    // layer panel shows sub-layers, its current sub-layer (when it has one)
    // must be a live path object too.
    bool IsPathLayerActive(bool checkSubLayer);
    // -1 no path mode, 0 point editing, 1 fill tools, 2 selection tools,
    // 3 transform tools, 4 path editing off (the path view switched off, or
    // the layer locked). tool -1: the tool-option bar's.
    int32_t GetPathToolMode(int32_t tool);
    // Shows the overlay of the tool's path mode (hiding the others first);
    // false when no path mode applies.
    bool ShowPathOverlay(bool hideOutline, int32_t tool);
    void HidePathOverlays(bool redrawOutline);
    // The first path hit at the canvas point: the layer first, then every
    // other path layer in index order (locked ones only when asked).
    PathSelectStatus& HitTestPaths(PathSelectStatus& out, int32_t layer, const TQVector2Dbl& canvasPoint,
                                   bool closedOnly, bool acceptPixels, bool testAnchors, bool skipSelectedEnds,
                                   int32_t exclusionSubLayer, int32_t excludedPoint, int32_t excludedSegment,
                                   bool includeLocked);
    // The extended layers' tools, overlays and undo steps
    // (DocumentWindowExLayers.cpp).
    bool BeginLayerObjectTool(bool hideOutline);
    void EndLayerObjectTool(bool redrawOutline);
    // The extended layers' answer to a notification code (value): mode 0
    // asks the tool layer, above 0 the first bound layer that answers, below
    // 0 every bound layer (the last answer); kindTag 0 any kind. The answer
    // may be a pointer (the camera layer's current set for code 0), so it is
    // as wide as one.
    intptr_t QueryExLayers(uint32_t kindTag, int32_t mode, int32_t value);
    int32_t PushExLayerHistory(LayerObject* layer, int32_t undoKind, int32_t undoValue, const void* undoData,
                               void* undoBlock, int32_t redoKind, int32_t redoValue, const void* redoData,
                               void* redoBlock);
    // The newest step's extended-layer records of the layer, as pointers
    // into them (the caller may change them in place).
    bool PeekExLayerHistory(LayerObject* layer, int32_t** undoKind, int32_t** undoValue, uint8_t** undoData,
                            void*** undoBlock, int32_t** redoKind, int32_t** redoValue, uint8_t** redoData,
                            void*** redoBlock);
    bool RevertExLayerHistory(LayerObject* layer);
    // Every visible extended layer draws its overlay (window rectangle or
    // null = the whole view); the current layer's tool first saves the
    // frame-buffer area under it into the save-under surface.
    void DrawLayerObjectOverlays(const RECT* rect);

    // ==== DocumentWindowSubLayerRender.cpp: sub-layer rendering =============
    // A layer with sub-layers holds the composite of its visible sub-layers
    // as its own pixels.
    // Every text and path sub-layer rendered again (pathFlag: the paths
    // flattened again first), then RefreshLayer over what they covered: its
    // result, or the first render failure above 0 (the layer is refreshed
    // all the same); -1 for a layer without sub-layers.
    int32_t RenderSubLayers(int32_t layer, bool pathFlag, bool refresh);
    // A layer with sub-layers: CompositeSubLayers over rect (null: whole);
    // other layers: the panel's refresh; 0 for an index outside the list.
    int32_t RefreshLayer(int32_t layer, const VMRect* rect, bool redraw, bool panel);
    // The visible raster sub-layers (with a list: those listed; group > 0:
    // those of the group) composited from the bottom up, the clipping groups
    // of sub-layers masked with the one below through the clip plane, into
    // the layer's own pixels over rect (null: their whole bounds) or, with
    // intoCanvas, into the composite buffer. redraw: the canvas and the view
    // follow. 0 done, -1 nothing to do (not a raster layer, nothing there),
    // 2 memory, or the memory guard's code of the canvas composite.
    int32_t CompositeSubLayers(int32_t layer, const VMRect* rect, bool whole = false, bool redraw = true,
                               bool panel = true, bool intoCanvas = false, int32_t count = 0,
                               const int32_t* list = nullptr, int32_t group = 0);
    // The layer with sub-layers becomes a plain raster layer of its
    // pixels, with one undo step (none when replaying).
    int32_t DiscardSubLayers(int32_t layer, bool replay);

    // ==== DocumentWindowLayers.cpp: layer command conventions and naming =====
    // Default name of a new layer of a kind (0 raster, 1 text, 2 path, 3..8
    // path objects, 9 camera, 10 model, 11 scene), numbered after the
    // highest number any layer or sub-layer carries after that prefix.
    TQString MakeDefaultLayerName(int32_t kind);
    TQString MakeNumberedLayerName(const char* prefix);
    // A default name followed by a number other than 0.
    bool IsDefaultLayerName(const char* name);
    // At least two raster layers carry group number group (>= 1).
    bool HasLayerGroup(int32_t group);
    // The smallest group number from 1 up that no layer carries.
    int32_t NextFreeLayerGroup();
    // The millisecond clock of the coalescing of repeated property changes
    // (null: GetTickCount). A test seam; every document shares it.
    typedef uint32_t (*LayerTickClock)();
    static void SetLayerTickClock(LayerTickClock clock);
    // The layer a command addresses: index, the current layer for a
    // negative one; -1 when that names no layer.
    int32_t ResolveLayerIndex(int32_t index) const;

private:
    // A property change of the user (ids 111-114, 141, 32858) on layer
    // index from oldValue to newValue, recorded with the coalescing rule:
    // the newest step is updated (and dropped when the value is back where
    // it started) when it changed the same property of the same layer less
    // than 5000 ms after it was pushed, with nothing undone; else a new step.
    // False when a new step could not be built.
    bool RecordPropertyChange(int32_t commandId, int32_t index, int32_t oldValue, int32_t newValue);
    // Pushes a step of layer commands (modifying) and stamps the push with
    // the layer clock.
    void PushLayerStep(TQHistoryData* step);
    // The refreshes after a layer change; all skipped for a background
    // document. Panel: rows (controls: and its controls). Canvas: the whole
    // canvas composited and rendered. Preview: the whole preview.
    void RefreshLayerPanelAfterChange(bool controls);
    void RefreshCanvasAfterLayerChange();
    void RefreshPreviewAfterLayerChange();
    // The path selection follows the current layer when it is a path layer.
    void SelectPathAfterLayerChange();

public:

    // ==== DocumentWindowLayerList.cpp: layer list and property commands =====
    void SetCurrentLayer(int32_t index, bool selectRow, bool alreadyFinished, bool refreshPanel);
    // The layer goes in at index (< 0: the current index; the count: at the
    // bottom) and becomes current; no undo step. -1 for an index beyond the
    // end (nothing changed); 2 when the list cannot grow (nothing changed,
    // the caller keeps the layer).
    int32_t InsertLayer(int32_t index, LayerObject* layer, bool refresh);
    int32_t AddDrawLayer();
    int32_t DeleteLayer(int32_t index, bool replay, int32_t newCurrent, bool refresh);
    int32_t DuplicateLayer(int32_t index);
    int32_t MoveLayer(int32_t to, int32_t from, bool replay);
    int32_t RenameLayer(int32_t index, const char* name, bool replay);
    int32_t SetLayerBlendMode(int32_t index, int32_t mode, bool replay);
    int32_t SetLayerOpacity(int32_t index, int32_t opacity, bool replay);
    // value 1 set, 0 clear, below 0 toggle.
    int32_t SetLayerVisible(int32_t index, int32_t value, bool replay);
    int32_t SetLayerLocked(int32_t index, int32_t value, bool replay);
    int32_t SetLayerMaskWithBelow(int32_t index, int32_t value, bool replay);
    int32_t SetLayerProtectOpacity(int32_t index, int32_t value, bool replay);
    // A list marks a replay.
    int32_t ToggleOtherLayersVisible(int32_t index, TQArrayObject<int32_t, int32_t>* list, int32_t value);
    int32_t ToggleLayerGroup(int32_t index, int32_t subLayer, int32_t group, bool replay);

private:
    // The coalesced property change of the six property commands.
    int32_t ChangeLayerProperty(int32_t commandId, int32_t index, int32_t value, bool replay);

public:

    // ==== DocumentWindowLayerMerge.cpp: merging layers ======================
    int32_t MergeLayerDown(int32_t lower, int32_t upper, bool replay);
    // Every layer (visibleOnly: the visible ones; group > 0: the members of
    // the group) into one raster layer. Merging all layers drops the hidden
    // ones: they are members, but their pixels are not drawn.
    int32_t MergeLayers(bool visibleOnly, int32_t group, bool replay);
    int32_t MergePathLayerDown(int32_t lower, int32_t upper);
    int32_t MergePathLayers(bool visibleOnly, int32_t group, int32_t bottom, int32_t count);

private:
    // The merge composite into the composite buffer (cleared to transparent
    // first): draw[i] says whether layer i is drawn; a layer not drawn
    // shapes the clip plane of its clipping group when othersShape. The
    // bounds of the pixels with alpha; 0, or the memory guard's code.
    int32_t CompositeMerge(const TQArray<uint8_t>& draw, bool othersShape, VMRect& bounds);

public:

    // ==== DocumentWindowLayerClipboard.cpp: selection to layer, tiling, layer to clipboard
    // A new raster layer at index (< 0: the current one) showing the
    // selection as white with its strength as alpha; the selection goes.
    int32_t SelectionToLayer(int32_t index);
    // The layer inside the selection repeated over the whole canvas; on any
    // failure the old layer stays as it was.
    int32_t TileSelection(int32_t index);
    // The layer (subLayer -1) or a sub-layer as a layer record in the
    // private clipboard block: under its kind; a live path object as a
    // one-entry sub-layer list (kind 5); a path object turned into drawing as
    // the raster layer it has become (kind 2). 7 for an empty raster layer.
    int32_t CopyLayerToClipboard(int32_t index, int32_t subLayer);
    // The content of the layer or sub-layer as a device-independent bitmap.
    int32_t CopyLayerImageToClipboard(int32_t index, int32_t subLayer);

    // ==== DocumentWindowImport.cpp: importing layers from a file ============
    // The loader's layers at index (as sub-layers from subLayer on); the
    // pixels are read at the file's size and clipped to the canvas.
    // insertedCount receives the number of layers inserted. Path layers come
    // with their sub-layers and paths (as sub-layers: as their pixels) and
    // are composited from them.
    int32_t ImportLayers(int32_t index, int32_t subLayer, const char* path, FileImageLoader* loader,
                         TQHistoryData* step, bool refresh, int32_t* insertedCount = nullptr);

    // ==== DocumentWindowPathLayer.cpp: path layer commands ==================
    // A new path layer (the default name of entry 2) at index (< 0: the
    // current one), made current; its records go into step, or into a step
    // of its own that is pushed. -1 during a drag, 2 memory, else the
    // insertion's result.
    int32_t AddPathLayer(int32_t index, TQHistoryData* step);
    // One path object (subLayer < 0: the current one) turned into plain
    // drawing (its pixels kept) and back (rendered again from its points);
    // -1 for a converted layer or the wrong kind, or a locked one.
    int32_t ConvertPathObjectToDraw(int32_t index, int32_t subLayer);
    int32_t RevertToPathData(int32_t index, int32_t subLayer, bool replay);
    int32_t SetPathObjectConverted(int32_t index, int32_t subLayer, bool converted, bool rerender);
    int32_t SelectPathObjectPoints(int32_t index, int32_t pathIndex, int32_t mode);

    // ==== DocumentWindowProcess.cpp: image process application ==============
    // 0, -1 cancelled (rolled back, never counted as applied), 2, 9, 15.
    // Each call first rolls back the previous call's pending step.
    int32_t ApplyImageProcess(ImageProcessOperations* process);
    void FinishImageProcess(int32_t dialogResult);
    static bool AdjustPointsByImageProcess(ImageProcessAdjustContext* context, int32_t operation, double* a,
                                           double* b);

private:
    // One phase of the size the process asked for: the new canvas buffer
    // with its records, the layer pass, the re-renders; 0 or a code.
    int32_t RunImageProcessPhase(ImageProcessOperations* process, int32_t phase, int32_t newWidth,
                                 int32_t newHeight, bool readOnly, bool useSelection);
    // The vector geometry of result layer index (text corners).
    int32_t AdjustImageProcessGeometry(ImageProcessOperations* process, int32_t phase, int32_t index,
                                       LayerObject* layer, const VMRect& outRect, TQArray<int32_t>& changed);
    // The sub-layer pass of result layer index (made) against the layer it
    // came from (source; null in a read-only phase): raster sub-layers take
    // the output, texts and paths follow the process; dirty is the output's
    // area in use. 0 or a code.
    int32_t RunImageProcessSubLayers(ImageProcessOperations* process, int32_t phase, int32_t index,
                                     LayerObject* source, LayerObject* made, TQColor64* output, int32_t outWidth,
                                     int32_t outHeight, VMRect& dirty, TQArray<int32_t>& changed);
    // A restore record at the front and a redo record at the end of the
    // pending step (both deleted without one); false when memory ran out.
    bool AddImageProcessRecords(TQHistoryProc* restore, TQHistoryProc* redo);
    // Rolls the pending step back (redrawn) and deletes it.
    void RollBackImageProcessStep();

public:

    // ==== DocumentWindowLayerProcess.cpp: layer process and filter application
    // The target (the current layer, or its current sub-layer) into the
    // work buffer and its pixel bounds noted; always 0.
    int32_t PrepareLayerProcess();
    // One application, after rolling back the previous one's pending step:
    // 0 (also when nothing was applied), 2, 15, or the code of the memory
    // guard, the import or the load. The filters share it.
    int32_t ApplyLayerProcess(LayerProcessOperations* process);
    int32_t ApplyFilterProcess(LayerProcessOperations* process);
    // Keeps the pending step as an undo step when the dialog's result is 1
    // or more, else rolls it back.
    void FinishLayerProcess(int32_t dialogResult);
    // context: the process (LayerProcessOperations*). Operation 0 moves the
    // point (a, b), 1 asks the brush factors (a, b); others false.
    static bool AdjustPointsByLayerProcess(void* context, int32_t operation, double* a, double* b);

private:
    // The target of a layer process: the layer, and its sub-layer index or
    // -1 (the layer itself).
    LayerObject* FindLayerProcessTarget(int32_t& subLayer);
    // The application's steps for a result in pixels (mode 0) and for an
    // imported or new-document result.
    int32_t ApplyLayerProcessPixels(LayerProcessOperations* process, LayerObject* target, int32_t subLayer,
                                    bool useSelection, const VMRect& output, int32_t asNewLayer, int32_t index);
    int32_t ApplyLayerProcessSource(LayerProcessOperations* process, int32_t subLayer, int32_t mode,
                                    int32_t asNewLayer, int32_t index);
    // The sub-layers of a path layer's result (their pixels not copied)
    // against the target's: texts and paths follow the process, raster
    // sub-layers go through it one by one. output: where the layer's own
    // output lies in the output buffer. 0 or 2.
    int32_t ApplyLayerProcessSubLayers(LayerProcessOperations* process, LayerObject* target, LayerObject* result,
                                       const VMRect& output);
    // An editable text result (the layer itself, or sub-layer subLayer of
    // the current layer): its frame's corners follow the process and the
    // text is laid out and drawn again in it (0, or 2 when it could not be
    // drawn); a corner that cannot follow turns it into drawing holding the
    // output (0).
    int32_t FollowTextFrame(LayerProcessOperations* process, LayerObjectText* text, int32_t subLayer);
    // context: the process (LayerProcessOperations*); its AdjustLocate.
    static bool LocateByLayerProcess(void* context, double* x, double* y);
    // The composite rebuilt from every visible layer (each paged in first):
    // 0, or the memory guard's code.
    int32_t RecompositeForLayerProcess();

    // The target's opaque pixel bounds from PrepareLayerProcess (empty:
    // none, or an extended target).
    VMRect layerProcessSource = VMRect(0, 0, -1, -1);

public:

    // ==== DocumentWindowSubLayers.cpp: sub-layer primitives and commands =====
    // The three list primitives: none tests the drag state or finishes
    // pending edits (their callers do). With a step, the records that undo
    // and redo the change go into it before the list changes, so a refused
    // record leaves the list as it was (2); without one nothing is
    // recorded. refresh: the layer is composited again over the group's
    // bounds and extra, and the view follows; a result above 0 then comes
    // from that composite, after the list changed and the records were
    // made. -1 for a layer without sub-layers or a bad index.
    // Inserts at position (an index past the end appends); select makes it
    // current; 2 when the list cannot grow (nothing changed).
    int32_t InsertSubLayer(int32_t layer, int32_t position, LayerObject* subLayer, TQHistoryData* step,
                           bool refresh = true, const VMRect* extra = nullptr, bool select = false);
    // recordPathSelection: the undo record brings the path selection back.
    // The path selection becomes the path index's sub-layer, whole.
    int32_t RemoveSubLayer(int32_t layer, int32_t subLayer, TQHistoryData* step, bool refresh = true,
                           const VMRect* extra = nullptr, bool recordPathSelection = false);
    // -1 also without an object or when the old sub-layer is not a raster
    // kind (text and path objects are).
    int32_t ReplaceSubLayer(int32_t layer, int32_t subLayer, LayerObject* object, TQHistoryData* step,
                            bool refresh = true, const VMRect* extra = nullptr, bool refreshOnReplay = false);
    // Makes the sub-layer current (layer < 0: the current layer and its
    // current sub-layer, whatever subLayer says): the path index follows and,
    // with takePathObject, the current path object (the visible live path
    // object there, or none). Unless skipIdleTest: -1 during a drag, else
    // the pending edits are finished first. toggleOverlays: the overlays are
    // hidden before and shown after. 0, or -1 for a bad layer or index.
    int32_t SelectSubLayer(int32_t layer, int32_t subLayer, bool toggleOverlays = false, bool skipIdleTest = false,
                           bool refreshPanel = true, bool keepForMinus1 = false, bool takePathObject = false);
    // After a change that may have made another path object current
    // (before: the one that was; not dereferenced): when it did, or when no
    // marks are up (the same object came back current, as undoing its
    // removal makes it), the path tool's marks, which SelectSubLayer takes
    // down with the old one, come on the current one (the sub-layer and
    // path commands' undo and redo, the layer panel's rows).
    void ShowMarksOfChangedPath(const PathObject* before);
    // The smallest group number from 1 up that no sub-layer of the layer
    // carries (1 for a layer without sub-layers).
    int32_t NextFreeSubLayerGroup(int32_t layer);
    // The sub-layer commands: -1 during a drag, for a layer without
    // sub-layers and a sub-layer outside the list (negative: the current
    // one); they finish pending edits before their first change, build
    // their step before it (2 when it cannot be had) and make the sub-layer
    // they leave current. position: negative, the current sub-layer (0 when
    // none); the new sub-layer goes in above it.
    int32_t AddDrawSubLayer(int32_t layer, int32_t position);
    int32_t AddTextSubLayer(int32_t layer, int32_t position);
    int32_t DeleteSubLayer(int32_t layer, int32_t subLayer, bool replay);
    int32_t DuplicateSubLayer(int32_t layer, int32_t subLayer);
    int32_t SelectionToSubLayer(int32_t layer, int32_t subLayer);
    int32_t TileSelectionInSubLayer(int32_t layer, int32_t subLayer);
    // commandId 33107 top, 33108 up, 33109 down, 33110 bottom, 145.
    int32_t MoveSubLayer(int32_t layer, int32_t subLayer, int32_t commandId);
    int32_t RenameSubLayer(int32_t layer, int32_t subLayer, const char* name, bool replay);
    int32_t ToggleSubLayerVisible(int32_t layer, int32_t subLayer);
    int32_t ToggleOtherSubLayersVisible(int32_t layer, int32_t subLayer);
    CommandDocumentHistoryProc* MakeRenameSubLayerRecord(int32_t layer, int32_t subLayer);
    int32_t SetSubLayerBlendMode(int32_t layer, int32_t subLayer, int32_t value, bool replay);
    int32_t SetSubLayerOpacity(int32_t layer, int32_t subLayer, int32_t value, bool replay);
    int32_t SetSubLayerMaskWithBelow(int32_t layer, int32_t subLayer, int32_t value, bool replay);
    int32_t SetSubLayerProtectOpacity(int32_t layer, int32_t subLayer, int32_t value, bool replay);
    int32_t MergeSubLayerDown(int32_t layer, int32_t lower, int32_t upper, bool replay);
    int32_t MergeSubLayers(int32_t layer, bool visibleOnly, int32_t group, bool replay);
    // The lock of a command that changes pixels or paths, as the tools
    // honour it: true when the layer (negative: the current one) is locked,
    // or its sub-layer subLayer (below -1: the current one; -1: the layer
    // alone) is. Such a command then refuses with -1, as a press does.
    bool IsEditLocked(int32_t layer, int32_t subLayer) const;
    // Repeats the pixels inside r (exclusive) over the whole canvas-sized
    // buffer, r staying in place.
    static void TileCanvasBuffer(TQColor64* pixels, int32_t width, int32_t height, const VMRect& r);
    // A copy of the layer or sub-layer without text or path data whose
    // pixels are its pixels inside the selection repeated over the canvas
    // (no reference held); null when memory ran out.
    LayerObject* MakeTiledCopy(LayerObject* old);
    // The memory file as the private clipboard block: 0, or 5 when the
    // block cannot be made or the clipboard refuses it.
    int32_t CommitClipboardFile(class TQMemoryFile& file);
    // The current path object goes (its overlay first) when it is removed.
    void DropCurrentPathObject(LayerObject* removed);

private:
    // A new sub-layer object (no reference held) at position with its step
    // and the path selection's records, made current.
    int32_t AddSubLayerObject(int32_t layer, int32_t position, LayerObject* object);
    // A new raster or text sub-layer with its default name.
    int32_t AddNewSubLayer(int32_t layer, int32_t position, bool text);
    // Runs the step's undo records (the change they undo stands without
    // its step) and deletes it.
    void UndoAndDeleteStep(TQHistoryData* step);
    // The listed sub-layers shown (visible) or hidden, with their step.
    int32_t ApplySubLayerVisibility(int32_t layer, TQArrayObject<int32_t, int32_t>& list, bool visible);
    // The coalesced property change of the four sub-layer property commands.
    int32_t ChangeSubLayerProperty(int32_t commandId, int32_t layer, int32_t subLayer, int32_t value, bool replay);
    bool RecordSubLayerPropertyChange(int32_t commandId, int32_t layer, int32_t subLayer, int32_t oldValue,
                                      int32_t newValue);
    // The members (ascending) leave the list, the merged sub-layer goes in
    // at at and becomes current, the layer is composited, the step pushed.
    int32_t StoreSubLayerMerge(int32_t layer, TQArray<int32_t>& members, LayerObject* merged,
                               TQHistoryData* step, int32_t at);

public:

    // ==== DocumentWindowComposite.cpp: canvas compositing =====================
    // Recomposites rect (clipped to the canvas) of the composite buffer: the
    // canvas colour, then every visible layer from the bottom up, clipping
    // groups through the clip plane, the memory guard before each layer.
    // withStroke: the current layer with the pending stroke of the work
    // buffer (strokeErases: it erases; the selection masks it); editingText:
    // the current text layer's stored pixels are left out. onWorker: the
    // memory guard's worker mode. 0 when done (also when there is nothing to
    // do), else the guard's code (the buffer is then only partly rebuilt).
    int32_t CompositeLayers(const VMRect& rect, bool withStroke, bool strokeErases, bool editingText,
                            bool onWorker = false);
    // The composite job of the whole layer stack into the composite buffer
    // (no stroke, no guard): what every pass over the layers starts from.
    void SetUpCompositeJob(LayerStackComposite* job) const;
    // The whole canvas without the stroke (a guard failure ends silently),
    // then UpdateViewLayout and invalidate the client area.
    void RecompositeAll();
    // rect null: the whole canvas with a full redraw. Composites, then
    // relayouts (relayout) or renders the rectangle.
    void RefreshCanvas(const VMRect* rect, bool relayout, bool hideOutline);

    // ==== DocumentWindowView.cpp: view rendering, zoom and scrolling ===========
    void SetZoom(int32_t step);
    // Renders the canvas rectangle from the composite buffer into the frame
    // buffer; outView receives the client rectangle rendered. Colours of
    // pixels partly covered by a reduced view are averaged by their alpha.
    void RenderView(VMRect* outView, const VMRect& canvasRect, bool invalidate, bool writePixels, bool fullRedraw,
                    bool hideOutline, bool overlays);
    bool CreateFrameBuffer() override;
    void OnFrameBufferCreated() override;
    void UpdateScrollRanges();
    void UpdateViewLayout();
    void CenterViewOn(const VMPoint& canvasPoint);
    void DrawOverlays();
    void EraseOverlays();
    // The area the stroke worker composited (its posted message): rendered
    // under the worker's view lock and shown.
    void RenderStrokeArea();
    int32_t OnAppMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The grid in effect: the document's own or the program's.
    void GetGrid(GridSettings& out);

    // ==== DocumentWindowHistory.cpp: undo history hookup ======================
    // Takes ownership of the step in every case.
    void PushHistory(TQHistoryData* step, bool modifies);
    // True when a step was undone (redone); the modified flag follows only
    // an applied step. Nothing at all while a drag runs (false).
    bool Undo();
    bool Redo(bool redraw);
    // Applies the undo records of a step built but not pushed; the caller
    // keeps and deletes the step.
    bool RollBackHistoryData(TQHistoryData* step);
    // The end of every path edit (and of any edit that changes the document
    // before its step is complete): with result 0 the step is pushed
    // (modifying); when the history refuses it, or with a result above 0
    // (the edit failed after changing something: a snapshot refused, a
    // render or composite error), the step's undo records are run first,
    // so the change goes back with it, and the step is deleted; with -1
    // (nothing was done) the step is deleted. No change is ever left
    // without its undo step. Takes the step in every case (null: nothing);
    // answers result, or 2 when the history refused the step.
    int32_t PushOrRollBack(TQHistoryData* step, int32_t result);
    void DiscardHistoryThrough(TQHistoryData* step);
    void UpdateHistoryMenu();
    // The pixel, layer and replay helpers the records call (4.125's share
    // that the records need).
    SetImageDocumentHistoryProc* CreateSetImageProc(const VMRect& rect, int32_t layer, int32_t subLayer,
                                                    bool hideOutline);
    bool RestoreLayerPixels(const TQColor64* pixels, const VMRect& rect, int32_t layer, int32_t subLayer,
                            bool refresh);
    bool ReplaceLayerObject(LayerObject* layer, int32_t index);
    // The layer or sub-layer a command addresses (the conventions above),
    // or null.
    LayerObject* ResolveLayer(int32_t layer, int32_t subLayer);

    // ==== DocumentWindowCreate.cpp: document creation and clearing ============
    void SetImageBuffer(ImageBuffer* buffer, bool refresh);
    bool InitNewDocument(int32_t width, int32_t height, uint32_t color, bool transparent, int32_t firstLayerKind);
    void ClearDocument();
    // The current layer over opaque white; the caller owns it.
    TQBitmap* GetLayerBitmap();

    // ==== DocumentWindowFile.cpp: loading and saving ==========================
    int32_t LoadFromImageLoader(FileImageLoader* loader);
    bool SaveToImageSaver(FileImageSaver* saver, int32_t layerMode, bool keepAlpha, int32_t alphaThreshold,
                          int32_t layerIndex);
    void MakeReducedImage(int32_t* outWidth, int32_t* outHeight, uint32_t* out, int32_t xFactor, int32_t yFactor);
    void ExportCompositePixels(uint32_t* out, bool keepAlpha, int32_t alphaThreshold);
    void FlattenPixels(uint32_t* pixels, bool keepAlpha, int32_t alphaThreshold);

    // ==== DocumentWindowClipboard.cpp: clipboard, canvas colour, fill, paste
    int32_t CutOrCopy(int32_t layer, int32_t subLayer, bool cut, bool replay);
    bool CanPaste();
    int32_t SetCanvasColor(uint32_t color, bool transparent, bool replay);
    int32_t FillLayer(int32_t kind);
    int32_t EraseSelection(int32_t layer, int32_t subLayer, bool replay, bool markConverted);
    int32_t Paste();
    // The pixel count is checked against the rectangle before anything is
    // read.
    int32_t PasteFloating(int32_t layer, int32_t subLayer, const VMRect& rect, const TQColor64* pixels,
                          size_t pixelCount);
    bool LoadFromClipboard();

    // ==== DocumentWindowTransform.cpp: transform set-up and floating ========
    // Targets: raster layers, sub-layers, layer and sub-layer groups, every
    // visible layer (with the visible path layers' points and raster
    // sub-layers), selected path points, path objects, path layers (with
    // the raster content beside them) and a text layer's placement (an
    // empty text sets nothing up).
    void BeginTransform();
    bool FloatSelection(bool redraw);
    void SnapshotTransformPaths();
    void UpdateTransformBounds();

    // ==== DocumentWindowTransformFrame.cpp: frame, handles and dragging ======
    // The arrow keys' clock (milliseconds) and keyboard (true while a
    // virtual key is down); null puts back the system's.
    typedef uint32_t (*TransformTickClock)();
    typedef bool (*TransformKeyDown)(int32_t virtualKey);
    static void SetTransformInput(TransformTickClock clock, TransformKeyDown keyDown);
    void DrawTransformFrame(bool eraseOnly, bool invalidate);
    void ToggleTransformFrame();
    void UpdateTransformGeometry();
    int32_t HitTestTransform(const VMPoint& viewPoint, bool alt);
    int32_t GetTransformCursor(const VMPoint& viewPoint, int32_t code);
    void PickTransformSnapCorner(const TabletStatus& event);
    void DragTransform(const TabletStatus& event, bool render);
    void NudgeTransform(bool repeat);

    // ==== DocumentWindowTransformApply.cpp: applying the transform ==========
    // commit false: a preview. An editable text member stays text: its
    // placement takes the transformed corners and it is drawn through them.
    bool ApplyTransform(bool commit);
    bool GetExactTransformMapping(TQMatrix3Int& pixels, TQMatrix4Dbl& vectors, const VMRect& sourceRect,
                                  const VMRect& sizeRect, const VMRect& bounds, const TQVector2Dbl corners[4]);
    bool CommitTransformToLayer(VMRect& area, int32_t layer, int32_t subLayer, int32_t group,
                                const TQMatrix3Int& pixels, const TQMatrix4Dbl& vectors, int32_t sourceWidth,
                                int32_t sourceHeight, const VMRect& sourceRect, bool exact, bool pathFlag);
    bool ApplyTransformToPaths(bool commit);
    TQVector2Dbl MapPointToTransform(const TQVector2Dbl& point);
    void RedrawTransform(bool recomposite, bool previewOnCurrent, const VMRect* extra);

    // ==== DocumentWindowTransformCommit.cpp: commit, cancel, flip, rotate, pivot ====
    // False when the commit failed (the pending step is kept).
    bool CommitTransform();
    void CancelTransform(bool recordPivot);
    void RestoreTransformPaths(bool rerender);
    void FlipTransform(bool vertical);
    void RotateTransform90(bool clockwise);
    void RotateTransform(double degrees);
    int32_t SetLayerPivot(int32_t layer, int32_t subLayer, bool hasPivot, const float pivot[2], bool replay,
                          TQHistoryData* step, bool finish);

    // ==== DocumentWindowSelection.cpp: selection mask and commands ==========
    // Combine modes: 0 replace, 1 add, 2 subtract, 3 area only (the region
    // stays in the area mask, plane 1). Selection-only steps never modify.
    int32_t SelectAll(bool replay);
    int32_t InvertSelection(bool replay);
    int32_t Deselect(bool replay);
    int32_t BlurSelection(int32_t diameter, bool replay);
    int32_t ShrinkSelection(int32_t radius, bool replay);
    int32_t ExpandSelection(int32_t radius, bool replay);
    int32_t SelectByOpacity(int32_t layer, int32_t subLayer, bool replay, int32_t mode);
    int32_t MergeAreaMask(const VMRect& rect, int32_t feather, int32_t mode, TQHistoryData* step);
    int32_t SelectRect(const VMRect* rect, int32_t feather, int32_t mode, TQHistoryData* step);
    int32_t RecordSelectionUndo(TQHistoryData* step, bool append);
    void SetSelectionMask(const uint8_t* mask, const VMRect& rect, bool updateReadout);
    void ClearSelectionMask(bool updateReadout);
    void RecountSelection(bool full);
    void InvertSelectionMask(const VMRect* rect);
    void GetSelectionRedrawRect(VMRect& out);
    void AddSelectionRedrawRect(VMRect& rect);
    bool CanCopy();
    TQBitmap* GetSelectionBitmap();

    // ==== DocumentWindowSelectionTools.cpp: selection tools, colour selection
    // The tools run at the release (and in their replay) with the release's
    // combine mode: Shift adds, Alt takes away, else replace.
    int32_t SelectRectangle(const TabletStatus& release, bool replay);
    int32_t SelectLasso(const TabletStatus& release, TQHeapArray<POINT>* trail, bool replay);
    int32_t SelectMagicWand(int32_t layer, int32_t subLayer, const TabletStatus& release, bool replay);
    int32_t SelectByColor(int32_t layer, int32_t subLayer, const VMPoint& seed, const VMRect* rect,
                          int32_t tolerance, bool smooth, bool composite, int32_t feather, int32_t mode,
                          TQHistoryData* step);
    int32_t SelectByFlood(int32_t layer, int32_t subLayer, const VMPoint& seed, int32_t tolerance, bool smooth,
                          bool composite, int32_t feather, int32_t mode, TQHistoryData* step);
    void SmoothAreaMask(const VMRect& rect);
    void GrowAreaBounds(int32_t x, int32_t y);
    void ClearAreaMask(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // ==== DocumentWindowPolygon.cpp: polygon scan conversion ================
    // ScanConvertPolygons: 0, or 2 when memory ran out; out stays empty when
    // nothing was converted.
    int32_t SelectPolygon(int32_t count, const VMPoint* points, bool smooth, int32_t feather, int32_t mode,
                          TQHistoryData* step);
    int32_t ScanConvertPolygons(int32_t count, const VMPoint* chain, int32_t referenceCount,
                                const VMPoint* references, VMRect& out, const VMRect* clip);

    // ==== DocumentWindowSelectionDistance.cpp: shrinking and expanding ======
    int32_t ComputeShrunkSelection(int32_t radius);
    int32_t ComputeExpandedSelection(int32_t radius);
    // The distance map's sentinel, sqrt(209715200) (beyond any canvas).
    static const double kDistanceSentinel;

    // ==== DocumentWindowText.cpp: text layers and editing ===================
    // The in-place editor's notifications (kImeNotify codes of TQWin32Ime.h).
    intptr_t OnImeNotify(int32_t code, intptr_t a, intptr_t b, intptr_t c, intptr_t d) override;
    // The text the text tool edits at a click on the canvas: the topmost
    // visible, unlocked, editable text under the point (its layer made
    // current; outSubLayer the text sub-layer or -1), else, when no text
    // edit was open, the current empty text or a new text layer placed at
    // the point; null when the click only ended a text edit or a new text
    // could not be made (its error shown).
    TextImeData* PickTextLayerAt(const VMPoint& canvasPoint, int32_t& outSubLayer);
    // The text tool's press on picked text. On the text being edited the
    // caret moves to the point and the answer is true: a drag starts whose
    // moves extend the selection (DragTextSelection). Otherwise the edit of
    // the text starts (its undo snapshot, the editor's data and focus) and
    // the answer is false: no drag. False too when nothing could start.
    bool BeginTextEdit(TextImeData* data, int32_t subLayer, const VMPoint& canvasPoint);
    // The text tool's drag and release: the selection end to the point.
    void DragTextSelection(const VMPoint& canvasPoint);
    // Ends the text edit (fromEditor: Escape in the editor): an unchanged
    // text leaves no undo step, a changed one becomes one step; false when
    // no text edit was open.
    bool EndTextEdit(bool fromEditor);
    void SetTextVertical(bool vertical);
    void DrawTextCaret(bool invalidate, bool force);
    // Lays the text out and draws it through its region into the work
    // buffer (cleared first); the region's source rectangle follows the
    // layout. A document without a window draws through an editor of its
    // own that takes no input. False when no editor can draw (nothing
    // drawn, the work buffer untouched).
    bool DrawTextData(TextImeData* data, bool clear, bool draw);
    int32_t AddTextLayer(int32_t index);
    // The text being edited in place, or null.
    TextImeData* GetEditedText() const;

private:
    // An editor that can lay out and draw: the window's own (made with the
    // window), or for a document without a window one bound for drawing
    // only. False when there is none (a window whose editor could not be
    // made, no canvas).
    bool EnsureTextRenderer();
    // The editor's current data as a text layer's data (null: none or the
    // editor's own).
    TextImeData* EditorText() const;
    // Notification 0: the live text through its region into the work
    // buffer; composited and shown while it is the text being edited.
    intptr_t PresentText(bool quality);
    // The work buffer's area written by the text code since it was cleared.
    void NoteTextWork(const VMRect& rect);
    void ClearTextWork();
    void ClearWorkBuffer();
    // The layer holding the text data (layer index and sub-layer index, -1
    // for the layer itself), or null.
    LayerObjectText* FindTextLayer(const TextImeData* data, int32_t& layer, int32_t& subLayer);
    // The refreshes after a text layer's pixels changed over dirty (whole:
    // the whole canvas).
    void RefreshAfterText(int32_t layer, int32_t subLayer, const VMRect& dirty, bool whole);

    TextImeData* editedText = nullptr;  // the text being edited in place (the editor's data), or null
    bool textDrawDetached = false;      // DrawTextData draws a text other than the edited one
    bool textPresented = false;         // notification 0 came during DrawTextData
    VMRect textWorkArea;                // written into the work buffer by the text code, not yet cleared
    VMPoint caretLine[2];               // the caret line as drawn in the frame buffer (window points)

public:
    // ==== DocumentWindowTextCommands.cpp: text-layer commands ===============
    // Re-renders the text layer's pixels from its text (a converted text:
    // only the panel): 0, -1 no such layer, 11 not a text, 2 when the
    // pixels cannot be taken or no editor can draw (the pixels are then
    // unchanged).
    int32_t RenderTextLayer(int32_t layer, int32_t subLayer);
    int32_t ConvertTextToDraw(int32_t layer, int32_t subLayer);
    int32_t RevertToTextLayer(int32_t layer, int32_t subLayer, bool replay);
    // -1 when the region is not transformed (nothing to revert).
    int32_t RevertTextTransform(int32_t layer, int32_t subLayer, bool replay);
    // -1 when no character has a position offset.
    int32_t RevertTextPositions(int32_t layer, int32_t subLayer, bool replay);
    // Above 0 when the text cannot be rendered (no editor can draw): the
    // text stays as it was and the record then fails its step.
    int32_t SetTextImeData(int32_t layer, int32_t subLayer, TextImeData* data);
    int32_t SetTextRegion(int32_t layer, int32_t subLayer, TransformRegion* region, bool render);
    int32_t SetTextConverted(int32_t layer, int32_t subLayer, bool value, bool render);

private:
    // The text layer a text command addresses (the conventions at the top;
    // layer < 0: the current layer with its current sub-layer), the indexes
    // made explicit; null with code -1 (no such layer) or 11 (not a text).
    LayerObjectText* ResolveTextTarget(int32_t& layer, int32_t& subLayer, int32_t& code);

public:

    // ==== DocumentWindowGrid.cpp: grid settings dialog ========================
    void EditGrid();

    // ==== DocumentWindowStroke.cpp: strokes through the document ===============
    // One segment of the running stroke (StrokeRenderer.h's rules) with the
    // stroke's state.
    void DrawStrokeSegment(const TabletStatus& event, BrushTip* tip, uint32_t color, bool toMidpoint,
                           bool interpolatePressure, bool singleDab, VMRect* touched, const TQVector2Dbl* direction,
                           bool pathMode);
    // Redraws a recorded free-hand stroke (the brush and the filter brushes)
    // from dragStart and commits it: 0 or the commit's code.
    int32_t ReplayStroke(const TQHeapArray<TabletStatus>* events, TQHistoryData* step);
    // Points the stroke state at the canvas buffers, the layers and the
    // selection of the document (before a stroke starts and after the
    // canvas changed).
    void BindStrokeState();
    // The shell's stroke worker for a press of this document: the stroke
    // state bound and claimed, the composited areas posted to this window.
    // Claim only once the press has a raster target; every early exit of
    // the press and the stroke's end release it. False while another
    // document's stroke holds the worker or without one.
    bool ClaimStrokeWorker();
    // Waits for the running unit and frees the worker; nothing when this
    // document holds none.
    void ReleaseStrokeWorker();

    // ==== DocumentWindowShapes.cpp: shape tools and region fill ===============
    int32_t DrawLine(const TabletStatus& release, bool replay, TQHistoryData* step);
    int32_t DrawRectangle(const TabletStatus& release, bool replay, TQHistoryData* step);
    int32_t FillRectangle(const TabletStatus& release, bool replay, TQHistoryData* step);
    int32_t DrawPolygon(const TabletStatus& release, bool replay, TQHistoryData* step);
    int32_t FillPolygon(const TabletStatus& release, bool replay, TQHistoryData* step);
    int32_t DrawEllipse(const TabletStatus& release, bool replay, TQHistoryData* step);
    int32_t FillEllipse(const TabletStatus& release, bool replay, TQHistoryData* step);
    // Paints the area (clamped in place) of the work buffer: limited by a
    // rectangle, by the row spans of points, or by the area mask (plane 1,
    // valid within areaBounds) with a soft edge of the blur width; a tile
    // tip's texture modulates it; under puts the colour behind; with
    // colorFromThird each pixel's colour and density come from the third
    // buffer.
    void FillRegion(VMRect& area, uint32_t color, int32_t density, const VMRect* rectMask, const VMPoint* points,
                    int32_t pointCount, bool onlyLower, BrushTip* texture, const uint8_t* areaMask, int32_t blur,
                    bool under, bool colorFromThird);
    // A new step with the drawing tool's replay record on its redo side
    // (null when memory runs out).
    TQHistoryData* NewDrawStep(const TabletStatus& release);
    // Strokes points (canvas pixels) at full pressure: the first is where
    // the stroke stands, one segment to each further one; turnWithOutline:
    // a closed outline whose tip turns with the drawing direction.
    void StrokeOutline(const TQVector2Dbl* points, int32_t count, BrushTip* tip, uint32_t colour,
                       bool turnWithOutline);
    // The commit sequence of an outline shape over the stroke's work area.
    int32_t CommitShape(const TabletStatus& release, bool replay, TQHistoryData* step);
    // The commits of a filled shape: the fill, then with an outline its
    // stroke in the other colour into the same step.
    int32_t FinishFilledShape(const TabletStatus& release, bool replay, TQHistoryData* step,
                              const TQArray<TQVector2Dbl>* outline);
    // The work area becomes area, cleared.
    void ClearWorkArea(const VMRect& area);

    // ==== DocumentWindowCommit.cpp: commit of the work buffer ==================
    // Merges rect of the work buffer into the layer (below 0 the current
    // one) or its sub-layer, the old pixels recorded first in the step's
    // pixel record (the newest one grown to the union with extendLast);
    // recordConversion: painting turns a text or path layer into drawing,
    // with its record, once the merge succeeded. 0, 2 (memory, failed
    // merge) or the memory guard's code.
    int32_t CommitDrawing(const VMRect& rect, bool erase, int32_t layer, TQHistoryData* step, bool extendLast,
                          bool recordConversion, bool useSelection, bool protectOpacity, const VMRect* mergeRect,
                          int32_t subLayer, bool secondRecord, bool refreshOnly);
    // The layer or sub-layer (-1: the layer itself) a commit addresses.
    LayerObject* CommitTarget(int32_t layer, int32_t subLayer);
    // Sets or clears the turned-into-drawing state that a commit's
    // conversion records name (command 117 text, 137 path layer, 146 path
    // object), without re-rendering; -1 or 11 when the target is not of
    // that kind, else 0 or a code.
    int32_t MarkConverted(int32_t command, int32_t layer, int32_t subLayer, bool converted);
    // Grows a pixel record to the union with rect; false when memory runs
    // out (the record is unchanged).
    bool GrowPixelRecord(SetImageDocumentHistoryProc& record, const VMRect& rect);

    // ==== DocumentWindowFills.cpp: fill bucket, gradient and filter tools =====
    int32_t BucketFill(const TabletStatus& release, bool replay, TQHistoryData* step);
    int32_t DrawGradient(const TabletStatus& release, bool replay, TQHistoryData* step);
    bool PrepareFilterDab(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    bool FilterDabPixel(int32_t x, int32_t y, TQColor64& pixel) override;
    // The commit, redraw and step of the bucket and the gradient over the
    // stroke's work area.
    int32_t FinishFill(const TabletStatus& release, bool replay, TQHistoryData* step, bool erase);
    // Cut, Copy and Paste enabled on the frame from the document's state.
    void SendClipboardStates();

    // ==== DocumentWindowPathRender.cpp: path rendering, current path to clipboard
    // A path object's pixels made from its points (pixels/PathRender.h) and
    // committed into it, replacing what it showed; its path layer is
    // composited again and, unless noRedraw, the view redrawn. layer < 0:
    // the current layer; subLayer < 0: its current sub-layer. -1 when that
    // is no live path layer or no path object; 0, or the failure (2 memory
    // of the fill, the commit's or the composite's code), after which the
    // path object keeps its old pixels.
    int32_t RenderPath(int32_t layer, int32_t subLayer, bool reflatten, const VMRect* extra, bool noRedraw);
    int32_t RenderPathObject(int32_t layer, int32_t subLayer, bool reflatten, const VMRect* extra, bool noRedraw);
    // The stroke into the work buffer: the highest maximum density of the
    // brushes used (0: nothing stroked).
    int32_t StrokePath(int32_t layer, PathObject* path);
    // The fill into the work buffer: -1 not filled, 0, or 2 memory.
    int32_t FillPath(PathObject* path, int32_t maximumDensity);
    // The pressure factor and colour at t of the segment being stroked.
    float GetPathPressureAt(double t);
    uint32_t GetPathColorAt(double t);
    // The current sub-layer of the current path layer onto the clipboard
    // (kind 5); a cut then takes it out with one step. 0, -1, 2, 5, or the
    // code of the layer's rebuild (the path put back).
    int32_t CopyCurrentPath(bool cut);
    // The current path object moved into a new path layer at its layer's
    // place, one step; a failure takes everything back.
    int32_t CreateLayerFromPath();

    // ==== DocumentWindowPathOverlays.cpp: path overlays =====================
    // The marks (pixels/PathOverlayDraw.h) go straight into the frame buffer
    // and come out with the inverse addend. Arming gives an overlay its
    // subject (the current path object for modes 0 and 1); a draw acts only
    // when armed and either forced or out of step with its show requests
    // (requested and not drawn, drawn and not requested), then flips drawn.
    // invalidate: the window area touched is invalidated.
    void BeginPathEditOverlay();
    void BeginPathFillOverlay();
    void DrawPathEditOverlay(bool show, bool invalidate, bool force);
    void DrawPathFillOverlay(bool show, bool invalidate, bool force);
    void DrawPathSelectionOverlay(bool show, bool invalidate, bool force);
    void DrawPathOutlineOverlay(bool show, bool invalidate, bool force);
    // A valid status (layer and sub-layer 0 or more): its sub-layer made
    // current with its path object, the status the path selection, and with
    // render the path rendered again (its result). Otherwise the path
    // selection loses its layer, sub-layer and point (part and t stay) and
    // the current layer itself is made current.
    int32_t SetPathSelectStatus(const PathSelectStatus& status, bool render);

    // ==== DocumentWindowPathPoints.cpp: control-point edits with undo ========
    // The four apply operations of the control-point records
    // (EditPathCPDocumentHistoryProc): the snapshots applied in order to one
    // path object, each touched point and the one before it marked for
    // flattening; the layer's point totals kept. refresh: the path is
    // flattened again; render: rendered (RenderPath with redraw and
    // noRedraw). A negative layer is the current one, a negative sub-layer
    // its current one. -1 when the layer is no live path layer or the
    // sub-layer no path object; 2 when the points cannot grow (nothing
    // changed); else 0 or the render's result (the points then changed).
    int32_t InsertPathCPs(int32_t layer, int32_t subLayer, TQArray<PathCPDataHist>* snapshots, bool render,
                          bool refresh, const VMRect* redraw, bool noRedraw);
    int32_t DeletePathCPs(int32_t layer, int32_t subLayer, TQArray<PathCPIndexHist>* snapshots, bool render,
                          bool refresh, const VMRect* redraw, bool noRedraw);
    int32_t ReplacePathCPs(int32_t layer, int32_t subLayer, TQArray<PathCPDataHist>* snapshots, bool render,
                           bool refresh, const VMRect* redraw, bool noRedraw);
    int32_t ApplyPathCPCommands(int32_t layer, int32_t subLayer, TQArray<PathCPCommandHist>* snapshots, bool render,
                                bool refresh, const VMRect* redraw, bool noRedraw);
    // The double click on the selected segment: a point inserted there with
    // one undo step. -1 nothing inserted, 2 memory, else the point
    // operations' result (a failed render rolls the insertion back).
    int32_t InsertPathPointAtClick(const TabletStatus& release);
    // The control points of a path as replace snapshots (every point, or
    // indexes), on the snapshot heap; null when memory ran out.
    TQHeapArray<PathCPDataHist>* SnapshotPathPoints(const PathObject& path, const int32_t* indexes,
                                                   int32_t count);

    // ==== path tools: DocumentWindowPathCreate.cpp (the press, snapping, the
    // pen trail, the creation tools, adding a new path with its joins,
    // smoothing) and DocumentWindowPathTools.cpp (the picks, the drags of
    // parts, selections and gradient lines, the selection tools, joining;
    // the intersection operations declared here are defined in
    // DocumentWindowPathOrderFill.cpp) ========================================
    int32_t BeginPathTool(TabletStatus& event, int32_t inputKind, int32_t tool);
    int32_t PickCurrentPathPart(TabletStatus& event, int32_t dragState);
    int32_t PickSelectedPathPart(TabletStatus& event);
    int32_t PickGradientHandle(TabletStatus& event);
    bool SnapToPath(TabletStatus& event, bool anchorsOnly, int32_t skipSubLayer, bool allowGrid);
    void TrackPathStroke(TabletStatus& event, bool release, bool cancel);
    int32_t DragPathPart(TabletStatus& event, bool release, bool cancel);
    int32_t DragPathSelection(TabletStatus& event, bool release, bool cancel);
    int32_t DragGradientLine(TabletStatus& event, bool release, bool cancel);
    int32_t CreateGradientPath(TabletStatus& release);
    // The shape gradient's terms from its line: three times the distance
    // from the start to the path, one third of the line's inverse length
    // (1 for a line of no length).
    void SetShapeGradientTerms(PathObject& path);
    int32_t CreateFreePath(int32_t layer, bool snapToPaths, bool shift, bool snapToGrid);
    int32_t CreateLinePath(const TabletStatus& release);
    int32_t CreateRectanglePath(const TabletStatus& release, bool filled);
    int32_t CreatePolygonPath(const TabletStatus& release, bool filled);
    int32_t CreateEllipsePath(const TabletStatus& release, bool filled);
    int32_t SelectPathPointsAtClick(const TabletStatus& release);
    int32_t SelectPathPointsInRect(const TabletStatus& release);
    int32_t SelectPathPointsInLasso(const TabletStatus& release);
    // The selection tools' common end: the modifier rule applied to every
    // point of the taking-part path objects (picked(sub-layer, point)),
    // their counts and the layer's; the overlays hidden and shown again.
    // -1 without a path layer, else 0.
    int32_t ApplyPathPointSelection(const TabletStatus& release,
                                    const std::function<bool(int32_t, int32_t)>& picked);
    int32_t InsertPathIntersectionPoints(int32_t layer, const TQArray<int32_t>& sources, int32_t targetKind,
                                         TQHistoryData* step);
    int32_t SelectCrossingPaths(int32_t layer, const TQArray<int32_t>& sources);
    int32_t AddNewPath(int32_t layer, PathObject* path, bool snapToPaths, bool shift, bool snapToGrid, bool smooth);
    int32_t SnapPathEndPoint(int32_t layer, int32_t subLayer, int32_t point, bool snapToPaths, bool anchorsToo,
                             bool snapToGrid);
    int32_t JoinPaths(int32_t layer, int32_t subLayerA, int32_t endA, int32_t subLayerB, int32_t endB,
                      TQHistoryData* step, bool render, bool select, PathLayerIndex* out);
    int32_t MergeLastPointIntoFirst(int32_t layer, int32_t subLayer, bool keepFirst, TQHistoryData* step);
    int32_t SmoothPath(int32_t layer, int32_t subLayer);

    // ==== DocumentWindowPathBrushes.cpp: the path-brush pool ===================
    // A brush of the current settings with one reference for the caller
    // (kind -1 the palette's current brush, 0..2 its circle, pattern, tile
    // brushes, -2 the main window's own): an equal pooled one, else a new
    // one, pooled when asked. Takes a new path seed first.
    PathBrushObject* CreatePathBrush(int32_t kind, bool pool);
    // Puts a brush into the pool, dropping the pooled brushes nothing else
    // holds (PathBrushPool::Add).
    void AddPathBrushToPool(PathBrushObject* brush);
    // The brush with sizes (size + delta) x factor, one reference for the
    // caller (PathBrushPool::Resize).
    PathBrushObject* ResizePathBrush(int32_t delta, double factor, PathBrushObject* brush);
    // The texture list's image of the id, else the brush list's pattern.
    TQBitmapObject* FindPathPattern(uint32_t id) override;

    // ==== DocumentWindowPathFill.cpp: fill regions =========================
    // The paint bucket of path layers (paths/PathFillGraph.h): the face of
    // the shown paths and the canvas frame under the pointer (or every
    // face) added as new filled path objects to the current path layer, one
    // undo step. 0 done (also when no face was found), -1 nothing done (a
    // path under the pointer became the path selection, or the settings lie
    // outside their lists), 2 memory, or the insertion's or render's code
    // (the paths already inserted are taken out again).
    int32_t FillPathRegion(const TabletStatus& event, const PathFillOptions& options, bool allRegions);
    // The fill tool's release: FillPathRegion with the tool-option bar's
    // fill settings, single mode.
    int32_t FillPathRegionAtClick(const TabletStatus& release);
    // The fill and gradient tools' clicks on the current path, each one undo
    // step: 0 set (or already so), -1 missed or nothing to do, 2 the change
    // could not be applied.
    int32_t ApplyFillToClickedPath(const TabletStatus& release);
    int32_t ApplyGradientToClickedPath(const TabletStatus& release);

    // ==== Begin of the intersection, visibility, order and fill commands'
    // block (DocumentWindowPathOrderFill.cpp; the commands themselves are
    // declared below, the intersection operations with the path tools) ====
    // The intersection commands' enable rule: an addressable current path on
    // a visible layer (a hidden layer is no target layer).
    bool CanInsertPathIntersections();
    // ==== End of the intersection, visibility, order and fill commands' block

    // ==== DocumentWindowPathCommands.cpp: commands on the current path ========
    // The Path menu's operations on the current path (the point-editing and
    // fill modes): each answers -1 when its precondition fails or nothing
    // would change (nothing changed then), 0 done with one undo step, 2
    // memory refused, or the render's error; a failure after the path
    // changed rolls the change back, so nothing stays changed without its
    // undo step. The Can... tests are the menu's enable rules: true only
    // when the command would change something.
    // The current path object has points, its index is valid on the current
    // layer and its path layer shows it (the base enable test).
    bool IsCurrentPathSelected();
    // The base test and the current path's shape: -1 not addressable, 0
    // open, 1 closed.
    int32_t GetCurrentPathShape();
    bool CanInsertPathPoint();
    bool CanGetBrushFromPath();
    bool CanSplitPath();
    // Another shown path object than the current path in its layer.
    bool CanHideOtherPaths();
    int32_t InsertPathPoint();
    int32_t DeletePathPoint();
    bool CanSetPathHandleType(int32_t type);
    int32_t SetPathHandleType(int32_t type);
    bool CanSetPathSegmentType(bool straight);
    int32_t SetPathSegmentType(bool straight);
    int32_t OpenPath();
    int32_t ClosePath();
    int32_t SplitPath();
    int32_t ReversePath();
    int32_t ConvertToDrawLayer(int32_t layer);
    int32_t RevertToPathLayer(int32_t layer, bool replay);
    int32_t SetPathLayerConverted(int32_t layer, bool converted, bool rerender);
    bool CanApplyBrushToPath();
    int32_t ApplyBrushToPath(int32_t commandId);
    int32_t GetBrushFromPath();
    bool CanScalePathWidth(int32_t commandId);
    int32_t ScalePathWidth(int32_t commandId);
    bool CanApplyColorToPath(int32_t commandId);
    int32_t ApplyColorToPath(int32_t commandId);
    bool CanSetPathPressure(int32_t commandId);
    int32_t SetPathPressure(int32_t commandId);

    // ==== DocumentWindowPathOrderFill.cpp: intersection, visibility, order and
    // fill commands on the current path, the tool-option bar's fill and
    // gradient get and apply buttons ==========================================
    bool HasHiddenPaths();
    bool CanMoveSubLayer(int32_t commandId);
    int32_t MoveCurrentSubLayer(int32_t commandId);
    int32_t ReorderSubLayers(int32_t layer, const TQArray<int32_t>& list, int32_t commandId, bool reverse,
                             int32_t position);
    int32_t HidePaths(int32_t commandId);
    int32_t ShowHiddenPaths();
    int32_t SetSubLayersVisibility(int32_t layer, const TQArray<int32_t>& list, bool visible);
    bool CanShowPathSegment(bool show);
    int32_t ShowPathSegment(bool show);
    bool CanShowWholePath(bool show);
    int32_t ShowWholePath(bool show);
    int32_t InsertPathPointsAtIntersections(bool dialog);
    int32_t SelectPathsCrossingPath();
    int32_t ChangePathFill(int32_t fillType, int32_t fillArea);
    int32_t ApplyColorToPathFill(bool drawing);
    int32_t GetColorFromPathFill(bool drawing);
    int32_t GetPathFillSettings();
    int32_t ApplyPathFillSettings();
    int32_t GetPathGradientSettings();
    int32_t ApplyPathGradientSettings();

    // ==== DocumentWindowPathSelection.cpp: commands on the path selection
    // The selected points of the current path layer over every visible
    // path, one undo step a command (a failure part way rolls the paths
    // changed before back): the enable tests, clearing, copy and cut, the
    // new layer, inserting and deleting points, the handle and segment
    // types, segment visibility, opening, closing, splitting, joining and
    // reversing, moving in the sub-layer order, the brush, width, colour
    // and taper commands. Hiding paths, crossing paths, intersections and
    // fills on the selection: DocumentWindowPathSelectionFill.cpp.
    bool HasPathSelection(bool includeGroup);
    bool CanHideUnselectedPaths();
    bool HasClosedPathInSelection();
    bool HasFilledPathInSelection();
    int32_t ClearPathSelection();
    int32_t CopyPathSelection(bool cut);
    int32_t MakeLayerFromPathSelection();
    bool CanInsertPathSelectionPoints();
    int32_t InsertPathSelectionPoints();
    int32_t DeletePathSelectionPoints();
    bool CanSetPathSelectionHandleType(int32_t type);
    int32_t SetPathSelectionHandleType(int32_t type);
    bool CanSetPathSelectionSegmentType(bool straight);
    int32_t SetPathSelectionSegmentType(bool straight);
    int32_t OpenSelectedPaths();
    bool CanCloseSelectedPaths();
    int32_t CloseSelectedPaths();
    bool CanSplitPathSelection();
    int32_t SplitPathSelection();
    bool CanJoinSelectedPaths();
    int32_t JoinSelectedPaths();
    int32_t ReverseSelectedPaths();
    bool CanShowPathSelectionSegments(bool show);
    int32_t ShowPathSelectionSegments(bool show);
    bool CanShowWholeSelectedPaths(bool show);
    int32_t ShowWholeSelectedPaths(bool show);
    int32_t HideSelectedPaths(int32_t commandId);
    bool CanMovePathSelection(int32_t commandId);
    int32_t MoveSelectedPaths(int32_t commandId);
    int32_t InsertPathSelectionIntersections(bool dialog);
    int32_t SelectPathsCrossingSelection();
    bool CanApplyBrushToPathSelection();
    int32_t ApplyBrushToPathSelection();
    bool CanGetBrushFromPathSelection();
    int32_t GetBrushFromPathSelection();
    bool CanScalePathSelectionWidth(int32_t commandId);
    int32_t ScalePathSelectionWidth(int32_t commandId);
    bool CanApplyColorToPathSelection(int32_t commandId);
    int32_t ApplyColorToPathSelection(int32_t commandId);
    int32_t GetColorFromPathSelection(int32_t commandId);
    bool CanSetPathSelectionPressure(int32_t commandId);
    int32_t SetPathSelectionPressure(int32_t commandId);
    int32_t ChangeSelectedPathsFill(int32_t fillType, int32_t fillArea);
    int32_t ApplyColorToSelectedPathsFill(bool drawing);
    int32_t GetColorFromSelectedPathsFill(bool drawing);

    // ==== Begin of DocumentWindowPathSelectionFill.cpp (pathvis) ================
    // Defines HideSelectedPaths, SelectPathsCrossingSelection,
    // InsertPathSelectionIntersections, ChangeSelectedPathsFill,
    // ApplyColorToSelectedPathsFill and GetColorFromSelectedPathsFill,
    // declared in the path selection's section above; no declarations of
    // its own.
    // ==== End of DocumentWindowPathSelectionFill.cpp ============================

    // ==== Begin of the extended layers' block (DocumentWindowExLayers.cpp) ====
    // The document as its extended layers see it, their own tool's input and
    // their points under image and layer processes.

    // The document's side of ExLayerDocument (render3d/ExLayerDocument.h),
    // defined in docwindow/DocumentExLayerSite.h: the view, the frame
    // buffer, the current layer and the undo steps of extended-layer edits,
    // answered from the document, and the kind whose tool runs.
    class ExLayerSite;
    // Made on first use and kept until the window goes; null when memory is
    // refused.
    ExLayerSite* GetExLayerSite();
    ExLayerSite* exLayerSite = nullptr;

    // The layer the extended-layer tools address: the current layer, or its
    // current sub-layer when it holds sub-layers; null.
    LayerObject* GetToolLayer();
    // That layer when it is an extended layer bound to its kind; null.
    class LayerObjectEx* GetToolExLayer();
    // The tool window of the tool layer's kind shown, the one shown before
    // hidden (one kind's window shows at a time, for the active document).
    void ShowExLayerToolWindow();
    // The press of the extended layer's own tool (38): true when the layer
    // took it.
    bool BeginExLayerTool(TabletStatus& event, int32_t dragKind, bool doubleClick);
    // The right button over an extended layer outside a left drag: true when
    // the layer handled it (a right drag of the layer may follow).
    bool PressExLayerRightButton(TabletStatus& event);
    // The status-bar text of the tool layer for the point (empty: none).
    TQString GetExLayerStatusText(const TabletStatus& event);
    // An extended layer's points through an image process's point mapping
    // (phase, the layer's index), then rebuilt from them
    // (LayerObjectEx::AfterTransform); false when a point did not map (the
    // layer keeps what the mapping made of it) or the layer is none.
    bool TransformExLayerForImage(LayerObject* layer, ImageProcessOperations* process, int32_t phase,
                                  int32_t index);
    // The layer clock's time now (SetLayerTickClock).
    static uint32_t ReadLayerTick();
    // ==== End of the extended layers' block ====

    // ========================================================================
    // Members, by role.

    // ---- shell -----------------------------------------------------------------
    ShellServices* shell;  // not owned; never null

    // ---- document state ----------------------------------------------------------
    TQString workFolder;      // empty until first needed
    uint32_t activationTick;  // tick of the last activation (200 less after another document)
    int32_t width;            // canvas size; 0 without a canvas
    int32_t height;
    uint32_t canvasColor;     // 0xAARRGGBB, alpha 0 (transparent) or 0xFF; 0x00FFFFFF
    TQArray<LayerObject*> layers;  // one reference each; index 0 the top layer
    // The current layer's index: -1 exactly when the list is empty.
    int32_t currentLayer;
    // (The pool of path brushes and the missing-texture flag are the
    // PathDocument's: pathBrushes, missingTexture.)
    TQString filePath;
    TQString title;
    bool modified;
    bool unsavedNew;          // created empty or from the clipboard and never saved
    int32_t formatId;         // loader/saver format the document was read with; -1
    bool background;          // no undo steps, no selection use by processes, no view or panel refresh
    bool detached;            // opened for a batch run: no recent lists, no warnings
    bool ownGrid;             // the document's grid settings apply (else the program's)
    bool gridOn;
    int32_t gridWidth;        // 16
    int32_t gridHeight;       // 16
    uint32_t gridColor;       // 0x3FFF0000

    // ---- canvas buffers (all from one ImageBuffer) ------------------------------
    ImageBuffer* imageBuffer;     // one reference; null until the document has a canvas
    TQColor64* compositeBuffer;   // W x H, written only by the compositor
    TQColor64* workBuffer;        // W x H; non-null tells every handler the document has a canvas
    uint8_t* scratchBuffer;       // W x H x 8 + W x 16 bytes, scratch between calls
    // Three W x H planes: 0 the selection, 1 the area mask of the selection
    // tools (also the stroke's scratch while compositing), 2 the clip plane
    // of the compositor's clipping groups.
    uint8_t* selectionMask;
    int32_t maskLength;           // W x H, the distance between the planes
    TQWin32DIB32* canvasDib;      // the text editor's drawing target (the bundle's)
    double viewHalfWidth;         // the 3D view constants of the canvas
    double viewHalfHeight;
    double viewNegHalfHeight;
    double viewInverseWidth;      // 1 / W, 1 for 0
    double viewInverseHeight;
    TQWin32DIB* saveUnder;        // owned: the extended layer tool's save-under copy of the frame buffer

    // ---- selection ------------------------------------------------------------
    int32_t selectionCount;       // selected pixels; 0 = none
    VMRect selectionBounds;       // inclusive
    VMRect areaBounds;            // exclusive: where the area mask was written
    TQColor64 seedColor;          // colour and flood selection
    int32_t outlinePhase;         // 0..7
    bool outlineDrawn;
    TQHeapArray<POINT>* lassoPoints;  // owned while a lasso drag runs
    SelectionToolOptions selectionOptions;
    FillOptions fillOptions;

    // ---- drag and stroke state --------------------------------------------------
    int32_t toolInProgress;       // -1 idle
    int32_t dragKind;             // 0 none, 1 mouse, 2 pen, 3 right drag of an extended layer
    bool dragFromDoubleClick;
    int32_t dragMoveCount;
    int32_t selectionMovePending; // 1 pending, 0 none, -1 lifting failed
    int32_t selectionMoveTool;
    TabletStatus dragStart;
    TabletStatus lastEvent;
    TabletStatus previousEvent;
    // The running stroke: position, carry, events drawn, work area
    // (strokeRect), the seed and the stroke's own random state, the point
    // queue with its consumed count and end flag, the erase mode, the
    // colours, the pressure flags, the filter options and the tip copy.
    StrokeState stroke;
    BrushObject strokeBrush;      // the brush copied at the press
    int32_t dragLayer;            // -1
    int32_t dragSubLayer;         // -1: the layer itself
    ShapeOptions shapeOptions;
    GradientOptions gradientOptions;
    VMPoint lineStart;
    LastLine lastLine;
    int32_t handScrollStart[2];
    bool recompositeAfterStroke;  // a redraw broadcast came while the stroke ran

    // ---- view ---------------------------------------------------------------------
    int32_t zoomStep;             // 0..13; 4
    int32_t zoomPercent;          // 100
    int32_t zoomedWidth;          // (Z x W + 99) / 100
    int32_t zoomedHeight;
    SCROLLINFO horzScroll;
    SCROLLINFO vertScroll;
    int32_t viewCentre[2];        // canvas point at the middle of the view
    // The canvas in window coordinates: left/top the origin of canvas pixel
    // (0, 0), right/bottom the canvas's right and bottom edges.
    VMRect canvasRect;
    VMRect visibleRange;          // first and last visible canvas column and row
    VMRect visibleArea;           // window rectangle covered by the canvas, clipped to the frame buffer
    BrushCursorState brushCursor;
    int32_t layerToolState;       // -1 none
    VMRect layerToolArea;
    InternalExLayerProcess* layerToolProcess;  // not owned

    // ---- history and pending steps --------------------------------------------------
    DocumentHistory history;
    uint32_t lastEditTick;        // tick of the last push
    TQHistoryData* pendingImageStep;   // owned: the image process being applied
    TQHistoryData* pendingLayerStep;   // owned: the layer process being applied
    DocumentWindow* pendingResult;     // owned until taken: a layer process's new document
    VMRect layerProcessRect;           // the layer process's source rectangle
    TQHistoryData* pendingTextHistory; // owned: collected while text is edited

    // ---- transform ------------------------------------------------------------------
    TransformState transform;
    int32_t returnTool;           // tool to restore after a temporary switch to the transform; -1

    // ---- text ---------------------------------------------------------------------------
    TQWin32Ime* textEditor;       // owned; made by PostCreate (a background document has none)
    TextCaretState caret;

    // ---- paths and extended layers -----------------------------------------------------
    PathObject* currentPathObject;  // one reference, or null: the path being edited
    PathLayerIndex currentPathIndex;   // its layer and sub-layer (SelectSubLayer keeps it)
    PathSelectStatus pathSelection;    // the document's path selection (the picked part)
    int32_t pathDragMode;              // -1, or the creation drag 23..28 whose shape edit runs
    TQVector2Dbl pathMarkPoint;        // the point the control-point overlay crosses (canvas)
    // What a path tool's press picked and saved for its drag and cancel:
    // whether the part picked is the one picked before; the cyclic range
    // of points a shape edit moves, the centre of polygon and ellipse
    // edits and the picked part's point at the press; the open end a new
    // path joins; the points as they were (savedClickIndex: the clicked
    // one among them); the gradient handle picked last (0 start, 1 end, 2
    // the line, -1 none; kept from press to press) and the gradient lines
    // as they were.
    bool pathPickRepeated = false;
    int32_t pathDragFirst = -1;
    int32_t pathDragLast = -1;
    TQVector2Dbl pathDragCentroid;
    TQVector2Dbl pathGrabPoint;
    PathLayerIndex pathJoinTarget;
    TQArray<PathCPData> savedPathPoints;
    int32_t savedClickIndex = 0;
    int32_t gradientHandle = -1;
    TQArray<GradationCP> savedGradients;
    // What the control-point overlay (and, the status alone, the fill
    // overlay) showed when it last drew: its removal draws exactly that.
    PathSelectStatus shownPathSelection;
    int32_t shownDragMode;
    TQVector2Dbl shownMarkPoint;
    int32_t selectionOverlaySubLayer;  // the sub-layer the selection overlay drew, -1 all
    PathOverlayState pathOverlays[4];  // by path mode: control points, fill, selection, outline
    PathStrokeSegment pathStroke;      // the segment being stroked (GetPathPressureAt, GetPathColorAt)
    VMRect lastPathRenderRect;         // the commit rectangle of the newest path render
    // What CreatePathBrush made last: the seed of the newest path, the copy
    // of the brush it was made from, that brush's tip (the shell's, not
    // owned), whether it erases, and the pressure flags taken for it.
    int32_t newestPathSeed;
    BrushObject pathBrushSource;
    BrushTip* pathBrushTip;
    bool pathBrushErases;
    bool pathBrushSizePressure;
    bool pathBrushDensityPressure;
    DocumentToolState* pathTools;   // owned: the path tools' values (paths)
    DocumentToolState* renderTools; // owned: the 3D renderer of the model layers (render3d)

    // ---- threads ------------------------------------------------------------------------
    // The stroke worker this document has claimed, or null. While it is
    // set, the view reads the composite buffer only under the worker's view
    // lock (viewLockHeld: this thread holds it already).
    ProcessThread* strokeWorker;
    bool viewLockHeld;
    // The thread that built the document (the user-interface thread); the
    // compositor runs in worker mode on any other.
    uint32_t interfaceThread;

private:
    // The document's side of the stroke worker: compositing (worker mode)
    // and the path stroke's pressure and colour.
    class StrokeHostAdapter : public StrokeHost {
    public:
        explicit StrokeHostAdapter(DocumentWindow& document) : document_(document) {}
        int32_t CompositeLayers(StrokeState& state, const VMRect& rect) override;
        int32_t EnsureMemory(StrokeState& state, int32_t layerIndex) override;
        double GetPathPressureAt(double t) override;
        uint32_t GetPathColorAt(double t, uint32_t colour) override;

    private:
        DocumentWindow& document_;
    };

    // Puts a step with records in front of the history with the modified
    // flags; false when the history refused it (the caller keeps it).
    bool KeepHistoryStep(TQHistoryData* step, bool modifies);
    // Composites for a redraw of the history (Undo, Redo, the roll-back):
    // recomposite all or the dirty rectangle, then render; false when the
    // memory guard stopped it.
    bool RedrawAfterHistory(const HistoryApplyContext& context, bool refreshPreview);
    // Sets the modified flag and tells the title and the Save button.
    void SetModified(bool value);

    // The path renderer's brush tips: the shell's brush settings.
    class PathTipAdapter : public PathRenderHost {
    public:
        explicit PathTipAdapter(DocumentWindow& document) : document_(document) {}
        BrushTip* GetTipForBrush(PathBrushObject* brush) override;

    private:
        DocumentWindow& document_;
    };
    // The renderer's job over the document's buffers.
    void SetUpPathRenderJob(PathRenderJob& job);
    // RenderPathObject's render and commit, without the path layer's
    // composite: rect receives the committed rectangle (empty: none).
    int32_t RenderPathPixels(int32_t layer, int32_t subLayer, bool reflatten, const VMRect* extra, VMRect& rect);
    // A path overlay's canvas over the frame buffer (empty without one).
    void SetUpOverlayCanvas(PathOverlayCanvas& canvas, bool show);
    // Invalidates the window area an overlay touched (inclusive), grown by
    // one pixel at the right and bottom.
    void InvalidateOverlayArea(const VMRect& dirty);
    // The path a point operation addresses, its layer and sub-layer made
    // explicit; null when there is none.
    PathObject* ResolvePathTarget(int32_t& layer, int32_t& subLayer, LayerObjectPath*& pathLayer);

public:
    StrokeHostAdapter strokeHost;
    PathTipAdapter pathTips;
};
