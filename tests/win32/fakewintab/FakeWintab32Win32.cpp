// The tablet tests' driver library: the Wintab functions the tablet binds,
// answering from the test's set-up and replaying its queued packets. Built
// twice: fakewintab32.dll, and fakewintab32_partial.dll without WTPacket.
#include <string.h>

#include "FakeWintab.h"

namespace {

// Bound of the packet array; FakeWintabQueue drops whatever does not fit, without telling the
// caller.
const int32_t kQueueCapacity = 256;

FakeWintabConfig setup = {};
FakeWintabState state = {};
TQWin32TabletPacket queue[kQueueCapacity];
int32_t queued = 0;
// Not reset by FakeWintabSetup, so the serials in posted messages keep rising across set-ups.
uint32_t serial = 0;

HCTX const kContext = reinterpret_cast<HCTX>(static_cast<uintptr_t>(0x7AB1E7));

} // namespace

extern "C" {

// Also forgets an open context without counting a close: a handle still held from before is then
// refused by the other calls.
__declspec(dllexport) void WINAPI FakeWintabSetup(const FakeWintabConfig* given)
{
    setup = *given;
    state = FakeWintabState{};
    queued = 0;
}

// Packets queued while no context is open are kept but announced by no message. With one open, a
// single message is posted however many packets were added.
__declspec(dllexport) void WINAPI FakeWintabQueue(const TQWin32TabletPacket* packets, int32_t count, BOOL post)
{
    for (int32_t i = 0; i < count && queued < kQueueCapacity; ++i) queue[queued++] = packets[i];
    state.waiting = queued;
    if (post && state.context && state.window) {
        PostMessageW(state.window, WT_PACKET, ++serial, reinterpret_cast<LPARAM>(state.context));
    }
}

__declspec(dllexport) void WINAPI FakeWintabGetState(FakeWintabState* out)
{
    state.waiting = queued;
    *out = state;
}

// A null output asks for the size alone. The enabled flag affects just the (0, 0) query; the
// others answer regardless.
__declspec(dllexport) UINT WINAPI WTInfoA(UINT category, UINT index, void* output)
{
    if (category == 0 && index == 0) return setup.enabled ? 1 : 0;
    if (category == WTI_DEVICES && index == DVC_NPRESSURE) {
        if (setup.pressureInfoFails) return 0;
        AXIS axis = {0, setup.maxPressure, 0, 0};
        if (output) memcpy(output, &axis, sizeof(axis));
        return sizeof(axis);
    }
    if (category == WTI_DEFCONTEXT && index == 0) {
        if (output) memcpy(output, &setup.defaultContext, sizeof(LOGCONTEXTA));
        return sizeof(LOGCONTEXTA);
    }
    return 0;
}

__declspec(dllexport) HCTX WINAPI WTOpenA(HWND window, LOGCONTEXTA* context, BOOL)
{
    // Counted before the checks, so failed opens are included.
    ++state.openCount;
    if (setup.openFails || !context) return nullptr;
    state.opened = *context;
    state.window = window;
    state.context = kContext;
    return kContext;
}

__declspec(dllexport) BOOL WINAPI WTClose(HCTX context)
{
    // Counts refused closes too, unlike overlapCount. Queued packets survive a close.
    ++state.closeCount;
    if (context != state.context) return FALSE;
    state.context = nullptr;
    state.window = nullptr;
    return TRUE;
}

__declspec(dllexport) BOOL WINAPI WTOverlap(HCTX context, BOOL)
{
    if (context != state.context) return FALSE;
    ++state.overlapCount;
    return TRUE;
}

#ifndef FAKE_WINTAB_WITHOUT_PACKET
__declspec(dllexport) BOOL WINAPI WTPacket(HCTX, UINT, void*)
{
    return FALSE;
}
#endif

__declspec(dllexport) int WINAPI WTPacketsGet(HCTX context, int maximum, void* packets)
{
    ++state.packetsGetCount;
    if (context != state.context || !state.context || maximum <= 0 || !packets) return 0;
    const int32_t count = queued < maximum ? queued : maximum;
    memcpy(packets, queue, static_cast<size_t>(count) * sizeof(TQWin32TabletPacket));
    // Moves the unread packets to the front, keeping the oldest first; memmove because the ranges
    // can overlap. With 5 queued and a maximum of 3, packets 0 to 2 are handed out, 3 and 4 move
    // to slots 0 and 1, and waiting becomes 2.
    memmove(queue, queue + count, static_cast<size_t>(queued - count) * sizeof(TQWin32TabletPacket));
    queued -= count;
    state.waiting = queued;
    return count;
}

__declspec(dllexport) BOOL WINAPI WTQueueSizeSet(HCTX context, int size)
{
    if (context != state.context) return FALSE;
    // Recorded for the test to read; the array's capacity does not change.
    state.queueSize = size;
    return TRUE;
}

} // extern "C"
