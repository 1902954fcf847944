// The options dialogs of the image processes, modal, owned by the frame
// window: true on OK with the values stored into the process.
#pragma once

class ResizeImageProcess;
class RotateImageProcess;
class ScaleImageProcess;
class TrimImageProcess;

bool RunResizeImageDialog(ResizeImageProcess& process);
bool RunScaleImageDialog(ScaleImageProcess& process);
bool RunRotateImageDialog(RotateImageProcess& process);
bool RunTrimImageDialog(TrimImageProcess& process);
