// The command undo records and their replay table.
#include "docwindow/DocumentHistoryCommand.h"

#include <string.h>

#include "core/TQMainHeap.h"
#include "docwindow/DocumentWindow.h"
#include "document/LayerObject.h"
#include "document/LayerObjectText.h"
#include "document/TextImeData.h"
#include "document/TransformRegion.h"
#include "win32/TQImeData.h"

namespace {

void FreeBlock(void* block)
{
    if (block) GetMainHeap()->Free(block);
}

void Call(CommandReplayCall& out, ReplayOperation operation, int32_t n, int32_t a0 = 0, int32_t a1 = 0,
          int32_t a2 = 0, int32_t a3 = 0)
{
    out.operation = operation;
    out.argCount = n;
    out.args[0] = a0;
    out.args[1] = a1;
    out.args[2] = a2;
    out.args[3] = a3;
}

int32_t Flag(bool value)
{
    return value ? 1 : 0;
}

bool IsAddLayerId(int32_t id)
{
    switch (id) {
    case kCmdAddDrawLayer:
    case kCmdDuplicateLayer:
    case kCmdSelectionToLayer:
    case kCmdAddTextLayer:
    case kCmdAddPathLayer:
    case kCmdAddSceneLayer:
    case kCmdAddCameraLayer:
    case kCmdAddModelLayer:
        return true;
    default:
        return false;
    }
}

// The old per-character adjustments back into the text layer (or text
// sub-layer) and the text rendered again: 11 when the target is not
// editable text, -1 when it is not there.
int32_t RestoreTextPositions(DocumentWindow& document, int32_t layer, int32_t subLayer,
                             const TQArray<TQWin32ImeStatus>* characters)
{
    LayerObject* target = document.ResolveLayer(layer, subLayer);
    if (!target) return -1;
    LayerObjectText* text = dynamic_cast<LayerObjectText*>(target);
    if (!text || !text->IsEditableText(false)) return 11;
    if (characters && !text->textData.SetCharacters(*characters)) return 2;
    return document.RenderTextLayer(layer, subLayer);
}

} // namespace

// ---------------------------------------------------------------------------
// CommandDocumentHistoryProc

CommandDocumentHistoryProc::CommandDocumentHistoryProc(DocumentWindow* document, int32_t id, int32_t va, int32_t vb,
                                                       int32_t vc)
    : DocumentHistoryProc(document), commandId(id), a(va), b(vb), c(vc), dataSize(0), data(nullptr), layer(nullptr),
      textData(nullptr), region(nullptr)
{
}

CommandDocumentHistoryProc::~CommandDocumentHistoryProc()
{
    FreeBlock(data);
    if (layer) layer->Release();
    delete textData;
    delete region;
}

void CommandDocumentHistoryProc::SetLayer(LayerObject* object)
{
    if (object) object->Acquire();
    if (layer) layer->Release();
    layer = object;
}

bool CommandDocumentHistoryProc::SetText(const char* text)
{
    const size_t length = text ? strlen(text) : 0;
    if (length >= INT32_MAX) return false;
    char* block = static_cast<char*>(GetMainHeap()->Alloc(static_cast<uint32_t>(length + 1)));
    if (!block) return false;
    if (length) memcpy(block, text, length);
    block[length] = '\0';
    FreeBlock(data);
    data = block;
    dataSize = static_cast<int32_t>(length + 1);
    return true;
}

bool CommandDocumentHistoryProc::IsMeaningful()
{
    return !(dataSize > 0 && !data);
}

bool CommandDocumentHistoryProc::Apply(void*, int32_t)
{
    if (!IsMeaningful()) return false;
    if (!owner) return true;
    CommandReplayCall call;
    if (!DescribeCommandReplay(*this, call)) return true;
    const int32_t result = RunCommandReplay(*owner, call);
    if (!call.showsError || result <= 0) return true;
    owner->shell->ShowErrorMessage(result);
    return false;
}

bool DescribeCommandReplay(const CommandDocumentHistoryProc& r, CommandReplayCall& out)
{
    out = CommandReplayCall();
    const int32_t A = r.a, B = r.b, C = r.c;
    switch (r.commandId) {
    case kCmdMoveLayer:
        Call(out, ReplayOperation::MoveLayer, 3, A, B, 1);
        return true;
    case kCmdLayerOpacity:
        Call(out, ReplayOperation::SetLayerOpacity, 3, A, B, 1);
        return true;
    case kCmdLayerBlendMode:
        Call(out, ReplayOperation::SetLayerBlendMode, 3, A, B, 1);
        return true;
    case kCmdLayerMaskWithBelow:
        Call(out, ReplayOperation::SetLayerMaskWithBelow, 3, A, B, 1);
        return true;
    case kCmdLayerProtectOpacity:
        Call(out, ReplayOperation::SetLayerProtectOpacity, 3, A, B, 1);
        return true;
    case kCmdTextData:
        Call(out, ReplayOperation::SetTextImeData, 2, A, B);
        out.textData = r.textData;
        return true;
    case kCmdTextRegion:
        Call(out, ReplayOperation::SetTextRegion, 3, A, B, 0);
        out.region = r.region;
        return true;
    case kCmdTextConverted:
        Call(out, ReplayOperation::SetTextConverted, 4, A, B, 1, Flag(C != 0));
        return true;
    case kCmdPathLayerConvertedFlag:
        Call(out, ReplayOperation::SetPathLayerConverted, 3, A, 1, Flag(B != 0));
        return true;
    case kCmdLayerLocked:
        Call(out, ReplayOperation::SetLayerLocked, 3, A, B, 1);
        return true;
    case kCmdSubLayerBlendMode:
        Call(out, ReplayOperation::SetSubLayerBlendMode, 4, A, B, C, 1);
        return true;
    case kCmdSubLayerOpacity:
        Call(out, ReplayOperation::SetSubLayerOpacity, 4, A, B, C, 1);
        return true;
    case kCmdSubLayerMaskWithBelow:
        Call(out, ReplayOperation::SetSubLayerMaskWithBelow, 4, A, B, C, 1);
        return true;
    case kCmdPathObjectConvertedFlag:
        Call(out, ReplayOperation::SetPathObjectConverted, 4, A, B, 1, Flag(C != 0));
        return true;
    case kCmdSubLayerProtectOpacity:
        Call(out, ReplayOperation::SetSubLayerProtectOpacity, 4, A, B, C, 1);
        return true;
    case kCmdRenameLayer:
        Call(out, ReplayOperation::RenameLayer, 2, A, 1);
        out.text = static_cast<const char*>(r.data);
        return true;
    case kCmdDeleteLayer:
        Call(out, ReplayOperation::DeleteLayer, 4, A, 1, B, Flag(C == 0));
        return true;
    case kCmdSelectAll:
        Call(out, ReplayOperation::SelectAll, 1, 1);
        return true;
    case kCmdDeselect:
        Call(out, ReplayOperation::Deselect, 1, 1);
        return true;
    case kCmdInvertSelection:
        Call(out, ReplayOperation::InvertSelection, 1, 1);
        return true;
    case kCmdBlurSelection:
        Call(out, ReplayOperation::BlurSelection, 2, A, 1);
        return true;
    case kCmdCut:
        Call(out, ReplayOperation::CutOrCopy, 4, A, B, 1, 1);
        return true;
    case kCmdSetCurrentLayer:
        Call(out, ReplayOperation::SetCurrentLayer, 4, A, 0, 0, 0);
        out.showsError = false;
        return true;
    case kCmdMergeDown:
        if (A < 0) {
            Call(out, ReplayOperation::MergeLayerDown, 3, B, C, 1);
        } else {
            Call(out, ReplayOperation::MergeSubLayerDown, 4, A, B, C, 1);
        }
        return true;
    case kCmdLayerVisible:
        Call(out, ReplayOperation::SetLayerVisible, 3, A, B, 1);
        return true;
    case kCmdToggleOtherLayers:
        Call(out, ReplayOperation::ToggleOtherLayersVisible, 2, A, Flag(B != 0));
        out.list = const_cast<TQArrayObject<int32_t>*>(&r.list);
        return true;
    case kCmdMergeAll:
        if (A < 0) {
            Call(out, ReplayOperation::MergeLayers, 3, Flag(B != 0), C, 1);
        } else {
            Call(out, ReplayOperation::MergeSubLayers, 4, A, Flag(B != 0), C, 1);
        }
        return true;
    case kCmdImportLayers:
        if (B < 0) {
            Call(out, ReplayOperation::InsertLayer, 2, A, 1);
        } else {
            Call(out, ReplayOperation::InsertSubLayer, 3, A, B, 1);
        }
        out.layer = r.layer;
        return true;
    case kCmdSelectByOpacity:
        // The combine mode stored with the step, not the plain replace.
        Call(out, ReplayOperation::SelectByOpacity, 4, A, B, 1, C);
        return true;
    case kCmdEraseSelection:
        Call(out, ReplayOperation::EraseSelection, 4, A, B, 1, Flag(C != 0));
        return true;
    case kCmdRevertToTextLayer:
        Call(out, ReplayOperation::RevertToTextLayer, 3, A, B, 1);
        return true;
    case kCmdRevertTextTransform:
        Call(out, ReplayOperation::RevertTextTransform, 3, A, B, 1);
        return true;
    case kCmdRevertTextPositions:
        Call(out, ReplayOperation::RevertTextPositions, 3, A, B, 1);
        return true;
    case kCmdConvertTextToDraw:
        Call(out, ReplayOperation::SetTextConverted, 4, A, B, Flag(C != 0), 1);
        return true;
    case kCmdToggleLayerGroup:
        Call(out, ReplayOperation::ToggleLayerGroup, 4, A, B, C, 1);
        return true;
    case kCmdShrinkSelection:
        Call(out, ReplayOperation::ShrinkSelection, 2, A, 1);
        return true;
    case kCmdExpandSelection:
        Call(out, ReplayOperation::ExpandSelection, 2, A, 1);
        return true;
    case kCmdSetPathLayerConverted:
        Call(out, ReplayOperation::SetPathLayerConverted, 3, A, Flag(B != 0), 1);
        return true;
    case kCmdRevertToPathLayer:
        Call(out, ReplayOperation::RevertToPathLayer, 2, A, 1);
        return true;
    case kCmdCanvasColor:
        Call(out, ReplayOperation::SetCanvasColor, 3, A, Flag(B != 0), 1);
        return true;
    case kCmdRenameSubLayer:
        Call(out, ReplayOperation::RenameSubLayer, 3, A, B, 1);
        out.text = static_cast<const char*>(r.data);
        return true;
    case kCmdPathObjectToDraw:
        Call(out, ReplayOperation::SetPathObjectConverted, 4, A, B, Flag(C != 0), 1);
        return true;
    case kCmdRevertToPathData:
        Call(out, ReplayOperation::RevertToPathData, 3, A, B, 1);
        return true;
    case kCmdMergeSubLayerDown:
        Call(out, ReplayOperation::MergeSubLayerDown, 4, A, B, C, 1);
        return true;
    case kCmdDiscardSubLayers:
        Call(out, ReplayOperation::DiscardSubLayers, 2, A, 1);
        return true;
    default:
        break;
    }
    if (IsAddLayerId(r.commandId)) {
        // The layer the command added goes in again.
        Call(out, ReplayOperation::InsertLayer, 2, A, Flag(C == 0));
        out.layer = r.layer;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// RestoreCommandDocumentHistoryProc

RestoreCommandDocumentHistoryProc::RestoreCommandDocumentHistoryProc(DocumentWindow* document, int32_t id, int32_t va,
                                                                     int32_t vb, int32_t vc)
    : DocumentHistoryProc(document), commandId(id), a(va), b(vb), c(vc), dataSize(0), data(nullptr), layer(nullptr),
      textData(nullptr), region(nullptr), characters(nullptr)
{
}

RestoreCommandDocumentHistoryProc::~RestoreCommandDocumentHistoryProc()
{
    FreeBlock(data);
    if (layer) layer->Release();
    delete textData;
    delete region;
    delete characters;
}

void RestoreCommandDocumentHistoryProc::SetLayer(LayerObject* object)
{
    if (object) object->Acquire();
    if (layer) layer->Release();
    layer = object;
}

bool RestoreCommandDocumentHistoryProc::IsMeaningful()
{
    return !(dataSize > 0 && !data);
}

bool RestoreCommandDocumentHistoryProc::Apply(void*, int32_t)
{
    if (!IsMeaningful()) return false;
    if (!owner) return true;
    CommandReplayCall call;
    if (!DescribeRestoreReplay(*this, call)) return true;
    const int32_t result = RunCommandReplay(*owner, call);
    if (!call.showsError || result <= 0) return true;
    owner->shell->ShowErrorMessage(result);
    return false;
}

bool DescribeRestoreReplay(const RestoreCommandDocumentHistoryProc& r, CommandReplayCall& out)
{
    out = CommandReplayCall();
    const int32_t A = r.a, B = r.b, C = r.c;
    switch (r.commandId) {
    case kCmdTextData:
        Call(out, ReplayOperation::SetTextImeData, 2, A, B);
        out.textData = r.textData;
        return true;
    case kCmdTextRegion:
        Call(out, ReplayOperation::SetTextRegion, 3, A, B, 0);
        out.region = r.region;
        return true;
    case kCmdTextConverted:
        Call(out, ReplayOperation::SetTextConverted, 4, A, B, 0, Flag(C != 0));
        return true;
    case kCmdPathLayerConvertedFlag:
        Call(out, ReplayOperation::SetPathLayerConverted, 3, A, 0, Flag(B != 0));
        return true;
    case kCmdPathObjectConvertedFlag:
        Call(out, ReplayOperation::SetPathObjectConverted, 4, A, B, 0, Flag(C != 0));
        return true;
    case kCmdDeleteLayer:
        Call(out, ReplayOperation::InsertLayer, 2, A, 1);
        out.layer = r.layer;
        return true;
    case kCmdMergeDown:
    case kCmdMergeAll:
        if (A < 0 && B < 0) {
            // The merged layer goes; the old current layer comes back.
            Call(out, ReplayOperation::DeleteLayer, 4, C, 1, ~B, 1);
        } else if (A < 0) {
            Call(out, ReplayOperation::InsertLayer, 2, B, 1);
            out.layer = r.layer;
        } else if (B < 0) {
            Call(out, ReplayOperation::DeleteSubLayer, 3, A, C, 1);
            out.fallback = ReplayOperation::SelectSubLayer;
            out.fallbackArgs[0] = A;
            out.fallbackArgs[1] = ~B;
        } else {
            Call(out, ReplayOperation::InsertSubLayer, 3, A, B, 1);
            out.layer = r.layer;
        }
        return true;
    case kCmdImportLayers:
        if (B < 0) {
            Call(out, ReplayOperation::DeleteLayer, 4, A, 1, C, 1);
        } else {
            Call(out, ReplayOperation::DeleteSubLayer, 3, A, B, 1);
            out.fallback = ReplayOperation::SelectSubLayer;
            out.fallbackArgs[0] = A;
            out.fallbackArgs[1] = C;
        }
        return true;
    case kCmdRevertTextTransform:
        Call(out, ReplayOperation::SetTextRegion, 3, A, B, 1);
        out.region = r.region;
        return true;
    case kCmdRevertTextPositions:
        Call(out, ReplayOperation::RestoreTextPositions, 2, A, B);
        out.characters = r.characters;
        return true;
    case kCmdMergeSubLayerDown:
        Call(out, ReplayOperation::InsertSubLayer, 3, A, B, 1);
        out.layer = r.layer;
        return true;
    default:
        break;
    }
    if (IsAddLayerId(r.commandId)) {
        // The added layer goes away again; B names the layer current before.
        Call(out, ReplayOperation::DeleteLayer, 4, A, 1, B, 1);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Running a call

namespace {

int32_t RunOperation(DocumentWindow& d, const CommandReplayCall& call)
{
    const int32_t* x = call.args;
    switch (call.operation) {
    case ReplayOperation::None:
        return 0;
    case ReplayOperation::MoveLayer:
        return d.MoveLayer(x[0], x[1], x[2] != 0);
    case ReplayOperation::SetLayerOpacity:
        return d.SetLayerOpacity(x[0], x[1], x[2] != 0);
    case ReplayOperation::SetLayerBlendMode:
        return d.SetLayerBlendMode(x[0], x[1], x[2] != 0);
    case ReplayOperation::SetLayerMaskWithBelow:
        return d.SetLayerMaskWithBelow(x[0], x[1], x[2] != 0);
    case ReplayOperation::SetLayerProtectOpacity:
        return d.SetLayerProtectOpacity(x[0], x[1], x[2] != 0);
    case ReplayOperation::SetLayerLocked:
        return d.SetLayerLocked(x[0], x[1], x[2] != 0);
    case ReplayOperation::SetLayerVisible:
        return d.SetLayerVisible(x[0], x[1], x[2] != 0);
    case ReplayOperation::SetTextImeData:
        return d.SetTextImeData(x[0], x[1], call.textData);
    case ReplayOperation::SetTextRegion:
        return d.SetTextRegion(x[0], x[1], call.region, x[2] != 0);
    case ReplayOperation::SetTextConverted:
        return d.SetTextConverted(x[0], x[1], x[2] != 0, x[3] != 0);
    case ReplayOperation::SetPathLayerConverted:
        return d.SetPathLayerConverted(x[0], x[1] != 0, x[2] != 0);
    case ReplayOperation::SetSubLayerBlendMode:
        return d.SetSubLayerBlendMode(x[0], x[1], x[2], x[3] != 0);
    case ReplayOperation::SetSubLayerOpacity:
        return d.SetSubLayerOpacity(x[0], x[1], x[2], x[3] != 0);
    case ReplayOperation::SetSubLayerMaskWithBelow:
        return d.SetSubLayerMaskWithBelow(x[0], x[1], x[2], x[3] != 0);
    case ReplayOperation::SetSubLayerProtectOpacity:
        return d.SetSubLayerProtectOpacity(x[0], x[1], x[2], x[3] != 0);
    case ReplayOperation::SetPathObjectConverted:
        return d.SetPathObjectConverted(x[0], x[1], x[2] != 0, x[3] != 0);
    case ReplayOperation::RenameLayer:
        return d.RenameLayer(x[0], call.text, x[1] != 0);
    case ReplayOperation::DeleteLayer:
        return d.DeleteLayer(x[0], x[1] != 0, x[2], x[3] != 0);
    case ReplayOperation::SelectAll:
        return d.SelectAll(x[0] != 0);
    case ReplayOperation::Deselect:
        return d.Deselect(x[0] != 0);
    case ReplayOperation::InvertSelection:
        return d.InvertSelection(x[0] != 0);
    case ReplayOperation::BlurSelection:
        return d.BlurSelection(x[0], x[1] != 0);
    case ReplayOperation::CutOrCopy:
        return d.CutOrCopy(x[0], x[1], x[2] != 0, x[3] != 0);
    case ReplayOperation::SetCurrentLayer:
        d.SetCurrentLayer(x[0], x[1] != 0, x[2] != 0, x[3] != 0);
        return 0;
    case ReplayOperation::InsertLayer:
        // A record without its layer has nothing to put back.
        if (!call.layer) return -1;
        return d.InsertLayer(x[0], call.layer, x[1] != 0);
    case ReplayOperation::MergeLayerDown:
        return d.MergeLayerDown(x[0], x[1], x[2] != 0);
    case ReplayOperation::MergeSubLayerDown:
        return d.MergeSubLayerDown(x[0], x[1], x[2], x[3] != 0);
    case ReplayOperation::ToggleOtherLayersVisible:
        return d.ToggleOtherLayersVisible(x[0], call.list, x[1]);
    case ReplayOperation::MergeLayers:
        return d.MergeLayers(x[0] != 0, x[1], x[2] != 0);
    case ReplayOperation::MergeSubLayers:
        return d.MergeSubLayers(x[0], x[1] != 0, x[2], x[3] != 0);
    case ReplayOperation::InsertSubLayer:
        if (!call.layer) return -1;
        return d.InsertSubLayer(x[0], x[1], call.layer, nullptr, x[2] != 0, nullptr);
    case ReplayOperation::DeleteSubLayer:
        return d.DeleteSubLayer(x[0], x[1], x[2] != 0);
    case ReplayOperation::SelectSubLayer:
        return d.SelectSubLayer(x[0], x[1]);
    case ReplayOperation::SelectByOpacity:
        return d.SelectByOpacity(x[0], x[1], x[2] != 0, x[3]);
    case ReplayOperation::EraseSelection:
        return d.EraseSelection(x[0], x[1], x[2] != 0, x[3] != 0);
    case ReplayOperation::RevertToTextLayer:
        return d.RevertToTextLayer(x[0], x[1], x[2] != 0);
    case ReplayOperation::RevertTextTransform:
        return d.RevertTextTransform(x[0], x[1], x[2] != 0);
    case ReplayOperation::RevertTextPositions:
        return d.RevertTextPositions(x[0], x[1], x[2] != 0);
    case ReplayOperation::RestoreTextPositions:
        return RestoreTextPositions(d, x[0], x[1], call.characters);
    case ReplayOperation::ToggleLayerGroup:
        return d.ToggleLayerGroup(x[0], x[1], x[2], x[3] != 0);
    case ReplayOperation::ShrinkSelection:
        return d.ShrinkSelection(x[0], x[1] != 0);
    case ReplayOperation::ExpandSelection:
        return d.ExpandSelection(x[0], x[1] != 0);
    case ReplayOperation::RevertToPathLayer:
        return d.RevertToPathLayer(x[0], x[1] != 0);
    case ReplayOperation::SetCanvasColor:
        return d.SetCanvasColor(static_cast<uint32_t>(x[0]), x[1] != 0, x[2] != 0);
    case ReplayOperation::RenameSubLayer:
        return d.RenameSubLayer(x[0], x[1], call.text, x[2] != 0);
    case ReplayOperation::RevertToPathData:
        return d.RevertToPathData(x[0], x[1], x[2] != 0);
    case ReplayOperation::DiscardSubLayers:
        return d.DiscardSubLayers(x[0], x[1] != 0);
    }
    return 0;
}

} // namespace

int32_t RunCommandReplay(DocumentWindow& document, const CommandReplayCall& call)
{
    const int32_t result = RunOperation(document, call);
    if (result >= 0 || call.fallback == ReplayOperation::None) return result;
    CommandReplayCall second;
    second.operation = call.fallback;
    second.argCount = 2;
    second.args[0] = call.fallbackArgs[0];
    second.args[1] = call.fallbackArgs[1];
    return RunOperation(document, second);
}
