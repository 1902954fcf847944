// The brush settings palette without its window: the tip arithmetic, the
// kinds and slots, the coupled controls, the pattern cache, the tips a
// stroke copies, and BrushParam.dat with its refusals (a brush list file
// carries the same header).
#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "palettes/BrushSettings.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQBitmapObject.h"
#include "tests/document/BrushRecordTestSupport.h"

using brushtest::Bytes;

namespace {

// A pattern object over a grey image of the size (one reference held by
// the holder).
struct Pattern {
    explicit Pattern(int32_t width, int32_t height, uint8_t grey = 0)
    {
        object = new TQBitmapObject("pattern");
        object->bitmap = brushtest::MakeGreyBitmap(width, height, [grey](int32_t, int32_t) { return grey; });
        object->checksum = object->bitmap->GetCrc32();
        object->Acquire();
    }
    ~Pattern() { object->Release(); }
    TQBitmapObject* object;
};

Bytes Written(BrushSettings& settings)
{
    BrushParamContent content;
    settings.MakeContent(&content);
    TQMemoryFile file;
    file.Create(4096, false);
    EXPECT_TRUE(WriteBrushParamFile(&file, content));
    return brushtest::ContentOf(file);
}

bool ReadInto(const Bytes& bytes, BrushParamContent* content)
{
    std::unique_ptr<TQMemoryFile> file = brushtest::ReadFileOver(bytes);
    return ReadBrushParamFile(file.get(), content);
}

void PutI32At(Bytes& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

} // namespace

// ---------------------------------------------------------------------------
// Tips

TEST(BrushTipArithmetic, ValuesFromABrush)
{
    BrushObject brush;
    brush.size = 30.0f;
    brush.minSize = 6.0f;
    brush.sizeJitter = 50;
    brush.interval = 400;
    brush.density = 80;
    brush.minDensity = 25;
    BrushTip tip;
    SetTipValues(tip, brush);
    EXPECT_FLOAT_EQ(30.0f, tip.size);
    EXPECT_FLOAT_EQ(6.0f, tip.minSize);
    EXPECT_FLOAT_EQ(15.0f, tip.sizeJitter);
    EXPECT_FLOAT_EQ(2.0f, tip.interval);
    EXPECT_FLOAT_EQ(0.8f, tip.density);
    EXPECT_FLOAT_EQ(0.25f, tip.minDensity);
    brush.interval = 1;
    brush.densityPressure = false;
    SetTipValues(tip, brush);
    EXPECT_FLOAT_EQ(0.005f, tip.interval);
    EXPECT_FLOAT_EQ(0.0f, tip.minDensity);
    brush.interval = 20;
    SetTipValues(tip, brush);
    EXPECT_FLOAT_EQ(0.1f, tip.interval);

    // Pattern kind: percentages of the larger side (64 of 64 x 40).
    Pattern pattern(64, 40);
    brush.tipType = kBrushTipPattern;
    brush.size = 50.0f;
    brush.minSize = 25.0f;
    brush.pattern = pattern.object;
    pattern.object->Acquire();
    SetTipValues(tip, brush);
    EXPECT_FLOAT_EQ(32.0f, tip.size);
    EXPECT_FLOAT_EQ(16.0f, tip.minSize);
    ASSERT_TRUE(BuildTipMask(tip, brush));
    EXPECT_TRUE(tip.maskFromPattern);
    EXPECT_EQ(32, ComputeBrushSize(50.0, kBrushTipPattern, pattern.object->bitmap));
    // Without a pattern image: 16 pixels stand for 100 %, and a round mask.
    BrushObject bare;
    bare.tipType = kBrushTipPattern;
    bare.size = 50.0f;
    SetTipValues(tip, bare);
    EXPECT_FLOAT_EQ(8.0f, tip.size);
    ASSERT_TRUE(BuildTipMask(tip, bare));
    EXPECT_FALSE(tip.maskFromPattern);

    // The round mask's diameter is the size taken up to the next whole
    // number: 10.2 gives the mask of 11 (soft edge off: no rim).
    BrushObject round;
    round.size = 10.2f;
    round.softEdge = false;
    SetTipValues(tip, round);
    ASSERT_TRUE(BuildTipMask(tip, round));
    EXPECT_EQ(11, tip.maskSide);
    EXPECT_EQ(11, ComputeBrushSize(10.2, kBrushTipRound, nullptr));
    EXPECT_EQ(16, ComputeBrushSize(16.0, kBrushTipRound, nullptr));
    // The tile kind takes its pattern as texture.
    BrushObject tile;
    tile.tipType = kBrushTipTile;
    tile.pattern = pattern.object;
    pattern.object->Acquire();
    SetTipValues(tip, tile);
    ASSERT_TRUE(BuildTipMask(tip, tile));
    EXPECT_EQ(pattern.object->bitmap, tip.texture);
}

TEST(BrushSettingsTips, ACopyTakenByAStrokeStaysWhenThePaletteRebuilds)
{
    BrushSettings settings;
    BrushObject brush;
    BrushTip* tip = settings.GetBrush(&brush, -1);
    ASSERT_NE(nullptr, tip);
    BrushTip stroke;
    ASSERT_TRUE(stroke.CopyFrom(*tip));
    const int32_t side = stroke.maskSide;
    const std::vector<uint16_t> mask(stroke.mask, stroke.mask + side * side);
    // The user makes the brush larger while the stroke runs.
    settings.controls.size = 60.0;
    settings.OnSizeChanged();
    BrushTip* again = settings.GetBrush(nullptr, -1);
    ASSERT_EQ(tip, again);
    EXPECT_NE(side, again->maskSide);
    EXPECT_FLOAT_EQ(16.0f, stroke.size);
    ASSERT_EQ(side, stroke.maskSide);
    EXPECT_TRUE(std::equal(mask.begin(), mask.end(), stroke.mask));
}

TEST(BrushSettingsTips, TheMaskIsRebuiltOnlyWhenItsShapeChanges)
{
    BrushSettings settings;
    ASSERT_NE(nullptr, settings.GetBrush(nullptr, -1));
    const int32_t builds = settings.maskBuilds;
    // Density and interval change values only.
    settings.controls.density = 40;
    settings.controls.interval = 100;
    BrushTip* tip = settings.GetBrush(nullptr, -1);
    EXPECT_EQ(builds, settings.maskBuilds);
    EXPECT_FLOAT_EQ(0.4f, tip->density);
    EXPECT_FLOAT_EQ(0.5f, tip->interval);
    // The blur position shapes the soft mask, even without the dirty flag.
    settings.controls.blur = 50;
    settings.GetBrush(nullptr, -1);
    EXPECT_EQ(builds + 1, settings.maskBuilds);
    // An explicit kind answers the tip for brush and leaves the current tip.
    BrushObject asPattern;
    BrushTip* other = settings.GetBrush(&asPattern, kBrushTipTile);
    EXPECT_EQ(&settings.tipForBrush, other);
    EXPECT_EQ(kBrushTipTile, asPattern.tipType);
    EXPECT_EQ(builds + 1, settings.maskBuilds);
    // The outline tip: 2 pixels, the density of the control, made once.
    BrushTip* outline = settings.GetOutlineTip();
    ASSERT_NE(nullptr, outline);
    EXPECT_FLOAT_EQ(2.0f, outline->size);
    EXPECT_FLOAT_EQ(0.4f, outline->density);
    EXPECT_FALSE(outline->buildUp);
    settings.controls.density = 100;
    EXPECT_FLOAT_EQ(0.4f, settings.GetOutlineTip()->density);
}

// ---------------------------------------------------------------------------
// Kinds, slots, patterns

TEST(BrushSettingsSlots, FirstStartDefaults)
{
    BrushSettings settings;
    settings.LoadSlot();
    const BrushControls& c = settings.controls;
    EXPECT_EQ(0, settings.currentSlot);
    EXPECT_EQ(kBrushTipRound, settings.currentKind);
    EXPECT_EQ(16.0, c.size);
    EXPECT_EQ(100, c.density);
    EXPECT_EQ(20, c.interval);
    EXPECT_TRUE(c.sizePressure && c.densityPressure && c.buildUp && c.softEdge);
    EXPECT_FALSE(c.angleShown);
    EXPECT_FALSE(c.angleOrScaleShown);
    EXPECT_EQ(-1, c.kindButton);
    EXPECT_EQ(32.0f, settings.slots[1].size);
    EXPECT_EQ(32.0f, settings.slots[3].size);
    EXPECT_EQ(16, settings.GetBrushSize());
}

TEST(BrushSettingsSlots, SwitchingSlots)
{
    BrushSettings settings;
    settings.LoadSlot();
    settings.controls.size = 5.0;  // brush 1 gets its own size
    struct Step {
        bool brushAndEraser;
        int32_t slot;
        double size;
    };
    // 0 -> 1 (within brushes), 1 -> 3 (brush and eraser), 3 -> 1, 1 -> 0,
    // 0 -> 2, 2 -> 3.
    const Step steps[] = {{false, 1, 32.0}, {true, 3, 32.0}, {true, 1, 32.0},
                          {false, 0, 5.0},  {true, 2, 16.0}, {false, 3, 32.0}};
    for (const Step& s : steps) {
        settings.SwitchSlot(s.brushAndEraser);
        EXPECT_EQ(s.slot, settings.currentSlot);
        EXPECT_EQ(s.slot, settings.controls.slotButton);
        EXPECT_EQ(s.size, settings.controls.size) << s.slot;
    }
    // A slot button: the same store and load.
    settings.controls.size = 77.0;
    settings.OnSlotButton(0);
    EXPECT_EQ(5.0, settings.controls.size);
    settings.OnSlotButton(3);
    EXPECT_EQ(77.0, settings.controls.size);
}

TEST(BrushSettingsSlots, KindsKeepTheirOwnSettings)
{
    BrushSettings settings;
    settings.LoadSlot();
    settings.controls.size = 12.5;
    settings.controls.minSize = 3.0;
    settings.OnKindButton(0);  // pattern
    EXPECT_EQ(kBrushTipPattern, settings.currentKind);
    EXPECT_EQ(100.0, settings.controls.size);
    EXPECT_EQ(0.0, settings.controls.minSize);
    EXPECT_EQ(200.0, settings.controls.sizeHigh);
    EXPECT_TRUE(settings.controls.rotateShown);
    EXPECT_FALSE(settings.controls.blurShown);
    EXPECT_STREQ("角度揺らぎ", settings.controls.angleOrScaleLabel);
    EXPECT_EQ(180, settings.controls.angleOrScaleHigh);
    settings.controls.angleOrScale = 90;
    settings.OnKindButton(1);  // tile
    EXPECT_STREQ("スケール", settings.controls.angleOrScaleLabel);
    EXPECT_EQ(-100, settings.controls.angleOrScaleLow);
    EXPECT_FALSE(settings.controls.rotateShown);
    EXPECT_TRUE(settings.controls.blurShown);
    EXPECT_EQ(0, settings.kinds[kBrushTipPattern].textureScale);
    EXPECT_EQ(90, settings.kinds[kBrushTipPattern].angleJitter);
    settings.OnKindButton(-1);  // back to the circle
    EXPECT_EQ(12.5, settings.controls.size);
    EXPECT_EQ(3.0, settings.controls.minSize);
    EXPECT_EQ(100.0, settings.controls.sizeHigh);
    EXPECT_EQ(2, settings.lastPatternKind);
}

TEST(BrushSettingsSlots, PickingAPatternFromTheCircleKind)
{
    BrushSettings settings;
    settings.LoadSlot();
    settings.controls.size = 7.0;
    Pattern pattern(20, 10);
    settings.SetPattern(pattern.object);
    EXPECT_EQ(kBrushTipPattern, settings.currentKind);
    EXPECT_EQ(0, settings.controls.kindButton);
    EXPECT_EQ(pattern.object, settings.kinds[kBrushTipPattern].pattern);
    EXPECT_EQ(pattern.object, settings.kinds[kBrushTipTile].pattern);
    EXPECT_EQ(pattern.object->checksum, settings.kinds[kBrushTipTile].patternId);
    // 100 % of 20 pixels.
    EXPECT_EQ(20, settings.GetBrushSize());
    settings.OnKindButton(-1);
    EXPECT_EQ(7.0, settings.controls.size);
    // From the pattern kind a new pattern changes no kind.
    settings.OnKindButton(1);
    Pattern second(8, 8);
    settings.SetPattern(second.object);
    EXPECT_EQ(kBrushTipTile, settings.currentKind);
    EXPECT_EQ(second.object, settings.kinds[kBrushTipPattern].pattern);
}

TEST(BrushSettingsControls, CoupledValuesAndEnabledControls)
{
    BrushSettings settings;
    settings.LoadSlot();
    BrushControls& c = settings.controls;
    c.minSize = 10.0;
    settings.OnMinSizeChanged();
    c.size = 4.0;
    settings.OnSizeChanged();
    EXPECT_EQ(4.0, c.minSize);  // lowering the size lowers the minimum
    c.minSize = 30.0;
    settings.OnMinSizeChanged();
    EXPECT_EQ(30.0, c.size);    // raising the minimum raises the size
    c.density = 50;
    c.minDensity = 70;
    settings.OnMinDensityChanged();
    EXPECT_EQ(70, c.density);
    c.density = 20;
    settings.OnDensityChanged();
    EXPECT_EQ(20, c.minDensity);
    c.densityPressure = false;
    settings.OnDensityPressureChanged();
    EXPECT_FALSE(c.minDensityEnabled);
    // A hard circle: the size-dependent controls are off ...
    c.softEdge = false;
    settings.OnSoftEdgeChanged();
    EXPECT_FALSE(c.sizePressureEnabled);
    EXPECT_FALSE(c.minSizeEnabled);
    EXPECT_FALSE(c.jitterEnabled);
    EXPECT_FALSE(c.blurEnabled);
    // ... and on for the pattern and tile kinds whatever the soft edge says.
    settings.OnKindButton(1);
    c.softEdge = false;
    settings.OnSoftEdgeChanged();
    EXPECT_TRUE(c.sizePressureEnabled);
    EXPECT_TRUE(c.minSizeEnabled);
    EXPECT_TRUE(c.jitterEnabled);
    // Values outside a control's range are not taken.
    const double before = c.size;
    settings.SetSize(150.0);
    EXPECT_EQ(before, c.size);
    settings.SetSize(0.1);
    EXPECT_EQ(before, c.size);
}

TEST(BrushSettingsCache, TheNinthPatternCompressesTheFirst)
{
    BrushSettings settings;
    std::vector<std::unique_ptr<Pattern>> patterns;
    for (int32_t i = 0; i < 9; ++i) patterns.emplace_back(new Pattern(4 + i, 4));
    for (int32_t i = 0; i < 8; ++i) settings.TouchPattern(patterns[i]->object);
    EXPECT_EQ(patterns[7]->object, settings.cache[0]);
    EXPECT_EQ(patterns[0]->object, settings.cache[7]);
    EXPECT_NE(nullptr, patterns[0]->object->bitmap->pixels);
    // Used again: to the front, nothing compressed.
    settings.TouchPattern(patterns[3]->object);
    EXPECT_EQ(patterns[3]->object, settings.cache[0]);
    EXPECT_EQ(patterns[7]->object, settings.cache[1]);
    EXPECT_EQ(patterns[4]->object, settings.cache[4]);
    EXPECT_EQ(patterns[2]->object, settings.cache[5]);
    settings.TouchPattern(patterns[8]->object);
    EXPECT_EQ(patterns[8]->object, settings.cache[0]);
    EXPECT_EQ(patterns[1]->object, settings.cache[7]);
    EXPECT_EQ(nullptr, patterns[0]->object->bitmap->pixels);
    EXPECT_NE(nullptr, patterns[0]->object->bitmap->compressed);
    EXPECT_EQ(1, patterns[0]->object->GetRefCount());  // the cache let go
    EXPECT_EQ(2, patterns[8]->object->GetRefCount());
    // The current pattern kind passes through the cache.
    settings.SetPattern(patterns[0]->object);
    ASSERT_NE(nullptr, settings.GetBrush(nullptr, -1));
    EXPECT_EQ(patterns[0]->object, settings.cache[0]);
    settings.ReleaseCache();
}

// ---------------------------------------------------------------------------
// BrushParam.dat

TEST(BrushParamFile, RoundTrip)
{
    Pattern pattern(12, 9, 40);
    BrushParamContent read;
    Bytes bytes;
    {
        BrushSettings settings;
        settings.LoadSlot();
        settings.SetPattern(pattern.object);
        settings.controls.size = 150.0;
        settings.controls.angleOrScale = 45;
        settings.SwitchSlot(true);  // the pattern brush stays in slot 0
        settings.controls.size = 3.5;
        bytes = Written(settings);
    }
    ASSERT_TRUE(ReadInto(bytes, &read));
    EXPECT_EQ(2, read.slot);
    BrushSettings restored;
    restored.ApplyContent(read);
    EXPECT_EQ(2, restored.currentSlot);
    EXPECT_EQ(3.5, restored.controls.size);
    EXPECT_EQ(kBrushTipPattern, restored.slots[0].tipType);
    EXPECT_EQ(150.0f, restored.slots[0].size);
    EXPECT_EQ(45, restored.slots[0].angleJitter);
    ASSERT_NE(nullptr, restored.slots[0].pattern);
    EXPECT_EQ(12, restored.slots[0].pattern->bitmap->width);
    // The tile kind shares the pattern kind's pattern again.
    EXPECT_EQ(restored.kinds[kBrushTipPattern].pattern, restored.kinds[kBrushTipTile].pattern);
    restored.OnSlotButton(0);
    EXPECT_EQ(kBrushTipPattern, restored.currentKind);
    EXPECT_EQ(150.0, restored.controls.size);
}

TEST(BrushParamFile, RefusalTable)
{
    BrushSettings settings;
    settings.LoadSlot();
    const Bytes good = Written(settings);
    BrushParamContent probe;
    ASSERT_TRUE(ReadInto(good, &probe));
    // Where the words lie: slot at 12; the kind after the four slot
    // records; the last pattern kind is the last word.
    size_t kindAt = 16;
    {
        std::unique_ptr<TQMemoryFile> file = brushtest::ReadFileOver(good);
        file->Seek(16, kTQSeekSet);
        BrushObject scratch;
        for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(scratch.Read(file.get(), 14));
        kindAt = static_cast<size_t>(file->Tell());
    }
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    const Case cases[] = {
        {"version 15", 8, 15},
        {"slot 4", 12, 4},
        {"slot -1", 12, -1},
        {"kind 3", kindAt, 3},
        {"last pattern kind 0", good.size() - 4, 0},
        {"last pattern kind 3", good.size() - 4, 3},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        PutI32At(bad, c.at, c.value);
        BrushParamContent out;
        out.slot = 3;
        EXPECT_FALSE(ReadInto(bad, &out)) << c.what;
        EXPECT_EQ(3, out.slot) << c.what;
        EXPECT_EQ(16.0f, out.slots[0].size) << c.what;
    }
    Bytes longer = good;
    longer.push_back(0);
    EXPECT_FALSE(ReadInto(longer, &probe));
    Bytes shorter(good.begin(), good.end() - 1);
    EXPECT_FALSE(ReadInto(shorter, &probe));
    // Older versions are read.
    Bytes older = good;
    PutI32At(older, 8, 14);
    EXPECT_TRUE(ReadInto(older, &probe));
}

// BrushList.dat has the same tag and version: one copied over the settings
// file is refused, and nothing of it is kept.
TEST(BrushParamFile, ABrushListCopiedOverItIsRefusedWhole)
{
    for (int32_t tabs = 1; tabs <= 3; ++tabs) {
        Bytes list;
        brushtest::PutU32(list, 0x32615154u);  // "TQa2"
        brushtest::PutU32(list, kBrushParamFileTag);
        brushtest::PutU32(list, 14);
        brushtest::PutI32(list, tabs);
        for (int32_t t = 0; t < tabs; ++t) {
            const std::string name = "円形";
            brushtest::PutI32(list, static_cast<int32_t>(name.size()));
            list.insert(list.end(), name.begin(), name.end());
            brushtest::PutI32(list, 12);
            for (int32_t b = 0; b < 12; ++b) {
                BrushObject brush;
                brush.size = static_cast<float>(b + 1);
                TQMemoryFile record;
                record.Create(1024, false);
                ASSERT_TRUE(brush.Write(&record, true, true));
                const Bytes bytes = brushtest::ContentOf(record);
                list.insert(list.end(), bytes.begin(), bytes.end());
            }
        }
        BrushParamContent out;
        out.slots[0].size = 42.0f;
        out.slot = 2;
        EXPECT_FALSE(ReadInto(list, &out)) << tabs;
        EXPECT_EQ(2, out.slot);
        EXPECT_EQ(42.0f, out.slots[0].size);
    }
    // A settings file whose kind records are not of their own kinds is
    // refused as well.
    BrushSettings settings;
    settings.LoadSlot();
    settings.kinds[1].tipType = 0;
    BrushParamContent content;
    content.slot = 0;
    for (int32_t k = 0; k < 3; ++k) content.kinds[k] = settings.kinds[k];
    TQMemoryFile file;
    file.Create(4096, false);
    ASSERT_TRUE(WriteBrushParamFile(&file, content));
    BrushParamContent out;
    EXPECT_FALSE(ReadInto(brushtest::ContentOf(file), &out));
}
