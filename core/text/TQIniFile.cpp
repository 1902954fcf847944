// TQIniFile: reading INI-style settings text into section and key tables.
//
// The text is read through a 2,048-byte window and parsed byte by byte by a
// small state machine (TQIniParser), so a line that a window cuts simply
// continues in the next one, whatever its length, and nothing read from the
// file decides how much is allocated: the tables grow by a few records per
// stored section or key.
#include "core/text/TQIniFile.h"

#include <string.h>

#include "core/TQPlatform.h"
#include "core/io/TQFile.h"
#include "core/text/TQStringUtil.h"

namespace {

const int32_t kWindowBytes = 2048;
const int32_t kMaxText = 1023;  // the longest name, key or value
const int32_t kInitialSections = 4;
const int32_t kSectionStep = 4;
const int32_t kKeyStep = 16;
// The pre-size from the file size is only a guess at the record counts; it
// is capped so that a large file does not reserve tens of megabytes of
// records before a line is read (the tables still grow as needed).
const int64_t kMaxPresizeSections = 256;
const int64_t kMaxPresizeKeys = 1024;

bool IsLineEnd(uint8_t c)
{
    return c == '\n' || c == '\r' || c == '\f';
}

// The blanks trimmed inside a line (around '=').
bool IsInlineBlank(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\v';
}

bool IsLeadByte(uint8_t c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// A zero-filled block of count records, or null when refused or when the
// size does not fit.
void* AllocateRecords(int64_t count, size_t recordSize)
{
    if (count <= 0 || count > INT32_MAX) return nullptr;
    const uint64_t bytes = static_cast<uint64_t>(count) * recordSize;
    if (bytes > static_cast<uint64_t>(PTRDIFF_MAX)) return nullptr;
    return GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(bytes));
}

// The length of text as it reads: up to its first zero byte, if any.
int32_t ReadableLength(const char* text, int32_t length)
{
    const void* zero = memchr(text, 0, static_cast<size_t>(length));
    return zero ? int32_t(static_cast<const char*>(zero) - text) : length;
}

void CopyText(char* target, const char* text, int32_t length)
{
    if (length > 0) memcpy(target, text, static_cast<size_t>(length));
    target[length] = '\0';
}

} // namespace

// ---------------------------------------------------------------------------
// The line parser: fed one byte at a time; false ends the load.

class TQIniParser {
public:
    explicit TQIniParser(TQIniFile* ini) : ini_(ini) {}

    bool Feed(uint8_t c)
    {
        // CR LF is one line end: the LF after a CR that ended a line goes.
        if (afterCR_) {
            afterCR_ = false;
            if (c == '\n') return true;
        }
        switch (state_) {
        case kLineStart:
            if (IsLineEnd(c) || IsInlineBlank(c)) return true;
            if (c == '#') {
                state_ = kComment;
            } else if (c == '/') {
                state_ = kSlash;
            } else if (c == '[') {
                state_ = kHeaderOpen;
            } else {
                BeginKey();
                return Feed(c);
            }
            return true;
        case kComment:
            if (IsLineEnd(c)) EndLine(c);
            return true;
        case kSlash:
            if (c == '/') {
                state_ = kComment;
                return true;
            }
            BeginKey();
            KeyByte('/');
            return Feed(c);
        case kKey:
            if (c == '=') {
                state_ = kValueLead;
            } else if (IsLineEnd(c)) {
                EndLine(c);
                return StoreKey();
            } else {
                KeyByte(c);
            }
            return true;
        case kValueLead:
            if (IsInlineBlank(c)) return true;
            state_ = kValue;
            return Feed(c);
        case kValue:
            if (IsLineEnd(c)) {
                EndLine(c);
                return StoreKey();
            }
            if (valueLength_ < kMaxText) {
                value_[valueLength_++] = char(c);
            } else {
                valueTooLong_ = true;
            }
            return true;
        case kHeaderOpen:
            raw_ = c == '[';
            nameLength_ = 0;
            trailByte_ = false;
            state_ = kHeaderName;
            return raw_ ? true : Feed(c);
        case kHeaderName:
            // A line end inside the name, or a name too long: malformed.
            if (IsLineEnd(c)) return false;
            if (c == ']' && !trailByte_) {
                if (nameLength_ == 0) return false;
                if (raw_) {
                    state_ = kRawHeaderClose;
                    return true;
                }
                // The rest of the line is read as if it began a new line.
                state_ = kLineStart;
                return EnterSection();
            }
            if (nameLength_ >= kMaxText) return false;
            name_[nameLength_++] = char(c);
            trailByte_ = !trailByte_ && IsLeadByte(c);
            return true;
        case kRawHeaderClose:
            if (c != ']') return false;
            if (!EnterSection()) return false;
            // The rest of the header line is the block's first line; when
            // it is empty, its end is the first empty line of the block.
            state_ = kBlockLine;
            emptyBlockLines_ = 0;
            BeginBlockLine();
            return true;
        case kBlockLine:
            if (!IsLineEnd(c)) {
                if (valueLength_ < kMaxText) {
                    value_[valueLength_++] = char(c);
                } else {
                    valueTooLong_ = true;
                }
                return true;
            }
            EndLine(c);
            return EndBlockLine();
        }
        return true;
    }

    // The end of the data: a pending line ends there.
    bool Finish()
    {
        switch (state_) {
        case kSlash:
            BeginKey();
            KeyByte('/');
            return StoreKey();
        case kKey:
        case kValueLead:
        case kValue:
            return StoreKey();
        case kHeaderOpen:
        case kHeaderName:
        case kRawHeaderClose:
            return false;
        case kBlockLine:
            if (valueLength_ > 0 && !valueTooLong_) return StoreBlockLine();
            return true;
        default:
            return true;
        }
    }

private:
    enum State {
        kLineStart,
        kComment,
        kSlash,          // a line starting with '/': a comment when another follows
        kKey,
        kValueLead,      // after '=': leading blanks are skipped
        kValue,
        kHeaderOpen,     // after '['
        kHeaderName,
        kRawHeaderClose, // after the first ']' of a raw header
        kBlockLine,      // inside a raw block
    };

    void EndLine(uint8_t c)
    {
        afterCR_ = c == '\r';
        if (state_ != kBlockLine) state_ = kLineStart;
    }

    void BeginKey()
    {
        state_ = kKey;
        keyLength_ = 0;
        keyTrimmed_ = 0;
        keyTooLong_ = false;
        valueLength_ = 0;
        valueTooLong_ = false;
    }

    // Trailing blanks are kept tentatively and cut when '=' or the line end
    // comes; only a non-blank byte past 1,023 makes the key too long.
    void KeyByte(uint8_t c)
    {
        if (IsInlineBlank(c)) {
            if (keyLength_ < kMaxText) key_[keyLength_] = char(c);
            if (keyLength_ <= kMaxText) ++keyLength_;
            return;
        }
        if (keyLength_ >= kMaxText) {
            keyTooLong_ = true;
            keyLength_ = kMaxText + 1;
            return;
        }
        key_[keyLength_++] = char(c);
        keyTrimmed_ = keyLength_;
    }

    bool StoreKey()
    {
        // A zero byte ends the key as it reads; blanks before it go too.
        int32_t length = ReadableLength(key_, keyTrimmed_);
        while (length > 0 && IsInlineBlank(uint8_t(key_[length - 1]))) --length;
        const bool skip = keyTooLong_ || valueTooLong_ || length == 0;
        keyTooLong_ = false;
        valueTooLong_ = false;
        if (skip) return true;
        return ini_->AppendKey(section_, key_, length, value_, valueLength_);
    }

    // A name that reads as empty (a zero byte first) is malformed like an
    // empty one; one with a zero byte later reads as the text before it.
    bool EnterSection()
    {
        const int32_t length = ReadableLength(name_, nameLength_);
        if (length == 0) return false;
        const int32_t index = ini_->OpenSection(name_, length);
        if (index < 0) return false;
        section_ = index;
        return true;
    }

    void BeginBlockLine()
    {
        valueLength_ = 0;
        valueTooLong_ = false;
    }

    bool StoreBlockLine()
    {
        return ini_->AppendKey(section_, kTQIniCharBlockKey, int32_t(sizeof(kTQIniCharBlockKey) - 1), value_,
                               valueLength_);
    }

    // A line of the block has ended: store it, or count it when empty; the
    // second empty line ends the block.
    bool EndBlockLine()
    {
        bool ok = true;
        if (valueLength_ == 0 && !valueTooLong_) {
            if (++emptyBlockLines_ >= 2) state_ = kLineStart;
        } else if (!valueTooLong_) {
            ok = StoreBlockLine();
        }
        BeginBlockLine();
        return ok;
    }

    TQIniFile* ini_;
    State state_ = kLineStart;
    bool afterCR_ = false;
    int32_t section_ = 0;

    char key_[kMaxText + 1];
    int32_t keyLength_ = 0;   // bytes seen, trailing blanks included (capped)
    int32_t keyTrimmed_ = 0;  // without the trailing blanks
    bool keyTooLong_ = false;
    char value_[kMaxText + 1];  // a value, or a line of a raw block
    int32_t valueLength_ = 0;
    bool valueTooLong_ = false;

    char name_[kMaxText + 1];
    int32_t nameLength_ = 0;
    bool raw_ = false;
    bool trailByte_ = false;  // the next name byte is the second of a pair
    int32_t emptyBlockLines_ = 0;
};

// ---------------------------------------------------------------------------
// TQIniFile

TQIniFile::TQIniFile()
    : sectionCount(0), sectionCapacity(0), sections(nullptr), keyCount(0), keyCapacity(0), keys(nullptr)
{
    GrowSections(kInitialSections);
    Reset();
}

TQIniFile::~TQIniFile()
{
    if (sections) GlobalFree(sections);
    if (keys) GlobalFree(keys);
}

void TQIniFile::Reset()
{
    keyCount = 0;
    if (!sections || sectionCapacity < 1) {
        sectionCount = 0;
        return;
    }
    sectionCount = 1;
    sections[0].name[0] = '\0';
    sections[0].firstKey = -1;
    sections[0].lastKey = -1;
    sections[0].reserved = -1;
}

bool TQIniFile::GrowSections(int32_t more)
{
    const int64_t capacity = int64_t(sectionCapacity) + more;
    IniSection* block = static_cast<IniSection*>(AllocateRecords(capacity, sizeof(IniSection)));
    if (!block) return false;
    if (sections) {
        memcpy(block, sections, sizeof(IniSection) * size_t(sectionCount));
        GlobalFree(sections);
    }
    sections = block;
    sectionCapacity = int32_t(capacity);
    return true;
}

bool TQIniFile::GrowKeys(int32_t more)
{
    const int64_t capacity = int64_t(keyCapacity) + more;
    IniKey* block = static_cast<IniKey*>(AllocateRecords(capacity, sizeof(IniKey)));
    if (!block) return false;
    if (keys) {
        memcpy(block, keys, sizeof(IniKey) * size_t(keyCount));
        GlobalFree(keys);
    }
    keys = block;
    keyCapacity = int32_t(capacity);
    return true;
}

int32_t TQIniFile::OpenSection(const char* name, int32_t length)
{
    for (int32_t i = 1; i < sectionCount; ++i) {
        const IniSection& s = sections[i];
        if (CompareCharsNoCase(s.name, int32_t(strlen(s.name)), name, length) == 0) return i;
    }
    if (sectionCount >= sectionCapacity && !GrowSections(kSectionStep)) return -1;
    IniSection& s = sections[sectionCount];
    CopyText(s.name, name, length);
    s.firstKey = -1;
    s.lastKey = -1;
    s.reserved = -1;
    return sectionCount++;
}

bool TQIniFile::AppendKey(int32_t section, const char* key, int32_t keyLength, const char* value,
                          int32_t valueLength)
{
    if (keyCount >= keyCapacity && !GrowKeys(kKeyStep)) return false;
    const int32_t index = keyCount;
    IniSection& s = sections[section];
    IniKey& k = keys[index];
    k.previous = s.lastKey;
    k.next = -1;
    CopyText(k.key, key, keyLength);
    CopyText(k.value, value, valueLength);
    if (s.lastKey >= 0) {
        keys[s.lastKey].next = index;
    } else {
        s.firstKey = index;
    }
    s.lastKey = index;
    ++keyCount;
    return true;
}

bool TQIniFile::Load(TQFile* file)
{
    Reset();
    if (!file) return false;

    bool ok = true;
    if (!sections) {
        ok = GrowSections(kInitialSections);
        Reset();
    }

    // Pre-size the tables from the file size.
    if (ok) {
        int64_t size = file->GetSize();
        if (size < 0) size = 0;
        int64_t d = size / 128;
        if (d < 1) d = 1;
        if (d > kMaxPresizeSections) d = kMaxPresizeSections;
        if (sectionCapacity < sectionCount + d) ok = GrowSections(int32_t(d > kSectionStep ? d : kSectionStep));
        int64_t g = size / 32;
        if (g < 1) g = 1;
        if (g > kMaxPresizeKeys) g = kMaxPresizeKeys;
        if (ok && keyCapacity < keyCount + g) ok = GrowKeys(int32_t(g > kKeyStep ? g : kKeyStep));
    }

    if (ok) {
        TQIniParser parser(this);
        uint8_t window[kWindowBytes];
        for (;;) {
            const int32_t got = file->Read(window, 0, kWindowBytes);
            if (got < 0) {
                ok = false;  // a read error: a partial table is no result
                break;
            }
            if (got == 0) break;
            for (int32_t i = 0; i < got && ok; ++i) ok = parser.Feed(window[i]);
            if (!ok) break;
        }
        if (ok) ok = parser.Finish();
    }

    delete file;
    if (!ok) Reset();
    return ok;
}

IniSection* TQIniFile::FindSection(const char* name)
{
    if (!name || !sections) return nullptr;
    const int32_t length = int32_t(strlen(name));
    if (length == 0) return nullptr;
    for (int32_t i = 1; i < sectionCount; ++i) {
        IniSection& s = sections[i];
        const int32_t sectionLength = int32_t(strlen(s.name));
        if (sectionLength != length) continue;
        if (FindPatternNoCase(s.name, sectionLength, name, length) == s.name) return &s;
    }
    return nullptr;
}
