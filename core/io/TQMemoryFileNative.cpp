// Native stand-in of TQMemoryFile::SaveToFile (the Windows build writes
// through OpenWin32File, TQMemoryFileWin32.cpp).
#include "core/io/TQMemoryFile.h"

#include <stdio.h>

bool TQMemoryFile::SaveToFile(const char* path)
{
    if (!path) return false;
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    const size_t count = bufferStart_ ? static_cast<size_t>(size_) : 0;
    bool ok = count == 0 || fwrite(bufferStart_, 1, count, f) == count;
    if (fclose(f) != 0) ok = false;
    return ok;
}
