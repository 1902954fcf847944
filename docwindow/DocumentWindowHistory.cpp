// DocumentWindow: undo history hookup.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

void DocumentWindow::PushHistory(TQHistoryData*, bool) {}

bool DocumentWindow::Undo()
{
    return false;
}

bool DocumentWindow::Redo(bool)
{
    return false;
}

bool DocumentWindow::RollBackHistoryData(TQHistoryData*)
{
    return false;
}

void DocumentWindow::DiscardHistoryThrough(TQHistoryData*) {}

void DocumentWindow::UpdateHistoryMenu() {}

SetImageDocumentHistoryProc* DocumentWindow::CreateSetImageProc(const VMRect&, int32_t, int32_t, bool)
{
    return nullptr;
}

bool DocumentWindow::RestoreLayerPixels(const TQColor64*, const VMRect&, int32_t, int32_t, bool)
{
    return false;
}

bool DocumentWindow::ReplaceLayerObject(LayerObject*, int32_t)
{
    return false;
}

LayerObject* DocumentWindow::ResolveLayer(int32_t, int32_t)
{
    return nullptr;
}
