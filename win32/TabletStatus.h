// The pen sample of the tablet and the pointer event of mouse and pen
// input built on it.
//
// Portable: no Windows definitions, so that the document model (built
// natively too) keeps pointer events in its stroke queue and undo records.
//
// TQWin32Tablet builds one TabletSample per pen packet, in screen
// coordinates; the document window copies it into a TabletStatus, adds the
// window position and converts position, x and y to canvas coordinates.
// A TabletStatus is a TabletSample followed by windowPosition: 64 bytes on
// 32-bit Windows.
#pragma once

#include "core/vm/VMIntSeq.h"

// Copied by value: the point as a VMPoint value (each copy's view on its
// own fields), every other field as it is.
struct TabletSample {
    VMPoint position;        // integer position: screen for the tablet, window then canvas pixels for events
    float x;                 // sub-pixel position in the same space as position
    float y;
    float pressure;          // 0 .. 1; 1 for the mouse and for a pen without pressure data
    bool shift;
    bool ctrl;
    bool penOtherEnd;        // the pen's other end (cursor 2)
    bool alt;

    TabletSample()
        : x(0.0f), y(0.0f), pressure(0.0f), shift(false), ctrl(false), penOtherEnd(false), alt(false)
    {
    }
};

// The pointer event: the sample and the window position it was made at.
struct TabletStatus : TabletSample {
    VMPoint windowPosition;  // window coordinates, never converted

    TabletStatus() {}
};

// The sample has no tail padding, so the event's own field follows it
// directly (the layout stored events and the undo records rely on).
static_assert(sizeof(TabletStatus) == sizeof(TabletSample) + sizeof(VMPoint),
              "TabletStatus is a TabletSample followed by windowPosition");
