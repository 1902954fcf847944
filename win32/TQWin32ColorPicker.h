// Colour pickers of the dialog items and their colour conversions.
//
// Incomplete: only the free conversion functions exist so far (the status
// bar's colour readout needs them); the colour selector, HSV and gradation
// picker items come with the drawn dialog items.
#pragma once

#include <stdint.h>

// Hue 0..359, saturation 0..255, value 0..255 to 0xFFRRGGBB (integer
// arithmetic, truncating).
uint32_t HSVToRGB(int32_t hue, int32_t saturation, int32_t value);

// 0x??RRGGBB (the alpha byte is ignored) to the packed form: hue in bits
// 0..8, saturation in bits 9..16, value in bits 17..24. Grey and black give
// hue and saturation 0.
uint32_t RGBToHSV(uint32_t colour);
