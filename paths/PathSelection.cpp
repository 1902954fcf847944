// The path selection values' look-ups (PathSelection.h).
#include "paths/PathSelection.h"

#include "document/LayerObject.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"

// The default index -1 falls out of range here, so an unset value resolves to null without a
// separate validity check.
LayerObject* LayerIndex::GetLayer(const TQArray<LayerObject*>& layers) const
{
    if (layer < 0 || layer >= layers.GetCount()) return nullptr;
    return layers[layer];
}

LayerObject* LayerIndex::GetSubLayer(const TQArray<LayerObject*>& layers) const
{
    // Only the layer index is checked in this class; subLayer is handed on as it is, negative
    // values included.
    LayerObject* owner = GetLayer(layers);
    return owner ? owner->GetSubLayer(subLayer) : nullptr;
}

LayerObjectPath* PathLayerIndex::GetPathLayer(const TQArray<LayerObject*>& layers) const
{
    LayerObject* owner = GetLayer(layers);
    // Tested before the cast because a converted layer still has the path layer's type, and the
    // cast alone would let it through.
    if (!owner || !owner->IsPathLayer(false)) return nullptr;
    return dynamic_cast<LayerObjectPath*>(owner);
}

PathObject* PathLayerIndex::GetPathObject(const TQArray<LayerObject*>& layers, bool includeHidden) const
{
    LayerObjectPath* owner = GetPathLayer(layers);
    return owner ? owner->GetPathObject(subLayer, includeHidden) : nullptr;
}

bool PathLayerIndex::IsKind3Point(const TQArray<LayerObject*>& layers) const
{
    PathObject* path = GetPathObject(layers, true);
    // The stored point index can outlive changes to the path, so it is checked against the current
    // count at each look-up.
    if (!path || point < 0 || point >= path->points.GetCount()) return false;
    return path->points[point].cp.handleType == kPathHandleEnd;
}

// Works on the ownPoint argument; the point member of this value is not consulted.
bool PathLayerIndex::Test(const TQArray<LayerObject*>& layers, int32_t ownPoint, int32_t otherLayer,
                          int32_t otherSubLayer, int32_t otherPoint) const
{
    PathObject* path = GetPathObject(layers, false);
    if (!path || !path->IsEndPoint(ownPoint)) return false;
    if (otherLayer >= 0 && otherLayer != layer) return false;
    if (otherSubLayer >= 0 && otherSubLayer == subLayer) return false;
    // Without another point the checks so far decide, so a caller can ask whether this end could
    // be joined at all by passing -1 for all three.
    if (otherPoint < 0) return true;
    if (otherLayer < 0 || otherSubLayer < 0) return false;
    const PathLayerIndex other(otherLayer, otherSubLayer, otherPoint);
    PathObject* otherPath = other.GetPathObject(layers, false);
    return otherPath && otherPath->IsEndPoint(otherPoint);
}

bool PathSelectStatus::Compare(const PathSelectStatus& other, bool layerOnly) const
{
    // The qualified call fixes the rule to that of a path address, which needs a sub-layer of at
    // least 0.
    if (layerOnly) return PathLayerIndex::IsValid() && layer == other.layer && subLayer == other.subLayer;
    // Two statuses with no part never compare equal, so Differs is true even for two freshly reset
    // values.
    return part != kPathPartNone && layer == other.layer && subLayer == other.subLayer && point == other.point &&
           part == other.part;
}

int32_t PathSelectStatus::GetPoint(const TQArray<LayerObject*>& layers, TQVector2Dbl& out) const
{
    // Rejects pixels and the whole object. Part -1 passes as a point part, and the index checks
    // below then decide. out is left untouched on every -1 return.
    if (!IsPointPart() && !IsSegment()) return -1;
    PathObject* path = GetPathObject(layers, true);
    if (!path || point < 0 || point >= path->points.GetCount()) return -1;
    int32_t index = point;
    if (IsSegment() && t >= 0.5) {
        const int32_t count = path->points.GetCount();
        if (!path->IsClosed() && point == count - 1) return -1;
        // At t of 0.5 or more the segment stands for its end point; for segment 3 of a closed path
        // with 4 points that is point 0.
        index = point + 1 < count ? point + 1 : 0;
    } else if (IsSegment() && !path->IsClosed() && point == path->points.GetCount() - 1) {
        return -1;
    }
    const TQVector2& anchor = path->points[index].cp.anchor;
    out = TQVector2Dbl(anchor.x, anchor.y);
    return index;
}

bool PathSelectStatus::PointAt(const TQArray<LayerObject*>& layers, TQVector2Dbl& out) const
{
    if (!IsPointPart() && !IsSegment()) return false;
    PathObject* path = GetPathObject(layers, true);
    if (!path || point < 0 || point >= path->points.GetCount()) return false;
    const PathCP& from = path->points[point].cp;
    // Handle and handle line parts also give the anchor, not the position of the handle.
    if (IsPointPart()) {
        out = TQVector2Dbl(from.anchor.x, from.anchor.y);
        return true;
    }
    const int32_t count = path->points.GetCount();
    if (!path->IsClosed() && point == count - 1) return false;
    const PathCP& to = path->points[point + 1 < count ? point + 1 : 0].cp;
    // t is a fraction of the chord here, matching the projection in PathObject::SegmentDistance,
    // and the handles must stay out of it as they do in Flatten.
    if (from.straight) {
        const float s = static_cast<float>(t);
        out = TQVector2Dbl(from.anchor.x + (to.anchor.x - from.anchor.x) * s,
                           from.anchor.y + (to.anchor.y - from.anchor.y) * s);
        return true;
    }
    const double u = 1.0 - t;
    // Cubic Bezier weights, which add up to 1: t = 0.5 gives 0.125, 0.375, 0.375 and 0.125. The
    // position is computed from the control points, so it does not need a flattened path.
    const double b0 = u * u * u, b1 = 3.0 * u * u * t, b2 = 3.0 * u * t * t, b3 = t * t * t;
    out = TQVector2Dbl(b0 * from.anchor.x + b1 * from.nextHandle.x + b2 * to.prevHandle.x + b3 * to.anchor.x,
                       b0 * from.anchor.y + b1 * from.nextHandle.y + b2 * to.prevHandle.y + b3 * to.anchor.y);
    return true;
}
