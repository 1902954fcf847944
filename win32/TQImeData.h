// The text editor's data: TQWin32ImeStatus (one record per UTF-16 code
// unit: colour, font, the user's offsets and the laid-out geometry),
// TQWin32ImeLineInfo (one record per line, or per column in vertical
// writing) and TQWin32ImeData (the text, caret, selection, direction and
// the result of the last layout).
//
// The editor (TQWin32Ime.h) edits whichever data object its owner points it
// at; the text layer keeps its text in TextImeData (document/), which
// derives from TQWin32ImeData and adds the stored record. These classes
// call no Windows function, so they live in a file without "Win32" in its
// name and are built and tested natively as well.
//
// Coordinates are pixels of the text's own layout space, x to the right and
// y downwards. Boxes are half-open (left <= x < right). Indexes count UTF-16
// code units; a high surrogate followed by another unit is one code point of
// two units, laid out and drawn through the record of its first unit.
//
// Invariants the editor keeps and the stored record's reader checks: the
// character array has one record per code unit of the text (index for
// index), the caret lies within 0 .. length and the anchor is -1 or within
// the text too. A line ends with a single CR (13); LF never occurs.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/text/TQWideString.h"
#include "core/vm/VMIntSeq.h"

class TQWin32FontObject;

// Offsets within this much of 0 count as none; Equals compares offsets
// with the same tolerance.
const float kImeOffsetTolerance = 1e-6f;

class TQWin32ImeStatus {
public:
    // Colour 0, empty box, every float 0, ascent and descent 0, no font.
    TQWin32ImeStatus();
    TQWin32ImeStatus(const TQWin32ImeStatus& other);
    // Every field; the new font gains its reference before the old one is
    // released.
    TQWin32ImeStatus& operator=(const TQWin32ImeStatus& other);
    // Releases the font.
    ~TQWin32ImeStatus();

    // Same colour, same font settings (or both without a usable font object
    // as described in the .cpp) and offsets within kImeOffsetTolerance.
    // Geometry is not compared. False for null.
    bool Equals(const TQWin32ImeStatus* other) const;
    // The record takes a reference on font (null allowed) and releases its
    // previous font.
    void SetFont(TQWin32FontObject* newFont);

    uint32_t color;    // COLORREF order 0x00BBGGRR, drawn opaque
    VMRect box;        // the character's cell, half-open
    float glyphX;      // where the glyph is drawn
    float glyphY;
    float glyphWidth;
    float glyphHeight;
    float advanceWidth;   // measured extent; moves the pen on
    float advanceHeight;
    float alongOffset;    // the user's shift along the writing direction;
                          // carries on to the rest of the line
    float acrossOffset;   // across it (down, or left in vertical writing);
                          // this character only
    int32_t ascent;       // of the character's font
    int32_t descent;
    TQWin32FontObject* font;  // one reference, or null
};

class TQWin32ImeLineInfo {
public:
    // Four zeros and an empty box.
    TQWin32ImeLineInfo();

    int32_t first;     // index of the line's first character
    int32_t end;       // index of the CR that ends it, or the text length
    int32_t extent;    // line height (or column width)
    int32_t baseline;  // ascent (or, vertical, descent) of the extent's font
    VMRect box;        // union of the line's character boxes; empty if none
};

class TQWin32ImeData {
public:
    // Horizontal, caret 0, no anchor, no goal column, the three rectangles
    // empty, position (0, 0), no text.
    TQWin32ImeData();
    // Direction, caret, anchor, goal column, the rectangles and the position;
    // the text buffer is shared (copy-on-write); both arrays are copied
    // record by record, so every font gains a reference.
    TQWin32ImeData(const TQWin32ImeData& other);
    TQWin32ImeData& operator=(const TQWin32ImeData&) = delete;

    // ---- virtual operations, in slot order --------------------------------

    // Clear, then the arrays and the text go.
    virtual ~TQWin32ImeData();
    // Empties the text and both arrays (releasing every record's font); the
    // direction, caret, anchor, goal column and rectangles stay.
    virtual void Clear();
    virtual bool IsEmpty();
    // Some record has an along or across offset beyond kImeOffsetTolerance.
    virtual bool HasOffsets();
    virtual void ResetOffsets();
    // Same text (unit by unit), records equal index by index
    // (TQWin32ImeStatus::Equals) and the same direction. False for null.
    virtual bool Equals(const TQWin32ImeData* other);
    // The visible bounds.
    virtual void GetBounds(VMRect& out);
    // Sets the direction only; nothing is laid out.
    virtual void SetVertical(bool flag);
    virtual bool IsVertical();
    virtual TQArray<TQWin32ImeStatus>& GetCharacters();
    // The character array becomes a copy of the given one; false when memory
    // runs out (the array is then unchanged).
    virtual bool SetCharacters(const TQArray<TQWin32ImeStatus>& array);

    // ---- checks shared by the editor and the stored record's reader ------

    // One record per code unit.
    bool HasMatchingRecords() const;
    // The index lies within 0 .. length and not between the two units of a
    // pair.
    bool IsCaretIndex(int32_t index) const;

    // ---- members ------------------------------------------------------------

    uint8_t vertical;      // top to bottom, columns right to left
    int32_t caret;         // 0 .. length
    int32_t anchor;        // the selection's other end, -1 for none
    int32_t goalColumn;    // code points from the line start, -1 for none
    VMRect bounds;         // union of the glyph rectangles, inclusive
    VMPoint position;      // where the first line starts without a target
    VMRect visibleBounds;  // bounds clipped to the drawing target
    VMRect pendingArea;    // drawn since the last redraw
    TQWideString text;
    TQArray<TQWin32ImeStatus> characters;
    TQArray<TQWin32ImeLineInfo> lines;
};

// Length of the code point that starts at index: 2 for a high surrogate
// followed by another unit, else 1 (0 outside the text).
int32_t ImeCodePointLength(const WCHAR* text, int32_t length, int32_t index);
