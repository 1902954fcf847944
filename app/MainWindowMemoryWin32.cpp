// MainWindow: memory relief and broadcasts to the documents (see
// MainWindow.h).
#include "app/MainWindow.h"

#include <functional>
#include <typeinfo>

#include "app/MainHeapWin32.h"
#include "app/MemoryLimits.h"
#include "docwindow/DocumentWindow.h"
#include "document/LayerObject.h"

namespace {

struct BroadcastWalk {
    const DocumentBroadcast* broadcast;
};

BOOL CALLBACK BroadcastToChild(HWND child, LPARAM context)
{
    const DocumentBroadcast& b = *reinterpret_cast<BroadcastWalk*>(context)->broadcast;
    TQWin32Window* object = TQWin32Window::FromHandle(child);
    // Exactly the document class: other windows of the client (and kinds
    // derived from the document for other uses) are left alone.
    if (!object || typeid(*object) != typeid(DocumentWindow)) return TRUE;
    DocumentWindow* document = static_cast<DocumentWindow*>(object);
    if (BroadcastSelects(b, document)) document->HandleBroadcast(b.request, b.argument);
    return TRUE;
}

// Pages layers of a document out, one pass: every layer (but the current
// one unless withCurrent) with its own pixels or only its sub-layers; stops
// at the first layer whose write fails.
void PageOutPass(DocumentWindow* document, bool self, bool withCurrent, const std::function<bool()>& overLimit)
{
    for (int32_t i = 0; i < document->layers.GetCount() && overLimit(); ++i) {
        if (!withCurrent && i == document->currentLayer) continue;
        LayerObject* layer = document->layers[i];
        if (layer && !layer->PageOut(document->workFolder, self, true)) return;
    }
}

} // namespace

bool BroadcastSelects(const DocumentBroadcast& broadcast, const DocumentWindow* document)
{
    if (!document) return false;
    if (broadcast.mode == 0) return true;
    if (broadcast.mode != 1 && broadcast.mode != 2) return false;
    if (document == broadcast.except) return false;
    return broadcast.mode == 2 || !document->modified;
}

void MainWindow::BroadcastToDocuments(const DocumentBroadcast& broadcast)
{
    if (!control) return;
    BroadcastWalk walk = {&broadcast};
    EnumChildWindows(control, BroadcastToChild, reinterpret_cast<LPARAM>(&walk));
}

bool MainWindow::FreeMemory(bool pageOutActive)
{
    return FreeMemoryFor(GetActiveDocumentWindow(), pageOutActive);
}

bool MainWindow::FreeMemoryFor(DocumentWindow* own, bool pageOutOwn)
{
    if (!heap) return true;
    const int64_t limit = MemoryLimitBytes(memoryLimitMB);
    auto use = [this] { return heap->GetUsedBytes(); };
    auto overLimit = [&] { return use() > limit; };

    if (undoBusy == 0) {
        // The oldest undo steps of the other documents, one round at a time.
        while (overLimit()) {
            const int64_t before = use();
            BroadcastToDocuments(DocumentBroadcast{2, kBroadcastDropOldestStep, 0, own});
            if (use() >= before) break;
        }
        // Then the document's own.
        while (own && overLimit() && own->history.steps.GetCount() > 0) {
            const int64_t before = use();
            own->HandleBroadcast(kBroadcastDropOldestStep, 0);
            if (use() >= before) break;
        }
    }
    // Layers of the other documents: sub-layers before whole layers, and
    // documents without unsaved changes before the others.
    static const int32_t kPasses[4][2] = {{0, 1}, {0, 2}, {1, 1}, {1, 2}};
    for (const auto& pass : kPasses) {
        if (!overLimit()) break;
        BroadcastToDocuments(DocumentBroadcast{pass[1], kBroadcastPageOut, pass[0], own});
    }
    if (pageOutOwn && own && overLimit() && own->CreateWorkFolder()) {
        PageOutPass(own, false, false, overLimit);
        if (overLimit()) PageOutPass(own, true, false, overLimit);
        if (overLimit()) PageOutPass(own, true, true, overLimit);
    }
    return use() <= heap->GetBudget() || heap->GetBudget() <= 0;
}

bool MainWindow::FreeMemory(DocumentWindow* requester, bool includeRequester)
{
    if (!heap) return false;
    const int64_t before = heap->GetUsedBytes();
    FreeMemoryFor(requester ? requester : GetActiveDocumentWindow(), includeRequester);
    return heap->GetUsedBytes() < before;
}

void MainWindow::RelieveHeap(void* context)
{
    static_cast<MainWindow*>(context)->FreeMemory(false);
}
