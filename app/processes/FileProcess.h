// The File menu's command family: new, open, save, save as, the clipboard,
// close, preferences and quit; KeyAssignFileProcess adds the keyboard
// assignment.
//
// New (32773) and quit (105) are carried out here. Incomplete: open, save,
// save as, the clipboard commands, close and the preferences come with the
// program's file operations and refuse (-1) until then; the new-image
// dialog is not shown yet (New takes the stored new-image settings as they
// are); the keyboard assignment dialog comes with the keyboard settings.
#pragma once

#include "app/CommandProcess.h"

class FileProcess : public CommandProcess {
public:
    explicit FileProcess(int32_t id) : CommandProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t GetCategory() override { return kCategoryFile; }
    int32_t Execute(DocumentWindow* document) override;
};

class KeyAssignFileProcess : public FileProcess {
public:
    explicit KeyAssignFileProcess(int32_t id) : FileProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t Execute(DocumentWindow* document) override;
};
