// The document's undo records applied for undo and redo on a windowless
// document: pixel snapshots, layer replacements, canvas buffers,
// selections, pivots and the replay of a brush stroke.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "DocumentFixtureWin32.h"
#include "core/TQMainHeap.h"
#include "docwindow/DocumentHistoryProc.h"
#include "document/ImageBuffer.h"
#include "document/StrokeRenderer.h"

using docwindowtest::WindowlessDocument;

namespace {

// Applies the pixel, layer, buffer, selection, pivot and brush records to a 32 by 24 canvas and
// checks what they restore. A test typically builds a record, changes the document and calls Apply
// with a HistoryApplyContext, through which the record reports the area or the full recomposite it
// needs. Two tests go through PushHistory, Undo and Redo instead. Tool records read the tool in
// progress from the document when they are constructed, so the tests set it just before and return
// it to idle afterwards. Reference counts are checked wherever a record and the document share an
// object.
bool SameRect(const VMRect& a, const VMRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class DocumentRecords : public WindowlessDocument {
protected:
    void SetUp() override
    {
        WindowlessDocument::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // canvas and its layer 0 being there.
        ASSERT_TRUE(MakeCanvas(32, 24));
    }
    uint32_t LayerAt(int32_t x, int32_t y)
    {
        // Reads the layer's own pixels and not the composite, because a direct Apply only reports
        // what has to be recomposited.
        TQColor64* p = Raster(0)->PixelAtPoint(VMPoint(x, y));
        return Color64ToArgb32(*p);
    }
};

TEST_F(DocumentRecords, PixelSnapshotRestoresTheRectangleAndReportsIt)
{
    LayerObjectDraw* layer = Raster(0);
    ASSERT_TRUE(Paint(layer, VMRect(0, 0, 32, 24), 0xFF102030u));
    // The snapshot has to be taken between the two paints: it captures the first colour, and the
    // second paint then gives Apply something to undo.
    SetImageDocumentHistoryProc* record = doc().CreateSetImageProc(VMRect(10, 10, 20, 20), -1, -1, true);
    ASSERT_NE(nullptr, record);
    ASSERT_TRUE(Paint(layer, VMRect(0, 0, 32, 24), 0xFFFF0000u));
    HistoryApplyContext context(true);
    EXPECT_TRUE(record->Apply(&context, 1));
    // Right and bottom are exclusive: (19, 19) is the last restored pixel, while (20, 20) and (9,
    // 10) lie just outside and keep the later colour.
    EXPECT_EQ(0xFF102030u, LayerAt(10, 10));
    EXPECT_EQ(0xFF102030u, LayerAt(19, 19));
    EXPECT_EQ(0xFFFF0000u, LayerAt(20, 20));
    EXPECT_EQ(0xFFFF0000u, LayerAt(9, 10));
    EXPECT_TRUE(SameRect(VMRect(10, 10, 20, 20), context.dirtyRect));
    EXPECT_TRUE(context.hideOutline);
    delete record;
}

TEST_F(DocumentRecords, PixelAreaGrowsBelowHundredPercent)
{
    // At 50 % the area grows by 199 / 50 = 3 on every side.
    doc().zoomPercent = 50;
    SetImageDocumentHistoryProc* record = doc().CreateSetImageProc(VMRect(10, 10, 20, 20), -1, -1, false);
    ASSERT_NE(nullptr, record);
    HistoryApplyContext context(true);
    EXPECT_TRUE(record->Apply(&context, 1));
    // Integer division cuts 3.98 down to 3, so 10 - 3 = 7 and 20 + 3 = 23. The grown rectangle
    // still fits the canvas height of 24, which keeps clipping out of the result.
    EXPECT_TRUE(SameRect(VMRect(7, 7, 23, 23), context.dirtyRect));
    delete record;
}

TEST_F(DocumentRecords, EmptyPixelSnapshotClearsTheLayerAndMarksTheWholeCanvas)
{
    ASSERT_TRUE(Paint(Raster(0), VMRect(4, 4, 8, 8), 0xFF00FF00u));
    // The layer index -1 ends up at layer 0 here, and an empty rectangle without pixel data stands
    // for a layer that had no content.
    SetImageDocumentHistoryProc record(&doc(), -1, -1, VMRect(), nullptr, false);
    HistoryApplyContext context(true);
    EXPECT_TRUE(record.Apply(&context, 1));
    // No blocks may remain at all; a layer filled with transparent pixels would not pass.
    EXPECT_EQ(0, Raster(0)->GetBlockCount());
    EXPECT_TRUE(SameRect(VMRect(0, 0, 32, 24), context.dirtyRect));
}

TEST_F(DocumentRecords, PixelSnapshotOfAMissingLayerFailsItsStep)
{
    SetImageDocumentHistoryProc record(&doc(), 5, -1, VMRect(0, 0, 2, 2), nullptr, false);
    HistoryApplyContext context(true);
    EXPECT_FALSE(record.Apply(&context, 1));
}

// The counts follow each holder in turn. The record's reference makes 1, the swap adds the
// document's for 2, and deleting the record leaves 1. The replaced layer would lose its last
// reference in the swap, which is why the test acquires one of its own.
TEST_F(DocumentRecords, LayerReplacementSwapsTheObjectAndItsReferences)
{
    LayerObjectDraw* replacement = new LayerObjectDraw(&doc(), "old", 32, 24);
    ASSERT_TRUE(Paint(replacement, VMRect(0, 0, 4, 4), 0xFF0000FFu));
    SetLayerDocumentHistoryProc* record = new SetLayerDocumentHistoryProc(&doc(), 0, replacement);
    EXPECT_EQ(1, replacement->GetRefCount());
    LayerObject* current = doc().layers[0];
    current->Acquire();  // keep it to look at after the swap
    HistoryApplyContext context(true);
    EXPECT_TRUE(record->Apply(&context, 1));
    EXPECT_EQ(replacement, doc().layers[0]);
    EXPECT_EQ(2, replacement->GetRefCount());
    EXPECT_EQ(1, current->GetRefCount());
    EXPECT_TRUE(context.recompositeAll);
    current->Release();
    delete record;
    EXPECT_EQ(1, replacement->GetRefCount());
    // An index beyond the list fails.
    SetLayerDocumentHistoryProc beyond(&doc(), 4, replacement);
    // The replacement is valid here, so it is the index alone that makes the record fail.
    EXPECT_FALSE(beyond.Apply(&context, 1));
}

TEST_F(DocumentRecords, LayerReplacementUndoneAndRedoneThroughTheHistory)
{
    LayerObject* before = doc().layers[0];
    LayerObjectDraw* after = new LayerObjectDraw(&doc(), "after", 32, 24);
    ASSERT_TRUE(Paint(after, VMRect(0, 0, 32, 24), 0xFF00FF00u));
    // Both records are built before the layer is replaced. The undo record's reference keeps the
    // old layer alive once the document lets go of it; built afterwards, it could be handed a
    // destroyed object.
    TQHistoryData* step = new TQHistoryData(new SetLayerDocumentHistoryProc(&doc(), 0, before),
                                            new SetLayerDocumentHistoryProc(&doc(), 0, after));
    doc().ReplaceLayerObject(after, 0);
    doc().PushHistory(step, true);
    EXPECT_TRUE(doc().Undo());
    EXPECT_EQ(before, doc().layers[0]);
    // Unlike the direct Apply calls, Undo and Redo also recomposite, so the visible pixel can be
    // checked: the white canvas after undo, green after redo.
    EXPECT_EQ(0xFFFFFFFFu, CompositeAt(5, 5));
    EXPECT_TRUE(doc().Redo(false));
    EXPECT_EQ(after, doc().layers[0]);
    EXPECT_EQ(0xFF00FF00u, CompositeAt(5, 5));
}

TEST_F(DocumentRecords, CanvasBufferRecordPutsTheOtherBufferBack)
{
    ImageBuffer* old = doc().imageBuffer;
    // The record must take its reference before SetImageBuffer replaces the buffer, since the
    // document's own reference ends there.
    SetBufferDocumentHistoryProc* record = new SetBufferDocumentHistoryProc(&doc(), old);
    ImageBuffer* larger = new ImageBuffer;
    ASSERT_TRUE(larger->Allocate(40, 30));
    doc().SetImageBuffer(larger, false);
    EXPECT_EQ(40, doc().width);
    HistoryApplyContext context(true);
    EXPECT_TRUE(record->Apply(&context, 1));
    EXPECT_EQ(old, doc().imageBuffer);
    // Width and height are expected to follow the buffer back from 40 by 30, as a size that
    // disagreed with the buffer would make later pixel access go wrong.
    EXPECT_EQ(32, doc().width);
    EXPECT_EQ(24, doc().height);
    EXPECT_TRUE(context.recompositeAll);
    delete record;
    EXPECT_EQ(1, doc().imageBuffer->GetRefCount());
}

TEST_F(DocumentRecords, SelectionRecordRestoresTheMaskAndReportsBothOutlines)
{
    // The selection now: (20, 2)..(25, 5); the record holds (2, 3)..(5, 6).
    std::vector<uint8_t> now(6 * 4, 255);
    doc().SetSelectionMask(now.data(), VMRect(20, 2, 26, 6), false);
    ASSERT_EQ(24, doc().selectionCount);
    // The record keeps this block and the test does not free it, so it comes from the main heap
    // and not from a vector like the mask above.
    uint8_t* old = static_cast<uint8_t*>(GetMainHeap()->Alloc(4 * 4));
    memset(old, 255, 16);
    old[0] = 0;  // (2, 3) not selected
    RestoreSelectDocumentHistoryProc record(&doc(), false, VMRect(2, 3, 6, 7), old);
    EXPECT_TRUE(record.IsMeaningful());
    HistoryApplyContext context(true);
    // Setting the first selection may already have sent button states. Clearing them makes the
    // checks for -1 at the end prove that Apply sent its own.
    shell.ClearRecords();
    EXPECT_TRUE(record.Apply(&context, 1));
    EXPECT_EQ(15, doc().selectionCount);
    // The stored bounds are inclusive, unlike the exclusive rectangle given to the record: (2, 3,
    // 6, 7) becomes (2, 3, 5, 6). An outline area goes one pixel out at left and top and two at
    // right and bottom, so these bounds give (1, 2, 7, 8).
    EXPECT_TRUE(SameRect(VMRect(2, 3, 5, 6), doc().selectionBounds));
    // The mask is as wide as the canvas and indexed by y * 32 + x. The three checks cover the hole
    // in the restored mask, its selected neighbour, and a pixel of the former selection that must
    // be gone.
    EXPECT_EQ(0, doc().selectionMask[3 * 32 + 2]);
    EXPECT_EQ(255, doc().selectionMask[3 * 32 + 3]);
    EXPECT_EQ(0, doc().selectionMask[2 * 32 + 20]);
    // The old outline area (19, 1, 27, 7) and the new one (1, 2, 7, 8).
    EXPECT_TRUE(SameRect(VMRect(1, 1, 27, 8), context.dirtyRect));
    EXPECT_TRUE(context.fullRedraw);
    EXPECT_NE(-1, shell.LastState(kCommandCut));
    EXPECT_NE(-1, shell.LastState(kCommandCopy));
    EXPECT_NE(-1, shell.LastState(kCommandPaste));
}

TEST_F(DocumentRecords, ClearingSelectionRecordAndAnEmptyOne)
{
    std::vector<uint8_t> now(4, 255);
    doc().SetSelectionMask(now.data(), VMRect(0, 0, 2, 2), false);
    // The clear flag makes a missing mask legitimate. The second record below has neither flag nor
    // mask, so it describes no selection and fails.
    RestoreSelectDocumentHistoryProc clear(&doc(), true, VMRect(0, 0, 32, 24), nullptr);
    HistoryApplyContext context(true);
    EXPECT_TRUE(clear.Apply(&context, 1));
    EXPECT_EQ(0, doc().selectionCount);
    EXPECT_EQ(0, doc().selectionMask[0]);
    RestoreSelectDocumentHistoryProc nothing(&doc(), false, VMRect(0, 0, 2, 2), nullptr);
    EXPECT_FALSE(nothing.IsMeaningful());
    EXPECT_FALSE(nothing.Apply(&context, 1));
}

TEST_F(DocumentRecords, LassoReplayWithoutPointsStopsItsStep)
{
    doc().toolInProgress = kToolLasso;
    SelectDocumentHistoryProc* lasso = new SelectDocumentHistoryProc(&doc(), TabletStatus(), nullptr);
    // Undo and Redo refuse to run while a tool is in progress, so the document has to be idle
    // again before the step is tried.
    doc().toolInProgress = kToolIdle;
    EXPECT_FALSE(lasso->IsMeaningful());
    std::vector<std::string> order;
    // The step has no undo record, so Undo succeeds with nothing to apply and the failure can only
    // come from the lasso on redo.
    TQHistoryData* step = new TQHistoryData(nullptr, lasso);
    doc().PushHistory(step, false);
    ASSERT_TRUE(doc().Undo());
    EXPECT_FALSE(doc().Redo(false));
    // A position of 1 means one step is still undone: the failed redo did not move it.
    EXPECT_EQ(1, doc().history.position);
    // A rectangle replay is meaningful.
    doc().toolInProgress = kToolSelectRectangle;
    // Only the tool differs from the lasso record above. A rectangle can do without a point list,
    // a lasso cannot.
    SelectDocumentHistoryProc rectangle(&doc(), TabletStatus(), nullptr);
    doc().toolInProgress = kToolIdle;
    EXPECT_TRUE(rectangle.IsMeaningful());
}

TEST_F(DocumentRecords, PivotRecordNeedsItsLayer)
{
    SetPivotDocumentHistoryProc present(&doc(), 0, -1, 1, 3.5f, 4.5f);
    SetPivotDocumentHistoryProc missing(&doc(), 3, -1, 1, 3.5f, 4.5f);
    HistoryApplyContext context(true);
    EXPECT_TRUE(present.Apply(&context, 1));
    EXPECT_FALSE(missing.Apply(&context, 1));
}

TEST_F(DocumentRecords, RecordsWithoutDocumentDoNothing)
{
    HistoryApplyContext context(true);
    SetImageDocumentHistoryProc image(nullptr, 0, -1, VMRect(0, 0, 2, 2), nullptr, false);
    SetLayerDocumentHistoryProc layer(nullptr, 0, nullptr);
    RestoreSelectDocumentHistoryProc select(nullptr, false, VMRect(), nullptr);
    DrawBrushDocumentHistoryProc brush(nullptr, TabletStatus(), nullptr);
    EXPECT_TRUE(image.Apply(&context, 1));
    EXPECT_TRUE(layer.Apply(&context, 1));
    // This record also has neither clear flag nor mask, yet it returns true, so the missing
    // document is what decides here.
    EXPECT_TRUE(select.Apply(&context, 1));
    EXPECT_TRUE(brush.Apply(&context, 1));
    EXPECT_TRUE(context.dirtyRect.IsEmpty());
}

// ---------------------------------------------------------------------------
// The replay of a brush stroke

TabletStatus Event(float x, float y, float pressure)
{
    TabletStatus e;
    // The integer position drops any fraction, while x and y keep it for the stroke code.
    e.position = VMPoint(static_cast<int32_t>(x), static_cast<int32_t>(y));
    e.x = x;
    e.y = y;
    e.pressure = pressure;
    return e;
}

TEST_F(DocumentRecords, BrushReplayDrawsTheRecordedStrokeAgain)
{
    BrushTip tip;
    tip.size = 5.0f;
    tip.interval = 0.2f;
    tip.buildUp = false;
    ASSERT_TRUE(tip.CreateRoundMask(5, 20));
    shell.brushTip = &tip;

    // The stroke as the release recorded it.
    std::vector<TabletStatus> events = {Event(4, 4, 1.0f), Event(9, 6, 0.8f), Event(15, 11, 0.6f),
                                        Event(22, 12, 1.0f)};
    TQHeapArray<TabletStatus>* points = new TQHeapArray<TabletStatus>(GetMainHeap());
    for (const TabletStatus& e : events) ASSERT_GE(points->Add(e), 0);
    doc().toolInProgress = kToolBrush;
    doc().dragStart = events[0];
    doc().dragLayer = 0;
    doc().stroke.strokeSeed = 0xBEEF1234u;
    doc().stroke.drawColor = 0x00336699u;
    doc().stroke.tool = kToolBrush;
    // The record takes tool, seed and colour from the document at this moment, so the assignments
    // above must come first. It also takes over the point list, which the test never frees.
    DrawBrushDocumentHistoryProc* record = new DrawBrushDocumentHistoryProc(&doc(), events.back(), points);
    doc().toolInProgress = kToolIdle;
    EXPECT_EQ(kToolBrush, record->tool);
    EXPECT_EQ(0xBEEF1234u, record->strokeSeed);

    // The same stroke drawn directly from the same start.
    doc().BindStrokeState();
    ASSERT_TRUE(doc().stroke.strokeTip.CopyFrom(tip));
    // The seed has to be the recorded one, or any random variation in the dabs would differ
    // between the two drawings.
    BeginStroke(doc().stroke, events[0], 0xBEEF1234u);
    DrawStrokeEvents(doc().stroke, events.data(), static_cast<int32_t>(events.size()), true);
    const size_t bytes = static_cast<size_t>(32) * 24 * sizeof(TQColor64);
    std::vector<uint8_t> direct(bytes);
    // The replay draws into the same work buffer, so the reference result is copied out before the
    // buffer is cleared.
    memcpy(direct.data(), doc().workBuffer, bytes);
    const VMRect area = doc().stroke.workArea;
    // With an empty area both buffers could be blank and the comparison below would prove nothing.
    ASSERT_FALSE(area.IsEmpty());
    memset(doc().workBuffer, 0, bytes);

    // The replay puts the recorded state back and draws the same dabs.
    doc().stroke.drawColor = 0;
    // Colour and seed are set to wrong values on purpose, so that matching pixels can only come
    // from the state held in the record.
    doc().stroke.strokeSeed = 1;
    HistoryApplyContext context(false);
    EXPECT_TRUE(record->Apply(&context, 1));
    EXPECT_EQ(0, memcmp(direct.data(), doc().workBuffer, bytes));
    EXPECT_EQ(kToolIdle, doc().toolInProgress);
    EXPECT_EQ(0x00336699u, doc().stroke.drawColor);
    EXPECT_EQ(0xBEEF1234u, shell.random);
    EXPECT_TRUE(SameRect(area, doc().stroke.workArea));
    delete record;
}

TEST_F(DocumentRecords, RedrawReplaysWithTheCurrentColours)
{
    doc().toolInProgress = kToolBrush;
    doc().stroke.drawColor = 0x00112233u;
    DrawBrushDocumentHistoryProc record(&doc(), TabletStatus(), nullptr);
    doc().toolInProgress = kToolIdle;
    shell.activeColor = 0xFFA0B0C0u;
    shell.otherColor = 0xFF010203u;
    TQHistoryData target;
    HistoryApplyContext context(false);
    // A replay target is what turns the replay into a redraw. Without one, as in the test above,
    // the recorded colour is used.
    context.replayTarget = &target;
    EXPECT_TRUE(record.Apply(&context, 1));
    // The top byte of the shell colour is dropped, so 0xFFA0B0C0 becomes 0x00A0B0C0, and the
    // recorded 0x00112233 is ignored.
    EXPECT_EQ(0x00A0B0C0u, doc().stroke.drawColor);
    EXPECT_EQ(0x00010203u, doc().stroke.backColor);
    // The target belongs to the caller and here lives on the stack, so the record must not hold on
    // to it after Apply.
    EXPECT_EQ(nullptr, record.replayTarget);
}

} // namespace
