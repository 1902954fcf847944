// Five small command families that act on the shell, the palette windows
// and the view: ToolProcess (tool and palette switches reached only by
// keys), ViewProcess (View menu), WindowProcess (Window menu), HelpProcess
// (Help menu) and FilterCommandProcess (repeating the last filter). None
// takes settings or takes part in batch runs.
//
// ToolProcess carries out the tool switches (500 .. 519), the colour swap
// (126), the slot switches (127, 128), the current-path-only toggle (152)
// the layer and sub-layer switches (147 .. 150, 153 .. 156) and the layer
// panel's sub-layer display switch (151). FilterCommandProcess hands the
// last filter back to the process runner.
#pragma once

#include "app/CommandProcess.h"

class LayerDialog;

class ToolProcess : public CommandProcess {
public:
    explicit ToolProcess(int32_t id) : CommandProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t GetCategory() override { return kCategoryTool; }
    int32_t Execute(DocumentWindow* document) override;
};

class ViewProcess : public CommandProcess {
public:
    explicit ViewProcess(int32_t id) : CommandProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t GetCategory() override { return kCategoryView; }
    int32_t Execute(DocumentWindow* document) override;
};

// Every Window command is the frame's own: Execute answers -4 so that the
// frame's default command handling arranges, switches or closes the
// document windows.
class WindowProcess : public CommandProcess {
public:
    explicit WindowProcess(int32_t id) : CommandProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t GetCategory() override { return kCategoryWindow; }
    int32_t Execute(DocumentWindow* document) override;
};

// 33007 opens the help page below the program folder, 33008 the program's
// web page, 104 (-4) lets the frame show the version box.
class HelpProcess : public CommandProcess {
public:
    explicit HelpProcess(int32_t id) : CommandProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t GetCategory() override { return kCategoryHelp; }
    int32_t Execute(DocumentWindow* document) override;
};

class FilterCommandProcess : public CommandProcess {
public:
    explicit FilterCommandProcess(int32_t id) : CommandProcess(id) {}
    CommandProcess* Clone() override;
    void GetName(TQString& name) override;
    int32_t GetCategory() override { return kCategoryFilter; }
    int32_t Execute(DocumentWindow* document) override;
};

// The layer keys of ToolProcess: 147..150 make another layer current, 153..156
// another sub-layer of the current layer (within the list, never the one
// that is current). False for any other id.
bool RunLayerSwitchKey(int32_t commandId, DocumentWindow* document);

// The key 151: switches the layer panel's sub-layer rows on or off, as its
// "サブレイヤー" box does, and sets the box to match. False without a
// complete panel.
bool ToggleLayerPanelSubLayers(LayerDialog* panel);
