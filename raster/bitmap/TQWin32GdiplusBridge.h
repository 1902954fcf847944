// The GDI+ image bridge: GDI+ decodes any image it can read (BMP, JPEG, GIF,
// TIFF, PNG) from a memory file into a 32-bit TQBitmap, and encodes a
// TQBitmap into a file with the encoder of an image type code, as it is or
// at a chosen bit depth with a quality parameter. Both talk to
// GDI+ through IO::TQIOStream::TQWin32FileStream (TQWin32FileStream.h) and
// need the encoder table (TQWin32GdiplusEncoderTable.h). Failures are the
// result alone (null or false); nothing is logged.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

class TQBitmap;
class TQFile;
class TQMemoryFile;

// A new 32-bit bitmap decoded from the memory file's content, or null (GDI+
// not running, no BMP encoder, data GDI+ cannot read, a GDI+ failure). The
// image is converted to 32-bit ARGB and its locked pixels copied, alpha
// kept; an image whose alpha is zero everywhere comes out opaque (as the
// BMP reader makes one). The caller keeps and deletes the file.
TQBitmap* DecodeImageGdiplus(TQMemoryFile* file);

// Writes the bitmap into target with the GDI+ encoder of imageType (0 to 5):
// a palettised bitmap as 8-bit indexed with its palette, any other as
// 32-bit ARGB, without a depth conversion for the encoder. False when GDI+
// is not running, the type has no encoder (the file is not touched), the
// bitmap has no pixels or a GDI+ call fails. The caller keeps the file.
bool EncodeImageGdiplus(TQBitmap* bitmap, TQFile* target, int32_t imageType);

// The same at a chosen bit depth with an optional quality parameter:
// bitDepth 8 takes a palettised bitmap (8-bit indexed with its palette and
// the palette-has-alpha flag), 24 or 32 a 32-bit one (32-bit ARGB, for 24
// converted to 24-bit RGB without dithering or palette); quality 0..100 is
// handed to the encoder as its one EncoderQuality parameter, -1 passes no
// parameter list. False for any other combination and as above.
bool EncodeImageGdiplusAtDepth(TQBitmap* bitmap, TQFile* target, int32_t imageType, int32_t bitDepth,
                               int32_t quality);

// Test seam: the call that saves a GDI+ image into a stream, with
// GdipSaveImageToStream's arguments (GpImage*, IStream*, const CLSID*,
// const EncoderParameters* or null) and its status; null restores it.
typedef int32_t (*GdiplusSaveFunction)(void* image, void* stream, const CLSID* encoder, const void* parameters);
void SetGdiplusSaveFunction(GdiplusSaveFunction function);
