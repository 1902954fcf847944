// The settings dialogs of the gray scale (207, GrayScaleImageDialog),
// two-level (205, MonoImageDialog) and negative (206, CommonImageDialog),
// and the dialog routine that runs them.
//
// The routine reads the operation's settings from the registry into the
// process, shows the dialog modally over the owner window (the dialog is
// the framework's main window while it runs; the owner is disabled from
// PostCreate to QueryDestroy), and when it is confirmed in an interactive
// run (the process has an apply callback) writes every setting back. In a
// batch set-up the preview button and the target choice are disabled and
// nothing is written. "プレビュー" and "実行" go through PreviewState.
#include <new>

#include "core/text/TQWideString.h"
#include "plugins/adjustpack/AdjustImageProcess.h"
#include "plugins/adjustpack/AdjustPreview.h"
#include "plugins/common/PluginDialogWin32.h"
#include "plugins/common/PluginModuleWin32.h"
#include "plugins/common/PluginRegistryWin32.h"
#include "resources/adjustpack/adjustpack.h"
#include "win32/TQWin32DialogItemList.h"
#include "win32/TQWin32DialogItemSlider.h"
#include "win32/TQWin32DialogWindow.h"

namespace adjustpack {

namespace {

const char kLibraryName[] = "adjustpack";

const char* const kTargetNames[3] = {"結合した画像", "全レイヤー", "カレントレイヤー"};
const char* const kGrayModeNames[kGrayModeCount] = {
    "明度平均", "RGB平均", "NTSC加重平均(Y)", "明度(V)", "赤チャンネル",
    "緑チャンネル", "青チャンネル", "彩度(S)", "色差・青(Cb)", "色差・赤(Cr)",
};
const char* const kColouringNames[kGrayColouringCount] = {
    "白", "赤", "緑", "青", "マゼンタ", "シアン", "イエロー", "描画色", "背景色",
};

HINSTANCE DialogInstance()
{
    HINSTANCE instance = GetPluginInstance();
    return instance ? instance : GetModuleHandleW(nullptr);
}

// The dialogs share everything but their items: each setting of the
// process is one control, read back by its index.
class AdjustImageDialog : public PluginDialogWindow {
public:
    AdjustImageDialog(ImageProcess& p, HWND ownerWindow)
        : PluginDialogWindow(DialogInstance(), ownerWindow), process(p), preview(p)
    {
    }

    bool PostCreate(TQWin32WindowCreateInfo* info) override
    {
        if (!PluginDialogWindow::PostCreate(info)) return false;
        if (!process.applyCallback) {
            // A batch set-up: no document to preview on, and batch runs
            // work on the combined image.
            EnableControl(IDC_ADJUST_PREVIEW, false);
            EnableControl(IDC_ADJUST_TARGET, false);
        }
        return true;
    }

    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        const int32_t id = LOWORD(wParam);
        if (id == IDOK || id == IDC_ADJUST_PREVIEW) {
            int32_t values[kMaxSettings] = {};
            for (int32_t i = 0; i < process.GetSettingCount() && i < kMaxSettings; ++i) values[i] = ReadSetting(i);
            switch (preview.OnApplyCommand(values, id == IDOK)) {
            case PreviewState::kCloseConfirmed:
                Finish(kDialogConfirmed);
                break;
            case PreviewState::kCloseFailed:
                Finish(kDialogFailed);
                break;
            default:
                break;
            }
            return 0;
        }
        if (id == IDCANCEL) {
            Finish(kDialogDropped);
            return 0;
        }
        return PluginDialogWindow::OnCommand(hwnd, wParam, lParam);
    }

    // The items bound to the settings, in the process's order.
    virtual int32_t MakeItems(TQWin32DialogItem** items) = 0;
    // The control value of setting i.
    virtual int32_t ReadSetting(int32_t index) = 0;

    DialogOutcome outcome = kDialogDropped;

protected:
    int32_t ComboValue(int32_t id)
    {
        auto* combo = dynamic_cast<TQWin32DialogItemComboBox*>(FindItem(id));
        return combo ? combo->GetSelection() : -1;
    }
    TQWin32DialogItem* TargetItem()
    {
        return new (std::nothrow)
            TQWin32DialogItemComboBox(IDC_ADJUST_TARGET, 3, kTargetNames, process.target, TQ_FOCUS_RETURN_NONE);
    }

    ImageProcess& process;

private:
    void EnableControl(int32_t id, bool on)
    {
        if (TQWin32DialogItem* item = FindItem(id)) {
            item->Enable(on);
        } else if (dialogHandle) {
            if (HWND control = GetDlgItem(dialogHandle, id)) EnableWindow(control, on ? TRUE : FALSE);
        }
    }
    void Finish(DialogOutcome result)
    {
        outcome = result;
        modalResult = result == kDialogConfirmed ? TQ_DIALOG_RESULT_OK : TQ_DIALOG_RESULT_CANCEL;
        Close(false);
    }

    PreviewState preview;
};

class GrayScaleImageDialog : public AdjustImageDialog {
public:
    using AdjustImageDialog::AdjustImageDialog;
    int32_t MakeItems(TQWin32DialogItem** items) override
    {
        GrayScaleImageProcess& gray = static_cast<GrayScaleImageProcess&>(process);
        items[0] = new (std::nothrow) TQWin32DialogItemComboBox(IDC_ADJUST_GRAY_MODE, kGrayModeCount, kGrayModeNames,
                                                                gray.calcMode, TQ_FOCUS_RETURN_NONE);
        items[1] = new (std::nothrow) TQWin32DialogItemComboBox(
            IDC_ADJUST_GRAY_COLOURING, kGrayColouringCount, kColouringNames, gray.colorMode, TQ_FOCUS_RETURN_NONE);
        items[2] = TargetItem();
        return 3;
    }
    int32_t ReadSetting(int32_t index) override
    {
        if (index == 0) return ComboValue(IDC_ADJUST_GRAY_MODE);
        if (index == 1) return ComboValue(IDC_ADJUST_GRAY_COLOURING);
        return ComboValue(IDC_ADJUST_TARGET);
    }
};

class MonoImageDialog : public AdjustImageDialog {
public:
    using AdjustImageDialog::AdjustImageDialog;
    int32_t MakeItems(TQWin32DialogItem** items) override
    {
        MonoImageProcess& mono = static_cast<MonoImageProcess&>(process);
        items[0] = new (std::nothrow) TQWin32DialogItemSlider(IDC_ADJUST_THRESHOLD, mono.threshold, 1, 255,
                                                              IDC_ADJUST_THRESHOLD_EDIT, IDC_ADJUST_THRESHOLD_SPIN);
        items[1] = TargetItem();
        return 2;
    }
    int32_t ReadSetting(int32_t index) override
    {
        if (index == 0) {
            auto* slider = dynamic_cast<TQWin32DialogItemSlider*>(FindItem(IDC_ADJUST_THRESHOLD));
            return slider ? slider->GetValue() : 0;
        }
        return ComboValue(IDC_ADJUST_TARGET);
    }
};

class CommonImageDialog : public AdjustImageDialog {
public:
    using AdjustImageDialog::AdjustImageDialog;
    int32_t MakeItems(TQWin32DialogItem** items) override
    {
        items[0] = TargetItem();
        return 1;
    }
    int32_t ReadSetting(int32_t) override { return ComboValue(IDC_ADJUST_TARGET); }
};

AdjustImageDialog* MakeDialog(ImageProcess& process)
{
    HWND owner = static_cast<HWND>(process.owner);
    switch (process.operation) {
    case kOperationGray: return new (std::nothrow) GrayScaleImageDialog(process, owner);
    case kOperationMono: return new (std::nothrow) MonoImageDialog(process, owner);
    case kOperationNega: return new (std::nothrow) CommonImageDialog(process, owner);
    default: return nullptr;
    }
}

} // namespace

DialogOutcome RunSettingsDialogWindow(ImageProcess& process)
{
    const int32_t operation = process.operation;
    const int32_t count = process.GetSettingCount();
    const PluginSettingRule* rules = process.GetSettingRules();
    if (operation < 0 || operation >= kOperationCount || count > kMaxSettings) return kDialogDropped;

    // 1. The stored settings, each corrected by its rule.
    int32_t values[kMaxSettings] = {};
    for (int32_t i = 0; i < count; ++i) values[i] = process.GetSetting(i);
    if (ReadPluginSettings(kLibraryName, kOperationKeys[operation], rules, values, count)) {
        for (int32_t i = 0; i < count; ++i) process.SetSetting(i, values[i]);
    }

    // 2 - 5. The dialog, the framework's main window while it runs.
    AdjustImageDialog* dialog = MakeDialog(process);
    if (!dialog) return kDialogDropped;
    TQWin32DialogItem* items[kMaxSettings] = {};
    const int32_t itemCount = dialog->MakeItems(items);
    for (int32_t i = 0; i < itemCount; ++i) {
        if (items[i]) continue;
        for (int32_t k = 0; k < itemCount; ++k) delete items[k];
        delete dialog;
        return kDialogDropped;
    }
    TQWin32DialogWindowCreateInfo* info =
        new (std::nothrow) TQWin32DialogWindowCreateInfo(GetOperationDialog(operation), true, itemCount, items);
    if (!info) {
        for (int32_t k = 0; k < itemCount; ++k) delete items[k];
        delete dialog;
        return kDialogDropped;
    }
    info->className.Assign(TQ_WTEXT("tequo2 plugin"));
    info->title = TQWideString::FromAnsi(kOperationNames[operation], -1);
    info->parentHandle = static_cast<HWND>(process.owner);
    info->placement = 4;

    TQWin32Window* mainBefore = TQWin32MainWindow;
    TQWin32MainWindow = dialog;
    const int32_t result = dialog->RunModal(info);
    DialogOutcome outcome = result == TQ_DIALOG_RESULT_OK ? kDialogConfirmed : dialog->outcome;
    if (result != TQ_DIALOG_RESULT_OK && outcome == kDialogConfirmed) outcome = kDialogDropped;

    // 6. Confirmed in an interactive run: every setting goes to the registry.
    if (outcome == kDialogConfirmed && process.applyCallback) {
        for (int32_t i = 0; i < count; ++i) values[i] = process.GetSetting(i);
        WritePluginSettings(kLibraryName, kOperationKeys[operation], rules, values, count);
    }

    // 8. The main-window pointer goes back, the dialog goes.
    TQWin32MainWindow = mainBefore;
    delete info;
    delete dialog;
    return outcome;
}

} // namespace adjustpack
