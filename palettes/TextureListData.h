// TextureListData: the grey textures of the texture list window, in tabs,
// and their files: Texture.dat (every tab) and the *.ttd tab exchange file.
//
// A registered texture is its name (1 to 12 bytes), its texture object (an
// 8-bit grey TQBitmap of 1 to 512 pixels per side; the object's checksum is
// the texture's id) and its 50 x 50 grey preview object (id 0). Copies share
// both objects (one reference each). Documents name textures by id:
// FindTexture resolves one (tabs in order, textures in order).
//
// Files, little-endian:
//   Texture.dat     "TQa2" "TXls" version (written 1, read 0 and 1), int32
//                   tab count, tab records
//   *.ttd           "TQa2" "TXtb" version (the same), one tab record
//   tab record      int32 name length (1..20), name bytes, int32 texture
//                   count, texture records
//   texture record  int32 name length m (1..12), m name bytes, uint32 id
//                   (version 1 only), uint8 texture present (0/1) and its
//                   TQcb record, uint8 preview present (0/1) and its record
// Version 0 stores no id: the id is the CRC-32 of the texture's pixels.
// Counts are checked against what the rest of the file can hold before
// anything is read for them; textures and previews must be 8-bit images of
// 1 to 512 pixels per side (brush tips read them a byte a pixel).
// Portable; user-interface thread only.
#pragma once

#include <stdint.h>

#include "core/io/TQSettingsFile.h"
#include "palettes/ListTabs.h"

class TQBitmap;
class TQBitmapObject;
class TQFile;

const uint32_t kTextureListTag = TQFourCC("TXls");
const uint32_t kTextureTabFileTag = TQFourCC("TXtb");
const uint32_t kTextureFileVersion = 1;
// Longest texture name in bytes.
const int32_t kTextureNameLimit = 12;
// Largest side of a registered texture in pixels.
const int32_t kTextureSideLimit = 512;
const int32_t kTexturePreviewSide = 50;

class RegisterTexture {
public:
    RegisterTexture() : texture(nullptr), preview(nullptr) {}
    RegisterTexture(const RegisterTexture& other);
    RegisterTexture& operator=(const RegisterTexture& other);
    ~RegisterTexture();

    // One texture record; false for a name length outside 1..12, a short
    // read, a presence byte above 1, a bad bitmap record or an image that is
    // not an 8-bit image of 1..512 pixels per side. This texture is changed
    // only on success.
    bool Read(TQFile* file, bool withId);
    bool Write(TQFile* file) const;
    uint32_t GetId() const;

    TQString name;
    TQBitmapObject* texture;  // one reference, or null
    TQBitmapObject* preview;  // one reference, or null
};

// The preview of a texture: a 50 x 50 picture on white; a texture of at
// most 50 x 50 tiled with one copy at the centre, a larger one scaled down
// to fit with its proportions; as an 8-bit grey bitmap, null on failure.
TQBitmap* MakeTexturePreview(TQBitmap* texture);

// True for a width and height of 1 to 512.
inline bool IsRegistrableTextureSize(int32_t width, int32_t height)
{
    return width >= 1 && width <= kTextureSideLimit && height >= 1 && height <= kTextureSideLimit;
}

typedef ListTab<RegisterTexture> TextureTab;

bool ReadTextureTabRecord(TQFile* file, int32_t version, TextureTab* tab);
bool WriteTextureTabRecord(TQFile* file, const TextureTab& tab);

class TextureListData : public ListTabs<RegisterTexture> {
public:
    // The texture object of the first texture whose id is id, or null.
    TQBitmapObject* FindTexture(uint32_t id) const;
    // The texture object of the first texture that has one, or null.
    TQBitmapObject* FindFirstPattern() const;

    // Registers the texture object under the name at the end of tab: its
    // preview is made and the texture compressed in memory. -1 for a
    // missing object, a bitmap that is not an 8-bit image with pixels, a
    // side outside 1..512 or no memory.
    int32_t AddTexture(int32_t tab, const TQString& name, TQBitmapObject* texture);

    // A whole Texture.dat: appends the tabs in order and stops at the
    // first failed tab (the tabs before it stay); false for a wrong
    // header, a bad count or a failed tab.
    bool ReadListFile(TQFile* file);
    bool WriteListFile(TQFile* file) const;
    // A *.ttd file read whole into a new tab at position: its position, or
    // -1 with the list unchanged.
    int32_t ImportTabFile(TQFile* file, int32_t position);
    bool ExportTabFile(TQFile* file, int32_t tab) const;
};

// A new grey texture object for a 32-bit image (the selection or a loaded
// layer): the grey copy, named name, its id the CRC-32 of the grey pixels,
// with one reference for the caller; null for a palettised or empty image or no memory.
TQBitmapObject* MakeTextureObject(TQBitmap* image, const TQString& name);
