// The byte string of the class library.
//
// TQString is a view (pointer and length) into a shared, reference-counted
// character block, TQStringBuffer. Copies, Assign and Mid only add a
// reference; the first write (SetLength and everything built on it) gives
// the writing string a buffer of its own (copy-on-write). The bytes are
// Shift-JIS text (code page 932) and are never converted.
//
// TQStringBuffer also carries the UTF-16 strings (TQWideString.h) and the VM
// string; those use its capacity rule and its operations with byte lengths.
//
// A buffer may be bound to a TQHeap: its blocks then come from the heap and
// go back to it. When the heap refuses a block the operation that needed it
// answers false and leaves the string as it was.
//
// Reference counts are plain integers: strings sharing a buffer stay on one
// thread or under their owner's lock.
#pragma once

#include <stdarg.h>
#include <stdint.h>

class TQHeap;

#if defined(__GNUC__)
#if defined(__MINGW32__)
#define TQ_PRINTF_FORMAT(f, a) __attribute__((format(gnu_printf, f, a)))
#else
#define TQ_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#endif
#else
#define TQ_PRINTF_FORMAT(f, a)
#endif

// Shift-JIS lead bytes: 0x81-0x9F and 0xE0-0xFC. The byte after a lead byte
// is its second byte whatever its value (it may be 0x5C, '\').
inline bool IsShiftJisLeadByte(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The shared character block of TQString, TQWideString and the VM string.
// A plain record: one per text, created with new and deleted by Release.
struct TQStringBuffer {
    char* chars = nullptr;      // character block; null when none was allocated
    int32_t length = 0;         // text bytes
    int32_t capacity = 0;       // block bytes; -1 marks borrowed memory
    int32_t refs = 1;           // references; a new buffer starts at 1
    uint8_t noTerminator = 0;   // 1 when no zero bytes follow the text
    TQHeap* heap = nullptr;     // source of the block, or null for new[]

    // Block size for a text of n bytes: (n + 17) rounded down to 16; up to
    // 1008 that is raised to the next power of two from 16. Always leaves
    // room for two zero bytes behind the text. -1 when n is negative or the
    // size would not fit an int32.
    static int32_t CapacityFor(int32_t n);

    // A block of the given size, zero-filled, from the heap or from new[];
    // null when the allocation is refused.
    static char* AllocBlock(int32_t bytes, TQHeap* heap);
    // Gives a block back the way AllocBlock made it; null is ignored.
    static void FreeBlock(char* block, TQHeap* heap);

    bool IsBorrowed() const { return capacity < 0; }

    // Drops one reference and answers the references left. The last one
    // frees the block (unless borrowed) and deletes the record: answers 0.
    int32_t Release();

    // Replaces the block by a copy of the zero-terminated text (null counts
    // as empty), capacity by the rule, no heap, refs 1. False when the block
    // cannot be allocated; the buffer is then unchanged.
    bool SetText(const char* text);

    // Replaces the block: a negative capacity borrows `bytes` as the block
    // (nothing copied, never freed, never written behind); otherwise a new
    // block (capacity 0 or below length: by the rule) from `heap` receives a
    // copy of the bytes, followed by two zero bytes when they fit. Sets
    // length, refs 1 and heap. False (buffer unchanged) when the block cannot
    // be allocated.
    bool SetBytes(const char* bytes, int32_t length, int32_t capacity, TQHeap* heap);

    // Resizes a buffer that is new or held by one string. capacity 0 (or one
    // below length) means the rule's capacity for length. A block never
    // shrinks; a larger one receives the old block's bytes. Writes zero
    // bytes at length and length + 1 when they fit. False (buffer
    // unchanged) when the block cannot be allocated.
    bool SetLength(int32_t length, int32_t capacity);

    // Writes the two zero bytes behind the text when they fit (never behind
    // borrowed memory) and sets noTerminator accordingly.
    void WriteTerminator();
};

class TQString {
public:
    // Empty: null data, length 0, no buffer.
    TQString() {}
    // A copy of a zero-terminated text (null: no text). With a heap and no
    // text the string gets an empty buffer bound to the heap, so that its
    // blocks come from it; a given text is copied with new[] (the heap is
    // then not kept).
    TQString(const char* text, TQHeap* heap = nullptr);
    // length bytes at `bytes` (null: empty, no buffer). capacity 0 = by the
    // rule; negative = borrow the memory without copying (it must outlive
    // every string sharing it).
    TQString(const char* bytes, int32_t length, int32_t capacity);
    // Shares the source's buffer (a source without data gives an empty
    // string without buffer).
    TQString(const TQString& other);
    TQString(TQString&& other) noexcept;
    ~TQString();

    // Shares like AssignString.
    TQString& operator=(const TQString& other);
    TQString& operator=(TQString&& other) noexcept;
    // A copy of a zero-terminated text (null gives an empty string).
    TQString& operator=(const char* text);

    char* GetData() const { return data; }
    int32_t GetLength() const { return length; }
    bool IsEmpty() const { return data == nullptr || length <= 0; }

    // Makes this string a view of source's bytes from start for count bytes
    // (count < 0: to the end; start < 0 counts as 0; both clamped), sharing
    // its buffer. Safe on itself.
    TQString& Assign(const TQString& source, int32_t start, int32_t count);
    TQString& AssignString(const TQString& source) { return Assign(source, 0, -1); }

    // A view sharing the buffer from start for count bytes (clamped to the
    // end); empty when start < 0, start >= length or count <= 0.
    TQString Mid(int32_t start, int32_t count) const;

    // Takes ownership of a block allocated with new char[]: capacity 0 means
    // equal to the length, negative means borrowed (not owned). A null block
    // leaves the string empty.
    void Attach(char* block, int32_t length, int32_t capacity);

    // The copy-on-write write access: afterwards `data` is a block of at
    // least `length` bytes that only this string uses, holding the old
    // view's first min(old, new) bytes; later bytes are undefined until the
    // caller writes them. With shrinkAsView a shared buffer is not copied
    // when the shorter view still lies inside its text: only the length
    // changes. False when the heap refuses the block (or length < 0); the
    // string is then unchanged.
    bool SetLength(int32_t length, int32_t capacity = 0, bool shrinkAsView = false);

    // Gives the string an unshared, owned buffer (a copy of the view when
    // the buffer is shared, borrowed or empty). False when the block is
    // refused; the string is then unchanged.
    bool MakeUnique();

    // Appends other's bytes (a string without data takes a shared copy of
    // other). On a refused block the string stays as it was.
    TQString& Append(const TQString& other);

    // A fresh string holding both parts; a null text counts as empty.
    static TQString Concat(const TQString& first, const TQString& second);
    static TQString ConcatText(const TQString& first, const char* text);

    // 0 when equal; otherwise the one-based position of the first differing
    // byte (unsigned order), negative when this string is smaller. A proper
    // prefix is smaller at the position after its end. Null data counts as
    // empty.
    int32_t Compare(const TQString& other) const;
    // Compares count bytes of this string from offset with the start of
    // other. -1 for an offset < 0 or (when positive) not below the length.
    int32_t CompareAt(const TQString& other, int32_t count, int32_t offset) const;

    bool operator==(const TQString& other) const { return Compare(other) == 0; }
    bool operator!=(const TQString& other) const { return Compare(other) != 0; }

    // True when the byte at index is `byte` and starts a character (it is
    // not the second byte of a double-byte character).
    bool IsCharAt(int32_t index, char byte) const;

    // Makes sure a zero byte follows the view inside its buffer (copying the
    // view when needed); call before handing `data` to a C or Windows
    // function. False only when the heap refuses a block; the string then
    // stays as it was (and may lack the zero byte).
    bool NullTerminate();

    // Copies into a char array of `size` bytes, always zero-terminated and
    // never cutting a double-byte character in two.
    void CopyTo(char* target, int32_t size) const;

    // printf-style formatting into this string (C99 conversions on every
    // build); a format error leaves it empty. Answers a copy of the string.
    TQString FormatV(const char* format, va_list args);
    TQString Format(const char* format, ...) TQ_PRINTF_FORMAT(2, 3);

    // The view: first byte (null without text), byte count, shared buffer.
    // Callers read data and length directly.
    char* data = nullptr;
    int32_t length = 0;
    TQStringBuffer* buffer = nullptr;

private:
    // Replaces the held buffer with `newBuffer` (already referenced) and
    // sets the view; the old buffer is released afterwards.
    void Reset(TQStringBuffer* newBuffer, char* newData, int32_t newLength);
};

// A fresh string formatted printf-style (C99 conversions on every build:
// %lld, %llu, %zu behave the same natively and on Windows).
TQString FormatString(const char* format, ...) TQ_PRINTF_FORMAT(1, 2);

// vsnprintf with standard behaviour: at most size - 1 bytes and a zero are
// written (nothing for size 0), the answer is the full length the text
// needs, -1 on an encoding or format error.
int VFormat(char* target, int32_t size, const char* format, va_list args);
