// TQMemoryFile::SaveToFile: the content into a new file through the
// library's Windows file.
#include "core/io/TQMemoryFile.h"
#include "core/io/TQWin32File.h"

bool TQMemoryFile::SaveToFile(const char* path)
{
    TQWin32File* file = OpenWin32File(path, kTQFileWrite);
    if (!file) return false;
    bool ok = !bufferStart_ || file->WriteBytes(bufferStart_, static_cast<int32_t>(size_));
    // Without force the final flush decides the result.
    if (!file->Close(false)) {
        ok = false;
        file->Close(true);
    }
    delete file;
    return ok;
}
