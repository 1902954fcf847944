// LayerObjectPath: the path layer (layer kind 4, tag "Lpt2").
//
// A raster layer whose own blocks hold the composite of its visible
// sub-layers (rebuilt by the document after every change), and an ordered
// list of sub-layers: path objects (PathObject.h) and, beside them, raster
// and text sub-layers; index 0 is on top. One sub-layer is current (-1:
// none). The layer keeps the total number of control points and of
// selected points of its path objects, which the Path menu's enable tests
// read. Converted to drawing, it answers as a plain drawing, keeps its
// pixels as they are and keeps its sub-layers (in memory and in its body)
// so that it can be turned back.
//
// The sub-layer list never holds a null entry: every insertion of null is
// refused, an index past the end appends, and the readers refuse what they
// cannot make.
//
// Body record (after the stored layer header, little-endian):
//   the raster body (LayerObjectDraw.h); uint8 converted; int32 current
//   sub-layer (-1, or an index of the list); the brush table; int32
//   sub-layer count m; m sub-layer records: above version 7 tagged records
//   (int32 tag, int32 length n, then n bytes: the sub-layer's stored header
//   and body), up to version 7 untagged path object bodies.
// Brush table: int32 count c, int32 brush record version v (written 14),
// then c brush records (BrushObject.h); up to version 4 each is followed
// by int32 seed, int32 colour, int32 (ignored), int32 0..100, uint8 0/1,
// uint8 0/1. The table holds every brush of the unconverted path objects'
// points and tile fills once, in the order first met; the records name
// them by 1-based position.
// The clipboard's path objects (kind 5) are the brush table, int32 count
// and the tagged records of the chosen sub-layers (WriteSubLayers).
//
// Reading: every count (brushes, sub-layers, points) is checked against
// what the stream still holds before anything is sized by it; a record's
// length must lie within the rest of the stream and match the bytes its
// kind consumed; a stored current sub-layer outside the list read refuses
// the body. Brushes read join the document's pool (PathBrushPool.h): an
// equal pooled brush takes the place of the one read; a new pattern or
// tile brush takes its image from the document's look-up, and without one
// becomes round (a pattern brush at size 16) with the document's
// missing-texture flag set.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "document/LayerObjectDraw.h"
#include "raster/geometry/TQVector.h"

class PathBrushObject;
class PathObject;
class PathSelectStatus;
class TQMemoryFile;

// Bounds on what one record may hold.
const int32_t kPathBrushTableLimit = 65536;
const int32_t kPathSubLayerLimit = 65536;

class LayerObjectPath : public LayerObjectDraw {
public:
    // An empty path layer (the factory).
    explicit LayerObjectPath(LayerOwner* document);
    // A path layer with name and canvas size: not converted, no sub-layers,
    // none current.
    LayerObjectPath(LayerOwner* document, const char* name, int32_t width, int32_t height);
    // Removes every sub-layer, deletes the work files, frees the blocks.
    ~LayerObjectPath() override;

    // --- LayerObject ------------------------------------------------------
    void ReleaseResources() override;
    uint32_t GetTag() const override;
    int32_t GetKind() const override;
    // "%s【描画】" converted, else "%s【パス】".
    void GetDisplayName(TQString& out) const override;
    // A new path layer of the same document and name, then CopyTo.
    LayerObject* CloneResized(bool copyPixels, bool copySubLayers, bool subLayerFlag, int32_t width,
                              int32_t height) override;
    // includeConverted or not converted (both).
    bool IsPathLayer(bool includeConverted) override;
    bool HoldsSubLayers(bool includeConverted) override;
    int32_t GetSubLayerCount() override;
    // A negative index: the current sub-layer. Null outside the list.
    LayerObject* GetSubLayer(int32_t index) override;
    // Replaces the entry at index (0 .. count; count appends). Null, or an
    // index outside that range, changes nothing.
    void ReplaceSubLayer(int32_t index, LayerObject* layer) override;
    // Inserts layer (a reference taken) at index, the following entries
    // moving up; a negative index means the current sub-layer, or the end
    // without one; an index past the end appends. The index used, or -1
    // (null layer, list cannot grow). Without a current sub-layer the new
    // one becomes current.
    int32_t InsertSubLayer(int32_t index, LayerObject* layer) override;
    // Removes the entry (negative: the current one); the current index
    // follows. False for none.
    bool RemoveSubLayer(int32_t index) override;
    int32_t GetCurrentSubLayer() override;
    void SetCurrentSubLayer(int32_t index) override;
    bool ReadBody(LayerOwner* document, TQInflate* stream, uint32_t tag, int32_t version) override;
    bool WriteBody(TQFile* file) override;
    // Only once converted to drawing.
    bool SupportsProtectOpacity() override;
    // ReadSubLayerList with the layer's owner and tag: true unless it was
    // refused.
    bool ReadSubLayers(TQInflate* stream, int32_t version) override;

    // --- LayerObjectDraw --------------------------------------------------
    // The raster size change, then the same on every raster-kind sub-layer.
    void SetCanvasSize(int32_t width, int32_t height, bool drawBlocks) override;
    // Every raster-kind sub-layer, then the own blocks.
    int32_t Offset(int32_t dx, int32_t dy) override;
    // The raster copy (with its sub-layer options); into a path layer also
    // converted and the current sub-layer.
    bool CopyTo(LayerObjectDraw* target, bool copyBlocks, bool copySubLayers, bool subLayerFlag, int32_t newWidth,
                int32_t newHeight) override;

    // --- Path layer -------------------------------------------------------
    // The listed sub-layers only: their brush table, int32 count and their
    // tagged records. False for an index outside the list.
    bool WriteSubLayers(TQFile* file, const TQArray<int32_t>* indexes) override;
    // Reads a sub-layer list (WriteSubLayers' form) and inserts it at the
    // current sub-layer (0 without one, which becomes current), each after
    // the one before. The number read (0 or less: nothing inserted), or -1
    // when the data is refused (nothing inserted then either).
    int32_t ReadSubLayerList(LayerOwner* document, TQInflate* stream, uint32_t tag, int32_t version);

    // The sub-layer is a path object not converted (negative: current).
    virtual bool IsSubLayerPath(int32_t index);
    // Drops every entry's reference and empties the list.
    virtual void RemoveAllSubLayers();
    // Becomes a copy of other, sharing its sub-layers.
    virtual void Assign(LayerObjectPath* other);
    // The path object at a non-negative index, when it is not converted
    // and, unless includeHidden, visible; else null.
    virtual PathObject* GetPathObject(int32_t index, bool includeHidden);
    // The first path object from index 0 that the point hits (PathObject::
    // HitTest); its sub-layer index goes into out. A hidden layer hits
    // nothing.
    virtual bool HitTest(const TQVector2Dbl& point, double tolerance, PathSelectStatus* out, bool closedOnly,
                         bool acceptPixels, bool testAnchors, bool skipSelected, int32_t exclusionSubLayer,
                         int32_t excludedPoint, int32_t excludedSegment, int32_t start, bool wrap);
    // selectedCount := 0 and every path object deselects its points; the
    // sub-layer count.
    virtual int32_t DeselectAll();
    // pointCount and selectedCount as the sums over the path objects.
    virtual int32_t Recount();
    virtual void AddCounts(int32_t index, bool recount);
    virtual void SubtractCounts(int32_t index);

    bool converted;
    int32_t pointCount;
    int32_t selectedCount;
    int32_t currentSubLayer;
    TQArray<LayerObject*> subLayers;  // one reference each, never null

private:
    // Reads m sub-layer records into out (references taken); false when
    // any is refused (what was read is released).
    bool ReadSubLayerRecords(LayerOwner* document, TQInflate* stream, int32_t version, int32_t count,
                             PathBrushObject* const* brushes, int32_t brushCount, TQArray<LayerObject*>& out);
    LayerObject* ReadTaggedSubLayer(LayerOwner* document, TQInflate* stream, int32_t version,
                                    PathBrushObject* const* brushes, int32_t brushCount);
    // The tagged record of one sub-layer; false when it cannot be written.
    bool WriteTaggedSubLayer(TQFile* file, LayerObject* layer);
};

// The path brush table: written from the path objects of a sub-layer list,
// read into brushes joined to a document's pool.
class PathBrushTable {
public:
    PathBrushTable() {}
    // Releases the brushes.
    ~PathBrushTable();

    PathBrushTable(const PathBrushTable&) = delete;
    PathBrushTable& operator=(const PathBrushTable&) = delete;

    // Every brush of the unconverted path objects among the layers (hidden
    // ones included): the points' brushes in order, then a tile fill's; each
    // brush once, its table id set to its 1-based position. False when the
    // table cannot grow.
    bool Build(LayerObject* const* layers, int32_t count);
    // The count, the record version and the records.
    bool Write(TQFile* file) const;
    // Reads a table; brushes join the document's pool (see the top). False
    // when the data is refused.
    bool Read(LayerOwner* document, TQInflate* stream);

    int32_t GetCount() const { return brushes.GetCount(); }
    PathBrushObject* const* GetBrushes() const { return brushes.GetData(); }

    TQArray<PathBrushObject*> brushes;  // one reference each
};
