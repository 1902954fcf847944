// The image processes' dialogs, shown for real and driven by messages from
// a timer inside their modal loop: the scale dialog's proportions and its
// greyed boundary controls, the trim dialog's range check.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/processes/ImageProcess.h"
#include "app/processes/MenuDialogsWin32.h"
#include "resources/image_dialogs.h"
#include "win32/TQWin32DialogWindow.h"
#include "win32/TQWin32MessageBox.h"

namespace {

// Runs the dialog modally; once it is up, the script runs from a timer
// with the dialog's handle (the script presses a button to end it).
struct DialogScript {
    std::function<void(HWND)> steps;
    TQWin32DialogWindow* dialog = nullptr;
    bool ran = false;

    static DialogScript* current;

    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
    {
        KillTimer(nullptr, id);
        DialogScript* self = current;
        if (!self || self->ran) return;
        self->ran = true;
        HWND handle = self->dialog ? self->dialog->GetDialogHandle() : nullptr;
        if (handle) {
            self->steps(handle);
        } else if (self->dialog) {
            self->dialog->modalResult = TQ_DIALOG_RESULT_CANCEL;
            self->dialog->Close(false);
        }
    }
    static int32_t Run(void* context, TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo* info)
    {
        auto* self = static_cast<DialogScript*>(context);
        self->dialog = dialog;
        current = self;
        SetTimer(nullptr, 0, 50, Tick);
        const int32_t result = dialog->RunModal(info);
        current = nullptr;
        return result;
    }
};
DialogScript* DialogScript::current = nullptr;

struct Boxes {
    std::vector<std::string> texts;
    static int32_t Answer(void* context, const char* text, const char*, int32_t, const int32_t* ids, int32_t)
    {
        static_cast<Boxes*>(context)->texts.push_back(text ? text : "");
        return ids[0];
    }
};

void Click(HWND dialog, int32_t id)
{
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void Type(HWND dialog, int32_t id, const char* text)
{
    SetDlgItemTextA(dialog, id, text);
}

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
        SetImageProcessDialogHook(nullptr);
        SetMenuDialogRunner(DialogScript::Run, &script);
        SetMessageBoxAnswer(Boxes::Answer, &boxes);
    }
    void TearDown() override
    {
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
    struct Seen {
        int32_t height = 0;
        bool ratioEnabled = true, pixelEnabled = false;
        bool comboOff = true, alphaOff = true, comboOn = false, alphaAfterBilinear = true;
    } seen;
    script.steps = [&seen](HWND d) {
        seen.pixelEnabled = Enabled(d, IDC_IMG_PIXEL_WIDTH_EDIT) || Enabled(d, IDC_IMG_PIXEL_WIDTH_SPIN);
        seen.ratioEnabled = Enabled(d, IDC_IMG_RATIO_WIDTH_SPIN);
        Type(d, IDC_IMG_PIXEL_WIDTH_EDIT, "200");
        seen.height = Number(d, IDC_IMG_PIXEL_HEIGHT_EDIT);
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

    DialogScript cancel;
    cancel.steps = [](HWND d) {
        Click(d, IDC_IMG_CHANGE_BRUSH);
        Click(d, IDCANCEL);
    };
    SetMenuDialogRunner(DialogScript::Run, &cancel);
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
    int32_t boxesAfterFirst = -1;
    script.steps = [boxesSeen, &boxesAfterFirst](HWND d) {
        Type(d, IDC_IMG_TRIM_LEFT_EDIT, "10");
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
        Click(d, IDC_IMG_ANCHOR_FIRST + 8);
        Click(d, IDOK);
    };
    SetMenuDialogRunner(DialogScript::Run, &resize);
    ASSERT_TRUE(s.RunDialog());
    EXPECT_EQ(120, s.newWidth);
    EXPECT_EQ(80, s.newHeight);
    EXPECT_EQ(8, s.anchor);
}

} // namespace
