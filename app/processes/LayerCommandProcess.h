// The Layer menu's commands that are not layer processes: adding,
// duplicating, deleting, renaming, reordering, showing, merging, loading
// and saving layers, and the two clipboard copies.
//
// Each works on the active document's current layer or, when that layer
// holds sub-layers and one of them is current, on that sub-layer; the work
// is the document's own operations, which record their undo steps. Loading
// files as layers and saving a layer to a file go through the main window's
// dialogs, loaders and savers, reached through LayerCommandShell so that
// tests can script them.
//
// Names and category are portable (LayerCommandProcess.cpp); Execute is the
// Windows side (LayerCommandProcessWin32.cpp).
#pragma once

#include "app/CommandProcess.h"
#include "core/containers/TQArray.h"
#include "core/text/TQString.h"

class FileImageLoader;
class FileImageSaver;

// What the Layer menu asks of the main window.
class LayerCommandShell {
public:
    virtual ~LayerCommandShell();
    // The name-entry dialog over the frame: the name, or empty when
    // cancelled.
    virtual TQString AskName(const char* initial, const char* title, int32_t minimum, int32_t maximum) = 0;
    // The multi-select open dialog; *loader out: the chosen type, -1 for
    // all images. False when cancelled.
    virtual bool ChooseOpenFiles(TQArray<TQString>* paths, int32_t* loader, const char* initialFolder) = 0;
    virtual FileImageLoader* FindLoader(const char* path, int32_t loader) = 0;
    // The save dialog into path (260 bytes); false when cancelled.
    virtual bool ChooseSavePath(DocumentWindow* document, char* path, int32_t* saver, const char* initialFolder) = 0;
    virtual FileImageSaver* FindSaver(const char* path, int32_t saver) = 0;
    // The folder of the last file read into a layer (empty: none).
    virtual TQString GetLayerFileFolder() = 0;
    virtual void SetLayerFileFolder(const TQString& folder) = 0;
    // The detail text (a path) of the next message of code 3 or 4.
    virtual void SetErrorDetail(const TQString& detail) = 0;
    // Shows the message of a code at once (a failed file of a multi-file
    // load that is not the one the command answers).
    virtual void ShowError(int32_t code) = 0;
};

// The program's shell (over the main window), or the one a test set.
LayerCommandShell* GetLayerCommandShell();
// A test seam: the shell the commands use (null: the program's again).
void SetLayerCommandShell(LayerCommandShell* shell);

class LayerCommandProcess : public CommandProcess {
public:
    explicit LayerCommandProcess(int32_t id) : CommandProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t GetCategory() override { return kCategoryLayer; }
    // -1 without a document or for an id outside the table; otherwise the
    // result of the document's operation (0 done, -1 nothing done, or an
    // error code).
    int32_t Execute(DocumentWindow* document) override;
};
