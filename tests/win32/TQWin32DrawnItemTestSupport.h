// Helpers of the drawn item tests: a dialog that records every item event
// with all its arguments, a known interface colour table, exact control
// sizes, frame buffer comparison and a thumbnail item for picture lists.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "TQWin32DrawnItemTestResources.h"
#include "TQWin32TestSupport.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32DialogColors.h"
#include "win32/TQWin32DialogItemDIB.h"
#include "win32/TQWin32DialogItemPictureList.h"
#include "win32/TQWin32DialogWindow.h"

namespace tqdrawntest {

// One item event {control, kind, a, b, c}; for kind 10 of a picture list
// the point b names is copied while the event runs.
struct Event {
    int32_t controlId;
    int32_t kind;
    intptr_t a;
    intptr_t b;
    intptr_t c;

    bool operator==(const Event& other) const
    {
        return controlId == other.controlId && kind == other.kind && a == other.a && b == other.b && c == other.c;
    }
};

inline std::string Describe(const std::vector<Event>& events)
{
    std::string text;
    for (const Event& e : events) {
        char line[96];
        snprintf(line, sizeof(line), "{%d, %d, %lld, %lld, %lld} ", static_cast<int>(e.controlId),
                 static_cast<int>(e.kind), static_cast<long long>(e.a), static_cast<long long>(e.b),
                 static_cast<long long>(e.c));
        text += line;
    }
    return text.empty() ? "(none)" : text;
}

inline testing::AssertionResult SameEvents(const std::vector<Event>& actual, const std::vector<Event>& expected)
{
    if (actual == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << Describe(actual) << "\n  expected " << Describe(expected);
}

// Records item events; the point of a drop outside the list is kept in
// dropPoint.
class EventLog {
public:
    int32_t Record(int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c)
    {
        if (kind == 10 && b) {
            dropPoint = *reinterpret_cast<const POINT*>(b);
            b = 0;
        }
        events.push_back(Event{controlId, kind, a, b, c});
        return 1;
    }
    std::vector<Event> events;
    POINT dropPoint = {-1, -1};
};

// A framework window object that only receives events (no window needed).
class EventReceiver : public TQWin32Window {
public:
    EventReceiver() : TQWin32Window(tqwin32test::Instance()) {}
    int32_t OnItemEvent(HWND, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t) override
    {
        return log.Record(controlId, kind, a, b, c);
    }
    EventLog log;
};

// A dialog window that records its items' events.
class DrawnDialog : public TQWin32DialogWindow {
public:
    DrawnDialog() : TQWin32DialogWindow(tqwin32test::Instance()) {}
    ~DrawnDialog() override { tqwin32test::DrainQuit(); }
    int32_t OnItemEvent(HWND, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t) override
    {
        return log.Record(controlId, kind, a, b, c);
    }
    HWND Control(int32_t id) const { return dialogHandle ? GetDlgItem(dialogHandle, id) : nullptr; }
    EventLog log;
};

// Shows a modeless dialog of the template with the items (owned by the
// dialog from then on), placed at a screen position.
inline bool ShowDrawnDialog(TQWin32DialogWindow& dialog, int32_t resourceId, std::vector<TQWin32DialogItem*> items,
                            const wchar_t* title = L"描画項目", bool resizable = false)
{
    TQWin32DialogWindowCreateInfo info(resourceId, false, static_cast<int32_t>(items.size()), items.data());
    // Windows without a parent need class names of their own.
    static int32_t serial = 0;
    info.className = FormatWideString(L"TQDrawnTestDialog%d", static_cast<int>(++serial));
    info.title.Assign(title);
    info.rect = RECT{40, 40, 400, 400};
    info.resizable = resizable;
    if (resizable) info.style |= WS_THICKFRAME;
    return dialog.CreateAndShow(&info);
}

// Gives a control a client area of exactly w x h pixels (its frame and
// scroll bars kept) and the drawn item a buffer of that size.
inline void SetClientSize(TQWin32DialogItemDIB* item, int32_t w, int32_t h)
{
    HWND control = item->controlHandle;
    RECT window;
    RECT client;
    GetWindowRect(control, &window);
    GetClientRect(control, &client);
    const int32_t extraW = (window.right - window.left) - client.right;
    const int32_t extraH = (window.bottom - window.top) - client.bottom;
    SetWindowPos(control, nullptr, 0, 0, w + extraW, h + extraH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    item->CreateFrameBuffer();
}

// A colour table whose entries differ from each other and from the test
// colours, so that a pixel tells which entry painted it; the previous table
// comes back afterwards.
class KnownColors {
public:
    KnownColors()
    {
        for (int32_t i = 0; i < TQ_DIALOG_COLOR_COUNT; ++i) saved_[i] = DialogColorTable[i];
        FillDialogColorTableOnce();
        for (int32_t i = 0; i < TQ_DIALOG_COLOR_COUNT; ++i) {
            DialogColorTable[i] = 0xFF000000u | (0x10u + static_cast<uint32_t>(i)) << 16 | 0x2000u | 0x30u;
        }
    }
    ~KnownColors()
    {
        for (int32_t i = 0; i < TQ_DIALOG_COLOR_COUNT; ++i) DialogColorTable[i] = saved_[i];
    }

private:
    uint32_t saved_[TQ_DIALOG_COLOR_COUNT];
};

// Every pixel of the item's w x h area in its buffer.
inline std::vector<uint32_t> Pixels(TQWin32DialogItemDIB& item)
{
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < item.height; ++y) {
        for (int32_t x = 0; x < item.width; ++x) pixels.push_back(item.PixelAt(x, y));
    }
    return pixels;
}

// A thumbnail cell: a colour square with a diagonal ramp, a label, and a
// "visible" box at the cell's left edge that answers part 1 and does not
// select. Counts its Draw calls in a shared counter.
class ThumbnailItem : public TQWin32PictureListItem {
public:
    explicit ThumbnailItem(uint32_t colour, int64_t* draws = nullptr, const wchar_t* label = nullptr)
        : colour_(colour), draws_(draws), label_(label)
    {
    }

    void Draw(TQWin32DialogItemPictureList* list, TQWin32DIB32* buffer, int32_t x, int32_t y, int32_t w, int32_t h,
              int32_t) override
    {
        if (draws_) ++*draws_;
        const int32_t side = h - 8 < w - 20 ? h - 8 : w - 20;
        if (side < 2) return;
        // The visible box.
        buffer->FrameRect(x + 3, y + 4, x + 11, y + 12, DialogColorTable[5]);
        buffer->FillRect(x + 5, y + 6, 5, 5, DialogColorTable[6]);
        // The thumbnail: the colour darkening along the diagonal.
        for (int32_t row = 0; row < side; ++row) {
            for (int32_t col = 0; col < side; col += 4) {
                const uint32_t shade = static_cast<uint32_t>(255 - (row + col) * 96 / (2 * side));
                const uint32_t r = ((colour_ >> 16) & 0xFF) * shade / 255;
                const uint32_t g = ((colour_ >> 8) & 0xFF) * shade / 255;
                const uint32_t b = (colour_ & 0xFF) * shade / 255;
                buffer->FillRect(x + 16 + col, y + 4 + row, 4, 1, 0xFF000000u | r << 16 | g << 8 | b);
            }
        }
        buffer->FrameRect(x + 16, y + 4, x + 15 + side, y + 3 + side, DialogColorTable[3]);
        if (label_ && w > side + 24) {
            // The dialog's font, so that the label is Japanese text.
            HDC dc = buffer->GetDC();
            HFONT font = reinterpret_cast<HFONT>(SendMessageW(list->dialogHandle, WM_GETFONT, 0, 0));
            HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
            SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
            SetBkMode(dc, TRANSPARENT);
            TextOutW(dc, x + side + 22, y + h / 2 - 7, label_, static_cast<int>(wcslen(label_)));
            if (previous) SelectObject(dc, previous);
        }
    }

    int32_t HitTest(TQWin32DialogItemPictureList* list, int32_t x, int32_t, int32_t, bool, int32_t) override
    {
        const int32_t left = list->cellWidth > 0 ? x % list->cellWidth : x;
        return left >= 3 && left <= 11 ? 1 : -1;
    }

    bool CanSelect(TQWin32DialogItemPictureList*, int32_t part) override { return part != 1; }

private:
    uint32_t colour_;
    int64_t* draws_;
    const wchar_t* label_;
};

// A header row: answers part = the column (x / 40) it was hit in.
class HeaderItem : public TQWin32PictureListItem {
public:
    void Draw(TQWin32DialogItemPictureList*, TQWin32DIB32* buffer, int32_t x, int32_t y, int32_t w, int32_t h,
              int32_t) override
    {
        buffer->FillRect(x + 2, y + 2, w - 4, h - 4, DialogColorTable[8]);
    }
    int32_t HitTest(TQWin32DialogItemPictureList*, int32_t x, int32_t, int32_t, bool, int32_t) override
    {
        return x / 40;
    }
};

} // namespace tqdrawntest
