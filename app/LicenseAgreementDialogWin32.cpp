// The user agreement at the first start (see LicenseAgreementDialogWin32.h).
#include "app/LicenseAgreementDialogWin32.h"

#include <vector>

#include "app/OpenWebPageWin32.h"
#include "app/ProgramSettingsWin32.h"
#include "resources/resource.h"

int32_t LicenseAgreementDialog::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = LOWORD(wParam);
    if (id == IDOK || id == IDCANCEL) {
        modalResult = id;
        Close(false);
        return 0;
    }
    if (id == IDC_AGREEMENT_LINK) {
        if (HIWORD(wParam) == STN_CLICKED) OpenWebPage("freeware");
        return 0;
    }
    return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
}

bool LicenseAgreementDialog::PostCreate(TQWin32WindowCreateInfo* info)
{
    if (!TQWin32DialogWindow::PostCreate(info)) return false;
    // The string table keeps the text as UTF-16; a zero buffer size answers
    // a pointer into the resource itself, not terminated.
    const WCHAR* text = nullptr;
    const int length = LoadStringW(instance, IDS_LICENSE_AGREEMENT, reinterpret_cast<LPWSTR>(&text), 0);
    if (length > 0 && text) {
        std::vector<WCHAR> copy(text, text + length);
        copy.push_back(0);
        SetDlgItemTextW(dialogHandle, IDC_AGREEMENT_TEXT, copy.data());
    }
    return true;
}

int32_t ConfirmAgreement(HINSTANCE instance, const char* root)
{
    if (IsAgreementAccepted(root)) return 1;

    LicenseAgreementDialog dialog(instance);
    TQWin32DialogWindowCreateInfo info(IDD_LICENSE_AGREEMENT, true, 0, nullptr);
    info.title.Assign(L"てくお２ 使用許諾契約");
    info.icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_TEQUO2));
    info.smallIcon = info.icon;
    info.placement = 4;
    // While it runs the dialog is the application's window for the
    // framework (message boxes, the modal loop).
    TQWin32Window* previous = TQWin32MainWindow;
    TQWin32MainWindow = &dialog;
    const int32_t result = dialog.RunModal(&info);
    TQWin32MainWindow = previous;
    if (result != IDOK) return 0;
    return RecordAgreementAccepted(root) ? 1 : 0;
}
