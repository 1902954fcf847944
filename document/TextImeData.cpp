// TextImeData: the text layer's text with its placement, and its stored
// record (see the header for the layout and the reader's checks).
#include "document/TextImeData.h"

#include <math.h>

#include "core/TQLog.h"
#include "core/io/TQFile.h"
#include "core/io/TQInflate.h"
#include "win32/TQImeFont.h"

namespace {

// The fixed sizes follow from the fields the writer puts out. A font entry takes 4 bytes for the
// name length, 4 for the pixel size and 3 flag bytes, so 11 plus the name. A character takes 4 for
// the colour, 16 for the box, 32 for eight floats and 12 for ascent, descent and font index, so
// 64. A line takes four integers and a box, so 32. Read divides by these to bound its counts, so
// they must change together with the fields.
const int64_t kFontEntryFixedBytes = 11;
const int64_t kCharacterRecordBytes = 64;
const int64_t kLineRecordBytes = 32;

bool IsCoordinate(int32_t v)
{
    return v >= -kTextRecordCoordinateLimit && v <= kTextRecordCoordinateLimit;
}

// The finite test refuses NaN and both infinities, which a stored float or double can hold. The
// limit itself is still accepted, on either side.
bool IsCoordinate(double v)
{
    return isfinite(v) && fabs(v) <= kTextRecordCoordinateLimit;
}

bool IsCoordinateRect(const VMRect& r)
{
    return IsCoordinate(r.left) && IsCoordinate(r.top) && IsCoordinate(r.right) && IsCoordinate(r.bottom);
}

// What the writer stores for a value the reader would refuse: the nearest
// value inside the limit (0 for NaN). Geometry is rebuilt by the next
// layout; the caret and the lines are checked separately.
int32_t StoredCoordinate(int32_t v)
{
    if (v > kTextRecordCoordinateLimit) return kTextRecordCoordinateLimit;
    if (v < -kTextRecordCoordinateLimit) return -kTextRecordCoordinateLimit;
    return v;
}

// NaN is the one value that differs from itself, so the first test catches it before the
// comparisons, which would both be false and let it through. Infinities end at the limit of their
// sign.
double StoredCoordinate(double v)
{
    if (!(v == v)) return 0.0;
    if (v > kTextRecordCoordinateLimit) return kTextRecordCoordinateLimit;
    if (v < -kTextRecordCoordinateLimit) return -kTextRecordCoordinateLimit;
    return v;
}

// A failed read shows only in the stream's read status, not in the rectangle. Callers therefore
// check GetReadStatus before they rely on the values.
VMRect ReadRect(TQFile& in)
{
    VMRect r;
    r.left = in.ReadInt32(0);
    r.top = in.ReadInt32(0);
    r.right = in.ReadInt32(0);
    r.bottom = in.ReadInt32(0);
    return r;
}

// Keeps the field order of ReadRect and stops at the first write that fails.
bool WriteRect(TQFile* out, const VMRect& r)
{
    return out->WriteInt32(StoredCoordinate(r.left)) && out->WriteInt32(StoredCoordinate(r.top)) &&
           out->WriteInt32(StoredCoordinate(r.right)) && out->WriteInt32(StoredCoordinate(r.bottom));
}

bool WriteCoordinateFloat(TQFile* out, float v)
{
    return out->WriteFloat(static_cast<float>(StoredCoordinate(double(v))));
}

// The most the stream can still deliver; counts are checked against it, and
// the tables they size still grow only with what was delivered.
int64_t Remaining(TQInflate* stream)
{
    return stream->GetRemainingBound();
}

// The next size of a table growing towards total entries: doubled from a
// small start, never past total, so that what it holds is never more than
// twice what the stream has delivered.
int32_t NextTableSize(int32_t have, int32_t total)
{
    // Called when the table is full, with have entries filled. For a total of 1000 the sizes run
    // 64, 128, 256, 512, 1000; for a total of 50 the first step is already 50. The doubling is
    // done in 64 bits so that a large size cannot overflow before it is compared with total.
    const int64_t grown = have < 64 ? 64 : int64_t(have) * 2;
    return grown < total ? int32_t(grown) : total;
}

// Bytes of text read per step.
const int32_t kTextPieceBytes = 64 * 1024;

// Only code 13 (CR) ends a line here; a line feed is not counted.
int32_t CountLineBreaks(const TQWideString& text)
{
    int32_t breaks = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        if (text.GetData()[i] == 13) ++breaks;
    }
    return breaks;
}

// The lines the writer stores: the laid-out ones when they fit the text
// (one more than its CRs, each range inside it), else none, which the next
// layout rebuilds.
bool LinesFitText(const TQWin32ImeData& data)
{
    // These are the same conditions Read puts on the lines, so a stale layout cannot make the
    // whole record unreadable. The text "a", CR, "b" has one CR and needs two lines, with ranges
    // inside 0..3.
    const int32_t count = data.lines.GetCount();
    if (count == 0) return true;
    if (count != CountLineBreaks(data.text) + 1) return false;
    const int32_t length = data.text.GetLength();
    for (int32_t i = 0; i < count; ++i) {
        const TQWin32ImeLineInfo& line = data.lines[i];
        if (line.first < 0 || line.first > line.end || line.end > length) return false;
    }
    return true;
}

// Answers false so that a check can log and leave in one statement. The message goes in as an
// argument, so a percent sign in it is not taken as a format.
bool Fail(const char* message)
{
    WriteLog("%s", message);
    return false;
}

} // namespace

TextImeData::TextImeData()
{
    region.bilinear = 1;
    region.supersampling = 1;
    region.warpOption = 1;
}

TextImeData::TextImeData(const TextImeData& other)
    : TQWin32ImeData(other), region(other.region), renderedArea(other.renderedArea)
{
}

// The base's fields are copied one by one, so a field added to the base must be added here as
// well. Read ends with this assignment and would otherwise lose the new field.
TextImeData& TextImeData::operator=(const TextImeData& other)
{
    vertical = other.vertical;
    caret = other.caret;
    anchor = other.anchor;
    goalColumn = other.goalColumn;
    bounds = other.bounds;
    position = other.position;
    visibleBounds = other.visibleBounds;
    pendingArea = other.pendingArea;
    text = other.text;
    characters.Assign(other.characters);
    lines.Assign(other.lines);
    if (&other != this) {
        region = other.region;
        renderedArea = other.renderedArea;
    }
    return *this;
}

TextImeData::~TextImeData()
{
    TextImeData::Clear();
}

// Clears the base's part only; region and renderedArea keep their values.
void TextImeData::Clear()
{
    TQWin32ImeData::Clear();
}

// ---------------------------------------------------------------------------
// Writing

bool TextImeData::Write(TQFile* file)
{
    if (!file) return false;
    const int32_t length = text.GetLength();
    // The reader demands exactly one character record per code unit, so a mismatch is refused
    // before the first byte is written.
    if (!HasMatchingRecords())
        return Fail("[TextImeData::Write]文字情報の数がテキストの長さと一致しない\n");

    // The font table in order of first use; a record without a usable font
    // is stored with the default font.
    TQImeFontSource* source = GetImeFontSource();
    // Fetched only when the first record without a usable font turns up, then reused for the later
    // ones.
    TQWin32FontObject* fallback = nullptr;
    TQArray<TQWin32FontObject*> table;
    TQArray<int32_t> indexes;
    if (!indexes.SetSize(characters.GetCount())) return false;
    for (int32_t i = 0; i < characters.GetCount(); ++i) {
        TQWin32FontObject* font = characters[i].font;
        if (!IsImeFontUsable(font)) {
            if (!fallback) fallback = GetImeDefaultFont(source);
            if (!IsImeFontUsable(fallback)) return Fail("[TextImeData::Write]既定のフォントを作成できない\n");
            font = fallback;
        }
        // Fonts are told apart by object, not by settings. Records with fonts A, B, A give the
        // table A, B and the indexes 0, 1, 0.
        int32_t index = table.Find(font);
        if (index < 0) index = table.Add(font);
        if (index < 0) return false;
        indexes[i] = index;
    }

    // The caret, anchor and goal column as the reader accepts them.
    const int32_t storedCaret = IsCaretIndex(caret) ? caret : (caret < 0 ? 0 : length);
    // An anchor of -1 is the one value Read accepts without a caret check, so every unusable
    // anchor becomes -1.
    const int32_t storedAnchor = anchor >= 0 && IsCaretIndex(anchor) ? anchor : -1;
    const int32_t storedGoal = goalColumn >= -1 ? goalColumn : -1;

    // The order of this chain is the stored layout and must match the reads at the start of Read.
    // The part up to renderedArea has a fixed size of 151 bytes: 21 for the flag and five
    // integers, 48 for three rectangles, 64 for the corners, 2 for the flags and 16 for the last
    // rectangle.
    bool ok = file->WriteUInt8(vertical ? 1 : 0) && file->WriteInt32(storedCaret) && file->WriteInt32(storedAnchor) &&
              file->WriteInt32(storedGoal) && file->WriteInt32(StoredCoordinate(position.x)) &&
              file->WriteInt32(StoredCoordinate(position.y)) && WriteRect(file, visibleBounds) &&
              WriteRect(file, pendingArea) && WriteRect(file, region.sourceRect);
    for (int32_t k = 0; ok && k < 4; ++k) {
        ok = file->WriteDouble(StoredCoordinate(region.corners[k].x)) &&
             file->WriteDouble(StoredCoordinate(region.corners[k].y));
    }
    ok = ok && file->WriteUInt8(region.bilinear ? 1 : 0) && file->WriteUInt8(region.supersampling ? 1 : 0) &&
         WriteRect(file, renderedArea);
    // From here on a false return leaves a partly written record in the file, so the caller must
    // not treat the output as complete.
    if (!ok) return false;

    if (!file->WriteInt32(table.GetCount())) return false;
    for (int32_t i = 0; i < table.GetCount(); ++i) {
        TQImeFontSettings settings;
        GetImeFontSettings(table[i], &settings);
        const int32_t n = settings.faceName.data ? settings.faceName.length : 0;
        // The same limits as in Read: a name length equal to the face limit is already too long,
        // while both pixel size bounds are allowed.
        if (n >= kTextRecordFaceLimit || settings.pixelSize < kTextRecordMinPixelSize ||
            settings.pixelSize > kTextRecordMaxPixelSize)
            return Fail("[TextImeData::Write]保存できないフォント\n");
        if (!file->WriteInt32(n) || (n > 0 && !file->Write(settings.faceName.data, 0, n)) ||
            !file->WriteInt32(settings.pixelSize) || !file->WriteUInt8(settings.bold ? 1 : 0) ||
            !file->WriteUInt8(settings.italic ? 1 : 0) || !file->WriteUInt8(settings.antiAliased ? 1 : 0))
            return false;
    }

    // The length is stored in bytes, two per code unit, which is why Read refuses an odd one.
    if (!file->WriteInt32(length * 2)) return false;
    if (length > 0 && !file->Write(text.GetData(), 0, length * 2)) return false;

    if (!file->WriteInt32(characters.GetCount())) return false;
    for (int32_t i = 0; i < characters.GetCount(); ++i) {
        const TQWin32ImeStatus& c = characters[i];
        // The cast keeps the colour's bits, and Read takes them back as unsigned. The last field
        // is the position in the font table written above, not anything tied to the font object
        // itself.
        if (!file->WriteInt32(static_cast<int32_t>(c.color)) || !WriteRect(file, c.box) ||
            !WriteCoordinateFloat(file, c.glyphX) || !WriteCoordinateFloat(file, c.glyphY) ||
            !WriteCoordinateFloat(file, c.glyphWidth) || !WriteCoordinateFloat(file, c.glyphHeight) ||
            !WriteCoordinateFloat(file, c.advanceWidth) || !WriteCoordinateFloat(file, c.advanceHeight) ||
            !WriteCoordinateFloat(file, c.alongOffset) || !WriteCoordinateFloat(file, c.acrossOffset) ||
            !file->WriteInt32(StoredCoordinate(c.ascent)) || !file->WriteInt32(StoredCoordinate(c.descent)) ||
            !file->WriteInt32(indexes[i]))
            return false;
    }

    // Lines that do not fit are left out with a count of 0 rather than failing the write.
    const bool storeLines = LinesFitText(*this);
    const int32_t lineCount = storeLines ? lines.GetCount() : 0;
    if (!file->WriteInt32(lineCount)) return false;
    for (int32_t i = 0; i < lineCount; ++i) {
        const TQWin32ImeLineInfo& line = lines[i];
        if (!file->WriteInt32(line.first) || !file->WriteInt32(line.end) ||
            !file->WriteInt32(StoredCoordinate(line.extent)) || !file->WriteInt32(StoredCoordinate(line.baseline)) ||
            !WriteRect(file, line.box))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Reading

bool TextImeData::Read(TQInflate* stream, TQImeFontSource* source)
{
    if (!stream) return false;
    // The result may still be null; that is caught where the first font is requested, so a record
    // without fonts can be read without a source.
    if (!source) source = GetImeFontSource();
    TQInflateFile in;
    if (!in.Open(stream, false)) return false;

    // Everything goes into a staging copy first: the data changes only when
    // the whole record passed its checks.
    TextImeData staged;
    // Any byte other than 0 counts as set and is brought to 1, here and for the region's flags.
    staged.vertical = in.ReadUInt8(0) != 0 ? 1 : 0;
    staged.caret = in.ReadInt32(0);
    staged.anchor = in.ReadInt32(-1);
    staged.goalColumn = in.ReadInt32(-1);
    staged.position.x = in.ReadInt32(0);
    staged.position.y = in.ReadInt32(0);
    staged.visibleBounds = ReadRect(in);
    staged.pendingArea = ReadRect(in);
    staged.region.sourceRect = ReadRect(in);
    for (int32_t k = 0; k < 4; ++k) {
        staged.region.corners[k].x = in.ReadDouble(0.0);
        staged.region.corners[k].y = in.ReadDouble(0.0);
    }
    staged.region.bilinear = in.ReadUInt8(0) != 0 ? 1 : 0;
    staged.region.supersampling = in.ReadUInt8(0) != 0 ? 1 : 0;
    staged.renderedArea = ReadRect(in);
    // One status check covers the whole run of reads above. It comes before the range checks
    // because a substitute value such as 0 would pass them.
    if (!in.GetReadStatus()) return false;
    // Caret and anchor are not checked yet, since their range depends on the text, which is read
    // further down.
    if (staged.goalColumn < -1 || !IsCoordinate(staged.position.x) || !IsCoordinate(staged.position.y) ||
        !IsCoordinateRect(staged.visibleBounds) || !IsCoordinateRect(staged.pendingArea) ||
        !IsCoordinateRect(staged.region.sourceRect) || !IsCoordinateRect(staged.renderedArea))
        return Fail("[TextImeData::Read]位置の値が範囲外\n");
    for (int32_t k = 0; k < 4; ++k) {
        if (!IsCoordinate(staged.region.corners[k].x) || !IsCoordinate(staged.region.corners[k].y))
            return Fail("[TextImeData::Read]変形領域の値が範囲外\n");
    }

    // The font table. The entries hold no references: the records and the
    // source's cache do.
    const int32_t fontCount = in.ReadInt32(-1);
    // Dividing what remains by the smallest entry bounds the count without a product that could
    // overflow. With 110 bytes left, at most 10 fonts are accepted.
    if (!in.GetReadStatus() || fontCount < 0 || fontCount > Remaining(stream) / kFontEntryFixedBytes)
        return Fail("[TextImeData::Read]フォント数が不正\n");
    TQArray<TQWin32FontObject*> table;
    for (int32_t i = 0; i < fontCount; ++i) {
        // Read as unsigned, so a stored negative length becomes a huge number and fails the upper
        // limit; no separate test for negative values is needed.
        const uint32_t n = in.ReadUInt32(0xFFFFFFFFu);
        if (!in.GetReadStatus() || n >= uint32_t(kTextRecordFaceLimit) || int64_t(n) > Remaining(stream))
            return Fail("[TextImeData::Read]フォント名の長さが不正\n");
        TQImeFontSettings settings;
        if (n > 0) {
            if (!settings.faceName.SetLength(int32_t(n))) return false;
            if (in.Read(settings.faceName.data, 0, int32_t(n)) != int32_t(n)) return false;
        }
        // The stored name is passed through the source's face lookup before the font is requested,
        // also when it is empty.
        settings.faceName = ResolveImeFace(source, settings.faceName);
        settings.pixelSize = in.ReadInt32(0);
        settings.bold = in.ReadUInt8(0) != 0;
        settings.italic = in.ReadUInt8(0) != 0;
        settings.antiAliased = in.ReadUInt8(0) != 0;
        if (!in.GetReadStatus()) return false;
        if (settings.pixelSize < kTextRecordMinPixelSize || settings.pixelSize > kTextRecordMaxPixelSize)
            return Fail("[TextImeData::Read]フォントサイズが範囲外\n");
        TQWin32FontObject* font = source ? source->GetFontObject(settings) : nullptr;
        if (!font) return Fail("[TextImeData::Read]フォントを作成できない\n");
        // Each entry is appended even if the source answered the same object before. The character
        // records refer to entries by position, so leaving out a duplicate would shift every later
        // index.
        if (table.Add(font) < 0) return false;
    }

    // The text.
    const int32_t textBytes = in.ReadInt32(-1);
    if (!in.GetReadStatus() || textBytes < 0 || (textBytes & 1) != 0 || textBytes > Remaining(stream))
        return Fail("[TextImeData::Read]テキストの長さが不正\n");
    const int32_t length = textBytes / 2;
    for (int32_t done = 0; done < textBytes;) {
        // Piece by piece: the text grows with the bytes that came.
        const int32_t piece = textBytes - done < kTextPieceBytes ? textBytes - done : kTextPieceBytes;
        // SetLength counts code units while done and piece count bytes. The total and the piece
        // size are both even, so the halving is exact. A text of 150000 bytes arrives as 65536,
        // 65536 and 18928 bytes, and the length grows to 32768, 65536 and 75000. The data pointer
        // is fetched again after each resize because the buffer may have moved.
        if (!staged.text.SetLength((done + piece) / 2)) return false;
        if (in.Read(staged.text.GetData(), done, piece) != piece) return false;
        done += piece;
    }

    // One character record per code unit.
    const int32_t recordCount = in.ReadInt32(-1);
    // The count must equal the text length exactly; the stream bound is an extra check before the
    // table is sized.
    if (!in.GetReadStatus() || recordCount != length || recordCount > Remaining(stream) / kCharacterRecordBytes)
        return Fail("[TextImeData::Read]文字情報の数が不正\n");
    for (int32_t i = 0; i < recordCount; ++i) {
        // The table grows only when the next record has no slot. As the size is capped at
        // recordCount, it ends with exactly that many entries: 100 records give 64, then 100. The
        // reference below is taken after the resize, since growing may move the entries.
        if (i == staged.characters.GetCount() && !staged.characters.SetSize(NextTableSize(i, recordCount)))
            return false;
        TQWin32ImeStatus& c = staged.characters[i];
        c.color = in.ReadUInt32(0);
        c.box = ReadRect(in);
        c.glyphX = in.ReadFloat(0.0f);
        c.glyphY = in.ReadFloat(0.0f);
        c.glyphWidth = in.ReadFloat(0.0f);
        c.glyphHeight = in.ReadFloat(0.0f);
        c.advanceWidth = in.ReadFloat(0.0f);
        c.advanceHeight = in.ReadFloat(0.0f);
        c.alongOffset = in.ReadFloat(0.0f);
        c.acrossOffset = in.ReadFloat(0.0f);
        c.ascent = in.ReadInt32(0);
        c.descent = in.ReadInt32(0);
        const int32_t fontIndex = in.ReadInt32(-1);
        if (!in.GetReadStatus()) return false;
        if (!IsCoordinateRect(c.box) || !IsCoordinate(double(c.glyphX)) || !IsCoordinate(double(c.glyphY)) ||
            !IsCoordinate(double(c.glyphWidth)) || !IsCoordinate(double(c.glyphHeight)) ||
            !IsCoordinate(double(c.advanceWidth)) || !IsCoordinate(double(c.advanceHeight)) ||
            !IsCoordinate(double(c.alongOffset)) || !IsCoordinate(double(c.acrossOffset)) ||
            !IsCoordinate(c.ascent) || !IsCoordinate(c.descent))
            return Fail("[TextImeData::Read]文字情報の値が範囲外\n");
        // Also refuses every record when the font table is empty, so text with characters needs at
        // least one font.
        if (fontIndex < 0 || fontIndex >= fontCount) return Fail("[TextImeData::Read]フォント番号が範囲外\n");
        // Set through SetFont rather than by plain assignment, because the record has to hold its
        // own reference to the font.
        c.SetFont(table[fontIndex]);
    }

    // The lines of the last layout: none, or one more than the CRs.
    const int32_t lineCount = in.ReadInt32(-1);
    // The CRs are counted in the staged text, so the text must be complete before this point. Two
    // CRs allow a count of 0 or 3 and nothing else.
    if (!in.GetReadStatus() || lineCount < 0 || lineCount > Remaining(stream) / kLineRecordBytes ||
        (lineCount != 0 && lineCount != CountLineBreaks(staged.text) + 1))
        return Fail("[TextImeData::Read]行数が不正\n");
    for (int32_t i = 0; i < lineCount; ++i) {
        if (i == staged.lines.GetCount() && !staged.lines.SetSize(NextTableSize(i, lineCount))) return false;
        TQWin32ImeLineInfo& line = staged.lines[i];
        line.first = in.ReadInt32(0);
        line.end = in.ReadInt32(0);
        line.extent = in.ReadInt32(0);
        line.baseline = in.ReadInt32(0);
        line.box = ReadRect(in);
        if (!in.GetReadStatus()) return false;
        // An empty line, with first equal to end, is valid, also at the very end of the text.
        if (line.first < 0 || line.first > line.end || line.end > length || !IsCoordinate(line.extent) ||
            !IsCoordinate(line.baseline) || !IsCoordinateRect(line.box))
            return Fail("[TextImeData::Read]行情報が不正\n");
    }

    // Both are checked against the staged text, not the text this object still holds.
    if (!staged.IsCaretIndex(staged.caret) || (staged.anchor != -1 && !staged.IsCaretIndex(staged.anchor)))
        return Fail("[TextImeData::Read]キャレット位置が範囲外\n");

    // Not stored: the layout bounds and the region's warp option stay.
    staged.bounds = bounds;
    // The assignment that follows copies the whole region, so without this line the constructor's
    // default of 1 would replace the current option.
    staged.region.warpOption = region.warpOption;
    *this = staged;
    return true;
}
