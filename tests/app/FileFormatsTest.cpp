// The portable part of the file operations: extension lists and the lookup
// of a format by extension, the dialogs' filters, the batch saver list, the
// recent lists, the completion of a chosen save name, the multi-select
// result and the absolute-path test of the work-folder base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FileFormats.h"

namespace {

std::string Text(const TQString& s)
{
    return s.data ? std::string(s.data, static_cast<size_t>(s.length)) : std::string();
}

std::vector<std::string> Texts(const TQArray<TQString>& list)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetCount(); ++i) out.push_back(Text(list[i]));
    return out;
}

// A filter's zero bytes shown as '|'.
std::string Shown(const TQString& filter)
{
    std::string text = Text(filter);
    for (char& c : text) {
        if (c == 0) c = '|';
    }
    return text;
}

class FakeLoader : public FileImageLoader {
public:
    FakeLoader(const char* name, const char* extensions) : name_(name), extensions_(extensions) {}
    TQString GetName() override { return TQString(name_); }
    TQString GetExtensions() override { return TQString(extensions_); }
    int32_t Open(const char*, bool) override { return 0; }
    bool Close() override { return true; }

private:
    const char* name_;
    const char* extensions_;
};

class FakeSaver : public FileImageSaver {
public:
    FakeSaver(const char* name, const char* extensions, bool batch)
        : name_(name), extensions_(extensions), batch_(batch)
    {
    }
    TQString GetName() override { return TQString(name_); }
    TQString GetExtensions() override { return TQString(extensions_); }
    bool IsBatchEnabled() override { return batch_; }
    int32_t Prepare(const char*, int32_t*, int32_t*, int32_t*, const char*) override { return 0; }
    bool Finish(bool) override { return false; }

private:
    const char* name_;
    const char* extensions_;
    bool batch_;
};

TEST(FileFormatsTest, ExtensionListsAreTokensBetweenSemicolons)
{
    TQArray<TQString> tokens;
    SplitExtensionList(TQString(";;jpg;;jpeg;"), &tokens);
    EXPECT_EQ((std::vector<std::string>{"jpg", "jpeg"}), Texts(tokens));
    EXPECT_EQ("*.jpg;*.jpeg", Text(JoinExtensionPatterns(tokens)));
    TQArray<TQString> one;
    SplitExtensionList(TQString(std::string(300, 'x').c_str()), &one);
    ASSERT_EQ(1, one.GetCount());
    EXPECT_EQ(259, one[0].length);
    EXPECT_TRUE(ExtensionListHas(TQString("tq2;PNG"), TQString("png")));
    EXPECT_FALSE(ExtensionListHas(TQString("tq2;png"), TQString("pn")));
    EXPECT_FALSE(ExtensionListHas(TQString("tq2;png"), TQString()));
}

TEST(FileFormatsTest, FindLoaderByIndexOrByTheFirstLoaderOfTheExtension)
{
    FakeLoader native("てくお２ファイル", "tq2"), first("PNG", "png"), second("Other PNG", "gif;png"),
        jpeg("JPEG", "jpg;jpeg");
    TQArray<FileImageLoader*> loaders;
    loaders.Add(&native);
    loaders.Add(nullptr);
    loaders.Add(&first);
    loaders.Add(&second);
    loaders.Add(&jpeg);
    struct Case {
        const char* path;
        int32_t index;
        FileImageLoader* expected;
    } cases[] = {
        {"C:\\a\\b.tq2", -1, &native},
        {"C:\\a\\b.png", -1, &first},        // the first of two loaders with png
        {"C:\\a\\b.png", 3, &second},        // the other only through its index
        {"C:\\a\\photo.JPG", -1, &jpeg},     // letter case does not matter
        {"C:\\a\\photo.jpeg", -1, &jpeg},
        {"C:\\a\\b.gif", -1, &second},
        {"C:\\a\\noextension", -1, nullptr}, // no dot, no loader
        {"C:\\dir.png\\file", -1, nullptr},  // the dot of a folder is no extension
        {"C:\\a\\b.", -1, nullptr},
        {"C:\\a\\b.bmp", -1, nullptr},
        {"C:\\a\\b.bmp", 0, &native},        // an index is taken as it is
        {"C:\\a\\b.png", 5, nullptr},        // beyond the count
        {"C:\\a\\b.png", 1, nullptr},        // an empty slot
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, FindFormatFor(loaders, TQString(c.path), c.index)) << c.path << " " << c.index;
    }
}

TEST(FileFormatsTest, OpenFilterListsEachLoaderAndAllImagesWithFirstExtensions)
{
    FakeLoader tq2("てくお２ファイル", "tq2"), bmp("BMP", "bmp"), jpg("JPEG", "jpg;jpeg"), png("PNG", "png"),
        gif("GIF", "gif");
    TQArray<FileImageLoader*> loaders;
    for (FileImageLoader* l : {static_cast<FileImageLoader*>(&tq2), static_cast<FileImageLoader*>(&bmp),
                               static_cast<FileImageLoader*>(&jpg), static_cast<FileImageLoader*>(&png),
                               static_cast<FileImageLoader*>(&gif)}) {
        loaders.Add(l);
    }
    int32_t count = 0;
    const TQString filter = BuildOpenFilterText(loaders, &count);
    EXPECT_EQ(5, count);
    EXPECT_EQ("てくお２ファイル(*.tq2)|*.tq2|BMP(*.bmp)|*.bmp|JPEG(*.jpg;*.jpeg)|*.jpg;*.jpeg|PNG(*.png)|*.png|"
              "GIF(*.gif)|*.gif|全ての画像|*.tq2;*.bmp;*.jpg;*.png;*.gif|",
              Shown(filter));
    TQArray<FileImageLoader*> none;
    EXPECT_EQ("", Text(BuildOpenFilterText(none, &count)));
    EXPECT_EQ(0, count);
}

TEST(FileFormatsTest, SaveFilterChoosesTheSaverOfTheNamesExtension)
{
    FakeSaver tq2("てくお２ファイル", "tq2", true), png("PNG", "png", false), jpg("JPEG", "jpg;jpeg", true);
    TQArray<FileImageSaver*> savers;
    savers.Add(&tq2);
    savers.Add(&png);
    savers.Add(&jpg);
    TQArray<TQString> firsts;
    int32_t index = -1, count = 0;
    const TQString filter = BuildSaveFilterText(savers, TQString("JPEG"), &index, &firsts, &count);
    EXPECT_EQ(2, index);
    EXPECT_EQ(3, count);
    EXPECT_EQ((std::vector<std::string>{"tq2", "png", "jpg"}), Texts(firsts));
    EXPECT_EQ("てくお２ファイル(*.tq2)|*.tq2|PNG(*.png)|*.png|JPEG(*.jpg;*.jpeg)|*.jpg;*.jpeg|", Shown(filter));
    // A chosen index is kept; an unknown extension chooses nothing.
    index = 1;
    BuildSaveFilterText(savers, TQString("jpeg"), &index, nullptr, nullptr);
    EXPECT_EQ(1, index);
    index = -1;
    BuildSaveFilterText(savers, TQString("txt"), &index, nullptr, nullptr);
    EXPECT_EQ(-1, index);

    // The batch list: the batch-capable savers with their indices.
    TQArray<TQString> lines;
    TQArray<int32_t> indices;
    lines.Add(TQString("old"));
    BuildBatchSaverLines(savers, &lines, &indices);
    EXPECT_EQ((std::vector<std::string>{"てくお２ファイル(*.tq2)", "JPEG(*.jpg;*.jpeg)"}), Texts(lines));
    ASSERT_EQ(2, indices.GetCount());
    EXPECT_EQ(0, indices[0]);
    EXPECT_EQ(2, indices[1]);
}

TEST(FileFormatsTest, ASaveNameWithAnotherTypesExtensionIsWrittenInThatType)
{
    FakeSaver tq2("てくお２ファイル", "tq2", true), bmp("BMP", "bmp", true), jpg("JPEG", "jpg;jpeg", true);
    TQArray<FileImageSaver*> savers;
    savers.Add(&tq2);
    savers.Add(nullptr);  // a registry slot left empty
    savers.Add(&bmp);
    savers.Add(&jpg);
    struct Case {
        const char* name;
        int32_t chosen;
        int32_t expected;
    };
    const Case cases[] = {
        {"C:\\pictures\\x.bmp", 0, 2},     // the native type showed: a BMP
        {"C:\\pictures\\x.BMP", 0, 2},     // letter case aside
        {"C:\\pictures\\x.jpeg", 2, 3},    // a later extension of a saver's list
        {"C:\\pictures\\x.jpg", 3, 3},     // the chosen type's own extension
        {"C:\\pictures\\x.tq2", 3, 0},
        {"C:\\pictures\\b.txt", 2, 2},     // no saver lists it: the chosen type
        {"C:\\pictures\\b", 3, 3},         // no extension
        {"C:\\pic.bmp\\b", 0, 0},          // a dot in a folder is no extension
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, SaverForSaveName(savers, TQString(c.name), c.chosen)) << c.name;
}

TEST(FileFormatsTest, SaveNameGetsTheExtensionOfTheChosenTypeOnlyWhenItHasNone)
{
    struct Case {
        std::string name;
        const char* extension;
        std::string expected;
    } cases[] = {
        {"C:\\img\\b", "png", "C:\\img\\b.png"},
        {"C:\\img\\b.txt", "png", "C:\\img\\b.txt"},
        {"C:\\dir.x\\b", "tq2", "C:\\dir.x\\b.tq2"},
        // The name, the dot, the extension and the zero take fewer than 260
        // bytes: 255 + 1 + 3 + 1 = 260 does not fit, 254 does.
        {std::string(255, 'n'), "png", std::string(255, 'n')},
        {std::string(254, 'n'), "png", std::string(254, 'n') + ".png"},
    };
    for (const Case& c : cases) {
        char name[kPathBufferBytes] = {};
        c.name.copy(name, kPathBufferBytes - 1);
        AppendDefaultExtension(name, TQString(c.extension));
        EXPECT_EQ(c.expected, std::string(name)) << c.name.size();
    }
}

TEST(FileFormatsTest, MultiSelectResultIsOnePathOrAFolderWithNames)
{
    auto split = [](const std::string& raw) {
        std::vector<char> buffer(raw.begin(), raw.end());
        for (char& c : buffer) {
            if (c == '|') c = 0;
        }
        TQArray<TQString> paths;
        SplitMultiSelectResult(buffer.data(), static_cast<int32_t>(buffer.size()), &paths);
        return Texts(paths);
    };
    EXPECT_EQ(std::vector<std::string>{"C:\\img\\a.png"}, split("C:\\img\\a.png||"));
    EXPECT_EQ((std::vector<std::string>{"C:\\img\\a.png", "C:\\img\\b.tq2", "C:\\img\\c.jpg"}),
              split("C:\\img|a.png|b.tq2|c.jpg||"));
    // The root folder already ends with its separator.
    EXPECT_EQ((std::vector<std::string>{"C:\\a.png", "C:\\b.png"}), split("C:\\|a.png|b.png||"));
    // A joined path beyond 259 bytes is left out, the others stay.
    const std::string folder = "C:\\" + std::string(250, 'f');
    EXPECT_EQ(std::vector<std::string>{folder + "\\a.png"}, split(folder + "|a.png|" + std::string(10, 'n') + ".png||"));
    // Without its closing empty string the result is not taken.
    EXPECT_TRUE(split("C:\\img|a.png|b.png").empty());
    EXPECT_TRUE(split("|").empty());
}

TEST(FileFormatsTest, RecentListsKeepTenDistinctEntriesMostRecentFirst)
{
    TQArray<TQString> opened, folders;
    AddToRecentList(&opened, TQString("C:\\a\\b.PNG"));
    AddToRecentList(&folders, RecentFolderOf(TQString("C:\\a\\b.PNG")));
    EXPECT_EQ(std::vector<std::string>{"C:\\a\\b.PNG"}, Texts(opened));
    EXPECT_EQ(std::vector<std::string>{"C:\\a"}, Texts(folders));
    // The same file under another case moves to the front with its new text.
    AddToRecentList(&opened, TQString("C:\\x.tq2"));
    AddToRecentList(&opened, TQString("c:\\A\\b.png"));
    EXPECT_EQ((std::vector<std::string>{"c:\\A\\b.png", "C:\\x.tq2"}), Texts(opened));

    TQArray<TQString> list;
    for (int i = 0; i < 11; ++i) AddToRecentList(&list, TQString(("C:\\" + std::to_string(i)).c_str()));
    ASSERT_EQ(10, list.GetCount());
    EXPECT_EQ("C:\\10", Text(list[0]));
    EXPECT_EQ("C:\\1", Text(list[9]));  // C:\0 was pushed out
    AddToRecentList(&list, TQString("C:\\5"));
    EXPECT_EQ(10, list.GetCount());
    EXPECT_EQ("C:\\5", Text(list[0]));
    EXPECT_EQ("C:\\10", Text(list[1]));
    EXPECT_EQ("C:\\4", Text(list[6]));

    EXPECT_EQ("C:", Text(RecentFolderOf(TQString("C:\\b.png"))));
    EXPECT_EQ("\\\\server\\share", Text(RecentFolderOf(TQString("\\\\server\\share\\b.png"))));
}

TEST(FileFormatsTest, OnlyAbsolutePathsNameAWorkFolderBase)
{
    struct Case {
        std::string path;
        bool absolute;
    } cases[] = {
        {"C:\\work\\", true},
        {"d:\\", true},
        {"\\\\server\\share\\work", true},
        {"C:work", false},
        {"\\work", false},
        {"work\\", false},
        {"..\\work", false},
        {"\\\\server", false},
        {"\\\\?\\C:\\work", false},
        {"", false},
        {"C:\\" + std::string(257, 'w'), false},
        {"C:\\" + std::string(256, 'w'), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.absolute, IsAbsolutePath(TQString(c.path.c_str()))) << c.path;
}

} // namespace
