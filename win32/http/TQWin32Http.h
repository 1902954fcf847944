// The HTTP/1.1 client over Winsock: IPv4, plain TCP, no TLS, no proxy.
//
// TQWin32HttpContext is one connection, served by a worker thread of its
// own that follows the worker-thread pattern (TQWin32ThreadContext.h): the
// owner fills in a command (connect, GET, POST, PUT) while the done event
// is signalled, resets it and sets the command event; the worker runs the
// command, stores a transfer status (TQHttp.h) and signals done. All socket
// work happens on the worker.
//
// The context belongs to its worker: closing (TQWin32Http::Close) sets quit,
// waits up to 10 s for the running command, wakes the worker and forgets
// the pointer; the worker then closes the socket and frees the context. So
// the owner's thread never waits longer than that, however long a command
// takes, and never touches a freed context. Quit is honoured at every wait
// of the worker (connecting, sending, receiving, the rate limit's pauses)
// within 50 ms; only the system's name resolver cannot be interrupted.
//
// The network: the program calls StartHttpNetwork before the first
// connection and StopHttpNetwork at exit, which waits until every worker
// has freed its context (a process-wide count of active connections).
#pragma once

#include <winsock2.h>

#include <atomic>
#include <stdint.h>

#include "core/TQPlatform.h"
#include "win32/http/TQHttp.h"
#include "win32/http/TQHttpStream.h"

class TQFile;

// Starts Winsock (version 2.0) and the active-connection count; logs
// "[TQWin32Socket]Winsockを初期化\n", or on failure
// "[TQWin32Socket]Winsockの初期化に失敗-%s\n" and answers false (the
// program then tells the user and ends). Calls nest.
bool StartHttpNetwork();
// The last StopHttpNetwork for a start: waits, testing every 10 ms at most
// 6,000 times, until no connection is active, then stops Winsock (up to
// three tries, 10 s apart, while Winsock reports a blocking call in
// progress) and logs "[TQWin32Socket]Winsockを終了\n".
void StopHttpNetwork();
// Connections whose worker has not yet freed its context.
int32_t GetActiveHttpConnectionCount();
// Waits up to the given milliseconds for that count to reach 0.
bool WaitForHttpConnections(int32_t milliseconds);

// The Winsock error index (TQHttp.h) of WSAGetLastError.
int32_t GetWinsockErrorIndex();

// The commands.
enum : int32_t { kHttpCommandConnect = 1, kHttpCommandGet = 2, kHttpCommandPost = 3, kHttpCommandPut = 4 };

class TQWin32HttpContext;
// Sends a request body (POST, PUT): 0 or a negative transport code.
typedef int32_t (*TQHttpBodySender)(TQWin32HttpContext* context, TQFile* source);

// One connection and its worker's state. Fields are written by the owner
// only while no command runs, read back by it only after done.
class TQWin32HttpContext : public TQHttpTransport {
public:
    // Reconnections after a connection that closes (or is reset) before
    // any response byte, per request.
    static constexpr int32_t kMaxReconnects = 2;
    // Milliseconds of one wait slice: how quickly quit is seen.
    static constexpr int32_t kQuitSlice = 50;
    // Milliseconds Close waits for a running command.
    static constexpr int32_t kCloseWait = 10000;
    // Connect's wait when no time-out is set.
    static constexpr int32_t kDefaultConnectWait = 30000;

    // A new context with its events and worker; null when one cannot be
    // made (or the network was not started).
    static TQWin32HttpContext* Create();

    // The transport of the stream (worker thread).
    int32_t Receive(char* buffer, int32_t size) override;
    int32_t Send(const char* bytes, int32_t count) override;
    bool IsQuitRequested() override { return quit.load(); }
    uint32_t GetTicks() override;
    void Pause(int32_t milliseconds) override;

    // The worker's steps.
    void RunCommand();
    int32_t Connect();
    // One request and its response for the method (a HEAD, GET, POST or
    // PUT): reconnects first when the socket was closed.
    int32_t Exchange(int32_t method, bool withCredentials);
    int32_t HandleResponse(int32_t method);
    int32_t CompareWithLocalFile();
    int32_t ReceiveBodyToFile();
    void CloseSocket();

    int32_t lastSocketError = 0;  // Winsock error index of the last socket call
    SOCKET socket = INVALID_SOCKET;
    HANDLE commandEvent = nullptr;  // auto-reset: wakes the worker
    HANDLE doneEvent = nullptr;     // manual-reset: signalled while no command runs
    std::atomic<bool> quit{false};
    int32_t status = kHttpSuccess;
    TQHttpStream stream;  // receive buffer, response fields, byte counts, rate and body limits
    bool conditional = false;
    char userAgent[65] = "TQHttp/0.0";
    char host[260] = {};
    int32_t port = 80;
    int32_t command = 0;
    int32_t method = kHttpMethodGet;
    char path[260] = {};
    TQFile* sink = nullptr;  // not owned
    char localPath[260] = {};
    int64_t modifiedSince = -1;
    char sendTag[32] = {};
    char userName[64] = {};
    char password[64] = {};  // wiped when a GET, POST or PUT ends
    int32_t authenticationRetries = 0;
    bool resume = false;
    int64_t rangeStart = 0;
    int32_t contentType = 0;
    TQHttpBodySender bodySender = nullptr;
    TQFile* bodySource = nullptr;  // not owned
    int64_t bodyLength = 0;
    char boundary[64] = {};
    int32_t boundaryLength = 0;
    bool keepAlive = false;
    int32_t timeout = 0;  // ms, for connecting, sending and receiving; 0: none
    int32_t connectionState = 0;  // 0 never connected, 100 connected, else the failure
    bool socketClosed = false;

private:
    TQWin32HttpContext();
    ~TQWin32HttpContext() override;
    friend void HttpWorkerProc(void* context);
    // Waits until the socket can be read (or written): 1, 0 after the
    // time-out, kHttpIoQuit, or kHttpIoFailed when select fails.
    int32_t WaitSocket(bool forWrite, int32_t milliseconds);
    // Sends the request text whole (no rate limit): 0 or a negative code.
    int32_t SendText(const char* text, int32_t length);
    int32_t TransferFailure(const char* what);
};

// The worker's procedure: runs commands until quit, then frees the context.
void HttpWorkerProc(void* context);

// What a GET may ask for beyond the path (all off by default).
struct TQWin32HttpGetOptions {
    // HEAD first: with a local path, compares the file with the server's
    // Last-Modified and length; an equal file ends with 103, a shorter one
    // is resumed.
    bool headFirst = false;
    // The file that receives the body when no sink is given.
    const char* localPath = nullptr;
    // Conditional request: Range from rangeStart (> 0), If-Modified-Since
    // or If-Range from modifiedSince (>= 0), If-None-Match from sendTag.
    bool conditional = false;
    int64_t rangeStart = 0;
    int64_t modifiedSince = -1;
    const char* sendTag = nullptr;
};

// The owner's handle of a connection.
class TQWin32Http {
public:
    TQWin32Http() {}
    ~TQWin32Http() { Close(); }
    TQWin32Http(const TQWin32Http&) = delete;
    TQWin32Http& operator=(const TQWin32Http&) = delete;

    // Makes the context and its worker; false when that fails.
    bool Open();
    // Hands the context to its worker to end (see the top of this file).
    void Close();
    bool IsOpen() const { return context != nullptr; }
    // True while no command runs (a zero-time-out test).
    bool IsIdle() const;
    // The status of the last command: 0 without a connection, 1 while one
    // runs.
    int32_t GetStatus() const;
    // The last response's fields; valid while idle.
    const TQHttpResponse* GetResponse() const;

    // The set-ups: 1 while a command runs, a failure status when a field is
    // refused (the command then does not start), else 100 and the command
    // runs. hostText is a name or "name:port" (3 when it is neither).
    int32_t RequestConnect(const char* hostText, bool keepAlive, int32_t timeoutMs);
    // Path under 260 bytes (6); a sink must be open for writing (14); a
    // local path under 260 bytes (7); a tag of at most 31 bytes (11).
    int32_t RequestGet(TQFile* sink, const char* path, const TQWin32HttpGetOptions* options = nullptr);
    // Content type 0..3 (13); for 3 a boundary of 1..63 bytes that can go
    // into the header (12), or none for a made-up one.
    int32_t RequestPost(TQFile* sink, const char* path, TQFile* source, int32_t contentType, const char* boundaryText);
    int32_t RequestPut(TQFile* sink, const char* path, TQFile* source);
    // Basic credentials for the next command only (the password is wiped
    // when it ends): user name and password of at most 63 bytes (9, 10).
    // A GET answered 401 is sent again with them up to retries times; a
    // POST or PUT sends them when the last response offered Basic.
    int32_t SetCredentials(const char* user, const char* pass, int32_t retries);
    // Bytes per millisecond for bodies (0: none); bytes a sink may receive
    // (negative: no bound). Only while idle.
    bool SetRateLimit(int32_t bytesPerMs);
    bool SetBodyLimit(int64_t bytes);

    TQWin32HttpContext* context = nullptr;

private:
    // Starts the command written into the context.
    void Signal(int32_t command);
};
