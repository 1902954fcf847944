// The save-option dialogs of the codec plug-in (templates 187 to 190 of the
// library's resources): SaveBmpDialog, SavePngDialog and SaveGifDialog
// share one form (pixel-format buttons, the transparency threshold, the
// dither kind; PNG adds its check box), SaveJpegDialog asks for the
// quality alone.
#include "plugins/codecpack/CodecSaveDialogs.h"

#include <new>

#include "plugins/codecpack/CodecFormats.h"
#include "plugins/codecpack/SaveOptions.h"
#include "plugins/codecpack/SaveSettings.h"
#include "plugins/common/PluginDialogWin32.h"
#include "plugins/common/PluginRegistryWin32.h"
#include "resources/codecpack.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemList.h"
#include "win32/TQWin32DialogItemSpin.h"
#include "win32/TQWin32DialogWindow.h"

namespace codecpack {

namespace {

const char* const kDitherNames[4] = {"なし", "パターン", "誤差拡散(小)", "誤差拡散(大)"};

// What tells the dialogs of the formats apart.
struct DialogForm {
    int32_t format;
    int32_t templateId;
    const wchar_t* caption;
    int32_t firstButton, lastButton;  // 0 for JPEG
};

const DialogForm kBmpForm = {kFormatBmp, IDD_SAVE_BMP, L"ビットマップで保存", IDC_SAVE_BMP_FIRST, IDC_SAVE_BMP_LAST};
const DialogForm kPngForm = {kFormatPng, IDD_SAVE_PNG, L"PNGで保存", IDC_SAVE_PNG_FIRST, IDC_SAVE_PNG_LAST};
const DialogForm kGifForm = {kFormatGif, IDD_SAVE_GIF, L"GIFで保存", IDC_SAVE_GIF_FIRST, IDC_SAVE_GIF_LAST};
const DialogForm kJpegForm = {kFormatJpeg, IDD_SAVE_JPEG, L"JPEGで保存", 0, 0};

// A save-option dialog over the record it fills, owned by the host's
// window; its templates are in the library's own resources.
class SaveOptionsDialog : public PluginDialogWindow {
public:
    SaveOptionsDialog(const DialogForm& f, HWND ownerWindow, SaveOptions* o)
        : PluginDialogWindow(GetPluginCodeModule(), ownerWindow), form(f), options(o)
    {
    }

    TQWin32DialogWindowCreateInfo* MakeCreateInfo()
    {
        TQWin32DialogItem* items[4] = {};
        int32_t count = 0;
        if (form.format == kFormatJpeg) {
            items[count++] = new (std::nothrow)
                TQWin32DialogItemSpin(IDC_SAVE_QUALITY_SPIN, options->quality, 1, 100, IDC_SAVE_QUALITY_EDIT);
        } else {
            // A stored index without a button (BMP 12, 13) checks none.
            items[count++] = new (std::nothrow) TQWin32DialogItemAutoRadioButton(
                form.firstButton, form.lastButton, options->formatIndex, false, TQ_FOCUS_RETURN_NONE);
            items[count++] = new (std::nothrow) TQWin32DialogItemSpin(IDC_SAVE_THRESHOLD_SPIN, options->alphaThreshold,
                                                                      0, 100, IDC_SAVE_THRESHOLD_EDIT);
            items[count++] = new (std::nothrow) TQWin32DialogItemComboBox(IDC_SAVE_DITHER, 4, kDitherNames,
                                                                          options->dither, TQ_FOCUS_RETURN_NONE);
            if (form.format == kFormatPng) {
                items[count++] = new (std::nothrow) TQWin32DialogItemCheckBox(IDC_SAVE_NONZERO_BLACK, options->nonZeroBlack);
            }
        }
        for (int32_t i = 0; i < count; ++i) {
            if (items[i]) continue;
            for (int32_t k = 0; k < count; ++k) delete items[k];
            return nullptr;
        }
        TQWin32DialogWindowCreateInfo* info =
            new (std::nothrow) TQWin32DialogWindowCreateInfo(form.templateId, true, count, items);
        if (!info) {
            for (int32_t k = 0; k < count; ++k) delete items[k];
            return nullptr;
        }
        info->className.Assign(L"tequo2 plugin");
        info->title.Assign(form.caption);
        info->parentHandle = owner;
        info->placement = 4;
        return info;
    }

    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        const int32_t id = LOWORD(wParam);
        if (id == IDOK) {
            // A choice out of range (no button checked, say) keeps the
            // dialog open.
            if (!AcceptSaveChoice(form.format, options, RadioIndex(), SpinValue(IDC_SAVE_THRESHOLD_SPIN),
                                  ComboIndex(), CheckState(IDC_SAVE_NONZERO_BLACK), SpinValue(IDC_SAVE_QUALITY_SPIN))) {
                return 0;
            }
            return Finish(TQ_DIALOG_RESULT_OK);
        }
        if (id == IDCANCEL) return Finish(TQ_DIALOG_RESULT_CANCEL);
        return PluginDialogWindow::OnCommand(hwnd, wParam, lParam);
    }

    const DialogForm& form;

private:
    int32_t Finish(int32_t result)
    {
        modalResult = result;
        Close(false);
        return 0;
    }
    // The controls' values, as unsigned numbers for the range check (none
    // chosen is -1, past every range).
    uint32_t RadioIndex()
    {
        auto* radio = dynamic_cast<TQWin32DialogItemAutoRadioButton*>(FindItem(form.firstButton));
        return static_cast<uint32_t>(radio ? radio->selectedIndex : -1);
    }
    uint32_t SpinValue(int32_t id)
    {
        auto* spin = dynamic_cast<TQWin32DialogItemSpin*>(FindItem(id));
        return static_cast<uint32_t>(spin ? spin->GetValue() : -1);
    }
    uint32_t ComboIndex()
    {
        auto* combo = dynamic_cast<TQWin32DialogItemComboBox*>(FindItem(IDC_SAVE_DITHER));
        return static_cast<uint32_t>(combo ? combo->GetSelection() : -1);
    }
    bool CheckState(int32_t id)
    {
        HWND box = dialogHandle ? GetDlgItem(dialogHandle, id) : nullptr;
        return box && SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }

    SaveOptions* options;
};

class SaveBmpDialog : public SaveOptionsDialog {
public:
    SaveBmpDialog(HWND owner, SaveOptions* options) : SaveOptionsDialog(kBmpForm, owner, options) {}
};
class SavePngDialog : public SaveOptionsDialog {
public:
    SavePngDialog(HWND owner, SaveOptions* options) : SaveOptionsDialog(kPngForm, owner, options) {}
};
class SaveGifDialog : public SaveOptionsDialog {
public:
    SaveGifDialog(HWND owner, SaveOptions* options) : SaveOptionsDialog(kGifForm, owner, options) {}
};
class SaveJpegDialog : public SaveOptionsDialog {
public:
    SaveJpegDialog(HWND owner, SaveOptions* options) : SaveOptionsDialog(kJpegForm, owner, options) {}
};

// Runs a dialog over the record: the stored choice first, the confirmed
// one stored afterwards (a key that cannot be created leaves it unstored;
// the save goes on with it). The dialog is the framework's main window of
// this library while it runs.
bool Run(SaveOptionsDialog& dialog, SaveOptions* options)
{
    const int32_t format = dialog.form.format;
    int32_t count = 0;
    const PluginSettingRule* rules = GetSaveSettingRules(format, &count);
    const CodecFormatInfo* info = GetFormatInfo(format);
    if (!rules || !info) return false;
    int32_t values[kSaveSettingsMax];
    SetFormatDefaults(options, format);
    CollectSaveSettings(format, *options, values);
    ReadPluginSettings(GetSaveSettingsLibrary(), info->key, rules, values, count);
    ApplySaveSettings(format, options, values);

    TQWin32DialogWindowCreateInfo* createInfo = dialog.MakeCreateInfo();
    if (!createInfo) return false;
    TQWin32Window* previous = TQWin32MainWindow;
    TQWin32MainWindow = &dialog;
    const int32_t result = dialog.RunModal(createInfo);
    TQWin32MainWindow = previous;
    delete createInfo;
    if (result != TQ_DIALOG_RESULT_OK) return false;
    CollectSaveSettings(format, *options, values);
    WritePluginSettings(GetSaveSettingsLibrary(), info->key, rules, values, count);
    return true;
}

} // namespace

bool RunBmpSaveDialog(void* owner, SaveOptions* options)
{
    if (!options) return false;
    SaveBmpDialog dialog(static_cast<HWND>(owner), options);
    return Run(dialog, options);
}

bool RunPngSaveDialog(void* owner, SaveOptions* options)
{
    if (!options) return false;
    SavePngDialog dialog(static_cast<HWND>(owner), options);
    return Run(dialog, options);
}

bool RunGifSaveDialog(void* owner, SaveOptions* options)
{
    if (!options) return false;
    SaveGifDialog dialog(static_cast<HWND>(owner), options);
    return Run(dialog, options);
}

bool RunJpegSaveDialog(void* owner, SaveOptions* options)
{
    if (!options) return false;
    SaveJpegDialog dialog(static_cast<HWND>(owner), options);
    return Run(dialog, options);
}

bool RunSaveDialog(int32_t format, void* owner, SaveOptions* options)
{
    switch (format) {
    case kFormatBmp: return RunBmpSaveDialog(owner, options);
    case kFormatPng: return RunPngSaveDialog(owner, options);
    case kFormatGif: return RunGifSaveDialog(owner, options);
    case kFormatJpeg: return RunJpegSaveDialog(owner, options);
    default: return false;
    }
}

} // namespace codecpack
