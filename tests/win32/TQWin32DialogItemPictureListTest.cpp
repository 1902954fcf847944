// Tests of the picture list in a dialog: layout, hit tests, selection by
// real mouse messages, scrolling by bar and wheel, dragging between items
// and out of the list, and the drawing cost of long lists.
#include <gtest/gtest.h>

#include <stdio.h>

#include <set>
#include <string>
#include <vector>

#include "TQWin32DrawnItemTestSupport.h"
#include "TQWin32MessageSequence.h"

using namespace tqdrawntest;
using tqwin32test::DrainQuit;
using tqwin32test::PumpMessages;
using tqwin32test::PumpUntil;
using tqwin32test::Watchdog;

namespace {

const int32_t kList = IDC_DRAWNTEST_LIST;

class PictureListTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (GetCapture()) ReleaseCapture();
        if (dialog.handle && IsWindow(dialog.handle)) dialog.Close(true);
        TQWin32MainWindow = nullptr;
        DrainQuit();
    }

    // A list of count thumbnails, cells of 58 x 40 in a client area of
    // 184 x visibleHeight; selected lists the items that start selected.
    TQWin32DialogItemPictureList* Make(int32_t style, int32_t notify, int32_t count, int32_t visibleHeight = 120,
                                       std::vector<int32_t> selected = {}, int32_t cellWidth = 58)
    {
        list = new TQWin32DialogItemPictureList(kList, cellWidth, 40, style, notify);
        if (!ShowDrawnDialog(dialog, IDD_DRAWNTEST_LIST, {list})) return nullptr;
        SetClientSize(list, 184, visibleHeight);
        for (int32_t i = 0; i < count; ++i) {
            ThumbnailItem* item = new ThumbnailItem(0xFF204080u + static_cast<uint32_t>(i) * 0x0A0A00, &draws);
            for (int32_t s : selected) {
                if (s == i) item->selected = true;
            }
            list->AddItem(item, false, false);
        }
        list->Draw();
        list->Redraw();
        control = list->controlHandle;
        return list;
    }

    // The middle of an item's cell (away from its box), in client
    // coordinates.
    LPARAM Middle(int32_t index)
    {
        RECT r;
        EXPECT_TRUE(list->GetCellRect(index, &r)) << index;
        return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    LPARAM Box(int32_t index)
    {
        RECT r;
        EXPECT_TRUE(list->GetCellRect(index, &r)) << index;
        return MAKELPARAM(r.left + 6, r.top + 8);
    }

    void Press(LPARAM point, WPARAM keys = 0) { SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON | keys, point); }
    void Move(LPARAM point) { SendMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, point); }
    void Release(LPARAM point) { SendMessageW(control, WM_LBUTTONUP, 0, point); }
    void Click(LPARAM point, WPARAM keys = 0)
    {
        Press(point, keys);
        Release(point);
    }

    std::set<int32_t> Selection()
    {
        std::set<int32_t> selected;
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            if (list->IsSelected(i)) selected.insert(i);
        }
        return selected;
    }
    std::vector<Event>& Events() { return dialog.log.events; }

    Watchdog watchdog;
    DrawnDialog dialog;
    TQWin32DialogItemPictureList* list = nullptr;
    HWND control = nullptr;
    int64_t draws = 0;
};

const int32_t kNotifyAll = TQ_PLN_SELECT | TQ_PLN_UNSELECT | TQ_PLN_CLICK | TQ_PLN_RIGHT_CLICK;

double GetTimeMs()
{
    LARGE_INTEGER now;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

} // namespace

// ---------------------------------------------------------------------------
// Layout and hit tests
// ---------------------------------------------------------------------------

TEST_F(PictureListTest, LayoutOfSevenItemsInThreeColumnsAndItsHitTests)
{
    ASSERT_TRUE(Make(0, 0, 7, 100));
    EXPECT_EQ(list->columns, 3);
    EXPECT_EQ(list->cellWidth, 58);
    EXPECT_EQ(list->rows, 3);
    EXPECT_EQ(list->contentHeight, 120);
    EXPECT_EQ(list->visibleHeight, 100);
    RECT r;
    ASSERT_TRUE(list->GetCellRect(4, &r));
    EXPECT_EQ(r.left, 58);
    EXPECT_EQ(r.top, 40);
    EXPECT_FALSE(list->GetCellRect(7, &r));

    struct Hit {
        int32_t x, y;
        bool dragging;
        bool hit;
        int32_t index, part;
    };
    const Hit hits[] = {
        {0, 0, false, true, 0, -1},    {5, 5, false, true, 0, 1},     {57, 39, false, true, 0, -1},
        {58, 39, false, true, 1, -1},  {64, 48, false, true, 4, 1},   {20, 90, false, true, 6, -1},
        {70, 90, false, false, -1, -1}, // below the last item
        {180, 10, false, false, -1, -1}, // right of the last column
        {10, -5, false, false, -1, -1},
        // Dragging: the index is clamped to the items, the grid still bounds it.
        {70, 90, true, true, 6, -1},   {10, 130, true, false, -1, -1}, {-10, 10, true, false, -1, -1},
    };
    list->dragStart = TQPictureListHit{0, -1};
    for (const Hit& h : hits) {
        int32_t index = 99;
        int32_t part = 99;
        EXPECT_EQ(list->HitTestItem(&index, &part, MAKELPARAM(h.x, h.y), h.dragging), h.hit) << h.x << "," << h.y;
        EXPECT_EQ(index, h.index) << h.x << "," << h.y;
        EXPECT_EQ(part, h.part) << h.x << "," << h.y;
    }
    list->dragStart = TQPictureListHit::None();

    // The empty space is the face colour, cells are framed.
    EXPECT_EQ(list->PixelAt(70, 90), DialogColorTable[0]);
    EXPECT_EQ(list->PixelAt(182, 10), DialogColorTable[0]);
    EXPECT_EQ(list->PixelAt(13, 20), DialogColorTable[4]);
}

TEST_F(PictureListTest, PressingEmptySpaceChangesNothing)
{
    ASSERT_TRUE(Make(TQ_PLS_MULTIPLE | TQ_PLS_DRAG_ITEMS, kNotifyAll, 7, 120, {2, 5}));
    Click(MAKELPARAM(70, 100));
    Click(MAKELPARAM(180, 10));
    EXPECT_TRUE(SameEvents(Events(), {}));
    EXPECT_EQ(Selection(), (std::set<int32_t>{2, 5}));
    EXPECT_FALSE(list->dragging);
    EXPECT_NE(GetCapture(), control);
}

// ---------------------------------------------------------------------------
// Selection by the mouse
// ---------------------------------------------------------------------------

TEST_F(PictureListTest, PressOnOneOfSeveralSelectedItemsKeepsThemUntilTheRelease)
{
    ASSERT_TRUE(Make(TQ_PLS_MULTIPLE | TQ_PLS_DRAG_ITEMS, kNotifyAll, 7, 120, {2, 5}));
    EXPECT_EQ(list->currentIndex, 2);
    EXPECT_EQ(list->selectedCount, 2);
    Press(Middle(5));
    EXPECT_EQ(GetCapture(), control);
    EXPECT_EQ(Selection(), (std::set<int32_t>{2, 5}));  // all of them may be dragged
    Release(Middle(5));
    EXPECT_EQ(Selection(), (std::set<int32_t>{5}));
    EXPECT_EQ(list->currentIndex, 5);
    EXPECT_EQ(list->selectedCount, 1);
    EXPECT_NE(GetCapture(), control);
    EXPECT_TRUE(SameEvents(Events(), {{kList, 4, 5, -1, 0}, {kList, 0, 5, -1, 1}}));
    // The screen follows: item 2's cell is no longer painted selected.
    RECT r;
    list->GetCellRect(2, &r);
    EXPECT_EQ(list->PixelAt(r.left + 13, r.top + 20), DialogColorTable[4]);
    list->GetCellRect(5, &r);
    EXPECT_EQ(list->PixelAt(r.left + 13, r.top + 20), DialogColorTable[1]);
}

TEST_F(PictureListTest, ShiftRangesAndCtrlTogglesSurviveTheRelease)
{
    ASSERT_TRUE(Make(TQ_PLS_MULTIPLE | TQ_PLS_DRAG_ITEMS, kNotifyAll, 9, 120));
    Click(Middle(3));
    EXPECT_EQ(list->anchorIndex, 3);
    Click(Middle(7), MK_SHIFT);
    EXPECT_EQ(Selection(), (std::set<int32_t>{3, 4, 5, 6, 7}));
    EXPECT_EQ(list->currentIndex, 3);
    EXPECT_EQ(list->selectedCount, 5);
    EXPECT_EQ(list->anchorIndex, 7);
    Click(Middle(5), MK_CONTROL);
    EXPECT_EQ(Selection(), (std::set<int32_t>{3, 4, 6, 7}));
    Click(Middle(1), MK_CONTROL);
    EXPECT_EQ(Selection(), (std::set<int32_t>{1, 3, 4, 6, 7}));
    EXPECT_EQ(list->currentIndex, 1);
    // A Shift range back from the anchor (1) to 0 runs in ascending order.
    Click(Middle(0), MK_SHIFT);
    EXPECT_EQ(Selection(), (std::set<int32_t>{0, 1, 3, 4, 6, 7}));
    // A plain press on an unselected item starts a new selection.
    Click(Middle(8));
    EXPECT_EQ(Selection(), (std::set<int32_t>{8}));
    EXPECT_TRUE(SameEvents(Events(), {
                                         {kList, 0, 3, -1, 1}, {kList, 4, 3, -1, 0},
                                         {kList, 0, 3, -1, 5}, {kList, 4, 7, -1, 0},
                                         {kList, 1, 5, -1, 0}, {kList, 4, 5, -1, 0},
                                         {kList, 0, 1, -1, 1}, {kList, 4, 1, -1, 0},
                                         {kList, 0, 0, -1, 2}, {kList, 4, 0, -1, 0},
                                         {kList, 0, 8, -1, 1}, {kList, 4, 8, -1, 0},
                                     }));
    // Nothing of the old selection is left on the screen.
    for (int32_t i = 0; i < 8; ++i) {
        RECT r;
        list->GetCellRect(i, &r);
        EXPECT_EQ(list->PixelAt(r.left + 13, r.top + 20), DialogColorTable[4]) << i;
    }
}

TEST_F(PictureListTest, SingleSelectionPartsAndClickSuppression)
{
    ASSERT_TRUE(Make(TQ_PLS_NO_CLICK_ON_SELECT, kNotifyAll, 6));
    Click(Middle(1));          // selects: no click event (0x2000)
    Click(Middle(4));          // moves the selection
    Click(Box(2));             // the box part does not select: a click only
    Click(Middle(4));          // the only selected item unselects (no 0x0002)
    SendMessageW(control, WM_RBUTTONDOWN, MK_RBUTTON, Box(3));
    EXPECT_EQ(Selection(), (std::set<int32_t>{}));
    EXPECT_TRUE(SameEvents(Events(), {{kList, 0, 1, -1, 1},
                                      {kList, 0, 4, -1, 1},
                                      {kList, 4, 2, 1, 0},
                                      {kList, 1, 4, -1, 0},
                                      {kList, 4, 4, -1, 0},
                                      {kList, 5, 3, 1, 0}}));
    EXPECT_FALSE(list->dragging);  // no drag style: no capture
}

TEST_F(PictureListTest, ClearOnReleaseSelectsForThePressOnly)
{
    ASSERT_TRUE(Make(TQ_PLS_CLEAR_ON_RELEASE, TQ_PLN_SELECT, 6));
    Press(Middle(4));
    EXPECT_EQ(Selection(), (std::set<int32_t>{4}));
    EXPECT_EQ(GetCapture(), control);
    Release(Middle(4));
    EXPECT_EQ(Selection(), (std::set<int32_t>{}));
    EXPECT_EQ(list->currentIndex, -1);
    EXPECT_TRUE(SameEvents(Events(), {{kList, 0, 4, -1, 1}}));
}

TEST_F(PictureListTest, KeepOneSelectionAcrossPressesAndDeletes)
{
    ASSERT_TRUE(Make(TQ_PLS_KEEP_ONE, kNotifyAll, 5));
    EXPECT_EQ(Selection(), (std::set<int32_t>{0}));  // the first item added
    Click(Middle(0));                                 // the only selected item stays
    EXPECT_EQ(Selection(), (std::set<int32_t>{0}));
    Click(Middle(4));
    EXPECT_EQ(Selection(), (std::set<int32_t>{4}));
    list->DeleteItem(4);  // the selected last item: the new last one takes over
    EXPECT_EQ(Selection(), (std::set<int32_t>{3}));
    EXPECT_EQ(list->currentIndex, 3);
    EXPECT_EQ(list->selectedCount, 1);
    Click(Middle(1));
    list->DeleteItem(1);  // a selected one in the middle: the item now in its place
    EXPECT_EQ(Selection(), (std::set<int32_t>{1}));
    list->DeleteItem(0);  // an item below the current one
    EXPECT_EQ(list->currentIndex, 0);
    EXPECT_EQ(Selection(), (std::set<int32_t>{0}));
    list->DeleteItem(5);  // outside: nothing
    list->DeleteItem(-1);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->selectedCount, 1);
    EXPECT_TRUE(SameEvents(Events(), {{kList, 4, 0, -1, 0},
                                      {kList, 0, 4, -1, 1},
                                      {kList, 4, 4, -1, 0},
                                      {kList, 0, 1, -1, 1},
                                      {kList, 4, 1, -1, 0}}));
}

TEST_F(PictureListTest, ProgrammaticSelectionKeepsCountAndCurrentConsistent)
{
    ASSERT_TRUE(Make(TQ_PLS_MULTIPLE, 0, 8));
    list->Select(5, true);
    list->Select(2, true);
    list->Select(5, true);  // already selected: counted once
    EXPECT_EQ(list->selectedCount, 2);
    EXPECT_EQ(list->currentIndex, 2);
    list->Deselect(true, 2);
    EXPECT_EQ(list->currentIndex, 5);
    EXPECT_EQ(list->selectedCount, 1);
    list->Deselect(true, 7);  // not selected: nothing
    EXPECT_EQ(list->selectedCount, 1);
    // An item added selected joins a multiple selection.
    ThumbnailItem* added = new ThumbnailItem(0xFF808080);
    added->selected = true;
    EXPECT_EQ(list->AddItem(added, true, false), 8);
    EXPECT_EQ(list->selectedCount, 2);
    EXPECT_EQ(list->currentIndex, 5);
    list->DeleteItem(5);
    EXPECT_EQ(list->currentIndex, 7);
    EXPECT_EQ(list->AddItem(nullptr, true, true), -1);
    list->Deselect(true, -1);
    EXPECT_EQ(list->selectedCount, 0);
    EXPECT_EQ(Selection(), (std::set<int32_t>{}));

    // Single selection: a selected newcomer replaces the selection.
    TQWin32DialogItemPictureList single(1, 10, 10, 0, 0);
    ThumbnailItem* first = new ThumbnailItem(0);
    ThumbnailItem* second = new ThumbnailItem(0);
    first->selected = true;
    second->selected = true;
    single.AddItem(first, false, false);
    single.AddItem(second, false, false);
    EXPECT_FALSE(first->selected);
    EXPECT_EQ(single.currentIndex, 1);
    EXPECT_EQ(single.selectedCount, 1);
}

TEST_F(PictureListTest, DoubleClicksAndTheirTransientStyle)
{
    ASSERT_TRUE(Make(TQ_PLS_DOUBLE_CLICKS, TQ_PLN_CLICK, 6));
    SendMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, Middle(2));
    list->style |= TQ_PLS_DOUBLE_AS_CLICK;
    SendMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, Middle(3));
    EXPECT_FALSE(list->style & TQ_PLS_DOUBLE_AS_CLICK);
    SendMessageW(control, WM_RBUTTONDBLCLK, MK_RBUTTON, Box(1));
    EXPECT_TRUE(SameEvents(Events(), {{kList, 6, 2, -1, 0}, {kList, 4, 3, -1, 0}, {kList, 7, 1, 1, 0}}));

    // Without double-click events the second press of a quick pair is a
    // press like any other.
    list->style = 0;
    list->notifyFlags = TQ_PLN_SELECT;
    Events().clear();
    Press(Middle(1));
    Release(Middle(1));
    SendMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, Middle(4));
    Release(Middle(4));
    EXPECT_EQ(Selection(), (std::set<int32_t>{4}));
    EXPECT_TRUE(SameEvents(Events(), {{kList, 0, 1, -1, 1}, {kList, 0, 4, -1, 1}}));
}

TEST_F(PictureListTest, HoverAndMoveEvents)
{
    ASSERT_TRUE(Make(TQ_PLS_HOVER | TQ_PLS_MOVE_EVENTS, 0, 6));
    SendMessageW(control, WM_MOUSEMOVE, 0, Middle(1));
    SendMessageW(control, WM_MOUSEMOVE, 0, Middle(1));
    SendMessageW(control, WM_MOUSEMOVE, 0, Box(1));
    SendMessageW(control, WM_MOUSEMOVE, 0, MAKELPARAM(70, 100));  // empty space: nothing
    EXPECT_TRUE(SameEvents(Events(), {{kList, 8, 1, -1, 0},
                                      {kList, 9, 1, -1, 0},
                                      {kList, 9, 1, -1, 0},
                                      {kList, 8, 1, 1, 0},
                                      {kList, 9, 1, 1, 0}}));
}

// ---------------------------------------------------------------------------
// Header row
// ---------------------------------------------------------------------------

TEST_F(PictureListTest, HeaderRowTakesTheTopAndAnswersItsOwnParts)
{
    list = new TQWin32DialogItemPictureList(kList, 0, 30, TQ_PLS_MULTIPLE, kNotifyAll);
    list->headerItem = new HeaderItem();
    ASSERT_TRUE(ShowDrawnDialog(dialog, IDD_DRAWNTEST_LIST, {list}));
    SetClientSize(list, 120, 100);
    control = list->controlHandle;
    for (int32_t i = 0; i < 5; ++i) list->AddItem(new ThumbnailItem(0xFF4060A0), false, false);
    list->Draw();
    EXPECT_EQ(list->columns, 1);
    EXPECT_EQ(list->cellWidth, 120);
    EXPECT_EQ(list->visibleHeight, 70);
    RECT r;
    ASSERT_TRUE(list->GetCellRect(0, &r));
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(list->PixelAt(50, 10), DialogColorTable[8]);  // the header over the cells
    Click(MAKELPARAM(85, 10));
    Click(MAKELPARAM(60, 45));
    EXPECT_TRUE(SameEvents(Events(), {{kList, 4, -1, 2, 0}, {kList, 0, 0, -1, 1}, {kList, 4, 0, -1, 0}}));
    // Scrolled by a row, the header stays and the row under it is item 1.
    list->style |= 0;
    list->verticalPosition = 30;
    list->Draw();
    int32_t index;
    int32_t part;
    ASSERT_TRUE(list->HitTestItem(&index, &part, MAKELPARAM(60, 45), false));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list->PixelAt(50, 10), DialogColorTable[8]);
}

// ---------------------------------------------------------------------------
// Scrolling
// ---------------------------------------------------------------------------

TEST_F(PictureListTest, ScrollBarMessagesMoveByCellsAndPages)
{
    ASSERT_TRUE(Make(TQ_PLS_VSCROLL | TQ_PLS_MULTIPLE, kNotifyAll, 30, 120, {9}));
    EXPECT_TRUE(GetWindowLongW(control, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(list->contentHeight, 400);
    struct Step {
        WPARAM code;
        int32_t position;
    };
    const Step steps[] = {
        {SB_LINEDOWN, 40},  {SB_PAGEDOWN, 160}, {SB_BOTTOM, 280}, {SB_LINEDOWN, 280},
        {SB_PAGEUP, 160},   {SB_LINEUP, 120},   {SB_TOP, 0},      {SB_LINEUP, 0},
        {MAKEWPARAM(SB_THUMBPOSITION, 100), 100}, {MAKEWPARAM(SB_THUMBTRACK, 390), 280}, {SB_ENDSCROLL, 280},
    };
    for (const Step& s : steps) {
        SendMessageW(control, WM_VSCROLL, s.code, 0);
        EXPECT_EQ(list->verticalPosition, s.position) << LOWORD(s.code);
        SCROLLINFO info = {};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        ASSERT_TRUE(GetScrollInfo(control, SB_VERT, &info));
        EXPECT_EQ(info.nPos, s.position);
        EXPECT_EQ(info.nMax, 400);
        EXPECT_EQ(info.nPage, 120u);
    }
    // Scrolled to 120: item 9 (selected) is the top-left cell, a press at
    // the top hits row 3.
    SendMessageW(control, WM_VSCROLL, SB_TOP, 0);
    SendMessageW(control, WM_VSCROLL, SB_PAGEDOWN, 0);
    ASSERT_EQ(list->verticalPosition, 120);
    EXPECT_EQ(list->PixelAt(13, 20), DialogColorTable[1]);
    EXPECT_EQ(list->PixelAt(71, 20), DialogColorTable[4]);
    Click(Middle(10));
    EXPECT_EQ(Selection(), (std::set<int32_t>{10}));
    int32_t index;
    int32_t part;
    ASSERT_TRUE(list->HitTestItem(&index, &part, MAKELPARAM(70, 5), false));
    EXPECT_EQ(index, 10);
}

TEST_F(PictureListTest, WheelScrollsOneCellPerNotchWhenTheDialogIsInFront)
{
    ASSERT_TRUE(Make(TQ_PLS_VSCROLL, 0, 30, 120));
    SetForegroundWindow(dialog.handle);
    ASSERT_TRUE(PumpUntil([this] { return GetForegroundWindow() == dialog.handle; }));
    SendMessageW(control, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    ASSERT_TRUE(PumpUntil([this] { return list->verticalPosition == 40; })) << list->verticalPosition;
    SendMessageW(control, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    ASSERT_TRUE(PumpUntil([this] { return list->verticalPosition == 80; })) << list->verticalPosition;
    SendMessageW(control, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    ASSERT_TRUE(PumpUntil([this] { return list->verticalPosition == 40; })) << list->verticalPosition;
    // Forwarded by the dialog window.
    EXPECT_EQ(list->OnNotify(control, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0), 1);
    ASSERT_TRUE(PumpUntil([this] { return list->verticalPosition == 80; })) << list->verticalPosition;
    // Another window in front: the wheel is not the list's.
    DrawnDialog other;
    ASSERT_TRUE(ShowDrawnDialog(other, IDD_DRAWNTEST_LIST, {}, L"前面"));
    SetForegroundWindow(other.handle);
    ASSERT_TRUE(PumpUntil([&other] { return GetForegroundWindow() == other.handle; }));
    SendMessageW(control, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    PumpMessages();
    EXPECT_EQ(list->verticalPosition, 80);
    other.Close(true);
    DrainQuit();
}

TEST_F(PictureListTest, ContentThatFitsDisablesTheBarAndIgnoresScrolling)
{
    ASSERT_TRUE(Make(TQ_PLS_VSCROLL, 0, 5, 120));
    EXPECT_EQ(list->contentHeight, 80);
    SendMessageW(control, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(list->verticalPosition, 0);
    // Growing past the view with scroll into view brings the last row in.
    for (int32_t i = 0; i < 10; ++i) list->AddItem(new ThumbnailItem(0xFF102030), true, true);
    EXPECT_EQ(list->contentHeight, 200);
    EXPECT_EQ(list->verticalPosition, 80);
    RECT r;
    ASSERT_TRUE(list->GetCellRect(14, &r));
    EXPECT_EQ(r.bottom, 120);
    // Shrinking pulls the position back.
    for (int32_t i = 0; i < 9; ++i) list->DeleteItem(0);
    list->Draw();
    EXPECT_EQ(list->verticalPosition, 0);
}

// ---------------------------------------------------------------------------
// Dragging
// ---------------------------------------------------------------------------

TEST_F(PictureListTest, DragOverItemsReportsTargetsAndTheDrop)
{
    ASSERT_TRUE(Make(TQ_PLS_DRAG_ITEMS | TQ_PLS_VSCROLL, TQ_PLN_SELECT, 12, 120));
    Press(Middle(0));
    ASSERT_TRUE(list->dragging);
    Move(Middle(0));   // the start itself is a first target
    Move(Middle(4));
    Move(Middle(4));   // the same target: nothing
    Move(Box(4));      // another part of it
    // Below the view: the next row is the target and scrolls into view.
    Move(MAKELPARAM(30, 130));
    EXPECT_EQ(list->verticalPosition, 40);
    Release(Middle(4));
    EXPECT_FALSE(list->dragging);
    EXPECT_NE(GetCapture(), control);
    EXPECT_TRUE(SameEvents(Events(), {{kList, 0, 0, -1, 1},
                                      {kList, 2, 0, -1, 0},
                                      {kList, 2, 4, -1, 0},
                                      {kList, 2, 4, 1, 0},
                                      {kList, 2, 9, -1, 0},
                                      {kList, 3, 4, -1, 0}}));
    // A release back on the start is no drop.
    Events().clear();
    Press(Middle(5));
    Move(Middle(6));
    Release(Middle(5));
    EXPECT_TRUE(SameEvents(Events(), {{kList, 0, 5, -1, 1}, {kList, 2, 6, -1, 0}}));
}

TEST_F(PictureListTest, CaptureTakenAwayEndsTheDrag)
{
    ASSERT_TRUE(Make(TQ_PLS_DRAG_ITEMS, 0, 6));
    Press(Middle(1));
    ASSERT_TRUE(list->dragging);
    SetCapture(dialog.handle);
    EXPECT_FALSE(list->dragging);
    ReleaseCapture();
    Release(Middle(3));
    EXPECT_TRUE(SameEvents(Events(), {}));
    // The owner refuses the capture for one press.
    list->style |= TQ_PLS_NO_CAPTURE;
    Press(Middle(2));
    EXPECT_FALSE(list->dragging);
    EXPECT_FALSE(list->style & TQ_PLS_NO_CAPTURE);
    Press(Middle(2));
    EXPECT_TRUE(list->dragging);
    Release(Middle(2));
}

namespace {

// A framework window elsewhere on the screen that takes drops.
class DropTarget : public TQWin32Window {
public:
    DropTarget() : TQWin32Window(tqwin32test::Instance()) {}
    ~DropTarget() override
    {
        if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
        DrainQuit();
    }
    bool Make()
    {
        TQWin32WindowCreateInfo info;
        info.className.Assign(L"TQDrawnTestDropTarget");
        info.title.Assign(L"ドロップ先");
        info.rect = RECT{700, 200, 1000, 500};
        info.showCommand = SW_SHOWNOACTIVATE;
        return CreateAndShow(&info);
    }
};

} // namespace

TEST_F(PictureListTest, DraggingOutOfTheListDropsOnTheFrameworkWindowUnderThePointer)
{
    ASSERT_TRUE(Make(TQ_PLS_DROP_OUTSIDE | TQ_PLS_MULTIPLE, TQ_PLN_SELECT, 6, 120, {1, 2}));
    DropTarget target;
    ASSERT_TRUE(target.Make());
    TQWin32MainWindow = &target;
    // A point inside the target, as the list's client coordinates.
    POINT screen = {0, 0};
    ClientToScreen(target.handle, &screen);
    screen.x += 37;
    screen.y += 21;
    POINT inList = screen;
    ScreenToClient(control, &inList);
    Press(Middle(2));
    Move(MAKELPARAM(inList.x, inList.y));
    Release(MAKELPARAM(inList.x, inList.y));
    EXPECT_FALSE(list->dragging);
    EXPECT_TRUE(SameEvents(Events(), {{kList, 10, reinterpret_cast<intptr_t>(&target), 0, 0}}));
    EXPECT_EQ(dialog.log.dropPoint.x, 37);
    EXPECT_EQ(dialog.log.dropPoint.y, 21);
    EXPECT_EQ(Selection(), (std::set<int32_t>{1, 2}));  // the dragged selection stays

    // Over no framework window (the desktop) the drag just ends.
    Events().clear();
    POINT nowhere = {1200, 900};
    ScreenToClient(control, &nowhere);
    Press(Middle(1));
    Release(MAKELPARAM(nowhere.x, nowhere.y));
    EXPECT_TRUE(SameEvents(Events(), {}));
    EXPECT_FALSE(list->dragging);
    EXPECT_EQ(Selection(), (std::set<int32_t>{1, 2}));
}

// ---------------------------------------------------------------------------
// Drawing cost
// ---------------------------------------------------------------------------

// One screen of thumbnails costs the same whatever the list holds: the item
// Draw calls per redraw equal the visible cells for 200 and for 2,000 items.
// The milliseconds per redraw and per page scroll are printed (the closing
// notes quote them); no timing is checked here.
TEST_F(PictureListTest, RedrawCostsTheVisibleCellsNotTheWholeList)
{
    struct Measure {
        int32_t count;
        int64_t drawsPerRedraw;
        int64_t drawsPerPage;
        double baselineMs;
        double drawMs;
        double redrawMs;
        double pageMs;
    };
    std::vector<Measure> results;
    for (int32_t count : {200, 2000}) {
        if (dialog.handle && IsWindow(dialog.handle)) dialog.Close(true);
        DrainQuit();
        draws = 0;
        ASSERT_TRUE(Make(TQ_PLS_VSCROLL | TQ_PLS_MULTIPLE, 0, count, 400));
        ASSERT_EQ(list->rows, (count + 2) / 3);
        // The frame buffer alone, then with the copy to the screen.
        const int32_t rounds = 50;
        draws = 0;
        double start = GetTimeMs();
        for (int32_t i = 0; i < rounds; ++i) list->Draw();
        const double drawOnly = (GetTimeMs() - start) / rounds;
        const int64_t perRedraw = draws / rounds;
        // Baseline: the thirty visible items drawn straight into the buffer.
        start = GetTimeMs();
        for (int32_t i = 0; i < rounds; ++i) {
            for (int32_t k = 0; k < 30; ++k) {
                RECT r;
                list->GetCellRect(k, &r);
                list->GetListItem(k)->Draw(list, list->GetFrameBuffer(), r.left, r.top, 58, 40, 0);
            }
        }
        const double baseline = (GetTimeMs() - start) / rounds;
        start = GetTimeMs();
        for (int32_t i = 0; i < rounds; ++i) {
            list->Draw();
            list->Redraw();
            UpdateWindow(control);
        }
        const double redraw = (GetTimeMs() - start) / rounds;
        // Five pages down.
        draws = 0;
        start = GetTimeMs();
        for (int32_t i = 0; i < 5; ++i) {
            SendMessageW(control, WM_VSCROLL, SB_PAGEDOWN, 0);
            UpdateWindow(control);
        }
        const double page = (GetTimeMs() - start) / 5;
        EXPECT_EQ(list->verticalPosition, 5 * 400);
        results.push_back(Measure{count, perRedraw, draws / 5, baseline, drawOnly, redraw, page});
    }
    for (const Measure& m : results) {
        // Ten rows of three are in view.
        EXPECT_EQ(m.drawsPerRedraw, 30) << m.count;
        EXPECT_EQ(m.drawsPerPage, 30) << m.count;
        printf("[ picture list ] %d thumbnails: %.3f ms per frame buffer redraw (the visible items alone %.3f ms, "
               "ratio %.2f), %.3f ms with the copy to the screen, %.3f ms per page scroll, %lld cells drawn\n",
               static_cast<int>(m.count), m.drawMs, m.baselineMs, m.drawMs / m.baselineMs, m.redrawMs, m.pageMs,
               static_cast<long long>(m.drawsPerRedraw));
        RecordProperty(("redraw_ms_" + std::to_string(m.count)).c_str(), std::to_string(m.redrawMs));
    }
}

// ---------------------------------------------------------------------------
// Protocols and redraws
// ---------------------------------------------------------------------------

namespace {

// Records what reaches the control before the item's procedure sees it.
tqwin32test::MessageLog* controlLog = nullptr;
WNDPROC itemProcedure = nullptr;

LRESULT CALLBACK RecordControl(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (controlLog && (message == WM_MOUSEWHEEL || message == WM_VSCROLL || message == WM_HSCROLL)) {
        controlLog->Add(message, InSendMessage() ? static_cast<uint32_t>(tqwin32test::kSent) : 0u, wParam, lParam);
    }
    return CallWindowProcW(itemProcedure, hwnd, message, wParam, lParam);
}

} // namespace

// The wheel becomes one posted line step: down for a negative delta, up
// otherwise, sideways with Shift when there is a header.
TEST_F(PictureListTest, WheelTurnsIntoPostedLineSteps)
{
    using tqwin32test::ExpectedMessage;
    using tqwin32test::kLParam;
    using tqwin32test::kSent;
    using tqwin32test::kWParam;
    list = new TQWin32DialogItemPictureList(kList, 58, 40, TQ_PLS_VSCROLL | TQ_PLS_HSCROLL, 0);
    list->headerItem = new HeaderItem();
    ASSERT_TRUE(ShowDrawnDialog(dialog, IDD_DRAWNTEST_LIST, {list}));
    control = list->controlHandle;
    SetForegroundWindow(dialog.handle);
    ASSERT_TRUE(PumpUntil([this] { return GetForegroundWindow() == dialog.handle; }));
    tqwin32test::MessageLog log;
    controlLog = &log;
    itemProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordControl)));
    const WPARAM down = MAKEWPARAM(0, -WHEEL_DELTA);
    const WPARAM up = MAKEWPARAM(0, 3 * WHEEL_DELTA);
    const WPARAM shiftDown = MAKEWPARAM(MK_SHIFT, -WHEEL_DELTA);
    SendMessageW(control, WM_MOUSEWHEEL, down, 0);
    SendMessageW(control, WM_MOUSEWHEEL, up, 0);
    SendMessageW(control, WM_MOUSEWHEEL, shiftDown, 0);
    PumpMessages();
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(itemProcedure));
    controlLog = nullptr;
    const ExpectedMessage expected[] = {
        {WM_MOUSEWHEEL, kSent | kWParam, down, 0},
        {WM_MOUSEWHEEL, kSent | kWParam, up, 0},
        {WM_MOUSEWHEEL, kSent | kWParam, shiftDown, 0},
        {WM_VSCROLL, kWParam | kLParam, SB_LINEDOWN, 0},
        {WM_VSCROLL, kWParam | kLParam, SB_LINEUP, 0},
        {WM_HSCROLL, kWParam | kLParam, SB_LINEDOWN, 0},
    };
    EXPECT_TRUE(tqwin32test::MatchSequence(log, expected));
}

TEST_F(PictureListTest, ScrollBarsRespondToTheMouse)
{
    ASSERT_TRUE(Make(TQ_PLS_VSCROLL, 0, 30, 120));
    RECT window;
    GetWindowRect(control, &window);
    POINT inside = {10, 10};
    ClientToScreen(control, &inside);
    // The bar's middle, right of the client area.
    const LPARAM onBar = MAKELPARAM(window.right - 3, (window.top + window.bottom) / 2);
    EXPECT_EQ(SendMessageW(control, WM_NCHITTEST, 0, onBar), HTVSCROLL);
    EXPECT_EQ(SendMessageW(control, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), HTCLIENT);
}

TEST_F(PictureListTest, AClickWithTheRealMouseSelects)
{
    ASSERT_TRUE(Make(0, TQ_PLN_SELECT, 7));
    SetForegroundWindow(dialog.handle);
    ASSERT_TRUE(PumpUntil([this] { return GetForegroundWindow() == dialog.handle; }));
    RECT r;
    ASSERT_TRUE(list->GetCellRect(4, &r));
    POINT screen = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(control, &screen);
    // Under load the display takes a while to report a warp and may still
    // report an earlier one: warp again on every round until the cursor
    // stands at the point on two readings with messages handled between.
    bool seenOnce = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
            POINT now;
            const bool there = GetCursorPos(&now) && now.x == screen.x && now.y == screen.y;
            if (there && seenOnce) return true;
            seenOnce = there;
            if (!there) SetCursorPos(screen.x, screen.y);
            return false;
        },
        15000));
    ASSERT_EQ(control, WindowFromPoint(screen));
    // The press and the release carry the point themselves (absolute
    // moves), so a late cursor report cannot put them elsewhere.
    const int32_t sx = GetSystemMetrics(SM_CXSCREEN);
    const int32_t sy = GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[2] = {};
    for (INPUT& in : inputs) {
        in.type = INPUT_MOUSE;
        in.mi.dx = static_cast<LONG>((screen.x * 65536 + sx - 1) / sx);
        in.mi.dy = static_cast<LONG>((screen.y * 65536 + sy - 1) / sy);
    }
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
    EXPECT_TRUE(PumpUntil([this] { return !Events().empty(); }, 15000));
    EXPECT_TRUE(SameEvents(Events(), {{kList, 0, 4, -1, 1}}));
    EXPECT_EQ(Selection(), (std::set<int32_t>{4}));
}

TEST_F(PictureListTest, RedrawItemsRepaintsVisibleCellsOnly)
{
    ASSERT_TRUE(Make(TQ_PLS_VSCROLL, 0, 30, 120));
    UpdateWindow(control);
    list->GetListItem(4)->selected = true;
    draws = 0;
    list->RedrawItems(4, 1);
    EXPECT_EQ(draws, 1);
    RECT r;
    list->GetCellRect(4, &r);
    EXPECT_EQ(list->PixelAt(r.left + 13, r.top + 20), DialogColorTable[1]);
    RECT dirty;
    ASSERT_TRUE(GetUpdateRect(control, &dirty, FALSE));
    EXPECT_EQ(dirty.left, r.left);
    EXPECT_EQ(dirty.top, r.top);
    EXPECT_EQ(dirty.right, r.right);
    EXPECT_EQ(dirty.bottom, r.bottom);
    UpdateWindow(control);
    // Rows below the view, runs cut at the end, indices outside: nothing.
    draws = 0;
    list->RedrawItems(20, 100);
    list->RedrawItems(30, 1);
    list->RedrawItems(-1, 3);
    list->RedrawItems(2, 0);
    EXPECT_EQ(draws, 0);
    EXPECT_FALSE(GetUpdateRect(control, nullptr, FALSE));
    list->RedrawItems(7, 100);  // rows 2 and 3 (partly) are in view
    EXPECT_EQ(draws, 2);
}

TEST_F(PictureListTest, EnsureVisibleScrollsTheRowToTheNearerEdge)
{
    ASSERT_TRUE(Make(TQ_PLS_VSCROLL, 0, 30, 120));
    list->EnsureVisible(13, -1, true, false);  // row 4: its bottom (200) at the view's bottom
    EXPECT_EQ(list->verticalPosition, 80);
    list->EnsureVisible(5, -1, true, false);   // row 1: its top
    EXPECT_EQ(list->verticalPosition, 40);
    list->EnsureVisible(6, -1, true, false);   // row 2 already in view
    EXPECT_EQ(list->verticalPosition, 40);
    list->EnsureVisible(29, -1, true, true);
    EXPECT_EQ(list->verticalPosition, 280);
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    ASSERT_TRUE(GetScrollInfo(control, SB_VERT, &info));
    EXPECT_EQ(info.nPos, 280);
}

TEST_F(PictureListTest, HorizontalScrollingMovesTheHeaderByItsStep)
{
    list = new TQWin32DialogItemPictureList(kList, 0, 30, TQ_PLS_HSCROLL, TQ_PLN_CLICK);
    list->headerItem = new HeaderItem();
    list->contentWidth = 400;
    list->horizontalPosition = 0;
    list->horizontalStep = 40;
    list->reservedWidth = 0;
    ASSERT_TRUE(ShowDrawnDialog(dialog, IDD_DRAWNTEST_LIST, {list}));
    SetClientSize(list, 160, 100);
    control = list->controlHandle;
    EXPECT_EQ(list->visibleWidth, 160);
    SendMessageW(control, WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(list->horizontalPosition, 40);
    SendMessageW(control, WM_HSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(list->horizontalPosition, 200);
    SendMessageW(control, WM_HSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(list->horizontalPosition, 240);
    list->EnsureVisible(-1, 1, true, false);  // column 1 (40..80) back at the left
    EXPECT_EQ(list->horizontalPosition, 40);
    list->EnsureVisible(-1, 8, true, false);  // column 8 (320..360) ends at the right
    EXPECT_EQ(list->horizontalPosition, 200);
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(control, SB_HORZ, &info));
    EXPECT_EQ(info.nPos, 200);
    EXPECT_EQ(info.nMax, 400);
    EXPECT_EQ(info.nPage, 160u);
}

TEST_F(PictureListTest, NoAutoRedrawLeavesThePaintingToTheOwner)
{
    ASSERT_TRUE(Make(TQ_PLS_NO_AUTO_REDRAW, TQ_PLN_SELECT, 6));
    Click(Middle(3));
    EXPECT_EQ(Selection(), (std::set<int32_t>{3}));
    RECT r;
    list->GetCellRect(3, &r);
    EXPECT_EQ(list->PixelAt(r.left + 13, r.top + 20), DialogColorTable[4]);
    list->RedrawItems(3, 1);
    EXPECT_EQ(list->PixelAt(r.left + 13, r.top + 20), DialogColorTable[1]);
}

TEST_F(PictureListTest, ADragFromTheHeaderLeavesTheSelectionAlone)
{
    list = new TQWin32DialogItemPictureList(kList, 0, 30, TQ_PLS_MULTIPLE | TQ_PLS_DRAG_ITEMS, kNotifyAll);
    list->headerItem = new HeaderItem();
    ASSERT_TRUE(ShowDrawnDialog(dialog, IDD_DRAWNTEST_LIST, {list}));
    SetClientSize(list, 120, 150);
    control = list->controlHandle;
    for (int32_t i = 0; i < 4; ++i) {
        ThumbnailItem* item = new ThumbnailItem(0xFF4060A0);
        item->selected = i == 1 || i == 2;
        list->AddItem(item, true, false);
    }
    Press(MAKELPARAM(50, 10));
    EXPECT_TRUE(list->dragging);
    Move(Middle(3));  // no item is a target of a header drag
    Release(Middle(3));
    EXPECT_FALSE(list->dragging);
    EXPECT_EQ(Selection(), (std::set<int32_t>{1, 2}));
    EXPECT_TRUE(SameEvents(Events(), {{kList, 4, -1, 1, 0}}));
}
