// Tests of the frame-buffer window: the buffer follows the client size and
// WM_PAINT copies it to the screen.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "TQWin32TestSupport.h"
#include "core/TQLog.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32DIBWindow.h"

using namespace tqwin32test;

namespace {

// The known pattern: every pixel tells its position.
uint32_t PatternPixel(int32_t x, int32_t y, uint32_t seed)
{
    // Seed 1 at (100, 10) gives red 701 & 0xFF = 0xBD, green 50 = 0x32 and blue 40 + 0x30 = 0x58.
    // The blue byte depends on the seed alone, so a picture left from seed 0 differs from seed 1
    // at each pixel. The top byte is 0, as in the result of ReadClient.
    return (static_cast<uint32_t>((x * 7 + seed) & 0xFF) << 16) | (static_cast<uint32_t>((y * 5) & 0xFF) << 8) |
           ((seed * 40 + 0x30) & 0xFF);
}

class PatternWindow : public TQWin32DIBWindow {
public:
    explicit PatternWindow(int32_t depth = 32) : TQWin32DIBWindow(Instance()) { bitDepth = depth; }
    ~PatternWindow() override
    {
        // The window goes away here, while the overrides of PatternWindow still exist; a base
        // class destructor would run after they are gone. The handle is used only if it still
        // names a window that FromHandle maps back to this object.
        if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
        DrainQuit();
    }

    int32_t created = 0;
    int32_t prePaints = 0;
    int32_t postPaints = 0;
    uint32_t seed = 0;

    void OnFrameBufferCreated() override
    {
        ++created;
        TQWin32DIB* buffer = GetFrameBuffer();
        // The count above includes buffers of other depths. The fill writes 32-bit words, so at 16
        // bits a pixel it would run past the end of the bits.
        if (buffer->GetBitCount() != 32) return;
        uint32_t* pixels = static_cast<uint32_t*>(buffer->GetBits());
        for (int32_t y = 0; y < buffer->GetHeight(); ++y) {
            for (int32_t x = 0; x < buffer->GetWidth(); ++x) {
                // GetWidth is the row length, which can exceed the client width, so it is the step
                // between rows and the padding gets the pattern too.
                pixels[y * buffer->GetWidth() + x] = PatternPixel(x, y, seed);
            }
        }
        InvalidateFrame(nullptr);
    }
    void PrePaint(HDC) override { ++prePaints; }
    void PostPaint(HDC) override { ++postPaints; }
};

TQWin32WindowCreateInfo MakeInfo(const WCHAR* className, int32_t width, int32_t height)
{
    TQWin32WindowCreateInfo info;
    info.className.Assign(className);
    info.style = WS_OVERLAPPEDWINDOW;
    info.exStyle = WS_EX_TOPMOST;
    info.showCommand = SW_SHOWNOACTIVATE;
    // The tests expect width and height back as the client size, although the style has a frame.
    info.rect = RECT{80, 80, 80 + width, 80 + height};
    return info;
}

// The client area as it is on the screen, 0x00RRGGBB per pixel.
std::vector<uint32_t> ReadClient(HWND window, int32_t width, int32_t height)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // The negative height puts the top row first, so pixel (x, y) is at y x width + x. Rows of
    // 32-bit pixels have no padding, so one memcpy takes them all.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    // GDI may still hold the BitBlt in its batch; the flush finishes it before memcpy reads the
    // bits directly.
    GdiFlush();
    memcpy(pixels.data(), bits, pixels.size() * 4);
    // A bitmap must not be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
}

// Counts the pixels of the client area that differ from the pattern.
int32_t CountMismatches(PatternWindow& window)
{
    PumpMessages();
    // Sends WM_PAINT now if anything is invalid, so the comparison sees the finished picture and
    // not one with a paint pending.
    UpdateWindow(window.handle);
    const std::vector<uint32_t> screen = ReadClient(window.handle, window.clientWidth, window.clientHeight);
    int32_t mismatches = 0;
    for (int32_t y = 0; y < window.clientHeight; ++y) {
        for (int32_t x = 0; x < window.clientWidth; ++x) {
            mismatches += screen[y * window.clientWidth + x] != PatternPixel(x, y, window.seed);
        }
    }
    return mismatches;
}

void ResizeClient(TQWin32Window& window, int32_t width, int32_t height)
{
    RECT rect = {0, 0, width, height};
    AdjustWindowRectEx(&rect, GetWindowLongW(window.handle, GWL_STYLE), FALSE,
                       GetWindowLongW(window.handle, GWL_EXSTYLE));
    // AdjustWindowRectEx has turned the client size into an outer size, with left and top below
    // zero, so the size is the difference of the edges.
    SetWindowPos(window.handle, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CollectLog(const char* message, void* context)
{
    static_cast<std::vector<std::string>*>(context)->push_back(message);
}

} // namespace

TEST(DIBWindow, FrameBufferFollowsTheClientSizeAndReachesTheScreen)
{
    PatternWindow window;
    TQWin32WindowCreateInfo info = MakeInfo(L"TQTestFrameBuffer", 200, 120);
    ASSERT_TRUE(window.CreateAndShow(&info));
    EXPECT_EQ(nullptr, info.background) << "nothing is erased under the frame buffer";
    TQWin32DIB* buffer = window.GetFrameBuffer();
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(32, buffer->GetBitCount());
    EXPECT_EQ(200, buffer->GetWidth());
    EXPECT_EQ(120, buffer->GetHeight());
    EXPECT_GE(window.created, 1);
    EXPECT_EQ(0, CountMismatches(window));
    EXPECT_GT(window.prePaints, 0);
    EXPECT_EQ(window.prePaints, window.postPaints);

    // A new size makes a new buffer of that size and renders it again; the
    // row length is rounded up to 4 pixels.
    const int32_t before = window.created;
    // Set before the resize, because OnFrameBufferCreated fills the new buffer with it during that
    // call.
    window.seed = 1;
    ResizeClient(window, 161, 90);
    EXPECT_EQ(161, window.clientWidth);
    EXPECT_EQ(before + 1, window.created);
    EXPECT_EQ(buffer, window.GetFrameBuffer()) << "the buffer object is kept";
    // 161 is not a multiple of 4: (161 + 3) & ~3 = 164. Below, the buffer is indexed with 164 and
    // the screen copy with 161.
    EXPECT_EQ(164, buffer->GetWidth());
    EXPECT_EQ(90, buffer->GetHeight());
    EXPECT_EQ(0, CountMismatches(window));

    // Only the invalid part is copied: a changed pixel outside it stays off
    // screen until that part is invalidated.
    uint32_t* pixels = static_cast<uint32_t*>(buffer->GetBits());
    pixels[10 * buffer->GetWidth() + 100] = 0x00FF00FF;
    RECT part = {0, 0, 50, 50};
    window.InvalidateFrame(&part);
    UpdateWindow(window.handle);
    std::vector<uint32_t> screen = ReadClient(window.handle, window.clientWidth, window.clientHeight);
    EXPECT_EQ(PatternPixel(100, 10, window.seed), screen[10 * window.clientWidth + 100]);
    // Exactly one pixel, as right and bottom are exclusive.
    RECT pixel = {100, 10, 101, 11};
    window.InvalidateFrame(&pixel);
    UpdateWindow(window.handle);
    screen = ReadClient(window.handle, window.clientWidth, window.clientHeight);
    EXPECT_EQ(0x00FF00FFu, screen[10 * window.clientWidth + 100]);
}

TEST(DIBWindow, RestoringAMinimizedWindowMakesTheBufferOnce)
{
    PatternWindow window;
    TQWin32WindowCreateInfo info = MakeInfo(L"TQTestFrameBufferMinimize", 160, 100);
    ASSERT_TRUE(window.CreateAndShow(&info));
    PumpMessages();
    // Taken after the pump, so buffers made while the window was being created are not counted.
    const int32_t before = window.created;
    ShowWindow(window.handle, SW_MINIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return window.minimized; }));
    EXPECT_EQ(before, window.created) << "minimizing keeps the buffer";
    EXPECT_EQ(160, window.GetFrameBuffer()->GetWidth());

    ShowWindow(window.handle, SW_RESTORE);
    ASSERT_TRUE(PumpUntil([&] { return !window.minimized; }));
    // One new buffer is made although the size is the same as before minimizing.
    EXPECT_EQ(before + 1, window.created);
    EXPECT_EQ(160, window.GetFrameBuffer()->GetWidth());
    EXPECT_EQ(100, window.GetFrameBuffer()->GetHeight());
}

TEST(DIBWindow, PaintingWithoutBufferStillRunsTheOverlays)
{
    PatternWindow window;
    TQWin32WindowCreateInfo info = MakeInfo(L"TQTestFrameBufferNone", 120, 80);
    ASSERT_TRUE(window.CreateAndShow(&info));
    PumpMessages();
    delete window.frameBuffer;
    // The pointer is cleared along with the delete; the next paint must find null and not freed
    // memory.
    window.frameBuffer = nullptr;
    const int32_t pre = window.prePaints;
    const int32_t post = window.postPaints;
    window.InvalidateFrame(nullptr);
    UpdateWindow(window.handle);
    EXPECT_EQ(pre + 1, window.prePaints);
    EXPECT_EQ(post + 1, window.postPaints);
}

TEST(DIBWindow, SixteenBitBufferAndUnsupportedDepth)
{
    PatternWindow window16(16);
    TQWin32WindowCreateInfo info16 = MakeInfo(L"TQTestFrameBuffer16", 100, 60);
    ASSERT_TRUE(window16.CreateAndShow(&info16));
    EXPECT_EQ(16, window16.GetFrameBuffer()->GetBitCount());

    std::vector<std::string> log;
    SetLogObserver(CollectLog, &log);
    PatternWindow window24(24);
    TQWin32WindowCreateInfo info24 = MakeInfo(L"TQTestFrameBuffer24", 100, 60);
    EXPECT_FALSE(window24.CreateAndShow(&info24)) << "a window without frame buffer is not created";
    // The observer holds a pointer to the local vector, so it is removed before the vector goes
    // away.
    SetLogObserver(nullptr, nullptr);
    EXPECT_EQ(nullptr, window24.GetFrameBuffer());
    EXPECT_EQ(0, window24.created);
    ASSERT_EQ(1u, log.size());
    EXPECT_NE(std::string::npos, log[0].find("[TQWin32DIBWindow::CreateFrameBuffer]24bit"));
}

TEST(DIB, CreateReleaseAndLimits)
{
    TQWin32DIB32 dib;
    EXPECT_EQ(nullptr, dib.GetDC());
    EXPECT_FALSE(dib.Create(0, 10));
    EXPECT_FALSE(dib.Create(10, 0));
    ASSERT_TRUE(dib.Create(5, 3));
    EXPECT_EQ(8, dib.GetWidth());
    EXPECT_EQ(3, dib.GetHeight());
    EXPECT_NE(nullptr, dib.GetDC());
    // Top-down: the first row of the bits is the top row of the picture.
    static_cast<uint32_t*>(dib.GetBits())[0] = 0x00123456;
    // RGB() puts red in the low byte, while the DIB pixel has blue there, so this also checks the
    // channel order.
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), GetPixel(dib.GetDC(), 0, 0));
    dib.Destroy();
    EXPECT_EQ(nullptr, dib.GetBits());
    EXPECT_EQ(0, dib.GetWidth());
    EXPECT_EQ(nullptr, dib.GetDC());
}
