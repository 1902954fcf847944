// The fonts of the text editor's character records, as the portable text
// data sees them, and the program's font source.
//
// A character record (TQImeData.h) holds a TQWin32FontObject: the program's
// shared, reference-counted GDI font (win32/TQWin32Font.h). The text data,
// the text layer and its stored record are portable code that the native
// build tests too, so they reach font objects only through the functions
// below. The Windows build implements them over the real objects
// (TQWin32ImeFont.cpp); the native build over stand-ins without GDI that
// keep the same settings (TQImeFontNative.cpp). The file names carry no
// "Win32" so that the portable half builds natively.
//
// The font source stands for the main window's font services: the installed
// TrueType faces, the default face and the font cache that shares one
// object per set of settings. The shell registers its own with
// SetImeFontSource; until then a process-wide TQImeFontCache without faces
// serves, so that readers and the editor always find fonts.
//
// Threads: text is laid out and drawn on the user-interface thread and on
// workers that render documents without a window (batch runs), and both
// take shared objects from the same cache. Every count change of a font
// object through AcquireImeFont / ReleaseImeFont and every use of a cache
// (TQImeFontCache's operations, and any walk of its fonts from outside,
// under a TQImeFontLock) holds the one process-wide font lock.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/text/TQString.h"

// The program's shared GDI font object (win32/TQWin32Font.h).
class TQWin32FontObject;

// The five settings of a font.
struct TQImeFontSettings {
    TQString faceName;  // Shift-JIS, no terminator needed; empty for none
    int32_t pixelSize = 0;
    bool bold = false;
    bool italic = false;
    bool antiAliased = false;

    // Same face bytes, size and flags.
    bool SameAs(const TQImeFontSettings& other) const;
};

// The settings of the default font: the default face, 16 pixels, not bold,
// not italic, anti-aliased (the text tool's own defaults).
const int32_t kImeDefaultPixelSize = 16;
// The face the default font takes when the source lists no faces.
extern const char* const kImeFallbackFaceName;

// --- font objects -----------------------------------------------------------

// Holds the process-wide font lock for its lifetime (it may be taken again
// on the same thread).
class TQImeFontLock {
public:
    TQImeFontLock();
    ~TQImeFontLock();
    TQImeFontLock(const TQImeFontLock&) = delete;
    TQImeFontLock& operator=(const TQImeFontLock&) = delete;
};

// One more or one fewer reference; null is ignored.
void AcquireImeFont(TQWin32FontObject* font);
void ReleaseImeFont(TQWin32FontObject* font);
// Whether the object holds a font; with one, its settings go to out (may be
// null). False for null.
bool GetImeFontSettings(const TQWin32FontObject* font, TQImeFontSettings* out);
// Whether the object holds a font that GDI created: the only kind that lays
// out, draws and is stored.
bool IsImeFontUsable(const TQWin32FontObject* font);
// A new object (count 0, no holder yet) owning a new font of the settings;
// null settings give an object without font. Null when memory runs out.
TQWin32FontObject* CreateImeFontObject(const TQImeFontSettings* settings);

// The default face of a face list: the first of the program's interface
// faces ("メイリオ", "MS UI Gothic", "ＭＳ Ｐゴシック") that is in the list;
// else the first horizontal face whose vertical '@' form is listed too (a
// face for Japanese text; the list sorts the '@' faces first, and
// horizontal text must not start in one); else the first face without
// '@'; else 0.
int32_t ChooseDefaultFaceIndex(const TQArray<TQString>& faces);

// --- the font source --------------------------------------------------------

class TQImeFontSource {
public:
    virtual ~TQImeFontSource();
    // The installed TrueType face names.
    virtual const TQArray<TQString>& GetFaceNames() = 0;
    // The index of the default face in the list (may lie outside it).
    virtual int32_t GetDefaultFaceIndex() = 0;
    // The shared object of the settings: the cached one, or a new one that
    // the source caches (the cache holds its reference; the caller takes
    // its own). Null when it cannot be made.
    virtual TQWin32FontObject* GetFontObject(const TQImeFontSettings& settings) = 0;
};

// A font source of its own: a face list, a default face index and a cache
// that holds one reference on each object it made or was given.
class TQImeFontCache : public TQImeFontSource {
public:
    TQImeFontCache();
    // Releases every cached object.
    ~TQImeFontCache() override;

    const TQArray<TQString>& GetFaceNames() override;
    int32_t GetDefaultFaceIndex() override;
    TQWin32FontObject* GetFontObject(const TQImeFontSettings& settings) override;

    // The cached object with these settings, or null.
    TQWin32FontObject* Find(const TQImeFontSettings& settings);
    // Releases every cached object and empties the cache.
    void Clear();

    TQArray<TQString> faceNames;
    int32_t defaultFaceIndex;
    TQArray<TQWin32FontObject*> fonts;  // one reference each
};

// The registered source (null: back to the built-in cache).
void SetImeFontSource(TQImeFontSource* source);
// The registered source, or the built-in cache.
TQImeFontSource* GetImeFontSource();

// The face a stored face name stands for on this machine: the name itself
// when the source lists it, else the face at the default index when that
// lies within the list, else the name as it is.
TQString ResolveImeFace(TQImeFontSource* source, const TQString& face);
// The default font of new characters that get none from their owner:
// GetImeDefaultFontSettings through the source. Null when it cannot be made.
TQWin32FontObject* GetImeDefaultFont(TQImeFontSource* source);
// The default face (the source's default, or kImeFallbackFaceName when the
// index lies outside the list) with the default size and flags.
TQImeFontSettings GetImeDefaultFontSettings(TQImeFontSource* source);
