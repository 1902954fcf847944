// Batch conversion, its portable part: the steps of a batch list
// (BatchCommand), the output name of a converted file, the questions a run
// puts to the user, and the run itself (RunBatchConversionFiles) over a
// host that reads, edits and writes the documents.
//
// A run takes the files in list order. For each: the output path (the
// input without its last extension, then "." and the saver's first
// extension); a folder of that name is an error, an existing file is
// asked about (overwrite, skip, or stop; "all" answers hold for the rest
// of the run); the file is read, every step runs on it in order, and it is
// written. A file that could not be read, whose step failed (refused or
// cancelled) or that could not be written is a failure: its box offers to
// ignore the file, to ignore every error from now on, or to stop. A file
// whose step failed is never written, so its input (which a conversion
// into the same format targets) stays as it was. The stop request is
// looked at before each file, before each step and before the save; a step
// or a save that has begun is finished first, so a target is either left
// as it was or written whole.
//
// Counts: every file taken counts as handled (the progress); each handled
// file is converted, failed or skipped (an overwrite question answered
// "skip").
//
// Portable; the Windows side (BatchThreadWin32.h) runs it on the batch
// worker with real documents and asks its questions on the interface
// thread.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/text/TQString.h"

class CommandProcess;
class DocumentWindow;
class TQWin32Window;

// One step of a batch list: the command id and an owned clone of its
// command process, prepared for batch runs.
class BatchCommand {
public:
    // Takes the clone (may be null).
    BatchCommand(int32_t commandId, CommandProcess* clone);
    // Deletes the clone.
    virtual ~BatchCommand();
    BatchCommand(const BatchCommand&) = delete;
    BatchCommand& operator=(const BatchCommand&) = delete;

    // "category／name" of the clone; empty without one.
    virtual TQString GetText();
    // The clone's BatchPrepare (its options, asked once); 0 without a clone.
    virtual int32_t BatchPrepare(TQWin32Window* owner);
    // The clone's ExecuteInBatch; false without a clone.
    virtual bool ExecuteInBatch(DocumentWindow* document);
    // The clone's BatchDispose; false without a clone.
    virtual bool BatchDispose();

    int32_t GetCommandId() const { return commandId; }
    CommandProcess* GetProcess() const { return process; }

private:
    int32_t commandId;
    CommandProcess* process;
};

// The output path of an input: the input without its last extension, then
// "." and the first extension of the list ("jpg;jpeg" gives "jpg") when
// the list has one.
TQString MakeBatchOutputPath(const TQString& input, const TQString& extensions);

// The kinds of question a run asks.
enum BatchQuestionKind : int32_t {
    kBatchFolderInTheWay = 0,  // a folder has the output's name
    kBatchReadFailed = 1,      // the input could not be read
    kBatchStepFailed = 2,      // a step failed on the file
    kBatchWriteFailed = 3,     // the output could not be written
    kBatchOverwrite = 4,       // the output exists
};

// Answers of the error boxes (the button ids) and of the overwrite box.
enum : int32_t {
    kBatchAnswerIgnoreFile = 6,   // "このファイルを無視"
    kBatchAnswerIgnoreAll = 256,  // "エラーを全て無視"
    kBatchAnswerStop = 2,         // "一括変換を中止", also closing a box
    kBatchAnswerOverwrite = 6,    // "上書きする"
    kBatchAnswerOverwriteAll = 256,
    kBatchAnswerSkip = 7,         // "スキップする"
    kBatchAnswerSkipAll = 257,
};

// A question as the framework's message box shows it.
struct BatchQuestion {
    int32_t kind;
    TQString text;
    const char* caption;
    int32_t buttonCount;
    const char* const* buttons;
    const int32_t* ids;
    // 1-based index of the default button.
    int32_t defaultButton;
    // What closing the box (Escape, the close box) answers.
    int32_t closeAnswer;
};

// The question of a kind; subject is the path shown ("%s"), step the
// step's text (kBatchStepFailed only).
BatchQuestion MakeBatchQuestion(int32_t kind, const TQString& subject, const TQString& step = TQString());

// The counts of a run, as the dialog shows them.
struct BatchRunCounts {
    int32_t handled = 0;
    int32_t converted = 0;
    int32_t failed = 0;
    int32_t skipped = 0;
};

// How a run ended.
enum BatchRunEnd : int32_t {
    kBatchRunFinished = 0,   // every file handled
    kBatchRunStopped = 1,    // the stop request or a box answered "stop"
    kBatchRunCancelled = 2,  // a loader's or saver's own dialog was cancelled
};

// What a run asks of its host. Documents are the host's (opaque here).
class BatchRunHost {
public:
    virtual ~BatchRunHost();
    virtual bool IsStopRequested() = 0;
    // 0 nothing there, 1 a file, 2 a folder.
    virtual int32_t GetPathKind(const TQString& path) = 0;
    // Reads the file: 0 with *document set; above 0 it could not be read;
    // below 0 the loader's own dialog was cancelled.
    virtual int32_t ReadFile(const TQString& path, void** document) = 0;
    // Runs step index on the document; true when it was carried out.
    virtual bool RunStep(int32_t index, void* document) = 0;
    // Writes the document: 0 written, below 0 the saver's own dialog was
    // cancelled, above 0 it could not be written.
    virtual int32_t WriteFile(void* document, const TQString& path) = 0;
    virtual void ReleaseDocument(void* document) = 0;
    // Puts the question to the user; the chosen button's id (the close
    // answer when the box was closed or could not be shown).
    virtual int32_t Ask(const BatchQuestion& question) = 0;
    // The counts after each file.
    virtual void Report(const BatchRunCounts& counts) = 0;
};

// Converts the files (see the top of this file); stepTexts names the
// steps for the error box of a failed step (its count is the number of
// steps). The overwrite and ignore answers start afresh with each run.
BatchRunEnd RunBatchConversionFiles(const TQArray<TQString>& files, const TQString& extensions,
                                    const TQArray<TQString>& stepTexts, BatchRunHost& host,
                                    BatchRunCounts* counts = nullptr);

// The dialog's line of counts ("変換 3件　失敗 1件　スキップ 0件").
TQString FormatBatchCounts(const BatchRunCounts& counts);
