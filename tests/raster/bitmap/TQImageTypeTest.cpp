// Tests of the image-type detection table.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/io/TQDeflate.h"
#include "raster/bitmap/TQImageType.h"

namespace {

// The tests feed byte strings to DetectImageType and compare the type code it answers, where -1
// stands for data it does not recognise. B builds the bytes from a literal, Container wraps text
// in a compressed block, and Detect passes either kind on with its length. One test walks a table
// of signatures, among them ones cut short, and the other uses inputs that more than one check
// could claim.
typedef std::vector<uint8_t> Bytes;

Bytes B(const char* text, size_t n)
{
    // The length is passed explicitly because some signatures hold zero bytes: "II*\0" counts as 4
    // bytes, where strlen would stop at 3.
    return Bytes(text, text + n);
}

// A compressed container (id 0xFA41) holding content.
Bytes Container(const std::string& content)
{
    int32_t size = 0;
    void* block = DeflateMemory(&size, content.data(), static_cast<int32_t>(content.size()));
    if (!block) return Bytes();
    const uint8_t* p = static_cast<const uint8_t*>(block);
    // The bytes are copied out before GlobalFree, since p points into the block that is freed
    // next.
    Bytes bytes(p, p + size);
    GlobalFree(block);
    return bytes;
}

int32_t Detect(const Bytes& bytes)
{
    return DetectImageType(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

TEST(ImageType, DetectionTable)
{
    const struct {
        Bytes data;
        int32_t type;
        const char* what;
    } cases[] = {
        {B("At", 2), 9, "layered texture container"},
        {B("Af\x01\x02", 4), 10, "container 0x6641"},
        {B("\x89PNG\r\n\x1A\n\0\0", 10), 5, "PNG"},
        {B("\x89PNG\r\n\x1A", 7), -1, "PNG signature cut short"},
        {B("DDS |", 5), 6, "DDS"},
        {B("\xFF\xD8\xFF\xE0", 4), 1, "JPEG"},
        {B("\xFF\xD8", 2), -1, "JPEG start cut short"},
        {B("BM\0\0\0\0", 6), 0, "BMP"},
        {B("GIF89a", 6), 3, "GIF89a"},
        {B("GIF87a..", 8), 3, "GIF87a"},
        {B("GIF88a", 6), -1, "no GIF version"},
        {B("GIF8", 4), -1, "GIF cut short"},
        {B("II*\0", 4), 4, "TIFF little-endian"},
        {B("MM\0*", 4), 4, "TIFF big-endian"},
        {B("II", 2), 4, "II alone"},
        {B("B", 1), -1, "one byte"},
        {B("", 0), -1, "empty"},
        {B("A\xFA", 2), -1, "a container header cut short"},
        {B("A\xFA\x01\x02\x03\x04\x05\x06\x07\x08", 10), -1, "a broken container"},
        {B("xyz", 3), -1, "unknown"},
        {Container("TQim and the rest"), 7, "container of TQim"},
        {Container("TQa2COnf"), 8, "container of TQa2"},
        {Container("BM not really"), -1, "container of other data"},
        {Container("TQ"), -1, "container shorter than four bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.type, Detect(c.data)) << c.what;
    // A null pointer is answered with -1 even though the length claims 10 bytes.
    EXPECT_EQ(-1, DetectImageType(nullptr, 10));
}

TEST(ImageType, EarlierTestsWin)
{
    // "At" and "Af" are tested before everything else, PNG before DDS and
    // JPEG, and the container test before BMP.
    EXPECT_EQ(9, Detect(B("AtBM", 4)));
    Bytes container = Container("TQa2");
    // The block must not be empty before its first two bytes are read. They are the id 0xFA41 in
    // little-endian order, so the first is 'A', as in "At" and "Af", and the second byte tells
    // them apart.
    ASSERT_FALSE(container.empty());
    EXPECT_EQ(0x41, container[0]);
    EXPECT_EQ(0xFA, container[1]);
    EXPECT_EQ(8, Detect(container));
}

} // namespace
