// The Edit menu's command families: EditProcess (undo, redo, redraw, cut,
// copy, paste, erase, grid settings), FillEditProcess (fill) and
// SetCanvasColorEditProcess (canvas colour).
//
// The two families with settings take part in batch runs: BatchPrepare
// asks once and keeps the answer in the process (a clone of the table's
// object), Execute then uses it without asking. The table's own objects
// are never prepared, so the menu always asks.
//
// Names, categories and clones are portable (EditProcess.cpp); Execute and
// the dialogs are the Windows side (EditProcessWin32.cpp).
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
    bool IsBatchEnabled() override { return true; }
    int32_t BatchPrepare(TQWin32Window* owner) override;
    bool BatchDispose() override;
    int32_t Execute(DocumentWindow* document) override;

    int32_t fillKind = 0;  // 0 drawing colour, 1 background colour, 2 and 3 their tiles
};

class SetCanvasColorEditProcess : public EditProcess {
public:
    explicit SetCanvasColorEditProcess(int32_t id) : EditProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    bool IsBatchEnabled() override { return true; }
    int32_t BatchPrepare(TQWin32Window* owner) override;
    bool BatchDispose() override;
    int32_t Execute(DocumentWindow* document) override;

    uint32_t color = 0xFFFFFFFFu;  // 0xFFRRGGBB
    bool transparent = true;
};
