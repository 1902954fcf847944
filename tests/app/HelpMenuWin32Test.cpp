// The Help menu's pages: ヘルプを表示 opens help\index.html of the program
// folder and サイトを表示 the web page, both through the shell; a page that
// is missing or that the shell cannot open is reported in a message box,
// never dropped in silence. The build puts the help page beside the
// program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/OpenWebPageWin32.h"
#include "app/processes/ToolProcess.h"
#include "tests/app/MainWindowTestSupportWin32.h"
#include "tests/win32/TQWin32TestSupport.h"
#include "win32/TQWin32MessageBox.h"

namespace {

using tqapptest::ScriptedBoxes;

std::vector<std::string> opened;
bool openerAnswer = true;
bool RecordOpened(const char* target)
{
    opened.push_back(target);
    return openerAnswer;
}

class HelpMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        opened.clear();
        openerAnswer = true;
        SetWebPageOpener(RecordOpened);
        SetMessageBoxAnswer(ScriptedBoxes::Answer, &boxes);
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "tq-help-test\\";
        CreateDirectoryA(folder.c_str(), nullptr);
        CreateDirectoryA((folder + "help").c_str(), nullptr);
        main = new MainWindow(GetModuleHandleW(nullptr));
        main->programFolder = TQString(folder.c_str());
        SetMainWindow(main);
    }
    void TearDown() override
    {
        SetMainWindow(nullptr);
        delete main;
        DeleteFileA(page().c_str());
        RemoveDirectoryA((folder + "help").c_str());
        RemoveDirectoryA(folder.c_str());
        SetMessageBoxAnswer(nullptr, nullptr);
        SetWebPageOpener(nullptr);
    }
    std::string page() const { return folder + "help\\index.html"; }
    void Run(int32_t id)
    {
        HelpProcess help(id);
        EXPECT_EQ(kCommandDone, help.Execute(nullptr));
    }

    ScriptedBoxes boxes;
    MainWindow* main = nullptr;
    std::string folder;
};

TEST_F(HelpMenuTest, TheHelpPageOpensFromTheProgramFolderOrTheUserIsTold)
{
    struct Case {
        const char* name;
        bool pagePresent;
        bool shellOpens;
        bool shellAsked;
        const char* message; // the start of the box's text, or null for none
    };
    const Case cases[] = {
        {"page present, opened", true, true, true, nullptr},
        {"page present, the shell fails", true, false, true, "ヘルプを開けませんでした。\n"},
        {"page missing", false, true, false, "ヘルプファイルが見つかりません。\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        boxes.Clear();
        openerAnswer = c.shellOpens;
        DeleteFileA(page().c_str());
        if (c.pagePresent) tqapptest::WriteBytes(page(), "<html></html>");
        Run(33007);
        if (c.shellAsked) {
            ASSERT_EQ(1u, opened.size());
            EXPECT_EQ(page(), opened[0]);
        } else {
            EXPECT_TRUE(opened.empty());
        }
        if (c.message) {
            ASSERT_EQ(1u, boxes.texts.size());
            // The box names the page it could not open.
            EXPECT_EQ(std::string(c.message) + page(), boxes.texts[0]);
            EXPECT_EQ("エラー", boxes.captions[0]);
        } else {
            EXPECT_TRUE(boxes.texts.empty());
        }
    }
}

TEST_F(HelpMenuTest, TheWebSiteOpensOverHttpsOrTheUserIsTold)
{
    for (bool shellOpens : {true, false}) {
        SCOPED_TRACE(shellOpens ? "opened" : "the shell fails");
        opened.clear();
        boxes.Clear();
        openerAnswer = shellOpens;
        Run(33008);
        ASSERT_EQ(1u, opened.size());
        EXPECT_EQ(0u, opened[0].rfind("https://", 0)) << opened[0];
        if (shellOpens) {
            EXPECT_TRUE(boxes.texts.empty());
        } else {
            ASSERT_EQ(1u, boxes.texts.size());
            EXPECT_EQ("Webサイトを開けませんでした。\n" + opened[0], boxes.texts[0]);
        }
    }
}

// Through the real shell: a target nothing can open is a failure (the
// shell's own error box is not shown).
TEST(OpenWithShellTest, ATargetThatCannotBeOpenedIsAFailure)
{
    SetWebPageOpener(nullptr);
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string missing = std::string(temp) + "tq-no-such-folder\\no-such-page.html";
    EXPECT_FALSE(OpenWithShell(missing.c_str()));
    EXPECT_FALSE(OpenWithShell(""));
    EXPECT_FALSE(OpenWithShell(nullptr));
}

#ifdef TQ_PROGRAM_EXE
// The build puts the help page into the program folder: a Japanese page
// that names the program's menus.
TEST(HelpPageTest, TheBuildPutsTheHelpPageBesideTheProgram)
{
    std::string exe = TQ_PROGRAM_EXE;
    for (char& c : exe) {
        if (c == '/') c = '\\';
    }
    const std::string page = exe.substr(0, exe.rfind('\\') + 1) + "help\\index.html";
    const std::string text = tqapptest::ReadBytes(page);
    ASSERT_FALSE(text.empty()) << page;
    EXPECT_NE(std::string::npos, text.find("lang=\"ja\""));
    EXPECT_NE(std::string::npos, text.find("charset=\"utf-8\""));
    // The menu names in UTF-8 (the page's own encoding).
    for (const char* menu : {u8"ファイル", u8"編集", u8"レイヤー", u8"パス", u8"ヘルプ"}) {
        EXPECT_NE(std::string::npos, text.find(menu)) << menu;
    }
}
#endif

} // namespace
