// The container writer TQDeflate, DeflateMemory and the container's CRC-32
// (see TQDeflate.h for the format).
#include "core/io/TQDeflate.h"

#include "core/TQCrc32.h"

#include "core/TQLog.h"
#include "core/io/TQCipher.h"
#include "core/io/TQFile.h"
#include "core/io/TQMemoryFile.h"

#include <zlib.h>

#include <new>
#include <string.h>

uint32_t UpdateContainerCrc32(uint32_t crc, const void* data, size_t count)
{
    return UpdateCrc32(crc, data, count);
}

// ---------------------------------------------------------------------------
// TQDeflate

namespace {

// zlib's raw deflate: level 6, 32 KB window (window bits -15: no zlib
// wrapper), memory level 8, default strategy.
const int kLevel = 6;
const int kWindowBits = -15;
const int kMemoryLevel = 8;

// The empty stored block after the final block: its three header bits and
// the padding in a byte of their own, then LEN 0 and NLEN 0xFFFF.
const uint8_t kTrailer[5] = {0x00, 0x00, 0x00, 0xFF, 0xFF};

// Identity of a file object in messages.
uint32_t Identity(const void* object)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

} // namespace

struct TQDeflate::Compressor {
    z_stream stream;
    uint8_t out[8192];
};

TQDeflate::TQDeflate()
    : file_(nullptr), ownMemory_(nullptr), writing_(false), failed_(false), finished_(false), id_(kTQContainerId),
      compressor_(nullptr), cipher_(nullptr), blockFill_(0), bodyCrc_(0), dataCrc_(0), keyCrc_(0), keyBudget_(0),
      total_(0)
{
    memset(block_, 0, sizeof block_);
}

TQDeflate::~TQDeflate()
{
    if (writing_) Close();
    Release();
}

bool TQDeflate::Open(TQFile* file, const char* password)
{
    if (writing_) {
        WriteLog("[TQDeflate]他のファイルを操作中 - 0x%08x\n", Identity(file));
        return false;
    }
    if (file == nullptr) {
        WriteLog("[TQDeflate]ファイル書き込みエラー - 0x%08x\n", 0u);
        return false;
    }
    file_ = file;
    ownMemory_ = nullptr;
    failed_ = false;
    finished_ = false;

    compressor_ = new (std::nothrow) Compressor;
    if (compressor_ != nullptr) {
        memset(&compressor_->stream, 0, sizeof compressor_->stream);
        if (deflateInit2(&compressor_->stream, kLevel, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) !=
            Z_OK) {
            delete compressor_;
            compressor_ = nullptr;
        }
    }
    if (compressor_ == nullptr) {
        WriteLog("[TQDeflate]ワークが作成できない - 0x%08x\n", Identity(file));
        Release();
        return false;
    }

    if (password != nullptr) {
        cipher_ = new (std::nothrow) TQBlowfish(false, true);
        if (cipher_ == nullptr) {
            WriteLog("[TQDeflate]ワークが作成できない - 0x%08x\n", Identity(file));
            Release();
            return false;
        }
        cipher_->SetKey(password);
    }

    // id, flags, then the size and CRC words (and the key check) as zeros.
    uint8_t header[20] = {0};
    header[0] = uint8_t(id_);
    header[1] = uint8_t(id_ >> 8);
    header[2] = cipher_ != nullptr ? 1 : 0;
    const int32_t headerBytes = cipher_ != nullptr ? 20 : 16;
    if (!file_->Write(header, 0, headerBytes)) {
        WriteLog("[TQDeflate]ファイル書き込みエラー - 0x%08x\n", Identity(file));
        Release();
        return false;
    }

    bodyCrc_ = dataCrc_ = keyCrc_ = 0xFFFFFFFFu;
    keyBudget_ = kTQContainerKeyCheckBytes;
    total_ = 0;
    blockFill_ = 0;
    writing_ = true;
    return true;
}

TQMemoryFile* TQDeflate::OpenMemoryFile()
{
    TQMemoryFile* file = new (std::nothrow) TQMemoryFile;
    if (file == nullptr || !file->Create(8192, false)) {
        WriteLog("[TQDeflate]メモリファイルが作成できない。\n");
        delete file;
        return nullptr;
    }
    if (!Open(file, nullptr)) {
        delete file;
        return nullptr;
    }
    ownMemory_ = file;
    return file;
}

bool TQDeflate::Write(const void* buffer, int32_t position, int32_t count, bool flush)
{
    if (!writing_ || failed_ || count < 0 || (count > 0 && buffer == nullptr)) return false;
    if (finished_) {
        // The stream has its final block; only a repeated finish is fine.
        return count == 0 && flush;
    }
    // The header's size word holds 32 bits; a container cannot say more.
    if (uint32_t(count) > 0xFFFFFFFFu - total_) return false;
    const uint8_t* data = count > 0 ? static_cast<const uint8_t*>(buffer) + position : nullptr;
    if (count > 0) {
        dataCrc_ = UpdateContainerCrc32(dataCrc_, data, size_t(count));
        total_ += uint32_t(count);
    }
    if (!Compress(data, uint32_t(count), flush)) {
        failed_ = true;
        return false;
    }
    if (flush) finished_ = true;
    return true;
}

bool TQDeflate::Compress(const uint8_t* data, uint32_t count, bool finish)
{
    z_stream& z = compressor_->stream;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = count;
    for (;;) {
        z.next_out = compressor_->out;
        z.avail_out = sizeof compressor_->out;
        const int result = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR) return false;
        const size_t produced = sizeof compressor_->out - z.avail_out;
        if (produced > 0 && !Emit(compressor_->out, produced)) return false;
        if (finish) {
            if (result == Z_STREAM_END) return true;
        } else if (z.avail_in == 0 && z.avail_out != 0) {
            return true;
        }
    }
}

bool TQDeflate::Put(const uint8_t* bytes, int32_t count)
{
    if (ownMemory_ != nullptr) {
        // The memory file would grow by one 8 KB step per compressor
        // buffer, and each step may copy the whole block: grow it by half
        // its capacity instead. A refused enlargement is left to the
        // file's own growth, which then grows by what is missing or fails.
        const int64_t capacity = ownMemory_->GetBufferSize();
        const int64_t missing = ownMemory_->Tell() + count - capacity;
        if (missing > 0) {
            int64_t more = capacity / 2 > missing ? capacity / 2 : missing;
            if (capacity + more > 0x7FFF0000) more = missing;
            ownMemory_->Grow(int32_t(more));
        }
    }
    return file_->Write(bytes, 0, count);
}

bool TQDeflate::Emit(const uint8_t* bytes, size_t count)
{
    if (cipher_ == nullptr) {
        if (!Put(bytes, int32_t(count))) return false;
        bodyCrc_ = UpdateContainerCrc32(bodyCrc_, bytes, count);
        return true;
    }
    while (count > 0) {
        size_t n = size_t(8 - blockFill_);
        if (n > count) n = count;
        memcpy(block_ + blockFill_, bytes, n);
        blockFill_ += int32_t(n);
        bytes += n;
        count -= n;
        if (blockFill_ == 8 && !EmitBlock()) return false;
    }
    return true;
}

// One full cipher block: into the key check while its budget lasts, then
// enciphered to the file and into the body CRC.
bool TQDeflate::EmitBlock()
{
    if (keyBudget_ > 0) {
        keyCrc_ = UpdateContainerCrc32(keyCrc_, block_, 8);
        keyBudget_ -= 8;
    }
    cipher_->Encrypt(block_, 0, 8);
    blockFill_ = 0;
    if (!Put(block_, 8)) return false;
    bodyCrc_ = UpdateContainerCrc32(bodyCrc_, block_, 8);
    return true;
}

bool TQDeflate::Close()
{
    if (!writing_) return false;
    bool ok = !failed_;
    if (file_->IsOpen()) {
        if (ok) ok = Write(nullptr, 0, 0, true) && Emit(kTrailer, sizeof kTrailer);
        if (ok && cipher_ != nullptr && blockFill_ > 0) {
            const uint8_t zeros[8] = {0};
            if (!Emit(zeros, size_t(8 - blockFill_))) {
                WriteLog("[TQDeflate]パディング書き込みエラー\n");
                ok = false;
            }
        }
        if (ok) {
            uint8_t words[12];
            const uint32_t body = ~bodyCrc_;
            const uint32_t data = ~dataCrc_;
            const uint32_t key = ~keyCrc_;
            for (int i = 0; i < 4; ++i) {
                words[i] = uint8_t(body >> (8 * i));
                words[4 + i] = uint8_t(data >> (8 * i));
                words[8 + i] = uint8_t(key >> (8 * i));
            }
            if (!file_->Seek(4, kTQSeekSet) || !file_->WriteInt32(int32_t(total_))) {
                WriteLog("[TQDeflate]サイズ書き込みエラー\n");
                ok = false;
            } else if (!file_->Write(words, 0, cipher_ != nullptr ? 12 : 8)) {
                WriteLog("[TQDeflate]CRC書き込みエラー\n");
                ok = false;
            }
        }
        if (!file_->Flush()) {
            WriteLog("[TQDeflate]ファイル書き込みエラー\n");
            file_->ForceClose();
            ok = false;
        }
    } else {
        ok = false;
    }
    Release();
    if (file_->IsOpen()) file_->Rewind();
    writing_ = false;
    return ok;
}

void TQDeflate::Release()
{
    if (cipher_ != nullptr) {
        cipher_->ClearKey();
        delete cipher_;
        cipher_ = nullptr;
    }
    if (compressor_ != nullptr) {
        deflateEnd(&compressor_->stream);
        delete compressor_;
        compressor_ = nullptr;
    }
    memset(block_, 0, sizeof block_);
    blockFill_ = 0;
    ownMemory_ = nullptr;
}

// ---------------------------------------------------------------------------
// DeflateMemory

void* DeflateMemory(int32_t* outSize, const void* data, int32_t count)
{
    if (outSize != nullptr) *outSize = 0;
    if (count < 0 || (count > 0 && data == nullptr)) return nullptr;
    TQDeflate writer;
    TQMemoryFile* file = writer.OpenMemoryFile();
    if (file == nullptr) return nullptr;
    bool ok = writer.Write(data, 0, count, false);
    ok = writer.Close() && ok;
    void* block = nullptr;
    if (ok) {
        const int64_t size = file->GetSize();
        block = size > 0 && size <= 0x7FFFFFFF ? GlobalAlloc(GPTR, SIZE_T(size)) : nullptr;
        if (block != nullptr) {
            memcpy(block, file->GetBuffer(), size_t(size));
            if (outSize != nullptr) *outSize = int32_t(size);
        }
    }
    delete file;
    return block;
}
