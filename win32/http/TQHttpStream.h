// The response side of one HTTP connection, portable: the 1,024-byte
// receive buffer, the header block parser, the body reader (Content-Length,
// chunked or until the peer closes) and the body senders, over a transport
// of a few calls (the Winsock connection of TQWin32Http.h, or a scripted
// byte source in the tests).
//
// Every wait the stream makes goes through the transport, which answers a
// quit request at once; every length the server sends is checked before it
// is trusted (64-bit sizes that overflow are refused, a body for a sink is
// bounded by bodyLimit).
#pragma once

#include <stdint.h>

#include "win32/http/TQHttp.h"

class TQFile;

// What a transport call answers besides a byte count.
enum : int32_t {
    kHttpIoClosed = 0,     // Receive: the peer closed the connection
    kHttpIoFailed = -1,    // any other failure
    kHttpIoTimedOut = -2,  // nothing came (or could be sent) within the time-out
    kHttpIoDropped = -3,   // the network or the peer reset or aborted the connection
    kHttpIoQuit = -4,      // the owner asked the worker to end
};

// A chunk-size line (without CR LF): hexadecimal digits only, no extension
// or blank, of a value 0..0x7FFFFFFFFFFFFFFF (leading zeros allowed);
// false for anything else, size then untouched.
bool ParseHttpChunkSize(const char* line, int32_t length, int64_t* size);

// The connection under the stream.
class TQHttpTransport {
public:
    virtual ~TQHttpTransport();
    // Up to size bytes into buffer: the count, kHttpIoClosed or a negative
    // code.
    virtual int32_t Receive(char* buffer, int32_t size) = 0;
    // Sends all count bytes (at most 1,024): 0, or a negative code.
    virtual int32_t Send(const char* bytes, int32_t count) = 0;
    // True once the owner asked the worker to end.
    virtual bool IsQuitRequested() = 0;
    // Milliseconds of a steady clock.
    virtual uint32_t GetTicks() = 0;
    // Sleeps up to the given milliseconds, less when quit is requested.
    virtual void Pause(int32_t milliseconds) = 0;
};

// What the last header block said. Reset before every response.
struct TQHttpResponse {
    int32_t statusClass = 0;
    int32_t statusCode = 0;
    int32_t version = 0;               // major x 65,536 + minor
    int64_t contentLength = -1;        // -1: none given
    bool closeAfterResponse = false;   // asked to close, version below 1.1, or the body ended with the connection
    bool chunked = false;
    int64_t lastModified = -1;         // FILETIME count (UTC), -1: none
    char entityTag[32] = {};
    char location[260] = {};
    int32_t authenticationScheme = -1; // -1 none offered, 0 Basic
    int64_t rangeStart = -1;           // first byte of a Content-Range, -1: none

    void Reset();
};

class TQHttpStream {
public:
    static constexpr int32_t kBufferSize = 1024;
    // Interim "100 Continue" blocks skipped before the real status line.
    static constexpr int32_t kMaxContinueBlocks = 8;
    // Bytes a body may put into a sink unless the owner says otherwise.
    static constexpr int64_t kDefaultBodyLimit = 32ll * 1024 * 1024;

    explicit TQHttpStream(TQHttpTransport* transport = nullptr);

    void SetTransport(TQHttpTransport* transport) { transport_ = transport; }

    // Forgets what the buffer holds (a new request or connection).
    void ClearBuffer();
    // Receives into the free part of the buffer: the bytes received, or
    // kHttpIoClosed or a negative code.
    int32_t Fill();
    int32_t GetBufferedCount() const { return count_; }

    // One header block: a response's (status line first; the response
    // fields are reset) or, in entity mode, the trailer after a chunked
    // body. 100 at the empty line that ends it; 17 for a damaged block or a
    // connection that ended inside it; 19 for an encoding the client cannot
    // read; 34 when the server stopped sending; 39 on quit.
    int32_t ParseHeader(bool entityMode);
    // The response's header block after skipping up to kMaxContinueBlocks
    // "100 Continue" blocks (more, or another 1xx code: 18).
    int32_t ReadResponseHeader();

    // The body as the header described it, into sink (or dropped without
    // one): 100; 20 for a failed or cut chunked body; 21 and 22 for bad
    // chunks; 24 when the sink refuses bytes or the body would pass
    // bodyLimit; 25 for bytes beyond Content-Length, 26 for fewer; 34 when
    // the server stopped sending; 39 on quit.
    int32_t ReadBody(TQFile* sink);

    // Sends count bytes in blocks of at most 1,024 under the rate limit: 0
    // or a negative code.
    int32_t SendData(const void* bytes, int32_t count);
    // Sends the whole source from its start: 0 or a negative code;
    // kHttpIoFailed too when the source cannot be read or delivers other
    // than length bytes (the Content-Length already sent).
    int32_t SendSource(TQFile* source, int64_t length);

    TQHttpResponse response;
    int64_t bytesSent = 0;
    int64_t bytesReceived = 0;
    // Bytes per millisecond for bodies in both directions; 0 for none.
    int32_t rateLimit = 0;
    // Bytes a body may put into a sink; negative for no limit.
    int64_t bodyLimit = kDefaultBodyLimit;

private:
    // Takes one CR LF line out of the buffer into line (without CR LF):
    // its length; otherwise -1 with *failure kLineTooLong (the buffer is
    // full without a line end; the bytes stay) or the code of the receive
    // that failed.
    int32_t TakeLine(char* line, int32_t size, int32_t* failure);
    // Drops bytes up to and including the next CR LF, receiving as needed.
    int32_t SkipLine();
    void Consume(int32_t n);
    void Compact();
    int32_t ReceiveStatus(int32_t code, int32_t otherwise);
    void LimitRate(int32_t bytes);
    // One header line of a block (not the status line).
    int32_t HandleHeaderLine(const char* line, int32_t length);

    static constexpr int32_t kLineTooLong = -100;

    TQHttpTransport* transport_;
    char buffer_[kBufferSize];
    int32_t start_ = 0;
    int32_t count_ = 0;
    uint32_t rateTicks_ = 0;
};
