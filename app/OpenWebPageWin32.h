// Opening the program's web page and its help page with the shell.
#pragma once

#include "core/text/TQString.h"

// Opens the target (a file or an address) with the shell's default verb
// (SW_SHOWNORMAL). False when the shell could not open it: no program is
// registered for it, the program could not start, or the program it
// started ended at once with a failure code (a browser launcher that found
// no browser), so that the caller can tell the user.
bool OpenWithShell(const char* target);

// Opens the page (WebPage.h: https, the "WebSite" setting when it is a
// plain https site, else the program's own) with OpenWithShell, at the
// anchor when one is given. Answers what OpenWithShell answered; address
// receives the address when it is not null.
bool OpenWebPage(const char* anchor, TQString* address = nullptr);

// Test seam: while set, OpenWithShell hands the target to this function
// instead of the shell and answers what it answers.
typedef bool (*WebPageOpener)(const char* target);
void SetWebPageOpener(WebPageOpener opener);
