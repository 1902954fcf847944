// Pointer events and input of a windowless document: the tool calls each
// message makes (as message tables), the event in canvas coordinates, the
// 200 ms activation guard, the right button between cancel and eyedropper,
// the pen (Ctrl gives the hand tool, outside the client nothing), double
// clicks, the wheel's zoom limits, the read-outs of a move and the arrow
// keys' switch to the transform tool.
#include <gtest/gtest.h>

#include "DocumentInputSupportWin32.h"

using namespace docwindowtest;
using tqwin32test::MatchSequence;

namespace {

LPARAM Point(int32_t x, int32_t y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(x)), static_cast<WORD>(static_cast<int16_t>(y)));
}

class DocumentInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
        canvas.Attach(*document, 64, 48);
        document->toolSink = &sink;
        // The view at 100 % with the canvas origin at (10, 20).
        document->canvasRect = VMRect(10, 20, 74, 68);
        document->clientWidth = 200;
        document->clientHeight = 150;
        // Long after any activation.
        document->activationTick = GetTickCount() - 10000;
    }
    void TearDown() override
    {
        canvas.Detach();
        document.reset();
    }
    DocumentWindow& doc() { return *document; }

    TabletSample PenSample(int32_t x, int32_t y, bool ctrl = false)
    {
        TabletSample s;
        s.position = VMPoint(x, y);
        s.x = x + 0.25f;
        s.y = y + 0.75f;
        s.pressure = 0.5f;
        s.ctrl = ctrl;
        return s;
    }

    InputShell shell;
    RecordingToolSink sink;
    PlainCanvas canvas;
    std::unique_ptr<DocumentWindow> document;
};

TEST_F(DocumentInput, MouseDragCallsTheToolsInOrder)
{
    doc().OnLButtonDown(nullptr, 0, Point(15, 25));
    doc().OnMouseMove(nullptr, MK_LBUTTON, Point(16, 26));
    doc().OnMouseMove(nullptr, MK_LBUTTON, Point(17, 27));
    doc().OnLButtonUp(nullptr, 0, Point(17, 27));
    doc().OnMouseMove(nullptr, 0, Point(18, 28));  // idle: no drag call
    doc().OnLButtonUp(nullptr, 0, Point(18, 28));  // no drag: nothing
    const ExpectedMessage expected[] = {
        {kBeginTool, kCall | kWParam | kLParam, kDragMouse, -1},
        {kDragTool, kCall, 0, 0},
        {kDragTool, kCall, 0, 0},
        {kEndTool, kCall, 0, 0},
    };
    EXPECT_TRUE(MatchSequence(sink.log, expected));
    ASSERT_EQ(4u, sink.events.size());
    EXPECT_EQ(5, sink.events[0].position.x);
    EXPECT_EQ(5, sink.events[0].position.y);
    EXPECT_FLOAT_EQ(5.5f, sink.events[0].x);
    EXPECT_FLOAT_EQ(1.0f, sink.events[0].pressure);
    EXPECT_EQ(15, sink.events[0].windowPosition.x);
    EXPECT_FALSE(sink.events[0].penOtherEnd);
}

TEST_F(DocumentInput, MiddleButtonScrollsWithTheHand)
{
    doc().OnMButtonDown(nullptr, 0, Point(30, 30));
    doc().OnMouseMove(nullptr, MK_MBUTTON, Point(35, 30));
    doc().OnMButtonUp(nullptr, 0, Point(35, 30));
    const ExpectedMessage expected[] = {
        {kBeginTool, kCall | kWParam | kLParam, kDragMouse, kToolHandScroll},
        {kDragTool, kCall, 0, 0},
        {kEndTool, kCall, 0, 0},
    };
    EXPECT_TRUE(MatchSequence(sink.log, expected));
}

TEST_F(DocumentInput, KeyFlagsGoIntoTheEvent)
{
    doc().OnLButtonDown(nullptr, MK_SHIFT | MK_CONTROL, Point(12, 22));
    ASSERT_EQ(1u, sink.events.size());
    EXPECT_TRUE(sink.events[0].shift);
    EXPECT_TRUE(sink.events[0].ctrl);
    // A point left of and above the window (negative coordinates of the
    // packed point).
    doc().toolInProgress = kToolIdle;
    doc().dragKind = kDragNone;
    doc().OnLButtonDown(nullptr, 0, Point(-3, -4));
    ASSERT_EQ(2u, sink.events.size());
    EXPECT_EQ(-13, sink.events[1].position.x);
    EXPECT_EQ(-24, sink.events[1].position.y);
    EXPECT_FALSE(sink.events[1].shift);
}

TEST_F(DocumentInput, CanvasPointAt200PercentTruncatesTowardZero)
{
    doc().zoomPercent = 200;
    doc().canvasRect = VMRect(128, 128, 256, 224);
    doc().OnLButtonDown(nullptr, 0, Point(127, 131));
    ASSERT_EQ(1u, sink.events.size());
    const TabletStatus& e = sink.events[0];
    EXPECT_EQ(0, e.position.x);           // -1 x 100 / 200 truncates to 0
    EXPECT_FLOAT_EQ(-0.25f, e.x);         // (127.5 - 128) x 0.5
    EXPECT_EQ(1, e.position.y);           // 3 x 100 / 200
    EXPECT_FLOAT_EQ(1.75f, e.y);
    EXPECT_EQ(127, e.windowPosition.x);   // never converted
    EXPECT_EQ(131, e.windowPosition.y);
}

TEST_F(DocumentInput, ActivationGuard)
{
    // Activated from another program: a click at once is ignored.
    doc().OnDocumentActivate(true, nullptr, true);
    doc().OnLButtonDown(nullptr, 0, Point(15, 25));
    doc().OnMButtonDown(nullptr, 0, Point(15, 25));
    doc().OnLButtonDblClk(nullptr, 0, Point(15, 25));
    EXPECT_TRUE(sink.log.entries.empty());
    // The pen is not delayed.
    EXPECT_EQ(1, doc().OnTabletEvent(0, PenSample(15, 25)));
    EXPECT_EQ(1u, sink.log.entries.size());
    doc().OnTabletEvent(2, PenSample(15, 25));
    sink.log.Clear();

    // 200 ms later the click starts the tool.
    doc().activationTick = GetTickCount() - 200;
    doc().OnLButtonDown(nullptr, 0, Point(15, 25));
    const ExpectedMessage expected[] = {{kBeginTool, kCall | kWParam, kDragMouse, 0}};
    EXPECT_TRUE(MatchSequence(sink.log, expected));
    doc().OnLButtonUp(nullptr, 0, Point(15, 25));
    sink.log.Clear();

    // Switching from another document window: accepted at once.
    HWND otherDocument = reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234));
    shell.documentWindows.push_back(otherDocument);
    doc().OnDocumentActivate(true, otherDocument, true);
    doc().OnLButtonDown(nullptr, 0, Point(15, 25));
    EXPECT_TRUE(MatchSequence(sink.log, expected));
    doc().OnLButtonUp(nullptr, 0, Point(15, 25));
    sink.log.Clear();

    // Coming back from one of the program's own windows (a tool window the
    // user picked a colour or a tool in): the click draws at once.
    HWND toolWindow = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, toolWindow);
    doc().OnDocumentActivate(true, toolWindow, true);
    doc().OnLButtonDown(nullptr, 0, Point(15, 25));
    EXPECT_TRUE(MatchSequence(sink.log, expected));
    doc().OnLButtonUp(nullptr, 0, Point(15, 25));
    DestroyWindow(toolWindow);
}

TEST_F(DocumentInput, RightButtonCancelsAMouseDragAndPicksOtherwise)
{
    canvas.At(5, 5) = TQColor64{65280, 32768, 0, 65280};

    // During a mouse drag: cancel, no colour.
    doc().OnLButtonDown(nullptr, 0, Point(15, 25));
    doc().OnRButtonDown(nullptr, 0, Point(15, 25));
    const ExpectedMessage cancelled[] = {
        {kBeginTool, kCall | kWParam, kDragMouse, 0},
        {kCancelTool, kCall, 0, 0},
    };
    EXPECT_TRUE(MatchSequence(sink.log, cancelled));
    EXPECT_TRUE(shell.pickedColors.empty());
    EXPECT_EQ(kToolIdle, doc().toolInProgress);

    // During a pen drag: the eyedropper, the stroke goes on.
    sink.log.Clear();
    doc().OnTabletEvent(0, PenSample(15, 25));
    doc().OnRButtonDown(nullptr, 0, Point(15, 25));
    const ExpectedMessage pen[] = {{kBeginTool, kCall | kWParam, kDragPen, 0}};
    EXPECT_TRUE(MatchSequence(sink.log, pen));
    ASSERT_EQ(1u, shell.pickedColors.size());
    EXPECT_EQ(0xFFFF8000u, shell.pickedColors[0]);
    EXPECT_EQ(kDragPen, doc().dragKind);
    doc().OnTabletEvent(2, PenSample(15, 25));

    // Idle: picks inside the canvas, nothing outside it.
    doc().OnRButtonDown(nullptr, 0, Point(15, 25));
    EXPECT_EQ(2u, shell.pickedColors.size());
    doc().OnRButtonDown(nullptr, 0, Point(9, 25));     // canvas x -1
    doc().OnRButtonDown(nullptr, 0, Point(74, 25));    // canvas x 64
    doc().OnRButtonDown(nullptr, 0, Point(15, 68));    // canvas y 48
    EXPECT_EQ(2u, shell.pickedColors.size());
    doc().OnRButtonUp(nullptr, 0, Point(15, 25));
    EXPECT_EQ(kDragNone, doc().dragKind);
}

TEST_F(DocumentInput, PenEvents)
{
    // Ctrl at pen-down scrolls with the hand whatever the tool; the stroke
    // belongs to the pen: moves and the release follow.
    shell.tool = kToolGradient;
    EXPECT_EQ(1, doc().OnTabletEvent(0, PenSample(40, 30, true)));
    EXPECT_EQ(0, doc().OnTabletEvent(1, PenSample(41, 31, true)));
    doc().OnMouseMove(nullptr, 0, Point(41, 31));  // the mouse does not drive a pen drag
    EXPECT_EQ(0, doc().OnTabletEvent(0, PenSample(41, 31)));  // a second pen-down while dragging
    EXPECT_EQ(0, doc().OnTabletEvent(2, PenSample(42, 32)));
    // Without Ctrl: the bar's tool.
    EXPECT_EQ(1, doc().OnTabletEvent(0, PenSample(40, 30)));
    doc().OnTabletEvent(2, PenSample(40, 30));
    const ExpectedMessage expected[] = {
        {kBeginTool, kCall | kWParam | kLParam, kDragPen, kToolHandScroll},
        {kDragTool, kCall, 0, 0},
        {kEndTool, kCall, 0, 0},
        {kBeginTool, kCall | kWParam | kLParam, kDragPen, -1},
        {kEndTool, kCall, 0, 0},
    };
    EXPECT_TRUE(MatchSequence(sink.log, expected));
    ASSERT_GE(sink.events.size(), 1u);
    // Canvas coordinates from the origin (10, 20); sub-pixel parts kept,
    // the pressure as the pen gave it.
    EXPECT_EQ(30, sink.events[0].position.x);
    EXPECT_EQ(10, sink.events[0].position.y);
    EXPECT_FLOAT_EQ(30.25f, sink.events[0].x);
    EXPECT_FLOAT_EQ(10.75f, sink.events[0].y);
    EXPECT_FLOAT_EQ(0.5f, sink.events[0].pressure);
    EXPECT_EQ(40, sink.events[0].windowPosition.x);

    // Outside the client area the pen-down is not taken.
    sink.log.Clear();
    EXPECT_EQ(0, doc().OnTabletEvent(0, PenSample(200, 30)));
    EXPECT_EQ(0, doc().OnTabletEvent(0, PenSample(-1, 30)));
    EXPECT_EQ(0, doc().OnTabletEvent(0, PenSample(5, 150)));
    EXPECT_EQ(1, doc().OnTabletEvent(0, PenSample(199, 149)));
    EXPECT_EQ(1u, sink.log.entries.size());
}

TEST_F(DocumentInput, DoubleClicks)
{
    // During a pen stroke: the stroke ends and a double-click drag starts.
    doc().OnTabletEvent(0, PenSample(40, 30));
    doc().OnLButtonDblClk(nullptr, 0, Point(40, 30));
    // During a mouse drag: ignored.
    doc().OnLButtonUp(nullptr, 0, Point(40, 30));
    doc().OnLButtonDown(nullptr, 0, Point(40, 30));
    doc().OnLButtonDblClk(nullptr, 0, Point(40, 30));
    doc().OnLButtonUp(nullptr, 0, Point(40, 30));
    // Idle: a double-click drag.
    doc().OnLButtonDblClk(nullptr, 0, Point(40, 30));
    const ExpectedMessage expected[] = {
        {kBeginTool, kCall | kWParam, kDragPen, 0},
        {kEndTool, kCall, 0, 0},
        {kBeginDoubleClick, kCall | kWParam | kLParam, kDragMouse, -1},
        {kEndTool, kCall, 0, 0},
        {kBeginTool, kCall | kWParam, kDragMouse, 0},
        {kEndTool, kCall, 0, 0},
        {kBeginDoubleClick, kCall | kWParam | kLParam, kDragMouse, -1},
    };
    EXPECT_TRUE(MatchSequence(sink.log, expected));
}

TEST_F(DocumentInput, MoveReadOuts)
{
    canvas.At(5, 5) = TQColor64{100, 200, 300, 65280};
    doc().OnMouseMove(nullptr, 0, Point(15, 25));
    doc().OnMouseMove(nullptr, 0, Point(5, 25));  // left of the canvas
    ASSERT_EQ(2u, shell.pointer.size());
    EXPECT_TRUE(shell.pointer[0].hasPoint);
    EXPECT_EQ(5, shell.pointer[0].point.x);
    EXPECT_EQ(5, shell.pointer[0].point.y);
    ASSERT_TRUE(shell.pointer[0].hasPixel);
    EXPECT_EQ(300, shell.pointer[0].pixel.b);
    // The point is shown outside the canvas too, without a pixel.
    EXPECT_TRUE(shell.pointer[1].hasPoint);
    EXPECT_EQ(-5, shell.pointer[1].point.x);
    EXPECT_FALSE(shell.pointer[1].hasPixel);
    // The layer part of the status bar is cleared on every move.
    ASSERT_EQ(2u, shell.statusTexts.size());
    EXPECT_EQ(4, shell.statusTexts[1].first);
    EXPECT_EQ("", shell.statusTexts[1].second);

    // A dragged corner of the floating region shows that corner, floored.
    doc().transform.handleState = 5;
    doc().transform.corners[1] = TQVector2Dbl(-2.5, 7.75);
    doc().OnMouseMove(nullptr, 0, Point(15, 25));
    EXPECT_EQ(-3, shell.pointer.back().point.x);
    EXPECT_EQ(7, shell.pointer.back().point.y);
    EXPECT_FALSE(shell.pointer.back().hasPixel);
    doc().transform.handleState = 0;
}

TEST_F(DocumentInput, WheelZoomStopsAt10And1600Percent)
{
    const WPARAM up = MAKEWPARAM(0, WHEEL_DELTA);
    const WPARAM down = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA));
    doc().OnMouseWheel(nullptr, up, Point(0, 0));
    EXPECT_EQ(5, doc().zoomStep);
    EXPECT_EQ(200, doc().zoomPercent);
    doc().OnMouseWheel(nullptr, MAKEWPARAM(0, 0), Point(0, 0));
    EXPECT_EQ(5, doc().zoomStep);
    for (int32_t i = 0; i < 20; ++i) doc().OnMouseWheel(nullptr, up, Point(0, 0));
    EXPECT_EQ(13, doc().zoomStep);
    EXPECT_EQ(1600, doc().zoomPercent);
    for (int32_t i = 0; i < 20; ++i) doc().OnMouseWheel(nullptr, down, Point(0, 0));
    EXPECT_EQ(0, doc().zoomStep);
    EXPECT_EQ(10, doc().zoomPercent);
    // Not during a drag.
    doc().OnLButtonDown(nullptr, 0, Point(15, 25));
    doc().OnMouseWheel(nullptr, up, Point(0, 0));
    EXPECT_EQ(0, doc().zoomStep);
}

TEST_F(DocumentInput, ArrowKeysSwitchToTheTransformWhenASelectionExists)
{
    shell.tool = kToolLasso;
    // Nothing can move: not handled, the tool stays.
    EXPECT_EQ(1, doc().OnKeyDown(nullptr, VK_LEFT, 0));
    EXPECT_TRUE(shell.toolsSet.empty());
    // With a selection: the transform tool, forced, and the tool to return to.
    doc().selectionCount = 10;
    doc().selectionBounds = VMRect(1, 1, 4, 4);
    doc().OnKeyDown(nullptr, VK_DOWN, 0);
    ASSERT_EQ(1u, shell.toolsSet.size());
    EXPECT_EQ(kToolTransform, shell.toolsSet[0].first);
    EXPECT_TRUE(shell.toolsSet[0].second);
    EXPECT_EQ(kToolLasso, doc().returnTool);
    // Other keys never switch.
    EXPECT_EQ(1, doc().OnKeyDown(nullptr, 'A', 0));
    EXPECT_EQ(1u, shell.toolsSet.size());
    // During a drag the arrows switch nothing.
    doc().OnLButtonDown(nullptr, 0, Point(15, 25));
    EXPECT_EQ(1, doc().OnKeyDown(nullptr, VK_LEFT, 0));
    EXPECT_EQ(1u, shell.toolsSet.size());
}

TEST_F(DocumentInput, NothingWithoutACanvas)
{
    canvas.Detach();
    doc().OnLButtonDown(nullptr, 0, Point(15, 25));
    doc().OnMButtonDown(nullptr, 0, Point(15, 25));
    doc().OnLButtonDblClk(nullptr, 0, Point(15, 25));
    doc().OnRButtonDown(nullptr, 0, Point(15, 25));
    doc().OnMouseMove(nullptr, 0, Point(15, 25));
    doc().OnMouseWheel(nullptr, MAKEWPARAM(0, WHEEL_DELTA), Point(0, 0));
    EXPECT_EQ(0, doc().OnTabletEvent(0, PenSample(15, 25)));
    EXPECT_EQ(1, doc().OnKeyDown(nullptr, VK_LEFT, 0));
    EXPECT_TRUE(sink.log.entries.empty());
    EXPECT_TRUE(shell.pointer.empty());
    EXPECT_TRUE(shell.pickedColors.empty());
    EXPECT_EQ(kDefaultZoomStep, doc().zoomStep);
}

} // namespace
