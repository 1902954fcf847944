// The path exchange records (document/ImageAccess.h) to and from the path
// model: a path brush, a control point and a path object's fill, copied one
// to one in their stored order.
//
// PathPointInfo: values 0..5 the anchor, previous and next handle (x, y as
// float bits), 6 the seed, 7 the colour; kinds the handle type and the four
// taper bytes; flags straight and hidden; brush the point's brush number.
// PathFillInfo: fields 0 fill kind, 1 fill area, 2 fill seed, 3 fill
// colour, 4 gradient type, 5..8 the gradient line (float bits), 9 shape
// offset, 10 shape scale (float bits), 11 start opacity, 12 back colour, 13
// end opacity, 14 reverse; brush the tile fill's brush number.
//
// The readers take records that passed the range checks of ImageAccess.h;
// a coordinate that is not a number or lies beyond the path coordinate
// limit is refused here as well.
#pragma once

#include <stdint.h>

#include "document/ImageAccess.h"

class BrushObject;
class PathBrushObject;
class PathCP;
class PathObject;

PathBrushInfo MakePathBrushInfo(const BrushObject& brush);
// The record's settings into brush (name, images and the extra words are
// left as they are).
void ApplyPathBrushInfo(const PathBrushInfo& info, BrushObject& brush);

// brushNumber: the number the point's brush was given (0 none).
PathPointInfo MakePathPointInfo(const PathCP& point, int32_t brushNumber);
// False for a coordinate the path model refuses; the point is then left
// as it was.
bool ApplyPathPointInfo(const PathPointInfo& info, PathCP& point);

PathFillInfo MakePathFillInfo(const PathObject& path, int32_t brushNumber);
// False for a gradient value the path model refuses (nothing changed);
// the fill brush is the caller's.
bool ApplyPathFillInfo(const PathFillInfo& info, PathObject& path);
