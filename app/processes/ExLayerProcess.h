// Extended-layer commands: each adds one kind of 3D layer (camera 33259,
// model 33260, scene 33256) to the active document with one undo step, is
// the factory of that kind's layers (new ones and those read back from
// documents and the clipboard), and owns the kind's tool window. The main
// window keeps the three built-in processes in its extended-layer table
// (found by layer tag when a document reads such a layer) and in its
// command table, which owns them.
//
// A layer keeps a pointer to the process that made it (as its ExLayerKind,
// render3d/LayerObjectEx.h); through it the document window shows, binds
// and unbinds the tool window, the camera layer reaches its tool window
// and the shell's dialogs (CameraLayerHost), and the model layer its tool
// window and the model file (ModelLayerHost).
//
// The model command asks for the model file first (the open dialog starts
// at the per-user "ModelFile" setting, app/ProgramSettingsWin32.h, and the
// choice is stored there); a file that cannot be read is reported with a
// message and adds no layer. Model layers read back from documents and the
// clipboard load the file of the setting.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "app/CommandProcess.h"
#include "render3d/CameraLayerObject.h"
#include "render3d/LayerObjectEx.h"
#include "render3d/ModelLayerObject.h"

class CameraToolWindow;
class ModelToolWindow;
class LayerOwner;
class TQWin32Window;

// The built-in kinds' tool windows, at most (the frame keeps them above
// itself with its own tool windows).
const int32_t kExLayerToolWindowCount = 3;

// Command ids of the extended kinds.
enum : int32_t {
    kCommandAddSceneLayer = 33256,
    kCommandAddCameraLayer = 33259,
    kCommandAddModelLayer = 33260,
};

class ExLayerProcess : public CommandProcess {
public:
    // ---- operations after the CommandProcess ones, in slot order ----------

    // The 4-byte tag of the layer kind (0 for an unknown id).
    virtual uint32_t GetLayerTag() = 0;
    // owner: the frame window handle (not used). False when the kind's tool
    // window could not be made.
    virtual bool OpenToolWindow(HWND owner) = 0;
    virtual void CloseToolWindow() = 0;
    // A modeless window to take out of the message loop's list before the
    // tool window closes, or null (the built-in kinds name none).
    virtual TQWin32Window* GetToolWindowHandle() = 0;
    // A new layer of the kind for the document (reference count 0), empty
    // for a stored record to fill; null for an unknown id or no memory.
    virtual LayerObject* CreateLayerObject(LayerOwner* document) = 0;

protected:
    explicit ExLayerProcess(int32_t id) : CommandProcess(id) {}
};

class InternalExLayerProcess : public ExLayerProcess,
                               public ExLayerKind,
                               public CameraLayerHost,
                               public ModelLayerHost {
public:
    // 33259 camera layer, 33260 model layer, 33256 scene layer.
    explicit InternalExLayerProcess(int32_t id);
    // The tool window must already be closed (CloseToolWindow).
    ~InternalExLayerProcess() override;

    // The kinds whose layers can be made (all three built-in ones).
    static bool MakesLayers(int32_t id);

    // ---- CommandProcess -----------------------------------------------------
    // Same id and tool window; the clone does not own the window.
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t GetCategory() override;
    bool IsBatchEnabled() override;
    // -1 without a document or during a pointer drag; 2 when the layer
    // cannot be made; the insertion's code when it fails; else 0 with one
    // undo step (undo removes the layer, redo puts the same object back).
    // The model kind: -1 also when the file choice is cancelled or the file
    // cannot be read (reported).
    int32_t Execute(DocumentWindow* document) override;

    // ---- ExLayerProcess -------------------------------------------------------
    uint32_t GetLayerTag() override;
    bool OpenToolWindow(HWND owner) override;
    void CloseToolWindow() override;
    TQWin32Window* GetToolWindowHandle() override;
    LayerObject* CreateLayerObject(LayerOwner* document) override;

    // ---- ExLayerKind ----------------------------------------------------------
    // Camera: the current set's mode (0 perspective, 1 free), -1 without a
    // set; model: the tool window's mode (0 "選択", 1 "作成"), -1 without
    // the window; the scene kind -1.
    int32_t GetToolState(ExLayerDocument* document, LayerObjectEx* layer) override;
    void AttachLayer(ExLayerDocument* document, LayerObjectEx* layer) override;
    void DetachLayer(ExLayerDocument* document) override;
    void ShowToolWindow(bool show) override;
    void RefreshActiveDocument(int32_t mode, int32_t flag) override;
    CameraLayerHost* GetCameraHost() override;
    ModelLayerHost* GetModelHost() override;

    // ---- CameraLayerHost (the camera kind's tool window and dialogs) --------
    bool HasToolWindow() override;
    void UpdateCameraName(CameraLayerObject* layer, int32_t index) override;
    void BindLayer(CameraLayerObject* layer, bool force, bool rebuildList) override;
    void SetRightClickPick(int32_t hitCode, int32_t pickedPlane, const TQVector3Dbl& pickedPoint) override;
    void ShowContextMenu() override;
    bool AskName(TQString& out, const TQString& current, const char* title, int32_t minimum,
                 int32_t maximum) override;
    int32_t AskYesNo(const char* text, const char* caption) override;

    // ---- ModelLayerHost (the model kind's tool window and file) ------------
    bool HasModelToolWindow() override;
    void GetModelSnap(bool& snap, double& step) override;
    // The per-user setting.
    TQString GetModelFilePath() override;
    // The raster library's GDI+ bridge.
    TQRenderSceneImageDecoder GetModelImageDecoder() override;

    // The camera kind's tool window (owned unless this is a clone), or null.
    CameraToolWindow* cameraWindow;
    // The model kind's tool window (owned unless this is a clone), or null.
    ModelToolWindow* modelWindow;

private:
    InternalExLayerProcess(const InternalExLayerProcess& other);
    // The model file asked for in the open dialog and stored as the
    // setting; false when the user cancels.
    bool ChooseModelFile();
    bool ownsWindow_;
};

// The extended-layer processes as the document model's factory of the
// extended kinds (document/LayerObject.h): the layer of a tag comes from
// the first process with that tag (its document: the document window behind
// the owner). The main window installs one over its table.
class ExLayerProcessFactory : public ExtendedLayerFactory {
public:
    explicit ExLayerProcessFactory(const TQArray<ExLayerProcess*>* processes) : processes_(processes) {}
    LayerObject* CreateExtendedLayer(uint32_t tag, LayerOwner* document) override;
    bool MakesTag(uint32_t tag) override;

private:
    const TQArray<ExLayerProcess*>* processes_;
};
