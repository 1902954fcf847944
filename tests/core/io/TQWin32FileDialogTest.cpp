// What the common dialogs compute without being shown: the tab filter, the
// extension switch of the save dialog, the folder dialog's result.
#include "core/io/TQWin32FileDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(FileDialogText, TabFilterIsOneEntryWithDoubleZero)
{
    char filter[260];
    ASSERT_TRUE(BuildTabDialogFilter(filter, 260, "ブラシタブ", "btd"));
    const std::string expected = std::string("ブラシタブ(*.btd)") + '\0' + "*.btd" + '\0' + '\0';
    EXPECT_EQ(expected, std::string(filter, expected.size()));

    const std::string longName(250, 'd');
    EXPECT_FALSE(BuildTabDialogFilter(filter, 260, longName.c_str(), "ttd"));
    EXPECT_EQ(0, filter[0]);
    EXPECT_EQ(0, filter[1]);
}

TEST(FileDialogText, TypeChangeReplacesTheExtension)
{
    struct Case {
        const char* name;
        const char* extension;
        const char* expected;
    };
    const Case cases[] = {
        {"picture.bmp", "png", "picture.png"},
        {"picture", "png", "picture.png"},
        {"a.b.c", "jpg", "a.b.jpg"},
        {"dir.x\\file", "gif", "dir.x\\file.gif"},       // a dot before the last '\' stays
        {".profile", "tq2", ".profile.tq2"},             // a dot at the first byte is no extension
        {"\x95\x5C.bmp", "png", "\x95\x5C.png"},         // 0x5C as a second byte is no '\'
    };
    for (const Case& c : cases) {
        char name[260];
        std::strcpy(name, c.name);
        EXPECT_TRUE(ReplaceFileNameExtension(name, c.extension)) << c.name;
        EXPECT_STREQ(c.expected, name) << c.name;
    }
    // Too long together: cut, but no new extension.
    char name[260];
    std::memset(name, 'n', 255);
    std::strcpy(name + 255, ".a");
    EXPECT_TRUE(ReplaceFileNameExtension(name, "png"));
    EXPECT_EQ(255u, std::strlen(name));
}

TEST(FileDialogText, FolderResult)
{
    char path[260];
    ASSERT_TRUE(ResolveFolderDialogResult(path, (std::string("C:\\work\\") + kFolderDialogPlaceholder).c_str()));
    EXPECT_STREQ("C:\\work\\", path);
    ASSERT_TRUE(ResolveFolderDialogResult(path, "C:\\work\\named"));
    EXPECT_STREQ("C:\\work\\named\\", path);
    EXPECT_STREQ("フォルダを選択", kFolderDialogPlaceholder);
}

} // namespace
