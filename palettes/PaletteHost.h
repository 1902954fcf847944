// PaletteHost: what the tool windows ask of the main window, in one narrow
// interface (the main window implements it; tests fake it).
//
// The base class answers as a program without a frame would: no settings
// folder (the palettes then read and write no file), no documents, no
// colour window, no textures, no brush list, names never entered, and it
// forgets rectangles and swallows messages. User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"
#include "core/text/TQString.h"

class BrushListDialog;
class BrushObject;
class BrushParamDialog;
class ColorDialog;
class DocumentWindow;
class TQBitmap;
class TQBitmapObject;
class TQWin32Window;

class PaletteHost {
public:
    virtual ~PaletteHost() {}

    // The folder of the settings files, ending with a path separator; empty:
    // the palettes keep their settings in memory only.
    virtual TQString GetSettingsFolder() { return TQString(); }
    // A tool window gives its window rectangle (screen) back when it goes.
    virtual void RememberToolWindowRect(TQWin32Window* /*window*/, const RECT& /*rect*/) {}

    // ---- documents -----------------------------------------------------------
    // The active document, or null.
    virtual DocumentWindow* GetActiveDocument() { return nullptr; }
    // Every document window of the frame.
    virtual int32_t GetDocumentCount() { return 0; }
    virtual DocumentWindow* GetDocument(int32_t /*index*/) { return nullptr; }
    // The error box of a result code above 0.
    virtual void ShowErrorMessage(int32_t /*code*/) {}
    // Enables or disables a command's button on the frame's tool bar.
    virtual void EnableCommand(int32_t /*commandId*/, bool /*enabled*/) {}

    // ---- other tool windows -----------------------------------------------------
    virtual ColorDialog* GetColorDialog() { return nullptr; }
    // The bitmap object of the first texture that has one (texture tabs in
    // order, each tab's textures in order), or null.
    virtual TQBitmapObject* FindFirstTexturePattern() { return nullptr; }
    // Asks for the name of a brush to register (1 to 12 bytes), proposing
    // one, on a dialog centred on the palette; empty when cancelled.
    virtual TQString AskBrushName(TQWin32Window* /*centreOn*/, const TQString& /*proposed*/) { return TQString(); }
    // Adds the brush under the name at the end of the brush list's current
    // tab; false when it was not added.
    virtual bool AddBrushToList(const BrushObject& /*brush*/, const TQString& /*name*/) { return false; }
    virtual BrushParamDialog* GetBrushParamDialog() { return nullptr; }
    virtual BrushListDialog* GetBrushListDialog() { return nullptr; }

    // ---- questions and messages of the list windows --------------------------
    // The name entry: the title, the initial name (null: none), the length
    // limits in bytes (-1: none), on a dialog centred on centreOn; the name
    // entered, empty when cancelled.
    virtual TQString AskName(TQWin32Window* /*centreOn*/, const char* /*initial*/, const char* /*title*/,
                             int32_t /*minimum*/, int32_t /*maximum*/)
    {
        return TQString();
    }
    // The error box of a result code above 0 about the file at path.
    virtual void ShowFileError(int32_t code, const char* /*path*/) { ShowErrorMessage(code); }
    // Asks for an image file and reads it: its current layer (layers merged)
    // over white as a new 32-bit bitmap the caller owns, *title the file's
    // name up to its first '.'; null when cancelled or not read (the error
    // was shown).
    virtual TQBitmap* LoadTextureImage(TQWin32Window* /*owner*/, TQString* /*title*/) { return nullptr; }
};
