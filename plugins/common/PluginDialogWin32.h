// The base of a plug-in library's dialog windows: owned by the host's
// window, a handle that no framework object of the library wraps. The
// dialog disables that window while it is open and enables it again before
// it goes, so that the owner gets the activation back.
#pragma once

#include "win32/TQWin32DialogWindow.h"

class PluginDialogWindow : public TQWin32DialogWindow {
public:
    PluginDialogWindow(HINSTANCE instance, HWND ownerWindow);

    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    bool QueryDestroy() override;
    void OnPostDestroy() override;

protected:
    HWND owner;

private:
    void EnableOwner();
    bool ownerDisabled = false;
};

// A message over the host's window (owner may be null): the framework's
// message box with an OK button, the owner disabled while it is open and
// enabled again afterwards when it was enabled before.
void ShowPluginMessageBox(HWND owner, const char* text, const char* caption);

// The module that holds the calling library's code (and its dialog
// templates): the library in its DLL, the executable where a test links
// the same code.
HINSTANCE GetPluginCodeModule();
