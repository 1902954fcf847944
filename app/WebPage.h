// The address of the program's web page.
//
// The page is "/tequo2/index.html" (with "#anchor" when an anchor is
// given) on the program's own site, always over https. A setting may name
// another site; it is taken only when it is a plain https address of a
// host (an optional port and one trailing '/' allowed; no user name, path,
// query or fragment), so that a changed setting can never make the program
// open another scheme or a crafted address.
#pragma once

#include "core/text/TQString.h"

// The program's own site.
extern const char kDefaultWebSite[];

// True for a setting of the accepted form, e.g. "https://example.org" or
// "https://example.org:8443/".
bool IsValidWebSiteSetting(const char* setting);

// The page address: the setting when it is valid, else the program's own
// site, then "/tequo2/index.html" and, for an anchor of letters, digits,
// '-' and '_' (at most 64), "#" and the anchor. A null or empty setting or
// anchor counts as none.
TQString BuildWebPageAddress(const char* setting, const char* anchor);
