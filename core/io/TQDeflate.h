// The compressed container: its format, and the writer TQDeflate.
//
// A container is a small header with sizes and CRC-32 check words followed
// by a raw deflate stream (RFC 1951). All fields little-endian:
//
//   offset size field
//   0      2    id: 0xFA41 (bytes 41 FA); layered texture images use 0x7441
//   2      2    flags: bit 0 body enciphered, bit 1 body stored without
//                deflate, bit 2 keystream cipher instead of Blowfish;
//                8 and above are not containers
//   4      4    uncompressed size (unsigned)
//   8      4    CRC-32 of the body bytes as stored (after enciphering,
//                padding included)
//   12     4    CRC-32 of the uncompressed data
//   16     4    with bit 0 only: CRC-32 of the first min(4,096, body
//                length) body bytes before enciphering (the key check)
//   16/20  ...  body
//
// With bit 1 set and bit 0 clear the header is 12 bytes, the word at offset
// 8 is the data CRC and the body is the data itself (read only; the writer
// never makes it).
//
// The body's deflate stream ends with a final block; after it the writer
// appends an empty stored block (a zero byte, then 00 00 FF FF), which
// readers ignore.
//
// The optional enciphering (Blowfish in ECB mode keyed by a password, the
// body zero-padded to whole 8-byte blocks) is kept only so that existing
// files stay readable and writable. It does not protect the data: ECB
// shows repeated blocks, and the header carries CRCs of the plain data and
// of the plain body's start, which let anyone test guesses at the content.
// No caller in the program passes a password.
#pragma once

#include "core/TQPlatform.h"

#include <stddef.h>
#include <stdint.h>

class TQBlowfish;
class TQFile;
class TQMemoryFile;
struct z_stream_s;

// Container ids.
const uint16_t kTQContainerId = 0xFA41;
const uint16_t kTQLayeredTextureId = 0x7441;

// Flag bits of the header.
const uint16_t kTQContainerEnciphered = 0x0001;
const uint16_t kTQContainerStored = 0x0002;
const uint16_t kTQContainerKeystream = 0x0004;
const uint16_t kTQContainerFlagLimit = 8;

// Bytes of the body covered by the key check word.
const int32_t kTQContainerKeyCheckBytes = 4096;

// Continues a CRC-32 register (reflected polynomial 0xEDB88320) over count
// bytes. A CRC-32 starts with the register 0xFFFFFFFF and ends with its
// complement: ~UpdateContainerCrc32(0xFFFFFFFF, data, n) is the CRC of data.
uint32_t UpdateContainerCrc32(uint32_t crc, const void* data, size_t count);

// Writes one container at a time onto a TQFile (not owned), usually a
// TQMemoryFile that the caller then saves or copies. Compression is zlib's
// raw deflate at level 6 with a 32 KB window.
//
// A large container is compressed in independent pieces on several threads:
// the data is cut into pieces of 1 MiB, each deflated on its own with the
// 32 KB before it as its dictionary and ended with a sync flush (an empty
// stored block, so the next piece starts on a byte), the last one with the
// final block; the pieces' streams, one after another, are one raw deflate
// stream that any inflater reads. The pieces depend only on the data, so
// the container's bytes do not depend on the threads. A container of up to
// one piece is one zlib stream, as without the pieces: the first piece is
// compressed as it is written, on the writer's thread. The threads (up to
// 8, see SetDeflateThreads) start at the second piece and end at Close; a
// writer that cannot start them, or runs on one processor, compresses the
// pieces on its own thread.
class TQDeflate {
public:
    // Idle, no file, id 0xFA41.
    TQDeflate();
    // Closes a container that is still being written.
    virtual ~TQDeflate();

    // Starts a container on an open file: writes the header with its size
    // and CRC words zero (patched by Close). password: null for a plain
    // body; otherwise the body is enciphered (see the top of this file).
    // False when the writer is busy, the compressor cannot be created or
    // the header cannot be written.
    bool Open(TQFile* file, const char* password);
    // Opens the writer on a new TQMemoryFile (8,192-byte grow steps) without
    // password and answers it; the caller deletes it after Close. Null on
    // failure. While the container is written the writer enlarges that
    // file by at least half its capacity at a time (in whole grow steps),
    // so a container of n bytes costs O(log n) reallocations, not n / 8192.
    TQMemoryFile* OpenMemoryFile();
    // Compresses count bytes at buffer + position; flush finishes the
    // deflate stream (no data may follow). False when the writer is not
    // open, the stream is already finished and more data comes, or the
    // compressed bytes could not be written.
    bool Write(const void* buffer, int32_t position, int32_t count, bool flush);
    // Finishes the container: final block and trailer, padding, then the
    // size and CRC words at offset 4; flushes and rewinds the file. True when
    // everything was written; an incomplete container answers false. The
    // writer is idle afterwards (false when it already was).
    bool Close();

    bool IsWriting() const { return writing_; }
    // Uncompressed bytes written so far.
    uint32_t GetTotal() const { return total_; }

private:
    struct Compressor;
    struct Pieces;

    // The writer's own stream: deflate with the zlib flush mode.
    bool Compress(const uint8_t* data, uint32_t count, int flush);
    // The pieces' path of Compress: buffers the data into pieces, hands full
    // ones to the threads and emits finished ones in order.
    bool CompressInPieces(const uint8_t* data, uint32_t count, bool finish);
    bool StartPieces();
    bool EmitFinishedPieces(bool wait);
    // The output path of every compressed byte: straight to the file, or
    // through the 8-byte cipher block.
    bool Emit(const uint8_t* bytes, size_t count);
    bool EmitBlock();
    // Writes compressed (or enciphered) bytes to the file.
    bool Put(const uint8_t* bytes, int32_t count);
    void Release();

    TQFile* file_;
    TQMemoryFile* ownMemory_;  // file_ when OpenMemoryFile made it (not owned)
    bool writing_;
    bool failed_;
    bool finished_;
    uint16_t id_;
    Compressor* compressor_;
    Pieces* pieces_;      // from the second piece on
    bool serial_;         // the pieces could not start: all goes to the compressor
    uint32_t streamed_;   // bytes of the first piece compressed
    TQBlowfish* cipher_;
    uint8_t block_[8];
    int32_t blockFill_;
    uint32_t bodyCrc_;
    uint32_t dataCrc_;
    uint32_t keyCrc_;
    int32_t keyBudget_;
    uint32_t total_;
};

// Test seams of the pieces (process-wide; set them only while no writer is
// open): the threads a large container uses (0: the processors, 1 up to 8;
// 1 compresses every piece on the writer's thread), and the piece size (0:
// 1 MiB; at least 32 KB).
void SetDeflateThreads(int32_t threads);
void SetDeflatePieceBytes(uint32_t bytes);

// Compresses count bytes at data into a container and answers it as a new
// fixed global memory block (GlobalAlloc GPTR; the caller frees it with
// GlobalFree); *outSize receives the container's size (0 on failure). Null
// on failure.
void* DeflateMemory(int32_t* outSize, const void* data, int32_t count);
