// Helpers of the adjustment plug-in's tests: a scripted settings dialog
// (the dialog seam answered by a list of button presses), the processes'
// error messages recorded, and the exports of the library linked into the
// test for the fake host.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "plugins/adjustpack/AdjustExports.h"
#include "plugins/adjustpack/AdjustImageProcess.h"
#include "plugins/adjustpack/AdjustPreview.h"
#include "FakeImageHost.h"

namespace adjusttest {

// One press of "プレビュー" (confirm false) or "実行" (true) with the
// values the controls hold.
struct Press {
    std::vector<int32_t> values;
    bool confirm;
};

// Runs the presses through the dialogs' preview logic; without a confirm
// the dialog is dropped at the end.
struct ScriptedDialog {
    std::vector<Press> presses;
    int32_t opened = 0;
    int32_t applies = 0;
    std::vector<int32_t> settingsSeen;  // the process's settings when the dialog opened

    static adjustpack::DialogOutcome Run(void* context, adjustpack::ImageProcess& process)
    {
        ScriptedDialog& self = *static_cast<ScriptedDialog*>(context);
        ++self.opened;
        self.settingsSeen.clear();
        for (int32_t i = 0; i < process.GetSettingCount(); ++i) self.settingsSeen.push_back(process.GetSetting(i));
        adjustpack::PreviewState state(process);
        adjustpack::DialogOutcome outcome = adjustpack::kDialogDropped;
        for (const Press& p : self.presses) {
            const adjustpack::PreviewState::Next next = state.OnApplyCommand(p.values.data(), p.confirm);
            if (next == adjustpack::PreviewState::kCloseFailed) {
                outcome = adjustpack::kDialogFailed;
                break;
            }
            if (next == adjustpack::PreviewState::kCloseConfirmed) {
                outcome = adjustpack::kDialogConfirmed;
                break;
            }
        }
        self.applies += state.applyCount;
        return outcome;
    }
};

// The processes' error messages, recorded instead of shown.
struct RecordedMessages {
    std::vector<std::string> texts;

    static void Record(void* context, const adjustpack::ImageProcess&, const char* text)
    {
        static_cast<RecordedMessages*>(context)->texts.push_back(text ? text : "");
    }
};

struct MessageScope {
    explicit MessageScope(RecordedMessages& m) { adjustpack::SetErrorMessageHook(&RecordedMessages::Record, &m); }
    ~MessageScope() { adjustpack::SetErrorMessageHook(nullptr, nullptr); }
};

// Sets the dialog seam for the scope of a test.
struct DialogScope {
    explicit DialogScope(ScriptedDialog& d) { adjustpack::SetSettingsDialogHook(&ScriptedDialog::Run, &d); }
    ~DialogScope() { adjustpack::SetSettingsDialogHook(nullptr, nullptr); }
};

inline fakehost::ImagePluginExports LinkedExports()
{
    fakehost::ImagePluginExports e;
    e.prepare2 = &ImagePluginPrepare2;
    e.dialog = &ImagePluginDialog;
    e.phase2 = &ImagePluginPhase2;
    e.execute4 = &ImagePluginExecute4;
    e.adjustLocate2 = &ImagePluginAdjustLocate2;
    e.adjustScale = &ImagePluginAdjustScale;
    e.dispose = &ImagePluginDispose;
    e.getPhase = &ImagePluginGetPhase;
    return e;
}

} // namespace adjusttest
