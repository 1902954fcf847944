// PaletteData: the named colours of the palette window, in tabs, and their
// files: Palette.dat (every tab) and the *.pld text file of one tab.
//
// A colour is 0xAARRGGBB (stored with alpha 0xFF) with a name of at most 32
// bytes (may be empty).
//
// Palette.dat, little-endian: "TQa2" "PAle" version (written 1, read 0 and
// 1), int32 tab count; per tab int32 name length (1..20), the name, int32
// colour count; per colour (version 1) int32 name length (0..32), the name
// and uint32 colour, (version 0) the uint32 colour only.
//
// *.pld, Shift-JIS text with line feeds: "[name]" and one "#rrggbb" line a
// colour. The reader takes the name between the first byte "[" and its
// matching "]" (nested brackets kept, walked a character at a time so that a
// second byte of a double-byte character is never taken for a bracket); a
// name of more than 20 bytes, an empty one or a file without "[" gives
// "無題"; a "[" without its "]" refuses the file. Then every "#" followed by
// six hexadecimal digits is a colour; any other byte abandons the colour
// being read.
// Portable; user-interface thread only.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/io/TQSettingsFile.h"
#include "palettes/ListTabs.h"

class TQFile;

const uint32_t kPaletteListTag = TQFourCC("PAle");
const uint32_t kPaletteFileVersion = 1;
// Longest colour name in bytes.
const int32_t kPaletteColorNameLimit = 32;
// Largest *.pld file read.
const int32_t kPaletteTextFileLimit = 16 * 1024 * 1024;

struct RegisterPalette {
    TQString name;
    uint32_t colour = 0xFF000000u;
};

typedef ListTab<RegisterPalette> ColorPaletteTab;

// The 47 colours of the first-start tab "標準", in order.
extern const uint32_t kDefaultPaletteColors[47];

class PaletteData : public ListTabs<RegisterPalette> {
public:
    // Appends a colour (alpha made 0xFF) to tab; the index or -1.
    int32_t AppendColor(int32_t tab, const TQString& name, uint32_t colour);
    // The tab "標準" with the 47 default colours at the end; its position
    // or -1.
    int32_t AddDefaultTab();

    // A whole Palette.dat: appends the tabs in order and stops at the first
    // failed tab (the tabs before it stay); false for a wrong header, a bad
    // count or a failed tab.
    bool ReadListFile(TQFile* file);
    bool WriteListFile(TQFile* file) const;

    // A *.pld text: a new tab at position; its position, or -1 with the
    // list unchanged (an unmatched "[", a file too large, no memory).
    int32_t ImportText(const uint8_t* bytes, int32_t count, int32_t position);
    int32_t ImportTextFile(TQFile* file, int32_t position);
    // The text form of a tab.
    bool WriteText(TQFile* file, int32_t tab) const;
    // The tab file of the palettes is the text form (*.pld).
    int32_t ImportTabFile(TQFile* file, int32_t position) { return ImportTextFile(file, position); }
    bool ExportTabFile(TQFile* file, int32_t tab) const { return WriteText(file, tab); }
};

// The name a *.pld text gives (see above) into name; false for an
// unmatched "[". *end receives the offset where the colours start.
bool ParsePaletteTextName(const uint8_t* bytes, int32_t count, TQString* name, int32_t* end);
// The colours of a *.pld text from offset start.
void ParsePaletteTextColors(const uint8_t* bytes, int32_t count, int32_t start, TQArray<uint32_t>* colours);
