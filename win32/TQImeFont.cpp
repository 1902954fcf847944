// The font source of the text data: the plain font cache, the registered
// source and the face and default-font rules shared by the reader and the
// editor.
#include "win32/TQImeFont.h"

#include <string.h>

#include <mutex>

// Turns face names and font settings into shared font objects. A caller takes the source from
// GetImeFontSource, settles the face with ResolveImeFace or the default settings, and asks that
// source for the object. The built-in cache answers by comparing settings with those of the
// objects it holds, and makes a new object when none matches. The search, the making and the
// emptying of the cache run under one recursive lock.
const char* const kImeFallbackFaceName = "ＭＳ Ｐゴシック";

namespace {

// A null data pointer counts as length 0, so null and empty strings are equal and memcmp never
// receives null. Otherwise the bytes must match exactly, letter case included.
bool SameBytes(const TQString& a, const TQString& b)
{
    const int32_t la = a.data ? a.length : 0;
    const int32_t lb = b.data ? b.length : 0;
    return la == lb && (la == 0 || memcmp(a.data, b.data, static_cast<size_t>(la)) == 0);
}

TQImeFontSource* registeredSource = nullptr;

// The font lock. Made once and never destroyed: caches that are statics of
// their own release their fonts under it while the program ends.
std::recursive_mutex& FontMutex()
{
    static std::recursive_mutex* mutex = new std::recursive_mutex;
    return *mutex;
}

// The program's interface faces, the first one installed being the default.
const char* const kInterfaceFaces[3] = {"メイリオ", "MS UI Gothic", "ＭＳ Ｐゴシック"};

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

TQImeFontLock::TQImeFontLock()
{
    FontMutex().lock();
}

TQImeFontLock::~TQImeFontLock()
{
    FontMutex().unlock();
}

int32_t ChooseDefaultFaceIndex(const TQArray<TQString>& faces)
{
    // The preferred faces form the outer loop, so their order wins over the list's: with "ＭＳ
    // Ｐゴシック" at index 0 and "メイリオ" at index 1 the answer is 1.
    for (const char* face : kInterfaceFaces) {
        const TQString wanted(face);
        for (int32_t i = 0; i < faces.GetCount(); ++i) {
            if (SameBytes(faces[i], wanted)) return i;
        }
    }
    // A face with a vertical '@' form is a face for Japanese text: the first
    // such horizontal face, else any horizontal one.
    int32_t horizontal = -1;
    for (int32_t i = 0; i < faces.GetCount(); ++i) {
        const TQString& face = faces[i];
        if (!face.data || face.length <= 0 || face.data[0] == '@') continue;
        if (horizontal < 0) horizontal = i;
        for (int32_t k = 0; k < faces.GetCount(); ++k) {
            const TQString& other = faces[k];
            // The vertical name is one byte longer: "@ABC" (4) pairs with "ABC" (3), compared from
            // its second byte on.
            if (other.data && other.length == face.length + 1 && other.data[0] == '@' &&
                memcmp(other.data + 1, face.data, static_cast<size_t>(face.length)) == 0)
                return i;
        }
    }
    // An empty list also gives 0, so the result must be checked against the count before it is
    // used as an index.
    return horizontal >= 0 ? horizontal : 0;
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
    TQImeFontLock lock;
    TQImeFontSettings cached;
    for (int32_t i = 0; i < fonts.GetCount(); ++i) {
        // Objects without a font fail GetImeFontSettings and are passed over, so they can never
        // match.
        if (GetImeFontSettings(fonts[i], &cached) && cached.SameAs(settings)) return fonts[i];
    }
    return nullptr;
}

TQWin32FontObject* TQImeFontCache::GetFontObject(const TQImeFontSettings& settings)
{
    // Held from the search to the Add; otherwise two threads could both miss the same settings and
    // cache two objects. Find takes the lock again, which needs the recursive mutex.
    TQImeFontLock lock;
    TQWin32FontObject* font = Find(settings);
    if (font) return font;
    font = CreateImeFontObject(&settings);
    if (!font) return nullptr;
    // A new object has count 0; this reference is the cache's own, and a failed Add gives it back.
    // The caller gets the pointer without a reference.
    AcquireImeFont(font);
    if (fonts.Add(font) < 0) {
        ReleaseImeFont(font);
        return nullptr;
    }
    return font;
}

void TQImeFontCache::Clear()
{
    TQImeFontLock lock;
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
        // An index outside the list or an empty name at that index leaves the fallback face in
        // place.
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
