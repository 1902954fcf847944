// The batch conversion dialog ("一括変換", template 211): the user builds a
// list of steps from the batch-capable commands, orders it, picks a saver
// and runs; the run goes on the batch worker (BatchThreadWin32.h) while the
// dialog shows the progress and the counts and can stop it.
//
// Idle: every control works, button 2 reads "終了" (close). Running: the
// controls are off, button 2 reads "中止" (stop). The saver's batch
// options are asked when "実行" is pressed, before the worker starts, and
// released when the run has ended; each step's options are asked when it
// is added and released when it is removed or the dialog goes. Stopping
// asks the worker to stop and waits for nothing: the dialog's 100 ms timer
// sees the worker end (the step or save it was in completes first), joins
// it and only then deletes it; until then the dialog refuses to close. The
// worker's questions arrive as messages and are asked here, with the
// framework's message box owned by the dialog.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "app/plugins/BatchConversion.h"
#include "core/containers/TQArray.h"
#include "core/text/TQString.h"
#include "win32/TQWin32DialogWindow.h"

class BatchThread;
class CommandProcess;
class FileImageLoader;
class FileImageSaver;
class MainWindow;
class TQWin32DialogItemComboBox;
class TQWin32DialogItemListBox;
class TQWin32DialogItemProgress;
struct BatchShellSnapshot;

// What the dialog works with: the main window's tables, or a test's.
class BatchEnvironment {
public:
    virtual ~BatchEnvironment();
    // The command process of an id (cloned for a step), or null.
    virtual CommandProcess* FindCommand(int32_t commandId) = 0;
    // The saver of a registry index, or null.
    virtual FileImageSaver* GetSaver(int32_t index) = 0;
    // The loaders, in registry order (entries may be null).
    virtual const TQArray<FileImageLoader*>& GetLoaders() = 0;
    // What the run's documents see of the program, now.
    virtual void TakeSnapshot(BatchShellSnapshot* snapshot) = 0;
    // A run could not start: the main window's message of code 13
    // ("一括変換に失敗しました。\n").
    virtual void ShowFailure() = 0;
};

class BatchDialog : public TQWin32DialogWindow {
public:
    // files: the input list (the caller's, not copied); the command lines
    // and their ids (above 0 a command, else a heading or spacer), the
    // saver lines and their registry indices.
    BatchDialog(HINSTANCE instance, BatchEnvironment* environment, const TQArray<TQString>& files,
                const TQArray<TQString>& commandLines, const TQArray<int32_t>& commandIds,
                const TQArray<TQString>& saverLines, const TQArray<int32_t>& saverIndices);
    // A worker still there is stopped and joined first; then every step
    // is released.
    ~BatchDialog() override;

    // Modal, owned by the main window, centred on it; the items as in the
    // template (progress range: the number of files).
    TQWin32DialogWindowCreateInfo* MakeCreateInfo();

    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t d) override;
    int32_t OnTimer(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    // The worker's questions.
    int32_t OnAppMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Refused while a worker exists.
    bool QueryDestroy() override;
    void OnPostDestroy() override;

    // Button 2's text, "追加" (a command line chosen), the step buttons
    // (UpdateStepButtons) and every other control: on when idle.
    void EnableControls(bool idle);
    // "削除" with a selected step, "▲" above the first, "▼" above the
    // last; all off unless idle with steps.
    void UpdateStepButtons(bool idle);

    // The button actions.
    void AddStep();
    void RemoveStep();
    void MoveStep(int32_t by);
    // Starts a run with the chosen saver; false when nothing started.
    bool StartRun();
    // Asks the worker to stop; the timer collects it.
    void RequestStop();
    // The worker ended: joins and deletes it, releases the saver's batch
    // options, back to idle.
    void FinishRun();

    bool IsRunning() const { return worker != nullptr; }
    const BatchRunCounts& GetShownCounts() const { return shownCounts; }
    int32_t GetStepCount() const { return steps.GetCount(); }
    BatchCommand* GetStep(int32_t index) const;

    // The timer's id and period.
    static const UINT_PTR kProgressTimer = 1;
    static const UINT kProgressPeriod = 100;

private:
    HWND Control(int32_t id) const;
    void EnableControl(int32_t id, bool on);
    // The progress and the counts line from the worker's counts.
    void ShowCounts(const BatchRunCounts& counts);
    // The text of a step line.
    TQString StepLine(int32_t index);

    BatchEnvironment* environment;  // not owned
    const TQArray<TQString>& files;
    TQArray<TQString> commandLines;
    TQArray<int32_t> commandIds;
    TQArray<TQString> saverLines;
    TQArray<int32_t> saverIndices;
    TQArray<BatchCommand*> steps;  // owned, in execution order

    TQWin32DialogItemComboBox* commandCombo;  // owned by the dialog's items
    TQWin32DialogItemListBox* stepList;
    TQWin32DialogItemComboBox* saverCombo;
    TQWin32DialogItemProgress* progress;

    BatchThread* worker;       // owned; null when idle
    FileImageSaver* runSaver;  // batch-prepared for the running worker
    bool stopping;
    bool closing;
    bool timerSet;
    BatchRunCounts shownCounts;
};

// Batch conversion of the files (a drop of a folder or of several items):
// the batch-capable commands and savers of the main window; no dialog when
// the list is empty or no saver can take part. Runs the dialog modally and
// deletes it when it closes.
void RunBatchConversion(MainWindow* main, const TQArray<TQString>& files);
