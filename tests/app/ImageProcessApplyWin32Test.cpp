// The image process runner and the document's application of a process,
// on windowless documents: a scripted process shows the calling order, the
// result mapping, previews, cancels and the checks of what a process may
// answer; the built-in processes run through the runner with scripted
// dialog answers and are undone pixel for pixel.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/processes/ImageProcess.h"
#include "app/processes/ProcessOptionsWin32.h"
#include "app/processes/ProcessRunner.h"
#include "core/TQHistory.h"
#include "document/LayerObjectDraw.h"
#include "raster/pixels/TQPixelKernels.h"
#include "tests/docwindow/DocumentFixtureWin32.h"

namespace {

using docwindowtest::WindowlessDocument;

// Stands in for the program around the runner: it logs the calls that bracket a run and hands out
// two colours the test can set, so a test can check that both reached Prepare.
class FakeRunnerHost : public ProcessRunnerHost {
public:
    void BeginProcessRun() override { calls.push_back("begin"); }
    void EndProcessRun() override { calls.push_back("end"); }
    void GetProcessColours(uint32_t& a, uint32_t& o) override
    {
        a = active;
        o = other;
    }
    // The runner gives the document away here, so the fake must delete it or it would leak.
    int32_t AddProcessedDocument(DocumentWindow* document) override
    {
        delete document;
        return 0;
    }
    CommandProcess* FindProcess(int32_t) override { return nullptr; }

    std::vector<std::string> calls;
    uint32_t active = 0;
    uint32_t other = 0;
};

// A process that follows a script: its answers are fields, its calls are
// logged. Each layer's pixels are painted in the colour of the current
// setting over the layer's source rectangle.
class ScriptedProcess : public ImageProcess {
public:
    ScriptedProcess() : ImageProcess(39990) {}
    CommandProcess* Clone() override { return nullptr; }
    void GetName(TQString& name) override { name = TQString("script"); }
    bool IsSizeChange() override { return true; }
    int32_t GetPhaseCount() override
    {
        log.push_back("phases");
        return phases;
    }
    // Keeps the arguments in call order in one signed vector, which is why the two colours are
    // cast. The base class is still called so that its own state is set up, but its answer is
    // dropped in favour of prepareAnswer.
    int32_t Prepare(int32_t w, int32_t h, int32_t count, int32_t current, int32_t sub, uint32_t a, uint32_t o,
                    int32_t flag) override
    {
        log.push_back("prepare");
        prepared = {w, h, count, current, sub, static_cast<int32_t>(a), static_cast<int32_t>(o), flag};
        ImageProcess::Prepare(w, h, count, current, sub, a, o, flag);
        return prepareAnswer;
    }
    // Plays the user at the dialog: one apply for each preview, then either a cancel (-1) or a
    // last apply with finalColour, whose answer becomes 1 or 0. The apply callback runs the phases
    // and layers before it returns.
    int32_t ShowDialog(ProcessApplyCallback apply) override
    {
        log.push_back("dialog");
        for (int32_t k = 0; k < previews; ++k) {
            // Each preview gets its own colour (0xFF000010, 0xFF000011 and so on), different from
            // the default finalColour, so a preview left in the document shows up in a pixel
            // check.
            colour = 0xFF000010u + static_cast<uint32_t>(k);
            applyAnswers.push_back(apply());
        }
        // Cancelling comes before the last apply, so whatever the previews did is all there is to
        // take back.
        if (cancel) return -1;
        colour = finalColour;
        const bool ok = apply();
        applyAnswers.push_back(ok);
        return ok ? 1 : 0;
    }
    // The size comes in through the two pointers and goes out the same way, so leaving them alone
    // keeps the canvas size. The final values are remembered because ProcessLayer gets no size of
    // its own and has to paint into a buffer of these dimensions.
    int32_t RunPhase(int32_t phase, int32_t* w, int32_t* h, const TQColor64*, const uint8_t* mask, const VMRect*,
                     int32_t* readOnly) override
    {
        log.push_back("phase" + std::to_string(phase));
        sawMask = mask != nullptr;
        if (setSize) {
            *w = newWidth;
            *h = newHeight;
        }
        outWidth = *w;
        outHeight = *h;
        // Phases count from 0, so the default readOnlyPhase of -1 matches none and each phase may
        // write.
        if (readOnlyPhase == phase) *readOnly = 1;
        return phaseAnswer;
    }
    bool ProcessLayer(int32_t phase, int32_t layer, int32_t sub, int32_t, TQColor64* destination, VMRect* rect,
                      const TQColor64*, const VMRect* sourceRect, bool, int32_t* action, int32_t* visible,
                      int32_t* blend, int32_t* opacity, int32_t* mask, char* name) override
    {
        log.push_back("layer" + std::to_string(layer));
        // A hook replaces the painting altogether: the destination and its rectangle are left
        // untouched, and only the hook's own answers reach the document.
        if (layerHook) return layerHook(phase, layer, action, opacity, name);
        (void)sub;
        (void)visible;
        (void)blend;
        (void)mask;
        // Without a source rectangle there is nothing to paint, and the layer is still accepted.
        if (!sourceRect) return true;
        // The source rectangle is in the old canvas size, while the destination has the new one.
        // With a 16 pixel wide source and a new width of 10, right is cut from 16 to 10; without
        // the cut the fill would run past the row.
        VMRect r = *sourceRect;
        if (r.right > outWidth) r.right = outWidth;
        if (r.bottom > outHeight) r.bottom = outHeight;
        FillPixelRect(destination, outWidth, outHeight, colour, r.left, r.top, r.right, r.bottom);
        *rect = r;
        return true;
    }
    bool AdjustLocate(int32_t, int32_t, int32_t, double*, double*) override { return true; }
    bool Dispose() override
    {
        log.push_back("dispose");
        return true;
    }

    std::vector<std::string> log;
    // Prepare's arguments in their order: width, height, layer count, current layer, sub, the two
    // colours and the flag.
    std::vector<int32_t> prepared;
    // One entry for each apply call, previews included, so its length also tells how often the
    // document was asked.
    std::vector<bool> applyAnswers;
    int32_t phases = 1;
    // 1 lets the run go on; with -1 or 0 the run ends with -1.
    int32_t prepareAnswer = 1;
    int32_t previews = 0;
    bool cancel = false;
    uint32_t colour = 0;
    uint32_t finalColour = 0xFF00FF00u;
    // 1 goes on to the layers; 0 cancels the application.
    int32_t phaseAnswer = 1;
    bool setSize = false;  // else the size stays
    int32_t newWidth = 0;
    int32_t newHeight = 0;
    int32_t readOnlyPhase = -1;
    int32_t outWidth = 0;
    int32_t outHeight = 0;
    bool sawMask = false;
    // Gets phase, layer, action, opacity and name; false refuses the layer. An empty function
    // means the scripted painting.
    std::function<bool(int32_t, int32_t, int32_t*, int32_t*, char*)> layerHook;
};

// Every layer's pixels and the canvas size.
struct Snapshot {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::string> names;
    std::vector<std::vector<uint32_t>> layers;

    // Opacity, visibility, blend mode and the current layer are not compared, so equal snapshots
    // say nothing about those.
    bool operator==(const Snapshot& o) const
    {
        return width == o.width && height == o.height && names == o.names && layers == o.layers;
    }
};

// The hook function has no state of its own, so the current test's answer is kept here. While it
// is empty the dialog is answered with false; TearDown empties it so that no answer reaches the
// next test.
std::function<bool(ImageProcess*)> dialogAnswer;

bool AnswerDialog(ImageProcess* process)
{
    return dialogAnswer ? dialogAnswer(process) : false;
}

// Makes its own runner the current one for the length of a test. The dialog hook stands in for the
// built-in processes' dialogs; ScriptedProcess overrides ShowDialog and does not need it.
class ImageProcessApply : public WindowlessDocument {
protected:
    void SetUp() override
    {
        WindowlessDocument::SetUp();
        runner.reset(new ProcessRunner(&host));
        previousRunner = GetProcessRunner();
        SetProcessRunner(runner.get());
        SetImageProcessDialogHook(AnswerDialog);
    }
    void TearDown() override
    {
        SetImageProcessDialogHook(nullptr);
        dialogAnswer = nullptr;
        // The earlier runner goes back first, so the global pointer does not point at a deleted
        // one, not even for a moment.
        SetProcessRunner(previousRunner);
        runner.reset();
        WindowlessDocument::TearDown();
    }

    // Two raster layers: a red block on the top one, a translucent blue
    // band on the bottom one (the first layer of the new document).
    void MakePaintedDocument(int32_t w, int32_t h)
    {
        // The fatal assertions leave a function by a plain return, so this helper has to be void,
        // and a failure here ends the helper and not the calling test.
        ASSERT_TRUE(MakeCanvas(w, h, 0xFFFFFFFFu, true));
        LayerObjectDraw* top = AddLayer(0, "top");
        // On a 16 x 12 canvas this is x 4 to 7 and y 3 to 6, as right and bottom are exclusive.
        // The tests probe (5, 4) inside it.
        ASSERT_TRUE(Paint(top, VMRect(w / 4, h / 4, w / 2, h / 2 + 1), 0xFFFF0000u));
        // Rows h - 3 and h - 2 only, so 9 and 10 of 12. The lowest row stays free, which makes the
        // picture differ from its vertical mirror image.
        ASSERT_TRUE(Paint(Raster(1), VMRect(0, h - 3, w, h - 1), 0x800000FFu));
        doc().currentLayer = 0;
    }

    // Reads each layer by itself over the whole canvas and not the merged picture, so a change in
    // a covered layer is found too.
    Snapshot Take()
    {
        Snapshot s;
        s.width = doc().width;
        s.height = doc().height;
        const VMRect whole(0, 0, s.width, s.height);
        std::vector<TQColor64> pixels(static_cast<size_t>(s.width) * s.height);
        for (int32_t i = 0; i < doc().layers.GetCount(); ++i) {
            LayerObject* layer = doc().layers[i];
            // The buffer is shared by all layers; without clearing, pixels of the layer before
            // could remain where this one copies nothing.
            memset(pixels.data(), 0, pixels.size() * sizeof(TQColor64));
            layer->CopyToPixels(pixels.data(), whole, &whole);
            std::vector<uint32_t> argb;
            // The comparison is made in 32-bit ARGB, so a difference that the conversion from 64
            // bits drops is not seen.
            for (const TQColor64& p : pixels) argb.push_back(Color64ToArgb32(p));
            s.layers.push_back(argb);
            const TQString name = layer->GetName();
            s.names.push_back(name.data ? std::string(name.data, name.length) : std::string());
        }
        return s;
    }

    uint32_t PixelOf(int32_t layer, int32_t x, int32_t y)
    {
        TQColor64 p = {};
        const VMRect at(x, y, x + 1, y + 1);
        doc().layers[layer]->CopyToPixels(&p, at, &at);
        return Color64ToArgb32(p);
    }

    // Undone steps are counted too: after one run and one Undo this is still 1.
    int32_t Steps() { return doc().history.steps.GetCount(); }

    // Declared before the runner, which holds its address, so that it is destroyed after the
    // runner.
    FakeRunnerHost host;
    std::unique_ptr<ProcessRunner> runner;
    ProcessRunner* previousRunner = nullptr;
};

// ---- the runner -------------------------------------------------------------

TEST_F(ImageProcessApply, RunnerCallsInOrderAndClearsItsState)
{
    MakePaintedDocument(16, 12);
    host.active = 0xFF112233u;
    host.other = 0xFF445566u;
    ScriptedProcess p;
    EXPECT_EQ(0, runner->RunImageProcess(&doc(), &p));
    // Prepare comes before the dialog, and the phases run inside the dialog's apply. The two
    // layers are offered from the top, index 0, downwards, and Dispose closes the run.
    const std::vector<std::string> expected = {"prepare", "dialog", "phases", "phase0", "layer0", "layer1", "dispose"};
    EXPECT_EQ(expected, p.log);
    const std::vector<int32_t> prepared = {16, 12, 2, 0, -1, static_cast<int32_t>(0xFF112233u),
                                           static_cast<int32_t>(0xFF445566u), 1};
    EXPECT_EQ(prepared, p.prepared);
    EXPECT_EQ((std::vector<std::string>{"begin", "end"}), host.calls);
    // The runner must not keep pointers to a process and a document that the caller owns and may
    // delete after the run.
    EXPECT_EQ(nullptr, runner->GetRunningImageProcess());
    EXPECT_EQ(nullptr, runner->GetProcessedDocument());
    EXPECT_EQ(1, Steps());
    EXPECT_EQ(0xFF00FF00u, PixelOf(0, 5, 4));
    // Outside a run the callback does nothing.
    EXPECT_FALSE(ProcessRunner::ApplyRunningImageProcess());
}

TEST_F(ImageProcessApply, RunnerRefusals)
{
    MakePaintedDocument(16, 12);
    // A pointer drag in progress: nothing of the process is called.
    ScriptedProcess busy;
    // The refusal comes before the host is told of a run, so not even the begin and end pair is
    // logged.
    doc().dragKind = 1;
    EXPECT_EQ(-1, runner->RunImageProcess(&doc(), &busy));
    EXPECT_TRUE(busy.log.empty());
    EXPECT_TRUE(host.calls.empty());
    doc().dragKind = 0;
    // Prepare refusing: no dialog, Dispose still.
    ScriptedProcess refused;
    refused.prepareAnswer = -1;
    EXPECT_EQ(-1, runner->RunImageProcess(&doc(), &refused));
    EXPECT_EQ((std::vector<std::string>{"prepare", "dispose"}), refused.log);
    // Prepare answering 0: a result of this run, not a stale one.
    ScriptedProcess failing;
    // This run only serves to leave 9 behind as the last result. If the next run, which never
    // reaches an apply, handed on the old value, it would answer 9 instead of -1.
    failing.setSize = true;
    failing.newWidth = 5121;
    failing.newHeight = 10;
    EXPECT_EQ(9, runner->RunImageProcess(&doc(), &failing));
    ScriptedProcess zero;
    zero.prepareAnswer = 0;
    EXPECT_EQ(-1, runner->RunImageProcess(&doc(), &zero));
    EXPECT_EQ(0, Steps());
    // The batch form of a null document is carried out without a call.
    ScriptedProcess batch;
    EXPECT_TRUE(runner->ExecuteImageInBatch(nullptr, &batch));
    EXPECT_TRUE(batch.log.empty());
}

TEST_F(ImageProcessApply, ACancelledApplyIsNotCountedAsApplied)
{
    MakePaintedDocument(16, 12);
    const Snapshot before = Take();
    // The phase cancels: the document answers -1, the callback false, and
    // the run ends as done without a message.
    ScriptedProcess p;
    p.phaseAnswer = 0;
    EXPECT_EQ(-1, runner->RunImageProcess(&doc(), &p));
    // The single entry is the last apply of the dialog, which then answers 0; the run's result is
    // the document's -1 all the same.
    EXPECT_EQ(std::vector<bool>{false}, p.applyAnswers);
    EXPECT_EQ(-1, runner->GetLastApplyResult());
    EXPECT_TRUE(before == Take());
    EXPECT_EQ(0, Steps());
    // A layer refused by the process: the same.
    ScriptedProcess q;
    // Layer 0 is accepted and layer 1 refused, so the application is given up halfway and has to
    // leave both layers as they were.
    q.layerHook = [](int32_t, int32_t layer, int32_t*, int32_t*, char*) { return layer == 0; };
    EXPECT_EQ(-1, runner->RunImageProcess(&doc(), &q));
    EXPECT_EQ(std::vector<bool>{false}, q.applyAnswers);
    EXPECT_TRUE(before == Take());
    EXPECT_EQ(0, Steps());
}

TEST_F(ImageProcessApply, PreviewsThenOkMakeOneStepCancelLeavesTheDocument)
{
    MakePaintedDocument(16, 12);
    const Snapshot before = Take();
    ScriptedProcess p;
    p.previews = 3;
    EXPECT_EQ(0, runner->RunImageProcess(&doc(), &p));
    // Three previews and the final apply. Each starts from the original document, so the four
    // calls leave one step and not four.
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), p.applyAnswers);
    EXPECT_EQ(1, Steps());
    // Exactly one application shows: the last one's colour.
    EXPECT_EQ(0xFF00FF00u, PixelOf(0, 5, 4));
    // A point in the blue band of the lower layer, to show that the last application reached both
    // layers.
    EXPECT_EQ(0xFF00FF00u, PixelOf(1, 0, 10));
    const Snapshot after = Take();
    // One Undo has to lead back to the state before the first preview, not to the last preview.
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(before == Take());
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_TRUE(after == Take());

    // Cancelled after previews: nothing stays and no step is added.
    ASSERT_TRUE(doc().Undo());
    ScriptedProcess c;
    c.previews = 3;
    c.cancel = true;
    // The previews change the canvas to 20 x 9, so the cancel must bring back the size as well as
    // the pixels.
    c.setSize = true;
    c.newWidth = 20;
    c.newHeight = 9;
    EXPECT_EQ(-1, runner->RunImageProcess(&doc(), &c));
    EXPECT_TRUE(before == Take());
    EXPECT_EQ(16, doc().width);
    EXPECT_EQ(1, Steps());  // the earlier, undone step only
}

TEST_F(ImageProcessApply, CanvasSizeLimits)
{
    ASSERT_TRUE(MakeCanvas(8, 8));
    const Snapshot before = Take();
    struct Case {
        int32_t w, h, result;
    };
    // A side above 5120 answers 9, a side of zero or less 15. 5121 is the first value refused, and
    // the run after the loop takes 5120 as the last one allowed.
    const Case cases[] = {{5121, 8, 9}, {8, 5121, 9}, {0, 8, 15}, {8, 0, 15}, {-3, 8, 15}};
    for (const Case& c : cases) {
        ScriptedProcess p;
        p.setSize = true;
        p.newWidth = c.w;
        p.newHeight = c.h;
        EXPECT_EQ(c.result, runner->RunImageProcess(&doc(), &p)) << c.w << " x " << c.h;
        EXPECT_TRUE(before == Take());
        EXPECT_EQ(0, Steps());
    }
    ScriptedProcess largest;
    largest.setSize = true;
    largest.newWidth = 5120;
    largest.newHeight = 2;
    EXPECT_EQ(0, runner->RunImageProcess(&doc(), &largest));
    EXPECT_EQ(5120, doc().width);
    EXPECT_EQ(2, doc().height);
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(before == Take());
}

TEST_F(ImageProcessApply, ActionsOfTheLayerPass)
{
    MakePaintedDocument(16, 12);
    LayerObjectDraw* third = AddLayer(-1, "third");
    ASSERT_TRUE(Paint(third, VMRect(1, 1, 3, 3), 0xFF00FF00u));
    const Snapshot before = Take();

    // A process that keeps inserting layers is stopped (15) and nothing
    // stays.
    ScriptedProcess endless;
    // Action 2 inserts a layer each time it is asked, so the pass would never reach its end
    // without a limit.
    endless.layerHook = [](int32_t, int32_t, int32_t* action, int32_t*, char*) {
        *action = 2;
        return true;
    };
    EXPECT_EQ(15, runner->RunImageProcess(&doc(), &endless));
    EXPECT_TRUE(before == Take());
    EXPECT_EQ(0, Steps());

    // Removing the middle layer: the next layer is still offered (the
    // index does not advance).
    ScriptedProcess remove;
    remove.layerHook = [](int32_t, int32_t layer, int32_t* action, int32_t*, char*) {
        // Only the first offer of index 1 asks for the removal. The following layer moves up and
        // also comes as 1, so without the count it would be removed too.
        static int32_t calls = 0;
        if (layer == 1 && calls++ == 0) *action = 1;
        return true;
    };
    EXPECT_EQ(0, runner->RunImageProcess(&doc(), &remove));
    // The second layer1 is the third layer, which moved from index 2 to 1 when the middle one
    // went.
    EXPECT_EQ((std::vector<std::string>{"prepare", "dialog", "phases", "phase0", "layer0", "layer1", "layer1",
                                        "dispose"}),
              remove.log);
    ASSERT_EQ(2, doc().layers.GetCount());
    // This green is what the test painted on the third layer itself, as the hook paints nothing.
    // It proves that the right layer is left at index 1.
    EXPECT_EQ(0xFF00FF00u, PixelOf(1, 1, 1));
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(before == Take());

    // One insertion above the first layer, which comes again at 1; the
    // current layer stays the layer it was.
    ScriptedProcess insert;
    // The first offer of layer 0 asks for the insertion; the count keeps later calls from asking
    // again. The name written here goes to the new layer, as the check of layer 0 below shows.
    insert.layerHook = [](int32_t, int32_t layer, int32_t* action, int32_t*, char* name) {
        static int32_t calls = 0;
        if (layer == 0 && calls++ == 0) {
            *action = 2;
            strcpy(name, "added");
        }
        return true;
    };
    LayerObject* current = doc().layers[doc().currentLayer];
    EXPECT_EQ(0, runner->RunImageProcess(&doc(), &insert));
    ASSERT_EQ(4, doc().layers.GetCount());
    // Compared by pointer, because the index of the same layer moves from 0 to 1 with the
    // insertion.
    EXPECT_EQ(current, doc().layers[doc().currentLayer]);
    EXPECT_EQ(std::string("added"), std::string(doc().layers[0]->GetName().data));
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(before == Take());
}

TEST_F(ImageProcessApply, TheOnlyLayerIsReplacedNotRemoved)
{
    ASSERT_TRUE(MakeCanvas(8, 8, 0xFFFFFFFFu, true));
    ASSERT_TRUE(Paint(Raster(0), VMRect(2, 2, 4, 4), 0xFF0000FFu));
    ScriptedProcess p;
    p.layerHook = nullptr;
    // Asks for the removal of each layer and paints it as well, so the replacement has contents
    // that can be checked.
    struct RemoveAll : ScriptedProcess {
        bool ProcessLayer(int32_t phase, int32_t layer, int32_t sub, int32_t g, TQColor64* d, VMRect* r,
                          const TQColor64* s, const VMRect* sr, bool v, int32_t* action, int32_t* vis, int32_t* b,
                          int32_t* o, int32_t* m, char* n) override
        {
            *action = 1;
            return ScriptedProcess::ProcessLayer(phase, layer, sub, g, d, r, s, sr, v, action, vis, b, o, m, n);
        }
    } removeAll;
    EXPECT_EQ(0, runner->RunImageProcess(&doc(), &removeAll));
    // A document keeps at least one layer: the removal is carried out as a new layer holding the
    // painted pixels.
    ASSERT_EQ(1, doc().layers.GetCount());
    EXPECT_EQ(0xFF00FF00u, PixelOf(0, 2, 2));
}

TEST_F(ImageProcessApply, AReadOnlyPhaseMayNotChangeAnything)
{
    MakePaintedDocument(16, 12);
    const Snapshot before = Take();
    struct Case {
        const char* what;
        std::function<bool(int32_t, int32_t, int32_t*, int32_t*, char*)> hook;
        int32_t result;
    };
    // In a read-only phase a change of opacity, name or action ends the run with 15, even when the
    // value would be allowed elsewhere. A hook that changes nothing gives 0 and adds no step.
    const Case cases[] = {
        {"opacity", [](int32_t, int32_t, int32_t*, int32_t* opacity, char*) {
             *opacity = 50;
             return true;
         }, 15},
        {"name", [](int32_t, int32_t, int32_t*, int32_t*, char* name) {
             strcpy(name, "renamed");
             return true;
         }, 15},
        {"action", [](int32_t, int32_t, int32_t* action, int32_t*, char*) {
             *action = 2;
             return true;
         }, 15},
        {"nothing", [](int32_t, int32_t, int32_t*, int32_t*, char*) { return true; }, 0},
    };
    for (const Case& c : cases) {
        ScriptedProcess p;
        p.readOnlyPhase = 0;
        p.layerHook = c.hook;
        EXPECT_EQ(c.result, runner->RunImageProcess(&doc(), &p)) << c.what;
        EXPECT_TRUE(before == Take()) << c.what;
        EXPECT_EQ(0, Steps()) << c.what;
    }
    // Values out of range in any phase.
    const Case bad[] = {
        {"opacity 101", [](int32_t, int32_t, int32_t*, int32_t* opacity, char*) {
             *opacity = 101;
             return true;
         }, 15},
        {"action 3", [](int32_t, int32_t, int32_t* action, int32_t*, char*) {
             *action = 3;
             return true;
         }, 15},
        {"empty name", [](int32_t, int32_t, int32_t*, int32_t*, char* name) {
             name[0] = '\0';
             return true;
         }, 15},
    };
    // readOnlyPhase stays at -1 here, so it is the values themselves that are refused.
    for (const Case& c : bad) {
        ScriptedProcess p;
        p.layerHook = c.hook;
        EXPECT_EQ(c.result, runner->RunImageProcess(&doc(), &p)) << c.what;
        EXPECT_TRUE(before == Take()) << c.what;
    }
}

// ---- the built-in processes, undone pixel for pixel ---------------------------------

TEST_F(ImageProcessApply, EveryWholeImageProcessIsUndoneExactly)
{
    struct Case {
        const char* what;
        std::function<ImageProcess*()> make;
        std::function<bool(ImageProcess*)> answer;
        // The expected canvas size; a width of 0 leaves it unchecked, as for the rotation by 30
        // degrees.
        int32_t width, height;
    };
    const Case cases[] = {
        {"resize", [] { return new ResizeImageProcess(32939); },
         [](ImageProcess* p) {
             auto* r = static_cast<ResizeImageProcess*>(p);
             r->newWidth = 30;
             r->newHeight = 9;
             r->anchor = 4;
             return true;
         },
         30, 9},
        {"scale", [] { return new ScaleImageProcess(32946); },
         [](ImageProcess* p) {
             auto* s = static_cast<ScaleImageProcess*>(p);
             s->newWidth = 40;
             s->newHeight = 18;
             return true;
         },
         40, 18},
        {"rotate right", [] { return new RotateImageProcess(32959, 1); }, nullptr, 12, 20},
        {"rotate 30", [] { return new RotateImageProcess(32954, 0); },
         [](ImageProcess* p) {
             static_cast<RotateImageProcess*>(p)->angle = 30.0;
             return true;
         },
         0, 0},
        {"flip", [] { return new FlipImageProcess(32953, 1); }, nullptr, 20, 12},
        {"trim", [] { return new TrimImageProcess(32944); },
         [](ImageProcess* p) {
             auto* t = static_cast<TrimImageProcess*>(p);
             // The trim rectangle includes its right and bottom edge, unlike the painted ones: 12
             // - 3 + 1 = 10 wide and 10 - 2 + 1 = 9 high.
             t->trimRect = VMRect(3, 2, 12, 10);
             return true;
         },
         10, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh document, so the history, size and selection of the case before
        // cannot affect it.
        document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
        MakePaintedDocument(20, 12);
        doc().SelectAll(false);
        const bool hadSelection = doc().selectionCount > 0;
        const Snapshot before = Take();
        // The count is taken after SelectAll, so the check holds whether or not selecting adds a
        // step of its own.
        const int32_t stepsBefore = Steps();
        // The quarter turn and the flip have no answer. The hook would then say false, yet their
        // runs must still end with 0.
        dialogAnswer = c.answer;
        std::unique_ptr<ImageProcess> process(c.make());
        EXPECT_EQ(0, runner->RunImageProcess(&doc(), process.get()));
        if (c.width > 0) {
            EXPECT_EQ(c.width, doc().width);
            EXPECT_EQ(c.height, doc().height);
        }
        const Snapshot after = Take();
        // Without this a process that did nothing would pass the undo check below.
        EXPECT_FALSE(before == after);
        ASSERT_EQ(stepsBefore + 1, Steps());
        ASSERT_TRUE(doc().Undo());
        EXPECT_TRUE(before == Take());
        // A run that changes the width drops the selection; Undo has to bring it back, and Redo to
        // drop it again.
        if (hadSelection && before.width != after.width) {
            EXPECT_GT(doc().selectionCount, 0);
        }
        ASSERT_TRUE(doc().Redo(false));
        EXPECT_TRUE(after == Take());
        if (before.width != after.width) {
            EXPECT_EQ(0, doc().selectionCount);
        }
    }
}

TEST_F(ImageProcessApply, RotationByHalfTurnsAndFlipsComeBackExactly)
{
    MakePaintedDocument(21, 13);
    const Snapshot before = Take();
    // The second argument chooses the turn: 1 right, 2 left, 3 a half turn, while 0 takes the
    // angle from the dialog.
    RotateImageProcess right(32959, 1), left(32960, 2), half(32961, 3);
    FlipImageProcess horizontal(32952, 0);
    EXPECT_EQ(0, runner->RunImageProcess(&doc(), &right));
    EXPECT_EQ(13, doc().width);
    EXPECT_EQ(0, runner->RunImageProcess(&doc(), &left));
    EXPECT_TRUE(before == Take());
    // On 21 x 13 the half turn takes (x, y) to (20 - x, 12 - y). The horizontal flip turns the
    // first part back to x and the vertical one the second back to y.
    EXPECT_EQ(0, runner->RunImageProcess(&doc(), &half));
    EXPECT_EQ(0, runner->RunImageProcess(&doc(), &horizontal));
    FlipImageProcess vertical(32953, 1);
    EXPECT_EQ(0, runner->RunImageProcess(&doc(), &vertical));
    // A half turn is both flips.
    EXPECT_TRUE(before == Take());
    // A run adds its step even when the picture ends up as it was before: right, left, half and
    // two flips make five.
    EXPECT_EQ(5, Steps());
}

TEST_F(ImageProcessApply, BatchDocumentsKeepNoHistory)
{
    MakePaintedDocument(20, 12);
    MakeBackground();
    FlipImageProcess flip(32952, 0);
    EXPECT_TRUE(runner->ExecuteImageInBatch(&doc(), &flip));
    EXPECT_EQ(0, Steps());
    EXPECT_EQ(nullptr, doc().pendingImageStep);
    // The red block starts at x = 20 / 4 = 5. Mirrored in a width of 20 that column lands on 19 -
    // 5 = 14, and the row stays.
    EXPECT_EQ(0xFFFF0000u, PixelOf(0, 20 - 1 - 5, 3));
    // A cancelled batch step is not carried out.
    ScriptedProcess cancelled;
    cancelled.phaseAnswer = 0;
    EXPECT_FALSE(runner->ExecuteImageInBatch(&doc(), &cancelled));
}

// ---- options under a throw-away registry root --------------------------------------

TEST(ImageProcessRegistryTest, OptionsRoundTripAndRefuseOtherSizes)
{
    char root[96];
    // The process id in the key keeps test programs running at the same time out of each other's
    // options.
    wsprintfA(root, "Software\\tequo2-tests\\options-%lu", static_cast<unsigned long>(GetCurrentProcessId()));
    RegistryProcessOptionStore store(root);
    ProcessOptionStore* previous = GetProcessOptionStore();
    SetProcessOptionStore(&store);
    char key[160];
    wsprintfA(key, "%s\\Option\\Image\\Resize", root);
    HKEY opened = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &opened,
                                             nullptr));
    // Two bytes are not a dword: ignored.
    const uint16_t shortValue = 2;
    // Written past the store on purpose, under the key the resize process reads its anchor from,
    // so that a value of the wrong size is already there when the process is made.
    RegSetValueExA(opened, "Origin", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&shortValue), 2);
    RegCloseKey(opened);
    {
        // The blocks matter: the constructor reads the options and the destructor writes them, so
        // each process must be gone before the next one is made.
        ResizeImageProcess p(32939);
        EXPECT_EQ(4, p.anchor);
        p.anchor = 7;
    }
    {
        ResizeImageProcess p(32939);
        EXPECT_EQ(7, p.anchor);
        p.anchor = 9;  // written as is, refused when read
    }
    {
        ResizeImageProcess p(32939);
        // The stored 9 is out of range, so the default 4 comes back and not the last good value,
        // 7.
        EXPECT_EQ(4, p.anchor);
    }
    {
        RotateImageProcess p(32954, 0);
        p.angle = -12.75;
    }
    {
        RotateImageProcess p(32954, 0);
        // An exact comparison is right here, as -12.75 has an exact binary form and the store must
        // return the same value.
        EXPECT_DOUBLE_EQ(-12.75, p.angle);
    }
    // The store is a local object, so the global pointer has to be put back before it goes out of
    // scope.
    SetProcessOptionStore(previous);
    char base[96];
    wsprintfA(base, "Software\\tequo2-tests");
    HKEY parent = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, base, 0, KEY_ALL_ACCESS, &parent) == ERROR_SUCCESS) {
        // The text after the last backslash of root is this process's own key, options- and its
        // id. Only that tree is deleted, and the shared parent key stays for other runs.
        RegDeleteTreeA(parent, strrchr(root, '\\') + 1);
        RegCloseKey(parent);
    }
}

} // namespace
