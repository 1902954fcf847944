// The key-assignment dialog ("キーボード設定", template 203) of the File
// menu's keyboard command: the commands of one category at a time, the
// key combination of the chosen command, and what that combination runs
// now. The dialog edits a copy of the main window's table; "設定" hands
// the copy back (when anything changed), "キャンセル" drops it.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/text/TQString.h"
#include "win32/TQWin32DialogWindow.h"

class CommandTable;

class KeyAssignFileProcessDialog : public TQWin32DialogWindow {
public:
    KeyAssignFileProcessDialog(HINSTANCE instance, const CommandTable& commands, const TQArray<ACCEL>& table);

    TQWin32DialogWindowCreateInfo* MakeCreateInfo();
    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;

    // The commands of a category (0..10) in table order into the command
    // list; then the first is selected.
    void FillCommandList(int32_t category);
    // Shows the command's first entry in the key controls.
    void SelectCommand(int32_t index);
    // The combination of the key controls: flags with the virtual-key and
    // no-invert bits; false for "未設定".
    bool ReadKeyCombination(uint8_t& flags, uint16_t& key);
    void UpdateCurrentSetting();
    // "変更": binds the combination to the selected command (taken from
    // another command of the category), or removes the command's entry.
    void ChangeBinding();

    // The first entry of a command, or -1.
    int32_t FindCommandEntry(uint16_t command) const;

    const CommandTable& commands;
    TQArray<ACCEL> working;
    bool modified;
    int32_t category;
    int32_t selected;  // index into commandIds, -1 none
    TQArray<int32_t> commandIds;
};

// Runs the dialog over the main window; on "設定" with a change the main
// window takes the table, rebuilds its keys and menu texts and writes
// Accelerator.dat (a failure is reported, the new keys stay for the run).
void RunKeyAssignDialog();
