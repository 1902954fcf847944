// The palettes' settings files on disk (see PaletteSettingsFile.h).
#include "palettes/PaletteSettingsFile.h"

#include <string.h>

#include "core/TQLog.h"
#include "core/io/TQMemoryFile.h"
#include "core/io/TQSettingsFile.h"
#include "core/io/TQWin32File.h"

namespace {

// The bytes the writer gives, into out; false when it fails.
bool WriteToMemory(SettingsWriteFunction write, void* context, TQMemoryFile& memory)
{
    if (!memory.Create(4096, false)) return false;
    // Both results are needed: a writer may return true although one of its writes failed, and
    // that would pass off a cut-short image as whole.
    return write(&memory, context) && !memory.HasWriteFailed();
}

} // namespace

// Starts by forgetting an earlier refusal, so KeepDefaults has to follow Load. A missing file
// leaves refused_ false, and the next Save then writes without comparing.
int32_t PaletteSettingsFile::Load(const char* caller, SettingsReadFunction read, void* context)
{
    refused_ = false;
    keptDefaults_.SetSize(0);
    if (path_.IsEmpty()) return kSettingsFileMissing;
    TQString path = path_;
    path.NullTerminate();
    if (GetFileAttributesA(path.GetData()) == INVALID_FILE_ATTRIBUTES) return kSettingsFileMissing;
    TQWin32File* file = OpenWin32File(path.GetData(), kTQFileShareRead);
    // A file that exists but cannot be opened counts as refused, just like one the reader turns
    // down.
    const bool ok = file && read(file, context);
    delete file;
    if (ok) return kSettingsFileRead;
    WriteLog("[%s]設定ファイルを読み込めませんでした。初期設定を使います。%s\n", caller, path.GetData());
    refused_ = true;
    return kSettingsFileRefused;
}

void PaletteSettingsFile::KeepDefaults(SettingsWriteFunction write, void* context)
{
    keptDefaults_.SetSize(0);
    if (!refused_) return;
    TQMemoryFile memory;
    if (WriteToMemory(write, context, memory)) {
        keptDefaults_.InsertRangeAt(0, memory.GetBuffer(), static_cast<int32_t>(memory.GetSize()));
    }
}

bool PaletteSettingsFile::Save(SettingsWriteFunction write, void* context)
{
    if (path_.IsEmpty()) return true;
    TQMemoryFile memory;
    // The whole image is built in memory first, so a failing writer never touches the file on
    // disk.
    if (!WriteToMemory(write, context, memory)) return false;
    const int32_t size = static_cast<int32_t>(memory.GetSize());
    // The size test comes first, so memcmp compares equal lengths and is skipped for empty images.
    if (refused_ && size == keptDefaults_.GetCount() &&
        (size == 0 || memcmp(memory.GetBuffer(), keptDefaults_.GetData(), static_cast<size_t>(size)) == 0)) {
        // Nothing was changed since the refused file was read: it stays.
        return true;
    }
    TQSafeSave save;
    TQFile* target = save.Begin(path_);
    if (!target) return false;
    if (!target->WriteBytes(memory.GetBuffer(), size) || !save.Commit()) {
        // refused_ and the kept defaults stay as they are here, so a later Save makes the same
        // comparison again.
        save.Abandon();
        return false;
    }
    // The refused file has now been replaced, so later saves write without comparing.
    refused_ = false;
    keptDefaults_.SetSize(0);
    return true;
}
