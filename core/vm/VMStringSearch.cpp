// VMString's read-only operations: character and wildcard searches,
// comparisons, prefix and suffix tests, the Shift-JIS role of a byte and
// the path parts.
#include "core/vm/VMString.h"

#include <string.h>

#include "core/text/TQStringUtil.h"
#include "core/vm/VMString_p.h"

using namespace vmstring;

namespace {

// The text of a string for comparison: a null string is empty.
inline int32_t ViewLength(const VMString& s)
{
    return s.IsNull() ? 0 : s.length;
}

// A missing operand or a negative count becomes an empty operand here, so every full comparison
// below treats null text and a null VMString pointer as "". The order of the two sides is fixed:
// this string first, the operand second.
int32_t CompareRange(const VMString& s, const char* bytes, int32_t count, bool fold)
{
    if (!bytes || count < 0) count = 0;
    return fold ? CompareCharsNoCase(s.data, ViewLength(s), bytes, count)
                : CompareChars(s.data, ViewLength(s), bytes, count);
}

// At most count bytes of s from `from` against the operand (given false:
// missing).
int32_t CompareRangeN(const VMString& s, const char* bytes, int32_t operandLength, bool given, int32_t count,
                      int32_t from, bool fold)
{
    // Decided before `from` is looked at: a missing operand equals an empty or null string and
    // ranks below any other, whatever offset was asked for.
    if (!given) return ViewLength(s) == 0 ? 0 : 1;
    // An offset outside the string gives -1 without a comparison. An empty string has no valid
    // offset, so it ends here for any given operand; the check also keeps the subtraction below
    // positive.
    if (from < 0 || from >= ViewLength(s)) return -1;
    if (count < 0) count = 0;
    const int32_t available = s.length - from;
    // Both sides are cut to count, each within its own length. With "abcdef", from 2, count 3 and
    // operand "cdxyz", a and b are both 3 and "cde" meets "cdx"; with operand "cd", b stays 2 and
    // "cde" meets "cd".
    const int32_t a = count < available ? count : available;
    const int32_t b = count < operandLength ? count : operandLength;
    return fold ? CompareCharsNoCase(s.data + from, a, bytes, b) : CompareChars(s.data + from, a, bytes, b);
}

// Reads n bytes on both sides without a bounds check, so callers must first prove that both ranges
// hold them. Folding goes byte by byte and changes A to Z only.
bool EqualBytes(const char* a, const char* b, int32_t n, bool fold)
{
    if (!fold) return memcmp(a, b, static_cast<size_t>(n)) == 0;
    for (int32_t i = 0; i < n; ++i) {
        if (FoldAscii(ByteAt(a, i)) != FoldAscii(ByteAt(b, i))) return false;
    }
    return true;
}

bool StartsWithRange(const VMString& s, const char* bytes, int32_t count, bool fold)
{
    // The order of these tests sets the edge cases: a null string or missing operand never
    // matches, not even with a count of 0, while an empty prefix matches every string that is not
    // null.
    if (s.IsNull() || !bytes) return false;
    if (count <= 0) return true;
    return count <= s.length && EqualBytes(s.data, bytes, count, fold);
}

// Same edge cases as StartsWithRange. The length test must stay in front of EqualBytes, because a
// count above s.length would put the start pointer before the data. The match is on bytes and
// takes no account of where characters begin.
bool EndsWithRange(const VMString& s, const char* bytes, int32_t count, bool fold)
{
    if (s.IsNull() || !bytes) return false;
    if (count <= 0) return true;
    return count <= s.length && EqualBytes(s.data + s.length - count, bytes, count, fold);
}

// Shift-JIS wildcard match: '?' stands for one whole character.
int32_t FindPatternCharacters(const char* text, int32_t n, int32_t from, const char* pattern, int32_t m,
                              bool returnEnd)
{
    int32_t i = from;
    // The bound counts bytes, and each pattern byte needs at least one text byte, so fewer than m
    // remaining bytes can't match. `from` must lie on the start of a character, since the walk
    // takes it as one.
    while (n - i >= m) {
        int32_t t = i;
        int32_t p = 0;
        bool matched = true;
        while (p < m) {
            if (t >= n) {
                matched = false;
                break;
            }
            const int32_t textStep = IsDoubleByteAt(text, n, t) ? 2 : 1;
            const int32_t patternStep = IsDoubleByteAt(pattern, m, p) ? 2 : 1;
            // The wildcard advances the text by its character and the pattern by one byte. For
            // text 0x83 0x41 'b' and pattern "?b", t goes to 2 and p to 1, then 'b' meets 'b' and
            // the match starts at 0.
            if (patternStep == 1 && pattern[p] == '?') {
                t += textStep;
                p += 1;
                continue;
            }
            // Widths are compared first, so a single-byte pattern character can't match half of a
            // double-byte one, and memcmp reads the same valid width on both sides.
            if (patternStep != textStep || memcmp(text + t, pattern + p, static_cast<size_t>(patternStep)) != 0) {
                matched = false;
                break;
            }
            t += textStep;
            p += patternStep;
        }
        if (matched) return returnEnd ? i + m : i;
        // Stepping by whole characters keeps a match from starting on the second byte of a
        // double-byte character.
        i += IsDoubleByteAt(text, n, i) ? 2 : 1;
    }
    return -1;
}

// Byte-wise wildcard match with ASCII case folded; '?' stands for one byte.
int32_t FindPatternBytesFolded(const char* text, int32_t n, int32_t from, const char* pattern, int32_t m,
                               bool returnEnd)
{
    // Every pattern byte, '?' included, uses exactly one text byte here, so this bound alone keeps
    // i + k inside the text and i + m is the true end of the match.
    for (int32_t i = from; n - i >= m; ++i) {
        int32_t k = 0;
        while (k < m && (pattern[k] == '?' || FoldAscii(ByteAt(text, i + k)) == FoldAscii(ByteAt(pattern, k)))) {
            ++k;
        }
        if (k == m) return returnEnd ? i + m : i;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------
// Character search
// ---------------------------------------------------------------------------

int32_t VMString::FindChar(char c, int32_t from) const
{
    // `from` is taken as the start of a character; the walk doesn't look back to see whether it
    // falls on a second byte.
    if (IsNull() || from < 0 || from >= length) return -1;
    // ByteAt yields unsigned values, so the target is made unsigned too; where char is signed, a
    // byte of 0x80 or more would otherwise never compare equal.
    const uint8_t target = static_cast<uint8_t>(c);
    int32_t i = from;
    while (i < length) {
        // Double-byte characters are skipped whole, because their second byte can have the value
        // of an ASCII character. In 0x83 0x5C 'a' 0x5C, a search for '\\' passes over index 1 and
        // returns 3. A lead byte at the very end has no partner and is tested as a single byte.
        if (IsDoubleByteAt(data, length, i)) {
            i += 2;
            continue;
        }
        if (ByteAt(data, i) == target) return i;
        ++i;
    }
    return -1;
}

// The same walk as FindChar with a set of single bytes. An empty or null set finds nothing, and a
// zero byte in the string is never a hit because InSet rejects it.
int32_t VMString::FindAnyOf(const char* set, int32_t from) const
{
    if (IsNull() || !set || !*set || from < 0 || from >= length) return -1;
    int32_t i = from;
    while (i < length) {
        if (IsDoubleByteAt(data, length, i)) {
            i += 2;
            continue;
        }
        if (InSet(ByteAt(data, i), set)) return i;
        ++i;
    }
    return -1;
}

// Walks forward from the start and remembers the last hit, although it looks for the last one:
// whether a byte is a second byte depends on the bytes before it, so a backward scan could mistake
// one for a character.
int32_t VMString::FindLastChar(char c, int32_t upTo) const
{
    if (IsNull()) return -1;
    // A negative upTo means the whole string. For an empty string it stays -1, the loop doesn't
    // run and the result is -1.
    if (upTo < 0) upTo = length - 1;
    if (upTo >= length) return -1;
    const uint8_t target = static_cast<uint8_t>(c);
    int32_t last = -1;
    int32_t i = 0;
    while (i <= upTo) {
        // The full length is passed, not upTo, so a double-byte character that starts at upTo is
        // still recognised when its second byte lies beyond the limit.
        if (IsDoubleByteAt(data, length, i)) {
            i += 2;
            continue;
        }
        if (ByteAt(data, i) == target) last = i;
        ++i;
    }
    return last;
}

// Shares FindLastChar's forward walk and its inclusive upTo, where a negative value means the end.
// The path functions below rest on this to ignore separators that are really second bytes.
int32_t VMString::FindLastAnyOf(const char* set, int32_t upTo) const
{
    if (IsNull() || !set || !*set) return -1;
    if (upTo < 0) upTo = length - 1;
    if (upTo >= length) return -1;
    int32_t last = -1;
    int32_t i = 0;
    while (i <= upTo) {
        if (IsDoubleByteAt(data, length, i)) {
            i += 2;
            continue;
        }
        if (InSet(ByteAt(data, i), set)) last = i;
        ++i;
    }
    return last;
}

int32_t VMString::FindCharNot(char c, int32_t from) const
{
    if (IsNull() || from < 0 || from >= length) return -1;
    const uint8_t target = static_cast<uint8_t>(c);
    int32_t i = from;
    while (i < length) {
        // A double-byte character always differs from the single byte c, so the index of its lead
        // byte is returned.
        if (IsDoubleByteAt(data, length, i) || ByteAt(data, i) != target) return i;
        ++i;
    }
    return -1;
}

// Unlike FindAnyOf, this has no check on the set: a null or empty set has no members, so the first
// position looked at, `from`, is the answer. Zero bytes and double-byte characters count as
// outside every set.
int32_t VMString::FindNotAnyOf(const char* set, int32_t from) const
{
    if (IsNull() || from < 0 || from >= length) return -1;
    int32_t i = from;
    while (i < length) {
        if (IsDoubleByteAt(data, length, i) || !InSet(ByteAt(data, i), set)) return i;
        ++i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Comparison
// ---------------------------------------------------------------------------

int32_t VMString::CompareBytes(const char* bytes, int32_t count, int32_t sourceOffset) const
{
    // The offset is added only to a real pointer, so a null stays null and is treated as empty.
    // count is measured from the offset, not from the start of bytes.
    return CompareRange(*this, bytes ? bytes + sourceOffset : nullptr, count, false);
}

int32_t VMString::CompareText(const char* text) const
{
    return CompareRange(*this, text, TextLength(text), false);
}

int32_t VMString::CompareString(const VMString* other) const
{
    return other ? CompareRange(*this, other->data, ViewLength(*other), false) : CompareRange(*this, nullptr, 0, false);
}

int32_t VMString::CompareBytesNoCase(const char* bytes, int32_t count, int32_t sourceOffset) const
{
    return CompareRange(*this, bytes ? bytes + sourceOffset : nullptr, count, true);
}

int32_t VMString::CompareTextNoCase(const char* text) const
{
    return CompareRange(*this, text, TextLength(text), true);
}

int32_t VMString::CompareStringNoCase(const VMString* other) const
{
    return other ? CompareRange(*this, other->data, ViewLength(*other), true) : CompareRange(*this, nullptr, 0, true);
}

// Reduces the comparison result to exactly -1, 0 or 1, for callers that need more than its sign.
int32_t VMString::OrderBytesNoCase(const char* bytes, int32_t count, int32_t sourceOffset) const
{
    const int32_t r = CompareBytesNoCase(bytes, count, sourceOffset);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int32_t VMString::OrderTextNoCase(const char* text) const
{
    const int32_t r = CompareTextNoCase(text);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int32_t VMString::OrderStringNoCase(const VMString* other) const
{
    const int32_t r = CompareStringNoCase(other);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int32_t VMString::CompareTextN(const char* text, int32_t count, int32_t from) const
{
    return CompareRangeN(*this, text, TextLength(text), text != nullptr, count, from, false);
}

// A null pointer counts as missing, but an existing VMString that is null counts as given with
// length 0. The two differ in CompareRangeN, where only the given operand reaches the offset
// check.
int32_t VMString::CompareStringN(const VMString* other, int32_t count, int32_t from) const
{
    return CompareRangeN(*this, other ? other->data : nullptr, other ? ViewLength(*other) : 0, other != nullptr,
                         count, from, false);
}

int32_t VMString::CompareTextNNoCase(const char* text, int32_t count, int32_t from) const
{
    return CompareRangeN(*this, text, TextLength(text), text != nullptr, count, from, true);
}

int32_t VMString::CompareStringNNoCase(const VMString* other, int32_t count, int32_t from) const
{
    return CompareRangeN(*this, other ? other->data : nullptr, other ? ViewLength(*other) : 0, other != nullptr,
                         count, from, true);
}

// ---------------------------------------------------------------------------
// Byte roles
// ---------------------------------------------------------------------------

int32_t VMString::GetByteKind(int32_t i) const
{
    // Returns 1 for a lead byte, -1 for a second byte and 0 for a single byte or an index out of
    // range. The role is found by walking from the start, so the cost grows with i. For 'a' 0x83
    // 0x5C the kinds are 0, 1 and -1.
    if (IsNull() || i < 0 || i >= length) return 0;
    int32_t j = 0;
    while (j <= i) {
        if (IsDoubleByteAt(data, length, j)) {
            if (j == i) return 1;
            if (j + 1 == i) return -1;
            j += 2;
        } else {
            if (j == i) return 0;
            ++j;
        }
    }
    return 0;
}

bool VMString::IsCharAt(int32_t i, char c) const
{
    // The cheap byte comparison comes first, so the walk in GetByteKind is paid only for a byte
    // that already matches. A second byte with the value of c is refused.
    if (IsNull() || i < 0 || i >= length || data[i] != c) return false;
    return GetByteKind(i) != -1;
}

// ---------------------------------------------------------------------------
// Prefixes and suffixes
// ---------------------------------------------------------------------------

bool VMString::StartsWithBytes(const char* bytes, int32_t count, int32_t sourceOffset) const
{
    return StartsWithRange(*this, bytes ? bytes + sourceOffset : nullptr, count, false);
}

bool VMString::StartsWithText(const char* text) const
{
    return StartsWithRange(*this, text, TextLength(text), false);
}

bool VMString::StartsWithString(const VMString* other) const
{
    // A null pointer is no prefix, whereas the comparisons treat it as an empty string.
    // StartsWithRange rejects a null data pointer before it uses the length.
    return other && StartsWithRange(*this, other->data, other->length, false);
}

bool VMString::StartsWithBytesNoCase(const char* bytes, int32_t count, int32_t sourceOffset) const
{
    return StartsWithRange(*this, bytes ? bytes + sourceOffset : nullptr, count, true);
}

bool VMString::StartsWithTextNoCase(const char* text) const
{
    return StartsWithRange(*this, text, TextLength(text), true);
}

bool VMString::StartsWithStringNoCase(const VMString* other) const
{
    return other && StartsWithRange(*this, other->data, other->length, true);
}

bool VMString::EndsWithBytes(const char* bytes, int32_t count, int32_t sourceOffset) const
{
    return EndsWithRange(*this, bytes ? bytes + sourceOffset : nullptr, count, false);
}

bool VMString::EndsWithText(const char* text) const
{
    return EndsWithRange(*this, text, TextLength(text), false);
}

bool VMString::EndsWithString(const VMString* other) const
{
    return other && EndsWithRange(*this, other->data, other->length, false);
}

bool VMString::EndsWithBytesNoCase(const char* bytes, int32_t count, int32_t sourceOffset) const
{
    return EndsWithRange(*this, bytes ? bytes + sourceOffset : nullptr, count, true);
}

bool VMString::EndsWithTextNoCase(const char* text) const
{
    return EndsWithRange(*this, text, TextLength(text), true);
}

bool VMString::EndsWithStringNoCase(const VMString* other) const
{
    return other && EndsWithRange(*this, other->data, other->length, true);
}

// ---------------------------------------------------------------------------
// Wildcard search
// ---------------------------------------------------------------------------

int32_t VMString::FindPatternBytes(const char* pattern, int32_t patternCount, bool returnEnd, int32_t from,
                                   int32_t patternOffset) const
{
    if (IsNull() || !pattern || patternCount <= 0 || from < 0 || from >= length) return -1;
    // Written as a subtraction because from + patternCount could overflow; the checks above have
    // shown that `from` lies inside the string.
    if (length - from < patternCount) return -1;
    return FindPatternCharacters(data, length, from, pattern + patternOffset, patternCount, returnEnd);
}

// A null pattern has length 0 and is turned away by the count check, so null and empty patterns
// both give -1.
int32_t VMString::FindPatternText(const char* pattern, bool returnEnd, int32_t from) const
{
    return FindPatternBytes(pattern, TextLength(pattern), returnEnd, from);
}

int32_t VMString::FindPatternString(const VMString* pattern, bool returnEnd, int32_t from) const
{
    if (!pattern) return -1;
    return FindPatternBytes(pattern->data, pattern->length, returnEnd, from);
}

// Matches bytes, not characters, so results can differ from FindPatternBytes beyond case. For text
// 0x83 0x41 'b' and pattern "?b" this returns 1, where the character search returns 0.
int32_t VMString::FindPatternBytesNoCase(const char* pattern, int32_t patternCount, bool returnEnd, int32_t from,
                                         int32_t patternOffset) const
{
    if (IsNull() || !pattern || patternCount <= 0 || from < 0 || from >= length) return -1;
    if (length - from < patternCount) return -1;
    return FindPatternBytesFolded(data, length, from, pattern + patternOffset, patternCount, returnEnd);
}

int32_t VMString::FindPatternTextNoCase(const char* pattern, bool returnEnd, int32_t from) const
{
    return FindPatternBytesNoCase(pattern, TextLength(pattern), returnEnd, from);
}

int32_t VMString::FindPatternStringNoCase(const VMString* pattern, bool returnEnd, int32_t from) const
{
    if (!pattern) return -1;
    return FindPatternBytesNoCase(pattern->data, pattern->length, returnEnd, from);
}

// ---------------------------------------------------------------------------
// Path parts
// ---------------------------------------------------------------------------

VMString* VMString::GetFileTitle(bool slash) const
{
    // Only the chosen separator counts in this call; the other slash is an ordinary character of a
    // name.
    const char separator = slash ? '/' : '\\';
    const char marks[3] = {'.', separator, 0};
    const int32_t d = FindLastAnyOf(marks, -1);
    if (d < 0) return new VMString;
    // A separator as the last mark means that the name after it has no dot: "dir.x\file" gives
    // "file".
    if (data[d] == separator) return Tail(d + 1);
    // The guard matters because FindLastChar reads a negative upTo as the whole string, which d -
    // 1 would be for a dot at index 0.
    const int32_t s = d > 0 ? FindLastChar(separator, d - 1) : -1;
    if (s < 0) return Left(d);
    // For "dir\name.txt", d is 8 and s is 3, so this takes 4 bytes from index 4: "name".
    return Mid(s + 1, d - s - 1);
}

VMString* VMString::GetExtension() const
{
    // The last '.' counts only when no separator follows it: "dir.x\file"
    // has no extension.
    const int32_t d = FindLastAnyOf(".\\/", -1);
    if (d < 0 || data[d] != '.') return new VMString;
    // The dot itself is left out, so "a.tar.gz" gives "gz" and a name that ends in a dot gives an
    // empty string.
    return Tail(d + 1);
}

VMString* VMString::GetDirectoryWithSeparator(bool slash) const
{
    const char separator = slash ? '/' : '\\';
    const char marks[3] = {'.', separator, 0};
    const int32_t d = FindLastAnyOf(marks, -1);
    // FindLastAnyOf also gives -1 for a null string, so data is indexed below only when a mark was
    // really found.
    if (d < 0) return new VMString;
    // Left(d + 1) keeps the separator: "dir\sub" gives "dir\", with "sub" taken as the file name.
    if (data[d] == separator) return Left(d + 1);
    const int32_t s = d > 0 ? FindLastChar(separator, d - 1) : -1;
    // The last mark is a dot with no separator before it, as in "name.txt", so there is no
    // directory part.
    if (s < 0) return new VMString;
    return Left(s + 1);
}

// The same search as GetDirectoryWithSeparator, but the cut falls before the separator.
// "dir\name.txt" gives "dir", and "\name.txt" gives an empty string where the other method gives
// "\".
VMString* VMString::GetDirectory(bool slash) const
{
    const char separator = slash ? '/' : '\\';
    const char marks[3] = {'.', separator, 0};
    const int32_t d = FindLastAnyOf(marks, -1);
    if (d < 0) return new VMString;
    if (data[d] == separator) return Left(d);
    const int32_t s = d > 0 ? FindLastChar(separator, d - 1) : -1;
    if (s < 0) return new VMString;
    return Left(s);
}
