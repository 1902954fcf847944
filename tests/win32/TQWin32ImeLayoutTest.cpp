// The text editor's layout, checked by relations rather than pixels: one
// line per CR, tab stops at multiples of four average widths, the along
// offset shifting the rest of the line and the across offset one
// character, a shared baseline, vertical columns right to left, the move
// to the target's corner, a surrogate pair counted once, and the fonts
// GDI+ refuses.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TQWin32ImeTestSupport.h"
#include "win32/TQWin32ImeFont.h"
#include "win32/TQWin32Ime_p.h"

using namespace imetest;

namespace {

class ImeLayoutTest : public ImeFixture {
protected:
    // The data holds the text, every record in the font (none: the 16 px
    // font), then the editor lays it out.
    void SetText(const std::u16string& text, TQWin32FontObject* font = nullptr)
    {
        TQWin32ImeData& d = Data();
        d.Clear();
        d.text.Assign(reinterpret_cast<const WCHAR*>(text.c_str()));
        d.characters.SetSize(d.text.GetLength());
        for (int32_t i = 0; i < d.characters.GetCount(); ++i) d.characters[i].SetFont(font ? font : font16.get());
        d.caret = 0;
        d.anchor = -1;
        ime.Layout();
    }

    // Text metrics of the 16 px font.
    TEXTMETRICW Metrics(TQWin32FontObject* font)
    {
        HDC dc = GetDC(owner.handle);
        HGDIOBJ old = SelectObject(dc, GetImeFontHandle(font));
        TEXTMETRICW m;
        GetTextMetricsW(dc, &m);
        SelectObject(dc, old);
        ReleaseDC(owner.handle, dc);
        return m;
    }

    const TQWin32ImeStatus& At(int32_t i) { return Data().characters[i]; }
};

} // namespace

TEST_F(ImeLayoutTest, AnEmptyTextHasOneLineInTheContextsOwnFont)
{
    SetText(u"");
    HDC dc = GetDC(owner.handle);
    TEXTMETRICW own;
    GetTextMetricsW(dc, &own);
    ReleaseDC(owner.handle, dc);
    ASSERT_EQ(1, Data().lines.GetCount());
    EXPECT_EQ(own.tmExternalLeading + own.tmHeight, Data().lines[0].extent);
    EXPECT_EQ(own.tmAscent, Data().lines[0].baseline);
    EXPECT_TRUE(Data().lines[0].box.IsEmpty());
    EXPECT_TRUE(Data().bounds.IsEmpty());
    VMRect visible;
    Data().GetBounds(visible);
    EXPECT_TRUE(visible.IsEmpty());
}

TEST_F(ImeLayoutTest, EachCrEndsALineAndATrailingCrLeavesAnEmptyOne)
{
    SetText(u"ab\r\rcd\r");
    const TQWin32ImeData& d = Data();
    const TEXTMETRICW m = Metrics(font16.get());
    ASSERT_EQ(4, d.lines.GetCount());
    const int32_t expected[4][2] = {{0, 2}, {3, 3}, {4, 6}, {7, 7}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i][0], d.lines[i].first) << i;
        EXPECT_EQ(expected[i][1], d.lines[i].end) << i;
        EXPECT_EQ(m.tmExternalLeading + m.tmHeight, d.lines[i].extent) << i;
        EXPECT_EQ(m.tmAscent, d.lines[i].baseline) << i;
    }
    // Lines stack: each starts where the one above ends.
    for (int32_t i = 1; i < 3; ++i) EXPECT_EQ(d.lines[i - 1].box.bottom, d.lines[i].box.top) << i;
    EXPECT_FALSE(d.lines[1].box.IsEmpty()) << "an empty line still holds its CR";
    EXPECT_TRUE(d.lines[3].box.IsEmpty());
    // Characters are measured and follow each other within a line.
    EXPECT_GT(At(0).advanceWidth, 3.0f);
    EXPECT_GT(At(0).glyphWidth, 3.0f);
    EXPECT_EQ(At(0).box.right, At(1).box.left);
    EXPECT_EQ(At(4).box.left, 0);
    EXPECT_EQ(At(4).box.top, d.lines[2].box.top);
}

TEST_F(ImeLayoutTest, TabsReachTheNextMultipleOfFourAverageWidths)
{
    const TEXTMETRICW m = Metrics(font16.get());
    const float tab = 4.0f * float(m.tmAveCharWidth);
    ASSERT_GT(tab, 0.0f);
    SetText(u"a\tb\t\t");
    const float firstEnd = At(1).glyphX + At(1).advanceWidth;
    EXPECT_FLOAT_EQ(tab, firstEnd) << "from the end of a to the first stop";
    EXPECT_EQ(At(1).box.right, At(2).box.left);
    // The next tab, after b, to the second stop; one that starts on a stop
    // advances by a whole tab width.
    const float secondEnd = At(3).glyphX + At(3).advanceWidth;
    EXPECT_FLOAT_EQ(2.0f * tab, secondEnd);
    EXPECT_FLOAT_EQ(2.0f * tab, At(4).glyphX);
    EXPECT_FLOAT_EQ(tab, At(4).advanceWidth);

    SetText(u"\tx");
    EXPECT_FLOAT_EQ(0.0f, At(0).glyphX);
    EXPECT_FLOAT_EQ(tab, At(0).advanceWidth);
}

TEST_F(ImeLayoutTest, AlongOffsetsShiftTheRestOfTheLineAndAcrossOffsetsOneCharacter)
{
    SetText(u"abcd\ref");
    std::vector<TQWin32ImeStatus> plain;
    for (int32_t i = 0; i < Data().characters.GetCount(); ++i) plain.push_back(At(i));

    Data().characters[1].alongOffset = 3.0f;
    Data().characters[2].acrossOffset = 3.0f;
    ime.Layout();
    for (int32_t i = 0; i < 7; ++i) {
        const float dx = (i >= 1 && i <= 4) ? 3.0f : 0.0f;  // b, c, d and the CR of line 1
        const float dy = i == 2 ? 3.0f : 0.0f;
        EXPECT_FLOAT_EQ(plain[size_t(i)].glyphX + dx, At(i).glyphX) << i;
        EXPECT_FLOAT_EQ(plain[size_t(i)].glyphY + dy, At(i).glyphY) << i;
    }
    EXPECT_EQ(plain[0].box.right, At(1).box.left) << "the cell of b starts where a's ends";
    EXPECT_EQ(plain[1].box.right + 3, At(1).box.right);

    // Vertical writing: along is down the column, across to the left.
    Data().SetVertical(true);
    Data().characters[1].alongOffset = 0.0f;
    Data().characters[2].acrossOffset = 0.0f;
    ime.Layout();
    plain.clear();
    for (int32_t i = 0; i < 7; ++i) plain.push_back(At(i));
    Data().characters[1].alongOffset = 3.0f;
    Data().characters[2].acrossOffset = 3.0f;
    ime.Layout();
    for (int32_t i = 0; i < 7; ++i) {
        const float dy = (i >= 1 && i <= 4) ? 3.0f : 0.0f;
        const float dx = i == 2 ? -3.0f : 0.0f;
        EXPECT_FLOAT_EQ(plain[size_t(i)].glyphX + dx, At(i).glyphX) << i;
        EXPECT_FLOAT_EQ(plain[size_t(i)].glyphY + dy, At(i).glyphY) << i;
    }
}

TEST_F(ImeLayoutTest, LargeAndSmallFontsShareTheLargeFontsBaselineAndExtent)
{
    HeldFont big(FontSettings(48));
    const TEXTMETRICW small = Metrics(font16.get());
    const TEXTMETRICW large = Metrics(big.get());
    ASSERT_GT(large.tmAscent, small.tmAscent);

    SetText(u"aa");
    const float alone = At(0).glyphY;
    Data().characters[1].SetFont(big.get());
    ime.Layout();
    ASSERT_EQ(1, Data().lines.GetCount());
    EXPECT_EQ(large.tmExternalLeading + large.tmHeight, Data().lines[0].extent);
    EXPECT_EQ(large.tmAscent, Data().lines[0].baseline);
    EXPECT_FLOAT_EQ(alone + float(large.tmAscent - small.tmAscent), At(0).glyphY)
        << "the small character moves down onto the large baseline";
    EXPECT_EQ(At(0).box.bottom, At(1).box.bottom) << "both cells are as high as the line";
    EXPECT_EQ(large.tmAscent, At(1).ascent);
    EXPECT_EQ(small.tmDescent, At(0).descent);
}

TEST_F(ImeLayoutTest, VerticalColumnsRunRightToLeft)
{
    Data().SetVertical(true);
    Data().position = VMPoint(200, 10);
    SetText(u"あい\rう\rえお");
    const TQWin32ImeData& d = Data();
    ASSERT_EQ(3, d.lines.GetCount());
    EXPECT_EQ(200, d.lines[0].box.right) << "the first column ends at the position";
    EXPECT_EQ(d.lines[0].box.left, d.lines[1].box.right);
    EXPECT_EQ(d.lines[1].box.left, d.lines[2].box.right);
    const int32_t width = d.lines[0].box.right - d.lines[0].box.left;
    EXPECT_EQ(d.lines[0].extent, width);
    // Down each column.
    EXPECT_EQ(10, At(0).box.top);
    EXPECT_EQ(At(0).box.bottom, At(1).box.top);
    EXPECT_EQ(10, At(3).box.top);
    EXPECT_EQ(At(5).box.bottom, At(6).box.top);
    EXPECT_EQ(d.lines[2].box.left, At(6).box.left);
    // A CR is one pixel along the column.
    EXPECT_FLOAT_EQ(1.0f, At(2).advanceHeight);
}

TEST_F(ImeLayoutTest, ATargetMovesTheTextToItsCorner)
{
    TQWin32DIB32 surface;
    ASSERT_TRUE(surface.Create(200, 120));
    ime.target = &surface;
    Data().position = VMPoint(55, 66);  // not used with a target
    SetText(u"横書き\r二行目");
    TQWin32ImeData& d = Data();
    EXPECT_EQ(0, d.bounds.left);
    EXPECT_EQ(0, d.bounds.top);
    int32_t left = INT32_MAX;
    int32_t top = INT32_MAX;
    for (int32_t i = 0; i < d.characters.GetCount(); ++i) {
        left = std::min(left, int32_t(floorf(At(i).glyphX)));
        top = std::min(top, int32_t(floorf(At(i).glyphY)));
    }
    EXPECT_EQ(0, left);
    EXPECT_EQ(0, top);
    VMRect visible;
    d.GetBounds(visible);
    EXPECT_EQ(d.bounds.right, visible.right);

    // Vertical text wider than the target keeps its first column and ends at
    // the target's right edge.
    TQWin32DIB32 narrow;
    ASSERT_TRUE(narrow.Create(40, 120));
    ime.target = &narrow;
    Data().SetVertical(true);
    SetText(u"一\r二\r三\r四\r五");
    ASSERT_GT(d.lines.GetCount(), 4);
    int32_t right = INT32_MIN;
    for (int32_t i = 0; i < d.characters.GetCount(); ++i)
        right = std::max(right, int32_t(ceilf(At(i).glyphX + At(i).glyphWidth)));
    EXPECT_EQ(narrow.GetWidth(), right);
    EXPECT_EQ(narrow.GetWidth(), d.bounds.right);
    EXPECT_LT(At(8).box.left, 0) << "the last column lies beyond the left edge";
    d.GetBounds(visible);
    EXPECT_EQ(0, visible.left);
    EXPECT_EQ(narrow.GetWidth(), visible.right);
    ime.target = nullptr;
}

TEST_F(ImeLayoutTest, ASurrogatePairIsOneCharacterOfTwoUnits)
{
    SetText(u"字\U00020B9F字");
    const TQWin32ImeData& d = Data();
    ASSERT_EQ(4, d.text.GetLength());
    ASSERT_EQ(1, d.lines.GetCount());
    EXPECT_EQ(4, d.lines[0].end) << "the line's end counts both units";
    EXPECT_EQ(At(0).box.right, At(1).box.left);
    EXPECT_EQ(At(1).box.right, At(3).box.left) << "the pair advances once";
    EXPECT_GT(At(1).box.right, At(1).box.left);
}

namespace {

// The family name of a GDI+ font, empty without one.
std::u16string FamilyOf(Gdiplus::GpFont* font)
{
    Gdiplus::GpFontFamily* family = nullptr;
    if (!font || Gdiplus::DllExports::GdipGetFamily(font, &family) != Gdiplus::Ok || !family) return u"";
    WCHAR name[LF_FACESIZE] = {};
    Gdiplus::DllExports::GdipGetFamilyName(family, name, LANG_NEUTRAL);
    Gdiplus::DllExports::GdipDeleteFontFamily(family);
    return std::u16string(reinterpret_cast<const char16_t*>(name));
}

} // namespace

// GDI+ refuses the vertical form of a face ('@') and faces that are not
// TrueType; a character in one is measured and drawn in the upright face,
// or in the sans-serif face at the same size, never in no font at all.
TEST_F(ImeLayoutTest, FacesTheGraphicsLibraryRefusesGiveTheUprightOrTheSansSerifFace)
{
    namespace G = Gdiplus::DllExports;
    std::u16string sansSerif;
    {
        Gdiplus::GpFontFamily* family = nullptr;
        ASSERT_EQ(Gdiplus::Ok, G::GdipGetGenericFontFamilySansSerif(&family));
        WCHAR name[LF_FACESIZE] = {};
        G::GdipGetFamilyName(family, name, LANG_NEUTRAL);
        G::GdipDeleteFontFamily(family);
        sansSerif = reinterpret_cast<const char16_t*>(name);
    }
    HDC dc = GetDC(owner.handle);
    ASSERT_NE(nullptr, dc);
    const HeldFont upright(FontSettings(16));
    HGDIOBJ original = SelectObject(dc, GetImeFontHandle(upright.get()));
    Gdiplus::GpFont* own = tqime::CreateCharacterFont(dc);
    const std::u16string uprightFamily = FamilyOf(own);
    ASSERT_FALSE(uprightFamily.empty());
    Gdiplus::REAL uprightSize = 0;
    G::GdipGetFontSize(own, &uprightSize);
    G::GdipDeleteFont(own);

    struct Case {
        const char* face;
        bool bold;
        std::u16string family;
        Gdiplus::REAL size;
    };
    const Case cases[] = {
        {"@IPAGothic", false, uprightFamily, uprightSize},
        {"@IPAGothic", true, uprightFamily, uprightSize},
        {"System", false, sansSerif, 16},  // a raster face (itself bold)
        {"System", true, sansSerif, 16},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.face) + (test.bold ? " bold" : ""));
        TQImeFontSettings settings = FontSettings(16, test.bold);
        settings.faceName = test.face;
        const HeldFont held(settings);
        ASSERT_TRUE(IsImeFontUsable(held.get())) << "GDI makes the font";
        SelectObject(dc, GetImeFontHandle(held.get()));
        Gdiplus::GpFont* refused = nullptr;
        EXPECT_NE(Gdiplus::Ok, G::GdipCreateFontFromDC(dc, &refused)) << "GDI+ itself refuses the face";
        Gdiplus::GpFont* font = tqime::CreateCharacterFont(dc);
        ASSERT_NE(nullptr, font);
        EXPECT_EQ(test.family, FamilyOf(font));
        INT style = -1;
        G::GdipGetFontStyle(font, &style);
        EXPECT_EQ(test.bold, (style & Gdiplus::FontStyleBold) != 0);
        Gdiplus::REAL size = 0;
        G::GdipGetFontSize(font, &size);
        EXPECT_FLOAT_EQ(test.size, size);
        G::GdipDeleteFont(font);
    }
    SelectObject(dc, original);
    ReleaseDC(owner.handle, dc);
}

TEST_F(ImeLayoutTest, TextInAVerticalFaceIsLaidOutAndDrawnLikeItsUprightFace)
{
    TQImeFontSettings settings = FontSettings(16);
    settings.faceName = "@IPAGothic";
    const HeldFont vertical(settings);
    SetText(u"あa");
    const float uprightAdvances[2] = {At(0).advanceWidth, At(1).advanceWidth};
    ASSERT_GT(uprightAdvances[0], 0.0f);
    SetText(u"あa", vertical.get());
    EXPECT_FLOAT_EQ(uprightAdvances[0], At(0).advanceWidth);
    EXPECT_FLOAT_EQ(uprightAdvances[1], At(1).advanceWidth);
    EXPECT_FALSE(Data().bounds.IsEmpty());

    // Drawn into a target: the glyphs show in white on the cleared boxes.
    TQWin32DIB32 surface;
    ASSERT_TRUE(surface.Create(120, 40));
    surface.Clear(0xFF00FF00);
    ime.target = &surface;
    ime.Layout();
    ime.Redraw(0, 0);
    const uint32_t* bits = static_cast<const uint32_t*>(surface.GetBits());
    int32_t white = 0;
    for (int32_t i = 0; i < surface.GetWidth() * surface.GetHeight(); ++i) white += ((bits[i] >> 16) & 0xFF) >= 0xC0;
    EXPECT_GT(white, 10) << "the characters are drawn";
    ime.target = nullptr;
}
