// ColorSettings: what the colour palette stores in Color.dat, and the
// reader and writer of that file.
//
// Color.dat (little-endian, 44 bytes): the settings-file header ("TQa2",
// "COlo", version 0), colour 0, colour 1 (0xAARRGGBB), the active index (0
// or 1), the slider mode (0 RGB, 1 HSV), then the start and end colours of
// gradation strip 1140 and of strip 1141. Only a file of exactly that form
// is taken: a wrong header, another version, an index or mode outside 0 and
// 1, a short file or bytes after the last word refuse the whole file.
#pragma once

#include <stdint.h>

class TQFile;

const uint32_t kColorFileTag = 0x6F6C4F43u;  // "COlo"
const uint32_t kColorFileVersion = 0;
const int32_t kColorFileSize = 44;

struct ColorContent {
    uint32_t colors[2];
    int32_t activeIndex;
    int32_t mode;
    uint32_t strips[2][2];  // [strip 1140 / 1141][start / end]

    // Black drawing colour (active), white background, RGB, strips from
    // black to white.
    ColorContent();
    bool operator==(const ColorContent& other) const;
};

// True only for a whole valid file; out is then filled, else left alone.
bool ReadColorFile(TQFile* file, ColorContent* out);
bool WriteColorFile(TQFile* file, const ColorContent& content);
