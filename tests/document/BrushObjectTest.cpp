// BrushObject: defaults, copies and shared images, equality, display names,
// pressure rules, maximum density, and the brush record: every stored
// version read from fixtures and from records built field by field,
// round trips through the writer, damaged records refused, and a writer
// that never stores what the reader refuses.
#include <gtest/gtest.h>

#include <math.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "document/BrushObject.h"
#include "raster/bitmap/TQBitmapObject.h"
#include "tests/document/BrushRecordTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace brushtest;

namespace {

// A file that cannot be opened gives an empty vector, not an error, so a wrong path or name shows
// up in the caller as a failed size check or a refused read. Binary mode matters on Windows, where
// text mode would change line-end bytes inside a record.
Bytes LoadFixture(const std::string& name)
{
    std::ifstream in(tqtest::SourcePath("tests/document/data/brush/" + name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds the string from pointer and length, not from a C string, so a zero byte inside a name
// takes part in the comparison. A null data pointer becomes the empty string, because std::string
// must not be built from null.
std::string Text(const TQString& s)
{
    return s.GetData() ? std::string(s.GetData(), size_t(s.GetLength())) : std::string();
}

// Gives the brush a new image object holding bitmap (one reference, the
// brush's).
TQBitmapObject* Attach(TQBitmapObject*& slot, TQBitmap* bitmap, uint32_t id = 0)
{
    // slot must hold no image on entry: its old pointer is overwritten without being released.
    TQBitmapObject* object = new TQBitmapObject("image");
    object->bitmap = bitmap;
    object->checksum = id;
    // A new object starts with a count of 0, so this call makes it 1, the reference that belongs
    // to the brush. A test that wants to look at the object after the brush lets go must acquire a
    // second one itself.
    object->Acquire();
    slot = object;
    return object;
}

// Fills every pixel with the same grey through a constant callback. For density, 0 is the darkest
// value and 255 contributes nothing.
TQBitmap* GreyBitmap(int32_t w, int32_t h, uint8_t grey)
{
    return MakeGreyBitmap(w, h, [grey](int32_t, int32_t) { return grey; });
}

// Reads one record laid out for the given version. The position is reported after a refused read
// too. On success callers compare it with the record's size, which catches a reader that stops
// early or runs past its own fields.
bool ReadBytes(BrushObject& brush, const Bytes& record, int32_t version, int64_t* consumed = nullptr)
{
    std::unique_ptr<TQMemoryFile> file = ReadFileOver(record);
    const bool ok = brush.Read(file.get(), version);
    if (consumed) *consumed = file->Tell();
    return ok;
}

// Returns whatever reached the file, even when Write reports failure. The refusal tests depend on
// this: they check both that the result is false and that not one byte was stored.
Bytes WriteBytes(BrushObject& brush, bool pattern, bool preview, bool* ok = nullptr)
{
    TQMemoryFile file;
    file.Create(1024, false);
    const bool written = brush.Write(&file, pattern, preview);
    if (ok) *ok = written;
    return ContentOf(file);
}

// A writing memory file that refuses every write once `allowed` bytes went
// in.
class FailingFile : public TQMemoryFile {
public:
    explicit FailingFile(int32_t allowed) : allowed_(allowed) { Create(1024, false); }
    bool Write(const void* buffer, int32_t position, int32_t count) override
    {
        // A refused write leaves the budget as it was, so a later, smaller write can still
        // succeed. With 3 bytes left, a 4-byte field fails but a 1-byte flag after it goes
        // through. The brush writer therefore has to act on each failed write, not just on the
        // result of the last one.
        if (count > allowed_) return false;
        allowed_ -= count;
        // Calls the base class by name, since a plain Write here would call this override again.
        return TQMemoryFile::Write(buffer, position, count);
    }

private:
    // Bytes that may still be written; it goes down only when a write is let through.
    int32_t allowed_;
};

// Stricter than IsEqual: sizes must match exactly, not within a tolerance, and the pattern id
// counts for each tip type. Comparing field by field also makes a failure name the field. Images
// and the density cache are left out, so callers check those themselves.
void ExpectSameSettings(const BrushObject& a, const BrushObject& b)
{
    EXPECT_EQ(Text(a.GetName()), Text(b.GetName()));
    EXPECT_EQ(a.minSize, b.minSize);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.sizeJitter, b.sizeJitter);
    EXPECT_EQ(a.minDensity, b.minDensity);
    EXPECT_EQ(a.density, b.density);
    EXPECT_EQ(a.interval, b.interval);
    EXPECT_EQ(a.sizePressure, b.sizePressure);
    EXPECT_EQ(a.densityPressure, b.densityPressure);
    EXPECT_EQ(a.buildUp, b.buildUp);
    EXPECT_EQ(a.softEdge, b.softEdge);
    EXPECT_EQ(a.softEdgePosition, b.softEdgePosition);
    EXPECT_EQ(a.angle, b.angle);
    EXPECT_EQ(a.angleJitter, b.angleJitter);
    EXPECT_EQ(a.rotateWithDirection, b.rotateWithDirection);
    EXPECT_EQ(a.textureScale, b.textureScale);
    EXPECT_EQ(a.tipType, b.tipType);
    EXPECT_EQ(a.patternId, b.patternId);
}

} // namespace

// --- The object ---------------------------------------------------------------------

TEST(BrushObject, DefaultsAreTheStandardRoundBrush)
{
    BrushObject brush;
    EXPECT_EQ(brush.GetName().GetLength(), 0);
    EXPECT_EQ(brush.minSize, 0.0f);
    EXPECT_EQ(brush.size, 16.0f);
    EXPECT_EQ(brush.sizeJitter, 0);
    EXPECT_EQ(brush.minDensity, 0);
    EXPECT_EQ(brush.density, 100);
    EXPECT_EQ(brush.interval, 20);
    EXPECT_TRUE(brush.sizePressure && brush.densityPressure && brush.buildUp && brush.softEdge);
    EXPECT_EQ(brush.softEdgePosition, 0);
    EXPECT_EQ(brush.angle, 0);
    EXPECT_EQ(brush.angleJitter, 0);
    EXPECT_FALSE(brush.rotateWithDirection);
    EXPECT_EQ(brush.textureScale, 0);
    EXPECT_EQ(brush.tipType, kBrushTipRound);
    EXPECT_EQ(brush.patternId, 0u);
    EXPECT_EQ(brush.pattern, nullptr);
    EXPECT_EQ(brush.preview, nullptr);
    // -1 means the value has not been computed yet. Zero could not serve as that mark, because it
    // is a real result, for example for a pattern tip without an image.
    EXPECT_EQ(brush.maxDensityCache, -1);
    // Nobody has acquired this brush: it lives on the stack and ends with its scope, not with a
    // last Release.
    EXPECT_EQ(brush.GetRefCount(), 0);
}

TEST(BrushObject, CopiesShareImagesAndReleaseThem)
{
    // Declared outside the inner scope so that the counts can still be read once the brushes in it
    // are destroyed. The references acquired below keep the objects alive until then.
    TQBitmapObject* pattern;
    TQBitmapObject* preview;
    {
        BrushObject source;
        source.SetNameText("src");
        source.tipType = kBrushTipPattern;
        pattern = Attach(source.pattern, GreyBitmap(4, 4, 0));
        preview = Attach(source.preview, new TQBitmap(2, 2));
        pattern->Acquire();  // the test's own references
        preview->Acquire();
        // Called for its side effect, which is to fill the cache. The darkest pixel is 0, so the
        // cached value is (255 - 0) x 65280 / 255 = 65280. The copies below can then be seen to
        // keep it or drop it.
        source.GetMaxDensity();
        ASSERT_EQ(source.maxDensityCache, 65280);

        BrushObject copy(source);
        EXPECT_EQ(copy.pattern, pattern);
        EXPECT_EQ(copy.preview, preview);
        // Three holders: source, the test and copy.
        EXPECT_EQ(pattern->GetRefCount(), 3);
        EXPECT_EQ(copy.maxDensityCache, -1);  // a copy computes again
        EXPECT_EQ(Text(copy.GetName()), "src");

        BrushObject assigned;
        // Gives the target an image of its own, with a second reference held by the test. The
        // assignment must take the count from 2 to 1; if the old image were simply overwritten it
        // would stay at 2.
        TQBitmapObject* own = Attach(assigned.pattern, GreyBitmap(1, 1, 9));
        own->Acquire();
        assigned = source;
        EXPECT_EQ(own->GetRefCount(), 1);  // the old image was released
        own->Release();
        EXPECT_EQ(assigned.pattern, pattern);
        EXPECT_EQ(assigned.maxDensityCache, 65280);  // an assigned copy keeps the cache
        // Four holders now: source, the test, copy and assigned.
        EXPECT_EQ(pattern->GetRefCount(), 4);

        assigned = assigned;  // self-assignment changes nothing
        EXPECT_EQ(pattern->GetRefCount(), 4);
        EXPECT_EQ(assigned.pattern, pattern);
    }
    // The three brushes are gone and each gave back one reference, 4 - 3 = 1, so only the test's
    // own is left. A higher number would mean a leak, a lower one a double release.
    EXPECT_EQ(pattern->GetRefCount(), 1);
    EXPECT_EQ(preview->GetRefCount(), 1);
    pattern->Release();
    preview->Release();
}

TEST(BrushObject, AssigningABrushThatHoldsTheSameImageKeepsIt)
{
    BrushObject a;
    // The test takes no reference here, so the two brushes are the only owners and the count shows
    // exactly what they hold.
    TQBitmapObject* shared = Attach(a.pattern, GreyBitmap(2, 2, 0));
    BrushObject b(a);
    EXPECT_EQ(shared->GetRefCount(), 2);
    b = a;  // same image on both sides: referenced before it is released
    EXPECT_EQ(shared->GetRefCount(), 2);
    ASSERT_NE(b.pattern->bitmap, nullptr);
}

TEST(BrushObject, IsEqual)
{
    struct Case {
        const char* what;
        std::function<void(BrushObject&)> change;
        // Set on both brushes before the change is made. It is part of the case because the
        // pattern id counts only for tile and pattern tips: the same change of id to 7 leaves two
        // round brushes equal but makes two tile brushes differ.
        int32_t tipType;
        bool equal;
    };
    // Each case changes one thing, so a field left out of IsEqual fails under its own name. The
    // size cases sit on both sides of the 1e-4 tolerance. Floats near 16 are about 0.000002 apart,
    // so adding 0.00005 really does change the size, and equality there comes from the tolerance,
    // not from rounding.
    const Case cases[] = {
        {"identical", [](BrushObject&) {}, kBrushTipRound, true},
        {"pattern id, round", [](BrushObject& b) { b.patternId = 7; }, kBrushTipRound, true},
        {"pattern id, tile", [](BrushObject& b) { b.patternId = 7; }, kBrushTipTile, false},
        {"pattern id, pattern", [](BrushObject& b) { b.patternId = 7; }, kBrushTipPattern, false},
        {"size within 1e-4", [](BrushObject& b) { b.size += 0.00005f; }, kBrushTipRound, true},
        {"size off by 2e-4", [](BrushObject& b) { b.size += 0.0002f; }, kBrushTipRound, false},
        {"minimum size off", [](BrushObject& b) { b.minSize += 0.001f; }, kBrushTipRound, false},
        {"name", [](BrushObject& b) { b.SetNameText("other"); }, kBrushTipRound, false},
        {"jitter", [](BrushObject& b) { b.sizeJitter = 1; }, kBrushTipRound, false},
        {"minimum density", [](BrushObject& b) { b.minDensity = 1; }, kBrushTipRound, false},
        {"density", [](BrushObject& b) { b.density = 99; }, kBrushTipRound, false},
        {"interval", [](BrushObject& b) { b.interval = 21; }, kBrushTipRound, false},
        {"size pressure", [](BrushObject& b) { b.sizePressure = false; }, kBrushTipRound, false},
        {"density pressure", [](BrushObject& b) { b.densityPressure = false; }, kBrushTipRound, false},
        {"build-up", [](BrushObject& b) { b.buildUp = false; }, kBrushTipRound, false},
        {"soft edge", [](BrushObject& b) { b.softEdge = false; }, kBrushTipRound, false},
        {"soft-edge position", [](BrushObject& b) { b.softEdgePosition = 3; }, kBrushTipRound, false},
        {"angle", [](BrushObject& b) { b.angle = 3; }, kBrushTipRound, false},
        {"angle jitter", [](BrushObject& b) { b.angleJitter = 3; }, kBrushTipRound, false},
        {"rotate", [](BrushObject& b) { b.rotateWithDirection = true; }, kBrushTipRound, false},
        {"texture scale", [](BrushObject& b) { b.textureScale = 3; }, kBrushTipRound, false},
        {"tip type", [](BrushObject& b) { b.tipType = kBrushTipTile; }, kBrushTipRound, false},
        {"images do not count", [](BrushObject& b) { Attach(b.preview, new TQBitmap(1, 1)); }, kBrushTipRound, true},
    };
    for (const Case& c : cases) {
        BrushObject a;
        a.SetNameText("b");
        a.tipType = c.tipType;
        // The copy is taken after the name and tip type are set and before the change, so the pair
        // differs in nothing but that change.
        BrushObject b(a);
        c.change(b);
        EXPECT_EQ(a.IsEqual(b), c.equal) << c.what;
        // Asked in the other direction as well, since equality must not depend on which brush is
        // asked.
        EXPECT_EQ(b.IsEqual(a), c.equal) << c.what;
    }
}

// The name is made from the tip type and a size with one decimal. A round brush gets the soft name
// only when softEdge is set and its position is above 0. For a pattern tip with an image, size is
// a percentage of the longer side: 50 with 64 x 40 gives 64 x 50 / 100 = 32.0, and with 30 x 90 it
// gives 45.0. Without an image the size is shown as it stands. An unknown tip type gives a fixed
// word without a number.
TEST(BrushObject, DisplayName)
{
    struct Case {
        int32_t tipType;
        float size;
        bool softEdge;
        int32_t softEdgePosition;
        int32_t patternWidth;  // 0: no pattern object
        int32_t patternHeight;
        const char* expected;
    };
    const Case cases[] = {
        {kBrushTipRound, 16.0f, true, 50, 0, 0, "ぼかし16.0"},
        {kBrushTipRound, 16.0f, true, 0, 0, 0, "円形16.0"},
        {kBrushTipRound, 2.5f, false, 50, 0, 0, "円形2.5"},
        {kBrushTipPattern, 50.0f, false, 0, 64, 40, "パターン32.0"},
        {kBrushTipPattern, 50.0f, false, 0, 30, 90, "パターン45.0"},
        {kBrushTipPattern, 50.0f, false, 0, 0, 0, "パターン50.0"},
        {kBrushTipTile, 12.3f, false, 0, 8, 8, "タイル12.3"},
        {3, 16.0f, true, 0, 0, 0, "ブラシ"},
        {-1, 16.0f, true, 0, 0, 0, "ブラシ"},
    };
    for (const Case& c : cases) {
        BrushObject brush;
        brush.tipType = c.tipType;
        brush.size = c.size;
        brush.softEdge = c.softEdge;
        brush.softEdgePosition = c.softEdgePosition;
        // A width of 0 leaves the brush without an image, which is how the case that shows the
        // plain 50.0 is reached.
        if (c.patternWidth) Attach(brush.pattern, GreyBitmap(c.patternWidth, c.patternHeight, 0));
        EXPECT_EQ(Text(brush.GetDisplayName()), c.expected) << c.tipType << " " << c.size;
    }
}

// With size pressure on, the size runs in a straight line from minSize to size: 4 + (20 - 4) x
// 0.75 = 16. With it off, the pressure is ignored and the full 20 is used. For a pattern tip with
// an image the result is a percentage of the longer side: at 0.5 it is 12, and 12 % of 50 is 6.
// Tip type 7, which is unknown, gives 1.
TEST(BrushObject, SizeAtPressure)
{
    struct Case {
        int32_t tipType;
        bool sizePressure;
        int32_t patternSide;  // 0: no pattern; -1: an image without pixels
        double pressure;
        double expected;
    };
    const Case cases[] = {
        {kBrushTipRound, true, 0, 0.0, 4.0},    {kBrushTipRound, true, 0, 0.5, 12.0},
        {kBrushTipRound, true, 0, 1.0, 20.0},   {kBrushTipRound, false, 0, 0.25, 20.0},
        {kBrushTipTile, true, 0, 0.75, 16.0},   {kBrushTipPattern, true, 0, 0.5, 12.0},
        {kBrushTipPattern, true, 50, 0.5, 6.0}, {kBrushTipPattern, false, 200, 0.0, 40.0},
        {kBrushTipPattern, true, -1, 1.0, 0.0}, {7, true, 0, 0.5, 1.0},
    };
    for (const Case& c : cases) {
        BrushObject brush;
        brush.tipType = c.tipType;
        brush.sizePressure = c.sizePressure;
        brush.minSize = 4.0f;
        brush.size = 20.0f;
        // The height is half the width, so the longer side is patternSide and a calculation that
        // used the height would give half the expected value.
        if (c.patternSide > 0) Attach(brush.pattern, GreyBitmap(c.patternSide, c.patternSide / 2, 0));
        if (c.patternSide < 0) {
            // If only the width and height were looked at, this image would give 20 % of 10 = 2.
            // The expected 0 shows that the pixel data itself has to be there.
            TQBitmap* empty = new TQBitmap();
            empty->width = empty->height = 10;  // sizes without pixel data
            Attach(brush.pattern, empty);
        }
        EXPECT_DOUBLE_EQ(brush.GetSizeAtPressure(c.pressure), c.expected) << c.tipType << " " << c.pressure;
    }
}

// The result runs from 0 to 65280. Round and tile tips take the density's share of 65280. A
// pattern tip first scales its darkest pixel to that range and then applies the density. The
// divisions are integer divisions and round down, so the expected values are written with the same
// order of steps.
TEST(BrushObject, MaxDensity)
{
    BrushObject round;
    round.density = 50;
    EXPECT_EQ(round.GetMaxDensity(), 32640);
    round.tipType = kBrushTipTile;
    round.density = 33;
    // 33 x 65280 / 100 is 21542.4 and is cut to 21542.
    EXPECT_EQ(round.GetMaxDensity(), 33 * 65280 / 100);
    round.tipType = 9;
    // The density is still 33 here, yet the full value comes back: for an unknown tip type the
    // density is not applied.
    EXPECT_EQ(round.GetMaxDensity(), 65280);

    BrushObject none;
    none.tipType = kBrushTipPattern;
    // A pattern tip without an image has no pixel to take a density from, so the result is 0 even
    // at density 100.
    EXPECT_EQ(none.GetMaxDensity(), 0);

    // One black pixel among white ones: exactly the round brush's value.
    BrushObject black;
    black.tipType = kBrushTipPattern;
    black.density = 37;
    // The black pixel is the last one of the last row, so a scan that stops one column or one row
    // early would see only white and return 0.
    Attach(black.pattern, MakeGreyBitmap(7, 3, [](int32_t x, int32_t y) { return x == 6 && y == 2 ? 0 : 255; }));
    EXPECT_EQ(black.GetMaxDensity(), 37 * 65280 / 100);

    // The darkest grey of a compressed image, found after expanding it;
    // the padding bytes of the rows (width 5: 3 per row) are not pixels.
    BrushObject grey;
    grey.tipType = kBrushTipPattern;
    grey.density = 80;
    TQBitmap* image = MakeGreyBitmap(5, 2, [](int32_t x, int32_t) { return x == 2 ? 64 : 200; });
    // Compressing drops the row data, as the assertion below confirms, so GetMaxDensity has to
    // expand the image before it can scan it.
    image->Compress();
    ASSERT_EQ(image->rows, nullptr);
    Attach(grey.pattern, image);
    // The darkest grey is 64, so 255 - 64 = 191 and 191 x 65280 / 255 = 48896. The density of 80 %
    // then gives 39116.8, cut to 39116.
    EXPECT_EQ(grey.GetMaxDensity(), (191 * 65280 / 255) * 80 / 100);
    // The cache holds the value before the density is applied, 48896 and not 39116. Anything that
    // stores the final result here would make later calls apply the density twice.
    EXPECT_EQ(grey.maxDensityCache, 191 * 65280 / 255);
    // The cache holds: a changed image is not rescanned until it is reset.
    image->rows[0] = 0;
    EXPECT_EQ(grey.GetMaxDensity(), (191 * 65280 / 255) * 80 / 100);
    // The copy shares the image but starts with an empty cache, so it scans again and finds the
    // pixel that is now black: 65280 x 80 / 100 = 52224. The first brush still answers from its
    // old scan, although both hold the same image.
    BrushObject copied(grey);
    EXPECT_EQ(copied.GetMaxDensity(), 65280 * 80 / 100);

    // A 32-bit image holds no grey bytes: nothing is scanned.
    BrushObject wrongKind;
    wrongKind.tipType = kBrushTipPattern;
    Attach(wrongKind.pattern, new TQBitmap(3, 3));
    EXPECT_EQ(wrongKind.GetMaxDensity(), 0);
}

// A stored name has room for 12 bytes, and a kana or kanji takes two of them. When the limit would
// fall inside such a character, the whole character is left out. In the last case 1 + 5 x 2 = 11
// bytes fit and the next character would end at 13, so the length is 11, not 12.
TEST(BrushObject, StoredNameLengthNeverCutsACharacter)
{
    struct Case {
        const char* name;
        int32_t expected;
    };
    const Case cases[] = {
        {"", 0},
        {"abcdefghijkl", 12},
        {"abcdefghijklm", 12},
        {"abcdefghijk円", 11},   // the double-byte character would end at byte 13
        {"パターン128.0", 12},   // 13 bytes: cut after "128."
        {"円形円形円形円", 12},
        {"a円形円形円形円", 11},
    };
    for (const Case& c : cases) EXPECT_EQ(GetStoredBrushNameLength(TQString(c.name)), c.expected) << c.name;
}

// --- Reading: the stored versions -----------------------------------------------------

TEST(BrushRecord, Version0FixtureReadsWithTheFieldsItLacks)
{
    const Bytes record = LoadFixture("v0_round.brr");
    // Checked first so that a missing or altered fixture is reported as such and not as a fault in
    // the reader.
    ASSERT_EQ(record.size(), 54u);
    BrushObject brush;
    // The fields version 0 lacks take their fixed values, whatever the brush
    // held before.
    brush.sizePressure = false;
    // These start values all differ from the ones expected after the read. A reader that merely
    // skipped the fields would leave them standing and fail below, while a fresh brush with its
    // defaults would hide that.
    brush.rotateWithDirection = true;
    brush.textureScale = 50;
    brush.patternId = 99;
    int64_t consumed = 0;
    ASSERT_TRUE(ReadBytes(brush, record, 0, &consumed));
    EXPECT_EQ(consumed, 54);
    EXPECT_EQ(Text(brush.GetName()), "円形8");
    EXPECT_EQ(brush.minSize, 2.0f);
    EXPECT_EQ(brush.size, 8.0f);
    EXPECT_EQ(brush.sizeJitter, 10);
    EXPECT_EQ(brush.minDensity, 20);
    EXPECT_EQ(brush.density, 90);
    EXPECT_EQ(brush.interval, 25);
    EXPECT_TRUE(brush.sizePressure);
    EXPECT_FALSE(brush.densityPressure);
    EXPECT_TRUE(brush.buildUp);
    EXPECT_TRUE(brush.softEdge);
    EXPECT_EQ(brush.softEdgePosition, 40);
    EXPECT_EQ(brush.angle, -30);
    EXPECT_FALSE(brush.rotateWithDirection);
    EXPECT_EQ(brush.textureScale, 0);
    EXPECT_EQ(brush.tipType, kBrushTipRound);
    EXPECT_EQ(brush.patternId, 0u);
    EXPECT_EQ(brush.pattern, nullptr);
    EXPECT_EQ(brush.preview, nullptr);
}

// Version 1 stores no pattern id, so the reader computes the CRC of the pixels and gives it to the
// image object. The object also takes the brush's name, and the brush holds its single reference.
TEST(BrushRecord, Version1FixturePatternTakesTheChecksumOfItsPixels)
{
    const Bytes record = LoadFixture("v1_pattern.brr");
    BrushObject brush;
    int64_t consumed = 0;
    ASSERT_TRUE(ReadBytes(brush, record, 1, &consumed));
    EXPECT_EQ(consumed, int64_t(record.size()));
    EXPECT_EQ(Text(brush.GetName()), "星");
    EXPECT_EQ(brush.tipType, kBrushTipPattern);
    EXPECT_EQ(brush.size, 150.0f);
    EXPECT_TRUE(brush.rotateWithDirection);
    EXPECT_EQ(brush.angleJitter, 90);
    EXPECT_FALSE(brush.buildUp);
    EXPECT_EQ(brush.patternId, 0u);  // the brush's own id stays 0
    ASSERT_NE(brush.pattern, nullptr);
    EXPECT_EQ(brush.pattern->checksum, 0xA3121F1Cu);
    EXPECT_EQ(brush.pattern->GetRefCount(), 1);
    EXPECT_EQ(Text(brush.pattern->GetName()), "星");
    ASSERT_NE(brush.pattern->bitmap, nullptr);
    EXPECT_EQ(brush.pattern->bitmap->width, 5);
    EXPECT_EQ(brush.pattern->bitmap->height, 3);
    EXPECT_EQ(brush.preview, nullptr);
    // Darkest grey 64: (255 - 64) x 65280 / 255, then the density of 80 %.
    EXPECT_EQ(brush.GetMaxDensity(), 48896 * 80 / 100);
    // The stored size of 150 is a percentage for a pattern tip: 150 % of the longer side, 5, is
    // 7.5.
    EXPECT_DOUBLE_EQ(brush.GetSizeAtPressure(1.0), 7.5);
}

// From version 2 on the record carries a pattern id. It goes to the brush and to the pattern
// object unchanged; it is not replaced by the CRC of the pixels. The sizes are whole numbers, as
// versions before 4 cannot store fractions.
TEST(BrushRecord, Version3FixtureKeepsTheStoredPatternId)
{
    const Bytes record = LoadFixture("v3_tile.brr");
    BrushObject brush;
    ASSERT_TRUE(ReadBytes(brush, record, 3));
    EXPECT_EQ(Text(brush.GetName()), "タイル");
    EXPECT_EQ(brush.tipType, kBrushTipTile);
    EXPECT_EQ(brush.minSize, 4.0f);
    EXPECT_EQ(brush.size, 30.0f);
    EXPECT_EQ(brush.textureScale, 60);
    EXPECT_FALSE(brush.sizePressure);
    EXPECT_EQ(brush.patternId, 0x12345678u);
    ASSERT_NE(brush.pattern, nullptr);
    EXPECT_EQ(brush.pattern->checksum, 0x12345678u);
    ASSERT_NE(brush.preview, nullptr);
    // The record has no id for the preview, so its object stays at 0.
    EXPECT_EQ(brush.preview->checksum, 0u);
    EXPECT_EQ(brush.preview->bitmap->width, 3);
    EXPECT_EQ(brush.preview->bitmap->paletteCount, 0);
    // The pixels are read only after Expand, since an image fresh from a record may still be
    // compressed.
    ASSERT_NE(brush.preview->bitmap->Expand(), nullptr);
    EXPECT_EQ(brush.preview->bitmap->pixels[2], 0xFF808080u);
}

// The fixture is a fixed file, so this catches a change of layout made to the reader and the
// writer together, which a plain write-and-read test would let through. Since the images are
// compared as stored bytes too, the writer must also reproduce their form exactly.
TEST(BrushRecord, NewestFixtureRoundTripsByteForByte)
{
    const Bytes record = LoadFixture("v14_pattern.brr");
    BrushObject brush;
    ASSERT_TRUE(ReadBytes(brush, record, kBrushRecordVersion));
    EXPECT_EQ(Text(brush.GetName()), "パターン64.5");
    EXPECT_EQ(brush.minSize, 12.5f);
    EXPECT_EQ(brush.size, 200.0f);
    EXPECT_EQ(brush.textureScale, -100);
    EXPECT_EQ(brush.interval, 400);
    EXPECT_EQ(brush.patternId, 0xCAFEBABEu);
    bool ok = false;
    EXPECT_EQ(WriteBytes(brush, true, true, &ok), record);
    EXPECT_TRUE(ok);
}

// Reads each fixture in its own version, writes it in the newest form and reads that again. Fields
// that an old version lacks have been given fixed values by the first read, so from then on they
// are ordinary settings and must survive.
TEST(BrushRecord, OldFixturesRoundTripThroughTheNewestForm)
{
    const struct {
        const char* file;
        int32_t version;
    } fixtures[] = {{"v0_round.brr", 0}, {"v1_pattern.brr", 1}, {"v3_tile.brr", 3}, {"v14_pattern.brr", 14}};
    for (const auto& f : fixtures) {
        BrushObject original;
        ASSERT_TRUE(ReadBytes(original, LoadFixture(f.file), f.version)) << f.file;
        bool ok = false;
        const Bytes written = WriteBytes(original, true, true, &ok);
        ASSERT_TRUE(ok) << f.file;
        BrushObject again;
        int64_t consumed = 0;
        ASSERT_TRUE(ReadBytes(again, written, kBrushRecordVersion, &consumed)) << f.file;
        EXPECT_EQ(consumed, int64_t(written.size()));
        ExpectSameSettings(original, again);
        EXPECT_TRUE(original.IsEqual(again)) << f.file;
        EXPECT_EQ(again.pattern != nullptr, original.pattern != nullptr);
        EXPECT_EQ(again.preview != nullptr, original.preview != nullptr);
        // The pixels must survive, but the object's id may change. The version 1 fixture leaves
        // patternId at 0 while its object carries the CRC. The newest form stores that 0, so the
        // object read back has checksum 0.
        if (original.pattern) {
            EXPECT_EQ(again.pattern->bitmap->GetCrc32(), original.pattern->bitmap->GetCrc32()) << f.file;
            // From version 2 on the object's id is the stored pattern id.
            EXPECT_EQ(again.pattern->checksum, original.patternId);
        }
        if (original.preview) {
            EXPECT_EQ(again.preview->bitmap->GetCrc32(), original.preview->bitmap->GetCrc32());
        }
    }
}

// Every brush version 0..14, laid out field by field: read, then written in
// the newest form, which equals the same fields laid out at version 14.
TEST(BrushRecord, EveryVersionReadsAndIsWrittenInTheNewestForm)
{
    for (int32_t version = 0; version <= kBrushRecordVersion; ++version) {
        RecordFields f;
        f.name = "ver";
        f.minSize = 3.0f;
        // Versions before 4 store sizes as whole pixels, so 42.5 would not come back from them.
        // The minimum of 3.0 is whole and fits each version.
        f.size = version >= 4 ? 42.5f : 42.0f;
        f.sizeJitter = 7;
        f.minDensity = 11;
        f.density = 66;
        f.interval = 123;
        // The flags alternate 0, 1, 0, 1, so a reader that swaps two neighbouring ones gives a
        // wrong value instead of passing by chance.
        f.sizePressure = 0;
        f.densityPressure = 1;
        f.buildUp = 0;
        f.softEdge = 1;
        f.softEdgePosition = 55;
        f.angle = -90;
        f.angleJitter = 12;
        f.rotate = 1;
        f.textureScale = -40;
        f.tipType = kBrushTipTile;
        f.patternId = 0xA5A5A5A5u;
        f.hasPattern = 1;
        f.pattern = GreyRecord(3, 2, 17);
        f.hasPreview = 1;
        f.preview = Argb32Record(2, 2);
        const Bytes record = BuildRecord(f, version);

        BrushObject brush;
        int64_t consumed = 0;
        ASSERT_TRUE(ReadBytes(brush, record, version, &consumed)) << "version " << version;
        EXPECT_EQ(consumed, int64_t(record.size())) << version;

        // What the older forms do not store.
        RecordFields expected = f;
        // Version 0 has none of these three fields. The reader must put in size pressure on, no
        // rotation and a texture scale of 0, whatever was asked for above.
        if (version == 0) {
            expected.sizePressure = 1;
            expected.rotate = 0;
            expected.textureScale = 0;
        }
        // The pattern id is stored from version 2 on; before that the brush's own id is 0, even
        // though the pattern object gets a CRC.
        if (version < 2) expected.patternId = 0;
        EXPECT_EQ(brush.sizePressure, expected.sizePressure != 0) << version;
        EXPECT_EQ(brush.rotateWithDirection, expected.rotate != 0) << version;
        EXPECT_EQ(brush.textureScale, expected.textureScale) << version;
        EXPECT_EQ(brush.patternId, expected.patternId) << version;
        EXPECT_EQ(brush.size, expected.size) << version;
        ASSERT_NE(brush.pattern, nullptr);
        // Both sources of the object's id: the stored value from version 2 on, the CRC of the
        // pixels before it.
        EXPECT_EQ(brush.pattern->checksum, version >= 2 ? f.patternId : brush.pattern->bitmap->GetCrc32());

        bool ok = false;
        const Bytes written = WriteBytes(brush, true, true, &ok);
        ASSERT_TRUE(ok) << version;
        // Comparing whole records also covers the settings not checked one by one above, such as
        // the interval, the densities and the soft edge, and it ties the writer to a layout built
        // without it.
        EXPECT_EQ(written, BuildRecord(expected, kBrushRecordVersion)) << "version " << version;
    }
}

// Each value lies on the last accepted step of its range or is an unusual but valid combination.
// The range for the size depends on the tip type: 0.2 to 100 for a round tip, 1 to 200 for a
// pattern tip. A minimum size above the size is accepted, and so is a name with a zero byte, since
// the name is stored with its length.
TEST(BrushRecord, ValuesAtTheEdgesOfTheirRangesRead)
{
    struct Case {
        const char* what;
        std::function<void(RecordFields&)> set;
    };
    const Case cases[] = {
        {"12-byte name", [](RecordFields& f) { f.name = "abcdefghijkl"; }},
        {"empty name", [](RecordFields& f) { f.name = ""; }},
        {"name with a zero byte", [](RecordFields& f) { f.name = std::string("a\0b", 3); }},
        {"round size 0.2", [](RecordFields& f) { f.minSize = 0.0f; f.size = 0.2f; }},
        {"round size 100", [](RecordFields& f) { f.minSize = 100.0f; f.size = 100.0f; }},
        {"pattern size 200", [](RecordFields& f) { f.tipType = 1; f.minSize = 200.0f; f.size = 200.0f; }},
        {"pattern size 1", [](RecordFields& f) { f.tipType = 1; f.size = 1.0f; }},
        {"minimum above size", [](RecordFields& f) { f.minSize = 90.0f; f.size = 10.0f; }},
        {"jitter 100", [](RecordFields& f) { f.sizeJitter = 100; }},
        {"densities 100", [](RecordFields& f) { f.minDensity = 100; f.density = 100; }},
        {"density 1", [](RecordFields& f) { f.density = 1; }},
        {"interval 1", [](RecordFields& f) { f.interval = 1; }},
        {"interval 400", [](RecordFields& f) { f.interval = 400; }},
        {"soft edge 100", [](RecordFields& f) { f.softEdgePosition = 100; }},
        {"angle -180", [](RecordFields& f) { f.angle = -180; }},
        {"angle 180", [](RecordFields& f) { f.angle = 180; }},
        {"angle jitter 180", [](RecordFields& f) { f.angleJitter = 180; }},
        {"texture scale -100", [](RecordFields& f) { f.textureScale = -100; }},
        {"texture scale 100", [](RecordFields& f) { f.textureScale = 100; }},
        {"pattern id all ones", [](RecordFields& f) { f.patternId = 0xFFFFFFFFu; }},
        {"512 x 1 pattern", [](RecordFields& f) { f.hasPattern = 1; f.pattern = GreyRecord(512, 1, 0); }},
        {"1 x 512 pattern", [](RecordFields& f) { f.hasPattern = 1; f.pattern = GreyRecord(1, 512, 0); }},
        {"32-bit preview", [](RecordFields& f) { f.hasPreview = 1; f.preview = Argb32Record(50, 50); }},
    };
    for (const Case& c : cases) {
        // The default record is valid as it stands, so each case tests just the field it sets.
        RecordFields f;
        c.set(f);
        const Bytes record = BuildRecord(f, kBrushRecordVersion);
        BrushObject brush;
        EXPECT_TRUE(ReadBytes(brush, record, kBrushRecordVersion)) << c.what;
        bool ok = false;
        // The bytes must come back unchanged, so neither side may clamp or tidy a value: a minimum
        // of 90 with a size of 10 stays that way.
        EXPECT_EQ(WriteBytes(brush, true, true, &ok), record) << c.what;
        EXPECT_TRUE(ok) << c.what;
    }
}

// --- Reading: damaged records -----------------------------------------------------

TEST(BrushRecord, DamagedRecordsAreRefused)
{
    // Comparisons with NaN are false, so a check written as "below the minimum or above the
    // maximum" would let it pass. The reader has to ask whether the value lies inside the range
    // instead.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::function<void(RecordFields&)> set;
        // The version decides which form of a field is read. Whole-pixel sizes are tested with
        // versions 0 and 3, and the rotate byte with version 1, the first that stores it, so the
        // older paths are checked as well as the newest.
        int32_t version;
    };
    const Case cases[] = {
        {"name length 13", [](RecordFields& f) { f.name = "abcdefghijklm"; }, 14},
        {"name length -1", [](RecordFields& f) { f.nameLength = -1; }, 14},
        {"name length 0x7FFFFFFF", [](RecordFields& f) { f.nameLength = 0x7FFFFFFF; }, 14},
        {"negative minimum size", [](RecordFields& f) { f.minSize = -0.001f; }, 14},
        {"NaN minimum size", [nan](RecordFields& f) { f.minSize = nan; }, 14},
        {"round minimum size 100.5", [](RecordFields& f) { f.minSize = 100.5f; }, 14},
        {"pattern minimum size 200.5", [](RecordFields& f) { f.tipType = 1; f.minSize = 200.5f; }, 14},
        {"round size 0.19", [](RecordFields& f) { f.minSize = 0.0f; f.size = 0.19f; }, 14},
        {"round size 200", [](RecordFields& f) { f.size = 200.0f; }, 14},
        {"tile size 100.01", [](RecordFields& f) { f.tipType = 2; f.size = 100.01f; }, 14},
        {"pattern size 0.5", [](RecordFields& f) { f.tipType = 1; f.minSize = 0.0f; f.size = 0.5f; }, 14},
        {"pattern size 201", [](RecordFields& f) { f.tipType = 1; f.size = 201.0f; }, 14},
        {"infinite size", [inf](RecordFields& f) { f.size = inf; }, 14},
        {"NaN size", [nan](RecordFields& f) { f.size = nan; }, 14},
        {"whole-pixel size 0", [](RecordFields& f) { f.minSize = 0.0f; f.size = 0.0f; }, 3},
        {"whole-pixel size 101", [](RecordFields& f) { f.size = 101.0f; }, 3},
        {"whole-pixel minimum -1", [](RecordFields& f) { f.minSize = -1.0f; }, 0},
        {"jitter -1", [](RecordFields& f) { f.sizeJitter = -1; }, 14},
        {"jitter 101", [](RecordFields& f) { f.sizeJitter = 101; }, 14},
        {"minimum density 101", [](RecordFields& f) { f.minDensity = 101; }, 14},
        {"minimum density -1", [](RecordFields& f) { f.minDensity = -1; }, 14},
        {"density 0", [](RecordFields& f) { f.density = 0; }, 14},
        {"density 101", [](RecordFields& f) { f.density = 101; }, 14},
        {"interval 0", [](RecordFields& f) { f.interval = 0; }, 14},
        {"interval 401", [](RecordFields& f) { f.interval = 401; }, 14},
        {"size pressure byte 2", [](RecordFields& f) { f.sizePressure = 2; }, 14},
        {"density pressure byte 2", [](RecordFields& f) { f.densityPressure = 2; }, 14},
        {"build-up byte 0xFF", [](RecordFields& f) { f.buildUp = 0xFF; }, 14},
        {"soft edge byte 2", [](RecordFields& f) { f.softEdge = 2; }, 0},
        {"soft-edge position 101", [](RecordFields& f) { f.softEdgePosition = 101; }, 14},
        {"soft-edge position -1", [](RecordFields& f) { f.softEdgePosition = -1; }, 14},
        {"angle 181", [](RecordFields& f) { f.angle = 181; }, 14},
        {"angle -181", [](RecordFields& f) { f.angle = -181; }, 14},
        {"angle jitter 181", [](RecordFields& f) { f.angleJitter = 181; }, 14},
        {"angle jitter -1", [](RecordFields& f) { f.angleJitter = -1; }, 14},
        {"rotate byte 2", [](RecordFields& f) { f.rotate = 2; }, 1},
        {"texture scale 101", [](RecordFields& f) { f.textureScale = 101; }, 14},
        {"texture scale -101", [](RecordFields& f) { f.textureScale = -101; }, 1},
        {"tip type 3", [](RecordFields& f) { f.tipType = 3; }, 14},
        {"tip type -1", [](RecordFields& f) { f.tipType = -1; }, 14},
        {"has pattern 2", [](RecordFields& f) { f.hasPattern = 2; }, 14},
        {"has preview 2", [](RecordFields& f) { f.hasPreview = 2; }, 14},
        {"pattern missing", [](RecordFields& f) { f.hasPattern = 1; }, 14},
        {"pattern not a TQcb record",
         [](RecordFields& f) { f.hasPattern = 1; f.pattern = GreyRecord(2, 2, 0); f.pattern[0] = 'X'; }, 14},
        {"pattern of 32-bit pixels", [](RecordFields& f) { f.hasPattern = 1; f.pattern = Argb32Record(4, 4); }, 14},
        {"pattern 513 wide", [](RecordFields& f) { f.hasPattern = 1; f.pattern = GreyRecord(513, 1, 0); }, 14},
        {"pattern 600 high", [](RecordFields& f) { f.hasPattern = 1; f.pattern = GreyRecord(2, 600, 0); }, 14},
        {"pattern cut short",
         [](RecordFields& f) {
             f.hasPattern = 1;
             f.pattern = GreyRecord(8, 8, 3);
             // One byte short of a complete image record, the smallest possible cut.
             f.pattern.resize(f.pattern.size() - 1);
         },
         14},
        {"preview cut short",
         [](RecordFields& f) { f.hasPreview = 1; f.preview = Argb32Record(8, 8); f.preview.resize(30); }, 14},
    };
    for (const Case& c : cases) {
        RecordFields f;
        c.set(f);
        BrushObject brush;
        // The record is both built and read with the case's version; a mismatch would shift the
        // fields and could cause a refusal for the wrong reason.
        EXPECT_FALSE(ReadBytes(brush, BuildRecord(f, c.version), c.version)) << c.what;
    }
}

TEST(BrushRecord, EveryTruncationIsRefused)
{
    // Version 0 lacks several fields, version 1 adds them, version 3 has the pattern id but still
    // whole-pixel sizes, and 14 is the newest form. Both images are present, so the cuts also fall
    // inside image data.
    for (int32_t version : {0, 1, 3, 14}) {
        RecordFields f;
        f.name = "cut";
        f.hasPattern = 1;
        f.pattern = GreyRecord(6, 5, 40);
        f.hasPreview = 1;
        f.preview = Argb32Record(3, 3);
        const Bytes record = BuildRecord(f, version);
        // Starts at 0, the empty file, and stops one byte short of the whole record, so the end of
        // the data falls at each possible place once.
        for (size_t n = 0; n < record.size(); ++n) {
            // An exact-size copy: reading past the cut would show under ASan.
            Bytes cut(record.begin(), record.begin() + long(n));
            BrushObject brush;
            EXPECT_FALSE(ReadBytes(brush, cut, version)) << "version " << version << " cut at " << n;
        }
        // The uncut record must read. Without this check a record that was wrong from the start
        // would make all the refusals above pass.
        BrushObject whole;
        EXPECT_TRUE(ReadBytes(whole, record, version));
    }
}

TEST(BrushRecord, UnknownVersionsAreRefused)
{
    // A valid newest record, so the version number is the only possible ground for refusal.
    const Bytes record = BuildRecord(RecordFields(), kBrushRecordVersion);
    for (int32_t version : {-1, -100, kBrushRecordVersion + 1, 1000}) {
        BrushObject brush;
        EXPECT_FALSE(ReadBytes(brush, record, version)) << version;
        EXPECT_EQ(brush.size, 16.0f);  // nothing was read
    }
    BrushObject brush;
    // A null file is answered with false and is not dereferenced.
    EXPECT_FALSE(brush.Read(nullptr, kBrushRecordVersion));
}

// The reader sets fields as it goes and does not undo them, so a brush is a mix of new and old
// values after a failed read. Callers must not take it for unchanged.
TEST(BrushRecord, AFailedReadKeepsWhatWasReadBefore)
{
    RecordFields f;
    f.name = "part";
    f.size = 33.0f;
    f.sizeJitter = 44;
    // Name, size and jitter are stored ahead of the density, so they have already been taken over
    // when this value stops the read.
    f.density = 0;  // refused
    BrushObject brush;
    EXPECT_FALSE(ReadBytes(brush, BuildRecord(f, kBrushRecordVersion), kBrushRecordVersion));
    EXPECT_EQ(Text(brush.GetName()), "part");
    EXPECT_EQ(brush.size, 33.0f);
    EXPECT_EQ(brush.sizeJitter, 44);

    // An image that did read stays attached when a later one fails.
    RecordFields g;
    g.hasPattern = 1;
    g.pattern = GreyRecord(2, 2, 0);
    g.hasPreview = 1;
    g.preview = Argb32Record(4, 4);
    // The preview loses its last 3 bytes while the pattern before it is complete. The pattern
    // therefore stays attached and the preview stays null; no half-read image is left on the
    // brush.
    g.preview.resize(g.preview.size() - 3);
    BrushObject other;
    EXPECT_FALSE(ReadBytes(other, BuildRecord(g, kBrushRecordVersion), kBrushRecordVersion));
    ASSERT_NE(other.pattern, nullptr);
    EXPECT_EQ(other.preview, nullptr);
}

TEST(BrushRecord, ImagesOfTheRecordReplaceTheBrushsOwn)
{
    BrushObject brush;
    TQBitmapObject* oldPattern = Attach(brush.pattern, GreyBitmap(2, 2, 0));
    TQBitmapObject* oldPreview = Attach(brush.preview, new TQBitmap(2, 2));
    // Raises both counts to 2, so the objects outlive the read and the brush's release shows as a
    // drop to 1.
    oldPattern->Acquire();
    oldPreview->Acquire();
    // A made-up value that must not survive. If the read kept it, GetMaxDensity would go on
    // answering for the old pattern.
    brush.maxDensityCache = 123;

    RecordFields f;  // no images: a path layer's record
    f.tipType = kBrushTipPattern;
    f.patternId = 77;
    ASSERT_TRUE(ReadBytes(brush, BuildRecord(f, kBrushRecordVersion), kBrushRecordVersion));
    EXPECT_EQ(brush.pattern, nullptr);
    EXPECT_EQ(brush.preview, nullptr);
    // The id is kept even though the record holds no image, so a pattern can still be told by its
    // id.
    EXPECT_EQ(brush.patternId, 77u);
    EXPECT_EQ(brush.maxDensityCache, -1);
    EXPECT_EQ(oldPattern->GetRefCount(), 1);
    EXPECT_EQ(oldPreview->GetRefCount(), 1);
    oldPattern->Release();
    oldPreview->Release();
}

// --- Writing ---------------------------------------------------------------------

TEST(BrushRecord, WriterRefusesWhatTheReaderWouldRefuseAndWritesNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(BrushObject&)> set;
    };
    const Case cases[] = {
        {"round size 150", [](BrushObject& b) { b.size = 150.0f; }},
        {"round size 0.1", [](BrushObject& b) { b.size = 0.1f; }},
        {"pattern size 0.5", [](BrushObject& b) { b.tipType = 1; b.size = 0.5f; }},
        {"negative minimum size", [](BrushObject& b) { b.minSize = -1.0f; }},
        {"NaN size", [nan](BrushObject& b) { b.size = nan; }},
        {"jitter 101", [](BrushObject& b) { b.sizeJitter = 101; }},
        {"minimum density -1", [](BrushObject& b) { b.minDensity = -1; }},
        {"density 0", [](BrushObject& b) { b.density = 0; }},
        {"interval 401", [](BrushObject& b) { b.interval = 401; }},
        {"soft-edge position 101", [](BrushObject& b) { b.softEdgePosition = 101; }},
        {"angle 190", [](BrushObject& b) { b.angle = 190; }},
        {"angle jitter 200", [](BrushObject& b) { b.angleJitter = 200; }},
        {"texture scale -150", [](BrushObject& b) { b.textureScale = -150; }},
        {"tip type 3", [](BrushObject& b) { b.tipType = 3; }},
        {"32-bit pattern", [](BrushObject& b) { Attach(b.pattern, new TQBitmap(4, 4)); }},
        {"pattern 513 wide", [](BrushObject& b) { Attach(b.pattern, GreyBitmap(513, 2, 0)); }},
    };
    for (const Case& c : cases) {
        // A default brush can be written, so the one change each case makes is the reason for the
        // refusal. The two pattern cases keep the round tip, which shows that an attached pattern
        // is checked whatever the tip type.
        BrushObject brush;
        c.set(brush);
        // Starts as the opposite of what is expected, so the test cannot pass on a result that was
        // never set.
        bool ok = true;
        const Bytes written = WriteBytes(brush, true, true, &ok);
        EXPECT_FALSE(ok) << c.what;
        // Being empty means that the checks are finished before the first byte goes out. Checking
        // each field just before it is written would leave the start of a broken record in the
        // stream.
        EXPECT_TRUE(written.empty()) << c.what;
    }
    // A pattern that is not written does not count.
    BrushObject unwritten;
    // The same 32-bit image that is refused in the cases above. Here the caller asks for no
    // pattern, so the image must not block the write.
    Attach(unwritten.pattern, new TQBitmap(4, 4));
    bool ok = false;
    WriteBytes(unwritten, false, true, &ok);
    EXPECT_TRUE(ok);
}

TEST(BrushRecord, LongNamesAreStoredCutAtACharacterBoundary)
{
    BrushObject brush;
    // A size of 128 is valid only for a pattern tip; the default round tip stops at 100 and the
    // write would be refused.
    brush.tipType = kBrushTipPattern;
    brush.size = 128.0f;
    brush.SetNameText("パターン128.0");
    bool ok = false;
    // The name has 4 x 2 + 5 = 13 bytes, one more than fits, so its last digit is lost in the
    // record.
    const Bytes written = WriteBytes(brush, true, true, &ok);
    ASSERT_TRUE(ok);
    BrushObject again;
    ASSERT_TRUE(ReadBytes(again, written, kBrushRecordVersion));
    EXPECT_EQ(Text(again.GetName()), "パターン128.");
    EXPECT_EQ(Text(brush.GetName()), "パターン128.0");  // the brush keeps its name

    // 11 letters and a two-byte character make 13 bytes. A cut at 12 would split the character, so
    // only the 11 letters are stored.
    brush.SetNameText("abcdefghijk円");
    const Bytes second = WriteBytes(brush, true, true, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(ReadBytes(again, second, kBrushRecordVersion));
    EXPECT_EQ(Text(again.GetName()), "abcdefghijk");
}

TEST(BrushRecord, ImagesAreWrittenOnlyWhenAskedForAndPresent)
{
    BrushObject brush;
    brush.tipType = kBrushTipTile;
    brush.patternId = 0x1234u;
    // The object carries the same id as the brush, as it would after a read from version 2 on.
    Attach(brush.pattern, GreyBitmap(3, 3, 10), 0x1234u);
    Attach(brush.preview, new TQBitmap(2, 2));
    struct Case {
        bool pattern;
        bool preview;
    };
    // All four combinations, so a writer that mixes up the two flags or ties one image to the
    // other fails in the mixed cases.
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        bool ok = false;
        const Bytes written = WriteBytes(brush, c.pattern, c.preview, &ok);
        ASSERT_TRUE(ok);
        BrushObject again;
        ASSERT_TRUE(ReadBytes(again, written, kBrushRecordVersion));
        EXPECT_EQ(again.patternId, 0x1234u);  // the id is stored either way
        EXPECT_EQ(again.pattern != nullptr, c.pattern);
        EXPECT_EQ(again.preview != nullptr, c.preview);
    }
    // An image object without a bitmap, or with an empty one, writes no image.
    BrushObject empty;
    // Two ways to have nothing to store: an image object without a bitmap, and one whose bitmap
    // has no size. Both must be passed over without failing the write, even though both images are
    // asked for.
    TQBitmapObject* object = Attach(empty.pattern, nullptr);
    Attach(empty.preview, new TQBitmap());
    bool ok = false;
    const Bytes written = WriteBytes(empty, true, true, &ok);
    ASSERT_TRUE(ok);
    ASSERT_GE(written.size(), 2u);
    // Without images the record ends in the two has-image bytes, and both must be 0. A 1 here
    // would make the reader expect image data that does not follow.
    EXPECT_EQ(written[written.size() - 2], 0);
    EXPECT_EQ(written[written.size() - 1], 0);
    (void)object;
}

TEST(BrushRecord, AFailingStreamFailsTheWrite)
{
    BrushObject brush;
    Attach(brush.pattern, GreyBitmap(3, 3, 10));
    Attach(brush.preview, new TQBitmap(2, 2));
    // The size of a complete record sets the limit for the loop, so the test adapts if the layout
    // or the image size changes.
    const Bytes whole = WriteBytes(brush, true, true);
    // Tries each budget from 0 to one byte short, so the refusal falls in turn on each write of
    // the record, those of the two images included. A single ignored result makes some budget
    // report success.
    for (int32_t allowed = 0; allowed < int32_t(whole.size()); ++allowed) {
        FailingFile file(allowed);
        EXPECT_FALSE(brush.Write(&file, true, true)) << allowed;
    }
    // A budget of exactly the record's size must be enough, which shows that the refusals above
    // came from the missing bytes and not from the file class.
    FailingFile enough(int32_t(whole.size()));
    EXPECT_TRUE(brush.Write(&enough, true, true));
    EXPECT_FALSE(brush.Write(nullptr, true, true));
}
