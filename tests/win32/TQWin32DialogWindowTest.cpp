// Tests of the dialog window, the dialog sheets, the colour table and the
// dialog item base (binding, layout rule, events, focus return).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TQWin32DialogTestSupport.h"
#include "TQWin32FrameTestResources.h"
#include "win32/TQWin32DialogColors.h"
#include "win32/TQWin32DialogSheetWindow.h"
#include "win32/TQWin32MDIWindow.h"
#include "win32/TQWin32TabBar.h"

#include <commctrl.h>

using namespace tqdialogtest;
using tqwin32test::DrainQuit;
using tqwin32test::PumpMessages;
using tqwin32test::TimerScript;
using tqwin32test::Watchdog;

namespace {

// Fixture for the tests that create real windows. They share two pieces of state that outlive a
// test body, the global main-window pointer and the thread's message queue, and TearDown resets
// both. The pure calculations (placement, colour conversion, layout table) use plain TEST because
// they touch neither.
class DialogTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The test windows are locals of the test body and are gone by now, so the global would
        // point at a dead object. A failed ASSERT also leaves the body early, past the test's own
        // reset.
        TQWin32MainWindow = nullptr;
        // A WM_QUIT left in the queue would end the next test's message loop as soon as it starts.
        DrainQuit();
    }

    Watchdog watchdog;
};

// A bar docked at the top of its parent, 24 pixels high.
class TopBar : public TQWin32Window {
public:
    TopBar() : TQWin32Window(Instance()) {}
    // The window may already be gone, because destroying a parent destroys its child windows too.
    // Windows can also reuse a handle value, so IsWindow alone does not prove ownership;
    // FromHandle has to lead back to this object before DestroyWindow is called.
    ~TopBar() override
    {
        if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
    }
    // Creates the bar and then enters it in the owner's docked list. The caller still has to call
    // Relayout on the owner before the page and the minimum size take the bar into account.
    bool Make(TQWin32Window* owner)
    {
        TQWin32WindowCreateInfo info;
        info.parent = owner;
        info.style = WS_CHILD | WS_VISIBLE;
        // The width of 50 is a placeholder: FitToParent replaces it with the parent's client
        // width. The height of 24 stays.
        info.rect = RECT{0, 0, 50, kHeight};
        info.dockKind = 1;
        if (!CreateAndShow(&info)) return false;
        // Added after creation has succeeded, so a bar that failed to come up takes no room in the
        // owner's layout.
        owner->dockedChildren.Add(this);
        return true;
    }
    void FitToParent(WPARAM, LPARAM) override
    {
        RECT client;
        GetClientRect(parent->handle, &client);
        // Pinned to the top left at a fixed height, so the space taken from the page is kHeight
        // whatever the width of the parent.
        MoveWindow(handle, 0, 0, client.right, kHeight, TRUE);
    }
    static constexpr int32_t kHeight = 24;
};

// Screen coordinates, frame included. Compare the result with ClientToScreen points, not with
// client rectangles.
RECT WindowRectOf(HWND hwnd)
{
    RECT rect;
    GetWindowRect(hwnd, &rect);
    return rect;
}

// A client rectangle starts at (0, 0), so the tests read right and bottom directly as width and
// height.
RECT ClientRectOf(HWND hwnd)
{
    RECT rect;
    GetClientRect(hwnd, &rect);
    return rect;
}

// A control's rectangle in its dialog's client coordinates.
RECT RectInParent(HWND control)
{
    RECT rect = WindowRectOf(control);
    // A RECT is laid out as two POINTs, (left, top) and (right, bottom), hence the cast and the
    // count of 2. The null source window means screen coordinates. Given a dialog page instead of
    // a control, the result is the page's place in its frame's client area.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// RECT has no comparison of its own. Argument-dependent lookup from inside the gtest templates
// does not find an operator in an unnamed namespace, so the tests write EXPECT_TRUE(a == b)
// instead of EXPECT_EQ and add RectText for a readable failure.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string RectText(const RECT& r)
{
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "}";
}

} // namespace

// ---------------------------------------------------------------------------
// Placement maths
// ---------------------------------------------------------------------------

TEST(DialogPlacement, GridOfTheAnchorClientArea)
{
    // Anchor client area at (100, 50), 400 x 300; frame 200 x 100.
    struct Case {
        // The grid is numbered row by row: the column is placement % 3 and the row placement / 3,
        // standing for none, half or all of the free space. Placement 5 with a 200 x 100 frame is
        // column 2, row 1: x = 100 + (400 - 200) = 300 and y = 50 + (300 - 100) / 2 = 150.
        int32_t placement;
        int32_t frameWidth;
        int32_t frameHeight;
        int32_t x;
        int32_t y;
    };
    const Case cases[] = {
        {0, 200, 100, 100, 50},  {1, 200, 100, 200, 50},  {2, 200, 100, 300, 50},
        {3, 200, 100, 100, 150}, {4, 200, 100, 200, 150}, {5, 200, 100, 300, 150},
        {6, 200, 100, 100, 250}, {7, 200, 100, 200, 250}, {8, 200, 100, 300, 250},
        // A frame larger than its anchor lands partly above and left of it
        // (division toward zero: -101 / 2 = -50).
        {4, 501, 400, 50, 0},    {8, 501, 400, -1, -50},  {0, 501, 400, 100, 50},
    };
    for (const Case& c : cases) {
        // A start value that no case expects, so a call that returns true without writing the
        // position still fails.
        POINT position = {-999, -999};
        ASSERT_TRUE(ComputeDialogPlacement(c.placement, POINT{100, 50}, 400, 300, c.frameWidth, c.frameHeight,
                                           &position))
            << c.placement;
        EXPECT_EQ(position.x, c.x) << "placement " << c.placement << " frame " << c.frameWidth;
        EXPECT_EQ(position.y, c.y) << "placement " << c.placement << " frame " << c.frameWidth;
    }
    // -1 and 9 are the neighbours of the valid range 0 to 8. Both are refused, and the caller's
    // point keeps its old value.
    POINT untouched = {7, 7};
    EXPECT_FALSE(ComputeDialogPlacement(-1, POINT{0, 0}, 10, 10, 5, 5, &untouched));
    EXPECT_FALSE(ComputeDialogPlacement(9, POINT{0, 0}, 10, 10, 5, 5, &untouched));
    EXPECT_EQ(untouched.x, 7);
}

// ---------------------------------------------------------------------------
// Colour table
// ---------------------------------------------------------------------------

TEST(DialogColors, ConversionsGiveTheKnownValues)
{
    // The packed value holds the hue in degrees in bits 0 to 8, the saturation from bit 9 and the
    // value from bit 17. The hue needs nine bits because it goes beyond 255, as magenta's 300
    // shows, hence the 0x1FF mask below. Grey 0x808080 has hue and saturation 0, which leaves just
    // 128 << 17.
    EXPECT_EQ(RGBToHSV(0x00FF0000), 0u | (255u << 9) | (255u << 17));
    EXPECT_EQ(RGBToHSV(0x00808080), 128u << 17);
    EXPECT_EQ(RGBToHSV(0x00FF00FF) & 0x1FF, 300u);
    EXPECT_EQ(RGBToHSV(0x000000FF) & 0x1FF, 240u);
    EXPECT_EQ(RGBToHSV(0xAAFF0000), RGBToHSV(0x00FF0000));  // alpha ignored
    EXPECT_EQ(RGBToHSV(0), 0u);
    // The result is 0xAARRGGBB with alpha set to FF. Without saturation the three channels equal
    // the value, so 200 gives C8 three times.
    EXPECT_EQ(HSVToRGB(0, 0, 200), 0xFFC8C8C8u);
    EXPECT_EQ(HSVToRGB(120, 255, 255), 0xFF00FF00u);
    EXPECT_EQ(HSVToRGB(240, 255, 255), 0xFF0000FFu);
    EXPECT_EQ(HSVToRGB(60, 255, 255), 0xFFFFFF00u);
}

namespace {

// System colours for the two branches of the tint rule: button highlight
// white (saturation 0) or a strong orange (saturation above 50).
DWORD GreySystemColor(int32_t index)
{
    // RGB() builds a COLORREF with red in the lowest byte, while the colour table keeps red above
    // green and blue. RGB(0x00, 0x78, 0xD7) therefore has to appear in the table as 0xFF0078D7.
    switch (index) {
    case COLOR_BTNFACE: return RGB(0xF0, 0xF0, 0xF0);
    case COLOR_HIGHLIGHT: return RGB(0x00, 0x78, 0xD7);
    case COLOR_3DLIGHT: return RGB(0xE3, 0xE3, 0xE3);
    case COLOR_BTNSHADOW: return RGB(0xA0, 0xA0, 0xA0);
    case COLOR_BTNHIGHLIGHT: return RGB(0xFF, 0xFF, 0xFF);
    case COLOR_3DDKSHADOW: return RGB(0x69, 0x69, 0x69);
    case COLOR_BTNTEXT: return RGB(0x00, 0x00, 0x00);
    // One step off white on purpose in the blue channel: it tells this entry from the button
    // highlight and shows a red and blue mix-up, which would give 0xFFFEFFFF instead of
    // 0xFFFFFFFE.
    case COLOR_HIGHLIGHTTEXT: return RGB(0xFF, 0xFF, 0xFE);
    default: return 0;
    }
}

// Differs from the grey set in the button highlight alone, so any change in the tints between the
// two sets comes from that one colour.
DWORD OrangeSystemColor(int32_t index)
{
    // Button highlight R 0xFF, G 0x80, B 0x00: S = 255, V = 255.
    if (index == COLOR_BTNHIGHLIGHT) return RGB(0xFF, 0x80, 0x00);
    return GreySystemColor(index);
}

} // namespace

// Entries 0 to 7 are the system colours in the order of the cases in GreySystemColor. From 8 on
// come six pairs, light then strong, one pair for each hue step of 60 degrees. Strong green is hue
// 120, so k = 2 and its index is 9 + 2 * 2 = 13.
TEST(DialogColors, TableFromSystemColoursBothTintBranches)
{
    uint32_t table[TQ_DIALOG_COLOR_COUNT] = {};
    FillDialogColors(table, GreySystemColor);
    const uint32_t expectedFirst[8] = {0xFFF0F0F0, 0xFF0078D7, 0xFFE3E3E3, 0xFFA0A0A0,
                                       0xFFFFFFFF, 0xFF696969, 0xFF000000, 0xFFFFFFFE};
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(table[i], expectedFirst[i]) << i;
    // Saturation 0 (at most 50): light (60k, 127, 255), strong (60k, 255, 255).
    for (int32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(table[8 + 2 * k], HSVToRGB(60 * k, 127, 255)) << k;
        EXPECT_EQ(table[9 + 2 * k], HSVToRGB(60 * k, 255, 255)) << k;
    }
    EXPECT_EQ(table[9], 0xFFFF0000u);   // strong red
    EXPECT_EQ(table[13], 0xFF00FF00u);  // strong green

    // The same array is filled again without clearing it, so entries left over from the grey run
    // would fail the checks below.
    FillDialogColors(table, OrangeSystemColor);
    EXPECT_EQ(table[4], 0xFFFF8000u);
    // Saturation 255: light (60k, 127, 255), strong (60k, 127, 127).
    for (int32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(table[8 + 2 * k], HSVToRGB(60 * k, 127, 255)) << k;
        EXPECT_EQ(table[9 + 2 * k], HSVToRGB(60 * k, 127, 127)) << k;
    }
    EXPECT_EQ(table[9], HSVToRGB(0, 127, 127));
    // The grey run put pure red here. The orange highlight has to turn it into the darker tint,
    // which shows that the other branch was really taken.
    EXPECT_NE(table[9], 0xFFFF0000u);
}

// The table is shared by all dialogs of the process. The first dialog fills it from the current
// colour source, and later dialogs leave it as it is, even when the system colours have changed in
// between.
TEST_F(DialogTest, ColourTableIsFilledOnceByTheFirstDialog)
{
    // Dialogs of earlier tests may have filled the table already. Without forgetting it, the first
    // dialog here would not read the grey source.
    ForgetDialogColorTable();
    const TQSysColorSource previous = SetDialogSysColorSource(GreySystemColor);
    {
        RecordingDialog first;
        TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_PLAIN, false, 0, nullptr);
        ASSERT_TRUE(first.CreateAndShow(&info));
    }
    // Entry 4 is the button highlight: white from the grey source. A refill by the second dialog
    // would turn it into 0xFFFF8000.
    EXPECT_EQ(DialogColorTable[4], 0xFFFFFFFFu);
    const uint32_t strongRed = DialogColorTable[9];
    // The system colours change; the second dialog sees the same table.
    SetDialogSysColorSource(OrangeSystemColor);
    {
        RecordingDialog second;
        TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_PLAIN, false, 0, nullptr);
        ASSERT_TRUE(second.CreateAndShow(&info));
    }
    EXPECT_EQ(DialogColorTable[4], 0xFFFFFFFFu);
    EXPECT_EQ(DialogColorTable[9], strongRed);
    // The order matters: the former source goes back first, then the table is forgotten and filled
    // again. Filling before the source is restored would leave test colours in the table for the
    // tests that follow.
    SetDialogSysColorSource(previous);
    ForgetDialogColorTable();
    FillDialogColorTableOnce();
}

// ---------------------------------------------------------------------------
// Frame size, placement, resizable minimum
// ---------------------------------------------------------------------------

TEST_F(DialogTest, FrameIsExactlyLargeEnoughForTheDialog)
{
    // Caption and border sizes differ between a normal and a tool-window
    // caption; the client area equals the dialog either way.
    const uint32_t exStyles[] = {WS_EX_DLGMODALFRAME, WS_EX_TOOLWINDOW};
    for (uint32_t exStyle : exStyles) {
        RecordingDialog dialog;
        TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_PLAIN, false, 0, nullptr);
        // Assigned rather than or-ed in, so each round runs with exactly one of the two styles and
        // its own caption height.
        info.exStyle = exStyle;
        info.title.Assign(L"大きさ");
        ASSERT_TRUE(dialog.CreateAndShow(&info));
        const RECT dialogRect = WindowRectOf(dialog.dialogHandle);
        const RECT client = ClientRectOf(dialog.handle);
        // The child dialog's outer size has to equal the frame's client size, and the two origins
        // checked below have to meet. Together they show that no gap or clipped edge is left on
        // any side.
        EXPECT_EQ(client.right, dialogRect.right - dialogRect.left) << exStyle;
        EXPECT_EQ(client.bottom, dialogRect.bottom - dialogRect.top) << exStyle;
        POINT origin = {0, 0};
        ClientToScreen(dialog.handle, &origin);
        EXPECT_EQ(dialogRect.left, origin.x);
        EXPECT_EQ(dialogRect.top, origin.y);
        EXPECT_EQ(dialog.baseWidth, ClientRectOf(dialog.dialogHandle).right);
        // No sizing border, no maximize box.
        const LONG style = GetWindowLongW(dialog.handle, GWL_STYLE);
        EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
        EXPECT_EQ(dialog.clientWidth, client.right);
    }
}

TEST_F(DialogTest, PlacementCentresAndAlignsOnTheAnchor)
{
    EventWindow anchor;
    ASSERT_TRUE(anchor.Make());
    // Placement works from the anchor's client area, so the expected positions start from its
    // client origin on the screen and not from its window rectangle.
    POINT origin = {0, 0};
    ClientToScreen(anchor.handle, &origin);
    const RECT anchorClient = ClientRectOf(anchor.handle);

    RecordingDialog centred;
    TQWin32DialogWindowCreateInfo centre(IDD_DLGTEST_PLAIN, false, 0, nullptr);
    centre.placement = 4;
    centre.anchor = anchor.handle;
    ASSERT_TRUE(centred.CreateAndShow(&centre));
    RECT frame = WindowRectOf(centred.handle);
    // The free space is halved with the same integer division the placement uses, so an odd
    // remainder cannot make the expectation one pixel off.
    const int32_t freeWidth = anchorClient.right - (frame.right - frame.left);
    const int32_t freeHeight = anchorClient.bottom - (frame.bottom - frame.top);
    EXPECT_EQ(frame.left, origin.x + freeWidth / 2);
    EXPECT_EQ(frame.top, origin.y + freeHeight / 2);
    // The stored geometry follows the programmatic move.
    EXPECT_EQ(centred.windowRect.left, frame.left);

    // Placement 8 with the parent as the anchor: bottom-right corners meet.
    RecordingDialog corner;
    TQWin32DialogWindowCreateInfo bottomRight(IDD_DLGTEST_PLAIN, false, 0, nullptr);
    bottomRight.placement = 8;
    // No anchor is set here, so the parent takes its place.
    bottomRight.parent = &anchor;
    ASSERT_TRUE(corner.CreateAndShow(&bottomRight));
    frame = WindowRectOf(corner.handle);
    EXPECT_EQ(frame.right, origin.x + anchorClient.right);
    EXPECT_EQ(frame.bottom, origin.y + anchorClient.bottom);
    corner.Close(true);
    centred.Close(true);
}

// A dialog centred on an anchor at the screen's right edge (a tool window
// there) stays inside the work area, and so does one at the bottom edge.
TEST_F(DialogTest, PlacementStaysInsideTheWorkArea)
{
    // The work area leaves out the taskbar and need not start at (0, 0), so the anchor rectangles
    // are built from its edges and not from the screen size.
    RECT work = {0, 0, 0, 0};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EventWindow anchor;
    ASSERT_TRUE(anchor.Make());
    const struct {
        const char* where;
        RECT rect;
    } cases[] = {
        {"right edge", {work.right - 60, work.top + 100, work.right, work.top + 300}},
        {"bottom right corner", {work.right - 60, work.bottom - 40, work.right, work.bottom}},
        {"left edge", {work.left, work.top + 100, work.left + 60, work.top + 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        SetWindowPos(anchor.handle, nullptr, c.rect.left, c.rect.top, c.rect.right - c.rect.left,
                     c.rect.bottom - c.rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
        RecordingDialog dialog;
        TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_PLAIN, false, 0, nullptr);
        // Plain centring would leave the work area in these cases. On a 60 pixel wide client area
        // at the right edge, a 200 pixel frame would start 130 pixels left of the edge and reach
        // 70 pixels past it.
        info.placement = 4;
        info.anchor = anchor.handle;
        ASSERT_TRUE(dialog.CreateAndShow(&info));
        const RECT frame = WindowRectOf(dialog.handle);
        // A precondition of the test: if the dialog fitted inside the anchor's width, centring
        // alone would keep it in the work area and the checks below would show nothing.
        ASSERT_LT(c.rect.right - c.rect.left, frame.right - frame.left) << "the dialog is wider than its anchor";
        EXPECT_GE(frame.left, work.left);
        EXPECT_LE(frame.right, work.right);
        EXPECT_GE(frame.top, work.top);
        EXPECT_LE(frame.bottom, work.bottom);
        dialog.Close(true);
    }
}

TEST_F(DialogTest, ResizableMinimumIncludesTheDockedBars)
{
    RecordingDialog dialog;
    TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_LAYOUT, false, 0, nullptr);
    info.resizable = true;
    // The flag and the style are set separately: resizable selects the dialog's own sizing rules,
    // while WS_THICKFRAME gives the window the border the user drags.
    info.style |= WS_THICKFRAME;
    // For a resizable dialog this gives the size of the client area: 450 - 50 = 400 is the page
    // width checked below, and 350 - 50 = 300 the height from which the bars are taken.
    info.rect = RECT{50, 50, 450, 350};
    ASSERT_TRUE(dialog.CreateAndShow(&info));
    EXPECT_NE(GetWindowLongW(dialog.handle, GWL_STYLE) & WS_THICKFRAME, 0);
    EXPECT_EQ(dialog.minWidth, dialog.baseWidth);
    EXPECT_EQ(dialog.minHeight, dialog.baseHeight);
    // The dialog takes the whole client area from the start.
    EXPECT_EQ(RectInParent(dialog.dialogHandle).right, 400);

    // A bar at the top and the framework's tab bar at the bottom.
    TopBar bar;
    ASSERT_TRUE(bar.Make(&dialog));
    TQWin32TabBar tabs(Instance());
    TQWin32TabBarCreateInfo tabInfo;
    tabInfo.parent = &dialog;
    tabInfo.dockKind = 2;
    ASSERT_TRUE(tabs.CreateAndShow(&tabInfo));
    TCITEMW tab = {};
    tab.mask = TCIF_TEXT;
    tab.pszText = const_cast<LPWSTR>(L"ブラシ");
    // The tab goes in before Relayout, and stripHeight is read after it, so the height used in the
    // sums below belongs to the layout being checked.
    SendMessageW(tabs.handle, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&tab));
    // Relayout makes the dialog count its docked bars again and raise its minimum size. A plain
    // resize does not do this, as the end of the test shows.
    dialog.Relayout();
    ASSERT_GT(tabs.stripHeight, 0);
    const int32_t bars = TopBar::kHeight + tabs.stripHeight;
    EXPECT_EQ(dialog.minWidth, dialog.baseWidth);
    EXPECT_EQ(dialog.minHeight, dialog.baseHeight + bars);
    // The bars and the page share the 300 pixel client height. With a strip of 20 pixels, for
    // example, the page would run from 24 to 280.
    const RECT page = RectInParent(dialog.dialogHandle);
    EXPECT_EQ(page.top, TopBar::kHeight);
    EXPECT_EQ(page.bottom, 300 - tabs.stripHeight);
    EXPECT_EQ(page.right, 400);

    // A drag to a smaller size stops at the base size plus the bars.
    RECT proposed = WindowRectOf(dialog.handle);
    proposed.right = proposed.left + 50;
    proposed.bottom = proposed.top + 40;
    // WM_SIZING passes the proposed window rectangle by pointer and the window corrects it in
    // place, so the result is read back from the same variable. It includes the frame, hence the
    // nonClient sizes taken off before the comparison with the client limits.
    SendMessageW(dialog.handle, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&proposed));
    EXPECT_EQ((proposed.right - proposed.left) - dialog.nonClientWidth, dialog.baseWidth);
    EXPECT_EQ((proposed.bottom - proposed.top) - dialog.nonClientHeight, dialog.baseHeight + bars);
    // An ordinary size change (not a relayout) leaves the limits alone.
    SetWindowPos(dialog.handle, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(dialog.minHeight, dialog.baseHeight + bars);
    EXPECT_EQ(RectInParent(dialog.dialogHandle).bottom, dialog.clientHeight - tabs.stripHeight);
    dialog.Close(true);
}

// ---------------------------------------------------------------------------
// Modal runs
// ---------------------------------------------------------------------------

namespace {

// A main window whose loop records the keep-menus argument.
class LoopWindow : public EventWindow {
public:
    // Notes the argument and then runs the real loop, so the modal tests still go through the
    // framework's own message handling.
    int32_t RunMessageLoop(bool keepMenus) override
    {
        keepMenusArguments.push_back(keepMenus);
        return TQWin32Window::RunMessageLoop(keepMenus);
    }
    std::vector<bool> keepMenusArguments;
};

} // namespace

TEST_F(DialogTest, ModalDisablesTheOwnerAndEnterTriggersTheDefaultButton)
{
    // Through the main window's loop, and through the dialog's own when
    // there is no main window: Enter reaches IsDialogMessageW either way.
    for (bool withMain : {true, false}) {
        SCOPED_TRACE(withMain ? "main window loop" : "own loop");
        LoopWindow owner;
        ASSERT_TRUE(owner.Make());
        // With a main window set, RunModal uses that window's loop and dialog list. Without one,
        // the dialog uses its own, although it still has an owner.
        TQWin32MainWindow = withMain ? &owner : nullptr;
        RecordingDialog dialog;
        TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_PLAIN, true, 0, nullptr);
        info.parent = &owner;
        info.title.Assign(L"モーダル");
        bool ownerDisabled = false;
        bool listed = false;
        // RunModal does not return before the dialog ends, so whatever holds only during the run
        // has to be noted from this callback and checked afterwards.
        TimerScript script([&](int32_t) {
            ownerDisabled = !IsWindowEnabled(owner.handle);
            listed = withMain ? owner.modelessDialogs.Find(&dialog) >= 0 : dialog.modelessDialogs.Find(&dialog) >= 0;
            HWND edit = dialog.Control(IDC_DLGTEST_EDIT);
            SetFocus(edit);
            // Posted, not sent: IsDialogMessageW sees just the messages a loop takes from the
            // queue. A sent key would go straight to the edit box and miss the default button.
            PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
            return true;
        });
        EXPECT_EQ(dialog.RunModal(&info), TQ_DIALOG_RESULT_OK);
        EXPECT_TRUE(ownerDisabled);
        EXPECT_TRUE(listed);
        EXPECT_TRUE(IsWindowEnabled(owner.handle));
        // Disabling does not add to this count (the test with an already disabled owner expects
        // 0), so 1 stands for a single enable at the end of the run.
        EXPECT_EQ(owner.enableCount, 1);
        EXPECT_FALSE(IsWindow(dialog.handle));
        EXPECT_EQ(dialog.commands, std::vector<int32_t>{IDOK});
        // The default button's command came through the dialog procedure.
        const std::vector<DialogMessage> expected = {{WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED)}};
        std::vector<DialogMessage> commands;
        // The edit box also reports focus changes as WM_COMMAND, so the list is cut down to the OK
        // and Cancel commands before it is compared.
        for (const DialogMessage& m : dialog.dialogMessages) {
            if (m.message == WM_COMMAND && (LOWORD(m.wParam) == IDOK || LOWORD(m.wParam) == IDCANCEL)) {
                commands.push_back(m);
            }
        }
        EXPECT_EQ(commands, expected);
        EXPECT_EQ(owner.modelessDialogs.GetCount(), 0);
        // A modal run has to ask the main window's loop to keep the menus. In the other round the
        // owner's loop is not used at all, so its list stays empty.
        EXPECT_EQ(owner.keepMenusArguments, withMain ? std::vector<bool>{true} : std::vector<bool>{});
        TQWin32MainWindow = nullptr;
    }
}

TEST_F(DialogTest, AModalDialogOverTheMDIFrameLeavesItsMenus)
{
    TQWin32MDIWindow frame(Instance());
    TQWin32MDIWindowCreateInfo frameInfo;
    frameInfo.className.Assign(L"TQDialogTestMDIFrame");
    frameInfo.title.Assign(L"フレーム");
    frameInfo.frameMenuResource = MAKEINTRESOURCEA(IDM_TEST_FRAME);
    frameInfo.documentMenuResource = MAKEINTRESOURCEA(IDM_TEST_DOCUMENT);
    frameInfo.rect = RECT{60, 60, 700, 540};
    ASSERT_TRUE(frame.CreateAndShow(&frameInfo));
    TQWin32MainWindow = &frame;
    const HMENU frameMenu = frame.frameMenu;
    const HMENU documentMenu = frame.documentMenu;
    ASSERT_TRUE(frameMenu && documentMenu);

    // Two rounds, because a first run that released the menus would do its harm in the next one.
    for (int32_t round = 0; round < 2; ++round) {
        RecordingDialog dialog;
        TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_PLAIN, true, 0, nullptr);
        info.parent = &frame;
        info.placement = 4;
        TimerScript script([&](int32_t) {
            // Posted, so the callback returns before the click closes the dialog and ends the
            // loop.
            PostMessageW(dialog.Control(IDOK), BM_CLICK, 0, 0);
            return true;
        });
        EXPECT_EQ(dialog.RunModal(&info), TQ_DIALOG_RESULT_OK) << round;
    }
    // Both menus survive every modal run and stay on the frame.
    EXPECT_EQ(frame.frameMenu, frameMenu);
    EXPECT_EQ(frame.documentMenu, documentMenu);
    EXPECT_TRUE(IsMenu(frameMenu));
    EXPECT_TRUE(IsMenu(documentMenu));
    EXPECT_EQ(GetMenu(frame.handle), frameMenu);
    EXPECT_TRUE(IsWindowEnabled(frame.handle));

    // What a loop run without keep-menus does (the program's last one).
    PostQuitMessage(0);
    frame.RunMessageLoop(false);
    EXPECT_EQ(frame.frameMenu, nullptr);
    TQWin32MainWindow = nullptr;
    frame.Close(true);
}

TEST_F(DialogTest, ModalEscapeCancelsAndAnAlreadyDisabledOwnerStaysDisabled)
{
    EventWindow owner;
    ASSERT_TRUE(owner.Make());
    owner.Enable(false, nullptr);
    ASSERT_FALSE(IsWindowEnabled(owner.handle));
    RecordingDialog dialog;
    TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_PLAIN, true, 0, nullptr);
    info.parent = &owner;
    TimerScript script([&](int32_t) {
        HWND edit = dialog.Control(IDC_DLGTEST_EDIT);
        SetFocus(edit);
        PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        return true;
    });
    EXPECT_EQ(dialog.RunModal(&info), TQ_DIALOG_RESULT_CANCEL);
    // The dialog found its owner disabled and did not disable it itself, so it has nothing to undo
    // when it closes. Enabling the owner here would wake a window that other code had turned off.
    EXPECT_FALSE(dialog.parentDisabled);
    EXPECT_FALSE(IsWindowEnabled(owner.handle));
    EXPECT_EQ(owner.enableCount, 0);
    owner.Enable(true, nullptr);
}

TEST_F(DialogTest, AModalDialogDestroyedWithoutCloseStillEnablesItsOwner)
{
    EventWindow owner;
    ASSERT_TRUE(owner.Make());
    RecordingDialog dialog;
    TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_PLAIN, true, 0, nullptr);
    info.parent = &owner;
    // Modal creation without RunModal: the owner is disabled already at this stage, and no loop is
    // running that could enable it again.
    ASSERT_TRUE(dialog.CreateAndShow(&info));
    EXPECT_FALSE(IsWindowEnabled(owner.handle));
    // DestroyWindow skips QueryDestroy; the owner is enabled all the same.
    dialog.modalResult = 9;
    dialog.Close(true);
    EXPECT_TRUE(IsWindowEnabled(owner.handle));
    EXPECT_EQ(owner.enableCount, 1);
    int32_t code = 0;
    EXPECT_TRUE(DrainQuit(&code));
    EXPECT_EQ(code, 9);
}

TEST_F(DialogTest, ModalThatCannotComeUpRunsNoLoop)
{
    EventWindow owner;
    ASSERT_TRUE(owner.Make());
    TQWin32MainWindow = &owner;
    int32_t deleted = 0;
    // A private message that serves as a probe. If RunModal started a loop in spite of the
    // failure, the loop would take it from the queue and the PeekMessageW below would find
    // nothing.
    const UINT marker = WM_APP + 19;

    struct Case {
        const char* name;
        int32_t resourceId;
        int32_t itemId;
        const char* logText;
    };
    const Case cases[] = {
        {"missing template", 21999, IDC_DLGTEST_EDIT, "ダイアログの作成に失敗した。リソースID=21999"},
        {"missing control", IDD_DLGTEST_PLAIN, 21998, "ダイアログにアイテムID21998が存在しません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deleted = 0;
        LogCollector log;
        {
            RecordingDialog dialog;
            // The case's own item stands in the middle. With the missing control, the item before
            // it has been bound with subclassing on and the one after it has not had its turn, so
            // the cleanup has to cope with both states.
            TQWin32DialogItem* items[] = {new ProbeItem(IDC_DLGTEST_OTHER_EDIT, 0, 0, true, &deleted),
                                          new ProbeItem(c.itemId, 0, 0, false, &deleted),
                                          new ProbeItem(IDC_DLGTEST_EDIT, 0, 0, false, &deleted)};
            TQWin32DialogWindowCreateInfo info(c.resourceId, true, 3, items);
            info.parent = &owner;
            // A loop would dispatch this message; it must still wait.
            PostMessageW(owner.handle, marker, 0, 0);
            const DWORD start = GetTickCount();
            EXPECT_EQ(dialog.RunModal(&info), TQ_DIALOG_RESULT_FAILED);
            // A loop started by mistake would wait for a quit that nobody posts. The unsigned
            // subtraction also gives the right span when the tick count wraps round.
            EXPECT_LT(GetTickCount() - start, 2000u);
            MSG message;
            EXPECT_TRUE(PeekMessageW(&message, owner.handle, marker, marker, PM_REMOVE));
            EXPECT_TRUE(log.Contains(c.logText)) << log.All();
            EXPECT_TRUE(log.Contains("[TQWin32DialogWindow::RunModal]")) << log.All();
            // Nothing was disabled; the half-made frame is gone.
            EXPECT_TRUE(IsWindowEnabled(owner.handle));
            EXPECT_FALSE(dialog.handle && IsWindow(dialog.handle));
            EXPECT_EQ(owner.modelessDialogs.GetCount(), 0);
            // Taking down the half-made frame must not leave a quit message behind, since that
            // would end the caller's own loop.
            EXPECT_FALSE(DrainQuit());
        }
        // Items the dialog took went with it, the rest with the info.
        EXPECT_EQ(deleted, 3);
    }
    // A modeless info is refused by the modal run.
    RecordingDialog dialog;
    TQWin32DialogWindowCreateInfo modeless(IDD_DLGTEST_PLAIN, false, 0, nullptr);
    EXPECT_EQ(dialog.RunModal(&modeless), TQ_DIALOG_RESULT_FAILED);
    // The refusal comes before any window is made, so the handle is still null.
    EXPECT_EQ(dialog.handle, nullptr);
}

TEST_F(DialogTest, AForeignQuitEndsTheModalRunAndReachesTheOuterLoop)
{
    LoopWindow owner;
    ASSERT_TRUE(owner.Make());
    TQWin32MainWindow = &owner;
    RecordingDialog dialog;
    TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_PLAIN, true, 0, nullptr);
    info.parent = &owner;
    TimerScript script([&](int32_t) {
        // Stands for a quit that does not come from the dialog, such as the whole program ending
        // while the dialog is open.
        PostQuitMessage(77);
        return true;
    });
    // The foreign code 77 is not handed out as a dialog result; the caller gets 0. The quit is
    // still in the queue afterwards with its code, so the outer loop ends as well.
    EXPECT_EQ(dialog.RunModal(&info), 0);
    EXPECT_FALSE(IsWindow(dialog.handle));
    EXPECT_TRUE(IsWindowEnabled(owner.handle));
    int32_t code = 0;
    EXPECT_TRUE(DrainQuit(&code));
    EXPECT_EQ(code, 77);
}

// ---------------------------------------------------------------------------
// Modeless keys, command 105
// ---------------------------------------------------------------------------

TEST_F(DialogTest, EnterInAModelessPaletteReachesTheFocusedControl)
{
    LoopWindow main;
    ASSERT_TRUE(main.Make());
    TQWin32MainWindow = &main;
    RecordingDialog palette;
    // Subclassing is switched on so that the probe's SubclassProc sees the key messages that reach
    // the edit box.
    ProbeItem* edit = new ProbeItem(IDC_DLGTEST_EDIT, 0, 0, true);
    TQWin32DialogItem* items[] = {edit};
    TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_PLAIN, false, 1, items);
    info.parent = &main;
    info.showCommand = SW_SHOWNOACTIVATE;
    ASSERT_TRUE(palette.CreateAndShow(&info));
    ASSERT_EQ(main.modelessDialogs.GetCount(), 1);
    HWND other = palette.Control(IDC_DLGTEST_OTHER_EDIT);
    HWND focusAfterTab = nullptr;
    // One step for each key: returning false keeps the script going, so the loop gets to handle
    // the posted key before the next step looks at the outcome.
    TimerScript script([&](int32_t step) {
        switch (step) {
        case 0:
            SetFocus(edit->controlHandle);
            PostMessageW(edit->controlHandle, WM_KEYDOWN, VK_RETURN, 0x001C0001);
            return false;
        case 1:
            // Tab is still a dialog key: it moves the focus on.
            PostMessageW(edit->controlHandle, WM_KEYDOWN, VK_TAB, 0x000F0001);
            return false;
        default:
            focusAfterTab = GetFocus();
            PostQuitMessage(5);
            return true;
        }
    });
    EXPECT_EQ(main.RunMessageLoop(false), 5);
    // An empty list means that Enter did not press the default button, as it does in a modal
    // dialog.
    EXPECT_TRUE(palette.commands.empty());
    EXPECT_TRUE(IsWindowVisible(palette.handle));
    // The WM_CHAR comes from the loop translating the Enter key, so both messages are expected.
    // Tab is missing from the list because the dialog key handling used it up before it could
    // reach the edit box.
    const std::vector<DialogMessage> expectedKeys = {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, '\r'}};
    EXPECT_EQ(edit->keys, expectedKeys);
    EXPECT_EQ(focusAfterTab, other);
    palette.Close(true);
    EXPECT_EQ(main.modelessDialogs.GetCount(), 0);
}

TEST_F(DialogTest, Command105ClosesADialogWindowWithoutSuchAnItem)
{
    RecordingDialog dialog;
    TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_PLAIN, false, 0, nullptr);
    ASSERT_TRUE(dialog.CreateAndShow(&info));
    // A WM_CLOSE to the child dialog only comes back as the Cancel command
    // (posted by the dialog manager), which closes nothing here: 105 has to
    // close the frame.
    TQWin32DialogWindow plain(Instance());
    TQWin32DialogWindowCreateInfo plainInfo(IDD_DLGTEST_PLAIN, false, 0, nullptr);
    plainInfo.className.Assign(L"TQDialogTestPlain");
    ASSERT_TRUE(plain.CreateAndShow(&plainInfo));
    SendMessageW(plain.dialogHandle, WM_CLOSE, 0, 0);
    // The Cancel command is posted, so it is not handled until the queue is pumped. Without this
    // the next check would pass too early.
    PumpMessages();
    EXPECT_TRUE(IsWindow(plain.handle));
    plain.Close(true);
    // Closing this window leaves a quit message of its own. It has to go, or the DrainQuit check
    // further down could pick it up in place of the one from the other dialog.
    DrainQuit();

    SendMessageW(dialog.Control(IDC_DLGTEST_CLOSE), BM_CLICK, 0, 0);
    PumpMessages();
    EXPECT_FALSE(IsWindow(dialog.handle));
    // A top-level modeless dialog ends its loop with 0 when it goes.
    int32_t code = -1;
    EXPECT_TRUE(DrainQuit(&code));
    EXPECT_EQ(code, 0);

    // An item with that id takes the command instead.
    RecordingDialog withItem;
    // The probe answers the command and does nothing with it, so the window staying open shows
    // that the built-in close was not reached.
    ProbeItem* close = new ProbeItem(IDC_DLGTEST_CLOSE);
    TQWin32DialogItem* items[] = {close};
    TQWin32DialogWindowCreateInfo itemInfo(IDD_DLGTEST_PLAIN, false, 1, items);
    ASSERT_TRUE(withItem.CreateAndShow(&itemInfo));
    SendMessageW(withItem.Control(IDC_DLGTEST_CLOSE), BM_CLICK, 0, 0);
    PumpMessages();
    EXPECT_TRUE(IsWindow(withItem.handle));
    const std::vector<DialogMessage> expected = {{BN_CLICKED, IDC_DLGTEST_CLOSE}};
    EXPECT_EQ(close->commands, expected);
    withItem.Close(true);
    DrainQuit();
}

// ---------------------------------------------------------------------------
// Sheets
// ---------------------------------------------------------------------------

TEST_F(DialogTest, ASheetWindowWithoutSheetsFails)
{
    LogCollector log;
    TQWin32DialogSheetWindow window(Instance());
    TQWin32DialogSheetWindowCreateInfo info(0, nullptr);
    EXPECT_FALSE(window.CreateAndShow(&info));
    EXPECT_TRUE(log.Contains("[TQWin32DialogSheetWindow::PostCreate]シートが1枚もない。")) << log.All();
}

TEST_F(DialogTest, TheFirstSheetIsShownAndOnlyTheCurrentSheetGetsCommands)
{
    // Both pages have a button with the same id, which makes the routing visible: the id alone
    // does not say which item should get the command, the current page does.
    ProbeItem* buttonA = new ProbeItem(IDC_DLGTEST_SHEET_BUTTON);
    ProbeItem* onlyA = new ProbeItem(IDC_DLGTEST_SHEET_A_ONLY);
    ProbeItem* buttonB = new ProbeItem(IDC_DLGTEST_SHEET_BUTTON);
    TQWin32DialogItem* itemsA[] = {buttonA, onlyA};
    TQWin32DialogItem* itemsB[] = {buttonB};
    TQWin32DialogSheet* sheets[] = {new TQWin32DialogSheet(IDD_DLGTEST_SHEET_A, 2, itemsA),
                                    new TQWin32DialogSheet(IDD_DLGTEST_SHEET_B, 1, itemsB)};
    TQWin32DialogSheetWindow window(Instance());
    TQWin32DialogSheetWindowCreateInfo info(2, sheets);
    info.title.Assign(L"ツールオプション");
    ASSERT_TRUE(window.CreateAndShow(&info));
    TQWin32DialogSheet* a = window.GetSheet(IDD_DLGTEST_SHEET_A);
    TQWin32DialogSheet* b = window.GetSheet(IDD_DLGTEST_SHEET_B);
    ASSERT_TRUE(a && b);
    // -1 asks for the current sheet, and an unknown id gives null.
    EXPECT_EQ(window.GetSheet(-1), a);
    EXPECT_EQ(window.GetSheet(12345), nullptr);
    EXPECT_TRUE(IsWindowVisible(a->pageHandle));
    EXPECT_FALSE(IsWindowVisible(b->pageHandle));
    HWND focus = GetFocus();
    EXPECT_TRUE(focus == a->pageHandle || IsChild(a->pageHandle, focus));
    EXPECT_EQ(window.GetDialogHandle(), a->pageHandle);
    // The frame's client area is the largest page width and height.
    const RECT client = ClientRectOf(window.handle);
    // Width and height are taken separately, so the two may come from different pages: pages of
    // 200 x 100 and 150 x 180 would give a client area of 200 x 180.
    EXPECT_EQ(client.right, std::max(a->baseWidth, b->baseWidth));
    EXPECT_EQ(client.bottom, std::max(a->baseHeight, b->baseHeight));
    EXPECT_EQ(window.GetSheetItem(IDD_DLGTEST_SHEET_A, IDC_DLGTEST_SHEET_A_ONLY), onlyA);
    EXPECT_EQ(window.GetSheetItem(IDD_DLGTEST_SHEET_B, IDC_DLGTEST_SHEET_A_ONLY), nullptr);
    EXPECT_EQ(window.GetSheetItem(999, IDC_DLGTEST_SHEET_BUTTON), nullptr);

    // The hidden page's button reaches the current page's items by its id,
    // never its own item.
    SendMessageW(GetDlgItem(b->pageHandle, IDC_DLGTEST_SHEET_BUTTON), BM_CLICK, 0, 0);
    EXPECT_TRUE(buttonB->commands.empty());
    EXPECT_EQ(window.ShowSheet(IDD_DLGTEST_SHEET_B, false), b);
    EXPECT_TRUE(IsWindowVisible(b->pageHandle));
    EXPECT_FALSE(IsWindowVisible(a->pageHandle));
    // The click on the hidden page was looked up on page A, so A's list is emptied before the next
    // click is judged.
    buttonA->commands.clear();
    SendMessageW(GetDlgItem(b->pageHandle, IDC_DLGTEST_SHEET_BUTTON), BM_CLICK, 0, 0);
    const std::vector<DialogMessage> expected = {{BN_CLICKED, IDC_DLGTEST_SHEET_BUTTON}};
    EXPECT_EQ(buttonB->commands, expected);
    EXPECT_TRUE(buttonA->commands.empty());
    // An unknown id returns null and leaves the current sheet in place, as the following line
    // checks.
    EXPECT_EQ(window.ShowSheet(4242, true), nullptr);
    EXPECT_EQ(window.GetSheet(-1), b);
}

// ---------------------------------------------------------------------------
// Item base
// ---------------------------------------------------------------------------

TEST(DialogItemLayout, RepositionFlagTable)
{
    // The growth is the new size less the base size, and not below zero. Moving adds it to both
    // edges of an axis, stretching to the far edge alone. For "both axes" at 130 x 90 the growth
    // is 30 and 10: left 10 + 30 = 40, right 50 + 30 + 30 = 110, top 20 + 10 = 30, bottom 40 + 10
    // + 10 = 60.
    const RECT initial = {10, 20, 50, 40};
    // Values unlike any computed rectangle, so the "keep rectangle" case shows that the current
    // rectangle was returned. With force set, the same flags go back to the computed one.
    const RECT current = {1, 2, 3, 4};
    // The offset is added to both corners after the layout rule: with no growth, (10, 20, 50, 40)
    // becomes (13, 24, 53, 44).
    const POINT offset = {3, 4};
    struct Case {
        const char* name;
        int32_t flags;
        int32_t width;
        int32_t height;
        const POINT* offset;
        bool force;
        bool moves;
        RECT expected;
    };
    // Base size 100 x 80.
    const Case cases[] = {
        {"no flags never move", 0, 300, 300, nullptr, true, false, {0, 0, 0, 0}},
        {"move right", 0x01, 150, 80, nullptr, false, true, {60, 20, 100, 40}},
        {"stretch right keeps the left edge", 0x04, 150, 80, nullptr, false, true, {10, 20, 100, 40}},
        {"move and stretch", 0x05, 150, 80, nullptr, false, true, {60, 20, 150, 40}},
        {"move down", 0x02, 100, 100, nullptr, false, true, {10, 40, 50, 60}},
        {"stretch down", 0x08, 100, 100, nullptr, false, true, {10, 20, 50, 60}},
        {"move down and stretch down", 0x0A, 100, 100, nullptr, false, true, {10, 40, 50, 80}},
        {"both axes", 0x0F, 130, 90, nullptr, false, true, {40, 30, 110, 60}},
        {"back at the base size", 0x0F, 100, 80, nullptr, false, true, {10, 20, 50, 40}},
        {"below the base size", 0x0F, 60, 50, nullptr, false, true, {10, 20, 50, 40}},
        {"keep rectangle", 0x11, 150, 80, nullptr, false, true, {1, 2, 3, 4}},
        {"keep rectangle, forced", 0x11, 150, 80, nullptr, true, true, {60, 20, 100, 40}},
        {"offset", 0x01, 100, 80, &offset, false, true, {13, 24, 53, 44}},
        {"start disabled alone still moves nothing", 0x20, 150, 80, nullptr, false, true, {10, 20, 50, 40}},
    };
    for (const Case& c : cases) {
        RECT result = {0, 0, 0, 0};
        EXPECT_EQ(ComputeItemRect(c.flags, initial, current, c.width, c.height, 100, 80, c.offset, c.force, &result),
                  c.moves)
            << c.name;
        // When the function returns false there is no rectangle to use, so the expected one in the
        // table is just a filler.
        if (c.moves) {
            EXPECT_TRUE(result == c.expected) << c.name << ": " << RectText(result);
        }
    }
}

TEST_F(DialogTest, ControlsFollowTheirLayoutRulesWhenTheDialogGrows)
{
    ProbeItem* a = new ProbeItem(IDC_DLGTEST_LAYOUT_A, TQ_ITEM_MOVE_RIGHT | TQ_ITEM_STRETCH_RIGHT);
    ProbeItem* b = new ProbeItem(IDC_DLGTEST_LAYOUT_B, TQ_ITEM_STRETCH_RIGHT | TQ_ITEM_STRETCH_DOWN);
    ProbeItem* c = new ProbeItem(IDC_DLGTEST_LAYOUT_C, 0);
    TQWin32DialogItem* items[] = {a, b, c};
    RecordingDialog dialog;
    TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_LAYOUT, false, 3, items);
    info.resizable = true;
    info.style |= WS_THICKFRAME;
    info.rect = RECT{60, 60, 60 + 100, 60 + 100};
    ASSERT_TRUE(dialog.CreateAndShow(&info));
    // Created smaller than the base: nothing moved.
    const RECT initialA = a->initialRect;
    const RECT initialB = b->initialRect;
    const RECT initialC = c->initialRect;
    EXPECT_TRUE(RectInParent(a->controlHandle) == initialA);

    // SetWindowPos takes the outer size, so the frame's share is added to reach the wanted client
    // size.
    const auto resizeClient = [&](int32_t width, int32_t height) {
        SetWindowPos(dialog.handle, nullptr, 0, 0, width + dialog.nonClientWidth, height + dialog.nonClientHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    resizeClient(dialog.baseWidth + 60, dialog.baseHeight + 30);
    // Item a both moves and stretches: its left edge shifts by 60 and its right edge by 60 + 60 =
    // 120. It has no downward flag, so the 30 extra pixels of height leave it alone.
    RECT expectedA = initialA;
    expectedA.left += 60;
    expectedA.right += 120;
    RECT expectedB = initialB;
    expectedB.right += 60;
    expectedB.bottom += 30;
    EXPECT_TRUE(RectInParent(a->controlHandle) == expectedA) << RectText(RectInParent(a->controlHandle));
    EXPECT_TRUE(RectInParent(b->controlHandle) == expectedB) << RectText(RectInParent(b->controlHandle));
    EXPECT_TRUE(RectInParent(c->controlHandle) == initialC);
    EXPECT_TRUE(a->currentRect == expectedA);
    // The client offset follows the control.
    POINT control = {0, 0};
    // The offset is measured between client origins. A control with a border has its client area
    // further in than its window rectangle, so currentRect would not be the right thing to compare
    // with.
    POINT page = {0, 0};
    ClientToScreen(a->controlHandle, &control);
    ClientToScreen(dialog.dialogHandle, &page);
    EXPECT_EQ(a->clientOffset.x, control.x - page.x);

    // Back to the base size: every control at its initial place.
    resizeClient(dialog.baseWidth, dialog.baseHeight);
    // Positions are worked out from the initial rectangle and not from the last one, so growing
    // and shrinking again adds up no error.
    EXPECT_TRUE(RectInParent(a->controlHandle) == initialA);
    EXPECT_TRUE(RectInParent(b->controlHandle) == initialB);
}

TEST_F(DialogTest, EventsOffEventsBubbleAndAnswer)
{
    EventWindow parent;
    ASSERT_TRUE(parent.Make());
    // The parent answers 7 and the dialog 3, so the returned number tells which of them handled
    // the event.
    parent.answer = 7;
    RecordingDialog dialog;
    ProbeItem* item = new ProbeItem(IDC_DLGTEST_EDIT);
    TQWin32DialogItem* items[] = {item};
    TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_PLAIN, false, 1, items);
    info.parent = &parent;
    ASSERT_TRUE(dialog.CreateAndShow(&info));

    // Handled by the dialog: its answer, the parent sees nothing.
    dialog.eventAnswer = 3;
    EXPECT_EQ(item->SendItemEvent(0, 11, 0, 0), 3);
    ExpectEvents(dialog.events, {{IDC_DLGTEST_EDIT, 0, 11}}, "dialog");
    EXPECT_TRUE(parent.events.empty());

    // Not handled (0): it travels to the dialog window's parent.
    dialog.eventAnswer = 0;
    // RecordingDialog notes the event and then answers 0, so this one is in both lists. That is
    // why both are cleared before the part with events off.
    EXPECT_EQ(item->SendItemEvent(2, 12, 0, 0), 7);
    ExpectEvents(parent.events, {{IDC_DLGTEST_EDIT, 2, 12}}, "parent");
    // Nobody handles it: 0.
    parent.answer = 0;
    EXPECT_EQ(item->SendItemEvent(0, 13, 0, 0), 0);

    // Events off: nothing is delivered, the answer is 1.
    dialog.events.clear();
    parent.events.clear();
    item->EnableEvent(false);
    EXPECT_FALSE(item->IsEventEnabled());
    // 1 reads as "handled", so a sender sees no difference from an accepted event. An item without
    // a dialog answers 0 instead.
    EXPECT_EQ(item->SendItemEvent(0, 14, 0, 0), 1);
    EXPECT_TRUE(dialog.events.empty());
    EXPECT_TRUE(parent.events.empty());

    // An unbound item reports to nobody.
    ProbeItem unbound(IDC_DLGTEST_EDIT);
    EXPECT_EQ(unbound.SendItemEvent(0, 1, 0, 0), 0);
    dialog.Close(true);
}

TEST_F(DialogTest, FocusReturnAfterAClick)
{
    EventWindow main;
    ASSERT_TRUE(main.Make(L"メイン"));
    TQWin32MainWindow = &main;
    // The items use the ids of the dialog's own buttons. RecordingDialog closes on OK and Cancel
    // just when no item has that id, so these clicks leave the dialog open for the next check.
    ProbeItem* toMain = new ProbeItem(IDCANCEL, 0, TQ_FOCUS_RETURN_MAIN, true);
    ProbeItem* toFrame = new ProbeItem(IDC_DLGTEST_CLOSE, 0, TQ_FOCUS_RETURN_DIALOG, true);
    ProbeItem* plain = new ProbeItem(IDOK, 0, TQ_FOCUS_RETURN_NONE, true);
    TQWin32DialogItem* items[] = {toMain, toFrame, plain};
    RecordingDialog dialog;
    TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_PLAIN, false, 3, items);
    info.parent = &main;
    ASSERT_TRUE(dialog.CreateAndShow(&info));
    // The items' commands are swallowed by the probes: nothing closes.
    Click(toMain->controlHandle);
    EXPECT_EQ(GetFocus(), main.handle);
    Click(toFrame->controlHandle);
    EXPECT_EQ(GetFocus(), dialog.handle);
    Click(plain->controlHandle);
    EXPECT_EQ(GetFocus(), plain->controlHandle);
    // The click still produced its command, so handing the focus back did not swallow it.
    ASSERT_EQ(toMain->commands.size(), 1u);
    // Unbinding gives the controls their own procedures back.
    const LONG_PTR procedure = GetWindowLongPtrW(plain->controlHandle, GWLP_WNDPROC);
    EXPECT_EQ(procedure, reinterpret_cast<LONG_PTR>(TQWin32DialogItemWindowProc));
    // The handle and the old procedure are copied before the unbinding, so the checks do not
    // depend on what the item still holds afterwards.
    HWND control = plain->controlHandle;
    WNDPROC previous = plain->previousProc;
    plain->RestoreWindowProc();
    EXPECT_EQ(GetWindowLongPtrW(control, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(previous));
    // The cleared user data shows that the control no longer carries anything the item had stored
    // there.
    EXPECT_EQ(GetWindowLongPtrW(control, GWLP_USERDATA), 0);
    dialog.Close(true);
}

TEST_F(DialogTest, BindingNeedsTheControlAndTheDialog)
{
    LogCollector log;
    RecordingDialog dialog;
    TQWin32DialogItem* items[] = {new ProbeItem(IDC_DLGTEST_EDIT), new ProbeItem(21997)};
    TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_PLAIN, false, 2, items);
    EXPECT_FALSE(dialog.CreateAndShow(&info));
    EXPECT_TRUE(log.Contains("[TQWin32DialogBaseItem::OnInitDialog]ダイアログにアイテムID21997が存在しません\n"))
        << log.All();
    // The first item was taken and bound before the failure.
    ASSERT_EQ(dialog.items.GetCount(), 2);
    EXPECT_NE(dialog.items[0]->controlHandle, nullptr);

    ProbeItem item(IDC_DLGTEST_EDIT);
    // The object exists but no dialog window does. Binding has to report this through its return
    // value and the log.
    EXPECT_FALSE(item.OnInitDialog(nullptr, nullptr, nullptr));
    EXPECT_TRUE(log.Contains("[TQWin32DialogBaseItem::OnInitDialog]ダイアログが生成されていません。")) << log.All();
    // Unbound items answer their stored values.
    EXPECT_FALSE(item.IsEnabled());
    EXPECT_FALSE(item.Show(true));
    EXPECT_TRUE(item.GetText(false).IsEmpty());
    EXPECT_EQ(item.GetHandle(0), nullptr);
    EXPECT_EQ(item.GetId(0), IDC_DLGTEST_EDIT);
}

TEST_F(DialogTest, LookupAndEnableAcrossItems)
{
    ProbeItem* first = new ProbeItem(IDC_DLGTEST_EDIT);
    ProbeItem* second = new ProbeItem(IDC_DLGTEST_OTHER_EDIT, TQ_ITEM_START_DISABLED);
    TQWin32DialogItem* items[] = {first, second};
    RecordingDialog dialog;
    TQWin32DialogWindowCreateInfo info(IDD_DLGTEST_PLAIN, false, 2, items);
    ASSERT_TRUE(dialog.CreateAndShow(&info));
    EXPECT_EQ(dialog.FindItem(IDC_DLGTEST_OTHER_EDIT), second);
    EXPECT_EQ(dialog.FindItemIndex(IDC_DLGTEST_OTHER_EDIT), 1);
    EXPECT_EQ(dialog.FindItemIndex(4711), -1);
    EXPECT_EQ(dialog.FindItemByHandle(first->controlHandle), first);
    EXPECT_EQ(dialog.GetItem(2), nullptr);
    EXPECT_EQ(dialog.GetItem(-1), nullptr);
    EXPECT_TRUE(first->IsEnabled());
    EXPECT_FALSE(second->IsEnabled());
    // Each item is flipped from its own state, so a mixed set stays mixed. EnableItems below
    // brings them to one common state instead.
    dialog.ToggleItemsEnabled();
    EXPECT_FALSE(first->IsEnabled());
    EXPECT_TRUE(second->IsEnabled());
    dialog.EnableItems(true);
    EXPECT_TRUE(first->IsEnabled());
    EXPECT_TRUE(second->IsEnabled());
    // For this modeless dialog Enter is not a dialog key, which is the rule behind Enter reaching
    // the focused control in the palette test.
    EXPECT_FALSE(dialog.WantsDialogKeys(VK_RETURN));
    dialog.Close(true);
}
