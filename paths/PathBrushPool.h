// PathBrushPool: a document's pool of path brushes, and PathDocument, what
// a path layer knows of the document that holds it.
//
// Points drawn with equal settings share one brush object, so the path
// layer stores every distinct brush once (its brush table, LayerObjectPath.h).
// The pool holds one reference on each of its brushes; control points,
// path objects and undo records hold their own. Two brushes are equal when
// PathBrushObject::IsPoolEqual says so.
//
// Adding a brush (Add) also drops the brushes that nothing but the pool
// holds any more: the pool is scanned from its last entry toward the
// first, an entry whose count is exactly 1 is released and removed, and
// reaching the added brush itself ends the scan (it is pooled already).
//
// Every brush the pool hands out (Share, Resize) comes with one reference
// for the caller, who releases it when done: a brush is never handed out
// that the next clean-up scan could destroy while the caller still uses it.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "document/LayerOwner.h"
#include "paths/PathBrushObject.h"

class TQBitmapObject;

// Size limits of ResizePathBrush: the pattern type up to 200 (lower limit
// 1), the other types up to 100 (lower limit 0.2).
const float kPathBrushPatternMaxSize = 200.0f;
const float kPathBrushMaxSize = 100.0f;

class PathBrushPool {
public:
    PathBrushPool() {}
    // Releases every pooled brush.
    ~PathBrushPool();

    PathBrushPool(const PathBrushPool&) = delete;
    PathBrushPool& operator=(const PathBrushPool&) = delete;

    int32_t GetCount() const { return brushes.GetCount(); }
    PathBrushObject* Get(int32_t index) const { return brushes[index]; }
    bool Contains(const PathBrushObject* brush) const;

    // The first pooled brush equal to brush other than except, or null.
    PathBrushObject* FindEqual(const PathBrushObject& brush, const PathBrushObject* except = nullptr) const;
    // Puts brush into the pool with the clean-up scan (see the top); null
    // does nothing. False when the list cannot grow (the brush then stays
    // outside the pool, its references unchanged).
    bool Add(PathBrushObject* brush);
    // Appends brush without the clean-up scan, taking the pool's reference;
    // false when the list cannot grow.
    bool Append(PathBrushObject* brush);
    // A new brush (count 0) made from the current settings: the first equal
    // pooled brush when there is one (made is then deleted), else made,
    // added to the pool with Add when pool is set. The answer carries one
    // reference for the caller; null for a null brush.
    PathBrushObject* Share(PathBrushObject* made, bool pool);
    // The brush with sizes (size + delta) x factor and (minimum + delta) x
    // factor, clamped by type (see the constants above; the minimum down to
    // 0): brush itself when both change by less than 0.0001, else an equal
    // pooled brush, else a new copy (seed and colour kept) appended to the
    // pool. One reference for the caller; null for a null brush or when
    // memory runs out.
    PathBrushObject* Resize(int32_t delta, double factor, PathBrushObject* brush);
    // Releases every brush and empties the pool.
    void Clear();

    TQArray<PathBrushObject*> brushes;  // one reference each
};

// The document as the path kinds see it: its serial numbers (LayerOwner),
// its pool of path brushes, the flag that a path brush of something read
// lost its pattern image, and the look-up of pattern images by id (the
// document window asks the texture list, then the brush list). A layer
// whose owner is a plain LayerOwner reads its brushes into its tables
// alone, without a pool.
class PathDocument : public LayerOwner {
public:
    PathDocument() : missingTexture(false) {}
    ~PathDocument() override;

    // The shared pattern or texture image with that id (no reference added
    // for the caller), or null when no list holds it; the base finds none.
    virtual TQBitmapObject* FindPathPattern(uint32_t id);
    // A brush just read for this document (count 0): an equal pooled brush
    // takes its place (read is deleted); else read joins the pool, and a
    // pattern or tile brush takes its image from FindPathPattern or,
    // without one, becomes round (a pattern brush at size 16) with
    // missingTexture set. The brush to use (the pool holds it), or null
    // when the pool cannot grow (read deleted).
    PathBrushObject* TakeReadBrush(PathBrushObject* read);

    PathBrushPool pathBrushes;
    bool missingTexture;  // a path brush read named an image that was not found
};

// The path document behind a layer's owner, or null.
PathDocument* GetPathDocument(LayerOwner* owner);
