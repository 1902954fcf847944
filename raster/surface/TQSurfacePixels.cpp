// Pixel formats of the surfaces and the exchange of pixels with TQBitmap.
#include "raster/surface/TQSurfaceDraw.h"

#include "raster/bitmap/TQBitmap.h"

// Converts between 32-bit colour words and 16-bit 5-5-5 pixels, and moves images between a bitmap
// and a surface's pixel array. Drawing onto a 32-bit surface is left to the bitmap's own blit; for
// a 16-bit one the image is clipped here and each visible pixel is scaled by its alpha before
// packing. The copy back to a bitmap runs over the whole surface at once. Pixel (x, y) sits at y *
// width + x on both sides, so rows carry no padding.
uint16_t PackRgb555(uint32_t argb)
{
    const uint32_t r = (argb >> 16) & 0xFFu, g = (argb >> 8) & 0xFFu, b = argb & 0xFFu;
    return static_cast<uint16_t>(0x8000u | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

uint32_t Rgb555ToArgb32(uint16_t pixel)
{
    // The low three bits lost in packing are filled with ones unless the pixel is black, so 31
    // becomes 255 and black stays 0. A zero channel of a coloured pixel becomes 7: 0xFC00 gives
    // 0xFFFF0707.
    const uint32_t k = (pixel & 0x7FFFu) != 0 ? 7u : 0u;
    const uint32_t r = ((pixel >> 10) & 31u) << 3 | k;
    const uint32_t g = ((pixel >> 5) & 31u) << 3 | k;
    const uint32_t b = (pixel & 31u) << 3 | k;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

uint16_t PremultipliedRgb555(uint32_t argb)
{
    const uint32_t a = argb >> 24;
    // One shift divides by 256 for the alpha and by 8 for the five-bit channel. The largest
    // product, 255 * 255 = 65025, gives 31, so no mask is needed. Alpha 128 with channel 200 gives
    // 12.
    const uint32_t r = (a * ((argb >> 16) & 0xFFu)) >> 11;
    const uint32_t g = (a * ((argb >> 8) & 0xFFu)) >> 11;
    const uint32_t b = (a * (argb & 0xFFu)) >> 11;
    return static_cast<uint16_t>(0x8000u | r << 10 | g << 5 | b);
}

void SurfaceDrawBitmap(const TQSurfacePixels& s, TQBitmap* bitmap, int32_t x, int32_t y)
{
    if (s.IsEmpty() || !bitmap) return;
    if (s.bitCount == 32) {
        bitmap->BlitToArgb32(static_cast<uint32_t*>(s.bits), s.width, s.height, x, y, nullptr);
        return;
    }
    if (s.bitCount != 16 || bitmap->IsPalettised()) return;
    if (!bitmap->pixels) bitmap->Expand();
    // The pixel pointer is tested again because it can still be null after Expand.
    if (!bitmap->pixels || bitmap->width < 1) return;
    // The image from the canvas's top-left corner, rows stepped by the
    // canvas width, placed at (x, y) and clipped to the surface.
    int64_t sx = 0, sy = 0, tx = x, ty = y;
    int64_t w = bitmap->imageWidth, h = bitmap->imageHeight;
    if (w > bitmap->width) w = bitmap->width;
    if (h > bitmap->height) h = bitmap->height;
    // With x = -3 and an image 10 wide, the copy starts at source column 3, is 7 wide and lands in
    // column 0.
    if (tx < 0) {
        sx = -tx;
        w += tx;
        tx = 0;
    }
    if (ty < 0) {
        sy = -ty;
        h += ty;
        ty = 0;
    }
    if (tx + w > s.width) w = s.width - tx;
    if (ty + h > s.height) h = s.height - ty;
    // An image wholly outside the surface ends here with a zero or negative extent.
    if (w <= 0 || h <= 0) return;
    uint16_t* target = static_cast<uint16_t*>(s.bits);
    for (int64_t row = 0; row < h; ++row) {
        const uint32_t* source = bitmap->pixels + (sy + row) * bitmap->width + sx;
        uint16_t* out = target + (ty + row) * s.width + tx;
        for (int64_t col = 0; col < w; ++col) {
            const uint32_t p = source[col];
            if ((p >> 24) != 0) out[col] = PremultipliedRgb555(p);
        }
    }
}

void CopyRgb555ToBitmap(const TQSurfacePixels& s, TQBitmap* target)
{
    if (s.IsEmpty() || s.bitCount != 16 || !target || !target->pixels || target->IsPalettised()) return;
    // Sizes must match exactly, since a single index walks both arrays.
    if (target->width != s.width || target->height != s.height) return;
    const uint16_t* source = static_cast<const uint16_t*>(s.bits);
    const int64_t n = static_cast<int64_t>(s.width) * s.height;
    for (int64_t i = 0; i < n; ++i) target->pixels[i] = Rgb555ToArgb32(source[i]);
}
