// The sizable tool windows' least size at creation.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

// A remembered rectangle whose client area is smaller than the window's
// least client size (its page and docked bars) would cut the controls below
// the list: the window grows, keeping its top-left corner, to hold them.
inline void GrowToLeastClientSize(HWND handle, int32_t leastWidth, int32_t leastHeight)
{
    RECT client;
    if (!handle || !GetClientRect(handle, &client) || (client.right >= leastWidth && client.bottom >= leastHeight)) {
        return;
    }
    RECT frame;
    GetWindowRect(handle, &frame);
    const int32_t width = frame.right - frame.left;
    const int32_t height = frame.bottom - frame.top;
    const int32_t wantedWidth = leastWidth + (width - client.right);
    const int32_t wantedHeight = leastHeight + (height - client.bottom);
    SetWindowPos(handle, nullptr, 0, 0, width > wantedWidth ? width : wantedWidth,
                 height > wantedHeight ? height : wantedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
