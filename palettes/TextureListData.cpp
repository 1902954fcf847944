// The texture list's textures and files (see TextureListData.h).
#include "palettes/TextureListData.h"

#include <new>

#include "core/TQLog.h"
#include "core/io/TQFile.h"
#include "palettes/ListTabFiles.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQBitmapObject.h"

namespace {

// Fewest bytes of a texture record: name length, one name byte, the id of
// version 1, the two presence bytes.
int32_t MinimumTextureRecordBytes(bool withId)
{
    // With the id 4 + 1 + 4 + 1 + 1 = 11 bytes, without it 4 + 1 + 1 + 1 = 7. A change to the
    // record's layout in Write has to be followed here.
    return withId ? 11 : 7;
}

// Reads a TQcb record into a new object named name; null on failure or for
// an image brush tips cannot read (not 8-bit, a side outside 1..512).
TQBitmapObject* ReadImageObject(TQFile* file, const TQString& name)
{
    TQBitmap* bitmap = new (std::nothrow) TQBitmap();
    if (!bitmap) return nullptr;
    if (!bitmap->ReadRecord(file) || !bitmap->IsPalettised() ||
        !IsRegistrableTextureSize(bitmap->width, bitmap->height)) {
        delete bitmap;
        return nullptr;
    }
    TQBitmapObject* object = new (std::nothrow) TQBitmapObject(name);
    if (!object) {
        delete bitmap;
        return nullptr;
    }
    object->bitmap = bitmap;
    // This reference goes to the caller, who has to release it.
    object->Acquire();
    return object;
}

// Acquires before it releases, so sharing an object with itself cannot drop its last reference.
// The target must be null or hold a counted reference; a null source just clears it.
void Share(TQBitmapObject*& target, TQBitmapObject* source)
{
    if (source) source->Acquire();
    if (target) target->Release();
    target = source;
}

} // namespace

// A copy shares the images instead of duplicating them. Both pointers start as null because Share
// releases whatever the target held.
RegisterTexture::RegisterTexture(const RegisterTexture& other)
    : name(other.name), texture(nullptr), preview(nullptr)
{
    Share(texture, other.texture);
    Share(preview, other.preview);
}

RegisterTexture& RegisterTexture::operator=(const RegisterTexture& other)
{
    if (this == &other) return *this;
    name = other.name;
    Share(texture, other.texture);
    Share(preview, other.preview);
    return *this;
}

RegisterTexture::~RegisterTexture()
{
    Share(texture, nullptr);
    Share(preview, nullptr);
}

// The id is the texture object's checksum, and 0 when there is no texture.
uint32_t RegisterTexture::GetId() const
{
    return texture ? texture->checksum : 0;
}

// Reads into a local entry and assigns it only at the end, so a failed read leaves this one
// unchanged, and the local's destructor releases any image already read.
bool RegisterTexture::Read(TQFile* file, bool withId)
{
    if (!file) return false;
    const int32_t length = file->ReadInt32(0);
    // The length is checked before it is used, so a damaged file cannot ask for a huge name.
    if (!file->GetReadStatus() || length < 1 || length > kTextureNameLimit) return false;
    const TQString readName = file->ReadString(length);
    if (!file->GetReadStatus() || readName.GetLength() != length) return false;
    const uint32_t id = withId ? file->ReadUInt32(0) : 0;
    if (!file->GetReadStatus()) return false;
    RegisterTexture read;
    read.name = readName;
    const uint8_t hasTexture = file->ReadUInt8(0xFF);
    // Only 0 and 1 are accepted; another value means the record is damaged or out of step.
    if (!file->GetReadStatus() || hasTexture > 1) return false;
    if (hasTexture) {
        read.texture = ReadImageObject(file, readName);
        if (!read.texture) return false;
        // Records without an id get the bitmap's CRC, the same way MakeTextureObject makes the id
        // of a new texture.
        read.texture->checksum = withId ? id : read.texture->bitmap->GetCrc32();
    }
    const uint8_t hasPreview = file->ReadUInt8(0xFF);
    if (!file->GetReadStatus() || hasPreview > 1) return false;
    if (hasPreview) {
        read.preview = ReadImageObject(file, readName);
        if (!read.preview) return false;
        read.preview->checksum = 0;
    }
    *this = read;
    return true;
}

// Writes the layout that Read expects with withId true. The id is written even without a texture,
// as 0, so the fields keep their order.
bool RegisterTexture::Write(TQFile* file) const
{
    if (!file || name.GetLength() < 1 || name.GetLength() > kTextureNameLimit) return false;
    // An object without a bitmap counts as absent; its presence byte is 0 and no image follows.
    const bool hasTexture = texture && texture->bitmap;
    const bool hasPreview = preview && preview->bitmap;
    if (!file->WriteInt32(name.GetLength()) || !file->WriteBytes(name.GetData(), name.GetLength()) ||
        !file->WriteUInt32(hasTexture ? texture->checksum : 0) || !file->WriteUInt8(hasTexture ? 1 : 0)) {
        return false;
    }
    if (hasTexture && !texture->bitmap->WriteRecord(file)) return false;
    if (!file->WriteUInt8(hasPreview ? 1 : 0)) return false;
    if (hasPreview && !preview->bitmap->WriteRecord(file)) return false;
    return !file->HasWriteFailed();
}

// Builds a square picture and returns a grey copy of it, which the caller owns. A texture that
// fits is tiled at its own size; one with either side too large is fitted to the square.
TQBitmap* MakeTexturePreview(TQBitmap* texture)
{
    if (!texture || texture->width <= 0 || texture->height <= 0) return nullptr;
    TQBitmap picture;
    if (!picture.Create(kTexturePreviewSide, kTexturePreviewSide)) return nullptr;
    const int32_t side = kTexturePreviewSide;
    // Starts from opaque white, so pixels the texture does not cover are defined.
    for (int32_t i = 0; i < side * side; ++i) picture.pixels[i] = 0xFFFFFFFFu;
    const int32_t w = texture->width;
    const int32_t h = texture->height;
    if (w <= side && h <= side) {
        // Start so that one copy lies at the centre (wrapped by the tiler).
        texture->TileToArgb32(picture.pixels, side, side, side, side, (w - side) / 2, (h - side) / 2);
    } else {
        texture->FitToArgb32(picture.pixels, side, side, side, side);
    }
    return picture.CreateGrayCopy();
}

// Takes only an image that is not palettised and leaves it unchanged; the object gets a grey copy.
// The caller receives one reference and has to release it.
TQBitmapObject* MakeTextureObject(TQBitmap* image, const TQString& name)
{
    if (!image || image->IsPalettised() || image->width <= 0 || image->height <= 0) return nullptr;
    TQBitmap* grey = image->CreateGrayCopy();
    if (!grey) return nullptr;
    TQBitmapObject* object = new (std::nothrow) TQBitmapObject(name);
    if (!object) {
        delete grey;
        return nullptr;
    }
    object->bitmap = grey;
    // The id comes from the grey copy, not from the colour image.
    object->checksum = grey->GetCrc32();
    object->Acquire();
    return object;
}

bool ReadTextureTabRecord(TQFile* file, int32_t version, TextureTab* tab)
{
    // Version 0 records hold no id, so both the least record size and the reading depend on this.
    const bool withId = version >= 1;
    return ReadListTabRecord(file, MinimumTextureRecordBytes(withId), tab,
                             [file, withId](RegisterTexture& texture) { return texture.Read(file, withId); });
}

bool WriteTextureTabRecord(TQFile* file, const TextureTab& tab)
{
    return WriteListTabRecord(file, tab, [file](const RegisterTexture& texture) { return texture.Write(file); });
}

// Returns the first match in tab and entry order, without acquiring it; a caller that keeps it has
// to take its own reference.
TQBitmapObject* TextureListData::FindTexture(uint32_t id) const
{
    for (int32_t t = 0; t < GetTabCount(); ++t) {
        const TextureTab* tab = GetTab(t);
        for (int32_t i = 0; i < tab->entries.GetCount(); ++i) {
            TQBitmapObject* texture = tab->entries[i].texture;
            if (texture && texture->checksum == id) return texture;
        }
    }
    return nullptr;
}

TQBitmapObject* TextureListData::FindFirstPattern() const
{
    for (int32_t t = 0; t < GetTabCount(); ++t) {
        const TextureTab* tab = GetTab(t);
        for (int32_t i = 0; i < tab->entries.GetCount(); ++i) {
            TQBitmapObject* texture = tab->entries[i].texture;
            if (texture && texture->bitmap) return texture;
        }
    }
    return nullptr;
}

int32_t TextureListData::AddTexture(int32_t tab, const TQString& name, TQBitmapObject* texture)
{
    if (!GetTab(tab) || !texture || !texture->bitmap) return -1;
    TQBitmap* bitmap = texture->bitmap;
    // The same limits as in ReadImageObject, so a texture accepted here can be read back from the
    // saved list.
    if (!bitmap->IsPalettised() || !IsRegistrableTextureSize(bitmap->width, bitmap->height)) return -1;
    // Either form of the pixels will do, plain or compressed.
    if (!bitmap->pixels && !bitmap->compressed) return -1;
    TQBitmap* previewBitmap = MakeTexturePreview(bitmap);
    if (!previewBitmap) return -1;
    TQBitmapObject* preview = new (std::nothrow) TQBitmapObject(name);
    if (!preview) {
        delete previewBitmap;
        return -1;
    }
    preview->bitmap = previewBitmap;
    preview->checksum = 0;
    preview->Acquire();
    // Acts on the caller's own bitmap, since the entry shares that object, and is reached only
    // once the preview exists.
    bitmap->Compress();
    RegisterTexture entry;
    entry.name = name;
    // The entry takes its own reference, so the caller still has to release the one it holds.
    Share(entry.texture, texture);
    entry.preview = preview;  // the new object's own reference
    return AppendEntry(tab, entry);
}

bool TextureListData::ReadListFile(TQFile* file)
{
    return ReadListTabsFile(*this, file, kTextureListTag, kTextureFileVersion, "TextureListData", ReadTextureTabRecord);
}

bool TextureListData::WriteListFile(TQFile* file) const
{
    return WriteListTabsFile(*this, file, kTextureListTag, kTextureFileVersion, WriteTextureTabRecord);
}

// A single tab has its own file tag but the same records as the whole list, so a change to the
// texture record affects both kinds of file.
int32_t TextureListData::ImportTabFile(TQFile* file, int32_t position)
{
    return ImportListTabFile(*this, file, position, kTextureTabFileTag, kTextureFileVersion, ReadTextureTabRecord);
}

bool TextureListData::ExportTabFile(TQFile* file, int32_t tab) const
{
    return ExportListTabFile(*this, file, tab, kTextureTabFileTag, kTextureFileVersion, WriteTextureTabRecord);
}
