// The colour palette's window (see ColorDialog.h).
#include "palettes/ColorDialog.h"

#include <new>

#include "core/TQLog.h"
#include "palettes/ColorSettings.h"
#include "palettes/PaletteHost.h"
#include "resources/palettes.h"
#include "win32/TQWin32DialogColors.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemColor.h"
#include "win32/TQWin32DialogItemColorPicker.h"
#include "win32/TQWin32DialogItemSlider.h"

namespace {

// Must match the item list in CreatePalette, which is sized by it and passes it on as the item
// count.
const int32_t kItemCount = 8;
const int32_t kLabelIds[3] = {IDC_COLOR_FIRST_LABEL, IDC_COLOR_SECOND_LABEL, IDC_COLOR_THIRD_LABEL};
// Indexed by slider mode, then by channel; SetMode lets only 0 and 1 through before it reads the
// table.
const char* const kLabels[2][3] = {{"R", "G", "B"}, {"H", "S", "V"}};

struct Hsv {
    int32_t hue;
    int32_t saturation;
    int32_t value;
};

// Unpacks the result of RGBToHSV: hue in bits 0 to 8, saturation in bits 9 to 16, value in bits 17
// to 24. For example 0x1FFFE78 gives hue 120, saturation 255 and value 255. The remainder keeps
// the hue in 0..359, as nine bits can hold up to 511.
Hsv ToHsv(uint32_t colour)
{
    const uint32_t packed = RGBToHSV(colour);
    Hsv out;
    out.hue = static_cast<int32_t>(packed & 0x1FF) % 360;
    out.saturation = static_cast<int32_t>((packed >> 9) & 0xFF);
    out.value = static_cast<int32_t>((packed >> 17) & 0xFF);
    return out;
}

// Callback for settingsFile.Load, with the dialog as context. The content is read into a local
// first, so a file that fails to read changes nothing in the dialog.
bool ReadColors(TQFile* file, void* context)
{
    ColorContent content;
    if (!ReadColorFile(file, &content)) return false;
    static_cast<ColorDialog*>(context)->ApplyContent(content);
    return true;
}

// Callback for Save and KeepDefaults. GetContent fills nothing until the dialog is ready, so it
// must run only while the items are bound.
bool WriteColors(TQFile* file, void* context)
{
    ColorContent content;
    static_cast<ColorDialog*>(context)->GetContent(&content);
    return WriteColorFile(file, content);
}

} // namespace

uint32_t ComputeChannelColor(int32_t mode, uint32_t colour, int32_t first, int32_t second, int32_t third)
{
    if (mode == kColorModeRGB) {
        // A negative channel is taken from the colour, others are cut to eight bits (300 becomes
        // 44). With 0x80102030 and only green given as 200, the result is 0xFF10C830.
        const int32_t r = first >= 0 ? first & 0xFF : static_cast<int32_t>((colour >> 16) & 0xFF);
        const int32_t g = second >= 0 ? second & 0xFF : static_cast<int32_t>((colour >> 8) & 0xFF);
        const int32_t b = third >= 0 ? third & 0xFF : static_cast<int32_t>(colour & 0xFF);
        return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
    }
    if (mode == kColorModeHSV) {
        // The channels not moved come from the colour itself, not from the
        // other sliders: a grey colour has hue 0.
        Hsv hsv = ToHsv(colour);
        // The replaced channels go to HSVToRGB as given, without masking; the slider ranges set in
        // SetMode are what keep a hue within 0..359.
        if (first >= 0) hsv.hue = first;
        if (second >= 0) hsv.saturation = second;
        if (third >= 0) hsv.value = third;
        return HSVToRGB(hsv.hue, hsv.saturation, hsv.value);
    }
    return colour;
}

// Modes other than HSV are shown as RGB, so the array is filled in every case. The HSV fields lie
// as described at ToHsv.
void ComputeSliderValues(int32_t mode, uint32_t colour, int32_t values[3])
{
    if (mode == kColorModeHSV) {
        const uint32_t packed = RGBToHSV(colour);
        values[0] = static_cast<int32_t>(packed & 0x1FF);
        values[1] = static_cast<int32_t>((packed >> 9) & 0xFF);
        values[2] = static_cast<int32_t>((packed >> 17) & 0xFF);
        return;
    }
    values[0] = static_cast<int32_t>((colour >> 16) & 0xFF);
    values[1] = static_cast<int32_t>((colour >> 8) & 0xFF);
    values[2] = static_cast<int32_t>(colour & 0xFF);
}

// ---------------------------------------------------------------------------
// Construction and creation

ColorDialog::ColorDialog(HINSTANCE instance, PaletteHost* host)
    : TQWin32DialogWindow(instance), ready(false), selector(nullptr), modeButtons(nullptr), picker(nullptr),
      host_(host)
{
    // The item pointers stay null until PostCreate binds them; ready is the flag the other methods
    // test.
    sliders[0] = sliders[1] = sliders[2] = nullptr;
    strips[0] = strips[1] = nullptr;
}

ColorDialog::~ColorDialog()
{
    // Destroying the window here, while the object is still a ColorDialog, lets virtual calls made
    // meanwhile reach its overrides, among them OnPostDestroy, which saves the settings. The host
    // must therefore outlive the dialog. FromHandle confirms that the window still belongs to this
    // object.
    if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
}

bool ColorDialog::CreatePalette(TQWin32Window* owner, const RECT& rect, bool visible)
{
    // The selector starts with black and white, the same pair GetColors answers while the dialog
    // is not ready.
    TQWin32DialogItem* items[kItemCount] = {
        new (std::nothrow) TQWin32DialogItemAutoRadioButton(IDC_COLOR_MODE_RGB, IDC_COLOR_MODE_HSV, 0, false, 0),
        new (std::nothrow) TQWin32DialogItemColorSelector(IDC_COLOR_SELECTOR, 0xFF000000u, 0xFFFFFFFFu),
        new (std::nothrow) TQWin32DialogItemSlider(IDC_COLOR_FIRST, 255, 0, 255, IDC_COLOR_FIRST_EDIT,
                                                   IDC_COLOR_FIRST_SPIN),
        new (std::nothrow) TQWin32DialogItemSlider(IDC_COLOR_SECOND, 255, 0, 255, IDC_COLOR_SECOND_EDIT,
                                                   IDC_COLOR_SECOND_SPIN),
        new (std::nothrow) TQWin32DialogItemSlider(IDC_COLOR_THIRD, 255, 0, 255, IDC_COLOR_THIRD_EDIT,
                                                   IDC_COLOR_THIRD_SPIN),
        new (std::nothrow) TQWin32DialogItemHSVColorPicker(IDC_COLOR_HSV, 0, 0, 0),
        new (std::nothrow) TQWin32DialogItemGradationColorPicker(IDC_COLOR_STRIP1),
        new (std::nothrow) TQWin32DialogItemGradationColorPicker(IDC_COLOR_STRIP2),
    };
    TQWin32DialogWindowCreateInfo info(IDD_COLOR, false, kItemCount, items);
    for (TQWin32DialogItem* item : items) {
        if (!item) return false;
    }
    info.title.Assign(L"カラー");
    info.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    info.exStyle = WS_EX_TOOLWINDOW;
    info.parent = owner;
    info.rect = rect;
    info.rectIsWindowRect = true;
    // SW_SHOWNOACTIVATE shows the palette without taking the activation from the window in use.
    info.showCommand = visible ? SW_SHOWNOACTIVATE : SW_HIDE;
    return CreateAndShow(&info);
}

bool ColorDialog::PostCreate(TQWin32WindowCreateInfo* info)
{
    if (!TQWin32DialogWindow::PostCreate(info)) return false;
    modeButtons = dynamic_cast<TQWin32DialogItemAutoRadioButton*>(FindItem(IDC_COLOR_MODE_RGB));
    selector = dynamic_cast<TQWin32DialogItemColorSelector*>(FindItem(IDC_COLOR_SELECTOR));
    sliders[0] = dynamic_cast<TQWin32DialogItemSlider*>(FindItem(IDC_COLOR_FIRST));
    sliders[1] = dynamic_cast<TQWin32DialogItemSlider*>(FindItem(IDC_COLOR_SECOND));
    sliders[2] = dynamic_cast<TQWin32DialogItemSlider*>(FindItem(IDC_COLOR_THIRD));
    picker = dynamic_cast<TQWin32DialogItemHSVColorPicker*>(FindItem(IDC_COLOR_HSV));
    strips[0] = dynamic_cast<TQWin32DialogItemGradationColorPicker*>(FindItem(IDC_COLOR_STRIP1));
    strips[1] = dynamic_cast<TQWin32DialogItemGradationColorPicker*>(FindItem(IDC_COLOR_STRIP2));
    // Every item is required: once ready is set, the other methods use these pointers without
    // testing them.
    if (!modeButtons || !selector || !sliders[0] || !sliders[1] || !sliders[2] || !picker || !strips[0] ||
        !strips[1]) {
        WriteLog("[ColorDialog::PostCreate]ダイアログの項目がありません。\n");
        return false;
    }
    // Must be set before ReadSettings and SetMode, since ApplyContent and SetMode return at once
    // while it is false.
    ready = true;
    if (host_) {
        TQString folder = host_->GetSettingsFolder();
        // Without a host or a settings folder no path is set.
        if (!folder.IsEmpty()) settingsFile.SetPath(TQString::ConcatText(folder, "Color.dat"));
    }
    ReadSettings();
    // ApplyContent only selects the mode button; this call brings the labels, the range of the
    // first slider, the picker and the slider values into line. It also does so when no settings
    // were read.
    SetMode(modeButtons->selectedIndex);
    return true;
}

void ColorDialog::OnPostDestroy()
{
    // Saving comes first because GetContent reads through the item pointers cleared below. If
    // PostCreate failed, ready is still false and nothing is written.
    if (ready) {
        WriteSettings();
        RECT rect;
        if (host_ && handle && GetWindowRect(handle, &rect)) host_->RememberToolWindowRect(this, rect);
    }
    ready = false;
    selector = nullptr;
    sliders[0] = sliders[1] = sliders[2] = nullptr;
    modeButtons = nullptr;
    picker = nullptr;
    strips[0] = strips[1] = nullptr;
    TQWin32DialogWindow::OnPostDestroy();
}

// ---------------------------------------------------------------------------
// Settings

void ColorDialog::GetContent(ColorContent* out)
{
    if (!ready) return;
    out->colors[0] = selector->colors[0];
    out->colors[1] = selector->colors[1];
    out->activeIndex = selector->activeIndex;
    // Any selection other than 1 is stored as 0.
    out->mode = modeButtons->selectedIndex == 1 ? 1 : 0;
    for (int32_t i = 0; i < 2; ++i) {
        out->strips[i][0] = strips[i]->startColor;
        out->strips[i][1] = strips[i]->endColor;
    }
}

void ColorDialog::ApplyContent(const ColorContent& c)
{
    // Puts the stored colours straight into the selector and the strips. Picker and sliders are
    // not touched here, so the caller must follow with SetMode, as PostCreate does.
    if (!ready) return;
    selector->colors[0] = c.colors[0];
    selector->colors[1] = c.colors[1];
    selector->activeIndex = c.activeIndex;
    RedrawSwatches();
    modeButtons->SetSelection(c.mode);
    for (int32_t i = 0; i < 2; ++i) {
        strips[i]->SetStartColor(c.strips[i][0]);
        strips[i]->SetEndColor(c.strips[i][1]);
    }
}

bool ColorDialog::ReadSettings()
{
    const int32_t result = settingsFile.Load("ColorDialog::ReadSettings", ReadColors, this);
    // Only a refused file leads to KeepDefaults, which is given the same writer as Save. The
    // method answers true only when the file was really read.
    if (result == kSettingsFileRefused) settingsFile.KeepDefaults(WriteColors, this);
    return result == kSettingsFileRead;
}

bool ColorDialog::WriteSettings()
{
    if (!ready) return false;
    return settingsFile.Save(WriteColors, this);
}

// ---------------------------------------------------------------------------
// Colours

void ColorDialog::RedrawSwatches()
{
    // The inactive one first, the active one over it, then the repaint.
    selector->Draw();
}

void ColorDialog::SetPickerFrom(uint32_t colour)
{
    const Hsv hsv = ToHsv(colour);
    picker->SetHSV(hsv.hue, hsv.saturation, hsv.value);
}

void ColorDialog::SetColor(uint32_t colour)
{
    if (!ready) return;
    // The lowest bit of the index chooses the swatch, so the access stays within the two entries.
    // The colour must be stored before UpdateSliders, which reads it back through GetColor.
    selector->colors[selector->activeIndex & 1] = colour;
    RedrawSwatches();
    SetPickerFrom(colour);
    UpdateSliders();
}

void ColorDialog::SetBackColor(uint32_t colour)
{
    if (!ready) return;
    // The exclusive or turns the active index into the other one: 0 gives 1 and 1 gives 0.
    selector->colors[(selector->activeIndex & 1) ^ 1] = colour;
    RedrawSwatches();
}

uint32_t ColorDialog::GetColor()
{
    return ready ? selector->colors[selector->activeIndex & 1] : 0;
}

uint32_t ColorDialog::GetBackColor()
{
    return ready ? selector->colors[(selector->activeIndex & 1) ^ 1] : 0;
}

void ColorDialog::GetColors(uint32_t& active, uint32_t& other)
{
    if (!ready) {
        active = 0xFF000000u;
        other = 0xFFFFFFFFu;
        return;
    }
    active = GetColor();
    other = GetBackColor();
}

void ColorDialog::SwapColors()
{
    if (!ready) return;
    // Only the index changes. Picker and sliders show the active colour, so they have to be set
    // again afterwards.
    selector->activeIndex = (selector->activeIndex & 1) ^ 1;
    RedrawSwatches();
    SetPickerFrom(GetColor());
    UpdateSliders();
}

int32_t ColorDialog::GetMode()
{
    return ready && modeButtons->selectedIndex == 1 ? kColorModeHSV : kColorModeRGB;
}

void ColorDialog::SetMode(int32_t mode)
{
    if (!ready || (mode != kColorModeRGB && mode != kColorModeHSV)) return;
    // The selection comes first because UpdateSliders asks GetMode, which reads it from the
    // buttons.
    modeButtons->SetSelection(mode);
    for (int32_t i = 0; i < 3; ++i) SetDlgItemTextA(dialogHandle, kLabelIds[i], kLabels[mode][i]);
    // Only the first slider changes its range; the other two channels are 0..255 in both modes. It
    // is set before UpdateSliders, so that a hue such as 300 fits when it arrives.
    sliders[0]->SetRange(0, mode == kColorModeHSV ? 359 : 255, true);
    SetPickerFrom(GetColor());
    UpdateSliders();
}

void ColorDialog::UpdateSliders()
{
    if (!ready) return;
    int32_t values[3];
    ComputeSliderValues(GetMode(), GetColor(), values);
    for (int32_t i = 0; i < 3; ++i) sliders[i]->SetValue(values[i], true, true);
}

void ColorDialog::SetChannels(int32_t first, int32_t second, int32_t third)
{
    if (!ready) return;
    const int32_t mode = GetMode();
    const uint32_t colour = ComputeChannelColor(mode, GetColor(), first, second, third);
    // The sliders are not refreshed from the result, because the way through RGB can lose what the
    // user set: on the grey 0xFF808080, moving the hue to 200 gives the same grey, and reading it
    // back would throw the slider to 0.
    selector->colors[selector->activeIndex & 1] = colour;
    RedrawSwatches();
    SetPickerFrom(colour);
}

int32_t ColorDialog::OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                                 intptr_t d)
{
    // Events that arrive before the items are bound, or after they are released, go to the base
    // class.
    if (!ready) return TQWin32DialogWindow::OnItemEvent(dialog, controlId, kind, a, b, c, d);
    TQWin32DialogItem* item = FindItem(controlId);
    if (!item) return TQWin32DialogWindow::OnItemEvent(dialog, controlId, kind, a, b, c, d);
    const int32_t value = static_cast<int32_t>(a);
    // The strips are handled before the test of kind below because they also use kinds 1 and 2:
    // kind 0 carries a colour in a, 1 takes the strip's start colour and 2 its end colour.
    if (item == strips[0] || item == strips[1]) {
        TQWin32DialogItemGradationColorPicker* strip = static_cast<TQWin32DialogItemGradationColorPicker*>(item);
        if (kind == 0) {
            SetColor(static_cast<uint32_t>(a));
        } else if (kind == 1) {
            SetColor(strip->startColor);
        } else if (kind == 2) {
            SetColor(strip->endColor);
        }
        return 1;
    }
    if (kind != 0) return 1;
    if (item == sliders[0]) {
        SetChannels(value, -1, -1);
    } else if (item == sliders[1]) {
        SetChannels(-1, value, -1);
    } else if (item == sliders[2]) {
        SetChannels(-1, -1, value);
    } else if (item == picker) {
        // The picker is the source here, so it is not set again; only the swatches and sliders
        // follow. SetColor would send the colour back to it through RGB.
        selector->colors[selector->activeIndex & 1] = picker->GetColor();
        RedrawSwatches();
        UpdateSliders();
    } else if (item == selector) {
        // The colour is read from the swatch that is active now, and picker and sliders follow it.
        SetPickerFrom(GetColor());
        UpdateSliders();
    } else if (item == modeButtons) {
        SetMode(value);
    }
    return 1;
}
