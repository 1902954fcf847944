// The user agreement asked for at the first start.
//
// ConfirmAgreement answers at once when the current user accepted the
// agreement before (ProgramSettingsWin32.h); otherwise it shows
// LicenseAgreementDialog modally. "同意する" records the acceptance for the
// user; "同意しない", closing the dialog, or a record that cannot be
// written end the program.
#pragma once

#include <stdint.h>

#include "win32/TQWin32DialogWindow.h"

class LicenseAgreementDialog : public TQWin32DialogWindow {
public:
    explicit LicenseAgreementDialog(HINSTANCE instance) : TQWin32DialogWindow(instance) {}

    // 1 (accept) and 2 (decline) end the dialog with their id; the link
    // opens the program's web page at "freeware" and the dialog stays.
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    // Puts the agreement text (string 107) into the read-only edit box.
    bool PostCreate(TQWin32WindowCreateInfo* info) override;
};

// 0 when the program must end (declined, closed, or the acceptance could
// not be recorded), non-zero when the agreement is accepted. root: the
// program's registry root below HKEY_CURRENT_USER.
int32_t ConfirmAgreement(HINSTANCE instance, const char* root);
