// The preview navigator's picture (see PreviewRender.h).
#include "palettes/PreviewRender.h"

#include "raster/pixels/TQPixelKernels.h"

namespace {

// a x b / c in 64 bits, truncated; c > 0.
int32_t MulDiv(int64_t a, int64_t b, int64_t c)
{
    // The 64-bit product keeps large canvases from overflowing before the division. Negative
    // results are cut toward zero.
    return static_cast<int32_t>(a * b / c);
}

// The same rounded up (a, b >= 0).
int32_t MulDivUp(int64_t a, int64_t b, int64_t c)
{
    return static_cast<int32_t>((a * b + c - 1) / c);
}

uint32_t ToArgb(const TQColor64& pixel)
{
    const int64_t a = pixel.a;
    // Each channel is weighted by alpha and scaled to 8 bits with rounding. A weighted value of
    // 65535 gives (65535 + 127) / 256 = 256, which the clamp below brings back to 255 so that it
    // cannot spill into the next channel.
    const uint32_t r = static_cast<uint32_t>((a * pixel.r / kChannelFull + 127) / 256);
    const uint32_t g = static_cast<uint32_t>((a * pixel.g / kChannelFull + 127) / 256);
    const uint32_t b = static_cast<uint32_t>((a * pixel.b / kChannelFull + 127) / 256);
    return 0xFF000000u | (r > 255 ? 255 : r) << 16 | (g > 255 ? 255 : g) << 8 | (b > 255 ? 255 : b);
}

} // namespace

VMRect FitPreviewImage(int32_t cw, int32_t ch, int32_t canvasWidth, int32_t canvasHeight)
{
    if (canvasWidth < 1 || canvasHeight < 1) return VMRect();
    if (cw < 0) cw = 0;
    if (ch < 0) ch = 0;
    int32_t w;
    int32_t h;
    // The shorter client side is filled first, and the other side takes over if the result is too
    // long. Client 200 x 100 with canvas 400 x 100: h = 100 gives w = 400, too wide, so w = 200, h
    // = 50 and top = 25.
    if (cw < ch) {
        w = cw;
        h = MulDiv(cw, canvasHeight, canvasWidth);
        if (h > ch) {
            h = ch;
            w = MulDiv(ch, canvasWidth, canvasHeight);
        }
    } else {
        h = ch;
        w = MulDiv(ch, canvasWidth, canvasHeight);
        if (w > cw) {
            w = cw;
            h = MulDiv(cw, canvasHeight, canvasWidth);
        }
    }
    // A very flat canvas can scale to nothing: 10000 x 10 in a 200 x 100 client gives h = 200 * 10
    // / 10000 = 0, raised to 1.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    const int32_t left = (cw - w) / 2;
    const int32_t top = (ch - h) / 2;
    return VMRect(left, top, left + w, top + h);
}

uint32_t PreviewCheckerColor(int32_t x, int32_t y)
{
    // Floor division keeps the squares aligned left of and above the origin.
    const int32_t column = x >= 0 ? x / 8 : -((-x + 7) / 8);
    // Rows -1 to -8 give -1 and row -9 gives -2; plain division would put -1 in row 0 and make
    // that square too tall.
    const int32_t row = y >= 0 ? y / 8 : -((-y + 7) / 8);
    return ((column ^ row) & 1) == 0 ? kPreviewCheckerLight : kPreviewBackground;
}

bool RenderPreviewArea(uint32_t* frame, int32_t stride, int32_t frameWidth, int32_t frameHeight, const VMRect& image,
                       const TQColor64* composite, int32_t canvasWidth, int32_t canvasHeight,
                       const VMRect& canvasRect, VMRect* covered)
{
    if (covered) *covered = VMRect();
    const int32_t pw = image.right - image.left;
    const int32_t ph = image.bottom - image.top;
    if (!frame || !composite || canvasWidth < 1 || canvasHeight < 1 || pw < 1 || ph < 1) return false;
    VMRect r = canvasRect;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > canvasWidth) r.right = canvasWidth;
    if (r.bottom > canvasHeight) r.bottom = canvasHeight;
    if (r.right <= r.left || r.bottom <= r.top) return false;

    // The start rounds down and the end up, so a tiny change still reaches a preview pixel. With
    // pw 100 and a canvas 1000 wide, columns 15 to 16 give x0 = 1 and x1 = 2.
    const int32_t x0 = MulDiv(r.left, pw, canvasWidth);
    const int32_t x1 = MulDivUp(r.right, pw, canvasWidth);
    const int32_t y0 = MulDiv(r.top, ph, canvasHeight);
    const int32_t y1 = MulDivUp(r.bottom, ph, canvasHeight);
    for (int32_t y = y0; y < y1; ++y) {
        // Sampling depends on the position in the image, not in the rectangle, so a partial redraw
        // picks the same source pixels as a full one.
        const int32_t cy = MulDiv(y, canvasHeight, ph);
        const int32_t fy = image.top + y;
        if (cy < 0 || cy >= canvasHeight || fy < 0 || fy >= frameHeight) continue;
        const TQColor64* source = composite + static_cast<size_t>(cy) * static_cast<size_t>(canvasWidth);
        uint32_t* target = frame + static_cast<size_t>(fy) * static_cast<size_t>(stride);
        for (int32_t x = x0; x < x1; ++x) {
            const int32_t cx = MulDiv(x, canvasWidth, pw);
            const int32_t fx = image.left + x;
            if (cx < 0 || cx >= canvasWidth || fx < 0 || fx >= frameWidth) continue;
            // Frame coordinates are used here, so the pattern does not shift with the image's
            // position.
            const uint32_t checker = PreviewCheckerColor(fx, fy);
            const TQColor64& pixel = source[cx];
            if (pixel.a == 0) {
                target[fx] = checker;
                continue;
            }
            TQColor64 result = Argb32ToColor64(checker);
            BlendPixelOver(result, pixel, false);
            target[fx] = ToArgb(result);
        }
    }
    // This rectangle is not clipped to the frame: it can include pixels the loops skipped.
    if (covered) *covered = VMRect(image.left + x0, image.top + y0, image.left + x1, image.top + y1);
    return true;
}

bool PreviewPointToCanvas(const VMRect& image, int32_t canvasWidth, int32_t canvasHeight, int32_t x, int32_t y,
                          VMPoint* canvasPoint)
{
    const int32_t pw = image.right - image.left;
    const int32_t ph = image.bottom - image.top;
    // The empty rectangle (0, 0, -1, -1) has width -1 and is turned away here, before it could
    // become a divisor.
    if (pw < 1 || ph < 1 || canvasWidth < 1 || canvasHeight < 1) return false;
    if (canvasPoint) {
        *canvasPoint = VMPoint(MulDiv(static_cast<int64_t>(x) - image.left, canvasWidth, pw),
                               MulDiv(static_cast<int64_t>(y) - image.top, canvasHeight, ph));
    }
    return true;
}
