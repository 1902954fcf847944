// Free functions over byte ranges, zero-terminated texts and TQString values:
// comparison and pattern search, Shift-JIS-aware path splitting, a tokenizer,
// number parsing and formatting, CRC-32 hashing and date conversion.
//
// Shift-JIS awareness: a byte is a character of its own only when it starts
// a character (found by walking from the text's start) and is not a lead
// byte (0x81-0x9F, 0xE0-0xFC), so a second byte of 0x5C is never taken for
// '\'. Ranges are a pointer and a length; where a negative length is
// accepted it means "up to the terminating zero".
#pragma once

#include <stdint.h>

#include "core/text/TQString.h"

// ---------------------------------------------------------------------------
// Comparison and search
// ---------------------------------------------------------------------------

// 0 when equal; otherwise the one-based position of the first differing byte
// (unsigned order), negative when the first range is smaller; a proper
// prefix compares smaller at (its length + 1). A negative length counts as
// empty; a null pointer as an empty range.
int32_t CompareChars(const char* first, int32_t firstLength, const char* second, int32_t secondLength);
// As CompareChars, but an ASCII letter equals itself in the other case. The
// sign of a difference comes from the raw bytes (a against B is positive).
int32_t CompareCharsNoCase(const char* first, int32_t firstLength, const char* second, int32_t secondLength);
// The same test answering only -1, 0 or 1.
int32_t CompareCharsNoCaseSign(const char* first, int32_t firstLength, const char* second,
                               int32_t secondLength);
// CompareCharsNoCase of the two strings is 0. The context is unused; it lets
// the function serve as a comparer callback.
bool EqualsNoCase(TQString first, TQString second, void* context = nullptr);

// The first position where the pattern matches ('?' matches any byte), or
// the position just past the match with returnEnd; null when nothing
// matches, text or pattern is null, or the pattern is empty or longer than
// the text. A negative text length measures the text.
const char* FindPattern(const char* text, int32_t textLength, const char* pattern, int32_t patternLength,
                        bool returnEnd);
// The same with ASCII capitals folded to lower case on both sides.
const char* FindPatternNoCase(const char* text, int32_t textLength, const char* pattern,
                              int32_t patternLength);
// The index within the zero-terminated set of the byte at position, or -1
// when it is not in the set, is a lead byte or a second byte, or when text
// or set is null or the set empty. position must lie inside the text.
int32_t FindCharInSet(const char* text, const char* set, int32_t position);

// ---------------------------------------------------------------------------
// Text editing
// ---------------------------------------------------------------------------

// Deletes every ',' of a Shift-JIS text in place (a double-byte pair is kept
// whole), writes a zero behind the rest and answers its length. Null: 0.
int32_t RemoveCommas(char* text, int32_t length);
// The length capped for a 60-byte field: 60, or 59 when byte 59 is a lead
// byte starting a character. Null: 0.
int32_t ClampTextLength60(const char* text, int32_t length);
// The strings one after another, each followed by a zero byte, and one more
// zero byte at the end; the length counts all of them (the filter-list form
// of the common file dialogs).
TQString JoinAsMultiString(const TQString* strings, int32_t count);

// ---------------------------------------------------------------------------
// Tokenizer
// ---------------------------------------------------------------------------

// Copies the next token of text into output (at most outputSize - 1 bytes,
// always zero-terminated) and answers the position after it, or null when
// the text holds no more token. Delimiters: the zero-terminated set, or
// " \n\r\t" for null. With quotes, a token opened by '"' runs to the closing
// '"' across delimiters (the quotes are not copied; \" gives a literal '"').
// A token that starts with any other byte is taken as it stands. With
// shiftJis the byte after a lead byte is never a delimiter, '"' or '\'.
const char* ReadToken(char* output, int32_t outputSize, const char* text, const char* delimiters, bool quotes,
                      bool shiftJis);

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

// Status codes of the decimal parsers.
enum TQParseStatus {
    kParseOk = 0,
    kParseNoText = 1,
    kParseTooManyDigits = 2,
    kParseNotDigit = 3,
    kParseOutOfRange = 4,
};

// Decimal text from text + start for count bytes (negative: to the zero),
// with one optional sign. Every error answers 0 and sets *error (when given)
// to one of the codes above. ParseInt32 accepts up to 4294967295 (10 digits)
// and answers the 32-bit two's-complement value; ParseInt64 the signed
// 64-bit range (19 digits); ParseUInt64 up to 18446744073709551615 (20
// digits; '-' negates modulo 2^64).
int32_t ParseInt32(const char* text, int32_t start, int32_t count, int32_t* error = nullptr);
int64_t ParseInt64(const char* text, int32_t start, int32_t count, int32_t* error = nullptr);
uint64_t ParseUInt64(const char* text, int32_t start, int32_t count, int32_t* error = nullptr);

// Up to 8 hexadecimal digits; 0 for a longer or empty text or another byte.
int32_t ParseHex(TQString text);
// The optionally signed decimal int32 (at most 10 digits) that fills the
// rest of text after prefix; 0 when text is not longer than prefix, does not
// start with it, or the rest is not such a number.
int32_t ParseNumberAfterPrefix(TQString text, TQString prefix);

TQString FormatInt64(int64_t value);                    // "%lld"
TQString FormatUInt64(uint64_t value);                  // "%llu"
TQString FormatDouble(int32_t decimals, double value);  // "%.*f"
// "(x,y,z)", each with 4 decimals.
TQString FormatVector3(double x, double y, double z);

// ---------------------------------------------------------------------------
// Hashing
// ---------------------------------------------------------------------------

// CRC-32 (reflected polynomial 0xEDB88320, initial 0xFFFFFFFF, final
// complement) of the string's bytes.
uint32_t ComputeStringCrc32(TQString text);
// Continues a CRC-32 over text[start .. start + count) (count < 0: to the
// zero) without initial or final complement; ASCII capitals fold to lower
// case, double-byte pairs are fed unchanged.
uint32_t UpdateCrc32NoCase(uint32_t crc, const char* text, int32_t start, int32_t count);

// ---------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------

// FILETIME count (100 ns units since 1601-01-01, Gregorian) of a moment,
// without time-zone conversion.
int64_t DateToFileTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
// Year, month, day, hour, minute, second of the FILETIME (a negative value:
// the current local time) formatted with format, or with
// "%04d/%02d/%02d %02d:%02d:%02d" for null.
TQString FormatDateTime(const char* format, int64_t fileTime);

// ---------------------------------------------------------------------------
// Paths (Shift-JIS aware)
// ---------------------------------------------------------------------------

// The part after the last '\'; the whole path when it has none.
TQString GetPathFileName(const TQString& path);
// The file name up to its first '.' (a.tar.gz gives a).
TQString GetPathTitle(const TQString& path);
// The text after the last '.' of the file name, without the dot; empty when
// the file name has no '.'.
TQString GetPathExtension(const TQString& path);
// The path cut at the last '.' of its file name; a '.' at the path's first
// byte is not an extension.
TQString RemovePathExtension(const TQString& path);
// The path up to and including its last '\' ('/' with slash) or ':',
// whichever comes last; empty when there is neither.
TQString GetPathDirectory(const TQString& path, bool slash = false);
// GetPathDirectory for '\' and ':' on char arrays: path is copied into
// buffer (or cut in place when buffer is null); without either it becomes
// empty. buffer must hold the path; for the in-place form path must be
// writable.
void CopyPathDirectory(char* buffer, const char* path);
// The path without its last '\' and what follows; when a ':' follows the
// last '\' (or there is no '\'), the path up to and including that ':'.
TQString GetParentPath(const TQString& path);
