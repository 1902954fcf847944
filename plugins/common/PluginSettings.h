// Settings values of the plug-ins: each setting is one int32 with a range
// and the value that replaces one outside it.
//
// A value reaches a plug-in from the per-user registry, from a batch
// set-up object made by the same library, or from a parameter block the
// host kept; every one of these paths corrects it by the same rule before
// the plug-in uses it, so a damaged registry value, block or handle can
// never put a value outside its range into a process.
#pragma once

#include <stdint.h>

struct PluginSettingRule {
    const char* name;  // the registry value's name (REG_DWORD)
    int32_t minimum;
    int32_t maximum;
    int32_t fallback;  // what a value outside minimum..maximum becomes
};

// The value when it lies in the rule's range, the fallback otherwise.
int32_t CorrectPluginSetting(const PluginSettingRule& rule, int64_t value);

// Corrects count values in place; true when none had to change.
bool CorrectPluginSettings(const PluginSettingRule* rules, int32_t* values, int32_t count);

// The registry key of an operation's settings below the current user:
// "Software\\vomel\\tequo2\\plugin\\" library "\\" operation. False when
// either name is null or empty, holds '\\' or the path would not fit size
// bytes with its terminating zero.
bool MakePluginSettingsKey(char* path, int32_t size, const char* library, const char* operation);
