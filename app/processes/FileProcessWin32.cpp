// The File menu's command family and the Help menu's (see FileProcess.h
// and ToolProcess.h): the commands that act through the main window.
#include "app/processes/FileProcess.h"

#include <new>

#include "app/MainWindow.h"
#include "app/OpenWebPageWin32.h"
// The keyboard command's dialog.
#include "app/KeyAssignDialogWin32.h"
#include "app/processes/ToolProcess.h"
#include "docwindow/DocumentWindow.h"
#include "palettes/ModeToolBar.h"

#include <shellapi.h>

namespace {

const CommandNameEntry kFileNames[] = {
    {32773, "新規"},
    {32776, "開く"},
    {32808, "保存"},
    {32807, "名前をつけて保存"},
    {32884, "クリップボードから開く"},
    {32886, "クリップボードに保存"},
    {32778, "閉じる"},
    {32931, "環境設定"},
    {105, "終了"},
};

const CommandNameEntry kHelpNames[] = {
    {33007, "ヘルプを表示"},
    {33008, "サイトを表示"},
    {104, "バージョン"},
};

// New: the new-image settings (from the dialog), the document, its focus
// and, for a first text layer, the text tool.
int32_t NewFromSettings(MainWindow* main)
{
    if (!main->RunFileCreateDialog()) return kCommandDone;
    const int32_t result = main->NewDocument();
    if (result != 0) return result;
    DocumentWindow* document = main->GetActiveDocumentWindow();
    if (document && document->handle) SetFocus(document->handle);
    ModeToolBar* bar = main->GetModeToolBar();
    if (main->newLayerKind == 1 && bar && bar->HasToolButtons()) bar->SetTool(14, true, document);
    return kCommandDocumentChanged;
}

} // namespace

CommandProcess* FileProcess::Clone()
{
    return new (std::nothrow) FileProcess(*this);
}

void FileProcess::GetName(TQString& name)
{
    name = LookupCommandName(kFileNames, commandId);
}

int32_t FileProcess::Execute(DocumentWindow* /*document*/)
{
    // Quitting is the frame's own command: WM_CLOSE asks every document.
    if (commandId == 105) return kCommandNotHandled;
    MainWindow* main = GetMainWindow();
    if (!main) return kCommandDone;
    if (commandId == 32773) return NewFromSettings(main);
    // Incomplete: open, save, save as, the clipboard commands, close and the
    // preferences come with the file operations.
    return kCommandDone;
}

CommandProcess* KeyAssignFileProcess::Clone()
{
    return new (std::nothrow) KeyAssignFileProcess(*this);
}

void KeyAssignFileProcess::GetName(TQString& name)
{
    name = commandId == 32974 ? TQString("キーボード設定") : TQString();
}

int32_t KeyAssignFileProcess::Execute(DocumentWindow* /*document*/)
{
    RunKeyAssignDialog();
    return kCommandDone;
}

// ---- HelpProcess ---------------------------------------------------------------

CommandProcess* HelpProcess::Clone()
{
    return new (std::nothrow) HelpProcess(*this);
}

void HelpProcess::GetName(TQString& name)
{
    name = LookupCommandName(kHelpNames, commandId);
}

int32_t HelpProcess::Execute(DocumentWindow* /*document*/)
{
    if (commandId == 104) return kCommandNotHandled;
    if (commandId == 33008) {
        OpenWebPage(nullptr);
        return kCommandDone;
    }
    if (commandId == 33007) {
        MainWindow* main = GetMainWindow();
        if (!main) return kCommandDone;
        TQString page = TQString::ConcatText(main->programFolder, "help\\index.html");
        if (page.NullTerminate()) ShellExecuteA(nullptr, nullptr, page.GetData(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    return kCommandDone;
}
