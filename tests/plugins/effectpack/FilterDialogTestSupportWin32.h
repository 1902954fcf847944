// Helpers of the filter dialogs' tests on the display: the dialog driver,
// clicks and the owner window of the adjustment dialogs' tests (a modal
// dialog worked from a timer while its loop runs), the filter settings in
// the registry, and a fake host whose callbacks record what the owner and
// the host see as one message sequence (tests/win32/TQWin32MessageSequence.h).
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "core/TQPlatform.h"
#include "plugins/PluginProtocol.h"
#include "tests/plugins/adjustpack/AdjustDialogTestSupportWin32.h"
#include "tests/win32/TQWin32MessageSequence.h"

namespace filterwin32test {

using adjustwin32test::Click;
using adjustwin32test::ComboSelection;
using adjustwin32test::DialogDriver;
using adjustwin32test::ItemText;
using adjustwin32test::SelectCombo;
using tqwin32test::ExpectedMessage;
using tqwin32test::kCall;
using tqwin32test::kSent;
using tqwin32test::kWParam;
using tqwin32test::MessageLog;

// A check box clicked as the user does (BM_CLICK toggles it and tells the
// dialog).
inline void Toggle(HWND page, int32_t id)
{
    SendMessageW(GetDlgItem(page, id), BM_CLICK, 0, 0);
}

// The host's calls as recorded messages.
enum : UINT {
    kApplyCall = WM_APP + 1,   // the apply callback
    kRecordCall = WM_APP + 2,  // the record callback (wParam: the block's size)
};

inline std::string SettingsKey(const char* operation)
{
    return std::string("Software\\vomel\\tequo2\\plugin\\effectpack\\") + operation;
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
    DWORD value = 0, size = sizeof value, type = 0;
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

// The host of the tests: a top-level owner window whose WM_ENABLE messages
// are recorded, and the two callbacks, recorded in the same log. The apply
// callback answers as told and, when a filter run is set, runs it.
class RecordingHost {
public:
    RecordingHost()
    {
        Current() = this;
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &RecordingHost::OwnerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FilterTestOwner";
        RegisterClassW(&wc);
        owner = CreateWindowExW(0, L"FilterTestOwner", L"owner", WS_OVERLAPPEDWINDOW, 40, 40, 640, 480, nullptr,
                                nullptr, wc.hInstance, nullptr);
        ShowWindow(owner, SW_SHOWNOACTIVATE);
        log.Clear();
    }
    ~RecordingHost()
    {
        log.recording = false;
        if (owner) DestroyWindow(owner);
        Current() = nullptr;
    }

    static RecordingHost*& Current()
    {
        static RecordingHost* host = nullptr;
        return host;
    }
    static PluginBool TQ_PLUGIN_CALL Apply()
    {
        RecordingHost* h = Current();
        if (!h) return 0;
        h->log.Add(kApplyCall, kCall, 0, 0);
        ++h->applies;
        if (h->run) h->run();
        return h->answer ? 1 : 0;
    }
    static PluginBool TQ_PLUGIN_UTILITY_CALL Record(int32_t length, const void* data)
    {
        RecordingHost* h = Current();
        if (!h) return 0;
        h->log.Add(kRecordCall, kCall, static_cast<WPARAM>(length), 0);
        const uint8_t* p = static_cast<const uint8_t*>(data);
        h->records.push_back(std::vector<int32_t>());
        for (int32_t i = 0; i + 4 <= length; i += 4) {
            h->records.back().push_back(static_cast<int32_t>(uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 |
                                                             uint32_t(p[i + 2]) << 16 | uint32_t(p[i + 3]) << 24));
        }
        return 1;
    }

    HWND owner = nullptr;
    MessageLog log;
    int32_t applies = 0;
    bool answer = true;
    std::function<void()> run;
    std::vector<std::vector<int32_t>> records;

private:
    static LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        RecordingHost* h = Current();
        if (h && message == WM_ENABLE) h->log.Add(message, kSent, wParam, lParam);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

} // namespace filterwin32test
