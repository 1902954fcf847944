// The batch worker: one batch run (BatchConversion.h) on a thread of its
// own, over real documents.
//
// Everything the run needs is taken on the interface thread before it
// starts and handed over in a BatchJob of the worker's own copies: the
// files, the loaders with their extension lists, the saver (its batch
// options asked already, so the worker shows no dialog), the steps (their
// options asked when they were added) and what the documents see of the
// program (BatchShellSnapshot). The worker touches no window and no object
// of the interface thread:
// - its documents are background documents with a shell of their own
//   (BatchDocumentShell) that answers from the snapshot, shows nothing and
//   frees no memory through the main window; a document pages its own
//   layers out into its own work folder, on the worker;
// - its steps run through a process runner of its own
//   (SetThreadProcessRunner), never the main window's;
// - it reads and writes files with the loaders and savers directly
//   (DocumentFilesWin32.h): no palette is disabled, no focus moved, no list
//   remembered;
// - its questions (overwrite, errors) are sent to the batch dialog, which
//   asks the user on the interface thread while the worker waits for the
//   answer. The message carries a token that names the pending question,
//   so that a message of the same number from anywhere else runs nothing.
// The owner's waits on the worker serve sent messages (serveSentMessages),
// so a question or a host utility call that the worker sends while the
// owner stops it is answered, never waited on.
//
// The counts and the stop request are atomics; the dialog polls the
// counts on its timer.
#pragma once

#include <stdint.h>

#include <atomic>
#include <vector>

#include "app/plugins/BatchConversion.h"
#include "core/text/TQString.h"
#include "docwindow/ShellServices.h"
#include "win32/TQWin32ThreadContext.h"

class FileImageLoader;
class FileImageSaver;

// The message that carries a question to the batch dialog: wParam 0,
// lParam the token of the pending question.
const UINT kBatchQuestionMessage = WM_APP + 0x134;

// What the documents of a run see of the program, taken on the interface
// thread when the run starts.
struct BatchShellSnapshot {
    int64_t memoryLimit = 0;
    TQString workFolderBase;  // the worker's own copy; empty: the system's
    GridSettings grid;
    uint32_t activeColour = 0xFF000000u;
    uint32_t otherColour = 0xFFFFFFFFu;
    uint32_t canvasColour = 0xFFFFFFFFu;
    bool transparent = true;
    int32_t undoLimit = 20;
};

// The shell of a run's documents: the snapshot's answers; nothing shown,
// no memory freed through the main window, no tool window touched.
class BatchDocumentShell : public ShellServices {
public:
    explicit BatchDocumentShell(const BatchShellSnapshot& values) : snapshot(values) {}
    int64_t GetMemoryLimit() override { return snapshot.memoryLimit; }
    bool FreeMemory(DocumentWindow*, bool) override { return false; }
    int32_t GetUndoLimit() override { return snapshot.undoLimit; }
    void GetWorkFolderBase(TQString& out) override { out = snapshot.workFolderBase; }
    void GetGlobalGrid(GridSettings& out) override { out = snapshot.grid; }
    void GetColors(uint32_t& active, uint32_t& other) override
    {
        active = snapshot.activeColour;
        other = snapshot.otherColour;
    }
    void GetNewImageSettings(uint32_t& canvasColour, bool& transparent) override
    {
        canvasColour = snapshot.canvasColour;
        transparent = snapshot.transparent;
    }

private:
    const BatchShellSnapshot& snapshot;
};

// A loader of the run and its extension list (the worker's own copy).
struct BatchLoaderEntry {
    FileImageLoader* loader;
    TQString extensions;
};

// One run's work, in the worker's own copies (OwnBatchCopy).
struct BatchJob {
    HINSTANCE instance = nullptr;
    DWORD interfaceThread = 0;
    HWND questionWindow = nullptr;  // the batch dialog's frame
    std::vector<TQString> files;
    std::vector<BatchLoaderEntry> loaders;
    FileImageSaver* saver = nullptr;  // batch-prepared; not owned
    TQString saverExtensions;
    std::vector<BatchCommand*> steps;  // not owned; prepared
    TQArray<TQString> stepTexts;
    BatchShellSnapshot shell;
};

// A copy of a text with a buffer of its own (a string shared between two
// threads would count its references without a lock).
TQString OwnBatchCopy(const TQString& text);

// A question on its way to the dialog and its answer.
struct BatchQuestionCall {
    const BatchQuestion* question;
    int32_t answer;
};

class BatchThread : public TQWin32ThreadContext {
public:
    // Takes the job.
    explicit BatchThread(BatchJob* job);
    // Stops the worker (serving sent messages) before anything goes.
    ~BatchThread() override;
    BatchThread(const BatchThread&) = delete;
    BatchThread& operator=(const BatchThread&) = delete;

    // The run, on the worker.
    void Run() override;

    // The interface thread's side.
    void RequestStop() { stop.store(true); }
    bool IsStopRequested() const { return stop.load(); }
    BatchRunCounts GetCounts() const;
    // How the run ended (valid once it has).
    BatchRunEnd GetEnd() const { return static_cast<BatchRunEnd>(end.load()); }
    // The question a message names (its token), taken: null for any other
    // token.
    BatchQuestionCall* TakeQuestion(uint32_t token);
    const BatchJob& GetJob() const { return *job; }

    // The worker's side: sends the question to the dialog and waits for
    // the answer (the close answer when it cannot be asked).
    int32_t Ask(const BatchQuestion& question);
    void Report(const BatchRunCounts& counts);

private:
    BatchJob* job;  // owned
    std::atomic<bool> stop{false};
    std::atomic<int32_t> handled{0};
    std::atomic<int32_t> converted{0};
    std::atomic<int32_t> failed{0};
    std::atomic<int32_t> skipped{0};
    std::atomic<int32_t> end{kBatchRunFinished};
    std::atomic<BatchQuestionCall*> pendingCall{nullptr};
    std::atomic<uint32_t> pendingToken{0};
    uint32_t tokenCounter = 0;
};
