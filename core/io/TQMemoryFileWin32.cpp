// TQMemoryFile::SaveToFile: the content into a file through the safe save,
// like every file the program writes.
#include "core/io/TQMemoryFile.h"
#include "core/io/TQSettingsFile.h"

bool TQMemoryFile::SaveToFile(const char* path)
{
    if (!path || !*path) return false;
    TQSafeSave save;
    TQFile* file = save.Begin(TQString(path));
    if (!file) return false;
    if (bufferStart_ && size_ > 0 && !file->WriteBytes(bufferStart_, static_cast<int32_t>(size_))) {
        save.Abandon();
        return false;
    }
    return save.Commit();
}
