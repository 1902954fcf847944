// DocumentWindow: sub-layer primitives and commands.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::InsertSubLayer(int32_t, int32_t, LayerObject*, TQHistoryData*, bool, const VMRect*, bool)
{
    return -1;
}

int32_t DocumentWindow::RemoveSubLayer(int32_t, int32_t, TQHistoryData*, bool, const VMRect*, bool)
{
    return -1;
}

int32_t DocumentWindow::ReplaceSubLayer(int32_t, int32_t, LayerObject*, TQHistoryData*, bool, const VMRect*, bool)
{
    return -1;
}

int32_t DocumentWindow::SelectSubLayer(int32_t, int32_t, bool, bool, bool, bool, bool)
{
    return -1;
}

int32_t DocumentWindow::NextFreeSubLayerGroup(int32_t)
{
    return -1;
}

int32_t DocumentWindow::AddDrawSubLayer(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::AddTextSubLayer(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::DeleteSubLayer(int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::DuplicateSubLayer(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::SelectionToSubLayer(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::TileSelectionInSubLayer(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::MoveSubLayer(int32_t, int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::RenameSubLayer(int32_t, int32_t, const char*, bool)
{
    return -1;
}

int32_t DocumentWindow::ToggleSubLayerVisible(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::ToggleOtherSubLayersVisible(int32_t, int32_t)
{
    return -1;
}

CommandDocumentHistoryProc* DocumentWindow::MakeRenameSubLayerRecord(int32_t, int32_t)
{
    return nullptr;
}

int32_t DocumentWindow::SetSubLayerBlendMode(int32_t, int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::SetSubLayerOpacity(int32_t, int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::SetSubLayerMaskWithBelow(int32_t, int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::SetSubLayerProtectOpacity(int32_t, int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::MergeSubLayerDown(int32_t, int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::MergeSubLayers(int32_t, bool, int32_t, bool)
{
    return -1;
}
