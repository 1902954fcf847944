// Tests of the status bar, the tab bar and the tool bar: the buttons and
// image list of the tool bar, the status bar's parts and texts, tab
// deletion and hit-testing, docking in a frame and the clean-up when a bar
// goes. The last test builds a whole frame (MDI client, tool bar, tab bar,
// status bar) for the screenshot.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "TQWin32FrameTestResources.h"
#include "TQWin32MessageSequence.h"
#include "TQWin32TestSupport.h"
#include "core/TQLog.h"
#include "win32/TQWin32MDIWindow.h"
#include "win32/TQWin32StatusBar.h"
#include "win32/TQWin32TabBar.h"
#include "win32/TQWin32ToolBar.h"

using namespace tqwin32test;

namespace {

// The number sits in the WM_APP range, so this log entry cannot be confused with a system message,
// whose numbers lie below WM_USER.
enum : UINT {
    kInitMenuPopup = WM_APP + 0x710,  // wParam: the menu
};

// A top-level window the bars dock into.
class BarParent : public TQWin32StandardWindow {
public:
    BarParent() : TQWin32StandardWindow(Instance()) {}
    ~BarParent() override
    {
        // A test may already have destroyed the window, and Windows may reuse the handle value for
        // another one. The window is therefore destroyed only while the handle is live and still
        // maps back to this object. Doing it here, before the base destructor, means the overrides
        // of this class still answer the messages of the destruction.
        if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
        DrainQuit();
    }
    // Notes the menu and the window argument, then lets the base class answer, so a test watches
    // the call without changing its result.
    int32_t OnInitMenuPopup(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        log.Add(kInitMenuPopup, kCall, wParam, 0);
        popupWindow = hwnd;
        return TQWin32StandardWindow::OnInitMenuPopup(hwnd, wParam, lParam);
    }

    MessageLog log;
    // The window passed with the latest menu pop-up, null until one arrives. The log entry holds
    // just the menu, so the window is kept here.
    HWND popupWindow = nullptr;
};

// Shows the window without activating it, so a test run does not take the focus from the user. The
// rectangle is the outer one: the default gives 480 x 320 pixels with borders and caption, so
// tests that compare edges ask for the client rectangle instead.
bool CreateParent(BarParent& parent, const WCHAR* className, uint32_t style = WS_OVERLAPPEDWINDOW,
                  RECT rect = RECT{80, 80, 560, 400})
{
    TQWin32WindowCreateInfo info;
    info.className.Assign(className);
    info.style = style;
    info.rect = rect;
    info.showCommand = SW_SHOWNOACTIVATE;
    return parent.CreateAndShow(&info);
}

// The 0 makes a separator between two command buttons. The array has static storage, so it can
// serve as a default argument.
const int32_t kThreeIds[] = {500, 0, 501};

// The id array carries no length, so buttonCount must not exceed the entries in ids, nor in styles
// and states where they are given. The parent is not a constructor argument and has to be set
// afterwards; passing null here is how a test asks for a bar without one.
TQWin32ToolBarCreateInfo MakeToolInfo(TQWin32Window* parent, int32_t imageCount = 20, int32_t buttonCount = 3,
                                      const int32_t* ids = kThreeIds, const uint8_t* styles = nullptr,
                                      const uint8_t* states = nullptr)
{
    TQWin32ToolBarCreateInfo info(IDB_TEST_TOOLSTRIP, imageCount, buttonCount, ids, styles, states);
    info.parent = parent;
    return info;
}

// Gives the window's outer rectangle in the client coordinates of its parent, so bars and client
// area can be compared directly. Mapping from the null window means from the screen, and the count
// of 2 converts both corners, as a RECT is laid out as two points. With the parent's client origin
// at screen y 110, a bar at screen y 110 gets top 0.
RECT RectInParent(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Log observer that copies the text into a string, so nothing depends on how long the message
// pointer lives. The context has to be a vector of std::string, as the cast is unchecked.
void CollectLog(const char* message, void* context)
{
    static_cast<std::vector<std::string>*>(context)->push_back(message);
}

// Talks to the control directly instead of going through the bar's class. Inserting only reads the
// text, which makes the const_cast harmless, and the mask tells the control to ignore the image
// and data fields.
void AddTab(HWND tabs, int32_t index, const WCHAR* text)
{
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<WCHAR*>(text);
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

} // namespace

// ---------------------------------------------------------------------------
// Tool bar
// ---------------------------------------------------------------------------

TEST(ToolBar, ButtonsFromCommandIds)
{
    // The expected fields of one TBBUTTON, in the order of the command ids.
    struct Row {
        int32_t image;
        int32_t command;
        BYTE state;
        BYTE style;
        INT_PTR string;
    };
    // Separators take no image but count for the string index.
    const Row expected[] = {
        {0, 500, TBSTATE_ENABLED, 0, 0},
        {0, 0, TBSTATE_ENABLED, BTNS_SEP, 0},
        {1, 501, TBSTATE_ENABLED, 0, 2},
    };
    TQWin32ToolBarCreateInfo info(IDB_TEST_TOOLSTRIP, 20, 3, kThreeIds, nullptr, nullptr);
    // A fatal check, because the loop below indexes three buttons.
    ASSERT_EQ(3, info.buttons.GetCount());
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TBBUTTON& button = info.buttons[i];
        EXPECT_EQ(expected[i].image, button.iBitmap);
        EXPECT_EQ(expected[i].command, button.idCommand);
        EXPECT_EQ(expected[i].state, button.fsState);
        EXPECT_EQ(expected[i].style, button.fsStyle);
        EXPECT_EQ(expected[i].string, button.iString);
        EXPECT_EQ(0u, button.dwData);
    }
    EXPECT_TRUE(info.flat);
    EXPECT_TRUE(info.wrapable);
    EXPECT_FALSE(info.vertical);

    // Given styles and states go to the buttons, never to separators.
    const int32_t ids[] = {510, -1, 511};
    // Styles and states are matched by position with separators counted: entry 2 belongs to
    // command 511. Entry 1 falls on the separator made by id -1, so its check style and hidden
    // state must be dropped for BTNS_SEP and TBSTATE_ENABLED.
    const uint8_t styles[] = {BTNS_CHECK, BTNS_CHECK, BTNS_DROPDOWN};
    const uint8_t states[] = {TBSTATE_CHECKED | TBSTATE_ENABLED, TBSTATE_HIDDEN, 0};
    TQWin32ToolBarCreateInfo styled(IDB_TEST_TOOLSTRIP, 20, 3, ids, styles, states);
    ASSERT_EQ(3, styled.buttons.GetCount());
    EXPECT_EQ(BTNS_CHECK, styled.buttons[0].fsStyle);
    EXPECT_EQ(TBSTATE_CHECKED | TBSTATE_ENABLED, styled.buttons[0].fsState);
    EXPECT_EQ(BTNS_SEP, styled.buttons[1].fsStyle);
    EXPECT_EQ(TBSTATE_ENABLED, styled.buttons[1].fsState);
    EXPECT_EQ(BTNS_DROPDOWN, styled.buttons[2].fsStyle);
    // A given state of 0 is kept and leaves the button disabled; only a null state array means
    // enabled for the buttons.
    EXPECT_EQ(0, styled.buttons[2].fsState);
    // The separator used up no image, so the third entry takes image 1 and not 2.
    EXPECT_EQ(1, styled.buttons[2].iBitmap);

    // Without ids the count of 3 is ignored and the button list stays empty.
    TQWin32ToolBarCreateInfo none(IDB_TEST_TOOLSTRIP, 20, 3, nullptr, nullptr, nullptr);
    EXPECT_EQ(0, none.buttons.GetCount());
}

TEST(ToolBar, ControlGetsTheButtonsAndImagesCutFromTheStrip)
{
    BarParent parent;
    ASSERT_TRUE(CreateParent(parent, L"TQTestToolBarParent"));
    struct Row {
        int32_t imageCount;
        int32_t imageWidth;  // 0: creation fails
    };
    // The image width is the strip's width divided by the count: 20 x 16 and 10 x 32 both make
    // 320. A count of 0 cannot divide the strip, and 321 images would get 320 / 321 = 0 pixels
    // each, so both are refused.
    const Row rows[] = {{20, 16}, {10, 32}, {0, 0}, {321, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.imageCount);
        std::vector<std::string> log;
        // The observer holds a pointer to this local vector. It is taken off again right after the
        // creation, before a failing ASSERT could leave the function and destroy the vector.
        SetLogObserver(CollectLog, &log);
        TQWin32ToolBar bar(Instance());
        TQWin32ToolBarCreateInfo info = MakeToolInfo(&parent, row.imageCount);
        const bool created = bar.CreateAndShow(&info);
        SetLogObserver(nullptr, nullptr);
        // A refused bar must leave no image list behind and log exactly one message.
        if (row.imageWidth == 0) {
            EXPECT_FALSE(created);
            EXPECT_EQ(nullptr, bar.imageList);
            ASSERT_EQ(1u, log.size());
            EXPECT_EQ("[TQWin32ToolBar::PostCreate]アイコン画像の数が正しくありません。\n", log[0]);
            continue;
        }
        ASSERT_TRUE(created);
        WCHAR name[64] = {};
        GetClassNameW(bar.handle, name, 64);
        EXPECT_STREQ(L"ToolbarWindow32", name);
        const uint32_t style = static_cast<uint32_t>(GetWindowLongW(bar.handle, GWL_STYLE));
        // CCS_VERT is in the mask but not in the expected value, so this also proves that the bar
        // is not vertical.
        EXPECT_EQ(static_cast<uint32_t>(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_WRAPABLE),
                  style & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_WRAPABLE | CCS_VERT));
        EXPECT_TRUE(style & TBSTYLE_FLAT);
        // Dock kind 1 is the parent's top edge and 2 the bottom edge, as the placement tests
        // further down measure.
        EXPECT_EQ(1, bar.dockKind);

        ASSERT_NE(nullptr, bar.imageList);
        // The control must use the very list the bar keeps, not a copy, since the bar is the one
        // that gives it up at clean-up.
        EXPECT_EQ(bar.imageList, reinterpret_cast<HIMAGELIST>(SendMessageW(bar.handle, TB_GETIMAGELIST, 0, 0)));
        int cx = 0;
        int cy = 0;
        ASSERT_TRUE(ImageList_GetIconSize(bar.imageList, &cx, &cy));
        EXPECT_EQ(row.imageWidth, cx);
        EXPECT_EQ(16, cy);
        EXPECT_EQ(row.imageCount, ImageList_GetImageCount(bar.imageList));

        ASSERT_EQ(3, SendMessageW(bar.handle, TB_BUTTONCOUNT, 0, 0));
        TBBUTTON button = {};
        // TB_GETBUTTON counts positions from 0 with separators included, so position 2 is command
        // 501.
        SendMessageW(bar.handle, TB_GETBUTTON, 2, reinterpret_cast<LPARAM>(&button));
        EXPECT_EQ(501, button.idCommand);
        EXPECT_EQ(1, button.iBitmap);
        SendMessageW(bar.handle, TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&button));
        EXPECT_EQ(BTNS_SEP, button.fsStyle);
        // None of these buttons is a drop-down button, so the control is not asked to draw the
        // arrows.
        EXPECT_EQ(0u, SendMessageW(bar.handle, TB_GETEXTENDEDSTYLE, 0, 0) & TBSTYLE_EX_DRAWDDARROWS);
        // The parent serves all rows; destroying the control takes this bar out of its dock before
        // the next one is made.
        DestroyWindow(bar.handle);
    }
}

TEST(ToolBar, OptionsAndDropDownButtons)
{
    BarParent parent;
    ASSERT_TRUE(CreateParent(parent, L"TQTestToolBarOptions"));
    // One drop-down button among the three is enough to switch the arrows on for the whole
    // control.
    const uint8_t styles[] = {BTNS_DROPDOWN, 0, 0};
    TQWin32ToolBar bar(Instance());
    TQWin32ToolBarCreateInfo info = MakeToolInfo(&parent, 20, 3, kThreeIds, styles);
    // The options must be changed before CreateAndShow, which turns them into window styles.
    info.flat = false;
    info.wrapable = false;
    info.vertical = true;
    ASSERT_TRUE(bar.CreateAndShow(&info));
    const uint32_t style = static_cast<uint32_t>(GetWindowLongW(bar.handle, GWL_STYLE));
    EXPECT_EQ(0u, style & (TBSTYLE_FLAT | TBSTYLE_WRAPABLE));
    // Compared as a whole, because a plain non-zero test would pass with just one of the two bits
    // set.
    EXPECT_EQ(static_cast<uint32_t>(CCS_NOMOVEY | CCS_VERT), style & (CCS_NOMOVEY | CCS_VERT));
    EXPECT_TRUE(SendMessageW(bar.handle, TB_GETEXTENDEDSTYLE, 0, 0) & TBSTYLE_EX_DRAWDDARROWS);
}

TEST(ToolBar, MenuPopUpsGoToTheParent)
{
    BarParent parent;
    ASSERT_TRUE(CreateParent(parent, L"TQTestToolBarPopup"));
    TQWin32ToolBar bar(Instance());
    TQWin32ToolBarCreateInfo info = MakeToolInfo(&parent);
    ASSERT_TRUE(bar.CreateAndShow(&info));
    HMENU menu = CreatePopupMenu();
    // Drops whatever the log holds from the creation, so the sequence below contains the pop-up
    // alone. SendMessageW returns after the handler has run, so no pumping is needed.
    parent.log.Clear();
    EXPECT_EQ(0, SendMessageW(bar.handle, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0));
    static const ExpectedMessage popup[] = {
        {kInitMenuPopup, kCall | kWParam, reinterpret_cast<WPARAM>(menu), 0},
    };
    EXPECT_TRUE(MatchSequence(parent.log, popup));
    // The parent's handler is given the bar's handle and not its own, which lets it tell where the
    // menu was opened.
    EXPECT_EQ(bar.handle, parent.popupWindow);
    // The menu is attached to no window, so no window's destruction would free it.
    DestroyMenu(menu);
}

TEST(ToolBar, CreationNeedsItsInfoAndAParent)
{
    struct Row {
        const char* name;
        bool toolInfo;
        bool withParent;
        const char* log;
    };
    // Each row breaks one condition only: the first gives a valid parent in an info of the plain
    // base type, the second the right type without a parent. The exact text shows which check
    // refused the creation.
    const Row rows[] = {
        {"plain info", false, true, "[TQWin32ToolBar::PreCreate]ウィンドウ生成情報が指定されていません。\n"},
        {"no parent", true, false, "[TQWin32ToolBar::PreCreate]親ウィンドウが指定されていません。\n"},
    };
    BarParent parent;
    ASSERT_TRUE(CreateParent(parent, L"TQTestToolBarRefused"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> log;
        SetLogObserver(CollectLog, &log);
        TQWin32ToolBar bar(Instance());
        bool created;
        if (row.toolInfo) {
            TQWin32ToolBarCreateInfo info = MakeToolInfo(row.withParent ? &parent : nullptr);
            created = bar.CreateAndShow(&info);
        } else {
            TQWin32WindowCreateInfo info;
            info.parent = &parent;
            created = bar.CreateAndShow(&info);
        }
        SetLogObserver(nullptr, nullptr);
        EXPECT_FALSE(created);
        ASSERT_EQ(1u, log.size());
        EXPECT_EQ(row.log, log[0]);
    }
    // Refused bars must not have entered the dock, although the first row named this parent.
    EXPECT_EQ(0, parent.dockedChildren.GetCount());
}

// ---------------------------------------------------------------------------
// Status bar
// ---------------------------------------------------------------------------

TEST(StatusBar, SizeGripFollowsTheParentsThickFrame)
{
    struct Row {
        const char* name;
        uint32_t parentStyle;
        bool grip;
    };
    // WS_OVERLAPPEDWINDOW contains WS_THICKFRAME and the second style does not; the grip must
    // follow that bit.
    const Row rows[] = {
        {"sizable parent", WS_OVERLAPPEDWINDOW, true},
        {"fixed parent", WS_POPUP | WS_CAPTION | WS_SYSMENU, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BarParent parent;
        ASSERT_TRUE(CreateParent(parent, L"TQTestStatusGrip", row.parentStyle));
        TQWin32StatusBar bar(Instance());
        TQWin32WindowCreateInfo info;
        info.parent = &parent;
        ASSERT_TRUE(bar.CreateAndShow(&info));
        WCHAR name[64] = {};
        GetClassNameW(bar.handle, name, 64);
        EXPECT_STREQ(L"msctls_statusbar32", name);
        const uint32_t style = static_cast<uint32_t>(GetWindowLongW(bar.handle, GWL_STYLE));
        EXPECT_EQ(row.grip, (style & SBARS_SIZEGRIP) != 0);
        // CCS_BOTTOM is made of two bits, so the masked value is compared instead of being tested
        // for non-zero.
        EXPECT_EQ(static_cast<uint32_t>(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | CCS_BOTTOM),
                  style & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | CCS_BOTTOM));
        EXPECT_EQ(2, bar.dockKind);
        ASSERT_EQ(1, parent.dockedChildren.GetCount());
        EXPECT_EQ(&bar, parent.dockedChildren[0]);
        EXPECT_TRUE(SendMessageW(bar.handle, SB_ISSIMPLE, 0, 0)) << "one simple text field at first";
    }
}

// GetText answers 1 when the text was copied, the negated length when the buffer cannot hold it,
// and 0 for a null buffer.
TEST(StatusBar, GetTextAnswersTheLengthWhenTheBufferIsShort)
{
    BarParent parent;
    ASSERT_TRUE(CreateParent(parent, L"TQTestStatusText"));
    TQWin32StatusBar bar(Instance());
    TQWin32WindowCreateInfo info;
    info.parent = &parent;
    ASSERT_TRUE(bar.CreateAndShow(&info));
    // Right edges of the parts in client pixels; -1 stretches the last part to the end of the bar.
    // Setting parts also ends the simple mode the bar starts in.
    const int32_t edges[] = {100, 200, -1};
    EXPECT_NE(0, bar.SetParts(3, edges));
    EXPECT_FALSE(SendMessageW(bar.handle, SB_ISSIMPLE, 0, 0));
    EXPECT_EQ(3, SendMessageW(bar.handle, SB_GETPARTS, 0, 0));
    bar.SetTextW(L"twelve chars", 1, 0);
    // A narrow Shift-JIS text comes back as the same characters.
    bar.SetText("倍率 100%", 2, SBT_NOBORDERS);

    struct Row {
        int32_t part;
        int32_t bufferSize;
        int32_t result;
        const WCHAR* text;  // null: the buffer stays untouched
    };
    // The size counts the terminator. "twelve chars" has 12 characters, so 10 and 12 both answer
    // -12 and 13 is the first size that fits. Part 0 was never given a text and still succeeds
    // with an empty string, which differs from the 0 of a failed call.
    const Row rows[] = {
        {1, 10, -12, nullptr},
        {1, 12, -12, nullptr},
        {1, 13, 1, L"twelve chars"},
        {2, 16, 1, L"倍率 100%"},
        {0, 4, 1, L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bufferSize);
        WCHAR buffer[32];
        // The fill character would reveal even a partial copy or a lone terminator written into a
        // buffer that is too short.
        for (WCHAR& c : buffer) c = L'#';
        EXPECT_EQ(row.result, bar.GetText(buffer, row.bufferSize, row.part));
        if (row.text) {
            EXPECT_STREQ(row.text, buffer);
        } else {
            for (WCHAR c : buffer) ASSERT_EQ(L'#', c) << "untouched";
        }
    }
    // The message returns the length in the low word and the drawing type in the high word, so
    // this shows that the type passed to SetText reached the control.
    EXPECT_EQ(SBT_NOBORDERS, HIWORD(SendMessageW(bar.handle, SB_GETTEXTLENGTHW, 2, 0)) & SBT_NOBORDERS);
    // A null buffer answers 0 and not -12, although the size of 10 would be too short as well.
    EXPECT_EQ(0, bar.GetText(nullptr, 10, 1));
}

// ---------------------------------------------------------------------------
// Tab bar
// ---------------------------------------------------------------------------

TEST(TabBar, DeletingTheFocusedLastTabMovesTheFocusBack)
{
    BarParent parent;
    ASSERT_TRUE(CreateParent(parent, L"TQTestTabDelete"));
    struct Row {
        const char* name;
        int32_t focus;      // before
        int32_t deleted;
        int32_t count;      // after
        int32_t focusAfter;
    };
    // With three tabs the valid indices are 0 to 2. Deleting 2 while it has the focus must move
    // the focus to 1, the new last tab; -1 and 3 lie just outside and must change neither count
    // nor focus.
    const Row rows[] = {
        {"the focused last tab of three", 2, 2, 2, 1},
        {"an index below 0", 1, -1, 3, 1},
        {"an index past the tabs", 1, 3, 3, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TQWin32TabBar bar(Instance());
        TQWin32TabBarCreateInfo info;
        info.parent = &parent;
        info.dockKind = 1;
        ASSERT_TRUE(bar.CreateAndShow(&info));
        AddTab(bar.handle, 0, L"ブラシ");
        AddTab(bar.handle, 1, L"色");
        AddTab(bar.handle, 2, L"レイヤー");
        SendMessageW(bar.handle, TCM_SETCURFOCUS, static_cast<WPARAM>(row.focus), 0);
        // Makes sure the starting focus really took hold, as the check after the deletion would
        // otherwise prove nothing.
        ASSERT_EQ(row.focus, SendMessageW(bar.handle, TCM_GETCURFOCUS, 0, 0));
        bar.DeleteTab(row.deleted);
        EXPECT_EQ(row.count, SendMessageW(bar.handle, TCM_GETITEMCOUNT, 0, 0));
        EXPECT_EQ(row.focusAfter, SendMessageW(bar.handle, TCM_GETCURFOCUS, 0, 0));
        DestroyWindow(bar.handle);
    }
}

TEST(TabBar, PlacesItselfAtItsEdgeAndFindsTheTabUnderTheCursor)
{
    BarParent parent;
    ASSERT_TRUE(CreateParent(parent, L"TQTestTabPlace", WS_OVERLAPPEDWINDOW, RECT{100, 100, 500, 400}));
    RECT client;
    GetClientRect(parent.handle, &client);

    TQWin32TabBar bottom(Instance());
    TQWin32TabBarCreateInfo info;
    info.parent = &parent;
    info.dockKind = 2;
    // A height of 14 gives this bar a font of its own. The same info is used again below with
    // height 0, for which the bar makes none and its font stays null.
    info.fontHeight = 14;
    ASSERT_TRUE(bottom.CreateAndShow(&info));
    AddTab(bottom.handle, 0, L"一");
    AddTab(bottom.handle, 1, L"二");
    TQWin32TabBar top(Instance());
    info.dockKind = 1;
    info.fontHeight = 0;
    ASSERT_TRUE(top.CreateAndShow(&info));
    AddTab(top.handle, 0, L"上");
    // Measured only after both bars exist and have their tabs, so the rectangles below come from
    // one finished layout.
    parent.Relayout();

    EXPECT_GT(bottom.stripHeight, 0);
    const RECT bottomRect = RectInParent(bottom.handle);
    EXPECT_EQ(client.bottom, bottomRect.bottom) << "flush with the parent's bottom edge";
    EXPECT_EQ(bottom.stripHeight, bottomRect.bottom - bottomRect.top);
    EXPECT_EQ(0, bottomRect.left);
    EXPECT_EQ(client.right, bottomRect.right);
    const RECT topRect = RectInParent(top.handle);
    EXPECT_EQ(0, topRect.top);
    EXPECT_EQ(top.stripHeight, topRect.bottom - topRect.top);

    // The font of the given height is the bar's.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(bottom.handle, WM_GETFONT, 0, 0));
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(bottom.font, font);
    LOGFONTW logFont = {};
    GetObjectW(font, sizeof(logFont), &logFont);
    // A negative lfHeight asks for the height of the characters, without the internal leading a
    // positive cell height would include.
    EXPECT_EQ(-14, logFont.lfHeight);
    EXPECT_EQ(nullptr, top.font);

    // Hit-testing by the cursor, tab rectangles' edges included.
    RECT second;
    // The rectangle is in the tab control's client coordinates, which is why each point goes
    // through ClientToScreen before the cursor is moved there.
    ASSERT_TRUE(SendMessageW(bottom.handle, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
    POINT saved;
    // The test moves the real mouse cursor and puts it back at the end.
    GetCursorPos(&saved);
    struct Row {
        POINT point;
        int32_t tab;
    };
    // The second point is the lower right corner itself. PtInRect would count it as outside, but
    // the bar must still answer tab 1. The third lies 30 pixels past the last tab and must answer
    // -1.
    const Row rows[] = {
        {{(second.left + second.right) / 2, (second.top + second.bottom) / 2}, 1},
        {{second.right, second.bottom}, 1},
        {{second.right + 30, (second.top + second.bottom) / 2}, -1},
    };
    for (const Row& row : rows) {
        POINT screen = row.point;
        ClientToScreen(bottom.handle, &screen);
        // The display may still report an earlier warp, even between two
        // readings: take the answer only when the cursor stood at this point
        // both before and after the hit test.
        int32_t tab = -2;
        // The cursor is set anew on each try. The starting value of -2 is neither a tab nor the -1
        // for no tab, so it cannot pass for an answer.
        ASSERT_TRUE(PumpUntil([&] {
            SetCursorPos(screen.x, screen.y);
            POINT before, after;
            GetCursorPos(&before);
            const int32_t found = bottom.GetTabAtCursor();
            GetCursorPos(&after);
            const bool still = before.x == screen.x && before.y == screen.y && after.x == screen.x &&
                               after.y == screen.y;
            if (still) tab = found;
            return still;
        }));
        EXPECT_EQ(row.tab, tab) << row.point.x << "," << row.point.y;
    }
    SetCursorPos(saved.x, saved.y);
}

// ---------------------------------------------------------------------------
// Docking and clean-up
// ---------------------------------------------------------------------------

TEST(Bars, FrameClientLiesBetweenTheBarsWhateverTheOrder)
{
    struct Row {
        const char* name;
        bool statusFirst;
    };
    // The tool bar and the status bar take opposite edges, so the order of their creation must not
    // change the result.
    const Row rows[] = {{"tool bar first", false}, {"status bar first", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TQWin32MDIWindow frame(Instance());
        TQWin32MDIWindowCreateInfo info;
        info.className.Assign(L"TQTestBarsFrame");
        info.frameMenuResource = MAKEINTRESOURCEA(IDM_TEST_FRAME);
        info.documentMenuResource = MAKEINTRESOURCEA(IDM_TEST_DOCUMENT);
        info.showCommand = SW_SHOWNOACTIVATE;
        ASSERT_TRUE(frame.CreateAndShow(&info));
        TQWin32ToolBar tools(Instance());
        TQWin32StatusBar status(Instance());
        TQWin32ToolBarCreateInfo toolInfo = MakeToolInfo(&frame);
        TQWin32WindowCreateInfo statusInfo;
        statusInfo.parent = &frame;
        if (row.statusFirst) {
            ASSERT_TRUE(status.CreateAndShow(&statusInfo));
        }
        ASSERT_TRUE(tools.CreateAndShow(&toolInfo));
        if (!row.statusFirst) {
            ASSERT_TRUE(status.CreateAndShow(&statusInfo));
        }
        frame.Relayout();

        RECT client;
        GetClientRect(frame.handle, &client);
        const RECT toolRect = RectInParent(tools.handle);
        const RECT statusRect = RectInParent(status.handle);
        // The frame's control member is the MDI client window, which has to fill what the bars
        // leave free.
        const RECT mdiRect = RectInParent(frame.control);
        EXPECT_EQ(0, toolRect.top);
        EXPECT_GT(toolRect.bottom, 0);
        EXPECT_EQ(client.bottom, statusRect.bottom);
        EXPECT_EQ(toolRect.bottom, mdiRect.top);
        EXPECT_EQ(statusRect.top, mdiRect.bottom);
        EXPECT_EQ(0, mdiRect.left);
        EXPECT_EQ(client.right, mdiRect.right);

        // A resize of the frame lays everything out again.
        SetWindowPos(frame.handle, nullptr, 0, 0, 700, 520, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // No Relayout call comes before these checks: SetWindowPos sends the size messages before
        // it returns, and the frame must lay out its children from them.
        GetClientRect(frame.handle, &client);
        EXPECT_EQ(client.right, RectInParent(frame.control).right);
        EXPECT_EQ(RectInParent(status.handle).top, RectInParent(frame.control).bottom);
        EXPECT_EQ(client.right, RectInParent(status.handle).right);
        // Destroys the child windows too, while the bar objects declared after the frame still
        // exist to handle it.
        DestroyWindow(frame.handle);
        DrainQuit();
    }
}

TEST(Bars, DestroyedBarsLeaveTheDockAndFreeTheirResources)
{
    BarParent parent;
    ASSERT_TRUE(CreateParent(parent, L"TQTestBarsCleanUp"));
    TQWin32ToolBar tools(Instance());
    TQWin32ToolBarCreateInfo toolInfo = MakeToolInfo(&parent);
    ASSERT_TRUE(tools.CreateAndShow(&toolInfo));
    TQWin32TabBar tabs(Instance());
    TQWin32TabBarCreateInfo tabInfo;
    tabInfo.parent = &parent;
    tabInfo.dockKind = 1;
    tabInfo.fontHeight = 12;
    ASSERT_TRUE(tabs.CreateAndShow(&tabInfo));
    ASSERT_EQ(2, parent.dockedChildren.GetCount());
    // Child numbers start at 1000 and rise with each docked bar.
    EXPECT_EQ(1000, tools.childNumber);
    EXPECT_EQ(1001, tabs.childNumber);
    EXPECT_EQ(tools.handle, GetDlgItem(parent.handle, 1000)) << "the child number is the control id";

    // Copied first, because the bar's own member cannot be relied on once the window is gone.
    HWND tabHandle = tabs.handle;
    DestroyWindow(tabHandle);
    EXPECT_EQ(1, parent.dockedChildren.GetCount());
    EXPECT_EQ(nullptr, tabs.font);
    // A null previousProc shows that the bar no longer holds the control's original window
    // procedure.
    EXPECT_EQ(nullptr, tabs.previousProc);
    EXPECT_EQ(nullptr, TQWin32Window::FromHandle(tabHandle));
    // After 1000 and 1001 the next number would be 1002; destroying the bar that held 1001 makes
    // it available again.
    EXPECT_EQ(1001, parent.nextChildNumber) << "the last number goes back";

    DestroyWindow(tools.handle);
    EXPECT_EQ(0, parent.dockedChildren.GetCount());
    EXPECT_EQ(nullptr, tools.imageList);
}

// Here the C++ object goes first and the window stays, the reverse of the test above. The control
// must then work without calling into the destroyed object.
TEST(Bars, ControlOutlivingItsBarWorksOn)
{
    BarParent parent;
    ASSERT_TRUE(CreateParent(parent, L"TQTestBarsOutlive"));
    HWND control;
    {
        TQWin32StatusBar bar(Instance());
        TQWin32WindowCreateInfo info;
        info.parent = &parent;
        ASSERT_TRUE(bar.CreateAndShow(&info));
        // Taken out of the inner block, as the bar object is gone when the handle is used.
        control = bar.handle;
        const int32_t edges[] = {-1};
        bar.SetParts(1, edges);
        bar.SetTextW(L"残る", 0, 0);
        WCHAR before[16] = {};
        EXPECT_EQ(1, bar.GetText(before, 16, 0));
        EXPECT_STREQ(L"残る", before);
    }
    ASSERT_TRUE(IsWindow(control));
    // The destructor must also undock the bar, or the parent's next layout would use a dangling
    // pointer.
    EXPECT_EQ(0, parent.dockedChildren.GetCount());
    EXPECT_EQ(nullptr, TQWin32Window::FromHandle(control));
    // The control answers with its own procedure again.
    EXPECT_NE(reinterpret_cast<LONG_PTR>(nullptr), GetWindowLongPtrW(control, GWLP_WNDPROC));
    // The text belongs to the control and must survive the object. SB_GETTEXTW takes no buffer
    // size, so the buffer has to be large enough by itself; the text has two characters.
    WCHAR text[16] = {};
    SendMessageW(control, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(L"残る", text);
    EXPECT_TRUE(SendMessageW(control, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L"まだ")));
    DestroyWindow(control);

    // A tool bar's image list is taken from the control before it goes.
    HWND toolControl;
    {
        TQWin32ToolBar tools(Instance());
        TQWin32ToolBarCreateInfo info = MakeToolInfo(&parent);
        ASSERT_TRUE(tools.CreateAndShow(&info));
        toolControl = tools.handle;
    }
    ASSERT_TRUE(IsWindow(toolControl));
    // The list goes with the bar object, so the control must not keep a handle to it.
    EXPECT_EQ(nullptr, reinterpret_cast<HIMAGELIST>(SendMessageW(toolControl, TB_GETIMAGELIST, 0, 0)));
    // Forces a paint at once, so that a control still drawing with a freed list would show up
    // here.
    RedrawWindow(toolControl, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    DestroyWindow(toolControl);
}

// ---------------------------------------------------------------------------
// The whole frame
// ---------------------------------------------------------------------------

TEST(Bars, FrameWithClientToolBarTabBarAndStatusBar)
{
    TQWin32MDIWindow frame(Instance());
    TQWin32MDIWindowCreateInfo info;
    info.className.Assign(L"TQTestWholeFrame");
    info.title.Assign(L"てくお２ フレーム");
    info.frameMenuResource = MAKEINTRESOURCEA(IDM_TEST_FRAME);
    info.documentMenuResource = MAKEINTRESOURCEA(IDM_TEST_DOCUMENT);
    info.rect = RECT{40, 40, 840, 600};
    ASSERT_TRUE(frame.CreateAndShow(&info));

    // Eleven entries with two separators make nine buttons, which use images 0 to 8 of the 20 in
    // the strip: 503, behind the first separator, takes image 3.
    const int32_t ids[] = {500, 501, 502, 0, 503, 504, 505, 506, 0, 507, 508};
    TQWin32ToolBar tools(Instance());
    TQWin32ToolBarCreateInfo toolInfo = MakeToolInfo(&frame, 20, 11, ids);
    ASSERT_TRUE(tools.CreateAndShow(&toolInfo));
    // TB_CHECKBUTTON takes the command id, unlike TB_GETBUTTON, which takes a position.
    SendMessageW(tools.handle, TB_CHECKBUTTON, 501, TRUE);

    TQWin32StatusBar status(Instance());
    TQWin32WindowCreateInfo statusInfo;
    statusInfo.parent = &frame;
    ASSERT_TRUE(status.CreateAndShow(&statusInfo));
    // Five parts: 0 to 200, 200 to 320, 320 to 440, 440 to 560, and the rest of the bar.
    const int32_t edges[] = {200, 320, 440, 560, -1};
    status.SetParts(5, edges);
    status.SetText("準備完了", 0, 0);
    status.SetText("X: 120 Y: 45", 1, 0);
    status.SetText("100%", 2, 0);
    status.SetText("640 x 480", 3, 0);
    status.SetTextW(L"レイヤー 1", 4, 0);

    TQWin32TabBar tabs(Instance());
    TQWin32TabBarCreateInfo tabInfo;
    tabInfo.parent = &frame;
    // The tab bar shares the bottom edge with the status bar, which was created before it. The
    // status bar keeps the outermost place and the tabs lie above it, as the checks below expect.
    tabInfo.dockKind = 2;
    tabInfo.fontHeight = 12;
    ASSERT_TRUE(tabs.CreateAndShow(&tabInfo));
    AddTab(tabs.handle, 0, L"ブラシ");
    AddTab(tabs.handle, 1, L"カラー");
    AddTab(tabs.handle, 2, L"レイヤー");
    SendMessageW(tabs.handle, TCM_SETCURSEL, 1, 0);
    frame.Relayout();

    // The info and its window are allocated on the heap, handed to CreateDocument and not deleted
    // by this test.
    TQWin32MDIDocumentCreateInfo* first = new TQWin32MDIDocumentCreateInfo();
    first->window = new TQWin32Window(Instance());
    first->title.Assign(L"無題1");
    first->x = 10;
    first->y = 40;
    first->width = 320;
    first->height = 200;
    ASSERT_NE(nullptr, frame.CreateDocument(first));
    TQWin32MDIDocumentCreateInfo* second = new TQWin32MDIDocumentCreateInfo();
    second->window = new TQWin32Window(Instance());
    second->title.Assign(L"無題2");
    second->x = 180;
    second->y = 120;
    second->width = 320;
    second->height = 200;
    ASSERT_NE(nullptr, frame.CreateDocument(second));
    UpdateWindow(frame.handle);

    // Top to bottom: tool bar, MDI client, tab bar, status bar.
    RECT client;
    GetClientRect(frame.handle, &client);
    const RECT toolRect = RectInParent(tools.handle);
    const RECT mdiRect = RectInParent(frame.control);
    const RECT tabRect = RectInParent(tabs.handle);
    const RECT statusRect = RectInParent(status.handle);
    EXPECT_EQ(0, toolRect.top);
    EXPECT_EQ(toolRect.bottom, mdiRect.top);
    EXPECT_EQ(mdiRect.bottom, tabRect.top);
    EXPECT_EQ(tabRect.bottom, statusRect.top);
    EXPECT_EQ(client.bottom, statusRect.bottom);
    // With documents open, the frame must show the document menu in place of the frame menu.
    EXPECT_EQ(frame.documentMenu, GetMenu(frame.handle));

    // TQ_HOLD_WINDOWS_MS keeps the frame on the screen for a screenshot.
    const char* hold = getenv("TQ_HOLD_WINDOWS_MS");
    // atoi gives 0 for text that is no number, so an unset, empty or unreadable value skips the
    // wait.
    if (hold && atoi(hold) > 0) {
        const DWORD until = GetTickCount() + static_cast<DWORD>(atoi(hold));
        // The signed difference stays right when the tick count wraps: with until at 100 and the
        // clock still 100 ticks before the wrap, it is -200 and the wait goes on. The limit is a
        // second longer than the hold, so the condition normally ends the wait: 5000 gets a limit
        // of 6000.
        PumpUntil([until] { return static_cast<int32_t>(GetTickCount() - until) >= 0; }, atoi(hold) + 1000);
    }

    // The documents are closed while the frame still exists, and the result shows that none of
    // them refused.
    EXPECT_TRUE(frame.CloseAllDocuments());
    DestroyWindow(frame.handle);
    DrainQuit();
}
