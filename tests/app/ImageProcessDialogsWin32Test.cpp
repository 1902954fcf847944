// The image processes' dialogs, shown for real and driven by messages from
// a timer inside their modal loop: the scale dialog's proportions and its
// greyed boundary controls, the trim dialog's range check; and the layer
// scale and rotation dialogs built on them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/processes/ImageProcess.h"
#include "app/processes/LayerProcess.h"
#include "app/processes/MenuDialogsWin32.h"
#include "resources/image_dialogs.h"
#include "win32/TQWin32DialogWindow.h"
#include "win32/TQWin32MessageBox.h"

namespace {

// Runs the dialog modally; once it is up, the script runs from a timer
// with the dialog's handle (the script presses a button to end it).
struct DialogScript {
    // Tick calls this once, on the thread that runs the modal loop. The calls inside it are
    // synchronous, so a script can press a button and read the result on its next line.
    std::function<void(HWND)> steps;
    // Borrowed from the runner call. Run fills it in just before the modal loop, and Tick reaches
    // the window through it.
    TQWin32DialogWindow* dialog = nullptr;
    // Set before the steps start, so a second tick cannot run them again while they are still
    // sending messages. Tests also read it as proof that the script was reached.
    bool ran = false;

    // A timer callback gets no context pointer, so Run leaves the active script here for Tick.
    // There is one slot, so one script can be active at a time.
    static DialogScript* current;

    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
    {
        // A SetTimer timer repeats until it is killed. Stopping it first keeps it from firing
        // again if the steps pump messages.
        KillTimer(nullptr, id);
        DialogScript* self = current;
        if (!self || self->ran) return;
        self->ran = true;
        HWND handle = self->dialog ? self->dialog->GetDialogHandle() : nullptr;
        if (handle) {
            self->steps(handle);
        } else if (self->dialog) {
            // Without a window handle the steps have nothing to drive. Ending the run as cancelled
            // keeps the test from waiting in the modal loop for a button press that cannot come.
            self->dialog->modalResult = TQ_DIALOG_RESULT_CANCEL;
            self->dialog->Close(false);
        }
    }
    // Matches the runner signature of SetMenuDialogRunner, with the script as context. The dialog
    // and current must both be set before the timer starts, since Tick reads them.
    static int32_t Run(void* context, TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo* info)
    {
        auto* self = static_cast<DialogScript*>(context);
        self->dialog = dialog;
        current = self;
        // With no window, Windows ignores the id passed here and makes a new one, which Tick
        // receives and kills. The tick is delivered by the message loop, so it comes after
        // RunModal has begun pumping.
        SetTimer(nullptr, 0, 50, Tick);
        const int32_t result = dialog->RunModal(info);
        // A tick that arrives after the dialog has closed finds null here and returns without
        // touching the finished script.
        current = nullptr;
        return result;
    }
};
DialogScript* DialogScript::current = nullptr;

// Answers message boxes without showing them, so a script is not blocked by a nested modal box.
// The texts are kept in the order in which the boxes came up.
struct Boxes {
    std::vector<std::string> texts;
    static int32_t Answer(void* context, const char* text, const char*, int32_t, const int32_t* ids, int32_t)
    {
        static_cast<Boxes*>(context)->texts.push_back(text ? text : "");
        // Picks the first button offered, so the id list must hold at least one entry.
        return ids[0];
    }
};

// SendMessage returns after the button's click has been handled, so its effects on other controls
// can be read at once. Clicking a check box toggles it, so the result depends on its state before.
void Click(HWND dialog, int32_t id)
{
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// Replaces the whole text. A single-line edit control notifies its parent of the change during
// this call, which is how a linked field can follow before the next step reads it.
void Type(HWND dialog, int32_t id, const char* text)
{
    SetDlgItemTextA(dialog, id, text);
}

// Reads a signed value. Text that is not a number gives 0, because the success flag is not asked
// for.
int32_t Number(HWND dialog, int32_t id)
{
    return static_cast<int32_t>(GetDlgItemInt(dialog, id, nullptr, TRUE));
}

bool Enabled(HWND dialog, int32_t id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

class ImageProcessDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A hook left set by another test could answer in place of the real dialog, so it is
        // cleared before the runner is installed.
        SetImageProcessDialogHook(nullptr);
        SetMenuDialogRunner(DialogScript::Run, &script);
        SetMessageBoxAnswer(Boxes::Answer, &boxes);
    }
    void TearDown() override
    {
        // The runner and the answer function hold pointers into this fixture, so both must be
        // unset before script and boxes are destroyed.
        SetMessageBoxAnswer(nullptr, nullptr);
        SetMenuDialogRunner(nullptr, nullptr);
    }

    DialogScript script;
    Boxes boxes;
};

TEST_F(ImageProcessDialogs, ScaleKeepsTheProportionAndGreysTheBoundaryControls)
{
    ScaleImageProcess p(32946);
    p.Prepare(400, 300, 1, 0, -1, 0, 0, 1);
    p.fixRatio = true;
    p.sizeByRatio = false;
    p.resample = ResampleOptions();
    // The starting values are the opposite of what the checks expect, so a script that did not run
    // cannot pass by accident.
    struct Seen {
        int32_t height = 0;
        bool ratioEnabled = true, pixelEnabled = false;
        bool comboOff = true, alphaOff = true, comboOn = false, alphaAfterBilinear = true;
    } seen;
    script.steps = [&seen](HWND d) {
        seen.pixelEnabled = Enabled(d, IDC_IMG_PIXEL_WIDTH_EDIT) || Enabled(d, IDC_IMG_PIXEL_WIDTH_SPIN);
        seen.ratioEnabled = Enabled(d, IDC_IMG_RATIO_WIDTH_SPIN);
        // With the ratio fixed on a 400 x 300 image, a width of 200 must pull the height to 300 *
        // 200 / 400 = 150.
        Type(d, IDC_IMG_PIXEL_WIDTH_EDIT, "200");
        seen.height = Number(d, IDC_IMG_PIXEL_HEIGHT_EDIT);
        // Both checks start on, so these two clicks turn them off. The later click turns bilinear
        // on again, which is why OK stores bilinear true and antiAlias false.
        Click(d, IDC_IMG_BILINEAR);
        Click(d, IDC_IMG_ANTIALIAS);
        seen.comboOff = Enabled(d, IDC_IMG_BOUNDARY);
        seen.alphaOff = Enabled(d, IDC_IMG_BOUNDARY_ALPHA);
        Click(d, IDC_IMG_BILINEAR);
        seen.comboOn = Enabled(d, IDC_IMG_BOUNDARY);
        // クリップ: the boundary alpha stays grey.
        seen.alphaAfterBilinear = Enabled(d, IDC_IMG_BOUNDARY_ALPHA);
        Click(d, IDOK);
    };
    ASSERT_TRUE(p.RunDialog());
    EXPECT_TRUE(script.ran);
    EXPECT_TRUE(seen.pixelEnabled);
    EXPECT_FALSE(seen.ratioEnabled);
    EXPECT_EQ(150, seen.height);
    EXPECT_FALSE(seen.comboOff);
    EXPECT_FALSE(seen.alphaOff);
    EXPECT_TRUE(seen.comboOn);
    EXPECT_FALSE(seen.alphaAfterBilinear);
    EXPECT_EQ(200, p.newWidth);
    EXPECT_EQ(150, p.newHeight);
    EXPECT_TRUE(p.resample.bilinear);
    EXPECT_FALSE(p.resample.antiAlias);
}

TEST_F(ImageProcessDialogs, ScaleByRatioTruncatesAndCancelKeepsTheOptions)
{
    ScaleImageProcess p(32946);
    p.Prepare(101, 101, 1, 0, -1, 0, 0, 1);
    p.fixRatio = false;
    // Half of 101 is 50.5, and the new size must drop the fraction to give 50, not round up to 51.
    script.steps = [](HWND d) {
        Click(d, IDC_IMG_BY_RATIO);
        Type(d, IDC_IMG_RATIO_WIDTH_EDIT, "50");
        Type(d, IDC_IMG_RATIO_HEIGHT_EDIT, "50");
        Click(d, IDOK);
    };
    ASSERT_TRUE(p.RunDialog());
    EXPECT_TRUE(p.sizeByRatio);
    EXPECT_EQ(50, p.newWidth);
    EXPECT_EQ(50, p.newHeight);

    // The first script has already set ran, so a second dialog needs a script of its own and the
    // runner must be pointed at it.
    DialogScript cancel;
    cancel.steps = [](HWND d) {
        Click(d, IDC_IMG_CHANGE_BRUSH);
        Click(d, IDCANCEL);
    };
    SetMenuDialogRunner(DialogScript::Run, &cancel);
    // Taken before the dialog opens, so the check after Cancel holds whichever value the process
    // started with.
    const bool brush = p.changeBrush;
    EXPECT_FALSE(p.RunDialog());
    EXPECT_EQ(brush, p.changeBrush);
}

TEST_F(ImageProcessDialogs, TrimRefusesAnInvertedRangeAndStaysOpen)
{
    TrimImageProcess p(32944);
    p.Prepare(40, 30, 1, 0, -1, 0, 0, 1);
    p.trimRect = VMRect(0, 0, 39, 29);
    Boxes* boxesSeen = &boxes;
    // Starts at -1 so that a script that did not run differs from one that saw no message box.
    int32_t boxesAfterFirst = -1;
    script.steps = [boxesSeen, &boxesAfterFirst](HWND d) {
        Type(d, IDC_IMG_TRIM_LEFT_EDIT, "10");
        // Left 10 is now beyond right 5. The box is answered inside the OK click, so it is already
        // counted when the click returns.
        Type(d, IDC_IMG_TRIM_RIGHT_EDIT, "5");
        Click(d, IDOK);
        boxesAfterFirst = static_cast<int32_t>(boxesSeen->texts.size());
        // Still open: put the range right and confirm.
        Type(d, IDC_IMG_TRIM_RIGHT_EDIT, "20");
        Type(d, IDC_IMG_TRIM_BOTTOM_EDIT, "12");
        Click(d, IDOK);
    };
    ASSERT_TRUE(p.RunDialog());
    EXPECT_EQ(1, boxesAfterFirst);
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(std::string("範囲が無効です。"), boxes.texts[0]);
    EXPECT_EQ(10, p.trimRect.left);
    EXPECT_EQ(0, p.trimRect.top);
    EXPECT_EQ(20, p.trimRect.right);
    EXPECT_EQ(12, p.trimRect.bottom);
}

TEST_F(ImageProcessDialogs, RotateTakesTheAngleAndResizeTheAnchor)
{
    RotateImageProcess r(32954, 0);
    // The sign and the fraction must both survive the edit field. The single click on the
    // anti-alias check turns it off, as it starts on.
    script.steps = [](HWND d) {
        Type(d, IDC_IMG_ANGLE_EDIT, "-12.5");
        Click(d, IDC_IMG_ANTIALIAS);
        Click(d, IDOK);
    };
    ASSERT_TRUE(r.RunDialog());
    EXPECT_DOUBLE_EQ(-12.5, r.angle);
    EXPECT_FALSE(r.resample.antiAlias);

    ResizeImageProcess s(32939);
    s.Prepare(100, 80, 1, 0, -1, 0, 0, 1);
    DialogScript resize;
    resize.steps = [](HWND d) {
        Type(d, IDC_IMG_WIDTH_EDIT, "120");
        // The nine anchor buttons have consecutive ids, so the first id plus the anchor number
        // selects one, here 8. The height is not typed and keeps the prepared 80.
        Click(d, IDC_IMG_ANCHOR_FIRST + 8);
        Click(d, IDOK);
    };
    SetMenuDialogRunner(DialogScript::Run, &resize);
    ASSERT_TRUE(s.RunDialog());
    EXPECT_EQ(120, s.newWidth);
    EXPECT_EQ(80, s.newHeight);
    EXPECT_EQ(8, s.anchor);
}

bool Checked(HWND dialog, int32_t id)
{
    return SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::wstring Title(HWND dialog)
{
    wchar_t text[64] = {};
    // The caption belongs to the top-level window, so the handle is first taken up to its root.
    // The buffer holds 63 characters and the terminator.
    GetWindowTextW(GetAncestor(dialog, GA_ROOT), text, 64);
    return text;
}

class LayerProcessDialogs : public ImageProcessDialogs {
protected:
    void SetUp() override
    {
        // This override hides the base version, so it must be called here or the runner and the
        // message box answer would not be installed. TearDown is inherited unchanged.
        ImageProcessDialogs::SetUp();
        SetLayerProcessDialogHook(nullptr);
    }
};

// The layer scale dialog: the image scale controls at the canvas size, the
// anchor group starting at the process's anchor, boundary controls that stay
// enabled with both resampling checks off, and the placement the stored
// values give (half size, centred, on 200 x 100: offset 50, 25).
TEST_F(LayerProcessDialogs, ScaleStartsAtTheCanvasAndKeepsTheBoundaryControls)
{
    ScaleLayerProcess p(32962);
    p.Prepare(200, 100, 1, -1, nullptr);
    p.fixRatio = true;
    p.sizeByRatio = false;
    p.ratioWidth = 100;
    p.ratioHeight = 100;
    p.anchor = 4;
    p.resample = ResampleOptions();
    struct Seen {
        std::wstring title;
        int32_t width = 0, height = 0, followed = 0;
        bool centre = false, corner = true;
        bool comboOn = false, alphaOn = false;
    } seen;
    script.steps = [&seen](HWND d) {
        seen.title = Title(d);
        seen.width = Number(d, IDC_IMG_PIXEL_WIDTH_EDIT);
        seen.height = Number(d, IDC_IMG_PIXEL_HEIGHT_EDIT);
        seen.centre = Checked(d, IDC_IMG_ANCHOR_FIRST + 4);
        seen.corner = Checked(d, IDC_IMG_ANCHOR_FIRST);
        // Both resampling checks off (they start on): the image dialog
        // would grey the boundary controls here.
        Click(d, IDC_IMG_BILINEAR);
        Click(d, IDC_IMG_ANTIALIAS);
        seen.comboOn = Enabled(d, IDC_IMG_BOUNDARY);
        seen.alphaOn = Enabled(d, IDC_IMG_BOUNDARY_ALPHA);
        Click(d, IDC_IMG_BY_RATIO);
        // The ratio is fixed, so typing 50 for the width must make the height ratio 50 too. On 200
        // x 100 this gives 100 x 50.
        Type(d, IDC_IMG_RATIO_WIDTH_EDIT, "50");
        seen.followed = Number(d, IDC_IMG_RATIO_HEIGHT_EDIT);
        Click(d, IDOK);
    };
    ASSERT_TRUE(p.RunDialog());
    EXPECT_EQ(std::wstring(L"レイヤーの拡大・縮小"), seen.title);
    EXPECT_EQ(200, seen.width);
    EXPECT_EQ(100, seen.height);
    EXPECT_TRUE(seen.centre);
    EXPECT_FALSE(seen.corner);
    EXPECT_TRUE(seen.comboOn);
    EXPECT_TRUE(seen.alphaOn);
    EXPECT_EQ(50, seen.followed);
    EXPECT_TRUE(p.sizeByRatio);
    EXPECT_EQ(100, p.newWidth);
    EXPECT_EQ(50, p.newHeight);
    EXPECT_EQ(4, p.anchor);
    EXPECT_FALSE(p.resample.bilinear);
    EXPECT_FALSE(p.resample.antiAlias);
    // Place works from the stored size and anchor: (200 - 100) / 2 = 50 across and (100 - 50) / 2
    // = 25 down.
    p.Place();
    EXPECT_EQ(50, p.offsetX);
    EXPECT_EQ(25, p.offsetY);
}

// OK without an anchor keeps the dialog open; the chosen corner is taken
// with the pixel size. Cancel afterwards leaves every value as it was.
TEST_F(LayerProcessDialogs, ScaleClosesOnlyWithAnAnchor)
{
    ScaleLayerProcess p(32962);
    p.Prepare(64, 48, 1, -1, nullptr);
    p.fixRatio = false;
    p.sizeByRatio = false;
    // An anchor outside 0 to 8 makes the dialog start with no anchor button checked, which is the
    // state OK must refuse.
    p.anchor = -1;
    struct Seen {
        bool noneChecked = false, openAfterOk = false;
    } seen;
    script.steps = [&seen](HWND d) {
        seen.noneChecked = true;
        for (int32_t i = 0; i < 9; ++i) seen.noneChecked = seen.noneChecked && !Checked(d, IDC_IMG_ANCHOR_FIRST + i);
        Type(d, IDC_IMG_PIXEL_WIDTH_EDIT, "80");
        Click(d, IDOK);
        seen.openAfterOk = IsWindow(d) && IsWindowVisible(d);
        Click(d, IDC_IMG_ANCHOR_FIRST + 8);
        Click(d, IDOK);
    };
    ASSERT_TRUE(p.RunDialog());
    EXPECT_TRUE(seen.noneChecked);
    EXPECT_TRUE(seen.openAfterOk);
    EXPECT_EQ(80, p.newWidth);
    EXPECT_EQ(48, p.newHeight);
    EXPECT_EQ(8, p.anchor);
    // Anchor 8 puts the whole difference on the left and top: 64 - 80 = -16 across and 48 - 48 = 0
    // down. A negative offset means the layer sticks out of the canvas.
    p.Place();
    EXPECT_EQ(-16, p.offsetX);
    EXPECT_EQ(0, p.offsetY);

    DialogScript cancel;
    cancel.steps = [](HWND d) {
        Type(d, IDC_IMG_PIXEL_WIDTH_EDIT, "10");
        Click(d, IDC_IMG_ANCHOR_FIRST);
        Click(d, IDCANCEL);
    };
    SetMenuDialogRunner(DialogScript::Run, &cancel);
    EXPECT_FALSE(p.RunDialog());
    EXPECT_TRUE(cancel.ran);
    EXPECT_EQ(80, p.newWidth);
    EXPECT_EQ(8, p.anchor);
}

// The layer rotation dialog: its own title, the angle and the resampling
// options; an angle beyond the range is put right to 360.
TEST_F(LayerProcessDialogs, RotateTakesTheAngleAndTheOptions)
{
    RotateLayerProcess r(32966, 0);
    r.angle = 45.0;
    r.resample = ResampleOptions();
    std::wstring title;
    double startAngle = 0.0;
    script.steps = [&title, &startAngle](HWND d) {
        title = Title(d);
        // Read as text because the angle may have a fraction, which an integer read would not
        // give.
        char text[32] = {};
        GetDlgItemTextA(d, IDC_IMG_ANGLE_EDIT, text, 32);
        startAngle = atof(text);
        Type(d, IDC_IMG_ANGLE_EDIT, "30.25");
        Click(d, IDC_IMG_BILINEAR);
        Click(d, IDOK);
    };
    ASSERT_TRUE(r.RunDialog());
    EXPECT_EQ(std::wstring(L"レイヤーの回転"), title);
    EXPECT_DOUBLE_EQ(45.0, startAngle);
    EXPECT_DOUBLE_EQ(30.25, r.angle);
    EXPECT_FALSE(r.resample.bilinear);
    EXPECT_TRUE(r.resample.antiAlias);

    DialogScript beyond;
    beyond.steps = [](HWND d) {
        // The angle is limited, not wrapped: 500 becomes 360, where a wrapped angle would be 140.
        Type(d, IDC_IMG_ANGLE_EDIT, "500");
        Click(d, IDOK);
    };
    SetMenuDialogRunner(DialogScript::Run, &beyond);
    ASSERT_TRUE(r.RunDialog());
    EXPECT_DOUBLE_EQ(360.0, r.angle);
}

} // namespace
