// The BMP readers (4, 8, 16, 24 and 32 bits) and their factories.
//
// One routine decodes every depth; the loader classes differ only in the
// depth they accept. Rows are read one at a time into a row buffer and
// converted into the 32-bit canvas at the anchored placement.
#include "raster/bitmap/TQBitmapReader.h"

#include <string.h>

#include <new>

#include "core/io/TQFile.h"
#include "core/io/TQInflate.h"

namespace {

const int32_t kInfoHeaderBytes = 40;
const int32_t kFileHeaderBytes = 14;
// Longest info header (BITMAPV5HEADER).
const int32_t kMaxInfoHeaderBytes = 124;
const int64_t kMaxBlockBytes = INT32_MAX;

uint32_t GetUInt32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t GetUInt16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void DecodeInfoHeader(const uint8_t* p, BITMAPINFOHEADER* h)
{
    h->biSize = GetUInt32(p);
    h->biWidth = static_cast<LONG>(GetUInt32(p + 4));
    h->biHeight = static_cast<LONG>(GetUInt32(p + 8));
    h->biPlanes = GetUInt16(p + 12);
    h->biBitCount = GetUInt16(p + 14);
    h->biCompression = GetUInt32(p + 16);
    h->biSizeImage = GetUInt32(p + 20);
    h->biXPelsPerMeter = static_cast<LONG>(GetUInt32(p + 24));
    h->biYPelsPerMeter = static_cast<LONG>(GetUInt32(p + 28));
    h->biClrUsed = GetUInt32(p + 32);
    h->biClrImportant = GetUInt32(p + 36);
}

// The info header forms of the Windows family: BITMAPINFOHEADER and its V2,
// V3, V4 and V5 extensions. The 12-byte core header and the 64-byte OS/2
// header lay their fields out differently and are not read.
bool IsInfoHeaderSize(uint32_t size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Bytes the stream can still deliver.
int64_t Remaining(TQInflate* stream)
{
    const int64_t left = stream->GetRemainingBound();
    return left > 0 ? left : 0;
}

bool ReadExact(TQInflate* stream, void* buffer, int32_t count)
{
    return count == 0 || stream->Read(buffer, 0, count) == count;
}

bool SkipBytes(TQInflate* stream, int64_t count)
{
    if (count <= 0) return true;
    if (count > Remaining(stream)) return false;
    while (count > 0) {
        const int32_t part = count > (1 << 30) ? (1 << 30) : static_cast<int32_t>(count);
        if (stream->Read(nullptr, 0, part) != part) return false;
        count -= part;
    }
    return true;
}

int32_t BitCount(uint32_t v)
{
    int32_t n = 0;
    for (; v; v &= v - 1) ++n;
    return n;
}

int32_t TrailingZeros(uint32_t v)
{
    if (v == 0) return 0;
    int32_t n = 0;
    while (!(v & 1u)) {
        v >>= 1;
        ++n;
    }
    return n;
}

// Canvas size from the argument: 0 the image size, negative the smallest
// power of two not below it, positive that size; -1 when it does not fit.
int32_t CanvasSize(int32_t argument, int32_t imageSize)
{
    if (argument > 0) return argument;
    if (argument == 0) return imageSize;
    int64_t size = 1;
    while (size < imageSize) size <<= 1;
    return size > INT32_MAX ? -1 : static_cast<int32_t>(size);
}

// One channel of a bit-field layout.
struct Field {
    uint32_t mask = 0;
    int32_t shift = 0;  // trailing zero bits of the mask
    int32_t bits = 0;   // bits in the mask
    uint32_t max = 0;   // 2^bits - 1
    uint8_t* table = nullptr;  // extended masks: max + 1 entries

    void SetMask(uint32_t m)
    {
        mask = m;
        shift = TrailingZeros(m);
        bits = BitCount(m);
        max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
    }
    // The field's value, kept within max (a mask with gaps can give more).
    uint32_t Value(uint32_t pixel) const
    {
        const uint32_t v = (pixel & mask) >> shift;
        return v > max ? max : v;
    }
    // Scaled to 0..255 by (v x 255 + max / 2) / max, or through the table.
    uint32_t Scaled(uint32_t pixel) const
    {
        const uint32_t v = Value(pixel);
        if (table) return table[v];
        return static_cast<uint32_t>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
    }
    // Brought to 8 bits by shifting (32-bit bit fields); an empty mask is 0.
    uint32_t Shifted(uint32_t pixel) const
    {
        if (bits == 0) return 0;
        uint32_t v = Value(pixel);
        v = bits > 8 ? v >> (bits - 8) : v << (8 - bits);
        return v > 255 ? 255 : v;
    }
};

enum Layout16 { kLayout555, kLayout565, kLayout4444, kLayoutGeneral };

inline uint32_t Scale5(uint32_t c)
{
    return (c * 255 + 15) / 31;
}
inline uint32_t Scale6(uint32_t c)
{
    return (c * 255 + 31) / 63;
}
inline uint32_t Scale4(uint32_t c)
{
    return (c * 255 + 7) / 15;
}

// Everything one decode needs besides the target.
struct DibArguments {
    TQInflate* stream;
    const BITMAPINFOHEADER* header;
    int32_t alphaMode;
    int32_t canvasWidth;
    int32_t canvasHeight;
    int32_t anchor;
    bool keyEnabled;
    uint32_t keyColour;
    bool extendedMasks;
    // Bytes from the start of the info header to the first pixel row, from
    // a BMP file header; -1 when the rows follow the palette or masks.
    int64_t pixelOffset;
    // The first 40 bytes of the info header when the caller has read them
    // from the stream already (the rest of a longer header is still there);
    // null when the decoder reads them.
    const uint8_t* headerBytes;
};

class DibDecoder {
public:
    DibDecoder(TQBitmap* target, int32_t depth, const DibArguments& a) : b_(target), depth_(depth), a_(a) {}
    ~DibDecoder()
    {
        for (Field& f : fields_) delete[] f.table;
        delete[] row_;
    }
    DibDecoder(const DibDecoder&) = delete;
    DibDecoder& operator=(const DibDecoder&) = delete;

    bool Run();

private:
    bool ReadHeader();
    bool ReadPalette();
    bool ReadMasks();
    bool ReadTables();
    uint32_t Convert(const uint8_t* row, int32_t column) const;

    TQBitmap* b_;
    int32_t depth_;
    DibArguments a_;
    BITMAPINFOHEADER h_;
    // Header bytes after the first 40 (V2 to V5 forms: masks first).
    uint8_t extra_[kMaxInfoHeaderBytes - kInfoHeaderBytes];
    int32_t extraBytes_ = 0;
    int64_t consumed_ = 0;  // bytes read since the start of the info header
    uint32_t palette_[256];
    bool paletteAlpha_ = false;
    Layout16 layout16_ = kLayout555;
    bool bitFields_ = false;
    Field fields_[4];  // red, green, blue, alpha
    uint8_t* row_ = nullptr;
};

bool DibDecoder::ReadHeader()
{
    if (a_.header) {
        h_ = *a_.header;
        return true;
    }
    uint8_t raw[kInfoHeaderBytes];
    if (a_.headerBytes) {
        memcpy(raw, a_.headerBytes, kInfoHeaderBytes);
    } else if (!ReadExact(a_.stream, raw, kInfoHeaderBytes)) {
        return false;
    }
    DecodeInfoHeader(raw, &h_);
    consumed_ = kInfoHeaderBytes;
    if (!IsInfoHeaderSize(h_.biSize)) return false;
    extraBytes_ = static_cast<int32_t>(h_.biSize) - kInfoHeaderBytes;
    if (!ReadExact(a_.stream, extra_, extraBytes_)) return false;
    consumed_ += extraBytes_;
    return true;
}

bool DibDecoder::ReadPalette()
{
    const uint32_t limit = depth_ == 1 ? 2u : depth_ == 4 ? 16u : 256u;
    const uint32_t count = h_.biClrUsed == 0 ? limit : h_.biClrUsed;
    // The palette table has room for 16 or 256 entries.
    if (count > limit) return false;
    uint8_t raw[256 * 4];
    if (!ReadExact(a_.stream, raw, static_cast<int32_t>(count * 4))) return false;
    consumed_ += count * 4;
    bool between = false, zero = false, full = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t x = raw[i * 4 + 3];
        if (x == 0) zero = true;
        else if (x == 255) full = true;
        else between = true;
    }
    paletteAlpha_ = a_.alphaMode < 0 || (a_.alphaMode > 0 && (between || (zero && full)));
    memset(palette_, 0, sizeof palette_);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = raw + i * 4;
        const uint32_t alpha = paletteAlpha_ ? e[3] : 255u;
        uint32_t entry = alpha << 24 | static_cast<uint32_t>(e[2]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[0];
        if (a_.keyEnabled && entry == a_.keyColour) entry = 0;
        palette_[i] = entry;
    }
    return true;
}

bool DibDecoder::ReadMasks()
{
    if (h_.biCompression != BI_BITFIELDS) return true;
    bitFields_ = true;
    // Four masks for 24 bits and for extended 16-bit data; three otherwise
    // (the alpha mask is then every bit the colour masks leave free).
    const int32_t count = depth_ == 24 || (depth_ == 16 && a_.extendedMasks) ? 4 : 3;
    uint8_t raw[16];
    if (extraBytes_ >= count * 4) {
        // A V2 to V5 header holds the masks itself.
        memcpy(raw, extra_, static_cast<size_t>(count) * 4);
    } else {
        if (!ReadExact(a_.stream, raw, count * 4)) return false;
        consumed_ += count * 4;
    }
    uint32_t masks[4] = {GetUInt32(raw), GetUInt32(raw + 4), GetUInt32(raw + 8), 0};
    if (count == 4) {
        masks[3] = GetUInt32(raw + 12);
    } else {
        const uint32_t dataBits = depth_ == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        masks[3] = ~(masks[0] | masks[1] | masks[2]) & dataBits;
    }
    for (int32_t i = 0; i < 4; ++i) fields_[i].SetMask(masks[i]);
    layout16_ = kLayoutGeneral;
    if (depth_ == 16 && !a_.extendedMasks) {
        if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F) layout16_ = kLayout565;
        else if (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F) layout16_ = kLayout555;
        else if (masks[0] == 0x0F00 && masks[1] == 0x00F0 && masks[2] == 0x000F) layout16_ = kLayout4444;
        else if (masks[0] == 0xFC00 && masks[1] == 0x83E0 && masks[2] == 0x801F) layout16_ = kLayout555;
    }
    const bool scaled = (depth_ == 16 && layout16_ == kLayoutGeneral) || depth_ == 24;
    if (scaled && !a_.extendedMasks) {
        // Scaling divides by the field's maximum: a colour mask of 0 has
        // none. (An alpha mask of 0 means no alpha field.)
        if (masks[0] == 0 || masks[1] == 0 || masks[2] == 0) return false;
    }
    return true;
}

bool DibDecoder::ReadTables()
{
    if (!bitFields_ || !a_.extendedMasks || depth_ == 32) return true;
    // Each table has an entry for every value of its field; a mask with bits
    // outside the pixel would make the table larger than any pixel needs.
    const uint32_t dataBits = depth_ == 16 ? 0xFFFFu : 0xFFFFFFu;
    for (Field& f : fields_) {
        if (f.mask & ~dataBits) return false;
        const int64_t entries = static_cast<int64_t>(f.max) + 1;
        if (entries > Remaining(a_.stream)) return false;
        f.table = new (std::nothrow) uint8_t[static_cast<size_t>(entries)];
        if (!f.table) return false;
        if (!ReadExact(a_.stream, f.table, static_cast<int32_t>(entries))) return false;
        consumed_ += entries;
    }
    return true;
}

uint32_t DibDecoder::Convert(const uint8_t* row, int32_t column) const
{
    const bool opaque = a_.alphaMode == 0;
    switch (depth_) {
    case 1:
        return palette_[(row[column >> 3] >> (7 - (column & 7))) & 1];
    case 4: {
        const uint8_t byte = row[column >> 1];
        return palette_[(column & 1) ? (byte & 0x0F) : (byte >> 4)];
    }
    case 8:
        return palette_[row[column]];
    case 16: {
        const uint32_t v = GetUInt16(row + static_cast<size_t>(column) * 2);
        uint32_t r, g, bl, al;
        if (!bitFields_ || layout16_ == kLayout555) {
            r = Scale5((v >> 10) & 31);
            g = Scale5((v >> 5) & 31);
            bl = Scale5(v & 31);
            al = (v & 0x8000) ? 255 : 0;
        } else if (layout16_ == kLayout565) {
            r = Scale5((v >> 11) & 31);
            g = Scale6((v >> 5) & 63);
            bl = Scale5(v & 31);
            al = 255;
        } else if (layout16_ == kLayout4444) {
            r = Scale4((v >> 8) & 15);
            g = Scale4((v >> 4) & 15);
            bl = Scale4(v & 15);
            al = Scale4((v >> 12) & 15);
        } else {
            r = fields_[0].Scaled(v);
            g = fields_[1].Scaled(v);
            bl = fields_[2].Scaled(v);
            al = (fields_[3].mask == 0 && !fields_[3].table) ? 255 : fields_[3].Scaled(v);
        }
        if (opaque) al = 255;
        return al << 24 | r << 16 | g << 8 | bl;
    }
    case 24: {
        const uint8_t* p = row + static_cast<size_t>(column) * 3;
        const uint32_t v = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
        if (!bitFields_) return 0xFF000000u | v;
        const uint32_t r = fields_[0].Scaled(v), g = fields_[1].Scaled(v), bl = fields_[2].Scaled(v);
        uint32_t al = (fields_[3].mask == 0 && !fields_[3].table) ? 255 : fields_[3].Scaled(v);
        if (opaque) al = 255;
        return al << 24 | r << 16 | g << 8 | bl;
    }
    default: {
        const uint32_t v = GetUInt32(row + static_cast<size_t>(column) * 4);
        if (!bitFields_) return opaque ? (v | 0xFF000000u) : v;
        const uint32_t r = fields_[0].Shifted(v), g = fields_[1].Shifted(v), bl = fields_[2].Shifted(v);
        const uint32_t al = opaque ? 255 : fields_[3].Shifted(v);
        return al << 24 | r << 16 | g << 8 | bl;
    }
    }
}

bool DibDecoder::Run()
{
    if (!a_.stream || !ReadHeader()) return false;
    if (h_.biBitCount != depth_) return false;
    const bool indexed = depth_ == 1 || depth_ == 4 || depth_ == 8;
    if (!(h_.biCompression == BI_RGB || (!indexed && h_.biCompression == BI_BITFIELDS))) return false;
    // Sizes: a width not above 0 or a height of 0 holds no image (and
    // INT32_MIN has no magnitude); the 32-bit result must fit a pixel block.
    if (h_.biWidth <= 0 || h_.biHeight == 0 || h_.biHeight == INT32_MIN) return false;
    const int32_t iw = h_.biWidth;
    const int32_t ih = h_.biHeight < 0 ? -h_.biHeight : h_.biHeight;
    if (static_cast<int64_t>(iw) * ih > kMaxBlockBytes / 4) return false;
    const int32_t cw = CanvasSize(a_.canvasWidth, iw);
    const int32_t ch = CanvasSize(a_.canvasHeight, ih);
    if (cw <= 0 || ch <= 0) return false;

    if (indexed) {
        if (!ReadPalette()) return false;
    } else if (!ReadMasks() || !ReadTables()) {
        return false;
    }

    // The placement of the image in the canvas, worked out before the canvas
    // is allocated.
    TQBitmap probe;
    probe.width = cw;
    probe.height = ch;
    probe.imageWidth = iw;
    probe.imageHeight = ih;
    VMPoint offset;
    VMPointSize place;
    const bool visible = probe.GetAnchoredPlacement(&offset, &place, a_.anchor);
    if (!visible) return false;

    int64_t stride;
    switch (depth_) {
    case 1: stride = ((static_cast<int64_t>(iw) + 31) / 32) * 4; break;
    case 4: stride = ((static_cast<int64_t>(iw) + 1) / 2 + 3) & ~int64_t(3); break;
    case 8: stride = (static_cast<int64_t>(iw) + 3) & ~int64_t(3); break;
    case 16: stride = (static_cast<int64_t>(iw) * 2 + 3) & ~int64_t(3); break;
    case 24: stride = (static_cast<int64_t>(iw) * 3 + 3) & ~int64_t(3); break;
    default: stride = static_cast<int64_t>(iw) * 4; break;
    }
    const int32_t sx = offset.x, sy = offset.y;
    const int32_t dx = place.x, dy = place.y, w = place.cx, h = place.cy;
    const bool bottomUp = h_.biHeight > 0;
    const int64_t skipRows = bottomUp ? static_cast<int64_t>(ih) - sy - h : sy;

    // Rows start at the file header's pixel offset when it lies past what
    // the header, masks and palette took (a gap some writers leave, or masks
    // repeated after a V4/V5 header).
    // Without a usable offset (a packed DIB has none) the rows follow the
    // colour table that a 16-, 24- or 32-bit image may carry after its
    // header and masks (biClrUsed entries of 4 bytes, a hint for display).
    const int64_t table = !indexed && !a_.header ? static_cast<int64_t>(h_.biClrUsed) * 4 : 0;
    const int64_t gap = a_.pixelOffset > consumed_ ? a_.pixelOffset - consumed_ : table;
    // Every byte up to the last row read must be there before anything is
    // allocated: a damaged size costs a refusal, not memory.
    if (gap + (skipRows + h) * stride > Remaining(a_.stream)) return false;
    if (!SkipBytes(a_.stream, gap) || !SkipBytes(a_.stream, skipRows * stride)) return false;

    b_->Clear();
    if (!b_->Create(cw, ch)) return false;
    // The image part of the canvas never reaches past the canvas.
    b_->imageWidth = iw < cw ? iw : cw;
    b_->imageHeight = ih < ch ? ih : ch;
    row_ = new (std::nothrow) uint8_t[static_cast<size_t>(stride)];
    if (!row_) return false;

    // Whole rows of plain 24- and 32-bit data (no key, no bit fields, the
    // row wholly inside the canvas) take a direct path with the same result
    // as the converter: 32-bit rows are read straight into the canvas.
    const bool wholeRows = sx == 0 && w == iw && !a_.keyEnabled && !bitFields_;
    const bool direct32 = wholeRows && depth_ == 32;
    const bool direct24 = wholeRows && depth_ == 24;
    uint32_t alphaBits = 0;
    for (int32_t i = 0; i < h; ++i) {
        const int32_t targetRow = bottomUp ? dy + h - 1 - i : dy + i;
        uint32_t* target = b_->pixels + static_cast<size_t>(targetRow) * cw + dx;
        if (direct32) {
            if (!ReadExact(a_.stream, target, static_cast<int32_t>(stride))) return false;
            if (a_.alphaMode == 0) {
                for (int32_t c = 0; c < w; ++c) target[c] |= 0xFF000000u;
            } else {
                for (int32_t c = 0; c < w; ++c) alphaBits |= target[c];
            }
            continue;
        }
        if (!ReadExact(a_.stream, row_, static_cast<int32_t>(stride))) return false;
        if (direct24) {
            const uint8_t* p = row_;
            for (int32_t c = 0; c < w; ++c, p += 3) {
                target[c] = 0xFF000000u | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
            }
            continue;
        }
        for (int32_t c = 0; c < w; ++c) {
            uint32_t p = Convert(row_, sx + c);
            if (!indexed && a_.keyEnabled && p == a_.keyColour) p = 0;
            alphaBits |= p;
            target[c] = p;
        }
    }
    const bool anyAlpha = (alphaBits >> 24) != 0;
    // 16 and 32 bits: data without any alpha is opaque.
    if ((depth_ == 16 || depth_ == 32) && a_.alphaMode > 0 && !anyAlpha) {
        const size_t n = static_cast<size_t>(cw) * ch;
        for (size_t i = 0; i < n; ++i) b_->pixels[i] |= 0xFF000000u;
    }
    return true;
}

bool LoadDib(TQBitmap* target, int32_t depth, const DibArguments& arguments, bool close)
{
    bool ok;
    {
        DibDecoder decoder(target, depth, arguments);
        ok = decoder.Run();
    }
    if (close && arguments.stream) arguments.stream->Close();
    return ok;
}

DibArguments MakeArguments(TQInflate* stream, const BITMAPINFOHEADER* header, int32_t alphaMode, int32_t canvasWidth,
                           int32_t canvasHeight, int32_t anchor, bool keyEnabled, uint32_t keyColour,
                           bool extendedMasks)
{
    DibArguments a;
    a.stream = stream;
    a.header = header;
    a.alphaMode = alphaMode;
    a.canvasWidth = canvasWidth;
    a.canvasHeight = canvasHeight;
    a.anchor = anchor;
    a.keyEnabled = keyEnabled;
    a.keyColour = keyColour;
    a.extendedMasks = extendedMasks;
    a.pixelOffset = -1;
    a.headerBytes = nullptr;
    return a;
}

int32_t DepthOfTag(uint32_t tag)
{
    switch (tag) {
    case kTQBitmapTag04: return 4;
    case kTQBitmapTag08: return 8;
    case kTQBitmapTag16: return 16;
    case kTQBitmapTag24: return 24;
    case kTQBitmapTag32: return 32;
    default: return 0;
    }
}

TQBitmap* CreateLoader(int32_t depth)
{
    switch (depth) {
    case 4: return new (std::nothrow) TQBitmap04();
    case 8: return new (std::nothrow) TQBitmap08();
    case 16: return new (std::nothrow) TQBitmap16();
    case 24: return new (std::nothrow) TQBitmap24();
    case 32: return new (std::nothrow) TQBitmap32();
    default: return nullptr;
    }
}

// Reads up to count bytes from the file's start into buffer and rewinds;
// the number read.
int32_t Peek(TQFile* file, uint8_t* buffer, int32_t count)
{
    if (!file->Seek(0, kTQSeekSet)) return 0;
    const int64_t size = file->GetSize();
    if (size >= 0 && size < count) count = static_cast<int32_t>(size);
    const int32_t got = count > 0 ? file->ReadBytes(buffer, count) : 0;
    if (!file->Seek(0, kTQSeekSet)) return 0;
    return got > 0 ? got : 0;
}

} // namespace

#define TQ_DEFINE_LOADER(ClassName, Tag, Depth)                                                                      \
    uint32_t ClassName::GetTypeTag() const { return Tag; }                                                          \
    bool ClassName::LoadBmp(TQInflate* stream, const BITMAPINFOHEADER* header, int32_t alphaMode,                  \
                            int32_t canvasWidth, int32_t canvasHeight, int32_t anchor, bool keyEnabled,            \
                            uint32_t keyColour, bool close, bool extendedMasks)                                    \
    {                                                                                                               \
        return LoadDib(this, Depth,                                                                                 \
                       MakeArguments(stream, header, alphaMode, canvasWidth, canvasHeight, anchor, keyEnabled,      \
                                     keyColour, extendedMasks),                                                     \
                       close);                                                                                      \
    }

TQ_DEFINE_LOADER(TQBitmap04, kTQBitmapTag04, 4)
TQ_DEFINE_LOADER(TQBitmap08, kTQBitmapTag08, 8)
TQ_DEFINE_LOADER(TQBitmap16, kTQBitmapTag16, 16)
TQ_DEFINE_LOADER(TQBitmap24, kTQBitmapTag24, 24)
TQ_DEFINE_LOADER(TQBitmap32, kTQBitmapTag32, 32)

#undef TQ_DEFINE_LOADER

uint32_t GetBmpTypeTag(const BITMAPINFOHEADER* header)
{
    if (!header) return 0;
    if (header->biCompression == BI_RGB) {
        switch (header->biBitCount) {
        case 4: return kTQBitmapTag04;
        case 8: return kTQBitmapTag08;
        case 16: return kTQBitmapTag16;
        case 24: return kTQBitmapTag24;
        case 32: return kTQBitmapTag32;
        default: return 0;
        }
    }
    if (header->biCompression == BI_BITFIELDS) {
        switch (header->biBitCount) {
        case 16: return kTQBitmapTag16;
        case 24: return kTQBitmapTag24;
        case 32: return kTQBitmapTag32;
        default: return 0;
        }
    }
    return 0;
}

TQBitmap* CreateBitmapFromBmpFile(TQFile* file)
{
    if (!file) return nullptr;
    uint8_t peek[128];
    const int32_t got = Peek(file, peek, 128);
    if (got < kFileHeaderBytes + kInfoHeaderBytes || peek[0] != 'B' || peek[1] != 'M') {
        delete file;
        return nullptr;
    }
    BITMAPINFOHEADER info;
    DecodeInfoHeader(peek + kFileHeaderBytes, &info);
    const int32_t depth = DepthOfTag(GetBmpTypeTag(&info));
    TQBitmap* bitmap = CreateLoader(depth);
    TQInflate* stream = bitmap ? new (std::nothrow) TQInflate(kTQContainerId) : nullptr;
    if (!stream) {
        delete bitmap;
        delete file;
        return nullptr;
    }
    // Open takes the file over (and destroys it when it fails).
    bool ok = stream->Open(file, nullptr, nullptr) != 0;
    if (ok) {
        uint8_t fileHeader[kFileHeaderBytes];
        ok = ReadExact(stream, fileHeader, kFileHeaderBytes) && fileHeader[0] == 'B' && fileHeader[1] == 'M';
        if (ok) {
            DibArguments a = MakeArguments(stream, nullptr, 1, 0, 0, 0, false, 0xFFFF00FFu, false);
            a.pixelOffset = static_cast<int64_t>(GetUInt32(fileHeader + 10)) - kFileHeaderBytes;
            ok = LoadDib(bitmap, depth, a, true);
        } else {
            stream->Close();
        }
    }
    delete stream;
    if (!ok) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

TQBitmap* CreateBitmapFromBmpStream(TQInflate* stream)
{
    if (!stream || !stream->IsOpen()) return nullptr;
    // The file header and the first 40 bytes of the info header, which
    // choose the depth; the decoder goes on from there.
    uint8_t head[kFileHeaderBytes + kInfoHeaderBytes];
    if (!ReadExact(stream, head, static_cast<int32_t>(sizeof head)) || head[0] != 'B' || head[1] != 'M') {
        return nullptr;
    }
    BITMAPINFOHEADER info;
    DecodeInfoHeader(head + kFileHeaderBytes, &info);
    int32_t depth = DepthOfTag(GetBmpTypeTag(&info));
    // Two-colour images have no loader class of their own: the shared
    // decoder reads them into a plain bitmap.
    if (depth == 0 && info.biBitCount == 1 && info.biCompression == BI_RGB) depth = 1;
    TQBitmap* bitmap = depth == 1 ? new (std::nothrow) TQBitmap() : CreateLoader(depth);
    if (!bitmap) return nullptr;
    DibArguments a = MakeArguments(stream, nullptr, 1, 0, 0, 0, false, 0xFFFF00FFu, false);
    a.pixelOffset = static_cast<int64_t>(GetUInt32(head + 10)) - kFileHeaderBytes;
    a.headerBytes = head + kFileHeaderBytes;
    if (!LoadDib(bitmap, depth, a, false)) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

TQBitmap* CreateBitmapFromDib(TQFile* file, int32_t alphaMode)
{
    if (!file) return nullptr;
    uint8_t peek[kInfoHeaderBytes];
    if (Peek(file, peek, kInfoHeaderBytes) != kInfoHeaderBytes) {
        delete file;
        return nullptr;
    }
    TQBitmap* bitmap = CreateLoader(GetUInt16(peek + 14));
    TQInflate* stream = bitmap ? new (std::nothrow) TQInflate(kTQContainerId) : nullptr;
    if (!stream) {
        delete bitmap;
        delete file;
        return nullptr;
    }
    bool ok = stream->Open(file, nullptr, nullptr) != 0;
    if (ok) ok = bitmap->LoadBmp(stream, nullptr, alphaMode, 0, 0, 0, false, 0xFFFF00FFu, true, false);
    delete stream;
    if (!ok) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

TQBitmap* CreateBitmapFromStream(TQInflate* stream, const BITMAPINFOHEADER* header, bool extendedMasks)
{
    if (!stream || !header) return nullptr;
    TQBitmap* bitmap = CreateLoader(DepthOfTag(GetBmpTypeTag(header)));
    if (!bitmap) return nullptr;
    if (!bitmap->LoadBmp(stream, header, -1, 0, 0, 0, false, 0xFFFFFFFFu, false, extendedMasks)) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}
