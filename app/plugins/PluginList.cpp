// The plug-in list and the library-name rule (see PluginList.h).
#include "app/plugins/PluginList.h"

#include <string.h>

#include "core/io/TQFile.h"
#include "core/text/TQIniFile.h"
#include "core/text/TQStringUtil.h"

namespace {

// The longest library name taken: with the program's folder and "plugin\"
// in front the path must still fit the 259 bytes of a path.
const int32_t kLibraryNameLimit = 200;

// The value of key in a section (whole name, ASCII case ignored; the first
// of equal keys), or null.
const char* FindValue(const TQIniFile& ini, const IniSection* section, const char* key)
{
    if (!section || !ini.keys) return nullptr;
    const int32_t keyLength = static_cast<int32_t>(strlen(key));
    // The chain is walked at most keyCount steps, whatever its links say.
    int32_t k = section->firstKey;
    for (int32_t steps = 0; k >= 0 && k < ini.keyCount && steps < ini.keyCount; ++steps) {
        const IniKey& entry = ini.keys[k];
        const int32_t length = static_cast<int32_t>(strnlen(entry.key, sizeof(entry.key)));
        if (CompareCharsNoCase(entry.key, length, key, keyLength) == 0) return entry.value;
        k = entry.next;
    }
    return nullptr;
}

void ReadEntry(const TQIniFile& ini, const IniSection* section, const char* key, PluginEntry* entry)
{
    const char* value = FindValue(ini, section, key);
    if (!value || !value[0]) return;
    SplitPluginValue(value, &entry->library, &entry->key);
    entry->present = !entry->library.IsEmpty();
}

void ReadGroup(TQIniFile& ini, const char* format, int32_t group, PluginGroup* out)
{
    TQString name = FormatString(format, group);
    if (!name.NullTerminate()) return;
    const IniSection* section = ini.FindSection(name.GetData());
    if (!section) return;
    out->present = true;
    const char* folder = FindValue(ini, section, "Folder");
    if (folder) {
        out->hasFolder = true;
        out->folder = TQString(folder);
        for (int32_t i = 0; i < kPluginGroupEntryCount; ++i) {
            TQString key = FormatString("File%d", i);
            if (key.NullTerminate()) ReadEntry(ini, section, key.GetData(), &out->entries[i]);
        }
    } else {
        ReadEntry(ini, section, "File", &out->entries[0]);
    }
}

bool IsTrailByte(uint8_t b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

bool IsSeparator(uint8_t b)
{
    return b == '\\' || b == '/';
}

// A part of a path that Windows reads as nothing or as a parent folder:
// empty after its trailing blanks and dots are dropped.
bool IsEmptyPart(const char* part, int32_t length)
{
    while (length > 0 && (part[length - 1] == '.' || part[length - 1] == ' ')) --length;
    return length == 0;
}

} // namespace

void SplitPluginValue(const char* value, TQString* library, TQString* key)
{
    *library = TQString();
    *key = TQString();
    if (!value) return;
    const int32_t length = static_cast<int32_t>(strlen(value));
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t b = static_cast<uint8_t>(value[i]);
        if (IsShiftJisLeadByte(b) && i + 1 < length) {
            ++i;
            continue;
        }
        if (b == ';') {
            *library = TQString(value, i, 0);
            *key = TQString(value + i + 1);
            return;
        }
    }
    *library = TQString(value);
}

bool ReadPluginList(TQFile* file, PluginList* list)
{
    *list = PluginList();
    TQIniFile ini;
    if (!ini.Load(file)) return false;
    const IniSection* files = ini.FindSection("File");
    for (int32_t n = 0; n < kPluginFileEntryCount; ++n) {
        TQString key = FormatString("File%d", n);
        if (key.NullTerminate()) ReadEntry(ini, files, key.GetData(), &list->files[n]);
    }
    for (int32_t g = 0; g < kPluginGroupCount; ++g) {
        ReadGroup(ini, "Image%d", g, &list->images[g]);
        ReadGroup(ini, "Filter%d", g, &list->filters[g]);
    }
    return true;
}

bool IsPluginLibraryNameSafe(const TQString& name)
{
    const char* text = name.GetData();
    const int32_t length = name.GetLength();
    if (!text || length <= 0 || length > kLibraryNameLimit) return false;
    if (IsSeparator(static_cast<uint8_t>(text[0]))) return false;
    int32_t partStart = 0;
    for (int32_t i = 0; i <= length; ++i) {
        const uint8_t b = i < length ? static_cast<uint8_t>(text[i]) : 0;
        if (i < length && IsShiftJisLeadByte(b)) {
            // A double-byte character: its second byte is never a separator.
            // One whose second byte is not one (a '.' or a control byte) is
            // refused: a conversion could drop the first byte and leave
            // the second standing alone.
            if (i + 1 >= length || !IsTrailByte(static_cast<uint8_t>(text[i + 1]))) return false;
            ++i;
            continue;
        }
        if (i == length || IsSeparator(b)) {
            if (IsEmptyPart(text + partStart, i - partStart)) return false;
            partStart = i + 1;
            continue;
        }
        if (b < 0x20 || b == ':' || b == '*' || b == '?' || b == '"' || b == '<' || b == '>' || b == '|') {
            return false;
        }
    }
    return true;
}

bool MakePluginLibraryPath(const TQString& folder, const TQString& name, TQString* path)
{
    *path = TQString();
    if (!IsPluginLibraryNameSafe(name)) return false;
    *path = TQString::Concat(folder, name);
    return !path->IsEmpty();
}
