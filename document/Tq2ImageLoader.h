// The native document file ("tq2", "てくお２ファイル"): its layout and
// its reader Tq2ImageLoader (the writer is Tq2ImageSaver.h).
//
// The file is a compressed container (id 0xFA41, no password); the reader
// also takes the same stream stored plainly. The inflated stream, all
// integers little-endian:
//
//   0   4  signature "TQa2"
//   4   4  int32 version, written 15; read 0..15
//   8   4  int32 canvas width, 1..5120
//   12  4  int32 canvas height, 1..5120
//   16  4  uint32 canvas colour, ARGB32
//   20  4  int32 layer count, 1 or more
//   24  16 grid block (version 3 on): int32 cell width, int32 cell height,
//          uint32 colour, int32 flags; absent: all zero
//   40  8 + w x h x 4  thumbnail (version 13 on): int32 w, int32 h (each 0
//          up to the canvas side), then w x h ARGB32 pixels
//   then layer count layer entries.
//
// Layer entry (read and written only through StoredLayerLayouts_p.h; the
// layer record's header holds the same fields in another order): int32
// blend mode (0..13), int32 opacity (0..100), int32 flags (bit 0 visible,
// 1 masked with below, 2 protect opacity, 3 locked), int32 name length
// (0..60); from version 10 int32 group id (>= 0) and int32 sub-layer count
// (-1 plain layer, else that many sub-layers; from version 15 also -2, a
// whole layer record); the name (Shift-JIS, no terminator). A plain layer
// is followed by its pixel record; a layer with sub-layers by a sub-layer
// entry and a pixel record for each sub-layer; a whole layer record by
// int32 kind code and the layer record (LayerObject.h: stored header and
// body, data version 14), which keeps a path layer's sub-layers with all
// their paths, brushes and pixels. Sub-layer entry: the same first 16
// bytes, from version 10 int32 group id, then the name.
//
// Pixel record: version 14: int32 left, top, right, bottom of the layer's
// pixel rectangle (right and bottom exclusive; right < left or bottom < top
// means no pixels), then its rows of (right - left) ARGB32 pixels; earlier
// versions: every row of the whole canvas.
//
// Every count, size and rectangle is checked before it is used: against
// the limits above, against the canvas, and against what the stream can
// still deliver (each layer or sub-layer entry takes at least 16 bytes), so
// a damaged file costs a refusal, never a large allocation.
#pragma once

#include <stdint.h>

#include "document/ImageAccess.h"

class TQInflate;

// Signature and current version of the inflated stream.
const uint32_t kTq2Signature = 0x32615154u;  // "TQa2"
const int32_t kTq2Version = 15;
// Largest canvas side.
const int32_t kTq2MaxSide = 5120;
// Bytes that every layer or sub-layer entry takes at the least.
const int32_t kTq2MinEntryBytes = 16;

class Tq2ImageLoader : public FileImageLoader {
public:
    Tq2ImageLoader();
    ~Tq2ImageLoader() override;

    bool HasSubLayers() override { return true; }
    // Paths travel inside whole layer records.
    bool HasLayerRecords() override { return true; }
    // The path-brush count is left as the caller preset it (the brushes
    // travel inside the layer records).
    bool GetInfo(int32_t* width, int32_t* height, int32_t* layerCount, uint32_t* canvasColour, ImageGridInfo* grid,
                 int32_t* pathBrushCount) override;
    // Reads the next layer entry (the index is not used: entries come in
    // file order). name needs 61 bytes. Group id and sub-layer count are
    // left as preset for files before version 10. Any failure puts the
    // loader out of sync: every later Get fails too, so bytes of a bad entry
    // are never taken for the next one.
    bool GetLayerInfo(int32_t layer, char* name, int32_t* blendMode, int32_t* opacity, int32_t* visible,
                      int32_t* maskWithBelow, int32_t* protectOpacity, int32_t* locked, int32_t* groupId,
                      int32_t* subLayerCount) override;
    // The next sub-layer entry; the two path outputs are never filled.
    bool GetSubLayerInfo(int32_t layer, int32_t subLayer, char* name, int32_t* blendMode, int32_t* opacity,
                         int32_t* visible, int32_t* maskWithBelow, int32_t* protectOpacity, int32_t* locked,
                         int32_t* groupId, int32_t* pointCount, int32_t* hasPixels) override;
    // The next pixel record into a canvas-sized ARGB32 buffer the caller
    // cleared.
    bool GetLayerPixel(int32_t layer, int32_t subLayer, uint32_t* pixels) override;
    // The whole layer record after an entry that announced one: its kind
    // code, then the reader reads the record from the stream.
    bool GetLayerRecord(int32_t layer, LayerRecordReader* reader) override;

    TQString GetName() override;
    TQString GetExtensions() override;
    bool CanOpenMemory() override { return true; }
    // Opens the container at path and reads the header: 1, or 0.
    int32_t Open(const char* path, bool quiet) override;
    // The same over the caller's bytes, which must outlive the loader's use.
    int32_t OpenMemory(const void* data, int32_t size, bool quiet) override;
    // Deletes the reader; true when everything read since the open was in
    // sync and, for a container, its data CRC was verified: the bytes after
    // the last entry read are read (and dropped) first, so a container
    // closed early or carrying trailing data is still checked whole.
    bool Close() override;

    // The header as read (for tests and the document builder's checks).
    int32_t GetVersion() const { return version_; }
    bool IsInSync() const { return inSync_; }

private:
    int32_t ReadHeader();
    bool Fail();
    // Bytes the stream can still deliver.
    int64_t Remaining() const;
    // Reads count bytes and drops them (through a buffer, so that the
    // container's CRC still covers them); false on a short read.
    bool ReadAndDrop(int64_t count);
    bool ReadEntry(char* name, int32_t* blendMode, int32_t* opacity, int32_t* visible, int32_t* maskWithBelow,
                   int32_t* protectOpacity, int32_t* locked, int32_t* groupId, int32_t* subLayerCount,
                   bool subLayer);
    void Release();

    TQInflate* inflate_;
    int32_t version_;
    int32_t width_;
    int32_t height_;
    uint32_t canvasColour_;
    int32_t layerCount_;
    ImageGridInfo grid_;
    bool inSync_;
    bool recordPending_;  // the last entry announced a whole layer record
};
