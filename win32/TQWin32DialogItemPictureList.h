// The picture list: a drawn dialog item (an owner-drawn static) showing a
// scrolling grid of cells, one per TQWin32PictureListItem, each painted by
// its item. The list lays the cells out, keeps the selection flags in the
// items, scrolls, hit-tests through the items and reports everything to the
// dialog as item events; it knows nothing of what the items show. The brush
// list, the layer panel, the colour swatches and the texture list are built
// on it, each with an item kind of its own.
//
// Selection: single or multiple (style 0x0001) with Shift ranges and Ctrl
// toggles (MK_SHIFT and MK_CONTROL of the mouse message). Optional fixed
// header row (the header item). Vertical scrolling by scroll bar and wheel
// (0x0008), horizontal scrolling of the header (0x0200). Dragging between
// items (0x0004: drag-over and drop events) and out of the list onto
// another framework window (0x0800). The template's static should carry
// SS_NOTIFY so that it receives the mouse.
//
// Drawing costs what the visible rows cost: cells above and below the view
// are skipped, whatever the list holds.
//
// Item events (kind; a, b, c):
//   0 selection changed by the mouse (notify 0x01): first index, part, count
//   1 a press unselected an item (notify 0x02): index, part
//   2 a drag moved over a new item or part (0x0004): index, part
//   3 a drag was released on another item or part (0x0004): index, part
//   4 a click (notify 0x10), also on the header (index -1): index, part
//   5 a right press on an item (notify 0x20): index, part
//   6 a double click (0x0040): index, part
//   7 a right double click (0x0040, not 0x1000): index, part
//   8 the hovered item or part changed (0x0080): index, part
//   9 the mouse moved over an item (0x0400): index, part
//  10 a drag released outside the list over a framework window (0x0800):
//     the window (TQWin32Window*), the point in its client coordinates
//     (POINT*, valid during the event)
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "win32/TQWin32DialogItemDIB.h"

class TQWin32DialogItemPictureList;

// The "no hit" answer of HitTest and the "none" of index-and-part pairs.
enum : int32_t { TQ_PICTURE_LIST_NONE = static_cast<int32_t>(0x80000000u) };

// Style flags of the picture list.
enum : int32_t {
    TQ_PLS_MULTIPLE = 0x0001,         // multiple selection
    TQ_PLS_KEEP_ONE = 0x0002,         // keep one item selected
    TQ_PLS_DRAG_ITEMS = 0x0004,       // drag over items: drag-over and drop events
    TQ_PLS_VSCROLL = 0x0008,          // vertical scroll bar and wheel scrolling
    TQ_PLS_CLEAR_ON_RELEASE = 0x0010, // releasing a press that started on an item clears the selection
    TQ_PLS_NO_AUTO_REDRAW = 0x0020,   // no repaint after selection changes made by the mouse
    TQ_PLS_DOUBLE_CLICKS = 0x0040,    // double-click events
    TQ_PLS_HOVER = 0x0080,            // hover events
    TQ_PLS_NO_CAPTURE = 0x0100,       // transient: no capture for the current press
    TQ_PLS_HSCROLL = 0x0200,          // horizontal scroll bar (scrolls the header)
    TQ_PLS_MOVE_EVENTS = 0x0400,      // move events over items
    TQ_PLS_DROP_OUTSIDE = 0x0800,     // drop outside the list
    TQ_PLS_DOUBLE_AS_CLICK = 0x1000,  // transient: the next double click counts as a click
    TQ_PLS_NO_CLICK_ON_SELECT = 0x2000, // no click event after a press that selected the item
};

// Notify flags of the picture list.
enum : int32_t {
    TQ_PLN_SELECT = 0x01,
    TQ_PLN_UNSELECT = 0x02,
    TQ_PLN_CLICK = 0x10,
    TQ_PLN_RIGHT_CLICK = 0x20,
};

// An item (or the header) of a picture list; the list owns it.
class TQWin32PictureListItem {
public:
    TQWin32PictureListItem();
    virtual ~TQWin32PictureListItem();

    // Paints the cell at (x, y) of the frame buffer (the list clips nothing:
    // the frame buffer's drawing operations clip to it).
    virtual void Draw(TQWin32DialogItemPictureList* list, TQWin32DIB32* frameBuffer, int32_t x, int32_t y,
                      int32_t cellWidth, int32_t cellHeight, int32_t horizontalPosition) = 0;
    // False: the list fills the background first.
    virtual bool DrawsOwnBackground(TQWin32DialogItemPictureList* list);
    // False: the list draws the cell frame afterwards.
    virtual bool DrawsOwnFrame(TQWin32DialogItemPictureList* list);
    // The part of the cell under the point (control client coordinates), any
    // value of the item's choosing; -1 (the whole cell) by default;
    // TQ_PICTURE_LIST_NONE for no hit.
    virtual int32_t HitTest(TQWin32DialogItemPictureList* list, int32_t x, int32_t y, int32_t horizontalPosition,
                            bool dragging, int32_t dragStartPart);
    // True: a press on that part changes the selection.
    virtual bool CanSelect(TQWin32DialogItemPictureList* list, int32_t part);

    bool selected;
};

// An index and a part; index -1 is the header, both TQ_PICTURE_LIST_NONE
// for none.
struct TQPictureListHit {
    int32_t index;
    int32_t part;

    bool operator==(const TQPictureListHit& other) const { return index == other.index && part == other.part; }
    bool operator!=(const TQPictureListHit& other) const { return !(*this == other); }
    static TQPictureListHit None() { return TQPictureListHit{TQ_PICTURE_LIST_NONE, TQ_PICTURE_LIST_NONE}; }
};

class TQWin32DialogItemPictureList : public TQWin32DialogItemDIB {
public:
    // Layout flags 0x0C (stretch right and down), subclassed. A cell width
    // setting of 0 or less gives one column as wide as the control.
    TQWin32DialogItemPictureList(int32_t controlId, int32_t cellWidthSetting, int32_t cellHeight, int32_t style,
                                 int32_t notifyFlags);
    // Deletes the items and the header item.
    ~TQWin32DialogItemPictureList() override;

    // Fails, with a log line, without a dialog window or frame buffer; adds
    // the scroll bars its style asks for.
    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    // WM_MOUSEWHEEL forwarded by the dialog window: scrolls like the wheel
    // on the list (1); anything else 0.
    int32_t OnNotify(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Horizontal layout, layout with the scroll bar, the visible cells, the
    // header.
    void Draw() override;

    // ---- virtual operation appended --------------------------------------

    // What lies under the point lParam (signed 16-bit client coordinates):
    // true with the item index (-1 the header) and its part. In drag mode the
    // index is clamped to the items.
    virtual bool HitTestItem(int32_t* index, int32_t* part, LPARAM lParam, bool inDrag);

    // ---- non-virtual operations -------------------------------------------

    // Appends an item the list then owns: its index, or -1 (null item, or
    // the array could not grow; the item is then the caller's).
    int32_t AddItem(TQWin32PictureListItem* item, bool redraw, bool scrollIntoView);
    // Unselects, deletes and removes an item; no redraw.
    void DeleteItem(int32_t index);
    // Deletes every item (and not the header); no redraw.
    void DeleteAllItems();
    // Selects an unselected item.
    void Select(int32_t index, bool redraw);
    // Unselects one item or, with index -1, all.
    void Deselect(bool redraw, int32_t index);
    // Scrolls an item's row and a header column into view.
    void EnsureVisible(int32_t index, int32_t column, bool redraw, bool relayout);
    // Repaints a run of cells.
    void RedrawItems(int32_t first, int32_t count);
    // The grid and the vertical bar (when asked) for the control's size.
    void UpdateLayout(bool updateScrollBar);
    // Visible width, horizontal position and bar (style 0x0200 only).
    void UpdateHorizontalLayout();
    // The cell rectangle of an item in client coordinates (may lie outside
    // the control); false for an index outside the items or no grid.
    bool GetCellRect(int32_t index, RECT* rect) const;
    int32_t GetCount() const { return items.GetCount(); }
    TQWin32PictureListItem* GetListItem(int32_t index) const;
    bool IsSelected(int32_t index) const;
    // Draws every cell of the visible rows and fills the rest with entry 0.
    void DrawCells();
    void DrawHeader();

    // ---- members ------------------------------------------------------------

    int32_t cellWidthSetting;
    int32_t cellHeight;
    TQArray<TQWin32PictureListItem*> items;
    int32_t columns;
    int32_t rows;
    int32_t cellWidth;
    int32_t visibleWidth;
    int32_t visibleHeight;
    int32_t contentWidth;        // -1: not set (the owner sets it)
    int32_t contentHeight;
    int32_t horizontalPosition;  // -1: not set (the owner sets it)
    int32_t verticalPosition;
    int32_t horizontalStep;      // -1: not set (the owner sets it)
    int32_t reservedWidth;       // -1: not set (the owner sets it)
    int32_t style;
    SCROLLINFO verticalInfo;
    SCROLLINFO horizontalInfo;
    int32_t currentIndex;
    int32_t selectedCount;
    int32_t anchorIndex;
    bool dragging;
    TQPictureListHit dragStart;
    TQPictureListHit hover;
    TQPictureListHit dropTarget;
    int32_t notifyFlags;
    TQWin32PictureListItem* headerItem;
    TQArray<int32_t> spareValues;
    // The press kept a multiple selection for a drag: only then does the
    // release without a drop reduce the selection to the released item.
    bool selectionDeferred;
    // What the bars were last given: -1 unknown, 0 disabled, 1 enabled with
    // the values of the SCROLLINFO above.
    int32_t verticalBarState;
    int32_t horizontalBarState;

protected:
    int32_t HeaderHeight() const { return headerItem ? cellHeight : 0; }
    bool HasCells() const { return cellWidth >= 1 && contentHeight >= 1; }
    bool CanDrag() const;
    void DrawCell(int32_t index);
    void UpdateVerticalBar();
    void UpdateHorizontalBar();
    void SetBar(int32_t bar, SCROLLINFO* info, int32_t* state, bool enabled, int32_t position, int32_t maximum,
                int32_t page);
    // Moves the vertical position so the item's row is in view (no bar).
    void ScrollRowIntoView(int32_t index);
    void RepaintAll();
    void OnLeftButtonDown(WPARAM wParam, LPARAM lParam);
    void OnMouseMove(WPARAM wParam, LPARAM lParam);
    void OnLeftButtonUp(WPARAM wParam, LPARAM lParam);
    void OnScroll(bool vertical, WPARAM wParam);
    void OnWheel(WPARAM wParam);
    void EndDrag();
};
