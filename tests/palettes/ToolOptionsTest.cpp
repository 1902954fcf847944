// The tool-option bar without its window: the page lookup, the modes'
// tools and buttons, the state of making a tool current, the control load
// and store table, and Option.dat (fixtures of versions 0 to 5 written
// from the stored layout by data/make_fixtures.py).
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "core/io/TQMemoryFile.h"
#include "palettes/ToolOptions.h"
#include "tests/support/TestSupport.h"

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes ReadFixture(const char* name)
{
    return tqtest::ReadSourceFile(std::string("tests/palettes/data/") + name);
}

// The version starts at 99, which no fixture has, so a matching version proves that ReadOptionFile
// wrote it.
struct Parsed {
    bool ok;
    ToolOptionValues options;
    TextToolValues text;
    uint32_t version = 99;
};

// "TestFace" is the name stored in the version-5 fixture. Its index 1 differs from the usual
// default 2, so a lookup that falls back is noticed.
TQArray<TQString> Faces()
{
    TQArray<TQString> faces;
    faces.Add(TQString("Other"));
    faces.Add(TQString("TestFace"));
    faces.Add(TQString("Default"));
    return faces;
}

// Options and text begin with their initial values, so whatever a file does not carry can be
// compared with a fresh ToolOptionValues.
Parsed Parse(const Bytes& bytes, const TQArray<TQString>& faces = Faces(), int32_t defaultFace = 2)
{
    Parsed p;
    TQMemoryFile file;
    file.Attach(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    p.ok = ReadOptionFile(&file, faces, defaultFace, &p.options, &p.text, &p.version);
    return p;
}

// Writes the lowest byte first: 101 becomes 65 00 00 00 in hex, -1 four times FF. There is no
// bounds check, so at + 4 must not pass the end of b.
void PutI32(Bytes& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// Offsets of a version-5 file with a face name of n bytes.
const size_t kFace = 141;
// The 4-byte name length sits at 141 and the name at 145, so all later fields shift by n. With the
// 8 letters of "TestFace" the text size is at 153.
size_t FaceEnd(size_t n)
{
    return 145 + n;
}

} // namespace

// ---------------------------------------------------------------------------
// Tools, modes and pages

TEST(ToolPages, TableByModeAndTool)
{
    struct Row {
        int32_t mode, tool, page;
    };
    // Page 144 doubles as the answer where a tool has no page: tools 20 and -1, the mode 2 rows,
    // and tools 8, 14 and 17 in mode 1. One tool can have a page per mode, as tool 2 has 229 and
    // 228.
    const Row rows[] = {
        {0, 0, 144},  {0, 1, 144},  {0, 2, 229},  {0, 3, 145},  {0, 4, 146},  {0, 5, 147},  {0, 6, 229},
        {0, 7, 145},  {0, 8, 198},  {0, 11, 198}, {0, 12, 191}, {0, 13, 197}, {0, 14, 199}, {0, 15, 193},
        {0, 16, 192}, {0, 17, 191}, {0, 18, 196}, {0, 19, 196}, {1, 0, 217},  {1, 1, 217},  {1, 2, 228},
        {1, 3, 224},  {1, 4, 219},  {1, 5, 223},  {1, 6, 228},  {1, 7, 224},  {1, 8, 144},  {1, 12, 221},
        {1, 13, 225}, {1, 14, 144}, {1, 15, 226}, {1, 16, 226}, {1, 17, 144}, {1, 18, 196}, {2, 0, 144},
        {2, 13, 144}, {2, 19, 144}, {0, 20, 144}, {0, -1, 144},
    };
    for (const Row& r : rows) EXPECT_EQ(r.page, GetToolPage(r.mode, r.tool)) << r.mode << "/" << r.tool;
    // Every page of the table is one of the twenty pages, each listed once.
    for (int32_t mode = 0; mode < 3; ++mode) {
        // Also reaches the tools the rows leave out, such as 9 and 10. A count of 0 means a page
        // missing from kToolPages, 2 a page listed twice.
        for (int32_t tool = 0; tool < kToolCount; ++tool) {
            const int32_t page = GetToolPage(mode, tool);
            int32_t found = 0;
            for (int32_t p : kToolPages) found += p == page;
            EXPECT_EQ(1, found) << page;
        }
    }
    EXPECT_EQ(144, kToolPages[0]);
    // Pages share their controls by id: 229 and 145 both hold the centre box.
    const int32_t* page229 = GetPageControls(229);
    // The lists end with a zero. Page 229 holds 1136 and then the end; page 144 holds only the
    // end, so an empty page still gives a readable list.
    EXPECT_EQ(1136, page229[0]);
    EXPECT_EQ(0, page229[1]);
    EXPECT_EQ(0, GetPageControls(144)[0]);
    EXPECT_EQ(1342, GetPageButtons(226)[0]);
    EXPECT_EQ(1253, GetPageButtons(199)[0]);
}

TEST(ToolModes, AcceptedToolsAndEnabledButtons)
{
    // Mode 1 takes these tools and refuses 8 to 11, 14 and 17.
    const int32_t pathTools[] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 15, 16, 18, 19};
    for (int32_t tool = 0; tool < kToolCount; ++tool) {
        bool inPath = false;
        for (int32_t t : pathTools) inPath |= t == tool;
        EXPECT_TRUE(IsToolAccepted(0, tool));
        EXPECT_EQ(inPath, IsToolAccepted(1, tool)) << tool;
        EXPECT_TRUE(IsToolAccepted(2, tool));
        EXPECT_TRUE(IsToolButtonEnabled(0, 500 + tool));
        EXPECT_EQ(inPath, IsToolButtonEnabled(1, 500 + tool)) << tool;
        // Acceptance and buttons are separate answers: mode 2 accepts each tool but has all its
        // buttons disabled. A button's id is 500 plus the tool, so tool 13 has 513.
        EXPECT_FALSE(IsToolButtonEnabled(2, 500 + tool));
    }
    EXPECT_FALSE(IsToolAccepted(0, 20));
    EXPECT_FALSE(IsToolAccepted(0, -1));
    EXPECT_FALSE(IsToolAccepted(-1, 0));
}

// mode x tool x force: whether anything happens, the buttons touched, and
// which tools are remembered.
TEST(ToolChangeState, ModeToolAndForce)
{
    struct Row {
        int32_t mode;
        int32_t current;
        int32_t tool;
        bool force;
        bool happens;
        int32_t first, last;
        int32_t normal, path;  // remembered afterwards (start 0, 0)
    };
    // An unforced change names the button group the tool is not in, a forced one all twenty. Tool
    // 3 in mode 0 gives 515 to 519 to clear, 503 to press, and 3 as the normal tool while the path
    // tool stays 0.
    const Row rows[] = {
        {0, 0, 0, false, false, 0, 0, 0, 0},       // already current
        {0, 0, 0, true, true, 500, 519, 0, 0},     // forced: refresh
        {0, 0, 3, false, true, 515, 519, 3, 0},    // 0..14 clear 515..519
        {0, 0, 16, false, true, 500, 514, 16, 0},  // 15..19 clear 500..514
        {0, 0, 18, false, true, 500, 514, 18, 18}, // a click on 18: both modes
        {0, 0, 19, false, true, 500, 514, 19, 19},
        {0, 0, 18, true, true, 500, 519, 18, 0},   // forced 18: this mode only
        {1, 0, 19, false, true, 500, 514, 19, 19},
        {1, 0, 18, true, true, 500, 519, 0, 18},
        {1, 0, 8, true, false, 0, 0, 0, 0},        // not a path tool
        {1, 0, 14, false, false, 0, 0, 0, 0},
        {1, 0, 13, false, true, 515, 519, 0, 13},
        {2, 0, 14, false, true, 515, 519, 0, 0},   // mode 2 remembers nothing
        {0, 0, 20, true, false, 0, 0, 0, 0},       // drag states are never current
        {-1, 0, 3, true, false, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        // A new state for each row keeps the remembered tools at 0 before the change, so the rows
        // do not depend on their order.
        ToolBarState state;
        state.mode = r.mode;
        state.currentTool = r.current;
        ToolChange change = {0, 0, 0};
        const bool happened = ChangeTool(state, r.tool, r.force, &change);
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << " tool " << r.tool << " force " << r.force);
        EXPECT_EQ(r.happens, happened);
        // After a refusal only the current tool is checked; the button and remembered columns of
        // such rows are not compared.
        if (!happened) {
            EXPECT_EQ(r.current, state.currentTool);
            continue;
        }
        EXPECT_EQ(r.first, change.firstButton);
        EXPECT_EQ(r.last, change.lastButton);
        EXPECT_EQ(500 + r.tool, change.pressButton);
        EXPECT_EQ(r.tool, state.currentTool);
        // The tool that was current moves to previousTool, on a forced refresh as well.
        EXPECT_EQ(r.current, state.previousTool);
        EXPECT_EQ(r.normal, state.normalTool);
        EXPECT_EQ(r.path, state.pathTool);
    }
}

// ---------------------------------------------------------------------------
// Controls

TEST(ToolControls, LoadTable)
{
    // Shapes are indexed by tool number, the other arrays by their own short lists: sides[1] is
    // tool 5, strength[2] tool 10, tolerance[0] tool 17. Each changed value differs from its
    // default, so a wrong index shows.
    ToolOptionValues o;
    o.shapes[3].outline = false;
    o.shapes[3].outlinePosition = -20;
    o.shapes[2].centre = true;
    o.sides[1] = 9;
    o.strength[2] = 33;
    o.blur[0] = 5;   // tool 15
    o.blur[3] = 6;   // tool 12
    o.tolerance[0] = 44;
    o.antialias[0] = false;  // tool 16
    o.gradientKind = 2;
    o.pathGradientKind = 4;
    struct Row {
        int32_t mode, tool, id, value;
        bool enabled;
    };
    // A tool without a value of its own gets a default: tool 9 reads 0 for 1175 and 1 for 1135.
    // With the outline of tool 3 off, 1175 still reports -20 but is disabled.
    const Row rows[] = {
        {0, 3, 1135, 0, true},   {0, 3, 1175, -20, false}, {0, 9, 1175, 0, true},  {0, 9, 1135, 1, true},
        {0, 2, 1136, 1, true},   {0, 6, 1136, 0, true},    {0, 9, 1136, 0, true},  {0, 5, 1131, 9, true},
        {0, 2, 1131, 3, true},   {0, 10, 1242, 33, true},  {0, 0, 1242, 50, true}, {0, 15, 1219, 5, true},
        {0, 12, 1219, 6, true},  {0, 13, 1219, 0, true},   {0, 17, 1207, 44, true}, {0, 16, 1207, 10, true},
        {0, 16, 1210, 0, true},  {0, 15, 1210, 1, true},   {0, 13, 1240, 2, true}, {1, 13, 1240, 4, true},
        {2, 13, 1240, 0, true},  {0, 18, 1228, 1, true},   {0, 18, 1234, 0, true}, {1, 12, 1356, 0, true},
    };
    for (const Row& r : rows) {
        // Both start opposite to what is expected, so an output that is not written fails the row.
        int32_t value = 12345;
        bool enabled = !r.enabled;
        ASSERT_TRUE(LoadControlValue(o, r.mode, r.tool, r.id, &value, &enabled)) << r.id;
        EXPECT_EQ(r.value, value) << r.mode << "/" << r.tool << "/" << r.id;
        EXPECT_EQ(r.enabled, enabled) << r.mode << "/" << r.tool << "/" << r.id;
    }
    // These ids hold no loadable value. The refusal has to come before the outputs are touched,
    // since both pointers are null.
    EXPECT_FALSE(LoadControlValue(o, 0, 14, 1245, nullptr, nullptr));
    EXPECT_FALSE(LoadControlValue(o, 0, 14, 1216, nullptr, nullptr));
}

TEST(ToolControls, StoreTableKeepsValuesPerToolAndRefusesOutOfRange)
{
    ToolOptionValues o;
    // One check box, two tools of one page: separate flags.
    EXPECT_TRUE(StoreControlValue(o, 0, 2, 1136, 1));
    EXPECT_TRUE(o.shapes[2].centre);
    EXPECT_FALSE(o.shapes[6].centre);
    // Out of range or another tool: nothing stored.
    struct Refused {
        int32_t mode, tool, id, value;
    };
    // Most rows sit one step outside a range: 2 and 361 for 1131, 101 for 1175. Others pair a
    // fitting value with the wrong tool: 1175 with tool 9 loads a default but cannot be stored.
    // For 1240 the limit depends on the mode, as 4 is refused in mode 0 and taken in mode 1.
    const Refused refused[] = {
        {0, 4, 1131, 2},   {0, 4, 1131, 361}, {0, 3, 1131, 5},  {0, 3, 1175, 101}, {0, 9, 1175, 0},
        {0, 12, 1207, 101}, {0, 15, 1207, 5}, {0, 13, 1219, 5}, {0, 8, 1242, -1},  {0, 13, 1230, 101},
        {0, 13, 1240, 4},  {1, 13, 1240, 5},  {0, 13, 1240, -1}, {1, 12, 1356, -1}, {1, 12, 1357, 6},
        {1, 12, 1362, 3},  {1, 12, 1363, -1}, {0, 14, 1245, 0},
    };
    // Copied after the store above, so the comparison of the whole set catches a refused call that
    // changed some other field.
    const ToolOptionValues before = o;
    for (const Refused& r : refused) {
        EXPECT_FALSE(StoreControlValue(o, r.mode, r.tool, r.id, r.value)) << r.tool << "/" << r.id << "=" << r.value;
    }
    EXPECT_TRUE(before == o);
    // The same control writes two fields: mode 1 sets pathGradientKind and leaves gradientKind at
    // 0, mode 0 the reverse.
    EXPECT_TRUE(StoreControlValue(o, 1, 13, 1240, 4));
    EXPECT_EQ(4, o.pathGradientKind);
    EXPECT_EQ(0, o.gradientKind);
    EXPECT_TRUE(StoreControlValue(o, 0, 13, 1240, 3));
    EXPECT_EQ(3, o.gradientKind);
    EXPECT_TRUE(StoreControlValue(o, 0, 17, 1207, 0));
    EXPECT_EQ(0, o.tolerance[0]);
    EXPECT_EQ(10, o.tolerance[1]);
    // The rotation angle: typed 400 changes nothing, a NaN neither.
    EXPECT_FALSE(StoreRotationAngle(o, 400.0));
    // Comparisons with NaN are false, so a test for "below or above the range" alone would let it
    // through. The limit -360 itself is accepted.
    EXPECT_FALSE(StoreRotationAngle(o, nan("")));
    EXPECT_EQ(0.0, o.rotationAngle);
    EXPECT_TRUE(StoreRotationAngle(o, -360.0));
    EXPECT_EQ(-360.0, o.rotationAngle);
}

// ---------------------------------------------------------------------------
// Option.dat

TEST(OptionFile, VersionFiveIsReadAndWrittenByTheOffsetTable)
{
    const Bytes bytes = ReadFixture("option-v5.dat");
    // 195 bytes are fixed and 8 belong to the name "TestFace".
    ASSERT_EQ(195u + 8u, bytes.size());
    const Parsed p = Parse(bytes);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(5u, p.version);
    const ToolOptionValues& o = p.options;
    // Each tool takes 7 bytes, three flags and a 4-byte position, so eight tools fill offsets 12
    // to 67 and the sides follow at 68. The position differs per tool, -30 for tool 0 and 40 for
    // tool 7, which exposes a shifted read.
    for (int32_t t = 0; t < 8; ++t) {
        EXPECT_EQ(t % 2 == 0, o.shapes[t].centre) << t;
        EXPECT_EQ(t != 3, o.shapes[t].outline) << t;
        EXPECT_EQ(t * 10 - 30, o.shapes[t].outlinePosition) << t;
        EXPECT_EQ(t != 5, o.shapes[t].outlineAntialias) << t;
    }
    EXPECT_EQ(5, o.sides[0]);
    EXPECT_EQ(7, o.sides[1]);
    EXPECT_EQ(63, o.strength[3]);
    EXPECT_TRUE(o.useMergedImage[1]);
    EXPECT_EQ(14, o.blur[3]);
    EXPECT_EQ(22, o.tolerance[1]);
    EXPECT_TRUE(o.mergedTest[1]);
    EXPECT_EQ(2, o.gradientKind);
    EXPECT_EQ(70, o.colorAOpacity);
    EXPECT_FALSE(o.useBackColor);
    EXPECT_EQ(80, o.backOpacity);
    EXPECT_TRUE(o.reverse);
    EXPECT_EQ(-45.5, o.rotationAngle);
    EXPECT_FALSE(o.bilinear);
    EXPECT_FALSE(o.boundaryAlpha);
    EXPECT_FALSE(o.connectPath);
    EXPECT_TRUE(o.showCurrentPathOnly);
    EXPECT_TRUE(o.showLayers);
    EXPECT_EQ(4, o.pathGradientKind);
    EXPECT_EQ(2, o.fill.type);
    EXPECT_EQ(3, o.fill.region);
    EXPECT_EQ(1, o.fill.target);
    EXPECT_EQ(2, o.fill.create);
    // The file stores the face by name; the index is its place in Faces(). That is why the writer
    // below is handed the name again.
    EXPECT_EQ(1, p.text.faceIndex);
    EXPECT_EQ(24, p.text.size);
    EXPECT_TRUE(p.text.bold);
    EXPECT_TRUE(p.text.italic);
    EXPECT_FALSE(p.text.antialias);
    EXPECT_EQ(1, p.text.colorChoice);
    EXPECT_TRUE(p.text.vertical);

    // The writer gives the same bytes back.
    TQMemoryFile out;
    ASSERT_TRUE(out.Create(1024, false));
    ASSERT_TRUE(WriteOptionFile(&out, o, p.text, TQString("TestFace")));
    // The size is asserted first because memcmp reads that many bytes from the written buffer.
    ASSERT_EQ(static_cast<int64_t>(bytes.size()), out.GetSize());
    EXPECT_EQ(0, memcmp(bytes.data(), out.GetBuffer(), bytes.size()));
}

TEST(OptionFile, OlderVersionsDiffer)
{
    // Supplies the expected value for each field that an older version does not carry.
    const ToolOptionValues initial;
    for (uint32_t v = 0; v <= 4; ++v) {
        SCOPED_TRACE(testing::Message() << "version " << v);
        const Parsed p = Parse(ReadFixture(("option-v" + std::to_string(v) + ".dat").c_str()));
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(v, p.version);
        const ToolOptionValues& o = p.options;
        // 0..2 carry no centre flags.
        EXPECT_EQ(v >= 3, o.shapes[0].centre);
        EXPECT_EQ(-30, o.shapes[0].outlinePosition);
        EXPECT_EQ(7, o.sides[1]);
        // 0, 1: only tools 8..10 (the skipped word does not become a strength).
        EXPECT_EQ(62, o.strength[2]);
        EXPECT_EQ(v <= 1 ? initial.strength[3] : 63, o.strength[3]);
        // Version 0 gives whole degrees only; from version 1 on the half degree is kept.
        EXPECT_EQ(v == 0 ? -45.0 : -45.5, o.rotationAngle);
        EXPECT_FALSE(o.transformAntialias);
        // Boundary alpha only in version 5.
        EXPECT_EQ(initial.boundaryAlpha, o.boundaryAlpha);
        if (v <= 1) {
            // The file ends after the transform flags: the rest stays.
            EXPECT_EQ(initial.selectDrawnPath, o.selectDrawnPath);
            EXPECT_EQ(initial.showLayers, o.showLayers);
            EXPECT_EQ(initial.pathGradientKind, o.pathGradientKind);
            EXPECT_EQ(0, o.fill.type);
            continue;
        }
        EXPECT_FALSE(o.selectDrawnPath);
        // connectPath is read from version 3 on, so version 2 keeps the initial value although its
        // neighbours are read.
        EXPECT_EQ(v >= 3 ? false : initial.connectPath, o.connectPath);
        EXPECT_FALSE(o.snapPath);
        EXPECT_TRUE(o.showLayers);
        EXPECT_EQ(4, o.pathGradientKind);
        EXPECT_EQ(2, o.fill.type);
        EXPECT_EQ(3, o.fill.region);
        // 2, 3: two flags (off gives Target 2, on gives Create 2).
        EXPECT_EQ(v >= 4 ? 1 : 2, o.fill.target);
        EXPECT_EQ(2, o.fill.create);
    }
}

TEST(OptionFile, FaceNames)
{
    // Unknown on this machine: the default face.
    Parsed p = Parse(ReadFixture("option-v5.dat"), Faces(), 0);
    ASSERT_TRUE(p.ok);
    // The default is 0 here, so 1 can come only from finding the name.
    EXPECT_EQ(1, p.text.faceIndex);
    TQArray<TQString> without;
    without.Add(TQString("Default"));
    without.Add(TQString("Else"));
    p = Parse(ReadFixture("option-v5.dat"), without, 0);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(0, p.text.faceIndex);
    EXPECT_TRUE(GetTextFaceName(without, p.text.faceIndex) == TQString("Default"));
    // A default index outside the list gives the fallback face.
    p = Parse(ReadFixture("option-v5.dat"), without, 7);
    ASSERT_TRUE(p.ok);
    // Neither the stored name nor index 7 exists in this list of two, so the check goes through
    // GetTextFaceName, which has to cope with whatever index was kept.
    EXPECT_TRUE(GetTextFaceName(without, p.text.faceIndex) == TQString(kFallbackTextFace));

    // Empty, over-long, longer than the file, negative, with a zero byte:
    // refused before anything is taken.
    const Bytes base = ReadFixture("option-v5.dat");
    // 1000000 is far more than the 203 bytes of the file, and -1 would be a huge length if taken
    // as unsigned.
    const int32_t lengths[] = {0, kOptionFaceNameLimit + 1, 1000000, -1};
    for (int32_t length : lengths) {
        Bytes b = base;
        PutI32(b, kFace, length);
        ToolOptionValues options;
        TextToolValues text;
        TQMemoryFile file;
        file.Attach(b.data(), 0, static_cast<int32_t>(b.size()));
        EXPECT_FALSE(ReadOptionFile(&file, Faces(), 2, &options, &text, nullptr)) << length;
        // The length at 141 lies behind the shapes, sides and strengths, so values already read
        // must be held back until the whole file has passed.
        EXPECT_TRUE(options == ToolOptionValues()) << length;
        EXPECT_TRUE(text == TextToolValues()) << length;
    }
    Bytes zero = base;
    // Offset 148 is the fourth letter of "TestFace". The length still says 8, but the name would
    // end after three letters.
    zero[kFace + 4 + 3] = 0;
    EXPECT_FALSE(Parse(zero).ok);
}

TEST(OptionFile, RefusedFilesChangeNothing)
{
    const Bytes base = ReadFixture("option-v5.dat");
    ASSERT_FALSE(base.empty());
    const size_t n = 8;
    struct Damage {
        const char* what;
        size_t at;
        int32_t value;
    };
    // The other bytes stay valid, so each row fails for its own value. Several are one above the
    // highest accepted number: gradient kind 4, Type 4, Region 6 and Target 3 still pass in
    // EnumerationsAreKeptToTheirLists.
    const Damage damages[] = {
        {"version 6", 8, 6},
        {"outline position 101", 14, 101},
        {"sides 2", 68, 2},
        {"strength 101", 76, 101},
        {"blur -1", 96, -1},
        {"tolerance 101", 115, 101},
        {"gradient kind 5", 127, 5},
        {"opacity 101", 131, 101},
        {"text size 0", FaceEnd(n), 0},
        {"text size 1001", FaceEnd(n), 1001},
        {"colour choice 2", FaceEnd(n) + 7, 2},
        {"path gradient kind 5", 175 + n, 5},
        {"Type 5", 179 + n, 5},
        {"Region 7", 183 + n, 7},
        {"Target 4", 187 + n, 4},
        {"Create -1", 191 + n, -1},
    };
    for (const Damage& d : damages) {
        Bytes b = base;
        PutI32(b, d.at, d.value);
        ToolOptionValues options;
        TextToolValues text;
        TQMemoryFile file;
        file.Attach(b.data(), 0, static_cast<int32_t>(b.size()));
        EXPECT_FALSE(ReadOptionFile(&file, Faces(), 2, &options, &text, nullptr)) << d.what;
        // The last row is the hardest: Create is the final field, at 199 to 202, so everything
        // before it was valid and still nothing may be handed over.
        EXPECT_TRUE(options == ToolOptionValues()) << d.what;
        EXPECT_TRUE(text == TextToolValues()) << d.what;
    }
    // The angle: out of range, and not a number.
    Bytes angle = base;
    const double big = 361.0;
    // The angle is an 8-byte double at 165, an odd offset, so it is copied as bytes instead of
    // written through a double pointer.
    memcpy(&angle[157 + n], &big, 8);
    EXPECT_FALSE(Parse(angle).ok);
    const double nanValue = nan("");
    memcpy(&angle[157 + n], &nanValue, 8);
    EXPECT_FALSE(Parse(angle).ok);
    // Short by one byte, one byte too many, another tag.
    Bytes shortFile(base.begin(), base.end() - 1);
    EXPECT_FALSE(Parse(shortFile).ok);
    Bytes longFile = base;
    longFile.push_back(0);
    // The size has to match exactly; a trailing byte is refused just like a missing one.
    EXPECT_FALSE(Parse(longFile).ok);
    Bytes tag = base;
    // Byte 4 belongs to the part ahead of the version at 8.
    tag[4] = 'X';
    EXPECT_FALSE(Parse(tag).ok);
    // Flag bytes other than 0 and 1 read as off (not a failure).
    Bytes flags = base;
    // The fixture has this flag on, so reading off shows that the 7 was taken as a flag that is
    // not set.
    flags[12] = 7;  // centre of tool 0
    const Parsed p = Parse(flags);
    ASSERT_TRUE(p.ok);
    EXPECT_FALSE(p.options.shapes[0].centre);
}

// The one value above each list that old files and the registry carry
// reaches no tool: it becomes the list's last entry.
TEST(OptionFile, EnumerationsAreKeptToTheirLists)
{
    Bytes b = ReadFixture("option-v5.dat");
    const size_t n = 8;
    PutI32(b, 127, 4);  // normal gradient kind 4: accepted, not stored
    PutI32(b, 179 + n, 4);
    PutI32(b, 183 + n, 6);
    PutI32(b, 187 + n, 3);
    PutI32(b, 191 + n, 3);
    const Parsed p = Parse(b);
    ASSERT_TRUE(p.ok);
    // Unlike the fill values, kind 4 is not moved to the last entry: the fixture's 2 was
    // overwritten, and the field keeps its initial 0.
    EXPECT_EQ(0, p.options.gradientKind);
    // Each fill value drops by one to its last entry: type 4 to 3, region 6 to 5, target and
    // create 3 to 2.
    EXPECT_EQ(3, p.options.fill.type);
    EXPECT_EQ(5, p.options.fill.region);
    EXPECT_EQ(2, p.options.fill.target);
    EXPECT_EQ(2, p.options.fill.create);

    // The clamp is also called directly, with values a file would be refused for. Both ends hold:
    // -7 and INT32_MIN become 0, region 99 becomes 5.
    PathFillSettings wild;
    wild.type = -7;
    wild.region = 99;
    wild.target = 3;
    wild.create = INT32_MIN;
    const PathFillSettings kept = ClampPathFillSettings(wild);
    EXPECT_EQ(0, kept.type);
    EXPECT_EQ(5, kept.region);
    EXPECT_EQ(2, kept.target);
    EXPECT_EQ(0, kept.create);
}
