// The sub-layer commands on a path layer holding a path, a drawing and a
// text: every command applied, undone and redone equal (a table); the
// refusals; the coalescing of property changes; the merges compared pixel
// for pixel with what the layer showed before; and the lock, honoured by
// every command that changes a layer's pixels or paths (a table).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "PathDocumentSupportWin32.h"
#include "docwindow/DocumentClipboard.h"
#include "docwindow/exchange/ClipboardBlockData.h"
#include "docwindow/LayerProcessOperations.h"
#include "document/LayerObjectText.h"

using namespace docwindowtest;

namespace {

// What a sub-layer shows of itself.
struct SubLayerState {
    std::string name;
    int32_t kind;
    int32_t visible, opacity, blend, mask, protect, group;
    bool converted;
    bool operator==(const SubLayerState& o) const
    {
        return name == o.name && kind == o.kind && visible == o.visible && opacity == o.opacity &&
               blend == o.blend && mask == o.mask && protect == o.protect && group == o.group &&
               converted == o.converted;
    }
};

// The path layer as a whole: its sub-layers, the current one, its pixels.
struct PathLayerState {
    std::vector<SubLayerState> subs;
    int32_t current;
    std::vector<uint32_t> pixels;
    bool operator==(const PathLayerState& o) const
    {
        return subs == o.subs && current == o.current && pixels == o.pixels;
    }
};

// What differs between two states, for the failure message ("" when
// nothing does).
std::string Diff(const PathLayerState& a, const PathLayerState& b)
{
    std::string out;
    auto describe = [](const PathLayerState& s) {
        std::string t = "current " + std::to_string(s.current) + ":";
        for (const SubLayerState& x : s.subs) {
            t += " [" + x.name + " k" + std::to_string(x.kind) + " v" + std::to_string(x.visible) + " o" +
                 std::to_string(x.opacity) + " b" + std::to_string(x.blend) + " m" + std::to_string(x.mask) + " p" +
                 std::to_string(x.protect) + " g" + std::to_string(x.group) + (x.converted ? " converted" : "") +
                 "]";
        }
        return t;
    };
    if (!(a.subs == b.subs) || a.current != b.current) out += describe(a) + " / " + describe(b);
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        if (a.pixels[i] != b.pixels[i] && differing++ == 0) first = i;
    }
    if (differing) {
        char text[96];
        snprintf(text, sizeof text, " %zu pixels differ, first %zu: %08x / %08x", differing, first, a.pixels[first],
                 b.pixels[first]);
        out += text;
    }
    return out;
}

std::string NameText(LayerObject* layer)
{
    TQString name = layer->GetName();
    if (!name.NullTerminate() || !name.data) return std::string();
    return std::string(name.data);
}

uint32_t fakeTick = 100000;
uint32_t FakeTick()
{
    return fakeTick;
}

class DocumentSubLayerCommands : public PathDocumentTest {
protected:
    void SetUp() override
    {
        PathDocumentTest::SetUp();
        DocumentWindow::SetLayerTickClock(&FakeTick);
    }
    void TearDown() override
    {
        DocumentWindow::SetLayerTickClock(nullptr);
        PathDocumentTest::TearDown();
    }

    // 0: a red path across the top, 1: a blue drawing "描画2" (half
    // transparent over part of it), 2: an empty text "テキストレイヤー1",
    // 3: a green drawing "背景" at the bottom; sub-layer 1 current.
    void MakeMixedLayer()
    {
        FreshDocument();
        MakePathCanvas(48, 32);
        AddPath({TQVector2(4, 6), TQVector2(44, 6)}, false);
        LayerObjectDraw* blue = AddDrawing(VMRect(8, 2, 30, 20), 0xFF0000FFu);
        blue->SetNameText("描画2");
        Paint(blue, VMRect(8, 2, 14, 20), 0x800000FFu);
        LayerObjectText* text = new LayerObjectText(document.get(), "テキストレイヤー1", 48, 32);
        text->Acquire();
        PathLayer(0)->InsertSubLayer(2, text);
        text->Release();
        LayerObjectDraw* green = AddDrawing(VMRect(0, 10, 48, 32), 0xFF00FF00u);
        green->SetNameText("背景");
        ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
        ASSERT_EQ(0, doc().SelectSubLayer(0, 1, false, false, true, false, true));
    }
    // A new document object, for the loops that build several documents.
    void FreshDocument()
    {
        document.reset();
        shell.errors.clear();
        document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
    }
    PathLayerState State()
    {
        PathLayerState s;
        LayerObjectPath* layer = PathLayer(0);
        for (int32_t i = 0; i < layer->GetSubLayerCount(); ++i) {
            LayerObject* sub = layer->GetSubLayer(i);
            s.subs.push_back({NameText(sub), sub->GetKind(), sub->visible, sub->opacity, sub->blendMode,
                              sub->maskWithBelow, sub->protectOpacity, sub->GetGroupId(),
                              sub->IsPathObject(true) && !sub->IsPathObject(false)});
        }
        s.current = layer->GetCurrentSubLayer();
        s.pixels.assign(static_cast<size_t>(doc().width) * doc().height, 0);
        layer->CopyToArgb32(s.pixels.data(), VMRect(0, 0, doc().width, doc().height), nullptr, false);
        return s;
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (const SubLayerState& s : State().subs) out.push_back(s.name);
        return out;
    }
    void SelectRect(const VMRect& r)
    {
        DocumentWindow& d = doc();
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) d.selectionMask[y * d.width + x] = 255;
        d.selectionCount = (r.right - r.left) * (r.bottom - r.top);
        d.selectionBounds = VMRect(r.left, r.top, r.right - 1, r.bottom - 1);
    }
};

struct CommandCase {
    const char* name;
    std::function<int32_t(DocumentWindow&)> run;
    bool selection;  // needs a selection first
};

const CommandCase kCommands[] = {
    {"add draw", [](DocumentWindow& d) { return d.AddDrawSubLayer(0, -1); }, false},
    {"add text", [](DocumentWindow& d) { return d.AddTextSubLayer(0, 2); }, false},
    {"delete", [](DocumentWindow& d) { return d.DeleteSubLayer(0, 1, false); }, false},
    {"delete the path", [](DocumentWindow& d) { return d.DeleteSubLayer(0, 0, false); }, false},
    {"duplicate", [](DocumentWindow& d) { return d.DuplicateSubLayer(0, 1); }, false},
    {"to the top", [](DocumentWindow& d) { return d.MoveSubLayer(0, 1, 33107); }, false},
    {"up", [](DocumentWindow& d) { return d.MoveSubLayer(0, 1, 33108); }, false},
    {"down", [](DocumentWindow& d) { return d.MoveSubLayer(0, 1, 33109); }, false},
    {"to the bottom", [](DocumentWindow& d) { return d.MoveSubLayer(0, 1, 33110); }, false},
    {"drag to 3", [](DocumentWindow& d) { return d.MoveSubLayer(0, 3, 145); }, false},
    {"rename", [](DocumentWindow& d) { return d.RenameSubLayer(0, 1, "青い四角", false); }, false},
    {"hide", [](DocumentWindow& d) { return d.ToggleSubLayerVisible(0, 1); }, false},
    {"hide the others", [](DocumentWindow& d) { return d.ToggleOtherSubLayersVisible(0, 1); }, false},
    {"opacity", [](DocumentWindow& d) { return d.SetSubLayerOpacity(0, 1, 40, false); }, false},
    {"blend mode", [](DocumentWindow& d) { return d.SetSubLayerBlendMode(0, 1, 2, false); }, false},
    {"mask with below", [](DocumentWindow& d) { return d.SetSubLayerMaskWithBelow(0, 1, -1, false); }, false},
    {"protect opacity", [](DocumentWindow& d) { return d.SetSubLayerProtectOpacity(0, 1, 1, false); }, false},
    {"merge down", [](DocumentWindow& d) { return d.MergeSubLayerDown(0, 1, 0, false); }, false},
    {"merge visible", [](DocumentWindow& d) { return d.MergeSubLayers(0, true, 0, false); }, false},
    {"merge all", [](DocumentWindow& d) { return d.MergeSubLayers(0, false, 0, false); }, false},
    {"path to drawing", [](DocumentWindow& d) { return d.ConvertPathObjectToDraw(0, 0); }, false},
    {"selection to sub-layer", [](DocumentWindow& d) { return d.SelectionToSubLayer(0, 1); }, true},
    {"tile the selection", [](DocumentWindow& d) { return d.TileSelectionInSubLayer(0, 1); }, true},
};

class EveryCommand : public DocumentSubLayerCommands, public ::testing::WithParamInterface<int32_t> {};

} // namespace

TEST_P(EveryCommand, AppliedUndoneAndRedoneEqual)
{
    const CommandCase& c = kCommands[GetParam()];
    SCOPED_TRACE(c.name);
    MakeMixedLayer();
    if (c.selection) SelectRect(VMRect(10, 4, 20, 12));
    const int32_t steps = Steps();
    const PathLayerState before = State();
    ASSERT_EQ(0, c.run(doc()));
    EXPECT_EQ(steps + 1, Steps()) << "one step";
    const PathLayerState after = State();
    EXPECT_FALSE(after == before) << "the command changed nothing";
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", Diff(State(), before)) << "undo";
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ("", Diff(State(), after)) << "redo";
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", Diff(State(), before)) << "undo after redo";
    EXPECT_TRUE(shell.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(SubLayerCommands, EveryCommand,
                         ::testing::Range(0, static_cast<int32_t>(sizeof(kCommands) / sizeof(kCommands[0]))));

TEST_F(DocumentSubLayerCommands, WhereTheCommandsLeaveTheList)
{
    MakeMixedLayer();
    // A new raster sub-layer goes above the current one, named after the
    // highest number, and becomes current.
    ASSERT_EQ(0, doc().AddDrawSubLayer(0, -1));
    EXPECT_EQ((std::vector<std::string>{"自由パス1", "描画レイヤー1", "描画2", "テキストレイヤー1", "背景"}), Names());
    EXPECT_EQ(1, PathLayer(0)->GetCurrentSubLayer());
    // Text: the text tool is asked for.
    ASSERT_EQ(0, doc().AddTextSubLayer(0, 0));
    EXPECT_EQ("テキストレイヤー2", Names()[0]);
    EXPECT_EQ(kToolText, shell.toolsSet.empty() ? -1 : shell.toolsSet.back());
    // The copy sits above the sub-layer it copies and is current.
    ASSERT_EQ(0, doc().DuplicateSubLayer(0, 3));
    EXPECT_EQ("描画2", Names()[3]);
    EXPECT_EQ("描画2", Names()[4]);
    EXPECT_EQ(3, PathLayer(0)->GetCurrentSubLayer());
    // Deleting the last sub-layer while current selects the new last one.
    const int32_t last = PathLayer(0)->GetSubLayerCount() - 1;
    ASSERT_EQ(0, doc().SelectSubLayer(0, last));
    ASSERT_EQ(0, doc().DeleteSubLayer(0, last, false));
    EXPECT_EQ(last - 1, PathLayer(0)->GetCurrentSubLayer());
    // A move makes the destination current and selects the whole path there.
    ASSERT_EQ(0, doc().MoveSubLayer(0, 0, 33110));
    EXPECT_EQ("テキストレイヤー2", Names().back());
    EXPECT_EQ(last - 1, PathLayer(0)->GetCurrentSubLayer());
    EXPECT_EQ(kPathPartWhole, doc().pathSelection.part);
}

TEST_F(DocumentSubLayerCommands, Refusals)
{
    MakeMixedLayer();
    const int32_t steps = Steps();
    const PathLayerState before = State();
    const std::string longName(61, 'a');
    const struct {
        const char* name;
        std::function<int32_t()> run;
    } refused[] = {
        {"no such layer", [&] { return doc().DeleteSubLayer(5, 0, false); }},
        {"no such sub-layer", [&] { return doc().RenameSubLayer(0, 4, "x", false); }},
        {"past the end", [&] { return doc().AddDrawSubLayer(0, 4); }},
        {"the top one up", [&] { return doc().MoveSubLayer(0, 0, 33108); }},
        {"the top one to the top", [&] { return doc().MoveSubLayer(0, 0, 33107); }},
        {"the bottom one down", [&] { return doc().MoveSubLayer(0, 3, 33109); }},
        {"a drag onto itself", [&] { return doc().MoveSubLayer(0, 1, 145); }},
        {"an unknown move", [&] { return doc().MoveSubLayer(0, 1, 33111); }},
        {"a 61-byte name", [&] { return doc().RenameSubLayer(0, 1, longName.c_str(), false); }},
        {"no name", [&] { return doc().RenameSubLayer(0, 1, nullptr, false); }},
        {"the same opacity", [&] { return doc().SetSubLayerOpacity(0, 1, 100, false); }},
        {"the same blend mode", [&] { return doc().SetSubLayerBlendMode(0, 1, 0, false); }},
        {"merge the bottom one down", [&] { return doc().MergeSubLayerDown(0, 4, 3, false); }},
        {"merge upwards", [&] { return doc().MergeSubLayerDown(0, 0, 1, false); }},
        {"no selection", [&] { return doc().SelectionToSubLayer(0, 1); }},
        {"no selection to tile", [&] { return doc().TileSelectionInSubLayer(0, 1); }},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(-1, r.run());
    }
    EXPECT_EQ(steps, Steps());
    EXPECT_TRUE(State() == before);

    // A 60-byte name is kept whole.
    const std::string sixty(60, 'b');
    ASSERT_EQ(0, doc().RenameSubLayer(0, 1, sixty.c_str(), false));
    EXPECT_EQ(sixty, Names()[1]);

    // Merging the visible ones when only one is visible.
    for (int32_t i = 1; i < 4; ++i) doc().layers[0]->GetSubLayer(i)->visible = 0;
    EXPECT_EQ(-1, doc().MergeSubLayers(0, true, 0, false));
    // A layer without sub-layers.
    AddLayer(-1, "下");
    EXPECT_EQ(-1, doc().AddDrawSubLayer(1, -1));
    EXPECT_EQ(-1, doc().ToggleSubLayerVisible(1, 0));
    // During a drag.
    doc().toolInProgress = 0;
    EXPECT_EQ(-1, doc().DuplicateSubLayer(0, 1));
    doc().toolInProgress = kToolIdle;
}

TEST_F(DocumentSubLayerCommands, VisibilityOfTheOthers)
{
    MakeMixedLayer();
    // Hiding the others, then again: the hidden ones come back (all of
    // them shown), one step each.
    ASSERT_EQ(0, doc().ToggleOtherSubLayersVisible(0, 1));
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(i == 1 ? 1 : 0, doc().layers[0]->GetSubLayer(i)->visible) << i;
    // The hidden path is no longer the current path object's.
    ASSERT_EQ(0, doc().ToggleOtherSubLayersVisible(0, 1));
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(1, doc().layers[0]->GetSubLayer(i)->visible) << i;
    // A hidden current path leaves no current path object.
    ASSERT_EQ(0, doc().SelectSubLayer(0, 0, false, false, true, false, true));
    ASSERT_NE(nullptr, doc().currentPathObject);
    ASSERT_EQ(0, doc().ToggleSubLayerVisible(0, 0));
    EXPECT_EQ(nullptr, doc().currentPathObject);
    ASSERT_TRUE(doc().Undo());
    EXPECT_NE(nullptr, doc().currentPathObject);
}

TEST_F(DocumentSubLayerCommands, RepeatedPropertyChangesFormOneStep)
{
    MakeMixedLayer();
    const int32_t steps = Steps();
    ASSERT_EQ(0, doc().SetSubLayerOpacity(0, 1, 80, false));
    fakeTick += 1000;
    ASSERT_EQ(0, doc().SetSubLayerOpacity(0, 1, 60, false));
    fakeTick += 3000;
    ASSERT_EQ(0, doc().SetSubLayerOpacity(0, 1, 40, false));
    EXPECT_EQ(steps + 1, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(100, doc().layers[0]->GetSubLayer(1)->opacity) << "the first old value";
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(40, doc().layers[0]->GetSubLayer(1)->opacity) << "the last new value";

    // Back to the first value within the window: no step.
    fakeTick += 10000;
    ASSERT_EQ(0, doc().SetSubLayerOpacity(0, 3, 50, false));
    fakeTick += 100;
    ASSERT_EQ(0, doc().SetSubLayerOpacity(0, 3, 100, false));
    EXPECT_EQ(steps + 1, Steps());

    // Two sub-layers: two steps; after the window: a step of its own.
    ASSERT_EQ(0, doc().SetSubLayerOpacity(0, 1, 30, false));
    ASSERT_EQ(0, doc().SetSubLayerOpacity(0, 3, 30, false));
    EXPECT_EQ(steps + 3, Steps());
    fakeTick += 5001;
    ASSERT_EQ(0, doc().SetSubLayerOpacity(0, 3, 20, false));
    EXPECT_EQ(steps + 4, Steps());
}

// The merged sub-layer shows what the merged ones showed: the layer's
// pixels are those of before (within one step of rounding).
TEST_F(DocumentSubLayerCommands, MergesKeepWhatTheLayerShowed)
{
    const struct {
        const char* name;
        std::function<int32_t(DocumentWindow&)> merge;
        std::vector<std::string> names;
    } merges[] = {
        {"down", [](DocumentWindow& d) { return d.MergeSubLayerDown(0, 2, 1, false); },
         {"自由パス1", "描画2", "背景"}},
        {"visible", [](DocumentWindow& d) { return d.MergeSubLayers(0, true, 0, false); }, {"背景"}},
        {"all", [](DocumentWindow& d) { return d.MergeSubLayers(0, false, 0, false); }, {"背景"}},
    };
    for (const auto& m : merges) {
        SCOPED_TRACE(m.name);
        MakeMixedLayer();
        // A translucent blue over the path, and a name from the user below
        // a default one.
        ASSERT_EQ(0, doc().SetSubLayerOpacity(0, 1, 60, false));
        const PathLayerState before = State();
        ASSERT_EQ(0, m.merge(doc()));
        const PathLayerState after = State();
        std::vector<std::string> names;
        for (const SubLayerState& s : after.subs) names.push_back(s.name);
        EXPECT_EQ(m.names, names);
        int32_t worst = 0;
        for (size_t i = 0; i < before.pixels.size(); ++i) {
            for (int32_t shift = 0; shift < 32; shift += 8) {
                const int32_t a = (before.pixels[i] >> shift) & 0xFF;
                const int32_t b = (after.pixels[i] >> shift) & 0xFF;
                worst = std::max(worst, std::abs(a - b));
            }
        }
        EXPECT_LE(worst, 1);
        for (const SubLayerState& s : after.subs) EXPECT_EQ(100, s.opacity) << "the merged one is opaque";
        ASSERT_TRUE(doc().Undo());
        EXPECT_EQ("", Diff(State(), before)) << "every sub-layer back at its index";
    }
}

TEST_F(DocumentSubLayerCommands, MergingAllTakesTheHiddenOnesToo)
{
    MakeMixedLayer();
    doc().layers[0]->GetSubLayer(3)->visible = 0;
    ASSERT_EQ(0, doc().CompositeSubLayers(0, nullptr, true));
    const PathLayerState before = State();
    ASSERT_EQ(0, doc().MergeSubLayers(0, false, 0, false));
    EXPECT_EQ(1, PathLayer(0)->GetSubLayerCount());
    EXPECT_EQ(0u, PixelOf(PathLayer(0), 40, 30)) << "the hidden green is not drawn";
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", Diff(State(), before));
    EXPECT_EQ(0, doc().layers[0]->GetSubLayer(3)->visible);
}

TEST_F(DocumentSubLayerCommands, AGroupMergeTakesOnlyItsMembers)
{
    MakeMixedLayer();
    dynamic_cast<LayerObjectDraw*>(doc().layers[0]->GetSubLayer(1))->groupId = 2;
    dynamic_cast<LayerObjectDraw*>(doc().layers[0]->GetSubLayer(3))->groupId = 2;
    ASSERT_EQ(0, doc().MergeSubLayers(0, false, 2, false));
    EXPECT_EQ((std::vector<std::string>{"自由パス1", "テキストレイヤー1", "背景"}), Names());
    EXPECT_EQ(2, doc().layers[0]->GetSubLayer(2)->GetGroupId());
    EXPECT_EQ(-1, doc().MergeSubLayers(0, false, 3, false)) << "no members";
}

TEST_F(DocumentSubLayerCommands, TilingRepeatsTheSelection)
{
    MakeMixedLayer();
    // Sub-layer 3 (green below y 10): a 10 x 10 selection at (5, 5).
    LayerObjectDraw* green = dynamic_cast<LayerObjectDraw*>(doc().layers[0]->GetSubLayer(3));
    Paint(green, VMRect(10, 10, 11, 11), 0xFFFF00FFu);
    Paint(green, VMRect(7, 13, 8, 14), 0xFF00FFFFu);
    SelectRect(VMRect(5, 5, 15, 15));
    ASSERT_EQ(0, doc().TileSelectionInSubLayer(0, 3));
    LayerObject* tiled = doc().layers[0]->GetSubLayer(3);
    EXPECT_EQ(0xFFFF00FFu, PixelOf(tiled, 0, 0)) << "from (10, 10)";
    EXPECT_EQ(0xFF00FFFFu, PixelOf(tiled, 17, 3)) << "from (7, 13)";
}

// ---------------------------------------------------------------------------
// The lock

namespace {

// A layer process that paints its whole output.
class PaintingProcess : public LayerProcessOperations {
public:
    bool ProcessLayer(TQColor64* destination, VMRect* destinationRect, const TQColor64*, const VMRect*,
                      const TQColor64*, bool, int32_t* asNewLayer, int32_t*, int32_t* asNewDocument) override
    {
        for (int32_t i = 0; i < width * height; ++i) destination[i] = Argb32ToColor64(0xFF123456u);
        *destinationRect = VMRect(0, 0, width, height);
        *asNewLayer = 0;
        *asNewDocument = 0;
        return true;
    }
    void AdjustScale(double*, double*) override {}
    bool AdjustLocate(double*, double*) override { return true; }
    ImageAccess* GetImageSource() override { return nullptr; }
    int32_t width = 0, height = 0;
};

struct LockCase {
    const char* name;
    std::function<int32_t(DocumentWindow&)> run;
};

} // namespace

// Every command that changes pixels or paths refuses a locked layer, and a
// locked sub-layer, as a press of a tool does; unlocked, it works.
TEST_F(DocumentSubLayerCommands, EveryCommandHonoursTheLock)
{
    PaintingProcess process;
    const LockCase cases[] = {
        {"erase", [](DocumentWindow& d) { return d.EraseSelection(-1, -2, false, true); }},
        {"cut", [](DocumentWindow& d) { return d.CutOrCopy(-1, -2, true, false); }},
        {"fill", [](DocumentWindow& d) { return d.FillLayer(0); }},
        {"layer process",
         [&](DocumentWindow& d) {
             d.PrepareLayerProcess();
             const int32_t r = d.ApplyLayerProcess(&process);
             d.FinishLayerProcess(r == 0 ? 1 : 0);
             return r;
         }},
        {"tile the selection", [](DocumentWindow& d) { return d.TileSelectionInSubLayer(0, -1); }},
        {"merge down into it", [](DocumentWindow& d) { return d.MergeSubLayerDown(0, 1, 0, false); }},
        {"merge the visible ones", [](DocumentWindow& d) { return d.MergeSubLayers(0, true, 0, false); }},
    };
    // Locked: the layer itself, or the current sub-layer (1).
    for (int32_t lockWhat = 0; lockWhat < 3; ++lockWhat) {
        for (const LockCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lockWhat == 0 ? " unlocked" : lockWhat == 1 ? " layer" : " sub-layer"));
            MakeMixedLayer();
            process.width = doc().width;
            process.height = doc().height;
            SelectRect(VMRect(8, 2, 30, 20));
            if (lockWhat == 1) doc().layers[0]->locked = 1;
            if (lockWhat == 2) doc().layers[0]->GetSubLayer(1)->locked = 1;
            const int32_t steps = Steps();
            const PathLayerState before = State();
            const int32_t result = c.run(doc());
            if (lockWhat == 0) {
                EXPECT_EQ(0, result);
                EXPECT_FALSE(State() == before);
            } else {
                EXPECT_EQ(-1, result);
                EXPECT_EQ(steps, Steps());
                EXPECT_EQ("", Diff(State(), before));
                EXPECT_TRUE(shell.errors.empty()) << "refused without a message, as the tools";
            }
        }
    }
}

// Layers without sub-layers: the same commands on a locked raster layer.
TEST_F(DocumentSubLayerCommands, LockedRasterLayers)
{
    const LockCase cases[] = {
        {"erase", [](DocumentWindow& d) { return d.EraseSelection(0, -1, false, true); }},
        {"cut", [](DocumentWindow& d) { return d.CutOrCopy(0, -1, true, false); }},
        {"fill", [](DocumentWindow& d) { return d.FillLayer(1); }},
        {"tile", [](DocumentWindow& d) { return d.TileSelection(0); }},
        {"merge down", [](DocumentWindow& d) { return d.MergeLayerDown(1, 0, false); }},
        {"merge all", [](DocumentWindow& d) { return d.MergeLayers(false, 0, false); }},
    };
    for (const LockCase& c : cases) {
        for (int32_t locked = 0; locked < 2; ++locked) {
            SCOPED_TRACE(std::string(c.name) + (locked ? " locked" : ""));
            FreshDocument();
            ASSERT_TRUE(MakeCanvas(16, 12, 0xFFFFFFFFu, true));
            Paint(Raster(0), VMRect(2, 2, 10, 8), 0xFFFF0000u);
            LayerObjectDraw* below = AddLayer(-1, "下");
            Paint(below, VMRect(4, 4, 12, 10), 0xFF0000FFu);
            doc().currentLayer = 0;
            SelectRect(VMRect(0, 0, 8, 8));
            // Merge down changes the lower layer; the others the current one.
            LayerObject* lockedLayer = std::string(c.name) == "merge down" ? doc().layers[1] : doc().layers[0];
            lockedLayer->locked = static_cast<uint8_t>(locked);
            const int32_t steps = Steps();
            const int32_t result = c.run(doc());
            if (locked) {
                EXPECT_EQ(-1, result);
                EXPECT_EQ(steps, Steps());
            } else {
                EXPECT_EQ(0, result);
                EXPECT_EQ(steps + 1, Steps());
            }
        }
    }
}

// A path object turned into drawing keeps its pixels; reverting renders it
// from its points, and its undo gives back the pixels it had, byte for
// byte, converted again.
TEST_F(DocumentSubLayerCommands, PathObjectToDrawingAndBack)
{
    MakeMixedLayer();
    PathObject* path = PathAt(0, 0);
    ASSERT_NE(nullptr, path);
    EXPECT_EQ(-1, doc().RevertToPathData(0, 0, false)) << "not converted";
    EXPECT_EQ(-1, doc().ConvertPathObjectToDraw(0, 1)) << "a drawing";
    const PathLayerState live = State();
    ASSERT_EQ(0, doc().ConvertPathObjectToDraw(0, 0));
    EXPECT_TRUE(path->converted);
    EXPECT_EQ(-1, doc().ConvertPathObjectToDraw(0, 0)) << "already converted";
    EXPECT_EQ(live.pixels, State().pixels) << "the pixels stay";
    EXPECT_EQ(0, PathLayer(0)->pointCount) << "a converted path counts no points";

    // Pixels drawn over the converted object go when it is reverted, and
    // come back with the undo of the revert.
    LayerObjectDraw* raster = dynamic_cast<LayerObjectDraw*>(static_cast<LayerObject*>(path));
    ASSERT_NE(nullptr, raster);
    Paint(raster, VMRect(20, 4, 24, 8), 0xFF00FF00u);
    ASSERT_EQ(0, doc().CompositeSubLayers(0, nullptr, true));
    const PathLayerState painted = State();
    const int32_t steps = Steps();
    ASSERT_EQ(0, doc().RevertToPathData(0, 0, false));
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_FALSE(path->converted);
    EXPECT_EQ(0xFFFF0000u, PixelOf(path, 22, 6)) << "rendered from its points again";
    EXPECT_EQ(2, PathLayer(0)->pointCount);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", Diff(State(), painted));
    EXPECT_EQ(0xFF00FF00u, PixelOf(path, 22, 6));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_FALSE(path->converted);
    EXPECT_EQ(0xFFFF0000u, PixelOf(path, 22, 6));
}

TEST_F(DocumentSubLayerCommands, SelectingThePointsOfPathObjects)
{
    MakePathCanvas(48, 32);
    AddPath({TQVector2(4, 4), TQVector2(40, 4)}, false);
    AddPath({TQVector2(4, 12), TQVector2(40, 12), TQVector2(40, 20)}, false);
    AddPath({TQVector2(4, 24), TQVector2(40, 24)}, false);
    PathObject* hidden = AddPath({TQVector2(4, 28), TQVector2(40, 28)}, false);
    hidden->visible = 0;
    hidden->points[0].selected = true;
    auto selected = [&](int32_t sub) {
        int32_t n = 0;
        PathObject* p = PathAt(0, sub);
        for (int32_t i = 0; i < p->points.GetCount(); ++i) n += p->points[i].selected ? 1 : 0;
        return n;
    };
    ASSERT_EQ(0, doc().SelectPathObjectPoints(0, -1, 0));
    EXPECT_EQ(7, PathLayer(0)->selectedCount) << "every visible point; the hidden one does not count";
    EXPECT_EQ(1, selected(3)) << "the hidden path keeps its flags";
    // Mode 0 on path 1: the others lose theirs; mode 1 keeps them; mode 2
    // clears only path 1.
    ASSERT_EQ(0, doc().SelectPathObjectPoints(0, 1, 0));
    EXPECT_EQ(0, selected(0));
    EXPECT_EQ(3, selected(1));
    EXPECT_EQ(3, PathLayer(0)->selectedCount);
    ASSERT_EQ(0, doc().SelectPathObjectPoints(0, 2, 1));
    EXPECT_EQ(3, selected(1));
    EXPECT_EQ(2, selected(2));
    EXPECT_EQ(5, PathLayer(0)->selectedCount);
    ASSERT_EQ(0, doc().SelectPathObjectPoints(0, 1, 2));
    EXPECT_EQ(0, selected(1));
    EXPECT_EQ(2, selected(2));
    EXPECT_EQ(2, PathLayer(0)->selectedCount);
    // Refusals: no such path, a bad mode, a layer without paths.
    EXPECT_EQ(-1, doc().SelectPathObjectPoints(0, 4, 0));
    EXPECT_EQ(-1, doc().SelectPathObjectPoints(0, 0, 3));
    AddLayer(-1, "下");
    EXPECT_EQ(-1, doc().SelectPathObjectPoints(1, -1, 0));
}

// ---------------------------------------------------------------------------
// The current path to the clipboard and to a new layer

namespace {

void EmptyTheClipboard()
{
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

} // namespace

// Copy, cut and paste of a path through the session's clipboard: the path
// comes back whole into another path layer, at its current sub-layer, and
// each step undoes and redoes.
TEST_F(DocumentSubLayerCommands, CopyCutAndPasteOfAPathRoundTrip)
{
    MakeMixedLayer();
    EmptyTheClipboard();
    ASSERT_EQ(0, doc().SelectSubLayer(0, 0, false, false, true, false, true));
    const uint32_t pathPixel = PixelOf(PathAt(0, 0), 22, 6);
    ASSERT_EQ(0xFFFF0000u, pathPixel);
    const int32_t steps = Steps();
    ASSERT_EQ(0, doc().CopyCurrentPath(false));
    EXPECT_EQ(steps, Steps()) << "a copy records nothing";
    EXPECT_EQ(kClipboardKindPathObjects, PeekDocumentClipboardKind(nullptr));

    // Cut: the path goes with one step; undo puts it back at its index.
    const PathLayerState before = State();
    ASSERT_EQ(0, doc().CopyCurrentPath(true));
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_EQ(3, PathLayer(0)->GetSubLayerCount());
    EXPECT_EQ(nullptr, doc().currentPathObject) << "the cut path is no longer current";
    const PathLayerState cut = State();
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", Diff(State(), before));
    EXPECT_EQ(PathAt(0, 0), doc().currentPathObject);
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ("", Diff(State(), cut));

    // Paste into a new path layer: at its current sub-layer, points
    // selected, one step.
    ASSERT_EQ(0, doc().AddPathLayer(-1, nullptr));
    ASSERT_EQ(0, doc().currentLayer);
    const int32_t beforePaste = Steps();
    ASSERT_EQ(0, doc().Paste());
    EXPECT_EQ(beforePaste + 1, Steps());
    ASSERT_EQ(1, PathLayer(0)->GetSubLayerCount());
    PathObject* pasted = PathAt(0, 0);
    ASSERT_NE(nullptr, pasted);
    EXPECT_EQ(2, pasted->points.GetCount());
    EXPECT_EQ(2, PathLayer(0)->selectedCount) << "the pasted points are selected";
    EXPECT_EQ(pathPixel, PixelOf(PathLayer(0), 22, 6)) << "it shows as it did";
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(0, PathLayer(0)->GetSubLayerCount());
    EXPECT_EQ(0u, PixelOf(PathLayer(0), 22, 6) >> 24);
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(1, PathLayer(0)->GetSubLayerCount());
    EXPECT_EQ(pathPixel, PixelOf(PathLayer(0), 22, 6));

    // On a raster layer a path pastes nothing.
    AddLayer(-1, "下");
    doc().currentLayer = doc().layers.GetCount() - 1;
    EXPECT_EQ(-1, doc().Paste());
    EXPECT_TRUE(shell.errors.empty());
}

TEST_F(DocumentSubLayerCommands, CopyRefusals)
{
    MakeMixedLayer();
    EmptyTheClipboard();
    PathLayer(0)->SetCurrentSubLayer(-1);
    EXPECT_EQ(-1, doc().CopyCurrentPath(false)) << "no current sub-layer";
    PathLayer(0)->SetCurrentSubLayer(0);
    PathLayer(0)->converted = true;
    EXPECT_EQ(-1, doc().CopyCurrentPath(false)) << "a layer turned into drawing";
    EXPECT_EQ(0, PeekDocumentClipboardKind(nullptr)) << "the clipboard left alone";
    PathLayer(0)->converted = false;
    doc().layers[0]->locked = 1;
    EXPECT_EQ(0, doc().CopyCurrentPath(false)) << "a locked layer copies";
    EXPECT_EQ(-1, doc().CopyCurrentPath(true)) << "but does not cut";
    EXPECT_EQ(4, PathLayer(0)->GetSubLayerCount());
}

// The current path moves into a new path layer at its layer's place; undo
// takes it back to its old layer and index and removes the new layer.
TEST_F(DocumentSubLayerCommands, ALayerFromTheCurrentPath)
{
    MakeMixedLayer();
    ASSERT_EQ(0, doc().SelectSubLayer(0, 0, false, false, true, false, true));
    PathObject* path = PathAt(0, 0);
    const PathLayerState before = State();
    const int32_t steps = Steps();
    ASSERT_EQ(0, doc().CreateLayerFromPath());
    EXPECT_EQ(steps + 1, Steps());
    ASSERT_EQ(2, doc().layers.GetCount());
    ASSERT_NE(nullptr, PathLayer(0));
    EXPECT_EQ("パスレイヤー2", NameText(doc().layers[0]));
    ASSERT_EQ(1, PathLayer(0)->GetSubLayerCount());
    EXPECT_EQ(path, PathLayer(0)->GetSubLayer(0));
    EXPECT_EQ(3, PathLayer(1)->GetSubLayerCount());
    EXPECT_EQ(path, doc().currentPathObject);
    EXPECT_EQ(0, doc().currentLayer);
    EXPECT_EQ(0xFFFF0000u, PixelOf(PathLayer(0), 40, 6));
    EXPECT_EQ(0u, PixelOf(PathLayer(1), 40, 6) >> 24) << "the old layer no longer shows it";

    ASSERT_TRUE(doc().Undo());
    ASSERT_EQ(1, doc().layers.GetCount());
    EXPECT_EQ("", Diff(State(), before));
    EXPECT_EQ(path, PathLayer(0)->GetSubLayer(0));
    ASSERT_TRUE(doc().Redo(false));
    ASSERT_EQ(2, doc().layers.GetCount());
    EXPECT_EQ(path, PathLayer(0)->GetSubLayer(0));
    EXPECT_EQ(3, PathLayer(1)->GetSubLayerCount());

    // Without a current path object, or on a locked layer: nothing.
    ASSERT_TRUE(doc().Undo());
    ASSERT_EQ(0, doc().SelectSubLayer(0, 1, false, false, true, false, true));
    EXPECT_EQ(-1, doc().CreateLayerFromPath()) << "a drawing is current";
    ASSERT_EQ(0, doc().SelectSubLayer(0, 0, false, false, true, false, true));
    doc().layers[0]->locked = 1;
    EXPECT_EQ(-1, doc().CreateLayerFromPath());
    EXPECT_EQ(1, doc().layers.GetCount());
}

// Erasing inside a live path object turns it into drawing (it is no longer
// drawn from its points); undo makes it a path again with its pixels.
TEST_F(DocumentSubLayerCommands, ErasingAPathTurnsItIntoDrawing)
{
    MakeMixedLayer();
    ASSERT_EQ(0, doc().SelectSubLayer(0, 0, false, false, true, false, true));
    PathObject* path = PathAt(0, 0);
    SelectRect(VMRect(20, 0, 30, 12));
    const PathLayerState before = State();
    ASSERT_EQ(0, doc().EraseSelection(-1, -2, false, true));
    EXPECT_TRUE(path->converted);
    EXPECT_EQ(0u, PixelOf(path, 22, 6) >> 24);
    ASSERT_TRUE(doc().Undo());
    EXPECT_FALSE(path->converted);
    EXPECT_EQ("", Diff(State(), before));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_TRUE(path->converted);
}

// Erasing or cutting the path layer itself (no current sub-layer) turns it
// into drawing: it keeps what it showed minus the erased pixels; undo makes
// it a path layer again with its sub-layers' pixels, redo converts again.
TEST_F(DocumentSubLayerCommands, ErasingOrCuttingThePathLayerTurnsItIntoDrawing)
{
    const struct {
        const char* name;
        std::function<int32_t(DocumentWindow&)> run;
    } cases[] = {
        {"erase", [](DocumentWindow& d) { return d.EraseSelection(0, -1, false, true); }},
        {"cut", [](DocumentWindow& d) { return d.CutOrCopy(0, -1, true, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeMixedLayer();
        EmptyTheClipboard();
        PathLayer(0)->SetCurrentSubLayer(-1);
        SelectRect(VMRect(20, 0, 30, 32));
        const PathLayerState before = State();
        const int32_t steps = Steps();
        ASSERT_EQ(0, c.run(doc()));
        EXPECT_EQ(steps + 1, Steps());
        EXPECT_TRUE(PathLayer(0)->converted);
        EXPECT_EQ(0u, PixelOf(PathLayer(0), 22, 6) >> 24) << "the path's pixels erased";
        EXPECT_EQ(0xFFFF0000u, PixelOf(PathLayer(0), 40, 6)) << "outside the selection it shows as before";
        const PathLayerState after = State();
        ASSERT_TRUE(doc().Undo());
        EXPECT_FALSE(PathLayer(0)->converted);
        EXPECT_EQ("", Diff(State(), before));
        ASSERT_TRUE(doc().Redo(false));
        EXPECT_TRUE(PathLayer(0)->converted);
        EXPECT_EQ("", Diff(State(), after));
        ASSERT_TRUE(doc().Undo());
        EXPECT_FALSE(PathLayer(0)->converted);
        EXPECT_TRUE(shell.errors.empty());
    }
}

// Pixels pasted onto the path layer itself or onto a live path object turn
// it into drawing, merged at the transform's commit; the paste is one step
// whose undo makes it a path again as it was.
TEST_F(DocumentSubLayerCommands, PixelsPastedOntoAPathTurnItIntoDrawing)
{
    const int32_t kSubs[] = {-1, 0};
    for (const int32_t sub : kSubs) {
        SCOPED_TRACE(sub < 0 ? "the path layer" : "a path object");
        MakeMixedLayer();
        if (sub >= 0) {
            ASSERT_EQ(0, doc().SelectSubLayer(0, sub, false, false, true, false, true));
        } else {
            PathLayer(0)->SetCurrentSubLayer(-1);
        }
        auto converted = [&] { return sub < 0 ? PathLayer(0)->converted : PathAt(0, 0) == nullptr; };
        LayerObject* target = sub < 0 ? static_cast<LayerObject*>(PathLayer(0)) : PathAt(0, 0);
        const PathLayerState before = State();
        const int32_t steps = Steps();
        const VMRect rect(20, 20, 24, 24);
        std::vector<TQColor64> pixels(16, Argb32ToColor64(0xFF00FFFFu));
        ASSERT_EQ(0, doc().PasteFloating(0, sub, rect, pixels.data(), pixels.size()));
        EXPECT_TRUE(converted());
        ASSERT_TRUE(doc().CommitTransform());
        EXPECT_EQ(steps + 1, Steps()) << "one step";
        EXPECT_TRUE(converted());
        EXPECT_EQ(0xFF00FFFFu, PixelOf(target, 21, 21));
        EXPECT_EQ(0xFF00FFFFu, PixelOf(PathLayer(0), 21, 21));
        if (sub >= 0) {
            EXPECT_EQ(0xFFFF0000u, PixelOf(target, 22, 6)) << "the drawing keeps the path's pixels";
        }
        const PathLayerState after = State();
        ASSERT_TRUE(doc().Undo());
        EXPECT_FALSE(converted());
        EXPECT_EQ("", Diff(State(), before));
        ASSERT_TRUE(doc().Redo(false));
        EXPECT_TRUE(converted());
        EXPECT_EQ("", Diff(State(), after));
        EXPECT_TRUE(shell.errors.empty());
    }
}

// A sub-layer added while the panel hides sub-layers switches it to show
// them, so that the new current sub-layer has a row.
TEST_F(DocumentSubLayerCommands, AddingASubLayerShowsTheSubLayers)
{
    const struct {
        const char* name;
        std::function<int32_t(DocumentWindow&)> run;
    } cases[] = {
        {"draw", [](DocumentWindow& d) { return d.AddDrawSubLayer(0, -1); }},
        {"text", [](DocumentWindow& d) { return d.AddTextSubLayer(0, -1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeMixedLayer();
        shell.subLayersShown = false;
        ASSERT_EQ(0, c.run(doc()));
        EXPECT_TRUE(shell.subLayersShown);
        EXPECT_EQ(1, PathLayer(0)->GetCurrentSubLayer());
    }
}
