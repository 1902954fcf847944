// The HTTP client's connection: network start-up, the context and its
// worker, the socket transport, the request and response exchange, bodies
// into local files, and the owner's set-ups.
#include "win32/http/TQWin32Http.h"

#include <ws2tcpip.h>

#include <process.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "core/TQLog.h"
#include "core/TQWin32Semaphore.h"
#include "core/io/TQFile.h"
#include "core/io/TQWin32File.h"
#include "core/text/TQStringUtil.h"

// ---------------------------------------------------------------------------
// The network and the active-connection count
// ---------------------------------------------------------------------------

namespace {

// Guards the active count; made by the first StartHttpNetwork.
TQWin32Semaphore* g_countLock = nullptr;
// Workers counted by Create and not yet finished. HttpWorkerProc lowers it as its last step, so 0
// means that no worker is left.
int32_t g_activeCount = 0;
// Successful starts not yet matched by a stop. It is changed outside the lock, so two threads must
// not start and stop the network at the same time.
int32_t g_networkStarts = 0;

// Without a lock there is nothing to count: a worker that outlives the wait in StopHttpNetwork
// finds the pointer null and leaves the count alone.
void ChangeActiveCount(int32_t delta)
{
    if (!g_countLock) return;
    g_countLock->Wait(-1);
    g_activeCount += delta;
    g_countLock->Release(1);
}

} // namespace

// Calls nest: each successful start holds one WSAStartup and needs one StopHttpNetwork. Only the
// first start makes the lock, and it must come before TQWin32HttpContext::Create, which refuses to
// work without it.
bool StartHttpNetwork()
{
    WSADATA data;
    // WSAStartup returns its error directly; WSAGetLastError cannot be relied on before Winsock is
    // running.
    const int error = WSAStartup(MAKEWORD(2, 0), &data);
    if (error != 0) {
        WriteLog("[TQWin32Socket]Winsockの初期化に失敗-%s\n", GetWinsockErrorText(WinsockErrorIndex(error)));
        return false;
    }
    if (g_networkStarts++ == 0) {
        g_countLock = new (std::nothrow) TQWin32Semaphore(1, 1);
        g_activeCount = 0;
        // A start without a working lock is undone completely: pointer, start count and
        // WSACleanup. The next call is then a first start again.
        if (!g_countLock || !g_countLock->IsCreated()) {
            delete g_countLock;
            g_countLock = nullptr;
            g_networkStarts = 0;
            WSACleanup();
            WriteLog("[TQWin32Socket]Winsockの初期化に失敗-%s\n", GetWinsockErrorText(kWinsockUnknown));
            return false;
        }
    }
    WriteLog("[TQWin32Socket]Winsockを初期化\n");
    return true;
}

// The count is copied under the lock, but it may be out of date once the lock is released. Before
// the first start and after the last stop the answer is 0.
int32_t GetActiveHttpConnectionCount()
{
    if (!g_countLock) return 0;
    g_countLock->Wait(-1);
    const int32_t n = g_activeCount;
    g_countLock->Release(1);
    return n;
}

// Polls in steps of 10 ms and looks at the count before the limit, so 0 still makes one check.
// With 25 the checks come at 0, 10, 20 and 30, and the last one gives up. Only the sleeps are
// added up, so the real wait can be longer.
bool WaitForHttpConnections(int32_t milliseconds)
{
    for (int32_t waited = 0;; waited += 10) {
        if (GetActiveHttpConnectionCount() == 0) return true;
        if (waited >= milliseconds) return false;
        Sleep(10);
    }
}

void StopHttpNetwork()
{
    // A stop without a matching start does nothing, which keeps WSACleanup from being called too
    // often.
    if (g_networkStarts <= 0) return;
    if (--g_networkStarts == 0) {
        // A worker that is still running after the wait keeps using the
        // lock: it is left to it rather than freed under it.
        if (WaitForHttpConnections(6000 * 10)) delete g_countLock;
        // Cleared whether or not the wait succeeded, so that Create refuses new contexts from here
        // on and a later first start makes its own lock.
        g_countLock = nullptr;
    }
    // Only WSAEINPROGRESS, a blocking call still under way, is worth another try. There are at
    // most three attempts with 10 seconds between them, so this part can hold the caller for 20
    // seconds.
    for (int32_t attempt = 0; attempt < 3; ++attempt) {
        if (WSACleanup() == 0 || WSAGetLastError() != WSAEINPROGRESS) break;
        if (attempt < 2) Sleep(10000);
    }
    WriteLog("[TQWin32Socket]Winsockを終了\n");
}

int32_t GetWinsockErrorIndex()
{
    return WinsockErrorIndex(WSAGetLastError());
}

// ---------------------------------------------------------------------------
// Context and worker
// ---------------------------------------------------------------------------

TQWin32HttpContext::TQWin32HttpContext()
{
    // The context is the stream's transport: Fill and the body senders come back to Receive, Send,
    // Pause and GetTicks below.
    stream.SetTransport(this);
}

TQWin32HttpContext::~TQWin32HttpContext()
{
    // The socket is not closed here; the worker calls CloseSocket before it deletes the context.
    // The handles are tested because Create also deletes a context whose events could not be made.
    WipeBytes(password, sizeof password);
    if (commandEvent) CloseHandle(commandEvent);
    if (doneEvent) CloseHandle(doneEvent);
}

TQWin32HttpContext* TQWin32HttpContext::Create()
{
    if (!g_countLock) {
        WriteLog("[TQWin32Http]ネットワークが初期化されていない\n");
        return nullptr;
    }
    TQWin32HttpContext* context = new (std::nothrow) TQWin32HttpContext;
    if (!context) return nullptr;
    // The command event resets itself, so one signal runs one command. The done event is manual
    // and starts set: a new context counts as idle, and IsIdle can test it repeatedly without
    // using it up.
    context->commandEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    context->doneEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (!context->commandEvent || !context->doneEvent) {
        delete context;
        return nullptr;
    }
    // Counted before the worker runs: the worker lowers the count as its
    // last step.
    ChangeActiveCount(1);
    // From a successful start on, the worker owns the context and is the one that deletes it. On
    // failure no worker exists, so the count and the context are taken back here.
    if (_beginthread(HttpWorkerProc, 0, context) == static_cast<uintptr_t>(-1)) {
        ChangeActiveCount(-1);
        delete context;
        return nullptr;
    }
    return context;
}

// The worker's whole life: wait for a command, run it, report it done, until quit. Context fields
// belong to the worker between the command event and the done event, and to the owner at other
// times; this hand-over takes the place of a lock.
void HttpWorkerProc(void* argument)
{
    TQWin32HttpContext* context = static_cast<TQWin32HttpContext*>(argument);
    WriteLog("[TQWin32Http]処理開始\n");
    context->connectionState = 0;
    context->socketClosed = false;
    for (;;) {
        WriteLog("[TQWin32Http]コマンド待ち\n");
        WaitForSingleObject(context->commandEvent, INFINITE);
        // Tested right after waking, so the signal from Close ends the loop instead of running the
        // previous command again.
        if (context->quit.load()) break;
        context->RunCommand();
        // Set only after RunCommand has stored the status, so an owner that sees the event also
        // sees the finished result.
        SetEvent(context->doneEvent);
    }
    context->CloseSocket();
    delete context;
    // Logged before the count drops: once it is 0 no worker touches the
    // log (or anything else) any more.
    WriteLog("[TQWin32Http]処理終了\n");
    ChangeActiveCount(-1);
}

// Can be called repeatedly. socketClosed is what makes the next Exchange connect again by itself,
// while connectionState keeps the outcome of the last connect.
void TQWin32HttpContext::CloseSocket()
{
    if (socket != INVALID_SOCKET) {
        closesocket(socket);
        socket = INVALID_SOCKET;
    }
    socketClosed = true;
}

// Runs one command on the worker thread and leaves its outcome in status. Connection failures,
// HTTP answers and file errors all end up in that one code, which GetStatus hands to the owner
// once the worker is idle.
void TQWin32HttpContext::RunCommand()
{
    WriteLog("[TQWin32Http]コマンド開始(Command:%d)\n", command);
    status = kHttpSuccess;
    switch (command) {
    case kHttpCommandConnect:
        status = Connect();
        break;
    case kHttpCommandGet: {
        // Head first means two passes: HEAD, then GET. The HEAD pass can end the command when the
        // local file is current, or set resume so that the GET asks only for the missing end.
        // Without it the single pass is a plain GET.
        const int32_t passes = method == kHttpMethodHead ? 2 : 1;
        for (int32_t pass = 0; pass < passes; ++pass) {
            const int32_t m = pass == 0 && passes == 2 ? kHttpMethodHead : kHttpMethodGet;
            // Each pass starts with the full number of retries. The first request goes out without
            // credentials, because Exchange sends them only after a response has offered Basic.
            int32_t retries = authenticationRetries;
            status = Exchange(m, false);
            // Each 401 uses one retry; sending again only helps when the
            // server offered Basic and there is a user to send.
            while (status == kHttpAuthenticationRequired && retries > 0 &&
                   stream.response.authenticationScheme == 0 && userName[0]) {
                --retries;
                status = Exchange(m, true);
            }
            if (m == kHttpMethodHead) {
                // Leaves the pass loop, so no GET follows a failed HEAD or an unchanged file.
                if (HttpFailed(status) || status == kHttpNotModified) break;
                method = kHttpMethodGet;
            }
        }
        break;
    }
    case kHttpCommandPost:
        // A POST is sent once, with no repeat after a 401. Credentials go along only if the
        // previous response on this context offered Basic, which Exchange checks.
        status = Exchange(kHttpMethodPost, authenticationRetries > 0);
        break;
    case kHttpCommandPut:
        status = Exchange(kHttpMethodPut, authenticationRetries > 0);
        break;
    default:
        status = kHttpError;
        break;
    }
    // A connect keeps the credentials, so SetCredentials may be called before or after
    // RequestConnect, but must be called again for each later request that needs them.
    if (command != kHttpCommandConnect) {
        // Credentials serve one command.
        WipeBytes(password, sizeof password);
        userName[0] = 0;
        authenticationRetries = 0;
    }
    // After a failure the connection may still hold the rest of a response, which the next request
    // would take for its own answer. connectionState stays successful, so the next Exchange simply
    // connects again.
    if (HttpFailed(status) && connectionState == kHttpSuccess && !socketClosed) CloseSocket();
    WriteLog("[TQWin32Http]コマンド終了(Status:%03d - %s)\n", status, GetHttpStatusText(status));
}

// ---------------------------------------------------------------------------
// Socket transport
// ---------------------------------------------------------------------------

uint32_t TQWin32HttpContext::GetTicks()
{
    return GetTickCount();
}

void TQWin32HttpContext::Pause(int32_t milliseconds)
{
    // Sleeping in slices lets a quit request end the pause after at most one slice.
    while (milliseconds > 0 && !quit.load()) {
        const int32_t slice = milliseconds < kQuitSlice ? milliseconds : kQuitSlice;
        Sleep(static_cast<DWORD>(slice));
        milliseconds -= slice;
    }
}

// Waits until the socket can be read or written: 1 when ready, 0 at the time-out, kHttpIoQuit or
// kHttpIoFailed otherwise. With milliseconds of 0 or less there is no time limit, and only
// readiness, an error or quit ends the wait.
int32_t TQWin32HttpContext::WaitSocket(bool forWrite, int32_t milliseconds)
{
    const DWORD started = GetTickCount();
    for (;;) {
        if (quit.load()) return kHttpIoQuit;
        int32_t slice = kQuitSlice;
        if (milliseconds > 0) {
            // The unsigned subtraction stays right when the tick counter wraps: started at
            // 0xFFFFFFF0 and now 0x10 gives 32 ms.
            const int32_t left = milliseconds - static_cast<int32_t>(GetTickCount() - started);
            if (left <= 0) return 0;
            if (left < slice) slice = left;
        }
        // select overwrites the sets it is given, so they are built anew for each slice.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(socket, &set);
        // Winsock reports a failed non-blocking connect in this set, not in the write set. Without
        // it Connect would sit out its whole time-out on a refused connection. A hit counts as
        // ready, and the caller's next socket call finds the actual error.
        fd_set failed;
        FD_ZERO(&failed);
        FD_SET(socket, &failed);
        timeval wait;
        wait.tv_sec = 0;
        wait.tv_usec = slice * 1000;
        const int r = select(0, forWrite ? nullptr : &set, forWrite ? &set : nullptr, &failed, &wait);
        if (r == SOCKET_ERROR) {
            lastSocketError = GetWinsockErrorIndex();
            return kHttpIoFailed;
        }
        if (r > 0) return 1;
    }
}

// Turns lastSocketError, which the caller must set first, into a transport code and logs it. Only
// the first letter of what matters: 'r' selects the receive texts. The kind decides what Exchange
// does next: it reconnects after a dropped connection, but not after a time-out or another
// failure.
int32_t TQWin32HttpContext::TransferFailure(const char* what)
{
    const int32_t kind = ClassifyTransferError(lastSocketError);
    if (kind == kHttpIoErrorTimedOut) {
        if (what[0] == 'r') {
            WriteLog("[TQWin32Socket]受信がタイムアウト-%s\n", GetWinsockErrorText(lastSocketError));
        } else {
            WriteLog("[TQWin32Socket]送信に失敗-%s\n", GetWinsockErrorText(lastSocketError));
        }
        return kHttpIoTimedOut;
    }
    if (what[0] == 'r') {
        WriteLog("[TQWin32Socket]受信に失敗-%s\n", GetWinsockErrorText(lastSocketError));
    } else {
        WriteLog("[TQWin32Socket]送信に失敗-%s\n", GetWinsockErrorText(lastSocketError));
    }
    return kind == kHttpIoErrorDropped ? kHttpIoDropped : kHttpIoFailed;
}

int32_t TQWin32HttpContext::Receive(char* buffer, int32_t size)
{
    lastSocketError = kWinsockNoError;
    if (socketClosed || socket == INVALID_SOCKET) {
        lastSocketError = kWinsockBadHandle;
        return TransferFailure("receive");
    }
    const int32_t ready = WaitSocket(false, timeout);
    if (ready == kHttpIoQuit) return kHttpIoQuit;
    if (ready == 0) {
        lastSocketError = kWinsockTimedOut;
        return TransferFailure("receive");
    }
    if (ready < 0) return TransferFailure("receive");
    const int n = recv(socket, buffer, size, 0);
    // A count of 0 means the peer closed the connection in order, and equals kHttpIoClosed, so it
    // can be returned as it is.
    if (n >= 0) return n;
    lastSocketError = GetWinsockErrorIndex();
    return TransferFailure("receive");
}

int32_t TQWin32HttpContext::Send(const char* bytes, int32_t count)
{
    lastSocketError = kWinsockNoError;
    // send may take fewer bytes than offered, so the rest is offered again until nothing is left.
    // The time-out applies to each wait separately, not to the whole block.
    while (count > 0) {
        if (socketClosed || socket == INVALID_SOCKET) {
            lastSocketError = kWinsockBadHandle;
            return TransferFailure("send");
        }
        const int32_t ready = WaitSocket(true, timeout);
        if (ready == kHttpIoQuit) return kHttpIoQuit;
        if (ready == 0) {
            lastSocketError = kWinsockTimedOut;
            return TransferFailure("send");
        }
        if (ready < 0) return TransferFailure("send");
        const int n = send(socket, bytes, count, 0);
        if (n == SOCKET_ERROR) {
            lastSocketError = GetWinsockErrorIndex();
            return TransferFailure("send");
        }
        bytes += n;
        count -= n;
    }
    return 0;
}

// Splits the text to keep Send's limit of 1,024 bytes a call: 2,500 bytes go out as 1,024, 1,024
// and 452. Send takes a block whole or fails, so the text can advance by n.
int32_t TQWin32HttpContext::SendText(const char* text, int32_t length)
{
    while (length > 0) {
        const int32_t n = length < TQHttpStream::kBufferSize ? length : TQHttpStream::kBufferSize;
        const int32_t r = Send(text, n);
        if (r < 0) return r;
        text += n;
        length -= n;
    }
    return 0;
}

// Resolves the host, connects within the time-out and leaves a blocking socket. It runs for the
// connect command and also from Exchange when the connection has been closed, so it relies on
// host, port and timeout staying in the context.
int32_t TQWin32HttpContext::Connect()
{
    WriteLog("[TQWin32Http]接続 %s\n", host);
    if (socket != INVALID_SOCKET && !socketClosed) {
        lastSocketError = kWinsockIsConnected;
        WriteLog("[TQWin32Socket]接続に失敗-%s\n", GetWinsockErrorText(lastSocketError));
        return ConnectFailureStatus(lastSocketError);
    }
    CloseSocket();
    // Bytes received on an earlier connection must not be read as the start of the next response.
    stream.ClearBuffer();
    lastSocketError = kWinsockNoError;
    int32_t result = kHttpSuccess;

    // The system resolver (the one wait that quit cannot cut short).
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    // IPv4 only: the result is copied into a sockaddr_in and used with an AF_INET socket below.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const int resolved = getaddrinfo(host, nullptr, &hints, &found);
    if (resolved != 0 || !found) {
        lastSocketError = WinsockErrorIndex(resolved != 0 ? resolved : WSAGetLastError());
        // A lookup that reports no error but finds no address must still count as a failure, so it
        // is given the code for an unknown host.
        if (lastSocketError == kWinsockNoError) lastSocketError = kWinsockHostNotFound;
        result = ConnectFailureStatus(lastSocketError);
    }
    if (result == kHttpSuccess && quit.load()) result = kHttpAborted;
    if (result == kHttpSuccess) {
        sockaddr_in address;
        memcpy(&address, found->ai_addr, sizeof address);
        // The lookup was made without a service name, so the port has to be filled in here, in
        // network byte order.
        address.sin_port = htons(static_cast<u_short>(port));
        socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (socket == INVALID_SOCKET) {
            lastSocketError = GetWinsockErrorIndex();
            result = ConnectFailureStatus(lastSocketError);
        }
        // Connect without blocking, so that the wait can look at quit and
        // end at the time-out.
        u_long nonBlocking = 1;
        if (result == kHttpSuccess && ioctlsocket(socket, FIONBIO, &nonBlocking) == SOCKET_ERROR) {
            lastSocketError = GetWinsockErrorIndex();
            result = ConnectFailureStatus(lastSocketError);
        }
        if (result == kHttpSuccess &&
            connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            if (error != WSAEWOULDBLOCK) {
                lastSocketError = WinsockErrorIndex(error);
                result = ConnectFailureStatus(lastSocketError);
            } else {
                // WaitSocket would wait without limit for a time-out of 0, so a connect without
                // one gets the default wait instead.
                const int32_t ready = WaitSocket(true, timeout > 0 ? timeout : kDefaultConnectWait);
                // Ready only says that the attempt has ended, well or badly. SO_ERROR tells which,
                // and 0 means connected.
                int socketError = 0;
                int length = sizeof socketError;
                if (ready == kHttpIoQuit) {
                    result = kHttpAborted;
                } else if (ready == 0) {
                    lastSocketError = kWinsockTimedOut;
                    result = ConnectFailureStatus(lastSocketError);
                } else if (ready < 0) {
                    result = ConnectFailureStatus(lastSocketError);
                } else if (getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&socketError), &length) ==
                               SOCKET_ERROR ||
                           socketError != 0) {
                    lastSocketError = WinsockErrorIndex(socketError != 0 ? socketError : WSAGetLastError());
                    result = ConnectFailureStatus(lastSocketError);
                }
            }
        }
        // Blocking mode is restored for the transfers; Receive and Send wait with select first and
        // treat any error from recv or send as a failure.
        u_long blocking = 0;
        if (result == kHttpSuccess && ioctlsocket(socket, FIONBIO, &blocking) == SOCKET_ERROR) {
            lastSocketError = GetWinsockErrorIndex();
            result = ConnectFailureStatus(lastSocketError);
        }
    }
    if (found) freeaddrinfo(found);
    // The failures collected above meet here, after the address list is freed. Storing the result
    // in connectionState makes Exchange answer kHttpNotConnected for a failed connect, until a new
    // connect succeeds.
    if (result != kHttpSuccess) {
        if (result != kHttpAborted) WriteLog("[TQWin32Socket]接続に失敗-%s\n", GetWinsockErrorText(lastSocketError));
        CloseSocket();
        connectionState = result;
        return result;
    }
    // A second bound besides WaitSocket: a socket that select calls writable may still block in
    // send when the block does not fit its buffer. On Windows these options take a DWORD of
    // milliseconds.
    if (timeout > 0) {
        const DWORD ms = static_cast<DWORD>(timeout);
        setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
    }
    lastSocketError = kWinsockNoError;
    connectionState = kHttpSuccess;
    socketClosed = false;
    return kHttpSuccess;
}

// ---------------------------------------------------------------------------
// Exchange
// ---------------------------------------------------------------------------

namespace {

// The request text holds the credentials: wiped on every way out.
struct RequestText {
    char text[kHttpRequestTextSize];
    // The text Exchange writes to the log. The destructor wipes only the request text, so
    // credentials must not be put in here.
    char logText[kHttpRequestTextSize];
    int32_t length = 0;
    ~RequestText() { WipeBytes(text, sizeof text); }
};

// The size of a file (-1 when it does not exist or is a folder).
int64_t LocalFileSize(const char* path)
{
    // The size comes in two 32-bit halves: high 1 and low 0 give 4,294,967,296 bytes.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

int64_t FileTimeValue(const FILETIME& t)
{
    // The halves are joined by shifting, since a FILETIME need not be aligned like a 64-bit
    // integer. FileTimeOf does the reverse.
    return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

FILETIME FileTimeOf(int64_t value)
{
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
    t.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) >> 32);
    return t;
}

// The bodySender of POST and PUT. bodyLength is the length given to the request header, and
// SendSource fails if the source delivers anything else. It reads from the start of the source, so
// the body can be sent again after a reconnect.
int32_t SendBodySource(TQWin32HttpContext* context, TQFile* source)
{
    return context->stream.SendSource(source, context->bodyLength);
}

} // namespace

// Sends one request and handles its response, connecting first if the last response or a failure
// closed the socket. The request is formatted once and the same text is used again after a
// reconnect.
int32_t TQWin32HttpContext::Exchange(int32_t requestMethod, bool withCredentials)
{
    if (HttpFailed(connectionState)) return kHttpNotConnected;
    if (socketClosed) {
        const int32_t r = Connect();
        if (HttpFailed(r)) return r;
    }
    TQHttpRequestFields fields;
    fields.method = requestMethod;
    fields.path = path;
    fields.userAgent = userAgent;
    fields.host = host;
    fields.port = port;
    // Either the owner's conditions are sent or the resume position, never both. resume is set by
    // the HEAD pass: with 3,000 bytes in the local file the request asks for the range from 3,000.
    // An empty or missing file is fetched whole.
    if (requestMethod == kHttpMethodGet) {
        if (conditional) {
            fields.rangeStart = rangeStart;
            fields.modifiedSince = modifiedSince;
            fields.sendTag = sendTag;
        } else if (resume && localPath[0]) {
            const int64_t size = LocalFileSize(localPath);
            if (size > 0) fields.rangeStart = size;
        }
    }
    if (requestMethod == kHttpMethodPost) {
        fields.contentType = contentType;
        fields.boundary = boundary;
    }
    if (requestMethod == kHttpMethodPost || requestMethod == kHttpMethodPut) fields.bodyLength = bodyLength;
    // Credentials only when asked for and the last response offered Basic.
    if (withCredentials && stream.response.authenticationScheme == 0 && userName[0]) {
        fields.userName = userName;
        fields.password = password;
    }
    RequestText request;
    const int32_t formatted =
        FormatHttpRequest(fields, request.text, sizeof request.text, &request.length, request.logText,
                          sizeof request.logText);
    if (formatted != kHttpSuccess) return formatted;
    WriteLog("[TQWin32Http]リクエスト 送信\n");
    WriteLog("%s", request.logText);

    // The request goes out once and then at most kMaxReconnects more times. Each round sends the
    // headers and the body from the beginning, so the buffer and the count of sent bytes are
    // cleared again.
    for (int32_t reconnects = 0;; ++reconnects) {
        stream.ClearBuffer();
        // Remembers which half failed last, to choose the status when the reconnects are used up.
        bool sendSide = true;
        int32_t io = SendText(request.text, request.length);
        if (io == 0 && (requestMethod == kHttpMethodPost || requestMethod == kHttpMethodPut) && bodySender) {
            stream.bytesSent = 0;
            io = bodySender(this, bodySource);
            if (io == kHttpIoQuit && requestMethod == kHttpMethodPost) WriteLog("[TQWin32Http]POST中断\n");
        }
        if (io == 0) {
            sendSide = false;
            // The first bytes are fetched before any parsing, to tell a connection that ended
            // without an answer from a damaged answer. They stay in the buffer for HandleResponse.
            // Once a byte has arrived, the request is not repeated here.
            io = stream.Fill();
            if (io > 0) return HandleResponse(requestMethod);
        }
        if (io == kHttpIoQuit) return kHttpAborted;
        if (io == kHttpIoTimedOut) return kHttpTimedOut;
        // Only a closed or dropped connection is worth a reconnect. A body source that cannot be
        // read comes back as kHttpIoFailed and ends here, as does such a failure while receiving.
        if (io != kHttpIoClosed && io != kHttpIoDropped) return kHttpSendFailed;
        // The connection ended before any response byte: a server that
        // dropped an idle kept-alive connection. A few fresh connections,
        // no more.
        if (reconnects >= kMaxReconnects) {
            WriteLog("[TQWin32Http]再接続 エラー - 応答がない\n");
            return sendSide ? kHttpSendFailed : kHttpBadHeader;
        }
        WriteLog("[TQWin32Http]再接続\n");
        CloseSocket();
        const int32_t r = Connect();
        if (HttpFailed(r)) return r;
    }
}

// Turns the response into a command status and reads the body that belongs to it, so that a kept
// connection stands at the start of the next response. A damaged header returns at once;
// RunCommand then closes the connection.
int32_t TQWin32HttpContext::HandleResponse(int32_t requestMethod)
{
    const int32_t header = stream.ReadResponseHeader();
    if (HttpFailed(header)) return header;
    const TQHttpResponse& r = stream.response;
    const bool head = requestMethod == kHttpMethodHead;
    int32_t result = kHttpUnexpectedResponse;
    switch (r.statusClass) {
    case 2:
        // 200 to 203 and 206 are handled alike at this point; ReceiveBodyToFile looks at 206
        // again. 204 and 205 are answered without reading a body.
        if (r.statusCode > 206) {
            result = kHttpUnexpectedResponse;
        } else if (r.statusCode == 204) {
            result = kHttpNoBody;
        } else if (r.statusCode == 205) {
            result = kHttpResetForm;
        } else if (head) {
            // A HEAD response carries only headers, even when they announce a length, so no body
            // may be read.
            result = CompareWithLocalFile();
        } else if (sink || localPath[0]) {
            result = ReceiveBodyToFile();
        } else {
            const int32_t body = stream.ReadBody(nullptr);
            result = HttpFailed(body) ? body : kHttpSuccess;
        }
        break;
    case 3:
        // 300 to 303 and 307 count as redirects when they name a location. The redirect is not
        // followed here: the owner finds the target in GetResponse and makes the next request.
        if (r.statusCode > 307 || r.statusCode == 305 || r.statusCode == 306) {
            result = kHttpUnexpectedResponse;
        } else if (r.statusCode == 304) {
            result = kHttpNotModified;
        } else {
            result = r.location[0] ? kHttpRedirect : kHttpUnexpectedResponse;
        }
        break;
    case 4:
        switch (r.statusCode) {
        case 401: result = kHttpAuthenticationRequired; break;
        case 403: result = kHttpForbidden; break;
        case 404:
        case 410: result = kHttpResourceNotFound; break;
        case 405: result = kHttpMethodNotAllowed; break;
        case 407: result = kHttpProxyAuthenticationRequired; break;
        case 408: result = kHttpTimedOut; break;
        case 416: result = kHttpCannotResume; break;
        default: result = kHttpUnexpectedResponse; break;
        }
        break;
    case 5:
        result = r.statusCode == 505 ? kHttpVersionNotSupported : kHttpServerError;
        break;
    default:
        result = kHttpUnexpectedResponse;
        break;
    }
    // A 3xx to 5xx answer's body is read and dropped when it has one, so
    // that the connection can serve the next request (304 never has one).
    if (!head && r.statusClass >= 3 && r.statusClass <= 5 && r.statusCode != 304 &&
        (r.closeAfterResponse || r.contentLength > 0 || r.chunked)) {
        const int32_t body = stream.ReadBody(nullptr);
        // A body that cannot be read replaces the status: a 404 whose body is cut short reports
        // the read failure, not the missing resource.
        if (HttpFailed(body)) result = body;
    }
    // Looked at after the body, because reading a body that ends with the connection sets the flag
    // too. The next Exchange then connects again.
    if (stream.response.closeAfterResponse || !keepAlive) CloseSocket();
    return result;
}

// Decides after a HEAD whether the GET is needed. Success means go on with it, and so does any
// doubt, such as no date, no length or a file that cannot be opened. It relies on
// ReceiveBodyToFile having stamped both file times with the server's date.
int32_t TQWin32HttpContext::CompareWithLocalFile()
{
    const TQHttpResponse& r = stream.response;
    if (!localPath[0] || r.lastModified < 0 || r.contentLength <= 0) return kHttpSuccess;
    TQWin32File file;
    if (!file.Open(localPath, kTQFileShareRead, 8192)) return kHttpSuccess;
    FILETIME creation;
    FILETIME lastWrite;
    const bool times = file.GetFileTime(&creation, nullptr, &lastWrite);
    const int64_t size = file.GetSize();
    file.Close(true);
    // Both times must match exactly, since an edited or copied file usually differs in one of
    // them.
    if (!times || FileTimeValue(creation) != r.lastModified || FileTimeValue(lastWrite) != r.lastModified) {
        return kHttpSuccess;
    }
    // With equal times and a server length of 5,000, a local file of 5,000 bytes is current, one
    // of 3,000 is resumed and one of 6,000 is fetched whole again.
    if (size == r.contentLength) return kHttpNotModified;
    if (size < r.contentLength) resume = true;
    return kHttpSuccess;
}

// Writes the response body to the sink, or else to the local file with checks of space, range and
// write errors. A file gets its times only after a complete body, so CompareWithLocalFile does not
// take a broken download for a finished one.
int32_t TQWin32HttpContext::ReceiveBodyToFile()
{
    const TQHttpResponse& r = stream.response;
    TQWin32File file;
    bool append = false;
    if (!sink) {
        if (r.contentLength > 0) {
            // The space left to this user on the volume of the file's folder.
            const TQString folder = GetPathDirectory(TQString(localPath));
            TQString query(folder);
            query.NullTerminate();
            ULARGE_INTEGER available;
            available.QuadPart = 0;
            // A null path asks about the current directory's disk, which fits a file name without
            // a folder. If the question fails, the space counts as 0 and the body is refused as
            // too large for the disk.
            if (!GetDiskFreeSpaceExA(folder.IsEmpty() ? nullptr : query.data, &available, nullptr, nullptr)) {
                available.QuadPart = 0;
            }
            if (static_cast<uint64_t>(r.contentLength) > available.QuadPart) {
                WriteLog("[TQWin32Http]ボディ ダウンロードエラー\n");
                return kHttpDiskFull;
            }
        }
        if (r.statusCode == 206) {
            // A partial answer continues the file only where it ends now; one
            // from the start replaces it; any other range would leave a file
            // with a hole or a seam.
            const int64_t size = LocalFileSize(localPath);
            // The test for 0 or more matters: a missing file has size -1 and an absent range is -1
            // too, and these must not match. With a file of 3,000 bytes a range from 3,000 is
            // appended, one from 0 replaces the file and one from 2,000 is refused.
            if (r.rangeStart >= 0 && r.rangeStart == size) {
                append = true;
            } else if (r.rangeStart != 0) {
                WriteLog("[TQWin32Http]ボディ エラー - 範囲がファイルの大きさと合わない\n");
                return kHttpCannotResume;
            }
        }
        const uint32_t mode = append ? (kTQFileWrite | kTQFileAppend) : kTQFileWrite;
        if (!file.Open(localPath, mode, 8192)) return kHttpFileOpenFailed;
    }
    // The memory bound is for sinks; a file's bound is the disk.
    const int64_t limit = stream.bodyLimit;
    if (!sink) stream.bodyLimit = -1;
    const int32_t body = stream.ReadBody(sink ? sink : &file);
    // Put back before the result is looked at, so the owner's limit also survives a failed
    // download and holds for later sinks.
    stream.bodyLimit = limit;
    if (HttpFailed(body)) {
        if (!sink) file.Close(true);
        return body;
    }
    if (!sink) {
        // Buffered bytes are forced out first: a late write error must show up now, and a write
        // after SetFileTime would change the last write time again.
        if (!file.Flush() || file.HasWriteFailed()) {
            file.Close(true);
            return kHttpDiskFull;
        }
        if (r.lastModified >= 0) {
            const FILETIME t = FileTimeOf(r.lastModified);
            file.SetFileTime(&t, nullptr, &t);
        }
        // Closing can still report a failure, and the download then counts as failed although the
        // whole body had arrived.
        if (!file.Close(false)) {
            file.Close(true);
            return kHttpDiskFull;
        }
    }
    return kHttpSuccess;
}

// ---------------------------------------------------------------------------
// Owner side
// ---------------------------------------------------------------------------

namespace {

// Copies with the terminating zero, so a field of 8 bytes takes 7 characters. Null counts as an
// empty text. A text that is too long leaves the field as it was; the callers below check lengths
// beforehand and can ignore the result.
bool CopyText(char* field, size_t size, const char* text)
{
    if (!text) text = "";
    const size_t n = strlen(text);
    if (n >= size) return false;
    memcpy(field, text, n + 1);
    return true;
}

} // namespace

// Opening twice keeps the existing context. It fails when StartHttpNetwork has not been called.
bool TQWin32Http::Open()
{
    if (context) return true;
    context = TQWin32HttpContext::Create();
    return context != nullptr;
}

// The order matters: quit goes first so that running waits end early, then the command gets up to
// kCloseWait to finish, and only then is the worker woken to leave its loop. If the wait runs out,
// the signal stays pending until the worker waits again.
void TQWin32Http::Close()
{
    if (!context) return;
    TQWin32HttpContext* c = context;
    context = nullptr;
    c->quit.store(true);
    WaitForSingleObject(c->doneEvent, TQWin32HttpContext::kCloseWait);
    // From here on the context is the worker's: it frees it.
    SetEvent(c->commandEvent);
}

// The gate for the owner's other calls: while it is false the worker is using the context, and the
// owner must not touch its fields.
bool TQWin32Http::IsIdle() const
{
    return context && WaitForSingleObject(context->doneEvent, 0) == WAIT_OBJECT_0;
}

int32_t TQWin32Http::GetStatus() const
{
    if (!context) return kHttpNotConnected;
    if (!IsIdle()) return kHttpBusy;
    return context->status;
}

// The pointer leads into the context itself: the next request overwrites the contents and Close
// ends their life.
const TQHttpResponse* TQWin32Http::GetResponse() const
{
    return IsIdle() ? &context->stream.response : nullptr;
}

// The done event must be reset before the command event is set. The other way round a quick worker
// could finish in between, and the reset would erase its report, leaving the owner busy for good.
void TQWin32Http::Signal(int32_t command)
{
    context->command = command;
    ResetEvent(context->doneEvent);
    SetEvent(context->commandEvent);
}

// Success here and in the other request calls only means that the worker has been given the
// command. The outcome comes from GetStatus once it no longer answers kHttpBusy.
int32_t TQWin32Http::RequestConnect(const char* hostText, bool keepAlive, int32_t timeoutMs)
{
    if (!context) return kHttpNotConnected;
    if (!IsIdle()) return kHttpBusy;
    int32_t port = 80;
    if (!ParseHostText(hostText, context->host, sizeof context->host, &port)) return kHttpHostNotFound;
    context->port = port;
    context->keepAlive = keepAlive;
    // 0 stands for no time-out: transfers then wait until data comes, the connection fails or quit
    // is requested.
    context->timeout = timeoutMs > 0 ? timeoutMs : 0;
    context->quit.store(false);
    Signal(kHttpCommandConnect);
    return kHttpSuccess;
}

// The arguments are checked before the context is changed, so a refused request leaves the earlier
// settings alone. The sink is kept as a pointer and must live until the worker is idle again.
int32_t TQWin32Http::RequestGet(TQFile* sink, const char* path, const TQWin32HttpGetOptions* options)
{
    if (!context) return kHttpNotConnected;
    if (!IsIdle()) return kHttpBusy;
    const TQWin32HttpGetOptions none;
    if (!options) options = &none;
    if (sink && !(sink->GetFlags() & kTQFileWrite)) return kHttpBadFile;
    if (!path || strlen(path) >= sizeof context->path) return kHttpUriTooLong;
    if (options->localPath && strlen(options->localPath) >= sizeof context->localPath) return kHttpFileNameTooLong;
    if (options->sendTag && strlen(options->sendTag) >= sizeof context->sendTag) return kHttpETagTooLong;
    TQWin32HttpContext* c = context;
    c->conditional = options->conditional;
    c->rangeStart = options->conditional ? options->rangeStart : 0;
    // The owner's range, date and tag count only for a conditional request; otherwise they are set
    // to neutral values so that nothing from an earlier request is sent.
    c->modifiedSince = options->conditional ? options->modifiedSince : -1;
    CopyText(c->sendTag, sizeof c->sendTag, options->conditional ? options->sendTag : "");
    c->method = options->headFirst ? kHttpMethodHead : kHttpMethodGet;
    CopyText(c->path, sizeof c->path, path);
    c->sink = sink;
    // A sink takes precedence over a local path. The empty path also switches off the comparison
    // and the resume, which need a file.
    CopyText(c->localPath, sizeof c->localPath, sink ? "" : options->localPath);
    // Cleared for each request; only CompareWithLocalFile sets it, between the HEAD and the GET.
    c->resume = false;
    c->bodyLength = 0;
    c->bodySender = nullptr;
    c->bodySource = nullptr;
    c->stream.bytesSent = 0;
    c->stream.bytesReceived = 0;
    Signal(kHttpCommandGet);
    return kHttpSuccess;
}

int32_t TQWin32Http::RequestPost(TQFile* sink, const char* path, TQFile* source, int32_t contentType,
                                 const char* boundaryText)
{
    if (!context) return kHttpNotConnected;
    if (!IsIdle()) return kHttpBusy;
    if ((sink && !(sink->GetFlags() & kTQFileWrite)) || !source) return kHttpBadFile;
    if (!path || strlen(path) >= sizeof context->path) return kHttpUriTooLong;
    if (contentType < 0 || contentType >= kHttpContentTypeCount) return kHttpBadContentType;
    TQWin32HttpContext* c = context;
    // Only content type 3 carries a boundary; for the others it is emptied so that an earlier one
    // is not sent along.
    if (contentType == 3) {
        if (boundaryText) {
            const size_t n = strlen(boundaryText);
            if (n == 0 || n >= sizeof c->boundary) return kHttpBadBoundary;
            for (size_t i = 0; i < n; ++i) {
                const uint8_t b = static_cast<uint8_t>(boundaryText[i]);
                // Allows printable ASCII, 0x20 to 0x7E, without the quotation mark. A CR or LF
                // would end the header line in the middle of the boundary.
                if (b < 0x20 || b >= 0x7F || b == '"') return kHttpBadBoundary;
            }
            CopyText(c->boundary, sizeof c->boundary, boundaryText);
        } else {
            // The tick count makes boundaries differ between requests: 305,419,896 gives the
            // ending 12345678.
            snprintf(c->boundary, sizeof c->boundary, "-------------TQHttpPostBoundary-%08x",
                     static_cast<unsigned>(GetTickCount()));
        }
        c->boundaryLength = static_cast<int32_t>(strlen(c->boundary));
    } else {
        c->boundary[0] = 0;
        c->boundaryLength = 0;
    }
    const int64_t length = source->GetSize();
    // Bodies may have up to 2,147,483,647 bytes. The length is taken now and sent as the body
    // length, so the source must neither change nor go away before the worker is idle.
    if (length < 0 || length > 0x7FFFFFFF) return kHttpBadFile;
    c->conditional = false;
    c->method = kHttpMethodPost;
    c->sink = sink;
    c->localPath[0] = 0;
    CopyText(c->path, sizeof c->path, path);
    c->contentType = contentType;
    c->bodyLength = length;
    c->bodySender = SendBodySource;
    c->bodySource = source;
    c->resume = false;
    c->stream.bytesSent = 0;
    c->stream.bytesReceived = 0;
    Signal(kHttpCommandPost);
    return kHttpSuccess;
}

// Like a POST without content type and boundary. The response body goes to the sink or is dropped,
// since the local path is emptied.
int32_t TQWin32Http::RequestPut(TQFile* sink, const char* path, TQFile* source)
{
    if (!context) return kHttpNotConnected;
    if (!IsIdle()) return kHttpBusy;
    if ((sink && !(sink->GetFlags() & kTQFileWrite)) || !source) return kHttpBadFile;
    if (!path || strlen(path) >= sizeof context->path) return kHttpUriTooLong;
    const int64_t length = source->GetSize();
    if (length < 0 || length > 0x7FFFFFFF) return kHttpBadFile;
    TQWin32HttpContext* c = context;
    c->conditional = false;
    c->method = kHttpMethodPut;
    c->sink = sink;
    c->localPath[0] = 0;
    CopyText(c->path, sizeof c->path, path);
    c->bodyLength = length;
    c->bodySender = SendBodySource;
    c->bodySource = source;
    c->resume = false;
    c->stream.bytesSent = 0;
    c->stream.bytesReceived = 0;
    Signal(kHttpCommandPut);
    return kHttpSuccess;
}

int32_t TQWin32Http::SetCredentials(const char* user, const char* pass, int32_t retries)
{
    if (!context) return kHttpNotConnected;
    if (!IsIdle()) return kHttpBusy;
    if (user && strlen(user) >= sizeof context->userName) return kHttpUserNameTooLong;
    if (pass && strlen(pass) >= sizeof context->password) return kHttpPasswordTooLong;
    CopyText(context->userName, sizeof context->userName, user);
    // The whole field is wiped first, because a shorter password would otherwise leave the end of
    // a longer earlier one behind its zero.
    WipeBytes(context->password, sizeof context->password);
    CopyText(context->password, sizeof context->password, pass);
    // With 0 retries the credentials are never sent: a GET does not repeat after a 401, and POST
    // and PUT ask Exchange for none.
    context->authenticationRetries = retries > 0 ? retries : 0;
    return kHttpSuccess;
}

bool TQWin32Http::SetRateLimit(int32_t bytesPerMs)
{
    // IsIdle is also false without a context, so the line below never meets a null pointer. The
    // limit stays in force for later requests.
    if (!IsIdle()) return false;
    context->stream.rateLimit = bytesPerMs > 0 ? bytesPerMs : 0;
    return true;
}

// Bounds bodies written to a sink; a negative value lifts the bound. Downloads to a local path
// ignore it, as ReceiveBodyToFile suspends it for them.
bool TQWin32Http::SetBodyLimit(int64_t bytes)
{
    if (!IsIdle()) return false;
    context->stream.bodyLimit = bytes;
    return true;
}
