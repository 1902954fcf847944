// The interface colour table.
#include "win32/TQWin32DialogColors.h"

// Turns eight system colours into opaque table entries and derives twelve hue tints from one of
// them. FillDialogColorTableOnce guards the shared table with colorTableFilled; once it is filled,
// a source set by SetDialogSysColorSource shows only after ForgetDialogColorTable and another
// fill.
uint32_t DialogColorTable[TQ_DIALOG_COLOR_COUNT] = {};

namespace {

bool colorTableFilled = false;
TQSysColorSource colorSource = nullptr;

DWORD SystemColor(int32_t index)
{
    return GetSysColor(index);
}

// 0x00BBGGRR → 0xFFRRGGBB.
uint32_t FromColorRef(DWORD color)
{
    // Red and blue change places: 0x00112233 gives r = 0x33, g = 0x22, b = 0x11 and so 0xFF332211.
    const uint32_t r = color & 0xFF;
    const uint32_t g = (color >> 8) & 0xFF;
    const uint32_t b = (color >> 16) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

} // namespace

void FillDialogColors(uint32_t* table, TQSysColorSource source)
{
    if (!table) return;
    if (!source) source = SystemColor;
    static const int32_t kSystemColors[8] = {COLOR_BTNFACE,   COLOR_HIGHLIGHT,   COLOR_3DLIGHT, COLOR_BTNSHADOW,
                                             COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_BTNTEXT, COLOR_HIGHLIGHTTEXT};
    for (int32_t i = 0; i < 8; ++i) table[i] = FromColorRef(source(kSystemColors[i]));
    const uint32_t hsv = RGBToHSV(table[4]);
    // S sits in bits 9 to 16 of the packed value and V in bits 17 to 24.
    const int32_t s = static_cast<int32_t>((hsv >> 9) & 0xFF);
    const int32_t v = static_cast<int32_t>((hsv >> 17) & 0xFF);
    for (int32_t k = 0; k < 6; ++k) {
        // S = 0 gives saturations 127 and 255 at full value; S = 100 with V = 200 gives (50, 255)
        // and (50, 100).
        if (s <= 50) {
            table[8 + 2 * k] = HSVToRGB(60 * k, (s + 255) / 2, 255);
            table[9 + 2 * k] = HSVToRGB(60 * k, 255, 255);
        } else {
            table[8 + 2 * k] = HSVToRGB(60 * k, s / 2, 255);
            table[9 + 2 * k] = HSVToRGB(60 * k, s / 2, v / 2);
        }
    }
}

bool FillDialogColorTableOnce()
{
    if (colorTableFilled) return false;
    FillDialogColors(DialogColorTable, colorSource);
    colorTableFilled = true;
    return true;
}

TQSysColorSource SetDialogSysColorSource(TQSysColorSource source)
{
    const TQSysColorSource previous = colorSource;
    colorSource = source;
    return previous;
}

void ForgetDialogColorTable()
{
    colorTableFilled = false;
}
