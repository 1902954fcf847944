// The program itself, started as a process the way a user starts it: the
// frame with its menu, tool bar and status bar, a new document, closing
// with exit code 0, a file given on the command line, the hand-over of a
// second start, and the user agreement declined (-2) or accepted at the
// first start.
//
// The tests pre-accept the agreement and switch the tablet off through the
// program's registry values (restored afterwards), and watch the program
// from outside: window classes and texts, messages without pointers, the
// exit code and the debug log.
#include <gtest/gtest.h>

#include <stdio.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/TQPlatform.h"
#include "tests/app/MainWindowTestSupportWin32.h"
#include "tests/support/TestSupport.h"

#include <commctrl.h>

#ifdef TQ_PROGRAM_EXE

namespace {

const wchar_t kFrameClass[] = L"tequo2 class";
const char kRoot[] = "Software\\vomel\\tequo2";

std::wstring Widen(const std::string& text)
{
    std::wstring out;
    for (char c : text) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return out;
}

// The program's path as the Windows side sees it.
std::wstring ProgramPath()
{
    std::string path = TQ_PROGRAM_EXE;
    if (!path.empty() && path[0] == '/') {
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        path = "Z:" + path;
    }
    return Widen(path);
}

// One REG_DWORD value of the program's root: kept, replaced or removed for
// a test and put back afterwards.
class SavedValue {
public:
    explicit SavedValue(const char* name) : name_(name), present_(false), value_(0)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kRoot, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            DWORD type = 0, size = sizeof(value_);
            present_ = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value_), &size) ==
                           ERROR_SUCCESS &&
                       type == REG_DWORD;
            RegCloseKey(key);
        }
    }
    ~SavedValue()
    {
        if (present_) {
            Set(value_);
        } else {
            Remove();
        }
    }
    void Set(DWORD value)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kRoot, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS) {
            return;
        }
        RegSetValueExA(key, name_, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        RegCloseKey(key);
    }
    void Remove()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kRoot, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
        RegDeleteValueA(key, name_);
        RegCloseKey(key);
    }
    static bool Read(const char* name, DWORD* value)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kRoot, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        DWORD type = 0, size = sizeof(*value);
        const bool found =
            RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
            type == REG_DWORD;
        RegCloseKey(key);
        return found;
    }

private:
    const char* name_;
    bool present_;
    DWORD value_;
};

// Waits for a condition, polling every 50 ms.
template <typename Condition>
bool WaitFor(Condition condition, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > milliseconds) return false;
        Sleep(50);
    }
    return true;
}

// The agreement dialog's page once the dialog has made it (the frame of
// the dialog comes first).
HWND AgreementPage()
{
    HWND dialog = FindWindowW(nullptr, L"てくお２ 使用許諾契約");
    HWND page = dialog ? FindWindowExW(dialog, nullptr, L"#32770", nullptr) : nullptr;
    return page && GetDlgItem(page, IDCANCEL) && GetDlgItem(page, IDOK) && IsWindowVisible(page) ? page : nullptr;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

class ProgramJourneyTest : public ::testing::Test {
protected:
    ProgramJourneyTest() : agreement("LicenseAccepted"), tablet("Tablet") {}

    void SetUp() override
    {
        agreement.Set(1);
        tablet.Set(0);
        // No instance of an earlier test may still answer.
        ASSERT_TRUE(WaitFor([] { return FindWindowW(kFrameClass, nullptr) == nullptr; }, 10000));
    }

    void TearDown() override
    {
        for (PROCESS_INFORMATION& p : started) {
            if (WaitForSingleObject(p.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(p.hProcess, 99);
                WaitForSingleObject(p.hProcess, 5000);
            }
            CloseHandle(p.hProcess);
            CloseHandle(p.hThread);
        }
        SetEnvironmentVariableW(L"TQ_DEBUG_LOG", nullptr);
    }

    // Starts the program with an optional argument; the index of the
    // process, or -1.
    int32_t Start(const std::wstring& argument = std::wstring())
    {
        const std::wstring exe = ProgramPath();
        std::wstring line = L"\"" + exe + L"\"";
        if (!argument.empty()) line += L" \"" + argument + L"\"";
        std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                            &process)) {
            return -1;
        }
        started.push_back(process);
        return static_cast<int32_t>(started.size()) - 1;
    }

    // The exit code after the process ended (waiting at most the time),
    // or 12345 when it still runs.
    DWORD ExitCode(int32_t index, DWORD milliseconds = 20000)
    {
        if (index < 0) return 12346;
        if (WaitForSingleObject(started[index].hProcess, milliseconds) != WAIT_OBJECT_0) return 12345;
        DWORD code = 0;
        GetExitCodeProcess(started[index].hProcess, &code);
        return code;
    }

    HWND WaitForFrame()
    {
        HWND frame = nullptr;
        WaitFor(
            [&] {
                frame = FindWindowW(kFrameClass, nullptr);
                return frame && IsWindowVisible(frame);
            },
            20000);
        return frame;
    }

    SavedValue agreement;
    SavedValue tablet;
    std::vector<PROCESS_INFORMATION> started;
};

TEST_F(ProgramJourneyTest, FrameWithMenuBarsAndANewDocumentThenExitZero)
{
    const int32_t program = Start();
    ASSERT_GE(program, 0);
    HWND frame = WaitForFrame();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(L"てくお２", TextOf(frame));
    // The frame menu is on (its items are read in-process by the main
    // window's own tests).
    EXPECT_NE(nullptr, GetMenu(frame));

    HWND status = FindWindowExW(frame, nullptr, STATUSCLASSNAMEW, nullptr);
    ASSERT_NE(nullptr, status);
    EXPECT_EQ(5, SendMessageW(status, SB_GETPARTS, 0, 0));
    HWND toolbar = FindWindowExW(frame, nullptr, TOOLBARCLASSNAMEW, nullptr);
    ASSERT_NE(nullptr, toolbar);
    EXPECT_EQ(16, SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    EXPECT_NE(0, SendMessageW(toolbar, TB_ISBUTTONENABLED, 32773, 0));
    EXPECT_EQ(0, SendMessageW(toolbar, TB_ISBUTTONENABLED, 32808, 0));

    // File > New: the new-image dialog, then "作成".
    HWND client = FindWindowExW(frame, nullptr, L"MDIClient", nullptr);
    ASSERT_NE(nullptr, client);
    PostMessageW(frame, WM_COMMAND, 32773, 0);
    HWND page = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] {
            HWND dialog = FindWindowW(nullptr, L"新規作成");
            page = dialog ? FindWindowExW(dialog, nullptr, L"#32770", nullptr) : nullptr;
            return page && GetDlgItem(page, IDOK) && IsWindowVisible(page);
        },
        10000));
    if (page) {
        PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, IDOK)));
    }
    HWND document = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] {
            document = GetWindow(client, GW_CHILD);
            return document != nullptr && IsWindowVisible(document);
        },
        10000));
    if (document) {
        EXPECT_EQ(0u, TextOf(document).find(L"無題"));
        POINT origin = {0, 0};
        MapWindowPoints(document, client, &origin, 1);
        EXPECT_EQ(24, origin.x);
        EXPECT_EQ(48, origin.y);
        // Save as is live with a document.
        EXPECT_NE(0, SendMessageW(toolbar, TB_ISBUTTONENABLED, 32807, 0));
    }

    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, ExitCode(program));
}

TEST_F(ProgramJourneyTest, AFileGivenOnTheCommandLineOpens)
{
    const std::string path = tqtest::TempFolder("program_command_line") + "\\絵 1.tq2";
    ASSERT_TRUE(tqapptest::WriteNativeDocument(path, 64, 48, 0xFF204080u));
    wchar_t wide[MAX_PATH] = {};
    ASSERT_GT(MultiByteToWideChar(932, 0, path.c_str(), -1, wide, MAX_PATH), 0);
    const int32_t program = Start(wide);
    ASSERT_GE(program, 0);
    HWND frame = WaitForFrame();
    ASSERT_NE(nullptr, frame);
    HWND client = FindWindowExW(frame, nullptr, L"MDIClient", nullptr);
    ASSERT_NE(nullptr, client);
    HWND document = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] {
            document = GetWindow(client, GW_CHILD);
            return document != nullptr && IsWindowVisible(document);
        },
        10000));
    if (document) {
        EXPECT_EQ(L"絵 1.tq2", TextOf(document));
    }
    EXPECT_EQ(nullptr, FindWindowW(L"TQMsgBox", nullptr));
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, ExitCode(program));
}

TEST_F(ProgramJourneyTest, SecondStartHandsItsPathToTheFirstAndEndsWithZero)
{
    const std::string log = tqtest::TempFolder("program_handover") + "\\debug.log";
    DeleteFileA(log.c_str());
    SetEnvironmentVariableW(L"TQ_DEBUG_LOG", Widen(log).c_str());
    const int32_t first = Start();
    SetEnvironmentVariableW(L"TQ_DEBUG_LOG", nullptr);
    ASSERT_GE(first, 0);
    HWND frame = WaitForFrame();
    ASSERT_NE(nullptr, frame);

    // Without an argument nothing is sent; with one the path goes over.
    EXPECT_EQ(0u, ExitCode(Start()));
    EXPECT_EQ(nullptr, FindWindowW(L"TQMsgBox", nullptr));
    const int32_t second = Start(L"C:\\hand over\\picture.tq2");
    ASSERT_GE(second, 0);

    // The first instance cannot read the file (there is none): its error
    // box names the path, and the second start waits in its hand-over until
    // the box is closed.
    HWND box = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (box = FindWindowW(L"TQMsgBox", nullptr)) != nullptr; }, 10000));
    EXPECT_EQ(12345u, ExitCode(second, 200));
    if (box) {
        EXPECT_EQ(L"エラー", TextOf(box));
        PostMessageW(box, WM_CLOSE, 0, 0);
        WaitFor([] { return FindWindowW(L"TQMsgBox", nullptr) == nullptr; }, 5000);
    }
    EXPECT_EQ(0u, ExitCode(second));
    EXPECT_EQ(frame, FindWindowW(kFrameClass, nullptr));
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, ExitCode(first));

    std::ifstream file(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("[MainWindow::OpenDocumentByPath]")) << text;
    EXPECT_NE(std::string::npos, text.find("C:\\hand over\\picture.tq2")) << text;
}

TEST_F(ProgramJourneyTest, AgreementDeclinedEndsWithMinusTwoAndAcceptedIsKept)
{
    agreement.Remove();
    // Declined.
    int32_t program = Start();
    ASSERT_GE(program, 0);
    HWND page = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (page = AgreementPage()) != nullptr; }, 20000));
    EXPECT_EQ(nullptr, FindWindowW(kFrameClass, nullptr));
    PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, IDCANCEL)));
    EXPECT_EQ(static_cast<DWORD>(-2), ExitCode(program));
    DWORD value = 0;
    EXPECT_FALSE(SavedValue::Read("LicenseAccepted", &value));

    // Accepted: the frame comes and the acceptance is kept for the user.
    program = Start();
    ASSERT_GE(program, 0);
    ASSERT_TRUE(WaitFor([&] { return (page = AgreementPage()) != nullptr; }, 20000));
    PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, IDOK)));
    HWND frame = WaitForFrame();
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(SavedValue::Read("LicenseAccepted", &value));
    EXPECT_EQ(1u, value);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, ExitCode(program));
}

} // namespace

#endif
