// BrushTip: construction, masks, private copies, the 1:1 preview, the
// brush preview control's picture and the tip maker of BrushObject. The
// stamps are in BrushTipStamp.cpp.
#include "document/BrushTip.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "document/BrushObject.h"
#include "document/BrushTip_p.h"
#include "raster/bitmap/TQBitmap.h"

using brushtip::DarkenPixel;
using brushtip::TextureRows;

// ---------------------------------------------------------------------------
// Construction and masks

BrushTip::BrushTip(int32_t side)
    : minSize(0.0f), size(8.0f), sizeJitter(0.0f), minDensity(0.0f), density(1.0f), interval(0.1f), buildUp(false),
      softEdge(true), softEdgePosition(0), innerRatio(1.0f), angle(0), angleJitter(0), rotateWithDirection(false),
      maskSide(0), maskCapacity(0), mask(nullptr), texture(nullptr), textureScale(0), maskFromPattern(false),
      ownsTexture_(false), coverage_(nullptr)
{
    if (side > 0) EnsureCapacity(side);
}

BrushTip::~BrushTip()
{
    free(mask);
    ReleaseTexture();
    ForgetCoverage();
}

void BrushTip::ReleaseTexture()
{
    if (ownsTexture_) delete texture;
    texture = nullptr;
    ownsTexture_ = false;
}

bool BrushTip::EnsureCapacity(int32_t side)
{
    ForgetCoverage();
    if (side <= maskCapacity && mask) return true;
    free(mask);
    mask = nullptr;
    maskCapacity = 0;
    // Eight spare values: the scaled stamp reads mask rows eight at a time.
    const size_t count = static_cast<size_t>(side) * static_cast<size_t>(side) + 8;
    mask = static_cast<uint16_t*>(calloc(count, sizeof(uint16_t)));
    if (!mask) return false;
    maskCapacity = side;
    return true;
}

bool BrushTip::CopyFrom(const BrushTip& other)
{
    if (&other == this) return true;
    minSize = other.minSize;
    size = other.size;
    sizeJitter = other.sizeJitter;
    minDensity = other.minDensity;
    density = other.density;
    interval = other.interval;
    buildUp = other.buildUp;
    softEdge = other.softEdge;
    softEdgePosition = other.softEdgePosition;
    innerRatio = other.innerRatio;
    angle = other.angle;
    angleJitter = other.angleJitter;
    rotateWithDirection = other.rotateWithDirection;
    textureScale = other.textureScale;
    maskFromPattern = other.maskFromPattern;
    ReleaseTexture();
    ForgetCoverage();
    maskSide = 0;
    if (other.maskSide > 0 && other.mask) {
        if (!EnsureCapacity(other.maskSide)) return false;
        memcpy(mask, other.mask, static_cast<size_t>(other.maskSide) * other.maskSide * sizeof(uint16_t));
        maskSide = other.maskSide;
    }
    if (other.texture) {
        const uint8_t* rows = TextureRows(other.texture);
        if (rows) {
            TQBitmap* copy = new (std::nothrow) TQBitmap();
            const int32_t palette = other.texture->paletteCount > 0 ? other.texture->paletteCount : 256;
            if (!copy || !copy->CreatePalettised(other.texture->width, other.texture->height, palette)) {
                delete copy;
                maskSide = 0;
                return false;
            }
            memcpy(copy->pixels, other.texture->pixels, static_cast<size_t>(copy->GetPixelBlockBytes()));
            texture = copy;
            ownsTexture_ = true;
        }
    }
    return true;
}

bool BrushTip::CreateRoundMask(int32_t diameter, int32_t position)
{
    int32_t side = diameter > 1 ? diameter : 1;
    if (softEdge) side += 10;
    if (!EnsureCapacity(side)) return false;
    uint16_t* out = mask;
    if (softEdge) {
        const double d = side - 1;
        const double c = d / 2;
        const double f = (position > 0 ? position : 0) * 90 / 10000.0;
        const double r = (d - f * d) / 2;
        const double band = f * d / 2;
        const double rr = r * r, cc = c * c;
        static const double offsets[5] = {-0.4, -0.2, 0.0, 0.2, 0.4};
        for (int32_t i = 0; i < side; ++i) {
            for (int32_t j = 0; j < side; ++j) {
                double sum = 0.0;
                for (int32_t sy = 0; sy < 5; ++sy) {
                    const double y = i - c + offsets[sy];
                    for (int32_t sx = 0; sx < 5; ++sx) {
                        const double x = j - c + offsets[sx];
                        const double q = x * x + y * y;
                        if (q < rr) {
                            sum += 1.0;
                        } else if (q < cc) {
                            const double e = 1.0 - (sqrt(q) - r) / band;
                            sum += e * e;
                        }
                    }
                }
                out[i * side + j] = static_cast<uint16_t>(static_cast<int32_t>(sum * 65280 / 25));
            }
        }
        innerRatio = static_cast<float>(1.0 - f);
    } else {
        const double c = side / 2.0;
        for (int32_t i = 0; i < side; ++i) {
            const double y = i + 0.5 - c;
            for (int32_t j = 0; j < side; ++j) {
                const double x = j + 0.5 - c;
                out[i * side + j] = x * x + y * y < c * c ? static_cast<uint16_t>(kChannelFull) : 0;
            }
        }
        innerRatio = 1.0f;
    }
    softEdgePosition = position;
    maskFromPattern = false;
    maskSide = side;
    return true;
}

bool BrushTip::CreateBitmapMask(TQBitmap* pattern)
{
    const uint8_t* rows = TextureRows(pattern);
    if (!rows) return false;
    const int32_t w = pattern->width, h = pattern->height;
    int32_t side = w > h ? w : h;
    if (side < 1) side = 1;
    if (!EnsureCapacity(side)) return false;
    memset(mask, 0, static_cast<size_t>(side) * side * sizeof(uint16_t));
    const int32_t stride = pattern->GetStride();
    const int32_t dx = (side - w) / 2, dy = (side - h) / 2;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* source = rows + static_cast<size_t>(y) * stride;
        uint16_t* target = mask + static_cast<size_t>(y + dy) * side + dx;
        for (int32_t x = 0; x < w; ++x) target[x] = static_cast<uint16_t>((255 - source[x]) * 256);
    }
    maskFromPattern = true;
    maskSide = side;
    softEdgePosition = 0;
    innerRatio = 1.0f;
    return true;
}

// ---------------------------------------------------------------------------
// Previews

void BrushTip::DrawPreview(uint32_t* pixels, int32_t width, int32_t height, int32_t cx, int32_t cy) const
{
    if (!pixels || !mask || maskSide <= 0) return;
    const int32_t side = maskSide;
    const int32_t maskLeft = cx - side / 2, maskTop = cy - side / 2;
    for (int32_t i = 0; i < side; ++i) {
        const int32_t y = maskTop + i;
        if (y < 0 || y >= height) continue;
        for (int32_t j = 0; j < side; ++j) {
            const int32_t x = maskLeft + j;
            if (x < 0 || x >= width) continue;
            const int32_t e = mask[i * side + j];
            if (e <= 0) continue;
            const int32_t a = (e * 255 + 127) / 65280;
            if (a > 0) DarkenPixel(pixels[static_cast<size_t>(y) * width + x], a);
        }
    }
}

bool DrawBrushImageTip(uint32_t* pixels, int32_t width, int32_t height, const BrushTip* tip, uint32_t faceColour)
{
    if (!tip) return false;
    if (!pixels || width <= 0 || height <= 0) return true;
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) pixels[i] = faceColour;
    if (tip->IsScaled()) {
        tip->DrawPreviewScaled(pixels, width, height, width / 2 * 10, height / 2 * 10,
                               static_cast<int32_t>(tip->size * 10));
    } else {
        tip->DrawPreview(pixels, width, height, width / 2, height / 2);
    }
    const uint32_t frame = 0xFF404040u;
    for (int32_t x = 0; x < width; ++x) {
        pixels[x] = frame;
        pixels[static_cast<size_t>(height - 1) * width + x] = frame;
    }
    for (int32_t y = 0; y < height; ++y) {
        pixels[static_cast<size_t>(y) * width] = frame;
        pixels[static_cast<size_t>(y) * width + width - 1] = frame;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The tip of a brush

BrushTip* BrushObject::CreateTip()
{
    TQBitmap* image = GetPatternBitmap();
    if ((tipType == kBrushTipPattern || tipType == kBrushTipTile) && !TextureRows(image)) return nullptr;
    BrushTip* tip = new (std::nothrow) BrushTip(static_cast<int32_t>(ceil(size)));
    if (!tip) return nullptr;
    tip->minSize = minSize;
    tip->size = size;
    if (tipType == kBrushTipPattern) {
        const int32_t larger = image->width > image->height ? image->width : image->height;
        tip->minSize = static_cast<float>(minSize * larger / 100.0);
        tip->size = static_cast<float>(size * larger / 100.0);
    }
    tip->sizeJitter = static_cast<float>(sizeJitter * tip->size / 100.0);
    tip->interval = static_cast<float>(interval * 2) / 400.0f;
    tip->minDensity = static_cast<float>(densityPressure ? minDensity : 0) / 100.0f;
    tip->density = static_cast<float>(density) / 100.0f;
    tip->angle = angle;
    tip->angleJitter = angleJitter;
    tip->rotateWithDirection = rotateWithDirection;
    tip->textureScale = textureScale;
    tip->buildUp = buildUp;
    tip->softEdge = softEdge;
    bool made;
    if (tipType == kBrushTipPattern) {
        made = tip->CreateBitmapMask(image);
    } else {
        made = tip->CreateRoundMask(static_cast<int32_t>(ceil(size)), softEdge ? softEdgePosition : -1);
        if (tipType == kBrushTipTile && image->width > 0 && image->height > 0) tip->texture = image;
    }
    if (!made) {
        delete tip;
        return nullptr;
    }
    return tip;
}
