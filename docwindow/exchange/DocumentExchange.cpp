// The document's walks over the image exchange interface
// (DocumentExchange.h).
#include "docwindow/exchange/DocumentExchange.h"

#include <new>
#include <string.h>

#include "core/TQLog.h"
#include "core/io/TQInflate.h"
#include "core/text/TQStringUtil.h"
#include "docwindow/exchange/DocumentExport.h"
#include "docwindow/exchange/PathExchange.h"
#include "document/LayerObject.h"
#include "document/LayerObjectDraw.h"
#include "document/Tq2ImageSaver.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathBrushObject.h"
#include "paths/PathBrushPool.h"
#include "paths/PathLayerFactory.h"
#include "paths/PathObject.h"

namespace {


// What the header gives that lies in its range; the rest keeps the new
// layer's defaults.
void ApplyHeader(LayerObject* layer, const LoaderHeader& h)
{
    // Header values pass only inside their range: a blend mode from 0 to kLayerBlendModeCount - 1,
    // an opacity from 0 to 100. An opacity of 101 or -1 is ignored and does not fail the load.
    if (h.blendMode >= 0 && h.blendMode < kLayerBlendModeCount) layer->blendMode = h.blendMode;
    if (h.opacity >= 0 && h.opacity <= 100) layer->opacity = h.opacity;
    // A negative flag means the loader gave no value, so the layer keeps its own; 0 clears the
    // flag and any positive number sets it.
    if (h.visible >= 0) layer->visible = h.visible != 0;
    if (h.maskWithBelow >= 0) layer->maskWithBelow = h.maskWithBelow != 0;
    if (h.protectOpacity >= 0) layer->protectOpacity = h.protectOpacity != 0;
    if (h.locked >= 0) layer->locked = h.locked != 0;
    if (h.groupId >= 0) {
        if (LayerObjectDraw* raster = dynamic_cast<LayerObjectDraw*>(layer)) raster->groupId = h.groupId;
    }
}

// The header's name as the builder names a layer.
TQString LayerName(const LoaderHeader& h, DocumentBuilder& builder)
{
    TQString name = builder.MakeLayerName(TakeLoaderName(h.name));
    // Callers pass name.data on as a C string, so a name that is empty or cannot be terminated is
    // replaced by an empty literal.
    if (name.IsEmpty() || !name.NullTerminate()) name = TQString("");
    return name;
}

// Reads pixels (layer, subLayer) of the loader's width x height into the
// scratch image and stores those with alpha inside the builder's canvas in
// the raster object: 0, 15 the pixels could not be read, 2 no memory.
int32_t ReadLayerPixels(ImageAccess* loader, int32_t layer, int32_t subLayer, LayerObjectDraw* target,
                        DocumentBuilder& builder, int32_t width, int32_t height)
{
    // The scratch image is shared by every layer of the load, so its content holds only until the
    // next layer is read. The pixels have to be stored in the target before this returns.
    uint32_t* scratch = builder.GetScratch();
    if (!scratch) return 2;
    // Cleared first, so that pixels the loader leaves untouched stay transparent and do not show
    // the layer read before.
    memset(scratch, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (!loader->GetLayerPixel(layer, subLayer, scratch)) return 15;
    int32_t bounds[4];
    GetArgb32AlphaBounds(bounds, scratch, width, height);
    // Only right and bottom need clamping, since the bounds start inside the image. With a loader
    // image 100 wide, a canvas 80 wide and content from 90 to 95, right becomes 80, which is not
    // beyond left, and the layer counts as empty.
    if (bounds[2] > builder.canvasWidth) bounds[2] = builder.canvasWidth;
    if (bounds[3] > builder.canvasHeight) bounds[3] = builder.canvasHeight;
    // A layer without visible pixels is a success: nothing is drawn and the target stays as it was
    // created.
    if (bounds[2] <= bounds[0] || bounds[3] <= bounds[1]) return 0;
    const VMRect content(bounds[0], bounds[1], bounds[2], bounds[3]);
    return target->DrawArgb32(scratch, width, height, content) ? 0 : 2;
}

// A pool brush number of a record: 0 none (-1), 1..count the brush (its
// index); false beyond the pool.
bool TakeBrushNumber(int32_t number, int32_t poolCount, int32_t& index)
{
    // With a pool of 3 brushes, number 0 gives index -1, number 3 gives index 2, and 4 or a
    // negative number is refused. The index is only written on success.
    if (number < 0 || number > poolCount) return false;
    index = number - 1;
    return true;
}

// One sub-layer of a path layer: the object, its pixels and its path data.
int32_t ReadSubLayer(ImageAccess* loader, int32_t i, int32_t j, DocumentBuilder& builder, DocumentLoadInfo& info,
                     LayerObject* pathLayer)
{
    LoaderHeader h(true);
    if (!loader->GetSubLayerInfo(i, j, h.name, &h.blendMode, &h.opacity, &h.visible, &h.maskWithBelow,
                                 &h.protectOpacity, &h.locked, &h.groupId, &h.pointCount, &h.hasPixels)) {
        return 3;
    }
    const TQString name = LayerName(h, builder);
    // The count sizes the path object's point array: bounded first.
    if (h.pointCount > kMaxLoaderPathPoints) {
        WriteLog("[ReadDocumentFromLoader]パスの制御点の数が多すぎます。\n");
        return 15;
    }
    const bool isPath = h.pointCount > 0;
    LayerObject* object = nullptr;
    if (isPath) {
        // A loader can announce points without offering the path calls; this is settled before
        // GetPathCp and GetPathFill are used.
        if (!loader->HasPaths()) return 15;
        const int32_t code = builder.CreatePathObject(name.data, h.pointCount, object);
        if (code > 0) return code;
        if (!object) return 2;
    } else {
        object = new (std::nothrow) LayerObjectDraw(builder.GetOwner(), name.data, info.width, info.height);
        if (!object) return 2;
    }
    ApplyHeader(object, h);

    int32_t code = 0;
    // An object without points exists only as pixels, so its pixels are always read. A path object
    // reads them only when hasPixels is not 0, and otherwise has to be rendered from its points
    // later.
    if (!isPath || h.hasPixels != 0) {
        LayerObjectDraw* raster = dynamic_cast<LayerObjectDraw*>(object);
        code = raster ? ReadLayerPixels(loader, i, j, raster, builder, info.width, info.height) : 15;
    }
    if (code == 0 && isPath) {
        // One path object without stored pixels is enough to set this for the whole load, and
        // nothing here clears it again.
        if (h.hasPixels == 0) info.mustRenderPaths = true;
        for (int32_t k = 0; k < h.pointCount && code == 0; ++k) {
            PathPointInfo point;
            memset(&point, 0, sizeof point);
            int32_t brush = -1;
            // The order of the tests matters: the record is filled, then its values are checked,
            // then its brush number becomes an index, and only then does the builder store it. The
            // record is zeroed for each point, so a brush number the loader leaves out reads as 0,
            // no brush.
            if (!loader->GetPathCp(i, j, k, &point) || !IsPathPointInfoValid(point) ||
                !TakeBrushNumber(point.brush, info.pathBrushCount, brush) ||
                !builder.SetPathPoint(object, k, point, brush)) {
                code = 15;
            }
        }
        if (code == 0) {
            // The fill comes after all the points, because PathDocumentBuilder::SetPathFill also
            // flattens the path and needs the finished point array for it.
            PathFillInfo fill;
            memset(&fill, 0, sizeof fill);
            int32_t brush = -1;
            if (!loader->GetPathFill(i, j, &fill) || !IsPathFillInfoValid(fill) ||
                !TakeBrushNumber(fill.brush, info.pathBrushCount, brush) || !builder.SetPathFill(object, fill, brush)) {
                code = 15;
            }
        }
    }
    // Until the insertion succeeds the object belongs to this function. Any failure from its
    // creation on ends in the delete below, while the path layer itself is left to the caller.
    if (code == 0 && !builder.InsertSubLayer(pathLayer, j, object)) code = 2;
    if (code != 0) delete object;
    return code;
}

// The walk's reader of whole layer records: the builder makes the layer.
class RecordReader : public LayerRecordReader {
public:
    explicit RecordReader(DocumentBuilder& builder) : builder_(builder), layer(nullptr), code(15) {}
    bool ReadLayerRecord(int32_t kind, TQInflate* stream) override
    {
        // A second call during one GetLayerRecord is refused, since it would overwrite the pointer
        // to the first layer and lose it.
        if (layer) return false;
        code = builder_.ReadLayerRecord(kind, stream, layer);
        return code == 0 && layer;
    }

private:
    DocumentBuilder& builder_;

public:
    LayerObject* layer;
    int32_t code;
};

// Layer i of its header: a raster layer, a path layer with its sub-layers,
// or a layer that comes as its whole record.
int32_t ReadLayerOf(ImageAccess* loader, int32_t i, const LoaderHeader& h, DocumentBuilder& builder,
                    DocumentLoadInfo& info)
{
    // The record marker is tested before the count is read as a number. A record brings its own
    // header, so the name and the other values of h are not applied to such a layer.
    if (h.subLayerCount == kImageLayerRecord && loader->HasLayerRecords()) {
        RecordReader reader(builder);
        const bool read = loader->GetLayerRecord(i, &reader);
        LayerObject* layer = reader.layer;
        // The builder's own code is passed on where there is one, so an unknown layer kind stays
        // distinguishable from damaged data. The reader starts at 15, which covers a loader that
        // never calls it; a loader that fails after the layer was made gives 15 too, and the layer
        // is deleted below.
        int32_t code = read && layer ? 0 : (reader.code > 0 ? reader.code : 15);
        if (code == 0 && !builder.AppendLayer(layer)) code = 2;
        if (code != 0 && layer) delete layer;
        return code;
    }
    const TQString name = LayerName(h, builder);
    LayerObject* layer = nullptr;
    int32_t code = 0;
    // A negative count is a plain raster layer, whose pixels are asked for with sub-layer -1. A
    // count of 0 is a path layer with no sub-layers yet.
    if (h.subLayerCount < 0) {
        LayerObjectDraw* raster = new (std::nothrow) LayerObjectDraw(builder.GetOwner(), name.data, info.width,
                                                                     info.height);
        if (!raster) return 2;
        layer = raster;
        ApplyHeader(layer, h);
        code = ReadLayerPixels(loader, i, -1, raster, builder, info.width, info.height);
    } else {
        if (h.subLayerCount > kMaxLoaderSubLayers) {
            WriteLog("[ReadDocumentFromLoader]サブレイヤーの数が多すぎます。\n");
            return 15;
        }
        code = builder.CreatePathLayer(name.data, layer);
        if (code > 0) return code;
        if (!layer) return 2;
        ApplyHeader(layer, h);
        // Sub-layers are read in ascending order, each inserted at its own index j, so the earlier
        // ones are already in place. The first failure ends the loop, and the whole path layer is
        // deleted below.
        for (int32_t j = 0; j < h.subLayerCount && code == 0; ++j) code = ReadSubLayer(loader, i, j, builder, info, layer);
        if (code == 0) info.pathLayerRead = true;
    }
    if (code == 0 && !builder.AppendLayer(layer)) code = 2;
    // The layer goes over to the builder only when AppendLayer succeeds; with any other outcome it
    // is still owned here.
    if (code != 0) delete layer;
    return code;
}

int32_t ReadLayer(ImageAccess* loader, int32_t i, DocumentBuilder& builder, DocumentLoadInfo& info)
{
    LoaderHeader h(false);
    if (!loader->GetLayerInfo(i, h.name, &h.blendMode, &h.opacity, &h.visible, &h.maskWithBelow, &h.protectOpacity,
                              &h.locked, &h.groupId, &h.subLayerCount)) {
        return 3;
    }
    // The header is read apart from the layer, so that ReadLoaderLayer can enter at the same place
    // with a header its caller already has.
    return ReadLayerOf(loader, i, h, builder, info);
}

} // namespace

DocumentBuilder::~DocumentBuilder() {}

void DocumentBuilder::BeginLoad() {}

TQString DocumentBuilder::MakeLayerName(const TQString& loaderName)
{
    // A nameless layer gets the builder's default name, also when TakeLoaderName found nothing
    // usable in the buffer.
    return loaderName.IsEmpty() ? MakeDefaultLayerName() : loaderName;
}

// The base builder takes no paths: this and the path methods below refuse, and the walk turns that
// into code 15 for the whole document. PathDocumentBuilder overrides them.
int32_t DocumentBuilder::AddPathBrush(const PathBrushInfo&)
{
    return 15;
}

int32_t DocumentBuilder::CreatePathLayer(const char*, LayerObject*& out)
{
    out = nullptr;
    return 15;
}

int32_t DocumentBuilder::CreatePathObject(const char*, int32_t, LayerObject*& out)
{
    out = nullptr;
    return 15;
}

bool DocumentBuilder::SetPathPoint(LayerObject*, int32_t, const PathPointInfo&, int32_t)
{
    return false;
}

bool DocumentBuilder::SetPathFill(LayerObject*, const PathFillInfo&, int32_t)
{
    return false;
}

bool DocumentBuilder::InsertSubLayer(LayerObject* pathLayer, int32_t index, LayerObject* subLayer)
{
    if (!pathLayer || !subLayer) return false;
    // The layer's InsertSubLayer answers with a position, so 0 is a success and only a negative
    // result is a failure.
    return pathLayer->InsertSubLayer(index, subLayer) >= 0;
}

int32_t DocumentBuilder::ReadLayerRecord(int32_t kind, TQInflate* stream, LayerObject*& out)
{
    // The out pointer stays null until header and body have both been read, so a caller never
    // receives a half-read layer and has nothing to delete after a failure.
    out = nullptr;
    if (!stream) return 15;
    if (kind == kLayerKindExtended) {
        // An extended layer of a kind the program has (the factory of the
        // extended kinds makes it). The record carries no length, so the
        // layer of a tag it does not know cannot be stepped over: the
        // document is refused with a code of its own.
        bool unknownKind = false;
        LayerObject* layer = CreateLayerObject(kind, GetOwner(), stream, &unknownKind);
        if (!layer) return unknownKind ? kUnknownLayerKindCode : 15;
        // The layer the factory made must really be an extended one before its body is read from
        // the stream.
        if (!layer->IsExtended(false) || !layer->ReadBody(GetOwner(), stream, 0, kLayerDataVersion)) {
            delete layer;
            return 15;
        }
        out = layer;
        return 0;
    }
    // Only these three kinds are read as raster-based records; any other number is refused before
    // anything is taken from the stream.
    if (kind != kLayerKindDraw && kind != kLayerKindText && kind != kLayerKindPath) return 15;
    LayerObject* layer = CreateLayerObjectWithPaths(kind, GetOwner(), stream);
    LayerObjectDraw* raster = layer ? dynamic_cast<LayerObjectDraw*>(layer) : nullptr;
    if (!raster) {
        delete layer;
        return 15;
    }
    // Sized first, so that the body's blocks (and the sub-layers made for
    // it) are kept inside the canvas as they are read.
    raster->SetCanvasSize(canvasWidth, canvasHeight, false);
    if (!raster->ReadBody(GetOwner(), stream, 0, kLayerDataVersion)) {
        delete raster;
        return 15;
    }
    raster->SetCanvasSize(canvasWidth, canvasHeight, true);
    out = raster;
    return 0;
}

// ---------------------------------------------------------------------------
// PathDocumentBuilder

PathDocumentBuilder::~PathDocumentBuilder()
{
    // Gives back the one reference AddPathBrush took for each entry. Brushes that points or fills
    // use must be held by references of their own.
    for (int32_t i = 0; i < brushes_.GetCount(); ++i) brushes_[i]->Release();
    brushes_.Clear();
}

int32_t PathDocumentBuilder::AddPathBrush(const PathBrushInfo& info)
{
    PathBrushObject* brush = new (std::nothrow) PathBrushObject();
    if (!brush) return 2;
    ApplyPathBrushInfo(info, *brush);
    brush->tableId = -1;
    PathDocument* document = GetPathDocument(GetOwner());
    // The path document may hand back another object than the one just made, so only the returned
    // brush is used from here on. Without a document the new brush is used directly.
    PathBrushObject* taken = document ? document->TakeReadBrush(brush) : brush;
    if (!taken) return 2;
    // Each record adds exactly one entry, even if the document returns a brush already listed.
    // Points name brushes by position, so leaving an entry out would shift every later number.
    if (brushes_.Add(taken) < 0) {
        if (taken == brush && !document) delete brush;
        return 2;
    }
    taken->Acquire();
    return 0;
}

int32_t PathDocumentBuilder::CreatePathLayer(const char* name, LayerObject*& out)
{
    out = new (std::nothrow) LayerObjectPath(GetOwner(), name ? name : "", canvasWidth, canvasHeight);
    return out ? 0 : 2;
}

int32_t PathDocumentBuilder::CreatePathObject(const char* name, int32_t pointCount, LayerObject*& out)
{
    out = nullptr;
    if (pointCount < 1 || pointCount > kMaxLoaderPathPoints) return 15;
    PathObject* path = new (std::nothrow) PathObject(GetOwner(), name ? name : "", canvasWidth, canvasHeight);
    if (!path) return 2;
    // The array gets its full size now, since SetPathPoint stores by index and never grows it.
    if (!path->points.SetSize(pointCount)) {
        delete path;
        return 2;
    }
    out = path;
    return 0;
}

bool PathDocumentBuilder::SetPathPoint(LayerObject* layer, int32_t index, const PathPointInfo& point, int32_t brush)
{
    PathObject* path = layer ? dynamic_cast<PathObject*>(layer) : nullptr;
    if (!path || index < 0 || index >= path->points.GetCount()) return false;
    // Index -1 passes this test on purpose: it means no brush and becomes a null pointer below.
    if (brush >= brushes_.GetCount()) return false;
    PathCP& cp = path->points[index].cp;
    if (!ApplyPathPointInfo(point, cp)) return false;
    cp.SetBrush(brush >= 0 ? brushes_[brush] : nullptr);
    cp.SetPressure(nullptr);
    path->points[index].dirty = true;
    return true;
}

bool PathDocumentBuilder::SetPathFill(LayerObject* layer, const PathFillInfo& fill, int32_t brush)
{
    PathObject* path = layer ? dynamic_cast<PathObject*>(layer) : nullptr;
    if (!path || brush >= brushes_.GetCount()) return false;
    if (!ApplyPathFillInfo(fill, *path)) return false;
    path->SetFillBrush(brush >= 0 ? brushes_[brush] : nullptr);
    // Flattening here relies on every point having been set before, the order ReadSubLayer keeps.
    path->Flatten(0.0, true);
    return true;
}

TQString TakeLoaderName(const char* buffer)
{
    if (!buffer) return TQString();
    // The scan stops at the end of the buffer, so a loader that fills it without a closing zero
    // does no harm. The clamp after it may shorten the text further, down to nothing.
    int32_t length = 0;
    while (length < kImageNameBuffer && buffer[length] != 0) ++length;
    length = ClampTextLength60(buffer, length);
    if (length <= 0) return TQString();
    return TQString(buffer, length, 0);
}

bool IsLoaderGridUsable(const ImageGridInfo& grid)
{
    // All conditions must hold together, or the grid is dropped as a whole. The sides run from 4
    // to kDocumentMaxSide, and flags up to 3 cover the two bits MakeDocumentGridInfo sets.
    return grid.cellWidth >= 4 && grid.cellWidth <= kDocumentMaxSide && grid.cellHeight >= 4 &&
           grid.cellHeight <= kDocumentMaxSide && (grid.colour >> 24) == 0x3Fu && grid.flags <= 3u;
}

// Returns 0 on success and otherwise the first positive code met. Layers appended before a failure
// stay with the builder, so the caller has to discard the unfinished document.
int32_t ReadDocumentFromLoader(ImageAccess* loader, DocumentBuilder& builder, DocumentLoadInfo& info)
{
    if (!loader || !loader->IsLoader()) return 3;
    builder.BeginLoad();

    // The result of GetInfo is not trusted either way: the values decide.
    int32_t width = 0, height = 0, layerCount = 0, brushCount = 0;
    ImageGridInfo grid;
    memset(&grid, 0, sizeof grid);
    loader->GetInfo(&width, &height, &layerCount, &info.canvasColour, &grid, &brushCount);
    // Checked before the upper limit and before anything is allocated; a document without layers
    // is refused like one without an area.
    if (width <= 0 || height <= 0 || layerCount <= 0) return 3;
    if (width > kDocumentMaxSide || height > kDocumentMaxSide) return 9;
    info.width = width;
    info.height = height;
    info.layerCount = layerCount;

    // The canvas and its size come before everything else, because layers, path objects and
    // records are all created or clipped to canvasWidth and canvasHeight.
    if (!builder.MakeCanvas(width, height, info.canvasColour, (info.canvasColour >> 24) == 0)) return 2;
    builder.canvasWidth = width;
    builder.canvasHeight = height;
    // An unusable grid does not fail the load; the builder just receives none.
    if (IsLoaderGridUsable(grid)) builder.SetGrid(grid);
    if (!builder.GetScratch()) return 2;

    // Brushes are read before the layers, since each point and fill is checked against the number
    // of brushes already stored. A count of 0 or less means none.
    if (brushCount > 0) {
        if (!loader->HasPaths()) return 3;
        const int32_t code = ReadLoaderPathBrushes(loader, brushCount, builder, info);
        if (code > 0) return code;
    }

    for (int32_t i = 0; i < layerCount; ++i) {
        // Asked before each layer, so that a shortage stops the load before the next layer is
        // allocated.
        const int32_t guard = builder.EnsureMemory(i);
        if (guard > 0) return guard;
        const int32_t code = ReadLayer(loader, i, builder, info);
        if (code > 0) return code;
    }
    return 0;
}

int32_t ReadLoaderPathBrushes(ImageAccess* loader, int32_t brushCount, DocumentBuilder& builder,
                              DocumentLoadInfo& info)
{
    if (brushCount > kMaxLoaderPathBrushes) {
        WriteLog("[ReadDocumentFromLoader]パスブラシの数が多すぎます。\n");
        return 15;
    }
    for (int32_t b = 0; b < brushCount; ++b) {
        PathBrushInfo brush;
        memset(&brush, 0, sizeof brush);
        if (!loader->GetPathBrush(b, &brush)) return 3;
        if (!IsPathBrushInfoValid(brush)) return 15;
        const int32_t code = builder.AddPathBrush(brush);
        if (code > 0) return code;
        // The count follows each stored brush, so it never exceeds what the builder holds, even
        // when a later brush fails.
        info.pathBrushCount = b + 1;
    }
    return 0;
}

int32_t ReadLoaderLayer(ImageAccess* loader, int32_t index, const LoaderHeader& header, DocumentBuilder& builder,
                        DocumentLoadInfo& info)
{
    if (!loader || !builder.GetScratch()) return 2;
    // Canvas size, scratch image, info.width, info.height and any path brushes must be set up
    // beforehand; only the single layer is read here.
    return ReadLayerOf(loader, index, header, builder, info);
}

ImageGridInfo MakeDocumentGridInfo(bool ownGrid, bool gridOn, int32_t cellWidth, int32_t cellHeight,
                                   uint32_t colour)
{
    ImageGridInfo grid;
    grid.cellWidth = cellWidth;
    grid.cellHeight = cellHeight;
    grid.colour = colour;
    // Bit 0 is the own grid, bit 1 the grid being on: both together give 3, only switched on gives
    // 2.
    grid.flags = (ownGrid ? 1u : 0u) | (gridOn ? 2u : 0u);
    return grid;
}

void DrawLayerPixels(LayerObject* layer, uint32_t* image, int32_t width, int32_t height)
{
    if (!image || width < 1 || height < 1) return;
    // Cleared before the null test, so a missing layer gives a fully transparent image and not the
    // scratch content of the previous one.
    memset(image, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (!layer) return;
    const VMRect whole(0, 0, width, height);
    layer->CopyToArgb32(image, whole, &whole, false);
}

namespace {

// A layer's pixels into the scratch image for a saver: false when they
// are paged out and cannot be read back (an empty image would be written
// for them).
bool PrepareLayerPixels(LayerObject* layer, const DocumentSource& source)
{
    if (!layer) return false;
    if (layer->IsPagedOut() && !layer->PageIn(false)) {
        WriteLog("[WriteDocumentToSaver]レイヤーを作業ファイルから読み込めませんでした。\n");
        return false;
    }
    DrawLayerPixels(layer, source.scratch, source.width, source.height);
    return true;
}

// The path brushes of the written paths, numbered from 1 in the order
// first met (a brush's number is its index + 1).
class BrushNumbers {
public:
    ~BrushNumbers()
    {
        for (int32_t i = 0; i < brushes.GetCount(); ++i) brushes[i]->Release();
    }
    // 0 for none or a brush not numbered.
    int32_t NumberOf(const PathBrushObject* brush) const
    {
        if (!brush) return 0;
        for (int32_t i = 0; i < brushes.GetCount(); ++i) {
            if (brushes[i] == brush) return i + 1;
        }
        return 0;
    }
    bool Add(PathBrushObject* brush)
    {
        // No brush and a brush already numbered both count as success, so false means only that
        // the list could not grow. Brushes are compared by pointer: two equal but separate ones
        // get two numbers.
        if (!brush || NumberOf(brush) > 0) return true;
        if (brushes.Add(brush) < 0) return false;
        brush->Acquire();
        return true;
    }
    TQArray<PathBrushObject*> brushes;  // one reference each
};

// The path object whose control points a saver with paths receives: a live
// path object with points, else null (it goes as its pixels).
PathObject* PathDataOf(LayerObject* sub, bool paths)
{
    if (!paths || !sub || !sub->IsPathObject(false)) return nullptr;
    PathObject* path = dynamic_cast<PathObject*>(sub);
    return path && path->points.GetCount() > 0 ? path : nullptr;
}

// How the walk writes a layer.
struct SaveMode {
    // Below 0 keeps the structure, with sub-layers or records; 0 writes each layer as one image; 1
    // or more writes a single image in all.
    int32_t layerMode;
    bool paths;    // path exchange records
    bool records;  // whole layer records
};

// A layer that holds sub-layers, a text layer (its text, placement and
// state have no exchange field) and an extended layer (whose content is no
// pixels at all) travel as their whole records.
bool WritesAsRecord(LayerObject* layer, const SaveMode& mode)
{
    return mode.records &&
           (layer->HoldsSubLayers(true) || layer->IsEditableText(true) || layer->IsExtended(false));
}

bool WritesSubLayers(LayerObject* layer, const SaveMode& mode)
{
    // The record has precedence, so the sub-layer walk serves savers that take no records. In mode
    // 0 a path layer is written as its pixels.
    return mode.layerMode < 0 && !WritesAsRecord(layer, mode) && layer->HoldsSubLayers(false);
}

bool WritePathData(ImageAccess* saver, int32_t index, int32_t k, PathObject* path, const BrushNumbers& numbers)
{
    for (int32_t p = 0; p < path->points.GetCount(); ++p) {
        const PathCP& cp = path->points[p].cp;
        const PathPointInfo point = MakePathPointInfo(cp, numbers.NumberOf(cp.brush));
        if (!saver->SetPathCp(index, k, p, &point)) return false;
    }
    // A fill brush is named only for a tile fill, the same condition under which
    // WriteDocumentToSaver collects it; for other fills the number is 0.
    const PathFillInfo fill =
        MakePathFillInfo(*path, path->fillKind == kPathFillTile ? numbers.NumberOf(path->GetFillBrush()) : 0);
    return saver->SetPathFill(index, k, &fill);
}

bool WriteLayer(ImageAccess* saver, LayerObject* layer, int32_t index, const SaveMode& mode,
                const DocumentSource& source, const BrushNumbers& numbers)
{
    const bool record = WritesAsRecord(layer, mode);
    // Three answers in one field: the record marker, the number of sub-layers, or -1 for a single
    // image, the same three cases ReadLayerOf tells apart.
    const int32_t subLayerCount =
        record ? kImageLayerRecord : (WritesSubLayers(layer, mode) ? layer->GetSubLayerCount() : -1);
    TQString name = layer->GetName();
    if (!name.NullTerminate()) return false;
    if (!saver->SetLayerInfo(index, name.data, layer->blendMode, layer->opacity, layer->visible ? 1 : 0,
                             layer->maskWithBelow ? 1 : 0, layer->protectOpacity ? 1 : 0, layer->locked ? 1 : 0,
                             layer->GetGroupId(), subLayerCount)) {
        return false;
    }
    if (record) {
        // The saver takes a record from the layer itself and not from the scratch image, so the
        // layer's data must be back in memory before SetLayerRecord.
        if (layer->IsPagedOut() && !layer->PageIn(true)) {
            WriteLog("[WriteDocumentToSaver]レイヤーを作業ファイルから読み込めませんでした。\n");
            return false;
        }
        return saver->SetLayerRecord(index, layer);
    }
    if (subLayerCount < 0) {
        return PrepareLayerPixels(layer, source) && saver->SetLayerPixel(index, -1, source.scratch);
    }
    for (int32_t k = 0; k < subLayerCount; ++k) {
        LayerObject* sub = layer->GetSubLayer(k);
        if (!sub) return false;
        TQString subName = sub->GetName();
        if (!subName.NullTerminate()) return false;
        PathObject* path = PathDataOf(sub, mode.paths);
        const int32_t pointCount = path ? path->points.GetCount() : 0;
        // Set by the saver during the call: whether it wants the pixels of a path object besides
        // its points. An object without points is sent as pixels regardless.
        int32_t wantPixels = 0;
        if (!saver->SetSubLayerInfo(index, k, subName.data, sub->blendMode, sub->opacity, sub->visible ? 1 : 0,
                                    sub->maskWithBelow ? 1 : 0, sub->protectOpacity ? 1 : 0, sub->locked ? 1 : 0,
                                    sub->GetGroupId(), pointCount, &wantPixels)) {
            return false;
        }
        if (pointCount < 1 || wantPixels != 0) {
            if (!PrepareLayerPixels(sub, source) || !saver->SetLayerPixel(index, k, source.scratch)) return false;
        }
        // Pixels first, then points and fill, the same order in which ReadSubLayer asks a loader
        // for them.
        if (path && !WritePathData(saver, index, k, path, numbers)) return false;
    }
    return true;
}

} // namespace

bool WriteDocumentToSaver(ImageAccess* saver, const DocumentSource& source, int32_t layerMode, bool keepAlpha,
                          int32_t alphaThreshold, int32_t layerIndex)
{
    if (!saver || !saver->IsSaver()) return false;
    if (!source.layers || !source.composite || !source.scratch || source.width < 1 || source.height < 1) return false;
    const int32_t count = source.layers->GetCount();
    if (count < 1 || layerIndex < -1 || layerIndex >= count) return false;

    SaveMode mode;
    mode.layerMode = layerMode;
    mode.paths = layerMode < 1 && saver->HasPaths();
    mode.records = layerMode < 0 && saver->HasLayerRecords();
    // The brushes of the path objects whose points are written.
    BrushNumbers numbers;
    // A pass ahead of the writing, because SetInfo already needs the brush count. Its conditions
    // must match those of WriteLayer: a brush used there but not collected here would be written
    // as number 0.
    if (mode.paths) {
        for (int32_t i = 0; i < count; ++i) {
            LayerObject* layer = (*source.layers)[i];
            if ((layerIndex >= 0 && i != layerIndex) || !layer || !WritesSubLayers(layer, mode)) continue;
            for (int32_t k = 0; k < layer->GetSubLayerCount(); ++k) {
                PathObject* path = PathDataOf(layer->GetSubLayer(k), true);
                if (!path) continue;
                for (int32_t p = 0; p < path->points.GetCount(); ++p) {
                    if (!numbers.Add(path->points[p].cp.brush)) return false;
                }
                if (path->fillKind == kPathFillTile && !numbers.Add(path->GetFillBrush())) return false;
            }
        }
    }
    const int32_t brushCount = numbers.brushes.GetCount();
    // With 5 layers, layerMode -1 and layerIndex -1 this gives 5; layerIndex 3 gives 1, and that
    // layer is then written as index 0. From layerMode 1 on it is always 1.
    const int32_t written = (layerMode < 1 && layerIndex == -1) ? count : 1;
    if (!saver->SetInfo(source.width, source.height, written, source.canvasColour, &source.grid, brushCount))
        return false;

    // The thumbnail borrows the scratch image, so it is handed over before the first layer
    // overwrites it.
    if (saver->WantsThumbnail()) {
        const int32_t d = GetThumbnailDivisor(source.width, source.height);
        int32_t tw = 0, th = 0;
        ReduceCompositeImage(source.composite, source.width, source.height, source.canvasColour, d, d, &tw, &th,
                             source.scratch);
        if (!saver->SetThumbnail(tw, th, source.scratch)) return false;
    }
    for (int32_t b = 0; b < brushCount; ++b) {
        const PathBrushInfo info = MakePathBrushInfo(*numbers.brushes[b]);
        if (!saver->SetPathBrush(b, &info)) return false;
    }

    // keepAlpha and alphaThreshold play no part in this branch: layers go out with the alpha they
    // have.
    if (layerMode < 1) {
        for (int32_t i = 0; i < count; ++i) {
            if (layerIndex >= 0 && i != layerIndex) continue;
            LayerObject* layer = (*source.layers)[i];
            // An empty entry in the layer list fails the whole save, since the number of layers
            // has already been announced.
            if (!layer || !WriteLayer(saver, layer, layerIndex >= 0 ? 0 : i, mode, source, numbers)) return false;
        }
        return true;
    }

    if (layerIndex < 0) {
        ExportCompositePixels(source.composite, source.width, source.height, source.canvasColour, keepAlpha,
                              alphaThreshold, source.scratch);
    } else {
        if (!PrepareLayerPixels((*source.layers)[layerIndex], source)) return false;
        // A single layer has no canvas behind it, so without keepAlpha it is flattened onto the
        // canvas colour here; for the whole document ExportCompositePixels takes both settings
        // itself.
        if (!keepAlpha) {
            FlattenArgb32Pixels(source.scratch, static_cast<size_t>(source.width) * static_cast<size_t>(source.height),
                                source.canvasColour, false, alphaThreshold);
        }
    }
    return saver->SetLayerPixel(0, -1, source.scratch);
}
