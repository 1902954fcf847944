// The brush settings palette "ブラシ設定" (tool window 1): the one source of
// the current brush and its tip. A modeless dialog window made from dialog
// 140 and owned by the main window.
//
// Its rules and state are a BrushSettings (palettes/BrushSettings.h); the
// window mirrors the settings' control values onto its 21 items and feeds
// their changes back. Until PostCreate has bound every item (or when it
// failed) the getters answer the defaults and the setters do nothing. The
// settings live in BrushParam.dat in the settings folder, read when the
// window comes up and written when it goes.
//
// The tips it hands out stay the palette's and change whenever a brush is
// asked for; a stroke copies the tip when it starts (BrushTip::CopyFrom).
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "document/BrushObject.h"
#include "document/BrushTip.h"
#include "palettes/BrushSettings.h"
#include "palettes/PaletteSettingsFile.h"
#include "win32/TQWin32DialogItemDIB.h"
#include "win32/TQWin32DialogWindow.h"

class PaletteHost;
class TQBitmapObject;
class TQWin32DialogItemAutoRadioButton;
class TQWin32DialogItemCheckBox;
class TQWin32DialogItemDecimalSlider;
class TQWin32DialogItemSlider;
class TQWin32DialogItemStaticText;

// The brush preview (control 1086): the tip in black, centred, on the
// item background with a frame.
class DialogItemBrushImage : public TQWin32DialogItemDIB {
public:
    explicit DialogItemBrushImage(int32_t controlId);

    // Paints the tip (nothing for none) and repaints the control.
    void DrawTip(const BrushTip* tip);
    // A new frame buffer shows the last tip again.
    void Draw() override;

    const BrushTip* lastTip;
};

class BrushParamDialog : public TQWin32DialogWindow {
public:
    explicit BrushParamDialog(HINSTANCE instance, PaletteHost* host = nullptr);
    ~BrushParamDialog() override;

    // Builds the items and the window: title "ブラシ設定", caption style,
    // tool-window extended style, owned by owner, at rect (screen, window
    // rectangle; its size comes from the template), shown when visible.
    bool CreatePalette(TQWin32Window* owner, const RECT& rect, bool visible);

    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    void OnPostDestroy() override;
    int32_t OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t d) override;
    // The register button; everything else goes to the dialog window.
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;

    // ---- what the program asks ---------------------------------------------

    // The controls as a brush of the kind (-1 the current one) into out
    // (may be null), and its tip (see BrushSettings::GetBrush).
    BrushTip* GetBrush(BrushObject* out, int32_t kind = -1);
    BrushTip* GetTipForBrush(const BrushObject& brush);
    BrushTip* GetOutlineTip();
    // The current diameter in whole pixels (16 without the window).
    int32_t GetBrushSize();
    // Settings of a picked brush into the current slot.
    void LoadBrush(const BrushObject& brush);
    // true "ブラシと消しゴムの入れ替え", false "ブラシ・消しゴム同士の入れ替え".
    void SwitchSlot(bool brushAndEraser);
    // A texture picked in the texture list becomes the shared pattern.
    void SetPattern(TQBitmapObject* pattern);
    // The current slot (2 and 3 erase); 0 without the window.
    int32_t GetSlot();
    bool IsSizeByPressure();
    bool IsDensityByPressure();
    // The brush of the current kind as last stored.
    const BrushObject& GetKindBrush();

    bool IsReady() const { return ready; }
    // BrushParam.dat: read (missing or refused: the defaults, the pattern
    // of the first texture) and written through the safe save.
    bool ReadSettings();
    bool WriteSettings();
    // The preview control from the current tip (made again when dirty).
    void RedrawPreview();

    BrushSettings settings;
    PaletteSettingsFile settingsFile;
    bool ready;

private:
    // Puts every control whose value or state differs from what it shows
    // (all with force) into the items.
    void PushControls(bool force);
    void RegisterBrush();

    PaletteHost* host_;
    BrushControls shown_;
    TQWin32DialogItemDecimalSlider* size_;
    TQWin32DialogItemDecimalSlider* minSize_;
    TQWin32DialogItemSlider* jitter_;
    TQWin32DialogItemSlider* interval_;
    TQWin32DialogItemSlider* density_;
    TQWin32DialogItemSlider* minDensity_;
    TQWin32DialogItemSlider* blur_;
    TQWin32DialogItemSlider* angle_;
    TQWin32DialogItemSlider* angleOrScale_;
    TQWin32DialogItemCheckBox* rotate_;
    TQWin32DialogItemCheckBox* sizePressure_;
    TQWin32DialogItemCheckBox* densityPressure_;
    TQWin32DialogItemCheckBox* buildUp_;
    TQWin32DialogItemCheckBox* softEdge_;
    DialogItemBrushImage* preview_;
    TQWin32DialogItemAutoRadioButton* slots_;
    TQWin32DialogItemAutoRadioButton* kinds_;
    TQWin32DialogItemStaticText* blurLabel_;
    TQWin32DialogItemStaticText* angleLabel_;
    TQWin32DialogItemStaticText* angleOrScaleLabel_;
};
