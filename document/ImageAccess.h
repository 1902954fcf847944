// The layered-image exchange interface: how a document is read from an
// image source (a loader) or written to a sink (a saver).
//
// It lives in the document model because the native document reader and
// writer implement it; the application shell builds on it (command
// processes, plug-in adapters and the loader and saver tables are the
// shell's own).
//
// Incomplete: the 23 operations in their order with their refusing
// defaults, the grid record and the file loader and saver bases are here;
// the path exchange records are only declared until the vector paths exist.
//
// Every Get and Set operation answers true on success; the defaults refuse
// (false), so a class that does not override an operation refuses it. The
// same argument lists cross into plug-in libraries, so their order and
// widths are fixed (int is int32_t on every target).
#pragma once

#include <stdint.h>

#include "core/text/TQString.h"

// The document's own grid (16 bytes, exchanged by pointer): cell width and
// height (4..5120), grid colour (its top byte 63), flags (bit 0 the
// document has a grid of its own, bit 1 the grid is switched on).
struct ImageGridInfo {
    int32_t cellWidth;
    int32_t cellHeight;
    uint32_t colour;
    uint32_t flags;
};

struct PathBrushInfo;  // one shared path brush (68 bytes; vector paths)
struct PathPointInfo;  // one control point of a path object (64 bytes)
struct PathFillInfo;   // the fill settings of a path object (64 bytes)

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
