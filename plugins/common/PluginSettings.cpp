// Checked settings values of the plug-ins.
#include "plugins/common/PluginSettings.h"

#include <string.h>

namespace {

// Corrects setting values by their rules and builds the registry path they are kept under.
// MakePluginSettingsKey has IsKeyPart check and measure both names before it copies anything.
const char kSettingsRoot[] = "Software\\vomel\\tequo2\\plugin\\";

// A name part of the key: not empty, no separator of its own. Shift-JIS
// second bytes can be 0x5C, so the text is walked character by character.
bool IsKeyPart(const char* text, size_t& length)
{
    if (!text || !*text) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (p[i]) {
        const unsigned char c = p[i];
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (lead) {
            // A lead byte right before the terminator has no second byte; stepping over two would
            // run past the end of the text.
            if (!p[i + 1]) return false;
            i += 2;
            continue;
        }
        if (c == '\\') return false;
        ++i;
    }
    length = i;
    return true;
}

} // namespace

int32_t CorrectPluginSetting(const PluginSettingRule& rule, int64_t value)
{
    // The comparison is done in 64 bits, so an unsigned registry value such as 4294967295 is seen
    // as too large and not as -1.
    if (value < rule.minimum || value > rule.maximum) return rule.fallback;
    return static_cast<int32_t>(value);
}

bool CorrectPluginSettings(const PluginSettingRule* rules, int32_t* values, int32_t count)
{
    bool unchanged = true;
    for (int32_t i = 0; rules && values && i < count; ++i) {
        const int32_t v = CorrectPluginSetting(rules[i], values[i]);
        if (v != values[i]) unchanged = false;
        values[i] = v;
    }
    return unchanged;
}

bool MakePluginSettingsKey(char* path, int32_t size, const char* library, const char* operation)
{
    size_t libraryLength = 0;
    size_t operationLength = 0;
    if (!path || size <= 0) return false;
    // From here on a refusal leaves an empty string in path.
    path[0] = '\0';
    if (!IsKeyPart(library, libraryLength) || !IsKeyPart(operation, operationLength)) return false;
    const size_t rootLength = sizeof kSettingsRoot - 1;
    const size_t total = rootLength + libraryLength + 1 + operationLength;
    // With the 29 characters of the root, "codecpack" and a three-letter operation make 29 + 9 + 1
    // + 3 = 42, so size must be at least 43.
    if (total + 1 > static_cast<size_t>(size)) return false;
    memcpy(path, kSettingsRoot, rootLength);
    memcpy(path + rootLength, library, libraryLength);
    path[rootLength + libraryLength] = '\\';
    memcpy(path + rootLength + libraryLength + 1, operation, operationLength);
    path[total] = '\0';
    return true;
}
