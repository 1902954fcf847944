// The Windows log file sink: the library's Windows file, opened for
// appending (mode 3) for each entry or flush.
#include "core/TQLog.h"

#include <new>

#include "core/io/TQWin32File.h"

namespace {

class TQLogWin32Sink : public TQLogSink {
public:
    ~TQLogWin32Sink() override { Close(); }

    bool Open(const char* path) override
    {
        Close();
        file_ = OpenWin32File(path, kTQFileWrite | kTQFileAppend);
        return file_ != nullptr;
    }

    // Each write goes to the file at once, so that the count of bytes on the
    // disk is known when it fails.
    int32_t Write(const void* bytes, int32_t count) override
    {
        if (!file_ || count <= 0) return 0;
        const int64_t before = OnDisk();
        if (file_->Write(bytes, 0, count) && file_->Flush()) return count;
        const int64_t after = OnDisk();
        if (before < 0 || after < before) return 0;
        return static_cast<int32_t>(after - before);
    }

    void Close() override
    {
        if (!file_) return;
        file_->Close(true); // what did not reach the file stays in the log's buffer
        delete file_;
        file_ = nullptr;
    }

private:
    // The file position of the bytes written so far (without the pending).
    int64_t OnDisk()
    {
        const int64_t tell = file_->Tell();
        if (tell < 0) return -1;
        return tell - (file_->GetBufferPointer() - file_->GetBuffer());
    }

    TQWin32File* file_ = nullptr;
};

} // namespace

TQLogSink* CreateLogFileSink()
{
    return new (std::nothrow) TQLogWin32Sink;
}
