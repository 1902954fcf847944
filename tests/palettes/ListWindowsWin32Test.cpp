// The brush list, the texture list and the palette window as real windows
// on the display: the lists drawn from their settings files (or the first
// start's tabs), the tab menu greyed by real WM_INITMENUPOPUP messages, its
// commands by WM_COMMAND, drags and hovers by mouse messages to the list,
// imports through the file seam, and the settings file written only when
// something changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "palettes/BrushListDialog.h"
#include "palettes/BrushParamDialog.h"
#include "palettes/ColorDialog.h"
#include "palettes/PaletteDialog.h"
#include "palettes/TextureListDialog.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/surface/TQWin32DIB.h"
#include "resources/lists.h"
#include "tests/palettes/PaletteTestSupportWin32.h"
#include "tests/win32/TQWin32MessageSequence.h"
#include "win32/TQWin32MessageBox.h"
#include "win32/TQWin32TabBar.h"

using namespace palettetest;

namespace {

// The main window for the list windows: names answered, file errors and
// questions recorded.
class ListHost : public FakeHost {
public:
    // Caption and initial text are joined by a bar, so a prompt with no initial text is recorded
    // as its caption with a trailing "|". The limits are overwritten by each call and so describe
    // the latest prompt. The test sets the answer beforehand; an empty one plays the part of a
    // cancelled prompt.
    TQString AskName(TQWin32Window*, const char* initial, const char* title, int32_t minimum,
                     int32_t maximum) override
    {
        asked.push_back(std::string(title ? title : "") + "|" + (initial ? initial : ""));
        limits[0] = minimum;
        limits[1] = maximum;
        return TQString(answerName.c_str());
    }
    // The code and the path are pushed together, so the same index in both vectors belongs to one
    // error. A null path is stored as an empty string because std::string can't be built from
    // null.
    void ShowFileError(int32_t code, const char* path) override
    {
        errors.push_back(code);
        errorPaths.push_back(path ? path : "");
    }
    BrushParamDialog* GetBrushParamDialog() override { return brushSettings; }
    BrushListDialog* GetBrushListDialog() override { return brushList; }
    std::vector<std::string> asked;
    int32_t limits[2] = {0, 0};
    std::vector<std::string> errorPaths;
    // Both pointers stay null until a test sets them to windows it owns as locals; the host never
    // deletes them.
    BrushParamDialog* brushSettings = nullptr;
    BrushListDialog* brushList = nullptr;
};

// What the message boxes asked, answered with one id.
struct BoxAnswers {
    // A plain callback has no object of its own, so the context given at registration carries the
    // BoxAnswers that records the question and supplies the answer.
    static int32_t Answer(void* context, const char* text, const char* caption, int32_t, const int32_t*, int32_t)
    {
        BoxAnswers* self = static_cast<BoxAnswers*>(context);
        self->texts.push_back(std::string(caption) + "|" + text);
        return self->answer;
    }
    // The hook holds this object's address, so it is installed for exactly the object's lifetime.
    // The destructor clears the hook and doesn't bring back an earlier one, so two of these must
    // follow each other in separate scopes and not be nested.
    explicit BoxAnswers(int32_t id) : answer(id) { SetMessageBoxAnswer(Answer, this); }
    ~BoxAnswers() { SetMessageBoxAnswer(nullptr, nullptr); }
    int32_t answer;
    std::vector<std::string> texts;
};

// The menu a window shows: initialised by a real WM_INITMENUPOPUP, the
// grey states of its items recorded, then the chosen command sent.
struct MenuScript {
    // Run gets no context argument, so it finds the script of the running test here. SetUp points
    // it at the fixture's menu and TearDown clears it; with null, Run returns without doing
    // anything.
    static MenuScript* current;
    int32_t shownMenu = 0;
    std::vector<std::pair<int32_t, bool>> states;  // command, enabled
    int32_t choose = 0;

    // Stands in for showing the popup, so no menu loop waits for a user. The states are cleared on
    // each run and therefore describe the last menu shown.
    static void Run(TabbedListDialog* window, int32_t menuId, HMENU popup)
    {
        MenuScript* self = current;
        if (!self) return;
        self->shownMenu = menuId;
        self->states.clear();
        // Sent, not posted: the window has finished greying its items when this returns, so the
        // states read below are final.
        SendMessageW(window->handle, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
        const int32_t count = GetMenuItemCount(popup);
        for (int32_t i = 0; i < count; ++i) {
            const UINT id = GetMenuItemID(popup, i);
            // Separators normally carry id 0, and an item that opens a submenu answers -1. Neither
            // is a command, so neither is recorded.
            if (id == 0 || id == static_cast<UINT>(-1)) continue;
            const UINT state = GetMenuState(popup, id, MF_BYCOMMAND);
            self->states.push_back(std::make_pair(static_cast<int32_t>(id), (state & MF_GRAYED) == 0));
        }
        // Posted so that the command is handled after the window's own menu code has returned. The
        // caller has to pump messages before it looks at the result.
        if (self->choose) PostMessageW(window->handle, WM_COMMAND, static_cast<WPARAM>(self->choose), 0);
    }
    // An absent command adds a test failure as well as returning false; otherwise an EXPECT_FALSE
    // on a missing item would pass unnoticed.
    bool Enabled(int32_t command) const
    {
        for (const auto& s : states) {
            if (s.first == command) return s.second;
        }
        ADD_FAILURE() << "no item " << command;
        return false;
    }
};
MenuScript* MenuScript::current = nullptr;

// The caption is converted to code page 932 to be compared with the narrow literals. At most 63
// characters of two bytes each and the terminator make 127 bytes, which fits the 128 of the narrow
// buffer. A failed query gives an empty string.
std::string TabCaption(TQWin32TabBar* bar, int32_t index)
{
    wchar_t text[64] = {0};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    if (!SendMessageW(bar->handle, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item))) return "";
    char narrow[128] = {0};
    WideCharToMultiByte(932, 0, text, -1, narrow, sizeof(narrow), nullptr, nullptr);
    return narrow;
}

int32_t TabCount(TQWin32TabBar* bar)
{
    return static_cast<int32_t>(SendMessageW(bar->handle, TCM_GETITEMCOUNT, 0, 0));
}

class ListWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(owner.Make());
        MenuScript::current = &menu;
    }
    void TearDown() override { MenuScript::current = nullptr; }

    // Deleting the file left by an earlier run makes the next window see a first start. Call this
    // before a window is opened, since it also sets the host's folder.
    void UseFolder(const char* name, const char* file)
    {
        host.folder = FolderOf(name);
        path = host.folder + file;
        DeleteFileA(path.c_str());
    }
    template <class W>
    void Open(W& window)
    {
        // The runner is set before the window exists, so no menu can open without it. A failed
        // ASSERT in this helper leaves the helper but not the calling test.
        window.menuRunner = MenuScript::Run;
        ASSERT_TRUE(window.CreatePalette(&owner, RECT{40, 40, 300, 360}, true));
        PumpMessages();
        ASSERT_TRUE(window.IsReady());
    }
    void Close(TQWin32Window& window)
    {
        // A window that is already gone is skipped, so closing twice does no harm. The tests read
        // the settings file after this call, once the messages of the destruction have been
        // handled.
        if (window.handle && IsWindow(window.handle)) DestroyWindow(window.handle);
        PumpMessages();
    }
    // A right click on a tab: the cursor over it, then the bar's notice.
    void RightClickTab(TabbedListDialog& window, int32_t tab)
    {
        RECT r;
        // The tab's rectangle is in the bar's client pixels and has to be converted to screen
        // pixels for the cursor.
        ASSERT_TRUE(SendMessageW(window.tabBar->handle, TCM_GETITEMRECT, static_cast<WPARAM>(tab),
                                 reinterpret_cast<LPARAM>(&r)));
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(window.tabBar->handle, &p);
        SetCursorPos(p.x, p.y);
        // The NM_RCLICK notice carries no position, so the real cursor has to be on the tab before
        // the notice goes out.
        ASSERT_TRUE(tqwin32test::PumpUntil([p] {
            POINT now;
            return GetCursorPos(&now) && now.x == p.x && now.y == p.y;
        }));
        NMHDR notice = {};
        notice.hwndFrom = window.tabBar->handle;
        notice.code = static_cast<UINT>(NM_RCLICK);
        // The menu script runs inside this send and may post a command; the pump after it carries
        // that command out, so callers can check the result at once.
        SendMessageW(window.handle, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
        PumpMessages();
    }
    // The centre of a cell in list client pixels.
    LPARAM CellCentre(TabbedListDialog& window, int32_t index)
    {
        RECT r = {};
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(window.list->GetCellRect(index, &r));
        return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    uint32_t PixelAt(TabbedListDialog& window, int32_t x, int32_t y)
    {
        TQWin32DIB32* fb = window.list->frameBuffer;
        // Pixels are stored row after row, so the index is y times the width plus x. The alpha
        // byte is forced to 0xFF so that comparisons depend on the colour alone: 0x000000FF is
        // answered as 0xFF0000FF.
        return static_cast<const uint32_t*>(fb->GetBits())[static_cast<size_t>(y) * fb->GetWidth() + x] | 0xFF000000u;
    }

    // Members are destroyed in reverse order, so the watchdog outlives the others. Windows that
    // are locals of a test body go before all of these, which keeps their pointers to the owner
    // and the host valid.
    tqwin32test::Watchdog watchdog;
    OwnerWindow owner;
    ListHost host;
    MenuScript menu;
    std::string path;
};

} // namespace

// Two starts share one settings file: the first has none and must write it, the second finds it
// and must leave it alone. Each window has its own block so that it is gone before the file is
// examined.
TEST_F(ListWindowTest, BrushListFirstStartShowsTheDefaultTabsAndWritesThemOnce)
{
    UseFolder("brushlist_first", "BrushList.dat");
    {
        BrushListDialog window(Instance(), &host);
        Open(window);
        ASSERT_EQ(2, TabCount(window.tabBar));
        EXPECT_EQ("円形", TabCaption(window.tabBar, 0));
        EXPECT_EQ("ぼかし", TabCaption(window.tabBar, 1));
        EXPECT_EQ(0, window.GetShownTab());
        ASSERT_EQ(12, window.list->GetCount());
        // The cells are drawn: the first brush's preview has its dark tip at
        // the middle of its picture (cell origin + 4 + 25).
        RECT cell;
        ASSERT_TRUE(window.list->GetCellRect(0, &cell));
        // Two pixels of the same cell are compared, the tip against a point near the corner, so
        // the check doesn't depend on exact colours.
        EXPECT_NE(PixelAt(window, cell.left + 29, cell.top + 29), PixelAt(window, cell.left + 1, cell.top + 1));
        // The tab shown changes by the bar's selection notice.
        SendMessageW(window.tabBar->handle, TCM_SETCURSEL, 1, 0);
        // TCM_SETCURSEL moves the selection without sending TCN_SELCHANGE, so the notice a user's
        // click would cause is sent by hand.
        NMHDR notice = {window.tabBar->handle, 0, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(window.handle, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
        EXPECT_EQ(1, window.GetShownTab());
        EXPECT_EQ(12, window.list->GetCount());
        Close(window);
    }
    ASSERT_TRUE(FileExists(path));
    const Bytes written = ReadBytes(path);

    // A start with the list unchanged does not write it again.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    // An old write time is planted as a marker. Any later write would replace it, even one that
    // stores the same bytes. The handle is opened without sharing and must be closed before the
    // next window needs the file.
    FILETIME old = {0x12345678u, 0x01C00000u};
    SetFileTime(file, nullptr, nullptr, &old);
    CloseHandle(file);
    {
        BrushListDialog window(Instance(), &host);
        Open(window);
        EXPECT_EQ(2, TabCount(window.tabBar));
        EXPECT_EQ(12, window.data.GetEntryCount(1));
        Close(window);
    }
    WIN32_FILE_ATTRIBUTE_DATA after = {};
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &after));
    EXPECT_EQ(old.dwLowDateTime, after.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(old.dwHighDateTime, after.ftLastWriteTime.dwHighDateTime);
    EXPECT_EQ(written, ReadBytes(path));
}

TEST_F(ListWindowTest, TabMenuGreysMovesAndDeleteAtTheEnds)
{
    UseFolder("texturelist_menu", "Texture.dat");
    TextureListDialog window(Instance(), &host);
    Open(window);
    ASSERT_EQ(1, TabCount(window.tabBar));
    EXPECT_EQ("標準", TabCaption(window.tabBar, 0));

    // The only tab: neither move nor delete.
    RightClickTab(window, 0);
    EXPECT_EQ(IDR_MENU_TEXTURE_TAB, menu.shownMenu);
    EXPECT_FALSE(menu.Enabled(IDM_TEXTURE_TAB_LEFT));
    EXPECT_FALSE(menu.Enabled(IDM_TEXTURE_TAB_RIGHT));
    EXPECT_FALSE(menu.Enabled(IDM_TEXTURE_TAB_DELETE));
    EXPECT_TRUE(menu.Enabled(IDM_TEXTURE_TAB_ADD));

    // "タブを追加" from the menu: the name asked, the tab right after, shown.
    host.answerName = "二番";
    // The choice stays set until it is cleared, and every right click sends it again. It is reset
    // below so that the following clicks just record the grey states.
    menu.choose = IDM_TEXTURE_TAB_ADD;
    RightClickTab(window, 0);
    menu.choose = 0;
    ASSERT_EQ(2, TabCount(window.tabBar));
    EXPECT_EQ("二番", TabCaption(window.tabBar, 1));
    EXPECT_EQ(1, window.GetShownTab());
    ASSERT_FALSE(host.asked.empty());
    EXPECT_EQ("追加するタブの名前を入力してください|", host.asked.back());
    EXPECT_EQ(1, host.limits[0]);
    EXPECT_EQ(20, host.limits[1]);

    struct Case {
        int32_t tab;
        // With two tabs, tab 0 can't move left and tab 1 can't move right, while both can be
        // deleted because one would remain.
        bool left, right, remove;
    } cases[] = {{0, false, true, true}, {1, true, false, true}};
    for (const Case& c : cases) {
        RightClickTab(window, c.tab);
        EXPECT_EQ(c.left, menu.Enabled(IDM_TEXTURE_TAB_LEFT)) << c.tab;
        EXPECT_EQ(c.right, menu.Enabled(IDM_TEXTURE_TAB_RIGHT)) << c.tab;
        EXPECT_EQ(c.remove, menu.Enabled(IDM_TEXTURE_TAB_DELETE)) << c.tab;
    }

    // Deleting the tab shown when it is the last: asked with いいえ first
    // (nothing happens), then はい: the tab before it is shown.
    {
        // 7 is the Win32 id IDNO, and 6 in the next block is IDYES.
        BoxAnswers no(7);
        menu.choose = IDM_TEXTURE_TAB_DELETE;
        RightClickTab(window, 1);
        ASSERT_EQ(1u, no.texts.size());
        EXPECT_EQ("タブ削除の確認|「二番」タブを削除しますか？", no.texts[0]);
        EXPECT_EQ(2, TabCount(window.tabBar));
    }
    {
        BoxAnswers yes(6);
        // The delete command is still chosen from the block before, so this click asks the same
        // question again, now answered with yes.
        RightClickTab(window, 1);
        menu.choose = 0;
        EXPECT_EQ(1, TabCount(window.tabBar));
        EXPECT_EQ(1, window.data.GetTabCount());
        EXPECT_EQ(0, window.GetShownTab());
    }
    Close(window);
}

TEST_F(ListWindowTest, TextureRegistrationChecksTheSizeBeforeAskingAName)
{
    UseFolder("texturelist_register", "Texture.dat");
    TextureListDialog window(Instance(), &host);
    Open(window);
    BoxAnswers boxes(1);
    TQBitmap tooWide;
    // One pixel over the limit in width and well within it in height, so the width alone must
    // cause the refusal.
    ASSERT_TRUE(tooWide.Create(513, 100));
    EXPECT_EQ(-1, window.RegisterImage(&tooWide, nullptr));
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("エラー|登録可能な画像サイズは512×512です。", boxes.texts[0]);
    EXPECT_TRUE(host.asked.empty());

    host.answerName = "石目";
    TQBitmap largest;
    ASSERT_TRUE(largest.Create(512, 512));
    EXPECT_EQ(0, window.RegisterImage(&largest, nullptr));
    ASSERT_EQ(1u, host.asked.size());
    EXPECT_EQ("テクスチャの名前を入力してください|", host.asked[0]);
    EXPECT_EQ(12, host.limits[1]);
    EXPECT_EQ(1, window.list->GetCount());
    const RegisterTexture* texture = window.GetTextureAt(-1, -1);
    ASSERT_NE(nullptr, texture);
    // The same bitmap object must come back by the texture's id and as the first pattern; the
    // pointers are compared, not the pixels.
    EXPECT_EQ(texture->texture, window.FindTexture(static_cast<int32_t>(texture->GetId())));
    EXPECT_EQ(texture->texture, window.FindFirstPattern());

    // The entry menu's rename: asked with the name, 1 to 12 bytes.
    host.answerName = "新名";
    menu.choose = IDM_TEXTURE_RENAME;
    // The entry menu is reached by real button messages to the list control, unlike the tab menu,
    // which needs a notice from the bar.
    SendMessageW(window.list->controlHandle, WM_RBUTTONDOWN, MK_RBUTTON, CellCentre(window, 0));
    SendMessageW(window.list->controlHandle, WM_RBUTTONUP, 0, CellCentre(window, 0));
    PumpMessages();
    menu.choose = 0;
    EXPECT_EQ(IDR_MENU_TEXTURE, menu.shownMenu);
    EXPECT_EQ("変更するテクスチャの名前を入力してください|石目", host.asked.back());
    // Two double-byte characters make the 4 bytes compared.
    EXPECT_EQ("新名", std::string(window.GetTextureAt(0, 0)->name.GetData(), 4));
    Close(window);
    // Written at the end, with the texture.
    TextureListData read;
    // The file is read back into a separate list object. The bytes stay in a local so that the
    // pointer given to the memory file remains valid while the list reads.
    const Bytes bytes = ReadBytes(path);
    TQMemoryFile file;
    file.Attach(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(read.ReadListFile(&file));
    EXPECT_EQ(1, read.GetEntryCount(0));
}

TEST_F(ListWindowTest, BrushDraggedPastTheLastOneGoesToTheEnd)
{
    UseFolder("brushlist_drag", "BrushList.dat");
    BrushListDialog window(Instance(), &host);
    Open(window);
    // Seven bytes are compared: a name such as 円形2.0 has two double-byte characters and three
    // single bytes, 4 + 3.
    const std::string first(window.data.GetEntry(0, 0)->GetName().GetData(), 7);
    HWND list = window.list->controlHandle;
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, CellCentre(window, 0));
    // The drag passes over every cell from 1 to 11 with the button held and is released on the
    // last one. The dragged brush ends at index 11 and the others move up by one, which leaves
    // 円形2.0 at index 0.
    for (int32_t i = 1; i <= 11; ++i) SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, CellCentre(window, i));
    SendMessageW(list, WM_LBUTTONUP, 0, CellCentre(window, 11));
    PumpMessages();
    EXPECT_EQ(first, std::string(window.data.GetEntry(0, 11)->GetName().GetData(), 7));
    EXPECT_EQ("円形2.0", std::string(window.data.GetEntry(0, 0)->GetName().GetData(), 7));
    Close(window);
}

TEST_F(ListWindowTest, PaletteImportRefusesADamagedFileAndHoverShowsTheColour)
{
    UseFolder("palette_import", "Palette.dat");
    PaletteDialog window(Instance(), &host);
    Open(window);
    ASSERT_EQ(1, TabCount(window.tabBar));
    EXPECT_EQ("標準", TabCaption(window.tabBar, 0));
    ASSERT_EQ(47, window.list->GetCount());
    // Cells drawn in their colours: cell 1 is 0xff0000ff.
    RECT cell;
    ASSERT_TRUE(window.list->GetCellRect(1, &cell));
    EXPECT_EQ(0xff0000ffu, PixelAt(window, cell.left + 8, cell.top + 8));

    // Static, so that the lambda can use it without a capture; changing it later redirects the
    // same chooser to another file.
    static std::string chosenFile;
    window.fileChooser = [](TabbedListDialog*, bool, char* file) {
        strcpy(file, chosenFile.c_str());
        return true;
    };
    chosenFile = host.folder + "damaged.pld";
    // The closing bracket of the tab's header is missing. The import must report one error with
    // the file's path and add no tab, neither to the bar nor to the data.
    ASSERT_TRUE(WriteBytes(chosenFile, Bytes{'[', 'R', 'e', 'd', 's', '\n', '#', 'f', 'f', '0', '0', '0', '0'}));
    menu.choose = IDM_PALETTE_TAB_IMPORT;
    RightClickTab(window, 0);
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ(3, host.errors[0]);
    EXPECT_EQ(chosenFile, host.errorPaths[0]);
    EXPECT_EQ(1, TabCount(window.tabBar));
    EXPECT_EQ(1, window.data.GetTabCount());

    chosenFile = host.folder + "reds.pld";
    // The same text with its bracket closed. The colour line has no line end and must still give
    // one entry.
    ASSERT_TRUE(WriteBytes(chosenFile, Bytes{'[', 'R', 'e', 'd', 's', ']', '\n', '#', 'f', 'f', '0', '0', '0', '0'}));
    RightClickTab(window, 0);
    menu.choose = 0;
    ASSERT_EQ(2, TabCount(window.tabBar));
    EXPECT_EQ("Reds", TabCaption(window.tabBar, 1));
    EXPECT_EQ(1, window.GetShownTab());
    ASSERT_EQ(1, window.list->GetCount());

    // Hovering the cell shows its colour.
    SendMessageW(window.list->controlHandle, WM_MOUSEMOVE, 0, CellCentre(window, 0));
    PumpMessages();
    EXPECT_EQ("#FF0000", TextOf(GetDlgItem(window.dialogHandle, IDC_PALETTE_TEXT)));
    Close(window);
}

TEST_F(ListWindowTest, PickingAnEntryReachesTheOtherToolWindows)
{
    // All the windows share one folder, so the other settings files are deleted too and every
    // window starts from its defaults.
    UseFolder("lists_pick", "BrushParam.dat");
    DeleteFileA((host.folder + "BrushList.dat").c_str());
    DeleteFileA((host.folder + "Texture.dat").c_str());
    DeleteFileA((host.folder + "Palette.dat").c_str());
    DeleteFileA((host.folder + "Color.dat").c_str());
    ColorDialog colours(Instance(), &host);
    ASSERT_TRUE(colours.CreatePalette(&owner, RECT{720, 420, 900, 600}, true));
    host.colors = &colours;
    BrushParamDialog settings(Instance(), &host);
    ASSERT_TRUE(settings.CreatePalette(&owner, RECT{720, 40, 900, 400}, true));
    host.brushSettings = &settings;
    PaletteDialog palette(Instance(), &host);
    Open(palette);
    BrushListDialog brushes(Instance(), &host);
    Open(brushes);
    host.brushList = &brushes;
    TextureListDialog textures(Instance(), &host);
    Open(textures);

    // A click on a colour cell: the colour window's active colour.
    auto click = [](TabbedListDialog& window, LPARAM at) {
        // Press and release at the same point make a click; no move comes between them that could
        // start a drag.
        SendMessageW(window.list->controlHandle, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(window.list->controlHandle, WM_LBUTTONUP, 0, at);
        PumpMessages();
    };
    click(palette, CellCentre(palette, 2));
    EXPECT_EQ(0xffff0000u, colours.GetColor());
    EXPECT_EQ(2, palette.data.GetChosen(0));
    // The add button: the colour window's colour under the name asked.
    host.answerName = "赤";
    SendMessageW(GetDlgItem(palette.dialogHandle, IDC_PALETTE_ADD_ACTIVE), BM_CLICK, 0, 0);
    PumpMessages();
    // The 47 default colours and the new one make 48, so the added entry is at index 47.
    ASSERT_EQ(48, palette.data.GetEntryCount(0));
    EXPECT_EQ(0xffff0000u, palette.data.GetEntry(0, 47)->colour);
    EXPECT_EQ("名前を入力してください|", host.asked.back());
    // Cancelled: nothing added.
    host.answerName = "";
    SendMessageW(GetDlgItem(palette.dialogHandle, IDC_PALETTE_ADD_OTHER), BM_CLICK, 0, 0);
    PumpMessages();
    EXPECT_EQ(48, palette.data.GetEntryCount(0));

    // A click on a brush loads it into the brush settings.
    click(brushes, CellCentre(brushes, 6));
    EXPECT_EQ(6, brushes.data.GetChosen(0));
    EXPECT_EQ(20, settings.GetBrushSize());

    // A click on a texture makes it the brush settings' pattern.
    host.answerName = "布";
    TQBitmap image;
    ASSERT_TRUE(image.Create(16, 16));
    ASSERT_EQ(0, textures.RegisterImage(&image, nullptr));
    click(textures, CellCentre(textures, 0));
    TQBitmapObject* picked = textures.data.GetEntry(0, 0)->texture;
    bool cached = false;
    // The picked bitmap is looked for by address in the whole cache, so the test doesn't depend on
    // which slot it takes.
    for (TQBitmapObject* pattern : settings.settings.cache) cached = cached || pattern == picked;
    EXPECT_TRUE(cached);

    // Closed in the reverse of the order they were opened, so the colour and brush settings
    // windows that picks are passed to go last.
    Close(textures);
    Close(brushes);
    Close(palette);
    Close(settings);
    Close(colours);
}

TEST_F(ListWindowTest, AFailedExportSaysSoAndLeavesNoFile)
{
    UseFolder("lists_export", "Palette.dat");
    PaletteDialog window(Instance(), &host);
    Open(window);
    static std::string target;
    window.fileChooser = [](TabbedListDialog*, bool save, char* file) {
        EXPECT_TRUE(save);
        // The buffer comes in holding the proposed name, built from the tab's caption, and has to
        // be checked before the copy below overwrites it.
        EXPECT_STREQ("標準.pld", file);  // the proposed name
        strcpy(file, target.c_str());
        return true;
    };
    // The folder doesn't exist, so the file can't be created and the export has to fail.
    target = host.folder + "no such folder\\x.pld";
    BoxAnswers boxes(1);
    menu.choose = IDM_PALETTE_TAB_EXPORT;
    RightClickTab(window, 0);
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("エラー|タブの保存に失敗しました。", boxes.texts[0]);
    EXPECT_FALSE(FileExists(target));

    target = host.folder + "out.pld";
    // A file left by an earlier run is removed, so what is read below was written by this export.
    DeleteFileA(target.c_str());
    RightClickTab(window, 0);
    menu.choose = 0;
    // The count is still 1 from the failed attempt: an export that works shows no box.
    EXPECT_EQ(1u, boxes.texts.size());
    const Bytes text = ReadBytes(target);
    ASSERT_GT(text.size(), 10u);
    // The 15 bytes are the header, 1 + 4 + 1 + 1 with the two double-byte characters, and the 8
    // bytes of the first colour line.
    EXPECT_EQ("[標準]\n#000000\n", std::string(text.begin(), text.begin() + 15));
    Close(window);
}
