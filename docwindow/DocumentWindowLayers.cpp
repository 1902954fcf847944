// DocumentWindow: what the layer commands share. Default layer names and
// their numbering, layer groups, the coalescing of repeated property
// changes into one undo step, and the refreshes after a change.
#include "docwindow/DocumentWindow.h"

#include <typeinfo>

#include "core/text/TQStringUtil.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "document/LayerObject.h"

namespace {

// Default layer names by the kind a creator passes.
const char* const kDefaultLayerNames[] = {
    "描画レイヤー",   // 0 raster layer or raster sub-layer
    "テキストレイヤー", // 1 text layer or text sub-layer
    "パスレイヤー",   // 2 path layer
    "自由パス",       // 3 freehand path object
    "直線パス",       // 4 straight-line path object
    "四角形パス",     // 5 rectangle path object
    "多角形パス",     // 6 polygon path object
    "円パス",         // 7 ellipse path object
    "塗りパス",       // 8 fill-region path object
    "カメラレイヤー", // 9 camera layer
    "モデルレイヤー", // 10 model layer
    "シーンレイヤー", // 11 scene layer
};
const int32_t kDefaultLayerNameCount = static_cast<int32_t>(sizeof(kDefaultLayerNames) / sizeof(kDefaultLayerNames[0]));

// Repeated changes of one property within this time form one step.
const uint32_t kCoalesceMilliseconds = 5000;

uint32_t SystemTick()
{
    return GetTickCount();
}

DocumentWindow::LayerTickClock layerTickClock = &SystemTick;

// The number a name carries after the prefix (0 when it carries none).
int32_t NumberAfter(LayerObject* layer, const TQString& prefix)
{
    if (!layer) return 0;
    return ParseNumberAfterPrefix(layer->GetName(), prefix);
}

// A record of exactly the plain command class (not a kind derived from it).
CommandDocumentHistoryProc* PlainCommandRecord(TQHistoryProc* record)
{
    CommandDocumentHistoryProc* command = dynamic_cast<CommandDocumentHistoryProc*>(record);
    if (!command || typeid(*command) != typeid(CommandDocumentHistoryProc)) return nullptr;
    return command;
}

} // namespace

// ---------------------------------------------------------------------------
// Names

TQString DocumentWindow::MakeDefaultLayerName(int32_t kind)
{
    if (kind < 0 || kind >= kDefaultLayerNameCount) return TQString();
    return MakeNumberedLayerName(kDefaultLayerNames[kind]);
}

TQString DocumentWindow::MakeNumberedLayerName(const char* prefix)
{
    const TQString start(prefix ? prefix : "");
    int32_t highest = 0;
    for (int32_t i = 0; i < layers.GetCount(); ++i) {
        LayerObject* layer = layers[i];
        if (!layer) continue;
        const int32_t n = NumberAfter(layer, start);
        if (n > highest) highest = n;
        const int32_t subCount = layer->GetSubLayerCount();
        for (int32_t k = 0; k < subCount; ++k) {
            const int32_t m = NumberAfter(layer->GetSubLayer(k), start);
            if (m > highest) highest = m;
        }
    }
    // 64 bits: a name numbered 2147483647 gives 2147483648, which no longer
    // counts as a number (the next name starts at 1 again) instead of
    // wrapping to a negative one.
    return FormatString("%s%lld", prefix ? prefix : "", static_cast<long long>(highest) + 1);
}

bool DocumentWindow::IsDefaultLayerName(const char* name)
{
    if (!name) return false;
    const TQString text(name);
    for (int32_t i = 0; i < kDefaultLayerNameCount; ++i) {
        if (ParseNumberAfterPrefix(text, TQString(kDefaultLayerNames[i])) != 0) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Groups

bool DocumentWindow::HasLayerGroup(int32_t group)
{
    if (group < 1) return false;
    int32_t members = 0;
    for (int32_t i = 0; i < layers.GetCount(); ++i) {
        LayerObject* layer = layers[i];
        if (layer && layer->IsRaster(false) && layer->GetGroupId() == group && ++members >= 2) return true;
    }
    return false;
}

int32_t DocumentWindow::NextFreeLayerGroup()
{
    int32_t n = 1;
    for (int32_t i = 0; i < layers.GetCount(); ++i) {
        LayerObject* layer = layers[i];
        if (layer && layer->GetGroupId() == n) {
            // Taken: try the next number from the top again.
            ++n;
            i = -1;
        }
    }
    return n;
}

// ---------------------------------------------------------------------------
// Addressing

int32_t DocumentWindow::ResolveLayerIndex(int32_t index) const
{
    const int32_t at = index < 0 ? currentLayer : index;
    if (at < 0 || at >= layers.GetCount() || !layers[at]) return -1;
    return at;
}

// ---------------------------------------------------------------------------
// Undo steps

void DocumentWindow::SetLayerTickClock(LayerTickClock clock)
{
    layerTickClock = clock ? clock : &SystemTick;
}

uint32_t DocumentWindow::ReadLayerTick()
{
    return layerTickClock();
}

void DocumentWindow::PushLayerStep(TQHistoryData* step)
{
    const uint32_t now = layerTickClock();
    PushHistory(step, true);
    // The coalescing measures from the push on the same clock it reads.
    lastEditTick = now;
}

bool DocumentWindow::RecordPropertyChange(int32_t commandId, int32_t index, int32_t oldValue, int32_t newValue)
{
    const uint32_t now = layerTickClock();
    // The step a save marked (its redo state is the saved one) is never
    // coalesced into: the change after the save is a change of its own.
    if (history.position == 0 && history.steps.GetCount() > 0 && history.steps[0]->modifiedAfterRedo &&
        static_cast<uint32_t>(now - lastEditTick) <= kCoalesceMilliseconds) {
        TQHistoryData* newest = history.steps[0];
        CommandDocumentHistoryProc* redo =
            newest->redoProcs.GetCount() == 1 ? PlainCommandRecord(newest->redoProcs[0]) : nullptr;
        if (redo && redo->commandId == commandId && redo->a == index) {
            redo->b = newValue;
            CommandDocumentHistoryProc* undo =
                newest->undoProcs.GetCount() == 1 ? PlainCommandRecord(newest->undoProcs[0]) : nullptr;
            // Back where the step started: the step changes nothing.
            if (undo && undo->commandId == commandId && undo->a == index && undo->b == newValue) {
                DiscardHistoryThrough(newest);
            } else if (!modified) {
                SetModified(true);
            }
            return true;
        }
    }
    CommandDocumentHistoryProc* redo = new (std::nothrow) CommandDocumentHistoryProc(this, commandId, index, newValue);
    CommandDocumentHistoryProc* undo = new (std::nothrow) CommandDocumentHistoryProc(this, commandId, index, oldValue);
    TQHistoryData* step = (redo && undo) ? new (std::nothrow) TQHistoryData(undo, redo) : nullptr;
    if (!step) {
        delete redo;
        delete undo;
        return false;
    }
    // A step that could not take its records has deleted them.
    if (step->redoProcs.GetCount() == 0) {
        delete step;
        return false;
    }
    PushLayerStep(step);
    return true;
}

// ---------------------------------------------------------------------------
// Refreshes

void DocumentWindow::RefreshLayerPanelAfterChange(bool controls)
{
    if (background) return;
    shell->RefreshLayerPanel(this, controls);
}

void DocumentWindow::RefreshCanvasAfterLayerChange()
{
    if (background || !compositeBuffer) return;
    const VMRect whole(0, 0, width, height);
    if (CompositeLayers(whole, false, false, false) > 0) return;
    // Every pixel may have changed: a full redraw, which also writes the
    // pixels outside a shown selection (a redraw of the outline alone
    // writes only the selected ones).
    RenderView(nullptr, whole, true, true, true, false, true);
}

void DocumentWindow::RefreshPreviewAfterLayerChange()
{
    if (background) return;
    shell->RefreshPreview(this, nullptr, true, false);
}

void DocumentWindow::SelectPathAfterLayerChange()
{
    if (currentLayer < 0 || currentLayer >= layers.GetCount() || !layers[currentLayer]) return;
    LayerObject* layer = layers[currentLayer];
    if (!layer->IsPathLayer(false)) return;
    const int32_t b = layer->GetCurrentSubLayer();
    if (b < -1 || b >= layer->GetSubLayerCount()) return;
    // The path index {current layer, b} and the current path object (the
    // visible live path object at b) follow.
    SelectSubLayer(currentLayer, b, false, true, false, false, true);
}
