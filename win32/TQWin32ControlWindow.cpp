// The control-hosting window: creation of its control and its layout
// between the docked bars.
#include "win32/TQWin32ControlWindow.h"

#include <commctrl.h>

#include "core/TQLog.h"

// Builds a window around one child control. PostCreate runs the base window's steps, gets a
// creation record from CreateClient and takes it through the three control steps. After that
// OnSize and OnSetFocus pass size and focus on to the control, which LayoutChildren fits between
// the docked bars.
TQWin32ControlCreateInfo::TQWin32ControlCreateInfo(const char* controlClassName, uint32_t controlStyle, int32_t,
                                                   int32_t, void* parameter)
    : className(controlClassName), style(controlStyle), exStyle(0), menuOrId(nullptr), createParameter(parameter)
{
}

TQWin32ControlCreateInfo::~TQWin32ControlCreateInfo() {}

TQWin32ControlWindow::TQWin32ControlWindow(HINSTANCE instance) : TQWin32StandardWindow(instance), control(nullptr) {}

TQWin32ControlWindow::~TQWin32ControlWindow()
{
    control = nullptr;
}

bool TQWin32ControlWindow::PostCreate(TQWin32WindowCreateInfo* info)
{
    // A floating frame registers with its owner.
    if (!TQWin32StandardWindow::PostCreate(info)) return false;
    InitCommonControls();
    TQWin32ControlCreateInfo* controlInfo = CreateClient(info);
    if (!controlInfo) return false;
    // Each step runs only if the one before succeeded, with no early return, so the record is
    // deleted on every path.
    bool created = PreCreateControl(info, controlInfo);
    if (created) created = CreateControl(info, controlInfo);
    if (created) created = PostCreateControl(info, controlInfo);
    delete controlInfo;
    return created;
}

bool TQWin32ControlWindow::PreCreateControl(TQWin32WindowCreateInfo*, TQWin32ControlCreateInfo*)
{
    return true;
}

bool TQWin32ControlWindow::PostCreateControl(TQWin32WindowCreateInfo*, TQWin32ControlCreateInfo*)
{
    return true;
}

bool TQWin32ControlWindow::CreateControl(TQWin32WindowCreateInfo*, TQWin32ControlCreateInfo* controlInfo)
{
    // The class name may lack a terminator, and CreateWindowExA reads up to one, so it is added
    // here; failing that, nothing is created.
    if (!controlInfo || controlInfo->className.IsEmpty() || !controlInfo->className.NullTerminate()) {
        WriteLog("[TQWin32ControlWindow::CreateControl]生成するコントロールが指定されていません。\n");
        return false;
    }
    HWND created = CreateWindowExA(controlInfo->exStyle, controlInfo->className.GetData(), "", controlInfo->style, 0,
                                   0, 0, 0, handle, controlInfo->menuOrId, instance, controlInfo->createParameter);
    if (!created) return false;
    // Must be set before LayoutChildren, which returns at once without a control. The control was
    // created with size zero and gets its real place there.
    control = created;
    LayoutChildren();
    SetFocus(control);
    return true;
}

namespace {

struct LayoutContext {
    TQWin32Window* window;
    HWND control;
};

BOOL CALLBACK ClipByDockedSibling(HWND sibling, LPARAM parameter)
{
    const LayoutContext* context = reinterpret_cast<const LayoutContext*>(parameter);
    // Filter 3: the control lies between every top-docked and every
    // bottom-docked sibling.
    context->window->ClipLayoutRect(sibling, context->control, 3);
    return TRUE;
}

} // namespace

void TQWin32ControlWindow::LayoutChildren()
{
    // Size messages can arrive while the window is still being created, before the control exists.
    if (!handle || !control) return;
    GetClientRect(handle, &layoutRect);
    // May live on the stack, because EnumChildWindows returns only after its last callback.
    LayoutContext context = {this, control};
    EnumChildWindows(handle, ClipByDockedSibling, reinterpret_cast<LPARAM>(&context));
    // The edges become a size: top 30 and bottom 580 give a height of 550.
    MoveWindow(control, layoutRect.left, layoutRect.top, layoutRect.right - layoutRect.left,
               layoutRect.bottom - layoutRect.top, TRUE);
}

int32_t TQWin32ControlWindow::OnSize(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // The base places the bars first; the control's area is measured from their new positions.
    TQWin32StandardWindow::OnSize(hwnd, wParam, lParam);
    if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) LayoutChildren();
    return defaultProc == DefMDIChildProcW ? 1 : 0;
}

int32_t TQWin32ControlWindow::OnSetFocus(HWND, WPARAM, LPARAM)
{
    if (control) SetFocus(control);
    return defaultProc == DefMDIChildProcW ? 1 : 0;
}
