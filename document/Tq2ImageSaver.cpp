// Tq2ImageSaver: the writer of the native document file.
#include "document/Tq2ImageSaver.h"

#include <string.h>

#include <new>

#include "core/TQLog.h"
#include "core/io/TQDeflate.h"
#include "core/io/TQMemoryFile.h"
#include "core/io/TQFile.h"
#include "core/text/TQStringUtil.h"
#include "document/DocumentBytes_p.h"
#include "document/DocumentFileIO.h"
#include "document/LayerObject.h"
#include "document/StoredLayerLayouts_p.h"
#include "document/Tq2ImageLoader.h"

using tqdocument::PutLE32;

namespace {

// A stream that hands everything written to it to the compressing writer,
// so that a layer record is written straight into the container.
class DeflateSink : public TQFile {
public:
    explicit DeflateSink(TQDeflate* deflate) : deflate_(deflate), count_(0) {}

    bool Write(const void* buffer, int32_t position, int32_t count) override
    {
        if (count < 0 || (count > 0 && !buffer)) return false;
        if (count == 0) return true;
        if (!deflate_->Write(buffer, position, count, false)) return false;
        count_ += count;
        return true;
    }
    int64_t GetSize() override { return count_; }

private:
    TQDeflate* deflate_;
    int64_t count_;
};

} // namespace

void GetArgb32AlphaBounds(int32_t bounds[4], const uint32_t* pixels, int32_t width, int32_t height)
{
    int32_t left = width, top = -1, right = -1, bottom = -1;
    for (int32_t y = 0; pixels && y < height; ++y) {
        const uint32_t* row = pixels + size_t(y) * size_t(width);
        int32_t first = 0;
        while (first < width && (row[first] >> 24) == 0) ++first;
        if (first == width) continue;
        int32_t last = width - 1;
        while ((row[last] >> 24) == 0) --last;
        if (top < 0) top = y;
        bottom = y;
        if (first < left) left = first;
        if (last > right) right = last;
    }
    if (top < 0) {
        bounds[0] = 0;
        bounds[1] = 0;
        bounds[2] = -1;
        bounds[3] = -1;
        return;
    }
    bounds[0] = left;
    bounds[1] = top;
    bounds[2] = right + 1;
    bounds[3] = bottom + 1;
}

Tq2ImageSaver::Tq2ImageSaver()
    : deflate_(nullptr),
      memory_(nullptr),
      width_(0),
      height_(0),
      ok_(false),
      layerCount_(0),
      layersWritten_(0),
      subLayersLeft_(0),
      pixelsPending_(false),
      recordPending_(false),
      thumbnailWritten_(false)
{
}

Tq2ImageSaver::~Tq2ImageSaver()
{
    Release();
}

TQString Tq2ImageSaver::GetName()
{
    return TQString("てくお２ファイル");
}

TQString Tq2ImageSaver::GetExtensions()
{
    return TQString("tq2");
}

void Tq2ImageSaver::Release()
{
    // The writer goes first: it may still write into the memory file.
    delete deflate_;
    deflate_ = nullptr;
    delete memory_;
    memory_ = nullptr;
    path_ = TQString();
    width_ = height_ = 0;
    layerCount_ = layersWritten_ = subLayersLeft_ = 0;
    pixelsPending_ = false;
    recordPending_ = false;
    thumbnailWritten_ = false;
    prepared = false;
    ok_ = false;
}

bool Tq2ImageSaver::Fail()
{
    ok_ = false;
    return false;
}

bool Tq2ImageSaver::Write(const void* bytes, int32_t count)
{
    if (count == 0) return true;
    if (!deflate_->Write(bytes, 0, count, false)) return Fail();
    return true;
}

int32_t Tq2ImageSaver::Prepare(const char* path, int32_t* layerMode, int32_t*, int32_t*, const char*)
{
    Release();
    path_ = TQString(path);
    if (layerMode) *layerMode = -1;
    prepared = true;
    ok_ = true;
    return 1;
}

bool Tq2ImageSaver::SetInfo(int32_t width, int32_t height, int32_t layerCount, uint32_t canvasColour,
                            const ImageGridInfo* grid, int32_t)
{
    if (!ok_ || !prepared || deflate_) return Fail();
    if (width < 1 || width > kTq2MaxSide || height < 1 || height > kTq2MaxSide || layerCount < 1) {
        WriteLog("[Tq2ImageSaver::SetInfo]画像サイズかレイヤー数が範囲外\n");
        return Fail();
    }
    deflate_ = new (std::nothrow) TQDeflate;
    if (!deflate_) return Fail();
    memory_ = deflate_->OpenMemoryFile();
    if (!memory_) return Fail();
    width_ = width;
    height_ = height;
    layerCount_ = layerCount;
    uint8_t header[40];
    PutLE32(header, kTq2Signature);
    PutLE32(header + 4, kTq2Version);
    PutLE32(header + 8, static_cast<uint32_t>(width));
    PutLE32(header + 12, static_cast<uint32_t>(height));
    PutLE32(header + 16, canvasColour);
    PutLE32(header + 20, static_cast<uint32_t>(layerCount));
    ImageGridInfo block;
    if (grid) {
        block = *grid;
    } else {
        memset(&block, 0, sizeof block);
    }
    PutLE32(header + 24, static_cast<uint32_t>(block.cellWidth));
    PutLE32(header + 28, static_cast<uint32_t>(block.cellHeight));
    PutLE32(header + 32, block.colour);
    PutLE32(header + 36, block.flags);
    return Write(header, 40);
}

bool Tq2ImageSaver::SetThumbnail(int32_t width, int32_t height, const uint32_t* pixels)
{
    if (!ok_ || !deflate_ || thumbnailWritten_ || layersWritten_ > 0) return Fail();
    if (width < 0 || height < 0 || width > width_ || height > height_ || (width > 0 && height > 0 && !pixels)) {
        WriteLog("[Tq2ImageSaver::SetThumbnail]サムネイルのサイズが範囲外\n");
        return Fail();
    }
    uint8_t size[8];
    PutLE32(size, static_cast<uint32_t>(width));
    PutLE32(size + 4, static_cast<uint32_t>(height));
    if (!Write(size, 8)) return false;
    thumbnailWritten_ = true;
    const int64_t bytes = int64_t(width) * height * 4;
    return bytes == 0 || Write(pixels, static_cast<int32_t>(bytes));
}

bool Tq2ImageSaver::EnsureThumbnail()
{
    if (thumbnailWritten_) return true;
    return SetThumbnail(0, 0, nullptr);
}

bool Tq2ImageSaver::WriteEntry(const char* name, int32_t blendMode, int32_t opacity, int32_t visible,
                               int32_t maskWithBelow, int32_t protectOpacity, int32_t locked, int32_t groupId,
                               int32_t subLayerCount, bool subLayer)
{
    StoredLayerFields f;
    f.blendMode = blendMode;
    f.opacity = opacity;
    f.flags = (visible ? 0x01u : 0u) | (maskWithBelow ? 0x02u : 0u) | (protectOpacity ? 0x04u : 0u) |
              (locked ? 0x08u : 0u);
    f.groupId = groupId;
    f.subLayerCount = subLayerCount;
    f.nameLength = name ? ClampTextLength60(name, -1) : 0;
    uint8_t entry[kStoredLayerFieldsMaxBytes];
    if (!WriteTq2LayerEntry(f, subLayer, entry)) {
        WriteLog("[Tq2ImageSaver::SetLayerInfo]レイヤーの設定が範囲外\n");
        return Fail();
    }
    return Write(entry, GetTq2LayerEntryBytes(kTq2Version, subLayer)) && Write(name, f.nameLength);
}

bool Tq2ImageSaver::SetLayerInfo(int32_t, const char* name, int32_t blendMode, int32_t opacity, int32_t visible,
                                 int32_t maskWithBelow, int32_t protectOpacity, int32_t locked, int32_t groupId,
                                 int32_t subLayerCount)
{
    if (!ok_ || !deflate_ || pixelsPending_ || recordPending_ || subLayersLeft_ > 0 || layersWritten_ >= layerCount_)
        return Fail();
    if (!EnsureThumbnail()) return false;
    if (!WriteEntry(name, blendMode, opacity, visible, maskWithBelow, protectOpacity, locked, groupId, subLayerCount,
                    false))
        return false;
    ++layersWritten_;
    if (subLayerCount == kImageLayerRecord) {
        recordPending_ = true;
    } else if (subLayerCount < 0) {
        pixelsPending_ = true;
    } else {
        subLayersLeft_ = subLayerCount;
    }
    return true;
}

bool Tq2ImageSaver::SetSubLayerInfo(int32_t, int32_t, const char* name, int32_t blendMode, int32_t opacity,
                                    int32_t visible, int32_t maskWithBelow, int32_t protectOpacity, int32_t locked,
                                    int32_t groupId, int32_t, int32_t*)
{
    if (!ok_ || !deflate_ || pixelsPending_ || recordPending_ || subLayersLeft_ <= 0) return Fail();
    if (!WriteEntry(name, blendMode, opacity, visible, maskWithBelow, protectOpacity, locked, groupId, 0, true))
        return false;
    --subLayersLeft_;
    pixelsPending_ = true;
    return true;
}

bool Tq2ImageSaver::SetLayerPixel(int32_t, int32_t, const uint32_t* pixels)
{
    if (!ok_ || !deflate_ || !pixelsPending_ || !pixels) return Fail();
    int32_t bounds[4];
    GetArgb32AlphaBounds(bounds, pixels, width_, height_);
    uint8_t rect[16];
    for (int32_t k = 0; k < 4; ++k) PutLE32(rect + 4 * k, static_cast<uint32_t>(bounds[k]));
    if (!Write(rect, 16)) return false;
    pixelsPending_ = false;
    if (bounds[2] < bounds[0]) return true;
    const int32_t rowBytes = (bounds[2] - bounds[0]) * 4;
    if (bounds[0] == 0 && bounds[2] == width_) {
        // Whole rows lie one after the other.
        return Write(pixels + size_t(bounds[1]) * size_t(width_), rowBytes * (bounds[3] - bounds[1]));
    }
    for (int32_t y = bounds[1]; y < bounds[3]; ++y) {
        if (!Write(pixels + size_t(y) * size_t(width_) + size_t(bounds[0]), rowBytes)) return false;
    }
    return true;
}

bool Tq2ImageSaver::SetLayerRecord(int32_t, LayerObject* object)
{
    if (!ok_ || !deflate_ || !recordPending_ || !object) return Fail();
    uint8_t kind[4];
    PutLE32(kind, static_cast<uint32_t>(object->GetKind()));
    if (!Write(kind, 4)) return false;
    DeflateSink sink(deflate_);
    if (!object->WriteHeader(&sink) || !object->WriteBody(&sink)) {
        WriteLog("[Tq2ImageSaver::SetLayerRecord]レイヤーを書き込めない\n");
        return Fail();
    }
    recordPending_ = false;
    return true;
}

bool Tq2ImageSaver::IsComplete() const
{
    return layersWritten_ == layerCount_ && subLayersLeft_ == 0 && !pixelsPending_ && !recordPending_;
}

bool Tq2ImageSaver::CloseContainer()
{
    if (!ok_ || !prepared || !deflate_) return false;
    if (!IsComplete()) {
        WriteLog("[Tq2ImageSaver::Finish]ドキュメントが不完全\n");
        return false;
    }
    return deflate_->Close();
}

bool Tq2ImageSaver::Finish(bool commit)
{
    if (!commit) {
        const bool ok = ok_;
        Release();
        return ok;
    }
    bool ok = CloseContainer();
    if (ok) ok = SaveDocumentFileSafely(path_, memory_->GetBuffer(), memory_->GetSize());
    if (!ok) WriteLog("[Tq2ImageSaver::Finish]ファイルを保存できない\n");
    Release();
    return ok;
}

TQMemoryFile* Tq2ImageSaver::FinishInMemory()
{
    TQMemoryFile* result = nullptr;
    if (CloseContainer()) {
        result = memory_;
        memory_ = nullptr;
    }
    Release();
    return result;
}
