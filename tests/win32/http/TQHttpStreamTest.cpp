// Tests of the HTTP stream over a scripted transport: status lines, the
// header table, long lines, interim 100 blocks, bodies by Content-Length,
// by chunks (extensions refused) and until close, the body bound, time-outs
// and quit at every wait, the rate limit and the body sender.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "core/io/TQMemoryFile.h"
#include "core/text/TQStringUtil.h"
#include "tests/win32/http/HttpTestSupport.h"
#include "win32/http/TQHttpStream.h"

using namespace httptest;

namespace {

// Checks the HTTP stream without a network: a Fixture gives a TQHttpStream a ScriptedTransport
// that delivers a fixed text in pieces of a chosen size and then reports a chosen end. Tests call
// ParseHeader for a single header block, ReadResponseHeader where interim blocks count, and
// ReadBody after a header that passed, because the response fields decide how the body ends. They
// then compare status, fields, sink, log or number of receives. A kHttpIoTimedOut scripted after a
// complete message serves as a trap: one receive too many turns success into a time-out.
std::string Content(TQMemoryFile& f)
{
    const int64_t size = f.GetSize();
    return std::string(reinterpret_cast<const char*>(f.GetBuffer()), static_cast<size_t>(size));
}

// A stream over a transport that delivers text in pieces.
struct Fixture {
    explicit Fixture(const std::string& text, size_t piece = 1024, int32_t end = kHttpIoClosed) : stream(&transport)
    {
        transport.Script(text, piece, end);
        sink.Create(256, false);
    }
    int32_t Header() { return stream.ReadResponseHeader(); }
    int32_t Body() { return stream.ReadBody(&sink); }
    // Header, then body when the header passed.
    int32_t Exchange()
    {
        const int32_t h = Header();
        return HttpFailed(h) ? h : Body();
    }
    ScriptedTransport transport;
    TQHttpStream stream;
    TQMemoryFile sink;
};

TEST(HttpStatusLine, Table)
{
    struct Case {
        const char* line;
        int32_t status;
        int32_t code;
        // Major number in the upper 16 bits, minor in the lower: 1.1 is 0x10001, 2.0 is 0x20000.
        // It stays 0 when the version itself is malformed, but is kept when only the code after it
        // is refused.
        int32_t version;
        bool close;
    };
    // The code must be three digits from 100 up and end at a blank or the line's end: 2000, 20x
    // and 099 fail, while 200 without a reason phrase passes. Among these rows just HTTP/1.0 asks
    // for a close, since its connections do not persist by default.
    const Case cases[] = {
        {"HTTP/1.1 200 OK", kHttpSuccess, 200, 0x10001, false},
        {"HTTP/1.0 404 Not Found", kHttpSuccess, 404, 0x10000, true},
        {"HTTP/2.0 301", kHttpSuccess, 301, 0x20000, false},
        {"HTTP/1.1 200", kHttpSuccess, 200, 0x10001, false},
        {"HTTP/1.1  204 spaced", kHttpSuccess, 204, 0x10001, false},
        {"HTTP/1 200 OK", kHttpBadHeader, 0, 0, false},
        {"HTTP/1.x 200 OK", kHttpBadHeader, 0, 0, false},
        {"HTTX/1.1 200 OK", kHttpBadHeader, 0, 0, false},
        {"HTTP/1.1", kHttpBadHeader, 0, 0x10001, false},
        {"HTTP/1.1 2000 OK", kHttpBadHeader, 0, 0x10001, false},
        {"HTTP/1.1 20x OK", kHttpBadHeader, 0, 0x10001, false},
        {"HTTP/1.1 099 Low", kHttpBadHeader, 0, 0x10001, false},
        {"", kHttpBadHeader, 0, 0, false},
    };
    for (const Case& c : cases) {
        Fixture f(std::string(c.line) + "\r\n\r\n");
        EXPECT_EQ(f.stream.ParseHeader(false), c.status) << c.line;
        EXPECT_EQ(f.stream.response.statusCode, c.code) << c.line;
        EXPECT_EQ(f.stream.response.statusClass, c.code / 100) << c.line;
        EXPECT_EQ(f.stream.response.version, c.version) << c.line;
        EXPECT_EQ(f.stream.response.closeAfterResponse, c.close) << c.line;
    }
}

TEST(HttpHeaderBlock, EachHeaderSetsItsField)
{
    Fixture f("HTTP/1.1 200 OK\r\n"
              "Server: whatever\r\n"
              "content-length: 1234\r\n"
              "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
              "ETag: W/\"ab\\\"c\"\r\n"
              "Location: http://h/x?y=1 trailing\r\n"
              "WWW-Authenticate: Negotiate\r\n"
              "WWW-Authenticate: Basic realm=\"a, b\", charset=UTF-8\r\n"
              "Connection: keep-alive, Close\r\n"
              "Content-Range: bytes 10-19/20\r\n"
              "NoColonLine\r\n"
              "\r\n");
    LogCapture log;
    ASSERT_EQ(f.stream.ParseHeader(false), kHttpSuccess);
    const TQHttpResponse& r = f.stream.response;
    EXPECT_EQ(r.contentLength, 1234);
    EXPECT_EQ(r.lastModified, DateToFileTime(1994, 11, 6, 8, 49, 37));
    // The weak mark W/ and the outer quotes are removed and \" becomes a plain quote, so W/"ab\"c"
    // is kept as ab"c.
    EXPECT_STREQ(r.entityTag, "ab\"c");
    EXPECT_STREQ(r.location, "http://h/x?y=1");
    // Negotiate is logged as an error and passed over, and the Basic line after it still sets the
    // scheme; the comma inside the quoted realm must not split the value.
    EXPECT_EQ(r.authenticationScheme, 0);
    EXPECT_TRUE(r.closeAfterResponse);
    EXPECT_FALSE(r.chunked);
    EXPECT_EQ(r.rangeStart, 10);
    EXPECT_TRUE(log.Contains("使わないヘッダー"));
    EXPECT_TRUE(log.Contains(" エラー - 対応してない認証"));
    EXPECT_TRUE(log.Contains("ヘッダーの終端"));
    EXPECT_TRUE(log.Contains("[TQWin32Http]レスポンス解析 終了"));

    // The next response starts from nothing.
    Fixture g("HTTP/1.1 200 OK\r\n\r\n");
    // Filled with the old values first, so that a field ParseHeader fails to reset shows up; -1
    // and the empty string stand for absent.
    g.stream.response = r;
    ASSERT_EQ(g.stream.ParseHeader(false), kHttpSuccess);
    EXPECT_EQ(g.stream.response.contentLength, -1);
    EXPECT_EQ(g.stream.response.lastModified, -1);
    EXPECT_EQ(g.stream.response.authenticationScheme, -1);
    EXPECT_STREQ(g.stream.response.location, "");
}

TEST(HttpHeaderBlock, RefusedAndIgnoredValues)
{
    struct Case {
        const char* header;
        int32_t status;
    };
    // Content-Encoding is refused even as identity, and so is a Transfer-Encoding other than
    // chunked alone. Content-Length takes digits only and must fit its field; a repeated one
    // passes only with the same value, as two lengths would leave the body's end in doubt. Values
    // the stream can do without, such as an unreadable date, leave the exchange alive.
    const Case cases[] = {
        {"Content-Encoding: gzip", kHttpUnsupportedHeader},
        {"Content-Encoding: identity", kHttpUnsupportedHeader},
        {"Transfer-Encoding: gzip", kHttpUnsupportedHeader},
        {"Transfer-Encoding: gzip, chunked", kHttpUnsupportedHeader},
        {"Transfer-Encoding: Chunked", kHttpSuccess},
        {"Content-Length:", kHttpBadHeader},
        {"Content-Length:   ", kHttpBadHeader},
        {"Content-Length: -5", kHttpBadHeader},
        {"Content-Length: 12abc", kHttpBadHeader},
        {"Content-Length: 99999999999999999999", kHttpBadHeader},
        {"Content-Length: 5\r\nContent-Length: 6", kHttpBadHeader},
        {"Content-Length: 5\r\nContent-Length: 5", kHttpSuccess},
        {"Location:", kHttpBadHeader},
        {"WWW-Authenticate: Basic realm", kHttpBadHeader},
        {"WWW-Authenticate:", kHttpBadHeader},
        {"Last-Modified: 1994-11-06", kHttpSuccess},  // a fourth form: logged, ignored
        {"Connection: upgrade", kHttpSuccess},
        {"Content-Range: bytes */20", kHttpSuccess},
        {"X-Unknown:", kHttpSuccess},
    };
    for (const Case& c : cases) {
        Fixture f(std::string("HTTP/1.1 200 OK\r\n") + c.header + "\r\n\r\n");
        EXPECT_EQ(f.stream.ParseHeader(false), c.status) << c.header;
    }
    Fixture lm("HTTP/1.1 200 OK\r\nLast-Modified: 1994-11-06\r\n\r\n");
    ASSERT_EQ(lm.stream.ParseHeader(false), kHttpSuccess);
    EXPECT_EQ(lm.stream.response.lastModified, -1);

    // An entity tag of 31 characters is kept, one of 32 ignored; the same
    // for a location of 259 and 260 bytes.
    const std::string tag31(31, 't');
    Fixture t1("HTTP/1.1 200 OK\r\nETag: \"" + tag31 + "\"\r\n\r\n");
    ASSERT_EQ(t1.stream.ParseHeader(false), kHttpSuccess);
    EXPECT_EQ(std::string(t1.stream.response.entityTag), tag31);
    Fixture t2("HTTP/1.1 200 OK\r\nETag: \"" + tag31 + "x\"\r\n\r\n");
    ASSERT_EQ(t2.stream.ParseHeader(false), kHttpSuccess);
    // Too long is dropped whole, not cut: a shortened tag or address would name something else.
    // With the terminator 31 characters take 32 bytes and 259 take 260.
    EXPECT_STREQ(t2.stream.response.entityTag, "");
    const std::string loc259 = "/" + std::string(258, 'l');
    Fixture l1("HTTP/1.1 302 Found\r\nLocation: " + loc259 + "\r\n\r\n");
    ASSERT_EQ(l1.stream.ParseHeader(false), kHttpSuccess);
    EXPECT_EQ(std::string(l1.stream.response.location), loc259);
    Fixture l2("HTTP/1.1 302 Found\r\nLocation: " + loc259 + "l\r\n\r\n");
    ASSERT_EQ(l2.stream.ParseHeader(false), kHttpSuccess);
    EXPECT_STREQ(l2.stream.response.location, "");
}

TEST(HttpHeaderBlock, LongLines)
{
    // A status line that does not fit the 1,024-byte buffer: 17.
    Fixture status("HTTP/1.1 200 " + std::string(1100, 'x') + "\r\n\r\n");
    EXPECT_EQ(status.stream.ParseHeader(false), kHttpBadHeader);

    // A longer header line is skipped to its end and parsing goes on, also
    // when its CR and LF arrive in different receives.
    for (size_t piece : {size_t(1024), size_t(7), size_t(1)}) {
        // "X-Long: " adds 8 bytes, so the smallest filler already gives 1,029; the neighbouring
        // sizes move the CR LF one byte at a time against the buffer's edge. Reading "abc"
        // afterwards shows that the skip ended at the right byte.
        for (size_t filler : {size_t(1021), size_t(1022), size_t(1023), size_t(1024), size_t(3000)}) {
            Fixture f("HTTP/1.1 200 OK\r\nX-Long: " + std::string(filler, 'y') + "\r\nContent-Length: 3\r\n\r\nabc",
                      piece);
            LogCapture log;
            ASSERT_EQ(f.Exchange(), kHttpSuccess) << piece << " " << filler;
            EXPECT_EQ(Content(f.sink), "abc");
            EXPECT_TRUE(log.Contains("-- バッファに収まらない行 --")) << filler;
        }
    }
    // A line of exactly 1,022 bytes plus CR LF fills the buffer and still fits.
    Fixture exact("HTTP/1.1 200 OK\r\nX: " + std::string(1019, 'z') + "\r\nContent-Length: 1\r\n\r\n!", 1024);
    LogCapture log;
    ASSERT_EQ(exact.Exchange(), kHttpSuccess);
    EXPECT_FALSE(log.Contains("-- バッファに収まらない行 --"));
}

TEST(HttpHeaderBlock, ContinueBlocksAreSkippedUpToABound)
{
    // Five-byte pieces split the blocks at odd places, and the X: y line shows that the headers of
    // an interim block are skipped with it.
    Fixture one("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 100 Continue\r\nX: y\r\n\r\nHTTP/1.1 200 OK\r\n"
                "Content-Length: 2\r\n\r\nok",
                5);
    ASSERT_EQ(one.Exchange(), kHttpSuccess);
    EXPECT_EQ(one.stream.response.statusCode, 200);
    EXPECT_EQ(Content(one.sink), "ok");

    Fixture other("HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 200 OK\r\n\r\n");
    EXPECT_EQ(other.Header(), kHttpUnexpectedResponse);

    std::string endless;
    // <= writes kMaxContinueBlocks + 1 blocks, one too many; < below writes exactly the number
    // still allowed. The bound keeps a server from holding the client in the loop forever.
    for (int i = 0; i <= TQHttpStream::kMaxContinueBlocks; ++i) endless += "HTTP/1.1 100 Continue\r\n\r\n";
    Fixture many(endless + "HTTP/1.1 200 OK\r\n\r\n");
    EXPECT_EQ(many.Header(), kHttpUnexpectedResponse);
    std::string bounded;
    for (int i = 0; i < TQHttpStream::kMaxContinueBlocks; ++i) bounded += "HTTP/1.1 100 Continue\r\n\r\n";
    Fixture enough(bounded + "HTTP/1.1 200 OK\r\n\r\n");
    EXPECT_EQ(enough.Header(), kHttpSuccess);
}

TEST(HttpHeaderBlock, EndsOfTheConnectionInsideTheHeader)
{
    struct Case {
        int32_t end;
        int32_t status;
    };
    // Inside the header a close, a failure and a drop all mean an incomplete header; a time-out
    // and a quit keep statuses of their own, so a caller can tell them apart.
    const Case cases[] = {
        {kHttpIoClosed, kHttpBadHeader},
        {kHttpIoFailed, kHttpBadHeader},
        {kHttpIoDropped, kHttpBadHeader},
        {kHttpIoTimedOut, kHttpTimedOut},
        {kHttpIoQuit, kHttpAborted},
    };
    for (const Case& c : cases) {
        Fixture f("HTTP/1.1 200 OK\r\nContent-Le", 4, c.end);
        EXPECT_EQ(f.Header(), c.status) << c.end;
    }
    Fixture quit("HTTP/1.1 200 OK\r\n\r\n", 1);
    quit.transport.quitAfterReceives = 5;
    EXPECT_EQ(quit.Header(), kHttpAborted);
}

TEST(HttpBody, ContentLength)
{
    // Content-Length 0: success without another receive.
    Fixture zero("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 1024, kHttpIoTimedOut);
    ASSERT_EQ(zero.Header(), kHttpSuccess);
    // The time-out scripted after the header would surface if ReadBody asked for more; the count
    // shows that it does not even ask.
    const int32_t receives = zero.transport.receives;
    EXPECT_EQ(zero.Body(), kHttpSuccess);
    EXPECT_EQ(zero.transport.receives, receives);
    EXPECT_EQ(zero.sink.GetSize(), 0);

    const std::string body(5000, 'b');
    for (size_t piece : {size_t(1), size_t(333), size_t(1024)}) {
        // The body ends by count, so the time-out behind it must not be reached and the connection
        // stays usable for another request.
        Fixture f("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + body, piece, kHttpIoTimedOut);
        ASSERT_EQ(f.Exchange(), kHttpSuccess) << piece;
        EXPECT_EQ(Content(f.sink), body);
        EXPECT_EQ(f.stream.bytesReceived, 5000);
        EXPECT_FALSE(f.stream.response.closeAfterResponse);
    }
    // Five bytes of ten, then the close: interrupted. Below, six bytes where three were announced:
    // too long, not silently cut.
    Fixture fewer("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort");
    EXPECT_EQ(fewer.Exchange(), kHttpDownloadInterrupted);
    Fixture more("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nlonger");
    EXPECT_EQ(more.Exchange(), kHttpBodyTooLong);
}

TEST(HttpBody, UntilTheServerCloses)
{
    const std::string body(3000, 'c');
    // The 1.0 version alone already sets closeAfterResponse; the 1.1 response below gets it
    // because, with neither length nor chunks, the close is the only mark of the body's end.
    Fixture f("HTTP/1.0 200 OK\r\n\r\n" + body, 100);
    ASSERT_EQ(f.Exchange(), kHttpSuccess);
    EXPECT_EQ(Content(f.sink), body);
    EXPECT_TRUE(f.stream.response.closeAfterResponse);

    Fixture keep("HTTP/1.1 200 OK\r\n\r\n" + body, 100);
    ASSERT_EQ(keep.Exchange(), kHttpSuccess);
    EXPECT_TRUE(keep.stream.response.closeAfterResponse);

    // A time-out in the middle is not the end of the body.
    Fixture stalled("HTTP/1.1 200 OK\r\n\r\n" + body, 100, kHttpIoTimedOut);
    EXPECT_EQ(stalled.Exchange(), kHttpTimedOut);
    // Just an orderly close completes such a body; a failure or a drop reports
    // kHttpBodyReceiveFailed, so a partial body is not taken for a whole one.
    Fixture failed("HTTP/1.1 200 OK\r\n\r\n" + body, 100, kHttpIoFailed);
    EXPECT_EQ(failed.Exchange(), kHttpBodyReceiveFailed);
    Fixture dropped("HTTP/1.1 200 OK\r\n\r\n" + body, 100, kHttpIoDropped);
    EXPECT_EQ(dropped.Exchange(), kHttpBodyReceiveFailed);
    Fixture quit("HTTP/1.1 200 OK\r\n\r\n" + body, 100, kHttpIoQuit);
    EXPECT_EQ(quit.Exchange(), kHttpAborted);
}

TEST(HttpBody, Chunked)
{
    // 1A is 26 letters, 000 is a valid last size, and a trailer line stands before the closing
    // blank line. Size lines, line ends and the trailer must stay out of the sink.
    const std::string chunks = "5\r\nhello\r\n1A\r\nabcdefghijklmnopqrstuvwxyz\r\n000\r\nX-Trailer: 1\r\n\r\n";
    // Small pieces split size lines, data and CR LF pairs between receives; the time-out at the
    // end shows that reading stops at the blank line after the trailer.
    for (size_t piece : {size_t(1), size_t(2), size_t(3), size_t(10), size_t(1024)}) {
        Fixture f("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks, piece, kHttpIoTimedOut);
        LogCapture log;
        ASSERT_EQ(f.Exchange(), kHttpSuccess) << piece;
        EXPECT_EQ(Content(f.sink), "helloabcdefghijklmnopqrstuvwxyz");
        EXPECT_TRUE(log.Contains("[TQWin32Http]エンティティ解析 終了"));
    }
    // Chunked wins over a Content-Length beside it.
    Fixture both("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n");
    ASSERT_EQ(both.Exchange(), kHttpSuccess);
    EXPECT_EQ(Content(both.sink), "abc");

    struct Case {
        const char* body;
        int32_t end;
        int32_t status;
    };
    // The size line takes hex digits and nothing else. A body cut after a complete chunk still
    // fails, because only the zero-size chunk ends it, and a cut trailer gives kHttpBadHeader like
    // a cut header.
    const Case cases[] = {
        {"5;ext=1\r\nhello\r\n0\r\n\r\n", kHttpIoClosed, kHttpBadChunkSize},  // an extension
        {"5 \r\nhello\r\n0\r\n\r\n", kHttpIoClosed, kHttpBadChunkSize},
        {"\r\nhello\r\n0\r\n\r\n", kHttpIoClosed, kHttpBadChunkSize},
        {"-5\r\nhello\r\n0\r\n\r\n", kHttpIoClosed, kHttpBadChunkSize},
        {"0x5\r\nhello\r\n0\r\n\r\n", kHttpIoClosed, kHttpBadChunkSize},
        {"8000000000000000\r\n", kHttpIoClosed, kHttpBadChunkSize},           // beyond 64 bits signed
        {"FFFFFFFFFFFFFFFFF\r\n", kHttpIoClosed, kHttpBadChunkSize},
        {"10000000000000000\r\n\r\n", kHttpIoClosed, kHttpBadChunkSize},   // 17 digits: no wrap to 0
        {"5\r\nhelloX\r\n0\r\n\r\n", kHttpIoClosed, kHttpBrokenChunk},       // no line end after the data
        {"5\r\nhel", kHttpIoClosed, kHttpBodyReceiveFailed},
        {"5\r\nhello\r\n", kHttpIoClosed, kHttpBodyReceiveFailed},
        {"5\r\nhel", kHttpIoTimedOut, kHttpTimedOut},
        {"5\r\nhel", kHttpIoQuit, kHttpAborted},
        {"5\r\nhello\r\n0\r\nX-Trailer", kHttpIoClosed, kHttpBadHeader},
    };
    for (const Case& c : cases) {
        Fixture f(std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") + c.body, 1024, c.end);
        EXPECT_EQ(f.Exchange(), c.status) << c.body;
    }
    // A size line that fills the buffer without its end.
    Fixture huge("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(1100, '0'));
    EXPECT_EQ(huge.Exchange(), kHttpBadChunkSize);
    // A big declared chunk that never comes does not allocate it.
    Fixture big("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7FFFFFFFFFFFFFFF\r\nabc");
    EXPECT_EQ(big.Exchange(), kHttpBodyReceiveFailed);
    EXPECT_EQ(big.sink.GetSize(), 3);
}

// The chunk-size line's own rule, so that every bound of it shows in an
// assertion on every build (not only as an overflow a sanitizer reports).
TEST(HttpChunkSize, Table)
{
    struct Case {
        const char* line;
        bool ok;
        int64_t size;
    };
    // Both letter cases count: 1A = 1 * 16 + 10 = 26, ff = 15 * 16 + 15 = 255. A minus sign, a
    // leading blank or 0x, which strtoll would take in base 16, is refused.
    const Case cases[] = {
        {"0", true, 0},
        {"000", true, 0},
        {"1A", true, 26},
        {"ff", true, 255},
        {"7FFFFFFFFFFFFFFF", true, INT64_MAX},
        {"00007FFFFFFFFFFFFFFF", true, INT64_MAX},  // leading zeros carry nothing
        {"8000000000000000", false, 0},            // beyond 64 bits signed
        {"FFFFFFFFFFFFFFFF", false, 0},
        {"10000000000000000", false, 0},           // 17 digits: 2^64, which would wrap to 0
        {"10000000000000005", false, 0},           // and to 5
        {"", false, 0},
        {"5 ", false, 0},
        {" 5", false, 0},
        {"5;x", false, 0},
        {"0x5", false, 0},
        {"-5", false, 0},
        {"g", false, 0},
    };
    for (const Case& c : cases) {
        // -7 is a value no row expects; finding it again after a refusal proves that the output is
        // left untouched.
        int64_t size = -7;
        EXPECT_EQ(c.ok, ParseHttpChunkSize(c.line, static_cast<int32_t>(strlen(c.line)), &size)) << c.line;
        EXPECT_EQ(c.ok ? c.size : -7, size) << c.line;
    }
}

TEST(HttpHeaderBlock, ContentRangeForms)
{
    struct Case {
        const char* value;
        int64_t start;
    };
    // Only the unit bytes with a first and a last position in order yields a start. The other
    // forms leave -1 and the header still passes, so a caller has to look at rangeStart before it
    // uses a 206.
    const Case cases[] = {
        {"bytes 10-19/20", 10},
        {"bytes 5-5/10", 5},  // one byte is a range
        {"bytes 0-0/1", 0},
        {"bytes 6-5/10", -1},
        {"bytes */20", -1},
        {"bytes -5/10", -1},
        {"items 1-2/3", -1},
    };
    for (const Case& c : cases) {
        Fixture f(std::string("HTTP/1.1 206 Partial\r\nContent-Range: ") + c.value + "\r\n\r\n");
        ASSERT_EQ(f.stream.ParseHeader(false), kHttpSuccess) << c.value;
        EXPECT_EQ(c.start, f.stream.response.rangeStart) << c.value;
    }
}

TEST(HttpBody, AnAnnouncedLengthIsNoReasonToAllocate)
{
    // Two gigabytes announced, the body limit off, a hundred bytes sent:
    // the memory sink grows with what arrives, from a modest start.
    Fixture f("HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\n" + std::string(100, 'z'));
    // -1 switches the bound off; the default of 32 MiB would refuse 2,000,000,000 bytes before
    // reading any.
    f.stream.bodyLimit = -1;
    EXPECT_EQ(f.Exchange(), kHttpDownloadInterrupted);
    EXPECT_EQ(100, f.sink.GetSize());
    EXPECT_LE(f.sink.GetBufferSize(), 1024 * 1024);

    // A body that does come in full grows the sink as it arrives.
    const std::string body(300000, 'y');
    // 300,000 bytes go into a sink created with 256, so it has to grow and keep what it already
    // holds.
    Fixture whole("HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n" + body, 1000, kHttpIoTimedOut);
    whole.stream.bodyLimit = -1;
    ASSERT_EQ(whole.Exchange(), kHttpSuccess);
    EXPECT_EQ(Content(whole.sink), body);
}

TEST(HttpBody, BoundedInMemory)
{
    // Announced beyond the bound: refused before anything is read.
    Fixture announced("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n" + std::string(2000, 'a'));
    announced.stream.bodyLimit = 1000;
    ASSERT_EQ(announced.Header(), kHttpSuccess);
    const int32_t receives = announced.transport.receives;
    EXPECT_EQ(announced.Body(), kHttpDiskFull);
    // An unchanged count proves that the refusal came from the announced number alone.
    EXPECT_EQ(announced.transport.receives, receives);
    EXPECT_EQ(announced.sink.GetSize(), 0);

    // Until close or chunked: stops at the bound.
    Fixture endless("HTTP/1.1 200 OK\r\n\r\n" + std::string(5000, 'e'), 100);
    endless.stream.bodyLimit = 1000;
    EXPECT_EQ(endless.Exchange(), kHttpDiskFull);
    EXPECT_LE(endless.sink.GetSize(), 1000);
    std::string chunks;
    // 64 is hex for 100, so twenty chunks make 2,000 bytes; no single chunk passes the bound, and
    // the running total has to be checked.
    for (int i = 0; i < 20; ++i) chunks += "64\r\n" + std::string(100, 'k') + "\r\n";
    Fixture chunked("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n");
    chunked.stream.bodyLimit = 1000;
    EXPECT_EQ(chunked.Exchange(), kHttpDiskFull);
    EXPECT_LE(chunked.sink.GetSize(), 1000);

    // Exactly at the bound passes; a dropped body has no bound.
    Fixture exact("HTTP/1.1 200 OK\r\n\r\n" + std::string(1000, 'x'), 100);
    exact.stream.bodyLimit = 1000;
    EXPECT_EQ(exact.Exchange(), kHttpSuccess);
    Fixture dropped("HTTP/1.1 200 OK\r\n\r\n" + std::string(5000, 'x'), 100);
    dropped.stream.bodyLimit = 1000;
    ASSERT_EQ(dropped.Header(), kHttpSuccess);
    EXPECT_EQ(dropped.stream.ReadBody(nullptr), kHttpSuccess);
    EXPECT_EQ(dropped.stream.bytesReceived, 5000);
    EXPECT_EQ(TQHttpStream::kDefaultBodyLimit, 32ll * 1024 * 1024);
}

// A sink that refuses writes.
class FullFile : public TQMemoryFile {
public:
    bool Write(const void*, int32_t, int32_t) override { return false; }
};

TEST(HttpBody, SinkThatRefusesBytes)
{
    // Built by hand because Fixture owns a plain TQMemoryFile. A Write that returns false ends the
    // body with kHttpDiskFull, the status the body bound gives too.
    ScriptedTransport transport;
    transport.Script("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc");
    TQHttpStream stream(&transport);
    FullFile full;
    full.Create(16, false);
    ASSERT_EQ(stream.ReadResponseHeader(), kHttpSuccess);
    EXPECT_EQ(stream.ReadBody(&full), kHttpDiskFull);
}

TEST(HttpBody, RateLimitSleepsBetweenBlocks)
{
    // 10 bytes per millisecond with a clock that stands still: each
    // 1,024-byte block waits (1024 - 0 - 1) / 10 = 102 ms.
    Fixture f("HTTP/1.1 200 OK\r\nContent-Length: 3072\r\n\r\n" + std::string(3072, 'r'), 1024);
    f.stream.rateLimit = 10;
    ASSERT_EQ(f.Header(), kHttpSuccess);
    ASSERT_EQ(f.Body(), kHttpSuccess);
    ASSERT_FALSE(f.transport.pauses.empty());
    // Blocks may be shorter, as the header can share a piece with the body, hence at most. Three
    // full blocks make 3 * 102 = 306 ms, inside the range checked below.
    for (int32_t p : f.transport.pauses) EXPECT_LE(p, 102);
    int32_t total = 0;
    for (int32_t p : f.transport.pauses) total += p;
    EXPECT_GE(total, 290);  // about 3072 / 10 ms in all
    EXPECT_LE(total, 310);

    Fixture unlimited("HTTP/1.1 200 OK\r\nContent-Length: 3072\r\n\r\n" + std::string(3072, 'r'), 1024);
    ASSERT_EQ(unlimited.Exchange(), kHttpSuccess);
    EXPECT_TRUE(unlimited.transport.pauses.empty());
}

TEST(HttpSend, DataInBlocksAndTheSourceWhole)
{
    ScriptedTransport transport;
    TQHttpStream stream(&transport);
    const std::string data(2500, 'd');
    EXPECT_EQ(stream.SendData(data.data(), static_cast<int32_t>(data.size())), 0);
    EXPECT_EQ(transport.sent, data);
    EXPECT_EQ(transport.sendSizes, (std::vector<int32_t>{1024, 1024, 452}));
    EXPECT_EQ(stream.bytesSent, 2500);

    TQMemoryFile source;
    source.Create(64, false);
    source.WriteBytes(data.data(), static_cast<int32_t>(data.size()));
    transport.sent.clear();
    // The source has just been written to its end, so sending everything means that SendSource
    // starts from the beginning by itself.
    EXPECT_EQ(stream.SendSource(&source, 2500), 0);
    EXPECT_EQ(transport.sent, data);
    // A source that delivers other than the Content-Length already sent.
    EXPECT_EQ(stream.SendSource(&source, 2499), kHttpIoFailed);
    // The source holds 2,500 bytes: announcing 2,499 is one too few, 2,501 one too many, and both
    // fail, since the receiver relies on the announced number.
    EXPECT_EQ(stream.SendSource(&source, 2501), kHttpIoFailed);
    EXPECT_EQ(stream.SendSource(nullptr, 0), kHttpIoFailed);

    transport.quit = true;
    EXPECT_EQ(stream.SendData(data.data(), 10), kHttpIoQuit);
    transport.quit = false;
    transport.sendFailure = kHttpIoTimedOut;
    // Set to what has been sent so far, so the very next block fails.
    transport.sendFailureAfter = transport.sent.size();
    EXPECT_EQ(stream.SendData(data.data(), 10), kHttpIoTimedOut);
}

} // namespace
