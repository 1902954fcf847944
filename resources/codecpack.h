// Resource ids of the codec plug-in's save-option dialogs (codecpack.rc).
#pragma once

#define IDD_SAVE_BMP 187
#define IDD_SAVE_PNG 188
#define IDD_SAVE_GIF 189
#define IDD_SAVE_JPEG 190

// BMP pixel formats: 12 consecutive radio buttons.
#define IDC_SAVE_BMP_FIRST 1000
#define IDC_SAVE_BMP_LAST 1011
#define IDC_SAVE_DITHER 1012
// PNG pixel formats: 4 radio buttons.
#define IDC_SAVE_PNG_FIRST 1224
#define IDC_SAVE_PNG_LAST 1227
#define IDC_SAVE_THRESHOLD_EDIT 1228
#define IDC_SAVE_THRESHOLD_SPIN 1230
// GIF pixel formats: 2 radio buttons.
#define IDC_SAVE_GIF_FIRST 1231
#define IDC_SAVE_GIF_LAST 1232
#define IDC_SAVE_QUALITY_EDIT 1233
#define IDC_SAVE_QUALITY_SPIN 1234
#define IDC_SAVE_NONZERO_BLACK 1235
