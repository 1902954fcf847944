// The base of a plug-in library's dialog windows.
#include "plugins/common/PluginDialogWin32.h"

#include "win32/TQWin32MessageBox.h"

namespace {

// A window of the host that no framework object of the library wraps, as
// the message box takes its owner: only the handle is used.
class ForeignWindow : public TQWin32Window {
public:
    explicit ForeignWindow(HWND window) : TQWin32Window(GetPluginCodeModule()) { handle = window; }
    ~ForeignWindow() override { handle = nullptr; }
};

} // namespace

PluginDialogWindow::PluginDialogWindow(HINSTANCE instance, HWND ownerWindow)
    : TQWin32DialogWindow(instance), owner(ownerWindow)
{
}

bool PluginDialogWindow::PostCreate(TQWin32WindowCreateInfo* info)
{
    if (!TQWin32DialogWindow::PostCreate(info)) return false;
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        ownerDisabled = true;
    }
    return true;
}

bool PluginDialogWindow::QueryDestroy()
{
    EnableOwner();
    return TQWin32DialogWindow::QueryDestroy();
}

void PluginDialogWindow::OnPostDestroy()
{
    EnableOwner();
    TQWin32DialogWindow::OnPostDestroy();
}

void PluginDialogWindow::EnableOwner()
{
    if (!ownerDisabled) return;
    ownerDisabled = false;
    if (owner && IsWindow(owner)) EnableWindow(owner, TRUE);
}

void ShowPluginMessageBox(HWND owner, const char* text, const char* caption)
{
    ForeignWindow window(owner && IsWindow(owner) ? owner : nullptr);
    ShowMessageBox(window.handle ? &window : nullptr, window.handle != nullptr, text, caption, -999, 0x80000000u,
                   nullptr, nullptr, 0);
}

HINSTANCE GetPluginCodeModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&GetPluginCodeModule), &module);
    return module;
}
