// The command process framework: one object of a CommandProcess family per
// command id carries out that menu command or shortcut on the active
// document, and reports what the shell is to do next by a result code.
//
// The main window builds its command table of these objects at start-up
// (CommandTable.h) and routes every command id to the first object with
// that id. The same objects are cloned into batch conversion lists and
// listed by name in the keyboard assignment.
//
// A CommandProcess is an ImageAccess so that one table type holds command
// processes and image sources alike; its ImageAccess operations keep the
// refusing answers of that interface. The virtual operations below follow
// the ImageAccess ones in this slot order.
#pragma once

#include <stdint.h>

#include "document/ImageAccess.h"
#include "core/text/TQString.h"

class DocumentWindow;
class TQWin32Window;

// Result codes of CommandProcess::Execute.
enum : int32_t {
    kCommandDone = -1,             // done: the active document's tool state is refreshed
    kCommandDocumentChanged = -2,  // done, another document became active
    kCommandDoneNoRefresh = -3,    // done; the document must not be touched (it may be gone)
    kCommandNotHandled = -4,       // the frame's default command handling runs
    // 0 is done as well (document operations answer it); 1..18 are the
    // program's error codes (ErrorMessages.h).
};

// Categories (CommandProcess::GetCategory): 0 ファイル ... 10 ツール.
enum : int32_t {
    kCategoryFile = 0,
    kCategoryEdit = 1,
    kCategoryImage = 2,
    kCategoryLayer = 3,
    kCategorySelect = 4,
    kCategoryFilter = 5,
    kCategoryPath = 6,
    kCategoryView = 7,
    kCategoryWindow = 8,
    kCategoryHelp = 9,
    kCategoryTool = 10,
    kCategoryCount = 11,
};

// The display name of a category; empty outside 0..10.
TQString GetCommandCategoryName(int32_t category);

class CommandProcess : public ImageAccess {
public:
    // ---- virtual operations after the ImageAccess ones, in slot order -----

    virtual ~CommandProcess();
    // A new object of the same class with the same id, batch-prepared flag
    // and settings; the caller owns it (null when memory is refused).
    virtual CommandProcess* Clone() = 0;
    // The command's display name (the menu text without its mnemonic);
    // empty for an id the family does not know.
    virtual void GetName(TQString& name) = 0;
    virtual int32_t GetCategory() = 0;
    // The name of GetCategory's category; families do not override it.
    virtual void GetCategoryName(TQString& name);
    // True when the active document must finish its pending edits before
    // Execute (default true).
    virtual bool NeedsCommit();
    // True when the command may be a step of a batch conversion (default
    // false).
    virtual bool IsBatchEnabled();
    // Asks for and stores the settings of a batch run (owner: the batch
    // dialog); above 0 ready, 0 or less cancelled or failed. Default 0.
    virtual int32_t BatchPrepare(TQWin32Window* owner);
    // Releases what BatchPrepare stored and clears the batch-prepared flag.
    // Default: nothing, false (no caller uses the result).
    virtual bool BatchDispose();
    // Runs the command on the active document (null when none is open) and
    // answers a result code (above).
    virtual int32_t Execute(DocumentWindow* document) = 0;
    // Runs the command as one step of a batch conversion on a document that
    // is not shown; true only when the step was carried out. The common
    // form counts Execute's 0, -2 and -3 as carried out, and -1 (nothing
    // done or refused), -4 (not handled here) and error codes as failed.
    virtual bool ExecuteInBatch(DocumentWindow* document);

    // ---- fields -------------------------------------------------------------

    int32_t GetCommandId() const { return commandId; }
    bool IsBatchPrepared() const { return batchPrepared; }

    // True for the results that mean the command was carried out.
    static bool WasCarriedOut(int32_t result);

protected:
    explicit CommandProcess(int32_t id);
    // Copies the id and the batch-prepared flag of another process (for
    // Clone).
    CommandProcess(const CommandProcess& other);
    CommandProcess& operator=(const CommandProcess&) = delete;

    // The id this object answers; fixed at construction.
    const int32_t commandId;
    // Set by a family's BatchPrepare when it has stored its settings, cleared
    // by BatchDispose; false in every object of the command table.
    bool batchPrepared;
};

// One entry of a family's name table.
struct CommandNameEntry {
    int32_t id;
    const char* name;
};

// The name of id in a table (empty when the id is not in it).
TQString LookupCommandName(const CommandNameEntry* table, int32_t count, int32_t id);

template <int32_t N>
inline TQString LookupCommandName(const CommandNameEntry (&table)[N], int32_t id)
{
    return LookupCommandName(table, N, id);
}
