// The document window's skeleton: a windowless document is built and torn
// down without a window or a shell, its initial state is the documented
// one, and the methods still to come refuse.
#include <gtest/gtest.h>

#include "DocumentFixtureWin32.h"

using docwindowtest::WindowlessDocument;

namespace {

TEST(DocumentWindowSkeleton, WithoutShellTheProgramDefaultsServe)
{
    DocumentWindow document(GetModuleHandleW(nullptr));
    EXPECT_EQ(GetShellServices(), document.shell);
    EXPECT_EQ(20, document.history.maximum);
    EXPECT_EQ(nullptr, document.handle);
    EXPECT_EQ(nullptr, document.workBuffer);
}

TEST_F(WindowlessDocument, InitialStateIsTheEmptyDocument)
{
    DocumentWindow& d = doc();
    EXPECT_EQ(0, d.width);
    EXPECT_EQ(0, d.height);
    EXPECT_EQ(0x00FFFFFFu, d.canvasColor);
    EXPECT_EQ(-1, d.currentLayer);
    EXPECT_EQ(0, d.layers.GetCount());
    EXPECT_EQ(1, d.layerSerial);
    EXPECT_EQ(kToolIdle, d.toolInProgress);
    EXPECT_EQ(4, d.zoomStep);
    EXPECT_EQ(100, d.zoomPercent);
    EXPECT_EQ(-1, d.formatId);
    EXPECT_EQ(-1, d.returnTool);
    EXPECT_EQ(16, d.gridWidth);
    EXPECT_EQ(16, d.gridHeight);
    EXPECT_EQ(0x3FFF0000u, d.gridColor);
    EXPECT_FALSE(d.modified);
    EXPECT_FALSE(d.unsavedNew);
    EXPECT_FALSE(d.background);
    EXPECT_EQ(&d.strokeHost, d.stroke.host);
    EXPECT_GE(d.minWidth, 128);
}

TEST_F(WindowlessDocument, MethodsStillToComeRefuse)
{
    DocumentWindow& d = doc();
    EXPECT_EQ(-1, d.AddDrawLayer());
    EXPECT_EQ(-1, d.SelectAll(false));
    EXPECT_FALSE(d.FloatSelection(true));
    EXPECT_EQ(nullptr, d.GetSelectionBitmap());
    EXPECT_EQ(-1, d.Paste());
}

} // namespace
