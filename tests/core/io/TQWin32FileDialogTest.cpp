// What the common dialogs compute without being shown: the tab filter, the
// extension switch of the save dialog, the folder dialog's result; and the
// real open and save dialogs, driven from a thread timer while they run:
// names the narrow result cannot carry are refused.
#include "core/io/TQWin32FileDialog.h"

#include <gtest/gtest.h>

#include <commdlg.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/core/io/TestFolder.h"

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

TEST(FileDialogText, AnsiCodePageForm)
{
    struct Case {
        const wchar_t* text;
        bool expected;
    };
    const Case cases[] = {
        {L"", true},
        {L"C:\\work\\picture.tq2", true},
        {L"テスト画像①～.tq2", true},   // Japanese, a circled digit, a full-width tilde
        {L"café.tq2", false},            // would come back as "cafe.tq2"
        {L"price€.png", false},          // would come back as "price?.png"
        {L"\u00A0space.bmp", false},    // a no-break space would come back as a space
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, HasAnsiCodePageForm(c.text)) << static_cast<int>(wcslen(c.text));
    }
}

// The real dialogs. A thread timer runs the script's steps while the
// dialog's (or a message box's) modal loop runs; a step answers true when
// the script is done. After the time is up every dialog of the test is
// cancelled, so that nothing waits for a human.
class DialogScript {
public:
    typedef std::function<bool()> Step;

    explicit DialogScript(Step step) : step_(step), started_(GetTickCount()), done_(false), timedOut_(false)
    {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 40, OnTimer);
    }
    ~DialogScript()
    {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    bool done() const { return done_; }
    bool timedOut() const { return timedOut_; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        DialogScript* script = current_;
        if (!script || script->done_) return;
        if (GetTickCount() - script->started_ > 15000) {
            script->timedOut_ = true;
            for (const wchar_t* title : {L"エラー", L"テストの保存", L"テストの読み込み"}) {
                if (HWND window = FindWindowW(L"#32770", title)) PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            }
            return;
        }
        script->done_ = script->step_();
    }

    static DialogScript* current_;
    Step step_;
    DWORD started_;
    UINT_PTR timer_;
    bool done_;
    bool timedOut_;
};

DialogScript* DialogScript::current_ = nullptr;

BOOL CALLBACK AppendChildText(HWND child, LPARAM context)
{
    wchar_t text[512] = {};
    GetWindowTextW(child, text, 512);
    reinterpret_cast<std::wstring*>(context)->append(text);
    return TRUE;
}

// The texts of a window's children, one after another.
std::wstring ChildTexts(HWND window)
{
    std::wstring texts;
    EnumChildWindows(window, AppendChildText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// Types a name into the dialog's file-name field and presses its OK button.
void AcceptName(HWND dialog, const std::wstring& name)
{
    for (int field : {1148, 1152}) {
        if (GetDlgItem(dialog, field)) SetDlgItemTextW(dialog, field, name.c_str());
    }
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

// One error box shown by the dialog: its texts, and it is answered.
bool TakeErrorBox(std::vector<std::wstring>* seen)
{
    HWND box = FindWindowW(L"#32770", L"エラー");
    if (!box || !IsWindowVisible(box)) return false;
    seen->push_back(ChildTexts(box));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return true;
}

bool Contains(const std::wstring& text, const wchar_t* part)
{
    return text.find(part) != std::wstring::npos;
}

// The steps of a dialog the user gives a name it refuses: once the dialog of
// the title shows, the name is typed and accepted; the error box it raises
// is read into boxes and answered; then, whenever the dialog (first: the one
// the name was typed into) shows without the box, then(first, dialog) runs,
// and its true ends the script.
DialogScript::Step RefusedNameThen(const wchar_t* title, const std::wstring& name, std::vector<std::wstring>* boxes,
                                   std::function<bool(HWND first, HWND dialog)> then)
{
    struct State {
        int32_t stage = 0;
        HWND first = nullptr;
    };
    auto state = std::make_shared<State>();
    return [=]() {
        HWND dialog = FindWindowW(L"#32770", title);
        switch (state->stage) {
        case 0:
            if (!dialog) return false;
            state->first = dialog;
            AcceptName(dialog, name);
            state->stage = 1;
            return false;
        case 1:
            if (TakeErrorBox(boxes)) state->stage = 2;
            return false;
        default:
            if (!dialog || FindWindowW(L"#32770", L"エラー")) return false;
            return then(state->first, dialog);
        }
    };
}

const char kFilter[] = "test(*.tq2)\0*.tq2\0all(*.*)\0*.*\0";

class FileDialogRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = tqtest::FreshFolder("file-dialog");
        wideFolder.assign(folder.begin(), folder.end());  // the build path is ASCII
    }
    void TearDown() override
    {
        for (const std::wstring& made : madeFiles) DeleteFileW(made.c_str());
        tqtest::RemoveFolderTree(folder);
    }
    void MakeFile(const wchar_t* name)
    {
        const std::wstring path = wideFolder + L"\\" + name;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        CloseHandle(file);
        madeFiles.push_back(path);
    }
    bool Save(char* file)
    {
        int32_t index = 1;
        return ShowSaveFileDialog(file, "テストの保存", &index, kFilter, nullptr, folder.c_str(), nullptr,
                                  OFN_EXPLORER | OFN_HIDEREADONLY, nullptr);
    }

    std::string folder;
    std::wstring wideFolder;
    std::vector<std::wstring> madeFiles;
};

TEST_F(FileDialogRun, SaveRefusesANameWithoutAnAnsiFormAndKeepsTheDialog)
{
    // "cafe.tq2" exists: the narrow form of "café.tq2" would name it.
    MakeFile(L"cafe.tq2");
    std::vector<std::wstring> boxes;
    DialogScript script(RefusedNameThen(L"テストの保存", L"café.tq2", &boxes, [](HWND first, HWND dialog) {
        // The same dialog is still open: a plain name is taken.
        EXPECT_EQ(first, dialog);
        AcceptName(dialog, L"plain.tq2");
        return true;
    }));
    char file[260] = "start.tq2";
    const bool accepted = Save(file);
    EXPECT_FALSE(script.timedOut());
    EXPECT_TRUE(script.done());
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(Contains(boxes[0], L"ファイル名に扱えない文字が含まれています。")) << boxes[0].size();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(folder + "\\plain.tq2", std::string(file));
}

TEST_F(FileDialogRun, SaveTellsOfANameTooLongAndShowsTheDialogAgain)
{
    // A path of 262 characters: two more than the buffer holds with its
    // zero. (Names far past the limit are not typed here: the dialog
    // itself does not survive them under Wine.)
    ASSERT_LT(wideFolder.size(), 200u);
    const std::wstring longName = std::wstring(262 - wideFolder.size() - 1 - 4, L'n') + L".tq2";
    std::vector<std::wstring> boxes;
    bool shownAgain = false;
    DialogScript script(RefusedNameThen(L"テストの保存", longName, &boxes, [&](HWND first, HWND dialog) {
        // The dialog comes again; this time the user gives up.
        if (dialog == first) return false;
        shownAgain = true;
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
    }));
    char file[260] = "start.tq2";
    const bool accepted = Save(file);
    EXPECT_FALSE(script.timedOut());
    EXPECT_TRUE(script.done());
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(Contains(boxes[0], L"ファイル名が長すぎます。")) << boxes[0].size();
    EXPECT_TRUE(shownAgain);
    EXPECT_FALSE(accepted);
    // The buffer holds the name it started with, not the dialog's size word.
    EXPECT_STREQ("start.tq2", file);
}

TEST_F(FileDialogRun, OpenRefusesAPickedFileWhoseNameHasNoAnsiForm)
{
    // Both exist: the narrow form of the picked "café.tq2" is the other file.
    MakeFile(L"café.tq2");
    MakeFile(L"cafe.tq2");
    std::vector<std::wstring> boxes;
    DialogScript script(RefusedNameThen(L"テストの読み込み", L"café.tq2", &boxes, [](HWND, HWND dialog) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
    }));
    char file[260] = "";
    int32_t index = 1;
    const bool accepted = ShowOpenFileDialog(file, "テストの読み込み", &index, kFilter, nullptr, folder.c_str(), nullptr);
    EXPECT_FALSE(script.timedOut());
    EXPECT_TRUE(script.done());
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(Contains(boxes[0], L"ファイル名に扱えない文字が含まれています。")) << boxes[0].size();
    EXPECT_FALSE(accepted);
}

} // namespace
