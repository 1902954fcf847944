// The container reader TQInflate, TQInflateFile and InflateMemory (see
// TQInflate.h; the raw deflate decoding is TQInflateDecoder.cpp).
#include "core/io/TQInflate.h"

#include "core/TQLog.h"
#include "core/io/TQCipher.h"
#include "core/io/TQInflate_p.h"
#include "core/io/TQMemoryFile.h"

#include <new>
#include <stdio.h>
#include <string.h>

namespace {

// A deflate stream produces at most 258 bytes from two bits (a length code
// of one bit and a distance code of one bit): 1032 bytes per body byte.
const int64_t kMaxExpansion = 1032;

// Builds a little-endian word byte by byte, so p needs no alignment: the bytes 10 27 00 00 (hex)
// give 10000. The casts come before the shifts because shifting a promoted int by 24 could
// overflow its sign bit.
uint32_t Word32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

// ---------------------------------------------------------------------------
// TQInflate

TQInflate::TQInflate(uint16_t expectedId)
    : expectedId_(expectedId), source_(nullptr), flags_(0), size_(0), expectedCrc_(0), keyCheck_(0), bodyLeft_(0),
      expected_(0), delivered_(0), container_(false), failed_(false), ended_(false), verified_(false), crc_(0),
      crcValid_(false), cipher_(nullptr), blockCipher_(false), work_(nullptr), input_(this), storedNext_(nullptr),
      storedEnd_(nullptr)
{
    name_[0] = 0;
}

TQInflate::~TQInflate()
{
    Release();
}

// target must hold 261 bytes: 260 of text and the terminator. Longer names are cut at byte 260.
// Without a name, the low 32 bits of the file pointer stand in for it.
void TQInflate::SetName(char* target, const char* name, const void* file)
{
    if (name != nullptr) {
        const size_t n = strlen(name) < 260 ? strlen(name) : 260;
        memcpy(target, name, n);
        target[n] = 0;
    } else {
        snprintf(target, 261, "0x%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(file)));
    }
}

int32_t TQInflate::OpenPath(const char* path, const char* password)
{
    // A local buffer, because a busy reader is refused below and name_ must go on naming the
    // container that is still open.
    char name[261];
    SetName(name, path != nullptr ? path : "", nullptr);
    if (source_ != nullptr) {
        WriteLog("[TQInflate]他のファイルを操作中 - %s\n", name);
        return 0;
    }
    TQFile* file = path != nullptr ? OpenInflateSourceFile(path) : nullptr;
    if (file == nullptr) {
        WriteLog("[TQInflate]ファイルが開けない - %s\n", name);
        return 0;
    }
    return Open(file, password, name);
}

int32_t TQInflate::Open(TQFile* file, const char* password, const char* name)
{
    // The new name is built aside for the same reason as in OpenPath; name_ changes only once the
    // reader is known to be free.
    char newName[261];
    SetName(newName, name, file);
    if (file == nullptr) {
        WriteLog("[TQInflate]ファイルが指定されてない - %s\n", newName);
        return 0;
    }
    if (source_ != nullptr) {
        WriteLog("[TQInflate]他のファイルを操作中 - %s\n", newName);
        // Ownership passed with the call, so a refused file is destroyed here and the caller must
        // not use it after a 0. The reader's own source stays open and untouched.
        delete file;
        return 0;
    }

    memcpy(name_, newName, sizeof name_);
    source_ = file;
    flags_ = 0;
    size_ = 0;
    expectedCrc_ = keyCheck_ = 0;
    delivered_ = 0;
    container_ = failed_ = ended_ = verified_ = false;
    // The CRC runs from all ones and is complemented only when it is compared in Close, the usual
    // CRC-32 convention.
    crc_ = 0xFFFFFFFFu;
    crcValid_ = true;
    storedNext_ = storedEnd_ = nullptr;

    // The header: 12 bytes, then the data CRC and the key check as needed.
    const int64_t sourceSize = source_->GetSize();
    // 20 bytes is the longest header: 12 fixed ones, the data CRC and the key check word.
    uint8_t header[20];
    int32_t headerBytes = 0;
    // A source shorter than a header is still probed, but a 5-byte source can never answer 12
    // below, so headerBytes stays 0 and the data is passed through.
    const int32_t first = sourceSize < 12 ? int32_t(sourceSize > 0 ? sourceSize : 0) : 12;
    if (first > 0 && source_->Read(header, 0, first) == 12) {
        const uint16_t id = uint16_t(header[0] | (header[1] << 8));
        const uint16_t flags = uint16_t(header[2] | (header[3] << 8));
        if (id == expectedId_ && flags < kTQContainerFlagLimit) {
            headerBytes = 12;
            const bool enciphered = (flags & kTQContainerEnciphered) != 0;
            // Only a stored body without a cipher keeps its CRC at offset 8 and has a 12-byte
            // header. Other containers have the CRC at offset 12: 16 header bytes when just
            // deflated, 20 when enciphered, with the key check at offset 16.
            if ((flags & kTQContainerStored) != 0 && !enciphered) {
                expectedCrc_ = Word32(header + 8);
            } else {
                const int32_t more = enciphered ? 8 : 4;
                if (source_->Read(header + 12, 0, more) == more) {
                    headerBytes += more;
                    expectedCrc_ = Word32(header + 12);
                    if (enciphered) keyCheck_ = Word32(header + 16);
                } else {
                    // A source that ends inside the longer header counts as no container, so its
                    // bytes are passed through instead of failing Open.
                    headerBytes = 0;
                }
            }
            if (headerBytes != 0) {
                flags_ = flags;
                size_ = int64_t(Word32(header + 4));
            }
        }
    }

    if (headerBytes == 0) {
        // No container: pass the data through from its first byte.
        flags_ = 0;
        // The probe above moved the source, and without the rewind the first bytes would be
        // missing from the data. An empty source was never read and needs none.
        if (first > 0 && !source_->Rewind()) {
            WriteLog("[TQInflate]ファイル読み込みエラー - %s\n", name_);
            return FailOpen();
        }
        size_ = sourceSize > 0 ? sourceSize : 0;
        expected_ = size_;
        return -1;
    }

    container_ = true;
    bodyLeft_ = sourceSize - headerBytes;
    if (bodyLeft_ < 0) bodyLeft_ = 0;
    expected_ = size_;
    const bool stored = (flags_ & kTQContainerStored) != 0;
    const bool enciphered = (flags_ & kTQContainerEnciphered) != 0;

    // A size the body cannot hold is a damaged header; refusing it here
    // keeps callers from allocating for it.
    if (size_ > (stored ? bodyLeft_ : bodyLeft_ * kMaxExpansion)) {
        WriteLog("[TQInflate]ファイルが破損している - %s\n", name_);
        return FailOpen();
    }

    // Stored bodies need the block too, though they use only its input buffer. GPTR memory is
    // fixed, so the handle is itself the pointer, and Release gives it back with GlobalFree.
    work_ = static_cast<uint8_t*>(GlobalAlloc(GPTR, SIZE_T(TQInflateDecoder::kWorkBytes)));
    if (work_ == nullptr) {
        WriteLog("[TQInflate]ワークが作成できない - %s\n", name_);
        return FailOpen();
    }

    uint8_t* const inputBuffer = TQInflateDecoder::GetInputBuffer(work_);
    int32_t preloaded = 0;
    if (enciphered) {
        if (password == nullptr) {
            WriteLog("[TQInflate]パスワードが必要 - %s\n", name_);
            return FailOpen();
        }
        if ((flags_ & kTQContainerKeystream) != 0) {
            cipher_ = new (std::nothrow) TQRandomCrypt;
            blockCipher_ = false;
        } else {
            cipher_ = new (std::nothrow) TQBlowfish(false, true);
            blockCipher_ = true;
        }
        if (cipher_ == nullptr) {
            WriteLog("[TQInflate]ワークが作成できない - %s\n", name_);
            return FailOpen();
        }
        cipher_->SetKey(password);
        const int32_t n = bodyLeft_ < kTQContainerKeyCheckBytes ? int32_t(bodyLeft_) : kTQContainerKeyCheckBytes;
        // The key check covers the first body bytes. They are read into the decoder's input buffer
        // and deciphered there, so they serve as the first input later and are not read from the
        // source twice.
        if (source_->Read(inputBuffer, 0, n) != n) {
            WriteLog("[TQInflate]ファイルが破損している - %s\n", name_);
            return FailOpen();
        }
        // These bytes are no longer in the source; ReadBody counts only what still has to be read.
        bodyLeft_ -= n;
        cipher_->Decrypt(inputBuffer, 0, n);
        // The check word is the CRC of the deciphered bytes, so a wrong password shows here,
        // before any data reaches the caller.
        if (~UpdateContainerCrc32(0xFFFFFFFFu, inputBuffer, size_t(n)) != keyCheck_) {
            WriteLog("[TQInflate]パスワードが間違っている - %s\n", name_);
            return FailOpen();
        }
        preloaded = n;
    }

    if (stored) {
        storedNext_ = inputBuffer;
        storedEnd_ = inputBuffer + preloaded;
    } else {
        // Start reads nothing itself. It takes the preloaded bytes as its first input and asks
        // input_ for more once a Read needs them.
        decoder_.Start(work_, &input_, name_, preloaded);
    }
    return 1;
}

// The exit for failures after source_ is set: Release destroys the source and whatever was
// allocated so far, leaving the reader closed and ready for another Open.
int32_t TQInflate::FailOpen()
{
    Release();
    return 0;
}

// The decoder's way back to the source: Read calls decoder_.Read, which refills through this
// method, so deciphering and the count of body bytes stay in ReadBody for deflated and stored data
// alike.
int32_t TQInflate::Input::ReadInput(uint8_t* buffer, int32_t capacity)
{
    return owner_->ReadBody(buffer, capacity);
}

// Reads the next body bytes from the source and deciphers them. Blowfish
// bodies are read in whole 8-byte blocks (counted from the body's start)
// except for a short tail.
int32_t TQInflate::ReadBody(uint8_t* buffer, int32_t capacity)
{
    int64_t want = bodyLeft_ < capacity ? bodyLeft_ : capacity;
    // With 10000 bytes left and a capacity of 4089, 4088 are read, which keeps the next read on a
    // block boundary. A capacity below 8 would round to 0 and look like the end of the body, so
    // callers must ask for at least 8; those here ask for 16 or more.
    if (blockCipher_ && want < bodyLeft_) want &= ~int64_t(7);
    if (want <= 0) return 0;
    const int32_t got = source_->Read(buffer, 0, int32_t(want));
    // ReadStored hands the -1 on as an error, while the decoder takes both answers as the end of
    // its input.
    if (got <= 0) return got < 0 ? -1 : 0;
    bodyLeft_ -= got;
    if (cipher_ != nullptr) cipher_->Decrypt(buffer, 0, got);
    return got;
}

// Copies a stored body without the decoder. Bytes waiting between storedNext_ and storedEnd_ go
// out first, starting with the preloaded key check bytes; a short count means the body ended.
int32_t TQInflate::ReadStored(uint8_t* buffer, int32_t count, uint32_t* crc)
{
    int32_t done = 0;
    uint8_t* const inputBuffer = TQInflateDecoder::GetInputBuffer(work_);
    while (done < count) {
        // The direct path must wait until the input buffer is drained, or later bytes would
        // overtake earlier ones. From an empty buffer, a read of 66000 bytes takes 65536 directly;
        // the last 464 are below 4096 and come through the buffer, where the rest of that refill
        // waits for the next call.
        if (storedNext_ == storedEnd_ && buffer != nullptr && count - done >= TQInflateDecoder::kInputBytes) {
            // Large reads take the body straight into the caller's buffer,
            // 64 KB at a time so that the CRC finds the bytes in the cache.
            const int32_t got = ReadBody(buffer + done, count - done < 65536 ? count - done : 65536);
            if (got < 0) return -1;
            if (got == 0) break;
            if (crc != nullptr) *crc = UpdateContainerCrc32(*crc, buffer + done, size_t(got));
            done += got;
            continue;
        }
        if (storedNext_ == storedEnd_) {
            const int32_t got = ReadBody(inputBuffer, TQInflateDecoder::kInputBytes);
            if (got < 0) return -1;
            if (got == 0) break;
            storedNext_ = inputBuffer;
            storedEnd_ = inputBuffer + got;
        }
        int32_t n = int32_t(storedEnd_ - storedNext_);
        if (n > count - done) n = count - done;
        if (buffer != nullptr) memcpy(buffer + done, storedNext_, size_t(n));
        if (crc != nullptr) *crc = UpdateContainerCrc32(*crc, storedNext_, size_t(n));
        storedNext_ += n;
        done += n;
    }
    return done;
}

int32_t TQInflate::Read(void* buffer, int32_t position, int32_t count)
{
    if (source_ == nullptr || failed_ || count < 0) return -1;
    // Clamping to what is left keeps the total within the header's size even if the body decodes
    // to more, and turns a read past the end into a count of 0.
    if (int64_t(count) > expected_) count = int32_t(expected_);
    if (count == 0) {
        // A zero count marks the end only when nothing is left; an empty read midway changes no
        // state.
        if (expected_ == 0) ended_ = true;
        return 0;
    }
    uint8_t* const target = buffer != nullptr ? static_cast<uint8_t*>(buffer) + position : nullptr;

    // The data CRC covers what reaches a buffer; skipped bytes end it.
    if (container_ && target == nullptr) crcValid_ = false;
    uint32_t* const crc = container_ && target != nullptr ? &crc_ : nullptr;
    int32_t got;
    if (!container_) {
        got = source_->Read(buffer, position, count);
    } else if ((flags_ & kTQContainerStored) != 0) {
        got = ReadStored(target, count, crc);
    } else {
        got = decoder_.Read(target, count, crc);
        // The decoder hands out the bytes it decoded before an error, so failure is looked at only
        // when the count falls short. Bytes already written to the buffer are then not counted. If
        // the count was met exactly, the error surfaces in the next Read.
        if (got < count && decoder_.GetState() == TQInflateDecoder::kStateFailed) got = -1;
        // The final block came before the header's size: the container is
        // damaged, and saying so keeps a short document from passing for a
        // whole one.
        if (got >= 0 && got < count && decoder_.GetState() == TQInflateDecoder::kStateEnd) {
            WriteLog("[TQInflate]データが足りない - %s\n", name_);
            got = -1;
        }
    }
    if (got < 0) {
        failed_ = true;
        return -1;
    }
    expected_ -= got;
    delivered_ += got;
    // A stored or passed-through source may stop early. That also ends the data, but expected_
    // stays above 0, so Close makes no CRC check.
    if (got < count || expected_ == 0) ended_ = true;
    return got;
}

int64_t TQInflate::GetRemainingBound() const
{
    if (source_ == nullptr || failed_) return 0;
    if (!container_ || (flags_ & kTQContainerStored) != 0) return expected_;
    // Every body byte still to come yields at most kMaxExpansion bytes; the
    // decoder may hold a buffer of input and a window of decoded bytes.
    const int64_t input = bodyLeft_ + TQInflateDecoder::kInputBytes;
    // With 10 body bytes unread the bound is (10 + 4096) * 1032 + 84,736 = 4,322,128, however
    // large the size in the header is.
    const int64_t bound = input * kMaxExpansion + TQInflateDecoder::kWorkBytes;
    return bound < expected_ ? bound : expected_;
}

bool TQInflate::Close()
{
    if (source_ == nullptr) return false;
    bool result = !failed_;
    // For a container of size 0 this holds without any Read: crc_ is still all ones, so the stored
    // CRC must be 0.
    if (result && container_ && expected_ == 0 && crcValid_) {
        if (~crc_ != expectedCrc_) {
            WriteLog("[TQInflate]CRCエラー - %s\n", name_);
            result = false;
        } else {
            verified_ = true;
        }
    }
    // Release leaves verified_, size_, delivered_ and name_ alone, so their getters still answer
    // after Close.
    Release();
    return result;
}

// Used by Close, FailOpen and the destructor. Each pointer is tested and then cleared, so a second
// call does nothing.
void TQInflate::Release()
{
    if (cipher_ != nullptr) {
        cipher_->ClearKey();
        delete cipher_;
        cipher_ = nullptr;
    }
    blockCipher_ = false;
    // The decoder points into the work block, so it is stopped before the block is freed.
    decoder_.Stop();
    if (work_ != nullptr) {
        GlobalFree(work_);
        work_ = nullptr;
    }
    storedNext_ = storedEnd_ = nullptr;
    if (source_ != nullptr) {
        if (source_->IsOpen()) source_->Close(true);
        delete source_;
        source_ = nullptr;
    }
    container_ = false;
}

bool TQInflate::IsByteForByte() const
{
    if (source_ == nullptr) return false;
    if (!container_) return true;
    // A keystream cipher still counts as byte for byte, since each source byte yields one byte of
    // data at the same place.
    return (flags_ & kTQContainerStored) != 0 && !blockCipher_;
}

int32_t TQInflate::GetState() const
{
    if (source_ == nullptr) return TQInflateDecoder::kStateClosed;
    if (failed_) return TQInflateDecoder::kStateFailed;
    if (ended_) return TQInflateDecoder::kStateEnd;
    if (container_ && (flags_ & kTQContainerStored) == 0) {
        // An end or failure that the decoder has already met is hidden until Read reports it
        // through ended_ or failed_; until then the caller is told that data remains.
        const int32_t state = decoder_.GetState();
        // Decoded bytes beyond the header's size are never delivered.
        return state == TQInflateDecoder::kStateEnd || state == TQInflateDecoder::kStateFailed
                   ? TQInflateDecoder::kStateCodes
                   : state;
    }
    return TQInflateDecoder::kStateCodes;
}

// ---------------------------------------------------------------------------
// TQInflateFile

TQInflateFile::TQInflateFile() : inflate_(nullptr), owns_(false) {}

TQInflateFile::~TQInflateFile()
{
    Close(true);
}

bool TQInflateFile::Open(TQInflate* inflate, bool owns)
{
    // On false the reader stays with the caller even when owns is set, unlike TQInflate::Open,
    // which destroys a refused file.
    if (inflate_ != nullptr || inflate == nullptr) return false;
    inflate_ = inflate;
    owns_ = owns;
    ResetState();
    size_ = inflate->GetSize();
    readStatus_ = true;
    return true;
}

bool TQInflateFile::Close(bool)
{
    // Destroying an owned reader skips its CRC check. A caller that wants the check calls Close on
    // GetInflate() first. A reader that is not owned stays open.
    if (inflate_ != nullptr && owns_) delete inflate_;
    inflate_ = nullptr;
    owns_ = false;
    ResetState();
    return true;
}

int32_t TQInflateFile::Read(void* buffer, int32_t position, int32_t count)
{
    const int32_t got = inflate_ != nullptr ? inflate_->Read(buffer, position, count) : -1;
    // The status describes the last read alone: asking for 10 bytes with 4 left returns 4 and
    // clears it.
    readStatus_ = got == count;
    return got;
}

int64_t TQInflateFile::Tell()
{
    return inflate_ != nullptr && inflate_->IsByteForByte() ? inflate_->GetTotalRead() : 0;
}

// ---------------------------------------------------------------------------
// InflateMemory

void* InflateMemory(const void* memory, int32_t size, int32_t* outSize)
{
    if (outSize != nullptr) *outSize = -1;
    if (memory == nullptr || size <= 0) return nullptr;
    TQMemoryFile* file = new (std::nothrow) TQMemoryFile;
    if (file == nullptr) return nullptr;
    file->Attach(memory, 0, size);
    TQInflate reader(kTQContainerId);
    // The reader now owns file, so no return below deletes it. Without a password, an enciphered
    // container fails here.
    const int32_t opened = reader.Open(file, nullptr);
    if (opened == 0) return nullptr;
    const int64_t bytes = reader.GetSize();
    // The size is reported before the limit is applied: 1.5 GB of data gives its size with a null
    // result, and empty data gives 0 with null. Sizes beyond the int32_t range give -1.
    if (outSize != nullptr) *outSize = int32_t(bytes <= 0x7FFFFFFF ? bytes : -1);
    if (bytes <= 0 || bytes > kTQInflateMemoryLimit) return nullptr;
    void* block = GlobalAlloc(GPTR, SIZE_T(bytes));
    if (block == nullptr) return nullptr;
    const int32_t got = reader.Read(block, 0, int32_t(bytes));
    const bool closed = reader.Close();
    // IsVerified is set by Close, so it is asked afterwards. Plain data (opened is -1) has no CRC,
    // and the full byte count has to do.
    const bool complete = got == bytes && closed && (opened < 0 || reader.IsVerified());
    if (!complete) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}
