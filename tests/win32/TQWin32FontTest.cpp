// Tests of the fonts: the description text that names a shared font, the
// GDI font made from the settings, the font object's name and ownership,
// and the sorted, de-duplicated face list (the installed faces checked only
// for order and uniqueness, never for particular faces).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/TQWin32Font.h"

namespace {

// Checks font descriptions, GDI font creation, font object naming and lifetime, and the ordering
// of face names. Most tests run a table of rows through one function and use SCOPED_TRACE to tell
// which row failed. Text turns the library's strings into std::string, so that comparisons go by
// content and failures print readably.
std::string Text(const TQString& text)
{
    // An empty TQString may have no data, and std::string must not be built from a null pointer.
    return text.GetData() ? std::string(text.GetData(), static_cast<size_t>(text.GetLength())) : std::string();
}

// A font whose destruction the test sees.
class CountedFont : public TQWin32Font {
public:
    // The flag belongs to the test and must outlive the font, because the destructor writes
    // through the pointer.
    CountedFont(const char* face, bool* deletedFlag) : TQWin32Font(face, 12, false, false, false), deleted(deletedFlag)
    {
    }
    ~CountedFont() override { *deleted = true; }
    bool* deleted;
};

} // namespace

TEST(Font, DescriptionNamesTheSettingsInOrder)
{
    struct Row {
        const char* face;
        int32_t size;
        bool bold, italic, anti;
        const char* expected;
    };
    // The size is present in every row, while each style word appears only when its flag is set. A
    // null face leaves the part before the first semicolon empty, just as "" does.
    const Row rows[] = {
        {"ＭＳ ゴシック", 12, false, false, false, "ＭＳ ゴシック;12px"},
        {"F", 16, true, false, true, "F;16px;bold;anti"},
        {"F", 16, false, true, true, "F;16px;italic;anti"},
        {"メイリオ", 24, true, true, true, "メイリオ;24px;bold;italic;anti"},
        {nullptr, 10, false, true, false, ";10px;italic"},
        {"", 8, false, false, false, ";8px"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(row.expected, Text(MakeFontDescription(row.face, row.size, row.bold, row.italic, row.anti)));
    }
}

TEST(Font, GdiFontTakesTheSettings)
{
    struct Row {
        const char* face;
        int32_t size;
        bool bold, italic, anti;
    };
    const Row rows[] = {
        {"Tahoma", 12, false, false, false},
        {"Tahoma", 20, true, true, true},
        {nullptr, 16, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        TQWin32Font font(row.face, row.size, row.bold, row.italic, row.anti);
        ASSERT_NE(nullptr, font.font);
        EXPECT_EQ(row.face ? row.face : "", Text(font.faceName));
        LOGFONTA made = {};
        // GetObjectA gives back the values the font was requested with, not those of the face GDI
        // picks for drawing, so the checks do not depend on Tahoma being installed.
        ASSERT_EQ(static_cast<int>(sizeof(made)), GetObjectA(font.font, sizeof(made), &made));
        // A negative lfHeight asks for the character height and a positive one for the cell
        // height, so size 12 must arrive as -12.
        EXPECT_EQ(-row.size, made.lfHeight) << "a character height";
        EXPECT_EQ(row.bold ? FW_BOLD : FW_NORMAL, made.lfWeight);
        EXPECT_EQ(row.italic ? 1 : 0, made.lfItalic);
        EXPECT_EQ(0, made.lfUnderline);
        EXPECT_EQ(DEFAULT_CHARSET, made.lfCharSet);
        EXPECT_EQ(OUT_TT_PRECIS, made.lfOutPrecision);
        EXPECT_EQ(row.anti ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY, made.lfQuality);
        EXPECT_STREQ(row.face ? row.face : "", made.lfFaceName);
    }
}

TEST(Font, FontObjectIsNamedByItsFontAndOwnsIt)
{
    bool deleted = false;
    {
        // The inner scope ends the object's life before the flag is checked again.
        TQWin32FontObject shared(new CountedFont("Tahoma", &deleted));
        EXPECT_EQ("Tahoma;12px", Text(shared.GetName()));
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted) << "the object deletes its font";

    // A font GDI could not make.
    TQWin32Font* failed = new TQWin32Font("Tahoma", 12, false, false, false);
    DeleteObject(failed->font);
    // The handle is cleared before the wrapper is built, so the deleted GDI font is not reachable
    // through it and the name is made from a null handle.
    failed->font = nullptr;
    TQWin32FontObject invalid(failed);
    EXPECT_EQ("Invalid Font", Text(invalid.GetName()));

    // No font at all gives an empty name, unlike a font whose handle is null.
    TQWin32FontObject none(nullptr);
    EXPECT_TRUE(none.GetName().IsEmpty());
    EXPECT_EQ(nullptr, none.font);

    // Reference counted like every object: the last release deletes it.
    deleted = false;
    TQWin32FontObject* counted = new TQWin32FontObject(new CountedFont("Tahoma", &deleted));
    // The count is expected to start at 0: two Acquires bring it to 2, the first Release to 1, and
    // the second to 0, which deletes the object and its font. The pointer must not be used after
    // that.
    counted->Acquire();
    counted->Acquire();
    counted->Release();
    EXPECT_FALSE(deleted);
    counted->Release();
    EXPECT_TRUE(deleted);
}

TEST(Font, FaceNamesInsertSortedWithoutDuplicates)
{
    // Reported in this order; ASCII letters without case, first spelling
    // kept; the second byte of a double-byte character keeps its case
    // ("ア" 83 41 and "ヂ" 83 61 are different faces).
    const char* reported[] = {"b", "A", "a", "B", "ab", "a b", "abc", "Ｂ", "ア", "ヂ", "_x", "ア"};
    // Twelve names go in and nine stay: "a" repeats "A", "B" repeats "b", and the second "ア"
    // repeats the first. "_x" leads because letters compare as lower case: "_" is 5F and "a" is
    // 61, whereas an upper-case "A", 41, would come before it.
    const char* expected[] = {"_x", "A", "a b", "ab", "abc", "b", "Ｂ", "ア", "ヂ"};
    TQArray<TQString> names;
    int32_t inserted = 0;
    for (const char* face : reported) {
        if (InsertFontFaceName(&names, TQString(face))) ++inserted;
    }
    EXPECT_EQ(9, inserted);
    // Stops here on a wrong count, so that the loop below does not index past the end.
    ASSERT_EQ(9, names.GetCount());
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(expected[i], Text(names[i])) << i;

    struct Row {
        const char* a;
        const char* b;
        int32_t order;
    };
    // "MS Gothic" before "ＭＳ" needs bytes compared as unsigned, since a lead byte of 81 or above
    // would be negative as a signed char. The last row ends in a lead byte with no second byte; it
    // must sort as the shorter name.
    const Row rows[] = {
        {"Arial", "arial", 0},     {"abc", "abd", -1},  {"ab", "abc", -1},      {"abc", "ab", 1},
        {"_", "a", -1},            {"Z", "_", 1},       {"ア", "ヂ", -1},       {"", "a", -1},
        {"MS Gothic", "ＭＳ", -1}, {"\x83", "\x83\x41", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " / " + row.b);
        EXPECT_EQ(row.order, CompareFontFaceNames(TQString(row.a), TQString(row.b)));
        // Swapping the arguments must flip the sign exactly, so the results are -1, 0 or 1 and not
        // just any negative or positive number.
        EXPECT_EQ(-row.order, CompareFontFaceNames(TQString(row.b), TQString(row.a)));
    }
}

TEST(Font, InstalledFacesAreSortedAndUnique)
{
    TQArray<TQString> names;
    // This entry must be gone afterwards, which shows that ListFontFaceNames replaces the contents
    // of the array and does not append to them.
    names.Add(TQString("left over"));
    ListFontFaceNames(&names);
    ASSERT_GT(names.GetCount(), 0) << "the display has TrueType fonts";
    for (int32_t i = 1; i < names.GetCount(); ++i) {
        // Strictly less covers both order and uniqueness, as two equal neighbours would compare as
        // 0.
        EXPECT_LT(CompareFontFaceNames(names[i - 1], names[i]), 0) << Text(names[i - 1]) << " / " << Text(names[i]);
    }
    for (int32_t i = 0; i < names.GetCount(); ++i) EXPECT_NE("left over", Text(names[i]));
    TQArray<TQString> again;
    // Starting from an empty array must give the same count as starting from a filled one.
    ListFontFaceNames(&again);
    EXPECT_EQ(names.GetCount(), again.GetCount());
}
