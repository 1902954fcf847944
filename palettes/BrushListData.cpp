// The brush list's brushes and files (see BrushListData.h).
#include "palettes/BrushListData.h"

#include <new>

#include "core/TQLog.h"
#include "core/io/TQFile.h"
#include "core/io/TQSettingsFile.h"
#include "document/BrushTip.h"
#include "palettes/ListTabFiles.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQBitmapObject.h"

// Keeps tabs of brushes, moves them to and from files and gives each added brush a small grey
// preview. File work goes through shared list-tab functions that take the two tab record functions
// here as callbacks, and these in turn call the brush's own Read and Write. New brushes pass
// through AddBrush, which also serves the default tabs. The byte count below is 0 for a null file
// or a position at or past the end, so callers never see a negative rest.
int64_t RemainingBytes(TQFile* file)
{
    if (!file) return 0;
    const int64_t rest = file->GetSize() - file->Tell();
    return rest > 0 ? rest : 0;
}

TQBitmapObject* MakeBrushPreview(const BrushTip* tip, const TQString& name, uint32_t background)
{
    if (!tip) return nullptr;
    TQBitmap picture;
    if (!picture.Create(kBrushPreviewSide, kBrushPreviewSide)) return nullptr;
    const int32_t count = kBrushPreviewSide * kBrushPreviewSide;
    // The background is laid down first because the tip is drawn over it, and the grey copy is
    // then taken of both together.
    for (int32_t i = 0; i < count; ++i) picture.pixels[i] = background;
    if (tip->IsScaled()) {
        // Centre and size in tenths of a pixel: half the tip's size.
        const int32_t size10 = static_cast<int32_t>(tip->size * 5.0f);
        // A very small tip is raised to 1: size 0.1 gives 0.5, which truncates to 0.
        tip->DrawPreviewScaled(picture.pixels, kBrushPreviewSide, kBrushPreviewSide, kBrushPreviewSide * 5,
                               kBrushPreviewSide * 5, size10 > 0 ? size10 : 1);
    } else {
        tip->DrawPreview(picture.pixels, kBrushPreviewSide, kBrushPreviewSide, kBrushPreviewSide / 2,
                         kBrushPreviewSide / 2);
    }
    TQBitmap* grey = picture.CreateGrayCopy();
    if (!grey) return nullptr;
    TQBitmapObject* object = new (std::nothrow) TQBitmapObject(name);
    if (!object) {
        delete grey;
        return nullptr;
    }
    // The grey copy now belongs to the object; before this point a failure has to delete it here.
    object->bitmap = grey;
    object->checksum = 0;
    // This reference is passed on to the caller, who has to release it; AddBrush stores it in the
    // brush.
    object->Acquire();
    return object;
}

bool ReadBrushTabRecord(TQFile* file, int32_t version, BrushTab* tab)
{
    return ReadListTabRecord(file, kBrushRecordMinimumBytes, tab,
                             [file, version](BrushObject& brush) { return brush.Read(file, version); });
}

// The const_cast is needed because Write is not a const method.
bool WriteBrushTabRecord(TQFile* file, const BrushTab& tab)
{
    return WriteListTabRecord(file, tab, [file](const BrushObject& brush) {
        return const_cast<BrushObject&>(brush).Write(file, true, true);
    });
}

// Returns the first match in tab order without taking a reference, so a caller that keeps the
// pattern must acquire its own. Entries without a pattern are skipped.
TQBitmapObject* BrushListData::FindPattern(uint32_t id) const
{
    for (int32_t t = 0; t < GetTabCount(); ++t) {
        const BrushTab* tab = GetTab(t);
        for (int32_t i = 0; i < tab->entries.GetCount(); ++i) {
            TQBitmapObject* pattern = tab->entries[i].pattern;
            if (pattern && pattern->checksum == id) return pattern;
        }
    }
    return nullptr;
}

bool BrushListData::ReadListFile(TQFile* file)
{
    // BrushParam.dat carries the same tag and version: only a file that is
    // a brush list to its last byte is taken.
    return ReadListTabsFile(*this, file, kBrushListTag, kBrushRecordVersion, "BrushListData", ReadBrushTabRecord,
                            true);
}

bool BrushListData::WriteListFile(TQFile* file) const
{
    return WriteListTabsFile(*this, file, kBrushListTag, kBrushRecordVersion, WriteBrushTabRecord);
}

// A single tab has its own tag but shares the version and record functions with the whole list, so
// a change to the brush record affects both kinds of file.
int32_t BrushListData::ImportTabFile(TQFile* file, int32_t position)
{
    return ImportListTabFile(*this, file, position, kBrushTabFileTag, kBrushRecordVersion, ReadBrushTabRecord);
}

bool BrushListData::ExportTabFile(TQFile* file, int32_t tab) const
{
    return ExportListTabFile(*this, file, tab, kBrushTabFileTag, kBrushRecordVersion, WriteBrushTabRecord);
}

int32_t BrushListData::AddBrush(int32_t tab, const BrushObject& brush, const TQString& name, const BrushTip* tip,
                                uint32_t background)
{
    if (!GetTab(tab)) return -1;
    // Name and preview are set on a copy, so the caller's brush stays as it was.
    BrushObject copy(brush);
    copy.SetName(name);
    BrushTip* made = nullptr;
    if (!tip) {
        made = copy.CreateTip();
        tip = made;
    }
    TQBitmapObject* preview = MakeBrushPreview(tip, name, background);
    // Only a tip made here is deleted; one passed in stays the caller's, and made is then null.
    // The preview is already drawn, so the tip is no longer needed.
    delete made;
    // The copy's earlier preview is released before its pointer is overwritten. A null preview
    // does not stop the brush from being added.
    if (copy.preview) copy.preview->Release();
    copy.preview = preview;
    return AppendEntry(tab, copy);
}

// Adds two tabs of twelve brushes each, the second with soft edges. A failure ends it at once, and
// tabs and brushes added up to then stay in the list.
bool BrushListData::AddDefaultTabs(uint32_t background)
{
    static const float kSizes[12] = {1, 2, 4, 8, 12, 16, 20, 30, 40, 60, 80, 100};
    static const char* const kNames[2] = {"円形", "ぼかし"};
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t tab = InsertTab(TQString(kNames[k]), -1);
        if (tab < 0) return false;
        for (float size : kSizes) {
            BrushObject brush;
            brush.size = size;
            if (k == 1) {
                brush.softEdge = true;
                brush.softEdgePosition = 100;
            }
            if (AddBrush(tab, brush, brush.GetDisplayName(), nullptr, background) < 0) return false;
        }
    }
    return true;
}
