// Helpers of the dialog window and dialog item tests: a dialog class that
// records what reaches it, a plain parent window, expected-sequence tables
// in the style of Wine's message tests, and real-message drivers for
// controls (clicks, typing, focus changes).
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "TQWin32DialogTestResources.h"
#include "TQWin32TestSupport.h"
#include "core/TQLog.h"
#include "win32/TQWin32DialogWindow.h"
#include "win32/TQWin32Window.h"

namespace tqdialogtest {

using tqwin32test::Instance;

// One item event as a window received it.
struct ItemEvent {
    int32_t controlId;
    int32_t kind;
    intptr_t a;

    bool operator==(const ItemEvent& other) const
    {
        return controlId == other.controlId && kind == other.kind && a == other.a;
    }
};

inline std::string Describe(const std::vector<ItemEvent>& events)
{
    std::string text;
    for (const ItemEvent& e : events) {
        text += "{" + std::to_string(e.controlId) + ", " + std::to_string(e.kind) + ", " +
                std::to_string(static_cast<long long>(e.a)) + "} ";
    }
    return text.empty() ? "(none)" : text;
}

// Compares a recorded event sequence with an expected table.
inline void ExpectEvents(const std::vector<ItemEvent>& actual, const std::vector<ItemEvent>& expected,
                         const char* context)
{
    EXPECT_EQ(actual, expected) << context << ": got " << Describe(actual) << ", expected " << Describe(expected);
}

// One message a dialog procedure received.
struct DialogMessage {
    UINT message;
    WPARAM wParam;

    bool operator==(const DialogMessage& other) const
    {
        return message == other.message && wParam == other.wParam;
    }
};

// A framework window that answers item events with a chosen value and
// records them (a parent of dialogs, or an event window).
class EventWindow : public TQWin32Window {
public:
    EventWindow() : TQWin32Window(Instance()) {}
    ~EventWindow() override
    {
        if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
        tqwin32test::DrainQuit();
    }

    bool Make(const wchar_t* title = L"親ウィンドウ")
    {
        // Windows without a parent need class names of their own.
        static int32_t serial = 0;
        TQWin32WindowCreateInfo info;
        info.className = FormatWideString(L"TQDialogTestWindow%d", static_cast<int>(++serial));
        info.title.Assign(title);
        info.rect = RECT{100, 100, 500, 400};
        info.showCommand = SW_SHOWNOACTIVATE;
        return CreateAndShow(&info);
    }

    int32_t OnItemEvent(HWND, int32_t controlId, int32_t kind, intptr_t a, intptr_t, intptr_t, intptr_t) override
    {
        events.push_back(ItemEvent{controlId, kind, a});
        return answer;
    }

    std::vector<ItemEvent> events;
    int32_t answer = 1;
};

// A dialog window that records item events and dialog messages, and closes
// itself on OK (result 1) and Cancel (result 2) as the program's dialogs do.
class RecordingDialog : public TQWin32DialogWindow {
public:
    RecordingDialog() : TQWin32DialogWindow(Instance()) {}
    ~RecordingDialog() override { tqwin32test::DrainQuit(); }

    int32_t OnItemEvent(HWND, int32_t controlId, int32_t kind, intptr_t a, intptr_t, intptr_t, intptr_t) override
    {
        events.push_back(ItemEvent{controlId, kind, a});
        return eventAnswer;
    }

    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        const int32_t id = LOWORD(wParam);
        if ((id == IDOK || id == IDCANCEL) && !FindItem(id)) {
            commands.push_back(id);
            modalResult = id == IDOK ? TQ_DIALOG_RESULT_OK : TQ_DIALOG_RESULT_CANCEL;
            Close(false);
            return 0;
        }
        return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
    }

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND || message == WM_NOTIFY || message == WM_HSCROLL || message == WM_VSCROLL) {
            dialogMessages.push_back(DialogMessage{message, wParam});
        }
        return TQWin32DialogWindow::DialogProc(hwnd, message, wParam, lParam);
    }

    // The control of the dialog with that id.
    HWND Control(int32_t id) const { return dialogHandle ? GetDlgItem(dialogHandle, id) : nullptr; }

    std::vector<ItemEvent> events;
    std::vector<int32_t> commands;
    std::vector<DialogMessage> dialogMessages;
    int32_t eventAnswer = 1;
};

// Collects the log lines written while it lives.
class LogCollector {
public:
    LogCollector() { SetLogObserver(Collect, this); }
    ~LogCollector() { SetLogObserver(nullptr, nullptr); }
    bool Contains(const char* text) const
    {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& line : lines) all += line;
        return all;
    }
    std::vector<std::string> lines;

private:
    static void Collect(const char* message, void* context)
    {
        static_cast<LogCollector*>(context)->lines.push_back(message);
    }
};

// ---- real-message drivers ---------------------------------------------------

// A left click at a client point of a control (button down and up).
inline void ClickAt(HWND control, int32_t x, int32_t y)
{
    const LPARAM point = MAKELPARAM(x, y);
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(control, WM_LBUTTONUP, 0, point);
}

// A left click in the middle of a control.
inline void Click(HWND control)
{
    RECT client;
    GetClientRect(control, &client);
    ClickAt(control, client.right / 2, client.bottom / 2);
}

// A double click in the middle of a control: down, up, double-click, up.
inline void DoubleClick(HWND control)
{
    RECT client;
    GetClientRect(control, &client);
    const LPARAM point = MAKELPARAM(client.right / 2, client.bottom / 2);
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(control, WM_LBUTTONUP, 0, point);
    SendMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    SendMessageW(control, WM_LBUTTONUP, 0, point);
}

// Replaces an edit box's whole text as typing over a selection does (one
// EN_CHANGE).
inline void ReplaceText(HWND edit, const char* text)
{
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
}

// Types the characters one by one (one WM_CHAR and one EN_CHANGE each).
inline void TypeChars(HWND edit, const char* text)
{
    for (const char* c = text; *c; ++c) SendMessageA(edit, WM_CHAR, static_cast<uint8_t>(*c), 1);
}

// The window text as narrow text.
inline std::string TextOf(HWND window)
{
    return tqwin32test::WindowTextA(window);
}

} // namespace tqdialogtest

namespace tqdialogtest {

// An item that records the commands and the subclassed key messages it
// gets, and counts its deletion.
class ProbeItem : public TQWin32DialogItem {
public:
    explicit ProbeItem(int32_t id, int32_t flags = 0, int32_t focus = 0, bool subclass = false, int32_t* deleted = nullptr)
        : TQWin32DialogItem(id, flags, focus, subclass), deletedCount(deleted)
    {
    }
    ~ProbeItem() override
    {
        if (deletedCount) ++*deletedCount;
    }

    int32_t OnCommand(int32_t id, int32_t code, LPARAM) override
    {
        commands.push_back(DialogMessage{static_cast<UINT>(code), static_cast<WPARAM>(id)});
        return 0;
    }

    LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN || message == WM_CHAR) keys.push_back(DialogMessage{message, wParam});
        return TQWin32DialogItem::SubclassProc(hwnd, message, wParam, lParam);
    }

    // {notification code, control id} of each command.
    std::vector<DialogMessage> commands;
    std::vector<DialogMessage> keys;
    int32_t* deletedCount;
};

} // namespace tqdialogtest

namespace tqdialogtest {

// Shows a modeless dialog of the template with the items (owned by the
// dialog from then on); false when it cannot be made.
inline bool ShowDialog(TQWin32DialogWindow& dialog, int32_t resourceId, std::vector<TQWin32DialogItem*> items,
                       const wchar_t* title = L"テスト")
{
    TQWin32DialogWindowCreateInfo info(resourceId, false, static_cast<int32_t>(items.size()), items.data());
    info.title.Assign(title);
    return dialog.CreateAndShow(&info);
}

// Moves the keyboard focus into one control and then into another, so the
// first one gets its kill-focus notification.
inline void FocusThenLeave(HWND control, HWND elsewhere)
{
    SetFocus(control);
    SetFocus(elsewhere);
}

} // namespace tqdialogtest
