// PathBrushObject: the shared brush of path strokes and tile fills.
//
// A brush record (BrushObject) that many control points and path objects
// share: it is reference-counted like every TQObject and released, never
// deleted while held. Besides the brush settings it carries two words that
// take part in its equality, the seed and the colour (0 for the brushes the
// program makes; old records carry values in them), and a third that does
// not, the table id: the brush's 1-based position in the brush table of the
// path data being written (set by the writers, -1 after reading, 0 for a
// new brush).
//
// The document keeps the brushes of its paths in its path-brush pool
// (PathBrushPool.h), one per distinct setting.
#pragma once

#include <stdint.h>

#include "document/BrushObject.h"

class PathBrushObject : public BrushObject {
public:
    // The BrushObject defaults; seed, colour and table id as given.
    PathBrushObject() : seed(0), colour(0), tableId(0) {}
    // A copy of the brush settings (images shared); seed, colour and table
    // id 0.
    explicit PathBrushObject(const BrushObject& brush) : BrushObject(brush), seed(0), colour(0), tableId(0) {}
    // Settings, seed and colour copied; table id 0.
    PathBrushObject(const PathBrushObject& other)
        : BrushObject(other), seed(other.seed), colour(other.colour), tableId(0)
    {
    }
    PathBrushObject& operator=(const PathBrushObject&) = delete;

    // BrushObject::IsEqual and the same seed and colour (the table id is not
    // compared): the equality of pooled brushes.
    bool IsPoolEqual(const PathBrushObject& other) const
    {
        return seed == other.seed && colour == other.colour && IsEqual(other);
    }

    int32_t seed;
    int32_t colour;
    int32_t tableId;
};
