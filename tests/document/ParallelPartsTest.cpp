// The jobs spread over threads when a document is read (RunInParts,
// core/ParallelParts.h): a large block's conversion from ARGB32 in bands,
// the work buffer drawn into a large block in bands, and the layer stack's
// composite in bands, each against the one-pass result.
#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <vector>

#include "core/ParallelParts.h"
#include "document/ImageBlock.h"
#include "document/LayerComposite.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerObjectText.h"
#include "document/LayerOwner.h"
#include "raster/pixels/TQBlend.h"
#include "raster/pixels/TQColor64.h"

namespace {

uint32_t RandomArgb(std::mt19937& rng)
{
    // Every alpha from empty to opaque, and translucent pixels most often.
    const uint32_t a = rng() % 4 == 0 ? (rng() % 2 ? 255u : 0u) : rng() % 256;
    return (a << 24) | (rng() & 0xFFFFFFu);
}

// A block over a million pixels, reaching past the source's left and
// bottom edges: its rows are converted in bands on several threads; every
// pixel must be the one-pixel conversion of the source pixel at the same
// canvas point, and the part outside the source stays transparent.
TEST(ParallelParts, LargeBlockConvertsFromArgb32InBandsAsOnePass)
{
    const int32_t sw = 1090, sh = 1003;
    std::mt19937 rng(7);
    std::vector<uint32_t> source(static_cast<size_t>(sw) * sh);
    for (uint32_t& p : source) p = RandomArgb(rng);
    const VMRect rect(-3, 5, 1100 - 3, 1005 + 5);
    ASSERT_GE(static_cast<int64_t>(rect.right - rect.left) * (rect.bottom - rect.top), ImageBlock::kPartedCopyPixels);
    ImageBlock block(rect);
    ASSERT_TRUE(block.HasPixels());
    block.CopyFromArgb32(source.data(), sw, sh);
    const TQColor64* pixels = block.GetPixels();
    int32_t wrong = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        for (int32_t x = rect.left; x < rect.right; ++x) {
            const TQColor64 got = pixels[static_cast<size_t>(y - rect.top) * (rect.right - rect.left) + (x - rect.left)];
            const bool inside = x >= 0 && y >= 0 && x < sw && y < sh;
            const TQColor64 want =
                inside ? Argb32ToColor64(source[static_cast<size_t>(y) * sw + x]) : TQColor64{0, 0, 0, 0};
            if (memcmp(&got, &want, sizeof got) != 0 && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << ", " << y;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The work buffer drawn into a block of over a million pixels (in bands on
// several threads) through a canvas-sized mask with bounds inside the
// region, normal and erasing, with and without protect opacity: every
// pixel must be what the composite gives in one pass.
TEST(ParallelParts, LargeDrawFromBufferBlendsInBandsAsOnePass)
{
    const int32_t sw = 1090, sh = 1003;
    std::mt19937 rng(13);
    std::vector<uint32_t> image(static_cast<size_t>(sw) * sh);
    std::vector<TQColor64> work(image.size());
    std::vector<uint8_t> mask(image.size());
    for (uint32_t& p : image) p = RandomArgb(rng);
    for (TQColor64& p : work) p = Argb32ToColor64(RandomArgb(rng));
    for (uint8_t& m : mask) m = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(rng());
    const VMRect rect(-3, 5, 1100 - 3, 1005 + 5), region(2, 0, sw, sh - 1), maskBounds(7, 9, 1050, 990);
    for (int32_t pass = 0; pass < 4; ++pass) {
        const bool erase = pass & 1, protect = pass & 2;
        ImageBlock block(rect);
        ASSERT_TRUE(block.HasPixels());
        block.CopyFromArgb32(image.data(), sw, sh);
        const size_t count = static_cast<size_t>(rect.right - rect.left) * (rect.bottom - rect.top);
        std::vector<TQColor64> want(block.GetPixels(), block.GetPixels() + count);
        const VMRect c(2, 5, sw, sh - 1);  // the region within the block
        CompositePixels(want.data(), rect.right - rect.left, rect.bottom - rect.top, c.left - rect.left,
                        c.top - rect.top, work.data(), sw, sh, c.left, c.top, erase ? kBlendErase : kBlendNormal,
                        false, nullptr, false, mask.data(), maskBounds, c.right - c.left, c.bottom - c.top, 100,
                        nullptr, protect ? kCompositeKeepAlpha : 0, 0, nullptr);
        block.DrawFrom(work.data(), sw, sh, &region, erase ? kBlendErase : kBlendNormal, nullptr, false, mask.data(),
                       &maskBounds, protect);
        EXPECT_EQ(0, memcmp(want.data(), block.GetPixels(), want.size() * sizeof(TQColor64))) << pass;
    }
}

// A stack of translucent raster layers in several blend modes and
// opacities, one a clipping group member, over a canvas whose row count no
// part count divides.
class PartedStack {
public:
    static const int32_t kW = 67;
    static const int32_t kH = 53;

    PartedStack()
    {
        std::mt19937 rng(11);
        for (int32_t k = 0; k < 5; ++k) {
            LayerObjectDraw* layer = new LayerObjectDraw(&owner, "layer", kW, kH);
            layer->Acquire();
            layer->blendMode = k % 4;
            layer->opacity = 100 - 13 * k;
            layer->maskWithBelow = k == 1 ? 1 : 0;
            std::vector<uint32_t> image(static_cast<size_t>(kW) * kH);
            for (uint32_t& p : image) p = RandomArgb(rng);
            const VMRect area(k * 3, k * 2, kW - k, kH - 2 * k);
            EXPECT_TRUE(layer->DrawArgb32(image.data(), kW, kH, area));
            layers.push_back(layer);
        }
    }
    ~PartedStack()
    {
        for (LayerObject* l : layers) l->Release();
    }

    // The composite of the rectangle in parts (1: the one pass), over a
    // target and planes filled with stale bytes.
    std::vector<TQColor64> Run(const VMRect& rect, int32_t parts, LayerCompositeGuard guard = nullptr,
                               void* context = nullptr)
    {
        std::vector<TQColor64> target(static_cast<size_t>(kW) * kH, TQColor64{1, 2, 3, 4});
        std::vector<uint8_t> planes(static_cast<size_t>(kW) * kH * 2, 0x5A);
        LayerStackComposite job;
        job.target = target.data();
        job.width = kW;
        job.height = kH;
        job.canvasColor = 0x80FFFFFFu;
        job.layers = layers.data();
        job.layerCount = static_cast<int32_t>(layers.size());
        job.planes = planes.data();
        job.guard = guard;
        job.guardContext = context;
        EXPECT_EQ(parts < 2 ? CompositeLayerStack(job, rect) : CompositeLayerStackInParts(job, rect, parts), 0);
        return target;
    }

    LayerOwner owner;
    std::vector<LayerObject*> layers;
};

bool SamePixels(const std::vector<TQColor64>& a, const std::vector<TQColor64>& b)
{
    return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(TQColor64)) == 0;
}

TEST(ParallelParts, StackCompositedInBandsEqualsTheOnePass)
{
    PartedStack stack;
    const VMRect rects[] = {VMRect(0, 0, PartedStack::kW, PartedStack::kH), VMRect(5, 7, 40, 50),
                            VMRect(-10, -4, 30, PartedStack::kH + 9), VMRect(3, 20, 60, 21)};
    for (const VMRect& rect : rects) {
        const std::vector<TQColor64> one = stack.Run(rect, 1);
        for (int32_t parts : {2, 3, 8, 64}) {
            SCOPED_TRACE(testing::Message() << "rect " << rect.left << "," << rect.top << " - " << rect.right << ","
                                            << rect.bottom << " in " << parts << " parts");
            EXPECT_TRUE(SamePixels(stack.Run(rect, parts), one));
        }
    }
}

int32_t CountingGuard(void* context, int32_t)
{
    ++*static_cast<int32_t*>(context);
    return 0;
}

TEST(ParallelParts, AJobWithAGuardRunsAsOnePass)
{
    PartedStack stack;
    int32_t calls = 0;
    const VMRect whole(0, 0, PartedStack::kW, PartedStack::kH);
    const std::vector<TQColor64> parted = stack.Run(whole, 4, CountingGuard, &calls);
    EXPECT_EQ(calls, static_cast<int32_t>(stack.layers.size())) << "the guard runs once a layer, as in the one pass";
    EXPECT_TRUE(SamePixels(parted, stack.Run(whole, 1)));
}

TEST(ParallelParts, OnlyPlainRasterLayersInMemoryAreCompositedInParts)
{
    LayerOwner owner;
    LayerObjectDraw* raster = new LayerObjectDraw(&owner, "raster", 8, 8);
    LayerObjectText* text = new LayerObjectText(&owner, "text", 8, 8);
    raster->Acquire();
    text->Acquire();
    LayerObject* plain[] = {raster, nullptr, raster};
    EXPECT_TRUE(CanCompositeLayersInParts(plain, 3));
    LayerObject* withText[] = {raster, text};
    EXPECT_FALSE(CanCompositeLayersInParts(withText, 2)) << "a text layer renders its text when composited";
    text->Release();
    raster->Release();
}

} // namespace
