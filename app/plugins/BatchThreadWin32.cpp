// The batch worker (see BatchThreadWin32.h).
#include "app/plugins/BatchThreadWin32.h"

#include "app/DocumentFilesWin32.h"
#include "app/ErrorMessages.h"
#include "app/FileFormats.h"
#include "app/processes/ProcessRunner.h"
#include "core/TQLog.h"
#include "core/text/TQStringUtil.h"
#include "docwindow/DocumentWindow.h"

TQString OwnBatchCopy(const TQString& text)
{
    if (!text.data || text.length <= 0) return TQString();
    return TQString(text.data, text.length, 0);
}

namespace {

// The process runner's view of the program during a run: the snapshot's
// colours, nothing disabled, no document shown (a batch step never makes
// one), no command looked up.
class BatchRunnerHost : public ProcessRunnerHost {
public:
    explicit BatchRunnerHost(const BatchShellSnapshot& values) : snapshot(values) {}
    void BeginProcessRun() override {}
    void EndProcessRun() override {}
    void GetProcessColours(uint32_t& active, uint32_t& other) override
    {
        active = snapshot.activeColour;
        other = snapshot.otherColour;
    }
    int32_t AddProcessedDocument(DocumentWindow* document) override
    {
        delete document;
        return -1;
    }
    CommandProcess* FindProcess(int32_t) override { return nullptr; }

private:
    const BatchShellSnapshot& snapshot;
};

// A run's document: a background document of the worker, its memory guard
// in the worker's own mode (the interface thread is another).
void SetUpBatchDocument(DocumentWindow* document, void* context)
{
    const BatchJob& job = *static_cast<const BatchJob*>(context);
    document->background = true;
    document->detached = true;
    document->interfaceThread = job.interfaceThread;
}

// The run's host over the job's loaders, steps and saver.
class WorkerHost : public BatchRunHost {
public:
    WorkerHost(BatchThread& owner, const BatchJob& work) : thread(owner), job(work), shell(work.shell) {}

    bool IsStopRequested() override { return thread.IsStopRequested(); }

    int32_t GetPathKind(const TQString& path) override
    {
        TQString text = path;
        if (!text.NullTerminate() || !text.data) return 0;
        const DWORD attributes = GetFileAttributesA(text.data);
        if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 2 : 1;
    }

    int32_t ReadFile(const TQString& path, void** document) override
    {
        TQString text = path;
        if (!text.NullTerminate() || !text.data) return kErrorReadFailed;
        FileImageLoader* loader = FindLoader(path);
        if (!loader) return kErrorReadFailed;
        int32_t error = kErrorReadFailed;
        DocumentWindow* read = ReadDocumentFile(loader, text.data, true, job.instance, &shell, &SetUpBatchDocument,
                                                const_cast<BatchJob*>(&job), &error);
        if (!read) {
            WriteLog("[BatchThread::Run]読み込めませんでした(エラー%d): %s\n", static_cast<int>(error), text.data);
            return error < 0 ? -1 : (error > 0 ? error : kErrorReadFailed);
        }
        *document = read;
        return 0;
    }

    bool RunStep(int32_t index, void* document) override
    {
        if (index < 0 || index >= static_cast<int32_t>(job.steps.size()) || !job.steps[index]) return false;
        return job.steps[index]->ExecuteInBatch(static_cast<DocumentWindow*>(document));
    }

    int32_t WriteFile(void* document, const TQString& path) override
    {
        TQString text = path;
        if (!text.NullTerminate() || !text.data) return kErrorWriteFailed;
        return WriteDocumentFile(job.saver, static_cast<DocumentWindow*>(document), text.data);
    }

    void ReleaseDocument(void* document) override { delete static_cast<DocumentWindow*>(document); }

    int32_t Ask(const BatchQuestion& question) override { return thread.Ask(question); }
    void Report(const BatchRunCounts& counts) override { thread.Report(counts); }

private:
    // The first loader whose extension list has the path's extension.
    FileImageLoader* FindLoader(const TQString& path)
    {
        const TQString extension = GetPathExtension(path);
        if (extension.length <= 0) return nullptr;
        for (const BatchLoaderEntry& entry : job.loaders) {
            if (entry.loader && ExtensionListHas(entry.extensions, extension)) return entry.loader;
        }
        return nullptr;
    }

    BatchThread& thread;
    const BatchJob& job;
    BatchDocumentShell shell;
};

} // namespace

BatchThread::BatchThread(BatchJob* work) : job(work)
{
    // The worker sends its questions (and the plug-ins' utility calls) to
    // the interface thread: the owner's waits must answer them.
    serveSentMessages = true;
}

BatchThread::~BatchThread()
{
    RequestStop();
    StopAndJoin();
    delete job;
}

void BatchThread::Run()
{
    handled.store(0);
    converted.store(0);
    failed.store(0);
    skipped.store(0);
    end.store(kBatchRunFinished);
    if (!job || !job->saver) return;
    BatchRunnerHost runnerHost(job->shell);
    ProcessRunner runner(&runnerHost);
    SetThreadProcessRunner(&runner);
    WorkerHost host(*this, *job);
    TQArray<TQString> files;
    for (const TQString& file : job->files) files.Add(file);
    const BatchRunEnd result = RunBatchConversionFiles(files, job->saverExtensions, job->stepTexts, host);
    SetThreadProcessRunner(nullptr);
    end.store(result);
}

BatchRunCounts BatchThread::GetCounts() const
{
    BatchRunCounts counts;
    counts.handled = handled.load();
    counts.converted = converted.load();
    counts.failed = failed.load();
    counts.skipped = skipped.load();
    return counts;
}

void BatchThread::Report(const BatchRunCounts& counts)
{
    converted.store(counts.converted);
    failed.store(counts.failed);
    skipped.store(counts.skipped);
    // The progress last: a reader that sees it sees the rest.
    handled.store(counts.handled);
}

int32_t BatchThread::Ask(const BatchQuestion& question)
{
    BatchQuestionCall call = {&question, question.closeAnswer};
    if (!job || !job->questionWindow) return call.answer;
    uint32_t token = (GetTickCount() * 2654435761u) ^ (++tokenCounter * 40503u) ^
                     static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&call));
    if (token == 0) token = 1;
    pendingCall.store(&call);
    pendingToken.store(token);
    // The dialog answers on the interface thread; a dialog that is gone
    // answers nothing, which stops the run.
    SendMessageW(job->questionWindow, kBatchQuestionMessage, 0, static_cast<LPARAM>(token));
    pendingToken.store(0);
    pendingCall.store(nullptr);
    return call.answer;
}

BatchQuestionCall* BatchThread::TakeQuestion(uint32_t token)
{
    if (token == 0 || token != pendingToken.load()) return nullptr;
    pendingToken.store(0);
    return pendingCall.exchange(nullptr);
}
