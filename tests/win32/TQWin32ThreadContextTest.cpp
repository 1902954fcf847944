// Tests of the worker thread context: start, request, busy, collect from a
// user-interface timer, stop, the kind's destructor that stops its worker
// before its members go, and the base destructor's last resort.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "TQWin32TestSupport.h"
#include "core/TQLog.h"
#include "win32/TQWin32ThreadContext.h"
#include "win32/TQWin32Window.h"

using namespace tqwin32test;

namespace {

// Counts its units; a unit can be held open until the test releases it.
class CountingWorker : public TQWin32ThreadContext {
public:
    explicit CountingWorker(std::atomic<int32_t>* counter) : units(counter)
    {
        gate = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        entered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
    ~CountingWorker() override
    {
        // Run reads the gate: the worker goes before it does.
        StopAndJoin();
        CloseHandle(gate);
        CloseHandle(entered);
    }

    void Run() override
    {
        thread = GetCurrentThreadId();
        SetEvent(entered);
        WaitForSingleObject(gate, INFINITE);
        ++*units;
    }

    std::atomic<int32_t>* units;
    HANDLE gate;
    HANDLE entered;
    DWORD thread = 0;
};

// What happened to a worker, kept outside the object so that it can be
// read after the object went.
struct WorkerLife {
    std::atomic<int32_t> units{0};
    std::atomic<bool> membersGone{false};
    std::atomic<bool> unitOutlivedMembers{false};
};

// A kind that follows the protocol: its destructor stops the worker first,
// then its members (the gate Run waits on) go.
class GuardedWorker : public TQWin32ThreadContext {
public:
    explicit GuardedWorker(WorkerLife* lifeRecord) : life(lifeRecord)
    {
        gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~GuardedWorker() override
    {
        StopAndJoin();
        life->membersGone = true;
        CloseHandle(gate);
        CloseHandle(entered);
    }
    void Run() override
    {
        SetEvent(entered);
        WaitForSingleObject(gate, INFINITE);
        if (life->membersGone) life->unitOutlivedMembers = true;
        ++life->units;
    }

    WorkerLife* life;
    HANDLE gate;
    HANDLE entered;
};

// A kind that forgets to stop its worker; the base destructor ends it.
class ForgetfulWorker : public TQWin32ThreadContext {
public:
    explicit ForgetfulWorker(std::atomic<int32_t>* counter) : units(counter) {}
    void Run() override { ++*units; }
    std::atomic<int32_t>* units;
};

void CollectLog(const char* message, void* context)
{
    static_cast<std::vector<std::string>*>(context)->push_back(message);
}

DWORD WINAPI OpenGateLater(LPVOID gate)
{
    Sleep(100);
    SetEvent(static_cast<HANDLE>(gate));
    return 0;
}

bool Signalled(HANDLE handle)
{
    return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

} // namespace

TEST(ThreadContext, RunsOneUnitPerRequestOnItsOwnThread)
{
    std::atomic<int32_t> units(0);
    CountingWorker worker(&units);
    EXPECT_FALSE(worker.Request()) << "no worker before Start";
    ASSERT_TRUE(worker.Start());
    EXPECT_TRUE(Signalled(worker.doneEvent)) << "done starts signalled";
    EXPECT_FALSE(Signalled(worker.startEvent));
    EXPECT_EQ(0, worker.busy);
    EXPECT_FALSE(worker.Collect(0)) << "nothing requested";

    ASSERT_TRUE(worker.Request());
    EXPECT_EQ(1, worker.busy);
    ASSERT_TRUE(worker.Collect(5000));
    EXPECT_EQ(0, worker.busy);
    EXPECT_EQ(1, units.load());
    EXPECT_NE(0u, worker.thread);
    EXPECT_NE(GetCurrentThreadId(), worker.thread);

    ASSERT_TRUE(worker.Request());
    ASSERT_TRUE(worker.Collect(5000));
    EXPECT_EQ(2, units.load());
    EXPECT_TRUE(worker.Stop());
    EXPECT_FALSE(worker.IsStarted());
    EXPECT_EQ(nullptr, worker.startEvent);
    EXPECT_EQ(nullptr, worker.doneEvent);
}

TEST(ThreadContext, RequestWhileBusyWaitsForTheCollection)
{
    std::atomic<int32_t> units(0);
    CountingWorker worker(&units);
    ASSERT_TRUE(worker.Start());
    ResetEvent(worker.gate);
    ASSERT_TRUE(worker.Request());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker.entered, 5000));
    EXPECT_FALSE(Signalled(worker.doneEvent)) << "a running unit holds done";
    EXPECT_FALSE(worker.Collect(0));
    EXPECT_FALSE(worker.Request()) << "busy: nothing is requested";
    SetEvent(worker.gate);
    ASSERT_TRUE(worker.Collect(5000));
    EXPECT_EQ(1, units.load());
    // The refused request started nothing.
    Sleep(50);
    EXPECT_EQ(1, units.load());

    // A wake-up with busy still set runs the unit again.
    ASSERT_TRUE(worker.Request());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker.entered, 5000));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker.doneEvent, 5000));
    ResetEvent(worker.doneEvent);
    SetEvent(worker.startEvent);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker.doneEvent, 5000));
    EXPECT_EQ(3, units.load());
    EXPECT_TRUE(worker.Collect(0));
}

TEST(ThreadContext, OwnerCollectsFromAUserInterfaceTimer)
{
    class Owner : public TQWin32Window {
    public:
        Owner() : TQWin32Window(Instance()) {}
        ~Owner() override
        {
            if (handle && IsWindow(handle)) DestroyWindow(handle);
            DrainQuit();
        }
        int32_t OnTimer(HWND hwnd, WPARAM, LPARAM) override
        {
            ++polls;
            if (worker && worker->Collect(0)) {
                KillTimer(hwnd, 1);
                PostQuitMessage(3);
            }
            return 0;
        }
        TQWin32ThreadContext* worker = nullptr;
        int32_t polls = 0;
    };

    std::atomic<int32_t> units(0);
    CountingWorker worker(&units);
    ASSERT_TRUE(worker.Start());
    Owner owner;
    TQWin32WindowCreateInfo info;
    info.className.Assign(L"TQTestWorkerOwner");
    info.showCommand = SW_HIDE;
    ASSERT_TRUE(owner.CreateAndShow(&info));
    owner.worker = &worker;
    ResetEvent(worker.gate);
    ASSERT_TRUE(worker.Request());
    SetTimer(owner.handle, 1, 20, nullptr);
    SetEvent(worker.gate);
    Watchdog watchdog;
    EXPECT_EQ(3, owner.RunMessageLoop(false));
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(1, units.load());
    EXPECT_EQ(0, worker.busy);
    EXPECT_GE(owner.polls, 1);
}

TEST(ThreadContext, StopWaitsForARunningUnit)
{
    std::atomic<int32_t> units(0);
    CountingWorker worker(&units);
    ASSERT_TRUE(worker.Start());
    HANDLE thread = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), worker.GetThreadHandle(), GetCurrentProcess(), &thread, SYNCHRONIZE,
                                FALSE, 0));
    ResetEvent(worker.gate);
    ASSERT_TRUE(worker.Request());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker.entered, 5000));
    // Opens the gate a little later, from another thread.
    HANDLE opener = CreateThread(nullptr, 0, OpenGateLater, worker.gate, 0, nullptr);
    ASSERT_NE(nullptr, opener);
    EXPECT_TRUE(worker.Stop());
    EXPECT_EQ(1, units.load()) << "the running unit finished";
    EXPECT_TRUE(Signalled(thread)) << "the thread has ended";
    WaitForSingleObject(opener, INFINITE);
    CloseHandle(opener);
    CloseHandle(thread);
}

TEST(ThreadContext, StoppingAnIdleWorkerIsImmediate)
{
    std::atomic<int32_t> units(0);
    CountingWorker worker(&units);
    ASSERT_TRUE(worker.Start());
    const DWORD start = GetTickCount();
    EXPECT_TRUE(worker.Stop());
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_EQ(0, units.load());
    EXPECT_TRUE(worker.Stop()) << "stopping twice is harmless";
    EXPECT_FALSE(worker.Request());
}

TEST(ThreadContext, KindStopsItsWorkerBeforeItsMembersGo)
{
    WorkerLife life;
    HANDLE thread = nullptr;
    GuardedWorker* worker = new GuardedWorker(&life);
    ASSERT_TRUE(worker->Start());
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), worker->GetThreadHandle(), GetCurrentProcess(), &thread,
                                SYNCHRONIZE, FALSE, 0));
    ASSERT_TRUE(worker->Request());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker->entered, 5000));
    // The unit is running when the object is deleted; the gate opens a
    // little later, from another thread.
    HANDLE opener = CreateThread(nullptr, 0, OpenGateLater, worker->gate, 0, nullptr);
    ASSERT_NE(nullptr, opener);
    delete worker;
    EXPECT_EQ(1, life.units.load()) << "the running unit finished";
    EXPECT_FALSE(life.unitOutlivedMembers.load()) << "before the kind's members went";
    EXPECT_TRUE(Signalled(thread)) << "the worker ended before its object went";
    WaitForSingleObject(opener, INFINITE);
    CloseHandle(opener);
    CloseHandle(thread);

    // A requested unit that nobody collected runs no more once stopping
    // begins.
    WorkerLife requested;
    {
        GuardedWorker uncollected(&requested);
        SetEvent(uncollected.gate);
        ASSERT_TRUE(uncollected.Start());
        ASSERT_TRUE(uncollected.Request());
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(uncollected.doneEvent, 5000));
        EXPECT_EQ(1, uncollected.busy) << "not collected";
    }
    EXPECT_EQ(1, requested.units.load());
}

TEST(ThreadContext, BaseDestructorEndsAForgottenWorkerWithoutAnotherUnit)
{
    std::vector<std::string> log;
    SetLogObserver(CollectLog, &log);
    std::atomic<int32_t> units(0);
    HANDLE thread = nullptr;
    {
        ForgetfulWorker worker(&units);
        ASSERT_TRUE(worker.Start());
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), worker.GetThreadHandle(), GetCurrentProcess(), &thread,
                                    SYNCHRONIZE, FALSE, 0));
        ASSERT_TRUE(worker.Request());
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker.doneEvent, 5000));
        // busy is still 1: a wake-up now would run the unit again, on an
        // object whose kind is gone by the time the base destructor runs.
    }
    SetLogObserver(nullptr, nullptr);
    EXPECT_TRUE(Signalled(thread)) << "the worker ended before its object went";
    EXPECT_EQ(1, units.load()) << "no unit ran after the kind went";
    ASSERT_EQ(1u, log.size());
    EXPECT_NE(std::string::npos, log[0].find("[TQWin32ThreadContext::~TQWin32ThreadContext]"));
    CloseHandle(thread);

    // A worker that never started, or was stopped, goes quietly.
    SetLogObserver(CollectLog, &log);
    {
        ForgetfulWorker idle(&units);
        ForgetfulWorker stopped(&units);
        ASSERT_TRUE(stopped.Start());
        EXPECT_TRUE(stopped.Stop());
    }
    SetLogObserver(nullptr, nullptr);
    EXPECT_EQ(1u, log.size());
}

namespace {

// A worker whose unit sends a message to a window of the owner's thread
// and waits for the answer (as the batch worker's questions do).
class SendingWorker : public TQWin32ThreadContext {
public:
    explicit SendingWorker(HWND target, bool serve) : window(target)
    {
        serveSentMessages = serve;
        entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~SendingWorker() override
    {
        StopAndJoin();
        CloseHandle(entered);
    }
    void Run() override
    {
        SetEvent(entered);
        DWORD_PTR answer = 0;
        // A bound on the send, so that the case without serving ends too.
        sent = SendMessageTimeoutW(window, WM_APP + 7, 0, 0, SMTO_NORMAL, 3000, &answer) != 0 && answer == 42;
    }
    HWND window;
    HANDLE entered;
    std::atomic<bool> sent{false};
};

LRESULT CALLBACK AnsweringProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP + 7) return 42;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeAnsweringWindow()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = AnsweringProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"tq answering window";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

} // namespace

TEST(ThreadContext, AnOwnerThatServesSentMessagesAnswersItsWorkerWhileItStopsIt)
{
    HWND window = MakeAnsweringWindow();
    ASSERT_NE(nullptr, window);
    {
        SendingWorker worker(window, true);
        ASSERT_TRUE(worker.Start());
        ASSERT_TRUE(worker.Request());
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker.entered, 5000));
        // The owner stops the worker while it sends: the worker's message
        // is answered during the wait, well before the send's bound.
        const DWORD start = GetTickCount();
        EXPECT_TRUE(worker.Stop());
        EXPECT_LT(GetTickCount() - start, 2500u);
        EXPECT_TRUE(worker.sent.load());
    }
    {
        // Without serving, the worker's message waits until the send gives
        // up: the stop takes the send's whole bound.
        SendingWorker worker(window, false);
        ASSERT_TRUE(worker.Start());
        ASSERT_TRUE(worker.Request());
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker.entered, 5000));
        const DWORD start = GetTickCount();
        EXPECT_TRUE(worker.Stop());
        EXPECT_GE(GetTickCount() - start, 2500u);
        EXPECT_FALSE(worker.sent.load());
    }
    DestroyWindow(window);
}

TEST(ThreadContext, ServingWaitEndsAtItsBoundOrWhenSignalled)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const DWORD start = GetTickCount();
    EXPECT_FALSE(WaitServingSentMessages(event, 100));
    EXPECT_GE(GetTickCount() - start, 90u);
    SetEvent(event);
    EXPECT_TRUE(WaitServingSentMessages(event, -1));
    CloseHandle(event);
}
