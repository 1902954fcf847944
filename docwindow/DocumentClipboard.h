// The Windows clipboard as documents use it: the private format "tequo2
// clipboard data", handing a filled block to the clipboard, the kind of
// what the clipboard holds, and a private copy of its data.
//
// The main window's clipboard operations (ShellServices::CommitClipboard,
// PeekClipboardKind) are these calls with the frame as the owner; without
// a shell a hidden message-only window of this file owns the clipboard.
// Readers never keep clipboard memory: they copy the block and close the
// clipboard before they interpret anything.
//
// User-interface thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/TQPlatform.h"

class ShellServices;  // the main window as documents see it (ShellServices.h)
class TQBitmap;       // raster image (raster/bitmap/TQBitmap.h)

// The id of the private format (registered on first use; 0 when the
// system refuses).
UINT GetDocumentClipboardFormat();

// Hands a filled block (a movable global block, unlocked) to the clipboard
// under format (below 0: the private format) for owner (null: this file's
// own window). The clipboard owns the block once this answers true; on any
// failure (the clipboard cannot be opened or emptied, or it refuses the
// data) the block is freed here and the answer is false.
bool CommitDocumentClipboard(HWND owner, HGLOBAL block, int32_t format);

// The first format of (private, device-independent bitmap) the clipboard
// offers: the private block's kind 1..6 (when the block holds at least 8
// bytes), 7 for a bitmap alone, 0 otherwise (nothing, the clipboard cannot
// be opened, or a kind outside 1..6).
int32_t PeekDocumentClipboardKind(HWND owner);

// True when the clipboard offers the private format or a bitmap.
bool IsDocumentClipboardAvailable();

// A private copy of the first available of (private format, CF_DIB): the
// bytes of the clipboard's block with the block's real size. Freed by the
// destructor.
class DocumentClipboardCopy {
public:
    DocumentClipboardCopy() : format(0), bytes(nullptr), size(0) {}
    ~DocumentClipboardCopy();
    DocumentClipboardCopy(const DocumentClipboardCopy&) = delete;
    DocumentClipboardCopy& operator=(const DocumentClipboardCopy&) = delete;

    // False (and empty) when neither format is there, the clipboard cannot
    // be opened, or the block is empty or cannot be locked or copied.
    bool Take(HWND owner);
    void Free();

    UINT format;     // the private format's id or CF_DIB
    uint8_t* bytes;  // a fixed global block, 8-byte aligned
    size_t size;
};

// A bitmap as a device-independent bitmap on the clipboard (the layer
// image copy and "クリップボードに保存"): 0, 2 when it could not be
// written as a packed DIB, 5 when the clipboard refused it. The bitmap is
// deleted in every case. shell null: the program's.
int32_t CopyBitmapToClipboard(TQBitmap* bitmap, ShellServices* shell = nullptr);

// Test seam: the call that sets clipboard data (null: SetClipboardData).
typedef HANDLE(WINAPI* DocumentClipboardSetFunction)(UINT format, HANDLE data);
void SetDocumentClipboardSetFunction(DocumentClipboardSetFunction function);
