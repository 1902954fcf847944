// The document's undo records: snapshots that put stored state back, and
// replays that run a drawing or selection tool again.
//
// Snapshots: the pixels of a rectangle of a layer (SetImage...), a whole
// layer object (SetLayer...), the canvas buffers (SetBuffer...), the
// selection (RestoreSelect...), a layer's pivot (SetPivot...) and an
// extended layer's state (ExLayer...). Replays: a brush stroke or shape
// (DrawBrush...) and a selection tool (Select...). The command records of
// the layer commands are elsewhere.
//
// Every record reports through the HistoryApplyContext what must be
// redrawn. A record fails (false, which stops its step) when its change
// cannot be made: a pixel restore or layer replacement refused, a replay
// whose operation failed (its error code is shown first), a lasso without
// points. A record without document does nothing and succeeds.
//
// Memory blocks that records own (pixels, masks, data) come from the
// program heap and go back to it.
#pragma once

#include <stdint.h>

#include "core/containers/TQHeapArray.h"
#include "core/vm/VMIntSeq.h"
#include "docwindow/DocumentHistory.h"
#include "docwindow/DocumentWindow.h"

class ImageBuffer;
class LayerObject;

class SetImageDocumentHistoryProc : public DocumentHistoryProc {
public:
    // pixels: width x height of rect (exclusive), taken over (null: clear
    // the rectangle); layer -1 = current, subLayer -1 = the layer itself.
    SetImageDocumentHistoryProc(DocumentWindow* document, int32_t layer, int32_t subLayer, const VMRect& rect,
                                TQColor64* pixels, bool hideOutline);
    ~SetImageDocumentHistoryProc() override;
    // RestoreLayerPixels, then the rectangle (the whole canvas for an empty
    // one) into the dirty area; the record's hide-outline flag decides the
    // context's.
    bool Apply(void* context, int32_t phase) override;

    int32_t layerIndex;
    int32_t subLayerIndex;
    VMRect rect;
    TQColor64* pixels;  // owned (program heap)
    uint8_t refreshPanel;
    uint8_t hideOutline;
};

class SetLayerDocumentHistoryProc : public DocumentHistoryProc {
public:
    // Holds one reference to the layer.
    SetLayerDocumentHistoryProc(DocumentWindow* document, int32_t layer, LayerObject* object);
    ~SetLayerDocumentHistoryProc() override;
    // ReplaceLayerObject; recomposite all.
    bool Apply(void* context, int32_t phase) override;

    int32_t layerIndex;
    LayerObject* layer;
};

class SetBufferDocumentHistoryProc : public DocumentHistoryProc {
public:
    // Holds one reference to the buffer.
    SetBufferDocumentHistoryProc(DocumentWindow* document, ImageBuffer* buffer);
    ~SetBufferDocumentHistoryProc() override;
    // SetImageBuffer (buffer, refresh); recomposite all.
    bool Apply(void* context, int32_t phase) override;

    ImageBuffer* buffer;
};

class RestoreSelectDocumentHistoryProc : public DocumentHistoryProc {
public:
    // clear: no selection; else mask (rect's width x height bytes, taken
    // over) at rect (exclusive).
    RestoreSelectDocumentHistoryProc(DocumentWindow* document, bool clear, const VMRect& rect, uint8_t* mask);
    ~RestoreSelectDocumentHistoryProc() override;
    // Clears or sets the selection; the old and new outline areas become
    // dirty with a full redraw; Cut, Copy and Paste are re-enabled.
    bool Apply(void* context, int32_t phase) override;
    // The clear flag is set or a mask exists.
    bool IsMeaningful() override;

    bool clear;
    VMRect rect;
    uint8_t* mask;  // owned (program heap)
};

class SetPivotDocumentHistoryProc : public DocumentHistoryProc {
public:
    SetPivotDocumentHistoryProc(DocumentWindow* document, int32_t layer, int32_t subLayer, int32_t pivotSet,
                                float x, float y);
    // SetLayerPivot as a replay; fails when the layer is not there.
    bool Apply(void* context, int32_t phase) override;

    int32_t layerIndex;
    int32_t subLayerIndex;
    int32_t pivotSet;
    float pivotX;
    float pivotY;
};

class ExLayerDocumentHistoryProc : public DocumentHistoryProc {
public:
    static const int32_t kStateBytes = 128;
    // state: kStateBytes bytes copied (null: zeros); data taken over.
    ExLayerDocumentHistoryProc(DocumentWindow* document, int32_t layer, int32_t kind, int32_t value,
                               const void* state, void* data);
    ~ExLayerDocumentHistoryProc() override;
    // Only while no tool runs: finishes pending edits and hands the state
    // to the extended layer at the index (LayerObjectEx::ApplyEdit: kind
    // the edit type, value the row, state the value record, data the
    // snapshot, as a replay); a state the layer refuses is shown as error
    // 16. Always true.
    bool Apply(void* context, int32_t phase) override;

    int32_t layerIndex;
    int32_t kind;
    int32_t value;
    uint8_t state[kStateBytes];
    void* data;  // owned (program heap), or null
};

// The replay of a drawing tool (0 brush, 1-7 shapes, 8-11 filter brushes,
// 12 fill bucket, 13 gradient): a copy of what the tool's commit reads,
// taken from the document at the release.
class DrawBrushDocumentHistoryProc : public DocumentHistoryProc {
public:
    // points: the stroke's recorded events, taken over (the document's
    // pointer to them must be cleared by the caller at once); null for the
    // tools without a point queue.
    DrawBrushDocumentHistoryProc(DocumentWindow* document, const TabletStatus& release,
                                 TQHeapArray<TabletStatus>* points);
    ~DrawBrushDocumentHistoryProc() override;
    // Puts the recorded state back into the document and runs the tool's
    // commit as a replay; with the context's replay target (the redraw)
    // with the current brush and colours. A commit result above 0 is shown
    // and fails the record.
    bool Apply(void* context, int32_t phase) override;

    int32_t dragLayer;
    int32_t dragSubLayer;
    uint32_t strokeSeed;
    BrushObject brush;
    bool eraseMode;
    bool sizePressure;
    bool densityPressure;
    uint32_t drawColor;   // 0x00RRGGBB
    uint32_t backColor;
    int32_t tool;
    TabletStatus dragStart;
    TabletStatus release;
    TQHeapArray<TabletStatus>* points;  // owned
    ShapeOptions shape;
    LastLine lastLine;
    int32_t filterStrength;
    bool useMergedImage;
    GradientOptions gradient;
    FillOptions fill;
    SelectionToolOptions selection;
    TQHistoryData* replayTarget;  // not owned; null but during a redraw
};

// The replay of a selection tool (15 rectangle, 16 lasso, 17 magic wand).
class SelectDocumentHistoryProc : public DocumentHistoryProc {
public:
    // lasso: the trail, taken over (null for 15 and 17).
    SelectDocumentHistoryProc(DocumentWindow* document, const TabletStatus& release, TQHeapArray<POINT>* lasso);
    ~SelectDocumentHistoryProc() override;
    // Restores the drag and the options and runs the tool's release as a
    // replay. A result above 0 is shown and fails the record.
    bool Apply(void* context, int32_t phase) override;
    // False only for the lasso without points.
    bool IsMeaningful() override;

    int32_t dragLayer;
    int32_t dragSubLayer;
    int32_t tool;
    TabletStatus dragStart;
    TabletStatus release;
    TQHeapArray<POINT>* lasso;  // owned
    SelectionToolOptions options;
    // The rectangle tool: the recorded release is where the grid snap put
    // it (the replay runs with the grid snap option set to this).
    bool releaseSnapped = false;
};
