// The base of a plug-in library's dialog windows.
#include "plugins/common/PluginDialogWin32.h"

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

HINSTANCE GetPluginCodeModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&GetPluginCodeModule), &module);
    return module;
}
