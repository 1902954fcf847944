// The brush settings palette as a window on the display: the answers
// before it has one, the first start, the coupled controls and the enable
// and hide rules driven by real control messages, the slots, the preview,
// the brush the next stroke gets, and BrushParam.dat across restarts
// (damaged and foreign files kept until something changes).
#include <gtest/gtest.h>

#include <memory>

#include "palettes/BrushParamDialog.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQBitmapObject.h"
#include "resources/palettes.h"
#include "tests/document/BrushRecordTestSupport.h"
#include "tests/palettes/PaletteTestSupportWin32.h"
#include "win32/TQWin32DialogItemSlider.h"

using namespace palettetest;

namespace {

class BrushPalette : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(owner.Make()); }
    void TearDown() override
    {
        dialog.reset();
        PumpMessages();
    }

    // A palette over the host, shown.
    bool Open()
    {
        dialog.reset(new BrushParamDialog(Instance(), &host));
        const bool made = dialog->CreatePalette(&owner, RECT{720, 40, 900, 400}, true);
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

    OwnerWindow owner;
    FakeHost host;
    std::unique_ptr<BrushParamDialog> dialog;
};

} // namespace

TEST_F(BrushPalette, WithoutItsWindowItAnswersTheDefaultsAndTakesNothing)
{
    BrushParamDialog lone(Instance(), &host);
    BrushObject brush;
    brush.size = 3.0f;
    BrushTip* tip = lone.GetBrush(&brush);
    ASSERT_NE(nullptr, tip);
    EXPECT_EQ(16.0f, brush.size);
    EXPECT_EQ(100, brush.density);
    EXPECT_EQ(20, brush.interval);
    EXPECT_TRUE(brush.sizePressure && brush.densityPressure && brush.buildUp && brush.softEdge);
    EXPECT_EQ(16, lone.GetBrushSize());
    EXPECT_EQ(0, lone.GetSlot());
    EXPECT_TRUE(lone.IsSizeByPressure());
    EXPECT_TRUE(lone.IsDensityByPressure());
    lone.SwitchSlot(true);
    EXPECT_EQ(0, lone.GetSlot());
    BrushObject picked;
    picked.size = 50.0f;
    lone.LoadBrush(picked);
    EXPECT_EQ(16, lone.GetBrushSize());
    ASSERT_NE(nullptr, lone.GetOutlineTip());
    EXPECT_FLOAT_EQ(1.0f, lone.GetOutlineTip()->density);
}

TEST_F(BrushPalette, FirstStartShowsBrushOneRoundAndTheAngleControlsHidden)
{
    ASSERT_TRUE(Open());
    ASSERT_TRUE(dialog->IsReady());
    EXPECT_EQ("ブラシ設定", tqwin32test::WindowTextA(dialog->handle));
    EXPECT_EQ(WS_EX_TOOLWINDOW, GetWindowLongW(dialog->handle, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_EQ(owner.handle, GetWindow(dialog->handle, GW_OWNER));
    EXPECT_EQ("16.0", Text(IDC_BRUSH_SIZE_EDIT));
    EXPECT_EQ("100", Text(IDC_BRUSH_DENSITY_EDIT));
    EXPECT_EQ("20", Text(IDC_BRUSH_INTERVAL_EDIT));
    for (int32_t id : {IDC_BRUSH_SIZE_PRESSURE, IDC_BRUSH_DENSITY_PRESSURE, IDC_BRUSH_BUILD_UP, IDC_BRUSH_SOFT_EDGE}) {
        EXPECT_EQ(BST_CHECKED, SendMessageW(Control(id), BM_GETCHECK, 0, 0)) << id;
    }
    EXPECT_EQ(BST_CHECKED, SendMessageW(Control(IDC_BRUSH_SLOT1), BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_UNCHECKED, SendMessageW(Control(IDC_BRUSH_KIND_PATTERN), BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_UNCHECKED, SendMessageW(Control(IDC_BRUSH_KIND_TILE), BM_GETCHECK, 0, 0));
    EXPECT_FALSE(Visible(Control(IDC_BRUSH_ANGLE)));
    EXPECT_FALSE(Visible(Control(IDC_BRUSH_ANGLE_LABEL)));
    EXPECT_FALSE(Visible(Control(IDC_BRUSH_ANGLE_OR_SCALE)));
    EXPECT_FALSE(Visible(Control(IDC_BRUSH_ROTATE)));
    EXPECT_TRUE(Visible(Control(IDC_BRUSH_BLUR)));
    // The preview shows the 16-pixel round tip in black at its centre.
    DialogItemBrushImage* preview = dynamic_cast<DialogItemBrushImage*>(dialog->FindItem(IDC_BRUSH_PREVIEW));
    ASSERT_NE(nullptr, preview);
    EXPECT_EQ(0xFF000000u, preview->PixelAt(preview->GetWidth() / 2, preview->GetHeight() / 2) | 0xFF000000u);
    EXPECT_EQ(preview->EffectiveBackground(), preview->PixelAt(3, preview->GetHeight() / 2));
}

TEST_F(BrushPalette, CoupledControlsFollowTyping)
{
    ASSERT_TRUE(Open());
    TypeInto(Control(IDC_BRUSH_MIN_SIZE_EDIT), "10");
    EXPECT_EQ("16.0", Text(IDC_BRUSH_SIZE_EDIT));
    // Lowering the size below the minimum lowers the minimum.
    TypeInto(Control(IDC_BRUSH_SIZE_EDIT), "4");
    EXPECT_EQ("4.0", Text(IDC_BRUSH_MIN_SIZE_EDIT));
    EXPECT_EQ("4", Text(IDC_BRUSH_SIZE_EDIT));  // the typed text stays as typed
    // Raising the minimum above the size raises the size.
    TypeInto(Control(IDC_BRUSH_MIN_SIZE_EDIT), "12.5");
    EXPECT_EQ("12.5", Text(IDC_BRUSH_SIZE_EDIT));
    // Density: the minimum above raises it, the density below lowers the minimum.
    TypeInto(Control(IDC_BRUSH_DENSITY_EDIT), "40");
    TypeInto(Control(IDC_BRUSH_MIN_DENSITY_EDIT), "70");
    EXPECT_EQ("70", Text(IDC_BRUSH_DENSITY_EDIT));
    TypeInto(Control(IDC_BRUSH_DENSITY_EDIT), "30");
    EXPECT_EQ("30", Text(IDC_BRUSH_MIN_DENSITY_EDIT));
    // The next brush asked for has these values.
    BrushObject brush;
    BrushTip* tip = dialog->GetBrush(&brush);
    ASSERT_NE(nullptr, tip);
    EXPECT_FLOAT_EQ(12.5f, brush.size);
    EXPECT_FLOAT_EQ(12.5f, tip->size);
    EXPECT_EQ(30, brush.density);
    EXPECT_FLOAT_EQ(0.3f, tip->density);
    EXPECT_EQ(13, dialog->GetBrushSize());
}

TEST_F(BrushPalette, EnableAndHideRules)
{
    ASSERT_TRUE(Open());
    // Density pressure off: the minimum density is off.
    Click(Control(IDC_BRUSH_DENSITY_PRESSURE));
    EXPECT_FALSE(dialog->IsDensityByPressure());
    EXPECT_FALSE(Enabled(Control(IDC_BRUSH_MIN_DENSITY)));
    Click(Control(IDC_BRUSH_DENSITY_PRESSURE));
    EXPECT_TRUE(Enabled(Control(IDC_BRUSH_MIN_DENSITY)));
    // Soft edge off with the circle: the size-dependent controls are off.
    Click(Control(IDC_BRUSH_SOFT_EDGE));
    EXPECT_FALSE(Enabled(Control(IDC_BRUSH_SIZE_PRESSURE)));
    EXPECT_FALSE(Enabled(Control(IDC_BRUSH_MIN_SIZE)));
    EXPECT_FALSE(Enabled(Control(IDC_BRUSH_JITTER)));
    EXPECT_FALSE(Enabled(Control(IDC_BRUSH_BLUR)));
    // The pattern kind: on whatever the soft edge says; blur hidden; the
    // angle jitter shown with its label.
    Click(Control(IDC_BRUSH_KIND_PATTERN));
    EXPECT_TRUE(Enabled(Control(IDC_BRUSH_SIZE_PRESSURE)));
    EXPECT_TRUE(Enabled(Control(IDC_BRUSH_MIN_SIZE)));
    EXPECT_TRUE(Enabled(Control(IDC_BRUSH_JITTER)));
    EXPECT_FALSE(Visible(Control(IDC_BRUSH_BLUR)));
    EXPECT_FALSE(Visible(Control(IDC_BRUSH_BLUR_LABEL)));
    EXPECT_TRUE(Visible(Control(IDC_BRUSH_ANGLE)));
    EXPECT_TRUE(Visible(Control(IDC_BRUSH_ROTATE)));
    EXPECT_EQ("角度揺らぎ", Text(IDC_BRUSH_ANGLE_OR_SCALE_LABEL));
    EXPECT_EQ(180, SendMessageW(Control(IDC_BRUSH_ANGLE_OR_SCALE), TBM_GETRANGEMAX, 0, 0));
    EXPECT_EQ("100.0", Text(IDC_BRUSH_SIZE_EDIT));
    // The tile kind: scale from -100 to 100, blur back, no rotate box.
    Click(Control(IDC_BRUSH_KIND_TILE));
    EXPECT_EQ("スケール", Text(IDC_BRUSH_ANGLE_OR_SCALE_LABEL));
    EXPECT_EQ(-100, SendMessageW(Control(IDC_BRUSH_ANGLE_OR_SCALE), TBM_GETRANGEMIN, 0, 0));
    EXPECT_TRUE(Visible(Control(IDC_BRUSH_BLUR)));
    EXPECT_FALSE(Visible(Control(IDC_BRUSH_ROTATE)));
    // Clicking the pressed kind again goes back to the circle.
    Click(Control(IDC_BRUSH_KIND_TILE));
    EXPECT_EQ(0, dialog->settings.currentKind);
    EXPECT_FALSE(Visible(Control(IDC_BRUSH_ANGLE)));
    EXPECT_EQ("16.0", Text(IDC_BRUSH_SIZE_EDIT));
}

TEST_F(BrushPalette, SlotButtonsAndTheSwitchCommands)
{
    ASSERT_TRUE(Open());
    TypeInto(Control(IDC_BRUSH_SIZE_EDIT), "7");
    Click(Control(IDC_BRUSH_SLOT2));
    EXPECT_EQ(1, dialog->GetSlot());
    EXPECT_EQ("32.0", Text(IDC_BRUSH_SIZE_EDIT));
    dialog->SwitchSlot(true);  // brush 2 -> eraser 2
    EXPECT_EQ(3, dialog->GetSlot());
    EXPECT_EQ(BST_CHECKED, SendMessageW(Control(IDC_BRUSH_SLOT4), BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_UNCHECKED, SendMessageW(Control(IDC_BRUSH_SLOT2), BM_GETCHECK, 0, 0));
    dialog->SwitchSlot(true);
    EXPECT_EQ(1, dialog->GetSlot());
    dialog->SwitchSlot(false);
    EXPECT_EQ(0, dialog->GetSlot());
    EXPECT_EQ("7.0", Text(IDC_BRUSH_SIZE_EDIT));
    // A picked brush goes into the current slot.
    BrushObject picked;
    picked.size = 55.5f;
    picked.interval = 300;
    dialog->LoadBrush(picked);
    EXPECT_EQ("55.5", Text(IDC_BRUSH_SIZE_EDIT));
    EXPECT_EQ("300", Text(IDC_BRUSH_INTERVAL_EDIT));
    // A brush with values outside the controls' ranges leaves them.
    BrushObject wild;
    wild.size = 500.0f;
    wild.interval = 0;
    dialog->LoadBrush(wild);
    EXPECT_EQ("55.5", Text(IDC_BRUSH_SIZE_EDIT));
    EXPECT_EQ("300", Text(IDC_BRUSH_INTERVAL_EDIT));
}

TEST_F(BrushPalette, RegisterProposesTheDisplayNameAndCancelAddsNothing)
{
    ASSERT_TRUE(Open());
    SendMessageW(dialog->dialogHandle, WM_COMMAND, MAKEWPARAM(IDC_BRUSH_REGISTER, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Control(IDC_BRUSH_REGISTER)));
    PumpMessages();
    ASSERT_EQ(1u, host.proposedNames.size());
    EXPECT_TRUE(host.proposedNames[0] == TQString("ぼかし16.0") || host.proposedNames[0] == TQString("円形16.0"));
    EXPECT_TRUE(host.registered.empty());
    host.answerName = "私の筆";
    SendMessageW(dialog->dialogHandle, WM_COMMAND, MAKEWPARAM(IDC_BRUSH_REGISTER, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Control(IDC_BRUSH_REGISTER)));
    PumpMessages();
    ASSERT_EQ(1u, host.registered.size());
    EXPECT_TRUE(host.registered[0] == TQString("私の筆"));
}

TEST_F(BrushPalette, SettingsComeBackAfterARestart)
{
    host.folder = FolderOf("brush_restart");
    ASSERT_TRUE(Open());
    TypeInto(Control(IDC_BRUSH_SIZE_EDIT), "42.5");
    Click(Control(IDC_BRUSH_SLOT3));
    TypeInto(Control(IDC_BRUSH_DENSITY_EDIT), "33");
    Close();
    ASSERT_EQ(1u, host.remembered.size());
    const std::string path = host.folder + "BrushParam.dat";
    ASSERT_TRUE(FileExists(path));
    // No temporary file stays beside it.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((host.folder + "*.tmp*").c_str(), &found);
    EXPECT_EQ(INVALID_HANDLE_VALUE, search);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);

    ASSERT_TRUE(Open());
    EXPECT_EQ(2, dialog->GetSlot());
    EXPECT_EQ("33", Text(IDC_BRUSH_DENSITY_EDIT));
    Click(Control(IDC_BRUSH_SLOT1));
    EXPECT_EQ("42.5", Text(IDC_BRUSH_SIZE_EDIT));
}

// A damaged file and a brush list copied over it: the defaults and a log
// line; the file stays as it was until a setting changes.
TEST_F(BrushPalette, RefusedFilesGiveTheDefaultsAndStayUntilSomethingChanges)
{
    host.folder = FolderOf("brush_refused");
    const std::string path = host.folder + "BrushParam.dat";
    // A brush list: same header, one tab of one brush.
    Bytes list;
    brushtest::PutU32(list, 0x32615154u);
    brushtest::PutU32(list, kBrushParamFileTag);
    brushtest::PutU32(list, 14);
    brushtest::PutI32(list, 1);
    brushtest::PutI32(list, 4);
    list.insert(list.end(), {'t', 'a', 'b', '1'});
    brushtest::PutI32(list, 1);
    brushtest::RecordFields fields;
    const Bytes record = brushtest::BuildRecord(fields, 14);
    list.insert(list.end(), record.begin(), record.end());
    ASSERT_TRUE(WriteBytes(path, list));
    {
        LogLines log;
        ASSERT_TRUE(Open());
        EXPECT_TRUE(log.Contains("[BrushParamDialog::ReadSettings]"));
    }
    EXPECT_EQ(0, dialog->GetSlot());
    EXPECT_EQ("16.0", Text(IDC_BRUSH_SIZE_EDIT));
    Close();
    EXPECT_EQ(list, ReadBytes(path));
    // Changed: the next save replaces it with a real settings file.
    ASSERT_TRUE(Open());
    TypeInto(Control(IDC_BRUSH_SIZE_EDIT), "20");
    Close();
    const Bytes saved = ReadBytes(path);
    EXPECT_NE(list, saved);
    std::unique_ptr<TQMemoryFile> file = brushtest::ReadFileOver(saved);
    BrushParamContent content;
    ASSERT_TRUE(ReadBrushParamFile(file.get(), &content));
    EXPECT_EQ(20.0f, content.slots[0].size);
}

// Without a settings file the pattern kinds start with the first texture.
TEST_F(BrushPalette, WithoutAFileThePatternIsTheFirstTexture)
{
    TQBitmapObject* texture = new TQBitmapObject("texture");
    texture->bitmap = brushtest::MakeGreyBitmap(40, 20, [](int32_t x, int32_t) { return x < 20 ? 0 : 255; });
    texture->Acquire();
    host.texture = texture;
    ASSERT_TRUE(Open());
    EXPECT_EQ(texture, dialog->settings.kinds[kBrushTipPattern].pattern);
    EXPECT_EQ(texture, dialog->settings.kinds[kBrushTipTile].pattern);
    Click(Control(IDC_BRUSH_KIND_PATTERN));
    EXPECT_EQ(40, dialog->GetBrushSize());  // 100 % of the larger side
    Close();
    texture->Release();
}
