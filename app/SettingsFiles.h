// The main window's two settings files in the settings folder, as plain
// data and their readers and writers over any stream:
//
// Config.dat (version 5, type tag "COnf"): the preferences, the new-image
// values, command amounts, the three recent lists and two folders.
// Window.dat (version 0, type tag "COnf"): the frame's rectangle and the
// eight tool windows' rectangles and visible flags.
//
// Both start with the settings-file header (core/io/TQSettingsFile.h);
// numbers are little-endian, a bool is one byte 0 or 1, a text an int32 byte
// length and that many Shift-JIS bytes. The main window copies its settings
// into these records, reads or writes them, and copies them back
// (MainWindowSettingsWin32.cpp); the files go through the safe save.
//
// Everything read is outside input. A value outside its range refuses the
// file: nothing of it is taken, the record keeps what it held (the
// defaults). Texts are bounded: a path of more than 259 bytes, or a text
// with a zero byte in it, counts as damage like any other value out of
// range. An empty entry of a recent list is dropped by the writer and by
// the reader alike.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"
#include "core/containers/TQArray.h"
#include "core/io/TQFile.h"
#include "core/text/TQString.h"

// Type tag of both files, and the versions they are written with.
const uint32_t kSettingsTypeTag = 0x666E4F43u;  // "COnf"
const uint32_t kConfigVersion = 5;
const uint32_t kWindowPlacementVersion = 0;

// The longest path (bytes, without a terminator) and the longest recent
// list the files keep.
const int32_t kSettingsPathLimit = 259;
const int32_t kRecentListLimit = 10;

// The number of tool windows whose placements Window.dat keeps.
const int32_t kPlacementToolCount = 8;

struct ProgramConfig {
    int32_t undoSteps = 30;           // 5..100
    int32_t memoryLimitMB = 512;      // at least 64, at most the largest limit
    bool gridOn = false;
    int32_t gridWidth = 16;           // 4..5120
    int32_t gridHeight = 16;
    uint32_t gridColor = 0x3FFF0000u;
    bool showPaths = true;            // version 3 and later
    bool documentsMaximized = false;  // version 1 and later
    int32_t newWidth = 512;           // 1..5120
    int32_t newHeight = 512;
    uint32_t newCanvasColor = 0xFFFFFFFFu;
    bool newTransparent = true;
    int32_t newLayerKind = 0;         // 0..2, version 2 and later
    int32_t fillMode = 0;             // 0..3
    int32_t selectionBlur = 1;        // 1..20
    int32_t selectionShrink = 1;      // 1..100, version 1 and later
    int32_t selectionExpand = 1;      // 1..100, version 1 and later
    TQArray<TQString> recentOpened;   // at most 10 each
    TQArray<TQString> recentSaved;
    TQArray<TQString> recentFolders;
    TQString layerFileFolder;         // version 4 and later
    TQString workFolderBase;          // version 5 and later
};

// Reads Config.dat from the stream into config. False when the header is
// not "TQa2", "COnf" with a version 0..5, or when a value is out of range
// or cut short; config is then unchanged. A memory limit above
// largestLimitMB is lowered to it. Lists are appended to (the caller
// passes them empty).
bool ReadConfigFile(TQFile* file, ProgramConfig* config, int32_t largestLimitMB);
// Writes version 5 with every field. List entries and folders that the
// reader would refuse (longer than 259 bytes, or with a zero byte) are left
// out; at most 10 entries per list. False when a write fails.
bool WriteConfigFile(TQFile* file, const ProgramConfig& config);

// A stored rectangle: left, top, right, bottom. Valid when left <= right
// and top <= bottom.
bool IsStoredRectValid(const RECT& rect);

struct WindowPlacementData {
    RECT frame;
    RECT tools[kPlacementToolCount];
    bool visible[kPlacementToolCount];
};

// Reads Window.dat into data: the header must be "TQa2", "COnf", version
// 0; the frame rectangle must be there whole. A valid stored rectangle
// replaces the one in data, a stored visible flag replaces its flag; the
// tool records end at the first one that is not there whole. False (data
// untouched) for a wrong header or a missing frame rectangle.
bool ReadWindowPlacementFile(TQFile* file, WindowPlacementData* data);
bool WriteWindowPlacementFile(TQFile* file, const WindowPlacementData& data);
