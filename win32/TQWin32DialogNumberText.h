// Numbers typed into the edit boxes of the value items (spins, sliders).
//
// What a user types is outside input: the readers take at most the given
// number of bytes of the control's text, always end it with a zero, remove
// the thousands separators, and never look past that zero. The integer
// reader saturates instead of overflowing; the decimal readers accept plain
// decimal notation only (no hexadecimal, no "inf" or "nan"), so a parsed
// value is always finite. Callers clamp the result to their range.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

// The control's text, at most size - 1 bytes, with every ',' removed (a
// double-byte character is kept whole); the zero-terminated result's length.
// No control or no buffer: 0 (an empty text when there is a buffer).
int32_t ReadNumberText(HWND control, char* buffer, int32_t size);

// The whole number at the start of the text, as atoi reads it: blanks,
// an optional sign, decimal digits up to the first other byte; 0 when there
// is no digit. Saturates at plus or minus 2^62, far beyond any range.
int64_t ParseTypedInteger(const char* text);

// Results of ParseTypedDecimal.
enum : int32_t {
    TQ_NUMBER_OK = 0,
    TQ_NUMBER_EMPTY = 1,
    TQ_NUMBER_INVALID = 2,  // not a number, trailing bytes, or out of the double range
};

// The whole text as one decimal number (leading blanks, optional sign,
// digits with an optional point and fraction, an optional exponent);
// *value is the number, or 0 for an empty or invalid text.
int32_t ParseTypedDecimal(const char* text, double* value);

// The decimal number at the start of the text, as atof reads it (the rest
// is ignored); 0 when there is none. An exponent beyond the double range
// gives the largest finite value of that sign.
double ParseTypedDecimalPrefix(const char* text);

// value clamped to minimum, then to maximum (the items' clamping rule); a
// value that is not a number counts as the minimum.
int32_t ClampInt32(int64_t value, int32_t minimum, int32_t maximum);
double ClampDouble(double value, double minimum, double maximum);

// A double as a trackbar position: rounded away from zero, toward zero or
// up, and held to the 32-bit range (a non-finite value gives 0).
int32_t RoundAwayFromZero(double value);
int32_t RoundTowardZero(double value);
int32_t RoundUp(double value);

// The steps of an up-down notification (UDN_DELTAPOS) in the direction of
// the arrow: an up-down whose range runs downward (the default range, 100
// to 0, that the decimal kinds leave alone) counts its up arrow as -1.
int32_t ArrowSteps(HWND upDown, int32_t delta);
