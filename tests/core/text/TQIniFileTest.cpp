// INI reader: sections and keys, comments and blanks, raw blocks, whole-name
// section lookup (Image1 is never Image10), malformed headers, lines cut by
// the read window, read errors and over-long lines.
#include "core/text/TQIniFile.h"

#include "core/io/TQFile.h"
#include "tests/support/TestSupport.h"

#ifdef _WIN32
#include "core/io/TQWin32File.h"
#endif

#include <gtest/gtest.h>

#include <ctype.h>
#include <string.h>

#include <algorithm>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A stream over a string that refills its buffer `chunk` bytes at a time
// and, when failAt >= 0, reports a read error once that many bytes have
// been delivered. It tells the test when it is deleted.
class ScriptedFile : public TQFile {
public:
    ScriptedFile(std::string data, int32_t chunk = 4096, int64_t failAt = -1, bool* deleted = nullptr)
        : data_(std::move(data)), chunk_(chunk), failAt_(failAt), deleted_(deleted)
    {
        size_ = int64_t(data_.size());
        buffer_.resize(size_t(chunk_));
        bufferStart_ = buffer_.data();
        bufferPointer_ = bufferStart_;
    }
    ~ScriptedFile() override
    {
        if (deleted_) *deleted_ = true;
    }
    int32_t FillBuffer() override
    {
        if (failAt_ >= 0 && int64_t(delivered_) >= failAt_) return -1;
        const size_t n = std::min(size_t(chunk_), data_.size() - delivered_);
        if (n == 0) return 0;
        memcpy(buffer_.data(), data_.data() + delivered_, n);
        delivered_ += n;
        bufferPointer_ = bufferStart_;
        bufferCount_ = int32_t(n);
        return 1;
    }

private:
    std::string data_;
    int32_t chunk_;
    int64_t failAt_;
    bool* deleted_;
    std::vector<uint8_t> buffer_;
    size_t delivered_ = 0;
};

bool LoadText(TQIniFile* ini, const std::string& text, int32_t chunk = 4096)
{
    return ini->Load(new ScriptedFile(text, chunk));
}

std::string ReadFixture(const std::string& name)
{
    std::ifstream in(tqtest::SourcePath("tests/core/text/data/" + name), std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The whole table as "section|key|value" lines in section order, each
// section's keys in chain order; the chains' back links are checked on the
// way.
std::vector<std::string> Dump(const TQIniFile& ini)
{
    std::vector<std::string> out;
    for (int32_t s = 0; s < ini.sectionCount; ++s) {
        const IniSection& section = ini.sections[s];
        EXPECT_EQ(-1, section.reserved);
        int32_t previous = -1;
        out.push_back(std::string("[") + section.name + "]");
        for (int32_t k = section.firstKey; k >= 0; k = ini.keys[k].next) {
            EXPECT_LT(k, ini.keyCount);
            EXPECT_EQ(previous, ini.keys[k].previous);
            out.push_back(std::string(section.name) + "|" + ini.keys[k].key + "|" + ini.keys[k].value);
            previous = k;
        }
        EXPECT_EQ(previous, section.lastKey);
    }
    return out;
}

typedef std::vector<std::string> Lines;

// A literal with the zero bytes inside it (the terminator left out).
template <size_t N>
std::string WithZeros(const char (&text)[N])
{
    return std::string(text, N - 1);
}

bool SameNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        if (tolower(uint8_t(*a)) != tolower(uint8_t(*b))) return false;
    }
    return *a == *b;
}

// The value of a key of a section (whole key name, ASCII case ignored, as
// the plug-in host looks it up); null when absent.
const char* Value(TQIniFile& ini, const char* section, const char* key)
{
    IniSection* s = ini.FindSection(section);
    if (!s) return nullptr;
    for (int32_t k = s->firstKey; k >= 0; k = ini.keys[k].next) {
        if (SameNoCase(ini.keys[k].key, key)) return ini.keys[k].value;
    }
    return nullptr;
}

} // namespace

TEST(TQIniFileTest, NewReaderHoldsOnlyTheUnnamedSection)
{
    TQIniFile ini;
    EXPECT_EQ(1, ini.sectionCount);
    EXPECT_EQ(4, ini.sectionCapacity);
    EXPECT_STREQ("", ini.sections[0].name);
    EXPECT_EQ(-1, ini.sections[0].firstKey);
    EXPECT_EQ(0, ini.keyCount);
    EXPECT_EQ(nullptr, ini.keys);
    EXPECT_FALSE(ini.Load(nullptr));
    EXPECT_EQ(nullptr, ini.FindSection(""));
    EXPECT_EQ(nullptr, ini.FindSection(nullptr));
}

TEST(TQIniFileTest, ReadsThePluginList)
{
    TQIniFile ini;
    ASSERT_TRUE(ini.Load(new ScriptedFile(ReadFixture("plugin.ini"))));
    EXPECT_EQ((Lines{
                  "[]",
                  "[File]",
                  "File|File0|codecpack.dll;tga",
                  "File|File1|codecpack.dll;psd   ",
                  "[Image10]",
                  "Image10|File|effectpack.dll;emboss",
                  "[Image1]",
                  "Image1|Folder|色調補正",
                  "Image1|File0|adjustpack.dll;levels",
                  "Image1|File1|adjustpack.dll;curves",
                  "Image1|File2|adjustpack.dll;hsv",
                  "[ゾーン]",
                  "ゾーン|File|表示.dll;能",
                  "[Filter0]",
                  "Filter0|File|effectpack.dll;blur#1",
              }),
              Dump(ini));
}

#ifdef _WIN32
// The way the program reads it: a Windows file opened for reading.
TEST(TQIniFileTest, ReadsAWindowsFile)
{
    TQWin32File* file = OpenWin32File(tqtest::SourcePath("tests/core/text/data/plugin.ini").c_str(), 0);
    ASSERT_NE(nullptr, file);
    TQIniFile ini;
    ASSERT_TRUE(ini.Load(file));
    EXPECT_STREQ("adjustpack.dll;hsv", Value(ini, "Image1", "File2"));
    EXPECT_STREQ("effectpack.dll;emboss", Value(ini, "Image10", "File"));
    EXPECT_EQ(6, ini.sectionCount);
}
#endif

TEST(TQIniFileTest, SectionsAreFoundByTheirWholeName)
{
    // Image10 comes first: a lookup of Image1 must still reach Image1.
    TQIniFile ini;
    ASSERT_TRUE(ini.Load(new ScriptedFile(ReadFixture("plugin.ini"))));
    struct Case {
        const char* name;
        const char* section;  // the name of the section found, or null
    } cases[] = {
        {"Image1", "Image1"},   {"IMAGE1", "Image1"}, {"image10", "Image10"}, {"Image", nullptr},
        {"Image2", nullptr},    {"Image100", nullptr}, {"File", "File"},      {"Fil", nullptr},
        {"Filter0", "Filter0"}, {"Filter", nullptr},  {"Image1?", "Image10"}, {"?ile", "File"},
        {"ゾーン", "ゾーン"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniSection* found = ini.FindSection(c.name);
        if (c.section == nullptr) {
            EXPECT_EQ(nullptr, found);
        } else {
            ASSERT_NE(nullptr, found);
            EXPECT_STREQ(c.section, found->name);
        }
    }
    EXPECT_STREQ("effectpack.dll;emboss", Value(ini, "Image10", "file"));
    EXPECT_STREQ("色調補正", Value(ini, "Image1", "Folder"));
    EXPECT_EQ(nullptr, Value(ini, "Image1", "File"));
}

TEST(TQIniFileTest, ASecondHeaderContinuesOnlyTheSectionOfTheSameName)
{
    TQIniFile ini;
    ASSERT_TRUE(LoadText(&ini, "[Image10]\na=1\n[Image1]\nb=2\n[IMAGE10]\nc=3\n[image1]\nd=4\n[Image]\ne=5\n"));
    EXPECT_EQ((Lines{"[]", "[Image10]", "Image10|a|1", "Image10|c|3", "[Image1]", "Image1|b|2", "Image1|d|4",
                     "[Image]", "Image|e|5"}),
              Dump(ini));
}

TEST(TQIniFileTest, KeyLines)
{
    struct Case {
        const char* what;
        std::string text;
        Lines dump;
    } cases[] = {
        {"keys before any header go to the unnamed section", "a=1\n[S]\nb=2\n", {"[]", "|a|1", "[S]", "S|b|2"}},
        {"trailing key blanks and leading value blanks go, trailing value blanks stay",
         "[File]\nFile0=abc;def\n  key \t\v = \t value  \t\n",
         {"[]", "[File]", "File|File0|abc;def", "File|key|value  \t"}},
        {"a line without '=' is a key with an empty value", "flag\nempty=\nblank=   \n",
         {"[]", "|flag|", "|empty|", "|blank|"}},
        {"only the first '=' splits", "a=b=c\n", {"[]", "|a|b=c"}},
        {"an empty key is skipped", "=x\n  = y\nk=v\n", {"[]", "|k|v"}},
        {"comments", "# c\n  # c\n// c\n/k=1\n/\n#x=1\nv=a#b // c\n", {"[]", "|/k|1", "|/|", "|v|a#b // c"}},
        {"line ends: LF, CR, CR LF, form feed", "a=1\rb=2\r\nc=3\fd=4\n\r\n\r\re=5",
         {"[]", "|a|1", "|b|2", "|c|3", "|d|4", "|e|5"}},
        {"the rest of a header line is a new line", "[S] k=v\n[T]# c\n[U][V]\nw=1\n",
         {"[]", "[S]", "S|k|v", "[T]", "[U]", "[V]", "V|w|1"}},
        {"header names are kept as written", "[ A b ]\nk=1\n", {"[]", "[ A b ]", " A b |k|1"}},
        {"a ']' that is the second byte of a double-byte character is part of the name", "[ゾ]\nk=1\n",
         {"[]", "[ゾ]", "ゾ|k|1"}},
        // The edges of the lead-byte ranges: 0x9F leads a pair, 0xA0 does not.
        {"a ']' after the lead byte 0x9F is part of the name", "[\x9F]]\nk=1\n", {"[]", "[\x9F]]", "\x9F]|k|1"}},
        {"a ']' after 0xA0 closes the name", "[\xA0]\nk=1\n", {"[]", "[\xA0]", "\xA0|k|1"}},
        // A zero byte ends a name or a key as it reads: the bytes after it
        // up to the ']' or the '=' are not part of it.
        {"a zero byte cuts a section name", WithZeros("[a\0b]\nk=1\n[A]\nm=2\n"),
         {"[]", "[a]", "a|k|1", "a|m|2"}},
        {"a key that reads as empty is skipped", WithZeros("\0key=1\nk=2\n"), {"[]", "|k|2"}},
        {"a zero byte cuts a key, blanks before it go", WithZeros("k \0ey=1\n"), {"[]", "|k|1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TQIniFile ini;
        EXPECT_TRUE(LoadText(&ini, c.text));
        EXPECT_EQ(c.dump, Dump(ini));
    }
}

TEST(TQIniFileTest, OverLongKeysAndValuesSkipOnlyTheirLine)
{
    const std::string k1023(1023, 'k');
    const std::string v1023(1023, 'v');
    std::string text;
    text += k1023 + "=ok\n";                        // longest key
    text += std::string(1024, 'k') + "=skipped\n";   // key too long
    text += "short" + std::string(3000, ' ') + "=blanks\n";  // trimmed blanks do not count
    text += "v=" + v1023 + "\n";                     // longest value
    text += "w=" + std::string(1024, 'w') + "\n";    // value too long
    text += "x=" + std::string(3000, ' ') + "y\n";   // leading blanks do not count
    text += "z=" + std::string(1022, 'z') + "  \n";  // trailing blanks do
    text += "last=1\n";
    TQIniFile ini;
    ASSERT_TRUE(LoadText(&ini, text));
    EXPECT_EQ((Lines{"[]", "|" + k1023 + "|ok", "|short|blanks", "|v|" + v1023, "|x|y", "|last|1"}), Dump(ini));
}

TEST(TQIniFileTest, RawBlocks)
{
    struct Case {
        const char* what;
        std::string text;
        Lines dump;
    } cases[] = {
        {"two verbatim lines, an empty line, then an ordinary key", "[[Text]]\nline one\n  # not = a comment  \n\nkey=value\n",
         {"[]", "[Text]", "Text|_CharBlock_|line one", "Text|_CharBlock_|  # not = a comment  ", "Text|key|value"}},
        {"CR LF is one line end inside the block", "[[Text]]\r\n[x]\r\n\r\nk=v\r\n",
         {"[]", "[Text]", "Text|_CharBlock_|[x]", "Text|k|v"}},
        {"the block continues a section of the same name", "[Text]\na=1\n[[text]]\nraw\n\n[Text]\nb=2\n",
         {"[]", "[Text]", "Text|a|1", "Text|_CharBlock_|raw", "Text|b|2"}},
        {"an over-long line is dropped, the block goes on",
         "[[T]]\n" + std::string(1024, 'x') + "\n" + std::string(1023, 'y') + "\n\nk=v\n",
         {"[]", "[T]", "T|_CharBlock_|" + std::string(1023, 'y'), "T|k|v"}},
        {"the end of the data ends the block", "[[T]]\nlast", {"[]", "[T]", "T|_CharBlock_|last"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TQIniFile ini;
        EXPECT_TRUE(LoadText(&ini, c.text));
        EXPECT_EQ(c.dump, Dump(ini));
    }
}

TEST(TQIniFileTest, MalformedHeadersFailTheLoadAndResetTheTables)
{
    const std::string cases[] = {
        "[Section\nk=v\n",
        "k=v\n[]\n",
        "[[]]\n",
        "[[Raw]\nk=v\n",
        "[[Raw] ]\n",
        "[" + std::string(1024, 'n') + "]\n",
        "a=1\n[",
        "a=1\n[[Raw]",
        "[ゾ\n",  // the ']' is the second byte of a pair
        // Names that read as empty.
        WithZeros("[\0a]\nk=1\n"),
        WithZeros("[[\0a]]\n"),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        TQIniFile ini;
        ASSERT_TRUE(LoadText(&ini, "[Old]\nx=1\n"));
        EXPECT_FALSE(LoadText(&ini, text));
        EXPECT_EQ((Lines{"[]"}), Dump(ini));
        EXPECT_EQ(0, ini.keyCount);
        EXPECT_EQ(nullptr, ini.FindSection("Old"));
    }
    TQIniFile zeroName;
    ASSERT_TRUE(LoadText(&zeroName, WithZeros("[a\0b]\n")));
    EXPECT_NE(nullptr, zeroName.FindSection("a"));

    TQIniFile longest;
    EXPECT_TRUE(LoadText(&longest, "[" + std::string(1023, 'n') + "]\n"));
    EXPECT_EQ(2, longest.sectionCount);

    TQIniFile fixture;
    EXPECT_FALSE(fixture.Load(new ScriptedFile(ReadFixture("unclosed_header.ini"))));
    EXPECT_EQ(1, fixture.sectionCount);
    EXPECT_EQ(0, fixture.keyCount);
}

TEST(TQIniFileTest, ReloadReplacesTheTables)
{
    TQIniFile ini;
    ASSERT_TRUE(LoadText(&ini, "a=1\n[S]\nb=2\n"));
    ASSERT_TRUE(LoadText(&ini, "[T]\nc=3\n"));
    EXPECT_EQ((Lines{"[]", "[T]", "T|c|3"}), Dump(ini));
    EXPECT_EQ(nullptr, ini.FindSection("S"));
}

TEST(TQIniFileTest, TheFileIsDeletedInEveryCase)
{
    struct Case {
        std::string text;
        int64_t failAt;
        bool result;
    } cases[] = {
        {"[S]\nk=v\n", -1, true},
        {"[S\n", -1, false},
        {"[S]\nk=v\n" + std::string(5000, '#'), 2048, false},  // a read error after the first window
        {"k=v\n", 0, false},
    };
    for (const Case& c : cases) {
        bool deleted = false;
        TQIniFile ini;
        EXPECT_EQ(c.result, ini.Load(new ScriptedFile(c.text, 512, c.failAt, &deleted)));
        EXPECT_TRUE(deleted);
        if (!c.result) {
            EXPECT_EQ((Lines{"[]"}), Dump(ini));
        }
    }
}

// A 5,000-byte text with every kind of line; each shift prepends empty lines
// so that every line of the first stretch meets the 2,048-byte window
// boundary somewhere, and the result must not depend on where. Refills of
// odd sizes cut the data once more beneath the window.
TEST(TQIniFileTest, LinesCutByTheReadWindowReadAsWhole)
{
    std::string text;
    Lines expected = {"[]"};
    const char* endings[] = {"\n", "\r\n", "\r"};
    int32_t n = 0;
    std::string section;
    Lines sectionLines;
    auto flush = [&]() {
        if (!section.empty()) {
            expected.push_back("[" + section + "]");
            expected.insert(expected.end(), sectionLines.begin(), sectionLines.end());
        }
        sectionLines.clear();
    };
    while (text.size() < 4800) {
        const std::string end = endings[n % 3];
        if (n % 17 == 0) {
            flush();
            section = "Section" + std::to_string(n);
            text += "[" + section + "]" + end;
        } else if (n % 13 == 0) {
            text += "# comment line " + std::string(size_t(n % 40), 'c') + end;
        } else if (n % 29 == 0) {
            text += "[[" + section + "]]" + end + "raw " + std::to_string(n) + " = verbatim" + end + end;
            sectionLines.push_back(section + "|_CharBlock_|raw " + std::to_string(n) + " = verbatim");
        } else {
            const std::string key = "Key" + std::to_string(n) + std::string(size_t(n % 7), 'k');
            const std::string value = "value;" + std::string(size_t((n * 37) % 90), char('a' + n % 26)) + "  ";
            text += key + std::string(size_t(n % 3), ' ') + "=" + std::string(size_t(n % 2), '\t') + value + end;
            sectionLines.push_back(section + "|" + key + "|" + value);
        }
        ++n;
    }
    flush();
    text += std::string(5000 - text.size() - 6, '#') + "\nz=end";
    ASSERT_EQ(5000u, text.size());
    expected.push_back(section + "|z|end");

    for (int32_t shift = 0; shift < 120; ++shift) {
        SCOPED_TRACE(shift);
        TQIniFile ini;
        ASSERT_TRUE(LoadText(&ini, std::string(size_t(shift), '\n') + text, shift % 2 ? 4096 : 7 + shift));
        ASSERT_EQ(expected, Dump(ini));
    }
}
