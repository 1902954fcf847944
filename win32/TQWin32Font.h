// The program's GDI fonts: TQWin32Font wraps one font chosen by face name,
// pixel size, bold, italic and anti-aliasing; TQWin32FontObject is the
// reference-counted named object under which the program shares it.
//
// Incomplete: the least form the text editor needs until the framework's
// font classes land (the description text, the face list and the font's
// own file come with them). It keeps the five settings and the GDI font.
#pragma once

#include <stdint.h>

#include <new>

#include "core/TQObject.h"
#include "core/TQPlatform.h"
#include "core/text/TQString.h"

class TQWin32Font {
public:
    // Creates the font: height minus the pixel size (a character height),
    // weight 700 or 400, DEFAULT_CHARSET, TrueType precision, anti-aliased
    // or non-anti-aliased quality. The handle is null when GDI refuses.
    TQWin32Font(const char* face, int32_t size, bool isBold, bool isItalic, bool isAntiAliased)
        : faceName(face), pixelSize(size), bold(isBold), italic(isItalic), antiAliased(isAntiAliased), font(nullptr)
    {
        font = CreateFontA(-size, 0, 0, 0, isBold ? FW_BOLD : FW_NORMAL, isItalic ? TRUE : FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                           isAntiAliased ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY, 0, face ? face : "");
    }
    virtual ~TQWin32Font()
    {
        if (font) DeleteObject(font);
    }
    TQWin32Font(const TQWin32Font&) = delete;
    TQWin32Font& operator=(const TQWin32Font&) = delete;

    TQString faceName;
    int32_t pixelSize;
    bool bold;
    bool italic;
    bool antiAliased;
    HFONT font;
};

class TQWin32FontObject : public TQObject {
public:
    // Owns the font from now on (null allowed).
    explicit TQWin32FontObject(TQWin32Font* ownedFont) : TQObject(""), font(ownedFont) {}
    ~TQWin32FontObject() override { delete font; }

    TQWin32Font* font;
};
