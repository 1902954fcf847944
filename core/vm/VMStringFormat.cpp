// VMString's conversions between text and values: the printf-style
// formatter (FormatToBuffer, FormatV), backslash unescaping, the number
// readings (AsInt8 .. AsDouble, ParseNumberAfterPrefix), the case-folding
// hash and short key, and the Blowfish pair Encrypt / Decrypt.
#include "core/vm/VMString.h"

#include <errno.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "core/io/TQCipher.h"
#include "core/text/TQStringUtil.h"
#include "core/vm/VMFloatSeq.h"
#include "core/vm/VMString_p.h"

using namespace vmstring;

namespace {

// ---------------------------------------------------------------------------
// Formatter
// ---------------------------------------------------------------------------

const int32_t kFormatTooSmall = -1;
const int32_t kFormatBad = -2;

// Largest block FormatV tries before it gives up (the string becomes null).
const int64_t kMaxFormatBlock = INT32_MAX / 2;

// The output of FormatToBuffer with its room check.
struct FormatOutput {
    char* out;
    int32_t size;
    int32_t count;

    bool Put(const char* bytes, int32_t n)
    {
        if (n <= 0) return true;
        if (n > size - count) return false;
        memcpy(out + count, bytes, static_cast<size_t>(n));
        count += n;
        return true;
    }
    bool PutFill(char c, int32_t n)
    {
        if (n <= 0) return true;
        if (n > size - count) return false;
        memset(out + count, static_cast<uint8_t>(c), static_cast<size_t>(n));
        count += n;
        return true;
    }
};

// Width class of an integer argument, from the length text.
enum IntegerWidth { kInt32Argument, kInt64Argument, kPointerArgument };

bool LengthIs(const char* text, int32_t n, const char* name)
{
    return static_cast<size_t>(n) == strlen(name) && memcmp(text, name, static_cast<size_t>(n)) == 0;
}

IntegerWidth WidthOfLength(const char* text, int32_t n)
{
    if (LengthIs(text, n, "ll") || LengthIs(text, n, "I64") || LengthIs(text, n, "j") || LengthIs(text, n, "q") ||
        LengthIs(text, n, "L")) {
        return kInt64Argument;
    }
    if (LengthIs(text, n, "I") || LengthIs(text, n, "z") || LengthIs(text, n, "t")) return kPointerArgument;
    return kInt32Argument;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsAlnum(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A run of digits at spec[*p]: at most 10 digits up to 2147483647, else 0.
int32_t ReadSpecNumber(const char* spec, int32_t n, int32_t* p)
{
    const int32_t start = *p;
    uint64_t v = 0;
    while (*p < n && IsDigit(spec[*p])) {
        if (*p - start < 11) v = v * 10 + static_cast<uint64_t>(spec[*p] - '0');
        ++*p;
    }
    if (*p - start > 10 || v > 2147483647u) return 0;
    return static_cast<int32_t>(v);
}

bool IsConversionLetter(char c)
{
    return c != 0 && strchr("diouxXeEfFgGaAsScCnpZ", c) != nullptr;
}

int LocalFormat(char* out, int32_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = VFormat(out, size, format, args);
    va_end(args);
    return n;
}

// One conversion: its bytes spec[0 .. n) between the '%' and
// the letter. Answers 0, or kFormatTooSmall.
int32_t Convert(FormatOutput& o, const char* spec, int32_t n, char letter, va_list& args)
{
    bool alternate = false, plus = false, leftJustify = false, zeroPad = false;
    int32_t p = 0;
    for (; p < n; ++p) {
        const char c = spec[p];
        if (c == '#') alternate = true;
        else if (c == '+') plus = true;
        else if (c == '-') leftJustify = true;
        else if (c == '0') zeroPad = true;
        else if (c != ' ') break;
    }
    if (leftJustify) zeroPad = false;

    bool hasWidth = false;
    int32_t width = 0;
    if (p < n && spec[p] == '*') {
        const int w = va_arg(args, int);
        if (w >= 0) {
            hasWidth = true;
            width = w;
        }
        ++p;
    } else if (p < n && IsDigit(spec[p])) {
        hasWidth = true;
        width = ReadSpecNumber(spec, n, &p);
    }

    bool hasPrecision = false;
    int32_t precision = 0;
    if (p < n && spec[p] == '.') {
        ++p;
        if (p < n && spec[p] == '*') {
            const int q = va_arg(args, int);
            if (q >= 0) {
                hasPrecision = true;
                precision = q;
            }
            ++p;
        } else if (p < n && IsDigit(spec[p])) {
            hasPrecision = true;
            precision = ReadSpecNumber(spec, n, &p);
        }
    }

    const int32_t lengthStart = p;
    while (p < n && IsAlnum(spec[p])) ++p;
    const IntegerWidth argumentWidth = WidthOfLength(spec + lengthStart, p - lengthStart);
    const bool wide = argumentWidth == kInt64Argument || (argumentWidth == kPointerArgument && sizeof(void*) == 8);

    char sign = 0;
    char local[80];
    const char* text = "";
    TQString longText;  // holds the floating-point text
    int32_t zeroTarget = 0;

    switch (letter) {
    case 'd':
    case 'i': {
        int64_t v;
        if (argumentWidth == kInt64Argument) v = va_arg(args, long long);
        else if (argumentWidth == kPointerArgument) v = static_cast<int64_t>(va_arg(args, intptr_t));
        else v = va_arg(args, int);
        if (wide) LocalFormat(local, sizeof local, "%lld", static_cast<long long>(v));
        else LocalFormat(local, sizeof local, "%d", static_cast<int>(v));
        text = local;
        if (v > 0 && plus) sign = '+';
        if (v < 0) {
            sign = '-';
            ++text;  // the text's own '-'
        }
        zeroTarget = hasPrecision ? precision : ((zeroPad && hasWidth) ? width : 0);
        break;
    }
    case 'o':
    case 'u':
    case 'x':
    case 'X': {
        uint64_t v;
        if (argumentWidth == kInt64Argument) v = va_arg(args, unsigned long long);
        else if (argumentWidth == kPointerArgument) v = static_cast<uint64_t>(va_arg(args, uintptr_t));
        else v = va_arg(args, unsigned int);
        const char* form;
        if (wide) form = letter == 'o' ? "%llo" : letter == 'u' ? "%llu" : letter == 'x' ? "%llx" : "%llX";
        else form = letter == 'o' ? "%o" : letter == 'u' ? "%u" : letter == 'x' ? "%x" : "%X";
        if (wide) LocalFormat(local, sizeof local, form, static_cast<unsigned long long>(v));
        else LocalFormat(local, sizeof local, form, static_cast<unsigned int>(v));
        text = local;
        zeroTarget = hasPrecision ? precision : ((zeroPad && hasWidth) ? width : 0);
        break;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A': {
        double v;
        if (LengthIs(spec + lengthStart, p - lengthStart, "L")) v = static_cast<double>(va_arg(args, long double));
        else v = va_arg(args, double);
        if (v > 0 && plus) sign = '+';
        if (v < 0) {
            sign = '-';
            v = -v;
        }
        const int digits = hasPrecision ? precision : 6;
        const char* form;
        switch (letter) {
        case 'e': form = alternate ? "%#.*e" : "%.*e"; break;
        case 'E': form = alternate ? "%#.*E" : "%.*E"; break;
        case 'g': form = "%.*g"; break;
        case 'G': form = "%.*G"; break;
        case 'F':
        case 'A': form = alternate ? "%#.*F" : "%.*F"; break;
        default: form = alternate ? "%#.*f" : "%.*f"; break;
        }
        longText = FormatString(form, digits, v);
        if (alternate && (letter == 'g' || letter == 'G')) {
            bool hasPoint = false;
            for (int32_t i = 0; i < longText.length; ++i) {
                if (IsDoubleByteAt(longText.data, longText.length, i)) {
                    ++i;
                    continue;
                }
                if (longText.data[i] == '.') hasPoint = true;
            }
            if (!hasPoint) longText = TQString::ConcatText(longText, ".0");
        }
        longText.NullTerminate();
        text = longText.data ? longText.data : "";
        break;
    }
    case 's':
    case 'S': {
        const char* s = va_arg(args, const char*);
        if (!s) s = "";
        if (hasPrecision) {
            int32_t m = 0;
            while (m < precision && s[m] != 0) ++m;
            // A cut text is written from s directly: no byte past the cut
            // is read.
            const int32_t pad = (hasWidth && m < width) ? width - m : 0;
            if (!leftJustify && !o.PutFill(' ', pad)) return kFormatTooSmall;
            if (!o.Put(s, m)) return kFormatTooSmall;
            if (leftJustify && !o.PutFill(' ', pad)) return kFormatTooSmall;
            return 0;
        }
        text = s;
        break;
    }
    case 'c':
    case 'C': {
        local[0] = static_cast<char>(va_arg(args, int) & 0xFF);
        local[1] = 0;
        text = local;
        break;
    }
    default:
        // n, p, Z: no output; the pointer argument is taken so that the
        // arguments after it stay in place.
        (void)va_arg(args, void*);
        return 0;
    }

    const size_t measured = strlen(text);
    const int32_t textLength = measured > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(measured);
    const int32_t zeros = zeroTarget > textLength ? zeroTarget - textLength : 0;
    const int64_t shown = static_cast<int64_t>(textLength) + zeros;
    const int32_t pad = (hasWidth && shown < width) ? static_cast<int32_t>(width - shown) : 0;
    if (!leftJustify && !o.PutFill(' ', pad)) return kFormatTooSmall;
    if (sign && !o.Put(&sign, 1)) return kFormatTooSmall;
    if (!o.PutFill('0', zeros)) return kFormatTooSmall;
    if (!o.Put(text, textLength)) return kFormatTooSmall;
    if (leftJustify && !o.PutFill(' ', pad)) return kFormatTooSmall;
    return 0;
}

int32_t FormatWalk(char* buffer, int32_t size, const char* format, va_list& args)
{
    FormatOutput o = {buffer, size, 0};
    const int32_t n = TextLength(format);
    bool percent = false;
    bool backslash = false;
    int32_t i = 0;
    while (i < n) {
        const uint8_t b = ByteAt(format, i);
        if (IsShiftJisLeadByte(b) && i + 1 < n) {
            if (percent || backslash) return kFormatBad;
            if (!o.Put(format + i, 2)) return kFormatTooSmall;
            i += 2;
            continue;
        }
        if (percent) {
            percent = false;
            if (b == '%') {
                if (!o.Put("%", 1)) return kFormatTooSmall;
                ++i;
                continue;
            }
            int32_t letter = i;
            while (letter < n && !IsConversionLetter(format[letter])) ++letter;
            if (letter >= n) return kFormatBad;
            const int32_t r = Convert(o, format + i, letter - i, format[letter], args);
            if (r < 0) return r;
            i = letter + 1;
            continue;
        }
        if (backslash) {
            // A backslash only keeps the next byte from being taken as '%'.
            backslash = false;
            if (!o.Put("\\", 1) || !o.Put(format + i, 1)) return kFormatTooSmall;
            ++i;
            continue;
        }
        if (b == '%') {
            percent = true;
        } else if (b == '\\') {
            backslash = true;
        } else if (!o.Put(format + i, 1)) {
            return kFormatTooSmall;
        }
        ++i;
    }
    if (o.count >= o.size) return kFormatTooSmall;
    buffer[o.count] = 0;
    return o.count;
}

// The block size rule of FormatV: rounded down to 16, then below 1024 the
// next power of two from 16.
int64_t FormatBlockSize(int64_t s)
{
    s &= ~static_cast<int64_t>(15);
    if (s < 1024) {
        int64_t p = 16;
        while (p < s) p <<= 1;
        s = p;
    }
    return s;
}

// ---------------------------------------------------------------------------
// Number readings
// ---------------------------------------------------------------------------

void SetStatus(int32_t* status, int32_t value)
{
    if (status) *status = value;
}

// The own digit reading of AsInt8, AsInt16 and AsInt32.
int32_t ReadInt32Digits(const VMString& s, int32_t* value)
{
    if (s.IsNull() || s.length <= 0) return kParseNoText;
    const char* p = s.data;
    int32_t n = s.length;
    bool negative = false;
    if (p[0] == '+' || p[0] == '-') {
        negative = p[0] == '-';
        ++p;
        --n;
    }
    if (n == 0) {
        *value = 0;
        return kParseOk;
    }
    if (n > 10) return kParseTooManyDigits;
    const uint32_t limit = negative ? 2147483648u : 2147483647u;
    uint32_t v = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!IsDigit(p[i])) return kParseNotDigit;
        if (i == 9 && v > limit / 10) return kParseOutOfRange;
        v = v * 10 + static_cast<uint32_t>(p[i] - '0');
    }
    if (v > limit) return kParseOutOfRange;
    *value = static_cast<int32_t>(negative ? 0u - v : v);
    return kParseOk;
}

// The floating-point reading: the whole text through strtod.
int32_t ReadDouble(VMString& s, double* value)
{
    if (s.IsNull() || s.length <= 0) return kParseNoText;
    if (!s.NullTerminate()) return kParseTooManyDigits;
    const char* text = s.data;
    char* end = nullptr;
    errno = 0;
    const double d = strtod(text, &end);
    if (errno == ERANGE || end != text + s.length) return kParseTooManyDigits;
    *value = d;
    return kParseOk;
}

// The floating-point reading cut toward zero into [low, high] (both exact
// in a double); out of range (or NaN) gives status 4 before any conversion.
int32_t ReadViaFloat(VMString& s, double low, double high, int64_t* value)
{
    double d = 0.0;
    const int32_t status = ReadDouble(s, &d);
    if (status != kParseOk) return status;
    const double t = trunc(d);
    if (!(t >= low && t <= high)) return kParseOutOfRange;
    *value = static_cast<int64_t>(t);
    return kParseOk;
}

template <typename T>
T AsSmallSigned(VMString& s, T defaultValue, int32_t* status, bool viaFloat, int32_t low, int32_t high)
{
    int32_t v = 0;
    int32_t st = ReadInt32Digits(s, &v);
    if (st == kParseOk) {
        if (v < low || v > high) {
            SetStatus(status, kParseOutOfRange);
            return defaultValue;
        }
        SetStatus(status, kParseOk);
        return static_cast<T>(v);
    }
    if (viaFloat && st != kParseNoText) {
        int64_t r = 0;
        st = ReadViaFloat(s, low, high, &r);
        if (st == kParseOk) {
            SetStatus(status, kParseOk);
            return static_cast<T>(r);
        }
    }
    SetStatus(status, st);
    return defaultValue;
}

template <typename T>
T AsSmallUnsigned(VMString& s, T defaultValue, int32_t* status, bool viaFloat, uint32_t high)
{
    int32_t st = kParseNoText;
    const int32_t v = s.IsNull() ? 0 : ParseInt32(s.data, 0, s.length, &st);
    if (s.IsNull()) st = kParseNoText;
    if (st == kParseOk) {
        const uint32_t u = static_cast<uint32_t>(v);
        if (u > high) {
            SetStatus(status, kParseOutOfRange);
            return defaultValue;
        }
        SetStatus(status, kParseOk);
        return static_cast<T>(u);
    }
    if (viaFloat && st != kParseNoText) {
        int64_t r = 0;
        st = ReadViaFloat(s, 0.0, static_cast<double>(high), &r);
        if (st == kParseOk) {
            SetStatus(status, kParseOk);
            return static_cast<T>(r);
        }
    }
    SetStatus(status, st);
    return defaultValue;
}

} // namespace

// ---------------------------------------------------------------------------
// Formatting
// ---------------------------------------------------------------------------

int64_t vmstring::FormatFirstBlockSize(int64_t formatLength, int64_t percents)
{
    return FormatBlockSize(8 + 8 * percents + formatLength + 17);
}

int64_t vmstring::FormatNextBlockSize(int64_t size, int64_t percents)
{
    // Beyond 1024 bytes the size rule alone adds only the extra room per
    // try, which is quadratic for a long argument: at least double.
    const int64_t next = FormatBlockSize(size + 8 + 8 * percents + 17);
    return next < 2 * size ? 2 * size : next;
}

int32_t FormatToBuffer(char* buffer, int32_t size, const char* format, va_list args)
{
    if (!format) return kFormatBad;
    if (!buffer || size <= 0) return kFormatTooSmall;
    va_list copy;
    va_copy(copy, args);
    const int32_t r = FormatWalk(buffer, size, format, copy);
    va_end(copy);
    return r;
}

void VMString::FormatV(const char* format, va_list args)
{
    if (!format) {
        Clear();
        return;
    }
    int64_t percents = 0;
    const int32_t formatLength = TextLength(format);
    for (int32_t i = 0; i < formatLength; ++i) {
        if (format[i] == '%') ++percents;
    }
    int64_t s = FormatFirstBlockSize(formatLength, percents);
    for (;;) {
        if (s > kMaxFormatBlock) {
            Clear();
            return;
        }
        char* block = TQStringBuffer::AllocBlock(static_cast<int32_t>(s), nullptr);
        if (!block) {
            Clear();
            return;
        }
        const int32_t written = FormatToBuffer(block, static_cast<int32_t>(s), format, args);
        if (written >= 0) {
            AdoptBlock(block, 0, written, static_cast<int32_t>(s), nullptr);
            return;
        }
        TQStringBuffer::FreeBlock(block, nullptr);
        if (written == kFormatBad) {
            Clear();
            return;
        }
        s = FormatNextBlockSize(s, percents);
    }
}

void VMString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

// ---------------------------------------------------------------------------
// Unescaping
// ---------------------------------------------------------------------------

namespace {

// The escape value of the byte after a backslash; false when it is no
// escape.
bool EscapeValue(uint8_t b, bool quotesOnly, char* value)
{
    static const char kFrom[] = "\"'0\\bfnrtv";
    static const char kTo[] = {'"', '\'', 0, '\\', 0x08, 0x0C, 0x0A, 0x0D, 0x09, 0x0B};
    if (quotesOnly) {
        if (b != '"' && b != '\'') return false;
        *value = static_cast<char>(b);
        return true;
    }
    for (int32_t i = 0; kFrom[i]; ++i) {
        if (static_cast<uint8_t>(kFrom[i]) == b) {
            *value = kTo[i];
            return true;
        }
    }
    return false;
}

// The first escape at or after from, or -1.
int32_t FindEscape(const char* p, int32_t n, int32_t from, bool quotesOnly)
{
    int32_t i = from;
    while (i < n) {
        if (IsDoubleByteAt(p, n, i)) {
            i += 2;
            continue;
        }
        char value;
        if (p[i] == '\\' && i + 1 < n && EscapeValue(ByteAt(p, i + 1), quotesOnly, &value)) return i;
        ++i;
    }
    return -1;
}

} // namespace

void VMString::Unescape()
{
    if (IsNull()) return;
    const int32_t first = FindEscape(data, length, 0, false);
    if (first < 0 || !MakeUnique()) return;
    int32_t r = first;
    int32_t w = first;
    while (r < length) {
        if (IsDoubleByteAt(data, length, r)) {
            data[w++] = data[r++];
            data[w++] = data[r++];
            continue;
        }
        char value;
        if (data[r] == '\\' && r + 1 < length && EscapeValue(ByteAt(data, r + 1), false, &value)) {
            data[w++] = value;
            r += 2;
            continue;
        }
        data[w++] = data[r++];
    }
    ShrinkInPlace(w);
}

void VMString::UnescapeQuotes()
{
    if (IsNull()) return;
    const int32_t first = FindEscape(data, length, 0, true);
    if (first < 0 || !MakeUnique()) return;
    int32_t r = first;
    int32_t w = first;
    while (r < length) {
        if (IsDoubleByteAt(data, length, r)) {
            data[w++] = data[r++];
            data[w++] = data[r++];
            continue;
        }
        if (data[r] == '\\' && r + 1 < length && (data[r + 1] == '"' || data[r + 1] == '\'')) {
            data[w++] = data[r + 1];
            r += 2;
            continue;
        }
        data[w++] = data[r++];
    }
    ShrinkInPlace(w);
}

// ---------------------------------------------------------------------------
// Number conversions
// ---------------------------------------------------------------------------

int8_t VMString::AsInt8(int8_t defaultValue, int32_t* status, bool viaFloat)
{
    return AsSmallSigned<int8_t>(*this, defaultValue, status, viaFloat, -128, 127);
}

uint8_t VMString::AsUInt8(uint8_t defaultValue, int32_t* status, bool viaFloat)
{
    return AsSmallUnsigned<uint8_t>(*this, defaultValue, status, viaFloat, 255u);
}

int16_t VMString::AsInt16(int16_t defaultValue, int32_t* status, bool viaFloat)
{
    return AsSmallSigned<int16_t>(*this, defaultValue, status, viaFloat, -32768, 32767);
}

uint16_t VMString::AsUInt16(uint16_t defaultValue, int32_t* status, bool viaFloat)
{
    return AsSmallUnsigned<uint16_t>(*this, defaultValue, status, viaFloat, 65535u);
}

int32_t VMString::AsInt32(int32_t defaultValue, int32_t* status, bool viaFloat)
{
    return AsSmallSigned<int32_t>(*this, defaultValue, status, viaFloat, INT32_MIN, INT32_MAX);
}

uint32_t VMString::AsUInt32(uint32_t defaultValue, int32_t* status, bool viaFloat)
{
    return AsSmallUnsigned<uint32_t>(*this, defaultValue, status, viaFloat, UINT32_MAX);
}

// A text of the form [sign] digits '.' [digits] (no blanks, no exponent)
// truncates to its integer part exactly, which a double cannot hold near
// the ends of the 64-bit ranges. Answers false for any other text; else
// the sign and the integer part's magnitude (*fits false when it passes
// 2^64 - 1).
bool PlainDecimalIntegerPart(const VMString& s, bool* negative, uint64_t* magnitude, bool* fits)
{
    if (s.IsNull()) return false;
    const char* p = s.data;
    int32_t n = s.length;
    *negative = false;
    if (n > 0 && (p[0] == '+' || p[0] == '-')) {
        *negative = p[0] == '-';
        ++p;
        --n;
    }
    int32_t whole = 0;
    while (whole < n && p[whole] >= '0' && p[whole] <= '9') ++whole;
    if (whole == 0 || whole == n || p[whole] != '.') return false;
    for (int32_t i = whole + 1; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
    }
    int32_t zeros = 0;
    while (zeros < whole - 1 && p[zeros] == '0') ++zeros;
    int32_t partStatus = kParseOk;
    *magnitude = ParseUInt64(p + zeros, 0, whole - zeros, &partStatus);
    *fits = partStatus == kParseOk;
    return true;
}

int64_t VMString::AsInt64(int64_t defaultValue, int32_t* status, bool viaFloat)
{
    int32_t st = kParseNoText;
    const int64_t v = IsNull() ? 0 : ParseInt64(data, 0, length, &st);
    if (IsNull()) st = kParseNoText;
    if (st == kParseOk) {
        SetStatus(status, kParseOk);
        return v;
    }
    // A plain integer text beyond the range stays out of range (a double
    // would round it into the range).
    if (viaFloat && st != kParseNoText && st != kParseOutOfRange) {
        bool negative, fits;
        uint64_t magnitude;
        if (PlainDecimalIntegerPart(*this, &negative, &magnitude, &fits)) {
            if (fits && magnitude <= (negative ? 9223372036854775808ull : 9223372036854775807ull)) {
                SetStatus(status, kParseOk);
                return static_cast<int64_t>(negative ? 0u - magnitude : magnitude);
            }
            SetStatus(status, kParseOutOfRange);
            return defaultValue;
        }
        // [-2^63, 2^63): the upper bound itself is not an int64.
        double d = 0.0;
        st = ReadDouble(*this, &d);
        if (st == kParseOk) {
            const double t = trunc(d);
            if (t >= -9223372036854775808.0 && t < 9223372036854775808.0) {
                SetStatus(status, kParseOk);
                return static_cast<int64_t>(t);
            }
            st = kParseOutOfRange;
        }
    }
    SetStatus(status, st);
    return defaultValue;
}

uint64_t VMString::AsUInt64(uint64_t defaultValue, int32_t* status, bool viaFloat)
{
    int32_t st = kParseNoText;
    const uint64_t v = IsNull() ? 0 : ParseUInt64(data, 0, length, &st);
    if (IsNull()) st = kParseNoText;
    if (st == kParseOk) {
        SetStatus(status, kParseOk);
        return v;
    }
    if (viaFloat && st != kParseNoText && st != kParseOutOfRange) {
        bool negative, fits;
        uint64_t magnitude;
        if (PlainDecimalIntegerPart(*this, &negative, &magnitude, &fits)) {
            if (fits && (!negative || magnitude == 0)) {
                SetStatus(status, kParseOk);
                return magnitude;
            }
            SetStatus(status, kParseOutOfRange);
            return defaultValue;
        }
        // [0, 2^64): negative results are refused.
        double d = 0.0;
        st = ReadDouble(*this, &d);
        if (st == kParseOk) {
            const double t = trunc(d);
            if (t >= 0.0 && t < 18446744073709551616.0) {
                SetStatus(status, kParseOk);
                return static_cast<uint64_t>(t);
            }
            st = kParseOutOfRange;
        }
    }
    SetStatus(status, st);
    return defaultValue;
}

float VMString::AsFloat(float defaultValue, int32_t* status)
{
    double d = 0.0;
    const int32_t st = ReadDouble(*this, &d);
    SetStatus(status, st);
    return st == kParseOk ? VMNarrowToFloat(d) : defaultValue;
}

double VMString::AsDouble(double defaultValue, int32_t* status)
{
    double d = 0.0;
    const int32_t st = ReadDouble(*this, &d);
    SetStatus(status, st);
    return st == kParseOk ? d : defaultValue;
}

// ---------------------------------------------------------------------------
// Hash, key and numbered names
// ---------------------------------------------------------------------------

uint32_t VMString::HashNoCase() const
{
    if (IsNull() || length <= 0) return 0;
    return ~UpdateCrc32NoCase(0xFFFFFFFFu, data, 0, length);
}

int32_t VMString::PackKey() const
{
    if (IsNull() || length <= 0) return 0;
    const int32_t n = length < 3 ? length : 3;
    uint32_t key = 0;
    int32_t i = 0;
    while (i < n) {
        const uint8_t b = ByteAt(data, i);
        if (IsDoubleByteAt(data, length, i)) {
            key = (key << 8) | b;
            ++i;
            if (i < n) key = (key << 8) | ByteAt(data, i);
            ++i;
            continue;
        }
        key = (key << 8) | FoldAscii(b);
        ++i;
    }
    return static_cast<int32_t>(key);
}

int32_t VMString::ParseNumberAfterPrefix(const char* prefix) const
{
    const int32_t prefixLength = TextLength(prefix);
    if (IsNull() || length <= prefixLength) return 0;
    if (prefixLength > 0 && CompareTextN(prefix, prefixLength, 0) != 0) return 0;
    const char* p = data + prefixLength;
    int32_t n = length - prefixLength;
    bool negative = false;
    if (p[0] == '+' || p[0] == '-') {
        negative = p[0] == '-';
        ++p;
        --n;
    }
    if (n == 0 || n > 10) return 0;
    uint64_t v = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!IsDigit(p[i])) return 0;
        v = v * 10 + static_cast<uint64_t>(p[i] - '0');
    }
    if (v > (negative ? 2147483648u : 2147483647u)) return 0;
    const uint32_t u = static_cast<uint32_t>(v);
    return static_cast<int32_t>(negative ? 0u - u : u);
}

// ---------------------------------------------------------------------------
// Cipher pair
// ---------------------------------------------------------------------------

VMString* VMString::Encrypt(VMString* key, bool bigEndian, bool countPadding) const
{
    VMString* result = new VMString;
    if (!key || IsNull() || length <= 0) return result;
    const int64_t padded = (static_cast<int64_t>(length) + 8) & ~static_cast<int64_t>(7);
    if (padded > INT32_MAX - 32 || !result->SetLength(static_cast<int32_t>(padded), 0, false)) return result;
    const int32_t padding = static_cast<int32_t>(padded) - length;
    memcpy(result->data, data, static_cast<size_t>(length));
    memset(result->data + length, countPadding ? padding : 0, static_cast<size_t>(padding));
    TQBlowfish cipher(bigEndian, true);
    cipher.SetKey(key->GetCString());
    cipher.Encrypt(result->data, 0, result->length);
    return result;
}

VMString* VMString::Decrypt(VMString* key, bool bigEndian, bool countPadding) const
{
    if (!key) return nullptr;
    VMString* result = MidCopy(0, length);
    if (result->IsNull() || result->length <= 0) return result;
    {
        TQBlowfish cipher(bigEndian, true);
        cipher.SetKey(key->GetCString());
        cipher.Decrypt(result->data, 0, result->length);
    }
    const int32_t n = result->length;
    if (n < 8) {
        result->Clear();
        return result;
    }
    const uint8_t* tail = reinterpret_cast<const uint8_t*>(result->data + n - 8);
    int32_t keep = n;
    bool valid = true;
    if (countPadding) {
        const uint8_t p = tail[7];
        valid = p >= 1 && p <= 8;
        for (int32_t i = 8 - p; valid && i < 8; ++i) valid = tail[i] == p;
        if (valid) keep = n - p;
    } else {
        int32_t zero = -1;
        for (int32_t i = 0; i < 8 && zero < 0; ++i) {
            if (tail[i] == 0) zero = i;
        }
        if (zero >= 0) {
            for (int32_t i = zero + 1; valid && i < 8; ++i) valid = tail[i] == 0;
            keep = n - 8 + zero;
        }
    }
    if (!valid) {
        result->Release();
        return nullptr;
    }
    result->KeepLeft(keep);
    return result;
}
