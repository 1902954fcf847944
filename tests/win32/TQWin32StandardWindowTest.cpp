// Tests of the standard window: owned-window registration, placement saved
// in the registry and the about box with the version resource.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "TQWin32TestSupport.h"
#include "resources/resource.h"
#include "win32/TQWin32RegistryKey.h"
#include "win32/TQWin32StandardWindow.h"
#include "win32/TQWin32VersionInfo.h"

using namespace tqwin32test;

namespace {

class StandardProbe : public TQWin32StandardWindow {
public:
    StandardProbe() : TQWin32StandardWindow(Instance()) {}
    ~StandardProbe() override
    {
        if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
        DrainQuit();
    }
};

TQWin32WindowCreateInfo MakeInfo(TQWin32Window* parent, uint32_t style, const WCHAR* className, RECT rect)
{
    TQWin32WindowCreateInfo info;
    info.parent = parent;
    info.style = style;
    info.showCommand = SW_SHOWNOACTIVATE;
    if (className) info.className.Assign(className);
    info.rect = rect;
    return info;
}

// The stored placement of a key, if there is exactly one.
bool ReadPlacement(const std::string& key, RECT* rect)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    DWORD size = sizeof(*rect);
    const LONG status = RegQueryValueExA(opened, "ClientRect", nullptr, &type, reinterpret_cast<BYTE*>(rect), &size);
    RegCloseKey(opened);
    return status == ERROR_SUCCESS && type == REG_BINARY && size == sizeof(*rect);
}

bool KeyExists(const std::string& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT ClientOnScreen(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

} // namespace

TEST(StandardWindow, FloatingWindowRegistersWithItsOwner)
{
    StandardProbe owner;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestOwner", RECT{40, 40, 240, 200});
    ASSERT_TRUE(owner.CreateAndShow(&info));
    StandardProbe palette;
    TQWin32WindowCreateInfo paletteInfo = MakeInfo(&owner, WS_POPUP | WS_CAPTION, nullptr, RECT{260, 40, 400, 200});
    ASSERT_TRUE(palette.CreateAndShow(&paletteInfo));
    StandardProbe child;
    TQWin32WindowCreateInfo childInfo = MakeInfo(&owner, WS_CHILD, nullptr, RECT{0, 0, 20, 20});
    ASSERT_TRUE(child.CreateAndShow(&childInfo));
    ASSERT_EQ(1, owner.ownedWindows.GetCount()) << "only the floating window is owned";
    EXPECT_EQ(&palette, owner.ownedWindows[0]);

    DestroyWindow(palette.handle);
    EXPECT_EQ(0, owner.ownedWindows.GetCount());
}

TEST(StandardWindow, CommandsCloseTheWindowAndPassOthersOn)
{
    StandardProbe window;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestCommands", RECT{40, 40, 240, 200});
    ASSERT_TRUE(window.CreateAndShow(&info));
    EXPECT_EQ(1, window.OnCommand(window.handle, 9999, 0));
    HWND handle = window.handle;
    EXPECT_EQ(0, window.OnCommand(handle, TQ_COMMAND_CLOSE, 0));
    EXPECT_FALSE(IsWindow(handle));
    DrainQuit();
}

TEST(StandardWindow, PlacementIsSavedAndRestoredThroughTheRegistry)
{
    TestRegistryRoot root("placement");
    const std::string key = root.Key("palette");
    RECT moved;
    {
        StandardProbe window;
        window.savePlacement = true;
        window.registryKey = key.c_str();
        TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestPlacement",
                                                RECT{120, 140, 440, 380});
        ASSERT_TRUE(window.CreateAndShow(&info));
        EXPECT_TRUE(KeyExists(key)) << "the key is made at creation";
        RECT unused;
        EXPECT_FALSE(ReadPlacement(key, &unused)) << "and stays empty until the window goes";

        // The user drags the window: WM_MOVING, then the move.
        RECT drag = window.windowRect;
        SendMessageW(window.handle, WM_MOVING, 0, reinterpret_cast<LPARAM>(&drag));
        SetWindowPos(window.handle, nullptr, window.windowRect.left + 60, window.windowRect.top + 30, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        moved = window.clientRect;
        EXPECT_TRUE(SameRect(ClientOnScreen(window.handle), moved));
        EXPECT_EQ(180, moved.left);
        window.Close(true);
    }
    RECT stored;
    ASSERT_TRUE(ReadPlacement(key, &stored));
    EXPECT_TRUE(SameRect(moved, stored));

    // The next run opens with the stored client rectangle, whatever the
    // default says.
    StandardProbe again;
    again.savePlacement = true;
    again.registryKey = key.c_str();
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestPlacement2", RECT{0, 0, 100, 100});
    ASSERT_TRUE(again.CreateAndShow(&info));
    EXPECT_TRUE(SameRect(stored, ClientOnScreen(again.handle)));
    EXPECT_TRUE(SameRect(stored, again.clientRect));
}

TEST(StandardWindow, UnmovedWindowStoresItsCreationRectangle)
{
    TestRegistryRoot root("placement-unmoved");
    const std::string key = root.Key("window");
    {
        StandardProbe window;
        window.savePlacement = true;
        window.registryKey = key.c_str();
        TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestUnmoved", RECT{50, 60, 250, 260});
        ASSERT_TRUE(window.CreateAndShow(&info));
        // A programmatic move does not count.
        SetWindowPos(window.handle, nullptr, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        window.Close(true);
    }
    RECT stored;
    ASSERT_TRUE(ReadPlacement(key, &stored));
    EXPECT_TRUE(SameRect(RECT{50, 60, 250, 260}, stored));
}

TEST(StandardWindow, PlacementOfAnotherLayoutIsIgnored)
{
    TestRegistryRoot root("placement-damaged");
    const std::string key = root.Key("window");
    {
        TQWin32RegistryKey written;
        ASSERT_TRUE(written.Create(HKEY_CURRENT_USER, key.c_str(), KEY_WRITE));
        const int32_t half[2] = {500, 500};
        RegSetValueExA(written.key, "ClientRect", 0, REG_BINARY, reinterpret_cast<const BYTE*>(half), sizeof(half));
    }
    StandardProbe window;
    window.savePlacement = true;
    window.registryKey = key.c_str();
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestDamaged", RECT{70, 80, 270, 230});
    ASSERT_TRUE(window.CreateAndShow(&info));
    EXPECT_TRUE(SameRect(RECT{70, 80, 270, 230}, window.clientRect));
    window.Close(true);
}

TEST(StandardWindow, WithoutSavePlacementTheRegistryIsUntouched)
{
    TestRegistryRoot root("placement-off");
    const std::string key = root.Key("window");
    {
        StandardProbe window;
        window.registryKey = key.c_str();
        TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestNoPlacement",
                                                RECT{70, 80, 270, 230});
        ASSERT_TRUE(window.CreateAndShow(&info));
        window.Close(true);
    }
    EXPECT_FALSE(KeyExists(key));
}

TEST(VersionInfo, ReadsTheExecutablesVersionResource)
{
    TQWin32VersionInfo version;
    ASSERT_TRUE(version.Read());
    EXPECT_STREQ("041104b0", version.language);
    ASSERT_NE(nullptr, version.fixedInfo);
    EXPECT_EQ(0x00010000u, version.fixedInfo->dwFileVersionMS);
    EXPECT_EQ(0x00000001u, version.fixedInfo->dwFileVersionLS);
    TQString text;
    version.GetString(&text, "FileVersion");
    EXPECT_EQ(std::string(TQ_FILE_VERSION_TEXT), std::string(text.GetData(), text.GetLength()));
    version.GetString(&text, "FileDescription");
    EXPECT_EQ(std::string(TQ_FILE_DESCRIPTION), std::string(text.GetData(), text.GetLength()));
    version.GetString(&text, "NoSuchValue");
    EXPECT_TRUE(text.IsEmpty());
    version.Free();
    version.GetString(&text, "FileVersion");
    EXPECT_TRUE(text.IsEmpty());
}

TEST(VersionInfo, ValueTextRunsToItsZeroWithinTheBlock)
{
    // "てくお２" in Shift-JIS: 8 bytes, and 5 characters with the zero, which
    // is what VerQueryValueA reports for it.
    const char description[] = "てくお２";
    ASSERT_EQ(9u, sizeof(description));
    char block[32];
    memset(block, 'x', sizeof(block));
    memcpy(block + 12, description, sizeof(description));
    struct Row {
        const char* name;
        size_t offset;
        size_t blockSize;
        uint32_t reported;
        std::string expected;
    };
    const Row rows[] = {
        {"a Shift-JIS value longer than its character count", 12, sizeof(block), 5, description},
        {"a value whose reported length counts its bytes", 12, sizeof(block), 9, description},
        {"no zero before the end of the block: up to the end", 0, 12, 5, std::string(12, 'x')},
        {"a value outside the block: its reported length", 12, 4, 3, std::string(description, 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TQString text = VersionValueText(block, row.blockSize, block + row.offset, row.reported);
        EXPECT_EQ(row.expected, std::string(text.GetData() ? text.GetData() : "", text.GetLength()));
    }
    EXPECT_TRUE(VersionValueText(block, sizeof(block), nullptr, 4).IsEmpty());
}

namespace {

// Reads the about box as it opens and closes it with a posted IDOK.
class AboutProbe : public StandardProbe {
public:
    HWND dialog = nullptr;
    std::string description;
    std::string version;
    std::string legal;
    std::wstring caption;

    void InitAboutDialog(HWND about) override
    {
        TQWin32StandardWindow::InitAboutDialog(about);
        dialog = about;
        description = DialogText(IDC_ABOUT_DESCRIPTION);
        version = DialogText(IDC_ABOUT_VERSION);
        legal = DialogText(IDC_ABOUT_COPYRIGHT);
        WCHAR text[64] = {};
        GetWindowTextW(about, text, 64);
        caption = text;
    }

    std::string DialogText(int32_t id)
    {
        char text[256] = {};
        GetDlgItemTextA(dialog, id, text, sizeof(text));
        return text;
    }
};

} // namespace

TEST(AboutBox, ShowsTheVersionResourceAndDisablesThePalettes)
{
    AboutProbe window;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestAbout", RECT{100, 100, 500, 400});
    ASSERT_TRUE(window.CreateAndShow(&info));
    StandardProbe palette;
    TQWin32WindowCreateInfo paletteInfo = MakeInfo(&window, WS_POPUP | WS_CAPTION, nullptr, RECT{520, 100, 620, 300});
    ASSERT_TRUE(palette.CreateAndShow(&paletteInfo));
    TQWin32MainWindow = &window;
    EXPECT_NE(nullptr, LoadIconW(Instance(), MAKEINTRESOURCEW(IDI_TEQUO2)));

    bool paletteDisabled = false;
    bool centred = false;
    Watchdog watchdog;
    TimerScript script([&](int32_t) {
        if (!window.dialog) return false;
        paletteDisabled = !IsWindowEnabled(palette.handle);
        RECT owner;
        RECT about;
        GetWindowRect(window.handle, &owner);
        GetWindowRect(window.dialog, &about);
        centred = abs((owner.left + owner.right) / 2 - (about.left + about.right) / 2) <= 1 &&
                  abs((owner.top + owner.bottom) / 2 - (about.top + about.bottom) / 2) <= 1;
        PostMessageW(window.dialog, WM_COMMAND, IDOK, 0);
        return true;
    });
    EXPECT_EQ(IDOK, window.ShowAbout(IDD_ABOUT, 0, 0, 0));
    EXPECT_FALSE(watchdog.fired());
    TQWin32MainWindow = nullptr;

    EXPECT_EQ(L"バージョン情報", window.caption);
    EXPECT_EQ(TQ_FILE_DESCRIPTION, window.description);
    EXPECT_EQ("Version " TQ_FILE_VERSION_TEXT, window.version);
    EXPECT_EQ(TQ_LEGAL_COPYRIGHT, window.legal);
    EXPECT_TRUE(paletteDisabled) << "palettes of the main window are disabled while the box is open";
    EXPECT_TRUE(IsWindowEnabled(palette.handle)) << "and enabled again afterwards";
    EXPECT_TRUE(centred);
}

TEST(AboutBox, WithoutOwnerItLeavesThePalettesAlone)
{
    StandardProbe main;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestAboutMain", RECT{100, 100, 500, 400});
    ASSERT_TRUE(main.CreateAndShow(&info));
    StandardProbe palette;
    TQWin32WindowCreateInfo paletteInfo = MakeInfo(&main, WS_POPUP | WS_CAPTION, nullptr, RECT{520, 100, 620, 300});
    ASSERT_TRUE(palette.CreateAndShow(&paletteInfo));
    TQWin32MainWindow = &main;

    // A window without a handle opens the box without an owner: the box is
    // not centred, not filled, and disables nothing.
    AboutProbe unmade;
    bool paletteEnabled = false;
    Watchdog watchdog;
    TimerScript script([&](int32_t) {
        HWND about = FindWindowW(L"#32770", L"バージョン情報");
        if (!about) return false;
        paletteEnabled = IsWindowEnabled(palette.handle) != FALSE;
        PostMessageW(about, WM_COMMAND, IDOK, 0);
        return true;
    });
    EXPECT_EQ(IDOK, unmade.ShowAbout(IDD_ABOUT, 0, 0, 0));
    EXPECT_FALSE(watchdog.fired());
    TQWin32MainWindow = nullptr;
    EXPECT_EQ(nullptr, unmade.dialog);
    EXPECT_TRUE(paletteEnabled);
    EXPECT_EQ(1, palette.enableCount) << "closing the box enables only what it disabled";
    EXPECT_TRUE(IsWindowEnabled(palette.handle));
}

TEST(AboutBox, OpensFromTheAboutCommand)
{
    AboutProbe window;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestAboutCommand",
                                            RECT{100, 100, 500, 400});
    ASSERT_TRUE(window.CreateAndShow(&info));
    Watchdog watchdog;
    TimerScript script([&](int32_t) {
        if (!window.dialog) return false;
        PostMessageW(window.dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    EXPECT_EQ(0, SendMessageW(window.handle, WM_COMMAND, TQ_COMMAND_ABOUT, 0));
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ("Version " TQ_FILE_VERSION_TEXT, window.version);
    EXPECT_TRUE(IsWindow(window.handle));
}
