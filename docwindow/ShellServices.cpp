// ShellServices: the answers of a program without a shell.
#include "docwindow/ShellServices.h"

#include "docwindow/DocumentClipboard.h"

#include "document/StrokeState.h"

namespace {

// Supplies the answers a document gets while no main window is registered, and holds the
// program-wide pointer that decides which object answers. GetShellServices returns the registered
// shell, or one shared base instance while the pointer is null, so a caller needs no null test.
// Base members mainly have empty bodies or return fixed neutral values. The stroke seed works
// instead on a state kept here, and the clipboard calls go on to the document clipboard functions.
ShellServices& NoShell()
{
    static ShellServices none;
    return none;
}

// Returns a reference to the pointer itself, so the getter and the setter below work on the same
// variable. Being local to the function, it is already null for a call made during static
// initialisation.
ShellServices*& ShellSlot()
{
    static ShellServices* shell = nullptr;
    return shell;
}

// The generator's state of a program without a shell: a fixed start, so
// that such documents draw the same strokes every run.
uint32_t& NoShellRandom()
{
    static uint32_t state = 0x2545F491u;
    return state;
}

} // namespace

ShellServices* GetShellServices()
{
    ShellServices* shell = ShellSlot();
    return shell ? shell : &NoShell();
}

// Only the pointer is stored: the shell must outlive its registration, so pass null here before
// destroying it.
void SetShellServices(ShellServices* shell)
{
    ShellSlot() = shell;
}

ShellServices::~ShellServices() {}

int64_t ShellServices::GetMemoryLimit()
{
    return 0;
}

bool ShellServices::FreeMemory(DocumentWindow*, bool)
{
    return false;
}

void ShellServices::ChangeUndoBusy(int32_t) {}

int32_t ShellServices::GetUndoLimit()
{
    return 20;
}

void ShellServices::ShowErrorMessage(int32_t) {}

// True lets the close go on, since there is nobody to ask.
bool ShellServices::QuerySaveDocument(DocumentWindow*)
{
    return true;
}

void ShellServices::SetOpenMaximized(bool) {}

void ShellServices::EnableCommand(int32_t, bool) {}

void ShellServices::ShowPointerStatus(const VMPoint*, const TQColor64*) {}

void ShellServices::ShowZoomStatus(int32_t) {}

void ShellServices::ShowSizeStatus(int32_t, int32_t) {}

void ShellServices::ShowStatusText(int32_t, const char*) {}

void ShellServices::UpdateViewToolButtons() {}

HCURSOR ShellServices::GetCursor(int32_t)
{
    return nullptr;
}

DocumentWindow* ShellServices::GetActiveDocument()
{
    return nullptr;
}

bool ShellServices::IsDocumentWindow(HWND)
{
    return false;
}

void ShellServices::GetWorkFolderBase(TQString& out)
{
    out = TQString();
}

void ShellServices::GetGlobalGrid(GridSettings& out)
{
    out = GridSettings();
}

ProcessThread* ShellServices::GetStrokeWorker()
{
    return nullptr;
}

// The leading :: selects the free function. Without it the name would resolve to this member,
// which takes no argument.
uint32_t ShellServices::TakeStrokeSeed()
{
    return ::TakeStrokeSeed(NoShellRandom());
}

// Writes the state that TakeStrokeSeed reads, so the next seed taken here starts from the replayed
// stroke's value. The state is static and therefore shared by all objects that keep these base
// versions.
void ShellServices::SetRandomState(uint32_t state)
{
    NoShellRandom() = state;
}

int32_t ShellServices::GetCurrentTool()
{
    return 0;
}

void ShellServices::SetCurrentTool(int32_t, bool) {}

void ShellServices::GetColors(uint32_t& active, uint32_t& other)
{
    active = 0xFF000000u;
    other = 0xFFFFFFFFu;
}

void ShellServices::SetActiveColor(uint32_t) {}

void ShellServices::SetOtherColor(uint32_t) {}

void ShellServices::LoadBrushSettings(const BrushObject&) {}

BrushTip* ShellServices::GetBrush(BrushObject&)
{
    return nullptr;
}

// GetBrush is called virtually, so a derived class that overrides only GetBrush also answers kind
// -1 here. For other kinds out is left untouched.
BrushTip* ShellServices::GetBrushOfKind(BrushObject& out, int32_t kind)
{
    return kind == -1 ? GetBrush(out) : nullptr;
}

TQBitmapObject* ShellServices::FindPathPattern(uint32_t)
{
    return nullptr;
}

BrushTip* ShellServices::GetTipForBrush(const BrushObject&)
{
    return nullptr;
}

BrushTip* ShellServices::GetOutlineTip()
{
    return nullptr;
}

int32_t ShellServices::GetBrushSize()
{
    return 0;
}

// Replaces the whole structure, so values the caller put in out beforehand are lost. The defaults
// are not all zero: 5 polygon corners, 100 percent strength and opacities, and selectDrawnPath
// set.
void ShellServices::GetToolOptions(int32_t, int32_t, ToolBarOptions& out)
{
    out = ToolBarOptions();
}

void ShellServices::SetPathFillOptions(int32_t, int32_t) {}

void ShellServices::SetGradientOptions(int32_t, int32_t, bool, int32_t, bool) {}

int32_t ShellServices::GetToolBarMode()
{
    return 0;
}

void ShellServices::SetToolBarMode(int32_t) {}

int32_t ShellServices::GetLastToolOfMode(int32_t)
{
    return 0;
}

HWND ShellServices::GetToolBarWindow()
{
    return nullptr;
}

int32_t ShellServices::GetBrushMode()
{
    return 0;
}

// Both flags are written even though the result is false, so a caller that ignores the result
// still reads defined values, with size and density pressure on.
bool ShellServices::GetPressureOptions(bool& size, bool& density)
{
    size = density = true;
    return false;
}

bool ShellServices::IsPathViewOn()
{
    return true;
}

bool ShellServices::AreSubLayersShown()
{
    return true;
}

void ShellServices::ShowSubLayersInPanel() {}

bool ShellServices::IsShowCurrentPathOnly()
{
    return false;
}

void ShellServices::SetTabletOffset(int32_t, int32_t) {}

void ShellServices::ResetTabletOffset() {}

void ShellServices::RefreshLayerPanel(DocumentWindow*, bool) {}

void ShellServices::ShowDocumentInPanels(DocumentWindow*) {}

void ShellServices::RefreshPreview(DocumentWindow*, const VMRect*, bool, bool) {}

void ShellServices::GetNewImageSettings(uint32_t& canvasColour, bool& transparent)
{
    canvasColour = 0xFFFFFFFFu;
    transparent = false;
}

// The null first argument stands where a shell would give its own window. The block is handed over
// here, so the caller must not free or reuse it whatever the result.
bool ShellServices::CommitClipboard(HGLOBAL block, int32_t format)
{
    return CommitDocumentClipboard(nullptr, block, format);
}

int32_t ShellServices::PeekClipboardKind()
{
    return PeekDocumentClipboardKind(nullptr);
}

TQWin32FontObject* ShellServices::GetTextFont()
{
    return nullptr;
}

bool ShellServices::IsTextColorOther()
{
    return false;
}

bool ShellServices::GetTextVertical()
{
    return false;
}

void ShellServices::SetTextVertical(bool) {}

void ShellServices::ReleaseUnusedFonts() {}

void ShellServices::GetTransformOptions(TransformOptions& out)
{
    out = TransformOptions();
}

// False means cancelled, and target keeps the caller's value.
bool ShellServices::AskPathIntersectionTarget(DocumentWindow*, int32_t&)
{
    return false;
}
