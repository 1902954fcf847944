// Helpers of the 3D folder: blocks of doubles in the records and the heap
// blocks of the undo snapshots.
#include "render3d/Render3DSupport_p.h"

#include "core/TQMainHeap.h"

namespace render3d {

namespace {

// Sizes the stack buffers of both transfer functions at 256 bytes; a larger count is refused
// before the buffer is used. The doubles pass through these buffers in a fixed byte order, while
// the other two functions move snapshot content between memory files and heap blocks.
const int32_t kMaxBlockDoubles = 32;

} // namespace

bool WriteDoubles(TQFile* file, const double* values, int32_t count)
{
    if (!file || count < 0 || count > kMaxBlockDoubles) return false;
    uint8_t bytes[kMaxBlockDoubles * 8];
    for (int32_t i = 0; i < count; ++i) PutDouble(bytes + 8 * i, values[i]);
    return file->WriteBytes(bytes, count * 8);
}

bool ReadDoubles(TQFile* file, double* values, int32_t count)
{
    if (!file || count < 0 || count > kMaxBlockDoubles) return false;
    uint8_t bytes[kMaxBlockDoubles * 8];
    // A short read also marks the file as failed, so later status checks see it. Decoding waits
    // until all bytes are in.
    if (file->ReadBytes(bytes, count * 8) != count * 8 || !file->GetReadStatus()) {
        file->SetReadStatus(false);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) values[i] = GetDouble(bytes + 8 * i);
    return true;
}

void* CopyToMainHeap(TQMemoryFile& file, int32_t* outLength)
{
    const int64_t size = file.GetSize();
    const uint8_t* content = file.GetBuffer();
    // The limit matches the 32-bit length reported to the caller; on failure outLength is not
    // written.
    if (size <= 0 || size > INT32_MAX || !content) return nullptr;
    void* block = GetMainHeap()->Alloc(static_cast<uint32_t>(size));
    if (!block) return nullptr;
    memcpy(block, content, static_cast<size_t>(size));
    if (outLength) *outLength = static_cast<int32_t>(size);
    return block;
}

bool AttachMainHeapBlock(TQMemoryFile& file, void* block)
{
    if (!block) return false;
    const int32_t size = GetMainHeap()->GetBlockSize(block);
    // A negative size is the heap's refusal, and nothing is attached then.
    if (size < 0) return false;
    file.Attach(block, 0, size);
    return file.IsOpen();
}

} // namespace render3d
