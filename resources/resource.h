// Resource ids of the program (tequo2_free) and its version texts; included
// by the resource scripts and by the code.
#pragma once

// Dialogs.
#define IDD_ABOUT 103

// Icons.
#define IDI_TEQUO2 107

// Items of the about box: description, version, legal notice, note.
#define IDC_ABOUT_DESCRIPTION 1324
#define IDC_ABOUT_VERSION 1325
#define IDC_ABOUT_COPYRIGHT 1326
#define IDC_ABOUT_NOTE 1327

// Version resource.
#define TQ_FILE_VERSION 1, 0, 0, 1
#define TQ_FILE_VERSION_TEXT "1.0.0.1"
#define TQ_FILE_DESCRIPTION "てくお２"
#define TQ_LEGAL_COPYRIGHT "Copyright (C) vomel"
