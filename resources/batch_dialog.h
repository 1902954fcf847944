// Dialog template and control ids of batch conversion ("一括変換").
#pragma once

#define IDD_BATCH 211

#define IDC_BATCH_SAVER 1310
#define IDC_BATCH_PROGRESS 1311
#define IDC_BATCH_COMMAND 1312
#define IDC_BATCH_STEPS 1313
#define IDC_BATCH_ADD 1314
#define IDC_BATCH_REMOVE 1315
#define IDC_BATCH_UP 1316
#define IDC_BATCH_COUNTS 1317
#define IDC_BATCH_DOWN 1319
