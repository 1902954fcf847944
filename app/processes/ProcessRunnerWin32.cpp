// The process runners (see ProcessRunner.h).
#include "app/processes/ProcessRunner.h"

#include <string.h>

#include <new>

#include "app/processes/FilterProcess.h"
#include "app/processes/ImageProcess.h"
#include "app/processes/LayerProcess.h"
#include "docwindow/DocumentWindow.h"
#include "document/LayerObject.h"

namespace {

// Runs one process at a time on a document: it prepares the process, opens its dialog, and turns
// the answer into a result code. The dialog receives plain functions, which reach the run's state
// through the runner registered here or on the thread. Their outcome is kept in lastApplyResult
// and lastApplySucceeded, and the end of the run reads both. The callbacks work only while
// processedDocument is set, so it is set just before ShowDialog and cleared afterwards. The batch
// forms follow the same path without the host's begin and end calls or the document's Finish step.
ProcessRunner* registeredRunner = nullptr;
// A worker's own runner (the batch worker's).
thread_local ProcessRunner* threadRunner = nullptr;

// A pointer drag (or a tool) is in progress: a process must not start.
bool IsDocumentBusy(const DocumentWindow* document)
{
    return document->dragKind != 0 || document->toolInProgress != kToolIdle;
}

// A layer process changes the current layer or sub-layer: a locked one is
// refused before the dialog opens, as the tools refuse it.
bool IsTargetLocked(const DocumentWindow* document)
{
    // -1 and -2 stand for the current layer and its current sub-layer.
    return document->IsEditLocked(-1, -2);
}

} // namespace

ProcessRunner* GetProcessRunner()
{
    // The thread's own runner wins. The apply callbacks look up their run here, so a runner used
    // on a worker must be set on that thread first; otherwise they would consult the registered
    // runner's state instead.
    return threadRunner ? threadRunner : registeredRunner;
}

void SetThreadProcessRunner(ProcessRunner* runner)
{
    // Affects the calling thread only; null returns it to the registered runner.
    threadRunner = runner;
}

void SetProcessRunner(ProcessRunner* runner)
{
    registeredRunner = runner;
}

ProcessRunnerHost::~ProcessRunnerHost() = default;

ProcessRunner::ProcessRunner(ProcessRunnerHost* runnerHost) : host(runnerHost) {}

ProcessRunner::~ProcessRunner()
{
    ClearLastFilterSettings();
    // Each slot is cleared only if it still names this runner, so a successor registered earlier
    // stays. threadRunner is the destroying thread's slot; another thread's slot is not reached
    // from here.
    if (registeredRunner == this) registeredRunner = nullptr;
    if (threadRunner == this) threadRunner = nullptr;
}

void ProcessRunner::ClearLastFilterSettings()
{
    delete[] lastFilterSettings;
    lastFilterSettings = nullptr;
    lastFilterLength = 0;
    // Id 0 also disables the repeat commands.
    lastFilterId = 0;
}

int32_t ProcessRunner::PrepareImageRun(DocumentWindow* document, ImageProcess* process)
{
    uint32_t active = 0;
    uint32_t other = 0;
    // Without a host both colours stay 0, the same answer as before the colour window is set up.
    if (host) host->GetProcessColours(active, other);
    int32_t subLayer = -1;
    const int32_t current = document->currentLayer;
    // The current index may be out of range, for example -1; the sub-layer then stays -1.
    if (current >= 0 && current < document->layers.GetCount()) {
        LayerObject* layer = document->layers[current];
        if (layer && layer->HoldsSubLayers(false)) subLayer = layer->GetCurrentSubLayer();
    }
    return process->Prepare(document->width, document->height, document->layers.GetCount(), current, subLayer,
                            active, other, 1);
}

int32_t ProcessRunner::ShowProcessedDocument(DocumentWindow* newDocument)
{
    if (host) return host->AddProcessedDocument(newDocument);
    delete newDocument;
    return -1;
}

int32_t ProcessRunner::MapRunResult(int32_t dialogResult, int32_t failureCode) const
{
    // A cancel wins over everything, even an earlier apply that succeeded.
    if (dialogResult < 0) return -1;
    if (dialogResult > 0) {
        // Applied only when the last apply stayed; an apply that failed or
        // was rolled back is never counted as applied.
        if (lastApplySucceeded) return 0;
        // Answer 1 after an apply that gave 9 returns 9; after a rollback, or with no apply at
        // all, it returns -1.
        return lastApplyResult > 0 ? lastApplyResult : -1;
    }
    // ShowDialog 0: the failed apply's own code, else the process's.
    return lastApplyResult > 0 ? lastApplyResult : failureCode;
}

int32_t ProcessRunner::KeptResult(int32_t dialogResult) const
{
    // Answer 1 after a failed apply becomes 0; 1 after a good apply and a cancel of -1 pass
    // unchanged.
    return dialogResult > 0 && !lastApplySucceeded ? 0 : dialogResult;
}

int32_t ProcessRunner::RunImageProcess(DocumentWindow* document, ImageProcess* process)
{
    if (!document || IsDocumentBusy(document)) return -1;
    // Pending edits are finished before the remaining checks, so this happens even when the run is
    // then refused for a null process or a run already in progress.
    document->FinishPendingEdits();
    if (!process || runningImage || runningLayer || runningFilter) return -1;
    runningImage = process;
    // A code that belongs to this run even when Prepare answers 0.
    lastApplyResult = -1;
    lastApplySucceeded = false;
    if (host) host->BeginProcessRun();

    int32_t result;
    const int32_t r = PrepareImageRun(document, process);
    if (r > 0) {
        // 0 means no error code so far. lastApplySucceeded stays false, so a dialog that answers 1
        // without ever calling back still ends as -1.
        lastApplyResult = 0;
        processedDocument = document;
        const int32_t shown = process->ShowDialog(&ProcessRunner::ApplyRunningImageProcess);
        document->FinishImageProcess(KeptResult(shown));
        processedDocument = nullptr;
        // The raw answer is mapped, not the kept one. With answer 1, a rolled-back apply and
        // failure code 15, the raw 1 gives -1, while the kept 0 would give 15. The failure code is
        // read before Dispose.
        result = MapRunResult(shown, process->GetFailureCode());
    } else {
        result = r < 0 ? -1 : process->GetFailureCode();
    }
    // Dispose is called whether or not Prepare succeeded.
    process->Dispose();
    runningImage = nullptr;
    if (host) host->EndProcessRun();
    return result;
}

template <typename Process, typename Operations>
bool ProcessRunner::ApplyRunning(Process* ProcessRunner::*running,
                                 int32_t (DocumentWindow::*apply)(Operations* process))
{
    ProcessRunner* runner = GetProcessRunner();
    // Without processedDocument the call comes from outside ShowDialog, for example from Prepare,
    // and is refused.
    if (!runner || !(runner->*running) || !runner->processedDocument) return false;
    const int32_t a = (runner->processedDocument->*apply)(runner->*running);
    // Each apply overwrites the last: a 0 followed by a 9 leaves the run failed with code 9.
    runner->lastApplyResult = a;
    // -1 is a rolled-back apply: nothing stays applied.
    runner->lastApplySucceeded = a == 0;
    return a == 0;
}

bool ProcessRunner::ApplyRunningImageProcess()
{
    return ApplyRunning(&ProcessRunner::runningImage, &DocumentWindow::ApplyImageProcess);
}

bool ProcessRunner::ApplyRunningLayerProcess()
{
    return ApplyRunning(&ProcessRunner::runningLayer, &DocumentWindow::ApplyLayerProcess);
}

bool ProcessRunner::ApplyRunningFilterProcess()
{
    return ApplyRunning(&ProcessRunner::runningFilter, &DocumentWindow::ApplyFilterProcess);
}

bool ProcessRunner::StoreLastFilterSettings(int32_t length, const void* bytes)
{
    ProcessRunner* runner = GetProcessRunner();
    // An id of 0 marks a batch run, which must not replace the user's stored settings.
    if (!runner || !runner->runningFilter || !runner->processedDocument || runner->runningFilterId <= 0) {
        return false;
    }
    if (length < 0 || length > kMaxFilterSettingsBytes || (length > 0 && !bytes)) return false;
    // A length of 0 is valid: it stores a null block with the filter's id, so the repeat commands
    // stay enabled.
    uint8_t* copy = nullptr;
    if (length > 0) {
        copy = new (std::nothrow) uint8_t[static_cast<size_t>(length)]();
        if (!copy) return false;
        memcpy(copy, bytes, static_cast<size_t>(length));
    }
    // The old block is freed only after the copy is made. A failed allocation thus keeps the
    // previous settings, and bytes may point into the old block, which a repeat run hands to
    // Prepare.
    delete[] runner->lastFilterSettings;
    runner->lastFilterSettings = copy;
    runner->lastFilterLength = length;
    // Stored at once, so a later cancel of the dialog does not bring the earlier settings back.
    runner->lastFilterId = runner->runningFilterId;
    return true;
}

int32_t ProcessRunner::RunLayerDialog(DocumentWindow* document, LayerProcess* process, bool filter,
                                      DocumentWindow*& newDocument)
{
    lastApplyResult = 0;
    processedDocument = document;
    document->PrepareLayerProcess();
    const int32_t r = filter ? process->ShowDialog(&ProcessRunner::ApplyRunningFilterProcess,
                                                   &ProcessRunner::StoreLastFilterSettings)
                             : process->ShowDialog(&ProcessRunner::ApplyRunningLayerProcess, nullptr);
    const int32_t kept = KeptResult(r);
    // A document built by the process is taken out before FinishLayerProcess, so from here the
    // caller owns it. When the kept answer is below 1 it is left for that call.
    if (kept >= 1 && document->pendingResult) {
        newDocument = document->pendingResult;
        document->pendingResult = nullptr;
    }
    document->FinishLayerProcess(kept);
    processedDocument = nullptr;
    // Returns the raw answer, because MapRunResult must tell a rolled-back apply from a dialog
    // that failed.
    return r;
}

int32_t ProcessRunner::RunLayerProcess(DocumentWindow* document, LayerProcess* process)
{
    if (!document || IsDocumentBusy(document) || IsTargetLocked(document)) return -1;
    document->FinishPendingEdits();
    if (!process || runningImage || runningLayer || runningFilter) return -1;
    runningLayer = process;
    lastApplyResult = -1;
    lastApplySucceeded = false;
    if (host) host->BeginProcessRun();

    DocumentWindow* newDocument = nullptr;
    int32_t result;
    // Length -1 with a null block means no stored settings, as distinct from a stored block of
    // length 0.
    const int32_t r = process->Prepare(document->width, document->height, document->layers.GetCount(), -1, nullptr);
    if (r > 0) {
        result = MapRunResult(RunLayerDialog(document, process, false, newDocument), process->GetFailureCode());
    } else {
        result = r < 0 ? -1 : process->GetFailureCode();
    }
    process->Dispose();
    runningLayer = nullptr;
    if (host) host->EndProcessRun();
    // Shown only once the run's state is cleared and the host's run has ended. newDocument is set
    // only after a successful apply, so the host's code replaces a 0.
    if (newDocument) return ShowProcessedDocument(newDocument);
    return result;
}

int32_t ProcessRunner::RunFilterProcess(DocumentWindow* document, FilterProcess* process, bool fresh)
{
    if (!document || IsDocumentBusy(document) || IsTargetLocked(document)) return -1;
    document->FinishPendingEdits();
    if (runningImage || runningLayer || runningFilter) return -1;
    int32_t settingsLength = -1;
    const void* settings = nullptr;
    if (!process) {
        if (lastFilterId <= 0 || !host) return -1;
        CommandProcess* found = host->FindProcess(lastFilterId);
        // A null or non-filter command both come out null here and are refused.
        process = dynamic_cast<FilterProcess*>(found);
        if (!process) return -1;
        if (!fresh) {
            settingsLength = lastFilterLength;
            settings = lastFilterSettings;
        }
    }
    runningFilter = process;
    // A filter run occupies both members; the filter callbacks look at runningFilter.
    runningLayer = process;
    runningFilterId = process->GetCommandId();
    lastApplyResult = -1;
    lastApplySucceeded = false;
    if (host) host->BeginProcessRun();

    DocumentWindow* newDocument = nullptr;
    int32_t result;
    const int32_t r = process->Prepare(document->width, document->height, document->layers.GetCount(),
                                       settingsLength, settings);
    if (r > 0) {
        result = MapRunResult(RunLayerDialog(document, process, true, newDocument), process->GetFailureCode());
    } else {
        result = r < 0 ? -1 : process->GetFailureCode();
    }
    process->Dispose();
    runningFilter = nullptr;
    runningLayer = nullptr;
    runningFilterId = 0;
    if (host) host->EndProcessRun();
    if (newDocument) return ShowProcessedDocument(newDocument);
    return result;
}

bool ProcessRunner::ExecuteImageInBatch(DocumentWindow* document, ImageProcess* process)
{
    if (!document) return true;
    if (!process || runningImage || runningLayer || runningFilter) return false;
    runningImage = process;
    lastApplyResult = -1;
    lastApplySucceeded = false;
    int32_t r = PrepareImageRun(document, process);
    if (r > 0) {
        lastApplyResult = 0;
        processedDocument = document;
        // No FinishImageProcess follows in a batch, so no undo step is completed; only the last
        // apply decides the outcome.
        r = process->ShowDialog(&ProcessRunner::ApplyRunningImageProcess);
        processedDocument = nullptr;
    }
    process->Dispose();
    runningImage = nullptr;
    // Carried out only when the dialog's last apply succeeded.
    return r > 0 && lastApplySucceeded;
}

bool ProcessRunner::ExecuteLayerInBatch(DocumentWindow* document, LayerProcess* process)
{
    return ExecuteLayerRunInBatch(document, process, nullptr);
}

bool ProcessRunner::ExecuteFilterInBatch(DocumentWindow* document, FilterProcess* process)
{
    // The same process is passed twice: the first is run, the second being non-null selects the
    // filter callbacks.
    return ExecuteLayerRunInBatch(document, process, process);
}

bool ProcessRunner::ExecuteLayerRunInBatch(DocumentWindow* document, LayerProcess* process, FilterProcess* filter)
{
    if (!document) return true;
    if (!process || runningImage || runningLayer || runningFilter) return false;
    runningLayer = process;
    runningFilter = filter;
    // Id 0: StoreLastFilterSettings refuses during the batch.
    runningFilterId = 0;
    lastApplyResult = -1;
    lastApplySucceeded = false;
    int32_t r = process->Prepare(document->width, document->height, document->layers.GetCount(), -1, nullptr);
    if (r > 0) {
        lastApplyResult = 0;
        processedDocument = document;
        // As in a shown run, the document is prepared after Prepare has succeeded and before the
        // dialog can call back.
        document->PrepareLayerProcess();
        r = filter ? process->ShowDialog(&ProcessRunner::ApplyRunningFilterProcess,
                                         &ProcessRunner::StoreLastFilterSettings)
                   : process->ShowDialog(&ProcessRunner::ApplyRunningLayerProcess, nullptr);
        processedDocument = nullptr;
    }
    process->Dispose();
    runningLayer = nullptr;
    runningFilter = nullptr;
    // Carried out only when the dialog's last apply succeeded.
    return r > 0 && lastApplySucceeded;
}
