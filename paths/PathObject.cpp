// PathObject: construction, kind answers, copying, moving and the stored
// body (PathObject.h). The geometry is PathObjectGeometry.cpp.
#include "paths/PathObject.h"

#include <math.h>
#include <string.h>

#include <new>

#include "core/io/TQFile.h"
#include "core/io/TQInflate.h"
#include "paths/PathBrushObject.h"
#include "paths/PathBrushPool.h"
#include "paths/PathRecordIO_p.h"

using pathrecord::ReadBytes;
using pathrecord::ReadFloat;
using pathrecord::ReadInt32;
using pathrecord::Remaining;

// Keeps a path's control points and fill settings on top of a raster layer, and copies, moves and
// stores them. LayerObjectDraw handles the raster part, and copying, reading and writing call it
// before they touch the path's own fields. The handle type of point 0 decides whether the path is
// open or closed, and the segment count, the end points and the fill all follow from that. Code
// that changes point positions calls Flatten afterwards, because the bounds are taken from
// polylines cached in the points. ReadPathBody and WriteBody must keep the same field order.
const char* const kPathObjectOldName = "自由パス";

namespace {

// Bytes of the smallest control-point record of a format version (a
// record without profile points).
int32_t MinimumPointRecordBytes(int32_t version)
{
    // Multiplied by the stored point count in ReadPathBody, so these must stay lower limits: a
    // figure set too high would refuse good files.
    if (version >= 6) return 47;
    if (version == 5) return 46;
    return 38;
}

bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

int32_t Clamped(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

// A gradient coordinate as stored: within the coordinate limit, not-a-
// number as 0.
float StoredFloat(float value)
{
    if (value != value) return 0.0f;
    if (value < -kPathCoordinateLimit) return -kPathCoordinateLimit;
    if (value > kPathCoordinateLimit) return kPathCoordinateLimit;
    return value;
}

// Not-a-number fails both comparisons and so is refused on reading, whereas StoredFloat turns it
// into 0 on writing.
bool IsStoredFloat(float value)
{
    return value >= -kPathCoordinateLimit && value <= kPathCoordinateLimit;
}

} // namespace

PathObject::PathObject(LayerOwner* document) : LayerObjectDraw(document), fillBrush(nullptr)
{
    InitPathFields();
}

PathObject::PathObject(LayerOwner* document, const char* name, int32_t width, int32_t height)
    : LayerObjectDraw(document, name, width, height), fillBrush(nullptr)
{
    InitPathFields();
}

// Shared by both constructors. The fill brush is left out because it is a counted reference: the
// constructors set it to null first, and later changes go through SetFillBrush. The area of 2 and
// the opacities of 100 are also what ReadPathBody assumes when the stored body has no such fields.
void PathObject::InitPathFields()
{
    converted = false;
    totalLength = 0.0;
    selectedCount = 0;
    fillKind = kPathFillNone;
    fillArea = 2;
    fillSeed = 0;
    fillColor = 0;
    gradientType = 0;
    gradientStart = TQVector2();
    gradientEnd = TQVector2();
    shapeOffset = 0.0f;
    shapeScale = 0.0f;
    startOpacity = 100;
    backColor = 0;
    endOpacity = 100;
    reverse = false;
    lastZoom = 0.0;
}

PathObject::~PathObject()
{
    // Gives back the reference held on the brush; clearing the pointer directly would leave its
    // count one too high.
    SetFillBrush(nullptr);
    points.Clear();
    DeleteWorkFile(true);
    FreeBlocks();
}

// Does the same work as the destructor but leaves the object alive. The destructor may run after
// it, since the brush pointer is null by then and SetFillBrush skips a null old brush.
void PathObject::ReleaseResources()
{
    SetFillBrush(nullptr);
    points.Clear();
    DeleteWorkFile(true);
    FreeBlocks();
}

uint32_t PathObject::GetTag() const
{
    return kLayerTagPathObject;
}

int32_t PathObject::GetKind() const
{
    return kLayerKindPathObject;
}

void PathObject::GetDisplayName(TQString& out) const
{
    // Converted wins over filled, and an open path with a fill kind set is still shown as a line,
    // because IsFilled also asks for a closed path. Each format takes exactly one string, the
    // blend mode's name, or an empty one when there is none.
    const char* mode = GetBlendModeName(blendMode);
    const char* format = converted ? "%s【描画】" : (IsFilled() ? "%s【塗り】" : "%s【線】");
    out.Format(format, mode ? mode : "");
}

LayerObject* PathObject::CloneResized(bool copyPixels, bool copySubLayers, bool subLayerFlag, int32_t width,
                                      int32_t height)
{
    // The name is terminated in a local copy, so the layer's own name is not altered by cloning.
    TQString ownName(name);
    if (!ownName.NullTerminate()) return nullptr;
    // A width or height of zero or less falls back to this layer's canvas size for the
    // constructor, while CopyPathTo below still receives the values as they were passed.
    PathObject* copy = new (std::nothrow)
        PathObject(owner, ownName.data ? ownName.data : "", width > 0 ? width : canvasWidth,
                   height >= 1 ? height : canvasHeight);
    if (!copy) return nullptr;
    if (!CopyPathTo(copy, copyPixels, copySubLayers, subLayerFlag, width, height, true)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

bool PathObject::IsPathObject(bool includeConverted)
{
    return includeConverted || !converted;
}

bool PathObject::IsLivePathObject()
{
    return !converted;
}

// The open mark sits on the first point only, so code that removes or reorders points must keep it
// at index 0. An empty path counts as open.
bool PathObject::IsClosed() const
{
    return points.GetCount() > 0 && points[0].cp.handleType != kPathHandleEnd;
}

bool PathObject::IsEndPoint(int32_t index) const
{
    // A closed path has no ends. In an open path of a single point, index 0 is both ends at once.
    if (IsClosed() || points.GetCount() < 1) return false;
    return index == 0 || index == points.GetCount() - 1;
}

bool PathObject::IsFilled() const
{
    return fillKind != kPathFillNone && IsClosed();
}

void PathObject::SetFillBrush(PathBrushObject* brush)
{
    // The new brush is acquired before the old one is released, so setting the brush that is
    // already held cannot drop its last reference in between.
    if (brush) brush->Acquire();
    PathBrushObject* old = fillBrush;
    fillBrush = brush;
    if (old) old->Release();
}

int32_t PathObject::GetSegmentCount() const
{
    const int32_t count = points.GetCount();
    if (count == 0) return 0;
    // A closed path has one more segment, from the last point back to the first: 4 points give 4
    // segments closed and 3 open. A single open point gives 0.
    return IsClosed() ? count : count - 1;
}

void PathObject::GetPathBounds(VMRect& out) const
{
    out = VMRect();
    const int32_t segments = GetSegmentCount();
    // Segment i keeps its bounds in point i, so the last point of an open path is left out. The
    // result is only as fresh as the last flattening.
    for (int32_t i = 0; i < segments; ++i) out.Union(points[i].polylineBounds);
}

void PathObject::ClearScreenPolylines()
{
    for (int32_t i = 0; i < points.GetCount(); ++i) {
        points[i].screenPolyline.Clear();
        points[i].screenBounds = VMRect();
    }
}

void PathObject::SelectAll(bool value)
{
    for (int32_t i = 0; i < points.GetCount(); ++i) points[i].selected = value;
    selectedCount = value ? points.GetCount() : 0;
}

// A hidden path counts as having nothing selected, but its points keep their flags, so counting
// again once it is visible brings the number back. SelectAll does not look at visibility.
void PathObject::CountSelected()
{
    selectedCount = 0;
    if (!visible) return;
    for (int32_t i = 0; i < points.GetCount(); ++i) {
        if (points[i].selected) ++selectedCount;
    }
}

int32_t PathObject::Offset(int32_t dx, int32_t dy)
{
    const float fx = static_cast<float>(dx);
    const float fy = static_cast<float>(dy);
    for (int32_t i = 0; i < points.GetCount(); ++i) {
        PathCP& cp = points[i].cp;
        cp.anchor.x += fx;
        cp.anchor.y += fy;
        // The handles are stored as positions, not as offsets from the anchor, so they must move
        // by the same amount or the curve would change shape.
        cp.prevHandle.x += fx;
        cp.prevHandle.y += fy;
        cp.nextHandle.x += fx;
        cp.nextHandle.y += fy;
    }
    Flatten(0.0, true);
    return LayerObjectDraw::Offset(dx, dy);
}

bool PathObject::CopyTo(LayerObjectDraw* target, bool copyBlocks, bool copySubLayers, bool subLayerFlag,
                        int32_t newWidth, int32_t newHeight)
{
    return CopyPathTo(target, copyBlocks, copySubLayers, subLayerFlag, newWidth, newHeight, true);
}

bool PathObject::CopyPathTo(LayerObjectDraw* target, bool copyBlocks, bool copySubLayers, bool subLayerFlag,
                            int32_t newWidth, int32_t newHeight, bool withPoints)
{
    // The raster copy comes first, and its failure stops everything before any path field is
    // written.
    if (!LayerObjectDraw::CopyTo(target, copyBlocks, copySubLayers, subLayerFlag, newWidth, newHeight)) return false;
    // A target that is no path object is still a success: it has received the raster part and has
    // nowhere to keep the rest. Asking with true lets converted paths through as well.
    PathObject* path = target && target->IsPathObject(true) ? dynamic_cast<PathObject*>(target) : nullptr;
    if (!path || path == this) return true;
    path->converted = converted;
    path->totalLength = totalLength;
    path->lastZoom = lastZoom;
    path->fillKind = fillKind;
    path->fillArea = fillArea;
    path->fillSeed = fillSeed;
    path->fillColor = fillColor;
    // The copy shares the brush and takes its own reference; the brush itself is not duplicated.
    path->SetFillBrush(fillBrush);
    path->gradientType = gradientType;
    path->gradientStart = gradientStart;
    path->gradientEnd = gradientEnd;
    path->shapeOffset = shapeOffset;
    path->shapeScale = shapeScale;
    path->startOpacity = startOpacity;
    path->backColor = backColor;
    path->endOpacity = endOpacity;
    path->reverse = reverse;
    // Without points the target keeps its own points and their selection count. If copying the
    // points fails, the target already has the new fill fields, so the caller should discard it,
    // as CloneResized does.
    if (withPoints) {
        if (!path->points.Copy(points)) return false;
        path->selectedCount = selectedCount;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Stored body

bool PathObject::ReadBody(LayerOwner* document, TQInflate* stream, uint32_t tag, int32_t version)
{
    // Brush ids in the body index the document's brush pool. Without a path document the table is
    // empty, and a tile fill with a positive id then fails to read.
    PathDocument* paths = GetPathDocument(document ? document : owner);
    if (paths) {
        const PathBrushPool& pool = paths->pathBrushes;
        return ReadPathBody(document, stream, tag, version, pool.brushes.GetData(), pool.GetCount());
    }
    return ReadPathBody(document, stream, tag, version, nullptr, 0);
}

bool PathObject::ReadPathBody(LayerOwner* document, TQInflate* stream, uint32_t tag, int32_t version,
                              PathBrushObject* const* brushes, int32_t brushCount)
{
    if (!stream) return false;
    if (tag == 0) tag = GetTag();
    if (!IsTagOfKind(tag, kLayerTagPathObject)) return false;
    // A version 7 body begins with a header of its own, which must be consumed before the raster
    // data. Older bodies get the fixed name instead, and later ones need neither step.
    if (version == 7) {
        if (!LayerObjectDraw::ReadHeader(stream, 7)) return false;
    } else if (version < 7) {
        SetName(kPathObjectOldName);
    }
    // Keeps the tag's top byte and swaps the lower three for those of the plain raster kind, since
    // the base class reads its part under that kind.
    const uint32_t rasterTag = (tag & 0xFF000000u) | (kLayerTagDraw & 0x00FFFFFFu);
    if (!LayerObjectDraw::ReadBody(document, stream, rasterTag, version)) return false;

    bool storedConverted = false;
    if (version > 9) {
        uint8_t flag = 0;
        if (!ReadBytes(stream, &flag, 1)) return false;
        storedConverted = flag != 0;
    }

    // The count sizes the array: every record takes its least bytes.
    int32_t count = 0;
    if (!ReadInt32(stream, count) || count < 0) return false;
    // The product is taken in 64 bits because a large count would overflow 32. At version 6 or
    // later, 1000 points need at least 47000 remaining bytes; with fewer, the read fails before
    // anything is allocated.
    if (static_cast<int64_t>(count) * MinimumPointRecordBytes(version) > Remaining(stream)) return false;
    // Points and fill values are gathered in locals, so a bad record or a value out of range
    // leaves the object's own path fields as they were. The raster part has already been read by
    // then.
    TQArray<PathCPData> read;
    if (!read.SetSize(count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!read[i].cp.Read(stream, version, brushes, brushCount)) return false;
    }

    int32_t kind = 0;
    if (!ReadInt32(stream, kind) || !InRange(kind, kPathFillNone, kPathFillGradient)) return false;
    // Up to version 4 any fill is taken as a tile fill. Such a body stores no seed or colour, so
    // both are copied from the brush further down, or stay 0 without one.
    if (version <= 4 && kind != kPathFillNone) kind = kPathFillTile;
    int32_t area = 2, seed = 0, colour = 0;
    if (kind != kPathFillNone) {
        if (!ReadInt32(stream, area) || !InRange(area, -1, kPathFillAreaCount - 1)) return false;
        if (version > 4 && (!ReadInt32(stream, seed) || !ReadInt32(stream, colour))) return false;
    }
    PathBrushObject* brush = nullptr;
    if (kind == kPathFillTile) {
        int32_t id = 0;
        if (!ReadInt32(stream, id)) return false;
        // Ids start at 1, so id 3 means brushes[2]. Zero or less means no brush, while an id past
        // the table or an empty slot refuses the whole body.
        if (id > 0) {
            if (id > brushCount || !brushes || !brushes[id - 1]) return false;
            brush = brushes[id - 1];
        }
        if (version <= 4 && brush) {
            seed = brush->seed;
            colour = brush->colour;
        }
    }
    int32_t type = 0, opacityA = 100, opacityB = 100, back = 0;
    float gradient[6] = {0, 0, 0, 0, 0, 0};
    bool reversed = false;
    if (kind == kPathFillGradient) {
        if (!ReadInt32(stream, type) || !InRange(type, 0, kPathGradientTypeCount - 1)) return false;
        // Versions up to 10 store only the start and end points; the shape offset and scale then
        // stay 0.
        const int32_t floats = version <= 10 ? 4 : 6;
        for (int32_t k = 0; k < floats; ++k) {
            if (!ReadFloat(stream, gradient[k]) || !IsStoredFloat(gradient[k])) return false;
        }
        uint8_t flag = 0;
        if (!ReadInt32(stream, opacityA) || !ReadInt32(stream, back) || !ReadInt32(stream, opacityB) ||
            !ReadBytes(stream, &flag, 1))
            return false;
        if (!InRange(opacityA, 0, 100) || !InRange(opacityB, 0, 100)) return false;
        reversed = flag != 0;
        // For type 4 the flag had the opposite sense up to version 11, so a stored 1 becomes false
        // here. WriteBody stores the flag unchanged.
        if (version <= 11 && type == 4) reversed = !reversed;
    }

    // Everything was read: the object takes it.
    converted = storedConverted;
    points.Clear();
    // Copied in, each point comes out dirty: the flattening below builds
    // every segment.
    if (!points.Copy(read)) return false;
    selectedCount = 0;
    fillKind = kind;
    fillArea = area;
    fillSeed = seed;
    fillColor = static_cast<uint32_t>(colour);
    // Takes the object's own reference, as the table only lends the pointer, and releases the
    // brush held before the read.
    SetFillBrush(brush);
    gradientType = type;
    gradientStart = TQVector2(gradient[0], gradient[1]);
    gradientEnd = TQVector2(gradient[2], gradient[3]);
    shapeOffset = gradient[4];
    shapeScale = gradient[5];
    startOpacity = opacityA;
    backColor = static_cast<uint32_t>(back);
    endOpacity = opacityB;
    reverse = reversed;
    Flatten(0.0, true);
    return true;
}

bool PathObject::WriteBody(TQFile* file)
{
    if (!file) return false;
    if (!LayerObjectDraw::WriteBody(file)) return false;
    if (!file->WriteUInt8(converted ? 1 : 0) || !file->WriteInt32(points.GetCount())) return false;
    for (int32_t i = 0; i < points.GetCount(); ++i) {
        if (!points[i].cp.Write(file)) return false;
    }
    // Refuses a kind that the reader would reject. The points are already in the file by now, so a
    // false result means a partial body.
    if (!InRange(fillKind, kPathFillNone, kPathFillGradient)) return false;
    if (!file->WriteInt32(fillKind)) return false;
    if (fillKind == kPathFillNone) return true;
    // Clamped to the range the reader accepts, since a single value outside it would make the
    // whole layer unreadable: an area of -5 is stored as -1.
    if (!file->WriteInt32(Clamped(fillArea, -1, kPathFillAreaCount - 1)) ||
        !file->WriteInt32(fillSeed) || !file->WriteUInt32(fillColor))
        return false;
    if (fillKind == kPathFillTile) {
        // A tile fill without a brush is stored with id 0, which the reader
        // takes back as it is.
        const int32_t id = fillBrush && fillBrush->tableId > 0 ? fillBrush->tableId : 0;
        return file->WriteInt32(id);
    }
    if (fillKind == kPathFillSolid) return true;
    // The order must match the reader's gradient array: start, end, then shape offset and scale.
    // All six are written, as in versions from 11 on.
    const float gradient[6] = {gradientStart.x, gradientStart.y, gradientEnd.x, gradientEnd.y, shapeOffset,
                               shapeScale};
    if (!file->WriteInt32(Clamped(gradientType, 0, kPathGradientTypeCount - 1))) return false;
    for (float g : gradient) {
        if (!file->WriteFloat(StoredFloat(g))) return false;
    }
    return file->WriteInt32(Clamped(startOpacity, 0, 100)) && file->WriteUInt32(backColor) &&
           file->WriteInt32(Clamped(endOpacity, 0, 100)) && file->WriteUInt8(reverse ? 1 : 0);
}
