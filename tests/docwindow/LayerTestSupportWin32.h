// What the layer command tests share: a windowless document with a long
// undo list and the layer clock under the test's control, a snapshot of
// the whole layer state (list, names, properties, pixels, current index,
// composite) to compare before and after undo and redo, a path layer
// stand-in with a sub-layer list, and a pixel step like the one the
// painting tools record.
#pragma once

#include <stdint.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DocumentFixtureWin32.h"
#include "core/io/TQFile.h"
#include "docwindow/DocumentHistoryProc.h"
#include "document/LayerObjectDraw.h"

namespace layertest {

// The layer clock of the tests (milliseconds).
inline uint32_t& FakeNow()
{
    static uint32_t now = 1000000;
    return now;
}

inline uint32_t FakeClock()
{
    return FakeNow();
}

// A path layer as the layer commands see one: a raster kind that holds
// sub-layers (one reference each) and a current sub-layer.
class FakePathLayer : public LayerObjectDraw {
public:
    FakePathLayer(LayerOwner* owner, const char* name, int32_t w, int32_t h) : LayerObjectDraw(owner, name, w, h) {}
    ~FakePathLayer() override
    {
        for (int32_t i = 0; i < subLayers.GetCount(); ++i) subLayers[i]->Release();
    }
    int32_t GetKind() const override { return kLayerKindPath; }
    bool IsPathLayer(bool) override { return true; }
    bool HoldsSubLayers(bool) override { return true; }
    int32_t GetSubLayerCount() override { return subLayers.GetCount(); }
    LayerObject* GetSubLayer(int32_t i) override
    {
        return i >= 0 && i < subLayers.GetCount() ? subLayers[i] : nullptr;
    }
    int32_t InsertSubLayer(int32_t i, LayerObject* layer) override
    {
        if (!layer || i < 0 || i > subLayers.GetCount() || subLayers.InsertAt(i, layer) < 0) return -1;
        layer->Acquire();
        return i;
    }
    bool RemoveSubLayer(int32_t i) override
    {
        if (i < 0 || i >= subLayers.GetCount()) return false;
        subLayers[i]->Release();
        subLayers.RemoveAt(i);
        return true;
    }
    int32_t GetCurrentSubLayer() override { return currentSub; }
    void SetCurrentSubLayer(int32_t i) override { currentSub = i; }
    LayerObject* CloneResized(bool copyPixels, bool copySubLayers, bool subLayerFlag, int32_t w, int32_t h) override
    {
        TQString own = GetName();
        own.NullTerminate();
        FakePathLayer* copy = new FakePathLayer(owner, own.data ? own.data : "", w > 0 ? w : canvasWidth,
                                                h > 0 ? h : canvasHeight);
        if (!CopyTo(copy, copyPixels, copySubLayers, subLayerFlag, w, h)) {
            delete copy;
            return nullptr;
        }
        return copy;
    }

    // The sub-layer list as the clipboard's kind 5 carries it; here the
    // count and each listed sub-layer's name (a test record, not the paths'
    // real one).
    bool WriteSubLayers(TQFile* file, const TQArray<int32_t>* indexes) override
    {
        if (!indexes || !file->WriteInt32(indexes->GetCount())) return false;
        for (int32_t k = 0; k < indexes->GetCount(); ++k) {
            LayerObject* sub = GetSubLayer((*indexes)[k]);
            if (!sub) return false;
            const std::string name = NameOf(sub);
            if (!file->WriteInt32(static_cast<int32_t>(name.size())) ||
                !file->WriteBytes(name.data(), static_cast<int32_t>(name.size())))
                return false;
        }
        return true;
    }

    TQArray<LayerObject*> subLayers;
    int32_t currentSub = -1;

private:
    static std::string NameOf(LayerObject* layer)
    {
        TQString name = layer->GetName();
        return std::string(name.data ? name.data : "", static_cast<size_t>(name.length > 0 ? name.length : 0));
    }
};

// A path object sub-layer: a raster kind whose pixels follow its path until
// it is turned into drawing.
class FakePathObject : public LayerObjectDraw {
public:
    FakePathObject(LayerOwner* owner, const char* name, int32_t w, int32_t h) : LayerObjectDraw(owner, name, w, h) {}
    int32_t GetKind() const override { return kLayerKindPathObject; }
    bool IsPathObject(bool includeConverted) override { return includeConverted || !converted; }
    bool WriteBody(TQFile* file) override
    {
        // The path object's own body: a marker, then the raster body.
        return file->WriteInt32(0x50415448) && LayerObjectDraw::WriteBody(file);
    }

    bool converted = false;
};

// One layer as the tests compare it.
struct LayerState {
    const LayerObject* object;
    std::string name;
    int32_t kind;
    int32_t blendMode;
    int32_t opacity;
    uint32_t flags;
    int32_t group;
    std::vector<uint64_t> pixels;  // the canvas, row by row
    std::vector<std::string> subLayerNames;
};

struct DocumentState {
    std::vector<LayerState> layers;
    int32_t current;
    std::vector<uint64_t> composite;
};

inline uint64_t Pack(const TQColor64& c)
{
    return (uint64_t(c.a) << 48) | (uint64_t(c.r) << 32) | (uint64_t(c.g) << 16) | uint64_t(c.b);
}

inline std::string NameOf(LayerObject* layer)
{
    TQString name = layer->GetName();
    return std::string(name.data ? name.data : "", static_cast<size_t>(name.length > 0 ? name.length : 0));
}

inline LayerState CaptureLayer(DocumentWindow& d, LayerObject* layer)
{
    LayerState s;
    s.object = layer;
    s.name = NameOf(layer);
    s.kind = layer->GetKind();
    s.blendMode = layer->blendMode;
    s.opacity = layer->opacity;
    s.flags = layer->GetStoredFlags();
    s.group = layer->GetGroupId();
    const size_t n = static_cast<size_t>(d.width) * static_cast<size_t>(d.height);
    std::vector<TQColor64> pixels(n, TQColor64{0, 0, 0, 0});
    const VMRect whole(0, 0, d.width, d.height);
    if (n) layer->CopyToPixels(pixels.data(), whole, &whole);
    for (const TQColor64& p : pixels) s.pixels.push_back(Pack(p));
    for (int32_t k = 0; k < layer->GetSubLayerCount(); ++k) s.subLayerNames.push_back(NameOf(layer->GetSubLayer(k)));
    return s;
}

inline DocumentState Capture(DocumentWindow& d)
{
    DocumentState s;
    for (int32_t i = 0; i < d.layers.GetCount(); ++i) s.layers.push_back(CaptureLayer(d, d.layers[i]));
    s.current = d.currentLayer;
    const size_t n = static_cast<size_t>(d.width) * static_cast<size_t>(d.height);
    for (size_t i = 0; d.compositeBuffer && i < n; ++i) s.composite.push_back(Pack(d.compositeBuffer[i]));
    return s;
}

// Empty when equal; else what differs first. withObjects: the layer objects
// must be the very same ones too.
inline std::string Difference(const DocumentState& a, const DocumentState& b, bool withObjects = false)
{
    std::ostringstream out;
    if (a.layers.size() != b.layers.size()) {
        out << "layer count " << a.layers.size() << " vs " << b.layers.size();
        return out.str();
    }
    if (a.current != b.current) {
        out << "current " << a.current << " vs " << b.current;
        return out.str();
    }
    for (size_t i = 0; i < a.layers.size(); ++i) {
        const LayerState& x = a.layers[i];
        const LayerState& y = b.layers[i];
        if (withObjects && x.object != y.object) out << "layer " << i << " object; ";
        if (x.name != y.name) out << "layer " << i << " name; ";
        if (x.kind != y.kind) out << "layer " << i << " kind; ";
        if (x.blendMode != y.blendMode) out << "layer " << i << " blend mode; ";
        if (x.opacity != y.opacity) out << "layer " << i << " opacity; ";
        if (x.flags != y.flags) out << "layer " << i << " flags " << x.flags << " vs " << y.flags << "; ";
        if (x.group != y.group) out << "layer " << i << " group; ";
        if (x.subLayerNames != y.subLayerNames) out << "layer " << i << " sub-layers; ";
        for (size_t p = 0; p < x.pixels.size() && p < y.pixels.size(); ++p) {
            if (x.pixels[p] != y.pixels[p]) {
                out << "layer " << i << " pixel " << p << "; ";
                break;
            }
        }
        if (!out.str().empty()) return out.str();
    }
    for (size_t p = 0; p < a.composite.size() && p < b.composite.size(); ++p) {
        if (a.composite[p] != b.composite[p]) {
            out << "composite pixel " << p;
            return out.str();
        }
    }
    if (a.composite.size() != b.composite.size()) out << "composite size";
    return out.str();
}

// A windowless layer document: a long undo list, the layer clock stopped.
class LayerDocument : public docwindowtest::WindowlessDocument {
protected:
    void SetUp() override
    {
        shell.undoLimit = 1000;
        WindowlessDocument::SetUp();
        FakeNow() = 1000000;
        DocumentWindow::SetLayerTickClock(&FakeClock);
    }
    void TearDown() override
    {
        DocumentWindow::SetLayerTickClock(nullptr);
        GetMainHeap()->SetBudget(0);
        WindowlessDocument::TearDown();
    }

    // A canvas with the given layer names from the top (the first layer of
    // the new document renamed, the others added below it); layer 0 current.
    void MakeLayers(int32_t w, int32_t h, std::vector<const char*> names, bool transparent = true)
    {
        document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
        ASSERT_TRUE(MakeCanvas(w, h, 0xFFFFFFFFu, transparent));
        ASSERT_EQ(1, doc().layers.GetCount());
        doc().layers[0]->SetNameText(names.empty() ? "bottom" : names[0]);
        for (size_t i = 1; i < names.size(); ++i) AddLayer(-1, names[i]);
        doc().currentLayer = 0;
        Recomposite();
    }
    // The composite rebuilt after the test changed layers directly.
    void Recomposite() { doc().CompositeLayers(VMRect(0, 0, doc().width, doc().height), false, false, false); }

    int32_t Steps() { return doc().history.steps.GetCount(); }
    int32_t Undone() { return doc().history.position; }

    void UndoAll()
    {
        for (int32_t guard = 0; guard < 10000 && doc().history.position < doc().history.steps.GetCount(); ++guard)
            ASSERT_TRUE(doc().Undo());
    }
    void RedoAll()
    {
        for (int32_t guard = 0; guard < 10000 && doc().history.position > 0; ++guard) ASSERT_TRUE(doc().Redo(false));
    }

    // A painting step on a layer: its pixels over the rectangle take the
    // colour, with pixel snapshots for undo and redo (what a committed
    // stroke records).
    bool PaintStep(int32_t layer, const VMRect& rect, uint32_t argb)
    {
        DocumentWindow& d = doc();
        LayerObjectDraw* target = dynamic_cast<LayerObjectDraw*>(d.ResolveLayer(layer, -1));
        if (!target) return false;
        SetImageDocumentHistoryProc* before = d.CreateSetImageProc(rect, layer, -1, false);
        if (!before || !Paint(target, rect, argb)) {
            delete before;
            return false;
        }
        SetImageDocumentHistoryProc* after = d.CreateSetImageProc(rect, layer, -1, false);
        if (!after) {
            delete before;
            return false;
        }
        d.PushHistory(new TQHistoryData(before, after), true);
        d.CompositeLayers(rect, false, false, false);
        return true;
    }
};

} // namespace layertest
