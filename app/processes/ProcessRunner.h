// The process runners: how the shell runs an image process, a layer
// process or a filter on a document. A runner prepares the process with
// the document's figures, lets it show its options dialog with an apply
// callback, and when the process calls that callback the document carries
// the process out and builds the undo step; afterwards the runner finishes
// the document's step, ends the process and turns the outcome into a
// command result code (CommandProcess.h).
//
// Result codes of the runs: 0 applied; -1 refused, cancelled or rolled back
// (no message); above 0 the document's error code of the failed apply
// (2 memory, 9 canvas over 5120, 15 values out of range), which the shell
// shows. A run counts as applied only when its last apply succeeded: a
// dialog that answers "applied" after an apply that failed or was rolled
// back gives that apply's code or -1, never 0. A Prepare or ShowDialog that
// answers 0 (failed) without an apply's own code gives the process's
// failure code (GetFailureCode: -1 for the built-in processes, 15 for a
// plug-in whose library failed), so that only the user's cancel is -1.
//
// One runner is registered (SetProcessRunner; the main window registers
// its own); the apply callbacks are plain functions that find the run's
// state there. Runs cannot nest. User-interface thread only.
#pragma once

#include <stdint.h>

class CommandProcess;
class DocumentWindow;
class FilterProcess;
class ImageProcess;
class LayerProcess;

// What a runner needs of the frame.
class ProcessRunnerHost {
public:
    virtual ~ProcessRunnerHost();
    // Around a run: remember the focus and disable the frame's owned
    // windows; then enable them and give the focus back.
    virtual void BeginProcessRun() = 0;
    virtual void EndProcessRun() = 0;
    // The colour window's two colours (ARGB), the active one first; 0 and
    // 0 while the colour window has not been set up.
    virtual void GetProcessColours(uint32_t& active, uint32_t& other) = 0;
    // Shows a document a process built; takes ownership in every case.
    // 0, or error 1, 5 or 16.
    virtual int32_t AddProcessedDocument(DocumentWindow* document) = 0;
    // The first process of the command table with the id, or null.
    virtual CommandProcess* FindProcess(int32_t commandId) = 0;
};

class ProcessRunner {
public:
    explicit ProcessRunner(ProcessRunnerHost* host);
    // Frees the stored filter settings.
    ~ProcessRunner();
    ProcessRunner(const ProcessRunner&) = delete;
    ProcessRunner& operator=(const ProcessRunner&) = delete;

    int32_t RunImageProcess(DocumentWindow* document, ImageProcess* process);
    int32_t RunLayerProcess(DocumentWindow* document, LayerProcess* process);
    // A null process repeats the last filter: with the stored settings, or
    // with fresh set, without them (the filter asks again).
    int32_t RunFilterProcess(DocumentWindow* document, FilterProcess* process, bool fresh);

    // The batch forms (a document that is not shown: no undo step, no
    // focus, no busy test); true when the step was carried out, and for a
    // null document.
    bool ExecuteImageInBatch(DocumentWindow* document, ImageProcess* process);
    bool ExecuteLayerInBatch(DocumentWindow* document, LayerProcess* process);
    // The running filter id is 0 meanwhile, so a batch stores no settings.
    bool ExecuteFilterInBatch(DocumentWindow* document, FilterProcess* process);

    // The apply callbacks handed to ShowDialog: false outside a run's
    // ShowDialog; otherwise the document's apply, true only for 0.
    static bool ApplyRunningImageProcess();
    static bool ApplyRunningLayerProcess();
    static bool ApplyRunningFilterProcess();
    // The settings callback of FilterProcess::ShowDialog; the last call of
    // a run wins. Blocks over kMaxFilterSettingsBytes are refused.
    static bool StoreLastFilterSettings(int32_t length, const void* bytes);

    // The repeat commands are enabled while this is above 0.
    int32_t GetLastFilterId() const { return lastFilterId; }
    int32_t GetLastFilterSettingsLength() const { return lastFilterLength; }
    const uint8_t* GetLastFilterSettings() const { return lastFilterSettings; }
    // Drops the stored settings (the frame's teardown).
    void ClearLastFilterSettings();

    // Run state, exposed for the tests' checks.
    ImageProcess* GetRunningImageProcess() const { return runningImage; }
    LayerProcess* GetRunningLayerProcess() const { return runningLayer; }
    FilterProcess* GetRunningFilterProcess() const { return runningFilter; }
    DocumentWindow* GetProcessedDocument() const { return processedDocument; }
    int32_t GetLastApplyResult() const { return lastApplyResult; }
    // True while the latest apply callback of the run succeeded.
    bool WasLastApplySuccessful() const { return lastApplySucceeded; }

    // The largest settings block a filter may store.
    static const int32_t kMaxFilterSettingsBytes = 1 << 16;

private:
    // The body of the apply callbacks: the registered runner's document
    // applies its running process (the member running) through apply.
    template <typename Process, typename Operations>
    static bool ApplyRunning(Process* ProcessRunner::*running, int32_t (DocumentWindow::*apply)(Operations* process));
    // An image process's Prepare with the document's figures, the colours
    // and the current sub-layer index (or -1).
    int32_t PrepareImageRun(DocumentWindow* document, ImageProcess* process);
    // A document a layer or filter run built: the host shows it (and owns
    // it), or it is deleted and the run answers -1.
    int32_t ShowProcessedDocument(DocumentWindow* newDocument);
    // The run's code from the dialog's answer (see the top of this file).
    int32_t MapRunResult(int32_t dialogResult, int32_t failureCode) const;
    // The dialog's answer as the document's Finish takes it: "applied"
    // only when the last apply succeeded.
    int32_t KeptResult(int32_t dialogResult) const;
    // Steps of the layer and filter runs after Prepare answered above 0.
    int32_t RunLayerDialog(DocumentWindow* document, LayerProcess* process, bool filter,
                           DocumentWindow*& newDocument);
    // The batch form of a layer process, or with filter set of that filter.
    bool ExecuteLayerRunInBatch(DocumentWindow* document, LayerProcess* process, FilterProcess* filter);

    ProcessRunnerHost* host;  // not owned
    ImageProcess* runningImage = nullptr;
    LayerProcess* runningLayer = nullptr;
    FilterProcess* runningFilter = nullptr;
    int32_t runningFilterId = 0;
    DocumentWindow* processedDocument = nullptr;
    int32_t lastApplyResult = -1;
    bool lastApplySucceeded = false;
    int32_t lastFilterId = 0;
    int32_t lastFilterLength = 0;
    uint8_t* lastFilterSettings = nullptr;  // owned, or null
};

// The registered runner (not owned; null: none, and every run refuses).
ProcessRunner* GetProcessRunner();
void SetProcessRunner(ProcessRunner* runner);
