// LayerObjectPath: the sub-layer list, the point totals, hit-testing, and
// the stored body with its brush table (LayerObjectPath.h).
#include "paths/LayerObjectPath.h"

#include <new>

#include "core/TQLog.h"
#include "core/io/TQFile.h"
#include "core/io/TQInflate.h"
#include "document/LayerObjectText.h"
#include "paths/PathBrushObject.h"
#include "paths/PathBrushPool.h"
#include "paths/PathObject.h"
#include "paths/PathRecordIO_p.h"
#include "paths/PathSelection.h"

using pathrecord::ReadInt32;
using pathrecord::Remaining;

namespace {

// The least bytes of one sub-layer record: a tagged record's tag and
// length, an untagged path body's block count, point count and fill kind.
const int32_t kMinimumSubLayerRecordBytes = 8;
// The least bytes of one brush record (an empty name, every field at its
// narrowest in the oldest version) and of the old records' extra fields.
const int32_t kMinimumBrushRecordBytes = 40;
// Bytes that follow each brush record up to version 4: four int32 (16) and two flag bytes (2) make
// 18. PathBrushTable::Read adds this to the least size of a record when it judges a stored count.
const int32_t kOldBrushExtraBytes = 18;

// Null when the layer is null, does not answer as a path object or is of another class. With
// includeConverted false, a converted path object counts as no path, which keeps it out of the
// totals, selection and hit-testing below.
PathObject* AsPathObject(LayerObject* layer, bool includeConverted)
{
    if (!layer || !layer->IsPathObject(includeConverted)) return nullptr;
    return dynamic_cast<PathObject*>(layer);
}

// Grows the table by brush unless it holds it already; false when the
// table cannot grow.
bool AddToTable(TQArray<PathBrushObject*>& table, PathBrushObject* brush)
{
    // No brush is not an error: a point without one simply adds nothing to the table.
    if (!brush) return true;
    for (int32_t i = 0; i < table.GetCount(); ++i) {
        if (table[i] == brush) return true;
    }
    if (table.Add(brush) < 0) return false;
    brush->Acquire();
    // Taken after the Add, so ids start at 1: the first brush gets tableId 1, the third gets 3.
    // The id is kept in the brush itself, so building another table with the same brush overwrites
    // it.
    brush->tableId = table.GetCount();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// PathBrushTable

PathBrushTable::~PathBrushTable()
{
    // The table holds one reference for each entry, taken in AddToTable or Read, and gives it back
    // here. A layer that is to keep a brush beyond the table's life needs a reference of its own.
    for (int32_t i = 0; i < brushes.GetCount(); ++i) {
        if (brushes[i]) brushes[i]->Release();
    }
    brushes.Clear();
}

// Collects the brushes that the given layers use, each once, in the order they are first met. Must
// run before the layers' records are written, since it sets the tableId those records carry.
// Entries of an earlier build are released first, so a table can be built again. A false result
// can leave the table partly filled.
bool PathBrushTable::Build(LayerObject* const* layers, int32_t count)
{
    for (int32_t i = 0; i < brushes.GetCount(); ++i) {
        if (brushes[i]) brushes[i]->Release();
    }
    brushes.Clear();
    // Converted path objects keep their points, and their records name
    // brushes too: they are in the table as well, so that no record ever
    // carries an id of another table.
    for (int32_t s = 0; s < count; ++s) {
        PathObject* path = AsPathObject(layers[s], true);
        if (!path) continue;
        for (int32_t k = 0; k < path->points.GetCount(); ++k) {
            if (!AddToTable(brushes, path->points[k].cp.brush)) return false;
        }
        // The fill brush matters only for a tile fill, so with another fill kind it does not enter
        // the table for the fill's sake.
        if (path->fillKind == kPathFillTile && !AddToTable(brushes, path->GetFillBrush())) return false;
    }
    return true;
}

// Stores the count, then the record version, then the records in table order. That order is what
// ties a stored brush to its id, so it must stay the order Build gave.
bool PathBrushTable::Write(TQFile* file) const
{
    if (!file || !file->WriteInt32(brushes.GetCount()) || !file->WriteInt32(kBrushRecordVersion)) return false;
    for (int32_t i = 0; i < brushes.GetCount(); ++i) {
        if (!brushes[i]->Write(file, false, false)) return false;
    }
    return true;
}

// Reads what Write stores, and older record versions too. The caller must drop the table on false,
// as it may then hold only the first brushes; its destructor releases those.
bool PathBrushTable::Read(LayerOwner* owner, TQInflate* stream)
{
    if (!stream) return false;
    int32_t count = 0, version = 0;
    if (!ReadInt32(stream, count) || !ReadInt32(stream, version)) return false;
    if (count < 0 || count > kPathBrushTableLimit || version < 0 || version > kBrushRecordVersion) return false;
    const int32_t least = kMinimumBrushRecordBytes + (version <= 4 ? kOldBrushExtraBytes : 0);
    // A damaged count is refused before memory is reserved for it. For 10 brushes the stream must
    // still hold 400 bytes at version 5, or 10 * (40 + 18) = 580 at version 4. The product is
    // 64-bit so that it cannot overflow.
    if (static_cast<int64_t>(count) * least > Remaining(stream)) return false;
    // A negative size reserves room and leaves the count at 0, so the Add calls below fill the
    // list from its start. The same form is used for the other lists in this file.
    if (!brushes.SetSize(-count)) return false;

    PathDocument* document = GetPathDocument(owner);
    TQInflateFile view;
    if (!view.Open(stream, false)) return false;
    for (int32_t i = 0; i < count; ++i) {
        PathBrushObject* brush = new (std::nothrow) PathBrushObject();
        if (!brush) return false;
        brush->tableId = -1;
        if (!brush->Read(&view, version)) {
            delete brush;
            return false;
        }
        // Old records have their extra fields straight after the brush. They are read from the
        // stream directly while the brush itself came through the view, so both must stand at the
        // same place in the data. All 18 bytes are consumed and checked, but only seed and colour
        // are kept.
        if (version <= 4) {
            int32_t seed = 0, colour = 0, ignored = 0, percent = 0;
            uint8_t flags[2] = {0, 0};
            if (!ReadInt32(stream, seed) || !ReadInt32(stream, colour) || !ReadInt32(stream, ignored) ||
                !ReadInt32(stream, percent) || !pathrecord::ReadBytes(stream, flags, 2) || percent < 0 ||
                percent > 100 || flags[0] > 1 || flags[1] > 1) {
                delete brush;
                return false;
            }
            brush->seed = seed;
            brush->colour = colour;
        }
        // The document may answer with a brush other than the one read, so from here on only the
        // returned pointer may be used. Without a document the new brush itself goes into the
        // table.
        PathBrushObject* taken = document ? document->TakeReadBrush(brush) : brush;
        if (!taken) return false;
        // Room was reserved: the table never fails to take it.
        brushes.Add(taken);
        taken->Acquire();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Construction and kind answers

LayerObjectPath::LayerObjectPath(LayerOwner* document)
    : LayerObjectDraw(document), converted(false), pointCount(0), selectedCount(0), currentSubLayer(-1)
{
}

LayerObjectPath::LayerObjectPath(LayerOwner* document, const char* name, int32_t width, int32_t height)
    : LayerObjectDraw(document, name, width, height), converted(false), pointCount(0), selectedCount(0),
      currentSubLayer(-1)
{
}

// The sub-layers are held by plain pointers with a reference each, so they must be released here:
// the list's own destruction would not do it.
LayerObjectPath::~LayerObjectPath()
{
    RemoveAllSubLayers();
    DeleteWorkFile(true);
    FreeBlocks();
}

void LayerObjectPath::ReleaseResources()
{
    RemoveAllSubLayers();
    DeleteWorkFile(true);
    FreeBlocks();
}

uint32_t LayerObjectPath::GetTag() const
{
    return kLayerTagPath;
}

int32_t LayerObjectPath::GetKind() const
{
    return kLayerKindPath;
}

void LayerObjectPath::GetDisplayName(TQString& out) const
{
    const char* mode = GetBlendModeName(blendMode);
    out.Format(converted ? "%s【描画】" : "%s【パス】", mode ? mode : "");
}

// Makes a new layer of the same owner and name and lets CopyTo fill it. A width or height of 0 or
// less means this layer's own canvas size for the new object. If the copy fails, the half-filled
// layer is deleted and null is returned.
LayerObject* LayerObjectPath::CloneResized(bool copyPixels, bool copySubLayers, bool subLayerFlag, int32_t width,
                                           int32_t height)
{
    // Works on a copy of the name because the constructor takes a C string, and the terminator may
    // have to be added.
    TQString ownName(name);
    if (!ownName.NullTerminate()) return nullptr;
    LayerObjectPath* copy = new (std::nothrow)
        LayerObjectPath(owner, ownName.data ? ownName.data : "", width > 0 ? width : canvasWidth,
                        height >= 1 ? height : canvasHeight);
    if (!copy) return nullptr;
    if (!CopyTo(copy, copyPixels, copySubLayers, subLayerFlag, width, height)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

bool LayerObjectPath::IsPathLayer(bool includeConverted)
{
    return includeConverted || !converted;
}

bool LayerObjectPath::HoldsSubLayers(bool includeConverted)
{
    return includeConverted || !converted;
}

bool LayerObjectPath::SupportsProtectOpacity()
{
    return converted;
}

// ---------------------------------------------------------------------------
// The sub-layer list

int32_t LayerObjectPath::GetSubLayerCount()
{
    return subLayers.GetCount();
}

LayerObject* LayerObjectPath::GetSubLayer(int32_t index)
{
    // Any negative index stands for the current sub-layer. If there is no current one the index is
    // still negative, and the range check below answers null.
    if (index < 0) index = currentSubLayer;
    if (index < 0 || index >= subLayers.GetCount()) return nullptr;
    return subLayers[index];
}

int32_t LayerObjectPath::GetCurrentSubLayer()
{
    return currentSubLayer;
}

void LayerObjectPath::SetCurrentSubLayer(int32_t index)
{
    currentSubLayer = index;
}

bool LayerObjectPath::IsSubLayerPath(int32_t index)
{
    return AsPathObject(GetSubLayer(index), false) != nullptr;
}

// Unlike GetSubLayer, a negative index is refused here and does not mean the current sub-layer.
// Converted path objects also give null.
PathObject* LayerObjectPath::GetPathObject(int32_t index, bool includeHidden)
{
    if (index < 0 || index >= subLayers.GetCount()) return nullptr;
    PathObject* path = AsPathObject(subLayers[index], false);
    if (!path || (!includeHidden && !path->visible)) return nullptr;
    return path;
}

// Puts the layer before the entry at index and returns where it went, or -1. A negative index
// means the current position, or the end when nothing is current. currentSubLayer keeps its number
// if it was set: with current 2, inserting at -1 places the new layer at 2 and so makes it
// current.
int32_t LayerObjectPath::InsertSubLayer(int32_t index, LayerObject* layer)
{
    if (!layer) return -1;
    const int32_t count = subLayers.GetCount();
    const bool hadCurrent = currentSubLayer >= 0;
    if (index < 0) index = hadCurrent ? currentSubLayer : count;
    // Never a gap: an index past the end appends.
    if (index > count) index = count;
    if (subLayers.InsertAt(index, layer) < 0) return -1;
    // The reference is taken only once the list holds the layer, so a failed insert leaves the
    // layer's count alone. AddCounts looks the layer up by index and therefore has to come after
    // the insert.
    layer->Acquire();
    AddCounts(index, false);
    if (!hadCurrent) currentSubLayer = index;
    return index;
}

// Puts the layer in place of the entry at index; an index equal to the count appends, and anything
// beyond is ignored. The current index is not changed.
void LayerObjectPath::ReplaceSubLayer(int32_t index, LayerObject* layer)
{
    const int32_t count = subLayers.GetCount();
    if (!layer || index < 0 || index > count) return;
    // Acquired before the old entry is released, so that replacing a layer by itself cannot
    // destroy it in between.
    layer->Acquire();
    if (index == count) {
        if (subLayers.Add(layer) < 0) {
            layer->Release();
            return;
        }
    } else {
        // The old entry's counts must go while it is still in the list, because SubtractCounts
        // finds it by index.
        SubtractCounts(index);
        LayerObject* old = subLayers[index];
        subLayers[index] = layer;
        if (old) old->Release();
    }
    AddCounts(index, false);
}

bool LayerObjectPath::RemoveSubLayer(int32_t index)
{
    if (index < 0) index = currentSubLayer;
    if (index < 0 || index >= subLayers.GetCount()) return false;
    SubtractCounts(index);
    LayerObject* old = subLayers[index];
    subLayers.RemoveAt(index, 1);
    if (old) old->Release();
    // Keeps the same sub-layer current when an earlier one goes: with current 3, removing 1 gives
    // 2. When the current one itself goes, the next entry takes its number; if it was the last,
    // the check below steps back by one, down to -1 for an empty list.
    if (index < currentSubLayer) --currentSubLayer;
    if (currentSubLayer > subLayers.GetCount() - 1) currentSubLayer = subLayers.GetCount() - 1;
    return true;
}

// Empties the list and sets both totals to zero. currentSubLayer is left as it was, so a caller
// that goes on using the layer has to set it, as Assign and ReadBody do.
void LayerObjectPath::RemoveAllSubLayers()
{
    // From the end, each entry out of the list before its reference goes.
    for (int32_t i = subLayers.GetCount() - 1; i >= 0; --i) {
        LayerObject* old = subLayers[i];
        subLayers.RemoveAt(i, 1);
        if (old) old->Release();
    }
    subLayers.Clear();
    pointCount = 0;
    selectedCount = 0;
}

void LayerObjectPath::Assign(LayerObjectPath* other)
{
    if (!other || other == this) return;
    RemoveAllSubLayers();
    SetName(other->GetName());
    FreeBlocks();
    // The size is set after the old blocks are freed and before the other layer's blocks are
    // cloned in, so nothing of the old picture has to be resized.
    LayerObjectDraw::SetCanvasSize(other->canvasWidth, other->canvasHeight, false);
    // The blocks are cloned (each layer releases its own); the sub-layers
    // are shared with a reference each.
    other->LayerObjectDraw::CopyTo(this, true, false, false, 0, 0);
    if (subLayers.SetSize(-other->subLayers.GetCount())) {
        for (int32_t i = 0; i < other->subLayers.GetCount(); ++i) {
            LayerObject* sub = other->subLayers[i];
            if (sub && subLayers.Add(sub) >= 0) sub->Acquire();
        }
    }
    converted = other->converted;
    currentSubLayer = other->currentSubLayer;
    pointCount = other->pointCount;
    selectedCount = other->selectedCount;
}

// ---------------------------------------------------------------------------
// Totals

int32_t LayerObjectPath::DeselectAll()
{
    // The total can be zeroed at once because every path object that counts towards it is
    // deselected below. The result is the number of sub-layers, not of points that were selected.
    selectedCount = 0;
    for (int32_t i = 0; i < subLayers.GetCount(); ++i) {
        PathObject* path = AsPathObject(subLayers[i], false);
        if (path) path->SelectAll(false);
    }
    return subLayers.GetCount();
}

// Builds both totals anew from the list. It trusts each path's own selectedCount and does not look
// at the points' selection; AddCounts with recount true is the way to refresh that for one path.
int32_t LayerObjectPath::Recount()
{
    pointCount = 0;
    selectedCount = 0;
    for (int32_t i = 0; i < subLayers.GetCount(); ++i) {
        PathObject* path = AsPathObject(subLayers[i], false);
        if (!path) continue;
        pointCount += path->points.GetCount();
        selectedCount += path->selectedCount;
    }
    return subLayers.GetCount();
}

void LayerObjectPath::AddCounts(int32_t index, bool recount)
{
    PathObject* path = GetPathObject(index, true);
    if (!path) return;
    pointCount += path->points.GetCount();
    // Refreshes the path's own selectedCount first, so that the total takes the new figure and not
    // a stale one.
    if (recount) path->CountSelected();
    selectedCount += path->selectedCount;
}

// Counterpart of AddCounts: call it before a path's points or selection change and AddCounts
// afterwards. Called after the change, it would take off the new figures instead of those that
// were added, and the totals would drift.
void LayerObjectPath::SubtractCounts(int32_t index)
{
    PathObject* path = GetPathObject(index, true);
    if (!path) return;
    pointCount -= path->points.GetCount();
    selectedCount -= path->selectedCount;
}

bool LayerObjectPath::HitTest(const TQVector2Dbl& point, double tolerance, PathSelectStatus* out, bool closedOnly,
                              bool acceptPixels, bool testAnchors, bool skipSelected, int32_t exclusionSubLayer,
                              int32_t excludedPoint, int32_t excludedSegment, int32_t start, bool wrap)
{
    // Reset before any early return, so a caller that reads out after a miss finds -1 and no part,
    // not the result of an earlier test.
    if (out) {
        out->subLayer = -1;
        out->point = -1;
        out->part = kPathPartNone;
        out->t = 0.0;
    }
    // The first path that reports a hit ends the search, so the result depends on list order and
    // start, not on which path lies nearest. An empty list leaves here, which also keeps the
    // modulo below from dividing by zero.
    const int32_t count = subLayers.GetCount();
    if (!visible || count == 0) return false;
    if (start < 0 || start >= count) start = 0;
    // From start to the end, then (with wrap) from 0 up to start.
    const int32_t steps = wrap ? count : count - start;
    for (int32_t k = 0; k < steps; ++k) {
        // With 5 sub-layers and start 3, wrap visits 3, 4, 0, 1, 2, and without it only 3 and 4
        // are visited. A start outside the list was already turned into 0.
        const int32_t i = (start + k) % count;
        PathObject* path = GetPathObject(i, true);
        if (!path) continue;
        // The exclusions apply to their own sub-layer only, which is passed
        // over when there are none.
        int32_t skipPoint = -1, skipSegment = -1;
        // Example: with exclusionSubLayer 2 and excludedPoint 4, sub-layer 2 is still tested but
        // its point 4 is passed over. With both exclusions at -1, sub-layer 2 is left out
        // altogether.
        if (i == exclusionSubLayer) {
            if (excludedPoint == -1 && excludedSegment == -1) continue;
            skipPoint = excludedPoint;
            skipSegment = excludedSegment;
        }
        if (path->HitTest(point, tolerance, out, closedOnly, acceptPixels, testAnchors, skipSelected, skipPoint,
                          skipSegment)) {
            // The path knows only its own points and segments, so the sub-layer index is filled in
            // here.
            if (out) out->subLayer = i;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Sizes and moves

void LayerObjectPath::SetCanvasSize(int32_t width, int32_t height, bool drawBlocks)
{
    // The layer's own blocks come first, then every raster sub-layer gets the same size.
    LayerObjectDraw::SetCanvasSize(width, height, drawBlocks);
    for (int32_t i = 0; i < subLayers.GetCount(); ++i) {
        LayerObjectDraw* raster = subLayers[i] && subLayers[i]->IsRaster(true)
                                      ? dynamic_cast<LayerObjectDraw*>(subLayers[i])
                                      : nullptr;
        if (raster) raster->SetCanvasSize(width, height, drawBlocks);
    }
}

// Moves the raster sub-layers along with the layer's own blocks. Their results are dropped: the
// return value is that of the layer's own move.
int32_t LayerObjectPath::Offset(int32_t dx, int32_t dy)
{
    for (int32_t i = 0; i < subLayers.GetCount(); ++i) {
        LayerObjectDraw* raster = subLayers[i] && subLayers[i]->IsRaster(true)
                                      ? dynamic_cast<LayerObjectDraw*>(subLayers[i])
                                      : nullptr;
        if (raster) raster->Offset(dx, dy);
    }
    return LayerObjectDraw::Offset(dx, dy);
}

// The base class does the copying; this adds what only a path layer has, when the target is
// another path layer. For any other target the base result stands alone.
bool LayerObjectPath::CopyTo(LayerObjectDraw* target, bool copyBlocks, bool copySubLayers, bool subLayerFlag,
                             int32_t newWidth, int32_t newHeight)
{
    if (!LayerObjectDraw::CopyTo(target, copyBlocks, copySubLayers, subLayerFlag, newWidth, newHeight)) return false;
    LayerObjectPath* path =
        target && target != this && target->IsPathLayer(true) ? dynamic_cast<LayerObjectPath*>(target) : nullptr;
    if (path) {
        path->converted = converted;
        const int32_t count = path->subLayers.GetCount();
        // The target may have received fewer sub-layers, so the index is held to its list. With
        // current 3 and two sub-layers copied it becomes 1, and with none copied it becomes -1.
        path->currentSubLayer = currentSubLayer < count ? currentSubLayer : count - 1;
        path->Recount();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Stored records

bool LayerObjectPath::WriteTaggedSubLayer(TQFile* file, LayerObject* layer)
{
    if (!layer) return false;
    // The record's length first: the header and body are written once to a
    // counter, then for real.
    pathrecord::CountingFile counter;
    // Both passes must produce the same bytes, so nothing that the header or body depends on may
    // change between them. The length leaves out the 8 bytes of tag and length, and
    // ReadTaggedSubLayer compares it with what it consumed.
    if (!layer->WriteHeader(&counter) || !layer->WriteBody(&counter)) return false;
    if (counter.GetCount() > INT32_MAX) return false;
    const int32_t length = static_cast<int32_t>(counter.GetCount());
    return file->WriteUInt32(layer->GetTag()) && file->WriteInt32(length) && layer->WriteHeader(file) &&
           layer->WriteBody(file);
}

// Order of the stored body: raster body, converted flag, current index, brush table, sub-layer
// count, records. ReadBody takes them in the same order.
bool LayerObjectPath::WriteBody(TQFile* file)
{
    if (!file || !LayerObjectDraw::WriteBody(file)) return false;
    const int32_t count = subLayers.GetCount();
    // ReadBody refuses a current index outside -1..count - 1, so a stray one is stored as -1
    // (none) to keep the file readable.
    const int32_t current = currentSubLayer >= -1 && currentSubLayer < count ? currentSubLayer : -1;
    if (!file->WriteUInt8(converted ? 1 : 0) || !file->WriteInt32(current)) return false;
    PathBrushTable table;
    // The table comes before the records because Build gives the brushes the ids the records refer
    // to, and because the reader needs the brushes at hand when it meets those ids.
    if (!table.Build(subLayers.GetData(), count) || !table.Write(file)) return false;
    if (!file->WriteInt32(count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!WriteTaggedSubLayer(file, subLayers[i])) return false;
    }
    return true;
}

// Stores chosen sub-layers as a block of brush table, count and records, which is the form
// ReadSubLayerList takes. They are written in the order of indexes, and the table holds only the
// brushes they use. All indexes are checked before the first byte is written.
bool LayerObjectPath::WriteSubLayers(TQFile* file, const TQArray<int32_t>* indexes)
{
    if (!file || !indexes) return false;
    const int32_t count = indexes->GetCount();
    TQArray<LayerObject*> listed;
    if (!listed.SetSize(-count)) return false;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t index = (*indexes)[k];
        if (index < 0 || index >= subLayers.GetCount() || !subLayers[index]) return false;
        listed.Add(subLayers[index]);
    }
    PathBrushTable table;
    if (!table.Build(listed.GetData(), count) || !table.Write(file) || !file->WriteInt32(count)) return false;
    for (int32_t k = 0; k < count; ++k) {
        if (!WriteTaggedSubLayer(file, listed[k])) return false;
    }
    return true;
}

// Reads one record and returns the new layer without a reference, which the caller must take. Null
// means a damaged record or no memory, and the stream then stands somewhere inside the record.
LayerObject* LayerObjectPath::ReadTaggedSubLayer(LayerOwner* document, TQInflate* stream, int32_t version,
                                                 PathBrushObject* const* brushes, int32_t brushCount)
{
    int32_t tagWord = 0, length = 0;
    if (!ReadInt32(stream, tagWord) || !ReadInt32(stream, length)) return nullptr;
    if (length < 0 || length > Remaining(stream)) return nullptr;
    const uint32_t tag = static_cast<uint32_t>(tagWord);
    // Sub-layers take this layer's canvas size when it has one; otherwise they are made without a
    // size.
    const bool sized = canvasWidth > 0 && canvasHeight > 0;
    const int32_t w = sized ? canvasWidth : 0;
    const int32_t h = sized ? canvasHeight : 0;
    // Noted after tag and length have been read, so that the difference at the end covers header
    // and body only, as the stored length does.
    const int64_t before = stream->GetTotalRead();

    LayerObjectDraw* layer = nullptr;
    PathObject* path = nullptr;
    if (IsTagOfKind(tag, kLayerTagPathObject)) {
        path = sized ? new (std::nothrow) PathObject(document, "", w, h) : new (std::nothrow) PathObject(document);
        layer = path;
    } else if (IsTagOfKind(tag, kLayerTagText)) {
        layer = sized ? new (std::nothrow) LayerObjectText(document, "", w, h)
                      : new (std::nothrow) LayerObjectText(document);
    } else if (IsTagOfKind(tag, kLayerTagDraw)) {
        layer = sized ? new (std::nothrow) LayerObjectDraw(document, "", w, h)
                      : new (std::nothrow) LayerObjectDraw(document);
    } else {
        // A kind this reader does not know: its bytes are passed over and
        // an empty raster sub-layer takes its place.
        if (length > 0 && stream->Read(nullptr, 0, length) != length) return nullptr;
        return sized ? new (std::nothrow) LayerObjectDraw(document, "", w, h)
                     : new (std::nothrow) LayerObjectDraw(document);
    }
    if (!layer) return nullptr;
    bool ok = layer->ReadHeader(stream, version);
    if (ok) {
        ok = path ? path->ReadPathBody(document, stream, tag, version, brushes, brushCount)
                  : layer->ReadBody(document, stream, tag, version);
    }
    // A body that consumed more or less than its length would leave the next record starting at
    // the wrong byte, so the record is refused.
    if (ok && stream->GetTotalRead() - before != length) {
        WriteLog("[LayerObjectPath::ReadBody]サブレイヤーの長さが一致しない\n");
        ok = false;
    }
    if (!ok) {
        delete layer;
        return nullptr;
    }
    return layer;
}

// Fills out with count layers, holding one reference each that passes to the caller on success. On
// failure they are released and out is empty, so the caller has nothing to give back.
bool LayerObjectPath::ReadSubLayerRecords(LayerOwner* document, TQInflate* stream, int32_t version, int32_t count,
                                          PathBrushObject* const* brushes, int32_t brushCount,
                                          TQArray<LayerObject*>& out)
{
    // The count is checked against the limit and the bytes left before room is reserved: 1000
    // sub-layers need at least 8000 more bytes.
    bool ok = count >= 0 && count <= kPathSubLayerLimit &&
              static_cast<int64_t>(count) * kMinimumSubLayerRecordBytes <= Remaining(stream) && out.SetSize(-count);
    for (int32_t i = 0; ok && i < count; ++i) {
        LayerObject* layer = nullptr;
        // From version 8 on, each record has a tag and length and can be of several kinds. Up to
        // version 7 a record is a bare path body without tag, length or header.
        if (version > 7) {
            layer = ReadTaggedSubLayer(document, stream, version, brushes, brushCount);
        } else {
            PathObject* path = canvasWidth > 0 && canvasHeight > 0
                                   ? new (std::nothrow) PathObject(document, "", canvasWidth, canvasHeight)
                                   : new (std::nothrow) PathObject(document);
            if (path && !path->ReadPathBody(document, stream, kLayerTagPathObject, version, brushes, brushCount)) {
                delete path;
                path = nullptr;
            }
            layer = path;
        }
        if (!layer) {
            ok = false;
            break;
        }
        out.Add(layer);
        layer->Acquire();
    }
    if (!ok) {
        for (int32_t i = 0; i < out.GetCount(); ++i) out[i]->Release();
        out.Clear();
    }
    return ok;
}

bool LayerObjectPath::ReadBody(LayerOwner* document, TQInflate* stream, uint32_t tag, int32_t version)
{
    if (!stream) return false;
    if (!document) document = owner;
    if (tag == 0) tag = GetTag();
    if (!IsTagOfKind(tag, kLayerTagPath)) return false;
    // The base class expects a raster tag: the top byte of the path tag is kept and the lower
    // three bytes become those of the raster tag.
    const uint32_t rasterTag = (tag & 0xFF000000u) | (kLayerTagDraw & 0x00FFFFFFu);
    if (!LayerObjectDraw::ReadBody(document, stream, rasterTag, version)) return false;
    uint8_t flag = 0;
    int32_t current = -1, count = 0;
    if (!pathrecord::ReadBytes(stream, &flag, 1) || !ReadInt32(stream, current)) return false;
    // The table must live until the records are read, since they resolve their brush ids through
    // its array.
    PathBrushTable table;
    if (!table.Read(document, stream) || !ReadInt32(stream, count)) return false;
    TQArray<LayerObject*> read;
    if (!ReadSubLayerRecords(document, stream, version, count, table.GetBrushes(), table.GetCount(), read))
        return false;
    // The current sub-layer must be one of the list (or none).
    if (current < -1 || current >= read.GetCount()) {
        WriteLog("[LayerObjectPath::ReadBody]現在のサブレイヤーが範囲外\n");
        for (int32_t i = 0; i < read.GetCount(); ++i) read[i]->Release();
        return false;
    }
    // The old sub-layers go only now that all records and the current index have passed. Recount
    // runs last because removing them set the totals to zero.
    RemoveAllSubLayers();
    // The read list's references move over as they are.
    if (!subLayers.Copy(read)) {
        for (int32_t i = 0; i < read.GetCount(); ++i) read[i]->Release();
        return false;
    }
    converted = flag != 0;
    currentSubLayer = current;
    Recount();
    return true;
}

// Adds a block written by WriteSubLayers to the list and returns how many sub-layers came in, 0
// for an empty block, or a negative value on failure.
int32_t LayerObjectPath::ReadSubLayerList(LayerOwner* document, TQInflate* stream, uint32_t tag, int32_t version)
{
    if (!stream) return -1;
    if (!document) document = owner;
    if (tag == 0) tag = GetTag();
    if (!IsTagOfKind(tag, kLayerTagPath)) return -1;
    PathBrushTable table;
    int32_t count = 0;
    if (!table.Read(document, stream) || !ReadInt32(stream, count)) return -1;
    if (count <= 0) return count;
    TQArray<LayerObject*> read;
    if (static_cast<int64_t>(subLayers.GetCount()) + count > kPathSubLayerLimit) return -1;
    if (!ReadSubLayerRecords(document, stream, version, count, table.GetBrushes(), table.GetCount(), read)) return -1;
    // The new list is built beside the old one, so that a refused block
    // changes nothing; the read references move over as they are.
    const int32_t old = subLayers.GetCount();
    const bool hasCurrent = currentSubLayer >= 0 && currentSubLayer < old;
    // The new entries go in before the current one. With A, B, C and current 1, reading X, Y gives
    // A, X, Y, B, C; the index stays 1, so X becomes current. Without a current entry they go to
    // the front and index 0 is made current.
    const int32_t at = hasCurrent ? currentSubLayer : 0;
    TQArray<LayerObject*> merged;
    bool ok = merged.SetSize(-(old + count));
    if (ok) {
        for (int32_t i = 0; i < at; ++i) merged.Add(subLayers[i]);
        for (int32_t i = 0; i < count; ++i) merged.Add(read[i]);
        for (int32_t i = at; i < old; ++i) merged.Add(subLayers[i]);
        ok = subLayers.Copy(merged);
    }
    if (!ok) {
        // Only the layers just read are released: the old ones are still held by subLayers.
        for (int32_t i = 0; i < read.GetCount(); ++i) read[i]->Release();
        return -1;
    }
    if (!hasCurrent) currentSubLayer = at;
    Recount();
    return count;
}

bool LayerObjectPath::ReadSubLayers(TQInflate* stream, int32_t version)
{
    // Tag 0 stands for this layer's own tag. An empty block gives 0 and so counts as success.
    return ReadSubLayerList(owner, stream, 0, version) >= 0;
}
