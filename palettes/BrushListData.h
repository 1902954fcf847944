// BrushListData: the brushes of the brush list window, in tabs, and their
// files: BrushList.dat (every tab) and the *.btd tab exchange file (one).
//
// Each listed brush is a BrushObject held by value with its pattern and its
// preview, a 50 x 50 grey picture of its tip made when it is added.
// Documents and clipboard data name brush patterns by id: FindPattern
// resolves one (tabs in order, brushes in order).
//
// Files, little-endian:
//   BrushList.dat  "TQa2" "BRls" version (written 14, read up to 14),
//                  int32 tab count, tab records
//   *.btd          "TQa2" "BRtb" version (the same), one tab record
//   tab record     int32 name length n (1..20), n bytes Shift-JIS, int32
//                  brush count, brush records (BrushObject.h) at the
//                  file's version, each with its pattern and its preview
// Counts are outside input: a count that the rest of the file cannot hold
// (at the smallest record size) is refused before anything is read for it.
// BrushParam.dat carries the list file's tag and version: a list file must
// end right after its last tab, so that one is refused, not misread.
// Portable; user-interface thread only.
#pragma once

#include <stdint.h>

#include "core/io/TQSettingsFile.h"
#include "document/BrushObject.h"
#include "palettes/ListTabs.h"

class BrushTip;
class TQBitmapObject;
class TQFile;

const uint32_t kBrushListTag = TQFourCC("BRls");
const uint32_t kBrushTabFileTag = TQFourCC("BRtb");
// Side of a listed brush's preview in pixels.
const int32_t kBrushPreviewSide = 50;
// Fewest bytes a brush record takes (version 0, no images).
const int32_t kBrushRecordMinimumBytes = 49;

typedef ListTab<BrushObject> BrushTab;

// The preview of a brush: a 50 x 50 picture cleared to background (ARGB)
// with the tip in black at its centre (a scaled tip at half its size, any
// other 1:1, clipped), as a grey TQBitmapObject named name with id 0 and
// one reference for the caller; null for no tip or when memory runs out.
TQBitmapObject* MakeBrushPreview(const BrushTip* tip, const TQString& name, uint32_t background);

// One tab record into tab (name and brushes; the tab is the caller's);
// false for a name length outside 1..20, a brush count below 0 or above
// what the rest of the file can hold, a short read or a bad brush record.
bool ReadBrushTabRecord(TQFile* file, int32_t version, BrushTab* tab);
bool WriteBrushTabRecord(TQFile* file, const BrushTab& tab);

class BrushListData : public ListTabs<BrushObject> {
public:
    // The first pattern object, tabs in order and brushes in order, whose
    // id (its checksum) is id; null when none has it.
    TQBitmapObject* FindPattern(uint32_t id) const;

    // BrushList.dat after its header: appends the tabs in order and stops at
    // the first tab record that fails (the tabs before it stay). False for
    // a wrong header, a bad tab count or a failed tab.
    bool ReadListFile(TQFile* file);
    bool WriteListFile(TQFile* file) const;

    // A *.btd file: the tab is read whole into a new tab at position (-1:
    // at the end); the position, or -1 with the list unchanged for a wrong
    // header or any damage.
    int32_t ImportTabFile(TQFile* file, int32_t position);
    bool ExportTabFile(TQFile* file, int32_t tab) const;

    // The two first-start tabs: "円形" with round brushes of 1, 2, 4, 8, 12,
    // 16, 20, 30, 40, 60, 80 and 100 pixels and "ぼかし" with the same sizes,
    // soft edge on at position 100; each named by its display name and with
    // its preview. False when memory ran out on the way.
    bool AddDefaultTabs(uint32_t background);

    // Copies the brush under the name to the end of tab with a preview of
    // tip (made from the brush when tip is null); the index, or -1.
    int32_t AddBrush(int32_t tab, const BrushObject& brush, const TQString& name, const BrushTip* tip,
                     uint32_t background);
};
