// What the image and layer process tests share: a small picture whose
// pixels name their own place, and an option store in memory.
#pragma once

#include <stdint.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "app/processes/ProcessOptions.h"
#include "raster/pixels/TQColor64.h"

namespace tqprocesstest {

struct Image {
    int32_t w;
    int32_t h;
    std::vector<TQColor64> px;

    Image(int32_t width, int32_t height) : w(width), h(height), px(static_cast<size_t>(width) * height) {}
    TQColor64& at(int32_t x, int32_t y) { return px[static_cast<size_t>(y) * w + x]; }
    // A distinct opaque colour per pixel: the source position is readable
    // back from the colour.
    void Number()
    {
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                TQColor64& p = at(x, y);
                p.r = static_cast<uint16_t>(x * 256);
                p.g = static_cast<uint16_t>(y * 256);
                p.b = 0;
                p.a = 0xFF00;
            }
        }
    }
};

// An option store in memory, nothing outside; values of another size are
// kept as such so that the readers see them refused.
class MemoryOptionStore : public ProcessOptionStore {
public:
    bool ReadDword(const char* key, const char* value, uint32_t& out) override
    {
        auto it = dwords.find(std::string(key) + "|" + value);
        if (it == dwords.end()) return false;
        out = it->second;
        return true;
    }
    bool ReadQword(const char* key, const char* value, uint64_t& out) override
    {
        auto it = qwords.find(std::string(key) + "|" + value);
        if (it == qwords.end()) return false;
        out = it->second;
        return true;
    }
    void WriteDword(const char* key, const char* value, uint32_t data) override
    {
        dwords[std::string(key) + "|" + value] = data;
    }
    void WriteQword(const char* key, const char* value, uint64_t data) override
    {
        qwords[std::string(key) + "|" + value] = data;
    }
    void SetDouble(const char* key, const char* value, double v)
    {
        uint64_t bits = 0;
        memcpy(&bits, &v, 8);
        qwords[std::string(key) + "|" + value] = bits;
    }
    double GetDouble(const char* key, const char* value)
    {
        double v = 0;
        uint64_t bits = qwords[std::string(key) + "|" + value];
        memcpy(&v, &bits, 8);
        return v;
    }

    std::map<std::string, uint32_t> dwords;
    std::map<std::string, uint64_t> qwords;
};

} // namespace tqprocesstest
