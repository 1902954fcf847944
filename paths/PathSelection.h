// The path selection values: LayerIndex names a layer and one of its
// sub-layers, PathLayerIndex adds a control point, PathSelectStatus adds
// the part of the path that was picked. The document keeps its path
// selection, its current path and the end to join as such values, and the
// path undo records store them; they are copied by value and look things
// up in the document's layer list each time, never keeping a pointer.
//
// Part codes of PathSelectStatus: -1 nothing; 0 the anchor, 1 the previous
// handle's direction point, 2 the next one's, 3 and 4 the lines from the
// anchor to them (all of the control point `point`); 5 a segment (point =
// its start, t the position along it, 0..1); 6 the rendered pixels; 7 the
// whole path object.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "raster/geometry/TQVector.h"

class LayerObject;
class LayerObjectPath;
class PathObject;

// Part codes.
const int32_t kPathPartNone = -1;
const int32_t kPathPartAnchor = 0;
const int32_t kPathPartPrevHandle = 1;
const int32_t kPathPartNextHandle = 2;
const int32_t kPathPartPrevLine = 3;
const int32_t kPathPartNextLine = 4;
const int32_t kPathPartSegment = 5;
const int32_t kPathPartPixels = 6;
const int32_t kPathPartWhole = 7;

class LayerIndex {
public:
    LayerIndex() : layer(-1), subLayer(-1) {}
    LayerIndex(int32_t l, int32_t s) : layer(l), subLayer(s) {}
    virtual ~LayerIndex() {}

    // Valid by this value's own rule, and the same layer and sub-layer as
    // other (points, parts and t are not compared).
    bool Equals(const LayerIndex& other) const { return IsValid() && layer == other.layer && subLayer == other.subLayer; }
    bool NotEquals(const LayerIndex& other) const { return !Equals(other); }
    // layer >= 0 and sub-layer >= -1 (the layer itself).
    virtual bool IsValid() const { return layer >= 0 && subLayer >= -1; }
    virtual void Reset()
    {
        layer = -1;
        subLayer = -1;
    }
    // The layer, or null outside the list.
    LayerObject* GetLayer(const TQArray<LayerObject*>& layers) const;
    // The layer's sub-layer (a path layer's current one for a negative
    // index), or null.
    LayerObject* GetSubLayer(const TQArray<LayerObject*>& layers) const;

    int32_t layer;
    int32_t subLayer;
};

class PathLayerIndex : public LayerIndex {
public:
    PathLayerIndex() : point(-1) {}
    PathLayerIndex(int32_t l, int32_t s, int32_t p) : LayerIndex(l, s), point(p) {}

    // layer >= 0 and sub-layer >= 0: a path address always names a
    // sub-layer.
    bool IsValid() const override { return layer >= 0 && subLayer >= 0; }
    void Reset() override
    {
        LayerIndex::Reset();
        point = -1;
    }
    // The layer when it is a path layer not converted to drawing, else null.
    LayerObjectPath* GetPathLayer(const TQArray<LayerObject*>& layers) const;
    // The sub-layer when it is a path object not converted to drawing and,
    // unless includeHidden, visible; else null.
    PathObject* GetPathObject(const TQArray<LayerObject*>& layers, bool includeHidden) const;
    // The addressed point exists (hidden paths included) and is an end
    // point of an open path (handle type 3).
    bool IsKind3Point(const TQArray<LayerObject*>& layers) const;
    // The join test of two open ends: this visible open path's point
    // ownPoint is an end; the other layer is negative or this layer; the
    // other sub-layer negative or another one; and with otherPoint >= 0 the
    // other layer and sub-layer given and naming a visible path object of
    // which otherPoint is an end.
    bool Test(const TQArray<LayerObject*>& layers, int32_t ownPoint, int32_t otherLayer, int32_t otherSubLayer,
              int32_t otherPoint) const;

    int32_t point;
};

class PathSelectStatus : public PathLayerIndex {
public:
    PathSelectStatus() : PathLayerIndex(-1, -1, -1), part(kPathPartNone), t(0.0) {}
    PathSelectStatus(int32_t l, int32_t s, int32_t p, int32_t partCode, double position)
        : PathLayerIndex(l, s, p), part(partCode), t(position)
    {
    }

    // Everything -1, t 0.
    void Reset() override
    {
        PathLayerIndex::Reset();
        part = kPathPartNone;
        t = 0.0;
    }
    // layerOnly: valid and the same layer and sub-layer. Else a part other
    // than -1 and the same layer, sub-layer, point and part (t never
    // compared).
    bool Compare(const PathSelectStatus& other, bool layerOnly) const;
    bool IsSamePart(const PathSelectStatus& other) const { return Compare(other, false); }
    bool Differs(const PathSelectStatus& other) const { return !IsSamePart(other); }
    // The control point the status stands for and its anchor: a point part
    // the point itself, a segment its start (t < 0.5) or end; -1 for none.
    int32_t GetPoint(const TQArray<LayerObject*>& layers, TQVector2Dbl& out) const;
    // The position the status stands for: a point part's anchor, a point
    // along a segment; false for none.
    bool PointAt(const TQArray<LayerObject*>& layers, TQVector2Dbl& out) const;
    // Part below 5 (-1 included).
    bool IsPointPart() const { return part < kPathPartSegment; }
    bool IsSegment() const { return part == kPathPartSegment; }
    bool IsPart6() const { return part == kPathPartPixels; }

    int32_t part;
    double t;
};
