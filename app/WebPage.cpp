// The address of the program's web page (see WebPage.h).
#include "app/WebPage.h"

#include <string.h>

// Decides which https site the program's page is opened from and joins the full address.
// BuildWebPageAddress passes the setting to IsValidWebSiteSetting, which checks scheme, host and
// port in turn, and falls back to this constant when one of them fails. Both cut the trailing '/'
// through SiteLength, so the text that was checked is the text that is joined.
const char kDefaultWebSite[] = "https://vomel.example";

namespace {

bool IsHostChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsAnchorChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Letters, digits, '-' and '.', 1..253 characters, no empty label, no
// label starting or ending with '-'.
bool IsValidHost(const char* host, size_t length)
{
    if (length == 0 || length > 253) return false;
    size_t labelStart = 0;
    // Runs one step past the end so that the last label is closed like the others; i == length is
    // tested before host[i] is read. "a.bc" closes labels at i = 1 (length 1) and i = 4 (4 - 2 =
    // 2).
    for (size_t i = 0; i <= length; ++i) {
        if (i < length && !IsHostChar(host[i])) return false;
        if (i == length || host[i] == '.') {
            const size_t labelLength = i - labelStart;
            if (labelLength == 0 || labelLength > 63) return false;
            if (host[labelStart] == '-' || host[i - 1] == '-') return false;
            labelStart = i + 1;
        }
    }
    return true;
}

// The setting without its one optional trailing '/'.
size_t SiteLength(const char* setting)
{
    size_t n = strlen(setting);
    if (n > 0 && setting[n - 1] == '/') --n;
    return n;
}

} // namespace

bool IsValidWebSiteSetting(const char* setting)
{
    if (!setting) return false;
    static const char kScheme[] = "https://";
    const size_t schemeLength = sizeof(kScheme) - 1;
    if (strncmp(setting, kScheme, schemeLength) != 0) return false;
    const size_t siteLength = SiteLength(setting);
    if (siteLength <= schemeLength) return false;
    const char* host = setting + schemeLength;
    const size_t rest = siteLength - schemeLength;
    size_t hostLength = 0;
    while (hostLength < rest && host[hostLength] != ':') ++hostLength;
    if (!IsValidHost(host, hostLength)) return false;
    if (hostLength == rest) return true;
    // ":port", 1 to 65535.
    const char* port = host + hostLength + 1;
    const size_t portLength = rest - hostLength - 1;
    // At most five digits keep value within 99999, far from overflow; "0" and "70000" pass the
    // digit loop and fail the range test.
    if (portLength == 0 || portLength > 5) return false;
    int32_t value = 0;
    for (size_t i = 0; i < portLength; ++i) {
        if (port[i] < '0' || port[i] > '9') return false;
        value = value * 10 + (port[i] - '0');
    }
    return value >= 1 && value <= 65535;
}

TQString BuildWebPageAddress(const char* setting, const char* anchor)
{
    const char* site = IsValidWebSiteSetting(setting) ? setting : kDefaultWebSite;
    TQString address(site, static_cast<int32_t>(SiteLength(site)), 0);
    address = TQString::ConcatText(address, "/tequo2/index.html");
    if (anchor && anchor[0]) {
        const size_t n = strlen(anchor);
        bool valid = n <= 64;
        // One character outside the set drops the whole anchor, and the page address is returned
        // without it.
        for (size_t i = 0; valid && i < n; ++i) valid = IsAnchorChar(anchor[i]);
        if (valid) {
            address = TQString::ConcatText(address, "#");
            address = TQString::ConcatText(address, anchor);
        }
    }
    return address;
}
