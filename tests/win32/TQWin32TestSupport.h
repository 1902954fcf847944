// Helpers of the framework tests: the instance, message pumping, a
// watchdog that ends any modal loop that runs too long, scripted steps run
// from a thread timer while a modal loop runs, and per-test registry roots.
//
// No window of a test waits for a human: every modal loop is ended by a
// posted message, and the watchdog posts WM_QUIT (which ends the message
// loop, the about box and the framework's message box) when a test hangs.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>

#include "core/TQPlatform.h"

namespace tqwin32test {

inline HINSTANCE Instance()
{
    return GetModuleHandleW(nullptr);
}

// Removes a pending WM_QUIT (a top-level framework window posts one when it
// is destroyed); true when there was one, with its code.
inline bool DrainQuit(int32_t* code = nullptr)
{
    MSG message;
    bool found = false;
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        found = true;
        if (code) *code = static_cast<int32_t>(message.wParam);
    }
    return found;
}

// Dispatches the messages waiting now (a WM_QUIT taken on the way is put
// back).
inline void PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Pumps messages until the condition holds or the time is up; answers the
// condition.
inline bool PumpUntil(const std::function<bool()>& condition, int32_t milliseconds = 3000)
{
    const DWORD start = GetTickCount();
    for (;;) {
        PumpMessages();
        if (condition()) return true;
        if (static_cast<int32_t>(GetTickCount() - start) > milliseconds) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Posts WM_QUIT with kTimeoutCode after the given time, from a thread timer
// that every modal loop of the thread dispatches. fired() tells whether it
// had to.
class Watchdog {
public:
    static const int32_t kTimeoutCode = 0x7D0D;

    explicit Watchdog(int32_t milliseconds = 8000);
    ~Watchdog();
    bool fired() const { return fired_; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);
    UINT_PTR timer_;
    bool fired_;
};

// Runs one step every interval from a thread timer while a modal loop runs
// (find the box, read it, post keys). A step answers true when the script
// is done; the timer then stops.
class TimerScript {
public:
    typedef std::function<bool(int32_t step)> Step;

    TimerScript(Step step, int32_t interval = 40);
    ~TimerScript();
    int32_t steps() const { return count_; }
    bool done() const { return done_; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);
    Step step_;
    UINT_PTR timer_;
    int32_t count_;
    bool done_;
};

// "Software\\tequo2-tests\\<name>" below HKEY_CURRENT_USER, deleted (with
// everything below it) when made and when the object goes.
class TestRegistryRoot {
public:
    explicit TestRegistryRoot(const char* name);
    ~TestRegistryRoot();
    const std::string& path() const { return path_; }
    std::string Key(const char* child) const { return path_ + "\\" + child; }

private:
    std::string path_;
};

// The framework window class of the box that is open, or null.
inline HWND FindMessageBox()
{
    return FindWindowW(L"TQMsgBox", nullptr);
}

// The window text as narrow (ANSI, code page 932) text.
std::string WindowTextA(HWND window);

} // namespace tqwin32test
