// The preview logic of the adjustment dialogs.
#include "plugins/adjustpack/AdjustPreview.h"

namespace adjustpack {

// Decides what a preview or a confirmation does to the process's settings. With rules present,
// lastApplied starts one below each minimum, so the first accepted value always counts as new.
// OnApplyCommand checks the whole set before storing any of it, calls the callback on a
// difference, and then keeps the settings or puts the earlier ones back.
PreviewState::PreviewState(ImageProcess& p) : process(p)
{
    const PluginSettingRule* rules = process.GetSettingRules();
    for (int32_t i = 0; i < kMaxSettings; ++i) {
        lastApplied[i] = (rules && i < process.GetSettingCount()) ? rules[i].minimum - 1 : -1;
    }
}

PreviewState::Next PreviewState::OnApplyCommand(const int32_t* values, bool confirm)
{
    const int32_t count = process.GetSettingCount();
    const PluginSettingRule* rules = process.GetSettingRules();
    if (!values || count > kMaxSettings || (count > 0 && !rules)) return kIgnored;
    for (int32_t i = 0; i < count; ++i) {
        if (values[i] < rules[i].minimum || values[i] > rules[i].maximum) return kIgnored;
    }
    int32_t before[kMaxSettings] = {};
    bool differs = false;
    for (int32_t i = 0; i < count; ++i) {
        before[i] = process.GetSetting(i);
        // Stored before CallApply, which takes no values as arguments.
        process.SetSetting(i, values[i]);
        if (values[i] != lastApplied[i]) differs = true;
    }
    if (differs) {
        if (process.applyCallback) {
            ++applyCount;
            // A failed apply leaves the new values in the process.
            if (!process.CallApply()) return kCloseFailed;
        }
        // Reached only after a successful apply, or when there is no callback.
        for (int32_t i = 0; i < count; ++i) lastApplied[i] = values[i];
    }
    if (confirm) return kCloseConfirmed;
    for (int32_t i = 0; i < count; ++i) process.SetSetting(i, before[i]);
    return kStayOpen;
}

} // namespace adjustpack
