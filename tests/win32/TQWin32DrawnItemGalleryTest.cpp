// Every drawn item in one dialog: the colour pair, a colour button, the HSV
// and gradation pickers and a picture list of layer thumbnails. With
// TQ_DRAWN_GALLERY_MS set the dialog stays on the screen that long, for a
// screenshot.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "TQWin32DrawnItemTestSupport.h"
#include "win32/TQWin32DialogItemColor.h"
#include "win32/TQWin32DialogItemColorPicker.h"

using namespace tqdrawntest;
using tqwin32test::DrainQuit;
using tqwin32test::PumpUntil;
using tqwin32test::Watchdog;

// Builds one dialog from five drawn items, shows it and checks that each item has a frame buffer
// and that the list's selection, scroll bar and cell width agree. The items are made first and
// passed in through the create info, and the sizes are read only after CreateAndShow has
// succeeded. The optional hold time lengthens both the watchdog limit and the message pumping at
// the end.
TEST(DrawnItemGallery, OneDialogHoldsEveryDrawnItem)
{
    const char* hold = getenv("TQ_DRAWN_GALLERY_MS");
    // The limit grows with the hold: a value of 5000 gives 13000 ms, leaving 8000 for the test
    // itself.
    Watchdog watchdog(hold ? atoi(hold) + 8000 : 8000);
    DrawnDialog dialog;
    TQWin32DialogItemColorSelector* pair =
        new TQWin32DialogItemColorSelector(IDC_DRAWNTEST_GALLERY_SELECTOR, 0xFFC03030, 0xFFF8F4E8);
    TQWin32DialogItemColorButton* canvas = new TQWin32DialogItemColorButton(IDC_DRAWNTEST_GALLERY_BUTTON, 0xFFB8D8F0);
    TQWin32DialogItemHSVColorPicker* hsv =
        new TQWin32DialogItemHSVColorPicker(IDC_DRAWNTEST_GALLERY_HSV, 0, 207, 192);
    TQWin32DialogItemGradationColorPicker* gradation =
        new TQWin32DialogItemGradationColorPicker(IDC_DRAWNTEST_GALLERY_GRADATION);
    TQWin32DialogItemPictureList* layers = new TQWin32DialogItemPictureList(
        IDC_DRAWNTEST_GALLERY_LIST, 0, 44, TQ_PLS_MULTIPLE | TQ_PLS_VSCROLL | TQ_PLS_DRAG_ITEMS, TQ_PLN_SELECT);
    static const wchar_t* const names[] = {L"線画", L"影", L"塗り", L"ハイライト", L"下書き", L"背景"};
    static const uint32_t colours[] = {0xFF303030, 0xFF6060A0, 0xFFE07050, 0xFFF0E060, 0xFF70A0D0, 0xFFF0F0F0};
    for (int32_t i = 0; i < 6; ++i) {
        ThumbnailItem* item = new ThumbnailItem(colours[i], nullptr, names[i]);
        // The flag is set before AddItem. The checks below expect two selected items and the first
        // of them, index 2, as the current one.
        item->selected = i == 2 || i == 3;
        layers->AddItem(item, false, false);
    }
    TQWin32DialogItem* items[] = {pair, canvas, hsv, gradation, layers};
    // The count 5 must match the length of items.
    TQWin32DialogWindowCreateInfo info(IDD_DRAWNTEST_GALLERY, false, 5, items);
    info.className.Assign(L"TQDrawnGallery");
    info.title.Assign(L"色とレイヤー");
    info.placement = 4;
    ASSERT_TRUE(dialog.CreateAndShow(&info));
    gradation->SetStartColor(0xFFC03030);
    gradation->SetEndColor(0xFF3050C0);
    // The casts give the braced list a single element type; the five pointers have different
    // classes, so it could not be deduced without them.
    for (TQWin32DialogItemDIB* item : {static_cast<TQWin32DialogItemDIB*>(pair), static_cast<TQWin32DialogItemDIB*>(canvas),
                                      static_cast<TQWin32DialogItemDIB*>(hsv), static_cast<TQWin32DialogItemDIB*>(gradation),
                                      static_cast<TQWin32DialogItemDIB*>(layers)}) {
        ASSERT_NE(item->GetFrameBuffer(), nullptr) << item->controlId;
        EXPECT_GT(item->GetWidth(), 0);
    }
    EXPECT_EQ(layers->selectedCount, 2);
    EXPECT_EQ(layers->currentIndex, 2);
    // Windows keeps this style bit in step with whether the bar is shown.
    EXPECT_TRUE(GetWindowLongW(layers->controlHandle, GWL_STYLE) & WS_VSCROLL);
    // The buffer was made again for the client area the scroll bar left.
    RECT client;
    GetClientRect(layers->controlHandle, &client);
    EXPECT_EQ(layers->GetWidth(), client.right);
    EXPECT_EQ(layers->cellWidth, client.right);
    UpdateWindow(dialog.handle);
    // The condition is never true, so only the timeout ends the pumping.
    if (hold) PumpUntil([] { return false; }, atoi(hold));
    dialog.Close(true);
    DrainQuit();
}
