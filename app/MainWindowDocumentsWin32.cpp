// MainWindow: new documents and their windows, documents read through a
// loader and written through a saver, and the save question (see
// MainWindow.h).
#include "app/MainWindow.h"

#include "app/ToolLayout.h"

#include <new>
#include <vector>

#include "app/CommandProcess.h"
#include "core/TQLog.h"
#include "core/io/TQWin32File.h"
#include "core/text/TQStringUtil.h"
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

TQWin32MDIDocumentCreateInfo* MainWindow::OpenDocumentInfo(int32_t* error, const char* path, int32_t loader)
{
    int32_t code = kErrorReadFailed;
    DocumentWindow* document = LoadDocument(&code, path, loader, false);
    if (error) *error = code;
    if (!document) return nullptr;
    // The title is the file name as the path was given.
    const TQString name = GetPathFileName(TQString(path));
    std::vector<WCHAR> title(static_cast<size_t>(name.length) + 2, 0);
    int32_t units = 0;
    if (name.length > 0) units = MultiByteToWideChar(932, 0, name.data, name.length, title.data(), name.length);
    // A damaged file opened as far as it could be read is unsaved from the
    // start: its title says so.
    if (document->modified && units >= 0) title[static_cast<size_t>(units)] = L'*';
    TQWin32MDIDocumentCreateInfo* info = MakeInfo(document, title.data());
    if (!info) {
        delete document;
        if (error) *error = kErrorOutOfMemory;
    }
    return info;
}

TQWin32MDIDocumentCreateInfo* MainWindow::ClipboardDocumentInfo()
{
    DocumentWindow* document = new (std::nothrow) DocumentWindow(instance, this);
    if (!document) return nullptr;
    if (!document->LoadFromClipboard()) {
        delete document;
        return nullptr;
    }
    TQWin32MDIDocumentCreateInfo* info = MakeInfo(document, L"無題");
    if (!info) delete document;
    return info;
}

int32_t MainWindow::ShowDocumentWindow(TQWin32MDIDocumentCreateInfo* info, bool hadActive, bool focus,
                                       int32_t failureCode)
{
    PlaceNewDocument(info);
    // CreateDocument takes the info and the document in every case.
    TQWin32Window* created = CreateDocument(info);
    if (!created) return failureCode;
    if (focus && created->handle) SetFocus(created->handle);
    if (documentsMaximized && !hadActive && control) {
        SendMessageW(control, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(created->handle), 0);
    }
    return 0;
}

int32_t MainWindow::NewDocument()
{
    if (!FreeMemory(true)) return kErrorMemoryLimit;
    const bool hadActive = GetActiveDocumentWindow() != nullptr;
    TQWin32MDIDocumentCreateInfo* info = NewDocumentInfo();
    if (!info) return kErrorOutOfMemory;
    // The New command focuses the document itself.
    return ShowDocumentWindow(info, hadActive, false, kErrorOutOfMemory);
}

int32_t MainWindow::NewDocumentFromClipboard()
{
    if (!FreeMemory(true)) return kErrorMemoryLimit;
    const bool hadActive = GetActiveDocumentWindow() != nullptr;
    TQWin32MDIDocumentCreateInfo* info = ClipboardDocumentInfo();
    if (!info) return kErrorClipboard;
    return ShowDocumentWindow(info, hadActive, true, kErrorClipboard);
}

int32_t MainWindow::AddDocumentWindow(DocumentWindow* document)
{
    if (!document) return kErrorClipboard;
    bool asked = false;
    if (document->EnsureMemory(asked, 0, 0, document->layers.GetCount(), 0, -1) > 0) {
        delete document;
        return kErrorMemoryLimit;
    }
    const bool hadActive = GetActiveDocumentWindow() != nullptr;
    TQWin32MDIDocumentCreateInfo* info = WrapDocumentInfo(document);
    if (!info) {
        delete document;
        return kErrorClipboard;
    }
    return ShowDocumentWindow(info, hadActive, true, kErrorCommandFailed);
}

namespace {

// While a loader or saver runs (its own dialogs included) the frame's
// palettes are disabled; on the way out they are enabled again and the
// focus goes back where it was.
class OwnedWindowsOff {
public:
    explicit OwnedWindowsOff(TQWin32Window* frame) : frame_(frame), focus_(GetFocus())
    {
        frame_->EnableOwned(false, nullptr);
    }
    ~OwnedWindowsOff()
    {
        frame_->EnableOwned(true, nullptr);
        if (focus_ && IsWindow(focus_)) SetFocus(focus_);
    }

private:
    TQWin32Window* frame_;
    HWND focus_;
};

} // namespace

DocumentWindow* MainWindow::LoadDocument(int32_t* error, const char* path, int32_t loaderIndex, bool detached)
{
    int32_t dummy = 0;
    if (!error) error = &dummy;
    *error = kErrorReadFailed;
    if (!path || !path[0]) return nullptr;
    FileImageLoader* loader = FindLoader(path, loaderIndex);
    if (!loader) return nullptr;

    DocumentWindow* document = nullptr;
    int32_t code = kErrorReadFailed;
    bool intact = true;
    {
        OwnedWindowsOff off(this);
        const int32_t opened = loader->Open(path, detached);
        if (opened <= 0) {
            loader->Close();
            *error = opened < 0 ? static_cast<int32_t>(kCommandDone) : static_cast<int32_t>(kErrorReadFailed);
            return nullptr;
        }
        document = new (std::nothrow) DocumentWindow(instance, this);
        if (document) {
            document->detached = detached;
            code = document->LoadFromImageLoader(loader);
        } else {
            code = kErrorOutOfMemory;
        }
        // The loader's close tells whether the file passed its own checks
        // (a container's sizes and checksums) once everything was read.
        intact = loader->Close();
    }
    if (code > 0 || !document) {
        delete document;
        *error = code > 0 ? code : kErrorOutOfMemory;
        return nullptr;
    }
    if (!intact && !AcceptDamagedFile(path, detached)) {
        delete document;
        // Asked and declined: nothing more to tell; unasked (a batch run):
        // refused as any damaged file is.
        *error = detached ? static_cast<int32_t>(kErrorReadFailed) : static_cast<int32_t>(kCommandDone);
        if (detached) errors.SetDetail(TQString(path));
        return nullptr;
    }
    const TQString full = GetFullPath(TQString(path));
    TQString fullText(full);
    fullText.NullTerminate();
    document->SetFilePath(fullText.data);
    // What was read of a damaged file is not the file: saving writes a
    // sound one.
    if (!intact) document->modified = true;
    if (!detached) {
        AddRecentFile(false, fullText.data);
        if (document->missingTexture) {
            ShowMessageBox(this, true,
                           "パスが使用しているテクスチャがテクスチャリストあるいはブラシリストに存在しませんでした。\n"
                           "該当するパスはテクスチャ無しのブラシで描画されます。\n\n"
                           "テクスチャを復旧したい場合はこのファイルを閉じ、テクスチャかブラシをリストに登録してから\n"
                           "ファイルを開き直してください\n",
                           "警告", -999, 0, nullptr, nullptr, 1);
        }
    }
    *error = 0;
    return document;
}

bool MainWindow::AcceptDamagedFile(const char* path, bool detached)
{
    if (detached) return false;
    TQString text = FormatString("ファイルのチェックに失敗しました。ファイルが壊れている可能性があります。\n\n%s\n\n"
                                 "読み込めた内容で開きますか？",
                                 path ? path : "");
    if (!text.NullTerminate()) return false;
    // "いいえ" is the default button.
    return ShowMessageBox(this, true, text.data, "確認", -997, 2, nullptr, nullptr, 2) == 6;
}

int32_t MainWindow::SaveDocument(DocumentWindow* document, const char* path, int32_t saverIndex)
{
    if (!document || !path || !path[0]) return kErrorWriteFailed;
    FileImageSaver* saver = FindSaver(path, saverIndex);
    if (!saver) return kErrorWriteFailed;

    bool done = false;
    {
        OwnedWindowsOff off(this);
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
        done = saver->Finish(ok) && ok;
    }
    if (!done) return kErrorWriteFailed;
    TQString full = GetFullPath(TQString(path));
    full.NullTerminate();
    document->SetFilePath(full.data);
    if (!document->detached) AddRecentFile(true, full.data);
    return 0;
}

namespace {

enum class Arrangement { Cascade, Tile };

} // namespace

// The documents (not minimised) bottom-most first, so that the active one,
// on top, takes the last place; the free part of the client.
static void ArrangeDocuments(MainWindow& main, Arrangement kind)
{
    HWND client = main.control;
    if (!client) return;
    std::vector<HWND> documents;
    for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!dynamic_cast<DocumentWindow*>(TQWin32Window::FromHandle(child)) || IsIconic(child)) continue;
        documents.insert(documents.begin(), child);
    }
    if (documents.empty()) return;
    // A maximised document is restored first, as the client's own cascade
    // does.
    BOOL maximized = FALSE;
    HWND active = reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized)));
    if (active && maximized) SendMessageW(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(active), 0);

    RECT area = {0, 0, 0, 0};
    GetClientRect(client, &area);
    std::vector<ToolLayoutRect> tools;
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        TQWin32Window* tool = main.GetToolWindow(i);
        if (!tool || !tool->handle || !IsWindowVisible(tool->handle)) continue;
        RECT r;
        GetWindowRect(tool->handle, &r);
        MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
        tools.push_back(ToolLayoutRect{r.left, r.top, r.right, r.bottom});
    }
    const ToolLayoutRect free = FreeDocumentArea(ToolLayoutRect{area.left, area.top, area.right, area.bottom},
                                                 tools.empty() ? nullptr : tools.data(),
                                                 static_cast<int32_t>(tools.size()), 256);
    const int32_t count = static_cast<int32_t>(documents.size());
    std::vector<ToolLayoutRect> places(static_cast<size_t>(count));
    if (kind == Arrangement::Cascade) {
        const int32_t step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
        CascadeDocumentRects(free, count, step, places.data());
    } else {
        TileDocumentRects(free, count, places.data());
    }
    for (int32_t i = 0; i < count; ++i) {
        const ToolLayoutRect& r = places[static_cast<size_t>(i)];
        SetWindowPos(documents[static_cast<size_t>(i)], HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOACTIVATE);
    }
}

void MainWindow::Cascade()
{
    ArrangeDocuments(*this, Arrangement::Cascade);
}

void MainWindow::Tile()
{
    ArrangeDocuments(*this, Arrangement::Tile);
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
            // Nothing can save it: asking again would never end.
            document->UpdateToolMode(-1);
            return false;
        }
        const int32_t result = save->Execute(document);
        if (result == 0) return true;
        if (result == kCommandDoneNoRefresh) continue;
        document->UpdateToolMode(-1);
        if (result > 0) {
            // The save failed: the document stays open and unsaved. Asking
            // again would repeat the same failure (without end when the
            // answer is given for the user), so the close is refused.
            ShowErrorMessage(result);
            return false;
        }
        // The save dialog was cancelled: the question comes again.
    }
}

void MainWindow::GetNewImageSettings(uint32_t& canvasColour, bool& transparent)
{
    canvasColour = newCanvasColor;
    transparent = newTransparent;
}
