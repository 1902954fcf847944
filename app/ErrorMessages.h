// The shell's error messages: the texts of the program error codes 1..19
// and the rules by which they are shown (ErrorReporter).
//
// Every command, file operation and runner reports a failure as a code;
// the main window alone shows it, in a message box captioned "エラー".
// Codes 3 (reading), 4 (saving) and 19 (a layer kind the program does not
// know) insert the detail text (the file path) that the caller put there
// first. Code 18 has no text.
#pragma once

#include <stdint.h>

#include "core/text/TQString.h"

// Program error codes with a meaning of their own in the code.
enum : int32_t {
    kErrorMemoryLimit = 1,     // the memory limit was reached
    kErrorOutOfMemory = 2,     // the heap could not supply memory
    kErrorReadFailed = 3,      // "%s": the file that could not be read
    kErrorWriteFailed = 4,     // "%s": the file that could not be saved
    kErrorClipboard = 5,
    kErrorBatchFailed = 13,    // a batch conversion could not start
    kErrorPluginFailed = 15,   // a plug-in failed or answered values out of range
    kErrorCommandFailed = 16,
    kErrorTempFolder = 17,
    kErrorSilent = 18,         // reported, but nothing is shown
    kErrorUnknownLayerKind = 19,  // "%s": a document with a layer kind this program does not know
    kErrorCodeCount = 19,
};

// The message of a code (a format with one %s for codes 3, 4 and 19); null
// for 18 and for codes outside 1..19.
const char* GetErrorMessageText(int32_t code);

// Shows the messages of the codes it is given. After the out-of-memory
// message (code 2) has been shown, further out-of-memory reports are held
// back until the program ends (the heap is likely to fail again and again),
// while every other message is still shown.
class ErrorReporter {
public:
    // Shows one message (text, caption "エラー") and waits for it.
    typedef void (*ShowFunction)(void* context, const char* text, const char* caption);

    ErrorReporter(ShowFunction show, void* context) : show_(show), context_(context), outOfMemoryShown_(false) {}

    // The file path (or other detail) that codes 3, 4 and 19 show; consumed by
    // the next Report.
    void SetDetail(const TQString& detail) { detail_ = detail; }
    const TQString& GetDetail() const { return detail_; }

    // Shows the message of code (codes 3, 4 and 19 with the detail text, empty
    // when none was set) unless the code has no text or it is a repeat of
    // the out-of-memory message; clears the detail text in every case.
    void Report(int32_t code);

    // True once the out-of-memory message has been shown; the places that
    // report running out of memory directly hold their own report back then.
    bool HasShownOutOfMemory() const { return outOfMemoryShown_; }

    // The text Report would show for code now (empty when it shows nothing).
    TQString ComposeMessage(int32_t code) const;

private:
    ShowFunction show_;
    void* context_;
    TQString detail_;
    bool outOfMemoryShown_;
};
