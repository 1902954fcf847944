// The portable font functions of the text data (TQImeFont.h) over the
// program's GDI font objects.
#include "win32/TQWin32ImeFont.h"

#include <new>

#include "win32/TQWin32Font.h"

void AcquireImeFont(TQWin32FontObject* font)
{
    if (!font) return;
    TQImeFontLock lock;
    font->Acquire();
}

void ReleaseImeFont(TQWin32FontObject* font)
{
    if (!font) return;
    TQImeFontLock lock;
    font->Release();
}

// The answer rests only on a font being there, so a null out may be passed to ask just that. On
// false, out is left untouched.
bool GetImeFontSettings(const TQWin32FontObject* font, TQImeFontSettings* out)
{
    if (!font || !font->font) return false;
    if (out) {
        const TQWin32Font* f = font->font;
        out->faceName = f->faceName;
        out->pixelSize = f->pixelSize;
        out->bold = f->bold;
        out->italic = f->italic;
        out->antiAliased = f->antialiased;
    }
    return true;
}

bool IsImeFontUsable(const TQWin32FontObject* font)
{
    return GetImeFontHandle(font) != nullptr;
}

HFONT GetImeFontHandle(const TQWin32FontObject* font)
{
    return font && font->font ? font->font->font : nullptr;
}

TQWin32FontObject* CreateImeFontObject(const TQImeFontSettings* settings)
{
    // Null settings are no failure: the object is then built from a null font.
    TQWin32Font* font = nullptr;
    if (settings) {
        TQString face(settings->faceName);
        if (!face.NullTerminate()) return nullptr;
        font = new (std::nothrow) TQWin32Font(face.data ? face.data : "", settings->pixelSize, settings->bold,
                                              settings->italic, settings->antiAliased);
        if (!font) return nullptr;
    }
    TQWin32FontObject* object = new (std::nothrow) TQWin32FontObject(font);
    // No object holds the font yet at this point, so it has to be deleted here; the caller gets
    // null, as for the other failures.
    if (!object) delete font;
    return object;
}
