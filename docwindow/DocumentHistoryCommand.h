// The command undo records: they undo and redo a command of the document
// by running one of its own operations again with stored arguments and the
// replay flag set, so that the operation records no new step.
//
// CommandDocumentHistoryProc re-runs a command by its id: the redo side of
// every command, and the undo side of the commands that are their own
// inverse (a property set back to its old value, a layer moved back).
// RestoreCommandDocumentHistoryProc runs the inverse of a command (the layer
// an add command added is deleted again, the layer a deletion took is put
// back); it serves only as an undo record.
//
// Fields: the command id, three stored values a, b, c (a is nearly always
// the layer index, b a sub-layer index or the new value), an optional data
// block from the program heap with its size (the text of a rename), a
// shared list of layer indexes, and the objects some ids own: the layer an
// add command added or a deletion or merge took away (one reference), the
// text data, text region or per-character list of the text commands
// (deleted with the record).
//
// Replay table: how an id turns into a call is data (DescribeCommandReplay
// and DescribeRestoreReplay fill a CommandReplayCall) and the call is then
// run on the document (RunCommandReplay). The path ids lead to the path
// operations of the document, which refuse until the vector paths exist.
//
// A replay whose operation fails with a code above 0 shows the code and
// fails its record, which stops the step. -1 (nothing to do) counts as done.
// A record whose data size promises a block it does not have is not
// meaningful: it fails at once. A record without document succeeds and does
// nothing.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/containers/TQArrayObject.h"
#include "docwindow/DocumentHistory.h"

class LayerObject;
class TextImeData;
class TransformRegion;
class TQWin32ImeStatus;

// Command ids of the layer commands and of the other commands the records
// replay (the menu ids, and the undo-only ids 110-157 of property changes).
enum : int32_t {
    kCmdMoveLayer = 110,
    kCmdLayerOpacity = 111,
    kCmdLayerBlendMode = 112,
    kCmdLayerMaskWithBelow = 113,
    kCmdLayerProtectOpacity = 114,
    kCmdTextData = 115,
    kCmdTextRegion = 116,
    kCmdTextConverted = 117,
    kCmdPathLayerConvertedFlag = 137,
    kCmdLayerLocked = 141,
    kCmdSubLayerBlendMode = 142,
    kCmdSubLayerOpacity = 143,
    kCmdSubLayerMaskWithBelow = 144,
    kCmdMoveSubLayer = 145,
    kCmdPathObjectConvertedFlag = 146,
    kCmdSubLayerProtectOpacity = 157,
    kCmdRenameLayer = 32772,
    kCmdDeleteLayer = 32775,
    kCmdSelectAll = 32814,
    kCmdDeselect = 32817,
    kCmdInvertSelection = 32818,
    kCmdBlurSelection = 32819,
    kCmdCut = 32832,
    kCmdSetCurrentLayer = 32835,
    kCmdAddDrawLayer = 32836,
    kCmdDuplicateLayer = 32840,
    kCmdMergeDown = 32855,
    kCmdLayerVisible = 32858,
    kCmdToggleOtherLayers = 32864,
    kCmdMergeVisible = 32866,
    kCmdMergeAll = 32867,
    kCmdImportLayers = 32872,
    kCmdSelectByOpacity = 32874,
    kCmdSelectionToLayer = 32877,
    kCmdEraseSelection = 32881,
    kCmdLayerToClipboard = 32892,
    kCmdLayerImageToClipboard = 32893,
    kCmdAddTextLayer = 32895,
    kCmdRevertToTextLayer = 32899,
    kCmdRevertTextTransform = 32900,
    kCmdRevertTextPositions = 32901,
    kCmdConvertTextToDraw = 32970,
    kCmdToggleLayerGroup = 33000,
    kCmdMergeGroup = 33002,
    kCmdShrinkSelection = 33012,
    kCmdExpandSelection = 33014,
    kCmdTileSelection = 33021,
    kCmdAddPathLayer = 33023,
    kCmdSetPathLayerConverted = 33024,
    kCmdRevertToPathLayer = 33025,
    kCmdCanvasColor = 33090,
    kCmdShowSubLayers = 33095,
    kCmdHideSubLayers = 33097,
    kCmdMoveSubLayerTop = 33107,
    kCmdMoveSubLayerBottom = 33110,
    kCmdShowAllSubLayers = 33142,
    kCmdRenameSubLayer = 33214,
    kCmdPathObjectToDraw = 33228,
    kCmdRevertToPathData = 33229,
    kCmdMergeSubLayerDown = 33231,
    kCmdDiscardSubLayers = 33247,
    kCmdAddSceneLayer = 33256,
    kCmdAddCameraLayer = 33259,
    kCmdAddModelLayer = 33260,
};

// The operations the records run, one per document method.
enum class ReplayOperation : int32_t {
    None,                      // unknown id: nothing, success
    MoveLayer,                 // (to, from, replay)
    SetLayerOpacity,           // (index, value, replay)
    SetLayerBlendMode,
    SetLayerMaskWithBelow,
    SetLayerProtectOpacity,
    SetLayerLocked,
    SetLayerVisible,
    SetTextImeData,            // (layer, sub, data)
    SetTextRegion,             // (layer, sub, region, render)
    SetTextConverted,          // (layer, sub, value, render)
    SetPathLayerConverted,     // (layer, converted, rerender)
    SetSubLayerBlendMode,      // (layer, sub, value, replay)
    SetSubLayerOpacity,
    SetSubLayerMaskWithBelow,
    SetSubLayerProtectOpacity,
    SetPathObjectConverted,    // (layer, sub, converted, rerender)
    RenameLayer,               // (index, text, replay)
    DeleteLayer,               // (index, replay, newCurrent, refresh)
    SelectAll,                 // (replay)
    Deselect,
    InvertSelection,
    BlurSelection,             // (amount, replay)
    CutOrCopy,                 // (layer, sub, cut, replay)
    SetCurrentLayer,           // (index, selectRow, alreadyFinished, refreshPanel)
    InsertLayer,               // (index, layer, refresh)
    MergeLayerDown,            // (lower, upper, replay)
    MergeSubLayerDown,         // (layer, lower, upper, replay)
    ToggleOtherLayersVisible,  // (index, list, value)
    MergeLayers,               // (visibleOnly, group, replay)
    MergeSubLayers,            // (layer, visibleOnly, group, replay)
    InsertSubLayer,            // (layer, position, object, no step, refresh, no rectangle)
    DeleteSubLayer,            // (layer, sub, replay)
    SelectSubLayer,            // (layer, sub)
    SelectByOpacity,           // (layer, sub, replay, mode)
    EraseSelection,            // (layer, sub, replay, markConverted)
    RevertToTextLayer,         // (layer, sub, replay)
    RevertTextTransform,
    RevertTextPositions,
    RestoreTextPositions,      // (layer, sub, character list): the old adjustments back, re-rendered
    ToggleLayerGroup,          // (index, sub, group, replay)
    ShrinkSelection,           // (radius, replay)
    ExpandSelection,
    RevertToPathLayer,         // (layer, replay)
    SetCanvasColor,            // (colour, transparent, replay)
    RenameSubLayer,            // (layer, sub, text, replay)
    RevertToPathData,          // (layer, sub, replay)
    DiscardSubLayers,          // (layer, replay)
};

// One call of the replay table: the operation, its integer and flag
// arguments in call order (flags as 0/1; the replay flag among them where
// the operation takes one), and the object arguments.
struct CommandReplayCall {
    ReplayOperation operation;
    int32_t args[4];
    int32_t argCount;
    LayerObject* layer;               // InsertLayer, InsertSubLayer
    TextImeData* textData;            // SetTextImeData
    TransformRegion* region;          // SetTextRegion
    TQArray<TQWin32ImeStatus>* characters;  // RestoreTextPositions
    const char* text;                 // RenameLayer, RenameSubLayer
    TQArrayObject<int32_t>* list;     // ToggleOtherLayersVisible
    bool showsError;                  // a result above 0 is shown and fails the record (32835: never)
    // A second call run when the first answers below 0 (the sub-layer
    // removals of the merge and import undo select the sub-layer instead).
    ReplayOperation fallback;
    int32_t fallbackArgs[2];

    CommandReplayCall()
        : operation(ReplayOperation::None), args{0, 0, 0, 0}, argCount(0), layer(nullptr), textData(nullptr),
          region(nullptr), characters(nullptr), text(nullptr), list(nullptr), showsError(true),
          fallback(ReplayOperation::None), fallbackArgs{0, 0}
    {
    }
};

class CommandDocumentHistoryProc : public DocumentHistoryProc {
public:
    CommandDocumentHistoryProc(DocumentWindow* document, int32_t commandId, int32_t a, int32_t b = 0, int32_t c = 0);
    // Gives the data block back, releases the layer, deletes the text
    // objects.
    ~CommandDocumentHistoryProc() override;

    // Runs the id's operation (DescribeCommandReplay) as a replay.
    bool Apply(void* context, int32_t phase) override;
    // False when the data size is above 0 without a data block.
    bool IsMeaningful() override;

    // The record takes one reference (null: none).
    void SetLayer(LayerObject* object);
    // A copy of the zero-terminated text from the program heap as the data
    // block (size = length + 1); false when the heap refuses it.
    bool SetText(const char* text);

    int32_t commandId;
    int32_t a;
    int32_t b;
    int32_t c;
    int32_t dataSize;
    void* data;                       // owned (program heap), or null
    TQArrayObject<int32_t> list;      // shared with the step's other record
    LayerObject* layer;               // one reference, or null
    TextImeData* textData;            // owned (115), or null
    TransformRegion* region;          // owned (116), or null
};

class RestoreCommandDocumentHistoryProc : public DocumentHistoryProc {
public:
    RestoreCommandDocumentHistoryProc(DocumentWindow* document, int32_t commandId, int32_t a, int32_t b = 0,
                                      int32_t c = 0);
    ~RestoreCommandDocumentHistoryProc() override;

    // Runs the inverse operation of the id (DescribeRestoreReplay).
    bool Apply(void* context, int32_t phase) override;
    bool IsMeaningful() override;

    void SetLayer(LayerObject* object);

    int32_t commandId;
    int32_t a;
    int32_t b;
    int32_t c;
    int32_t dataSize;
    void* data;                       // owned (program heap), or null
    LayerObject* layer;               // one reference, or null
    TextImeData* textData;            // owned (115), or null
    TransformRegion* region;          // owned (116, 32900), or null
    TQArray<TQWin32ImeStatus>* characters;  // owned (32901), or null
};

// The replay table: the call a record of the id makes. False for an id the
// table does not know (nothing is run).
bool DescribeCommandReplay(const CommandDocumentHistoryProc& record, CommandReplayCall& out);
bool DescribeRestoreReplay(const RestoreCommandDocumentHistoryProc& record, CommandReplayCall& out);

// Runs a call on the document: the operation's result (and the fallback's
// when the first answered below 0).
int32_t RunCommandReplay(DocumentWindow& document, const CommandReplayCall& call);
