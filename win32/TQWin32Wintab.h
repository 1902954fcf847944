// The part of the Wintab pen-tablet interface that the tablet object binds:
// the records, constants and function types of the driver library
// (wintab32.dll), which the program loads at run time and never links.
//
// The packet layout is the one the tablet asks for (PK_CURSOR | PK_BUTTONS
// | PK_X | PK_Y | PK_NORMAL_PRESSURE, all absolute): five 32-bit fields,
// 20 bytes. The records are as the interface defines them: 32-bit fields
// (UINT, DWORD, LONG, int) on both 32-bit and 64-bit Windows.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

DECLARE_HANDLE(HCTX);

typedef uint32_t WTPKT;
typedef uint32_t FIX32;

// Information categories and indexes of WTInfoA.
enum : uint32_t {
    WTI_DEFCONTEXT = 3,
    WTI_DEVICES = 100,
    DVC_NPRESSURE = 15,
};

// Context options and packet fields.
enum : uint32_t {
    CXO_SYSTEM = 0x0001,
    CXO_MESSAGES = 0x0004,
    PK_CURSOR = 0x0020,
    PK_BUTTONS = 0x0040,
    PK_X = 0x0080,
    PK_Y = 0x0100,
    PK_NORMAL_PRESSURE = 0x0400,
};

// The packet message the driver posts to the context's window: wParam the
// packet serial, lParam the context.
enum : UINT { WT_PACKET = 0x7FF0 };

struct AXIS {
    int32_t axMin;
    int32_t axMax;
    uint32_t axUnits;
    FIX32 axResolution;
};

struct LOGCONTEXTA {
    char lcName[40];
    uint32_t lcOptions;
    uint32_t lcStatus;
    uint32_t lcLocks;
    uint32_t lcMsgBase;
    uint32_t lcDevice;
    uint32_t lcPktRate;
    WTPKT lcPktData;
    WTPKT lcPktMode;
    WTPKT lcMoveMask;
    uint32_t lcBtnDnMask;
    uint32_t lcBtnUpMask;
    int32_t lcInOrgX;
    int32_t lcInOrgY;
    int32_t lcInOrgZ;
    int32_t lcInExtX;
    int32_t lcInExtY;
    int32_t lcInExtZ;
    int32_t lcOutOrgX;
    int32_t lcOutOrgY;
    int32_t lcOutOrgZ;
    int32_t lcOutExtX;
    int32_t lcOutExtY;
    int32_t lcOutExtZ;
    FIX32 lcSensX;
    FIX32 lcSensY;
    FIX32 lcSensZ;
    int32_t lcSysMode;
    int32_t lcSysOrgX;
    int32_t lcSysOrgY;
    int32_t lcSysExtX;
    int32_t lcSysExtY;
    FIX32 lcSysSensX;
    FIX32 lcSysSensY;
};

// One packet of the requested fields, in the driver's order.
struct TQWin32TabletPacket {
    uint32_t cursor;          // cursor number; 2 is the pen's other end
    uint32_t buttons;         // bit 0: the tip touches
    int32_t x;
    int32_t y;
    uint32_t normalPressure;
};

static_assert(sizeof(TQWin32TabletPacket) == 20, "the driver delivers 20-byte packets");
static_assert(sizeof(LOGCONTEXTA) == 172, "the driver's context record");

// The functions the tablet binds by name.
typedef HCTX(WINAPI* WTOpenAFunction)(HWND window, LOGCONTEXTA* context, BOOL enable);
typedef BOOL(WINAPI* WTCloseFunction)(HCTX context);
typedef UINT(WINAPI* WTInfoAFunction)(UINT category, UINT index, void* output);
typedef BOOL(WINAPI* WTOverlapFunction)(HCTX context, BOOL toTop);
typedef BOOL(WINAPI* WTPacketFunction)(HCTX context, UINT serial, void* packet);
typedef int(WINAPI* WTPacketsGetFunction)(HCTX context, int maximum, void* packets);
typedef BOOL(WINAPI* WTQueueSizeSetFunction)(HCTX context, int size);
