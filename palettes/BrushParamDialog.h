// The brush settings window (tool window 1): the brush of the current
// parameter slot and the tips the drawing uses.
//
// Incomplete: this is the least form behind the main window's pointer: it
// has no window and one slot holding the default brush; its tips are made
// from that brush (or, for GetTipForBrush, from the brush asked for). The
// tool windows replace it.
#pragma once

#include <stdint.h>

#include "document/BrushObject.h"
#include "document/BrushTip.h"
#include "win32/TQWin32Window.h"

class BrushParamDialog : public TQWin32Window {
public:
    explicit BrushParamDialog(HINSTANCE instance) : TQWin32Window(instance) {}
    ~BrushParamDialog() override
    {
        delete tip;
        delete otherTip;
        delete outlineTip;
    }

    // The current brush into out and the tip kept for it (null when none
    // can be made).
    BrushTip* GetBrush(BrushObject& out)
    {
        out = brush;
        if (!tip) tip = brush.CreateTip();
        return tip;
    }
    // A tip for another brush (kept until the next call).
    BrushTip* GetTipForBrush(const BrushObject& other)
    {
        delete otherTip;
        BrushObject copy = other;
        otherTip = copy.CreateTip();
        return otherTip;
    }
    // The fixed tip of the outlines of filled shapes: a round 1-pixel tip.
    BrushTip* GetOutlineTip()
    {
        if (!outlineTip) {
            BrushObject edge;
            edge.size = 1.0f;
            outlineTip = edge.CreateTip();
        }
        return outlineTip;
    }
    int32_t GetBrushSize() const { return static_cast<int32_t>(brush.size); }

    BrushObject brush;
    BrushTip* tip = nullptr;
    BrushTip* otherTip = nullptr;
    BrushTip* outlineTip = nullptr;
};
