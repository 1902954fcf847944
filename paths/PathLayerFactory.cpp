// The layer factory with the path kinds (PathLayerFactory.h).
#include "paths/PathLayerFactory.h"

#include <new>

#include "document/LayerObject.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"

// Allocates the two path kinds itself, without throwing, and forwards any other kind to
// CreateLayerObject with the same arguments. A null stream is refused before either route is
// taken. Once a header read succeeds, the caller owns the layer.
LayerObject* CreateLayerObjectWithPaths(int32_t kind, LayerOwner* document, TQInflate* stream)
{
    if (!stream) return nullptr;
    LayerObject* layer = nullptr;
    if (kind == kLayerKindPath) {
        layer = new (std::nothrow) LayerObjectPath(document);
    } else if (kind == kLayerKindPathObject) {
        layer = new (std::nothrow) PathObject(document);
    } else {
        return CreateLayerObject(kind, document, stream);
    }
    if (!layer) return nullptr;
    if (!layer->ReadHeader(stream, kLayerDataVersion)) {
        delete layer;
        return nullptr;
    }
    return layer;
}
