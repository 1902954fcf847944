// Wide formatting of TQWideString (Windows only: the wide printf family of
// the Windows runtime works on wchar_t, which is UTF-16 only there).
//
// The runtime's _vsnwprintf answers -1 both when the text does not fit and
// on a format error, so the formatter retries with a larger block and gives
// up at a fixed cap: a format that fails for another reason ends there and
// leaves the string empty.
#include <stdio.h>
#include <wchar.h>

#include "core/text/TQWideString.h"

namespace {

// Largest block tried, in UTF-16 units (32 MB).
const int32_t kMaxFormatUnits = 16 * 1024 * 1024;

} // namespace

int32_t VFormatWide(WCHAR* target, int32_t size, const WCHAR* format, va_list args)
{
    if (!target || !format || size <= 0) return -1;
    // The Windows runtime's own formatter, not the C99 replacement of the
    // mingw runtime: here %s in a wide format takes a wide string. Legacy
    // rule: -1 when the text does not fit into size units; a text of exactly
    // size units is written without a zero.
    return _vsnwprintf(target, static_cast<size_t>(size), format, args);
}

TQWideString TQWideString::FormatV(const WCHAR* format, va_list args)
{
    if (!format) {
        Reset(nullptr);
        return *this;
    }
    int32_t formatLength = static_cast<int32_t>(wcslen(format));
    if (formatLength > kMaxFormatUnits) formatLength = kMaxFormatUnits;
    // First try: the format's length plus 256, rounded down to 256 units.
    // Each failure adds 256 units; from 4096 units on the block doubles, so
    // a long text takes few tries and a hopeless format stops at the cap.
    int32_t capacity = (formatLength + 256) & ~255;
    for (;;) {
        const int32_t size = capacity + 4;
        char* block = TQStringBuffer::AllocBlock(size * 2, nullptr);
        if (!block) {
            Reset(nullptr);
            return *this;
        }
        WCHAR* units = reinterpret_cast<WCHAR*>(block);
        units[0] = 0;
        va_list tryArgs;
        va_copy(tryArgs, args);
        const int32_t result = VFormatWide(units, size, format, tryArgs);
        va_end(tryArgs);
        // A text of exactly `size` units has no zero behind it: retry too.
        if (result >= 0 && result < size) {
            TQStringBuffer* b = new TQStringBuffer;
            b->chars = block;
            b->length = result * 2;
            b->capacity = size * 2;  // the block's real size
            b->WriteTerminator();
            Reset(b);
            return *this;
        }
        TQStringBuffer::FreeBlock(block, nullptr);
        if (capacity >= kMaxFormatUnits) break;
        capacity += capacity < 4096 ? 256 : capacity;
        if (capacity > kMaxFormatUnits) capacity = kMaxFormatUnits;
    }
    Reset(nullptr);
    return *this;
}

TQWideString FormatWideString(const WCHAR* format, ...)
{
    TQWideString result;
    va_list args;
    va_start(args, format);
    result.FormatV(format, args);
    va_end(args);
    return result;
}
