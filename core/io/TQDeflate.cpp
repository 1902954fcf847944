// The container writer TQDeflate, DeflateMemory and the container's CRC-32
// (see TQDeflate.h for the format).
#include "core/io/TQDeflate.h"

#include "core/TQCrc32.h"

#include "core/TQLog.h"
#include "core/io/TQCipher.h"
#include "core/io/TQFile.h"
#include "core/io/TQMemoryFile.h"

#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <stdlib.h>
#include <string.h>
#include <system_error>
#include <thread>
#include <vector>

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

// The pieces of a large container (see TQDeflate.h).
const uint32_t kDictionaryBytes = 32768;
const uint32_t kDefaultPieceBytes = 1u << 20;
std::atomic<int32_t> g_pieceThreads(0);
std::atomic<uint32_t> g_pieceBytes(0);

uint32_t PieceBytes()
{
    const uint32_t bytes = g_pieceBytes.load(std::memory_order_relaxed);
    if (bytes == 0) return kDefaultPieceBytes;
    return bytes < kDictionaryBytes ? kDictionaryBytes : bytes;
}

int32_t PieceThreads()
{
    int32_t threads = g_pieceThreads.load(std::memory_order_relaxed);
    if (threads <= 0) {
        const uint32_t n = std::thread::hardware_concurrency();
        threads = n < 1 ? 1 : (n > 8 ? 8 : static_cast<int32_t>(n));
    }
    return threads > 8 ? 8 : threads;
}

bool InitStream(z_stream& z)
{
    memset(&z, 0, sizeof z);
    return deflateInit2(&z, kLevel, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK;
}

// One piece: its data, the 32 KB of data before it, and its stream.
struct Piece {
    enum State { kFree, kFilling, kQueued, kWorking, kDone };
    State state = kFree;
    bool last = false;
    bool failed = false;
    uint8_t* data = nullptr;  // PieceBytes()
    uint32_t size = 0;
    uint8_t* dictionary = nullptr;  // kDictionaryBytes
    uint32_t dictionarySize = 0;
    uint8_t* out = nullptr;
    size_t outSize = 0;
    size_t outCapacity = 0;
};

// Deflates a piece with a stream (reset first): the dictionary, then the
// data, ended with a sync flush or, for the last piece, the final block.
bool DeflatePiece(z_stream& z, Piece& p)
{
    if (deflateReset(&z) != Z_OK) return false;
    if (p.dictionarySize > 0 && deflateSetDictionary(&z, p.dictionary, p.dictionarySize) != Z_OK) return false;
    z.next_in = p.data;
    z.avail_in = p.size;
    p.outSize = 0;
    const int flush = p.last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        if (p.outSize == p.outCapacity) {
            // The bound of the compressed size was too small (it is not for
            // zlib's own): grow by half.
            const size_t grown = p.outCapacity + p.outCapacity / 2 + 4096;
            uint8_t* out = static_cast<uint8_t*>(realloc(p.out, grown));
            if (out == nullptr) return false;
            p.out = out;
            p.outCapacity = grown;
        }
        const size_t room = p.outCapacity - p.outSize;
        const uInt chunk = room > 0x40000000u ? 0x40000000u : uInt(room);
        z.next_out = p.out + p.outSize;
        z.avail_out = chunk;
        const int result = deflate(&z, flush);
        if (result == Z_STREAM_ERROR) return false;
        p.outSize += chunk - z.avail_out;
        if (p.last ? result == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) return true;
    }
}

} // namespace

struct TQDeflate::Compressor {
    z_stream stream;
    uint8_t out[8192];
    uint8_t tail[kDictionaryBytes];  // the first piece's last 32 KB
};

// The pieces in flight, in a ring: the one being filled, those queued for
// or being compressed by the threads, and finished ones not yet emitted;
// emitted in the order they were filled. Without threads the writer's own
// stream compresses each piece as it is filled.
struct TQDeflate::Pieces {
    std::vector<Piece> ring;
    size_t fill = 0;  // the slot being filled next
    size_t emit = 0;  // the slot emitted next
    uint8_t tail[kDictionaryBytes];  // the last 32 KB of the data before the piece being filled
    uint32_t tailSize = 0;
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable queued;   // a piece was queued, or the threads are to stop
    std::condition_variable finished; // a piece was finished
    std::deque<Piece*> queue;
    bool stopping = false;

    // A piece's state (the threads change it under the lock).
    Piece::State StateOf(const Piece& p)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return p.state;
    }

    ~Pieces()
    {
        Stop();
        for (Piece& p : ring) {
            free(p.data);
            free(p.dictionary);
            free(p.out);
        }
    }

    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        queued.notify_all();
        for (std::thread& t : threads) t.join();
        threads.clear();
    }

    // A thread's loop: compresses queued pieces with its own stream.
    void Work()
    {
        z_stream z;
        const bool ready = InitStream(z);
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            queued.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping) break;  // what is still queued is abandoned
            Piece* p = queue.front();
            queue.pop_front();
            p->state = Piece::kWorking;
            lock.unlock();
            const bool ok = ready && DeflatePiece(z, *p);
            lock.lock();
            p->failed = !ok;
            p->state = Piece::kDone;
            finished.notify_all();
        }
        lock.unlock();
        if (ready) deflateEnd(&z);
    }
};

TQDeflate::TQDeflate()
    : file_(nullptr), ownMemory_(nullptr), writing_(false), failed_(false), finished_(false), id_(kTQContainerId),
      compressor_(nullptr), pieces_(nullptr), serial_(false), streamed_(0), cipher_(nullptr),
      blockFill_(0), bodyCrc_(0), dataCrc_(0), keyCrc_(0), keyBudget_(0), total_(0)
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
    if (!CompressInPieces(data, uint32_t(count), flush)) {
        failed_ = true;
        return false;
    }
    if (flush) finished_ = true;
    return true;
}

bool TQDeflate::Compress(const uint8_t* data, uint32_t count, int flush)
{
    z_stream& z = compressor_->stream;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = count;
    for (;;) {
        z.next_out = compressor_->out;
        z.avail_out = sizeof compressor_->out;
        const int result = deflate(&z, flush);
        if (result == Z_STREAM_ERROR) return false;
        const size_t produced = sizeof compressor_->out - z.avail_out;
        if (produced > 0 && !Emit(compressor_->out, produced)) return false;
        if (flush == Z_FINISH) {
            if (result == Z_STREAM_END) return true;
        } else if (z.avail_in == 0 && z.avail_out != 0) {
            return true;
        }
    }
}

bool TQDeflate::CompressInPieces(const uint8_t* data, uint32_t count, bool finish)
{
    const uint32_t pieceBytes = PieceBytes();
    if (pieces_ == nullptr) {
        // The first piece, and everything when the pieces could not start,
        // goes straight to the writer's compressor. Its last 32 KB are kept
        // as the next piece's dictionary.
        uint32_t n = count;
        if (!serial_ && n > pieceBytes - streamed_) n = pieceBytes - streamed_;
        if (!serial_ && n > 0 && streamed_ + n > pieceBytes - kDictionaryBytes) {
            const uint32_t from = streamed_ > pieceBytes - kDictionaryBytes ? streamed_ : pieceBytes - kDictionaryBytes;
            memcpy(compressor_->tail + (from - (pieceBytes - kDictionaryBytes)), data + (from - streamed_),
                   streamed_ + n - from);
        }
        if (!Compress(data, n, finish && n == count ? Z_FINISH : Z_NO_FLUSH)) return false;
        streamed_ += n;
        data += n;
        count -= n;
        if (count == 0) return true;
        // More than one piece: the first ends on a sync flush and the
        // others go to the threads.
        if (!Compress(nullptr, 0, Z_SYNC_FLUSH)) return false;
        if (!StartPieces()) {
            serial_ = true;
            return Compress(data, count, finish ? Z_FINISH : Z_NO_FLUSH);
        }
    }
    Pieces& ps = *pieces_;
    const size_t slots = ps.ring.size();
    for (;;) {
        Piece& p = ps.ring[ps.fill];
        if (ps.StateOf(p) != Piece::kFilling) {
            if (count == 0 && !finish) return true;
            // The oldest slot is taken again once its piece is emitted.
            while (ps.StateOf(p) != Piece::kFree) {
                if (!EmitFinishedPieces(true)) return false;
            }
            p.state = Piece::kFilling;
            p.size = 0;
            p.last = false;
            p.failed = false;
            memcpy(p.dictionary, ps.tail, ps.tailSize);
            p.dictionarySize = ps.tailSize;
        }
        uint32_t n = pieceBytes - p.size;
        if (n > count) n = count;
        if (n > 0) memcpy(p.data + p.size, data, n);
        p.size += n;
        data += n;
        count -= n;
        const bool full = p.size == pieceBytes;
        if (!full && !(finish && count == 0)) return EmitFinishedPieces(false);
        // The piece goes to the threads (or is compressed here).
        if (full) {
            memcpy(ps.tail, p.data + p.size - kDictionaryBytes, kDictionaryBytes);
            ps.tailSize = kDictionaryBytes;
        }
        p.last = finish && count == 0;
        ps.fill = (ps.fill + 1) % slots;
        if (ps.threads.empty()) {
            p.failed = !DeflatePiece(compressor_->stream, p);
            p.state = Piece::kDone;
        } else {
            {
                std::lock_guard<std::mutex> lock(ps.mutex);
                p.state = Piece::kQueued;
                ps.queue.push_back(&p);
            }
            ps.queued.notify_one();
        }
        if (p.last) {
            // Everything out in order, then the threads end.
            while (ps.StateOf(ps.ring[ps.emit]) != Piece::kFree) {
                if (!EmitFinishedPieces(true)) return false;
            }
            delete pieces_;
            pieces_ = nullptr;
            return true;
        }
        if (!EmitFinishedPieces(false)) return false;
    }
}

// The ring of pieces after the first, with the first piece's last 32 KB as
// the dictionary of the next, and the threads (none: the pieces are
// compressed on this one). False when there is no memory for the ring.
bool TQDeflate::StartPieces()
{
    const int32_t threads = PieceThreads();
    Pieces* ps = new (std::nothrow) Pieces;
    if (ps == nullptr) return false;
    // Three pieces a thread in flight: a thread that the system holds back
    // on a busy machine delays the emitting of its piece, and the others go
    // on with the next pieces meanwhile instead of waiting for its slot.
    const size_t slots = 3 * static_cast<size_t>(threads) + 2;
    const uint32_t pieceBytes = PieceBytes();
    // zlib's bound for the stored fallback, and room for the sync flush.
    const size_t outBytes = size_t(pieceBytes) + (pieceBytes >> 12) + (pieceBytes >> 14) + (pieceBytes >> 25) + 64;
    bool ok = true;
    try {
        ps->ring.resize(slots);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    for (size_t k = 0; ok && k < slots; ++k) {
        Piece& p = ps->ring[k];
        p.data = static_cast<uint8_t*>(malloc(pieceBytes));
        p.dictionary = static_cast<uint8_t*>(malloc(kDictionaryBytes));
        p.out = static_cast<uint8_t*>(malloc(outBytes));
        p.outCapacity = outBytes;
        ok = p.data != nullptr && p.dictionary != nullptr && p.out != nullptr;
    }
    if (!ok) {
        delete ps;
        return false;
    }
    memcpy(ps->tail, compressor_->tail, kDictionaryBytes);
    ps->tailSize = kDictionaryBytes;
    for (int32_t k = 0; threads > 1 && k < threads; ++k) {
        try {
            ps->threads.emplace_back(&Pieces::Work, ps);
        } catch (const std::system_error&) {
            break;  // fewer threads, or none: this one compresses
        }
    }
    pieces_ = ps;
    return true;
}

// Emits the finished pieces at the head of the ring, in order; with wait,
// waits for the head's piece first when it is still being compressed.
// False when a piece failed or its bytes could not be written.
bool TQDeflate::EmitFinishedPieces(bool wait)
{
    Pieces& ps = *pieces_;
    for (;;) {
        Piece& p = ps.ring[ps.emit];
        {
            std::unique_lock<std::mutex> lock(ps.mutex);
            if (p.state == Piece::kQueued || p.state == Piece::kWorking) {
                if (!wait) return true;
                ps.finished.wait(lock, [&p] { return p.state == Piece::kDone; });
            }
            if (p.state != Piece::kDone) return true;
        }
        if (p.failed || (p.outSize > 0 && !Emit(p.out, p.outSize))) return false;
        {
            std::lock_guard<std::mutex> lock(ps.mutex);
            p.state = Piece::kFree;
        }
        ps.emit = (ps.emit + 1) % ps.ring.size();
        wait = false;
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
    delete pieces_;
    pieces_ = nullptr;
    serial_ = false;
    streamed_ = 0;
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

void SetDeflateThreads(int32_t threads)
{
    g_pieceThreads.store(threads, std::memory_order_relaxed);
}

void SetDeflatePieceBytes(uint32_t bytes)
{
    g_pieceBytes.store(bytes, std::memory_order_relaxed);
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
