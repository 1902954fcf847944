// The pointer event of mouse and pen input, in window or canvas
// coordinates.
//
// Incomplete: this is the least form that the arrays of pointer events
// need (the record's fields and its copy); the document window completes
// it (the tablet's sample record it extends, the conversions from window
// to canvas coordinates).
#pragma once

#include "core/vm/VMIntSeq.h"

// Copied by value: the two points as VMPoint values (each copy's view on
// its own fields), every other field as it is.
struct TabletStatus {
    VMPoint position;        // window coordinates when made, canvas pixels after conversion
    float x;                 // sub-pixel position in the same space as position
    float y;
    float pressure;          // 0 .. 1; 1 for the mouse
    bool shift;
    bool ctrl;
    bool penOtherEnd;        // the pen's other end (cursor 2)
    bool alt;
    VMPoint windowPosition;  // window coordinates, never converted

    TabletStatus()
        : x(0.0f), y(0.0f), pressure(0.0f), shift(false), ctrl(false), penOtherEnd(false), alt(false)
    {
    }
};
