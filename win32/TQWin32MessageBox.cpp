// The framework message box: presets, layout, keyboard handling of its
// buttons and its private message loop.
#include "win32/TQWin32MessageBox.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "core/containers/TQArray.h"
#include "core/text/TQString.h"
#include "core/text/TQWideString.h"
#include "win32/TQWin32Monitors.h"
#include "win32/TQWin32Window.h"

namespace {

const WCHAR kBoxClass[] = TQ_WTEXT("TQMsgBox");
const uint32_t kBoxStyle = WS_POPUPWINDOW | WS_DLGFRAME;
const uint32_t kBoxExStyle = WS_EX_DLGMODALFRAME;

struct MessageBoxPreset {
    int32_t count;
    const char* captions[5];
    int32_t ids[5];
};

// Presets -999 .. -992, in that order.
const MessageBoxPreset kPresets[8] = {
    {1, {"OK"}, {IDOK}},
    {2, {"OK", "ｷｬﾝｾﾙ"}, {IDOK, IDCANCEL}},
    {2, {"はい", "いいえ"}, {IDYES, IDNO}},
    {3, {"はい", "いいえ", "ｷｬﾝｾﾙ"}, {IDYES, IDNO, IDCANCEL}},
    {5, {"はい", "すべてはい", "いいえ", "すべていいえ", "ｷｬﾝｾﾙ"}, {IDYES, 256, IDNO, 257, IDCANCEL}},
    {2, {"再試行", "ｷｬﾝｾﾙ"}, {IDRETRY, IDCANCEL}},
    {2, {"継続", "中止"}, {IDCONTINUE, IDABORT}},
    {3, {"中止", "再試行", "無視"}, {IDABORT, IDRETRY, IDIGNORE}},
};

struct MessageBoxButton {
    HWND window;
    WNDPROC previousProc;
    int32_t id;
    int32_t width;
};

// One open box; lives on the caller's stack.
struct MessageBoxState {
    int32_t buttonCount;
    const char* const* captions;
    const int32_t* ids;
    int32_t escapeResult;
    TQWin32Window* owner;
    TQWin32Window* disableWindow;
    bool wasEnabled;
    // The box has disabled that window and owes it the enabling: cleared
    // when it is paid, whichever way the box ends.
    bool disabled;
    const char* text;
    const char* caption;
    int32_t defaultIndex;
    HFONT font;
    int32_t focusIndex;
    MessageBoxButton* buttons;
    RECT textRect;
    int32_t result;
    // Set by WM_DESTROY: the loop ends after the message that destroyed it.
    bool destroyed;
};

TQMessageBoxAnswer answerFunction = nullptr;
void* answerContext = nullptr;
TQMessageBoxAllocator allocateFunction = nullptr;

MessageBoxState* StateOf(HWND window)
{
    return reinterpret_cast<MessageBoxState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void SetDefaultButton(MessageBoxState* state, int32_t index)
{
    if (state->buttonCount <= 0 || !state->buttons || index >= state->buttonCount) return;
    for (int32_t i = 0; i < state->buttonCount; ++i) {
        HWND button = state->buttons[i].window;
        const LONG style = GetWindowLongW(button, GWL_STYLE);
        const LONG wanted = i == index ? (style | BS_DEFPUSHBUTTON) : (style & ~static_cast<LONG>(BS_DEFPUSHBUTTON));
        if (wanted != style) {
            SetWindowLongW(button, GWL_STYLE, wanted);
            InvalidateRect(button, nullptr, TRUE);
        }
    }
    if (index >= 0) SetFocus(state->buttons[index].window);
}

void MoveFocus(MessageBoxState* state, bool forward)
{
    const int32_t count = state->buttonCount;
    if (count <= 0) return;
    if (forward) {
        state->focusIndex = state->focusIndex >= count - 1 ? 0 : state->focusIndex + 1;
    } else {
        state->focusIndex = state->focusIndex <= 0 ? count - 1 : state->focusIndex - 1;
    }
    SetDefaultButton(state, state->focusIndex);
}

// Gives the disabled window its input back, once, if the box took it.
void EnableDisabledWindow(MessageBoxState* state)
{
    if (!state->disabled) return;
    state->disabled = false;
    if (state->disableWindow) state->disableWindow->Enable(true, nullptr);
}

// Ends the box with a result: the disabled window first gets its input
// back (so that it is activated when the box goes), then the box goes.
void FinishBox(MessageBoxState* state, HWND box, int32_t result)
{
    EnableDisabledWindow(state);
    state->result = result;
    DestroyWindow(box);
}

LRESULT CALLBACK MessageBoxButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    MessageBoxState* state = StateOf(button);
    MessageBoxButton* record = nullptr;
    if (state && state->buttons) {
        for (int32_t i = 0; i < state->buttonCount; ++i) {
            if (state->buttons[i].window == button) record = &state->buttons[i];
        }
    }
    if (!record) return 0;
    HWND box = GetParent(button);
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_LEFT || wParam == VK_UP) {
            MoveFocus(state, false);
            return 0;
        }
        if (wParam == VK_RIGHT || wParam == VK_DOWN) {
            MoveFocus(state, true);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == VK_RETURN) {
            PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(static_cast<uint16_t>(record->id)),
                         reinterpret_cast<LPARAM>(button));
            return 0;
        }
        if (wParam == VK_ESCAPE && state->escapeResult >= 0) {
            PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(static_cast<uint16_t>(state->escapeResult)), 0);
            return 0;
        }
        if (wParam == VK_TAB) {
            MoveFocus(state, GetKeyState(VK_SHIFT) >= 0);
            return 0;
        }
        break;
    default:
        break;
    }
    return CallWindowProcW(record->previousProc, button, message, wParam, lParam);
}

LRESULT CALLBACK MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    MessageBoxState* state = StateOf(box);
    if (!state) return DefWindowProcW(box, message, wParam, lParam);
    switch (message) {
    case WM_SETFOCUS:
        if (state->buttonCount > 0 && state->focusIndex < state->buttonCount) {
            SetDefaultButton(state, state->focusIndex);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(box, &paint);
        const COLORREF oldColor = SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(dc, state->font);
        RECT rect = state->textRect;
        DrawTextA(dc, state->text, -1, &rect, DT_NOCLIP | DT_EXPANDTABS);
        SelectObject(dc, oldFont);
        SetBkMode(dc, oldMode);
        SetTextColor(dc, oldColor);
        EndPaint(box, &paint);
        return 0;
    }
    case WM_CLOSE:
        FinishBox(state, box, state->escapeResult);
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == 0) FinishBox(state, box, LOWORD(wParam));
        return 0;
    case WM_DESTROY:
        // A box destroyed from outside (with its owner) has not been through
        // FinishBox.
        EnableDisabledWindow(state);
        if (state->buttons) {
            for (int32_t i = 0; i < state->buttonCount; ++i) {
                MessageBoxButton& button = state->buttons[i];
                if (!button.window) continue;
                if (button.previousProc) {
                    SetWindowLongPtrW(button.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(button.previousProc));
                }
                SetWindowLongPtrW(button.window, GWLP_USERDATA, 0);
            }
            GlobalFree(state->buttons);
            state->buttons = nullptr;
        }
        if (state->font) DeleteObject(state->font);
        state->font = nullptr;
        SetWindowLongPtrW(box, GWLP_USERDATA, 0);
        state->destroyed = true;
        // Wakes the loop should the box go inside a message sent from
        // elsewhere while the loop waits.
        PostMessageW(nullptr, WM_NULL, 0, 0);
        return 0;
    default:
        return DefWindowProcW(box, message, wParam, lParam);
    }
}

// Builds the buttons and sizes and places the box.
bool LayoutMessageBox(MessageBoxState* state, HWND box)
{
    SetWindowLongPtrW(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    HDC dc = GetDC(box);
    const int32_t dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    const int32_t dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    const int32_t m = MulDiv(9, dpiY, 72);
    const int32_t buttonHeight = MulDiv(16, dpiY, 72);
    const int32_t minimumButtonWidth = MulDiv(64, dpiX, 72);
    state->font = CreateFontA(-m, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "ＭＳ Ｐゴシック");
    HGDIOBJ oldFont = SelectObject(dc, state->font);

    RECT textSize = {0, 0, 0, 0};
    DrawTextA(dc, state->text, -1, &textSize, DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS);
    const int32_t tw = textSize.right - textSize.left;
    const int32_t th = textSize.bottom - textSize.top;

    int32_t total = 0;
    if (state->buttonCount > 0) {
        const size_t count = static_cast<size_t>(state->buttonCount);
        const SIZE_T bytes = sizeof(MessageBoxButton) * count;
        if (count <= SIZE_MAX / sizeof(MessageBoxButton)) {
            state->buttons = static_cast<MessageBoxButton*>(
                allocateFunction ? allocateFunction(GPTR, bytes) : GlobalAlloc(GPTR, bytes));
        }
        if (!state->buttons) {
            SelectObject(dc, oldFont);
            ReleaseDC(box, dc);
            return false;
        }
        for (int32_t i = 0; i < state->buttonCount; ++i) {
            const char* caption = state->captions[i] ? state->captions[i] : "";
            SIZE extent = {0, 0};
            GetTextExtentPoint32A(dc, caption, static_cast<int>(strlen(caption)), &extent);
            state->buttons[i].width = std::max<int32_t>(extent.cx + 2 * m, minimumButtonWidth);
            state->buttons[i].id = state->ids[i];
            total += state->buttons[i].width + m;
        }
    }
    SelectObject(dc, oldFont);
    ReleaseDC(box, dc);

    const int32_t clientWidth = std::max<int32_t>(tw + 2 * m, state->buttonCount > 0 ? total + m : total);
    const int32_t clientHeight = th + 2 * m + (state->buttonCount > 0 ? m + buttonHeight : 0);
    state->textRect = RECT{m, m, m + tw, m + th};

    int32_t x = m + (clientWidth - total - m) / 2;
    const int32_t y = th + 2 * m;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    for (int32_t i = 0; i < state->buttonCount; ++i) {
        MessageBoxButton& button = state->buttons[i];
        TQWideString caption = TQWideString::FromAnsi(state->captions[i] ? state->captions[i] : "", -1);
        button.window = CreateWindowExW(0, TQ_WTEXT("BUTTON"), caption.GetData() ? caption.GetData() : TQ_WTEXT(""),
                                        WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, y, button.width, buttonHeight, box,
                                        reinterpret_cast<HMENU>(static_cast<intptr_t>(button.id)), instance, nullptr);
        if (button.window) {
            SendMessageW(button.window, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
            SetWindowLongPtrW(button.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
            button.previousProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(button.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MessageBoxButtonProc)));
        }
        x += button.width + m;
    }
    state->focusIndex = state->defaultIndex;

    RECT frame = {0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, kBoxStyle, FALSE, kBoxExStyle);
    const int32_t width = frame.right - frame.left;
    const int32_t height = frame.bottom - frame.top;
    int32_t left;
    int32_t top;
    if (state->owner && state->owner->handle) {
        RECT ownerRect;
        GetWindowRect(state->owner->handle, &ownerRect);
        left = ((ownerRect.left + ownerRect.right) >> 1) - (width >> 1);
        top = ((ownerRect.top + ownerRect.bottom) >> 1) - (height >> 1);
    } else {
        left = (GetSystemMetrics(SM_CXSCREEN) >> 1) - (width >> 1);
        top = (GetSystemMetrics(SM_CYSCREEN) >> 1) - (height >> 1);
    }
    RECT placed = {left, top, left + width, top + height};
    KeepRectOnMonitors(&placed);
    SetWindowPos(box, nullptr, placed.left, placed.top, width, height, SWP_NOZORDER);

    SetWindowTextA(box, state->caption ? state->caption : "");
    if (state->disableWindow && state->wasEnabled) {
        state->disableWindow->Enable(false, nullptr);
        state->disabled = true;
    }
    return true;
}

} // namespace

void SetMessageBoxAnswer(TQMessageBoxAnswer answer, void* context)
{
    answerFunction = answer;
    answerContext = context;
}

void SetMessageBoxAllocator(TQMessageBoxAllocator allocator)
{
    allocateFunction = allocator;
}

int32_t ShowMessageBox(TQWin32Window* owner, bool disableOwner, const char* text, const char* caption,
                       int32_t buttons, uint32_t defaultButton, const char* const* captions, const int32_t* ids,
                       int32_t escapeResult)
{
    MessageBoxState state = {};
    if (buttons >= -999 && buttons <= -992) {
        const MessageBoxPreset& preset = kPresets[buttons + 999];
        state.buttonCount = preset.count;
        state.captions = preset.captions;
        state.ids = preset.ids;
        state.escapeResult = IDCANCEL;
    } else if (buttons < 0) {
        return -1;
    } else {
        state.buttonCount = buttons;
        state.captions = captions;
        state.ids = ids;
        state.escapeResult = escapeResult;
    }

    // Numbered captions and ids for the buttons the caller left unnamed.
    TQArray<TQString> numberedCaptions;
    TQArray<const char*> captionTexts;
    TQArray<int32_t> numberedIds;
    if (!state.captions || !state.ids) {
        if (!numberedCaptions.SetSize(state.buttonCount) || !captionTexts.SetSize(state.buttonCount) ||
            !numberedIds.SetSize(state.buttonCount)) {
            return -1;
        }
        for (int32_t i = 0; i < state.buttonCount; ++i) {
            numberedCaptions[i] = FormatString("ボタン%d", i + 1);
            numberedCaptions[i].NullTerminate();
            captionTexts[i] = numberedCaptions[i].GetData();
            numberedIds[i] = i + 1;
        }
        if (!state.captions) state.captions = captionTexts.GetData();
        if (!state.ids) state.ids = numberedIds.GetData();
    }

    state.owner = owner;
    state.disableWindow = disableOwner ? owner : TQWin32MainWindow;
    state.wasEnabled = state.disableWindow && state.disableWindow->handle && IsWindowEnabled(state.disableWindow->handle);
    state.text = text ? text : "";
    state.caption = caption ? caption : "";
    const int32_t defaultNumber = static_cast<int32_t>(defaultButton & 0x7FFFFFFFu);
    state.defaultIndex = defaultNumber >= 1 && defaultNumber <= state.buttonCount ? defaultNumber - 1 : 0;
    state.result = state.escapeResult;

    if (answerFunction) {
        return answerFunction(answerContext, state.text, state.caption, state.buttonCount, state.ids,
                              state.defaultIndex);
    }

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_BYTEALIGNCLIENT;
    wc.lpfnWndProc = MessageBoxProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kBoxClass;
    // The class exists only while a box is open: a second box fails here.
    if (!RegisterClassExW(&wc)) return -1;

    HWND box = CreateWindowExW(kBoxExStyle, kBoxClass, kBoxClass, kBoxStyle, 0, 0, 0, 0,
                               owner ? owner->handle : nullptr, nullptr, instance, nullptr);
    int32_t result = -1;
    if (box) {
        if (!LayoutMessageBox(&state, box)) {
            SetWindowLongPtrW(box, GWLP_USERDATA, 0);
            DestroyWindow(box);
            if (state.font) DeleteObject(state.font);
            EnableDisabledWindow(&state);
        } else {
            ShowWindow(box, SW_SHOW);
            UpdateWindow(box);
            if (defaultButton & 0x80000000u) SetForegroundWindow(box);
            bool quit = false;
            WPARAM quitCode = 0;
            MSG message;
            while (!state.destroyed) {
                const BOOL got = GetMessageW(&message, nullptr, 0, 0);
                if (got <= 0) {
                    quit = got == 0;
                    quitCode = message.wParam;
                    break;
                }
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            if (!state.destroyed) FinishBox(&state, box, state.escapeResult);
            // The quit was meant for an outer loop: hand it on.
            if (quit) PostQuitMessage(static_cast<int>(quitCode));
            result = state.result;
        }
    }
    UnregisterClassW(kBoxClass, instance);
    return result;
}
