// Pen tablet input through the Wintab driver library.
//
// The tablet object loads wintab32.dll at run time (from the system folder
// only: a copy planted in the program's or the current folder is never
// run), binds its functions by name and opens a system context for its
// owner window (the frame). The driver then posts WT_PACKET messages to the
// owner; a hook in the owner's dispatch hands them to the tablet, which
// turns each packet into a TabletSample in screen coordinates with a
// pressure between 0 and 1 and delivers pen down (kind 0), move (1) and up
// (2) to OnTabletEvent of the framework window under the pen. The window
// that accepts a pen down (non-zero answer; it must have the keyboard
// focus) gets the moves and the release of that stroke; a window that
// goes during a stroke is dropped, the rest of the stroke is ignored.
//
// Without the library the program runs on with mouse input only. Loading
// can be switched off (SetLoadingEnabled, or the environment variable
// TQ_NO_TABLET set to anything but "0"): Load then fails with library found
// clear, so no error box is shown. Tests load a library of their own
// through SetLibraryLoader.
//
// User-interface thread only. The owner must outlive the tablet's hook:
// unload the tablet before the owner goes.
#pragma once

#include <stdint.h>

#include "win32/TQWin32Window.h"
#include "win32/TQWin32Wintab.h"
#include "win32/TabletStatus.h"

class TQWin32Tablet {
public:
    // Where the driver library comes from: answers a loaded module or 0.
    typedef HMODULE (*LibraryLoader)(void* context);

    // Capacity 32, everything else 0; the packet buffer (32 packets).
    TQWin32Tablet();
    TQWin32Tablet(const TQWin32Tablet&) = delete;
    TQWin32Tablet& operator=(const TQWin32Tablet&) = delete;

    // ---- virtual operations, in slot order --------------------------------

    // Unload, then the packet buffer goes.
    virtual ~TQWin32Tablet();
    // The owner's hook: WM_ACTIVATE (activated) puts the context on top,
    // WT_PACKET of this tablet's context reads the packets (0: consumed).
    // -1 for everything else and without an open context.
    virtual int32_t HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Reads up to the capacity of waiting packets and delivers their events.
    virtual void ReadPackets(WPARAM serial, HCTX packetContext);

    // ---- non-virtual operations -------------------------------------------

    // Connects to the driver for the owner (none: the main window). True
    // when already loaded. False on any failure, logged, with everything
    // undone; libraryFound then tells whether a driver library exists.
    bool Load(TQWin32Window* ownerWindow);
    // Removes the hook, closes the context, frees the library and forgets
    // the owner, the previous packet and the capturing window. Harmless
    // when called again.
    void Unload();

    // Test and start-up seams. The loader (none: LoadSystemLibrary) is
    // process-wide; so is the switch.
    static void SetLibraryLoader(LibraryLoader loader, void* context);
    static void SetLoadingEnabled(bool enabled);
    // False when switched off or when TQ_NO_TABLET is set (not "0").
    static bool IsLoadingEnabled();
    // wintab32.dll from the system folder by its full path; 0 when missing.
    static HMODULE LoadSystemLibrary();

    // A context rectangle of the driver: origin and extent.
    struct Area {
        int32_t originX;
        int32_t originY;
        int32_t extentX;
        int32_t extentY;
    };

    // ---- members ------------------------------------------------------------

    // Set once a library was loaded; never cleared (a driver exists).
    bool libraryFound;
    HMODULE library;
    HCTX context;
    // The bound functions, 0 while unloaded.
    WTOpenAFunction wtOpen;
    WTCloseFunction wtClose;
    WTInfoAFunction wtInfo;
    WTOverlapFunction wtOverlap;
    WTPacketFunction wtPacket;  // bound (and required), not called
    WTPacketsGetFunction wtPacketsGet;
    WTQueueSizeSetFunction wtQueueSizeSet;
    TQWin32Window* owner;
    // Of the normal-pressure axis, taken as unsigned; 0: no pressure data.
    int32_t maxPressure;
    Area input;
    Area output;
    Area system;
    int32_t inputExtentX;   // absolute values of the extents
    int32_t inputExtentY;
    int32_t outputExtentX;
    int32_t outputExtentY;
    // Added to every sample position (the path tools snap a stroke's start).
    int32_t offsetX;
    int32_t offsetY;
    TQWin32TabletPacket currentPacket;
    TQWin32TabletPacket previousPacket;
    int32_t packetCapacity;
    // GlobalAlloc'd, packetCapacity packets.
    TQWin32TabletPacket* packetBuffer;
    // The window that accepted the last pen down, until the pen is lifted,
    // and its handle (the window must still be that object's to be used).
    TQWin32Window* capturingWindow;
    HWND capturingHandle;

private:
    // The sample of the current packet.
    void MakeSample(TabletSample* sample) const;
    // The capturing window while it is still there; drops it otherwise.
    TQWin32Window* LiveCapture();
};
