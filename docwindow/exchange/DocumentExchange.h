// The document's two walks over the image exchange interface
// (document/ImageAccess.h): building a document from what a loader reports,
// and writing a document, or one of its layers, to a saver.
//
// Portable, over plain document state: the document window runs them with
// its own canvas, layers and buffers (DocumentWindowFile.cpp); the tests
// and the benchmark run them natively.
//
// A loader is outside input, a plug-in's as much as a file's: every value
// it reports is checked before it is used. Names are taken up to the
// 60-byte limit whether or not the loader ended them; counts of sub-layers,
// path brushes and control points are bounded before anything is sized by
// them; records of path brushes, control points and fills are checked
// against their ranges.
//
// A source or sink with whole layer records (the native document) takes a
// layer that holds sub-layers as its stored record, which keeps its paths
// exactly, and so an extended layer (a camera layer keeps its cameras);
// every other one gets the path exchange records: the brushes the written
// paths use, numbered from 1 in the order first met, each path object's
// control points and fill, and an extended layer as the empty raster
// layer of its pixels.
#pragma once

#include <stdint.h>
#include <string.h>

#include "core/containers/TQArray.h"
#include "core/text/TQString.h"
#include "document/ImageAccess.h"
#include "raster/pixels/TQColor64.h"

class LayerObject;
class LayerOwner;
class PathBrushObject;
class TQInflate;

// Largest canvas side a document takes from a loader.
const int32_t kDocumentMaxSide = 5120;
// Bounds on what one loader may report: path brushes of a document,
// sub-layers of one layer, control points of one path object.
const int32_t kMaxLoaderPathBrushes = 4096;
const int32_t kMaxLoaderSubLayers = 4096;
const int32_t kMaxLoaderPathPoints = 1 << 20;
// The result code of a document holding an extended layer of a kind this
// program does not make (the shell's error table says so, naming the file).
const int32_t kUnknownLayerKindCode = 19;

// The name in a loader's 64-byte buffer: at most 60 bytes (59 when byte 59
// starts a double-byte character), up to the first zero byte if there is
// one before; the buffer need not be terminated.
TQString TakeLoaderName(const char* buffer);

// What the load walk asks of the document it builds. Calls come in the
// walk's order: BeginLoad and MakeCanvas once, then per layer EnsureMemory, the layer's
// objects and AppendLayer.
class DocumentBuilder {
public:
    virtual ~DocumentBuilder();

    // Once the loader was accepted, before anything is read: the document
    // is emptied.
    virtual void BeginLoad();
    // The canvas of width x height in the colour (transparent: alpha 0) and
    // an empty layer list; false when it cannot be allocated.
    virtual bool MakeCanvas(int32_t width, int32_t height, uint32_t colour, bool transparent) = 0;
    // The loader's grid, already checked.
    virtual void SetGrid(const ImageGridInfo& grid) = 0;
    // The memory guard before a layer is read (layersRead layers are held):
    // 0, or the code that ends the load.
    virtual int32_t EnsureMemory(int32_t layersRead) = 0;
    // The default name of a new raster layer.
    virtual TQString MakeDefaultLayerName() = 0;
    // The name of a layer or sub-layer from the loader's name (checked and
    // cut already): that name, or the default name when it is empty.
    virtual TQString MakeLayerName(const TQString& loaderName);
    // The document the layers belong to.
    virtual LayerOwner* GetOwner() = 0;
    // An ARGB32 image of the loader's size the walk uses as scratch (after
    // MakeCanvas). Pixels outside canvasWidth x canvasHeight are not kept.
    virtual uint32_t* GetScratch() = 0;
    // Appends a finished layer at the bottom of the list, taking one
    // reference; false when the list cannot grow.
    virtual bool AppendLayer(LayerObject* layer) = 0;

    // The path kinds. Each answers 0 with the new object, or a code: 2 no
    // memory, 15 when the document cannot hold the kind.
    // A path brush from a checked record, appended to the pool.
    virtual int32_t AddPathBrush(const PathBrushInfo& brush);
    // An empty layer that holds sub-layers (a path layer) of the canvas size.
    virtual int32_t CreatePathLayer(const char* name, LayerObject*& out);
    // A path object of pointCount control points (1..kMaxLoaderPathPoints).
    virtual int32_t CreatePathObject(const char* name, int32_t pointCount, LayerObject*& out);
    // Point index of the path object from a checked record; brush is the
    // index of its pool brush or -1. False refuses the record (15).
    virtual bool SetPathPoint(LayerObject* path, int32_t index, const PathPointInfo& point, int32_t brush);
    // The fill of the path object, then its geometry brought up to date.
    virtual bool SetPathFill(LayerObject* path, const PathFillInfo& fill, int32_t brush);
    // Inserts the finished sub-layer at index of the path layer (one
    // reference taken); false when the list cannot grow.
    virtual bool InsertSubLayer(LayerObject* pathLayer, int32_t index, LayerObject* subLayer);
    // A whole layer record of the kind code at the stream's position: a
    // raster, text or path layer of the canvas size read from it (its
    // pixels kept inside the canvas), or an extended layer of a kind the
    // installed factory makes (document/LayerObject.h). 0 with the new
    // layer (no reference taken), 15 for another kind or a record refused,
    // kUnknownLayerKindCode for an extended layer of a kind no installed
    // factory makes, 2 no memory.
    virtual int32_t ReadLayerRecord(int32_t kind, TQInflate* stream, LayerObject*& out);

    // The canvas size, set by the walk once the canvas was made.
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
};

// A builder of the path model's own kinds: path layers and path objects of
// the owner, path brushes joined to the owner's pool (when it is a path
// document, paths/PathBrushPool.h) with their images looked up there. The
// document window's builder derives from it.
class PathDocumentBuilder : public DocumentBuilder {
public:
    ~PathDocumentBuilder() override;

    int32_t AddPathBrush(const PathBrushInfo& brush) override;
    int32_t CreatePathLayer(const char* name, LayerObject*& out) override;
    int32_t CreatePathObject(const char* name, int32_t pointCount, LayerObject*& out) override;
    bool SetPathPoint(LayerObject* path, int32_t index, const PathPointInfo& point, int32_t brush) override;
    bool SetPathFill(LayerObject* path, const PathFillInfo& fill, int32_t brush) override;

private:
    TQArray<PathBrushObject*> brushes_;  // the loader's brushes in order, one reference each
};

// A layer or sub-layer header as a Get call fills it.
struct LoaderHeader {
    char name[kImageNameBuffer];
    int32_t blendMode;
    int32_t opacity;
    int32_t visible;
    int32_t maskWithBelow;
    int32_t protectOpacity;
    int32_t locked;
    int32_t groupId;
    int32_t subLayerCount;
    int32_t pointCount;
    int32_t hasPixels;

    // Name zeroed, every integer -1 (the sub-layer's point count and
    // has-pixels flag 0).
    explicit LoaderHeader(bool subLayer)
        : blendMode(-1), opacity(-1), visible(-1), maskWithBelow(-1), protectOpacity(-1), locked(-1), groupId(-1),
          subLayerCount(-1), pointCount(subLayer ? 0 : -1), hasPixels(subLayer ? 0 : -1)
    {
        memset(name, 0, sizeof name);
    }
};

// What a load found besides the layers.
struct DocumentLoadInfo {
    uint32_t canvasColour;  // in: the document's value; out: the loader's
    int32_t width;
    int32_t height;
    int32_t layerCount;
    int32_t pathBrushCount;
    bool pathLayerRead;     // at least one layer holds sub-layers
    bool mustRenderPaths;   // a path object came without its pixels

    DocumentLoadInfo()
        : canvasColour(0x00FFFFFFu), width(0), height(0), layerCount(0), pathBrushCount(0), pathLayerRead(false),
          mustRenderPaths(false)
    {
    }
};

// True when every field of the loader's grid lies in its range (sides
// 4..5120, colour alpha 0x3F, flags 0..3).
bool IsLoaderGridUsable(const ImageGridInfo& grid);

// The loader's walk up to the last layer: IsLoader, GetInfo (sides 1..5120
// and a layer count above 0), the canvas, the grid, the path brushes, then
// every layer with its sub-layers, control points and fills. 0, or the
// code: 3 not a loader, a size or count of 0 or a refused Get call; 9 a
// side beyond 5120; 2 no memory; 15 a layer or path whose data is invalid,
// a count beyond its bound, or pixels that could not be read; or the
// memory guard's code. On a code the document holds what was built so far
// (the caller clears it). The loader must be open; the caller closes it.
int32_t ReadDocumentFromLoader(ImageAccess* loader, DocumentBuilder& builder, DocumentLoadInfo& info);
// Parts of the walk for a caller that keeps its own canvas (the layer
// import): the loader's brushCount path brushes into the builder's pool
// (info.pathBrushCount counts those read), and layer index with its
// sub-layers, control points and fills (its header read already: a source
// hands each entry once), handed to AppendLayer. The codes
// and checks are the walk's; info.width and info.height give the loader's
// size (the scratch image's).
int32_t ReadLoaderPathBrushes(ImageAccess* loader, int32_t brushCount, DocumentBuilder& builder,
                              DocumentLoadInfo& info);
int32_t ReadLoaderLayer(ImageAccess* loader, int32_t index, const LoaderHeader& header, DocumentBuilder& builder,
                        DocumentLoadInfo& info);

// The document as the save walk reads it.
struct DocumentSource {
    int32_t width;
    int32_t height;
    uint32_t canvasColour;
    ImageGridInfo grid;
    const TQArray<LayerObject*>* layers;  // index 0 the top layer
    const TQColor64* composite;           // width x height
    uint32_t* scratch;                    // width x height words

    DocumentSource() : width(0), height(0), canvasColour(0), grid(), layers(nullptr), composite(nullptr), scratch(nullptr) {}
};

// The grid block a document with its own grid settings sends.
ImageGridInfo MakeDocumentGridInfo(bool ownGrid, bool gridOn, int32_t cellWidth, int32_t cellHeight,
                                   uint32_t colour);

// The saver's walk: IsSaver, HasPaths (layer modes), SetInfo, the
// thumbnail when wanted, the path brushes, then the layers (layerMode 0:
// every layer's own pixels; below 0: with their sub-layers, a layer that
// holds sub-layers as its whole record where the saver takes records) or, with
// layerMode 1 or more, one merged image (the composite flattened or not by
// keepAlpha and alphaThreshold; one layer's pixels with layerIndex >= 0).
// layerIndex -1 writes the whole document, else only that layer, as layer
// 0. False at the first refused call or for a source that cannot be
// written; the caller finishes the saver.
bool WriteDocumentToSaver(ImageAccess* saver, const DocumentSource& source, int32_t layerMode, bool keepAlpha,
                          int32_t alphaThreshold, int32_t layerIndex);

// A layer's own pixels as a canvas-sized ARGB32 image (cleared first,
// copied without blending, blend mode and opacity not applied).
void DrawLayerPixels(LayerObject* layer, uint32_t* image, int32_t width, int32_t height);
