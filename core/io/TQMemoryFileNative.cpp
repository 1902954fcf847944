// Native stand-in of TQMemoryFile::SaveToFile (the Windows build goes
// through the safe save, TQMemoryFileWin32.cpp): the content is written to
// a new temporary file beside the target and renamed over it, so a failed
// write leaves the old file.
#include "core/io/TQMemoryFile.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

bool TQMemoryFile::SaveToFile(const char* path)
{
    if (!path || !*path) return false;
    const size_t room = strlen(path) + 16;
    char* temp = static_cast<char*>(malloc(room));
    if (!temp) return false;
    FILE* f = nullptr;
    for (int attempt = 0; attempt < 10 && !f; ++attempt) {
        snprintf(temp, room, "%s.tmp.%d", path, attempt);
        f = fopen(temp, "wbx");  // never an existing file
    }
    bool ok = f != nullptr;
    if (f) {
        const size_t count = bufferStart_ ? static_cast<size_t>(size_) : 0;
        ok = count == 0 || fwrite(bufferStart_, 1, count, f) == count;
        if (fclose(f) != 0) ok = false;
        if (ok) ok = rename(temp, path) == 0;
        if (!ok) remove(temp);
    }
    free(temp);
    return ok;
}
