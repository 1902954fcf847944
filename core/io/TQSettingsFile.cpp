// The settings-file header; the safe save is in TQSettingsFileWin32.cpp.
#include "core/io/TQSettingsFile.h"

bool WriteSettingsFileHeader(TQFile* file, uint32_t tag, uint32_t version)
{
    return file && file->WriteUInt32(kSettingsFileSignature) && file->WriteUInt32(tag) &&
           file->WriteUInt32(version);
}

bool ReadSettingsFileHeader(TQFile* file, SettingsFileHeader* header)
{
    if (!file || !header) return false;
    header->signature = file->ReadUInt32(0);
    header->tag = file->ReadUInt32(0);
    header->version = file->ReadUInt32(0);
    return file->GetReadStatus();
}

bool CheckSettingsFileHeader(TQFile* file, uint32_t tag, uint32_t minVersion, uint32_t maxVersion,
                             uint32_t* version)
{
    SettingsFileHeader header;
    if (!ReadSettingsFileHeader(file, &header)) return false;
    if (version) *version = header.version;
    if (header.signature != kSettingsFileSignature || header.tag != tag || header.version < minVersion ||
        header.version > maxVersion) {
        // Nothing after a refused header may be read as settings: the
        // stream goes to its end, so every later read fails too.
        file->Seek(0, kTQSeekEnd);
        file->SetReadStatus(false);
        return false;
    }
    return true;
}
