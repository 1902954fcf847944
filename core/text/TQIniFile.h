// TQIniFile: the reader of INI-style settings text (the plug-in list
// plugin.ini). It only reads.
//
// Load parses a whole Shift-JIS text into two tables that the caller walks:
// the sections, and the keys, each section's keys chained in file order from
// its firstKey through each key's next index (-1 ends a chain). Section 0 is
// the unnamed first section, which takes the keys before any header.
//
// Syntax (a line ends at form feed, LF or CR; CR LF is one line end):
//   - blanks (space, tab, VT, FF, CR, LF) before a line's first character
//     are skipped, so empty lines are ignored;
//   - a line starting with '#' or "//" is a comment;
//   - [name] starts the section of that name (1 to 1,023 bytes, up to the
//     first ']' that is not the second byte of a double-byte character);
//     the rest of the line is read as if it began a new line. A header of a
//     name already seen (ASCII case ignored) continues that section;
//   - [[name]] starts a raw block for that section: every following line is
//     stored verbatim as a key "_CharBlock_" whose value is the line (lines
//     over 1,023 bytes are dropped) until the second empty line seen in the
//     block, the end of the header line counting as the first;
//   - key=value: the key is the text before the first '=' without trailing
//     blanks (space, tab, VT), the value the text after it without leading
//     blanks; a line without '=' is a key with an empty value. A line whose
//     key is empty or over 1,023 bytes, or whose value is over 1,023 bytes,
//     is skipped. '#' inside a value is an ordinary character.
// A '[' line without its ']' (or a raw header without its second ']'), or an
// empty or over-long name, makes the whole load fail. A zero byte ends a
// name or a key as it reads (the bytes after it up to the ']' or the '='
// are dropped), so a name or key that starts with one counts as empty.
//
// The tables are zero-filled Windows global memory blocks of fixed records.
#pragma once

#include <stdint.h>

class TQFile;

// The key under which the lines of a raw block are stored.
const char kTQIniCharBlockKey[] = "_CharBlock_";

struct IniSection {
    char name[1024];  // zero-terminated, at most 1,023 bytes; empty for section 0
    int32_t firstKey; // -1 when the section has no keys
    int32_t lastKey;  // -1 when the section has no keys
    int32_t reserved; // always -1
};

struct IniKey {
    int32_t previous;  // previous key of the section, -1 for its first
    int32_t next;      // next key of the section, -1 for its last
    char key[1024];    // zero-terminated, 1 to 1,023 bytes
    char value[1024];  // zero-terminated, at most 1,023 bytes
};

class TQIniFile {
public:
    // Section table of 4 records holding the unnamed first section; no key
    // table. When the table cannot be allocated both counts are 0.
    TQIniFile();
    ~TQIniFile();

    TQIniFile(const TQIniFile&) = delete;
    TQIniFile& operator=(const TQIniFile&) = delete;

    // Parses everything file delivers (a TQWin32File opened for reading, or
    // any other stream), replacing what an earlier load read. The reader
    // takes the file over and deletes it in every case. False for a null
    // file, a read error, a refused table block or a malformed section
    // header; the tables are then reset to the unnamed first section without
    // keys (both counts 0 when the section table itself is lost).
    bool Load(TQFile* file);

    // The first section, in file order, whose whole name equals name with
    // ASCII case ignored ('?' in name matches any byte); never the unnamed
    // first section; null for a null or empty name. So "Image1" finds the
    // section Image1, never Image10.
    IniSection* FindSection(const char* name);

    int32_t sectionCount;     // sections in use (the unnamed one included)
    int32_t sectionCapacity;  // records allocated
    IniSection* sections;
    int32_t keyCount;
    int32_t keyCapacity;
    IniKey* keys;             // null until a key table is needed

private:
    friend class TQIniParser;

    // Section count 1 (the unnamed section, no keys) and key count 0; both
    // counts 0 when there is no section table.
    void Reset();
    // Enlarge a table by `more` records (zero-filled); false when refused.
    bool GrowSections(int32_t more);
    bool GrowKeys(int32_t more);
    // The index of the section of that name (ASCII case ignored, no
    // wildcard), or of a new one appended; -1 when the table cannot grow.
    int32_t OpenSection(const char* name, int32_t length);
    // Appends a key record to a section's chain; false when the table cannot
    // grow.
    bool AppendKey(int32_t section, const char* key, int32_t keyLength, const char* value, int32_t valueLength);
};
