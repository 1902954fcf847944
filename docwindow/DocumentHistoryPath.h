// The path undo records: sub-layer insertion, removal and replacement, the
// path selection, and the order and visibility of sub-layers.
//
// EditSubLayerDocumentHistoryProc puts a sub-layer in, takes it out or
// replaces it, without recording; PathCommandHistoryProc reorders
// sub-layers or sets their visibility; PathSelectStatusHistoryProc makes a
// stored path selection the document's.
//
// Incomplete: making the stored selection the document's path selection
// (DocumentWindow::SetPathSelectStatus, a refusing stub until the path
// overlays come) and the control-point and fill records (EditPathCP...,
// PathFill...) come with the path edits; the sub-layer operations these
// records call are refusing stubs too until then, and the records report
// what the operations answer.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/containers/TQArrayObject.h"
#include "core/vm/VMIntSeq.h"
#include "docwindow/DocumentHistory.h"
#include "paths/PathSelection.h"

class LayerObject;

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
                                    const PathSelectStatus& selection = PathSelectStatus());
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
    PathSelectStatus selection;  // all -1 when none was given
};

class PathSelectStatusHistoryProc : public DocumentHistoryProc {
public:
    PathSelectStatusHistoryProc(DocumentWindow* document, const PathSelectStatus& selection, int32_t flag);
    // Always true (see the top of the file).
    bool Apply(void* context, int32_t phase) override;
    // The stored selection names a layer (layer >= 0, sub-layer >= -1).
    bool IsMeaningful() override;

    PathSelectStatus selection;  // all -1 when none was given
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
