// The layered texture image: the program's own compressed image format in
// which a model file may embed a texture, read and flattened into one
// 32-bit TQBitmap.
//
// A layered texture is a compressed container with id 0x7441 (the file
// starts with the bytes 41 74), without password. Its content, all int32
// little-endian:
//   header (12 bytes): kind (only the two low bits count: 1 a single image,
//     2 a layered image), width, height;
//   single image: pixel type (0..14), palette entry count, pixel data;
//   layered image: background (the 32-bit pixel the result starts from),
//     top-level layer count, then the layer records.
// A layer record (44 bytes): name length (at most 60), blend mode (0..13),
// opacity (0..100), flags (bit 0 visible, bit 14 clipped to the layer
// below, bit 15 and bits 16..31 kept), left, top, right, bottom (right and
// bottom exclusive), pixel type (-1 a group, 0..14 a raster layer), palette
// entry count (at most 256), child count; then the name's bytes, then for a
// raster layer with a non-empty rectangle its pixel data, then the children.
// Pixel data is what the BMP decoders read after an info header of the
// rectangle's (or image's) size and the type's bit count and compression.
//
// The content is outside input, read as a whole or refused: a malformed
// record, a short read, a layer whose pixels do not decode, a content whose
// CRC does not match (the container's closing check), a size outside
// 1..kLayeredTextureMaxSide, a nesting deeper than kLayeredTextureMaxDepth
// or a child count that the remaining data cannot hold gives null. Nothing
// is logged here; the container reader logs its own failures.
#pragma once

#include <stdint.h>

class TQBitmap;
class TQFile;
class TQImageLayer;
class TQInflate;

// Largest width and height of the image and of a layer's pixels.
const int32_t kLayeredTextureMaxSide = 8192;
// Deepest nesting of layers below the image (top-level layers are at 1).
const int32_t kLayeredTextureMaxDepth = 16;
// Bytes of a layer record and longest layer name.
const int32_t kLayeredTextureLayerBytes = 44;
const int32_t kLayeredTextureMaxName = 60;

// Reads the layered texture in file (taken over: destroyed on every path;
// null gives null) and answers the flattened 32-bit bitmap, which the
// caller owns; null when the texture is refused.
TQBitmap* ReadLayeredTexture(TQFile* file);

// Reads the content from an open reader (a container with the layered
// texture id), checks it and closes the reader on every path; the
// flattened bitmap or null.
TQBitmap* ReadLayeredTextureContent(TQInflate* reader);

// Reads one layer record with its subtree at the given nesting depth (1 for
// a top-level layer): a new group (TQImageLevelLayer) or raster layer
// (TQImageDrawLayer) holding one reference for the caller, or null.
TQImageLayer* ReadTextureLayer(TQInflate* reader, int32_t depth);
