// The system dialogs and modal dialogs the shell shows, reached through one
// table so that tests can answer them: the common open, multi-select open,
// save and folder dialogs (core/io/TQWin32FileDialog.h), the colour-choice
// dialog, and the run of the shell's own modal dialogs (preferences, new
// image).
//
// Also the 16 custom colours of the colour-choice dialog, which every
// colour button of the shell's dialogs shares for the whole run (not
// stored).
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"
#include "core/containers/TQArray.h"
#include "core/text/TQString.h"

#include <commdlg.h>

class TQWin32DialogWindow;
class TQWin32DialogWindowCreateInfo;

struct ShellDialogCalls {
    bool (*openFile)(char* file, const char* title, int32_t* filterIndex, const char* filter,
                     const char* defaultExtension, const char* initialFolder, HWND owner);
    bool (*openImages)(char* file, int32_t* filterIndex, const char* filter, const char* initialFolder, HWND owner);
    bool (*saveFile)(char* file, const char* title, int32_t* filterIndex, const char* filter,
                     const char* defaultExtension, const char* initialFolder, HWND owner, DWORD flags,
                     TQArray<TQString>* extensions);
    bool (*chooseFolder)(char* path, HWND owner, const char* title);
    BOOL (*chooseColor)(CHOOSECOLORA* choice);
    // Runs a modal dialog of the shell; answers its result (1 OK, 2 cancel).
    // The system's: the dialog's RunModal. A test's may set the dialog's
    // values and answer without showing it, or drive the real dialog.
    int32_t (*runModal)(void* context, TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo* info);
    void* runModalContext;
};

// The calls in use (the system's unless a test set others).
const ShellDialogCalls& GetShellDialogCalls();
// Replaces the calls (copied); null goes back to the system's. A null entry
// of the table uses the system's call.
void SetShellDialogCalls(const ShellDialogCalls* calls);
// The system's table.
ShellDialogCalls SystemShellDialogCalls();

// Runs a modal dialog through the table.
int32_t RunShellDialog(TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo* info);

// The shared custom colours (16 COLORREF values, 0x00BBGGRR).
COLORREF* GetSharedCustomColors();
// The colour-choice dialog (full open) started on the colour (0xAARRGGBB)
// with the shared custom colours; true and *argb = the chosen colour with
// alpha 255 when the user confirmed.
bool ChooseShellColor(HWND owner, uint32_t* argb);
