// TQMemoryFile: the stream whose whole content lies in one memory block.
//
// Three uses: building data that grows on demand (Create: an owned,
// zero-filled global memory block that grows in whole grow steps), reading
// memory somebody else owns (Attach: never freed, never written), and
// reading the bytes of a TQString (OpenString: the string is kept in the
// name so that its buffer stays alive).
//
// The base members mean: buffer start = the block; buffer size = the owned
// block's capacity (0 for borrowed memory); requested size = the grow step;
// size = content bytes; buffer pointer = the current position; bytes
// waiting = size - position. Bytes between the content's end and the
// capacity are always zero, so a gap left by a seek past the end reads as
// zeros.
#pragma once

#include "core/io/TQFile.h"

class TQMemoryFile : public TQFile {
public:
    TQMemoryFile();
    ~TQMemoryFile() override;

    // Frees an owned block and resets the state; always true. The name
    // (and a string kept by OpenString) stays until destruction or the next
    // OpenString.
    bool Close(bool force) override;
    // Writing files only (a reading file answers false): the content ends
    // at size; a shorter content is cleared behind its new end, a longer one
    // reads as zeros. The position stays, or moves to size when it lay
    // beyond.
    bool SetSize(int64_t size) override;
    // Writes at the position, growing the block as needed; false when not
    // open for writing or the block cannot grow.
    bool Write(const void* buffer, int32_t position, int32_t count) override;
    int64_t Tell() override;
    // A negative target becomes 0. Past the end a writing file grows (the
    // gap reads as zeros); a reading file stops at the end.
    bool Seek(int64_t offset, int32_t origin) override;
    // The content is always in the buffer: running out is the end (0).
    int32_t FillBuffer() override;
    bool Flush() override;

    // Reads the bytes of text, which the file keeps. An empty text leaves
    // the file without buffer (not open). Always true.
    virtual bool OpenString(const TQString& text);
    // Reads size bytes at memory (the caller's; it must outlive the file),
    // starting at offset (clamped to size). Null memory opens nothing.
    // Always true.
    virtual bool Attach(const void* memory, int32_t offset, int32_t size);
    // Opens for writing over a new zeroed block of growStep bytes that grows
    // in growStep units; the content starts at growStep bytes when presized,
    // else empty. False (closed) when growStep is below 1 or the block
    // cannot be allocated.
    virtual bool Create(int32_t growStep, bool presized);
    // Enlarges the owned block by bytes rounded up to whole grow steps;
    // false (block and state unchanged) when the allocation fails, the
    // capacity would pass 2^31 - 1, or the memory is borrowed.
    virtual bool Grow(int32_t bytes);
    // Writes the content to path through the safe save (a new temporary
    // file beside it, swapped in when complete); true when every byte
    // reached the file. On failure the old file stays as it was.
    virtual bool SaveToFile(const char* path);
};

// A new memory file reading the bytes of text; null on failure.
TQMemoryFile* OpenMemoryFile(const TQString& text);
