// Tests of the layered image model: drawing order, masking with the layer
// below, opacity through groups, visibility, placement, and the reference
// counting of the attached and bitmap objects.
#include <gtest/gtest.h>

#include "core/text/TQStringUtil.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQLayeredImage.h"
#include "raster/bitmap/VMBitmapObject.h"

namespace {

// Small trees of layers are built in memory, drawn with Composite into a fresh TQBitmap, and
// checked pixel by pixel. DrawLayer and Group make layers, and Add hands them to a parent, so that
// releasing the root at the end of a test is enough for the whole tree. Colours are 0xAARRGGBB,
// and a target pixel still at 0 means that nothing was drawn there. The later tests leave drawing
// aside and look at type ids, defaults, copying and the handing over of a bitmap, with reference
// counts as evidence of who holds what.
const uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

// A named string for constructors (the caller releases it).
VMString* Name(const char* text)
{
    // The new string carries one reference, which the caller gives up after passing it to a layer
    // constructor.
    VMString* s = new VMString();
    s->SetText(text, 0, nullptr);
    return s;
}

// A bitmap object holding a w x h bitmap of one colour.
VMBitmapObject* Pixels(int32_t w, int32_t h, uint32_t colour)
{
    TQBitmap* bitmap = new TQBitmap(w, h);
    // The pixels are filled as one run, which relies on rows lying directly after one another
    // without padding.
    for (int32_t i = 0; i < w * h; ++i) bitmap->pixels[i] = colour;
    return new VMBitmapObject(nullptr, bitmap);
}

// A drawing layer of a w x h bitmap at (left, top); the caller inserts it.
TQImageDrawLayer* DrawLayer(const char* name, int32_t w, int32_t h, uint32_t colour, int32_t left = 0,
                            int32_t top = 0)
{
    VMString* n = Name(name);
    TQImageDrawLayer* layer = new TQImageDrawLayer(n);
    n->Release(0);
    VMBitmapObject* object = Pixels(w, h, colour);
    layer->SetBitmapObject(object);
    // SetBitmapObject has taken its own reference, so dropping this one leaves the layer as the
    // sole holder. CopyFromSharesTheObjects depends on that when it expects a count of 1.
    object->Release(0);
    // Right and bottom are inclusive, hence the -1: a 2 x 2 layer at (10, 20) gets the rectangle
    // (10, 20, 11, 21).
    layer->rect = VMRect(left, top, left + w - 1, top + h - 1);
    return layer;
}

// Makes a group that draws nothing of its own but passes its opacity, in percent, on to its
// children. The caller owns the one reference and normally gives it to Add.
TQImageLevelLayer* Group(const char* name, int32_t opacity)
{
    VMString* n = Name(name);
    TQImageLevelLayer* layer = new TQImageLevelLayer(n);
    n->Release(0);
    layer->opacity = opacity;
    return layer;
}

// Inserts child at index and drops the caller's reference.
void Add(VMObjectLayer* parent, int32_t index, VMObjectLayer* child)
{
    parent->InsertChild(index, child);
    // The parent now keeps the child alive. A pointer the test still holds stays usable until the
    // parent is released, and must not be released again.
    child->Release(0);
}

uint32_t At(const TQBitmap& b, int32_t x, int32_t y)
{
    // Rows are width pixels apart, so (15, 25) in a bitmap 32 wide is element 25 * 32 + 15 = 815.
    // Nothing checks the range; x and y must lie inside the bitmap.
    return b.pixels[y * b.width + x];
}

// The layers differ in size so that one picture shows the order: both cover (0, 0), where A must
// win, B alone covers (2, 2), and neither reaches (3, 3).
TEST(LayeredImage, ChildZeroIsDrawnLast)
{
    TQImageRootLayer* root = new TQImageRootLayer();
    Add(root, 0, DrawLayer("A", 2, 2, kRed));
    Add(root, 1, DrawLayer("B", 3, 3, kBlue));
    TQBitmap target(4, 4);
    root->Composite(&target, 0, 0, 100, nullptr, false);
    EXPECT_EQ(kRed, At(target, 0, 0)) << "A (index 0) on top";
    EXPECT_EQ(kBlue, At(target, 2, 2));
    EXPECT_EQ(0u, At(target, 3, 3));
    root->Release(0);
}

TEST(LayeredImage, MaskedLayerShowsOnlyWhereTheLayerBelowHasAlpha)
{
    TQImageRootLayer* root = new TQImageRootLayer();
    TQImageDrawLayer* a = DrawLayer("A", 4, 1, kRed);
    a->maskedWithBelow = 1;
    TQImageDrawLayer* b = DrawLayer("B", 4, 1, kBlue);
    // With false the bitmap stays with the layer, so these edits change what Composite will draw
    // and the pointer must not be deleted.
    TQBitmap* below = b->GetBitmap(false);
    below->pixels[2] = 0;  // B is transparent at columns 2 and 3
    below->pixels[3] = 0;
    Add(root, 0, a);
    Add(root, 1, b);
    TQBitmap target(4, 1);
    root->Composite(&target, 0, 0, 100, nullptr, false);
    EXPECT_EQ(kRed, At(target, 0, 0));
    EXPECT_EQ(kRed, At(target, 1, 0));
    // Zero shows two things here: A was clipped, and B, which is transparent in this column, left
    // the target untouched as well.
    EXPECT_EQ(0u, At(target, 2, 0)) << "A is clipped where B has no alpha";
    EXPECT_EQ(0u, At(target, 3, 0));
    root->Release(0);
}

// Both masked layers look down past each other to the first unmasked one. In column 1 the middle
// layer has a hole but the base does not, so the top still shows; in column 3 the base itself is
// empty and the whole run disappears.
TEST(LayeredImage, RunOfMaskedLayersClipsToOneBase)
{
    TQImageRootLayer* root = new TQImageRootLayer();
    TQImageDrawLayer* top = DrawLayer("top", 4, 1, kRed);
    top->maskedWithBelow = 1;
    TQImageDrawLayer* middle = DrawLayer("middle", 4, 1, kGreen);
    middle->maskedWithBelow = 1;
    middle->GetBitmap(false)->pixels[1] = 0;  // the middle layer's own hole does not clip the top
    TQImageDrawLayer* base = DrawLayer("base", 4, 1, kBlue);
    base->GetBitmap(false)->pixels[3] = 0;
    Add(root, 0, top);
    Add(root, 1, middle);
    Add(root, 2, base);
    TQBitmap target(4, 1);
    root->Composite(&target, 0, 0, 100, nullptr, false);
    EXPECT_EQ(kRed, At(target, 0, 0));
    EXPECT_EQ(kRed, At(target, 1, 0)) << "clipped to the base, not to the middle layer";
    EXPECT_EQ(kRed, At(target, 2, 0));
    EXPECT_EQ(0u, At(target, 3, 0)) << "no base alpha: neither masked layer shows";
    root->Release(0);
}

TEST(LayeredImage, OpacityMultipliesThroughGroups)
{
    TQImageRootLayer* root = new TQImageRootLayer();
    TQImageLevelLayer* group = Group("group", 50);
    TQImageDrawLayer* layer = DrawLayer("white", 1, 1, 0xFFFFFFFFu);
    // The percentages multiply on the way down: 100 from the call, 50 from the group and 50 from
    // the layer give 50 x 50 / 100 = 25.
    layer->opacity = 50;
    Add(group, 0, layer);
    Add(root, 0, group);
    TQBitmap target(1, 1);
    root->Composite(&target, 0, 0, 100, nullptr, false);
    // Only the alpha is scaled, to 63 = 0x3F. The colour channels stay at 0xFF, so the target
    // holds colours that are not premultiplied.
    EXPECT_EQ(0x3FFFFFFFu, At(target, 0, 0)) << "25 percent: alpha 255 x 25 / 100 = 63";
    root->Release(0);
}

TEST(LayeredImage, InvisibleAndZeroOpacityLayersDrawNothing)
{
    TQImageRootLayer* root = new TQImageRootLayer();
    TQImageLevelLayer* hidden = Group("hidden", 100);
    // Hiding the group has to hide the visible, fully opaque layer inside it too.
    hidden->visible = 0;
    Add(hidden, 0, DrawLayer("inside", 2, 2, kRed));
    TQImageDrawLayer* faded = DrawLayer("faded", 2, 2, kGreen);
    faded->opacity = 0;
    // The child has full opacity of its own, but the parent's 0 percent applies to it as well, so
    // the blue must not appear.
    Add(faded, 0, DrawLayer("child of faded", 2, 2, kBlue));
    Add(root, 0, hidden);
    Add(root, 1, faded);
    TQBitmap target(2, 2);
    root->Composite(&target, 0, 0, 100, nullptr, false);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(0u, target.pixels[i]);
    // A drawing layer's children are drawn before its own bitmap.
    TQImageDrawLayer* parent = DrawLayer("parent", 1, 1, 0x80FF0000u);
    // The child is one column wider than its parent. Column 1 therefore shows the child alone, and
    // column 0 the mix of both.
    Add(parent, 0, DrawLayer("under", 2, 1, kBlue));
    TQBitmap t2(2, 1);
    parent->Composite(&t2, 0, 0, 100, nullptr, false);
    EXPECT_EQ(kBlue, At(t2, 1, 0));
    EXPECT_NE(kBlue, At(t2, 0, 0)) << "the parent's half-red lies over its child";
    // Half-transparent red over an opaque child must leave the result fully opaque.
    EXPECT_EQ(0xFFu, At(t2, 0, 0) >> 24);
    parent->Release(0);
    root->Release(0);
}

// The offset (5, 5) and the rectangle's corner (10, 20) add up to (15, 25), and the 2 x 2 layer
// ends at (16, 26). The pixel at (10, 20) would be red if the offset were ignored, and (14, 25)
// lies one column to the left of the layer.
TEST(LayeredImage, PlacementAddsTheRectangleToTheOffset)
{
    TQImageRootLayer* root = new TQImageRootLayer();
    Add(root, 0, DrawLayer("placed", 2, 2, kRed, 10, 20));
    TQBitmap target(32, 32);
    root->Composite(&target, 5, 5, 100, nullptr, false);
    EXPECT_EQ(kRed, At(target, 15, 25));
    EXPECT_EQ(kRed, At(target, 16, 26));
    EXPECT_EQ(0u, At(target, 14, 25));
    EXPECT_EQ(0u, At(target, 10, 20));
    root->Release(0);
}

TEST(LayeredImage, PalettisedTargetIsItsPaletteRow)
{
    TQImageRootLayer* root = new TQImageRootLayer();
    Add(root, 0, DrawLayer("A", 4, 4, kRed));
    TQBitmap target;
    // The bitmap has 4 x 4 index pixels but a palette of 2 entries. Composite treats those entries
    // as a picture 2 pixels wide and one high, so the red layer colours entries 0 and 1.
    ASSERT_TRUE(target.CreatePalettised(4, 4, 2));
    root->Composite(&target, 0, 0, 100, nullptr, false);
    EXPECT_EQ(kRed, target.GetPalette()[0]);
    EXPECT_EQ(kRed, target.GetPalette()[1]);
    EXPECT_EQ(0u, target.GetPalette()[2]) << "only the palette-count entries are the view";
    // The index rows are left alone; drawing changes the colours they refer to, not the indices.
    EXPECT_EQ(0u, target.rows[0]);
    root->Release(0);
}

TEST(LayeredImage, TypesAndDefaults)
{
    TQImageRootLayer* root = new TQImageRootLayer();
    EXPECT_EQ(kVMHashRoot, root->GetHash());
    EXPECT_EQ(kTQTypeIdImageRootLayer, root->GetTypeId());
    // Each id is the CRC-32 of the type name in lower case, so the constants must change together
    // with these strings.
    EXPECT_EQ(kTQTypeIdImageRootLayer, ComputeStringCrc32(TQString("tqimagerootlayer")));
    EXPECT_EQ(kTQTypeIdImageLayer, ComputeStringCrc32(TQString("tqimagelayer")));
    EXPECT_EQ(kTQTypeIdImageLevelLayer, ComputeStringCrc32(TQString("tqimagelevellayer")));
    EXPECT_EQ(kTQTypeIdImageDrawLayer, ComputeStringCrc32(TQString("tqimagedrawlayer")));
    // IsKindOf accepts a type's own id and those of its bases, up to the plain object.
    for (uint32_t id : {kTQTypeIdImageRootLayer, kTQTypeIdImageLayer, kVMTypeIdObjectLayer, kVMTypeIdObject}) {
        EXPECT_TRUE(root->IsKindOf(id));
    }
    EXPECT_FALSE(root->IsKindOf(kTQTypeIdImageLevelLayer));
    EXPECT_FALSE(root->IsDrawLayer());
    EXPECT_FALSE(root->IsMaskedWithBelow());
    EXPECT_EQ(0, root->width);

    TQImageDrawLayer* draw = DrawLayer("d", 1, 1, kRed);
    // A drawing layer also counts as a level layer, whereas the root is related to both only
    // through the common image layer type.
    for (uint32_t id : {kTQTypeIdImageDrawLayer, kTQTypeIdImageLevelLayer, kTQTypeIdImageLayer, kVMTypeIdObjectLayer,
                        kVMTypeIdObject}) {
        EXPECT_TRUE(draw->IsKindOf(id));
    }
    EXPECT_FALSE(draw->IsKindOf(kTQTypeIdImageRootLayer));
    EXPECT_TRUE(draw->IsDrawLayer());
    TQImageLevelLayer* group = Group("g", 100);
    EXPECT_EQ(kTQTypeIdImageLevelLayer, group->GetTypeId());
    EXPECT_EQ(0, group->blendMode);
    EXPECT_EQ(1, group->visible);
    EXPECT_FALSE(group->IsMaskedWithBelow());
    // The answer of IsMaskedWithBelow follows the field, which starts at 0.
    group->maskedWithBelow = 1;
    EXPECT_TRUE(group->IsMaskedWithBelow());
    EXPECT_FALSE(group->IsDrawLayer());
    VMString* n = Name("empty");
    TQImageDrawLayer* bare = new TQImageDrawLayer(n);
    n->Release(0);
    // Until a bitmap object is set the rectangle is empty, and both ways of asking for the bitmap
    // answer null, including the one that would detach it.
    EXPECT_TRUE(bare->rect.IsEmpty());
    EXPECT_EQ(nullptr, bare->GetBitmap(false));
    EXPECT_EQ(nullptr, bare->GetBitmap(true));
    bare->Release(0);
    group->Release(0);
    draw->Release(0);
    root->Release(0);
}

TEST(LayeredImage, CopyFromSharesTheObjects)
{
    // Every field gets a value unlike its default, so that one missed by CopyFrom shows up below.
    TQImageDrawLayer* source = DrawLayer("", 2, 2, kRed, 3, 4);
    source->blendMode = 2;
    source->opacity = 70;
    source->maskedWithBelow = 1;
    source->flag15 = 1;
    source->flagsHigh = 0x1234;
    VMObject* attached = new VMObject();
    source->SetAttachedObject(attached);
    VMBitmapObject* object = source->GetBitmapObject();
    // One reference belongs to this test and one to the source layer.
    EXPECT_EQ(2, attached->GetRefCount());
    // GetBitmapObject answers a borrowed pointer and adds no reference, so the layer's own is the
    // only one counted.
    EXPECT_EQ(1, object->GetRefCount());

    VMString* n = Name("copy");
    TQImageDrawLayer* copy = new TQImageDrawLayer(n);
    n->Release(0);
    ASSERT_TRUE(copy->CopyFrom(source));
    // Copying a layer onto itself or from null counts as success and changes nothing: the counts
    // and fields checked below are still those of the first copy.
    EXPECT_TRUE(copy->CopyFrom(copy));
    EXPECT_TRUE(copy->CopyFrom(nullptr));
    EXPECT_EQ(object, copy->GetBitmapObject());
    // The copy refers to the same bitmap object instead of duplicating the pixels, so a change to
    // the pixels would show in both layers.
    EXPECT_EQ(2, object->GetRefCount());
    EXPECT_EQ(attached, copy->GetAttachedObject());
    EXPECT_EQ(3, attached->GetRefCount());
    EXPECT_EQ(3, copy->rect.left);
    EXPECT_EQ(4, copy->rect.top);
    EXPECT_EQ(2, copy->blendMode);
    EXPECT_EQ(70, copy->opacity);
    EXPECT_EQ(1, copy->maskedWithBelow);
    EXPECT_EQ(1, copy->flag15);
    EXPECT_EQ(0x1234, copy->flagsHigh);
    copy->Release(0);
    EXPECT_EQ(1, object->GetRefCount()) << "releasing a layer releases its bitmap object";
    EXPECT_EQ(2, attached->GetRefCount()) << "and its attached object";

    TQImageRootLayer* root = new TQImageRootLayer();
    root->width = 64;
    root->height = 48;
    // The root's size lies in fields of its own, so its copying is checked separately.
    TQImageRootLayer* root2 = new TQImageRootLayer();
    ASSERT_TRUE(root2->CopyFrom(root));
    EXPECT_EQ(64, root2->width);
    EXPECT_EQ(48, root2->height);
    root2->Release(0);
    root->Release(0);
    source->Release(0);
    // With the source gone, the test's own reference is the last, and the object must still be
    // alive to be asked.
    EXPECT_EQ(1, attached->GetRefCount());
    attached->Release(0);
}

TEST(LayeredImage, DetachingHandsTheBitmapToTheCaller)
{
    TQImageDrawLayer* layer = DrawLayer("d", 2, 1, kGreen, 1, 1);
    VMBitmapObject* object = layer->GetBitmapObject();
    // The extra reference keeps the object alive after the layer lets go of it, so that its state
    // can be examined below.
    object->AddRef();
    TQBitmap* held = layer->GetBitmap(false);
    ASSERT_NE(nullptr, held);
    // Passing true moves the pixels into a bitmap that the caller must delete. The layer drops its
    // bitmap object and empties its rectangle in the same step.
    TQBitmap* taken = layer->GetBitmap(true);
    ASSERT_NE(nullptr, taken);
    EXPECT_EQ(2, taken->width);
    ASSERT_NE(nullptr, taken->pixels);
    EXPECT_EQ(kGreen, taken->pixels[1]);
    EXPECT_EQ(nullptr, layer->GetBitmapObject());
    EXPECT_TRUE(layer->rect.IsEmpty());
    EXPECT_EQ(nullptr, layer->GetBitmap(false));
    EXPECT_EQ(1, object->GetRefCount()) << "the layer released the bitmap object";
    // The object still answers a bitmap, but one without pixels, so whoever shares the object must
    // be ready for that.
    EXPECT_EQ(nullptr, object->GetBitmap()->pixels) << "the object no longer refers to the pixels";
    object->Release(0);
    // The detached bitmap outlives the object and the layer.
    TQBitmap target(3, 1);
    layer->Composite(&target, 0, 0, 100, nullptr, false);
    EXPECT_EQ(0u, target.pixels[1]) << "a layer without bitmap draws nothing of its own";
    layer->Release(0);
    EXPECT_EQ(kGreen, taken->pixels[0]);
    // The caller owns the detached bitmap, and releasing the layer and the object did not free it.
    delete taken;
}

} // namespace
