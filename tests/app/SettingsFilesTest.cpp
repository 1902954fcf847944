// The settings files as bytes: Config.dat version 5 written and read back,
// every older version's layout, a table of damaged files (each refused
// whole, every value at its default), empty list entries, and Window.dat's
// placements.
#include <gtest/gtest.h>

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "app/SettingsFiles.h"
#include "core/io/TQMemoryFile.h"

namespace {

// Builds settings files byte by byte or with the program's writers, reads them back through memory
// files and compares the resulting records. Bytes assembles a file, Read and ReadPlacement run the
// readers over it, and Written turns a record back into bytes, so two records can be compared as
// files. Strings and lists become standard types first, which the test library can compare and
// print. The damage tests overwrite or cut a valid file at fixed offsets, so those offsets depend
// on the field order in Version5.
std::string Text(const TQString& s)
{
    return s.data ? std::string(s.data, static_cast<size_t>(s.length)) : std::string();
}

// Keeps the order of the list, so a comparison covers the order of the entries as well as their
// text.
std::vector<std::string> Texts(const TQArray<TQString>& list)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetCount(); ++i) out.push_back(Text(list[i]));
    return out;
}

// A settings file built field by field.
struct Bytes {
    std::vector<uint8_t> data;
    // Adds the bytes without a length or a closing zero. Like the other builders it returns the
    // object, so a file can be written as one chain in field order.
    Bytes& Raw(const std::string& s)
    {
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    // Writes the low byte first, whatever the host's own order: 640 is 0x280 and becomes 80 02 00
    // 00.
    Bytes& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // The cast keeps the bit pattern, so -1 becomes four FF bytes.
    Bytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    Bytes& B(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    // A text is its length in four bytes and then its characters, with no zero. A four-character
    // path thus takes eight bytes.
    Bytes& Str(const std::string& s)
    {
        I32(static_cast<int32_t>(s.size()));
        return Raw(s);
    }
    // Signature, tag and version take four bytes each, so the version stands at offset 8 and the
    // first field at 12.
    Bytes& Header(uint32_t version) { return Raw("TQa2").Raw("COnf").U32(version); }
};

// A version-5 Config.dat with the given lists and folders, the values
// differing from every default.
Bytes Version5(const std::vector<std::string>& opened, const std::string& layerFolder, const std::string& base)
{
    Bytes b;
    // Offsets of these fields: undo steps 12, memory limit 16, grid flag 20, grid width 21, height
    // 25 and colour 29, show paths 33, maximised 34, new width 35 and height 39. The flags are
    // single bytes, so the later numbers are not aligned to four.
    b.Header(5).I32(50).I32(1000).B(1).I32(32).I32(24).U32(0x7F00FF00u).B(0).B(1).I32(640).I32(480);
    // Goes on with the canvas colour at 43, transparency at 47, layer type at 48, fill mode at 52,
    // blur at 56, shrink at 60 and expand at 64.
    b.U32(0xFF112233u).B(0).I32(2).I32(3).I32(7).I32(9).I32(11);
    // The count of opened files stands at 68, the length of the first path at 72 and its
    // characters from 76. What follows moves with the lengths of the texts.
    b.I32(static_cast<int32_t>(opened.size()));
    for (const std::string& s : opened) b.Str(s);
    b.I32(1).Str("C:\\saved.tq2");
    b.I32(1).Str("C:\\folder");
    b.Str(layerFolder).Str(base);
    return b;
}

// The default limit of 2048 is above the memory limits that most tests store, so it changes
// nothing unless a test passes a smaller one.
bool Read(const Bytes& bytes, ProgramConfig* config, int32_t largest = 2048)
{
    TQMemoryFile file;
    file.Attach(bytes.data.data(), 0, static_cast<int32_t>(bytes.data.size()));
    return ReadConfigFile(&file, config, largest);
}

std::vector<uint8_t> Written(const ProgramConfig& config)
{
    TQMemoryFile file;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(file.Create(256, false));
    EXPECT_TRUE(WriteConfigFile(&file, config));
    const uint8_t* p = file.GetBuffer();
    // Copied out here because the buffer belongs to the file object, which ends with this
    // function.
    return std::vector<uint8_t>(p, p + file.GetSize());
}

TEST(ConfigFileTest, Version5RoundTrip)
{
    ProgramConfig written;
    written.undoSteps = 77;
    written.memoryLimitMB = 900;
    written.gridOn = true;
    // Several values sit on the edge of their range: the damage table below shows a grid width of
    // 3 and a new height of 5121 refused, while 4 and 5120 are taken here.
    written.gridWidth = 5120;
    written.gridHeight = 4;
    written.gridColor = 0x12345678u;
    written.showPaths = false;
    written.documentsMaximized = true;
    written.newWidth = 1;
    written.newHeight = 5120;
    written.newCanvasColor = 0x00ABCDEFu;
    written.newTransparent = false;
    written.newLayerKind = 2;
    written.fillMode = 3;
    written.selectionBlur = 20;
    written.selectionShrink = 100;
    written.selectionExpand = 42;
    // Ten entries are the longest list that is read; eleven make the file refused.
    for (int i = 0; i < 10; ++i) written.recentOpened.Add(TQString(("C:\\絵\\" + std::to_string(i) + ".tq2").c_str()));
    written.recentSaved.Add(TQString("D:\\a.tq2"));
    written.recentFolders.Add(TQString("C:"));
    written.layerFileFolder = TQString("C:\\layers\\");
    written.workFolderBase = TQString("E:\\work\\");

    const std::vector<uint8_t> bytes = Written(written);
    // The fixed part: header, then the fields up to the first list at 68.
    ASSERT_GE(bytes.size(), 72u);
    EXPECT_EQ(std::string("TQa2COnf"), std::string(bytes.begin(), bytes.begin() + 8));
    EXPECT_EQ(5, bytes[8]);
    // 77 fits in one byte, so looking at the low byte of the number is enough.
    EXPECT_EQ(77, bytes[12]);
    EXPECT_EQ(1, bytes[20]);
    EXPECT_EQ(0, bytes[33]);  // show paths
    EXPECT_EQ(1, bytes[34]);  // maximised
    EXPECT_EQ(10, bytes[68]);  // the opened-files count

    Bytes copy;
    copy.data = bytes;
    ProgramConfig read;
    ASSERT_TRUE(Read(copy, &read));
    EXPECT_EQ(77, read.undoSteps);
    EXPECT_EQ(900, read.memoryLimitMB);
    EXPECT_TRUE(read.gridOn);
    EXPECT_EQ(5120, read.gridWidth);
    EXPECT_EQ(4, read.gridHeight);
    EXPECT_EQ(0x12345678u, read.gridColor);
    EXPECT_FALSE(read.showPaths);
    EXPECT_TRUE(read.documentsMaximized);
    EXPECT_EQ(1, read.newWidth);
    EXPECT_EQ(5120, read.newHeight);
    EXPECT_EQ(0x00ABCDEFu, read.newCanvasColor);
    EXPECT_FALSE(read.newTransparent);
    EXPECT_EQ(2, read.newLayerKind);
    EXPECT_EQ(3, read.fillMode);
    EXPECT_EQ(20, read.selectionBlur);
    EXPECT_EQ(100, read.selectionShrink);
    EXPECT_EQ(42, read.selectionExpand);
    EXPECT_EQ(Texts(written.recentOpened), Texts(read.recentOpened));
    EXPECT_EQ(std::vector<std::string>{"D:\\a.tq2"}, Texts(read.recentSaved));
    EXPECT_EQ(std::vector<std::string>{"C:"}, Texts(read.recentFolders));
    EXPECT_EQ("C:\\layers\\", Text(read.layerFileFolder));
    EXPECT_EQ("E:\\work\\", Text(read.workFolderBase));
    // Written again, the bytes are the same.
    EXPECT_EQ(bytes, Written(read));
}

TEST(ConfigFileTest, TheWriterLeavesOutWhatTheReaderWouldRefuse)
{
    ProgramConfig config;
    // Two more than the list may hold. Since the reader refuses a whole file for one bad entry,
    // the writer has to drop the excess, or all settings would be lost at the next read.
    for (int i = 0; i < 12; ++i) config.recentOpened.Add(TQString(("C:\\" + std::to_string(i)).c_str()));
    // 260 bytes is one more than the longest path. The valid entry after it must still be written,
    // which shows that one entry is skipped and not the rest of the list.
    config.recentSaved.Add(TQString(std::string(260, 'a').c_str()));
    config.recentSaved.Add(TQString("C:\\kept.tq2"));
    // The explicit length of 6 keeps the zero byte inside the text; without it the string would
    // end before the zero and be valid.
    config.recentFolders.Add(TQString("C:\\a\0b", 6, 0));
    config.workFolderBase = TQString(std::string(300, 'w').c_str());
    Bytes bytes;
    bytes.data = Written(config);
    ProgramConfig read;
    ASSERT_TRUE(Read(bytes, &read));
    EXPECT_EQ(10, read.recentOpened.GetCount());
    EXPECT_EQ(std::vector<std::string>{"C:\\kept.tq2"}, Texts(read.recentSaved));
    EXPECT_EQ(0, read.recentFolders.GetCount());
    // A single folder cannot be left out of the layout, so an overlong one reads back as an empty
    // text.
    EXPECT_EQ("", Text(read.workFolderBase));
}

TEST(ConfigFileTest, OlderVersionsLackTheirLaterFields)
{
    // Version 0: no show-paths, maximised, layer type, shrink, expand or
    // folder fields.
    Bytes v0;
    v0.Header(0).I32(40).I32(256).B(1).I32(8).I32(8).U32(0x11223344u).I32(300).I32(200).U32(0xFF00FF00u).B(0);
    // Fill mode 1 and blur 5 are followed directly by the lists, as version 0 has no layer type,
    // shrink or expand between them.
    v0.I32(1).I32(5);
    v0.I32(1).Str("C:\\old.tq2").I32(0).I32(0);
    ProgramConfig c;
    c.showPaths = false;  // a value the file does not hold stays as it was
    ASSERT_TRUE(Read(v0, &c));
    EXPECT_EQ(40, c.undoSteps);
    EXPECT_EQ(256, c.memoryLimitMB);
    EXPECT_EQ(300, c.newWidth);
    EXPECT_EQ(200, c.newHeight);
    EXPECT_EQ(1, c.fillMode);
    EXPECT_EQ(5, c.selectionBlur);
    EXPECT_FALSE(c.showPaths);
    // From here to the expand value the checks see the record's own defaults, since version 0
    // holds none of these fields.
    EXPECT_FALSE(c.documentsMaximized);
    EXPECT_EQ(0, c.newLayerKind);
    EXPECT_EQ(1, c.selectionShrink);
    EXPECT_EQ(1, c.selectionExpand);
    EXPECT_EQ(std::vector<std::string>{"C:\\old.tq2"}, Texts(c.recentOpened));

    // Version 5 with an empty layer-file folder and a work-folder base.
    ProgramConfig d;
    // Set beforehand to tell two cases apart: an empty text that is in the file replaces the old
    // value, while a field the file lacks leaves it.
    d.layerFileFolder = TQString("X:\\before\\");
    ASSERT_TRUE(Read(Version5({}, "", "D:\\base\\"), &d));
    EXPECT_EQ("", Text(d.layerFileFolder));
    EXPECT_EQ("D:\\base\\", Text(d.workFolderBase));

    // A memory limit above the largest allowed one is lowered to it.
    ProgramConfig e;
    // The four bytes at offset 16 are the memory limit, after the 12-byte header and the undo
    // steps.
    Bytes big = Version5({}, "", "");
    big.data[16] = 0xA0;  // 100000 = 0x186A0
    big.data[17] = 0x86;
    big.data[18] = 0x01;
    big.data[19] = 0x00;
    // With a largest value of 1500 the stored 100000 is lowered and the file accepted. A limit
    // that is too small, such as 63 in the table below, makes the file refused instead.
    ASSERT_TRUE(Read(big, &e, 1500));
    EXPECT_EQ(1500, e.memoryLimitMB);
}

// Each damaged file is refused whole: nothing of it is taken, every value
// keeps its default, and nothing outside the bounds is taken.
TEST(ConfigFileTest, DamagedFilesAreRefusedWhole)
{
    // Each case holds a function that builds its file, so the table can mix patched, cut and
    // freshly built files.
    struct Case {
        const char* name;
        std::function<Bytes()> make;
    };
    // Three characters for the drive and 256 more make 259, the longest path; path260 adds one.
    const std::string path259 = "C:\\" + std::string(256, 'p');
    const std::string path260 = path259 + "q";
    // Overwrites bytes of a valid file without changing its size, so the patch is the one reason
    // for a refusal. The values are captured by copy because the returned function runs after this
    // call has ended.
    auto patched = [](size_t at, std::vector<uint8_t> bytes) {
        return [at, bytes] {
            Bytes b = Version5({"C:\\a"}, "", "");
            for (size_t k = 0; k < bytes.size(); ++k) b.data[at + k] = bytes[k];
            return b;
        };
    };
    // Shortens a valid file with two recent paths to the given size, so the end can be placed in
    // the middle of a chosen field.
    auto cut = [](size_t size) {
        return [size] {
            Bytes b = Version5({"C:\\a", "C:\\bbbbbbbb"}, "", "");
            b.data.resize(size);
            return b;
        };
    };
    // The patches replace as many bytes as the old value needs: 50 undo steps lie in one byte,
    // while the limit 1000 is 0x3E8 and needs its second byte cleared too. The bytes 01 14 at 39
    // give 0x1401, which is 5121. A cut at 40 leaves one byte of the new height. The cut at 72 + 8
    // + 4 + 5 passes the first path and the second length and leaves 5 of 11 characters.
    const std::vector<Case> cases = {
        {"wrong signature", patched(0, {'X'})},
        {"wrong tag", patched(4, {'c'})},
        {"version 6", patched(8, {6})},
        {"header cut", cut(7)},
        {"undo steps 4", patched(12, {4})},
        {"undo steps 101", patched(12, {101})},
        {"memory limit 63", patched(16, {63, 0})},
        {"grid flag 2", patched(20, {2})},
        {"grid width 3", patched(21, {3, 0})},
        {"new image size cut", cut(40)},
        {"new image height 5121", patched(39, {0x01, 0x14})},
        {"layer type 3", patched(48, {3})},
        {"eleven recent files",
         [] {
             std::vector<std::string> many;
             for (int i = 0; i < 11; ++i) many.push_back("C:\\" + std::to_string(i));
             // Every path is valid by itself, so the refusal comes from the count of 11.
             return Version5(many, "", "");
         }},
        {"negative recent count", patched(68, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"negative text length", patched(72, {0xFE, 0xFF, 0xFF, 0xFF})},
        {"huge text length", patched(72, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"path of 260 bytes", [&] { return Version5({"C:\\first", path260}, "", ""); }},
        {"text with a zero byte", [] { return Version5({"C:\\ok", std::string("C:\\a\0b", 6)}, "", ""); }},
        {"text cut short", cut(72 + 8 + 4 + 5)},
        {"work-folder base of 260 bytes", [&] { return Version5({"C:\\a"}, "", path260); }},
        {"work-folder base cut short", [] {
             Bytes b = Version5({"C:\\a"}, "", "D:\\base\\");
             // The missing byte is the last of the file, so everything before it has been read
             // correctly and must still be thrown away.
             b.data.pop_back();
             return b;
         }},
    };
    // Default records are compared as written bytes, which covers the fields without naming each
    // one.
    const std::vector<uint8_t> defaults = Written(ProgramConfig());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramConfig read;
        EXPECT_FALSE(Read(c.make(), &read));
        EXPECT_EQ(defaults, Written(read)) << "nothing of a refused file is taken";
        // Checked apart from the bytes because the writer drops unfit entries: a leftover empty or
        // overlong path would not show in the written file.
        EXPECT_EQ(0, read.recentOpened.GetCount());
    }
    // A path of exactly 259 bytes is a path.
    ProgramConfig longest;
    // Uses the longest path both in a list and as the work-folder base, the counterpart of the two
    // 260-byte cases above.
    EXPECT_TRUE(Read(Version5({path259}, "", path259), &longest));
    EXPECT_EQ(std::vector<std::string>{path259}, Texts(longest.recentOpened));
    EXPECT_EQ(path259, Text(longest.workFolderBase));
}

// Every version's exact layout: the fields of that version and no others,
// read to the last byte; the same file one byte short is refused whole.
TEST(ConfigFileTest, EachVersionHasItsOwnLayout)
{
    for (uint32_t v = 0; v <= 5; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        Bytes b;
        b.Header(v).I32(50).I32(1000).B(1).I32(32).I32(24).U32(0x7F00FF00u);
        // Later fields are inserted among the older ones and not added at the end. Show paths came
        // with version 3 but stands before the maximised flag of version 1, so the order of these
        // conditions is the layout itself.
        if (v >= 3) b.B(0);  // show paths
        if (v >= 1) b.B(1);  // maximised
        b.I32(640).I32(480).U32(0xFF112233u).B(0);
        if (v >= 2) b.I32(2);  // first layer type
        b.I32(3).I32(7);
        if (v >= 1) b.I32(9).I32(11);
        b.I32(1).Str("C:\\a").I32(1).Str("C:\\s").I32(1).Str("C:\\f");
        if (v >= 4) b.Str("C:\\L\\");
        if (v >= 5) b.Str("D:\\B\\");

        TQMemoryFile file;
        // Attached here and not through Read, because the position after reading is needed below.
        file.Attach(b.data.data(), 0, static_cast<int32_t>(b.data.size()));
        ProgramConfig c;
        ASSERT_TRUE(ReadConfigFile(&file, &c, 2048));
        // A field read too many or too few for the version would leave the position short of the
        // end, or make the read fail.
        EXPECT_EQ(static_cast<int64_t>(b.data.size()), file.Tell()) << "every byte is a field of the version";
        EXPECT_EQ(50, c.undoSteps);
        EXPECT_EQ(1000, c.memoryLimitMB);
        EXPECT_TRUE(c.gridOn);
        EXPECT_EQ(32, c.gridWidth);
        EXPECT_EQ(24, c.gridHeight);
        EXPECT_EQ(0x7F00FF00u, c.gridColor);
        // The file stores 0 and the default is true, so the result tells whether the field was
        // read: true for versions 0 to 2, false from 3 on. The other conditional checks work in
        // the same way.
        EXPECT_EQ(v < 3, c.showPaths);
        EXPECT_EQ(v >= 1, c.documentsMaximized);
        EXPECT_EQ(640, c.newWidth);
        EXPECT_EQ(480, c.newHeight);
        EXPECT_EQ(0xFF112233u, c.newCanvasColor);
        EXPECT_FALSE(c.newTransparent);
        EXPECT_EQ(v >= 2 ? 2 : 0, c.newLayerKind);
        EXPECT_EQ(3, c.fillMode);
        EXPECT_EQ(7, c.selectionBlur);
        EXPECT_EQ(v >= 1 ? 9 : 1, c.selectionShrink);
        EXPECT_EQ(v >= 1 ? 11 : 1, c.selectionExpand);
        EXPECT_EQ(std::vector<std::string>{"C:\\a"}, Texts(c.recentOpened));
        EXPECT_EQ(std::vector<std::string>{"C:\\s"}, Texts(c.recentSaved));
        EXPECT_EQ(std::vector<std::string>{"C:\\f"}, Texts(c.recentFolders));
        EXPECT_EQ(v >= 4 ? "C:\\L\\" : "", Text(c.layerFileFolder));
        EXPECT_EQ(v >= 5 ? "D:\\B\\" : "", Text(c.workFolderBase));

        Bytes shorter = b;
        // In every version the last field is a text: the recent folder up to version 3, the layer
        // folder in 4 and the work-folder base in 5. Its length then promises one byte more than
        // there is.
        shorter.data.pop_back();
        ProgramConfig refused;
        EXPECT_FALSE(Read(shorter, &refused));
        EXPECT_EQ(Written(ProgramConfig()), Written(refused));
    }
}

// The reader drops the empty list entries the writer drops, so that a file
// reads back as it is written again.
TEST(ConfigFileTest, EmptyRecentEntriesAreDroppedByTheReaderAsByTheWriter)
{
    Bytes b;
    b.Header(5).I32(30).I32(512).B(0).I32(16).I32(16).U32(0x3FFF0000u).B(1).B(0).I32(512).I32(512);
    b.U32(0xFFFFFFFFu).B(1).I32(0).I32(0).I32(1).I32(1).I32(1);
    // The stored count includes the empty entries: three are announced and read, one is kept.
    // Leaving an empty one uncounted would put the reader out of step with the fields after it.
    b.I32(3).Str("").Str("C:\\a.tq2").Str("");
    b.I32(1).Str("");
    b.I32(2).Str("C:\\f").Str("");
    b.Str("").Str("");
    ProgramConfig read;
    ASSERT_TRUE(Read(b, &read));
    EXPECT_EQ(std::vector<std::string>{"C:\\a.tq2"}, Texts(read.recentOpened));
    EXPECT_EQ(0, read.recentSaved.GetCount());
    EXPECT_EQ(std::vector<std::string>{"C:\\f"}, Texts(read.recentFolders));
    // Written and read again: the same record.
    Bytes again;
    again.data = Written(read);
    ProgramConfig second;
    ASSERT_TRUE(Read(again, &second));
    // The first writing has already lost the empty entries, so a second pass must change nothing
    // more.
    EXPECT_EQ(Written(read), Written(second));
    EXPECT_EQ(Texts(read.recentOpened), Texts(second.recentOpened));
}

// ---- Window.dat --------------------------------------------------------------------

WindowPlacementData Defaults()
{
    WindowPlacementData d;
    d.frame = RECT{10, 20, 610, 420};
    for (int32_t i = 0; i < kPlacementToolCount; ++i) {
        // Left is greater than right, which is not so in any valid rectangle written by these
        // tests. A kept default is therefore easy to tell from a value read from the file.
        d.tools[i] = RECT{1, 1, -1, -1};
        d.visible[i] = true;
    }
    return d;
}

bool ReadPlacement(const Bytes& bytes, WindowPlacementData* data)
{
    TQMemoryFile file;
    file.Attach(bytes.data.data(), 0, static_cast<int32_t>(bytes.data.size()));
    return ReadWindowPlacementFile(&file, data);
}

bool SameRect(const RECT& a, const RECT& b)
{
    // RECT has no comparison of its own in the Windows headers, so the four edges are compared one
    // by one.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(WindowPlacementFileTest, RoundTripAndTheRulesOfEachRecord)
{
    WindowPlacementData written = Defaults();
    // The negative left edge is valid, as a window may begin to the left of the main screen.
    written.frame = RECT{-8, 30, 1200, 900};
    for (int32_t i = 0; i < kPlacementToolCount; ++i) {
        // Each tool gets its own position, so swapped records would be noticed: tool 2 spans 200
        // to 392. Tools 0, 3 and 6 are hidden by the next line.
        written.tools[i] = RECT{100 * i, 5, 100 * i + 192, 200};
        written.visible[i] = i % 3 != 0;
    }
    TQMemoryFile out;
    ASSERT_TRUE(out.Create(128, false));
    ASSERT_TRUE(WriteWindowPlacementFile(&out, written));
    // The header takes 12 bytes and the frame 16. Each of the eight tools takes 17, four edges of
    // four bytes and one flag byte, which makes 164 in all.
    ASSERT_EQ(12 + 16 + 8 * 17, out.GetSize());
    Bytes bytes;
    bytes.data.assign(out.GetBuffer(), out.GetBuffer() + out.GetSize());
    WindowPlacementData read = Defaults();
    ASSERT_TRUE(ReadPlacement(bytes, &read));
    EXPECT_TRUE(SameRect(written.frame, read.frame));
    for (int32_t i = 0; i < kPlacementToolCount; ++i) {
        EXPECT_TRUE(SameRect(written.tools[i], read.tools[i])) << i;
        EXPECT_EQ(written.visible[i], read.visible[i]) << i;
    }

    // Version 1: every placement keeps its default.
    Bytes v1 = bytes;
    // Changes just the low byte of the version. The rest is the valid file from above, so the
    // refusal comes from the version alone.
    v1.data[8] = 1;
    WindowPlacementData kept = Defaults();
    EXPECT_FALSE(ReadPlacement(v1, &kept));
    EXPECT_TRUE(SameRect(Defaults().frame, kept.frame));
    EXPECT_TRUE(SameRect(Defaults().tools[1], kept.tools[1]));

    // Only the frame rectangle: the frame takes it, the tool windows keep
    // their defaults and stay visible.
    Bytes frameOnly;
    frameOnly.Header(0).I32(5).I32(6).I32(700).I32(500);
    WindowPlacementData partial = Defaults();
    // A file that ends after the frame counts as read, unlike Config.dat, where a missing field
    // makes the whole file refused.
    ASSERT_TRUE(ReadPlacement(frameOnly, &partial));
    EXPECT_TRUE(SameRect(RECT{5, 6, 700, 500}, partial.frame));
    for (int32_t i = 0; i < kPlacementToolCount; ++i) {
        EXPECT_TRUE(SameRect(RECT{1, 1, -1, -1}, partial.tools[i]));
        EXPECT_TRUE(partial.visible[i]);
    }

    // A frame whose left edge passes its right edge is not taken; an
    // invalid tool rectangle keeps its default while its flag is taken.
    Bytes inverted;
    inverted.Header(0).I32(800).I32(0).I32(100).I32(500);
    // The left edge 50 passes the right edge 10, so the rectangle is refused, but its flag 0 still
    // hides the tool. The next record is read from its proper place.
    inverted.I32(50).I32(50).I32(10).I32(60).B(0);
    inverted.I32(0).I32(0).I32(192).I32(189).B(1);
    WindowPlacementData mixed = Defaults();
    // Differs from the other tools' default, so the check shows that the caller's own rectangle is
    // kept and not replaced by a fixed one.
    mixed.tools[0] = RECT{7, 7, 8, 8};
    // The inverted frame is skipped without making the call fail; the records after it are still
    // taken.
    ASSERT_TRUE(ReadPlacement(inverted, &mixed));
    EXPECT_TRUE(SameRect(Defaults().frame, mixed.frame));
    EXPECT_TRUE(SameRect(RECT{7, 7, 8, 8}, mixed.tools[0]));
    EXPECT_FALSE(mixed.visible[0]);
    EXPECT_TRUE(SameRect(RECT{0, 0, 192, 189}, mixed.tools[1]));
    EXPECT_TRUE(SameRect(RECT{1, 1, -1, -1}, mixed.tools[2]));

    // A frame rectangle cut short keeps everything.
    Bytes cut;
    // Gives 12 of the frame's 16 bytes. A frame that is cut short makes the call return false,
    // while an inverted one is merely passed over.
    cut.Header(0).I32(5).I32(6).I32(700);
    WindowPlacementData none = Defaults();
    EXPECT_FALSE(ReadPlacement(cut, &none));
    EXPECT_TRUE(SameRect(Defaults().frame, none.frame));
}

} // namespace
