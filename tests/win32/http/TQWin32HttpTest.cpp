// Tests of the HTTP connection against the scripted loopback server:
// connect, GET, POST and PUT; 401 and the retry with credentials (kept out
// of the log); Content-Length 0, bodies until close, chunked bodies with
// extensions, long lines, HTTP/1.0 closing, 100 Continue, boundaries;
// servers that close at once or stop answering; quit while a command
// waits; bodies into a local file and the 206 append rule.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/io/TQWin32File.h"
#include "core/text/TQStringUtil.h"
#include "tests/support/TestSupport.h"
#include "tests/win32/http/HttpLoopbackTestWin32.h"
#include "tests/win32/http/HttpTestSupport.h"

using namespace httptest;

namespace {

// The length header matches the five bytes of "hello", so a client can tell where the body ends
// without the server closing the connection.
const char kOk5[] = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";

// Searches with the leading line break, so neither the request line nor the tail of a longer
// header name can match. The name must match in case and be followed by exactly one space. A
// missing header and an empty one both give an empty string, which the checks for absent headers
// rely on.
std::string HeaderValue(const std::string& request, const std::string& name)
{
    const size_t at = request.find("\r\n" + name + ": ");
    if (at == std::string::npos) return std::string();
    // The 4 covers the line break before the name and the ": " after it. For "Host" the value
    // starts 4 + 4 = 8 characters after the match.
    const size_t start = at + 4 + name.size();
    return request.substr(start, request.find("\r\n", start) - start);
}

using HttpConnection = HttpLoopbackTest;

TEST_F(HttpConnection, ConnectsAndRefusedPortsAreNamed)
{
    // The server holds its answer until the busy check is done (at most
    // five seconds), so a fast answer cannot make the client idle first.
    std::atomic<bool> busyChecked{false};
    // The script holds a reference to busyChecked, so the flag is declared before the server:
    // locals are destroyed in reverse order and the flag outlives it.
    LoopbackServer server(
        [&busyChecked](int32_t, const std::string&) {
            // The wait is bounded at 1000 rounds of 5 ms, so a failed assertion below that never
            // sets the flag cannot hold the script forever.
            for (int32_t i = 0; i < 1000 && !busyChecked.load(); ++i) Sleep(5);
            return Answer(kOk5);
        },
        1);
    ASSERT_TRUE(server.IsListening());
    TQWin32Http http;
    EXPECT_EQ(OpenAndConnect(http, server.HostText()), kHttpSuccess);
    EXPECT_EQ(http.context->connectionState, kHttpSuccess);
    // A second set-up while idle is accepted; while busy the answer is 1.
    TQMemoryFile sink;
    sink.Create(64, false);
    // A request reports in two steps: this return value says only that the command was accepted,
    // and the outcome of the exchange comes from Finish.
    ASSERT_EQ(http.RequestGet(&sink, "/"), kHttpSuccess);
    EXPECT_EQ(http.RequestGet(&sink, "/"), kHttpBusy);
    // Must come before Finish, because the script holds back the answer until it sees the flag or
    // runs out of rounds.
    busyChecked = true;
    EXPECT_EQ(Finish(http), kHttpSuccess);
    http.Close();

    TQWin32Http refused;
    EXPECT_EQ(OpenAndConnect(refused, "127.0.0.1:" + std::to_string(UnusedLoopbackPort())), kHttpConnectionRefused);
    // Without a connection a request ends with "not connected".
    ASSERT_EQ(refused.RequestGet(&sink, "/"), kHttpSuccess);
    // The request was accepted although the connect had failed, so the missing connection shows
    // only in the final status.
    EXPECT_EQ(Finish(refused), kHttpNotConnected);

    TQWin32Http bad;
    ASSERT_TRUE(bad.Open());
    // 99999 is above 65535, the highest TCP port. It is refused by the call itself with the same
    // status as an empty host, before there is anything to wait for.
    EXPECT_EQ(bad.RequestConnect("127.0.0.1:99999", true, 1000), kHttpHostNotFound);
    EXPECT_EQ(bad.RequestConnect("", true, 1000), kHttpHostNotFound);
}

TEST_F(HttpConnection, GetPostAndPut)
{
    LoopbackServer server(
        [](int32_t index, const std::string&) {
            // The index counts requests from 0, so each of the three commands below gets its own
            // kind of answer: a body of five bytes, one of two bytes, and none.
            if (index == 0) return Answer(kOk5);
            if (index == 1) return Answer("HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok");
            return Answer("HTTP/1.1 204 No Content\r\n\r\n");
        },
        3);
    TQWin32Http http;
    ASSERT_EQ(OpenAndConnect(http, server.HostText()), kHttpSuccess);
    TQMemoryFile sink;
    sink.Create(64, false);
    ASSERT_EQ(http.RequestGet(&sink, "/get?x=1"), kHttpSuccess);
    EXPECT_EQ(Finish(http), kHttpSuccess);
    EXPECT_EQ(Content(sink), "hello");

    TQMemoryFile form;
    form.Create(64, false);
    // The multipart text is written by hand with the boundary "B" that is also passed to
    // RequestPost. The client only names the boundary in the header and sends these bytes as they
    // are.
    const std::string body = "--B\r\nfield\r\n--B--\r\n";
    form.WriteBytes(body.data(), static_cast<int32_t>(body.size()));
    TQMemoryFile answer;
    answer.Create(64, false);
    // Content type 3 is the multipart form, the one that takes a boundary; the header check
    // further down shows the result.
    ASSERT_EQ(http.RequestPost(&answer, "/post", &form, 3, "B"), kHttpSuccess);
    EXPECT_EQ(Finish(http), kHttpSuccess);
    EXPECT_EQ(Content(answer), "ok");
    // The counter covers the body alone and not the header block: 5 + 7 + 7 = 19 bytes for the
    // three lines of the form.
    EXPECT_EQ(http.context->stream.bytesSent, static_cast<int64_t>(body.size()));

    TQMemoryFile upload;
    upload.Create(64, false);
    upload.WriteBytes("12345", 5);
    ASSERT_EQ(http.RequestPut(nullptr, "/put", &upload), kHttpSuccess);
    // A 204 carries no body, and the client reports that with a status of its own instead of plain
    // success.
    EXPECT_EQ(Finish(http), kHttpNoBody);

    // Taken after the last Finish, when all three exchanges are over, so the list is complete and
    // in the order of the commands.
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")), "GET /get?x=1 HTTP/1.1");
    EXPECT_EQ(HeaderValue(requests[0], "User-Agent"), "TQHttp/0.0");
    EXPECT_EQ(HeaderValue(requests[0], "Host"), server.HostText());
    EXPECT_EQ(HeaderValue(requests[1], "Content-Type"), "multipart/form-data; boundary=B");
    EXPECT_EQ(HeaderValue(requests[1], "Content-Length"), std::to_string(body.size()));
    // The first blank line ends the headers, and the 4 skips its two line breaks. Everything after
    // it must equal the form byte for byte.
    EXPECT_EQ(requests[1].substr(requests[1].find("\r\n\r\n") + 4), body);
    EXPECT_EQ(HeaderValue(requests[2], "Content-Type"), "application/octet-stream");
    EXPECT_EQ(requests[2].substr(requests[2].find("\r\n\r\n") + 4), "12345");
    // Keep-alive: all three went over one connection.
    EXPECT_EQ(server.Connections(), 1);
}

TEST_F(HttpConnection, SetUpChecks)
{
    // This object is opened but never connected. The refusals below therefore come from checks
    // made while the command is set up, and each call returns its own status with no Finish.
    TQWin32Http http;
    ASSERT_TRUE(http.Open());
    TQMemoryFile source;
    source.Create(64, false);
    TQMemoryFile reading;
    // A memory file attached to existing bytes is refused as the target of an answer, for GET and
    // POST alike, while the null target used below is accepted.
    reading.Attach("abc", 0, 3);
    // The two paths sit on either side of the limit: 260 characters are refused, and 259, counting
    // the slash, are sent further down.
    const std::string path260(260, 'p');
    const std::string path259 = "/" + std::string(258, 'p');
    EXPECT_EQ(http.RequestGet(&reading, "/"), kHttpBadFile);
    EXPECT_EQ(http.RequestGet(nullptr, path260.c_str()), kHttpUriTooLong);
    TQWin32HttpGetOptions longTag;
    longTag.conditional = true;
    // The tag has 34 characters, which is already too long. It is given together with the
    // conditional flag, as part of a conditional GET.
    longTag.sendTag = "0123456789012345678901234567890123";
    EXPECT_EQ(http.RequestGet(nullptr, "/", &longTag), kHttpETagTooLong);
    TQWin32HttpGetOptions longFile;
    const std::string file260(260, 'f');
    longFile.localPath = file260.c_str();
    EXPECT_EQ(http.RequestGet(nullptr, "/", &longFile), kHttpFileNameTooLong);
    EXPECT_EQ(http.RequestPost(nullptr, "/", nullptr, 0, nullptr), kHttpBadFile);
    EXPECT_EQ(http.RequestPost(&reading, "/", &source, 0, nullptr), kHttpBadFile);
    EXPECT_EQ(http.RequestPost(nullptr, path260.c_str(), &source, 0, nullptr), kHttpUriTooLong);
    // 4 lies outside the content types the client knows; 0 and 3 are accepted elsewhere in these
    // tests.
    EXPECT_EQ(http.RequestPost(nullptr, "/", &source, 4, nullptr), kHttpBadContentType);
    // A 64-character boundary is refused, one of 63 accepted (below); an
    // empty one or one that would break the header too.
    const std::string boundary64(64, 'b');
    EXPECT_EQ(http.RequestPost(nullptr, "/", &source, 3, boundary64.c_str()), kHttpBadBoundary);
    EXPECT_EQ(http.RequestPost(nullptr, "/", &source, 3, ""), kHttpBadBoundary);
    EXPECT_EQ(http.RequestPost(nullptr, "/", &source, 3, "a\r\nb"), kHttpBadBoundary);
    EXPECT_EQ(http.RequestPut(nullptr, "/", nullptr), kHttpBadFile);
    EXPECT_EQ(http.RequestPut(nullptr, path260.c_str(), &source), kHttpUriTooLong);
    const std::string long64(64, 'u');
    EXPECT_EQ(http.SetCredentials(long64.c_str(), "p", 1), kHttpUserNameTooLong);
    EXPECT_EQ(http.SetCredentials("u", long64.c_str(), 1), kHttpPasswordTooLong);
    // Dropping one character leaves 63, the longest user name and password accepted, against 64 in
    // the two refusals above.
    EXPECT_EQ(http.SetCredentials(long64.substr(1).c_str(), long64.substr(1).c_str(), 1), kHttpSuccess);

    // The 63-character boundary and the longest path go out as given.
    LoopbackServer server([](int32_t, const std::string&) { return Answer(kOk5); }, 2);
    TQWin32Http sender;
    ASSERT_EQ(OpenAndConnect(sender, server.HostText()), kHttpSuccess);
    const std::string boundary63(63, 'c');
    // The source holds no bytes, so this also shows that a POST with an empty body is accepted and
    // completes.
    ASSERT_EQ(sender.RequestPost(nullptr, "/", &source, 3, boundary63.c_str()), kHttpSuccess);
    EXPECT_EQ(Finish(sender), kHttpSuccess);
    ASSERT_EQ(sender.RequestGet(nullptr, path259.c_str()), kHttpSuccess);
    EXPECT_EQ(Finish(sender), kHttpSuccess);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(HeaderValue(requests[0], "Content-Type"), "multipart/form-data; boundary=" + boundary63);
    // The search starts at 4 to step over the space after "GET" and stops at the one before the
    // version, which leaves the method and the whole path.
    EXPECT_EQ(requests[1].substr(0, requests[1].find(' ', 4)), "GET " + path259);
}

TEST_F(HttpConnection, AuthenticationRetriesWithCredentialsKeptOutOfTheLog)
{
    const std::string good = "Basic dXNlcjpzZWNyZXQ=";  // user:secret
    // Anything but the exact expected header gets a 401 with a challenge. The value is captured by
    // copy, so each server of the loop can use the same script.
    auto script = [good](int32_t, const std::string& request) {
        if (HeaderValue(request, "Authorization") == good) return Answer(kOk5);
        return Answer("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"test\"\r\n"
                      "Content-Length: 4\r\n\r\ndeny");
    };
    struct Case {
        int32_t retries;
        const char* password;
        int32_t status;
        size_t requests;
    };
    // The first request goes out without credentials and costs one round. With 2 retries the right
    // password succeeds on the first retry, 1 + 1 = 2 requests, while the wrong one uses up both,
    // 1 + 2 = 3.
    const Case cases[] = {
        {0, "secret", kHttpAuthenticationRequired, 1},  // no retries: 30 at once
        {2, "secret", kHttpSuccess, 2},
        {2, "wrong", kHttpAuthenticationRequired, 3},   // n retries: at most n + 1 requests
    };
    for (const Case& c : cases) {
        LoopbackServer server(script, 4);
        // A fresh capture for each case, started before the client exists, so the search below
        // covers the log of the connect as well as the request.
        WorkerLogCapture log;
        TQWin32Http http;
        ASSERT_EQ(OpenAndConnect(http, server.HostText()), kHttpSuccess);
        ASSERT_EQ(http.SetCredentials("user", c.password, c.retries), kHttpSuccess);
        TQMemoryFile sink;
        sink.Create(64, false);
        ASSERT_EQ(http.RequestGet(&sink, "/private"), kHttpSuccess);
        EXPECT_EQ(Finish(http), c.status) << c.retries << c.password;
        const std::vector<std::string> requests = server.Requests();
        EXPECT_EQ(requests.size(), c.requests) << c.retries << c.password;
        // Even with credentials set, the first request must not carry them; they are sent only
        // once the server has asked.
        EXPECT_EQ(HeaderValue(requests[0], "Authorization"), "");
        if (requests.size() > 1) {
            EXPECT_NE(HeaderValue(requests[1], "Authorization"), "");
        }
        // The log shows the request with the credentials masked, never them.
        const std::string text = log.Text();
        EXPECT_EQ(text.find(c.password), std::string::npos);
        // These are the first six Base64 characters of the user name followed by a colon. They do
        // not depend on the password, so one search finds a leaked header in the right and the
        // wrong case alike.
        EXPECT_EQ(text.find("dXNlcj"), std::string::npos);
        // With no retries nothing is sent with credentials, so there is no masked line to look
        // for.
        if (c.requests > 1) {
            EXPECT_NE(text.find("Authorization: Basic ********"), std::string::npos);
        }
        // The password lives for one command.
        for (char ch : http.context->password) EXPECT_EQ(ch, 0);
    }
}

TEST_F(HttpConnection, BodyForms)
{
    // One row is one scripted answer. The pieces are sent one after another, close tells whether
    // the server then hangs up, and body is what must have reached the sink.
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        bool close;
        int32_t status;
        const char* body;
    };
    // About 3000 characters in one header line. The row that uses it still expects the
    // Content-Length after it to be honoured, whereas an overlong status line is an error.
    const std::string longLine = "X-Long: " + std::string(3000, 'l') + "\r\n";
    // The "chunked" row breaks off right after the size line "4", so the data of that chunk
    // arrives in the next piece; 4 + 5 bytes give the nine of "wikipedia". In "cut short" 4 of 10
    // announced bytes arrive and stay in the sink. "Not modified" announces 100 bytes but sends
    // none: a 304 has no body, so the client must not wait for one.
    const Case cases[] = {
        {"length 0", {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}, false, kHttpSuccess, ""},
        {"until close", {"HTTP/1.1 200 OK\r\n\r\nall of ", "it"}, true, kHttpSuccess, "all of it"},
        {"chunked", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n", "wiki\r\n5\r\npedia\r\n0\r\n\r\n"},
         false, kHttpSuccess, "wikipedia"},
        {"chunk extension", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;name=v\r\nwiki\r\n0\r\n\r\n"},
         false, kHttpBadChunkSize, ""},
        {"long header line", {"HTTP/1.1 200 OK\r\n" + longLine + "Content-Length: 2\r\n\r\nok"}, false, kHttpSuccess,
         "ok"},
        {"long status line", {"HTTP/1.1 200 " + std::string(1200, 's') + "\r\n\r\n"}, true, kHttpBadHeader, ""},
        {"encoded", {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 2\r\n\r\nzz"}, false,
         kHttpUnsupportedHeader, ""},
        {"cut short", {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf"}, true, kHttpDownloadInterrupted, "half"},
        {"not found", {"HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nnop"}, false, kHttpResourceNotFound, ""},
        {"server error", {"HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n"}, false, kHttpServerError, ""},
        {"redirect without location", {"HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n"}, false,
         kHttpUnexpectedResponse, ""},
        {"not modified", {"HTTP/1.1 304 Not Modified\r\nContent-Length: 100\r\n\r\n"}, false, kHttpNotModified, ""},
    };
    for (const Case& c : cases) {
        LoopbackServer server(
            [&c](int32_t, const std::string&) {
                Reply r;
                r.pieces = c.pieces;
                // The pause makes it likely that the pieces reach the client in separate reads, so
                // the parser has to carry its state across them.
                r.pauseMs = 20;
                r.close = c.close;
                return r;
            },
            1);
        TQWin32Http http;
        ASSERT_EQ(OpenAndConnect(http, server.HostText()), kHttpSuccess) << c.name;
        TQMemoryFile sink;
        sink.Create(64, false);
        ASSERT_EQ(http.RequestGet(&sink, "/"), kHttpSuccess);
        EXPECT_EQ(Finish(http), c.status) << c.name;
        // Failed rows with an empty body column leave the sink unchecked. "Cut short" is checked
        // although it fails, because the bytes received before the break must be kept.
        if (!HttpFailed(c.status) || std::string(c.body) != "") {
            EXPECT_EQ(Content(sink), c.body) << c.name;
        }
    }
}

TEST_F(HttpConnection, ClosingServersAndVersionOneZero)
{
    // HTTP/1.0 closes the connection after the response even with keep
    // alive on: the next request reconnects.
    LoopbackServer server(
        [](int32_t index, const std::string&) {
            // The index runs on across connections: the request after the reconnect has index 1,
            // so the two answers can be told apart.
            if (index == 0) return Answer("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nfirst");
            return Answer("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecond");
        },
        2);
    TQWin32Http http;
    ASSERT_EQ(OpenAndConnect(http, server.HostText(), true), kHttpSuccess);
    TQMemoryFile sink;
    sink.Create(64, false);
    ASSERT_EQ(http.RequestGet(&sink, "/1"), kHttpSuccess);
    EXPECT_EQ(Finish(http), kHttpSuccess);
    // Checked before the next request, since that one opens a new connection.
    EXPECT_TRUE(http.context->socketClosed);
    // Empties the sink so that the five bytes of "first" cannot take part in the comparison with
    // "second".
    sink.SetSize(0);
    ASSERT_EQ(http.RequestGet(&sink, "/2"), kHttpSuccess);
    EXPECT_EQ(Finish(http), kHttpSuccess);
    EXPECT_EQ(Content(sink), "second");
    EXPECT_EQ(server.Connections(), 2);

    // Keep alive off closes after every response, "Connection: close" too.
    LoopbackServer closer(
        [](int32_t, const std::string&) {
            return Answer("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok");
        },
        1);
    TQWin32Http once;
    // Keep alive is requested here, so it is the server's "Connection: close" that makes the
    // client close.
    ASSERT_EQ(OpenAndConnect(once, closer.HostText(), true), kHttpSuccess);
    // Without a sink the two body bytes go nowhere, and the command still counts as a success.
    ASSERT_EQ(once.RequestGet(nullptr, "/"), kHttpSuccess);
    EXPECT_EQ(Finish(once), kHttpSuccess);
    EXPECT_TRUE(once.context->socketClosed);
}

TEST_F(HttpConnection, ServerThatClosesAtOnceIsRetriedABoundedNumberOfTimes)
{
    // Reads the request, answers nothing, closes: every attempt meets the
    // same, and the client gives up after its reconnects.
    LoopbackServer reader(
        [](int32_t, const std::string&) {
            Reply r;
            // The reply has no pieces, so the client finds the connection closed where it expects
            // a status line. That is why the final status is a bad header and not a failed
            // receive.
            r.drop = true;
            return r;
        },
        10);
    WorkerLogCapture log;
    TQWin32Http http;
    ASSERT_EQ(OpenAndConnect(http, reader.HostText()), kHttpSuccess);
    ASSERT_EQ(http.RequestGet(nullptr, "/"), kHttpSuccess);
    EXPECT_EQ(Finish(http), kHttpBadHeader);
    // One connection from OpenAndConnect plus the full number of reconnects; the exact count shows
    // that the client neither gives up early nor goes on.
    EXPECT_EQ(reader.Connections(), 1 + TQWin32HttpContext::kMaxReconnects);
    EXPECT_TRUE(log.Contains("[TQWin32Http]再接続"));

    // Closes before reading anything.
    LoopbackServer dropper([](int32_t, const std::string&) { return Answer(kOk5); }, 10, 10000, true);
    TQWin32Http other;
    const int32_t connect = OpenAndConnect(other, dropper.HostText());
    // Whether the connect succeeds depends on how its timing falls against the server's close, so
    // a failed connect is accepted too.
    if (connect == kHttpSuccess) {
        ASSERT_EQ(other.RequestGet(nullptr, "/"), kHttpSuccess);
        const int32_t status = Finish(other);
        // The close can be noticed while sending, while reading the answer or while reconnecting,
        // and each of these has its own status.
        EXPECT_TRUE(status == kHttpBadHeader || status == kHttpSendFailed || status == kHttpConnectFailed ||
                    status == kHttpConnectionRefused)
            << status;
    }
    // Only an upper bound, because the number of attempts that get as far as the server varies
    // with the timing.
    EXPECT_LE(dropper.Connections(), 1 + TQWin32HttpContext::kMaxReconnects);
}

TEST_F(HttpConnection, TimeOutsAreTimeOuts)
{
    // No answer at all within the time-out: 34, not "receive failed", and
    // no reconnect.
    LoopbackServer silent(
        [](int32_t, const std::string&) {
            Reply r;
            // The stall is ten times the client's 300 ms, so only the client's own time-out can
            // end the command below the 2500 ms limit.
            r.stallMs = 3000;
            return r;
        },
        1, 5000);
    WorkerLogCapture log;
    TQWin32Http http;
    ASSERT_EQ(OpenAndConnect(http, silent.HostText(), true, 300), kHttpSuccess);
    // The difference of two tick counts is unsigned and stays right even if the counter wraps
    // between them.
    const DWORD started = GetTickCount();
    ASSERT_EQ(http.RequestGet(nullptr, "/"), kHttpSuccess);
    EXPECT_EQ(Finish(http), kHttpTimedOut);
    EXPECT_LT(GetTickCount() - started, 2500u);
    EXPECT_TRUE(log.Contains("[TQWin32Socket]受信がタイムアウト-"));
    // The socket logs time-outs and failed receives with different texts; finding the first
    // without the second shows which path was taken.
    EXPECT_FALSE(log.Contains("[TQWin32Socket]受信に失敗-"));
    // Unlike a connection closed by the server, a time-out does not lead to another attempt.
    EXPECT_EQ(silent.Connections(), 1);

    // A body of unknown length that stops coming: 34, not a success.
    LoopbackServer stalling(
        [](int32_t, const std::string&) {
            Reply r;
            // Without a length only the server's close marks the end of the body. The 2000 ms
            // pause leaves the connection open and silent, which must not be taken for that end.
            r.pieces = {"HTTP/1.1 200 OK\r\n\r\nsome", "never"};
            r.pauseMs = 2000;
            return r;
        },
        1, 5000);
    TQWin32Http body;
    ASSERT_EQ(OpenAndConnect(body, stalling.HostText(), true, 300), kHttpSuccess);
    TQMemoryFile sink;
    sink.Create(64, false);
    ASSERT_EQ(body.RequestGet(&sink, "/"), kHttpSuccess);
    EXPECT_EQ(Finish(body), kHttpTimedOut);
    // The bytes that came before the time-out remain in the sink, although the command failed.
    EXPECT_EQ(Content(sink), "some");
}

TEST_F(HttpConnection, CloseEndsAWaitingCommandPromptly)
{
    LoopbackServer silent(
        [](int32_t, const std::string&) {
            Reply r;
            // The server stays silent for far longer than the 1000 ms allowed below, so a Close
            // that waited for it would fail the test.
            r.stallMs = 4000;
            return r;
        },
        1, 6000);
    TQWin32Http http;
    // No time-out: only quit ends the wait.
    ASSERT_EQ(OpenAndConnect(http, silent.HostText(), true, 0), kHttpSuccess);
    ASSERT_EQ(http.RequestGet(nullptr, "/"), kHttpSuccess);
    // Gives the command time to get as far as waiting for the answer; the check that it is not
    // idle then shows it is still pending.
    Sleep(100);
    EXPECT_FALSE(http.IsIdle());
    const DWORD started = GetTickCount();
    http.Close();
    EXPECT_FALSE(http.IsOpen());
    EXPECT_TRUE(WaitForHttpConnections(1000));
    // The time covers Close and the wait for the connections together.
    EXPECT_LT(GetTickCount() - started, 1000u);
}

TEST_F(HttpConnection, ContinueBlocksBeforeTheAnswer)
{
    LoopbackServer server(
        [](int32_t index, const std::string&) {
            Reply r;
            if (index == 0) {
                // The interim answer comes alone, 30 ms before the real one, so the client has to
                // drop it and read a second header block for the same request.
                r.pieces = {"HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone"};
                r.pauseMs = 30;
            } else {
                std::string endless;
                // Twenty interim answers and never a final one: the client must stop with an
                // unexpected response instead of skipping them without limit.
                for (int i = 0; i < 20; ++i) endless += "HTTP/1.1 100 Continue\r\n\r\n";
                r.pieces = {endless};
                r.close = true;
            }
            return r;
        },
        2);
    TQWin32Http http;
    ASSERT_EQ(OpenAndConnect(http, server.HostText()), kHttpSuccess);
    TQMemoryFile form;
    form.Create(64, false);
    form.WriteBytes("a=1", 3);
    TQMemoryFile sink;
    sink.Create(64, false);
    ASSERT_EQ(http.RequestPost(&sink, "/form", &form, 0, nullptr), kHttpSuccess);
    EXPECT_EQ(Finish(http), kHttpSuccess);
    EXPECT_EQ(Content(sink), "done");
    // The same form is sent a second time without being refilled, on the client that has just
    // completed a request.
    ASSERT_EQ(http.RequestPost(&sink, "/form", &form, 0, nullptr), kHttpSuccess);
    EXPECT_EQ(Finish(http), kHttpUnexpectedResponse);
}

TEST_F(HttpConnection, BodyBeyondTheMemoryBound)
{
    LoopbackServer server(
        [](int32_t index, const std::string&) {
            // 5000 announced bytes exceed the limit of 1000, so the client can refuse on the
            // header alone, and the sink must stay empty.
            if (index == 0) return Answer("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + std::string(5000, 'a'));
            // No length is announced here, so the limit can only take effect while data arrives.
            // Up to 1000 bytes may already be in the sink by then.
            return Answer("HTTP/1.1 200 OK\r\n\r\n" + std::string(5000, 'b'), true);
        },
        2);
    TQWin32Http http;
    ASSERT_EQ(OpenAndConnect(http, server.HostText()), kHttpSuccess);
    // Set once and in force for both requests.
    ASSERT_TRUE(http.SetBodyLimit(1000));
    TQMemoryFile sink;
    sink.Create(64, false);
    ASSERT_EQ(http.RequestGet(&sink, "/announced"), kHttpSuccess);
    EXPECT_EQ(Finish(http), kHttpDiskFull);
    EXPECT_EQ(sink.GetSize(), 0);
    ASSERT_EQ(http.RequestGet(&sink, "/endless"), kHttpSuccess);
    EXPECT_EQ(Finish(http), kHttpDiskFull);
    EXPECT_LE(sink.GetSize(), 1000);
}

// Local files: a 206 continues the file only where it ends now.
class HttpLocalFile : public HttpLoopbackTest {
protected:
    void SetUp() override
    {
        folder = tqtest::TempFolder("http_local_file");
        path = folder + "\\target.bin";
    }
    // A failed ASSERT here only leaves this helper; the test goes on and fails at its next
    // comparison of the content.
    void Write(const std::string& bytes)
    {
        TQWin32File f;
        ASSERT_TRUE(f.Open(path.c_str(), kTQFileWrite, 0));
        ASSERT_TRUE(f.WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size())));
        ASSERT_TRUE(f.Close(false));
    }
    // A missing file gives a marker text, so it cannot be mistaken for an empty one.
    std::string Read()
    {
        TQWin32File f;
        if (!f.Open(path.c_str(), 0, 0)) return "<missing>";
        std::string s(static_cast<size_t>(f.GetSize()), 0);
        f.ReadBytes(&s[0], static_cast<int32_t>(s.size()));
        return s;
    }
    // Runs one download into the local file against a server of its own and returns the final
    // status, or -1 if the connect or the set-up failed, which then fails the caller's comparison.
    // A range is requested only for a positive rangeStart.
    int32_t Download(const std::string& answer, int64_t rangeStart, std::string* request = nullptr,
                     bool headFirst = false, const std::string& headAnswer = std::string())
    {
        LoopbackServer server(
            [&](int32_t index, const std::string&) {
                // With headFirst the first request is the HEAD and gets headAnswer; the GET that
                // follows gets the real answer.
                return Answer(headFirst && index == 0 ? headAnswer : answer);
            },
            headFirst ? 2 : 1);
        TQWin32Http http;
        if (OpenAndConnect(http, server.HostText()) != kHttpSuccess) return -1;
        TQWin32HttpGetOptions options;
        options.localPath = path.c_str();
        options.headFirst = headFirst;
        options.conditional = rangeStart > 0;
        options.rangeStart = rangeStart;
        if (http.RequestGet(nullptr, "/file", &options) != kHttpSuccess) return -1;
        const int32_t status = Finish(http);
        const std::vector<std::string> requests = server.Requests();
        // The last request is the GET in both modes, so callers can look at its Range header.
        if (request && !requests.empty()) *request = requests.back();
        return status;
    }
    std::string folder;
    std::string path;
};

TEST_F(HttpLocalFile, PartialAnswersAppendOnlyAtTheFileEnd)
{
    Write("0123456789");
    std::string request;
    // The file holds 10 bytes, the request starts at 10 and the answer covers 10 to 14, so the
    // five bytes are appended and the file ends at 15.
    EXPECT_EQ(Download("HTTP/1.1 206 Partial\r\nContent-Range: bytes 10-14/15\r\nContent-Length: 5\r\n\r\nabcde", 10,
                       &request),
              kHttpSuccess);
    EXPECT_EQ(HeaderValue(request, "Range"), "bytes=10-");
    EXPECT_EQ(Read(), "0123456789abcde");

    // A range from elsewhere would leave a seam: refused, the file stays.
    EXPECT_EQ(Download("HTTP/1.1 206 Partial\r\nContent-Range: bytes 5-9/15\r\nContent-Length: 5\r\n\r\nvwxyz", 15),
              kHttpCannotResume);
    EXPECT_EQ(Read(), "0123456789abcde");
    // A 206 that does not say where its bytes belong is refused like one from the wrong place.
    EXPECT_EQ(Download("HTTP/1.1 206 Partial\r\nContent-Length: 5\r\n\r\nvwxyz", 15), kHttpCannotResume);
    EXPECT_EQ(Read(), "0123456789abcde");

    // A range from the start, or a whole answer, writes the file anew.
    EXPECT_EQ(Download("HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-2/3\r\nContent-Length: 3\r\n\r\nnew", 15),
              kHttpSuccess);
    EXPECT_EQ(Read(), "new");
    // The request asks to continue at 3, the end of "new", but a 200 brings the whole content and
    // must replace those bytes, not follow them.
    EXPECT_EQ(Download("HTTP/1.1 200 OK\r\nLast-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\nContent-Length: 5\r\n\r\nwhole",
                       3),
              kHttpSuccess);
    EXPECT_EQ(Read(), "whole");
    // The file carries the server's time.
    TQWin32File f;
    ASSERT_TRUE(f.Open(path.c_str(), 0, 0));
    FILETIME written;
    ASSERT_TRUE(f.GetFileTime(nullptr, nullptr, &written));
    // The high half is widened to 64 bits before the shift; shifting the 32-bit value by 32 would
    // be undefined.
    const int64_t value = static_cast<int64_t>((static_cast<uint64_t>(written.dwHighDateTime) << 32) |
                                               written.dwLowDateTime);
    EXPECT_EQ(value, DateToFileTime(1994, 11, 6, 8, 49, 37));
}

TEST_F(HttpLocalFile, HeadFirstResumesAShorterFileOfTheSameTime)
{
    Write("01234");
    const int64_t stamp = DateToFileTime(1994, 11, 6, 8, 49, 37);
    {
        TQWin32File f;
        // Opened with the append flag because the five bytes already written must survive; the
        // final comparison depends on them.
        ASSERT_TRUE(f.Open(path.c_str(), kTQFileWrite | kTQFileAppend, 0));
        FILETIME t;
        t.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(stamp));
        t.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(stamp) >> 32);
        // Sets the creation and the write time to the server's Last-Modified, which lets the
        // client recognise its own partial file.
        ASSERT_TRUE(f.SetFileTime(&t, nullptr, &t));
        ASSERT_TRUE(f.Close(false));
        // A second file object reads the time back, to see what the file system really stored.
        TQWin32File check;
        ASSERT_TRUE(check.Open(path.c_str(), 0, 0));
        FILETIME creation;
        ASSERT_TRUE(check.GetFileTime(&creation, nullptr, nullptr));
        const int64_t c = static_cast<int64_t>((static_cast<uint64_t>(creation.dwHighDateTime) << 32) |
                                               creation.dwLowDateTime);
        // Skips the test where the creation time did not stick, since the resume then has nothing
        // to match.
        if (c != stamp) GTEST_SKIP() << "the file system does not keep a creation time that was set";
    }
    const std::string head = "HTTP/1.1 200 OK\r\nLast-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\nContent-Length: 10\r\n\r\n";
    std::string request;
    // rangeStart is 0, so the client has to find the range itself: the HEAD announces 10 bytes
    // with the same time, the file has 5, and the GET asks for the rest from 5.
    EXPECT_EQ(Download("HTTP/1.1 206 Partial\r\nContent-Range: bytes 5-9/10\r\nContent-Length: 5\r\n\r\n56789", 0,
                       &request, true, head),
              kHttpSuccess);
    EXPECT_EQ(HeaderValue(request, "Range"), "bytes=5-");
    EXPECT_EQ(Read(), "0123456789");
}

} // namespace
