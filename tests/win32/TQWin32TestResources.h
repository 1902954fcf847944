// Ids of the templates in TQWin32TestResources.rc.
#pragma once

#define IDD_TEST_PLAIN 9001
#define IDC_TEST_FIRST 9002
#define IDC_TEST_SECOND 9003
