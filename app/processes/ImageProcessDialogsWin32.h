// The options dialogs of the image processes, modal, owned by the frame
// window: true on OK with the values stored into the process. The scale
// and rotation dialogs also serve the layer processes, through the value
// forms below.
#pragma once

#include <cstdint>

#include "app/processes/ImageProcess.h"

class ResizeImageProcess;
class RotateImageProcess;
class ScaleImageProcess;
class TrimImageProcess;

bool RunResizeImageDialog(ResizeImageProcess& process);
bool RunScaleImageDialog(ScaleImageProcess& process);
bool RunRotateImageDialog(RotateImageProcess& process);
bool RunTrimImageDialog(TrimImageProcess& process);

// Which template a scale or rotation dialog shows and how it differs: the
// anchor group (radio buttons 1285..1293, OK only with one selected) and
// boundary controls that never turn grey.
struct ResampleDialogForm {
    int32_t templateId;
    const wchar_t* title;
    bool withAnchor;
    bool boundaryAlwaysEnabled;
};

// The values a scale dialog shows and, on OK, gives back. The pixel spins
// start at the image size; in ratio mode the new size is the image size
// times the percentage / 100. A scale process copies its ScaleOptions in
// and out as one.
struct ScaleDialogValues : ScaleOptions {
    int32_t imageWidth = 1;
    int32_t imageHeight = 1;
    int32_t anchor = 4;         // only with the anchor group
};

// A rotation dialog shows and gives back the angle and resampling values.
typedef RotateOptions RotateDialogValues;

bool RunScaleDialog(ScaleDialogValues& values, const ResampleDialogForm& form);
bool RunRotateDialog(RotateDialogValues& values, const ResampleDialogForm& form);
