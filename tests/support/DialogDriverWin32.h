// Works a modal dialog from a timer while its loop runs: each step gets the
// dialog's page (the "#32770" child of the frame found by its window class,
// or any class for null, and title) and answers true when it is done; the
// next step runs at the next tick. The steps end with the one that closes
// the dialog. With TQ_SHOWCASE_HOLD_MS set, the driver keeps the dialog up
// that long before its first step, so that a screenshot can be taken.
// Windows tests only; user-interface thread.
#pragma once

#include <stdint.h>
#include <stdlib.h>

#include <functional>
#include <utility>
#include <vector>

#include <windows.h>

namespace tqtest {

class DialogDriver {
public:
    DialogDriver(const wchar_t* title, std::vector<std::function<bool(HWND page)>> steps,
                 const wchar_t* frameClass = nullptr)
        : title_(title), frameClass_(frameClass), steps_(std::move(steps))
    {
        current() = this;
        timer_ = SetTimer(nullptr, 0, 30, &DialogDriver::Tick);
    }
    ~DialogDriver()
    {
        if (timer_) KillTimer(nullptr, timer_);
        if (current() == this) current() = nullptr;
    }
    bool Finished() const { return next_ >= steps_.size(); }
    HWND Frame() const { return FindWindowW(frameClass_, title_); }
    // The page of the dialog while it is shown.
    HWND Page() const
    {
        HWND frame = Frame();
        return frame ? FindWindowExW(frame, nullptr, L"#32770", nullptr) : nullptr;
    }

private:
    static DialogDriver*& current()
    {
        static DialogDriver* driver = nullptr;
        return driver;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        DialogDriver* d = current();
        if (!d || d->running_ || d->Finished()) return;
        HWND page = d->Page();
        if (!page || !IsWindowVisible(page)) return;
        if (d->next_ == 0) {
            const char* hold = getenv("TQ_SHOWCASE_HOLD_MS");
            if (hold && !d->holdStart_) d->holdStart_ = GetTickCount();
            if (hold && GetTickCount() - d->holdStart_ < static_cast<DWORD>(atoi(hold))) return;
        }
        // A step may run a nested loop (a message box); no tick runs inside.
        d->running_ = true;
        if (d->steps_[d->next_](page)) ++d->next_;
        d->running_ = false;
    }

    const wchar_t* title_;
    const wchar_t* frameClass_;
    std::vector<std::function<bool(HWND)>> steps_;
    size_t next_ = 0;
    bool running_ = false;
    UINT_PTR timer_ = 0;
    DWORD holdStart_ = 0;
};

} // namespace tqtest
