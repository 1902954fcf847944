// Shared helpers of the image and layer process files
// (DocumentWindowProcess.cpp, DocumentWindowLayerProcess.cpp): the vector
// content of text and path sub-layers follows a process's position
// correction instead of taking the process's pixels.
#pragma once

#include <stdint.h>

class DocumentWindow;
class LayerObjectText;
class PathObject;

namespace processgeometry {

// Maps one canvas point in place; false when the process cannot map it.
typedef bool (*LocatePoint)(void* context, double* x, double* y);

// The brush factor of a process's scale: the square root of the product of
// the absolute factors (1 when that is below 1e-6); rescale says whether
// brushes change (the factor differs from 1 by at least 1e-6).
double BrushFactor(double horizontal, double vertical, bool& rescale);

// The four corners of the text's transform region mapped; all mapped (to
// numbers within the path coordinate limit): they are stored and true;
// otherwise the text is left as it was and false.
bool MapTextCorners(LayerObjectText* text, LocatePoint locate, void* context);

// Every control point's anchor and handles and, for a gradient fill, the
// gradient's two ends mapped. All mapped: stored (as floats), the points
// made dirty and, with rescale, each point's brush replaced by the
// document's resized brush and a shape-4 gradient's offset and scale
// multiplied and divided by the factor; true. Any point that does not map:
// the path is left exactly as it was and false (the caller turns it into
// drawing).
bool MapPathObject(DocumentWindow& d, PathObject* path, LocatePoint locate, void* context, double factor,
                   bool rescale);

} // namespace processgeometry
