// The save-option dialogs of the codec plug-in: before a save (or once
// before a batch conversion) the format's dialog asks for its options.
#pragma once

#include <stdint.h>

namespace codecpack {

struct SaveOptions;

// Runs the format's dialog (kFormatBmp .. kFormatGif) owned by owner (an
// HWND); true when the user confirmed, with the options set in the record
// (format index, bit depth, alpha and transparent flags, threshold, dither
// kind, PNG's non-zero black or JPEG's quality). False leaves the record
// for the caller to discard.
bool RunSaveDialog(int32_t format, void* owner, SaveOptions* options);

} // namespace codecpack
