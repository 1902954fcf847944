// Tests of the MDI frame: menus switched by the documents' activation,
// document creation (maximized like the active one, client sizes), the
// Window menu, closing all documents, command routing, hit-testing and the
// frame's message loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TQWin32FrameTestResources.h"
#include "TQWin32MessageSequence.h"
#include "TQWin32TestSupport.h"
#include "core/TQLog.h"
#include "win32/TQWin32MDIWindow.h"

using namespace tqwin32test;

namespace {

// Framework calls recorded as messages.
enum : UINT {
    // These values start at WM_APP + 0x700, inside the range Windows leaves to applications, so
    // they cannot be mistaken for WM_DESTROY, which goes into the same log. The names after it
    // count up by one.
    kMenuChange = WM_APP + 0x700,  // wParam: document active
    kActivateApp,                  // wParam: active, lParam: document id
    kActivate,                     // wParam: active, lParam: document id
    kQueryDestroy,                 // lParam: document id
    kDocumentCommand,              // wParam: command id, lParam: document id
};

// A document that records its activation, its destruction and its
// commands, and may refuse to close. It belongs to its window.
class ProbeDocument : public TQWin32Window {
public:
    // The id is written to lParam of each entry this document logs, which is how the expected
    // sequences tell documents apart. A deletedFlag, if given, is written by the destructor and so
    // has to live longer than the document.
    ProbeDocument(MessageLog* messageLog, int32_t documentId, bool* deletedFlag = nullptr)
        : TQWin32Window(Instance()), log(messageLog), id(documentId), deleted(deletedFlag)
    {
    }
    ~ProbeDocument() override
    {
        if (deleted) *deleted = true;
    }

    void OnDocumentActivateApp(bool activeNow, HWND, bool) override
    {
        // Tests that are about closing or commands switch recordActivation off, so that activation
        // changes on the way do not have to appear in their expected sequences.
        if (recordActivation) log->Add(kActivateApp, kCall, activeNow, id);
    }
    void OnDocumentActivate(bool activeNow, HWND, bool) override
    {
        if (recordActivation) log->Add(kActivate, kCall, activeNow, id);
    }
    bool QueryDestroy() override
    {
        // The question is logged before it is answered, so a refusal leaves an entry too. A
        // refused close therefore shows as kQueryDestroy with no WM_DESTROY of the same id after
        // it.
        log->Add(kQueryDestroy, kCall, 0, id);
        return !refuse;
    }
    int32_t OnDestroy(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        // Logged as kSent, since this stems from a real window message, while the framework's own
        // calls are logged as kCall. The entry is added before the base class does its part of the
        // destruction.
        log->Add(WM_DESTROY, kSent, 0, id);
        return TQWin32Window::OnDestroy(hwnd, wParam, lParam);
    }
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM) override
    {
        // LOWORD keeps the command id and drops the notification code in the high word. The return
        // value follows the framework's convention, 0 for handled and 1 for not handled, and the
        // frame's OnCommand passes on the 1 when the document refuses.
        log->Add(kDocumentCommand, kCall, LOWORD(wParam), id);
        commandHandle = hwnd;
        return handlesCommands ? 0 : 1;
    }

    // Points to the log of the frame that made the document and is not owned. Documents write to
    // it while they are being destroyed, so the log has to outlive them.
    MessageLog* log;
    int32_t id;
    bool* deleted;
    bool refuse = false;
    bool recordActivation = true;
    bool handlesCommands = false;
    HWND commandHandle = nullptr;
};

// A frame that logs its menu changes into the same log its documents use, so one sequence shows
// how frame and document calls interleave. Its destructor also does the cleaning up that the
// message loop does in a real run, so a test may end at any point, even with the frame never
// created.
class ProbeFrame : public TQWin32MDIWindow {
public:
    ProbeFrame() : TQWin32MDIWindow(Instance()) {}
    ~ProbeFrame() override
    {
        // Documents first: Wine logs an exception when an MDI frame goes
        // with its children.
        for (ProbeDocument* document : documents) document->refuse = false;
        // The control stays null when creation failed, as in the PreCreate rows, and then there is
        // no MDI client whose documents could be closed.
        if (control) CloseAllDocuments();
        // The window may already be gone, as after the quit command. Looking the object up by its
        // handle also guards against a handle that Windows has since given to another window.
        if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
        // The loop that would destroy the menus does not run in a test.
        if (frameMenu && IsMenu(frameMenu)) DestroyMenu(frameMenu);
        // DestroyWindow takes the menu attached to the window with it, so one of the two menus can
        // be gone by now. IsMenu keeps it from being destroyed twice, and the null check covers a
        // frame whose loop has already cleared the fields.
        if (documentMenu && IsMenu(documentMenu)) DestroyMenu(documentMenu);
        // Closing the frame leaves a WM_QUIT in the thread's queue. Left there, it would end the
        // message loop of a later frame at once, for instance in the next row of the loop test.
        DrainQuit();
        // The global must not go on pointing to a frame that no longer exists. It is left alone
        // when it refers to another window.
        if (TQWin32MainWindow == this) TQWin32MainWindow = nullptr;
    }

    void OnMenuChange(bool documentActive) override
    {
        log.Add(kMenuChange, kCall, documentActive, 0);
        TQWin32MDIWindow::OnMenuChange(documentActive);
    }

    // New documents of the frame's own command (32773) are probes too.
    TQWin32MDIDocumentCreateInfo* NewDocumentInfo() override
    {
        // The info is allocated with new because CreateDocument takes it over together with the
        // window object in it; the tests do not delete either after the call, whether it succeeds
        // or fails.
        TQWin32MDIDocumentCreateInfo* info = new TQWin32MDIDocumentCreateInfo();
        info->window = NewProbe();
        info->title.Assign(L"新規");
        return info;
    }

    ProbeDocument* NewProbe()
    {
        // Ids count up from 1 within each frame, so the first document opened has id 1 and the
        // second id 2. The expected sequences rely on this numbering.
        ProbeDocument* document = new ProbeDocument(&log, nextId++);
        documents.push_back(document);
        return document;
    }

    // A document of the given client size and styles.
    ProbeDocument* Open(int32_t x = CW_USEDEFAULT, int32_t y = CW_USEDEFAULT, int32_t width = CW_USEDEFAULT,
                        int32_t height = CW_USEDEFAULT, uint32_t style = 0)
    {
        // Fields left at CW_USEDEFAULT are passed to the frame as they are. The info belongs to
        // CreateDocument after the call and must not be touched again here.
        TQWin32MDIDocumentCreateInfo* info = new TQWin32MDIDocumentCreateInfo();
        ProbeDocument* document = NewProbe();
        info->window = document;
        info->title.Assign(L"文書");
        info->x = x;
        info->y = y;
        info->width = width;
        info->height = height;
        info->style = style;
        // CreateDocument answers the window object it was given, which is the probe made above, so
        // the downcast holds. A null answer stays null and reaches the test's ASSERT_NE.
        return static_cast<ProbeDocument*>(CreateDocument(info));
    }

    MessageLog log;
    std::vector<ProbeDocument*> documents;
    int32_t nextId = 1;
};

// Each test passes a class name of its own, from which the frame derives the class of its
// documents by adding _MDIChild. A negative windowMenuPosition is counted from the end of the
// document menu.
TQWin32MDIWindowCreateInfo MakeFrameInfo(const WCHAR* className, int32_t documentMenu = IDM_TEST_DOCUMENT,
                                         int32_t windowMenuPosition = -1)
{
    TQWin32MDIWindowCreateInfo info;
    info.className.Assign(className);
    info.title.Assign(L"MDIフレーム");
    info.frameMenuResource = MAKEINTRESOURCEA(IDM_TEST_FRAME);
    info.documentMenuResource = MAKEINTRESOURCEA(documentMenu);
    info.windowMenuPosition = windowMenuPosition;
    // The rectangle holds edges, not sizes: 700 - 60 by 540 - 60 makes a frame of 640 by 480.
    info.rect = RECT{60, 60, 700, 540};
    info.showCommand = SW_SHOW;
    return info;
}

// Records every WM_MDICREATE sent to an MDI client of this thread: the
// position, size and styles the frame asked for.
struct MDICreateRecord {
    int32_t x, y, cx, cy;
    uint32_t style;
};
// A hook procedure gets no context argument, so it finds the list through this pointer. It is set
// while an MDICreateWatch lives, and only one may live at a time: a second would take the pointer
// over and null it when it goes.
std::vector<MDICreateRecord>* createRecords = nullptr;

// A WH_CALLWNDPROC hook runs before the window procedure sees the message, so the record shows
// what the frame asked for and not what the MDI client made of it.
LRESULT CALLBACK RecordMDICreate(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call && call->message == WM_MDICREATE && createRecords) {
        // There are two steps to the data: the hook's lParam leads to the message, and the
        // message's own lParam to the create structure. That structure belongs to the sender, so
        // its values are copied and the pointer is not kept.
        const MDICREATESTRUCTW* create = reinterpret_cast<const MDICREATESTRUCTW*>(call->lParam);
        createRecords->push_back(MDICreateRecord{create->x, create->y, create->cx, create->cy,
                                                 static_cast<uint32_t>(create->style)});
    }
    // The hook only listens. The call is passed on in every case, so that other hooks of the
    // thread still see it; the first argument is ignored by Windows and may be null.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Records for as long as it lives. A test places it after the frame is created and reads the
// records in the order in which the documents were asked for.
class MDICreateWatch {
public:
    MDICreateWatch()
    {
        createRecords = &records;
        // The hook is limited to the current thread, which is why no module handle is needed. The
        // list is set before the hook goes in, and the destructor removes the hook before it
        // clears the pointer.
        hook_ = SetWindowsHookExW(WH_CALLWNDPROC, RecordMDICreate, nullptr, GetCurrentThreadId());
    }
    ~MDICreateWatch()
    {
        UnhookWindowsHookEx(hook_);
        createRecords = nullptr;
    }
    std::vector<MDICreateRecord> records;

private:
    HHOOK hook_;
};

void CollectLog(const char* message, void* context)
{
    // The text is copied into a std::string, so the message need not outlive the call. The context
    // must be the vector given to SetLogObserver.
    static_cast<std::vector<std::string>*>(context)->push_back(message);
}

// Keeps the tests apart from each other: the thread's message queue and the main window pointer
// are shared by all of them, so a WM_QUIT or a pointer left by one would change the next.
class MDIWindowTest : public ::testing::Test {
protected:
    void SetUp() override { DrainQuit(); }
    void TearDown() override
    {
        TQWin32MainWindow = nullptr;
        DrainQuit();
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------

TEST_F(MDIWindowTest, FrameMakesItsClientAndDocumentClass)
{
    ProbeFrame frame;
    TQWin32MDIWindowCreateInfo info = MakeFrameInfo(L"TQTestMDIClasses");
    ASSERT_TRUE(frame.CreateAndShow(&info));
    ASSERT_NE(nullptr, frame.control);
    WCHAR name[64] = {};
    GetClassNameW(frame.control, name, 64);
    // The comparison ignores case, because window class names are case-insensitive and the system
    // may report the name in another spelling than the one used to create the window.
    EXPECT_EQ(0, _wcsicmp(L"MDICLIENT", name)) << "the system's MDI client";
    EXPECT_EQ(frame.handle, GetParent(frame.control));
    EXPECT_EQ(frame.frameMenu, GetMenu(frame.handle)) << "no document: the frame menu";
    EXPECT_EQ(frame.frameWindowMenu, GetSubMenu(frame.frameMenu, 0));
    // Without WS_CLIPCHILDREN the frame would paint over its MDI client whenever it draws its own
    // background.
    EXPECT_TRUE(GetWindowLongW(frame.handle, GWL_STYLE) & WS_CLIPCHILDREN);
    EXPECT_STREQ(L"TQTestMDIClasses_MDIChild", frame.documentClassName.GetData());
    WNDCLASSEXW documentClass = {};
    // GetClassInfoExW needs the structure's size filled in beforehand.
    documentClass.cbSize = sizeof(documentClass);
    ASSERT_TRUE(GetClassInfoExW(Instance(), L"TQTestMDIClasses_MDIChild", &documentClass));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(TQWin32MDIChildProc), documentClass.lpfnWndProc);
    // The arrow is a shared system cursor, so loading it again gives the same handle and the two
    // can be compared directly.
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), documentClass.hCursor);

    // The frame passes the focus on to its client.
    SetFocus(frame.handle);
    EXPECT_EQ(frame.control, GetFocus());

    // The client fills the frame (no bars).
    RECT frameClient;
    // The two rectangles are in different coordinates. GetClientRect starts at 0, so right and
    // bottom are already sizes, while GetWindowRect gives screen edges, from which the size has to
    // be subtracted.
    RECT clientRect;
    GetClientRect(frame.handle, &frameClient);
    GetWindowRect(frame.control, &clientRect);
    EXPECT_EQ(frameClient.right, clientRect.right - clientRect.left);
    EXPECT_EQ(frameClient.bottom, clientRect.bottom - clientRect.top);
}

TEST_F(MDIWindowTest, PreCreateNeedsAnMDIInfoAndBothMenus)
{
    struct Row {
        const char* name;
        bool plainInfo;
        bool frameMenu;
        bool documentMenu;
        int32_t documentResource;
        const char* log;
    };
    // Each row leaves out one thing and names the message it must cause. In the last row both
    // menus are given but resource 20999 does not exist, so the failure comes from loading it, and
    // the message carries the id.
    const Row rows[] = {
        {"plain create info", true, true, true, IDM_TEST_DOCUMENT,
         "[TQWin32MDIWindow::PreCreate]ウィンドウ生成情報が指定されていません。\n"},
        {"no frame menu", false, false, true, IDM_TEST_DOCUMENT,
         "[TQWin32MDIWindow::PreCreate]フレームメニューが指定されていません。\n"},
        {"no document menu", false, true, false, IDM_TEST_DOCUMENT,
         "[TQWin32MDIWindow::PreCreate]ドキュメントメニューが指定されていません。\n"},
        {"missing document menu resource", false, true, true, 20999,
         "[TQWin32MDIWindow::PreCreate]ドキュメントメニューの読み込みに失敗した。リソースID=20999\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> log;
        // The observer covers just the creation. It is taken off right after, so that nothing
        // logged while the frame is destroyed is counted and no pointer to this row's vector stays
        // behind.
        SetLogObserver(CollectLog, &log);
        ProbeFrame frame;
        bool created;
        if (row.plainInfo) {
            TQWin32WindowCreateInfo plain;
            plain.className.Assign(L"TQTestMDIPlain");
            created = frame.CreateAndShow(&plain);
        } else {
            TQWin32MDIWindowCreateInfo info = MakeFrameInfo(L"TQTestMDIMissing", row.documentResource);
            if (!row.frameMenu) info.frameMenuResource = nullptr;
            if (!row.documentMenu) info.documentMenuResource = nullptr;
            created = frame.CreateAndShow(&info);
        }
        SetLogObserver(nullptr, nullptr);
        EXPECT_FALSE(created);
        EXPECT_EQ(nullptr, frame.handle);
        // Exactly one message means that PreCreate gave up at the first thing missing and did not
        // go on to the later checks.
        ASSERT_EQ(1u, log.size());
        EXPECT_EQ(row.log, log[0]);
    }
}

TEST_F(MDIWindowTest, WindowMenuPositionBelowZeroCountsFromTheEnd)
{
    struct Row {
        const char* name;
        int32_t menu;
        int32_t position;
        int32_t index;
    };
    // With seven items -1 gives index 7 - 1 - 1 = 5. With a single item the same sum would give
    // -1, and the row expects it to be held at 0. A position of zero or more is taken as the index
    // itself.
    const Row rows[] = {
        {"-1 with seven items: the sixth", IDM_TEST_DOCUMENT, -1, 5},
        {"an explicit position", IDM_TEST_DOCUMENT, 2, 2},
        {"-1 with one item: index 0", IDM_TEST_DOCUMENT_SHORT, -1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProbeFrame frame;
        TQWin32MDIWindowCreateInfo info = MakeFrameInfo(L"TQTestMDIWindowMenu", row.menu, row.position);
        ASSERT_TRUE(frame.CreateAndShow(&info));
        // Checked first because GetSubMenu answers null for an item without a popup, and the
        // comparison below would then pass with null on both sides.
        ASSERT_NE(nullptr, frame.documentWindowMenu);
        EXPECT_EQ(GetSubMenu(frame.documentMenu, row.index), frame.documentWindowMenu);
    }

    // The MDI client lists the documents in the document's Window menu.
    ProbeFrame frame;
    TQWin32MDIWindowCreateInfo info = MakeFrameInfo(L"TQTestMDIWindowList");
    ASSERT_TRUE(frame.CreateAndShow(&info));
    char text[64] = {};
    GetMenuStringA(frame.documentMenu, 5, text, sizeof(text), MF_BYPOSITION);
    EXPECT_STREQ("ウィンドウ(&W)", text);
    ASSERT_NE(nullptr, frame.Open());
    EXPECT_EQ(frame.documentMenu, GetMenu(frame.handle));
    // The MDI client adds one menu item for each document and numbers them from the first document
    // id. GetMenuStringA returns the length of the text, so 0 would mean that there is no item
    // 2000.
    EXPECT_NE(0, GetMenuStringA(frame.documentWindowMenu, 2000, text, sizeof(text), MF_BYCOMMAND))
        << "the first document is listed under the first document id";
}

// ---------------------------------------------------------------------------
// Menus and activation
// ---------------------------------------------------------------------------

TEST_F(MDIWindowTest, MenusSwitchOnTheFirstAndTheLastDocument)
{
    ProbeFrame frame;
    TQWin32MDIWindowCreateInfo info = MakeFrameInfo(L"TQTestMDIMenus");
    ASSERT_TRUE(frame.CreateAndShow(&info));
    // Whatever creating the frame logged is dropped, so that the sequence below starts with
    // opening the document.
    frame.log.Clear();

    // The first document: the document menu, then the new document is told
    // it is active (its object is attached after the MDI client activated
    // its window).
    ProbeDocument* first = frame.Open();
    ASSERT_NE(nullptr, first);
    static const ExpectedMessage openFirst[] = {
        {kMenuChange, kCall | kWParam, TRUE, 0},
        {kActivateApp, kCall | kWParam | kLParam, TRUE, 1},
        {kActivate, kCall | kWParam | kLParam, TRUE, 1},
    };
    EXPECT_TRUE(MatchSequence(frame.log, openFirst));
    EXPECT_EQ(frame.documentMenu, GetMenu(frame.handle));

    // A second one: no menu change; the first is deactivated.
    frame.log.Clear();
    ProbeDocument* second = frame.Open();
    ASSERT_NE(nullptr, second);
    // The old document hears that it is inactive before the new one hears that it is active, and
    // each gets the application call before the document call. No kMenuChange may appear, since
    // the document menu is already in place.
    static const ExpectedMessage openSecond[] = {
        {kActivateApp, kCall | kWParam | kLParam, FALSE, 1},
        {kActivate, kCall | kWParam | kLParam, FALSE, 1},
        {kActivateApp, kCall | kWParam | kLParam, TRUE, 2},
        {kActivate, kCall | kWParam | kLParam, TRUE, 2},
    };
    EXPECT_TRUE(MatchSequence(frame.log, openSecond));
    EXPECT_EQ(frame.documentMenu, GetMenu(frame.handle));

    // Closing the active one activates the other: still no menu change.
    frame.log.Clear();
    ASSERT_TRUE(second->Destroy());
    // The deactivation of the closing document is optional here: the sequence matches with or
    // without it. What is fixed is that the question comes first and that the other document is
    // active before the WM_DESTROY of the closed one.
    static const ExpectedMessage closeSecond[] = {
        {kQueryDestroy, kCall | kLParam, 0, 2},
        {kActivateApp, kCall | kWParam | kLParam | kOptional, FALSE, 2},
        {kActivate, kCall | kWParam | kLParam | kOptional, FALSE, 2},
        {kActivateApp, kCall | kWParam | kLParam, TRUE, 1},
        {kActivate, kCall | kWParam | kLParam, TRUE, 1},
        {WM_DESTROY, kSent | kLParam, 0, 2},
    };
    EXPECT_TRUE(MatchSequence(frame.log, closeSecond));
    EXPECT_EQ(frame.documentMenu, GetMenu(frame.handle));

    // The last one: the frame menu again.
    frame.log.Clear();
    ASSERT_TRUE(first->Destroy());
    // With no document left to activate, the menu changes back first and only then is the last
    // document told that it is inactive. Its window is destroyed after that.
    static const ExpectedMessage closeLast[] = {
        {kQueryDestroy, kCall | kLParam, 0, 1},
        {kMenuChange, kCall | kWParam, FALSE, 0},
        {kActivateApp, kCall | kWParam | kLParam, FALSE, 1},
        {kActivate, kCall | kWParam | kLParam, FALSE, 1},
        {WM_DESTROY, kSent | kLParam, 0, 1},
    };
    EXPECT_TRUE(MatchSequence(frame.log, closeLast));
    EXPECT_EQ(frame.frameMenu, GetMenu(frame.handle));
}

TEST_F(MDIWindowTest, DocumentObjectGoesWithItsWindow)
{
    ProbeFrame frame;
    TQWin32MDIWindowCreateInfo info = MakeFrameInfo(L"TQTestMDIOwnership");
    ASSERT_TRUE(frame.CreateAndShow(&info));
    bool deleted = false;
    TQWin32MDIDocumentCreateInfo* documentInfo = new TQWin32MDIDocumentCreateInfo();
    // Built by hand and not through Open, as the deleted flag can only be given to the
    // constructor.
    ProbeDocument* document = new ProbeDocument(&frame.log, 7, &deleted);
    documentInfo->window = document;
    ASSERT_EQ(document, frame.CreateDocument(documentInfo));
    // The handle is copied because the object is deleted along with its window, so
    // document->handle cannot be read after Destroy.
    HWND handle = document->handle;
    EXPECT_EQ(document, TQWin32Window::FromHandle(handle));
    // Messages a document leaves unhandled have to end in DefMDIChildProcW. DefWindowProcW would
    // not do the MDI part, such as keeping up activation and the maximized state.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(DefMDIChildProcW), document->defaultProc);
    EXPECT_EQ(&frame, document->parent);
    EXPECT_EQ(handle, frame.GetActiveDocumentHandle());

    ASSERT_TRUE(document->Destroy());
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(nullptr, frame.GetActiveDocument());
}

TEST_F(MDIWindowTest, CreateDocumentWithoutWindowObjectOrClientFails)
{
    std::vector<std::string> log;
    SetLogObserver(CollectLog, &log);
    ProbeFrame frame;
    TQWin32MDIWindowCreateInfo info = MakeFrameInfo(L"TQTestMDINoObject");
    ASSERT_TRUE(frame.CreateAndShow(&info));
    EXPECT_EQ(nullptr, frame.CreateDocument(new TQWin32MDIDocumentCreateInfo()));
    // The observer is removed before the second case, so the count of one below is about the info
    // without a window object alone.
    SetLogObserver(nullptr, nullptr);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("[TQWin32MDIWindow::CreateDocument]ウィンドウオブジェクトが設定されてません。\n", log[0]);

    // Without a client the info and its window are let go of.
    ProbeFrame uncreated;
    // This frame was never created and so has no MDI client. The flag is the only way to see that
    // the document was deleted, since it never had a window to ask about.
    bool deleted = false;
    TQWin32MDIDocumentCreateInfo* documentInfo = new TQWin32MDIDocumentCreateInfo();
    documentInfo->window = new ProbeDocument(&uncreated.log, 1, &deleted);
    EXPECT_EQ(nullptr, uncreated.CreateDocument(documentInfo));
    EXPECT_TRUE(deleted);
}

TEST_F(MDIWindowTest, NewDocumentOpensMaximizedWhenTheActiveOneIs)
{
    ProbeFrame frame;
    TQWin32MDIWindowCreateInfo info = MakeFrameInfo(L"TQTestMDIMaximized");
    ASSERT_TRUE(frame.CreateAndShow(&info));
    MDICreateWatch watch;

    ProbeDocument* first = frame.Open();
    ASSERT_NE(nullptr, first);
    ProbeDocument* restored = frame.Open();
    ASSERT_NE(nullptr, restored);
    EXPECT_FALSE(IsZoomed(restored->handle));

    SendMessageW(frame.control, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(restored->handle), 0);
    ASSERT_TRUE(IsZoomed(restored->handle));
    ProbeDocument* maximized = frame.Open();
    ASSERT_NE(nullptr, maximized);
    EXPECT_TRUE(IsZoomed(maximized->handle));

    // One record for each Open, in order: the first document, the restored one and the maximized
    // one.
    ASSERT_EQ(3u, watch.records.size());
    EXPECT_EQ(0u, watch.records[0].style & WS_MAXIMIZE);
    EXPECT_EQ(0u, watch.records[1].style & WS_MAXIMIZE);
    // An MDI client may maximize a new child by itself when the active one is maximized, so
    // IsZoomed alone would not show who did it. The recorded style does, as it was taken before
    // the client acted.
    EXPECT_EQ(static_cast<uint32_t>(WS_MAXIMIZE), watch.records[2].style & WS_MAXIMIZE)
        << "the frame asks for a maximized document itself";
}

TEST_F(MDIWindowTest, DocumentSizesAreClientSizes)
{
    ProbeFrame frame;
    TQWin32MDIWindowCreateInfo info = MakeFrameInfo(L"TQTestMDISizes");
    info.rect = RECT{20, 20, 920, 760};
    ASSERT_TRUE(frame.CreateAndShow(&info));

    RECT frameOnly = {0, 0, 0, 0};
    // Applied to an empty rectangle, this yields the borders alone: left and top become negative,
    // right and bottom positive. If the result were -8, -31, 8, 8, the frame would add 16 to a
    // width and 39 to a height.
    AdjustWindowRect(&frameOnly, WS_OVERLAPPEDWINDOW, FALSE);
    const int32_t scrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    const int32_t scrollHeight = GetSystemMetrics(SM_CYHSCROLL);

    struct Row {
        const char* name;
        int32_t x, y, width, height;
        uint32_t style;
        // What the MDI client is asked for.
        int32_t askedX, askedY, askedWidth, askedHeight;
    };
    const int32_t frameWidth = frameOnly.right - frameOnly.left;
    const int32_t frameHeight = frameOnly.bottom - frameOnly.top;
    // A given position is that of the client area, so the window itself starts further left and up
    // by the border: with a left border of 8, x 30 is asked for as 22. Scroll bars lie outside the
    // client area and are added to the size. If only one coordinate is given, both are passed as
    // default.
    const Row rows[] = {
        {"default position", CW_USEDEFAULT, CW_USEDEFAULT, 400, 300, 0, CW_USEDEFAULT, CW_USEDEFAULT,
         400 + frameWidth, 300 + frameHeight},
        {"given position", 30, 40, 320, 200, 0, 30 + frameOnly.left, 40 + frameOnly.top, 320 + frameWidth,
         200 + frameHeight},
        {"scroll bars", CW_USEDEFAULT, CW_USEDEFAULT, 300, 200, WS_HSCROLL | WS_VSCROLL, CW_USEDEFAULT, CW_USEDEFAULT,
         300 + frameWidth + scrollWidth, 200 + frameHeight + scrollHeight},
        {"x only given", 30, CW_USEDEFAULT, 250, 150, 0, CW_USEDEFAULT, CW_USEDEFAULT, 250 + frameWidth,
         150 + frameHeight},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new watch for each row, so that its single record belongs to this row's document.
        MDICreateWatch watch;
        ProbeDocument* document = frame.Open(row.x, row.y, row.width, row.height, row.style);
        ASSERT_NE(nullptr, document);
        ASSERT_EQ(1u, watch.records.size());
        EXPECT_EQ(row.askedX, watch.records[0].x);
        EXPECT_EQ(row.askedY, watch.records[0].y);
        EXPECT_EQ(row.askedWidth, watch.records[0].cx);
        EXPECT_EQ(row.askedHeight, watch.records[0].cy);
        RECT client;
        GetClientRect(document->handle, &client);
        EXPECT_EQ(row.width, client.right) << "the client area has the size asked for";
        EXPECT_EQ(row.height, client.bottom);
        if (row.x != CW_USEDEFAULT && row.y != CW_USEDEFAULT) {
            POINT origin = {0, 0};
            // Maps the document's client origin into the MDI client's coordinates, which are the
            // ones x and y are given in. This shows that the border was really allowed for and did
            // not shift the content.
            MapWindowPoints(document->handle, frame.control, &origin, 1);
            EXPECT_EQ(row.x, origin.x) << "the client area starts where asked";
            EXPECT_EQ(row.y, origin.y);
        }
        document->Destroy();
    }

    // All four default: passed on unchanged, the MDI client chooses.
    MDICreateWatch watch;
    ASSERT_NE(nullptr, frame.Open());
    ASSERT_EQ(1u, watch.records.size());
    // CW_USEDEFAULT is a marker and not a size. With the border added to it, the MDI client would
    // no longer recognize it and would take it for a real number.
    EXPECT_EQ(CW_USEDEFAULT, watch.records[0].cx);
    EXPECT_EQ(CW_USEDEFAULT, watch.records[0].cy);
}

// ---------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------

TEST_F(MDIWindowTest, CloseAllStopsAtTheFirstRefusal)
{
    ProbeFrame frame;
    TQWin32MDIWindowCreateInfo info = MakeFrameInfo(L"TQTestMDICloseAll");
    ASSERT_TRUE(frame.CreateAndShow(&info));
    ProbeDocument* first = frame.Open();
    ProbeDocument* second = frame.Open();
    ProbeDocument* third = frame.Open();
    ASSERT_TRUE(first && second && third);
    // Closing a document activates the next one, and those calls would otherwise stand between the
    // closing entries compared below.
    for (ProbeDocument* document : frame.documents) document->recordActivation = false;
    second->refuse = true;
    // The handles are kept apart from the objects, because a document that closes is deleted and
    // only its handle can still be asked about.
    HWND firstHandle = first->handle;
    HWND secondHandle = second->handle;
    HWND thirdHandle = third->handle;

    // The MDI client's order is the z-order: the newest first.
    frame.log.Clear();
    EXPECT_EQ(0, frame.OnCommand(frame.handle, TQ_COMMAND_CLOSE_ALL, 0));
    // Document 3 agrees and goes, document 2 refuses, and document 1 is not even asked. The
    // command still answers 0, for it counts as handled although not everything was closed.
    static const ExpectedMessage closeAll[] = {
        {kQueryDestroy, kCall | kLParam, 0, 3},
        {WM_DESTROY, kSent | kLParam, 0, 3},
        {kQueryDestroy, kCall | kLParam, 0, 2},
    };
    EXPECT_TRUE(MatchSequence(frame.log, closeAll));
    EXPECT_FALSE(IsWindow(thirdHandle));
    EXPECT_TRUE(IsWindow(secondHandle)) << "the refusing document stays";
    EXPECT_TRUE(IsWindow(firstHandle)) << "and so does every one after it";

    // The frame's own close asks the same way and stays while one refuses.
    frame.log.Clear();
    SendMessageW(frame.handle, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(frame.handle));
    static const ExpectedMessage refusedQuit[] = {
        {kQueryDestroy, kCall | kLParam, 0, 2},
    };
    EXPECT_TRUE(MatchSequence(frame.log, refusedQuit));

    // Once it agrees, the quit command (offered to the active document
    // first) closes everything, then the frame.
    second->refuse = false;
    frame.log.Clear();
    HWND frameHandle = frame.handle;
    EXPECT_EQ(0, frame.OnCommand(frame.handle, TQ_COMMAND_CLOSE, 0));
    // Document 2 is active and answers 1 to the command, so the frame carries it out itself. The
    // menu changes back while document 1, the last, is closing, and therefore before its
    // WM_DESTROY.
    static const ExpectedMessage quit[] = {
        {kDocumentCommand, kCall | kWParam | kLParam, TQ_COMMAND_CLOSE, 2},
        {kQueryDestroy, kCall | kLParam, 0, 2},
        {WM_DESTROY, kSent | kLParam, 0, 2},
        {kQueryDestroy, kCall | kLParam, 0, 1},
        {kMenuChange, kCall | kWParam, FALSE, 0},
        {WM_DESTROY, kSent | kLParam, 0, 1},
    };
    EXPECT_TRUE(MatchSequence(frame.log, quit));
    EXPECT_FALSE(IsWindow(frameHandle));
    // Starting from -1 makes sure that the 0 checked below was read from the WM_QUIT and was not
    // there before.
    int32_t code = -1;
    EXPECT_TRUE(DrainQuit(&code));
    EXPECT_EQ(0, code);
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

TEST_F(MDIWindowTest, CommandsGoToTheActiveDocumentFirst)
{
    ProbeFrame frame;
    TQWin32MDIWindowCreateInfo info = MakeFrameInfo(L"TQTestMDICommands");
    ASSERT_TRUE(frame.CreateAndShow(&info));

    // No document: an unknown command is not handled.
    EXPECT_EQ(1, frame.OnCommand(frame.handle, IDC_TEST_DOCUMENT_COMMAND, 0));

    // New (32773) makes a document through NewDocumentInfo.
    frame.log.Clear();
    EXPECT_EQ(0, frame.OnCommand(frame.handle, TQ_COMMAND_NEW_DOCUMENT, 0));
    ASSERT_EQ(1u, frame.documents.size());
    ProbeDocument* document = frame.documents[0];
    EXPECT_EQ(document, frame.GetActiveDocument());
    char title[32] = {};
    GetWindowTextA(document->handle, title, sizeof(title));
    EXPECT_STREQ("新規", title);
    // The rows below for the frame's own commands expect an empty log, and moving between windows
    // could otherwise add activation entries.
    document->recordActivation = false;

    struct Row {
        const char* name;
        int32_t command;
        bool documentHandles;
        int32_t result;
        bool reachesDocument;
    };
    // In the rows for the frame's commands the document is set to handle everything. If the frame
    // offered it the command, the result would be 0 all the same, so it is the empty log that
    // proves the document was passed over.
    const Row rows[] = {
        {"handled by the document", IDC_TEST_DOCUMENT_COMMAND, true, 0, true},
        {"refused by the document", IDC_TEST_DOCUMENT_COMMAND, false, 1, true},
        {"cascade is the frame's", TQ_COMMAND_CASCADE, true, 0, false},
        {"tile is the frame's", TQ_COMMAND_TILE, true, 0, false},
        {"arrange icons is the frame's", TQ_COMMAND_ARRANGE_ICONS, true, 0, false},
        {"previous window is the frame's", TQ_COMMAND_PREVIOUS_WINDOW, true, 0, false},
        {"next window is the frame's", TQ_COMMAND_NEXT_WINDOW, true, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        frame.log.Clear();
        document->handlesCommands = row.documentHandles;
        document->commandHandle = nullptr;
        EXPECT_EQ(row.result, frame.OnCommand(frame.handle, static_cast<WPARAM>(row.command), 0));
        if (row.reachesDocument) {
            const ExpectedMessage reached[] = {
                {kDocumentCommand, kCall | kWParam | kLParam, static_cast<WPARAM>(row.command), document->id},
            };
            EXPECT_TRUE(MatchSequence(frame.log, reached));
            // The document gets its own window handle and not the one the frame's OnCommand was
            // called with.
            EXPECT_EQ(document->handle, document->commandHandle) << "with its own handle";
        } else {
            EXPECT_TRUE(frame.log.entries.empty());
        }
    }

    // A menu command through the window procedure reaches the document too.
    frame.log.Clear();
    document->handlesCommands = true;
    // A high word of 0 in wParam and an lParam of 0 are what Windows sends for a choice from a
    // menu.
    SendMessageW(frame.handle, WM_COMMAND, IDC_TEST_DOCUMENT_COMMAND, 0);
    ASSERT_EQ(1u, frame.log.entries.size());
    EXPECT_EQ(static_cast<UINT>(kDocumentCommand), frame.log.entries[0].message);
}

TEST_F(MDIWindowTest, NextAndPreviousDocumentWalkTheClientsOrder)
{
    ProbeFrame frame;
    TQWin32MDIWindowCreateInfo info = MakeFrameInfo(L"TQTestMDINext");
    ASSERT_TRUE(frame.CreateAndShow(&info));
    // After these three calls the order from top to bottom is 3, 2, 1. NextDocument makes it 2, 1,
    // 3, and PreviousDocument fetches 3 back from the bottom, so the two undo each other.
    ProbeDocument* first = frame.Open();
    ProbeDocument* second = frame.Open();
    ProbeDocument* third = frame.Open();
    ASSERT_TRUE(first && second && third);
    ASSERT_EQ(third->handle, frame.GetActiveDocumentHandle());

    // The next document is the one below the active one; the active one
    // goes to the bottom.
    frame.NextDocument();
    EXPECT_EQ(second->handle, frame.GetActiveDocumentHandle());
    frame.PreviousDocument();
    EXPECT_EQ(third->handle, frame.GetActiveDocumentHandle());
}

// ---------------------------------------------------------------------------
// Hit-testing
// ---------------------------------------------------------------------------

TEST_F(MDIWindowTest, WindowFromPointFindsTheDocumentUnderThePoint)
{
    ProbeFrame frame;
    TQWin32MDIWindowCreateInfo info = MakeFrameInfo(L"TQTestMDIHit");
    ASSERT_TRUE(frame.CreateAndShow(&info));
    TQWin32MainWindow = &frame;
    ProbeDocument* document = frame.Open(10, 10, 200, 150);
    ASSERT_NE(nullptr, document);
    // A child window of the document's own (not a document).
    HWND inner = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE, 150, 100, 40, 40, document->handle,
                                 nullptr, Instance(), nullptr);
    ASSERT_NE(nullptr, inner);
    UpdateWindow(frame.handle);

    // WindowFromPoint takes screen coordinates, while the rows are easier to give relative to a
    // window. The conversion is done once the windows exist, as it depends on where they are.
    auto screen = [](HWND window, int32_t x, int32_t y) {
        POINT point = {x, y};
        ClientToScreen(window, &point);
        return point;
    };
    struct Row {
        const char* name;
        POINT point;
        TQWin32Window* expected;
    };
    // The button covers 150 to 190 by 100 to 140 in the document, so 160, 110 falls on it and 20,
    // 20 does not. The point 400, 350 of the MDI client lies beyond the document, whose client
    // area ends at 210, 160. A hit on the button counts as the frame, not as the document around
    // it.
    const Row rows[] = {
        {"inside the document", screen(document->handle, 20, 20), document},
        {"the empty client area", screen(frame.control, 400, 350), &frame},
        {"a child of the document", screen(document->handle, 160, 110), &frame},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, frame.WindowFromPoint(&row.point));
    }
    EXPECT_EQ(nullptr, frame.WindowFromPoint(nullptr));
    DestroyWindow(inner);
}

// ---------------------------------------------------------------------------
// Message loop
// ---------------------------------------------------------------------------

TEST_F(MDIWindowTest, LoopEndsWithTheQuitCodeAndDestroysTheMenus)
{
    struct Row {
        const char* name;
        bool idle;
        bool keepMenus;
    };
    const Row rows[] = {
        {"waiting loop", false, false},
        {"polling loop", true, false},
        {"a modal run keeps the menus", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProbeFrame frame;
        TQWin32MDIWindowCreateInfo info = MakeFrameInfo(L"TQTestMDILoop");
        info.idleLoop = row.idle;
        ASSERT_TRUE(frame.CreateAndShow(&info));
        // The handles are copied because the loop sets the frame's fields to null when it destroys
        // the menus, and IsMenu has to be asked about the old values.
        HMENU frameMenu = frame.frameMenu;
        HMENU documentMenu = frame.documentMenu;
        ASSERT_NE(nullptr, frame.Open());
        Watchdog watchdog;
        if (row.keepMenus) {
            // A modal dialog's loop ends with its own WM_QUIT; the frame stays.
            PostQuitMessage(23);
            EXPECT_EQ(23, frame.RunMessageLoop(true));
            EXPECT_FALSE(watchdog.fired());
            EXPECT_TRUE(IsWindow(frame.handle));
            EXPECT_TRUE(IsMenu(frameMenu));
            EXPECT_TRUE(IsMenu(documentMenu));
            EXPECT_EQ(frameMenu, frame.frameMenu);
            // The frame is still open in this row and keeps its menus, so they are left to the
            // destructor of ProbeFrame.
            continue;
        }
        // The frame is closed inside the loop, as at the end of a run.
        PostMessageW(frame.handle, WM_CLOSE, 0, 0);
        // WM_CLOSE was posted and not sent, so it waits in the queue until the loop runs. The
        // close and the WM_QUIT it leads to are then both handled inside RunMessageLoop, and 0 is
        // the quit code.
        EXPECT_EQ(0, frame.RunMessageLoop(false));
        EXPECT_FALSE(watchdog.fired());
        EXPECT_FALSE(IsWindow(frame.handle));
        EXPECT_FALSE(IsMenu(frameMenu));
        EXPECT_FALSE(IsMenu(documentMenu));
        // Besides destroying the menus, the loop has to clear the fields, so that no later cleanup
        // works on handles that are no longer valid.
        EXPECT_EQ(nullptr, frame.frameMenu);
        EXPECT_EQ(nullptr, frame.documentMenu);
    }
}
