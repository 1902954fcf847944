// Window geometry, size limits and docked layout of TQWin32Window.
//
// Every window keeps its own picture of where it is (window rectangle,
// client rectangle in screen coordinates, client and non-client sizes),
// refreshed on user moves, on every restore or maximise and on Relayout.
// While the user drags a border the client size is held to the limits and
// the size grid; on every size change the docked children are laid out:
// bars at the top and the bottom first, then the window filling the rest.
#include <algorithm>

#include "win32/TQWin32Window.h"

bool TQWin32Window::UpdateGeometry()
{
    RECT client;
    if (!handle || !GetClientRect(handle, &client)) return false;
    // No client height, as while minimized: keep the old picture.
    if (client.top == 0 && client.bottom == 0) return false;
    GetWindowRect(handle, &windowRect);
    clientWidth = client.right - client.left;
    clientHeight = client.bottom - client.top;
    nonClientWidth = (windowRect.right - windowRect.left) - clientWidth;
    nonClientHeight = (windowRect.bottom - windowRect.top) - clientHeight;
    clientRect.left = windowRect.left - frameInsets.left;
    clientRect.top = windowRect.top - frameInsets.top;
    clientRect.right = clientRect.left + clientWidth;
    clientRect.bottom = clientRect.top + clientHeight;
    return true;
}

void TQWin32Window::SetSizeLimits(int32_t minimumWidth, int32_t minimumHeight, int32_t maximumWidth,
                                  int32_t maximumHeight, int32_t widthStepValue, int32_t heightStepValue)
{
    minWidth = minimumWidth;
    minHeight = minimumHeight;
    maxWidth = maximumWidth;
    maxHeight = maximumHeight;
    widthStep = widthStepValue;
    heightStep = heightStepValue;
}

void TQWin32Window::Relayout()
{
    OnSize(handle, SIZE_RESTORED,
           static_cast<LPARAM>(static_cast<uint32_t>(clientWidth & 0xFFFF) |
                               (static_cast<uint32_t>(clientHeight & 0xFFFF) << 16)));
}

int32_t TQWin32Window::OnActivate(HWND, WPARAM wParam, LPARAM)
{
    active = LOWORD(wParam) != WA_INACTIVE;
    return 0;
}

int32_t TQWin32Window::OnMoving(HWND, WPARAM, LPARAM)
{
    moved = true;
    return 1;
}

int32_t TQWin32Window::OnMove(HWND, WPARAM, LPARAM)
{
    // Only a move the user made (announced by WM_MOVING) refreshes the
    // geometry; programmatic moves keep the stored client rectangle.
    if (moved) UpdateGeometry();
    moved = false;
    return 1;
}

int32_t TQWin32Window::OnEnterSizeMove(HWND, WPARAM, LPARAM)
{
    inSizeMove = true;
    return 1;
}

int32_t TQWin32Window::OnExitSizeMove(HWND, WPARAM, LPARAM)
{
    inSizeMove = false;
    return 1;
}

// One client length held to its limits (below 0: none) and snapped down to
// its step (0: none). Snapping never leaves the length below the minimum:
// it then takes the next multiple of the step, or the minimum itself when
// that multiple would pass the maximum.
static int32_t LimitClientLength(int32_t length, int32_t minimum, int32_t maximum, int32_t step, bool* changed)
{
    if (minimum >= 0 && length < minimum) {
        length = minimum;
        *changed = true;
    }
    if (maximum >= 0 && length > maximum) {
        length = maximum;
        *changed = true;
    }
    if (step > 0 && length % step != 0) {
        length -= length % step;
        *changed = true;
        if (minimum >= 0 && length < minimum) {
            length += step;
            if (maximum >= 0 && length > maximum) length = minimum;
        }
    }
    return length;
}

int32_t TQWin32Window::OnSizing(HWND, WPARAM wParam, LPARAM lParam)
{
    RECT* rect = reinterpret_cast<RECT*>(lParam);
    if (!rect) return 1;
    bool changed = false;
    const int32_t w = LimitClientLength((rect->right - rect->left) - nonClientWidth, minWidth, maxWidth,
                                        widthStep, &changed);
    const int32_t h = LimitClientLength((rect->bottom - rect->top) - nonClientHeight, minHeight, maxHeight,
                                        heightStep, &changed);
    if (!changed) {
        sized = true;
        return 1;
    }

    bool moveLeft = false;
    bool moveRight = false;
    bool moveTop = false;
    bool moveBottom = false;
    switch (wParam) {
    case WMSZ_LEFT: moveLeft = true; break;
    case WMSZ_RIGHT: moveRight = true; break;
    case WMSZ_TOP: moveTop = true; break;
    case WMSZ_TOPLEFT: moveTop = moveLeft = true; break;
    case WMSZ_TOPRIGHT: moveTop = moveRight = true; break;
    case WMSZ_BOTTOM: moveBottom = true; break;
    case WMSZ_BOTTOMLEFT: moveBottom = moveLeft = true; break;
    case WMSZ_BOTTOMRIGHT: moveBottom = moveRight = true; break;
    default: break;
    }
    if (moveTop) rect->top = (rect->bottom - nonClientHeight) - h;
    if (moveRight) rect->right = rect->left + nonClientWidth + w;
    if (moveBottom) rect->bottom = rect->top + nonClientHeight + h;
    if (moveLeft) rect->left = rect->right - nonClientWidth - w;
    sized = true;
    return 1;
}

int32_t TQWin32Window::OnSize(HWND, WPARAM wParam, LPARAM lParam)
{
    switch (wParam) {
    case SIZE_RESTORED:
        if (!UpdateGeometry()) return 1;
        minimized = false;
        maximized = false;
        break;
    case SIZE_MINIMIZED:
        minimized = true;
        break;
    case SIZE_MAXIMIZED:
        maximized = true;
        if (!UpdateGeometry()) return 1;
        break;
    default:
        break;
    }
    sized = false;
    // Bars first, so that the filling window measures what they leave.
    for (int32_t i = 0; i < dockedChildren.GetCount(); ++i) {
        TQWin32Window* child = dockedChildren[i];
        if (child && (child->dockKind == 1 || child->dockKind == 2)) child->FitToParent(wParam, lParam);
    }
    for (int32_t i = 0; i < dockedChildren.GetCount(); ++i) {
        TQWin32Window* child = dockedChildren[i];
        if (child && child->dockKind == 3) child->FitToParent(wParam, lParam);
    }
    return 1;
}

static BOOL CALLBACK ClipBySibling(HWND sibling, LPARAM context)
{
    reinterpret_cast<TQWin32Window*>(context)->ClipLayoutRect(sibling, nullptr, -1);
    return TRUE;
}

void TQWin32Window::FitToParent(WPARAM, LPARAM)
{
    if (!handle || !parent || !parent->handle) return;
    GetClientRect(parent->handle, &layoutRect);
    EnumChildWindows(parent->handle, ClipBySibling, reinterpret_cast<LPARAM>(this));
    MoveWindow(handle, layoutRect.left, layoutRect.top, layoutRect.right - layoutRect.left,
               layoutRect.bottom - layoutRect.top, TRUE);
}

void TQWin32Window::ClipLayoutRect(HWND sibling, HWND own, int32_t kindFilter)
{
    if (!own) own = handle;
    if (kindFilter < 0) kindFilter = dockKind;
    // EnumChildWindows reports grandchildren too: only true siblings count.
    if (!sibling || sibling == own) return;
    HWND commonParent = GetParent(own);
    if (GetParent(sibling) != commonParent) return;
    TQWin32Window* other = FromHandle(sibling);
    if (!other || other->dockKind == 0) return;

    RECT rect;
    GetWindowRect(sibling, &rect);
    POINT topLeft = {rect.left, rect.top};
    ScreenToClient(commonParent, &topLeft);
    const int32_t siblingTop = topLeft.y;
    const int32_t siblingBottom = topLeft.y + (rect.bottom - rect.top);
    if (other->dockKind == 1 && (kindFilter == 1 || kindFilter == 3)) {
        layoutRect.top = std::max<int32_t>(layoutRect.top, siblingBottom);
    } else if (other->dockKind == 2 && (kindFilter == 2 || kindFilter == 3)) {
        layoutRect.bottom = std::min<int32_t>(layoutRect.bottom, siblingTop);
    }
}

void TQWin32Window::RemoveDockedWindow(TQWin32Window* window)
{
    dockedChildren.RemoveValue(window);
}
