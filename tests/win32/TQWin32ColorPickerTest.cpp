// The colour pickers' conversions between RGB and the packed HSV form.
#include <gtest/gtest.h>

#include "win32/TQWin32ColorPicker.h"

namespace {

// Hue takes bits 0 to 8, saturation bits 9 to 16 and value bits 17 to 24. Nothing is masked, so
// the arguments must be in range or they spill into the next field.
uint32_t Pack(int32_t h, int32_t s, int32_t v)
{
    return static_cast<uint32_t>(h) | (static_cast<uint32_t>(s) << 9) | (static_cast<uint32_t>(v) << 17);
}

TEST(TQWin32ColorPickerTest, RgbToHsvTable)
{
    // The last row by hand: channels 64, 32 and 16 give value 64, saturation 48 x 255 / 64 = 191
    // and hue 60 x 16 / 48 = 20.
    struct Case {
        uint32_t rgb;
        uint32_t hsv;
    } cases[] = {
        {0x00FF0000, Pack(0, 255, 255)},   {0x00808080, Pack(0, 0, 128)},
        {0x00FF00FF, Pack(300, 255, 255)}, {0x000000FF, Pack(240, 255, 255)},
        {0x0000FF00, Pack(120, 255, 255)}, {0x00000000, Pack(0, 0, 0)},
        {0xFFFFFFFF, Pack(0, 0, 255)},     {0x00FF0080, Pack(330, 255, 255)},
        // Ties go to red first, then green.
        {0x00FFFF00, Pack(60, 255, 255)},  {0x0000FFFF, Pack(180, 255, 255)},
        {0x00402010, Pack(20, 191, 64)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.hsv, RGBToHSV(c.rgb)) << std::hex << c.rgb;
}

TEST(TQWin32ColorPickerTest, HsvToRgbTable)
{
    EXPECT_EQ(0xFFFF0000u, HSVToRGB(0, 255, 255));
    EXPECT_EQ(0xFF00FF00u, HSVToRGB(120, 255, 255));
    EXPECT_EQ(0xFF0000FFu, HSVToRGB(240, 255, 255));
    EXPECT_EQ(0xFFFF00FFu, HSVToRGB(300, 255, 255));
    // Saturation 0 makes the hue of 77 irrelevant.
    EXPECT_EQ(0xFF808080u, HSVToRGB(77, 0, 128));
    // Sector 1 (odd): (q, v, p).
    EXPECT_EQ(0xFF80FF00u, HSVToRGB(90, 255, 255));
}

} // namespace
