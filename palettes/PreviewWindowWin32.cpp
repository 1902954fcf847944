// The preview navigator's window (see PreviewWindow.h).
#include "palettes/PreviewWindow.h"

#include "docwindow/DocumentWindow.h"
#include "document/ProcessThread.h"
#include "palettes/PreviewRender.h"
#include "raster/surface/TQWin32DIB.h"

namespace {

// Shared by the windows made without a host. It holds no state, and it lets the methods below call
// host without a null test.
PanelHost defaultHost;

const int32_t kMinimumClient = 128;

} // namespace

PreviewWindow::PreviewWindow(HINSTANCE instance, PanelHost* panelHost)
    : TQWin32DIBWindow(instance), document(nullptr), host(panelHost ? panelHost : &defaultHost), dragging(false),
      pixelsDrawn(0)
{
    // Render writes the frame buffer as uint32_t pixels, so the depth must be 32.
    bitDepth = 32;
}

PreviewWindow::~PreviewWindow() {}

bool PreviewWindow::CreatePreview(TQWin32Window* owner, const RECT& rect, bool show)
{
    TQWin32WindowCreateInfo info;
    info.title.Assign(L"プレビュー");
    info.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    info.exStyle = WS_EX_TOOLWINDOW;
    info.parent = owner;
    if (!owner) {
        static int32_t serial = 0;
        // Each window without an owner gets its own class name: TQPreview1, then TQPreview2, and
        // so on.
        info.className = FormatWideString(L"TQPreview%d", static_cast<int>(++serial));
    }
    // A rectangle with left beyond right means that no place is known, as with the marker 1, -1;
    // the default place is then used.
    const bool placed = rect.left <= rect.right && !(rect.left == 1 && rect.right == -1);
    info.rectIsWindowRect = true;
    info.rect = placed ? rect : RECT{480, 0, 480 + 182, 128};
    info.showCommand = show ? SW_SHOWNOACTIVATE : SW_HIDE;
    return CreateAndShow(&info);
}

bool PreviewWindow::PostCreate(TQWin32WindowCreateInfo* info)
{
    SetSizeLimits(kMinimumClient, kMinimumClient, -1, -1, 0, 0);
    return TQWin32DIBWindow::PostCreate(info);
}

void PreviewWindow::OnPostDestroy()
{
    RECT rect;
    // The rectangle is read first, while the window handle can still be queried.
    if (handle && GetWindowRect(handle, &rect)) host->RememberToolWindowRect(this, rect);
    if (dragging && GetCapture() == handle) ReleaseCapture();
    dragging = false;
    document = nullptr;
    delete frameBuffer;
    // FitImage and Render test this pointer, so a call after the window has gone draws nothing.
    frameBuffer = nullptr;
    TQWin32DIBWindow::OnPostDestroy();
}

void PreviewWindow::OnFrameBufferCreated()
{
    // The fit must come first: it clears the frame and sets the imageRect that Refresh draws into.
    // Without a document Refresh returns at once and the grey stays.
    FitImage();
    Refresh(document, nullptr, false, false);
    InvalidateFrame(nullptr);
}

void PreviewWindow::Bind(DocumentWindow* bound)
{
    document = bound;
    // A drag begun on the previous document ends here, so that further moves do not scroll the new
    // one.
    if (dragging) {
        if (handle && GetCapture() == handle) ReleaseCapture();
        dragging = false;
    }
    // Before the frame buffer exists this only empties imageRect; OnFrameBufferCreated repeats the
    // fit and the drawing later.
    FitImage();
    Refresh(document, nullptr, false, false);
    InvalidateFrame(nullptr);
}

void PreviewWindow::FitImage()
{
    if (frameBuffer) frameBuffer->Clear(kPreviewBackground);
    imageRect = VMRect();
    if (!document || !frameBuffer) return;
    imageRect = FitPreviewImage(clientWidth, clientHeight, document->width, document->height);
}

void PreviewWindow::Refresh(DocumentWindow* changed, const VMRect* rect, bool present, bool refit)
{
    if (!document || changed != document) return;
    if (refit) FitImage();
    const VMRect whole(0, 0, document->width, document->height);
    VMRect covered;
    // A refit has just cleared the whole frame, so the passed rectangle would not be enough and
    // the whole canvas is drawn.
    const bool drawn = Render(&covered, refit || !rect ? whole : *rect);
    if (!present) return;
    if (refit) {
        // Invalidated even when nothing was drawn, because the background or the image's place may
        // have changed.
        InvalidateFrame(nullptr);
    } else if (drawn) {
        RECT area = {covered.left, covered.top, covered.right, covered.bottom};
        InvalidateFrame(&area);
    }
}

bool PreviewWindow::Render(VMRect* out, const VMRect& canvasRect)
{
    if (out) *out = VMRect();
    if (!document || !frameBuffer || !document->compositeBuffer) return false;
    // The stroke worker writes the composite under its view lock.
    ProcessThread* worker = document->viewLockHeld ? nullptr : document->strokeWorker;
    // worker is null when the view lock is already held or no worker exists; then this call
    // neither locks nor unlocks. If locking fails, nothing is drawn and out stays empty.
    if (worker && !worker->LockView(-1)) return false;
    VMRect covered;
    // The buffer's width is the row stride, while clientWidth limits the columns drawn.
    const bool drawn = RenderPreviewArea(static_cast<uint32_t*>(frameBuffer->GetBits()), frameBuffer->GetWidth(),
                                         clientWidth, frameBuffer->GetHeight(), imageRect, document->compositeBuffer,
                                         document->width, document->height, canvasRect, &covered);
    if (worker) worker->UnlockView();
    if (drawn) {
        pixelsDrawn += static_cast<int64_t>(covered.right - covered.left) * (covered.bottom - covered.top);
        if (out) *out = covered;
    }
    return drawn;
}

bool PreviewWindow::CanvasPoint(LPARAM lParam, VMPoint* point)
{
    if (!document) return false;
    // The coordinates are signed: during a captured drag the pointer can be left of or above the
    // client area, where 0xFFFB means -5 and not 65531.
    const int32_t x = static_cast<int16_t>(LOWORD(lParam));
    const int32_t y = static_cast<int16_t>(HIWORD(lParam));
    return PreviewPointToCanvas(imageRect, document->width, document->height, x, y, point);
}

int32_t PreviewWindow::OnLButtonDown(HWND, WPARAM, LPARAM lParam)
{
    VMPoint point;
    // Without a document or an image no drag starts. A point on the grey border does count, as the
    // conversion does not clip.
    if (!CanvasPoint(lParam, &point)) return 0;
    document->CenterViewOn(point);
    // With the capture, moves outside the window still arrive here and the drag goes on.
    if (handle) SetCapture(handle);
    dragging = true;
    return 0;
}

int32_t PreviewWindow::OnMouseMove(HWND, WPARAM, LPARAM lParam)
{
    if (!dragging) return 0;
    // A capture taken away (another window, a menu) ends the drag.
    if (!handle || GetCapture() != handle) {
        dragging = false;
        return 0;
    }
    VMPoint point;
    // CanvasPoint tests document again before it is used.
    if (CanvasPoint(lParam, &point)) document->CenterViewOn(point);
    return 0;
}

int32_t PreviewWindow::OnLButtonUp(HWND, WPARAM, LPARAM lParam)
{
    if (!dragging) return 0;
    if (handle && GetCapture() == handle) ReleaseCapture();
    dragging = false;
    VMPoint point;
    // The view is centred once more because the button may come up at a point no move message
    // reported.
    if (CanvasPoint(lParam, &point)) document->CenterViewOn(point);
    return 0;
}

int32_t PreviewWindow::OnRButtonDown(HWND, WPARAM, LPARAM lParam)
{
    VMPoint point;
    // A right click during a left-button drag is ignored. The point may lie outside the canvas and
    // is passed on unclipped.
    if (dragging || !CanvasPoint(lParam, &point)) return 0;
    document->PickColor(point);
    return 0;
}
