// The camera tool window "カメラレイヤー": the floating palette of the camera
// layer (render3d/CameraLayerObject.h). It lists the camera sets of the
// bound layer; adds ("追加"), duplicates ("複製"), renames ("改名"), deletes
// ("削除") and reorders ("▲", "▼") them; switches the current set between
// perspective ("パース") and free ("自由") mode; and edits the grid of the
// current set (planes XZ, YZ, XY, "追従移動", the line counts of X, Y and Z,
// the interval). Its menu commands (menu 228, opened by the camera layer on
// a right click) reset guides and grids and open the grid coordinate
// dialog. Every change goes through the camera layer, which applies it and
// records it for undo; the window only shows the layer's state.
//
// The camera kind's command object makes the window (CreateCameraToolWindow,
// a modeless dialog window from dialog 227 owned by the main window, its
// placement kept under "<root>\\CameraToolWindow"), binds it to the current
// camera layer of the active document while that layer's tool runs
// (Attach, Detach) and destroys it at shutdown. While unbound every
// control event and command does nothing. A bound layer and the layer the
// controls show are held by one reference each.
//
// InputGridCoordDialog (dialog 231, "グリッドの座標を入力") asks for a grid
// point: three decimal spins of 4 decimals in -500000..500000, "変更" and
// "中止".
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "raster/geometry/TQVector.h"
#include "win32/TQWin32DialogWindow.h"

class CameraLayerObject;
class ExLayerDocument;
class TQWin32DialogItemAutoRadioButton;
class TQWin32DialogItemCheckBox;
class TQWin32DialogItemDecimalSpin;
class TQWin32DialogItemListBox;
class TQWin32DialogItemSpin;

class CameraToolWindow : public TQWin32DialogWindow {
public:
    explicit CameraToolWindow(HINSTANCE instance);
    // Lets the layers it holds go.
    ~CameraToolWindow() override;

    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    void OnPostDestroy() override;
    int32_t OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t d) override;
    // The buttons and the commands of menu 228; other ids go to the dialog
    // window.
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    // The guide commands of menu 228 follow the last right click.
    int32_t OnInitMenuPopup(HWND hwnd, WPARAM wParam, LPARAM lParam) override;

    // The window's binding while the layer's tool runs: the controls show
    // the layer (not forced, the list rebuilt).
    void Attach(ExLayerDocument* document, CameraLayerObject* layer);
    // Clears the bound document and layer; the controls keep showing it.
    void Detach();
    // Nothing for a null layer, or when not forced and the controls show it
    // already. With rebuildList the list is filled anew with the sets'
    // names ("error" for a missing set) and the current set selected; then
    // the current set's mode, grid planes, follow flag, line counts and
    // interval.
    void BindLayer(CameraLayerObject* layer, bool force, bool rebuildList);
    // The list row of the set at index shows its name again ("error" for a
    // missing set); nothing outside the list or without a bound layer.
    void UpdateCameraName(int32_t index);
    // What the last right click picked (the camera layer sets it).
    void SetRightClickPick(int32_t hit, int32_t plane, const TQVector3Dbl& point);
    // Menu 228's first pop-up at the pointer, its commands to this window.
    void ShowContextMenu();

    ExLayerDocument* document;     // of the bound layer, or null
    CameraLayerObject* layer;      // the bound layer (one reference), or null
    CameraLayerObject* shownLayer; // the layer the controls show (one reference), or null
    int32_t hitCode;               // guide or handle under the last right click, -1 none
    int32_t pickedPlane;           // grid handle picked under the last right click, -1 none
    TQVector3Dbl pickedPoint;      // its world point

    TQWin32DialogItemListBox* list;
    TQWin32DialogItemAutoRadioButton* kind;
    TQWin32DialogItemCheckBox* planes[3];  // XZ, YZ, XY
    TQWin32DialogItemCheckBox* follow;
    TQWin32DialogItemSpin* lineCounts[3];  // X, Y, Z
    TQWin32DialogItemDecimalSpin* interval;

private:
    // Keeps one reference on layer in slot (the old one let go).
    static void Hold(CameraLayerObject*& slot, CameraLayerObject* layer);
    void ShowCurrentSet();
    void RunCommand(int32_t id);
};

// The camera tool window over owner, created and shown; its placement kept
// under registryRoot + "\\CameraToolWindow". Null when it cannot be made.
CameraToolWindow* CreateCameraToolWindow(HINSTANCE instance, TQWin32Window* owner, const char* registryRoot);

class InputGridCoordDialog : public TQWin32DialogWindow {
public:
    InputGridCoordDialog(HINSTANCE instance, const TQVector3Dbl& start);

    // "変更" reads the three spins into point and ends with result 1;
    // "中止" ends with 2.
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;

    TQVector3Dbl point;
    int32_t closedBy;  // 1 "変更", 2 "中止", 0 while open
};

// The grid coordinate dialog over owner (null: the main window), centred
// on it: true with point updated when it closed with "変更", false (point
// unchanged) otherwise.
bool ShowInputGridCoordDialog(TQWin32Window* owner, TQVector3Dbl& point);
