// The Layer menu's commands that are not layer processes: adding,
// duplicating, deleting, renaming, reordering, showing, merging, loading
// and saving layers.
//
// Incomplete: this is the least form that keeps the command table in its
// order: the names and the category are the family's own, Execute refuses
// (-1); the layer operations come with the Layer menu commands.
#pragma once

#include "app/CommandProcess.h"

class LayerCommandProcess : public CommandProcess {
public:
    explicit LayerCommandProcess(int32_t id) : CommandProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t GetCategory() override { return kCategoryLayer; }
    int32_t Execute(DocumentWindow* document) override;
};
