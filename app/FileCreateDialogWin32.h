// The new-image dialog FileCreateDialog ("新規作成", template 202) of the
// File menu: width, height, canvas colour, transparency and the first
// layer's kind of the next new document.
//
// It holds the values it edits; "作成" reads the items back and closes with
// 1, "中止" closes with 2 and nothing is taken. The main window runs it
// through the shell's dialog table (ShellDialogsWin32.h) and stores the
// values (MainWindow::RunFileCreateDialog).
#pragma once

#include <stdint.h>

#include "win32/TQWin32DialogWindow.h"

// The new-image values being edited.
struct NewImageSettings {
    int32_t width = 512;    // 1..5120
    int32_t height = 512;
    uint32_t canvasColor = 0xFFFFFFFFu;
    bool colorChosen = false;  // the colour came from the colour choice (alpha 255)
    bool transparent = true;
    int32_t layerKind = 0;  // 0 raster, 1 text, 2 path
};

class FileCreateDialog : public TQWin32DialogWindow {
public:
    FileCreateDialog(HINSTANCE instance, const NewImageSettings& start);

    // The create info of a modal run over the owner: the items filled from
    // the values, title "新規作成", centred on the owner. The caller owns it.
    TQWin32DialogWindowCreateInfo* MakeCreateInfo(TQWin32Window* owner);

    // "作成" reads the items and closes with 1, "中止" with 2.
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t d) override;

    // Reads the items into values.
    void AcceptValues();

    NewImageSettings values;
};

// The texts of the new-image dialog's layer list, in kind order.
extern const char* const kNewLayerKindNames[3];
