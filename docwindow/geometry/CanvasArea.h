// Areas of the canvas as rectangles with right and bottom exclusive: empty
// when right <= left or bottom <= top (unlike VMRect::IsEmpty, which counts
// the inclusive form), their union and their part on the canvas.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"

namespace canvasarea {

inline bool IsEmpty(const VMRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// into becomes the union of into and r (an empty r adds nothing; an empty
// into becomes r).
inline void Unite(VMRect& into, const VMRect& r)
{
    if (IsEmpty(r)) return;
    if (IsEmpty(into)) {
        into = r;
        return;
    }
    if (r.left < into.left) into.left = r.left;
    if (r.top < into.top) into.top = r.top;
    if (r.right > into.right) into.right = r.right;
    if (r.bottom > into.bottom) into.bottom = r.bottom;
}

// The part of r on a canvas of width x height (possibly empty).
inline VMRect Clip(const VMRect& r, int32_t width, int32_t height)
{
    VMRect c = r;
    if (c.left < 0) c.left = 0;
    if (c.top < 0) c.top = 0;
    if (c.right > width) c.right = width;
    if (c.bottom > height) c.bottom = height;
    return c;
}

} // namespace canvasarea
