// The version resource of the executable, as the about box shows it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/TQPlatform.h"
#include "core/text/TQString.h"

struct TQWin32VersionInfo {
    // The whole version resource (GlobalAlloc, zero-filled); null until Read.
    HGLOBAL block = nullptr;
    // The first language and code page of the translation table as eight
    // lower-case hexadecimal digits ("041104b0"), zero-terminated.
    char language[9] = {};
    // The fixed file information inside the block.
    VS_FIXEDFILEINFO* fixedInfo = nullptr;

    TQWin32VersionInfo() {}
    TQWin32VersionInfo(const TQWin32VersionInfo&) = delete;
    TQWin32VersionInfo& operator=(const TQWin32VersionInfo&) = delete;
    ~TQWin32VersionInfo() { Free(); }

    // Reads the version resource of the executable file; false (nothing
    // kept) when the file has none or it lacks the fixed part or the
    // translation table.
    bool Read();
    // The string value (FileDescription, FileVersion, LegalCopyright ...)
    // of the first translation; text stays empty when there is none.
    void GetString(TQString* text, const char* name);
    void Free();
};

// The text of a string value that VerQueryValueA found at value inside the
// version block (blockSize bytes from block): the zero-terminated bytes,
// read no further than the end of the block. The reported length, which
// counts characters, bounds it only for a value outside the block.
TQString VersionValueText(const void* block, size_t blockSize, const void* value, uint32_t reportedLength);
