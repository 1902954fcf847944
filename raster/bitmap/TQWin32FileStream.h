// IO::TQIOStream::TQWin32FileStream: a TQFile presented to GDI+ as a COM
// IStream (read, write, seek, stat; the rest is refused). Reference-counted
// as COM requires (starting at 1); the last Release deletes the file when
// the stream owns it, then the stream.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

#include <objidl.h>

class TQFile;

namespace IO {
namespace TQIOStream {

class TQWin32FileStream : public IStream {
public:
    // A stream over file, owning it when ownsFile is set.
    TQWin32FileStream(TQFile* file, bool ownsFile);

    TQWin32FileStream(const TQWin32FileStream&) = delete;
    TQWin32FileStream& operator=(const TQWin32FileStream&) = delete;

    // IUnknown: IID_IStream, IID_ISequentialStream and IID_IUnknown answer
    // the stream itself.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ISequentialStream: S_FALSE when the file read fails; STG_E_MEDIUMFULL
    // when a write is refused.
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override;
    HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG count, ULONG* written) override;

    // IStream. Seek moves by the whole signed 64-bit distance;
    // STG_E_INVALIDPOINTER when the file refuses the position.
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                     ULARGE_INTEGER* written) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD type) override;
    // No name, type STGTY_STREAM, the file's size, no locks, zero times.
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream** copy) override;

private:
    // Through Release only.
    virtual ~TQWin32FileStream();

    TQFile* file_;
    uint8_t ownsFile_;
    volatile LONG refCount_;
};

} // namespace TQIOStream
} // namespace IO
