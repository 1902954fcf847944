// Tests of TQBitmap: construction, in-memory compression, the checksum, the
// TQcb record (round trip, byte layout, damaged records), the packed DIB,
// the grey copy and the anchored placement.
#include <gtest/gtest.h>

#include "core/io/TQInflate.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQBitmapObject.h"
#include "tests/raster/bitmap/BitmapTestSupport.h"

using namespace bmptest;

namespace {

// A 32-bit bitmap whose pixel i is seed + i x 0x01030507.
void Fill(TQBitmap& b, uint32_t seed = 0x11223344u)
{
    for (int32_t i = 0; i < b.width * b.height; ++i) b.pixels[i] = seed + uint32_t(i) * 0x01030507u;
}

// A palettised bitmap of count entries (entry i = 0xFF000000 | i x 0x010203)
// and index (x + 2y) % count, padding bytes 0.
void MakePalettised(TQBitmap& b, int32_t w, int32_t h, int32_t count)
{
    ASSERT_TRUE(b.CreatePalettised(w, h, count));
    for (int32_t i = 0; i < count; ++i) b.pixels[i] = 0xFF000000u | uint32_t(i) * 0x010203u;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) b.rows[y * b.GetStride() + x] = uint8_t((x + 2 * y) % count);
}

Bytes BlockOf(const TQBitmap& b)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(b.pixels);
    return Bytes(p, p + b.GetPixelBlockBytes());
}

TEST(Bitmap, ConstructionAndCreate)
{
    TQBitmap empty;
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.pixels, nullptr);
    EXPECT_EQ(empty.pixelType, -1);
    EXPECT_EQ(empty.GetTypeTag(), 0u);

    TQBitmap b(3, 2);
    ASSERT_NE(b.pixels, nullptr);
    EXPECT_EQ(b.imageWidth, 3);
    EXPECT_EQ(b.imageHeight, 2);
    EXPECT_EQ(b.valid, 1);
    EXPECT_EQ(b.GetPixelBlockBytes(), 24);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b.pixels[i], 0u);
    const uint32_t tag = b.GetTypeTag();
    EXPECT_EQ(memcmp(&tag, "BM32", 4), 0);

    // Sizes not above 0, and width x height x 4 past 32 bits, stay empty.
    for (auto size : {std::pair<int32_t, int32_t>{0, 5}, {5, -1}, {65536, 32768}, {INT32_MAX, 1}}) {
        TQBitmap refused(size.first, size.second);
        EXPECT_EQ(refused.pixels, nullptr);
        EXPECT_EQ(refused.width, 0);
        EXPECT_EQ(refused.valid, 0);
    }
    TQBitmap p;
    EXPECT_FALSE(p.CreatePalettised(4, 4, 0));
    EXPECT_FALSE(p.CreatePalettised(4, 4, 257));
    ASSERT_TRUE(p.CreatePalettised(5, 3, 256));
    EXPECT_EQ(p.GetStride(), 8);
    EXPECT_EQ(p.GetPixelBlockBytes(), 1024 + 8 * 3);
    EXPECT_EQ(p.rows, reinterpret_cast<uint8_t*>(p.pixels) + 1024);
    EXPECT_EQ(p.GetPalette(), p.pixels);
}

TEST(Bitmap, WrappedPixelsAreBorrowedUnlessOwned)
{
    uint32_t mine[4] = {1, 2, 3, 4};
    {
        TQBitmap b(mine, 2, 2, false);
        EXPECT_EQ(b.borrowed, 1);
        EXPECT_EQ(b.valid, 1);
        b.Compress();  // never compressed
        EXPECT_EQ(b.pixels, mine);
        EXPECT_EQ(b.compressed, nullptr);
        EXPECT_EQ(b.Expand(), nullptr);
    }  // not freed: the array is still the caller's
    EXPECT_EQ(mine[3], 4u);
    TQBitmap none(nullptr, 2, 2, true);
    EXPECT_EQ(none.width, 0);
    // An owned block is freed by the bitmap (ASan reports a leak otherwise).
    void* block = GlobalAlloc(GPTR, 16);
    TQBitmap owner(block, 2, 2, true);
    EXPECT_EQ(owner.borrowed, 0);
}

TEST(Bitmap, ClearResetsEveryField)
{
    TQBitmap b(4, 4);
    b.Compress();
    b.pixelType = 11;
    const VMSize level(2, 2);
    b.subImageSizes.Append(&level);
    b.subImageOffsets.Add(16);
    b.Clear();
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.height, 0);
    EXPECT_EQ(b.imageWidth, 0);
    EXPECT_EQ(b.compressed, nullptr);
    EXPECT_EQ(b.compressedSize, 0);
    EXPECT_EQ(b.valid, 0);
    EXPECT_EQ(b.pixelType, -1);
    EXPECT_EQ(b.subImageSizes.GetCount(), 0);
    EXPECT_EQ(b.subImageOffsets.GetCount(), 0);
}

TEST(BitmapCompression, CompressExpandRestoresBytesAndReusesTheBlock)
{
    TQBitmap b(7, 5);
    Fill(b);
    const Bytes before = BlockOf(b);
    b.Compress();
    EXPECT_EQ(b.pixels, nullptr);
    ASSERT_NE(b.compressed, nullptr);
    const HGLOBAL block = b.compressed;
    const int32_t size = b.compressedSize;
    EXPECT_EQ(b.Expand(), b.pixels);
    EXPECT_EQ(BlockOf(b), before);
    EXPECT_EQ(b.Expand(), nullptr);  // already expanded
    b.Compress();
    EXPECT_EQ(b.compressed, block);
    EXPECT_EQ(b.compressedSize, size);
    EXPECT_EQ(b.pixels, nullptr);
}

TEST(BitmapCompression, PalettisedCompressExpandKeepsPaddedLayout)
{
    TQBitmap b;
    MakePalettised(b, 5, 3, 7);
    const Bytes before = BlockOf(b);
    b.Compress();
    EXPECT_EQ(b.rows, nullptr);
    EXPECT_EQ(b.Expand(), b.rows);
    EXPECT_EQ(b.rows, reinterpret_cast<uint8_t*>(b.pixels) + 1024);
    EXPECT_EQ(BlockOf(b), before);
}

TEST(BitmapCompression, CrcOfCompressedEqualsExpandedAndStaysCompressed)
{
    TQBitmap b(6, 4);
    Fill(b);
    const uint32_t expanded = b.GetCrc32();
    EXPECT_EQ(expanded, ReferenceCrc32(reinterpret_cast<uint8_t*>(b.pixels), 96) ^ 0xFFFFFFFFu);
    b.Compress();
    const HGLOBAL block = b.compressed;
    EXPECT_EQ(b.GetCrc32(), expanded);
    EXPECT_EQ(b.pixels, nullptr);
    EXPECT_EQ(b.compressed, block);

    // Palettised: the palette-count words, then the padded rows.
    TQBitmap p;
    MakePalettised(p, 5, 3, 7);
    p.rows[5] = 0xAB;  // a padding byte counts
    uint32_t crc = ReferenceCrc32(reinterpret_cast<uint8_t*>(p.pixels), 7 * 4);
    crc = ReferenceCrc32(p.rows, 8 * 3, crc);
    EXPECT_EQ(p.GetCrc32(), ~crc);
    EXPECT_EQ(TQBitmap().GetCrc32(), 0u);
}

// --- TQcb record --------------------------------------------------------------

TEST(BitmapRecord, WriteThenReadRoundTripsAndHasTheStoredLayout)
{
    TQBitmap b(3, 2);
    Fill(b);
    const Bytes pixels = BlockOf(b);
    TQMemoryFile out;
    ASSERT_TRUE(out.Create(256, false));
    ASSERT_TRUE(b.WriteRecord(&out));
    EXPECT_EQ(b.pixels, nullptr);  // left compressed
    const Bytes record = Contents(out);
    ASSERT_GE(record.size(), 40u);
    EXPECT_EQ(memcmp(record.data(), "TQcb", 4), 0);
    EXPECT_EQ(Get32(record, 4), 3u);
    EXPECT_EQ(Get32(record, 8), 2u);
    EXPECT_EQ(Get32(record, 12), 0u);
    EXPECT_EQ(Get32(record, 16), uint32_t(record.size() - 20));
    EXPECT_EQ(record[20], 0x41);  // container id 0xFA41
    EXPECT_EQ(record[21], 0xFA);
    EXPECT_EQ(Get32(record, 24), 24u);  // uncompressed size
    // The container holds the pixel block.
    int32_t size = 0;
    void* inflated = InflateMemory(record.data() + 20, int32_t(record.size() - 20), &size);
    ASSERT_NE(inflated, nullptr);
    EXPECT_EQ(Bytes(static_cast<uint8_t*>(inflated), static_cast<uint8_t*>(inflated) + size), pixels);
    GlobalFree(inflated);

    TQBitmap r;
    TQMemoryFile* in = FileOver(record);
    ASSERT_TRUE(r.ReadRecord(in));
    delete in;
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(r.imageHeight, 2);
    EXPECT_EQ(r.valid, 0);
    EXPECT_EQ(r.pixels, nullptr);  // compressed until first use
    ASSERT_NE(r.Expand(), nullptr);
    EXPECT_EQ(BlockOf(r), pixels);

    // A second record written from the read bitmap is byte-identical.
    TQMemoryFile again;
    ASSERT_TRUE(again.Create(256, false));
    ASSERT_TRUE(r.WriteRecord(&again));
    EXPECT_EQ(Contents(again), record);
}

TEST(BitmapRecord, PalettisedRoundTrip)
{
    TQBitmap b;
    MakePalettised(b, 5, 3, 200);
    const Bytes block = BlockOf(b);
    TQMemoryFile out;
    ASSERT_TRUE(out.Create(256, false));
    ASSERT_TRUE(b.WriteRecord(&out));
    const Bytes record = Contents(out);
    EXPECT_EQ(Get32(record, 12), 200u);
    TQBitmap r;
    TQMemoryFile* in = FileOver(record);
    ASSERT_TRUE(r.ReadRecord(in));
    delete in;
    EXPECT_EQ(r.paletteCount, 200);
    ASSERT_EQ(r.Expand(), r.rows);
    EXPECT_EQ(BlockOf(r), block);
}

TEST(BitmapRecord, PackedPalettisedContentExpandsToPaddedLayout)
{
    // Palette of 3 words, then 2 rows of exactly 5 index bytes.
    Bytes packed;
    for (uint32_t c : {0xFF102030u, 0x80405060u, 0x00000000u}) Put32(packed, c);
    const Bytes indices = {0, 1, 2, 1, 0, 2, 2, 1, 1, 0};
    packed.insert(packed.end(), indices.begin(), indices.end());
    const Bytes record = MakeRecord(5, 2, 3, Deflated(packed));
    TQBitmap r;
    TQMemoryFile* in = FileOver(record);
    ASSERT_TRUE(r.ReadRecord(in));
    delete in;
    ASSERT_NE(r.Expand(), nullptr);
    EXPECT_EQ(r.rows, reinterpret_cast<uint8_t*>(r.pixels) + 1024);
    EXPECT_EQ(r.pixels[0], 0xFF102030u);
    EXPECT_EQ(r.pixels[1], 0x80405060u);
    EXPECT_EQ(r.pixels[3], 0u);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(r.rows[y * 8 + x], indices[y * 5 + x]);
        for (int x = 5; x < 8; ++x) EXPECT_EQ(r.rows[y * 8 + x], 0);
    }
}

TEST(BitmapRecord, SizeZeroRecordHasNoPixels)
{
    const Bytes record = MakeRecord(4, 4, 0, Bytes());
    TQBitmap r;
    TQMemoryFile* in = FileOver(record);
    EXPECT_TRUE(r.ReadRecord(in));
    delete in;
    EXPECT_EQ(r.width, 4);
    EXPECT_EQ(r.compressed, nullptr);
    EXPECT_EQ(r.Expand(), nullptr);
    EXPECT_EQ(r.GetCrc32(), 0u);
}

TEST(BitmapRecord, DamagedRecordsAreRefused)
{
    TQBitmap sample(2, 2);
    Fill(sample);
    const Bytes container = Deflated(BlockOf(sample));
    Bytes badMagic = MakeRecord(2, 2, 0, container);
    badMagic[3] = 'B';
    Bytes shortBody = MakeRecord(2, 2, 0, container);
    shortBody.resize(shortBody.size() - 1);
    Bytes negativeSize = MakeRecord(2, 2, 0, container);
    Set32(negativeSize, 16, 0xFFFFFFFFu);
    struct Case {
        const char* name;
        Bytes record;
    } cases[] = {
        {"bad magic", badMagic},
        {"short header", Bytes(badMagic.begin(), badMagic.begin() + 12)},
        {"width 0", MakeRecord(0, 2, 0, container)},
        {"height -1", MakeRecord(2, -1, 0, container)},
        {"palette count -1", MakeRecord(2, 2, -1, container)},
        {"palette count 257", MakeRecord(2, 2, 257, container)},
        {"size -1", negativeSize},
        {"width x height x 4 past 32 bits", MakeRecord(65536, 16384, 0, container)},
        {"size far above any pixel block", MakeRecord(2, 2, 0, container, 1 << 30)},
        {"short body", shortBody},
        // A large bitmap whose record claims a body of 1.5 GB over a stream of
        // a few bytes: refused once the stream runs dry, never allocated whole.
        {"huge claimed body on a short stream", MakeRecord(20000, 20000, 0, container, 1500000000)},
    };
    for (const Case& c : cases) {
        TQBitmap r;
        TQMemoryFile* in = FileOver(c.record);
        EXPECT_FALSE(r.ReadRecord(in)) << c.name;
        delete in;
        EXPECT_EQ(r.compressed, nullptr) << c.name;
    }
    TQBitmap r;
    EXPECT_FALSE(r.ReadRecord(nullptr));
}

TEST(BitmapRecord, ContentOfTheWrongSizeIsRefusedAtExpand)
{
    TQBitmap sample(2, 2);
    Fill(sample);
    const Bytes block = BlockOf(sample);
    struct Case {
        const char* name;
        Bytes record;
    } cases[] = {
        {"32-bit content one row short", MakeRecord(2, 3, 0, Deflated(block))},
        {"32-bit content larger", MakeRecord(1, 2, 0, Deflated(block))},
        {"palettised content of neither form", MakeRecord(2, 2, 1, Deflated(block))},
        {"no container", MakeRecord(2, 2, 0, Bytes(40, 0x41))},
        {"damaged container", MakeRecord(2, 2, 0, [&] {
             Bytes c = Deflated(block);
             c[c.size() / 2] ^= 0x5A;
             c[c.size() - 7] ^= 0xFF;
             return c;
         }())},
    };
    for (const Case& c : cases) {
        TQBitmap r;
        TQMemoryFile* in = FileOver(c.record);
        ASSERT_TRUE(r.ReadRecord(in)) << c.name;
        delete in;
        EXPECT_EQ(r.Expand(), nullptr) << c.name;
        EXPECT_EQ(r.pixels, nullptr) << c.name;
        EXPECT_NE(r.compressed, nullptr) << c.name;  // stays compressed
        EXPECT_EQ(r.GetCrc32(), 0u) << c.name;
    }
}

TEST(BitmapRecord, WriteFailuresAndInvalidBitmapsAnswerFalse)
{
    TQBitmap b(3, 2);
    Fill(b);
    for (int64_t allowed : {0, 10, 20, 30}) {
        FailingFile out(allowed);
        EXPECT_FALSE(b.WriteRecord(&out)) << allowed;
    }
    TQBitmap empty;
    TQMemoryFile out;
    ASSERT_TRUE(out.Create(64, false));
    EXPECT_FALSE(empty.WriteRecord(&out));
    EXPECT_FALSE(b.WriteRecord(nullptr));
    EXPECT_EQ(out.GetSize(), 0);
}

TEST(BitmapRecord, BorrowedPixelsAreWrittenAndStayTheCallers)
{
    uint32_t mine[6] = {0xFF102030u, 0x80405060u, 0x00000000u, 0x01020304u, 0xFFFFFFFFu, 0x7F7F7F7Fu};
    TQBitmap b(mine, 3, 2, false);
    TQMemoryFile out;
    ASSERT_TRUE(out.Create(256, false));
    ASSERT_TRUE(b.WriteRecord(&out));
    // The bitmap is untouched: the compressed copy was the record's only.
    EXPECT_EQ(b.pixels, mine);
    EXPECT_EQ(b.compressed, nullptr);
    EXPECT_EQ(b.compressedSize, 0);
    const Bytes record = Contents(out);
    ASSERT_GT(record.size(), 20u);
    EXPECT_EQ(Get32(record, 16), uint32_t(record.size() - 20));

    TQBitmap r;
    TQMemoryFile* in = FileOver(record);
    ASSERT_TRUE(r.ReadRecord(in));
    delete in;
    ASSERT_NE(r.Expand(), nullptr);
    EXPECT_EQ(BlockOf(r), Bytes(reinterpret_cast<uint8_t*>(mine), reinterpret_cast<uint8_t*>(mine) + sizeof mine));
    // The same record as an owned bitmap of the same pixels writes.
    TQMemoryFile again;
    ASSERT_TRUE(again.Create(256, false));
    ASSERT_TRUE(r.WriteRecord(&again));
    EXPECT_EQ(Contents(again), record);
    // Writing it fails cleanly when the write does.
    FailingFile failing(20);
    EXPECT_FALSE(b.WriteRecord(&failing));
    EXPECT_EQ(b.pixels, mine);
}

namespace {

void* RefuseToDeflate(int32_t* outSize, const void*, int32_t)
{
    *outSize = 0;
    return nullptr;
}

} // namespace

TEST(BitmapRecord, FailedCompressionIsReportedAndNothingWritten)
{
    SetBitmapDeflateFunction(RefuseToDeflate);
    TQBitmap owned(3, 2);
    Fill(owned);
    const Bytes pixels = BlockOf(owned);
    uint32_t mine[4] = {1, 2, 3, 4};
    TQBitmap borrowed(mine, 2, 2, false);
    TQMemoryFile out;
    ASSERT_TRUE(out.Create(256, false));
    EXPECT_FALSE(owned.WriteRecord(&out));
    EXPECT_FALSE(borrowed.WriteRecord(&out));
    SetBitmapDeflateFunction(nullptr);
    EXPECT_EQ(out.GetSize(), 0);
    // The owned bitmap keeps its pixels and can be written later.
    ASSERT_NE(owned.pixels, nullptr);
    EXPECT_EQ(owned.compressed, nullptr);
    EXPECT_EQ(BlockOf(owned), pixels);
    EXPECT_TRUE(owned.WriteRecord(&out));
    EXPECT_EQ(borrowed.pixels, mine);
}

TEST(BitmapRecord, RecordWithoutPixelsIsWrittenBackWithSizeZero)
{
    const Bytes record = MakeRecord(4, 4, 0, Bytes());
    TQBitmap r;
    TQMemoryFile* in = FileOver(record);
    ASSERT_TRUE(r.ReadRecord(in));
    delete in;
    TQMemoryFile out;
    ASSERT_TRUE(out.Create(64, false));
    EXPECT_TRUE(r.WriteRecord(&out));
    EXPECT_EQ(Contents(out), record);
}

// --- Packed DIB -------------------------------------------------------------

TEST(BitmapDib, TwoByTwoIsHeaderThenBottomRowFirst)
{
    TQBitmap b(2, 2);
    b.pixels[0] = 0x11223344u;  // top row
    b.pixels[1] = 0x55667788u;
    b.pixels[2] = 0x99AABBCCu;  // bottom row
    b.pixels[3] = 0xDDEEFF00u;
    b.Compress();  // written from its compressed form
    TQMemoryFile out;
    ASSERT_TRUE(out.Create(64, false));
    ASSERT_TRUE(b.WriteDib(&out));
    const Bytes dib = Contents(out);
    ASSERT_EQ(dib.size(), 56u);
    const uint32_t header[10] = {40, 2, 2, 0x00200001u /* planes 1, 32 bits */, 0, 16, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Get32(dib, size_t(i) * 4), header[i]) << i;
    EXPECT_EQ(Get32(dib, 40), 0x99AABBCCu);
    EXPECT_EQ(Get32(dib, 44), 0xDDEEFF00u);
    EXPECT_EQ(Get32(dib, 48), 0x11223344u);
    EXPECT_EQ(Get32(dib, 52), 0x55667788u);
    EXPECT_EQ(dib[40], 0xCC);  // blue byte first

    for (int64_t allowed : {0, 40, 48}) {
        FailingFile failing(allowed);
        EXPECT_FALSE(b.WriteDib(&failing)) << allowed;
    }
    TQBitmap p;
    MakePalettised(p, 2, 2, 4);
    TQMemoryFile none;
    ASSERT_TRUE(none.Create(64, false));
    EXPECT_FALSE(p.WriteDib(&none));
    EXPECT_EQ(none.GetSize(), 0);
    EXPECT_FALSE(TQBitmap().WriteDib(&none));
}

// --- Grey copy and placement ----------------------------------------------------

TEST(Bitmap, GrayCopy)
{
    TQBitmap b(3, 1);
    b.pixels[0] = 0x000A141Fu;  // R 10, G 20, B 31 (alpha ignored)
    b.pixels[1] = 0xFFFFFFFFu;
    b.pixels[2] = 0x80000000u;
    b.Compress();
    TQBitmap* g = b.CreateGrayCopy();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->paletteCount, 256);
    EXPECT_EQ(g->width, 3);
    EXPECT_EQ(g->imageWidth, 3);
    EXPECT_EQ(g->valid, 1);
    EXPECT_EQ(g->pixels[0], 0xFF000000u);
    EXPECT_EQ(g->pixels[128], 0xFF808080u);
    EXPECT_EQ(g->pixels[255], 0xFFFFFFFFu);
    EXPECT_EQ(g->rows[0], 20);
    EXPECT_EQ(g->rows[1], 255);
    EXPECT_EQ(g->rows[2], 0);
    delete g;
    EXPECT_EQ(TQBitmap().CreateGrayCopy(), nullptr);
    TQBitmap p;
    MakePalettised(p, 2, 2, 4);
    EXPECT_EQ(p.CreateGrayCopy(), nullptr);
}

TEST(Bitmap, AnchoredPlacement)
{
    struct Case {
        int32_t canvasW, canvasH, imageW, imageH, anchor;
        bool visible;
        int32_t sx, sy, dx, dy, w, h;
    } cases[] = {
        {16, 8, 10, 10, 4, true, 0, 1, 3, 0, 10, 8},   // centred, taller than the canvas
        {4, 3, 10, 10, 8, true, 6, 7, 0, 0, 4, 3},     // larger image, bottom right
        {16, 8, 10, 4, 0, true, 0, 0, 0, 0, 10, 4},
        {16, 8, 10, 4, 2, true, 0, 0, 6, 0, 10, 4},
        {16, 8, 10, 4, 6, true, 0, 0, 0, 4, 10, 4},
        {16, 8, 10, 4, 7, true, 0, 0, 3, 4, 10, 4},
        {16, 8, 10, 4, 5, true, 0, 0, 6, 2, 10, 4},
        {5, 5, 8, 8, 4, true, 1, 1, 0, 0, 5, 5},       // (5 - 8) / 2 truncates to -1
        {16, 8, 0, 0, 0, true, 0, 0, 0, 0, 0, 0},      // nothing to place, nothing negative
    };
    for (const Case& c : cases) {
        TQBitmap b;
        b.width = c.canvasW;
        b.height = c.canvasH;
        b.imageWidth = c.imageW;
        b.imageHeight = c.imageH;
        VMPoint offset;
        VMPointSize place;
        EXPECT_EQ(b.GetAnchoredPlacement(&offset, &place, c.anchor), c.visible) << c.anchor;
        EXPECT_EQ(offset.x, c.sx) << c.anchor;
        EXPECT_EQ(offset.y, c.sy) << c.anchor;
        EXPECT_EQ(place.x, c.dx) << c.anchor;
        EXPECT_EQ(place.y, c.dy) << c.anchor;
        EXPECT_EQ(place.cx, c.w) << c.anchor;
        EXPECT_EQ(place.cy, c.h) << c.anchor;
        b.width = b.height = 0;
    }
}

TEST(Bitmap, BaseLoadBmpClosesWhenAskedAndFails)
{
    const Bytes data(64, 7);
    TQInflate stream;
    ASSERT_NE(stream.Open(FileOver(data)), 0);
    TQBitmap b;
    EXPECT_FALSE(b.LoadBmp(&stream, nullptr, 1, 0, 0, 0, false, 0, false, false));
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_FALSE(b.LoadBmp(&stream, nullptr, 1, 0, 0, 0, false, 0, true, false));
    EXPECT_FALSE(stream.IsOpen());
}

// A bitmap that records its deletion.
class TrackedBitmap : public TQBitmap {
public:
    explicit TrackedBitmap(bool* deleted) : TQBitmap(2, 2), deleted_(deleted) {}
    ~TrackedBitmap() override { *deleted_ = true; }

private:
    bool* deleted_;
};

TEST(BitmapObject, OwnsItsBitmapAndIsReleasedByCount)
{
    bool deleted = false;
    TQBitmapObject* object = new TQBitmapObject("pattern");
    EXPECT_EQ(object->checksum, 0u);
    EXPECT_EQ(object->bitmap, nullptr);
    object->bitmap = new TrackedBitmap(&deleted);
    object->checksum = object->bitmap->GetCrc32();
    EXPECT_EQ(std::string(object->GetName().GetData()), "pattern");
    object->Acquire();
    object->Acquire();
    object->Release();
    EXPECT_FALSE(deleted);
    object->Release();
    EXPECT_TRUE(deleted);
}

} // namespace
