// The camera tool window and the grid coordinate dialog (CameraToolWindow.h).
#include "palettes/CameraToolWindow.h"

#include <math.h>

#include <new>

#include "core/TQLog.h"
#include "core/text/TQWideString.h"
#include "palettes/ExLayerToolWindowWin32.h"
#include "render3d/CameraLayerObject.h"
#include "render3d/ExLayerDocument.h"
#include "resources/camera.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemList.h"
#include "win32/TQWin32DialogItemSpin.h"

namespace {

// The list and the mode, then the grid controls.
const int32_t kToolOwnItemCount = 2;
// The two items of this window come first in the item array and the grid items after them;
// CreateCameraToolWindow sizes and fills its array by this sum.
const int32_t kToolItemCount = kToolOwnItemCount + kGridToolItemCount;
// The grid plane boxes by plane (XZ, YZ, XY) and the line count spins by
// axis (X, Y, Z).
const int32_t kPlaneControls[3] = {IDC_CAMERA_GRID_XZ, IDC_CAMERA_GRID_YZ, IDC_CAMERA_GRID_XY};
const int32_t kLineControls[3] = {IDC_CAMERA_LINES_X_SPIN, IDC_CAMERA_LINES_Y_SPIN, IDC_CAMERA_LINES_Z_SPIN};

const char kMissingName[] = "error";

// The name a list row shows for a set.
TQString RowText(CameraSet* set)
{
    // A missing set still gets a row, so the row number in the list stays equal to the index of
    // the set in the layer.
    if (!set) return TQString(kMissingName);
    TQString name = set->GetName();
    name.NullTerminate();
    return name;
}

// Takes a reference because the returned pointer points into the string: it holds only while that
// string lives and is not changed. A string that cannot be terminated or has no data gives an
// empty text, so the list messages get a valid pointer.
const char* TextOf(TQString& text)
{
    return text.NullTerminate() && text.data ? text.data : "";
}

// Sets both the item's own flag and the mark of the Win32 button. Before the control exists only
// the flag changes.
void SetCheck(TQWin32DialogItemCheckBox* box, bool on)
{
    if (!box) return;
    box->checked = on;
    if (box->controlHandle) SendMessageW(box->controlHandle, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The items' events go quiet while the window shows a state it did not make.
class QuietItems {
public:
    // Turns events off for the whole item array, not only the controls about to change. The
    // destructor turns them on again, so each way out of the scope ends the quiet time.
    explicit QuietItems(TQArray<TQWin32DialogItem*>& items) : items_(items)
    {
        for (int32_t i = 0; i < items_.GetCount(); ++i) {
            if (items_[i]) items_[i]->eventsOn = false;
        }
    }
    // Switches every item on without looking at its earlier state, so a nested QuietItems on the
    // same items would end the quiet of the outer one too.
    ~QuietItems()
    {
        for (int32_t i = 0; i < items_.GetCount(); ++i) {
            if (items_[i]) items_[i]->eventsOn = true;
        }
    }

private:
    TQArray<TQWin32DialogItem*>& items_;
};

} // namespace

// ---------------------------------------------------------------------------
// CameraToolWindow

CameraToolWindow::CameraToolWindow(HINSTANCE instance)
    : TQWin32DialogWindow(instance),
      document(nullptr),
      layer(nullptr),
      shownLayer(nullptr),
      hitCode(-1),
      pickedPlane(-1),
      list(nullptr),
      kind(nullptr),
      follow(nullptr),
      interval(nullptr)
{
    for (int32_t i = 0; i < 3; ++i) {
        planes[i] = nullptr;
        lineCounts[i] = nullptr;
    }
}

// Drops both references; layer and shownLayer may name the same object, which then loses two.
CameraToolWindow::~CameraToolWindow()
{
    Hold(layer, nullptr);
    Hold(shownLayer, nullptr);
}

void CameraToolWindow::Hold(CameraLayerObject*& slot, CameraLayerObject* held)
{
    // The new reference is taken before the old one goes: when slot already holds the same layer
    // and has its last reference, releasing first could destroy the layer being stored. The slot
    // is also updated before Release, so code run by the release finds the new value there.
    if (held) held->Acquire();
    CameraLayerObject* old = slot;
    slot = held;
    if (old) old->Release();
}

bool CameraToolWindow::PostCreate(TQWin32WindowCreateInfo* info)
{
    // The items are looked up only after the base has succeeded. A lookup that finds no item, or
    // one of another type, leaves null; the methods below test each pointer before use, so the
    // window still opens with that control idle.
    if (!TQWin32DialogWindow::PostCreate(info)) return false;
    list = dynamic_cast<TQWin32DialogItemListBox*>(FindItem(IDC_CAMERA_LIST));
    kind = dynamic_cast<TQWin32DialogItemAutoRadioButton*>(FindItem(IDC_CAMERA_KIND_PERSPECTIVE));
    for (int32_t i = 0; i < 3; ++i) {
        planes[i] = dynamic_cast<TQWin32DialogItemCheckBox*>(FindItem(kPlaneControls[i]));
        lineCounts[i] = dynamic_cast<TQWin32DialogItemSpin*>(FindItem(kLineControls[i]));
    }
    follow = dynamic_cast<TQWin32DialogItemCheckBox*>(FindItem(IDC_CAMERA_FOLLOW));
    interval = dynamic_cast<TQWin32DialogItemDecimalSpin*>(FindItem(IDC_CAMERA_INTERVAL_SPIN));
    return true;
}

void CameraToolWindow::OnPostDestroy()
{
    TQWin32DialogWindow::OnPostDestroy();
}

void CameraToolWindow::Attach(ExLayerDocument* site, CameraLayerObject* bound)
{
    // The binding is stored before the controls are filled. Attaching the layer that is already
    // shown makes BindLayer return early, so list and controls keep what they show; a null layer
    // only clears the binding.
    document = site;
    Hold(layer, bound);
    BindLayer(bound, false, true);
}

void CameraToolWindow::Detach()
{
    document = nullptr;
    // shownLayer keeps its own reference. Its address therefore cannot pass to a new layer, and
    // the comparison in BindLayer stays sound at the next Attach.
    Hold(layer, nullptr);
}

void CameraToolWindow::BindLayer(CameraLayerObject* target, bool force, bool rebuildList)
{
    if (!target || (!force && target == shownLayer)) return;
    // Lasts to the end of the method and so also covers ShowCurrentSet; without it, filling the
    // controls could come back through OnItemEvent as edits to the layer.
    QuietItems quiet(items);
    if (rebuildList && list && list->controlHandle) {
        SendMessageW(list->controlHandle, LB_RESETCONTENT, 0, 0);
        for (int32_t i = 0; i < target->GetCameraCount(); ++i) {
            TQString text = RowText(target->GetCameraAt(i));
            // The names are narrow text and go through SendMessageA; the messages without text use
            // the W form.
            SendMessageA(list->controlHandle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(TextOf(text)));
        }
        SendMessageW(list->controlHandle, LB_SETCURSEL, static_cast<WPARAM>(target->GetCurrentIndex()), 0);
        // LB_SETCURSEL sends no selection notice, so the item's own index is set by hand.
        list->selectedIndex = target->GetCurrentIndex();
    }
    // Must come before ShowCurrentSet, which reads the set from shownLayer and not from the
    // parameter.
    Hold(shownLayer, target);
    ShowCurrentSet();
}

// Copies the current set of the shown layer into the controls. It is the second half of BindLayer,
// and OnItemEvent also calls it to put the controls back when the layer refuses an edit.
void CameraToolWindow::ShowCurrentSet()
{
    CameraSet* set = shownLayer ? shownLayer->GetCameraSet() : nullptr;
    if (!set) return;
    if (kind) kind->SetSelection(set->mode);
    for (int32_t i = 0; i < 3; ++i) {
        // Bit i of the mask belongs to plane i. A mask of 5 (binary 101) checks XZ and XY and
        // clears YZ.
        SetCheck(planes[i], (set->gridPlanes & (1 << i)) != 0);
        if (lineCounts[i]) lineCounts[i]->SetValue(set->gridLineCounts[i], false, true);
    }
    SetCheck(follow, set->gridFollows);
    if (interval) interval->SetValue(set->gridInterval);
}

void CameraToolWindow::UpdateCameraName(int32_t index)
{
    if (!layer || !list || !list->controlHandle) return;
    const LRESULT rows = SendMessageW(list->controlHandle, LB_GETCOUNT, 0, 0);
    // On failure LB_GETCOUNT gives -1, which this test also stops: index 0 is not below -1.
    if (index < 0 || index >= rows) return;
    // Saved because deleting the selected row clears the selection. The new text goes back in at
    // the same place, so the saved index still names the same row.
    const LRESULT selected = SendMessageW(list->controlHandle, LB_GETCURSEL, 0, 0);
    TQString text = RowText(layer->GetCameraAt(index));
    SendMessageW(list->controlHandle, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    SendMessageA(list->controlHandle, LB_INSERTSTRING, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(TextOf(text)));
    // -1 means that no row was selected, and then nothing is restored.
    if (selected >= 0) SendMessageW(list->controlHandle, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void CameraToolWindow::SetRightClickPick(int32_t hit, int32_t plane, const TQVector3Dbl& point)
{
    // Kept until the next right click: hitCode decides which menu entries are enabled and which
    // guide is reset, and pickedPoint is the start value of the coordinate dialog.
    hitCode = hit;
    pickedPlane = plane;
    pickedPoint = point;
}

void CameraToolWindow::ShowContextMenu()
{
    // Works with two other methods: while the menu opens, WM_INITMENUPOPUP reaches
    // OnInitMenuPopup, and the chosen entry arrives in OnCommand as WM_COMMAND.
    HMENU menu = LoadMenuW(instance, MAKEINTRESOURCEW(IDR_MENU_CAMERA));
    if (!menu) return;
    HMENU popup = GetSubMenu(menu, 0);
    POINT at = {0, 0};
    GetCursorPos(&at);
    if (popup && handle) TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, handle, nullptr);
    // The loaded menu belongs to no window, so it must be destroyed here; that destroys its pop-up
    // as well.
    DestroyMenu(menu);
}

int32_t CameraToolWindow::OnItemEvent(HWND dialog, int32_t controlId, int32_t eventKind, intptr_t a, intptr_t b,
                                      intptr_t c, intptr_t d)
{
    // The first switch only sorts out foreign ids, so the test for a bound layer below applies to
    // this window's own controls and not to the base's.
    switch (controlId) {
    case IDC_CAMERA_LIST:
    case IDC_CAMERA_KIND_PERSPECTIVE:
    case IDC_CAMERA_GRID_XZ:
    case IDC_CAMERA_GRID_YZ:
    case IDC_CAMERA_GRID_XY:
    case IDC_CAMERA_FOLLOW:
    case IDC_CAMERA_LINES_X_SPIN:
    case IDC_CAMERA_LINES_Y_SPIN:
    case IDC_CAMERA_LINES_Z_SPIN:
    case IDC_CAMERA_INTERVAL_SPIN:
        break;
    default:
        return TQWin32DialogWindow::OnItemEvent(dialog, controlId, eventKind, a, b, c, d);
    }
    // Secondary notifications and events without a bound layer do nothing.
    CameraSet* set = layer ? layer->GetCameraSet() : nullptr;
    if (eventKind != 0 || !layer) return 1;
    const int32_t value = static_cast<int32_t>(a);
    switch (controlId) {
    case IDC_CAMERA_LIST:
        if (layer->SetCurrentIndex(value)) {
            // Forced because the layer is normally the one already shown. The list is not rebuilt:
            // its rows are unchanged and the user has just chosen one.
            BindLayer(layer, true, false);
            if (layer->process) layer->process->RefreshActiveDocument(0, 0);
        }
        break;
    case IDC_CAMERA_KIND_PERSPECTIVE:
        // A negative result means the mode was not taken; the radio buttons then go back to the
        // mode the set really has.
        if (layer->SetCameraMode(value) < 0 && kind && layer->GetCameraSet()) {
            kind->SetSelection(layer->GetCameraSet()->mode);
        }
        break;
    case IDC_CAMERA_GRID_XZ:
    case IDC_CAMERA_GRID_YZ:
    case IDC_CAMERA_GRID_XY: {
        if (!set) break;
        const int32_t bit = controlId == IDC_CAMERA_GRID_XZ ? 1 : controlId == IDC_CAMERA_GRID_YZ ? 2 : 4;
        // One bit changes and the others stay. With mask 5, checking YZ gives 5 | 2 = 7;
        // unchecking XZ then gives 7 & ~1 = 6.
        const int32_t mask = value != 0 ? (set->gridPlanes | bit) : (set->gridPlanes & ~bit);
        if (!layer->SetGridPlanes(mask)) ShowCurrentSet();
        break;
    }
    case IDC_CAMERA_FOLLOW:
        if (!layer->SetGridFollows(value != 0)) ShowCurrentSet();
        break;
    case IDC_CAMERA_LINES_X_SPIN:
    case IDC_CAMERA_LINES_Y_SPIN:
    case IDC_CAMERA_LINES_Z_SPIN: {
        const int32_t axis = controlId == IDC_CAMERA_LINES_X_SPIN ? 0 : controlId == IDC_CAMERA_LINES_Y_SPIN ? 1 : 2;
        if (!layer->SetGridLineCount(axis, value)) ShowCurrentSet();
        break;
    }
    case IDC_CAMERA_INTERVAL_SPIN: {
        if (!interval || !set) break;
        int32_t status = TQ_DECIMAL_VALID;
        // The value is read from the spin itself, since the event's integer cannot carry decimals.
        // Text that is not a valid number in range leaves the set alone.
        const double typed = interval->GetValue(&status);
        if (status != TQ_DECIMAL_VALID) break;
        // A difference below 1e-6 counts as no change, so an event that repeats the present
        // interval does not reach the layer.
        if (fabs(typed - set->gridInterval) >= 1e-6) layer->SetGridInterval(typed);
        break;
    }
    default:
        break;
    }
    return 1;
}

int32_t CameraToolWindow::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = LOWORD(wParam);
    switch (id) {
    case IDC_CAMERA_ADD:
    case IDC_CAMERA_DUPLICATE:
    case IDC_CAMERA_DELETE:
    case IDC_CAMERA_UP:
    case IDC_CAMERA_DOWN:
    case IDC_CAMERA_RENAME:
        // The high word is the notification code of a button; codes other than a click must not
        // run the command.
        if (HIWORD(wParam) != BN_CLICKED) return 1;
        RunCommand(id);
        return 0;
    case IDM_CAMERA_RESET_HIT_GUIDE:
    case IDM_CAMERA_RESET_GUIDE_PAIR:
    case IDM_CAMERA_RESET_ALL_GUIDES:
    case IDM_CAMERA_RESET_ALL_GRIDS:
    case IDM_CAMERA_RESET_GRID_XZ:
    case IDM_CAMERA_RESET_GRID_YZ:
    case IDM_CAMERA_RESET_GRID_XY:
    case IDM_CAMERA_GRID_COORD:
        RunCommand(id);
        return 0;
    default:
        return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
    }
}

void CameraToolWindow::RunCommand(int32_t id)
{
    if (!layer) return;
    CameraSet* set = layer->GetCameraSet();
    // False also when there is no current set, so the two commands for a single guide or pair then
    // do nothing.
    const bool perspective = set && set->mode == kCameraSetPerspective;
    switch (id) {
    case IDC_CAMERA_ADD:
        layer->AddCamera(false);
        break;
    case IDC_CAMERA_DUPLICATE:
        layer->AddCamera(true);
        break;
    case IDC_CAMERA_DELETE:
        layer->DeleteCurrentCamera();
        break;
    case IDC_CAMERA_UP:
        layer->MoveCurrentCamera(-1);
        break;
    case IDC_CAMERA_DOWN:
        layer->MoveCurrentCamera(1);
        break;
    case IDC_CAMERA_RENAME:
        layer->RenameCurrentCamera();
        break;
    case IDM_CAMERA_RESET_HIT_GUIDE:
        // OnInitMenuPopup greys this entry and the pair entry in perspective mode while hitCode is
        // negative; -1 is the argument with which the next command resets all guides.
        if (perspective) layer->ResetCameraGuides(hitCode, false);
        break;
    case IDM_CAMERA_RESET_GUIDE_PAIR:
        if (perspective) layer->ResetCameraGuides(hitCode, true);
        break;
    case IDM_CAMERA_RESET_ALL_GUIDES:
        layer->ResetCameraGuides(-1, false);
        break;
    case IDM_CAMERA_RESET_GRID_XZ:
        // The grid is named by plane index (0 XZ, 1 YZ, 2 XY, -1 all), not by the bit used in the
        // gridPlanes mask.
        layer->ResetCameraGrid(0);
        break;
    case IDM_CAMERA_RESET_GRID_YZ:
        layer->ResetCameraGrid(1);
        break;
    case IDM_CAMERA_RESET_GRID_XY:
        layer->ResetCameraGrid(2);
        break;
    case IDM_CAMERA_RESET_ALL_GRIDS:
        layer->ResetCameraGrid(-1);
        break;
    case IDM_CAMERA_GRID_COORD: {
        // A copy is edited, because the picked point is still needed for the difference
        // afterwards.
        TQVector3Dbl entered = pickedPoint;
        // The dialog's loop may see the layer go: it is held meanwhile.
        CameraLayerObject* held = layer;
        held->Acquire();
        // If the window was detached or bound to another layer while the dialog was open, the
        // answer is dropped. Otherwise the layer gets the difference between the entered and the
        // picked point, not the entered point itself.
        if (ShowInputGridCoordDialog(nullptr, entered) && layer == held) {
            held->MoveGridOrigin(entered.Subtract(pickedPoint));
        }
        held->Release();
        break;
    }
    default:
        break;
    }
}

int32_t CameraToolWindow::OnInitMenuPopup(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    CameraSet* set = layer ? layer->GetCameraSet() : nullptr;
    // In any other mode, or without a set, the states of the entries are left to the base class.
    if (menu && set && set->mode == kCameraSetPerspective) {
        const UINT guide = MF_BYCOMMAND | (hitCode >= 0 ? MF_ENABLED : MF_GRAYED);
        EnableMenuItem(menu, IDM_CAMERA_RESET_HIT_GUIDE, guide);
        EnableMenuItem(menu, IDM_CAMERA_RESET_GUIDE_PAIR, guide);
        const int32_t always[5] = {IDM_CAMERA_RESET_ALL_GUIDES, IDM_CAMERA_RESET_GRID_XZ, IDM_CAMERA_RESET_GRID_YZ,
                                   IDM_CAMERA_RESET_GRID_XY, IDM_CAMERA_RESET_ALL_GRIDS};
        for (int32_t id : always) EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | MF_ENABLED);
        return 0;
    }
    return TQWin32DialogWindow::OnInitMenuPopup(hwnd, wParam, lParam);
}

CameraToolWindow* CreateCameraToolWindow(HINSTANCE instance, TQWin32Window* owner, const char* registryRoot)
{
    CameraToolWindow* window = new (std::nothrow) CameraToolWindow(instance);
    if (!window) return nullptr;
    // The order matters: the list and the mode buttons fill the first kToolOwnItemCount places,
    // and MakeGridToolItems writes from there on.
    TQWin32DialogItem* items[kToolItemCount] = {
        new (std::nothrow) TQWin32DialogItemListBox(IDC_CAMERA_LIST, 0),
        new (std::nothrow) TQWin32DialogItemAutoRadioButton(IDC_CAMERA_KIND_PERSPECTIVE, IDC_CAMERA_KIND_FREE, 0,
                                                            false, 0),
    };
    MakeGridToolItems(items + kToolOwnItemCount);
    // Shown when a camera layer becomes the current layer.
    if (!CreateExLayerToolWindow(window, IDD_CAMERA_TOOL, L"カメラレイヤー", owner, registryRoot, "\\CameraToolWindow",
                                 kToolItemCount, items)) {
        WriteLog("[CreateCameraToolWindow]カメラのツールウィンドウを作成できません。\n");
        delete window;
        return nullptr;
    }
    return window;
}

// ---------------------------------------------------------------------------
// InputGridCoordDialog

InputGridCoordDialog::InputGridCoordDialog(HINSTANCE instance, const TQVector3Dbl& start)
    : TQWin32DialogWindow(instance), point(start), closedBy(0)
{
}

int32_t InputGridCoordDialog::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = LOWORD(wParam);
    if (id == IDOK) {
        const int32_t spins[3] = {IDC_GRID_COORD_X_SPIN, IDC_GRID_COORD_Y_SPIN, IDC_GRID_COORD_Z_SPIN};
        // Starts from the present point, so an axis whose spin is missing or holds unusable text
        // keeps its old coordinate.
        double values[3] = {point.x, point.y, point.z};
        for (int32_t k = 0; k < 3; ++k) {
            auto* spin = dynamic_cast<TQWin32DialogItemDecimalSpin*>(FindItem(spins[k]));
            if (!spin) continue;
            int32_t status = TQ_DECIMAL_VALID;
            const double v = spin->GetValue(&status);
            // A text that is no number keeps the coordinate; one out of range
            // is taken at the nearest limit.
            if (status == TQ_DECIMAL_VALID) {
                values[k] = v;
            } else if (status == TQ_DECIMAL_OUT_OF_RANGE) {
                // With limits of -500000 and 500000, a value of 600000 is not below the minimum
                // and becomes 500000, while -600000 becomes -500000.
                values[k] = v < spin->minimum ? spin->minimum : spin->maximum;
            }
        }
        point = TQVector3Dbl(values[0], values[1], values[2]);
        closedBy = 1;
        // ShowInputGridCoordDialog tests both modalResult and closedBy, so both are set before
        // Close ends the dialog.
        modalResult = TQ_DIALOG_RESULT_OK;
        Close(false);
        return 0;
    }
    if (id == IDCANCEL) {
        closedBy = 2;
        modalResult = TQ_DIALOG_RESULT_CANCEL;
        Close(false);
        return 0;
    }
    return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
}

bool ShowInputGridCoordDialog(TQWin32Window* owner, TQVector3Dbl& point)
{
    // The dialog works on its own copy of the point, so the caller's point is untouched until the
    // last step.
    InputGridCoordDialog dialog(GetModuleHandleW(nullptr), point);
    const double limit = 500000.0;
    TQWin32DialogItem* items[3] = {
        new (std::nothrow) TQWin32DialogItemDecimalSpin(IDC_GRID_COORD_X_SPIN, IDC_GRID_COORD_X_EDIT, 4, point.x,
                                                        -limit, limit, 0.0),
        new (std::nothrow) TQWin32DialogItemDecimalSpin(IDC_GRID_COORD_Y_SPIN, IDC_GRID_COORD_Y_EDIT, 4, point.y,
                                                        -limit, limit, 0.0),
        new (std::nothrow) TQWin32DialogItemDecimalSpin(IDC_GRID_COORD_Z_SPIN, IDC_GRID_COORD_Z_EDIT, 4, point.z,
                                                        -limit, limit, 0.0),
    };
    TQWin32DialogWindowCreateInfo info(IDD_GRID_COORD, true, 3, items);
    for (TQWin32DialogItem* item : items) {
        if (!item) return false;
    }
    info.title.Assign(L"グリッドの座標を入力");
    info.parent = owner ? owner : TQWin32MainWindow;
    info.placement = 4;
    // Both marks must agree; a dialog that ended without passing through the OK branch of
    // OnCommand still has closedBy at 0 or 2 and counts as cancelled.
    if (dialog.RunModal(&info) != TQ_DIALOG_RESULT_OK || dialog.closedBy != 1) return false;
    point = dialog.point;
    return true;
}
