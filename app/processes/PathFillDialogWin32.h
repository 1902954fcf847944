// The path fill dialog in its two forms: the fill-all form (template 222,
// "全領域を塗る": combo boxes 1356 type, 1357 region, 1362 target, 1363
// create) that the fill-all command shows before filling every region, and
// the intersection form (template 230, "交点に制御点を挿入": combo box 1362
// target) of the intersection commands. Each combo starts at the record's
// value (none selected for a value outside its list); "実行" reads them into
// the record (an empty selection gives -1), stores them and closes with 1,
// "中止" closes with 2 touching nothing.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "paths/PathFill.h"
#include "win32/TQWin32DialogWindow.h"

class DocumentWindow;

class PathFillDialog : public TQWin32DialogWindow {
public:
    // options: the caller's record (not owned), read when the dialog opens
    // and written when it is confirmed.
    PathFillDialog(HINSTANCE instance, PathFillOptions* options, bool intersection);
    TQWin32DialogWindowCreateInfo* MakeCreateInfo();
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;

    PathFillOptions* options;
    const bool intersection;
};

// Shows the dialog of the form modally over the document window (the main
// window without one): true when it was confirmed with "実行"; the record
// (whose zeros the stored values replace first) then holds the choices, and
// the store the same. A dialog that cannot be made counts as not confirmed.
bool RunPathFillDialog(DocumentWindow* document, PathFillOptions& options, bool intersection);
