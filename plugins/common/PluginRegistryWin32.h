// The plug-ins' settings in the per-user registry, below
// "Software\\vomel\\tequo2\\plugin\\<library>\\<operation>" (HKEY_CURRENT_USER).
//
// Every setting is a REG_DWORD of 4 bytes named by its rule. Reading opens
// the key for reading only (a missing key leaves every value as it is);
// a missing value, one of another type or size, keeps the value it
// replaces, and every value read is corrected by its rule (read as signed
// when the rule's range reaches below 0, else as unsigned). Writing creates
// the key when needed and writes every value.
#pragma once

#include <stdint.h>

#include "plugins/common/PluginSettings.h"

// Reads what the key holds into values[0 .. count - 1]; false when the key
// could not be opened (values unchanged).
bool ReadPluginSettings(const char* library, const char* operation, const PluginSettingRule* rules, int32_t* values,
                        int32_t count);
// Writes values[0 .. count - 1]; false when the key could not be created or
// a value could not be written.
bool WritePluginSettings(const char* library, const char* operation, const PluginSettingRule* rules,
                         const int32_t* values, int32_t count);
