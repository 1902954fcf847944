// The layer factory over every kind the document model and the vector
// paths know: the path layer (kind 4) and the path object (kind 5) here,
// every other kind through the document model's CreateLayerObject.
#pragma once

#include <stdint.h>

class LayerObject;
class LayerOwner;
class TQInflate;

// CreateLayerObject (document/LayerObject.h) with the path kinds: the
// kind's empty layer with its stored header read (data version 14) from
// the stream; the caller reads the body (ReadBody (document, stream, 0,
// 14)). Null for an unknown kind, a short read or a refused header (the
// half-built layer is deleted).
LayerObject* CreateLayerObjectWithPaths(int32_t kind, LayerOwner* document, TQInflate* stream);
