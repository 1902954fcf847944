// The picture list: layout, drawing, selection, hit tests, mouse, scrolling.
#include "win32/TQWin32DialogItemPictureList.h"

#include "core/TQLog.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32DialogColors.h"
#include "win32/TQWin32DialogWindow.h"
#include "win32/TQWin32Window.h"

namespace {

// SetBar and OnScroll put this mask back before SetScrollInfo, so range, page and position are
// always stored together and Windows never combines a new range with an old page.
const int32_t kScrollMask = SIF_RANGE | SIF_PAGE | SIF_POS;

// A page of 1 in a range of 0 to 2 leaves something to scroll, so Windows shows the bar. It would
// hide a bar whose page covers the whole range, and the client area would then change size.
SCROLLINFO StartScrollInfo()
{
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = kScrollMask;
    info.nMin = 0;
    info.nMax = 2;
    info.nPage = 1;
    info.nPos = 0;
    return info;
}

int32_t AtLeastZero(int32_t v)
{
    return v < 0 ? 0 : v;
}

// Products of cell sizes and counts, kept inside int32 for lists far larger
// than a screen.
int32_t SaturatedProduct(int32_t a, int32_t b)
{
    // The limit 0x3FFFFFFF is about half of the int32 range, so two such results can still be
    // added: twice the limit is 0x7FFFFFFE. A row of 100000 with cells 20000 high would give
    // 2000000000 and is cut to 1073741823.
    const int64_t p = static_cast<int64_t>(a) * static_cast<int64_t>(b);
    if (p > 0x3FFFFFFF) return 0x3FFFFFFF;
    if (p < -0x3FFFFFFF) return -0x3FFFFFFF;
    return static_cast<int32_t>(p);
}

} // namespace

// ---------------------------------------------------------------------------
// TQWin32PictureListItem
// ---------------------------------------------------------------------------

TQWin32PictureListItem::TQWin32PictureListItem() : selected(false) {}

TQWin32PictureListItem::~TQWin32PictureListItem() {}

// The default answers let the list paint the background and the frame around what Draw produces.
// An item that returns true from either must cover that part itself, because the frame buffer
// keeps its old pixels there.
bool TQWin32PictureListItem::DrawsOwnBackground(TQWin32DialogItemPictureList*)
{
    return false;
}

bool TQWin32PictureListItem::DrawsOwnFrame(TQWin32DialogItemPictureList*)
{
    return false;
}

// HitTestItem passes the result on as the part. It treats TQ_PICTURE_LIST_NONE, and no other
// value, as a miss.
int32_t TQWin32PictureListItem::HitTest(TQWin32DialogItemPictureList*, int32_t, int32_t, int32_t, bool, int32_t)
{
    return -1;
}

// Asked on a left press for the item under the mouse. A refusal leaves the selection alone, but
// the click event is still sent and a drag may still start.
bool TQWin32PictureListItem::CanSelect(TQWin32DialogItemPictureList*, int32_t)
{
    return true;
}

// ---------------------------------------------------------------------------
// Construction and binding
// ---------------------------------------------------------------------------

TQWin32DialogItemPictureList::TQWin32DialogItemPictureList(int32_t id, int32_t widthSetting, int32_t height,
                                                           int32_t styleFlags, int32_t notify)
    : TQWin32DialogItemDIB(id, TQ_ITEM_STRETCH_RIGHT | TQ_ITEM_STRETCH_DOWN, true),
      cellWidthSetting(widthSetting),
      // Every row position divides by the cell height.
      cellHeight(height > 0 ? height : 1),
      columns(1),
      rows(0),
      cellWidth(0),
      visibleWidth(0),
      visibleHeight(0),
      contentWidth(-1),
      contentHeight(0),
      horizontalPosition(-1),
      verticalPosition(0),
      horizontalStep(-1),
      reservedWidth(-1),
      style(styleFlags),
      verticalInfo(StartScrollInfo()),
      horizontalInfo(StartScrollInfo()),
      currentIndex(-1),
      selectedCount(0),
      anchorIndex(-1),
      dragging(false),
      dragStart(TQPictureListHit::None()),
      hover(TQPictureListHit::None()),
      dropTarget(TQPictureListHit::None()),
      notifyFlags(notify),
      headerItem(nullptr),
      selectionDeferred(false),
      verticalBarState(-1),
      horizontalBarState(-1)
{
}

// The list owns its items and the header item, so a pointer given to AddItem successfully must not
// be deleted by the caller.
TQWin32DialogItemPictureList::~TQWin32DialogItemPictureList()
{
    for (int32_t i = 0; i < items.GetCount(); ++i) delete items[i];
    items.Clear();
    delete headerItem;
    headerItem = nullptr;
}

bool TQWin32DialogItemPictureList::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!window) {
        WriteLog("[TQWin32DialogItemPictureList::OnInitDialog]ダイアログウィンドウが必要です。\n");
        return false;
    }
    // The base class runs first, since the control handle, width and height are all used below.
    if (!TQWin32DialogItemDIB::OnInitDialog(window, dialog, events)) return false;
    uint32_t bars = 0;
    if (style & TQ_PLS_VSCROLL) {
        verticalInfo = StartScrollInfo();
        bars |= WS_VSCROLL;
    }
    if (style & TQ_PLS_HSCROLL) {
        horizontalInfo = StartScrollInfo();
        bars |= WS_HSCROLL;
    }
    if (bars) {
        AddControlStyle(controlHandle, bars);
        // Changing the style bits alone does not move the client edge. SWP_FRAMECHANGED makes
        // Windows recalculate the frame, and the GetClientRect below depends on that.
        SetWindowPos(controlHandle, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (style & TQ_PLS_VSCROLL) SetScrollInfo(controlHandle, SB_VERT, &verticalInfo, TRUE);
        if (style & TQ_PLS_HSCROLL) SetScrollInfo(controlHandle, SB_HORZ, &horizontalInfo, TRUE);
        // -1 means the state of the bar is unknown, 0 disabled and 1 enabled. Resetting to -1
        // forces the next SetBar to call Windows even if its values happen to match the starting
        // ones.
        verticalBarState = -1;
        horizontalBarState = -1;
        // The bars take part of the client area the buffer was made for:
        // a buffer of the old size would lay cells out under the bar.
        RECT client;
        GetClientRect(controlHandle, &client);
        if (client.right - client.left != width || client.bottom - client.top != height) {
            if (!CreateFrameBuffer()) return false;
        } else {
            Draw();
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------

void TQWin32DialogItemPictureList::UpdateLayout(bool updateScrollBar)
{
    // A setting of zero or less means one column as wide as the control. Otherwise whole cells are
    // fitted: width 320 with cells of 100 gives 3 columns, and DrawCells fills the 20 pixels left
    // over.
    if (cellWidthSetting <= 0) {
        columns = 1;
        cellWidth = width;
    } else {
        columns = width / cellWidthSetting;
        // A control narrower than one cell still gets a column, because the row count and the cell
        // positions divide by this number.
        if (columns < 1) columns = 1;
        cellWidth = cellWidthSetting;
    }
    const int32_t count = items.GetCount();
    // Rounds up so that a partly filled last row counts: 10 items in 3 columns give (10 + 2) / 3 =
    // 4 rows.
    rows = (count + columns - 1) / columns;
    visibleHeight = height - HeaderHeight();
    contentHeight = SaturatedProduct(cellHeight, rows);
    // Pulls the view back when the content has shrunk or the view has grown. With content 400,
    // view 300 and position 150, the position becomes 100. Content shorter than the view gives a
    // negative value, which the next line turns into 0.
    if (contentHeight < visibleHeight + verticalPosition) verticalPosition = contentHeight - visibleHeight;
    if (verticalPosition < 0) verticalPosition = 0;
    if (updateScrollBar) UpdateVerticalBar();
}

void TQWin32DialogItemPictureList::UpdateVerticalBar()
{
    if (!(style & TQ_PLS_VSCROLL) || !controlHandle) return;
    SetBar(SB_VERT, &verticalInfo, &verticalBarState, visibleHeight < contentHeight, verticalPosition, contentHeight,
           visibleHeight);
}

// Caches what the bar last showed in info and state, and calls Windows when something differs. A
// bar with nothing to scroll is greyed rather than hidden, so the client area and the frame buffer
// keep their size.
void TQWin32DialogItemPictureList::SetBar(int32_t bar, SCROLLINFO* info, int32_t* state, bool enabled,
                                          int32_t position, int32_t maximum, int32_t page)
{
    // Every redraw lays the list out again; a bar that would not change is
    // left alone, because drawing it costs more than a screen of cells.
    if (!enabled) {
        // The stored position and page stay as they were. Since the state is now 0, the next
        // enabled call cannot take the early return and sends all values again.
        if (*state != 0) EnableScrollBar(controlHandle, bar, ESB_DISABLE_BOTH);
        *state = 0;
        return;
    }
    const UINT pageSize = static_cast<UINT>(AtLeastZero(page));
    if (*state == 1 && info->nPos == position && info->nMax == maximum && info->nPage == pageSize) return;
    if (*state != 1) EnableScrollBar(controlHandle, bar, ESB_ENABLE_BOTH);
    *state = 1;
    info->fMask = kScrollMask;
    info->nMin = 0;
    info->nPos = position;
    // The maximum is the full content size, not the last position. OnScroll therefore subtracts
    // the page to find the furthest position.
    info->nMax = maximum;
    info->nPage = pageSize;
    SetScrollInfo(controlHandle, bar, info, TRUE);
}

// Clamps the sideways position to the content, as UpdateLayout does vertically. Content width,
// position, step and reserved width start at -1 for "not set", and until all four are set the bar
// is left alone.
void TQWin32DialogItemPictureList::UpdateHorizontalLayout()
{
    if (!(style & TQ_PLS_HSCROLL)) return;
    visibleWidth = width - AtLeastZero(reservedWidth);
    if (contentWidth < 0 || horizontalPosition < 0 || horizontalStep < 0 || reservedWidth < 0) return;
    // With content 500, view 300 and position 250 the position becomes 200. Content narrower than
    // the view gives a negative result and ends at 0.
    if (visibleWidth + horizontalPosition > contentWidth) horizontalPosition = contentWidth - visibleWidth;
    if (horizontalPosition < 0) horizontalPosition = 0;
    UpdateHorizontalBar();
}

void TQWin32DialogItemPictureList::UpdateHorizontalBar()
{
    if (!(style & TQ_PLS_HSCROLL) || !controlHandle) return;
    SetBar(SB_HORZ, &horizontalInfo, &horizontalBarState, contentWidth > visibleWidth,
           AtLeastZero(horizontalPosition), contentWidth, visibleWidth);
}

// Gives client coordinates with the vertical scroll and the header applied. With 3 columns, cells
// of 100 by 20, position 10 and no header, index 7 is column 1, row 2, so left is 100 and top is
// 40 - 10 = 30. A true result does not mean that the cell is in view. The horizontal position is
// left out, as the items receive it in Draw.
bool TQWin32DialogItemPictureList::GetCellRect(int32_t index, RECT* rect) const
{
    if (!rect || index < 0 || index >= items.GetCount() || cellWidth < 1 || columns < 1) return false;
    const int32_t column = index % columns;
    const int32_t row = index / columns;
    rect->left = column * cellWidth;
    rect->top = SaturatedProduct(row, cellHeight) - verticalPosition + HeaderHeight();
    rect->right = rect->left + cellWidth;
    rect->bottom = rect->top + cellHeight;
    return true;
}

TQWin32PictureListItem* TQWin32DialogItemPictureList::GetListItem(int32_t index) const
{
    if (index < 0 || index >= items.GetCount()) return nullptr;
    return items[index];
}

bool TQWin32DialogItemPictureList::IsSelected(int32_t index) const
{
    TQWin32PictureListItem* item = GetListItem(index);
    return item && item->selected;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void TQWin32DialogItemPictureList::Draw()
{
    // Both layouts must precede drawing, since they clamp the scroll positions that the cells are
    // placed by.
    UpdateHorizontalLayout();
    UpdateLayout(true);
    DrawCells();
    DrawHeader();
}

// Paints into the frame buffer and leaves showing it to the caller. The order is background, item,
// frame, so the frame lies over whatever the item drew at its edges. An empty slot gets the
// unselected background and frame.
void TQWin32DialogItemPictureList::DrawCell(int32_t index)
{
    RECT r;
    if (!frameBuffer || !GetCellRect(index, &r)) return;
    // Cells outside the view, or under the header, cost nothing.
    if (r.bottom <= HeaderHeight() || r.top >= height || r.left >= width) return;
    TQWin32PictureListItem* item = items[index];
    const bool selected = item && item->selected;
    if (!item || !item->DrawsOwnBackground(this)) {
        frameBuffer->FillRect(r.left, r.top, cellWidth, cellHeight, DialogColorTable[selected ? 1 : 4]);
    }
    if (item) {
        item->Draw(this, frameBuffer, r.left, r.top, cellWidth, cellHeight, AtLeastZero(horizontalPosition));
    }
    if (!item || !item->DrawsOwnFrame(this)) {
        DrawDialogFrame(frameBuffer, r.left, r.top, r.right - 1, r.bottom - 1, selected);
    }
}

// A top row that is scrolled halfway is painted partly over the header area, so DrawHeader has to
// follow each call of this method.
void TQWin32DialogItemPictureList::DrawCells()
{
    if (!frameBuffer) return;
    const uint32_t face = DialogColorTable[0];
    const int32_t top = HeaderHeight();
    if (!HasCells() || visibleHeight < 1) {
        frameBuffer->FillRect(0, top, width, height - top, face);
        return;
    }
    // Only the rows that reach into the view are drawn.
    const int32_t count = items.GetCount();
    const int32_t firstRow = verticalPosition / cellHeight;
    // The -1 names the last visible pixel, so a row that starts exactly at the lower edge is not
    // counted. With position 50, view 100 and cell height 20, the rows drawn are 50 / 20 = 2 to
    // 149 / 20 = 7.
    int32_t lastRow = (verticalPosition + visibleHeight - 1) / cellHeight;
    if (lastRow > rows - 1) lastRow = rows - 1;
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        const int32_t first = row * columns;
        const int32_t end = first + columns < count ? first + columns : count;
        for (int32_t i = first; i < end; ++i) DrawCell(i);
        const int32_t y = SaturatedProduct(row, cellHeight) - verticalPosition + top;
        // Covers both the strip right of the last column and the missing cells of a short last
        // row. With 7 items in 3 columns, row 2 holds one cell and is filled from one cell width
        // onwards. Without this, deleted cells would stay on the screen.
        const int32_t right = (end - first) * cellWidth;
        if (right < width) frameBuffer->FillRect(right, y, width - right, cellHeight, face);
    }
    const int32_t below = SaturatedProduct(lastRow + 1, cellHeight) - verticalPosition + top;
    const int32_t from = below > top ? below : top;
    if (from < height) frameBuffer->FillRect(0, from, width, height - from, face);
}

// Drawn at a fixed place at the top, without the vertical position. It does get the horizontal
// one, so the header can move sideways together with the items.
void TQWin32DialogItemPictureList::DrawHeader()
{
    if (!frameBuffer || !headerItem) return;
    if (!headerItem->DrawsOwnBackground(this)) frameBuffer->FillRect(0, 0, width, cellHeight, DialogColorTable[0]);
    headerItem->Draw(this, frameBuffer, 0, 0, cellWidth, cellHeight, AtLeastZero(horizontalPosition));
    if (!headerItem->DrawsOwnFrame(this)) DrawDialogFrame(frameBuffer, 0, 0, cellWidth - 1, cellHeight - 1, false);
}

void TQWin32DialogItemPictureList::RepaintAll()
{
    Draw();
    Redraw();
}

// Redraws a range of cells on the layout as it stands, clipped to the visible rows. After a change
// in the number of items a full Draw is needed instead, because the row count is not worked out
// again here.
void TQWin32DialogItemPictureList::RedrawItems(int32_t first, int32_t count)
{
    const int32_t total = items.GetCount();
    if (first < 0 || first >= total || count < 1) return;
    // Without a usable grid there are no rectangles to invalidate, so the whole list is laid out
    // and shown.
    if (!HasCells()) {
        Draw();
        Redraw();
        return;
    }
    if (count > total - first) count = total - first;
    // Cells outside the visible rows need neither drawing nor invalidating.
    const int32_t firstVisible = (verticalPosition / cellHeight) * columns;
    const int64_t lastVisibleRow = (static_cast<int64_t>(verticalPosition) + AtLeastZero(visibleHeight)) / cellHeight;
    const int64_t endVisible = (lastVisibleRow + 1) * columns;
    int64_t from = first > firstVisible ? first : firstVisible;
    int64_t to = static_cast<int64_t>(first) + count;
    if (to > endVisible) to = endVisible;
    if (from >= to) return;
    RECT area = {0, 0, 0, 0};
    bool any = false;
    for (int64_t i = from; i < to; ++i) {
        DrawCell(static_cast<int32_t>(i));
        RECT r;
        if (!GetCellRect(static_cast<int32_t>(i), &r)) continue;
        if (!any) {
            area = r;
            any = true;
        } else {
            UnionRect(&area, &area, &r);
        }
    }
    if (!any) return;
    // A redrawn cell that reaches under the header has painted over part of it.
    if (headerItem && area.top < HeaderHeight()) DrawHeader();
    // The touched cells are joined into one rectangle and invalidated together. No background
    // erase is asked for, as the frame buffer already holds these pixels.
    if (controlHandle) InvalidateRect(controlHandle, &area, FALSE);
}

// ---------------------------------------------------------------------------
// Scrolling into view
// ---------------------------------------------------------------------------

void TQWin32DialogItemPictureList::ScrollRowIntoView(int32_t index)
{
    if (columns < 1) return;
    const int32_t top = SaturatedProduct(index / columns, cellHeight);
    if (top < verticalPosition) verticalPosition = top;
    const int32_t bottom = top + cellHeight;
    if (bottom - verticalPosition > visibleHeight) verticalPosition = bottom - visibleHeight;
    if (verticalPosition > contentHeight - visibleHeight) verticalPosition = contentHeight - visibleHeight;
    if (verticalPosition < 0) verticalPosition = 0;
}

// Brings an item and a horizontal column into view independently; a negative index or column skips
// that direction. OnMouseMove passes a hit's part as the column, so dragging on the header, whose
// index is -1, scrolls sideways alone.
void TQWin32DialogItemPictureList::EnsureVisible(int32_t index, int32_t column, bool redraw, bool relayout)
{
    // The bar is not updated yet, because the position may still change below and would otherwise
    // be sent twice.
    if (relayout || !HasCells()) UpdateLayout(false);
    if (index >= 0 && index < items.GetCount()) {
        ScrollRowIntoView(index);
        UpdateVerticalBar();
    }
    if (column >= 0 && (style & TQ_PLS_HSCROLL) && horizontalStep >= 0 && contentWidth >= 0) {
        // Columns are horizontalStep wide: column 4 with step 80 spans 320 to 400, so a view of
        // 300 at position 0 moves to 100.
        const int32_t left = SaturatedProduct(column, horizontalStep);
        int32_t position = AtLeastZero(horizontalPosition);
        if (left < position) position = left;
        if (left + horizontalStep - position > visibleWidth) position = left + horizontalStep - visibleWidth;
        if (position > contentWidth - visibleWidth) position = contentWidth - visibleWidth;
        horizontalPosition = AtLeastZero(position);
        UpdateHorizontalBar();
    }
    if (redraw) {
        if (relayout) {
            UpdateHorizontalLayout();
            UpdateLayout(true);
        }
        DrawCells();
        DrawHeader();
        Redraw();
    }
}

// ---------------------------------------------------------------------------
// Items and selection
// ---------------------------------------------------------------------------

int32_t TQWin32DialogItemPictureList::AddItem(TQWin32PictureListItem* item, bool redraw, bool scrollIntoView)
{
    // On -1 the list has not taken the item, and it still belongs to the caller.
    if (!item) return -1;
    const int32_t index = items.Add(item);
    if (index < 0) return -1;
    if (item->selected) {
        // Without multiple selection an item that arrives selected replaces the earlier selection.
        // The earlier flags must be cleared before the new item is counted, or selectedCount would
        // exceed 1.
        if (!(style & TQ_PLS_MULTIPLE) && selectedCount > 0) {
            for (int32_t i = 0; i < index; ++i) {
                if (items[i]) items[i]->selected = false;
            }
            selectedCount = 0;
            currentIndex = -1;
        }
        // currentIndex is the lowest selected index. New items go to the end, so an existing one
        // stays lower.
        if (currentIndex < 0) currentIndex = index;
        ++selectedCount;
    }
    anchorIndex = -1;
    // Keeps one item selected from the first item on. An item that arrived selected has already
    // set currentIndex and is not counted twice.
    if ((style & TQ_PLS_KEEP_ONE) && currentIndex < 0) {
        item->selected = true;
        currentIndex = index;
        ++selectedCount;
    }
    // Forgetting the hover makes the next mouse move report again, as the cell under the mouse may
    // now hold something else.
    hover = TQPictureListHit::None();
    if (scrollIntoView) {
        // The layout must include the new row before scrolling, otherwise the position would be
        // clamped to the old content height. With neither redraw nor scrolling asked for, no
        // layout is done, which suits adding many items in a row.
        UpdateLayout(false);
        ScrollRowIntoView(index);
        UpdateVerticalBar();
        if (redraw) RepaintAll();
    } else if (redraw) {
        UpdateLayout(true);
        DrawCells();
        DrawHeader();
        Redraw();
    }
    return index;
}

namespace {

int32_t NextSelectedAbove(const TQArray<TQWin32PictureListItem*>& items, int32_t index)
{
    for (int32_t i = index + 1; i < items.GetCount(); ++i) {
        if (items[i] && items[i]->selected) return i;
    }
    return -1;
}

} // namespace

// Deletes the item and repairs the selection, but neither lays out nor draws; the caller has to
// repaint afterwards.
void TQWin32DialogItemPictureList::DeleteItem(int32_t index)
{
    if (index < 0 || index >= items.GetCount()) return;
    TQWin32PictureListItem* item = items[index];
    if (item && item->selected) {
        item->selected = false;
        if (selectedCount > 0) --selectedCount;
        // The search runs while the old indices still hold. If item 2 is deleted and item 5 is the
        // next one selected, currentIndex becomes 5 and the decrement after RemoveAt turns it into
        // 4.
        if (currentIndex == index) currentIndex = NextSelectedAbove(items, index);
    }
    delete item;
    items.RemoveAt(index);
    if (currentIndex > index) --currentIndex;
    anchorIndex = -1;
    const int32_t count = items.GetCount();
    if ((style & TQ_PLS_KEEP_ONE) && currentIndex < 0 && count > 0) {
        // The item that moved into the gap takes over the selection, or the new last item when the
        // end was deleted.
        const int32_t next = index < count ? index : count - 1;
        if (items[next]) {
            items[next]->selected = true;
            currentIndex = next;
            ++selectedCount;
        }
    }
    hover = TQPictureListHit::None();
    // A pointer into the removed range must not name another item.
    dropTarget = TQPictureListHit::None();
}

void TQWin32DialogItemPictureList::DeleteAllItems()
{
    for (int32_t i = 0; i < items.GetCount(); ++i) delete items[i];
    items.Clear();
    currentIndex = -1;
    selectedCount = 0;
    anchorIndex = -1;
    hover = TQPictureListHit::None();
    dropTarget = TQPictureListHit::None();
}

// Does nothing for an item already selected, so selectedCount cannot count it twice. Without
// multiple selection the old item is cleared first, which also resets currentIndex.
void TQWin32DialogItemPictureList::Select(int32_t index, bool redraw)
{
    TQWin32PictureListItem* item = GetListItem(index);
    if (!item || item->selected) return;
    if (!(style & TQ_PLS_MULTIPLE)) Deselect(redraw, -1);
    item->selected = true;
    if (currentIndex < 0 || index < currentIndex) currentIndex = index;
    ++selectedCount;
    anchorIndex = index;
    if (redraw) RedrawItems(index, 1);
}

// With multiple selection, -1 clears everything and any other index clears that item. Without it
// the one selected item is cleared whatever the index is, and the index just becomes the new
// anchor. TQ_PLS_KEEP_ONE is not looked at here.
void TQWin32DialogItemPictureList::Deselect(bool redraw, int32_t index)
{
    if (selectedCount <= 0) return;
    const int32_t count = items.GetCount();
    if (style & TQ_PLS_MULTIPLE) {
        if (index == -1) {
            for (int32_t i = 0; i < count; ++i) {
                if (items[i]) items[i]->selected = false;
            }
            currentIndex = -1;
            anchorIndex = -1;
            selectedCount = 0;
            if (redraw) RepaintAll();
            return;
        }
        TQWin32PictureListItem* item = GetListItem(index);
        if (!item || !item->selected) return;
        item->selected = false;
        if (redraw) RedrawItems(index, 1);
        --selectedCount;
        // currentIndex was the lowest selected index, so the next one can only lie above it.
        if (currentIndex == index) currentIndex = NextSelectedAbove(items, index);
        anchorIndex = index;
        return;
    }
    TQWin32PictureListItem* current = GetListItem(currentIndex);
    if (current) {
        current->selected = false;
        if (redraw) RedrawItems(currentIndex, 1);
    }
    currentIndex = -1;
    selectedCount = 0;
    anchorIndex = index;
}

// ---------------------------------------------------------------------------
// Hit tests
// ---------------------------------------------------------------------------

bool TQWin32DialogItemPictureList::HitTestItem(int32_t* outIndex, int32_t* outPart, LPARAM lParam, bool inDrag)
{
    int32_t index = -1;
    int32_t part = -1;
    bool hit = false;
    // Coordinates are signed 16-bit values: with the mouse captured, a point left of or above the
    // control is negative and would otherwise read as about 65000.
    const int32_t x = static_cast<int16_t>(LOWORD(lParam));
    const int32_t y = static_cast<int16_t>(HIWORD(lParam));
    const int32_t position = AtLeastZero(horizontalPosition);
    const int32_t count = items.GetCount();
    // The header is asked first and answers with index -1 and its own part. The items are then
    // tried with the header's height taken off. On a miss both outputs are set to -1, so callers
    // must go by the return value to tell a miss from a header hit.
    if (headerItem || HasCells()) {
        int64_t contentY = static_cast<int64_t>(y) + verticalPosition;
        bool decided = false;
        if (headerItem) {
            const bool dragFromItem = inDrag && dragStart.index >= 0;
            // A drag that began on an item passes over the header. One that began on the header
            // keeps going to it when the mouse leaves its row, provided the list scrolls
            // horizontally.
            if (!dragFromItem && ((y >= 0 && y < cellHeight) || (inDrag && (style & TQ_PLS_HSCROLL)))) {
                const int32_t answer = headerItem->HitTest(this, x, y, position, inDrag, dragStart.part);
                if (answer != TQ_PICTURE_LIST_NONE) {
                    part = answer;
                    hit = true;
                    decided = true;
                }
            }
            contentY -= cellHeight;
        }
        // A drag that started on the header finds no item.
        if (!decided && !(inDrag && dragStart.index == -1) && HasCells()) {
            // Negative coordinates lie before the first column or row.
            const int32_t column = x >= 0 ? x / cellWidth : -1;
            const int64_t row = contentY >= 0 ? contentY / cellHeight : -1;
            int64_t candidate = column + row * columns;
            // A drag past either end sticks to the first or last item.
            if (inDrag) {
                if (candidate > count - 1) candidate = count - 1;
                if (candidate < 0) candidate = 0;
            }
            // Checks column and row as well as the index. In a grid of 3 columns, a point in the
            // blank strip right of row 0 has column 3 and would otherwise name item 3, the first
            // cell of row 1.
            const bool outsideGrid = column < 0 || column >= columns || row < 0 || row >= rows;
            if (candidate >= 0 && candidate < count && items[static_cast<int32_t>(candidate)] &&
                !(outsideGrid && !(inDrag && (style & TQ_PLS_HSCROLL)))) {
                TQWin32PictureListItem* item = items[static_cast<int32_t>(candidate)];
                const int32_t answer = item->HitTest(this, x, y, position, inDrag, dragStart.part);
                if (answer != TQ_PICTURE_LIST_NONE) {
                    index = static_cast<int32_t>(candidate);
                    part = answer;
                    hit = true;
                }
            }
        }
    }
    if (!hit) {
        index = -1;
        part = -1;
    }
    if (outIndex) *outIndex = index;
    if (outPart) *outPart = part;
    return hit;
}

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------

bool TQWin32DialogItemPictureList::CanDrag() const
{
    return (style & (TQ_PLS_DRAG_ITEMS | TQ_PLS_CLEAR_ON_RELEASE | TQ_PLS_DROP_OUTSIDE)) != 0 &&
           !(style & TQ_PLS_NO_CAPTURE);
}

// Settles the selection, sends the events, then starts a drag if the style allows one. The owner
// may set TQ_PLS_DOUBLE_AS_CLICK while handling the press; it is cleared here at the start, so it
// lasts until the double click that follows.
void TQWin32DialogItemPictureList::OnLeftButtonDown(WPARAM wParam, LPARAM lParam)
{
    style &= ~TQ_PLS_DOUBLE_AS_CLICK;
    selectionDeferred = false;
    int32_t index;
    int32_t part;
    if (!HitTestItem(&index, &part, lParam, false)) {
        style &= ~TQ_PLS_NO_CAPTURE;
        return;
    }
    const bool shift = (wParam & MK_SHIFT) != 0;
    const bool ctrl = (wParam & MK_CONTROL) != 0;
    const bool multiple = (style & TQ_PLS_MULTIPLE) != 0;
    const bool autoRedraw = !(style & TQ_PLS_NO_AUTO_REDRAW);
    if (index < 0) {
        if (notifyFlags & TQ_PLN_CLICK) SendItemEvent(4, -1, part, 0);
    } else {
        bool pressSelected = false;
        TQWin32PictureListItem* item = items[index];
        if (item->CanSelect(this, part)) {
            if (multiple && shift) {
                // The range runs from the anchor to the pressed item in either direction, or from
                // item 0 without a valid anchor. Anchor 3 and a press on 6 send index 3 and count
                // 4; items already selected are part of that count.
                const int32_t from = anchorIndex >= 0 && anchorIndex < items.GetCount() ? anchorIndex : 0;
                const int32_t low = from < index ? from : index;
                const int32_t high = from < index ? index : from;
                for (int32_t i = low; i <= high; ++i) {
                    TQWin32PictureListItem* each = items[i];
                    if (!each || each->selected) continue;
                    each->selected = true;
                    if (currentIndex < 0 || i < currentIndex) currentIndex = i;
                    ++selectedCount;
                    anchorIndex = i;
                }
                if (autoRedraw) RepaintAll();
                if (notifyFlags & TQ_PLN_SELECT) SendItemEvent(0, low, part, high - low + 1);
            } else if (!item->selected) {
                // Clearing repaints: a selection of several items cleared
                // without it would stay on the screen.
                if (multiple && selectedCount > 0 && !ctrl) Deselect(autoRedraw, -1);
                Select(index, autoRedraw);
                if (notifyFlags & TQ_PLN_SELECT) SendItemEvent(0, index, part, 1);
                pressSelected = true;
            } else if ((ctrl && multiple && selectedCount >= 2) ||
                       (selectedCount == 1 && !(style & TQ_PLS_KEEP_ONE))) {
                Deselect(autoRedraw, index);
                if (notifyFlags & TQ_PLN_UNSELECT) SendItemEvent(1, index, part, 0);
            } else if (selectedCount >= 2) {
                if (CanDrag()) {
                    // All selected items may be dragged; the release decides.
                    selectionDeferred = true;
                } else {
                    Deselect(autoRedraw, -1);
                    Select(index, autoRedraw);
                    if (notifyFlags & TQ_PLN_SELECT) SendItemEvent(0, index, part, 1);
                    pressSelected = true;
                }
            }
        }
        if ((notifyFlags & TQ_PLN_CLICK) && !(pressSelected && (style & TQ_PLS_NO_CLICK_ON_SELECT))) {
            SendItemEvent(4, index, part, 0);
        }
    }
    // The owner may have set "no capture" while handling the press.
    if (CanDrag() && controlHandle) {
        dragStart = TQPictureListHit{index, part};
        dragging = true;
        dropTarget = TQPictureListHit::None();
        SetCapture(controlHandle);
    } else {
        selectionDeferred = false;
    }
    style &= ~TQ_PLS_NO_CAPTURE;
}

void TQWin32DialogItemPictureList::OnMouseMove(WPARAM, LPARAM lParam)
{
    int32_t index;
    int32_t part;
    if (dragging && (style & TQ_PLS_DRAG_ITEMS) && HitTestItem(&index, &part, lParam, true)) {
        const TQPictureListHit hit = {index, part};
        // The owner hears of a drag target when it changes, not on every move.
        if (hit != dropTarget) {
            dropTarget = hit;
            SendItemEvent(2, index, part, 0);
            EnsureVisible(index, part, true, false);
        }
    }
    if (!(style & (TQ_PLS_HOVER | TQ_PLS_MOVE_EVENTS))) return;
    // The drag test above clamps to the nearest item, so the point is tested again without
    // clamping for hover and move events.
    if (!HitTestItem(&index, &part, lParam, false)) return;
    const TQPictureListHit hit = {index, part};
    if ((style & TQ_PLS_HOVER) && hit != hover) {
        hover = hit;
        SendItemEvent(8, index, part, 0);
    }
    if (style & TQ_PLS_MOVE_EVENTS) SendItemEvent(9, index, part, 0);
}

void TQWin32DialogItemPictureList::OnLeftButtonUp(WPARAM, LPARAM lParam)
{
    if (!dragging) return;
    POINT point = {static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    RECT client = {0, 0, 0, 0};
    if (controlHandle) GetClientRect(controlHandle, &client);
    // The hit test clamps during a drag and would find an item for a point outside, so the client
    // rectangle decides whether this is a drop inside.
    const bool inside = PtInRect(&client, point) != FALSE;
    bool finished = false;
    int32_t index;
    int32_t part;
    // A release on the item and part where the drag began is no drop, and falls through to the
    // deferred selection.
    if (inside && (style & TQ_PLS_DRAG_ITEMS) && HitTestItem(&index, &part, lParam, true) &&
        TQPictureListHit{index, part} != dragStart) {
        SendItemEvent(3, index, part, 0);
        finished = true;
    }
    if (!finished && !inside && (style & TQ_PLS_DROP_OUTSIDE)) {
        finished = true;
        POINT screen = point;
        ClientToScreen(controlHandle, &screen);
        TQWin32Window* target = TQWin32MainWindow ? TQWin32MainWindow->WindowFromPoint(&screen) : nullptr;
        if (target && target->handle) {
            POINT local = screen;
            ScreenToClient(target->handle, &local);
            // The receiver gets the address of a local variable, so it must use or copy the point
            // before the event call returns.
            SendItemEvent(10, reinterpret_cast<intptr_t>(target), reinterpret_cast<intptr_t>(&local), 0);
        }
    }
    // The press on one of several selected items ended without a drop, so the selection now
    // shrinks to the item under the mouse. Both steps run without drawing, and one repaint
    // follows.
    if (!finished && selectionDeferred && (style & TQ_PLS_MULTIPLE) && selectedCount >= 2) {
        Deselect(false, -1);
        const bool hit = HitTestItem(&index, &part, lParam, true) && index >= 0;
        if (hit) Select(index, false);
        if (!(style & TQ_PLS_NO_AUTO_REDRAW)) RepaintAll();
        if (hit && (notifyFlags & TQ_PLN_SELECT)) SendItemEvent(0, index, part, 1);
    }
    EndDrag();
}

void TQWin32DialogItemPictureList::EndDrag()
{
    const bool fromItem = dragStart.index >= 0;
    // The drag state is cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once;
    // SubclassProc then finds no drag to cancel.
    dragging = false;
    dragStart = TQPictureListHit::None();
    selectionDeferred = false;
    if (fromItem && (style & TQ_PLS_CLEAR_ON_RELEASE)) Deselect(true, -1);
    // Capture that another window has taken meanwhile is not released.
    if (controlHandle && GetCapture() == controlHandle) ReleaseCapture();
}

// ---------------------------------------------------------------------------
// Scrolling
// ---------------------------------------------------------------------------

void TQWin32DialogItemPictureList::OnScroll(bool vertical, WPARAM wParam)
{
    if (vertical) {
        if (!(style & TQ_PLS_VSCROLL) || contentHeight <= visibleHeight) return;
    } else {
        if (!(style & TQ_PLS_HSCROLL) || contentWidth <= visibleWidth) return;
    }
    SCROLLINFO& info = vertical ? verticalInfo : horizontalInfo;
    const int32_t bar = vertical ? SB_VERT : SB_HORZ;
    const int32_t old = vertical ? verticalPosition : AtLeastZero(horizontalPosition);
    // A line is one row vertically. Horizontally it is one step, or a single pixel while no step
    // is set.
    const int32_t line = vertical ? cellHeight : (horizontalStep > 0 ? horizontalStep : 1);
    const int32_t page = static_cast<int32_t>(info.nPage);
    int32_t position = old;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        position -= line;
        break;
    case SB_LINEDOWN:
        position += line;
        break;
    case SB_PAGEUP:
        position -= page;
        break;
    case SB_PAGEDOWN:
        position += page;
        break;
    case SB_TOP:
        position = info.nMin;
        break;
    case SB_BOTTOM:
        // This lies a page too far; the clamp below brings it to the last position.
        position = info.nMax;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // The message carries 16 bits; a taller range reads the bar's own
        // 32-bit track position.
        if (info.nMax <= 0xFFFF) {
            position = HIWORD(wParam);
        } else {
            SCROLLINFO track = {};
            track.cbSize = sizeof(track);
            track.fMask = SIF_TRACKPOS;
            if (controlHandle && GetScrollInfo(controlHandle, bar, &track)) position = track.nTrackPos;
        }
        break;
    default:
        // Other codes, such as SB_ENDSCROLL, move nothing.
        return;
    }
    // With content 400 and a page of 300 the last position is 100, which puts the end of the
    // content at the lower edge of the view.
    const int32_t last = info.nMax - page;
    if (position > last) position = last;
    if (position < info.nMin) position = info.nMin;
    if (position != info.nPos) {
        info.fMask = kScrollMask;
        // Storing the position here lets the next SetBar see an unchanged bar and return early.
        info.nPos = position;
        if (controlHandle) SetScrollInfo(controlHandle, bar, &info, TRUE);
    }
    if (position == old) return;
    if (vertical) {
        verticalPosition = position;
    } else {
        horizontalPosition = position;
    }
    // Scrolling changes no layout, so the cells and header are drawn directly instead of through
    // Draw.
    DrawCells();
    DrawHeader();
    Redraw();
}

// Turns each wheel message into one posted line scroll, whatever the size of the delta, so
// OnScroll does the clamping and drawing. Nothing happens unless the control, its dialog or the
// frame window is in the foreground.
void TQWin32DialogItemPictureList::OnWheel(WPARAM wParam)
{
    if (!(style & TQ_PLS_VSCROLL) || !controlHandle) return;
    const HWND foreground = GetForegroundWindow();
    const HWND frame = dialogWindow ? dialogWindow->handle : nullptr;
    if (!foreground || (foreground != controlHandle && foreground != frame && foreground != dialogHandle)) return;
    // The delta is signed: a turn towards the user is negative and scrolls down. Shift turns the
    // wheel sideways in a list with a header.
    const int16_t delta = static_cast<int16_t>(HIWORD(wParam));
    const bool sideways = headerItem && (LOWORD(wParam) & MK_SHIFT);
    PostMessageW(controlHandle, sideways ? WM_HSCROLL : WM_VSCROLL, delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
}

int32_t TQWin32DialogItemPictureList::OnNotify(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEWHEEL) {
        OnWheel(wParam);
        return 1;
    }
    return TQWin32DialogItemDIB::OnNotify(hwnd, message, wParam, lParam);
}

LRESULT TQWin32DialogItemPictureList::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    int32_t index;
    int32_t part;
    switch (message) {
    case WM_LBUTTONDOWN:
        OnLeftButtonDown(wParam, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (!(style & TQ_PLS_DOUBLE_CLICKS)) {
            // Without double-click events the second press of a quick pair
            // is an ordinary press.
            OnLeftButtonDown(wParam, lParam);
            return 0;
        }
        if (HitTestItem(&index, &part, lParam, false)) {
            // The double click is reported as a second click when the owner asked for it during
            // the press. In neither case does it change the selection or start a drag.
            if (style & TQ_PLS_DOUBLE_AS_CLICK) {
                if (notifyFlags & TQ_PLN_CLICK) SendItemEvent(4, index, part, 0);
            } else {
                SendItemEvent(6, index, part, 0);
            }
        }
        style &= ~TQ_PLS_DOUBLE_AS_CLICK;
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        OnLeftButtonUp(wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        if ((notifyFlags & TQ_PLN_RIGHT_CLICK) && HitTestItem(&index, &part, lParam, false)) {
            SendItemEvent(5, index, part, 0);
        }
        return 0;
    case WM_RBUTTONDBLCLK:
        if ((style & TQ_PLS_DOUBLE_CLICKS) && !(style & TQ_PLS_DOUBLE_AS_CLICK) &&
            HitTestItem(&index, &part, lParam, false)) {
            SendItemEvent(7, index, part, 0);
        }
        style &= ~TQ_PLS_DOUBLE_AS_CLICK;
        return 0;
    case WM_CAPTURECHANGED:
        // The mouse was taken away mid-drag: the drag ends without a drop.
        if (dragging && reinterpret_cast<HWND>(lParam) != hwnd) {
            dragging = false;
            dragStart = TQPictureListHit::None();
            selectionDeferred = false;
        }
        break;
    case WM_VSCROLL:
        OnScroll(true, wParam);
        return 0;
    case WM_HSCROLL:
        OnScroll(false, wParam);
        return 0;
    case WM_MOUSEWHEEL:
        OnWheel(wParam);
        return 0;
    case WM_NCHITTEST:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
        // DefWindowProcW performs the hit testing and tracking of a window's own scroll bars, so
        // with bars present these messages go straight to it and not through the base class.
        if (style & (TQ_PLS_VSCROLL | TQ_PLS_HSCROLL)) return DefWindowProcW(hwnd, message, wParam, lParam);
        break;
    default:
        break;
    }
    return TQWin32DialogItemDIB::SubclassProc(hwnd, message, wParam, lParam);
}
