// Path layers: the sub-layer list rules, the point totals, the hit test,
// the brush table and the stored body of every version.
#include <gtest/gtest.h>

#include <memory>

#include "document/BrushPressObject.h"
#include "document/LayerObjectText.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathBrushObject.h"
#include "paths/PathLayerFactory.h"
#include "paths/PathSelection.h"
#include "tests/paths/PathTestSupport.h"

using namespace pathtest;

namespace {

// Hands back a bare pointer that no one owns yet: callers wrap it in Hold, or call Acquire
// themselves, before the brush is shared.
PathBrushObject* RoundBrush(float size, const char* name = "円形")
{
    PathBrushObject* brush = new PathBrushObject();
    brush->SetNameText(name);
    brush->size = size;
    return brush;
}

// Builds a right triangle with corners (x, 0), (x + 10, 0) and (x, 10). Each one adds 3 to a
// layer's point total, and the x offset lets a test tell one triangle from another. The brush may
// be null.
PathObject* Triangle(LayerOwner* owner, float x, PathBrushObject* brush)
{
    return MakePath(owner, {TQVector2(x, 0), TQVector2(x + 10, 0), TQVector2(x, 10)}, true, false, brush);
}

// Reads against the layer's own owner, so pooled brushes end up in the document the layer was
// created with. The version is that of the layer body; the brush table inside carries its own.
bool ReadLayerBody(LayerObjectPath& layer, const Bytes& bytes, int32_t version)
{
    ByteStream stream(bytes);
    return layer.ReadBody(layer.owner, stream.Get(), 0, version);
}

// A failed write gives empty bytes instead of a test failure. Two failed writes would compare
// equal, so a test that compares bodies has to check first that one isn't empty.
Bytes BodyOf(LayerObject* layer)
{
    TQMemoryFile file;
    if (!file.Create(8192, false) || !layer->WriteBody(&file)) return Bytes();
    return ContentOf(file);
}

// The version selects the table's layout independently of the layer body around it, which lets a
// test put a version 14 table into an older body.
Bytes TableBytes(const std::vector<TableBrush>& brushes, int32_t version)
{
    ByteWriter w;
    WriteBrushTable(w, brushes, version);
    return w.bytes;
}

} // namespace

// The steps build on each other: each expected index and total depends on the list left by the
// calls before it, so a step can't be moved or dropped without working out the later numbers
// again.
TEST(PathLayerList, InsertRemoveAndTheCurrentSubLayer)
{
    LayerOwner owner;
    Held<LayerObjectPath> layer = Hold(new LayerObjectPath(&owner, "パス1", 32, 32));
    EXPECT_EQ(-1, layer->GetCurrentSubLayer());
    EXPECT_EQ(-1, layer->InsertSubLayer(0, nullptr));

    // Into an empty layer: index 0 becomes current.
    PathObject* a = Triangle(&owner, 0, nullptr);
    EXPECT_EQ(0, layer->InsertSubLayer(-1, a));
    EXPECT_EQ(0, layer->GetCurrentSubLayer());
    // The list's reference is the only one, so the layer now keeps the path alive and the test
    // uses its raw pointer only while the path stays in the list.
    EXPECT_EQ(1, a->GetRefCount());
    // An index far past the end appends: no empty entry in between.
    PathObject* b = Triangle(&owner, 10, nullptr);
    EXPECT_EQ(1, layer->InsertSubLayer(50, b));
    LayerObjectDraw* c = new LayerObjectDraw(&owner, "描画", 32, 32);
    EXPECT_EQ(2, layer->InsertSubLayer(7, c));
    ASSERT_EQ(3, layer->GetSubLayerCount());
    for (int32_t i = 0; i < 3; ++i) EXPECT_NE(nullptr, layer->subLayers[i]);
    // Two triangles of 3 points each; the raster sub-layer c adds none.
    EXPECT_EQ(6, layer->pointCount);
    // A negative index inserts at the current sub-layer.
    PathObject* d = Triangle(&owner, 20, nullptr);
    // The current index was 0, so d goes in front and the list becomes d, a, b, c. The index stays
    // 0, which makes d the current sub-layer in place of a.
    EXPECT_EQ(0, layer->InsertSubLayer(-1, d));
    EXPECT_EQ(d, layer->GetSubLayer(0));
    EXPECT_EQ(d, layer->GetSubLayer(-1));
    EXPECT_EQ(9, layer->pointCount);

    // Removing an entry below the current keeps the same object current.
    layer->SetCurrentSubLayer(2);  // b
    // The list shrinks to a, b, c, so the current index has to drop from 2 to 1 to stay on b.
    EXPECT_TRUE(layer->RemoveSubLayer(0));
    EXPECT_EQ(1, layer->GetCurrentSubLayer());
    EXPECT_EQ(b, layer->GetSubLayer(-1));
    // Removing the current last entry makes the new last one current.
    layer->SetCurrentSubLayer(2);
    // Here -1 means the current sub-layer, c at index 2. That leaves a, b, and the index is pulled
    // back to 1, the last valid one.
    EXPECT_TRUE(layer->RemoveSubLayer(-1));
    EXPECT_EQ(1, layer->GetCurrentSubLayer());
    EXPECT_EQ(b, layer->GetSubLayer(-1));
    // With two entries left, index 2 is one past the end: it is refused and the list stays as it
    // was.
    EXPECT_FALSE(layer->RemoveSubLayer(2));
    EXPECT_TRUE(layer->RemoveSubLayer(0));
    EXPECT_TRUE(layer->RemoveSubLayer(0));
    EXPECT_EQ(-1, layer->GetCurrentSubLayer());
    // With an empty list there is no current sub-layer for -1 to stand for, so the call fails.
    EXPECT_FALSE(layer->RemoveSubLayer(-1));
    EXPECT_EQ(0, layer->pointCount);

    // Replace: the counts follow; an index equal to the count appends.
    PathObject* e = Triangle(&owner, 0, nullptr);
    // The list is empty, so index 0 equals the count and e is appended.
    layer->ReplaceSubLayer(0, e);
    EXPECT_EQ(1, layer->GetSubLayerCount());
    PathObject* f = MakePath(&owner, {TQVector2(1, 1), TQVector2(2, 2)}, false, true);
    layer->ReplaceSubLayer(0, f);
    // The 3 points of e are taken off the total and the 2 of f added: 3 - 3 + 2.
    EXPECT_EQ(2, layer->pointCount);
    // Held by the test because a refused replace takes no reference. The count of 1 checked below
    // is this hold alone.
    Held<PathObject> outside = Hold(Triangle(&owner, 0, nullptr));
    layer->ReplaceSubLayer(5, outside.get());  // refused: nothing changes
    EXPECT_EQ(1, layer->GetSubLayerCount());
    EXPECT_EQ(1, outside->GetRefCount());
}

TEST(PathLayerList, TotalsSelectionAndHitTest)
{
    LayerOwner owner;
    Held<LayerObjectPath> layer = Hold(new LayerObjectPath(&owner, "パス1", 64, 64));
    PathObject* a = Triangle(&owner, 0, nullptr);
    PathObject* b = Triangle(&owner, 30, nullptr);
    layer->InsertSubLayer(0, a);
    layer->InsertSubLayer(1, b);
    // The flags are written straight into the points, so the layer's total doesn't follow by
    // itself. Taking sub-layer 1 out of the totals and adding it back brings its two selected
    // points in.
    b->points[0].selected = b->points[2].selected = true;
    layer->SubtractCounts(1);
    layer->AddCounts(1, true);
    EXPECT_EQ(2, layer->selectedCount);
    b->visible = 0;  // a hidden path counts no selection
    layer->SubtractCounts(1);
    layer->AddCounts(1, true);
    EXPECT_EQ(0, layer->selectedCount);
    // Hiding affects the selection total only: the 3 points of b still count, 3 + 3.
    EXPECT_EQ(6, layer->pointCount);
    b->visible = 1;
    // The visible flag was changed directly as well, so b counts its own selection again before
    // the layer sums up. The total is 0 from a and 2 from b.
    b->CountSelected();
    EXPECT_EQ(2, layer->Recount());
    EXPECT_EQ(2, layer->selectedCount);
    // The result is the number of points that lost their selection, not the number of paths.
    EXPECT_EQ(2, layer->DeselectAll());
    EXPECT_EQ(0, layer->selectedCount);
    EXPECT_FALSE(b->points[0].selected);

    PathSelectStatus out;
    // The position is 0.3 away from the edge of b that runs from (30, 0) to (40, 0) and about 5
    // from either end, so a segment is reported and not a point. Triangle a ends at x = 10 and
    // can't be hit here.
    EXPECT_TRUE(layer->HitTest(TQVector2Dbl(35, 0.3), 1.0, &out, false, false, false, false, -1, -1, -1, 0, true));
    EXPECT_EQ(1, out.subLayer);
    EXPECT_EQ(kPathPartSegment, out.part);
    // The exclusion sub-layer without exclusions is passed over.
    EXPECT_FALSE(layer->HitTest(TQVector2Dbl(35, 0.3), 1.0, &out, false, false, false, false, 1, -1, -1, 0, true));
    // A hidden layer hits nothing.
    layer->visible = 0;
    EXPECT_FALSE(layer->HitTest(TQVector2Dbl(35, 0.3), 1.0, &out, false, false, false, false, -1, -1, -1, 0, true));
    // The same out object took the hit on sub-layer 1 earlier, so a miss has to set both fields to
    // -1 and not leave old values behind.
    EXPECT_EQ(-1, out.part);
    EXPECT_EQ(-1, out.subLayer);
}

// Mixes paths, text and raster in one list, with a shared brush, a separate fill brush and a
// pressure curve on a single point, so that the byte comparisons below cover the optional parts of
// the records too.
TEST(PathLayerRecord, SharedBrushesAreStoredOnceAndEveryRecordRoundTrips)
{
    PatternDocument document;
    Held<PathBrushObject> shared = Hold(RoundBrush(4.0f));
    Held<PathBrushObject> tile = Hold(RoundBrush(7.0f, "タイル"));
    Held<LayerObjectPath> layer = Hold(new LayerObjectPath(&document, "パス1", 64, 64));
    PathObject* a = Triangle(&document, 0, shared.get());
    PathObject* b = Triangle(&document, 20, shared.get());
    // The pressure object has to be set before its curve points can be added through the control
    // point. Only point 1 of b gets one, so points with and without pressure sit in the same path.
    b->points[1].cp.SetPressure(new BrushPressObject());
    b->points[1].cp.pressure->points.Add(BrushPressData(0.0f, 0.5f));
    b->points[1].cp.pressure->points.Add(BrushPressData(1.0f, 0.75f));
    b->fillKind = kPathFillTile;
    b->SetFillBrush(tile.get());
    b->visible = 0;  // hidden paths keep their brushes in the table
    layer->InsertSubLayer(0, a);
    layer->InsertSubLayer(1, new LayerObjectText(&document, "テキスト", 64, 64));
    layer->InsertSubLayer(2, b);
    LayerObjectDraw* drawing = new LayerObjectDraw(&document, "描画", 64, 64);
    drawing->CoverRect(VMRect(3, 4, 9, 8));
    drawing->GetBlock(0)->Fill(0xFF336699u);
    layer->InsertSubLayer(3, drawing);
    layer->SetCurrentSubLayer(2);

    const Bytes body = BodyOf(layer.get());
    ASSERT_FALSE(body.empty());
    // Raster body 13, converted 1, current 4, then the table: 2 brushes.
    EXPECT_EQ(0, body[13]);
    // The offsets add up from the front: 13 raster bytes and the converted byte put the current
    // sub-layer at 14, the brush count at 18 and the table's own version at 22. The 13 holds only
    // because the layer has no blocks of its own.
    EXPECT_EQ(2, docsupport::GetI32(body, 14));
    EXPECT_EQ(2, docsupport::GetI32(body, 18));
    EXPECT_EQ(14, docsupport::GetI32(body, 22));
    // Writing the body also numbers the brushes, starting at 1. The brush shared by a and b gets a
    // single id, and the fill brush of b comes next with 2.
    EXPECT_EQ(1, a->points[0].cp.brush->tableId);
    EXPECT_EQ(2, tile->tableId);

    // Read into another document: the brushes join its pool once, the
    // same bytes come back out.
    PatternDocument other;
    Held<LayerObjectPath> back = Hold(new LayerObjectPath(&other, "パス1", 64, 64));
    ASSERT_TRUE(ReadLayerBody(*back, body, 14));
    EXPECT_EQ(4, back->GetSubLayerCount());
    EXPECT_EQ(2, back->GetCurrentSubLayer());
    // Six points and one fill refer to brushes, yet the pool gets one object per table entry, in
    // table order.
    EXPECT_EQ(2, other.pathBrushes.GetCount());
    PathObject* readA = back->GetPathObject(0, true);
    // The index runs over all sub-layers, not just paths: the text layer sits at 1, so b is found
    // at 2.
    PathObject* readB = back->GetPathObject(2, true);
    ASSERT_TRUE(readA && readB);
    EXPECT_EQ(readA->points[0].cp.brush, readB->points[2].cp.brush);
    EXPECT_EQ(other.pathBrushes.Get(0), readA->points[0].cp.brush);
    EXPECT_EQ(other.pathBrushes.Get(1), readB->GetFillBrush());
    EXPECT_EQ(6, back->pointCount);
    EXPECT_EQ(kLayerKindText, back->GetSubLayer(1)->GetKind());
    // Reading followed by writing must give the same bytes. The check above that body isn't empty
    // keeps a failed write from passing here.
    EXPECT_EQ(body, BodyOf(back.get()));

    // A second read into the same document shares the pooled brushes.
    Held<LayerObjectPath> again = Hold(new LayerObjectPath(&other, "パス1", 64, 64));
    ASSERT_TRUE(ReadLayerBody(*again, body, 14));
    // The count stays at 2 because brushes equal to pooled ones are matched to them instead of
    // being added again.
    EXPECT_EQ(2, other.pathBrushes.GetCount());
    EXPECT_EQ(readA->points[0].cp.brush, again->GetPathObject(0, true)->points[0].cp.brush);

    // The whole record (header and body) through the factory.
    const Bytes record = RecordOf(layer.get());
    ByteStream stream(record);
    // The factory and ReadBody work on one stream in this order: the body is read from where the
    // factory left off.
    LayerObject* made = CreateLayerObjectWithPaths(kLayerKindPath, &other, stream.Get());
    ASSERT_NE(nullptr, made);
    Held<LayerObject> madeHeld = Hold(made);
    ASSERT_TRUE(made->ReadBody(&other, stream.Get(), 0, kLayerDataVersion));
    EXPECT_EQ(record, RecordOf(made));
}

TEST(PathLayerRecord, AConvertedLayerKeepsItsSubLayers)
{
    LayerOwner owner;
    // The converted path keeps its points, which name their brush: the
    // brush is in the table too, so its records never carry the id of
    // another table (the brush had id 9 from one written before).
    Held<PathBrushObject> brush = Hold(RoundBrush(6.0f));
    brush->tableId = 9;
    Held<LayerObjectPath> layer = Hold(new LayerObjectPath(&owner, "パス1", 32, 32));
    PathObject* path = Triangle(&owner, 0, brush.get());
    // The path and the layer each have a converted flag of their own. Both are set here, as a
    // converted layer doesn't mark its paths by itself in this setup.
    path->converted = true;
    layer->InsertSubLayer(0, path);
    layer->converted = true;
    // The argument decides whether a converted layer still counts: false leaves it out, true lets
    // it in. IsPathObject follows the same rule for a sub-layer further down.
    EXPECT_FALSE(layer->IsPathLayer(false));
    EXPECT_TRUE(layer->IsPathLayer(true));
    EXPECT_FALSE(layer->HoldsSubLayers(false));
    EXPECT_TRUE(layer->SupportsProtectOpacity());
    TQString label;
    layer->GetDisplayName(label);
    // The string is used as a C string next, so it must be terminated first.
    ASSERT_TRUE(label.NullTerminate());
    EXPECT_STREQ("通常【描画】", label.data);

    const Bytes body = BodyOf(layer.get());
    Held<LayerObjectPath> back = Hold(new LayerObjectPath(&owner, "", 32, 32));
    ASSERT_TRUE(ReadLayerBody(*back, body, 14));
    EXPECT_TRUE(back->converted);
    ASSERT_EQ(1, back->GetSubLayerCount());
    EXPECT_TRUE(back->GetSubLayer(0)->IsPathObject(true));
    EXPECT_FALSE(back->GetSubLayer(0)->IsPathObject(false));
    // The cast is valid because IsPathObject(true) has just confirmed the type.
    PathObject* read = static_cast<PathObject*>(back->GetSubLayer(0));
    EXPECT_EQ(3, read->points.GetCount());
    ASSERT_NE(nullptr, read->points[0].cp.brush);
    // Finding the size of 6 shows that the point's id was resolved in this table. The table holds
    // one brush, so a leftover id of 9 would have matched nothing.
    EXPECT_FLOAT_EQ(6.0f, read->points[0].cp.brush->size);
}

TEST(PathLayerRecord, OldVersionsAndTheBrushTable)
{
    // Version 7 and below: untagged path bodies; version 4 brush tables
    // carry the old extra fields, and the points take seed and colour from
    // their brush.
    TableBrush old;
    old.record.name = "古い";
    old.seed = 314;
    old.colour = 0x11223344;
    old.percent = 50;
    BodyFields path;
    PointFields p = Point(2, 3), q = Point(9, 3);
    // Brush ids in point records start at 1, so 1 names the first and only table entry.
    p.brush = q.brush = 1;
    path.points = {p, q};
    for (int32_t version : {4, 5, 7}) {
        // Only the version 4 body gets a version 4 table; bodies 5 and 7 carry one of version 14.
        const Bytes table = TableBytes({old}, version <= 4 ? 4 : 14);
        path.headerName = "線";
        const Bytes records = PathBody(path, version);
        // A new document for each version keeps brushes pooled in an earlier round from being
        // matched in this one.
        PatternDocument document;
        Held<LayerObjectPath> layer = Hold(new LayerObjectPath(&document, "", 32, 32));
        // The layer body's brush table is read with its own version field.
        ASSERT_TRUE(ReadLayerBody(*layer, PathLayerBody(0, 0, table, 1, records), version)) << version;
        PathObject* read = layer->GetPathObject(0, true);
        ASSERT_NE(nullptr, read) << version;
        EXPECT_EQ(2, read->points.GetCount());
        const PathBrushObject* brush = read->points[0].cp.brush;
        ASSERT_NE(nullptr, brush);
        if (version <= 4) {
            // The value 314 was given to the table brush only, so finding it in the point as well
            // shows that it was copied from the brush.
            EXPECT_EQ(314, brush->seed);
            EXPECT_EQ(314, read->points[0].cp.seed);
            EXPECT_EQ(0x11223344u, read->points[0].cp.color);
        }
        TQString name = read->GetName();
        ASSERT_TRUE(name.NullTerminate());
        // Of the three versions, only 7 gives back the name from the header; 4 and 5 end up with
        // the fixed old name.
        EXPECT_STREQ(version == 7 ? "線" : kPathObjectOldName, name.data) << version;
    }

    // The old extra fields are checked.
    TableBrush bad = old;
    // 101 is refused, while the 50 used above was accepted. Current -1 with no sub-layers is a
    // valid pair, so the table is the only reason for the failure.
    bad.percent = 101;
    BodyFields empty;
    PatternDocument document;
    Held<LayerObjectPath> layer = Hold(new LayerObjectPath(&document, "", 32, 32));
    EXPECT_FALSE(ReadLayerBody(*layer, PathLayerBody(0, -1, TableBytes({bad}, 4), 0, Bytes()), 4));
    // The percentage goes back to a valid value so that the flag of 2 alone causes the second
    // refusal.
    bad.percent = 0;
    bad.flags[1] = 2;
    EXPECT_FALSE(ReadLayerBody(*layer, PathLayerBody(0, -1, TableBytes({bad}, 4), 0, Bytes()), 4));
}

TEST(PathLayerRecord, BrushImagesFromTheDocumentOrRound)
{
    PatternDocument document;
    TQBitmapObject* image = document.AddImage(0xABCD, 8);
    TableBrush pattern, tile, lost;
    pattern.record.tipType = 1;
    pattern.record.patternId = 0xABCD;
    pattern.record.size = 150.0f;
    tile.record.tipType = 2;
    tile.record.patternId = 0xABCD;
    lost.record.tipType = 1;
    // No image with this id was added to the document, unlike 0xABCD, so this brush can't keep its
    // image tip.
    lost.record.patternId = 0x5555;
    lost.record.size = 150.0f;
    lost.record.minSize = 20.0f;
    Held<LayerObjectPath> layer = Hold(new LayerObjectPath(&document, "", 32, 32));
    ASSERT_TRUE(ReadLayerBody(*layer, PathLayerBody(0, -1, TableBytes({pattern, tile, lost}, 14), 0, Bytes()), 14));
    ASSERT_EQ(3, document.pathBrushes.GetCount());
    // The pool follows the table order, so entries 0, 1 and 2 are pattern, tile and lost. Both
    // image tip types find the same bitmap by its id.
    EXPECT_EQ(image, document.pathBrushes.Get(0)->pattern);
    EXPECT_EQ(image, document.pathBrushes.Get(1)->pattern);
    const PathBrushObject* round = document.pathBrushes.Get(2);
    // Without its image the brush falls back to a round tip, and its sizes are replaced too: 150
    // becomes 16 and the minimum of 20 becomes 0. The document is flagged so that the loss can be
    // noticed.
    EXPECT_EQ(kBrushTipRound, round->tipType);
    EXPECT_FLOAT_EQ(16.0f, round->size);
    EXPECT_FLOAT_EQ(0.0f, round->minSize);
    EXPECT_TRUE(document.missingTexture);
    // Nothing holds them but the pool: the next added brush cleans up.
    PathBrushObject* fresh = RoundBrush(2.0f);
    // The test takes a reference of its own before Add, since Add drops brushes held by nothing
    // but the pool. The three read above go, which leaves only this one.
    fresh->Acquire();
    EXPECT_TRUE(document.pathBrushes.Add(fresh));
    EXPECT_EQ(1, document.pathBrushes.GetCount());
    fresh->Release();
}

TEST(PathLayerRecord, TaggedRecordsAndRefusals)
{
    PatternDocument document;
    BodyFields path;
    path.points = {Point(1, 1), Point(4, 4)};
    const Bytes noTable = TableBytes({}, 14);

    // An unknown kind of the right length becomes an empty raster
    // sub-layer; a length that does not match its kind's bytes fails.
    {
        ByteWriter records;
        // The reader has to step over exactly the 9 bytes given as the length. The path after it
        // is recognised only if it does.
        WriteTagged(records, "Xyz2", Bytes(9, 0xEE));
        WriteTagged(records, "PtD2", TaggedPath("線1", path, 14));
        Held<LayerObjectPath> layer = Hold(new LayerObjectPath(&document, "", 32, 32));
        ASSERT_TRUE(ReadLayerBody(*layer, PathLayerBody(0, 1, noTable, 2, records.bytes), 14));
        EXPECT_EQ(kLayerKindDraw, layer->GetSubLayer(0)->GetKind());
        EXPECT_TRUE(layer->IsSubLayerPath(1));
    }
    // Each case breaks one value of an otherwise valid body. The lengthChange field alters only
    // the stored length, never the path bytes themselves.
    struct Case {
        const char* what;
        int32_t current;
        int32_t count;
        int32_t lengthChange;
    };
    // An empty list requires a current index of -1, which is why 0 is refused in the case without
    // sub-layers. The negative count is paired with -1 so that the count alone is wrong.
    const Case cases[] = {
        {"a length one byte long", 0, 1, +1},
        {"a length one byte short", 0, 1, -1},
        {"the current sub-layer past the list", 1, 1, 0},
        {"the current sub-layer below -1", -2, 1, 0},
        {"a current sub-layer without sub-layers", 0, 0, 0},
        {"more sub-layers than bytes", 0, 100000, 0},
        {"a negative count", -1, -3, 0},
    };
    for (const Case& c : cases) {
        const Bytes tagged = TaggedPath("線1", path, 14);
        ByteWriter records;
        if (c.count == 1) {
            // A tagged record is the kind, the length and then the bytes. For the length that is
            // one too long, a spare byte is added so that the stream doesn't simply run out: the
            // mismatch itself has to be noticed.
            records.Raw("PtD2", 4).I32(int32_t(tagged.size()) + c.lengthChange).Raw(tagged.data(), tagged.size());
            if (c.lengthChange > 0) records.U8(0);
        }
        Held<LayerObjectPath> layer = Hold(new LayerObjectPath(&document, "", 32, 32));
        EXPECT_FALSE(ReadLayerBody(*layer, PathLayerBody(0, c.current, noTable, c.count, records.bytes), 14))
            << c.what;
        // Nothing may stay behind after a refusal, even where the path record was intact and only
        // the current index was wrong.
        EXPECT_EQ(0, layer->GetSubLayerCount()) << c.what;
    }
    // Brush counts the stream cannot hold.
    ByteWriter table;
    // The table starts with its count and then its version. This one announces 134217727 brushes
    // and ends there, so the read has to fail without adding any to the pool.
    table.I32(0x7FFFFFF).I32(14);
    Held<LayerObjectPath> layer = Hold(new LayerObjectPath(&document, "", 32, 32));
    EXPECT_FALSE(ReadLayerBody(*layer, PathLayerBody(0, -1, table.bytes, 0, Bytes()), 14));
    EXPECT_EQ(0, document.pathBrushes.GetCount());
}

TEST(PathLayerRecord, SubLayerListsInsertAtTheCurrentSubLayer)
{
    PatternDocument document;
    Held<PathBrushObject> brush = Hold(RoundBrush(3.0f));
    Held<LayerObjectPath> source = Hold(new LayerObjectPath(&document, "", 32, 32));
    // The first point of each triangle has its index as x, which later shows which source path
    // ended up where.
    for (int32_t i = 0; i < 3; ++i) source->InsertSubLayer(i, Triangle(&document, float(i), brush.get()));
    TQArray<int32_t> chosen;
    chosen.Add(2);
    chosen.Add(0);
    TQMemoryFile file;
    ASSERT_TRUE(file.Create(8192, false));
    ASSERT_TRUE(source->WriteSubLayers(&file, &chosen));
    // The list is copied out now because the refused write below uses the same file.
    const Bytes list = ContentOf(file);
    TQArray<int32_t> outside;
    // Valid indices are 0 to 2, so 3 is the first one past the end.
    outside.Add(3);
    EXPECT_FALSE(source->WriteSubLayers(&file, &outside));

    // Into a layer whose current sub-layer is 2: inserted at 2 and 3, the
    // current index stays 2 and the old current one moves to 4.
    Held<LayerObjectPath> target = Hold(new LayerObjectPath(&document, "", 32, 32));
    for (int32_t i = 0; i < 3; ++i) target->InsertSubLayer(i, new LayerObjectDraw(&document, "描画", 32, 32));
    LayerObject* oldCurrent = target->GetSubLayer(2);
    target->SetCurrentSubLayer(2);
    {
        ByteStream stream(list);
        // The result is the number of sub-layers inserted, not a position: the empty layer below
        // also returns 2, although its list goes in at 0.
        EXPECT_EQ(2, target->ReadSubLayerList(&document, stream.Get(), 0, 14));
    }
    EXPECT_EQ(5, target->GetSubLayerCount());
    EXPECT_EQ(2, target->GetCurrentSubLayer());
    EXPECT_TRUE(target->IsSubLayerPath(2));
    EXPECT_TRUE(target->IsSubLayerPath(3));
    EXPECT_EQ(oldCurrent, target->GetSubLayer(4));
    // An x of 2 means source path 2 came first: the list keeps the order of the chosen indices 2,
    // 0 and doesn't sort them.
    EXPECT_FLOAT_EQ(2.0f, target->GetPathObject(2, true)->points[0].cp.anchor.x);
    EXPECT_EQ(6, target->pointCount);

    // Into an empty layer: at 0, which becomes current; a damaged list
    // inserts nothing.
    Held<LayerObjectPath> empty = Hold(new LayerObjectPath(&document, "", 32, 32));
    {
        ByteStream stream(list);
        EXPECT_EQ(2, empty->ReadSubLayerList(&document, stream.Get(), 0, 14));
    }
    EXPECT_EQ(0, empty->GetCurrentSubLayer());
    Bytes cut = list;
    cut.resize(cut.size() - 3);
    {
        ByteStream stream(cut);
        // Failure is -1, not 0, and the count of 5 checked next shows that no entry from the front
        // of the cut list was kept.
        EXPECT_EQ(-1, target->ReadSubLayerList(&document, stream.Get(), 0, 14));
    }
    EXPECT_EQ(5, target->GetSubLayerCount());
    ByteStream stream(list);
    // The list is undamaged, but asking for kLayerTagDraw instead of passing 0 makes the read
    // fail, as the list holds paths.
    EXPECT_EQ(-1, target->ReadSubLayerList(&document, stream.Get(), kLayerTagDraw, 14));
}

TEST(PathLayerCopies, CloneAssignOffsetAndCanvasSize)
{
    PatternDocument document;
    Held<PathBrushObject> brush = Hold(RoundBrush(3.0f));
    Held<LayerObjectPath> layer = Hold(new LayerObjectPath(&document, "パス1", 32, 32));
    PathObject* path = Triangle(&document, 2, brush.get());
    path->fillKind = kPathFillTile;
    path->SetFillBrush(brush.get());
    layer->InsertSubLayer(0, path);
    LayerObjectDraw* drawing = new LayerObjectDraw(&document, "描画", 32, 32);
    drawing->CoverRect(VMRect(1, 1, 5, 5));
    drawing->GetBlock(0)->Fill(0xFF000080u);
    layer->InsertSubLayer(1, drawing);
    layer->CoverRect(VMRect(0, 0, 8, 8));
    layer->GetBlock(0)->Fill(0x80808080u);
    layer->SetCurrentSubLayer(1);
    layer->converted = true;

    // A clone with pixels and sub-layers writes the same record.
    LayerObject* clone = layer->CloneResized(true, true, true, 0, 0);
    ASSERT_NE(nullptr, clone);
    Held<LayerObject> heldClone = Hold(clone);
    EXPECT_EQ(RecordOf(layer.get()), RecordOf(clone));
    LayerObjectPath* clonePath = static_cast<LayerObjectPath*>(clone);
    // The sub-layers are new objects, but the brushes inside them are still shared with the
    // original.
    EXPECT_NE(layer->GetSubLayer(0), clonePath->GetSubLayer(0));
    EXPECT_EQ(brush.get(), clonePath->GetPathObject(0, true)->GetFillBrush());

    // Assign shares the sub-layers and clones the blocks.
    Held<LayerObjectPath> assigned = Hold(new LayerObjectPath(&document, "other", 16, 16));
    // Gives the target a sub-layer, a name and a size that all differ, so equal records prove that
    // Assign replaced the old state and didn't add to it.
    assigned->InsertSubLayer(0, Triangle(&document, 0, nullptr));
    assigned->Assign(layer.get());
    EXPECT_EQ(RecordOf(layer.get()), RecordOf(assigned.get()));
    EXPECT_EQ(layer->GetSubLayer(0), assigned->GetSubLayer(0));
    // One reference from each layer's list. As the objects are shared, the Offset below moves the
    // sub-layers seen through assigned as well.
    EXPECT_EQ(2, layer->GetSubLayer(0)->GetRefCount());
    EXPECT_NE(layer->GetBlock(0), assigned->GetBlock(0));

    // Offset moves the paths' points and every raster sub-layer; the canvas
    // size reaches the sub-layers.
    layer->Offset(3, -1);
    // The first point started at (2, 0), so an offset of (3, -1) puts it at (5, -1). The raster
    // sub-layer's left edge goes from 1 to 4 and the layer's own block from 0 to 3.
    EXPECT_FLOAT_EQ(5.0f, layer->GetPathObject(0, true)->points[0].cp.anchor.x);
    EXPECT_FLOAT_EQ(-1.0f, layer->GetPathObject(0, true)->points[0].cp.anchor.y);
    EXPECT_EQ(4, static_cast<LayerObjectDraw*>(layer->GetSubLayer(1))->GetBlock(0)->GetRect().left);
    EXPECT_EQ(3, layer->GetBlock(0)->GetRect().left);
    layer->SetCanvasSize(40, 20, true);
    EXPECT_EQ(40, static_cast<LayerObjectDraw*>(layer->GetSubLayer(1))->canvasWidth);
    EXPECT_EQ(20, layer->GetPathObject(0, true)->canvasHeight);
}
