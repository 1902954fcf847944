// The options dialogs of the image processes (templates 204, 206, 207 and
// 208), and the scale and rotation dialogs the layer processes share with
// them. They run through RunMenuDialog, so that a test can answer them.
#include "app/processes/ImageProcessDialogsWin32.h"

#include <new>

#include "app/processes/ImageProcess.h"
#include "app/processes/MenuDialogsWin32.h"
#include "resources/image_dialogs.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemList.h"
#include "win32/TQWin32DialogItemSpin.h"
#include "win32/TQWin32MessageBox.h"
#include "win32/TQWin32Window.h"

namespace {

// Shows the modal options dialogs for resizing, scaling, rotating and trimming an image, and
// stores the answers in the caller's object. The public functions end in the Run template, which
// builds a dialog on the stack, has it create its control items and passes both to RunMenuDialog.
// The items open with the caller's values, and OnCommand writes back only on an accepted OK, so a
// cancelled dialog changes nothing. Small helpers read controls by id and answer with a fallback
// when an item is missing. Scaling and rotation share the resampling helpers and take a form that
// selects their template.
const char* const kBoundaryNames[3] = {"クリップ", "クランプ", "リピート"};

HINSTANCE Instance()
{
    // This is the handle of the program's executable, not of a DLL this code might be linked into.
    // The dialogs here pass it to their base class.
    return GetModuleHandleW(nullptr);
}

bool IsChecked(TQWin32DialogWindow* dialog, int32_t id)
{
    // The state comes from the control itself, not from the item object. Without a dialog window
    // or without such a control the answer is false, and an indeterminate box also counts as
    // unchecked.
    HWND box = dialog->dialogHandle ? GetDlgItem(dialog->dialogHandle, id) : nullptr;
    return box && SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void EnableControl(TQWin32DialogWindow* dialog, int32_t id, bool on)
{
    if (TQWin32DialogItem* item = dialog->FindItem(id)) item->Enable(on);
}

int32_t SpinValue(TQWin32DialogWindow* dialog, int32_t id, int32_t fallback)
{
    // dynamic_cast passes null through, so a missing item and an item of another class both end in
    // the fallback.
    auto* spin = dynamic_cast<TQWin32DialogItemSpin*>(dialog->FindItem(id));
    return spin ? spin->GetValue() : fallback;
}

int32_t RadioIndex(TQWin32DialogWindow* dialog, int32_t firstId)
{
    // The whole group is one item registered under its first button, so firstId must be that
    // button's id. A missing group gives -1, which the anchor checks refuse.
    auto* radio = dynamic_cast<TQWin32DialogItemAutoRadioButton*>(dialog->FindItem(firstId));
    return radio ? radio->selectedIndex : -1;
}

int32_t ComboIndex(TQWin32DialogWindow* dialog, int32_t id)
{
    auto* combo = dynamic_cast<TQWin32DialogItemComboBox*>(dialog->FindItem(id));
    return combo ? combo->GetSelection() : -1;
}

// Reads the shared resampling controls (bilinear, anti-alias, boundary
// type and boundary alpha).
void ReadResample(TQWin32DialogWindow* dialog, ResampleOptions& o)
{
    o.bilinear = IsChecked(dialog, IDC_IMG_BILINEAR);
    o.antiAlias = IsChecked(dialog, IDC_IMG_ANTIALIAS);
    const int32_t boundary = ComboIndex(dialog, IDC_IMG_BOUNDARY);
    // An index outside 0..2 keeps the previous type, so the -1 of a missing combo box is not
    // stored.
    if (boundary >= 0 && boundary <= 2) o.boundaryType = boundary;
    o.boundaryAlpha = IsChecked(dialog, IDC_IMG_BOUNDARY_ALPHA);
}

// Writes four consecutive entries, so the caller must keep four slots free from the pointer it
// passes: the scale dialog passes items + 6 and gets 6..9 filled, the rotation dialog passes items
// + 1 and gets 1..4.
void AddResampleItems(TQWin32DialogItem** items, const ResampleOptions& o)
{
    items[0] = new (std::nothrow) TQWin32DialogItemCheckBox(IDC_IMG_BILINEAR, o.bilinear);
    items[1] = new (std::nothrow) TQWin32DialogItemCheckBox(IDC_IMG_ANTIALIAS, o.antiAlias);
    // The position in kBoundaryNames is the stored boundaryType, so reordering the names would
    // change what stored values mean. The count of 3 must agree with the array and with the range
    // check in ReadResample.
    items[2] = new (std::nothrow)
        TQWin32DialogItemComboBox(IDC_IMG_BOUNDARY, 3, kBoundaryNames, o.boundaryType, TQ_FOCUS_RETURN_NONE);
    items[3] = new (std::nothrow) TQWin32DialogItemCheckBox(IDC_IMG_BOUNDARY_ALPHA, o.boundaryAlpha);
}

// ---- canvas size ----------------------------------------------------------

class ResizeImageProcessDialog : public TQWin32DialogWindow {
public:
    explicit ResizeImageProcessDialog(ResizeImageProcess& p) : TQWin32DialogWindow(Instance()), process(p) {}

    TQWin32DialogWindowCreateInfo* MakeCreateInfo()
    {
        // Both size spins open at the current image size, not at an earlier newWidth or newHeight.
        // The 3 passed to NewMenuDialogInfo below must match the length of this array.
        TQWin32DialogItem* items[3] = {
            new (std::nothrow)
                TQWin32DialogItemSpin(IDC_IMG_WIDTH_SPIN, process.imageWidth, 1, kImageProcessMaxSide, IDC_IMG_WIDTH_EDIT),
            new (std::nothrow) TQWin32DialogItemSpin(IDC_IMG_HEIGHT_SPIN, process.imageHeight, 1, kImageProcessMaxSide,
                                                     IDC_IMG_HEIGHT_EDIT),
            new (std::nothrow)
                TQWin32DialogItemAutoRadioButton(IDC_IMG_ANCHOR_FIRST, IDC_IMG_ANCHOR_LAST, process.anchor, false, 0),
        };
        return NewMenuDialogInfo(IDD_IMAGE_RESIZE, L"サイズ変更", 3, items);
    }

    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        // WM_COMMAND carries the control id in the low word of wParam. The high word is a
        // notification code, which would spoil the comparisons below.
        const int32_t id = LOWORD(wParam);
        if (id == IDOK) {
            const int32_t anchor = RadioIndex(this, IDC_IMG_ANCHOR_FIRST);
            // Without an anchor the dialog stays open.
            if (anchor < 0 || anchor > 8) return 0;
            // Nothing is written before the anchor test has passed, so a refused OK leaves the
            // process untouched.
            process.newWidth = SpinValue(this, IDC_IMG_WIDTH_SPIN, process.imageWidth);
            process.newHeight = SpinValue(this, IDC_IMG_HEIGHT_SPIN, process.imageHeight);
            process.anchor = anchor;
            return CloseMenuDialog(this, id);
        }
        if (id == IDCANCEL) return CloseMenuDialog(this, id);
        return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
    }

    // Borrowed from the caller and written on OK. It must outlive the dialog, which holds because
    // Run destroys the dialog before it returns.
    ResizeImageProcess& process;
};

// ---- trimming --------------------------------------------------------------

class TrimImageProcessDialog : public TQWin32DialogWindow {
public:
    explicit TrimImageProcessDialog(TrimImageProcess& p) : TQWin32DialogWindow(Instance()), process(p) {}

    TQWin32DialogWindowCreateInfo* MakeCreateInfo()
    {
        // Edges are pixel positions counted from 0, so the highest is the size minus 1: an image
        // 640 pixels wide gives 0..639 for both left and right.
        const int32_t maxX = process.imageWidth - 1;
        const int32_t maxY = process.imageHeight - 1;
        const VMRect& r = process.trimRect;
        TQWin32DialogItem* items[4] = {
            new (std::nothrow) TQWin32DialogItemSpin(IDC_IMG_TRIM_LEFT_SPIN, r.left, 0, maxX, IDC_IMG_TRIM_LEFT_EDIT),
            new (std::nothrow) TQWin32DialogItemSpin(IDC_IMG_TRIM_TOP_SPIN, r.top, 0, maxY, IDC_IMG_TRIM_TOP_EDIT),
            new (std::nothrow) TQWin32DialogItemSpin(IDC_IMG_TRIM_RIGHT_SPIN, r.right, 0, maxX, IDC_IMG_TRIM_RIGHT_EDIT),
            new (std::nothrow)
                TQWin32DialogItemSpin(IDC_IMG_TRIM_BOTTOM_SPIN, r.bottom, 0, maxY, IDC_IMG_TRIM_BOTTOM_EDIT),
        };
        return NewMenuDialogInfo(IDD_IMAGE_TRIM, L"切り抜き", 4, items);
    }

    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        const int32_t id = LOWORD(wParam);
        if (id == IDOK) {
            const VMRect r(SpinValue(this, IDC_IMG_TRIM_LEFT_SPIN, 0), SpinValue(this, IDC_IMG_TRIM_TOP_SPIN, 0),
                           SpinValue(this, IDC_IMG_TRIM_RIGHT_SPIN, 0), SpinValue(this, IDC_IMG_TRIM_BOTTOM_SPIN, 0));
            // Equal edges pass: left 10 with right 10 is accepted, left 10 with right 9 is not.
            // The test works on a local rectangle, so after the message the dialog stays open and
            // trimRect still has its old value.
            if (r.right < r.left || r.bottom < r.top) {
                ShowMessageBox(this, true, "範囲が無効です。", "エラー", -999, 0, nullptr, nullptr, 1);
                return 0;
            }
            process.trimRect = r;
            return CloseMenuDialog(this, id);
        }
        if (id == IDCANCEL) return CloseMenuDialog(this, id);
        return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
    }

    TrimImageProcess& process;
};

// ---- scaling ----------------------------------------------------------------

class ScaleDialog : public TQWin32DialogWindow {
public:
    ScaleDialog(ScaleDialogValues& v, const ResampleDialogForm& f)
        : TQWin32DialogWindow(Instance()), process(v), form(f), openRatioWidth(v.ratioWidth),
          openRatioHeight(v.ratioHeight)
    {
    }

    TQWin32DialogWindowCreateInfo* MakeCreateInfo()
    {
        // Both values are divisors in the percentage limits below, so a size of 0 or less is
        // raised to 1. They also start the pixel spins, whose minimum is 1.
        const int32_t w = process.imageWidth > 0 ? process.imageWidth : 1;
        const int32_t h = process.imageHeight > 0 ? process.imageHeight : 1;
        // The percentage limits are divisions rounded up. For w = 64 the lowest is (64 + 99) / 64
        // = 2, and 64 * 2 / 100 gives 1 pixel where 1 percent would give 0. For w = 640 the
        // highest is (640 + 511999) / 640 = 800, which gives 5120. Entries 6 to 9 stay null until
        // AddResampleItems fills them.
        TQWin32DialogItem* items[13] = {
            new (std::nothrow)
                TQWin32DialogItemAutoRadioButton(IDC_IMG_BY_PIXELS, IDC_IMG_BY_RATIO, process.sizeByRatio ? 1 : 0, false, 0),
            new (std::nothrow) TQWin32DialogItemSpin(IDC_IMG_PIXEL_WIDTH_SPIN, w, 1, kImageProcessMaxSide,
                                                     IDC_IMG_PIXEL_WIDTH_EDIT),
            new (std::nothrow) TQWin32DialogItemSpin(IDC_IMG_PIXEL_HEIGHT_SPIN, h, 1, kImageProcessMaxSide,
                                                     IDC_IMG_PIXEL_HEIGHT_EDIT),
            // The smallest percentage that still gives one pixel and the one
            // that reaches 5120 pixels.
            new (std::nothrow) TQWin32DialogItemSpin(IDC_IMG_RATIO_WIDTH_SPIN, process.ratioWidth, (w + 99) / w,
                                                     (w + 511999) / w, IDC_IMG_RATIO_WIDTH_EDIT),
            new (std::nothrow) TQWin32DialogItemSpin(IDC_IMG_RATIO_HEIGHT_SPIN, process.ratioHeight, (h + 99) / h,
                                                     (h + 511999) / h, IDC_IMG_RATIO_HEIGHT_EDIT),
            new (std::nothrow) TQWin32DialogItemCheckBox(IDC_IMG_FIX_RATIO, process.fixRatio),
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            new (std::nothrow) TQWin32DialogItemCheckBox(IDC_IMG_CHANGE_BRUSH, process.changeBrush),
            nullptr,
            nullptr,
        };
        AddResampleItems(items + 6, process.resample);
        // Entries 0 to 10 are used by every form. The anchor group goes to index 11 and raises the
        // count to 12 only when the form asks for it, so an optional item has to come after the
        // fixed ones.
        int32_t count = 11;
        if (form.withAnchor) {
            items[count++] = new (std::nothrow)
                TQWin32DialogItemAutoRadioButton(IDC_IMG_ANCHOR_FIRST, IDC_IMG_ANCHOR_LAST, process.anchor, false, 0);
        }
        return NewMenuDialogInfo(form.templateId, form.title, count, items);
    }

    bool PostCreate(TQWin32WindowCreateInfo* info) override
    {
        // The base class step has to succeed first. The two calls after it match the enabled state
        // to the opening values, which would otherwise happen only at the first change of a
        // control.
        if (!TQWin32DialogWindow::PostCreate(info)) return false;
        EnableScaleSizeControls();
        UpdateBoundaryControls();
        return true;
    }

    void EnableScaleSizeControls()
    {
        // Index 0 of the group is pixels and 1 is ratio, the same order MakeCreateInfo uses for
        // its selection. A missing group (-1) counts as pixels, here and on OK.
        const bool ratio = RadioIndex(this, IDC_IMG_BY_PIXELS) == 1;
        EnableControl(this, IDC_IMG_PIXEL_WIDTH_SPIN, !ratio);
        EnableControl(this, IDC_IMG_PIXEL_HEIGHT_SPIN, !ratio);
        EnableControl(this, IDC_IMG_RATIO_WIDTH_SPIN, ratio);
        EnableControl(this, IDC_IMG_RATIO_HEIGHT_SPIN, ratio);
    }

    void UpdateBoundaryControls()
    {
        if (form.boundaryAlwaysEnabled) return;
        // The boundary type matters here only while bilinear or anti-alias is checked, and its
        // alpha box also needs a type other than entry 0. The state therefore depends on three
        // controls, and OnItemEvent calls this method for each of them.
        const bool resampled = IsChecked(this, IDC_IMG_BILINEAR) || IsChecked(this, IDC_IMG_ANTIALIAS);
        EnableControl(this, IDC_IMG_BOUNDARY, resampled);
        EnableControl(this, IDC_IMG_BOUNDARY_ALPHA, resampled && ComboIndex(this, IDC_IMG_BOUNDARY) != 0);
    }

    // Keeps the other spin of a pair in proportion, its own notification
    // suspended so that the two do not feed back.
    void Follow(int32_t otherId, int64_t value, int64_t numerator, int64_t denominator)
    {
        auto* other = dynamic_cast<TQWin32DialogItemSpin*>(FindItem(otherId));
        // The denominator is an image side or an opening percentage. If it is 0 or less there is
        // no proportion to keep, and the other spin stays as it is.
        if (!other || denominator <= 0) return;
        following = true;
        // Multiplying before dividing keeps the proportion from being lost to integer division,
        // and 64 bits leave room for the product. With a 640 x 480 image, a width of 101 gives a
        // height of 101 * 480 / 640 = 75, the fraction dropped.
        other->SetValue(static_cast<int32_t>(value * numerator / denominator), true, true);
        following = false;
    }

    int32_t OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t d) override
    {
        if (kind == 0) {
            switch (controlId) {
            case IDC_IMG_BY_PIXELS:
                EnableScaleSizeControls();
                return 1;
            case IDC_IMG_BILINEAR:
            case IDC_IMG_ANTIALIAS:
            case IDC_IMG_BOUNDARY:
                UpdateBoundaryControls();
                return 1;
            default:
                break;
            }
            // Without the following test the rounded result would come back and replace what the
            // user entered: width 101 sets height 75, and 75 * 640 / 480 would then set the width
            // to 100.
            if (!following && IsChecked(this, IDC_IMG_FIX_RATIO)) {
                const int64_t w = process.imageWidth, h = process.imageHeight;
                switch (controlId) {
                case IDC_IMG_PIXEL_WIDTH_SPIN:
                    Follow(IDC_IMG_PIXEL_HEIGHT_SPIN, a, h, w);
                    return 1;
                case IDC_IMG_PIXEL_HEIGHT_SPIN:
                    Follow(IDC_IMG_PIXEL_WIDTH_SPIN, a, w, h);
                    return 1;
                case IDC_IMG_RATIO_WIDTH_SPIN:
                    Follow(IDC_IMG_RATIO_HEIGHT_SPIN, a, openRatioHeight, openRatioWidth);
                    return 1;
                case IDC_IMG_RATIO_HEIGHT_SPIN:
                    Follow(IDC_IMG_RATIO_WIDTH_SPIN, a, openRatioWidth, openRatioHeight);
                    return 1;
                default:
                    break;
                }
            }
        }
        return TQWin32DialogWindow::OnItemEvent(dialog, controlId, kind, a, b, c, d);
    }

    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        const int32_t id = LOWORD(wParam);
        if (id == IDOK) {
            // A form without the anchor group uses 0 just to pass the range test; process.anchor
            // is then left alone.
            const int32_t anchor = form.withAnchor ? RadioIndex(this, IDC_IMG_ANCHOR_FIRST) : 0;
            // Without an anchor the dialog stays open.
            if (anchor < 0 || anchor > 8) return 0;
            if (form.withAnchor) process.anchor = anchor;
            process.sizeByRatio = RadioIndex(this, IDC_IMG_BY_PIXELS) == 1;
            // The percentages are stored in pixel mode too, and before the sizes, because the
            // ratio branch calculates from the stored fields. A width of 640 at 50 percent gives
            // 320, and 333 gives 166, since the division drops the fraction.
            process.ratioWidth = SpinValue(this, IDC_IMG_RATIO_WIDTH_SPIN, process.ratioWidth);
            process.ratioHeight = SpinValue(this, IDC_IMG_RATIO_HEIGHT_SPIN, process.ratioHeight);
            if (process.sizeByRatio) {
                process.newWidth = static_cast<int32_t>(static_cast<int64_t>(process.imageWidth) * process.ratioWidth / 100);
                process.newHeight =
                    static_cast<int32_t>(static_cast<int64_t>(process.imageHeight) * process.ratioHeight / 100);
            } else {
                process.newWidth = SpinValue(this, IDC_IMG_PIXEL_WIDTH_SPIN, process.imageWidth);
                process.newHeight = SpinValue(this, IDC_IMG_PIXEL_HEIGHT_SPIN, process.imageHeight);
            }
            process.fixRatio = IsChecked(this, IDC_IMG_FIX_RATIO);
            ReadResample(this, process.resample);
            process.changeBrush = IsChecked(this, IDC_IMG_CHANGE_BRUSH);
            return CloseMenuDialog(this, id);
        }
        if (id == IDCANCEL) return CloseMenuDialog(this, id);
        return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
    }

    ScaleDialogValues& process;
    // Held by value, but title remains a pointer to the caller's string, which must stay valid
    // while the dialog is in use.
    const ResampleDialogForm form;
    // The percentages at opening set the proportion that the fixed ratio keeps, so the two need
    // not be equal. Opened at 50 and 100, a width changed to 80 gives a height of 80 * 100 / 50 =
    // 160.
    const int32_t openRatioWidth;
    const int32_t openRatioHeight;
    bool following = false;
};

// ---- rotation ------------------------------------------------------------------

class RotateDialog : public TQWin32DialogWindow {
public:
    RotateDialog(RotateDialogValues& v, const ResampleDialogForm& f) : TQWin32DialogWindow(Instance()), process(v), form(f)
    {
    }

    TQWin32DialogWindowCreateInfo* MakeCreateInfo()
    {
        TQWin32DialogItem* items[5] = {
            new (std::nothrow) TQWin32DialogItemDecimalSpin(IDC_IMG_ANGLE_SPIN, IDC_IMG_ANGLE_EDIT, 2, process.angle,
                                                            -360.0, 360.0, 0.01),
            nullptr,
            nullptr,
            nullptr,
            nullptr,
        };
        AddResampleItems(items + 1, process.resample);
        return NewMenuDialogInfo(form.templateId, form.title, 5, items);
    }

    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        const int32_t id = LOWORD(wParam);
        if (id == IDOK) {
            auto* spin = dynamic_cast<TQWin32DialogItemDecimalSpin*>(FindItem(IDC_IMG_ANGLE_SPIN));
            // With a status that neither branch below names, the angle keeps its opening value.
            // The resampling options are stored and the dialog closes in every case.
            if (spin) {
                int32_t status = TQ_DECIMAL_VALID;
                const double angle = spin->GetValue(&status);
                // Text that is no number or lies outside -360..360 is put
                // right to the range rather than taken as it is.
                if (status == TQ_DECIMAL_VALID || status == TQ_DECIMAL_EMPTY) {
                    process.angle = angle;
                } else if (status == TQ_DECIMAL_OUT_OF_RANGE) {
                    process.angle = angle < 0 ? -360.0 : 360.0;
                }
            }
            ReadResample(this, process.resample);
            return CloseMenuDialog(this, id);
        }
        if (id == IDCANCEL) return CloseMenuDialog(this, id);
        return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
    }

    RotateDialogValues& process;
    const ResampleDialogForm form;
};

// The arguments are taken as lvalue references, so the dialog binds to the caller's own object and
// its writes on OK arrive there. A failed MakeCreateInfo gives the same false as a cancelled
// dialog.
template <typename Dialog, typename... Args>
bool Run(Args&... args)
{
    Dialog dialog(args...);
    TQWin32DialogWindowCreateInfo* info = dialog.MakeCreateInfo();
    if (!info) return false;
    const int32_t result = RunMenuDialog(&dialog, info);
    // The info belongs to this function and is released only after the modal run has returned.
    delete info;
    return result == TQ_DIALOG_RESULT_OK;
}

} // namespace

bool RunResizeImageDialog(ResizeImageProcess& process)
{
    return Run<ResizeImageProcessDialog>(process);
}

bool RunScaleDialog(ScaleDialogValues& values, const ResampleDialogForm& form)
{
    return Run<ScaleDialog>(values, form);
}

bool RunRotateDialog(RotateDialogValues& values, const ResampleDialogForm& form)
{
    return Run<RotateDialog>(values, form);
}

bool RunScaleImageDialog(ScaleImageProcess& process)
{
    // The dialog works on a temporary. The casts copy just the ScaleOptions part in and out, so
    // the image size has to be set separately, and the process is written only after OK.
    ScaleDialogValues v;
    v.imageWidth = process.imageWidth;
    v.imageHeight = process.imageHeight;
    static_cast<ScaleOptions&>(v) = process;
    if (!RunScaleDialog(v, ResampleDialogForm{IDD_IMAGE_SCALE, L"画像の拡大・縮小", false, false})) return false;
    static_cast<ScaleOptions&>(process) = v;
    return true;
}

bool RunRotateImageDialog(RotateImageProcess& process)
{
    // RotateDialogValues is RotateOptions itself, so this copies only that part of the process.
    // The dialog edits the copy, and the process changes only after OK.
    RotateDialogValues v = process;
    if (!RunRotateDialog(v, ResampleDialogForm{IDD_IMAGE_ROTATE, L"画像の回転", false, false})) return false;
    static_cast<RotateOptions&>(process) = v;
    return true;
}

bool RunTrimImageDialog(TrimImageProcess& process)
{
    return Run<TrimImageProcessDialog>(process);
}
