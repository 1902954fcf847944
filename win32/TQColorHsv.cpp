// The integer HSV conversions (TQColorHsv.h).
#include "win32/TQColorHsv.h"

// Splits the hue into a sector of 60 degrees and the position f inside it; the sector decides
// which channels get v, the minimum p and the falling q or rising t. Inputs are not range-checked.
// For 90, 255, 255 the sector is 1 and f is 30, so q = 255 - 127 = 128 and the result is
// 0xFF80FF00.
uint32_t HSVToRGB(int32_t h, int32_t s, int32_t v)
{
    int32_t r;
    int32_t g;
    int32_t b;
    if (s == 0) {
        r = g = b = v;
    } else {
        const int32_t sector = h / 60;
        const int32_t f = h % 60;
        const int32_t p = (255 - s) * v / 255;
        if (sector % 2 != 0) {
            const int32_t q = (255 - f * s / 60) * v / 255;
            if (sector == 1) {
                r = q; g = v; b = p;
            } else if (sector == 3) {
                r = p; g = q; b = v;
            } else {
                r = v; g = p; b = q;
            }
        } else {
            const int32_t t = (255 - (60 - f) * s / 60) * v / 255;
            if (sector == 0) {
                r = v; g = t; b = p;
            } else if (sector == 2) {
                r = p; g = v; b = t;
            } else {
                r = t; g = p; b = v;
            }
        }
    }
    return 0xFF000000u | (static_cast<uint32_t>(r & 0xFF) << 16) | (static_cast<uint32_t>(g & 0xFF) << 8) |
           static_cast<uint32_t>(b & 0xFF);
}

// The largest channel picks the base hue and the other two shift it by up to 60; on a tie red goes
// before green and green before blue. 0x80FF00 gives 120 + (-128 * 60 / 255) = 90.
uint32_t RGBToHSV(uint32_t color)
{
    const int32_t r = static_cast<int32_t>((color >> 16) & 0xFF);
    const int32_t g = static_cast<int32_t>((color >> 8) & 0xFF);
    const int32_t b = static_cast<int32_t>(color & 0xFF);
    int32_t maximum;
    int32_t minimum;
    int32_t base;
    int32_t difference;
    if (r >= g && r >= b) {
        maximum = r;
        base = 0;
        difference = g - b;
        minimum = g < b ? g : b;
    } else if (g > r && g >= b) {
        maximum = g;
        base = 120;
        difference = b - r;
        minimum = b < r ? b : r;
    } else {
        maximum = b;
        base = 240;
        difference = r - g;
        minimum = r < g ? r : g;
    }
    const uint32_t value = static_cast<uint32_t>(maximum);
    // Black and greys leave here with hue and saturation 0, which also keeps both divisions below
    // from dividing by zero.
    if (maximum == 0 || minimum == maximum) return value << 17;
    int32_t hue = base + difference * 60 / (maximum - minimum);
    // Only the red base of 0 can go negative: 0xFF0080 gives -30, stored as 330.
    if (hue < 0) hue += 360;
    const uint32_t saturation = static_cast<uint32_t>((maximum - minimum) * 255 / maximum);
    return static_cast<uint32_t>(hue) | (saturation << 9) | (value << 17);
}
