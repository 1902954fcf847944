// TQFile: buffered reading and writing, typed values, strings and text
// lines shared by every kind of stream; the trailing-backslash helpers.
#include "core/io/TQFile.h"

#include <string.h>

#include "core/text/TQWideString.h"

namespace {

// The first block a length reader allocates; further blocks double what
// has arrived, so a length the stream cannot back costs at most this much
// (or twice what really came), never the length itself.
const int32_t kFirstStringBlock = 65536;

// Bytes per block of ReadToSink.
const int32_t kSinkBlock = 1024;

bool IsLf(uint8_t c)
{
    return c == 0x0A;
}

} // namespace

TQFile::TQFile() {}

TQFile::~TQFile() {}

void TQFile::ResetState()
{
    flags_ = 0;
    size_ = 0;
    position_ = 0;
    bufferPointer_ = bufferStart_;
    bufferCount_ = 0;
    requestedSize_ = 0;
    writeFailed_ = false;
}

bool TQFile::ForceClose()
{
    return Close(true);
}

bool TQFile::Close(bool force)
{
    if ((flags_ & kTQFileWrite) && (writeFailed_ || !Flush()) && !force) return false;
    ResetState();
    return true;
}

bool TQFile::IsOpen()
{
    return bufferStart_ != nullptr;
}

uint32_t TQFile::GetFlags()
{
    return flags_;
}

int64_t TQFile::GetSize()
{
    return size_;
}

bool TQFile::SetSize(int64_t)
{
    return false;
}

bool TQFile::SetReadRange(int64_t, int64_t)
{
    return false;
}

bool TQFile::Skip(int32_t count)
{
    return Read(nullptr, 0, count) == count;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

int32_t TQFile::Read(void* buffer, int32_t position, int32_t count)
{
    if (count < 0) {
        readStatus_ = false;
        return -1;
    }
    uint8_t* dest = buffer ? static_cast<uint8_t*>(buffer) + position : nullptr;
    int32_t done = 0;
    int32_t result = 0;
    while (done < count) {
        if (bufferCount_ <= 0) {
            const int32_t filled = FillBuffer();
            if (filled < 0) {
                result = -1;
                break;
            }
            // A kind that reports new bytes but delivers none is at its end.
            if (filled == 0 || bufferCount_ <= 0) break;
        }
        const int32_t n = bufferCount_ < count - done ? bufferCount_ : count - done;
        if (dest) memcpy(dest + done, bufferPointer_, static_cast<size_t>(n));
        bufferPointer_ += n;
        bufferCount_ -= n;
        done += n;
    }
    if (result == 0) result = done;
    readStatus_ = result == count;
    return result;
}

int32_t TQFile::ReadToSink(TQFile* sink, int32_t count)
{
    if (!sink || count < 0) return -1;
    uint8_t block[kSinkBlock];
    int32_t total = 0;
    while (total < count) {
        const int32_t want = count - total < kSinkBlock ? count - total : kSinkBlock;
        const int32_t got = Read(block, 0, want);
        if (got < 0) return -1;
        if (got > 0 && !sink->Write(block, 0, got)) return -1;
        total += got;
        if (got < want) break;
    }
    return total;
}

namespace {

// Reads count bytes into a block that `resize` provides, growing it with
// what actually arrives (kFirstStringBlock first, then doubling). resize(n)
// answers the block of at least n bytes (old bytes kept) or null.
template <typename Resize>
bool ReadGrowing(TQFile* file, int32_t count, Resize resize)
{
    int32_t got = 0;
    while (got < count) {
        int32_t target;
        if (got == 0) {
            target = count < kFirstStringBlock ? count : kFirstStringBlock;
        } else {
            target = got > count - got ? count : got * 2;
        }
        uint8_t* block = resize(target);
        if (!block) return false;
        if (file->Read(block, got, target - got) != target - got) return false;
        got = target;
    }
    return true;
}

} // namespace

TQString TQFile::ReadString(int32_t count)
{
    TQString text;
    if (count < 0) {
        readStatus_ = false;
        return text;
    }
    if (count == 0) {
        readStatus_ = true;
        return text;
    }
    const bool ok = ReadGrowing(this, count, [&text](int32_t n) -> uint8_t* {
        return text.SetLength(n) ? reinterpret_cast<uint8_t*>(text.data) : nullptr;
    });
    if (!ok) {
        readStatus_ = false;
        return TQString();
    }
    readStatus_ = true;
    return text;
}

int32_t TQFile::ReadToSinkAll(TQFile* sink, int32_t count)
{
    return ReadToSink(sink, count);
}

int32_t TQFile::ReadBytes(void* buffer, int32_t count)
{
    return Read(buffer, 0, count);
}

bool TQFile::ReadRaw(uint8_t* bytes, int32_t width)
{
    return Read(bytes, 0, width) == width && readStatus_;
}

namespace {

uint64_t LittleEndian(const uint8_t* b, int32_t width)
{
    uint64_t v = 0;
    for (int32_t i = width - 1; i >= 0; --i) v = (v << 8) | b[i];
    return v;
}

uint64_t BigEndian(const uint8_t* b, int32_t width)
{
    uint64_t v = 0;
    for (int32_t i = 0; i < width; ++i) v = (v << 8) | b[i];
    return v;
}

} // namespace

bool TQFile::ReadBool(bool defaultValue)
{
    uint8_t b[1];
    if (!ReadRaw(b, 1)) return defaultValue;
    if (b[0] > 1) {
        readStatus_ = false;
        return defaultValue;
    }
    return b[0] == 1;
}

int8_t TQFile::ReadInt8(int8_t defaultValue)
{
    uint8_t b[1];
    return ReadRaw(b, 1) ? static_cast<int8_t>(b[0]) : defaultValue;
}

uint8_t TQFile::ReadUInt8(uint8_t defaultValue)
{
    uint8_t b[1];
    return ReadRaw(b, 1) ? b[0] : defaultValue;
}

int16_t TQFile::ReadInt16(int16_t defaultValue)
{
    uint8_t b[2];
    return ReadRaw(b, 2) ? static_cast<int16_t>(LittleEndian(b, 2)) : defaultValue;
}

int16_t TQFile::ReadInt16BE(int16_t defaultValue)
{
    uint8_t b[2];
    return ReadRaw(b, 2) ? static_cast<int16_t>(BigEndian(b, 2)) : defaultValue;
}

uint16_t TQFile::ReadUInt16(uint16_t defaultValue)
{
    uint8_t b[2];
    return ReadRaw(b, 2) ? static_cast<uint16_t>(LittleEndian(b, 2)) : defaultValue;
}

uint16_t TQFile::ReadUInt16BE(uint16_t defaultValue)
{
    uint8_t b[2];
    return ReadRaw(b, 2) ? static_cast<uint16_t>(BigEndian(b, 2)) : defaultValue;
}

WCHAR TQFile::ReadWChar(WCHAR defaultValue)
{
    uint8_t b[2];
    return ReadRaw(b, 2) ? static_cast<WCHAR>(LittleEndian(b, 2)) : defaultValue;
}

WCHAR TQFile::ReadWCharBE(WCHAR defaultValue)
{
    uint8_t b[2];
    return ReadRaw(b, 2) ? static_cast<WCHAR>(BigEndian(b, 2)) : defaultValue;
}

int32_t TQFile::ReadInt32(int32_t defaultValue)
{
    uint8_t b[4];
    return ReadRaw(b, 4) ? static_cast<int32_t>(static_cast<uint32_t>(LittleEndian(b, 4))) : defaultValue;
}

int32_t TQFile::ReadInt32BE(int32_t defaultValue)
{
    uint8_t b[4];
    return ReadRaw(b, 4) ? static_cast<int32_t>(static_cast<uint32_t>(BigEndian(b, 4))) : defaultValue;
}

uint32_t TQFile::ReadUInt32(uint32_t defaultValue)
{
    uint8_t b[4];
    return ReadRaw(b, 4) ? static_cast<uint32_t>(LittleEndian(b, 4)) : defaultValue;
}

uint32_t TQFile::ReadUInt32BE(uint32_t defaultValue)
{
    uint8_t b[4];
    return ReadRaw(b, 4) ? static_cast<uint32_t>(BigEndian(b, 4)) : defaultValue;
}

int64_t TQFile::ReadInt64(int64_t defaultValue)
{
    uint8_t b[8];
    return ReadRaw(b, 8) ? static_cast<int64_t>(LittleEndian(b, 8)) : defaultValue;
}

int64_t TQFile::ReadInt64BE(int64_t defaultValue)
{
    uint8_t b[8];
    return ReadRaw(b, 8) ? static_cast<int64_t>(BigEndian(b, 8)) : defaultValue;
}

uint64_t TQFile::ReadUInt64(uint64_t defaultValue)
{
    uint8_t b[8];
    return ReadRaw(b, 8) ? LittleEndian(b, 8) : defaultValue;
}

uint64_t TQFile::ReadUInt64BE(uint64_t defaultValue)
{
    uint8_t b[8];
    return ReadRaw(b, 8) ? BigEndian(b, 8) : defaultValue;
}

float TQFile::ReadFloat(float defaultValue)
{
    uint8_t b[4];
    if (!ReadRaw(b, 4)) return defaultValue;
    const uint32_t bits = static_cast<uint32_t>(LittleEndian(b, 4));
    float v;
    memcpy(&v, &bits, 4);
    return v;
}

float TQFile::ReadFloatBE(float defaultValue)
{
    uint8_t b[4];
    if (!ReadRaw(b, 4)) return defaultValue;
    const uint32_t bits = static_cast<uint32_t>(BigEndian(b, 4));
    float v;
    memcpy(&v, &bits, 4);
    return v;
}

double TQFile::ReadDouble(double defaultValue)
{
    uint8_t b[8];
    if (!ReadRaw(b, 8)) return defaultValue;
    const uint64_t bits = LittleEndian(b, 8);
    double v;
    memcpy(&v, &bits, 8);
    return v;
}

double TQFile::ReadDoubleBE(double defaultValue)
{
    uint8_t b[8];
    if (!ReadRaw(b, 8)) return defaultValue;
    const uint64_t bits = BigEndian(b, 8);
    double v;
    memcpy(&v, &bits, 8);
    return v;
}

int32_t TQFile::ReadCString(char* buffer, int32_t position, int32_t maximum)
{
    if (!buffer || maximum < 1) return 0;
    char* out = buffer + position;
    for (int32_t n = 0; n < maximum;) {
        const uint8_t c = ReadUInt8(0);
        out[n++] = static_cast<char>(c);
        if (c == 0) return n - 1;
    }
    out[maximum - 1] = 0;
    return maximum;
}

TQString TQFile::ReadLengthString()
{
    const int32_t length = ReadInt32(0);
    if (!readStatus_) return TQString();
    if (length < 0) {
        readStatus_ = false;
        return TQString();
    }
    return ReadString(length);
}

TQWideString TQFile::ReadLengthWString()
{
    TQWideString text;
    const int32_t bytes = ReadInt32(0);
    if (!readStatus_) return text;
    // UTF-16 text is an even number of bytes: an odd count is damage.
    if (bytes < 0 || bytes % 2 != 0) {
        readStatus_ = false;
        return text;
    }
    if (bytes == 0) return text;
    const bool ok = ReadGrowing(this, bytes, [&text](int32_t n) -> uint8_t* {
        return text.SetLength(n, true) ? reinterpret_cast<uint8_t*>(text.data) : nullptr;
    });
    if (!ok) {
        readStatus_ = false;
        return TQWideString();
    }
    readStatus_ = true;
    return text;
}

int32_t TQFile::ReadLine(char* buffer, int32_t position, int32_t size)
{
    if (!buffer || size < 1) return -1;
    char* out = buffer + position;
    int32_t n = 0;
    while (n < size - 1) {
        const int8_t c = ReadInt8(0);
        if (!readStatus_) {
            if (n == 0) {
                out[0] = 0;
                return -1;
            }
            break;
        }
        if (c == 0 || c == '\n') {
            if (n > 0 && out[n - 1] == '\r') --n;
            break;
        }
        out[n++] = static_cast<char>(c);
    }
    out[n] = 0;
    return n;
}

int32_t TQFile::ReadLineW(WCHAR* buffer, int32_t position, int32_t size)
{
    if (!buffer || size < 1) return -1;
    WCHAR* out = buffer + position;
    int32_t n = 0;
    while (n < size - 1) {
        const WCHAR c = ReadWChar(0);
        if (!readStatus_) {
            if (n == 0) {
                out[0] = 0;
                return -1;
            }
            break;
        }
        if (c == 0 || c == '\n') {
            if (n > 0 && out[n - 1] == '\r') --n;
            break;
        }
        out[n++] = c;
    }
    out[n] = 0;
    return n;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

bool TQFile::Write(const void* buffer, int32_t position, int32_t count)
{
    if (!(flags_ & kTQFileWrite) || !bufferStart_ || count < 0) return false;
    if (count == 0) return true;
    if (!buffer) return false;
    const uint8_t* src = static_cast<const uint8_t*>(buffer) + position;
    int32_t done = 0;
    while (done < count) {
        int32_t room = bufferSize_ - static_cast<int32_t>(bufferPointer_ - bufferStart_);
        if (room <= 0) {
            // The rest of this call's bytes are lost: the stream keeps the
            // failure so that closing it cannot pass for a whole file.
            if (!Flush()) {
                writeFailed_ = true;
                return false;
            }
            room = bufferSize_ - static_cast<int32_t>(bufferPointer_ - bufferStart_);
            if (room <= 0) {
                writeFailed_ = true;
                return false;
            }
        }
        const int32_t n = room < count - done ? room : count - done;
        memcpy(bufferPointer_, src + done, static_cast<size_t>(n));
        bufferPointer_ += n;
        done += n;
        position_ += n;
        if (position_ > size_) size_ = position_;
    }
    return true;
}

bool TQFile::WriteString(const TQString& text)
{
    return Write(text.data, 0, text.data ? text.length : 0);
}

bool TQFile::WriteBytes(const void* buffer, int32_t count)
{
    return Write(buffer, 0, count);
}

namespace {

void PutLittleEndian(uint8_t* b, uint64_t v, int32_t width)
{
    for (int32_t i = 0; i < width; ++i) {
        b[i] = static_cast<uint8_t>(v);
        v >>= 8;
    }
}

} // namespace

bool TQFile::WriteBool(bool value)
{
    const uint8_t b = value ? 1 : 0;
    return Write(&b, 0, 1);
}

bool TQFile::WriteInt8(int8_t value)
{
    const uint8_t b = static_cast<uint8_t>(value);
    return Write(&b, 0, 1);
}

bool TQFile::WriteUInt8(uint8_t value)
{
    return Write(&value, 0, 1);
}

bool TQFile::WriteInt16(int16_t value)
{
    uint8_t b[2];
    PutLittleEndian(b, static_cast<uint16_t>(value), 2);
    return Write(b, 0, 2);
}

bool TQFile::WriteUInt16(uint16_t value)
{
    uint8_t b[2];
    PutLittleEndian(b, value, 2);
    return Write(b, 0, 2);
}

bool TQFile::WriteWChar(WCHAR value)
{
    uint8_t b[2];
    PutLittleEndian(b, static_cast<uint16_t>(value), 2);
    return Write(b, 0, 2);
}

bool TQFile::WriteInt32(int32_t value)
{
    uint8_t b[4];
    PutLittleEndian(b, static_cast<uint32_t>(value), 4);
    return Write(b, 0, 4);
}

bool TQFile::WriteUInt32(uint32_t value)
{
    uint8_t b[4];
    PutLittleEndian(b, value, 4);
    return Write(b, 0, 4);
}

bool TQFile::WriteInt64(int64_t value)
{
    uint8_t b[8];
    PutLittleEndian(b, static_cast<uint64_t>(value), 8);
    return Write(b, 0, 8);
}

bool TQFile::WriteUInt64(uint64_t value)
{
    uint8_t b[8];
    PutLittleEndian(b, value, 8);
    return Write(b, 0, 8);
}

bool TQFile::WriteFloat(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return WriteUInt32(bits);
}

bool TQFile::WriteDouble(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, 8);
    return WriteUInt64(bits);
}

bool TQFile::WriteStringData(const TQString& text)
{
    return WriteString(text);
}

bool TQFile::WriteCString(const char* text, int32_t position)
{
    if (!text) return false;
    const char* start = text + position;
    return Write(start, 0, static_cast<int32_t>(strlen(start)));
}

bool TQFile::WriteText(const char* text, int32_t position)
{
    if (!text) return false;
    static const uint8_t kCrLf[2] = {0x0D, 0x0A};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text + position);
    // Runs without a line feed go out in one write; each LF becomes CR LF.
    const uint8_t* run = p;
    while (*p) {
        if (IsShiftJisLeadByte(*p)) {
            // A lead byte takes the byte after it along, unless the text ends
            // there.
            p += p[1] ? 2 : 1;
        } else if (IsLf(*p)) {
            if (p > run && !Write(run, 0, static_cast<int32_t>(p - run))) return false;
            if (!Write(kCrLf, 0, 2)) return false;
            run = ++p;
        } else {
            ++p;
        }
    }
    return p == run || Write(run, 0, static_cast<int32_t>(p - run));
}

bool TQFile::WriteStringZ(const TQString& text)
{
    const uint8_t zero = 0;
    return WriteString(text) && Write(&zero, 0, 1);
}

bool TQFile::WriteCStringZ(const char* text, int32_t position)
{
    if (!text) return false;
    const char* start = text + position;
    return Write(start, 0, static_cast<int32_t>(strlen(start)) + 1);
}

bool TQFile::WriteLengthString(const TQString& text)
{
    return WriteLengthData(text.data, 0, text.data ? text.length : 0);
}

bool TQFile::WriteLengthCString(const char* text, int32_t position, int32_t length)
{
    if (length < 0) {
        if (!text) return false;
        length = static_cast<int32_t>(strlen(text + position));
    }
    return WriteLengthData(text, position, length);
}

namespace {

int32_t WideLength(const WCHAR* text)
{
    int32_t n = 0;
    while (text[n]) ++n;
    return n;
}

int32_t WideByteCount(const TQWideString& text)
{
    return text.data && text.buffer ? text.buffer->length : 0;
}

} // namespace

bool TQFile::WriteWString(const TQWideString& text)
{
    return Write(text.data, 0, WideByteCount(text));
}

bool TQFile::WriteWCString(const WCHAR* text, int32_t index)
{
    if (!text) return false;
    return Write(text + index, 0, WideLength(text + index) * 2);
}

bool TQFile::WriteWText(const WCHAR* text, int32_t index)
{
    if (!text) return false;
    static const uint8_t kCrLfW[4] = {0x0D, 0x00, 0x0A, 0x00};
    const WCHAR* p = text + index;
    const WCHAR* run = p;
    for (; *p; ++p) {
        if (*p != '\n') continue;
        if (p > run && !Write(run, 0, static_cast<int32_t>(p - run) * 2)) return false;
        if (!Write(kCrLfW, 0, 4)) return false;
        run = p + 1;
    }
    return p == run || Write(run, 0, static_cast<int32_t>(p - run) * 2);
}

bool TQFile::WriteWStringZ(const TQWideString& text)
{
    const uint8_t zero[2] = {0, 0};
    return WriteWString(text) && Write(zero, 0, 2);
}

bool TQFile::WriteWCStringZ(const WCHAR* text, int32_t index)
{
    if (!text) return false;
    return Write(text + index, 0, (WideLength(text + index) + 1) * 2);
}

bool TQFile::WriteLengthWString(const TQWideString& text)
{
    return WriteLengthData(text.data, 0, WideByteCount(text));
}

bool TQFile::WriteLengthData(const void* buffer, int32_t position, int32_t count)
{
    if (!WriteInt32(count)) return false;
    return !buffer || Write(buffer, position, count);
}

bool TQFile::WriteFile(TQFile* other)
{
    if (!other) return false;
    for (;;) {
        const int32_t waiting = other->GetBufferCount();
        if (waiting > 0) {
            if (!Write(other->GetBufferPointer(), 0, waiting)) return false;
            // The copied bytes are consumed, so that the source does not
            // deliver them a second time.
            other->bufferPointer_ += waiting;
            other->bufferCount_ -= waiting;
        }
        const int32_t filled = other->FillBuffer();
        if (filled < 0) return false;
        if (filled == 0 || other->GetBufferCount() <= 0) return true;
    }
}

// ---------------------------------------------------------------------------
// Buffer access, times, positions
// ---------------------------------------------------------------------------

uint8_t* TQFile::GetBuffer()
{
    return bufferStart_;
}

int32_t TQFile::GetBufferSize()
{
    return bufferSize_;
}

uint8_t* TQFile::GetBufferPointer()
{
    return bufferPointer_;
}

int32_t TQFile::GetBufferCount()
{
    return bufferCount_;
}

bool TQFile::GetFileTime(FILETIME*, FILETIME*, FILETIME*)
{
    return false;
}

bool TQFile::SetFileTime(const FILETIME*, const FILETIME*, const FILETIME*)
{
    return false;
}

int64_t TQFile::Tell()
{
    return 0;
}

bool TQFile::Seek(int64_t, int32_t)
{
    return false;
}

bool TQFile::Rewind()
{
    return Seek(0, kTQSeekSet);
}

int32_t TQFile::FillBuffer()
{
    return -1;
}

bool TQFile::Flush()
{
    return false;
}

// ---------------------------------------------------------------------------
// Trailing path separators
// ---------------------------------------------------------------------------

namespace {

// True when the last byte of the text is a '\' that starts a character.
bool EndsWithBackslash(const char* text, int32_t length)
{
    bool last = false;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (IsShiftJisLeadByte(c) && i + 1 < length) {
            last = false;
            ++i;
        } else {
            last = c == '\\';
        }
    }
    return last;
}

} // namespace

TQString AddTrailingBackslash(const TQString& path)
{
    if (path.data && EndsWithBackslash(path.data, path.length)) return path;
    return TQString::ConcatText(path, "\\");
}

bool AddTrailingBackslashInPlace(char* buffer, int32_t size)
{
    if (!buffer || size < 1) return false;
    const char* end = static_cast<const char*>(memchr(buffer, 0, static_cast<size_t>(size)));
    if (!end) return false; // no terminator inside the array
    const int32_t length = static_cast<int32_t>(end - buffer);
    if (length == 0) return false;
    if (EndsWithBackslash(buffer, length)) return true;
    if (length >= size - 1) return false;
    buffer[length] = '\\';
    buffer[length + 1] = 0;
    return true;
}

TQString RemoveTrailingBackslash(const TQString& path)
{
    if (path.data && path.length > 1 && EndsWithBackslash(path.data, path.length)) {
        return path.Mid(0, path.length - 1);
    }
    return path;
}
