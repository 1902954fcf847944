// The File menu's command family: new, open, save, save as, the clipboard,
// close, preferences and quit; KeyAssignFileProcess adds the keyboard
// assignment (its dialog, KeyAssignDialogWin32.h).
//
// Results: New, Open and a new document from the clipboard answer -2 (the
// new document is active); Close answers -3 (the document may be gone);
// Save and Save as answer 0, -1 (cancelled) or 4 with the path as the error
// detail; the dialogs -1; Quit -4 (the frame closes).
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
