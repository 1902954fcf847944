// DocumentWindow: layer list and property commands.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

void DocumentWindow::SetCurrentLayer(int32_t, bool, bool, bool) {}

int32_t DocumentWindow::InsertLayer(int32_t, LayerObject*, bool)
{
    return -1;
}

int32_t DocumentWindow::AddDrawLayer()
{
    return -1;
}

int32_t DocumentWindow::DeleteLayer(int32_t, bool, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::DuplicateLayer(int32_t)
{
    return -1;
}

int32_t DocumentWindow::MoveLayer(int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::RenameLayer(int32_t, const char*, bool)
{
    return -1;
}

int32_t DocumentWindow::SetLayerBlendMode(int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::SetLayerOpacity(int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::SetLayerVisible(int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::SetLayerLocked(int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::SetLayerMaskWithBelow(int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::SetLayerProtectOpacity(int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::ToggleOtherLayersVisible(int32_t, TQArrayObject*, int32_t)
{
    return -1;
}

int32_t DocumentWindow::ToggleLayerGroup(int32_t, int32_t, int32_t, bool)
{
    return -1;
}
