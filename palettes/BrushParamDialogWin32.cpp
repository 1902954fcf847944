// The brush settings palette's window (see BrushParamDialog.h).
#include "palettes/BrushParamDialog.h"

#include <new>
#include <vector>

#include "core/TQLog.h"
#include "core/io/TQFile.h"
#include "palettes/PaletteHost.h"
#include "raster/surface/TQWin32DIB.h"
#include "resources/palettes.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemSlider.h"
#include "win32/TQWin32DialogItemText.h"

namespace {

// Shows the brush settings as a window and feeds the user's changes back into them. An item event
// writes the new value into settings.controls, lets the settings adjust dependent values, and
// PushControls then sends the differences from shown_ to the items before the preview is drawn
// again. Calls from the program follow the same path: change the settings, push, redraw.
// PostCreate must bind the items and set ready before any of this works, and OnPostDestroy saves
// the settings and drops the pointers.
const int32_t kItemCount = 21;

// Sets the item's own state as well as the native button, so both agree. BM_SETCHECK sends no
// BN_CLICKED, so a pushed value does not come back as a user's click. Before the control exists
// just the field is set.
void SetCheck(TQWin32DialogItemCheckBox* box, bool on)
{
    if (!box) return;
    box->checked = on;
    if (box->controlHandle) SendMessageW(box->controlHandle, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Callback for settingsFile.Load; context must be the BrushParamDialog, as the cast is unchecked.
// The file is read into a local content first, so a failed read leaves the settings as they were.
bool ReadParams(TQFile* file, void* context)
{
    BrushParamDialog* dialog = static_cast<BrushParamDialog*>(context);
    BrushParamContent content;
    if (!ReadBrushParamFile(file, &content)) return false;
    dialog->settings.ApplyContent(content);
    return true;
}

// Serves both the normal save and KeepDefaults. The content is gathered from the settings at the
// moment of writing, not from the items.
bool WriteParams(TQFile* file, void* context)
{
    BrushParamDialog* dialog = static_cast<BrushParamDialog*>(context);
    BrushParamContent content;
    dialog->settings.MakeContent(&content);
    return WriteBrushParamFile(file, content);
}

} // namespace

// ---------------------------------------------------------------------------
// The preview

DialogItemBrushImage::DialogItemBrushImage(int32_t controlId)
    : TQWin32DialogItemDIB(controlId, 0, false), lastTip(nullptr)
{
}

void DialogItemBrushImage::DrawTip(const BrushTip* tip)
{
    // Kept before the early return below, so a tip given before there is a frame buffer is shown
    // when Draw runs later. The pointer is borrowed: whoever releases the tip has to clear it, as
    // OnPostDestroy does.
    lastTip = tip;
    if (!frameBuffer || width <= 0 || height <= 0) return;
    // The picture is drawn at the control's width; the buffer's rows may be
    // longer.
    std::vector<uint32_t> picture(static_cast<size_t>(width) * height);
    if (!tip) {
        ClearBackground();
        Redraw();
        return;
    }
    DrawBrushImageTip(picture.data(), width, height, tip, EffectiveBackground());
    uint32_t* bits = static_cast<uint32_t*>(frameBuffer->GetBits());
    const int32_t stride = frameBuffer->GetWidth();
    if (!bits) return;
    // Copied row by row because the two row lengths can differ: with width 60 and stride 64, row 2
    // starts at pixel 120 in picture but at pixel 128 in the buffer. One single copy would slant
    // the image.
    for (int32_t y = 0; y < height; ++y) {
        memcpy(bits + static_cast<size_t>(y) * stride, picture.data() + static_cast<size_t>(y) * width,
               static_cast<size_t>(width) * sizeof(uint32_t));
    }
    Redraw();
}

void DialogItemBrushImage::Draw()
{
    if (lastTip) {
        DrawTip(lastTip);
    } else {
        ClearBackground();
    }
}

// ---------------------------------------------------------------------------
// Construction and creation

BrushParamDialog::BrushParamDialog(HINSTANCE instance, PaletteHost* host)
    : TQWin32DialogWindow(instance), ready(false), host_(host), size_(nullptr), minSize_(nullptr), jitter_(nullptr),
      interval_(nullptr), density_(nullptr), minDensity_(nullptr), blur_(nullptr), angle_(nullptr),
      angleOrScale_(nullptr), rotate_(nullptr), sizePressure_(nullptr), densityPressure_(nullptr),
      buildUp_(nullptr), softEdge_(nullptr), preview_(nullptr), slots_(nullptr), kinds_(nullptr),
      blurLabel_(nullptr), angleLabel_(nullptr), angleOrScaleLabel_(nullptr)
{
}

// IsWindow alone would accept a handle that Windows has since given to another window; FromHandle
// makes sure that it still belongs to this object.
BrushParamDialog::~BrushParamDialog()
{
    // The window goes while this object is still a BrushParamDialog, so
    // that its settings are written.
    if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
}

bool BrushParamDialog::CreatePalette(TQWin32Window* owner, const RECT& rect, bool visible)
{
    // In button order: two brushes, then two erasers, in line with slots 2 and 3 being the ones
    // that erase. Static storage keeps the array valid after this call returns.
    static const int32_t kSlotBitmaps[4] = {IDB_SLOT_BRUSH1, IDB_SLOT_BRUSH2, IDB_SLOT_ERASER1, IDB_SLOT_ERASER2};
    static const int32_t kKindBitmaps[2] = {IDB_KIND_PATTERN, IDB_KIND_TILE};
    // The numbers given to the sliders are starting values and limits, such as 16.0 within 0.2 to
    // 100.0 for the size. PostCreate replaces the values by those of the settings. If the list had
    // fewer entries than kItemCount, the rest would be null and the check below would make
    // creation fail.
    TQWin32DialogItem* items[kItemCount] = {
        new (std::nothrow) TQWin32DialogItemDecimalSlider(IDC_BRUSH_SIZE, IDC_BRUSH_SIZE_EDIT, 16.0, 0.2, 100.0,
                                                          IDC_BRUSH_SIZE_SPIN),
        new (std::nothrow) TQWin32DialogItemDecimalSlider(IDC_BRUSH_MIN_SIZE, IDC_BRUSH_MIN_SIZE_EDIT, 0.0, 0.0,
                                                          100.0, IDC_BRUSH_MIN_SIZE_SPIN),
        new (std::nothrow) TQWin32DialogItemSlider(IDC_BRUSH_JITTER, 0, 0, 100, IDC_BRUSH_JITTER_EDIT,
                                                   IDC_BRUSH_JITTER_SPIN),
        new (std::nothrow) TQWin32DialogItemSlider(IDC_BRUSH_INTERVAL, 20, 1, 400, IDC_BRUSH_INTERVAL_EDIT,
                                                   IDC_BRUSH_INTERVAL_SPIN),
        new (std::nothrow) TQWin32DialogItemSlider(IDC_BRUSH_DENSITY, 100, 1, 100, IDC_BRUSH_DENSITY_EDIT,
                                                   IDC_BRUSH_DENSITY_SPIN),
        new (std::nothrow) TQWin32DialogItemSlider(IDC_BRUSH_MIN_DENSITY, 0, 0, 100, IDC_BRUSH_MIN_DENSITY_EDIT,
                                                   IDC_BRUSH_MIN_DENSITY_SPIN),
        new (std::nothrow) TQWin32DialogItemSlider(IDC_BRUSH_BLUR, 0, 0, 100, IDC_BRUSH_BLUR_EDIT,
                                                   IDC_BRUSH_BLUR_SPIN),
        new (std::nothrow) TQWin32DialogItemSlider(IDC_BRUSH_ANGLE, 0, -180, 180, IDC_BRUSH_ANGLE_EDIT,
                                                   IDC_BRUSH_ANGLE_SPIN),
        new (std::nothrow) TQWin32DialogItemSlider(IDC_BRUSH_ANGLE_OR_SCALE, 0, 0, 180, IDC_BRUSH_ANGLE_OR_SCALE_EDIT,
                                                   IDC_BRUSH_ANGLE_OR_SCALE_SPIN),
        new (std::nothrow) TQWin32DialogItemCheckBox(IDC_BRUSH_ROTATE, false),
        new (std::nothrow) TQWin32DialogItemBitmapCheckBox(IDC_BRUSH_SIZE_PRESSURE, IDB_SIZE_PRESSURE, true),
        new (std::nothrow) TQWin32DialogItemBitmapCheckBox(IDC_BRUSH_DENSITY_PRESSURE, IDB_DENSITY_PRESSURE, true),
        new (std::nothrow) TQWin32DialogItemBitmapCheckBox(IDC_BRUSH_BUILD_UP, IDB_BUILD_UP, true),
        new (std::nothrow) TQWin32DialogItemBitmapCheckBox(IDC_BRUSH_SOFT_EDGE, IDB_SOFT_EDGE, true),
        new (std::nothrow) DialogItemBrushImage(IDC_BRUSH_PREVIEW),
        new (std::nothrow) TQWin32DialogItemBitmapAutoRadioButton(IDC_BRUSH_SLOT1, IDC_BRUSH_SLOT4, 4, kSlotBitmaps, 0,
                                                                  false),
        new (std::nothrow) TQWin32DialogItemBitmapAutoRadioButton(IDC_BRUSH_KIND_PATTERN, IDC_BRUSH_KIND_TILE, 2,
                                                                  kKindBitmaps, -1, true),
        new (std::nothrow) TQWin32DialogItemBitmapButton(IDC_BRUSH_REGISTER, IDB_REGISTER_BRUSH),
        new (std::nothrow) TQWin32DialogItemStaticText(IDC_BRUSH_BLUR_LABEL, false, nullptr, 0),
        new (std::nothrow) TQWin32DialogItemStaticText(IDC_BRUSH_ANGLE_LABEL, false, nullptr, 0),
        new (std::nothrow) TQWin32DialogItemStaticText(IDC_BRUSH_ANGLE_OR_SCALE_LABEL, false, nullptr, 0),
    };
    // Made before the null check on purpose: it takes over the items, so the early return frees
    // those that were allocated.
    TQWin32DialogWindowCreateInfo info(IDD_BRUSH_PARAM, false, kItemCount, items);
    for (TQWin32DialogItem* item : items) {
        if (!item) return false;  // the info deletes the others
    }
    info.title.Assign(L"ブラシ設定");
    info.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    info.exStyle = WS_EX_TOOLWINDOW;
    info.parent = owner;
    info.rect = rect;
    info.rectIsWindowRect = true;
    // SW_SHOWNOACTIVATE shows the palette without taking the activation from the window the user
    // is working in.
    info.showCommand = visible ? SW_SHOWNOACTIVATE : SW_HIDE;
    return CreateAndShow(&info);
}

bool BrushParamDialog::PostCreate(TQWin32WindowCreateInfo* info)
{
    if (!TQWin32DialogWindow::PostCreate(info)) return false;
    // dynamic_cast gives null both for an item that is not found and for one of another class, so
    // the single test below catches either mistake.
    size_ = dynamic_cast<TQWin32DialogItemDecimalSlider*>(FindItem(IDC_BRUSH_SIZE));
    minSize_ = dynamic_cast<TQWin32DialogItemDecimalSlider*>(FindItem(IDC_BRUSH_MIN_SIZE));
    jitter_ = dynamic_cast<TQWin32DialogItemSlider*>(FindItem(IDC_BRUSH_JITTER));
    interval_ = dynamic_cast<TQWin32DialogItemSlider*>(FindItem(IDC_BRUSH_INTERVAL));
    density_ = dynamic_cast<TQWin32DialogItemSlider*>(FindItem(IDC_BRUSH_DENSITY));
    minDensity_ = dynamic_cast<TQWin32DialogItemSlider*>(FindItem(IDC_BRUSH_MIN_DENSITY));
    blur_ = dynamic_cast<TQWin32DialogItemSlider*>(FindItem(IDC_BRUSH_BLUR));
    angle_ = dynamic_cast<TQWin32DialogItemSlider*>(FindItem(IDC_BRUSH_ANGLE));
    angleOrScale_ = dynamic_cast<TQWin32DialogItemSlider*>(FindItem(IDC_BRUSH_ANGLE_OR_SCALE));
    rotate_ = dynamic_cast<TQWin32DialogItemCheckBox*>(FindItem(IDC_BRUSH_ROTATE));
    sizePressure_ = dynamic_cast<TQWin32DialogItemCheckBox*>(FindItem(IDC_BRUSH_SIZE_PRESSURE));
    densityPressure_ = dynamic_cast<TQWin32DialogItemCheckBox*>(FindItem(IDC_BRUSH_DENSITY_PRESSURE));
    buildUp_ = dynamic_cast<TQWin32DialogItemCheckBox*>(FindItem(IDC_BRUSH_BUILD_UP));
    softEdge_ = dynamic_cast<TQWin32DialogItemCheckBox*>(FindItem(IDC_BRUSH_SOFT_EDGE));
    preview_ = dynamic_cast<DialogItemBrushImage*>(FindItem(IDC_BRUSH_PREVIEW));
    // A radio group is one item, found by the id of its first button; the same holds for kinds_.
    slots_ = dynamic_cast<TQWin32DialogItemAutoRadioButton*>(FindItem(IDC_BRUSH_SLOT1));
    kinds_ = dynamic_cast<TQWin32DialogItemAutoRadioButton*>(FindItem(IDC_BRUSH_KIND_PATTERN));
    blurLabel_ = dynamic_cast<TQWin32DialogItemStaticText*>(FindItem(IDC_BRUSH_BLUR_LABEL));
    angleLabel_ = dynamic_cast<TQWin32DialogItemStaticText*>(FindItem(IDC_BRUSH_ANGLE_LABEL));
    angleOrScaleLabel_ = dynamic_cast<TQWin32DialogItemStaticText*>(FindItem(IDC_BRUSH_ANGLE_OR_SCALE_LABEL));
    // PushControls uses these pointers without testing them, so one missing item must keep the
    // palette from becoming ready. The register button has no member and is just looked up.
    const bool all = size_ && minSize_ && jitter_ && interval_ && density_ && minDensity_ && blur_ && angle_ &&
                     angleOrScale_ && rotate_ && sizePressure_ && densityPressure_ && buildUp_ && softEdge_ &&
                     preview_ && slots_ && kinds_ && blurLabel_ && angleLabel_ && angleOrScaleLabel_ &&
                     FindItem(IDC_BRUSH_REGISTER);
    if (!all) {
        WriteLog("[BrushParamDialog::PostCreate]ダイアログの項目がありません。\n");
        return false;
    }
    // Has to come before the calls below: PushControls and RedrawPreview return at once while
    // ready is false. On the failure path above it stays false, so OnPostDestroy saves nothing.
    ready = true;
    if (host_) {
        TQString folder = host_->GetSettingsFolder();
        // Without a host or a settings folder no path is set here.
        if (!folder.IsEmpty()) settingsFile.SetPath(TQString::ConcatText(folder, "BrushParam.dat"));
    }
    // The result can be ignored, because a failed read leaves the defaults in place and the window
    // comes up with them.
    ReadSettings();
    // Forced, because shown_ does not describe the items yet and a comparison with it could skip a
    // control that needs its value.
    PushControls(true);
    RedrawPreview();
    return true;
}

void BrushParamDialog::OnPostDestroy()
{
    // False when PostCreate failed. Saving then could replace the user's file with settings that
    // were never read from it.
    if (ready) {
        WriteSettings();
        RECT rect;
        if (host_ && handle && GetWindowRect(handle, &rect)) host_->RememberToolWindowRect(this, rect);
        settings.ReleaseCache();
        // The preview borrows a tip from the settings, so its pointer is cleared along with the
        // cache; otherwise a later Draw could use a released tip.
        if (preview_) preview_->lastTip = nullptr;
    }
    // Lowered before the item pointers are cleared: from here on the setters and events return
    // early instead of using a null item.
    ready = false;
    size_ = minSize_ = nullptr;
    jitter_ = interval_ = density_ = minDensity_ = blur_ = angle_ = angleOrScale_ = nullptr;
    rotate_ = sizePressure_ = densityPressure_ = buildUp_ = softEdge_ = nullptr;
    preview_ = nullptr;
    slots_ = kinds_ = nullptr;
    blurLabel_ = angleLabel_ = angleOrScaleLabel_ = nullptr;
    TQWin32DialogWindow::OnPostDestroy();
}

// ---------------------------------------------------------------------------
// Settings file

bool BrushParamDialog::ReadSettings()
{
    // Load runs ReadParams with this object as its context. There are three outcomes to tell
    // apart: read, refused, and anything else, such as a missing file.
    const int32_t result = settingsFile.Load("BrushParamDialog::ReadSettings", ReadParams, this);
    if (result != kSettingsFileRead) {
        // The defaults, with the pattern of the first texture.
        settings.SharePattern(host_ ? host_->FindFirstTexturePattern() : nullptr);
        // This changes the settings but not the items. PostCreate pushes and redraws right after
        // ReadSettings; another caller would have to do the same.
        settings.LoadSlot();
        // KeepDefaults is for a refused file alone; with a missing one the defaults are first
        // written when the window goes.
        if (result == kSettingsFileRefused) settingsFile.KeepDefaults(WriteParams, this);
    }
    return result == kSettingsFileRead;
}

bool BrushParamDialog::WriteSettings()
{
    return settingsFile.Save(WriteParams, this);
}

// ---------------------------------------------------------------------------
// Controls

void BrushParamDialog::PushControls(bool force)
{
    if (!ready) return;
    // c is what the items should show, s what they were last given. Each step below acts on a
    // difference between the two, or on everything with force.
    const BrushControls& c = settings.controls;
    BrushControls& s = shown_;
    // Ranges go before values, so that a value is set against the limits it belongs to. With the
    // high end going from 100 to 500 and the size going to 300, the reverse order would send 300
    // to a slider that still ends at 100.
    if (force || c.sizeLow != s.sizeLow || c.sizeHigh != s.sizeHigh) size_->SetRange(c.sizeLow, c.sizeHigh, true);
    if (force || c.minSizeHigh != s.minSizeHigh) minSize_->SetRange(0.0, c.minSizeHigh, true);
    // The value is sent again after a range change even if it is the same, because the thumb's
    // place depends on the range: 50 is the middle of 0 to 100 but a tenth of 0 to 500.
    if (force || c.size != s.size || c.sizeLow != s.sizeLow || c.sizeHigh != s.sizeHigh) size_->SetValue(c.size, true);
    if (force || c.minSize != s.minSize || c.minSizeHigh != s.minSizeHigh) minSize_->SetValue(c.minSize, true);
    struct IntControl {
        TQWin32DialogItemSlider* item;
        int32_t value;
        int32_t shown;
    };
    // The whole-number sliders whose ranges are not changed here; they keep the limits given in
    // CreatePalette. angleOrScale_ is handled apart because its range and label change with the
    // settings.
    const IntControl ints[] = {
        {jitter_, c.sizeJitter, s.sizeJitter},   {interval_, c.interval, s.interval},
        {density_, c.density, s.density},        {minDensity_, c.minDensity, s.minDensity},
        {blur_, c.blur, s.blur},                 {angle_, c.angle, s.angle},
    };
    for (const IntControl& i : ints) {
        if (force || i.value != i.shown) i.item->SetValue(i.value, true, true);
    }
    if (force || c.angleOrScaleLow != s.angleOrScaleLow || c.angleOrScaleHigh != s.angleOrScaleHigh) {
        angleOrScale_->SetRange(c.angleOrScaleLow, c.angleOrScaleHigh, true);
    }
    // Same rule as for the size: a new range sends the value again, even an unchanged one.
    if (force || c.angleOrScale != s.angleOrScale || c.angleOrScaleLow != s.angleOrScaleLow ||
        c.angleOrScaleHigh != s.angleOrScaleHigh) {
        angleOrScale_->SetValue(c.angleOrScale, true, true);
    }
    if (force || c.angleOrScaleLabel != s.angleOrScaleLabel) angleOrScaleLabel_->SetText(c.angleOrScaleLabel, false);
    struct Flag {
        TQWin32DialogItemCheckBox* item;
        bool value;
        bool shown;
    };
    const Flag flags[] = {
        {rotate_, c.rotate, s.rotate},         {sizePressure_, c.sizePressure, s.sizePressure},
        {densityPressure_, c.densityPressure, s.densityPressure},
        {buildUp_, c.buildUp, s.buildUp},      {softEdge_, c.softEdge, s.softEdge},
    };
    for (const Flag& f : flags) {
        if (force || f.value != f.shown) SetCheck(f.item, f.value);
    }
    if (force || c.slotButton != s.slotButton) slots_->SetSelection(c.slotButton);
    if (force || c.kindButton != s.kindButton) kinds_->SetSelection(c.kindButton);
    // A slider and its label are shown or hidden together, so no label is left without its
    // control.
    if (force || c.angleShown != s.angleShown) {
        angle_->Show(c.angleShown);
        angleLabel_->Show(c.angleShown);
    }
    if (force || c.angleOrScaleShown != s.angleOrScaleShown) {
        angleOrScale_->Show(c.angleOrScaleShown);
        angleOrScaleLabel_->Show(c.angleOrScaleShown);
    }
    if (force || c.rotateShown != s.rotateShown) rotate_->Show(c.rotateShown);
    if (force || c.blurShown != s.blurShown) {
        blur_->Show(c.blurShown);
        blurLabel_->Show(c.blurShown);
    }
    // Enabling is tracked apart from showing, so the blur slider can be visible but greyed.
    if (force || c.blurEnabled != s.blurEnabled) blur_->Enable(c.blurEnabled);
    if (force || c.sizePressureEnabled != s.sizePressureEnabled) sizePressure_->Enable(c.sizePressureEnabled);
    if (force || c.minSizeEnabled != s.minSizeEnabled) minSize_->Enable(c.minSizeEnabled);
    if (force || c.jitterEnabled != s.jitterEnabled) jitter_->Enable(c.jitterEnabled);
    if (force || c.minDensityEnabled != s.minDensityEnabled) minDensity_->Enable(c.minDensityEnabled);
    // Must stay last: s refers to shown_, so copying earlier would make the remaining comparisons
    // equal and skip their updates.
    shown_ = c;
}

void BrushParamDialog::RedrawPreview()
{
    if (!ready || !preview_) return;
    // Asks for the tip of the current kind without wanting the brush itself. The preview keeps the
    // returned pointer for later repaints.
    preview_->DrawTip(settings.GetBrush(nullptr, -1));
}

int32_t BrushParamDialog::OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b,
                                      intptr_t c, intptr_t d)
{
    if (!ready) return TQWin32DialogWindow::OnItemEvent(dialog, controlId, kind, a, b, c, d);
    TQWin32DialogItem* item = FindItem(controlId);
    if (!item) return TQWin32DialogWindow::OnItemEvent(dialog, controlId, kind, a, b, c, d);
    // Other kinds of event from a known item count as handled and change nothing.
    if (kind != 0) return 1;
    BrushControls& m = settings.controls;
    bool preview = false;
    // The control that changed already shows its value: only the others
    // are pushed.
    if (item == size_) {
        // Writing both sides makes the size look already shown. If the user picks 30 and
        // OnSizeChanged alters the minimum size too, just the latter is pushed; if it corrects the
        // 30 itself, the two sides differ again and the slider gets the corrected value.
        m.size = shown_.size = size_->current;
        settings.OnSizeChanged();
        preview = true;
    } else if (item == minSize_) {
        m.minSize = shown_.minSize = minSize_->current;
        settings.OnMinSizeChanged();
        preview = true;
    } else if (item == jitter_) {
        // Neither jitter nor interval asks for a new preview, and no other setting is adjusted for
        // them.
        m.sizeJitter = shown_.sizeJitter = jitter_->value;
    } else if (item == interval_) {
        m.interval = shown_.interval = interval_->value;
    } else if (item == density_) {
        m.density = shown_.density = density_->value;
        settings.OnDensityChanged();
        preview = true;
    } else if (item == minDensity_) {
        m.minDensity = shown_.minDensity = minDensity_->value;
        settings.OnMinDensityChanged();
        preview = true;
    } else if (item == blur_) {
        // No dependent setting to adjust, but the preview is redrawn with the new blur.
        m.blur = shown_.blur = blur_->value;
        preview = true;
    } else if (item == angle_) {
        m.angle = shown_.angle = angle_->value;
    } else if (item == angleOrScale_) {
        m.angleOrScale = shown_.angleOrScale = angleOrScale_->value;
    } else if (item == rotate_) {
        // Check boxes report their new state in a, with nonzero for on; the sliders above are read
        // from the item instead.
        m.rotate = shown_.rotate = a != 0;
    } else if (item == sizePressure_) {
        m.sizePressure = shown_.sizePressure = a != 0;
    } else if (item == densityPressure_) {
        m.densityPressure = shown_.densityPressure = a != 0;
        // The settings may adjust other controls here, which PushControls then shows; the preview
        // is left as it is.
        settings.OnDensityPressureChanged();
    } else if (item == buildUp_) {
        m.buildUp = shown_.buildUp = a != 0;
    } else if (item == softEdge_) {
        m.softEdge = shown_.softEdge = a != 0;
        settings.OnSoftEdgeChanged();
        preview = true;
    } else if (item == slots_) {
        // Just shown_ is written here, and the settings take the button through OnSlotButton. If
        // they keep the old slot, controls.slotButton still differs from shown_ and PushControls
        // puts the selection back. The kind buttons work the same way.
        shown_.slotButton = static_cast<int32_t>(a);
        settings.OnSlotButton(static_cast<int32_t>(a));
        preview = true;
    } else if (item == kinds_) {
        shown_.kindButton = static_cast<int32_t>(a);
        settings.OnKindButton(static_cast<int32_t>(a));
        preview = true;
    } else {
        // Reached by items without a setting of their own, such as the labels; nothing is pushed
        // or redrawn.
        return 1;
    }
    // Runs after the settings have reacted, so one pass shows the change and its side effects.
    PushControls(false);
    if (preview) RedrawPreview();
    return 1;
}

int32_t BrushParamDialog::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // The low word is the control id and the high word its notification code, so other
    // notifications of the same button go on to the base.
    if (LOWORD(wParam) == IDC_BRUSH_REGISTER && HIWORD(wParam) == BN_CLICKED) {
        RegisterBrush();
        return 0;
    }
    return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
}

void BrushParamDialog::RegisterBrush()
{
    if (!ready) return;
    // GetKindBrush returns the brush as last stored, so the controls are stored first; without
    // this, changes made since then would be missing from the registered brush.
    settings.StoreKind();
    // A reference, not a copy: the list gets the brush as it stands after the name has been asked
    // for.
    const BrushObject& brush = settings.GetKindBrush();
    if (!host_) return;
    const TQString name = host_->AskBrushName(this, brush.GetDisplayName());
    // An empty answer ends the registration with nothing added.
    if (name.IsEmpty()) return;
    host_->AddBrushToList(brush, name);
}

// ---------------------------------------------------------------------------
// What the program asks

BrushTip* BrushParamDialog::GetBrush(BrushObject* out, int32_t kind)
{
    // No test of ready here: the settings object exists without a window and answers by itself.
    // The other plain forwards below rely on this too.
    return settings.GetBrush(out, kind);
}

BrushTip* BrushParamDialog::GetTipForBrush(const BrushObject& brush)
{
    return settings.GetTipForBrush(brush);
}

BrushTip* BrushParamDialog::GetOutlineTip()
{
    return settings.GetOutlineTip();
}

int32_t BrushParamDialog::GetBrushSize()
{
    return settings.GetBrushSize();
}

void BrushParamDialog::LoadBrush(const BrushObject& brush)
{
    // Unlike the getters, the setters need the window: a brush picked before the palette is ready
    // is dropped, not kept for later.
    if (!ready) return;
    settings.LoadBrush(brush);
    // The difference push is enough, as shown_ matches the items from the last push; a loaded
    // brush that changes two values updates those and whatever depends on them.
    PushControls(false);
    RedrawPreview();
}

void BrushParamDialog::SwitchSlot(bool brushAndEraser)
{
    if (!ready) return;
    // Can change many controls at once, since another slot brings its own values; the push and the
    // new preview must follow.
    settings.SwitchSlot(brushAndEraser);
    PushControls(false);
    RedrawPreview();
}

void BrushParamDialog::SetPattern(TQBitmapObject* pattern)
{
    if (!ready) return;
    // The pattern can alter the tip, so the preview is drawn again even when no control value
    // differs.
    settings.SetPattern(pattern);
    PushControls(false);
    RedrawPreview();
}

int32_t BrushParamDialog::GetSlot()
{
    // Slot 0 is a brush, so without the window the program draws rather than erases.
    return ready ? settings.currentSlot : 0;
}

bool BrushParamDialog::IsSizeByPressure()
{
    // Read from the live controls, so a click on the check box counts at once, without a
    // StoreKind. Without the window pressure counts as on, here and for the density.
    return ready ? settings.controls.sizePressure : true;
}

bool BrushParamDialog::IsDensityByPressure()
{
    return ready ? settings.controls.densityPressure : true;
}

const BrushObject& BrushParamDialog::GetKindBrush()
{
    // The reference points into the settings and its content can change with them; a caller that
    // keeps the brush should copy it, as the brush list does.
    return settings.GetKindBrush();
}
