// The header block parser, the body reader and the body senders of the
// HTTP client (portable).
#include "win32/http/TQHttpStream.h"

#include <string.h>

#include "core/TQLog.h"
#include "core/io/TQFile.h"
#include "core/io/TQMemoryFile.h"
#include "core/text/TQStringUtil.h"

// Receives and sends HTTP messages through a transport, reading header blocks and bodies from one
// fixed buffer. The window start_/count_ marks the unread bytes: Fill appends what the transport
// delivers, and the line and body readers take bytes off the front with Consume. ParseHeader cuts
// lines and passes them to HandleHeaderLine, which stores the fields in response.
// ReadResponseHeader has to succeed before ReadBody, which takes chunked and contentLength from
// response and begins with body bytes that arrived behind the header. The senders bypass the
// buffer and hand their blocks straight to the transport, but share the rate limiter with
// ReadBody.
TQHttpTransport::~TQHttpTransport() {}

// Assigning a default-built object puts every field back to its initial value, so nothing of an
// earlier response can show through in the next one.
void TQHttpResponse::Reset()
{
    *this = TQHttpResponse();
}

namespace {

// The separators of header values.
const char kValueSeparators[] = "\t\r\n \"()<>@,;:\\/[]?={}";
// ETag and Location values are split at these alone: the fuller set would cut a URL at its first
// ':' or '/'.
const char kBlanks[] = " \t";
// What a memory sink takes at the start of a body of known length.
const int64_t kSinkStartBytes = 64 * 1024;

bool InSet(char c, const char* set)
{
    // strchr also finds the terminating zero of the set, so without the first test a zero byte in
    // a line would count as a separator.
    return c != 0 && strchr(set, c) != nullptr;
}

// A view into a line held elsewhere. It is not zero-terminated and is good only as long as that
// line buffer keeps its content.
struct Span {
    const char* text;
    int32_t length;
};

// The next token at or after *at (moved past it), split at the set; false
// when none is left.
bool NextToken(const char* line, int32_t length, int32_t* at, const char* set, Span* token)
{
    // With the set " " and "HTTP/1.1 200 OK", the first call gives "HTTP/1.1" and leaves *at at 8;
    // the next skips the blank and gives "200".
    int32_t i = *at;
    while (i < length && InSet(line[i], set)) ++i;
    if (i >= length) {
        *at = i;
        return false;
    }
    const int32_t start = i;
    while (i < length && !InSet(line[i], set)) ++i;
    token->text = line + start;
    token->length = i - start;
    *at = i;
    return true;
}

bool EqualsNoCase(const Span& s, const char* text)
{
    const int32_t n = static_cast<int32_t>(strlen(text));
    return CompareCharsNoCase(s.text, s.length, text, n) == 0;
}

// A decimal of at most 18 digits (so that it fits an int64), or -1.
int64_t ReadDecimal64(const Span& s)
{
    if (s.length < 1 || s.length > 18) return -1;
    int64_t v = 0;
    for (int32_t i = 0; i < s.length; ++i) {
        // A sign is refused like any other non-digit, so a result of -1 can only mean failure.
        if (s.text[i] < '0' || s.text[i] > '9') return -1;
        v = v * 10 + (s.text[i] - '0');
    }
    return v;
}

int32_t HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// The line has to be hex digits from end to end: "1A" gives 26, "000" gives 0 because no digits
// are left after the zeros, and an empty line is refused. *size is written only on success.
bool ParseHttpChunkSize(const char* line, int32_t length, int64_t* size)
{
    if (!line || length <= 0) return false;
    int32_t i = 0;
    while (i < length && line[i] == '0') ++i;  // leading zeros carry nothing
    // More than 16 significant digits cannot fit 64 bits; the sum runs
    // unsigned, so no digit count wraps it into a small size unseen.
    if (length - i > 16) return false;
    uint64_t v = 0;
    for (int32_t k = i; k < length; ++k) {
        const int32_t h = HexValue(line[k]);
        if (h < 0) return false;
        v = v * 16u + static_cast<uint32_t>(h);
    }
    // Sixteen digits can still exceed the signed range: 7FFFFFFFFFFFFFFF is the largest size
    // accepted, and 8000000000000000 would turn negative in the cast.
    if (v > static_cast<uint64_t>(INT64_MAX)) return false;
    if (size) *size = static_cast<int64_t>(v);
    return true;
}

namespace {

// Copies a span into a zero-terminated field of size bytes; false (field
// untouched) when it does not fit.
bool CopyField(char* field, int32_t size, const char* text, int32_t length)
{
    // An equal length is refused too, because the terminating zero needs a byte: 15 characters fit
    // a field of 16.
    if (length >= size) return false;
    memcpy(field, text, static_cast<size_t>(length));
    field[length] = 0;
    return true;
}

} // namespace

// The pointer is kept and used by the later calls, so the transport has to be alive whenever one
// of them runs.
TQHttpStream::TQHttpStream(TQHttpTransport* transport) : transport_(transport)
{
    memset(buffer_, 0, sizeof buffer_);
}

// Forgets the unread bytes without wiping them; the next Fill writes over them from the start of
// the buffer.
void TQHttpStream::ClearBuffer()
{
    start_ = 0;
    count_ = 0;
}

// Moves the unread bytes to the front so that the free space lies in one piece behind them. The
// ranges may overlap, hence memmove. A pointer into the buffer taken before this call is stale
// afterwards, which is why the scanning loops compute base afresh on each pass.
void TQHttpStream::Compact()
{
    if (start_ > 0 && count_ > 0) memmove(buffer_, buffer_ + start_, static_cast<size_t>(count_));
    start_ = 0;
}

// n must not exceed count_, which is not checked here: callers pass a line end they have found or
// a size capped to count_. An emptied window goes back to the start, which saves Compact a move.
void TQHttpStream::Consume(int32_t n)
{
    start_ += n;
    count_ -= n;
    if (count_ == 0) start_ = 0;
}

// Answers a positive number when bytes arrived, otherwise a code of 0 or below for a closed,
// failed, timed-out or aborted receive. Callers test only the sign before they look at the code.
int32_t TQHttpStream::Fill()
{
    Compact();
    // A full buffer has no room to receive into. TakeLine and ReadBody test for this case first,
    // so that they can report an overlong line as such.
    if (count_ >= kBufferSize) return kHttpIoFailed;
    if (transport_->IsQuitRequested()) return kHttpIoQuit;
    const int32_t n = transport_->Receive(buffer_ + count_, kBufferSize - count_);
    // The cap keeps count_ inside the buffer even if the transport reports more bytes than it was
    // offered room for.
    if (n > 0) count_ += n > kBufferSize - count_ ? kBufferSize - count_ : n;
    return n;
}

// Quit and time-out have statuses of their own; a closed or failed connection gets the one the
// caller chose, which for a header block is kHttpBadHeader.
int32_t TQHttpStream::ReceiveStatus(int32_t code, int32_t otherwise)
{
    if (code == kHttpIoQuit) return kHttpAborted;
    if (code == kHttpIoTimedOut) return kHttpTimedOut;
    return otherwise;
}

// Answers the line's length without its CR LF, so 0 is the empty line that ends a header block. On
// -1, *failure holds kLineTooLong or the code from Fill. Each pass scans the window from its
// start, so a CR that ended one receive is matched with the LF that opens the next.
int32_t TQHttpStream::TakeLine(char* line, int32_t size, int32_t* failure)
{
    for (;;) {
        const char* base = buffer_ + start_;
        for (int32_t i = 0; i + 1 < count_; ++i) {
            if (base[i] == '\r' && base[i + 1] == '\n') {
                // A line longer than the caller's field is cut, yet consumed whole. ParseHeader
                // passes a field one byte larger than the buffer, so nothing is cut there.
                const int32_t n = i < size - 1 ? i : size - 1;
                memcpy(line, base, static_cast<size_t>(n));
                line[n] = 0;
                Consume(i + 2);
                return n;
            }
        }
        if (count_ >= kBufferSize) {
            *failure = kLineTooLong;
            return -1;
        }
        const int32_t r = Fill();
        if (r <= 0) {
            *failure = r;
            return -1;
        }
    }
}

// Discards the rest of a line that is too long for the buffer. Answers 1 once its CR LF is
// consumed, or the code from Fill when the line never ends.
int32_t TQHttpStream::SkipLine()
{
    for (;;) {
        const char* base = buffer_ + start_;
        for (int32_t i = 0; i + 1 < count_; ++i) {
            if (base[i] == '\r' && base[i + 1] == '\n') {
                Consume(i + 2);
                return 1;
            }
        }
        // Keep a CR that may meet its LF in the next block.
        const bool keepCr = count_ > 0 && base[count_ - 1] == '\r';
        // If the window ends in "abc\r", only the CR stays. When the next block opens with "\n",
        // the pair is found at index 0 and consumed.
        Consume(keepCr ? count_ - 1 : count_);
        const int32_t r = Fill();
        if (r <= 0) return r;
    }
}

// Reads lines up to the empty one. With entityMode it reads the trailer behind the last chunk:
// there is no status line, and response is kept, so trailer fields are added to what the header
// gave.
int32_t TQHttpStream::ParseHeader(bool entityMode)
{
    if (!entityMode) {
        response.Reset();
        WriteLog("[TQWin32Http]レスポンス解析 開始\n");
    } else {
        WriteLog("[TQWin32Http]エンティティ解析 開始\n");
    }
    const char* const endLine = entityMode ? "[TQWin32Http]エンティティ解析 終了\n" : "[TQWin32Http]レスポンス解析 終了\n";
    // Preset to the failure, so that a plain break out of the loop reports a bad header; only the
    // empty line turns it into success.
    int32_t result = kHttpBadHeader;
    bool statusLine = !entityMode;
    char line[kBufferSize + 1];
    for (;;) {
        if (transport_->IsQuitRequested()) {
            result = kHttpAborted;
            break;
        }
        int32_t failure = 0;
        const int32_t n = TakeLine(line, sizeof line, &failure);
        if (n < 0 && failure == kLineTooLong) {
            // Without a status line the response means nothing, so this ends the parse. An
            // overlong header line further down is only skipped, and the lines behind it are still
            // read.
            if (statusLine) {
                WriteLog("エラー - ステータスラインがバッファに収まらない\n");
                break;
            }
            WriteLog("-- バッファに収まらない行 --\n");
            const int32_t r = SkipLine();
            if (r <= 0) {
                result = ReceiveStatus(r, result);
                break;
            }
            continue;
        }
        if (n < 0) {
            result = ReceiveStatus(failure, result);
            break;
        }
        WriteLog("%s; ", line);
        if (statusLine) {
            statusLine = false;
            int32_t at = 0;
            Span version;
            int32_t major = -1;
            int32_t minor = -1;
            if (NextToken(line, n, &at, " ", &version) && version.length > 5 &&
                CompareChars(version.text, 5, "HTTP/", 5) == 0) {
                // "HTTP/" digits "." digits, nothing else.
                const char* v = version.text + 5;
                const int32_t vl = version.length - 5;
                int32_t dot = -1;
                for (int32_t i = 0; i < vl; ++i) {
                    if (v[i] == '.') {
                        dot = i;
                        break;
                    }
                }
                // One to three digits on each side: "1.1" has its dot at 1 and one digit behind
                // it. The bound keeps both numbers at 999 or less, so neither can overflow.
                if (dot >= 1 && dot <= 3 && vl - dot - 1 >= 1 && vl - dot - 1 <= 3) {
                    major = 0;
                    minor = 0;
                    for (int32_t i = 0; i < vl && major >= 0; ++i) {
                        if (i == dot) continue;
                        if (v[i] < '0' || v[i] > '9') {
                            major = -1;
                        } else if (i < dot) {
                            major = major * 10 + (v[i] - '0');
                        } else {
                            minor = minor * 10 + (v[i] - '0');
                        }
                    }
                }
            }
            if (major < 0) {
                WriteLog("エラー - ステータスラインにバージョンが記述されていない\n");
                break;
            }
            // Version 1.1 becomes 0x10001 and 1.0 becomes 0x10000. The minor number stays below
            // 65536, so packed versions compare in order.
            response.version = major * 65536 + minor;
            WriteLog("HTTPバージョン:%d.%d ", major, minor);
            // Connections persist by default only from HTTP/1.1 on, so an older version is marked
            // for closing before any header is read.
            if (response.version < 0x10001) response.closeAfterResponse = true;
            Span code;
            const bool hasCode = NextToken(line, n, &at, " ", &code) && code.length == 3;
            const int64_t value = hasCode ? ReadDecimal64(code) : -1;
            // Covers a missing code, one that is not three digits (-1) and values such as "099",
            // so statusClass is always 1 to 9.
            if (value < 100) {
                WriteLog("エラー - ステータスラインにステータスコードが記述されていない\n");
                break;
            }
            response.statusCode = static_cast<int32_t>(value);
            response.statusClass = response.statusCode / 100;
            WriteLog("ステータスコード:%d\n", response.statusCode);
            continue;
        }
        if (n == 0) {
            WriteLog("ヘッダーの終端\n");
            result = kHttpSuccess;
            break;
        }
        const int32_t r = HandleHeaderLine(line, n);
        if (r != 0) {
            result = r;
            break;
        }
    }
    WriteLog("%s", endLine);
    return result;
}

// Answers 0 to go on with the next line, which includes headers that are not used, or the status
// that ends ParseHeader. Texts are copied into response because the line buffer is reused for the
// next line.
int32_t TQHttpStream::HandleHeaderLine(const char* line, int32_t length)
{
    int32_t colon = -1;
    for (int32_t i = 0; i < length; ++i) {
        if (line[i] == ':') {
            colon = i;
            break;
        }
    }
    enum {
        kContentLength,
        kLastModified,
        kConnection,
        kContentEncoding,
        kTransferEncoding,
        kETag,
        kLocation,
        kAuthenticate,
        kContentRange,
        kNames
    };
    static const char* const kNamesText[kNames] = {"Content-Length", "Last-Modified",  "Connection",
                                                   "Content-Encoding", "Transfer-Encoding", "ETag",
                                                   "Location",       "WWW-Authenticate", "Content-Range"};
    int32_t which = -1;
    // A line without a colon, or with nothing before it, leaves which at -1 and is passed over
    // like an unknown header.
    if (colon > 0) {
        for (int32_t k = 0; k < kNames; ++k) {
            const int32_t nl = static_cast<int32_t>(strlen(kNamesText[k]));
            if (CompareCharsNoCase(line, colon, kNamesText[k], nl) == 0) {
                which = k;
                break;
            }
        }
    }
    if (which < 0) {
        WriteLog("使わないヘッダー\n");
        return 0;
    }
    const char* value = line + colon + 1;
    const int32_t valueLength = length - colon - 1;
    int32_t at = 0;
    Span first;
    const char* const firstSet = (which == kETag || which == kLocation) ? kBlanks : kValueSeparators;
    // Only the headers listed above get this far, so an empty value is an error for them and goes
    // unnoticed in others.
    if (!NextToken(value, valueLength, &at, firstSet, &first)) {
        WriteLog("エラー - ヘッダーに値が設定されていない\n");
        return kHttpBadHeader;
    }
    switch (which) {
    case kContentLength: {
        const int64_t v = ReadDecimal64(first);
        if (v < 0 || (response.contentLength >= 0 && response.contentLength != v)) {
            // A length that cannot be read, or two that disagree: which
            // bytes belong to the body cannot be told.
            WriteLog("エラー - コンテンツサイズが正しくない\n");
            return kHttpBadHeader;
        }
        response.contentLength = v;
        WriteLog("コンテンツサイズ:%lld\n", static_cast<long long>(v));
        return 0;
    }
    case kLastModified: {
        WriteLog("最終更新日付:");
        // The whole value is passed, not the first token, since a date holds blanks, commas and
        // colons. An unreadable date leaves lastModified as it was and does not fail the response.
        const int64_t t = ParseHttpDate(value, valueLength);
        if (t >= 0) response.lastModified = t;
        return 0;
    }
    case kConnection: {
        WriteLog("接続: ");
        Span token = first;
        // The value may be a list, so each token is tried: "keep-alive, close" still marks the
        // connection for closing.
        for (;;) {
            if (EqualsNoCase(token, "close")) {
                response.closeAfterResponse = true;
                WriteLog("切断\n");
                return 0;
            }
            if (!NextToken(value, valueLength, &at, kValueSeparators, &token)) break;
        }
        WriteLog("警告 - 未対応\n");
        return 0;
    }
    // ReadBody writes the bytes as they arrive and decodes nothing, so an encoded body is refused
    // before it is read.
    case kContentEncoding:
        WriteLog("内容エンコーディング: エラー - 未対応\n");
        return kHttpUnsupportedHeader;
    case kTransferEncoding: {
        WriteLog("転送エンコーディング: ");
        Span more;
        // "chunked" has to stand alone. "gzip, chunked" is refused, because ReadBody can undo the
        // chunk framing but not the coding inside it.
        if (EqualsNoCase(first, "chunked") && !NextToken(value, valueLength, &at, kValueSeparators, &more)) {
            response.chunked = true;
            WriteLog("チャンク\n");
            return 0;
        }
        WriteLog("エラー - 未対応\n");
        return kHttpUnsupportedHeader;
    }
    case kETag: {
        WriteLog("エンティティタグ:");
        const char* p = first.text;
        int32_t left = first.length;
        // The weak marker is dropped: W/"abc" is stored as abc, the same as the strong tag "abc".
        if (left >= 2 && p[0] == 'W' && p[1] == '/') {
            p += 2;
            left -= 2;
        }
        char tag[kBufferSize + 1];
        int32_t n = 0;
        for (int32_t i = 0; i < left; ++i) {
            if (p[i] == '"') continue;
            // A backslash gives way to the character behind it, so "a\"b" is stored as a"b, while
            // plain quotes are left out.
            if (p[i] == '\\' && i + 1 < left) ++i;
            tag[n++] = p[i];
        }
        // A tag that does not fit is not cut, since a shortened tag would name something else. The
        // field keeps its value and the parse goes on.
        if (n >= static_cast<int32_t>(sizeof response.entityTag)) {
            WriteLog("警告 - 値が長すぎる\n");
            return 0;
        }
        CopyField(response.entityTag, sizeof response.entityTag, tag, n);
        WriteLog("%s\n", response.entityTag);
        return 0;
    }
    case kLocation:
        WriteLog("ロケーション:");
        // An overlong location costs a warning only: the field stays as it was, and the remaining
        // headers are still read.
        if (!CopyField(response.location, sizeof response.location, first.text, first.length)) {
            WriteLog("警告 - 値が長すぎる\n");
            return 0;
        }
        WriteLog("%s\n", response.location);
        return 0;
    case kAuthenticate: {
        WriteLog("認証:");
        if (!EqualsNoCase(first, "Basic")) {
            // Another scheme (a server may offer several, one header each):
            // this one cannot be answered, the others may still be.
            WriteLog(" エラー - 対応してない認証\n");
            return 0;
        }
        char scheme[16];
        // The first token matched "Basic", so its five characters always fit.
        CopyField(scheme, sizeof scheme, first.text, first.length);
        WriteLog(" %s", scheme);
        response.authenticationScheme = 0;
        // Parameters: name "=" (token or quoted string), separated by
        // commas and blanks.
        int32_t i = at;
        // The parameters are checked for their form and their names logged; no value is stored. A
        // name without '=' fails the whole header.
        for (;;) {
            while (i < valueLength && (value[i] == ',' || InSet(value[i], kBlanks))) ++i;
            if (i >= valueLength) break;
            const int32_t nameStart = i;
            while (i < valueLength && value[i] != '=' && value[i] != ',' && !InSet(value[i], kBlanks)) ++i;
            const int32_t nameLength = i - nameStart;
            while (i < valueLength && InSet(value[i], kBlanks)) ++i;
            if (nameLength == 0 || i >= valueLength || value[i] != '=') {
                WriteLog("エラー - パラメータが正しくない");
                return kHttpBadHeader;
            }
            ++i;
            while (i < valueLength && InSet(value[i], kBlanks)) ++i;
            // A quoted value is skipped up to its closing quote, so the comma in realm="a, b" does
            // not start a new parameter.
            if (i < valueLength && value[i] == '"') {
                ++i;
                while (i < valueLength && value[i] != '"') {
                    // Steps over the escaped character, so \" does not end the string. This can
                    // carry i past valueLength, which is why later tests use >= or < and not
                    // equality.
                    if (value[i] == '\\') ++i;
                    ++i;
                }
                ++i;
            } else {
                while (i < valueLength && value[i] != ',' && !InSet(value[i], kBlanks)) ++i;
            }
            char name[64];
            CopyField(name, sizeof name, value + nameStart, nameLength < 63 ? nameLength : 63);
            WriteLog(" %s=", name);
            WriteLog("不要");
        }
        WriteLog("\n");
        return 0;
    }
    case kContentRange: {
        // "bytes first-last/total" ("bytes */total" answers no range).
        Span range;
        int64_t firstByte = -1;
        if (EqualsNoCase(first, "bytes") && NextToken(value, valueLength, &at, kValueSeparators, &range)) {
            int32_t dash = -1;
            for (int32_t i = 0; i < range.length; ++i) {
                if (range.text[i] == '-') {
                    dash = i;
                    break;
                }
            }
            if (dash > 0) {
                const Span low = {range.text, dash};
                const Span high = {range.text + dash + 1, range.length - dash - 1};
                const int64_t a = ReadDecimal64(low);
                const int64_t b = ReadDecimal64(high);
                if (a >= 0 && b >= a) firstByte = a;
            }
        }
        if (firstByte < 0) {
            WriteLog("範囲: 警告 - 未対応\n");
            return 0;
        }
        response.rangeStart = firstByte;
        WriteLog("範囲:%lld\n", static_cast<long long>(firstByte));
        return 0;
    }
    default:
        return 0;
    }
}

// Passes over interim 100 blocks until the real response. Each ParseHeader call resets response,
// so no field of an interim block survives. Any other 1xx status is answered with
// kHttpUnexpectedResponse.
int32_t TQHttpStream::ReadResponseHeader()
{
    int32_t result = ParseHeader(false);
    int32_t skipped = 0;
    while (result == kHttpSuccess && response.statusClass == 1) {
        if (response.statusCode != 100) return kHttpUnexpectedResponse;
        // Bounds the loop: kMaxContinueBlocks blocks are accepted and one more fails, so a server
        // cannot hold the client here by repeating 100.
        if (++skipped > kMaxContinueBlocks) {
            WriteLog("[TQWin32Http]レスポンス エラー - 100 Continueが続きすぎる\n");
            return kHttpUnexpectedResponse;
        }
        result = ParseHeader(false);
    }
    return result;
}

// Called after each block; rateLimit counts bytes per tick, and 0 or less turns the limit off.
void TQHttpStream::LimitRate(int32_t bytes)
{
    if (rateLimit <= 0) return;
    const uint32_t now = transport_->GetTicks();
    // The unsigned difference stays right when the tick counter wraps around to 0 between the two
    // readings.
    const int64_t elapsed = static_cast<int64_t>(static_cast<uint32_t>(now - rateTicks_));
    const int64_t limit = rateLimit;
    if (limit * (elapsed + 1) < bytes) {
        // With a limit of 10, 4096 bytes and 100 ticks elapsed, 1010 < 4096, so the wait is (4096
        // - 1000 - 1) / 10 = 309 ticks. The test above guarantees a wait of at least 1.
        const int64_t wait = (bytes - limit * elapsed - 1) / limit;
        transport_->Pause(static_cast<int32_t>(wait > 60000 ? 60000 : wait));
    }
    // Read again after the pause, so that the time spent waiting is not credited to the next
    // block.
    rateTicks_ = transport_->GetTicks();
}

// Reads the body into sink, or discards it when sink is null, still counting the bytes. The end
// comes with the announced length, the zero chunk or, with neither, the close of the connection.
// Chunking overrides a Content-Length. On failure, what was already written stays in the sink.
int32_t TQHttpStream::ReadBody(TQFile* sink)
{
    bytesReceived = 0;
    const bool chunked = response.chunked;
    const int64_t length = chunked ? -1 : response.contentLength;
    if (length == 0) return kHttpSuccess;
    // A negative bodyLimit means no limit, and a discarded body is not limited either.
    const bool limited = sink && bodyLimit >= 0;
    if (limited && length > bodyLimit) {
        WriteLog("[TQWin32Http]ボディ ダウンロードエラー\n");
        WriteLog("[TQWin32Http]ボディ エラー - 上限(%lldbyte)を超える\n", static_cast<long long>(bodyLimit));
        return kHttpDiskFull;
    }
    // A memory sink grows with the bytes that arrive, by half its size at a
    // time from a modest start, not by its small grow step: an announced
    // length is a claim, never a reason to allocate before a byte came.
    TQMemoryFile* memory = dynamic_cast<TQMemoryFile*>(sink);
    // A null sink gives a null memory here. For an announced 1000000 bytes and an empty sink, the
    // first growth is 65536 bytes; the second test keeps the total within an int32.
    if (memory && length > 0) {
        const int64_t start = length < kSinkStartBytes ? length : kSinkStartBytes;
        const int64_t need = memory->Tell() + start - memory->GetBufferSize();
        if (need > 0 && memory->Tell() + start <= 0x7FFFFFFF) memory->Grow(static_cast<int32_t>(need));
    }
    WriteLog("[TQWin32Http]ボディ ダウンロード開始\n");
    const uint32_t startTicks = transport_->GetTicks();
    uint32_t progressTicks = startTicks;
    rateTicks_ = startTicks;
    // A chunked body cycles through size line, data and the line end behind the data. Any other
    // body stays in kData throughout.
    enum { kSizeLine, kData, kDataEnd } state = chunked ? kSizeLine : kData;
    int64_t chunkLeft = 0;
    char line[kBufferSize + 1];
    for (;;) {
        if (transport_->IsQuitRequested()) {
            WriteLog("[TQWin32Http]ボディ ダウンロード中断\n");
            return kHttpAborted;
        }
        if (chunked && state != kData) {
            int32_t lineEnd = -1;
            const char* base = buffer_ + start_;
            for (int32_t i = 0; i + 1 < count_; ++i) {
                if (base[i] == '\r' && base[i + 1] == '\n') {
                    lineEnd = i;
                    break;
                }
            }
            if (lineEnd < 0) {
                // A full buffer without a line end can never complete the line. The state tells
                // whether a size line or the end of a chunk was expected.
                if (count_ >= kBufferSize) {
                    WriteLog("[TQWin32Http]ボディ ダウンロードエラー\n");
                    return state == kDataEnd ? kHttpBrokenChunk : kHttpBadChunkSize;
                }
                const int32_t r = Fill();
                if (r > 0) continue;
                if (r == kHttpIoQuit) {
                    WriteLog("[TQWin32Http]ボディ ダウンロード中断\n");
                    return kHttpAborted;
                }
                WriteLog("[TQWin32Http]ボディ ダウンロードエラー\n");
                return r == kHttpIoTimedOut ? kHttpTimedOut : kHttpBodyReceiveFailed;
            }
            memcpy(line, base, static_cast<size_t>(lineEnd));
            line[lineEnd] = 0;
            Consume(lineEnd + 2);
            if (state == kDataEnd) {
                // The CR LF has to follow the chunk's last byte directly, so any text before it
                // means that size and data disagree.
                if (lineEnd != 0) {
                    WriteLog("[TQWin32Http]ボディ エラー - チャンクの終端に改行がない\n");
                    return kHttpBrokenChunk;
                }
                state = kSizeLine;
                continue;
            }
            WriteLog("[TQWin32Http]ボディ チャンクサイズ:%s ;", line);
            int64_t size = -1;
            if (!ParseHttpChunkSize(line, lineEnd, &size)) {
                WriteLog("サイズ指定エラー\n");
                return kHttpBadChunkSize;
            }
            WriteLog("%lldbyte\n", static_cast<long long>(size));
            // The zero chunk ends the data. The trailer lines behind it stay in the buffer for
            // ParseHeader below.
            if (size == 0) break;
            chunkLeft = size;
            state = kData;
            continue;
        }
        // Receives only when the buffer is empty, so bytes that came along with the header or a
        // chunk line are used first.
        if (count_ == 0) {
            const int32_t r = Fill();
            if (r > 0) continue;
            if (r == kHttpIoClosed) {
                if (chunked) {
                    WriteLog("[TQWin32Http]ボディ ダウンロードエラー\n");
                    return kHttpBodyReceiveFailed;
                }
                if (length >= 0) {
                    WriteLog("[TQWin32Http]ボディ ダウンロードエラー\n");
                    return bytesReceived < length ? kHttpDownloadInterrupted : kHttpBodyTooLong;
                }
                // A body without length or chunking ends with the
                // connection.
                response.closeAfterResponse = true;
                break;
            }
            if (r == kHttpIoQuit) {
                WriteLog("[TQWin32Http]ボディ ダウンロード中断\n");
                return kHttpAborted;
            }
            WriteLog("[TQWin32Http]ボディ ダウンロードエラー\n");
            return r == kHttpIoTimedOut ? kHttpTimedOut : kHttpBodyReceiveFailed;
        }
        int64_t take = count_;
        if (chunked && take > chunkLeft) take = chunkLeft;
        // With a length of 10, 8 bytes received and 5 in the buffer, only 2 are due, so the body
        // is refused before any of the 5 is written.
        if (length >= 0 && take > length - bytesReceived) {
            WriteLog("[TQWin32Http]ボディ ダウンロードエラー\n");
            return kHttpBodyTooLong;
        }
        // Tested before the write, so the sink never receives more than bodyLimit bytes, even when
        // no length was announced.
        if (limited && bytesReceived + take > bodyLimit) {
            WriteLog("[TQWin32Http]ボディ ダウンロードエラー\n");
            WriteLog("[TQWin32Http]ボディ エラー - 上限(%lldbyte)を超える\n", static_cast<long long>(bodyLimit));
            return kHttpDiskFull;
        }
        const int32_t n = static_cast<int32_t>(take);
        if (sink) {
            if (memory && memory->GetBufferSize() - memory->Tell() < n) {
                const int64_t half = memory->GetBufferSize() / 2;
                // Grows by half the present size, at least n and normally at most 0x40000000: a
                // full sink of 100000 bytes gets 50000 more for a block of 1000. Growing in
                // proportion keeps the number of reallocations small for a long body.
                const int64_t grow = half > n ? (half < 0x40000000 ? half : 0x40000000) : n;
                memory->Grow(static_cast<int32_t>(grow));
            }
            if (!sink->WriteBytes(buffer_ + start_, n)) {
                WriteLog("[TQWin32Http]ボディ ダウンロードエラー\n");
                return kHttpDiskFull;
            }
        }
        Consume(n);
        bytesReceived += n;
        if (chunked) {
            chunkLeft -= n;
            // The next pass then looks for the line end behind the data before it accepts another
            // size line.
            if (chunkLeft == 0) state = kDataEnd;
        }
        LimitRate(n);
        const uint32_t now = transport_->GetTicks();
        if (static_cast<uint32_t>(now - progressTicks) >= 1000) {
            progressTicks = now;
            const int64_t ms = static_cast<uint32_t>(now - startTicks);
            // A transfer can end up within one tick, so the division is guarded against zero.
            const long long speed = static_cast<long long>(ms > 0 ? bytesReceived * 1000 / ms : 0);
            if (length < 0) {
                WriteLog("[TQWin32Http]ボディ ダウンロード中(%lldbyte %lldbyte/sec)\n",
                         static_cast<long long>(bytesReceived), speed);
            } else {
                WriteLog("[TQWin32Http]ボディ ダウンロード中(%lldbyte/%lldbyte %lldbyte/sec)\n",
                         static_cast<long long>(bytesReceived), static_cast<long long>(length), speed);
            }
        }
        // Stops at the last announced byte. Another receive on a connection the server keeps open
        // would only wait for data that is not coming.
        if (length >= 0 && bytesReceived == length) break;
    }
    if (chunked) {
        // Reads on to the empty line even if there are no trailer fields; otherwise it would stay
        // in the buffer and be taken for the start of the next response.
        const int32_t trailer = ParseHeader(true);
        if (HttpFailed(trailer)) return trailer;
    }
    const int64_t ms = static_cast<uint32_t>(transport_->GetTicks() - startTicks);
    WriteLog("[TQWin32Http]ボディ ダウンロード終了(%lldbyte %d.%03dsec %lldbyte/sec)\n",
             static_cast<long long>(bytesReceived), static_cast<int>(ms / 1000), static_cast<int>(ms % 1000),
             static_cast<long long>(ms > 0 ? bytesReceived * 1000 / ms : 0));
    return kHttpSuccess;
}

// Sends in slices of at most kBufferSize, so that a quit request and the rate limit take effect
// between them. Answers 0 or the negative code that stopped it.
int32_t TQHttpStream::SendData(const void* bytes, int32_t count)
{
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        if (transport_->IsQuitRequested()) return kHttpIoQuit;
        const int32_t n = count < kBufferSize ? count : kBufferSize;
        const int32_t r = transport_->Send(p, n);
        // Any answer of 0 or more counts as the whole slice sent, so Send has to deal with partial
        // sends itself.
        if (r < 0) return r;
        bytesSent += n;
        LimitRate(n);
        p += n;
        count -= n;
    }
    return 0;
}

// Sends the source from its beginning, wherever it stood. length is the size the body must have,
// and any difference is a failure.
int32_t TQHttpStream::SendSource(TQFile* source, int64_t length)
{
    if (!source || !source->Rewind()) return kHttpIoFailed;
    // Starts the rate clock here, so that idle time before the body does not count as credit for
    // the first block.
    rateTicks_ = transport_->GetTicks();
    char block[kBufferSize];
    int64_t total = 0;
    for (;;) {
        const int32_t n = source->Read(block, 0, kBufferSize);
        if (n < 0) return kHttpIoFailed;
        if (n == 0) break;
        // Tested before the block goes out, so the peer never gets more than length bytes.
        if (total + n > length) return kHttpIoFailed;
        const int32_t r = SendData(block, n);
        if (r < 0) return r;
        total += n;
    }
    // A source that ends early fails as well, although its bytes are already sent: the peer would
    // go on waiting for the rest.
    return total == length ? 0 : kHttpIoFailed;
}
