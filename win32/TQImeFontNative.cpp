// Native stand-in of the program's font objects for the portable text data:
// a reference-counted object that keeps the five settings without a GDI
// font. Every font it makes counts as created.
#include <new>

#include "core/TQObject.h"
#include "win32/TQImeFont.h"

class TQWin32FontObject : public TQObject {
public:
    explicit TQWin32FontObject(const TQImeFontSettings* fontSettings)
        : TQObject(""), hasFont(fontSettings != nullptr)
    {
        if (fontSettings) settings = *fontSettings;
    }

    bool hasFont;
    TQImeFontSettings settings;
};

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

bool GetImeFontSettings(const TQWin32FontObject* font, TQImeFontSettings* out)
{
    if (!font || !font->hasFont) return false;
    if (out) *out = font->settings;
    return true;
}

bool IsImeFontUsable(const TQWin32FontObject* font)
{
    return font && font->hasFont;
}

TQWin32FontObject* CreateImeFontObject(const TQImeFontSettings* settings)
{
    return new (std::nothrow) TQWin32FontObject(settings);
}
