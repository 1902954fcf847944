// The GDI+ encoder table: the start-up state through which the image bridge
// (TQWin32GdiplusBridge.h) and TQWin32DIB::SaveImage find an encoder.
//
// Every program or plug-in library that encodes or decodes through GDI+
// fills its own table right after GdiplusStartup (FillGdiplusEncoderTable)
// and clears the ready flag after GdiplusShutdown (ClearGdiplusEncoderTable).
// The six slots are the image type codes 0 to 5 (DetectImageType,
// TQImageType.h), matched by MIME type: "image/bmp", "image/jpeg",
// "image/jpeg", "image/gif", "image/tiff", "image/png"; -1 where the system
// has no encoder of that type.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

const int32_t kGdiplusEncoderSlots = 6;

struct GdiplusEncoderTable {
    // GDI+ is running and the list below was read.
    bool ready;
    uint32_t encoderCount;
    uint32_t byteSize;
    // Zero-filled global memory block holding the ImageCodecInfo records of
    // GdipGetImageEncoders; kept while the program runs.
    HGLOBAL encoders;
    // Index into the list per image type code 0 to 5, or -1.
    int32_t indices[kGdiplusEncoderSlots];
};

// The table of this program or library (filled by FillGdiplusEncoderTable;
// tests may change the indices).
GdiplusEncoderTable& GetGdiplusEncoderTable();

// Reads the encoder list of the running GDI+ and sets every slot: for each
// encoder in list order, the slots whose MIME type equals its MimeType
// exactly take its index (the last match wins). The ready flag is set when
// the list was read; false (not ready, slots -1) when GDI+ gives no list.
// A block read earlier is freed.
bool FillGdiplusEncoderTable();

// Clears the ready flag (after GdiplusShutdown); the list stays allocated.
void ClearGdiplusEncoderTable();

// The Clsid of the encoder for an image type code 0 to 5; null when GDI+
// is not running, for other codes and for a slot without encoder.
const CLSID* GetGdiplusEncoderClsid(int32_t imageType);
