// The keyboard table on Windows: Accelerator.dat read and written, the
// shortcut texts written behind the menu items, and the search of an entry
// by key within a command category (see AcceleratorTable.h for the file).
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "app/AcceleratorTable.h"
#include "core/TQPlatform.h"
#include "core/containers/TQArray.h"
#include "core/text/TQString.h"

class CommandTable;

// Reads Accelerator.dat into table: true with its entries (an empty table
// for a count of 0). False, with the table empty, when the file is missing
// or damaged; *status (may be null) then says why (kAccelFile...; -1 the
// file could not be opened or read).
bool ReadAcceleratorFile(TQArray<ACCEL>& table, const char* path, int32_t* status = nullptr);
// Writes the table through a temporary file next to path that then
// replaces it; false (the temporary file removed, the old file unchanged)
// when any step fails.
bool WriteAcceleratorFile(const TQArray<ACCEL>& table, const char* path);
// The table the program starts with: Accelerator.dat when it can be read,
// else the default keys. A file that exists but is damaged is logged and
// left as it is. True when the file's table was taken.
bool LoadAcceleratorTable(TQArray<ACCEL>& table, const char* path);

TQString GetShortcutText(const TQArray<ACCEL>& table, int32_t commandId);
// Writes the shortcut of the command behind the item's text (after a tab);
// true when the item's text changed.
bool SetMenuItemShortcut(const TQArray<ACCEL>& table, HMENU menu, int32_t position, int32_t commandId);
// Every item of the menu and its submenus; true when any text changed.
bool UpdateMenuShortcuts(const TQArray<ACCEL>& table, HMENU menu);

// The first entry from start on with the key and flags whose command is of
// the category (the command's process reports it; a command without a
// process counts as category 0 when it is a recent-list id 160..199). A
// category below 0 matches every command. -1 when there is none.
int32_t FindAcceleratorEntry(const TQArray<ACCEL>& table, const CommandTable& commands, uint16_t key,
                             uint8_t flags, int32_t category, int32_t start);
