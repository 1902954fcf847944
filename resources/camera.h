// Resource ids of the camera layer: the camera tool window (dialog 227),
// its right-click menu (228), the grid coordinate dialog (231) and the
// grid-plane buttons' bitmaps (229 XY, 230 XZ, 231 YZ; drawn by
// images/make_camera_images.py). Included by the program's resource script
// and by the camera tool window's code.
#pragma once

// Dialogs and menus.
#define IDD_CAMERA_TOOL 227
#define IDR_MENU_CAMERA 228
#define IDD_GRID_COORD 231

// Bitmaps.
#define IDB_GRID_XY 229
#define IDB_GRID_XZ 230
#define IDB_GRID_YZ 231

// The camera tool window's controls.
#define IDC_CAMERA_KIND_PERSPECTIVE 1367
#define IDC_CAMERA_KIND_FREE 1368
#define IDC_CAMERA_GRID_XZ 1369
#define IDC_CAMERA_GRID_YZ 1370
#define IDC_CAMERA_GRID_XY 1371
#define IDC_CAMERA_ADD 1374
#define IDC_CAMERA_DELETE 1375
#define IDC_CAMERA_LIST 1376
#define IDC_CAMERA_DUPLICATE 1377
#define IDC_CAMERA_UP 1378
#define IDC_CAMERA_DOWN 1379
#define IDC_CAMERA_RENAME 1380
#define IDC_CAMERA_FOLLOW 1381
#define IDC_CAMERA_INTERVAL_EDIT 1382
#define IDC_CAMERA_INTERVAL_SPIN 1383
#define IDC_CAMERA_LINES_X_EDIT 1384
#define IDC_CAMERA_LINES_X_SPIN 1385
#define IDC_CAMERA_LINES_Y_EDIT 1386
#define IDC_CAMERA_LINES_Y_SPIN 1387
#define IDC_CAMERA_LINES_Z_EDIT 1388
#define IDC_CAMERA_LINES_Z_SPIN 1389

// The grid coordinate dialog's controls.
#define IDC_GRID_COORD_X_EDIT 1377
#define IDC_GRID_COORD_X_SPIN 1378
#define IDC_GRID_COORD_Y_EDIT 1379
#define IDC_GRID_COORD_Y_SPIN 1380
#define IDC_GRID_COORD_Z_EDIT 1381
#define IDC_GRID_COORD_Z_SPIN 1382

// The right-click menu's commands.
#define IDM_CAMERA_RESET_HIT_GUIDE 33262
#define IDM_CAMERA_RESET_GUIDE_PAIR 33266
#define IDM_CAMERA_RESET_ALL_GUIDES 33267
#define IDM_CAMERA_RESET_ALL_GRIDS 33272
#define IDM_CAMERA_RESET_GRID_XZ 33274
#define IDM_CAMERA_RESET_GRID_YZ 33277
#define IDM_CAMERA_RESET_GRID_XY 33278
#define IDM_CAMERA_GRID_COORD 33280

// The model tool window (dialog 232): the camera window's controls above,
// its mode, snap and step controls.
#define IDD_MODEL_TOOL 232
#define IDC_MODEL_MODE_SELECT 1367
#define IDC_MODEL_MODE_CREATE 1368
#define IDC_MODEL_STEP_EDIT 1390
#define IDC_MODEL_STEP_SPIN 1391
#define IDC_MODEL_SNAP 1392
