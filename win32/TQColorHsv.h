// The framework's integer HSV conversions, shared by the drawn colour items
// and the plug-ins (portable: no Windows calls). Hue 0..359, saturation and
// value 0..255.
#pragma once

#include <stdint.h>

// Hue 0..359, saturation and value 0..255, integer maths → 0xFFRRGGBB.
uint32_t HSVToRGB(int32_t hue, int32_t saturation, int32_t value);
// 0x??RRGGBB (alpha ignored) → the packed form: hue in bits 0..8,
// saturation in bits 9..16, value in bits 17..24.
uint32_t RGBToHSV(uint32_t color);
