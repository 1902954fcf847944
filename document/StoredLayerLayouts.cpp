// The layer record header and the native document's layer entry: one
// reader and one writer for each (see StoredLayerLayouts_p.h).
#include "document/StoredLayerLayouts_p.h"

#include "document/DocumentBytes_p.h"

using tqdocument::PutLE32;
using tqdocument::ReadLE32;

namespace {

// Upper limits that readers and writers share through InRange, so a value refused on loading is
// also refused on saving. Fields travel as consecutive 32-bit little-endian values, and the
// layouts differ in field order and in which versions carry a group or a sublayer count.
const uint32_t kMaxBlendMode = 13;
const uint32_t kMaxOpacity = 100;
const uint32_t kMaxNameLength = static_cast<uint32_t>(kStoredLayerNameLimit);

// The checks both layouts share.
bool InRange(int32_t blendMode, int32_t opacity, int32_t groupId, int32_t nameLength)
{
    // The unsigned casts reject negatives with the same comparison as large values: -1 becomes
    // 4294967295. The group has no upper limit here, and flags are not checked.
    return static_cast<uint32_t>(blendMode) <= kMaxBlendMode && static_cast<uint32_t>(opacity) <= kMaxOpacity &&
           groupId >= 0 && static_cast<uint32_t>(nameLength) <= kMaxNameLength;
}

} // namespace

int32_t GetLayerRecordHeaderBytes(int32_t version)
{
    return version > 8 ? 20 : 16;
}

// No length is passed, so the caller must supply at least GetLayerRecordHeaderBytes(version)
// bytes.
bool ReadLayerRecordHeader(const uint8_t* bytes, int32_t version, StoredLayerFields* out)
{
    const bool hasGroup = version > 8;
    StoredLayerFields f;
    f.blendMode = ReadLE32(bytes);
    f.opacity = ReadLE32(bytes + 4);
    f.flags = static_cast<uint32_t>(ReadLE32(bytes + 8));
    f.groupId = hasGroup ? ReadLE32(bytes + 12) : 0;
    // The group sits before the name length, pushing it from offset 12 to 16 once version 9 is
    // reached.
    f.nameLength = ReadLE32(bytes + (hasGroup ? 16 : 12));
    f.subLayerCount = -1;
    // Fields are gathered in a local first, so a refused header leaves *out untouched.
    if (!InRange(f.blendMode, f.opacity, f.groupId, f.nameLength)) return false;
    *out = f;
    return true;
}

// Always produces the 20-byte form with a group, which the reader expects only for versions above
// 8.
bool WriteLayerRecordHeader(const StoredLayerFields& fields, uint8_t out[20])
{
    if (!InRange(fields.blendMode, fields.opacity, fields.groupId, fields.nameLength)) return false;
    PutLE32(out, static_cast<uint32_t>(fields.blendMode));
    PutLE32(out + 4, static_cast<uint32_t>(fields.opacity));
    PutLE32(out + 8, fields.flags);
    PutLE32(out + 12, static_cast<uint32_t>(fields.groupId));
    PutLE32(out + 16, static_cast<uint32_t>(fields.nameLength));
    return true;
}

int32_t GetTq2LayerEntryBytes(int32_t version, bool subLayer)
{
    // Four fields make 16 bytes; version 10 adds the group (20) and, for layers but not sublayers,
    // the count (24).
    if (version < 10) return 16;
    return subLayer ? 20 : 24;
}

bool ReadTq2LayerEntry(const uint8_t* bytes, int32_t version, bool subLayer, StoredLayerFields* out)
{
    StoredLayerFields f;
    f.blendMode = ReadLE32(bytes);
    f.opacity = ReadLE32(bytes + 4);
    f.flags = static_cast<uint32_t>(ReadLE32(bytes + 8));
    // Unlike the record header, the name length precedes the group, so its offset is 12 in every
    // version.
    f.nameLength = ReadLE32(bytes + 12);
    f.groupId = version >= 10 ? ReadLE32(bytes + 16) : 0;
    f.subLayerCount = version >= 10 && !subLayer ? ReadLE32(bytes + 20) : -1;
    // From version 15 a layer entry may announce a whole layer record (-2).
    const int32_t least = version >= 15 ? -2 : -1;
    // A count of -2 passes at version 15 but fails at 14. Sublayers and versions below 10 hold -1,
    // which passes either way.
    if (!InRange(f.blendMode, f.opacity, f.groupId, f.nameLength) || f.subLayerCount < least) return false;
    *out = f;
    return true;
}

bool WriteTq2LayerEntry(const StoredLayerFields& fields, bool subLayer, uint8_t out[24])
{
    if (!InRange(fields.blendMode, fields.opacity, fields.groupId, fields.nameLength)) return false;
    // No version is known here, so -2 is accepted; ReadTq2LayerEntry refuses such an entry below
    // version 15.
    if (!subLayer && fields.subLayerCount < -2) return false;
    PutLE32(out, static_cast<uint32_t>(fields.blendMode));
    PutLE32(out + 4, static_cast<uint32_t>(fields.opacity));
    PutLE32(out + 8, fields.flags);
    PutLE32(out + 12, static_cast<uint32_t>(fields.nameLength));
    PutLE32(out + 16, static_cast<uint32_t>(fields.groupId));
    // For a sublayer the last four bytes of out stay unwritten, matching its 20-byte entry.
    if (!subLayer) PutLE32(out + 20, static_cast<uint32_t>(fields.subLayerCount));
    return true;
}
