// The frame-buffer window.
#include "win32/TQWin32DIBWindow.h"

#include "core/TQLog.h"
#include "raster/surface/TQWin32DIB.h"

// Paints the window from an off-screen DIB. PostCreate and OnSize both go through
// CreateFrameBuffer, which makes the DIB from clientWidth and clientHeight and then calls
// OnFrameBufferCreated to draw into it; OnPaint only copies. bitDepth is read when the DIB object
// is first made, so a subclass has to choose it before PostCreate.
TQWin32DIBWindow::TQWin32DIBWindow(HINSTANCE instance)
    : TQWin32StandardWindow(instance), bitDepth(32), frameBuffer(nullptr)
{
}

TQWin32DIBWindow::~TQWin32DIBWindow()
{
    delete frameBuffer;
    frameBuffer = nullptr;
}

bool TQWin32DIBWindow::PreCreate(TQWin32WindowCreateInfo* info)
{
    // The frame buffer covers the whole client area: nothing to erase.
    if (info) info->background = nullptr;
    return TQWin32StandardWindow::PreCreate(info);
}

bool TQWin32DIBWindow::PostCreate(TQWin32WindowCreateInfo* info)
{
    if (info && parent && (info->style & WS_CHILD) == 0) parent->ownedWindows.Add(this);
    return CreateFrameBuffer();
}

void TQWin32DIBWindow::InvalidateFrame(const RECT* rect)
{
    // With a null handle InvalidateRect would redraw the windows of the whole desktop, hence the
    // test.
    if (handle) InvalidateRect(handle, rect, FALSE);
}

TQWin32DIB* TQWin32DIBWindow::GetFrameBuffer()
{
    return frameBuffer;
}

bool TQWin32DIBWindow::CreateFrameBuffer()
{
    if (frameBuffer) {
        // The object is reused, so its pixel format stays that of the first creation even if
        // bitDepth has changed since.
        frameBuffer->Destroy();
    } else if (bitDepth == 16) {
        frameBuffer = new TQWin32DIB16();
    } else if (bitDepth == 32) {
        frameBuffer = new TQWin32DIB32();
    } else {
        WriteLog("[TQWin32DIBWindow::CreateFrameBuffer]%dbitのDIBには対応していません。\n", bitDepth);
        return false;
    }
    if (!frameBuffer->Create(clientWidth, clientHeight)) {
        WriteLog("[TQWin32DIBWindow::CreateFrameBuffer]DIBの作成に失敗しました。\n");
        return false;
    }
    OnFrameBufferCreated();
    return true;
}

int32_t TQWin32DIBWindow::OnSize(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    TQWin32StandardWindow::OnSize(hwnd, wParam, lParam);
    if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) CreateFrameBuffer();
    return 1;
}

int32_t TQWin32DIBWindow::OnPaint(HWND hwnd, WPARAM, LPARAM)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    PrePaint(dc);
    if (frameBuffer) {
        const RECT& r = paint.rcPaint;
        // Source and destination share one origin: an invalid rectangle (10,20)-(110,70) copies
        // 100 x 50 pixels from (10,20) to (10,20).
        frameBuffer->BltTo(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, r.left, r.top);
    }
    PostPaint(dc);
    EndPaint(hwnd, &paint);
    return 0;
}

void TQWin32DIBWindow::PrePaint(HDC) {}

void TQWin32DIBWindow::PostPaint(HDC) {}
