// The keyboard table's portable part: Accelerator.dat checked before use
// (counts, length, entries), written back byte for byte, the key names and
// shortcut texts, and the merged keys' bound on their ids.
#include <gtest/gtest.h>

#include <vector>

#include "app/AcceleratorTable.h"
#include "app/MergedKeys.h"

namespace {

struct Entry {
    uint8_t fVirt;
    uint16_t key;
    uint16_t cmd;
};

// Header plus entries as the file holds them; count is written as given.
std::vector<uint8_t> FileBytes(int32_t count, const std::vector<Entry>& entries)
{
    std::vector<uint8_t> out = {'T', 'Q', 'a', 'l', 'T', 'Q', 'a', '2'};
    const uint32_t c = static_cast<uint32_t>(count);
    for (int32_t i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(c >> (8 * i)));
    for (const Entry& e : entries) {
        out.insert(out.end(), {e.fVirt, 0, static_cast<uint8_t>(e.key), static_cast<uint8_t>(e.key >> 8),
                               static_cast<uint8_t>(e.cmd), static_cast<uint8_t>(e.cmd >> 8)});
    }
    return out;
}

const uint8_t kCtrl = kAccelVirtKey | kAccelNoInvert | kAccelControl;

TEST(AcceleratorFileTest, CountsAndLengthsAreCheckedBeforeAnyEntryIsTaken)
{
    const std::vector<Entry> two = {{kCtrl, 'Z', 32830}, {kCtrl, 'Y', 32831}};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t result;
        int32_t entries;
    };
    std::vector<uint8_t> foreign = FileBytes(2, two);
    foreign[7] = '3';
    std::vector<uint8_t> longer = FileBytes(2, two);
    longer.push_back(0);
    std::vector<uint8_t> cut = FileBytes(0, {});
    cut.pop_back();
    const Case cases[] = {
        {"two entries", FileBytes(2, two), kAccelFileRead, 2},
        {"count 0: an empty table", FileBytes(0, {}), kAccelFileRead, 0},
        {"negative count", FileBytes(-1, {}), kAccelFileBadCount, 0},
        {"count 65536", FileBytes(65536, {}), kAccelFileBadCount, 0},
        // 65535 is a count the file format allows, but 32,767 merged keys
        // would not fit in the 16-bit ids from 0xC000.
        {"count 65535", FileBytes(65535, {}), kAccelFileBadCount, 0},
        {"count beyond the entries", FileBytes(3, two), kAccelFileBadLength, 0},
        {"bytes beyond the entries", longer, kAccelFileBadLength, 0},
        {"other signature", foreign, kAccelFileForeign, 0},
        {"header cut short", cut, kAccelFileForeign, 0},
    };
    for (const Case& c : cases) {
        TQArray<Entry> table;
        ASSERT_TRUE(table.SetSize(5));
        EXPECT_EQ(c.result, ParseAcceleratorData(c.bytes.data(), c.bytes.size(), table)) << c.what;
        EXPECT_EQ(c.entries, table.GetCount()) << c.what;
    }
    TQArray<Entry> table;
    const std::vector<uint8_t> bytes = FileBytes(2, two);
    ASSERT_EQ(kAccelFileRead, ParseAcceleratorData(bytes.data(), bytes.size(), table));
    EXPECT_EQ(kCtrl, table[1].fVirt);
    EXPECT_EQ('Y', table[1].key);
    EXPECT_EQ(32831, table[1].cmd);
}

TEST(AcceleratorFileTest, ADamagedEntryRejectsTheWholeTable)
{
    struct Case {
        const char* what;
        Entry bad;
    };
    const Case cases[] = {
        {"unknown flag bit", {0x20 | kCtrl, 'A', 32814}},
        {"no key", {kCtrl, 0, 32814}},
        {"virtual key beyond 254", {kCtrl, 300, 32814}},
        {"command 0", {kCtrl, 'A', 0}},
        // Ids from 0xC000 on are the merged keys': a command there would be
        // taken for a group.
        {"command in the merged keys' range", {kCtrl, 'A', 0xC000}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = FileBytes(3, {{kCtrl, 'Z', 32830}, c.bad, {kCtrl, 'Y', 32831}});
        TQArray<Entry> table;
        EXPECT_EQ(kAccelFileBadEntry, ParseAcceleratorData(bytes.data(), bytes.size(), table)) << c.what;
        EXPECT_EQ(0, table.GetCount()) << c.what;
    }
    // A character key (no virtual-key flag) may be any code but 0.
    const std::vector<uint8_t> bytes = FileBytes(1, {{kAccelNoInvert, 0x3042, 32814}});
    TQArray<Entry> table;
    EXPECT_EQ(kAccelFileRead, ParseAcceleratorData(bytes.data(), bytes.size(), table));
}

TEST(AcceleratorFileTest, WritingGivesTheBytesReadingTakes)
{
    const std::vector<Entry> entries = {{kCtrl, 'Z', 32830}, {kAccelVirtKey | kAccelShift, 46, 33028}};
    TQArray<uint8_t> bytes;
    ASSERT_TRUE(SerializeAcceleratorData(entries.data(), 2, bytes));
    const std::vector<uint8_t> expected = FileBytes(2, entries);
    ASSERT_EQ(static_cast<int32_t>(expected.size()), bytes.GetCount());
    EXPECT_EQ(0, memcmp(expected.data(), bytes.GetData(), expected.size()));
    ASSERT_TRUE(SerializeAcceleratorData(entries.data(), 0, bytes));
    EXPECT_EQ(12, bytes.GetCount());
    EXPECT_FALSE(SerializeAcceleratorData(entries.data(), kMaxAcceleratorEntries + 1, bytes));
}

TEST(AcceleratorTextTest, ShortcutTextsJoinModifiersAndKeyNames)
{
    const uint8_t V = kAccelVirtKey | kAccelNoInvert;
    struct Case {
        uint8_t flags;
        uint16_t key;
        const char* text;
    };
    const Case cases[] = {
        {V | kAccelControl | kAccelShift, 'S', "Ctrl+Shift+S"},
        {V | kAccelAlt | kAccelShift | kAccelControl, 46, "Ctrl+Shift+Alt+Delete"},
        {V, 37, "←"},
        {V, 107, "Num+"},
        {V | kAccelShift, 186, "Shift+:"},
        {V, 220, "\\"},
        {V, 223, "_"},
        {V | kAccelControl, 124, ""},  // F13 has no name: no text at all
        {kAccelControl, 'q', "Ctrl+q"},  // a character key: its low byte
    };
    for (const Case& c : cases) {
        const TQString text = MakeShortcutText(c.flags, c.key);
        EXPECT_STREQ(c.text, text.GetData() ? text.GetData() : "") << int(c.key);
    }
    // The first entry of the command counts.
    const Entry table[] = {{V, 'A', 7}, {V | kAccelControl, 'B', 7}};
    EXPECT_STREQ("A", GetShortcutText(table, 2, 7).GetData());
    EXPECT_TRUE(GetShortcutText(table, 2, 8).IsEmpty());
    EXPECT_EQ(89, kKeyNameCount);
    EXPECT_EQ(88, FindKeyNameRow(223));
    EXPECT_EQ(-1, FindKeyNameRow(108));
}

TEST(MergedKeyBoundTest, GroupsStopWhereTheirIdsWouldPassSixteenBits)
{
    // 16,385 keys bound twice each: the last one cannot be merged.
    const int32_t keys = kMaxMergedGroups + 1;
    std::vector<Entry> entries;
    for (int32_t k = 0; k < keys; ++k) {
        const uint8_t flags = static_cast<uint8_t>(kAccelVirtKey | ((k & 7) << 2));
        const uint16_t key = static_cast<uint16_t>(1 + (k >> 3));
        entries.push_back({flags, key, static_cast<uint16_t>(1000 + k)});
        entries.push_back({flags, key, static_cast<uint16_t>(30000 + k)});
    }
    MergedKeyTable table;
    const int32_t count = table.Build(entries.data(), static_cast<int32_t>(entries.size()));
    EXPECT_EQ(kMaxMergedGroups, table.GetGroupCount());
    // Every merged key but the last keeps one entry; the last keeps both.
    EXPECT_EQ(kMaxMergedGroups + 2, count);
    EXPECT_EQ(0xFFFF, entries[kMaxMergedGroups - 1].cmd);
    for (int32_t i = 0; i < count; ++i) EXPECT_LE(entries[i].cmd, 0xFFFF);
    EXPECT_EQ(1000 + keys - 1, entries[count - 2].cmd);
    EXPECT_EQ(30000 + keys - 1, entries[count - 1].cmd);
}

} // namespace
