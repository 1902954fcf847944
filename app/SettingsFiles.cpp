// The settings files Config.dat and Window.dat (see SettingsFiles.h).
#include "app/SettingsFiles.h"

#include <string.h>

#include "core/io/TQSettingsFile.h"

namespace {

// One value read in order: each reader answers false at the first value
// that is not there whole or lies outside its range, after which nothing
// more is read.
class ConfigReader {
public:
    explicit ConfigReader(TQFile* file) : file_(file) {}

    // Both limits are inclusive. The read status is tested as well as the range, because the
    // fallback 0 can itself lie within the range; out is written only on success.
    bool Int32(int32_t* out, int32_t minimum, int32_t maximum)
    {
        const int32_t value = file_->ReadInt32(0);
        if (!file_->GetReadStatus() || value < minimum || value > maximum) return false;
        *out = value;
        return true;
    }

    // Any 32-bit pattern is accepted, so only a failed read is refused.
    bool UInt32(uint32_t* out)
    {
        const uint32_t value = file_->ReadUInt32(0);
        if (!file_->GetReadStatus()) return false;
        *out = value;
        return true;
    }

    bool Bool(bool* out)
    {
        const bool value = file_->ReadBool(false);
        if (!file_->GetReadStatus()) return false;
        *out = value;
        return true;
    }

    // A text of at most kSettingsPathLimit bytes without a zero byte; the
    // length is checked before anything of the text is read.
    bool Text(TQString* out)
    {
        const int32_t length = file_->ReadInt32(0);
        if (!file_->GetReadStatus() || length < 0 || length > kSettingsPathLimit) return false;
        if (length == 0) {
            *out = TQString();
            return true;
        }
        TQString text = file_->ReadString(length);
        // A text shorter than its announced length counts as missing, which also keeps the memchr
        // below within the bytes read.
        if (!file_->GetReadStatus() || text.length != length) return false;
        // A zero inside the text would cut it short wherever it is used as a C string.
        if (memchr(text.data, 0, static_cast<size_t>(length)) != nullptr) return false;
        *out = text;
        return true;
    }

    // A count of 0..10, then that many texts, each appended as it is read;
    // an empty entry is read and dropped, as the writer drops it.
    bool List(TQArray<TQString>* list)
    {
        int32_t count = 0;
        // Checked before the loop, so a damaged count cannot start a long run of reads; a count
        // above the limit refuses the file.
        if (!Int32(&count, 0, kRecentListLimit)) return false;
        for (int32_t i = 0; i < count; ++i) {
            TQString text;
            if (!Text(&text)) return false;
            if (text.length <= 0) continue;
            if (list->Add(text) < 0) return false;
        }
        return true;
    }

private:
    // Not owned: the file must outlive the reader. Its position moves with each call, so calls
    // must follow the order of the stored fields.
    TQFile* file_;
};

// What the reader takes of a text.
bool IsStorableText(const TQString& text)
{
    if (text.length < 0 || text.length > kSettingsPathLimit) return false;
    // The length test comes first, so data is not touched for an empty text.
    return text.length == 0 || memchr(text.data, 0, static_cast<size_t>(text.length)) == nullptr;
}

// A text that the reader would refuse is written as an empty one; otherwise a single bad path
// would make the whole file unreadable at the next start.
bool WriteText(TQFile* file, const TQString& text)
{
    return file->WriteLengthString(IsStorableText(text) ? text : TQString());
}

bool WriteList(TQFile* file, const TQArray<TQString>& list)
{
    // The count precedes the entries in the file, so it is worked out in a pass of its own. The
    // second loop applies the same test and stops at count, which keeps the two in step: of 12
    // entries with one empty, 11 qualify, count stops at 10, and the first ten that qualify are
    // written.
    int32_t count = 0;
    for (int32_t i = 0; i < list.GetCount() && count < kRecentListLimit; ++i) {
        if (IsStorableText(list[i]) && list[i].length > 0) ++count;
    }
    if (!file->WriteInt32(count)) return false;
    int32_t written = 0;
    for (int32_t i = 0; i < list.GetCount() && written < count; ++i) {
        if (!IsStorableText(list[i]) || list[i].length <= 0) continue;
        if (!file->WriteLengthString(list[i])) return false;
        ++written;
    }
    return true;
}

bool ReadRect(TQFile* file, RECT* rect)
{
    uint8_t bytes[16];
    // Read as one block, so rect is changed only when all four values are there.
    if (file->ReadBytes(bytes, 16) != 16) return false;
    int32_t values[4];
    for (int32_t i = 0; i < 4; ++i) {
        // Lowest byte first: 2C 01 00 00 gives 44 + 1 * 256 = 300. The shifts are done unsigned,
        // because a high byte of 0x80 or more shifted by 24 would not fit a signed int.
        values[i] = static_cast<int32_t>(static_cast<uint32_t>(bytes[4 * i]) |
                                         static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
                                         static_cast<uint32_t>(bytes[4 * i + 2]) << 16 |
                                         static_cast<uint32_t>(bytes[4 * i + 3]) << 24);
    }
    *rect = RECT{values[0], values[1], values[2], values[3]};
    return true;
}

bool WriteRect(TQFile* file, const RECT& rect)
{
    return file->WriteInt32(rect.left) && file->WriteInt32(rect.top) && file->WriteInt32(rect.right) &&
           file->WriteInt32(rect.bottom);
}

} // namespace

namespace {

// Reads the fields in the order WriteConfigFile writes them. A field that came with a later
// version is read only when the file's version reaches it, and otherwise keeps the value c came in
// with: a version 0 file leaves showPaths, documentsMaximized, newLayerKind, selectionShrink,
// selectionExpand and both folder texts alone. A new field needs its own version test here. On
// failure c is left partly filled, so the caller passes a copy.
bool ReadConfigFields(TQFile* file, uint32_t version, ProgramConfig& c, int32_t largestLimitMB)
{
    ConfigReader read(file);

    if (!read.Int32(&c.undoSteps, 5, 100)) return false;
    int32_t limit = 0;
    if (!read.Int32(&limit, 64, INT32_MAX)) return false;
    // A limit above the largest allowed is lowered, not refused: with largestLimitMB 2048, a
    // stored 4096 becomes 2048. A largestLimitMB below 64 is ignored, as it would push the value
    // under the minimum just checked.
    c.memoryLimitMB = limit > largestLimitMB && largestLimitMB >= 64 ? largestLimitMB : limit;
    if (!read.Bool(&c.gridOn)) return false;
    if (!read.Int32(&c.gridWidth, 4, 5120)) return false;
    if (!read.Int32(&c.gridHeight, 4, 5120)) return false;
    if (!read.UInt32(&c.gridColor)) return false;
    if (version >= 3 && !read.Bool(&c.showPaths)) return false;
    if (version >= 1 && !read.Bool(&c.documentsMaximized)) return false;
    // The new image's size is one 8-byte block: both sides must be there.
    uint8_t size[8];
    if (file->ReadBytes(size, 8) != 8) return false;
    int32_t sides[2];
    for (int32_t i = 0; i < 2; ++i) {
        sides[i] = static_cast<int32_t>(static_cast<uint32_t>(size[4 * i]) | static_cast<uint32_t>(size[4 * i + 1]) << 8 |
                                        static_cast<uint32_t>(size[4 * i + 2]) << 16 |
                                        static_cast<uint32_t>(size[4 * i + 3]) << 24);
    }
    if (sides[0] < 1 || sides[0] > 5120) return false;
    c.newWidth = sides[0];
    if (sides[1] < 1 || sides[1] > 5120) return false;
    c.newHeight = sides[1];
    if (!read.UInt32(&c.newCanvasColor)) return false;
    if (!read.Bool(&c.newTransparent)) return false;
    if (version >= 2 && !read.Int32(&c.newLayerKind, 0, 2)) return false;
    if (!read.Int32(&c.fillMode, 0, 3)) return false;
    if (!read.Int32(&c.selectionBlur, 1, 20)) return false;
    if (version >= 1 && !read.Int32(&c.selectionShrink, 1, 100)) return false;
    if (version >= 1 && !read.Int32(&c.selectionExpand, 1, 100)) return false;
    // Entries are added behind those the list already holds; nothing here empties it first.
    if (!read.List(&c.recentOpened)) return false;
    if (!read.List(&c.recentSaved)) return false;
    if (!read.List(&c.recentFolders)) return false;
    if (version >= 4 && !read.Text(&c.layerFileFolder)) return false;
    if (version >= 5 && !read.Text(&c.workFolderBase)) return false;
    return true;
}

} // namespace

bool ReadConfigFile(TQFile* file, ProgramConfig* config, int32_t largestLimitMB)
{
    if (!file || !config) return false;
    uint32_t version = 0;
    if (!CheckSettingsFileHeader(file, kSettingsTypeTag, 0, kConfigVersion, &version)) return false;
    // Read into a copy: a file is taken whole or not at all.
    ProgramConfig staged = *config;
    if (!ReadConfigFields(file, version, staged, largestLimitMB)) return false;
    *config = staged;
    return true;
}

bool WriteConfigFile(TQFile* file, const ProgramConfig& c)
{
    if (!file) return false;
    bool ok = WriteSettingsFileHeader(file, kSettingsTypeTag, kConfigVersion);
    // Order and types must match what ReadConfigFields reads for the newest version; newWidth and
    // newHeight together form the 8-byte block it takes in one read. Once ok is false, the
    // remaining writes are skipped.
    ok = ok && file->WriteInt32(c.undoSteps) && file->WriteInt32(c.memoryLimitMB) && file->WriteBool(c.gridOn) &&
         file->WriteInt32(c.gridWidth) && file->WriteInt32(c.gridHeight) && file->WriteUInt32(c.gridColor) &&
         file->WriteBool(c.showPaths) && file->WriteBool(c.documentsMaximized) && file->WriteInt32(c.newWidth) &&
         file->WriteInt32(c.newHeight) && file->WriteUInt32(c.newCanvasColor) && file->WriteBool(c.newTransparent) &&
         file->WriteInt32(c.newLayerKind) && file->WriteInt32(c.fillMode) && file->WriteInt32(c.selectionBlur) &&
         file->WriteInt32(c.selectionShrink) && file->WriteInt32(c.selectionExpand);
    ok = ok && WriteList(file, c.recentOpened) && WriteList(file, c.recentSaved) && WriteList(file, c.recentFolders);
    ok = ok && WriteText(file, c.layerFileFolder) && WriteText(file, c.workFolderBase);
    return ok && !file->HasWriteFailed();
}

bool IsStoredRectValid(const RECT& rect)
{
    // Equal edges pass, so an empty rectangle is valid, and so are negative coordinates, which
    // occur on a monitor left of or above the primary one.
    return rect.left <= rect.right && rect.top <= rect.bottom;
}

bool ReadWindowPlacementFile(TQFile* file, WindowPlacementData* data)
{
    if (!file || !data) return false;
    if (!CheckSettingsFileHeader(file, kSettingsTypeTag, kWindowPlacementVersion, kWindowPlacementVersion,
                                 nullptr)) {
        return false;
    }
    RECT rect;
    if (!ReadRect(file, &rect)) return false;
    // An inverted rectangle is passed over: the caller's value stays and reading goes on with the
    // next field.
    if (IsStoredRectValid(rect)) data->frame = rect;
    for (int32_t i = 0; i < kPlacementToolCount; ++i) {
        // Only the header and the frame are required. A file that ends among the tools still
        // counts as read, and the tools not reached keep the caller's values.
        if (!ReadRect(file, &rect)) break;
        if (IsStoredRectValid(rect)) data->tools[i] = rect;
        const bool visible = file->ReadBool(data->visible[i]);
        // At this point the tool's rectangle has already been taken, even when its flag is
        // missing.
        if (!file->GetReadStatus()) break;
        data->visible[i] = visible;
    }
    return true;
}

bool WriteWindowPlacementFile(TQFile* file, const WindowPlacementData& data)
{
    if (!file) return false;
    bool ok = WriteSettingsFileHeader(file, kSettingsTypeTag, kWindowPlacementVersion) && WriteRect(file, data.frame);
    for (int32_t i = 0; ok && i < kPlacementToolCount; ++i) {
        // Rectangle, then flag for each tool, as ReadWindowPlacementFile expects them.
        ok = WriteRect(file, data.tools[i]) && file->WriteBool(data.visible[i]);
    }
    return ok && !file->HasWriteFailed();
}
