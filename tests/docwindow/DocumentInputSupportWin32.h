// Support of the input, object, memory and brush-outline tests of the
// document window: a shell that records what the document shows and asks
// (on top of the fixture's FakeShell), a tool sink that records the tool
// calls of the input handlers as a message table and plays the tools'
// drag state, a canvas of plain buffers for windowless documents, and a
// scratch folder for work files.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "DocumentFixtureWin32.h"
#include "core/io/TQWin32File.h"
#include "tests/win32/TQWin32MessageSequence.h"

namespace docwindowtest {

using tqwin32test::ExpectedMessage;
using tqwin32test::MessageLog;
using tqwin32test::kCall;
using tqwin32test::kLParam;
using tqwin32test::kWParam;

// Tool calls recorded as messages: wParam the drag kind (Begin), lParam the
// tool (Begin; -1 the bar's current one) or 0.
enum : UINT {
    kBeginTool = WM_APP + 0x900,
    kBeginDoubleClick,  // a BeginTool with the double-click flag
    kDragTool,
    kEndTool,
    kCancelTool,
};

class InputShell : public FakeShell {
public:
    DocumentWindow* GetActiveDocument() override { return activeDocument; }
    bool IsDocumentWindow(HWND window) override
    {
        for (HWND w : documentWindows) {
            if (w == window) return true;
        }
        return false;
    }
    void ShowPointerStatus(const VMPoint* point, const TQColor64* pixel) override
    {
        PointerRecord r;
        r.hasPoint = point != nullptr;
        if (point) r.point = *point;
        r.hasPixel = pixel != nullptr;
        if (pixel) r.pixel = *pixel;
        pointer.push_back(r);
    }
    void ShowStatusText(int32_t part, const char* text) override
    {
        statusTexts.push_back(std::make_pair(part, std::string(text ? text : "")));
    }
    void SetActiveColor(uint32_t argb) override { pickedColors.push_back(argb); }
    int32_t GetBrushSize() override { return brushSize; }
    BrushTip* GetBrush(BrushObject& out) override
    {
        if (brushWindow) out.size = brushObjectSize;
        return brushWindow ? reinterpret_cast<BrushTip*>(this) : nullptr;
    }
    void SetCurrentTool(int32_t newTool, bool force) override
    {
        toolsSet.push_back(std::make_pair(newTool, force));
        tool = newTool;
    }
    bool FreeMemory(DocumentWindow* requester, bool includeRequester) override
    {
        FakeShell::FreeMemory(requester, includeRequester);
        freeThreads.push_back(GetCurrentThreadId());
        return freeMemoryAnswer;
    }
    bool QuerySaveDocument(DocumentWindow* document) override
    {
        questionWhileModified.push_back(document->modified);
        return FakeShell::QuerySaveDocument(document);
    }

    struct PointerRecord {
        bool hasPoint = false;
        VMPoint point;
        bool hasPixel = false;
        TQColor64 pixel = TQColor64{0, 0, 0, 0};
    };

    DocumentWindow* activeDocument = nullptr;
    std::vector<HWND> documentWindows;
    std::vector<PointerRecord> pointer;
    std::vector<std::pair<int32_t, std::string>> statusTexts;
    std::vector<uint32_t> pickedColors;
    std::vector<std::pair<int32_t, bool>> toolsSet;
    std::vector<uint32_t> freeThreads;
    std::vector<bool> questionWhileModified;
    int32_t brushSize = 0;
    bool brushWindow = false;
    float brushObjectSize = 16.0f;
    bool freeMemoryAnswer = false;
};

// Records the input handlers' tool calls and keeps the drag state as the
// tool dispatch would (Begin starts a drag of the given kind, End and
// Cancel end it).
class RecordingToolSink : public DocumentWindow::ToolInputSink {
public:
    void BeginTool(DocumentWindow& document, TabletStatus& event, int32_t dragKind, int32_t tool,
                   bool doubleClick) override
    {
        log.Add(doubleClick ? kBeginDoubleClick : kBeginTool, kCall, static_cast<WPARAM>(dragKind),
                static_cast<LPARAM>(tool));
        events.push_back(event);
        if (startsDrag) {
            document.toolInProgress = tool < 0 ? document.shell->GetCurrentTool() : tool;
            document.dragKind = dragKind;
        }
    }
    void DragTool(DocumentWindow&, TabletStatus& event) override
    {
        log.Add(kDragTool, kCall, 0, 0);
        events.push_back(event);
    }
    void EndTool(DocumentWindow& document, TabletStatus& event) override
    {
        log.Add(kEndTool, kCall, 0, 0);
        events.push_back(event);
        document.toolInProgress = kToolIdle;
        document.dragKind = kDragNone;
    }
    void CancelTool(DocumentWindow& document, TabletStatus& event) override
    {
        log.Add(kCancelTool, kCall, 0, 0);
        events.push_back(event);
        document.toolInProgress = kToolIdle;
        document.dragKind = kDragNone;
    }

    MessageLog log;
    std::vector<TabletStatus> events;
    bool startsDrag = true;
};

// A canvas of plain buffers for a windowless document: what the input
// handlers, the eyedropper and the read-outs look at, without the canvas
// bundle. Detach before the document goes.
class PlainCanvas {
public:
    PlainCanvas() {}
    ~PlainCanvas() { Detach(); }

    void Attach(DocumentWindow& d, int32_t w, int32_t h)
    {
        document = &d;
        composite.assign(static_cast<size_t>(w) * h, TQColor64{0, 0, 0, 0});
        work.assign(static_cast<size_t>(w) * h, TQColor64{0, 0, 0, 0});
        d.width = w;
        d.height = h;
        d.compositeBuffer = composite.data();
        d.workBuffer = work.data();
    }
    void Detach()
    {
        if (!document) return;
        document->compositeBuffer = nullptr;
        document->workBuffer = nullptr;
        document = nullptr;
    }
    TQColor64& At(int32_t x, int32_t y) { return composite[static_cast<size_t>(y) * document->width + x]; }

    DocumentWindow* document = nullptr;
    std::vector<TQColor64> composite;
    std::vector<TQColor64> work;
};

// A fresh folder below the system's temporary folder, removed with
// everything in it at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* name)
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        path = std::string(temp) + "tq_docwindow_" + name + "_" + std::to_string(GetCurrentProcessId());
        Remove(path);
        CreateDirectoryA(path.c_str(), nullptr);
    }
    ~ScratchFolder() { Remove(path); }

    static void Remove(const std::string& folder)
    {
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = found.cFileName;
                if (name == "." || name == "..") continue;
                const std::string full = folder + "\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    Remove(full);
                } else {
                    DeleteFileA(full.c_str());
                }
            } while (FindNextFileA(find, &found));
            FindClose(find);
        }
        RemoveDirectoryA(folder.c_str());
    }
    static bool IsFolder(const std::string& p)
    {
        const DWORD a = GetFileAttributesA(p.c_str());
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
    }

    std::string path;
};

inline std::string Text(const TQString& s)
{
    return s.data ? std::string(s.data, static_cast<size_t>(s.length)) : std::string();
}

} // namespace docwindowtest
