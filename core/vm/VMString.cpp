// VMString: buffer control, typed access, appending, insertion, erasing,
// replacement, substrings, trims and lines. Searching and comparing are in
// VMStringSearch.cpp, formatting and conversions in VMStringFormat.cpp, the
// stream forms in VMStringStream.cpp.
#include "core/vm/VMString.h"

#include <string.h>

#include "core/TQHeap.h"
#include "core/vm/VMString_p.h"

using namespace vmstring;

namespace {

// Room always kept below INT32_MAX: CapacityFor adds 17 to a length.
const int32_t kMaxLength = INT32_MAX - 32;

// Default set of Trim, Trimmed and TrimmedCopy when the caller passes no set. The whitespace
// variants pass kWhitespace instead, so they remove line ends too.
const char* const kBlankTab = " \t";
const char* const kWhitespace = " \n\r\t";

// A new buffer on heap whose block holds n bytes (capacity 0: by the rule);
// null when the block is refused.
TQStringBuffer* NewBuffer(int32_t n, int32_t capacity, TQHeap* heap)
{
    TQStringBuffer* b = new TQStringBuffer;
    // The heap has to be set before SetLength, which obtains the block.
    b->heap = heap;
    if (!b->SetLength(n, capacity)) {
        // Callers get either a usable buffer with one reference or null, so the half-made object
        // is released here.
        b->Release();
        return nullptr;
    }
    return b;
}

// Takes 64 bits so that callers can add two 32-bit lengths first and test the sum afterwards.
// Added in 32 bits, the sum could wrap to a small or negative value and pass.
bool FitsLength(int64_t n)
{
    return n >= 0 && n <= kMaxLength;
}

// Shifts the value out byte by byte, lowest first, so the result does not depend on the machine's
// byte order or on alignment: 0x1234 with w 2 is stored as 34 12.
void StoreLittleEndian(char* out, uint32_t v, int32_t w)
{
    for (int32_t i = 0; i < w; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t LoadLittleEndian(const char* in, int32_t w)
{
    uint32_t v = 0;
    // Starts at the highest byte and shifts it up: the bytes 34 12 give 0x12 first, then 0x1234.
    for (int32_t i = w - 1; i >= 0; --i) v = (v << 8) | ByteAt(in, i);
    return v;
}

// Trailing, then leading set members: the kept range is [start, end).
void TrimBounds(const char* data, int32_t length, const char* set, int32_t* start, int32_t* end)
{
    int32_t e = length;
    while (e > 0 && InSetOrZero(ByteAt(data, e - 1), set)) --e;
    int32_t s = 0;
    while (s < e && InSetOrZero(ByteAt(data, s), set)) ++s;
    *start = s;
    *end = e;
}

// Changes ASCII letters in place and leaves other bytes alone. The private copy is put off until
// the first letter that really changes, so text already in the wanted case keeps sharing its
// buffer.
void ChangeCase(VMString* s, bool upper)
{
    if (s->IsNull()) return;
    bool unique = false;
    int32_t i = 0;
    while (i < s->length) {
        if (IsDoubleByteAt(s->data, s->length, i)) {
            // Both bytes are stepped over, because the second byte of such a character can have
            // the value of an ASCII letter and would be corrupted.
            i += 2;
            continue;
        }
        const uint8_t b = ByteAt(s->data, i);
        const bool change = upper ? (b >= 'a' && b <= 'z') : (b >= 'A' && b <= 'Z');
        if (change) {
            if (!unique) {
                // MakeUnique may move the text to another block but keeps the view's length and
                // content, so i stays valid. If it fails, nothing has been changed yet.
                if (!s->MakeUnique()) return;
                unique = true;
            }
            s->data[i] = static_cast<char>(upper ? b - ('a' - 'A') : b + ('a' - 'A'));
        }
        ++i;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// VMValue overrides
// ---------------------------------------------------------------------------

VMString::~VMString()
{
    if (buffer) buffer->Release();
    buffer = nullptr;
}

// Shares the other string's buffer instead of copying bytes; the copy is made later by whichever
// string is modified first. A value that is not a string is refused and leaves this string as it
// was.
bool VMString::CopyFrom(const VMBase* other)
{
    if (other == this) return true;
    if (!other) {
        Clear();
        return true;
    }
    if (!other->IsKindOf(kVMTypeIdString)) return false;
    AssignView(static_cast<const VMString*>(other), 0, -1);
    return true;
}

uint32_t VMString::GetTypeId() const
{
    return kVMTypeIdString;
}

bool VMString::IsKindOf(uint32_t typeId) const
{
    return typeId == kVMTypeIdString;
}

// Null and values that are not strings are both passed on as a null string, so CompareString
// decides how they order.
int32_t VMString::Compare(const VMBase* other) const
{
    const VMString* text =
        (other && other->IsKindOf(kVMTypeIdString)) ? static_cast<const VMString*>(other) : nullptr;
    return CompareString(text);
}

// The object deletes itself here, so the caller must not touch it after the last Release.
int32_t VMString::OnLastRelease(int32_t)
{
    Clear();
    delete this;
    return 0;
}

bool VMString::IsScalar() const
{
    return false;
}

// A string is its own text form, so the caller gets a counted reference to this object and not a
// copy. Changing the result changes this string.
VMString* VMString::ToString()
{
    AddRef();
    return this;
}

bool VMString::IsString() const
{
    return true;
}

// Null text clears the string; otherwise the buffer is shared as in CopyFrom.
void VMString::FromString(const VMString* text)
{
    AssignView(text, 0, -1);
}

// ---------------------------------------------------------------------------
// Attachment and assignment
// ---------------------------------------------------------------------------

void VMString::Reset(TQStringBuffer* b, int32_t viewOffset, int32_t viewLength)
{
    // Takes over one reference to b that the caller already holds; none is added here. The offset
    // and length are not checked, so callers must clamp them first.
    TQStringBuffer* old = buffer;
    buffer = b;
    // A buffer may exist without a block, for instance to remember a heap. The string then counts
    // as null, with offset and length 0, although buffer is set.
    base = b ? b->chars : nullptr;
    offset = base ? viewOffset : 0;
    length = base ? viewLength : 0;
    data = base ? base + offset : nullptr;
    // The old buffer goes last, when all fields already describe the new one.
    if (old) old->Release();
}

void VMString::Clear()
{
    Reset(nullptr, 0, 0);
}

// The new object is a view on the same buffer, so this costs no text copy. The caller owns the
// reference.
VMString* VMString::Duplicate() const
{
    VMString* s = new VMString;
    s->AssignView(this, 0, -1);
    return s;
}

void VMString::AttachBuffer(TQStringBuffer* source, int32_t viewLength)
{
    if (!source) {
        Clear();
        return;
    }
    int32_t n = source->length;
    // A negative or too large viewLength means the whole buffer.
    if (viewLength >= 0 && viewLength < n) n = viewLength;
    // Counted before Reset releases the old buffer, since source may be the very buffer this
    // string holds.
    ++source->refs;
    Reset(source, 0, n);
}

void VMString::SetText(const char* text, int32_t, TQHeap* heap)
{
    if (text) {
        TQStringBuffer* b = new TQStringBuffer;
        // The new buffer is filled before Reset drops the old one, so text may point into this
        // string. If filling fails, the string keeps its old value.
        if (!b->SetText(text)) {
            b->Release();
            return;
        }
        Reset(b, 0, b->length);
    } else if (heap) {
        // No text but a heap: the string becomes null and holds a buffer without a block, so that
        // later growth takes its memory from that heap.
        TQStringBuffer* b = new TQStringBuffer;
        b->heap = heap;
        Reset(b, 0, 0);
    } else {
        Clear();
    }
}

// Makes this string a window on the other's buffer. The range is clamped, not refused: for a
// length of 10, start 8 and count 5 give 2 characters, and a negative count means the rest.
void VMString::AssignView(const VMString* other, int32_t start, int32_t count)
{
    if (!other || !other->buffer) {
        Clear();
        return;
    }
    const int32_t otherLength = other->length;
    if (start < 0) start = 0;
    if (start > otherLength) start = otherLength;
    const int32_t n = (count >= 0 && count <= otherLength - start) ? count : otherLength - start;
    // Offsets count from the start of the block, so a view of a view refers straight to the buffer
    // and no chain of strings arises.
    const int32_t viewOffset = other->offset + start;
    TQStringBuffer* b = other->buffer;
    ++b->refs;  // before Reset releases ours: other may be this string
    Reset(b, viewOffset, n);
}

void VMString::AssignBytes(const char* bytes, int32_t byteLength, int32_t capacity, TQHeap* heap)
{
    if (!bytes) {
        Clear();
        return;
    }
    TQStringBuffer* b = new TQStringBuffer;
    // As in SetText, the bytes are copied before the old buffer is released, and a failure leaves
    // the string unchanged.
    if (!b->SetBytes(bytes, byteLength, capacity, heap)) {
        b->Release();
        return;
    }
    Reset(b, 0, b->length);
}

void VMString::AdoptBlock(char* block, int32_t viewOffset, int32_t blockLength, int32_t capacity, TQHeap* heap)
{
    if (!block) {
        Clear();
        return;
    }
    if (blockLength < 0) blockLength = 0;
    // A capacity that cannot hold the text is taken as the text's length.
    if (capacity == 0 || (capacity > 0 && capacity < blockLength)) capacity = blockLength;
    // The buffer object takes the block as it is, without copying. The heap given here must be the
    // one the block belongs to, since later size queries and copies go through it.
    TQStringBuffer* b = new TQStringBuffer;
    b->chars = block;
    b->length = blockLength;
    // A negative capacity marks a block that must not be modified in place: IsUnique answers false
    // for it, so the first change moves the text to a new buffer.
    b->capacity = capacity < 0 ? -1 : capacity;
    b->heap = heap;
    b->refs = 1;
    b->WriteTerminator();
    // The view ends at the block's end: a view offset only moves its start.
    if (viewOffset < 0) viewOffset = 0;
    if (viewOffset > blockLength) viewOffset = blockLength;
    // With a block of 10 bytes and a viewOffset of 3, the view covers the last 7.
    Reset(b, viewOffset, blockLength - viewOffset);
}

// ---------------------------------------------------------------------------
// Copy-on-write control
// ---------------------------------------------------------------------------

bool VMString::CopyToNewBuffer(int32_t newLength, TQHeap* heap)
{
    // The copy is complete before Reset releases the old buffer, so a refused block leaves the
    // string as it was. Bytes past the old text are not filled here.
    TQStringBuffer* b = NewBuffer(newLength, 0, heap);
    if (!b) return false;
    const int32_t keep = length < newLength ? length : newLength;
    if (keep > 0 && data) memcpy(b->chars, data, static_cast<size_t>(keep));
    Reset(b, 0, newLength);
    return true;
}

// Central resizing step for writers: after success without keepView the buffer is writable and
// belongs to this string alone. The old text is kept up to the smaller of both lengths; the
// callers fill what is added. On failure the text is unchanged.
bool VMString::SetLength(int32_t n, int32_t capacity, bool keepView)
{
    if (!FitsLength(n)) return false;
    if (!buffer) {
        TQStringBuffer* b = NewBuffer(n, capacity, nullptr);
        if (!b) return false;
        Reset(b, 0, n);
        return true;
    }
    if (!IsUnique()) {
        // Shortening a shared string with keepView just narrows the view. The buffer stays shared
        // and must not be written, and the byte after the view need not be 0, which NullTerminate
        // deals with.
        if (keepView && n < length) {
            length = n;
            return true;
        }
        // Other strings see the old buffer, so the text moves to a new one on the same heap.
        TQStringBuffer* b = NewBuffer(n, capacity, buffer->heap);
        if (!b) return false;
        const int32_t keep = length < n ? length : n;
        if (keep > 0 && data) memcpy(b->chars, data, static_cast<size_t>(keep));
        Reset(b, 0, n);
        return true;
    }
    // The buffer resizes from the start of its block. Text that begins later is moved to the front
    // first, otherwise the characters before the view would come back and the end would be cut
    // off. The ranges may overlap, hence memmove.
    if (offset != 0) {
        memmove(base, data, static_cast<size_t>(length));
        offset = 0;
        data = base;
        buffer->length = length;
    }
    if (!buffer->SetLength(n, capacity)) return false;
    // The buffer may have moved its block while resizing, so the cached pointers have to be read
    // again.
    base = buffer->chars;
    data = base;
    length = n;
    return true;
}

// Unlike SetLength this discards the old text and answers n zero bytes. The present block is
// reused when it is unshared and already on the wanted heap.
bool VMString::Allocate(int32_t n, int32_t capacity, TQHeap* heap)
{
    if (!FitsLength(n)) return false;
    if (IsUnique() && buffer->heap == heap) {
        if (!buffer->SetLength(n, capacity)) return false;
        base = buffer->chars;
        offset = 0;
        data = base;
        length = n;
    } else {
        TQStringBuffer* b = NewBuffer(n, capacity, heap);
        if (!b) return false;
        Reset(b, 0, n);
    }
    if (n > 0) memset(data, 0, static_cast<size_t>(n));
    return true;
}

// Must succeed before any write through data. It keeps length and content but may change base,
// data and offset, so pointers taken earlier are stale afterwards.
bool VMString::MakeUnique()
{
    if (IsUnique()) return true;
    if (!buffer) {
        // There is no text to protect yet: the string gets a buffer without a block and stays
        // null, so data must still not be written.
        Reset(new TQStringBuffer, 0, 0);
        return true;
    }
    return CopyToNewBuffer(length, buffer->heap);
}

// For unique buffers, after the text has been moved into place. The buffer's length counts from
// the start of the block: with offset 3 and a new length of 4 it becomes 7, and the terminator
// lands right behind the view.
void VMString::ShrinkInPlace(int32_t newLength)
{
    length = newLength;
    buffer->length = offset + newLength;
    buffer->WriteTerminator();
}

// ---------------------------------------------------------------------------
// Buffer queries
// ---------------------------------------------------------------------------

bool VMString::IsUnique() const
{
    // Being the sole holder is not enough: there must be a block, and its capacity must not be
    // negative, which marks a block that is not to be written.
    return buffer && buffer->chars && buffer->capacity >= 0 && buffer->refs <= 1;
}

// A null heap asks whether the text is on any heap at all.
bool VMString::UsesHeap(const TQHeap* heap) const
{
    return buffer && buffer->heap && (!heap || buffer->heap == heap);
}

TQHeap* VMString::GetHeap() const
{
    return buffer ? buffer->heap : nullptr;
}

bool VMString::SetHeap(TQHeap* heap)
{
    // A string without a buffer gets an empty block from the heap, so it is no longer null
    // afterwards.
    if (!buffer) return heap ? Allocate(0, 0, heap) : true;
    if (buffer->heap == heap) return true;
    // Moving to another heap means copying, and only the viewed part goes along. Other strings
    // sharing the old buffer keep it.
    return CopyToNewBuffer(length, heap);
}

int32_t VMString::GetBlockSize() const
{
    if (!buffer || !buffer->heap || !buffer->chars || buffer->capacity < 0) return 0;
    return buffer->heap->GetBlockSize(buffer->chars);
}

// Null and empty differ: a string of length 0 that has a block is empty but not null.
bool VMString::IsNull() const
{
    return base == nullptr;
}

void VMString::MakeEmpty()
{
    Clear();
}

bool VMString::NullTerminate()
{
    if (!buffer) return SetLength(0, 0, true);
    if (buffer->chars) {
        // A view may end in the middle of its buffer. For "hello", a view of "llo" ends at index
        // 5, where the terminator is, and needs no copy; a view of "he" is followed by "l" and
        // must be copied.
        const int32_t after = offset + length;
        // Without a terminator the last byte that may be read is at length - 1, so a view reaching
        // the end of such a buffer is copied.
        const int32_t limit = buffer->noTerminator ? buffer->length - 1 : buffer->length;
        if (after <= limit && buffer->chars[after] == 0) return true;
    }
    return CopyToNewBuffer(length, buffer->heap);
}

// Not const, since a view without a zero behind it is moved to its own buffer, which makes earlier
// data pointers stale. The answer is not null, and it holds until the string is changed or
// released.
const char* VMString::GetCString()
{
    if (!NullTerminate() || !data) return "";
    return data;
}

void VMString::CopyBytesTo(int32_t pos, int32_t count, void* destination, int32_t destinationOffset) const
{
    // Written as a subtraction because pos + count could overflow. A range that does not fit
    // completely is refused, not shortened.
    if (!destination || pos < 0 || count < 0 || pos > length - count || count == 0) return;
    memcpy(static_cast<char*>(destination) + destinationOffset, data + pos, static_cast<size_t>(count));
}

// ---------------------------------------------------------------------------
// Typed access
// ---------------------------------------------------------------------------

char VMString::GetChar(int32_t i) const
{
    return (i >= 0 && i < length) ? data[i] : 0;
}

char VMString::GetUpperChar(int32_t i) const
{
    const char c = GetChar(i);
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

uint8_t VMString::GetByte(int32_t i) const
{
    return static_cast<uint8_t>(GetChar(i));
}

uint16_t VMString::GetUInt16(int32_t pos) const
{
    // The last valid position is length - 2; on shorter strings the right side is negative and
    // every position answers 0.
    if (pos < 0 || pos > length - 2) return 0;
    return static_cast<uint16_t>(LoadLittleEndian(data + pos, 2));
}

int32_t VMString::GetInt32(int32_t pos) const
{
    return static_cast<int32_t>(GetUInt32(pos));
}

uint32_t VMString::GetUInt32(int32_t pos) const
{
    if (pos < 0 || pos > length - 4) return 0;
    return LoadLittleEndian(data + pos, 4);
}

// Makes bytes pos to pos + w - 1 writable, growing the string if they reach past its end: with
// length 5, a 4-byte write at 3 gives length 7. The setters write only when this answers true, so
// a negative position or a refused block changes nothing.
bool VMString::PrepareWrite(int32_t pos, int32_t w)
{
    if (pos < 0) return false;
    if (pos <= length - w) return MakeUnique();
    if (!FitsLength(static_cast<int64_t>(pos) + w)) return false;
    return SetLength(pos + w, 0, true);
}

void VMString::SetChar(int32_t i, char c)
{
    if (PrepareWrite(i, 1)) data[i] = c;
}

void VMString::SetByte(int32_t i, uint8_t b)
{
    if (PrepareWrite(i, 1)) data[i] = static_cast<char>(b);
}

void VMString::SetUInt16(int32_t pos, uint16_t v)
{
    if (PrepareWrite(pos, 2)) StoreLittleEndian(data + pos, v, 2);
}

void VMString::SetInt32(int32_t pos, int32_t v)
{
    if (PrepareWrite(pos, 4)) StoreLittleEndian(data + pos, static_cast<uint32_t>(v), 4);
}

void VMString::SetUInt32(int32_t pos, uint32_t v)
{
    if (PrepareWrite(pos, 4)) StoreLittleEndian(data + pos, v, 4);
}

// Writes at most size bytes including the terminator. A null string leaves the destination
// untouched, so the caller cannot rely on a terminator in that case.
void VMString::CopyTo(char* destination, int32_t size) const
{
    if (IsNull() || !destination || size <= 0) return;
    if (length < size) {
        if (length > 0) memcpy(destination, data, static_cast<size_t>(length));
        destination[length] = 0;
        return;
    }
    // Walk whole characters so that the cut never leaves a lone lead byte.
    int32_t n = 0;
    // One byte is reserved for the terminator. With size 4 and "ab" followed by a two-byte
    // character, n stops at 2, since 2 + 2 exceeds 3.
    while (n < size - 1) {
        const int32_t step = IsDoubleByteAt(data, length, n) ? 2 : 1;
        if (n + step > size - 1) break;
        n += step;
    }
    if (n > 0) memcpy(destination, data, static_cast<size_t>(n));
    destination[n] = 0;
}

// ---------------------------------------------------------------------------
// Appending
// ---------------------------------------------------------------------------

void VMString::AppendBytes(const char* bytes, int32_t count, int32_t sourceOffset)
{
    if (count < 0) return;
    const char* source = bytes ? bytes + sourceOffset : nullptr;
    // The source may be this string's own text, as when a string is appended to itself. The guard
    // therefore has to stand before SetLength, which can move or replace the buffer.
    SourceGuard guard(buffer, source);
    const int32_t old = length;
    if (!FitsLength(static_cast<int64_t>(old) + count)) return;
    if (!SetLength(old + count, 0, false)) return;
    if (source && count > 0) memcpy(data + old, source, static_cast<size_t>(count));
}

void VMString::AppendFill(char c, int32_t n)
{
    if (n <= 0) return;
    const int32_t old = length;
    if (!FitsLength(static_cast<int64_t>(old) + n)) return;
    if (!SetLength(old + n, 0, false)) return;
    memset(data + old, static_cast<uint8_t>(c), static_cast<size_t>(n));
}

void VMString::AppendChar(char c)
{
    AppendFill(c, 1);
}

void VMString::AppendUInt16(uint16_t v)
{
    char bytes[2];
    StoreLittleEndian(bytes, v, 2);
    AppendBytes(bytes, 2);
}

void VMString::AppendInt32(int32_t v)
{
    AppendUInt32(static_cast<uint32_t>(v));
}

void VMString::AppendUInt32(uint32_t v)
{
    char bytes[4];
    StoreLittleEndian(bytes, v, 4);
    AppendBytes(bytes, 4);
}

void VMString::AppendText(const char* text)
{
    AppendBytes(text, TextLength(text));
}

void VMString::AppendString(const VMString* other)
{
    // Another string without a buffer adds nothing. A null string simply takes a view of the
    // other, saving the copy until one of them is changed.
    if (!other || !other->buffer) return;
    if (IsNull()) {
        AssignView(other, 0, -1);
        return;
    }
    AppendBytes(other->data, other->length);
}

void VMString::AppendMid(const VMString* other, int32_t start, int32_t count)
{
    if (!other || !other->buffer || start < 0 || start >= other->length) return;
    const int32_t rest = other->length - start;
    const int32_t n = (count < 0 || count > rest) ? rest : count;
    if (IsNull()) {
        AssignView(other, start, n);
        return;
    }
    AppendBytes(other->data + start, n);
}

// Puts tabs in front of each line of the source that is not empty. The first pass counts those
// lines so that the string grows once; the second writes. Both passes must use the same rule for
// line starts, or the text would not fill the new length exactly.
void VMString::AppendIndented(int32_t tabs, const char* bytes, int32_t count, int32_t sourceOffset)
{
    if (!bytes || count <= 0) return;
    if (tabs < 0) tabs = 0;
    const char* source = bytes + sourceOffset;
    int64_t lines = 0;
    bool lineStart = true;
    for (int32_t i = 0; i < count; ++i) {
        if (source[i] == '\n') {
            lineStart = true;
        } else if (lineStart) {
            ++lines;
            lineStart = false;
        }
    }
    // For "a\n\nb" with 2 tabs, count is 4 and lines is 2, so 8 bytes are added; the empty line
    // gets no tabs. The product is formed in 64 bits, where it cannot overflow.
    const int64_t grown = static_cast<int64_t>(length) + count + lines * tabs;
    if (!FitsLength(grown)) return;
    SourceGuard guard(buffer, source);
    const int32_t old = length;
    if (!SetLength(static_cast<int32_t>(grown), 0, false)) return;
    char* out = data + old;
    // The first piece is indented even if the existing text does not end with a line end.
    lineStart = true;
    for (int32_t i = 0; i < count; ++i) {
        const char b = source[i];
        if (b == '\n') {
            lineStart = true;
        } else if (lineStart) {
            memset(out, '\t', static_cast<size_t>(tabs));
            out += tabs;
            lineStart = false;
        }
        *out++ = b;
    }
}

void VMString::AppendIndentedText(int32_t tabs, const char* text)
{
    AppendIndented(tabs, text, TextLength(text));
}

void VMString::AppendIndentedString(int32_t tabs, const VMString* other)
{
    if (!other) return;
    AppendIndented(tabs, other->data, other->length);
}

// ---------------------------------------------------------------------------
// Assignment from two parts
// ---------------------------------------------------------------------------

void VMString::AssignBytesAndChar(const char* bytes, int32_t count, char c, int32_t sourceOffset)
{
    if (count < 0) count = 0;
    // Reserves the place of the extra character before the length is used in 32 bits.
    if (!FitsLength(static_cast<int64_t>(count) + 1)) return;
    const char* source = bytes ? bytes + sourceOffset : nullptr;
    // The source may lie in the text being replaced, so it is guarded before the buffer is
    // resized.
    SourceGuard guard(buffer, source);
    if (!SetLength(count + 1, 0, false)) return;
    if (source && count > 0) memcpy(data, source, static_cast<size_t>(count));
    data[count] = c;
}

void VMString::AssignTextAndChar(const char* text, char c)
{
    AssignBytesAndChar(text, TextLength(text), c);
}

void VMString::AssignStringAndChar(const VMString* other, char c)
{
    if (!other) return;
    AssignBytesAndChar(other->data, other->length, c);
}

void VMString::AssignConcatBytes(const char* first, int32_t firstCount, const char* second, int32_t secondCount,
                                 int32_t firstOffset, int32_t secondOffset)
{
    if (firstCount < 0) firstCount = 0;
    if (secondCount < 0) secondCount = 0;
    if (!FitsLength(static_cast<int64_t>(firstCount) + secondCount)) return;
    const char* a = first ? first + firstOffset : nullptr;
    const char* b = second ? second + secondOffset : nullptr;
    // Either part may come from this string, as in s = a + s, so both are guarded before
    // SetLength.
    SourceGuard guardA(buffer, a);
    SourceGuard guardB(buffer, b);
    if (!SetLength(firstCount + secondCount, 0, false)) return;
    if (a && firstCount > 0) memcpy(data, a, static_cast<size_t>(firstCount));
    if (b && secondCount > 0) memcpy(data + firstCount, b, static_cast<size_t>(secondCount));
}

void VMString::AssignConcatText(const char* first, const char* second)
{
    AssignConcatBytes(first, TextLength(first), second, TextLength(second));
}

void VMString::AssignConcatStringText(const VMString* first, const char* second)
{
    // Two missing parts leave the string unchanged instead of clearing it. With one part missing
    // the other is taken alone, and a string part is then shared rather than copied.
    if (!first && !second) return;
    if (!first) {
        SetText(second, 0, nullptr);
    } else if (!second) {
        AssignView(first, 0, -1);
    } else {
        AssignConcatBytes(first->data, first->length, second, TextLength(second));
    }
}

void VMString::AssignConcatTextString(const char* first, const VMString* second)
{
    if (!first && !second) return;
    if (!second) {
        SetText(first, 0, nullptr);
    } else if (!first) {
        AssignView(second, 0, -1);
    } else {
        AssignConcatBytes(first, TextLength(first), second->data, second->length);
    }
}

void VMString::AssignConcatStrings(const VMString* first, const VMString* second)
{
    if (!first && !second) return;
    if (!first) {
        AssignView(second, 0, -1);
    } else if (!second) {
        AssignView(first, 0, -1);
    } else {
        AssignConcatBytes(first->data, first->length, second->data, second->length);
    }
}

// ---------------------------------------------------------------------------
// Insertion
// ---------------------------------------------------------------------------

bool VMString::InsertRaw(int32_t pos, const char* source, char fill, int32_t n)
{
    if (pos < 0 || n <= 0) return false;
    const int32_t old = length;
    // A position past the end is allowed and the gap is filled with zeros: length 3, pos 5 and n 2
    // give length 7, with bytes 3 and 4 zero.
    const int64_t grown = static_cast<int64_t>(n) + (pos > old ? pos : old);
    if (!FitsLength(grown)) return false;
    const int32_t newLength = static_cast<int32_t>(grown);
    SourceGuard guard(buffer, source);
    // Works in place only if the buffer is unshared and large enough, so that the tail is moved
    // once. Otherwise the parts are laid out directly in a new buffer.
    if (base && IsUnique() && buffer->capacity >= TQStringBuffer::CapacityFor(newLength)) {
        if (!SetLength(newLength, 0, false)) return false;
        if (pos < old) {
            // The tail moves before the new bytes are written, which would overwrite it. SetLength
            // may have changed data, so positions are taken relative to it again.
            memmove(data + pos + n, data + pos, static_cast<size_t>(old - pos));
        } else if (pos > old) {
            memset(data + old, 0, static_cast<size_t>(pos - old));
        }
    } else {
        TQStringBuffer* b = NewBuffer(newLength, 0, buffer ? buffer->heap : nullptr);
        if (!b) return false;
        const int32_t before = pos < old ? pos : old;
        if (before > 0) memcpy(b->chars, data, static_cast<size_t>(before));
        if (pos > old) memset(b->chars + old, 0, static_cast<size_t>(pos - old));
        if (pos < old) memcpy(b->chars + pos + n, data + pos, static_cast<size_t>(old - pos));
        if (source) memcpy(b->chars + pos, source, static_cast<size_t>(n));
        else memset(b->chars + pos, static_cast<uint8_t>(fill), static_cast<size_t>(n));
        // The old text and the source have been copied by now, so the old buffer may go.
        Reset(b, 0, newLength);
        return true;
    }
    if (source) memcpy(data + pos, source, static_cast<size_t>(n));
    else memset(data + pos, static_cast<uint8_t>(fill), static_cast<size_t>(n));
    return true;
}

void VMString::InsertFill(int32_t pos, char c, int32_t n)
{
    InsertRaw(pos, nullptr, c, n);
}

void VMString::InsertChar(int32_t pos, char c)
{
    InsertRaw(pos, nullptr, c, 1);
}

void VMString::InsertUInt16(int32_t pos, uint16_t v)
{
    // Opens a gap of zeros first and then stores the value there. The order matters because
    // InsertRaw may replace the buffer that data points into.
    if (InsertRaw(pos, nullptr, 0, 2)) StoreLittleEndian(data + pos, v, 2);
}

void VMString::InsertInt32(int32_t pos, int32_t v)
{
    InsertUInt32(pos, static_cast<uint32_t>(v));
}

void VMString::InsertUInt32(int32_t pos, uint32_t v)
{
    if (InsertRaw(pos, nullptr, 0, 4)) StoreLittleEndian(data + pos, v, 4);
}

void VMString::InsertBytes(int32_t pos, const char* bytes, int32_t n, int32_t sourceOffset)
{
    if (!bytes) return;
    InsertRaw(pos, bytes + sourceOffset, 0, n);
}

void VMString::InsertText(int32_t pos, const char* text)
{
    if (!text) return;
    InsertBytes(pos, text, TextLength(text));
}

void VMString::InsertString(int32_t pos, const VMString* other)
{
    if (pos < 0 || !other) return;
    // Inserting into a null string at 0 is plain assignment, so the buffer is shared.
    if (pos == 0 && IsNull()) {
        AssignView(other, 0, -1);
        return;
    }
    InsertBytes(pos, other->data, other->length);
}

void VMString::InsertBytesAtLine(int32_t line, const char* bytes, int32_t n, int32_t sourceOffset)
{
    if (IsNull() || length == 0 || line < 1) return;
    int32_t start = 0;
    // FindLine moves start to the beginning of the line, and the bytes go in front of it. A line
    // without a line end is not found, and then nothing is inserted.
    if (FindLine(&start, line) < 0) return;
    InsertBytes(start, bytes, n, sourceOffset);
}

void VMString::InsertTextAtLine(int32_t line, const char* text)
{
    if (!text) return;
    InsertBytesAtLine(line, text, TextLength(text));
}

void VMString::InsertStringAtLine(int32_t line, const VMString* other)
{
    if (!other) return;
    InsertBytesAtLine(line, other->data, other->length);
}

// ---------------------------------------------------------------------------
// Overwriting and erasing
// ---------------------------------------------------------------------------

void VMString::OverwriteBytes(int32_t pos, const char* bytes, int32_t n, int32_t sourceOffset)
{
    if (pos < 0 || !bytes || IsNull() || pos >= length || n <= 0) return;
    const char* source = bytes + sourceOffset;
    SourceGuard guard(buffer, source);
    if (!MakeUnique()) return;
    // Overwriting does not lengthen the string: with length 5 and pos 3, two bytes at most are
    // written and the rest of the source is dropped.
    const int32_t m = n < length - pos ? n : length - pos;
    memmove(data + pos, source, static_cast<size_t>(m));
}

void VMString::OverwriteText(int32_t pos, const char* text)
{
    OverwriteBytes(pos, text, TextLength(text));
}

void VMString::OverwriteString(int32_t pos, const VMString* other)
{
    if (!other) return;
    OverwriteBytes(pos, other->data, other->length);
}

void VMString::Erase(int32_t pos, int32_t count)
{
    if (IsNull() || pos < 0 || count <= 0 || pos >= length) return;
    if (count > length - pos) count = length - pos;
    const int32_t newLength = length - count;
    const int32_t tail = length - pos - count;
    // The text is closed up in place if the buffer is unshared and roomy enough; otherwise the two
    // remaining parts go to a new buffer and other holders keep the old text.
    if (IsUnique() && buffer->capacity >= TQStringBuffer::CapacityFor(newLength)) {
        memmove(data + pos, data + pos + count, static_cast<size_t>(tail));
        ShrinkInPlace(newLength);
        return;
    }
    TQStringBuffer* b = NewBuffer(newLength, 0, buffer->heap);
    if (!b) return;
    if (pos > 0) memcpy(b->chars, data, static_cast<size_t>(pos));
    if (tail > 0) memcpy(b->chars + pos, data + pos + count, static_cast<size_t>(tail));
    Reset(b, 0, newLength);
}

// ---------------------------------------------------------------------------
// Replacement and case
// ---------------------------------------------------------------------------

void VMString::ReplaceChars(const char* set, char c)
{
    if (IsNull()) return;
    bool unique = false;
    int32_t i = 0;
    while (i < length) {
        if (IsDoubleByteAt(data, length, i)) {
            i += 2;
            continue;
        }
        if (InSetOrZero(ByteAt(data, i), set)) {
            if (!unique) {
                // Copies at the first hit, so a string without any character of the set stays
                // shared.
                if (!MakeUnique()) return;
                unique = true;
            }
            data[i] = c;
        }
        ++i;
    }
}

void VMString::ReplaceCharsWithString(const char* set, const VMString* other)
{
    if (IsNull() || length == 0 || !other || other->length <= 0) return;
    // Replacing a string's characters by its own text: work from a view of
    // the text as it was (the view keeps the old buffer alive).
    VMString* held = other == this ? Duplicate() : nullptr;
    const VMString* replacement = held ? held : other;
    const int32_t m = replacement->length;
    int32_t i = 0;
    while (i < length) {
        if (IsDoubleByteAt(data, length, i)) {
            i += 2;
            continue;
        }
        if (!InSetOrZero(ByteAt(data, i), set)) {
            ++i;
            continue;
        }
        // The replaced character makes up one of the m bytes, so just m - 1 are inserted.
        // Replacing "," in "a,b" by "--" first gives "a ,b", then "a--b".
        const bool ready = m > 1 ? InsertRaw(i, nullptr, ' ', m - 1) : MakeUnique();
        // If memory runs out, the replacements made so far stay and the text remains consistent.
        if (!ready) break;
        memcpy(data + i, replacement->data, static_cast<size_t>(m));
        // Continues behind the inserted text, so a replacement that itself contains characters of
        // the set does not loop.
        i += m;
    }
    if (held) held->Release();
}

void VMString::ReplaceLineBytes(int32_t line, const char* bytes, int32_t n, int32_t sourceOffset)
{
    if (IsNull() || length == 0 || line < 1) return;
    int32_t start = 0;
    const int32_t end = FindLine(&start, line);
    if (end < 0) return;
    const char* source = bytes ? bytes + sourceOffset : nullptr;
    SourceGuard guard(buffer, source);
    Erase(start, end - start);
    if (source) InsertRaw(start, source, 0, n);
}

void VMString::ReplaceLineText(int32_t line, const char* text)
{
    ReplaceLineBytes(line, text, TextLength(text));
}

void VMString::ReplaceLineString(int32_t line, const VMString* other)
{
    if (other) {
        ReplaceLineBytes(line, other->data, other->length);
    } else {
        ReplaceLineBytes(line, nullptr, 0);
    }
}

void VMString::ToLower()
{
    ChangeCase(this, false);
}

void VMString::ToUpper()
{
    ChangeCase(this, true);
}

// ---------------------------------------------------------------------------
// Substrings and trims
// ---------------------------------------------------------------------------

VMString* VMString::MidCopy(int32_t pos, int32_t count) const
{
    VMString* s = new VMString;
    // Ranges outside the text answer a new null string, not a null pointer, so the caller has an
    // object to release in either case.
    if (!buffer || pos < 0 || pos >= length || count <= 0) return s;
    if (count > length - pos) count = length - pos;
    // The copy has its own buffer on the same heap and does not keep the original alive, unlike
    // Mid.
    if (s->Allocate(count, 0, buffer->heap)) memcpy(s->data, data + pos, static_cast<size_t>(count));
    return s;
}

VMString* VMString::LeftCopy(int32_t count) const
{
    return MidCopy(0, count);
}

VMString* VMString::TailCopy(int32_t pos) const
{
    return MidCopy(pos, length - pos);
}

VMString* VMString::TrimmedCopy(const char* set, int32_t* skipped) const
{
    if (IsNull() || length == 0) return new VMString;
    int32_t start, end;
    TrimBounds(data, length, set ? set : kBlankTab, &start, &end);
    // With nothing to trim, the result shares the buffer even in this copying variant, and skipped
    // stays untouched.
    if (start == 0 && end == length) return Duplicate();
    // Added to, not set, so a caller can carry a running position in a larger text through several
    // trims.
    if (skipped) *skipped += start;
    return MidCopy(start, end - start);
}

VMString* VMString::TrimmedCopyWhitespace(int32_t* skipped) const
{
    return TrimmedCopy(kWhitespace, skipped);
}

VMString* VMString::Mid(int32_t pos, int32_t count) const
{
    VMString* s = new VMString;
    if (!buffer || pos < 0 || pos >= length || count <= 0) return s;
    // Shares the buffer, which is cheap but keeps the whole original block alive as long as the
    // piece exists.
    s->AssignView(this, pos, count);
    return s;
}

VMString* VMString::Left(int32_t count) const
{
    return Mid(0, count);
}

VMString* VMString::Tail(int32_t pos) const
{
    return Mid(pos, length - pos);
}

VMString* VMString::Trimmed(const char* set, int32_t* skipped) const
{
    if (IsNull() || length == 0) return new VMString;
    int32_t start, end;
    TrimBounds(data, length, set ? set : kBlankTab, &start, &end);
    if (start == 0 && end == length) return Duplicate();
    if (skipped) *skipped += start;
    return Mid(start, end - start);
}

VMString* VMString::TrimmedWhitespace(int32_t* skipped) const
{
    return Trimmed(kWhitespace, skipped);
}

void VMString::KeepRange(int32_t pos, int32_t count)
{
    if (IsNull() || pos < 0 || count <= 0 || pos >= length) {
        // An empty result makes the string null and lets go of its buffer and heap. Trimming a
        // string of blanks ends here too.
        MakeEmpty();
        return;
    }
    if (count > length - pos) count = length - pos;
    if (pos == 0 && count == length) return;
    if (IsUnique()) {
        // Moved to the start of the block, so the offset must be set to 0 before ShrinkInPlace
        // computes the buffer's length from it.
        memmove(base, data + pos, static_cast<size_t>(count));
        offset = 0;
        data = base;
        ShrinkInPlace(count);
        return;
    }
    TQStringBuffer* b = NewBuffer(count, 0, buffer->heap);
    if (!b) return;
    memcpy(b->chars, data + pos, static_cast<size_t>(count));
    Reset(b, 0, count);
}

void VMString::KeepLeft(int32_t count)
{
    KeepRange(0, count);
}

void VMString::KeepTail(int32_t pos)
{
    KeepRange(pos, length - pos);
}

void VMString::Trim(const char* set)
{
    if (IsNull()) {
        MakeEmpty();
        return;
    }
    int32_t start, end;
    TrimBounds(data, length, set ? set : kBlankTab, &start, &end);
    KeepRange(start, end - start);
}

void VMString::TrimWhitespace()
{
    Trim(kWhitespace);
}

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

int32_t VMString::FindLine(int32_t* position, int32_t line) const
{
    if (IsNull() || line < 1) return -1;
    int32_t local = 0;
    int32_t* start = position ? position : &local;
    int32_t i = *start;
    if (i < 0 || i > length) return -1;
    int32_t found = 0;
    while (i < length) {
        const uint8_t b = ByteAt(data, i);
        if (b != '\r' && b != '\n') {
            ++i;
            continue;
        }
        int32_t next = i + 1;
        // A carriage return followed by a line feed is one line end; counted separately, the pair
        // would produce an extra empty line.
        if (b == '\r' && next < length && data[next] == '\n') ++next;
        if (++found == line) return next;
        *start = next;
        // The next line begins here, and *start has just been set to the same place. It therefore
        // moves even if the wanted line is not found in the end.
        i = next;
    }
    return -1;
}
