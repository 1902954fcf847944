// What the tool, shape, commit and fill tests share: a shell that also
// answers the tool-option bar and the brush settings window and records
// the tool switches, a program heap that counts its blocks (a block given
// back twice, or one it never gave, is counted) and can refuse, tips made
// to measure, and events in canvas coordinates.
#pragma once

#include <stdint.h>

#include <mutex>
#include <set>
#include <vector>

#include "DocumentFixtureWin32.h"
#include "core/TQHeap.h"
#include "core/TQMainHeap.h"
#include "document/BrushTip.h"
#include "document/ProcessThread.h"

namespace docwindowtest {

class ToolShell : public FakeShell {
public:
    void GetToolOptions(int32_t tool, int32_t, ToolBarOptions& out) override
    {
        out = options;
        optionTools.push_back(tool);
    }
    int32_t GetToolBarMode() override { return barMode; }
    void SetToolBarMode(int32_t mode) override
    {
        barMode = mode;
        modesSet.push_back(mode);
    }
    int32_t GetLastToolOfMode(int32_t mode) override { return mode == 1 ? lastPathTool : lastTool; }
    HWND GetToolBarWindow() override { return toolBar; }
    int32_t GetBrushMode() override { return brushMode; }
    bool GetPressureOptions(bool& size, bool& density) override
    {
        size = sizePressure;
        density = densityPressure;
        return true;
    }
    void SetCurrentTool(int32_t t, bool) override
    {
        toolsSet.push_back(t);
        tool = t;
    }
    DocumentWindow* GetActiveDocument() override { return active; }
    BrushTip* GetOutlineTip() override { return outlineTip; }

    ToolBarOptions options;
    std::vector<int32_t> optionTools;
    int32_t barMode = 0;
    std::vector<int32_t> modesSet;
    int32_t lastTool = 0;
    int32_t lastPathTool = 0;
    HWND toolBar = nullptr;
    int32_t brushMode = 0;
    bool sizePressure = false;
    bool densityPressure = false;
    std::vector<int32_t> toolsSet;
    DocumentWindow* active = nullptr;
    BrushTip* outlineTip = nullptr;
};

// A program heap that knows its blocks. From both threads (the stroke
// worker allocates too), so under a lock.
class CountingHeap : public TQHeap {
public:
    void* Alloc(uint32_t bytes) override
    {
        std::lock_guard<std::mutex> hold(lock);
        if (refuseFrom > 0 && bytes >= refuseFrom) {
            ++refused;
            return nullptr;
        }
        void* block = TQHeap::Alloc(bytes);
        if (block) live.insert(block);
        return block;
    }
    void* Realloc(void* block, int32_t bytes) override
    {
        std::lock_guard<std::mutex> hold(lock);
        if (refuseFrom > 0 && bytes >= static_cast<int32_t>(refuseFrom)) {
            ++refused;
            return nullptr;
        }
        void* moved = TQHeap::Realloc(block, bytes);
        if (moved) {
            live.erase(block);
            live.insert(moved);
        }
        return moved;
    }
    void Free(void* block) override
    {
        if (!block) return;
        std::lock_guard<std::mutex> hold(lock);
        if (live.erase(block) == 0) {
            ++badFrees;  // never given, or given back already: not freed again
            return;
        }
        TQHeap::Free(block);
    }
    size_t Live()
    {
        std::lock_guard<std::mutex> hold(lock);
        return live.size();
    }

    std::mutex lock;
    std::set<void*> live;
    uint32_t refuseFrom = 0;  // refuse requests of at least this many bytes (0: none)
    int32_t refused = 0;
    int32_t badFrees = 0;
};

// A program heap that gives a number of large blocks (the pixels) and
// refuses the ones after them; -1: no limit. It counts the large blocks.
class BudgetHeap : public CountingHeap {
public:
    void* Alloc(uint32_t bytes) override { return Large(bytes) ? nullptr : CountingHeap::Alloc(bytes); }
    void* Realloc(void* block, int32_t bytes) override
    {
        return Large(static_cast<uint32_t>(bytes)) ? nullptr : CountingHeap::Realloc(block, bytes);
    }
    int32_t largeAllowed = -1;
    int32_t largeSeen = 0;
    uint32_t large = 4096;  // the size from which a block counts as large

private:
    bool Large(uint32_t bytes)
    {
        if (bytes < large) return false;
        ++largeSeen;
        if (largeAllowed < 0 || largeSeen <= largeAllowed) return false;
        ++refused;
        return true;
    }
};

// Installs a counting heap as the program heap for one test.
class HeapScope {
public:
    HeapScope() { SetMainHeap(&heap); }
    ~HeapScope() { SetMainHeap(nullptr); }
    CountingHeap heap;
};

// A hard round tip stamped 1:1 (no soft edge): its diameter, density 1,
// the interval as a fraction of the diameter.
inline BrushTip* MakeHardTip(int32_t diameter, float interval)
{
    BrushTip* tip = new BrushTip(0);
    tip->softEdge = false;
    tip->buildUp = false;
    tip->size = static_cast<float>(diameter);
    tip->minSize = 0;
    tip->density = 1.0f;
    tip->minDensity = 0;
    tip->interval = interval;
    tip->CreateRoundMask(diameter, -1);
    return tip;
}

// A soft round tip (stamped scaled) of the diameter.
inline BrushTip* MakeSoftTip(int32_t diameter)
{
    BrushTip* tip = new BrushTip(0);
    tip->softEdge = true;
    tip->buildUp = false;
    tip->size = static_cast<float>(diameter);
    tip->density = 1.0f;
    tip->interval = 0.1f;
    tip->CreateRoundMask(diameter, 50);
    return tip;
}

// An event at a canvas point (sub-pixel at the pixel centre), window
// position the same, mouse pressure unless given.
inline TabletStatus At(int32_t x, int32_t y, float pressure = 1.0f)
{
    TabletStatus e;
    e.position = VMPoint(x, y);
    e.x = static_cast<float>(x + 0.5);
    e.y = static_cast<float>(y + 0.5);
    e.pressure = pressure;
    e.windowPosition = VMPoint(x, y);
    return e;
}

} // namespace docwindowtest
