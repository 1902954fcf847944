// Channel decomposition and merging through the fake host: a layer split
// into its four channel layers and merged back is the layer again, bit for
// bit (layers and sub-layers, any of the four current); the channel
// layers' names, blends, opacities and pixels; the merge's refusals with
// their messages (and no second error from the host); an R layer at half
// opacity; an empty layer; the vector positions the split keeps.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "AdjustTestSupport.h"
#include "plugins/adjustpack/ChannelImageProcess.h"

using namespace adjustpack;
using adjusttest::MessageScope;
using adjusttest::RecordedMessages;

namespace {

// The canvas is larger than the area Painted fills (x 2 to 7, y 1 to 5), which leaves a
// transparent border on all four sides. Pixels are stored row by row, at y * kW + x.
const int32_t kW = 9;
const int32_t kH = 7;

// Colour counts even where alpha is 0, because a split and merge must also bring back the colour
// of fully transparent pixels.
bool Same(const TQColor64& a, const TQColor64& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool SamePixels(const fakehost::Layer& a, const fakehost::Layer& b)
{
    // The sizes are compared first so that the loop can index both layers.
    if (a.pixels.size() != b.pixels.size()) return false;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (!Same(a.pixels[i], b.pixels[i])) return false;
    }
    return true;
}

// A layer of varied pixels: translucent, opaque, fully transparent with a
// colour, and transparent black around its content.
fakehost::Layer Painted(fakehost::Host& host, const char* name, uint16_t seed)
{
    // The empty rectangle still yields a pixel buffer for the whole canvas, which the loop then
    // writes into.
    fakehost::Layer l = host.MakeLayer(TQColor64{0, 0, 0, 0}, 0, 0, 0, 0);
    for (int32_t y = 1; y < 6; ++y) {
        for (int32_t x = 2; x < 8; ++x) {
            const uint16_t v = static_cast<uint16_t>(seed * 97 + x * 1031 + y * 7919);
            // Where x + y is a multiple of 4 the pixel gets alpha 0 but keeps its colour.
            // Elsewhere alpha falls with x and y: at (3, 2) it is 65280 - 11000 = 54280.
            const uint16_t a = (x + y) % 4 == 0 ? 0 : static_cast<uint16_t>(65280 - (x * 3000 + y * 1000) % 60000);
            l.pixels[y * kW + x] = TQColor64{v, static_cast<uint16_t>(v ^ 0x5A5A), static_cast<uint16_t>(v * 3), a};
        }
    }
    l.pixels[1 * kW + 2].a = 65280;  // the content rectangle's corners hold alpha
    // x + y is 12 here, so the loop has given this corner alpha 0.
    l.pixels[5 * kW + 7].a = 65280;
    l.name = name;
    // Opacity, mask flag and blend are set to marked values so that the tests can see which of
    // them survive: the split hands the opacity to the A layer and the mask flag to all four,
    // while the blend 5 is not carried through.
    l.opacity = 80;
    l.maskWithBelow = 1;
    l.blendMode = 5;
    return l;
}

// The members are built in the order they are declared, so messages must stay ahead of scope,
// which is constructed from it. Destruction runs in reverse and ends the scope while the message
// list still exists.
class AdjustChannel : public ::testing::Test {
protected:
    AdjustChannel() : host(adjusttest::LinkedExports(), kW, kH), scope(messages) {}

    fakehost::Host host;
    RecordedMessages messages;
    MessageScope scope;
};

TEST_F(AdjustChannel, DecomposeMakesFourChannelLayers)
{
    const fakehost::Layer above = host.MakeLayer(TQColor64{65280, 65280, 0, 65280}, 0, 0, 3, 3);
    const fakehost::Layer source = Painted(host, "背景", 1);
    // The same layer stands on both sides of the source, so channel layers put in the wrong place,
    // or a neighbour overwritten, would show at index 0 or 5.
    host.layers = {above, source, above};
    // The numbers are the layer index and the sub-layer index, with -1 for the layer itself. A
    // result of 1 means success.
    ASSERT_EQ(1, host.Run("chan_decomp", 1, -1));
    ASSERT_EQ(6u, host.layers.size());
    EXPECT_TRUE(SamePixels(above, host.layers[0]));
    EXPECT_TRUE(SamePixels(above, host.layers[5]));
    const char* const names[4] = {"[R]背景", "[G]背景", "[B]背景", "[A]背景"};
    const int32_t blends[4] = {2, 2, 2, 1};
    // The colour layers stay at 100 and the A layer alone carries the source's opacity of 80, from
    // which the merge restores it.
    const int32_t opacities[4] = {100, 100, 100, 80};
    for (int32_t k = 0; k < 4; ++k) {
        const fakehost::Layer& c = host.layers[1 + k];
        EXPECT_EQ(names[k], c.name);
        EXPECT_EQ(blends[k], c.blendMode) << k;
        EXPECT_EQ(opacities[k], c.opacity) << k;
        EXPECT_EQ(1, c.maskWithBelow) << k;
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                const TQColor64 p = source.pixels[y * kW + x];
                // The test is the content rectangle, not alpha. A transparent pixel inside it
                // still gives opaque pixels in the R, G and B layers, which is how its colour
                // survives; its alpha 0 goes to the A layer. Outside the rectangle all four layers
                // stay zero.
                const bool inside = x >= 2 && x < 8 && y >= 1 && y < 6;
                TQColor64 want = {0, 0, 0, 0};
                if (inside) {
                    const TQColor64 table[4] = {{p.r, 0, 0, 65280}, {0, p.g, 0, 65280}, {0, 0, p.b, 65280}, {0, 0, 0, p.a}};
                    want = table[k];
                }
                EXPECT_TRUE(Same(want, c.pixels[y * kW + x])) << k << " at " << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(AdjustChannel, ANameIsCutBeforeADoubleByteCharacter)
{
    // The base name may take 57 bytes. A cut there would keep the first byte of the double-byte
    // character and drop its second, so the whole character goes and 56 bytes remain, 59 with the
    // prefix.
    std::string long60(56, 'a');
    long60 += "\x88\x9f";  // a double-byte character at bytes 57 and 58
    long60 += "bb";
    ASSERT_EQ(60u, long60.size());
    host.layers = {host.MakeLayer(TQColor64{1, 2, 3, 65280}, 0, 0, 2, 2)};
    host.layers[0].name = long60;
    ASSERT_EQ(1, host.Run("chan_decomp", 0, -1));
    ASSERT_EQ(4u, host.layers.size());
    EXPECT_EQ("[R]" + std::string(56, 'a'), host.layers[0].name);
    EXPECT_EQ(0, CutShiftJisName("\x88", 1, 57)) << "a lead byte without its second byte";
    // Single-byte text may use the full 57 bytes; the shorter result above comes from the
    // character boundary alone.
    EXPECT_EQ(57, CutShiftJisName(std::string(60, 'x').c_str(), 60, 57));
}

// Every layer position and every channel layer current: the merge gives
// the source back exactly.
TEST_F(AdjustChannel, DecomposeThenMergeGivesTheLayerBack)
{
    const fakehost::Layer other = host.MakeLayer(TQColor64{100, 200, 300, 65280}, 1, 1, 4, 4);
    for (int32_t position = 0; position < 3; ++position) {
        for (int32_t channel = 0; channel < 4; ++channel) {
            const fakehost::Layer source = Painted(host, "背景", static_cast<uint16_t>(position + 3));
            std::vector<fakehost::Layer> document = {other, other};
            // Inserting at 0, 1 and 2 puts the source above, between and below the two other
            // layers.
            document.insert(document.begin() + position, source);
            host.layers = document;
            ASSERT_EQ(1, host.Run("chan_decomp", position, -1));
            ASSERT_EQ(6u, host.layers.size());
            // The four channel layers start at the source's old index, so position + channel makes
            // each of them current in turn, from R down to A.
            ASSERT_EQ(1, host.Run("chan_merge", position + channel, -1)) << position << " " << channel;
            ASSERT_EQ(3u, host.layers.size());
            const fakehost::Layer& merged = host.layers[position];
            EXPECT_EQ("背景", merged.name);
            // The source had blend 5. The split does not record it in the channel layers, so the
            // merge has nothing to restore it from.
            EXPECT_EQ(0, merged.blendMode) << "the normal blend";
            EXPECT_EQ(source.opacity, merged.opacity);
            EXPECT_EQ(source.maskWithBelow, merged.maskWithBelow);
            EXPECT_TRUE(SamePixels(source, merged)) << position << " " << channel;
            for (size_t i = 0; i < host.layers.size(); ++i) {
                if (static_cast<int32_t>(i) == position) continue;
                EXPECT_TRUE(SamePixels(other, host.layers[i]));
            }
        }
    }
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(AdjustChannel, SubLayersSplitAndJoinInsideTheirLayer)
{
    fakehost::Layer parent = host.MakeLayer(TQColor64{500, 600, 700, 65280}, 0, 0, kW, 2);
    const fakehost::Layer sub = Painted(host, "線画", 9);
    const fakehost::Layer sibling = host.MakeLayer(TQColor64{1, 1, 1, 65280}, 0, 0, 1, 1);
    parent.subLayers = {sibling, sub};
    host.layers = {host.MakeLayer(TQColor64{9, 9, 9, 65280}, 0, 0, 2, 2), parent};
    // This names sub-layer 1 of layer 1. Its four channel layers take sub-indices 1 to 4 after the
    // sibling, and the count of top-level layers stays 2.
    ASSERT_EQ(1, host.Run("chan_decomp", 1, 1));
    ASSERT_EQ(2u, host.layers.size());
    const fakehost::Layer& split = host.layers[1];
    ASSERT_EQ(5u, split.subLayers.size());
    EXPECT_TRUE(SamePixels(parent, split)) << "the parent keeps its own pixels";
    EXPECT_EQ("[R]線画", split.subLayers[1].name);
    EXPECT_EQ("[A]線画", split.subLayers[4].name);
    // Sub-layer 3 is the B layer; as with whole layers, the merge may start from any of the four.
    ASSERT_EQ(1, host.Run("chan_merge", 1, 3));
    // The layer is looked up afresh here instead of through split, since that reference need not
    // outlive a run that changes the document.
    ASSERT_EQ(2u, host.layers[1].subLayers.size());
    EXPECT_TRUE(SamePixels(parent, host.layers[1]));
    EXPECT_TRUE(SamePixels(sibling, host.layers[1].subLayers[0]));
    EXPECT_EQ("線画", host.layers[1].subLayers[1].name);
    EXPECT_TRUE(SamePixels(sub, host.layers[1].subLayers[1]));
}

TEST_F(AdjustChannel, UnsuitableSetsAreRefusedWithTheirMessage)
{
    const TQColor64 px = {1000, 2000, 3000, 65280};
    const auto layer = [&](const char* name) {
        fakehost::Layer l = host.MakeLayer(px, 0, 0, 3, 3);
        l.name = name;
        return l;
    };
    // The current index picks the layer whose base name the others must match in full, so "ab"
    // does not complete a set of "a". The second G counts as a duplicate because it comes before
    // the B and A layers, while the set is still incomplete.
    const struct {
        const char* what;
        std::vector<const char*> names;
        int32_t current;
        const char* message;
    } cases[] = {
        {"not a channel layer", {"[R]a", "[G]a", "[B]a", "a"}, 3, "カレントレイヤーはチャンネル画像ではありません。"},
        {"a prefix alone", {"[R]", "[G]", "[B]", "[A]"}, 0, "カレントレイヤーはチャンネル画像ではありません。"},
        {"no A layer", {"[R]a", "[G]a", "[B]a", "b"}, 0, "チャンネル画像が揃っていません。"},
        {"another base name", {"[R]a", "[G]a", "[B]a", "[A]ab"}, 1, "チャンネル画像が揃っていません。"},
        {"two G layers", {"[R]a", "[G]a", "[G]a", "[B]a", "[A]a"}, 0, "緑チャンネル画像が重複しています。"},
        {"A above R", {"[A]a", "[R]a", "[G]a", "[B]a"}, 1, "αチャンネル画像は他のチャンネル画像よりも下に置いてください。"},
    };
    for (const auto& c : cases) {
        host.layers.clear();
        for (const char* name : c.names) host.layers.push_back(layer(name));
        // A refused merge must leave the document as it was, so the layers are copied beforehand
        // and their count and names compared afterwards.
        const std::vector<fakehost::Layer> before = host.layers;
        messages.texts.clear();
        // -1: the user has read the message; the host shows no error of its own.
        EXPECT_EQ(-1, host.Run("chan_merge", c.current, -1)) << c.what;
        ASSERT_EQ(1u, messages.texts.size()) << c.what;
        EXPECT_EQ(c.message, messages.texts[0]) << c.what;
        ASSERT_EQ(before.size(), host.layers.size()) << c.what;
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i].name, host.layers[i].name) << c.what;
    }
    // A duplicate found after the set is complete is not looked for.
    host.layers = {layer("[R]a"), layer("[G]a"), layer("[B]a"), layer("[A]a"), layer("[G]a")};
    messages.texts.clear();
    EXPECT_EQ(1, host.Run("chan_merge", 0, -1));
    EXPECT_TRUE(messages.texts.empty());
    // Four of the five layers became one, and the extra [G]a is left beside it.
    EXPECT_EQ(2u, host.layers.size());
}

TEST_F(AdjustChannel, OnlyChannelLayersOfTheSameLevelAreTaken)
{
    const TQColor64 px = {1000, 2000, 3000, 65280};
    fakehost::Layer r = host.MakeLayer(px, 0, 0, 3, 3);
    r.name = "[R]a";
    fakehost::Layer g = r, b = r, a = r;
    g.name = "[G]a";
    b.name = "[B]a";
    a.name = "[A]a";
    // The A layer is a sub-layer: it does not count for a merge of layers.
    fakehost::Layer holder = host.MakeLayer(px, 0, 0, 2, 2);
    holder.name = "holder";
    holder.subLayers = {a};
    // Had the search gone into sub-layers, the A inside the holder would have completed the set
    // below the other three and the merge would have succeeded.
    host.layers = {r, g, b, holder};
    EXPECT_EQ(-1, host.Run("chan_merge", 0, -1));
    ASSERT_EQ(1u, messages.texts.size());
    EXPECT_EQ("チャンネル画像が揃っていません。", messages.texts[0]);
}

TEST_F(AdjustChannel, ChannelOpacityScalesItsChannel)
{
    host.layers = {host.MakeLayer(TQColor64{40000, 30000, 20000, 65280}, 0, 0, 4, 4)};
    ASSERT_EQ(1, host.Run("chan_decomp", 0, -1));
    // The merge applies a channel layer's opacity to its own channel: 40000 * 50 / 100 = 20000 for
    // red, while green, blue and alpha keep their values.
    host.layers[0].opacity = 50;  // the R layer
    ASSERT_EQ(1, host.Run("chan_merge", 3, -1));
    ASSERT_EQ(1u, host.layers.size());
    EXPECT_TRUE(Same(TQColor64{20000, 30000, 20000, 65280}, host.layers[0].pixels[0]));
}

TEST_F(AdjustChannel, AnEmptyLayerSplitsIntoEmptyChannelLayers)
{
    // The painted layer at index 0 shifts the channel layers to 1 to 4, hence the k - 1 when
    // looking up the prefix.
    host.layers = {host.MakeLayer(TQColor64{1, 1, 1, 65280}, 0, 0, 1, 1), host.MakeLayer(TQColor64{}, 0, 0, 0, 0)};
    host.layers[1].name = "空";
    ASSERT_EQ(1, host.Run("chan_decomp", 1, -1));
    ASSERT_EQ(5u, host.layers.size());
    for (int32_t k = 1; k < 5; ++k) {
        EXPECT_EQ(std::string(kChannelPrefixes[k - 1]) + "空", host.layers[k].name);
        // With no content rectangle even the R, G and B layers stay transparent, where inside
        // content they would be opaque.
        for (const TQColor64& p : host.layers[k].pixels) EXPECT_EQ(0, p.a);
    }
}

TEST_F(AdjustChannel, AMergeWithoutItsCurrentLayerFails)
{
    // No layer 7: phase 1 ends the run without a message, as a failure.
    host.layers = {host.MakeLayer(TQColor64{1, 1, 1, 65280}, 0, 0, 1, 1)};
    // The 0 is distinct from the -1 of a refused merge, which says that a message has already been
    // shown.
    EXPECT_EQ(0, host.Run("chan_merge", 7, -1));
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(AdjustChannel, TheSplitLayersVectorPositionsAreGiven)
{
    // The process is driven directly, without the host, so its layer indices are set by hand to
    // stand for the states before and after the split.
    ChannelDecomposeImageProcess process;
    process.currentLayer = 2;
    process.startLayer = 2;
    double x = 1, y = 2;
    EXPECT_TRUE(process.AdjustLocate(0, 1, -1, &x, &y)) << "another layer";
    // False is returned for the start layer while currentLayer still equals startLayer. Once
    // currentLayer has moved on, the same query returns true.
    EXPECT_FALSE(process.AdjustLocate(0, 2, -1, &x, &y)) << "the layer being split";
    process.currentLayer = 7;  // four channel layers made
    EXPECT_TRUE(process.AdjustLocate(0, 2, -1, &x, &y));
    // The coordinates are checked after all three calls, so none of them may have altered the
    // position passed in.
    EXPECT_EQ(1, x);
    EXPECT_EQ(2, y);
    ChannelMergeImageProcess merge;
    EXPECT_TRUE(merge.AdjustLocate(0, 0, -1, &x, &y));
    // Neither has a batch form.
    EXPECT_EQ(0, process.BatchPrepare());
    EXPECT_FALSE(process.BatchDispose());
    EXPECT_EQ(0, merge.BatchPrepare());
}

} // namespace
