// LayerObject: construction, the stored header (refusals, versions, flags),
// the factory, the clipping-group bounds and the work-file base protocol.
#include "document/LayerObject.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/io/TQMemoryFile.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerOwner.h"
#include "tests/document/DocumentTestSupport.h"

using namespace docsupport;

namespace {

// A stored header: blend mode, opacity, flags, [group id,] name length, name.
Bytes Header(int32_t mode, int32_t opacity, uint32_t flags, int32_t group, int32_t nameLength, const char* name,
             bool withGroup = true)
{
    // The numeric fields take four bytes apiece, so a header without a name is 20 bytes, or 16
    // without the group id. The name length is written as given, not taken from the name, which
    // lets a case promise more bytes than follow, such as length 5 with "abc".
    ByteWriter w;
    w.I32(mode).I32(opacity).U32(flags);
    if (withGroup) w.I32(group);
    w.I32(nameLength);
    if (name) w.Text(name);
    return w.bytes;
}

std::string NameOf(const LayerObject& layer)
{
    const TQString n = layer.GetName();
    return n.data ? std::string(n.data, static_cast<size_t>(n.length)) : std::string();
}

// A raster layer that holds sub-layers (not owned), for the group walks.
class GroupLayer : public LayerObjectDraw {
public:
    explicit GroupLayer(LayerOwner* document) : LayerObjectDraw(document) {}
    int32_t GetSubLayerCount() override { return static_cast<int32_t>(subs.size()); }
    // The index is not checked, so it must lie in 0 to GetSubLayerCount() - 1. An entry may be
    // null, and whoever walks the list has to cope with that.
    LayerObject* GetSubLayer(int32_t index) override { return subs[static_cast<size_t>(index)]; }
    // Plain pointers that are not released here: the sub-layers have to outlive the walks made
    // over the group.
    std::vector<LayerObject*> subs;
};

} // namespace

TEST(LayerObject, FreshLayersAreVisibleNormalOpaqueWithConsecutiveSerials)
{
    LayerOwner document;
    // The document holds the next serial to hand out: 41 goes to the first layer, 42 to the
    // second, and 43 is left for the clone made below.
    document.layerSerial = 41;
    LayerObjectDraw first(&document, "a", 10, 10);
    LayerObjectDraw second(&document, "b", 10, 10);
    EXPECT_EQ(1, first.visible);
    EXPECT_EQ(0, first.locked);
    EXPECT_EQ(0, first.maskWithBelow);
    EXPECT_EQ(0, first.protectOpacity);
    EXPECT_EQ(100, first.opacity);
    EXPECT_EQ(0, first.blendMode);
    EXPECT_EQ(41, first.serialNumber);
    EXPECT_EQ(42, second.serialNumber);
    EXPECT_EQ(43, document.layerSerial);
    EXPECT_FALSE(first.IsPagedOut());
    // A clone is a new layer with a serial number of its own.
    LayerObject* clone = first.CloneResized(true, false, false, 0, 0);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(43, clone->serialNumber);
    EXPECT_EQ("a", NameOf(*clone));
    clone->Release();
}

TEST(LayerObject, KindTagAndDisplayName)
{
    LayerObjectDraw layer(nullptr, "x", 4, 4);
    EXPECT_EQ(2, layer.GetKind());
    // The four characters are packed with the first in the lowest byte: 'L' 0x4C, 'n' 0x6E, 'm'
    // 0x6D, '2' 0x32.
    EXPECT_EQ(0x326D6E4Cu, layer.GetTag());  // "Lnm2"
    TQString label;
    layer.blendMode = 1;
    layer.GetDisplayName(label);
    EXPECT_EQ(std::string("乗算【描画】"), std::string(label.data, static_cast<size_t>(label.length)));
    // Mode 13 is the last one with a name; the null results for 14 and -1 match the limits the
    // header reader applies.
    EXPECT_STREQ("削除", GetBlendModeName(13));
    EXPECT_EQ(nullptr, GetBlendModeName(14));
    EXPECT_EQ(nullptr, GetBlendModeName(-1));
    // The first three characters name the kind and the last one a version. For the raster tag
    // "Lnm2" an older version passes, "Lnm3" is refused as newer, and "Ltx2" is refused although
    // its version digit agrees.
    EXPECT_TRUE(IsTagOfKind(TQFourCC("Lnm0"), kLayerTagDraw));
    EXPECT_TRUE(IsTagOfKind(TQFourCC("Lnm2"), kLayerTagDraw));
    EXPECT_FALSE(IsTagOfKind(TQFourCC("Lnm3"), kLayerTagDraw));
    EXPECT_FALSE(IsTagOfKind(TQFourCC("Ltx2"), kLayerTagDraw));
}

TEST(LayerObject, HeaderRefusesOutOfRangeFieldsAndLeavesTheLayerAsItWas)
{
    const std::string name60(60, 'n');
    const std::string name61(61, 'n');
    struct Case {
        const char* what;
        // A refused case breaks a single rule, so the refusal can be pinned to it. The 19 zero
        // bytes are one short of a header that would pass, since zero is in range for every field.
        Bytes bytes;
        bool accepted;
    } cases[] = {
        {"blend mode 13", Header(13, 0, 0, 0, 0, nullptr), true},
        {"blend mode 14", Header(14, 100, 1, 0, 0, nullptr), false},
        {"blend mode -1", Header(-1, 100, 1, 0, 0, nullptr), false},
        {"opacity 101", Header(0, 101, 1, 0, 0, nullptr), false},
        {"opacity -1", Header(0, -1, 1, 0, 0, nullptr), false},
        {"group -1", Header(0, 100, 1, -1, 0, nullptr), false},
        {"name of 61 bytes", Header(0, 100, 1, 0, 61, name61.c_str()), false},
        {"name length -1", Header(0, 100, 1, 0, -1, nullptr), false},
        {"name of 60 bytes", Header(0, 100, 1, 0, 60, name60.c_str()), true},
        {"empty name", Header(0, 100, 1, 0, 0, nullptr), true},
        {"name cut short", Header(0, 100, 1, 0, 5, "abc"), false},
        {"header cut short", Bytes(19, 0), false},
    };
    for (const Case& c : cases) {
        // The preset values differ from what the refused headers carry: locked is 1 while flags 1
        // sets no lock bit. A reader that stored fields as it went would be caught, most clearly
        // by the short name, where the numbers before it are valid.
        LayerObjectDraw layer(nullptr, "old", 8, 8);
        layer.blendMode = 3;
        layer.opacity = 40;
        layer.groupId = 9;
        layer.locked = 1;
        ByteStream stream(c.bytes);
        EXPECT_EQ(c.accepted, layer.ReadHeader(stream.Get(), 14)) << c.what;
        if (!c.accepted) {
            EXPECT_EQ("old", NameOf(layer)) << c.what;
            EXPECT_EQ(3, layer.blendMode) << c.what;
            EXPECT_EQ(40, layer.opacity) << c.what;
            EXPECT_EQ(9, layer.groupId) << c.what;
            EXPECT_EQ(1, layer.locked) << c.what;
        }
    }
    LayerObjectDraw layer(nullptr, "old", 8, 8);
    const Bytes bytes = Header(0, 100, 1, 0, 60, name60.c_str());
    ByteStream stream(bytes);
    ASSERT_TRUE(layer.ReadHeader(stream.Get(), 14));
    EXPECT_EQ(name60, NameOf(layer));
}

TEST(LayerObject, Version8HeaderHasNoGroupAndMisreadsAsVersion9)
{
    const Bytes bytes = Header(5, 70, 0x01, 0, 8, "abcdefgh", false);  // 16 bytes + name
    {
        LayerObjectDraw layer(nullptr, "", 8, 8);
        // A non-zero group beforehand shows that reading a version 8 header resets the group to 0
        // rather than leaving the old value.
        layer.groupId = 4;
        ByteStream stream(bytes);
        ASSERT_TRUE(layer.ReadHeader(stream.Get(), 8));
        EXPECT_EQ(5, layer.blendMode);
        EXPECT_EQ(70, layer.opacity);
        EXPECT_EQ(0, layer.groupId);
        EXPECT_EQ("abcdefgh", NameOf(layer));
    }
    {
        // As version 9 the name length (8) is taken for the group id and the
        // name's first four bytes for its length: refused.
        LayerObjectDraw layer(nullptr, "", 8, 8);
        ByteStream stream(bytes);
        // The length read here is "abcd" taken as a number, 0x64636261, far above the 60 bytes a
        // name may have.
        EXPECT_FALSE(layer.ReadHeader(stream.Get(), 9));
    }
}

TEST(LayerObject, FlagsRoundTripThroughTheHeader)
{
    struct Case {
        // Bit 0 is visible, bit 1 mask, bit 2 protect and bit 3 locked. The single-bit rows catch
        // two swapped bits, which the row with all four set would let through.
        uint32_t flags;
        uint8_t visible, mask, protect, locked;
    } cases[] = {
        {0x0F, 1, 1, 1, 1}, {0x01, 1, 0, 0, 0}, {0x00, 0, 0, 0, 0},
        {0x02, 0, 1, 0, 0}, {0x04, 0, 0, 1, 0}, {0x08, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        LayerObjectDraw layer(nullptr, "", 8, 8);
        const Bytes bytes = Header(0, 100, c.flags, 0, 0, nullptr);
        ByteStream stream(bytes);
        ASSERT_TRUE(layer.ReadHeader(stream.Get(), 14));
        EXPECT_EQ(c.visible, layer.visible) << c.flags;
        EXPECT_EQ(c.mask, layer.maskWithBelow) << c.flags;
        EXPECT_EQ(c.protect, layer.protectOpacity) << c.flags;
        EXPECT_EQ(c.locked, layer.locked) << c.flags;
        TQMemoryFile out;
        ASSERT_TRUE(out.Create(256, false));
        ASSERT_TRUE(layer.WriteHeader(&out));
        const Bytes written = ContentOf(out);
        // With an empty name the header is 20 bytes long, and the flags stand at offset 8, behind
        // the blend mode and the opacity.
        ASSERT_EQ(20u, written.size());
        EXPECT_EQ(static_cast<int32_t>(c.flags), GetI32(written, 8));
    }
}

TEST(LayerObject, WriterNeverWritesAHeaderTheReaderRefuses)
{
    // 59 ASCII bytes and a double-byte character: cut before it, at 59.
    std::string longName(59, 'a');
    longName += "漢字";
    LayerObjectDraw layer(nullptr, longName.c_str(), 8, 8);
    layer.groupId = 2;
    TQMemoryFile out;
    ASSERT_TRUE(out.Create(256, false));
    ASSERT_TRUE(layer.WriteHeader(&out));
    Bytes written = ContentOf(out);
    // The name length stands at offset 16, after four fields of four bytes. Cutting at 60 would
    // keep half a character, so the length drops to 59 and the bytes written have to agree with
    // it.
    EXPECT_EQ(59, GetI32(written, 16));
    ASSERT_EQ(20u + 59u, written.size());
    LayerObjectDraw back(nullptr, "", 8, 8);
    ByteStream stream(written);
    ASSERT_TRUE(back.ReadHeader(stream.Get(), 14));
    EXPECT_EQ(std::string(59, 'a'), NameOf(back));
    EXPECT_EQ(2, back.groupId);

    struct Bad {
        int32_t mode, opacity, group;
    } bad[] = {{14, 100, 0}, {0, 101, 0}, {0, 100, -1}, {-1, 100, 0}};
    // The fields are set straight on the layer, past the checks of the reader. The writer has to
    // refuse them before the first byte goes out, hence the size of 0; half a header would spoil
    // whatever follows it.
    for (const Bad& b : bad) {
        LayerObjectDraw odd(nullptr, "x", 8, 8);
        odd.blendMode = b.mode;
        odd.opacity = b.opacity;
        odd.groupId = b.group;
        TQMemoryFile sink;
        ASSERT_TRUE(sink.Create(256, false));
        EXPECT_FALSE(odd.WriteHeader(&sink));
        EXPECT_EQ(0, sink.GetSize());
    }
}

TEST(LayerObject, FactoryMakesRasterLayersAndRefusesOtherKindsCleanly)
{
    LayerOwner document;
    const Bytes good = Header(2, 60, 0x03, 7, 4, "name");
    {
        ByteStream stream(good);
        // The factory reads the header itself, so the layer arrives with its properties set; flags
        // 0x03 give visible and mask. The caller has to release the layer.
        LayerObject* layer = CreateLayerObject(kLayerKindDraw, &document, stream.Get());
        ASSERT_NE(nullptr, layer);
        EXPECT_EQ(kLayerKindDraw, layer->GetKind());
        EXPECT_EQ(2, layer->blendMode);
        EXPECT_EQ(60, layer->opacity);
        EXPECT_EQ(1, layer->maskWithBelow);
        EXPECT_EQ(7, layer->GetGroupId());
        EXPECT_EQ("name", NameOf(*layer));
        layer->Release();
    }
    const Bytes bad = Header(14, 60, 0, 0, 0, nullptr);
    ByteStream badStream(bad);
    EXPECT_EQ(nullptr, CreateLayerObject(kLayerKindDraw, &document, badStream.Get()));
    // Each kind gets a fresh stream with a header that a raster layer accepts, so the refusal can
    // come from the kind alone.
    for (int32_t kind : {0, 1, 4, 5, 7, -1}) {
        ByteStream stream(good);
        EXPECT_EQ(nullptr, CreateLayerObject(kind, &document, stream.Get())) << kind;
    }
    // Extended kinds: the tag is read, and no kind is registered for it.
    ByteWriter tagged;
    // A valid header follows the tag, which rules out a bad header as the reason for the refusal.
    tagged.U32(kLayerTagCamera).Raw(good.data(), good.size());
    ByteStream taggedStream(tagged.bytes);
    EXPECT_EQ(nullptr, CreateLayerObject(kLayerKindExtended, &document, taggedStream.Get()));
    const Bytes shortTag(3, 0);
    ByteStream shortStream(shortTag);
    EXPECT_EQ(nullptr, CreateLayerObject(kLayerKindExtended, &document, shortStream.Get()));
    EXPECT_EQ(nullptr, CreateLayerObject(kLayerKindDraw, &document, nullptr));
}

TEST(LayerObject, CopyPropertiesLeavesNameSerialAndGroup)
{
    LayerOwner document;
    LayerObjectDraw from(&document, "from", 8, 8);
    LayerObjectDraw to(&document, "to", 8, 8);
    // These values differ from those of a fresh layer, so a property left out of the copy would
    // show up in the checks. The group differs as well, and there the target has to keep its 0.
    from.blendMode = 4;
    from.opacity = 30;
    from.visible = 0;
    from.locked = 1;
    from.maskWithBelow = 1;
    from.protectOpacity = 1;
    from.groupId = 5;
    EXPECT_TRUE(from.CopyPropertiesTo(&to));
    EXPECT_EQ(4, to.blendMode);
    EXPECT_EQ(30, to.opacity);
    EXPECT_EQ(0, to.visible);
    EXPECT_EQ(1, to.locked);
    EXPECT_EQ(1, to.maskWithBelow);
    EXPECT_EQ(1, to.protectOpacity);
    EXPECT_EQ(0, to.groupId);
    EXPECT_EQ("to", NameOf(to));
    EXPECT_NE(from.serialNumber, to.serialNumber);
}

TEST(LayerObject, ClipGroupBoundsFollowTheMaskedChain)
{
    // Sub-layers top first: 0 masked, 1 masked, 2 base, 3 on its own.
    LayerObjectDraw s0(nullptr, "", 100, 100), s1(nullptr, "", 100, 100), s2(nullptr, "", 100, 100),
        s3(nullptr, "", 100, 100);
    // CoverRect answers with a block index, negative on failure. The four areas stand apart with
    // gaps of 10, so a union from 0 to 50 spans s0 to s2, and a right edge of 70 would show that
    // s3 had been taken in.
    ASSERT_GE(s0.CoverRect(VMRect(0, 0, 10, 10)), 0);
    ASSERT_GE(s1.CoverRect(VMRect(20, 0, 30, 10)), 0);
    ASSERT_GE(s2.CoverRect(VMRect(40, 0, 50, 10)), 0);
    ASSERT_GE(s3.CoverRect(VMRect(60, 0, 70, 10)), 0);
    // The flag ties a layer to the next higher index, which lies below it. The chain from 0 runs
    // through 1 and ends at 2, the first without the flag.
    s0.maskWithBelow = 1;
    s1.maskWithBelow = 1;
    GroupLayer group(nullptr);
    group.subs = {&s0, &s1, &s2, &s3};
    struct Case {
        int32_t n;
        VMRect expected;
    } cases[] = {
        {0, VMRect(0, 0, 50, 10)},   // down through 1 to the base 2
        {1, VMRect(0, 0, 50, 10)},   // down to 2, up to 0
        {2, VMRect(0, 0, 50, 10)},   // the base and everything clipped to it
        {3, VMRect(60, 0, 70, 10)},  // alone: neither it nor its upper neighbour is masked
        {4, VMRect()},               // outside the list
        {-1, VMRect()},
    };
    for (const Case& c : cases) {
        VMRect r;
        group.UnionClipGroupBounds(c.n, r);
        EXPECT_TRUE(r.left == c.expected.left && r.top == c.expected.top && r.right == c.expected.right &&
                    r.bottom == c.expected.bottom)
            << c.n << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    // A missing entry is skipped on the way down.
    group.subs = {&s0, nullptr, &s2, &s3};
    VMRect r;
    // s0 covers 0 to 10 and s2 covers 40 to 50, joined to 0 to 50: the null entry does not end the
    // chain, and the walk still reaches the base.
    group.UnionClipGroupBounds(0, r);
    EXPECT_TRUE(r.left == 0 && r.right == 50);
}

TEST(LayerObject, DeleteWorkFileWithoutOneSucceeds)
{
    LayerObjectDraw layer(nullptr, "", 8, 8);
    EXPECT_TRUE(layer.DeleteWorkFile(true));
    EXPECT_FALSE(layer.IsPagedOut());
    // A name whose file is gone: the deletion fails, the name is cleared.
    layer.workFileName = TQString("no-such-folder-here\\00000000.dat");
    EXPECT_FALSE(layer.DeleteWorkFile(false));
    // The layer must not go on counting as paged out on a file that is gone, or later pixel access
    // would try to read it.
    EXPECT_FALSE(layer.IsPagedOut());
}
