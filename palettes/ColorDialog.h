// The colour palette "カラー" (tool window 2): the drawing colour (the
// active swatch of its colour pair) and the background colour (the other
// one). A modeless dialog window made from dialog 142 and owned by the main
// window; its eight items hold all colour state: the colour pair, three
// channel sliders (R, G, B or H, S, V), the slider mode buttons, the
// hue/saturation/value picker and two gradation strips.
//
// Colours are 0xAARRGGBB. Colours the sliders and the picker make have
// alpha 255; SetColor stores a colour as given. Until PostCreate has bound
// the items every getter answers 0 and every setter does nothing. The
// state lives in Color.dat in the settings folder. User-interface thread
// only.
#pragma once

#include <stdint.h>

#include "palettes/PaletteSettingsFile.h"
#include "win32/TQWin32DialogWindow.h"

class PaletteHost;
class TQFile;
class TQWin32DialogItemAutoRadioButton;
class TQWin32DialogItemColorSelector;
class TQWin32DialogItemGradationColorPicker;
class TQWin32DialogItemHSVColorPicker;
class TQWin32DialogItemSlider;
struct ColorContent;

// Slider modes.
enum : int32_t {
    kColorModeRGB = 0,
    kColorModeHSV = 1,
};

// The colour the sliders make of a colour with some channels replaced (-1
// keeps one): mode 0 red, green, blue (alpha 255); mode 1 hue, saturation,
// value replaced in the colour's own HSV form, then back to RGB; any other
// mode gives the colour unchanged.
uint32_t ComputeChannelColor(int32_t mode, uint32_t colour, int32_t first, int32_t second, int32_t third);
// The three slider values showing a colour in the mode.
void ComputeSliderValues(int32_t mode, uint32_t colour, int32_t values[3]);

class ColorDialog : public TQWin32DialogWindow {
public:
    explicit ColorDialog(HINSTANCE instance, PaletteHost* host = nullptr);
    ~ColorDialog() override;

    // Builds the items and the window: title "カラー", caption style,
    // tool-window extended style, owned by owner, at rect, shown when
    // visible.
    bool CreatePalette(TQWin32Window* owner, const RECT& rect, bool visible);

    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    void OnPostDestroy() override;
    int32_t OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t d) override;

    // The active colour becomes the value (alpha kept); swatches, picker
    // and sliders follow.
    void SetColor(uint32_t colour);
    // The other colour becomes the value; picker and sliders stay.
    void SetBackColor(uint32_t colour);
    uint32_t GetColor();
    uint32_t GetBackColor();
    // Both at once (black and white without the window).
    void GetColors(uint32_t& active, uint32_t& other);
    // "描画色・背景色の入れ替え": the other swatch becomes the active one;
    // the two colour values stay where they are.
    void SwapColors();
    // Mode 0 "RGB" or 1 "HSV" (other values ignored).
    void SetMode(int32_t mode);
    // The sliders from the active colour (reporting nothing back).
    void UpdateSliders();
    // A slider moved: the active colour with the given channels (-1 keeps
    // one); the sliders are the source and stay.
    void SetChannels(int32_t first, int32_t second, int32_t third);
    int32_t GetMode();

    bool IsReady() const { return ready; }
    bool ReadSettings();
    bool WriteSettings();
    void GetContent(ColorContent* out);
    void ApplyContent(const ColorContent& content);

    PaletteSettingsFile settingsFile;
    bool ready;
    TQWin32DialogItemColorSelector* selector;
    TQWin32DialogItemSlider* sliders[3];
    TQWin32DialogItemAutoRadioButton* modeButtons;
    TQWin32DialogItemHSVColorPicker* picker;
    TQWin32DialogItemGradationColorPicker* strips[2];

private:
    void SetPickerFrom(uint32_t colour);
    void RedrawSwatches();

    PaletteHost* host_;
};
