// The Select menu's commands: the selection commands of the document, three
// of them after a slider dialog (blur diameter, shrink and expand amount,
// remembered by the main window), and the two resets of the floating
// transform region, which need no commit first (they act on it).
//
// Names and the commit rule are portable (SelectProcess.cpp); Execute is
// the Windows side (SelectProcessWin32.cpp).
#pragma once

#include "app/CommandProcess.h"

class SelectProcess : public CommandProcess {
public:
    explicit SelectProcess(int32_t id) : CommandProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t GetCategory() override { return kCategorySelect; }
    bool NeedsCommit() override;
    int32_t Execute(DocumentWindow* document) override;
};

// The largest shrink or expand amount on a canvas: half its longer side,
// at most 20 and at least 1.
int32_t SelectZoomMaximum(int32_t width, int32_t height);
