// The adjustment plug-in's exports (declared in plugins/PluginProtocol.h):
// plain C functions that the host finds by their undecorated names
// (library/adjustpack.def), each taking the entry's operation key first.
//
// A key not in the table gets the failure value without anything being
// made or changed: null, 0 or false (ImagePluginBatchDispose answers true
// for a null handle). A handle is an object an export of this library
// made for the same operation; any other handle is refused like a null
// one, so a handle handed in with another entry's key never reaches the
// wrong class.
//
// Portable: the native tests call them directly, the Windows tests through
// the DLL.
#pragma once

#include "plugins/PluginProtocol.h"
