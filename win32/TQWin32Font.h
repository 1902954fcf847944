// GDI fonts chosen by face name, pixel size, bold, italic and
// anti-aliasing, the shared font object named by those settings, and the
// list of installed TrueType faces the text tool offers.
//
// The description text of a font is the face name followed by ";<n>px"
// and, in this order, ";bold", ";italic" and ";anti" for the options that
// are on: "ＭＳ ゴシック;12px", "F;16px;bold;anti". The same settings give
// the same text, so the program shares one TQWin32FontObject (named by the
// text) among every text that uses them. Face names are Shift-JIS.
#pragma once

#include <stdint.h>

#include "core/TQObject.h"
#include "core/TQPlatform.h"
#include "core/containers/TQArray.h"
#include "core/text/TQString.h"

class TQWin32Font {
public:
    // Creates the GDI font: character height pixelSize (not cell height),
    // FW_BOLD or FW_NORMAL, italic as given, DEFAULT_CHARSET,
    // OUT_TT_PRECIS, ANTIALIASED_QUALITY or NONANTIALIASED_QUALITY, and the
    // face as given (none: GDI's choice). font is 0 when GDI refuses.
    TQWin32Font(const char* faceName, int32_t pixelSize, bool bold, bool italic, bool antialiased);
    TQWin32Font(const TQWin32Font&) = delete;
    TQWin32Font& operator=(const TQWin32Font&) = delete;
    // Deletes the GDI font.
    virtual ~TQWin32Font();

    TQString faceName;   // empty when none was given
    int32_t pixelSize;
    bool bold;
    bool italic;
    bool antialiased;
    HFONT font;          // owned; 0 when creation failed
};

// The shared, reference-counted font: named by its font's description,
// "Invalid Font" when the GDI font could not be made, empty without a font.
class TQWin32FontObject : public TQObject {
public:
    // Owns the font from now on.
    explicit TQWin32FontObject(TQWin32Font* ownedFont);
    ~TQWin32FontObject() override;

    TQWin32Font* font;   // owned; may be null
};

// The description text of the settings (a null face: the text starts with ';').
TQString MakeFontDescription(const char* faceName, int32_t pixelSize, bool bold, bool italic, bool antialiased);

// Empties the array and fills it with the face names of the installed
// TrueType fonts (every character set), sorted and without duplicates.
void ListFontFaceNames(TQArray<TQString>* names);

// The face list's order: ASCII letters compare without case, every other
// byte as an unsigned value, the second byte of a double-byte character as
// it is; a name that is the start of another comes first.
int32_t CompareFontFaceNames(const TQString& a, const TQString& b);
// Inserts the name at its place by a linear search from the start; a name
// equal to one in the list is dropped (false).
bool InsertFontFaceName(TQArray<TQString>* names, const TQString& name);
