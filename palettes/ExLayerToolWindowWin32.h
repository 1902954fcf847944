// What the camera and the model tool windows (CameraToolWindow.h,
// ModelToolWindow.h) share: the grid controls, which dialogs 227 and 232
// lay out alike, and the making of a floating tool window of an extended
// layer over the main window.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include <new>

#include "core/text/TQString.h"
#include "render3d/CameraSet.h"
#include "resources/camera.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemSpin.h"
#include "win32/TQWin32DialogWindow.h"

// The grid controls' items.
const int32_t kGridToolItemCount = 8;

// The grid controls into items[0 .. kGridToolItemCount - 1], null where
// memory was refused: the plane boxes XZ (on), YZ and XY (off),
// "追従移動" (on), the line counts of X, Y and Z (5 each) and the
// interval (1, four decimals).
inline void MakeGridToolItems(TQWin32DialogItem** items)
{
    items[0] = new (std::nothrow) TQWin32DialogItemBitmapCheckBox(IDC_CAMERA_GRID_XZ, IDB_GRID_XZ, true);
    items[1] = new (std::nothrow) TQWin32DialogItemBitmapCheckBox(IDC_CAMERA_GRID_YZ, IDB_GRID_YZ, false);
    items[2] = new (std::nothrow) TQWin32DialogItemBitmapCheckBox(IDC_CAMERA_GRID_XY, IDB_GRID_XY, false);
    items[3] = new (std::nothrow) TQWin32DialogItemCheckBox(IDC_CAMERA_FOLLOW, true);
    items[4] = new (std::nothrow)
        TQWin32DialogItemSpin(IDC_CAMERA_LINES_X_SPIN, 5, kMinGridLineCount, kMaxGridLineCount, IDC_CAMERA_LINES_X_EDIT);
    items[5] = new (std::nothrow)
        TQWin32DialogItemSpin(IDC_CAMERA_LINES_Y_SPIN, 5, kMinGridLineCount, kMaxGridLineCount, IDC_CAMERA_LINES_Y_EDIT);
    items[6] = new (std::nothrow)
        TQWin32DialogItemSpin(IDC_CAMERA_LINES_Z_SPIN, 5, kMinGridLineCount, kMaxGridLineCount, IDC_CAMERA_LINES_Z_EDIT);
    items[7] = new (std::nothrow) TQWin32DialogItemDecimalSpin(IDC_CAMERA_INTERVAL_SPIN, IDC_CAMERA_INTERVAL_EDIT, 4,
                                                               1.0, kMinGridInterval, kMaxGridInterval, 0.0);
}

// Makes the window from dialog resourceId with the items (taken in every
// case) as a tool window over owner with the title, hidden until a layer
// of its kind is current; its placement kept under registryRoot +
// placementKey ("\\CameraToolWindow", say; not kept without a root).
// False when an item is null or the window cannot be made.
inline bool CreateExLayerToolWindow(TQWin32DialogWindow* window, int32_t resourceId, const wchar_t* title,
                                    TQWin32Window* owner, const char* registryRoot, const char* placementKey,
                                    int32_t count, TQWin32DialogItem* const* items)
{
    TQWin32DialogWindowCreateInfo info(resourceId, false, count, items);
    for (int32_t i = 0; i < count; ++i) {
        if (!items[i]) return false;
    }
    info.title.Assign(title);
    info.style = WS_POPUP | WS_CAPTION;
    info.exStyle = WS_EX_TOOLWINDOW;
    info.parent = owner;
    info.showCommand = SW_HIDE;
    if (registryRoot) {
        window->registryKey = TQString::ConcatText(TQString(registryRoot), placementKey);
        window->savePlacement = true;
    }
    return window->CreateAndShow(&info);
}
