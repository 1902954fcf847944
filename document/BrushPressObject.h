// BrushPressObject: the pressure profile of one path segment, a piecewise-
// linear function from the position along the segment (0 at its start, 1
// at its end) to a pressure factor (1 = full pressure), with the operations
// that keep profiles consistent when paths are cut, joined or reversed.
//
// A null profile stands for full pressure everywhere. A profile that would
// have no effect (no points, or every value at least 0.9999) is never made:
// every operation that builds a profile answers null instead. New profiles
// start with a reference count of 0 and belong to the caller.
//
// Positions that the operations compute and values they interpolate are
// snapped: below 0.0001 to 0, above 0.9999 to 1.
//
// Stored form (the profile field of a path control point, little-endian):
// int32 point count n, then n points {float32 position, float32 value};
// n of 0 or less stands for no profile. Both numbers of a point lie in
// 0..1.
#pragma once

#include <stdint.h>

#include "core/TQObject.h"
#include "core/containers/TQArray.h"

class TQFile;

// One point of a profile.
class BrushPressData {
public:
    BrushPressData() : position(0.0f), value(0.0f) {}
    BrushPressData(float p, float v) : position(p), value(v) {}
    virtual ~BrushPressData() {}

    float position;  // 0..1 along the segment
    float value;     // pressure factor 0..1
};

class BrushPressObject : public TQObject {
public:
    // Unnamed, no points.
    BrushPressObject();
    ~BrushPressObject() override;

    BrushPressObject(const BrushPressObject&) = delete;
    BrushPressObject& operator=(const BrushPressObject&) = delete;

    // The pressure factor at position t; 1.0 without points and outside the
    // points' range.
    double GetValueAt(double t) const;
    // Splits at t into the part before t and the part after it, each
    // rescaled to 0..1; both outputs are set (new profiles or null).
    void Split(double t, BrushPressObject** left, BrushPressObject** right) const;
    // The part between two positions rescaled to 0..1, or null.
    BrushPressObject* ExtractRange(double from, double to) const;
    // The profile running the other way (position t becomes 1 - t), or null.
    BrushPressObject* CreateReversed() const;
    // One profile over the joined length; the shares are the parts' fractions
    // of it (they add up to 1). Any input may be null.
    static BrushPressObject* Join(const BrushPressObject* first, const BrushPressObject* second, double firstShare,
                                  double secondShare);
    static BrushPressObject* JoinThree(const BrushPressObject* first, const BrushPressObject* second,
                                       const BrushPressObject* third, double firstShare, double secondShare,
                                       double thirdShare);

    // True when the profile has no effect: no points, or every value at
    // least 0.9999.
    bool IsNeutral() const;

    // The stored form of a control point's profile. ReadProfile reads the
    // count and the points into a new profile (kept as read, even when
    // neutral; *profile is null for a count of 0 or less); a short read or
    // a position or value that is not a number in 0..1 fails with *profile
    // null. Memory grows with the points that actually arrive, so a damaged
    // count costs a failed read, not memory.
    static bool ReadProfile(TQFile* file, BrushPressObject** profile);
    // Writes the count (0 for a null profile) and the points; each number is
    // stored clamped to 0..1 (a position that is not a number as 0, a value
    // as 1), so the reader never refuses what was written.
    static bool WriteProfile(TQFile* file, const BrushPressObject* profile);

    // Sorted by ascending position; equal positions may repeat.
    TQArray<BrushPressData> points;
};

// The snapping rule of the profile operations: below 0.0001 gives 0, above
// 0.9999 gives 1, anything else is kept.
double SnapPressPosition(double value);
