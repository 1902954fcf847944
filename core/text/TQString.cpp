// TQStringBuffer and TQString: shared character blocks, copy-on-write views,
// comparison, bounded copies and printf-style formatting.
#include "core/text/TQString.h"

#include <new>
#include <stdio.h>
#include <string.h>

#include "core/TQHeap.h"

// ---------------------------------------------------------------------------
// TQStringBuffer
// ---------------------------------------------------------------------------

int32_t TQStringBuffer::CapacityFor(int32_t n)
{
    // The bound keeps n + 17 inside an int32. The -1 needs no separate check by a caller that
    // passes it on to AllocBlock, because that answers null for sizes of 0 or less.
    if (n < 0 || n > INT32_MAX - 17) return -1;
    // Adding 17 before dropping the low four bits leaves at least two bytes behind the text: 14
    // gives 31, cut to 16 (exactly two spare), while 15 gives 32.
    const int32_t rounded = (n + 17) & ~15;
    // Larger sizes stay multiples of 16; smaller ones climb to a power of two. So 31 bytes round
    // to 48 and get 64, and 1006 bytes round to 1008 and get 1024.
    if (rounded > 1008) return rounded;
    int32_t capacity = 16;
    while (capacity < rounded) capacity <<= 1;
    return capacity;
}

// The heap passed here must also be passed to FreeBlock, since the block itself does not record
// where it came from; the buffer's heap field does that.
char* TQStringBuffer::AllocBlock(int32_t bytes, TQHeap* heap)
{
    if (bytes <= 0) return nullptr;
    if (heap) return static_cast<char*>(heap->Alloc(static_cast<uint32_t>(bytes)));
    return new (std::nothrow) char[static_cast<size_t>(bytes)]();
}

void TQStringBuffer::FreeBlock(char* block, TQHeap* heap)
{
    if (!block) return;
    if (heap) {
        heap->Free(block);
    } else {
        delete[] block;
    }
}

void TQStringBuffer::WriteTerminator()
{
    // The test is length + 1 < capacity because two bytes are written: a 14-byte text fits a
    // 16-byte block, a 15-byte text does not. Borrowed memory has capacity -1, fails the test and
    // is only flagged.
    if (chars && capacity >= 0 && length >= 0 && length + 1 < capacity) {
        chars[length] = 0;
        chars[length + 1] = 0;
        noTerminator = 0;
    } else {
        noTerminator = 1;
    }
}

// The record deletes itself when the count before the call was 1 or less, so a caller must not
// touch the buffer after an answer of 0. Failed constructions use this too: a new record starts at
// one reference, and a single call disposes of it.
int32_t TQStringBuffer::Release()
{
    const int32_t before = refs--;
    if (before >= 2) return refs;
    if (chars && capacity >= 0) FreeBlock(chars, heap);
    chars = nullptr;
    length = 0;
    capacity = 0;
    refs = 0;
    noTerminator = 0;
    heap = nullptr;
    delete this;
    return 0;
}

bool TQStringBuffer::SetText(const char* text)
{
    const size_t measured = text ? strlen(text) : 0;
    if (measured > static_cast<size_t>(INT32_MAX - 17)) return false;
    const int32_t n = static_cast<int32_t>(measured);
    const int32_t newCapacity = CapacityFor(n);
    // The new block is filled before the old one is freed, so a refusal changes nothing and text
    // may point into the block being replaced.
    char* block = AllocBlock(newCapacity, nullptr);
    if (!block) return false;
    if (n > 0) memcpy(block, text, static_cast<size_t>(n));
    // This must run while heap still names the source of the old block; the next lines overwrite
    // both fields.
    if (chars && capacity >= 0) FreeBlock(chars, heap);
    chars = block;
    heap = nullptr;
    length = n;
    capacity = newCapacity;
    refs = 1;
    WriteTerminator();
    return true;
}

bool TQStringBuffer::SetBytes(const char* bytes, int32_t newLength, int32_t newCapacity, TQHeap* newHeap)
{
    if (newLength < 0) newLength = 0;
    // Borrowing allocates nothing and so cannot fail. The noTerminator flag is set directly
    // because the bytes behind foreign memory may be neither read nor written.
    if (newCapacity < 0) {
        // Borrowed memory: the caller keeps ownership of the bytes.
        if (chars && capacity >= 0) FreeBlock(chars, heap);
        chars = const_cast<char*>(bytes);
        length = newLength;
        capacity = -1;
        refs = 1;
        heap = newHeap;
        noTerminator = 1;
        return true;
    }
    // A capacity below the length could not hold the bytes: use the rule.
    if (newCapacity == 0 || newCapacity < newLength) newCapacity = CapacityFor(newLength);
    if (newCapacity < 0) return false;
    char* block = AllocBlock(newCapacity, newHeap);
    if (!block) return false;
    if (bytes && newLength > 0) memcpy(block, bytes, static_cast<size_t>(newLength));
    if (chars && capacity >= 0) FreeBlock(chars, heap);
    chars = block;
    length = newLength;
    capacity = newCapacity;
    refs = 1;
    heap = newHeap;
    WriteTerminator();
    return true;
}

// Works on the block from its first byte and knows nothing of views, so a string whose view starts
// further in has to move its text to the front first.
bool TQStringBuffer::SetLength(int32_t newLength, int32_t newCapacity)
{
    if (newLength < 0) return false;
    if (newCapacity <= 0 || newCapacity < newLength) newCapacity = CapacityFor(newLength);
    if (newCapacity < 0) return false;
    if (!chars || capacity < 0) {
        // No block yet, or borrowed memory: a new block; borrowed bytes are
        // not copied (callers copy what they keep).
        char* block = AllocBlock(newCapacity, heap);
        if (!block) return false;
        chars = block;
        // A block that is already large enough is kept as it is: cutting a 100-byte text in its
        // 128-byte block to 5 bytes changes the length and the zeros, not the block.
        capacity = newCapacity;
    } else if (capacity < newCapacity) {
        char* block = AllocBlock(newCapacity, heap);
        if (!block) return false;
        // The whole old block is copied, not just length bytes, so capacity must never exceed the
        // real size of the block.
        memcpy(block, chars, static_cast<size_t>(capacity));
        FreeBlock(chars, heap);
        chars = block;
        capacity = newCapacity;
    }
    length = newLength;
    refs = 1;
    WriteTerminator();
    return true;
}

// ---------------------------------------------------------------------------
// TQString: construction and sharing
// ---------------------------------------------------------------------------

TQString::TQString(const char* text, TQHeap* heap)
{
    // A heap without text still gets a buffer record, with null chars. It carries the heap until
    // the first SetLength, which takes its block from there.
    if (!text && !heap) return;
    TQStringBuffer* b = new TQStringBuffer;
    b->heap = heap;
    if (text) {
        if (!b->SetText(text)) {
            // The members keep their defaults from the class, so a refused block leaves an empty
            // string without a buffer.
            b->Release();
            return;
        }
    }
    buffer = b;
    data = b->chars;
    length = b->length;
}

TQString::TQString(const char* bytes, int32_t byteLength, int32_t capacity)
{
    if (!bytes) return;
    TQStringBuffer* b = new TQStringBuffer;
    if (!b->SetBytes(bytes, byteLength, capacity, nullptr)) {
        b->Release();
        return;
    }
    buffer = b;
    data = b->chars;
    length = b->length;
}

TQString::TQString(const TQString& other)
{
    // A source that has a heap-bound buffer but no data is not shared, so the copy does not
    // inherit the heap.
    if (!other.data) return;
    buffer = other.buffer;
    if (buffer) ++buffer->refs;
    data = other.data;
    length = other.length;
}

// The reference moves over with the pointer, so the count stays the same; clearing other keeps its
// destructor from releasing that reference.
TQString::TQString(TQString&& other) noexcept
    : data(other.data), length(other.length), buffer(other.buffer)
{
    other.data = nullptr;
    other.length = 0;
    other.buffer = nullptr;
}

TQString::~TQString()
{
    if (buffer) buffer->Release();
    buffer = nullptr;
    data = nullptr;
    length = 0;
}

TQString& TQString::operator=(const TQString& other)
{
    return Assign(other, 0, -1);
}

TQString& TQString::operator=(TQString&& other) noexcept
{
    // Without this test a self-move would clear its own fields and then release the buffer it
    // should keep.
    if (this != &other) {
        TQStringBuffer* old = buffer;
        data = other.data;
        length = other.length;
        buffer = other.buffer;
        other.data = nullptr;
        other.length = 0;
        other.buffer = nullptr;
        if (old) old->Release();
    }
    return *this;
}

TQString& TQString::operator=(const char* text)
{
    // The text is copied before the old buffer goes, so it may point into this string's own block.
    TQString copy(text);
    return *this = static_cast<TQString&&>(copy);
}

// Takes over the reference that newBuffer already holds and does not add one; callers that share a
// buffer must raise refs beforehand. The old buffer goes last, after the fields have stopped
// pointing at it.
void TQString::Reset(TQStringBuffer* newBuffer, char* newData, int32_t newLength)
{
    TQStringBuffer* old = buffer;
    buffer = newBuffer;
    data = newData;
    length = newLength;
    if (old) old->Release();
}

TQString& TQString::Assign(const TQString& source, int32_t start, int32_t count)
{
    if (!source.data) {
        Reset(nullptr, nullptr, 0);
        return *this;
    }
    if (start < 0) start = 0;
    // A start past the end gives an empty view at the end, not null data: on 10 bytes, start 12
    // becomes 10 and the count 0. Mid answers a string without data for the same start.
    if (start > source.length) start = source.length;
    const int32_t rest = source.length - start;
    if (count < 0 || count > rest) count = rest;
    // Take the new reference before the old one goes: self-assignment safe.
    if (source.buffer) ++source.buffer->refs;
    Reset(source.buffer, source.data + start, count);
    return *this;
}

TQString TQString::Mid(int32_t start, int32_t count) const
{
    TQString result;
    if (start < 0 || start >= length || count <= 0 || !data) return result;
    // Comparing with length - start avoids the overflow that start + count could cause. On 5
    // bytes, Mid(3, 10) gives the last 2.
    if (count > length - start) count = length - start;
    result.Assign(*this, start, count);
    return result;
}

void TQString::Attach(char* block, int32_t blockLength, int32_t capacity)
{
    if (!block) {
        Reset(nullptr, nullptr, 0);
        return;
    }
    if (blockLength < 0) blockLength = 0;
    // The new record has no heap, so an owned block is later freed with delete[].
    TQStringBuffer* b = new TQStringBuffer;
    b->chars = block;
    b->length = blockLength;
    if (capacity < 0) {
        b->capacity = -1;
    } else {
        // The recorded capacity never lies below the text: an in-place resize
        // copies "capacity" bytes of the old block.
        b->capacity = capacity < blockLength ? blockLength : capacity;
    }
    // This may write two zeros into the caller's block, but only where the given capacity exceeds
    // the length by two or more; with capacity 0 the text is flagged as unterminated.
    b->WriteTerminator();
    Reset(b, block, blockLength);
}

// ---------------------------------------------------------------------------
// TQString: write access
// ---------------------------------------------------------------------------

bool TQString::SetLength(int32_t newLength, int32_t capacity, bool shrinkAsView)
{
    if (newLength < 0) return false;
    if (!buffer) {
        TQStringBuffer* b = new TQStringBuffer;
        if (!b->SetLength(newLength, capacity)) {
            b->Release();
            return false;
        }
        Reset(b, b->chars, newLength);
        return true;
    }
    // A buffer without a block, such as one made just to carry a heap, takes the copying path as
    // well, so its first block comes from that heap.
    const bool shared = !buffer->chars || buffer->IsBorrowed() || buffer->refs > 1;
    const int32_t offset = data ? static_cast<int32_t>(data - buffer->chars) : 0;
    if (shared) {
        // A shorter view that still lies inside the buffer's text needs no
        // copy; a view that would reach past the text is copied instead.
        if (shrinkAsView && buffer->chars && newLength < buffer->length &&
            offset + newLength <= buffer->length) {
            if (!data) data = buffer->chars;
            length = newLength;
            return true;
        }
        TQStringBuffer* b = new TQStringBuffer;
        b->heap = buffer->heap;
        if (!b->SetLength(newLength, capacity)) {
            b->Release();
            return false;
        }
        // Only the bytes of this view move to the new block; text of the old buffer outside the
        // view is left behind.
        const int32_t keep = length < newLength ? length : newLength;
        if (data && keep > 0) memcpy(b->chars, data, static_cast<size_t>(keep));
        Reset(b, b->chars, newLength);
        return true;
    }
    // Unshared, owned block: move the view to the block's start, then resize
    // in place. The moved view stays valid should the resize be refused.
    if (offset != 0 && data) {
        // The ranges can overlap, hence memmove. For "cde" viewed inside "abcdef" the block then
        // starts with "cde" and its length becomes 3, which lets the buffer's own resize work from
        // the first byte.
        memmove(buffer->chars, data, static_cast<size_t>(length));
        data = buffer->chars;
        buffer->length = length;
        buffer->WriteTerminator();
    }
    if (!buffer->SetLength(newLength, capacity)) return false;
    // The resize may have replaced the block, so the view pointer has to be fetched again.
    data = buffer->chars;
    length = newLength;
    return true;
}

bool TQString::MakeUnique()
{
    if (!buffer) {
        // This record has no block yet and data stays null; the first SetLength allocates one.
        buffer = new TQStringBuffer;
        return true;
    }
    if (buffer->chars && !buffer->IsBorrowed() && buffer->refs < 2) return true;
    TQStringBuffer* b = new TQStringBuffer;
    // Capacity 0 selects the size rule, and the copy starts at the view, so the new block holds no
    // text from before or after it.
    if (!b->SetBytes(data, data ? length : 0, 0, buffer->heap)) {
        b->Release();
        return false;
    }
    Reset(b, b->chars, b->length);
    return true;
}

TQString& TQString::Append(const TQString& other)
{
    if (!data) return Assign(other, 0, -1);
    if (!other.data || other.length <= 0) return *this;
    // Hold other's bytes through a reference of our own: other may be this
    // string or share its buffer, and SetLength may move or free the block.
    const TQString source(other);
    const int32_t oldLength = length;
    if (oldLength > INT32_MAX - source.length) return *this;
    if (!SetLength(oldLength + source.length)) return *this;
    memcpy(data + oldLength, source.data, static_cast<size_t>(source.length));
    return *this;
}

TQString TQString::Concat(const TQString& first, const TQString& second)
{
    TQString result;
    const int32_t a = first.data ? first.length : 0;
    const int32_t b = second.data ? second.length : 0;
    if (a > INT32_MAX - b) return result;
    // Two empty parts still give a string with a block: non-null data and length 0. Null data here
    // means that the sum overflowed or the block was refused.
    if (!result.SetLength(a + b)) return result;
    if (a > 0) memcpy(result.data, first.data, static_cast<size_t>(a));
    if (b > 0) memcpy(result.data + a, second.data, static_cast<size_t>(b));
    return result;
}

TQString TQString::ConcatText(const TQString& first, const char* text)
{
    TQString result;
    const int32_t a = first.data ? first.length : 0;
    const size_t measured = text ? strlen(text) : 0;
    if (measured > static_cast<size_t>(INT32_MAX - a)) return result;
    const int32_t b = static_cast<int32_t>(measured);
    if (!result.SetLength(a + b)) return result;
    if (a > 0) memcpy(result.data, first.data, static_cast<size_t>(a));
    if (b > 0) memcpy(result.data + a, text, static_cast<size_t>(b));
    return result;
}

// ---------------------------------------------------------------------------
// TQString: comparison and characters
// ---------------------------------------------------------------------------

int32_t TQString::Compare(const TQString& other) const
{
    if (!data) return (other.data && other.length > 0) ? -1 : 0;
    if (!other.data) return length > 0 ? 1 : 0;
    const int32_t n = length < other.length ? length : other.length;
    const uint8_t* a = reinterpret_cast<const uint8_t*>(data);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(other.data);
    for (int32_t i = 0; i < n; ++i) {
        // Bytes compare as unsigned, so Shift-JIS lead bytes sort above ASCII. "abc" against "abd"
        // gives -3.
        if (a[i] != b[i]) return a[i] > b[i] ? i + 1 : -(i + 1);
    }
    if (length == other.length) return 0;
    // The shared part is equal here, so the shorter string is smaller: "ab" against "abc" gives
    // -3, one past the two equal bytes.
    return length < other.length ? -(n + 1) : n + 1;
}

int32_t TQString::CompareAt(const TQString& other, int32_t count, int32_t offset) const
{
    // Offset 0 is let through even for an empty string, so that it can still compare as equal to
    // another empty one.
    if (offset < 0 || (offset > 0 && offset >= length)) return -1;
    if (!data) return (other.data && other.length > 0) ? -1 : 0;
    const int32_t rest = length - offset;
    if (!other.data) return rest > 0 ? 1 : 0;
    int32_t n = count;
    if (n > rest) n = rest;
    if (n > other.length) n = other.length;
    if (n < 0) n = 0;
    const uint8_t* a = reinterpret_cast<const uint8_t*>(data + offset);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(other.data);
    for (int32_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return a[i] > b[i] ? i + 1 : -(i + 1);
    }
    // When both sides supply count bytes, the loop has already compared them. Otherwise the
    // lengths decide: "ab" against "abcd" with count 3 matches 2 bytes, then gives -3.
    if (rest >= count && other.length >= count) return 0;
    if (rest < other.length) return -(n + 1);
    if (rest > other.length) return n + 1;
    return 0;
}

bool TQString::IsCharAt(int32_t index, char byte) const
{
    if (!data || index < 0 || index >= length) return false;
    if (data[index] != byte) return false;
    // Whether a byte starts a character can only be told by walking from the start. In 0x83 0x5C
    // the walk jumps from 0 to 2, so asking for a backslash at index 1 answers false.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(data);
    int32_t i = 0;
    while (i < index) i += IsShiftJisLeadByte(p[i]) ? 2 : 1;
    return i == index;
}

bool TQString::NullTerminate()
{
    // A string without a buffer gets a small block holding zeros, so data is non-null afterwards.
    if (!buffer) return SetLength(0, 0, true);
    if (buffer->chars && data) {
        const int32_t offset = static_cast<int32_t>(data - buffer->chars);
        int32_t end = offset + length;
        if (end < 0) end = buffer->length;
        // The byte at buffer->length may be read only if a terminator was written there; otherwise
        // the last readable index is length - 1. A view that ends inside the text passes only if a
        // zero happens to stand there.
        const int32_t limit = buffer->noTerminator ? buffer->length - 1 : buffer->length;
        if (end <= limit && buffer->chars[end] == 0) return true;
    }
    // Copy the view into a new buffer of its own (even when unshared: the
    // byte behind the view belongs to the text).
    TQStringBuffer* b = new TQStringBuffer;
    b->heap = buffer->heap;
    if (!b->SetLength(data ? length : 0, 0)) {
        b->Release();
        return false;
    }
    // SetLength has already put the zeros behind the text, and this copy stops just before them.
    if (data && length > 0) memcpy(b->chars, data, static_cast<size_t>(length));
    Reset(b, b->chars, b->length);
    return true;
}

void TQString::CopyTo(char* target, int32_t size) const
{
    if (!target || size <= 0) return;
    const int32_t n = data ? length : 0;
    // A text of exactly size bytes does not fit, because the zero needs a place; it goes on to the
    // cutting path below.
    if (n < size) {
        if (n > 0) memcpy(target, data, static_cast<size_t>(n));
        target[n] = 0;
        return;
    }
    int32_t count = size - 1;
    if (size >= 2) {
        // Walk from the start: is byte size - 2 a lead byte starting a
        // character? Then its pair would be cut; leave both out.
        const uint8_t* p = reinterpret_cast<const uint8_t*>(data);
        int32_t i = 0;
        while (i < size - 2) i += IsShiftJisLeadByte(p[i]) ? 2 : 1;
        // With size 4 and the bytes 'a', 'b', 0x83, 0x5C the walk stops at 2 on a lead byte, so 2
        // bytes are kept. With 'a', 0x83, 0x5C, 'b' it jumps from 1 to 3, and all 3 bytes stay.
        if (i == size - 2 && IsShiftJisLeadByte(p[i])) count = size - 2;
    }
    // Reached with size 1, or with size 2 when the text starts with a lead byte.
    if (count < 1) {
        target[0] = 0;
        return;
    }
    memcpy(target, data, static_cast<size_t>(count));
    target[count] = 0;
}

// ---------------------------------------------------------------------------
// Formatting
// ---------------------------------------------------------------------------

int VFormat(char* target, int32_t size, const char* format, va_list args)
{
    if (!format || size < 0) return -1;
    // A null target turns the call into a pure measurement, which FormatV uses for its first pass.
    if (!target) size = 0;
#if defined(__MINGW32__)
    // The C99 formatter of the mingw runtime: msvcrt's own lacks %zu and
    // answers -1 instead of the needed length.
    return __mingw_vsnprintf(target, static_cast<size_t>(size), format, args);
#else
    return vsnprintf(target, static_cast<size_t>(size), format, args);
#endif
}

// Formats in two passes, one to measure and one to write into a block of the measured size. The
// old text is released only after the second pass, so the arguments may point into this string.
TQString TQString::FormatV(const char* format, va_list args)
{
    va_list measureArgs;
    // Each pass consumes its va_list, so each works on a copy and args itself stays unread.
    va_copy(measureArgs, args);
    const int n = VFormat(nullptr, 0, format, measureArgs);
    va_end(measureArgs);
    const int32_t capacity = n < 0 ? -1 : TQStringBuffer::CapacityFor(n);
    char* block = capacity > 0 ? TQStringBuffer::AllocBlock(capacity, nullptr) : nullptr;
    if (!block) {
        Reset(nullptr, nullptr, 0);
        return *this;
    }
    va_list formatArgs;
    va_copy(formatArgs, args);
    const int written = VFormat(block, capacity, format, formatArgs);
    va_end(formatArgs);
    if (written < 0) {
        TQStringBuffer::FreeBlock(block, nullptr);
        Reset(nullptr, nullptr, 0);
        return *this;
    }
    Attach(block, n, capacity);
    return *this;
}

TQString TQString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
    // The returned copy shares the buffer; while it lives, a write to this string makes a new
    // block.
    return *this;
}

TQString FormatString(const char* format, ...)
{
    TQString result;
    va_list args;
    va_start(args, format);
    result.FormatV(format, args);
    va_end(args);
    return result;
}
