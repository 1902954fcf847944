// The committed save: temporary file, encoding, safe replacement.
#include "plugins/codecpack/CodecSaveFileWin32.h"

#include <windows.h>

#include "core/io/TQFile.h"
#include "core/io/TQSettingsFile.h"
#include "plugins/codecpack/CodecEncode.h"
#include "plugins/codecpack/CodecFormats.h"
#include "plugins/codecpack/CodecGdiplusWin32.h"
#include "plugins/codecpack/SaveOptions.h"

namespace codecpack {

namespace {

int64_t g_diskSpace = -1;

// The temporary file as a disk with a limited number of free bytes: writes
// go through until the limit, then fail (nothing of a write that does not
// fit is stored). Everything else goes to the file.
class LimitedDiskFile : public TQFile {
public:
    LimitedDiskFile(TQFile* file, int64_t space) : file_(file), space_(space) {}

    bool Write(const void* buffer, int32_t position, int32_t count) override
    {
        if (count < 0 || count > space_) {
            writeFailed_ = true;
            return false;
        }
        space_ -= count;
        return file_->Write(buffer, position, count);
    }
    int32_t Read(void* buffer, int32_t position, int32_t count) override
    {
        return file_->Read(buffer, position, count);
    }
    bool Seek(int64_t offset, int32_t origin) override { return file_->Seek(offset, origin); }
    int64_t Tell() override { return file_->Tell(); }
    int64_t GetSize() override { return file_->GetSize(); }
    bool IsOpen() override { return file_->IsOpen(); }
    bool Close(bool) override { return true; }  // the safe save closes the file

private:
    TQFile* file_;
    int64_t space_;
};

bool Encode(int32_t format, SaveOptions& options, TQFile* file)
{
    if (format == kFormatBmp) return EncodeSaveFile(format, options, file);
    GdiplusSession gdiplus;
    return gdiplus.IsStarted() && EncodeSaveFile(format, options, file);
}

} // namespace

bool CommitSave(int32_t format, SaveOptions& options)
{
    if (!options.bitmap || options.path.IsEmpty()) return false;
    // A read-only target is not replaced (Windows refuses to move a file
    // over it; Wine would not), and nothing is written for it.
    TQString target(options.path);
    if (!target.NullTerminate() || !target.data) return false;
    const DWORD attributes = GetFileAttributesA(target.data);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
    TQSafeSave save;
    TQFile* file = save.Begin(options.path);
    if (!file) return false;
    bool ok;
    if (g_diskSpace >= 0) {
        LimitedDiskFile disk(file, g_diskSpace);
        ok = Encode(format, options, &disk);
    } else {
        ok = Encode(format, options, file);
    }
    // A write that could not store its bytes fails the commit too.
    if (!ok || file->HasWriteFailed()) {
        save.Abandon();
        return false;
    }
    return save.Commit();
}

void SetSaveDiskSpace(int64_t bytes)
{
    g_diskSpace = bytes;
}

} // namespace codecpack
