// Helpers of the adjustment dialogs' tests on the display: the dialog
// driver for the plug-in dialogs' frames, control helpers, the closer of
// the library's message boxes, an owner window, the settings keys in the
// registry, and a counting apply callback.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/TQPlatform.h"
#include "tests/support/DialogDriverWin32.h"
#include "plugins/PluginProtocol.h"

namespace adjustwin32test {

// The plug-in dialogs' frames are of the class "tequo2 plugin".
class DialogDriver : public tqtest::DialogDriver {
public:
    DialogDriver(const wchar_t* title, std::vector<std::function<bool(HWND page)>> steps)
        : tqtest::DialogDriver(title, std::move(steps), L"tequo2 plugin")
    {
    }
};

inline void Click(HWND page, int32_t id)
{
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

// A click on a check box or radio button (it toggles as a user's would).
inline void Toggle(HWND page, int32_t id)
{
    SendMessageW(GetDlgItem(page, id), BM_CLICK, 0, 0);
}

inline bool Checked(HWND page, int32_t id)
{
    return SendMessageW(GetDlgItem(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

inline bool Enabled(HWND page, int32_t id)
{
    return IsWindowEnabled(GetDlgItem(page, id)) != FALSE;
}

inline int32_t Number(HWND page, int32_t id)
{
    return static_cast<int32_t>(GetDlgItemInt(page, id, nullptr, TRUE));
}

inline void SelectCombo(HWND page, int32_t id, int32_t index)
{
    HWND combo = GetDlgItem(page, id);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

inline int32_t ComboSelection(HWND page, int32_t id)
{
    return static_cast<int32_t>(SendMessageW(GetDlgItem(page, id), CB_GETCURSEL, 0, 0));
}

inline std::string ItemText(HWND page, int32_t id)
{
    char text[64] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
}

// A path of the build machine (a define of the build) as a path the test
// under Wine can open.
inline std::string WinePath(std::string path)
{
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    if (!path.empty() && path[0] == '\\') path = "Z:" + path;
    return path;
}

// Closes the library's message boxes (the framework's box, caption
// "エラー") from a timer while a call runs, counting them.
class BoxCloser {
public:
    BoxCloser()
    {
        current() = this;
        timer = SetTimer(nullptr, 0, 30, &BoxCloser::Tick);
    }
    ~BoxCloser()
    {
        KillTimer(nullptr, timer);
        current() = nullptr;
    }
    int32_t closed = 0;

private:
    static BoxCloser*& current()
    {
        static BoxCloser* closer = nullptr;
        return closer;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND box = FindWindowW(L"TQMsgBox", L"エラー");
        if (!box || !current() || !IsWindowVisible(box)) return;
        ++current()->closed;
        PostMessageW(box, WM_CLOSE, 0, 0);
    }
    UINT_PTR timer = 0;
};

// A plain top-level window standing for the host's frame.
class OwnerWindow {
public:
    OwnerWindow()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"AdjustTestOwner";
        RegisterClassW(&wc);
        handle = CreateWindowExW(0, L"AdjustTestOwner", L"owner", WS_OVERLAPPEDWINDOW, 50, 50, 600, 450, nullptr,
                                 nullptr, wc.hInstance, nullptr);
        ShowWindow(handle, SW_SHOWNOACTIVATE);
    }
    ~OwnerWindow()
    {
        if (handle) DestroyWindow(handle);
    }
    HWND handle = nullptr;
};

inline std::string SettingsKey(const char* operation)
{
    return std::string("Software\\vomel\\tequo2\\plugin\\adjustpack\\") + operation;
}

inline void DeleteSettings(const char* operation)
{
    RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKey(operation).c_str());
}

inline bool SettingsKeyExists(const char* operation)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey(operation).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// The stored DWORD, or -1 when missing.
inline int64_t ReadSetting(const char* operation, const char* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey(operation).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return -1;
    }
    const LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS && type == REG_DWORD ? static_cast<int64_t>(value) : -1;
}

inline void WriteSetting(const char* operation, const char* name, DWORD value)
{
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey(operation).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                    nullptr);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// The host's apply callback: counts its calls and answers as told.
struct ApplyCounter {
    static int32_t& Count()
    {
        static int32_t count = 0;
        return count;
    }
    static bool& Answer()
    {
        static bool answer = true;
        return answer;
    }
    static PluginBool TQ_PLUGIN_CALL Apply()
    {
        ++Count();
        return Answer() ? 1 : 0;
    }
    static void Reset(bool answer)
    {
        Count() = 0;
        Answer() = answer;
    }
};

} // namespace adjustwin32test
