// The layered-image exchange interface: how a document is read from an
// image source (a loader) or written to a sink (a saver).
//
// It lives in the document model because the native document reader and
// writer implement it; the application shell builds on it (command
// processes, plug-in adapters and the loader and saver tables are the
// shell's own).
//
// Every Get and Set operation answers true on success; the defaults refuse
// (false), so a class that does not override an operation refuses it. The
// same argument lists cross into plug-in libraries, so their order and
// widths are fixed (int is int32_t on every target), and so are the layouts
// of the exchange records (ImageExchangeRecords.h, plain C for that reason).
//
// Values of the calls:
// - blend mode 0..13, opacity 0..100, the four switches 0 or 1, group id
//   0 or more. In a Get call the caller presets every integer out-value to
//   -1; a value left at -1 (any negative value for the switches and the
//   group) is not given, and a blend mode above 13 or an opacity above 100
//   is ignored: the default stays.
// - Layer and sub-layer indexes count from 0 in document order; sub-layer
//   -1 is the layer itself. subLayerCount -1 a plain raster layer, 0 or more
//   a layer holding that many sub-layers.
// - pointCount of a sub-layer: 0 or less a raster sub-layer, else the
//   control points of a path object; hasPixels / wantPixels 1: the path
//   object's rendered pixels travel too.
// - Names: the caller's buffer holds 64 bytes, zero-filled before the call;
//   a name has at most 60 bytes of Shift-JIS text. The reading side never
//   relies on a terminator: it takes at most 60 bytes (kImageNameLimit).
// - Pixels: width x height 32-bit words 0xAARRGGBB (bytes B, G, R, A), rows
//   top to bottom without padding, colour not premultiplied. The buffer is
//   the caller's.
// - Canvas colour: the document's 32-bit value; alpha 0 is a transparent
//   canvas. GetInfo receives a pointer to the document's value and may
//   overwrite it.
//
// Capability levels: 1 (plain layers) by being a loader or saver,
// HasSubLayers level 2, HasPaths level 3 (path brushes, control points and
// fills; saving path data also needs level 2).
//
// Whole layer records: a source or sink that answers HasLayerRecords
// (the native document) takes a layer that holds sub-layers, and a text
// layer, as its stored record (LayerObject.h: kind code, header and body),
// which keeps every path, brush, pressure profile, switch and text the
// exchange records have no field for. Such a layer's entry reports the sub-layer count
// kImageLayerRecord and is followed by its record instead of sub-layer
// entries and pixels. These operations are not part of the plug-in calls:
// the plug-in adapters refuse them.
#pragma once

#include <stdint.h>

#include "core/text/TQString.h"
#include "document/ImageExchangeRecords.h"

class LayerObject;
class TQInflate;

// Sizes of the name buffer of the Get calls and of the longest name.
const int32_t kImageNameBuffer = 64;
const int32_t kImageNameLimit = 60;

// The ranges a reading side checks before it takes a record.
bool IsPathBrushInfoValid(const PathBrushInfo& brush);
bool IsPathPointInfoValid(const PathPointInfo& point);
bool IsPathFillInfoValid(const PathFillInfo& fill);

// The sub-layer count of a layer that travels as its whole record.
const int32_t kImageLayerRecord = -2;

// Reads one whole layer record for GetLayerRecord: the record of a layer of
// the kind code at the stream's position (stored header, then body, data
// version 14). False refuses it.
class LayerRecordReader {
public:
    virtual ~LayerRecordReader() {}
    virtual bool ReadLayerRecord(int32_t kind, TQInflate* stream) = 0;
};

class ImageAccess {
public:
    virtual bool IsLoader() { return false; }
    // Capability level 2: layers that hold sub-layers.
    virtual bool HasSubLayers() { return false; }
    // Capability level 3: path brushes, control points and fills.
    virtual bool HasPaths() { return false; }
    virtual bool HasLevel4() { return false; }
    virtual int32_t GetLoaderId() { return -1; }
    virtual bool GetInfo(int32_t* /*width*/, int32_t* /*height*/, int32_t* /*layerCount*/, uint32_t* /*canvasColour*/,
                         ImageGridInfo* /*grid*/, int32_t* /*pathBrushCount*/)
    {
        return false;
    }
    virtual bool GetPathBrush(int32_t /*index*/, PathBrushInfo* /*brush*/) { return false; }
    virtual bool GetLayerInfo(int32_t /*layer*/, char* /*name*/, int32_t* /*blendMode*/, int32_t* /*opacity*/,
                              int32_t* /*visible*/, int32_t* /*maskWithBelow*/, int32_t* /*protectOpacity*/,
                              int32_t* /*locked*/, int32_t* /*groupId*/, int32_t* /*subLayerCount*/)
    {
        return false;
    }
    virtual bool GetSubLayerInfo(int32_t /*layer*/, int32_t /*subLayer*/, char* /*name*/, int32_t* /*blendMode*/,
                                 int32_t* /*opacity*/, int32_t* /*visible*/, int32_t* /*maskWithBelow*/,
                                 int32_t* /*protectOpacity*/, int32_t* /*locked*/, int32_t* /*groupId*/,
                                 int32_t* /*pointCount*/, int32_t* /*hasPixels*/)
    {
        return false;
    }
    virtual bool GetLayerPixel(int32_t /*layer*/, int32_t /*subLayer*/, uint32_t* /*pixels*/) { return false; }
    virtual bool GetPathCp(int32_t /*layer*/, int32_t /*subLayer*/, int32_t /*point*/, PathPointInfo* /*record*/)
    {
        return false;
    }
    virtual bool GetPathFill(int32_t /*layer*/, int32_t /*subLayer*/, PathFillInfo* /*fill*/) { return false; }

    virtual bool IsSaver() { return false; }
    virtual int32_t GetSaverId() { return -1; }
    virtual bool SetInfo(int32_t /*width*/, int32_t /*height*/, int32_t /*layerCount*/, uint32_t /*canvasColour*/,
                         const ImageGridInfo* /*grid*/, int32_t /*pathBrushCount*/)
    {
        return false;
    }
    virtual bool WantsThumbnail() { return false; }
    virtual bool SetThumbnail(int32_t /*width*/, int32_t /*height*/, const uint32_t* /*pixels*/) { return false; }
    virtual bool SetPathBrush(int32_t /*index*/, const PathBrushInfo* /*brush*/) { return false; }
    virtual bool SetLayerInfo(int32_t /*layer*/, const char* /*name*/, int32_t /*blendMode*/, int32_t /*opacity*/,
                              int32_t /*visible*/, int32_t /*maskWithBelow*/, int32_t /*protectOpacity*/,
                              int32_t /*locked*/, int32_t /*groupId*/, int32_t /*subLayerCount*/)
    {
        return false;
    }
    virtual bool SetSubLayerInfo(int32_t /*layer*/, int32_t /*subLayer*/, const char* /*name*/, int32_t /*blendMode*/,
                                 int32_t /*opacity*/, int32_t /*visible*/, int32_t /*maskWithBelow*/,
                                 int32_t /*protectOpacity*/, int32_t /*locked*/, int32_t /*groupId*/,
                                 int32_t /*pointCount*/, int32_t* /*wantPixels*/)
    {
        return false;
    }
    virtual bool SetLayerPixel(int32_t /*layer*/, int32_t /*subLayer*/, const uint32_t* /*pixels*/) { return false; }
    virtual bool SetPathCp(int32_t /*layer*/, int32_t /*subLayer*/, int32_t /*point*/, const PathPointInfo* /*record*/)
    {
        return false;
    }
    virtual bool SetPathFill(int32_t /*layer*/, int32_t /*subLayer*/, const PathFillInfo* /*fill*/) { return false; }

    // Whole layer records (see the top).
    virtual bool HasLayerRecords() { return false; }
    // After an entry that reported kImageLayerRecord: hands its record to
    // the reader.
    virtual bool GetLayerRecord(int32_t /*layer*/, LayerRecordReader* /*reader*/) { return false; }
    // After SetLayerInfo with kImageLayerRecord: the layer's record.
    virtual bool SetLayerRecord(int32_t /*layer*/, LayerObject* /*object*/) { return false; }

protected:
    ImageAccess() {}
    // Deleted through the loader and saver bases.
    ~ImageAccess() {}
};

// Base of the file loaders: a source that answers the Get calls.
class FileImageLoader : public ImageAccess {
public:
    FileImageLoader() : id(-1) {}
    virtual ~FileImageLoader() {}

    bool IsLoader() override { return true; }
    int32_t GetLoaderId() override { return id; }

    // The id the main window gives each registered loader.
    virtual void SetId(int32_t newId) { id = newId; }
    // Display name of the format.
    virtual TQString GetName() = 0;
    // Extensions without dots, separated by ";".
    virtual TQString GetExtensions() = 0;
    virtual bool CanOpenMemory() { return false; }
    // 1 open and readable, 0 failure, -1 cancelled; Close follows every call.
    virtual int32_t Open(const char* path, bool quiet) = 0;
    virtual int32_t OpenMemory(const void* /*data*/, int32_t /*size*/, bool /*quiet*/) { return 0; }
    virtual bool Close() = 0;

protected:
    int32_t id;
};

// Base of the file savers: a sink that takes the Set calls.
class FileImageSaver : public ImageAccess {
public:
    FileImageSaver() : id(-1), prepared(false) {}
    virtual ~FileImageSaver() {}

    bool IsSaver() override { return true; }
    int32_t GetSaverId() override { return id; }

    virtual void SetId(int32_t newId) { id = newId; }
    virtual TQString GetName() = 0;
    virtual TQString GetExtensions() = 0;
    virtual bool IsBatchEnabled() { return false; }
    // ownerWindow: the batch dialog's window handle.
    virtual int32_t BatchPrepare(void* /*ownerWindow*/) { return 0; }
    virtual bool BatchDispose() { return false; }
    // 1 go on, 0 failure, -1 cancelled; the three in/out values are preset
    // by the caller (layer mode 1, keep alpha 0, alpha threshold 0).
    virtual int32_t Prepare(const char* path, int32_t* layerMode, int32_t* keepAlpha, int32_t* alphaThreshold,
                            const char* sidecarText) = 0;
    // With commit the target is written; without it everything is discarded.
    virtual bool Finish(bool commit) = 0;

protected:
    int32_t id;
    bool prepared;
};
