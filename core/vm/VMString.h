// VMString: the string value of the VM value model.
//
// A reference-counted VMValue holding Shift-JIS bytes as a view (data,
// length, offset) on a shared, reference-counted TQStringBuffer, the buffer
// of TQString (TQString.h). Several strings may view one buffer at
// different offsets: Duplicate, AssignView, Mid, Left, Tail, Trimmed and
// the path parts share without copying. Every operation that writes first
// makes the buffer unique (one holder, owned memory) or builds a new one
// (copy on write); reading operations never copy, except NullTerminate.
//
// States: a null string has no buffer (IsNull tests the characters pointer
// only, so a buffer without characters that merely carries a heap also
// counts as null). All positions, counts and results are byte indices
// relative to the view's first byte. Scanning operations walk Shift-JIS
// characters from the start (or from a given position, taken to start a
// character): a lead byte (0x81-0x9F, 0xE0-0xFC) followed by another byte
// of the text is one double-byte character, whose second byte (possibly
// 0x5C, '\') never matches a single-byte character. ASCII case folding
// touches A-Z and a-z outside double-byte characters only.
//
// No operation reports an error: out-of-range positions, null strings and
// missing arguments (a null pointer or string is accepted everywhere) make
// an operation do nothing, a search answer -1, a read answer 0 and a
// substring operation answer an empty new string. Operations that return
// a new VMString return it with reference count 1, owned by the caller.
// A refused allocation leaves the string as it was.
//
// Arguments written "bytes" are three: a pointer, a count and an offset
// added to the pointer. Sets are zero-terminated texts of single-byte
// characters.
//
// The virtual operations are declared in the order of their slots: first
// those of VMValue that the string overrides, then its own.
#pragma once

#include <stdarg.h>
#include <stdint.h>

#include "core/TQPlatform.h"
#include "core/text/TQString.h"
#include "core/vm/VMBase.h"

// windows.h (and commdlg.h) define CompareString and GetFileTitle as
// macros for their A/W functions; the string's operations of those names
// win here. Windows code that needs the API calls CompareStringA or
// GetFileTitleA by name.
#ifdef CompareString
#undef CompareString
#endif
#ifdef GetFileTitle
#undef GetFileTitle
#endif

class TQHeap;
class VMStringArray;  // the string array (VM value arrays)

class VMString : public VMValue {
public:
    static const uint32_t kTypeId = kVMTypeIdString;

    // A null string, reference count 1.
    VMString() {}
    // Strings end through Release (OnLastRelease clears them first); a
    // string that still holds a buffer when destroyed releases it.
    ~VMString() override;

    // --- VMValue ------------------------------------------------------------

    // AssignView (other, 0, -1) unless other is this string; a null other
    // clears the string. A value that is not a string is not copied
    // (false).
    bool CopyFrom(const VMBase* other) override;
    uint32_t GetTypeId() const override;
    bool IsKindOf(uint32_t typeId) const override;
    // CompareString with other when it is a string, else with a missing one.
    int32_t Compare(const VMBase* other) const override;
    int32_t OnLastRelease(int32_t argument) override;
    bool IsScalar() const override;
    // The string itself, with one more reference.
    VMString* ToString() override;
    bool IsString() const override;
    void FromString(const VMString* text) override;

    // --- Buffer control -----------------------------------------------------

    // Releases the buffer; the string becomes null.
    virtual void Clear();
    // A new string sharing this one's buffer and view.
    virtual VMString* Duplicate() const;
    // Views min(buffer length, length) bytes from the buffer's start (a
    // negative length: all of it), holding one reference. Null: Clear.
    virtual void AttachBuffer(TQStringBuffer* source, int32_t length);
    // A new buffer with a copy of the zero-terminated text (the heap is not
    // kept); without a text but with a heap, a buffer without characters
    // that carries the heap, so that the next sizing allocates on it;
    // neither: Clear.
    virtual void SetText(const char* text, int32_t ignored, TQHeap* heap);
    // Shares other's buffer: start clamped to 0 .. other's length; count
    // bytes when they fit in other's text, else the rest. A missing other or
    // one without buffer: Clear. Safe on itself and on its own views.
    virtual void AssignView(const VMString* other, int32_t start, int32_t count);
    // A new buffer holding a copy of the bytes (capacity 0: by the rule;
    // negative: borrow the memory, never freed or written; the heap is
    // kept). Null bytes: Clear.
    virtual void AssignBytes(const char* bytes, int32_t length, int32_t capacity, TQHeap* heap);
    // Takes the block, without copying, as the characters of a new buffer:
    // capacity 0 means equal to the length, negative means borrowed; the
    // block must come from heap (or from TQStringBuffer::AllocBlock without
    // one). The view starts at viewOffset (clamped to the length) and ends
    // at the block's length, never past it. Null block: Clear.
    virtual void AdoptBlock(char* block, int32_t viewOffset, int32_t length, int32_t capacity, TQHeap* heap);

    // The copy-on-write core: afterwards the string views n bytes of a
    // buffer only it holds, starting with the first min(length, n) bytes of
    // the old view; bytes beyond the old length are whatever the buffer
    // holds. capacity 0 = by the rule. With keepView a shared or borrowed
    // buffer is not copied when n is below the length: only the view
    // shrinks. False (string unchanged) when n < 0 or the block is refused.
    virtual bool SetLength(int32_t n, int32_t capacity, bool keepView);
    // n zero bytes in a unique buffer on heap (the current buffer is kept
    // when it is unique and on exactly that heap).
    virtual bool Allocate(int32_t n, int32_t capacity, TQHeap* heap);
    // A unique buffer stays as it is; otherwise the view is copied into a
    // new buffer on the old heap. A null string gets a buffer without
    // characters.
    virtual bool MakeUnique();

    // --- Buffer queries -----------------------------------------------------

    // Has characters, owns them and is held by this string alone.
    virtual bool IsUnique() const;
    // The buffer has a heap and it is heap (any heap when heap is null).
    virtual bool UsesHeap(const TQHeap* heap) const;
    virtual TQHeap* GetHeap() const;
    // Moves the text onto a buffer of heap (copying it); without a buffer a
    // heap gives Allocate (0, 0, heap), null nothing.
    virtual bool SetHeap(TQHeap* heap);
    // The heap's size of the characters block; 0 without heap or characters.
    virtual int32_t GetBlockSize() const;
    virtual bool IsNull() const;
    // Same as Clear.
    virtual void MakeEmpty();
    // Makes sure a zero byte follows the view inside its buffer (copying the
    // view when needed); a null string gets an empty buffer of its own. The
    // length never changes. False when the block is refused.
    virtual bool NullTerminate();
    // NullTerminate, then the view's first byte ("" when that failed).
    virtual const char* GetCString();
    // count bytes from pos to destination + destinationOffset when pos >= 0,
    // count >= 0 and pos + count <= length; else nothing.
    virtual void CopyBytesTo(int32_t pos, int32_t count, void* destination, int32_t destinationOffset) const;

    // --- Typed access (little-endian; 0 unless wholly inside the text) ------

    virtual char GetChar(int32_t i) const;
    // The byte with a-z raised to A-Z.
    virtual char GetUpperChar(int32_t i) const;
    virtual uint8_t GetByte(int32_t i) const;
    virtual uint16_t GetUInt16(int32_t pos) const;
    virtual int32_t GetInt32(int32_t pos) const;
    virtual uint32_t GetUInt32(int32_t pos) const;
    // Writes w = 1, 1, 2, 4, 4 bytes at pos, growing the string to pos + w
    // when it is shorter (the bytes between are what the buffer holds: zero
    // in a new buffer). A negative pos writes nothing.
    virtual void SetChar(int32_t i, char c);
    virtual void SetByte(int32_t i, uint8_t b);
    virtual void SetUInt16(int32_t pos, uint16_t v);
    virtual void SetInt32(int32_t pos, int32_t v);
    virtual void SetUInt32(int32_t pos, uint32_t v);

    // Into a char array of size bytes, zero-terminated: the whole text when
    // it fits, else the longest prefix of at most size - 1 bytes that does
    // not end in the lead byte of a double-byte character. Nothing for a
    // null string, a null destination or size <= 0.
    virtual void CopyTo(char* destination, int32_t size) const;

    // --- Formatting (VMStringFormat.cpp) ------------------------------------

    // The text becomes the formatted text; a bad format leaves the string
    // null. See FormatToBuffer for the conversions (its length table is not
    // printf's, so the compiler's format check is not applied).
    virtual void FormatV(const char* format, va_list args);
    virtual void Format(const char* format, ...);

    // --- Appending ----------------------------------------------------------

    // Grows by count and copies the bytes behind the old text; a null
    // pointer only lengthens (AppendText (null) only makes the buffer
    // unique). Nothing for a negative count.
    virtual void AppendBytes(const char* bytes, int32_t count, int32_t sourceOffset = 0);
    // n bytes c; nothing for n <= 0.
    virtual void AppendFill(char c, int32_t n);
    virtual void AppendChar(char c);
    virtual void AppendUInt16(uint16_t v);
    virtual void AppendInt32(int32_t v);
    virtual void AppendUInt32(uint32_t v);
    virtual void AppendText(const char* text);
    // A null string becomes a shared view of other; nothing for a missing
    // other or one without buffer.
    virtual void AppendString(const VMString* other);
    // other's bytes from start for count (negative or too long: to the end);
    // nothing when start is outside other's text.
    virtual void AppendMid(const VMString* other, int32_t start, int32_t count);
    // Copies the bytes with tabs TAB bytes before the first byte of every
    // non-empty line (lines end at LF; CR is an ordinary byte).
    virtual void AppendIndented(int32_t tabs, const char* bytes, int32_t count, int32_t sourceOffset = 0);
    virtual void AppendIndentedText(int32_t tabs, const char* text);
    virtual void AppendIndentedString(int32_t tabs, const VMString* other);

    // --- Assignment from two parts ------------------------------------------

    // The bytes followed by c (a null pointer leaves its part as the buffer
    // holds it).
    virtual void AssignBytesAndChar(const char* bytes, int32_t count, char c, int32_t sourceOffset = 0);
    virtual void AssignTextAndChar(const char* text, char c);
    // Nothing for a missing other.
    virtual void AssignStringAndChar(const VMString* other, char c);
    virtual void AssignConcatBytes(const char* first, int32_t firstCount, const char* second, int32_t secondCount,
                                   int32_t firstOffset = 0, int32_t secondOffset = 0);
    virtual void AssignConcatText(const char* first, const char* second);
    // With a string operand missing, the result is the other operand alone
    // (a string shared as a view, a text copied); both missing: unchanged.
    virtual void AssignConcatStringText(const VMString* first, const char* second);
    virtual void AssignConcatTextString(const char* first, const VMString* second);
    virtual void AssignConcatStrings(const VMString* first, const VMString* second);

    // --- Insertion ----------------------------------------------------------

    // n bytes at pos; a pos beyond the end pads with zero bytes up to it.
    // Nothing for pos < 0 or n <= 0.
    virtual void InsertFill(int32_t pos, char c, int32_t n);
    virtual void InsertChar(int32_t pos, char c);
    virtual void InsertUInt16(int32_t pos, uint16_t v);
    virtual void InsertInt32(int32_t pos, int32_t v);
    virtual void InsertUInt32(int32_t pos, uint32_t v);
    virtual void InsertBytes(int32_t pos, const char* bytes, int32_t n, int32_t sourceOffset = 0);
    virtual void InsertText(int32_t pos, const char* text);
    // At pos 0 of a null string: a shared view of other.
    virtual void InsertString(int32_t pos, const VMString* other);
    // At the start of line `line` (one-based, as FindLine counts); nothing
    // for a null or empty string or when the line is not found.
    virtual void InsertBytesAtLine(int32_t line, const char* bytes, int32_t n, int32_t sourceOffset = 0);
    virtual void InsertTextAtLine(int32_t line, const char* text);
    virtual void InsertStringAtLine(int32_t line, const VMString* other);

    // --- Overwriting and erasing --------------------------------------------

    // min(n, length - pos) bytes at pos; never grows. Nothing when pos is
    // outside the text.
    virtual void OverwriteBytes(int32_t pos, const char* bytes, int32_t n, int32_t sourceOffset = 0);
    virtual void OverwriteText(int32_t pos, const char* text);
    virtual void OverwriteString(int32_t pos, const VMString* other);
    // Removes count bytes at pos (cut to the end).
    virtual void Erase(int32_t pos, int32_t count);

    // --- Replacement --------------------------------------------------------

    // Every single-byte character in set (a zero byte is a member of every
    // set) becomes c.
    virtual void ReplaceChars(const char* set, char c);
    // Every such character becomes other's text.
    virtual void ReplaceCharsWithString(const char* set, const VMString* other);
    // Line `line` with its break becomes the bytes.
    virtual void ReplaceLineBytes(int32_t line, const char* bytes, int32_t n, int32_t sourceOffset = 0);
    virtual void ReplaceLineText(int32_t line, const char* text);
    virtual void ReplaceLineString(int32_t line, const VMString* other);

    // Backslash escapes, in place (VMStringFormat.cpp): \" \' \0 \\ \b \f
    // \n \r \t \v; any other backslash stays.
    virtual void Unescape();
    // Only \' and \" lose their backslash.
    virtual void UnescapeQuotes();

    virtual void ToLower();
    virtual void ToUpper();

    // --- Substrings ---------------------------------------------------------

    // New strings with their own copy (on this string's heap). Empty when
    // pos is outside the text or count <= 0; count is cut to the end.
    virtual VMString* MidCopy(int32_t pos, int32_t count) const;
    virtual VMString* LeftCopy(int32_t count) const;
    virtual VMString* TailCopy(int32_t pos) const;
    // Without trailing, then leading bytes of set (null: " \t"; the
    // Whitespace forms " \n\r\t"); skipped (when given) grows by the
    // leading bytes removed. Nothing removed: a string sharing the view.
    virtual VMString* TrimmedCopy(const char* set, int32_t* skipped) const;
    virtual VMString* TrimmedCopyWhitespace(int32_t* skipped) const;
    // The same ranges as new strings sharing this string's buffer.
    virtual VMString* Mid(int32_t pos, int32_t count) const;
    virtual VMString* Left(int32_t count) const;
    virtual VMString* Tail(int32_t pos) const;
    virtual VMString* Trimmed(const char* set, int32_t* skipped) const;
    virtual VMString* TrimmedWhitespace(int32_t* skipped) const;
    // The same cuts in place. A range outside the text, or nothing left,
    // makes the string null.
    virtual void KeepRange(int32_t pos, int32_t count);
    virtual void KeepLeft(int32_t count);
    virtual void KeepTail(int32_t pos);
    virtual void Trim(const char* set);
    virtual void TrimWhitespace();

    // Fields at the separator (a byte, or lead byte * 256 + second byte for
    // a double-byte character) into array as shared views; answers 1 + the
    // number of separators (0 for a null string). Defined with the string
    // array (VMStringSplit.cpp).
    virtual int32_t Split(VMStringArray* array, uint32_t separator) const;

    // --- Search (VMStringSearch.cpp) ----------------------------------------

    // From `from` on, the first single-byte character c (any of set); -1
    // when none, for a null string or from outside the text.
    virtual int32_t FindChar(char c, int32_t from) const;
    virtual int32_t FindAnyOf(const char* set, int32_t from) const;
    // The last match among the characters that start at or before upTo
    // (negative: the last index); -1 when upTo >= length.
    virtual int32_t FindLastChar(char c, int32_t upTo) const;
    virtual int32_t FindLastAnyOf(const char* set, int32_t upTo) const;
    // The first character from `from` that is double-byte or not c (not in
    // set).
    virtual int32_t FindCharNot(char c, int32_t from) const;
    virtual int32_t FindNotAnyOf(const char* set, int32_t from) const;

    // --- Comparison (VMStringSearch.cpp) ------------------------------------
    // 0 when equal; otherwise +-k with k the one-based position of the first
    // differing byte (unsigned), negative when this string's byte is the
    // smaller; a proper prefix is smaller at (its length + 1). A missing
    // operand or a null string counts as empty. NoCase: A-Z equal a-z, the
    // raw bytes order unequal ones (no Shift-JIS handling). Order*: -1, 0,
    // 1.

    virtual int32_t CompareBytes(const char* bytes, int32_t count, int32_t sourceOffset = 0) const;
    virtual int32_t CompareText(const char* text) const;
    virtual int32_t CompareString(const VMString* other) const;
    virtual int32_t CompareBytesNoCase(const char* bytes, int32_t count, int32_t sourceOffset = 0) const;
    virtual int32_t CompareTextNoCase(const char* text) const;
    virtual int32_t CompareStringNoCase(const VMString* other) const;
    virtual int32_t OrderBytesNoCase(const char* bytes, int32_t count, int32_t sourceOffset = 0) const;
    virtual int32_t OrderTextNoCase(const char* text) const;
    virtual int32_t OrderStringNoCase(const VMString* other) const;
    // At most count bytes of this string from `from` against the operand;
    // -1 for from < 0 or from >= length.
    virtual int32_t CompareTextN(const char* text, int32_t count, int32_t from) const;
    virtual int32_t CompareStringN(const VMString* other, int32_t count, int32_t from) const;
    virtual int32_t CompareTextNNoCase(const char* text, int32_t count, int32_t from) const;
    virtual int32_t CompareStringNNoCase(const VMString* other, int32_t count, int32_t from) const;

    // 1 for a lead byte starting a double-byte character, -1 for its second
    // byte, 0 for a single-byte character or outside the text.
    virtual int32_t GetByteKind(int32_t i) const;
    // The byte at i is c and is not the second byte of a character.
    virtual bool IsCharAt(int32_t i, char c) const;

    // False for a null string or a missing operand; an empty operand always
    // matches.
    virtual bool StartsWithBytes(const char* bytes, int32_t count, int32_t sourceOffset = 0) const;
    virtual bool StartsWithText(const char* text) const;
    virtual bool StartsWithString(const VMString* other) const;
    virtual bool StartsWithBytesNoCase(const char* bytes, int32_t count, int32_t sourceOffset = 0) const;
    virtual bool StartsWithTextNoCase(const char* text) const;
    virtual bool StartsWithStringNoCase(const VMString* other) const;
    virtual bool EndsWithBytes(const char* bytes, int32_t count, int32_t sourceOffset = 0) const;
    virtual bool EndsWithText(const char* text) const;
    virtual bool EndsWithString(const VMString* other) const;
    virtual bool EndsWithBytesNoCase(const char* bytes, int32_t count, int32_t sourceOffset = 0) const;
    virtual bool EndsWithTextNoCase(const char* text) const;
    virtual bool EndsWithStringNoCase(const VMString* other) const;

    // Wildcard search from `from`: '?' matches any one character (a whole
    // double-byte character; the NoCase forms work byte by byte). Answers
    // the match's first index, or with returnEnd that index plus the
    // pattern's length in bytes; -1 when nothing matches.
    virtual int32_t FindPatternBytes(const char* pattern, int32_t patternCount, bool returnEnd, int32_t from,
                                     int32_t patternOffset = 0) const;
    virtual int32_t FindPatternText(const char* pattern, bool returnEnd, int32_t from) const;
    virtual int32_t FindPatternString(const VMString* pattern, bool returnEnd, int32_t from) const;
    virtual int32_t FindPatternBytesNoCase(const char* pattern, int32_t patternCount, bool returnEnd, int32_t from,
                                           int32_t patternOffset = 0) const;
    virtual int32_t FindPatternTextNoCase(const char* pattern, bool returnEnd, int32_t from) const;
    virtual int32_t FindPatternStringNoCase(const VMString* pattern, bool returnEnd, int32_t from) const;

    // Line breaks are CR LF, a lone CR or a lone LF. Walking from *position,
    // every break before the line-th moves *position to the start of the
    // next line; the answer is the index after the line-th break (so the
    // line runs from *position to the answer). -1 for a null string, line <
    // 1, or fewer breaks (a last line without a break is not found).
    virtual int32_t FindLine(int32_t* position, int32_t line) const;

    // --- Number conversion (VMStringFormat.cpp) -----------------------------
    // status (when given): 0 converted, 1 no text, 2 too many digits or a
    // failed floating-point reading, 3 a byte that is not a digit, 4 out of
    // the target's range. The default is returned whenever status is not 0.
    // viaFloat: after a failed digit reading, read the text as a double and
    // cut it toward zero.

    virtual int8_t AsInt8(int8_t defaultValue, int32_t* status, bool viaFloat);
    virtual uint8_t AsUInt8(uint8_t defaultValue, int32_t* status, bool viaFloat);
    virtual int16_t AsInt16(int16_t defaultValue, int32_t* status, bool viaFloat);
    virtual uint16_t AsUInt16(uint16_t defaultValue, int32_t* status, bool viaFloat);
    virtual int32_t AsInt32(int32_t defaultValue, int32_t* status, bool viaFloat);
    virtual uint32_t AsUInt32(uint32_t defaultValue, int32_t* status, bool viaFloat);
    virtual int64_t AsInt64(int64_t defaultValue, int32_t* status, bool viaFloat);
    virtual uint64_t AsUInt64(uint64_t defaultValue, int32_t* status, bool viaFloat);
    virtual float AsFloat(float defaultValue, int32_t* status);
    virtual double AsDouble(double defaultValue, int32_t* status);

    // --- Path parts (VMStringSearch.cpp) ------------------------------------
    // slash: the separator is '/', else '\'. The results share this string's
    // buffer.

    // The file name without its extension.
    virtual VMString* GetFileTitle(bool slash) const;
    // The text after the last '.' of the last path component; empty when
    // that component has no '.' (an extension never holds '\' or '/').
    virtual VMString* GetExtension() const;
    virtual VMString* GetDirectoryWithSeparator(bool slash) const;
    virtual VMString* GetDirectory(bool slash) const;

    // --- Hashing and the cipher pair (VMStringFormat.cpp) -------------------

    // CRC-32 of the text with A-Z folded to a-z outside double-byte
    // characters; 0 for a null or empty string.
    virtual uint32_t HashNoCase() const;
    // Up to the first three bytes as an int32, the first one highest; ASCII
    // capitals folded except inside double-byte characters.
    virtual int32_t PackKey() const;
    // The optionally signed decimal (at most 10 digits, no overflow) that
    // fills the rest of a text starting with prefix; else 0.
    virtual int32_t ParseNumberAfterPrefix(const char* prefix) const;
    // Blowfish (ECB, key limited to 56 bytes) with padding to a multiple of
    // 8 (1 to 8 bytes, each the padding count with countPadding, else zero).
    // A new string; empty for an empty text or a null key.
    virtual VMString* Encrypt(VMString* key, bool bigEndian, bool countPadding) const;
    // The reverse; null when the padding is wrong (or the key is null).
    virtual VMString* Decrypt(VMString* key, bool bigEndian, bool countPadding) const;

    // --- The view (read directly by callers) --------------------------------

    char* data = nullptr;             // base + offset; null without buffer characters
    char* base = nullptr;             // the buffer's characters, taken when attached
    int32_t length = 0;               // bytes in the view
    int32_t offset = 0;               // index in the buffer of the view's first byte
    TQStringBuffer* buffer = nullptr; // one reference held

private:
    // Replaces the held buffer with b (already referenced by this string)
    // and views length bytes at offset; the old buffer is released last.
    void Reset(TQStringBuffer* b, int32_t viewOffset, int32_t viewLength);
    // InsertFill and InsertBytes: n bytes at pos, from source or all fill.
    bool InsertRaw(int32_t pos, const char* source, char fill, int32_t n);
    // Copies the view into a new buffer on heap sized for newLength (the
    // first min(length, newLength) bytes) and views it whole.
    bool CopyToNewBuffer(int32_t newLength, TQHeap* heap);
    // Makes w bytes at pos writable: unique buffer, grown to pos + w when
    // shorter. False for pos < 0 or a refused block.
    bool PrepareWrite(int32_t pos, int32_t w);
    // Shrinks a unique buffer's view in place to newLength bytes (the
    // buffer's length follows, with its zero bytes).
    void ShrinkInPlace(int32_t newLength);
};

// The formatter core of VMString::FormatV: writes the text and a zero into
// buffer (size bytes) and answers the bytes written without the zero; -1
// when the buffer is too small, -2 for a bad format (a double-byte character
// right after '%' or '\', or a '%' without a conversion letter before the
// end). The arguments are not consumed (the list is copied).
//
// Conversions: d i o u x X (integers; no '#' prefix), e E f F g G a A
// (doubles; a and A format as f and F; '#' keeps the point, and g gets ".0"
// when it has none), s S (char*; null gives nothing; a precision cuts
// bytes), c C (the int's low byte; 0 gives nothing), n p Z (no output; one
// pointer argument is taken so that later arguments stay in place). Flags
// ' ' (ignored) '#' '+' '-' '0'; width and precision as digits or '*' (an
// int argument; a negative width has no effect, a negative precision is
// unset). The width does not count the sign; zero padding applies to
// integers (up to the precision, or the width with '0').
//
// Argument width of the integer conversions, by the length text between the
// precision and the letter:
//     (none), h, hh, l, w, I32       32 bits (int)
//     ll, I64, j, q, L               64 bits (long long)
//     I, z, t                        pointer-sized (32 bits on i686, 64 on x86_64)
//     any other text                 32 bits
// ("l" is 32 bits as on Windows: a 32-bit argument is never read as 64.)
// The floating-point conversions take a double, or a long double with "L".
int32_t FormatToBuffer(char* buffer, int32_t size, const char* format, va_list args);

// VM strings on a stream (the VM-string operations of TQFile).
//
// count bytes into a new string sized to them (reference count 1); after a
// short read the string is empty and the read status false. A negative
// count fails the same way. The string grows with what actually arrives,
// so a huge count costs a failed read, not memory.
VMString* ReadVMString(TQFile* file, int32_t count);
// int32 length (ReadInt32, default 0), then that many bytes. A negative
// length, or one the stream cannot deliver, gives an empty string and a
// false read status.
VMString* ReadLengthVMString(TQFile* file);
// The bytes of the view; a null value writes nothing and answers true.
bool WriteVMString(TQFile* file, const VMString* value);
// int32 length, then the bytes; a null value writes the int32 0.
bool WriteLengthVMString(TQFile* file, const VMString* value);
