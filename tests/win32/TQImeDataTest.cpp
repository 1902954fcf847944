// The text editor's data model (portable: runs natively and under Wine):
// equality of records and data, copies, offsets, caret indexes, and the
// font cache with its face and default-font rules.
#include "win32/TQImeData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "win32/TQImeFont.h"

namespace {

// The defaults describe a plain anti-aliased font, so a test names only the settings in which its
// fonts differ.
TQImeFontSettings Settings(const char* face, int32_t size, bool bold = false, bool italic = false, bool anti = true)
{
    TQImeFontSettings s;
    s.faceName = face;
    s.pixelSize = size;
    s.bold = bold;
    s.italic = italic;
    s.antiAliased = anti;
    return s;
}

// A font object held for one test.
class HeldFont {
public:
    // Null settings make an object that holds no font. That is not the same as a null font
    // pointer, and the equality tests below need both.
    explicit HeldFont(const TQImeFontSettings* settings) : font_(CreateImeFontObject(settings))
    {
        AcquireImeFont(font_);
    }
    ~HeldFont() { ReleaseImeFont(font_); }
    TQWin32FontObject* get() const { return font_; }

private:
    TQWin32FontObject* font_;
};

// Data holding the text with one record per unit, all in one font.
void Fill(TQWin32ImeData& data, const WCHAR* text, TQWin32FontObject* font, uint32_t colour = 0x0000FF)
{
    // The ASSERT macros return without a value, so Fill has to stay a void function and hands its
    // result back through data.
    ASSERT_TRUE(data.text.Assign(text));
    ASSERT_TRUE(data.characters.SetSize(data.text.GetLength()));
    for (int32_t i = 0; i < data.characters.GetCount(); ++i) {
        data.characters[i].color = colour;
        data.characters[i].SetFont(font);
    }
}

} // namespace

TEST(ImeData, NewDataIsHorizontalEmptyWithoutSelection)
{
    TQWin32ImeData data;
    EXPECT_FALSE(data.IsVertical());
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_EQ(0, data.caret);
    EXPECT_EQ(-1, data.anchor);
    EXPECT_EQ(-1, data.goalColumn);
    // The values 1 to 4 are there to be overwritten: they show that GetBounds sets all four edges
    // even when there are no lines.
    VMRect bounds(1, 2, 3, 4);
    data.GetBounds(bounds);
    EXPECT_EQ(0, bounds.left);
    EXPECT_EQ(0, bounds.top);
    EXPECT_EQ(-1, bounds.right);
    EXPECT_EQ(-1, bounds.bottom);
    EXPECT_EQ(0, data.lines.GetCount());
    EXPECT_FALSE(data.HasOffsets());
}

TEST(ImeData, EqualsComparesTextColourFontOffsetsAndDirectionButNotGeometry)
{
    const TQImeFontSettings gothic = Settings("ゴシック", 16);
    HeldFont font(&gothic);
    HeldFont twin(&gothic);  // another object of the same font
    const TQImeFontSettings bold = Settings("ゴシック", 16, true);
    HeldFont boldFont(&bold);
    HeldFont noFont(nullptr);

    // Each row makes one kind of change to data that equals the original, and says whether Equals
    // may notice it. The rows for offsets fix the tolerance from both sides: a difference of 0.01
    // counts, one of 1e-7 does not. The font rows show that settings are compared, not object
    // addresses, since the twin object still counts as equal.
    struct Case {
        const char* what;
        // A std::function rather than a plain function pointer, because the font rows capture the
        // held fonts.
        std::function<void(TQWin32ImeData&)> change;
        bool equal;
    } cases[] = {
        {"boxes and glyphs differ",
         [](TQWin32ImeData& d) {
             d.characters[1].box = VMRect(5, 5, 9, 9);
             d.characters[1].glyphX = 3.5f;
             d.characters[1].advanceWidth = 12.0f;
             d.characters[1].ascent = 7;
         },
         true},
        {"caret, anchor and bounds differ",
         [](TQWin32ImeData& d) {
             d.caret = 2;
             d.anchor = 0;
             d.visibleBounds = VMRect(0, 0, 5, 5);
         },
         true},
        {"one colour", [](TQWin32ImeData& d) { d.characters[2].color = 0x00FF00; }, false},
        {"along offset by 0.01", [](TQWin32ImeData& d) { d.characters[0].alongOffset = 0.01f; }, false},
        {"across offset by 0.01", [](TQWin32ImeData& d) { d.characters[0].acrossOffset = -0.01f; }, false},
        {"along offset by 1e-7", [](TQWin32ImeData& d) { d.characters[0].alongOffset = 1e-7f; }, true},
        {"across offset by 1e-7", [](TQWin32ImeData& d) { d.characters[2].acrossOffset = -1e-7f; }, true},
        {"another object of an equal font", [&](TQWin32ImeData& d) { d.characters[1].SetFont(twin.get()); }, true},
        {"a bold font", [&](TQWin32ImeData& d) { d.characters[1].SetFont(boldFont.get()); }, false},
        {"no font", [](TQWin32ImeData& d) { d.characters[1].SetFont(nullptr); }, false},
        {"direction", [](TQWin32ImeData& d) { d.SetVertical(true); }, false},
        {"one unit of the text", [](TQWin32ImeData& d) { d.text.GetData()[1] = 'x'; }, false},
        {"one record fewer", [](TQWin32ImeData& d) { d.characters.RemoveAt(2); }, false},
    };
    for (const Case& c : cases) {
        // Both sides are built anew for every row, so that no change carries over into the next
        // one.
        TQWin32ImeData original;
        Fill(original, TQ_WTEXT("あいう"), font.get());
        TQWin32ImeData changed;
        Fill(changed, TQ_WTEXT("あいう"), font.get());
        ASSERT_TRUE(changed.text.SetLength(3));  // its own buffer, so a unit can change
        c.change(changed);
        EXPECT_EQ(c.equal, original.Equals(&changed)) << c.what;
    }
    TQWin32ImeData data;
    EXPECT_FALSE(data.Equals(nullptr));
}

TEST(ImeData, ARecordWhoseFontObjectHoldsNoFontEqualsOnlyARecordWithoutFontObject)
{
    const TQImeFontSettings gothic = Settings("ゴシック", 16);
    HeldFont font(&gothic);
    HeldFont empty(nullptr);
    HeldFont otherEmpty(nullptr);

    // Four records cover the cases: an object without a font, no object at all, a second object
    // without a font, and a real font.
    TQWin32ImeStatus withEmpty;
    withEmpty.SetFont(empty.get());
    TQWin32ImeStatus without;
    TQWin32ImeStatus withOtherEmpty;
    withOtherEmpty.SetFont(otherEmpty.get());
    TQWin32ImeStatus withFont;
    withFont.SetFont(font.get());

    EXPECT_TRUE(withEmpty.Equals(&without));
    // Neither object has a font, yet the records differ. An empty object matches a missing one,
    // but not another empty object.
    EXPECT_FALSE(withEmpty.Equals(&withOtherEmpty));
    EXPECT_FALSE(withEmpty.Equals(&withFont));
    EXPECT_TRUE(without.Equals(&without));
    EXPECT_FALSE(without.Equals(&withFont));
    EXPECT_FALSE(withFont.Equals(&without));
    EXPECT_FALSE(withFont.Equals(nullptr));
}

TEST(ImeData, ACopySharesTheTextUntilOneSideEditsIt)
{
    const TQImeFontSettings gothic = Settings("ゴシック", 16);
    HeldFont font(&gothic);
    TQWin32ImeData original;
    Fill(original, TQ_WTEXT("文字"), font.get());
    original.caret = 1;
    original.anchor = 2;
    original.goalColumn = 3;
    original.position = VMPoint(7, 8);
    original.SetVertical(true);
    original.characters[0].alongOffset = 2.0f;

    TQWin32ImeData copy(original);
    // The same buffer address proves that the text was shared and not merely copied with equal
    // contents.
    EXPECT_EQ(original.text.buffer, copy.text.buffer);
    EXPECT_TRUE(copy.Equals(&original));
    // Equals passes over the caret and the anchor, as the table above shows, so its answer says
    // nothing about them and they are checked one by one.
    EXPECT_EQ(1, copy.caret);
    EXPECT_EQ(2, copy.anchor);
    EXPECT_EQ(3, copy.goalColumn);
    EXPECT_EQ(7, copy.position.x);
    EXPECT_EQ(8, copy.position.y);

    // The insertion has to give the copy a buffer of its own before it writes. Otherwise the
    // original, checked next, would grow to three units as well.
    ASSERT_TRUE(copy.text.Insert(1, TQWideString(TQ_WTEXT("x"))));
    copy.characters[0].alongOffset = 0.0f;
    EXPECT_EQ(2, original.text.GetLength());
    EXPECT_EQ(0, CompareWideChars(original.text.GetData(), 2, TQ_WTEXT("文字"), 2));
    EXPECT_FLOAT_EQ(2.0f, original.characters[0].alongOffset);

    // The copy's records hold references of their own: clearing the
    // original leaves them valid (the sanitizers would see a stale font).
    original.Clear();
    EXPECT_TRUE(original.IsEmpty());
    TQImeFontSettings read;
    // The insertion changed the text and not the records, so the copy still has two of them and
    // index 1 is its last.
    ASSERT_TRUE(GetImeFontSettings(copy.characters[1].font, &read));
    EXPECT_TRUE(read.SameAs(gothic));
}

TEST(ImeData, OffsetsAreFoundAndReset)
{
    TQWin32ImeData data;
    Fill(data, TQ_WTEXT("abc"), nullptr);
    // Not zero, but small enough to count as no offset, in line with the tolerance of Equals.
    data.characters[2].acrossOffset = 5e-7f;
    EXPECT_FALSE(data.HasOffsets());
    // A negative offset counts too, so the size is what matters and not the sign.
    data.characters[1].alongOffset = -3.0f;
    EXPECT_TRUE(data.HasOffsets());
    data.ResetOffsets();
    EXPECT_FALSE(data.HasOffsets());
    // HasOffsets was already false for this small value, so only the exact comparison shows that
    // the reset clears every record and not just those over the tolerance.
    EXPECT_EQ(0.0f, data.characters[2].acrossOffset);
}

TEST(ImeData, SetCharactersCopiesTheArray)
{
    TQWin32ImeData data;
    TQArray<TQWin32ImeStatus> records;
    ASSERT_TRUE(records.SetSize(2));
    records[1].color = 0x123456;
    ASSERT_TRUE(data.SetCharacters(records));
    // Changing the source afterwards must not reach the data, which still has 0x123456 below.
    records[1].color = 0;
    ASSERT_EQ(2, data.GetCharacters().GetCount());
    EXPECT_EQ(0x123456u, data.GetCharacters()[1].color);
    // The data's own array is passed back in. An implementation that empties its target before
    // copying would lose both records here.
    EXPECT_TRUE(data.SetCharacters(data.GetCharacters()));
    EXPECT_EQ(2, data.GetCharacters().GetCount());
}

TEST(ImeData, CaretIndexesLieOnCodePointBoundaries)
{
    TQWin32ImeData data;
    // a, the pair U+20B9F, b; then a high surrogate alone at the end.
    const WCHAR text[] = {'a', 0xD842, 0xDF9F, 'b', 0xD842, 0};
    ASSERT_TRUE(data.text.Assign(text));
    // Index 2 falls between the halves of the pair and is refused. Index 5 is the end of the text
    // and valid, because a high surrogate without its partner counts as a code point of one unit.
    // Indexes -1 and 6 lie outside the text.
    const struct {
        int32_t index;
        bool valid;
    } cases[] = {{-1, false}, {0, true}, {1, true}, {2, false}, {3, true}, {4, true}, {5, true}, {6, false}};
    for (const auto& c : cases) EXPECT_EQ(c.valid, data.IsCaretIndex(c.index)) << c.index;
    EXPECT_EQ(2, ImeCodePointLength(text, 5, 1));
    EXPECT_EQ(1, ImeCodePointLength(text, 5, 4));
    // At the end of the text the length is 0, so a loop that steps by this length must test for
    // the end itself.
    EXPECT_EQ(0, ImeCodePointLength(text, 5, 5));
    EXPECT_FALSE(data.HasMatchingRecords());
    // Records go with UTF-16 units, not code points: five are needed here although the text has
    // only four code points.
    ASSERT_TRUE(data.characters.SetSize(5));
    EXPECT_TRUE(data.HasMatchingRecords());
}

TEST(ImeFontCache, SharesOneObjectPerSettingsAndReleasesThemAll)
{
    TQImeFontCache cache;
    TQWin32FontObject* a = cache.GetFontObject(Settings("明朝", 12));
    TQWin32FontObject* b = cache.GetFontObject(Settings("明朝", 12));
    // Differs from the first request in anti-aliasing alone, which is enough for an object of its
    // own.
    TQWin32FontObject* c = cache.GetFontObject(Settings("明朝", 12, false, false, false));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(2, cache.fonts.GetCount());
    EXPECT_EQ(a, cache.Find(Settings("明朝", 12)));
    // Find only looks: for unknown settings it answers null, where GetFontObject would make an
    // object.
    EXPECT_EQ(nullptr, cache.Find(Settings("明朝", 13)));
    // A record keeps its font alive after the cache lets go.
    TQWin32ImeStatus record;
    record.SetFont(a);
    // Only the record's reference outlives this. The object in c was held by nothing but the cache
    // and must not be used from here on.
    cache.Clear();
    EXPECT_TRUE(IsImeFontUsable(record.font));
}

TEST(ImeFontCache, FacesResolveToTheDefaultFaceOnlyWhenMissing)
{
    TQImeFontCache cache;
    // With no faces listed there is no default to fall back on, so even an unknown name comes back
    // unchanged.
    EXPECT_EQ(0, ResolveImeFace(&cache, TQString("ないフォント")).Compare(TQString("ないフォント")));
    ASSERT_GE(cache.faceNames.Add(TQString("Arial")), 0);
    ASSERT_GE(cache.faceNames.Add(TQString("メイリオ")), 0);
    cache.defaultFaceIndex = 1;
    EXPECT_EQ(0, ResolveImeFace(&cache, TQString("Arial")).Compare(TQString("Arial")));
    // Names are compared with case: "arial" does not match the listed "Arial" and gets the default
    // face.
    EXPECT_EQ(0, ResolveImeFace(&cache, TQString("arial")).Compare(TQString("メイリオ")));
    EXPECT_EQ(0, ResolveImeFace(&cache, TQString()).Compare(TQString("メイリオ")));
    cache.defaultFaceIndex = 2;  // outside the list: the name stays
    EXPECT_EQ(0, ResolveImeFace(&cache, TQString("arial")).Compare(TQString("arial")));
}

TEST(ImeFontCache, TheDefaultFontIsTheDefaultFaceAt16PixelsAntiAliased)
{
    TQImeFontCache cache;
    TQImeFontSettings settings = GetImeDefaultFontSettings(&cache);
    EXPECT_EQ(0, settings.faceName.Compare(TQString(kImeFallbackFaceName)));
    ASSERT_GE(cache.faceNames.Add(TQString("メイリオ")), 0);
    // The settings are worked out at each call, so a face listed after the first call takes the
    // place of the fallback name.
    settings = GetImeDefaultFontSettings(&cache);
    EXPECT_TRUE(settings.SameAs(Settings("メイリオ", 16, false, false, true)));
    TQWin32FontObject* font = GetImeDefaultFont(&cache);
    ASSERT_NE(nullptr, font);
    // The second request finds the object in the cache instead of making another.
    EXPECT_EQ(font, GetImeDefaultFont(&cache));
    TQImeFontSettings read;
    ASSERT_TRUE(GetImeFontSettings(font, &read));
    EXPECT_TRUE(read.SameAs(settings));
}

TEST(ImeFontCache, TheRegisteredSourceReplacesTheBuiltInOne)
{
    TQImeFontSource* builtIn = GetImeFontSource();
    ASSERT_NE(nullptr, builtIn);
    TQImeFontCache mine;
    // The registration is global and keeps a plain pointer to a local cache. It has to be undone
    // before the test ends, or later tests would reach a destroyed object.
    SetImeFontSource(&mine);
    EXPECT_EQ(&mine, GetImeFontSource());
    SetImeFontSource(nullptr);
    EXPECT_EQ(builtIn, GetImeFontSource());
}

TEST(ImeFontCache, TheDefaultFaceIsAnInterfaceFaceElseTheFirstHorizontalOne)
{
    // The faces stand in the order of the list, and the index is the expected choice. A name with
    // a leading @ is the vertical form of a face and is chosen only when the list has nothing
    // else. In the fifth row メイリオ at 3 beats MS UI Gothic at 2, so position does not decide
    // between interface faces. An empty list gives 0, which is no valid index into it.
    struct Case {
        std::vector<std::string> faces;
        int32_t index;
    };
    const Case cases[] = {
        {{}, 0},
        {{"@IPA Pゴシック", "@IPAゴシック", "Arial", "IPA Pゴシック"}, 3},  // the first with a vertical form
        {{"@IPAゴシック", "DejaVu Math", "IPAゴシック"}, 2},
        {{"@縦だけ", "Arial", "Tahoma"}, 1},                              // none: the first horizontal face
        {{"@IPA Pゴシック", "Arial", "MS UI Gothic", "メイリオ"}, 3},      // the first interface face wins
        {{"@メイリオ", "MS UI Gothic", "ＭＳ Ｐゴシック"}, 1},
        {{"@only", "@vertical"}, 0},                                       // nothing else: the first
        {{"Tahoma"}, 0},
    };
    for (const Case& c : cases) {
        TQArray<TQString> faces;
        for (const std::string& f : c.faces) ASSERT_GE(faces.Add(TQString(f.c_str())), 0);
        // The first face labels a failure; the empty list has none, hence the test before the
        // access.
        EXPECT_EQ(c.index, ChooseDefaultFaceIndex(faces)) << (c.faces.empty() ? "" : c.faces[0]);
    }
}

// Text rendered on a worker takes fonts from the same cache and counts the
// same objects as the interface thread: every count change and every cache
// walk holds the font lock, so no change is lost. Without it the threads
// below lose increments, and the releases at the end free the object while
// it is still held.
TEST(ImeFontCache, CountsAndLookupsFromTwoThreadsAgree)
{
    TQImeFontCache cache;
    TQWin32FontObject* shared = cache.GetFontObject(Settings("明朝", 12));
    ASSERT_NE(nullptr, shared);
    const int32_t kRounds = 200000;
    // Takes kRounds references and gives none back, so that the total can be checked after both
    // threads have ended. Every 1024th round also asks for a new size: i >> 10 runs from 0 to 195,
    // which makes 196 new fonts per thread.
    auto hold = [&](int32_t firstSize) {
        for (int32_t i = 0; i < kRounds; ++i) {
            AcquireImeFont(shared);
            if ((i & 1023) == 0) {
                // Lookups that grow the cache's list while the other thread
                // walks it.
                TQWin32FontObject* other = cache.GetFontObject(Settings("ゴシック", firstSize + (i >> 10)));
                EXPECT_NE(nullptr, other);
                EXPECT_EQ(shared, cache.Find(Settings("明朝", 12)));
            }
        }
    };
    // The start sizes keep the threads apart: one asks for 100 to 295, the other for 400 to 595.
    // So each lookup adds an entry, 392 in all, and none finds the other thread's font.
    std::thread a(hold, 100);
    std::thread b(hold, 400);
    a.join();
    b.join();
    // The cache's own reference and 2 x kRounds: releasing all but one of
    // the threads' leaves the object alive and usable.
    for (int32_t i = 0; i < 2 * kRounds - 1; ++i) ReleaseImeFont(shared);
    TQImeFontSettings read;
    // Of 400000 references 399999 are released, which leaves one from the threads and the cache's
    // own. A single lost increment would already show in this balance.
    ASSERT_TRUE(GetImeFontSettings(shared, &read));
    EXPECT_TRUE(read.SameAs(Settings("明朝", 12)));
    ReleaseImeFont(shared);
    // With the last of the threads' references gone, the cache's own must still keep the object
    // alive and listed.
    EXPECT_EQ(shared, cache.Find(Settings("明朝", 12)));
}
