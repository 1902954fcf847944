// Tests of the codec plug-in's BMP files: a decoder table over every depth
// and 16-bit layout in both row orders, header forms, pixel offsets and the
// compressed container; damaged and unsupported files refused; the
// writer's bytes for 24 and 32 bits, every 16-bit layout with every dither
// (against the packers' model), palettised files; failed writes.
#include <gtest/gtest.h>

#include <string>

#include "plugins/codecpack/Bmp16Pack.h"
#include "plugins/codecpack/BmpFile.h"
#include "tests/plugins/codecpack/CodecTestSupport.h"

using namespace codectest;
using bmptest::BmpParts;
using bmptest::MakeBmp;
using bmptest::Put16;
using bmptest::Put32;

namespace {

// Palette entries in file order (B, G, R, reserved) of 0xAARRGGBB values.
Bytes PaletteBytes(const Pixels& entries)
{
    // Put32 stores the low byte first, so 0xAARRGGBB lands as blue, green, red and then the top
    // byte, which is the reserved byte in a BMP palette.
    Bytes b;
    for (uint32_t e : entries) Put32(b, e);
    return b;
}

// Rows of 16-bit words in file order, each padded to 4 bytes.
Bytes Rows16(int32_t w, const std::vector<uint16_t>& words)
{
    Bytes b;
    // The word count has to be a multiple of w, because the inner loop reads w words from each
    // start without checking the end.
    for (size_t i = 0; i < words.size(); i += size_t(w)) {
        for (int32_t x = 0; x < w; ++x) Put16(b, words[i + size_t(x)]);
        // A row of w words takes 2w bytes, so only an odd width misses a 4-byte boundary, and one
        // zero word closes the gap: 3 pixels take 6 bytes and are padded to 8.
        if (w % 2) Put16(b, 0);
    }
    return b;
}

// Masks are given red, green, blue and, where the header has room for it, alpha. The result serves
// both as the block after a 40-byte header and as the start of a longer header's extra bytes.
Bytes Masks(std::initializer_list<uint32_t> masks)
{
    Bytes b;
    for (uint32_t m : masks) Put32(b, m);
    return b;
}

// The same parts with the rows in the other order (height negated).
BmpParts TopDown(BmpParts p, int32_t h, int32_t stride)
{
    Bytes flipped;
    // Whole stored rows move, padding included, so stride must be the padded row size and h the
    // positive row count. The picture stays the same, which lets one expected list serve both row
    // orders.
    for (int32_t y = h - 1; y >= 0; --y) {
        flipped.insert(flipped.end(), p.pixels.begin() + size_t(y) * stride, p.pixels.begin() + size_t(y + 1) * stride);
    }
    p.pixels = flipped;
    // In a BMP a negative height marks rows stored from the top down.
    p.height = -h;
    return p;
}

// The parts describe a bottom-up file with a positive height, so the stored rows and the expected
// rows run in opposite directions: the first stored row is the last expected one.
struct DecodeCase {
    std::string name;
    BmpParts parts;
    int32_t stride;  // bytes per stored row
    Pixels expected; // rows top to bottom
};

// The order of the cases matters: the compressed container test picks the 24-bit case by its index
// 8, so a new case belongs after that one or the index must change with it.
std::vector<DecodeCase> DecodeCases()
{
    std::vector<DecodeCase> cases;
    const uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu;
    {
        BmpParts p;
        p.width = 3;
        p.bits = 1;
        // Both reserved bytes are 0 and the colours are still expected opaque. The read-back in
        // PalettisedFiles shows the other side: a palette with some non-zero reserved bytes keeps
        // them all as alpha.
        p.palette = PaletteBytes({0x00000000u, 0x00FFFFFFu});
        // The highest bit is the leftmost pixel: 0xA0 is 1010 0000, and its first three bits give
        // 1 0 1. The other bits and the three zero bytes only fill the row.
        p.pixels = {0xA0, 0, 0, 0, 0x40, 0, 0, 0};  // bottom row 1 0 1, top row 0 1 0
        cases.push_back({"1 bit", p, 4, {black, white, black, white, black, white}});
    }
    {
        BmpParts p;
        p.width = 3;
        p.bits = 4;
        p.colorsUsed = 3;
        p.palette = PaletteBytes({0x00FF0000u, 0x0000FF00u, 0x000000FFu});
        // The high nibble is the left pixel, so 0x01 0x20 reads as 0, 1, 2 and the last low nibble
        // is not a pixel.
        p.pixels = {0x01, 0x20, 0, 0, 0x21, 0x00, 0, 0};  // bottom 0 1 2, top 2 1 0
        cases.push_back({"4 bits", p, 4, {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u,
                                          0xFF0000FFu}});
    }
    {
        BmpParts p;
        p.width = 3;
        p.bits = 8;
        p.colorsUsed = 2;
        p.palette = PaletteBytes({0x00123456u, 0x00ABCDEFu});
        p.pixels = {1, 0, 1, 0, 0, 0, 1, 0};
        cases.push_back({"8 bits", p, 4, {0xFF123456u, 0xFF123456u, 0xFFABCDEFu, 0xFFABCDEFu, 0xFF123456u,
                                          0xFFABCDEFu}});
    }
    {
        BmpParts p;
        p.bits = 16;
        // No word has bit 15 set, so the bit is not taken as alpha and all four pixels are
        // expected opaque.
        p.pixels = Rows16(2, {0x001F, 0x0000, 0x7C00, 0x03E0});
        cases.push_back({"16 bits 5-5-5, no alpha bit", p, 4, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, black}});
    }
    {
        BmpParts p;
        p.bits = 16;
        // Two words have bit 15 set, which turns the bit into alpha for the whole image: 0x83E0 is
        // opaque green, while 0x7C00, opaque in the case above, now has alpha 0.
        p.pixels = Rows16(2, {0x801F, 0x0000, 0x7C00, 0x83E0});
        cases.push_back({"16 bits 5-5-5 with alpha bits", p, 4, {0x00FF0000u, 0xFF00FF00u, 0xFF0000FFu, 0}});
    }
    {
        BmpParts p;
        p.bits = 16;
        p.compression = BI_BITFIELDS;
        p.masks = Masks({0x7C00, 0x03E0, 0x001F});
        // These are the words and results of the case before, so 5-5-5 named by masks must treat
        // bit 15 just as plain 5-5-5 does, although no mask covers it.
        p.pixels = Rows16(2, {0x801F, 0x0000, 0x7C00, 0x83E0});
        cases.push_back({"16 bits 1-5-5-5 bit fields", p, 4, {0x00FF0000u, 0xFF00FF00u, 0xFF0000FFu, 0}});
    }
    {
        BmpParts p;
        p.bits = 16;
        p.compression = BI_BITFIELDS;
        p.masks = Masks({0xF800, 0x07E0, 0x001F});
        // 0x0841 holds red 1, green 2 and blue 1, which widen to 8 each. Full fields must widen to
        // 255 and not to 248, so a plain left shift would fail on the other three words.
        p.pixels = Rows16(2, {0x0841, 0x001F, 0xF800, 0x07E0});
        cases.push_back({"16 bits 5-6-5", p, 4, {0xFFFF0000u, 0xFF00FF00u, 0xFF080808u, 0xFF0000FFu}});
    }
    {
        BmpParts p;
        p.bits = 16;
        p.compression = BI_BITFIELDS;
        p.masks = Masks({0x0F00, 0x00F0, 0x000F});
        // Each nibble is doubled, so 0x8421 becomes 0x88442211. The top nibble counts as alpha
        // even though only three masks are stored.
        p.pixels = Rows16(2, {0x8421, 0xF00F, 0x0FFF, 0xFF00});
        cases.push_back({"16 bits 4-4-4-4", p, 4, {0x00FFFFFFu, 0xFFFF0000u, 0x88442211u, 0xFF0000FFu}});
    }
    {
        BmpParts p;
        p.width = 3;
        p.bits = 24;
        // Three pixels take 9 bytes and 3 zeros bring the row to 12. Bytes 1 2 3 are blue, green
        // and red of the bottom left pixel, hence 0xFF030201 at the start of the second expected
        // row.
        p.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
        cases.push_back({"24 bits", p, 12, {0xFF0C0B0Au, 0xFF0F0E0Du, 0xFF121110u, 0xFF030201u, 0xFF060504u,
                                            0xFF090807u}});
    }
    {
        BmpParts p;
        p.bits = 32;
        // One alpha byte is 0 here and stays 0, because others in the image are not.
        p.pixels = {1, 2, 3, 0x80, 4, 5, 6, 0, 7, 8, 9, 0xFF, 10, 11, 12, 0x01};
        cases.push_back({"32 bits with alpha", p, 8, {0xFF090807u, 0x010C0B0Au, 0x80030201u, 0x00060504u}});
    }
    {
        BmpParts p;
        p.bits = 32;
        // The colours match the case above but every fourth byte is 0. Taken literally the image
        // would be invisible, so it is expected opaque.
        p.pixels = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
        cases.push_back({"32 bits without alpha", p, 8, {0xFF090807u, 0xFF0C0B0Au, 0xFF030201u, 0xFF060504u}});
    }
    {
        // V4 header: the masks are in the header itself.
        BmpParts p;
        p.bits = 16;
        p.compression = BI_BITFIELDS;
        p.headerSize = 108;
        p.headerExtra = Masks({0xF800, 0x07E0, 0x001F, 0});
        // A V4 header has 108 bytes, 40 of them the common part, so 68 remain: 16 for the four
        // masks and zeros for the rest. The alpha mask of 0 leaves the pixels opaque.
        p.headerExtra.resize(68, 0);
        p.pixels = Rows16(2, {0x0841, 0x001F, 0xF800, 0x07E0});
        cases.push_back({"V4 header 5-6-5", p, 4, {0xFFFF0000u, 0xFF00FF00u, 0xFF080808u, 0xFF0000FFu}});
    }
    {
        // V5 header with an alpha mask over 32-bit bit fields.
        BmpParts p;
        p.bits = 32;
        p.compression = BI_BITFIELDS;
        p.headerSize = 124;
        p.headerExtra = Masks({0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000});
        // 124 - 40 leaves 84 bytes after the common part. The pixels and results repeat the plain
        // 32-bit alpha case, so the masks must lead to the same channels.
        p.headerExtra.resize(84, 0);
        p.pixels = {1, 2, 3, 0x80, 4, 5, 6, 0, 7, 8, 9, 0xFF, 10, 11, 12, 0x01};
        cases.push_back({"V5 header 32 bits", p, 8, {0xFF090807u, 0x010C0B0Au, 0x80030201u, 0x00060504u}});
    }
    {
        // The file header's pixel offset leaves a gap after the header.
        BmpParts p;
        p.bits = 24;
        p.width = 1;
        // A reader that took the pixels right after the header would return colours made of 0xEE,
        // so the filler shows whether the offset is used.
        p.gap = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        p.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
        cases.push_back({"pixel offset past a gap", p, 4, {0xFF060504u, 0xFF030201u}});
    }
    return cases;
}

} // namespace

TEST(CodecBmpReader, DecodesEveryDepthInBothRowOrders)
{
    for (const DecodeCase& c : DecodeCases()) {
        const int32_t w = c.parts.width, h = c.parts.height;
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(c.name + (topDown ? " top-down" : " bottom-up"));
            const BmpParts p = topDown ? TopDown(c.parts, h, c.stride) : c.parts;
            std::unique_ptr<TQBitmap> b = ReadBack(MakeBmp(p));
            // A null here ends the whole test, since the checks below dereference the bitmap.
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->width, w);
            // The height is expected positive in both orders, although the top-down file stores
            // -h.
            EXPECT_EQ(b->height, h);
            // Files of 1, 4 and 8 bits are expected as plain 32-bit pixels too, with the palette
            // already applied.
            EXPECT_FALSE(b->IsPalettised());
            EXPECT_EQ(PixelsOf(b.get()), c.expected);
        }
    }
}

TEST(CodecBmpReader, ReadsABmpKeptInTheCompressedContainer)
{
    const DecodeCase c = DecodeCases()[8];  // 24 bits
    const Bytes plain = MakeBmp(c.parts);
    Bytes wrapped = bmptest::Deflated(plain);
    ASSERT_FALSE(wrapped.empty());
    // The wrapped bytes must not begin like a plain BMP, or the read below would not show that the
    // container was recognised.
    ASSERT_NE(wrapped[0], 'B');
    std::unique_ptr<TQBitmap> b = ReadBack(wrapped);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PixelsOf(b.get()), c.expected);
    // A damaged container gives nothing, not a damaged image.
    wrapped[12] ^= 0x55;  // the data CRC
    EXPECT_EQ(ReadBack(wrapped), nullptr);
}

TEST(CodecBmpReader, RefusesDamagedAndUnsupportedFiles)
{
    // This is a complete 2 x 2 file: 6 pixel bytes and 2 padding bytes per row, 16 in all. Each
    // case built on it spoils one thing, so the refusal can be put down to that.
    auto base24 = [] {
        BmpParts p;
        p.bits = 24;
        p.pixels = Bytes(16, 0x40);
        return p;
    };
    struct Case {
        std::string name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    {
        Bytes b = MakeBmp(base24());
        b[0] = 'M';
        cases.push_back({"no BM", b});
    }
    {
        BmpParts p;
        p.bits = 8;
        p.compression = BI_RLE8;
        p.palette = PaletteBytes({0, 0xFFFFFF});
        p.colorsUsed = 2;
        // The codes are well formed: a run of two, end of line, another run of two, end of bitmap.
        // Only the compression can be the reason for refusal.
        p.pixels = {2, 1, 0, 0, 2, 0, 0, 1};
        cases.push_back({"run-length 8 bits", MakeBmp(p)});
        p.bits = 4;
        p.compression = BI_RLE4;
        cases.push_back({"run-length 4 bits", MakeBmp(p)});
    }
    {
        BmpParts p;
        p.bits = 4;
        p.colorsUsed = 17;
        // The palette really holds all the entries claimed and 8 bytes cover both rows at each of
        // the three depths, so the count above 2 to the power of the depth is the only fault.
        p.palette = Bytes(17 * 4, 0);
        p.pixels = Bytes(8, 0);
        cases.push_back({"17 colours at 4 bits", MakeBmp(p)});
        p.bits = 8;
        p.colorsUsed = 257;
        p.palette = Bytes(257 * 4, 0);
        cases.push_back({"257 colours at 8 bits", MakeBmp(p)});
        p.bits = 1;
        p.colorsUsed = 3;
        p.palette = Bytes(3 * 4, 0);
        cases.push_back({"3 colours at 1 bit", MakeBmp(p)});
    }
    {
        BmpParts p = base24();
        p.width = 65536;
        // 65536 x 32768 x 4 is 2^33, which is 0 in 32 bits. A size computed that way would pass a
        // length check and lead to a buffer far too small.
        p.height = 32768;
        cases.push_back({"width x height x 4 past 32 bits", MakeBmp(p)});
        p.width = 0x7FFFFFFF;
        // This product is just under 2^64, so it does not fit a signed 64-bit number either.
        p.height = 0x7FFFFFFF;
        cases.push_back({"largest sizes", MakeBmp(p)});
    }
    {
        Bytes b = MakeBmp(base24());
        // Two 24-bit pixels fill 6 of a row's 8 bytes, so the byte dropped is padding. Even the
        // last row has to be complete.
        b.pop_back();
        cases.push_back({"last pixel byte missing", b});
        BmpParts p = base24();
        // The file has 54 + 16 = 70 bytes, and rows starting at 55 would need 71.
        p.offBits = 14 + 40 + 1;  // the rows would end past the file
        cases.push_back({"pixel offset pushes the rows past the end", MakeBmp(p)});
    }
    {
        BmpParts p = base24();
        p.headerSize = 12;
        cases.push_back({"core header", MakeBmp(p)});
        p.headerSize = 64;
        p.headerExtra = Bytes(24, 0);
        cases.push_back({"OS/2 header", MakeBmp(p)});
    }
    {
        BmpParts p = base24();
        p.bits = 15;
        cases.push_back({"15 bits", MakeBmp(p)});
        // At 32 bits the two rows need 8 bytes each, so the same 16 bytes are enough and only the
        // compression value is refused.
        p.bits = 32;
        p.compression = 6;
        cases.push_back({"compression 6", MakeBmp(p)});
    }
    {
        Bytes b = MakeBmp(base24());
        // This leaves the 14-byte file header and 16 of the 40 info header bytes.
        b.resize(30);
        cases.push_back({"cut in the info header", b});
        cases.push_back({"empty", Bytes()});
    }
    for (const Case& c : cases) EXPECT_EQ(ReadBack(c.bytes), nullptr) << c.name;
    EXPECT_EQ(codecpack::ReadBmpFromStream(nullptr), nullptr);
}

// ---- the writer --------------------------------------------------------------

namespace {

// The 54 header bytes the writer makes.
Bytes Headers(int32_t w, int32_t h, int32_t bits, uint32_t compression, uint32_t extra, uint32_t image,
              uint32_t coloursUsed = 0)
{
    Bytes b = {'B', 'M'};
    // Here extra counts the bytes between the headers and the pixels, such as 12 for three masks
    // or 4 per palette entry, and image counts the rows with their padding.
    Put32(b, 54 + extra + image);
    Put32(b, 0);
    Put32(b, 54 + extra);
    Put32(b, 40);
    Put32(b, uint32_t(w));
    Put32(b, uint32_t(h));
    Put16(b, 1);
    Put16(b, uint32_t(bits));
    Put32(b, compression);
    Put32(b, image);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, coloursUsed);
    Put32(b, 0);
    return b;
}

Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(CodecBmpWriter, TwentyFourAndThirtyTwoBitsByteForByte)
{
    // Width 1: rows of 3 pixel bytes and a zero byte.
    auto narrow = MakeBitmap(1, 2, {0x80112233u, 0x00445566u});
    // The second pixel row comes first in the file, and the alpha of 0x80 in the first pixel
    // leaves no trace.
    EXPECT_EQ(Written(narrow.get(), 24), Cat(Headers(1, 2, 24, 0, 0, 8), {0x66, 0x55, 0x44, 0, 0x33, 0x22, 0x11, 0}));
    // Width 3: 9 bytes and 3 zero bytes.
    auto wide = MakeBitmap(3, 1, {0x00010203u, 0x00040506u, 0xFF070809u});
    EXPECT_EQ(Written(wide.get(), 24),
              Cat(Headers(3, 1, 24, 0, 0, 12), {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0}));
    // 32 bits: blue, green, red, alpha, bottom row first.
    auto square = MakeBitmap(2, 2, {0x01020304u, 0x05060708u, 0x090A0B0Cu, 0x0D0E0F10u});
    EXPECT_EQ(Written(square.get(), 32),
              Cat(Headers(2, 2, 32, 0, 0, 16), {0x0C, 0x0B, 0x0A, 0x09, 0x10, 0x0F, 0x0E, 0x0D, 0x04, 0x03, 0x02,
                                                0x01, 0x08, 0x07, 0x06, 0x05}));
    // The other bits of the format word do not change 24 or 32 bits.
    EXPECT_EQ(Written(square.get(), codecpack::MakeBmpFormatWord(32, 7, 3, 99)), Written(square.get(), 32));
}

TEST(CodecBmpWriter, EveryLayoutWithEveryDitherMatchesTheModel)
{
    // An odd width (pad words), rows in both diffusion directions, noise in
    // every channel, and a second image of soft gradients.
    const int32_t w = 7, h = 5;
    // The factors keep each channel inside a byte: alpha reaches 242, red 216, green 240, and blue
    // stays between 100 and 146. No term can spill into its neighbour's bits.
    Pixels gradient;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            gradient.push_back(uint32_t(x * 37 + y * 5) << 24 | uint32_t(x * 36) << 16 | uint32_t(y * 60) << 8 |
                               uint32_t(128 + x * 3 - y * 7));
    for (const Pixels& px : {NoisePixels(size_t(w) * h, 7), gradient}) {
        auto bitmap = MakeBitmap(w, h, px);
        for (int32_t layout : {6, 7, 8, 9}) {
            for (int32_t dither : {0, 1, 2, 3}) {
                for (int32_t threshold : {0, 200}) {
                    SCOPED_TRACE(testing::Message() << "layout " << layout << " dither " << dither << " threshold "
                                                    << threshold);
                    const Bytes got = Written(bitmap.get(), codecpack::MakeBmpFormatWord(16, layout, dither, threshold));
                    // A threshold of 0 in the format word means 127, while the model takes the
                    // resolved number, so the translation happens here.
                    EXPECT_EQ(got, ModelFile16(w, h, px, layout, dither, threshold == 0 ? 127 : threshold));
                }
            }
        }
    }
}

TEST(CodecBmpWriter, SixteenBitEdgeCases)
{
    using codecpack::PackBmp16Word;
    EXPECT_EQ(PackBmp16Word(6, 255, 255, 255, 255, 127), 0xFFFF);
    // 5-5-5 sets bit 15 even for alpha 0, so written files come back opaque instead of having the
    // bit read as missing alpha.
    EXPECT_EQ(PackBmp16Word(6, 0, 0, 0, 0, 127), 0x8000);
    EXPECT_EQ(PackBmp16Word(7, 255, 255, 255, 255, 127), 0xFFFF);
    EXPECT_EQ(PackBmp16Word(9, 255, 255, 255, 255, 127), 0xFFFF);
    // In 1-5-5-5 the alpha bit is set only above the threshold: with 127, alpha 128 sets it and
    // 127 does not.
    EXPECT_EQ(PackBmp16Word(8, 0, 0, 0, 128, 127), 0x8000);
    EXPECT_EQ(PackBmp16Word(8, 0, 0, 0, 127, 127), 0x0000);
    EXPECT_EQ(PackBmp16Word(3, 255, 0, 0, 0, 127), 0xFC00);  // unknown layouts are 5-5-5

    // Width 3 in 5-6-5: rows of 8 bytes, pixels at 66, size 66 + 8 x h.
    auto three = MakeBitmap(3, 2, Pixels(6, 0xFFFFFFFFu));
    const Bytes b = Written(three.get(), codecpack::MakeBmpFormatWord(16, 7, 0, 0));
    // The reads below use fixed offsets, so a failed or short file has to stop the test here.
    ASSERT_EQ(b.size(), 66u + 16u);
    EXPECT_EQ(bmptest::Get32(b, 2), 66u + 16u);
    EXPECT_EQ(bmptest::Get32(b, 10), 66u);
    EXPECT_EQ(bmptest::Get32(b, 34), 16u);
    // 3 is the bit fields compression, which tells a reader that the three masks follow the
    // 40-byte header. They take 12 bytes and move the pixels from 54 to 66.
    EXPECT_EQ(bmptest::Get32(b, 30), 3u);
    EXPECT_EQ(bmptest::Get32(b, 54), 0xF800u);
    EXPECT_EQ(bmptest::Get32(b, 58), 0x07E0u);
    EXPECT_EQ(bmptest::Get32(b, 62), 0x001Fu);
    // 5-5-5 and 1-5-5-5 have no masks.
    EXPECT_EQ(bmptest::Get32(Written(three.get(), codecpack::MakeBmpFormatWord(16, 8, 0, 0)), 10), 54u);

    // Width 1: a pixel and a pad word per row.
    auto one = MakeBitmap(1, 1, {0xFFFFFFFFu});
    EXPECT_EQ(Written(one.get(), codecpack::MakeBmpFormatWord(16, 6, 0, 0)), Cat(Headers(1, 1, 16, 0, 0, 4),
                                                                                  {0xFF, 0xFF, 0, 0}));

    // Pattern dithering keeps black black (0 minus a threshold clamps to 0).
    auto black = MakeBitmap(4, 4, Pixels(16, 0xFF000000u));
    EXPECT_EQ(Written(black.get(), codecpack::MakeBmpFormatWord(16, 6, 1, 0)),
              Written(black.get(), codecpack::MakeBmpFormatWord(16, 6, 0, 0)));
    // Grey 128 in 5-6-5 over the top row (stored last): each channel is
    // 128 - t before its shift (M3 = 0 4 1 5 for red and blue, M2 = 0 2 0 2
    // for green on row 0).
    auto grey = MakeBitmap(4, 4, Pixels(16, 0xFF808080u));
    const Bytes p565 = Written(grey.get(), codecpack::MakeBmpFormatWord(16, 7, 1, 0));
    // The top row comes after three rows of 4 words, 8 bytes each without padding, so it starts at
    // 90.
    const size_t top = 66 + 3 * 8;
    const int m3[4] = {0, 4, 1, 5}, m2[4] = {0, 2, 0, 2};
    uint16_t expected[4];
    for (int x = 0; x < 4; ++x)
        expected[x] = uint16_t(((128 - m3[x]) >> 3) << 11 | ((128 - m2[x]) >> 2) << 5 | ((128 - m3[x]) >> 3));
    // With nothing subtracted, 128 gives 16 in five bits and 32 in six: 0x8000 + 0x0400 + 0x0010.
    EXPECT_EQ(expected[0], 0x8410);
    // Here 124 >> 3 is 15 and 126 >> 2 is 31, giving 0x7800 + 0x03E0 + 0x000F, one step darker in
    // each channel.
    EXPECT_EQ(expected[1], 0x7BEF);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(uint16_t(p565[top + 2 * x] | p565[top + 2 * x + 1] << 8), expected[x]) << x;

    // Values that are exact quantiser outputs carry no error: diffusion
    // gives the plain words.
    Pixels exact = NoisePixels(35, 3);
    // Setting the low three bits makes each channel 8k + 7, for example 0x52 becomes 0x57, so
    // nothing is left over for a neighbour to receive.
    for (uint32_t& v : exact) v |= 0x07070707u;
    auto e555 = MakeBitmap(7, 5, exact);
    const Bytes plain = Written(e555.get(), codecpack::MakeBmpFormatWord(16, 6, 0, 0));
    EXPECT_EQ(Written(e555.get(), codecpack::MakeBmpFormatWord(16, 6, 2, 0)), plain);
    EXPECT_EQ(Written(e555.get(), codecpack::MakeBmpFormatWord(16, 6, 3, 0)), plain);
}

TEST(CodecBmpWriter, PalettisedFiles)
{
    // 4 bits, width 3: two pixel bytes (the second with a zero low nibble)
    // and two padding bytes per row.
    auto four = MakeIndexed(3, 2, {0x00112233u, 0x80445566u, 0xFF778899u}, {0, 1, 2, 2, 1, 0});
    // Only the three real entries are stored, 12 bytes instead of 64, and the palette's alpha goes
    // into the reserved byte. The row 2 1 0 packs to 0x21 0x00.
    EXPECT_EQ(Written(four.get(), 4), Cat(Cat(Headers(3, 2, 4, 0, 12, 8, 3),
                                              {0x33, 0x22, 0x11, 0x00, 0x66, 0x55, 0x44, 0x80, 0x99, 0x88, 0x77, 0xFF}),
                                          {0x21, 0x00, 0, 0, 0x01, 0x20, 0, 0}));
    // 8 bits: the index bytes and zero padding.
    auto eight = MakeIndexed(3, 1, {0x00000000u, 0x00FFFFFFu}, {1, 0, 1});
    EXPECT_EQ(Written(eight.get(), 8),
              Cat(Headers(3, 1, 8, 0, 8, 4, 2), {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 1, 0, 1, 0}));
    // Colours used: 0 for a full palette, the count otherwise.
    auto full = MakeIndexed(1, 1, Pixels(256, 0), {0});
    EXPECT_EQ(bmptest::Get32(Written(full.get(), 8), 46), 0u);
    auto partial = MakeIndexed(1, 1, Pixels(200, 0), {0});
    EXPECT_EQ(bmptest::Get32(Written(partial.get(), 8), 46), 200u);
    auto sixteen = MakeIndexed(1, 1, Pixels(16, 0), {0});
    EXPECT_EQ(bmptest::Get32(Written(sixteen.get(), 4), 46), 0u);
    // A 4-bit file cannot hold 17 entries; other bit counts fail.
    auto seventeen = MakeIndexed(1, 1, Pixels(17, 0), {0});
    // An empty result stands for a refused write in these checks.
    EXPECT_TRUE(Written(seventeen.get(), 4).empty());
    EXPECT_TRUE(Written(eight.get(), 1).empty());
    // An indexed bitmap is not expanded to 24 bits; it is refused.
    EXPECT_TRUE(Written(eight.get(), 24).empty());
    // What was written reads back.
    std::unique_ptr<TQBitmap> back = ReadBack(Written(four.get(), 4));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PixelsOf(back.get()), (Pixels{0x00112233u, 0x80445566u, 0xFF778899u, 0xFF778899u, 0x80445566u,
                                            0x00112233u}));
}

TEST(CodecBmpWriter, RefusalsAndFailedWrites)
{
    auto bitmap = MakeBitmap(3, 2, NoisePixels(6, 11));
    // Bit counts other than 16, 24 and 32 write nothing.
    for (uint32_t bits : {0u, 1u, 4u, 8u, 15u, 33u}) EXPECT_TRUE(Written(bitmap.get(), bits).empty()) << bits;
    TQBitmap empty;
    EXPECT_TRUE(Written(&empty, 32).empty());
    TQMemoryFile sink;
    sink.Create(256, false);
    EXPECT_FALSE(codecpack::WriteBmp(nullptr, &sink, 32));
    EXPECT_FALSE(codecpack::WriteBmp(bitmap.get(), nullptr, 32));
    // Both refusals must come before any output, so the sink stays empty.
    EXPECT_EQ(sink.GetSize(), 0);

    // A write that fails anywhere fails the whole file.
    auto indexed = MakeIndexed(3, 2, {1, 2, 3}, {0, 1, 2, 2, 1, 0});
    // The targets hold plain pointers, so bitmap and indexed have to live until the loop ends. The
    // list takes in both palette depths and each of the four 16-bit layouts or dithers needed to
    // reach the different row paths.
    struct Target {
        TQBitmap* bitmap;
        uint32_t word;
    } targets[] = {
        {bitmap.get(), 32}, {bitmap.get(), 24}, {indexed.get(), 8}, {indexed.get(), 4},
        {bitmap.get(), codecpack::MakeBmpFormatWord(16, 7, 0, 0)}, {bitmap.get(), codecpack::MakeBmpFormatWord(16, 9, 1, 0)},
        {bitmap.get(), codecpack::MakeBmpFormatWord(16, 6, 2, 0)}, {bitmap.get(), codecpack::MakeBmpFormatWord(16, 8, 3, 0)},
    };
    for (const Target& t : targets) {
        const int64_t size = int64_t(Written(t.bitmap, t.word).size());
        // Were the reference write to fail, its size would be 0 and the loop below would pass
        // without testing anything.
        ASSERT_GT(size, 54);
        // Every budget short of the full size is tried, so the failure falls in turn on headers,
        // masks or palette, and rows. At 32 bits the 3 x 2 image has 54 + 24 = 78 bytes, hence 78
        // failing runs.
        for (int64_t allowed = 0; allowed < size; ++allowed) {
            bmptest::FailingFile file(allowed);
            EXPECT_FALSE(codecpack::WriteBmp(t.bitmap, &file, t.word)) << t.word << " at " << allowed;
        }
        // A budget of exactly the file size has to succeed, which also shows that the writer sends
        // no byte more.
        bmptest::FailingFile whole(size);
        EXPECT_TRUE(codecpack::WriteBmp(t.bitmap, &whole, t.word));
    }
}

TEST(CodecBmpWriter, WrittenFilesReadBack)
{
    const Pixels px = NoisePixels(5 * 3, 5);
    auto bitmap = MakeBitmap(5, 3, px);
    std::unique_ptr<TQBitmap> b32 = ReadBack(Written(bitmap.get(), 32));
    ASSERT_NE(b32, nullptr);
    EXPECT_EQ(PixelsOf(b32.get()), px);
    Pixels opaque = px;
    // 24 bits carry no alpha, so the pixels return with 255 in its place.
    for (uint32_t& v : opaque) v |= 0xFF000000u;
    std::unique_ptr<TQBitmap> b24 = ReadBack(Written(bitmap.get(), 24));
    ASSERT_NE(b24, nullptr);
    EXPECT_EQ(PixelsOf(b24.get()), opaque);
    // A bitmap held compressed is written as its pixels.
    auto compressed = MakeBitmap(5, 3, px);
    compressed->Compress();
    // Without this the comparison below could pass on a bitmap that still held its plain pixels.
    ASSERT_EQ(compressed->pixels, nullptr);
    EXPECT_EQ(Written(compressed.get(), 32), Written(bitmap.get(), 32));
    // 16 bits read back at the layout's precision.
    auto white = MakeBitmap(2, 1, {0xFFFFFFFFu, 0xFF000000u});
    // White and opaque black survive all four layouts exactly, because full fields widen back to
    // 255 and zero fields stay 0.
    for (int32_t layout : {6, 7, 8, 9}) {
        std::unique_ptr<TQBitmap> b16 = ReadBack(Written(white.get(), codecpack::MakeBmpFormatWord(16, layout, 0, 0)));
        ASSERT_NE(b16, nullptr) << layout;
        EXPECT_EQ(PixelsOf(b16.get()), (Pixels{0xFFFFFFFFu, 0xFF000000u})) << layout;
    }
}
