// The settings dialogs of the blur (205, BlurFilterDialog), sharpen (206,
// SharpFilterDialog), scroll (207, ScrollFilterDialog), noise (208,
// NoiseFilterDialog), mosaic (209, MosaicFilterDialog), channel swap (210,
// ChannelSwapFilterDialog) and palette making (211,
// PaletteMakeFilterDialog), and the platform's dialog runner. The sliders
// of scroll and mosaic span the job's ranges, which follow its image.
//
// A dialog is a framework dialog window in a frame of the class "tequo2
// plugin" captioned with the filter's name, over the job's owner window,
// which it disables from PostCreate to QueryDestroy; it is the framework's
// main window while it runs. Its items are bound to the job's settings;
// "プレビュー" and "実行" read them back and go through FilterDialogCommands
// (FilterProcess.h), "中止" and the frame's close button cancel. A batch
// set-up (no apply callback) has no preview.
#include <new>

#include "core/text/TQWideString.h"
#include "plugins/common/PluginModuleWin32.h"
#include "plugins/effectpack/FilterProcess.h"
#include "resources/effectpack/effectpack.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemList.h"
#include "win32/TQWin32DialogItemSlider.h"
#include "win32/TQWin32DialogWindow.h"

namespace effectpack {

namespace {

const char* const kBoundaryNames[3] = {"クリップ", "クランプ", "リピート"};
const char* const kChannelSourceNames[6] = {"赤チャンネル", "緑チャンネル", "青チャンネル",
                                            "αチャンネル", "黒",           "白"};
const int32_t kChannelSourceIds[4] = {IDC_FILTER_SOURCE_R, IDC_FILTER_SOURCE_G, IDC_FILTER_SOURCE_B,
                                      IDC_FILTER_SOURCE_A};

HINSTANCE DialogInstance()
{
    HINSTANCE instance = GetPluginInstance();
    return instance ? instance : GetModuleHandleW(nullptr);
}

// What the dialogs share: the owner kept disabled, the preview button, the
// commands of "プレビュー", "実行" and "中止".
class FilterDialog : public TQWin32DialogWindow {
public:
    FilterDialog(FilterProcess& job) : TQWin32DialogWindow(DialogInstance()), job(job), commands(&job) {}

    bool PostCreate(TQWin32WindowCreateInfo* info) override
    {
        if (!TQWin32DialogWindow::PostCreate(info)) return false;
        if (!job.applyCallback && dialogHandle) {
            if (HWND preview = GetDlgItem(dialogHandle, IDC_FILTER_PREVIEW)) EnableWindow(preview, FALSE);
        }
        HWND owner = static_cast<HWND>(job.owner);
        if (owner && IsWindow(owner) && IsWindowEnabled(owner)) {
            EnableWindow(owner, FALSE);
            ownerDisabled = true;
        }
        return true;
    }

    bool QueryDestroy() override
    {
        EnableOwner();
        return TQWin32DialogWindow::QueryDestroy();
    }

    void OnPostDestroy() override
    {
        EnableOwner();
        TQWin32DialogWindow::OnPostDestroy();
    }

    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        const int32_t id = LOWORD(wParam);
        if (id == IDOK || id == IDC_FILTER_PREVIEW) {
            // A press while a run is under way (the apply callback pumps no
            // messages, but the framework's boxes might) is ignored.
            if (running) return 0;
            int32_t values[kMaxFilterSettings] = {};
            const bool accept = id == IDOK;
            ReadValues(values, accept);
            running = true;
            const int32_t result = commands.Press(accept, values);
            running = false;
            if (result != 0) Finish(result);
            return 0;
        }
        if (id == IDCANCEL) {
            Finish(kDialogResultCancel);
            return 0;
        }
        return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
    }

    // The items bound to the job's settings; answers how many.
    virtual int32_t MakeItems(TQWin32DialogItem** items) = 0;

    int32_t result = kDialogResultCancel;

protected:
    // The controls' values in the settings' order (a missing control gives
    // a value outside its setting's range); accept: "実行" was pressed.
    virtual void ReadValues(int32_t* values, bool accept) = 0;

    int32_t SliderValue(int32_t id)
    {
        auto* slider = dynamic_cast<TQWin32DialogItemSlider*>(FindItem(id));
        return slider ? slider->GetValue() : 0;
    }
    int32_t ComboValue(int32_t id)
    {
        auto* combo = dynamic_cast<TQWin32DialogItemComboBox*>(FindItem(id));
        return combo ? combo->GetSelection() : -1;
    }
    int32_t CheckValue(int32_t id)
    {
        auto* check = dynamic_cast<TQWin32DialogItemCheckBox*>(FindItem(id));
        if (!check) return -1;
        if (dialogHandle) check->checked = IsDlgButtonChecked(dialogHandle, id) == BST_CHECKED;
        return check->checked ? 1 : 0;
    }
    TQWin32DialogItem* StrengthItem(int32_t value, int32_t maximum)
    {
        return new (std::nothrow) TQWin32DialogItemSlider(IDC_FILTER_STRENGTH, value, 1, maximum,
                                                          IDC_FILTER_STRENGTH_EDIT, IDC_FILTER_STRENGTH_SPIN);
    }
    // The slider of a setting over the job's range for it.
    TQWin32DialogItem* SettingSlider(int32_t setting, int32_t trackbarId, int32_t editId, int32_t spinId)
    {
        const PluginSettingRule rule = job.GetSettingRule(setting);
        return new (std::nothrow)
            TQWin32DialogItemSlider(trackbarId, job.GetSetting(setting), rule.minimum, rule.maximum, editId, spinId);
    }

    FilterProcess& job;
    FilterDialogCommands commands;

private:
    void EnableOwner()
    {
        if (!ownerDisabled) return;
        ownerDisabled = false;
        HWND owner = static_cast<HWND>(job.owner);
        if (owner && IsWindow(owner)) EnableWindow(owner, TRUE);
    }
    void Finish(int32_t code)
    {
        result = code;
        modalResult = code == kDialogResultAccept ? TQ_DIALOG_RESULT_OK : TQ_DIALOG_RESULT_CANCEL;
        Close(false);
    }

    bool ownerDisabled = false;
    bool running = false;
};

class BlurFilterDialog : public FilterDialog {
public:
    using FilterDialog::FilterDialog;
    int32_t MakeItems(TQWin32DialogItem** items) override
    {
        items[0] = StrengthItem(job.GetSetting(0), 20);
        items[1] = new (std::nothrow)
            TQWin32DialogItemComboBox(IDC_FILTER_BOUNDARY, 3, kBoundaryNames, job.GetSetting(1), TQ_FOCUS_RETURN_NONE);
        return 2;
    }

protected:
    void ReadValues(int32_t* values, bool) override
    {
        values[0] = SliderValue(IDC_FILTER_STRENGTH);
        values[1] = ComboValue(IDC_FILTER_BOUNDARY);
    }
};

class SharpFilterDialog : public FilterDialog {
public:
    using FilterDialog::FilterDialog;
    int32_t MakeItems(TQWin32DialogItem** items) override
    {
        items[0] = StrengthItem(job.GetSetting(0), 20);
        return 1;
    }

protected:
    void ReadValues(int32_t* values, bool) override { values[0] = SliderValue(IDC_FILTER_STRENGTH); }
};

class NoiseFilterDialog : public FilterDialog {
public:
    using FilterDialog::FilterDialog;
    int32_t MakeItems(TQWin32DialogItem** items) override
    {
        items[0] = StrengthItem(job.GetSetting(0), 400);
        items[1] = new (std::nothrow) TQWin32DialogItemCheckBox(IDC_FILTER_GRAY, job.GetSetting(1) != 0);
        return 2;
    }

protected:
    void ReadValues(int32_t* values, bool) override
    {
        values[0] = SliderValue(IDC_FILTER_STRENGTH);
        values[1] = CheckValue(IDC_FILTER_GRAY) > 0 ? 1 : 0;
    }
};

// Scroll: the two shifts (the slider keeps a value within its range) and
// the path switch.
class ScrollFilterDialog : public FilterDialog {
public:
    using FilterDialog::FilterDialog;
    int32_t MakeItems(TQWin32DialogItem** items) override
    {
        items[0] = SettingSlider(0, IDC_FILTER_MOVE_X, IDC_FILTER_MOVE_X_EDIT, IDC_FILTER_MOVE_X_SPIN);
        items[1] = SettingSlider(1, IDC_FILTER_MOVE_Y, IDC_FILTER_MOVE_Y_EDIT, IDC_FILTER_MOVE_Y_SPIN);
        items[2] = new (std::nothrow) TQWin32DialogItemCheckBox(IDC_FILTER_KEEP_PATH, job.GetSetting(2) != 0);
        return 3;
    }

protected:
    void ReadValues(int32_t* values, bool) override
    {
        values[0] = SliderValue(IDC_FILTER_MOVE_X);
        values[1] = SliderValue(IDC_FILTER_MOVE_Y);
        values[2] = CheckValue(IDC_FILTER_KEEP_PATH) > 0 ? 1 : 0;
    }
};

// Mosaic: the cell's width and height; a new job's 0 x 0 shows as 1 x 1.
class MosaicFilterDialog : public FilterDialog {
public:
    using FilterDialog::FilterDialog;
    int32_t MakeItems(TQWin32DialogItem** items) override
    {
        items[0] = SettingSlider(0, IDC_FILTER_CELL_X, IDC_FILTER_CELL_X_EDIT, IDC_FILTER_CELL_X_SPIN);
        items[1] = SettingSlider(1, IDC_FILTER_CELL_Y, IDC_FILTER_CELL_Y_EDIT, IDC_FILTER_CELL_Y_SPIN);
        return 2;
    }

protected:
    void ReadValues(int32_t* values, bool) override
    {
        values[0] = SliderValue(IDC_FILTER_CELL_X);
        values[1] = SliderValue(IDC_FILTER_CELL_Y);
    }
};

// Palette making: the number of colours, 1..256.
class PaletteMakeFilterDialog : public FilterDialog {
public:
    using FilterDialog::FilterDialog;
    int32_t MakeItems(TQWin32DialogItem** items) override
    {
        items[0] = SettingSlider(0, IDC_FILTER_STRENGTH, IDC_FILTER_STRENGTH_EDIT, IDC_FILTER_STRENGTH_SPIN);
        return 1;
    }

protected:
    void ReadValues(int32_t* values, bool) override { values[0] = SliderValue(IDC_FILTER_STRENGTH); }
};

// "リセット" sets the four selections back to red, green, blue and alpha
// (Link stays, nothing runs); the resetting marker is raised meanwhile, so
// that a reaction to selection changes could tell a reset from the user's
// choice.
class ChannelSwapFilterDialog : public FilterDialog {
public:
    using FilterDialog::FilterDialog;
    int32_t MakeItems(TQWin32DialogItem** items) override
    {
        for (int32_t k = 0; k < 4; ++k) {
            items[k] = new (std::nothrow) TQWin32DialogItemComboBox(kChannelSourceIds[k], 6, kChannelSourceNames,
                                                                    job.GetSetting(k), TQ_FOCUS_RETURN_NONE);
        }
        items[4] = new (std::nothrow) TQWin32DialogItemCheckBox(IDC_FILTER_LINK, job.GetSetting(4) != 0);
        return 5;
    }

    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == IDC_FILTER_RESET) {
            resetting = true;
            for (int32_t k = 0; k < 4; ++k) {
                if (auto* combo = dynamic_cast<TQWin32DialogItemComboBox*>(FindItem(kChannelSourceIds[k]))) {
                    combo->SetSelection(k);
                }
            }
            resetting = false;
        }
        return FilterDialog::OnCommand(hwnd, wParam, lParam);
    }

    bool resetting = false;

protected:
    void ReadValues(int32_t* values, bool accept) override
    {
        for (int32_t k = 0; k < 4; ++k) values[k] = ComboValue(kChannelSourceIds[k]);
        values[4] = accept ? (CheckValue(IDC_FILTER_LINK) > 0 ? 1 : 0) : job.GetSetting(4);
    }
};

FilterDialog* MakeDialog(FilterProcess& job)
{
    switch (job.GetOperationIndex()) {
    case kFilterBlur: return new (std::nothrow) BlurFilterDialog(job);
    case kFilterSharpen: return new (std::nothrow) SharpFilterDialog(job);
    case kFilterScroll: return new (std::nothrow) ScrollFilterDialog(job);
    case kFilterNoise: return new (std::nothrow) NoiseFilterDialog(job);
    case kFilterMosaic: return new (std::nothrow) MosaicFilterDialog(job);
    case kFilterChannelSwap: return new (std::nothrow) ChannelSwapFilterDialog(job);
    case kFilterPaletteMake: return new (std::nothrow) PaletteMakeFilterDialog(job);
    default: return nullptr;
    }
}

} // namespace

int32_t RunPlatformFilterDialog(FilterProcess* job)
{
    if (!job) return kDialogResultCancel;
    FilterDialog* dialog = MakeDialog(*job);
    if (!dialog) return kDialogResultCancel;
    TQWin32DialogItem* items[kMaxFilterSettings] = {};
    const int32_t count = dialog->MakeItems(items);
    for (int32_t i = 0; i < count; ++i) {
        if (items[i]) continue;
        for (int32_t k = 0; k < count; ++k) delete items[k];
        delete dialog;
        return kDialogResultCancel;
    }
    const FilterOperation& op = job->GetOperation();
    TQWin32DialogWindowCreateInfo* info =
        new (std::nothrow) TQWin32DialogWindowCreateInfo(op.dialogResource, true, count, items);
    if (!info) {
        for (int32_t k = 0; k < count; ++k) delete items[k];
        delete dialog;
        return kDialogResultCancel;
    }
    info->className.Assign(TQ_WTEXT("tequo2 plugin"));
    info->title.Assign(op.caption);
    info->parentHandle = static_cast<HWND>(job->owner);
    info->placement = 4;

    TQWin32Window* mainBefore = TQWin32MainWindow;
    TQWin32MainWindow = dialog;
    const int32_t modal = dialog->RunModal(info);
    int32_t result = dialog->result;
    // Only a dialog that ended through "実行" counts as accepted.
    if (modal != TQ_DIALOG_RESULT_OK && result == kDialogResultAccept) result = kDialogResultCancel;
    TQWin32MainWindow = mainBefore;
    delete info;
    delete dialog;
    return result;
}

} // namespace effectpack
