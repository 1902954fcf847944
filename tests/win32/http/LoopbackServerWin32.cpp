// The scripted loopback server of the HTTP client's tests.
#include "tests/win32/http/LoopbackServerWin32.h"

#include <ws2tcpip.h>

#include <stdlib.h>
#include <string.h>

namespace httptest {

namespace {

// Runs a one-thread HTTP server that a test scripts. The constructor binds a port and starts Run,
// which watches the listener and the open connections with select, cuts complete requests out of
// the received bytes, records them and sends what the script returns. The test's thread and the
// server's thread share the stop and done flags and the connection count as atomics, and the
// recorded requests under lock_. The port is written before the thread starts and stays unchanged
// afterwards. The destructor asks Run to stop and joins it.
std::string Lower(std::string s)
{
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// The length of the first complete request in text (header and body by
// Content-Length), or 0 while it is not complete.
size_t CompleteRequest(const std::string& text)
{
    const size_t end = text.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    const std::string head = Lower(text.substr(0, end));
    size_t body = 0;
    const size_t at = head.find("\r\ncontent-length:");
    // The 17 is the length of "\r\ncontent-length:"; the leading CR LF makes the name match at the
    // start of a line only. strtoul skips the blanks and stops at the next CR.
    if (at != std::string::npos) body = static_cast<size_t>(strtoul(head.c_str() + at + 17, nullptr, 10));
    // With the blank line's CR LF CR LF found at 40 and a Content-Length of 5 the total is 40 + 4
    // + 5 = 49; bytes beyond it belong to the next request.
    const size_t total = end + 4 + body;
    return text.size() >= total ? total : 0;
}

void CloseGracefully(SOCKET s)
{
    shutdown(s, SD_SEND);
    closesocket(s);
}

bool SendAll(SOCKET s, const std::string& bytes)
{
    size_t at = 0;
    // send may take fewer bytes than offered, so the loop goes on from where it stopped; an empty
    // piece sends nothing and succeeds.
    while (at < bytes.size()) {
        const int n = send(s, bytes.data() + at, static_cast<int>(bytes.size() - at), 0);
        if (n == SOCKET_ERROR) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

Reply Answer(const std::string& bytes, bool close)
{
    Reply r;
    r.pieces.push_back(bytes);
    r.close = close;
    return r;
}

LoopbackServer::LoopbackServer(Script script, int32_t maxRequests, int32_t lifetimeMs, bool dropAtAccept)
    : script_(std::move(script)), maxRequests_(maxRequests), lifetimeMs_(lifetimeMs), dropAtAccept_(dropAtAccept)
{
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // A failure here or below leaves port_ at 0 and starts no thread, so IsListening is false and
    // the destructor has nothing to join.
    if (listener_ == INVALID_SOCKET) return;
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == SOCKET_ERROR ||
        listen(listener_, 8) == SOCKET_ERROR ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == SOCKET_ERROR) {
        closesocket(listener_);
        listener_ = INVALID_SOCKET;
        return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
}

LoopbackServer::~LoopbackServer()
{
    // Run sees this at its next pass, after the 20 ms select wait at the latest when no reply is
    // being sent or paused.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

std::string LoopbackServer::HostText() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::string LoopbackServer::Url(const std::string& path) const
{
    return "http://" + HostText() + path;
}

std::vector<std::string> LoopbackServer::Requests()
{
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
}

// Counts its 10 ms sleeps, not a clock: 25 gives up after three sleeps. Without a listener no
// thread sets done_, so the result is false.
bool LoopbackServer::WaitUntilDone(int32_t milliseconds)
{
    for (int32_t waited = 0; !done_.load(); waited += 10) {
        if (waited >= milliseconds) return false;
        Sleep(10);
    }
    return true;
}

void LoopbackServer::Run()
{
    struct Connection {
        SOCKET socket;
        std::string in;
        bool stalled;
        DWORD stallUntil;
    };
    std::vector<Connection> open;
    const DWORD started = GetTickCount();
    int32_t answered = 0;
    while (!stop_.load()) {
        const DWORD now = GetTickCount();
        // Unsigned subtraction survives the wrap of GetTickCount: from 0xFFFFFFF0 to 0x10 is 0x20,
        // 32 ms.
        if (static_cast<int32_t>(now - started) >= lifetimeMs_) break;
        if (answered >= maxRequests_ && open.empty()) break;
        for (size_t i = 0; i < open.size();) {
            if (open[i].stalled && static_cast<int32_t>(now - open[i].stallUntil) >= 0) {
                CloseGracefully(open[i].socket);
                open.erase(open.begin() + static_cast<long long>(i));
            } else {
                ++i;
            }
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listener_, &readable);
        for (const Connection& c : open) {
            // A stalled socket stays out of the set: nothing reads it, so pending bytes or a close
            // by the client would make select return at once on every pass.
            if (!c.stalled) FD_SET(c.socket, &readable);
        }
        timeval wait = {0, 20000};
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
        if (FD_ISSET(listener_, &readable)) {
            SOCKET s = accept(listener_, nullptr, nullptr);
            if (s != INVALID_SOCKET) {
                ++connections_;
                if (dropAtAccept_ || answered >= maxRequests_) {
                    closesocket(s);
                } else {
                    open.push_back({s, std::string(), false, 0});
                }
            }
        }
        for (size_t i = 0; i < open.size();) {
            Connection& c = open[i];
            bool gone = false;
            if (!c.stalled && FD_ISSET(c.socket, &readable)) {
                char block[4096];
                const int n = recv(c.socket, block, sizeof block, 0);
                if (n <= 0) {
                    gone = true;
                } else {
                    c.in.append(block, static_cast<size_t>(n));
                }
                while (!gone && !c.stalled) {
                    const size_t length = CompleteRequest(c.in);
                    if (length == 0) break;
                    const std::string request = c.in.substr(0, length);
                    c.in.erase(0, length);
                    {
                        std::lock_guard<std::mutex> hold(lock_);
                        requests_.push_back(request);
                    }
                    // lock_ is already released, so the script may call Requests. The index can
                    // reach maxRequests_ and beyond on a connection that is already open, as only
                    // new ones are refused.
                    const Reply reply = script_(answered, request);
                    ++answered;
                    if (reply.drop) {
                        gone = true;
                        break;
                    }
                    if (reply.stallMs > 0) {
                        c.stalled = true;
                        // The wait is only noted here, so other connections are served meanwhile;
                        // a pause between pieces sleeps and holds them all up.
                        c.stallUntil = GetTickCount() + static_cast<DWORD>(reply.stallMs);
                        break;
                    }
                    for (size_t p = 0; p < reply.pieces.size() && !gone; ++p) {
                        if (p > 0 && reply.pauseMs > 0) Sleep(static_cast<DWORD>(reply.pauseMs));
                        if (!SendAll(c.socket, reply.pieces[p])) gone = true;
                    }
                    if (reply.close) gone = true;
                }
            }
            if (gone) {
                CloseGracefully(c.socket);
                open.erase(open.begin() + static_cast<long long>(i));
            } else {
                ++i;
            }
        }
    }
    for (const Connection& c : open) CloseGracefully(c.socket);
    closesocket(listener_);
    listener_ = INVALID_SOCKET;
    // Set last, so that a true WaitUntilDone means the sockets are closed and the requests
    // recorded.
    done_ = true;
}

int32_t UnusedLoopbackPort()
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return 0;
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    int32_t port = 0;
    // sin_port is 0 here, so bind picks a free port; a failure returns 0.
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    closesocket(s);
    return port;
}

} // namespace httptest
