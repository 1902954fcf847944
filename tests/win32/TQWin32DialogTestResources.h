// Ids of the dialog templates and bitmaps in TQWin32DialogTestResources.rc
// (the dialog tests' range 21000-21999). Control ids are local to each
// template.
#pragma once

// A page with an edit box, OK (default), Cancel and a close button (105).
#define IDD_DLGTEST_PLAIN 21000
#define IDC_DLGTEST_EDIT 21001
#define IDC_DLGTEST_OTHER_EDIT 21002
#define IDC_DLGTEST_CLOSE 105

// A page for the layout rules: four buttons with different rules.
#define IDD_DLGTEST_LAYOUT 21010
#define IDC_DLGTEST_LAYOUT_A 21011
#define IDC_DLGTEST_LAYOUT_B 21012
#define IDC_DLGTEST_LAYOUT_C 21013

// Two sheet pages with one push button each (the same id on both).
#define IDD_DLGTEST_SHEET_A 21020
#define IDD_DLGTEST_SHEET_B 21021
#define IDC_DLGTEST_SHEET_BUTTON 21022
#define IDC_DLGTEST_SHEET_A_ONLY 21023

// Text, list and button items.
#define IDD_DLGTEST_TEXT 21030
#define IDC_DLGTEST_LABEL 21031
#define IDC_DLGTEST_LINK 21032
#define IDC_DLGTEST_NAME 21033
#define IDC_DLGTEST_LIST 21034
#define IDC_DLGTEST_COMBO 21035
#define IDC_DLGTEST_COMBO_LIST 21036
#define IDC_DLGTEST_CHECK 21037
#define IDC_DLGTEST_RADIO_1 21040
#define IDC_DLGTEST_RADIO_2 21041
#define IDC_DLGTEST_RADIO_3 21042
#define IDC_DLGTEST_BITMAP_BUTTON 21043
#define IDC_DLGTEST_BITMAP_CHECK 21044
#define IDC_DLGTEST_BRADIO_1 21045
#define IDC_DLGTEST_BRADIO_2 21046
#define IDC_DLGTEST_BRADIO_3 21047
#define IDC_DLGTEST_NOT_RADIO 21048

// Value items.
#define IDD_DLGTEST_VALUES 21060
#define IDC_DLGTEST_SPIN_EDIT 21061
#define IDC_DLGTEST_SPIN 21062
#define IDC_DLGTEST_DSPIN_EDIT 21063
#define IDC_DLGTEST_DSPIN 21064
#define IDC_DLGTEST_SLIDER 21065
#define IDC_DLGTEST_SLIDER_EDIT 21066
#define IDC_DLGTEST_SLIDER_SPIN 21067
#define IDC_DLGTEST_DSLIDER 21068
#define IDC_DLGTEST_DSLIDER_EDIT 21069
#define IDC_DLGTEST_DSLIDER_SPIN 21070
#define IDC_DLGTEST_PROGRESS 21071

// Every item kind in one dialog (the screenshot).
#define IDD_DLGTEST_ALL 21090

// Button bitmaps (16 x 16).
#define IDB_DLGTEST_PEN 21100
#define IDB_DLGTEST_ERASER 21101
#define IDB_DLGTEST_FILL 21102
