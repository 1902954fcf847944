// Private part of TQInflate: how OpenPath opens a file (TQInflateWin32.cpp
// on Windows, TQInflateNative.cpp in the native build).
#pragma once

class TQFile;

// Opens path for reading, others may read it too; null on failure.
TQFile* OpenInflateSourceFile(const char* path);
