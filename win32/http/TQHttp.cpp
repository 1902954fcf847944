// Transfer statuses, the Winsock error index, URLs, host texts, HTTP dates
// and the request text of the HTTP client (portable).
#include "win32/http/TQHttp.h"

#include <stdio.h>
#include <string.h>

#include "core/TQLog.h"
#include "core/TQPlatform.h"
#include "core/text/TQBase64.h"
#include "core/text/TQStringUtil.h"

// ---------------------------------------------------------------------------
// Transfer statuses
// ---------------------------------------------------------------------------

namespace {

// Indexed directly by the status number, so the order is fixed: a new status needs its text at the
// same position, and kHttpError must stay the last entry (index 40), because GetHttpStatusText
// uses it as the upper bound and as the fallback.
const char* const kFailureTexts[41] = {
    "接続されていない",
    "処理中",
    "ネットワークが正しく準備されてない",
    "ホストが見つからない",
    "接続を拒否された",
    "接続に失敗",
    "URIが長すぎる",
    "ファイル名が長すぎる",
    "エージェント名が長すぎる",
    "ユーザー名が長すぎる",
    "パスワードが長すぎる",
    "ETagが長すぎる",
    "境界文字列が正しくない",
    "コンテンツタイプが正しくない",
    "不正なファイル",
    "リクエストが長すぎる",
    "リクエストの送信に失敗",
    "無効なヘッダー",
    "想定外のレスポンス",
    "対応できないヘッダーが含まれる",
    "ボディの受信に失敗",
    "チャンクサイズが正しくない",
    "チャンクが破損している",
    "ファイルが開けない",
    "ディスクが一杯",
    "Content-Length以上のデータを受信した",
    "ダウンロードが中断した",
    "選択",
    "リダイレクト",
    "リクエストに問題",
    "認証が必要",
    "実行拒否",
    "指定されたリソースが見つからない",
    "プロキシ認証が必要",
    "タイムアウトした",
    "レジュームできない",
    "サーバーエラー",
    "サポートしてないHTTPバージョン",
    "許可されていないメソッド",
    "中断",
    "エラー",
};

// Indexed by status minus kHttpSuccess. The success statuses up to kHttpNotModified must therefore
// be four consecutive numbers in this order.
const char* const kSuccessTexts[4] = {
    "成功",
    "ボディがない",
    "フォームをリセット",
    "変更無し",
};

// Positions here are the indexes that WinsockErrorIndex computes, and ConnectFailureStatus uses
// some of them as bare numbers. Inserting or moving an entry means changing both. The last entry,
// 63, is the text for kWinsockUnknown.
const char* const kWinsockTexts[64] = {
    "正常",
    "システムコールの割り込みが発生(WSAEINTR)",
    "無効なファイルハンドル(WSAEBADF)",
    "アクセスが拒否された(WSAEACCES)",
    "無効なバッファアドレス(WSAEFAULT)",
    "無効な引数(WSAEINVAL)",
    "使用中のソケットの数が多すぎ(WSAEMFILE)",
    "操作はブロッキングされる(WSAEWOULDBLOCK)",
    "すでにブロッキング手続きが実行されている(WSAEINPROGRESS)",
    "要求された操作は既に実行中、または実行済み(WSAEALREADY)",
    "指定されたソケットが無効(WSAENOTSOCK)",
    "操作の実行に送信先アドレスが必要(WSAEDESTADDRREQ)",
    "メッセージサイズが大きすぎ(WSAEMSGSIZE)",
    "ソケットは要求されたプロトコルに適合していない(WSAEPROTOTYPE)",
    "不正なプロトコルオプション(WSAENOPROTOOPT)",
    "プロトコルがサポートされていない(WSAEPROTONOSUPPORT)",
    "指定されたソケットタイプはサポートされていない(WSAESOCKTNOSUPPORT)",
    "要求された操作はサポートされていない(WSAEOPNOTSUPP)",
    "プロトコルファミリがサポートされていない(WSAEPFNOSUPPORT)",
    "アドレスファミリがサポートされていない(WSAEAFNOSUPPORT)",
    "アドレスは既に使用中(WSAEADDRINUSE)",
    "無効なネットワークアドレス(WSAEADDRNOTAVAIL)",
    "ネットワークがダウンしている(WSAENETDOWN)",
    "指定されたネットワークホストに到達できない(WSAENETUNREACH)",
    "ネットワーク接続が破棄された(WSAENETRESET)",
    "ネットワーク接続が破棄された(WSAECONNABORTED)",
    "ネットワーク接続が相手によって破棄された(WSAECONNRESET)",
    "バッファが不足(WSAENOBUFS)",
    "ソケットは既に接続されている(WSAEISCONN)",
    "ソケットは接続されていない(WSAENOTCONN)",
    "ソケットはシャットダウンされている(WSAESHUTDOWN)",
    "参照の数が多すぎる(WSAETOOMANYREFS)",
    "接続要求がタイムアウト(WSAETIMEDOUT)",
    "接続が拒否された(WSAECONNREFUSED)",
    "ループ(WSAELOOP)",
    "名前が長すぎる(WSAENAMETOOLONG)",
    "ホストがダウンしている(WSAEHOSTDOWN)",
    "ホストへの経路がない(WSAEHOSTUNREACH)",
    "ディレクトリが空ではない(WSAENOTEMPTY)",
    "プロセスの数が多すぎる(WSAEPROCLIM)",
    "ユーザの数が多すぎる(WSAEUSERS)",
    "ディスク割り当てを超過(WSAEDQUOT)",
    "実行しようとした操作は廃止されている(WSAESTALE)",
    "リモート(WSAEREMOTE)",
    "ネットワークサブシステムが利用できない(WSASYSNOTREADY)",
    "Winsock.dllのバージョンが範囲外である(WSAVERNOTSUPPORTED)",
    "WinSockシステムが初期化されていない(WSANOTINITIALISED)",
    "シャットダウン処理中(WSAEDISCON)",
    "データはこれ以上存在しない(WSAENOMORE)",
    "操作は取り消された(WSAECANCELLED)",
    "サービスプロバイダの関数テーブルが無効(WSAEINVALIDPROCTABLE)",
    "サービスプロバイダが無効(WSAEINVALIDPROVIDER)",
    "サービスプロバイダの初期化に失敗した(WSAEPROVIDERFAILEDINIT)",
    "システムコールに失敗した(WSASYSCALLFAILURE)",
    "サービスが見つからない(WSASERVICE_NOT_FOUND)",
    "タイプが見つからない(WSATYPE_NOT_FOUND)",
    "データはこれ以上存在しない(WSA_E_NO_MORE)",
    "検索がキャンセルされた(WSA_E_CANCELLED)",
    "操作は拒否された(WSAEREFUSED)",
    "ホストが見つからない(WSAHOST_NOT_FOUND)",
    "指定されたホストが見つからない、またはサービスの異常(WSATRY_AGAIN)",
    "回復不能なエラーが発生(WSANO_RECOVERY)",
    "要求されたタイプのデータレコードが見つからない(WSANO_DATA)",
    "未知のエラー",
};

} // namespace

// Never answers null: a status outside both ranges, negative ones included, gets the general error
// text.
const char* GetHttpStatusText(int32_t status)
{
    if (status >= 0 && status <= kHttpError) return kFailureTexts[status];
    if (status >= kHttpSuccess && status <= kHttpNotModified) return kSuccessTexts[status - kHttpSuccess];
    return kFailureTexts[kHttpError];
}

// ---------------------------------------------------------------------------
// Winsock errors
// ---------------------------------------------------------------------------

int32_t WinsockErrorIndex(int32_t error)
{
    // Winsock numbers have wide gaps, so the scattered low ones are mapped one by one and the
    // dense blocks below by subtracting an offset that makes each block continue where the
    // previous one ended in kWinsockTexts.
    switch (error) {
    case 0: return kWinsockNoError;
    case 10004: return 1;  // WSAEINTR
    case 10009: return 2;  // WSAEBADF
    case 10013: return 3;  // WSAEACCES
    case 10014: return 4;  // WSAEFAULT
    case 10022: return 5;  // WSAEINVAL
    case 10024: return 6;  // WSAEMFILE
    default: break;
    }
    // 10035 (WSAEWOULDBLOCK) becomes 7, 10060 (WSAETIMEDOUT) 32 and 10071 (WSAEREMOTE) 43.
    if (error >= 10035 && error <= 10071) return error - 10028;
    // 10091 becomes 44, directly after the previous block's 43, and 10093 becomes 46.
    if (error >= 10091 && error <= 10093) return error - 10047;
    // 10101 becomes 47 and 10112 becomes 58.
    if (error >= 10101 && error <= 10112) return error - 10054;
    // The name lookup errors: 11001 becomes 59 and 11004 becomes 62, the last index before the
    // unknown entry.
    if (error >= 11001 && error <= 11004) return error - 10942;
    return kWinsockUnknown;
}

// Takes the table index from WinsockErrorIndex, not a raw Winsock number. A raw number such as
// 10061 lies beyond the table and would give the unknown text.
const char* GetWinsockErrorText(int32_t index)
{
    if (index < 0 || index > kWinsockUnknown) index = kWinsockUnknown;
    return kWinsockTexts[index];
}

// Turns the index of a failed lookup or connect into the transfer status to report. The argument
// is a kWinsockTexts position, so the bare case numbers must follow that table. Errors without a
// case become the general connect failure.
int32_t ConnectFailureStatus(int32_t index)
{
    switch (index) {
    case 22:  // WSAENETDOWN
    case 23:  // WSAENETUNREACH
    case 37:  // WSAEHOSTUNREACH
    case 44:  // WSASYSNOTREADY
    case 46:  // WSANOTINITIALISED
        return kHttpNetworkNotReady;
    case 59:  // WSAHOST_NOT_FOUND
    case 60:  // WSATRY_AGAIN
    case 61:  // WSANO_RECOVERY
    case 62:  // WSANO_DATA
        return kHttpHostNotFound;
    case kWinsockConnectionRefused:
        return kHttpConnectionRefused;
    case kWinsockTimedOut:
        return kHttpTimedOut;
    default:
        return kHttpConnectFailed;
    }
}

// Sorts an error index into three kinds: timed out, dropped by the network or the peer, and
// everything else. Would-block counts as a timeout here, not as a request to try again.
int32_t ClassifyTransferError(int32_t index)
{
    switch (index) {
    case kWinsockWouldBlock:
    case kWinsockTimedOut:
        return kHttpIoErrorTimedOut;
    case kWinsockNetworkReset:
    case kWinsockConnectionAborted:
    case kWinsockConnectionReset:
        return kHttpIoErrorDropped;
    default:
        return kHttpIoErrorOther;
    }
}

// ---------------------------------------------------------------------------
// URLs and host texts
// ---------------------------------------------------------------------------

namespace {

bool StartsWithNoCase(const char* text, const char* prefix)
{
    // The length test comes first because the comparison is told to read n characters of text,
    // which a shorter text does not have.
    const int32_t n = static_cast<int32_t>(strlen(prefix));
    return static_cast<int32_t>(strlen(text)) >= n && CompareCharsNoCase(text, n, prefix, n) == 0;
}

// Takes an unsigned byte: as a signed char, bytes from 0x80 up would be negative and count as
// control bytes, which would refuse any non-ASCII text.
bool IsControlByte(uint8_t b)
{
    return b < 0x20 || b == 0x7F;
}

} // namespace

// SplitUrl answers the same false for an https URL as for a malformed one, so this test is what
// tells the two apart. Null answers false.
bool IsHttpsUrl(const char* url)
{
    return url && StartsWithNoCase(url, "https:");
}

// Splits without decoding anything. The host keeps its ":port" suffix, which ParseHostText takes
// apart, and the path keeps its query but loses the fragment. A text without "//" is a success
// with an empty host, which ResolveLocation relies on for relative locations. Both outputs are
// cleared before url is read, so url must not point into either of them.
bool SplitUrl(const char* url, TQString* host, TQString* path)
{
    *host = "";
    *path = "";
    if (!url) return false;
    const char* p = url;
    bool scheme = false;
    if (strlen(url) >= 7 && StartsWithNoCase(url, "http")) {
        p += 4;
        // No TLS here: an https URL is refused rather than fetched in the
        // clear.
        if (*p == 's' || *p == 'S') return false;
        if (*p != ':') return false;
        ++p;
        scheme = true;
    }
    // "//host/path" without a scheme passes this test and is split like a full URL.
    if (p[0] != '/' || p[1] != '/') {
        // After "http:" the two slashes are required; without a scheme the text is a path, cut at
        // '#'.
        if (scheme) return false;
        const char* end = strchr(p, '#');
        TQString whole(p, end ? static_cast<int32_t>(end - p) : static_cast<int32_t>(strlen(p)), 0);
        *path = whole;
        return true;
    }
    p += 2;
    const char* hostEnd = p;
    while (*hostEnd && *hostEnd != '/' && *hostEnd != '?' && *hostEnd != '#') ++hostEnd;
    if (hostEnd == p) return false;
    for (const char* c = p; c < hostEnd; ++c) {
        const uint8_t b = static_cast<uint8_t>(*c);
        // '@' would bring user data into the host text, and blanks or control bytes would break
        // the Host line built from it.
        if (b == '@' || b == ' ' || b == '\\' || IsControlByte(b)) return false;
    }
    const char* pathEnd = strchr(hostEnd, '#');
    if (!pathEnd) pathEnd = hostEnd + strlen(hostEnd);
    TQString name(p, static_cast<int32_t>(hostEnd - p), 0);
    TQString rest;
    if (hostEnd == pathEnd) {
        rest = "/";
    } else if (*hostEnd == '?') {
        rest = "/";
        rest.Append(TQString(hostEnd, static_cast<int32_t>(pathEnd - hostEnd), 0));
    } else {
        rest = TQString(hostEnd, static_cast<int32_t>(pathEnd - hostEnd), 0);
    }
    *host = name;
    *path = rest;
    return true;
}

bool SplitUrl(const TQString& url, TQString* host, TQString* path)
{
    // The other overload needs a terminated text and clears its outputs first. Working on a copy
    // leaves url unmodified and lets it be the same object as host or path. When termination
    // fails, the outputs keep their old values.
    TQString copy(url);
    if (!copy.NullTerminate()) return false;
    return SplitUrl(copy.data ? copy.data : "", host, path);
}

// Applies a redirect target to the current host and path, which are both input and output. They
// change only on success; a refused location, https included, leaves them as they were. The new
// values are built in local strings first for that reason.
bool ResolveLocation(const char* location, TQString* host, TQString* path)
{
    if (!location || !*location) return false;
    TQString newHost;
    TQString newPath;
    if (!SplitUrl(location, &newHost, &newPath)) return false;
    // A location that names a host replaces both parts. In the cases below, host stays as it is.
    if (!newHost.IsEmpty()) {
        *host = newHost;
        *path = newPath;
        return true;
    }
    // An empty path is what remains of a location that was only a fragment, such as "#top".
    if (newPath.IsEmpty()) return false;
    if (newPath.data[0] == '/') {
        *path = newPath;
        return true;
    }
    if (path->IsEmpty()) return false;
    // The directory part of the current path: up to its last '/' before
    // any query; for a bare query, the whole path before its query.
    int32_t queryAt = path->length;
    for (int32_t i = 0; i < path->length; ++i) {
        if (path->data[i] == '?') {
            queryAt = i;
            break;
        }
    }
    // Number of characters kept from the current path. With "/a/b.cgi?x=/1" queryAt is 8: the
    // location "c.html" keeps 3 and gives "/a/c.html", while "?y=2" keeps 8 and gives
    // "/a/b.cgi?y=2". The '/' inside the query is not counted, because the search stops at
    // queryAt.
    int32_t keep;
    if (newPath.data[0] == '?') {
        keep = queryAt;
    } else {
        keep = 0;
        for (int32_t i = 0; i < queryAt; ++i) {
            if (path->data[i] == '/') keep = i + 1;
        }
    }
    TQString joined;
    if (keep > 0) {
        joined = TQString(path->data, keep, 0);
    } else {
        // Nothing of the current path can be kept, so the result is rooted to keep its leading
        // '/'.
        joined = "/";
    }
    joined.Append(newPath);
    *path = joined;
    return true;
}

// Splits "name" or "name:port". On failure name is empty (if it has room for a terminator) and
// port is 80, since both are preset and the real values are stored only after their checks.
bool ParseHostText(const char* text, char* name, int32_t nameSize, int32_t* port)
{
    if (nameSize > 0) name[0] = 0;
    *port = 80;
    if (!text) return false;
    const char* colon = strchr(text, ':');
    const int32_t nameLength = static_cast<int32_t>(colon ? colon - text : static_cast<int32_t>(strlen(text)));
    // The name must be 1 to 259 bytes and leave room for the terminator in the caller's buffer.
    if (nameLength <= 0 || nameLength >= 260 || nameLength >= nameSize) return false;
    if (colon) {
        const char* digits = colon + 1;
        // A colon must be followed by digits. Allowing five at most keeps the value at 99999 or
        // below, so the sum cannot overflow before the range test.
        if (!*digits || strlen(digits) > 5) return false;
        int32_t value = 0;
        for (const char* d = digits; *d; ++d) {
            if (*d < '0' || *d > '9') return false;
            value = value * 10 + (*d - '0');
        }
        if (value < 1 || value > 65535) return false;
        *port = value;
    }
    memcpy(name, text, static_cast<size_t>(nameLength));
    name[nameLength] = 0;
    return true;
}

// ---------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------

namespace {

// Sunday comes first to match SYSTEMTIME's wDayOfWeek, which FormatHttpDate uses as the index.
const char* const kShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The separators of header values.
const char kValueSeparators[] = "\t\r\n \"()<>@,;:\\/[]?={}";

// A piece of the caller's text, neither copied nor terminated: it is valid only as long as that
// text, and must be read by its length.
struct Token {
    const char* text;
    int32_t length;
};

bool IsSeparator(char c, const char* set)
{
    // strchr also finds the terminator of the set, so a zero byte must be excluded or it would
    // count as a separator.
    return c != 0 && strchr(set, c) != nullptr;
}

// Splits text into up to maxTokens tokens at the separators; answers the
// token count, or maxTokens + 1 when there are more.
int32_t SplitTokens(const char* text, int32_t length, const char* separators, Token* tokens, int32_t maxTokens)
{
    int32_t count = 0;
    int32_t i = 0;
    while (i < length) {
        while (i < length && IsSeparator(text[i], separators)) ++i;
        if (i >= length) break;
        const int32_t start = i;
        while (i < length && !IsSeparator(text[i], separators)) ++i;
        // Checked only once another token has been found, so exactly maxTokens tokens is still a
        // normal result and trailing separators do no harm.
        if (count == maxTokens) return maxTokens + 1;
        tokens[count].text = text + start;
        tokens[count].length = i - start;
        ++count;
    }
    return count;
}

// Answers the zero-based position, ignoring case, or -1. For months the caller adds 1.
int32_t FindName(const Token& token, const char* const* names, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const int32_t n = static_cast<int32_t>(strlen(names[i]));
        if (CompareCharsNoCase(token.text, token.length, names[i], n) == 0) return i;
    }
    return -1;
}

// A decimal of 1..digits digits, or -1.
int32_t ReadDecimal(const char* text, int32_t length, int32_t maxDigits)
{
    // The digit limit also keeps the value from overflowing. Signs and blanks are refused, so -1
    // cannot be mistaken for a number read.
    if (length < 1 || length > maxDigits) return -1;
    int32_t value = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int32_t ReadDecimal(const Token& token, int32_t maxDigits)
{
    return ReadDecimal(token.text, token.length, maxDigits);
}

bool IsLeapYear(int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DaysInMonth(int32_t year, int32_t month)
{
    static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Month is 1 to 12 and indexes the table unchecked, so callers must test it first.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// "hh", "mm", "ss" tokens into their values; false when one is out of range.
bool ReadTime(const Token* t, int32_t* hour, int32_t* minute, int32_t* second)
{
    *hour = ReadDecimal(t[0], 2);
    *minute = ReadDecimal(t[1], 2);
    *second = ReadDecimal(t[2], 2);
    // ReadDecimal's -1 fails the lower bounds. A leap second written as 60 is refused.
    return *hour >= 0 && *hour <= 23 && *minute >= 0 && *minute <= 59 && *second >= 0 && *second <= 59;
}

} // namespace

// Answers the date as a FILETIME value, or -1 for anything it cannot read. The token count alone
// selects the form, since ',' and ':' are separators: "Sun, 06 Nov 1994 08:49:37 GMT" gives 8
// tokens, "Sunday, 06-Nov-94 08:49:37 GMT" 6, and "Sun Nov 6 08:49:37 1994" 7. The weekday must be
// a known name but is not compared with the date.
int64_t ParseHttpDate(const char* value, int32_t length)
{
    Token t[10];
    const int32_t count = SplitTokens(value, length, kValueSeparators, t, 10);
    const char* form = nullptr;
    int32_t weekday = -1;
    int32_t day = -1;
    int32_t month = -1;
    int32_t year = -1;
    int32_t hour = -1;
    int32_t minute = -1;
    int32_t second = -1;
    bool valid = false;
    static const char* const kGmt[1] = {"GMT"};
    if (count == 8 && FindName(t[7], kGmt, 1) == 0) {
        form = "RFC1123";
        weekday = FindName(t[0], kShortDays, 7);
        day = ReadDecimal(t[1], 2);
        month = FindName(t[2], kMonths, 12);
        year = ReadDecimal(t[3], 4);
        valid = weekday >= 0 && month >= 0 && ReadTime(t + 4, &hour, &minute, &second);
    } else if (count == 6 && FindName(t[5], kGmt, 1) == 0) {
        form = "RFC850";
        weekday = FindName(t[0], kLongDays, 7);
        // "06-Nov-94": day, month and two-digit year in one token.
        Token parts[3];
        const int32_t n = SplitTokens(t[1].text, t[1].length, "-", parts, 3);
        if (n == 3) {
            day = ReadDecimal(parts[0], 2);
            month = FindName(parts[1], kMonths, 12);
            year = ReadDecimal(parts[2], 2);
            // ReadDecimal also accepts a single digit, which is no two-digit year.
            if (parts[2].length != 2) year = -1;
            // Years below 70 belong to this century: "94" becomes 1994, "69" becomes 2069 and "70"
            // becomes 1970.
            if (year >= 0) year += year < 70 ? 2000 : 1900;
        }
        valid = weekday >= 0 && month >= 0 && year >= 0 && ReadTime(t + 2, &hour, &minute, &second);
    } else if (count == 7) {
        form = "ANSI";
        weekday = FindName(t[0], kShortDays, 7);
        month = FindName(t[1], kMonths, 12);
        day = ReadDecimal(t[2], 2);
        year = ReadDecimal(t[6], 4);
        valid = weekday >= 0 && month >= 0 && ReadTime(t + 3, &hour, &minute, &second);
    }
    // Day and year are range-checked only here, where an unread -1 fails too. This must stay
    // behind the valid test, because a month of -1 would index before the start of the table in
    // DaysInMonth.
    if (valid) {
        // FILETIME counts from 1601; a day must exist in its month.
        valid = year >= 1601 && day >= 1 && day <= DaysInMonth(year, month + 1);
    }
    if (!valid) {
        WriteLog("警告 - 未対応フォーマット\n");
        return -1;
    }
    WriteLog("フォーマット:%s %s, %02d %s %04d %02d:%02d:%02d %s\n", form, kShortDays[weekday], day, kMonths[month],
             year, hour, minute, second, "GMT");
    return DateToFileTime(year, month + 1, day, hour, minute, second);
}

bool FormatHttpDate(int64_t fileTime, char* text, int32_t size)
{
    // A negative time stands for no date, as ParseHttpDate answers it. The text is 29 characters,
    // so 30 bytes are needed with the terminator.
    if (fileTime < 0 || size < 30) return false;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(fileTime) & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(fileTime) >> 32);
    SYSTEMTIME st;
    // FileTimeToSystemTime keeps the time in UTC, which the fixed "GMT" needs. The range tests
    // protect the two name tables indexed below.
    if (!FileTimeToSystemTime(&ft, &st) || st.wDayOfWeek > 6 || st.wMonth < 1 || st.wMonth > 12) return false;
    const int n = snprintf(text, static_cast<size_t>(size), "%s, %02d %s %04d %02d:%02d:%02d GMT",
                           kShortDays[st.wDayOfWeek], st.wDay, kMonths[st.wMonth - 1], st.wYear, st.wHour,
                           st.wMinute, st.wSecond);
    // A year of five digits makes the text one character longer; in a 30-byte buffer that is
    // reported as a failure, not passed on cut short.
    return n > 0 && n < size;
}

// ---------------------------------------------------------------------------
// Request text
// ---------------------------------------------------------------------------

namespace {

const char* const kMethodNames[4] = {"HEAD", "GET", "POST", "PUT"};

// A text that may go into the request line or a header: no control bytes,
// and no blank unless allowed.
bool IsSafeHeaderText(const char* text, bool blanks)
{
    // Null is refused but an empty text passes, so callers that need content test for it
    // separately.
    if (!text) return false;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p; ++p) {
        // A CR or LF inside a value would end its line and start another header. A blank in the
        // path would split the request line.
        if (IsControlByte(*p)) return false;
        if (*p == ' ' && !blanks) return false;
    }
    return true;
}

// Appends formatted text; false once the buffer is full.
class TextBuilder {
public:
    TextBuilder(char* target, int32_t size) : target_(target), size_(size) {}
    bool Add(const char* format, ...) TQ_PRINTF_FORMAT(2, 3)
    {
        // The first failure is final. Callers can add line after line and test ok() once, and a
        // short later line cannot slip in behind one that did not fit.
        if (!ok_) return false;
        va_list args;
        va_start(args, format);
        const int32_t room = size_ - length_;
        const int n = VFormat(target_ + length_, room, format, args);
        va_end(args);
        // A result equal to room is already too long, because the terminator needs a byte. length_
        // then still counts only the complete pieces.
        if (n < 0 || n >= room) {
            ok_ = false;
            return false;
        }
        length_ += n;
        return true;
    }
    bool ok() const { return ok_; }
    int32_t length() const { return length_; }

private:
    char* target_;
    int32_t size_;
    int32_t length_ = 0;
    bool ok_ = true;
};

} // namespace

const char* GetHttpMethodName(int32_t method)
{
    // An unknown number is named GET, matching the bounds check to the four names.
    return method >= 0 && method < 4 ? kMethodNames[method] : kMethodNames[kHttpMethodGet];
}

void WipeBytes(void* bytes, int32_t count)
{
    // Writing through volatile keeps the compiler from dropping the stores when the memory is not
    // read again.
    volatile uint8_t* p = static_cast<volatile uint8_t*>(bytes);
    for (int32_t i = 0; i < count; ++i) p[i] = 0;
}

// Builds the request head, up to and including the blank line, in text and optionally a copy in
// logText. On success text contains the real credentials; only logText has them masked. On failure
// length is 0 and the log text is empty.
int32_t FormatHttpRequest(const TQHttpRequestFields& f, char* text, int32_t size, int32_t* length, char* logText,
                          int32_t logSize)
{
    *length = 0;
    if (size > 0) text[0] = 0;
    if (logText && logSize > 0) logText[0] = 0;
    const bool multipart = f.method == kHttpMethodPost && f.contentType == 3;
    // Each text is tested for null by IsSafeHeaderText before it is dereferenced. The tag may not
    // contain a quote because it is written between quotes. The boundary matters only for
    // multipart, so it may be null otherwise. User name and password need no such test, since
    // Base64 leaves no control bytes.
    if (!IsSafeHeaderText(f.path, false) || !*f.path || !IsSafeHeaderText(f.host, false) || !*f.host ||
        !IsSafeHeaderText(f.userAgent, true) || !IsSafeHeaderText(f.sendTag, true) ||
        strchr(f.sendTag, '"') != nullptr || (multipart && !IsSafeHeaderText(f.boundary, true))) {
        WriteLog("[TQWin32Http]リクエスト エラー - 使えない文字が含まれる\n");
        return kHttpBadRequest;
    }
    if (f.method == kHttpMethodPost && (f.contentType < 0 || f.contentType >= kHttpContentTypeCount)) {
        return kHttpBadContentType;
    }

    char hostField[300];
    // 80 is the default port of http and is left out of the Host line.
    if (f.port == 80) {
        snprintf(hostField, sizeof hostField, "%s", f.host);
    } else {
        snprintf(hostField, sizeof hostField, "%s:%d", f.host, static_cast<int>(f.port));
    }

    // The credentials line, built apart so that the log's copy can leave
    // it out.
    TQString credentials;
    // Both must be present; an empty but non-null text still counts as given.
    const bool withCredentials = f.userName && f.password;
    if (withCredentials) {
        TQBase64Encoder encoder;
        encoder.Begin();
        encoder.Write(f.userName, static_cast<int32_t>(strlen(f.userName)));
        encoder.Write(":", 1);
        encoder.Write(f.password, static_cast<int32_t>(strlen(f.password)));
        // Base64 works on groups of three bytes, so the last one or two are encoded here: "ab:c"
        // has 4 bytes and leaves 1, while "a:b" has 3 and leaves none.
        if (encoder.total % 3 != 0) encoder.EncodeGroup(encoder.pending, 0, encoder.total % 3);
        WipeBytes(encoder.pending, sizeof encoder.pending);
        credentials.Format("Authorization: Basic %s\r\n", encoder.output.data ? encoder.output.data : "");
        // Base64 is trivially decoded, so the encoded text is wiped like the password itself.
        // MakeUnique comes first so that the zeros do not go into a buffer shared with another
        // string.
        if (encoder.output.MakeUnique()) WipeBytes(encoder.output.data, encoder.output.length);
    }

    // Two passes: the request itself, then (for the log) the same lines with
    // the credentials masked.
    int32_t status = kHttpSuccess;
    for (int32_t pass = 0; pass < 2; ++pass) {
        char* target = pass == 0 ? text : logText;
        const int32_t targetSize = pass == 0 ? size : logSize;
        if (!target || targetSize <= 0) continue;
        const char* authorization = "";
        if (withCredentials) {
            // The mask has a fixed length, so the log does not show how long the credentials are.
            authorization = pass == 0 ? (credentials.data ? credentials.data : "") : "Authorization: Basic ********\r\n";
        }
        TextBuilder b(target, targetSize);
        b.Add("%s %s HTTP/1.1\r\nUser-Agent: %s\r\nHost: %s\r\n", GetHttpMethodName(f.method), f.path, f.userAgent,
              hostField);
        switch (f.method) {
        case kHttpMethodGet: {
            // A start of 0 asks for the whole resource, so no Range line is written.
            const bool range = f.rangeStart > 0;
            if (range) b.Add("Range: bytes=%lld-\r\n", static_cast<long long>(f.rangeStart));
            char date[40];
            if (f.modifiedSince >= 0 && FormatHttpDate(f.modifiedSince, date, sizeof date)) {
                // With a range the date becomes If-Range: the server sends the rest only if the
                // resource is unchanged, and otherwise all of it. A start of 1000 gives "Range:
                // bytes=1000-" plus If-Range, which keeps old and new content from being joined.
                b.Add("%s: %s\r\n", range ? "If-Range" : "If-Modified-Since", date);
            }
            if (*f.sendTag && !range) b.Add("If-None-Match: \"%s\"\r\n", f.sendTag);
            break;
        }
        case kHttpMethodPost:
            switch (f.contentType) {
            case 0: b.Add("Content-Type: application/x-www-form-urlencoded\r\n"); break;
            case 1: b.Add("Content-Type: text/plain; charset=shift_jis\r\n"); break;
            case 2: b.Add("Content-Type: text/xml; charset=shift_jis\r\n"); break;
            // Multipart is the default branch, and its boundary was checked for content type 3
            // only. A further type needs its own case.
            default: b.Add("Content-Type: multipart/form-data; boundary=%s\r\n", f.boundary); break;
            }
            b.Add("Content-Length: %lld\r\n", static_cast<long long>(f.bodyLength));
            break;
        case kHttpMethodPut:
            b.Add("Content-Type: application/octet-stream\r\nContent-Length: %lld\r\n",
                  static_cast<long long>(f.bodyLength));
            break;
        // HEAD has no body and gets no lines beyond the common ones.
        default:
            break;
        }
        // The credentials line brings its own line end, so the one here is the blank line that
        // closes the head, with or without credentials.
        b.Add("%s\r\n", authorization);
        // Only the request itself must fit. A log copy that is too long is cut without changing
        // the status.
        if (pass == 0) {
            if (!b.ok()) {
                // The incomplete request may already hold the credentials, so the whole buffer is
                // wiped. The break then leaves the loop before the log pass.
                WipeBytes(text, size);
                status = kHttpRequestTooLong;
                break;
            }
            *length = b.length();
        }
    }
    // Reached after success and overflow alike; the earlier returns happen before the credentials
    // are built.
    if (credentials.MakeUnique()) WipeBytes(credentials.data, credentials.length);
    if (status != kHttpSuccess && logText && logSize > 0) logText[0] = 0;
    return status;
}
