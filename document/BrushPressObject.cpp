// BrushPressObject: evaluation, splitting, extraction, reversal and joining
// of pressure profiles, and their stored form. See BrushPressObject.h.
//
// Every operation reads the point list only through checked indexes, so a
// profile whose points are out of order (a damaged file, a caller's slip)
// gives odd values but never reads outside the list.
#include "document/BrushPressObject.h"

#include <math.h>

#include <new>

#include "core/io/TQFile.h"

namespace {

// Positions closer than this count as one place, values above 1 minus this
// as full pressure.
const double kPressEpsilon = 0.0001;

// Adds a point; false when the list cannot grow.
bool AddPoint(BrushPressObject* profile, double position, double value)
{
    return profile->points.Add(BrushPressData(static_cast<float>(position), static_cast<float>(value))) >= 0;
}

// The caller's new profile, or null when it has no effect (deleted).
BrushPressObject* KeepUnlessNeutral(BrushPressObject* profile)
{
    if (profile && profile->IsNeutral()) {
        delete profile;
        return nullptr;
    }
    return profile;
}

// value[a] .. value[b] interpolated at t; value[b] itself when the two
// positions lie closer than the epsilon (or out of order).
double Interpolate(const BrushPressData& a, const BrushPressData& b, double t)
{
    const double gap = static_cast<double>(b.position) - a.position;
    if (gap < kPressEpsilon) return b.value;
    return a.value + (static_cast<double>(b.value) - a.value) * (t - a.position) / gap;
}

// The number as stored: clamped to 0..1, a NaN replaced.
float ClampStored(float value, float nanReplacement)
{
    if (!(value == value)) return nanReplacement;
    if (value < 0.0f) return 0.0f;
    if (value > 1.0f) return 1.0f;
    return value;
}

// One part of a join: its points scaled by share and moved by offset.
// The first point is dropped when it repeats the point written before it.
bool AppendJoinPart(BrushPressObject* result, const BrushPressObject* part, double share, double offset)
{
    if (!part) return true;
    const int32_t n = part->points.GetCount();
    for (int32_t i = 0; i < n; ++i) {
        const BrushPressData& p = part->points[i];
        const double position = SnapPressPosition(p.position * share + offset);
        const int32_t written = result->points.GetCount();
        if (i == 0 && written > 0) {
            const BrushPressData& last = result->points[written - 1];
            const double valueGap = static_cast<double>(p.value) - last.value;
            if (fabs(position - last.position) < kPressEpsilon && fabs(valueGap) < kPressEpsilon) continue;
        }
        if (!AddPoint(result, position, p.value)) return false;
    }
    return true;
}

} // namespace

double SnapPressPosition(double value)
{
    if (value < kPressEpsilon) return 0.0;
    if (value > 1.0 - kPressEpsilon) return 1.0;
    return value;
}

BrushPressObject::BrushPressObject() : TQObject("") {}

BrushPressObject::~BrushPressObject() {}

bool BrushPressObject::IsNeutral() const
{
    const int32_t n = points.GetCount();
    for (int32_t i = 0; i < n; ++i) {
        if (!(points[i].value >= 1.0 - kPressEpsilon)) return false;
    }
    return true;
}

double BrushPressObject::GetValueAt(double t) const
{
    const int32_t n = points.GetCount();
    if (n == 0 || !(t == t)) return 1.0;
    // Start near the place an even spread of points would put t.
    const double guess = floor(n * t);
    int32_t i = guess < 0.0 ? 0 : (guess > n - 1 ? n - 1 : static_cast<int32_t>(guess));
    if (points[i].position == t) return points[i].value;
    int32_t below;
    if (points[i].position > t) {
        int32_t j = i - 1;
        while (j >= 0 && !(points[j].position < t)) {
            if (points[j].position == t) {
                while (j > 0 && points[j - 1].position == t) --j;
                return points[j].value;
            }
            --j;
        }
        if (j < 0) return 1.0;
        below = j;
    } else {
        int32_t j = i + 1;
        while (j < n && !(points[j].position > t)) {
            if (points[j].position == t) return points[j].value;
            ++j;
        }
        if (j >= n) return 1.0;
        below = j - 1;
    }
    return Interpolate(points[below], points[below + 1], t);
}

void BrushPressObject::Split(double t, BrushPressObject** left, BrushPressObject** right) const
{
    if (left) *left = nullptr;
    if (right) *right = nullptr;
    double leftScale;
    double rightScale;
    if (t < 1e-6) {
        leftScale = 0.0;
        rightScale = 1.0;
    } else if (t > 0.999999) {
        leftScale = 1.0;
        rightScale = 0.0;
    } else {
        leftScale = 1.0 / t;
        rightScale = 1.0 / (1.0 - t);
    }
    const int32_t n = points.GetCount();
    if (n == 0) return;
    int32_t k = 0;
    while (k < n && !(points[k].position >= t)) ++k;

    BrushPressObject* first = nullptr;
    BrushPressObject* second = nullptr;
    bool ok = true;
    if (k > 0) {
        first = new (std::nothrow) BrushPressObject();
        ok = first != nullptr;
        for (int32_t i = 0; ok && i < k; ++i)
            ok = AddPoint(first, SnapPressPosition(points[i].position * leftScale), points[i].value);
    }
    if (ok && k < n) {
        second = new (std::nothrow) BrushPressObject();
        ok = second != nullptr;
    }
    if (ok && k > 0 && k < n) {
        // The value at t goes to both sides: the end of the left part and
        // the start of the right part.
        const BrushPressData& a = points[k - 1];
        const BrushPressData& b = points[k];
        const double gap = static_cast<double>(b.position) - a.position;
        double v = a.value;
        if (!(gap < kPressEpsilon)) v = a.value + (static_cast<double>(b.value) - a.value) * (t - a.position) / gap;
        v = SnapPressPosition(v);
        ok = AddPoint(first, 1.0, v) && AddPoint(second, 0.0, v);
    }
    for (int32_t i = k; ok && i < n; ++i)
        ok = AddPoint(second, SnapPressPosition((points[i].position - t) * rightScale), points[i].value);
    if (ok && k > 0 && k < n) {
        // A point at t (or one that snaps onto it) repeats the added start:
        // the point itself wins. With k = 0 nothing was added, and repeated
        // leading positions are the profile's own (the first of them gives
        // the value there), so they stay.
        while (second->points.GetCount() >= 2 && second->points[0].position == second->points[1].position)
            second->points.RemoveAt(0);
    }
    if (!ok) {
        delete first;
        delete second;
        return;
    }
    first = KeepUnlessNeutral(first);
    second = KeepUnlessNeutral(second);
    if (left)
        *left = first;
    else
        delete first;
    if (right)
        *right = second;
    else
        delete second;
}

BrushPressObject* BrushPressObject::ExtractRange(double from, double to) const
{
    if (!(to - from >= 1e-6)) return nullptr;
    const int32_t n = points.GetCount();
    int32_t firstTaken = -1;
    int32_t lastTaken = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (points[i].position > to) break;
        if (points[i].position >= from) {
            if (firstTaken < 0) firstTaken = i;
            lastTaken = i;
        }
    }
    if (firstTaken < 0) return nullptr;

    BrushPressObject* result = new (std::nothrow) BrushPressObject();
    if (!result) return nullptr;
    const double span = to - from;
    bool ok = true;
    for (int32_t i = firstTaken; ok && i <= lastTaken; ++i) {
        if (!(points[i].position >= from && points[i].position <= to)) continue;
        const double position = SnapPressPosition((points[i].position - from) / span);
        if (i == firstTaken && position >= kPressEpsilon && i > 0) {
            // The value at the start of the range, from the point before it.
            const BrushPressData& before = points[i - 1];
            const double gap = static_cast<double>(points[i].position) - before.position;
            double v = before.value;
            if (!(gap < kPressEpsilon))
                v = before.value + (static_cast<double>(points[i].value) - before.value) * (from - before.position) /
                                       gap;
            ok = AddPoint(result, 0.0, SnapPressPosition(v));
        }
        if (ok) ok = AddPoint(result, position, points[i].value);
        if (ok && i == lastTaken && position <= 1.0 - kPressEpsilon && i < n - 1) {
            // The value at the end of the range, towards the point after it.
            const BrushPressData& after = points[i + 1];
            const double gap = static_cast<double>(after.position) - points[i].position;
            double v = points[i].value;
            if (!(gap < kPressEpsilon))
                v = points[i].value +
                    (static_cast<double>(after.value) - points[i].value) * (to - points[i].position) / gap;
            ok = AddPoint(result, 1.0, SnapPressPosition(v));
        }
    }
    if (!ok) {
        delete result;
        return nullptr;
    }
    return KeepUnlessNeutral(result);
}

BrushPressObject* BrushPressObject::CreateReversed() const
{
    if (IsNeutral()) return nullptr;
    BrushPressObject* result = new (std::nothrow) BrushPressObject();
    if (!result) return nullptr;
    const int32_t n = points.GetCount();
    for (int32_t i = 0; i < n; ++i) {
        const BrushPressData& p = points[n - 1 - i];
        if (!AddPoint(result, 1.0 - p.position, p.value)) {
            delete result;
            return nullptr;
        }
    }
    return result;
}

BrushPressObject* BrushPressObject::Join(const BrushPressObject* first, const BrushPressObject* second,
                                         double firstShare, double secondShare)
{
    return JoinThree(first, second, nullptr, firstShare, secondShare, 0.0);
}

BrushPressObject* BrushPressObject::JoinThree(const BrushPressObject* first, const BrushPressObject* second,
                                              const BrushPressObject* third, double firstShare, double secondShare,
                                              double thirdShare)
{
    const int32_t total = (first ? first->points.GetCount() : 0) + (second ? second->points.GetCount() : 0) +
                          (third ? third->points.GetCount() : 0);
    if (total == 0) return nullptr;
    BrushPressObject* result = new (std::nothrow) BrushPressObject();
    if (!result) return nullptr;
    if (!AppendJoinPart(result, first, firstShare, 0.0) || !AppendJoinPart(result, second, secondShare, firstShare) ||
        !AppendJoinPart(result, third, thirdShare, firstShare + secondShare)) {
        delete result;
        return nullptr;
    }
    return KeepUnlessNeutral(result);
}

bool BrushPressObject::ReadProfile(TQFile* file, BrushPressObject** profile)
{
    if (!profile) return false;
    *profile = nullptr;
    if (!file) return false;
    const int32_t count = file->ReadInt32(0);
    if (!file->GetReadStatus()) return false;
    if (count <= 0) return true;
    BrushPressObject* result = new (std::nothrow) BrushPressObject();
    if (!result) return false;
    // Points are added as they arrive (the list grows in steps of at most
    // 1,024), never reserved from the stored count.
    for (int32_t i = 0; i < count; ++i) {
        const float position = file->ReadFloat(0.0f);
        const float value = file->ReadFloat(0.0f);
        if (!file->GetReadStatus() || !(position >= 0.0f && position <= 1.0f) || !(value >= 0.0f && value <= 1.0f) ||
            result->points.Add(BrushPressData(position, value)) < 0) {
            delete result;
            return false;
        }
    }
    *profile = result;
    return true;
}

bool BrushPressObject::WriteProfile(TQFile* file, const BrushPressObject* profile)
{
    if (!file) return false;
    const int32_t n = profile ? profile->points.GetCount() : 0;
    if (!file->WriteInt32(n)) return false;
    for (int32_t i = 0; i < n; ++i) {
        const BrushPressData& p = profile->points[i];
        if (!file->WriteFloat(ClampStored(p.position, 0.0f)) || !file->WriteFloat(ClampStored(p.value, 1.0f)))
            return false;
    }
    return true;
}
