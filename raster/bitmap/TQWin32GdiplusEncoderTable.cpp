// The GDI+ encoder table of this program or library.
#include "raster/bitmap/TQWin32GdiplusEncoderTable.h"

#include <string.h>
#include <wchar.h>

#include <objidl.h>
#include <gdiplus.h>

namespace {

// Starts not ready and with every slot at -1, so a lookup made before the first fill answers null.
GdiplusEncoderTable table = {false, 0, 0, nullptr, {-1, -1, -1, -1, -1, -1}};

// The MIME type of each slot, in image type code order.
const wchar_t* const kSlotMimeTypes[kGdiplusEncoderSlots] = {L"image/bmp", L"image/jpeg", L"image/jpeg",
                                                             L"image/gif", L"image/tiff", L"image/png"};

} // namespace

GdiplusEncoderTable& GetGdiplusEncoderTable()
{
    return table;
}

bool FillGdiplusEncoderTable()
{
    // Lowered first and raised again only at the end, so each early return below leaves lookups
    // answering null.
    table.ready = false;
    for (int32_t i = 0; i < kGdiplusEncoderSlots; ++i) table.indices[i] = -1;
    if (table.encoders) {
        GlobalFree(table.encoders);
        table.encoders = nullptr;
    }
    table.encoderCount = 0;
    table.byteSize = 0;
    UINT count = 0, size = 0;
    if (Gdiplus::DllExports::GdipGetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    // The size GDI+ reports is used, not count times the record size, since the strings the
    // records point to lie in the same block. GMEM_FIXED makes the handle the address itself, so
    // it can be cast without GlobalLock.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
    if (!block) return false;
    Gdiplus::ImageCodecInfo* codecs = static_cast<Gdiplus::ImageCodecInfo*>(block);
    if (Gdiplus::DllExports::GdipGetImageEncoders(count, size, codecs) != Gdiplus::Ok) {
        GlobalFree(block);
        return false;
    }
    table.encoders = block;
    table.encoderCount = count;
    table.byteSize = size;
    for (UINT e = 0; e < count; ++e) {
        if (!codecs[e].MimeType) continue;
        // No break on a match: a JPEG encoder at list index 1 must set both slot 1 and slot 2 to
        // 1.
        for (int32_t slot = 0; slot < kGdiplusEncoderSlots; ++slot) {
            if (wcscmp(codecs[e].MimeType, kSlotMimeTypes[slot]) == 0) table.indices[slot] = static_cast<int32_t>(e);
        }
    }
    table.ready = true;
    return true;
}

void ClearGdiplusEncoderTable()
{
    table.ready = false;
}

const CLSID* GetGdiplusEncoderClsid(int32_t imageType)
{
    if (!table.ready || !table.encoders || imageType < 0 || imageType >= kGdiplusEncoderSlots) return nullptr;
    const int32_t index = table.indices[imageType];
    // Checked again because GetGdiplusEncoderTable lets callers change the indices.
    if (index < 0 || static_cast<uint32_t>(index) >= table.encoderCount) return nullptr;
    // Points into the table's own block, so it is valid only until the next
    // FillGdiplusEncoderTable frees that block.
    return &static_cast<const Gdiplus::ImageCodecInfo*>(table.encoders)[index].Clsid;
}
