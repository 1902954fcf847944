// Filling the main window's command table in its fixed order.
#pragma once

#include <stdint.h>

#include "app/CommandTable.h"

class ExLayerProcess;

// Appends the program's command processes in table order: file, edit,
// image, layer commands with the three extended-layer processes (the
// objects given, which the table then owns) at their place, layer
// processes, select, filter commands, the 77 path commands, view, window,
// help and tool commands. False when a process cannot be made; the table
// then holds what was appended before, and an extended-layer process that
// is not in it still belongs to the caller.
bool AppendProgramCommands(CommandTable& table, ExLayerProcess* const exLayers[3]);
