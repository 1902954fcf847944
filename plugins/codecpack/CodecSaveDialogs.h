// The save-option dialogs of the codec plug-in: before a save (or once
// before a batch conversion) the format's dialog asks for its options:
// BMP, PNG and GIF the pixel format, the transparency threshold and the
// dither kind (PNG also whether black palette entries avoid 0), JPEG the
// image quality. Each starts from the choice remembered in the registry
// (SaveSettings.h) and remembers a confirmed one; Cancel, or closing the
// dialog any other way, writes nothing.
//
// The dialogs are framework dialog windows of the library's own resources
// (templates 187 to 190), of the window class "tequo2 plugin", owned by the
// host's window, which is disabled while a dialog is open. User-interface
// thread only.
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

// The four dialogs (SaveBmpDialog, SavePngDialog, SaveGifDialog,
// SaveJpegDialog), as RunSaveDialog runs them.
bool RunBmpSaveDialog(void* owner, SaveOptions* options);
bool RunPngSaveDialog(void* owner, SaveOptions* options);
bool RunGifSaveDialog(void* owner, SaveOptions* options);
bool RunJpegSaveDialog(void* owner, SaveOptions* options);

} // namespace codecpack
