// MainWindow: new documents and their windows, the format registry and the
// save question (see MainWindow.h).
#include "app/MainWindow.h"

#include <new>

#include "app/CommandProcess.h"
#include "core/TQLog.h"
#include "docwindow/DocumentWindow.h"
#include "document/ImageAccess.h"
#include "win32/TQWin32MessageBox.h"

namespace {

TQWin32MDIDocumentCreateInfo* MakeInfo(DocumentWindow* document, const WCHAR* title)
{
    TQWin32MDIDocumentCreateInfo* info = new (std::nothrow) TQWin32MDIDocumentCreateInfo();
    if (!info) return nullptr;
    info->window = document;
    info->title.Assign(title);
    info->style = WS_HSCROLL | WS_VSCROLL;
    info->x = info->y = info->width = info->height = static_cast<int32_t>(0x80000000u);
    return info;
}

} // namespace

TQWin32MDIDocumentCreateInfo* MainWindow::NewDocumentInfo()
{
    DocumentWindow* document = new (std::nothrow) DocumentWindow(instance, this);
    if (!document) return nullptr;
    if (!document->InitNewDocument(newWidth, newHeight, newCanvasColor, newTransparent, newLayerKind)) {
        delete document;
        return nullptr;
    }
    TQWin32MDIDocumentCreateInfo* info = MakeInfo(document, L"無題");
    if (!info) delete document;
    return info;
}

TQWin32MDIDocumentCreateInfo* MainWindow::WrapDocumentInfo(DocumentWindow* document)
{
    if (!document) return nullptr;
    return MakeInfo(document, L"無題");
}

TQWin32MDIDocumentCreateInfo* MainWindow::OpenDocumentInfo(int32_t* error, const char* /*path*/, int32_t /*loader*/)
{
    // Incomplete: reading a document through a loader comes with the file
    // operations.
    if (error) *error = kErrorReadFailed;
    return nullptr;
}

TQWin32MDIDocumentCreateInfo* MainWindow::ClipboardDocumentInfo()
{
    // Incomplete: documents from the clipboard come with the clipboard
    // commands.
    return nullptr;
}

int32_t MainWindow::NewDocument()
{
    if (!FreeMemory(true)) return kErrorMemoryLimit;
    const bool hadActive = GetActiveDocumentWindow() != nullptr;
    TQWin32MDIDocumentCreateInfo* info = NewDocumentInfo();
    if (!info) return kErrorOutOfMemory;
    PlaceNewDocument(info);
    // CreateDocument takes the info and the document in every case.
    TQWin32Window* created = CreateDocument(info);
    if (!created) return kErrorOutOfMemory;
    if (documentsMaximized && !hadActive && control) {
        SendMessageW(control, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(created->handle), 0);
    }
    return 0;
}

void MainWindow::PlaceNewDocument(TQWin32MDIDocumentCreateInfo* info)
{
    DocumentWindow* document = static_cast<DocumentWindow*>(info->window);
    const int32_t w = document ? document->width : 0;
    const int32_t h = document ? document->height : 0;
    const int32_t cw = clientWidth;
    const int32_t ch = clientHeight;
    int32_t cx = w + 32;
    int32_t cy = h + 32;
    // Lower the zoom until the window fits the frame (10 % at the least).
    while (document && document->zoomStep > 0 && (cx >= cw || cy >= ch)) {
        --document->zoomStep;
        document->zoomPercent = kZoomPercents[document->zoomStep];
        cx = static_cast<int32_t>((static_cast<int64_t>(w) * document->zoomPercent + 99) / 100) + 32;
        cy = static_cast<int32_t>((static_cast<int64_t>(h) * document->zoomPercent + 99) / 100) + 32;
    }
    if (cx < 128) cx = 128;
    if (cy < 128) cy = 128;
    int32_t x = 48 * cascade + 24;
    int32_t y = 48 * cascade + 48;
    if (x + cx + 48 < cw && y + cy + 48 < ch) {
        ++cascade;
    } else {
        x = 24;
        y = 48;
        cascade = 0;
    }
    info->x = x;
    info->y = y;
    info->width = cx;
    info->height = cy;
}

bool MainWindow::QuerySaveDocument(DocumentWindow* document)
{
    if (!document) return true;
    TQString name = document->filePath.IsEmpty() ? TQString("無題") : document->filePath;
    if (!name.NullTerminate()) name = TQString("無題");
    TQString text = FormatString("内容が変更されています。\n\n%s\n", name.GetData() ? name.GetData() : "");
    if (!text.NullTerminate()) return false;
    static const char* const kCaptions[4] = {"上書き保存する", "名前を付けて保存する", "保存しないで閉じる",
                                             "閉じるのを止める"};
    static const int32_t kResults[4] = {1, 6, 7, 2};
    for (;;) {
        const int32_t answer = ShowMessageBox(this, true, text.GetData(), "保存の確認", 4, 4, kCaptions, kResults, 2);
        if (answer == 2 || answer < 0) return false;
        if (answer != 1 && answer != 6) return true;
        CommandProcess* save = commands.Find(answer == 1 ? 32808 : 32807);
        if (!save) {
            document->UpdateToolMode(-1);
            continue;
        }
        const int32_t result = save->Execute(document);
        if (result == 0) return true;
        if (result == kCommandDoneNoRefresh) continue;
        document->UpdateToolMode(-1);
        if (result > 0) ShowErrorMessage(result);
    }
}

void MainWindow::RegisterImageFormat(FileImageLoader* loader, FileImageSaver* saver)
{
    int32_t id = -1;
    if (saver) {
        if (savers.Add(saver) < 0) {
            delete saver;
            saver = nullptr;
        } else {
            id = savers.GetCount() - 1;
            saver->SetId(id);
        }
    }
    if (loader) {
        loader->SetId(id);
        if (loaders.Add(loader) < 0) delete loader;
    }
}

bool MainWindow::RunFileCreateDialog()
{
    return true;
}
