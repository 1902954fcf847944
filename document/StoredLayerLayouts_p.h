// The two stored layouts of a layer's properties: the header of a layer
// record (clipboard blocks, sub-layer lists) and the layer entry of the
// native document. They hold the same fields in different orders, so each
// layout has exactly one reader and one writer, here, named for it; nothing
// else packs or unpacks these bytes.
//
// Layer record header (LayerObject::ReadHeader, WriteHeader), little-
// endian, by the data version v the caller passes:
//   0   int32 blend mode    0..13
//   4   int32 opacity       0..100
//   8   int32 flags         bit 0 visible, 1 masked with below,
//                           2 protect opacity, 3 locked
//   12  int32 group id      >= 0 (v 9 and later only)
//   16  int32 name length   0..60 (at offset 12 for v 8 and earlier)
//   then the name bytes (Shift-JIS, no terminator)
//
// Native document layer entry (Tq2ImageLoader, Tq2ImageSaver), by the
// file version v:
//   0   int32 blend mode    0..13
//   4   int32 opacity       0..100
//   8   int32 flags         as above
//   12  int32 name length   0..60
//   16  int32 group id      >= 0 (v 10 and later)
//   20  int32 sub-layer count, -1 for a plain layer, from v 15 also -2 for
//       a layer that follows as its whole record (v 10 and later, layer
//       entries only: a sub-layer entry ends after the group id)
//   then the name bytes
//
// Blend mode, opacity and name length are checked as unsigned values, so
// negative ones fail too. The name limit is 60 bytes in every version of
// both layouts.
#pragma once

#include <stdint.h>

struct StoredLayerFields {
    int32_t blendMode;
    int32_t opacity;
    uint32_t flags;
    int32_t groupId;        // 0 where the layout holds none
    int32_t subLayerCount;  // -1 where the layout holds none
    int32_t nameLength;
};

// Longest name of either layout, in bytes.
const int32_t kStoredLayerNameLimit = 60;
// Longest fixed part of either layout.
const int32_t kStoredLayerFieldsMaxBytes = 24;

// --- Layer record header ----------------------------------------------------
// Bytes before the name: 20, or 16 for data version 8 and earlier.
int32_t GetLayerRecordHeaderBytes(int32_t version);
// Unpacks those bytes; false when a field is out of range (out untouched).
bool ReadLayerRecordHeader(const uint8_t* bytes, int32_t version, StoredLayerFields* out);
// Packs the current form (20 bytes; the sub-layer count is not stored);
// false, nothing packed, for values the reader would refuse.
bool WriteLayerRecordHeader(const StoredLayerFields& fields, uint8_t out[20]);

// --- Native document layer entry ---------------------------------------------
// Bytes before the name: 16 before version 10; from it 24 for a layer, 20
// for a sub-layer.
int32_t GetTq2LayerEntryBytes(int32_t version, bool subLayer);
// Unpacks those bytes; false when a field is out of range (out untouched).
bool ReadTq2LayerEntry(const uint8_t* bytes, int32_t version, bool subLayer, StoredLayerFields* out);
// Packs the current (version 15) form; false, nothing packed, for values
// the reader would refuse.
bool WriteTq2LayerEntry(const StoredLayerFields& fields, bool subLayer, uint8_t out[24]);
