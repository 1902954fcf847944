// The polled request driver of the HTTP client.
#include "win32/http/TQWin32HttpRequest.h"

#include "core/TQLog.h"

// The response starts as an empty memory file, and the source and sink point at the object's own
// files, so they stay valid as long as the object does.
TQWin32HttpRequest::TQWin32HttpRequest()
{
    body.Create(8192, false);
    response.Create(8192, false);
    bodySource = &body;
    responseSink = &response;
}

// The connection is closed before the memory files because a running command may still be reading
// body or writing response.
TQWin32HttpRequest::~TQWin32HttpRequest()
{
    CloseConnection();
    state = kIdle;
    redirectCount = 0;
    body.Close(true);
    response.Close(true);
}

void TQWin32HttpRequest::CloseConnection()
{
    connection.Close();
    connected = false;
}

// Starts connecting and leaves the outcome to Poll. The previous connection must be closed first,
// since an open one is refused with kHttpNotConnected. Once a redirect has been followed, retries
// go to the redirect's host too.
bool TQWin32HttpRequest::Connect()
{
    const TQString& text = redirectCount >= 1 ? redirectHost : host;
    currentHost = text;
    if (connection.IsOpen() || text.GetLength() >= 260) {
        result = kHttpNotConnected;
        return false;
    }
    if (!connection.Open()) {
        result = kHttpNotConnected;
        return false;
    }
    TQString hostText(text);
    hostText.NullTerminate();
    const int32_t setUp = connection.RequestConnect(hostText.data ? hostText.data : "", keepAlive, timeout);
    if (setUp != kHttpSuccess) {
        result = setUp;
        CloseConnection();
        return false;
    }
    result = kHttpSuccess;
    return true;
}

bool TQWin32HttpRequest::Request()
{
    // Each attempt starts with an empty response, so bytes from a failed try or a redirect's own
    // body do not precede the final one.
    response.SetSize(0);
    response.Rewind();
    connection.SetRateLimit(rateLimitInForce);
    connection.SetBodyLimit(responseLimit);
    TQString target(redirectCount >= 1 ? redirectPath : path);
    target.NullTerminate();
    const char* p = target.data ? target.data : "";
    int32_t setUp;
    if (kind == kKindGet) {
        setUp = connection.RequestGet(responseSink, p);
    } else if (kind == kKindPut) {
        setUp = connection.RequestPut(responseSink, p, bodySource);
    } else {
        TQString b(boundary);
        b.NullTerminate();
        // Kinds 0 to 3 are passed on unchanged as the content type; Start has already refused
        // values outside 0 to 5.
        setUp = connection.RequestPost(responseSink, p, bodySource, kind,
                                       kind == 3 && !boundary.IsEmpty() ? b.data : nullptr);
    }
    if (setUp != kHttpSuccess) {
        // The set-up's own status names what was refused.
        result = setUp;
        CloseConnection();
        return false;
    }
    result = kHttpSuccess;
    return true;
}

// A set-up failure here ends in kFailed at once; retries are spent only on failures that Poll
// reads from the worker.
bool TQWin32HttpRequest::Start(const char* requestPath, int32_t requestKind)
{
    if (state == kRequesting) return false;
    if (requestKind < 0 || requestKind > kKindPut) return false;
    // A connect still running belongs to the request being replaced.
    if (state == kConnecting) CloseConnection();
    // currentHost is the host last connected to, redirects included: after a request to a that was
    // redirected to b, a new Start for a drops the connection to b.
    if (connected && currentHost != serverHost) CloseConnection();
    host = serverHost;
    path = requestPath;
    redirectHost = "";
    redirectPath = "";
    bodySource = &body;
    responseSink = &response;
    rateLimitInForce = rateLimit;
    redirectCount = 0;
    kind = requestKind;
    retriesLeft = retries;
    if (connected) {
        if (Request()) {
            state = kRequesting;
            return true;
        }
    } else if (Connect()) {
        state = kConnecting;
        return true;
    }
    state = kFailed;
    return false;
}

// Connect and request failures share one budget: with retries at 2, the third failure ends the
// request. Callers close the connection first, so Connect can open a new one after the wait.
bool TQWin32HttpRequest::RetryOrFail()
{
    if (retriesLeft < 1) {
        state = kFailed;
        return false;
    }
    --retriesLeft;
    failureTime = GetTickCount();
    state = kWaiting;
    return true;
}

bool TQWin32HttpRequest::Poll()
{
    switch (state) {
    case kConnecting: {
        if (!connection.IsIdle()) return true;
        const int32_t status = connection.GetStatus();
        if (!HttpFailed(status)) {
            // Set before Request, whose failure path clears it again through CloseConnection.
            connected = true;
            result = kHttpSuccess;
            if (Request()) {
                state = kRequesting;
                return true;
            }
            state = kFailed;
            return false;
        }
        result = status;
        CloseConnection();
        return RetryOrFail();
    }
    case kWaiting:
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x00000100
        // gives 512 ms.
        if (static_cast<uint32_t>(GetTickCount() - failureTime) < static_cast<uint32_t>(retryInterval)) return true;
        if (Connect()) {
            state = kConnecting;
            return true;
        }
        state = kFailed;
        return false;
    case kRequesting: {
        if (!connection.IsIdle()) return true;
        const int32_t status = connection.GetStatus();
        if (!HttpFailed(status)) {
            // The connection stays open and connected stays true, so the next Start for the same
            // host skips connecting.
            state = kDone;
            result = kHttpSuccess;
            return false;
        }
        result = status;
        if (status == kHttpRedirect) {
            const TQHttpResponse* answer = connection.GetResponse();
            // Nine redirects are followed and the tenth is refused. The count is reset only by
            // Start, so retries do not extend it.
            if (redirectCount >= kMaxRedirects) {
                WriteLog("[TQWin32Http]リダイレクト エラー - 回数が多すぎる\n");
                result = kHttpUnexpectedResponse;
            } else {
                ++redirectCount;
                // The first redirect is resolved starting from the original host and path; later
                // ones find the previous hop's already there.
                if (redirectCount == 1) {
                    redirectHost = host;
                    redirectPath = path;
                }
                const char* location = answer ? answer->location : "";
                if (IsHttpsUrl(location)) {
                    // No TLS: following it would fetch over plain TCP what the
                    // server meant to protect.
                    WriteLog("[TQWin32Http]リダイレクト エラー - httpsには対応していない\n");
                    result = kHttpUnsupportedHeader;
                } else if (!ResolveLocation(location, &redirectHost, &redirectPath)) {
                    result = kHttpUnexpectedResponse;
                }
            }
        }
        // Closing comes after location has been used, because the worker frees the context holding
        // it, and before Connect, which refuses an open connection.
        CloseConnection();
        // result still equals kHttpRedirect only when the new target was accepted; following it
        // uses up no retry.
        if (result == kHttpRedirect) {
            if (Connect()) {
                state = kConnecting;
                return true;
            }
            state = kFailed;
            return false;
        }
        if (status == kHttpRedirect) {
            // A refused redirect is final: another attempt meets the same
            // answer.
            state = kFailed;
            return false;
        }
        return RetryOrFail();
    }
    default:
        return false;
    }
}
