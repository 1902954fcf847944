// Extended-layer commands: each adds one kind of 3D layer (camera, model,
// scene) and owns that kind's tool window. The main window keeps the three
// built-in processes in its extended-layer table (found by layer tag when a
// document reads such a layer) and in its command table.
//
// Incomplete: this is the least form the shell needs: the ids, names,
// tags and category are the kinds' own; Execute refuses (-1), no tool
// window exists (open and close do nothing, no window is named) and no
// layer is made. The 3D layers replace it.
#pragma once

#include <stdint.h>

#include <new>

#include "app/CommandProcess.h"

class TQWin32Window;

class ExLayerProcess : public CommandProcess {
public:
    // ---- operations after the CommandProcess ones, in slot order ----------

    // The 4-byte tag of the layer kind (0 for an unknown id).
    virtual uint32_t GetLayerTag() = 0;
    virtual void OpenToolWindow() = 0;
    virtual void CloseToolWindow() = 0;
    // A modeless window to take out of the message loop's list before the
    // tool window closes, or null.
    virtual TQWin32Window* GetToolWindowHandle() = 0;

protected:
    explicit ExLayerProcess(int32_t id) : CommandProcess(id) {}
};

class InternalExLayerProcess : public ExLayerProcess {
public:
    // 33259 camera layer, 33260 model layer, 33256 scene layer.
    explicit InternalExLayerProcess(int32_t id) : ExLayerProcess(id) {}

    CommandProcess* Clone() override { return new (std::nothrow) InternalExLayerProcess(*this); }
    void GetName(TQString& name) override
    {
        switch (commandId) {
        case 33259: name = "カメラレイヤーを追加"; break;
        case 33260: name = "モデルレイヤーを追加"; break;
        case 33256: name = "シーンレイヤーを追加"; break;
        default: name = TQString(); break;
        }
    }
    int32_t GetCategory() override { return kCategoryLayer; }
    int32_t Execute(DocumentWindow* /*document*/) override { return kCommandDone; }

    uint32_t GetLayerTag() override
    {
        switch (commandId) {
        case 33259: return 0x5593FB48u;
        case 33260: return 0x3386D84Eu;
        case 33256: return 0x3D6A454Du;
        default: return 0;
        }
    }
    void OpenToolWindow() override {}
    void CloseToolWindow() override {}
    TQWin32Window* GetToolWindowHandle() override { return nullptr; }
};
