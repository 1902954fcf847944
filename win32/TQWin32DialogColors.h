// The framework's table of interface colours (the drawn dialog items also
// use the HSV conversions of TQColorHsv.h, included here).
//
// DialogColorTable holds 20 colours 0xFFRRGGBB shared by the whole
// program: 0 button face (background of drawn items and empty list areas),
// 1 highlight (selected list cell), 2 3D light, 3 button shadow, 4 button
// highlight (unselected list cell), 5 3D dark shadow, 6 button text,
// 7 highlight text, and 8 + 2k / 9 + 2k a light and a strong tint of the
// hue 60k degrees (k = 0..5: red, yellow, green, cyan, blue, magenta).
// The first dialog window of the process fills it; later changes of the
// system colours are not followed.
//
// A raised frame has entry 4 on its top and left edges and entry 5 on its
// bottom and right edges, with a second outline one pixel inside (entry 2
// top and left, entry 3 bottom and right); a sunken frame swaps the two
// colours of each outline.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"
#include "win32/TQColorHsv.h"

enum : int32_t { TQ_DIALOG_COLOR_COUNT = 20 };

extern uint32_t DialogColorTable[TQ_DIALOG_COLOR_COUNT];

// Where the system colours come from (GetSysColor's form: 0x00BBGGRR).
typedef DWORD (*TQSysColorSource)(int32_t index);

// Fills a table of TQ_DIALOG_COLOR_COUNT entries from the source: entries
// 0..7 from the eight system colours, the tints from the saturation S and
// value V of entry 4: with S at most 50 the light tint is (60k, (S + 255) / 2,
// 255) and the strong one (60k, 255, 255); otherwise (60k, S / 2, 255) and
// (60k, S / 2, V / 2).
void FillDialogColors(uint32_t* table, TQSysColorSource source);
// Fills DialogColorTable from the current source the first time it is
// called in the process (or after ForgetDialogColorTable); true when it
// filled it now.
bool FillDialogColorTableOnce();

// Test seams: the source of the system colours (null: GetSysColor; answers
// the previous one) and forgetting that the table was filled.
TQSysColorSource SetDialogSysColorSource(TQSysColorSource source);
void ForgetDialogColorTable();
