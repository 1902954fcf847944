// The texts of the main window's status bar (see StatusTextsWin32.h).
#include "app/StatusTextsWin32.h"

#include "win32/TQWin32DialogColors.h"

TQString FormatPointerText(bool hasPoint, int32_t x, int32_t y)
{
    if (!hasPoint) return TQString("X:---- Y:----");
    return FormatString("X:%4d Y:%4d", x, y);
}

TQString FormatPixelText(const TQColor64* pixel)
{
    if (!pixel) return TQString("R:--- G:--- B:--- H:--- S:--- V:---");
    const uint32_t alpha = pixel->a;
    // The pixel over black: channel x alpha (both at most 65280, so the
    // product fits 32 unsigned bits), then to a byte.
    const uint32_t r = (static_cast<uint32_t>(pixel->r) * alpha / 65280 + 127) >> 8;
    const uint32_t g = (static_cast<uint32_t>(pixel->g) * alpha / 65280 + 127) >> 8;
    const uint32_t b = (static_cast<uint32_t>(pixel->b) * alpha / 65280 + 127) >> 8;
    const uint32_t hsv = RGBToHSV((r << 16) | (g << 8) | b);
    return FormatString("R:%3d G:%3d B:%3d H:%3d S:%3d V:%3d", static_cast<int32_t>(r), static_cast<int32_t>(g),
                        static_cast<int32_t>(b), static_cast<int32_t>(hsv & 0x1FF),
                        static_cast<int32_t>((hsv >> 9) & 0xFF), static_cast<int32_t>((hsv >> 17) & 0xFF));
}

TQString FormatSizeText(int32_t width, int32_t height)
{
    TQString first = width < 1 ? TQString("---- x ") : FormatString("%4d x ", width);
    TQString second = height < 1 ? TQString("----") : FormatString("%4d", height);
    return TQString::Concat(first, second);
}

TQString FormatZoomText(int32_t percent)
{
    if (percent < 1) return TQString("----%");
    return FormatString("%4d%%", percent);
}
