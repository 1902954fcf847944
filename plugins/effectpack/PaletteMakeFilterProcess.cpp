// The palette making job (PaletteMakeFilterProcess.h).
#include "plugins/effectpack/PaletteMakeFilterProcess.h"

#include <new>

#include "plugins/common/TQColorPalette.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/pixels/TQPixelKernels.h"
#include "win32/TQColorHsv.h"

namespace effectpack {

namespace {

// The colour's key for the sort: value, then hue, then saturation.
bool Before(const TQHSVColor& a, const TQHSVColor& b)
{
    // Equal colours answer false in both directions, which keeps the sort from swapping them for
    // each other.
    if (a.value != b.value) return a.value < b.value;
    if (a.hue != b.hue) return a.hue < b.hue;
    return a.saturation < b.saturation;
}

// A channel on the 16-bit scale as its 8-bit level, rounded.
inline uint32_t Level(uint16_t channel)
{
    // Adding 127 rounds to the nearest level with exact halves going down: 128 gives 0 and 129
    // gives 1. A channel of 65535 would reach 256, hence the limit.
    const uint32_t v = (static_cast<uint32_t>(channel) + 127u) >> 8;
    return v > 255u ? 255u : v;
}

} // namespace

void SortPaletteColors(TQHSVColor* colors, int32_t count)
{
    // Written as i + 1 < count so that a count of 0 or 1 does no work.
    for (int32_t i = 0; i + 1 < count; ++i) {
        int32_t least = i;
        for (int32_t j = i + 1; j < count; ++j) {
            if (Before(colors[j], colors[least])) least = j;
        }
        if (least != i) {
            const TQHSVColor t = colors[i];
            colors[i] = colors[least];
            colors[least] = t;
        }
    }
}

void DrawPaletteStrip(TQColor64* output, int32_t width, int32_t rows, const uint32_t* colors, int32_t count)
{
    if (!output || width < 1 || rows < 1 || count < 1) return;
    for (int32_t c = 0; c < width; ++c) {
        // The product is taken in 64 bits so that it cannot overflow. With width 1000 and 16
        // colours, column 100 gives 1 and column 999 gives 15, so the index stays below count.
        // With more colours than columns some are passed over: width 4 and 8 colours use 0, 2, 4
        // and 6.
        const uint32_t colour = colors[static_cast<int64_t>(c) * count / width];
        const TQColor64 p = {static_cast<uint16_t>(((colour >> 16) & 0xFF) << 8),
                             static_cast<uint16_t>(((colour >> 8) & 0xFF) << 8),
                             static_cast<uint16_t>((colour & 0xFF) << 8), static_cast<uint16_t>((colour >> 24) << 8)};
        for (int32_t y = 0; y < rows; ++y) output[static_cast<size_t>(y) * width + c] = p;
    }
}

PaletteMakeFilterProcess::PaletteMakeFilterProcess() : FilterProcess(kFilterPaletteMake) {}

bool PaletteMakeFilterProcess::CheckHandedSetting(int32_t index, int32_t value, int32_t* used) const
{
    const PluginSettingRule rule = GetSettingRule(index);
    // Unlike the base check, this refuses instead of correcting: a stored block with 300 ends the
    // Dialog step as failed. Values from the settings store do not pass here and are still
    // corrected.
    if (value < rule.minimum || value > rule.maximum) return false;
    *used = value;
    return true;
}

bool PaletteMakeFilterProcess::Execute(TQColor64* output, int32_t* outputRect, const TQColor64* source,
                                       const int32_t* sourceRect, const TQColor64*, int32_t* asNewLayer, int32_t*)
{
    FilterRect s;
    const int32_t begin = BeginExecute(output, outputRect, source, sourceRect, &s);
    if (begin <= 0) return begin == 0;
    // The size is never handed to the reduction outside 1..256, where a
    // non-negative size would count bits.
    const int32_t size = PaletteSize();
    if (size < 1 || size > 256) return false;
    // An empty rectangle succeeds without touching the output rectangle or asking for a new layer.
    if (s.IsEmpty()) return true;

    // The content over opaque white as 32-bit pixels.
    TQBitmap* image = new (std::nothrow) TQBitmap(s.Width(), s.Height());
    // Both the object and its pixel buffer can be missing; deleting a null pointer does nothing,
    // so one branch serves both cases.
    if (!image || !image->pixels) {
        delete image;
        return false;
    }
    // The pointer runs on from row to row without a stride, so the bitmap's rows must be packed at
    // exactly s.Width() words.
    uint32_t* word = image->pixels;
    for (int32_t y = s.top; y < s.bottom; ++y) {
        const TQColor64* row = source + static_cast<size_t>(y) * imageWidth;
        for (int32_t x = s.left; x < s.right; ++x) {
            const uint16_t white = static_cast<uint16_t>(kChannelFull);
            TQColor64 p = {white, white, white, white};
            BlendPixelOver(p, row[x], false);
            *word++ = (Level(p.a) << 24) | (Level(p.r) << 16) | (Level(p.g) << 8) | Level(p.b);
        }
    }
    // The palette alone: the reduction's mapped pixels are not used.
    TQColorPaletteArray palette;
    const bool made = palette.MakePalette(image, 1, -size);
    // The bitmap is released before the result is tested, so the failure path does not leak it.
    delete image;
    if (!made) return false;
    const int32_t n = palette.GetCount();
    if (n < 1) return true;

    TQHSVColor hsv[256];
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* c = palette[i].colour;  // blue, green, red, alpha
        const uint32_t packed =
            RGBToHSV((static_cast<uint32_t>(c[2]) << 16) | (static_cast<uint32_t>(c[1]) << 8) | c[0]);
        // Hue takes the low 9 bits, as 359 does not fit in 8; saturation and value follow with 8
        // bits each.
        hsv[i] = TQHSVColor{static_cast<int32_t>(packed & 0x1FF), static_cast<int32_t>((packed >> 9) & 0xFF),
                            static_cast<int32_t>((packed >> 17) & 0xFF)};
    }
    SortPaletteColors(hsv, n);
    uint32_t colors[256];
    // The bars are drawn from the sorted HSV values converted back, so integer rounding can shift
    // a colour slightly from its palette entry.
    for (int32_t i = 0; i < n; ++i) colors[i] = HSVToRGB(hsv[i].hue, hsv[i].saturation, hsv[i].value);

    // A height of 480 gives 60 rows and 1000 gives 64. Below 8 the result is 0 and
    // DrawPaletteStrip returns at once.
    const int32_t rows = imageHeight / 8 < 64 ? imageHeight / 8 : 64;
    // The strip spans the whole image width from the top left corner, wherever the layer's content
    // lies.
    WriteRect(outputRect, FilterRect{0, 0, imageWidth, rows});
    DrawPaletteStrip(output, imageWidth, rows, colors, n);
    if (asNewLayer) *asNewLayer = 1;
    return true;
}

FilterProcess* CreatePaletteMakeFilterProcess()
{
    return new (std::nothrow) PaletteMakeFilterProcess();
}

} // namespace effectpack
