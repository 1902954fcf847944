// The extended-layer commands (see ExLayerProcess.h).
#include "app/processes/ExLayerProcess.h"

#include <string.h>

#include <new>

#include "app/MainWindow.h"
#include "app/ProgramSettingsWin32.h"
#include "app/ShellDialogsWin32.h"
#include "app/processes/NameEditDialogWin32.h"
#include "core/TQLog.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentExLayerSite.h"
#include "docwindow/DocumentWindow.h"
#include "document/LayerObject.h"
#include "palettes/CameraToolWindow.h"
#include "palettes/ModelToolWindow.h"
#include "raster/bitmap/TQWin32GdiplusBridge.h"
#include "win32/TQWin32MessageBox.h"

namespace {

// The default-name entries of the kinds (DocumentWindow::MakeDefaultLayerName).
const int32_t kCameraNameEntry = 9;
const int32_t kModelNameEntry = 10;
const int32_t kSceneNameEntry = 11;

// GetName finds the menu text here by command id. A further kind needs a row here and a case in
// MakesLayers, GetLayerTag and CreateLayerObject, or it stays nameless or makes no layer.
const CommandNameEntry kNames[] = {
    {kCommandAddCameraLayer, "カメラレイヤーを追加"},
    {kCommandAddModelLayer, "モデルレイヤーを追加"},
    {kCommandAddSceneLayer, "シーンレイヤーを追加"},
};

// The model file dialog's filter.
const char kModelFileFilter[] = "モデルファイル(*.tqm)\0*.tqm\0全てのファイル(*.*)\0*.*\0";

// The registry root of the main window (the program's without one).
TQString SettingsRoot()
{
    // The lookup is repeated on each call because the main window, and with it its own registry
    // key, may be absent; the program's root then stands in. Callers that need a C string still
    // test data for null, since the result of NullTerminate is not passed on.
    MainWindow* main = GetMainWindow();
    TQString root = main && !main->registryKey.IsEmpty() ? main->registryKey : TQString(kProgramRegistryRoot);
    root.NullTerminate();
    return root;
}

} // namespace

// A directly constructed process owns whatever window it later opens, while the private copy
// constructor behind Clone makes one that does not. Both window pointers stay null until
// OpenToolWindow.
InternalExLayerProcess::InternalExLayerProcess(int32_t id)
    : ExLayerProcess(id), cameraWindow(nullptr), modelWindow(nullptr), ownsWindow_(true)
{
}

// Shares the window pointers without taking them over, so destroying a clone leaves the original's
// window open. The clone must be finished with before the original closes the window, because
// nothing clears the copied pointers.
InternalExLayerProcess::InternalExLayerProcess(const InternalExLayerProcess& other)
    : ExLayerProcess(other.commandId), cameraWindow(other.cameraWindow), modelWindow(other.modelWindow),
      ownsWindow_(false)
{
    // The base is built from the id alone, so this state has to be carried over by hand.
    batchPrepared = other.batchPrepared;
}

InternalExLayerProcess::~InternalExLayerProcess()
{
    // The registered processes close their window at shutdown; one left
    // over goes with them all the same.
    if (ownsWindow_ && (cameraWindow || modelWindow)) CloseToolWindow();
}

bool InternalExLayerProcess::MakesLayers(int32_t id)
{
    // Execute asks this before it touches the document, so an unknown id ends there without
    // finishing edits or opening a dialog.
    return id == kCommandAddCameraLayer || id == kCommandAddModelLayer || id == kCommandAddSceneLayer;
}

CommandProcess* InternalExLayerProcess::Clone()
{
    return new (std::nothrow) InternalExLayerProcess(*this);
}

void InternalExLayerProcess::GetName(TQString& name)
{
    name = LookupCommandName(kNames, commandId);
}

int32_t InternalExLayerProcess::GetCategory()
{
    return kCategoryLayer;
}

bool InternalExLayerProcess::IsBatchEnabled()
{
    return false;
}

// ExLayerProcessFactory compares this with the tag of a stored layer to choose the process that
// rebuilds it. Tags must therefore differ between processes, as the first match wins.
uint32_t InternalExLayerProcess::GetLayerTag()
{
    switch (commandId) {
    case kCommandAddCameraLayer: return kLayerTagCamera;
    case kCommandAddModelLayer: return kLayerTagModel;
    case kCommandAddSceneLayer: return kLayerTagScene;
    default: return 0;
    }
}

// Serves both Execute and the factory. The result has reference count 0, so the caller must either
// acquire it or delete it. The process passes itself as the layer's kind or host, so it has to
// outlive the layers it makes.
LayerObject* InternalExLayerProcess::CreateLayerObject(LayerOwner* owner)
{
    // An owner that is null or not a DocumentWindow still gets a layer, with a null site and an
    // empty name. Only a real document window without a site is refused.
    DocumentWindow* window = owner ? dynamic_cast<DocumentWindow*>(owner) : nullptr;
    ExLayerDocument* site = window ? window->GetExLayerSite() : nullptr;
    if (window && !site) return nullptr;
    TQString name;
    switch (commandId) {
    case kCommandAddCameraLayer:
        if (window) name = window->MakeDefaultLayerName(kCameraNameEntry);
        // The constructors take a C string, so a name that cannot be terminated ends the call with
        // null. An empty name may have no buffer at all, which is why data is tested again below.
        if (!name.NullTerminate()) return nullptr;
        return new (std::nothrow) CameraLayerObject(owner, site, name.data ? name.data : "", this);
    case kCommandAddModelLayer:
        if (window) name = window->MakeDefaultLayerName(kModelNameEntry);
        if (!name.NullTerminate()) return nullptr;
        return new (std::nothrow) ModelLayerObject(owner, site, name.data ? name.data : "", 0, 0, this);
    case kCommandAddSceneLayer:
        if (window) name = window->MakeDefaultLayerName(kSceneNameEntry);
        if (!name.NullTerminate()) return nullptr;
        return new (std::nothrow) SceneLayerObject(owner, site, name.data ? name.data : "", this);
    default:
        return nullptr;
    }
}

int32_t InternalExLayerProcess::Execute(DocumentWindow* document)
{
    // A pointer drag is under way while toolInProgress holds anything but -1, and inserting a
    // layer then would change the stack beneath it.
    if (!document || document->toolInProgress != -1) return kCommandDone;
    if (!MakesLayers(commandId)) return kCommandDone;
    // Edits are finished before the file dialog opens, so the user is not asked for a file when
    // the document cannot take the layer anyway.
    if (!document->FinishPendingEdits()) return kCommandDone;
    // This has to precede CreateLayerObject: the choice is stored as the setting, and the new
    // model layer gets its file from there through GetModelFilePath.
    if (commandId == kCommandAddModelLayer && !ChooseModelFile()) return kCommandDone;
    LayerObject* layer = CreateLayerObject(document);
    if (!layer) return 2;
    // Only the model kind depends on a file, so for camera and scene layers model stays null and
    // the load check is skipped.
    ModelLayerObject* model = commandId == kCommandAddModelLayer ? dynamic_cast<ModelLayerObject*>(layer) : nullptr;
    if (model && !model->IsSceneLoaded()) {
        // Reported, never added as a layer that shows nothing.
        TQString path = GetModelFilePath();
        TQString text = TQString::ConcatText(TQString("モデルファイルを読み込めません。\n"),
                                             path.NullTerminate() && path.data ? path.data : "");
        ShowMessageBox(GetMainWindow(), true, text.NullTerminate() && text.data ? text.data : "", "エラー", -999, 0,
                       nullptr, nullptr, 1);
        // A plain delete is right here because nobody has acquired the layer yet; its count is
        // still 0.
        delete layer;
        return kCommandDone;
    }
    // The new layer takes the index of the current one: with currentLayer 3 it goes in at 3, and
    // with -1, no current layer, at 0.
    const int32_t at = document->currentLayer < 0 ? 0 : document->currentLayer;
    // The step first: the redo record holds the layer from now on, and the
    // insertion is not made when the step cannot be.
    CommandDocumentHistoryProc* redo = new (std::nothrow) CommandDocumentHistoryProc(document, commandId, at);
    // Either record may be null when memory runs out. That is not reported here but left to
    // MakeHistoryStep, whose null result ends the command with 2.
    if (redo) redo->SetLayer(layer);
    RestoreCommandDocumentHistoryProc* undo =
        new (std::nothrow) RestoreCommandDocumentHistoryProc(document, commandId, at, at);
    // A reference of our own keeps the layer alive through the next calls, whatever becomes of the
    // redo record. Without it the layer could vanish while InsertLayer still needs it.
    layer->Acquire();
    TQHistoryData* step = MakeHistoryStep(undo, redo);
    if (!step) {
        // Drops our own reference, so a layer that nobody else holds goes away with it.
        layer->Release();
        return 2;
    }
    const int32_t result = document->InsertLayer(at, layer, true);
    // Our reference is no longer needed whether or not the insertion worked, since the redo record
    // in step still holds the layer.
    layer->Release();
    if (result != 0) {
        // The step was never pushed, so it is still ours to delete, and the layer's last reference
        // goes with its redo record.
        delete step;
        return result;
    }
    // Pushed only after the insertion succeeded, so the history holds no step for a layer that
    // never entered the document.
    document->PushHistory(step, true);
    return 0;
}

// ---------------------------------------------------------------------------
// The tool window

bool InternalExLayerProcess::ChooseModelFile()
{
    TQString root = SettingsRoot();
    const char* rootText = root.data ? root.data : kProgramRegistryRoot;
    char path[260] = {};
    TQString stored = ReadModelFileSetting(rootText);
    // The buffer starts zeroed and at most 259 bytes are copied, so a terminator always remains. A
    // stored path of 260 bytes or more is ignored and the dialog opens with an empty name.
    if (stored.NullTerminate() && stored.data && stored.length > 0 && stored.length < int32_t(sizeof(path)))
        memcpy(path, stored.data, size_t(stored.length));
    int32_t index = 1;
    MainWindow* main = GetMainWindow();
    if (!GetShellDialogCalls().openFile(path, "モデルファイルを開く", &index, kModelFileFilter, "tqm", nullptr,
                                        main ? main->handle : nullptr))
        return false;
    // The setting is the only way the chosen path reaches the layer, as CreateLayerObject takes no
    // path.
    if (!WriteModelFileSetting(rootText, path))
        WriteLog("[InternalExLayerProcess::ChooseModelFile]モデルファイルの設定を保存できません。\n");
    return true;
}

bool InternalExLayerProcess::OpenToolWindow(HWND)
{
    // The scene kind has no tool window, which counts as success, not failure.
    if (commandId != kCommandAddCameraLayer && commandId != kCommandAddModelLayer) return true;
    if (cameraWindow || modelWindow) return true;
    MainWindow* main = GetMainWindow();
    TQString root = SettingsRoot();
    // Set only after the check for an existing window: a clone that shares its original's window
    // returns above and does not become a second owner, while one that opens its own window must
    // close it.
    ownsWindow_ = true;
    if (commandId == kCommandAddModelLayer) {
        modelWindow = CreateModelToolWindow(GetModuleHandleW(nullptr), main, root.data, this);
        return modelWindow != nullptr;
    }
    cameraWindow = CreateCameraToolWindow(GetModuleHandleW(nullptr), main, root.data);
    return cameraWindow != nullptr;
}

// Can be called repeatedly; without a window it does nothing. A clone merely forgets its pointers.
void InternalExLayerProcess::CloseToolWindow()
{
    TQWin32DialogWindow* window = cameraWindow;
    if (!window) window = modelWindow;
    // Cleared before Close, so a call that comes back into this process while the window is
    // closing finds no window instead of one about to be deleted.
    cameraWindow = nullptr;
    modelWindow = nullptr;
    if (!window || !ownsWindow_) return;
    window->Close(true);
    delete window;
}

TQWin32Window* InternalExLayerProcess::GetToolWindowHandle()
{
    return nullptr;
}

void InternalExLayerProcess::ShowToolWindow(bool show)
{
    TQWin32DialogWindow* window = cameraWindow;
    if (!window) window = modelWindow;
    if (!window) return;
    // Hiding, or showing a window that has no handle yet, goes through the window's own Show;
    // placing and raising need an existing handle.
    if (!show || !window->handle) {
        window->Show(show ? SW_SHOWNOACTIVATE : SW_HIDE);
        return;
    }
    // A window without a place of its own takes one beside the frame's
    // tool windows, clear of the document it is shown for.
    if (MainWindow* main = GetMainWindow()) main->PlaceExLayerToolWindow(window);
    // Shown on top, not activated: the window was made hidden before the
    // frame came up and lies under it, where showing alone would leave it
    // until the frame's timer raises its tool windows again.
    SetWindowPos(window->handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

int32_t InternalExLayerProcess::GetToolState(ExLayerDocument*, LayerObjectEx* layer)
{
    // The model kind answers from its window and ignores the layer, whereas the camera kind
    // answers from the layer's camera set and works without a window.
    if (commandId == kCommandAddModelLayer) return modelWindow ? modelWindow->GetMode() : -1;
    if (commandId != kCommandAddCameraLayer) return -1;
    CameraLayerObject* camera = layer ? dynamic_cast<CameraLayerObject*>(layer) : nullptr;
    CameraSet* set = camera ? camera->GetCameraSet() : nullptr;
    return set ? set->mode : -1;
}

// A layer of another kind fails the cast and is ignored, so the window keeps its present binding.
void InternalExLayerProcess::AttachLayer(ExLayerDocument* document, LayerObjectEx* layer)
{
    CameraLayerObject* camera = layer ? dynamic_cast<CameraLayerObject*>(layer) : nullptr;
    if (cameraWindow && camera) cameraWindow->Attach(document, camera);
    ModelLayerObject* model = layer ? dynamic_cast<ModelLayerObject*>(layer) : nullptr;
    if (modelWindow && model) modelWindow->Attach(document, model);
}

void InternalExLayerProcess::DetachLayer(ExLayerDocument*)
{
    if (cameraWindow) cameraWindow->Detach();
    if (modelWindow) modelWindow->Detach();
}

void InternalExLayerProcess::RefreshActiveDocument(int32_t mode, int32_t flag)
{
    if (MainWindow* main = GetMainWindow()) main->RefreshActiveDocument(mode, flag);
}

// The class implements both host interfaces for every kind, so the command id decides which is
// offered. A layer kind without a host gets null and must test for it.
CameraLayerHost* InternalExLayerProcess::GetCameraHost()
{
    return commandId == kCommandAddCameraLayer ? this : nullptr;
}

ModelLayerHost* InternalExLayerProcess::GetModelHost()
{
    return commandId == kCommandAddModelLayer ? this : nullptr;
}

// ---------------------------------------------------------------------------
// ModelLayerHost

bool InternalExLayerProcess::HasModelToolWindow()
{
    return modelWindow != nullptr;
}

void InternalExLayerProcess::GetModelSnap(bool& snap, double& step)
{
    // Without the window both arguments keep their values, so the caller must set its defaults
    // beforehand.
    if (modelWindow) modelWindow->GetSnap(snap, step);
}

TQString InternalExLayerProcess::GetModelFilePath()
{
    // Read afresh on each call, so a choice just stored by ChooseModelFile is seen at once.
    TQString root = SettingsRoot();
    return ReadModelFileSetting(root.data ? root.data : kProgramRegistryRoot);
}

TQRenderSceneImageDecoder InternalExLayerProcess::GetModelImageDecoder()
{
    return DecodeImageGdiplus;
}

// ---------------------------------------------------------------------------
// CameraLayerHost

bool InternalExLayerProcess::HasToolWindow()
{
    return cameraWindow != nullptr;
}

void InternalExLayerProcess::UpdateCameraName(CameraLayerObject*, int32_t index)
{
    if (cameraWindow) cameraWindow->UpdateCameraName(index);
}

void InternalExLayerProcess::BindLayer(CameraLayerObject* layer, bool force, bool rebuildList)
{
    if (cameraWindow) cameraWindow->BindLayer(layer, force, rebuildList);
}

void InternalExLayerProcess::SetRightClickPick(int32_t hitCode, int32_t pickedPlane, const TQVector3Dbl& point)
{
    if (cameraWindow) cameraWindow->SetRightClickPick(hitCode, pickedPlane, point);
}

void InternalExLayerProcess::ShowContextMenu()
{
    if (cameraWindow) cameraWindow->ShowContextMenu();
}

bool InternalExLayerProcess::AskName(TQString& out, const TQString& current, const char* title, int32_t minimum,
                                     int32_t maximum)
{
    // Terminated on a copy because current is const.
    TQString initial = current;
    out = ShowNameEditDialog(nullptr, initial.NullTerminate() && initial.data ? initial.data : "", title, minimum,
                             maximum);
    // An empty text counts as no name given. out is overwritten even then, so the caller must not
    // rely on its former value after false.
    return !out.IsEmpty();
}

int32_t InternalExLayerProcess::AskYesNo(const char* text, const char* caption)
{
    return ShowMessageBox(GetMainWindow(), true, text, caption, -997, 2, nullptr, nullptr, 7);
}

// ---------------------------------------------------------------------------
// ExLayerProcessFactory

LayerObject* ExLayerProcessFactory::CreateExtendedLayer(uint32_t tag, LayerOwner* document)
{
    // Processes are tried in table order and null entries are skipped. A tag nobody claims gives
    // null, as does a matching process that cannot make the layer.
    if (!processes_) return nullptr;
    for (int32_t i = 0; i < processes_->GetCount(); ++i) {
        ExLayerProcess* process = (*processes_)[i];
        if (process && process->GetLayerTag() == tag) return process->CreateLayerObject(document);
    }
    return nullptr;
}

bool ExLayerProcessFactory::MakesTag(uint32_t tag)
{
    // Lets a caller test a tag without creating a layer; the search must stay in line with the one
    // in CreateExtendedLayer.
    if (!processes_) return false;
    for (int32_t i = 0; i < processes_->GetCount(); ++i) {
        ExLayerProcess* process = (*processes_)[i];
        if (process && process->GetLayerTag() == tag) return true;
    }
    return false;
}
