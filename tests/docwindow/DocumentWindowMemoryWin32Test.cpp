// The work folder, the memory guard, pending edits and the sidecar text
// of a windowless document: folder names within one second, a name made
// by someone else refused, 256 names taken, the guard asking the main
// window once, a page-out that fails or a kept layer giving 2, the
// worker's mode, and the bounded sidecar read.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <thread>

#include "DocumentInputSupportWin32.h"
#include "core/TQHeap.h"
#include "core/TQMainHeap.h"
#include "document/LayerObjectDraw.h"
#include "docwindow/geometry/WorkFolderName.h"
#include "win32/TQWin32MessageBox.h"

using namespace docwindowtest;

namespace {

void FixedClock(SYSTEMTIME& now)
{
    memset(&now, 0, sizeof(now));
    now.wYear = 2024;
    now.wMonth = 1;
    now.wDay = 2;
    now.wHour = 3;
    now.wMinute = 4;
    now.wSecond = 5;
}

std::string NameOfTry(const std::string& base, int32_t attempt)
{
    SYSTEMTIME t;
    FixedClock(t);
    return Text(JoinWorkFolderName(TQString(base.c_str()), WorkFolderKeyCrc(FormatWorkFolderStamp(t), attempt)));
}

// The message boxes shown, answered at once.
struct Boxes {
    std::vector<std::string> texts;
    std::vector<std::string> captions;
};

int32_t AnswerBox(void* context, const char* text, const char* caption, int32_t, const int32_t* ids, int32_t)
{
    Boxes* boxes = static_cast<Boxes*>(context);
    boxes->texts.push_back(text ? text : "");
    boxes->captions.push_back(caption ? caption : "");
    return ids ? ids[0] : 1;
}

class DocumentMemory : public WindowlessDocument {
protected:
    void SetUp() override
    {
        SetMainHeap(&heap);
        DocumentWindow::SetWorkFolderClock(&FixedClock);
        SetMessageBoxAnswer(&AnswerBox, &boxes);
        input.workBase = base.path;
        document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &input));
    }
    void TearDown() override
    {
        for (int32_t i = 0; i < doc().layers.GetCount(); ++i) doc().layers[i]->PageIn(true);
        WindowlessDocument::TearDown();
        SetMessageBoxAnswer(nullptr, nullptr);
        DocumentWindow::SetWorkFolderClock(nullptr);
        SetMainHeap(nullptr);
    }
    // Layers of 32 x 32 pixels, each fully painted.
    void AddPaintedLayers(int32_t n)
    {
        doc().width = 32;
        doc().height = 32;
        for (int32_t i = 0; i < n; ++i) {
            LayerObjectDraw* layer = AddLayer();
            ASSERT_TRUE(Paint(layer, VMRect(0, 0, 32, 32), 0xFF000000u | static_cast<uint32_t>(i)));
        }
    }
    bool PagedOut(int32_t index) { return doc().layers[index]->IsPagedOut(); }

    TQHeap heap;
    Boxes boxes;
    ScratchFolder base{"memory"};
    InputShell input;
};

TEST_F(DocumentMemory, TwoDocumentsInOneSecondGetTwoFolders)
{
    DocumentWindow second(GetModuleHandleW(nullptr), &input);
    ASSERT_TRUE(doc().CreateWorkFolder());
    ASSERT_TRUE(second.CreateWorkFolder());
    EXPECT_EQ(NameOfTry(base.path, 0), Text(doc().workFolder));
    EXPECT_EQ(NameOfTry(base.path, 1), Text(second.workFolder));
    EXPECT_TRUE(ScratchFolder::IsFolder(Text(doc().workFolder)));
    EXPECT_TRUE(ScratchFolder::IsFolder(Text(second.workFolder)));
    // Asked again: the same folder.
    const std::string first = Text(doc().workFolder);
    EXPECT_TRUE(doc().CreateWorkFolder());
    EXPECT_EQ(first, Text(doc().workFolder));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(DocumentMemory, ANameSomeoneElseMadeIsNotTaken)
{
    // A folder and a file under the first two names, made by others.
    ASSERT_TRUE(CreateDirectoryA(NameOfTry(base.path, 0).c_str(), nullptr));
    HANDLE file = CreateFileA(NameOfTry(base.path, 1).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    ASSERT_TRUE(doc().CreateWorkFolder());
    EXPECT_EQ(NameOfTry(base.path, 2), Text(doc().workFolder));
}

TEST_F(DocumentMemory, MissingBaseFoldersAreMade)
{
    input.workBase = base.path + "\\deeper\\still";
    ASSERT_TRUE(doc().CreateWorkFolder());
    EXPECT_EQ(NameOfTry(input.workBase, 0), Text(doc().workFolder));
    EXPECT_TRUE(ScratchFolder::IsFolder(Text(doc().workFolder)));
}

TEST_F(DocumentMemory, AllNamesTakenGivesTheMessageAnd17)
{
    for (int32_t i = 0; i < kWorkFolderTries; ++i) {
        ASSERT_TRUE(CreateDirectoryA(NameOfTry(base.path, i).c_str(), nullptr)) << i;
    }
    EXPECT_FALSE(doc().CreateWorkFolder());
    EXPECT_TRUE(doc().workFolder.IsEmpty());
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("作業用のパスが確保できません。", boxes.texts[0]);
    EXPECT_EQ("エラー", boxes.captions[0]);

    // The guard over the limit then answers 17.
    AddPaintedLayers(2);
    input.memoryLimit = 1;
    bool asked = false;
    EXPECT_EQ(17, doc().EnsureMemory(asked, -1, -1, -1, 0, -1));
    EXPECT_FALSE(PagedOut(0));
}

TEST_F(DocumentMemory, WithinTheLimitNothingHappens)
{
    AddPaintedLayers(2);
    bool asked = false;
    EXPECT_EQ(0, doc().EnsureMemory(asked, -1, -1, -1, 0, -1));  // no limit at all
    input.memoryLimit = heap.GetUsedBytes() + 1;
    EXPECT_EQ(0, doc().EnsureMemory(asked, -1, -1, -1, 0, -1));
    EXPECT_FALSE(asked);
    EXPECT_TRUE(input.freeMemoryCalls.empty());
    EXPECT_TRUE(doc().workFolder.IsEmpty());
}

TEST_F(DocumentMemory, AsksTheMainWindowOncePerOperation)
{
    AddPaintedLayers(3);
    const int64_t used = heap.GetUsedBytes();
    input.memoryLimit = used - 1;  // one layer out is enough
    bool asked = false;
    EXPECT_EQ(0, doc().EnsureMemory(asked, -1, -1, -1, 0, -1));
    EXPECT_TRUE(asked);
    EXPECT_EQ(1u, input.freeMemoryCalls.size());
    // Paged out from the top, one at a time, until within the limit.
    EXPECT_TRUE(PagedOut(0));
    EXPECT_FALSE(PagedOut(1));
    EXPECT_FALSE(PagedOut(2));
    // The same operation again: no second question.
    input.memoryLimit = heap.GetUsedBytes() - 1;
    EXPECT_EQ(0, doc().EnsureMemory(asked, -1, -1, -1, 0, -1));
    EXPECT_EQ(1u, input.freeMemoryCalls.size());
    EXPECT_TRUE(PagedOut(1));
    // Relief that reports success but leaves the heap over the limit does
    // not end the guard: it pages out on.
    asked = false;
    input.freeMemoryAnswer = true;
    input.memoryLimit = heap.GetUsedBytes() - 1;
    EXPECT_EQ(0, doc().EnsureMemory(asked, -1, -1, -1, 0, -1));
    EXPECT_EQ(2u, input.freeMemoryCalls.size());
    EXPECT_TRUE(PagedOut(2));
}

TEST_F(DocumentMemory, AKeptLayerOverTheLimitGives2)
{
    AddPaintedLayers(3);
    input.memoryLimit = 1;  // nothing but an empty heap fits
    bool asked = false;
    EXPECT_EQ(2, doc().EnsureMemory(asked, -1, -1, -1, 0, 1));
    EXPECT_TRUE(PagedOut(0));
    EXPECT_FALSE(PagedOut(1));
    EXPECT_TRUE(PagedOut(2));
}

TEST_F(DocumentMemory, AFailedPageOutGives2)
{
    AddPaintedLayers(2);
    // A work folder that has gone: writing the work file fails.
    doc().workFolder = TQString((base.path + "\\gone").c_str());
    input.memoryLimit = 1;
    bool asked = false;
    EXPECT_EQ(2, doc().EnsureMemory(asked, -1, -1, -1, 0, -1));
    EXPECT_FALSE(PagedOut(0));
    EXPECT_FALSE(PagedOut(1));
}

TEST_F(DocumentMemory, RangeOfTheGuard)
{
    AddPaintedLayers(4);
    input.memoryLimit = 1;
    bool asked = true;
    // Two layers from index 1.
    EXPECT_EQ(2, doc().EnsureMemory(asked, 2, 1, -1, 0, -1));
    EXPECT_FALSE(PagedOut(0));
    EXPECT_TRUE(PagedOut(1));
    EXPECT_TRUE(PagedOut(2));
    EXPECT_FALSE(PagedOut(3));
    // A range beyond the list ends at its last layer.
    EXPECT_EQ(2, doc().EnsureMemory(asked, 10, 3, -1, 0, -1));
    EXPECT_TRUE(PagedOut(3));
    EXPECT_FALSE(PagedOut(0));
}

TEST_F(DocumentMemory, WorkerModeAsksNothingAndMakesNoFolder)
{
    AddPaintedLayers(3);
    input.memoryLimit = 1;
    bool asked = false;
    EXPECT_EQ(0, doc().EnsureMemory(asked, -1, 1, -1, 0, 0, true));
    EXPECT_TRUE(input.freeMemoryCalls.empty());
    EXPECT_TRUE(doc().workFolder.IsEmpty());
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FALSE(PagedOut(1));

    // With the folder made beforehand: only the layers already composited
    // (from the first index on) go out, never the kept one.
    ASSERT_TRUE(doc().CreateWorkFolder());
    asked = false;
    EXPECT_EQ(2, doc().EnsureMemory(asked, -1, 1, -1, 0, 0, true));
    EXPECT_FALSE(PagedOut(0));
    EXPECT_TRUE(PagedOut(1));
    EXPECT_TRUE(PagedOut(2));
    EXPECT_TRUE(input.freeMemoryCalls.empty());
}

TEST_F(DocumentMemory, AnotherThreadIsTheWorker)
{
    AddPaintedLayers(2);
    input.memoryLimit = 1;
    int32_t result = -1;
    std::thread worker([&] {
        bool asked = false;
        result = doc().EnsureMemory(asked, -1, -1, -1, 0, -1);
    });
    worker.join();
    EXPECT_EQ(0, result);
    EXPECT_TRUE(input.freeMemoryCalls.empty());
    EXPECT_TRUE(doc().workFolder.IsEmpty());
}

TEST_F(DocumentMemory, AStrokeNearTheLimitMakesTheFolderFirst)
{
    AddPaintedLayers(2);
    const int64_t used = heap.GetUsedBytes();
    input.memoryLimit = used * 2;  // half used: nothing to do
    EXPECT_TRUE(doc().PrepareStrokeMemory());
    EXPECT_TRUE(doc().workFolder.IsEmpty());
    input.memoryLimit = used + used / 10;  // over three quarters used
    EXPECT_TRUE(doc().PrepareStrokeMemory());
    EXPECT_FALSE(doc().workFolder.IsEmpty());
    EXPECT_TRUE(ScratchFolder::IsFolder(Text(doc().workFolder)));
}

TEST_F(DocumentMemory, NothingPendingFinishesAtOnce)
{
    EXPECT_TRUE(doc().FinishPendingEdits());
}

class SidecarFile : public DocumentMemory {
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = base.path + "\\" + name;
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        return path;
    }
    std::string Read(const char* text)
    {
        return Text(doc().ReadSidecarIni(TQString(text)));
    }
};

TEST_F(SidecarFile, AppendedByteForByte)
{
    // Never saved: no sidecar.
    EXPECT_EQ("x=1", Read("x=1"));
    const std::string options = "quality=90\r\n\x83\x65\x83\x58\x83\x67\r\n";
    Write("a.png.ini", options);
    doc().filePath = TQString((base.path + "\\a.png").c_str());
    EXPECT_EQ("x=1;" + options, Read("x=1;"));
    EXPECT_EQ(options, Read(""));
}

TEST_F(SidecarFile, MissingFolderOrTooLargeAddsNothing)
{
    doc().filePath = TQString((base.path + "\\b.png").c_str());
    EXPECT_EQ("keep", Read("keep"));
    ASSERT_TRUE(CreateDirectoryA((base.path + "\\c.png.ini").c_str(), nullptr));
    doc().filePath = TQString((base.path + "\\c.png").c_str());
    EXPECT_EQ("keep", Read("keep"));
    Write("d.png.ini", std::string(DocumentWindow::kSidecarLimit + 1, 'a'));
    doc().filePath = TQString((base.path + "\\d.png").c_str());
    EXPECT_EQ("keep", Read("keep"));
    // At the limit it is read.
    Write("e.png.ini", std::string(DocumentWindow::kSidecarLimit, 'b'));
    doc().filePath = TQString((base.path + "\\e.png").c_str());
    EXPECT_EQ(static_cast<size_t>(DocumentWindow::kSidecarLimit), Read("").size());
}

TEST_F(SidecarFile, TextEndsAtAZeroByte)
{
    Write("f.png.ini", std::string("a=1\0b=2", 7));
    doc().filePath = TQString((base.path + "\\f.png").c_str());
    EXPECT_EQ("a=1", Read(""));
}

} // namespace
