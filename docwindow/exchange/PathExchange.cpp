// The path exchange records to and from the path model (PathExchange.h).
#include "docwindow/exchange/PathExchange.h"

#include <string.h>

#include "paths/PathBrushObject.h"
#include "paths/PathCP.h"
#include "paths/PathObject.h"

namespace {

// Copies path brushes, control points and path fills between the path model and flat exchange
// records, with a Make and an Apply function for each kind. Make zeroes a record and fills its
// numbered slots; Apply reads the same slot numbers back, so the two sides must be changed
// together. Floats travel as raw bits in integer slots. The point and fill readers decode and
// check their floats before they write to the target, and leave the record's brush number for the
// caller to resolve.
uint32_t Bits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}

// Takes any bit pattern, so the result can be not-a-number or infinite; the readers pass each
// decoded value through IsCoordinate before using it.
float FromBits(uint32_t bits)
{
    float value;
    memcpy(&value, &bits, 4);
    return value;
}

bool IsCoordinate(float value)
{
    return value >= -kPathCoordinateLimit && value <= kPathCoordinateLimit;  // false for not-a-number
}

} // namespace

PathBrushInfo MakePathBrushInfo(const BrushObject& brush)
{
    PathBrushInfo info;
    // A member that no line below assigns leaves here as 0, not as leftover stack contents.
    memset(&info, 0, sizeof info);
    info.minSize = brush.minSize;
    info.size = brush.size;
    info.sizeJitter = brush.sizeJitter;
    info.minDensity = brush.minDensity;
    info.density = brush.density;
    info.interval = brush.interval;
    info.sizePressure = brush.sizePressure ? 1 : 0;
    info.densityPressure = brush.densityPressure ? 1 : 0;
    info.buildUp = brush.buildUp ? 1 : 0;
    info.softEdge = brush.softEdge ? 1 : 0;
    info.softEdgePosition = brush.softEdgePosition;
    info.angle = brush.angle;
    info.angleJitter = brush.angleJitter;
    info.rotateWithDirection = brush.rotateWithDirection ? 1 : 0;
    info.tipType = brush.tipType;
    info.patternId = brush.patternId;
    info.textureScale = brush.textureScale;
    return info;
}

void ApplyPathBrushInfo(const PathBrushInfo& info, BrushObject& brush)
{
    brush.minSize = info.minSize;
    brush.size = info.size;
    brush.sizeJitter = info.sizeJitter;
    brush.minDensity = info.minDensity;
    brush.density = info.density;
    brush.interval = info.interval;
    // Any non-zero value counts as set: a 2 read here would be written as 1 by MakePathBrushInfo.
    brush.sizePressure = info.sizePressure != 0;
    brush.densityPressure = info.densityPressure != 0;
    brush.buildUp = info.buildUp != 0;
    brush.softEdge = info.softEdge != 0;
    brush.softEdgePosition = info.softEdgePosition;
    brush.angle = info.angle;
    brush.angleJitter = info.angleJitter;
    brush.rotateWithDirection = info.rotateWithDirection != 0;
    brush.tipType = info.tipType;
    brush.patternId = info.patternId;
    brush.textureScale = info.textureScale;
    // The record does not carry this field. Its previous value went with the settings just
    // overwritten, so it is reset along with them.
    brush.maxDensityCache = -1;
}

PathPointInfo MakePathPointInfo(const PathCP& point, int32_t brushNumber)
{
    PathPointInfo info;
    memset(&info, 0, sizeof info);
    // The array order is the slot order: ApplyPathPointInfo takes pairs 0-1, 2-3 and 4-5 as
    // anchor, previous handle and next handle.
    const float coordinates[6] = {point.anchor.x,     point.anchor.y,     point.prevHandle.x,
                                  point.prevHandle.y, point.nextHandle.x, point.nextHandle.y};
    for (int32_t k = 0; k < 6; ++k) info.values[k] = Bits(coordinates[k]);
    // The cast keeps the bits: a seed of -1 is stored as 0xFFFFFFFF and becomes -1 again when
    // read.
    info.values[6] = static_cast<uint32_t>(point.seed);
    info.values[7] = point.color;
    info.kinds[0] = point.handleType;
    info.kinds[1] = point.prevShape;
    info.kinds[2] = point.prevExtent;
    info.kinds[3] = point.nextShape;
    info.kinds[4] = point.nextExtent;
    info.flags[0] = point.straight ? 1 : 0;
    info.flags[1] = point.hidden ? 1 : 0;
    info.brush = brushNumber;
    return info;
}

bool ApplyPathPointInfo(const PathPointInfo& info, PathCP& point)
{
    float coordinates[6];
    for (int32_t k = 0; k < 6; ++k) {
        coordinates[k] = FromBits(info.values[k]);
        // Nothing has been written to the point yet, so a refusal at the sixth value still leaves
        // it whole.
        if (!IsCoordinate(coordinates[k])) return false;
    }
    point.anchor = TQVector2(coordinates[0], coordinates[1]);
    point.prevHandle = TQVector2(coordinates[2], coordinates[3]);
    point.nextHandle = TQVector2(coordinates[4], coordinates[5]);
    point.seed = static_cast<int32_t>(info.values[6]);
    point.color = info.values[7];
    // The kinds are narrowed to eight bits without a test, so their ranges must have been checked
    // before the call; handleType alone is signed.
    point.handleType = static_cast<int8_t>(info.kinds[0]);
    point.prevShape = static_cast<uint8_t>(info.kinds[1]);
    point.prevExtent = static_cast<uint8_t>(info.kinds[2]);
    point.nextShape = static_cast<uint8_t>(info.kinds[3]);
    point.nextExtent = static_cast<uint8_t>(info.kinds[4]);
    point.straight = info.flags[0] != 0;
    point.hidden = info.flags[1] != 0;
    return true;
}

PathFillInfo MakePathFillInfo(const PathObject& path, int32_t brushNumber)
{
    PathFillInfo info;
    memset(&info, 0, sizeof info);
    info.fields[0] = path.fillKind;
    info.fields[1] = path.fillArea;
    info.fields[2] = path.fillSeed;
    // A colour with its top bit set, such as 0xFF000000, is negative in this signed slot;
    // ApplyPathFillInfo casts it back to the same colour.
    info.fields[3] = static_cast<int32_t>(path.fillColor);
    info.fields[4] = path.gradientType;
    info.fields[5] = static_cast<int32_t>(Bits(path.gradientStart.x));
    info.fields[6] = static_cast<int32_t>(Bits(path.gradientStart.y));
    info.fields[7] = static_cast<int32_t>(Bits(path.gradientEnd.x));
    info.fields[8] = static_cast<int32_t>(Bits(path.gradientEnd.y));
    info.fields[9] = static_cast<int32_t>(Bits(path.shapeOffset));
    info.fields[10] = static_cast<int32_t>(Bits(path.shapeScale));
    info.fields[11] = path.startOpacity;
    info.fields[12] = static_cast<int32_t>(path.backColor);
    info.fields[13] = path.endOpacity;
    info.fields[14] = path.reverse ? 1 : 0;
    info.brush = brushNumber;
    return info;
}

bool ApplyPathFillInfo(const PathFillInfo& info, PathObject& path)
{
    float gradient[6];
    for (int32_t k = 0; k < 6; ++k) {
        // Fields 5 to 10 are the float slots: k 0 to 3 give the gradient's two ends, k 4 the shape
        // offset (field 9) and k 5 the shape scale (field 10). The last two are held to the
        // coordinate limit as well.
        gradient[k] = FromBits(static_cast<uint32_t>(info.fields[5 + k]));
        if (!IsCoordinate(gradient[k])) return false;
    }
    path.fillKind = info.fields[0];
    path.fillArea = info.fields[1];
    path.fillSeed = info.fields[2];
    path.fillColor = static_cast<uint32_t>(info.fields[3]);
    path.gradientType = info.fields[4];
    path.gradientStart = TQVector2(gradient[0], gradient[1]);
    path.gradientEnd = TQVector2(gradient[2], gradient[3]);
    path.shapeOffset = gradient[4];
    path.shapeScale = gradient[5];
    path.startOpacity = info.fields[11];
    path.backColor = static_cast<uint32_t>(info.fields[12]);
    path.endOpacity = info.fields[13];
    path.reverse = info.fields[14] != 0;
    return true;
}
