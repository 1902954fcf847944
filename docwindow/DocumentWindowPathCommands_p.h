// What the Path menu's attribute commands share between the current path
// (DocumentWindowPathCommands.cpp) and the path selection
// (DocumentWindowPathSelection.cpp): the width factors and limits, the
// taper commands' sides and values, the values of the command snapshots,
// and the new path objects of the structure commands.
#pragma once

#include <math.h>
#include <stdint.h>

#include <new>

#include "document/BrushObject.h"
#include "paths/PathBrushObject.h"
#include "paths/PathBrushPool.h"
#include "paths/PathCP.h"
#include "paths/PathObject.h"

namespace pathcommands {

inline float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

inline double WidthFactor(int32_t id)
{
    switch (id) {
    case 33137: return 2.0;
    case 33138: return 1.5;
    case 33139: return 0.75;
    case 33140: return 0.5;
    default: return 0.0;
    }
}

// The brush with its sizes times factor, clamped by type, differs by
// 0.0001 or more.
inline bool WidthChanges(const PathBrushObject* brush, double factor)
{
    if (!brush || factor <= 0.0) return false;
    const bool pattern = brush->tipType == kBrushTipPattern;
    const float most = pattern ? kPathBrushPatternMaxSize : kPathBrushMaxSize;
    const float minimum = Clamp(static_cast<float>(brush->minSize * factor), 0.0f, most);
    const float size = Clamp(static_cast<float>(brush->size * factor), pattern ? 1.0f : 0.2f, most);
    return fabsf(minimum - brush->minSize) >= 0.0001f || fabsf(size - brush->size) >= 0.0001f;
}

// The taper sides a command covers (bit 0 previous, bit 1 next), and
// whether it sets the shape or the extent, to value.
struct Taper {
    int32_t sides = 0;
    bool shape = true;
    uint8_t value = 0;
};

inline Taper TaperOf(int32_t id)
{
    Taper t;
    if (id >= 33197 && id <= 33200) {
        t.sides = 3;
        t.value = static_cast<uint8_t>(id - 33197);
    } else if (id >= 33201 && id <= 33203) {
        t.sides = 3;
        t.shape = false;
        t.value = static_cast<uint8_t>(id - 33201);
    } else if (id >= 33183 && id <= 33186) {
        t.sides = 1;
        t.value = static_cast<uint8_t>(id - 33183);
    } else if (id >= 33187 && id <= 33189) {
        t.sides = 1;
        t.shape = false;
        t.value = static_cast<uint8_t>(id - 33187);
    } else if (id >= 33190 && id <= 33193) {
        t.sides = 2;
        t.value = static_cast<uint8_t>(id - 33190);
    } else if (id >= 33194 && id <= 33196) {
        t.sides = 2;
        t.shape = false;
        t.value = static_cast<uint8_t>(id - 33194);
    }
    return t;
}

// One side's pair after the command (shape, extent); true when it changed.
inline bool TaperSide(const Taper& t, uint8_t& shape, uint8_t& extent)
{
    if (t.shape) {
        if (shape == t.value) return false;
        shape = t.value;
        return true;
    }
    // An extent is only set on a side that has a shape.
    if (shape == 0 || extent == t.value) return false;
    extent = t.value;
    return true;
}

inline void PutTaper(PathCPCommandHist& h, const PathCP& cp)
{
    h.value[0] = cp.prevExtent;
    h.value[2] = cp.prevShape;
    h.value[4] = cp.nextExtent;
    h.value[6] = cp.nextShape;
}

inline void PutColour(PathCPCommandHist& h, uint32_t colour)
{
    for (int32_t k = 0; k < 4; ++k) h.value[k] = static_cast<uint8_t>(colour >> (8 * k));
}

// Room for needed points, so that an insert that follows cannot fail.
inline bool ReservePoints(TQArray<PathCPData>& points, int32_t needed)
{
    const auto* storage = points.GetStorage();
    if (storage && needed <= storage->capacity) return true;
    const int32_t count = points.GetCount();
    if (!points.SetSize(needed)) return false;
    points.SetSize(count);
    return true;
}

// A new path object with the old one's name, canvas size, layer properties
// and fill settings, and no points; null when memory was refused.
inline PathObject* NewPathLike(PathObject& old)
{
    TQString ownName(old.GetName());
    if (!ownName.NullTerminate()) return nullptr;
    PathObject* fresh = new (std::nothrow)
        PathObject(old.owner, ownName.data ? ownName.data : "", old.canvasWidth, old.canvasHeight);
    if (!fresh) return nullptr;
    fresh->Acquire();
    if (!old.CopyPathTo(fresh, false, false, false, old.canvasWidth, old.canvasHeight, false)) {
        fresh->Release();
        return nullptr;
    }
    fresh->points.Clear();
    return fresh;
}

// Appends a copy of old point i (brush and profile shared, dirty).
inline bool AppendPoint(PathObject& fresh, const PathObject& old, int32_t i)
{
    if (fresh.points.Add(old.points[i]) < 0) return false;
    fresh.points[fresh.points.GetCount() - 1].dirty = true;
    return true;
}

// The old points from a to b in path order (wrapping past the last point
// to 0), both ends included.
inline bool AppendRange(PathObject& fresh, const PathObject& old, int32_t a, int32_t b)
{
    const int32_t n = old.points.GetCount();
    for (int32_t i = a;; i = i + 1 < n ? i + 1 : 0) {
        if (!AppendPoint(fresh, old, i)) return false;
        if (i == b) return true;
    }
}

inline void MarkEnds(PathObject& path)
{
    const int32_t n = path.points.GetCount();
    if (n == 0) return;
    path.points[0].cp.handleType = kPathHandleEnd;
    path.points[n - 1].cp.handleType = kPathHandleEnd;
}

// The closed path opened at point s: s, s + 1, ..., last, 0, ..., s (the
// start point again at the end), both ends end points. One reference for
// the caller; null when memory was refused.
inline PathObject* MakeOpenedPath(PathObject& old, int32_t s)
{
    const int32_t n = old.points.GetCount();
    if (n == 0 || s < 0 || s >= n) return nullptr;
    PathObject* fresh = NewPathLike(old);
    if (!fresh) return nullptr;
    if (!AppendRange(*fresh, old, s, s > 0 ? s - 1 : n - 1) || !AppendPoint(*fresh, old, s)) {
        fresh->Release();
        return nullptr;
    }
    MarkEnds(*fresh);
    return fresh;
}

// The path running the other way: a closed path keeps point 0 first, an
// open one starts at its last point; handles and taper sides exchanged,
// each segment keeping its attributes and its profile turned around. One
// reference for the caller; null when memory was refused.
inline PathObject* MakeReversedPath(PathObject& old)
{
    const int32_t n = old.points.GetCount();
    PathObject* fresh = NewPathLike(old);
    if (!fresh) return nullptr;
    const int32_t j0 = old.IsClosed() ? 0 : n - 1;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t j = ((j0 - k) % n + n) % n;
        const int32_t before = j > 0 ? j - 1 : n - 1;  // its segment runs between the same anchors
        if (!AppendPoint(*fresh, old, j)) {
            fresh->Release();
            return nullptr;
        }
        PathCP& cp = fresh->points[k].cp;
        const PathCP& from = old.points[j].cp;
        cp.prevHandle = from.nextHandle;
        cp.nextHandle = from.prevHandle;
        cp.prevShape = from.nextShape;
        cp.prevExtent = from.nextExtent;
        cp.nextShape = from.prevShape;
        cp.nextExtent = from.prevExtent;
        cp.CopySegmentFrom(old.points[before].cp, true);  // the profile turned around
    }
    return fresh;
}

// A segment from a to b cut at its middle (t = 0.5): a's new next handle,
// the new point's anchor and handles, b's new previous handle, and the
// first half's share of the segment's length (for the profile's split). A
// straight segment is cut at the midpoint of its anchors with every handle
// (0, 0) and a share of 0.5.
struct SegmentHalves {
    TQVector2 startNext, middle, middlePrev, middleNext, endPrev;
    double share = 0.5;
};

SegmentHalves SplitSegmentInHalves(const PathCP& a, const PathCP& b, double length);

// The merged segment from P to N that replaces the segments through the
// deleted points: its handles, or straight.
struct MergedSegment {
    bool straight = false;
    TQVector2 next;  // P's new nextHandle
    TQVector2 prev;  // N's new prevHandle
};

// Point bi deleted between pi and ni (path order): both segments straight
// give a straight one; two curves are fitted through eleven samples of the
// old stroke; otherwise (or when the fit fails) the joined cubic is moved
// through the deleted anchor, straight when that fails. *share: the first
// segment's share of the joined length.
MergedSegment MergeAroundPoint(const PathObject& path, int32_t pi, int32_t bi, int32_t ni, double* share);

// How an open path is closed: kMerge makes its two ends one sharp point
// halfway between them (one point fewer); kJoinAtStart and kJoinAtEnd add
// a closing segment from the last point to the first, which takes its look
// from the segment beside the first point (the new path then starts at the
// old last point) or beside the last one (old order); both joined points
// become sharp with mirrored handles, and that segment's pressure profile
// is split over it and the closing one.
enum class ClosingKind { kMerge, kJoinAtStart, kJoinAtEnd };

// The open path closed (flattened at zoom for the profile split). One
// reference for the caller; null when memory was refused.
PathObject* MakeClosedPath(PathObject& old, ClosingKind kind, double zoom);

} // namespace pathcommands
