// Seeded random corruption of valid BMP files, packed DIBs, caller-built
// headers and TQcb records: every decode either fails cleanly or yields a
// consistent bitmap, and nothing reads or writes outside its buffers (the
// native build runs this under AddressSanitizer; each input lies in a heap
// block of exactly its size).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/io/TQInflate.h"
#include "raster/bitmap/TQBitmapReader.h"
#include "tests/raster/bitmap/BitmapTestSupport.h"

using namespace bmptest;

namespace {

// Mutate takes the table's size from sizeof, but RandomCallerHeadersOnRandomData picks entries
// with a literal % 30, so removing an entry without changing that test would read past the end.
const uint32_t kInteresting[] = {0u,          1u,          2u,          3u,          4u,         8u,
                                 16u,         24u,         32u,         40u,         52u,        56u,
                                 108u,        124u,        255u,        256u,        257u,       0x7FFFu,
                                 0x8000u,     0xFFFFu,     0x10000u,    0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu,
                                 0xFFFFFFFEu, 0x3FFFFFFFu, 0x40000000u, 0x001Fu,     0xF800u,    0xFF000000u};

// Applies one to six random edits to a copy of base and stops early once nothing is left. Each
// edit draws from the caller's generator, so adding or removing a draw changes the inputs of all
// later iterations.
Bytes Mutate(const Bytes& base, std::mt19937& random)
{
    Bytes b = base;
    const int edits = 1 + int(random() % 6);
    for (int e = 0; e < edits && !b.empty(); ++e) {
        const size_t at = random() % b.size();
        switch (random() % 6) {
        case 0: b[at] = uint8_t(random()); break;
        case 1: b[at] ^= uint8_t(1u << (random() % 8)); break;
        // The new length lies between 0 and the present size, so this cuts the data and never
        // grows it.
        case 2: b.resize(random() % (b.size() + 1)); break;
        case 3: {
            // A telling value over a header field (header fields are 2- or
            // 4-byte aligned in the first 60 bytes).
            const size_t field = (random() % 30) * 2;
            // The value is stored low byte first, as BMP fields are: 257 becomes 01 01 00 00. Four
            // bytes are written even over a 2-byte field, so the next field may change too; the
            // bound on b.size() covers data already cut short.
            const uint32_t v = kInteresting[random() % (sizeof kInteresting / sizeof kInteresting[0])];
            for (size_t k = 0; k < 4 && field + k < b.size(); ++k) b[field + k] = uint8_t(v >> (8 * k));
            break;
        }
        case 4: b.insert(b.begin() + long(at), size_t(1 + random() % 16), uint8_t(random())); break;
        // Removes 1 to 16 bytes, clamped at the end; at is below the size, so at least one byte
        // goes.
        default: b.erase(b.begin() + long(at), b.begin() + long(std::min(b.size(), at + 1 + random() % 16))); break;
        }
    }
    return b;
}

// A heap copy of exactly the data's size, so that ASan sees any over-read.
struct ExactCopy {
    // Empty input still gets a one-byte block, so there is a real pointer to attach, while size
    // stays 0.
    explicit ExactCopy(const Bytes& b) : size(b.size()), data(new uint8_t[b.size() ? b.size() : 1])
    {
        if (size) memcpy(data.get(), b.data(), size);
    }
    // The caller receives a new file object, but the bytes stay owned by this ExactCopy, which
    // must outlive the file.
    TQMemoryFile* File() const
    {
        TQMemoryFile* f = new TQMemoryFile();
        f->Attach(data.get(), 0, int32_t(size));
        return f;
    }
    size_t size;
    std::unique_ptr<uint8_t[]> data;
};

// Uses a decoded bitmap the way callers do; checks its consistency.
void Exercise(TQBitmap* b, const std::string& what)
{
    // Null is the clean refusal and passes. Any other bitmap is owned from here on and deleted at
    // the end, so callers must not touch it afterwards.
    if (!b) return;
    ASSERT_GT(b->width, 0) << what;
    ASSERT_GT(b->height, 0) << what;
    ASSERT_NE(b->pixels, nullptr) << what;
    ASSERT_LE(b->imageWidth, b->width) << what;
    ASSERT_LE(b->imageHeight, b->height) << what;
    std::vector<uint32_t> target(16 * 16, 0);
    b->BlitToArgb32(target.data(), 16, 16, -1, -1, nullptr);
    // The first pixel picks a value from 0 to 13, which varies the call with the image without
    // drawing from the generator.
    b->CompositeTo(target.data(), 16, 16, 2, 2, int32_t(b->pixels[0] % 14), 80, nullptr, false, false);
    TQBitmap small(5, 3);
    b->StretchTo(&small);
    (void)b->GetCrc32();
    delete b;
}

std::vector<Bytes> BmpSeeds()
{
    std::vector<Bytes> seeds;
    for (const char* name : {"pal4_bottomup.bmp", "pal8_alpha_partial.bmp", "rgb1555_alpha.bmp", "bf565.bmp",
                             "bf_general_alpha.bmp", "bf4444.bmp", "rgb24_3x2.bmp", "gap_offset.bmp",
                             "bf24_6666.bmp", "rgb32_alpha.bmp", "bf32_101010.bmp", "im_v5_argb32.bmp",
                             "im_v5_argb4444.bmp", "im_bmp3_pal.bmp"}) {
        seeds.push_back(ReadFixture(name));
        // An empty seed would pass through Mutate unchanged and make its iterations worthless.
        EXPECT_FALSE(seeds.back().empty()) << name;
    }
    return seeds;
}

TEST(BitmapFuzz, CorruptedBmpFilesAndDibs)
{
    const std::vector<Bytes> seeds = BmpSeeds();
    // The fixed seed makes a failure repeatable, but the state carries over between iterations, so
    // replaying iteration i means running the loop from 0.
    std::mt19937 random(20240611u);
    int decoded = 0;
    for (int i = 0; i < 4000; ++i) {
        const Bytes& base = seeds[size_t(i) % seeds.size()];
        const Bytes data = Mutate(base, random);
        const std::string what = "iteration " + std::to_string(i);
        ExactCopy file(data);
        TQBitmap* b = CreateBitmapFromBmpFile(file.File());
        // Counted before Exercise, which deletes the bitmap.
        decoded += b != nullptr;
        Exercise(b, what);
        // Dropping the 14-byte file header leaves a packed DIB; the mode drawn below is -1, 0 or
        // 1.
        if (data.size() > 14) {
            ExactCopy dib(Bytes(data.begin() + 14, data.end()));
            Exercise(CreateBitmapFromDib(dib.File(), int32_t(random() % 3) - 1), what + " as DIB");
        }
    }
    // Some mutations leave the file readable: the decoders were reached.
    EXPECT_GT(decoded, 100);
}

TEST(BitmapFuzz, RandomCallerHeadersOnRandomData)
{
    std::mt19937 random(77u);
    const uint16_t depths[] = {4, 8, 16, 24, 32, 1};
    for (int i = 0; i < 3000; ++i) {
        BITMAPINFOHEADER h = {};
        h.biSize = 40;
        // Widths run from -1 to 7 and heights from -5 to 5, so invalid sizes and top-down images
        // both turn up.
        h.biWidth = int32_t(random() % 9) - 1;
        h.biHeight = int32_t(random() % 11) - 5;
        h.biBitCount = depths[random() % 6];
        // Three draws in four give BI_RGB or BI_BITFIELDS evenly; the rest take any value from 0
        // to 4.
        h.biCompression = random() % 4 ? (random() % 2 ? BI_BITFIELDS : BI_RGB) : random() % 5;
        h.biClrUsed = random() % 8 ? random() % 20 : kInteresting[random() % 30];
        // At most 399 bytes, so a full 256-entry palette (1024 bytes) never fits and reads often
        // meet the end of the data.
        Bytes data(random() % 400);
        for (uint8_t& v : data) v = uint8_t(random());
        // Masks: sometimes sensible, sometimes anything.
        if (data.size() >= 16 && random() % 2) {
            for (size_t k = 0; k < 16; k += 4) {
                // The second choice is a run of four set bits, for example 0xF00 for a shift of 8.
                const uint32_t m = random() % 2 ? kInteresting[random() % 30] : (0xFu << (random() % 24));
                for (size_t j = 0; j < 4; ++j) data[k + j] = uint8_t(m >> (8 * j));
            }
        }
        // Declared before the stream so that the bytes are freed only after the stream is
        // destroyed.
        ExactCopy copy(data);
        TQInflate stream;
        ASSERT_NE(stream.Open(copy.File()), 0);
        Exercise(CreateBitmapFromStream(&stream, &h, random() % 2 == 0), "header " + std::to_string(i));
    }
}

TEST(BitmapFuzz, CorruptedRecords)
{
    // Seeds: a 32-bit and a palettised record as written, and a packed
    // palettised one.
    std::vector<Bytes> seeds;
    {
        TQBitmap b(5, 3);
        for (int32_t k = 0; k < 15; ++k) b.pixels[k] = 0x80000000u + uint32_t(k) * 0x0103070Bu;
        TQMemoryFile out;
        ASSERT_TRUE(out.Create(256, false));
        ASSERT_TRUE(b.WriteRecord(&out));
        seeds.push_back(Contents(out));
    }
    {
        TQBitmap p;
        ASSERT_TRUE(p.CreatePalettised(5, 3, 12));
        for (int32_t k = 0; k < 12; ++k) p.pixels[k] = 0xFF000000u | uint32_t(k) * 0x112233u;
        // A row takes 8 bytes here, 5 pixels and 3 of padding; k % 12 keeps each index within the
        // 12-entry palette.
        for (int32_t k = 0; k < 8 * 3; ++k) p.rows[k] = uint8_t(k % 12);
        TQMemoryFile out;
        ASSERT_TRUE(out.Create(256, false));
        ASSERT_TRUE(p.WriteRecord(&out));
        seeds.push_back(Contents(out));
        // 48 bytes of palette, then 5 x 3 indices without row padding. Every byte is 3, so the
        // indices are valid before mutation.
        Bytes packed(12 * 4 + 15, 3);
        seeds.push_back(MakeRecord(5, 3, 12, Deflated(packed)));
    }
    std::mt19937 random(99u);
    int expanded = 0;
    for (int i = 0; i < 4000; ++i) {
        const Bytes data = Mutate(seeds[size_t(i) % seeds.size()], random);
        ExactCopy copy(data);
        // ReadRecord leaves the file to its caller, unlike the bitmap factories, which delete
        // theirs.
        std::unique_ptr<TQMemoryFile> file(copy.File());
        TQBitmap r;
        if (!r.ReadRecord(file.get())) continue;
        // A record may be read and still fail to expand; both count as clean refusals.
        if (!r.Expand()) continue;
        ++expanded;
        ASSERT_EQ(r.pixels != nullptr, true);
        if (r.paletteCount > 0) {
            // The rows start after room for 256 four-byte entries, however few paletteCount gives,
            // in the same block as the palette.
            ASSERT_EQ(r.rows, reinterpret_cast<uint8_t*>(r.pixels) + 1024);
        }
        std::vector<uint32_t> target(8 * 8, 0);
        r.BlitToArgb32(target.data(), 8, 8, 0, 0, nullptr);
        r.TileToArgb32(target.data(), 8, 8, 8, 8, 1, 1);
        r.FitToArgb32(target.data(), 8, 8, 8, 8);
        (void)r.GetCrc32();
        TQMemoryFile out;
        ASSERT_TRUE(out.Create(256, false));
        EXPECT_TRUE(r.WriteRecord(&out));
    }
    // Guards against a run in which every record is refused and the drawing calls above are never
    // reached.
    EXPECT_GT(expanded, 50);
}

} // namespace
