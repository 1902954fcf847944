// The keyboard table's portable part: the layout of Accelerator.dat, its
// checked reading and its writing in memory, the key names and the
// shortcut texts shown behind the menu items.
//
// Accelerator.dat, little-endian: "TQal", "TQa2", a signed 32-bit count,
// then count entries of 6 bytes (flags, a padding byte, key, command) in
// table order. The file is outside input: a file whose signatures, count,
// length or entries do not fit is damaged and not used (the main window
// then keeps the default keys and leaves the file as it is).
//
// Entries are the system's accelerator records (ACCEL on Windows); the
// functions take any record with the fields fVirt, key and cmd.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/text/TQString.h"

// Flag bits of an entry.
enum : uint8_t {
    kAccelVirtKey = 0x01,
    kAccelNoInvert = 0x02,
    kAccelShift = 0x04,
    kAccelControl = 0x08,
    kAccelAlt = 0x10,
    kAccelKnownFlags = 0x1F,
};

// Merged keys take the ids 0xC000 + group up to 0xFFFF, so at most 16,384
// groups exist; each needs two entries of one key, so a table of at most
// 32,768 entries never runs out of ids. Command ids from 0xC000 on are the
// merged keys' own and no entry may name one.
const int32_t kMaxAcceleratorEntries = 32768;
const int32_t kFirstMergedId = 0xC000;

const int32_t kAcceleratorHeaderBytes = 12;
const int32_t kAcceleratorEntryBytes = 6;

// Results of ParseAcceleratorData.
enum : int32_t {
    kAccelFileRead = 0,      // the entries (possibly none, for a count of 0)
    kAccelFileForeign = 1,   // too short for the header or other signatures
    kAccelFileBadCount = 2,  // negative or above kMaxAcceleratorEntries
    kAccelFileBadLength = 3, // fewer or more bytes than the count needs
    kAccelFileBadEntry = 4,  // an entry with unknown flags, no key or no usable command
};

// One row of the key-name table (89 rows, in the order of the key
// assignment's key list).
struct KeyNameRow {
    uint16_t code;
    const char* name;
};
const int32_t kKeyNameCount = 89;
extern const KeyNameRow kKeyNameTable[kKeyNameCount];
// The row of a virtual-key code, or -1.
int32_t FindKeyNameRow(uint16_t code);

// Whether one entry may be used: known flags only, a key (a virtual-key
// code 1..254 with the virtual-key flag), and a command id 1..0xBFFF.
bool IsUsableAccelerator(uint8_t flags, uint16_t key, uint16_t command);

// The shortcut text of flags and key: "Ctrl", "Shift", "Alt" and the key
// joined by "+"; with the virtual-key flag the key's name (a key without
// a name gives an empty text), else the key's low byte as one character.
TQString MakeShortcutText(uint8_t flags, uint16_t key);

template <typename Entry>
int32_t ParseAcceleratorData(const uint8_t* data, size_t size, TQArray<Entry>& out);

template <typename Entry>
bool SerializeAcceleratorData(const Entry* entries, int32_t count, TQArray<uint8_t>& out);

// GetShortcutText: the text of the first entry bound to command (empty
// when none is).
template <typename Entry>
TQString GetShortcutText(const Entry* entries, int32_t count, uint16_t command)
{
    for (int32_t i = 0; i < count; ++i) {
        if (entries[i].cmd == command) return MakeShortcutText(entries[i].fVirt, entries[i].key);
    }
    return TQString();
}

namespace accelfile {
inline uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
// "TQal" and "TQa2" as the little-endian words of the file.
const uint32_t kSignature1 = 0x6C615154u;
const uint32_t kSignature2 = 0x32615154u;
} // namespace accelfile

template <typename Entry>
int32_t ParseAcceleratorData(const uint8_t* data, size_t size, TQArray<Entry>& out)
{
    out.SetSize(0);
    if (!data || size < static_cast<size_t>(kAcceleratorHeaderBytes)) return kAccelFileForeign;
    if (accelfile::Read32(data) != accelfile::kSignature1 || accelfile::Read32(data + 4) != accelfile::kSignature2) {
        return kAccelFileForeign;
    }
    const int32_t count = static_cast<int32_t>(accelfile::Read32(data + 8));
    if (count < 0 || count > kMaxAcceleratorEntries) return kAccelFileBadCount;
    if (size != static_cast<size_t>(kAcceleratorHeaderBytes) + static_cast<size_t>(count) * kAcceleratorEntryBytes) {
        return kAccelFileBadLength;
    }
    // Every entry is checked before any is taken.
    const uint8_t* p = data + kAcceleratorHeaderBytes;
    for (int32_t i = 0; i < count; ++i, p += kAcceleratorEntryBytes) {
        if (!IsUsableAccelerator(p[0], accelfile::Read16(p + 2), accelfile::Read16(p + 4))) return kAccelFileBadEntry;
    }
    if (count > 0 && !out.SetSize(count)) return kAccelFileBadLength;
    p = data + kAcceleratorHeaderBytes;
    for (int32_t i = 0; i < count; ++i, p += kAcceleratorEntryBytes) {
        Entry& e = out[i];
        e.fVirt = p[0];
        e.key = accelfile::Read16(p + 2);
        e.cmd = accelfile::Read16(p + 4);
    }
    return kAccelFileRead;
}

template <typename Entry>
bool SerializeAcceleratorData(const Entry* entries, int32_t count, TQArray<uint8_t>& out)
{
    out.SetSize(0);
    if (count < 0 || count > kMaxAcceleratorEntries) return false;
    if (!out.SetSize(kAcceleratorHeaderBytes + count * kAcceleratorEntryBytes)) return false;
    uint8_t* p = out.GetData();
    auto put32 = [](uint8_t* q, uint32_t v) {
        q[0] = static_cast<uint8_t>(v);
        q[1] = static_cast<uint8_t>(v >> 8);
        q[2] = static_cast<uint8_t>(v >> 16);
        q[3] = static_cast<uint8_t>(v >> 24);
    };
    put32(p, accelfile::kSignature1);
    put32(p + 4, accelfile::kSignature2);
    put32(p + 8, static_cast<uint32_t>(count));
    p += kAcceleratorHeaderBytes;
    for (int32_t i = 0; i < count; ++i, p += kAcceleratorEntryBytes) {
        p[0] = static_cast<uint8_t>(entries[i].fVirt);
        p[1] = 0;
        p[2] = static_cast<uint8_t>(entries[i].key);
        p[3] = static_cast<uint8_t>(entries[i].key >> 8);
        p[4] = static_cast<uint8_t>(entries[i].cmd);
        p[5] = static_cast<uint8_t>(entries[i].cmd >> 8);
    }
    return true;
}
