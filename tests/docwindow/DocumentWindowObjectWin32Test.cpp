// The document object without a window: the title and the Save button,
// the close question, the main window's broadcasts (types 0 to 3), the
// timer's outline phase and the states sent at activation.
#include <gtest/gtest.h>

#include "DocumentInputSupportWin32.h"
#include "core/TQHistory.h"
#include "document/LayerObjectDraw.h"

using namespace docwindowtest;

namespace {

// A record that always succeeds.
class NoOpProc : public TQHistoryProc {
public:
    bool Apply(void*, int32_t) override { return true; }
};

TQHistoryData* NewStep()
{
    return new TQHistoryData(new NoOpProc(), new NoOpProc());
}

class DocumentObject : public WindowlessDocument {
protected:
    void SetUp() override
    {
        document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &input));
        document->toolSink = &sink;
    }
    void TearDown() override
    {
        canvas.Detach();
        WindowlessDocument::TearDown();
    }
    // n steps in the history, the newest first.
    void AddSteps(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(doc().history.Add(NewStep()));
    }
    LayerObjectDraw* PaintedLayer()
    {
        LayerObjectDraw* layer = AddLayer();
        EXPECT_TRUE(Paint(layer, VMRect(0, 0, doc().width, doc().height), 0xFF336699u));
        return layer;
    }

    InputShell input;
    RecordingToolSink sink;
    PlainCanvas canvas;
};

TEST_F(DocumentObject, SavingClearsTheMarkAndDisablesSave)
{
    doc().modified = true;
    doc().unsavedNew = true;
    doc().SetFilePath("C:\\img\\a.png");
    EXPECT_FALSE(doc().modified);
    EXPECT_FALSE(doc().unsavedNew);
    EXPECT_EQ("a.png", Text(doc().title));
    EXPECT_EQ("C:\\img\\a.png", Text(doc().filePath));
    EXPECT_EQ(0, input.LastState(kCommandSave));

    // A new document that was never saved keeps Save enabled although it
    // is not modified: the state activation sends.
    doc().unsavedNew = true;
    input.ClearRecords();
    doc().OnDocumentActivate(true, nullptr, false);
    EXPECT_EQ(1, input.LastState(kCommandSave));
    doc().unsavedNew = false;
    doc().OnDocumentActivate(true, nullptr, false);
    EXPECT_EQ(0, input.LastState(kCommandSave));
}

TEST_F(DocumentObject, ActivationSendsTheCommandStatesAndTheZoom)
{
    doc().zoomPercent = 300;
    doc().OnDocumentActivate(true, nullptr, false);
    const std::vector<int32_t> sent = input.SentCommands();
    const int32_t wanted[] = {kCommandSave, kCommandCut, kCommandCopy, kCommandPaste};
    for (int32_t id : wanted) EXPECT_NE(-1, input.LastState(id)) << id;
    ASSERT_FALSE(input.zoomShown.empty());
    EXPECT_EQ(300, input.zoomShown.back());
    // The pointer read-out is cleared.
    ASSERT_FALSE(input.pointer.empty());
    EXPECT_FALSE(input.pointer.back().hasPoint);
    EXPECT_FALSE(input.pointer.back().hasPixel);
    // The size read-out: the canvas of the active document.
    input.activeDocument = document.get();
    doc().width = 640;
    doc().height = 480;
    doc().OnDocumentActivate(true, nullptr, false);
    ASSERT_FALSE(input.sizeShown.empty());
    EXPECT_EQ(std::make_pair(640, 480), input.sizeShown.back());
}

TEST_F(DocumentObject, CloseQuestion)
{
    // Unchanged, also a new document never saved: no question.
    doc().unsavedNew = true;
    EXPECT_TRUE(doc().QueryDestroy());
    EXPECT_EQ(0, input.saveQuestions);

    // Modified: asked once; cancelled keeps the window.
    doc().modified = true;
    input.saveAnswer = false;
    EXPECT_FALSE(doc().QueryDestroy());
    EXPECT_EQ(1, input.saveQuestions);
    input.saveAnswer = true;
    EXPECT_TRUE(doc().QueryDestroy());
    EXPECT_EQ(2, input.saveQuestions);
}

TEST_F(DocumentObject, CloseDuringADragCancelsItFirst)
{
    canvas.Attach(doc(), 32, 32);
    doc().activationTick = GetTickCount() - 10000;
    doc().OnLButtonDown(nullptr, 0, MAKELPARAM(5, 5));
    ASSERT_NE(kToolIdle, doc().toolInProgress);
    EXPECT_TRUE(doc().QueryDestroy());
    ASSERT_EQ(2u, sink.log.entries.size());
    EXPECT_EQ(static_cast<UINT>(kCancelTool), sink.log.entries[1].message);

    // A drag that does not end keeps the window open.
    sink.startsDrag = true;
    doc().OnLButtonDown(nullptr, 0, MAKELPARAM(5, 5));
    class StuckSink : public RecordingToolSink {
    public:
        void CancelTool(DocumentWindow&, TabletStatus&) override {}
    } stuck;
    doc().toolSink = &stuck;
    EXPECT_FALSE(doc().QueryDestroy());
    doc().toolSink = &sink;
    doc().toolInProgress = kToolIdle;
    doc().dragKind = kDragNone;
}

TEST_F(DocumentObject, UndoLimitBroadcastTrims)
{
    AddSteps(5);
    input.undoLimit = 3;
    doc().HandleBroadcast(kBroadcastUndoLimit, 0);
    EXPECT_EQ(3, doc().history.maximum);
    EXPECT_EQ(3, doc().history.steps.GetCount());
    input.undoLimit = 0;  // a limit below 1 keeps one step
    doc().HandleBroadcast(kBroadcastUndoLimit, 0);
    EXPECT_EQ(1, doc().history.maximum);
    EXPECT_EQ(1, doc().history.steps.GetCount());
}

TEST_F(DocumentObject, DropOldestStep)
{
    // An empty history: nothing.
    doc().HandleBroadcast(kBroadcastDropOldestStep, 0);
    EXPECT_EQ(0, doc().history.steps.GetCount());

    AddSteps(3);
    TQHistoryData* newest = doc().history.steps[0];
    doc().history.position = 1;
    doc().HandleBroadcast(kBroadcastDropOldestStep, 0);
    EXPECT_EQ(2, doc().history.steps.GetCount());
    EXPECT_EQ(newest, doc().history.steps[0]);
    EXPECT_EQ(1, doc().history.position);

    // Every step undone: the position follows the count down.
    doc().history.position = 2;
    doc().HandleBroadcast(kBroadcastDropOldestStep, 0);
    EXPECT_EQ(1, doc().history.steps.GetCount());
    EXPECT_EQ(1, doc().history.position);
    doc().HandleBroadcast(kBroadcastDropOldestStep, 0);
    EXPECT_EQ(0, doc().history.steps.GetCount());
    EXPECT_EQ(0, doc().history.position);
}

TEST_F(DocumentObject, PageOutBroadcast)
{
    ScratchFolder base("pageout");
    input.workBase = base.path;
    doc().width = 32;
    doc().height = 32;
    LayerObjectDraw* a = PaintedLayer();
    LayerObjectDraw* b = PaintedLayer();
    LayerObjectDraw* c = PaintedLayer();
    doc().currentLayer = 1;
    input.activeDocument = document.get();

    // arg 0: sub-layers only; raster layers have none, nothing goes out.
    doc().HandleBroadcast(kBroadcastPageOut, 0);
    EXPECT_FALSE(doc().workFolder.IsEmpty());
    EXPECT_TRUE(ScratchFolder::IsFolder(Text(doc().workFolder)));
    EXPECT_FALSE(a->IsPagedOut());
    EXPECT_FALSE(b->IsPagedOut());
    EXPECT_FALSE(c->IsPagedOut());

    // arg 1: all but the active document's current layer.
    doc().HandleBroadcast(kBroadcastPageOut, 1);
    EXPECT_TRUE(a->IsPagedOut());
    EXPECT_FALSE(b->IsPagedOut());
    EXPECT_TRUE(c->IsPagedOut());

    // arg 2: all.
    doc().HandleBroadcast(kBroadcastPageOut, 2);
    EXPECT_TRUE(b->IsPagedOut());

    // Another document's current layer goes with arg 1.
    ASSERT_TRUE(b->PageIn(true));
    input.activeDocument = nullptr;
    doc().HandleBroadcast(kBroadcastPageOut, 1);
    EXPECT_TRUE(b->IsPagedOut());
    for (LayerObjectDraw* layer : {a, b, c}) layer->PageIn(true);
}

TEST_F(DocumentObject, BroadcastsWaitForTheStroke)
{
    ScratchFolder base("stroke");
    input.workBase = base.path;
    doc().width = 16;
    doc().height = 16;
    LayerObjectDraw* layer = PaintedLayer();
    // While the stroke worker works for this document.
    doc().strokeWorker = reinterpret_cast<ProcessThread*>(&input);
    doc().HandleBroadcast(kBroadcastRedraw, 0);
    EXPECT_TRUE(doc().recompositeAfterStroke);
    doc().HandleBroadcast(kBroadcastPageOut, 2);
    EXPECT_FALSE(layer->IsPagedOut());
    EXPECT_TRUE(doc().workFolder.IsEmpty());
    doc().strokeWorker = nullptr;
}

TEST_F(DocumentObject, TimerAdvancesTheOutlinePhaseWhileIdle)
{
    doc().TimerTick();
    EXPECT_EQ(0, doc().outlinePhase);  // no selection
    doc().selectionCount = 4;
    doc().selectionBounds = VMRect(0, 0, 1, 1);
    for (int32_t i = 1; i <= 9; ++i) {
        doc().TimerTick();
        EXPECT_EQ(i & 7, doc().outlinePhase);
    }
    doc().toolInProgress = kToolSelectRectangle;
    doc().TimerTick();
    EXPECT_EQ(1, doc().outlinePhase);
    doc().toolInProgress = kToolIdle;
}

} // namespace
