// A scripted transport for the HTTP stream's tests: it hands out the bytes
// of a response in the pieces the test chose (or in pieces of a given
// size), then answers what the script ends with (the peer closed, a
// time-out, a failure, quit), records what was sent, and keeps a clock that
// only moves when the stream pauses or the test says so.
#pragma once

#include <stdint.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/TQLog.h"
#include "win32/http/TQHttpStream.h"

namespace httptest {

class ScriptedTransport : public TQHttpTransport {
public:
    // One receive answer: bytes, or (when bytes is empty) the code.
    struct Step {
        std::string bytes;
        int32_t code;
    };

    // The whole text in pieces of at most piece bytes, then endCode.
    void Script(const std::string& text, size_t piece = 1024, int32_t endCode = kHttpIoClosed)
    {
        for (size_t at = 0; at < text.size(); at += piece) steps.push_back({text.substr(at, piece), 0});
        steps.push_back({std::string(), endCode});
    }
    void Add(const std::string& bytes) { steps.push_back({bytes, 0}); }
    void AddCode(int32_t code) { steps.push_back({std::string(), code}); }

    int32_t Receive(char* buffer, int32_t size) override
    {
        ++receives;
        if (steps.empty()) return kHttpIoClosed;
        Step& s = steps.front();
        if (s.bytes.empty()) {
            const int32_t code = s.code;
            // The end stays: a closed peer answers closed again.
            if (steps.size() > 1) steps.pop_front();
            return code;
        }
        const int32_t n = static_cast<int32_t>(s.bytes.size()) < size ? static_cast<int32_t>(s.bytes.size()) : size;
        s.bytes.copy(buffer, static_cast<size_t>(n));
        s.bytes.erase(0, static_cast<size_t>(n));
        if (s.bytes.empty()) steps.pop_front();
        return n;
    }
    int32_t Send(const char* bytes, int32_t count) override
    {
        if (sendFailure != 0 && sent.size() + static_cast<size_t>(count) > sendFailureAfter) return sendFailure;
        sent.append(bytes, static_cast<size_t>(count));
        sendSizes.push_back(count);
        ticks += ticksPerSend;
        return 0;
    }
    bool IsQuitRequested() override { return quit || (quitAfterReceives > 0 && receives >= quitAfterReceives); }
    uint32_t GetTicks() override { return ticks; }
    void Pause(int32_t milliseconds) override
    {
        pauses.push_back(milliseconds);
        ticks += static_cast<uint32_t>(milliseconds);
    }

    std::deque<Step> steps;
    std::string sent;
    std::vector<int32_t> sendSizes;
    std::vector<int32_t> pauses;
    uint32_t ticks = 1000;
    uint32_t ticksPerSend = 0;
    int32_t receives = 0;
    bool quit = false;
    int32_t quitAfterReceives = 0;
    int32_t sendFailure = 0;
    size_t sendFailureAfter = 0;
};

// Collects the debug log's messages while it lives (from any thread: the
// observer is called outside the log's own lock).
class LogCapture {
public:
    LogCapture() { SetLogObserver(Collect, this); }
    ~LogCapture() { SetLogObserver(nullptr, nullptr); }
    std::string Text()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return all_;
    }
    bool Contains(const std::string& text) { return Text().find(text) != std::string::npos; }

private:
    static void Collect(const char* message, void* context)
    {
        LogCapture* self = static_cast<LogCapture*>(context);
        std::lock_guard<std::mutex> hold(self->lock_);
        self->all_ += message;
    }

    std::mutex lock_;
    std::string all_;
};

} // namespace httptest
