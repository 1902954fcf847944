// Tests of the HTTP client's pure tables and texts: transfer status texts,
// the Winsock error index and what a failure maps to, SplitUrl,
// ResolveLocation, host texts, HTTP dates and the request text (with the
// credentials kept out of the log's copy).
#include <gtest/gtest.h>

#include <string>

#include "core/text/TQStringUtil.h"
#include "tests/win32/http/HttpTestSupport.h"
#include "win32/http/TQHttp.h"

using namespace httptest;

namespace {

std::string Str(const TQString& s)
{
    return s.IsEmpty() ? std::string() : std::string(s.data, static_cast<size_t>(s.length));
}

TEST(HttpStatusText, EveryStatusHasItsText)
{
    EXPECT_STREQ(GetHttpStatusText(0), "接続されていない");
    EXPECT_STREQ(GetHttpStatusText(12), "境界文字列が正しくない");
    EXPECT_STREQ(GetHttpStatusText(21), "チャンクサイズが正しくない");
    EXPECT_STREQ(GetHttpStatusText(34), "タイムアウトした");
    EXPECT_STREQ(GetHttpStatusText(40), "エラー");
    EXPECT_STREQ(GetHttpStatusText(100), "成功");
    EXPECT_STREQ(GetHttpStatusText(103), "変更無し");
    // Values without a text of their own read as the general failure.
    EXPECT_STREQ(GetHttpStatusText(41), "エラー");
    EXPECT_STREQ(GetHttpStatusText(-1), "エラー");
    EXPECT_TRUE(HttpFailed(40));
    EXPECT_FALSE(HttpFailed(100));
}

TEST(WinsockErrorIndex, MapsEveryRangeAndTheRestToUnknown)
{
    struct Case {
        int32_t error;
        int32_t index;
    };
    const Case cases[] = {
        {0, 0},        {10004, 1},   {10009, 2},   {10013, 3},   {10014, 4},   {10022, 5},   {10024, 6},
        {10035, 7},    {10036, 8},   {10050, 22},  {10053, 25},  {10054, 26},  {10060, 32},  {10061, 33},
        {10065, 37},   {10071, 43},  {10091, 44},  {10093, 46},  {10101, 47},  {10112, 58},  {11001, 59},
        {11004, 62},   {10005, 63},  {10034, 63},  {10072, 63},  {10090, 63},  {10094, 63},  {10100, 63},
        {10113, 63},   {11000, 63},  {11005, 63},  {-1, 63},     {6, 63},
    };
    for (const Case& c : cases) EXPECT_EQ(WinsockErrorIndex(c.error), c.index) << c.error;
    EXPECT_STREQ(GetWinsockErrorText(0), "正常");
    EXPECT_STREQ(GetWinsockErrorText(32), "接続要求がタイムアウト(WSAETIMEDOUT)");
    EXPECT_STREQ(GetWinsockErrorText(59), "ホストが見つからない(WSAHOST_NOT_FOUND)");
    EXPECT_STREQ(GetWinsockErrorText(63), "未知のエラー");
    EXPECT_STREQ(GetWinsockErrorText(64), "未知のエラー");
    EXPECT_STREQ(GetWinsockErrorText(-5), "未知のエラー");
}

TEST(WinsockErrorIndex, EachFailureMapsToTheStatusThatNamesIt)
{
    struct Case {
        int32_t error;
        int32_t connectStatus;
        int32_t transferKind;
    };
    const Case cases[] = {
        {10050, kHttpNetworkNotReady, kHttpIoErrorOther},     // WSAENETDOWN
        {10051, kHttpNetworkNotReady, kHttpIoErrorOther},     // WSAENETUNREACH
        {10091, kHttpNetworkNotReady, kHttpIoErrorOther},     // WSASYSNOTREADY
        {10093, kHttpNetworkNotReady, kHttpIoErrorOther},     // WSANOTINITIALISED
        {11001, kHttpHostNotFound, kHttpIoErrorOther},        // WSAHOST_NOT_FOUND: not "network not ready"
        {11002, kHttpHostNotFound, kHttpIoErrorOther},        // WSATRY_AGAIN
        {11004, kHttpHostNotFound, kHttpIoErrorOther},        // WSANO_DATA
        {10061, kHttpConnectionRefused, kHttpIoErrorOther},   // WSAECONNREFUSED
        {10060, kHttpTimedOut, kHttpIoErrorTimedOut},         // WSAETIMEDOUT: a time-out, not a failed receive
        {10035, kHttpConnectFailed, kHttpIoErrorTimedOut},    // WSAEWOULDBLOCK from a call with a time-out
        {10052, kHttpConnectFailed, kHttpIoErrorDropped},     // WSAENETRESET
        {10053, kHttpConnectFailed, kHttpIoErrorDropped},     // WSAECONNABORTED
        {10054, kHttpConnectFailed, kHttpIoErrorDropped},     // WSAECONNRESET
        {10022, kHttpConnectFailed, kHttpIoErrorOther},       // WSAEINVAL
        {99999, kHttpConnectFailed, kHttpIoErrorOther},
    };
    for (const Case& c : cases) {
        const int32_t index = WinsockErrorIndex(c.error);
        EXPECT_EQ(ConnectFailureStatus(index), c.connectStatus) << c.error;
        EXPECT_EQ(ClassifyTransferError(index), c.transferKind) << c.error;
    }
}

TEST(SplitUrl, Table)
{
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        const char* path;
    };
    const Case cases[] = {
        {"http://example.com/a/b?c=d", true, "example.com", "/a/b?c=d"},
        {"HTTP://Example.com:8080/", true, "Example.com:8080", "/"},
        {"http://127.0.0.1:81/x#frag", true, "127.0.0.1:81", "/x"},
        {"http://host", true, "host", "/"},
        {"http://host?q=1", true, "host", "/?q=1"},
        {"http://host#top", true, "host", "/"},
        {"//other.host/p", true, "other.host", "/p"},
        {"/absolute/path", true, "", "/absolute/path"},
        {"relative/path#x", true, "", "relative/path"},
        {"page.html", true, "", "page.html"},
        {"", true, "", ""},
        // No TLS: https is refused, never fetched in the clear.
        {"https://secure.example/login", false, "", ""},
        {"HTTPS://secure.example/", false, "", ""},
        {"https:x", false, "", ""},
        {"http:/one-slash", false, "", ""},
        {"http:relative", false, "", ""},
        {"httpx://host/", false, "", ""},
        {"http:///path", false, "", ""},
        {"http://user:pw@host/", false, "", ""},
        {"http://bad host/", false, "", ""},
        {"http://bad\rhost/", false, "", ""},
    };
    for (const Case& c : cases) {
        TQString host("junk");
        TQString path("junk");
        EXPECT_EQ(SplitUrl(c.url, &host, &path), c.ok) << c.url;
        EXPECT_EQ(Str(host), c.host) << c.url;
        EXPECT_EQ(Str(path), c.path) << c.url;
    }
    TQString host;
    TQString path;
    EXPECT_TRUE(SplitUrl(TQString("http://h/p"), &host, &path));
    EXPECT_EQ(Str(host), "h");
    EXPECT_FALSE(SplitUrl(nullptr, &host, &path));
    EXPECT_TRUE(IsHttpsUrl("Https://x/"));
    EXPECT_FALSE(IsHttpsUrl("http://x/"));
    EXPECT_FALSE(IsHttpsUrl(nullptr));
}

TEST(ResolveLocation, Table)
{
    struct Case {
        const char* location;
        const char* host;
        const char* path;
        bool ok;
        const char* newHost;
        const char* newPath;
    };
    const Case cases[] = {
        {"http://b.example:81/x", "a", "/old", true, "b.example:81", "/x"},
        {"/root", "a", "/dir/page", true, "a", "/root"},
        {"next", "a", "/dir/page", true, "a", "/dir/next"},
        {"next", "a", "/dir/", true, "a", "/dir/next"},
        {"next", "a", "/dir/page?q=a/b", true, "a", "/dir/next"},
        {"?page=2", "a", "/list?page=1", true, "a", "/list?page=2"},
        {"../up", "a", "/d/e/f", true, "a", "/d/e/../up"},
        {"x", "a", "nodir", true, "a", "/x"},
        {"x", "a", "", false, "a", ""},
        {"", "a", "/p", false, "a", "/p"},
        {"https://a/secure", "a", "/p", false, "a", "/p"},
        {"http://", "a", "/p", false, "a", "/p"},
        {"//c/d", "a", "/p", true, "c", "/d"},
    };
    for (const Case& c : cases) {
        TQString host(c.host);
        TQString path(c.path);
        EXPECT_EQ(ResolveLocation(c.location, &host, &path), c.ok) << c.location;
        EXPECT_EQ(Str(host), c.newHost) << c.location;
        EXPECT_EQ(Str(path), c.newPath) << c.location;
    }
}

TEST(ParseHostText, NamesAndPorts)
{
    struct Case {
        const char* text;
        bool ok;
        const char* name;
        int32_t port;
    };
    const Case cases[] = {
        {"example.com", true, "example.com", 80}, {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"h:1", true, "h", 1},                    {"h:65535", true, "h", 65535},
        {"h:0", false, "", 80},                   {"h:65536", false, "", 80},
        {"h:", false, "", 80},                    {"h:8x", false, "", 80},
        {":80", false, "", 80},                   {"", false, "", 80},
        {"a:1:2", false, "", 80},                 {"h:000080", false, "", 80},
    };
    for (const Case& c : cases) {
        char name[260];
        int32_t port = -1;
        EXPECT_EQ(ParseHostText(c.text, name, sizeof name, &port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_STREQ(name, c.name) << c.text;
        }
        EXPECT_EQ(port, c.ok ? c.port : 80) << c.text;
    }
    const std::string longName(260, 'a');
    char name[300];
    int32_t port = 0;
    EXPECT_FALSE(ParseHostText(longName.c_str(), name, sizeof name, &port));
    EXPECT_TRUE(ParseHostText(longName.substr(0, 259).c_str(), name, sizeof name, &port));
}

TEST(HttpDate, ThreeFormsAndTheRestRefused)
{
    const int64_t expected = DateToFileTime(1994, 11, 6, 8, 49, 37);
    const char* valid[] = {
        "Sun, 06 Nov 1994 08:49:37 GMT",
        "sun, 06 nov 1994 08:49:37 gmt",
        "Sunday, 06-Nov-94 08:49:37 GMT",
        "Sun Nov  6 08:49:37 1994",
    };
    for (const char* v : valid) EXPECT_EQ(ParseHttpDate(v, static_cast<int32_t>(strlen(v))), expected) << v;
    EXPECT_EQ(ParseHttpDate("Friday, 01-Jan-21 00:00:00 GMT", 30), DateToFileTime(2021, 1, 1, 0, 0, 0));
    EXPECT_EQ(ParseHttpDate("Thursday, 01-Jan-70 00:00:00 GMT", 32), DateToFileTime(1970, 1, 1, 0, 0, 0));
    const char* refused[] = {
        "1994-11-06T08:49:37Z",             // a fourth form
        "Sun, 06 Nov 1994 08:49:37 UTC",    // 8 tokens, not GMT
        "Sun, 06 Nov 1994 24:00:00 GMT",    // hour out of range
        "Sun, 06 Nov 1994 08:60:00 GMT",
        "Sun, 31 Feb 1994 08:00:00 GMT",    // no such day
        "Sun, 00 Nov 1994 08:00:00 GMT",
        "Xyz, 06 Nov 1994 08:49:37 GMT",
        "Sun, 06 Foo 1994 08:49:37 GMT",
        "Sun, 06 Nov 1500 08:49:37 GMT",    // before the FILETIME epoch
        "Sun, 06 Nov 1994 08:49:37 GMT a b c",
        "",
    };
    LogCapture log;
    for (const char* v : refused) EXPECT_EQ(ParseHttpDate(v, static_cast<int32_t>(strlen(v))), -1) << v;
    EXPECT_TRUE(log.Contains("警告 - 未対応フォーマット"));

    char text[40];
    ASSERT_TRUE(FormatHttpDate(expected, text, sizeof text));
    EXPECT_STREQ(text, "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_FALSE(FormatHttpDate(-1, text, sizeof text));
    EXPECT_FALSE(FormatHttpDate(expected, text, 10));
}

std::string Request(const TQHttpRequestFields& f, int32_t* status, std::string* logged = nullptr)
{
    char text[kHttpRequestTextSize];
    char logText[kHttpRequestTextSize];
    int32_t length = -1;
    *status = FormatHttpRequest(f, text, sizeof text, &length, logText, sizeof logText);
    if (logged) *logged = logText;
    return std::string(text, static_cast<size_t>(length));
}

TEST(HttpRequestText, MethodsAndOptionalLines)
{
    int32_t status = 0;
    TQHttpRequestFields get;
    get.path = "/a?b";
    get.userAgent = "TQHttp/0.0";
    get.host = "example.com";
    EXPECT_EQ(Request(get, &status), "GET /a?b HTTP/1.1\r\nUser-Agent: TQHttp/0.0\r\nHost: example.com\r\n\r\n");
    EXPECT_EQ(status, kHttpSuccess);

    // Another port goes into Host, as the server's virtual host needs it.
    TQHttpRequestFields head = get;
    head.method = kHttpMethodHead;
    head.port = 8080;
    EXPECT_EQ(Request(head, &status), "HEAD /a?b HTTP/1.1\r\nUser-Agent: TQHttp/0.0\r\nHost: example.com:8080\r\n\r\n");

    const int64_t t = DateToFileTime(1994, 11, 6, 8, 49, 37);
    TQHttpRequestFields conditional = get;
    conditional.modifiedSince = t;
    conditional.sendTag = "v1";
    EXPECT_EQ(Request(conditional, &status),
              "GET /a?b HTTP/1.1\r\nUser-Agent: TQHttp/0.0\r\nHost: example.com\r\n"
              "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\nIf-None-Match: \"v1\"\r\n\r\n");
    conditional.rangeStart = 1000;
    EXPECT_EQ(Request(conditional, &status),
              "GET /a?b HTTP/1.1\r\nUser-Agent: TQHttp/0.0\r\nHost: example.com\r\n"
              "Range: bytes=1000-\r\nIf-Range: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\n");

    TQHttpRequestFields post = get;
    post.method = kHttpMethodPost;
    post.bodyLength = 12;
    const char* types[] = {"application/x-www-form-urlencoded", "text/plain; charset=shift_jis",
                           "text/xml; charset=shift_jis", "multipart/form-data; boundary=XYZ"};
    for (int32_t type = 0; type < 4; ++type) {
        post.contentType = type;
        post.boundary = "XYZ";
        EXPECT_EQ(Request(post, &status), std::string("POST /a?b HTTP/1.1\r\nUser-Agent: TQHttp/0.0\r\nHost: "
                                                      "example.com\r\nContent-Type: ") +
                                              types[type] + "\r\nContent-Length: 12\r\n\r\n");
    }
    post.contentType = 4;
    Request(post, &status);
    EXPECT_EQ(status, kHttpBadContentType);

    TQHttpRequestFields put = get;
    put.method = kHttpMethodPut;
    put.bodyLength = 5;
    EXPECT_EQ(Request(put, &status), "PUT /a?b HTTP/1.1\r\nUser-Agent: TQHttp/0.0\r\nHost: example.com\r\n"
                                     "Content-Type: application/octet-stream\r\nContent-Length: 5\r\n\r\n");
}

TEST(HttpRequestText, CredentialsAreSentButNeverLogged)
{
    TQHttpRequestFields get;
    get.userAgent = "TQHttp/0.0";
    get.host = "h";
    get.userName = "Aladdin";
    get.password = "open sesame";
    int32_t status = 0;
    std::string logged;
    const std::string text = Request(get, &status, &logged);
    EXPECT_EQ(text, "GET / HTTP/1.1\r\nUser-Agent: TQHttp/0.0\r\nHost: h\r\n"
                    "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n");
    EXPECT_EQ(logged, "GET / HTTP/1.1\r\nUser-Agent: TQHttp/0.0\r\nHost: h\r\nAuthorization: Basic ********\r\n\r\n");
    EXPECT_EQ(logged.find("QWxhZGRp"), std::string::npos);
    EXPECT_EQ(logged.find("sesame"), std::string::npos);
}

TEST(HttpRequestText, TooLongAndUnsafeTextsRefused)
{
    int32_t status = 0;
    TQHttpRequestFields f;
    f.userAgent = "TQHttp/0.0";
    f.host = "h";
    const std::string longPath = "/" + std::string(2000, 'p');
    f.path = longPath.c_str();
    EXPECT_EQ(Request(f, &status), "");
    EXPECT_EQ(status, kHttpRequestTooLong);
    // Just fitting: 2,047 bytes and the terminator.
    const std::string frame = "GET  HTTP/1.1\r\nUser-Agent: TQHttp/0.0\r\nHost: h\r\n\r\n";
    const std::string fits = "/" + std::string(kHttpRequestTextSize - 1 - frame.size() - 1, 'q');
    f.path = fits.c_str();
    EXPECT_EQ(Request(f, &status).size(), static_cast<size_t>(kHttpRequestTextSize - 1));
    EXPECT_EQ(status, kHttpSuccess);
    const std::string over = fits + "q";
    f.path = over.c_str();
    Request(f, &status);
    EXPECT_EQ(status, kHttpRequestTooLong);

    // Bytes that would end the request line or start a header of their own.
    struct Case {
        const char* path;
        const char* host;
        const char* agent;
        const char* tag;
    };
    const Case unsafe[] = {
        {"/a b", "h", "ua", ""},          {"/a\r\nX-Evil: 1", "h", "ua", ""}, {"/a", "h\r\n", "ua", ""},
        {"/a", "h", "ua\nX: y", ""},      {"/a", "h", "ua", "t\"ag"},        {"/a", "h", "ua", "t\rag"},
        {"", "h", "ua", ""},              {"/a", "", "ua", ""},              {"/a\x7f", "h", "ua", ""},
    };
    for (const Case& c : unsafe) {
        TQHttpRequestFields g;
        g.path = c.path;
        g.host = c.host;
        g.userAgent = c.agent;
        g.sendTag = c.tag;
        Request(g, &status);
        EXPECT_EQ(status, kHttpBadRequest) << c.path << "|" << c.host << "|" << c.agent;
    }
    TQHttpRequestFields post;
    post.method = kHttpMethodPost;
    post.host = "h";
    post.contentType = 3;
    post.boundary = "abc\r\nX: y";
    Request(post, &status);
    EXPECT_EQ(status, kHttpBadRequest);
}

} // namespace
