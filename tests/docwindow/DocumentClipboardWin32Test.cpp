// The clipboard through the document window, on the real clipboard of the
// test session: the bytes of a copied pixel block with the selection's
// alpha, a refused set that frees the block, malformed blocks refused with
// nothing changed, documents made from the clipboard, paste of layers and
// bitmaps, cut with undo and redo, the canvas colour, fill and erase with
// their undo steps and replays, and copying between two documents and from
// a bitmap another program put on the clipboard.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "core/io/TQMemoryFile.h"
#include "docwindow/DocumentClipboard.h"
#include "docwindow/exchange/ClipboardBlockData.h"
#include "docwindow/exchange/DocumentExchange.h"
#include "document/LayerObjectText.h"
#include "raster/bitmap/TQBitmap.h"
#include "tests/docwindow/DocumentFixtureWin32.h"
#include "tests/document/DocumentTestSupport.h"

using namespace docwindowtest;
using docsupport::Bytes;
using docsupport::GetI32;

namespace {

// Another program's side of the clipboard: a window of its own that puts
// raw data on the clipboard, or reads it.
class OtherProgram {
public:
    OtherProgram()
    {
        WNDCLASSW wc;
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TQClipboardTestOther";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    }
    ~OtherProgram() { DestroyWindow(window); }

    bool Put(UINT format, const Bytes& bytes)
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
        if (!block) return false;
        void* p = GlobalLock(block);
        if (!bytes.empty()) memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(block);
        if (!OpenClipboard(window)) {
            GlobalFree(block);
            return false;
        }
        EmptyClipboard();
        const bool ok = SetClipboardData(format, block) != nullptr;
        CloseClipboard();
        if (!ok) GlobalFree(block);
        return ok;
    }
    void Clear()
    {
        if (OpenClipboard(window)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    Bytes Get(UINT format)
    {
        Bytes out;
        if (!OpenClipboard(window)) return out;
        HANDLE data = GetClipboardData(format);
        if (data) {
            const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(data));
            if (p) out.assign(p, p + GlobalSize(data));
            GlobalUnlock(data);
        }
        CloseClipboard();
        return out;
    }

    HWND window;
};

// A 32-bit packed DIB, rows bottom up, of w x h pixels from top-down ARGB32.
Bytes Dib(int32_t w, int32_t h, const std::vector<uint32_t>& pixels)
{
    docsupport::ByteWriter out;
    out.I32(40).I32(w).I32(h).U8(1).U8(0).U8(32).U8(0).I32(BI_RGB).I32(w * h * 4).I32(0).I32(0).I32(0).I32(0);
    for (int32_t y = h - 1; y >= 0; --y)
        for (int32_t x = 0; x < w; ++x) out.U32(pixels[size_t(y) * w + x]);
    return out.bytes;
}

Bytes LayerBlock(LayerObject* layer)
{
    TQMemoryFile file;
    return WriteClipboardLayerBlock(layer, file) ? docsupport::ContentOf(file) : Bytes();
}

std::vector<uint32_t> LayerPixels(LayerObject* layer, int32_t w, int32_t h)
{
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    DrawLayerPixels(layer, p.data(), w, h);
    return p;
}

// A pixel of a layer as ARGB32 (0 where it has none).
uint32_t PixelAt(LayerObjectDraw* layer, int32_t x, int32_t y)
{
    return Color64ToArgb32(*layer->PixelAtPoint(VMPoint(x, y)));
}

// The record of a refused set: the handle the document tried to hand over.
HANDLE g_refusedBlock = nullptr;
HANDLE WINAPI RefuseSet(UINT, HANDLE data)
{
    g_refusedBlock = data;
    return nullptr;
}

class DocumentClipboard : public WindowlessDocument {
protected:
    void SetUp() override
    {
        WindowlessDocument::SetUp();
        other.Clear();
    }
    void TearDown() override
    {
        SetDocumentClipboardSetFunction(nullptr);
        other.Clear();
        WindowlessDocument::TearDown();
    }
    // The selection: mask bytes over rect (exclusive).
    void Select(const VMRect& rect, uint8_t value)
    {
        std::vector<uint8_t> mask(size_t(rect.right - rect.left) * size_t(rect.bottom - rect.top), value);
        doc().SetSelectionMask(mask.data(), rect, false);
    }
    int32_t Steps() { return doc().history.steps.GetCount(); }

    OtherProgram other;
};

} // namespace

TEST_F(DocumentClipboard, CopiedBlockHoldsThePixelsWithTheSelectionsAlpha)
{
    ASSERT_TRUE(MakeCanvas(20, 10));
    ASSERT_TRUE(Paint(Raster(0), VMRect(2, 1, 12, 8), 0xFF204080u));
    // A selection over (5, 3)-(15, 6): the left half fully, the right half
    // at 128.
    std::vector<uint8_t> mask(10 * 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 10; ++x) mask[size_t(y) * 10 + x] = x < 5 ? 255 : 128;
    doc().SetSelectionMask(mask.data(), VMRect(5, 3, 15, 6), false);
    ASSERT_EQ(0, doc().CutOrCopy(-1, -1, false, false));
    EXPECT_EQ(1, shell.LastState(kCommandPaste));

    const Bytes bytes = other.Get(GetDocumentClipboardFormat());
    ASSERT_GE(bytes.size(), size_t(24));
    // The layer's content (2, 1)-(12, 8) within the selection: (5, 3)-(12, 6).
    EXPECT_EQ(1, GetI32(bytes, 0));
    EXPECT_EQ(16 + 8 * 7 * 3, GetI32(bytes, 4));
    EXPECT_EQ(5, GetI32(bytes, 8));
    EXPECT_EQ(3, GetI32(bytes, 12));
    EXPECT_EQ(12, GetI32(bytes, 16));
    EXPECT_EQ(6, GetI32(bytes, 20));
    ASSERT_GE(bytes.size(), size_t(24 + 8 * 21));
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 7; ++x) {
            TQColor64 p;
            memcpy(&p, bytes.data() + 24 + 8 * (size_t(y) * 7 + x), 8);
            EXPECT_EQ(0x2000, p.r);
            EXPECT_EQ(0x8000, p.b);
            // Alpha x mask / 255, truncated.
            EXPECT_EQ(x < 5 ? 65280 : 65280 * 128 / 255, p.a) << x << "," << y;
        }
    }
    EXPECT_EQ(1, shell.PeekClipboardKind());
    EXPECT_TRUE(doc().CanPaste());
    // Copying changes nothing of the document.
    EXPECT_EQ(0, Steps());
    EXPECT_EQ(0xFF204080u, PixelAt(Raster(0), 6, 4));
}

TEST_F(DocumentClipboard, NothingToCopyLeavesTheClipboard)
{
    ASSERT_TRUE(MakeCanvas(20, 10));
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 4, 4), 0xFFFFFFFFu));
    ASSERT_TRUE(other.Put(CF_DIB, Dib(1, 1, {0xFF112233u})));
    Select(VMRect(10, 5, 20, 10), 255);
    EXPECT_EQ(10, doc().CutOrCopy(-1, -1, false, false));
    EXPECT_EQ(7, shell.PeekClipboardKind());
    // An empty layer, without a selection: nothing either.
    doc().ClearSelectionMask(false);
    AddLayer(0, "空");
    doc().currentLayer = 0;
    EXPECT_EQ(10, doc().CutOrCopy(-1, -1, true, false));
    EXPECT_EQ(0, Steps());
    // Indexes outside the list, and a drag in progress.
    EXPECT_EQ(-1, doc().CutOrCopy(2, -1, false, false));
    EXPECT_EQ(-1, doc().CutOrCopy(0, 0, false, false));
    doc().toolInProgress = kToolBrush;
    EXPECT_EQ(-1, doc().CutOrCopy(-1, -1, false, false));
    doc().toolInProgress = kToolIdle;
}

TEST_F(DocumentClipboard, RefusedSetFreesTheBlockAndFails)
{
    ASSERT_TRUE(MakeCanvas(20, 10));
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 20, 10), 0xFF00FF00u));
    ASSERT_TRUE(other.Put(CF_DIB, Dib(1, 1, {0xFF112233u})));
    SetDocumentClipboardSetFunction(RefuseSet);
    g_refusedBlock = nullptr;
    EXPECT_EQ(5, doc().CutOrCopy(-1, -1, true, false));
    ASSERT_NE(nullptr, g_refusedBlock);
    // The handle was freed: it is no block any more.
    EXPECT_EQ(static_cast<UINT>(GMEM_INVALID_HANDLE), GlobalFlags(g_refusedBlock));
    SetDocumentClipboardSetFunction(nullptr);
    // The cut stopped before anything was erased or recorded.
    EXPECT_EQ(0xFF00FF00u, PixelAt(Raster(0), 3, 3));
    EXPECT_EQ(0, Steps());
    EXPECT_EQ(-1, shell.LastState(kCommandPaste));
    // And the direct call frees a refused block too.
    SetDocumentClipboardSetFunction(RefuseSet);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
    EXPECT_FALSE(CommitDocumentClipboard(nullptr, block, -1));
    EXPECT_EQ(static_cast<UINT>(GMEM_INVALID_HANDLE), GlobalFlags(block));
}

TEST_F(DocumentClipboard, CutErasesAndUndoRedoFollow)
{
    ASSERT_TRUE(MakeCanvas(16, 16, 0xFFFFFFFFu));
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 16, 16), 0xFF0000FFu));
    ASSERT_EQ(0, doc().CompositeLayers(VMRect(0, 0, 16, 16), false, false, false));
    Select(VMRect(4, 4, 8, 8), 255);
    ASSERT_EQ(0, doc().CutOrCopy(-1, -1, true, false));
    EXPECT_EQ(1, Steps());
    EXPECT_TRUE(doc().modified);
    EXPECT_EQ(0u, PixelAt(Raster(0), 5, 5) >> 24);
    EXPECT_EQ(0xFF0000FFu, PixelAt(Raster(0), 3, 3));
    EXPECT_EQ(0xFFFFFFFFu, CompositeAt(5, 5));

    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(0xFF0000FFu, PixelAt(Raster(0), 5, 5));
    EXPECT_EQ(0xFF0000FFu, CompositeAt(5, 5));
    EXPECT_FALSE(doc().modified);

    // Redo erases again; it never depends on the clipboard, which another
    // program may hold or may have filled since: the clipboard is left as
    // it is, and a refused clipboard fails nothing.
    ASSERT_TRUE(other.Put(CF_DIB, Dib(1, 1, {0xFF112233u})));
    SetDocumentClipboardSetFunction(RefuseSet);
    g_refusedBlock = nullptr;
    ASSERT_TRUE(doc().Redo(false));
    SetDocumentClipboardSetFunction(nullptr);
    EXPECT_EQ(nullptr, g_refusedBlock) << "the redo put nothing on the clipboard";
    EXPECT_TRUE(shell.errors.empty());
    EXPECT_EQ(0u, PixelAt(Raster(0), 5, 5) >> 24);
    EXPECT_EQ(0xFF0000FFu, PixelAt(Raster(0), 3, 3));
    EXPECT_EQ(1, Steps());
    EXPECT_EQ(0, doc().history.position);
    EXPECT_FALSE(other.Get(CF_DIB).empty()) << "the other program's data stays";
}

TEST_F(DocumentClipboard, MalformedBlocksAreRefusedWithNothingChanged)
{
    ASSERT_TRUE(MakeCanvas(20, 10));
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 5, 5), 0xFF808080u));
    const UINT format = GetDocumentClipboardFormat();
    docsupport::ByteWriter pixels;
    pixels.I32(1).I32(16 + 8).I32(0).I32(0).I32(1).I32(1).I32(0).I32(0);
    Bytes lengthBeyond = pixels.bytes;
    docsupport::SetI32(lengthBeyond, 4, 1000);
    Bytes wrongLength = pixels.bytes;
    docsupport::SetI32(wrongLength, 16, 2);  // a 2 x 1 rectangle with one pixel
    Bytes tooWide = pixels.bytes;
    docsupport::SetI32(tooWide, 16, 5121);
    Bytes huge = pixels.bytes;
    docsupport::SetI32(huge, 8, INT32_MIN);
    docsupport::SetI32(huge, 16, INT32_MAX);
    LayerObjectDraw* source = new LayerObjectDraw(nullptr, "x", 20, 10);
    source->Acquire();
    ASSERT_GE(source->CoverRect(VMRect(0, 0, 3, 3)), 0);
    Bytes badLayer = LayerBlock(source);
    source->Release();
    ASSERT_GT(badLayer.size(), size_t(40));
    badLayer.resize(badLayer.size() - 5);  // the frame still claims the full length
    Bytes truncatedLayer = badLayer;
    docsupport::SetI32(truncatedLayer, 4, int32_t(truncatedLayer.size()) - 8);
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t paste;
    };
    const Case cases[] = {
        {"shorter than the frame", Bytes{1, 0, 0}, 6},
        {"length beyond the block", lengthBeyond, 6},
        {"length not the rectangle's", wrongLength, 6},
        {"side beyond 5120", tooWide, 9},
        {"rectangle overflowing 32 bits", huge, 9},
        {"layer record cut short", badLayer, 6},
        {"layer record refused", truncatedLayer, 6},
        {"unknown kind", docsupport::ByteWriter().I32(42).I32(0).bytes, -1},
    };
    const std::vector<uint32_t> before = LayerPixels(Raster(0), 20, 10);
    for (const Case& c : cases) {
        ASSERT_TRUE(other.Put(format, c.bytes)) << c.what;
        EXPECT_EQ(c.paste, doc().Paste()) << c.what;
        EXPECT_EQ(1, doc().layers.GetCount()) << c.what;
        EXPECT_EQ(0, Steps()) << c.what;
        EXPECT_EQ(before, LayerPixels(Raster(0), 20, 10)) << c.what;
        EXPECT_FALSE(doc().IsTransformShown()) << c.what;
        DocumentWindow fresh(GetModuleHandleW(nullptr), &shell);
        EXPECT_FALSE(fresh.LoadFromClipboard()) << c.what;
        EXPECT_EQ(0, fresh.layers.GetCount()) << c.what;
        EXPECT_EQ(0, fresh.width) << c.what;
    }
    // A bitmap that cannot be decoded.
    ASSERT_TRUE(other.Put(CF_DIB, Bytes(12, 0xFF)));
    EXPECT_EQ(6, doc().Paste());
    DocumentWindow fresh(GetModuleHandleW(nullptr), &shell);
    EXPECT_FALSE(fresh.LoadFromClipboard());
    // An empty clipboard: nothing to paste.
    other.Clear();
    EXPECT_EQ(-1, doc().Paste());
    EXPECT_FALSE(doc().CanPaste());
}

TEST_F(DocumentClipboard, DocumentsFromTheClipboardTakeTheContentsSize)
{
    // A 300 x 200 selection copied from a larger document.
    ASSERT_TRUE(MakeCanvas(400, 300));
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 400, 300), 0xFF102030u));
    ASSERT_TRUE(Paint(Raster(0), VMRect(50, 40, 51, 41), 0xFFFF0000u));
    Select(VMRect(50, 40, 350, 240), 255);
    ASSERT_EQ(0, doc().CutOrCopy(-1, -1, false, false));
    {
        DocumentWindow made(GetModuleHandleW(nullptr), &shell);
        ASSERT_TRUE(made.LoadFromClipboard());
        EXPECT_EQ(300, made.width);
        EXPECT_EQ(200, made.height);
        ASSERT_EQ(1, made.layers.GetCount());
        EXPECT_TRUE(made.unsavedNew);
        LayerObjectDraw* layer = dynamic_cast<LayerObjectDraw*>(made.layers[0]);
        EXPECT_EQ(0xFFFF0000u, PixelAt(layer, 0, 0));
        EXPECT_EQ(0xFF102030u, PixelAt(layer, 299, 199));
        EXPECT_EQ(0xFFFF0000u, Color64ToArgb32(made.compositeBuffer[0]));
    }
    // A layer whose content covers (50, 60)-(150, 100): 100 x 40, the content
    // at (0, 0).
    LayerObjectDraw* layer = new LayerObjectDraw(&doc(), "層", 400, 300);
    layer->Acquire();
    ASSERT_TRUE(Paint(layer, VMRect(50, 60, 150, 100), 0xFF00FF00u));
    layer->opacity = 70;
    ASSERT_TRUE(other.Put(GetDocumentClipboardFormat(), LayerBlock(layer)));
    layer->Release();
    {
        DocumentWindow made(GetModuleHandleW(nullptr), &shell);
        ASSERT_TRUE(made.LoadFromClipboard());
        EXPECT_EQ(100, made.width);
        EXPECT_EQ(40, made.height);
        ASSERT_EQ(1, made.layers.GetCount());
        LayerObjectDraw* read = dynamic_cast<LayerObjectDraw*>(made.layers[0]);
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(70, read->opacity);
        EXPECT_EQ(0xFF00FF00u, PixelAt(read, 0, 0));
        EXPECT_EQ(0xFF00FF00u, PixelAt(read, 99, 39));
        EXPECT_EQ(100, read->canvasWidth);
    }
    // An empty layer gives no document.
    LayerObjectDraw* empty = new LayerObjectDraw(&doc(), "空", 400, 300);
    empty->Acquire();
    ASSERT_TRUE(other.Put(GetDocumentClipboardFormat(), LayerBlock(empty)));
    empty->Release();
    DocumentWindow none(GetModuleHandleW(nullptr), &shell);
    EXPECT_FALSE(none.LoadFromClipboard());
    EXPECT_EQ(0, none.width);
}

TEST_F(DocumentClipboard, BitmapOfAnotherProgram)
{
    // A 32-bit bitmap whose alpha is 0 everywhere, as most programs write
    // them: a new document from it is opaque.
    const std::vector<uint32_t> pixels = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu, 0x00000000u, 0x00808080u};
    ASSERT_TRUE(other.Put(CF_DIB, Dib(3, 2, pixels)));
    EXPECT_EQ(7, shell.PeekClipboardKind());
    DocumentWindow made(GetModuleHandleW(nullptr), &shell);
    ASSERT_TRUE(made.LoadFromClipboard());
    EXPECT_EQ(3, made.width);
    EXPECT_EQ(2, made.height);
    LayerObjectDraw* layer = dynamic_cast<LayerObjectDraw*>(made.layers[0]);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(pixels[size_t(i)] | 0xFF000000u, PixelAt(layer, i % 3, i / 3)) << i;

    // Pasted, the bitmap floats in the free transform, or the paste is
    // refused with nothing changed while the transform is not there.
    ASSERT_TRUE(MakeCanvas(10, 10));
    const int32_t pasted = doc().Paste();
    if (pasted == 0) {
        EXPECT_TRUE(doc().IsTransformFloating());
    } else {
        EXPECT_EQ(-1, pasted);
        EXPECT_EQ(0, Steps());
        EXPECT_EQ(0, Raster(0)->GetBlockCount());
    }

    // Too large a bitmap: no document, and paste says so.
    ASSERT_TRUE(other.Put(CF_DIB, Dib(5121, 1, std::vector<uint32_t>(5121, 0xFF000000u))));
    DocumentWindow large(GetModuleHandleW(nullptr), &shell);
    EXPECT_FALSE(large.LoadFromClipboard());
    EXPECT_EQ(9, doc().Paste());
}

TEST_F(DocumentClipboard, ALayerImageOpensFromTheClipboardWithItsTransparency)
{
    // Layer > layer image to the clipboard, then File > open from the
    // clipboard: the transparent pixels stay transparent, not black.
    ASSERT_TRUE(MakeCanvas(12, 6));
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 2, 2), 0xFF123456u));
    ASSERT_TRUE(Paint(Raster(0), VMRect(4, 0, 6, 2), 0x80654321u));
    ASSERT_EQ(0, doc().CopyLayerImageToClipboard(0, -1));
    DocumentWindow made(GetModuleHandleW(nullptr), &shell);
    ASSERT_TRUE(made.LoadFromClipboard());
    EXPECT_EQ(6, made.width);
    EXPECT_EQ(2, made.height);
    LayerObjectDraw* layer = dynamic_cast<LayerObjectDraw*>(made.layers[0]);
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(0xFF123456u, PixelAt(layer, 1, 1));
    EXPECT_EQ(0u, PixelAt(layer, 2, 0) >> 24) << "the gap stays transparent";
    EXPECT_EQ(0u, PixelAt(layer, 3, 1) >> 24);
    EXPECT_EQ(0x80u, PixelAt(layer, 5, 0) >> 24) << "partial alpha is kept";
}

TEST_F(DocumentClipboard, BitmapCopiedAsDib)
{
    TQBitmap* bitmap = new TQBitmap;
    ASSERT_TRUE(bitmap->Create(3, 2));
    const uint32_t pixels[6] = {0xFF102030u, 0x80405060u, 0x00000000u, 0xFFFFFFFFu, 0xFF000000u, 0x7F7F7F7Fu};
    memcpy(bitmap->pixels, pixels, sizeof pixels);
    ASSERT_EQ(0, CopyBitmapToClipboard(bitmap, &shell));
    const Bytes dib = other.Get(CF_DIB);
    ASSERT_GE(dib.size(), size_t(40 + 24));
    EXPECT_EQ(40, GetI32(dib, 0));
    EXPECT_EQ(3, GetI32(dib, 4));
    EXPECT_EQ(2, GetI32(dib, 8));  // positive: bottom row first
    EXPECT_EQ(32, dib[14]);
    EXPECT_EQ(int32_t(pixels[3]), GetI32(dib, 40));
    EXPECT_EQ(int32_t(pixels[0]), GetI32(dib, 40 + 12));
    // Refused by the clipboard: 5.
    SetDocumentClipboardSetFunction(RefuseSet);
    TQBitmap* again = new TQBitmap;
    ASSERT_TRUE(again->Create(1, 1));
    EXPECT_EQ(5, CopyBitmapToClipboard(again, &shell));
    SetDocumentClipboardSetFunction(nullptr);
    // Nothing to write: 2 (an empty bitmap).
    EXPECT_EQ(2, CopyBitmapToClipboard(new TQBitmap, &shell));
    EXPECT_EQ(2, CopyBitmapToClipboard(nullptr, &shell));
}

TEST_F(DocumentClipboard, CopyBetweenTwoDocuments)
{
    ASSERT_TRUE(MakeCanvas(30, 20, 0xFFFFFFFFu));
    ASSERT_TRUE(Paint(Raster(0), VMRect(3, 4, 13, 9), 0x80FF8000u));
    ASSERT_EQ(0, doc().CompositeLayers(VMRect(0, 0, 30, 20), false, false, false));
    ASSERT_EQ(0, doc().CutOrCopy(-1, -1, false, false));
    DocumentWindow second(GetModuleHandleW(nullptr), &shell);
    ASSERT_TRUE(second.LoadFromClipboard());
    EXPECT_EQ(10, second.width);
    EXPECT_EQ(5, second.height);
    LayerObjectDraw* layer = dynamic_cast<LayerObjectDraw*>(second.layers[0]);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 10; ++x) ASSERT_EQ(PixelAt(Raster(0), x + 3, y + 4), PixelAt(layer, x, y));
    // The translucent pixels over the new document's white canvas, as over
    // the first one's.
    EXPECT_EQ(CompositeAt(3, 4), Color64ToArgb32(second.compositeBuffer[0]));
    EXPECT_EQ(0xFFu, CompositeAt(3, 4) >> 24);
}

TEST_F(DocumentClipboard, PasteOfPixelsChecksBeforeItFloats)
{
    ASSERT_TRUE(MakeCanvas(20, 10));
    std::vector<TQColor64> pixels(6, Argb32ToColor64(0xFFFF0000u));
    EXPECT_EQ(-1, doc().PasteFloating(1, -1, VMRect(0, 0, 3, 2), pixels.data(), 6));   // no such layer
    EXPECT_EQ(-1, doc().PasteFloating(0, 0, VMRect(0, 0, 3, 2), pixels.data(), 6));    // no such sub-layer
    EXPECT_EQ(-1, doc().PasteFloating(0, -1, VMRect(3, 0, 3, 2), pixels.data(), 0));   // empty
    EXPECT_EQ(9, doc().PasteFloating(0, -1, VMRect(0, 0, 5121, 1), pixels.data(), 5121));
    EXPECT_EQ(6, doc().PasteFloating(0, -1, VMRect(0, 0, 3, 2), pixels.data(), 5));    // too few pixels
    EXPECT_EQ(6, doc().PasteFloating(0, -1, VMRect(0, 0, 3, 2), nullptr, 6));
    doc().toolInProgress = kToolBrush;
    EXPECT_EQ(-1, doc().PasteFloating(0, -1, VMRect(0, 0, 3, 2), pixels.data(), 6));
    doc().toolInProgress = kToolIdle;
    // Where the pixels float: a rectangle outside the canvas is centred.
    const VMRect outside = PlacePastedRect(VMRect(-50, -40, -47, -38), 20, 10);
    EXPECT_EQ(8, outside.left);
    EXPECT_EQ(4, outside.top);
    EXPECT_EQ(11, outside.right);
    EXPECT_EQ(6, outside.bottom);
    const VMRect overlapping = PlacePastedRect(VMRect(-2, 8, 4, 12), 20, 10);
    EXPECT_EQ(-2, overlapping.left);
    EXPECT_EQ(8, overlapping.top);
}

TEST_F(DocumentClipboard, PastedLayerGoesInAtTheCurrentIndex)
{
    ASSERT_TRUE(MakeCanvas(20, 10));
    AddLayer(-1, "下");
    doc().currentLayer = 1;
    LayerObjectDraw* source = new LayerObjectDraw(nullptr, "貼る", 40, 40);
    source->Acquire();
    ASSERT_TRUE(Paint(source, VMRect(10, 5, 30, 30), 0xFF123456u));
    source->groupId = 3;
    ASSERT_TRUE(other.Put(GetDocumentClipboardFormat(), LayerBlock(source)));
    source->Release();
    ASSERT_EQ(0, doc().Paste());
    ASSERT_EQ(3, doc().layers.GetCount());
    LayerObjectDraw* pasted = Raster(1);
    EXPECT_EQ(TQString("貼る"), pasted->GetName());
    EXPECT_EQ(20, pasted->canvasWidth);
    EXPECT_NE(3, pasted->groupId);  // renumbered into a free group
    VMRect bounds;
    pasted->GetContentBounds(bounds, true, false);
    EXPECT_LE(bounds.right, 20);  // cropped to the canvas
    EXPECT_EQ(1, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(2, doc().layers.GetCount());
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(3, doc().layers.GetCount());
}

TEST_F(DocumentClipboard, PasteGroupNumbersMapOnce)
{
    struct Counter {
        int32_t next;
        static int32_t Take(void* c) { return static_cast<Counter*>(c)->next++; }
    } counter{4};
    PasteGroupMap groups(Counter::Take, &counter);
    EXPECT_EQ(4, groups.Map(3));
    EXPECT_EQ(5, groups.Map(1));
    EXPECT_EQ(4, groups.Map(3));  // the same old number, the same new one
    EXPECT_EQ(0, groups.Map(0));
    EXPECT_EQ(0, groups.Map(-2));
    EXPECT_EQ(6, counter.next);
    struct None {
        static int32_t Take(void*) { return -1; }
    };
    PasteGroupMap refused(None::Take, nullptr);
    EXPECT_EQ(0, refused.Map(7));
}

TEST_F(DocumentClipboard, CanvasColourWithUndoAndReplay)
{
    ASSERT_TRUE(MakeCanvas(8, 8, 0xFFFFFFFFu));
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 4, 4), 0x80000000u));
    ASSERT_EQ(0, doc().CompositeLayers(VMRect(0, 0, 8, 8), false, false, false));
    const uint32_t before = CompositeAt(1, 1);
    // Every change of the colour, done, undone or redone, draws the whole
    // preview again (the colour shows everywhere).
    const auto wholePreviewDrawn = [this]() {
        for (const VMRect& r : shell.previewRefreshes) {
            if (r.left == 0 && r.top == 0 && r.right == 8 && r.bottom == 8) return true;
        }
        return false;
    };
    // Confirmed without a change (the dialog gives the colour with its top
    // byte set): nothing to do, no step, not modified.
    EXPECT_EQ(-1, doc().SetCanvasColor(0xFFFFFFFFu, false, false));
    EXPECT_EQ(-1, doc().SetCanvasColor(0x00FFFFFFu, false, false));
    EXPECT_EQ(0, Steps());
    EXPECT_FALSE(doc().modified);
    shell.previewRefreshes.clear();
    ASSERT_EQ(0, doc().SetCanvasColor(0xAA00FF00u, true, false));
    EXPECT_TRUE(wholePreviewDrawn());
    // Transparent: alpha 0, the colour's red, green and blue kept.
    EXPECT_EQ(0x0000FF00u, doc().canvasColor);
    EXPECT_EQ(0u, CompositeAt(6, 6) >> 24);
    EXPECT_NE(before, CompositeAt(1, 1));
    EXPECT_EQ(1, Steps());
    // Transparent again with the same colour: no change either.
    EXPECT_EQ(-1, doc().SetCanvasColor(0xFF00FF00u, true, false));
    EXPECT_EQ(1, Steps());
    ASSERT_EQ(0, doc().SetCanvasColor(0x00112233u, false, false));
    EXPECT_EQ(0xFF112233u, doc().canvasColor);
    EXPECT_EQ(0xFF112233u, CompositeAt(6, 6));
    EXPECT_EQ(2, Steps());

    shell.previewRefreshes.clear();
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(0x0000FF00u, doc().canvasColor);
    EXPECT_TRUE(wholePreviewDrawn());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(0xFFFFFFFFu, doc().canvasColor);
    EXPECT_EQ(before, CompositeAt(1, 1));
    EXPECT_FALSE(doc().modified);
    shell.previewRefreshes.clear();
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(0x0000FF00u, doc().canvasColor);
    EXPECT_TRUE(wholePreviewDrawn());
    EXPECT_EQ(2, Steps());  // replays record nothing
}

TEST_F(DocumentClipboard, HistoryOffDocumentStillComposites)
{
    ASSERT_TRUE(MakeCanvas(8, 8, 0xFFFFFFFFu));
    MakeBackground();
    ASSERT_EQ(0, doc().CompositeLayers(VMRect(0, 0, 8, 8), false, false, false));
    ASSERT_EQ(0, doc().SetCanvasColor(0x00FF0000u, false, false));
    EXPECT_EQ(0, Steps());
    // A merged save of the batch run shows the new colour.
    EXPECT_EQ(0xFFFF0000u, CompositeAt(3, 3));
    std::vector<uint32_t> merged(64);
    doc().ExportCompositePixels(merged.data(), false, -1);
    EXPECT_EQ(0xFFFF0000u, merged[27]);
}

TEST_F(DocumentClipboard, EraseWithUndoAndReplay)
{
    ASSERT_TRUE(MakeCanvas(12, 12));
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 12, 12), 0xFF445566u));
    // With a partial selection: erased by the mask value.
    std::vector<uint8_t> mask(4 * 4, 255);
    mask[0] = 102;  // 40 %
    doc().SetSelectionMask(mask.data(), VMRect(2, 2, 6, 6), false);
    ASSERT_EQ(0, doc().EraseSelection(-1, -1, false, true));
    EXPECT_EQ(0u, PixelAt(Raster(0), 4, 4) >> 24);
    EXPECT_EQ(0xFF445566u, PixelAt(Raster(0), 1, 1));
    EXPECT_EQ(uint32_t(255 * 153 / 255), PixelAt(Raster(0), 2, 2) >> 24);
    EXPECT_EQ(1, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(0xFF445566u, PixelAt(Raster(0), 4, 4));
    EXPECT_EQ(0xFF445566u, PixelAt(Raster(0), 2, 2));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(0u, PixelAt(Raster(0), 4, 4) >> 24);
    EXPECT_EQ(1, Steps());

    // A selection that misses the content: nothing done, nothing recorded.
    LayerObjectDraw* second = AddLayer(0, "部分");
    ASSERT_TRUE(Paint(second, VMRect(8, 8, 12, 12), 0xFFFFFFFFu));
    doc().currentLayer = 0;
    EXPECT_EQ(-1, doc().EraseSelection(-1, -1, false, true));
    EXPECT_EQ(1, Steps());
    // Without a selection the whole layer is cleared.
    doc().ClearSelectionMask(false);
    ASSERT_EQ(0, doc().EraseSelection(-1, -1, false, true));
    EXPECT_EQ(0, second->GetBlockCount());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(0xFFFFFFFFu, PixelAt(second, 9, 9));
}

TEST_F(DocumentClipboard, ErasedTextLayerBecomesRasterAndUndoMakesItText)
{
    ASSERT_TRUE(MakeCanvas(10, 10));
    LayerObjectText* text = new LayerObjectText(&doc(), "文字", 10, 10);
    text->Acquire();
    doc().layers.InsertAt(0, text);
    doc().currentLayer = 0;
    ASSERT_TRUE(Paint(text, VMRect(1, 1, 9, 9), 0xFF000000u));
    ASSERT_TRUE(text->IsEditableText(false));
    ASSERT_EQ(0, doc().EraseSelection(-1, -1, false, true));
    EXPECT_FALSE(text->IsEditableText(false));
    EXPECT_EQ(1, text->turnedIntoDrawing);
    EXPECT_EQ(0, text->GetBlockCount());
    // Undo: the pixels and the editable text (step 117) come back.
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(text->IsEditableText(false));
    EXPECT_EQ(0xFF000000u, PixelAt(text, 4, 4));
    // Redo converts again; without the mark the text stays editable.
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_FALSE(text->IsEditableText(false));
    ASSERT_TRUE(doc().Undo());
    ASSERT_EQ(0, doc().EraseSelection(-1, -1, false, false));
    EXPECT_TRUE(text->IsEditableText(false));
}

TEST_F(DocumentClipboard, FillRefusalsAndColours)
{
    ASSERT_TRUE(MakeCanvas(8, 8));
    EXPECT_EQ(-1, doc().FillLayer(4));
    EXPECT_EQ(-1, doc().FillLayer(-1));
    doc().toolInProgress = kToolBrush;
    EXPECT_EQ(-1, doc().FillLayer(0));
    doc().toolInProgress = kToolIdle;
    shell.activeColor = 0xFF112233u;
    shell.otherColor = 0xFF445566u;
    ASSERT_EQ(0, doc().FillLayer(1));
    EXPECT_EQ(kToolIdle, doc().toolInProgress);
    // Kind 1: the colour that is not active.
    EXPECT_EQ(0xFF445566u, PixelAt(Raster(0), 0, 0));
    EXPECT_EQ(0xFF445566u, PixelAt(Raster(0), 7, 7));
    // (The fill's undo step is the filled-rectangle commit's own.)
    Raster(0)->Clear();
    // With a selection only the selected pixels are filled.
    Select(VMRect(2, 2, 4, 4), 255);
    ASSERT_EQ(0, doc().FillLayer(0));
    EXPECT_EQ(0xFF112233u, PixelAt(Raster(0), 3, 3));
    EXPECT_EQ(0u, PixelAt(Raster(0), 5, 5) >> 24);
}

// ---------------------------------------------------------------------------
// Pixels pasted into the free transform

namespace {

class DocumentPaste : public DocumentClipboard {
protected:
    // Every pixel of a layer as ARGB32, row by row.
    std::vector<uint32_t> All(LayerObjectDraw* layer)
    {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < doc().height; ++y)
            for (int32_t x = 0; x < doc().width; ++x) out.push_back(PixelAt(layer, x, y));
        return out;
    }
    // A w x h block of pixels, each one different.
    static std::vector<TQColor64> Block(int32_t w, int32_t h)
    {
        std::vector<TQColor64> p;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                p.push_back(Argb32ToColor64(0xFF000000u | uint32_t(x * 40 + 9) << 16 | uint32_t(y * 50 + 3) << 8 | 0x77u));
        return p;
    }
    static uint32_t BlockAt(int32_t x, int32_t y) { return Color64ToArgb32(Block(x + 1, y + 1).back()); }
    void Shift(int32_t dx, int32_t dy)
    {
        TransformState& t = doc().transform;
        for (int32_t k = 0; k < 4; ++k) t.corners[k] = TQVector2Dbl(t.corners[k].x + dx, t.corners[k].y + dy);
        doc().UpdateTransformBounds();
        ASSERT_TRUE(doc().ApplyTransform(false));
    }
};

} // namespace

TEST_F(DocumentPaste, CopiedPixelsFloatInAnotherDocumentAndCommitInOneStep)
{
    // Copy a selected 4 x 3 area of the first document ...
    ASSERT_TRUE(MakeCanvas(20, 12));
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 20, 12), 0xFF102030u));
    for (int32_t y = 2; y < 5; ++y)
        for (int32_t x = 5; x < 9; ++x) *Raster(0)->PixelAtXY(x, y) = Argb32ToColor64(0xFF000000u | uint32_t(x << 16 | y));
    Select(VMRect(5, 2, 9, 5), 255);
    ASSERT_EQ(0, doc().CutOrCopy(-1, -1, false, false));

    // ... and paste it into a second one that has a selection of its own.
    FakeShell secondShell;
    DocumentWindow second(GetModuleHandleW(nullptr), &secondShell);
    ASSERT_TRUE(second.InitNewDocument(16, 10, 0xFFFFFFFFu, false, kFirstLayerRaster));
    LayerObjectDraw* target = dynamic_cast<LayerObjectDraw*>(second.layers[0]);
    ASSERT_TRUE(Paint(target, VMRect(0, 0, 16, 10), 0xFF808080u));
    std::vector<uint8_t> mask(4, 255);
    second.SetSelectionMask(mask.data(), VMRect(0, 0, 2, 2), false);
    ASSERT_EQ(0, second.Paste());

    // The pixels float where they were copied, over an untouched layer;
    // the transform tool is current and the selection went.
    const TransformState& t = second.transform;
    EXPECT_TRUE(second.IsTransformFloating());
    EXPECT_EQ(1, t.handleState);
    EXPECT_EQ(1, t.forceCommit);
    EXPECT_EQ(8, t.targetKind);
    EXPECT_EQ(5, t.bounds.left);
    EXPECT_EQ(2, t.bounds.top);
    EXPECT_EQ(9, t.bounds.right);
    EXPECT_EQ(5, t.bounds.bottom);
    EXPECT_EQ(8.0, t.corners[2].x);
    EXPECT_EQ(4.0, t.corners[2].y);
    EXPECT_EQ(0, second.selectionCount);
    ASSERT_FALSE(secondShell.toolsSet.empty());
    EXPECT_EQ(kToolTransform, secondShell.toolsSet.back());
    EXPECT_EQ(0xFF808080u, PixelAt(target, 6, 3)) << "nothing is merged before the commit";
    EXPECT_EQ(0u, second.history.steps.GetCount());

    // Committed unmoved (force commit): the pixels are in the layer, one step.
    ASSERT_TRUE(second.CommitTransform());
    EXPECT_FALSE(second.IsTransformShown());
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const bool inside = x >= 5 && x < 9 && y >= 2 && y < 5;
            ASSERT_EQ(inside ? (0xFF000000u | uint32_t(x << 16 | y)) : 0xFF808080u, PixelAt(target, x, y)) << x << "," << y;
        }
    EXPECT_EQ(0xFF000000u | uint32_t(6 << 16 | 3),
              Color64ToArgb32(second.compositeBuffer[3 * 16 + 6]));
    ASSERT_EQ(1, second.history.steps.GetCount());

    // Undo takes the pixels out and brings the selection back; redo both.
    ASSERT_TRUE(second.Undo());
    EXPECT_EQ(0xFF808080u, PixelAt(target, 6, 3));
    EXPECT_EQ(4, second.selectionCount);
    ASSERT_TRUE(second.Redo(false));
    EXPECT_EQ(0xFF000000u | uint32_t(6 << 16 | 3), PixelAt(target, 6, 3));
    EXPECT_EQ(0, second.selectionCount);
}

TEST_F(DocumentPaste, PastedPixelsMoveAndAreClippedToTheCanvas)
{
    ASSERT_TRUE(MakeCanvas(20, 10));
    const std::vector<TQColor64> pixels = Block(3, 2);
    struct Case {
        VMRect rect;       // as copied
        int32_t dx, dy;    // the move before the commit
        int32_t left, top; // where the block lands
    };
    const Case cases[] = {
        {VMRect(2, 3, 5, 5), 0, 0, 2, 3},
        {VMRect(2, 3, 5, 5), 7, 4, 9, 7},
        {VMRect(-50, -40, -47, -38), 0, 0, 8, 4},  // wholly outside: centred
        {VMRect(-1, 8, 2, 10), 0, 0, -1, 8},       // overlapping: kept, clipped
        {VMRect(2, 3, 5, 5), 17, 0, 19, 3},        // moved partly off the canvas
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << " +" << c.dx << "," << c.dy);
        ASSERT_TRUE(MakeCanvas(20, 10));
        ASSERT_EQ(0, doc().PasteFloating(0, -1, c.rect, pixels.data(), pixels.size()));
        if (c.dx || c.dy) Shift(c.dx, c.dy);
        ASSERT_TRUE(doc().CommitTransform());
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const int32_t u = x - c.left, v = y - c.top;
                const uint32_t expected = u >= 0 && u < 3 && v >= 0 && v < 2 ? BlockAt(u, v) : 0u;
                ASSERT_EQ(expected, PixelAt(Raster(0), x, y)) << x << "," << y;
            }
        ASSERT_TRUE(doc().Undo());
        EXPECT_EQ(std::vector<uint32_t>(200, 0u), All(Raster(0))) << "undo leaves the layer as it was";
    }
}

TEST_F(DocumentPaste, EscapeDropsThePasteAndPutsTheSelectionBack)
{
    ASSERT_TRUE(MakeCanvas(20, 10));
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 20, 10), 0xFF405060u));
    const std::vector<uint32_t> before = All(Raster(0));
    Select(VMRect(1, 1, 4, 4), 255);
    const std::vector<TQColor64> pixels = Block(3, 2);
    ASSERT_EQ(0, doc().PasteFloating(0, -1, VMRect(2, 3, 5, 5), pixels.data(), pixels.size()));
    Shift(3, 1);
    doc().CancelTransform(true);
    EXPECT_FALSE(doc().IsTransformShown());
    EXPECT_FALSE(doc().IsTransformFloating());
    EXPECT_EQ(before, All(Raster(0)));
    EXPECT_EQ(0x405060u, CompositeAt(6, 4) & 0xFFFFFFu) << "the preview went from the canvas";
    EXPECT_EQ(9, doc().selectionCount);
    EXPECT_EQ(0, Steps());
}

TEST_F(DocumentPaste, ASecondPasteCommitsTheFirst)
{
    ASSERT_TRUE(MakeCanvas(20, 10));
    const std::vector<TQColor64> pixels = Block(3, 2);
    ASSERT_EQ(0, doc().PasteFloating(0, -1, VMRect(0, 0, 3, 2), pixels.data(), pixels.size()));
    ASSERT_EQ(0, doc().PasteFloating(0, -1, VMRect(10, 5, 13, 7), pixels.data(), pixels.size()));
    EXPECT_EQ(1, Steps()) << "the first paste was committed";
    EXPECT_EQ(BlockAt(2, 1), PixelAt(Raster(0), 2, 1));
    EXPECT_EQ(0u, PixelAt(Raster(0), 10, 5));
    ASSERT_TRUE(doc().CommitTransform());
    EXPECT_EQ(2, Steps());
    EXPECT_EQ(BlockAt(0, 0), PixelAt(Raster(0), 10, 5));
}

TEST_F(DocumentPaste, RefusalsChangeNothing)
{
    ASSERT_TRUE(MakeCanvas(20, 10));
    const std::vector<TQColor64> pixels = Block(3, 2);
    // Only the current layer takes a floating paste.
    AddLayer(1);
    EXPECT_EQ(-1, doc().PasteFloating(1, -1, VMRect(0, 0, 3, 2), pixels.data(), pixels.size()));
    // A locked layer takes none.
    Raster(0)->locked = 1;
    EXPECT_EQ(-1, doc().PasteFloating(0, -1, VMRect(0, 0, 3, 2), pixels.data(), pixels.size()));
    Raster(0)->locked = 0;
    EXPECT_FALSE(doc().IsTransformShown());

    // Without memory for the block: 2, nothing floats, the selection stays.
    Select(VMRect(1, 1, 4, 4), 255);
    TQHeap refusing(1);
    SetMainHeap(&refusing);
    const int32_t code = doc().PasteFloating(0, -1, VMRect(0, 0, 3, 2), pixels.data(), pixels.size());
    SetMainHeap(nullptr);
    EXPECT_EQ(2, code);
    EXPECT_FALSE(doc().IsTransformShown());
    EXPECT_FALSE(doc().IsTransformFloating());
    EXPECT_EQ(nullptr, doc().transform.pendingStep);
    EXPECT_EQ(9, doc().selectionCount);
    EXPECT_EQ(0, Raster(0)->GetBlockCount());
    EXPECT_EQ(0, Steps());
}

TEST_F(DocumentPaste, PixelsPastedOnATextLayerMakeItDrawingUntilUndo)
{
    ASSERT_TRUE(MakeCanvas(10, 10));
    LayerObjectText* text = new LayerObjectText(&doc(), "文字", 10, 10);
    text->Acquire();
    doc().layers.InsertAt(0, text);
    doc().currentLayer = 0;
    ASSERT_TRUE(Paint(text, VMRect(1, 1, 9, 9), 0xFF000000u));
    const std::vector<TQColor64> pixels = Block(3, 2);
    ASSERT_EQ(0, doc().PasteFloating(0, -1, VMRect(4, 4, 7, 6), pixels.data(), pixels.size()));
    ASSERT_TRUE(doc().CommitTransform());
    EXPECT_FALSE(text->IsEditableText(false));
    EXPECT_EQ(BlockAt(1, 1), PixelAt(text, 5, 5));
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(text->IsEditableText(false));
    EXPECT_EQ(0xFF000000u, PixelAt(text, 5, 5));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_FALSE(text->IsEditableText(false));
    EXPECT_EQ(BlockAt(1, 1), PixelAt(text, 5, 5));
}
