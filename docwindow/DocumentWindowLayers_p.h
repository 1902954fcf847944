// What the layer and sub-layer command files of DocumentWindow share
// (DocumentWindowLayerList, ...LayerMerge, ...LayerClipboard, ...SubLayers):
// the small steps of building a layer and its undo records.
#pragma once

#include <stdint.h>

#include "core/TQHistory.h"
#include "core/text/TQString.h"
#include "document/LayerObject.h"

namespace doclayers {

// Releases an object nobody took a reference on yet.
inline void DropUnheld(LayerObject* layer)
{
    if (!layer) return;
    layer->Acquire();
    layer->Release();
}

// 1 set, 0 clear, negative: the opposite of the present flag.
inline int32_t NewFlag(int32_t value, uint8_t present)
{
    if (value < 0) return present ? 0 : 1;
    return value >= 1 ? 1 : 0;
}

// The name of a layer, terminated (empty when there is none).
inline TQString NameOf(LayerObject* layer)
{
    TQString name = layer ? layer->GetName() : TQString();
    if (!name.NullTerminate()) return TQString();
    return name;
}

inline const char* TextOf(const TQString& name)
{
    return name.data ? name.data : "";
}

// A record into a step's redo list (appended) or undo list (at index;
// negative: appended); false, the record deleted, when the list cannot take
// it or there is none.
inline bool AddRedo(TQHistoryData* step, TQHistoryProc* record)
{
    if (!record) return false;
    if (step->redoProcs.Add(record) < 0) {
        delete record;
        return false;
    }
    return true;
}

inline bool AddUndo(TQHistoryData* step, TQHistoryProc* record, int32_t index = -1)
{
    if (!record) return false;
    if (step->AddUndoProc(record, index) < 0) {
        delete record;
        return false;
    }
    return true;
}

} // namespace doclayers
