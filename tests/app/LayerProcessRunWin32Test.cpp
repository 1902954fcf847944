// The layer processes run through the process runner on a windowless
// document: one undo step each, which restores the layer pixel for pixel;
// the selection restricts the result; a whole turn leaves no step.
#include <gtest/gtest.h>

#include <vector>

#include "app/processes/LayerProcess.h"
#include "app/processes/ProcessRunner.h"
#include "docwindow/DocumentWindow.h"
#include "tests/docwindow/LayerTestSupportWin32.h"

using namespace layertest;

namespace {

double scriptedAngle = 0.0;
bool AngleDialog(LayerProcess* process)
{
    if (RotateLayerProcess* r = dynamic_cast<RotateLayerProcess*>(process)) r->angle = scriptedAngle;
    return true;
}

class LayerProcessRun : public LayerDocument {
protected:
    void SetUp() override
    {
        LayerDocument::SetUp();
        SetProcessRunner(&runner);
        // 40 x 20; the middle layer painted red over its left quarter.
        MakeLayers(40, 20, {"top", "middle", "bottom"});
        Paint(Raster(1), VMRect(0, 0, 10, 20), 0xFFFF0000u);
        doc().currentLayer = 1;
        Recomposite();
    }
    void TearDown() override
    {
        SetLayerProcessDialogHook(nullptr);
        SetProcessRunner(nullptr);
        LayerDocument::TearDown();
    }
    uint32_t PixelOf(int32_t index, int32_t x, int32_t y)
    {
        std::vector<uint32_t> out(40 * 20, 0);
        doc().layers[index]->CopyToArgb32(out.data(), VMRect(0, 0, 40, 20), nullptr, false);
        return out[size_t(y) * 40 + size_t(x)];
    }

    ProcessRunner runner{nullptr};
};

} // namespace

TEST_F(LayerProcessRun, FlipIsOneStepThatUndoRestores)
{
    const DocumentState before = Capture(doc());
    FlipLayerProcess flip(32967, 0);
    EXPECT_EQ(0, flip.Execute(&doc()));
    EXPECT_EQ(0u, PixelOf(1, 0, 0));
    EXPECT_EQ(0xFFFF0000u, PixelOf(1, 39, 19));
    EXPECT_EQ(0xFFFF0000u, PixelOf(1, 30, 5));
    EXPECT_EQ(0u, PixelOf(1, 29, 5));
    EXPECT_EQ("top", NameOf(doc().layers[0]));
    EXPECT_EQ(1, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(0xFFFF0000u, PixelOf(1, 39, 19));
}

// A quarter turn of the 40 x 20 layer keeps the canvas (k = 10): target
// (x, y) takes source (y + 10, 29 - x), so the red columns 0..19 turn into
// x 10..29, y 0..9. Only the selected columns 20..39 take the result.
TEST_F(LayerProcessRun, QuarterTurnThroughTheSelection)
{
    Paint(Raster(1), VMRect(10, 0, 20, 20), 0xFFFF0000u);
    Recomposite();
    DocumentWindow& d = doc();
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 20; x < 40; ++x) d.selectionMask[y * 40 + x] = 255;
    d.selectionCount = 400;
    d.selectionBounds = VMRect(20, 0, 39, 19);
    const DocumentState before = Capture(doc());
    RotateLayerProcess right(32963, 1);
    EXPECT_EQ(0, right.Execute(&doc()));
    EXPECT_EQ(0xFFFF0000u, PixelOf(1, 25, 5));   // selected: turned red
    EXPECT_EQ(0u, PixelOf(1, 25, 15));           // selected: turned nothing
    EXPECT_EQ(0xFFFF0000u, PixelOf(1, 15, 15));  // unselected: kept
    EXPECT_EQ(0xFFFF0000u, PixelOf(1, 5, 5));
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
}

// A turn by 360 degrees changes nothing and leaves no step.
TEST_F(LayerProcessRun, WholeTurnLeavesNoStep)
{
    SetLayerProcessDialogHook(&AngleDialog);
    scriptedAngle = 360.0;
    const DocumentState before = Capture(doc());
    RotateLayerProcess any(32966, 0);
    EXPECT_LE(any.Execute(&doc()), 0);
    EXPECT_EQ(0, Steps());
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
}

// A half turn moves the red quarter to the right end.
TEST_F(LayerProcessRun, HalfTurn)
{
    RotateLayerProcess half(32965, 3);
    EXPECT_EQ(0, half.Execute(&doc()));
    EXPECT_EQ(0xFFFF0000u, PixelOf(1, 35, 10));
    EXPECT_EQ(0u, PixelOf(1, 5, 10));
    EXPECT_EQ(1, Steps());
}
