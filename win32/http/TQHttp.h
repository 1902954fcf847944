// The portable part of the HTTP client: transfer statuses and their texts,
// the Winsock error index and its texts, URLs (SplitUrl, ResolveLocation),
// host texts, HTTP dates and the request text.
//
// None of this calls Winsock: the error index works on the numeric error
// codes, so that it is tested (and the parsers fuzzed) in the native build.
// The connection and its worker are in TQWin32Http.h, the polled request
// driver in TQWin32HttpRequest.h, the header and body reader in
// TQHttpStream.h.
#pragma once

#include <stdint.h>

#include "core/text/TQString.h"

// ---------------------------------------------------------------------------
// Transfer statuses
// ---------------------------------------------------------------------------

// The result of every command and of most steps. Up to 40 a failure, from
// 100 up a success: callers test with HttpFailed.
enum : int32_t {
    kHttpNotConnected = 0,
    kHttpBusy = 1,
    kHttpNetworkNotReady = 2,
    kHttpHostNotFound = 3,
    kHttpConnectionRefused = 4,
    kHttpConnectFailed = 5,
    kHttpUriTooLong = 6,
    kHttpFileNameTooLong = 7,
    kHttpAgentTooLong = 8,
    kHttpUserNameTooLong = 9,
    kHttpPasswordTooLong = 10,
    kHttpETagTooLong = 11,
    kHttpBadBoundary = 12,
    kHttpBadContentType = 13,
    kHttpBadFile = 14,
    kHttpRequestTooLong = 15,
    kHttpSendFailed = 16,
    kHttpBadHeader = 17,
    kHttpUnexpectedResponse = 18,
    kHttpUnsupportedHeader = 19,
    kHttpBodyReceiveFailed = 20,
    kHttpBadChunkSize = 21,
    kHttpBrokenChunk = 22,
    kHttpFileOpenFailed = 23,
    kHttpDiskFull = 24,
    kHttpBodyTooLong = 25,
    kHttpDownloadInterrupted = 26,
    kHttpChoice = 27,
    kHttpRedirect = 28,
    kHttpBadRequest = 29,
    kHttpAuthenticationRequired = 30,
    kHttpForbidden = 31,
    kHttpResourceNotFound = 32,
    kHttpProxyAuthenticationRequired = 33,
    kHttpTimedOut = 34,
    kHttpCannotResume = 35,
    kHttpServerError = 36,
    kHttpVersionNotSupported = 37,
    kHttpMethodNotAllowed = 38,
    kHttpAborted = 39,
    kHttpError = 40,
    kHttpSuccess = 100,
    kHttpNoBody = 101,
    kHttpResetForm = 102,
    kHttpNotModified = 103,
};

inline bool HttpFailed(int32_t status)
{
    return status <= kHttpError;
}

// The status's text ("成功", "タイムアウトした" ...); "エラー" for a value
// without one.
const char* GetHttpStatusText(int32_t status);

// ---------------------------------------------------------------------------
// Winsock errors
// ---------------------------------------------------------------------------

// Indexes of the 64-entry text table that the client reasons with.
enum : int32_t {
    kWinsockNoError = 0,
    kWinsockBadHandle = 2,         // WSAEBADF; also a call on a closed socket
    kWinsockWouldBlock = 7,        // WSAEWOULDBLOCK
    kWinsockIsConnected = 28,      // WSAEISCONN
    kWinsockNetworkReset = 24,     // WSAENETRESET
    kWinsockConnectionAborted = 25,// WSAECONNABORTED
    kWinsockConnectionReset = 26,  // WSAECONNRESET
    kWinsockTimedOut = 32,         // WSAETIMEDOUT
    kWinsockConnectionRefused = 33,// WSAECONNREFUSED
    kWinsockHostNotFound = 59,     // WSAHOST_NOT_FOUND
    kWinsockUnknown = 63,
};

// The table index of a Winsock error code: WSAEINTR 1, WSAEBADF 2,
// WSAEACCES 3, WSAEFAULT 4, WSAEINVAL 5, WSAEMFILE 6; 10035..10071 give
// 7..43, 10091..10093 44..46, 10101..10112 47..58, 11001..11004 59..62; no
// error (0) gives 0, anything else 63.
int32_t WinsockErrorIndex(int32_t error);
// The text of an index ("接続要求がタイムアウト(WSAETIMEDOUT)" ...); the
// unknown error's text outside 0..63.
const char* GetWinsockErrorText(int32_t index);

// The status of a failed connect (resolving included) by error index: the
// network itself not usable (down, unreachable, not started) 2, the host
// name not resolved 3, refused 4, timed out 34, anything else 5.
int32_t ConnectFailureStatus(int32_t index);
// A send or receive failure by error index: the time-outs (WSAEWOULDBLOCK
// from a blocking call with a time-out, WSAETIMEDOUT), a connection the
// network or the peer dropped (reset, aborted), or another failure.
enum : int32_t { kHttpIoErrorTimedOut = 1, kHttpIoErrorDropped = 2, kHttpIoErrorOther = 3 };
int32_t ClassifyTransferError(int32_t index);

// ---------------------------------------------------------------------------
// URLs and host texts
// ---------------------------------------------------------------------------

// Splits an absolute "http://host[:port]/path" URL, a scheme-relative
// "//host/path" or a plain path. host and path are emptied first.
// - "http:" (any case) must be followed by "//"; an "https:" URL is refused
//   (false): there is no TLS here, and fetching it over plain TCP would
//   send what was meant to be protected in the clear.
// - A text without a scheme and without a leading "//" is the path whole
//   (host empty).
// - After "//" the host runs to the first '/', '?' or '#'; the path is the
//   rest, "/" when it is empty, with a leading '/' put before a bare query.
//   An empty host, or one holding user information ('@'), a blank or a
//   control byte, is refused.
// - A fragment ("#...") never reaches the path.
bool SplitUrl(const char* url, TQString* host, TQString* path);
bool SplitUrl(const TQString& url, TQString* host, TQString* path);
// True for a text that starts with "https:" (any case).
bool IsHttpsUrl(const char* url);

// Resolves a Location value against the current host and path (in/out).
// A location naming a host replaces both; a path from "/" replaces the
// path; a relative path replaces what follows the last '/' of the current
// path (its query ignored), a bare query replaces the current query. False
// (nothing changed) when SplitUrl refuses the location, the location is
// empty, or a relative one meets an empty current path.
bool ResolveLocation(const char* location, TQString* host, TQString* path);

// A host text "name" or "name:port" (decimal, 1..65535) into the name
// (fewer than 260 bytes) and the port (80 without one). False for an empty
// name, a name of 260 bytes or more, a bad port or more than one colon.
bool ParseHostText(const char* text, char* name, int32_t nameSize, int32_t* port);

// ---------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------

// A Last-Modified value as a FILETIME count (UTC), or -1. Three forms, told
// apart by their token count: "Sun, 06 Nov 1994 08:49:37 GMT" (RFC1123),
// "Sunday, 06-Nov-94 08:49:37 GMT" (RFC850, two-digit years below 70 are
// 20xx) and "Sun Nov  6 08:49:37 1994" (ANSI). Names compare without regard
// to case; the day must exist in its month. Logs the form it read, or
// "警告 - 未対応フォーマット\n".
int64_t ParseHttpDate(const char* value, int32_t length);
// "Sun, 06 Nov 1994 08:49:37 GMT" for a FILETIME count (read as UTC) into
// text (at least 30 bytes); false for a negative or unreadable time.
bool FormatHttpDate(int64_t fileTime, char* text, int32_t size);

// ---------------------------------------------------------------------------
// Request text
// ---------------------------------------------------------------------------

// The methods, in the order of the request line's method index.
enum : int32_t { kHttpMethodHead = 0, kHttpMethodGet = 1, kHttpMethodPost = 2, kHttpMethodPut = 3 };
const char* GetHttpMethodName(int32_t method);

// The POST content types 0..3 (3 is multipart with the boundary).
const int32_t kHttpContentTypeCount = 4;

// Everything a request text is made of.
struct TQHttpRequestFields {
    int32_t method = kHttpMethodGet;
    const char* path = "/";
    const char* userAgent = "";
    const char* host = "";
    int32_t port = 80;
    // GET: a positive range start sends "Range: bytes=N-"; a time of 0 or
    // more sends If-Range (with a range) or If-Modified-Since; a non-empty
    // tag sends If-None-Match (only without a range).
    int64_t rangeStart = 0;
    int64_t modifiedSince = -1;
    const char* sendTag = "";
    // POST: content type 0..3 and, for 3, the boundary.
    int32_t contentType = 0;
    const char* boundary = "";
    // POST, PUT: Content-Length.
    int64_t bodyLength = 0;
    // Basic credentials; sent when both are given.
    const char* userName = nullptr;
    const char* password = nullptr;
};

// Bytes of the request text buffer.
const int32_t kHttpRequestTextSize = 2048;

// Formats the request into text (size bytes, kHttpRequestTextSize for the
// client) and its length into *length. logText (logSize bytes), when given,
// receives the same text with the credentials masked: the debug log never
// sees them. Answers 100, 15 when the text does not fit, 29 when the path,
// host, agent, tag or boundary holds a byte that would break the request
// line or start a header of its own (a control byte, a blank where none
// may be, a quote inside the tag).
int32_t FormatHttpRequest(const TQHttpRequestFields& fields, char* text, int32_t size, int32_t* length,
                          char* logText, int32_t logSize);

// Overwrites bytes with zeros in a way the compiler keeps (secrets).
void WipeBytes(void* bytes, int32_t count);
