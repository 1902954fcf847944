// The model tool window "モデルレイヤー": the floating palette of the model
// layer (render3d/ModelLayerObject.h). Its mode ("選択", no canvas action;
// "作成", the rectangle drag that renders the model) is the layer tool's
// state, and changing it restarts the tool in the active document so that
// the document picks the new state up. "座標刻み" and its step are read by
// the layer when a drag starts. The list, the buttons and the grid
// controls share the camera tool window's layout and settings and are not
// connected to anything here.
//
// The model kind's command object makes the window (CreateModelToolWindow,
// a modeless dialog window from dialog 232 owned by the main window, its
// placement kept under "<root>\\ModelToolWindow"), binds it to the current
// model layer of the active document while that layer's tool runs and
// destroys it at shutdown. The control values live only in the window.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "win32/TQWin32DialogWindow.h"

class ExLayerDocument;
class ExLayerKind;
class ModelLayerObject;

class ModelToolWindow : public TQWin32DialogWindow {
public:
    // kind: told to restart the layer tool when the mode changes (not
    // owned; may be null).
    ModelToolWindow(HINSTANCE instance, ExLayerKind* kind);
    ~ModelToolWindow() override;

    // A change of the mode restarts the active document's layer tool;
    // other controls are handled by the dialog window.
    int32_t OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t d) override;

    // The mode: 0 "選択", 1 "作成".
    int32_t GetMode();
    // The check box "座標刻み" and the step (left as they are when a
    // control is not there).
    void GetSnap(bool& snap, double& step);

    void Attach(ExLayerDocument* site, ModelLayerObject* bound);
    void Detach();

    ExLayerDocument* document;  // of the bound layer, or null
    ModelLayerObject* layer;    // the bound layer (not held), or null
    ExLayerKind* kind;          // not owned
};

// The model tool window over owner, created (hidden until a model layer is
// current); its placement kept under registryRoot + "\\ModelToolWindow".
// Null when it cannot be made.
ModelToolWindow* CreateModelToolWindow(HINSTANCE instance, TQWin32Window* owner, const char* registryRoot,
                                       ExLayerKind* kind);
// The twelve items and the window made for a window object of the caller's
// (a test's recording form); false when it cannot be made.
bool BuildModelToolWindow(ModelToolWindow* window, TQWin32Window* owner, const char* registryRoot);
