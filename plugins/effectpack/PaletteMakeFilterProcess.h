// The palette making filter: the PaletteSize (1..256) main colours of a
// layer, found by the library's colour reduction (plugins/common/
// TQColorPalette.h) over the content with transparency put over white,
// sorted from dark to bright (by value, then hue, then saturation) and
// drawn as a strip of colour bars across the top of the image, which the
// host adds as a new layer above the picture.
#pragma once

#include <stdint.h>

#include "plugins/effectpack/FilterProcess.h"

namespace effectpack {

// One palette colour in the integer HSV form of the window framework
// (win32/TQColorHsv.h).
struct TQHSVColor {
    int32_t hue;         // 0..359
    int32_t saturation;  // 0..255
    int32_t value;       // 0..255
};

// The colours in place from dark to bright: ascending by value, then hue,
// then saturation; a selection sort in which the first of equal colours
// stays first.
void SortPaletteColors(TQHSVColor* colors, int32_t count);

// The strip: `rows` rows of width pixels from the top of output, column c
// in colour colors[c x count / width] (0xFFRRGGBB, each byte shifted to
// the 16-bit scale).
void DrawPaletteStrip(TQColor64* output, int32_t width, int32_t rows, const uint32_t* colors, int32_t count);

class PaletteMakeFilterProcess : public FilterProcess {
public:
    PaletteMakeFilterProcess();
    // The output rectangle is 0, 0, image width, min(image height / 8, 64)
    // and the result asks for a new layer (*asNewLayer = 1). False, nothing
    // written, for a PaletteSize outside 1..256 or when the working image or
    // the palette cannot be had.
    bool Execute(TQColor64* output, int32_t* outputRect, const TQColor64* source, const int32_t* sourceRect,
                 const TQColor64* reserved, int32_t* asNewLayer, int32_t* layerIndex) override;

    // A handed-back palette size outside 1..256 is refused.
    bool CheckHandedSetting(int32_t index, int32_t value, int32_t* used) const override;

    int32_t PaletteSize() const { return settings[0]; }
};

FilterProcess* CreatePaletteMakeFilterProcess();

} // namespace effectpack
