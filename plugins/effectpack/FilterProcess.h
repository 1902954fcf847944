// effectpack::FilterProcess, the job of one filter run (or of one batch
// set-up): the figures the host prepared it with, the callbacks of its
// dialog step, and the filter's settings; and the seams of its dialog step
// (where settings are stored, how the settings dialog is shown).
//
// A job is made by FilterPluginPrepare or FilterPluginBatchPrepare with its
// filter's defaults and deleted by the matching Dispose export. Its Dialog
// step gets the settings and runs the filter through the host's apply
// callback, which calls Execute for the layer being filtered:
//   - with a batch job: that job's settings, without a dialog;
//   - without stored settings (parameter size -1): the settings dialog,
//     started from the registry, with preview;
//   - with a stored block of the filter's size: its values, without dialog.
// Values from the registry, a stored block or a batch job are checked by
// the job before they are used (GetSettingRule, CorrectStoredSetting,
// CheckHandedSetting); a block of another size, or one whose values the
// filter cannot run with, is refused. An apply that fails ends the step
// with 0 (the host then shows its error), never as a cancel (-1).
//
// This class is the library's own, unrelated to the program's FilterProcess
// of the same name. A job is used by one thread at a time (the interface
// thread, or in a batch the batch worker, which only reads the batch job).
#pragma once

#include <stdint.h>

#include "plugins/effectpack/FilterKernels.h"
#include "plugins/effectpack/FilterOperations.h"
#include "plugins/PluginProtocol.h"

namespace effectpack {

// Results of the Dialog and BatchPrepare steps.
enum : int32_t {
    kDialogApplied = 1,     // the filter ran (or the batch settings were accepted)
    kDialogFailed = 0,      // nothing ran, or the apply failed
    kDialogCancelled = -1,  // the user cancelled
};

// Result codes that end a settings dialog's loop.
enum : int32_t {
    kDialogResultAccept = 1,  // "実行"
    kDialogResultCancel = 2,  // "中止", or the frame closed
    kDialogResultFailed = 3,  // the apply callback failed
};

class FilterProcess {
public:
    explicit FilterProcess(int32_t operation);
    virtual ~FilterProcess();
    FilterProcess(const FilterProcess&) = delete;
    FilterProcess& operator=(const FilterProcess&) = delete;

    // Batch set-up: both callbacks cleared, the settings dialog without
    // preview; 1 accepted, -1 not.
    virtual int32_t BatchPrepare();
    // Before a batch job is deleted: true.
    virtual bool BatchDispose();
    // The dialog step (see above): 1 ran, 0 failed or refused, -1 cancelled.
    virtual int32_t Dialog(FilterApplyCallback apply, FilterRecordCallback record);
    // Filters the layer (FilterPluginExecute): output is the host's cleared
    // canvas-sized buffer, outputRect (four int32) receives the area
    // written, source and sourceRect the layer's pixels and their bounds
    // (null: the layer is empty, nothing to do); asNewLayer (0 on entry):
    // set to 1 by a filter whose result goes to a new layer (palette
    // making); layerIndex stays as it is. False when working memory cannot
    // be had, the figures are unusable or the settings cannot be run with.
    virtual bool Execute(TQColor64* output, int32_t* outputRect, const TQColor64* source, const int32_t* sourceRect,
                         const TQColor64* reserved, int32_t* asNewLayer, int32_t* layerIndex) = 0;
    // Moves a document position as the filter moves pixels: false by
    // default (the vector data is not carried along); the scroll's moves it.
    virtual bool AdjustLocate(double* x, double* y);
    // Before a job is deleted: true.
    virtual bool Dispose();

    // The range of a setting for this job, which the dialog offers and
    // tests: the operation's rule, unless the filter bounds it by the
    // job's image.
    virtual PluginSettingRule GetSettingRule(int32_t index) const;
    // A value the settings store held (any int32) brought into the range:
    // by default one outside it becomes the rule's fallback.
    virtual int32_t CorrectStoredSetting(int32_t index, int32_t value) const;
    // A value handed back by the host (a stored block, a batch job): true
    // and in *used the value to run with, false when the filter cannot run
    // with it (the run is refused). By default corrected as a stored value.
    virtual bool CheckHandedSetting(int32_t index, int32_t value, int32_t* used) const;
    // Where the dialog's last run starts: below the range by default, so
    // that the first press always runs.
    virtual int32_t GetInitialLastRun(int32_t index) const;

    // ---- settings -------------------------------------------------------

    const FilterOperation& GetOperation() const { return *operation; }
    int32_t GetOperationIndex() const { return operationIndex; }
    int32_t GetSetting(int32_t index) const { return settings[index]; }
    // Unchecked: dialog values pass their range test first.
    void SetSetting(int32_t index, int32_t value) { settings[index] = value; }
    // The parameter block's size in bytes (4 per setting).
    int32_t GetParameterSize() const { return operation->settingCount * 4; }
    // The block of the current settings, little-endian; answers its size.
    int32_t FillParameterBlock(uint8_t* block) const;
    // The values of a stored block, each checked (CheckHandedSetting);
    // false (settings kept) for a null block, one of another size or one
    // with a value the filter refuses.
    bool TakeParameterBlock(const void* block, int32_t size);
    // The settings of a batch job of the same filter, each checked; false
    // (settings kept) for a job of another filter or a refused value.
    bool TakeSettingsFrom(const FilterProcess& batch);

    // The shared settings dialog step: the settings read from the store
    // (each brought into its range by CorrectStoredSetting), the dialog
    // run, and on an accepted interactive dialog (an apply callback is set)
    // the settings written back. 1 accepted, -1 cancelled, 0 when an apply
    // failed.
    int32_t RunDialog();

    // ---- what the host prepared the job with ------------------------------

    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t layerCount = 0;                 // no filter reads it
    int32_t parameterSize = -1;             // -1: ask the user
    const void* storedParameters = nullptr; // the host's block (read in Dialog only)
    PluginWindow owner = nullptr;           // owner of the settings dialog
    FilterApplyCallback applyCallback = nullptr;
    FilterRecordCallback recordCallback = nullptr;
    FilterProcess* batchProcess = nullptr;  // not owned

protected:
    // The start of every Execute: the source rectangle limited to the image
    // into s. 1 work on it; 0 nothing to do (no source rectangle: an empty
    // layer, Execute answers true); -1 refused (buffers or image size
    // unusable, or no output rectangle to report: Execute answers false).
    int32_t BeginExecute(const TQColor64* output, const int32_t* outputRect, const TQColor64* source,
                         const int32_t* sourceRect, FilterRect* s) const;
    static void WriteRect(int32_t* out, const FilterRect& rect);
    // Takes handed values (one per setting) when every one is accepted.
    bool TakeHandedSettings(const int32_t* values);

    const FilterOperation* operation;
    int32_t operationIndex;
    int32_t settings[kMaxFilterSettings];
};

// ---- where settings are kept ------------------------------------------

// The settings store: the per-user registry in the Windows library
// (plugins/common/PluginRegistryWin32.h, below the library's key and the
// operation key); none natively (tests set their own).
class FilterSettingsStore {
public:
    virtual ~FilterSettingsStore();
    // The operation's stored values into values[0 .. count - 1], each
    // corrected by its rule; a missing key or value keeps what is there.
    virtual void Read(const char* operation, const PluginSettingRule* rules, int32_t* values, int32_t count) = 0;
    // Writes every value (creating the key when needed); failures are lost.
    virtual void Write(const char* operation, const PluginSettingRule* rules, const int32_t* values,
                       int32_t count) = 0;
};

// The store in use (not owned): the platform's (none natively) unless a
// test set its own; a null store reads and writes nothing.
FilterSettingsStore* GetFilterSettingsStore();
// Replaces the store (null: the platform's again).
void SetFilterSettingsStore(FilterSettingsStore* store);
// The platform's store (the registry; null natively).
FilterSettingsStore* GetPlatformFilterSettingsStore();

// ---- how the settings dialog is shown -----------------------------------

// Shows the job's settings dialog and runs it until it closes; answers its
// result code (kDialogResultAccept, kDialogResultCancel,
// kDialogResultFailed).
typedef int32_t (*FilterDialogRunner)(FilterProcess* job);
// The runner in use: the library's dialogs (natively: none, every dialog
// is cancelled), unless a test set its own (null restores the default).
FilterDialogRunner GetFilterDialogRunner();
void SetFilterDialogRunner(FilterDialogRunner runner);
// The platform's runner (FilterDialogsWin32.cpp, FilterDialogsNative.cpp).
int32_t RunPlatformFilterDialog(FilterProcess* job);

// ---- the settings dialog's commands --------------------------------------

// What "実行" and "プレビュー" do, whatever draws the dialog: the values read
// from the controls are range-tested (the press does nothing when one
// fails), written into the job, and when they differ from those of the
// dialog's last run (or the filter always runs) the filter runs through
// the apply callback. "実行" then records the block through the record
// callback and ends the dialog; a preview puts the job's previous settings
// back (the document keeps what the preview did).
class FilterDialogCommands {
public:
    explicit FilterDialogCommands(FilterProcess* job);

    // values: one per setting, in the operation's order (a control that is
    // missing gives a value outside the setting's range), tested against
    // the job's ranges (GetSettingRule). Answers the result code that ends
    // the dialog, or 0 to keep it open.
    int32_t Press(bool accept, const int32_t* values);
    // The values of the last run; before the first, the job's
    // GetInitialLastRun.
    int32_t GetLastRun(int32_t index) const { return lastRun[index]; }

private:
    FilterProcess* job;  // not owned
    int32_t lastRun[kMaxFilterSettings];
};

} // namespace effectpack
