// Native stand-ins for the few Windows calls the portable code makes; see
// TQPlatform.h. Built only in the native (Linux) build.
#include "core/TQPlatform.h"

#ifndef _WIN32

#include <iconv.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <mutex>

namespace {

// Every global block carries its size in a header in front of it; the
// header keeps the block 16-byte aligned.
struct BlockHeader {
    size_t size;
    size_t magic;
    size_t pad[2];
};
const size_t kBlockMagic = 0x5451676cu;

// Steps back one header from the handle and accepts it only with the mark in place, so callers
// filter out null before they come here.
BlockHeader* HeaderOf(HGLOBAL block)
{
    BlockHeader* h = static_cast<BlockHeader*>(block) - 1;
    return h->magic == kBlockMagic ? h : nullptr;
}

// Code page 932 as two tables built once with iconv: bytes or byte pairs to
// UTF-16, and UTF-16 back to bytes (0 for a unit without a mapping).
struct Cp932Tables {
    // 0 for lead bytes and for bytes without a mapping; byte 0 is the one real 0.
    uint16_t single[256];
    uint16_t pair[256][256]; // [lead][trail]; 0 = no mapping
    uint16_t reverse[65536]; // one byte in the low byte, or lead << 8 | trail
    bool built = false;
};

Cp932Tables* g_tables = nullptr;
std::once_flag g_tablesOnce;

// Bytes 0xA0 to 0xDF, between the two ranges, stand alone; half-width katakana live there.
bool IsLead(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Converts one character to one UTF-16 unit. The answer is 0 when iconv rejects the bytes or the
// result is not exactly one unit, and 0 is what the tables take as no mapping.
uint16_t ConvertOne(iconv_t cd, const char* in, size_t inLen)
{
    char16_t out[4];
    char* ip = const_cast<char*>(in);
    char* op = reinterpret_cast<char*>(out);
    size_t il = inLen, ol = sizeof(out);
    // Puts the shared descriptor back in its initial state, so an earlier rejected sequence cannot
    // affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return 0;
    // ol counts the bytes left over: 8 - 6 = 2 bytes written is one unit, while a surrogate pair
    // would write 4.
    if (sizeof(out) - ol != 2) return 0;
    return out[0];
}

void BuildTables()
{
    // Zeroed memory matters: every entry that the loops skip must read as no mapping.
    Cp932Tables* t = static_cast<Cp932Tables*>(calloc(1, sizeof(Cp932Tables)));
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        for (int b = 0; b < 256; ++b) {
            if (IsLead(static_cast<unsigned char>(b))) continue;
            char c = static_cast<char>(b);
            // ASCII maps to itself without asking iconv.
            t->single[b] = b < 0x80 ? static_cast<uint16_t>(b) : ConvertOne(cd, &c, 1);
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsLead(static_cast<unsigned char>(lead))) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                t->pair[lead][trail] = ConvertOne(cd, two, 2);
            }
        }
        iconv_close(cd);
    }
    for (int b = 0x7F; b >= 0; --b) t->reverse[t->single[b]] = static_cast<uint16_t>(b);
    for (int b = 0xFF; b >= 0x80; --b) {
        if (t->single[b] && !t->reverse[t->single[b]]) t->reverse[t->single[b]] = static_cast<uint16_t>(b);
    }
    // Only empty entries are filled, so a unit that already has a single byte keeps it. Lead 0x82
    // with trail 0xA0 gives U+3042, stored in reverse as 0x82A0.
    for (int lead = 0xFC; lead >= 0x81; --lead) {
        for (int trail = 0xFC; trail >= 0x40; --trail) {
            uint16_t u = t->pair[lead][trail];
            if (u && !t->reverse[u]) t->reverse[u] = static_cast<uint16_t>(lead << 8 | trail);
        }
    }
    t->built = true;
    // Set last, when the tables are complete; they then stay for the life of the process and are
    // only read.
    g_tables = t;
}

// The first conversion pays for the build; threads arriving meanwhile wait in call_once until the
// tables are ready.
const Cp932Tables& Tables()
{
    std::call_once(g_tablesOnce, BuildTables);
    return *g_tables;
}

const uint16_t kDefaultUnit = 0x30FB; // katakana middle dot, for unmapped bytes

} // namespace

// The handle points just past the header, which is how HeaderOf finds its way back. A request for
// 0 bytes still gives a non-null handle, with size 0.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    BlockHeader* h = static_cast<BlockHeader*>(
        (flags & GMEM_ZEROINIT) ? calloc(1, sizeof(BlockHeader) + bytes) : malloc(sizeof(BlockHeader) + bytes));
    if (!h) return nullptr;
    h->size = bytes;
    h->magic = kBlockMagic;
    return h + 1;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags)
{
    if (!block) return nullptr;
    BlockHeader* h = HeaderOf(block);
    if (!h) return nullptr;
    // Read before realloc, which may move or release the old header.
    size_t old = h->size;
    BlockHeader* n = static_cast<BlockHeader*>(realloc(h, sizeof(BlockHeader) + bytes));
    // A refused realloc leaves the old block valid, with its old size and handle.
    if (!n) return nullptr;
    // realloc leaves the added part undefined: growing from 10 to 16 bytes clears bytes 10 to 15
    // here.
    if ((flags & GMEM_ZEROINIT) && bytes > old) memset(reinterpret_cast<char*>(n + 1) + old, 0, bytes - old);
    n->size = bytes;
    return n + 1;
}

// Null means success, also for a null handle.
HGLOBAL GlobalFree(HGLOBAL block)
{
    if (!block) return nullptr;
    BlockHeader* h = HeaderOf(block);
    if (!h) return block; // not a global block: failure answers the handle
    h->magic = 0;
    free(h);
    return nullptr;
}

// The size as it was asked for, without the header. 0 can mean null, an unmarked block or a block
// of no bytes.
SIZE_T GlobalSize(HGLOBAL block)
{
    if (!block) return 0;
    BlockHeader* h = HeaderOf(block);
    return h ? h->size : 0;
}

LPVOID GlobalLock(HGLOBAL block)
{
    return block;
}

// No lock count is kept, so every unlock answers as if it were the last.
BOOL GlobalUnlock(HGLOBAL)
{
    return FALSE; // lock count reached zero
}

// Converts code page 932 text, or with outUnits 0 only counts the units needed. A negative length
// takes in the terminator: the bytes 41 82 A0 00 give the 3 units 0041 3042 0000. With an explicit
// length no terminator is added. A result of 0 means failure or no input, and a buffer that proves
// too small may already be partly written.
int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int length, LPWSTR out, int outUnits)
{
    if (!text || (codePage != CP_ACP && codePage != 932) || outUnits < 0) return 0;
    const Cp932Tables& t = Tables();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t n = length < 0 ? strlen(text) + 1 : static_cast<size_t>(length);
    if (n == 0) return 0;
    int units = 0;
    for (size_t i = 0; i < n; ++i) {
        uint16_t u;
        if (IsLead(p[i]) && i + 1 < n) {
            u = t.pair[p[i]][p[i + 1]];
            if (!u) u = kDefaultUnit;
            ++i;
        } else if (IsLead(p[i])) {
            // A lead byte that ends the input has no trail byte to pair with.
            u = kDefaultUnit;
        } else {
            u = t.single[p[i]];
            // Table value 0 means unmapped except for byte 0 itself, which must stay a terminator.
            if (!u && p[i]) u = kDefaultUnit;
        }
        if (outUnits > 0) {
            if (units >= outUnits) return 0; // insufficient buffer
            out[units] = static_cast<WCHAR>(u);
        }
        ++units;
    }
    return units;
}

// The way back, with the same rules for a negative length and for a zero output size, which only
// counts bytes. U+3042 takes two bytes, 82 A0.
int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR text, int units, LPSTR out, int outBytes,
                        LPCSTR defaultChar, BOOL* usedDefault)
{
    if (!text || (codePage != CP_ACP && codePage != 932) || outBytes < 0) return 0;
    const Cp932Tables& t = Tables();
    size_t n = 0;
    if (units < 0) {
        while (text[n]) ++n;
        ++n;
    } else {
        n = static_cast<size_t>(units);
    }
    if (usedDefault) *usedDefault = FALSE;
    int bytes = 0;
    for (size_t i = 0; i < n; ++i) {
        uint16_t u = static_cast<uint16_t>(text[i]);
        uint16_t code = t.reverse[u];
        unsigned char buf[2];
        int len;
        // Tested before the lookup result, because reverse[0] is 0 and the terminator would
        // otherwise become the default character.
        if (u == 0) {
            buf[0] = 0;
            len = 1;
        } else if (!code) {
            // Only the first byte of defaultChar is used. Each half of a surrogate pair is
            // unmapped by itself, so a pair yields two default characters.
            buf[0] = static_cast<unsigned char>(defaultChar ? *defaultChar : '?');
            len = 1;
            if (usedDefault) *usedDefault = TRUE;
        } else if (code > 0xFF) {
            buf[0] = static_cast<unsigned char>(code >> 8);
            buf[1] = static_cast<unsigned char>(code);
            len = 2;
        } else {
            buf[0] = static_cast<unsigned char>(code);
            len = 1;
        }
        if (outBytes > 0) {
            // Checked for the whole character, so a two-byte character is never cut in half at the
            // end of the buffer.
            if (bytes + len > outBytes) return 0;
            memcpy(out + bytes, buf, static_cast<size_t>(len));
        }
        bytes += len;
    }
    return bytes;
}

void GetLocalTime(LPSYSTEMTIME st)
{
    // One clock reading supplies both the seconds and the milliseconds, so the two cannot
    // disagree.
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tmv;
    localtime_r(&ts.tv_sec, &tmv);
    // struct tm counts years from 1900 and months from 0; SYSTEMTIME holds the full year and
    // months 1 to 12.
    st->wYear = static_cast<WORD>(tmv.tm_year + 1900);
    st->wMonth = static_cast<WORD>(tmv.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(tmv.tm_wday);
    st->wDay = static_cast<WORD>(tmv.tm_mday);
    st->wHour = static_cast<WORD>(tmv.tm_hour);
    st->wMinute = static_cast<WORD>(tmv.tm_min);
    st->wSecond = static_cast<WORD>(tmv.tm_sec);
    st->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}

namespace {

// Days from 1601-01-01 to the given date of the proleptic Gregorian calendar.
int64_t DaysFrom1601(int64_t y, int64_t m, int64_t d)
{
    // Days from civil (Howard Hinnant's algorithm), shifted from 1970 to 1601.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Years run from March here, which puts the leap day last: 1 March is day 0 and 1 January day
    // 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1601-01-01 era is 4 and doe 306: 584388 + 306 - 719468 + 134774 = 0.
    return era * 146097 + doe - 719468 + 134774;
}

} // namespace

// Splits a count of 100 ns ticks since 1601 into date and time. 864000000000 ticks are 86400
// seconds, so the result is Tuesday 1601-01-02, 00:00. Values with the top bit set are refused and
// leave st untouched.
BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st)
{
    uint64_t v = (static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
    if (v >= 0x8000000000000000ull) return FALSE;
    int64_t totalSeconds = static_cast<int64_t>(v / 10000000u);
    int64_t days = totalSeconds / 86400 - 134774; // days since 1970-01-01
    int64_t secs = totalSeconds % 86400;
    // Civil from days.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    // Takes the leap days out of the day count before dividing by 365, so the last day of a leap
    // year stays in its own year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March: 0 to 9 are March to December, 10 and 11 are January and February of
    // the next calendar year, hence the step in y below.
    const int64_t m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
    st->wYear = static_cast<WORD>(y);
    st->wMonth = static_cast<WORD>(m);
    st->wDay = static_cast<WORD>(d);
    st->wDayOfWeek = static_cast<WORD>((DaysFrom1601(y, m, d) + 1) % 7); // 1601-01-01 was a Monday
    st->wHour = static_cast<WORD>(secs / 3600);
    st->wMinute = static_cast<WORD>(secs / 60 % 60);
    st->wSecond = static_cast<WORD>(secs % 60);
    st->wMilliseconds = static_cast<WORD>(v / 10000u % 1000u);
    return TRUE;
}

// The inverse of FileTimeToSystemTime; wDayOfWeek is not consulted. A refused date leaves ft
// untouched.
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft)
{
    if (st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 || st->wDay > 31 || st->wYear < 1601) return FALSE;
    int64_t days = DaysFrom1601(st->wYear, st->wMonth, st->wDay);
    // The year check keeps days from going negative, so the cast to unsigned holds. 1601-01-02
    // 00:00:01.500 is 86401 seconds, giving 864010000000 + 5000000 ticks.
    uint64_t v = static_cast<uint64_t>(((days * 24 + st->wHour) * 60 + st->wMinute) * 60 + st->wSecond) * 10000000u +
                 static_cast<uint64_t>(st->wMilliseconds) * 10000u;
    ft->dwLowDateTime = static_cast<DWORD>(v);
    ft->dwHighDateTime = static_cast<DWORD>(v >> 32);
    return TRUE;
}

#endif // !_WIN32
