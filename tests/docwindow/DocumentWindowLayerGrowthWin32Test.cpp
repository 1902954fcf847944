// A layer list that cannot grow: inserting fails (2) with nothing changed,
// and the commands that made a layer for it give the layer up.
//
// The lists' blocks come from new[] (nothrow); this test program serves
// array allocations itself, so that a test can refuse them.
#include <gtest/gtest.h>

#include "LayerTestSupportWin32.h"
#include "tests/support/ArrayAllocations.h"

namespace {

using layertest::Capture;
using layertest::Difference;
using layertest::DocumentState;
using layertest::LayerDocument;

class FullLayerList : public LayerDocument {
protected:
    // Layers until the list's block is full: the next insertion must grow
    // it, and the block it asks for is refused.
    void FillList()
    {
        MakeLayers(8, 8, {"a"});
        while (doc().layers.GetCount() < doc().layers.GetStorage()->capacity) AddLayer(-1, "x");
        Recomposite();
        const auto* storage = doc().layers.GetStorage();
        const int32_t grown =
            TQArrayRule::GrownCapacity(storage->count + 1, storage->count, storage->capacity, storage->growStep);
        refused = static_cast<std::size_t>(grown) * sizeof(LayerObject*);
    }
    std::size_t refused = 0;
};

TEST_F(FullLayerList, InsertFailsAndChangesNothing)
{
    FillList();
    const DocumentState before = Capture(doc());
    LayerObjectDraw* layer = new LayerObjectDraw(document.get(), "new", 8, 8);
    layer->Acquire();
    tqtest::refusedArrayBytes = refused;
    const int32_t result = doc().InsertLayer(0, layer, true);
    tqtest::refusedArrayBytes = 0;
    EXPECT_EQ(2, result);
    EXPECT_EQ(1, layer->GetRefCount()) << "the caller keeps the layer";
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
    layer->Release();
}

TEST_F(FullLayerList, AddAndDuplicateGiveTheirLayerUp)
{
    FillList();
    const DocumentState before = Capture(doc());
    const int32_t serial = doc().layerSerial;
    tqtest::refusedArrayBytes = refused;
    const int32_t added = doc().AddDrawLayer();
    const int32_t duplicated = doc().DuplicateLayer(0);
    tqtest::refusedArrayBytes = 0;
    EXPECT_EQ(2, added);
    EXPECT_EQ(2, duplicated);
    EXPECT_EQ(serial + 2, doc().layerSerial) << "both made their layer before the insertion failed";
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
    EXPECT_EQ(0, Steps());
}

} // namespace
