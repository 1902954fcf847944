// Image-type detection: which reader a texture held in memory needs, told
// from its first bytes.
//
// Image type codes (codes 0 to 5 are also the slots of the GDI+ encoder
// table; no data is detected as 2):
//  -1 unknown, 0 BMP, 1 JPEG, 3 GIF, 4 TIFF, 5 PNG (the GDI+ decoder),
//   6 DDS, 7 a compressed container whose content starts "TQim", 8 one whose
//   content starts "TQa2" (the native document), 9 the layered texture
//   container (id 0x7441, the layered texture reader), 10 a container with
//   id 0x6641.
#pragma once

#include <stdint.h>

const int32_t kTQImageTypeUnknown = -1;
const int32_t kTQImageTypeBmp = 0;
const int32_t kTQImageTypeJpeg = 1;
const int32_t kTQImageTypeGif = 3;
const int32_t kTQImageTypeTiff = 4;
const int32_t kTQImageTypePng = 5;
const int32_t kTQImageTypeDds = 6;
const int32_t kTQImageTypeTQim = 7;
const int32_t kTQImageTypeTQa2 = 8;
const int32_t kTQImageTypeLayeredTexture = 9;
const int32_t kTQImageTypeContainer6641 = 10;

// The image type code of the size bytes at data (null or too short for any
// test: -1). A compressed container (id 0xFA41) is opened to read its first
// four bytes; one that cannot be read falls through to the plain tests.
int32_t DetectImageType(const void* data, uint32_t size);
