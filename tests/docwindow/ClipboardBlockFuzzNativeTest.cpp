// Seeded random corruption of private clipboard blocks: each block is
// either refused or read into something consistent: a pixel rectangle whose
// pixels all lie inside the block, or a layer that writes itself again and
// reads back to the same bytes. Nothing reads outside its input (the native
// build runs this under AddressSanitizer; each block lies in a heap block of
// exactly its size).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <random>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "docwindow/exchange/ClipboardBlockData.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerObjectText.h"
#include "document/LayerOwner.h"
#include "tests/document/DocumentTestSupport.h"

using namespace docsupport;

namespace {

const uint32_t kInteresting[] = {0u,          1u,          2u,          7u,          8u,          16u,
                                 24u,         56u,         64u,         5120u,       5121u,       0x7FFFu,
                                 0xFFFFu,     0x10000u,    0x1000000u,  0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu,
                                 0xFFFFFFFEu, 0xFFFFEC00u, 0x3F800000u, 0x00FF00FFu};

Bytes Mutate(const Bytes& base, std::mt19937& random)
{
    Bytes b = base;
    const int edits = 1 + int(random() % 3);
    for (int e = 0; e < edits && !b.empty(); ++e) {
        const size_t at = random() % b.size();
        switch (random() % 6) {
        case 0: b[at] = uint8_t(random()); break;
        case 1: b[at] ^= uint8_t(1u << (random() % 8)); break;
        case 2: b.resize(random() % (b.size() + 1)); break;
        case 3: {
            const size_t field = at & ~size_t(3);
            const uint32_t v = kInteresting[random() % (sizeof kInteresting / sizeof kInteresting[0])];
            for (size_t k = 0; k < 4 && field + k < b.size(); ++k) b[field + k] = uint8_t(v >> (8 * k));
            break;
        }
        case 4: b.insert(b.begin() + long(at), size_t(1 + random() % 8), uint8_t(random())); break;
        default: b.erase(b.begin() + long(at), b.begin() + long(std::min(b.size(), at + 1 + random() % 8))); break;
        }
    }
    return b;
}

Bytes LayerBlock(LayerObject* layer)
{
    TQMemoryFile file;
    return WriteClipboardLayerBlock(layer, file) ? ContentOf(file) : Bytes();
}

std::vector<Bytes> Seeds(LayerOwner& owner)
{
    std::vector<Bytes> seeds;
    // Pixel rectangles.
    for (int32_t w : {1, 3}) {
        ByteWriter out;
        out.I32(kClipboardKindPixels).I32(16 + 8 * w * 2).I32(-1).I32(4).I32(w - 1).I32(6);
        for (int32_t i = 0; i < w * 2; ++i) {
            const TQColor64 c = PatternPixel(i, w, 3);
            out.Raw(&c, 8);
        }
        seeds.push_back(out.bytes);
    }
    // Raster layers with one and two blocks, a text layer.
    LayerObjectDraw* raster = new LayerObjectDraw(&owner, "層", 16, 12);
    raster->Acquire();
    raster->CoverRect(VMRect(1, 1, 4, 3));
    seeds.push_back(LayerBlock(raster));
    raster->CoverRect(VMRect(8, 6, 11, 9));
    raster->pivotSet = 1;
    raster->pivotX = 3.5f;
    seeds.push_back(LayerBlock(raster));
    raster->Release();
    LayerObjectText* text = new LayerObjectText(&owner, "字", 16, 12);
    text->Acquire();
    seeds.push_back(LayerBlock(text));
    text->Release();
    return seeds;
}

} // namespace

TEST(ClipboardBlockFuzz, CorruptedBlocksAreRefusedOrReadConsistently)
{
    LayerOwner owner;
    const std::vector<Bytes> seeds = Seeds(owner);
    for (const Bytes& s : seeds) ASSERT_FALSE(s.empty());
    std::mt19937 random(0xC11BB0A2u);
    int pixelsAccepted = 0, layersAccepted = 0;
    for (int iteration = 0; iteration < 8000; ++iteration) {
        const Bytes input = Mutate(seeds[random() % seeds.size()], random);
        // A heap block of exactly the input's size.
        uint8_t* copy = static_cast<uint8_t*>(malloc(input.empty() ? 1 : input.size()));
        ASSERT_NE(nullptr, copy);
        if (!input.empty()) memcpy(copy, input.data(), input.size());
        ClipboardBlockView view;
        if (ParseClipboardBlock(copy, input.size(), view)) {
            ASSERT_LE(size_t(view.length) + 8, input.size()) << iteration;
            if (view.kind == kClipboardKindPixels) {
                ClipboardPixelRect rect;
                if (ParseClipboardPixels(view, rect) == 0) {
                    ++pixelsAccepted;
                    const int64_t w = int64_t(rect.rect.right) - rect.rect.left;
                    const int64_t h = int64_t(rect.rect.bottom) - rect.rect.top;
                    ASSERT_EQ(size_t(w * h), rect.pixelCount) << iteration;
                    uint64_t sum = 0;
                    for (size_t i = 0; i < rect.pixelCount; ++i) sum += rect.pixels[i].a;
                    (void)sum;
                }
            } else if (LayerObject* layer = ReadClipboardLayer(view, &owner)) {
                ++layersAccepted;
                layer->Acquire();
                const Bytes written = LayerBlock(layer);
                if (!written.empty()) {
                    ClipboardBlockView again;
                    ASSERT_TRUE(ParseClipboardBlock(written.data(), written.size(), again)) << iteration;
                    LayerObject* reread = ReadClipboardLayer(again, &owner);
                    ASSERT_NE(nullptr, reread) << iteration;
                    reread->Acquire();
                    EXPECT_EQ(written, LayerBlock(reread)) << iteration;
                    reread->Release();
                }
                layer->Release();
            }
        }
        free(copy);
    }
    EXPECT_GT(pixelsAccepted, 100);
    EXPECT_GT(layersAccepted, 100);
}
