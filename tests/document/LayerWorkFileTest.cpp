// Paging a raster layer out to its work file and back in.
#include "document/LayerObjectDraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/DocumentFileIO.h"
#include "document/LayerOwner.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace docsupport;

namespace {

void Paint(LayerObjectDraw& layer, const VMRect& rect, uint32_t seed)
{
    // CoverRect makes sure that blocks lie under the rectangle before pixels are written. A failed
    // ASSERT leaves just this helper; the calling test goes on.
    ASSERT_GE(layer.CoverRect(rect), 0);
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        for (int32_t x = rect.left; x < rect.right; ++x) *layer.PixelAtXY(x, y) = PatternPixel(x, y, seed);
}

// Every block's pixels, in list order.
std::vector<std::vector<TQColor64>> Snapshot(const LayerObjectDraw& layer)
{
    // Reads the blocks directly, which does not page the layer in: taken from a paged-out layer
    // the result would be empty.
    std::vector<std::vector<TQColor64>> all;
    for (int32_t i = 0; i < layer.GetBlockCount(); ++i) {
        const ImageBlock* block = layer.GetBlock(i);
        if (!block || !block->HasPixels()) continue;
        const TQColor64* p = block->GetPixels();
        all.emplace_back(p, p + size_t(block->GetWidth()) * size_t(block->GetHeight()));
    }
    return all;
}

bool SameSnapshot(const std::vector<std::vector<TQColor64>>& a, const std::vector<std::vector<TQColor64>>& b)
{
    // Counts are compared before contents, which keeps the indices below in range. Rectangles are
    // not part of a snapshot, so positions have to be checked apart.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        for (size_t k = 0; k < a[i].size(); ++k)
            if (!SamePixel(a[i][k], b[i][k])) return false;
    }
    return true;
}

std::string PathOf(const TQString& s)
{
    return s.data ? std::string(s.data, static_cast<size_t>(s.length)) : std::string();
}

} // namespace

TEST(LayerWorkFile, PagesOutAndBackInBitForBit)
{
    const std::string folder = tqtest::TempFolder("document-pageout");
    LayerOwner document;
    // Set before the layer is built, because the constructor takes the serial. Written as eight
    // hex digits it becomes the file name 1234abcd.dat.
    document.layerSerial = 0x1234abcd;
    LayerObjectDraw layer(&document, "paged", 64, 64);
    Paint(layer, VMRect(0, 0, 20, 30), 1);
    Paint(layer, VMRect(30, 10, 64, 40), 2);
    const auto before = Snapshot(layer);

    ASSERT_TRUE(layer.PageOut(TQString(folder.c_str()), true, false));
    ASSERT_TRUE(layer.IsPagedOut());
    EXPECT_EQ(folder + "\\1234abcd.dat", PathOf(layer.workFileName));
    EXPECT_TRUE(DocumentPathExists(layer.workFileName));
    ASSERT_EQ(2, layer.GetBlockCount());
    EXPECT_FALSE(layer.GetBlock(0)->HasPixels());
    EXPECT_FALSE(layer.GetBlock(1)->HasPixels());
    EXPECT_EQ(30, layer.GetBlock(1)->GetRect().left);  // rectangles stay
    // The union of 0..20 x 0..30 and 30..64 x 10..40 is 0..64 x 0..40, worked out from the
    // rectangles that stayed in the list.
    VMRect bounds;
    layer.GetContentBounds(bounds, true, false);  // no page-in needed
    EXPECT_TRUE(layer.IsPagedOut());
    EXPECT_TRUE(bounds.left == 0 && bounds.top == 0 && bounds.right == 64 && bounds.bottom == 40);
    // The signature and the layer's mark, the count, then the block records.
    const TQString file = layer.workFileName;
    const Bytes stored = ReadWholeFile(PathOf(file));
    // Signature and mark take 12 bytes and the count four. A block is its 16-byte rectangle and
    // eight bytes a pixel: 4800 for the 20 x 30 block and 8160 for the 34 x 30 one, 13008 in all.
    ASSERT_EQ(12u + 4u + 16u + 20u * 30u * 8u + 16u + 34u * 30u * 8u, stored.size());
    EXPECT_EQ(Bytes({'T', 'Q', 'w', 'k'}), Bytes(stored.begin(), stored.begin() + 4));
    EXPECT_EQ(2, GetI32(stored, 12));

    ASSERT_TRUE(layer.PageIn(false));
    EXPECT_FALSE(layer.IsPagedOut());
    EXPECT_FALSE(DocumentPathExists(file));
    EXPECT_TRUE(SameSnapshot(before, Snapshot(layer)));

    // Any pixel operation pages in by itself.
    ASSERT_TRUE(layer.PageOut(TQString(folder.c_str()), true, false));
    // (35, 15) lies in the second block, painted with seed 2. Reading it through PixelAtXY is what
    // triggers the page-in and ends the paged-out state.
    EXPECT_TRUE(SamePixel(PatternPixel(35, 15, 2), *layer.PixelAtXY(35, 15)));
    EXPECT_FALSE(layer.IsPagedOut());
    EXPECT_TRUE(SameSnapshot(before, Snapshot(layer)));
}

TEST(LayerWorkFile, EmptyLayerStoresOnlyTheCount)
{
    const std::string folder = tqtest::TempFolder("document-pageout-empty");
    LayerObjectDraw layer(nullptr, "", 10, 10);
    ASSERT_TRUE(layer.PageOut(TQString(folder.c_str()), true, false));
    const TQString file = layer.workFileName;
    const Bytes stored = ReadWholeFile(PathOf(file));
    // 12 bytes of signature and mark plus the count of 0. A layer without blocks still gets a
    // file, and paging in takes it away again.
    ASSERT_EQ(16u, stored.size());
    EXPECT_EQ(0, GetI32(stored, 12));
    ASSERT_TRUE(layer.PageIn(false));
    EXPECT_FALSE(DocumentPathExists(file));
}

TEST(LayerWorkFile, EntriesWithoutPixelsDoNotBreakPageIn)
{
    // A list entry that holds no pixels (an empty slot, a block of no size)
    // must not make the file and the list disagree.
    const std::string folder = tqtest::TempFolder("document-pageout-slots");
    LayerObjectDraw layer(nullptr, "", 40, 40);
    Paint(layer, VMRect(0, 0, 10, 10), 1);
    ASSERT_GE(layer.blocks.Add(nullptr), 0);
    ASSERT_GE(layer.blocks.Add(new ImageBlock(VMRect(20, 20, 20, 30))), 0);
    Paint(layer, VMRect(30, 30, 40, 40), 2);
    ASSERT_TRUE(layer.PageOut(TQString(folder.c_str()), true, false));
    ASSERT_TRUE(layer.PageIn(false));
    EXPECT_TRUE(SamePixel(PatternPixel(5, 5, 1), *layer.PixelAtXY(5, 5)));
    EXPECT_TRUE(SamePixel(PatternPixel(35, 35, 2), *layer.PixelAtXY(35, 35)));
    // Four entries went in and two are left: those without pixels do not survive paging out and
    // in, so list indices must not be kept across it.
    EXPECT_EQ(2, layer.GetBlockCount());
}

TEST(LayerWorkFile, UnreadableFileKeepsTheLayerPagedOut)
{
    const std::string folder = tqtest::TempFolder("document-pageout-bad");
    LayerObjectDraw layer(nullptr, "", 32, 32);
    Paint(layer, VMRect(0, 0, 8, 8), 1);
    Paint(layer, VMRect(10, 10, 20, 20), 2);
    const auto before = Snapshot(layer);
    ASSERT_TRUE(layer.PageOut(TQString(folder.c_str()), true, false));
    const std::string path = PathOf(layer.workFileName);
    const Bytes good = ReadWholeFile(path);
    // Cut inside the second block: the first block reads, the second fails.
    ASSERT_TRUE(WriteWholeFile(path, Bytes(good.begin(), good.end() - 9)));
    EXPECT_FALSE(layer.PageIn(false));
    EXPECT_TRUE(layer.IsPagedOut());
    // A failed page-in keeps the file and its name, since they hold the layer's only copy of the
    // pixels. That is what lets the last attempt below succeed.
    EXPECT_TRUE(DocumentPathExists(layer.workFileName));
    EXPECT_FALSE(layer.GetBlock(0)->HasPixels());  // all or nothing
    // With the pixels out of reach no new area can be covered, hence -1, and a read of (1, 1),
    // which was painted, gives a transparent pixel.
    EXPECT_EQ(-1, layer.CoverRect(VMRect(0, 0, 4, 4)));
    EXPECT_TRUE(SamePixel(TQColor64{0, 0, 0, 0}, *layer.PixelAtXY(1, 1)));
    // A count that does not match the list.
    Bytes wrongCount = good;
    // Offset 12 is the count, behind signature and mark. The list has two entries, so 3 is refused
    // though the pixel data is whole.
    SetI32(wrongCount, 12, 3);
    ASSERT_TRUE(WriteWholeFile(path, wrongCount));
    EXPECT_FALSE(layer.PageIn(false));
    // The whole file back: pages in.
    ASSERT_TRUE(WriteWholeFile(path, good));
    ASSERT_TRUE(layer.PageIn(false));
    EXPECT_TRUE(SameSnapshot(before, Snapshot(layer)));
}

TEST(LayerWorkFile, FileThatCannotBeCreatedKeepsThePixels)
{
    const std::string folder = tqtest::TempFolder("document-pageout-none") + "\\missing";
    LayerObjectDraw layer(nullptr, "", 16, 16);
    Paint(layer, VMRect(0, 0, 8, 8), 1);
    EXPECT_FALSE(layer.PageOut(TQString(folder.c_str()), true, false));
    // The pixels may be given up only once the file has been written; otherwise a failed write
    // would lose the drawing.
    EXPECT_FALSE(layer.IsPagedOut());
    EXPECT_TRUE(layer.GetBlock(0)->HasPixels());
    EXPECT_TRUE(SamePixel(PatternPixel(3, 3, 1), *layer.PixelAtXY(3, 3)));
}

TEST(LayerWorkFile, DestructionAndClearDeleteTheWorkFile)
{
    const std::string folder = tqtest::TempFolder("document-pageout-gone");
    // Declared outside the block so that the name outlives the layer, whose destructor has to
    // delete the file.
    TQString file;
    {
        LayerObjectDraw layer(nullptr, "", 16, 16);
        Paint(layer, VMRect(0, 0, 8, 8), 1);
        ASSERT_TRUE(layer.PageOut(TQString(folder.c_str()), true, false));
        file = layer.workFileName;
        EXPECT_TRUE(DocumentPathExists(file));
    }
    EXPECT_FALSE(DocumentPathExists(file));
    LayerObjectDraw layer(nullptr, "", 16, 16);
    Paint(layer, VMRect(0, 0, 8, 8), 1);
    ASSERT_TRUE(layer.PageOut(TQString(folder.c_str()), true, false));
    file = layer.workFileName;
    layer.Clear();
    EXPECT_FALSE(DocumentPathExists(file));
    EXPECT_FALSE(layer.IsPagedOut());
    EXPECT_EQ(0, layer.GetBlockCount());
}

TEST(LayerWorkFile, CopyIntoAPagedOutLayerPagesItInFirst)
{
    const std::string folder = tqtest::TempFolder("document-pageout-copy");
    LayerOwner document;
    LayerObjectDraw source(&document, "source", 48, 48);
    Paint(source, VMRect(30, 30, 40, 40), 2);
    LayerObjectDraw target(&document, "target", 48, 48);
    Paint(target, VMRect(0, 0, 10, 10), 1);
    ASSERT_TRUE(target.PageOut(TQString(folder.c_str()), true, false));
    const TQString file = target.workFileName;

    // The copy adds to the target's blocks instead of replacing them. Adding one while the target
    // was paged out would leave two list entries against a file that counts one, which could no
    // longer be paged in.
    ASSERT_TRUE(source.CopyTo(&target, true, false, false, 0, 0));
    EXPECT_FALSE(target.IsPagedOut());
    EXPECT_FALSE(DocumentPathExists(file));
    ASSERT_EQ(2, target.GetBlockCount());
    EXPECT_TRUE(SamePixel(PatternPixel(5, 5, 1), *target.PixelAtXY(5, 5)));
    EXPECT_TRUE(SamePixel(PatternPixel(35, 35, 2), *target.PixelAtXY(35, 35)));
    // Both blocks page out and back in.
    ASSERT_TRUE(target.PageOut(TQString(folder.c_str()), true, false));
    ASSERT_TRUE(target.PageIn(false));
    EXPECT_TRUE(SamePixel(PatternPixel(5, 5, 1), *target.PixelAtXY(5, 5)));
    EXPECT_TRUE(SamePixel(PatternPixel(35, 35, 2), *target.PixelAtXY(35, 35)));

    // A target that cannot page in takes nothing and stays as it was.
    ASSERT_TRUE(target.PageOut(TQString(folder.c_str()), true, false));
    const std::string path = PathOf(target.workFileName);
    const Bytes good = ReadWholeFile(path);
    // Ten bytes do not even cover the 12 of signature and mark, so the target cannot be paged in.
    ASSERT_TRUE(WriteWholeFile(path, Bytes(good.begin(), good.begin() + 10)));
    EXPECT_FALSE(source.CopyTo(&target, true, false, false, 0, 0));
    EXPECT_TRUE(target.IsPagedOut());
    // Had the copy added its block before failing, the count would be 3 and the restored file
    // would no longer match the list.
    EXPECT_EQ(2, target.GetBlockCount());
    ASSERT_TRUE(WriteWholeFile(path, good));
    ASSERT_TRUE(target.PageIn(false));
    EXPECT_TRUE(SamePixel(PatternPixel(35, 35, 2), *target.PixelAtXY(35, 35)));
}

TEST(LayerWorkFile, FreeingThePagedOutBlocksDropsTheWorkFile)
{
    const std::string folder = tqtest::TempFolder("document-pageout-free");
    LayerObjectDraw layer(nullptr, "", 32, 32);
    Paint(layer, VMRect(0, 0, 8, 8), 1);
    Paint(layer, VMRect(16, 16, 24, 24), 2);
    ASSERT_TRUE(layer.PageOut(TQString(folder.c_str()), true, false));
    const TQString file = layer.workFileName;
    // Two entries vanish from the list, so the file that counts two has to go as well; otherwise a
    // later page-in would find them at odds.
    layer.FreeBlocks();
    EXPECT_EQ(0, layer.GetBlockCount());
    EXPECT_FALSE(layer.IsPagedOut());
    EXPECT_FALSE(DocumentPathExists(file));
    // An empty layer in memory: it paints, pages out and in again.
    EXPECT_TRUE(layer.PageIn(false));
    EXPECT_EQ(0, layer.CoverRect(VMRect(2, 2, 6, 6)));
    Paint(layer, VMRect(2, 2, 6, 6), 3);
    ASSERT_TRUE(layer.PageOut(TQString(folder.c_str()), true, false));
    EXPECT_TRUE(SamePixel(PatternPixel(3, 3, 3), *layer.PixelAtXY(3, 3)));
    // (20, 20) was painted in the freed block 16..24, so a zero pixel shows that nothing of it
    // came back.
    EXPECT_TRUE(SamePixel(TQColor64{0, 0, 0, 0}, *layer.PixelAtXY(20, 20)));
}

TEST(LayerWorkFile, LayersWithoutDocumentTakeTheirOwnFiles)
{
    // Both take serial 0; neither may empty the other's file.
    const std::string folder = tqtest::TempFolder("document-pageout-serial0");
    // Same canvas and same area but different seeds, so the pixels tell whose file was read.
    LayerObjectDraw first(nullptr, "", 16, 16);
    LayerObjectDraw second(nullptr, "", 16, 16);
    Paint(first, VMRect(0, 0, 8, 8), 1);
    Paint(second, VMRect(0, 0, 8, 8), 2);
    ASSERT_TRUE(first.PageOut(TQString(folder.c_str()), true, false));
    // The second layer would come to the same name for serial 0 and has to settle on another one
    // while the first file exists.
    ASSERT_TRUE(second.PageOut(TQString(folder.c_str()), true, false));
    EXPECT_NE(PathOf(first.workFileName), PathOf(second.workFileName));
    ASSERT_TRUE(first.PageIn(false));
    ASSERT_TRUE(second.PageIn(false));
    EXPECT_TRUE(SamePixel(PatternPixel(3, 3, 1), *first.PixelAtXY(3, 3)));
    EXPECT_TRUE(SamePixel(PatternPixel(3, 3, 2), *second.PixelAtXY(3, 3)));
}

TEST(LayerWorkFile, AFileOfTheSameNameIsNeverOpened)
{
    const std::string folder = tqtest::TempFolder("document-pageout-planted");
    const Bytes planted = {'p', 'l', 'a', 'n', 't'};
    ASSERT_TRUE(WriteWholeFile(folder + "\\00000007.dat", planted));
    LayerOwner document;
    // Serial 7 gives the name 00000007.dat, which is taken already.
    document.layerSerial = 7;
    LayerObjectDraw layer(&document, "", 16, 16);
    Paint(layer, VMRect(0, 0, 8, 8), 1);
    ASSERT_TRUE(layer.PageOut(TQString(folder.c_str()), true, false));
    EXPECT_NE(folder + "\\00000007.dat", PathOf(layer.workFileName));
    EXPECT_EQ(planted, ReadWholeFile(folder + "\\00000007.dat"));
    ASSERT_TRUE(layer.PageIn(false));
    EXPECT_TRUE(SamePixel(PatternPixel(3, 3, 1), *layer.PixelAtXY(3, 3)));
    // Checked again because paging in deletes a work file: it must be the layer's own.
    EXPECT_EQ(planted, ReadWholeFile(folder + "\\00000007.dat"));
}

TEST(LayerWorkFile, AnotherLayersFileIsRefused)
{
    // Same block count and sizes: only the mark tells the files apart.
    const std::string folder = tqtest::TempFolder("document-pageout-swapped");
    LayerOwner document;
    LayerObjectDraw mine(&document, "", 16, 16);
    LayerObjectDraw other(&document, "", 16, 16);
    Paint(mine, VMRect(0, 0, 8, 8), 1);
    Paint(other, VMRect(4, 4, 12, 12), 2);
    ASSERT_TRUE(mine.PageOut(TQString(folder.c_str()), true, false));
    ASSERT_TRUE(other.PageOut(TQString(folder.c_str()), true, false));
    const std::string minePath = PathOf(mine.workFileName);
    // The layer's own bytes are saved before the other's are written over them. Both files are 12
    // + 4 + 16 + 512 = 544 bytes long.
    const Bytes own = ReadWholeFile(minePath);
    ASSERT_TRUE(WriteWholeFile(minePath, ReadWholeFile(PathOf(other.workFileName))));
    EXPECT_FALSE(mine.PageIn(false));
    EXPECT_TRUE(mine.IsPagedOut());
    EXPECT_FALSE(mine.GetBlock(0)->HasPixels());
    // Its own file back: it pages in with its own pixels.
    ASSERT_TRUE(WriteWholeFile(minePath, own));
    ASSERT_TRUE(mine.PageIn(false));
    EXPECT_TRUE(SamePixel(PatternPixel(3, 3, 1), *mine.PixelAtXY(3, 3)));
    ASSERT_TRUE(other.PageIn(false));
    EXPECT_TRUE(SamePixel(PatternPixel(5, 5, 2), *other.PixelAtXY(5, 5)));
}
