// The drawn dialog items' base: frame buffer, owner drawing, frames.
#include "win32/TQWin32DialogItemDIB.h"

#include <new>

#include "core/TQLog.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32DialogColors.h"

// Keeps the picture of an owner-drawn control in an off-screen 32-bit buffer and copies it to the
// screen on request. Binding or a new control size builds the buffer and paints it through the
// virtual Draw; DrawItem then only copies finished pixels, so later painting shows up after Redraw
// invalidates the control. width and height hold the requested picture size, while the buffer's
// own width may be larger through rounding and is the one to use for stepping between rows.
void DrawDialogFrame(TQWin32DIB* surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool sunken)
{
    if (!surface) return;
    const uint32_t outerLight = DialogColorTable[4];
    const uint32_t outerDark = DialogColorTable[5];
    const uint32_t innerLight = DialogColorTable[2];
    const uint32_t innerDark = DialogColorTable[3];
    if (sunken) {
        surface->FrameRectBevel(x1, y1, x2, y2, outerDark, outerLight);
        // The second outline lies one pixel inside the first: corners (0, 0) and (9, 9) give (1,
        // 1) and (8, 8).
        surface->FrameRectBevel(x1 + 1, y1 + 1, x2 - 1, y2 - 1, innerDark, innerLight);
    } else {
        surface->FrameRectBevel(x1, y1, x2, y2, outerLight, outerDark);
        surface->FrameRectBevel(x1 + 1, y1 + 1, x2 - 1, y2 - 1, innerLight, innerDark);
    }
}

void AddControlStyle(HWND control, uint32_t style)
{
    if (!control) return;
    const uint32_t now = static_cast<uint32_t>(GetWindowLongW(control, GWL_STYLE));
    SetWindowLongW(control, GWL_STYLE, static_cast<LONG>(now | style));
}

TQWin32DialogItemDIB::TQWin32DialogItemDIB(int32_t id, int32_t flags, bool subclass)
    : TQWin32DialogItem(id, flags, TQ_FOCUS_RETURN_NONE, subclass),
      width(0),
      height(0),
      frameBuffer(nullptr),
      backgroundColor(0)
{
}

TQWin32DialogItemDIB::~TQWin32DialogItemDIB()
{
    delete frameBuffer;
    frameBuffer = nullptr;
}

bool TQWin32DialogItemDIB::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    // The base binding goes first because CreateFrameBuffer needs controlHandle.
    if (!TQWin32DialogItem::OnInitDialog(window, dialog, events)) return false;
    return CreateFrameBuffer();
}

void TQWin32DialogItemDIB::RestoreWindowProc()
{
    DestroyFrameBuffer();
    TQWin32DialogItem::RestoreWindowProc();
}

void TQWin32DialogItemDIB::Reposition(int32_t newWidth, int32_t newHeight, int32_t baseWidth, int32_t baseHeight,
                                      const POINT* offset, bool force)
{
    TQWin32DialogItem::Reposition(newWidth, newHeight, baseWidth, baseHeight, offset, force);
    if (!controlHandle) return;
    RECT client;
    GetClientRect(controlHandle, &client);
    const int32_t w = client.right - client.left;
    const int32_t h = client.bottom - client.top;
    // The buffer's rows are rounded up to 4 pixels: a client width of 101 gives (101 + 3) & ~3 =
    // 104, so growing to 103 keeps the buffer, while 105 needs a new one. The height must match
    // exactly.
    if (frameBuffer && frameBuffer->GetWidth() == ((w + 3) & ~3) && frameBuffer->GetHeight() == h) {
        if (w != width) {
            width = w;
            Draw();
        }
        return;
    }
    CreateFrameBuffer();
}

void TQWin32DialogItemDIB::DrawItem(int32_t, DRAWITEMSTRUCT* draw)
{
    if (!draw || !frameBuffer) return;
    const RECT& r = draw->rcItem;
    // Left and top serve as both target and source position, so each buffer pixel lands at its own
    // place in the control.
    frameBuffer->BltTo(draw->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, r.left, r.top);
}

void TQWin32DialogItemDIB::Redraw()
{
    if (controlHandle) InvalidateRect(controlHandle, nullptr, FALSE);
}

TQWin32DIB32* TQWin32DialogItemDIB::GetFrameBuffer()
{
    return frameBuffer;
}

int32_t TQWin32DialogItemDIB::GetWidth()
{
    return width;
}

int32_t TQWin32DialogItemDIB::GetHeight()
{
    return height;
}

void TQWin32DialogItemDIB::SetBackgroundColor(uint32_t colour)
{
    backgroundColor = colour;
}

bool TQWin32DialogItemDIB::CreateFrameBuffer()
{
    if (!controlHandle) {
        DestroyFrameBuffer();
        WriteLog("[TQWin32DialogItemDIB::CreateFrameBuffer]DIBが作成できません。\n");
        return false;
    }
    RECT client;
    GetClientRect(controlHandle, &client);
    return CreateFrameBufferOfSize(client.right - client.left, client.bottom - client.top);
}

bool TQWin32DialogItemDIB::CreateFrameBufferOfSize(int32_t w, int32_t h)
{
    // The old buffer goes before the new one is tried, so after a failure frameBuffer is null
    // while width and height already hold the new size.
    DestroyFrameBuffer();
    width = w;
    height = h;
    TQWin32DIB32* buffer = new (std::nothrow) TQWin32DIB32();
    if (!buffer || !buffer->Create(w, h)) {
        WriteLog("[TQWin32DialogItemDIB::CreateFrameBuffer]DIBが作成できません。\n");
        delete buffer;
        return false;
    }
    // Must be stored before Draw, which paints through frameBuffer.
    frameBuffer = buffer;
    Draw();
    return true;
}

void TQWin32DialogItemDIB::DestroyFrameBuffer()
{
    delete frameBuffer;
    frameBuffer = nullptr;
}

void TQWin32DialogItemDIB::Draw()
{
    ClearBackground();
}

uint32_t TQWin32DialogItemDIB::EffectiveBackground() const
{
    // 0 stands for "not set"; opaque black has to be given as 0xFF000000.
    return backgroundColor != 0 ? backgroundColor : DialogColorTable[0];
}

void TQWin32DialogItemDIB::ClearBackground()
{
    if (frameBuffer) frameBuffer->Clear(EffectiveBackground());
}

uint32_t TQWin32DialogItemDIB::PixelAt(int32_t x, int32_t y)
{
    // The limit is the rounded row length, so with a width of 101 the padding columns 101 to 103
    // can still be read.
    if (!frameBuffer || x < 0 || y < 0 || x >= frameBuffer->GetWidth() || y >= frameBuffer->GetHeight()) return 0;
    const uint32_t* bits = static_cast<const uint32_t*>(frameBuffer->GetBits());
    return bits[static_cast<size_t>(y) * static_cast<size_t>(frameBuffer->GetWidth()) + static_cast<size_t>(x)];
}
