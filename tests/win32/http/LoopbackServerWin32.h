// A scripted HTTP server on 127.0.0.1 for the client's tests: a thread of
// the test that listens on a free port of the loopback address only,
// answers each request with what the script says, and stops by itself
// after its lifetime or once it has answered its number of requests and
// its connections are closed. Nothing here reaches another address.
#pragma once

#include <winsock2.h>

#include <stdint.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httptest {

struct Reply {
    // Sent in order, pauseMs before each piece after the first.
    std::vector<std::string> pieces;
    int32_t pauseMs = 0;
    // Close the connection once the reply is out (else keep it for the
    // next request).
    bool close = false;
    // Hold the connection for so long without answering, then close it.
    int32_t stallMs = 0;
    // Close without answering.
    bool drop = false;
};

// A reply of one piece.
Reply Answer(const std::string& bytes, bool close = false);

// Answers the index-th request (counted over all connections).
typedef std::function<Reply(int32_t index, const std::string& request)> Script;

class LoopbackServer {
public:
    // dropAtAccept: every connection is closed as soon as it is accepted,
    // before anything is read.
    LoopbackServer(Script script, int32_t maxRequests, int32_t lifetimeMs = 10000, bool dropAtAccept = false);
    ~LoopbackServer();

    bool IsListening() const { return port_ != 0; }
    int32_t Port() const { return port_; }
    // "127.0.0.1:port".
    std::string HostText() const;
    // "http://127.0.0.1:port" followed by path.
    std::string Url(const std::string& path) const;

    std::vector<std::string> Requests();
    int32_t Connections() const { return connections_.load(); }
    // Waits up to the given milliseconds for the server thread to end.
    bool WaitUntilDone(int32_t milliseconds);

private:
    void Run();

    Script script_;
    int32_t maxRequests_;
    int32_t lifetimeMs_;
    bool dropAtAccept_;
    SOCKET listener_ = INVALID_SOCKET;
    int32_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::atomic<int32_t> connections_{0};
    std::mutex lock_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens (bound, then closed).
int32_t UnusedLoopbackPort();

} // namespace httptest
