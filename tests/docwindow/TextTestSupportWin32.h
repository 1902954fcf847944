// Helpers of the text tests: a GDI+ session, a shell that answers the text
// tool's options and records what the document asked of it, text layers
// filled with a test font, and the ink of a layer's pixels.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DocumentFixtureWin32.h"
#include "core/TQPlatform.h"

#include <objidl.h>
#include <gdiplus.h>

#include "document/ImageBlock.h"
#include "document/LayerObjectText.h"
#include "document/TextImeData.h"
#include "win32/TQImeFont.h"
#include "win32/TQWin32Ime.h"

namespace doctexttest {

// The Japanese face the test machines install.
const char* const kFace = "IPAGothic";

// GDI+ for the whole test program (the program's start does the same).
class GdiplusSession {
public:
    static bool Start()
    {
        static GdiplusSession session;
        return session.started_;
    }

private:
    GdiplusSession()
    {
        Gdiplus::GdiplusStartupInput input;
        started_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
    }
    ULONG_PTR token_ = 0;
    bool started_ = false;
};

// A font object held while it lives.
class HeldFont {
public:
    explicit HeldFont(int32_t size, bool antiAliased = true)
    {
        TQImeFontSettings s;
        s.faceName = kFace;
        s.pixelSize = size;
        s.antiAliased = antiAliased;
        font_ = CreateImeFontObject(&s);
        AcquireImeFont(font_);
    }
    ~HeldFont() { ReleaseImeFont(font_); }
    HeldFont(const HeldFont&) = delete;
    HeldFont& operator=(const HeldFont&) = delete;
    TQWin32FontObject* get() const { return font_; }

private:
    TQWin32FontObject* font_ = nullptr;
};

// The shell with the text tool's options.
class TextShell : public docwindowtest::FakeShell {
public:
    TQWin32FontObject* GetTextFont() override { return textFont; }
    bool IsTextColorOther() override { return textColorOther; }
    bool GetTextVertical() override { return textVertical; }
    void SetTextVertical(bool vertical) override
    {
        textVertical = vertical;
        verticalSet.push_back(vertical);
    }
    void ReleaseUnusedFonts() override { ++fontReleases; }
    void SetCurrentTool(int32_t t, bool) override
    {
        tool = t;
        toolsSet.push_back(t);
    }

    TQWin32FontObject* textFont = nullptr;
    bool textColorOther = false;
    bool textVertical = false;
    std::vector<bool> verticalSet;
    std::vector<int32_t> toolsSet;
    int32_t fontReleases = 0;
};

// Fills text data: the text (UTF-16) with one record per unit in the font
// and colour (COLORREF), placed with its region's first corner at (x, y).
inline void FillText(TextImeData& data, const std::u16string& text, TQWin32FontObject* font, uint32_t colorRef,
                     int32_t x, int32_t y, bool vertical)
{
    data.Clear();
    data.text.Assign(reinterpret_cast<const WCHAR*>(text.c_str()));
    data.characters.SetSize(data.text.GetLength());
    for (int32_t i = 0; i < data.characters.GetCount(); ++i) {
        data.characters[i].SetFont(font);
        data.characters[i].color = colorRef;
    }
    data.caret = data.text.GetLength();
    data.anchor = -1;
    data.SetVertical(vertical);
    data.region.sourceRect = VMRect(0, 0, 4, 4);
    data.region.corners[0] = TQVector2Dbl(x, y);
    data.region.corners[1] = TQVector2Dbl(x + 3, y);
    data.region.corners[2] = TQVector2Dbl(x + 3, y + 3);
    data.region.corners[3] = TQVector2Dbl(x, y + 3);
}

inline std::u16string TextOf(const TQWin32ImeData& data)
{
    return std::u16string(reinterpret_cast<const char16_t*>(data.text.GetData() ? data.text.GetData() : L""),
                          size_t(data.text.GetLength()));
}

// A layer's pixels over the canvas as ARGB32 (transparent where it has
// none).
inline std::vector<uint32_t> LayerPixels(LayerObject* layer, int32_t w, int32_t h)
{
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0u);
    if (layer) layer->CopyToArgb32(pixels.data(), VMRect(0, 0, w, h), nullptr, false);
    return pixels;
}

// The bounds (right and bottom exclusive) of the pixels with alpha; empty
// (0, 0, -1, -1) without any.
inline VMRect InkBounds(const std::vector<uint32_t>& pixels, int32_t w, int32_t h)
{
    VMRect r;
    bool any = false;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if ((pixels[size_t(y) * w + x] >> 24) == 0) continue;
            if (!any) {
                r = VMRect(x, y, x + 1, y + 1);
                any = true;
            }
            r.left = std::min(r.left, x);
            r.top = std::min(r.top, y);
            r.right = std::max(r.right, x + 1);
            r.bottom = std::max(r.bottom, y + 1);
        }
    }
    return r;
}

inline bool SameRect(const VMRect& a, const VMRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// How many opaque pixels are of the colour (0xRRGGBB) within the tolerance.
inline int32_t CountColor(const std::vector<uint32_t>& pixels, uint32_t rgb, int32_t tolerance = 40)
{
    int32_t n = 0;
    for (uint32_t p : pixels) {
        if ((p >> 24) < 0xF0) continue;
        const int32_t dr = int32_t((p >> 16) & 0xFF) - int32_t((rgb >> 16) & 0xFF);
        const int32_t dg = int32_t((p >> 8) & 0xFF) - int32_t((rgb >> 8) & 0xFF);
        const int32_t db = int32_t(p & 0xFF) - int32_t(rgb & 0xFF);
        if (std::abs(dr) <= tolerance && std::abs(dg) <= tolerance && std::abs(db) <= tolerance) ++n;
    }
    return n;
}

// Paints a colour over a rectangle of a raster layer (exclusive edges).
inline bool Paint(LayerObjectDraw* layer, const VMRect& rect, uint32_t argb)
{
    if (!layer || layer->CoverRect(rect) < 0) return false;
    for (int32_t i = 0; i < layer->GetBlockCount(); ++i) {
        ImageBlock* block = layer->GetBlock(i);
        if (!block) continue;
        const VMRect& b = block->GetRect();
        for (int32_t y = rect.top; y < rect.bottom; ++y) {
            for (int32_t x = rect.left; x < rect.right; ++x) {
                if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) continue;
                TQColor64* p = block->PixelAt(VMPoint(x, y));
                if (p) *p = Argb32ToColor64(argb);
            }
        }
    }
    return true;
}

// A document over the text shell, never created as a window.
class TextDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GdiplusSession::Start());
        shell.textFont = font.get();
        shell.activeColor = 0xFF1020C0u;
        document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
    }
    void TearDown() override { document.reset(); }

    DocumentWindow& doc() { return *document; }

    bool MakeCanvas(int32_t w = 200, int32_t h = 150)
    {
        return doc().InitNewDocument(w, h, 0xFFFFFFFFu, false, kFirstLayerRaster);
    }
    // A text layer inserted at index (held by the list), its text filled
    // but not rendered.
    LayerObjectText* AddText(int32_t index, const std::u16string& text, int32_t x, int32_t y, bool vertical = false,
                             uint32_t colorRef = 0x00C02010u, const char* name = "text")
    {
        LayerObjectText* layer = new LayerObjectText(document.get(), name, doc().width, doc().height);
        layer->Acquire();
        FillText(layer->textData, text, font.get(), colorRef, x, y, vertical);
        if (index < 0 || index >= doc().layers.GetCount()) {
            doc().layers.Add(layer);
        } else {
            doc().layers.InsertAt(index, layer);
        }
        if (doc().currentLayer < 0) doc().currentLayer = 0;
        return layer;
    }
    LayerObjectText* Text(int32_t index)
    {
        if (index < 0 || index >= doc().layers.GetCount()) return nullptr;
        return dynamic_cast<LayerObjectText*>(doc().layers[index]);
    }
    std::vector<uint32_t> Pixels(int32_t index)
    {
        return LayerPixels(doc().layers[index], doc().width, doc().height);
    }

    HeldFont font{24};
    TextShell shell;
    std::unique_ptr<DocumentWindow> document;
};

} // namespace doctexttest
