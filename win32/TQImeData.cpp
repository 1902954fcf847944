// The text editor's data: character and line records, equality and the
// offsets of the user's nudges.
#include "win32/TQImeData.h"

#include <math.h>

#include "win32/TQImeFont.h"

namespace {

// Tests for the first half of a UTF-16 surrogate pair.
bool IsHighSurrogateUnit(WCHAR unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool OffsetsMatch(float a, float b)
{
    return fabsf(a - b) <= kImeOffsetTolerance;
}

} // namespace

// Gives the number of UTF-16 units to step over at index: 2 for a high surrogate with a unit after
// it, otherwise 1, so a high surrogate at the very end counts alone. It returns 0 for null text or
// an index outside it, and a loop that advances by the result must stay inside the text.
int32_t ImeCodePointLength(const WCHAR* text, int32_t length, int32_t index)
{
    if (!text || index < 0 || index >= length) return 0;
    return IsHighSurrogateUnit(text[index]) && index + 1 < length ? 2 : 1;
}

// ---------------------------------------------------------------------------
// TQWin32ImeStatus

TQWin32ImeStatus::TQWin32ImeStatus()
    : color(0),
      glyphX(0.0f),
      glyphY(0.0f),
      glyphWidth(0.0f),
      glyphHeight(0.0f),
      advanceWidth(0.0f),
      advanceHeight(0.0f),
      alongOffset(0.0f),
      acrossOffset(0.0f),
      ascent(0),
      descent(0),
      font(nullptr)
{
}

// The copy shares the font object and takes a reference of its own, which its destructor gives
// back.
TQWin32ImeStatus::TQWin32ImeStatus(const TQWin32ImeStatus& other)
    : color(other.color),
      box(other.box),
      glyphX(other.glyphX),
      glyphY(other.glyphY),
      glyphWidth(other.glyphWidth),
      glyphHeight(other.glyphHeight),
      advanceWidth(other.advanceWidth),
      advanceHeight(other.advanceHeight),
      alongOffset(other.alongOffset),
      acrossOffset(other.acrossOffset),
      ascent(other.ascent),
      descent(other.descent),
      font(other.font)
{
    AcquireImeFont(font);
}

TQWin32ImeStatus& TQWin32ImeStatus::operator=(const TQWin32ImeStatus& other)
{
    color = other.color;
    box = other.box;
    glyphX = other.glyphX;
    glyphY = other.glyphY;
    glyphWidth = other.glyphWidth;
    glyphHeight = other.glyphHeight;
    advanceWidth = other.advanceWidth;
    advanceHeight = other.advanceHeight;
    alongOffset = other.alongOffset;
    acrossOffset = other.acrossOffset;
    ascent = other.ascent;
    descent = other.descent;
    // The font goes through SetFont, not a plain assignment, so that the old reference is released
    // and the new one acquired.
    SetFont(other.font);
    return *this;
}

TQWin32ImeStatus::~TQWin32ImeStatus()
{
    ReleaseImeFont(font);
}

void TQWin32ImeStatus::SetFont(TQWin32FontObject* newFont)
{
    // Acquires before releasing: if both are the same object and this record holds its last
    // reference, the other order could destroy it.
    AcquireImeFont(newFont);
    TQWin32FontObject* old = font;
    font = newFont;
    ReleaseImeFont(old);
}

// Fonts: a record without a font object, or with one that holds no font,
// matches only a record without a font object; otherwise the other record
// needs an object that holds a font with the same five settings (two
// objects of equal fonts match).
bool TQWin32ImeStatus::Equals(const TQWin32ImeStatus* other) const
{
    // Colour, font and the two offsets decide equality; the box, the glyph measures and the ascent
    // and descent are not compared.
    if (!other || color != other->color) return false;
    TQImeFontSettings mine;
    if (!GetImeFontSettings(font, &mine)) {
        if (other->font) return false;
    } else {
        TQImeFontSettings theirs;
        if (!GetImeFontSettings(other->font, &theirs) || !mine.SameAs(theirs)) return false;
    }
    return OffsetsMatch(alongOffset, other->alongOffset) && OffsetsMatch(acrossOffset, other->acrossOffset);
}

// ---------------------------------------------------------------------------
// TQWin32ImeLineInfo

TQWin32ImeLineInfo::TQWin32ImeLineInfo() : first(0), end(0), extent(0), baseline(0) {}

// ---------------------------------------------------------------------------
// TQWin32ImeData

TQWin32ImeData::TQWin32ImeData() : vertical(0), caret(0), anchor(-1), goalColumn(-1) {}

TQWin32ImeData::TQWin32ImeData(const TQWin32ImeData& other)
    : vertical(other.vertical),
      caret(other.caret),
      anchor(other.anchor),
      goalColumn(other.goalColumn),
      bounds(other.bounds),
      position(other.position),
      visibleBounds(other.visibleBounds),
      pendingArea(other.pendingArea),
      text(other.text),
      characters(other.characters),
      lines(other.lines)
{
}

TQWin32ImeData::~TQWin32ImeData()
{
    // The base's own Clear: a derived class is gone by now.
    TQWin32ImeData::Clear();
}

// Drops the text, records and lines only. Caret, anchor, bounds and direction keep their values,
// so a caller that goes on using the object has to set them to fit the empty text.
void TQWin32ImeData::Clear()
{
    text = TQWideString();
    characters.Clear();
    lines.Clear();
}

bool TQWin32ImeData::IsEmpty()
{
    return text.GetLength() == 0;
}

// Uses the same tolerance as the comparison of records, so an offset too small to count here also
// equals zero there.
bool TQWin32ImeData::HasOffsets()
{
    for (int32_t i = 0; i < characters.GetCount(); ++i) {
        const TQWin32ImeStatus& c = characters[i];
        if (fabsf(c.alongOffset) > kImeOffsetTolerance || fabsf(c.acrossOffset) > kImeOffsetTolerance) return true;
    }
    return false;
}

void TQWin32ImeData::ResetOffsets()
{
    for (int32_t i = 0; i < characters.GetCount(); ++i) {
        characters[i].alongOffset = 0.0f;
        characters[i].acrossOffset = 0.0f;
    }
}

// Compares text, records and direction; caret, anchor, bounds and lines play no part. The counts
// are compared first, so the loop can index both arrays.
bool TQWin32ImeData::Equals(const TQWin32ImeData* other)
{
    if (!other) return false;
    const int32_t length = text.GetLength();
    if (length != other->text.GetLength() || characters.GetCount() != other->characters.GetCount()) return false;
    if (length > 0 && CompareWideChars(text.GetData(), length, other->text.GetData(), length) != 0) return false;
    for (int32_t i = 0; i < characters.GetCount(); ++i) {
        if (!characters[i].Equals(&other->characters[i])) return false;
    }
    // Compares the flags as true or false, so two different non-zero values still match.
    return (vertical != 0) == (other->vertical != 0);
}

void TQWin32ImeData::GetBounds(VMRect& out)
{
    // Hands out the visible bounds and not the bounds member.
    out = visibleBounds;
}

void TQWin32ImeData::SetVertical(bool flag)
{
    vertical = flag ? 1 : 0;
}

bool TQWin32ImeData::IsVertical()
{
    return vertical != 0;
}

// Returns the array itself, so changes by the caller act on this object at once.
TQArray<TQWin32ImeStatus>& TQWin32ImeData::GetCharacters()
{
    return characters;
}

bool TQWin32ImeData::SetCharacters(const TQArray<TQWin32ImeStatus>& array)
{
    // Copying the array onto itself is skipped and counts as success. The text is not touched, so
    // the number of records may no longer fit it afterwards; HasMatchingRecords tells.
    if (&array == &characters) return true;
    return characters.Copy(array);
}

// There is one record for each UTF-16 unit, so a surrogate pair needs two.
bool TQWin32ImeData::HasMatchingRecords() const
{
    return characters.GetCount() == text.GetLength();
}

// Walks from the start in whole characters and accepts the index only if a step lands on it. For a
// letter, a surrogate pair and a letter the steps land on 0, 1, 3 and 4, so 2, inside the pair, is
// refused. The end of the text is a valid position.
bool TQWin32ImeData::IsCaretIndex(int32_t index) const
{
    const int32_t length = text.GetLength();
    if (index < 0 || index > length) return false;
    int32_t i = 0;
    while (i < index) i += ImeCodePointLength(text.GetData(), length, i);
    return i == index;
}
