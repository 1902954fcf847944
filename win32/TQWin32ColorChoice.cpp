// The shared colour choice (see TQWin32ColorChoice.h).
#include "win32/TQWin32ColorChoice.h"

#include <commdlg.h>

namespace {

// Asks for a colour through the registered chooser if there is one, else through the system
// dialog. The dialog works directly on this table, so custom colours edited there are offered to
// the next caller.
COLORREF gCustomColors[16] = {0x000000, 0xFF0000, 0x0000FF, 0xFF00FF, 0x00FF00, 0xFFFF00, 0x00FFFF, 0xFFFFFF,
                              0x808080, 0x800000, 0x000080, 0x800080, 0x008000, 0x808000, 0x008080, 0x808080};
TQWin32ColorChooser gChooser = nullptr;
void* gChooserContext = nullptr;

} // namespace

COLORREF* TQWin32SharedCustomColors()
{
    return gCustomColors;
}

bool TQWin32ChooseColor(HWND owner, uint32_t* argb)
{
    if (!argb) return false;
    if (gChooser) return gChooser(gChooserContext, owner, argb);
    CHOOSECOLORA choice = {};
    choice.lStructSize = sizeof(choice);
    choice.hwndOwner = owner;
    // COLORREF keeps red lowest: 0xFF102030 becomes 0x00302010, and the result is swapped back the
    // same way.
    choice.rgbResult = RGB((*argb >> 16) & 0xFF, (*argb >> 8) & 0xFF, *argb & 0xFF);
    choice.lpCustColors = gCustomColors;
    choice.Flags = CC_FULLOPEN | CC_RGBINIT;
    // On cancel or failure *argb keeps its old value.
    if (!ChooseColorA(&choice)) return false;
    const COLORREF c = choice.rgbResult;
    *argb = 0xFF000000u | static_cast<uint32_t>(GetRValue(c)) << 16 | static_cast<uint32_t>(GetGValue(c)) << 8 |
            GetBValue(c);
    return true;
}

void SetTQWin32ColorChooser(TQWin32ColorChooser chooser, void* context)
{
    gChooser = chooser;
    gChooserContext = context;
}
