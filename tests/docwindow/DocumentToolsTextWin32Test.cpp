// The text tool through the tool dispatch, in a real document window driven
// by mouse messages: a press beside every text starts editing a new text
// and no drag (the button's release does nothing more); a press into the
// text being edited moves its caret and starts a drag whose moves and
// release extend the selection; a press beside the text ends the edit as
// one undo step and starts nothing.
//
// With the environment variable TQ_TEST_HOLD_MS set, the window stays up
// that long with the selection dragged (to look at the display).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "MdiTestFrameWin32.h"
#include "TextTestSupportWin32.h"

using namespace doctexttest;

using docwindowtest::Hold;
using docwindowtest::MakeMenu;
using docwindowtest::Pump;
using docwindowtest::TestFrame;

namespace {

// An input method with a context and nothing composed: typed characters
// arrive as WM_CHAR.
class QuietInput : public TQWin32ImeInput {
public:
    HIMC GetContext(HWND) override { return reinterpret_cast<HIMC>(static_cast<intptr_t>(0x5432)); }
    void ReleaseContext(HWND, HIMC) override {}
    LONG GetCompositionString(HIMC, DWORD, void*, DWORD) override { return 0; }
    void CancelComposition(HIMC) override {}
    bool GetOpenStatus(HIMC) override { return false; }
    void SetOpenStatus(HIMC, bool) override {}
    void SetCandidateWindow(HIMC, CANDIDATEFORM*) override {}
};

const int32_t kCanvasW = 240;
const int32_t kCanvasH = 180;

class TextTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GdiplusSession::Start());
        shell.textFont = font.get();
        shell.activeColor = 0xFF1020C0u;
        shell.tool = kToolText;
        ASSERT_TRUE(frame.CreateTestWindow(L"DocumentToolsTextFrame", L"テキストツール", RECT{10, 10, 700, 560}));
    }
    void TearDown() override
    {
        frame.CloseTestDocuments();
    }

    DocumentWindow* Open()
    {
        DocumentWindow* d = new DocumentWindow(GetModuleHandleW(nullptr), &shell);
        EXPECT_TRUE(d->InitNewDocument(kCanvasW, kCanvasH, 0xFFFFFFFFu, false, kFirstLayerRaster));
        d = static_cast<DocumentWindow*>(frame.CreateTestDocument(d, L"無題", 480, 400));
        if (!d || !d->textEditor) return nullptr;
        d->textEditor->input = &input;
        Pump();
        // Presses within 200 ms of an activation are ignored.
        d->activationTick = GetTickCount() - 1000;
        return d;
    }
    // The window point of a canvas point (the view at 100 %).
    static LPARAM Window(DocumentWindow* d, const VMPoint& p)
    {
        return MAKELPARAM(d->canvasRect.left + p.x, d->canvasRect.top + p.y);
    }
    static void Down(DocumentWindow* d, const VMPoint& p)
    {
        SendMessageW(d->handle, WM_LBUTTONDOWN, MK_LBUTTON, Window(d, p));
    }
    static void Move(DocumentWindow* d, const VMPoint& p)
    {
        SendMessageW(d->handle, WM_MOUSEMOVE, MK_LBUTTON, Window(d, p));
    }
    static void Up(DocumentWindow* d, const VMPoint& p)
    {
        SendMessageW(d->handle, WM_LBUTTONUP, 0, Window(d, p));
        Pump();
    }
    // A canvas point inside character i of the text.
    static VMPoint Inside(const TextImeData& data, int32_t i)
    {
        const VMRect& box = data.characters[i].box;
        return VMPoint(static_cast<int32_t>(data.region.corners[0].x) + box.left + 2,
                       static_cast<int32_t>(data.region.corners[0].y) + box.top + 4);
    }

    HeldFont font{28};
    TextShell shell;
    QuietInput input;
    TestFrame frame;
};

TEST_F(TextTool, APressStartsAnEditWithoutADragAndAPressInTheTextDragsTheSelection)
{
    DocumentWindow* d = Open();
    ASSERT_NE(nullptr, d);

    // Beside every text: a new text layer is edited, and no drag starts.
    Down(d, VMPoint(20, 30));
    TextImeData* data = d->GetEditedText();
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(kToolIdle, d->toolInProgress);
    EXPECT_NE(d->handle, GetCapture());
    Up(d, VMPoint(20, 30));
    EXPECT_EQ(kToolIdle, d->toolInProgress);
    ASSERT_EQ(2, d->layers.GetCount());
    EXPECT_NE(nullptr, dynamic_cast<LayerObjectText*>(d->layers[d->currentLayer]));
    EXPECT_EQ(1, d->history.steps.GetCount());  // the new text layer

    for (char16_t ch : std::u16string(u"一二三四")) SendMessageW(d->handle, WM_CHAR, WPARAM(ch), 0);
    ASSERT_EQ(u"一二三四", TextOf(*data));
    ASSERT_EQ(4, data->caret);

    // Into the text being edited: the caret moves there and a drag starts;
    // its moves and its release extend the selection.
    Down(d, Inside(*data, 0));
    EXPECT_EQ(kToolText, d->toolInProgress);
    EXPECT_EQ(d->handle, GetCapture());
    EXPECT_EQ(0, data->caret);
    EXPECT_EQ(-1, data->anchor);
    Move(d, Inside(*data, 2));
    EXPECT_EQ(0, std::min(data->caret, data->anchor));
    EXPECT_EQ(2, std::max(data->caret, data->anchor));
    Up(d, Inside(*data, 3));
    EXPECT_EQ(kToolIdle, d->toolInProgress);
    EXPECT_NE(d->handle, GetCapture());
    EXPECT_EQ(0, std::min(data->caret, data->anchor));
    EXPECT_EQ(3, std::max(data->caret, data->anchor));
    EXPECT_EQ(data, d->GetEditedText());
    Hold();

    // Beside the text: the edit ends as one step and nothing else starts.
    Down(d, VMPoint(200, 150));
    EXPECT_EQ(nullptr, d->GetEditedText());
    EXPECT_EQ(kToolIdle, d->toolInProgress);
    Up(d, VMPoint(200, 150));
    EXPECT_EQ(2, d->history.steps.GetCount());
    EXPECT_EQ(2, d->layers.GetCount());
    EXPECT_EQ(u"一二三四", TextOf(dynamic_cast<LayerObjectText*>(d->layers[0])->textData));
    EXPECT_TRUE(shell.errors.empty());
}

} // namespace
