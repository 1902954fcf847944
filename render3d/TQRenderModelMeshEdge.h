// Mesh edge of the 3D render model: two vertex indexes in order, as a mesh
// lists them (TQRenderModelMeshObject::BuildEdges).
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"

// An edge that the model stores has vertex0 below vertex1; copied as a
// plain value. A default edge holds -1 and -2 (no vertices).
struct TQRenderModelMeshEdge {
    int32_t vertex0;
    int32_t vertex1;

    TQRenderModelMeshEdge() : vertex0(-1), vertex1(-2) {}
    TQRenderModelMeshEdge(int32_t first, int32_t second) : vertex0(first), vertex1(second) {}
};

// Edge arrays keep each stored edge once: AddUnique answers the element
// equal to value (both indexes) when value's first index is below its
// second; any other value (a degenerate edge) is always appended.
template <>
inline int32_t TQArrayBase<TQRenderModelMeshEdge>::AddUnique(const TQRenderModelMeshEdge& value)
{
    if (value.vertex0 < value.vertex1) {
        const int32_t count = GetCount();
        for (int32_t i = 0; i < count; ++i) {
            const TQRenderModelMeshEdge& edge = storage->data[i];
            if (edge.vertex0 == value.vertex0 && edge.vertex1 == value.vertex1) return i;
        }
    }
    return Add(value);
}
