// The palette window's colours and files (see PaletteData.h).
#include "palettes/PaletteData.h"

#include <new>

#include "core/TQLog.h"
#include "core/io/TQFile.h"
#include "palettes/ListTabFiles.h"

// Holds the built-in colours and turns palette tabs into the binary list file and the text form
// and back. For the binary file, shared list-tab functions are handed one callback per direction,
// which reads or writes a single tab. Text import runs in a fixed order: the name parser reports
// where the colours start, the colour scanner runs from there, and only a fully built tab is
// inserted into the list. The loaders and AppendColor force alpha to 0xFF, so stored colours are
// opaque.
const uint32_t kDefaultPaletteColors[47] = {
    0xff000000, 0xff0000ff, 0xffff0000, 0xffff00ff, 0xff00ff00, 0xff00ffff, 0xffffff00, 0xffffffff,
    0xffc0c0c0, 0xff000080, 0xff800000, 0xff800080, 0xff008000, 0xff008080, 0xff808000, 0xff808080,
    0xff996600, 0xffcc9900, 0xffffcc00, 0xffffff00, 0xffffff99, 0xffffdb9d, 0xffffcc66, 0xffff9933,
    0xffff794b, 0xffff3300, 0xff990000, 0xff333366, 0xff003399, 0xff0066cc, 0xff0083d7, 0xff0099ff,
    0xff3e9ade, 0xff99ccff, 0xffb4e2ff, 0xffdeffff, 0xffffccff, 0xffccccff, 0xff9999ff, 0xff6666cc,
    0xff9999cc, 0xff666699, 0xff006600, 0xff009900, 0xff66cc33, 0xff99ff66, 0xffccffcc,
};

namespace {

// Gives 0 to 15 for a digit in either case and -1 for any other byte, so 'c' and 'C' both give 12.
// The colour scanner relies on -1 to drop a broken colour.
int32_t HexValue(uint8_t b)
{
    if (b >= '0' && b <= '9') return b - '0';
    if (b >= 'a' && b <= 'f') return b - 'a' + 10;
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    return -1;
}

bool ReadPaletteTab(TQFile* file, int32_t version, ColorPaletteTab* tab)
{
    const int32_t nameLength = file->ReadInt32(0);
    // The length is checked before it is used to read the name, so a damaged value never becomes a
    // read size.
    if (!file->GetReadStatus() || nameLength < 1 || nameLength > kListTabNameLimit) return false;
    const TQString name = file->ReadString(nameLength);
    // A string shorter than announced means that the record is damaged, even if the read status is
    // good.
    if (!file->GetReadStatus() || name.GetLength() != nameLength) return false;
    tab->name = name;
    const int32_t count = file->ReadInt32(0);
    if (!file->GetReadStatus()) return false;
    // A tab without colours is valid; it returns here with chosen left as it was.
    if (count < 1) return true;
    // The least an entry can take: 8 bytes in version 1 (name length and colour), 4 in version 0
    // (colour only). A count of 1000 in version 1 therefore needs 8000 remaining bytes. The 64-bit
    // product cannot overflow, and an absurd count fails before the loop adds anything.
    const int64_t smallest = version >= 1 ? 8 : 4;
    if (count * smallest > RemainingBytes(file)) return false;
    for (int32_t i = 0; i < count; ++i) {
        RegisterPalette entry;
        if (version >= 1) {
            const int32_t length = file->ReadInt32(-1);
            if (!file->GetReadStatus() || length < 0 || length > kPaletteColorNameLimit) return false;
            if (length > 0) {
                entry.name = file->ReadString(length);
                if (!file->GetReadStatus() || entry.name.GetLength() != length) return false;
            }
        }
        entry.colour = file->ReadUInt32(0) | 0xFF000000u;
        if (!file->GetReadStatus()) return false;
        if (tab->entries.Add(entry) < 0) return false;
    }
    tab->chosen = 0;
    return true;
}

bool WritePaletteTab(TQFile* file, const ColorPaletteTab& tab)
{
    return WriteListTabRecord(file, tab, [file](const RegisterPalette& entry) {
        const int32_t length = entry.name.GetLength();
        // ReadPaletteTab refuses longer names, so writing one would make a file that cannot be
        // read back.
        if (length > kPaletteColorNameLimit) return false;
        if (!file->WriteInt32(length)) return false;
        if (length > 0 && !file->WriteBytes(entry.name.GetData(), length)) return false;
        return file->WriteUInt32(entry.colour);
    });
}

} // namespace

int32_t PaletteData::AppendColor(int32_t tab, const TQString& name, uint32_t colour)
{
    RegisterPalette entry;
    entry.name = name;
    entry.colour = colour | 0xFF000000u;
    return AppendEntry(tab, entry);
}

int32_t PaletteData::AddDefaultTab()
{
    const int32_t tab = InsertTab(TQString("標準"), -1);
    if (tab < 0) return -1;
    for (uint32_t colour : kDefaultPaletteColors) {
        if (AppendColor(tab, TQString(), colour) < 0) return -1;
    }
    return tab;
}

bool PaletteData::ReadListFile(TQFile* file)
{
    return ReadListTabsFile(*this, file, kPaletteListTag, kPaletteFileVersion, "PaletteData", ReadPaletteTab);
}

bool PaletteData::WriteListFile(TQFile* file) const
{
    return WriteListTabsFile(*this, file, kPaletteListTag, kPaletteFileVersion, WritePaletteTab);
}

bool ParsePaletteTextName(const uint8_t* bytes, int32_t count, TQString* name, int32_t* end)
{
    *name = TQString("無題");
    *end = 0;
    if (!bytes || count <= 0 || bytes[0] != '[') return true;
    int32_t depth = 1;
    int32_t i = 1;
    int32_t close = -1;
    while (i < count) {
        const uint8_t b = bytes[i];
        // The second byte of a Shift-JIS character can equal a bracket, as in 0x83 0x5D, so both
        // bytes are stepped over. A lead byte at the very end moves i past count and ends the
        // loop.
        if (IsShiftJisLeadByte(b)) {
            i += 2;
            continue;
        }
        if (b == '[') {
            ++depth;
        } else if (b == ']') {
            if (--depth == 0) {
                close = i;
                break;
            }
        }
        ++i;
    }
    if (close < 0) return false;
    *end = close + 1;
    // For "[a[b]c]" the depth returns to 0 at close = 6, so the name is the 5 bytes "a[b]c" and
    // the colours start at 7.
    const int32_t length = close - 1;
    // Whole characters only: a name longer than the limit is dropped, so a
    // double-byte character is never cut in two.
    if (length >= 1 && length <= kListTabNameLimit) {
        *name = TQString(reinterpret_cast<const char*>(bytes + 1), length, 0);
    }
    return true;
}

void ParsePaletteTextColors(const uint8_t* bytes, int32_t count, int32_t start, TQArray<uint32_t>* colours)
{
    // Counts the digits taken since the last "#". The sixth stores the colour and returns to -1,
    // so further digits are ignored until another "#". "#12#ff8000" gives only 0xFFFF8000, because
    // the second "#" starts again.
    int32_t digits = -1;  // -1: no "#" yet
    uint32_t value = 0;
    for (int32_t i = start; i < count; ++i) {
        const uint8_t b = bytes[i];
        if (b == '#') {
            digits = 0;
            value = 0;
            continue;
        }
        const int32_t hex = HexValue(b);
        if (digits < 0) continue;
        if (hex < 0) {
            digits = -1;
            continue;
        }
        value = value << 4 | static_cast<uint32_t>(hex);
        if (++digits == 6) {
            colours->Add(0xFF000000u | value);
            digits = -1;
        }
    }
}

int32_t PaletteData::ImportText(const uint8_t* bytes, int32_t count, int32_t position)
{
    if (count < 0 || count > kPaletteTextFileLimit) return -1;
    TQString name;
    int32_t start = 0;
    if (!ParsePaletteTextName(bytes, count, &name, &start)) return -1;
    TQArray<uint32_t> colours;
    ParsePaletteTextColors(bytes, count, start, &colours);
    ColorPaletteTab* tab = new (std::nothrow) ColorPaletteTab();
    if (!tab) return -1;
    tab->name = name;
    for (int32_t i = 0; i < colours.GetCount(); ++i) {
        RegisterPalette entry;
        entry.colour = colours[i];
        if (tab->entries.Add(entry) < 0) {
            delete tab;
            return -1;
        }
    }
    // A text without colours still makes a tab, with nothing marked as chosen.
    if (tab->entries.GetCount() > 0) tab->chosen = 0;
    const int32_t at = InsertTabObject(tab, position);
    // The list owns the tab only once the insertion succeeds; until then every failure path has to
    // delete it.
    if (at < 0) delete tab;
    return at;
}

int32_t PaletteData::ImportTextFile(TQFile* file, int32_t position)
{
    const int64_t size = RemainingBytes(file);
    if (!file || size > kPaletteTextFileLimit) return -1;
    TQArray<uint8_t> bytes;
    // The size has already been compared with the 16 MiB limit as a 64-bit value, so narrowing it
    // loses nothing. An empty file skips the read and becomes an empty tab with the default name.
    if (size > 0 && !bytes.SetSize(static_cast<int32_t>(size))) return -1;
    if (size > 0 && file->ReadBytes(bytes.GetData(), static_cast<int32_t>(size)) != static_cast<int32_t>(size)) {
        return -1;
    }
    return ImportText(bytes.GetData(), static_cast<int32_t>(size), position);
}

// Writes what ImportText reads, but colour names and alpha have no place in this form: 0xFF996600
// named "x" becomes "#996600" and comes back nameless.
bool PaletteData::WriteText(TQFile* file, int32_t tab) const
{
    const ColorPaletteTab* t = GetTab(tab);
    if (!file || !t) return false;
    if (!file->WriteBytes("[", 1) || !file->WriteBytes(t->name.GetData(), t->name.GetLength()) ||
        !file->WriteBytes("]\n", 2)) {
        return false;
    }
    for (int32_t i = 0; i < t->entries.GetCount(); ++i) {
        const uint32_t c = t->entries[i].colour;
        const TQString line = FormatString("#%02x%02x%02x\n", static_cast<unsigned>((c >> 16) & 0xFF),
                                           static_cast<unsigned>((c >> 8) & 0xFF), static_cast<unsigned>(c & 0xFF));
        if (!file->WriteBytes(line.GetData(), line.GetLength())) return false;
    }
    return !file->HasWriteFailed();
}
