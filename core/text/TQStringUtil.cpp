// String utilities: comparisons, pattern search, paths, tokenizer, number
// parsing and formatting, CRC-32 and dates.
#include "core/text/TQStringUtil.h"

#include "core/TQCrc32.h"

#include <string.h>

#include "core/TQPlatform.h"

namespace {

inline uint8_t Byte(const char* p, int32_t i)
{
    // The cast matters where char is signed: a byte of 0x80 or above would otherwise turn negative
    // and upset the unsigned ordering, the lead-byte test and the CRC table index.
    return static_cast<uint8_t>(p[i]);
}

inline uint8_t FoldAscii(uint8_t b)
{
    // Only the ASCII capitals change, so the result does not depend on the locale: 'Q' (0x51)
    // becomes 'q' (0x71), and bytes of 0x80 and above pass through.
    return (b >= 'A' && b <= 'Z') ? static_cast<uint8_t>(b + ('a' - 'A')) : b;
}

// Turns the "negative means up to the zero" convention into a real count. A length of zero or more
// is returned without looking at the text, so the caller vouches for it; a measured length is
// capped at INT32_MAX.
inline int32_t MeasureLength(const char* text, int32_t length)
{
    if (!text) return 0;
    if (length >= 0) return length;
    const size_t n = strlen(text);
    return n > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(n);
}

// The shared comparison walk: fold selects the case-blind byte test.
int32_t CompareRanges(const char* a, int32_t aLength, const char* b, int32_t bLength, bool fold)
{
    // A negative length is an empty range here; unlike FindRange, this walk does not go through
    // MeasureLength.
    if (aLength < 0) aLength = 0;
    if (bLength < 0) bLength = 0;
    if (!a) return (b && bLength > 0) ? -1 : 0;
    if (!b) return aLength > 0 ? 1 : 0;
    const int32_t n = aLength < bLength ? aLength : bLength;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t x = Byte(a, i);
        const uint8_t y = Byte(b, i);
        // Folding decides only whether two bytes count as equal. With fold, "B" against "a" still
        // gives -1, because the raw 0x42 is below 0x61, although 'b' would sort after 'a'.
        if (x == y || (fold && FoldAscii(x) == FoldAscii(y))) continue;
        return x > y ? i + 1 : -(i + 1);
    }
    if (aLength == bLength) return 0;
    // The first n bytes matched, so the shorter range is a prefix: "ab" against "abc" has n = 2
    // and gives -3. n is the smaller of two different lengths, so n + 1 cannot overflow.
    return aLength < bLength ? -(n + 1) : n + 1;
}

const char* FindRange(const char* text, int32_t textLength, const char* pattern, int32_t patternLength,
                      bool fold, bool returnEnd)
{
    if (!text || !pattern || patternLength <= 0) return nullptr;
    textLength = MeasureLength(text, textLength);
    // Keeps the loop bound below from going negative. With 5 text bytes and a pattern of 2, pos
    // runs from 0 to 3 and the last byte read is text[4].
    if (patternLength > textLength) return nullptr;
    for (int32_t pos = 0; pos <= textLength - patternLength; ++pos) {
        int32_t i = 0;
        for (; i < patternLength; ++i) {
            const uint8_t p = Byte(pattern, i);
            // The wildcard is accepted before the text byte is looked at, so a pattern cannot ask
            // for a literal '?'. The pattern "a?c" matches "xxabc" at pos 2.
            if (p == '?') continue;
            const uint8_t t = Byte(text, pos + i);
            if (t == p || (fold && FoldAscii(t) == FoldAscii(p))) continue;
            break;
        }
        if (i == patternLength) return text + pos + (returnEnd ? patternLength : 0);
    }
    return nullptr;
}

// Positions (at character starts) of the separators a path operation needs;
// -1 when absent.
struct PathMarks {
    int32_t lastBackslash = -1;
    int32_t lastSlash = -1;
    int32_t lastColon = -1;
    int32_t lastDot = -1;
};

// One walk from the first byte records the last occurrence of each separator, later ones
// overwriting earlier ones. The path functions then only compare these marks instead of searching
// again.
PathMarks ScanPath(const char* p, int32_t n)
{
    PathMarks m;
    int32_t i = 0;
    while (i < n) {
        const uint8_t b = Byte(p, i);
        // A pair is skipped whole, so the second byte of 0x83 0x5C is not recorded as a '\'. A
        // lead byte in the last position moves i to n + 1, which simply ends the loop.
        if (IsShiftJisLeadByte(b)) {
            i += 2;
            continue;
        }
        if (b == '\\') m.lastBackslash = i;
        else if (b == '/') m.lastSlash = i;
        else if (b == ':') m.lastColon = i;
        else if (b == '.') m.lastDot = i;
        ++i;
    }
    return m;
}

// Start of the file-name part: after the last '\'.
int32_t FileNameStart(const PathMarks& m)
{
    // With no '\' the mark is -1 and the sum is 0, so the whole path is the name. Neither '/' nor
    // ':' starts a file name here.
    return m.lastBackslash + 1;
}

// The first '.' of the file-name part, at a character start; -1 when none.
int32_t FirstDotFrom(const char* p, int32_t n, int32_t from)
{
    // The walk begins at 0, not at from, so that i lands on character starts whatever from is;
    // from only filters which dots count.
    int32_t i = 0;
    while (i < n) {
        const uint8_t b = Byte(p, i);
        if (IsShiftJisLeadByte(b)) {
            i += 2;
            continue;
        }
        if (b == '.' && i >= from) return i;
        ++i;
    }
    return -1;
}

// Last '.' of the file-name part (an extension never holds a '\').
int32_t ExtensionDot(const PathMarks& m)
{
    // In "a.b\c" lastDot is 1 and lastBackslash is 3: the dot belongs to a folder, so the answer
    // is -1.
    return m.lastDot > m.lastBackslash ? m.lastDot : -1;
}

inline uint32_t CrcByte(const uint32_t* table, uint32_t crc, uint8_t b)
{
    // One byte step of a reflected table CRC: the low byte of crc mixed with b picks the entry,
    // and the other bits move down by eight. Initial and final complements are left to the
    // callers.
    return table[(crc ^ b) & 0xFF] ^ (crc >> 8);
}

// Digits of a decimal text into *value; false with the error code when the
// digit count or a byte is wrong or the value passes limit.
bool ReadDecimal(const char* p, int32_t count, int32_t maxDigits, uint64_t limit, uint64_t* value,
                 int32_t* error)
{
    // The count is tested before the bytes, so leading zeros use up digits too, and an overlong
    // text reports kParseTooManyDigits even when it holds letters.
    if (count > maxDigits) {
        *error = kParseTooManyDigits;
        return false;
    }
    uint64_t v = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t b = Byte(p, i);
        if (b < '0' || b > '9') {
            *error = kParseNotDigit;
            return false;
        }
        const uint64_t d = b - '0';
        // Testing before the multiplication means v * 10 + d cannot wrap, even with a limit of
        // UINT64_MAX. For 4294967295 the quotient is 429496729 and the remainder 5: after
        // "429496729" a final 5 passes and a 6 is out of range.
        if (v > limit / 10 || (v == limit / 10 && d > limit % 10)) {
            *error = kParseOutOfRange;
            return false;
        }
        v = v * 10 + d;
    }
    *value = v;
    return true;
}

// The shared parser: sign, digit limit and range per type. *negative tells
// the caller to negate.
bool ParseDecimal(const char* text, int32_t start, int32_t count, int32_t maxDigits, uint64_t plusLimit,
                  uint64_t minusLimit, uint64_t* value, bool* negative, int32_t* error)
{
    *value = 0;
    *negative = false;
    *error = kParseOk;
    if (!text) {
        *error = kParseNoText;
        return false;
    }
    // start is not compared with the text's length, so the caller must keep it within the text.
    if (start < 0) start = 0;
    const char* p = text + start;
    count = MeasureLength(p, count);
    // An empty range has to be refused before the sign test, which reads p[0].
    if (count == 0) {
        *error = kParseNoText;
        return false;
    }
    // The sign comes off before the digits are counted, so "-4294967295" still fits a limit of 10
    // digits.
    if (p[0] == '+' || p[0] == '-') {
        *negative = p[0] == '-';
        ++p;
        --count;
    }
    // The value stays a magnitude and the sign picks its limit, because a signed range reaches one
    // further below zero than above it.
    return ReadDecimal(p, count, maxDigits, *negative ? minusLimit : plusLimit, value, error);
}

} // namespace

// ---------------------------------------------------------------------------
// Comparison and search
// ---------------------------------------------------------------------------

int32_t CompareChars(const char* first, int32_t firstLength, const char* second, int32_t secondLength)
{
    return CompareRanges(first, firstLength, second, secondLength, false);
}

int32_t CompareCharsNoCase(const char* first, int32_t firstLength, const char* second, int32_t secondLength)
{
    return CompareRanges(first, firstLength, second, secondLength, true);
}

int32_t CompareCharsNoCaseSign(const char* first, int32_t firstLength, const char* second, int32_t secondLength)
{
    const int32_t r = CompareRanges(first, firstLength, second, secondLength, true);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool EqualsNoCase(TQString first, TQString second, void*)
{
    return CompareCharsNoCase(first.data, first.length, second.data, second.length) == 0;
}

const char* FindPattern(const char* text, int32_t textLength, const char* pattern, int32_t patternLength,
                        bool returnEnd)
{
    return FindRange(text, textLength, pattern, patternLength, false, returnEnd);
}

const char* FindPatternNoCase(const char* text, int32_t textLength, const char* pattern, int32_t patternLength)
{
    return FindRange(text, textLength, pattern, patternLength, true, false);
}

int32_t FindCharInSet(const char* text, const char* set, int32_t position)
{
    if (!text || !set || !set[0] || position < 0) return -1;
    // Only a walk from the first byte can tell the halves of a pair apart. For the bytes 0x41 0x83
    // 0x5C and position 2, i goes 0, 1, 3 and overshoots. The walk does not stop at a zero byte,
    // hence the rule that position lies inside the text.
    int32_t i = 0;
    while (i < position) i += IsShiftJisLeadByte(Byte(text, i)) ? 2 : 1;
    if (i != position) return -1;  // second byte of a double-byte character
    const uint8_t b = Byte(text, position);
    if (IsShiftJisLeadByte(b)) return -1;
    // The loop ends at the set's own zero without comparing it, so a position on the text's
    // terminating zero gives -1. With the set "+-*", a '-' gives 1.
    for (int32_t k = 0; set[k]; ++k) {
        if (Byte(set, k) == b) return k;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Text editing
// ---------------------------------------------------------------------------

int32_t RemoveCommas(char* text, int32_t length)
{
    if (!text) return 0;
    length = MeasureLength(text, length);
    // out never passes i, so a write cannot destroy bytes that are still to be read. "1,234,567"
    // becomes "1234567" and the answer is 7.
    int32_t out = 0;
    int32_t i = 0;
    while (i < length) {
        const uint8_t b = Byte(text, i);
        // The bound treats a lead byte at the very end as a single byte instead of reading beyond
        // the range.
        if (IsShiftJisLeadByte(b) && i + 1 < length) {
            text[out++] = text[i];
            text[out++] = text[i + 1];
            i += 2;
            continue;
        }
        if (b != ',') text[out++] = text[i];
        ++i;
    }
    // When no comma was removed this writes text[length], so the buffer must have room for one
    // byte more than length.
    text[out] = 0;
    return out;
}

int32_t ClampTextLength60(const char* text, int32_t length)
{
    if (!text) return 0;
    length = MeasureLength(text, length);
    if (length <= 60) return length;
    // The walk stops at 59 or 60. At 60, byte 59 was the second half of a pair that fits whole. At
    // 59 a character starts there, and if it is double-byte a cut at 60 would split it.
    int32_t i = 0;
    while (i < 59) i += IsShiftJisLeadByte(Byte(text, i)) ? 2 : 1;
    return (i == 59 && IsShiftJisLeadByte(Byte(text, 59))) ? 59 : 60;
}

TQString JoinAsMultiString(const TQString* strings, int32_t count)
{
    TQString result;
    // Starts at 1 for the closing zero and is 64 bits wide, so the sum is checked before it is
    // narrowed. "ab" and "c" need 1 + 3 + 2 = 6 bytes: a, b, 0, c, 0, 0.
    int64_t total = 1;
    for (int32_t i = 0; strings && i < count; ++i) total += (strings[i].data ? strings[i].length : 0) + 1;
    if (total > INT32_MAX - 17) return result;
    if (!result.SetLength(static_cast<int32_t>(total))) return result;
    int32_t at = 0;
    for (int32_t i = 0; strings && i < count; ++i) {
        // Lengths must follow the same rule as in the sum above (null data counts as empty), or
        // the copies would not match the allocated size.
        const int32_t n = strings[i].data ? strings[i].length : 0;
        if (n > 0) memcpy(result.data + at, strings[i].data, static_cast<size_t>(n));
        at += n;
        result.data[at++] = 0;
    }
    result.data[at] = 0;
    return result;
}

// ---------------------------------------------------------------------------
// Tokenizer
// ---------------------------------------------------------------------------

const char* ReadToken(char* output, int32_t outputSize, const char* text, const char* delimiters, bool quotes,
                      bool shiftJis)
{
    if (!output || outputSize <= 0) return nullptr;
    output[0] = 0;
    if (!text) return nullptr;
    const char* set = delimiters ? delimiters : " \n\r\t";
    // strchr also finds the set's terminating zero. Without the b != 0 test the end of the text
    // would count as a delimiter, and the skip loop below would run past it.
    auto isDelimiter = [set](uint8_t b) { return b != 0 && strchr(set, b) != nullptr; };

    const char* p = text;
    while (isDelimiter(static_cast<uint8_t>(*p))) ++p;
    if (!*p) return nullptr;

    const int32_t room = outputSize - 1;
    int32_t n = 0;
    // A token opened by '"' is a quoted token: its quotes toggle the quoted
    // part and its backslashes escape. Any other first byte (a backslash
    // included) makes an ordinary token where both are plain bytes.
    const bool quotedToken = quotes && *p == '"';
    bool inQuote = false;
    while (*p) {
        const uint8_t b = static_cast<uint8_t>(*p);
        // When the output is full, the answer points at the first byte not copied, so the next
        // call continues with the rest of the token as a token of its own.
        if (n >= room) break;
        if (shiftJis && IsShiftJisLeadByte(b) && p[1]) {
            // A pair needs two free bytes. Stopping early leaves one output byte unused rather
            // than storing half a character.
            if (n + 2 > room) break;
            output[n++] = p[0];
            output[n++] = p[1];
            p += 2;
            continue;
        }
        if (quotedToken) {
            if (b == '"') {
                // A closing quote ends the quoted part, not the token: "a b"c d gives the token a
                // bc, and the answer points at d.
                inQuote = !inQuote;
                ++p;
                continue;
            }
            if (b == '\\' && p[1]) {
                if (p[1] == '"') {
                    output[n++] = '"';
                    p += 2;
                    continue;
                }
                // A backslash before a lead byte stays alone: the pair that
                // follows is copied whole on the next step.
                if (!(shiftJis && IsShiftJisLeadByte(static_cast<uint8_t>(p[1])))) {
                    // Both bytes are consumed together, so the second of two backslashes cannot
                    // escape a quote that follows them. Both backslashes stay in the output.
                    if (n + 2 > room) break;
                    output[n++] = p[0];
                    output[n++] = p[1];
                    p += 2;
                    continue;
                }
            }
        }
        // Only one delimiter is consumed here; further ones are passed over by the skip loop of
        // the next call. Inside quotes a delimiter falls through to the plain copy.
        if (!inQuote && isDelimiter(b)) {
            ++p;
            break;
        }
        output[n++] = *p++;
    }
    output[n] = 0;
    return p;
}

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

int32_t ParseInt32(const char* text, int32_t start, int32_t count, int32_t* error)
{
    uint64_t v;
    bool negative;
    int32_t status;
    // Both signs share the unsigned limit, and the result wraps to 32 bits: "4294967295" and "-1"
    // both give -1, and "-4294967295" gives 1.
    const bool ok = ParseDecimal(text, start, count, 10, 4294967295u, 4294967295u, &v, &negative, &status);
    if (error) *error = status;
    if (!ok) return 0;
    uint32_t u = static_cast<uint32_t>(v);
    if (negative) u = 0u - u;
    return static_cast<int32_t>(u);
}

int64_t ParseInt64(const char* text, int32_t start, int32_t count, int32_t* error)
{
    uint64_t v;
    bool negative;
    int32_t status;
    const bool ok = ParseDecimal(text, start, count, 19, 9223372036854775807ull, 9223372036854775808ull, &v,
                                 &negative, &status);
    if (error) *error = status;
    if (!ok) return 0;
    // Negating as unsigned is well defined even for 9223372036854775808, the one magnitude that
    // has no positive int64 counterpart.
    if (negative) v = 0u - v;
    return static_cast<int64_t>(v);
}

uint64_t ParseUInt64(const char* text, int32_t start, int32_t count, int32_t* error)
{
    uint64_t v;
    bool negative;
    int32_t status;
    const bool ok = ParseDecimal(text, start, count, 20, UINT64_MAX, UINT64_MAX, &v, &negative, &status);
    if (error) *error = status;
    if (!ok) return 0;
    return negative ? 0u - v : v;
}

int32_t ParseHex(TQString text)
{
    // Eight digits exactly fill 32 bits, so the shift below loses nothing; "FFFFFFFF" gives -1. A
    // "0x" prefix is not understood: its 'x' makes the result 0.
    if (!text.data || text.length <= 0 || text.length > 8) return 0;
    uint32_t v = 0;
    for (int32_t i = 0; i < text.length; ++i) {
        const uint8_t b = Byte(text.data, i);
        uint32_t d;
        if (b >= '0' && b <= '9') d = b - '0';
        else if (b >= 'a' && b <= 'f') d = b - 'a' + 10;
        else if (b >= 'A' && b <= 'F') d = b - 'A' + 10;
        else return 0;
        v = (v << 4) | d;
    }
    return static_cast<int32_t>(v);
}

int32_t ParseNumberAfterPrefix(TQString text, TQString prefix)
{
    const int32_t prefixLength = prefix.data ? prefix.length : 0;
    // Refusing equal lengths as well guarantees that p[0] below lies inside the text.
    if (!text.data || text.length <= prefixLength) return 0;
    if (prefixLength > 0 && memcmp(text.data, prefix.data, static_cast<size_t>(prefixLength)) != 0) return 0;
    const char* p = text.data + prefixLength;
    int32_t count = text.length - prefixLength;
    bool negative = false;
    if (p[0] == '+' || p[0] == '-') {
        negative = p[0] == '-';
        ++p;
        --count;
    }
    // A sign alone has no digits and gives 0. With the prefix "slot", the text "slot-12" gives
    // -12.
    if (count <= 0) return 0;
    uint64_t v;
    int32_t status;
    // The status is dropped, so the caller cannot tell a refused number from a real 0.
    if (!ReadDecimal(p, count, 10, negative ? 2147483648u : 2147483647u, &v, &status)) return 0;
    return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : static_cast<int32_t>(v);
}

TQString FormatInt64(int64_t value)
{
    return FormatString("%lld", static_cast<long long>(value));
}

TQString FormatUInt64(uint64_t value)
{
    return FormatString("%llu", static_cast<unsigned long long>(value));
}

TQString FormatDouble(int32_t decimals, double value)
{
    return FormatString("%.*f", static_cast<int>(decimals), value);
}

TQString FormatVector3(double x, double y, double z)
{
    return FormatString("(%.*f,%.*f,%.*f)", 4, x, 4, y, 4, z);
}

// ---------------------------------------------------------------------------
// Hashing
// ---------------------------------------------------------------------------

uint32_t ComputeStringCrc32(TQString text)
{
    if (!text.data || text.length <= 0) return 0; // the CRC of no bytes
    return ComputeCrc32(text.data, static_cast<size_t>(text.length));
}

uint32_t UpdateCrc32NoCase(uint32_t crc, const char* text, int32_t start, int32_t count)
{
    if (!text) return crc;
    if (start < 0) start = 0;
    const char* p = text + start;
    count = MeasureLength(p, count);
    if (count <= 0) return crc;
    const uint32_t* table = GetCrc32Table();
    int32_t i = 0;
    while (i < count) {
        const uint8_t b = Byte(p, i);
        // The second byte of a pair can lie in the range of the capitals: 0x83 0x41 must not turn
        // into 0x83 0x61. A text hashed in several calls must therefore be cut between characters.
        if (IsShiftJisLeadByte(b) && i + 1 < count) {
            crc = CrcByte(table, crc, b);
            crc = CrcByte(table, crc, Byte(p, i + 1));
            i += 2;
            continue;
        }
        crc = CrcByte(table, crc, FoldAscii(b));
        ++i;
    }
    return crc;
}

// ---------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------

int64_t DateToFileTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    int64_t y = static_cast<int64_t>(year) - 1600;
    int64_t m = month;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    if (month == 1 || month == 2) {
        y -= 1;
        m += 12;
    }
    // Days from 1601-01-01: the month term counts the days before the month
    // in a year that starts in March.
    const int64_t days = day + ((m * 979 - 1033) >> 5) + 365 * y + y / 4 - y / 100 + y / 400 - 366;
    // The fields are not range-checked; they just add up, so hour 24 is hour 0 of the next day.
    return (days * 24 + hour) * 36000000000ll + static_cast<int64_t>(minute) * 600000000ll +
           static_cast<int64_t>(second) * 10000000ll;
}

TQString FormatDateTime(const char* format, int64_t fileTime)
{
    SYSTEMTIME st;
    memset(&st, 0, sizeof(st));
    if (fileTime < 0) {
        GetLocalTime(&st);
    } else {
        FILETIME ft;
        ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(fileTime) & 0xFFFFFFFFu);
        ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(fileTime) >> 32);
        FileTimeToSystemTime(&ft, &st);
    }
    const char* f = format ? format : "%04d/%02d/%02d %02d:%02d:%02d";
    // A caller's format receives these six values as ints in this order, so its conversions must
    // be integer ones that match.
    return FormatString(f, st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

TQString GetPathFileName(const TQString& path)
{
    if (!path.data) return TQString();
    const PathMarks m = ScanPath(path.data, path.length);
    if (m.lastBackslash < 0) return path;
    const int32_t start = FileNameStart(m);
    return path.Mid(start, path.length - start);
}

TQString GetPathTitle(const TQString& path)
{
    if (!path.data) return TQString();
    const PathMarks m = ScanPath(path.data, path.length);
    const int32_t start = FileNameStart(m);
    // The first dot counts only from the name onward: in "dir.x\a.tar.gz" start is 6 and dot is 7,
    // which leaves "a".
    const int32_t dot = FirstDotFrom(path.data, path.length, start);
    const int32_t end = dot >= 0 ? dot : path.length;
    return path.Mid(start, end - start);
}

TQString GetPathExtension(const TQString& path)
{
    if (!path.data) return TQString();
    const int32_t dot = ExtensionDot(ScanPath(path.data, path.length));
    if (dot < 0) return TQString();
    return path.Mid(dot + 1, path.length - dot - 1);
}

TQString RemovePathExtension(const TQString& path)
{
    if (!path.data) return TQString();
    const int32_t dot = ExtensionDot(ScanPath(path.data, path.length));
    // This covers both no dot (-1) and a dot at byte 0, so ".cfg" comes back whole, while
    // "dir\.cfg" is cut to "dir\".
    if (dot <= 0) return path;
    return path.Mid(0, dot);
}

TQString GetPathDirectory(const TQString& path, bool slash)
{
    if (!path.data) return TQString();
    const PathMarks m = ScanPath(path.data, path.length);
    const int32_t separator = slash ? m.lastSlash : m.lastBackslash;
    // A drive colon ends the directory when no separator follows it: "C:x" gives "C:", and
    // "C:\a\b" gives "C:\a\". With slash set, a '\' is not considered at all.
    const int32_t last = separator > m.lastColon ? separator : m.lastColon;
    if (last < 0) return TQString();
    return path.Mid(0, last + 1);
}

void CopyPathDirectory(char* buffer, const char* path)
{
    char* target = buffer ? buffer : const_cast<char*>(path);
    if (!target) return;
    if (!path) {
        target[0] = 0;
        return;
    }
    const int32_t n = MeasureLength(path, -1);
    // The scan finishes before anything is written, since buffer and path may be the same memory;
    // memmove below allows for that overlap too.
    const PathMarks m = ScanPath(path, n);
    const int32_t last = m.lastBackslash > m.lastColon ? m.lastBackslash : m.lastColon;
    const int32_t keep = last + 1;
    if (buffer && keep > 0) memmove(buffer, path, static_cast<size_t>(keep));
    target[keep] = 0;
}

TQString GetParentPath(const TQString& path)
{
    if (!path.data) return TQString();
    const PathMarks m = ScanPath(path.data, path.length);
    // "C:a" keeps its colon and gives "C:". In "C:\a\b" the last '\' is at 4, so the result is
    // "C:\a", without the separator that GetPathDirectory would keep.
    if (m.lastColon > m.lastBackslash) return path.Mid(0, m.lastColon + 1);
    if (m.lastBackslash < 0) return TQString();
    return path.Mid(0, m.lastBackslash);
}
