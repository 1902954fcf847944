// The polled request driver: one request on one server over a connection
// of its own (TQWin32Http.h), driven from the owner's timer by Poll. It
// connects, sends the request, waits and retries after a failure, follows
// redirects (at most 9 in a row, over http only) and collects the response
// body in a memory file, bounded by responseLimit.
//
// The driver runs on the owner's thread and never waits on its connection
// longer than a zero-time-out test, except when it closes it (up to 10 s).
#pragma once

#include <stdint.h>

#include "core/io/TQMemoryFile.h"
#include "core/text/TQString.h"
#include "win32/http/TQWin32Http.h"

class TQWin32HttpRequest {
public:
    enum : int32_t { kIdle = 0, kConnecting = 1, kWaiting = 2, kRequesting = 3, kDone = 4, kFailed = 5 };
    // Kinds: 0..3 POST with that content type, 4 GET, 5 PUT.
    enum : int32_t { kKindGet = 4, kKindPut = 5 };
    static constexpr int32_t kMaxRedirects = 9;

    TQWin32HttpRequest();
    ~TQWin32HttpRequest();
    TQWin32HttpRequest(const TQWin32HttpRequest&) = delete;
    TQWin32HttpRequest& operator=(const TQWin32HttpRequest&) = delete;

    // A request of path on serverHost into the response memory file; a
    // POST (kind 0..3, boundary for 3) or PUT sends the body memory file.
    // False while a request runs (state 3) or when it cannot start.
    bool Start(const char* path, int32_t requestKind = kKindGet);
    // Advances the state machine; true while connecting, waiting or
    // requesting. Afterwards result is 100 when done, else the failure.
    bool Poll();
    // The two steps Start and Poll use.
    bool Connect();
    bool Request();

    // Settings (read at Start and at each connection).
    TQString serverHost;           // "name" or "name:port"
    int32_t timeout = 30000;       // ms, for each connection
    int32_t retries = 2;           // attempts after the first failure
    int32_t retryInterval = 3000;  // ms between attempts
    int32_t rateLimit = 0;         // bytes per ms; 0 for none
    bool keepAlive = true;
    int64_t responseLimit = TQHttpStream::kDefaultBodyLimit;  // bytes the response may hold
    TQString boundary;             // POST kind 3; empty for a made-up one

    int32_t state = kIdle;
    TQWin32Http connection;
    int32_t kind = kKindGet;
    TQFile* bodySource = nullptr;
    TQFile* responseSink = nullptr;
    TQString host;
    TQString path;
    int32_t redirectCount = 0;
    TQString currentHost;
    TQString redirectHost;
    TQString redirectPath;
    int32_t result = 0;
    int32_t retriesLeft = 0;
    int32_t rateLimitInForce = 0;
    uint32_t failureTime = 0;
    TQMemoryFile body;      // the request body (POST, PUT); filled by the owner
    TQMemoryFile response;  // the response body
    bool connected = false;

private:
    // After a failure: waiting while retries are left (true), else failed.
    bool RetryOrFail();
    void CloseConnection();
};
