// A plug-in library for the host's tests that follows a script and logs
// every call it receives. It implements every export of the protocol; the
// test libraries are subsets of it, each named by a .def file in defs/:
// on Windows every .def gives a DLL of that name built from this source
// (loaded by the real host under Wine), natively the tests' module loader
// hands out the same subsets of the functions linked into the test.
//
// Behaviour by operation key:
//   PluginGetName: "name40"/"name41" a name of 40/41 bytes, "noname" null,
//     "empty" ""; any other key is its own name.
//   FilePluginGetExt: "ext8" "jpg;jpeg", "ext9" "jpg;jpeg2", "noext" null,
//     else "scr".
//   ImagePluginGetPhase: "phase0", "phase2", "phase10", "phase11" that many
//     phases, else 1. ImagePluginIsSizeChange: 0 for keys holding "fixed".
//     ImagePluginIsBatchEnable: 0 for keys holding "nobatch".
//   PluginGetUtility (remembering the key of the last PluginGetName):
//     "util-small", "util-basic", "util-dialogs", "util-full", "util-over"
//     declare a size below kPluginUtilitySizeBasic, each of the three sizes,
//     and one above the table; "util-preset" a full table whose
//     GetDocumentImage is already set; "util-null" no table; else a full one.
// The rest follows the script (ScriptedPluginScript).
#pragma once

#include <stdint.h>

#include "plugins/PluginProtocol.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ScriptedPluginScript {
    int32_t prepareCancels;    // Prepare and BatchPrepare answer null with the cancel flag set
    int32_t prepareFails;      // ... null without it
    int32_t dialogApplies;     // how often a Dialog calls the apply callback (default 1)
    int32_t dialogResult;      // what a Dialog answers (default 1)
    int32_t phaseResult;       // what Phase answers (default 1)
    int32_t executeResult;     // what Execute answers (default 1)
    int32_t layerAction;       // what Execute4 writes to layerAction (default 0)
    int32_t layerModeAnswer;   // SaverPrepare writes it to layerMode unless it is 99 (default 99)
    int32_t newDocument;       // a filter's Execute2 writes it to asNewDocument (default 0)
    int32_t storeLength;       // a filter's Dialog stores a block of this length before applying (-1 none)
    uint32_t colour;           // the ARGB colour an Execute writes (default 0xFF00FF00)
    int32_t loaderWidth;       // GetInfo's answers (default 4 x 3, one layer)
    int32_t loaderHeight;
    int32_t loaderLayers;
} ScriptedPluginScript;

// The script (reset to the defaults by ScriptedPluginReset, which also
// clears the log and numbers the next handle 1 again).
ScriptedPluginScript* TQ_PLUGIN_CALL ScriptedPluginScriptOf(void);
void TQ_PLUGIN_CALL ScriptedPluginReset(void);
// The calls so far, one line each ("Export key detail..."), joined by '\n'.
const char* TQ_PLUGIN_CALL ScriptedPluginLog(void);
// The utility table the library handed out (null before PluginGetUtility).
PluginUtility* TQ_PLUGIN_CALL ScriptedPluginTable(void);
// The settings block the last filter Prepare received (its length, -1 none).
int32_t TQ_PLUGIN_CALL ScriptedPluginSettings(uint8_t* copy, int32_t size);
// Calls the apply or the record callback of the last Dialog again, after
// that Dialog returned (what a library that kept the pointers would do);
// 2 when there was none.
int32_t TQ_PLUGIN_CALL ScriptedPluginApplyAgain(void);
int32_t TQ_PLUGIN_CALL ScriptedPluginRecordAgain(int32_t length);

typedef ScriptedPluginScript* (TQ_PLUGIN_CALL *ScriptedPluginScriptOfProc)(void);
typedef void (TQ_PLUGIN_CALL *ScriptedPluginResetProc)(void);
typedef const char* (TQ_PLUGIN_CALL *ScriptedPluginLogProc)(void);
typedef PluginUtility* (TQ_PLUGIN_CALL *ScriptedPluginTableProc)(void);

#ifdef __cplusplus
}

// The function of an export name (for the tests' module loader); null for
// a name the library does not define.
void* FindScriptedPluginExport(const char* name);
#endif
