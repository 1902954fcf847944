// Seeded random sequences of layer commands and painting steps on a small
// document: undoing everything gives the start again pixel for pixel (with
// the layer list, names, properties and current layer), redoing everything
// gives the end.
#include <stdint.h>

#include <string.h>

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "LayerTestSupportWin32.h"

using layertest::Capture;
using layertest::Difference;
using layertest::DocumentState;
using layertest::FakeNow;
using layertest::LayerDocument;

namespace {

// Each test parameter is a seed. Step and the test body draw all their choices from the one rng,
// so a failing seed can be run again by itself.
class LayerSequence : public LayerDocument, public ::testing::WithParamInterface<uint32_t> {
protected:
    // Gives 0 to n - 1. An empty range gives 0 without a draw, which also keeps the modulo away
    // from zero.
    int32_t Pick(int32_t n) { return n <= 0 ? 0 : static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); }
    uint32_t Colour() { return 0xFF000000u | (rng() & 0x00FFFFFFu); }
    VMRect Rect()
    {
        // The left and top edges stop at kSize - 2, and the far edges lie past them, so the
        // rectangle is never empty and never leaves the canvas. With l = 10, Pick(2) adds 0 or 1
        // and the right edge is 11 or 12.
        const int32_t l = Pick(kSize - 1), t = Pick(kSize - 1);
        return VMRect(l, t, l + 1 + Pick(kSize - l), t + 1 + Pick(kSize - t));
    }

    // One random command; what it answered.
    std::string Step()
    {
        DocumentWindow& d = doc();
        const int32_t count = d.layers.GetCount();
        const int32_t any = Pick(count);
        // Merges and deletions thin the list out: few layers, more adds.
        int32_t kind = Pick(19);
        // Below three layers, about half the draws are replaced: two thirds of those by an add,
        // one third by a duplicate.
        if (count < 3 && Pick(2) == 0) kind = Pick(3) == 0 ? 2 : 0;
        switch (kind) {
        case 0:
            return "add " + std::to_string(d.AddDrawLayer());
        case 1:
            return "delete " + std::to_string(d.DeleteLayer(Pick(2) == 0 ? -1 : any, false, -1, true));
        case 2:
            return "duplicate " + std::to_string(d.DuplicateLayer(any));
        case 3:
            return "move " + std::to_string(d.MoveLayer(Pick(count), -1, false));
        case 4: {
            // Only five names exist, so layers come to share names and a rename can ask for the
            // name already there.
            const std::string name = "n" + std::to_string(Pick(5));
            return "rename " + std::to_string(d.RenameLayer(any, name.c_str(), false));
        }
        case 5:
            return "blend " + std::to_string(d.SetLayerBlendMode(any, Pick(14), false));
        case 6:
            return "opacity " + std::to_string(d.SetLayerOpacity(any, Pick(101), false));
        case 7:
            return "visible " + std::to_string(d.SetLayerVisible(any, -1, false));
        case 8:
            return "lock " + std::to_string(d.SetLayerLocked(any, -1, false));
        case 9:
            return "mask " + std::to_string(d.SetLayerMaskWithBelow(any, -1, false));
        case 10:
            return "protect " + std::to_string(d.SetLayerProtectOpacity(any, -1, false));
        case 11:
            return "others " + std::to_string(d.ToggleOtherLayersVisible(any, nullptr, 0));
        case 12:
            return "group " + std::to_string(d.ToggleLayerGroup(any, -1, -1, false));
        case 13:
            // With the bottom layer current this index equals the layer count. The answer is only
            // recorded, so a refused command does not fail the run.
            return "merge down " + std::to_string(d.MergeLayerDown(d.currentLayer + 1, -1, false));
        case 14:
            return "merge " + std::to_string(d.MergeLayers(Pick(2) == 0, 0, false));
        case 15: {
            const int32_t group = d.layers[d.currentLayer]->GetGroupId();
            return "merge group " + std::to_string(group > 0 ? d.MergeLayers(false, group, false) : -1);
        }
        case 16: {
            const VMRect r = Rect();
            // The selection is written straight into the document, not through a command. The old
            // mask must go first, or its pixels would remain outside the new count and bounds.
            memset(d.selectionMask, 0, static_cast<size_t>(d.maskLength));
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x) d.selectionMask[y * d.width + x] = 255;
            d.selectionCount = (r.right - r.left) * (r.bottom - r.top);
            // The bounds include their last pixel while r excludes it: columns 2 to 4 are left 2,
            // right 5 in r, but 2 and 4 here.
            d.selectionBounds = VMRect(r.left, r.top, r.right - 1, r.bottom - 1);
            return "tile " + std::to_string(d.TileSelection(any));
        }
        // Kinds 17 and 18 both land here, so painting is drawn twice as often as any other single
        // kind.
        default:
            return std::string("paint ") + (PaintStep(any, Rect(), Colour()) ? "0" : "failed");
        }
    }

    static const int32_t kSize = 12;
    std::mt19937 rng;
};

TEST_P(LayerSequence, UndoAllGivesTheStartRedoAllTheEnd)
{
    rng.seed(GetParam());
    MakeLayers(kSize, kSize, {"top", "middle", "bottom"});
    ASSERT_TRUE(PaintStep(1, VMRect(2, 2, 9, 9), 0xFF336699u));
    ASSERT_TRUE(PaintStep(2, VMRect(0, 0, kSize, kSize), 0xFFEEDDCCu));
    // The two paint steps belong to the start state. Left in the history, they would be undone too
    // and UndoAll would go past the captured start.
    doc().history.Clear();
    const DocumentState start = Capture(doc());
    std::string trail;
    for (int32_t i = 0; i < 200; ++i) {
        // Moves the clock by 0 to 6999 ms, so repeated property changes fall both inside and
        // outside the five seconds in which they coalesce.
        FakeNow() += static_cast<uint32_t>(Pick(7000));
        trail += Step() + "; ";
        ASSERT_GE(doc().currentLayer, 0) << trail;
        ASSERT_LT(doc().currentLayer, doc().layers.GetCount()) << trail;
    }
    const DocumentState end = Capture(doc());
    UndoAll();
    EXPECT_EQ("", Difference(start, Capture(doc()))) << "seed " << GetParam() << ": " << trail;
    RedoAll();
    EXPECT_EQ("", Difference(end, Capture(doc()))) << "seed " << GetParam() << ": " << trail;
}

// Range leaves out its end, so the seeds are 1 to 24.
INSTANTIATE_TEST_SUITE_P(Seeds, LayerSequence, ::testing::Range(1u, 25u));

} // namespace
