// DocumentWindow: view rendering, zoom and scrolling. The frame buffer of
// the client size is rendered from the composite buffer at one of fourteen
// zoom steps, over a grey margin, with checkerboard, grid and the animated
// selection outline; the overlays (brush cursor, caret, path overlays) are
// erased before and drawn again after a render.
//
// The frame buffer and the overlays are touched on the user-interface
// thread only: the stroke worker composites into the composite buffer and
// posts the area, which is rendered here under the worker's view lock.
#include "docwindow/DocumentWindow.h"

#include <new>

#include "core/TQLog.h"
#include "document/LayerObject.h"
#include "document/ProcessThread.h"
#include "docwindow/pixels/ViewRender.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32Ime.h"

// Turns canvas size, zoom and scroll position into a view layout and paints the composite buffer
// through it. A zoom change or a new frame buffer enters at UpdateScrollRanges, a centring request
// at the scroll positions; both go on to UpdateViewLayout, which fills canvasRect, visibleRange
// and visibleArea. RenderView places pixels by canvasRect and zoomPercent, so scroll state must be
// settled before the layout and the layout before a render. Each render has to lie between
// EraseOverlays and DrawOverlays, called either by RenderView itself or by its caller. Stroke
// areas leave the layout alone and go straight to RenderView.
const int32_t kZoomPercents[kZoomStepCount] = {10, 25, 50, 75, 100, 200, 300, 400, 500, 600, 700, 800, 1200, 1600};

namespace {

// Whether a SCROLLINFO axis scrolls: its page is smaller than its range.
// The range runs from 0 to nMax inclusive (maximum = nMax + 1 units).
inline bool Scrolls(const SCROLLINFO& info)
{
    // nPage is unsigned, so the cast keeps the comparison signed. With nMax 2255 a page of 800
    // scrolls, while a page of 2256 shows the whole range and does not.
    return static_cast<int32_t>(info.nPage) < info.nMax + 1;
}

// The lower bound is applied last and wins if hi is below lo. The callers here pass maximum -
// page, which is positive whenever the axis scrolls.
inline int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

} // namespace

// The document's own grid replaces the shell's global one as a whole; the two are not mixed field
// by field.
void DocumentWindow::GetGrid(GridSettings& out)
{
    if (ownGrid) {
        out.on = gridOn;
        out.width = gridWidth;
        out.height = gridHeight;
        out.color = gridColor;
    } else {
        shell->GetGlobalGrid(out);
    }
}

// Refused during a tool action, without a work buffer or for a step outside the table. The tool,
// path overlays and brush cursor are taken down first because they stand at positions of the old
// zoom; they come back once the new layout exists. viewCentre carries the place over: the scroll
// range is rebuilt around the same canvas point.
void DocumentWindow::SetZoom(int32_t step)
{
    if (toolInProgress != kToolIdle || !workBuffer || step < 0 || step >= kZoomStepCount) return;
    EndLayerObjectTool(false);
    HidePathOverlays(false);
    if (brushCursor.diameter > 0) HideBrushCursor();
    zoomStep = step;
    zoomPercent = kZoomPercents[step];
    // Needs the new zoomPercent already stored. It also renders the whole view through
    // UpdateViewLayout, so only the invalidation is left to do here.
    UpdateScrollRanges();
    InvalidateFrame(nullptr);
    shell->ShowZoomStatus(zoomPercent);
    if (IsTransformShown()) DrawTransformFrame(false, true);
    ShowBrushCursor(-1);
    ShowPathOverlay(false, -1);
    BeginLayerObjectTool(false);
}

// Sets range, page and position of both scroll bars from the zoom, the client size and viewCentre.
// An axis that fits gets its complete layout here; for one that scrolls only the position is
// chosen, and UpdateViewLayout derives the rest from it. The pointers in the table let one loop
// body write the members of either axis.
void DocumentWindow::UpdateScrollRanges()
{
    const int32_t z = zoomPercent;
    // Rounded up so that a partly filled last view pixel still counts: 333 canvas pixels at 25 %
    // are 83.25 and give 84.
    zoomedWidth = (width * z + 99) / 100;
    zoomedHeight = (height * z + 99) / 100;
    const int32_t frameWidth = frameBuffer ? frameBuffer->GetWidth() : clientWidth;

    // Both axes alike: (size at the zoom, client size, centre, scroll state,
    // origin, covered edges, visible range, canvas edge in the view).
    struct AxisRefs {
        int32_t zoomed;
        int32_t client;
        int32_t canvas;
        SCROLLINFO* info;
        int32_t* origin;
        int32_t* coveredFirst;
        int32_t* coveredLast;
        int32_t* firstVisible;
        int32_t* lastVisible;
        int32_t* edge;
        int bar;
    };
    AxisRefs axes[2] = {
        {zoomedWidth, clientWidth, width, &horzScroll, &canvasRect.left, &visibleArea.left, &visibleArea.right,
         &visibleRange.left, &visibleRange.right, &canvasRect.right, SB_HORZ},
        {zoomedHeight, clientHeight, height, &vertScroll, &canvasRect.top, &visibleArea.top, &visibleArea.bottom,
         &visibleRange.top, &visibleRange.bottom, &canvasRect.bottom, SB_VERT},
    };
    for (int32_t a = 0; a < 2; ++a) {
        AxisRefs& x = axes[a];
        // The scroll range adds 128 view pixels of margin on each side of the canvas. Position 128
        // therefore puts the canvas edge exactly at the window edge, which is why 128 and 12800
        // (128 x 100) recur in the layout formulas.
        const int32_t maximum = x.zoomed + 256;
        const int32_t page = x.client;
        SCROLLINFO& info = *x.info;
        info.cbSize = sizeof(info);
        info.nMin = 0;
        info.nMax = maximum - 1;
        info.nPage = static_cast<UINT>(page < 0 ? 0 : page);
        if (page < maximum) {
            const int32_t centre = viewCentre[a];
            // Puts the centre point in the middle of the window, as far as the range allows.
            // Canvas width 1000 at 200 % in an 800 pixel window: the maximum is 2256, centre 500
            // gives 1000 - 400 + 128 = 728, and the limits are 0 and 1456.
            info.nPos = Clamp((centre * zoomPercent + 99) / 100 - x.client / 2 + 128, 0, maximum - page);
            info.fMask = SIF_ALL;
            if (handle) {
                EnableScrollBar(handle, x.bar, ESB_ENABLE_BOTH);
                SetScrollInfo(handle, x.bar, &info, TRUE);
            }
        } else {
            // The canvas fits: centred, the bar disabled.
            *x.firstVisible = 0;
            *x.lastVisible = x.canvas - 1;
            *x.origin = (x.client - x.zoomed) / 2;
            *x.coveredFirst = *x.origin;
            *x.coveredLast = *x.origin + x.zoomed;
            *x.edge = *x.origin + x.canvas * zoomPercent / 100;
            // UpdateViewLayout skips this axis, so the values above stay in force and viewCentre
            // keeps its old value for the next zoom at which the axis scrolls. SIF_DISABLENOSCROLL
            // keeps the bar visible but disabled; without it Windows would remove the bar and the
            // client area would change size.
            info.nPos = 0;
            info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
            if (handle) {
                SetScrollInfo(handle, x.bar, &info, TRUE);
                EnableScrollBar(handle, x.bar, ESB_DISABLE_BOTH);
            }
        }
    }
    (void)frameWidth;
    UpdateViewLayout();
}

// Derives the layout of the scrolling axes from nPos, then repaints margin, canvas and overlays
// into the frame buffer. It does not invalidate the window: callers that need the result on screen
// do that afterwards. Overlays must come off before canvasRect changes, since they were drawn with
// the old origin.
void DocumentWindow::UpdateViewLayout()
{
    EraseOverlays();
    const int32_t z = zoomPercent;
    const int32_t frameWidth = frameBuffer ? frameBuffer->GetWidth() : clientWidth;
    const int32_t frameHeight = frameBuffer ? frameBuffer->GetHeight() : clientHeight;
    struct AxisRefs {
        int32_t client;
        int32_t canvas;
        int32_t frame;
        const SCROLLINFO* info;
        int32_t* centre;
        int32_t* origin;
        int32_t* edge;
        int32_t* firstVisible;
        int32_t* lastVisible;
        int32_t* coveredFirst;
        int32_t* coveredLast;
    };
    AxisRefs axes[2] = {
        {clientWidth, width, frameWidth, &horzScroll, &viewCentre[0], &canvasRect.left, &canvasRect.right,
         &visibleRange.left, &visibleRange.right, &visibleArea.left, &visibleArea.right},
        {clientHeight, height, frameHeight, &vertScroll, &viewCentre[1], &canvasRect.top, &canvasRect.bottom,
         &visibleRange.top, &visibleRange.bottom, &visibleArea.top, &visibleArea.bottom},
    };
    for (int32_t a = 0; a < 2; ++a) {
        AxisRefs& x = axes[a];
        // An axis that fits already has its layout from UpdateScrollRanges. The zoom test guards
        // the divisions below.
        if (!Scrolls(*x.info) || z < 1) continue;
        const int32_t p = x.info->nPos;
        const int32_t c = x.client;
        *x.origin = 128 - p;
        *x.centre = ((c / 2 + p) * 100 - 12800) / z;
        *x.edge = x.canvas * z / 100 + *x.origin;
        // First canvas pixel in view. Position 728 at 200 % gives (72800 - 12800) / 200 = 300; a
        // position inside the leading margin gives a negative value or zero, so it is held at 0.
        int32_t first = (p * 100 - 12800) / z;
        if (first < 0) first = 0;
        // The added term is the window size in canvas pixels, rounded up. As last is inclusive,
        // this reaches one pixel further, which covers a first pixel that is cut off: 300 + 400 =
        // 700 for a window of 800 at 200 %.
        int32_t last = first + (c * 100 - 1 + z) / z;
        if (last > x.canvas - 1) last = x.canvas - 1;
        *x.firstVisible = first;
        *x.lastVisible = last;
        *x.coveredFirst = p >= 128 ? 0 : *x.origin;
        // The range is inclusive, hence the + 1. In the same example 401 pixels give 802, which
        // must be cut to the frame width of 800 because the end is used as a frame buffer
        // coordinate.
        int32_t covered = (last - first + 1) * z / 100 + *x.coveredFirst;
        if (covered > x.frame) covered = x.frame;
        *x.coveredLast = covered;
    }

    if (frameBuffer && frameBuffer->GetBits()) {
        const int32_t ox = canvasRect.left, oy = canvasRect.top;
        const int32_t right = canvasRect.right, bottom = canvasRect.bottom;
        const int32_t coveredTop = visibleArea.top;
        const int32_t coveredHeight = visibleArea.bottom - visibleArea.top;
        // The strips above and below span the full client width; those at the sides only fill the
        // covered height between them. RenderView paints just a one-pixel frame outside the
        // canvas, so the wide margin has to be filled here.
        if (oy > 0) frameBuffer->FillRect(0, 0, clientWidth, oy, kViewMarginColor);
        if (bottom < clientHeight) frameBuffer->FillRect(0, bottom, clientWidth, clientHeight - bottom, kViewMarginColor);
        if (ox > 0) frameBuffer->FillRect(0, coveredTop, ox, coveredHeight, kViewMarginColor);
        if (right < clientWidth) frameBuffer->FillRect(right, coveredTop, clientWidth - right, coveredHeight, kViewMarginColor);
    }
    // Rendered with overlays off because this method has erased them at its start and draws them
    // at its end. Letting RenderView do it as well would put them back before the transform frame
    // is drawn.
    if (compositeBuffer) RenderView(nullptr, VMRect(0, 0, width, height), false, true, true, false, false);
    DrawLayerObjectOverlays(nullptr);
    if (IsTransformShown()) {
        // The frame buffer was redrawn: the old frame is gone.
        transform.frameRect = VMRect();
        for (int32_t i = 0; i < 4; ++i) transform.edgeDrawn[i] = 0;
        DrawTransformFrame(false, false);
    }
    DrawOverlays();
}

// Moves each scrolling axis so that the canvas point lies mid-window, or as near as the range
// permits; an axis that fits stays centred. viewCentre is not set here but recomputed by
// UpdateViewLayout from the clamped position. If neither axis scrolls, nothing is rendered.
void DocumentWindow::CenterViewOn(const VMPoint& canvasPoint)
{
    bool any = false;
    SCROLLINFO* infos[2] = {&horzScroll, &vertScroll};
    const int32_t clients[2] = {clientWidth, clientHeight};
    const int32_t points[2] = {canvasPoint.x, canvasPoint.y};
    const int bars[2] = {SB_HORZ, SB_VERT};
    for (int32_t a = 0; a < 2; ++a) {
        SCROLLINFO& info = *infos[a];
        if (!Scrolls(info)) continue;
        any = true;
        const int32_t maximum = info.nMax + 1;
        // Point 300 at 200 % in a window of 800 gives 600 - 400 + 128 = 328. A point near the
        // canvas edge is limited by the range and ends up off centre.
        info.nPos = Clamp((points[a] * zoomPercent + 99) / 100 - clients[a] / 2 + 128, 0,
                          maximum - static_cast<int32_t>(info.nPage));
        if (handle) {
            EnableScrollBar(handle, bars[a], ESB_ENABLE_BOTH);
            // A copy carries the narrower mask, so only the position is sent and the stored fMask
            // stays as it was.
            SCROLLINFO position = info;
            position.fMask = SIF_POS;
            SetScrollInfo(handle, bars[a], &position, TRUE);
        }
    }
    if (!any) return;
    UpdateViewLayout();
    InvalidateFrame(nullptr);
}

// Renders a canvas rectangle, exclusive at right and bottom, and reports the frame buffer area it
// maps to. outView is reset before canvasArea is read, so the two must not be the same object.
// With overlays set the method erases and redraws them itself; otherwise the caller must have done
// so. invalidate only queues the area for the window, it does not affect the rendering.
void DocumentWindow::RenderView(VMRect* outView, const VMRect& canvasArea, bool invalidate, bool writePixels,
                                bool fullRedraw, bool hideOutline, bool overlays)
{
    VMRect local;
    VMRect& view = outView ? *outView : local;
    view = VMRect();
    if (!compositeBuffer || zoomPercent < 1) return;
    VMRect r = canvasArea;
    // An outline still standing in the frame buffer must be painted over when it is hidden, so its
    // area joins the rectangle before the clipping to the canvas.
    if (hideOutline && selectionCount > 0 && outlineDrawn) AddSelectionRedrawRect(r);
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > width) r.right = width;
    if (r.bottom > height) r.bottom = height;
    const int32_t z = zoomPercent;
    const int32_t ox = canvasRect.left, oy = canvasRect.top;
    const int32_t frameWidth = frameBuffer ? frameBuffer->GetWidth() : 0;
    const int32_t frameHeight = frameBuffer ? frameBuffer->GetHeight() : 0;
    // Scales from the canvas origin, then adds its place in the frame: canvas 300 to 310 at 200 %
    // with origin -600 becomes 0 to 20. The frame limits below keep the pixel loop inside the
    // buffer.
    view = VMRect(z * r.left / 100 + ox, z * r.top / 100 + oy, z * r.right / 100 + ox, z * r.bottom / 100 + oy);
    if (view.left < 0) view.left = 0;
    if (view.top < 0) view.top = 0;
    if (view.right > frameWidth) view.right = frameWidth;
    if (view.bottom > frameHeight) view.bottom = frameHeight;
    // A rectangle wholly outside the canvas has crossed edges after the clipping, such as left
    // 1200 and right 1000. Both returns come before EraseOverlays, so overlays are not left erased
    // when nothing is rendered.
    if (r.right - r.left < 0 || r.bottom - r.top < 0) return;
    if (!frameBuffer || !frameBuffer->GetBits()) return;

    GridSettings grid;
    GetGrid(grid);
    if (overlays) EraseOverlays();

    const int32_t canvasRight = ox + width * z / 100;
    const int32_t canvasBottom = oy + height * z / 100;
    if (fullRedraw) {
        // The one-pixel frame just outside the canvas where the rectangle
        // touches its edges (an old outline may lie there).
        if (r.top == 0 && oy > 0) frameBuffer->FillRect(view.left, oy - 1, view.right - view.left, 1, kViewMarginColor);
        if (r.bottom == height && canvasBottom < clientHeight)
            frameBuffer->FillRect(view.left, canvasBottom, view.right - view.left, 1, kViewMarginColor);
        if (r.left == 0 && ox > 0) frameBuffer->FillRect(ox - 1, view.top, 1, view.bottom - view.top, kViewMarginColor);
        if (r.right == width && canvasRight < clientWidth)
            frameBuffer->FillRect(canvasRight, view.top, 1, view.bottom - view.top, kViewMarginColor);
    }

    // The outline is shown unless hidden, while text is edited in place, on
    // a path layer in path editing and on an extended layer.
    int32_t shown = hideOutline ? 0 : selectionCount;
    if (shown > 0 && (pendingTextHistory || (textEditor && textEditor->active))) shown = 0;
    if (shown > 0 && IsPathLayerActive(false) && GetPathToolMode(-1) >= 0) shown = 0;
    if (shown > 0 && currentLayer >= 0 && currentLayer < layers.GetCount() && layers[currentLayer] &&
        layers[currentLayer]->IsExtended(false))
        shown = 0;
    // Remembered for the next call, where it decides whether hiding the outline needs a larger
    // area. The job below asks for more: no transform shown and a selection mask present.
    outlineDrawn = shown > 0;

    ViewRenderJob job;
    job.composite = compositeBuffer;
    job.canvasWidth = width;
    job.canvasHeight = height;
    job.frame = static_cast<uint32_t*>(frameBuffer->GetBits());
    job.frameStride = frameWidth;
    job.frameHeight = frameHeight;
    job.zoom = z;
    job.originX = ox;
    job.originY = oy;
    job.canvasRight = canvasRight;
    job.canvasBottom = canvasBottom;
    job.left = view.left;
    job.top = view.top;
    job.right = view.right;
    job.bottom = view.bottom;
    job.writePixels = writePixels;
    job.fullRedraw = fullRedraw;
    job.selection = selectionMask;
    job.selectionBounds = selectionBounds;
    job.drawOutline = outlineDrawn && !IsTransformShown() && selectionMask;
    job.outlinePhase = outlinePhase;
    // The scratch row after the third buffer's W x H x 8 bytes (16 x W).
    job.aboveRow = scratchBuffer ? scratchBuffer + static_cast<size_t>(width) * height * 8 : nullptr;
    job.gridOn = grid.on;
    job.gridWidth = grid.width;
    job.gridHeight = grid.height;
    job.gridColor = grid.color;
    // During a stroke the worker writes the composite buffer: read it under
    // its view lock.
    ProcessThread* worker = viewLockHeld ? nullptr : strokeWorker;
    // RenderStrokeArea already holds the lock and says so in viewLockHeld, so it is not taken a
    // second time. When locking fails, the pointer is cleared to prevent an unmatched unlock, and
    // the render goes on.
    if (worker && !worker->LockView(-1)) worker = nullptr;
    RenderViewPixels(job);
    if (worker) worker->UnlockView();

    RECT client = {view.left, view.top, view.right, view.bottom};
    if (overlays) DrawLayerObjectOverlays(&client);
    if (invalidate) {
        // A full redraw also painted the one-pixel margin frame, so the area grows by one on every
        // side to bring it to the screen. The rectangle returned to the caller grows too and may
        // start at -1.
        if (fullRedraw) {
            client.left -= 1;
            client.top -= 1;
            client.right += 1;
            client.bottom += 1;
            view = VMRect(client.left, client.top, client.right, client.bottom);
        }
        InvalidateFrame(&client);
    }
    if (overlays) DrawOverlays();
}

// Builds the two client-sized surfaces, saveUnder and frameBuffer, and then the whole view. It
// returns false for a bit depth other than 16 or 32 when an object has to be made, or when
// creation fails.
bool DocumentWindow::CreateFrameBuffer()
{
    // An existing object is kept and only its surface replaced, so bitDepth selects the class on
    // the first successful allocation only.
    if (saveUnder) {
        saveUnder->Destroy();
    } else if (bitDepth == 16) {
        saveUnder = new (std::nothrow) TQWin32DIB16();
    } else if (bitDepth == 32) {
        saveUnder = new (std::nothrow) TQWin32DIB32();
    } else {
        WriteLog("[DocumentWindow::CreateFrameBuffer]%dbitのDIBには対応していません。\n", bitDepth);
        return false;
    }
    if (!saveUnder) {
        WriteLog("[DocumentWindow::CreateFrameBuffer]DIBの作成に失敗しました。\n");
        return false;
    }
    if (!saveUnder->Create(clientWidth, clientHeight)) {
        WriteLog("[TQWin32DIBWindow::CreateFrameBuffer]DIBの作成に失敗しました。\n");
        return false;
    }
    if (frameBuffer) {
        frameBuffer->Destroy();
    } else if (bitDepth == 16) {
        frameBuffer = new (std::nothrow) TQWin32DIB16();
    } else if (bitDepth == 32) {
        frameBuffer = new (std::nothrow) TQWin32DIB32();
    } else {
        WriteLog("[TQWin32DIBWindow::CreateFrameBuffer]%dbitのDIBには対応していません。\n", bitDepth);
        return false;
    }
    if (!frameBuffer || !frameBuffer->Create(clientWidth, clientHeight)) {
        WriteLog("[TQWin32DIBWindow::CreateFrameBuffer]DIBの作成に失敗しました。\n");
        return false;
    }
    // A new surface holds garbage until the layout has rendered it.
    frameBuffer->Clear(kViewMarginColor);
    // The overlays drawn into the old buffer went with it.
    brushCursor.drawn = false;
    // These flags must be cleared before OnFrameBufferCreated: its layout starts with
    // EraseOverlays, which would otherwise try to remove marks from a surface that never had them.
    caret.drawn = false;
    for (int32_t i = 0; i < 4; ++i) pathOverlays[i].drawn = false;
    OnFrameBufferCreated();
    return true;
}

// New client dimensions change page and range, so the work starts at the scroll ranges; that call
// also lays out and renders the view.
void DocumentWindow::OnFrameBufferCreated()
{
    UpdateScrollRanges();
}

// Draws from the bottom up: path overlays 2, 3, 1 and 0, then the caret, with the brush cursor on
// top. Caret and cursor are skipped when already drawn, since both are drawn and removed through
// the same call.
void DocumentWindow::DrawOverlays()
{
    // Only the overlays asked to show act (the state rule).
    DrawPathSelectionOverlay(true, true, false);
    DrawPathOutlineOverlay(true, true, false);
    DrawPathFillOverlay(true, true, false);
    DrawPathEditOverlay(true, true, false);
    if (caret.visibleCount > 0 && !caret.drawn) DrawTextCaret(true, false);
    if (brushCursor.diameter > 0 && brushCursor.balance > 0 && !brushCursor.drawn) ToggleBrushCursor(true, false, nullptr);
}

// Exactly the reverse order of DrawOverlays, so that overlapping marks come off from the top down.
// A new overlay needs its place in both methods.
void DocumentWindow::EraseOverlays()
{
    if (brushCursor.drawn) ToggleBrushCursor(true, true, nullptr);
    if (caret.drawn) DrawTextCaret(true, true);
    // Drawn marks leave before the frame buffer is overwritten, so none is
    // baked into the new picture.
    if (pathOverlays[0].drawn) DrawPathEditOverlay(false, false, true);
    if (pathOverlays[1].drawn) DrawPathFillOverlay(false, false, true);
    if (pathOverlays[3].drawn) DrawPathOutlineOverlay(false, false, true);
    if (pathOverlays[2].drawn) DrawPathSelectionOverlay(false, false, true);
}

// Answers the worker's message on the window's thread. Without a worker or a pending area there is
// nothing to render, so a message that arrives late does no harm.
void DocumentWindow::RenderStrokeArea()
{
    ProcessThread* worker = strokeWorker;
    if (!worker) return;
    VMRect area;
    if (!worker->TakePendingRender(handle, area)) return;
    // The worker composites under this lock: the buffer is read whole.
    if (!worker->LockView(-1)) return;
    // Tells RenderView that the lock is taken. It must be true only between LockView and
    // UnlockView, or a later render would read the composite buffer without locking.
    viewLockHeld = true;
    RenderView(nullptr, area, true, true, false, false, true);
    viewLockHeld = false;
    worker->UnlockView();
}

// Takes the stroke message for itself and leaves all others to the base class.
int32_t DocumentWindow::OnAppMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kStrokeAreaMessage) {
        RenderStrokeArea();
        return 0;
    }
    return TQWin32DIBWindow::OnAppMessage(hwnd, message, wParam, lParam);
}
