// Resource ids of the list tool windows: the brush list (dialog 141), the
// texture list (149) and the named colour palettes (200), their button
// images and their context menus. Included by the program's resource script
// and by the palettes' code.
#pragma once

// Dialogs.
#define IDD_BRUSH_LIST 141
#define IDD_TEXTURE_LIST 149
#define IDD_PALETTE 200

// Controls.
#define IDC_BRUSH_LIST 1201
#define IDC_TEXTURE_FROM_SELECTION 1204
#define IDC_TEXTURE_FROM_FILE 1205
#define IDC_TEXTURE_LIST 1206
#define IDC_PALETTE_ADD_OTHER 1256
#define IDC_PALETTE_ADD_ACTIVE 1257
#define IDC_PALETTE_LIST 1258
#define IDC_PALETTE_TEXT 1333

// Button images (16 x 16).
#define IDB_TEXTURE_FROM_SELECTION 185
#define IDB_TEXTURE_FROM_FILE 186
#define IDB_PALETTE_ADD_ACTIVE 192
#define IDB_PALETTE_ADD_OTHER 193

// Context menus: the tabs (131 brushes, 176 textures, 180 colours) and the
// entries (175, 177, 179).
#define IDR_MENU_BRUSH_TAB 131
#define IDR_MENU_BRUSH 175
#define IDR_MENU_TEXTURE_TAB 176
#define IDR_MENU_TEXTURE 177
#define IDR_MENU_PALETTE 179
#define IDR_MENU_PALETTE_TAB 180

// Commands of the brush list's menus.
#define IDM_BRUSH_TAB_RENAME 32771
#define IDM_BRUSH_TAB_LEFT 32774
#define IDM_BRUSH_TAB_RIGHT 32777
#define IDM_BRUSH_TAB_DELETE 32779
#define IDM_BRUSH_TAB_ADD 32803
#define IDM_BRUSH_TAB_IMPORT 32979
#define IDM_BRUSH_TAB_EXPORT 32980
#define IDM_BRUSH_RENAME 32789
#define IDM_BRUSH_DELETE 32791

// Commands of the texture list's menus.
#define IDM_TEXTURE_TAB_RENAME 32793
#define IDM_TEXTURE_TAB_LEFT 32794
#define IDM_TEXTURE_TAB_RIGHT 32795
#define IDM_TEXTURE_TAB_DELETE 32796
#define IDM_TEXTURE_TAB_ADD 32797
#define IDM_TEXTURE_TAB_IMPORT 32977
#define IDM_TEXTURE_TAB_EXPORT 32978
#define IDM_TEXTURE_RENAME 32802
#define IDM_TEXTURE_DELETE 32801

// Commands of the palette window's menus.
#define IDM_PALETTE_RENAME 33010
#define IDM_PALETTE_DELETE 32902
#define IDM_PALETTE_TAB_RENAME 32903
#define IDM_PALETTE_TAB_LEFT 32904
#define IDM_PALETTE_TAB_RIGHT 32905
#define IDM_PALETTE_TAB_DELETE 32906
#define IDM_PALETTE_TAB_ADD 32907
#define IDM_PALETTE_TAB_IMPORT 32983
#define IDM_PALETTE_TAB_EXPORT 32984
