// The settings dialogs of the gray scale (207, GrayScaleImageDialog),
// two-level (205, MonoImageDialog), negative (206, CommonImageDialog),
// colour reduction (208, ReduceColorImageDialog) and scaling (209,
// ScalingImageDialog, without preview), the dialog routine that runs them,
// and the processes' error messages.
//
// The routine reads the operation's settings from the registry into the
// process, shows the dialog modally over the owner window (the dialog is
// the framework's main window while it runs; the owner is disabled from
// PostCreate to QueryDestroy), and when it is confirmed in an interactive
// run (the process has an apply callback) writes every setting back. In a
// batch set-up the preview button and the target choice are disabled and
// nothing is written. "プレビュー" and "実行" go through PreviewState; the
// scaling dialog's "変更" through ScalingImageProcess::Confirm.
#include <new>

#include "core/text/TQWideString.h"
#include "plugins/adjustpack/AdjustImageProcess.h"
#include "plugins/adjustpack/AdjustPreview.h"
#include "plugins/adjustpack/ReduceColorImageProcess.h"
#include "plugins/adjustpack/ScalingImageProcess.h"
#include "plugins/common/PluginDialogWin32.h"
#include "plugins/common/PluginModuleWin32.h"
#include "plugins/common/PluginRegistryWin32.h"
#include "resources/adjustpack/adjustpack.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemList.h"
#include "win32/TQWin32DialogItemSlider.h"
#include "win32/TQWin32DialogItemSpin.h"
#include "win32/TQWin32DialogWindow.h"

namespace adjustpack {

namespace {

// Names the library's entry for both the registry read and the write in RunSettingsDialogWindow,
// so a changed string would lose sight of the settings stored so far.
const char kLibraryName[] = "adjustpack";

// The position of a name is the setting's value: the combo boxes start from the stored number and
// ComboValue hands the selected index back. Reordering a table changes what stored settings mean.
const char* const kTargetNames[3] = {"結合した画像", "全レイヤー", "カレントレイヤー"};
// Sized by the count constant, not by the list: a larger kGrayModeCount would compile and leave
// null pointers at the end, so add the names together with the mode.
const char* const kGrayModeNames[kGrayModeCount] = {
    "明度平均", "RGB平均", "NTSC加重平均(Y)", "明度(V)", "赤チャンネル",
    "緑チャンネル", "青チャンネル", "彩度(S)", "色差・青(Cb)", "色差・赤(Cr)",
};
const char* const kColouringNames[kGrayColouringCount] = {
    "白", "赤", "緑", "青", "マゼンタ", "シアン", "イエロー", "描画色", "背景色",
};
// The lengths of this table and the next two are repeated as plain numbers in the MakeItems
// methods, so a new entry needs both places changed.
const char* const kDitherNames[4] = {"なし", "パターン", "誤差拡散(小)", "誤差拡散(大)"};
const char* const kInterpolationNames[3] = {"ニアレスト", "ピクセル平均", "バイリニア"};
const char* const kBoundaryNames[3] = {"クリップ", "クランプ", "リピート"};

// The most items a dialog binds.
const int32_t kMaxItems = 12;

HINSTANCE DialogInstance()
{
    // Without a plugin instance the handle of the running executable is used, which is what
    // GetModuleHandleW returns for a null name.
    HINSTANCE instance = GetPluginInstance();
    return instance ? instance : GetModuleHandleW(nullptr);
}

// What every dialog of the library has: its process, its items and how it
// ended.
class AdjustDialogBase : public PluginDialogWindow {
public:
    // The process is held by reference and edited in place, so it must outlive the dialog.
    AdjustDialogBase(ImageProcess& p, HWND ownerWindow) : PluginDialogWindow(DialogInstance(), ownerWindow), process(p)
    {
    }

    // The items, bound to the controls with the process's settings; their
    // count.
    virtual int32_t MakeItems(TQWin32DialogItem** items) = 0;

    // Starts as dropped, so a dialog that goes away without passing through Finish counts as
    // dropped.
    DialogOutcome outcome = kDialogDropped;

protected:
    int32_t ComboValue(int32_t id)
    {
        // A missing item and one of another type both give a null pointer here, so the caller gets
        // -1, which is no valid index in the name tables.
        auto* combo = dynamic_cast<TQWin32DialogItemComboBox*>(FindItem(id));
        return combo ? combo->GetSelection() : -1;
    }
    bool IsChecked(int32_t id)
    {
        // The check box window itself is asked, not the bound item, so the answer is the state on
        // screen. Without a dialog handle or control the box counts as unchecked.
        HWND box = dialogHandle ? GetDlgItem(dialogHandle, id) : nullptr;
        return box && SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    void EnableControl(int32_t id, bool on)
    {
        // The bound item goes first; the window is addressed directly for controls that no
        // MakeItems binds, such as the preview button.
        if (TQWin32DialogItem* item = FindItem(id)) {
            item->Enable(on);
        } else if (dialogHandle) {
            if (HWND control = GetDlgItem(dialogHandle, id)) EnableWindow(control, on ? TRUE : FALSE);
        }
    }
    void Finish(DialogOutcome result)
    {
        // The outcome is stored separately because the modal result knows just OK and cancel:
        // failed and dropped both end as cancel, and RunSettingsDialogWindow tells them apart by
        // this field. Both values are set before Close.
        outcome = result;
        modalResult = result == kDialogConfirmed ? TQ_DIALOG_RESULT_OK : TQ_DIALOG_RESULT_CANCEL;
        Close(false);
    }

    ImageProcess& process;
};

// The dialogs with a preview share everything but their items: each
// setting of the process is one control, read back by its index.
class AdjustImageDialog : public AdjustDialogBase {
public:
    // The preview state works on the same process as the dialog.
    AdjustImageDialog(ImageProcess& p, HWND ownerWindow) : AdjustDialogBase(p, ownerWindow), preview(p) {}

    bool PostCreate(TQWin32WindowCreateInfo* info) override
    {
        // The base class goes first, because disabling the controls below needs the dialog's
        // handle and items.
        if (!PluginDialogWindow::PostCreate(info)) return false;
        if (!process.applyCallback) {
            // A batch set-up: no document to preview on, and batch runs
            // work on the combined image.
            EnableControl(IDC_ADJUST_PREVIEW, false);
            EnableControl(IDC_ADJUST_TARGET, false);
        }
        return true;
    }

    // OK and preview share one path: all settings are read from the controls and handed to
    // PreviewState, with a flag that is true for OK. Its answer decides whether the dialog closes.
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        const int32_t id = LOWORD(wParam);
        if (id == IDOK || id == IDC_ADJUST_PREVIEW) {
            // Zero-filled and bounded by kMaxSettings, so a shorter setting list leaves zeros at
            // the end and a longer one can't run past the array.
            int32_t values[kMaxSettings] = {};
            for (int32_t i = 0; i < process.GetSettingCount() && i < kMaxSettings; ++i) values[i] = ReadSetting(i);
            switch (preview.OnApplyCommand(values, id == IDOK)) {
            case PreviewState::kCloseConfirmed:
                Finish(kDialogConfirmed);
                break;
            case PreviewState::kCloseFailed:
                Finish(kDialogFailed);
                break;
            // Every other answer leaves the dialog open, so the user can go on changing settings.
            default:
                break;
            }
            // The command ends here and doesn't reach the base class, which would otherwise handle
            // OK in its own way.
            return 0;
        }
        if (id == IDCANCEL) {
            Finish(kDialogDropped);
            return 0;
        }
        return PluginDialogWindow::OnCommand(hwnd, wParam, lParam);
    }

    // The control value of setting i.
    virtual int32_t ReadSetting(int32_t index) = 0;

protected:
    // Shared by the four dialogs with a preview. The result may be null when memory runs out;
    // RunSettingsDialogWindow checks every slot after MakeItems.
    TQWin32DialogItem* TargetItem()
    {
        return new (std::nothrow)
            TQWin32DialogItemComboBox(IDC_ADJUST_TARGET, 3, kTargetNames, process.target, TQ_FOCUS_RETURN_NONE);
    }

private:
    PreviewState preview;
};

class GrayScaleImageDialog : public AdjustImageDialog {
public:
    using AdjustImageDialog::AdjustImageDialog;
    int32_t MakeItems(TQWin32DialogItem** items) override
    {
        // The downcast isn't checked at run time. It relies on MakeDialog choosing this class by
        // process.operation, so that number must match the real type of the process.
        GrayScaleImageProcess& gray = static_cast<GrayScaleImageProcess&>(process);
        items[0] = new (std::nothrow) TQWin32DialogItemComboBox(IDC_ADJUST_GRAY_MODE, kGrayModeCount, kGrayModeNames,
                                                                gray.calcMode, TQ_FOCUS_RETURN_NONE);
        items[1] = new (std::nothrow) TQWin32DialogItemComboBox(
            IDC_ADJUST_GRAY_COLOURING, kGrayColouringCount, kColouringNames, gray.colorMode, TQ_FOCUS_RETURN_NONE);
        items[2] = TargetItem();
        // The count must equal the slots filled from 0 upwards and stay within kMaxItems: the
        // caller treats a null slot below it as a failed allocation.
        return 3;
    }
    // The index is the process's own setting number, so this order must follow GetSetting and
    // SetSetting: 0 is the mode, 1 the colouring, and the rest falls to the target.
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
        // One item ties together the slider, its edit field and its spin control, so reading the
        // slider item is enough in ReadSetting. The range is 1 to 255.
        items[0] = new (std::nothrow) TQWin32DialogItemSlider(IDC_ADJUST_THRESHOLD, mono.threshold, 1, 255,
                                                              IDC_ADJUST_THRESHOLD_EDIT, IDC_ADJUST_THRESHOLD_SPIN);
        items[1] = TargetItem();
        return 2;
    }
    int32_t ReadSetting(int32_t index) override
    {
        if (index == 0) {
            auto* slider = dynamic_cast<TQWin32DialogItemSlider*>(FindItem(IDC_ADJUST_THRESHOLD));
            // 0 stands for a slider that wasn't found; it lies outside the slider's own range.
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
    // The target is the one setting with a control here, so the index isn't needed.
    int32_t ReadSetting(int32_t) override { return ComboValue(IDC_ADJUST_TARGET); }
};

class ReduceColorImageDialog : public AdjustImageDialog {
public:
    using AdjustImageDialog::AdjustImageDialog;
    int32_t MakeItems(TQWin32DialogItem** items) override
    {
        ReduceColorImageProcess& reduce = static_cast<ReduceColorImageProcess&>(process);
        // The range runs from 1 to 256 colours, one more at the top than the threshold slider of
        // the two-level dialog.
        items[0] = new (std::nothrow) TQWin32DialogItemSlider(IDC_REDUCE_COUNT, reduce.colorCount, 1, 256,
                                                              IDC_REDUCE_COUNT_EDIT, IDC_REDUCE_COUNT_SPIN);
        items[1] = new (std::nothrow)
            TQWin32DialogItemComboBox(IDC_REDUCE_DITHER, 4, kDitherNames, reduce.dither, TQ_FOCUS_RETURN_NONE);
        items[2] = TargetItem();
        items[3] = new (std::nothrow) TQWin32DialogItemCheckBox(IDC_REDUCE_SHARE, reduce.sharePalette);
        items[4] = new (std::nothrow) TQWin32DialogItemCheckBox(IDC_REDUCE_GRADUAL, reduce.gradual);
        return 5;
    }
    int32_t ReadSetting(int32_t index) override
    {
        // Setting numbers and item slots happen to agree in this dialog, from 0 for the colour
        // count to 4 for the gradual box. The setting number is what counts; the slots could be
        // reordered freely.
        switch (index) {
        case 0: {
            auto* slider = dynamic_cast<TQWin32DialogItemSlider*>(FindItem(IDC_REDUCE_COUNT));
            return slider ? slider->GetValue() : 0;
        }
        case 1: return ComboValue(IDC_REDUCE_DITHER);
        case 2: return ComboValue(IDC_ADJUST_TARGET);
        case 3: return IsChecked(IDC_REDUCE_SHARE) ? 1 : 0;
        default: return IsChecked(IDC_REDUCE_GRADUAL) ? 1 : 0;
        }
    }
};

// Dialog 209: the new size in pixels or percent, kept in the proportion
// the dialog opened with while "縦横比を固定" is checked, and the
// resampling; no preview.
class ScalingImageDialog : public AdjustDialogBase {
public:
    // scaling is the same object as process, kept under its own type to spare casts. A width or
    // height of 0 or less becomes 1, so the opening proportion has no zero side; the two
    // percentages are taken as they are.
    ScalingImageDialog(ScalingImageProcess& p, HWND ownerWindow)
        : AdjustDialogBase(p, ownerWindow), scaling(p), openWidth(p.width > 0 ? p.width : 1),
          openHeight(p.height > 0 ? p.height : 1), openRatioWidth(p.ratioWidth), openRatioHeight(p.ratioHeight)
    {
    }

    int32_t MakeItems(TQWin32DialogItem** items) override
    {
        const int32_t w = openWidth;
        const int32_t h = openHeight;
        // One item covers the radio buttons from the first id to the second. Index 0 means pixels
        // and 1 means percent, and RadioIndex finds the item by the first id.
        items[0] = new (std::nothrow) TQWin32DialogItemAutoRadioButton(IDC_SCALE_BY_PIXELS, IDC_SCALE_BY_RATIO,
                                                                       scaling.ratioMode ? 1 : 0, false, 0);
        // The pixel fields start at the opening size, limited to what a canvas side may have.
        items[1] = new (std::nothrow)
            TQWin32DialogItemSpin(IDC_SCALE_PIXEL_WIDTH_SPIN, LimitSide(w), 1, kMaxCanvasSide, IDC_SCALE_PIXEL_WIDTH_EDIT);
        items[2] = new (std::nothrow) TQWin32DialogItemSpin(IDC_SCALE_PIXEL_HEIGHT_SPIN, LimitSide(h), 1,
                                                            kMaxCanvasSide, IDC_SCALE_PIXEL_HEIGHT_EDIT);
        // The percent range is computed from the side it scales, so width and height can have
        // different limits in the same dialog.
        items[3] = new (std::nothrow) TQWin32DialogItemSpin(IDC_SCALE_RATIO_WIDTH_SPIN, scaling.ratioWidth,
                                                            MinimumRatio(w), MaximumRatio(w), IDC_SCALE_RATIO_WIDTH_EDIT);
        items[4] = new (std::nothrow) TQWin32DialogItemSpin(IDC_SCALE_RATIO_HEIGHT_SPIN, scaling.ratioHeight,
                                                            MinimumRatio(h), MaximumRatio(h),
                                                            IDC_SCALE_RATIO_HEIGHT_EDIT);
        items[5] = new (std::nothrow) TQWin32DialogItemCheckBox(IDC_SCALE_FIX_RATIO, scaling.fixedAspect);
        items[6] = new (std::nothrow) TQWin32DialogItemComboBox(IDC_SCALE_INTERPOLATION, 3, kInterpolationNames,
                                                                scaling.interpolation, TQ_FOCUS_RETURN_NONE);
        items[7] = new (std::nothrow) TQWin32DialogItemComboBox(IDC_SCALE_BOUNDARY, 3, kBoundaryNames,
                                                                scaling.boundary, TQ_FOCUS_RETURN_NONE);
        items[8] = new (std::nothrow) TQWin32DialogItemCheckBox(IDC_SCALE_FADE, scaling.fade);
        items[9] = new (std::nothrow) TQWin32DialogItemCheckBox(IDC_SCALE_BRUSHES, scaling.scaleBrushes);
        return 10;
    }

    bool PostCreate(TQWin32WindowCreateInfo* info) override
    {
        if (!PluginDialogWindow::PostCreate(info)) return false;
        // Runs after the base class, since it reads the radio and combo items and enables controls
        // by the dialog's handle.
        UpdateEnabling();
        return true;
    }

    int32_t OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t d) override
    {
        // Kind 0 is the notification that a control changed; for the spin controls a carries the
        // new value. Events not dealt with here go on to the base class.
        if (kind == 0) {
            switch (controlId) {
            case IDC_SCALE_BY_PIXELS:
            case IDC_SCALE_INTERPOLATION:
            case IDC_SCALE_BOUNDARY:
                UpdateEnabling();
                return 1;
            default:
                break;
            }
            // The flag stops the partner's own change from moving the first field again, which
            // could alter the number being typed through rounding.
            if (!following && IsChecked(IDC_SCALE_FIX_RATIO)) {
                const int32_t value = static_cast<int32_t>(a);
                switch (controlId) {
                case IDC_SCALE_PIXEL_WIDTH_SPIN:
                    // The arguments are the new value, the partner's opening side and this field's
                    // opening side. In a dialog opened at 800 by 600, a width of 400 asks for 400
                    // * 600 / 800, a height of 300. Using the opening sides instead of the current
                    // ones keeps rounding errors from adding up over many edits.
                    Follow(IDC_SCALE_PIXEL_HEIGHT_SPIN, FollowAspect(value, openHeight, openWidth));
                    return 1;
                case IDC_SCALE_PIXEL_HEIGHT_SPIN:
                    Follow(IDC_SCALE_PIXEL_WIDTH_SPIN, FollowAspect(value, openWidth, openHeight));
                    return 1;
                case IDC_SCALE_RATIO_WIDTH_SPIN:
                    // The percent pair follows its own opening proportion, not the pixel one:
                    // opened at 100 and 50, a width of 80 asks for a height of 40.
                    Follow(IDC_SCALE_RATIO_HEIGHT_SPIN, FollowAspect(value, openRatioHeight, openRatioWidth));
                    return 1;
                case IDC_SCALE_RATIO_HEIGHT_SPIN:
                    Follow(IDC_SCALE_RATIO_WIDTH_SPIN, FollowAspect(value, openRatioWidth, openRatioHeight));
                    return 1;
                default:
                    break;
                }
            }
        }
        return PluginDialogWindow::OnItemEvent(dialog, controlId, kind, a, b, c, d);
    }

    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        const int32_t id = LOWORD(wParam);
        if (id == IDOK) {
            // Everything is read, including the fields disabled by the current mode; ratioMode
            // tells Confirm which pair was chosen.
            ScalingDialogValues values;
            values.ratioMode = RadioIndex() == 1;
            values.pixelWidth = SpinValue(IDC_SCALE_PIXEL_WIDTH_SPIN, openWidth);
            values.pixelHeight = SpinValue(IDC_SCALE_PIXEL_HEIGHT_SPIN, openHeight);
            values.ratioWidth = SpinValue(IDC_SCALE_RATIO_WIDTH_SPIN, scaling.ratioWidth);
            values.ratioHeight = SpinValue(IDC_SCALE_RATIO_HEIGHT_SPIN, scaling.ratioHeight);
            values.fixedAspect = IsChecked(IDC_SCALE_FIX_RATIO);
            values.interpolation = ComboValue(IDC_SCALE_INTERPOLATION);
            values.boundary = ComboValue(IDC_SCALE_BOUNDARY);
            values.fade = IsChecked(IDC_SCALE_FADE);
            values.scaleBrushes = IsChecked(IDC_SCALE_BRUSHES);
            // Finish runs whatever Confirm returns, so this dialog closes on a failure too, unlike
            // the preview dialogs, which can stay open.
            Finish(scaling.Confirm(values));
            return 0;
        }
        if (id == IDCANCEL) {
            Finish(kDialogDropped);
            return 0;
        }
        return PluginDialogWindow::OnCommand(hwnd, wParam, lParam);
    }

private:
    int32_t RadioIndex()
    {
        auto* radio = dynamic_cast<TQWin32DialogItemAutoRadioButton*>(FindItem(IDC_SCALE_BY_PIXELS));
        return radio ? radio->selectedIndex : 0;
    }
    int32_t SpinValue(int32_t id, int32_t fallback)
    {
        auto* spin = dynamic_cast<TQWin32DialogItemSpin*>(FindItem(id));
        return spin ? spin->GetValue() : fallback;
    }
    // The partner of a pair takes the value (clamped to its range) without
    // its own notification feeding back.
    void Follow(int32_t otherId, int32_t value)
    {
        // Looked up before the flag is raised, so the early return can't leave it set and switch
        // off following for the rest of the dialog.
        auto* other = dynamic_cast<TQWin32DialogItemSpin*>(FindItem(otherId));
        if (!other) return;
        // The flag covers notifications that arrive while SetValue is running, so it must be
        // raised before the call and lowered right after it.
        following = true;
        other->SetValue(value, true, true);
        following = false;
    }
    // Called on opening and after each change of the mode, the interpolation or the boundary, so
    // the enabled controls always follow from the current selections and no earlier state is
    // needed.
    void UpdateEnabling()
    {
        const bool ratio = RadioIndex() == 1;
        EnableControl(IDC_SCALE_PIXEL_WIDTH_SPIN, !ratio);
        EnableControl(IDC_SCALE_PIXEL_HEIGHT_SPIN, !ratio);
        EnableControl(IDC_SCALE_RATIO_WIDTH_SPIN, ratio);
        EnableControl(IDC_SCALE_RATIO_HEIGHT_SPIN, ratio);
        const bool bilinear = ComboValue(IDC_SCALE_INTERPOLATION) == kInterpolationBilinear;
        EnableControl(IDC_SCALE_BOUNDARY, bilinear);
        // Fading needs both bilinear interpolation and a boundary other than the first entry,
        // クリップ. Choosing ニアレスト therefore disables the boundary and the fade together.
        EnableControl(IDC_SCALE_FADE, bilinear && ComboValue(IDC_SCALE_BOUNDARY) != 0);
    }

    ScalingImageProcess& scaling;
    // The proportions the dialog opened with.
    const int32_t openWidth;
    const int32_t openHeight;
    const int32_t openRatioWidth;
    const int32_t openRatioHeight;
    // True just while Follow sets the partner field.
    bool following = false;
};

// The operation number picks the dialog class, and with it the type the process is cast to. An
// unknown operation and a failed allocation both return null, which the caller treats as dropped.
AdjustDialogBase* MakeDialog(ImageProcess& process)
{
    HWND owner = static_cast<HWND>(process.owner);
    switch (process.operation) {
    case kOperationGray: return new (std::nothrow) GrayScaleImageDialog(process, owner);
    case kOperationMono: return new (std::nothrow) MonoImageDialog(process, owner);
    case kOperationNega: return new (std::nothrow) CommonImageDialog(process, owner);
    case kOperationReduceColor: return new (std::nothrow) ReduceColorImageDialog(process, owner);
    case kOperationScaling:
        return new (std::nothrow) ScalingImageDialog(static_cast<ScalingImageProcess&>(process), owner);
    default: return nullptr;
    }
}

} // namespace

DialogOutcome RunSettingsDialogWindow(ImageProcess& process)
{
    const int32_t operation = process.operation;
    const int32_t count = process.GetSettingCount();
    const PluginSettingRule* rules = process.GetSettingRules();
    // Comes before the operation indexes the key and title tables and before the settings are
    // copied into fixed arrays, so neither can be overrun.
    if (operation < 0 || operation >= kOperationCount || count > kMaxSettings) return kDialogDropped;

    // 1. The stored settings, each corrected by its rule.
    int32_t values[kMaxSettings] = {};
    // The array is filled with the process's current values before the registry is read; if the
    // read reports failure, the process simply keeps them.
    for (int32_t i = 0; i < count; ++i) values[i] = process.GetSetting(i);
    if (ReadPluginSettings(kLibraryName, kOperationKeys[operation], rules, values, count)) {
        // The process must hold the stored settings before MakeDialog, because the scaling dialog
        // copies its opening percentages in the constructor and MakeItems takes the initial
        // control values from the process.
        for (int32_t i = 0; i < count; ++i) process.SetSetting(i, values[i]);
    }

    // 2 - 5. The dialog, the framework's main window while it runs.
    AdjustDialogBase* dialog = MakeDialog(process);
    if (!dialog) return kDialogDropped;
    TQWin32DialogItem* items[kMaxItems] = {};
    const int32_t itemCount = dialog->MakeItems(items);
    for (int32_t i = 0; i < itemCount; ++i) {
        // One failed allocation gives up the whole dialog. All slots are then deleted, which is
        // fine for the null ones, since deleting a null pointer does nothing.
        if (items[i]) continue;
        for (int32_t k = 0; k < itemCount; ++k) delete items[k];
        delete dialog;
        return kDialogDropped;
    }
    TQWin32DialogWindowCreateInfo* info =
        new (std::nothrow) TQWin32DialogWindowCreateInfo(GetOperationDialog(operation), true, itemCount, items);
    // Until the create info exists the items still belong to this function, so this exit frees
    // them as well as the dialog.
    if (!info) {
        for (int32_t k = 0; k < itemCount; ++k) delete items[k];
        delete dialog;
        return kDialogDropped;
    }
    info->className.Assign(TQ_WTEXT("tequo2 plugin"));
    info->title = TQWideString::FromAnsi(kOperationNames[operation], -1);
    info->parentHandle = static_cast<HWND>(process.owner);
    info->placement = 4;

    // The earlier pointer is kept so that it can be put back whatever way the dialog ends.
    TQWin32Window* mainBefore = TQWin32MainWindow;
    TQWin32MainWindow = dialog;
    const int32_t result = dialog->RunModal(info);
    // An OK result counts as confirmed by itself; otherwise the dialog's own outcome is used,
    // which is how kDialogFailed gets through although Finish reports it as cancel.
    DialogOutcome outcome = result == TQ_DIALOG_RESULT_OK ? kDialogConfirmed : dialog->outcome;
    // A confirmed outcome without an OK result is lowered to dropped, so nothing is written to the
    // registry for it.
    if (result != TQ_DIALOG_RESULT_OK && outcome == kDialogConfirmed) outcome = kDialogDropped;

    // 6. Confirmed in an interactive run: every setting goes to the registry.
    if (outcome == kDialogConfirmed && process.applyCallback) {
        // The values are fetched again, because the array still holds what was loaded before the
        // dialog was shown.
        for (int32_t i = 0; i < count; ++i) values[i] = process.GetSetting(i);
        // Library name, key, rules and count are the same as in the read, so each value returns to
        // the entry it came from.
        WritePluginSettings(kLibraryName, kOperationKeys[operation], rules, values, count);
    }

    // 8. The main-window pointer goes back, the dialog goes.
    TQWin32MainWindow = mainBefore;
    // Deleted after the main-window pointer was put back, so that pointer never refers to a
    // destroyed dialog.
    delete info;
    delete dialog;
    return outcome;
}

} // namespace adjustpack

namespace adjustpack {

void ShowErrorMessageWindow(const ImageProcess& process, const char* text)
{
    // The box belongs to the process's owner window, the same one the settings dialog uses as its
    // parent.
    ShowPluginMessageBox(static_cast<HWND>(process.owner), text, "エラー");
}

} // namespace adjustpack
