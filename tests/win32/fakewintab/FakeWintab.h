// The tablet tests' own driver library (fakewintab32.dll): the Wintab
// functions the tablet binds, answering from a set-up the test gives and
// replaying the packets the test queues.
//
// The test loads the library itself (so that its state outlives the
// tablet's FreeLibrary), sets it up, points the tablet's loader at it and
// queues packets: each queue call posts one WT_PACKET to the window that
// opened the context, and WTPacketsGet hands the queued packets out oldest
// first. fakewintab32_partial.dll is the same library without WTPacket.
#pragma once

#include <stdint.h>

#include "win32/TQWin32Wintab.h"

struct FakeWintabConfig {
    uint32_t enabled;            // WTInfoA (0, 0, none) answers non-zero
    int32_t maxPressure;         // maximum of the normal-pressure axis
    uint32_t pressureInfoFails;  // WTInfoA (WTI_DEVICES, ...) answers 0, axis untouched
    uint32_t openFails;          // WTOpenA answers 0
    LOGCONTEXTA defaultContext;  // what WTInfoA (WTI_DEFCONTEXT, ...) copies
};

struct FakeWintabState {
    HWND window;                 // the window of the open context
    HCTX context;                // the open context, 0 when none
    uint32_t openCount;
    uint32_t closeCount;
    uint32_t overlapCount;
    uint32_t packetsGetCount;
    int32_t queueSize;           // the last WTQueueSizeSet
    int32_t waiting;             // packets queued and not yet read
    LOGCONTEXTA opened;          // the context WTOpenA was given
};

typedef void(WINAPI* FakeWintabSetupFunction)(const FakeWintabConfig* config);
// Appends the packets and posts one WT_PACKET (when post is TRUE).
typedef void(WINAPI* FakeWintabQueueFunction)(const TQWin32TabletPacket* packets, int32_t count, BOOL post);
typedef void(WINAPI* FakeWintabGetStateFunction)(FakeWintabState* state);
