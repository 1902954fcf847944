// The batch conversion dialog (see BatchDialogWin32.h).
#include "app/plugins/BatchDialogWin32.h"

#include <new>

#include "app/CommandProcess.h"
#include "app/ErrorMessages.h"
#include "app/MainWindow.h"
#include "app/plugins/BatchThreadWin32.h"
#include "core/TQLog.h"
#include "core/text/TQWideString.h"
#include "document/ImageAccess.h"
#include "resources/batch_dialog.h"
#include "win32/TQWin32DialogItemList.h"
#include "win32/TQWin32DialogItemProgress.h"
#include "win32/TQWin32MessageBox.h"

// Lets the user put together a list of steps, choose a saver and run the conversion on a worker
// thread while the dialog keeps serving its messages. StartRun gathers what the worker needs into
// a BatchJob and gives it to a BatchThread. From then on OnTimer polls the counts and calls
// FinishRun once the worker has ended, and OnAppMessage puts the worker's questions to the user. A
// worker that is not null marks a run in progress: it blocks changes to the steps, a second start
// and closing the window. RunBatchConversion builds the lists and shows the dialog modally.
BatchEnvironment::~BatchEnvironment() = default;

namespace {

// A zero-terminated copy for a narrow Windows call (never null).
struct NarrowText {
    // The pointer from Chars belongs to this object, so keep the object in a variable for as long
    // as a call uses the text.
    explicit NarrowText(const TQString& source) : text(source)
    {
        if (!text.NullTerminate()) text = TQString();
    }
    const char* Chars() const { return text.data ? text.data : ""; }
    TQString text;
};

} // namespace

BatchDialog::BatchDialog(HINSTANCE instance, BatchEnvironment* env, const TQArray<TQString>& inputFiles,
                         const TQArray<TQString>& lines, const TQArray<int32_t>& ids,
                         const TQArray<TQString>& saverTexts, const TQArray<int32_t>& indices)
    : TQWin32DialogWindow(instance),
      environment(env),
      files(inputFiles),
      commandCombo(nullptr),
      stepList(nullptr),
      saverCombo(nullptr),
      progress(nullptr),
      worker(nullptr),
      runSaver(nullptr),
      stopping(false),
      closing(false),
      timerSet(false)
{
    // The lists go in pairs: the combo box line picked is used as the index into commandIds or
    // saverIndices, so both lists of a pair must have the same order and length.
    commandLines.Assign(lines);
    commandIds.Assign(ids);
    saverLines.Assign(saverTexts);
    saverIndices.Assign(indices);
}

BatchDialog::~BatchDialog()
{
    // A run still going (the dialog's loop ended under it): the worker is
    // stopped and joined before anything it uses goes. Questions it sends
    // meanwhile are answered "stop" without a box.
    closing = true;
    // closing is set first because FinishRun then leaves the controls alone and OnAppMessage
    // answers without a box.
    if (worker) FinishRun();
    // The job holds these same step pointers, so they may be deleted only after FinishRun has
    // ended the worker.
    for (int32_t i = 0; i < steps.GetCount(); ++i) {
        if (!steps[i]) continue;
        steps[i]->BatchDispose();
        delete steps[i];
    }
    steps.SetSize(0);
}

TQWin32DialogWindowCreateInfo* BatchDialog::MakeCreateInfo()
{
    commandCombo = new (std::nothrow) TQWin32DialogItemComboBox(IDC_BATCH_COMMAND, &commandLines, 0, 0);
    stepList = new (std::nothrow) TQWin32DialogItemListBox(IDC_BATCH_STEPS, 0);
    saverCombo = new (std::nothrow) TQWin32DialogItemComboBox(IDC_BATCH_SAVER, &saverLines, 0, 0);
    // The bar's end is the number of files, which lets ShowCounts pass the handled count as its
    // value without scaling.
    progress = new (std::nothrow) TQWin32DialogItemProgress(IDC_BATCH_PROGRESS, 0, 0, files.GetCount());
    // No step is selected at first, since the list starts empty.
    if (stepList) stepList->selectedIndex = -1;
    TQWin32DialogItem* items[4] = {commandCombo, stepList, saverCombo, progress};
    TQWin32DialogWindowCreateInfo* info = nullptr;
    if (commandCombo && stepList && saverCombo && progress) {
        info = new (std::nothrow) TQWin32DialogWindowCreateInfo(IDD_BATCH, true, 4, items);
    }
    // All or nothing: when one item or the info can't be allocated, the others are deleted and the
    // fields cleared, so that later null checks don't meet deleted items.
    if (!info) {
        for (TQWin32DialogItem* item : items) delete item;
        commandCombo = saverCombo = nullptr;
        stepList = nullptr;
        progress = nullptr;
        return nullptr;
    }
    info->title.Assign(L"一括変換");
    info->parent = TQWin32MainWindow;
    info->placement = 4;
    return info;
}

bool BatchDialog::PostCreate(TQWin32WindowCreateInfo* info)
{
    if (!TQWin32DialogWindow::PostCreate(info)) return false;
    EnableControls(true);
    // One timer serves the dialog's whole life; OnTimer does nothing while there is no worker.
    timerSet = SetTimer(handle, kProgressTimer, kProgressPeriod, nullptr) != 0;
    return true;
}

HWND BatchDialog::Control(int32_t id) const
{
    return dialogHandle ? GetDlgItem(dialogHandle, id) : nullptr;
}

void BatchDialog::EnableControl(int32_t id, bool on)
{
    HWND control = Control(id);
    if (control) EnableWindow(control, on ? TRUE : FALSE);
}

BatchCommand* BatchDialog::GetStep(int32_t index) const
{
    // The range test also covers the list box's -1 for "no selection", so callers can pass the
    // selected index straight in.
    return index >= 0 && index < steps.GetCount() ? steps[index] : nullptr;
}

void BatchDialog::EnableControls(bool idle)
{
    if (!dialogHandle) return;
    // One button has two jobs: it closes the dialog when idle and asks for a stop during a run.
    SetDlgItemTextW(dialogHandle, IDCANCEL, idle ? L"終了" : L"中止");
    // A stop that was asked for is on its way: the button stays off until
    // the worker has ended.
    EnableControl(IDCANCEL, idle || !stopping);
    const int32_t line = commandCombo ? commandCombo->GetSelection() : -1;
    // A line whose id is not above 0 can't be added as a step; AddStep makes the same test.
    const bool command = line >= 0 && line < commandIds.GetCount() && commandIds[line] > 0;
    EnableControl(IDC_BATCH_ADD, idle && command);
    UpdateStepButtons(idle);
    EnableControl(IDC_BATCH_COMMAND, idle);
    EnableControl(IDC_BATCH_STEPS, idle);
    EnableControl(IDC_BATCH_SAVER, idle);
    // OK needs no steps, since a run without them still converts the files to the saver's format.
    EnableControl(IDOK, idle);
}

void BatchDialog::UpdateStepButtons(bool idle)
{
    HWND list = Control(IDC_BATCH_STEPS);
    const int32_t n = list ? static_cast<int32_t>(SendMessageW(list, LB_GETCOUNT, 0, 0)) : 0;
    const int32_t s = list ? static_cast<int32_t>(SendMessageW(list, LB_GETCURSEL, 0, 0)) : -1;
    const bool on = idle && n > 0;
    // In a list of three, the first line (s = 0) allows Down but not Up, the last (s = 2) Up but
    // not Down; without a selection s is -1 and all three buttons are off.
    EnableControl(IDC_BATCH_REMOVE, on && s >= 0);
    EnableControl(IDC_BATCH_UP, on && s > 0);
    EnableControl(IDC_BATCH_DOWN, on && s >= 0 && s < n - 1);
}

TQString BatchDialog::StepLine(int32_t index)
{
    BatchCommand* step = GetStep(index);
    return step ? step->GetText() : TQString();
}

void BatchDialog::AddStep()
{
    const int32_t line = commandCombo ? commandCombo->GetSelection() : -1;
    if (line < 0 || line >= commandIds.GetCount() || commandIds[line] <= 0 || !environment) return;
    CommandProcess* process = environment->FindCommand(commandIds[line]);
    if (!process) return;
    // The step works on a clone, so the options asked for below are set on the clone and not on
    // the process that FindCommand returned.
    BatchCommand* step = new (std::nothrow) BatchCommand(commandIds[line], process->Clone());
    if (!step) return;
    // The step's options, asked once here (a cancel adds nothing).
    if (!step->GetProcess() || step->BatchPrepare(this) < 1 || steps.Add(step) < 0) {
        step->BatchDispose();
        delete step;
        return;
    }
    HWND list = Control(IDC_BATCH_STEPS);
    if (!list) return;
    const NarrowText text(step->GetText());
    // The new line must land at the end, as the step does in steps: the other methods use a list
    // box index as an index into steps. The list box therefore must not sort its lines.
    const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.Chars()));
    if (at >= 0) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void BatchDialog::RemoveStep()
{
    HWND list = Control(IDC_BATCH_STEPS);
    if (!list) return;
    const int32_t s = static_cast<int32_t>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    BatchCommand* step = GetStep(s);
    if (!step) return;
    step->BatchDispose();
    delete step;
    // The array entry and the list box line go together, otherwise every later index would point
    // at the wrong step.
    steps.RemoveAt(s);
    SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(s), 0);
    // The same index, or the line before when the last one went.
    const int32_t n = steps.GetCount();
    if (n > 0) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(s < n ? s : n - 1), 0);
}

void BatchDialog::MoveStep(int32_t by)
{
    HWND list = Control(IDC_BATCH_STEPS);
    if (!list) return;
    const int32_t s = static_cast<int32_t>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    const int32_t t = s + by;
    // Both ends are checked, so a move past either end, or one without a selection (s = -1, where
    // t may still be 0), changes nothing.
    if (!GetStep(s) || !GetStep(t)) return;
    BatchCommand* moved = steps[s];
    steps[s] = steps[t];
    steps[t] = moved;
    // The steps are already swapped, so StepLine gives the new texts. Deleting and inserting at
    // the same index leaves the other lines where they are.
    for (int32_t index : {s, t}) {
        const NarrowText text(StepLine(index));
        SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
        SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.Chars()));
    }
    // Deleting the selected line lost the selection; it is set on the moved step, so that pressing
    // the button again moves the same step further.
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(t), 0);
}

bool BatchDialog::StartRun()
{
    if (worker || !environment || files.GetCount() == 0) return false;
    const int32_t line = saverCombo ? saverCombo->GetSelection() : -1;
    if (line < 0 || line >= saverIndices.GetCount()) return false;
    FileImageSaver* saver = environment->GetSaver(saverIndices[line]);
    if (!saver) return false;
    // The saver's options for the whole run, asked here on the interface
    // thread: the worker shows no dialog.
    const int32_t prepared = saver->BatchPrepare(handle);
    // From BatchPrepare on, each way out owes the saver a BatchDispose: here, in the failed start
    // below, or in FinishRun after a run.
    if (prepared < 1) {
        saver->BatchDispose();
        // A cancel of the saver's own dialog shows nothing.
        if (prepared == 0) environment->ShowFailure();
        return false;
    }

    BatchJob* job = new (std::nothrow) BatchJob();
    if (job) {
        job->instance = instance;
        job->interfaceThread = GetCurrentThreadId();
        job->questionWindow = handle;
        // Texts enter the job through OwnBatchCopy, while the saver, loaders and steps go in as
        // plain pointers. The steps must therefore stay unchanged until the worker is gone.
        for (int32_t i = 0; i < files.GetCount(); ++i) job->files.push_back(OwnBatchCopy(files[i]));
        const TQArray<FileImageLoader*>& loaders = environment->GetLoaders();
        for (int32_t i = 0; i < loaders.GetCount(); ++i) {
            if (loaders[i]) job->loaders.push_back(BatchLoaderEntry{loaders[i], OwnBatchCopy(loaders[i]->GetExtensions())});
        }
        job->saver = saver;
        job->saverExtensions = OwnBatchCopy(saver->GetExtensions());
        // Steps and their texts are filled in the same order, since a failed step's name is looked
        // up by the step's index.
        for (int32_t i = 0; i < steps.GetCount(); ++i) {
            job->steps.push_back(steps[i]);
            job->stepTexts.Add(OwnBatchCopy(steps[i]->GetText()));
        }
        environment->TakeSnapshot(&job->shell);
        job->shell.workFolderBase = OwnBatchCopy(job->shell.workFolderBase);
    }
    BatchThread* thread = job ? new (std::nothrow) BatchThread(job) : nullptr;
    // Without a thread the job is still this method's to delete. Once a BatchThread has been made,
    // only the thread is deleted below, as the job has passed to it.
    if (!thread) delete job;
    if (!thread || !thread->Start() || !thread->Request()) {
        // Nothing runs: the worker (if any) is stopped and deleted.
        delete thread;
        saver->BatchDispose();
        environment->ShowFailure();
        return false;
    }
    // Set only after the start and the request have both succeeded, so a failed start leaves the
    // dialog idle and its controls as they were.
    worker = thread;
    runSaver = saver;
    stopping = false;
    ShowCounts(BatchRunCounts());
    EnableControls(false);
    return true;
}

void BatchDialog::RequestStop()
{
    if (!worker || stopping) return;
    // This only asks. A step or save that has begun is finished first, and OnTimer notices when
    // the worker has ended.
    worker->RequestStop();
    // Set before EnableControls, which reads it to turn the stop button off.
    stopping = true;
    EnableControls(false);
}

void BatchDialog::FinishRun()
{
    if (!worker) return;
    // The unit has ended (or, closing, is asked to and waited for while
    // its messages are served): joining takes no time.
    worker->RequestStop();
    if (!worker->IsRunning()) worker->Collect(0);
    // Taken before the worker is deleted, as the final counts are shown after it is gone.
    const BatchRunCounts counts = worker->GetCounts();
    delete worker;
    worker = nullptr;
    // Comes after the worker's end because the worker uses this saver for its writes.
    if (runSaver) runSaver->BatchDispose();
    runSaver = nullptr;
    stopping = false;
    // A dialog that is going away has no use for new counts or enabled controls.
    if (closing) return;
    ShowCounts(counts);
    EnableControls(true);
}

void BatchDialog::ShowCounts(const BatchRunCounts& counts)
{
    shownCounts = counts;
    // The bar follows the handled files, so failed and skipped ones move it on too.
    if (progress) progress->SetValue(counts.handled);
    if (!dialogHandle) return;
    const NarrowText text(FormatBatchCounts(counts));
    SetDlgItemTextW(dialogHandle, IDC_BATCH_COUNTS, TQWideString::FromAnsi(text.Chars(), -1).GetData());
}

int32_t BatchDialog::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = LOWORD(wParam);
    const int32_t code = HIWORD(wParam);
    if (code != BN_CLICKED) return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
    switch (id) {
    case IDC_BATCH_ADD:
        if (!worker) AddStep();
        break;
    case IDC_BATCH_REMOVE:
        if (!worker) RemoveStep();
        break;
    case IDC_BATCH_UP:
        if (!worker) MoveStep(-1);
        break;
    case IDC_BATCH_DOWN:
        if (!worker) MoveStep(1);
        break;
    case IDOK:
        // OK starts the run and leaves the dialog open. StartRun refuses by itself when a run is
        // going or no saver is selected.
        StartRun();
        return 0;
    case IDCANCEL:
        // During a run this button only asks for a stop; the dialog can be closed once FinishRun
        // has cleared worker.
        if (worker) {
            RequestStop();
        } else {
            modalResult = TQ_DIALOG_RESULT_CANCEL;
            Close(false);
        }
        return 0;
    default:
        return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
    }
    // Windows sends no selection notice when a program sets a list box's selection, so the step
    // buttons are brought up to date here after each change.
    UpdateStepButtons(!worker);
    return 0;
}

int32_t BatchDialog::OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                                 intptr_t d)
{
    if (kind == 0 && controlId == IDC_BATCH_COMMAND) {
        // a is taken as the selected line, and a line outside the list turns the Add button off.
        const bool command = a >= 0 && a < commandIds.GetCount() && commandIds[static_cast<int32_t>(a)] > 0;
        EnableControl(IDC_BATCH_ADD, !worker && command);
        return 1;
    }
    if (kind == 0 && controlId == IDC_BATCH_STEPS) {
        UpdateStepButtons(!worker);
        return 1;
    }
    return TQWin32DialogWindow::OnItemEvent(dialog, controlId, kind, a, b, c, d);
}

int32_t BatchDialog::OnTimer(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    if (wParam != kProgressTimer) return TQWin32DialogWindow::OnTimer(hwnd, wParam, lParam);
    if (!worker) return 0;
    // Shows the progress so far; when the worker has ended, FinishRun shows the final counts once
    // more.
    ShowCounts(worker->GetCounts());
    if (worker->IsRunning()) return 0;
    FinishRun();
    return 0;
}

int32_t BatchDialog::OnAppMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kBatchQuestionMessage) return TQWin32DialogWindow::OnAppMessage(hwnd, message, wParam, lParam);
    // lParam carries the question's number. When TakeQuestion returns nothing for it, the message
    // is dropped without a box.
    BatchQuestionCall* call = worker ? worker->TakeQuestion(static_cast<uint32_t>(lParam)) : nullptr;
    if (!call || !call->question) return 0;
    const BatchQuestion& question = *call->question;
    // A stop already asked for, or a dialog that goes, answers "stop".
    if (closing || stopping || worker->IsStopRequested()) {
        call->answer = question.closeAnswer;
        return 0;
    }
    const NarrowText text(question.text);
    const int32_t answer = ShowMessageBox(this, true, text.Chars(), question.caption, question.buttonCount,
                                          static_cast<uint32_t>(question.defaultButton), question.buttons,
                                          question.ids, question.closeAnswer);
    // A negative result is no button id. It becomes the close answer, which MakeBatchQuestion sets
    // to "stop" for every kind, so a box that failed doesn't let the run overwrite or skip files.
    call->answer = answer < 0 ? question.closeAnswer : answer;
    return 0;
}

bool BatchDialog::QueryDestroy()
{
    // The worker sends its questions to this window, so the window stays until the run is over.
    if (worker) return false;
    return TQWin32DialogWindow::QueryDestroy();
}

void BatchDialog::OnPostDestroy()
{
    if (timerSet && handle) KillTimer(handle, kProgressTimer);
    // Cleared so that a second call does not kill the timer again.
    timerSet = false;
    TQWin32DialogWindow::OnPostDestroy();
}

// ---- the program's batch conversion ---------------------------------------------

namespace {

// Connects the dialog to the main window by passing each request on. It holds a plain reference,
// so the main window must outlive it.
class MainWindowBatchEnvironment : public BatchEnvironment {
public:
    explicit MainWindowBatchEnvironment(MainWindow& frame) : main(frame) {}
    CommandProcess* FindCommand(int32_t commandId) override { return main.FindCommandProcess(commandId); }
    // A negative index gives no saver, and StartRun then returns without starting anything.
    FileImageSaver* GetSaver(int32_t index) override { return index >= 0 ? main.FindSaver("", index) : nullptr; }
    const TQArray<FileImageLoader*>& GetLoaders() override { return main.loaders; }
    void TakeSnapshot(BatchShellSnapshot* snapshot) override
    {
        snapshot->memoryLimit = main.GetMemoryLimit();
        main.GetWorkFolderBase(snapshot->workFolderBase);
        main.GetGlobalGrid(snapshot->grid);
        main.GetColors(snapshot->activeColour, snapshot->otherColour);
        main.GetNewImageSettings(snapshot->canvasColour, snapshot->transparent);
        snapshot->undoLimit = main.GetUndoLimit();
    }
    // The shell's message of code 13 ("一括変換に失敗しました。\n"),
    // silent where the shell's messages are.
    void ShowFailure() override { main.ShowErrorMessage(kErrorBatchFailed); }

private:
    MainWindow& main;
};

} // namespace

void RunBatchConversion(MainWindow* main, const TQArray<TQString>& files)
{
    if (!main || files.GetCount() == 0) return;
    TQArray<TQString> commandLines;
    TQArray<int32_t> commandIds;
    TQArray<TQString> saverLines;
    TQArray<int32_t> saverIndices;
    main->BuildBatchCommandList(&commandLines, &commandIds);
    main->BuildBatchSaverList(&saverLines, &saverIndices);
    // Without a saver there is no format to write, so the dialog isn't shown.
    if (saverLines.GetCount() == 0) return;
    // Declared before the dialog so that it is destroyed after it; the dialog keeps a pointer to
    // it.
    MainWindowBatchEnvironment environment(*main);
    BatchDialog dialog(main->instance, &environment, files, commandLines, commandIds, saverLines, saverIndices);
    TQWin32DialogWindowCreateInfo* info = dialog.MakeCreateInfo();
    if (!info) return;
    dialog.RunModal(info);
    // The dialog still exists here. Its destructor runs at the end of the function, ends a run
    // still going and deletes the steps.
    delete info;
}
