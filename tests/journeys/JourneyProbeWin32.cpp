// The journeys' eyes: a console program run through the same Wine server
// as the program under test, reading window state from outside (it never
// sends input; the journeys type and click with xdotool). One command per
// run; what it found goes to stdout as UTF-8 lines, and the exit code says
// whether it was found (0) or not in time (1); 2 is a usage error.
//
//   windows                          every visible top-level window and the
//                                    frame's documents, one line each
//   wait-window CLASS TITLE MS       a visible, enabled top-level window of
//                                    the class and title ("-" any; a title
//                                    ending in '*' is a prefix):
//                                    "hwnd x y w h" (screen coordinates)
//   wait-gone CLASS TITLE MS         until no such window is visible
//   child HWND CLASS TEXT            a visible descendant: "hwnd x y w h"
//   wait-button TEXT MS              a visible button of the text in any
//                                    visible top-level window: "hwnd x y w h"
//   texts HWND                       the texts of the window and of its
//                                    descendants, one a line
//   documents                        the frame's document windows, the
//                                    active one first: "hwnd x y w h title"
//   wait-documents N MS              until the frame holds N documents
//   wait-documents-or-dialog N MS    the same, or until a modal window of
//                                    the program shows first (the frame
//                                    disabled): exit 3 and its line as in
//                                    windows
//   wait-title HWND TITLE MS         until the window's text is TITLE
//   wait-modified HWND 1|0 MS        until the document's title does (1) or
//                                    does not (0) end in the modified mark
//   canvas HWND                      the document's client area, screen
//                                    coordinates: "x y w h"
//   close-box HWND                   the middle of the window's close button
//                                    (where it answers HTCLOSE): "x y"
//   idle MS                          until the frame's thread waits for
//                                    input with nothing pending
//   processes                        the executables this server runs
//   time-start CLASS EXE [ARG...]    starts EXE and times it until a window
//                                    of the class of that process is shown,
//                                    and on until its thread is idle:
//                                    "milliseconds pid idle-milliseconds"
//                                    (the process keeps running)
//   done-at documents COUNT MS       until the frame holds COUNT documents,
//   done-at file PATH MS             or the file exists, and then until the
//                                    frame's thread is idle: the system time
//                                    then, in seconds since 1970 (to compare
//                                    with the time a script sent input)
//   has-process NAME                 0 when an executable of the name runs
//   has-module EXE DLL               0 when a process of the executable has
//                                    a library of the name loaded
//   count-process NAME               how many executables of the name run
//   stack                            the visible top-level windows from the
//                                    top of the stacking order down:
//                                    "hwnd owner style exstyle [class] "title""
//   status-text PART                 the text of a part of the frame's
//                                    status bar
//   toolbar-button HWND INDEX        the middle of a button of a tool bar
//                                    (the child of class ToolbarWindow32 of
//                                    the window): "x y"
//   clipboard-block                  the program's own block on the
//                                    clipboard: "kind", and for a pixel
//                                    rectangle (kind 1) "1 left top right
//                                    bottom" (canvas pixels, right and
//                                    bottom exclusive)
//   clipboard-sequence               the clipboard's sequence number (it
//                                    grows with every change)
//   state                            in one read: the lines of windows,
//                                    then "canvas x y w h" of the active
//                                    document (as canvas), "toolbar x y w
//                                    h" (the frame's tool bar, screen
//                                    coordinates) and "clipboard N" (the
//                                    sequence number)
//   plugin-name DLL KEY              the name the plug-in library gives the
//                                    operation key (PluginGetName), as the
//                                    program's menus show it: exit 1 when
//                                    the library does not carry the key
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "core/TQPlatform.h"

#include <fcntl.h>
#include <io.h>
#include <commctrl.h>
#include <tlhelp32.h>

namespace {

const wchar_t kFrameClass[] = L"tequo2 class";

std::string Utf8(const std::wstring& text)
{
    if (text.empty()) return std::string();
    const int32_t n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int32_t>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int32_t>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

void Print(const std::string& line)
{
    fwrite(line.data(), 1, line.size(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

std::wstring TextOf(HWND window)
{
    // WM_GETTEXT with a bound, so a hung program cannot hang the probe.
    wchar_t text[1024] = {};
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                             &result)) {
        return std::wstring();
    }
    text[1023] = 0;
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

bool Matches(const std::wstring& value, const wchar_t* pattern)
{
    if (wcscmp(pattern, L"-") == 0) return true;
    const size_t n = wcslen(pattern);
    if (n > 0 && pattern[n - 1] == L'*') return value.compare(0, n - 1, pattern, n - 1) == 0;
    return value == pattern;
}

std::string Rect(HWND window)
{
    RECT r = {};
    GetWindowRect(window, &r);
    char text[96];
    snprintf(text, sizeof(text), "%d %d %d %d", static_cast<int32_t>(r.left), static_cast<int32_t>(r.top),
             static_cast<int32_t>(r.right - r.left), static_cast<int32_t>(r.bottom - r.top));
    return text;
}

std::string Handle(HWND window)
{
    return std::to_string(static_cast<uint64_t>(reinterpret_cast<UINT_PTR>(window)));
}

HWND ParseHandle(const wchar_t* text)
{
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(wcstoull(text, nullptr, 10)));
}

struct Search {
    const wchar_t* className;
    const wchar_t* title;
    bool wantEnabled;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM context)
{
    Search* search = reinterpret_cast<Search*>(context);
    if (!IsWindowVisible(window)) return TRUE;
    if (search->wantEnabled && !IsWindowEnabled(window)) return TRUE;
    if (!Matches(ClassOf(window), search->className)) return TRUE;
    if (!Matches(TextOf(window), search->title)) return TRUE;
    search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> FindTopLevel(const wchar_t* className, const wchar_t* title, bool wantEnabled)
{
    Search search = {className, title, wantEnabled, {}};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM context)
{
    Search* search = reinterpret_cast<Search*>(context);
    if (IsWindowVisible(window) && Matches(ClassOf(window), search->className) &&
        Matches(TextOf(window), search->title)) {
        search->found.push_back(window);
    }
    return TRUE;
}

// Polls every 50 ms until the condition holds or the time is over.
template <typename Condition>
bool WaitFor(Condition condition, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        if (GetTickCount() - start >= milliseconds) return false;
        Sleep(50);
    }
}

HWND Frame()
{
    std::vector<HWND> frames = FindTopLevel(kFrameClass, L"-", false);
    return frames.empty() ? nullptr : frames[0];
}

// The frame's document windows, the active one first.
std::vector<HWND> Documents()
{
    std::vector<HWND> out;
    HWND frame = Frame();
    HWND client = frame ? FindWindowExW(frame, nullptr, L"MDIClient", nullptr) : nullptr;
    if (!client) return out;
    DWORD_PTR active = 0;
    SendMessageTimeoutW(client, WM_MDIGETACTIVE, 0, 0, SMTO_ABORTIFHUNG, 2000, &active);
    if (active) out.push_back(reinterpret_cast<HWND>(active));
    for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child != reinterpret_cast<HWND>(active) && IsWindowVisible(child)) out.push_back(child);
    }
    return out;
}

int32_t Usage()
{
    fprintf(stderr, "journey_probe: unknown command or arguments\n");
    return 2;
}

std::string WindowLine(HWND window)
{
    return Handle(window) + " " + Rect(window) + " [" + Utf8(ClassOf(window)) + "] \"" + Utf8(TextOf(window)) + "\"" +
           (IsWindowEnabled(window) ? "" : " disabled");
}

// A window of the program that takes the input while the frame waits: a
// visible, enabled top-level window of the frame's process while the frame
// is disabled. Null when there is none.
HWND ModalWindow()
{
    HWND frame = Frame();
    if (!frame || IsWindowEnabled(frame)) return nullptr;
    DWORD program = 0;
    GetWindowThreadProcessId(frame, &program);
    for (HWND window : FindTopLevel(L"-", L"-", true)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (window != frame && owner == program) return window;
    }
    return nullptr;
}

int32_t ListWindows()
{
    for (HWND window : FindTopLevel(L"-", L"-", false)) Print(WindowLine(window));
    for (HWND document : Documents()) {
        Print("  document " + Handle(document) + " " + Rect(document) + " \"" + Utf8(TextOf(document)) + "\"");
    }
    return 0;
}

// The visible top-level windows from the top of the stacking order down,
// each with its owner and styles: "hwnd owner style exstyle [class] "title"".
int32_t ListStack()
{
    for (HWND window : FindTopLevel(L"-", L"-", false)) {
        char styles[64];
        snprintf(styles, sizeof(styles), " %08x %08x ", static_cast<uint32_t>(GetWindowLongW(window, GWL_STYLE)),
                 static_cast<uint32_t>(GetWindowLongW(window, GWL_EXSTYLE)));
        Print(Handle(window) + " " + Handle(GetWindow(window, GW_OWNER)) + styles + "[" + Utf8(ClassOf(window)) +
              "] \"" + Utf8(TextOf(window)) + "\"");
    }
    return 0;
}

// The tool bar's item rectangle is read through a buffer in the program's
// own memory (the message answers into the caller's address space).
int32_t ToolBarButton(HWND window, int32_t index)
{
    HWND bar = FindWindowExW(window, nullptr, L"ToolbarWindow32", nullptr);
    if (!bar) return 1;
    DWORD pid = 0;
    GetWindowThreadProcessId(bar, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return 1;
    void* remote = VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE);
    RECT item = {};
    DWORD_PTR answered = 0;
    SIZE_T read = 0;
    const bool found = remote &&
                       SendMessageTimeoutW(bar, TB_GETITEMRECT, static_cast<WPARAM>(index),
                                           reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 2000, &answered) &&
                       answered && ReadProcessMemory(process, remote, &item, sizeof(item), &read) &&
                       read == sizeof(item);
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    if (!found) return 1;
    POINT middle = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(bar, &middle);
    Print(std::to_string(middle.x) + " " + std::to_string(middle.y));
    return 0;
}

int32_t StatusText(int32_t part)
{
    HWND frame = Frame();
    HWND bar = frame ? FindWindowExW(frame, nullptr, L"msctls_statusbar32", nullptr) : nullptr;
    if (!bar) return 1;
    DWORD pid = 0;
    GetWindowThreadProcessId(bar, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return 1;
    wchar_t text[512] = {};
    void* remote = VirtualAllocEx(process, nullptr, sizeof(text), MEM_COMMIT, PAGE_READWRITE);
    DWORD_PTR answered = 0;
    SIZE_T read = 0;
    const bool found = remote &&
                       SendMessageTimeoutW(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0, SMTO_ABORTIFHUNG,
                                           2000, &answered) &&
                       LOWORD(answered) < 511 &&
                       SendMessageTimeoutW(bar, SB_GETTEXTW, static_cast<WPARAM>(part),
                                           reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 2000, &answered) &&
                       ReadProcessMemory(process, remote, text, sizeof(text), &read);
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    if (!found) return 1;
    text[511] = 0;
    Print(Utf8(text));
    return 0;
}

int32_t WaitWindow(const wchar_t* className, const wchar_t* title, DWORD milliseconds)
{
    HWND found = nullptr;
    if (!WaitFor(
            [&] {
                std::vector<HWND> windows = FindTopLevel(className, title, true);
                found = windows.empty() ? nullptr : windows[0];
                return found != nullptr;
            },
            milliseconds)) {
        return 1;
    }
    Print(Handle(found) + " " + Rect(found));
    return 0;
}

int32_t WaitGone(const wchar_t* className, const wchar_t* title, DWORD milliseconds)
{
    return WaitFor([&] { return FindTopLevel(className, title, false).empty(); }, milliseconds) ? 0 : 1;
}

int32_t Child(HWND parent, const wchar_t* className, const wchar_t* text)
{
    if (!IsWindow(parent)) return 1;
    Search search = {className, text, false, {}};
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&search));
    if (search.found.empty()) return 1;
    Print(Handle(search.found[0]) + " " + Rect(search.found[0]));
    return 0;
}

int32_t WaitButton(const wchar_t* text, DWORD milliseconds)
{
    HWND found = nullptr;
    if (!WaitFor(
            [&] {
                for (HWND window : FindTopLevel(L"-", L"-", true)) {
                    Search search = {L"Button", text, false, {}};
                    EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&search));
                    if (!search.found.empty()) {
                        found = search.found[0];
                        return true;
                    }
                }
                return false;
            },
            milliseconds)) {
        return 1;
    }
    Print(Handle(found) + " " + Rect(found));
    return 0;
}

BOOL CALLBACK PrintText(HWND window, LPARAM)
{
    // An icon or bitmap control's text is its resource ordinal (0xFFFF and
    // the id), not something a user reads.
    const std::wstring text = TextOf(window);
    if (!text.empty() && text[0] != 0xFFFF) Print(Utf8(text));
    return TRUE;
}

int32_t Texts(HWND window)
{
    if (!IsWindow(window)) return 1;
    PrintText(window, 0);
    EnumChildWindows(window, PrintText, 0);
    return 0;
}

int32_t ListDocuments()
{
    for (HWND document : Documents()) Print(Handle(document) + " " + Rect(document) + " " + Utf8(TextOf(document)));
    return 0;
}

int32_t WaitDocuments(int32_t count, DWORD milliseconds)
{
    return WaitFor([&] { return static_cast<int32_t>(Documents().size()) == count; }, milliseconds) ? 0 : 1;
}

int32_t WaitDocumentsOrDialog(int32_t count, DWORD milliseconds)
{
    HWND modal = nullptr;
    if (!WaitFor(
            [&] {
                modal = ModalWindow();
                return modal != nullptr || static_cast<int32_t>(Documents().size()) == count;
            },
            milliseconds)) {
        return 1;
    }
    if (!modal) {
        Print("documents " + std::to_string(count));
        return 0;
    }
    Print(WindowLine(modal));
    return 3;
}

int32_t WaitTitle(HWND window, const wchar_t* title, DWORD milliseconds)
{
    return WaitFor([&] { return IsWindow(window) && Matches(TextOf(window), title); }, milliseconds) ? 0 : 1;
}

int32_t WaitModified(HWND document, bool modified, DWORD milliseconds)
{
    return WaitFor(
               [&] {
                   if (!IsWindow(document)) return false;
                   const std::wstring title = TextOf(document);
                   return !title.empty() && (title.back() == L'*') == modified;
               },
               milliseconds)
               ? 0
               : 1;
}

int32_t Canvas(HWND document)
{
    if (!IsWindow(document)) return 1;
    RECT client = {};
    GetClientRect(document, &client);
    POINT origin = {0, 0};
    ClientToScreen(document, &origin);
    char text[96];
    snprintf(text, sizeof(text), "%d %d %d %d", static_cast<int32_t>(origin.x), static_cast<int32_t>(origin.y),
             static_cast<int32_t>(client.right), static_cast<int32_t>(client.bottom));
    Print(text);
    return 0;
}

// The window's own hit test finds the button, whatever the frame metrics
// and the theme: the middle of the points that answer HTCLOSE in the top
// rows of its rectangle (every other point: the buttons are over 10
// pixels wide).
int32_t CloseBox(HWND window)
{
    if (!IsWindow(window)) return 1;
    RECT r = {};
    GetWindowRect(window, &r);
    int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
    for (int32_t y = r.top; y < r.top + 48 && y < r.bottom; y += 2) {
        for (int32_t x = r.right - 1; x >= r.right - 96 && x >= r.left; x -= 2) {
            DWORD_PTR hit = 0;
            const LPARAM point = MAKELPARAM(static_cast<int16_t>(x), static_cast<int16_t>(y));
            if (!SendMessageTimeoutW(window, WM_NCHITTEST, 0, point, SMTO_ABORTIFHUNG, 2000, &hit)) return 1;
            if (hit != HTCLOSE) continue;
            if (x < left) left = x;
            if (x > right) right = x;
            if (y < top) top = y;
            if (y > bottom) bottom = y;
        }
    }
    if (left > right) return 1;
    char text[48];
    snprintf(text, sizeof(text), "%d %d", (left + right) / 2, (top + bottom) / 2);
    Print(text);
    return 0;
}

int32_t ClipboardBlock()
{
    const UINT format = RegisterClipboardFormatW(L"tequo2 clipboard data");
    if (!format || !OpenClipboard(nullptr)) return 1;
    int32_t code = 1;
    HANDLE data = GetClipboardData(format);
    const void* block = data ? GlobalLock(data) : nullptr;
    if (block) {
        const SIZE_T size = GlobalSize(data);
        int32_t head[6] = {};
        if (size >= 8) {
            memcpy(head, block, size >= sizeof(head) ? sizeof(head) : 8);
            char line[96];
            if (head[0] == 1 && size >= sizeof(head)) {
                snprintf(line, sizeof(line), "1 %d %d %d %d", head[2], head[3], head[4], head[5]);
            } else {
                snprintf(line, sizeof(line), "%d", head[0]);
            }
            Print(line);
            code = 0;
        }
        GlobalUnlock(data);
    }
    CloseClipboard();
    return code;
}

int32_t Idle(DWORD milliseconds)
{
    HWND frame = Frame();
    if (!frame) return 1;
    DWORD processId = 0;
    GetWindowThreadProcessId(frame, &processId);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (!process) return 1;
    // A round trip through the thread's queue first, then the wait for its
    // idle state: input that X delivered before this call is taken by then.
    DWORD_PTR result = 0;
    const bool answered =
        SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, milliseconds, &result) != 0;
    const DWORD waited = WaitForInputIdle(process, milliseconds);
    CloseHandle(process);
    return answered && waited == 0 ? 0 : 1;
}

std::vector<std::wstring> ProcessNames()
{
    std::vector<std::wstring> names;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return names;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        names.push_back(entry.szExeFile);
    }
    CloseHandle(snapshot);
    return names;
}

int32_t ListProcesses()
{
    for (const std::wstring& name : ProcessNames()) Print(Utf8(name));
    return 0;
}

int32_t HasProcess(const wchar_t* name)
{
    for (const std::wstring& running : ProcessNames()) {
        if (_wcsicmp(running.c_str(), name) == 0) return 0;
    }
    return 1;
}

int32_t HasModule(const wchar_t* exe, const wchar_t* dll)
{
    HANDLE processes = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (processes == INVALID_HANDLE_VALUE) return 1;
    std::vector<DWORD> ids;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(processes, &entry); more; more = Process32NextW(processes, &entry)) {
        if (_wcsicmp(entry.szExeFile, exe) == 0) ids.push_back(entry.th32ProcessID);
    }
    CloseHandle(processes);
    for (DWORD id : ids) {
        HANDLE modules = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, id);
        if (modules == INVALID_HANDLE_VALUE) continue;
        MODULEENTRY32W module = {};
        module.dwSize = sizeof(module);
        bool found = false;
        for (BOOL more = Module32FirstW(modules, &module); more && !found; more = Module32NextW(modules, &module)) {
            found = _wcsicmp(module.szModule, dll) == 0;
        }
        CloseHandle(modules);
        if (found) return 0;
    }
    return 1;
}

int32_t CountProcess(const wchar_t* name)
{
    int32_t count = 0;
    for (const std::wstring& running : ProcessNames()) {
        if (_wcsicmp(running.c_str(), name) == 0) ++count;
    }
    Print(std::to_string(count));
    return 0;
}

// The time from just before the process is created to its first visible
// top-level window of the class, polled every millisecond.
struct ProcessWindowSearch {
    DWORD processId;
    const wchar_t* className;
    bool found;
    HWND window;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM context)
{
    ProcessWindowSearch* search = reinterpret_cast<ProcessWindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && IsWindowVisible(window) && ClassOf(window) == search->className) {
        search->found = true;
        search->window = window;
        return FALSE;
    }
    return TRUE;
}

// A round trip through the frame thread's queue (it answers only once it has
// finished what it was doing), then the wait for its idle state.
bool WaitIdle(HWND window, HANDLE process, DWORD milliseconds)
{
    DWORD_PTR result = 0;
    const bool answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, 0, milliseconds, &result) != 0;
    return answered && WaitForInputIdle(process, milliseconds) == 0;
}

// The frame's visible document windows, counted without a message to the
// program (which may be busy).
int32_t DocumentCount()
{
    HWND frame = Frame();
    HWND client = frame ? FindWindowExW(frame, nullptr, L"MDIClient", nullptr) : nullptr;
    int32_t count = 0;
    if (!client) return -1;
    for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child)) ++count;
    }
    return count;
}

int32_t DoneAt(const std::wstring& what, const wchar_t* value, DWORD milliseconds)
{
    const bool documents = what == L"documents";
    if (!documents && what != L"file") return Usage();
    const int32_t count = _wtoi(value);
    const DWORD began = GetTickCount();
    for (;;) {
        const bool done = documents ? DocumentCount() == count : GetFileAttributesW(value) != INVALID_FILE_ATTRIBUTES;
        if (done) break;
        if (GetTickCount() - began > milliseconds) return 1;
        Sleep(1);
    }
    HWND frame = Frame();
    DWORD processId = 0;
    GetWindowThreadProcessId(frame, &processId);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (!process) return 1;
    const bool idle = WaitIdle(frame, process, milliseconds);
    CloseHandle(process);
    if (!idle) return 1;
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // 100 ns ticks since 1601; 11644473600 s lie between 1601 and 1970.
    char text[48];
    snprintf(text, sizeof(text), "%.4f", static_cast<double>(ticks) / 1e7 - 11644473600.0);
    Print(text);
    return 0;
}

int32_t TimeStart(const wchar_t* className, int32_t argc, wchar_t** argv, int32_t first)
{
    std::wstring line;
    for (int32_t i = first; i < argc; ++i) {
        if (!line.empty()) line += L' ';
        line += L'"';
        line += argv[i];
        line += L'"';
    }
    LARGE_INTEGER frequency = {}, start = {}, now = {};
    QueryPerformanceFrequency(&frequency);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        fprintf(stderr, "journey_probe: the process did not start\n");
        return 1;
    }
    ProcessWindowSearch search = {process.dwProcessId, className, false, nullptr};
    const DWORD began = GetTickCount();
    for (;;) {
        EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) break;
        if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0 || GetTickCount() - began > 120000) {
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
            return 1;
        }
    }
    QueryPerformanceCounter(&now);
    const double ms = 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
                      static_cast<double>(frequency.QuadPart);
    const bool idle = WaitIdle(search.window, process.hProcess, 60000);
    QueryPerformanceCounter(&now);
    const double idleMs = idle ? 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
                                     static_cast<double>(frequency.QuadPart)
                               : -1.0;
    char text[80];
    snprintf(text, sizeof(text), "%.1f %u %.1f", ms, static_cast<uint32_t>(process.dwProcessId), idleMs);
    Print(text);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return 0;
}

// The library is loaded into the probe only to ask it the name: the
// program's own plug-ins, from the journey's copy of its plug-in folder.
int32_t PluginName(const wchar_t* library, const wchar_t* key)
{
    HMODULE module = LoadLibraryW(library);
    if (!module) {
        fprintf(stderr, "journey_probe: the library did not load\n");
        return 1;
    }
    typedef const char*(__cdecl * GetName)(const char*);
    GetName getName = reinterpret_cast<GetName>(reinterpret_cast<void*>(GetProcAddress(module, "PluginGetName")));
    const std::string narrowKey = Utf8(key);
    const char* name = getName ? getName(narrowKey.c_str()) : nullptr;
    int32_t result = 1;
    if (name) {
        // The libraries answer in the program's code page (Shift-JIS).
        wchar_t wide[128] = {};
        if (MultiByteToWideChar(932, 0, name, -1, wide, 128) > 0) {
            Print(Utf8(wide));
            result = 0;
        }
    }
    FreeLibrary(module);
    return result;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Plain LF lines for the shell that reads them.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 2) return Usage();
    const std::wstring command = argv[1];
    auto ms = [&](int32_t index) { return static_cast<DWORD>(wcstoul(argv[index], nullptr, 10)); };
    if (command == L"windows" && argc == 2) return ListWindows();
    if (command == L"stack" && argc == 2) return ListStack();
    if (command == L"status-text" && argc == 3) return StatusText(_wtoi(argv[2]));
    if (command == L"toolbar-button" && argc == 4) return ToolBarButton(ParseHandle(argv[2]), _wtoi(argv[3]));
    if (command == L"wait-window" && argc == 5) return WaitWindow(argv[2], argv[3], ms(4));
    if (command == L"wait-gone" && argc == 5) return WaitGone(argv[2], argv[3], ms(4));
    if (command == L"child" && argc == 5) return Child(ParseHandle(argv[2]), argv[3], argv[4]);
    if (command == L"wait-button" && argc == 4) return WaitButton(argv[2], ms(3));
    if (command == L"texts" && argc == 3) return Texts(ParseHandle(argv[2]));
    if (command == L"documents" && argc == 2) return ListDocuments();
    if (command == L"wait-documents" && argc == 4) return WaitDocuments(_wtoi(argv[2]), ms(3));
    if (command == L"wait-documents-or-dialog" && argc == 4) return WaitDocumentsOrDialog(_wtoi(argv[2]), ms(3));
    if (command == L"count-process" && argc == 3) return CountProcess(argv[2]);
    if (command == L"wait-title" && argc == 5) return WaitTitle(ParseHandle(argv[2]), argv[3], ms(4));
    if (command == L"wait-modified" && argc == 5) return WaitModified(ParseHandle(argv[2]), argv[3][0] == L'1', ms(4));
    if (command == L"canvas" && argc == 3) return Canvas(ParseHandle(argv[2]));
    if (command == L"close-box" && argc == 3) return CloseBox(ParseHandle(argv[2]));
    if (command == L"idle" && argc == 3) return Idle(ms(2));
    if (command == L"clipboard-block" && argc == 2) return ClipboardBlock();
    if (command == L"state" && argc == 2) {
        ListWindows();
        const std::vector<HWND> documents = Documents();
        if (!documents.empty()) {
            fputs("canvas ", stdout);
            Canvas(documents[0]);
        }
        HWND frame = Frame();
        HWND bar = frame ? FindWindowExW(frame, nullptr, L"ToolbarWindow32", nullptr) : nullptr;
        if (bar) Print("toolbar " + Rect(bar));
        Print("clipboard " + std::to_string(static_cast<uint32_t>(GetClipboardSequenceNumber())));
        return 0;
    }
    if (command == L"clipboard-sequence" && argc == 2) {
        Print(std::to_string(static_cast<uint32_t>(GetClipboardSequenceNumber())));
        return 0;
    }
    if (command == L"processes" && argc == 2) return ListProcesses();
    if (command == L"has-process" && argc == 3) return HasProcess(argv[2]);
    if (command == L"has-module" && argc == 4) return HasModule(argv[2], argv[3]);
    if (command == L"done-at" && argc == 5) return DoneAt(argv[2], argv[3], ms(4));
    if (command == L"plugin-name" && argc == 4) return PluginName(argv[2], argv[3]);
    if (command == L"time-start" && argc >= 4) return TimeStart(argv[2], argc, argv, 3);
    return Usage();
}
