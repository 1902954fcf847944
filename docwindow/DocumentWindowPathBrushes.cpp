// DocumentWindow: the path-brush pool. Brushes of the current settings are
// shared through the document's pool (paths/PathBrushPool.h); the images of
// pattern and tile brushes read from files come from the texture and brush
// lists through the shell.
#include "docwindow/DocumentWindow.h"

#include <new>

#include "paths/PathBrushObject.h"

PathBrushObject* DocumentWindow::CreatePathBrush(int32_t kind, bool pool)
{
    // Every new path brush starts a new seed of the shared random state.
    newestPathSeed = static_cast<int32_t>(shell->TakeStrokeSeed());
    BrushObject source;
    pathBrushTip = shell->GetBrushOfKind(source, kind);
    pathBrushSource = source;
    const int32_t slot = kind == -2 ? 0 : shell->GetBrushMode();
    pathBrushErases = kind != -2 && (slot == 2 || slot == 3);
    bool size = true, density = true;
    if (!shell->GetPressureOptions(size, density)) size = density = true;
    pathBrushSizePressure = size;
    pathBrushDensityPressure = density;

    PathBrushObject* made = new (std::nothrow) PathBrushObject(source);
    if (!made) return nullptr;
    made->sizePressure = size;
    made->densityPressure = density;
    return pathBrushes.Share(made, pool);
}

void DocumentWindow::AddPathBrushToPool(PathBrushObject* brush)
{
    pathBrushes.Add(brush);
}

PathBrushObject* DocumentWindow::ResizePathBrush(int32_t delta, double factor, PathBrushObject* brush)
{
    return pathBrushes.Resize(delta, factor, brush);
}

TQBitmapObject* DocumentWindow::FindPathPattern(uint32_t id)
{
    return shell->FindPathPattern(id);
}
