// The Select menu's commands.
//
// Incomplete: this is the least form that keeps the command table in its
// order: names, category and the commit rule are the family's own (the two
// commands that act on the pending transform, 33060 and 33058, need no
// commit first); Execute refuses (-1) until the selection commands come.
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
