// Ids of the dialog templates in TQWin32DrawnItemTestResources.rc (the drawn
// item tests' range 23000-23999). Control ids are local to each template.
#pragma once

// Colour items: a colour button, the pair of current colours, the HSV and
// gradation pickers, and a control of no size (its buffer cannot be made).
#define IDD_DRAWNTEST_COLORS 23000
#define IDC_DRAWNTEST_BUTTON 23001
#define IDC_DRAWNTEST_SELECTOR 23002
#define IDC_DRAWNTEST_HSV 23003
#define IDC_DRAWNTEST_GRADATION 23004
#define IDC_DRAWNTEST_EMPTY 23005

// A picture list (the tests give it exact pixel sizes) and a plain button.
#define IDD_DRAWNTEST_LIST 23010
#define IDC_DRAWNTEST_LIST 23011

// Every drawn item in one dialog (the screenshot).
#define IDD_DRAWNTEST_GALLERY 23020
#define IDC_DRAWNTEST_GALLERY_SELECTOR 23021
#define IDC_DRAWNTEST_GALLERY_BUTTON 23022
#define IDC_DRAWNTEST_GALLERY_HSV 23023
#define IDC_DRAWNTEST_GALLERY_GRADATION 23024
#define IDC_DRAWNTEST_GALLERY_LIST 23025
