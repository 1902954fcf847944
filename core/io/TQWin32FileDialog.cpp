// The common open, save and folder dialogs (comdlg32) and their hooks.
#include "core/io/TQWin32FileDialog.h"

#include <cderr.h>
#include <commdlg.h>
#include <string.h>
#include <wchar.h>

#include <vector>

#include "core/io/TQFile.h"
#include "core/text/TQStringUtil.h"

namespace {

const int32_t kPathBuffer = 260;
// Controls of the Explorer-style dialog (dlgs.h): file-type box, its label,
// the file-name label, the save dialog's and the open dialog's name field.
const int kFileTypeBox = 1136;
const int kFileTypeLabel = 1089;
const int kFileNameLabel = 1090;
const int kSaveNameField = 1148;
const int kOpenNameField = 1152;

// The folder dialog's remembered name: the placeholder it last put into
// the name field (empty after a folder change). Process-wide, so one folder
// dialog at a time.
char g_folderRemembered[kPathBuffer];

void PrepareOpenFileName(OPENFILENAMEA* ofn, char* file, DWORD fileBytes, const char* title, int32_t* filterIndex,
                         const char* filter, const char* defaultExtension, const char* initialFolder, HWND owner)
{
    memset(ofn, 0, sizeof(*ofn));
    ofn->lStructSize = sizeof(*ofn);
    ofn->hwndOwner = owner;
    ofn->lpstrFilter = filter;
    ofn->nFilterIndex = filterIndex ? static_cast<DWORD>(*filterIndex) : 1;
    ofn->lpstrFile = file;
    ofn->nMaxFile = fileBytes;
    ofn->lpstrTitle = title;
    ofn->lpstrDefExt = defaultExtension;
    ofn->lpstrInitialDir = initialFolder;
}

void StoreFilterIndex(const OPENFILENAMEA& ofn, int32_t* filterIndex)
{
    if (filterIndex) *filterIndex = static_cast<int32_t>(ofn.nFilterIndex);
}

// The text of the dialog's file-name field as the user typed or picked it
// (UTF-16): the save dialog's field, or the open dialog's.
std::vector<wchar_t> NameFieldText(HWND dialog)
{
    HWND field = GetDlgItem(dialog, kSaveNameField);
    if (!field || !IsWindowVisible(field)) {
        HWND other = GetDlgItem(dialog, kOpenNameField);
        if (other) field = other;
    }
    std::vector<wchar_t> text(1, 0);
    if (!field) return text;
    const int length = GetWindowTextLengthW(field);
    if (length <= 0) return text;
    text.assign(static_cast<size_t>(length) + 1, 0);
    GetWindowTextW(field, text.data(), length + 1);
    return text;
}

// At the user's OK: a name with a character the ANSI code page has no form
// for would come back as another name ("café" as "cafe", "€" as "?"), and
// another file would be written or read. The dialog says so and stays open.
// True when the name was refused.
bool RefuseNameWithoutAnsiForm(HWND hook)
{
    HWND dialog = GetParent(hook);
    const std::vector<wchar_t> name = NameFieldText(dialog);
    if (HasAnsiCodePageForm(name.data())) return false;
    MessageBoxW(dialog, L"ファイル名に扱えない文字が含まれています。\n別の名前を指定してください。", L"エラー",
                MB_OK | MB_ICONEXCLAMATION);
    SetWindowLongPtrW(hook, DWLP_MSGRESULT, 1);
    return true;
}

bool IsFileOk(LPARAM lParam)
{
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    return header && header->code == CDN_FILEOK;
}

// Runs the dialog; a name longer than the path buffer ends the dialog with
// FNERR_BUFFERTOOSMALL and nothing chosen: the user is told, and the dialog
// comes again with the name it started with.
bool RunFileDialog(BOOL(WINAPI* run)(OPENFILENAMEA*), OPENFILENAMEA* ofn)
{
    std::vector<char> start(ofn->lpstrFile, ofn->lpstrFile + ofn->nMaxFile);
    for (;;) {
        if (run(ofn)) return true;
        if (CommDlgExtendedError() != FNERR_BUFFERTOOSMALL) return false;
        MessageBoxW(ofn->hwndOwner, L"ファイル名が長すぎます。\n短い名前を指定してください。", L"エラー",
                    MB_OK | MB_ICONEXCLAMATION);
        memcpy(ofn->lpstrFile, start.data(), start.size());
    }
}

} // namespace

bool HasAnsiCodePageForm(const wchar_t* text)
{
    if (!text || !text[0]) return true;
    const int length = static_cast<int>(wcslen(text));
    BOOL usedDefault = FALSE;
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, length, nullptr, 0, nullptr, &usedDefault);
    if (bytes <= 0 || usedDefault) return false;
    std::vector<char> narrow(static_cast<size_t>(bytes));
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, length, narrow.data(), bytes, nullptr, &usedDefault);
    if (usedDefault) return false;
    std::vector<wchar_t> back(static_cast<size_t>(length) + 1);
    const int units = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, narrow.data(), bytes, back.data(), length + 1);
    return units == length && wmemcmp(back.data(), text, static_cast<size_t>(length)) == 0;
}

UINT_PTR CALLBACK OpenFileDialogHook(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_NOTIFY && IsFileOk(lParam)) return RefuseNameWithoutAnsiForm(dialog) ? 1 : 0;
    return 0;
}

UINT_PTR CALLBACK SaveFileDialogHook(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_NOTIFY) return 0;
    if (IsFileOk(lParam)) return RefuseNameWithoutAnsiForm(dialog) ? 1 : 0;
    const OFNOTIFYA* notify = reinterpret_cast<const OFNOTIFYA*>(lParam);
    if (!notify || notify->hdr.code != CDN_TYPECHANGE) return 0;
    const OPENFILENAMEA* ofn = notify->lpOFN;
    TQArray<TQString>* extensions = ofn ? reinterpret_cast<TQArray<TQString>*>(ofn->lCustData) : nullptr;
    const int32_t entry = ofn ? static_cast<int32_t>(ofn->nFilterIndex) - 1 : -1;
    if (extensions && entry >= 0 && entry < extensions->GetCount()) {
        HWND parent = GetParent(dialog);
        char name[kPathBuffer];
        name[0] = 0;
        GetDlgItemTextA(parent, kSaveNameField, name, kPathBuffer);
        TQString extension((*extensions)[entry]);
        extension.NullTerminate();
        if (extension.data && ReplaceFileNameExtension(name, extension.data)) {
            SetDlgItemTextA(parent, kSaveNameField, name);
        }
    }
    return 1;
}

namespace {

// Posted by the folder dialog's hook to itself after a change of folder:
// the dialog empties the name field after it has told the hook.
const UINT kFolderRefillMessage = WM_APP + 0x51;

// The control of the name: the combo box of the explorer-style dialogs,
// or the edit field of the older template.
int NameFieldOf(HWND parent)
{
    return GetDlgItem(parent, kSaveNameField) ? kSaveNameField : kOpenNameField;
}

// The placeholder into the name field when it is empty, or (fromHook)
// when it still holds what the hook put there.
void RefillFolderName(HWND parent, bool fromHook)
{
    const int field = NameFieldOf(parent);
    char now[kPathBuffer];
    now[0] = 0;
    GetDlgItemTextA(parent, field, now, kPathBuffer);
    // A text that differs from what the hook put there is the user's own
    // name: leave it.
    if (now[0] == 0 || (fromHook && (g_folderRemembered[0] == 0 || strcmp(now, g_folderRemembered) == 0))) {
        SetDlgItemTextA(parent, field, kFolderDialogPlaceholder);
        strcpy(g_folderRemembered, kFolderDialogPlaceholder);
    }
}

} // namespace

UINT_PTR CALLBACK FolderDialogHook(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    HWND parent = GetParent(dialog);
    if (message == WM_INITDIALOG) {
        ShowWindow(GetDlgItem(parent, kFileTypeBox), SW_HIDE);
        ShowWindow(GetDlgItem(parent, kFileTypeLabel), SW_HIDE);
        ShowWindow(GetDlgItem(parent, kFileNameLabel), SW_HIDE);
        return 0;
    }
    if (message == kFolderRefillMessage) {
        // OK takes the placeholder as "this folder": a folder typed and
        // entered leaves the field empty, so it comes back.
        RefillFolderName(parent, false);
        return 1;
    }
    if (message != WM_NOTIFY) return 0;
    const OFNOTIFYA* notify = reinterpret_cast<const OFNOTIFYA*>(lParam);
    if (!notify) return 0;
    switch (notify->hdr.code) {
    case CDN_FILEOK:
        return RefuseNameWithoutAnsiForm(dialog) ? 1 : 0;
    case CDN_INITDONE:
        SendMessageA(parent, CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>("OK"));
        break;
    case CDN_FOLDERCHANGE:
        g_folderRemembered[0] = 0;
        PostMessageW(dialog, kFolderRefillMessage, 0, 0);
        break;
    case CDN_SELCHANGE:
        RefillFolderName(parent, true);
        break;
    default:
        break;
    }
    return 0;
}

bool ShowOpenFileDialog(char* file, const char* title, int32_t* filterIndex, const char* filter,
                        const char* defaultExtension, const char* initialFolder, HWND owner)
{
    if (!file) return false;
    OPENFILENAMEA ofn;
    PrepareOpenFileName(&ofn, file, kPathBuffer, title, filterIndex, filter, defaultExtension, initialFolder, owner);
    ofn.Flags = OFN_ENABLESIZING | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
    ofn.lpfnHook = OpenFileDialogHook;
    const bool ok = RunFileDialog(GetOpenFileNameA, &ofn);
    StoreFilterIndex(ofn, filterIndex);
    return ok;
}

bool ShowOpenImagesDialog(char* file, int32_t* filterIndex, const char* filter, const char* initialFolder,
                          HWND owner)
{
    if (!file) return false;
    OPENFILENAMEA ofn;
    PrepareOpenFileName(&ofn, file, kOpenImagesBufferBytes, "画像を開く", filterIndex, filter, nullptr,
                        initialFolder, owner);
    ofn.Flags = OFN_ENABLESIZING | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY |
                OFN_ALLOWMULTISELECT;
    ofn.lpfnHook = OpenFileDialogHook;
    const bool ok = GetOpenFileNameA(&ofn) != 0;
    StoreFilterIndex(ofn, filterIndex);
    return ok;
}

bool ShowSaveFileDialog(char* file, const char* title, int32_t* filterIndex, const char* filter,
                        const char* defaultExtension, const char* initialFolder, HWND owner, DWORD flags,
                        TQArray<TQString>* extensions)
{
    if (!file) return false;
    OPENFILENAMEA ofn;
    PrepareOpenFileName(&ofn, file, kPathBuffer, title, filterIndex, filter, defaultExtension, initialFolder, owner);
    ofn.Flags = flags | OFN_ENABLESIZING | OFN_ENABLEHOOK;
    ofn.lpfnHook = SaveFileDialogHook;
    ofn.lCustData = reinterpret_cast<LPARAM>(extensions);
    const bool ok = RunFileDialog(GetSaveFileNameA, &ofn);
    StoreFilterIndex(ofn, filterIndex);
    return ok;
}

bool ShowOpenTabDialog(char* file, const char* description, const char* extension, HWND owner)
{
    char filter[kPathBuffer];
    if (!BuildTabDialogFilter(filter, kPathBuffer, description, extension)) return false;
    int32_t index = 1;
    return ShowOpenFileDialog(file, "タブを開く", &index, filter, extension, nullptr, owner);
}

bool ShowSaveTabDialog(char* file, const char* description, const char* extension, HWND owner)
{
    char filter[kPathBuffer];
    if (!BuildTabDialogFilter(filter, kPathBuffer, description, extension)) return false;
    int32_t index = 1;
    return ShowSaveFileDialog(file, "タブを保存", &index, filter, extension, nullptr, owner,
                              OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, nullptr);
}

bool ShowFolderDialog(char* path, HWND owner, const char* title)
{
    if (!path) return false;
    // Start in path when it does not exist or is a folder, else in its
    // folder.
    char initial[kPathBuffer];
    const char* end = static_cast<const char*>(memchr(path, 0, kPathBuffer));
    if (!end) return false;
    memcpy(initial, path, static_cast<size_t>(end - path) + 1);
    const DWORD attributes = GetFileAttributesA(initial);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CopyPathDirectory(nullptr, initial);
    }
    char file[kPathBuffer];
    strcpy(file, kFolderDialogPlaceholder);
    strcpy(g_folderRemembered, kFolderDialogPlaceholder);
    static const char kFilter[] = "dummy\0*.dummyselect\0";
    OPENFILENAMEA ofn;
    PrepareOpenFileName(&ofn, file, kPathBuffer, title ? title : "一時パスを取得", nullptr, kFilter, nullptr,
                        initial[0] ? initial : nullptr, owner);
    ofn.Flags = OFN_LONGNAMES | OFN_EXPLORER | OFN_NOTESTFILECREATE | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
    ofn.lpfnHook = FolderDialogHook;
    if (!GetOpenFileNameA(&ofn)) return false;
    return ResolveFolderDialogResult(path, file);
}
