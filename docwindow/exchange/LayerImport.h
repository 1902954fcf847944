// The import walk: the layers of an image source added to an open document
// that keeps its own canvas (layers read from a file, or the layers a layer
// process offers as an image source).
//
// Portable, over a small target interface: the document window inserts the
// layers and records their undo (DocumentWindowImport.cpp); the tests run
// the walk natively with a scripted loader.
//
// The source's canvas may differ from the document's: each layer is read
// into one image of the source's own size (sides up to kDocumentMaxSide)
// and only its pixels inside the document's canvas are kept. A layer with
// no pixels there is skipped. Every value the source reports is checked as
// the document loader checks it (DocumentExchange.h).
#pragma once

#include <stdint.h>

#include "core/text/TQString.h"
#include "document/ImageAccess.h"

class LayerObject;
class LayerOwner;

// What the import walk asks of the document it adds to.
class LayerImportTarget {
public:
    virtual ~LayerImportTarget();

    // The document the new layers belong to.
    virtual LayerOwner* GetOwner() = 0;
    // The default name of a new raster layer (a name the source left empty
    // when there is no title).
    virtual TQString MakeDefaultLayerName() = 0;
    // True when a layer of the document carries the group number.
    virtual bool IsGroupInUse(int32_t group) = 0;
    // Inserts the finished layer as the next imported layer (the walk calls
    // it in the source's order, top first): 0, or the code that ends the
    // import. The target takes its own reference; on a code the walk
    // releases the layer.
    virtual int32_t InsertImported(LayerObject* layer) = 0;
    // True (the default) when layers that hold sub-layers (path layers) and
    // whole layer records are taken as they are; false makes each of them
    // the raster layer of its pixels (an import as sub-layers).
    virtual bool TakesSubLayerHolders();
};

// What the import found.
struct LayerImportResult {
    int32_t sourceWidth;
    int32_t sourceHeight;
    int32_t sourceLayers;
    int32_t inserted;       // layers inserted (also those before a failure)
    bool pathLayerRead;     // a layer with sub-layers was inserted: it is composited from them
    bool mustRenderPaths;   // a path object came without its pixels: the paths are drawn again

    LayerImportResult()
        : sourceWidth(0), sourceHeight(0), sourceLayers(0), inserted(0), pathLayerRead(false),
          mustRenderPaths(false)
    {
    }
};

// Reads every layer of the open source and inserts those with pixels inside
// the canvas of canvasWidth x canvasHeight. title (null or empty: none)
// prefixes the layer names ("title/name", the title alone for an empty
// name, cut to 60 bytes). File groups above 0 get group numbers that no
// layer of the document carries, one per file group; group 0 stays 0.
// Path layers come with their sub-layers, control points and fills (always
// inserted, as the document loader reads them), their path brushes joining
// the document's pool first; layer records come whole.
// 0, or the code: 3 not a loader, a refused Get call, a size or count not
// above 0, or a value out of range; 9 a side of the source beyond 5120; 2
// no memory; 14 no layer had pixels inside the canvas; or the target's
// code. On a code the layers inserted so far stay with the target (its
// caller takes them out again).
int32_t ImportLayersFromSource(ImageAccess* loader, const char* title, int32_t canvasWidth, int32_t canvasHeight,
                               LayerImportTarget& target, LayerImportResult& result);

// The name of an imported layer: "title/name", the title alone for an empty
// name, the name alone without a title; cut to 60 bytes (59 when byte 59
// starts a double-byte character). Empty when both are empty.
TQString MakeImportedLayerName(const TQString& title, const TQString& name);
