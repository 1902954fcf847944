// The Layer menu commands on the active document (see
// LayerCommandProcess.h).
#include "app/processes/LayerCommandProcess.h"

#include "app/ErrorMessages.h"
#include "app/MainWindow.h"
#include "app/processes/NameEditDialogWin32.h"
#include "core/io/TQFile.h"
#include "core/io/TQWin32File.h"
#include "core/text/TQStringUtil.h"
#include "docwindow/DocumentWindow.h"
#include "document/ImageAccess.h"
#include "document/LayerObject.h"

namespace {

// The main window as the commands' shell.
class ProgramLayerCommandShell : public LayerCommandShell {
public:
    // Carries out the Layer menu commands on a document and gives them access to the main window.
    // Execute finds the current layer and, where there is one, its current sub-layer, then calls
    // the matching document operation with those indices. Renaming, loading and saving first go
    // through a LayerCommandShell for names, paths, loaders and savers. The program's shell keeps
    // no state and looks up the main window on each call that needs it, so without a main window
    // its file dialogs count as cancelled and its searches return null.
    TQString AskName(const char* initial, const char* title, int32_t minimum, int32_t maximum) override
    {
        return ShowNameEditDialog(nullptr, initial, title, minimum, maximum);
    }
    bool ChooseOpenFiles(TQArray<TQString>* paths, int32_t* loader, const char* initialFolder) override
    {
        MainWindow* main = GetMainWindow();
        return main && main->ChooseOpenFiles(paths, loader, initialFolder, nullptr);
    }
    FileImageLoader* FindLoader(const char* path, int32_t loader) override
    {
        MainWindow* main = GetMainWindow();
        return main ? main->FindLoader(path, loader) : nullptr;
    }
    bool ChooseSavePath(DocumentWindow* document, char* path, int32_t* saver, const char* initialFolder) override
    {
        MainWindow* main = GetMainWindow();
        return main && main->ChooseSavePath(document, path, saver, initialFolder, nullptr);
    }
    FileImageSaver* FindSaver(const char* path, int32_t saver) override
    {
        MainWindow* main = GetMainWindow();
        return main ? main->FindSaver(path, saver) : nullptr;
    }
    TQString GetLayerFileFolder() override
    {
        MainWindow* main = GetMainWindow();
        return main ? main->layerFileFolder : TQString();
    }
    void SetLayerFileFolder(const TQString& folder) override
    {
        if (MainWindow* main = GetMainWindow()) main->layerFileFolder = folder;
    }
    void SetErrorDetail(const TQString& detail) override
    {
        if (MainWindow* main = GetMainWindow()) main->errors.SetDetail(detail);
    }
    void ShowError(int32_t code) override
    {
        if (MainWindow* main = GetMainWindow()) main->ShowErrorMessage(code);
    }
};

// The size the path argument of ChooseSavePath is declared to have, so the two must change
// together.
const int32_t kPathBytes = 260;

// Rename: the name-entry dialog with the target's name; cancelled -> -1.
int32_t Rename(LayerCommandShell* shell, DocumentWindow* document, int32_t layer, int32_t subLayer,
               LayerObject* target)
{
    TQString initial = target->GetName();
    // The dialog takes a C string, so the name needs a terminator, and adding one can fail for
    // lack of memory. An empty name skips this and is passed as a literal.
    if (!initial.IsEmpty() && !initial.NullTerminate()) return kErrorOutOfMemory;
    const TQString name =
        shell->AskName(initial.IsEmpty() ? "" : initial.data, "変更するレイヤーの名前を入力してください", 1, 60);
    if (name.IsEmpty()) return -1;
    // The answer is const, so a copy receives the terminator that RenameLayer and RenameSubLayer
    // get to see.
    TQString text(name);
    if (!text.NullTerminate()) return kErrorOutOfMemory;
    if (subLayer < 0) return document->RenameLayer(layer, text.data, false);
    return document->RenameSubLayer(layer, subLayer, text.data, false);
}

// Loads every chosen file into the document as layers at the current layer
// (read anew for each file). A file without a loader or that the loader
// cannot read (3) ends the loop; other failures do not. Every failed file
// is reported: the last failure is the command's answer (with its path as
// the detail), each earlier one is shown when the next failure comes.
int32_t LoadFiles(LayerCommandShell* shell, DocumentWindow* document, int32_t subLayer)
{
    TQArray<TQString> paths;
    int32_t chosenLoader = -1;
    TQString folder = shell->GetLayerFileFolder();
    // The && order matters: an empty folder is never terminated, and the dialog gets null instead
    // of its data. A failed termination also only drops the initial folder and does not stop the
    // command.
    const bool hasFolder = !folder.IsEmpty() && folder.NullTerminate();
    if (!shell->ChooseOpenFiles(&paths, &chosenLoader, hasFolder ? folder.data : nullptr)) return -1;
    if (paths.GetCount() == 0) return -1;

    int32_t result = -1;
    int32_t pendingCode = 0;  // the latest failure, not yet shown
    TQString pendingPath;
    for (int32_t i = 0; i < paths.GetCount(); ++i) {
        TQString path(paths[i]);
        if (!path.NullTerminate()) {
            result = kErrorOutOfMemory;
        } else {
            // The type chosen in the dialog is used only for a single file. With several files
            // each is looked up with -1, since one choice need not suit them all.
            FileImageLoader* loader = shell->FindLoader(path.data, paths.GetCount() == 1 ? chosenLoader : -1);
            if (!loader) {
                result = kErrorReadFailed;
            } else {
                // Open has three outcomes: negative ends this file with -1 and no message, 0 is a
                // read failure, and a positive value goes on to the import. Close follows in all
                // three cases.
                const int32_t opened = loader->Open(path.data, false);
                if (opened < 0) {
                    result = -1;
                } else if (opened == 0) {
                    result = kErrorReadFailed;
                } else {
                    result = document->ImportLayers(document->currentLayer, subLayer, path.data, loader, nullptr,
                                                    true);
                    // The folder is remembered only after a successful import, so a failed file
                    // does not change where the next open dialog starts.
                    if (result == 0) {
                        TQString directory = RemoveTrailingBackslash(GetPathDirectory(GetFullPath(path)));
                        shell->SetLayerFileFolder(directory);
                    }
                }
                loader->Close();
            }
        }
        // Only positive codes are failures to report; 0 and -1 pass by. If files 1 and 3 of three
        // fail, the error of file 1 is shown when file 3 fails, and the code of file 3 is
        // returned.
        if (result > 0) {
            if (pendingCode > 0) {
                if (pendingCode == kErrorReadFailed) shell->SetErrorDetail(pendingPath);
                shell->ShowError(pendingCode);
            }
            pendingCode = result;
            pendingPath = paths[i];
        }
        if (result == kErrorReadFailed) break;
    }
    // An earlier failure outweighs a later success: if file 1 fails with a code that lets the loop
    // go on and file 2 loads, the answer is still the code of file 1, not 0.
    if (pendingCode > 0) {
        if (pendingCode == kErrorReadFailed) shell->SetErrorDetail(pendingPath);
        return pendingCode;
    }
    return result;
}

// Saves the current layer L as a one-layer image; the document's own path,
// format and modified state stay as they are.
int32_t SaveLayer(LayerCommandShell* shell, DocumentWindow* document, int32_t layer)
{
    char path[kPathBytes] = {};
    TQString folder;
    if (!document->filePath.IsEmpty()) folder = GetPathDirectory(document->filePath);
    const bool hasFolder = !folder.IsEmpty() && folder.NullTerminate();
    int32_t saverIndex = 0;
    if (!shell->ChooseSavePath(document, path, &saverIndex, hasFolder ? folder.data : nullptr)) return -1;
    // Guarantees a terminator before the path is used as a C string, whatever the dialog wrote
    // into the buffer.
    path[kPathBytes - 1] = 0;
    // Failure is the starting value, so a missing saver and a Prepare result of 0 both end as a
    // write error without setting it again.
    int32_t result = kErrorWriteFailed;
    FileImageSaver* saver = shell->FindSaver(path, saverIndex);
    if (saver) {
        int32_t layerMode = 1;
        int32_t keepAlpha = 0;
        int32_t threshold = 0;
        // Prepare receives pointers to the three options, so they must be read after it returns. A
        // negative result is answered with -1 and no error detail, and only a positive one leads
        // to writing. Once Prepare has been called, Finish follows in every branch.
        const int32_t prepared = saver->Prepare(path, &layerMode, &keepAlpha, &threshold, "");
        if (prepared == 0) {
            saver->Finish(false);
        } else if (prepared < 0) {
            saver->Finish(false);
            result = -1;
        } else {
            const bool ok = document->SaveToImageSaver(saver, layerMode, keepAlpha != 0, threshold, layer);
            // Both steps count: Finish is told whether the writing worked, and its own result
            // decides between 0 and the write error.
            result = saver->Finish(ok) ? 0 : kErrorWriteFailed;
        }
    }
    if (result == kErrorWriteFailed) shell->SetErrorDetail(TQString(path));
    return result;
}

} // namespace

LayerCommandShell* GetProgramLayerCommandShell()
{
    // Created at the first call and kept until the program ends. Callers get a pointer they must
    // not delete.
    static ProgramLayerCommandShell shell;
    return &shell;
}

int32_t LayerCommandProcess::Execute(DocumentWindow* document)
{
    if (!document) return -1;
    const int32_t count = document->layers.GetCount();
    const int32_t L = document->currentLayer;
    // The current index can lie outside the list or name an empty entry, so both are refused
    // before layer is used. This applies to the add commands too, although they do not use the
    // target.
    if (L < 0 || L >= count || !document->layers[L]) return -1;
    LayerObject* layer = document->layers[L];
    // The target: the current sub-layer of a layer that holds sub-layers,
    // else the layer.
    int32_t s = -1;
    LayerObject* target = layer;
    if (layer->HoldsSubLayers(false)) {
        const int32_t current = layer->GetCurrentSubLayer();
        // If the current index yields no sub-layer, s stays -1 and the command works on the whole
        // layer.
        if (LayerObject* sub = layer->GetSubLayer(current)) {
            s = current;
            target = sub;
        }
    }
    const bool onSub = s >= 0;
    LayerCommandShell* shell = GetLayerCommandShell();

    switch (commandId) {
    case 32836:
        return document->AddDrawLayer();
    case 32895:
        return document->AddTextLayer(-1);
    case 33023:
        return document->AddPathLayer(-1, nullptr);
    case 32840:
        return onSub ? document->DuplicateSubLayer(L, s) : document->DuplicateLayer(L);
    case 32775:
        return onSub ? document->DeleteSubLayer(L, s, false) : document->DeleteLayer(L, false, -1, true);
    case 32772:
        return shell ? Rename(shell, document, L, s, target) : -1;
    case 32846:
        // MoveLayer takes the destination index first and index 0 is the top. With L = 2 and 5
        // layers, the four move commands pass 0, 1, 3 and 4. MoveSubLayer takes a code for the
        // direction instead of an index.
        return onSub ? document->MoveSubLayer(L, s, 33107) : document->MoveLayer(0, L, false);
    case 32847:
        return onSub ? document->MoveSubLayer(L, s, 33108) : document->MoveLayer(L - 1, L, false);
    case 32848:
        return onSub ? document->MoveSubLayer(L, s, 33109) : document->MoveLayer(L + 1, L, false);
    case 32849:
        return onSub ? document->MoveSubLayer(L, s, 33110) : document->MoveLayer(count - 1, L, false);
    case 32858:
        return onSub ? document->ToggleSubLayerVisible(L, s) : document->SetLayerVisible(L, -1, false);
    case 32864:
        return onSub ? document->ToggleOtherSubLayersVisible(L, s) : document->ToggleOtherLayersVisible(L, nullptr, 0);
    case 32855:
        return onSub ? document->MergeSubLayerDown(L, s + 1, s, false) : document->MergeLayerDown(L + 1, L, false);
    case 33002: {
        const int32_t group = target->GetGroupId();
        // A group id of 0 must stop here, because MergeLayers(false, 0, false) is the call that
        // command 32867 uses to merge all layers.
        if (group <= 0) return -1;
        return onSub ? document->MergeSubLayers(L, false, group, false) : document->MergeLayers(false, group, false);
    }
    case 32866:
        // The flag true limits the merge to visible layers, and group 0 means no group
        // restriction. On a sub-layer, the merge stays within layer L.
        return onSub ? document->MergeSubLayers(L, true, 0, false) : document->MergeLayers(true, 0, false);
    case 32867:
        return onSub ? document->MergeSubLayers(L, false, 0, false) : document->MergeLayers(false, 0, false);
    case 32872:
        return shell ? LoadFiles(shell, document, s) : -1;
    case 32889:
        return shell ? SaveLayer(shell, document, L) : -1;
    case 32892:
        // Here s is passed without a test of onSub: -1 tells the document that no sub-layer is
        // meant.
        return document->CopyLayerToClipboard(L, s);
    case 32893:
        return document->CopyLayerImageToClipboard(L, s);
    default:
        return -1;
    }
}
