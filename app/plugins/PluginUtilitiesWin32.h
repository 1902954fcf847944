// The host utility functions a plug-in library may ask for (PluginUtility,
// plugins/PluginProtocol.h): the composite of an open or a read document,
// the open and save dialogs, the list of open documents and the work
// folder, over the program's main window.
//
// They touch documents and windows on the user-interface thread only: a
// call from another thread (a library's export running on the batch
// worker) is handed to the frame with a sent message and runs there while
// the worker waits; without a frame it is refused (null or false). Every
// function answers null or false while there is no main window.
#pragma once

#include <windows.h>

#include <stdint.h>

class MainWindow;

// The message that carries a call to the user-interface thread (the
// frame's HandleMessage passes it to HandlePluginUtilityMessage).
const UINT kPluginUtilityMessage = WM_APP + 0x130;

// Hands the functions to the host (SetPluginHostUtilities) and takes the
// calling thread as the user-interface thread; the frame calls it before it
// loads the plug-ins. RemovePluginUtilities takes them back.
void InstallPluginUtilities();
void RemovePluginUtilities();

// Runs a call that another thread sent; true when message was one.
bool HandlePluginUtilityMessage(UINT message, WPARAM wParam, LPARAM lParam);
