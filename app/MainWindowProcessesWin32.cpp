// MainWindow: the process runners (ProcessRunner.h) over the frame, and
// the processes' option store below the program's registry root.
#include "app/MainWindow.h"

#include <new>

#include "app/ProgramSettingsWin32.h"
#include "app/processes/FilterProcess.h"
#include "app/processes/ImageProcess.h"
#include "app/processes/LayerProcess.h"
#include "app/processes/ProcessOptionsWin32.h"
#include "app/processes/ProcessRunner.h"
#include "docwindow/DocumentWindow.h"

namespace {

// The frame as the runner sees it.
class FrameRunnerHost : public ProcessRunnerHost {
public:
    explicit FrameRunnerHost(MainWindow& frame) : frame_(frame) {}

    void BeginProcessRun() override
    {
        // The focus is read before the frame's windows are switched off, since a window that gets
        // disabled can lose it.
        focus_ = GetFocus();
        frame_.EnableOwned(false, nullptr);
    }
    void EndProcessRun() override
    {
        // Enabling has to come before SetFocus, because a disabled window cannot take the keyboard
        // focus. The IsWindow test covers a window that was destroyed during the run.
        frame_.EnableOwned(true, nullptr);
        if (focus_ && IsWindow(focus_)) SetFocus(focus_);
        focus_ = nullptr;
    }
    void GetProcessColours(uint32_t& active, uint32_t& other) override { frame_.GetColors(active, other); }
    int32_t AddProcessedDocument(DocumentWindow* document) override { return frame_.AddDocumentWindow(document); }
    CommandProcess* FindProcess(int32_t commandId) override { return frame_.FindCommandProcess(commandId); }

private:
    MainWindow& frame_;
    HWND focus_ = nullptr;
};

} // namespace

void MainWindow::CreateProcessRunner()
{
    // The host is made before the runner, which is constructed with its pointer. The global store
    // and runner are set only where none is installed yet, so one that is already in place stays
    // in charge.
    processOptions = new (std::nothrow) RegistryProcessOptionStore(kProgramRegistryRoot);
    if (processOptions && !GetProcessOptionStore()) SetProcessOptionStore(processOptions);
    processRunnerHost = new (std::nothrow) FrameRunnerHost(*this);
    processRunner = new (std::nothrow) ProcessRunner(processRunnerHost);
    if (processRunner && !GetProcessRunner()) SetProcessRunner(processRunner);
}

// Takes down in the reverse order: the runner goes before the host it was given. Each global is
// cleared before its object is deleted, and only if it still points to the frame's own object, so
// that no caller gets a dangling pointer and a foreign store or runner stays installed.
void MainWindow::DestroyProcessRunner()
{
    if (GetProcessRunner() == processRunner) SetProcessRunner(nullptr);
    delete processRunner;
    processRunner = nullptr;
    delete processRunnerHost;
    processRunnerHost = nullptr;
    if (GetProcessOptionStore() == processOptions) SetProcessOptionStore(nullptr);
    delete processOptions;
    processOptions = nullptr;
}

int32_t MainWindow::RunImageProcess(DocumentWindow* document, ImageProcess* process)
{
    // Without a runner, as before CreateProcessRunner or after DestroyProcessRunner, the result is
    // -1.
    return processRunner ? processRunner->RunImageProcess(document, process) : -1;
}

int32_t MainWindow::RunLayerProcess(DocumentWindow* document, LayerProcess* process)
{
    return processRunner ? processRunner->RunLayerProcess(document, process) : -1;
}

int32_t MainWindow::RunFilterProcess(DocumentWindow* document, FilterProcess* process, bool fresh)
{
    return processRunner ? processRunner->RunFilterProcess(document, process, fresh) : -1;
}
