// Resource ids of the filter plug-in (effectpack.rc).
#pragma once

#define IDD_FILTER_BLUR 205
#define IDD_FILTER_SHARP 206
#define IDD_FILTER_SCROLL 207
#define IDD_FILTER_NOISE 208
#define IDD_FILTER_MOSAIC 209
#define IDD_FILTER_CHANNEL_SWAP 210
#define IDD_FILTER_PALETTE 211

// The scroll dialog's shifts and path switch.
#define IDC_FILTER_MOVE_X 1001
#define IDC_FILTER_MOVE_X_EDIT 1002
#define IDC_FILTER_MOVE_X_SPIN 1003
#define IDC_FILTER_MOVE_Y 1004
#define IDC_FILTER_MOVE_Y_EDIT 1005
#define IDC_FILTER_MOVE_Y_SPIN 1006
#define IDC_FILTER_KEEP_PATH 1007

// The mosaic dialog's cell sides.
#define IDC_FILTER_CELL_X 1011
#define IDC_FILTER_CELL_X_EDIT 1007
#define IDC_FILTER_CELL_X_SPIN 1008
#define IDC_FILTER_CELL_Y 1012
#define IDC_FILTER_CELL_Y_EDIT 1009
#define IDC_FILTER_CELL_Y_SPIN 1010

// The other dialogs' controls (the palette making dialog's count uses the
// strength row's ids).

#define IDC_FILTER_GRAY 1004
#define IDC_FILTER_SOURCE_R 1013
#define IDC_FILTER_SOURCE_G 1014
#define IDC_FILTER_SOURCE_B 1015
#define IDC_FILTER_SOURCE_A 1016
#define IDC_FILTER_LINK 1017
#define IDC_FILTER_RESET 1018
#define IDC_FILTER_STRENGTH 1300
#define IDC_FILTER_STRENGTH_EDIT 1301
#define IDC_FILTER_STRENGTH_SPIN 1302
#define IDC_FILTER_PREVIEW 1303
#define IDC_FILTER_BOUNDARY 1332
