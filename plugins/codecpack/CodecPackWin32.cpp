// The codec plug-in's fifteen entry points: names and extensions of the
// four formats, the loaders (BMP by the plug-in's own reader, JPEG, PNG and
// GIF through GDI+) and the savers (options asked in the format's dialog,
// or copied from a batch record; the file written by CommitSave).
//
// Every export takes the operation key first and fails for a key it does
// not know. A loader handle is a cell holding the decoded 32-bit bitmap; a
// saver or batch handle is a SaveOptions record.
#include "plugins/codecpack/CodecPackWin32.h"

#include <string.h>

#include <new>

#include "core/io/TQInflate.h"
#include "core/io/TQMemoryFile.h"
#include "core/io/TQWin32File.h"
#include "plugins/PluginProtocol.h"
#include "plugins/codecpack/BmpFile.h"
#include "plugins/codecpack/CodecFormats.h"
#include "plugins/codecpack/CodecGdiplusWin32.h"
#include "plugins/codecpack/CodecSaveDialogs.h"
#include "plugins/codecpack/CodecSaveFileWin32.h"
#include "plugins/codecpack/SaveOptions.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQBitmapReader.h"
#include "raster/bitmap/TQWin32GdiplusBridge.h"

namespace codecpack {

namespace {

SaveDialogHook g_dialogHook = nullptr;

// The largest image file read into memory for GDI+ (the bridge works on a
// memory file of int32 size).
const int64_t kMaxGdiplusFileBytes = int64_t(1) << 30;

struct LoaderCell {
    TQBitmap* bitmap;
};

PluginHandle MakeCell(TQBitmap* bitmap)
{
    if (!bitmap) return nullptr;
    LoaderCell* cell = new (std::nothrow) LoaderCell;
    if (!cell) {
        delete bitmap;
        return nullptr;
    }
    cell->bitmap = bitmap;
    return cell;
}

TQBitmap* DecodeWithGdiplus(TQMemoryFile* file)
{
    GdiplusSession gdiplus;
    return gdiplus.IsStarted() ? DecodeImageGdiplus(file) : nullptr;
}

// A JPEG, PNG or GIF file read whole (others may read it meanwhile) and
// decoded by GDI+.
TQBitmap* DecodeFileWithGdiplus(const char* path)
{
    TQWin32File* file = OpenWin32File(path, kTQFileShareRead);
    if (!file) return nullptr;
    const int64_t size = file->GetSize();
    TQBitmap* bitmap = nullptr;
    if (size > 0 && size <= kMaxGdiplusFileBytes) {
        void* bytes = GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(size));
        if (bytes && file->ReadBytes(bytes, static_cast<int32_t>(size)) == size) {
            TQMemoryFile memory;
            memory.Attach(bytes, 0, static_cast<int32_t>(size));
            bitmap = DecodeWithGdiplus(&memory);
        }
        if (bytes) GlobalFree(bytes);
    }
    file->Close(true);
    delete file;
    return bitmap;
}

bool RunDialog(int32_t format, PluginWindow owner, SaveOptions* options)
{
    return g_dialogHook ? g_dialogHook(format, owner, options) : RunSaveDialog(format, owner, options);
}

// A new record with the options the user confirms in the format's dialog;
// null (and the cancelled flag 1) when the dialog is not confirmed.
SaveOptions* AskOptions(int32_t format, PluginWindow owner, int32_t* cancelled)
{
    SaveOptions* options = CreateSaveOptions(format);
    if (!options) return nullptr;
    if (!RunDialog(format, owner, options)) {
        if (cancelled) *cancelled = 1;
        DeleteSaveOptions(options);
        return nullptr;
    }
    return options;
}

} // namespace

void SetSaveDialogHook(SaveDialogHook hook)
{
    g_dialogHook = hook;
}

} // namespace codecpack

using namespace codecpack;

extern "C" {

const char* TQ_PLUGIN_CALL PluginGetName(const char* key)
{
    const CodecFormatInfo* info = GetFormatInfo(FindFormatKey(key));
    return info ? info->name : nullptr;
}

const char* TQ_PLUGIN_CALL FilePluginGetExt(const char* key)
{
    const CodecFormatInfo* info = GetFormatInfo(FindFormatKey(key));
    return info ? info->extensions : nullptr;
}

PluginHandle TQ_PLUGIN_CALL LoaderPluginPrepare(const char* key, const char* path, PluginWindow /*owner*/,
                                                int32_t* /*cancelled*/, int32_t /*quiet*/)
{
    const int32_t format = FindFormatKey(key);
    if (format < 0 || !path || !*path) return nullptr;
    if (format != kFormatBmp) return MakeCell(DecodeFileWithGdiplus(path));
    // A BMP, plain or kept in the program's compressed container.
    TQInflate* stream = new (std::nothrow) TQInflate(kTQContainerId);
    if (!stream) return nullptr;
    TQBitmap* bitmap = stream->OpenPath(path, nullptr) != 0 ? ReadBmpFromStream(stream) : nullptr;
    delete stream;
    return MakeCell(bitmap);
}

PluginHandle TQ_PLUGIN_CALL LoaderPluginPrepareMemory(const char* key, const void* data, int32_t size,
                                                      PluginWindow /*owner*/, int32_t* /*cancelled*/,
                                                      int32_t /*quiet*/)
{
    const int32_t format = FindFormatKey(key);
    if (format < 0 || !data || size <= 0) return nullptr;
    if (format == kFormatBmp) {
        TQMemoryFile* file = new (std::nothrow) TQMemoryFile;
        if (!file) return nullptr;
        file->Attach(data, 0, size);
        return MakeCell(CreateBitmapFromBmpFile(file));  // takes the file over
    }
    TQMemoryFile file;
    file.Attach(data, 0, size);
    return MakeCell(DecodeWithGdiplus(&file));
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetInfo(const char* key, PluginHandle handle, int32_t* width, int32_t* height,
                                              int32_t* layerCount, uint32_t* /*canvasColour*/)
{
    if (FindFormatKey(key) < 0 || !handle) return 0;
    const TQBitmap* bitmap = static_cast<LoaderCell*>(handle)->bitmap;
    if (!bitmap) return 0;
    if (width) *width = bitmap->width;
    if (height) *height = bitmap->height;
    if (layerCount) *layerCount = 1;
    return 1;
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetLayerInfo(const char* key, PluginHandle, int32_t, char*, int32_t*, int32_t*,
                                                   int32_t*, int32_t*, int32_t*)
{
    return FindFormatKey(key) >= 0 ? 1 : 0;
}

PluginBool TQ_PLUGIN_CALL LoaderPluginGetLayerPixel(const char* key, PluginHandle handle, int32_t /*layer*/,
                                                    uint32_t* pixels)
{
    if (FindFormatKey(key) < 0 || !handle || !pixels) return 0;
    TQBitmap* bitmap = static_cast<LoaderCell*>(handle)->bitmap;
    if (!bitmap || bitmap->IsPalettised()) return 0;
    if (!bitmap->pixels && bitmap->compressed) bitmap->Expand();
    if (!bitmap->pixels) return 0;
    memcpy(pixels, bitmap->pixels, static_cast<size_t>(bitmap->width) * static_cast<size_t>(bitmap->height) * 4u);
    return 1;
}

PluginBool TQ_PLUGIN_CALL LoaderPluginDispose(const char* key, PluginHandle handle)
{
    if (FindFormatKey(key) < 0) return 0;
    LoaderCell* cell = static_cast<LoaderCell*>(handle);
    if (cell) {
        delete cell->bitmap;
        delete cell;
    }
    return 1;
}

PluginHandle TQ_PLUGIN_CALL SaverPluginPrepare(const char* key, const char* path, int32_t* layerMode,
                                               int32_t* keepAlpha, int32_t* alphaThreshold, PluginWindow owner,
                                               int32_t* cancelled, PluginHandle batch)
{
    const int32_t format = FindFormatKey(key);
    if (format < 0 || !path || !*path) return nullptr;
    SaveOptions* options;
    if (batch) {
        // A batch save takes the options chosen once, without a dialog.
        options = CopySaveOptions(*static_cast<const SaveOptions*>(batch), path);
    } else {
        options = AskOptions(format, owner, cancelled);
        if (options) {
            options->path = path;
            if (options->path.IsEmpty()) {
                DeleteSaveOptions(options);
                options = nullptr;
            }
        }
    }
    if (!options) return nullptr;
    WriteSaveOutputs(format, *options, layerMode, keepAlpha, alphaThreshold);
    return options;
}

PluginHandle TQ_PLUGIN_CALL SaverPluginBatchPrepare(const char* key, PluginWindow owner, int32_t* cancelled)
{
    const int32_t format = FindFormatKey(key);
    return format < 0 ? nullptr : AskOptions(format, owner, cancelled);
}

PluginBool TQ_PLUGIN_CALL SaverPluginBatchDispose(const char* /*key*/, PluginHandle batch)
{
    DeleteSaveOptions(static_cast<SaveOptions*>(batch));
    return 1;
}

PluginBool TQ_PLUGIN_CALL SaverPluginSetInfo(const char* key, PluginHandle handle, int32_t width, int32_t height,
                                             int32_t /*layerCount*/, uint32_t /*canvasColour*/)
{
    if (FindFormatKey(key) < 0 || !handle) return 0;
    SaveOptions* options = static_cast<SaveOptions*>(handle);
    delete options->bitmap;
    options->bitmap = nullptr;
    TQBitmap* bitmap = new (std::nothrow) TQBitmap(width, height);
    if (!bitmap || !bitmap->pixels) {
        delete bitmap;
        return 0;
    }
    options->bitmap = bitmap;
    return 1;
}

PluginBool TQ_PLUGIN_CALL SaverPluginSetLayerInfo(const char* key, PluginHandle, int32_t, const char*, int32_t,
                                                  int32_t, int32_t, int32_t, int32_t)
{
    return FindFormatKey(key) >= 0 ? 1 : 0;
}

PluginBool TQ_PLUGIN_CALL SaverPluginSetLayerPixel(const char* key, PluginHandle handle, int32_t /*layer*/,
                                                   const uint32_t* pixels)
{
    if (FindFormatKey(key) < 0 || !handle || !pixels) return 0;
    TQBitmap* bitmap = static_cast<SaveOptions*>(handle)->bitmap;
    if (!bitmap || !bitmap->pixels) return 0;
    memcpy(bitmap->pixels, pixels, static_cast<size_t>(bitmap->width) * static_cast<size_t>(bitmap->height) * 4u);
    return 1;
}

PluginBool TQ_PLUGIN_CALL SaverPluginDispose(const char* key, PluginHandle handle, int32_t commit)
{
    const int32_t format = FindFormatKey(key);
    if (format < 0) return 0;
    SaveOptions* options = static_cast<SaveOptions*>(handle);
    if (!options) return 1;
    const bool ok = (commit & 0xFF) == 0 || CommitSave(format, *options);
    DeleteSaveOptions(options);
    return ok ? 1 : 0;
}

} // extern "C"
