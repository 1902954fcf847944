// Document creation and clearing on a windowless document: the new
// document's flags, first layer and canvas colour; a refused canvas leaves
// the document as it was; clearing empties it and removes the work files
// with their folder (but keeps a folder whose files stay); the canvas
// buffers attached and released; the one-layer bitmap of the texture list.
#include <gtest/gtest.h>

#include <string>

#include "DocumentFixtureWin32.h"
#include "docwindow/DocumentHistoryProc.h"
#include "document/ImageBuffer.h"
#include "raster/bitmap/TQBitmap.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TestSupport.h"

using docwindowtest::WindowlessDocument;

namespace {

bool FileExists(const std::string& path)
{
    // GetFileAttributesA answers for folders as well as files, so the same check serves the work
    // folder; a failed query of whatever cause counts as missing.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Text(const TQString& s)
{
    // A string without data becomes an empty one, since std::string must not be built from a null
    // pointer with a length.
    return s.data ? std::string(s.data, s.length) : std::string();
}

// Adds nothing to the fixture; the derived name only gives these tests a suite of their own.
class DocumentCreate : public WindowlessDocument {};

TEST_F(DocumentCreate, NewRasterDocumentStartsCleanWithItsFirstLayer)
{
    ASSERT_TRUE(MakeCanvas(30, 20, 0x00336699u));
    DocumentWindow& d = doc();
    EXPECT_EQ(30, d.width);
    EXPECT_EQ(20, d.height);
    ASSERT_EQ(1, d.layers.GetCount());
    EXPECT_NE(nullptr, Raster(0));
    EXPECT_EQ(0, d.currentLayer);
    EXPECT_EQ(Text(TQString("無題")), Text(d.title));
    EXPECT_TRUE(d.filePath.IsEmpty());
    EXPECT_FALSE(d.modified);
    EXPECT_FALSE(d.unsavedNew);
    EXPECT_EQ(-1, shell.LastState(kCommandSave));
    // Opaque whatever alpha was passed; the composite holds it already.
    EXPECT_EQ(0xFF336699u, d.canvasColor);
    EXPECT_EQ(0xFF336699u, CompositeAt(0, 0));
    // The far corner of the 30 by 20 canvas, so the fill is seen to reach the last pixel and not
    // just the first.
    EXPECT_EQ(0xFF336699u, CompositeAt(29, 19));
    EXPECT_EQ(15, d.viewCentre[0]);
    EXPECT_EQ(10, d.viewCentre[1]);
    EXPECT_EQ(2, d.horzScroll.nMax);
    EXPECT_EQ(2u, d.vertScroll.nPage);
    EXPECT_NE(nullptr, d.workBuffer);
    EXPECT_EQ(static_cast<LayerOwner*>(&d), d.layers[0]->owner);
}

TEST_F(DocumentCreate, TransparentCanvasHasAlphaZero)
{
    // The colour comes in with full alpha: the flag decides, not the alpha passed, and the canvas
    // colour keeps its white with alpha zero.
    ASSERT_TRUE(MakeCanvas(4, 4, 0xFFFFFFFFu, true));
    EXPECT_EQ(0x00FFFFFFu, doc().canvasColor);
    EXPECT_EQ(0u, CompositeAt(1, 1) >> 24);
}

TEST_F(DocumentCreate, WithoutFirstLayerTheDocumentHasContentToSave)
{
    ASSERT_TRUE(MakeCanvas(4, 4, 0xFFFFFFFFu, false, kFirstLayerNone));
    EXPECT_EQ(0, doc().layers.GetCount());
    EXPECT_EQ(-1, doc().currentLayer);
    // Save is offered on the strength of this flag alone, as modified is still false.
    EXPECT_TRUE(doc().unsavedNew);
    EXPECT_FALSE(doc().modified);
    EXPECT_EQ(1, shell.LastState(kCommandSave));
}

TEST_F(DocumentCreate, NewTextDocumentHasContentToSave)
{
    ASSERT_TRUE(MakeCanvas(16, 8, 0xFFFFFFFFu, false, kFirstLayerText));
    ASSERT_EQ(1, doc().layers.GetCount());
    EXPECT_EQ(kLayerKindText, doc().layers[0]->GetKind());
    EXPECT_TRUE(doc().layers[0]->IsEditableText(false));
    EXPECT_EQ(0, doc().currentLayer);
    EXPECT_TRUE(doc().unsavedNew);
    EXPECT_EQ(1, shell.LastState(kCommandSave));
    EXPECT_EQ(0xFFFFFFFFu, CompositeAt(3, 3));
}

TEST_F(DocumentCreate, UnknownFirstLayerKindClearsAndFails)
{
    // Unlike a refused canvas, this failure comes with the document emptied: no size, no buffer
    // and no layers are left.
    EXPECT_FALSE(MakeCanvas(4, 4, 0xFFFFFFFFu, false, 3));
    EXPECT_EQ(0, doc().width);
    EXPECT_EQ(nullptr, doc().imageBuffer);
    EXPECT_EQ(0, doc().layers.GetCount());
}

TEST_F(DocumentCreate, RefusedCanvasLeavesTheDocumentAsItWas)
{
    ASSERT_TRUE(MakeCanvas(8, 8));
    // Kept to show at the end that the very same buffer is still attached, not a new one of equal
    // size.
    ImageBuffer* before = doc().imageBuffer;
    EXPECT_FALSE(MakeCanvas(0, 8));
    EXPECT_FALSE(MakeCanvas(5121, 8));
    docsupport::RefusingHeap heap;
    heap.GrantOnly(1);
    {
        // The refusing heap is in place for this one call only; the block ends before the checks,
        // and the heap object outlives the scope that uses it.
        docsupport::ScopedMainHeap scoped(&heap);
        EXPECT_FALSE(MakeCanvas(16, 16));
    }
    EXPECT_EQ(before, doc().imageBuffer);
    EXPECT_EQ(8, doc().width);
    EXPECT_EQ(1, doc().layers.GetCount());
}

TEST_F(DocumentCreate, ClearingEmptiesTheDocument)
{
    ASSERT_TRUE(MakeCanvas(8, 8));
    AddLayer();
    // Gives the history something to lose, so that the zero count after clearing proves the steps
    // were dropped.
    TQHistoryData* step = new TQHistoryData;
    ASSERT_GE(step->AddUndoProc(doc().CreateSetImageProc(VMRect(0, 0, 2, 2), 0, -1, false), -1), 0);
    doc().PushHistory(step, true);
    ImageBuffer* buffer = doc().imageBuffer;
    // A second reference keeps the buffer alive past the clearing. The count of 1 read afterwards
    // is this one, which shows that the document gave up exactly its own; the Release at the end
    // then drops the last.
    buffer->Acquire();
    doc().ClearDocument();
    EXPECT_EQ(0, doc().layers.GetCount());
    EXPECT_EQ(-1, doc().currentLayer);
    EXPECT_EQ(0, doc().history.steps.GetCount());
    EXPECT_EQ(nullptr, doc().imageBuffer);
    EXPECT_EQ(nullptr, doc().workBuffer);
    EXPECT_EQ(0, doc().width);
    EXPECT_EQ(1, buffer->GetRefCount());
    buffer->Release();
}

TEST_F(DocumentCreate, ClearingRemovesTheWorkFilesAndTheFolder)
{
    const std::string folder = tqtest::TempFolder("docwindow-clear");
    ASSERT_TRUE(MakeCanvas(8, 8));
    LayerObjectDraw* second = AddLayer();
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 8, 8), 0xFF00FF00u));
    ASSERT_TRUE(Paint(second, VMRect(0, 0, 4, 4), 0xFF0000FFu));
    doc().workFolder = TQString(folder.c_str());
    ASSERT_TRUE(Raster(0)->PageOut(doc().workFolder, true, false));
    ASSERT_TRUE(second->PageOut(doc().workFolder, true, false));
    // Copied now because clearing destroys the layer that holds the name.
    const std::string first = Text(Raster(0)->workFileName);
    ASSERT_TRUE(FileExists(first));
    doc().ClearDocument();
    EXPECT_FALSE(FileExists(first));
    // Only the first layer's file is checked by name; the folder being gone shows that the second
    // layer's file went too.
    EXPECT_FALSE(FileExists(folder));
    EXPECT_TRUE(doc().workFolder.IsEmpty());
}

TEST_F(DocumentCreate, AFolderWhoseFileCannotBeDeletedStays)
{
    const std::string folder = tqtest::TempFolder("docwindow-clear-kept");
    ASSERT_TRUE(MakeCanvas(8, 8));
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 8, 8), 0xFF00FF00u));
    doc().workFolder = TQString(folder.c_str());
    ASSERT_TRUE(Raster(0)->PageOut(doc().workFolder, true, false));
    const std::string file = Text(Raster(0)->workFileName);
    // Held open without delete sharing: the deletion is refused.
    HANDLE held = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    doc().ClearDocument();
    EXPECT_TRUE(FileExists(folder));
    // The path is kept along with the folder, so the document still knows where the remaining file
    // lies.
    EXPECT_FALSE(doc().workFolder.IsEmpty());
    // The order matters: the handle does not share deletion, so it must be closed before the file
    // can be deleted, and the folder must be empty before it can be removed.
    CloseHandle(held);
    DeleteFileA(file.c_str());
    RemoveDirectoryA(folder.c_str());
}

TEST_F(DocumentCreate, CanvasBufferIsSharedByReference)
{
    ASSERT_TRUE(MakeCanvas(8, 6));
    // Four selected pixels on the old buffer, so the count of 0 after the exchange shows that the
    // selection does not carry over.
    std::vector<uint8_t> mask(4, 255);
    doc().SetSelectionMask(mask.data(), VMRect(0, 0, 2, 2), false);
    ASSERT_EQ(4, doc().selectionCount);
    ImageBuffer* other = new ImageBuffer;
    ASSERT_TRUE(other->Allocate(12, 10));
    ImageBuffer* first = doc().imageBuffer;
    // With the document's own reference this makes two; attaching the other buffer takes the count
    // back to 1 and leaves the old buffer readable here.
    first->Acquire();
    doc().SetImageBuffer(other, false);
    EXPECT_EQ(1, first->GetRefCount());
    // The single reference is the document's, so the test never releases this buffer itself.
    EXPECT_EQ(1, other->GetRefCount());
    EXPECT_EQ(12, doc().width);
    EXPECT_EQ(0, doc().selectionCount);
    EXPECT_EQ(6, doc().viewCentre[0]);
    EXPECT_EQ(5, doc().viewCentre[1]);
    // The document's pointers lead straight into the attached buffer, with no copy made, so they
    // hold only as long as it stays attached.
    EXPECT_EQ(other->composite, doc().compositeBuffer);
    EXPECT_EQ(other->selection, doc().selectionMask);
    // One mask entry a pixel: 12 * 10 = 120.
    EXPECT_EQ(120, doc().maskLength);
    EXPECT_DOUBLE_EQ(6.0, doc().viewHalfWidth);
    EXPECT_DOUBLE_EQ(-5.0, doc().viewNegHalfHeight);
    EXPECT_DOUBLE_EQ(1.0 / 12, doc().viewInverseWidth);
    // Null detaches the buffer. With no height to divide by, the inverse becomes 1.0 instead of a
    // division by zero.
    doc().SetImageBuffer(nullptr, false);
    EXPECT_EQ(0, doc().width);
    EXPECT_DOUBLE_EQ(1.0, doc().viewInverseHeight);
    first->Release();
}

TEST_F(DocumentCreate, LayerBitmapIsTheLayerOverOpaqueWhite)
{
    ASSERT_TRUE(MakeCanvas(4, 2, 0xFF000000u));
    // The canvas is black, yet the empty layer comes out white: the canvas colour plays no part.
    // Each bitmap returned belongs to the caller, hence the deletes.
    TQBitmap* empty = doc().GetLayerBitmap();
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0xFFFFFFFFu, empty->pixels[0]);
    EXPECT_EQ(0xFFFFFFFFu, empty->pixels[7]);
    delete empty;
    // Half-transparent red: pink, with neither the blend mode nor the
    // opacity of the layer.
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 4, 2), 0x80FF0000u));
    // Values that would visibly change the result if they were applied.
    Raster(0)->opacity = 10;
    Raster(0)->blendMode = 1;
    TQBitmap* pink = doc().GetLayerBitmap();
    ASSERT_NE(nullptr, pink);
    const uint32_t p = pink->pixels[5];
    EXPECT_EQ(0xFFu, p >> 24);
    EXPECT_EQ(0xFFu, (p >> 16) & 0xFF);
    // Alpha 0x80 is 128, so white contributes 255 - 128 = 127 (0x7F) to green and blue, while red
    // stays 255 from both sides. The margin of 1 allows for rounding.
    EXPECT_NEAR(0x7F, static_cast<int32_t>((p >> 8) & 0xFF), 1);
    EXPECT_NEAR(0x7F, static_cast<int32_t>(p & 0xFF), 1);
    delete pink;
    // No bitmap is given while a tool is at work; the idle state is put back afterwards so that
    // the fixture ends with a document at rest.
    doc().toolInProgress = kToolBrush;
    EXPECT_EQ(nullptr, doc().GetLayerBitmap());
    doc().toolInProgress = kToolIdle;
}

} // namespace
