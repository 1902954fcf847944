// The tool-option bar's values as a document reads them when a press
// starts (ToolBarOptions of docwindow/ShellServices.h): the set of the
// pressed tool, or of the tool a drag state stands for (21 .. 28 are the
// path shapes of tools 0 .. 7, 30 and 32 the path gradient).
#pragma once

#include <stdint.h>

#include "docwindow/ShellServices.h"
#include "palettes/ToolOptions.h"

void ConvertToolOptions(const ToolOptionValues& options, int32_t tool, int32_t barMode, ToolBarOptions& out);
