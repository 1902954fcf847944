// What the order and fill role file (DocumentWindowPathOrderFill.cpp)
// shares with the path selection's visibility and fill commands
// (DocumentWindowPathSelectionFill.cpp).
#pragma once

#include <stdint.h>

#include "core/containers/TQArrayObject.h"

class DocumentWindow;
class PathObject;

namespace pathorderfill {

// The listed sub-layers of a layer shown or hidden as one step (undo the
// opposite), recorded under the command's id; 2 when the records or the
// change failed (nothing changed), else 0.
int32_t PushSubLayerVisibility(DocumentWindow& d, int32_t commandId, int32_t layer,
                               const TQArrayObject<int32_t>& list, bool visible);

// A filled path's colours into the colour palette: its fill colour as the
// drawing colour (drawing) or the background colour; a gradient's second
// colour, when it uses one, opaque into the other slot.
void PutFillColours(DocumentWindow& d, const PathObject& path, bool drawing);

} // namespace pathorderfill
