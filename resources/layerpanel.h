// Resource ids of the layer panel (dialog 143, its button images and its
// context menus) and of its commands. Included by the program's resource
// script and by the panel's code; the control ids are those the panel binds
// by, the command ids those of the program's command table.
#pragma once

// Dialog.
#define IDD_LAYER_PANEL 143

// Controls of the layer panel.
#define IDC_LAYER_LIST 1101
#define IDC_LAYER_ADD_DRAW 1103
#define IDC_LAYER_ADD_PATH 1104
#define IDC_LAYER_DUPLICATE 1106
#define IDC_LAYER_DELETE 1107
#define IDC_LAYER_OPACITY 1109
#define IDC_LAYER_OPACITY_EDIT 1110
#define IDC_LAYER_OPACITY_SPIN 1111
#define IDC_LAYER_BLEND 1112
#define IDC_LAYER_MERGE_DOWN 1115
#define IDC_LAYER_MOVE_UP 1116
#define IDC_LAYER_MOVE_DOWN 1118
#define IDC_LAYER_OPACITY_LABEL 1124
#define IDC_LAYER_MASK_BELOW 1212
#define IDC_LAYER_PROTECT_OPACITY 1214
#define IDC_LAYER_SHOW_SUBLAYERS 1218

// Button images (16 x 16).
#define IDB_LAYER_ADD_DRAW 159
#define IDB_LAYER_DUPLICATE 160
#define IDB_LAYER_MERGE_DOWN 161
#define IDB_LAYER_DELETE 170
#define IDB_LAYER_MOVE_UP 171
#define IDB_LAYER_MOVE_DOWN 172
#define IDB_LAYER_ADD_PATH 194

// Context menus of the rows: layers (130 others, 178 text, 181 path
// layers) and sub-layers (182 path objects, 183 texts, 184 others).
#define IDR_MENU_LAYER 130
#define IDR_MENU_LAYER_TEXT 178
#define IDR_MENU_LAYER_PATH 181
#define IDR_MENU_SUBLAYER_PATH 182
#define IDR_MENU_SUBLAYER_TEXT 183
#define IDR_MENU_SUBLAYER 184

// Commands of the context menus.
#define IDM_LAYER_RENAME 32772
#define IDM_LAYER_DELETE 32775
#define IDM_LAYER_DUPLICATE 32840
#define IDM_LAYER_TO_TOP 32846
#define IDM_LAYER_UP 32847
#define IDM_LAYER_DOWN 32848
#define IDM_LAYER_TO_BOTTOM 32849
#define IDM_LAYER_MERGE_DOWN 32855
#define IDM_LAYER_VISIBLE 32858
#define IDM_LAYER_OTHERS_VISIBLE 32864
#define IDM_LAYER_SELECT_OPACITY 32874
#define IDM_TEXT_REVERT_TO_TEXT 32899
#define IDM_TEXT_REVERT_TRANSFORM 32900
#define IDM_TEXT_REVERT_POSITIONS 32901
#define IDM_TEXT_TO_DRAW 32970
#define IDM_LAYER_GROUP 33000
#define IDM_PATH_LAYER_TO_DRAW 33024
#define IDM_PATH_LAYER_REVERT 33025
#define IDM_PATH_DUPLICATE 33212
#define IDM_PATH_DELETE 33213
#define IDM_PATH_RENAME 33214
#define IDM_PATH_TO_TOP 33215
#define IDM_PATH_UP 33216
#define IDM_PATH_DOWN 33217
#define IDM_PATH_TO_BOTTOM 33218
#define IDM_PATH_VISIBLE 33219
#define IDM_PATH_OTHERS_VISIBLE 33220
#define IDM_SUBLAYER_ADD_DRAW 33224
#define IDM_PATH_TO_DRAW 33228
#define IDM_PATH_REVERT 33229
#define IDM_SUBLAYER_ADD_TEXT 33230
#define IDM_SUBLAYER_MERGE_DOWN 33231
#define IDM_SUBLAYER_DISCARD 33247
