// GDI fonts, the shared font object and the installed face list.
#include "win32/TQWin32Font.h"

#include <string.h>

namespace {

// The font object's constructor and MakeFontDescription both build their text here, so a text made
// from bare settings equals the name of an object whose font has those settings. A change to the
// format belongs in this one place, or lookups by name stop matching.
TQString Describe(const TQString& faceName, int32_t pixelSize, bool bold, bool italic, bool antialiased)
{
    TQString description = faceName;
    description.Append(FormatString(";%dpx", static_cast<int>(pixelSize)));
    if (bold) description.Append(TQString(";bold"));
    if (italic) description.Append(TQString(";italic"));
    if (antialiased) description.Append(TQString(";anti"));
    return description;
}

uint8_t FoldLetter(uint8_t byte)
{
    return (byte >= 'A' && byte <= 'Z') ? static_cast<uint8_t>(byte + ('a' - 'A')) : byte;
}

int CALLBACK KeepTrueTypeFace(const LOGFONTA* logFont, const TEXTMETRICA*, DWORD fontType, LPARAM parameter)
{
    // Families are reported as ENUMLOGFONTEXA records.
    if (logFont && (fontType & TRUETYPE_FONTTYPE)) {
        // The parameter is the array that ListFontFaceNames hands to the enumeration. The whole
        // record is copied into it, and sorting waits until the screen DC is released.
        reinterpret_cast<TQArray<ENUMLOGFONTEXA>*>(parameter)->Add(*reinterpret_cast<const ENUMLOGFONTEXA*>(logFont));
    }
    // Nonzero keeps the enumeration going; 0 would end it at this face.
    return 1;
}

} // namespace

TQWin32Font::TQWin32Font(const char* face, int32_t size, bool isBold, bool isItalic, bool isAntialiased)
    : faceName(face ? face : ""),
      pixelSize(size),
      bold(isBold),
      italic(isItalic),
      antialiased(isAntialiased),
      font(nullptr)
{
    // The minus sign makes GDI take the size as character height; a positive value would mean cell
    // height. The raw face is passed, not faceName, so a null face reaches GDI as null.
    font = CreateFontA(-pixelSize, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic ? TRUE : FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                       antialiased ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY, 0, face);
}

TQWin32Font::~TQWin32Font()
{
    if (font) DeleteObject(font);
    font = nullptr;
}

TQWin32FontObject::TQWin32FontObject(TQWin32Font* ownedFont) : TQObject(""), font(ownedFont)
{
    if (!font) return;
    if (!font->font) {
        SetNameText("Invalid Font");
        return;
    }
    SetName(Describe(font->faceName, font->pixelSize, font->bold, font->italic, font->antialiased));
}

TQWin32FontObject::~TQWin32FontObject()
{
    delete font;
    font = nullptr;
}

TQString MakeFontDescription(const char* faceName, int32_t pixelSize, bool bold, bool italic, bool antialiased)
{
    return Describe(TQString(faceName ? faceName : ""), pixelSize, bold, italic, antialiased);
}

int32_t CompareFontFaceNames(const TQString& a, const TQString& b)
{
    const uint8_t* first = reinterpret_cast<const uint8_t*>(a.GetData());
    const uint8_t* second = reinterpret_cast<const uint8_t*>(b.GetData());
    const int32_t firstLength = first ? a.GetLength() : 0;
    const int32_t secondLength = second ? b.GetLength() : 0;
    // While the names agree they agree in where their characters start.
    bool trail = false;
    // A Shift-JIS second byte can fall in the ASCII letter range, so it is compared unfolded.
    // Folding 0x83 0x41 would turn it into 0x83 0x61, a different character, and two distinct
    // faces would count as one.
    for (int32_t i = 0; i < firstLength && i < secondLength; ++i) {
        const uint8_t x = trail ? first[i] : FoldLetter(first[i]);
        const uint8_t y = trail ? second[i] : FoldLetter(second[i]);
        if (x != y) return x < y ? -1 : 1;
        // A second byte never starts another character, even when its value lies in the lead byte
        // range.
        trail = !trail && IsShiftJisLeadByte(first[i]);
    }
    if (firstLength == secondLength) return 0;
    return firstLength < secondLength ? -1 : 1;
}

bool InsertFontFaceName(TQArray<TQString>* names, const TQString& name)
{
    if (!names) return false;
    const int32_t count = names->GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t order = CompareFontFaceNames(name, (*names)[i]);
        // Inserting before the first larger name keeps a sorted list sorted: "Courier" passes
        // "Arial", stops at "Times" and goes in at index 1.
        if (order > 0) continue;
        // A face reported for several character sets is listed once, in
        // the spelling reported first.
        if (order == 0) return false;
        names->InsertAt(i, name);
        return true;
    }
    names->Add(name);
    return true;
}

void ListFontFaceNames(TQArray<TQString>* names)
{
    if (!names) return;
    names->Clear();
    TQArray<ENUMLOGFONTEXA> kept;
    HDC screen = GetDC(nullptr);
    if (screen) {
        LOGFONTA request = {};
        request.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExA(screen, &request, KeepTrueTypeFace, reinterpret_cast<LPARAM>(&kept), 0);
        ReleaseDC(nullptr, screen);
    }
    for (int32_t i = 0; i < kept.GetCount(); ++i) {
        // The extra zero byte ends the text even when the name fills all LF_FACESIZE bytes.
        char face[LF_FACESIZE + 1] = {};
        memcpy(face, kept[i].elfLogFont.lfFaceName, LF_FACESIZE);
        InsertFontFaceName(names, TQString(face));
    }
}
