// Text edited in place in a document window: an MDI child of a test frame
// whose editor takes scripted input-method messages. A click with the text
// tool makes a text layer, typing and composing show the live text, ending
// the edit stores it as one undo step (none when nothing changed), in both
// writing directions; the caret is the document's own.
//
// With the environment variable TQ_TEST_HOLD_MS set, the showcase test
// keeps its window up that long (to look at the display).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "TextTestSupportWin32.h"
#include "MdiTestFrameWin32.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "tests/document/DocumentTestSupport.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32MDIWindow.h"

using namespace doctexttest;

using docwindowtest::Hold;
using docwindowtest::MakeMenu;
using docwindowtest::Pump;
using docwindowtest::PumpUntil;
using docwindowtest::TestFrame;

namespace {

// The input method as the tests script it: a context that always exists,
// a composition string with one attribute per unit, and a result string.
class ScriptedInput : public TQWin32ImeInput {
public:
    HIMC GetContext(HWND) override { return reinterpret_cast<HIMC>(static_cast<intptr_t>(0x4321)); }
    void ReleaseContext(HWND, HIMC) override {}
    LONG GetCompositionString(HIMC, DWORD index, void* buffer, DWORD bytes) override
    {
        const void* data = nullptr;
        LONG size = 0;
        switch (index) {
        case GCS_RESULTSTR:
            data = result.data();
            size = LONG(result.size() * 2);
            break;
        case GCS_COMPSTR:
            data = composition.data();
            size = LONG(composition.size() * 2);
            break;
        case GCS_COMPATTR:
            data = attributes.data();
            size = LONG(attributes.size());
            break;
        case GCS_COMPCLAUSE:
            data = clauses.data();
            size = LONG(clauses.size() * 4);
            break;
        case GCS_CURSORPOS:
            return LONG(composition.size());
        default:
            return IMM_ERROR_GENERAL;
        }
        if (!buffer || bytes == 0) return size;
        const LONG copied = LONG(bytes) < size ? LONG(bytes) : size;
        if (copied > 0) memcpy(buffer, data, size_t(copied));
        return copied;
    }
    void CancelComposition(HIMC) override {}
    bool GetOpenStatus(HIMC) override { return false; }
    void SetOpenStatus(HIMC, bool) override {}
    void SetCandidateWindow(HIMC, CANDIDATEFORM*) override {}

    std::u16string composition;
    std::u16string result;
    std::vector<uint8_t> attributes;
    std::vector<uint32_t> clauses;
};

const int32_t kCanvasW = 240;
const int32_t kCanvasH = 180;
const uint32_t kNavyRgb = 0x1020C0u;

class TextEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GdiplusSession::Start());
        shell.textFont = font.get();
        shell.activeColor = 0xFF1020C0u;
        shell.otherColor = 0xFFD02020u;
        shell.tool = kToolText;
        ASSERT_TRUE(frame.CreateTestWindow(L"DocumentTextTestFrame", L"テキストの編集", RECT{10, 10, 700, 560}));
    }
    void TearDown() override { Pump(); }

    DocumentWindow* Open(int32_t clientW = 480, int32_t clientH = 400)
    {
        DocumentWindow* d = new DocumentWindow(GetModuleHandleW(nullptr), &shell);
        EXPECT_TRUE(d->InitNewDocument(kCanvasW, kCanvasH, 0xFFFFFFFFu, false, kFirstLayerRaster));
        d = static_cast<DocumentWindow*>(frame.CreateTestDocument(d, L"無題", clientW, clientH));
        if (!d) return nullptr;
        if (!d->textEditor) {
            // Documents whose window does not make its editor yet.
            d->textEditor = new TQWin32Ime(d, d->canvasDib, 0, 0);
            d->textEditor->currentData = nullptr;
        }
        d->textEditor->input = &input;
        Pump();
        return d;
    }

    // A click of the text tool on a canvas point (the press and release as
    // the tool dispatch runs them).
    TextImeData* Click(DocumentWindow* d, const VMPoint& point)
    {
        int32_t sub = -1;
        TextImeData* data = d->PickTextLayerAt(point, sub);
        if (!data) return nullptr;
        if (d->BeginTextEdit(data, sub, point)) d->DragTextSelection(point);
        return data;
    }
    static void Type(DocumentWindow* d, const std::u16string& text)
    {
        for (char16_t ch : text) SendMessageW(d->handle, WM_CHAR, WPARAM(ch), 0);
    }
    static void Key(DocumentWindow* d, WPARAM key) { SendMessageW(d->handle, WM_KEYDOWN, key, 0); }
    // A composition: shown as typed, then fixed.
    void Compose(DocumentWindow* d, const std::u16string& reading, const std::u16string& fixed)
    {
        SendMessageW(d->handle, WM_IME_STARTCOMPOSITION, 0, 0);
        input.composition = reading;
        input.attributes.assign(reading.size(), 0);
        input.clauses = {0, uint32_t(reading.size())};
        SendMessageW(d->handle, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_COMPATTR | GCS_COMPCLAUSE | GCS_CURSORPOS);
        composedLive = CompositeInk(d);
        input.result = fixed;
        input.composition.clear();
        input.attributes.clear();
        input.clauses.clear();
        SendMessageW(d->handle, WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
        SendMessageW(d->handle, WM_IME_ENDCOMPOSITION, 0, 0);
    }
    // The composite's pixels that are not the white canvas.
    static VMRect CompositeInk(DocumentWindow* d)
    {
        VMRect r;
        bool any = false;
        for (int32_t y = 0; y < d->height; ++y) {
            for (int32_t x = 0; x < d->width; ++x) {
                const uint32_t p = Color64ToArgb32(d->compositeBuffer[size_t(y) * d->width + x]) & 0xFFFFFFu;
                if (p == 0xFFFFFFu) continue;
                if (!any) r = VMRect(x, y, x + 1, y + 1);
                any = true;
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
        }
        return r;
    }
    static std::vector<uint32_t> Frame(DocumentWindow* d)
    {
        const uint32_t* bits = static_cast<const uint32_t*>(d->frameBuffer->GetBits());
        return std::vector<uint32_t>(bits, bits + size_t(d->frameBuffer->GetWidth()) * d->frameBuffer->GetHeight());
    }
    static LayerObjectText* TextLayer(DocumentWindow* d, int32_t index)
    {
        return index >= 0 && index < d->layers.GetCount() ? dynamic_cast<LayerObjectText*>(d->layers[index])
                                                          : nullptr;
    }

    HeldFont font{28};
    TextShell shell;
    ScriptedInput input;
    TestFrame frame;
    VMRect composedLive;
};

// A click on an empty canvas makes a text layer; typed and composed text
// shows live through the composite while the layer's own pixels wait; the
// end of the edit stores it as exactly one undo step, which undoes to the
// empty text and redoes to the same pixels.
TEST_F(TextEditing, TypedAndComposedTextBecomesOneStep)
{
    DocumentWindow* d = Open();
    ASSERT_NE(nullptr, d);
    TextImeData* data = Click(d, VMPoint(30, 40));
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(2, d->layers.GetCount());
    LayerObjectText* layer = TextLayer(d, 0);
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(data, d->GetEditedText());
    EXPECT_TRUE(d->textEditor->active);
    EXPECT_EQ(1, d->history.steps.GetCount());  // Add Text Layer
    EXPECT_EQ(1, d->caret.width);
    EXPECT_EQ(16, d->caret.height);
    EXPECT_TRUE(d->caret.drawn);

    Type(d, u"文字");
    Compose(d, u"かんじ", u"漢字");
    EXPECT_EQ(u"文字漢字", TextOf(*data));
    EXPECT_FALSE(composedLive.IsEmpty());
    // Live: the composite shows the text, the layer holds nothing yet.
    const VMRect live = CompositeInk(d);
    ASSERT_FALSE(live.IsEmpty());
    EXPECT_GE(live.left, 30);
    EXPECT_GE(live.top, 40);
    EXPECT_TRUE(InkBounds(LayerPixels(layer, kCanvasW, kCanvasH), kCanvasW, kCanvasH).IsEmpty());
    EXPECT_EQ(1, d->history.steps.GetCount());

    ASSERT_TRUE(d->EndTextEdit(false));
    EXPECT_EQ(nullptr, d->GetEditedText());
    EXPECT_FALSE(d->caret.drawn);
    EXPECT_EQ(2, d->history.steps.GetCount());
    EXPECT_EQ(nullptr, d->pendingTextHistory);
    const std::vector<uint32_t> stored = LayerPixels(layer, kCanvasW, kCanvasH);
    EXPECT_TRUE(SameRect(live, InkBounds(stored, kCanvasW, kCanvasH)));
    EXPECT_GT(CountColor(stored, kNavyRgb), 50);
    EXPECT_TRUE(SameRect(live, CompositeInk(d)));
    // The stored pixels are what rendering the text gives.
    ASSERT_EQ(0, d->RenderTextLayer(0, -1));
    EXPECT_EQ(stored, LayerPixels(layer, kCanvasW, kCanvasH));

    ASSERT_TRUE(d->Undo());
    EXPECT_TRUE(layer->textData.IsEmpty());
    EXPECT_TRUE(InkBounds(LayerPixels(layer, kCanvasW, kCanvasH), kCanvasW, kCanvasH).IsEmpty());
    EXPECT_TRUE(CompositeInk(d).IsEmpty());
    ASSERT_TRUE(d->Redo(false));
    EXPECT_EQ(u"文字漢字", TextOf(layer->textData));
    EXPECT_EQ(stored, LayerPixels(layer, kCanvasW, kCanvasH));
    EXPECT_TRUE(shell.errors.empty());
}

// An edit that leaves the text as it was makes no step: typing and deleting
// it again, or only clicking into the text and pressing Escape.
TEST_F(TextEditing, UnchangedEditMakesNoStep)
{
    DocumentWindow* d = Open();
    ASSERT_NE(nullptr, d);
    ASSERT_NE(nullptr, Click(d, VMPoint(20, 20)));
    Type(d, u"元");
    ASSERT_TRUE(d->EndTextEdit(false));
    const int32_t steps = d->history.steps.GetCount();
    LayerObjectText* layer = TextLayer(d, 0);
    ASSERT_NE(nullptr, layer);
    const std::vector<uint32_t> stored = LayerPixels(layer, kCanvasW, kCanvasH);

    // Into the text again: type and take it back.
    ASSERT_EQ(&layer->textData, Click(d, VMPoint(24, 26)));
    EXPECT_NE(nullptr, d->pendingTextHistory);
    Type(d, u"足す");
    Key(d, VK_BACK);
    Key(d, VK_BACK);
    EXPECT_EQ(u"元", TextOf(layer->textData));
    ASSERT_TRUE(d->EndTextEdit(false));
    EXPECT_EQ(steps, d->history.steps.GetCount());
    EXPECT_EQ(nullptr, d->pendingTextHistory);
    EXPECT_EQ(stored, LayerPixels(layer, kCanvasW, kCanvasH));

    // Escape in the editor ends the edit (from the editor): no step either.
    ASSERT_EQ(&layer->textData, Click(d, VMPoint(24, 26)));
    Type(d, u"\x1b");
    EXPECT_EQ(nullptr, d->GetEditedText());
    EXPECT_FALSE(d->textEditor->active);
    EXPECT_EQ(steps, d->history.steps.GetCount());
    EXPECT_EQ(stored, LayerPixels(layer, kCanvasW, kCanvasH));

    // A click beside the text only ends its edit; the one after that makes
    // a new text.
    ASSERT_EQ(&layer->textData, Click(d, VMPoint(24, 26)));
    EXPECT_EQ(nullptr, Click(d, VMPoint(200, 150)));
    EXPECT_EQ(nullptr, d->GetEditedText());
    EXPECT_EQ(2, d->layers.GetCount());
    EXPECT_NE(nullptr, Click(d, VMPoint(200, 150)));
    EXPECT_EQ(3, d->layers.GetCount());
}

// A click into the text being edited moves the caret; a drag selects; the
// selection shows in the live text and is dropped at the end (the text is
// then drawn afresh without it).
TEST_F(TextEditing, ClicksInsideMoveTheCaretAndDragsSelect)
{
    DocumentWindow* d = Open();
    ASSERT_NE(nullptr, d);
    TextImeData* data = Click(d, VMPoint(20, 30));
    ASSERT_NE(nullptr, data);
    Type(d, u"一二三四");
    EXPECT_EQ(4, data->caret);
    const int32_t x0 = int32_t(data->region.corners[0].x), y0 = int32_t(data->region.corners[0].y);
    // Into the first character.
    const VMRect first = data->characters[0].box;
    ASSERT_EQ(data, Click(d, VMPoint(x0 + first.left + 2, y0 + first.top + 4)));
    EXPECT_EQ(0, data->caret);
    // Drag to the third character: selected from the caret to there.
    const VMRect third = data->characters[2].box;
    d->DragTextSelection(VMPoint(x0 + third.left + 2, y0 + third.top + 4));
    EXPECT_EQ(2, data->anchor);
    ASSERT_TRUE(d->EndTextEdit(false));
    EXPECT_EQ(-1, data->anchor);
    // No highlight was stored: only the text's colour and its edges.
    LayerObjectText* layer = TextLayer(d, 0);
    const std::vector<uint32_t> pixels = LayerPixels(layer, kCanvasW, kCanvasH);
    EXPECT_EQ(0, CountColor(pixels, 0xB0E0FFu, 8));
    EXPECT_GT(CountColor(pixels, kNavyRgb), 50);
}

// Vertical text: the bar's box decides a new text's direction, the caret is
// a 16 x 1 bar, columns run down; switching the direction while editing
// remakes the caret and lays the text out again.
TEST_F(TextEditing, VerticalTextAndSwitchingTheDirection)
{
    DocumentWindow* d = Open();
    ASSERT_NE(nullptr, d);
    shell.textVertical = true;
    TextImeData* data = Click(d, VMPoint(100, 10));
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(1, data->vertical);
    EXPECT_EQ(16, d->caret.width);
    EXPECT_EQ(1, d->caret.height);
    Type(d, u"縦書き");
    VMRect ink = CompositeInk(d);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));

    d->SetTextVertical(false);
    EXPECT_EQ(0, data->vertical);
    EXPECT_EQ(1, d->caret.width);
    EXPECT_EQ(16, d->caret.height);
    EXPECT_TRUE(d->caret.drawn);
    ink = CompositeInk(d);
    EXPECT_GT(ink.right - ink.left, 2 * (ink.bottom - ink.top));
    d->SetTextVertical(true);
    ASSERT_TRUE(d->EndTextEdit(false));
    const VMRect stored = InkBounds(LayerPixels(TextLayer(d, 0), kCanvasW, kCanvasH), kCanvasW, kCanvasH);
    EXPECT_GT(stored.bottom - stored.top, 2 * (stored.right - stored.left));
    EXPECT_TRUE(SameRect(stored, CompositeInk(d)));
}

// The caret is toggled in the frame buffer: drawing it twice leaves the
// frame as it was, also for a turned text (a slanted line).
TEST_F(TextEditing, CaretTogglesTheFrameBuffer)
{
    DocumentWindow* d = Open();
    ASSERT_NE(nullptr, d);
    TextImeData* data = Click(d, VMPoint(40, 40));
    ASSERT_NE(nullptr, data);
    Type(d, u"角");
    // Turn the text by a few degrees while its caret shows: the caret is
    // still erased where it was drawn.
    for (int32_t k = 0; k < 4; ++k) data->region.corners[k].x += (data->region.corners[k].y - 40) * 0.3;
    ASSERT_TRUE(d->caret.drawn);
    d->DrawTextCaret(true, true);
    ASSERT_FALSE(d->caret.drawn);
    const std::vector<uint32_t> without = Frame(d);
    d->RenderView(nullptr, VMRect(0, 0, d->width, d->height), false, true, true, false, false);
    ASSERT_EQ(without, Frame(d));
    d->DrawTextCaret(true, true);
    ASSERT_TRUE(d->caret.drawn);
    const std::vector<uint32_t> with = Frame(d);
    int32_t changed = 0;
    int32_t minX = 1 << 30, maxX = -1;
    const int32_t fw = d->frameBuffer->GetWidth();
    for (size_t i = 0; i < with.size(); ++i) {
        if (with[i] == without[i]) continue;
        ++changed;
        minX = std::min(minX, int32_t(i % fw));
        maxX = std::max(maxX, int32_t(i % fw));
    }
    EXPECT_EQ(16, changed);
    EXPECT_GE(maxX - minX, 3);  // slanted
    d->DrawTextCaret(true, true);
    EXPECT_EQ(without, Frame(d));
    d->DrawTextCaret(true, true);

    // Typing into the turned text changes its region (the source rectangle
    // grows and the turn is carried over); the caret goes where it was drawn
    // and leaves nothing behind.
    Type(d, u"度");
    ASSERT_TRUE(d->caret.drawn);
    d->DrawTextCaret(true, true);
    const std::vector<uint32_t> typed = Frame(d);
    d->RenderView(nullptr, VMRect(0, 0, d->width, d->height), false, true, true, false, false);
    EXPECT_EQ(typed, Frame(d));
    d->DrawTextCaret(true, true);
    ASSERT_TRUE(d->EndTextEdit(false));
    EXPECT_FALSE(d->caret.drawn);
}

// A replay of a text step in a window that has no editor cannot render: it
// does not report success. The step fails, the error is shown, the text
// and the history position stay.
TEST_F(TextEditing, TextStepWithoutAnEditorFailsItsStep)
{
    DocumentWindow* d = Open();
    ASSERT_NE(nullptr, d);
    ASSERT_NE(nullptr, Click(d, VMPoint(30, 30)));
    Type(d, u"残る");
    ASSERT_TRUE(d->EndTextEdit(false));
    LayerObjectText* layer = TextLayer(d, 0);
    const std::vector<uint32_t> stored = LayerPixels(layer, kCanvasW, kCanvasH);
    const int32_t position = d->history.position;

    delete d->textEditor;
    d->textEditor = nullptr;
    shell.ClearRecords();
    EXPECT_FALSE(d->Undo());
    EXPECT_EQ(position, d->history.position);
    EXPECT_EQ(std::vector<int32_t>{2}, shell.errors);
    EXPECT_EQ(u"残る", TextOf(layer->textData));
    EXPECT_EQ(stored, LayerPixels(layer, kCanvasW, kCanvasH));
    EXPECT_EQ(2, d->RenderTextLayer(0, -1));
    EXPECT_EQ(stored, LayerPixels(layer, kCanvasW, kCanvasH));
}

// A text stored while memory runs out: error 2, the step stays pending, and
// the next end of a text edit stores the text and pushes that step; its
// undo goes back to before both edits.
TEST_F(TextEditing, StoreWithoutMemoryKeepsTheStepPending)
{
    DocumentWindow* d = Open();
    ASSERT_NE(nullptr, d);
    ASSERT_NE(nullptr, Click(d, VMPoint(30, 30)));
    Type(d, u"初め");
    ASSERT_TRUE(d->EndTextEdit(false));
    LayerObjectText* layer = TextLayer(d, 0);
    const std::vector<uint32_t> first = LayerPixels(layer, kCanvasW, kCanvasH);
    const int32_t steps = d->history.steps.GetCount();

    ASSERT_EQ(&layer->textData, Click(d, VMPoint(34, 34)));
    Type(d, u"次");
    shell.ClearRecords();
    {
        // The layer's pixel block is refused.
        docsupport::RefusingHeap heap;
        heap.RefuseSizes(2000, 0x7FFFFFFFu);
        docsupport::ScopedMainHeap scoped(&heap);
        ASSERT_TRUE(d->EndTextEdit(false));
    }
    EXPECT_EQ(std::vector<int32_t>{2}, shell.errors);
    EXPECT_EQ(steps, d->history.steps.GetCount());
    ASSERT_NE(nullptr, d->pendingTextHistory);
    EXPECT_EQ(u"初め次", TextOf(layer->textData));

    // The text layer is still picked by its region; this end stores it.
    ASSERT_EQ(&layer->textData, Click(d, VMPoint(34, 34)));
    ASSERT_TRUE(d->EndTextEdit(false));
    EXPECT_EQ(nullptr, d->pendingTextHistory);
    EXPECT_EQ(steps + 1, d->history.steps.GetCount());
    EXPECT_GT(CountColor(LayerPixels(layer, kCanvasW, kCanvasH), kNavyRgb), 50);
    ASSERT_TRUE(d->Undo());
    EXPECT_EQ(u"初め", TextOf(layer->textData));
    EXPECT_EQ(first, LayerPixels(layer, kCanvasW, kCanvasH));
    ASSERT_TRUE(d->Redo(false));
    EXPECT_EQ(u"初め次", TextOf(layer->textData));
}

// A selection hides neither the live text outside it (the stored text is
// whole) nor does its outline show while text is edited.
TEST_F(TextEditing, LiveTextIsNotMaskedBySelection)
{
    DocumentWindow* d = Open();
    ASSERT_NE(nullptr, d);
    std::vector<uint8_t> mask(20 * 20, 255);
    d->SetSelectionMask(mask.data(), VMRect(0, 0, 20, 20), false);
    ASSERT_GT(d->selectionCount, 0);
    ASSERT_NE(nullptr, Click(d, VMPoint(40, 40)));
    Type(d, u"選択外");
    const VMRect live = CompositeInk(d);
    ASSERT_FALSE(live.IsEmpty());
    EXPECT_GE(live.left, 40);
    EXPECT_FALSE(d->outlineDrawn);
    ASSERT_TRUE(d->EndTextEdit(false));
    EXPECT_TRUE(SameRect(live, CompositeInk(d)));
}

// The window as the user sees it: horizontal and vertical text typed in
// place, one undone and redone. Looked at with TQ_TEST_HOLD_MS.
TEST_F(TextEditing, ShowcaseHorizontalAndVerticalText)
{
    DocumentWindow* d = Open(560, 420);
    ASSERT_NE(nullptr, d);
    d->SetZoom(5);  // 200 %
    Pump();
    ASSERT_NE(nullptr, Click(d, VMPoint(10, 12)));
    Type(d, u"横書きの");
    Compose(d, u"てきすと", u"テキスト");
    ASSERT_TRUE(d->EndTextEdit(false));
    shell.textVertical = true;
    shell.textColorOther = true;
    ASSERT_NE(nullptr, Click(d, VMPoint(180, 60)));
    Type(d, u"縦書き");
    ASSERT_TRUE(d->EndTextEdit(false));
    ASSERT_TRUE(d->Undo());
    ASSERT_TRUE(d->Redo(false));
    shell.textVertical = false;
    shell.textColorOther = false;
    ASSERT_NE(nullptr, Click(d, VMPoint(10, 60)));
    Type(d, u"編集中");
    UpdateWindow(d->handle);
    Pump();
    // The vertical text in the other colour, the horizontal one in the
    // active colour, the text being edited live.
    EXPECT_GT(CountColor(LayerPixels(TextLayer(d, 1), kCanvasW, kCanvasH), 0xD02020u), 30);
    EXPECT_GT(CountColor(LayerPixels(TextLayer(d, 2), kCanvasW, kCanvasH), kNavyRgb), 30);
    EXPECT_TRUE(d->caret.drawn);
    Hold();
    ASSERT_TRUE(d->EndTextEdit(false));
}

} // namespace
