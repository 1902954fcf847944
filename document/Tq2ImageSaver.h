// Tq2ImageSaver: the writer of the native document file (layout in
// Tq2ImageLoader.h).
//
// The whole compressed document is built in memory; only Finish (true)
// writes it, through a temporary file that then replaces the target in one
// step, so an interrupted or failed save never touches the old document.
//
// The writer writes only what the reader accepts: values outside the
// reader's ranges are refused, a name longer than 60 bytes is stored cut to
// 60 (59 when byte 59 starts a double-byte character), and the entries must
// come in file order and complete: the header's layer count of layers,
// each with its sub-layer entries and pixel records. A thumbnail that was
// never set is stored as 0 x 0. The first refusal or failed write clears
// the ok flag; every later Set call then answers false and Finish writes
// nothing.
#pragma once

#include <stdint.h>

#include "document/ImageAccess.h"

class TQDeflate;
class TQMemoryFile;

class Tq2ImageSaver : public FileImageSaver {
public:
    Tq2ImageSaver();
    ~Tq2ImageSaver() override;

    bool HasSubLayers() override { return true; }
    // Layers that hold sub-layers are stored as their whole records.
    bool HasLayerRecords() override { return true; }
    // Starts the container in memory and writes the header and the grid
    // block (zeros without one). Sides 1..5120, layer count 1 or more. The
    // path-brush count is ignored: the brushes travel inside the layer
    // records.
    bool SetInfo(int32_t width, int32_t height, int32_t layerCount, uint32_t canvasColour, const ImageGridInfo* grid,
                 int32_t pathBrushCount) override;
    bool WantsThumbnail() override { return true; }
    // Right after SetInfo; each side 0 up to the canvas side.
    bool SetThumbnail(int32_t width, int32_t height, const uint32_t* pixels) override;
    bool SetLayerInfo(int32_t layer, const char* name, int32_t blendMode, int32_t opacity, int32_t visible,
                      int32_t maskWithBelow, int32_t protectOpacity, int32_t locked, int32_t groupId,
                      int32_t subLayerCount) override;
    // The native file has no path data: every sub-layer is stored as pixels
    // (wantPixels is left as preset).
    bool SetSubLayerInfo(int32_t layer, int32_t subLayer, const char* name, int32_t blendMode, int32_t opacity,
                         int32_t visible, int32_t maskWithBelow, int32_t protectOpacity, int32_t locked,
                         int32_t groupId, int32_t pointCount, int32_t* wantPixels) override;
    // The pixel record of the canvas-sized ARGB32 image: the rectangle of
    // the pixels whose alpha is not 0 (0, 0, -1, -1 without any), then its
    // rows.
    bool SetLayerPixel(int32_t layer, int32_t subLayer, const uint32_t* pixels) override;
    // After a layer entry with kImageLayerRecord: the layer's kind code and
    // its record (its own stored header and body).
    bool SetLayerRecord(int32_t layer, LayerObject* object) override;

    TQString GetName() override;
    TQString GetExtensions() override;
    bool IsBatchEnabled() override { return true; }
    int32_t BatchPrepare(void*) override { return 1; }
    bool BatchDispose() override { return true; }
    // Keeps the path, sets the layer mode to -1 (layers with their
    // sub-layers); 1.
    int32_t Prepare(const char* path, int32_t* layerMode, int32_t* keepAlpha, int32_t* alphaThreshold,
                    const char* sidecarText) override;
    // With commit: finishes the container and saves it safely over the
    // target; false when anything failed, the document is incomplete or
    // nothing was written (the target is then untouched). Without commit:
    // discards everything. Either way the saver is idle afterwards.
    bool Finish(bool commit) override;

    // Finishes the container without writing a file and hands over the
    // memory file that holds it (the caller deletes it); null on failure.
    // For callers that keep the document in memory (tests, benchmarks).
    TQMemoryFile* FinishInMemory();

private:
    bool Fail();
    bool Write(const void* bytes, int32_t count);
    bool WriteEntry(const char* name, int32_t blendMode, int32_t opacity, int32_t visible, int32_t maskWithBelow,
                    int32_t protectOpacity, int32_t locked, int32_t groupId, int32_t subLayerCount, bool subLayer);
    // Writes the empty thumbnail when none was set before the first layer.
    bool EnsureThumbnail();
    bool IsComplete() const;
    // Closes the container; false when it was not complete.
    bool CloseContainer();
    void Release();

    TQDeflate* deflate_;
    TQMemoryFile* memory_;
    int32_t width_;
    int32_t height_;
    TQString path_;
    bool ok_;
    // Sequence of the entries.
    int32_t layerCount_;
    int32_t layersWritten_;
    int32_t subLayersLeft_;
    bool pixelsPending_;
    bool recordPending_;
    bool thumbnailWritten_;
};

// Bounds (right and bottom exclusive) of the pixels whose alpha byte is not
// 0 in a width x height ARGB32 image; 0, 0, -1, -1 when there are none.
void GetArgb32AlphaBounds(int32_t bounds[4], const uint32_t* pixels, int32_t width, int32_t height);
