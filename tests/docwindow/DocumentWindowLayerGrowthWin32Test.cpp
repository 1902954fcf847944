// A layer list that cannot grow: inserting fails (2) with nothing changed,
// and the commands that made a layer for it give the layer up.
//
// The lists' blocks come from new[] (nothrow); this test program serves
// array allocations itself, so that a test can refuse them.
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "LayerTestSupportWin32.h"

namespace {
// An array request of exactly this many bytes is refused (0: none).
std::size_t g_refusedBytes = 0;
}

void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    if (g_refusedBytes && bytes == g_refusedBytes) return nullptr;
    return std::malloc(bytes ? bytes : 1);
}

void* operator new[](std::size_t bytes)
{
    void* block = operator new[](bytes, std::nothrow);
    if (!block) throw std::bad_alloc();
    return block;
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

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
    g_refusedBytes = refused;
    const int32_t result = doc().InsertLayer(0, layer, true);
    g_refusedBytes = 0;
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
    g_refusedBytes = refused;
    const int32_t added = doc().AddDrawLayer();
    const int32_t duplicated = doc().DuplicateLayer(0);
    g_refusedBytes = 0;
    EXPECT_EQ(2, added);
    EXPECT_EQ(2, duplicated);
    EXPECT_EQ(serial + 2, doc().layerSerial) << "both made their layer before the insertion failed";
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
    EXPECT_EQ(0, Steps());
}

} // namespace
