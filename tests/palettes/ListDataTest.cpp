// The brush list, texture list and colour palette data: the tab rules, the
// settings files and tab files both ways, the files they refuse (counts and
// lengths checked before anything is read for them, the lists unchanged),
// the previews, and the *.pld text with a table of damaged files.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "document/BrushTip.h"
#include "palettes/BrushListData.h"
#include "palettes/BrushSettings.h"
#include "palettes/PaletteData.h"
#include "palettes/TextureListData.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQBitmapObject.h"

namespace {

// Byte order and offsets matter throughout: the tests build files by hand in this type, patch them
// in place, and compare two written files with plain vector equality.
typedef std::vector<uint8_t> Bytes;

// Appends v as four bytes, lowest first, whatever the host's byte order: 14 becomes 0E 00 00 00.
// Signed fields go through here too, so -1 is written as FF FF FF FF.
void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Appends the text without a terminating zero, so a literal with a zero byte inside would be cut
// there.
void PutText(Bytes& b, const char* text)
{
    b.insert(b.end(), text, text + strlen(text));
}

// A name is a 4-byte length followed by that many bytes, with no terminator. The length counts
// bytes, not characters, so a double-byte character counts as two.
void PutName(Bytes& b, const char* text)
{
    Put32(b, static_cast<uint32_t>(strlen(text)));
    PutText(b, text);
}

// Twelve bytes: signature at offset 0, tag at 4, version at 8. The damage tests patch offsets 4
// and 8 and take 12 as the first byte after the header.
void PutHeader(Bytes& b, uint32_t tag, uint32_t version)
{
    Put32(b, kSettingsFileSignature);
    Put32(b, tag);
    Put32(b, version);
}

// The bytes a writer gives.
template <class F>
Bytes Written(F write)
{
    // The expectations here are EXPECT, not ASSERT, because ASSERT returns without a value and
    // this function must return one. A failed write is therefore reported and the test goes on
    // with whatever bytes were written.
    TQMemoryFile file;
    EXPECT_TRUE(file.Create(256, false));
    EXPECT_TRUE(write(&file));
    const uint8_t* data = file.GetBuffer();
    // The bytes are copied into the result before the memory file goes out of scope, so callers
    // can keep, cut and patch them freely.
    return Bytes(data, data + file.GetSize());
}

// A reader over bytes.
class Reader {
public:
    // Callers pass a named vector declared before the reader, never a temporary. That way the
    // bytes outlive the reader, whether or not Attach keeps the pointer.
    explicit Reader(const Bytes& bytes) { file.Attach(bytes.data(), 0, static_cast<int32_t>(bytes.size())); }
    TQMemoryFile file;
};

// A 32-bit image filled by f(x, y) -> grey level.
template <class F>
TQBitmap* MakeImage(int32_t w, int32_t h, F grey)
{
    // The caller owns the image and deletes it. The template lets each test pass a lambda for the
    // grey level.
    TQBitmap* image = new TQBitmap();
    EXPECT_TRUE(image->Create(w, h));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // The mask keeps the level within one byte, so it can't spill into the neighbouring
            // channel. A level of 0x80 gives the opaque pixel 0xFF808080.
            const uint32_t g = static_cast<uint32_t>(grey(x, y)) & 0xFF;
            image->pixels[y * w + x] = 0xFF000000u | g << 16 | g << 8 | g;
        }
    }
    return image;
}

// Builds a texture with a varied but repeatable pattern; the seed shifts the levels so that tests
// can ask for different contents. The caller holds a reference and must release it or hand it on.
TQBitmapObject* MakeTexture(int32_t w, int32_t h, const char* name, int32_t seed = 0)
{
    TQBitmap* image = MakeImage(w, h, [seed](int32_t x, int32_t y) { return (x * 7 + y * 13 + seed) & 0xFF; });
    TQBitmapObject* texture = MakeTextureObject(image, TQString(name));
    // The texture doesn't take over the source image, so the image is deleted here.
    delete image;
    return texture;
}

// The grey level of a palettised pixel.
int32_t GreyAt(TQBitmap* bitmap, int32_t x, int32_t y)
{
    // Expand has to come before rows is read. The index below uses the stride and not the width,
    // since the two can differ, and the byte found there is taken directly as the grey level.
    bitmap->Expand();
    return bitmap->rows[y * bitmap->GetStride() + x];
}

// Gives the name's raw bytes, using the stored length, so that double-byte names compare exactly
// and failures print readably. An empty name never reaches GetData.
std::string NameOf(const TQString& s)
{
    return s.IsEmpty() ? std::string() : std::string(s.GetData(), static_cast<size_t>(s.GetLength()));
}

} // namespace

// ---- tab rules -------------------------------------------------------------------

TEST(ListTabs, ChosenIndexFollowsDeletes)
{
    // chosen and removed are indices into a tab of count entries. Take {3, 1, 4, 2}: the chosen
    // entry has value 3 at index 3; removing index 1 moves it to index 2, so the choice still
    // names the same entry.
    struct Case {
        int32_t chosen;
        int32_t removed;
        int32_t count;
        int32_t expected;
    } cases[] = {
        {2, 2, 4, 1},   // the chosen one goes: the one before it
        {0, 0, 3, 0},   // the first one goes: the new first
        {3, 1, 4, 2},   // one before it goes: it moves down with its entry
        {1, 2, 4, 1},   // one after it goes: unchanged
        {0, 0, 1, -1},  // the last entry goes: none
    };
    for (const Case& c : cases) {
        // Fresh tabs for each case, so that a choice left by one case can't carry into the next.
        ListTabs<int32_t> tabs;
        ASSERT_EQ(0, tabs.InsertTab(TQString("a"), -1));
        for (int32_t i = 0; i < c.count; ++i) tabs.AppendEntry(0, i);
        // Set after the entries are there: the first append has already chosen entry 0, and this
        // replaces it.
        tabs.SetChosen(0, c.chosen);
        ASSERT_TRUE(tabs.RemoveEntry(0, c.removed));
        EXPECT_EQ(c.expected, tabs.GetChosen(0)) << "chosen " << c.chosen << " removed " << c.removed;
    }
}

TEST(ListTabs, MovesInsertsSwapsAndAppends)
{
    // The arguments of MoveEntry are tab, target index, source index. Most checks below depend on
    // that order.
    ListTabs<int32_t> tabs;
    ASSERT_EQ(0, tabs.InsertTab(TQString("a"), -1));
    EXPECT_EQ(-1, tabs.GetChosen(0));
    for (int32_t i = 0; i < 4; ++i) tabs.AppendEntry(0, i);
    EXPECT_EQ(0, tabs.GetChosen(0));  // the first appended becomes the chosen one
    // Past the end: to the end.
    ASSERT_TRUE(tabs.MoveEntry(0, 10, 0));
    // Entry 0 went to the end and the others moved up by one. The next move takes it from index 3
    // back to index 0, restoring 0, 1, 2, 3.
    const int32_t expected[4] = {1, 2, 3, 0};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(expected[i], *tabs.GetEntry(0, i));
    ASSERT_TRUE(tabs.MoveEntry(0, 0, 3));
    EXPECT_EQ(0, *tabs.GetEntry(0, 0));
    // The source index isn't clamped as the target is: with four entries, 4 and -1 are both
    // refused.
    EXPECT_FALSE(tabs.MoveEntry(0, 0, 4));
    EXPECT_FALSE(tabs.MoveEntry(0, 0, -1));

    // Insert at a position, -1 at the end; swapping keeps the contents.
    ASSERT_EQ(1, tabs.InsertTab(TQString("c"), -1));
    // "b" takes index 1 and pushes "c" to index 2, so the order is now a, b, c.
    ASSERT_EQ(1, tabs.InsertTab(TQString("b"), 1));
    EXPECT_EQ("b", NameOf(tabs.GetTabName(1)));
    ASSERT_TRUE(tabs.SwapTabs(0, 2));
    EXPECT_EQ("c", NameOf(tabs.GetTabName(0)));
    // The entries travel with their tab: the four belong to "a", which the swap moved to index 2.
    EXPECT_EQ(4, tabs.GetEntryCount(2));
    // There are three tabs, so index 3 is one past the last.
    EXPECT_FALSE(tabs.SwapTabs(0, 3));
    // A tab index out of range gives null, not a failure.
    EXPECT_EQ(nullptr, tabs.GetEntry(5, 0));
    EXPECT_EQ(nullptr, tabs.GetEntry(0, -1));  // an empty tab has no chosen entry
}

// ---- brush list --------------------------------------------------------------------

TEST(BrushList, DefaultTabsHoldTwelveSizesWithTheirNames)
{
    BrushListData data;
    ASSERT_TRUE(data.AddDefaultTabs(0xFFFFFFFFu));
    ASSERT_EQ(2, data.GetTabCount());
    EXPECT_EQ("円形", NameOf(data.GetTabName(0)));
    EXPECT_EQ("ぼかし", NameOf(data.GetTabName(1)));
    // The labels are part of the brush names: a brush's name is its tab's name followed directly
    // by the size, as in "円形1.0".
    const char* sizes[12] = {"1.0", "2.0", "4.0", "8.0", "12.0", "16.0", "20.0", "30.0", "40.0", "60.0", "80.0", "100.0"};
    for (int32_t t = 0; t < 2; ++t) {
        ASSERT_EQ(12, data.GetEntryCount(t));
        // Filling the tab leaves its first brush chosen, the same rule as for AppendEntry.
        EXPECT_EQ(0, data.GetChosen(t));
        for (int32_t i = 0; i < 12; ++i) {
            const BrushObject* brush = data.GetEntry(t, i);
            EXPECT_EQ(std::string(t == 0 ? "円形" : "ぼかし") + sizes[i], NameOf(brush->GetName()));
            // Asserted, not expected, because the next lines go through these pointers.
            ASSERT_NE(nullptr, brush->preview);
            ASSERT_NE(nullptr, brush->preview->bitmap);
            EXPECT_EQ(kBrushPreviewSide, brush->preview->bitmap->width);
            // The two tabs differ here: the brushes of the second have a soft edge position of
            // 100, those of the first 0.
            EXPECT_EQ(t == 1 ? 100 : 0, brush->softEdgePosition);
        }
    }
}

TEST(BrushList, PreviewShowsSoftTipsAtHalfSizeAndHardOnesWhole)
{
    // A 40-pixel hard tip is drawn 1:1: it reaches 18 pixels from the
    // centre. A 40-pixel soft tip at half size stays within about 10.
    BrushObject hard;
    hard.size = 40;
    hard.softEdge = false;
    BrushTip* hardTip = hard.CreateTip();
    ASSERT_NE(nullptr, hardTip);
    TQBitmapObject* hardPreview = MakeBrushPreview(hardTip, TQString("h"), 0xFFFFFFFFu);
    // The preview doesn't need the tip once it's drawn, so the tip is deleted before the preview
    // is examined.
    delete hardTip;
    ASSERT_NE(nullptr, hardPreview);
    // A preview carries checksum 0. A pattern's checksum, by contrast, serves as its id in the
    // round-trip test below.
    EXPECT_EQ(0u, hardPreview->checksum);
    // The centre is at 25, so this looks 17 pixels to the right, just inside the 18 that a hard
    // tip reaches at 1:1. At half size the tip would end near 10 and this pixel would be white.
    EXPECT_LT(GreyAt(hardPreview->bitmap, 25 + 17, 25), 128);

    BrushObject soft;
    soft.size = 40;
    soft.softEdge = true;
    soft.softEdgePosition = 100;
    BrushTip* softTip = soft.CreateTip();
    ASSERT_NE(nullptr, softTip);
    TQBitmapObject* softPreview = MakeBrushPreview(softTip, TQString("s"), 0xFFFFFFFFu);
    delete softTip;
    ASSERT_NE(nullptr, softPreview);
    EXPECT_LT(GreyAt(softPreview->bitmap, 25, 25), 128);
    // The same point as for the hard tip, now pure white: at half size the soft tip ends well
    // before 17. The check at the centre above shows that the tip was drawn at all.
    EXPECT_EQ(255, GreyAt(softPreview->bitmap, 25 + 17, 25));
    // Brush previews are reference counted and released, unlike the plain bitmap from
    // MakeTexturePreview, which is deleted.
    hardPreview->Release();
    softPreview->Release();
}

TEST(BrushList, ListAndTabFilesRoundTripWithPatternsAndPreviews)
{
    BrushListData data;
    ASSERT_TRUE(data.AddDefaultTabs(0xFFFFFFFFu));
    // A pattern brush in a third tab: its pattern comes back with its id.
    TQBitmapObject* pattern = MakeTexture(16, 8, "p");
    ASSERT_NE(nullptr, pattern);
    BrushObject brush;
    brush.tipType = kBrushTipPattern;
    brush.size = 100;
    brush.pattern = pattern;  // the brush takes the reference
    // The id must match the pattern's checksum, since the brush read back is expected to point at
    // the pattern found under this id.
    brush.patternId = pattern->checksum;
    // Kept in a local so that the lookups in the second list don't depend on the pointer from the
    // first.
    const uint32_t id = pattern->checksum;
    ASSERT_EQ(2, data.InsertTab(TQString("模様"), -1));
    ASSERT_EQ(0, data.AddBrush(2, brush, TQString("模様ブラシ"), nullptr, 0xFFFFFFFFu));

    const Bytes file = Written([&](TQFile* f) { return data.WriteListFile(f); });
    BrushListData read;
    Reader reader(file);
    ASSERT_TRUE(read.ReadListFile(&reader.file));
    ASSERT_EQ(3, read.GetTabCount());
    EXPECT_EQ("模様", NameOf(read.GetTabName(2)));
    EXPECT_EQ(12, read.GetEntryCount(1));
    const BrushObject* back = read.GetEntry(2, 0);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ("模様ブラシ", NameOf(back->GetName()));
    EXPECT_TRUE(back->IsEqual(*data.GetEntry(2, 0)));
    ASSERT_NE(nullptr, back->preview);
    // Pointer equality: the brush must share the pattern object that the list finds by id, not
    // hold a separate copy with equal contents.
    EXPECT_EQ(read.FindPattern(id), back->pattern);
    EXPECT_EQ(nullptr, read.FindPattern(id + 1));
    // Written again, the same bytes.
    EXPECT_EQ(file, Written([&](TQFile* f) { return read.WriteListFile(f); }));

    // One tab as a *.btd file, imported before the first tab.
    const Bytes tab = Written([&](TQFile* f) { return data.ExportTabFile(f, 2); });
    Reader tabReader(tab);
    // Success returns the index of the new tab. Position 0 pushes the three existing tabs back by
    // one, so the imported one is first.
    EXPECT_EQ(0, read.ImportTabFile(&tabReader.file, 0));
    EXPECT_EQ(4, read.GetTabCount());
    EXPECT_EQ("模様", NameOf(read.GetTabName(0)));
    EXPECT_EQ(1, read.GetEntryCount(0));
}

TEST(BrushList, ATwentyOneByteTabNameStopsTheReadAndKeepsTheTabsBefore)
{
    // Three tabs are claimed and three are present, so the tab count passes the check against the
    // file's length. What stops the read is the second name, one byte over the limit of 20.
    Bytes file;
    PutHeader(file, kBrushListTag, 14);
    Put32(file, 3);
    PutName(file, "twenty-byte-tab-name");  // 20 bytes: kept
    Put32(file, 0);
    PutName(file, "twenty-one-byte-name!");  // 21 bytes: stops here
    Put32(file, 0);
    // A well-formed tab after the bad one shows that the read doesn't skip ahead and resume.
    PutName(file, "never");
    Put32(file, 0);
    BrushListData data;
    Reader reader(file);
    // Failure and kept tabs go together here: the return value is false although the first tab
    // stays in the list.
    EXPECT_FALSE(data.ReadListFile(&reader.file));
    ASSERT_EQ(1, data.GetTabCount());
    EXPECT_EQ("twenty-byte-tab-name", NameOf(data.GetTabName(0)));
}

TEST(BrushList, DamagedTabFilesAreRefusedWithTheListUnchanged)
{
    BrushListData source;
    ASSERT_TRUE(source.AddDefaultTabs(0xFFFFFFFFu));
    const Bytes good = Written([&](TQFile* f) { return source.ExportTabFile(f, 0); });
    // Offset of the brush count: header of 12, name length of 4, then the name. strlen gives the
    // name's size in bytes in whatever encoding the source is compiled with.
    const size_t countAt = 12 + 4 + strlen("円形");
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // Copies the good file and overwrites four bytes, lowest first as in Put32, so that each case
    // has a single fault and the good file stays intact.
    auto patched = [&](size_t at, uint32_t value) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return b;
    };
    cases.push_back({"brush count far beyond the file", patched(countAt, 0x7FFFFFFF)});
    cases.push_back({"negative brush count", patched(countAt, 0xFFFFFFFF)});
    // Offset 12 is the tab's name length. 0 and 21 lie just outside the accepted range of 1 to 20.
    cases.push_back({"name length 0", patched(12, 0)});
    cases.push_back({"name length 21", patched(12, 21)});
    // Read as a signed number this is the lowest negative value. A check for too large alone, made
    // on signed values, would let it through.
    cases.push_back({"negative name length", patched(12, 0x80000000u)});
    cases.push_back({"newer version", patched(8, 15)});
    cases.push_back({"list tag instead of tab tag", patched(4, kBrushListTag)});
    cases.push_back({"cut in the middle of a brush", Bytes(good.begin(), good.begin() + good.size() / 2)});
    // The file ends right after a count of twelve brushes, with none of them present.
    cases.push_back({"cut after the count", Bytes(good.begin(), good.begin() + countAt + 4)});
    for (const Case& c : cases) {
        BrushListData data;
        // A tab of the test's own: if the count is still 1 after the refusal, nothing was added.
        ASSERT_EQ(0, data.InsertTab(TQString("mine"), -1));
        Reader reader(c.bytes);
        EXPECT_EQ(-1, data.ImportTabFile(&reader.file, -1)) << c.what;
        EXPECT_EQ(1, data.GetTabCount()) << c.what;
    }
    // The list file refuses a tab count the file cannot hold before reading.
    Bytes list;
    PutHeader(list, kBrushListTag, 14);
    // A million tabs are claimed and no bytes follow.
    Put32(list, 1000000);
    BrushListData data;
    Reader reader(list);
    EXPECT_FALSE(data.ReadListFile(&reader.file));
    EXPECT_EQ(0, data.GetTabCount());
}

// A list file whose tab count is more than its bytes can hold (a tab record
// takes at least 9 bytes) is refused before any tab is read: the list is
// left as it was, not filled with the tabs that were readable.
TEST(ListFiles, ATabCountBeyondTheFileLeavesTheListUnchanged)
{
    // Each tab takes at least 4 bytes of name length, 1 of name and 4 of entry count. Two tabs
    // need 18 bytes and 9 are there, so the claim can be refused from the length alone.
    auto file = [](uint32_t tag, uint32_t version) {
        Bytes b;
        PutHeader(b, tag, version);
        Put32(b, 2);        // two tabs claimed
        PutName(b, "a");    // one empty tab of 9 bytes there
        Put32(b, 0);
        return b;
    };
    // A generic lambda, since the three list classes are separate types with the same calls. The
    // ASSERTs inside leave only the lambda, so a failure for one list doesn't stop the checks of
    // the others.
    auto check = [&](auto& data, uint32_t tag, uint32_t version) {
        ASSERT_EQ(0, data.InsertTab(TQString("mine"), -1));
        const Bytes bytes = file(tag, version);
        Reader reader(bytes);
        EXPECT_FALSE(data.ReadListFile(&reader.file));
        ASSERT_EQ(1, data.GetTabCount());
        // The name is checked as well as the count: a list emptied and refilled with the readable
        // tab "a" would also hold one tab.
        EXPECT_EQ("mine", NameOf(data.GetTabName(0)));
    };
    BrushListData brushes;
    check(brushes, kBrushListTag, 14);
    TextureListData textures;
    check(textures, kTextureListTag, 1);
    PaletteData palettes;
    check(palettes, kPaletteListTag, 1);
}

TEST(BrushList, TheBrushSettingsFileWithTheSameTagIsRefused)
{
    // BrushParam.dat starts with the same header; its first word (slot 0)
    // would read as a list of no tabs.
    BrushParamContent content;
    const Bytes settings = Written([&](TQFile* f) { return WriteBrushParamFile(f, content); });
    BrushListData data;
    Reader reader(settings);
    // A list of no tabs would be complete after the 12-byte header and the 4-byte count. The
    // settings file goes on beyond that, and leftover bytes are refused, as the last case of this
    // test shows.
    EXPECT_FALSE(data.ReadListFile(&reader.file));
    // And the other way round.
    BrushListData list;
    ASSERT_TRUE(list.AddDefaultTabs(0xFFFFFFFFu));
    const Bytes listFile = Written([&](TQFile* f) { return list.WriteListFile(f); });
    Reader back(listFile);
    BrushParamContent read;
    EXPECT_FALSE(ReadBrushParamFile(&back.file, &read));
    // Trailing bytes after a real list refuse it too.
    Bytes trailing = listFile;
    // One zero byte is enough to make a list that was just written unreadable.
    trailing.push_back(0);
    Reader withTrailing(trailing);
    BrushListData again;
    EXPECT_FALSE(again.ReadListFile(&withTrailing.file));
}

// ---- texture list ------------------------------------------------------------------

TEST(TextureList, SidesOfOneTo512AreRegistered)
{
    struct Case {
        int32_t w, h;
        bool accepted;
    } cases[] = {{513, 100, false}, {512, 512, true}, {1, 1, true}, {100, 513, false}};
    // 512 is the largest accepted side, and the limit holds for width and height separately: 513
    // on either one is refused even if the other is small.
    for (const Case& c : cases) {
        EXPECT_EQ(c.accepted, IsRegistrableTextureSize(c.w, c.h)) << c.w << " x " << c.h;
        TextureListData data;
        ASSERT_EQ(0, data.InsertTab(TQString("標準"), -1));
        TQBitmapObject* texture = MakeTexture(c.w, c.h, "t");
        ASSERT_NE(nullptr, texture);
        // AddTexture returns the new entry's index, 0 in an empty tab, or -1 if it refuses.
        EXPECT_EQ(c.accepted ? 0 : -1, data.AddTexture(0, TQString("t"), texture)) << c.w << " x " << c.h;
        // The test gives up its own reference in both outcomes. An accepted texture stays alive in
        // the list, unlike the brush's pattern above, where the brush takes over the caller's
        // reference.
        texture->Release();
    }
    TextureListData data;
    // The tab exists, so the two refusals below come from the texture and not from a bad tab
    // index.
    ASSERT_EQ(0, data.InsertTab(TQString("標準"), -1));
    EXPECT_EQ(-1, data.AddTexture(0, TQString("t"), nullptr));
    TQBitmapObject* empty = new TQBitmapObject("e");  // no bitmap
    EXPECT_EQ(-1, data.AddTexture(0, TQString("t"), empty));
    empty->Release();
}

TEST(TextureList, SmallTexturesAreTiledWithOneCopyCentredLargeOnesScaled)
{
    // 20 x 10, black with one white pixel at its centre (10, 5): the
    // centre of the preview is that pixel, and it repeats every 20 and 10.
    TQBitmap* small = MakeImage(20, 10, [](int32_t x, int32_t y) { return x == 10 && y == 5 ? 255 : 0; });
    TQBitmapObject* smallTexture = MakeTextureObject(small, TQString("s"));
    delete small;
    TQBitmap* preview = MakeTexturePreview(smallTexture->bitmap);
    ASSERT_NE(nullptr, preview);
    // (The tiler draws opaque over black: 255 comes out as 254.)
    EXPECT_GE(GreyAt(preview, 25, 25), 254);
    // One copy to the left and up: 25 - 20 = 5 and 25 - 10 = 15. The next check goes one copy the
    // other way, to 45, 35.
    EXPECT_GE(GreyAt(preview, 5, 15), 254);
    EXPECT_GE(GreyAt(preview, 45, 35), 254);
    // The direct neighbour is black, so the white pixel was neither enlarged nor smeared.
    EXPECT_EQ(0, GreyAt(preview, 26, 25));
    delete preview;
    smallTexture->Release();

    // 100 x 50 black: scaled to 50 x 25, centred on white.
    TQBitmap* large = MakeImage(100, 50, [](int32_t, int32_t) { return 0; });
    TQBitmapObject* largeTexture = MakeTextureObject(large, TQString("l"));
    delete large;
    preview = MakeTexturePreview(largeTexture->bitmap);
    ASSERT_NE(nullptr, preview);
    EXPECT_EQ(255, GreyAt(preview, 25, 5));
    EXPECT_EQ(0, GreyAt(preview, 25, 25));
    // 25 rows centred in 50 leave 12.5 above, so the image starts at row 12 or 13 depending on
    // rounding. Rows 13 and 36 lie inside it either way, and columns 0 and 49 show that it fills
    // the full width.
    EXPECT_EQ(0, GreyAt(preview, 0, 13));
    EXPECT_EQ(0, GreyAt(preview, 49, 36));
    EXPECT_EQ(255, GreyAt(preview, 25, 45));
    delete preview;
    largeTexture->Release();
}

TEST(TextureList, VersionZeroTakesCrcIdsAndIsWrittenBackAsVersionOne)
{
    TQBitmapObject* texture = MakeTexture(8, 8, "t", 3);
    ASSERT_NE(nullptr, texture);
    // Taken from the bitmap itself before the texture is released; this is the id that the reader
    // must work out, as version 0 stores none.
    const uint32_t crc = texture->bitmap->GetCrc32();
    const Bytes record = Written([&](TQFile* f) { return texture->bitmap->WriteRecord(f); });
    Bytes file;
    PutHeader(file, kTextureListTag, 0);
    Put32(file, 2);
    PutName(file, "一");
    // The first tab is empty on purpose, so that the lookups by id and for the first pattern have
    // to go on to the second.
    Put32(file, 0);
    PutName(file, "二");
    Put32(file, 1);
    // In version 0 the presence byte follows the name directly. Version 1 puts the 4-byte id
    // between them.
    PutName(file, "石");
    file.push_back(1);
    file.insert(file.end(), record.begin(), record.end());
    file.push_back(0);
    texture->Release();

    TextureListData data;
    Reader reader(file);
    ASSERT_TRUE(data.ReadListFile(&reader.file));
    ASSERT_EQ(2, data.GetTabCount());
    ASSERT_EQ(1, data.GetEntryCount(1));
    EXPECT_EQ(crc, data.GetEntry(1, 0)->GetId());
    // Found in the second tab when the first has none with that id.
    EXPECT_EQ(data.GetEntry(1, 0)->texture, data.FindTexture(crc));
    EXPECT_EQ(nullptr, data.FindTexture(crc ^ 1));
    EXPECT_EQ(data.GetEntry(1, 0)->texture, data.FindFirstPattern());

    // Written as version 1 with the id stored; read back the same.
    const Bytes v1 = Written([&](TQFile* f) { return data.WriteListFile(f); });
    // Guards the read of byte 8 below, the low byte of the version in the 12-byte header.
    ASSERT_GE(v1.size(), 12u);
    EXPECT_EQ(1u, v1[8]);
    TextureListData again;
    Reader reader1(v1);
    ASSERT_TRUE(again.ReadListFile(&reader1.file));
    EXPECT_EQ(crc, again.GetEntry(1, 0)->GetId());
    EXPECT_EQ("石", NameOf(again.GetEntry(1, 0)->name));
    EXPECT_EQ(v1, Written([&](TQFile* f) { return again.WriteListFile(f); }));

    // A version 1 id is taken as stored, not recomputed.
    Bytes changed = v1;
    // Walks the version 1 layout: header, tab count, the empty first tab with its name and count,
    // the second tab's name and count, then the texture's name length and name. The id starts
    // right after.
    const size_t idAt = 12 + 4 + (4 + strlen("一") + 4) + (4 + strlen("二") + 4) + 4 + strlen("石");
    // Changes the id's lowest byte and leaves the bitmap alone. A reader that recomputed the id
    // would still arrive at crc, while one that takes it as stored gives crc ^ 0x55.
    changed[idAt] ^= 0x55;
    TextureListData stored;
    Reader reader2(changed);
    ASSERT_TRUE(stored.ReadListFile(&reader2.file));
    EXPECT_EQ(crc ^ 0x55u, stored.GetEntry(1, 0)->GetId());
}

TEST(TextureList, DamagedTabFilesAreRefusedWithTheListUnchanged)
{
    TextureListData source;
    ASSERT_EQ(0, source.InsertTab(TQString("tab"), -1));
    TQBitmapObject* texture = MakeTexture(4, 4, "t");
    ASSERT_EQ(0, source.AddTexture(0, TQString("tex"), texture));
    texture->Release();
    const Bytes good = Written([&](TQFile* f) { return source.ExportTabFile(f, 0); });
    {
        // The unpatched file must import first. Otherwise the refusals below could come from a
        // fault shared by all the cases.
        TextureListData data;
        Reader reader(good);
        ASSERT_EQ(0, data.ImportTabFile(&reader.file, -1));
        EXPECT_EQ(1, data.GetEntryCount(0));
    }
    // Header 12, name length 4 and the 3 bytes of "tab" make 19. The texture's name length is then
    // at 23, and its presence byte at 23 + 4 + 3 + 4 = 34, after "tex" and the id.
    const size_t countAt = 12 + 4 + 3;
    const size_t nameAt = countAt + 4;
    const size_t presenceAt = nameAt + 4 + 3 + 4;
    // Unlike the brush version, this takes the number of bytes, so that a one-byte field such as
    // the presence byte can be changed without touching the bitmap behind it.
    auto patched = [&](size_t at, uint32_t value, int bytes) {
        Bytes b = good;
        // A patch past the written file would test nothing: fail instead.
        if (at + bytes > b.size()) {
            ADD_FAILURE() << "patch at " << at << " lies past the file's " << b.size() << " bytes";
            return b;
        }
        for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"texture count beyond the file", patched(countAt, 100000, 4)},
        {"negative texture count", patched(countAt, 0xFFFFFFFF, 4)},
        {"texture name length 13", patched(nameAt, 13, 4)},
        {"texture name length 0", patched(nameAt, 0, 4)},
        {"presence byte 2", patched(presenceAt, 2, 1)},
        {"bitmap magic broken", patched(presenceAt + 1, 0x11, 1)},
        {"cut inside the bitmap", Bytes(good.begin(), good.begin() + presenceAt + 10)},
        {"version 2", patched(8, 2, 4)},
    };
    for (const Case& c : cases) {
        TextureListData data;
        ASSERT_EQ(0, data.InsertTab(TQString("mine"), -1));
        Reader reader(c.bytes);
        EXPECT_EQ(-1, data.ImportTabFile(&reader.file, -1)) << c.what;
        EXPECT_EQ(1, data.GetTabCount()) << c.what;
    }

    // A 32-bit texture would be read a byte a pixel by the brush tips: it
    // is refused.
    TQBitmap* image = MakeImage(4, 4, [](int32_t, int32_t) { return 1; });
    const Bytes colourRecord = Written([&](TQFile* f) { return image->WriteRecord(f); });
    delete image;
    Bytes file;
    PutHeader(file, kTextureTabFileTag, 1);
    PutName(file, "tab");
    Put32(file, 1);
    PutName(file, "tex");
    // An arbitrary id. The fields follow the same order as in the good file, so the bitmap's pixel
    // format is the fault under test.
    Put32(file, 7);
    file.push_back(1);
    file.insert(file.end(), colourRecord.begin(), colourRecord.end());
    file.push_back(0);
    TextureListData data;
    Reader reader(file);
    EXPECT_EQ(-1, data.ImportTabFile(&reader.file, -1));
    EXPECT_EQ(0, data.GetTabCount());
}

// ---- named colour palettes -----------------------------------------------------------

TEST(PaletteText, ImportsNamesAndColours)
{
    // A colour is a hash and six hex digits in either case. Digits without a hash are skipped,
    // hence two colours from "four lines". In "#12 3456#abcdef#12345g" the space ends the first
    // colour and the g the last, leaving 0xffabcdef; in "#1234567" the seventh digit is ignored.
    struct Case {
        const char* what;
        const char* text;
        // The expected tab name. A missing, empty or overlong name gives the default one; an
        // overlong name is dropped whole, not shortened, so 19 bytes plus a double-byte character
        // (21) gives the default too.
        const char* name;
        // The expected colours have their top byte set to 0xff, though the text gives only six
        // digits.
        std::vector<uint32_t> colours;
    } cases[] = {
        {"four lines", "[Reds]\n#ff0000\n#FF3300\nff0000\n", "Reds", {0xffff0000, 0xffff3300}},
        {"no bracket", "#010203", "無題", {0xff010203}},
        {"empty name", "[]\n#000000", "無題", {0xff000000}},
        {"nested brackets kept", "[a[b]c]\n", "a[b]c", {}},
        {"twenty bytes kept", "[12345678901234567890]", "12345678901234567890", {}},
        {"twenty-one bytes dropped", "[123456789012345678901]", "無題", {}},
        // 19 bytes and a double-byte character: never cut in two.
        {"a character across the limit", "[1234567890123456789あ]", "無題", {}},
        {"a second byte 0x5D is no bracket", "[\x83\x5D]\n#0a0b0c", "\x83\x5D", {0xff0a0b0c}},
        {"other bytes abandon a colour", "[x]#12 3456#abcdef#12345g", "x", {0xffabcdef}},
        {"seven digits", "[x]#1234567", "x", {0xff123456}},
        {"a lone hash at the end", "[x]#", "x", {}},
        {"empty file", "", "無題", {}},
    };
    for (const Case& c : cases) {
        PaletteData data;
        const int32_t at =
            data.ImportText(reinterpret_cast<const uint8_t*>(c.text), static_cast<int32_t>(strlen(c.text)), -1);
        // Even an empty text makes a tab: it returns index 0, with the default name and no
        // colours.
        ASSERT_EQ(0, at) << c.what;
        EXPECT_EQ(c.name, NameOf(data.GetTabName(0))) << c.what;
        // Asserted before the loop, so that GetEntry isn't followed through a null pointer when
        // colours are missing.
        ASSERT_EQ(static_cast<int32_t>(c.colours.size()), data.GetEntryCount(0)) << c.what;
        for (size_t i = 0; i < c.colours.size(); ++i) {
            EXPECT_EQ(c.colours[i], data.GetEntry(0, static_cast<int32_t>(i))->colour) << c.what;
            // The text holds no colour names, so imported entries have none.
            EXPECT_TRUE(data.GetEntry(0, static_cast<int32_t>(i))->name.IsEmpty());
        }
    }
}

TEST(PaletteText, RefusesAnUnmatchedBracketWithTheListUnchanged)
{
    // Brackets are counted in depth, so "[a[b]" still has one open at the end. A line break
    // doesn't close the name either, and the colours that follow it don't rescue the file.
    const char* damaged[] = {
        "[Reds\n#ff0000\n",
        "[a[b]\n#ff0000",
        "[",
        // The closing bracket is the second byte of a double-byte character.
        "[ab\x83]",
    };
    for (const char* text : damaged) {
        PaletteData data;
        // Starting from the default tab of 47 colours lets the test check that both the tabs and
        // the entries survive a refusal.
        ASSERT_EQ(0, data.AddDefaultTab());
        EXPECT_EQ(-1, data.ImportText(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(strlen(text)), -1))
            << text;
        EXPECT_EQ(1, data.GetTabCount());
        EXPECT_EQ(47, data.GetEntryCount(0));
    }
}

TEST(PaletteText, WritesTheTabAsLines)
{
    PaletteData data;
    ASSERT_EQ(0, data.InsertTab(TQString("赤系"), -1));
    data.AppendColor(0, TQString("名前"), 0xffff3300);
    // The top byte is 0 here. The text has no room for it and the colour comes back as 0xff0a0b0c,
    // so a round trip through text isn't exact for such a value.
    data.AppendColor(0, TQString(), 0x000a0b0c);
    // The first colour's name is lost on the way: the expected text has only the bracketed tab
    // name and one lower-case colour per line.
    const Bytes text = Written([&](TQFile* f) { return data.WriteText(f, 0); });
    EXPECT_EQ(std::string("[赤系]\n#ff3300\n#0a0b0c\n"), std::string(text.begin(), text.end()));
    // And it reads back into the same colours.
    PaletteData back;
    ASSERT_EQ(0, back.ImportText(text.data(), static_cast<int32_t>(text.size()), -1));
    EXPECT_EQ("赤系", NameOf(back.GetTabName(0)));
    ASSERT_EQ(2, back.GetEntryCount(0));
    EXPECT_EQ(0xff0a0b0cu, back.GetEntry(0, 1)->colour);
}

TEST(PaletteFile, DefaultTabRoundTripsAndVersionZeroIsRead)
{
    PaletteData data;
    ASSERT_EQ(0, data.AddDefaultTab());
    EXPECT_EQ("標準", NameOf(data.GetTabName(0)));
    ASSERT_EQ(47, data.GetEntryCount(0));
    EXPECT_EQ(0xff000000u, data.GetEntry(0, 0)->colour);
    EXPECT_EQ(0xffccffccu, data.GetEntry(0, 46)->colour);
    // The default colours are followed by one with a name at index 47, so that the round trip
    // covers a stored colour name.
    data.AppendColor(0, TQString("空"), 0xff99ccff);
    const Bytes file = Written([&](TQFile* f) { return data.WriteListFile(f); });
    PaletteData read;
    Reader reader(file);
    ASSERT_TRUE(read.ReadListFile(&reader.file));
    ASSERT_EQ(48, read.GetEntryCount(0));
    EXPECT_EQ("空", NameOf(read.GetEntry(0, 47)->name));
    EXPECT_EQ(file, Written([&](TQFile* f) { return read.WriteListFile(f); }));

    // Version 0 has bare 4-byte colours after the count. Version 1 puts a name length and a name
    // before each one, as the next test builds them.
    Bytes v0;
    PutHeader(v0, kPaletteListTag, 0);
    Put32(v0, 1);
    PutName(v0, "古い");
    Put32(v0, 2);
    Put32(v0, 0x00102030);
    Put32(v0, 0xff405060);
    PaletteData old;
    Reader oldReader(v0);
    ASSERT_TRUE(old.ReadListFile(&oldReader.file));
    ASSERT_EQ(2, old.GetEntryCount(0));
    // The stored 0x00102030 comes back with its top byte set to 0xff.
    EXPECT_EQ(0xff102030u, old.GetEntry(0, 0)->colour);
    const Bytes written = Written([&](TQFile* f) { return old.WriteListFile(f); });
    // An old file is upgraded on writing: the version byte is now 1.
    EXPECT_EQ(1u, written[8]);
}

TEST(PaletteFile, DamagedFilesStopAtTheBadTab)
{
    struct Case {
        const char* what;
        int32_t colourCount;
        int32_t nameLength;
        // 1 means that only "good" is left and the read must fail; 2 means that the whole file is
        // fine. The expected return value is derived from this field.
        int32_t tabsKept;
    } cases[] = {
        {"colour count beyond the file", 1000000, 0, 1},
        {"colour name of 33 bytes", 1, 33, 1},
        {"negative colour name length", 1, -1, 1},
        {"no colours is a good tab", 0, 0, 2},
    };
    for (const Case& c : cases) {
        Bytes file;
        PutHeader(file, kPaletteListTag, 1);
        // Two tabs need at least 18 bytes and 23 or more follow, so the tab count passes and the
        // read gets as far as the second tab.
        Put32(file, 2);
        PutName(file, "good");
        Put32(file, 0);
        PutName(file, "bad");
        Put32(file, static_cast<uint32_t>(c.colourCount));
        // Only the cases with one colour have any colour bytes. For the other two the file ends
        // right after the count, which is a fault for 1000000 and correct for 0.
        if (c.colourCount == 1) {
            Put32(file, static_cast<uint32_t>(c.nameLength));
            // 40 bytes are there, more than the 33 claimed, so the name is refused for its length
            // and not because the file runs out.
            file.insert(file.end(), 40, 'a');
            Put32(file, 0xff000000);
        }
        PaletteData data;
        Reader reader(file);
        // The good tab is kept even if the read fails, unlike a tab count too large for the file,
        // which leaves the list as it was.
        EXPECT_EQ(c.tabsKept == 2, data.ReadListFile(&reader.file)) << c.what;
        EXPECT_EQ(c.tabsKept, data.GetTabCount()) << c.what;
    }
}
