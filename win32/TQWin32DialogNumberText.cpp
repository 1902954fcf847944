// Numbers typed into the edit boxes of the value items.
#include "win32/TQWin32DialogNumberText.h"

#include <errno.h>
#include <float.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "core/text/TQStringUtil.h"

#include <commctrl.h>

// Turns the text of a number box into a value in range, in stages that the items combine. The
// control's text is first read into a bounded buffer and freed of commas, then parsed as an
// integer or a decimal, then clamped. Decimal parsing measures the accepted characters first and
// hands just those to strtod, so the notation is decided here and not by the library. The
// remaining helpers turn doubles into 32-bit positions and up-down deltas into signed steps. No
// state is shared between calls.
int32_t ReadNumberText(HWND control, char* buffer, int32_t size)
{
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (!control) return 0;
    int32_t got = GetWindowTextA(control, buffer, size);
    if (got < 0) got = 0;
    if (got > size - 1) got = size - 1;
    buffer[got] = 0;
    return RemoveCommas(buffer, got);
}

// A fixed set instead of isspace, whose result is undefined for the negative char values that
// double-byte text can contain.
static bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

static bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int64_t ParseTypedInteger(const char* text)
{
    if (!text) return 0;
    const int64_t limit = int64_t(1) << 62;
    const char* p = text;
    while (IsBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    for (; IsDigit(*p); ++p) {
        if (value < limit) value = value * 10 + (*p - '0');
        if (value > limit) value = limit;
    }
    return negative ? -value : value;
}

// The length of the decimal number at the start of p (sign, digits, point,
// fraction, exponent), 0 when there is none.
static int32_t MeasureDecimal(const char* p)
{
    int32_t i = 0;
    if (p[i] == '+' || p[i] == '-') ++i;
    int32_t digits = 0;
    while (IsDigit(p[i])) {
        ++i;
        ++digits;
    }
    if (p[i] == '.') {
        ++i;
        while (IsDigit(p[i])) {
            ++i;
            ++digits;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, while "-" and "."
    // measure 0.
    if (digits == 0) return 0;
    if (p[i] == 'e' || p[i] == 'E') {
        // The exponent counts only if a digit follows. "2e+5" measures 4, but "2e" measures 1, so
        // the strict parser rejects it and the prefix parser reads 2.
        int32_t j = i + 1;
        if (p[j] == '+' || p[j] == '-') ++j;
        if (IsDigit(p[j])) {
            while (IsDigit(p[j])) ++j;
            i = j;
        }
    }
    return i;
}

// strtod over exactly `length` bytes of p; false when the value is beyond
// the double range (the value is then the largest finite one of its sign,
// or 0 for an underflow).
static bool ConvertDecimal(const char* p, int32_t length, double* value)
{
    char local[160];
    char* copy = local;
    char* owned = nullptr;
    // The zero needs a byte too, so up to 159 bytes use the local buffer.
    if (length >= static_cast<int32_t>(sizeof(local))) {
        owned = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
        if (!owned) {
            *value = 0;
            return false;
        }
        copy = owned;
    }
    // The copy ends where the measured number ends; strtod would otherwise read "0x10" as
    // hexadecimal instead of 0.
    memcpy(copy, p, static_cast<size_t>(length));
    copy[length] = 0;
    // strtod sets errno on a range error but never clears it, so an old ERANGE would be mistaken
    // for a new one.
    errno = 0;
    double result = strtod(copy, nullptr);
    const bool inRange = errno != ERANGE && isfinite(result);
    if (!isfinite(result)) result = result < 0 ? -DBL_MAX : DBL_MAX;
    free(owned);
    *value = result;
    return inRange;
}

int32_t ParseTypedDecimal(const char* text, double* value)
{
    double ignored;
    if (!value) value = &ignored;
    *value = 0;
    if (!text || !*text) return TQ_NUMBER_EMPTY;
    const char* p = text;
    while (IsBlank(*p)) ++p;
    const int32_t length = MeasureDecimal(p);
    // Anything left after the number makes it invalid, even a trailing blank. A text of blanks
    // alone is also invalid, not empty.
    if (length == 0 || p[length] != 0) return TQ_NUMBER_INVALID;
    double result;
    if (!ConvertDecimal(p, length, &result)) return TQ_NUMBER_INVALID;
    *value = result;
    return TQ_NUMBER_OK;
}

double ParseTypedDecimalPrefix(const char* text)
{
    if (!text) return 0;
    const char* p = text;
    while (IsBlank(*p)) ++p;
    const int32_t length = MeasureDecimal(p);
    if (length == 0) return 0;
    double result;
    // The range result can be ignored, because a finite value is stored in either case.
    ConvertDecimal(p, length, &result);
    return result;
}

// The narrowing at the end loses nothing, since both limits are 32-bit.
int32_t ClampInt32(int64_t value, int32_t minimum, int32_t maximum)
{
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    return static_cast<int32_t>(value);
}

double ClampDouble(double value, double minimum, double maximum)
{
    // A value that is not a number never gets into an item.
    if (isnan(value)) value = minimum;
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    return value;
}

static int32_t ToInt32(double value)
{
    if (!isfinite(value)) return 0;
    // Converting a double outside the int32_t range is undefined, so the limits are tested before
    // the cast.
    if (value <= -2147483648.0) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(value);
}

// 2.1 gives 3 and -2.1 gives -3.
int32_t RoundAwayFromZero(double value)
{
    return ToInt32(value >= 0 ? ceil(value) : floor(value));
}

int32_t RoundTowardZero(double value)
{
    return ToInt32(trunc(value));
}

// Differs from RoundAwayFromZero below zero: -2.1 gives -2.
int32_t RoundUp(double value)
{
    return ToInt32(ceil(value));
}

int32_t ArrowSteps(HWND upDown, int32_t delta)
{
    if (!upDown) return delta;
    int32_t low = 0;
    int32_t high = 0;
    SendMessageW(upDown, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    // For a range of 100 down to 0, low is 100 and high is 0, so the up arrow's -1 becomes +1.
    return high < low ? -delta : delta;
}
