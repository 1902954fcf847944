// ColorSettings: Color.dat (see ColorSettings.h).
#include "palettes/ColorSettings.h"

#include "core/io/TQFile.h"
#include "core/io/TQSettingsFile.h"

// Turns the palette's colours, active index, slider mode and strip colours into a fixed sequence
// of 32-bit words and back. Reader and writer walk the fields in the same order, so a new field
// has to go into both at the same place, and into the equality operator, which compares every
// field. Reading fills a local value that reaches the caller only after the last check.
ColorContent::ColorContent() : activeIndex(0), mode(0)
{
    colors[0] = 0xFF000000u;
    colors[1] = 0xFFFFFFFFu;
    for (int32_t i = 0; i < 2; ++i) {
        strips[i][0] = 0xFF000000u;
        strips[i][1] = 0xFFFFFFFFu;
    }
}

bool ColorContent::operator==(const ColorContent& o) const
{
    return colors[0] == o.colors[0] && colors[1] == o.colors[1] && activeIndex == o.activeIndex && mode == o.mode &&
           strips[0][0] == o.strips[0][0] && strips[0][1] == o.strips[0][1] && strips[1][0] == o.strips[1][0] &&
           strips[1][1] == o.strips[1][1];
}

bool ReadColorFile(TQFile* file, ColorContent* out)
{
    if (!file || !out) return false;
    if (!CheckSettingsFileHeader(file, kColorFileTag, kColorFileVersion, kColorFileVersion, nullptr)) return false;
    ColorContent read;
    read.colors[0] = file->ReadUInt32(0);
    read.colors[1] = file->ReadUInt32(0);
    read.activeIndex = file->ReadInt32(-1);
    read.mode = file->ReadInt32(-1);
    for (int32_t i = 0; i < 2; ++i) {
        read.strips[i][0] = file->ReadUInt32(0);
        read.strips[i][1] = file->ReadUInt32(0);
    }
    // The reads above are not tested one by one; this asks for all of them, before the probe below
    // reads past the end of a good file.
    if (!file->GetReadStatus()) return false;
    if (read.activeIndex != 0 && read.activeIndex != 1) return false;
    if (read.mode != 0 && read.mode != 1) return false;
    // A good file has nothing left here, so the probe must deliver 0 bytes; a 45-byte file
    // delivers 1 and is refused.
    uint8_t extra = 0;
    if (file->ReadBytes(&extra, 1) != 0) return false;
    *out = read;
    return true;
}

bool WriteColorFile(TQFile* file, const ColorContent& c)
{
    if (!file || !WriteSettingsFileHeader(file, kColorFileTag, kColorFileVersion)) return false;
    bool ok = file->WriteUInt32(c.colors[0]) && file->WriteUInt32(c.colors[1]) && file->WriteInt32(c.activeIndex) &&
              file->WriteInt32(c.mode);
    // With ok in the condition, the first failed write ends the loop and its false is kept.
    for (int32_t i = 0; ok && i < 2; ++i) ok = file->WriteUInt32(c.strips[i][0]) && file->WriteUInt32(c.strips[i][1]);
    return ok;
}
