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

ProcessRunner* registeredRunner = nullptr;

// A pointer drag (or a tool) is in progress: a process must not start.
bool IsDocumentBusy(const DocumentWindow* document)
{
    return document->dragKind != 0 || document->toolInProgress != kToolIdle;
}

} // namespace

ProcessRunner* GetProcessRunner()
{
    return registeredRunner;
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
    if (registeredRunner == this) registeredRunner = nullptr;
}

void ProcessRunner::ClearLastFilterSettings()
{
    delete[] lastFilterSettings;
    lastFilterSettings = nullptr;
    lastFilterLength = 0;
    lastFilterId = 0;
}

int32_t ProcessRunner::PrepareImageRun(DocumentWindow* document, ImageProcess* process)
{
    uint32_t active = 0;
    uint32_t other = 0;
    if (host) host->GetProcessColours(active, other);
    int32_t subLayer = -1;
    const int32_t current = document->currentLayer;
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

int32_t ProcessRunner::MapRunResult(int32_t dialogResult, int32_t lastApply)
{
    if (dialogResult > 0) return 0;
    // ShowDialog 0: the apply failed or was rolled back; its own code (a
    // cancelled apply stays -1, which the shell takes as done).
    if (dialogResult == 0) return lastApply;
    return -1;
}

int32_t ProcessRunner::RunImageProcess(DocumentWindow* document, ImageProcess* process)
{
    if (!document || IsDocumentBusy(document)) return -1;
    document->FinishPendingEdits();
    if (!process || runningImage || runningLayer || runningFilter) return -1;
    runningImage = process;
    // A code that belongs to this run even when Prepare answers 0.
    lastApplyResult = -1;
    if (host) host->BeginProcessRun();

    int32_t r = PrepareImageRun(document, process);
    if (r > 0) {
        lastApplyResult = 0;
        processedDocument = document;
        r = process->ShowDialog(&ProcessRunner::ApplyRunningImageProcess);
        document->FinishImageProcess(r);
        processedDocument = nullptr;
    } else if (r == 0) {
        r = -1;
    }
    process->Dispose();
    runningImage = nullptr;
    if (host) host->EndProcessRun();
    return MapRunResult(r, lastApplyResult);
}

template <typename Process, typename Operations>
bool ProcessRunner::ApplyRunning(Process* ProcessRunner::*running,
                                 int32_t (DocumentWindow::*apply)(Operations* process))
{
    ProcessRunner* runner = registeredRunner;
    if (!runner || !(runner->*running) || !runner->processedDocument) return false;
    const int32_t a = (runner->processedDocument->*apply)(runner->*running);
    runner->lastApplyResult = a;
    // -1 is a rolled-back apply: nothing stays applied.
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
    ProcessRunner* runner = registeredRunner;
    if (!runner || !runner->runningFilter || !runner->processedDocument || runner->runningFilterId <= 0) {
        return false;
    }
    if (length < 0 || (length > 0 && !bytes)) return false;
    uint8_t* copy = nullptr;
    if (length > 0) {
        copy = new (std::nothrow) uint8_t[static_cast<size_t>(length)]();
        if (!copy) return false;
        memcpy(copy, bytes, static_cast<size_t>(length));
    }
    delete[] runner->lastFilterSettings;
    runner->lastFilterSettings = copy;
    runner->lastFilterLength = length;
    runner->lastFilterId = runner->runningFilterId;
    return true;
}

int32_t ProcessRunner::RunLayerDialog(DocumentWindow* document, LayerProcess* process, bool filter,
                                      DocumentWindow*& newDocument)
{
    lastApplyResult = 0;
    processedDocument = document;
    document->PrepareLayerProcess();
    int32_t r = filter ? process->ShowDialog(&ProcessRunner::ApplyRunningFilterProcess,
                                             &ProcessRunner::StoreLastFilterSettings)
                       : process->ShowDialog(&ProcessRunner::ApplyRunningLayerProcess, nullptr);
    if (r >= 1 && document->pendingResult) {
        newDocument = document->pendingResult;
        document->pendingResult = nullptr;
    }
    document->FinishLayerProcess(r);
    processedDocument = nullptr;
    return r;
}

int32_t ProcessRunner::RunLayerProcess(DocumentWindow* document, LayerProcess* process)
{
    if (!document || IsDocumentBusy(document)) return -1;
    document->FinishPendingEdits();
    if (!process || runningImage || runningLayer || runningFilter) return -1;
    runningLayer = process;
    lastApplyResult = -1;
    if (host) host->BeginProcessRun();

    DocumentWindow* newDocument = nullptr;
    int32_t r = process->Prepare(document->width, document->height, document->layers.GetCount(), -1, nullptr);
    if (r > 0) {
        r = RunLayerDialog(document, process, false, newDocument);
    } else if (r == 0) {
        r = -1;
    }
    process->Dispose();
    runningLayer = nullptr;
    if (host) host->EndProcessRun();
    if (newDocument) return ShowProcessedDocument(newDocument);
    return MapRunResult(r, lastApplyResult);
}

int32_t ProcessRunner::RunFilterProcess(DocumentWindow* document, FilterProcess* process, bool fresh)
{
    if (!document || IsDocumentBusy(document)) return -1;
    document->FinishPendingEdits();
    if (runningImage || runningLayer || runningFilter) return -1;
    int32_t settingsLength = -1;
    const void* settings = nullptr;
    if (!process) {
        if (lastFilterId <= 0 || !host) return -1;
        CommandProcess* found = host->FindProcess(lastFilterId);
        process = dynamic_cast<FilterProcess*>(found);
        if (!process) return -1;
        if (!fresh) {
            settingsLength = lastFilterLength;
            settings = lastFilterSettings;
        }
    }
    runningFilter = process;
    runningLayer = process;
    runningFilterId = process->GetCommandId();
    lastApplyResult = -1;
    if (host) host->BeginProcessRun();

    DocumentWindow* newDocument = nullptr;
    int32_t r = process->Prepare(document->width, document->height, document->layers.GetCount(), settingsLength,
                                 settings);
    if (r > 0) {
        r = RunLayerDialog(document, process, true, newDocument);
    } else if (r == 0) {
        r = -1;
    }
    process->Dispose();
    runningFilter = nullptr;
    runningLayer = nullptr;
    runningFilterId = 0;
    if (host) host->EndProcessRun();
    if (newDocument) return ShowProcessedDocument(newDocument);
    return MapRunResult(r, lastApplyResult);
}

bool ProcessRunner::ExecuteImageInBatch(DocumentWindow* document, ImageProcess* process)
{
    if (!document) return true;
    if (!process || runningImage || runningLayer || runningFilter) return false;
    runningImage = process;
    int32_t r = PrepareImageRun(document, process);
    if (r > 0) {
        lastApplyResult = 0;
        processedDocument = document;
        r = process->ShowDialog(&ProcessRunner::ApplyRunningImageProcess);
        processedDocument = nullptr;
    }
    process->Dispose();
    runningImage = nullptr;
    // Carried out only when the dialog's apply succeeded (ShowDialog 1).
    return r > 0;
}

bool ProcessRunner::ExecuteLayerInBatch(DocumentWindow* document, LayerProcess* process)
{
    if (!document) return true;
    if (!process || runningImage || runningLayer || runningFilter) return false;
    runningLayer = process;
    int32_t r = process->Prepare(document->width, document->height, document->layers.GetCount(), -1, nullptr);
    if (r > 0) {
        lastApplyResult = 0;
        processedDocument = document;
        document->PrepareLayerProcess();
        r = process->ShowDialog(&ProcessRunner::ApplyRunningLayerProcess, nullptr);
        processedDocument = nullptr;
    }
    process->Dispose();
    runningLayer = nullptr;
    return r > 0;
}
