// The model tool window (ModelToolWindow.h).
#include "palettes/ModelToolWindow.h"

#include <new>

#include "core/TQLog.h"
#include "palettes/ExLayerToolWindowWin32.h"
#include "render3d/CameraSet.h"
#include "render3d/LayerObjectEx.h"
#include "render3d/ModelLayerObject.h"
#include "resources/camera.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemList.h"
#include "win32/TQWin32DialogItemSpin.h"

namespace {

// The list, the mode, the snap box and the step, then the grid controls.
const int32_t kModelOwnItemCount = 4;
const int32_t kModelItemCount = kModelOwnItemCount + kGridToolItemCount;
const double kMinStep = 0.0001;
const double kMaxStep = 100.0;
const double kDefaultStep = 0.001;

} // namespace

ModelToolWindow::ModelToolWindow(HINSTANCE instance, ExLayerKind* owner)
    : TQWin32DialogWindow(instance), document(nullptr), layer(nullptr), kind(owner)
{
}

ModelToolWindow::~ModelToolWindow() = default;

int32_t ModelToolWindow::OnItemEvent(HWND dialog, int32_t controlId, int32_t eventKind, intptr_t a, intptr_t b,
                                     intptr_t c, intptr_t d)
{
    if (controlId != IDC_MODEL_MODE_SELECT)
        return TQWin32DialogWindow::OnItemEvent(dialog, controlId, eventKind, a, b, c, d);
    if (eventKind != 0) return 1;
    // The document ends its layer tool and starts it again in the new mode.
    if (kind) kind->RefreshActiveDocument(0, 0);
    return 1;
}

int32_t ModelToolWindow::GetMode()
{
    auto* group = dynamic_cast<TQWin32DialogItemAutoRadioButton*>(FindItem(IDC_MODEL_MODE_SELECT));
    return group && group->selectedIndex == 1 ? 1 : 0;
}

void ModelToolWindow::GetSnap(bool& snap, double& step)
{
    if (auto* box = dynamic_cast<TQWin32DialogItemCheckBox*>(FindItem(IDC_MODEL_SNAP))) {
        if (box->controlHandle) box->checked = SendMessageW(box->controlHandle, BM_GETCHECK, 0, 0) == BST_CHECKED;
        snap = box->checked;
    }
    if (auto* spin = dynamic_cast<TQWin32DialogItemDecimalSpin*>(FindItem(IDC_MODEL_STEP_SPIN))) {
        int32_t status = TQ_DECIMAL_VALID;
        const double value = spin->GetValue(&status);
        // A text that is no number keeps the step; one out of range is
        // taken at the nearest limit.
        if (status == TQ_DECIMAL_VALID) {
            step = value;
        } else if (status == TQ_DECIMAL_OUT_OF_RANGE) {
            step = value < kMinStep ? kMinStep : kMaxStep;
        }
    }
}

void ModelToolWindow::Attach(ExLayerDocument* site, ModelLayerObject* bound)
{
    document = site;
    layer = bound;
}

void ModelToolWindow::Detach()
{
    document = nullptr;
    layer = nullptr;
}

ModelToolWindow* CreateModelToolWindow(HINSTANCE instance, TQWin32Window* owner, const char* registryRoot,
                                       ExLayerKind* kind)
{
    ModelToolWindow* window = new (std::nothrow) ModelToolWindow(instance, kind);
    if (!window) return nullptr;
    if (!BuildModelToolWindow(window, owner, registryRoot)) {
        WriteLog("[CreateModelToolWindow]モデルのツールウィンドウを作成できません。\n");
        delete window;
        return nullptr;
    }
    return window;
}

bool BuildModelToolWindow(ModelToolWindow* window, TQWin32Window* owner, const char* registryRoot)
{
    if (!window) return false;
    TQWin32DialogItem* items[kModelItemCount] = {
        new (std::nothrow) TQWin32DialogItemListBox(IDC_CAMERA_LIST, 0),
        new (std::nothrow) TQWin32DialogItemAutoRadioButton(IDC_MODEL_MODE_SELECT, IDC_MODEL_MODE_CREATE, 0, false, 0),
        new (std::nothrow) TQWin32DialogItemCheckBox(IDC_MODEL_SNAP, true),
        new (std::nothrow) TQWin32DialogItemDecimalSpin(IDC_MODEL_STEP_SPIN, IDC_MODEL_STEP_EDIT, 4, kDefaultStep,
                                                        kMinStep, kMaxStep, 0.0),
    };
    // The grid controls, laid out as the camera tool window's, are not
    // connected to anything here.
    MakeGridToolItems(items + kModelOwnItemCount);
    // Shown when a model layer becomes the current layer.
    return CreateExLayerToolWindow(window, IDD_MODEL_TOOL, L"モデルレイヤー", owner, registryRoot, "\\ModelToolWindow",
                                   kModelItemCount, items);
}
