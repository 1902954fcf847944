// The composite a document builds piece by piece (the stroke worker's
// previews and final flush, the fill's area, the undo and redo of the
// fill) equals a full recomposite of its layers; the document saved to the
// native format and loaded back has each layer's pixels rounded to eight
// bits a channel (the file's pixel record is 32-bit ARGB) and nothing else
// changed, so the reopened composite is the composite of the rounded
// layers: off by a little only where it is partly transparent.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "DocumentInputSupportWin32.h"
#include "DocumentToolsSupportWin32.h"
#include "document/Tq2ImageLoader.h"
#include "document/Tq2ImageSaver.h"
#include "tests/support/TestSupport.h"

using namespace docwindowtest;

namespace {

const int32_t kSide = 160;

std::vector<TQColor64> CompositeCopy(const DocumentWindow& d)
{
    return std::vector<TQColor64>(d.compositeBuffer, d.compositeBuffer + size_t(d.width) * size_t(d.height));
}

// Two pixels are the same when both are fully transparent (whatever their
// colour) or all four channels are equal.
bool Same(const TQColor64& a, const TQColor64& b)
{
    if (a.a == 0 && b.a == 0) return true;
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

int32_t CountDifferences(const std::vector<TQColor64>& a, const std::vector<TQColor64>& b)
{
    int32_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!Same(a[i], b[i])) ++count;
    return count;
}

std::vector<TQColor64> LayerPixels(DocumentWindow& d, int32_t index)
{
    std::vector<TQColor64> p;
    LayerObjectDraw* layer = dynamic_cast<LayerObjectDraw*>(d.layers[index]);
    if (!layer) return p;
    for (int32_t y = 0; y < d.height; ++y)
        for (int32_t x = 0; x < d.width; ++x) p.push_back(*layer->PixelAtPoint(VMPoint(x, y)));
    return p;
}

TQColor64 RoundedToBytes(const TQColor64& c)
{
    return Argb32ToColor64(Color64ToArgb32(c));
}

// One channel of an ARGB32 pixel shown over a grey backdrop, in bytes.
int32_t OverBackdrop(uint32_t argb, int32_t shift, uint32_t backdrop)
{
    const uint32_t alpha = argb >> 24, channel = (argb >> shift) & 0xFF;
    return static_cast<int32_t>((channel * alpha + backdrop * (255 - alpha) + 127) / 255);
}

class CompositeReopen : public ::testing::Test {
protected:
    void SetUp() override
    {
        tip.reset(MakeSoftTip(21));
        shell.brushTip = tip.get();
        worker.reset(new ProcessThread());
        ASSERT_TRUE(worker->Create());
        shell.worker = worker.get();
        document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
        ASSERT_TRUE(document->InitNewDocument(kSide, kSide, 0x00FFFFFFu, true, kFirstLayerRaster));
    }
    void TearDown() override
    {
        document.reset();
        shell.worker = nullptr;
        worker.reset();
    }
    void Drag(int32_t tool, const std::vector<TabletStatus>& events)
    {
        TabletStatus press = events.front();
        document->BeginTool(press, kDragMouse, tool, false);
        for (size_t i = 1; i + 1 < events.size(); ++i) {
            TabletStatus e = events[i];
            document->DragTool(e);
        }
        TabletStatus release = events.back();
        document->EndTool(release);
    }
    // A stroke of many moves from one point to another.
    void Stroke(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
    {
        shell.activeColor = colour;
        std::vector<TabletStatus> events;
        const int32_t n = 40;
        for (int32_t i = 0; i <= n; ++i) {
            TabletStatus e = At(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n);
            e.windowPosition = VMPoint(i, 0);  // no two alike: the queue keeps every move
            events.push_back(e);
        }
        Drag(kToolBrush, events);
    }

    HeapScope heapScope;
    ToolShell shell;
    std::unique_ptr<BrushTip> tip;
    std::unique_ptr<ProcessThread> worker;
    std::unique_ptr<DocumentWindow> document;
};

TEST_F(CompositeReopen, APaintedAndFilledDocumentComposesAsAWholeAndReopensWithItsLayersRoundedToBytes)
{
    DocumentWindow& d = *document;
    Stroke(30, 30, 130, 30, 0xFF000000u);
    Stroke(30, 50, 30, 140, 0xFFC02040u);
    Stroke(50, 60, 140, 140, 0xFF2080E0u);
    // The strokes' previews and final composites, then a whole one.
    const std::vector<TQColor64> stroked = CompositeCopy(d);
    ASSERT_EQ(0, d.CompositeLayers(VMRect(0, 0, kSide, kSide), false, false, false));
    EXPECT_EQ(0, CountDifferences(stroked, CompositeCopy(d)));
    ASSERT_EQ(0, d.AddDrawLayer());
    ASSERT_EQ(2, d.layers.GetCount());
    shell.options.tolerance = 20;
    shell.options.useMergedImage = true;
    shell.options.antialias = true;
    shell.activeColor = 0xFF40C060u;
    Drag(kToolBucket, {At(100, 100), At(100, 100)});
    LayerObjectDraw* fillLayer = dynamic_cast<LayerObjectDraw*>(d.layers[0]);
    ASSERT_NE(nullptr, fillLayer);
    EXPECT_EQ(0xFF40C060u, Color64ToArgb32(*fillLayer->PixelAtPoint(VMPoint(100, 100))));
    const std::vector<TQColor64> filled = CompositeCopy(d);
    ASSERT_TRUE(d.Undo());
    ASSERT_TRUE(d.Redo(true));

    // What was built area by area is what a whole recomposite gives.
    const std::vector<TQColor64> live = CompositeCopy(d);
    EXPECT_EQ(0, CountDifferences(filled, live));
    ASSERT_EQ(0, d.CompositeLayers(VMRect(0, 0, kSide, kSide), false, false, false));
    EXPECT_EQ(0, CountDifferences(live, CompositeCopy(d)));

    const std::string path = tqtest::TempFolder("CompositeReopen") + "\\reopen.tq2";
    Tq2ImageSaver saver;
    saver.SetId(0);
    int32_t mode = 1, keep = 0, threshold = 0;
    ASSERT_EQ(1, saver.Prepare(path.c_str(), &mode, &keep, &threshold, nullptr));
    ASSERT_TRUE(d.SaveToImageSaver(&saver, mode, keep != 0, threshold, -1));
    ASSERT_TRUE(saver.Finish(true));
    DocumentWindow loaded(GetModuleHandleW(nullptr), &shell);
    Tq2ImageLoader loader;
    loader.SetId(0);
    ASSERT_EQ(1, loader.Open(path.c_str(), false));
    ASSERT_EQ(0, loaded.LoadFromImageLoader(&loader));
    EXPECT_TRUE(loader.Close());
    EXPECT_EQ(d.canvasColor, loaded.canvasColor);
    ASSERT_EQ(d.layers.GetCount(), loaded.layers.GetCount());

    // Each reopened layer is the painted one rounded to bytes; the soft
    // edges' sixteen-bit values were not all whole bytes.
    int32_t rounded = 0;
    for (int32_t i = 0; i < loaded.layers.GetCount(); ++i) {
        EXPECT_EQ(d.layers[i]->blendMode, loaded.layers[i]->blendMode) << i;
        EXPECT_EQ(d.layers[i]->opacity, loaded.layers[i]->opacity) << i;
        EXPECT_EQ(d.layers[i]->visible, loaded.layers[i]->visible) << i;
        EXPECT_EQ(d.layers[i]->maskWithBelow, loaded.layers[i]->maskWithBelow) << i;
        std::vector<TQColor64> painted = LayerPixels(d, i);
        const std::vector<TQColor64> reopened = LayerPixels(loaded, i);
        rounded += CountDifferences(painted, reopened);
        for (TQColor64& p : painted) p = RoundedToBytes(p);
        EXPECT_EQ(0, CountDifferences(painted, reopened)) << "layer " << i;
    }
    EXPECT_GT(rounded, 0);

    // Shown over black and over white, in bytes, the reopened composite is
    // off by at most 2 a channel, and only where it is partly transparent.
    const std::vector<TQColor64> reopened = CompositeCopy(loaded);
    int32_t differ = 0;
    for (size_t i = 0; i < live.size(); ++i) {
        const uint32_t a = Color64ToArgb32(live[i]), b = Color64ToArgb32(reopened[i]);
        int32_t widest = 0;
        for (uint32_t backdrop : {0u, 255u}) {
            for (int32_t shift = 0; shift < 24; shift += 8) {
                const int32_t gap = OverBackdrop(a, shift, backdrop) - OverBackdrop(b, shift, backdrop);
                if ((gap < 0 ? -gap : gap) > widest) widest = gap < 0 ? -gap : gap;
            }
        }
        if (widest == 0) continue;
        ++differ;
        EXPECT_LT(a >> 24, 255u) << i % kSide << "," << i / kSide;
        EXPECT_LE(widest, 2) << i % kSide << "," << i / kSide;
    }
    EXPECT_GT(differ, 0);

    // The painted document's layers rounded the same way compose to exactly
    // the reopened composite.
    for (int32_t i = 0; i < d.layers.GetCount(); ++i) {
        LayerObjectDraw* layer = dynamic_cast<LayerObjectDraw*>(d.layers[i]);
        ASSERT_NE(nullptr, layer);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                TQColor64* p = layer->PixelAtPoint(VMPoint(x, y));
                if (p->a) *p = RoundedToBytes(*p);
            }
    }
    ASSERT_EQ(0, d.CompositeLayers(VMRect(0, 0, kSide, kSide), false, false, false));
    EXPECT_EQ(0, CountDifferences(CompositeCopy(d), reopened));
}

} // namespace
