// The colour-reduction process (ReduceColorImageProcess.h).
#include "plugins/adjustpack/ReduceColorImageProcess.h"

#include <new>

#include "plugins/common/TQColorPalette.h"
#include "raster/bitmap/TQBitmap.h"

namespace adjustpack {

namespace {

// Keys keep alpha (a fully transparent pixel is one key).
const int32_t kKeepAlpha = 1;

// The row order is the setting index that GetSetting, SetSetting and CopyBatchSettings use, so a
// row added or moved here means changing their cases too. Each row gives the name, the lowest and
// highest value and the default; the defaults match the member initialisers in the class.
const PluginSettingRule kReduceRules[5] = {
    {"ReduceColor", 1, 256, 16},
    {"DitherType", 0, 3, 3},
    {"TargetType", 0, 2, 0},
    {"SharePalette", 0, 1, 0},
    {"GraduateReduce", 0, 1, 0},
};

void SetRect(int32_t* rect, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    rect[0] = left;
    rect[1] = top;
    rect[2] = right;
    rect[3] = bottom;
}

// A channel's byte, (channel + 127) >> 8, kept to 255 for a channel past
// full intensity.
inline uint32_t ByteOf(uint16_t channel)
{
    // 65280 gives exactly 255, while 65535 gives 65662 >> 8 = 256. Without the cap that ninth bit
    // would spill into the next channel when MakeBitmap packs the bytes.
    const uint32_t b = (static_cast<uint32_t>(channel) + 127) >> 8;
    return b > 255 ? 255 : b;
}

} // namespace

ReduceColorImageProcess::~ReduceColorImageProcess()
{
    ReleaseSharedPalette();
}

void ReduceColorImageProcess::ReleaseSharedPalette()
{
    // Clearing the pointer makes repeated calls harmless, since Execute, Dispose and the
    // destructor all come here, and it also sends Reduce back to palettes of its own.
    delete sharedPalette;
    sharedPalette = nullptr;
}

int32_t ReduceColorImageProcess::BatchPrepare()
{
    applyCallback = nullptr;
    // Any outcome that is not positive becomes -1, so the caller cannot tell a dropped dialog from
    // a failed one.
    return static_cast<int32_t>(RunSettingsDialog(*this)) > 0 ? 1 : -1;
}

bool ReduceColorImageProcess::Dispose()
{
    ReleaseSharedPalette();
    return true;
}

const PluginSettingRule* ReduceColorImageProcess::GetSettingRules() const
{
    return kReduceRules;
}

int32_t ReduceColorImageProcess::GetSetting(int32_t index) const
{
    switch (index) {
    case 0: return colorCount;
    case 1: return dither;
    case 2: return target;
    case 3: return sharePalette ? 1 : 0;
    case 4: return gradual ? 1 : 0;
    default: return 0;
    }
}

void ReduceColorImageProcess::SetSetting(int32_t index, int32_t value)
{
    // Past this check the index is 0 to 4, which is why the default case below can stand for index
    // 4.
    if (index < 0 || index >= 5) return;
    // Every stored value passes through its rule first, so callers may hand in raw numbers.
    const int32_t v = CorrectPluginSetting(kReduceRules[index], value);
    switch (index) {
    case 0: colorCount = v; break;
    case 1: dither = v; break;
    case 2: target = v; break;
    case 3: sharePalette = v != 0; break;
    default: gradual = v != 0; break;
    }
}

void ReduceColorImageProcess::CopyBatchSettings(const ImageProcess& from)
{
    // Index 2, the target, is left out on purpose and keeps this object's own value. Values are
    // read by index through the base class, so no cast is needed.
    SetSetting(0, from.GetSetting(0));
    SetSetting(1, from.GetSetting(1));
    SetSetting(3, from.GetSetting(3));
    SetSetting(4, from.GetSetting(4));
}

// Packs a rectangle of a canvas-sized buffer into a new bitmap that the caller must delete. The
// rectangle must lie inside the canvas, because nothing here clips it.
TQBitmap* ReduceColorImageProcess::MakeBitmap(const TQColor64* pixels, const PixelRect& rect) const
{
    const int32_t w = rect.right - rect.left;
    const int32_t h = rect.bottom - rect.top;
    TQBitmap* bitmap = new (std::nothrow) TQBitmap();
    if (!bitmap) return nullptr;
    if (!bitmap->Create(w, h)) {
        delete bitmap;
        return nullptr;
    }
    for (int32_t y = 0; y < h; ++y) {
        // The source steps by canvas width, the bitmap by rectangle width. With a canvas 100 wide
        // and a rectangle starting at (10, 20), the first pixel read is 20 * 100 + 10 = 2010.
        const TQColor64* s = pixels + static_cast<size_t>(rect.top + y) * static_cast<size_t>(width) + rect.left;
        uint32_t* d = bitmap->pixels + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int32_t x = 0; x < w; ++x) {
            d[x] = (ByteOf(s[x].a) << 24) | (ByteOf(s[x].r) << 16) | (ByteOf(s[x].g) << 8) | ByteOf(s[x].b);
        }
    }
    return bitmap;
}

TQBitmap* ReduceColorImageProcess::Reduce(TQBitmap* bitmap) const
{
    // The test is on the pointer, not on sharePalette. With a shared palette only the dither kind
    // still matters here; the colour count and the gradual choice went into building it.
    if (sharedPalette) return sharedPalette->MapBitmap(bitmap, kKeepAlpha, dither);
    return ReduceColors(bitmap, kKeepAlpha, -colorCount, dither, gradual);
}

void ReduceColorImageProcess::WriteBack(TQBitmap* reduced, TQColor64* destination, const PixelRect& rect) const
{
    const uint32_t* palette = reduced->GetPalette();
    // Rows are stepped by the bitmap's own stride, which need not equal the rectangle's width, and
    // each pixel is one byte of palette index.
    const int32_t stride = reduced->GetStride();
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* indices = reduced->rows + static_cast<size_t>(y - rect.top) * static_cast<size_t>(stride);
        TQColor64* d = destination + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = rect.left; x < rect.right; ++x) d[x] = Argb32ToColor64(palette[indices[x - rect.left]]);
    }
}

// Handles one layer: it clips the content, asks the target rule what to do, builds the shared
// palette if this is the top layer, and then acts on the choice. The temporary bitmaps are deleted
// on each path out, while the shared palette stays for the layers that follow.
bool ReduceColorImageProcess::Execute(int32_t, int32_t layer, int32_t subLayer, int32_t, TQColor64* destination,
                                      int32_t* outRect, const TQColor64* source, const int32_t* contentRect,
                                      int32_t, int32_t* action, int32_t* visible, int32_t*, int32_t*, int32_t*,
                                      char*)
{
    if (!destination || !outRect || !source || !action || !visible || width <= 0 || height <= 0) {
        NoteRefusal();
        return false;
    }
    PixelRect content;
    const bool hasContent = ClipContent(contentRect, content);
    const TargetChoice choice = ChooseTarget(layer, subLayer, hasContent);
    const bool work = choice == kTargetWork;
    // Sub-layers of layer 0 do not count as the top layer, so they neither drop nor rebuild the
    // palette.
    const bool topLayer = layer == 0 && subLayer == -1;
    // An empty top layer builds no palette, and the layers after it are then each reduced on their
    // own.
    const bool build = sharePalette && topLayer && hasContent;
    // A shared palette serves the application it was built in.
    if (topLayer) ReleaseSharedPalette();

    TQBitmap* bitmap = nullptr;
    // The top layer's pixels are needed for the palette even when the target rule does not reduce
    // that layer itself, so either reason makes the bitmap.
    if (work || build) {
        bitmap = MakeBitmap(source, content);
        if (!bitmap) {
            NoteRefusal();
            return false;
        }
    }
    if (build) {
        sharedPalette = new (std::nothrow) TQColorPaletteArray();
        const bool made = sharedPalette && (gradual ? sharedPalette->MakePaletteGradually(bitmap, colorCount)
                                                     : sharedPalette->MakePalette(bitmap, kKeepAlpha, -colorCount));
        // A half-made palette must not remain, or Reduce would use it for the next layer.
        if (!made) {
            ReleaseSharedPalette();
            delete bitmap;
            NoteRefusal();
            return false;
        }
    }

    bool ok = true;
    switch (choice) {
    case kTargetRefuse:
        ok = false;
        break;
    case kTargetLeave:
        break;
    case kTargetKeepLayer:
        KeepLayerPixels(source, destination, contentRect, outRect);
        break;
    case kTargetDelete:
        *action = 1;
        break;
    case kTargetWork: {
        TQBitmap* reduced = Reduce(bitmap);
        ok = reduced != nullptr;
        // The output rectangle and pixels are written only after the reduction has succeeded.
        if (ok) {
            SetRect(outRect, content.left, content.top, content.right, content.bottom);
            WriteBack(reduced, destination, content);
        }
        delete reduced;
        break;
    }
    case kTargetTakeComposite: {
        // The combined image, mapped to the palette of layer 0's own pixels
        // when one is shared.
        const PixelRect whole = {0, 0, width, height};
        // A missing composite, a failed bitmap and a failed reduction all leave reduced null, so
        // one test below covers the three.
        TQBitmap* image = composite ? MakeBitmap(composite, whole) : nullptr;
        TQBitmap* reduced = image ? Reduce(image) : nullptr;
        ok = reduced != nullptr;
        if (ok) {
            *visible = 1;
            SetRect(outRect, 0, 0, width, height);
            WriteBack(reduced, destination, whole);
        }
        delete reduced;
        delete image;
        break;
    }
    }
    delete bitmap;
    if (!ok) NoteRefusal();
    return ok;
}

} // namespace adjustpack
