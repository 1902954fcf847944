// The recent submenus of the File menu: one item per entry of a recent
// list, brought up to date each time the File menu opens.
#pragma once

#include <stdint.h>

#include <string>

#include "core/TQPlatform.h"
#include "core/containers/TQArray.h"
#include "core/text/TQString.h"

// Brings a submenu up to the list: with an empty list the submenu keeps
// what it has (at first its disabled placeholder item); otherwise the
// placeholder goes, the items take the entries' texts in order, missing
// items are appended (id = firstId + position), surplus ones removed. An
// item shows its entry as it is (a '&' is shown, not taken as a mnemonic).
// True when the submenu changed.
bool RefreshRecentMenu(HMENU submenu, const TQArray<TQString>& list, int32_t placeholderId, int32_t firstId);

// The menu text of an entry: the Shift-JIS text as UTF-16 with every '&'
// doubled.
std::wstring RecentMenuText(const TQString& entry);
