// The palettes' settings files on disk: reading one whole, writing one
// through the safe save, and keeping a refused file until the user has
// changed something.
//
// A settings file that is there but refused (damaged, from another program
// version, or another settings file copied over it) gives the palette its
// defaults and a log line; it is not overwritten at shutdown while the
// settings are still the defaults it gave, so that nothing the user may
// want back is lost by just starting and closing the program. Once the
// settings differ from those defaults the next save replaces it.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/text/TQString.h"

class TQFile;

enum : int32_t {
    kSettingsFileMissing = 0,
    kSettingsFileRead = 1,
    kSettingsFileRefused = 2,
};

typedef bool (*SettingsReadFunction)(TQFile* file, void* context);
typedef bool (*SettingsWriteFunction)(TQFile* file, void* context);

class PaletteSettingsFile {
public:
    PaletteSettingsFile() : refused_(false) {}

    // The file's path (empty: no file is read or written).
    void SetPath(const TQString& path) { path_ = path; }
    const TQString& GetPath() const { return path_; }

    // Reads the file with the reader (which must take it whole or change
    // nothing); a refused file is logged under the caller's name.
    int32_t Load(const char* caller, SettingsReadFunction read, void* context);
    // After a refused file, once the defaults are set up: the state the
    // writer gives is remembered as the kept defaults.
    void KeepDefaults(SettingsWriteFunction write, void* context);
    // Writes the file through the safe save, unless a refused file is kept
    // and the writer gives exactly the kept defaults (true: nothing to do).
    // False when the save failed; the old file then stays as it was.
    bool Save(SettingsWriteFunction write, void* context);
    // Whether a refused file is still being kept.
    bool IsKeepingRefusedFile() const { return refused_; }

private:
    TQString path_;
    bool refused_;
    TQArray<uint8_t> keptDefaults_;
};
