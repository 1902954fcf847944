// PathObject: one vector path (layer kind 5, tag "PtD2"), a sub-layer of a
// path layer (LayerObjectPath.h).
//
// It is a raster layer too: its stroke and fill are rendered into its own
// blocks, which the document composites like any layer. Besides the pixels
// it holds the control points (PathCP.h), the fill settings and the brush
// of a tile fill, and caches the flattened geometry of every segment for
// drawing, hit-testing and rendering. Once converted to drawing it keeps
// its pixels and points but stops being a path for every path operation.
//
// Body record (after the stored layer header, little-endian):
//   the raster body (LayerObjectDraw.h); uint8 converted (version 10 on);
//   int32 point count n, n control-point records (PathCP.h); int32 fill
//   kind (0 none, 1 solid, 2 tile, 3 gradient); for kinds 1..3 int32 fill
//   area, uint32 fill seed, uint32 fill colour (above version 4); for kind 2
//   int32 id of the fill brush in the enclosing brush table (1-based, 0
//   none); for kind 3 int32 gradient type, the gradient floats (start x, y,
//   end x, y, then above version 10 shape offset and scale), int32 start
//   opacity, uint32 back colour, int32 end opacity, uint8 reverse.
// Version rules of the reader: version 7 stores the layer header in the
// body, versions below 7 none (the name becomes "自由パス"); fill kinds
// 1..3 of version 4 and below are tile fills whose seed and colour come
// from the fill brush; versions up to 11 with gradient type 4 store reverse
// inverted.
//
// Outside input: the point count is checked against what the stream still
// holds (a record takes at least 43 bytes) before the array is sized; the
// fill values (kind, area, gradient type, opacities) must lie in their
// ranges; a tile fill's brush id beyond the table refuses the body. The
// writer stores a tile fill without a brush with id 0, which the reader
// takes back as a tile fill without a brush.
//
// Flattening is bounded: coordinates are clamped to kPathCoordinateLimit
// and a segment has at most kPathMaxSegmentSteps steps.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "document/LayerObjectDraw.h"
#include "paths/PathCP.h"

class PathBrushObject;
class PathSelectStatus;

// Most steps one segment is flattened into.
const int32_t kPathMaxSegmentSteps = 8192;
// Fill kinds and the default fill area.
const int32_t kPathFillNone = 0;
const int32_t kPathFillSolid = 1;
const int32_t kPathFillTile = 2;
const int32_t kPathFillGradient = 3;
const int32_t kPathFillAreaCount = 6;
const int32_t kPathGradientTypeCount = 5;
// The name a path object of a record without header takes.
extern const char* const kPathObjectOldName;

class PathObject : public LayerObjectDraw {
public:
    // An empty path object (no name, no canvas size): the factory and the
    // body readers.
    explicit PathObject(LayerOwner* document);
    // A path object with a name and the canvas size.
    PathObject(LayerOwner* document, const char* name, int32_t width, int32_t height);
    // Drops the fill brush, clears the points, deletes the work file and
    // frees the blocks.
    ~PathObject() override;

    // --- LayerObject ------------------------------------------------------
    void ReleaseResources() override;
    uint32_t GetTag() const override;
    int32_t GetKind() const override;
    // "%s【描画】" converted, "%s【塗り】" filled, else "%s【線】".
    void GetDisplayName(TQString& out) const override;
    // A new path object of the same document and name, then CopyTo with the
    // points; null on failure.
    LayerObject* CloneResized(bool copyPixels, bool copySubLayers, bool subLayerFlag, int32_t width,
                              int32_t height) override;
    // includeConverted or not converted.
    bool IsPathObject(bool includeConverted) override;
    // Not converted.
    bool IsLivePathObject() override;
    // The body with the document's pool as brush table (ids index it).
    bool ReadBody(LayerOwner* document, TQInflate* stream, uint32_t tag, int32_t version) override;
    bool WriteBody(TQFile* file) override;

    // --- LayerObjectDraw --------------------------------------------------
    // Every anchor and handle moves, the path is flattened (zoom 0, force),
    // then the blocks move.
    int32_t Offset(int32_t dx, int32_t dy) override;
    // The raster copy; into a path object also the converted flag, the
    // lengths, the fill and gradient settings (fill brush shared) and always
    // the points (each copied point dirty).
    bool CopyTo(LayerObjectDraw* target, bool copyBlocks, bool copySubLayers, bool subLayerFlag, int32_t newWidth,
                int32_t newHeight) override;

    // --- Path object ------------------------------------------------------
    // The body reader shared with the path layer's sub-layer readers:
    // brushes (count entries) is the brush table of the enclosing record.
    bool ReadPathBody(LayerOwner* document, TQInflate* stream, uint32_t tag, int32_t version,
                      PathBrushObject* const* brushes, int32_t brushCount);
    // CopyTo with the choice of copying the points (selected count too).
    bool CopyPathTo(LayerObjectDraw* target, bool copyBlocks, bool copySubLayers, bool subLayerFlag,
                    int32_t newWidth, int32_t newHeight, bool withPoints);

    // At least one point and point 0 not an end point.
    virtual bool IsClosed() const;
    // The path is open and index is 0 or the last index.
    virtual bool IsEndPoint(int32_t index) const;
    // Hit test (see PathObjectGeometry.cpp): tolerance in canvas units per
    // screen pixel; out may be null.
    virtual bool HitTest(const TQVector2Dbl& point, double tolerance, PathSelectStatus* out, bool closedOnly,
                         bool acceptPixels, bool testAnchors, bool skipSelected, int32_t excludedPoint,
                         int32_t excludedSegment);
    // The distance to the nearest segment point (0 without a segment), that
    // point and the picked segment (part 5; -1 without a segment).
    virtual double FindNearest(const TQVector2Dbl& point, TQVector2Dbl* nearest, PathSelectStatus* out);
    // Where the flattened segments cross the line; true when any.
    virtual bool IntersectLine(const TQLine2Dbl& line, TQArray<TQVector2Dbl>& out);
    // fillKind not 0 and the path closed.
    virtual bool IsFilled() const;
    virtual PathBrushObject* GetFillBrush() const { return fillBrush; }
    // References the new brush, then drops the old one.
    virtual void SetFillBrush(PathBrushObject* brush);
    // Union of the segments' polyline bounds (0, 0, -1, -1 for none).
    virtual void GetPathBounds(VMRect& out) const;
    // Recomputes the cached geometry at the zoom factor (0: canvas only).
    virtual void Flatten(double zoom, bool force);
    virtual void ClearScreenPolylines();
    virtual void SelectAll(bool selected);
    // selectedCount := the selected points (0 while hidden).
    virtual void CountSelected();

    // The number of segments: the point count when closed, one fewer open.
    int32_t GetSegmentCount() const;
    int32_t GetPointCount() const { return points.GetCount(); }

    bool converted;
    TQArray<PathCPData> points;
    double totalLength;
    int32_t selectedCount;
    int32_t fillKind;
    int32_t fillArea;
    int32_t fillSeed;
    uint32_t fillColor;
    int32_t gradientType;
    TQVector2 gradientStart;
    TQVector2 gradientEnd;
    float shapeOffset;
    float shapeScale;
    int32_t startOpacity;
    uint32_t backColor;
    int32_t endOpacity;
    bool reverse;
    double lastZoom;

    // Segment i's distance and parameter from point: a straight segment of
    // two polyline points by projection (t clamped to 0..1, distances under
    // 0.0001 as 0), a curved one by its nearest polyline vertex (t = its
    // index / (vertices - 1)); false when the segment has no usable
    // polyline.
    bool SegmentDistance(int32_t i, const TQVector2Dbl& point, double& distance, double& t) const;

private:
    void InitPathFields();

    PathBrushObject* fillBrush;  // one reference, or null
};
