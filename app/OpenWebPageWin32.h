// Opening the program's web page in the default browser.
#pragma once

// Opens the page (WebPage.h: https, the "WebSite" setting when it is a
// plain https site, else the program's own) with ShellExecuteA (no verb,
// SW_SHOWNORMAL), at the anchor when one is given.
void OpenWebPage(const char* anchor);

// Test seam: while set, the address goes to this function instead of the
// shell.
typedef void (*WebPageOpener)(const char* address);
void SetWebPageOpener(WebPageOpener opener);
