// SaveOptions: the record behind a saver handle and a batch handle of the
// codec plug-in. It holds the target path, the image the host hands over
// (made by SaverPluginSetInfo, owned by the record) and the format options
// chosen in the format's dialog; a batch record keeps the options chosen
// once for a whole batch conversion, with an empty path, and every save of
// the batch starts from a copy of it.
//
// The format indices are the buttons of the save dialogs (the registry
// value "BitDepth"); each gives the bit depth and whether the file keeps
// transparency (on/off) or alpha of any kind.
#pragma once

#include <stdint.h>

#include "core/text/TQString.h"

class TQBitmap;

namespace codecpack {

// Dither kinds, numbered alike in all plug-ins.
enum DitherKind : int32_t {
    kDitherNone = 0,
    kDitherPattern = 1,
    kDitherDiffusedSmall = 2,
    kDitherDiffusedLarge = 3,
};

struct SaveOptions {
    int32_t encoderSlot = 0;     // GDI+ encoder slot of the format (0, 2, 5 or 3)
    TQString path;               // target path; empty in a batch record
    TQBitmap* bitmap = nullptr;  // the image to write, owned; made by SaverPluginSetInfo
    int32_t formatIndex = 0;     // the dialog's format button
    int32_t bitDepth = 32;       // 4, 8, 16, 24 or 32
    bool transparent = false;    // the file keeps on/off transparency
    bool alpha = false;          // the file keeps alpha of any kind
    int32_t alphaThreshold = 50; // percent 0..100
    int32_t quality = -1;        // JPEG quality 1..100; -1 none
    int32_t dither = kDitherDiffusedLarge;
    bool nonZeroBlack = false;   // PNG: opaque black palette entries stored as 1,1,1
};

// A new record with the defaults and the format's encoder slot; null for a
// format outside the table or when memory runs out.
SaveOptions* CreateSaveOptions(int32_t format);
// A new record with every option of source and the given path (no image);
// null when memory runs out.
SaveOptions* CopySaveOptions(const SaveOptions& source, const char* path);
// Deletes the record and its image; null is accepted.
void DeleteSaveOptions(SaveOptions* options);

// Sets the format index and, from the format's table, the bit depth and
// the alpha and transparent flags. False (nothing changed) for an index
// outside the format's range: BMP 0..13, PNG 0..3, GIF 0..1; JPEG has no
// index (always 32 bits).
bool SetFormatIndex(SaveOptions* options, int32_t format, int32_t index);
// The options each format starts from before its dialog's stored choice:
// BMP index 10 (24 bits); PNG index 3 (32 bits with alpha); GIF index 1
// (8 bits, transparent); JPEG 32 bits at quality 80; threshold 50 and
// error diffusion (large) for all.
void SetFormatDefaults(SaveOptions* options, int32_t format);

// What SaverPluginPrepare tells the host on success: one flattened image
// (flags 1); BMP and PNG with alpha keep it (keepAlpha 1) or, with on/off
// transparency, get pixels below the threshold made transparent (the
// threshold in percent); GIF with transparency gets the threshold; JPEG
// nothing more. Outputs not named stay as the host preset them.
void WriteSaveOutputs(int32_t format, const SaveOptions& options, int32_t* flags, int32_t* keepAlpha,
                      int32_t* alphaThreshold);

} // namespace codecpack
