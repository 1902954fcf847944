// CompositeLayerStack: the clipping-group table, the pending stroke with
// and without a selection, the empty and outside rectangles, the memory
// guard. Each group case is compared with the same picture built from
// layers without the flag (the clipped layers cut to the base's coverage
// beforehand), so the table states what a group means rather than how the
// pass computes it.
#include "document/LayerComposite.h"

#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "document/LayerObjectDraw.h"
#include "document/LayerOwner.h"
#include "raster/pixels/TQColor64.h"

namespace {

// Composites small stacks of layers onto a 6 by 2 canvas and checks the resulting pixels. Stack
// turns a list of LayerSpec entries into real layers, hands their pointers to CompositeLayerStack
// through Run and reads the target back as 8-bit ARGB. The list is top first, so index 0 is the
// topmost layer and the last index the bottom one. Group cases compare two such stacks row by row,
// while the other tests look at single pixels, raw bytes or the order in which the guard was
// asked.
const int32_t kW = 6;
const int32_t kH = 2;
const uint32_t kCanvas = 0xFFFFFFFFu;

// A layer description: colour over columns [from, to), visible, masked
// with the layer below.
struct LayerSpec {
    uint32_t argb;
    int32_t from;
    int32_t to;
    bool visible;
    bool mask;
};

// Holds one reference to each layer it builds, together with the target pixels and the scratch
// planes the job points into, so it has to outlive any call that uses them.
class Stack {
public:
    explicit Stack(const std::vector<LayerSpec>& specs)
    {
        for (const LayerSpec& s : specs) {
            LayerObjectDraw* layer = new LayerObjectDraw(&owner, "layer", kW, kH);
            // This reference is the one the destructor gives back.
            layer->Acquire();
            layer->visible = s.visible ? 1 : 0;
            layer->maskWithBelow = s.mask ? 1 : 0;
            // An empty range such as 0 to 0 leaves the layer without a block, which the stroke
            // tests use to get a layer with no pixels of its own.
            if (s.to > s.from) {
                const VMRect r(s.from, 0, s.to, kH);
                // The cover has to come first: outside a block PixelAtXY hands out one shared
                // transparent pixel, and the colours written below would be lost.
                EXPECT_GE(layer->CoverRect(r), 0);
                for (int32_t y = 0; y < kH; ++y)
                    for (int32_t x = s.from; x < s.to; ++x) *layer->PixelAtXY(x, y) = Argb32ToColor64(s.argb);
            }
            layers.push_back(layer);
        }
        // A marker value that differs from the colours used here, so a pixel the pass did not
        // write can be told from one it did.
        pixels.assign(kW * kH, TQColor64{1, 2, 3, 4});
        // Two planes of kW * kH bytes, one after the other.
        planes.assign(kW * kH * 2, 0x5A);  // stale bytes: the pass must not rely on them
    }
    ~Stack()
    {
        // The destructor body runs before the members are destroyed, so owner still exists while
        // its layers are released.
        for (LayerObject* l : layers) l->Release();
    }

    // Returns the pass's own result, 0 on success. With the defaults there is no current layer and
    // no stroke; a stroke without mask and bounds stands for painting without a selection.
    int32_t Run(const VMRect& rect, int32_t current = -1, const TQColor64* stroke = nullptr,
                const uint8_t* mask = nullptr, const VMRect* maskBounds = nullptr)
    {
        LayerStackComposite job;
        job.target = pixels.data();
        job.width = kW;
        job.height = kH;
        job.canvasColor = kCanvas;
        job.layers = layers.data();
        job.layerCount = static_cast<int32_t>(layers.size());
        job.currentLayer = current;
        job.planes = planes.data();
        job.stroke = stroke;
        job.strokeMask = mask;
        job.strokeMaskBounds = maskBounds;
        return CompositeLayerStack(job, rect);
    }
    int32_t RunAll() { return Run(VMRect(0, 0, kW, kH)); }

    uint32_t At(int32_t x, int32_t y = 0) const { return Color64ToArgb32(pixels[y * kW + x]); }
    // Puts a whole row into one string, so a mismatch prints six pixels at once instead of the
    // first wrong one. An entry needs 10 bytes of the buffer: eight hex digits, a space and the
    // terminator.
    std::string Row(int32_t y = 0) const
    {
        std::string text;
        char buffer[16];
        for (int32_t x = 0; x < kW; ++x) {
            snprintf(buffer, sizeof(buffer), "%08X ", At(x, y));
            text += buffer;
        }
        return text;
    }

    LayerOwner owner;
    std::vector<LayerObject*> layers;
    std::vector<TQColor64> pixels;
    std::vector<uint8_t> planes;
};

struct GroupCase {
    const char* name;
    std::vector<LayerSpec> stack;      // top first
    std::vector<LayerSpec> flattened;  // the same picture without groups
};

const uint32_t kRed = 0xFFFF0000u;
const uint32_t kGreen = 0xFF00FF00u;
const uint32_t kBlue = 0xFF0000FFu;
// Half alpha matters for a base layer: an opaque member clipped to it takes over its coverage, so
// opaque red over this green must look like kHalfRed (alpha 255 * 128 / 255 = 128 = 0x80).
const uint32_t kHalfGreen = 0x8000FF00u;
const uint32_t kHalfRed = 0x80FF0000u;

TEST(LayerComposite, ClippingGroupTable)
{
    // Ranges are half open and the flattened ones are intersections with the base. In the second
    // case the base covers 1 to 4, so red 3 to 6 shrinks to 3 to 4 and blue 0 to 6 to 1 to 4. A
    // hidden base removes its members even where a visible layer lies further down, but a hidden
    // member does not end the group.
    const std::vector<GroupCase> cases = {
        {"masked layer clipped to its base",
         {{kRed, 0, 6, true, true}, {kGreen, 0, 2, true, false}},
         {{kRed, 0, 2, true, false}, {kGreen, 0, 2, true, false}}},
        {"two masked layers both clipped by the bottom one",
         {{kRed, 3, 6, true, true}, {kBlue, 0, 6, true, true}, {kGreen, 1, 4, true, false}},
         {{kRed, 3, 4, true, false}, {kBlue, 1, 4, true, false}, {kGreen, 1, 4, true, false}}},
        {"hiding the base hides its whole group",
         {{kRed, 0, 6, true, true}, {kBlue, 0, 6, true, true}, {kGreen, 0, 2, false, false}},
         {}},
        {"a masked bottom layer is drawn unclipped",
         {{kGreen, 1, 3, true, true}},
         {{kGreen, 1, 3, true, false}}},
        {"a masked layer above a hidden layer is invisible",
         {{kRed, 0, 6, true, true}, {kBlue, 0, 6, false, false}, {kGreen, 0, 6, true, false}},
         {{kGreen, 0, 6, true, false}}},
        {"a masked base with masked layers above is drawn normally",
         {{kRed, 0, 6, true, true}, {kHalfGreen, 1, 4, true, true}},
         {{kHalfRed, 1, 4, true, false}, {kHalfGreen, 1, 4, true, false}}},
        {"a plain layer above a group is not clipped",
         {{kBlue, 5, 6, true, false}, {kRed, 0, 6, true, true}, {kGreen, 2, 4, true, false}},
         {{kBlue, 5, 6, true, false}, {kRed, 2, 4, true, false}, {kGreen, 2, 4, true, false}}},
        {"two groups each clip to their own base",
         {{kRed, 0, 6, true, true}, {kGreen, 4, 6, true, false}, {kBlue, 0, 6, true, true},
          {kGreen, 0, 2, true, false}},
         {{kRed, 4, 6, true, false}, {kGreen, 4, 6, true, false}, {kBlue, 0, 2, true, false},
          {kGreen, 0, 2, true, false}}},
        {"a hidden member leaves the group running",
         {{kRed, 0, 6, true, true}, {kBlue, 0, 6, false, true}, {kGreen, 0, 3, true, false}},
         {{kRed, 0, 3, true, false}, {kGreen, 0, 3, true, false}}},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stack grouped(c.stack);
        // For the hidden base this stack has no layers at all, and a layer count of 0 must still
        // succeed.
        Stack plain(c.flattened);
        EXPECT_EQ(0, grouped.RunAll());
        EXPECT_EQ(0, plain.RunAll());
        EXPECT_EQ(plain.Row(0), grouped.Row(0));
        EXPECT_EQ(plain.Row(1), grouped.Row(1));
    }
}

TEST(LayerComposite, AllLayersHiddenShowTheCanvasColour)
{
    // The bottom layer is hidden and masked at once; being drawn unclipped at the bottom must not
    // make it visible.
    Stack s({{kRed, 0, 6, false, false}, {kGreen, 0, 6, false, true}});
    EXPECT_EQ(0, s.RunAll());
    for (int32_t x = 0; x < kW; ++x) EXPECT_EQ(kCanvas, s.At(x));
}

TEST(LayerComposite, EmptyOrOutsideRectanglesChangeNothing)
{
    Stack s({{kRed, 0, 6, true, false}});
    const std::vector<TQColor64> before = s.pixels;
    // In order: right before left, bottom above top, starting at the column just past the canvas,
    // ending at column 0 (exclusive), and zero width. They count as nothing to do, hence result 0
    // and not an error.
    const std::vector<VMRect> rects = {VMRect(3, 0, 2, 2), VMRect(0, 1, 6, 0), VMRect(6, 0, 9, 2),
                                       VMRect(-4, -4, 0, 2), VMRect(2, 0, 2, 2)};
    for (const VMRect& r : rects) {
        EXPECT_EQ(0, s.Run(r));
        // Compares the raw 16-bit channels, because At would round away a small change.
        EXPECT_EQ(0, memcmp(before.data(), s.pixels.data(), before.size() * sizeof(TQColor64)));
    }
}

TEST(LayerComposite, OnlyTheRectangleIsRebuilt)
{
    Stack s({{kRed, 0, 6, true, false}});
    // Cut to the canvas, this leaves columns 0 and 1 of row 0. Column 2 and row 1 must keep the
    // marker value.
    EXPECT_EQ(0, s.Run(VMRect(-3, 0, 2, 1)));
    EXPECT_EQ(kRed, s.At(0));
    EXPECT_EQ(kRed, s.At(1));
    EXPECT_NE(kRed, s.At(2));
    EXPECT_NE(kRed, s.At(0, 1));
}

// Without a selection the pending stroke of the current layer (index 0) is
// composited unmasked, over the layer's pixels and where it has none.
TEST(LayerComposite, StrokeWithoutSelectionIsUnmasked)
{
    const uint32_t kYellow = 0xFFFFFF00u;
    std::vector<TQColor64> stroke(kW * kH, Argb32ToColor64(kBlue));
    // Runs twice, with painted 0 and then 3, so the top layer has either no block or one over
    // columns 0 to 3.
    for (int32_t painted = 0; painted <= 3; painted += 3) {
        SCOPED_TRACE(painted ? "layer with pixels" : "empty layer");
        Stack s({{kYellow, 0, painted, true, false}, {kGreen, 0, 6, true, false}});
        EXPECT_EQ(0, s.Run(VMRect(0, 0, kW, kH), 0, stroke.data()));
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) EXPECT_EQ(kBlue, s.At(x, y)) << x << "," << y;
    }
}

TEST(LayerComposite, StrokeOnAClippedLayerIsClippedToo)
{
    std::vector<TQColor64> stroke(kW * kH, Argb32ToColor64(kBlue));
    // The top layer has no pixels, so whatever shows of it comes from the stroke. The stroke fills
    // the canvas, yet only the base's columns 0 and 1 may turn blue.
    Stack s({{0, 0, 0, true, true}, {kGreen, 0, 2, true, false}});
    EXPECT_EQ(0, s.Run(VMRect(0, 0, kW, kH), 0, stroke.data()));
    EXPECT_EQ(kBlue, s.At(0));
    EXPECT_EQ(kBlue, s.At(1));
    EXPECT_EQ(kCanvas, s.At(2));
}

struct GuardLog {
    std::vector<int32_t> seen;
    // No layer has index -1, so with this default Guard lets the whole pass run.
    int32_t stopAt = -1;
    int32_t code = 0;
};

// Called with the index of the layer about to be drawn; 0 lets the pass go on, another value ends
// it.
int32_t Guard(void* context, int32_t index)
{
    GuardLog& log = *static_cast<GuardLog*>(context);
    log.seen.push_back(index);
    return index == log.stopAt ? log.code : 0;
}

TEST(LayerComposite, GuardRunsBeforeEachLayerBottomUpAndStops)
{
    Stack s({{kRed, 0, 6, true, false}, {kBlue, 0, 6, true, false}, {kGreen, 0, 6, true, false}});
    GuardLog log;
    log.stopAt = 1;
    log.code = 17;
    // Filled in by hand because Run has no parameters for the guard.
    LayerStackComposite job;
    job.target = s.pixels.data();
    job.width = kW;
    job.height = kH;
    job.canvasColor = kCanvas;
    job.layers = s.layers.data();
    job.layerCount = 3;
    job.planes = s.planes.data();
    job.guard = &Guard;
    job.guardContext = &log;
    // The guard's own code comes back unchanged as the result.
    EXPECT_EQ(17, CompositeLayerStack(job, VMRect(0, 0, kW, kH)));
    // Index 2 is the bottom layer. The guard refuses index 1 before blue is drawn, and index 0 is
    // not asked about.
    EXPECT_EQ((std::vector<int32_t>{2, 1}), log.seen);
    // The bottom layer is there, the rest missing.
    EXPECT_EQ(kGreen, s.At(0));
}

} // namespace
