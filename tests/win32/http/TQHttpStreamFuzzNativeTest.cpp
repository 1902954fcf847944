// Seeded random damage to valid responses (header blocks, chunked and
// sized bodies, trailers), handed to the stream in random pieces: every
// exchange ends with a status from the known set, the sink never receives
// more than the body bound, the response fields stay terminated, and
// nothing reads or writes outside its buffers (the native build runs this
// under AddressSanitizer). URLs and dates get the same treatment.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "tests/win32/http/HttpTestSupport.h"
#include "win32/http/TQHttp.h"
#include "win32/http/TQHttpStream.h"

using namespace httptest;

namespace {

// Feeds damaged text to the response, URL and date parsers and checks what must hold whatever the
// input. Mutate edits a seed, a ScriptedTransport hands the result to a TQHttpStream in pieces of
// random size and then ends the connection in one of five ways, and KnownStatus judges the outcome
// of header and body. Each test draws from one generator with a fixed seed, so a failing round
// comes back when the whole test runs again in the same build; an added draw changes the rounds
// after it.
const char* const kSeeds[] = {
    "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nETag: \"abc\"\r\n\r\nhello",
    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n10\r\n0123456789abcdef\r\n0\r\nT: 1\r\n\r\n",
    "HTTP/1.0 200 OK\r\nLast-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\nuntil the end",
    "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 401 No\r\nWWW-Authenticate: Basic realm=\"r\"\r\nContent-Length: 0\r\n\r\n",
    "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/next\r\nConnection: close\r\nContent-Range: bytes 1-2/3\r\n\r\n",
};

const char* const kTokens[] = {"\r\n", "\r", "\n", ":", " ", "\"", "\\", ";", "=", ",", "0", "F", "-1",
                               "99999999999999999999", "chunked", "Content-Length", "Transfer-Encoding",
                               "HTTP/1.1 ", "100", "Basic", "W/", "\r\n\r\n"};

// Applies one to five edits, each to the result of the one before; the string may become empty on
// the way, which the later edits have to bear.
std::string Mutate(const std::string& base, std::mt19937& random)
{
    std::string s = base;
    const int edits = 1 + static_cast<int>(random() % 5);
    for (int e = 0; e < edits; ++e) {
        // Ranges up to and including the size, where insert appends, erase removes nothing and
        // resize keeps the whole; overwriting a byte needs the extra check.
        const size_t at = s.empty() ? 0 : random() % (s.size() + 1);
        switch (random() % 6) {
        case 0:
            if (!s.empty() && at < s.size()) s[at] = static_cast<char>(random());
            break;
        case 1:
            s.insert(at, kTokens[random() % (sizeof kTokens / sizeof kTokens[0])]);
            break;
        case 2:
            s.erase(at, random() % 8);
            break;
        case 3:
            // Up to 1,500 letters, enough to outgrow the stream's 1,024-byte line buffer.
            s.insert(at, std::string(1 + random() % 1500, static_cast<char>('a' + random() % 26)));
            break;
        case 4:
            s.resize(at);
            break;
        default: {
            // Repeat a slice (header lines, chunks).
            const size_t from = s.empty() ? 0 : random() % s.size();
            const size_t n = random() % 64;
            // substr clips n at the end and returns a copy, so s can be inserted into itself.
            s.insert(at, s.substr(from, n));
            break;
        }
        }
    }
    return s;
}

// Formats every log line (so that the log calls run under the sanitizers
// too) and keeps nothing.
class LogDiscard {
public:
    LogDiscard() { SetLogObserver(Count, this); }
    ~LogDiscard() { SetLogObserver(nullptr, nullptr); }
    int64_t bytes = 0;

private:
    static void Count(const char* message, void* context)
    {
        // strlen reads to the terminator, so a message without one shows up under the sanitizer.
        static_cast<LogDiscard*>(context)->bytes += static_cast<int64_t>(strlen(message));
    }
};

// The statuses an exchange may end with here; a new one the stream returns fails the tests until
// it is listed.
bool KnownStatus(int32_t s)
{
    switch (s) {
    case kHttpSuccess:
    case kHttpBadHeader:
    case kHttpUnexpectedResponse:
    case kHttpUnsupportedHeader:
    case kHttpBodyReceiveFailed:
    case kHttpBadChunkSize:
    case kHttpBrokenChunk:
    case kHttpDiskFull:
    case kHttpBodyTooLong:
    case kHttpDownloadInterrupted:
    case kHttpTimedOut:
    case kHttpAborted:
        return true;
    default:
        return false;
    }
}

TEST(HttpStreamFuzz, DamagedResponsesEndCleanly)
{
    std::mt19937 random(20240531u);
    const int32_t ends[] = {kHttpIoClosed, kHttpIoTimedOut, kHttpIoFailed, kHttpIoDropped, kHttpIoQuit};
    LogDiscard log;
    for (int round = 0; round < 6000; ++round) {
        // The 5 is the number of kSeeds; a seed added there is reached only when this changes too.
        const std::string input = Mutate(kSeeds[round % 5], random);
        ScriptedTransport transport;
        transport.Script(input, 1 + random() % 1100, ends[random() % 5]);
        TQHttpStream stream(&transport);
        stream.bodyLimit = static_cast<int64_t>(random() % 4096);
        TQMemoryFile sink;
        sink.Create(64, false);
        int32_t status = stream.ReadResponseHeader();
        ASSERT_TRUE(KnownStatus(status)) << status << " in round " << round;
        // One round in four, on average, drops the body through a null sink.
        if (!HttpFailed(status)) status = stream.ReadBody(random() % 4 ? &sink : nullptr);
        ASSERT_TRUE(KnownStatus(status)) << status << " in round " << round;
        ASSERT_LE(sink.GetSize(), stream.bodyLimit) << round;
        ASSERT_GE(stream.response.contentLength, -1);
        ASSERT_LT(strlen(stream.response.entityTag), sizeof stream.response.entityTag);
        ASSERT_LT(strlen(stream.response.location), sizeof stream.response.location);
        // Pieces hold at least one byte, so input.size() receives can deliver all of it; the 16
        // more allow for asking at the end, and a loop without progress exceeds them.
        ASSERT_LE(transport.receives, static_cast<int32_t>(input.size()) + 16) << round;
    }
}

TEST(HttpStreamFuzz, UrlsAndDates)
{
    std::mt19937 random(7u);
    LogDiscard log;
    const char* const urls[] = {"http://127.0.0.1:80/a/b?c#d", "//h/p", "rel/x?y", "/abs", "?q"};
    const char* const dates[] = {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                                 "Sun Nov  6 08:49:37 1994"};
    for (int round = 0; round < 4000; ++round) {
        const std::string url = Mutate(urls[round % 5], random);
        TQString host("127.0.0.1");
        TQString path("/base/page");
        ResolveLocation(url.c_str(), &host, &path);
        ASSERT_FALSE(host.IsEmpty());
        char name[260];
        int32_t port = 0;
        // ParseHostText gets host.data without a length, so the terminator has to be there first.
        host.NullTerminate();
        if (ParseHostText(host.data, name, sizeof name, &port)) {
            ASSERT_GE(port, 1);
            ASSERT_LE(port, 65535);
        }
        const std::string date = Mutate(dates[round % 3], random);
        const int64_t t = ParseHttpDate(date.data(), static_cast<int32_t>(date.size()));
        ASSERT_GE(t, -1);
        char text[40];
        // -1 marks a refused date; one that was accepted must also format within 40 bytes.
        if (t >= 0) {
            ASSERT_TRUE(FormatHttpDate(t, text, sizeof text));
        }
    }
}

} // namespace
