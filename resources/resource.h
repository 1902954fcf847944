// Resource ids of the program (tequo2_free) and its version texts; included
// by the resource scripts and by the code. Command ids of the menus are
// the commands' own ids (app/CommandIds.h names the ones the code uses).
#pragma once

// Dialogs.
#define IDD_ABOUT 103
#define IDD_ENVIRONMENT 201
#define IDD_FILE_CREATE 202
#define IDD_LICENSE_AGREEMENT 213

// Menus: the frame menu shown while no document is open, and the document
// menu.
#define IDR_MENU_FRAME 109
#define IDR_MENU_DOCUMENT 129

// Icons.
#define IDI_TEQUO2 107

// Strings: the user agreement shown at the first start.
#define IDS_LICENSE_AGREEMENT 107

// Bitmaps: the tool-bar strip (14 images of 16 x 16).
#define IDB_TOOLBAR 151

// Cursors of the transform tools (the main window's cursor table lists
// them as entries 1..10 in the order 202, 205, 206, 204, 207, 203, 208, 209,
// 210, 211).
#define IDC_CURSOR_MOVE 202
#define IDC_CURSOR_ROTATE_UPPER_RIGHT 203
#define IDC_CURSOR_SIZE_NWSE 204
#define IDC_CURSOR_SIZE_WE 205
#define IDC_CURSOR_SIZE_NS 206
#define IDC_CURSOR_SIZE_NESW 207
#define IDC_CURSOR_ROTATE_UPPER_LEFT 208
#define IDC_CURSOR_ROTATE_LOWER_LEFT 209
#define IDC_CURSOR_ROTATE_LOWER_RIGHT 210
#define IDC_CURSOR_SCALE 211

// Items of the about box: description, version, legal notice, note.
#define IDC_ABOUT_DESCRIPTION 1324
#define IDC_ABOUT_VERSION 1325
#define IDC_ABOUT_COPYRIGHT 1326
#define IDC_ABOUT_NOTE 1327

// Items of the user-agreement dialog: the agreement text and the link to
// the program's web page.
#define IDC_AGREEMENT_TEXT 1328
#define IDC_AGREEMENT_LINK 1331

// Items of the preferences dialog.
#define IDC_ENV_UNDO_EDIT 1259
#define IDC_ENV_UNDO_SPIN 1260
#define IDC_ENV_GRID_COLOR 1261
#define IDC_ENV_MEMORY_EDIT 1263
#define IDC_ENV_MEMORY_SPIN 1265
#define IDC_ENV_GRID_WIDTH_EDIT 1267
#define IDC_ENV_GRID_WIDTH_SPIN 1269
#define IDC_ENV_GRID_HEIGHT_EDIT 1271
#define IDC_ENV_GRID_HEIGHT_SPIN 1274
#define IDC_ENV_TEMP_FOLDER 1365
#define IDC_ENV_TEMP_BROWSE 1366

// Items of the new-image dialog.
#define IDC_NEW_TRANSPARENT 1262
#define IDC_NEW_WIDTH_EDIT 1264
#define IDC_NEW_WIDTH_SPIN 1266
#define IDC_NEW_HEIGHT_EDIT 1268
#define IDC_NEW_HEIGHT_SPIN 1270
#define IDC_NEW_CANVAS_COLOR 1272
#define IDC_NEW_LAYER_TYPE 1351

// Version resource.
#define TQ_FILE_VERSION 1, 0, 0, 1
#define TQ_FILE_VERSION_TEXT "1.0.0.1"
#define TQ_FILE_DESCRIPTION "てくお２"
#define TQ_LEGAL_COPYRIGHT "Copyright (C) vomel"
