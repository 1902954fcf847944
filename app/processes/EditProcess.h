// The Edit menu's command families: EditProcess (undo, redo, redraw, cut,
// copy, paste, erase, grid settings), FillEditProcess (fill) and
// SetCanvasColorEditProcess (canvas colour).
//
// Incomplete: these are the least forms that keep the command table in its
// order: names and category are the families' own, Execute refuses (-1)
// and none of them takes part in batch runs yet. The Edit menu processes
// replace them.
#pragma once

#include "app/CommandProcess.h"

class EditProcess : public CommandProcess {
public:
    explicit EditProcess(int32_t id) : CommandProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t GetCategory() override { return kCategoryEdit; }
    int32_t Execute(DocumentWindow* document) override;
};

class FillEditProcess : public EditProcess {
public:
    explicit FillEditProcess(int32_t id) : EditProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
};

class SetCanvasColorEditProcess : public EditProcess {
public:
    explicit SetCanvasColorEditProcess(int32_t id) : EditProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
};
