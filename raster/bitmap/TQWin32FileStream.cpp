// The COM IStream over a TQFile through which GDI+ reads and writes the
// class library's files.
#include "raster/bitmap/TQWin32FileStream.h"

#include <string.h>

#include "core/io/TQFile.h"

namespace IO {
namespace TQIOStream {

namespace {

// TQFile reads and writes at most INT32_MAX bytes per call.
int32_t ClampCount(ULONG count)
{
    // The comparison is made in ULONG, before narrowing: a count of 0x80000000 becomes 2147483647,
    // where a plain cast would turn it into a negative length. Read and Write report the bytes
    // actually moved, so a caller sees the shortened count.
    return count > static_cast<ULONG>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(count);
}

} // namespace

TQWin32FileStream::TQWin32FileStream(TQFile* file, bool ownsFile)
    : file_(file), ownsFile_(ownsFile ? 1 : 0), refCount_(1)
{
}

TQWin32FileStream::~TQWin32FileStream()
{
    // A stream made with ownsFile false leaves the file to its creator, who must keep it alive
    // until the last Release.
    if (ownsFile_) delete file_;
    file_ = nullptr;
}

HRESULT STDMETHODCALLTYPE TQWin32FileStream::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IStream) || IsEqualIID(iid, IID_ISequentialStream) || IsEqualIID(iid, IID_IUnknown)) {
        *object = static_cast<IStream*>(this);
        // The pointer handed out is a counted reference of its own, which the caller must end with
        // Release.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TQWin32FileStream::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&refCount_));
}

ULONG STDMETHODCALLTYPE TQWin32FileStream::Release()
{
    // The count is kept in a local because refCount_ is gone once the stream has deleted itself,
    // and because only the thread whose decrement reaches 0 may delete.
    const LONG count = InterlockedDecrement(&refCount_);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE TQWin32FileStream::Read(void* buffer, ULONG count, ULONG* read)
{
    // A missing file counts as a failed read (-1). A short read is still S_OK: 100 bytes got of
    // 4096 asked for gives *read = 100, and a failure gives 0.
    const int32_t n = file_ ? file_->ReadBytes(buffer, ClampCount(count)) : -1;
    if (read) *read = n > 0 ? static_cast<ULONG>(n) : 0;
    return n < 0 ? S_FALSE : S_OK;
}

HRESULT STDMETHODCALLTYPE TQWin32FileStream::Write(const void* buffer, ULONG count, ULONG* written)
{
    const int32_t n = ClampCount(count);
    const bool ok = file_ && file_->WriteBytes(buffer, n);
    // WriteBytes answers only yes or no, so a failed write is reported as 0 bytes even if some
    // were stored.
    if (written) *written = ok ? static_cast<ULONG>(n) : 0;
    return ok ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT STDMETHODCALLTYPE TQWin32FileStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position)
{
    int32_t fileOrigin;
    // An unknown origin is refused before the file is touched, and position stays unwritten.
    switch (origin) {
    case STREAM_SEEK_SET: fileOrigin = kTQSeekSet; break;
    case STREAM_SEEK_CUR: fileOrigin = kTQSeekCurrent; break;
    case STREAM_SEEK_END: fileOrigin = kTQSeekEnd; break;
    default: return E_INVALIDARG;
    }
    if (!file_) return STG_E_INVALIDPOINTER;
    // The whole signed 64-bit distance: files of 2 GB and more are sought
    // past their first 2 GB.
    const bool ok = file_->Seek(move.QuadPart, fileOrigin);
    // Read back from the file after the attempt, so position is also filled in when the seek
    // failed. A move of 0 from STREAM_SEEK_CUR thus asks for the current position.
    if (position) position->QuadPart = static_cast<ULONGLONG>(file_->Tell());
    return ok ? S_OK : STG_E_INVALIDPOINTER;
}

HRESULT STDMETHODCALLTYPE TQWin32FileStream::SetSize(ULARGE_INTEGER)
{
    return STG_E_ACCESSDENIED;
}

HRESULT STDMETHODCALLTYPE TQWin32FileStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TQWin32FileStream::Commit(DWORD)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TQWin32FileStream::Revert()
{
    return STG_E_ACCESSDENIED;
}

HRESULT STDMETHODCALLTYPE TQWin32FileStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TQWin32FileStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TQWin32FileStream::Stat(STATSTG* stat, DWORD)
{
    if (!stat) return STG_E_INVALIDPOINTER;
    memset(stat, 0, sizeof(*stat));
    // With no name allocated, the caller has nothing to free, whichever stat flag it passed.
    stat->pwcsName = nullptr;
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = file_ ? static_cast<ULONGLONG>(file_->GetSize()) : 0;
    stat->grfMode = STGM_SHARE_DENY_WRITE;
    stat->grfLocksSupported = 0;
    stat->grfStateBits = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TQWin32FileStream::Clone(IStream** copy)
{
    // Cleared so that a caller ignoring the result does not use a stale pointer.
    if (copy) *copy = nullptr;
    return E_NOTIMPL;
}

} // namespace TQIOStream
} // namespace IO
