// The range checks of the path exchange records: what a reading side
// verifies before it copies a record into a brush, a control point or a
// path object's fill.
#include "document/ImageAccess.h"

#include <math.h>

namespace {

bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

bool IsFlag(int32_t value)
{
    return value == 0 || value == 1;
}

} // namespace

bool IsPathBrushInfoValid(const PathBrushInfo& brush)
{
    // Sizes in pixels, or percent of the pattern's larger side (up to 200).
    if (!isfinite(brush.minSize) || !isfinite(brush.size)) return false;
    if (brush.minSize < 0.0f || brush.minSize > 200.0f || brush.size <= 0.0f || brush.size > 200.0f) return false;
    return InRange(brush.sizeJitter, 0, 100) && InRange(brush.minDensity, 0, 100) && InRange(brush.density, 1, 100) &&
           InRange(brush.interval, 1, 400) && IsFlag(brush.sizePressure) && IsFlag(brush.densityPressure) &&
           IsFlag(brush.buildUp) && IsFlag(brush.softEdge) && InRange(brush.softEdgePosition, 0, 100) &&
           InRange(brush.angle, -180, 180) && InRange(brush.angleJitter, 0, 180) &&
           IsFlag(brush.rotateWithDirection) && InRange(brush.tipType, 0, 2) && InRange(brush.textureScale, -100, 100);
}

bool IsPathPointInfoValid(const PathPointInfo& point)
{
    static const int32_t kKindLimits[5] = {3, 3, 2, 3, 2};
    for (int32_t k = 0; k < 5; ++k) {
        if (!InRange(point.kinds[k], 0, kKindLimits[k])) return false;
    }
    return IsFlag(point.flags[0]) && IsFlag(point.flags[1]) && point.brush >= 0;
}

bool IsPathFillInfoValid(const PathFillInfo& fill)
{
    return InRange(fill.fields[0], 0, 3) && InRange(fill.fields[1], -1, 5) && InRange(fill.fields[4], 0, 4) &&
           InRange(fill.fields[11], 0, 100) && InRange(fill.fields[13], 0, 100) && fill.brush >= 0;
}
