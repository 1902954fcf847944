// Tq2ImageLoader: the reader of the native document file (layout in
// Tq2ImageLoader.h).
#include "document/Tq2ImageLoader.h"

#include <string.h>

#include <new>

#include "core/TQLog.h"
#include "core/io/TQInflate.h"
#include "core/io/TQMemoryFile.h"
#include "document/DocumentBytes_p.h"
#include "document/DocumentFileIO.h"
#include "document/StoredLayerLayouts_p.h"

using tqdocument::ReadLE32;

namespace {

// Reads a layered canvas image in one forward pass over a single inflated stream. Open or
// OpenMemory builds the stream and ReadHeader checks the fixed part; the caller then asks for each
// entry followed by its pixels or its layer record, in file order, because nothing here seeks
// back. Two flags carry the state between calls: inSync_ says that the stream stands where the
// next call expects it, and recordPending_ that a layer record must be consumed first. Close gives
// the final verdict on the whole read.
const int32_t kHeaderBytes = 24;
const int32_t kSkipBlock = 65536;

} // namespace

Tq2ImageLoader::Tq2ImageLoader()
    : inflate_(nullptr), version_(0), width_(0), height_(0), canvasColour_(0), layerCount_(0), inSync_(false),
      recordPending_(false)
{
    memset(&grid_, 0, sizeof grid_);
}

Tq2ImageLoader::~Tq2ImageLoader()
{
    Release();
}

TQString Tq2ImageLoader::GetName()
{
    return TQString("てくお２ファイル");
}

TQString Tq2ImageLoader::GetExtensions()
{
    return TQString("tq2");
}

// Works with nothing open too, so both open methods call it first and one loader can read several
// files in turn. The header fields keep their old values; GetInfo hides them while inSync_ is
// false.
void Tq2ImageLoader::Release()
{
    delete inflate_;
    inflate_ = nullptr;
    inSync_ = false;
    recordPending_ = false;
}

// Returns false so that callers can write "return Fail()". The stream object stays alive, as Close
// still has to close it; only a successful ReadHeader sets inSync_ again.
bool Tq2ImageLoader::Fail()
{
    inSync_ = false;
    return false;
}

int64_t Tq2ImageLoader::Remaining() const
{
    return inflate_ ? inflate_->GetRemainingBound() : 0;
}

// Needs an open stream. A count of 150000 is read as 65536, 65536 and 18928 bytes; a count of 0
// succeeds without reading.
bool Tq2ImageLoader::ReadAndDrop(int64_t count)
{
    // Read into a scratch block, not skipped, so that the container's
    // checksum still covers every byte.
    uint8_t scratch[kSkipBlock];
    while (count > 0) {
        const int32_t piece = count > kSkipBlock ? kSkipBlock : static_cast<int32_t>(count);
        if (inflate_->Read(scratch, 0, piece) != piece) return false;
        count -= piece;
    }
    return true;
}

int32_t Tq2ImageLoader::Open(const char* path, bool)
{
    Release();
    if (!path) return 0;
    TQFile* file = OpenDocumentFile(TQString(path), false);
    inflate_ = file ? new (std::nothrow) TQInflate(kTQContainerId) : nullptr;
    if (!inflate_) {
        // The stream object has not taken the file over yet, so it is deleted here; a null file is
        // harmless to delete.
        delete file;
        Release();
        return 0;
    }
    // The reader takes the file over, also when it fails.
    if (inflate_->Open(file, nullptr, path) == 0) {
        Release();
        return 0;
    }
    return ReadHeader();
}

int32_t Tq2ImageLoader::OpenMemory(const void* data, int32_t size, bool)
{
    Release();
    if (!data || size < 1) return 0;
    TQMemoryFile* view = new (std::nothrow) TQMemoryFile;
    inflate_ = new (std::nothrow) TQInflate(kTQContainerId);
    // Either allocation can fail alone: the view is deleted here, and Release deletes the stream
    // object.
    if (!view || !inflate_) {
        delete view;
        Release();
        return 0;
    }
    view->Attach(data, 0, size);
    // The reader takes the view over, also when it fails.
    if (inflate_->Open(view, nullptr, "memory") == 0) {
        Release();
        return 0;
    }
    return ReadHeader();
}

int32_t Tq2ImageLoader::ReadHeader()
{
    uint8_t header[kHeaderBytes];
    if (inflate_->Read(header, 0, kHeaderBytes) != kHeaderBytes ||
        static_cast<uint32_t>(ReadLE32(header)) != kTq2Signature) {
        Fail();
        return 0;
    }
    version_ = ReadLE32(header + 4);
    width_ = ReadLE32(header + 8);
    height_ = ReadLE32(header + 12);
    canvasColour_ = static_cast<uint32_t>(ReadLE32(header + 16));
    layerCount_ = ReadLE32(header + 20);
    // The unsigned comparison also refuses negative versions: -1 becomes 4294967295, far above 15.
    if (static_cast<uint32_t>(version_) > uint32_t(kTq2Version) || width_ < 1 || width_ > kTq2MaxSide ||
        height_ < 1 || height_ > kTq2MaxSide || layerCount_ < 1) {
        WriteLog("[Tq2ImageLoader::Open]ヘッダーが不正\n");
        Fail();
        return 0;
    }
    // Cleared again for each file, or a reused loader would report the previous file's grid for a
    // version below 3.
    memset(&grid_, 0, sizeof grid_);
    if (version_ >= 3) {
        uint8_t block[16];
        if (inflate_->Read(block, 0, 16) != 16) {
            Fail();
            return 0;
        }
        grid_.cellWidth = ReadLE32(block);
        grid_.cellHeight = ReadLE32(block + 4);
        grid_.colour = static_cast<uint32_t>(ReadLE32(block + 8));
        grid_.flags = static_cast<uint32_t>(ReadLE32(block + 12));
    }
    if (version_ >= 13) {
        uint8_t size[8];
        if (inflate_->Read(size, 0, 8) != 8) {
            Fail();
            return 0;
        }
        const int32_t w = ReadLE32(size);
        const int32_t h = ReadLE32(size + 4);
        // A thumbnail is the canvas reduced, never larger.
        if (w < 0 || h < 0 || w > width_ || h > height_) {
            WriteLog("[Tq2ImageLoader::Open]サムネイルのサイズが不正\n");
            Fail();
            return 0;
        }
        // Both sides are already limited to the canvas, so this is at most 5120 x 5120 x 4 =
        // 104857600 bytes.
        int64_t left = int64_t(w) * h * 4;
        if (left > Remaining()) {
            Fail();
            return 0;
        }
        if (!ReadAndDrop(left)) {
            Fail();
            return 0;
        }
    }
    // The product is taken in 64 bits, so a huge layer count cannot wrap round to a small one.
    // 1000 layers need at least 16000 bytes still to come.
    if (int64_t(layerCount_) * kTq2MinEntryBytes > Remaining()) {
        WriteLog("[Tq2ImageLoader::Open]レイヤー数が不正\n");
        Fail();
        return 0;
    }
    // Set last, so that a header refused at any step above leaves every Get method refusing.
    inSync_ = true;
    return 1;
}

bool Tq2ImageLoader::GetInfo(int32_t* width, int32_t* height, int32_t* layerCount, uint32_t* canvasColour,
                             ImageGridInfo* grid, int32_t*)
{
    if (!inSync_) return false;
    if (width) *width = width_;
    if (height) *height = height_;
    if (layerCount) *layerCount = layerCount_;
    if (canvasColour) *canvasColour = canvasColour_;
    if (grid) *grid = grid_;
    return true;
}

// Shared by layers and sub-layers: the fixed fields come first, since they give the length of the
// name that follows. Any output pointer may be null.
bool Tq2ImageLoader::ReadEntry(char* name, int32_t* blendMode, int32_t* opacity, int32_t* visible,
                               int32_t* maskWithBelow, int32_t* protectOpacity, int32_t* locked, int32_t* groupId,
                               int32_t* subLayerCount, bool subLayer)
{
    if (!inSync_) return false;
    // A pending layer record must be read before the next entry.
    if (recordPending_) return Fail();
    uint8_t entry[kStoredLayerFieldsMaxBytes];
    const int32_t entryBytes = GetTq2LayerEntryBytes(version_, subLayer);
    StoredLayerFields f;
    if (inflate_->Read(entry, 0, entryBytes) != entryBytes || !ReadTq2LayerEntry(entry, version_, subLayer, &f))
        return Fail();
    const int32_t mode = f.blendMode;
    const int32_t percent = f.opacity;
    const uint32_t flags = f.flags;
    const int32_t nameLength = f.nameLength;
    const int32_t group = f.groupId;
    const int32_t subCount = f.subLayerCount;
    // Each sub-layer still to come takes at least one entry.
    if (int64_t(subCount) * kTq2MinEntryBytes > Remaining()) return Fail();
    // The extra byte holds the terminator. The name length is not checked again here, so its limit
    // rests on ReadTq2LayerEntry.
    char text[kStoredLayerNameLimit + 1];
    if (nameLength > 0 && inflate_->Read(text, 0, nameLength) != nameLength) return Fail();
    text[nameLength] = 0;
    // Only a whole, valid entry reaches the outputs.
    if (name) memcpy(name, text, size_t(nameLength) + 1);
    if (blendMode) *blendMode = mode;
    if (opacity) *opacity = percent;
    // Flags of 5, for example, give visible and protectOpacity 1, maskWithBelow and locked 0.
    if (visible) *visible = (flags & 0x01) ? 1 : 0;
    if (maskWithBelow) *maskWithBelow = (flags & 0x02) ? 1 : 0;
    if (protectOpacity) *protectOpacity = (flags & 0x04) ? 1 : 0;
    if (locked) *locked = (flags & 0x08) ? 1 : 0;
    if (version_ >= 10) {
        if (groupId) *groupId = group;
        if (subLayerCount && !subLayer) *subLayerCount = subCount;
    }
    recordPending_ = !subLayer && subCount == kImageLayerRecord;
    return true;
}

bool Tq2ImageLoader::GetLayerInfo(int32_t, char* name, int32_t* blendMode, int32_t* opacity, int32_t* visible,
                                  int32_t* maskWithBelow, int32_t* protectOpacity, int32_t* locked, int32_t* groupId,
                                  int32_t* subLayerCount)
{
    return ReadEntry(name, blendMode, opacity, visible, maskWithBelow, protectOpacity, locked, groupId, subLayerCount,
                     false);
}

bool Tq2ImageLoader::GetSubLayerInfo(int32_t, int32_t, char* name, int32_t* blendMode, int32_t* opacity,
                                     int32_t* visible, int32_t* maskWithBelow, int32_t* protectOpacity,
                                     int32_t* locked, int32_t* groupId, int32_t*, int32_t*)
{
    return ReadEntry(name, blendMode, opacity, visible, maskWithBelow, protectOpacity, locked, groupId, nullptr, true);
}

// A call without an announced record, or without a reader, puts the loader out of sync. So does a
// reader that fails, since it may have stopped anywhere inside the record.
bool Tq2ImageLoader::GetLayerRecord(int32_t, LayerRecordReader* reader)
{
    if (!inSync_) return false;
    if (!recordPending_ || !reader) return Fail();
    uint8_t kind[4];
    if (inflate_->Read(kind, 0, 4) != 4) return Fail();
    if (!reader->ReadLayerRecord(ReadLE32(kind), inflate_)) return Fail();
    recordPending_ = false;
    return true;
}

bool Tq2ImageLoader::GetLayerPixel(int32_t, int32_t, uint32_t* pixels)
{
    if (!inSync_) return false;
    if (!pixels || recordPending_) return Fail();
    // Versions before 14 store no rectangle, so the whole canvas stands as the default.
    int32_t left = 0, top = 0, right = width_, bottom = height_;
    if (version_ >= 14) {
        uint8_t rect[16];
        if (inflate_->Read(rect, 0, 16) != 16) return Fail();
        left = ReadLE32(rect);
        top = ReadLE32(rect + 4);
        right = ReadLE32(rect + 8);
        bottom = ReadLE32(rect + 12);
        // Tested before the canvas limits, so an empty rectangle is accepted whatever its
        // coordinates. The buffer is left untouched.
        if (right < left || bottom < top) return true;
        if (left < 0 || top < 0 || right > width_ || bottom > height_) return Fail();
    }
    const int64_t rowBytes = int64_t(right - left) * 4;
    // With the rectangle inside the canvas the total is at most 104857600 bytes, so the narrowing
    // casts below lose nothing.
    if (rowBytes * (bottom - top) > Remaining()) return Fail();
    uint8_t* out = reinterpret_cast<uint8_t*>(pixels);
    // Full-width rows need one read only: with width 100, top 2 and bottom 5, 1200 bytes go to
    // offset 800.
    if (left == 0 && right == width_) {
        // Whole rows lie one after the other in the buffer too.
        const int32_t bytes = static_cast<int32_t>(rowBytes * (bottom - top));
        if (bytes > 0 && inflate_->Read(out, static_cast<int32_t>(int64_t(top) * width_ * 4), bytes) != bytes)
            return Fail();
        return true;
    }
    for (int32_t row = top; row < bottom; ++row) {
        // Rows are spaced by the canvas width, not the rectangle's: with width 100, left 10 and
        // row 3 the offset is (300 + 10) x 4 = 1240.
        const int32_t offset = static_cast<int32_t>((int64_t(row) * width_ + left) * 4);
        if (inflate_->Read(out, offset, static_cast<int32_t>(rowBytes)) != static_cast<int32_t>(rowBytes))
            return Fail();
    }
    return true;
}

bool Tq2ImageLoader::Close()
{
    // Starting from inSync_ makes the result false after any earlier failure, with nothing open,
    // and on a second Close.
    bool ok = inSync_;
    if (inflate_) {
        // A container counts as read cleanly only once its checksum has
        // covered every byte: whatever follows the last entry is read too.
        const bool container = inflate_->IsContainer();
        if (ok && container && !ReadAndDrop(Remaining())) ok = false;
        // The stream is closed even when the read has already failed. Plainly stored data needs no
        // verification to count as good.
        if (!inflate_->Close() || (container && !inflate_->IsVerified())) ok = false;
    }
    Release();
    return ok;
}
