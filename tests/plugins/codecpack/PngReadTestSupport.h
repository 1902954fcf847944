// A small PNG reader of the tests, independent of GDI+: the chunks, the
// zlib stream of the image data (inflated by zlib) and the five row
// filters, for non-interlaced greyscale, truecolour, indexed and
// truecolour-with-alpha images of 8 bits per channel (indexed and grey also
// at 1, 2 and 4 bits). Answers the header's colour type, the palette with
// the tRNS alphas, and the pixels as 0xAARRGGBB words.
#pragma once

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace pngtest {

// Decodes a PNG held in memory to ARGB words, sharing no code with the codec under test. ReadPng
// first walks the chunks, checking each CRC and collecting the header, palette, alphas and the
// joined image data. After that it merges the alphas into the palette, inflates the data in one
// call and undoes the filters row by row, since each row is predicted from the one above. A
// failure returns at once with error set and ok still false; fields read before it stay filled, so
// callers test ok first.
struct PngImage {
    bool ok = false;
    std::string error;
    int32_t width = 0, height = 0;
    int32_t bitDepth = 0, colourType = -1;
    bool hasTransparency = false;  // a tRNS chunk
    std::vector<uint32_t> palette;  // ARGB, alpha from tRNS (255 without)
    std::vector<uint32_t> pixels;   // ARGB, rows top to bottom
    std::vector<uint8_t> indices;   // colour type 3: the index of each pixel
};

// PNG stores its numbers with the high byte first. The widening to uint32_t comes before the
// shift, so a first byte of 128 or more does not reach the sign bit of an int.
inline uint32_t Be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline PngImage ReadPng(const std::vector<uint8_t>& file)
{
    PngImage img;
    static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (file.size() < 8 || memcmp(file.data(), kSignature, 8) != 0) {
        img.error = "no PNG signature";
        return img;
    }
    std::vector<uint8_t> idat;
    std::vector<uint8_t> trns;
    size_t at = 8;
    bool header = false, end = false;
    // 12 bytes are the least a chunk takes: length, type and CRC of 4 each. The condition also
    // keeps the subtraction below from wrapping.
    while (at + 12 <= file.size() && !end) {
        const uint32_t length = Be32(&file[at]);
        if (length > file.size() - at - 12) {
            img.error = "chunk past the end";
            return img;
        }
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const uint8_t* data = &file[at + 8];
        // The CRC covers the type and the data but not the length field, hence length + 4 from the
        // type on.
        const uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), &file[at + 4], length + 4));
        if (crc != Be32(data + length)) {
            img.error = "bad CRC in " + type;
            return img;
        }
        if (type == "IHDR" && length == 13) {
            img.width = int32_t(Be32(data));
            img.height = int32_t(Be32(data + 4));
            img.bitDepth = data[8];
            img.colourType = data[9];
            if (data[12] != 0) {
                img.error = "interlaced";
                return img;
            }
            header = true;
        } else if (type == "PLTE") {
            for (uint32_t i = 0; i + 2 < length; i += 3)
                img.palette.push_back(0xFF000000u | uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2]);
        } else if (type == "tRNS") {
            trns.assign(data, data + length);
            img.hasTransparency = true;
        } else if (type == "IDAT") {
            // One zlib stream may be spread over several IDAT chunks, cut at arbitrary bytes, so
            // the parts are joined before inflating.
            idat.insert(idat.end(), data, data + length);
        } else if (type == "IEND") {
            end = true;
        }
        at += 12 + length;
    }
    // A size of 2^31 or more has turned negative in the cast to int32_t and fails here as well.
    if (!header || !end || img.width <= 0 || img.height <= 0 || img.width > 65536 || img.height > 65536) {
        img.error = "no header, no end or a bad size";
        return img;
    }
    // Surplus alphas are ignored, and entries beyond the last alpha keep 255.
    for (size_t i = 0; i < trns.size() && i < img.palette.size(); ++i)
        img.palette[i] = (img.palette[i] & 0x00FFFFFFu) | uint32_t(trns[i]) << 24;

    int32_t channels;
    switch (img.colourType) {
    case 0: channels = 1; break;
    case 2: channels = 3; break;
    case 3: channels = 1; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: img.error = "colour type"; return img;
    }
    const int32_t bits = img.bitDepth * channels;
    if (img.bitDepth != 8 && !(img.colourType == 0 || img.colourType == 3)) {
        img.error = "bit depth";
        return img;
    }
    // Rows fill whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2.
    const size_t rowBytes = (size_t(img.width) * bits + 7) / 8;
    // The filters look back by whole bytes, one pixel or at least 1 byte when pixels are smaller.
    const size_t bpp = bits >= 8 ? size_t(bits / 8) : 1;
    std::vector<uint8_t> raw(size_t(img.height) * (rowBytes + 1));
    uLongf rawSize = uLongf(raw.size());
    // Longer data makes uncompress fail; shorter data succeeds and is caught by comparing the
    // sizes.
    if (uncompress(raw.data(), &rawSize, idat.data(), uLong(idat.size())) != Z_OK || rawSize != raw.size()) {
        img.error = "image data does not inflate to the rows";
        return img;
    }
    // The row above the first counts as zeros, which the filters of row 0 rely on.
    std::vector<uint8_t> previous(rowBytes, 0), row(rowBytes);
    for (int32_t y = 0; y < img.height; ++y) {
        const uint8_t* line = &raw[size_t(y) * (rowBytes + 1)];
        const uint8_t filter = line[0];
        for (size_t i = 0; i < rowBytes; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int b = previous[i];
            const int c = i >= bpp ? previous[i - bpp] : 0;
            int v = line[1 + i];
            switch (filter) {
            case 0: break;
            case 1: v += a; break;
            case 2: v += b; break;
            case 3: v += (a + b) / 2; break;
            case 4: {
                // The neighbour closest to a + b - c is added, ties going to left, then above.
                // With a = 10, b = 20, c = 12: p = 18, the distances are 8, 2 and 6, so b is
                // taken.
                const int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
                v += (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                break;
            }
            default: img.error = "filter type"; return img;
            }
            row[i] = uint8_t(v);
        }
        for (int32_t x = 0; x < img.width; ++x) {
            uint32_t argb = 0;
            if (img.colourType == 0 || img.colourType == 3) {
                const int32_t bit = x * img.bitDepth;
                // Samples are packed from the high bit down. At 2 bits, x = 5 starts at bit 10:
                // byte 1, shifted right by 8 - 2 - 2 = 4, masked with 3.
                const int v = (row[bit / 8] >> (8 - img.bitDepth - bit % 8)) & ((1 << img.bitDepth) - 1);
                if (img.colourType == 3) {
                    img.indices.push_back(uint8_t(v));
                    argb = size_t(v) < img.palette.size() ? img.palette[v] : 0;
                } else {
                    // Stretches the sample to 0..255: at 2 bits, 2 becomes 2 * 255 / 3 = 170.
                    const uint32_t g = uint32_t(v * 255 / ((1 << img.bitDepth) - 1));
                    argb = 0xFF000000u | g << 16 | g << 8 | g;
                }
            } else {
                const uint8_t* p = &row[size_t(x) * channels];
                if (channels == 2) argb = uint32_t(p[1]) << 24 | uint32_t(p[0]) * 0x010101u;
                if (channels == 3) argb = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                if (channels == 4) argb = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
            img.pixels.push_back(argb);
        }
        previous = row;
    }
    img.ok = true;
    return img;
}

} // namespace pngtest
