// The filter job's frame: the dialog and batch steps, the settings and
// their checks, the settings dialog's commands (FilterProcess.h).
#include "plugins/effectpack/FilterProcess.h"

#include <stdint.h>
#include <string.h>

#include "core/TQLog.h"

namespace effectpack {

namespace {

// Carries a filter job from its defaults to checked settings and a run. Dialog picks where the
// settings come from: a batch job or a stored block goes through TakeHandedSettings, while
// RunDialog corrects what the store holds and passes the job to the dialog runner.
// FilterDialogCommands writes control values into the job and calls the apply callback, so both
// callbacks must be set before the dialog opens. Derived filters change ranges and refusals
// through the virtual checks, not through these steps. The store and runner pointers are shared by
// all jobs; null selects the platform's.
FilterSettingsStore* settingsStore = nullptr;
FilterDialogRunner dialogRunner = nullptr;

int32_t ReadLittleEndian(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more would
    // not fit a signed int shifted by 24. Bytes FF FF FF FF give -1.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

void WriteLittleEndian(uint8_t* p, int32_t v)
{
    // The shifts work on the unsigned value, so negative settings keep their bit pattern: 300 is
    // stored as 2C 01 00 00, -1 as four FF bytes.
    const uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

} // namespace

FilterSettingsStore::~FilterSettingsStore() {}

FilterSettingsStore* GetFilterSettingsStore()
{
    return settingsStore ? settingsStore : GetPlatformFilterSettingsStore();
}

void SetFilterSettingsStore(FilterSettingsStore* store)
{
    settingsStore = store;
}

FilterDialogRunner GetFilterDialogRunner()
{
    return dialogRunner ? dialogRunner : &RunPlatformFilterDialog;
}

void SetFilterDialogRunner(FilterDialogRunner runner)
{
    dialogRunner = runner;
}

FilterProcess::FilterProcess(int32_t operation)
    : operation(GetFilterOperation(operation)), operationIndex(operation)
{
    for (int32_t i = 0; i < kMaxFilterSettings; ++i) {
        // The parameter hides the member of the same name, so the table entry is reached through
        // this->. Slots past the filter's count are zeroed to leave none undefined.
        settings[i] = i < this->operation->settingCount ? this->operation->settings[i].defaultValue : 0;
    }
}

FilterProcess::~FilterProcess() {}

int32_t FilterProcess::BatchPrepare()
{
    applyCallback = nullptr;
    recordCallback = nullptr;
    // With no apply callback the dialog only collects values: Press runs nothing and RunDialog
    // skips the store. A failed dialog is reported as cancelled too.
    return RunDialog() == kDialogApplied ? kDialogApplied : kDialogCancelled;
}

bool FilterProcess::BatchDispose()
{
    return true;
}

int32_t FilterProcess::Dialog(FilterApplyCallback apply, FilterRecordCallback record)
{
    applyCallback = apply;
    recordCallback = record;
    // A batch job takes precedence over both the stored block and the dialog, whatever
    // parameterSize holds.
    if (batchProcess) {
        if (!TakeSettingsFrom(*batchProcess)) {
            WriteLog("[FilterProcess::Dialog]別のフィルタの一括処理設定\n");
            return kDialogFailed;
        }
        // The settings are already in place here, because the apply callback leads back into
        // Execute, which reads them. A null callback counts as a failure.
        return apply && apply() ? kDialogApplied : kDialogFailed;
    }
    if (parameterSize < 0) return RunDialog();
    if (!TakeParameterBlock(storedParameters, parameterSize)) {
        WriteLog("[FilterProcess::Dialog]設定の大きさが違う - %d\n", parameterSize);
        return kDialogFailed;
    }
    return apply && apply() ? kDialogApplied : kDialogFailed;
}

bool FilterProcess::AdjustLocate(double*, double*)
{
    return false;
}

bool FilterProcess::Dispose()
{
    return true;
}

PluginSettingRule FilterProcess::GetSettingRule(int32_t index) const
{
    return operation->settings[index].rule;
}

int32_t FilterProcess::CorrectStoredSetting(int32_t index, int32_t value) const
{
    // The rule comes from the virtual GetSettingRule, so a filter that bounds a setting by its
    // image gets stored values corrected to that same range.
    return CorrectPluginSetting(GetSettingRule(index), value);
}

bool FilterProcess::CheckHandedSetting(int32_t index, int32_t value, int32_t* used) const
{
    *used = CorrectStoredSetting(index, value);
    return true;
}

int32_t FilterProcess::GetInitialLastRun(int32_t index) const
{
    // For a range of 1..400 this gives 0, which no value that passes the range test can equal.
    return GetSettingRule(index).minimum - 1;
}

bool FilterProcess::TakeHandedSettings(const int32_t* values)
{
    // Values are gathered here and copied only after the last check passes, so a refusal at any
    // index leaves the job's settings wholly unchanged.
    int32_t taken[kMaxFilterSettings];
    for (int32_t i = 0; i < operation->settingCount; ++i) {
        if (!CheckHandedSetting(i, values[i], &taken[i])) {
            WriteLog("[FilterProcess::TakeHandedSettings]%sの値が使えない - %d\n", operation->settings[i].rule.name,
                     values[i]);
            return false;
        }
    }
    for (int32_t i = 0; i < operation->settingCount; ++i) settings[i] = taken[i];
    return true;
}

int32_t FilterProcess::FillParameterBlock(uint8_t* block) const
{
    // A block holds at most kMaxFilterSettings values (the callers' size).
    for (int32_t i = 0; i < operation->settingCount && i < kMaxFilterSettings; ++i) {
        WriteLittleEndian(block + 4 * i, settings[i]);
    }
    return GetParameterSize();
}

bool FilterProcess::TakeParameterBlock(const void* block, int32_t size)
{
    // The size must match exactly before any byte is read: a filter with two settings takes 8
    // bytes and nothing else. A null block is refused even when the size is 0.
    if (!block || size != GetParameterSize()) return false;
    const uint8_t* p = static_cast<const uint8_t*>(block);
    int32_t values[kMaxFilterSettings];
    for (int32_t i = 0; i < operation->settingCount; ++i) values[i] = ReadLittleEndian(p + 4 * i);
    return TakeHandedSettings(values);
}

bool FilterProcess::TakeSettingsFrom(const FilterProcess& batch)
{
    // Settings are known only by their index, so values from another filter would land in
    // unrelated slots.
    if (batch.operationIndex != operationIndex) return false;
    return TakeHandedSettings(batch.settings);
}

int32_t FilterProcess::RunDialog()
{
    const int32_t count = operation->settingCount;
    // The store hands its values as they are (any int32); the job brings
    // each into its own range, which may follow the image size.
    // Zeroed whole: the store reads only the first count rules, which the
    // compiler cannot see.
    PluginSettingRule rules[kMaxFilterSettings] = {};
    for (int32_t i = 0; i < count; ++i) {
        rules[i] = operation->settings[i].rule;
        // The range is opened to all of int32 so that the store's own correction lets every value
        // through; CorrectStoredSetting then applies the real range below.
        rules[i].minimum = INT32_MIN;
        rules[i].maximum = INT32_MAX;
    }
    FilterSettingsStore* store = GetFilterSettingsStore();
    if (store) {
        // The settings still hold the constructor's defaults here, and a value missing from the
        // store keeps its default.
        store->Read(operation->key, rules, settings, count);
        for (int32_t i = 0; i < count; ++i) settings[i] = CorrectStoredSetting(i, settings[i]);
    }

    const int32_t result = GetFilterDialogRunner()(this);
    if (result == kDialogResultFailed) return kDialogFailed;
    if (result != kDialogResultAccept) return kDialogCancelled;
    // Batch settings (made without an apply callback) stay out of the
    // registry.
    if (applyCallback && store) store->Write(operation->key, rules, settings, count);
    return kDialogApplied;
}

int32_t FilterProcess::BeginExecute(const TQColor64* output, const int32_t* outputRect, const TQColor64* source,
                                    const int32_t* sourceRect, FilterRect* s) const
{
    // Tested before the buffers, so an empty layer succeeds even when the other pointers are null.
    if (!sourceRect) return 0;
    if (!output || !outputRect || !source || imageWidth <= 0 || imageHeight <= 0 ||
        imageWidth > kMaxFilterImageSide || imageHeight > kMaxFilterImageSide) {
        return -1;
    }
    ClipFilterRect(sourceRect, imageWidth, imageHeight, s);
    return 1;
}

void FilterProcess::WriteRect(int32_t* out, const FilterRect& rect)
{
    out[0] = rect.left;
    out[1] = rect.top;
    out[2] = rect.right;
    out[3] = rect.bottom;
}

FilterDialogCommands::FilterDialogCommands(FilterProcess* job) : job(job)
{
    const FilterOperation& op = job->GetOperation();
    for (int32_t i = 0; i < kMaxFilterSettings; ++i) lastRun[i] = i < op.settingCount ? job->GetInitialLastRun(i) : 0;
}

int32_t FilterDialogCommands::Press(bool accept, const int32_t* values)
{
    const FilterOperation& op = job->GetOperation();
    const int32_t count = op.settingCount;
    for (int32_t i = 0; i < count; ++i) {
        // A preview ignores settings it does not read, so an out-of-range value in such a control
        // does not block it; accepting tests them all.
        if (!accept && !op.settings[i].readOnPreview) continue;
        const PluginSettingRule rule = job->GetSettingRule(i);
        // Returning from this first loop leaves the job untouched, since nothing is written until
        // every tested value has passed.
        if (values[i] < rule.minimum || values[i] > rule.maximum) return 0;
    }

    int32_t previous[kMaxFilterSettings];
    bool changed = op.alwaysRuns;
    for (int32_t i = 0; i < count; ++i) {
        // Saved before the skip below, so the restoring loop at the end has a defined value for
        // every setting.
        previous[i] = job->GetSetting(i);
        const FilterSettingInfo& s = op.settings[i];
        if (!accept && !s.readOnPreview) continue;
        job->SetSetting(i, values[i]);
        // A setting that is not compared is still written to the job but does not cause a run by
        // itself.
        if (s.compared && values[i] != lastRun[i]) changed = true;
    }
    if (changed) {
        // The new values must be in the job by now, as the run reads them from there. Accepting
        // right after a preview with equal compared values skips this second run, unless the
        // filter always runs.
        if (job->applyCallback && !job->applyCallback()) return kDialogResultFailed;
        for (int32_t i = 0; i < count; ++i) {
            if (op.settings[i].compared) lastRun[i] = values[i];
        }
    }

    if (accept) {
        if (job->recordCallback) {
            uint8_t block[4 * kMaxFilterSettings];
            // The block is built from the job, not from the control values, and accepting leaves
            // those settings in place for RunDialog to write to the store.
            const int32_t size = job->FillParameterBlock(block);
            job->recordCallback(size, block);
        }
        return kDialogResultAccept;
    }
    for (int32_t i = 0; i < count; ++i) job->SetSetting(i, previous[i]);
    return 0;
}

} // namespace effectpack
