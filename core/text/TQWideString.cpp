// TQWideString: the portable part (copy-on-write buffer, insertion and
// removal, code-point walking, ANSI conversion) and CompareWideChars.
// Formatting is in TQWideStringWin32.cpp.
#include "core/text/TQWideString.h"

#include <string.h>

namespace {

inline bool IsHighSurrogate(WCHAR u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

inline bool IsLowSurrogate(WCHAR u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

int32_t WideLength(const WCHAR* text)
{
    int32_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Byte count of n units; -1 when it would not fit the buffer's int32
// lengths together with the capacity rule's margin.
int32_t UnitsToBytes(int32_t n)
{
    // The largest n accepted is 1073741815, which makes 2147483630 bytes, so the doubling cannot
    // overflow.
    if (n < 0 || n > (INT32_MAX - 17) / 2) return -1;
    return n * 2;
}

// A new buffer holding `bytes` bytes (capacity by the rule, zero unit
// behind); null when the block is refused.
TQStringBuffer* NewBuffer(int32_t bytes)
{
    // The caller receives the new buffer's reference and normally hands it on to Reset. On failure
    // it is released here, so nothing is left to clean up.
    TQStringBuffer* b = new TQStringBuffer;
    if (!b->SetLength(bytes, 0)) {
        b->Release();
        return nullptr;
    }
    return b;
}

// An owned block held by this string alone, large enough for `bytes` by the
// capacity rule: such a buffer is edited in place.
bool CanEditInPlace(const TQStringBuffer* b, int32_t bytes)
{
    // Borrowed characters belong to someone else, and with two or more references an edit would
    // show through in other strings; both cases need a fresh buffer.
    return b && b->chars && !b->IsBorrowed() && b->refs < 2 &&
           b->capacity >= TQStringBuffer::CapacityFor(bytes);
}

} // namespace

TQWideString::TQWideString(const WCHAR* text)
{
    // A buffer is attached even for null text, whereas Assign(nullptr) drops the buffer.
    buffer = new TQStringBuffer;
    if (!text) return;
    const int32_t bytes = UnitsToBytes(WideLength(text));
    if (bytes < 0 || !buffer->SetLength(bytes, 0)) return;
    if (bytes > 0) memcpy(buffer->chars, text, static_cast<size_t>(bytes));
    data = reinterpret_cast<WCHAR*>(buffer->chars);
}

TQWideString::TQWideString(const TQWideString& other) : data(other.data), buffer(other.buffer)
{
    // Copies share one buffer and only count the reference; units are duplicated later, when one
    // of the sharing strings is changed.
    if (buffer) ++buffer->refs;
}

TQWideString::TQWideString(TQWideString&& other) noexcept : data(other.data), buffer(other.buffer)
{
    // The reference moves over without a change of count, so the source must forget it or its
    // destructor would release it a second time.
    other.data = nullptr;
    other.buffer = nullptr;
}

TQWideString::~TQWideString()
{
    if (buffer) buffer->Release();
    buffer = nullptr;
    data = nullptr;
}

TQWideString& TQWideString::operator=(const TQWideString& other)
{
    // The new reference is taken before Reset drops the old one. In a self-assignment, the reverse
    // order could free the buffer that is about to be kept.
    if (other.buffer) ++other.buffer->refs;
    Reset(other.buffer);
    return *this;
}

TQWideString& TQWideString::operator=(TQWideString&& other) noexcept
{
    if (this != &other) {
        TQStringBuffer* old = buffer;
        data = other.data;
        buffer = other.buffer;
        other.data = nullptr;
        other.buffer = nullptr;
        if (old) old->Release();
    }
    return *this;
}

// Takes over a reference the caller already holds and does not add one. data is derived from the
// buffer here, so the two change together, and the old buffer is released last.
void TQWideString::Reset(TQStringBuffer* newBuffer)
{
    TQStringBuffer* old = buffer;
    buffer = newBuffer;
    data = newBuffer ? reinterpret_cast<WCHAR*>(newBuffer->chars) : nullptr;
    if (old) old->Release();
}

bool TQWideString::Assign(const WCHAR* text)
{
    if (!text) {
        Reset(nullptr);
        return true;
    }
    const int32_t bytes = UnitsToBytes(WideLength(text));
    if (bytes < 0) return false;
    // The new buffer is filled before the old one is let go, so text may point into this string,
    // and a failure leaves the string as it was.
    TQStringBuffer* b = NewBuffer(bytes);
    if (!b) return false;
    if (bytes > 0) memcpy(b->chars, text, static_cast<size_t>(bytes));
    Reset(b);
    return true;
}

bool TQWideString::SetLength(int32_t n, bool inBytes)
{
    const int32_t bytes = inBytes ? n : UnitsToBytes(n);
    // The upper bound matters for sizes given in bytes; UnitsToBytes has already applied it to
    // units.
    if (bytes < 0 || bytes > INT32_MAX - 17) return false;
    // A shared buffer is never resized: this string moves to its own copy of the units that fit,
    // and the other holders keep theirs.
    if (buffer && buffer->refs > 1) {
        TQStringBuffer* b = NewBuffer(bytes);
        if (!b) return false;
        const int32_t keep = buffer->length < bytes ? buffer->length : bytes;
        if (buffer->chars && keep > 0) memcpy(b->chars, buffer->chars, static_cast<size_t>(keep));
        Reset(b);
        return true;
    }
    if (!buffer) {
        TQStringBuffer* b = NewBuffer(bytes);
        if (!b) return false;
        Reset(b);
        return true;
    }
    if (!buffer->SetLength(bytes, 0)) return false;
    // chars is read again because the resize may have changed the block it points to.
    data = reinterpret_cast<WCHAR*>(buffer->chars);
    return true;
}

TQWideString TQWideString::Mid(int32_t start, int32_t count) const
{
    const int32_t length = GetLength();
    if (start < 0 || count <= 0 || start >= length || !data) return TQWideString();
    // Comparing with length - start avoids the overflow that start + count could cause. With
    // length 5, start 3 and count 10, count becomes 2.
    if (count > length - start) count = length - start;
    // The whole range needs no copy; the result shares this buffer.
    if (start == 0 && count == length) return *this;
    TQWideString result;
    TQStringBuffer* b = NewBuffer(count * 2);
    if (!b) return result;
    memcpy(b->chars, data + start, static_cast<size_t>(count) * 2);
    result.Reset(b);
    return result;
}

bool TQWideString::Insert(int32_t position, const TQWideString& other)
{
    if (position < 0) return false;
    // Our own reference keeps other's units alive and marks a buffer shared
    // with other as shared, so an in-place edit never reads what it moves.
    const TQWideString source(other);
    const int32_t insertLength = source.data ? source.GetLength() : 0;
    const int32_t oldLength = GetLength();
    // A position past the end extends the string with zero units: length 3, position 5 and 2
    // inserted units give 7, with units 3 and 4 zero.
    const int32_t base = position > oldLength ? position : oldLength;
    if (base > INT32_MAX / 2 - insertLength) return false;
    const int32_t newLength = base + insertLength;
    // Equal lengths mean nothing is inserted and nothing padded. An empty other with a position
    // past the end still goes on, to pad.
    if (newLength == oldLength) return true;
    const int32_t newBytes = UnitsToBytes(newLength);
    if (newBytes < 0) return false;

    if (CanEditInPlace(buffer, newBytes)) {
        WCHAR* d = reinterpret_cast<WCHAR*>(buffer->chars);
        if (position < oldLength) {
            // The tail must move before the new units are written over its old place, and the two
            // ranges may overlap, hence memmove.
            memmove(d + position + insertLength, d + position, static_cast<size_t>(oldLength - position) * 2);
        } else {
            for (int32_t i = oldLength; i < position; ++i) d[i] = 0;
        }
        if (insertLength > 0) memcpy(d + position, source.data, static_cast<size_t>(insertLength) * 2);
        buffer->length = newBytes;
        buffer->WriteTerminator();
        data = d;
        return true;
    }

    TQStringBuffer* b = NewBuffer(newBytes);
    if (!b) return false;
    WCHAR* d = reinterpret_cast<WCHAR*>(b->chars);
    const int32_t head = position < oldLength ? position : oldLength;
    if (head > 0) memcpy(d, data, static_cast<size_t>(head) * 2);
    for (int32_t i = head; i < position; ++i) d[i] = 0;
    if (insertLength > 0) memcpy(d + position, source.data, static_cast<size_t>(insertLength) * 2);
    if (position < oldLength) {
        memcpy(d + position + insertLength, data + position, static_cast<size_t>(oldLength - position) * 2);
    }
    // Reset comes after the copies, because data still points into the old buffer until then.
    Reset(b);
    return true;
}

bool TQWideString::Remove(int32_t position, int32_t count)
{
    const int32_t length = GetLength();
    // A range that removes nothing counts as success; false is kept for a refused block.
    if (!buffer || !data || position < 0 || position >= length || count <= 0) return true;
    if (count > length - position) count = length - position;
    const int32_t newLength = length - count;
    const int32_t tail = length - position - count;
    if (CanEditInPlace(buffer, newLength * 2)) {
        // Removing 2 units at 1 from "abcdef" moves a tail of 3 down and leaves "adef".
        memmove(data + position, data + position + count, static_cast<size_t>(tail) * 2);
        buffer->length = newLength * 2;
        buffer->WriteTerminator();
        return true;
    }
    TQStringBuffer* b = NewBuffer(newLength * 2);
    if (!b) return false;
    WCHAR* d = reinterpret_cast<WCHAR*>(b->chars);
    if (position > 0) memcpy(d, data, static_cast<size_t>(position) * 2);
    if (tail > 0) memcpy(d + position, data + position + count, static_cast<size_t>(tail) * 2);
    Reset(b);
    return true;
}

int32_t TQWideString::CountCodePoints(int32_t from, int32_t to) const
{
    const int32_t length = GetLength();
    if (from < 0) from = 0;
    if (from >= length || to < 0 || !data) return 0;
    const int32_t end = to < length ? to : length;
    int32_t count = 0;
    // A high surrogate steps over two units, so D83D DE00 0041 counts as 2. A pair that starts
    // before end counts even when its second unit lies at or after it.
    for (int32_t i = from; i < end; i += IsHighSurrogate(data[i]) ? 2 : 1) ++count;
    return count;
}

int32_t TQWideString::StepCodePoints(int32_t index, int32_t n) const
{
    const int32_t length = GetLength();
    if (index < 0) return 0;
    if (index > length) index = length;
    if (!data) return 0;
    while (n > 0 && index < length) {
        index += IsHighSurrogate(data[index]) ? 2 : 1;
        --n;
    }
    // A high surrogate in the last unit carries index to length + 1; this brings it back to the
    // end.
    if (index > length) index = length;
    // Backward the unit before the index decides: a low surrogate after a
    // high one is the end of a pair, stepped over whole.
    while (n < 0 && index > 0) {
        if (index >= 2 && IsLowSurrogate(data[index - 1]) && IsHighSurrogate(data[index - 2])) {
            index -= 2;
        } else {
            index -= 1;
        }
        ++n;
    }
    return index;
}

bool TQWideString::IsSurrogatePairAt(int32_t index) const
{
    const int32_t length = GetLength();
    if (index < 0 || index >= length || !data) return false;
    // Walking from the start shows which units belong together. For 0041 D83D DE00, indexes 1 and
    // 2 both answer true; a high surrogate in the last unit answers false because nothing follows
    // it.
    int32_t i = 0;
    while (i < length) {
        const int32_t step = IsHighSurrogate(data[i]) ? 2 : 1;
        if (index < i + step) return step == 2 && i + 1 < length;
        i += step;
    }
    return false;
}

TQWideString TQWideString::FromAnsi(const char* text, int32_t length)
{
    TQWideString result;
    if (!text) return result;
    if (length < 0) {
        const size_t measured = strlen(text);
        if (measured > static_cast<size_t>(INT32_MAX)) return result;
        length = static_cast<int32_t>(measured);
    }
    if (length == 0) return result;
    // The exact byte count (never -1), so the terminating zero is not
    // converted into a unit of the text.
    const int units = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, length, nullptr, 0);
    if (units <= 0 || !result.SetLength(units)) return result;
    const int written = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, length, result.data, units);
    if (written <= 0) return TQWideString();
    // If fewer units were written than measured, the length is cut so that it counts only
    // converted text.
    if (written < units) result.SetLength(written);
    return result;
}

int32_t CompareWideChars(const WCHAR* first, int32_t firstLength, const WCHAR* second, int32_t secondLength)
{
    if (firstLength < 0) firstLength = 0;
    if (secondLength < 0) secondLength = 0;
    if (!first) return (second && secondLength > 0) ? -1 : 0;
    if (!second) return firstLength > 0 ? 1 : 0;
    const int32_t n = firstLength < secondLength ? firstLength : secondLength;
    for (int32_t i = 0; i < n; ++i) {
        // Units are compared as plain 16-bit numbers, so surrogate pairs (from D800) sort before
        // characters from E000 to FFFF.
        const uint16_t a = static_cast<uint16_t>(first[i]);
        const uint16_t b = static_cast<uint16_t>(second[i]);
        if (a != b) return a > b ? i + 1 : -(i + 1);
    }
    if (firstLength == secondLength) return 0;
    return firstLength < secondLength ? -(n + 1) : n + 1;
}
