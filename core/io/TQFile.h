// The abstract buffered byte stream of the class library.
//
// TQFile owns one byte buffer and implements, once for every kind of
// stream, buffered reads and writes, typed reads in little- or big-endian
// order that answer a caller-given default when the data runs out, typed
// writes in little-endian order, length-prefixed and zero-terminated
// strings and text lines. The kinds differ only in where the buffer comes
// from and how it is refilled or flushed (FillBuffer, Flush, Seek, Tell):
// TQMemoryFile (memory block), TQWin32File (Windows file handle) and the
// container reader's inflate file.
//
// Read status: every read sets it to whether it delivered all the bytes
// asked for; a few readers also clear it on bad data. Record readers run a
// sequence of typed reads and test GetReadStatus() once at the end.
//
// Lengths and counts read from a stream are outside input: the length
// readers never allocate more than the stream actually delivers (plus a
// bounded read-ahead block), so a damaged length costs a failed read status,
// not memory.
#pragma once

#include "core/TQPlatform.h"
#include "core/text/TQString.h"

#include <stdint.h>

class TQWideString;

// Mode flags of an open stream (the flags word). Bit 0 is common to every
// kind; the others are the Windows file's (TQWin32File.h).
const uint32_t kTQFileWrite = 0x01;       // open for writing; clear: reading
const uint32_t kTQFileAppend = 0x02;      // with write: open or create, start at the end
const uint32_t kTQFileDirectory = 0x04;   // folder handle: no buffer, for file times
const uint32_t kTQFileShareRead = 0x08;   // others may read while it is open
const uint32_t kTQFileShareWrite = 0x10;  // others may write while it is open
const uint32_t kTQFileCreateNew = 0x20;   // with write: fail when the file exists already

// Seek origins.
const int32_t kTQSeekSet = 0;
const int32_t kTQSeekCurrent = 1;
const int32_t kTQSeekEnd = 2;

class TQFile {
public:
    // Closed: flags 0, size and position 0, no buffer, read status true.
    TQFile();
    virtual ~TQFile();

    // Close(true): closes even when the final flush fails.
    virtual bool ForceClose();
    // Flushes a writing stream first; when that fails, or an earlier write
    // lost bytes (HasWriteFailed), and force is false the stream stays open
    // and the answer is false.
    virtual bool Close(bool force);
    // True while a buffer exists.
    virtual bool IsOpen();
    virtual uint32_t GetFlags();
    // Bytes in the stream; while writing, the largest position reached.
    virtual int64_t GetSize();
    virtual bool SetSize(int64_t size);
    virtual bool SetReadRange(int64_t offset, int64_t length);
    // Reads count bytes into nothing; true when all came.
    virtual bool Skip(int32_t count);

    // Copies up to count bytes to buffer + position (a null buffer skips
    // them). Answers the bytes copied, or -1 when a refill failed; the read
    // status becomes (answer == count).
    virtual int32_t Read(void* buffer, int32_t position, int32_t count);
    // Copies up to count bytes into sink (through a 1,024-byte local block):
    // the bytes copied, fewer at the end of the data, -1 when a read fails
    // or the sink refuses a block.
    virtual int32_t ReadToSink(TQFile* sink, int32_t count);
    // count bytes as a string sized to what came; empty after a short read.
    virtual TQString ReadString(int32_t count);
    virtual int32_t ReadToSinkAll(TQFile* sink, int32_t count);
    virtual int32_t ReadBytes(void* buffer, int32_t count);

    // Typed reads: each answers the default (at its full width) when the
    // read status is false afterwards.
    virtual bool ReadBool(bool defaultValue);  // 0 or 1; another byte clears the status
    virtual int8_t ReadInt8(int8_t defaultValue);
    virtual uint8_t ReadUInt8(uint8_t defaultValue);
    virtual int16_t ReadInt16(int16_t defaultValue);
    virtual int16_t ReadInt16BE(int16_t defaultValue);
    virtual uint16_t ReadUInt16(uint16_t defaultValue);
    virtual uint16_t ReadUInt16BE(uint16_t defaultValue);
    virtual WCHAR ReadWChar(WCHAR defaultValue);
    virtual WCHAR ReadWCharBE(WCHAR defaultValue);
    virtual int32_t ReadInt32(int32_t defaultValue);
    virtual int32_t ReadInt32BE(int32_t defaultValue);
    virtual uint32_t ReadUInt32(uint32_t defaultValue);
    virtual uint32_t ReadUInt32BE(uint32_t defaultValue);
    virtual int64_t ReadInt64(int64_t defaultValue);
    virtual int64_t ReadInt64BE(int64_t defaultValue);
    virtual uint64_t ReadUInt64(uint64_t defaultValue);
    virtual uint64_t ReadUInt64BE(uint64_t defaultValue);
    virtual float ReadFloat(float defaultValue);
    virtual float ReadFloatBE(float defaultValue);
    virtual double ReadDouble(double defaultValue);
    virtual double ReadDoubleBE(double defaultValue);

    // Zero-terminated text into buffer + position, byte by byte (the end of
    // the data acts as a terminator), until a zero has been stored or
    // maximum bytes have been stored. Answers the text length when a zero
    // was read; when maximum bytes came without one, the last stored byte
    // becomes the terminator and the answer is maximum (the text then holds
    // maximum - 1 bytes: the answer tells the text was cut). A maximum below
    // 1 stores nothing and answers 0.
    virtual int32_t ReadCString(char* buffer, int32_t position, int32_t maximum);
    // int32 byte length, then that many bytes. A negative length, or one
    // that the stream cannot deliver, gives an empty string and a false read
    // status.
    virtual TQString ReadLengthString();
    // int32 byte count, then that many bytes of UTF-16 text; failures as
    // ReadLengthString.
    virtual TQWideString ReadLengthWString();
    // One text line into buffer + position (size bytes with the terminator):
    // LF or a zero byte ends it (consumed, not stored) and a CR before it is
    // dropped; a longer line is cut at size - 1 bytes and continues at the
    // next call. Answers the length, or -1 when the data ended before any
    // byte of the line.
    virtual int32_t ReadLine(char* buffer, int32_t position, int32_t size);
    // The same over 16-bit units; size counts units.
    virtual int32_t ReadLineW(WCHAR* buffer, int32_t position, int32_t size);

    // Copies count bytes from buffer + position into the stream; true when
    // all were taken. Refused (false) unless open for writing.
    virtual bool Write(const void* buffer, int32_t position, int32_t count);
    // The bytes of the string, no terminator.
    virtual bool WriteString(const TQString& text);
    virtual bool WriteBytes(const void* buffer, int32_t count);

    // Typed writes, little-endian.
    virtual bool WriteBool(bool value);
    virtual bool WriteInt8(int8_t value);
    virtual bool WriteUInt8(uint8_t value);
    virtual bool WriteInt16(int16_t value);
    virtual bool WriteUInt16(uint16_t value);
    virtual bool WriteWChar(WCHAR value);
    virtual bool WriteInt32(int32_t value);
    virtual bool WriteUInt32(uint32_t value);
    virtual bool WriteInt64(int64_t value);
    virtual bool WriteUInt64(uint64_t value);
    virtual bool WriteFloat(float value);
    virtual bool WriteDouble(double value);

    // The same as WriteString.
    virtual bool WriteStringData(const TQString& text);
    // The bytes from text + position up to, not including, the zero.
    virtual bool WriteCString(const char* text, int32_t position);
    // Shift-JIS text from text + position: LF is written as CR LF (a second
    // byte of a double-byte character is never taken for one); nothing else
    // is converted.
    virtual bool WriteText(const char* text, int32_t position);
    // The bytes of the string and a zero byte.
    virtual bool WriteStringZ(const TQString& text);
    // Zero-terminated text including its terminator.
    virtual bool WriteCStringZ(const char* text, int32_t position);
    // int32 length, then the bytes.
    virtual bool WriteLengthString(const TQString& text);
    // int32 length, then the bytes from text + position; a negative length
    // means the zero-terminated length (a null text then fails).
    virtual bool WriteLengthCString(const char* text, int32_t position, int32_t length);
    virtual bool WriteWString(const TQWideString& text);
    // UTF-16 forms: index counts units.
    virtual bool WriteWCString(const WCHAR* text, int32_t index);
    virtual bool WriteWText(const WCHAR* text, int32_t index);
    virtual bool WriteWStringZ(const TQWideString& text);
    virtual bool WriteWCStringZ(const WCHAR* text, int32_t index);
    // int32 byte count, then the UTF-16 bytes.
    virtual bool WriteLengthWString(const TQWideString& text);
    // int32 count, then (unless buffer is null) count bytes from buffer +
    // position.
    virtual bool WriteLengthData(const void* buffer, int32_t position, int32_t count);
    // Copies everything other still delivers: what waits in its buffer, then
    // refill after refill until its end (true) or an error (false).
    virtual bool WriteFile(TQFile* other);

    virtual uint8_t* GetBuffer();
    virtual int32_t GetBufferSize();
    virtual uint8_t* GetBufferPointer();
    virtual int32_t GetBufferCount();

    virtual bool GetFileTime(FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
    virtual bool SetFileTime(const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);

    virtual int64_t Tell();
    // origin kTQSeekSet, kTQSeekCurrent or kTQSeekEnd.
    virtual bool Seek(int64_t offset, int32_t origin);
    virtual bool Rewind();
    // 1 when new bytes wait in the buffer, 0 at the end of the data, -1 on
    // an error.
    virtual int32_t FillBuffer();
    virtual bool Flush();

    // True once a write could not store all its bytes (until closed): the
    // data has a hole, whatever later writes do.
    bool HasWriteFailed() const { return writeFailed_; }

    bool GetReadStatus() const { return readStatus_; }
    // Readers clear it on bad data so that one test at the end catches it.
    void SetReadStatus(bool status) { readStatus_ = status; }

    const TQString& GetName() const { return name_; }

protected:
    // Reads exactly `width` bytes into bytes; false (status false) when
    // fewer came.
    bool ReadRaw(uint8_t* bytes, int32_t width);
    // Sets flags, size, position, buffer fields and requested size to the
    // closed state (the kinds release their buffer and handle themselves).
    void ResetState();

    uint32_t flags_ = 0;
    int64_t size_ = 0;
    int64_t position_ = 0;
    uint8_t* bufferStart_ = nullptr;
    int32_t bufferSize_ = 0;
    int32_t requestedSize_ = 0;
    uint8_t* bufferPointer_ = nullptr;
    int32_t bufferCount_ = 0;
    TQString name_;
    bool readStatus_ = true;
    bool writeFailed_ = false;
};

// Shift-JIS aware trailing path separators: a backslash counts only when it
// starts a character (it is not the second byte of a double-byte one).
// path with "\\" appended unless it already ends in one.
TQString AddTrailingBackslash(const TQString& path);
// Appends "\\" in a char array of `size` bytes; false when the text is
// empty or there is no room; true when it already ended in one.
bool AddTrailingBackslashInPlace(char* buffer, int32_t size);
// path without one trailing backslash; a lone "\\" stays.
TQString RemoveTrailingBackslash(const TQString& path);
