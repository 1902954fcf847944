// The shell's system and modal dialogs behind one table (see
// ShellDialogsWin32.h).
#include "app/ShellDialogsWin32.h"

#include "core/io/TQWin32FileDialog.h"
#include "win32/TQWin32ColorChoice.h"
#include "win32/TQWin32DialogWindow.h"

namespace {

// The context goes unused; a null dialog answers TQ_DIALOG_RESULT_FAILED, so callers get a result
// either way.
int32_t RunModalDialog(void*, TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo* info)
{
    return dialog ? dialog->RunModal(info) : TQ_DIALOG_RESULT_FAILED;
}

BOOL ChooseColorSystem(CHOOSECOLORA* choice)
{
    return ChooseColorA(choice);
}

// Filled by a call during static initialisation, so another file's static initialiser must not
// count on it being ready.
ShellDialogCalls current = SystemShellDialogCalls();

} // namespace

ShellDialogCalls SystemShellDialogCalls()
{
    ShellDialogCalls calls;
    calls.openFile = ShowOpenFileDialog;
    calls.openImages = ShowOpenImagesDialog;
    calls.saveFile = ShowSaveFileDialog;
    calls.chooseFolder = ShowFolderDialog;
    calls.chooseColor = ChooseColorSystem;
    calls.runModal = RunModalDialog;
    calls.runModalContext = nullptr;
    return calls;
}

// Refers to the live table, not a copy: a later SetShellDialogCalls shows through a reference
// already held.
const ShellDialogCalls& GetShellDialogCalls()
{
    return current;
}

void SetShellDialogCalls(const ShellDialogCalls* calls)
{
    const ShellDialogCalls system = SystemShellDialogCalls();
    if (!calls) {
        current = system;
        return;
    }
    // Copy first, then fill the gaps: afterwards no function entry is null, which lets
    // RunShellDialog and ChooseShellColor call without checking.
    current = *calls;
    if (!current.openFile) current.openFile = system.openFile;
    if (!current.openImages) current.openImages = system.openImages;
    if (!current.saveFile) current.saveFile = system.saveFile;
    if (!current.chooseFolder) current.chooseFolder = system.chooseFolder;
    if (!current.chooseColor) current.chooseColor = system.chooseColor;
    // The context belongs to the runner it came with, so it is dropped together with a missing
    // runner.
    if (!current.runModal) {
        current.runModal = system.runModal;
        current.runModalContext = nullptr;
    }
}

int32_t RunShellDialog(TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo* info)
{
    return current.runModal(current.runModalContext, dialog, info);
}

COLORREF* GetSharedCustomColors()
{
    // One table for the run, shared with the dialogs' colour buttons.
    return TQWin32SharedCustomColors();
}

// On a null pointer or a cancel, false and *argb stays as it was. The incoming alpha is lost on
// confirming: 0x80FF0000 accepted unchanged comes back as 0xFFFF0000.
bool ChooseShellColor(HWND owner, uint32_t* argb)
{
    if (!argb) return false;
    CHOOSECOLORA choice = {};
    choice.lStructSize = sizeof(choice);
    choice.hwndOwner = owner;
    // 0xAARRGGBB to 0x00BBGGRR and back.
    choice.rgbResult = RGB((*argb >> 16) & 0xFF, (*argb >> 8) & 0xFF, *argb & 0xFF);
    choice.lpCustColors = TQWin32SharedCustomColors();
    // Without CC_RGBINIT the dialog would ignore the starting colour in rgbResult.
    choice.Flags = CC_FULLOPEN | CC_RGBINIT;
    if (!current.chooseColor(&choice)) return false;
    const COLORREF c = choice.rgbResult;
    *argb = 0xFF000000u | static_cast<uint32_t>(GetRValue(c)) << 16 | static_cast<uint32_t>(GetGValue(c)) << 8 |
            static_cast<uint32_t>(GetBValue(c));
    return true;
}
