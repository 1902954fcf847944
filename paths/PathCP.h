// Control points of a path: the value PathCP, the array element PathCPData
// that adds the geometry cached for the outgoing segment, the stored
// control-point record, and the three undo snapshots of control points.
//
// Segment i of a path runs from point i to point i + 1, the last point's
// back to point 0 unless the path is open. A path is open exactly when its
// first point has handle type 3 (an end point); every operation that opens
// a path or gives it new ends marks both ends so.
//
// Stored control-point record (little-endian, floats IEEE single), current
// form (format version 6 and later; always written):
//   0  4  anchor x, y (8 bytes)          8  prevHandle x, y
//   16    nextHandle x, y                24 int32 seed
//   28 4  uint32 colour (ARGB32)         32 handle type (0..3)
//   33 1  prevShape (0..3)               34 prevExtent (0..2)
//   35 1  nextShape (0..3)               36 nextExtent (0..2)
//   37 1  straight (non-zero: set)       38 hidden (non-zero: set)
//   39 4  int32 brush index: 1-based position in the brush table of the
//         enclosing data, 0 none
//   43 4  int32 profile point count n, then n {float position, value}
// Versions below 6 begin with a four-byte group (handle type, prevShape,
// prevExtent, nextShape; nextExtent 0) before the anchor and lack the five
// bytes at 32..36; versions below 5 also lack seed and colour, which then
// come from the named brush's own seed and colour (0 without a brush).
//
// The record is outside input: a coordinate that is not a number or lies
// beyond kPathCoordinateLimit, a kind byte outside its range, a brush index
// beyond the table or a profile count the stream cannot hold refuses the
// record before anything is allocated for it. The writer stores what the
// reader accepts: coordinates clamped into the limit (not-a-number as 0),
// kind bytes clamped into their ranges, and the profile as
// BrushPressObject::WriteProfile stores it.
//
// brush and pressure are shared, reference-counted objects: whoever stores
// one into a field takes its reference first and then drops the one it
// replaces.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/vm/VMIntSeq.h"
#include "raster/geometry/TQVector.h"

class BrushPressObject;
class PathBrushObject;
class TQFile;
class TQInflate;

// The largest magnitude of a stored coordinate (the flattening clamps to
// it as well).
const float kPathCoordinateLimit = 500000.0f;
// Handle types.
const int8_t kPathHandleSymmetric = 0;
const int8_t kPathHandleSmooth = 1;
const int8_t kPathHandleSharp = 2;
const int8_t kPathHandleEnd = 3;
// Record versions the reader knows.
const int32_t kPathRecordCurrentFormVersion = 6;

class PathCP {
public:
    // All numbers, bytes and flags 0, no brush, no profile.
    PathCP();
    // Drops brush and pressure.
    virtual ~PathCP();

    // Plain assignment would share references without counting them.
    PathCP(const PathCP&) = delete;
    PathCP& operator=(const PathCP&) = delete;

    // Normal: every field, brush and pressure shared with other. Reversed
    // (the path's direction turned): anchor, colour and handle type copied,
    // the two handles and the two taper sides exchanged; seed, straight,
    // hidden, brush and pressure left (CopySegmentFrom moves them).
    void CopyFrom(const PathCP& other, bool reversed);
    // seed, straight, hidden and brush (shared); pressure shared, or with
    // reversed the other's profile run the other way (null when it has
    // none or it has no effect).
    void CopySegmentFrom(const PathCP& other, bool reversed);
    // The six coordinates each within 0.0001, and equal seed, colour,
    // handle type, taper bytes, straight and hidden (brush and profile are
    // not compared).
    bool Equals(const PathCP& other) const;
    // Changes the handle type and, where the type asks for it, the handles
    // (previous and next: the neighbouring points, or null).
    void SetHandleType(int8_t type, const PathCP* previous, const PathCP* next);

    // Stores a new brush (reference taken first) or profile.
    void SetBrush(PathBrushObject* newBrush);
    void SetPressure(BrushPressObject* newPressure);

    // Reads one record of the format version; brushes (count entries) is
    // the brush table of the enclosing data. False on a short read, a value
    // out of range or a bad brush index; the point may then be partly set.
    bool Read(TQInflate* stream, int32_t version, PathBrushObject* const* brushes, int32_t brushCount);
    // Writes the current form; the brush index is the brush's table id (0
    // without a brush). False at the first failed write.
    bool Write(TQFile* file) const;

    TQVector2 anchor;
    TQVector2 prevHandle;  // second control point of the incoming segment
    TQVector2 nextHandle;  // first control point of the outgoing segment
    int32_t seed;
    uint32_t color;        // ARGB32
    int8_t handleType;     // kPathHandle...
    uint8_t prevShape;     // taper on the previous-point side: 0 none, 1 round, 2 thin, 3 sharp
    uint8_t prevExtent;    // 0 tip only, 1 from the middle, 2 whole segment
    uint8_t nextShape;
    uint8_t nextExtent;
    bool straight;
    bool hidden;
    PathBrushObject* brush;       // one reference, or null
    BrushPressObject* pressure;   // one reference, or null (constant pressure 1)
};

// The element of a path's array: the point and the geometry cached for its
// outgoing segment (filled by PathObject::Flatten).
class PathCPData {
public:
    // Default point, empty polylines and bounds, flags clear, length 0.
    PathCPData();
    // The given values (taper bytes 0, not hidden, no profile), brush
    // referenced; geometry empty, flags clear.
    PathCPData(const TQVector2& anchor, const TQVector2& prevHandle, const TQVector2& nextHandle, int8_t handleType,
               int32_t seed, uint32_t color, bool straight, PathBrushObject* brush);
    // The array's element copies: Assign.
    PathCPData(const PathCPData& other);
    PathCPData& operator=(const PathCPData& other)
    {
        Assign(other);
        return *this;
    }
    virtual ~PathCPData();

    // The whole point (brush and profile shared), polyline, its bounds,
    // length, selected and overlaySelected; dirty set. The screen polyline
    // is not copied. Every copy and move in a path's array goes through
    // here, so moved points always come out dirty.
    void Assign(const PathCPData& other);

    PathCP cp;
    TQArray<TQVector2> polyline;       // canvas points of the outgoing segment
    VMRect polylineBounds;             // empty 0, 0, -1, -1
    bool dirty;
    bool selected;
    bool overlaySelected;
    double length;
    TQArray<VMPoint> screenPolyline;   // at the display zoom
    VMRect screenBounds;
};

// Undo snapshots of control points (held in heap arrays that the undo
// records own).
class PathCPDataHist {
public:
    PathCPDataHist() : selected(false), index(-1) {}
    PathCPDataHist(const PathCPDataHist& other) : selected(other.selected), index(other.index)
    {
        cp.CopyFrom(other.cp, false);
    }
    PathCPDataHist& operator=(const PathCPDataHist& other)
    {
        if (this != &other) {
            cp.CopyFrom(other.cp, false);
            selected = other.selected;
            index = other.index;
        }
        return *this;
    }
    virtual ~PathCPDataHist() {}

    PathCP cp;       // full copy (brush and profile shared)
    bool selected;
    int32_t index;
};

class PathCPIndexHist {
public:
    PathCPIndexHist() : index(-1) {}
    explicit PathCPIndexHist(int32_t i) : index(i) {}
    virtual ~PathCPIndexHist() {}

    int32_t index;
};

class PathCPCommandHist {
public:
    PathCPCommandHist();
    PathCPCommandHist(const PathCPCommandHist& other);
    PathCPCommandHist& operator=(const PathCPCommandHist& other);
    // Drops brush.
    virtual ~PathCPCommandHist();

    void SetBrush(PathBrushObject* newBrush);

    int32_t index;
    int32_t command;
    // By command: 33128, 33129 the colour in the first 4 bytes; 33183 ..
    // 33203 four 16-bit values (previous extent, previous shape, next
    // extent, next shape; low bytes used); 33127, 33137 .. 33140 nothing.
    uint8_t value[8];
    PathBrushObject* brush;  // one reference, or null
};
