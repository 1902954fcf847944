// Tests of the COM IStream over a TQFile: interfaces and reference counts,
// reads, writes, seeks, Stat and the refused operations.
#include <gtest/gtest.h>

#include <string.h>

#include "core/io/TQMemoryFile.h"
#include "raster/bitmap/TQWin32FileStream.h"

using IO::TQIOStream::TQWin32FileStream;

namespace {

// A memory file that records its destruction.
class TrackedFile : public TQMemoryFile {
public:
    // The flag belongs to the test and must outlive the file, because the destructor writes
    // through the pointer.
    explicit TrackedFile(bool* destroyed) : destroyed_(destroyed) {}
    ~TrackedFile() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

// A stream whose every refill fails.
class BrokenFile : public TQFile {
public:
    // The negative answer reports an error, as opposed to reaching the end of the data.
    int32_t FillBuffer() override { return -1; }
};

// The array is 11 bytes long with its terminator; the tests attach 10, so the terminator is not
// part of the file.
const char kText[] = "0123456789";

TEST(Win32FileStream, InterfacesAndReferenceCounts)
{
    TQMemoryFile file;
    file.Attach(kText, 0, 10);
    TQWin32FileStream* stream = new TQWin32FileStream(&file, false);
    // The supported interfaces share one pointer, that of the IStream.
    for (REFIID iid : {IID_IStream, IID_ISequentialStream, IID_IUnknown}) {
        void* object = nullptr;
        EXPECT_EQ(S_OK, stream->QueryInterface(iid, &object));
        EXPECT_EQ(static_cast<IStream*>(stream), object);
        // The count goes from 1 to 2 in QueryInterface and back to 1 here, so the stream survives
        // each round of the loop.
        EXPECT_EQ(1u, static_cast<IUnknown*>(object)->Release()) << "QueryInterface added a reference";
    }
    // Starting from a pointer that is not null shows that a refused request clears it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, stream->QueryInterface(IID_IStorage, &object));
    EXPECT_EQ(nullptr, object);
    EXPECT_EQ(2u, stream->AddRef());
    EXPECT_EQ(1u, stream->Release());
    // The last Release answers 0 and deletes the stream, so it must not be used afterwards. The
    // file lives on the stack, which is why the stream was told not to own it.
    EXPECT_EQ(0u, stream->Release());
    EXPECT_EQ(10, file.GetSize()) << "a stream that does not own the file leaves it";
}

TEST(Win32FileStream, ReleaseDeletesAnOwnedFile)
{
    bool destroyed = false;
    TrackedFile* file = new TrackedFile(&destroyed);
    TQWin32FileStream* stream = new TQWin32FileStream(file, true);
    // With two references the first Release must leave the file alone; it goes when the count
    // reaches 0.
    stream->AddRef();
    stream->Release();
    EXPECT_FALSE(destroyed);
    stream->Release();
    EXPECT_TRUE(destroyed);
}

TEST(Win32FileStream, ReadsAndWrites)
{
    TQMemoryFile file;
    file.Attach(kText, 0, 10);
    TQWin32FileStream* stream = new TQWin32FileStream(&file, false);
    char buffer[16] = {};
    // The odd starting value shows that the call really stores a count.
    ULONG count = 99;
    EXPECT_EQ(S_OK, stream->Read(buffer, 4, &count));
    EXPECT_EQ(4u, count);
    EXPECT_EQ(0, memcmp(buffer, "0123", 4));
    // Of the 10 bytes 4 are already read, so a request for 16 yields the remaining 6 and still
    // succeeds. The caller has to look at the count to notice the end.
    EXPECT_EQ(S_OK, stream->Read(buffer, 16, &count)) << "the end of the data is no failure";
    EXPECT_EQ(6u, count);
    // Reading at the very end succeeds too, and the count pointer may be null.
    EXPECT_EQ(S_OK, stream->Read(buffer, 4, nullptr));
    count = 99;
    EXPECT_EQ(STG_E_MEDIUMFULL, stream->Write("ab", 2, &count)) << "a reading file refuses writes";
    EXPECT_EQ(0u, count);
    stream->Release();

    BrokenFile broken;
    stream = new TQWin32FileStream(&broken, false);
    count = 99;
    // A failing refill answers S_FALSE with a count of 0, which sets it apart from the end of the
    // data, where the result is S_OK.
    EXPECT_EQ(S_FALSE, stream->Read(buffer, 4, &count));
    EXPECT_EQ(0u, count);
    stream->Release();

    TQMemoryFile out;
    ASSERT_TRUE(out.Create(16, false));
    stream = new TQWin32FileStream(&out, false);
    EXPECT_EQ(S_OK, stream->Write("hello", 5, &count));
    EXPECT_EQ(5u, count);
    EXPECT_EQ(S_OK, stream->Write(" you", 4, nullptr));
    // The second write continues where the first stopped: 5 + 4 = 9 bytes.
    EXPECT_EQ(9, out.GetSize());
    EXPECT_EQ(0, memcmp(out.GetBuffer(), "hello you", 9));
    stream->Release();
}

// The seeks build on each other: the end is 10, then 3 from the start, then one back to 2, where
// the digit '2' is read to show that the file itself has moved.
TEST(Win32FileStream, SeekOrigins)
{
    TQMemoryFile file;
    file.Attach(kText, 0, 10);
    TQWin32FileStream* stream = new TQWin32FileStream(&file, false);
    LARGE_INTEGER move;
    ULARGE_INTEGER position;
    move.QuadPart = 0;
    EXPECT_EQ(S_OK, stream->Seek(move, STREAM_SEEK_END, &position));
    EXPECT_EQ(10u, position.QuadPart) << "the end is the file size";
    move.QuadPart = 3;
    EXPECT_EQ(S_OK, stream->Seek(move, STREAM_SEEK_SET, &position));
    EXPECT_EQ(3u, position.QuadPart);
    move.QuadPart = -1;
    EXPECT_EQ(S_OK, stream->Seek(move, STREAM_SEEK_CUR, &position));
    EXPECT_EQ(2u, position.QuadPart) << "the distance is signed";
    char c = 0;
    EXPECT_EQ(S_OK, stream->Read(&c, 1, nullptr));
    EXPECT_EQ('2', c);
    position.QuadPart = 77;
    // The origins run from 0 to 2, so 3 is refused and the caller's position keeps its 77.
    EXPECT_EQ(E_INVALIDARG, stream->Seek(move, 3, &position));
    EXPECT_EQ(77u, position.QuadPart);
    EXPECT_EQ(S_OK, stream->Seek(move, STREAM_SEEK_SET, nullptr));
    stream->Release();
}

// A file that only records where it is sent (files beyond 4 GB are too
// large to make in a test).
class SeekRecorder : public TQFile {
public:
    bool Seek(int64_t offset, int32_t origin) override
    {
        lastOffset = offset;
        lastOrigin = origin;
        // A seek from the end simply stores the offset, as this file has no size to count from.
        position = origin == kTQSeekCurrent ? position + offset : offset;
        return true;
    }
    int64_t Tell() override { return position; }
    int64_t lastOffset = 0;
    int32_t lastOrigin = -1;
    int64_t position = 0;
};

// Each distance needs more than 32 signed bits: cut to 32 bits, (1 << 32) + 5 would become 5. The
// cases share one file and must run in order, since the relative ones start where the one before
// ended. From 2^32 + 5, going 3 x 2^31 forward and then 2^32 back leaves 5 + 3 x 2^31.
TEST(Win32FileStream, SeeksTakeAll64BitsOfTheDistance)
{
    SeekRecorder file;
    TQWin32FileStream* stream = new TQWin32FileStream(&file, false);
    const struct {
        LONGLONG move;
        DWORD origin;
        int64_t offset;
        int32_t fileOrigin;
        ULONGLONG position;
    } cases[] = {
        {0x80000000LL, STREAM_SEEK_SET, 0x80000000LL, kTQSeekSet, 0x80000000ULL},
        {(1LL << 32) + 5, STREAM_SEEK_SET, (1LL << 32) + 5, kTQSeekSet, (1ULL << 32) + 5},
        {3LL << 31, STREAM_SEEK_CUR, 3LL << 31, kTQSeekCurrent, (1ULL << 32) + 5 + (3ULL << 31)},
        {-(1LL << 32), STREAM_SEEK_CUR, -(1LL << 32), kTQSeekCurrent, 5 + (3ULL << 31)},
        {-(1LL << 33), STREAM_SEEK_END, -(1LL << 33), kTQSeekEnd, 0},
    };
    for (const auto& c : cases) {
        LARGE_INTEGER move;
        move.QuadPart = c.move;
        ULARGE_INTEGER position;
        position.QuadPart = 77;
        // For a seek from the end no position is asked for, because the recorder's answer would
        // mean nothing there; just the offset and origin passed on are checked.
        EXPECT_EQ(S_OK, stream->Seek(move, c.origin, c.origin == STREAM_SEEK_END ? nullptr : &position)) << c.move;
        EXPECT_EQ(c.offset, file.lastOffset) << c.move;
        EXPECT_EQ(c.fileOrigin, file.lastOrigin) << c.move;
        if (c.origin != STREAM_SEEK_END) {
            EXPECT_EQ(c.position, position.QuadPart) << c.move;
        }
    }
    stream->Release();
}

TEST(Win32FileStream, StatAndRefusedOperations)
{
    TQMemoryFile file;
    file.Attach(kText, 0, 10);
    TQWin32FileStream* stream = new TQWin32FileStream(&file, false);
    STATSTG stat;
    // The structure is filled with a pattern first, so a field that Stat did not set would not
    // pass for zero.
    memset(&stat, 0xCC, sizeof(stat));
    EXPECT_EQ(S_OK, stream->Stat(&stat, STATFLAG_DEFAULT));
    EXPECT_EQ(nullptr, stat.pwcsName);
    EXPECT_EQ(static_cast<DWORD>(STGTY_STREAM), stat.type) << "a stream, not a byte array";
    EXPECT_EQ(10u, stat.cbSize.QuadPart);
    EXPECT_EQ(0x20u, stat.grfMode);
    EXPECT_EQ(0u, stat.grfLocksSupported);
    EXPECT_EQ(0u, stat.grfStateBits);
    const CLSID zero = {};
    EXPECT_TRUE(IsEqualCLSID(zero, stat.clsid));
    EXPECT_EQ(0u, stat.mtime.dwLowDateTime);

    ULARGE_INTEGER n;
    n.QuadPart = 4;
    EXPECT_EQ(STG_E_ACCESSDENIED, stream->SetSize(n));
    // The null target shows that the refusal comes without using the arguments.
    EXPECT_EQ(E_NOTIMPL, stream->CopyTo(nullptr, n, nullptr, nullptr));
    EXPECT_EQ(E_NOTIMPL, stream->Commit(STGC_DEFAULT));
    EXPECT_EQ(STG_E_ACCESSDENIED, stream->Revert());
    EXPECT_EQ(E_NOTIMPL, stream->LockRegion(n, n, LOCK_WRITE));
    EXPECT_EQ(E_NOTIMPL, stream->UnlockRegion(n, n, LOCK_WRITE));
    // As with QueryInterface, the pointer starts out not null to show that the refused Clone
    // clears it.
    IStream* copy = reinterpret_cast<IStream*>(1);
    EXPECT_EQ(E_NOTIMPL, stream->Clone(&copy));
    EXPECT_EQ(nullptr, copy);
    stream->Release();
}

} // namespace
