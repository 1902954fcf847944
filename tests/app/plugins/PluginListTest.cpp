// The plug-in list: how plugin.ini's values split into library and key,
// which entries and groups the list yields, and which library names stay
// inside the plug-in folder.
#include <gtest/gtest.h>

#include <string>

#include "app/plugins/PluginList.h"
#include "tests/app/plugins/PluginTestSupport.h"

namespace {

std::string Str(const TQString& s)
{
    return s.GetData() ? std::string(s.GetData(), static_cast<size_t>(s.GetLength())) : std::string();
}

struct SplitCase {
    const char* value;
    const char* library;
    const char* key;
};

TEST(PluginListTest, ValuesSplitAtTheFirstSemicolonThatStartsACharacter)
{
    const SplitCase cases[] = {
        {"codecpack.dll;bmp", "codecpack.dll", "bmp"},
        {"codecpack.dll", "codecpack.dll", ""},
        {";bmp", "", "bmp"},
        {"a.dll;k;x", "a.dll", "k;x"},
        {"a.dll;", "a.dll", ""},
        {"", "", ""},
        // 0x81 leads a double-byte character: the 0x3B after it is its
        // second byte, not a separator.
        {"\x81;x.dll;key", "\x81;x.dll", "key"},
        // 表 is 0x95 0x5C: its second byte looks like '\'.
        {"表\\a.dll;能", "表\\a.dll", "能"},
        // A lead byte at the very end takes nothing with it.
        {"a.dll\x81", "a.dll\x81", ""},
    };
    for (const SplitCase& c : cases) {
        TQString library, key;
        SplitPluginValue(c.value, &library, &key);
        EXPECT_EQ(c.library, Str(library)) << c.value;
        EXPECT_EQ(c.key, Str(key)) << c.value;
    }
    TQString library("x"), key("y");
    SplitPluginValue(nullptr, &library, &key);
    EXPECT_TRUE(library.IsEmpty());
    EXPECT_TRUE(key.IsEmpty());
}

// One list with every rule: gaps, empty values, comments, case, a section
// named twice, Image10 before Image1, a group with both Folder and File.
const char kList[] =
    "# the list\n"
    "// file formats\n"
    "[File]\n"
    "File0=codec.dll;bmp\n"
    "file2 = codec.dll;png\n"
    ";File3=commented.dll;x\n"
    "File4=\n"
    "File5=;nolibrary\n"
    "File9=codec.dll\n"
    "File10=codec.dll;ten\n"
    "[Image10]\n"
    "File=ten.dll;wrong\n"
    "[Image1]\n"
    "File=one.dll;right\n"
    "[Image3]\n"
    "Folder=色調補正\n"
    "File0=adjust.dll;gray\n"
    "File4=adjust.dll;nega\n"
    "File=adjust.dll;ignored\n"
    "[image3]\n"
    "FILE7=adjust.dll;later\n"
    "[Filter0]\n"
    "File=effect.dll;blur\n"
    "File=effect.dll;second\n"
    "[Filter2]\n"
    "FOLDER=\n"
    "[Other]\n"
    "File=x.dll\n";

TEST(PluginListTest, TheListYieldsItsEntriesAndGroups)
{
    const std::string text(kList);
    PluginList list;
    ASSERT_TRUE(ReadPluginList(plugintest::TextFile(text), &list));

    // [File]: File0, File2 (key case and blanks ignored) and File9 (no
    // key); a commented line, an empty value, a value without library and
    // File10 are no entries.
    const bool files[10] = {true, false, true, false, false, false, false, false, false, true};
    for (int32_t n = 0; n < 10; ++n) EXPECT_EQ(files[n], list.files[n].present) << n;
    EXPECT_EQ("codec.dll", Str(list.files[0].library));
    EXPECT_EQ("bmp", Str(list.files[0].key));
    EXPECT_EQ("png", Str(list.files[2].key));
    EXPECT_EQ("codec.dll", Str(list.files[9].library));
    EXPECT_EQ("", Str(list.files[9].key));

    // Image1 is the section of that whole name, though Image10 comes first.
    EXPECT_TRUE(list.images[1].present);
    EXPECT_FALSE(list.images[1].hasFolder);
    EXPECT_EQ("one.dll", Str(list.images[1].entries[0].library));
    EXPECT_EQ("right", Str(list.images[1].entries[0].key));

    // Image3: a folder with File0 and File4, and File7 of its second
    // header; the "File" key of a folder group is not an entry.
    const PluginGroup& folder = list.images[3];
    EXPECT_TRUE(folder.present);
    EXPECT_TRUE(folder.hasFolder);
    EXPECT_EQ("色調補正", Str(folder.folder));
    const bool entries[10] = {true, false, false, false, true, false, false, true, false, false};
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(entries[i], folder.entries[i].present) << i;
    EXPECT_EQ("nega", Str(folder.entries[4].key));
    EXPECT_EQ("later", Str(folder.entries[7].key));

    // Filter0: the first of two equal keys.
    EXPECT_TRUE(list.filters[0].present);
    EXPECT_EQ("blur", Str(list.filters[0].entries[0].key));
    // Filter2: a folder without entries (an empty pop-up, never shown).
    EXPECT_TRUE(list.filters[2].present);
    EXPECT_TRUE(list.filters[2].hasFolder);
    EXPECT_FALSE(list.filters[2].entries[0].present);

    for (int32_t g : {0, 2, 4, 5, 6, 7, 8, 9}) EXPECT_FALSE(list.images[g].present) << g;
    for (int32_t g : {1, 3, 4, 9}) EXPECT_FALSE(list.filters[g].present) << g;
}

TEST(PluginListTest, AnUnreadableListGivesNothing)
{
    PluginList list;
    EXPECT_FALSE(ReadPluginList(nullptr, &list));
    // A section header without its ']' makes the whole text unreadable.
    const std::string broken = "[File]\nFile0=a.dll;x\n[Image0\nFile=b.dll\n";
    EXPECT_FALSE(ReadPluginList(plugintest::TextFile(broken), &list));
    EXPECT_FALSE(list.files[0].present);
    // An empty text is a list without entries.
    const std::string empty;
    EXPECT_TRUE(ReadPluginList(plugintest::TextFile(empty), &list));
    EXPECT_FALSE(list.files[0].present);
}

struct NameCase {
    const char* name;
    bool safe;
};

TEST(PluginListTest, OnlyNamesInsideThePluginFolderAreTaken)
{
    const NameCase cases[] = {
        {"codecpack.dll", true},
        {"sub\\codec.dll", true},
        {"sub/codec.dll", true},
        {"x.y.dll", true},
        {"表.dll", true},          // second byte 0x5C, not a separator
        {"表\\能.dll", true},
        {"", false},
        {"..\\evil.dll", false},
        {"../evil.dll", false},
        {"sub\\..\\..\\evil.dll", false},
        {"..", false},
        {".\\a.dll", false},
        {"...\\a.dll", false},     // Windows reads "..." as ".." once its dots go
        {". .\\a.dll", false},     // and drops trailing blanks and dots
        {"sub. \\a.dll", true},    // so this is sub\a.dll
        {"sub\\\\a.dll", false},
        {"sub\\", false},
        {"C:\\evil.dll", false},
        {"c:evil.dll", false},
        {"\\evil.dll", false},
        {"/evil.dll", false},
        {"\\\\server\\share\\evil.dll", false},
        {"\\\\?\\C:\\evil.dll", false},
        {"a.dll:stream", false},
        {"a*.dll", false},
        {"a?.dll", false},
        {"a\"b.dll", false},
        {"a<b.dll", false},
        {"a|b.dll", false},
        {"a\tb.dll", false},
        {"a.dll\x81", false},      // a lead byte without its second byte
        {"\x81..\\evil.dll", false},  // ... or with a '.' in its place
    };
    for (const NameCase& c : cases) EXPECT_EQ(c.safe, IsPluginLibraryNameSafe(TQString(c.name))) << c.name;
    EXPECT_TRUE(IsPluginLibraryNameSafe(TQString(std::string(196, 'a').append(".dll").c_str())));
    EXPECT_FALSE(IsPluginLibraryNameSafe(TQString(std::string(197, 'a').append(".dll").c_str())));

    TQString path;
    EXPECT_TRUE(MakePluginLibraryPath(TQString("C:\\prog\\plugin\\"), TQString("sub\\a.dll"), &path));
    EXPECT_EQ("C:\\prog\\plugin\\sub\\a.dll", Str(path));
    EXPECT_FALSE(MakePluginLibraryPath(TQString("C:\\prog\\plugin\\"), TQString("..\\a.dll"), &path));
    EXPECT_TRUE(path.IsEmpty());
}

} // namespace
