// Helpers of the framework tests.
#include "TQWin32TestSupport.h"

#include <map>

namespace tqwin32test {

namespace {
// Thread timers call back with only an id, so these maps lead from the id back to the Watchdog or
// TimerScript that started it. Constructors register, destructors unregister, and an id no longer
// found is ignored. Registry roots and window text need no such state.
std::map<UINT_PTR, Watchdog*> watchdogs;
std::map<UINT_PTR, TimerScript*> scripts;
} // namespace

Watchdog::Watchdog(int32_t milliseconds) : timer_(0), fired_(false)
{
    timer_ = SetTimer(nullptr, 0, static_cast<UINT>(milliseconds), OnTimer);
    watchdogs[timer_] = this;
}

Watchdog::~Watchdog()
{
    KillTimer(nullptr, timer_);
    watchdogs.erase(timer_);
    // A quit no loop has consumed would end the next test's loop at once.
    if (fired_) DrainQuit();
}

void CALLBACK Watchdog::OnTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    auto found = watchdogs.find(id);
    if (found == watchdogs.end()) return;
    // The timer repeats, so it is stopped before its single quit is posted.
    KillTimer(nullptr, id);
    found->second->fired_ = true;
    PostQuitMessage(kTimeoutCode);
}

TimerScript::TimerScript(Step step, int32_t interval) : step_(step), timer_(0), count_(0), done_(false)
{
    timer_ = SetTimer(nullptr, 0, static_cast<UINT>(interval), OnTimer);
    scripts[timer_] = this;
}

TimerScript::~TimerScript()
{
    KillTimer(nullptr, timer_);
    scripts.erase(timer_);
}

void CALLBACK TimerScript::OnTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    auto found = scripts.find(id);
    if (found == scripts.end()) return;
    TimerScript* script = found->second;
    // A WM_TIMER already queued survives KillTimer; a step's nested loop can also finish the
    // script.
    if (script->done_) return;
    // The step may open a modal loop of its own: count it before.
    const int32_t step = script->count_++;
    if (script->step_(step)) {
        script->done_ = true;
        KillTimer(nullptr, id);
    }
}

TestRegistryRoot::TestRegistryRoot(const char* name) : path_(std::string("Software\\tequo2-tests\\") + name)
{
    // Clears what an aborted run left behind.
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
}

TestRegistryRoot::~TestRegistryRoot()
{
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, path_.c_str());
    // The shared parent goes when no other test's root is left below it.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\tequo2-tests");
}

std::string WindowTextA(HWND window)
{
    char text[512] = {};
    // Longer text is cut to 511 bytes plus the terminator.
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

} // namespace tqwin32test
