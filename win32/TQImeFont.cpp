// The font source of the text data: the plain font cache, the registered
// source and the face and default-font rules shared by the reader and the
// editor.
#include "win32/TQImeFont.h"

#include <string.h>

const char* const kImeFallbackFaceName = "ＭＳ Ｐゴシック";

namespace {

bool SameBytes(const TQString& a, const TQString& b)
{
    const int32_t la = a.data ? a.length : 0;
    const int32_t lb = b.data ? b.length : 0;
    return la == lb && (la == 0 || memcmp(a.data, b.data, static_cast<size_t>(la)) == 0);
}

TQImeFontSource* registeredSource = nullptr;

TQImeFontCache& BuiltInCache()
{
    static TQImeFontCache cache;
    return cache;
}

} // namespace

bool TQImeFontSettings::SameAs(const TQImeFontSettings& other) const
{
    return pixelSize == other.pixelSize && bold == other.bold && italic == other.italic &&
           antiAliased == other.antiAliased && SameBytes(faceName, other.faceName);
}

TQImeFontSource::~TQImeFontSource() {}

TQImeFontCache::TQImeFontCache() : defaultFaceIndex(0) {}

TQImeFontCache::~TQImeFontCache()
{
    Clear();
}

const TQArray<TQString>& TQImeFontCache::GetFaceNames()
{
    return faceNames;
}

int32_t TQImeFontCache::GetDefaultFaceIndex()
{
    return defaultFaceIndex;
}

TQWin32FontObject* TQImeFontCache::Find(const TQImeFontSettings& settings)
{
    TQImeFontSettings cached;
    for (int32_t i = 0; i < fonts.GetCount(); ++i) {
        if (GetImeFontSettings(fonts[i], &cached) && cached.SameAs(settings)) return fonts[i];
    }
    return nullptr;
}

TQWin32FontObject* TQImeFontCache::GetFontObject(const TQImeFontSettings& settings)
{
    TQWin32FontObject* font = Find(settings);
    if (font) return font;
    font = CreateImeFontObject(&settings);
    if (!font) return nullptr;
    AcquireImeFont(font);
    if (fonts.Add(font) < 0) {
        ReleaseImeFont(font);
        return nullptr;
    }
    return font;
}

void TQImeFontCache::Clear()
{
    for (int32_t i = 0; i < fonts.GetCount(); ++i) ReleaseImeFont(fonts[i]);
    fonts.Clear();
}

void SetImeFontSource(TQImeFontSource* source)
{
    registeredSource = source;
}

TQImeFontSource* GetImeFontSource()
{
    return registeredSource ? registeredSource : &BuiltInCache();
}

TQString ResolveImeFace(TQImeFontSource* source, const TQString& face)
{
    if (!source) return face;
    const TQArray<TQString>& faces = source->GetFaceNames();
    for (int32_t i = 0; i < faces.GetCount(); ++i) {
        if (SameBytes(faces[i], face)) return face;
    }
    const int32_t index = source->GetDefaultFaceIndex();
    if (index >= 0 && index < faces.GetCount()) return faces[index];
    return face;
}

TQImeFontSettings GetImeDefaultFontSettings(TQImeFontSource* source)
{
    TQImeFontSettings settings;
    settings.faceName = kImeFallbackFaceName;
    if (source) {
        const TQArray<TQString>& faces = source->GetFaceNames();
        const int32_t index = source->GetDefaultFaceIndex();
        if (index >= 0 && index < faces.GetCount() && !faces[index].IsEmpty()) settings.faceName = faces[index];
    }
    settings.pixelSize = kImeDefaultPixelSize;
    settings.antiAliased = true;
    return settings;
}

TQWin32FontObject* GetImeDefaultFont(TQImeFontSource* source)
{
    if (!source) return nullptr;
    return source->GetFontObject(GetImeDefaultFontSettings(source));
}
