// PathBrushPool: sharing, clean-up and resizing of a document's path
// brushes (PathBrushPool.h).
#include "paths/PathBrushPool.h"

#include "raster/bitmap/TQBitmapObject.h"

#include <math.h>

#include <new>

PathBrushPool::~PathBrushPool()
{
    Clear();
}

// Each slot is emptied before its reference is dropped, so the list never points at a brush that
// the release may just have destroyed. Brushes held elsewhere live on.
void PathBrushPool::Clear()
{
    const int32_t count = brushes.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        PathBrushObject* brush = brushes[i];
        brushes[i] = nullptr;
        if (brush) brush->Release();
    }
    brushes.Clear();
}

// Compares addresses, not settings: an equal but separate brush is not found.
bool PathBrushPool::Contains(const PathBrushObject* brush) const
{
    if (!brush) return false;
    const int32_t count = brushes.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        if (brushes[i] == brush) return true;
    }
    return false;
}

// The first equal entry in pool order wins. The except argument is matched by address, so a brush
// already pooled does not find itself.
PathBrushObject* PathBrushPool::FindEqual(const PathBrushObject& brush, const PathBrushObject* except) const
{
    const int32_t count = brushes.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        PathBrushObject* pooled = brushes[i];
        if (pooled && pooled != except && pooled->IsPoolEqual(brush)) return pooled;
    }
    return nullptr;
}

// Also the pool's clean-up. Null counts as success here, while Append refuses it. Finding the
// brush ends the scan at once, leaving entries at lower indexes unchecked.
bool PathBrushPool::Add(PathBrushObject* brush)
{
    if (!brush) return true;
    // Runs from the end so that RemoveAt shifts only entries already visited.
    for (int32_t i = brushes.GetCount() - 1; i >= 0; --i) {
        PathBrushObject* pooled = brushes[i];
        if (pooled == brush) return true;
        // Held by the pool alone: nothing uses it any more.
        if (!pooled || pooled->GetRefCount() == 1) {
            brushes.RemoveAt(i, 1);
            if (pooled) pooled->Release();
        }
    }
    return Append(brush);
}

bool PathBrushPool::Append(PathBrushObject* brush)
{
    if (!brush) return false;
    // The reference is taken only once the list has grown, so a failure leaves the count as it
    // was.
    if (brushes.Add(brush) < 0) return false;
    brush->Acquire();
    return true;
}

// The result carries one reference for the caller. An unowned duplicate is deleted, so the caller
// must go on with the returned pointer, not the one passed in.
PathBrushObject* PathBrushPool::Share(PathBrushObject* made, bool pool)
{
    if (!made) return nullptr;
    PathBrushObject* pooled = FindEqual(*made, made);
    if (pooled) {
        if (made->GetRefCount() <= 0) delete made;
        pooled->Acquire();
        return pooled;
    }
    // The caller's reference first, so that the pool's clean-up scan never
    // takes the new brush for one that only the pool holds.
    made->Acquire();
    if (pool) Add(made);
    return made;
}

namespace {

float ClampSize(double value, double low, double high)
{
    if (!(value >= low)) value = low;  // NaN too
    if (value > high) value = high;
    return static_cast<float>(value);
}

} // namespace

// The delta is added before scaling: size 10, delta 2, factor 1.5 gives 18. Round size 1 with
// delta -1 gives 0 and is raised to 0.2. The result carries a reference for the caller, and is
// null only for a null brush or failed allocation.
PathBrushObject* PathBrushPool::Resize(int32_t delta, double factor, PathBrushObject* brush)
{
    if (!brush) return nullptr;
    const bool pattern = brush->tipType == kBrushTipPattern;
    const double upper = pattern ? kPathBrushPatternMaxSize : kPathBrushMaxSize;
    const double lower = pattern ? 1.0 : 0.2;
    const float minSize = ClampSize((static_cast<double>(brush->minSize) + delta) * factor, 0.0, upper);
    const float size = ClampSize((static_cast<double>(brush->size) + delta) * factor, lower, upper);
    if (fabsf(minSize - brush->minSize) < 0.0001f && fabsf(size - brush->size) < 0.0001f) {
        brush->Acquire();
        return brush;
    }
    // The new sizes are tried on a copy: the shared brush itself never
    // changes, not even for the search.
    PathBrushObject* resized = new (std::nothrow) PathBrushObject(*brush);
    if (!resized) return nullptr;
    resized->minSize = minSize;
    resized->size = size;
    resized->maxDensityCache = -1;
    PathBrushObject* pooled = FindEqual(*resized, brush);
    if (pooled) {
        delete resized;
        pooled->Acquire();
        return pooled;
    }
    resized->Acquire();
    // Outside the pool when the list cannot grow: the caller still holds it.
    Append(resized);
    return resized;
}

PathDocument::~PathDocument() {}

TQBitmapObject* PathDocument::FindPathPattern(uint32_t)
{
    return nullptr;
}

// Unlike Share, this returns a pointer without a reference for the caller; one who keeps it must
// acquire it before a later Add drops it as held by the pool alone.
PathBrushObject* PathDocument::TakeReadBrush(PathBrushObject* read)
{
    if (!read) return nullptr;
    PathBrushObject* pooled = pathBrushes.FindEqual(*read, read);
    if (pooled) {
        if (read->GetRefCount() <= 0) delete read;
        return pooled;
    }
    // Append rather than Add, whose clean-up would drop brushes read earlier that nobody has
    // acquired yet.
    if (!pathBrushes.Append(read)) {
        if (read->GetRefCount() <= 0) delete read;
        return nullptr;
    }
    if (read->tipType != kBrushTipPattern && read->tipType != kBrushTipTile) return read;
    TQBitmapObject* image = FindPathPattern(read->patternId);
    if (image) {
        // Acquired before the old image is released, in case both are the same object.
        image->Acquire();
        if (read->pattern) read->pattern->Release();
        read->pattern = image;
        read->patternId = image->checksum;
    } else {
        // A tile brush skips this and keeps its stored sizes.
        if (read->tipType == kBrushTipPattern) {
            read->minSize = 0.0f;
            read->size = 16.0f;
        }
        read->tipType = kBrushTipRound;
        missingTexture = true;
    }
    read->maxDensityCache = -1;
    return read;
}

// Null also when the owner is not a PathDocument, so callers must test the result.
PathDocument* GetPathDocument(LayerOwner* owner)
{
    return owner ? dynamic_cast<PathDocument*>(owner) : nullptr;
}
