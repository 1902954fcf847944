// TextImeData: the text of a text layer. The editor's data (TQWin32ImeData:
// text, caret, selection, direction, character and line records) together
// with the transform region that places the text's layout space on the
// canvas and the canvas area the text covered at its last rendering.
//
// The stored text data record (little-endian; every field always present):
//    1 uint8   vertical (non-zero reads as set)
//    4 int32   caret, anchor (-1 none), goal column (-1 none)
//    8 int32   position x, y
//   16 int32   visible bounds l, t, r, b
//   16 int32   pending area
//   16 int32   region source rectangle
//   64 float64 the region's four corners, x then y each
//    2 uint8   region bilinear and supersampling flags (the third is not
//              stored)
//   16 int32   rendered area
//    4 int32   font count F, then F entries: int32 face length n (< 1040),
//              n face bytes (Shift-JIS), int32 pixel size, uint8 bold,
//              italic, anti-alias
//    4 int32   text size B in bytes, then B bytes of UTF-16LE text
//    4 int32   record count R, then R 64-byte character records: int32
//              colour, box l, t, r, b; float32 glyph x, y, width, height,
//              advance width, height, along and across offset; int32
//              ascent, descent, font index (into the F entries)
//    4 int32   line count N, then N 32-byte lines: int32 first, end,
//              extent, baseline, box l, t, r, b
// The layout bounds are not stored: the next layout rebuilds them.
//
// The reader trusts nothing it reads. Before anything is allocated every
// count is checked against what the stream still holds; then the counts
// against each other (B even, R = B / 2, N = 0 for text never laid out or
// one more than the text's CRs), caret and anchor against the text (and
// never between the units of a pair), font indexes against F, line ranges
// against the text, pixel sizes against 1 .. 1000 and every coordinate and
// offset against +-kTextRecordCoordinateLimit (floats finite). A record
// that fails a check is refused (false) and the data is left as it was.
//
// Fonts: the reader takes each face through ResolveImeFace (a face not
// installed here becomes the default face) and its object from the font
// source's cache. The writer stores a record without a usable font with the
// default font, so that no character can make a document unsavable.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "document/TransformRegion.h"
#include "win32/TQImeData.h"

class TQFile;
class TQInflate;
class TQImeFontSource;

// Largest magnitude of any stored coordinate, size or offset (pixels).
const int32_t kTextRecordCoordinateLimit = 1 << 24;
// Longest stored face name in bytes, plus one.
const int32_t kTextRecordFaceLimit = 1040;
// Stored pixel sizes: the text tool's range.
const int32_t kTextRecordMinPixelSize = 1;
const int32_t kTextRecordMaxPixelSize = 1000;

class TextImeData : public TQWin32ImeData {
public:
    // Empty editor data, a region with an empty source rectangle, corners at
    // (0, 0) and all three flags set, an empty rendered area.
    TextImeData();
    // The base copy (shared text, records copied), the region and the
    // rendered area.
    TextImeData(const TextImeData& other);
    // Direction, caret, anchor, goal column, the four rectangles, position;
    // the text buffer shared; both arrays assigned record by record; then,
    // unless other is this object, the region and the rendered area.
    TextImeData& operator=(const TextImeData& other);
    ~TextImeData() override;

    void Clear() override;

    // Writes the record; false at the first failed write (what was written
    // stays in the file).
    bool Write(TQFile* file);
    // Reads a record from the stream of a layer body. False on a short read
    // or a failed check; the data then stays as it was. Fonts come from the
    // given source (null: GetImeFontSource()). The layout bounds and the
    // region's warp option are not stored and stay.
    bool Read(TQInflate* stream, TQImeFontSource* source = nullptr);

    TransformRegion region;
    VMRect renderedArea;
};
