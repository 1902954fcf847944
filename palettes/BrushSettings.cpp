// BrushSettings: the brush settings palette's rules and its stored form
// (see BrushSettings.h).
#include "palettes/BrushSettings.h"

#include <math.h>

#include "core/io/TQFile.h"
#include "core/io/TQSettingsFile.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQBitmapObject.h"

namespace {

// BrushControls::operator== compares the label by address, not by text. ApplyKindRanges assigns
// only these two arrays, so equal labels compare equal as long as each text keeps its single
// array.
const char kAngleJitterLabel[] = "角度揺らぎ";
const char kScaleLabel[] = "スケール";

// The decimal sliders show one decimal place and read it back.
double RoundToTenth(double value)
{
    // Halves go up: 0.25 gives floor(3.0) / 10 = 0.3. It also undoes the widening of stored
    // floats: 16.1f read as a double is slightly more than 16.1 and comes back as 16.1, so a size
    // saved at the edge of a range still passes the range check.
    return floor(value * 10.0 + 0.5) / 10.0;
}

// Written so that a NaN is never in range.
bool InRange(double value, double low, double high)
{
    return value >= low && value <= high;
}

bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// A missing bitmap and one with an empty side both give 0, which the callers take as "no image"
// and answer with a value of their own.
int32_t LargerSide(const TQBitmap* bitmap)
{
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return 0;
    return bitmap->width > bitmap->height ? bitmap->width : bitmap->height;
}

// Compressed pixels count as well, because TouchPattern compresses the image of a pattern that
// drops out of the cache while brushes may still refer to it.
bool HasPixels(const TQBitmap* bitmap)
{
    return bitmap && bitmap->width > 0 && bitmap->height > 0 && (bitmap->pixels || bitmap->compressed);
}

TQBitmap* PatternBitmap(const BrushObject& brush)
{
    return brush.pattern ? brush.pattern->bitmap : nullptr;
}

// The id a pattern object stands for: the checksum its maker noted, else
// the CRC-32 of its pixels.
uint32_t PatternId(TQBitmapObject* pattern)
{
    if (!pattern) return 0;
    // A checksum of 0 counts as not noted, so the CRC is then computed from the bitmap. An id of 0
    // is also what a null pattern or one without a bitmap gets.
    if (pattern->checksum != 0) return pattern->checksum;
    return pattern->bitmap ? pattern->bitmap->GetCrc32() : 0;
}

void SetPatternReference(BrushObject& brush, TQBitmapObject* pattern)
{
    if (brush.pattern == pattern) return;
    // The new pattern is acquired and stored before the old one is released, so the brush never
    // points at an object whose reference it has already given up. Setting the pattern it already
    // holds changes no counts.
    if (pattern) pattern->Acquire();
    TQBitmapObject* old = brush.pattern;
    brush.pattern = pattern;
    if (old) old->Release();
}

} // namespace

// ---------------------------------------------------------------------------
// Controls

BrushControls::BrushControls()
    : size(16.0), minSize(0.0), sizeJitter(0), interval(20), density(100), minDensity(0), blur(0), angle(0),
      angleOrScale(0), rotate(false), sizePressure(true), densityPressure(true), buildUp(true), softEdge(true),
      slotButton(0), kindButton(-1), sizeLow(0.2), sizeHigh(100.0), minSizeHigh(100.0), angleOrScaleLow(0),
      angleOrScaleHigh(180), angleOrScaleLabel(kAngleJitterLabel), angleShown(false), angleOrScaleShown(false),
      rotateShown(false), blurShown(true), blurEnabled(true), sizePressureEnabled(true), minSizeEnabled(true),
      jitterEnabled(true), minDensityEnabled(true)
{
}

// Every field of the struct is listed by hand, so a new field has to be added here too or changes
// to it will go unnoticed by a comparison.
bool BrushControls::operator==(const BrushControls& o) const
{
    return size == o.size && minSize == o.minSize && sizeJitter == o.sizeJitter && interval == o.interval &&
           density == o.density && minDensity == o.minDensity && blur == o.blur && angle == o.angle &&
           angleOrScale == o.angleOrScale && rotate == o.rotate && sizePressure == o.sizePressure &&
           densityPressure == o.densityPressure && buildUp == o.buildUp && softEdge == o.softEdge &&
           slotButton == o.slotButton && kindButton == o.kindButton && sizeLow == o.sizeLow &&
           sizeHigh == o.sizeHigh && minSizeHigh == o.minSizeHigh && angleOrScaleLow == o.angleOrScaleLow &&
           angleOrScaleHigh == o.angleOrScaleHigh && angleOrScaleLabel == o.angleOrScaleLabel &&
           angleShown == o.angleShown && angleOrScaleShown == o.angleOrScaleShown && rotateShown == o.rotateShown &&
           blurShown == o.blurShown && blurEnabled == o.blurEnabled && sizePressureEnabled == o.sizePressureEnabled &&
           minSizeEnabled == o.minSizeEnabled && jitterEnabled == o.jitterEnabled &&
           minDensityEnabled == o.minDensityEnabled;
}

// ---------------------------------------------------------------------------
// Tip arithmetic

double TipScaleForBrush(const BrushObject& brush)
{
    // 100 makes the percentage formula in SetTipValues return pixels unchanged. For a 64 x 48
    // pattern the scale is 64, so a size of 50 gives 50 * 64 / 100 = 32 pixels. Without an image
    // the scale is 16, the side of the round mask that BuildTipMask then makes.
    if (brush.tipType != kBrushTipPattern) return 100.0;
    const int32_t side = LargerSide(PatternBitmap(brush));
    return side > 0 ? side : 16;
}

void SetTipValues(BrushTip& tip, const BrushObject& brush)
{
    const double s = TipScaleForBrush(brush);
    tip.minSize = static_cast<float>(brush.minSize * s / 100.0);
    tip.size = static_cast<float>(brush.size * s / 100.0);
    // Jitter is a percentage of the scaled size, so tip.size must already be set: a tip of 32
    // pixels with jitter 25 gets 8 pixels.
    tip.sizeJitter = static_cast<float>(brush.sizeJitter * static_cast<double>(tip.size) / 100.0);
    tip.interval = static_cast<float>(brush.interval / 200.0);
    // With density pressure off the tip's minimum is 0, while the brush keeps its own value for
    // when pressure is switched on again.
    tip.minDensity = static_cast<float>((brush.densityPressure ? brush.minDensity : 0) / 100.0);
    tip.density = static_cast<float>(brush.density / 100.0);
    tip.angle = brush.angle;
    tip.angleJitter = brush.angleJitter;
    tip.rotateWithDirection = brush.rotateWithDirection;
    tip.textureScale = brush.textureScale;
    tip.buildUp = brush.buildUp;
    tip.softEdge = brush.softEdge;
}

bool BuildTipMask(BrushTip& tip, const BrushObject& brush)
{
    // The palette's tips never own their texture: it is the pattern
    // object's image, which lives while the brush holds the object.
    tip.texture = nullptr;
    TQBitmap* pattern = PatternBitmap(brush);
    if (brush.tipType == kBrushTipPattern) {
        if (HasPixels(pattern)) return tip.CreateBitmapMask(pattern);
        return tip.CreateRoundMask(16, 0);
    }
    // Reads tip.size, so SetTipValues must have run on the same tip before. A size of 15.2 takes a
    // mask of 16, and the smallest circle size, 0.2, still takes 1.
    const int32_t diameter = static_cast<int32_t>(ceil(static_cast<double>(tip.size)));
    // -1 stands for a hard edge; it keeps that case apart from a soft edge whose position is 0.
    if (!tip.CreateRoundMask(diameter, brush.softEdge ? brush.softEdgePosition : -1)) return false;
    // A tile image without pixels or without a palette is not an error: the tip keeps its round
    // mask and simply has no texture.
    if (brush.tipType == kBrushTipTile && HasPixels(pattern) && pattern->paletteCount > 0) tip.texture = pattern;
    return true;
}

int32_t ComputeBrushSize(double size, int32_t kind, const TQBitmap* pattern)
{
    double pixels = size;
    const int32_t side = LargerSide(pattern);
    // A size of 50 on a pattern whose larger side is 33 is 16.5 pixels, which becomes 17. Without
    // an image the percentage is taken as pixels, unlike in TipScaleForBrush, which falls back to
    // 16.
    if (kind == kBrushTipPattern && side > 0) pixels = size * side / 100.0;
    // The size control holds one decimal place: a product such as 32.0000001
    // from the float conversion is still 32.
    return static_cast<int32_t>(ceil(pixels - 1e-6));
}

void CopyBrushValues(BrushObject& to, const BrushObject& from)
{
    if (&to == &from) return;
    to.minSize = from.minSize;
    to.size = from.size;
    to.sizeJitter = from.sizeJitter;
    to.minDensity = from.minDensity;
    to.density = from.density;
    to.interval = from.interval;
    to.sizePressure = from.sizePressure;
    to.densityPressure = from.densityPressure;
    to.buildUp = from.buildUp;
    to.softEdge = from.softEdge;
    to.softEdgePosition = from.softEdgePosition;
    to.angle = from.angle;
    to.angleJitter = from.angleJitter;
    to.rotateWithDirection = from.rotateWithDirection;
    to.textureScale = from.textureScale;
    to.tipType = from.tipType;
    SetPatternReference(to, from.pattern);
    to.patternId = from.patternId;
    // The cached value is not taken over but reset to -1, as FillBrushFromControls and
    // SharePattern also do when they change a brush.
    to.maxDensityCache = -1;
}

// ---------------------------------------------------------------------------
// Construction

BrushSettings::BrushSettings()
    : currentSlot(0), currentKind(0), lastPatternKind(1), currentTip(100), outlineTip(2), tipForBrush(100),
      tipDirty(true), outlineDirty(true), maskBuilds(0)
{
    // TouchPattern and ReleaseCache tell a free entry by null, so the array must be cleared before
    // either runs.
    for (int32_t i = 0; i < kPatternCacheSize; ++i) cache[i] = nullptr;
    slots[1].size = 32.0f;
    slots[3].size = 32.0f;
    // kinds[k] is always a brush of kind k. ReadBrushParamFile refuses a file that breaks this,
    // and LoadSlot restores it after copying a slot.
    for (int32_t k = 0; k < kBrushKindCount; ++k) kinds[k].tipType = k;
    // Sizes of the pattern kind are percentages, so 100 is the image at its own size.
    kinds[kBrushTipPattern].minSize = 0.0f;
    kinds[kBrushTipPattern].size = 100.0f;
    ApplyKindRanges();
    UpdateControls();
}

BrushSettings::~BrushSettings()
{
    ReleaseCache();
}

// ---------------------------------------------------------------------------
// Controls and brushes

void BrushSettings::StoreKind()
{
    // Only values that have a control are written; the kind's pattern and pattern id stay as
    // SharePattern or LoadKind left them.
    FillBrushFromControls(kinds[currentKind], currentKind);
}

void BrushSettings::FillBrushFromControls(BrushObject& brush, int32_t kind) const
{
    const BrushControls& c = controls;
    brush.minSize = static_cast<float>(c.minSize);
    brush.size = static_cast<float>(c.size);
    brush.sizeJitter = c.sizeJitter;
    brush.minDensity = c.minDensity;
    brush.density = c.density;
    brush.interval = c.interval;
    brush.sizePressure = c.sizePressure;
    brush.densityPressure = c.densityPressure;
    brush.buildUp = c.buildUp;
    brush.softEdge = c.softEdge;
    brush.softEdgePosition = c.blur;
    brush.angle = c.angle;
    // Control 1194 and the rotate box belong to the kind that is current,
    // whatever kind the brush is filled as.
    brush.angleJitter = currentKind == kBrushTipPattern ? c.angleOrScale : 0;
    // A tile brush requested while the pattern kind is current therefore gets texture scale 0 and
    // still carries the pattern kind's angle jitter.
    brush.textureScale = currentKind == kBrushTipTile ? c.angleOrScale : 0;
    brush.rotateWithDirection = currentKind == kBrushTipPattern ? c.rotate : false;
    brush.tipType = kind;
    brush.maxDensityCache = -1;
}

// The ranges in controls must already be those of currentKind, which is why SetKind calls
// ApplyKindRanges first. A stored value outside its range is skipped, and the control keeps what
// it showed before.
void BrushSettings::LoadKind()
{
    const BrushObject& b = kinds[currentKind];
    BrushControls& c = controls;
    // SetMinSize may raise the size, so it comes before the brush's own size. With a minimum of 40
    // and a size of 50, a control at 16 goes to 40 and then to 50.
    SetMinSize(b.minSize);
    const double size = RoundToTenth(b.size);
    if (InRange(size, c.sizeLow, c.sizeHigh)) c.size = size;
    if (InRange(b.sizeJitter, 0, 100)) c.sizeJitter = b.sizeJitter;
    if (InRange(b.minDensity, 0, 100)) {
        c.minDensity = b.minDensity;
        // This raise lasts only when the brush's own density is out of range; otherwise the next
        // step replaces it.
        if (c.density < c.minDensity && c.minDensity >= 1) c.density = c.minDensity;
    }
    if (InRange(b.density, 1, 100)) c.density = b.density;
    if (InRange(b.interval, 1, 400)) c.interval = b.interval;
    c.sizePressure = b.sizePressure;
    c.densityPressure = b.densityPressure;
    c.buildUp = b.buildUp;
    c.softEdge = b.softEdge;
    if (InRange(b.softEdgePosition, 0, 100)) c.blur = b.softEdgePosition;
    if (InRange(b.angle, -180, 180)) c.angle = b.angle;
    if (currentKind == kBrushTipPattern) {
        if (InRange(b.angleJitter, c.angleOrScaleLow, c.angleOrScaleHigh)) c.angleOrScale = b.angleJitter;
        c.rotate = b.rotateWithDirection;
    } else if (currentKind == kBrushTipTile) {
        if (InRange(b.textureScale, c.angleOrScaleLow, c.angleOrScaleHigh)) c.angleOrScale = b.textureScale;
    }
    c.minDensityEnabled = c.densityPressure;
    UpdateControls();
    if (currentKind == kBrushTipPattern || currentKind == kBrushTipTile) {
        // A slot brings its own pattern with it, so the pattern just loaded is handed to the other
        // kind as well. Without this, switching between pattern and tile would bring back an older
        // image.
        BrushObject& other = kinds[currentKind == kBrushTipPattern ? kBrushTipTile : kBrushTipPattern];
        SetPatternReference(other, kinds[currentKind].pattern);
        other.patternId = kinds[currentKind].patternId;
        other.maxDensityCache = -1;
    }
    tipDirty = true;
}

void BrushSettings::ApplyKindRanges()
{
    BrushControls& c = controls;
    const bool pattern = currentKind == kBrushTipPattern;
    const bool tile = currentKind == kBrushTipTile;
    c.sizeLow = pattern ? 1.0 : 0.2;
    c.sizeHigh = pattern ? 200.0 : 100.0;
    c.minSizeHigh = pattern ? 200.0 : 100.0;
    // The controls keep their value inside a new range, as the track bars do.
    if (c.size < c.sizeLow) c.size = c.sizeLow;
    // Going from the pattern kind at 150 to the circle leaves 100; going from the circle at 0.5 to
    // the pattern kind leaves 1.0. LoadKind then replaces the clamped value if the kind's stored
    // size is in range.
    if (c.size > c.sizeHigh) c.size = c.sizeHigh;
    if (c.minSize > c.minSizeHigh) c.minSize = c.minSizeHigh;
    c.angleShown = pattern || tile;
    c.angleOrScaleShown = pattern || tile;
    c.rotateShown = pattern;
    // The circle has no branch: the shared control is hidden for it and keeps the range and label
    // it had last.
    if (pattern) {
        c.angleOrScaleLow = 0;
        c.angleOrScaleHigh = 180;
        c.angleOrScaleLabel = kAngleJitterLabel;
    } else if (tile) {
        c.angleOrScaleLow = -100;
        c.angleOrScaleHigh = 100;
        c.angleOrScaleLabel = kScaleLabel;
    }
    // The control changes meaning with the kind, so its old value may not fit: a tile scale of -50
    // becomes 0 under the pattern kind, and an angle jitter of 150 becomes 100 under the tile
    // kind.
    if (c.angleOrScale < c.angleOrScaleLow) c.angleOrScale = c.angleOrScaleLow;
    if (c.angleOrScale > c.angleOrScaleHigh) c.angleOrScale = c.angleOrScaleHigh;
}

// The controls are overwritten without being saved. A caller that wants to keep the values of the
// kind being left calls StoreKind first, as OnKindButton and SetPattern do.
void BrushSettings::SetKind(int32_t kind)
{
    if (kind < 0 || kind >= kBrushKindCount) return;
    currentKind = kind;
    if (kind == kBrushTipPattern || kind == kBrushTipTile) lastPatternKind = kind;
    controls.kindButton = kind - 1;
    ApplyKindRanges();
    LoadKind();
}

void BrushSettings::StoreSlot()
{
    // The controls are the newest values, so they go into the kind brush first and the slot is
    // copied from there.
    StoreKind();
    CopyBrushValues(slots[currentSlot], kinds[currentKind]);
}

void BrushSettings::LoadSlot()
{
    const BrushObject& slot = slots[currentSlot];
    int32_t kind = slot.tipType;
    // A slot with an unknown kind is opened as a circle. CopyBrushValues brings the unknown kind
    // along, so tipType is set again after the copy.
    if (kind < 0 || kind >= kBrushKindCount) kind = kBrushTipRound;
    // The slot's values replace what was remembered for this kind, so the kind brush always
    // reflects the last slot or controls used with it.
    CopyBrushValues(kinds[kind], slot);
    kinds[kind].tipType = kind;
    controls.slotButton = currentSlot;
    SetKind(kind);
}

void BrushSettings::LoadBrush(const BrushObject& brush)
{
    // The controls are not stored first: whatever they held for the current slot gives way to the
    // given brush.
    CopyBrushValues(slots[currentSlot], brush);
    LoadSlot();
}

void BrushSettings::SwitchSlot(bool brushAndEraser)
{
    StoreSlot();
    // The slot number works as two bits: bit 1 chooses brush or eraser, bit 0 which of the two.
    // From slot 1, ^ 2 gives 3 and ^ 1 gives 0.
    currentSlot = brushAndEraser ? (currentSlot ^ 2) : (currentSlot ^ 1);
    LoadSlot();
}

void BrushSettings::SharePattern(TQBitmapObject* pattern)
{
    const uint32_t id = PatternId(pattern);
    // The loop relies on the pattern and tile kinds having neighbouring numbers. A null pattern
    // clears both kinds and gives them id 0.
    for (int32_t k = kBrushTipPattern; k <= kBrushTipTile; ++k) {
        SetPatternReference(kinds[k], pattern);
        kinds[k].patternId = id;
        kinds[k].maxDensityCache = -1;
    }
}

void BrushSettings::SetPattern(TQBitmapObject* pattern)
{
    // Sharing comes before any change of kind, so that LoadKind already finds the new pattern in
    // the kind brush.
    SharePattern(pattern);
    if (currentKind == kBrushTipPattern || currentKind == kBrushTipTile) {
        tipDirty = true;
        return;
    }
    // The circle's values are saved before SetKind fills the controls from the last pattern kind.
    StoreKind();
    SetKind(lastPatternKind);
}

void BrushSettings::SetSize(double size)
{
    // Rounding comes before the check, so 100.04 is accepted as 100.0 for a circle. A size outside
    // the range is ignored, not clamped.
    size = RoundToTenth(size);
    if (!InRange(size, controls.sizeLow, controls.sizeHigh)) return;
    controls.size = size;
    tipDirty = true;
}

void BrushSettings::SetMinSize(double size)
{
    size = RoundToTenth(size);
    if (!InRange(size, 0.0, controls.minSizeHigh)) return;
    controls.minSize = size;
    // Only the size affects the mask, so tipDirty is set through SetSize alone; a new minimum
    // reaches the tip through SetTipValues on the next GetBrush.
    if (size > controls.size) SetSize(size);
}

void BrushSettings::OnSizeChanged()
{
    // The control moved last wins: lowering the size to 10 under a minimum of 20 pulls the minimum
    // down to 10, while OnMinSizeChanged raises the size instead.
    if (controls.minSize > controls.size) SetMinSize(controls.size);
    tipDirty = true;
}

void BrushSettings::OnMinSizeChanged()
{
    if (controls.minSize > controls.size && InRange(controls.minSize, controls.sizeLow, controls.sizeHigh)) {
        controls.size = controls.minSize;
        tipDirty = true;
    }
}

void BrushSettings::OnDensityChanged()
{
    if (controls.density < controls.minDensity) controls.minDensity = controls.density;
    tipDirty = true;
}

void BrushSettings::OnMinDensityChanged()
{
    // Density starts at 1 but its minimum at 0, so the value is checked against the density's own
    // range before it is taken over.
    if (controls.minDensity > controls.density && InRange(controls.minDensity, 1, 100)) {
        controls.density = controls.minDensity;
        tipDirty = true;
    }
}

void BrushSettings::OnDensityPressureChanged()
{
    controls.minDensityEnabled = controls.densityPressure;
}

void BrushSettings::OnSoftEdgeChanged()
{
    UpdateControls();
    tipDirty = true;
}

void BrushSettings::OnSlotButton(int32_t slot)
{
    if (slot < 0 || slot >= kBrushSlotCount || slot == currentSlot) return;
    // Must run before currentSlot changes, or the controls would be written over the slot about to
    // be opened.
    StoreSlot();
    currentSlot = slot;
    LoadSlot();
}

void BrushSettings::OnKindButton(int32_t button)
{
    // Buttons count from -1 for no button pressed, so -1, 0 and 1 become the circle, pattern and
    // tile kinds.
    const int32_t kind = button + 1;
    if (kind < 0 || kind >= kBrushKindCount || kind == currentKind) return;
    StoreKind();
    SetKind(kind);
}

void BrushSettings::UpdateControls()
{
    BrushControls& c = controls;
    // A hard circle always paints at its full size: its size-dependent
    // controls have nothing to do.
    const bool live = c.softEdge || currentKind != kBrushTipRound;
    c.sizePressureEnabled = live;
    c.minSizeEnabled = live;
    c.jitterEnabled = live;
    c.blurShown = currentKind != kBrushTipPattern;
    c.blurEnabled = c.softEdge;
}

// ---------------------------------------------------------------------------
// Brushes and tips for the program

BrushTip* BrushSettings::GetBrush(BrushObject* out, int32_t kind)
{
    BrushObject scratch;
    // The brush is filled even when the caller wants only the tip, since the tip is computed from
    // it.
    BrushObject& brush = out ? *out : scratch;
    const int32_t asKind = kind >= 0 && kind < kBrushKindCount ? kind : currentKind;
    FillBrushFromControls(brush, asKind);
    TQBitmapObject* pattern = asKind == kBrushTipRound ? nullptr : kinds[asKind].pattern;
    SetPatternReference(brush, pattern);
    brush.patternId = PatternId(pattern);
    // Any valid kind, even the current one, is answered with a freshly built tipForBrush and
    // touches neither the pattern cache nor currentTip. Only a value outside the kinds, such as
    // -1, goes on to the current tip.
    if (kind >= 0 && kind < kBrushKindCount) return GetTipForBrush(brush);

    if (brush.pattern) TouchPattern(brush.pattern);
    SetTipValues(currentTip, brush);
    MaskShape shape;
    shape.kind = brush.tipType;
    // The pattern kind's mask comes from its image and not from a diameter, so 0 stands in for it.
    shape.diameter = brush.tipType == kBrushTipPattern ? 0 : static_cast<int32_t>(ceil(currentTip.size));
    shape.soft = brush.softEdge;
    shape.blur = brush.softEdgePosition;
    shape.pattern = PatternBitmap(brush);
    // The pattern is compared by address, so the shape alone does not show changed pixels. A mask
    // side of 0 means the tip has no mask yet, whatever the other two tests say.
    if (tipDirty || !(shape == builtShape_) || currentTip.maskSide == 0) {
        if (!BuildTipMask(currentTip, brush)) {
            // The empty shape has kind -1 and matches no real brush, so the next request tries the
            // build again.
            builtShape_ = MaskShape();
            return nullptr;
        }
        builtShape_ = shape;
        tipDirty = false;
        ++maskBuilds;
    }
    return &currentTip;
}

BrushTip* BrushSettings::GetTipForBrush(const BrushObject& brush)
{
    // The values come first because BuildTipMask takes its diameter from tip.size. All calls share
    // one tip, so an earlier result changes with the next call.
    SetTipValues(tipForBrush, brush);
    if (!BuildTipMask(tipForBrush, brush)) return nullptr;
    return &tipForBrush;
}

BrushTip* BrushSettings::GetOutlineTip()
{
    if (outlineDirty) {
        outlineTip.minSize = 0.0f;
        outlineTip.size = 2.0f;
        outlineTip.sizeJitter = 0.0f;
        outlineTip.interval = 0.1f;
        outlineTip.minDensity = 0.0f;
        // The density is taken from the control when the tip is built and then stays fixed until
        // outlineDirty is set again.
        outlineTip.density = static_cast<float>(controls.density / 100.0);
        outlineTip.buildUp = false;
        outlineTip.softEdge = true;
        // On failure outlineDirty stays true, so the next call tries again.
        if (!outlineTip.CreateRoundMask(2, 0)) return nullptr;
        outlineDirty = false;
    }
    return &outlineTip;
}

int32_t BrushSettings::GetBrushSize() const
{
    // Uses the live size control rather than the stored kind brush, so the answer is right even
    // before StoreKind has run.
    const TQBitmap* pattern = currentKind == kBrushTipPattern ? PatternBitmap(kinds[currentKind]) : nullptr;
    return ComputeBrushSize(controls.size, currentKind, pattern);
}

// ---------------------------------------------------------------------------
// Pattern cache

void BrushSettings::TouchPattern(TQBitmapObject* pattern)
{
    if (!pattern) return;
    int32_t found = -1;
    for (int32_t i = 0; i < kPatternCacheSize; ++i) {
        if (cache[i] == pattern) {
            found = i;
            break;
        }
    }
    if (found == 0) return;
    if (found > 0) {
        // Entries ahead of the found one move back by one: a pattern at 3 goes to 0, and 0 to 2
        // become 1 to 3. No reference counts change, as the same objects stay in the cache.
        for (int32_t i = found; i > 0; --i) cache[i] = cache[i - 1];
        cache[0] = pattern;
        return;
    }
    TQBitmapObject* last = cache[kPatternCacheSize - 1];
    if (last) {
        // Out of the eight most recent: its pixels stay compressed until a
        // brush needs them again.
        if (last->bitmap) last->bitmap->Compress();
        last->Release();
    }
    // Runs from the end so that each entry is copied before it is overwritten. The last entry has
    // already given up its reference.
    for (int32_t i = kPatternCacheSize - 1; i > 0; --i) cache[i] = cache[i - 1];
    // Each filled entry holds one reference of its own, matched by the Release on leaving the
    // cache or in ReleaseCache.
    pattern->Acquire();
    cache[0] = pattern;
}

void BrushSettings::ReleaseCache()
{
    for (int32_t i = 0; i < kPatternCacheSize; ++i) {
        TQBitmapObject* entry = cache[i];
        // The entry is cleared before its reference is dropped, so the cache never shows a
        // released object and a second call, such as the destructor's, finds nothing to do.
        cache[i] = nullptr;
        if (entry) entry->Release();
    }
}

// ---------------------------------------------------------------------------
// Stored form

void BrushSettings::MakeContent(BrushParamContent* out)
{
    // Saves the controls into the kind and slot brushes first; without it the content would miss
    // changes made since the last switch.
    StoreSlot();
    out->slot = currentSlot;
    for (int32_t i = 0; i < kBrushSlotCount; ++i) out->slots[i] = slots[i];
    out->kind = currentKind;
    for (int32_t k = 0; k < kBrushKindCount; ++k) out->kinds[k] = kinds[k];
    out->lastPatternKind = lastPatternKind;
}

// The slot and kind numbers are used as indices without a check, so the content must already be in
// range, as ReadBrushParamFile ensures.
void BrushSettings::ApplyContent(const BrushParamContent& content)
{
    for (int32_t i = 0; i < kBrushSlotCount; ++i) slots[i] = content.slots[i];
    for (int32_t k = 0; k < kBrushKindCount; ++k) kinds[k] = content.kinds[k];
    // The pattern and tile kinds share one pattern: the pattern kind's.
    SetPatternReference(kinds[kBrushTipTile], kinds[kBrushTipPattern].pattern);
    kinds[kBrushTipTile].patternId = kinds[kBrushTipPattern].patternId;
    currentKind = content.kind;
    lastPatternKind = content.lastPatternKind;
    currentSlot = content.slot;
    // LoadSlot makes the slot's own kind current, so content.kind holds only until here;
    // lastPatternKind also follows if that kind is pattern or tile. The controls are deliberately
    // not stored before this, since they still show the state being replaced.
    LoadSlot();
}

bool ReadBrushParamFile(TQFile* file, BrushParamContent* out)
{
    if (!file || !out) return false;
    uint32_t version = 0;
    if (!CheckSettingsFileHeader(file, kBrushParamFileTag, 0, kBrushParamFileVersion, &version)) return false;
    // Everything is read into a local content and copied to out only after the last check, so a
    // failure at any point leaves the caller's content untouched.
    BrushParamContent read;
    read.slot = file->ReadInt32(-1);
    // The status is checked along with the range, so a short file is refused whatever value the
    // read returned.
    if (!file->GetReadStatus() || !InRange(read.slot, 0, kBrushSlotCount - 1)) return false;
    for (int32_t i = 0; i < kBrushSlotCount; ++i) {
        if (!read.slots[i].Read(file, static_cast<int32_t>(version))) return false;
    }
    read.kind = file->ReadInt32(-1);
    if (!file->GetReadStatus() || !InRange(read.kind, 0, kBrushKindCount - 1)) return false;
    for (int32_t k = 0; k < kBrushKindCount; ++k) {
        if (!read.kinds[k].Read(file, static_cast<int32_t>(version))) return false;
        // Each kind keeps the settings of its own kind.
        if (read.kinds[k].tipType != k) return false;
    }
    read.lastPatternKind = file->ReadInt32(-1);
    if (!file->GetReadStatus() || !InRange(read.lastPatternKind, 1, 2)) return false;
    // Nothing may follow: a brush list with the same header that happened
    // to parse this far is still not a settings file.
    uint8_t extra = 0;
    // A file of the right length has no byte left here, so reading even one means it is refused.
    if (file->ReadBytes(&extra, 1) != 0) return false;

    out->slot = read.slot;
    for (int32_t i = 0; i < kBrushSlotCount; ++i) out->slots[i] = read.slots[i];
    out->kind = read.kind;
    for (int32_t k = 0; k < kBrushKindCount; ++k) out->kinds[k] = read.kinds[k];
    out->lastPatternKind = read.lastPatternKind;
    return true;
}

bool WriteBrushParamFile(TQFile* file, const BrushParamContent& content)
{
    // The order of writes must match ReadBrushParamFile exactly, as the records carry no markers
    // between them here. A failure returns at once and leaves what was already written in the
    // file.
    if (!file) return false;
    if (!WriteSettingsFileHeader(file, kBrushParamFileTag, kBrushParamFileVersion)) return false;
    if (!file->WriteInt32(content.slot)) return false;
    for (int32_t i = 0; i < kBrushSlotCount; ++i) {
        // Write is called on a copy, so the content passed in stays unchanged.
        BrushObject copy = content.slots[i];
        if (!copy.Write(file, true, true)) return false;
    }
    if (!file->WriteInt32(content.kind)) return false;
    for (int32_t k = 0; k < kBrushKindCount; ++k) {
        BrushObject copy = content.kinds[k];
        if (!copy.Write(file, true, true)) return false;
    }
    return file->WriteInt32(content.lastPatternKind);
}
