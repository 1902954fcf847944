// The small modal dialogs of the Edit and Select menus: the fill kind
// (FillEditProcessDialog), the canvas colour (SetCanvasColorEditProcessDialog),
// the selection blur diameter (SelectGradationDialog) and the shrink or
// expand amount (SelectZoomDialog).
//
// Each dialog holds the value it edits; its OK button ("実行" or "変更")
// reads the controls into that value and closes with 1, its cancel button
// ("中止") closes with 2. The processes run them through RunMenuDialog,
// which a test may replace to answer without showing the dialog.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "win32/TQWin32DialogWindow.h"

// Runs a modal dialog of the menus (owner: the main window, or none); the
// dialog's result, 1 OK, 2 cancel, or the framework's failure code.
int32_t RunMenuDialog(TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo* info);

// The runner in use: the dialog's own RunModal unless a test set another.
typedef int32_t (*MenuDialogRunner)(void* context, TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo* info);
void SetMenuDialogRunner(MenuDialogRunner runner, void* context);

// The create information of a modal dialog owned by the main window,
// centred on it, from the template with the title and the items (which it
// then owns); null, with every item freed, when an item or the information
// could not be made.
TQWin32DialogWindowCreateInfo* NewMenuDialogInfo(int32_t templateId, const wchar_t* title, int32_t count,
                                                 TQWin32DialogItem* const* items);
// Ends a dialog with the OK result for IDOK, the cancel result otherwise; 0.
int32_t CloseMenuDialog(TQWin32DialogWindow* dialog, int32_t id);

// Fill kinds, in the order of the combo box.
extern const char* const kFillKindNames[4];

// The fill dialog (template 195, "塗りつぶし"): combo box 1215.
class FillEditProcessDialog : public TQWin32DialogWindow {
public:
    FillEditProcessDialog(HINSTANCE instance, int32_t kind);
    TQWin32DialogWindowCreateInfo* MakeCreateInfo();
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t fillKind;  // 0..3
};

// The canvas-colour dialog (template 212, "キャンバス色の変更"): colour
// button 1272 (always opaque), check box 1262 "透明".
class SetCanvasColorEditProcessDialog : public TQWin32DialogWindow {
public:
    SetCanvasColorEditProcessDialog(HINSTANCE instance, uint32_t argb, bool transparentFlag);
    TQWin32DialogWindowCreateInfo* MakeCreateInfo();
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t d) override;
    uint32_t color;    // 0xFFRRGGBB
    bool transparent;
};

// The blur diameter dialog (template 194, "選択範囲をぼかす": slider 1219
// over 1..20 with edit box 1220 and spin 1221) and the shrink or expand
// amount dialog (template 216, "選択範囲を縮小" / "選択範囲を拡大": label
// "縮小量" / "拡大量", slider 1334 over 1..maximum with 1335 and 1336).
// The value is the slider's on "実行"; 0 after "中止".
class SelectAmountDialog : public TQWin32DialogWindow {
public:
    // kind 0 blur, 1 shrink, 2 expand.
    SelectAmountDialog(HINSTANCE instance, int32_t kind, int32_t maximum, int32_t start);
    TQWin32DialogWindowCreateInfo* MakeCreateInfo();
    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;

    const int32_t kind;
    const int32_t maximum;
    int32_t value;
};
