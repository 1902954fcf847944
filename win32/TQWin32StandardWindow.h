// The standard window: base of the frame, the dialogs and palettes and the
// frame-buffer windows.
//
// It adds to TQWin32Window: a floating window (a parent object, no
// WS_CHILD) registers itself in its parent's owned windows, so that
// enabling, hit-testing and wheel forwarding reach it; with save placement
// on, the client rectangle is read from the registry before creation and
// written back when the window is destroyed (value "ClientRect", REG_BINARY,
// left, top, right, bottom in screen coordinates as four little-endian
// int32); and an about box filled from the executable's version resource.
#pragma once

#include "win32/TQWin32Window.h"

// Commands every standard window answers.
enum : int32_t {
    TQ_COMMAND_ABOUT = 104,  // shows the about box (template 103)
    TQ_COMMAND_CLOSE = 105,  // sends WM_CLOSE
};

class TQWin32StandardWindow : public TQWin32Window {
public:
    explicit TQWin32StandardWindow(HINSTANCE instance);
    ~TQWin32StandardWindow() override;

    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    // With save placement and a registry key: the stored client rectangle
    // replaces the info's rectangle (the key is created when missing).
    bool PreCreate(TQWin32WindowCreateInfo* info) override;
    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    void OnPostDestroy() override;

    // ---- virtual operations appended, in slot order ----------------------

    // The modal about box from a dialog template; item ids of 0 or below
    // take 1324 (description), 1325 (version) and 1326 (legal notice).
    // Answers the dialog result.
    virtual int32_t ShowAbout(int32_t templateId, int32_t descriptionId, int32_t versionId, int32_t legalId);
    // Fills the about box's items from the version resource.
    virtual void InitAboutDialog(HWND dialog);

    bool savePlacement;
    TQString valueName;
    // The window has a place of its own: the stored rectangle was taken at
    // creation, or its owner placed it since (false: it stands where its
    // create info put it, and its owner may place it).
    bool placementRestored;
};
