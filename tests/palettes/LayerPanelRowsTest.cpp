// The layer panel's rules without a window: rows to layers and back with
// sub-layer rows, hit-test parts by key state, which presses select, the
// caption, the context menu of each kind and its enable rules, group
// tints, the row look that decides a redraw, and Layer.dat.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerObjectText.h"
#include "document/LayerOwner.h"
#include "palettes/LayerPanelRows.h"
#include "raster/bitmap/TQBitmap.h"

namespace {

// A path layer as far as the rows see it: it holds sub-layers and a
// current sub-layer, and may be turned into drawing.
class RowsPathLayer : public LayerObjectDraw {
public:
    RowsPathLayer(LayerOwner* owner, const char* name) : LayerObjectDraw(owner, name, 16, 16) {}
    int32_t GetKind() const override { return kLayerKindPath; }
    // With includeConverted the answer is yes even after the layer was turned into drawing;
    // without it, only while the layer still works as a path layer.
    bool IsPathLayer(bool includeConverted) override { return includeConverted || !converted; }
    bool HoldsSubLayers(bool includeConverted) override { return includeConverted || !converted; }
    int32_t GetSubLayerCount() override { return static_cast<int32_t>(subs.size()); }
    // An index outside the list gives null, so callers can ask for a neighbour beyond either end.
    LayerObject* GetSubLayer(int32_t i) override
    {
        return i >= 0 && i < GetSubLayerCount() ? subs[static_cast<size_t>(i)] : nullptr;
    }
    int32_t GetCurrentSubLayer() override { return currentSub; }
    // Stored without a range check, which lets a test set a current sub-layer that does not exist.
    void SetCurrentSubLayer(int32_t i) override { currentSub = i; }

    std::vector<LayerObject*> subs;  // not owned
    int32_t currentSub = 0;
    bool converted = false;
};

// A sub-layer that counts as a path object until converted is set; from then on only a query with
// includeConverted still says yes.
class RowsPathObject : public LayerObjectDraw {
public:
    RowsPathObject(LayerOwner* owner, const char* name) : LayerObjectDraw(owner, name, 16, 16) {}
    int32_t GetKind() const override { return kLayerKindPathObject; }
    bool IsPathObject(bool includeConverted) override { return includeConverted || !converted; }
    bool converted = false;
};

// A plain drawing layer put into a group. The id is assigned in the body because groupId is
// inherited and cannot be named in this constructor's initialiser list.
class GroupedLayer : public LayerObjectDraw {
public:
    GroupedLayer(LayerOwner* owner, const char* name, int32_t group) : LayerObjectDraw(owner, name, 16, 16)
    {
        groupId = group;
    }
};

// Five layers from the top: "上", "中", the path layer "パス" (index 2) with
// three sub-layers "線1" "線2" "線3", "下", "背景".
class LayerRows : public ::testing::Test {
protected:
    // Fills own with all eight objects, but layers with the five top-level ones only; the
    // sub-layers are reached through path->subs.
    void SetUp() override
    {
        const char* names[5] = {"上", "中", "パス", "下", "背景"};
        for (int32_t i = 0; i < 5; ++i) {
            if (i == 2) {
                path = new RowsPathLayer(&owner, names[i]);
                own.emplace_back(path);
            } else {
                own.emplace_back(new LayerObjectDraw(&owner, names[i], 16, 16));
            }
            // The raw pointer stays valid when own grows, since the vector moves its unique_ptrs
            // and not the layers they point to.
            layers.push_back(own.back().get());
        }
        const char* subNames[3] = {"線1", "線2", "線3"};
        for (const char* name : subNames) {
            RowsPathObject* sub = new RowsPathObject(&owner, name);
            own.emplace_back(sub);
            path->subs.push_back(sub);
        }
    }
    // Sets the list, the current layer and whether sub-layer rows are shown. A later change of the
    // path layer's current sub-layer is seen without calling this again.
    void SetRows(int32_t current, bool showSubLayers)
    {
        rows.Set(layers.data(), static_cast<int32_t>(layers.size()), current, showSubLayers);
    }
    // Empty text may come with a null data pointer, from which a std::string must not be built, so
    // an empty literal stands in.
    std::string Caption(int32_t row)
    {
        TQString text = MakeLayerPanelCaption(rows, row);
        return std::string(text.GetData() ? text.GetData() : "", static_cast<size_t>(text.GetLength()));
    }

    // Declared first and so destroyed last, after the layers in own that were given its address.
    LayerOwner owner;
    std::vector<std::unique_ptr<LayerObject>> own;
    std::vector<LayerObject*> layers;
    RowsPathLayer* path = nullptr;
    LayerPanelRows rows;
};

TEST_F(LayerRows, FiveLayersAndThreeShownSubLayersGiveEightRowsBothWays)
{
    SetRows(2, true);
    // Five layers plus three sub-layers: the sub-layers take rows 3 to 5 right below their layer,
    // which pushes "下" from row 3 to row 6.
    ASSERT_EQ(8, rows.GetRowCount());
    EXPECT_EQ(3, rows.GetShownSubLayerCount());
    struct {
        int32_t layer;
        int32_t subLayer;
    } const expected[8] = {{0, -1}, {1, -1}, {2, -1}, {2, 0}, {2, 1}, {2, 2}, {3, -1}, {4, -1}};
    for (int32_t row = 0; row < 8; ++row) {
        // 99 is neither a layer nor a sub-layer here, so an output left unwritten fails the
        // comparison.
        int32_t layer = 99;
        int32_t subLayer = 99;
        ASSERT_TRUE(rows.RowToLayer(row, &layer, &subLayer)) << row;
        EXPECT_EQ(expected[row].layer, layer) << "row " << row;
        EXPECT_EQ(expected[row].subLayer, subLayer) << "row " << row;
        if (subLayer < 0) {
            EXPECT_EQ(row, rows.LayerToRow(layer, false)) << row;
        } else {
            EXPECT_EQ(row, rows.SubLayerToRow(layer, subLayer)) << row;
        }
        const LayerObject* object = subLayer < 0 ? layers[static_cast<size_t>(layer)] : path->subs[subLayer];
        EXPECT_EQ(object, rows.GetRowObject(row)) << row;
    }
    // The current layer's row goes to its current sub-layer on request.
    path->currentSub = 1;
    // Layer 2 is at row 2 and its sub-layers start one below, so current sub-layer 1 is at 2 + 1 +
    // 1 = 4.
    EXPECT_EQ(4, rows.LayerToRow(2, true));
    EXPECT_EQ(2, rows.LayerToRow(2, false));
    // Sub-layer -1 stands for the layer's own row, matching what RowToLayer reports for such rows.
    EXPECT_EQ(2, rows.SubLayerToRow(2, -1));
    int32_t layer;
    int32_t subLayer;
    ASSERT_TRUE(rows.GetTarget(&layer, &subLayer));
    EXPECT_EQ(2, layer);
    EXPECT_EQ(1, subLayer);

    // Outside the rows and the layers.
    EXPECT_FALSE(rows.RowToLayer(8, &layer, &subLayer));
    // A failed lookup overwrites both outputs with -1, so the 2 and 1 left from GetTarget do not
    // survive.
    EXPECT_EQ(-1, layer);
    EXPECT_EQ(-1, subLayer);
    EXPECT_FALSE(rows.RowToLayer(-1, &layer, &subLayer));
    EXPECT_EQ(-1, rows.LayerToRow(5, false));
    EXPECT_EQ(-1, rows.LayerToRow(-1, false));
    EXPECT_EQ(-1, rows.SubLayerToRow(2, 3));
    EXPECT_EQ(-1, rows.SubLayerToRow(1, 0));  // not the current layer
    EXPECT_EQ(nullptr, rows.GetRowObject(8));
}

TEST_F(LayerRows, SubLayerRowsOnlyForTheCurrentLayerWhileShownAndHolding)
{
    // rowOfLayer4 is the last row in each case: 4 without sub-layer rows, 4 + 3 = 7 with them.
    struct Case {
        int32_t current;
        bool show;
        bool converted;
        int32_t rowCount;
        int32_t rowOfLayer4;
    } const cases[] = {
        {2, true, false, 8, 7},   // shown below the path layer
        {2, false, false, 5, 4},  // hidden
        {2, true, true, 5, 4},    // a path layer turned into drawing holds none
        {1, true, false, 5, 4},   // another layer is current
        {4, true, false, 5, 4},
    };
    for (const Case& c : cases) {
        path->converted = c.converted;
        SetRows(c.current, c.show);
        EXPECT_EQ(c.rowCount, rows.GetRowCount()) << c.current << c.show << c.converted;
        // Asking for the sub-layer row is harmless for a layer that shows none: the answer falls
        // back to the layer's own row.
        EXPECT_EQ(c.rowOfLayer4, rows.LayerToRow(4, true)) << c.current << c.show << c.converted;
        int32_t layer;
        int32_t subLayer;
        ASSERT_TRUE(rows.RowToLayer(c.rowCount - 1, &layer, &subLayer));
        EXPECT_EQ(4, layer);
        EXPECT_EQ(-1, subLayer);
    }
    // A current sub-layer outside the list shows none.
    path->converted = false;
    // Only indices 0 to 2 exist. The rows stay listed, but none of them is current, so the lookup
    // with true returns the layer's row 2.
    path->currentSub = 7;
    SetRows(2, true);
    EXPECT_EQ(-1, rows.GetShownCurrentSubLayer());
    EXPECT_EQ(2, rows.LayerToRow(2, true));

    // No document: no rows at all.
    rows.Clear();
    EXPECT_EQ(0, rows.GetRowCount());
    EXPECT_EQ(-1, rows.LayerToRow(0, false));
    // With no document the answer is false, and null outputs are accepted.
    EXPECT_FALSE(rows.GetTarget(nullptr, nullptr));
}

TEST(LayerRowParts, PartByBoxesAndKeys)
{
    // The rows show the precedence: an unmapped row gives no part even with the visible box hit, a
    // drag beats that box, and a box beats the selection keys.
    struct Case {
        bool mapped;
        bool dragging;
        bool visible;
        bool lock;
        // The first flag turns a plain row hit into a selection. Of the other two, the second
        // means add and the third remove; add wins when both are set, and neither counts without
        // the first.
        LayerRowKeys keys;
        int32_t part;
    } const cases[] = {
        {false, false, true, false, {true, false, false}, kLayerPartNone},
        {true, true, true, false, {true, true, false}, kLayerPartRow},  // drags hit the row
        {true, false, true, false, {true, false, false}, kLayerPartVisible},
        {true, false, false, true, {true, true, true}, kLayerPartLock},
        {true, false, false, false, {false, true, true}, kLayerPartRow},
        {true, false, false, false, {true, false, false}, kLayerPartSelect},
        {true, false, false, false, {true, true, false}, kLayerPartSelectAdd},
        {true, false, false, false, {true, true, true}, kLayerPartSelectAdd},
        {true, false, false, false, {true, false, true}, kLayerPartSelectRemove},
    };
    // The cases carry no names, so the index identifies a failing one.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(c.part, LayerRowPart(c.mapped, c.dragging, c.visible, c.lock, c.keys)) << "case " << i;
    }
}

TEST(LayerRowParts, OnlyARowPressOnAnUnselectedRowSelects)
{
    EXPECT_TRUE(LayerRowCanSelect(kLayerPartRow, false));
    EXPECT_FALSE(LayerRowCanSelect(kLayerPartRow, true));
    // The boxes and the selection parts act on a press in their own way, so they do not select the
    // row in either state.
    for (int32_t part : {kLayerPartVisible, kLayerPartLock, kLayerPartSelect, kLayerPartSelectAdd,
                         kLayerPartSelectRemove}) {
        EXPECT_FALSE(LayerRowCanSelect(part, false)) << part;
        EXPECT_FALSE(LayerRowCanSelect(part, true)) << part;
    }
}

TEST_F(LayerRows, CaptionNamesTheRowsLayerAndSubLayer)
{
    SetRows(2, true);
    EXPECT_EQ("レイヤー：上", Caption(0));
    EXPECT_EQ("レイヤー：パス", Caption(2));
    // Row 4 is the second sub-layer: the caption gives the layer's name first, then the
    // sub-layer's after "＞".
    EXPECT_EQ("レイヤー：パス＞線2", Caption(4));
    EXPECT_EQ("レイヤー：背景", Caption(7));
    // Rows before the first and past the last, like a cleared list, give the bare word without the
    // colon.
    EXPECT_EQ("レイヤー", Caption(-1));
    EXPECT_EQ("レイヤー", Caption(8));
    rows.Clear();
    EXPECT_EQ("レイヤー", Caption(0));
}

// The state of one command in a list, or -1 when not listed.
int32_t StateOf(const std::vector<LayerMenuState>& states, int32_t id)
{
    // Keeps "listed but disabled" (0) apart from "not in this menu" (-1), which the enable tests
    // rely on.
    for (const LayerMenuState& s : states) {
        if (s.commandId == id) return s.enabled ? 1 : 0;
    }
    return -1;
}

// Returns only the entries that were written. A list longer than 32 would be cut, and StateOf
// would then report the lost commands as -1.
std::vector<LayerMenuState> States(const LayerPanelRows& rows, int32_t layer, int32_t subLayer)
{
    LayerMenuState buffer[32];
    const int32_t n = GetLayerMenuStates(rows, layer, subLayer, buffer, 32);
    return std::vector<LayerMenuState>(buffer, buffer + n);
}

// Layers and path objects have separate ids for the same kind of move, so a path object's menu
// must hold kPathToTop and not kToTop.
enum : int32_t {
    kDelete = 32775, kToTop = 32846, kUp = 32847, kDown = 32848, kToBottom = 32849, kMergeDown = 32855,
    kOthersVisible = 32864, kRevertToText = 32899, kTextToDraw = 32970, kPathLayerToDraw = 33024,
    kPathLayerRevert = 33025, kPathToTop = 33215, kPathUp = 33216, kPathDown = 33217, kPathToBottom = 33218,
    kPathOthersVisible = 33220, kPathToDraw = 33228, kPathRevert = 33229, kSubLayerMergeDown = 33231,
};

TEST_F(LayerRows, ContextMenuOfEachKind)
{
    std::unique_ptr<LayerObjectText> text(new LayerObjectText(&owner, "文字", 16, 16));
    LayerObject* draw = new LayerObjectDraw(&owner, "描画", 16, 16);
    own.emplace_back(draw);
    // The vector only borrows its layers, so replacing the entry leaves "中" owned by own.
    layers[1] = text.get();
    path->subs.push_back(draw);  // a raster sub-layer
    SetRows(2, true);
    // The menu follows the kind of the target, and a sub-layer gets a different one from a layer
    // of the same kind: a drawing is 130 at the top level and 184 inside the path layer.
    EXPECT_EQ(130, ChooseLayerMenu(rows, 0, -1));
    EXPECT_EQ(178, ChooseLayerMenu(rows, 1, -1));
    EXPECT_EQ(181, ChooseLayerMenu(rows, 2, -1));
    EXPECT_EQ(182, ChooseLayerMenu(rows, 2, 0));
    // Index 3 is the drawing added behind the three path objects.
    EXPECT_EQ(184, ChooseLayerMenu(rows, 2, 3));
    path->subs[1] = text.get();
    EXPECT_EQ(183, ChooseLayerMenu(rows, 2, 1));
    // A text turned into drawing keeps its menu (it can be reverted).
    text->turnedIntoDrawing = 1;
    EXPECT_EQ(178, ChooseLayerMenu(rows, 1, -1));
    // 0 means no menu, here because neither layer 9 nor sub-layer 9 exists.
    EXPECT_EQ(0, ChooseLayerMenu(rows, 9, -1));
    EXPECT_EQ(0, ChooseLayerMenu(rows, 2, 9));
}

TEST_F(LayerRows, ContextMenuEnableRulesAtTheEndsOfTheLists)
{
    SetRows(2, true);
    // Layer 0 is the top, so it cannot rise; layer 4 is the bottom, so it can neither sink nor
    // merge down. The -1 cases are commands that belong to other kinds of layer.
    struct Case {
        int32_t layer;
        int32_t id;
        int32_t state;
    } const layerCases[] = {
        {0, kToTop, 0},    {0, kUp, 0},       {0, kDown, 1},     {0, kToBottom, 1},   {0, kMergeDown, 1},
        {4, kToTop, 1},    {4, kUp, 1},       {4, kDown, 0},     {4, kToBottom, 0},   {4, kMergeDown, 0},
        {0, kDelete, 1},   {0, kOthersVisible, 1},
        {2, kPathLayerToDraw, 1}, {2, kPathLayerRevert, 0}, {0, kPathLayerToDraw, -1}, {0, kTextToDraw, -1},
    };
    for (const Case& c : layerCases) {
        EXPECT_EQ(c.state, StateOf(States(rows, c.layer, -1), c.id)) << "layer " << c.layer << " command " << c.id;
    }
    // The two commands trade places: once converted, the layer can only be reverted. The flag is
    // read when the states are asked for, so no new SetRows is needed.
    path->converted = true;
    EXPECT_EQ(0, StateOf(States(rows, 2, -1), kPathLayerToDraw));
    EXPECT_EQ(1, StateOf(States(rows, 2, -1), kPathLayerRevert));
    // Put back before the sub-layer cases, because a converted path layer no longer holds the
    // sub-layers they ask about.
    path->converted = false;

    // Path objects: their own moves; the layer moves are not theirs.
    struct SubCase {
        int32_t subLayer;
        int32_t id;
        int32_t state;
    } const subCases[] = {
        {0, kPathToTop, 0}, {0, kPathUp, 0}, {0, kPathDown, 1}, {0, kPathToBottom, 1},
        {2, kPathToTop, 1}, {2, kPathDown, 0}, {1, kPathOthersVisible, 1}, {1, kPathToDraw, 1},
        {1, kPathRevert, 0}, {1, kToTop, -1}, {1, kDelete, -1},
    };
    for (const SubCase& c : subCases) {
        EXPECT_EQ(c.state, StateOf(States(rows, 2, c.subLayer), c.id)) << "sub-layer " << c.subLayer << " " << c.id;
    }

    // A single layer: nothing to delete, move, merge or hide the others of.
    std::vector<LayerObject*> one = {layers[0]};
    LayerPanelRows single;
    single.Set(one.data(), 1, 0, true);
    const std::vector<LayerMenuState> s = States(single, 0, -1);
    // Each command must be listed and disabled: a missing one would give -1 and fail as well.
    for (int32_t id : {kDelete, kToTop, kUp, kDown, kToBottom, kMergeDown, kOthersVisible}) {
        EXPECT_EQ(0, StateOf(s, id)) << id;
    }
    // Too small a buffer writes what fits; nothing for a missing target.
    LayerMenuState two[2];
    // The result counts the entries written, not those the menu would need, so it never exceeds
    // the two that fit.
    EXPECT_EQ(2, GetLayerMenuStates(rows, 0, -1, two, 2));
    EXPECT_EQ(0, GetLayerMenuStates(rows, 7, -1, two, 2));
}

TEST_F(LayerRows, SubLayerMergeDownNeedsARasterBelow)
{
    LayerObject* drawA = new LayerObjectDraw(&owner, "描画A", 16, 16);
    LayerObject* drawB = new LayerObjectDraw(&owner, "描画B", 16, 16);
    own.emplace_back(drawA);
    own.emplace_back(drawB);
    // Sub-layers: 線1 線2 線3 描画A 描画B.
    path->subs.push_back(drawA);
    path->subs.push_back(drawB);
    SetRows(2, true);
    EXPECT_EQ(1, StateOf(States(rows, 2, 3), kSubLayerMergeDown));  // 描画B below
    EXPECT_EQ(0, StateOf(States(rows, 2, 4), kSubLayerMergeDown));  // the last
    // The first path object goes to the end before its old place is overwritten. The list is now
    // 描画B, 線2, 線3, 描画A, 線1, so 描画A at index 3 has a path object below it.
    path->subs[4] = path->subs[0];
    path->subs[0] = drawB;
    EXPECT_EQ(0, StateOf(States(rows, 2, 3), kSubLayerMergeDown));  // a path object below
    // The cast holds because index 4 is now 線1, which SetUp made as a RowsPathObject.
    static_cast<RowsPathObject*>(path->subs[4])->converted = true;
    EXPECT_EQ(1, StateOf(States(rows, 2, 3), kSubLayerMergeDown));  // one turned into drawing
}

TEST_F(LayerRows, GroupTintsFollowTheCurrentLayersGroup)
{
    GroupedLayer* a = new GroupedLayer(&owner, "a", 3);
    GroupedLayer* b = new GroupedLayer(&owner, "b", 3);
    GroupedLayer* c = new GroupedLayer(&owner, "c", 5);
    own.emplace_back(a);
    own.emplace_back(b);
    own.emplace_back(c);
    // The layer "a" is current, and the last entry is a plain layer that was given no group.
    std::vector<LayerObject*> list = {a, b, c, layers[0]};
    LayerPanelRows r;
    r.Set(list.data(), 4, 0, true);
    // The current layer sets the group but takes no tint itself, although its group trivially
    // matches.
    EXPECT_EQ(kLayerTintNone, LayerRowTint(r, 0, -1));   // the current layer itself
    EXPECT_EQ(kLayerTintLight, LayerRowTint(r, 1, -1));  // same group
    EXPECT_EQ(kLayerTintNone, LayerRowTint(r, 2, -1));   // another group
    EXPECT_EQ(kLayerTintNone, LayerRowTint(r, 3, -1));   // no group

    EXPECT_EQ(0xFFC0C0C0u, MixLayerTint(0xFFC0C0C0u, 0xFFFFFFFFu, kLayerTintNone));
    // 2040 / 16 is 127.5; the fraction is dropped, giving 0x7F.
    EXPECT_EQ(0xFF7F7F7Fu, MixLayerTint(0xFF000000u, 0xFFFFFFFFu, kLayerTintEven));  // 8 x 255 / 16
    // (13 x 0x10 + 3 x 0xF0) / 16 = 0x3A per channel.
    EXPECT_EQ(0xFF3A3A3Au, MixLayerTint(0xFF101010u, 0xFFF0F0F0u, kLayerTintLight));
    // Channels are mixed separately: red is 13 x 16 / 16 = 13 (0x0D), green 3 x 16 / 16 = 3. Alpha
    // stays at 255.
    EXPECT_EQ(0xFF0D0300u, MixLayerTint(0xFF100000u, 0xFF001000u, kLayerTintLight));
}

TEST_F(LayerRows, RowLookChangesExactlyWithWhatTheRowShows)
{
    SetRows(0, true);
    LayerObjectDraw* top = static_cast<LayerObjectDraw*>(layers[0]);
    // The pixels are written to directly further down, so the test must stop here if there is no
    // thumbnail.
    ASSERT_NE(nullptr, top->thumbnail);
    LayerRowLook drawn;
    ASSERT_TRUE(drawn.Describe(rows, 0, true));
    // Gives the drawn look its own copy of the pixels. Without it both looks would refer to the
    // layer's live thumbnail, and a changed pixel would be compared with itself.
    drawn.KeepThumbnail();
    LayerRowLook now;
    ASSERT_TRUE(now.Describe(rows, 0, true));
    EXPECT_TRUE(drawn.Matches(now));

    // One thumbnail pixel changed: the row is drawn again.
    uint32_t* pixels = reinterpret_cast<uint32_t*>(top->thumbnail->pixels);
    const uint32_t old = pixels[5];
    // Flipping the low 24 bits is sure to give a different pixel, whatever it held. The other look
    // is not described again, so the comparison must read the live pixels.
    pixels[5] = old ^ 0x00FFFFFFu;
    EXPECT_FALSE(drawn.Matches(now));
    pixels[5] = old;
    EXPECT_TRUE(drawn.Matches(now));

    // Every property the row shows.
    top->visible = 0;
    // Properties are taken over by Describe, so it is called again after each change. Each
    // property is put back before the next is changed, so that every mismatch has a single cause.
    now.Describe(rows, 0, true);
    EXPECT_FALSE(drawn.Matches(now));
    top->visible = 1;
    top->locked = 1;
    now.Describe(rows, 0, true);
    EXPECT_FALSE(drawn.Matches(now));
    top->locked = 0;
    top->opacity = 50;
    now.Describe(rows, 0, true);
    EXPECT_FALSE(drawn.Matches(now));
    top->opacity = 100;
    top->SetNameText("改名");
    now.Describe(rows, 0, true);
    EXPECT_FALSE(drawn.Matches(now));
    // Setting the same text again must count as unchanged, which the match at the end of this
    // block confirms.
    top->SetNameText("上");
    // Only the last argument differs from the drawn look, so it is part of what decides a redraw.
    now.Describe(rows, 0, false);
    EXPECT_FALSE(drawn.Matches(now));
    now.Describe(rows, 0, true);
    EXPECT_TRUE(drawn.Matches(now));

    // Another layer's change leaves the row alone.
    static_cast<LayerObjectDraw*>(layers[1])->opacity = 10;
    now.Describe(rows, 0, true);
    EXPECT_TRUE(drawn.Matches(now));

    // A row of no layer.
    EXPECT_FALSE(now.Describe(rows, 9, false));
    // The flag is cleared as well, so a look reused from a valid row does not go on claiming a
    // layer.
    EXPECT_FALSE(now.mapped);
}

TEST_F(LayerRows, SubLayerRowsAreIndentedAndHaveNoLock)
{
    SetRows(2, true);
    // The lock is set on the path layer. Row 3, its first sub-layer, must not show it, while the
    // layer's own row 2 does.
    layers[2]->locked = 1;
    LayerRowLook look;
    ASSERT_TRUE(look.Describe(rows, 3, false));
    EXPECT_TRUE(look.subLayerRow);
    EXPECT_EQ(8, look.indent);
    EXPECT_FALSE(look.locked);
    layers[2]->maskWithBelow = 1;
    path->subs[0]->maskWithBelow = 1;
    ASSERT_TRUE(look.Describe(rows, 3, false));
    // The sub-layer step of 8, plus 16 for the layer's maskWithBelow and 16 for the sub-layer's
    // own, makes 40.
    EXPECT_EQ(24 + 16, look.indent);
    ASSERT_TRUE(look.Describe(rows, 2, false));
    EXPECT_EQ(16, look.indent);
    EXPECT_TRUE(look.locked);
}

// Copies the written bytes out, so they can be changed for each case without touching the memory
// file.
std::vector<uint8_t> Bytes(TQMemoryFile& file)
{
    const uint8_t* b = file.GetBuffer();
    return std::vector<uint8_t>(b, b + file.GetSize());
}

TEST(LayerPanelSettings, FileRoundTripAndRefusals)
{
    TQMemoryFile out;
    ASSERT_TRUE(out.Create(32, false));
    ASSERT_TRUE(WriteLayerPanelSettings(&out, false));
    const std::vector<uint8_t> bytes = Bytes(out);
    // Four bytes of signature, four of tag, a 32-bit version and a 32-bit flag, which is 0 for
    // false.
    const uint8_t expected[16] = {'T', 'Q', 'a', '2', 'L', 'A', 'y', 'r', 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(16u, bytes.size());
    EXPECT_EQ(0, memcmp(expected, bytes.data(), 16));

    // Starts as the opposite of the stored value, so a read that succeeds without setting it is
    // noticed.
    bool flag = true;
    TQMemoryFile in;
    in.Attach(bytes.data(), 0, 16);
    ASSERT_TRUE(ReadLayerPanelSettings(&in, &flag));
    EXPECT_FALSE(flag);

    // The value fills bytes 12 to 15. Setting byte 14 leaves the low byte 0 and must still read as
    // on, and a length of 14 ends halfway through it.
    struct Case {
        const char* what;
        int32_t at;      // byte changed (-1: none)
        uint8_t value;
        int32_t length;  // bytes read
        bool read;
        bool flag;
    } const cases[] = {
        {"non-zero in any byte is on", 14, 1, 16, true, true},
        {"another signature", 0, 'X', 16, false, true},
        {"another tag", 5, 'a', 16, false, true},
        {"another version", 8, 1, 16, false, true},
        {"a short value", -1, 0, 14, false, true},
        {"no value", -1, 0, 12, false, true},
        {"empty", -1, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = bytes;
        if (c.at >= 0) data[static_cast<size_t>(c.at)] = c.value;
        // Starts as true, and the refused files expect it to be true afterwards: a bad file must
        // not switch the flag off, even though the bytes it was made from store false.
        bool value = true;
        TQMemoryFile file;
        // The length cuts off what can be read while the data keeps its 16 bytes, so the short and
        // empty files need no vectors of their own.
        file.Attach(data.data(), 0, c.length);
        EXPECT_EQ(c.read, ReadLayerPanelSettings(&file, &value)) << c.what;
        EXPECT_EQ(c.flag, value) << c.what;
    }
}

} // namespace
