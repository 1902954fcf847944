// The colour palette: the channel arithmetic of its sliders (RGB and HSV),
// and as a window: the swap, alpha kept until a slider changes the colour,
// the HSV mode, the gradation strips' swatches, and Color.dat across
// restarts (a refused file kept until something changes).
#include <gtest/gtest.h>

#include <memory>

#include "palettes/ColorDialog.h"
#include "palettes/ColorSettings.h"
#include "resources/palettes.h"
#include "tests/palettes/PaletteTestSupportWin32.h"
#include "win32/TQWin32DialogColors.h"
#include "win32/TQWin32DialogItemColor.h"
#include "win32/TQWin32DialogItemColorPicker.h"
#include "win32/TQWin32DialogItemSlider.h"

using namespace palettetest;

// Checks the colour palette on two levels: first the conversion between colours and slider values
// by direct calls, then a ColorDialog driven through window messages. The windowed tests share a
// fixture that keeps the owner window, a fake host and the dialog; opening builds the dialog and
// closing destroys it, so a close followed by an open plays a restart. Colours are 0xAARRGGBB
// words. Slider state is read back as the text of the edit controls, so a test sees what the
// window shows. Messages are pumped after opening, closing and mouse presses, so that queued work
// is done before values are compared.
TEST(ColorChannels, RgbAndHsvSliders)
{
    struct Row {
        int32_t mode;
        uint32_t colour;
        int32_t first, second, third;
        uint32_t expected;
    };
    // A -1 leaves that channel as the colour has it: in the first row only red is replaced, 0x10
    // by 0xAA, while 0x20 and 0x30 stay.
    const Row rows[] = {
        {kColorModeRGB, 0x00102030u, 0xAA, -1, -1, 0xFFAA2030u},   // alpha becomes 255
        {kColorModeRGB, 0xFF102030u, -1, 0x00, 0xFF, 0xFF1000FFu},
        // A grey colour has hue 0: raising its saturation gives red,
        // whatever the hue slider shows.
        {kColorModeHSV, 0xFF808080u, -1, 255, -1, 0xFF800000u},
        {kColorModeHSV, 0xFFFF0000u, 120, -1, -1, 0xFF00FF00u},
        {kColorModeHSV, 0xFFFF0000u, -1, -1, 0, 0xFF000000u},
        {2, 0x12345678u, 1, 2, 3, 0x12345678u},                     // another mode: unchanged
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.expected, ComputeChannelColor(r.mode, r.colour, r.first, r.second, r.third))
            << std::hex << r.colour << " mode " << r.mode;
    }
    int32_t values[3];
    // The way back, from colour to sliders: hue is in degrees (120 gave green above), while
    // saturation and value run to 255, so pure red is 0, 255, 255.
    ComputeSliderValues(kColorModeHSV, 0xFFFF0000u, values);
    EXPECT_EQ(0, values[0]);
    EXPECT_EQ(255, values[1]);
    EXPECT_EQ(255, values[2]);
    ComputeSliderValues(kColorModeRGB, 0xFF102030u, values);
    EXPECT_EQ(0x10, values[0]);
    EXPECT_EQ(0x20, values[1]);
    EXPECT_EQ(0x30, values[2]);
}

namespace {

class ColorPalette : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(owner.Make()); }
    // The dialog goes first and its messages are pumped while the owner window and the host, whose
    // addresses it was given, still exist.
    void TearDown() override
    {
        dialog.reset();
        PumpMessages();
    }
    // The new dialog is constructed before reset deletes an old one, so a test that reopens calls
    // Close first. On a false result the dialog object still exists, only its window is not
    // usable.
    bool Open()
    {
        dialog.reset(new ColorDialog(Instance(), &host));
        const bool made = dialog->CreatePalette(&owner, RECT{720, 420, 900, 600}, true);
        PumpMessages();
        return made;
    }
    void Close()
    {
        dialog.reset();
        PumpMessages();
    }
    HWND Control(int32_t id) { return GetDlgItem(dialog->dialogHandle, id); }
    std::string Text(int32_t id) { return TextOf(Control(id)); }
    // Joins the three edit texts in decimal, such as "16,32,48" for 0x102030 in RGB mode; in HSV
    // mode the same fields hold hue, saturation and value.
    std::string Sliders()
    {
        return Text(IDC_COLOR_FIRST_EDIT) + "," + Text(IDC_COLOR_SECOND_EDIT) + "," + Text(IDC_COLOR_THIRD_EDIT);
    }

    // Members are destroyed in reverse order, so the dialog must stay declared after the owner and
    // the host it points to.
    OwnerWindow owner;
    FakeHost host;
    std::unique_ptr<ColorDialog> dialog;
};

} // namespace

TEST_F(ColorPalette, WithoutItsWindowEveryGetterAnswersZero)
{
    // Constructed but without CreatePalette: setting and swapping have no effect, as the second
    // GetColor shows.
    ColorDialog lone(Instance(), &host);
    EXPECT_EQ(0u, lone.GetColor());
    EXPECT_EQ(0u, lone.GetBackColor());
    lone.SetColor(0xFF123456u);
    lone.SwapColors();
    EXPECT_EQ(0u, lone.GetColor());
    // GetColors differs from the single getters: without a window it fills in opaque black and
    // white. Starting both at 1 proves that they are written.
    uint32_t active = 1, other = 1;
    lone.GetColors(active, other);
    EXPECT_EQ(0xFF000000u, active);
    EXPECT_EQ(0xFFFFFFFFu, other);
}

TEST_F(ColorPalette, SwappingTwiceRestoresAndNeverChangesTheValues)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ("カラー", tqwin32test::WindowTextA(dialog->handle));
    EXPECT_EQ(0xFF000000u, dialog->GetColor());
    EXPECT_EQ(0xFFFFFFFFu, dialog->GetBackColor());
    dialog->SetColor(0xFF102030u);
    dialog->SetBackColor(0xFFA0B0C0u);
    EXPECT_EQ("16,32,48", Sliders());
    dialog->SwapColors();
    EXPECT_EQ(0xFFA0B0C0u, dialog->GetColor());
    EXPECT_EQ(0xFF102030u, dialog->GetBackColor());
    EXPECT_EQ("160,176,192", Sliders());
    // The swap moves activeIndex and leaves both slots where they were: slot 0 still holds
    // 0xFF102030 while GetColor now answers from slot 1.
    EXPECT_EQ(0xFF102030u, dialog->selector->colors[0]);
    EXPECT_EQ(0xFFA0B0C0u, dialog->selector->colors[1]);
    EXPECT_EQ(1, dialog->selector->activeIndex);
    dialog->SwapColors();
    EXPECT_EQ(0xFF102030u, dialog->GetColor());
    EXPECT_EQ("16,32,48", Sliders());
    // A click on the other swatch is the same swap.
    ClickAt(Control(IDC_COLOR_SELECTOR), dialog->selector->swatchOrigin[1].x + dialog->selector->swatchSize - 2,
            dialog->selector->swatchOrigin[1].y + dialog->selector->swatchSize - 2);
    // The second swap made slot 0 active again, so the click on swatch 1 lands on the inactive
    // colour.
    PumpMessages();
    EXPECT_EQ(0xFFA0B0C0u, dialog->GetColor());
    EXPECT_EQ("160,176,192", Sliders());
}

TEST_F(ColorPalette, AlphaIsKeptUntilASliderChangesTheColour)
{
    ASSERT_TRUE(Open());
    dialog->SetColor(0x00336699u);
    EXPECT_EQ(0x00336699u, dialog->GetColor());
    // 100 is 0x64 and replaces the blue 0x99. The same edit raises alpha from 0 to 255, because
    // the new colour comes from the channel arithmetic.
    TypeInto(Control(IDC_COLOR_THIRD_EDIT), "100");
    EXPECT_EQ(0xFF336664u, dialog->GetColor());
    // The picker follows the new colour.
    const uint32_t packed = RGBToHSV(0xFF336664u);
    // The hue sits in the low nine bits, which can hold up to 511; the modulo brings it into the
    // picker's range of 0 to 359.
    EXPECT_EQ(static_cast<int32_t>(packed & 0x1FF) % 360, dialog->picker->hue);
}

TEST_F(ColorPalette, HsvModeShowsHueSaturationValue)
{
    ASSERT_TRUE(Open());
    dialog->SetColor(0xFFFF0000u);
    Click(Control(IDC_COLOR_MODE_HSV));
    EXPECT_EQ(kColorModeHSV, dialog->GetMode());
    EXPECT_EQ("H", Text(IDC_COLOR_FIRST_LABEL));
    EXPECT_EQ("S", Text(IDC_COLOR_SECOND_LABEL));
    EXPECT_EQ("V", Text(IDC_COLOR_THIRD_LABEL));
    EXPECT_EQ("0,255,255", Sliders());
    // The first slider's range changes with the mode, since hue ends at 359 and red at 255. A
    // range left over from the other mode would cut off hues or admit red values above 255.
    EXPECT_EQ(359, SendMessageW(Control(IDC_COLOR_FIRST), TBM_GETRANGEMAX, 0, 0));
    // Grey, then the saturation slider: red, whatever the hue slider says.
    dialog->SetColor(0xFF808080u);
    TypeInto(Control(IDC_COLOR_FIRST_EDIT), "200");
    EXPECT_EQ(0xFF808080u, dialog->GetColor());
    // At saturation 0 a hue cannot show in the colour, so the typed 200 lives only in the control
    // and must not be reset to the grey's own hue of 0.
    EXPECT_EQ("200", Text(IDC_COLOR_FIRST_EDIT));
    TypeInto(Control(IDC_COLOR_SECOND_EDIT), "255");
    EXPECT_EQ(0xFF800000u, dialog->GetColor());
    Click(Control(IDC_COLOR_MODE_RGB));
    EXPECT_EQ("R", Text(IDC_COLOR_FIRST_LABEL));
    EXPECT_EQ(255, SendMessageW(Control(IDC_COLOR_FIRST), TBM_GETRANGEMAX, 0, 0));
    // Changing the mode only restates the colour: 0x800000 reads as 128, 0, 0.
    EXPECT_EQ("128,0,0", Sliders());
}

TEST_F(ColorPalette, GradationSwatchesGiveTheirColours)
{
    ASSERT_TRUE(Open());
    TQWin32DialogItemGradationColorPicker* strip = dialog->strips[0];
    strip->SetStartColor(0xFF0000FFu);
    strip->SetEndColor(0x8000FF00u);
    // Press on the start swatch, then on the end swatch.
    const int32_t across = strip->horizontal ? (strip->crossStart + strip->crossEnd) / 2 : 0;
    // Takes a position along the strip's length and swaps the axes for a vertical strip. The
    // coordinates are relative to the control, so the real mouse position does not matter.
    auto press = [&](int32_t along) {
        const int32_t x = strip->horizontal ? along : across;
        const int32_t y = strip->horizontal ? across : along;
        SendMessageW(strip->controlHandle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(strip->controlHandle, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        PumpMessages();
    };
    press(strip->swatchSize / 2);
    EXPECT_EQ(0xFF0000FFu, dialog->GetColor());
    press(strip->endSwatchStart + strip->swatchSize / 2);
    // A swatch hands over its colour whole, so alpha 0x80 survives here, unlike after a slider
    // edit.
    EXPECT_EQ(0x8000FF00u, dialog->GetColor());
    EXPECT_EQ("0,255,0", Sliders());
}

TEST_F(ColorPalette, ColoursComeBackAfterARestartAndARefusedFileStays)
{
    // The folder has to be set before Open, because the dialog looks for Color.dat there while
    // opening.
    host.folder = FolderOf("color_restart");
    const std::string path = host.folder + "Color.dat";
    ASSERT_TRUE(Open());
    // After the swap the active colour is in slot 1, so the restart also proves that the active
    // index is stored and not just the two colours.
    dialog->SetColor(0xFF112233u);
    dialog->SetBackColor(0x80445566u);
    dialog->SwapColors();
    dialog->SetMode(kColorModeHSV);
    dialog->strips[1]->SetEndColor(0xFF00FFFFu);
    Close();
    const Bytes saved = ReadBytes(path);
    ASSERT_EQ(static_cast<size_t>(kColorFileSize), saved.size());
    ASSERT_TRUE(Open());
    EXPECT_EQ(0x80445566u, dialog->GetColor());
    EXPECT_EQ(0xFF112233u, dialog->GetBackColor());
    EXPECT_EQ(kColorModeHSV, dialog->GetMode());
    EXPECT_EQ(0xFF00FFFFu, dialog->strips[1]->endColor);
    Close();

    // Version 1: refused, the initial colours, the file untouched.
    Bytes refused = saved;
    // Byte 8 is the low byte of the version word, which follows the eight bytes of signature and
    // tag.
    refused[8] = 1;
    ASSERT_TRUE(WriteBytes(path, refused));
    {
        // The capture lives only around this Open, so the line it finds comes from this reading of
        // the file. The dialog itself stays open after the block.
        LogLines log;
        ASSERT_TRUE(Open());
        EXPECT_TRUE(log.Contains("[ColorDialog::ReadSettings]"));
    }
    EXPECT_EQ(0xFF000000u, dialog->GetColor());
    EXPECT_EQ(0xFFFFFFFFu, dialog->GetBackColor());
    EXPECT_EQ(kColorModeRGB, dialog->GetMode());
    Close();
    // Compared only after Close, since a save made on closing would have replaced the version 1
    // bytes.
    EXPECT_EQ(refused, ReadBytes(path));
}
