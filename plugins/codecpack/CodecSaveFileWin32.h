// The committed save of the codec plug-in: the record's image encoded into
// a new temporary file beside the target ("<target>.tmp.%08x" from the
// tick count, created new, so an existing file is never opened), flushed
// to the disk, closed and swapped in for the target in one step. A failed
// encoding, write, close or swap removes the temporary file and leaves an
// existing target whole; there is no moment at which the target is gone
// (no delete before the rename). A target that is a folder or a
// read-only file fails before anything is written.
#pragma once

#include <stdint.h>

namespace codecpack {

struct SaveOptions;

// Writes options.bitmap to options.path in the format; true only when the
// encoding, the close and the swap all succeeded. GDI+ formats run in a
// GdiplusSession.
bool CommitSave(int32_t format, SaveOptions& options);

// Test seam: the bytes the disk takes before a save's writes fail as on a
// full disk (-1, the default: no limit). Counts the bytes of one save.
void SetSaveDiskSpace(int64_t bytes);

} // namespace codecpack
