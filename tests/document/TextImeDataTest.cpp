// The text layer's data and its stored record: copies and assignment, the
// font table, fonts that are not installed or missing, and damaged records,
// which are refused and leave the data as it was.
#include "document/TextImeData.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "core/io/TQDeflate.h"
#include "tests/document/TextTestSupport.h"
#include "tests/support/ArrayAllocations.h"

using namespace docsupport;
using namespace texttest;


namespace {

// Returns false both when the stream does not open and when Read refuses the record, so a caller
// can't tell the two apart. With no source given, Read gets null, and the tests expect fonts from
// the registered source, which is the one whose CountingFontSource was constructed last.
bool ReadRecord(TextImeData& data, const Bytes& bytes, TQImeFontSource* source = nullptr)
{
    ByteStream stream(bytes);
    if (stream.OpenResult() == 0) return false;
    return data.Read(stream.Get(), source);
}

// Data of four characters in two fonts used alternately, laid out, with
// a selection, a placed region and offsets.
class TextRecordTest : public ::testing::Test {
protected:
    // Builds two lines out of four units: the CR sits at index 1, so AddLines records 0 to 1 and 2
    // to 4. Fonts alternate by index, mincho for 0 and 2, gothic for 1 and 3. FillText clears and
    // refills the data, so it has to run before the fields and offsets below are set.
    void SetUp() override
    {
        mincho = source.GetFontObject(Settings("明朝", 20, true, false, false));
        gothic = source.GetFontObject(Settings("ゴシック", 12, false, true, true));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null font.
        ASSERT_NE(nullptr, mincho);
        ASSERT_NE(nullptr, gothic);
        TQWin32FontObject* fonts[] = {mincho, gothic};
        FillText(data, TQ_WTEXT("縦\rab"), fonts, 2);
        AddLines(data);
        data.caret = 3;
        data.anchor = 1;
        data.goalColumn = 2;
        data.position = VMPoint(-4, 9);
        data.visibleBounds = VMRect(0, 0, 40, 36);
        data.pendingArea = VMRect(1, 2, 3, 4);
        data.SetVertical(true);
        data.characters[3].alongOffset = 2.5f;
        data.characters[0].acrossOffset = -1.0f;
        data.region.sourceRect = VMRect(0, 0, 40, 36);
        // The corners lie on the outermost pixels while rectangles end one past them: a source 40
        // wide and 36 high placed at (100, 50) has its last corner at 100 + 39 = 139 and 50 + 35 =
        // 85, and the rendered area ends at 140 and 86.
        data.region.corners[0] = TQVector2Dbl(100.0, 50.0);
        data.region.corners[1] = TQVector2Dbl(139.0, 50.0);
        data.region.corners[2] = TQVector2Dbl(139.0, 85.0);
        data.region.corners[3] = TQVector2Dbl(100.0, 85.0);
        data.region.bilinear = 1;
        // Differs from the 1 that new data holds and from bilinear beside it, so a flag that was
        // skipped or swapped in the record shows up in the round trip.
        data.region.supersampling = 0;
        data.renderedArea = VMRect(100, 50, 140, 86);
    }

    // Declared before the data so that it is destroyed after it: the character records point at
    // fonts obtained from this source.
    CountingFontSource source;
    TQWin32FontObject* mincho = nullptr;
    TQWin32FontObject* gothic = nullptr;
    TextImeData data;
};

} // namespace

TEST(TextImeData, NewDataHasAnEmptyRegionWithItsFlagsSet)
{
    TextImeData data;
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_TRUE(data.region.sourceRect.IsEmpty());
    EXPECT_EQ(1, data.region.bilinear);
    EXPECT_EQ(1, data.region.supersampling);
    EXPECT_EQ(1, data.region.warpOption);
    EXPECT_TRUE(data.renderedArea.IsEmpty());
}

TEST_F(TextRecordTest, CopiesAndAssignmentCarryTextRegionAndRenderedArea)
{
    TextImeData copy(data);
    EXPECT_TRUE(copy.Equals(&data));
    EXPECT_EQ(data.text.buffer, copy.text.buffer);
    EXPECT_EQ(100.0, copy.region.corners[0].x);
    EXPECT_EQ(86, copy.renderedArea.bottom);

    TextImeData assigned;
    assigned = data;
    EXPECT_TRUE(assigned.Equals(&data));
    EXPECT_EQ(3, assigned.caret);
    EXPECT_EQ(1, assigned.anchor);
    EXPECT_EQ(139.0, assigned.region.corners[2].x);
    EXPECT_EQ(2, assigned.lines.GetCount());
    EXPECT_EQ(140, assigned.renderedArea.right);

    assigned = assigned;  // self-assignment keeps everything
    EXPECT_TRUE(assigned.Equals(&data));
    EXPECT_EQ(139.0, assigned.region.corners[2].x);
}

// Reading goes through the fixture's own registered source, which already holds both fonts. That
// is why the font pointers themselves can be compared, and not just their settings.
TEST_F(TextRecordTest, RoundTripKeepsEveryStoredField)
{
    const Bytes bytes = RecordOf(data);
    ASSERT_FALSE(bytes.empty());
    TextImeData read;
    ASSERT_TRUE(ReadRecord(read, bytes));
    EXPECT_TRUE(read.Equals(&data));
    EXPECT_EQ(3, read.caret);
    EXPECT_EQ(1, read.anchor);
    EXPECT_EQ(2, read.goalColumn);
    EXPECT_EQ(-4, read.position.x);
    EXPECT_EQ(9, read.position.y);
    EXPECT_EQ(36, read.visibleBounds.bottom);
    EXPECT_EQ(4, read.pendingArea.bottom);
    EXPECT_EQ(40, read.region.sourceRect.right);
    EXPECT_EQ(139.0, read.region.corners[1].x);
    EXPECT_EQ(85.0, read.region.corners[3].y);
    EXPECT_EQ(1, read.region.bilinear);
    EXPECT_EQ(0, read.region.supersampling);
    EXPECT_EQ(100, read.renderedArea.left);
    ASSERT_EQ(2, read.lines.GetCount());
    EXPECT_EQ(2, read.lines[1].first);
    EXPECT_EQ(4, read.lines[1].end);
    EXPECT_EQ(18, read.lines[1].extent);
    // Exact comparison is sound here because -12.25 has an exact binary form and is stored without
    // conversion to text.
    EXPECT_EQ(-12.25f, read.characters[2].glyphY);
    EXPECT_EQ(13, read.characters[2].ascent);
    EXPECT_EQ(mincho, read.characters[0].font);
    EXPECT_EQ(gothic, read.characters[3].font);
    // Writing what was read gives the same bytes.
    EXPECT_EQ(bytes, RecordOf(read));
}

TEST_F(TextRecordTest, FontsAreStoredOnceEachInTheOrderOfFirstUse)
{
    // gothic first, then mincho, alternating.
    TQWin32FontObject* fonts[] = {gothic, mincho};
    FillText(data, TQ_WTEXT("abcd"), fonts, 2);
    AddLines(data);
    Bytes bytes = RecordOf(data);
    ASSERT_EQ(2, GetI32(bytes, kFontCountOffset));
    size_t at = kFontCountOffset + 4;
    // A font entry is a four-byte name length, the name, a four-byte pixel size and three flag
    // bytes for bold, italic and anti-aliasing. The fixed offsets below need this name to take 8
    // bytes, two per character: size at 4 + 8 = 12, flags at 16, next entry at 19.
    ASSERT_EQ(int32_t(strlen("ゴシック")), GetI32(bytes, at));
    EXPECT_EQ(std::string("ゴシック"), std::string(bytes.begin() + long(at + 4), bytes.begin() + long(at + 4 + 8)));
    EXPECT_EQ(12, GetI32(bytes, at + 12));
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 1}), std::vector<uint8_t>(bytes.begin() + long(at + 16), bytes.begin() + long(at + 19)));
    at += 19;
    // The second entry's name has two characters and so 4 bytes, which puts its pixel size at 4 +
    // 4.
    EXPECT_EQ(20, GetI32(bytes, at + 4 + 4));
    const RecordLayout layout = LayoutOf(bytes);
    // Each character record takes 64 bytes and its last four, at offset 60, hold the index into
    // the font table, here 0, 1, 0, 1.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(i % 2, GetI32(bytes, layout.records + 64 * size_t(i) + 60)) << i;

    // One font for everything: one entry.
    FillText(data, TQ_WTEXT("abcd"), fonts, 1);
    AddLines(data);
    bytes = RecordOf(data);
    EXPECT_EQ(1, GetI32(bytes, kFontCountOffset));
}

TEST_F(TextRecordTest, EmptyTextStoresNoFontsNoTextNoRecordsAndItsLines)
{
    data.Clear();
    data.caret = 0;
    data.anchor = -1;
    Bytes bytes = RecordOf(data);
    RecordLayout layout = LayoutOf(bytes);
    EXPECT_EQ(0, GetI32(bytes, kFontCountOffset));
    EXPECT_EQ(0, GetI32(bytes, layout.textSize));
    EXPECT_EQ(0, GetI32(bytes, layout.recordCount));
    EXPECT_EQ(0, GetI32(bytes, layout.lineCount));  // never laid out
    // With no lines the record ends right after the line count, so the offset of the first line
    // record equals the size.
    EXPECT_EQ(bytes.size(), layout.lines);

    // AddLines also emits a line when it reaches the end of the text, so empty text gets a single
    // line from 0 to 0.
    AddLines(data);  // a layout leaves one line
    bytes = RecordOf(data);
    layout = LayoutOf(bytes);
    EXPECT_EQ(1, GetI32(bytes, layout.lineCount));
    TextImeData read;
    ASSERT_TRUE(ReadRecord(read, bytes));
    EXPECT_TRUE(read.IsEmpty());
    EXPECT_EQ(1, read.lines.GetCount());
}

TEST_F(TextRecordTest, FontSettingsReadBackAndTheSecondReadFindsThemCached)
{
    const Bytes bytes = RecordOf(data);
    // Constructing this source also makes it the registered one in place of the fixture's, so the
    // record is written before it exists. Its count starts at 0 and goes up only when Find misses,
    // which makes 2 the number of distinct fonts in the record.
    CountingFontSource other;  // a machine whose cache is empty
    TextImeData first;
    ASSERT_TRUE(ReadRecord(first, bytes, &other));
    EXPECT_EQ(2, other.created);
    TQImeFontSettings read;
    ASSERT_TRUE(GetImeFontSettings(first.characters[0].font, &read));
    EXPECT_TRUE(read.SameAs(Settings("明朝", 20, true, false, false)));
    ASSERT_TRUE(GetImeFontSettings(first.characters[1].font, &read));
    EXPECT_TRUE(read.SameAs(Settings("ゴシック", 12, false, true, true)));
    EXPECT_EQ(first.characters[1].font, other.Find(Settings("ゴシック", 12, false, true, true)));

    TextImeData second;
    ASSERT_TRUE(ReadRecord(second, bytes, &other));
    // Still 2: the second read asked for the same settings and Find met them in the cache.
    EXPECT_EQ(2, other.created);
    EXPECT_EQ(first.characters[0].font, second.characters[0].font);
}

TEST_F(TextRecordTest, AFaceNotInstalledComesBackAsTheDefaultFace)
{
    const Bytes bytes = RecordOf(data);
    CountingFontSource here;
    here.faceNames.Add(TQString("明朝"));
    here.faceNames.Add(TQString("メイリオ"));
    // Index 1 is メイリオ, the second name added. Only the face is replaced: ゴシック comes back as メイリオ
    // but keeps its size of 12, its italic and its anti-aliasing.
    here.defaultFaceIndex = 1;
    TextImeData read;
    ASSERT_TRUE(ReadRecord(read, bytes, &here));
    TQImeFontSettings settings;
    ASSERT_TRUE(GetImeFontSettings(read.characters[0].font, &settings));
    EXPECT_TRUE(settings.SameAs(Settings("明朝", 20, true, false, false)));
    ASSERT_TRUE(GetImeFontSettings(read.characters[1].font, &settings));
    EXPECT_TRUE(settings.SameAs(Settings("メイリオ", 12, false, true, true)));
}

TEST_F(TextRecordTest, CharactersWithoutAUsableFontAreStoredWithTheDefaultFont)
{
    data.characters[1].SetFont(nullptr);
    // An object made without a font behind it is a different case from a null pointer, and the
    // writer has to treat both as unusable.
    TQWin32FontObject* broken = CreateImeFontObject(nullptr);
    data.characters[2].SetFont(broken);
    // The two real faces are listed as well, otherwise the reader would replace them by the
    // default face and the check on mincho at the end would fail.
    source.faceNames.Add(TQString("ゴシック"));
    source.faceNames.Add(TQString("メイリオ"));
    source.faceNames.Add(TQString("明朝"));
    source.defaultFaceIndex = 1;
    const Bytes bytes = RecordOf(data);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(3, GetI32(bytes, kFontCountOffset));  // mincho, the default font, gothic

    TextImeData read;
    ASSERT_TRUE(ReadRecord(read, bytes));
    TQImeFontSettings settings;
    ASSERT_TRUE(GetImeFontSettings(read.characters[1].font, &settings));
    EXPECT_TRUE(settings.SameAs(Settings("メイリオ", 16, false, false, true)));
    // Both characters share one table entry, as the default font is stored once like any other.
    EXPECT_EQ(read.characters[1].font, read.characters[2].font);
    EXPECT_EQ(mincho, read.characters[0].font);
}

TEST_F(TextRecordTest, TheWriterStoresCaretAndLinesTheReaderAccepts)
{
    // The writer brings these into range instead of failing: caret 99 becomes the text length 4,
    // an anchor outside the text becomes -1, and lines that no longer cover the text are left out,
    // so the reader gets none.
    data.caret = 99;
    data.anchor = 7;
    data.lines.RemoveAt(0);  // stale lines
    const Bytes bytes = RecordOf(data);
    TextImeData read;
    ASSERT_TRUE(ReadRecord(read, bytes));
    EXPECT_EQ(4, read.caret);
    EXPECT_EQ(-1, read.anchor);
    EXPECT_EQ(0, read.lines.GetCount());

    data.characters.RemoveAt(0);  // records that do not match the text
    // A mismatch between units and character records can't be mended, so Write fails and RecordOf
    // returns no bytes.
    EXPECT_TRUE(RecordOf(data).empty());
}

TEST_F(TextRecordTest, DamagedRecordsAreRefusedAndLeaveTheDataAsItWas)
{
    const Bytes good = RecordOf(data);
    const RecordLayout l = LayoutOf(good);
    const size_t firstFont = kFontCountOffset + 4;
    const size_t record1 = l.records + 64;
    // Bit patterns of single-precision values; SetI32 stores them unchanged over a float field.
    const uint32_t nan = 0x7FC00000u;
    const uint32_t infinity = 0x7F800000u;
    // Each case changes fields in place, so offsets taken from the good record stay valid. Fixed
    // offsets are caret 1, anchor 5, goal column 9, corners 69 and rendered area 135. Line records
    // take 32 bytes, with the start at 0 and the end at 4. Limits are tried just outside: with
    // four units a caret of 4 is valid and 5 is not, and with two fonts index 2 is the first bad
    // one. The corner case overwrites the upper half of a double, which alone makes it not a
    // number.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"font count -1", [&](Bytes& b) { SetI32(b, kFontCountOffset, -1); }},
        {"font count beyond the stream", [&](Bytes& b) { SetI32(b, kFontCountOffset, 0x10000000); }},
        {"face length 1040", [&](Bytes& b) { SetI32(b, firstFont, 1040); }},
        {"face length negative", [&](Bytes& b) { SetI32(b, firstFont, -5); }},
        {"pixel size 0", [&](Bytes& b) { SetI32(b, firstFont + 4 + size_t(GetI32(b, firstFont)), 0); }},
        {"pixel size 1001", [&](Bytes& b) { SetI32(b, firstFont + 4 + size_t(GetI32(b, firstFont)), 1001); }},
        {"odd text size", [&](Bytes& b) { SetI32(b, l.textSize, GetI32(b, l.textSize) - 1); }},
        {"text size beyond the stream", [&](Bytes& b) { SetI32(b, l.textSize, 0x7FFFFFFE); }},
        {"text size negative", [&](Bytes& b) { SetI32(b, l.textSize, -2); }},
        {"one record fewer than units", [&](Bytes& b) { SetI32(b, l.recordCount, 3); }},
        {"one record more than units", [&](Bytes& b) { SetI32(b, l.recordCount, 5); }},
        {"font index -1", [&](Bytes& b) { SetI32(b, record1 + 60, -1); }},
        {"font index F", [&](Bytes& b) { SetI32(b, record1 + 60, 2); }},
        {"glyph x not a number", [&](Bytes& b) { SetI32(b, record1 + 20, int32_t(nan)); }},
        {"along offset infinite", [&](Bytes& b) { SetI32(b, record1 + 44, int32_t(infinity)); }},
        {"box beyond the coordinate limit", [&](Bytes& b) { SetI32(b, record1 + 12, 0x7FFFFFF0); }},
        {"line count off by one", [&](Bytes& b) { SetI32(b, l.lineCount, 3); }},
        {"line count beyond the stream", [&](Bytes& b) { SetI32(b, l.lineCount, 0x01000000); }},
        {"line end beyond the text", [&](Bytes& b) { SetI32(b, l.lines + 32 + 4, 5); }},
        {"line ends before it starts", [&](Bytes& b) { SetI32(b, l.lines + 32, 4); SetI32(b, l.lines + 36, 3); }},
        {"line starts before the text", [&](Bytes& b) { SetI32(b, l.lines, -1); }},
        {"caret beyond the text", [&](Bytes& b) { SetI32(b, 1, 5); }},
        {"caret negative", [&](Bytes& b) { SetI32(b, 1, -1); }},
        {"anchor below -1", [&](Bytes& b) { SetI32(b, 5, -2); }},
        {"anchor beyond the text", [&](Bytes& b) { SetI32(b, 5, 5); }},
        {"goal column below -1", [&](Bytes& b) { SetI32(b, 9, -2); }},
        {"corner not a number", [&](Bytes& b) { SetI32(b, 69 + 4, int32_t(0x7FF80000u)); }},
        {"rendered area beyond the limit", [&](Bytes& b) { SetI32(b, 135, INT32_MIN); }},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        c.damage(bad);
        TextImeData target;
        // The target holds text of its own, so a reader that stored anything before it had checked
        // the whole record would change the length, the record count or the caret.
        FillText(target, TQ_WTEXT("前"), &mincho, 1);
        target.caret = 1;
        EXPECT_FALSE(ReadRecord(target, bad)) << c.what;
        EXPECT_EQ(1, target.text.GetLength()) << c.what;
        EXPECT_EQ(1, target.characters.GetCount()) << c.what;
        EXPECT_EQ(1, target.caret) << c.what;
    }
    // Every truncation fails as well.
    for (size_t n = 0; n < good.size(); ++n) {
        TextImeData target;
        EXPECT_FALSE(ReadRecord(target, Bytes(good.begin(), good.begin() + long(n)))) << n;
    }
}

// A record inside a compressed container whose header claims far more data
// than the body then gives: the claim (here 1,000 times the body) passes
// the container's own bound, so each table is sized only by what the
// stream has delivered, never by a count before its bytes came.
TEST_F(TextRecordTest, TablesGrowWithTheBytesDeliveredNotWithTheClaimedSize)
{
    const Bytes good = RecordOf(data);
    const RecordLayout l = LayoutOf(good);
    std::mt19937 random(7);
    // Random bytes hardly compress, so the packed body stays near 64 KB and the claim near 65
    // million bytes. The fixed seed makes each run the same.
    Bytes filler(64 * 1024);
    for (uint8_t& b : filler) b = uint8_t(random());
    struct Case {
        const char* what;
        size_t field;   // the count or size set to what the claim allows
        // For fonts this is the smallest possible entry, one with an empty name: 4 for the length,
        // 4 for the size and 3 flags make 11.
        int32_t unit;   // bytes of one entry of it
    } cases[] = {
        {"font count", kFontCountOffset, 11},
        {"text size", l.textSize, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes record(good.begin(), good.begin() + long(c.field + 4));
        record.insert(record.end(), filler.begin(), filler.end());
        int32_t size = 0;
        // The first packing only serves to learn the body's size, from which the claim and the
        // count follow. The count lies inside the compressed data, so the record is packed again
        // once it is set.
        uint8_t* packed = static_cast<uint8_t*>(DeflateMemory(&size, record.data(), int32_t(record.size())));
        ASSERT_NE(nullptr, packed);
        Bytes container(packed, packed + size);
        GlobalFree(packed);
        // The container's header takes 16 bytes and holds the claimed size at offset 4.
        const int64_t body = int64_t(container.size()) - 16;
        const uint32_t claimed = uint32_t(body * 1000);
        SetI32(container, 4, int32_t(claimed));
        // The largest count the claim leaves room for, after the bytes before the field, the field
        // itself and one more four-byte field. With a body of 65,700 bytes the claim is 65,700,000
        // and the font count (65,700,000 - 151 - 8) / 11 = 5,972,712. Clearing the lowest bit
        // keeps the text size even, since an odd one would be refused before any table grew.
        int32_t count = int32_t((claimed - c.field - 8) / uint32_t(c.unit)) & ~1;
        SetI32(record, c.field, count);
        packed = static_cast<uint8_t*>(DeflateMemory(&size, record.data(), int32_t(record.size())));
        ASSERT_NE(nullptr, packed);
        container.assign(packed, packed + size);
        GlobalFree(packed);
        SetI32(container, 4, int32_t(claimed));

        TextImeData target;
        // Reset just before the read, so that the buffers built above don't count towards the 4 MB
        // limit.
        tqtest::largestArray = 0;
        EXPECT_FALSE(ReadRecord(target, container));
        EXPECT_LT(tqtest::largestArray, size_t(4) << 20) << "claimed " << claimed << " bytes";
        EXPECT_EQ(0, target.text.GetLength());
    }
}

TEST_F(TextRecordTest, ACaretBetweenTheUnitsOfAPairIsRefused)
{
    // Three units, the last two forming one character beyond 16 bits. Indexes 0, 1 and 3 are valid
    // caret places and 2 would split the pair.
    const WCHAR pair[] = {'a', 0xD842, 0xDF9F, 0};
    FillText(data, pair, &gothic, 1);
    AddLines(data);
    data.anchor = -1;
    data.caret = 3;
    Bytes bytes = RecordOf(data);
    TextImeData read;
    ASSERT_TRUE(ReadRecord(read, bytes));
    SetI32(bytes, 1, 2);  // the caret inside the pair
    EXPECT_FALSE(ReadRecord(read, bytes));
    // The caret goes back to a valid place first, so that only the anchor can cause the second
    // refusal.
    SetI32(bytes, 1, 1);
    SetI32(bytes, 5, 2);  // the anchor inside it
    EXPECT_FALSE(ReadRecord(read, bytes));
}
