// Batch conversion in the program: the dialog worked through its real
// controls on the display (the step buttons and what is enabled when, as
// the messages the buttons receive), runs over folders of generated
// files (native documents and BMP files) with two steps and a saver, the
// questions asked on the interface thread while the worker waits, no
// window on the worker, stopping during a step and during a save (the
// target is left as it was or written whole, never in part), and the
// memory guard of a run's documents (its own work folder, no relief
// through the main window, no box on the worker).
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandTable.h"
#include "app/DocumentFilesWin32.h"
#include "app/MainWindow.h"
#include "app/plugins/BatchDialogWin32.h"
#include "app/plugins/BatchThreadWin32.h"
#include "app/processes/FileProcess.h"
#include "app/processes/ImageProcess.h"
#include "core/TQMainHeap.h"
#include "docwindow/DocumentWindow.h"
#include "document/LayerObject.h"
#include "document/Tq2ImageLoader.h"
#include "document/Tq2ImageSaver.h"
#include "resources/batch_dialog.h"
#include "tests/app/MainWindowTestSupportWin32.h"
#include "tests/app/ShellDialogScriptWin32.h"
#include "tests/support/TestSupport.h"
#include "tests/win32/TQWin32MessageSequence.h"
#include "tests/win32/TQWin32TestSupport.h"
#include "win32/TQWin32MessageBox.h"
#include "win32/TQWin32Tablet.h"

namespace {

using tqwin32test::PumpMessages;

// Opaque 0xAARRGGBB values. Image::At drops the top byte, so the tests compare against kRed &
// 0xFFFFFF (0xFF0000) and kBlue & 0xFFFFFF (0x0000FF).
const uint32_t kRed = 0xFFFF0000u;
const uint32_t kBlue = 0xFF0000FFu;

// Copies by length instead of up to a terminator, and turns a string without data into an empty
// one, so the result can be compared without a null check.
std::string Text(const TQString& s)
{
    return s.data ? std::string(s.data, static_cast<size_t>(s.length)) : std::string();
}

// ---- files ---------------------------------------------------------------------

// A w x h image, blue with a red top-left pixel (0xAARRGGBB).
std::vector<uint32_t> MarkedPixels(int32_t w, int32_t h)
{
    // One factor is widened to size_t before the multiplication, so the product is not formed in
    // 32 bits. Both sizes must be at least 1, because the first pixel is written unconditionally.
    // A single marked corner tells the flips apart: in a 3 x 2 image a horizontal flip moves it to
    // (2, 0), a vertical one to (0, 1).
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, kBlue);
    pixels[0] = kRed;
    return pixels;
}

// Writes a one-layer native document through the saver itself, in the order it is used here:
// Prepare, SetInfo, SetLayerInfo, SetLayerPixel, Finish. A Prepare that does not answer 1 ends the
// function before anything is begun, so Finish is not called then.
bool WriteMarkedDocument(const std::string& path, int32_t w, int32_t h)
{
    Tq2ImageSaver saver;
    int32_t mode = 1, keepAlpha = 0, threshold = 0;
    if (saver.Prepare(path.c_str(), &mode, &keepAlpha, &threshold, "") != 1) return false;
    std::vector<uint32_t> pixels = MarkedPixels(w, h);
    // The chain stops at the first call that fails, and the result goes to Finish, which is told
    // in this way whether the document is complete.
    const bool ok = saver.SetInfo(w, h, 1, 0xFFFFFFFFu, nullptr, 0) &&
                    saver.SetLayerInfo(0, "レイヤー", 0, 100, 1, 0, 0, 0, 0, -1) &&
                    saver.SetLayerPixel(0, -1, pixels.data());
    // Finish stands first so that it runs even when ok is false; the other order would skip it
    // after a failed call.
    return saver.Finish(ok) && ok;
}

// Appends the low bytes of value, least significant first: PutLe(out, 54, 4) appends 36 00 00 00
// in hexadecimal.
void PutLe(std::string& out, uint32_t value, int32_t bytes)
{
    for (int32_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 24-bit bottom-up BMP of the marked pixels.
void WriteMarkedBmp(const std::string& path, int32_t w, int32_t h)
{
    const std::vector<uint32_t> pixels = MarkedPixels(w, h);
    // BMP rows are padded to a multiple of four bytes. For w = 3 the 9 colour bytes become a
    // stride of 12, so each row ends in 3 zero bytes.
    const int32_t stride = (w * 3 + 3) & ~3;
    std::string out = "BM";
    // The pixels start at 54, after a 14-byte file header and a 40-byte info header. A 3 x 2 image
    // gives 54 + 12 * 2 = 78 bytes in total.
    PutLe(out, 54 + stride * h, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<uint32_t>(w), 4);
    PutLe(out, static_cast<uint32_t>(h), 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);
    PutLe(out, static_cast<uint32_t>(stride * h), 4);
    for (int32_t i = 0; i < 4; ++i) PutLe(out, 0, 4);
    // A positive height in the header means the bottom row comes first, so the rows are written
    // from h - 1 down to 0.
    for (int32_t y = h - 1; y >= 0; --y) {
        // The low 24 bits of 0xAARRGGBB written least significant byte first give blue, green,
        // red, the order a 24-bit BMP stores.
        for (int32_t x = 0; x < w; ++x) PutLe(out, pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF, 3);
        for (int32_t p = w * 3; p < stride; ++p) out.push_back(0);
    }
    tqapptest::WriteBytes(path, out);
}

// An image as read back: size and pixels (0x00RRGGBB, alpha dropped).
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    // There is no bounds check: x and y must lie inside the image, which is why the tests check
    // how the file was read before they look at pixels.
    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

// The inverse of PutLe. The caller must have checked that at + bytes lies within the string.
uint32_t GetLe(const std::string& in, size_t at, int32_t bytes)
{
    uint32_t value = 0;
    // The cast through uint8_t keeps a byte of 0x80 or more from being sign-extended and setting
    // the higher bits of the value.
    for (int32_t i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
    return value;
}

// A BMP of 24 or 32 bits, bottom-up (what the codec writes).
bool ReadBmp(const std::string& path, Image* image)
{
    const std::string in = tqapptest::ReadBytes(path);
    // 54 bytes cover both headers, so the fields read below, the last of them at offset 28, are
    // inside the string.
    if (in.size() < 54 || in[0] != 'B' || in[1] != 'M') return false;
    const uint32_t offset = GetLe(in, 10, 4);
    image->width = static_cast<int32_t>(GetLe(in, 18, 4));
    image->height = static_cast<int32_t>(GetLe(in, 22, 4));
    const int32_t bits = static_cast<int32_t>(GetLe(in, 28, 2));
    // A negative height would mean a top-down BMP; it is refused here along with empty sizes,
    // because the row arithmetic below assumes the bottom row first.
    if ((bits != 24 && bits != 32) || image->width <= 0 || image->height <= 0) return false;
    const int32_t bytes = bits / 8;
    const int32_t stride = (image->width * bytes + 3) & ~3;
    // Checked before any pixel is read, so that a file cut short gives false instead of an index
    // past the end of the string.
    if (in.size() < offset + static_cast<size_t>(stride) * image->height) return false;
    image->pixels.assign(static_cast<size_t>(image->width) * image->height, 0);
    for (int32_t y = 0; y < image->height; ++y) {
        // Row y of the image is stored height - 1 - y rows after the pixel offset: with a height
        // of 2, the top row is the second one in the file.
        const size_t row = offset + static_cast<size_t>(image->height - 1 - y) * stride;
        for (int32_t x = 0; x < image->width; ++x) {
            // Three bytes are taken at either depth; at 32 bits the step of four passes over the
            // fourth byte.
            image->pixels[static_cast<size_t>(y) * image->width + x] = GetLe(in, row + x * bytes, 3);
        }
    }
    return true;
}

// A native document's first layer.
bool ReadNative(const std::string& path, Image* image)
{
    Tq2ImageLoader loader;
    if (loader.Open(path.c_str(), true) != 1) return false;
    int32_t layers = 0, brushes = 0;
    uint32_t canvas = 0;
    ImageGridInfo grid = {};
    // The sizes and the layer count are tested in the same chain as the call, so the buffer below
    // is allocated only for a document with positive sizes and a first layer.
    bool ok = loader.GetInfo(&image->width, &image->height, &layers, &canvas, &grid, &brushes) && layers >= 1 &&
              image->width > 0 && image->height > 0;
    if (ok) {
        char name[kImageNameBuffer] = {};
        int32_t v[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
        // The name and the eight values are asked for and then dropped; the tests look at the size
        // and the pixels alone.
        ok = loader.GetLayerInfo(0, name, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
        // The buffer gets its full size before GetLayerPixel, which receives just a pointer and
        // writes a whole layer through it.
        image->pixels.assign(static_cast<size_t>(image->width) * image->height, 0);
        ok = ok && loader.GetLayerPixel(0, -1, image->pixels.data());
    }
    // Close comes first in the condition so that the file is closed after a failed read too; a
    // failing Close also makes the read count as failed.
    return loader.Close() && ok;
}

// Files in a folder whose name holds a temporary file's mark.
std::vector<std::string> TemporaryFiles(const std::string& folder)
{
    // A folder that cannot be searched gives the same empty list as one without temporary files.
    // The mark may stand anywhere in the name, and the comparison is case-sensitive.
    std::vector<std::string> found;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        if (strstr(entry.cFileName, ".tmp")) found.push_back(entry.cFileName);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return found;
}

// ---- steps and savers of the tests ---------------------------------------------

BOOL CALLBACK CountWindow(HWND, LPARAM context)
{
    // Returning TRUE keeps the enumeration going; FALSE would stop it at the first window and the
    // count could not pass 1.
    ++*reinterpret_cast<int32_t*>(context);
    return TRUE;
}

// Windows a thread owns.
int32_t CountThreadWindows(DWORD thread)
{
    int32_t count = 0;
    // EnumThreadWindows passes the thread's non-child windows to the callback, hidden ones
    // included, so a window that was created but not shown is counted as well.
    EnumThreadWindows(thread, &CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// What the test steps saw on the worker.
struct StepRecord {
    // The members are atomic because the step writes them on the worker while the test reads them
    // from the interface thread.
    std::atomic<int32_t> calls{0};
    std::atomic<DWORD> thread{0};
    std::atomic<int32_t> windowsOnThread{0};
};

// "テスト処理": leaves the pixels as they are, but refuses an image 7
// pixels wide (its apply fails) and cancels on one 9 pixels wide (as a
// dialog cancelled would); optionally waits at a gate on the worker.
class PickyProcess : public ImageProcess {
public:
    // The record is borrowed: it belongs to the test or its environment and must outlive this step
    // and its clones.
    PickyProcess(int32_t id, StepRecord* stepRecord) : ImageProcess(id), record(stepRecord) {}
    CommandProcess* Clone() override
    {
        // A clone shares the record and the two events with its source. A test can therefore set
        // them on the object in the command table before the step is added, and still see what a
        // copy does on the worker.
        PickyProcess* copy = new PickyProcess(GetCommandId(), record);
        copy->entered = entered;
        copy->gate = gate;
        return copy;
    }
    void GetName(TQString& name) override { name = "テスト処理"; }
    int32_t BatchPrepare(TQWin32Window*) override
    {
        batchPrepared = true;
        return 1;
    }
    bool IsSizeChange() override { return false; }
    int32_t GetPhaseCount() override { return 1; }
    int32_t ShowDialog(ProcessApplyCallback apply) override
    {
        // The record is filled before the entered event is set, so a test woken by that event
        // finds the call already counted. The window counts are added up over the calls, so a
        // single window in one of them is enough to make the sum nonzero.
        ++record->calls;
        record->thread = GetCurrentThreadId();
        record->windowsOnThread += CountThreadWindows(GetCurrentThreadId());
        if (entered) SetEvent(entered);
        // The wait is limited to 30 seconds, so a test that fails before it opens the gate does
        // not hold the worker for good.
        if (gate) WaitForSingleObject(gate, 30000);
        // Width 9 leaves with -1 without calling apply. Other widths hand on the result of apply
        // as 1 or 0, and width 7 makes it fail through ProcessLayer.
        if (imageWidth == 9) return -1;
        return apply() ? 1 : 0;
    }
    int32_t RunPhase(int32_t, int32_t*, int32_t*, const TQColor64*, const uint8_t*, const VMRect*, int32_t*) override
    {
        return 1;
    }
    bool ProcessLayer(int32_t, int32_t, int32_t, int32_t, TQColor64* destination, VMRect* destinationRect,
                      const TQColor64* source, const VMRect* sourceRect, bool, int32_t*, int32_t*, int32_t*,
                      int32_t*, int32_t*, char*) override
    {
        if (imageWidth == 7) return false;
        // Without a source rectangle there is nothing to copy and the layer counts as done. With
        // one, the whole buffer is copied, not just the rectangle, and the destination rectangle
        // is set to the source's.
        if (sourceRect) {
            memcpy(destination, source, static_cast<size_t>(imageWidth) * imageHeight * sizeof(TQColor64));
            *destinationRect = *sourceRect;
        }
        return true;
    }
    bool AdjustLocate(int32_t, int32_t, int32_t, double*, double*) override { return true; }

    StepRecord* record;
    HANDLE entered = nullptr;  // set when the step runs
    HANDLE gate = nullptr;     // the step waits for it
};

// Joins three places that must agree: the process in the command table, its line in CommandLines,
// and the lookup in TestEnvironment::Picky.
const int32_t kPickyId = 33401;

// The native saver, counting its batch calls and, with a gate, waiting in
// the middle of writing a document.
class TestSaver : public Tq2ImageSaver {
public:
    int32_t BatchPrepare(void* owner) override
    {
        // The count and the thread are noted before the native saver does its work, so a call that
        // fails there is still recorded.
        ++prepares;
        prepareThread = GetCurrentThreadId();
        return Tq2ImageSaver::BatchPrepare(owner);
    }
    bool BatchDispose() override
    {
        ++disposes;
        disposeThread = GetCurrentThreadId();
        return Tq2ImageSaver::BatchDispose();
    }
    bool SetLayerPixel(int32_t layer, int32_t subLayer, const uint32_t* pixels) override
    {
        // Runs when the document's head and the layer's description have been handed over but its
        // pixels have not, so a test that waits for entered knows the save is under way. The wait
        // ends after 30 seconds even if the gate stays shut.
        if (entered) SetEvent(entered);
        if (gate) WaitForSingleObject(gate, 30000);
        return Tq2ImageSaver::SetLayerPixel(layer, subLayer, pixels);
    }

    std::atomic<int32_t> prepares{0};
    std::atomic<int32_t> disposes{0};
    DWORD prepareThread = 0;
    DWORD disposeThread = 0;
    HANDLE entered = nullptr;
    HANDLE gate = nullptr;
};

// The dialog's world in the tests: a command table with flips and the
// test step, the native loader and the test saver.
class TestEnvironment : public BatchEnvironment {
public:
    TestEnvironment()
    {
        // The ids must match those in CommandLines, where 32952 is the horizontal flip and 32953
        // the vertical one.
        commands.Append(new FlipImageProcess(32952, 0));
        commands.Append(new FlipImageProcess(32953, 1));
        commands.Append(new PickyProcess(kPickyId, &record));
        loader = new Tq2ImageLoader();
        // The array holds plain pointers; the destructor deletes the loader through its own
        // member, once.
        loaders.Add(loader);
        saver = new TestSaver();
        // Saver 0 is what GetSaver answers to and what the fixture puts into saverIndices.
        saver->SetId(0);
    }
    ~TestEnvironment() override
    {
        delete loader;
        delete saver;
    }
    CommandProcess* FindCommand(int32_t id) override { return commands.Find(id); }
    // Any index but 0 gives null.
    FileImageSaver* GetSaver(int32_t index) override { return index == 0 ? saver : nullptr; }
    const TQArray<FileImageLoader*>& GetLoaders() override { return loaders; }
    void TakeSnapshot(BatchShellSnapshot* snapshot) override { snapshot->workFolderBase = TQString(workFolder.c_str()); }
    // Counts instead of showing a window, so that a test can check that the dialog reported a
    // failure.
    void ShowFailure() override { ++failures; }

    // The cast holds because the constructor appended a PickyProcess under this id.
    PickyProcess* Picky() { return static_cast<PickyProcess*>(commands.Find(kPickyId)); }

    CommandTable commands;
    TQArray<FileImageLoader*> loaders;
    Tq2ImageLoader* loader;
    TestSaver* saver;
    StepRecord record;
    std::string workFolder;
    int32_t failures = 0;
};

// The command lines as the main window builds them: a heading, the two
// flips, a spacer, a heading and the test step.
void CommandLines(TQArray<TQString>* lines, TQArray<int32_t>* ids)
{
    const char* texts[] = {"■イメージ", "　反転：水平方向", "　反転：垂直方向", "", "■テスト", "　テスト処理"};
    const int32_t values[] = {0, 32952, 32953, 0, 0, kPickyId};
    for (int32_t i = 0; i < 6; ++i) {
        lines->Add(TQString(texts[i]));
        ids->Add(values[i]);
    }
}

// ---- working the dialog ----------------------------------------------------------

void SelectCombo(HWND page, int32_t id, int32_t index)
{
    HWND combo = GetDlgItem(page, id);
    // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE that a
    // user's choice would cause is sent by hand. Without it the dialog would not update its Add
    // button.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void SelectStep(HWND page, int32_t index)
{
    HWND list = GetDlgItem(page, IDC_BATCH_STEPS);
    // As with the combo box, LB_SETCURSEL sends no notification, so LBN_SELCHANGE follows by hand
    // to make the move buttons follow the selection.
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_BATCH_STEPS, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

int32_t FindComboLine(HWND page, int32_t id, const char* text)
{
    // Starting at -1 searches the whole list. A text that is not there gives CB_ERR (-1), and
    // passing that on to SelectCombo clears the selection.
    return static_cast<int32_t>(
        SendDlgItemMessageA(page, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
}

std::vector<std::string> StepLines(HWND page)
{
    std::vector<std::string> lines;
    HWND list = GetDlgItem(page, IDC_BATCH_STEPS);
    const int32_t n = static_cast<int32_t>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int32_t i = 0; i < n; ++i) {
        // LB_GETTEXT is not told the size of the buffer, so a step's line has to fit into 256
        // bytes with its terminator.
        char text[256] = {};
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        lines.push_back(text);
    }
    return lines;
}

std::wstring ControlText(HWND page, int32_t id)
{
    // The wide version is for captions compared with wide literals; longer texts are cut at 127
    // characters.
    wchar_t text[128] = {};
    GetDlgItemTextW(page, id, text, 128);
    return text;
}

std::string ControlTextA(HWND page, int32_t id)
{
    // The narrow version gives text in the same encoding as the test's narrow literals, such as
    // the line of counts.
    char text[256] = {};
    GetDlgItemTextA(page, id, text, sizeof(text));
    return text;
}

// Adds the steps of the command lines given by their texts.
void AddSteps(HWND page, const std::vector<const char*>& lines)
{
    for (const char* line : lines) {
        // The line is chosen before the click because the Add button is enabled by the choice of a
        // command and adds the line that is chosen at that moment.
        SelectCombo(page, IDC_BATCH_COMMAND, FindComboLine(page, IDC_BATCH_COMMAND, line));
        tqapptest::Click(page, IDC_BATCH_ADD);
    }
}

bool Enabled(HWND page, int32_t id)
{
    return IsWindowEnabled(GetDlgItem(page, id)) != FALSE;
}

// Both signs are needed: the caption returns to "終了" before the run button is enabled again. The
// condition also holds before a run has begun, so it marks a run's end only once the run has
// started; where that is uncertain the tests also look at the progress.
bool Idle(HWND page)
{
    return ControlText(page, IDCANCEL) == L"終了" && Enabled(page, IDOK);
}

// The position moves by one for each file handled, so after a complete run it equals the number of
// files.
int32_t Progress(HWND page)
{
    return static_cast<int32_t>(SendDlgItemMessageW(page, IDC_BATCH_PROGRESS, PBM_GETPOS, 0, 0));
}

// A step that waits for a condition, and fails the test (and lets the
// dialog go) after a minute.
std::function<bool(HWND)> WaitFor(const std::function<bool(HWND)>& condition, const char* what)
{
    // The start time sits behind a shared pointer because the lambda is copied into a
    // std::function and cannot change its own captures; every copy then sees the same clock. Zero
    // means not started, so the minute counts from the first look, not from the building of the
    // list of steps.
    auto start = std::make_shared<DWORD>(0);
    return [=](HWND page) {
        if (*start == 0) *start = GetTickCount();
        if (condition(page)) return true;
        // The unsigned difference stays right even when the tick count wraps past zero between two
        // looks.
        if (GetTickCount() - *start < 60000) return false;
        ADD_FAILURE() << "timed out waiting: " << what;
        // The button stops a run or closes an idle dialog, and returning true lets the driver go
        // on to its next step, so a failed wait does not hang the test.
        tqapptest::Click(page, IDCANCEL);
        return true;
    };
}

// Wraps an action as a driver step that is finished after one call, because it returns true at
// once.
std::function<bool(HWND)> Do(const std::function<void(HWND)>& action)
{
    return [=](HWND page) {
        action(page);
        return true;
    };
}

// The message boxes of the run: each answered by its caption, on the
// thread that shows it.
struct RunBoxes {
    std::vector<std::string> texts;
    std::vector<DWORD> threads;
    int32_t overwriteAnswer = kBatchAnswerOverwrite;
    // By default a file with an error is passed over and the run goes on, so one run can meet
    // several kinds of failure.
    int32_t errorAnswer = kBatchAnswerIgnoreFile;

    // Replaces the real message boxes. It notes "caption: text" and the calling thread, then
    // answers by the caption: the overwrite question gets overwriteAnswer, any other box
    // errorAnswer. A missing caption or text counts as empty.
    static int32_t Answer(void* context, const char* text, const char* caption, int32_t, const int32_t*, int32_t)
    {
        RunBoxes* boxes = static_cast<RunBoxes*>(context);
        boxes->texts.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
        boxes->threads.push_back(GetCurrentThreadId());
        return strcmp(caption ? caption : "", "上書きの確認") == 0 ? boxes->overwriteAnswer : boxes->errorAnswer;
    }
};

// Buttons whose WM_ENABLE and WM_SETTEXT go into a log (lParam: the
// button's id).
tqwin32test::MessageLog* buttonLog = nullptr;
// The window procedure each button had before LogButtons; LoggingButtonProc calls on through it
// and UnlogButtons puts it back.
std::map<HWND, WNDPROC> buttonProcs;

LRESULT CALLBACK LoggingButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (buttonLog && (message == WM_ENABLE || message == WM_SETTEXT)) {
        // A WM_SETTEXT is logged with 0 for wParam, and the lParam of both messages is replaced by
        // the button's id. The text pointer of WM_SETTEXT is thus not kept, and the expected
        // sequences can name a button.
        buttonLog->Add(message, tqwin32test::kSent, message == WM_ENABLE ? wParam : 0,
                       static_cast<LPARAM>(GetDlgCtrlID(hwnd)));
    }
    return CallWindowProcW(buttonProcs[hwnd], hwnd, message, wParam, lParam);
}

void LogButtons(HWND page, tqwin32test::MessageLog* log)
{
    // The log must live until UnlogButtons, because the procedure writes through this pointer for
    // as long as the buttons are hooked.
    buttonLog = log;
    for (int32_t id : {IDC_BATCH_ADD, IDC_BATCH_REMOVE, IDC_BATCH_UP, IDC_BATCH_DOWN, IDOK, IDCANCEL}) {
        HWND button = GetDlgItem(page, id);
        // SetWindowLongPtrW returns the procedure it replaces. Hooking the same buttons a second
        // time without UnlogButtons would store LoggingButtonProc as its own original and make it
        // call itself without end.
        buttonProcs[button] = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LoggingButtonProc)));
    }
}

void UnlogButtons()
{
    for (auto& entry : buttonProcs) {
        // A button may already have been destroyed with its dialog; its handle is then skipped.
        // Since the map is emptied afterwards, a second call, as TearDown makes after a test that
        // unhooked the buttons itself, does nothing.
        if (IsWindow(entry.first)) SetWindowLongPtrW(entry.first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entry.second));
    }
    buttonProcs.clear();
    buttonLog = nullptr;
}

class BatchDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = tqtest::TempFolder("batch_dialog");
        // The work folder is used as a prefix, so it carries its closing backslash; the folder of
        // the files does not, and File adds it.
        environment.workFolder = tqtest::TempFolder("batch_work") + "\\";
        CommandLines(&commandLines, &commandIds);
        saverLines.Add(TQString("てくお２ファイル(*.tq2)"));
        saverIndices.Add(0);
        // The hook keeps a pointer to this fixture's boxes, so TearDown has to remove it before
        // the fixture goes.
        SetMessageBoxAnswer(&RunBoxes::Answer, &boxes);
    }
    void TearDown() override
    {
        SetMessageBoxAnswer(nullptr, nullptr);
        UnlogButtons();
        // Closed this late because the worker may use the events during a run; RunDialog has
        // returned by now and has checked that no run is left.
        for (HANDLE h : events) CloseHandle(h);
    }

    // The tests use an automatic event for entered, which a successful poll resets, and a manual
    // one for a gate, which stays open for later calls once it is set.
    HANDLE NewEvent(bool manual)
    {
        HANDLE h = CreateEventW(nullptr, manual ? TRUE : FALSE, FALSE, nullptr);
        events.push_back(h);
        return h;
    }

    std::string File(const std::string& name) const { return folder + "\\" + name; }

    // To be called before RunDialog, which hands the list to the dialog's constructor.
    void AddFiles(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) files.Add(TQString(File(name).c_str()));
    }

    // Runs the dialog over the files with the driver's steps.
    void RunDialog(std::vector<std::function<bool(HWND)>> steps)
    {
        BatchDialog dialog(GetModuleHandleW(nullptr), &environment, files, commandLines, commandIds, saverLines,
                           saverIndices);
        TQWin32DialogWindowCreateInfo* info = dialog.MakeCreateInfo();
        ASSERT_NE(nullptr, info);
        // The driver is made before RunModal because that call does not return until the dialog
        // closes; from then on the steps are what works the controls.
        tqtest::DialogDriver driver(L"一括変換", std::move(steps));
        dialog.RunModal(info);
        delete info;
        // False if the dialog closed before the last step was done, in which case checks made
        // inside the steps might not have run.
        EXPECT_TRUE(driver.Finished());
        EXPECT_FALSE(dialog.IsRunning());
        // Taken while the dialog object still exists, for the checks a test makes after this
        // function has returned.
        finalCounts = dialog.GetShownCounts();
    }

    std::string folder;
    TestEnvironment environment;
    TQArray<TQString> files;
    TQArray<TQString> commandLines;
    TQArray<int32_t> commandIds;
    TQArray<TQString> saverLines;
    TQArray<int32_t> saverIndices;
    RunBoxes boxes;
    std::vector<HANDLE> events;
    BatchRunCounts finalCounts;
};

using tqwin32test::ExpectedMessage;
using tqwin32test::kLParam;
using tqwin32test::kSent;
using tqwin32test::kWParam;

// The fields of a logged message that must match. The WM_SETTEXT entries below leave out kWParam,
// as that message has no value of interest there.
const uint32_t kBoth = kSent | kWParam | kLParam;

TEST_F(BatchDialogTest, StepButtonsFollowTheListAndTheRunTurnsTheControlsOff)
{
    for (const char* name : {"a.tq2", "b.tq2"}) ASSERT_TRUE(WriteMarkedDocument(File(name), 3, 2));
    AddFiles({"a.tq2", "b.tq2"});
    tqwin32test::MessageLog log;
    std::vector<std::string> afterMove;
    struct Stage {
        const char* name;
        std::vector<ExpectedMessage> expected;
    };
    std::vector<Stage> stages;
    std::vector<tqwin32test::MessageLog> logs;
    // Each stage keeps a copy of what was logged since the one before and empties the log, so a
    // message that comes too early or too late shows up under the wrong stage. The comparison
    // waits until the dialog has closed. The name and the expected messages are captured by value,
    // because these parameters are gone when the step runs.
    auto stage = [&](const char* name, std::vector<ExpectedMessage> expected) {
        return [&, name, expected](HWND) {
            stages.push_back(Stage{name, expected});
            logs.push_back(log);
            log.Clear();
            return true;
        };
    };
    RunDialog({
        Do([&](HWND page) {
            // At the start: a heading is chosen, no steps.
            EXPECT_FALSE(Enabled(page, IDC_BATCH_ADD));
            EXPECT_FALSE(Enabled(page, IDC_BATCH_REMOVE));
            EXPECT_FALSE(Enabled(page, IDC_BATCH_UP));
            EXPECT_FALSE(Enabled(page, IDC_BATCH_DOWN));
            EXPECT_TRUE(Enabled(page, IDOK));
            EXPECT_EQ(L"終了", ControlText(page, IDCANCEL));
            // With FALSE, PBM_GETRANGE returns the upper limit, which is the number of files: 2.
            EXPECT_EQ(2, static_cast<int32_t>(SendDlgItemMessageW(page, IDC_BATCH_PROGRESS, PBM_GETRANGE, FALSE, 0)));
            // The buttons are hooked before the first choice, so that the message enabling Add is
            // already in the log.
            LogButtons(page, &log);
            SelectCombo(page, IDC_BATCH_COMMAND, 1);
        }),
        stage("a command line chosen", {{WM_ENABLE, kBoth, TRUE, IDC_BATCH_ADD}}),
        Do([&](HWND page) { tqapptest::Click(page, IDC_BATCH_ADD); }),
        stage("first step added", {{WM_ENABLE, kBoth, TRUE, IDC_BATCH_REMOVE}}),
        Do([&](HWND page) {
            // The new step goes to the end and is chosen. It has one above it, so Up comes on;
            // nothing is below it, so Down stays off and sends no message.
            SelectCombo(page, IDC_BATCH_COMMAND, 2);
            tqapptest::Click(page, IDC_BATCH_ADD);
        }),
        stage("second step added and chosen", {{WM_ENABLE, kBoth, TRUE, IDC_BATCH_UP}}),
        Do([&](HWND page) { SelectStep(page, 0); }),
        stage("first step chosen", {{WM_ENABLE, kBoth, FALSE, IDC_BATCH_UP}, {WM_ENABLE, kBoth, TRUE, IDC_BATCH_DOWN}}),
        Do([&](HWND page) {
            // The list was horizontal, vertical with the first chosen. After the move it is
            // vertical, horizontal, and the choice follows its step to the second place, so Up and
            // Down change roles.
            tqapptest::Click(page, IDC_BATCH_DOWN);
            afterMove = StepLines(page);
        }),
        stage("moved down", {{WM_ENABLE, kBoth, TRUE, IDC_BATCH_UP}, {WM_ENABLE, kBoth, FALSE, IDC_BATCH_DOWN}}),
        Do([&](HWND page) { tqapptest::Click(page, IDC_BATCH_REMOVE); }),
        stage("last step removed: the one before is chosen", {{WM_ENABLE, kBoth, FALSE, IDC_BATCH_UP}}),
        Do([&](HWND page) { SelectCombo(page, IDC_BATCH_COMMAND, 3); }),
        stage("a spacer chosen", {{WM_ENABLE, kBoth, FALSE, IDC_BATCH_ADD}}),
        Do([&](HWND page) { tqapptest::Click(page, IDOK); }),
        WaitFor(Idle, "the run's end"),
        stage("run and back to idle",
              {{WM_SETTEXT, kSent | kLParam, 0, IDCANCEL},
               {WM_ENABLE, kBoth, FALSE, IDC_BATCH_REMOVE},
               {WM_ENABLE, kBoth, FALSE, IDOK},
               {WM_SETTEXT, kSent | kLParam, 0, IDCANCEL},
               {WM_ENABLE, kBoth, TRUE, IDC_BATCH_REMOVE},
               {WM_ENABLE, kBoth, TRUE, IDOK}}),
        Do([&](HWND page) {
            // The hooks come off before the dialog closes, while the buttons still exist, and
            // nothing from the closing enters the log.
            UnlogButtons();
            EXPECT_EQ(std::vector<std::string>{"イメージ／反転：垂直方向"}, StepLines(page));
            EXPECT_EQ(2, Progress(page));
            EXPECT_EQ("変換 2件　失敗 0件　スキップ 0件", ControlTextA(page, IDC_BATCH_COUNTS));
            tqapptest::Click(page, IDCANCEL);
        }),
    });
    ASSERT_EQ(stages.size(), logs.size());
    for (size_t i = 0; i < stages.size(); ++i) {
        EXPECT_TRUE(tqwin32test::MatchSequence(logs[i], stages[i].expected.data(), stages[i].expected.size()))
            << stages[i].name;
    }
    const std::vector<std::string> moved = {"イメージ／反転：垂直方向", "イメージ／反転：水平方向"};
    EXPECT_EQ(moved, afterMove);
    // The saver's options were asked and released on this thread, once.
    EXPECT_EQ(1, environment.saver->prepares.load());
    EXPECT_EQ(1, environment.saver->disposes.load());
    EXPECT_EQ(GetCurrentThreadId(), environment.saver->prepareThread);
    EXPECT_EQ(GetCurrentThreadId(), environment.saver->disposeThread);
    // Flipped vertically: the red pixel went to the bottom left.
    Image out;
    ASSERT_TRUE(ReadNative(File("a.tq2"), &out));
    // With a height of 2, row 0 becomes row 1, so the mark moves from (0, 0) to (0, 1).
    EXPECT_EQ(kRed & 0xFFFFFF, out.At(0, 1));
    EXPECT_EQ(kBlue & 0xFFFFFF, out.At(0, 0));
    // Converting into its own format asked about each file.
    EXPECT_EQ(2u, boxes.texts.size());
}

TEST_F(BatchDialogTest, AStepRunsOnTheWorkerWithoutWindowsAndItsQuestionsAreAskedHere)
{
    ASSERT_TRUE(WriteMarkedDocument(File("wide7.tq2"), 7, 2));
    ASSERT_TRUE(WriteMarkedDocument(File("wide9.tq2"), 9, 2));
    ASSERT_TRUE(WriteMarkedDocument(File("fine.tq2"), 3, 2));
    tqapptest::WriteBytes(File("broken.tq2"), "not a document at all");
    AddFiles({"wide7.tq2", "wide9.tq2", "broken.tq2", "fine.tq2"});
    saverLines.Add(TQString("二番目(*.tq2)"));
    saverIndices.Add(0);
    Image before;
    ASSERT_TRUE(ReadNative(File("wide7.tq2"), &before));
    RunDialog({
        Do([&](HWND page) {
            // The flip comes first so that the image in memory has already changed when the test
            // step refuses it. An input found unchanged afterwards shows that the half-processed
            // image was not saved.
            AddSteps(page, {"　反転：水平方向", "　テスト処理"});
            tqapptest::Click(page, IDOK);
        }),
        WaitFor(Idle, "the run's end"),
        Do([&](HWND page) { tqapptest::Click(page, IDCANCEL); }),
    });
    // Each file was asked about (own format), the refused and the
    // cancelled step and the unreadable file were asked about, all here.
    std::vector<std::string> errors;
    for (const std::string& text : boxes.texts) {
        // Seven bytes: in the encoding of the narrow strings the three characters take two bytes
        // each and the colon takes one.
        if (text.compare(0, 7, "エラー:") == 0) errors.push_back(text);
    }
    std::sort(errors.begin(), errors.end());
    std::vector<std::string> expected = {
        "エラー: ファイルが正しく読み込めませんでした。\n\n" + File("broken.tq2") + "\n",
        "エラー: 「イメージ／テスト処理」の実行中にエラーが発生しました。\n\n" + File("wide7.tq2") + "\n",
        "エラー: 「イメージ／テスト処理」の実行中にエラーが発生しました。\n\n" + File("wide9.tq2") + "\n",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, errors);
    for (DWORD thread : boxes.threads) EXPECT_EQ(GetCurrentThreadId(), thread);
    // The step ran on another thread, which had no window.
    EXPECT_EQ(3, environment.record.calls.load());
    EXPECT_NE(GetCurrentThreadId(), environment.record.thread.load());
    EXPECT_EQ(0, environment.record.windowsOnThread.load());
    // A file whose step failed is never written over its input.
    Image after;
    ASSERT_TRUE(ReadNative(File("wide7.tq2"), &after));
    EXPECT_EQ(before.pixels, after.pixels);
    ASSERT_TRUE(ReadNative(File("wide9.tq2"), &after));
    // Had the flipped image been saved in spite of the cancelled step, the mark would be at (8,
    // 0).
    EXPECT_EQ(kRed & 0xFFFFFF, after.At(0, 0));
    ASSERT_TRUE(ReadNative(File("fine.tq2"), &after));
    EXPECT_EQ(kRed & 0xFFFFFF, after.At(2, 0));
    EXPECT_EQ(1, finalCounts.converted);
    EXPECT_EQ(3, finalCounts.failed);
    // Failed files count as handled too: 1 converted and 3 failed make 4.
    EXPECT_EQ(4, finalCounts.handled);
    EXPECT_TRUE(TemporaryFiles(folder).empty());
}

TEST_F(BatchDialogTest, StoppingDuringAStepFinishesItWritesNothingAndRefusesToCloseMeanwhile)
{
    for (const char* name : {"a.tq2", "b.tq2", "c.tq2"}) ASSERT_TRUE(WriteMarkedDocument(File(name), 3, 2));
    AddFiles({"a.tq2", "b.tq2", "c.tq2"});
    const std::string before = tqapptest::ReadBytes(File("a.tq2"));
    PickyProcess* picky = environment.Picky();
    // The step signals entered from the worker and then waits at the gate. The test can thus press
    // the button at a moment when the step is certain to be running.
    picky->entered = NewEvent(false);
    picky->gate = NewEvent(true);
    bool refusedClose = false;
    RunDialog({
        Do([&](HWND page) {
            AddSteps(page, {"　テスト処理"});
            tqapptest::Click(page, IDOK);
        }),
        WaitFor([&](HWND) { return WaitForSingleObject(picky->entered, 0) == WAIT_OBJECT_0; }, "the step"),
        Do([&](HWND page) {
            tqapptest::Click(page, IDCANCEL);
            // Asked to stop: the button waits for the worker, the dialog
            // stays.
            EXPECT_FALSE(Enabled(page, IDCANCEL));
            EXPECT_EQ(L"中止", ControlText(page, IDCANCEL));
            // Sent, not posted, so the dialog has dealt with the close by the time the next line
            // looks at the window. The worker is still held at the gate here, which makes this a
            // close during a run.
            SendMessageW(GetParent(page), WM_CLOSE, 0, 0);
            refusedClose = IsWindow(page) != FALSE;
            // The gate opens last; opened earlier, the worker might finish before the checks on
            // the stop button and the refused close.
            SetEvent(picky->gate);
        }),
        WaitFor(Idle, "the run's end"),
        Do([&](HWND page) { tqapptest::Click(page, IDCANCEL); }),
    });
    EXPECT_TRUE(refusedClose);
    // The running step finished; nothing was written, no other file read.
    EXPECT_EQ(1, environment.record.calls.load());
    EXPECT_EQ(before, tqapptest::ReadBytes(File("a.tq2")));
    // The file that was being worked on when the stop came is neither converted nor failed, so it
    // is missing from the counts.
    EXPECT_EQ(0, finalCounts.handled);
    EXPECT_EQ(1, environment.saver->disposes.load());
    EXPECT_TRUE(TemporaryFiles(folder).empty());
}

TEST_F(BatchDialogTest, StoppingDuringASaveWritesThatFileWholeAndNoOther)
{
    for (const char* name : {"a.tq2", "b.tq2"}) ASSERT_TRUE(WriteMarkedDocument(File(name), 3, 2));
    AddFiles({"a.tq2", "b.tq2"});
    const std::string second = tqapptest::ReadBytes(File("b.tq2"));
    environment.saver->entered = NewEvent(false);
    environment.saver->gate = NewEvent(true);
    RunDialog({
        Do([&](HWND page) {
            AddSteps(page, {"　反転：水平方向"});
            tqapptest::Click(page, IDOK);
        }),
        WaitFor([&](HWND) { return WaitForSingleObject(environment.saver->entered, 0) == WAIT_OBJECT_0; },
                "the save"),
        Do([&](HWND page) {
            // The saver is held inside SetLayerPixel at this point, so the stop arrives with the
            // document half handed over. It is then released and must finish the file it has
            // begun.
            tqapptest::Click(page, IDCANCEL);
            SetEvent(environment.saver->gate);
        }),
        WaitFor(Idle, "the run's end"),
        Do([&](HWND page) { tqapptest::Click(page, IDCANCEL); }),
    });
    Image out;
    ASSERT_TRUE(ReadNative(File("a.tq2"), &out));
    EXPECT_EQ(3, out.width);
    EXPECT_EQ(kRed & 0xFFFFFF, out.At(2, 0));
    // Compared byte by byte: even a rewrite with the same picture could show here.
    EXPECT_EQ(second, tqapptest::ReadBytes(File("b.tq2")));
    // A file whose save had begun before the stop counts as converted, unlike one stopped during a
    // step.
    EXPECT_EQ(1, finalCounts.converted);
    EXPECT_TRUE(TemporaryFiles(folder).empty());
}

TEST_F(BatchDialogTest, AStopWhileALargeFileIsSavedLeavesNoPartialTarget)
{
    // A 4096 x 4096 document converted into its own format: the target is
    // the input itself. The stop is pressed once its save has begun (the
    // saver holds at its first layer until then); the save then writes the
    // large file, and the run ends before the next file.
    ASSERT_TRUE(WriteMarkedDocument(File("big.tq2"), 4096, 4096));
    ASSERT_TRUE(WriteMarkedDocument(File("next.tq2"), 3, 2));
    AddFiles({"big.tq2", "next.tq2"});
    const std::string next = tqapptest::ReadBytes(File("next.tq2"));
    environment.saver->entered = NewEvent(false);
    environment.saver->gate = NewEvent(true);
    // Not asserted, because the temporary file may appear and vanish between two polls; the end of
    // the test just prints a note in that case.
    bool sawTemporary = false;
    RunDialog({
        Do([&](HWND page) {
            AddSteps(page, {"　反転：水平方向"});
            tqapptest::Click(page, IDOK);
        }),
        WaitFor([&](HWND) { return WaitForSingleObject(environment.saver->entered, 0) == WAIT_OBJECT_0; },
                "the save"),
        Do([&](HWND page) {
            tqapptest::Click(page, IDCANCEL);
            SetEvent(environment.saver->gate);
        }),
        WaitFor(
            [&](HWND page) {
                // The wait has a second use: each poll looks for a temporary file before it asks
                // whether the run has ended.
                if (!TemporaryFiles(folder).empty()) sawTemporary = true;
                return Idle(page);
            },
            "the run's end"),
        Do([&](HWND page) { tqapptest::Click(page, IDCANCEL); }),
    });
    // Whole: the flipped document, never a part.
    Image out;
    ASSERT_TRUE(ReadNative(File("big.tq2"), &out));
    EXPECT_EQ(4096, out.width);
    EXPECT_EQ(4096, out.height);
    // With a width of 4096 the mark moves from column 0 to column 4095.
    EXPECT_EQ(kRed & 0xFFFFFF, out.At(4095, 0));
    EXPECT_EQ(kBlue & 0xFFFFFF, out.At(0, 0));
    EXPECT_EQ(1, finalCounts.converted);
    EXPECT_EQ(next, tqapptest::ReadBytes(File("next.tq2")));
    EXPECT_TRUE(TemporaryFiles(folder).empty());
    if (!sawTemporary) printf("the save's temporary file came and went between two looks\n");
}

TEST_F(BatchDialogTest, StopInABoxEndsTheRunAndSkippingCountsSkipped)
{
    for (const char* name : {"a.tq2", "b.tq2"}) ASSERT_TRUE(WriteMarkedDocument(File(name), 3, 2));
    AddFiles({"a.tq2", "b.tq2"});
    const std::string first = tqapptest::ReadBytes(File("a.tq2"));
    // No step is added in this test; a run with an empty list still starts and asks about the
    // first file.
    boxes.overwriteAnswer = kBatchAnswerStop;
    RunDialog({
        Do([&](HWND page) { tqapptest::Click(page, IDOK); }),
        WaitFor(Idle, "the run's end"),
        Do([&](HWND page) {
            // The file whose question was answered with stop is not counted, so the bar has not
            // moved.
            EXPECT_EQ(0, Progress(page));
            // Again, skipping every file.
            boxes.overwriteAnswer = kBatchAnswerSkipAll;
            // The new answer is set before the click, since the worker may ask its first question
            // soon after it.
            tqapptest::Click(page, IDOK);
        }),
        WaitFor([&](HWND page) { return Idle(page) && Progress(page) == 2; }, "the second run's end"),
        Do([&](HWND page) {
            EXPECT_EQ("変換 0件　失敗 0件　スキップ 2件", ControlTextA(page, IDC_BATCH_COUNTS));
            tqapptest::Click(page, IDCANCEL);
        }),
    });
    EXPECT_EQ(first, tqapptest::ReadBytes(File("a.tq2")));
    // One box in the first run, one for "skip all" in the second.
    EXPECT_EQ(2u, boxes.texts.size());
    // Each run prepares the saver and releases it again, the stopped one included.
    EXPECT_EQ(2, environment.saver->prepares.load());
    EXPECT_EQ(2, environment.saver->disposes.load());
}

TEST_F(BatchDialogTest, ASaverThatCannotPrepareStartsNothingAndSaysSo)
{
    class RefusingSaver : public TestSaver {
    public:
        int32_t BatchPrepare(void*) override { return 0; }
    };
    ASSERT_TRUE(WriteMarkedDocument(File("a.tq2"), 3, 2));
    AddFiles({"a.tq2"});
    // The environment owns its saver, so the old one is deleted here and the replacement is left
    // to the destructor. This has to happen before the dialog asks for its saver.
    delete environment.saver;
    environment.saver = new RefusingSaver();
    RunDialog({
        Do([&](HWND page) {
            tqapptest::Click(page, IDOK);
            // The refusal is dealt with inside the click itself, so the dialog must be idle again
            // without any waiting.
            EXPECT_TRUE(Idle(page));
            tqapptest::Click(page, IDCANCEL);
        }),
    });
    EXPECT_EQ(1, environment.failures);
    EXPECT_TRUE(boxes.texts.empty());
}

// ---- the memory guard of a run's documents --------------------------------------

// A shell that counts what a document asks of the main window.
class CountingShell : public BatchDocumentShell {
public:
    explicit CountingShell(const BatchShellSnapshot& snapshot) : BatchDocumentShell(snapshot) {}
    // Counts the request and answers false without releasing anything. The test expects no call at
    // all, because a run's document has to make room by itself.
    bool FreeMemory(DocumentWindow*, bool) override
    {
        ++reliefs;
        return false;
    }
    std::atomic<int32_t> reliefs{0};
};

int32_t CountBoxes(void* context, const char*, const char*, int32_t, const int32_t* ids, int32_t)
{
    ++*static_cast<std::atomic<int32_t>*>(context);
    // Answers with the first button offered, so a box that does appear is counted and does not
    // block the worker.
    return ids[0];
}

TEST(BatchDocumentTest, ARunsDocumentPagesItsOwnLayersOutOnTheWorkerAndShowsNoBox)
{
    const std::string folder = tqtest::TempFolder("batch_memory");
    const std::string path = folder + "\\four.tq2";
    {
        Tq2ImageSaver saver;
        int32_t mode = 0, keepAlpha = 0, threshold = 0;
        ASSERT_EQ(1, saver.Prepare(path.c_str(), &mode, &keepAlpha, &threshold, ""));
        std::vector<uint32_t> pixels = MarkedPixels(256, 256);
        bool ok = saver.SetInfo(256, 256, 4, 0xFFFFFFFFu, nullptr, 0);
        // The loop ends at the first layer that fails, and Finish below is told of it through ok.
        for (int32_t i = 0; i < 4 && ok; ++i) {
            ok = saver.SetLayerInfo(i, "レイヤー", 0, 100, 1, 0, 0, 0, 0, -1) && saver.SetLayerPixel(i, -1, pixels.data());
        }
        ASSERT_TRUE(saver.Finish(ok) && ok);
    }
    std::atomic<int32_t> shown{0};
    // The counter is atomic because a box, if there were one, would come from the worker.
    SetMessageBoxAnswer(&CountBoxes, &shown);
    const DWORD interfaceThread = GetCurrentThreadId();

    struct Outcome {
        // The -99 stands for not reached. If the document cannot be read, guard keeps it and the
        // checks for 0 or 17 fail.
        int32_t readError = -99;
        int32_t guard = -99;
        int32_t paged = 0;
        bool ownFolder = false;
        int32_t composite = -99;
    };
    // On a worker: read, then the guard under a limit just below the use.
    for (int32_t pass = 0; pass < 2; ++pass) {
        BatchShellSnapshot snapshot;
        // Pass 1: a base the folder cannot be made under (a file's "sub
        // folder").
        const std::string base = pass == 0 ? tqtest::TempFolder("batch_memory_work") + "\\"
                                           : folder + "\\four.tq2\\work\\";
        snapshot.workFolderBase = TQString(base.c_str());
        // The shell and its snapshot are declared outside the thread and outlive the document that
        // uses them; the worker deletes the document before it ends.
        CountingShell shell(snapshot);
        Outcome outcome;
        std::thread worker([&]() {
            Tq2ImageLoader loader;
            DWORD ui = interfaceThread;
            // The lambda captures nothing, so it can be passed as a plain function pointer; the
            // interface thread's id reaches it through the context argument.
            auto setUp = [](DocumentWindow* d, void* context) {
                d->background = true;
                d->detached = true;
                d->interfaceThread = *static_cast<const DWORD*>(context);
            };
            DocumentWindow* document = ReadDocumentFile(&loader, path.c_str(), true, GetModuleHandleW(nullptr),
                                                        &shell, setUp, &ui, &outcome.readError);
            if (!document) return;
            // Over the limit by a little: a layer or two must go.
            snapshot.memoryLimit = GetMainHeap()->GetUsedBytes() - 256 * 256 * 8;
            bool asked = false;
            outcome.guard = document->EnsureMemory(asked, -1, 0, -1, 0, -1);
            for (int32_t i = 0; i < document->layers.GetCount(); ++i) {
                if (document->layers[i]->IsPagedOut()) ++outcome.paged;
            }
            // Tests that the document's work folder begins with the base from the snapshot, which
            // shows that it did not take its folder from elsewhere.
            outcome.ownFolder = !document->workFolder.IsEmpty() &&
                                Text(document->workFolder).compare(0, base.size(), base) == 0;
            // The paged layers are read back for a composite.
            snapshot.memoryLimit = 0;
            outcome.composite = document->CompositeLayers(VMRect(0, 0, 256, 256), false, false, false);
            // Deleted on the thread that made it, while the shell is still there.
            delete document;
        });
        // After the join the plain members of outcome can be read here without a lock, as the
        // worker has ended.
        worker.join();
        EXPECT_EQ(0, outcome.readError) << pass;
        EXPECT_EQ(0, shell.reliefs.load()) << pass;
        EXPECT_EQ(0, shown.load()) << pass;
        if (pass == 0) {
            EXPECT_EQ(0, outcome.guard);
            EXPECT_GE(outcome.paged, 1);
            EXPECT_TRUE(outcome.ownFolder);
            EXPECT_EQ(0, outcome.composite);
        } else {
            // No folder: the guard says so (17) without a box.
            EXPECT_EQ(17, outcome.guard);
            EXPECT_EQ(0, outcome.paged);
        }
    }
    // The hook points to a counter on this function's stack, so it must be removed before the
    // function returns.
    SetMessageBoxAnswer(nullptr, nullptr);
}

// ---- the program: File > 一括変換 over a folder ------------------------------------

std::string ProgramPluginFolder()
{
#ifdef TQ_PROGRAM_EXE
    std::string path = TQ_PROGRAM_EXE;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    // A path from the root of a Unix file system gets the drive Z:, which Wine maps to that root
    // by default. "/b/app.exe" thus becomes "Z:\b\app.exe", and the result is "Z:\b\plugin\".
    if (!path.empty() && path[0] == '\\') path = "Z:" + path;
    return path.substr(0, path.find_last_of('\\') + 1) + "plugin\\";
#else
    // An empty folder makes the program test skip itself.
    return std::string();
#endif
}

class BatchProgramMainWindow : public MainWindow {
public:
    explicit BatchProgramMainWindow(HINSTANCE instance) : MainWindow(instance) {}
    // Calls the MDI window's version directly and passes over MainWindow's own, so nothing that
    // class does after being shown takes part in the test.
    void AfterShow() override { TQWin32MDIWindow::AfterShow(); }
};

TEST(BatchProgramTest, FileBatchConversionConvertsAFolderThroughTheCodecWithTwoSteps)
{
    const std::string plugins = ProgramPluginFolder();
    if (plugins.empty() || GetFileAttributesA((plugins + "codecpack.dll").c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "the program's plug-in folder is not built";
    }
    // A switch for the whole process; the last line of the test turns it on again.
    TQWin32Tablet::SetLoadingEnabled(false);
    const std::string settings = tqtest::TempFolder("batch_program_settings");
    const std::string folder = tqtest::TempFolder("batch_program");
    const std::string sub = folder + "\\sub";
    // The subfolder shows that the run goes down into folders and writes f.bmp beside f.tq2.
    CreateDirectoryA(sub.c_str(), nullptr);
    ASSERT_TRUE(WriteMarkedDocument(folder + "\\a.tq2", 3, 2));
    // Already in the target format, so its output is the input itself; this is the one file that
    // brings up the overwrite question.
    WriteMarkedBmp(folder + "\\b.bmp", 3, 2);
    tqapptest::WriteBytes(folder + "\\c.tq2", "damaged");
    ASSERT_TRUE(WriteMarkedDocument(folder + "\\d.tq2", 7, 2));
    ASSERT_TRUE(WriteMarkedDocument(folder + "\\e.tq2", 9, 2));
    ASSERT_TRUE(WriteMarkedDocument(sub + "\\f.tq2", 3, 2));
    ASSERT_TRUE(WriteMarkedDocument(folder + "\\g.tq2", 3, 2));
    // A folder under the name that g.tq2 would be saved as.
    CreateDirectoryA((folder + "\\g.bmp").c_str(), nullptr);
    // Read whole but failing its container's check (the data checksum
    // altered): the program would ask before opening it; a run refuses it.
    ASSERT_TRUE(WriteMarkedDocument(folder + "\\h.tq2", 3, 2));
    {
        std::string bytes = tqapptest::ReadBytes(folder + "\\h.tq2");
        // Makes certain that the byte altered next exists and that the file is more than its first
        // few bytes.
        ASSERT_GT(bytes.size(), 40u);
        bytes[14] = static_cast<char>(bytes[14] ^ 0x01);
        tqapptest::WriteBytes(folder + "\\h.tq2", bytes);
    }
    tqapptest::WriteBytes(folder + "\\notes.txt", "no loader reads this");

    BatchProgramMainWindow* main = new BatchProgramMainWindow(GetModuleHandleW(nullptr));
    // The folders are set before the window starts, so it works with a fresh settings folder and
    // the built plug-ins.
    main->settingsFolder = TQString((settings + "\\").c_str());
    main->pluginFolder = TQString(plugins.c_str());
    ASSERT_TRUE(tqapptest::StartTestMainWindow(main));
    StepRecord record;
    // Added before the batch dialog opens, because the driver looks for its line among the
    // commands. The record is a local of this test and must last until the window has ended.
    ASSERT_TRUE(main->commands.Append(new PickyProcess(kPickyId, &record)));

    tqapptest::ShellDialogScript script;
    // The folder question comes before the batch dialog, so its answer has to be waiting when the
    // command is sent.
    script.folderAnswers.push_back(folder + "\\");
    RunBoxes boxes;
    SetMessageBoxAnswer(&RunBoxes::Answer, &boxes);
    DWORD optionsThread = 0;
    std::string counts;
    int32_t progress = -1;
    tqtest::DialogDriver driver(
        L"一括変換",
        {
            Do([&](HWND page) {
                // The line is found by its text because its place in the list depends on the
                // savers that were loaded.
                const int32_t bmp = FindComboLine(page, IDC_BATCH_SAVER, "BMPファイル(*.bmp)");
                EXPECT_GE(bmp, 0);
                SendDlgItemMessageW(page, IDC_BATCH_SAVER, CB_SETCURSEL, static_cast<WPARAM>(bmp), 0);
                AddSteps(page, {"　反転：水平方向", "　テスト処理"});
                // The saver's options dialog runs in the run button's
                // handler: posted, so that the next steps can answer it.
                PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(page, IDOK)));
            }),
            WaitFor([&](HWND) { return FindWindowW(L"tequo2 plugin", L"ビットマップで保存") != nullptr; },
                    "the saver's options"),
            Do([&](HWND) {
                HWND options = FindWindowW(L"tequo2 plugin", L"ビットマップで保存");
                optionsThread = GetWindowThreadProcessId(options, nullptr);
                // The buttons are on a page inside the plug-in's window; #32770 is the system's
                // class for dialogs.
                HWND optionsPage = FindWindowExW(options, nullptr, L"#32770", nullptr);
                tqapptest::Click(optionsPage, IDOK);
            }),
            WaitFor([&](HWND page) { return Idle(page) && Progress(page) > 0; }, "the run's end"),
            Do([&](HWND page) {
                // Read before the click that closes the dialog, as the controls are gone after it.
                counts = ControlTextA(page, IDC_BATCH_COUNTS);
                progress = Progress(page);
                tqapptest::Click(page, IDCANCEL);
            }),
        });
    // Does not return until the batch dialog has closed, so the driver above must already exist.
    SendMessageW(main->handle, WM_COMMAND, MAKEWPARAM(kCommandBatchConversion, 0), 0);
    PumpMessages();
    EXPECT_TRUE(driver.Finished());
    SetMessageBoxAnswer(nullptr, nullptr);

    EXPECT_EQ(GetCurrentThreadId(), optionsThread);
    // a, b (into its own format) and f converted; c unreadable, d refused,
    // e cancelled, g in a folder's way, h damaged: failures.
    EXPECT_EQ("変換 3件　失敗 5件　スキップ 0件", counts);
    // The eight files a to h, 3 converted and 5 failed; notes.txt is not among them because no
    // loader takes it.
    EXPECT_EQ(8, progress);
    for (DWORD thread : boxes.threads) EXPECT_EQ(GetCurrentThreadId(), thread);
    std::vector<std::string> texts = boxes.texts;
    // Sorted on both sides, so the test does not depend on the order in which the folder was
    // listed.
    std::sort(texts.begin(), texts.end());
    // An error while reading names the input (c.tq2), while one from a step or a blocked target
    // names the output (d.bmp, g.bmp).
    std::vector<std::string> expected = {
        "エラー: ファイルが正しく読み込めませんでした。\n\n" + folder + "\\c.tq2\n",
        "エラー: ファイルが正しく読み込めませんでした。\n\n" + folder + "\\h.tq2\n",
        "エラー: 変換後のファイル名と同名のフォルダが存在するため変換できません。\n\n" + folder + "\\g.bmp\n",
        "エラー: 「イメージ／テスト処理」の実行中にエラーが発生しました。\n\n" + folder + "\\d.bmp\n",
        "エラー: 「イメージ／テスト処理」の実行中にエラーが発生しました。\n\n" + folder + "\\e.bmp\n",
        "上書きの確認: 変換後のファイル名と同名のファイルが既に存在します。\n上書きしますか？\n\n" + folder +
            "\\b.bmp",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, texts);
    // Outputs next to their inputs, flipped.
    for (const std::string& name : {folder + "\\a.bmp", folder + "\\b.bmp", sub + "\\f.bmp"}) {
        Image out;
        ASSERT_TRUE(ReadBmp(name, &out)) << name;
        EXPECT_EQ(3, out.width) << name;
        EXPECT_EQ(2, out.height) << name;
        // The horizontal flip moves the mark of a 3 pixel wide image from column 0 to column 2.
        EXPECT_EQ(kRed & 0xFFFFFF, out.At(2, 0)) << name;
        EXPECT_EQ(kBlue & 0xFFFFFF, out.At(0, 0)) << name;
    }
    // A file that failed leaves no output behind, whether it failed in reading or in a step.
    for (const char* name : {"\\c.bmp", "\\d.bmp", "\\e.bmp", "\\h.bmp"}) {
        EXPECT_FALSE(tqapptest::Exists(folder + name)) << name;
    }
    EXPECT_NE(0u, GetFileAttributesA((folder + "\\g.bmp").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_NE(GetCurrentThreadId(), record.thread.load());
    EXPECT_EQ(0, record.windowsOnThread.load());
    EXPECT_TRUE(TemporaryFiles(folder).empty());
    // Nothing of the run reached the recent lists or the frame.
    EXPECT_EQ(0, main->recentOpened.GetCount());
    EXPECT_EQ(nullptr, main->GetActiveDocumentWindow());

    tqapptest::EndTestMainWindow(main);
    TQWin32Tablet::SetLoadingEnabled(true);
}

} // namespace
