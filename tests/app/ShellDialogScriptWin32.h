// The shell's dialogs answered by a script in the tests: the common open,
// save and folder dialogs, the colour choice and the modal runs of the
// shell's own dialogs. Each call is recorded; the answers are taken from
// queues, and an empty queue answers "cancelled" (the modal run: accepted
// with the values as they are, so that File > New still makes a document).
//
// Install one per test (Install/Uninstall, or the fixture's lifetime).
#pragma once

#include <string.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/ShellDialogsWin32.h"
#include "win32/TQWin32DialogWindow.h"

namespace tqapptest {

// One answer of an open or save dialog.
struct FileAnswer {
    bool accept = false;
    std::string path;          // written into the dialog's buffer
    int32_t filterIndex = -1;  // 1-based; -1 leaves the caller's
};

// What a dialog was asked with.
struct FileCall {
    std::string kind;  // "open", "images", "save"
    std::string title;
    std::string startPath;  // the buffer's content on entry
    std::string filter;     // the whole filter, zero bytes as '|'
    int32_t filterIndex = 0;
    std::string initialFolder;
    std::vector<std::string> extensions;
};

class ShellDialogScript {
public:
    ShellDialogScript() { Install(); }
    ~ShellDialogScript() { Uninstall(); }

    void Install()
    {
        active() = this;
        ShellDialogCalls calls = SystemShellDialogCalls();
        calls.openFile = &ShellDialogScript::OpenFile;
        calls.openImages = &ShellDialogScript::OpenImages;
        calls.saveFile = &ShellDialogScript::SaveFile;
        calls.chooseFolder = &ShellDialogScript::ChooseFolder;
        calls.chooseColor = &ShellDialogScript::ChooseColor;
        calls.runModal = &ShellDialogScript::RunModal;
        calls.runModalContext = this;
        SetShellDialogCalls(&calls);
    }
    void Uninstall()
    {
        if (active() == this) {
            SetShellDialogCalls(nullptr);
            active() = nullptr;
        }
    }

    std::deque<FileAnswer> fileAnswers;
    std::vector<FileCall> fileCalls;
    // The multi-select answer: the raw result (zero bytes as '|').
    std::deque<std::string> imagesAnswers;
    std::deque<std::string> folderAnswers;
    std::deque<uint32_t> colorAnswers;  // 0x00RRGGBB
    int32_t colorCalls = 0;
    // The modal runs: the dialog and its create info; the default accepts
    // without showing anything.
    std::function<int32_t(TQWin32DialogWindow*, TQWin32DialogWindowCreateInfo*)> modal;
    int32_t modalRuns = 0;

private:
    static ShellDialogScript*& active()
    {
        static ShellDialogScript* script = nullptr;
        return script;
    }

    static std::string Flatten(const char* filter)
    {
        std::string text;
        if (!filter || !filter[0]) return text;
        // Up to the double zero.
        for (const char* p = filter; *p || p[1]; ++p) text += *p ? *p : '|';
        return text + "|";
    }

    static bool Answer(const char* kind, char* file, const char* title, int32_t* filterIndex, const char* filter,
                       const char* initialFolder, TQArray<TQString>* extensions)
    {
        ShellDialogScript* s = active();
        if (!s) return false;
        FileCall call;
        call.kind = kind;
        call.title = title ? title : "";
        call.startPath = file ? file : "";
        call.filter = Flatten(filter);
        call.filterIndex = filterIndex ? *filterIndex : 0;
        call.initialFolder = initialFolder ? initialFolder : "";
        if (extensions) {
            for (int32_t i = 0; i < extensions->GetCount(); ++i) {
                const TQString& e = (*extensions)[i];
                call.extensions.push_back(std::string(e.data ? e.data : "", static_cast<size_t>(e.length)));
            }
        }
        s->fileCalls.push_back(call);
        if (s->fileAnswers.empty()) return false;
        const FileAnswer answer = s->fileAnswers.front();
        s->fileAnswers.pop_front();
        if (!answer.accept) return false;
        if (file) {
            memset(file, 0, 260);
            strncpy(file, answer.path.c_str(), 259);
        }
        if (filterIndex && answer.filterIndex > 0) *filterIndex = answer.filterIndex;
        return true;
    }

    static bool OpenFile(char* file, const char* title, int32_t* filterIndex, const char* filter, const char*,
                         const char* initialFolder, HWND)
    {
        return Answer("open", file, title, filterIndex, filter, initialFolder, nullptr);
    }
    static bool SaveFile(char* file, const char* title, int32_t* filterIndex, const char* filter, const char*,
                         const char* initialFolder, HWND, DWORD, TQArray<TQString>* extensions)
    {
        return Answer("save", file, title, filterIndex, filter, initialFolder, extensions);
    }
    static bool OpenImages(char* file, int32_t* filterIndex, const char* filter, const char* initialFolder, HWND)
    {
        ShellDialogScript* s = active();
        if (!Answer("images", nullptr, "画像を開く", filterIndex, filter, initialFolder, nullptr) || !s ||
            s->imagesAnswers.empty()) {
            return false;
        }
        const std::string raw = s->imagesAnswers.front();
        s->imagesAnswers.pop_front();
        for (size_t i = 0; i < raw.size(); ++i) file[i] = raw[i] == '|' ? 0 : raw[i];
        return true;
    }
    static bool ChooseFolder(char* path, HWND, const char*)
    {
        ShellDialogScript* s = active();
        if (!s || s->folderAnswers.empty()) return false;
        strncpy(path, s->folderAnswers.front().c_str(), 259);
        path[259] = 0;
        s->folderAnswers.pop_front();
        return true;
    }
    static BOOL ChooseColor(CHOOSECOLORA* choice)
    {
        ShellDialogScript* s = active();
        if (!s) return FALSE;
        ++s->colorCalls;
        if (s->colorAnswers.empty()) return FALSE;
        const uint32_t rgb = s->colorAnswers.front();
        s->colorAnswers.pop_front();
        choice->rgbResult = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        return TRUE;
    }
    static int32_t RunModal(void* context, TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo* info)
    {
        ShellDialogScript* s = static_cast<ShellDialogScript*>(context);
        ++s->modalRuns;
        if (s->modal) return s->modal(dialog, info);
        return TQ_DIALOG_RESULT_OK;
    }
};

} // namespace tqapptest
