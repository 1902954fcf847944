// Reading and writing one document through a loader or saver (see
// DocumentFilesWin32.h).
#include "app/DocumentFilesWin32.h"

#include <new>

#include "app/CommandProcess.h"
#include "app/ErrorMessages.h"
#include "core/io/TQWin32File.h"
#include "core/text/TQStringUtil.h"
#include "docwindow/DocumentWindow.h"
#include "docwindow/exchange/DocumentExchange.h"
#include "document/ImageAccess.h"

// The document walk's code for a layer kind this program does not know is
// the shell's error code of that message.
static_assert(kUnknownLayerKindCode == kErrorUnknownLayerKind, "one code for an unknown layer kind");

DocumentWindow* ReadDocumentFile(FileImageLoader* loader, const char* path, bool quiet, HINSTANCE instance,
                                 ShellServices* shell, DocumentSetUp setUp, void* context, int32_t* error,
                                 bool* intact)
{
    int32_t dummy = 0;
    if (!error) error = &dummy;
    *error = kErrorReadFailed;
    if (intact) *intact = true;
    if (!loader || !path || !path[0]) return nullptr;
    const int32_t opened = loader->Open(path, quiet);
    if (opened <= 0) {
        loader->Close();
        *error = opened < 0 ? static_cast<int32_t>(kCommandDone) : static_cast<int32_t>(kErrorReadFailed);
        return nullptr;
    }
    DocumentWindow* document = new (std::nothrow) DocumentWindow(instance, shell);
    int32_t code = kErrorOutOfMemory;
    if (document) {
        if (setUp) setUp(document, context);
        code = document->LoadFromImageLoader(loader);
    }
    // The loader's close tells whether the file passed its own checks (a
    // container's sizes and checksums) once everything was read.
    const bool sound = loader->Close();
    if (code > 0 || !document) {
        delete document;
        *error = code > 0 ? code : kErrorOutOfMemory;
        return nullptr;
    }
    if (!sound) {
        if (!intact) {
            delete document;
            return nullptr;
        }
        *intact = false;
    }
    TQString full = GetFullPath(TQString(path));
    full.NullTerminate();
    document->SetFilePath(full.data);
    *error = 0;
    return document;
}

int32_t WriteDocumentFile(FileImageSaver* saver, DocumentWindow* document, const char* path)
{
    if (!saver || !document || !path || !path[0]) return kErrorWriteFailed;
    // The options text of the document's current file (for Save as still
    // the old one).
    TQString sidecar = document->ReadSidecarIni(TQString());
    sidecar.NullTerminate();
    int32_t layerMode = 1, keepAlpha = 0, alphaThreshold = 0;
    const int32_t prepared =
        saver->Prepare(path, &layerMode, &keepAlpha, &alphaThreshold, sidecar.data ? sidecar.data : "");
    if (prepared <= 0) {
        saver->Finish(false);
        return prepared < 0 ? static_cast<int32_t>(kCommandDone) : static_cast<int32_t>(kErrorWriteFailed);
    }
    const bool ok = document->SaveToImageSaver(saver, layerMode, keepAlpha != 0, alphaThreshold, -1);
    // Finish writes the file only for a whole document; a failed save
    // leaves the old file as it was.
    const bool done = saver->Finish(ok) && ok;
    return done ? 0 : kErrorWriteFailed;
}
