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

    // Each write goes straight to the handle, past the file's buffer: the
    // count answered is what reached the file, and nothing the log keeps
    // for a later try is left behind in a buffer to be written again.
    int32_t Write(const void* bytes, int32_t count) override
    {
        if (!file_ || count <= 0) return 0;
        const uint8_t* next = static_cast<const uint8_t*>(bytes);
        int32_t done = 0;
        while (done < count) {
            DWORD written = 0;
            if (!WriteFile(file_->GetHandle(), next + done, static_cast<DWORD>(count - done), &written, nullptr) ||
                written == 0) {
                break;
            }
            done += static_cast<int32_t>(written);
        }
        return done;
    }

    void Close() override
    {
        if (!file_) return;
        file_->Close(true); // its buffer is never used: nothing is pending
        delete file_;
        file_ = nullptr;
    }

private:
    TQWin32File* file_ = nullptr;
};

} // namespace

TQLogSink* CreateLogFileSink()
{
    return new (std::nothrow) TQLogWin32Sink;
}
