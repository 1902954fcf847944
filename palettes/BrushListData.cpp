// The brush list's brushes and files (see BrushListData.h).
#include "palettes/BrushListData.h"

#include <new>

#include "core/TQLog.h"
#include "core/io/TQFile.h"
#include "core/io/TQSettingsFile.h"
#include "document/BrushTip.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQBitmapObject.h"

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
    for (int32_t i = 0; i < count; ++i) picture.pixels[i] = background;
    if (tip->IsScaled()) {
        // Centre and size in tenths of a pixel: half the tip's size.
        const int32_t size10 = static_cast<int32_t>(tip->size * 5.0f);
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
    object->bitmap = grey;
    object->checksum = 0;
    object->Acquire();
    return object;
}

bool ReadBrushTabRecord(TQFile* file, int32_t version, BrushTab* tab)
{
    if (!file || !tab) return false;
    const int32_t nameLength = file->ReadInt32(0);
    if (!file->GetReadStatus() || nameLength < 1 || nameLength > kListTabNameLimit) return false;
    TQString name = file->ReadString(nameLength);
    if (!file->GetReadStatus() || name.GetLength() != nameLength) return false;
    const int32_t count = file->ReadInt32(-1);
    if (!file->GetReadStatus() || count < 0) return false;
    if (static_cast<int64_t>(count) * kBrushRecordMinimumBytes > RemainingBytes(file)) return false;
    tab->name = name;
    tab->chosen = -1;
    tab->entries.SetSize(0);
    for (int32_t i = 0; i < count; ++i) {
        BrushObject brush;
        if (!brush.Read(file, version)) return false;
        if (tab->entries.Add(brush) < 0) return false;
    }
    if (count > 0) tab->chosen = 0;
    return true;
}

bool WriteBrushTabRecord(TQFile* file, const BrushTab& tab)
{
    if (!file || !IsValidTabName(tab.name)) return false;
    if (!file->WriteInt32(tab.name.GetLength()) || !file->WriteBytes(tab.name.GetData(), tab.name.GetLength()) ||
        !file->WriteInt32(tab.entries.GetCount())) {
        return false;
    }
    for (int32_t i = 0; i < tab.entries.GetCount(); ++i) {
        if (!const_cast<BrushObject&>(tab.entries[i]).Write(file, true, true)) return false;
    }
    return !file->HasWriteFailed();
}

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
    uint32_t version = 0;
    if (!CheckSettingsFileHeader(file, kBrushListTag, 0, kBrushRecordVersion, &version)) return false;
    const int32_t count = file->ReadInt32(-1);
    if (!file->GetReadStatus() || count < 0) return false;
    // A tab record takes at least 9 bytes (length, one name byte, count).
    if (static_cast<int64_t>(count) * 9 > RemainingBytes(file)) return false;
    for (int32_t i = 0; i < count; ++i) {
        BrushTab* tab = new (std::nothrow) BrushTab();
        if (!tab) return false;
        if (!ReadBrushTabRecord(file, static_cast<int32_t>(version), tab) || InsertTabObject(tab, -1) < 0) {
            delete tab;
            WriteLog("[BrushListData::ReadListFile]タブ%dを読み込めませんでした。\n", static_cast<int>(i));
            return false;
        }
    }
    return true;
}

bool BrushListData::WriteListFile(TQFile* file) const
{
    if (!WriteSettingsFileHeader(file, kBrushListTag, kBrushRecordVersion)) return false;
    if (!file->WriteInt32(GetTabCount())) return false;
    for (int32_t t = 0; t < GetTabCount(); ++t) {
        if (!WriteBrushTabRecord(file, *GetTab(t))) return false;
    }
    return !file->HasWriteFailed();
}

int32_t BrushListData::ImportTabFile(TQFile* file, int32_t position)
{
    uint32_t version = 0;
    if (!CheckSettingsFileHeader(file, kBrushTabFileTag, 0, kBrushRecordVersion, &version)) return -1;
    BrushTab* tab = new (std::nothrow) BrushTab();
    if (!tab) return -1;
    const int32_t at = ReadBrushTabRecord(file, static_cast<int32_t>(version), tab) ? InsertTabObject(tab, position)
                                                                                    : -1;
    if (at < 0) delete tab;
    return at;
}

bool BrushListData::ExportTabFile(TQFile* file, int32_t tab) const
{
    const BrushTab* t = GetTab(tab);
    if (!t || !WriteSettingsFileHeader(file, kBrushTabFileTag, kBrushRecordVersion)) return false;
    return WriteBrushTabRecord(file, *t);
}

int32_t BrushListData::AddBrush(int32_t tab, const BrushObject& brush, const TQString& name, const BrushTip* tip,
                                uint32_t background)
{
    if (!GetTab(tab)) return -1;
    BrushObject copy(brush);
    copy.SetName(name);
    BrushTip* made = nullptr;
    if (!tip) {
        made = copy.CreateTip();
        tip = made;
    }
    TQBitmapObject* preview = MakeBrushPreview(tip, name, background);
    delete made;
    if (copy.preview) copy.preview->Release();
    copy.preview = preview;
    return AppendEntry(tab, copy);
}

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
