// Ids of the resources in TQWin32FrameTestResources.rc (the frame, bar and
// tablet tests use 20000 .. 20999).
#pragma once

#define IDM_TEST_FRAME 20001
#define IDM_TEST_DOCUMENT 20002
#define IDM_TEST_DOCUMENT_SHORT 20003
#define IDB_TEST_TOOLSTRIP 20010
#define IDC_TEST_DOCUMENT_COMMAND 20100
