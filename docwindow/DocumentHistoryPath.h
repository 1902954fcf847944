// The path undo records: sub-layer insertion, removal and replacement, the
// path selection, and the order and visibility of sub-layers.
//
// EditSubLayerDocumentHistoryProc puts a sub-layer in, takes it out or
// replaces it, without recording; PathCommandHistoryProc reorders
// sub-layers or sets their visibility; PathSelectStatusHistoryProc makes a
// stored path selection the document's.
//
// Incomplete: the path selection is stored as its plain values
// (SavedPathSelection); making it the document's path selection, and the
// control-point and fill records (EditPathCP..., PathFill...), come with
// the vector paths, whose value types they hold. Until then the path
// operations these records call refuse (the sub-layer operations of the
// document are refusing stubs too), and the records report what the
// operations answer.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/containers/TQArrayObject.h"
#include "core/vm/VMIntSeq.h"
#include "docwindow/DocumentHistory.h"

class LayerObject;

// A picked part of a path as the records keep it: layer, sub-layer,
// control point, part code and the parameter along the segment; all -1
// (t 0) when none was given.
struct SavedPathSelection {
    int32_t layer;
    int32_t subLayer;
    int32_t point;
    int32_t part;
    double t;

    SavedPathSelection() : layer(-1), subLayer(-1), point(-1), part(-1), t(0.0) {}
    // A layer >= 0 and a sub-layer >= -1.
    bool IsValid() const { return layer >= 0 && subLayer >= -1; }
};

class EditSubLayerDocumentHistoryProc : public DocumentHistoryProc {
public:
    enum : int32_t {
        kInsert = 0,
        kRemove = 1,
        kReplace = 3,
    };
    // object: one reference is taken (null: none).
    EditSubLayerDocumentHistoryProc(DocumentWindow* document, int32_t kind, int32_t layer, int32_t subLayer,
                                    LayerObject* object, int32_t option, const VMRect& rect,
                                    const SavedPathSelection& selection = SavedPathSelection());
    ~EditSubLayerDocumentHistoryProc() override;

    // InsertSubLayer, RemoveSubLayer or ReplaceSubLayer (no step, the option
    // value as the refresh flag, the rectangle when it is not empty); then
    // the stored sub-layer is selected when the stored selection is valid.
    // A result above 0 is shown and fails the record.
    bool Apply(void* context, int32_t phase) override;
    // Kind >= 0.
    bool IsMeaningful() override;

    int32_t kind;
    int32_t layerIndex;
    int32_t subLayerIndex;
    LayerObject* object;  // one reference, or null
    int32_t option;
    VMRect rect;          // empty when not given
    SavedPathSelection selection;
};

class PathSelectStatusHistoryProc : public DocumentHistoryProc {
public:
    PathSelectStatusHistoryProc(DocumentWindow* document, const SavedPathSelection& selection, int32_t flag);
    // Always true (see the top of the file).
    bool Apply(void* context, int32_t phase) override;
    // The stored selection is valid.
    bool IsMeaningful() override;

    SavedPathSelection selection;
    int32_t flag;
};

class PathCommandHistoryProc : public DocumentHistoryProc {
public:
    // list: shared with the caller's (the step's other record uses the same).
    PathCommandHistoryProc(DocumentWindow* document, int32_t commandId, int32_t layer,
                           const TQArrayObject<int32_t>& list, bool flag, int32_t value);
    ~PathCommandHistoryProc() override;

    // 145 and 33107-33110: ReorderSubLayers (layer, list, id, flag as
    // reverse, value as position); 33095, 33097, 33142:
    // SetSubLayersVisibility (layer, list, flag as visible); other ids
    // nothing. A result above 0: without a context false; with one it is
    // shown and the record fails too (a failed replay fails its step).
    bool Apply(void* context, int32_t phase) override;
    // False when the data size is above 0 without a block or the layer is
    // negative; else the list is not empty.
    bool IsMeaningful() override;

    int32_t commandId;
    int32_t layerIndex;
    TQArrayObject<int32_t> list;
    bool flag;
    int32_t value;
    int32_t dataSize;
    void* data;  // owned (program heap), or null
};
