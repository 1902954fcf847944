// The standard window: owned-window registration, saved placement and the
// about box.
#include "win32/TQWin32StandardWindow.h"

#include "win32/TQWin32RegistryKey.h"
#include "win32/TQWin32VersionInfo.h"

TQWin32StandardWindow::TQWin32StandardWindow(HINSTANCE instance)
    : TQWin32Window(instance), savePlacement(false), valueName("ClientRect"), placementRestored(false)
{
}

TQWin32StandardWindow::~TQWin32StandardWindow() {}

bool TQWin32StandardWindow::PreCreate(TQWin32WindowCreateInfo* info)
{
    if (!TQWin32Window::PreCreate(info)) return false;
    placementRestored = false;
    if (!savePlacement || registryKey.IsEmpty()) return true;
    registryKey.NullTerminate();
    valueName.NullTerminate();
    TQWin32RegistryKey key;
    if (key.Create(HKEY_CURRENT_USER, registryKey.GetData(), KEY_READ)) {
        // Only a value of exactly the stored layout is taken; anything else
        // leaves the default rectangle.
        RECT stored;
        DWORD type = 0;
        DWORD size = sizeof(stored);
        if (RegQueryValueExA(key.key, valueName.GetData(), nullptr, &type, reinterpret_cast<BYTE*>(&stored),
                             &size) == ERROR_SUCCESS &&
            type == REG_BINARY && size == sizeof(stored)) {
            info->rect = stored;
            placementRestored = true;
        }
    }
    return true;
}

bool TQWin32StandardWindow::PostCreate(TQWin32WindowCreateInfo* info)
{
    if (info && parent && (info->style & WS_CHILD) == 0) parent->ownedWindows.Add(this);
    return true;
}

void TQWin32StandardWindow::OnPostDestroy()
{
    if (IsFloating()) parent->ownedWindows.RemoveValue(this);
    if (savePlacement && !registryKey.IsEmpty()) {
        registryKey.NullTerminate();
        valueName.NullTerminate();
        TQWin32RegistryKey key;
        if (key.Create(HKEY_CURRENT_USER, registryKey.GetData(), KEY_WRITE)) {
            RegSetValueExA(key.key, valueName.GetData(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&clientRect),
                           sizeof(clientRect));
        }
    }
    TQWin32Window::OnPostDestroy();
}

int32_t TQWin32StandardWindow::OnCommand(HWND hwnd, WPARAM wParam, LPARAM)
{
    switch (LOWORD(wParam)) {
    case TQ_COMMAND_CLOSE:
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case TQ_COMMAND_ABOUT:
        ShowAbout(103, 0, 0, 0);
        return 0;
    default:
        return 1;
    }
}

// ---------------------------------------------------------------------------
// About box
// ---------------------------------------------------------------------------

// The item ids of the open about box (one at a time: it is modal).
static int32_t aboutDescriptionId = 1324;
static int32_t aboutVersionId = 1325;
static int32_t aboutLegalId = 1326;
// The window whose owned windows the open about box has disabled and owes
// the enabling; none when the box had no owner and disabled nothing.
static TQWin32Window* aboutDisabledWindow = nullptr;

static INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        HWND owner = GetParent(dialog);
        if (!owner) return TRUE;
        RECT ownerRect;
        RECT dialogRect;
        GetWindowRect(owner, &ownerRect);
        GetWindowRect(dialog, &dialogRect);
        const int32_t x = (ownerRect.left + ownerRect.right) / 2 - (dialogRect.right - dialogRect.left) / 2;
        const int32_t y = (ownerRect.top + ownerRect.bottom) / 2 - (dialogRect.bottom - dialogRect.top) / 2;
        SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The window that opened the box came as the dialog's parameter.
        TQWin32StandardWindow* window = reinterpret_cast<TQWin32StandardWindow*>(lParam);
        if (window) window->InitAboutDialog(dialog);
        if (TQWin32MainWindow) {
            TQWin32MainWindow->EnableOwned(false, nullptr);
            aboutDisabledWindow = TQWin32MainWindow;
        }
        return TRUE;
    }
    case WM_DESTROY:
        if (aboutDisabledWindow) {
            TQWin32Window* disabled = aboutDisabledWindow;
            aboutDisabledWindow = nullptr;
            disabled->EnableOwned(true, nullptr);
        }
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

int32_t TQWin32StandardWindow::ShowAbout(int32_t templateId, int32_t descriptionId, int32_t versionId,
                                         int32_t legalId)
{
    aboutDescriptionId = descriptionId > 0 ? descriptionId : 1324;
    aboutVersionId = versionId > 0 ? versionId : 1325;
    aboutLegalId = legalId > 0 ? legalId : 1326;
    return static_cast<int32_t>(DialogBoxParamW(instance, MAKEINTRESOURCEW(templateId), handle, AboutDialogProc,
                                                reinterpret_cast<LPARAM>(this)));
}

void TQWin32StandardWindow::InitAboutDialog(HWND dialog)
{
    TQWin32VersionInfo version;
    if (!version.Read()) return;
    TQString text;
    HWND item = GetDlgItem(dialog, aboutDescriptionId);
    if (item) {
        version.GetString(&text, "FileDescription");
        if (!text.IsEmpty() && text.NullTerminate()) SetWindowTextA(item, text.GetData());
    }
    item = GetDlgItem(dialog, aboutVersionId);
    if (item) {
        version.GetString(&text, "FileVersion");
        text.NullTerminate();
        TQString line = FormatString("Version %s", text.GetData() ? text.GetData() : "");
        if (line.NullTerminate()) SetWindowTextA(item, line.GetData());
    }
    item = GetDlgItem(dialog, aboutLegalId);
    if (item) {
        version.GetString(&text, "LegalCopyright");
        if (text.NullTerminate()) SetWindowTextA(item, text.GetData() ? text.GetData() : "");
    }
    version.Free();
}
