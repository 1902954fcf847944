// Text layers of a document without a window: rendering from the text,
// the text steps 115, 116 and 117 replayed by their undo records, the text
// commands with undo and redo, adding and picking text layers, and a text
// layer stored and read back.
#include <gtest/gtest.h>

#include "TextTestSupportWin32.h"
#include "core/io/TQInflate.h"
#include "core/io/TQMemoryFile.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "document/Tq2ImageLoader.h"
#include "document/Tq2ImageSaver.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace doctexttest;

namespace {

const uint32_t kNavy = 0x00C02010u;  // COLORREF: R 0x10, G 0x20, B 0xC0
const uint32_t kNavyRgb = 0x1020C0u;

class TextRendering : public TextDocument {};

// A document without a window renders its text layers through an editor of
// its own; a background document (batch runs) does the same, so a
// re-rendering there keeps the text instead of emptying the layer.
TEST_F(TextRendering, DocumentsWithoutWindowRenderTheirText)
{
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "background" : "windowless");
        document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
        ASSERT_TRUE(MakeCanvas());
        doc().background = background;
        LayerObjectText* text = AddText(0, u"文字", 30, 40);
        ASSERT_EQ(nullptr, doc().textEditor);
        ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
        ASSERT_NE(nullptr, doc().textEditor);
        EXPECT_EQ(nullptr, doc().GetEditedText());

        const std::vector<uint32_t> pixels = Pixels(0);
        const VMRect ink = InkBounds(pixels, doc().width, doc().height);
        ASSERT_FALSE(ink.IsEmpty());
        // The text lies where its region puts it: at (30, 40), laid out over
        // the layout rectangle, which the region's source rectangle follows.
        VMRect layout;
        text->textData.GetBounds(layout);
        EXPECT_EQ(layout.left, text->textData.region.sourceRect.left);
        EXPECT_EQ(layout.right, text->textData.region.sourceRect.right);
        EXPECT_GE(ink.left, 30);
        EXPECT_GE(ink.top, 40);
        EXPECT_LE(ink.right, 30 + layout.right - layout.left);
        EXPECT_LE(ink.bottom, 40 + layout.bottom - layout.top);
        EXPECT_GT(CountColor(pixels, kNavyRgb), 20);
        EXPECT_EQ(30, text->textData.renderedArea.left);

        // Rendering again gives the same pixels; the work buffer is left
        // transparent.
        ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
        EXPECT_EQ(pixels, Pixels(0));
        for (int32_t i = 0; i < doc().width * doc().height; ++i) ASSERT_EQ(0, doc().workBuffer[i].a) << i;
    }
}

// Horizontal text runs along x, vertical text down y with its columns from
// right to left.
TEST_F(TextRendering, HorizontalAndVerticalText)
{
    ASSERT_TRUE(MakeCanvas(240, 240));
    AddText(0, u"横書き", 10, 10, false);
    AddText(0, u"縦書き\r二列", 120, 10, true, 0x000000FFu);
    ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
    ASSERT_EQ(0, doc().RenderTextLayer(1, -1));

    const VMRect horizontal = InkBounds(Pixels(1), 240, 240);
    ASSERT_FALSE(horizontal.IsEmpty());
    EXPECT_GT(horizontal.right - horizontal.left, 2 * (horizontal.bottom - horizontal.top));

    const std::vector<uint32_t> vertical = Pixels(0);
    const VMRect v = InkBounds(vertical, 240, 240);
    ASSERT_FALSE(v.IsEmpty());
    EXPECT_GT(v.bottom - v.top, v.right - v.left);
    EXPECT_GT(CountColor(vertical, 0xFF0000u), 20);
    // Two columns: the first (three characters) is the taller one and lies
    // on the right.
    const int32_t middle = (v.left + v.right) / 2;
    int32_t rightBottom = 0, leftBottom = 0;
    for (int32_t y = 0; y < 240; ++y) {
        for (int32_t x = v.left; x < v.right; ++x) {
            if ((vertical[size_t(y) * 240 + x] >> 24) == 0) continue;
            if (x >= middle) rightBottom = std::max(rightBottom, y);
            if (x < middle) leftBottom = std::max(leftBottom, y);
        }
    }
    EXPECT_GT(rightBottom, leftBottom);
}

// ---------------------------------------------------------------------------
// The text steps replayed by their records

class TextSteps : public TextDocument {
protected:
    void SetUp() override
    {
        TextDocument::SetUp();
        ASSERT_TRUE(MakeCanvas());
        text = AddText(0, u"前", 20, 30);
        ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
        before = Pixels(0);
    }
    // The rendering of other text in a layer of its own (the reference).
    std::vector<uint32_t> RenderedAlone(const TextImeData& data)
    {
        LayerObjectText* other = AddText(-1, u"", 0, 0);
        other->textData = data;
        const int32_t index = doc().layers.GetCount() - 1;
        EXPECT_EQ(0, doc().RenderTextLayer(index, -1));
        std::vector<uint32_t> pixels = Pixels(index);
        doc().layers.RemoveAt(index);
        other->Release();
        return pixels;
    }
    static TextImeData* CopyOf(const TextImeData& data) { return new TextImeData(data); }
    void Push(TQHistoryProc* undo, TQHistoryProc* redo)
    {
        TQHistoryData* step = new TQHistoryData(undo, redo);
        doc().PushHistory(step, true);
    }

    LayerObjectText* text = nullptr;
    std::vector<uint32_t> before;
};

// 115 both ways: the stored text goes into the layer and is rendered.
TEST_F(TextSteps, TextDataStepSetsAndRendersTheText)
{
    TextImeData after(text->textData);
    FillText(after, u"後の文字", font.get(), 0x000000FFu, 60, 70, false);
    const std::vector<uint32_t> afterPixels = RenderedAlone(after);

    RestoreCommandDocumentHistoryProc* undo = new RestoreCommandDocumentHistoryProc(&doc(), kCmdTextData, 0, -1);
    undo->textData = CopyOf(text->textData);
    CommandDocumentHistoryProc* redo = new CommandDocumentHistoryProc(&doc(), kCmdTextData, 0, -1);
    redo->textData = CopyOf(after);
    ASSERT_EQ(0, doc().SetTextImeData(0, -1, &after));
    Push(undo, redo);
    EXPECT_EQ(afterPixels, Pixels(0));

    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(u"前", TextOf(text->textData));
    EXPECT_EQ(before, Pixels(0));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(u"後の文字", TextOf(text->textData));
    EXPECT_EQ(afterPixels, Pixels(0));
    EXPECT_TRUE(shell.errors.empty());
}

// 116 both ways: the stored region goes in without rendering (the step's
// own pixel records restore the pixels); the undo of Revert Transform
// renders.
TEST_F(TextSteps, TextRegionStepSetsTheRegion)
{
    TransformRegion moved(text->textData.region);
    for (TQVector2Dbl& c : moved.corners) c = TQVector2Dbl(c.x + 50, c.y + 10);
    RestoreCommandDocumentHistoryProc* undo = new RestoreCommandDocumentHistoryProc(&doc(), kCmdTextRegion, 0, -1);
    undo->region = new TransformRegion(text->textData.region);
    CommandDocumentHistoryProc* redo = new CommandDocumentHistoryProc(&doc(), kCmdTextRegion, 0, -1);
    redo->region = new TransformRegion(moved);
    Push(undo, redo);

    ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(moved.corners[0].x, text->textData.region.corners[0].x);
    EXPECT_EQ(moved.corners[2].y, text->textData.region.corners[2].y);
    EXPECT_EQ(before, Pixels(0));  // not rendered
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(20.0, text->textData.region.corners[0].x);

    // With rendering (the undo record of Revert Transform).
    RestoreCommandDocumentHistoryProc render(&doc(), kCmdRevertTextTransform, 0, -1);
    render.region = new TransformRegion(moved);
    ASSERT_TRUE(render.Apply(nullptr, 1));
    const VMRect ink = InkBounds(Pixels(0), doc().width, doc().height);
    EXPECT_GE(ink.left, 70);
    EXPECT_GE(ink.top, 40);
}

// 117: redo sets the converted flag, undo clears it; each renders only when
// the record says so.
TEST_F(TextSteps, ConvertedFlagStep)
{
    ASSERT_TRUE(Paint(text, VMRect(0, 0, 10, 10), 0xFF00FF00u));
    const std::vector<uint32_t> painted = Pixels(0);
    for (int32_t render : {0, 1}) {
        SCOPED_TRACE(render);
        text->turnedIntoDrawing = 0;
        CommandDocumentHistoryProc set(&doc(), kCmdTextConverted, 0, -1, render);
        ASSERT_TRUE(set.Apply(nullptr, 1));
        EXPECT_EQ(1, text->turnedIntoDrawing);
        EXPECT_EQ(painted, Pixels(0));  // a converted text keeps its pixels
        RestoreCommandDocumentHistoryProc clear(&doc(), kCmdTextConverted, 0, -1, render);
        ASSERT_TRUE(clear.Apply(nullptr, 1));
        EXPECT_EQ(0, text->turnedIntoDrawing);
        EXPECT_EQ(render ? before : painted, Pixels(0));
    }
}

// Wrong layers: a raster layer is no text (11), a missing layer -1; both
// refuse the records' operations without changing anything.
TEST_F(TextSteps, StepsOnOtherLayersAreRefused)
{
    TextImeData data(text->textData);
    TransformRegion region;
    struct Case {
        int32_t layer;
        int32_t expected;
    } cases[] = {{1, 11}, {5, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        EXPECT_EQ(c.expected, doc().SetTextImeData(c.layer, -1, &data));
        EXPECT_EQ(c.expected, doc().SetTextRegion(c.layer, -1, &region, true));
        EXPECT_EQ(c.expected, doc().SetTextConverted(c.layer, -1, true, true));
        EXPECT_EQ(c.expected, doc().RenderTextLayer(c.layer, -1));
        EXPECT_EQ(c.expected, doc().ConvertTextToDraw(c.layer, -1));
        EXPECT_EQ(c.expected, doc().RevertToTextLayer(c.layer, -1, false));
        EXPECT_EQ(c.expected, doc().RevertTextTransform(c.layer, -1, false));
        EXPECT_EQ(c.expected, doc().RevertTextPositions(c.layer, -1, false));
        // A sub-layer of a layer that holds none.
        EXPECT_EQ(-1, doc().RenderTextLayer(0, 2));
    }
    EXPECT_EQ(0, doc().history.steps.GetCount());
    EXPECT_EQ(before, Pixels(0));
    // While a drag runs every command refuses.
    doc().toolInProgress = kToolBrush;
    EXPECT_EQ(-1, doc().ConvertTextToDraw(0, -1));
    EXPECT_EQ(-1, doc().AddTextLayer(-1));
    doc().toolInProgress = kToolIdle;
    EXPECT_EQ(0, text->turnedIntoDrawing);
}

// ---------------------------------------------------------------------------
// The commands

class TextCommands : public TextSteps {};

// Convert to Drawing Layer and Back to Text Layer, each one step undone
// and redone exactly.
TEST_F(TextCommands, ConvertToDrawingAndBack)
{
    ASSERT_EQ(0, doc().ConvertTextToDraw(0, -1));
    EXPECT_EQ(1, text->turnedIntoDrawing);
    EXPECT_EQ(1, doc().history.steps.GetCount());
    EXPECT_TRUE(doc().modified);
    EXPECT_EQ(before, Pixels(0));
    EXPECT_EQ(11, doc().ConvertTextToDraw(0, -1));

    // Painted as drawing; the text under it no longer shows.
    ASSERT_TRUE(Paint(text, VMRect(20, 30, 200, 150), 0xFFFF8000u));
    const std::vector<uint32_t> painted = Pixels(0);
    ASSERT_EQ(0, doc().RevertToTextLayer(0, -1, false));
    EXPECT_EQ(0, text->turnedIntoDrawing);
    EXPECT_EQ(before, Pixels(0));
    EXPECT_EQ(2, doc().history.steps.GetCount());
    EXPECT_EQ(11, doc().RevertToTextLayer(0, -1, false));

    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(1, text->turnedIntoDrawing);
    EXPECT_EQ(painted, Pixels(0));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(0, text->turnedIntoDrawing);
    EXPECT_EQ(before, Pixels(0));
    ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(doc().Undo());
    // The undo of the conversion renders the text again.
    EXPECT_EQ(0, text->turnedIntoDrawing);
    EXPECT_EQ(before, Pixels(0));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(1, text->turnedIntoDrawing);
}

// Back to Text Layer of a converted text whose pixels were all erased: its
// undo takes the new text rendering away again (the pixel record covers
// where the text draws, not only the converted pixels' bounds).
TEST_F(TextCommands, BackToTextOfAnErasedDrawingUndoesToNothing)
{
    ASSERT_EQ(0, doc().ConvertTextToDraw(0, -1));
    text->Clear();
    ASSERT_EQ(0, doc().RevertToTextLayer(0, -1, false));
    EXPECT_EQ(before, Pixels(0));
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(InkBounds(Pixels(0), doc().width, doc().height).IsEmpty());
    EXPECT_EQ(1, text->turnedIntoDrawing);
}

// Revert Transform: a turned text comes back upright at its first corner,
// re-rendered; undo brings the turn and its pixels back. A converted text
// gets its region reset and keeps its pixels. Nothing transformed: -1.
TEST_F(TextCommands, RevertTransform)
{
    EXPECT_EQ(-1, doc().RevertTextTransform(0, -1, false));
    TransformRegion& region = text->textData.region;
    const VMRect source = region.sourceRect;
    const int32_t w = source.right - source.left, h = source.bottom - source.top;
    // A quarter turn clockwise about corner 0.
    region.corners[1] = TQVector2Dbl(region.corners[0].x, region.corners[0].y + (w - 1));
    region.corners[2] = TQVector2Dbl(region.corners[0].x - (h - 1), region.corners[0].y + (w - 1));
    region.corners[3] = TQVector2Dbl(region.corners[0].x - (h - 1), region.corners[0].y);
    ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
    const std::vector<uint32_t> turned = Pixels(0);
    ASSERT_NE(before, turned);

    ASSERT_EQ(0, doc().RevertTextTransform(0, -1, false));
    EXPECT_FALSE(region.IsTransformed());
    EXPECT_EQ(20.0, region.corners[0].x);
    EXPECT_EQ(before, Pixels(0));
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(region.IsTransformed());
    EXPECT_EQ(turned, Pixels(0));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(before, Pixels(0));

    ASSERT_TRUE(doc().Undo());
    text->turnedIntoDrawing = 1;
    ASSERT_EQ(0, doc().RevertTextTransform(0, -1, false));
    EXPECT_FALSE(region.IsTransformed());
    EXPECT_EQ(turned, Pixels(0));
}

// Revert Position Adjustments: every offset goes and the text is rendered
// again; undo puts the offsets back. Refused on a converted text (11) and
// with nothing to revert (-1).
TEST_F(TextCommands, RevertPositionAdjustments)
{
    // Two characters: the second one moved against the first.
    FillText(text->textData, u"前後", font.get(), kNavy, 20, 30, false);
    ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
    before = Pixels(0);
    EXPECT_EQ(-1, doc().RevertTextPositions(0, -1, false));
    text->textData.characters[1].alongOffset = 6.0f;
    text->textData.characters[1].acrossOffset = 3.0f;
    ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
    const std::vector<uint32_t> shifted = Pixels(0);
    ASSERT_NE(before, shifted);

    text->turnedIntoDrawing = 1;
    EXPECT_EQ(11, doc().RevertTextPositions(0, -1, false));
    text->turnedIntoDrawing = 0;

    ASSERT_EQ(0, doc().RevertTextPositions(0, -1, false));
    EXPECT_FALSE(text->textData.HasOffsets());
    EXPECT_EQ(before, Pixels(0));
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(6.0f, text->textData.characters[1].alongOffset);
    EXPECT_EQ(shifted, Pixels(0));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(before, Pixels(0));
}

// ---------------------------------------------------------------------------
// Adding and picking

class TextLayers : public TextDocument {};

// Add Text Layer: a new empty text layer at the current place, one step;
// undo takes it out and makes the old layer current, redo puts the same
// layer back. The text tool becomes the tool.
TEST_F(TextLayers, AddTextLayerWithUndo)
{
    ASSERT_TRUE(MakeCanvas());
    LayerObject* raster = doc().layers[0];
    shell.tool = kToolBrush;
    ASSERT_EQ(0, doc().AddTextLayer(-1));
    ASSERT_EQ(2, doc().layers.GetCount());
    LayerObjectText* added = Text(0);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(0, doc().currentLayer);
    EXPECT_TRUE(added->textData.IsEmpty());
    EXPECT_EQ(0, added->turnedIntoDrawing);
    EXPECT_EQ(doc().width, added->canvasWidth);
    EXPECT_EQ(std::vector<int32_t>{kToolText}, shell.toolsSet);
    EXPECT_EQ(1, doc().history.steps.GetCount());

    ASSERT_TRUE(doc().Undo());
    ASSERT_EQ(1, doc().layers.GetCount());
    EXPECT_EQ(raster, doc().layers[0]);
    ASSERT_TRUE(doc().Redo(false));
    ASSERT_EQ(2, doc().layers.GetCount());
    EXPECT_EQ(added, doc().layers[0]);
    EXPECT_EQ(0, doc().currentLayer);

    // Without a canvas there is nothing to add to.
    DocumentWindow empty(GetModuleHandleW(nullptr), &shell);
    EXPECT_EQ(-1, empty.AddTextLayer(-1));
}

// Picking at a click: the topmost visible, unlocked, editable text under
// the point wins and becomes current; hidden, locked and converted texts
// are passed over.
TEST_F(TextLayers, PickTheTopmostQualifyingText)
{
    ASSERT_TRUE(MakeCanvas());
    LayerObjectText* lower = AddText(0, u"下", 10, 10);
    LayerObjectText* upper = AddText(0, u"上", 10, 10);
    ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
    ASSERT_EQ(0, doc().RenderTextLayer(1, -1));
    doc().currentLayer = 2;  // the raster layer
    const VMPoint inside(14, 14);
    ASSERT_TRUE(upper->ContainsPoint(inside));
    ASSERT_TRUE(lower->ContainsPoint(inside));

    struct Case {
        const char* what;
        bool upperVisible, upperLocked, upperConverted;
        TextImeData* expected;
        int32_t current;
    } cases[] = {
        {"both qualify", true, false, false, &upper->textData, 0},
        {"upper hidden", false, false, false, &lower->textData, 1},
        {"upper locked", true, true, false, &lower->textData, 1},
        {"upper converted", true, false, true, &lower->textData, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        upper->visible = c.upperVisible;
        upper->locked = c.upperLocked;
        upper->turnedIntoDrawing = c.upperConverted;
        doc().currentLayer = 2;
        int32_t sub = 7;
        EXPECT_EQ(c.expected, doc().PickTextLayerAt(inside, sub));
        EXPECT_EQ(-1, sub);
        EXPECT_EQ(c.current, doc().currentLayer);
        EXPECT_EQ(3, doc().layers.GetCount());
    }
}

// A click beside every text makes a new text layer placed at the click in
// the bar's writing direction; the next such click uses the same empty
// layer again; a converted text under the point is not edited, a new text
// is made instead.
TEST_F(TextLayers, ClicksBesideTextsMakeOrReuseAnEmptyText)
{
    ASSERT_TRUE(MakeCanvas());
    shell.textVertical = true;
    int32_t sub = 0;
    TextImeData* made = doc().PickTextLayerAt(VMPoint(50, 60), sub);
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(2, doc().layers.GetCount());
    EXPECT_EQ(made, &Text(0)->textData);
    EXPECT_EQ(-1, sub);
    EXPECT_EQ(1, made->vertical);
    EXPECT_EQ(50.0, made->region.corners[0].x);
    EXPECT_EQ(63.0, made->region.corners[2].y);
    EXPECT_EQ(1, doc().history.steps.GetCount());

    shell.textVertical = false;
    EXPECT_EQ(made, doc().PickTextLayerAt(VMPoint(120, 20), sub));
    EXPECT_EQ(2, doc().layers.GetCount());
    EXPECT_EQ(120.0, made->region.corners[0].x);
    EXPECT_EQ(0, made->vertical);

    // Typed into (rendered), then converted: a click on it makes another.
    FillText(*made, u"絵", font.get(), kNavy, 120, 20, false);
    ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
    ASSERT_EQ(0, doc().ConvertTextToDraw(0, -1));
    ASSERT_TRUE(Text(0)->ContainsPoint(VMPoint(122, 22)));
    TextImeData* another = doc().PickTextLayerAt(VMPoint(122, 22), sub);
    ASSERT_NE(nullptr, another);
    EXPECT_NE(made, another);
    EXPECT_EQ(3, doc().layers.GetCount());
    // No edit was open, so ending one does nothing.
    EXPECT_FALSE(doc().EndTextEdit(false));
}

// ---------------------------------------------------------------------------
// Stored and read back

class TextRecords : public TextDocument {};

// A text layer's record (the form it takes in the private clipboard block)
// read back into another document gives the same text, placement, state and
// pixels, and its text renders there to the same pixels again.
TEST_F(TextRecords, TextLayerRecordReadsBackEqual)
{
    ASSERT_TRUE(MakeCanvas());
    LayerObjectText* horizontal = AddText(0, u"保存\r二行目", 12, 14, false);
    LayerObjectText* vertical = AddText(0, u"縦の字", 150, 10, true, 0x000000FFu);
    vertical->textData.characters[1].alongOffset = 4.0f;
    vertical->blendMode = 2;
    vertical->opacity = 80;
    ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
    ASSERT_EQ(0, doc().RenderTextLayer(1, -1));
    horizontal->turnedIntoDrawing = 1;

    DocumentWindow other(GetModuleHandleW(nullptr), &shell);
    ASSERT_TRUE(other.InitNewDocument(doc().width, doc().height, 0xFFFFFFFFu, false, kFirstLayerRaster));
    for (LayerObjectText* layer : {vertical, horizontal}) {
        SCOPED_TRACE(layer == vertical ? "vertical" : "horizontal, converted");
        TQMemoryFile file;
        ASSERT_TRUE(file.Create(4096, false));
        ASSERT_TRUE(layer->WriteHeader(&file));
        ASSERT_TRUE(layer->WriteBody(&file));
        const docsupport::Bytes record = docsupport::ContentOf(file);
        docsupport::ByteStream stream(record);
        LayerObject* made = CreateLayerObject(kLayerKindText, &other, stream.Get());
        ASSERT_NE(nullptr, made);
        ASSERT_TRUE(made->ReadBody(&other, stream.Get(), 0, kLayerDataVersion));
        LayerObjectText* read = dynamic_cast<LayerObjectText*>(made);
        ASSERT_NE(nullptr, read);
        read->Acquire();
        other.layers.InsertAt(0, read);

        EXPECT_TRUE(read->textData.Equals(&layer->textData));
        EXPECT_EQ(layer->turnedIntoDrawing, read->turnedIntoDrawing);
        EXPECT_EQ(layer->blendMode, read->blendMode);
        EXPECT_EQ(layer->opacity, read->opacity);
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(layer->textData.region.corners[k].x, read->textData.region.corners[k].x);
            EXPECT_EQ(layer->textData.region.corners[k].y, read->textData.region.corners[k].y);
        }
        const std::vector<uint32_t> stored = LayerPixels(layer, doc().width, doc().height);
        EXPECT_EQ(stored, LayerPixels(read, doc().width, doc().height));
        ASSERT_EQ(0, other.RenderTextLayer(0, -1));
        EXPECT_EQ(stored, LayerPixels(read, doc().width, doc().height));
    }
}

// A document with text layers saved as a native document and opened again:
// each text layer comes back as a text layer with its text, placement and
// state (a converted one stays converted), its name, properties and pixels,
// and the reopened text is editable where it was.
TEST_F(TextRecords, DocumentWithTextSavedAndReopenedEqual)
{
    ASSERT_TRUE(MakeCanvas());
    LayerObjectText* horizontal = AddText(0, u"横書き", 12, 14, false, kNavy, "横");
    LayerObjectText* vertical = AddText(0, u"縦書き", 150, 10, true, 0x000000FFu, "縦");
    vertical->opacity = 75;
    vertical->textData.characters[1].alongOffset = 3.0f;
    ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
    ASSERT_EQ(0, doc().RenderTextLayer(1, -1));
    LayerObjectText* converted = AddText(0, u"描画済み", 40, 60, false, kNavy, "済");
    ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
    converted->turnedIntoDrawing = 1;
    ASSERT_EQ(0, doc().CompositeLayers(VMRect(0, 0, doc().width, doc().height), false, false, false));
    const std::string path = tqtest::TempFolder("DocumentTextFile") + "\\text.tq2";

    Tq2ImageSaver saver;
    saver.SetId(0);
    int32_t mode = 1, keep = 0, threshold = 0;
    ASSERT_EQ(1, saver.Prepare(path.c_str(), &mode, &keep, &threshold, nullptr));
    ASSERT_TRUE(doc().SaveToImageSaver(&saver, mode, keep != 0, threshold, -1));
    ASSERT_TRUE(saver.Finish(true));

    DocumentWindow loaded(GetModuleHandleW(nullptr), &shell);
    Tq2ImageLoader loader;
    loader.SetId(0);
    ASSERT_EQ(1, loader.Open(path.c_str(), false));
    ASSERT_EQ(0, loaded.LoadFromImageLoader(&loader));
    EXPECT_TRUE(loader.Close());
    ASSERT_EQ(doc().layers.GetCount(), loaded.layers.GetCount());
    for (int32_t i = 0; i < loaded.layers.GetCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(doc().layers[i]->GetName(), loaded.layers[i]->GetName());
        EXPECT_EQ(doc().layers[i]->opacity, loaded.layers[i]->opacity);
        EXPECT_EQ(Pixels(i), LayerPixels(loaded.layers[i], doc().width, doc().height));
        LayerObjectText* saved = Text(i);
        LayerObjectText* read = dynamic_cast<LayerObjectText*>(loaded.layers[i]);
        if (!saved) {
            EXPECT_EQ(nullptr, read);
            continue;
        }
        ASSERT_NE(nullptr, read) << "reopened as a raster layer";
        EXPECT_TRUE(read->textData.Equals(&saved->textData));
        EXPECT_EQ(saved->turnedIntoDrawing, read->turnedIntoDrawing);
        EXPECT_EQ(saved->IsEditableText(false), read->IsEditableText(false));
    }
    for (int32_t i = 0; i < doc().width * doc().height; ++i)
        ASSERT_EQ(Color64ToArgb32(doc().compositeBuffer[i]), Color64ToArgb32(loaded.compositeBuffer[i])) << i;
    // The reopened text renders to the pixels it was saved with, and an
    // editable layer is found where its text is.
    ASSERT_EQ(0, loaded.RenderTextLayer(2, -1));
    const int32_t w = doc().width, h = doc().height;
    EXPECT_EQ(LayerPixels(horizontal, w, h), LayerPixels(loaded.layers[2], w, h));
    int32_t sub = 0;
    TextImeData* reopened = &dynamic_cast<LayerObjectText*>(loaded.layers[2])->textData;
    EXPECT_EQ(reopened, loaded.PickTextLayerAt(VMPoint(16, 18), sub));
    // A click on the converted text starts a text of its own.
    TextImeData* stillConverted = &dynamic_cast<LayerObjectText*>(loaded.layers[0])->textData;
    EXPECT_NE(stillConverted, loaded.PickTextLayerAt(VMPoint(44, 64), sub));
}

// A text layer copied to the clipboard and pasted (its record in the
// private block) is a text layer again with the same text and pixels, and
// it stays editable.
TEST_F(TextRecords, TextLayerThroughTheClipboard)
{
    ASSERT_TRUE(MakeCanvas());
    LayerObjectText* text = AddText(0, u"貼り付け", 20, 30, false);
    ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
    ASSERT_EQ(0, doc().CopyLayerToClipboard(0, -1));
    const int32_t count = doc().layers.GetCount();
    ASSERT_EQ(0, doc().Paste());
    ASSERT_EQ(count + 1, doc().layers.GetCount());
    LayerObjectText* pasted = Text(doc().currentLayer);
    ASSERT_NE(nullptr, pasted);
    ASSERT_NE(text, pasted);
    EXPECT_TRUE(pasted->textData.Equals(&text->textData));
    EXPECT_EQ(0, pasted->turnedIntoDrawing);
    EXPECT_EQ(LayerPixels(text, doc().width, doc().height), Pixels(doc().currentLayer));
    int32_t sub = 0;
    EXPECT_EQ(&pasted->textData, doc().PickTextLayerAt(VMPoint(24, 34), sub));
}

} // namespace
