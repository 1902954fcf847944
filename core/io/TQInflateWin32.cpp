// TQInflate::OpenPath's file on Windows: a TQWin32File opened for reading
// with shared read access (mode 8).
#include "core/io/TQInflate_p.h"

#include "core/io/TQWin32File.h"

TQFile* OpenInflateSourceFile(const char* path)
{
    return OpenWin32File(path, kTQFileShareRead);
}
