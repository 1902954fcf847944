// Incomplete: the save-option dialogs are not built yet. This least form
// shows nothing and confirms each format's defaults (BMP 24 bits, PNG 32
// bits with alpha, GIF 8 bits transparent, JPEG quality 80); the dialogs
// with their stored choices replace it.
#include "plugins/codecpack/CodecSaveDialogs.h"

#include "plugins/codecpack/SaveOptions.h"

namespace codecpack {

bool RunSaveDialog(int32_t format, void* /*owner*/, SaveOptions* options)
{
    if (!options) return false;
    SetFormatDefaults(options, format);
    return true;
}

} // namespace codecpack
