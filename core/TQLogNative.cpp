// The native build's log file sink: stdio, appending.
#include "core/TQLog.h"

#include <new>
#include <stdio.h>

namespace {

class TQLogNativeSink : public TQLogSink {
public:
    ~TQLogNativeSink() override { Close(); }

    bool Open(const char* path) override
    {
        Close();
        file_ = path ? fopen(path, "ab") : nullptr;
        return file_ != nullptr;
    }

    int32_t Write(const void* bytes, int32_t count) override
    {
        if (!file_ || count <= 0) return 0;
        const size_t written = fwrite(bytes, 1, static_cast<size_t>(count), file_);
        if (fflush(file_) != 0) return 0;
        return static_cast<int32_t>(written);
    }

    void Close() override
    {
        if (file_) fclose(file_);
        file_ = nullptr;
    }

private:
    FILE* file_ = nullptr;
};

} // namespace

TQLogSink* CreateLogFileSink()
{
    return new (std::nothrow) TQLogNativeSink;
}
