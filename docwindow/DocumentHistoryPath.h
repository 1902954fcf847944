// The path undo records: sub-layer insertion, removal and replacement, the
// path selection, control-point edits, and the order and visibility of
// sub-layers.
//
// EditSubLayerDocumentHistoryProc puts a sub-layer in, takes it out or
// replaces it, without recording; PathSelectStatusHistoryProc makes a
// stored path selection the document's; EditPathCPDocumentHistoryProc
// applies control-point snapshots (insert, delete, replace, commands) to
// one path object; PathCommandHistoryProc reorders sub-layers or sets their
// visibility; PathFillHistoryProc gives a path object back the fill settings
// it had when the record was made.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/containers/TQArrayObject.h"
#include "core/vm/VMIntSeq.h"
#include "core/containers/TQHeapArray.h"
#include "docwindow/DocumentHistory.h"
#include "paths/PathCP.h"
#include "paths/PathSelection.h"

class LayerObject;
class PathBrushObject;
class PathObject;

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
    // value as the refresh flag, the rectangle when it is not empty); then,
    // when the stored selection names a layer, its sub-layer is selected
    // (with its path object) and the selection becomes the document's path
    // selection. A result above 0 is shown and fails the record.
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
    // DocumentWindow::SetPathSelectStatus without rendering; always true.
    bool Apply(void* context, int32_t phase) override;
    // The stored selection names a layer (layer >= 0, sub-layer >= -1).
    bool IsMeaningful() override;

    PathSelectStatus selection;  // all -1 when none was given
    int32_t flag;
};

class EditPathCPDocumentHistoryProc : public DocumentHistoryProc {
public:
    enum : int32_t {
        kInsert = 1,
        kDelete = 2,
        kReplace = 3,
        kCommands = 4,
    };
    // Kind 1 (insert) or 3 (replace) with data snapshots; kind 2 with index
    // snapshots; kind 4 with command snapshots (always rendered and
    // flattened). The record takes the snapshot array over (null: the
    // record is meaningless).
    EditPathCPDocumentHistoryProc(DocumentWindow* document, int32_t kind, int32_t layer, int32_t subLayer,
                                  TQHeapArray<PathCPDataHist>* points, bool render, bool refresh, bool noRedraw,
                                  const PathSelectStatus& selection = PathSelectStatus());
    EditPathCPDocumentHistoryProc(DocumentWindow* document, int32_t layer, int32_t subLayer,
                                  TQHeapArray<PathCPIndexHist>* indexes, bool render, bool refresh, bool noRedraw,
                                  const PathSelectStatus& selection = PathSelectStatus());
    EditPathCPDocumentHistoryProc(DocumentWindow* document, int32_t layer, int32_t subLayer,
                                  TQHeapArray<PathCPCommandHist>* commands, bool noRedraw,
                                  const PathSelectStatus& selection = PathSelectStatus());
    ~EditPathCPDocumentHistoryProc() override;

    // The point operation of the kind (InsertPathCPs, DeletePathCPs,
    // ReplacePathCPs, ApplyPathCPCommands) with the record's flags and its
    // redraw rectangle when it is not empty; a deferred render's area goes
    // into the context's redraw. Then the stored selection, when it names a
    // sub-layer, is selected and becomes the path selection; otherwise the
    // path selection is reset and the current layer itself is selected. A
    // result above 0 is shown (with a context) and fails the record.
    bool Apply(void* context, int32_t phase) override;
    // A kind of 1..4 with its snapshots.
    bool IsMeaningful() override;

    int32_t kind;
    int32_t layerIndex;
    int32_t subLayerIndex;
    TQHeapArray<PathCPDataHist>* points;     // kinds 1, 3; owned
    TQHeapArray<PathCPIndexHist>* indexes;   // kind 2; owned
    TQHeapArray<PathCPCommandHist>* commands;  // kind 4; owned
    bool render;
    bool refresh;
    bool noRedraw;
    VMRect redraw;               // empty when not set
    PathSelectStatus selection;  // all -1 when none was given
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

// The fill settings of one path object: kind, area, seed and colour, the
// tile brush (one reference), and the gradient (type, points, shape offset
// and scale, opacities, second colour, reverse).
class PathFillHistoryProc : public DocumentHistoryProc {
public:
    // A snapshot of path's fill settings (path at layer, subLayer); render:
    // the path is rendered again when the record applies.
    PathFillHistoryProc(DocumentWindow* document, int32_t layer, int32_t subLayer, const PathObject& path,
                        bool render);
    ~PathFillHistoryProc() override;

    // Two snapshots of the path's fill (before and after a change, the
    // after one to be changed); false, with both null, when memory ran out.
    static bool MakePair(DocumentWindow* document, int32_t layer, int32_t subLayer, const PathObject& path,
                         PathFillHistoryProc*& before, PathFillHistoryProc*& after);

    // Stores a tile brush (its reference taken first).
    void SetBrush(PathBrushObject* newBrush);
    // The same fill: kind, area and colour; the same brush for a tile fill;
    // for a gradient also its type, both points within 0.0001, both
    // opacities, the second colour and reverse (seed, shape offset and
    // scale are not compared).
    bool Equals(const PathFillHistoryProc& other) const;
    // The settings into the path object at the record's place; with render
    // the path is rendered again (its area into the context's redraw); then
    // the stored status becomes the path selection and its sub-layer the
    // current one. False when no path object is there or the render fails.
    bool Apply(void* context, int32_t phase) override;
    bool IsMeaningful() override;
    // The settings into a path object (the brush shared).
    void CopyInto(PathObject& path) const;

    int32_t layerIndex;
    int32_t subLayerIndex;
    bool render;
    PathSelectStatus status;
    int32_t fillKind;
    int32_t fillArea;
    int32_t fillSeed;
    uint32_t fillColor;
    PathBrushObject* brush;  // one reference, or null
    int32_t gradientType;
    TQVector2 gradientStart;
    TQVector2 gradientEnd;
    float shapeOffset;
    float shapeScale;
    int32_t startOpacity;
    uint32_t backColor;
    int32_t endOpacity;
    bool reverse;
};
