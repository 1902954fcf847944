// Test seams of the codec plug-in's entry points (CodecPackWin32.cpp; the
// exports themselves are declared in plugins/PluginProtocol.h).
#pragma once

#include <stdint.h>

namespace codecpack {

struct SaveOptions;

// Answers the save-option dialogs in place of RunSaveDialog (null: the
// dialogs run).
typedef bool (*SaveDialogHook)(int32_t format, void* owner, SaveOptions* options);
void SetSaveDialogHook(SaveDialogHook hook);

} // namespace codecpack
