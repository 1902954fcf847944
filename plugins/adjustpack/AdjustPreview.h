// The preview logic of the adjustment dialogs ("プレビュー" and "実行"),
// apart from the windows so that it is tested natively.
//
// The dialog keeps the values it last applied to the document. A preview
// or a confirmation with values read from the controls stores them in the
// process and applies them through the host's callback only when they
// differ from the last-applied ones, so the callback runs at most once per
// distinct set of values: confirming what was just previewed keeps the
// preview, confirming without a preview applies once. After a preview the
// process gets its settings from before back (the document shows the
// preview). An apply that failed, or that the process itself refused,
// closes the dialog as failed and never counts as applied; values outside
// their ranges leave everything as it is.
#pragma once

#include <stdint.h>

#include "plugins/adjustpack/AdjustImageProcess.h"

namespace adjustpack {

class PreviewState {
public:
    // Nothing applied yet: every last-applied value lies below its range.
    explicit PreviewState(ImageProcess& process);

    enum Next : int32_t {
        kIgnored = 0,         // a value out of range: nothing happened
        kStayOpen = 1,        // preview done (or nothing new to apply)
        kCloseConfirmed = 2,  // "実行": close with result 1
        kCloseFailed = 3,     // the apply failed: close, the run fails
    };

    // values: one per setting of the process, in its order.
    Next OnApplyCommand(const int32_t* values, bool confirm);

    // How often the callback ran from this dialog.
    int32_t applyCount = 0;
    int32_t lastApplied[kMaxSettings];

private:
    ImageProcess& process;
};

} // namespace adjustpack
