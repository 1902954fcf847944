// Tests of the polled request driver against the scripted loopback server:
// a GET collected in memory, kept connections, 9 redirects followed and
// the 10th refused, relative locations, no redirect to https, retries after
// a failure, the response bound, PUT and POST bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win32/http/HttpLoopbackTestWin32.h"
#include "tests/win32/http/HttpTestSupport.h"
#include "win32/http/TQWin32HttpRequest.h"

using namespace httptest;

namespace {

using HttpRequestDriver = HttpLoopbackTest;

// Polls as the owner's timer would, bounded; false when it did not end.
bool RunToEnd(TQWin32HttpRequest& request, int32_t milliseconds = 8000)
{
    for (int32_t waited = 0; request.Poll(); waited += 5) {
        if (waited >= milliseconds) return false;
        Sleep(5);
    }
    return true;
}

std::string RequestPath(const std::string& request)
{
    const size_t start = request.find(' ') + 1;
    return request.substr(start, request.find(' ', start) - start);
}

void Configure(TQWin32HttpRequest& request, const LoopbackServer& server, int32_t retries = 0)
{
    request.serverHost = server.HostText().c_str();
    request.timeout = 2000;
    request.retries = retries;
    request.retryInterval = 30;
}

TEST_F(HttpRequestDriver, GetIntoMemoryOverOneKeptConnection)
{
    LoopbackServer server(
        [](int32_t index, const std::string& request) {
            const std::string body = "page " + std::to_string(index) + " " + RequestPath(request);
            return Answer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        },
        2);
    TQWin32HttpRequest request;
    Configure(request, server);
    ASSERT_TRUE(request.Start("/first"));
    EXPECT_EQ(request.state, TQWin32HttpRequest::kConnecting);
    // A request runs: another Start waits until it is done.
    ASSERT_TRUE(RunToEnd(request));
    EXPECT_EQ(request.state, TQWin32HttpRequest::kDone);
    EXPECT_EQ(request.result, kHttpSuccess);
    EXPECT_EQ(Content(request.response), "page 0 /first");
    ASSERT_TRUE(request.Start("/second"));
    EXPECT_EQ(request.state, TQWin32HttpRequest::kRequesting);
    EXPECT_FALSE(request.Start("/third"));
    ASSERT_TRUE(RunToEnd(request));
    EXPECT_EQ(Content(request.response), "page 1 /second");
    EXPECT_EQ(server.Connections(), 1);
}

// Answers /hop/N with a redirect to /hop/N+1 until N reaches the chain's
// length, then with the page.
Script RedirectChain(const LoopbackServer* server, int32_t length, bool relative)
{
    return [server, length, relative](int32_t, const std::string& request) {
        const std::string path = RequestPath(request);
        const int32_t n = std::stoi(path.substr(path.rfind('/') + 1));
        if (n >= length) return Answer("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nend");
        const std::string next = relative ? std::to_string(n + 1) : server->Url("/hop/" + std::to_string(n + 1));
        return Answer("HTTP/1.1 302 Found\r\nLocation: " + next + "\r\nContent-Length: 0\r\n\r\n");
    };
}

TEST_F(HttpRequestDriver, NineRedirectsAreFollowedTheTenthIsNot)
{
    for (bool relative : {false, true}) {
        for (int32_t chain : {9, 10}) {
            LoopbackServer* self = nullptr;
            Script script = [&self, chain, relative](int32_t index, const std::string& request) {
                return RedirectChain(self, chain, relative)(index, request);
            };
            LoopbackServer server(script, chain + 1);
            self = &server;
            TQWin32HttpRequest request;
            Configure(request, server);
            ASSERT_TRUE(request.Start("/hop/0"));
            ASSERT_TRUE(RunToEnd(request));
            const std::vector<std::string> requests = server.Requests();
            if (chain == 9) {
                EXPECT_EQ(request.state, TQWin32HttpRequest::kDone) << relative;
                EXPECT_EQ(request.result, kHttpSuccess);
                EXPECT_EQ(Content(request.response), "end");
                EXPECT_EQ(requests.size(), 10u);
                EXPECT_EQ(request.redirectCount, 9);
                ASSERT_FALSE(requests.empty());
                EXPECT_EQ(RequestPath(requests.back()), "/hop/9");
            } else {
                EXPECT_EQ(request.state, TQWin32HttpRequest::kFailed) << relative;
                EXPECT_EQ(request.result, kHttpUnexpectedResponse);
                EXPECT_EQ(requests.size(), 10u);
            }
        }
    }
}

TEST_F(HttpRequestDriver, RedirectsGoOnlyOverHttp)
{
    LoopbackServer server(
        [](int32_t, const std::string&) {
            return Answer("HTTP/1.1 301 Moved\r\nLocation: https://127.0.0.1/secure\r\nContent-Length: 0\r\n\r\n");
        },
        3);
    WorkerLogCapture log;
    TQWin32HttpRequest request;
    Configure(request, server, 2);
    ASSERT_TRUE(request.Start("/login"));
    ASSERT_TRUE(RunToEnd(request));
    EXPECT_EQ(request.state, TQWin32HttpRequest::kFailed);
    EXPECT_EQ(request.result, kHttpUnsupportedHeader);
    // Refused at once: no retry, no connection anywhere else.
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_TRUE(log.Contains("httpsには対応していない"));
}

TEST_F(HttpRequestDriver, FailuresAreRetriedWhileRetriesRemain)
{
    auto busyOnce = [](int32_t index, const std::string&) {
        if (index == 0) return Answer("HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n");
        return Answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    };
    {
        LoopbackServer server(busyOnce, 2);
        TQWin32HttpRequest request;
        Configure(request, server, 1);
        ASSERT_TRUE(request.Start("/"));
        ASSERT_TRUE(RunToEnd(request));
        EXPECT_EQ(request.result, kHttpSuccess);
        EXPECT_EQ(Content(request.response), "ok");
        EXPECT_EQ(server.Requests().size(), 2u);
    }
    {
        LoopbackServer server(busyOnce, 2);
        TQWin32HttpRequest request;
        Configure(request, server, 0);
        ASSERT_TRUE(request.Start("/"));
        ASSERT_TRUE(RunToEnd(request));
        EXPECT_EQ(request.state, TQWin32HttpRequest::kFailed);
        EXPECT_EQ(request.result, kHttpServerError);
    }
    // Nothing listens: every attempt is refused, then the driver stops.
    TQWin32HttpRequest refused;
    refused.serverHost = ("127.0.0.1:" + std::to_string(UnusedLoopbackPort())).c_str();
    refused.timeout = 1000;
    refused.retries = 2;
    refused.retryInterval = 20;
    ASSERT_TRUE(refused.Start("/"));
    ASSERT_TRUE(RunToEnd(refused));
    EXPECT_EQ(refused.state, TQWin32HttpRequest::kFailed);
    EXPECT_EQ(refused.result, kHttpConnectionRefused);
    EXPECT_EQ(refused.retriesLeft, 0);
}

TEST_F(HttpRequestDriver, ResponseBoundAndRequestBodies)
{
    LoopbackServer server(
        [](int32_t index, const std::string& request) {
            if (index == 0) return Answer("HTTP/1.1 200 OK\r\n\r\n" + std::string(5000, 'x'), true);
            const std::string body = request.substr(request.find("\r\n\r\n") + 4);
            return Answer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        },
        3);
    TQWin32HttpRequest request;
    Configure(request, server);
    request.responseLimit = 1000;
    ASSERT_TRUE(request.Start("/big"));
    ASSERT_TRUE(RunToEnd(request));
    EXPECT_EQ(request.result, kHttpDiskFull);
    EXPECT_LE(request.response.GetSize(), 1000);

    request.responseLimit = TQHttpStream::kDefaultBodyLimit;
    request.body.WriteBytes("put-body", 8);
    ASSERT_TRUE(request.Start("/put", TQWin32HttpRequest::kKindPut));
    ASSERT_TRUE(RunToEnd(request));
    EXPECT_EQ(request.result, kHttpSuccess);
    EXPECT_EQ(Content(request.response), "put-body");

    request.body.SetSize(0);
    request.body.Rewind();
    request.body.WriteBytes("a=1&b=2", 7);
    ASSERT_TRUE(request.Start("/post", 0));
    ASSERT_TRUE(RunToEnd(request));
    EXPECT_EQ(Content(request.response), "a=1&b=2");
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].substr(0, 4), "PUT ");
    EXPECT_NE(requests[2].find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
}

} // namespace
