// The UTF-16 string of the class library.
//
// TQWideString talks to the Unicode side of Windows (window titles, message
// boxes, input-method text). It holds a TQStringBuffer (TQString.h) whose
// lengths and capacity count bytes: the length in UTF-16 units is the byte
// length / 2, and the buffer's two zero bytes behind the text form one zero
// unit. Copy-on-write like TQString, but without views: data is always the
// buffer's first unit.
//
// Surrogates: a unit 0xD800-0xDBFF (high surrogate) starts a two-unit code
// point; every other unit is a code point of its own.
#pragma once

#include <stdarg.h>
#include <stdint.h>

#include "core/TQPlatform.h"
#include "core/text/TQString.h"

class TQWideString {
public:
    // Empty, without buffer.
    TQWideString() {}
    // A copy of a zero-terminated UTF-16 text; null gives an empty buffer
    // (null data).
    explicit TQWideString(const WCHAR* text);
    // Shares the source's buffer.
    TQWideString(const TQWideString& other);
    TQWideString(TQWideString&& other) noexcept;
    ~TQWideString();

    TQWideString& operator=(const TQWideString& other);
    TQWideString& operator=(TQWideString&& other) noexcept;

    // Length in UTF-16 units.
    int32_t GetLength() const { return buffer ? buffer->length / 2 : 0; }
    WCHAR* GetData() const { return data; }
    bool IsEmpty() const { return data == nullptr || GetLength() == 0; }

    // Becomes a fresh copy of the text; null gives an empty string without
    // buffer. False when the block cannot be allocated (string unchanged).
    bool Assign(const WCHAR* text);

    // The copy-on-write write access: afterwards data holds n units (n bytes
    // with inBytes) that only this string uses, keeping the old text's first
    // min(old, new) bytes. False when the block cannot be allocated (string
    // unchanged) or n < 0.
    bool SetLength(int32_t n, bool inBytes = false);

    // Empty when start < 0, count <= 0 or start >= length; the whole string
    // shares the buffer; any other part is a fresh copy (count clamped).
    TQWideString Mid(int32_t start, int32_t count) const;

    // Inserts other's units at position; a position past the end is reached
    // through zero units. Nothing for a negative position. False when a block
    // cannot be allocated (string unchanged) or position < 0.
    bool Insert(int32_t position, const TQWideString& other);
    // Deletes count units at position (clamped to the end); nothing when
    // position is outside the text, count <= 0 or there is no buffer.
    // False only when a block cannot be allocated (string unchanged).
    bool Remove(int32_t position, int32_t count);

    // Code points that start in [max(from, 0), min(to, length)); 0 when
    // from >= length or to < 0.
    int32_t CountCodePoints(int32_t from, int32_t to) const;
    // index moved by n code points (backward for negative n) without ever
    // landing between the halves of a pair; clamped to 0 and the length.
    // A negative index gives 0; an index past the end counts from the end.
    int32_t StepCodePoints(int32_t index, int32_t n) const;
    // True when the code point covering index (walking from 0) is a two-unit
    // pair; false outside the text.
    bool IsSurrogatePairAt(int32_t index) const;

    // length bytes of ANSI (code page 932) text (negative: up to the zero)
    // converted with MultiByteToWideChar; empty for an empty text or a
    // failed conversion.
    static TQWideString FromAnsi(const char* text, int32_t length);

#ifdef _WIN32
    // swprintf-style formatting into this string; answers a copy of it. A
    // format that fails for another reason than size leaves it empty. In a
    // wide format %s takes a wide string (the legacy Windows runtime rule).
    TQWideString FormatV(const WCHAR* format, va_list args);
#endif

    // The first UTF-16 unit (null without text) and the shared buffer.
    WCHAR* data = nullptr;
    TQStringBuffer* buffer = nullptr;

private:
    void Reset(TQStringBuffer* newBuffer);
};

// CompareChars (TQStringUtil.h) on 16-bit units; lengths in units.
int32_t CompareWideChars(const WCHAR* first, int32_t firstLength, const WCHAR* second, int32_t secondLength);

#ifdef _WIN32
// A fresh wide string formatted swprintf-style (%s takes a wide string).
TQWideString FormatWideString(const WCHAR* format, ...);
// The runtime's _vsnwprintf with its legacy rule: the units written, or -1
// when the text does not fit into size units (or on a format error).
int32_t VFormatWide(WCHAR* target, int32_t size, const WCHAR* format, va_list args);
#endif
