// The text layer: kind and labels, editable-text answers, the stored body
// with its tag versions, the factory, moving, copying and hit testing.
#include "document/LayerObjectText.h"

#include <gtest/gtest.h>

#include <string>

#include "core/io/TQMemoryFile.h"
#include "document/LayerOwner.h"
#include "tests/document/TextTestSupport.h"

using namespace docsupport;
using namespace texttest;

namespace {

std::string Label(const LayerObject& layer)
{
    TQString out;
    layer.GetDisplayName(out);
    return out.data ? std::string(out.data, size_t(out.length)) : std::string();
}

// A text layer with two blocks of pattern pixels and a placed, laid-out
// text.
class TextLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        font = source.GetFontObject(Settings("ゴシック", 16));
        ASSERT_NE(nullptr, font);
        layer = new LayerObjectText(&document, "文字", 64, 48);
        layer->Acquire();
        layer->blendMode = 1;
        layer->opacity = 70;
        // The returned indices 0 and 1 fix the block order, which the move test relies on when it
        // asks for block 0. Right and bottom edges are exclusive, so the blocks are 4 x 2 and 3 x
        // 2 pixels.
        ASSERT_EQ(0, layer->CoverRect(VMRect(2, 3, 6, 5)));
        ASSERT_EQ(1, layer->CoverRect(VMRect(20, 20, 23, 22)));
        for (int32_t y = 3; y < 5; ++y)
            for (int32_t x = 2; x < 6; ++x) *layer->PixelAtXY(x, y) = PatternPixel(x, y, 1);
        for (int32_t y = 20; y < 22; ++y)
            for (int32_t x = 20; x < 23; ++x) *layer->PixelAtXY(x, y) = PatternPixel(x, y, 1);
        TextImeData& t = layer->textData;
        // Five characters with the \r counted, which is the length the version "0" test expects.
        FillText(t, TQ_WTEXT("テキ\rスト"), &font, 1);
        AddLines(t);
        t.caret = 2;
        t.visibleBounds = VMRect(0, 0, 20, 36);
        t.position = VMPoint(3, 4);
        t.region.sourceRect = VMRect(0, 0, 20, 36);
        // The corners lie on the outermost pixels while rectangles have exclusive edges: a source
        // of 20 x 36 placed at (10, 12) has its far corner at (29, 47), and renderedArea ends at
        // 30 and 48.
        t.region.corners[0] = TQVector2Dbl(10.0, 12.0);
        t.region.corners[1] = TQVector2Dbl(29.0, 12.0);
        t.region.corners[2] = TQVector2Dbl(29.0, 47.0);
        t.region.corners[3] = TQVector2Dbl(10.0, 47.0);
        t.renderedArea = VMRect(10, 12, 30, 48);
    }
    void TearDown() override { layer->Release(); }

    // Gives the body alone, without a header. The helper returns a value, so it uses EXPECT; the
    // ASSERT macros need a void function.
    Bytes BodyOf(LayerObjectText& l)
    {
        TQMemoryFile file;
        EXPECT_TRUE(file.Create(1024, false));
        EXPECT_TRUE(l.WriteBody(&file));
        return ContentOf(file);
    }

    CountingFontSource source;
    TQWin32FontObject* font = nullptr;
    LayerOwner document;
    LayerObjectText* layer = nullptr;
};

} // namespace

TEST_F(TextLayerTest, KindTagAndLabelsFollowTheConvertedFlag)
{
    EXPECT_EQ(kLayerKindText, layer->GetKind());
    EXPECT_EQ(TQFourCC("Ltx2"), layer->GetTag());
    EXPECT_EQ(0x3278744Cu, layer->GetTag());
    EXPECT_EQ("乗算【テキスト】", Label(*layer));
    // The argument asks whether a converted layer still counts as editable text. It makes no
    // difference here; once turnedIntoDrawing is set below, false yields no and true still yields
    // yes.
    EXPECT_TRUE(layer->IsEditableText(false));
    EXPECT_TRUE(layer->IsEditableText(true));
    EXPECT_TRUE(layer->IsTextOrPath(false));
    EXPECT_TRUE(layer->IsRaster(false));
    EXPECT_FALSE(layer->SupportsProtectOpacity());

    layer->turnedIntoDrawing = 1;
    EXPECT_EQ("乗算【描画】", Label(*layer));
    EXPECT_FALSE(layer->IsEditableText(false));
    EXPECT_TRUE(layer->IsEditableText(true));
    EXPECT_FALSE(layer->IsTextOrPath(false));
    EXPECT_TRUE(layer->SupportsProtectOpacity());
}

TEST_F(TextLayerTest, BodyRoundTripsThroughTheFactory)
{
    layer->turnedIntoDrawing = 1;
    TQMemoryFile file;
    ASSERT_TRUE(file.Create(1024, false));
    ASSERT_TRUE(layer->WriteHeader(&file));
    // Header and body go into one stream. The factory consumes the header and ReadBody goes on
    // where it stopped; the total read below has to equal the record size, so no byte is left
    // over.
    ASSERT_TRUE(layer->WriteBody(&file));
    const Bytes record = ContentOf(file);

    ByteStream stream(record);
    LayerObject* made = CreateLayerObject(kLayerKindText, &document, stream.Get());
    ASSERT_NE(nullptr, made);
    // Tag 0 stands for the form that WriteBody produces.
    ASSERT_TRUE(made->ReadBody(&document, stream.Get(), 0, kLayerDataVersion));
    EXPECT_EQ(stream.Get()->GetTotalRead(), int64_t(record.size()));
    LayerObjectText* read = dynamic_cast<LayerObjectText*>(made);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(1, read->turnedIntoDrawing);
    EXPECT_EQ(1, read->blendMode);
    EXPECT_EQ(70, read->opacity);
    ASSERT_EQ(2, read->GetBlockCount());
    EXPECT_TRUE(SamePixel(PatternPixel(21, 21, 1), *read->PixelAtXY(21, 21)));
    EXPECT_TRUE(read->textData.Equals(&layer->textData));
    EXPECT_EQ(29.0, read->textData.region.corners[2].x);
    // Compared by pointer: the characters read back must refer to the same font object, not to an
    // equal second one.
    EXPECT_EQ(font, read->textData.characters[0].font);
    made->Release();
}

TEST_F(TextLayerTest, TagVersionThreeIsRefusedBeforeAnythingIsRead)
{
    const Bytes body = BodyOf(*layer);
    for (uint32_t tag : {TQFourCC("Ltx3"), TQFourCC("Lnm2"), TQFourCC("Ptx2")}) {
        ByteStream stream(body);
        LayerObjectText fresh(&document);
        EXPECT_FALSE(fresh.ReadBody(&document, stream.Get(), tag, kLayerDataVersion));
        // A total of 0 shows that the tag is judged before the stream is touched, for a newer text
        // version as for the tags of other kinds.
        EXPECT_EQ(0, stream.Get()->GetTotalRead());
        EXPECT_EQ(0, fresh.GetBlockCount());
    }
}

TEST_F(TextLayerTest, TagVersionOneReadsAVersionOneRasterBodyThenFlagAndText)
{
    // A version "1" raster body carries the pivot; a version "0" one does not.
    const Bytes text = RecordOf(layer->textData);
    ASSERT_FALSE(text.empty());
    ByteWriter w;
    // One block of 1 x 1 at the origin: the count, the four edges, then eight bytes for the four
    // 16-bit channels.
    w.I32(1).I32(0).I32(0).I32(1).I32(1);
    for (int k = 0; k < 8; ++k) w.U8(uint8_t(0x11 * k));
    w.U8(1).U32(0x3F800000u).U32(0x40000000u);  // pivot (1, 2)
    w.U8(7);                                      // any non-zero byte: turned into drawing
    w.Raw(text.data(), text.size());
    ByteStream stream(w.bytes);
    LayerObjectText fresh(&document, "", 8, 8);
    ASSERT_TRUE(fresh.ReadBody(&document, stream.Get(), TQFourCC("Ltx1"), kLayerDataVersion));
    EXPECT_EQ(1, fresh.GetBlockCount());
    EXPECT_EQ(1, fresh.pivotSet);
    EXPECT_EQ(2.0f, fresh.pivotY);
    // The stored 7 comes out as 1: the flag is brought to 0 or 1 on reading.
    EXPECT_EQ(1, fresh.turnedIntoDrawing);
    EXPECT_TRUE(fresh.textData.Equals(&layer->textData));

    // Version "0": no pivot between the blocks and the flag.
    ByteWriter v0;
    // A reader that looked for a pivot here would swallow nine bytes, the flag among them, and
    // start the text record in the wrong place.
    v0.I32(0).U8(0).Raw(text.data(), text.size());
    ByteStream stream0(v0.bytes);
    LayerObjectText older(&document, "", 8, 8);
    ASSERT_TRUE(older.ReadBody(&document, stream0.Get(), TQFourCC("Ltx0"), kLayerDataVersion));
    EXPECT_EQ(0, older.turnedIntoDrawing);
    EXPECT_EQ(5, older.textData.text.GetLength());
}

TEST_F(TextLayerTest, AMissingFlagOrABadTextRecordFailsTheBody)
{
    Bytes body = BodyOf(*layer);
    // The body is the raster part, one flag byte and the text record. Taking the last two off its
    // size gives the offset of the flag, which is where the first case cuts.
    const size_t raster = body.size() - RecordOf(layer->textData).size() - 1;
    {
        const Bytes cut(body.begin(), body.begin() + long(raster));
        ByteStream stream(cut);
        LayerObjectText fresh(&document, "", 64, 48);
        EXPECT_FALSE(fresh.ReadBody(&document, stream.Get(), 0, kLayerDataVersion));
    }
    // The first 1 steps over the flag and the second over the record's first byte, which leads to
    // the caret. The text has five characters, so 999 cannot be a position in it.
    SetI32(body, raster + 1 + 1, 999);  // the caret far beyond the text
    ByteStream stream(body);
    LayerObjectText fresh(&document, "", 64, 48);
    EXPECT_FALSE(fresh.ReadBody(&document, stream.Get(), 0, kLayerDataVersion));
}

TEST_F(TextLayerTest, OffsetMovesTheCornersWithTheBlocksAndKeepsTheLayout)
{
    const TextImeData before(layer->textData);
    EXPECT_EQ(2, layer->Offset(10, -5));
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(before.region.corners[k].x + 10, layer->textData.region.corners[k].x) << k;
        EXPECT_EQ(before.region.corners[k].y - 5, layer->textData.region.corners[k].y) << k;
    }
    const VMRect& block = layer->GetBlock(0)->GetRect();
    // Left 2 + 10 = 12 and top 3 - 5 = -2: moving does not crop a block to the canvas, even when
    // it sticks out at the top.
    EXPECT_EQ(12, block.left);
    EXPECT_EQ(-2, block.top);
    // These keep the values from SetUp (20, 3 and 36): the move is held in the corners, not in the
    // layout.
    EXPECT_EQ(20, layer->textData.region.sourceRect.right);
    EXPECT_EQ(3, layer->textData.position.x);
    EXPECT_EQ(before.characters[3].box.left, layer->textData.characters[3].box.left);
    EXPECT_EQ(36, layer->textData.visibleBounds.bottom);
}

TEST_F(TextLayerTest, CopiesIntoARasterLayerTakeOnlyPropertiesAndBlocks)
{
    layer->turnedIntoDrawing = 1;
    LayerObjectDraw raster(&document, "r", 64, 48);
    // The second argument decides whether the blocks come along. A raster target takes them and
    // the properties, and its kind stays as it is.
    ASSERT_TRUE(layer->CopyTo(&raster, true, false, false, 0, 0));
    EXPECT_EQ(1, raster.blendMode);
    EXPECT_EQ(70, raster.opacity);
    ASSERT_EQ(2, raster.GetBlockCount());
    EXPECT_TRUE(SamePixel(PatternPixel(3, 4, 1), *raster.PixelAtXY(3, 4)));
    EXPECT_EQ(kLayerKindDraw, raster.GetKind());

    LayerObjectText text(&document, "t", 64, 48);
    // Without the blocks, the text and the converted flag are still copied.
    ASSERT_TRUE(layer->CopyTo(&text, false, false, false, 0, 0));
    EXPECT_EQ(0, text.GetBlockCount());
    EXPECT_EQ(1, text.turnedIntoDrawing);
    EXPECT_TRUE(text.textData.Equals(&layer->textData));
    EXPECT_EQ(layer->textData.text.buffer, text.textData.text.buffer);
    EXPECT_EQ(48, text.textData.renderedArea.bottom);

    // The clone is also given the name and the canvas size. It comes back as a base pointer, so
    // the cast checks that it is still a text layer.
    LayerObject* clone = layer->CloneResized(true, false, false, 0, 0);
    ASSERT_NE(nullptr, clone);
    LayerObjectText* cloned = dynamic_cast<LayerObjectText*>(clone);
    ASSERT_NE(nullptr, cloned);
    EXPECT_EQ("文字", std::string(cloned->GetName().data, size_t(cloned->GetName().length)));
    EXPECT_EQ(64, cloned->canvasWidth);
    EXPECT_EQ(2, cloned->GetBlockCount());
    EXPECT_EQ(1, cloned->turnedIntoDrawing);
    EXPECT_TRUE(cloned->textData.Equals(&layer->textData));
    clone->Release();
}

TEST_F(TextLayerTest, ContainsPointFollowsTheRegionAndNeedsASourceRectangle)
{
    // The region spans 10 to 29 and 12 to 47. Its corner (10, 12) counts as inside, while x = 9
    // and y = 48 lie one pixel beyond it.
    EXPECT_TRUE(layer->ContainsPoint(VMPoint(15, 20)));
    EXPECT_TRUE(layer->ContainsPoint(VMPoint(10, 12)));
    EXPECT_FALSE(layer->ContainsPoint(VMPoint(9, 20)));
    EXPECT_FALSE(layer->ContainsPoint(VMPoint(15, 48)));
    // The corners stay as they were, so (15, 20) and (10, 12), both hits a moment ago, now miss
    // because of the empty source rectangle alone.
    layer->textData.region.sourceRect = VMRect();
    for (const VMPoint& p : {VMPoint(15, 20), VMPoint(0, 0), VMPoint(10, 12)}) EXPECT_FALSE(layer->ContainsPoint(p));
}

TEST_F(TextLayerTest, NewTextLayersAreEditableAndEmpty)
{
    LayerObjectText fresh(&document, "新規", 10, 10);
    EXPECT_EQ(0, fresh.turnedIntoDrawing);
    EXPECT_TRUE(fresh.textData.IsEmpty());
    EXPECT_TRUE(fresh.textData.region.sourceRect.IsEmpty());
    EXPECT_FALSE(fresh.ContainsPoint(VMPoint(0, 0)));
    EXPECT_EQ(10, fresh.canvasWidth);
}
