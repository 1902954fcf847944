// Settings files: the 12-byte header every settings file (and the inflated
// native document) starts with, and the safe save through which they are
// all written.
//
// Header, little-endian: the signature "TQa2", a four-character type tag
// (for example "COnf") and an unsigned 32-bit version. Each owner reads and
// writes its own body after it.
//
// Safe save (Windows): the whole file is written to a new temporary file
// "<target>.tmp.%08x" in the target's folder (a shorter name in that folder
// when this one would pass the longest ANSI path, see OpenTempFile),
// flushed to the disk and then swapped in for the target in one step. On
// any failure the temporary file is removed and the target keeps its old
// content.
#pragma once

#include <stdint.h>

#include "core/io/TQFile.h"
#include "core/text/TQString.h"

// The 32-bit word of four characters as they lie in a file ("TQa2" reads
// back as the bytes T, Q, a, 2).
constexpr uint32_t TQFourCC(const char (&tag)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[3])) << 24;
}

const uint32_t kSettingsFileSignature = TQFourCC("TQa2");

struct SettingsFileHeader {
    uint32_t signature;  // "TQa2"
    uint32_t tag;        // the owner's type tag
    uint32_t version;
};

// Writes "TQa2", tag and version; false when a write fails.
bool WriteSettingsFileHeader(TQFile* file, uint32_t tag, uint32_t version);
// Reads the three words as they are; false (read status false) when the
// file is shorter than 12 bytes.
bool ReadSettingsFileHeader(TQFile* file, SettingsFileHeader* header);
// Reads the header and accepts it only with the signature "TQa2", the
// given tag and a version from minVersion to maxVersion; *version (when
// given) receives the version read. A header that does not match is
// refused: false, the stream is moved to its end and its read status
// cleared, so that a reader that goes on anyway ends with a failure.
bool CheckSettingsFileHeader(TQFile* file, uint32_t tag, uint32_t minVersion, uint32_t maxVersion,
                             uint32_t* version);

#ifdef _WIN32

class TQWin32File;

// One safe save: Begin, write the whole file into the answered stream,
// Commit. Destroying an uncommitted save abandons it.
class TQSafeSave {
public:
    TQSafeSave();
    ~TQSafeSave();

    // Creates a new temporary file next to target (never opening one that
    // exists) and answers the stream to write into; null on failure.
    TQFile* Begin(const TQString& target);
    // Flushes the temporary file to the disk, closes it and replaces the
    // target with it. False on any failure (also without Begin): the
    // temporary file is gone and the target is as it was.
    bool Commit();
    // Closes and deletes the temporary file; the target is untouched.
    void Abandon();

    // The temporary file's path while a save is under way.
    const TQString& GetTempName() const { return temp_; }

private:
    TQWin32File* file_;
    TQString target_;
    TQString temp_;
};

#endif
