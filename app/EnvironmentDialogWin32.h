// The preferences dialog EnvironmentDialog ("環境設定", template 201) of
// the File menu: undo steps, memory limit, grid and the base folder of the
// documents' work folders.
//
// It holds the values it edits; its items are filled from them, "設定"
// reads the items back and closes with 1, "キャンセル" closes with 2 and
// nothing is taken. The main window runs it through the shell's dialog
// table (ShellDialogsWin32.h) and applies the values
// (MainWindow::RunEnvironmentDialog, MainWindow::ApplyEnvironmentSettings).
#pragma once

#include <stdint.h>

#include "core/text/TQString.h"
#include "win32/TQWin32DialogWindow.h"

// The preferences being edited.
struct EnvironmentSettings {
    int32_t undoSteps = 30;        // 5..100
    int32_t memoryLimitMB = 512;   // 64..the largest limit
    int32_t gridWidth = 16;        // 4..5120
    int32_t gridHeight = 16;
    uint32_t gridColor = 0xFFFF0000u;  // as shown: alpha 255
    // The temporary-folder text: an existing folder's full path with a
    // trailing '\', or empty (the system's temporary folder).
    TQString workFolder;
};

class EnvironmentDialog : public TQWin32DialogWindow {
public:
    EnvironmentDialog(HINSTANCE instance, const EnvironmentSettings& start, int32_t largestLimitMB);

    // The create info of a modal run over the owner: the items filled from
    // the values, title "環境設定", centred on the owner. The caller owns it.
    TQWin32DialogWindowCreateInfo* MakeCreateInfo(TQWin32Window* owner);

    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    // "設定" (accepted only with a valid folder text), "キャンセル", "...".
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    // A click on the grid colour opens the colour choice.
    int32_t OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t d) override;

    // Reads the items into values. A folder text that is not empty must be
    // an existing folder whose full path with its '\' fits 259 bytes; else
    // the message box says so and false keeps the dialog open.
    bool AcceptValues();

    EnvironmentSettings values;
    int32_t largestLimitMB;
};
