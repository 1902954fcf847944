// The framework's own modal message box.
//
// ShowMessageBox shows a narrow (Shift-JIS) text in "ＭＳ Ｐゴシック" 9 pt
// above one row of push buttons sized from their captions, runs a message
// loop of its own for the whole thread (other windows keep painting) and
// answers the id of the chosen button. One box at a time.
//
// Buttons: either the caller's count (0 or more) with its captions and ids,
// or a preset number; every preset answers 2 for Escape and for closing the
// box:
//   -999 "OK" 1                  -995 "はい" 6, "すべてはい" 256, "いいえ" 7,
//   -998 "OK" 1, "ｷｬﾝｾﾙ" 2             "すべていいえ" 257, "ｷｬﾝｾﾙ" 2
//   -997 "はい" 6, "いいえ" 7     -994 "再試行" 4, "ｷｬﾝｾﾙ" 2
//   -996 "はい" 6, "いいえ" 7,    -993 "継続" 11, "中止" 3
//        "ｷｬﾝｾﾙ" 2               -992 "中止" 3, "再試行" 4, "無視" 5
// Without captions the buttons read "ボタン%d" (1-based); without ids they
// answer their 1-based number.
//
// Keys on a button: arrows and Tab (Shift+Tab backwards) move the default
// button, wrapping at the ends; Enter chooses the default button; Escape
// answers the escape result unless that is negative.
//
// A WM_QUIT that reaches the box's loop belongs to an outer loop: the box
// closes (the escape result) and posts the quit again.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

class TQWin32Window;

// defaultButton: bits 0..30 the 1-based index of the default button (0 or
// out of range: the first); bit 31 brings the box to the foreground.
// The window disabled while the box is open is the owner when disableOwner
// is set, else the main window; it is enabled again only when it was
// enabled before (the box disabled it), however the box ends: a button,
// Escape, the close box, a quit for an outer loop, or its destruction with
// its owner. Answers the chosen id, the escape result for Escape and
// the close box, and -1 when the box could not be made (a box is already
// open, an unknown preset).
int32_t ShowMessageBox(TQWin32Window* owner, bool disableOwner, const char* text, const char* caption,
                       int32_t buttons, uint32_t defaultButton, const char* const* captions, const int32_t* ids,
                       int32_t escapeResult);

// Test seam: while set, ShowMessageBox asks this function instead of
// showing a box (after the presets and the default index are resolved) and
// answers what it returns. ids holds count ids; defaultIndex is 0-based.
typedef int32_t (*TQMessageBoxAnswer)(void* context, const char* text, const char* caption, int32_t count,
                                      const int32_t* ids, int32_t defaultIndex);
void SetMessageBoxAnswer(TQMessageBoxAnswer answer, void* context);

// Test seam: while set, the button records are allocated through this
// function (GlobalAlloc's flags and byte count; the block is freed with
// GlobalFree) instead of GlobalAlloc. Answering null makes the layout fail:
// the box is not shown and ShowMessageBox answers -1.
typedef HGLOBAL (*TQMessageBoxAllocator)(UINT flags, SIZE_T bytes);
void SetMessageBoxAllocator(TQMessageBoxAllocator allocator);
