// batch_figures.exe: the batch conversion figure (scripts/batch-figures.sh;
// not a test). A batch run of the program's dialog and worker over a
// folder of documents, against loading and saving the same files one by
// one through the same loader and saver in the same process.
//
//   make FOLDER          writes FOLDER\small\s000.tq2 .. s199.tq2 (256 x
//                        256, two painted layers) and FOLDER\big\b00.tq2 ..
//                        b19.tq2 (4096 x 4096, one painted layer)
//   docs FOLDER N SIDE [PIXELS]
//                        writes FOLDER\d000.tq2 .. (N documents of SIDE x
//                        SIDE, one painted layer; the batch journey's), and
//                        into the folder PIXELS each layer's straight-alpha
//                        pixels as RGBA bytes, d000.rgba .. (what the
//                        journey composites outside the program to compare
//                        the outputs with)
//   run FOLDER [RUNS]    per set and run, alternating: the baseline (each
//                        file read with the native loader into a document
//                        and written with the native writer next to it,
//                        on this thread), then the batch dialog over the
//                        same files with no step and the same writer (run
//                        pressed, timed to the dialog idle again; the
//                        progress bar's positions are sampled meanwhile).
//                        Prints per run "set baseline_ms batch_ms
//                        progress_values files" and the medians in files
//                        per second with their ratio. The outputs are
//                        checked (every file written, the right size)
//                        before a figure is printed.
//
// Needs a display (the dialog is real).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/DocumentFilesWin32.h"
#include "app/plugins/BatchDialogWin32.h"
#include "app/plugins/BatchThreadWin32.h"
#include "docwindow/DocumentWindow.h"
#include "document/Tq2ImageLoader.h"
#include "document/Tq2ImageSaver.h"
#include "resources/batch_dialog.h"
#include "tests/support/DialogDriverWin32.h"
#include "tests/support/PaintedLayers.h"
#include "win32/TQWin32MessageBox.h"

#include <commctrl.h>

namespace {

const int32_t kSmallCount = 200;
const int32_t kSmallSide = 256;
const int32_t kBigCount = 20;
const int32_t kBigSide = 4096;

double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The native writer under another extension, so that each output lies
// beside its input ("a.tq2" gives "a.tqo").
class FigureSaver : public Tq2ImageSaver {
public:
    TQString GetExtensions() override { return TQString("tqo"); }
};

class FigureEnvironment : public BatchEnvironment {
public:
    FigureEnvironment(FileImageLoader* loader, FileImageSaver* figureSaver) : saver(figureSaver)
    {
        loaders.Add(loader);
    }
    CommandProcess* FindCommand(int32_t) override { return nullptr; }
    FileImageSaver* GetSaver(int32_t index) override { return index == 0 ? saver : nullptr; }
    const TQArray<FileImageLoader*>& GetLoaders() override { return loaders; }
    void TakeSnapshot(BatchShellSnapshot*) override {}
    void ShowFailure() override { fprintf(stderr, "the batch did not start\n"); }

    TQArray<FileImageLoader*> loaders;
    FileImageSaver* saver;
};

std::string Name(const std::string& folder, const char* prefix, int32_t i, int32_t digits)
{
    char number[16];
    snprintf(number, sizeof(number), "%0*d", static_cast<int>(digits), static_cast<int>(i));
    return folder + "\\" + prefix + number;
}

// The layer's pixels (ARGB32 words) as R, G, B, A bytes.
bool WriteRgba(const std::string& path, const paintedlayers::Image& pixels)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(pixels.size() * 4);
    for (uint32_t p : pixels) {
        bytes.push_back(static_cast<uint8_t>(p >> 16));
        bytes.push_back(static_cast<uint8_t>(p >> 8));
        bytes.push_back(static_cast<uint8_t>(p));
        bytes.push_back(static_cast<uint8_t>(p >> 24));
    }
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

bool WriteDocument(const std::string& path, int32_t side, int32_t layers, int32_t seed)
{
    Tq2ImageSaver saver;
    int32_t mode = 0, keepAlpha = 0, threshold = 0;
    if (saver.Prepare(path.c_str(), &mode, &keepAlpha, &threshold, "") != 1) return false;
    bool ok = saver.SetInfo(side, side, layers, 0xFFFFFFFFu, nullptr, 0);
    for (int32_t k = 0; k < layers && ok; ++k) {
        const paintedlayers::Image pixels = paintedlayers::PaintLayer(seed * 4 + k, side);
        ok = saver.SetLayerInfo(k, "レイヤー", 0, 100, 1, 0, 0, 0, 0, -1) && saver.SetLayerPixel(k, -1, pixels.data());
    }
    return saver.Finish(ok) && ok;
}

int Make(const std::string& folder)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "\\small").c_str(), nullptr);
    CreateDirectoryA((folder + "\\big").c_str(), nullptr);
    for (int32_t i = 0; i < kSmallCount; ++i) {
        if (!WriteDocument(Name(folder + "\\small", "s", i, 3) + ".tq2", kSmallSide, 2, i)) return 1;
    }
    for (int32_t i = 0; i < kBigCount; ++i) {
        if (!WriteDocument(Name(folder + "\\big", "b", i, 2) + ".tq2", kBigSide, 1, i)) return 1;
    }
    return 0;
}

struct Set {
    const char* name;
    std::vector<std::string> inputs;
    int32_t side;
};

std::string Output(const std::string& input)
{
    return input.substr(0, input.size() - 4) + ".tqo";
}

void RemoveOutputs(const Set& set)
{
    for (const std::string& input : set.inputs) DeleteFileA(Output(input).c_str());
}

// Every output is there and reads as a document of the set's size.
bool CheckOutputs(const Set& set)
{
    for (const std::string& input : set.inputs) {
        Tq2ImageLoader loader;
        const std::string out = Output(input);
        if (loader.Open(out.c_str(), true) != 1) {
            fprintf(stderr, "missing %s\n", out.c_str());
            return false;
        }
        int32_t w = 0, h = 0, layers = 0, brushes = 0;
        uint32_t canvas = 0;
        ImageGridInfo grid = {};
        const bool ok = loader.GetInfo(&w, &h, &layers, &canvas, &grid, &brushes) && w == set.side && h == set.side;
        loader.Close();
        if (!ok) {
            fprintf(stderr, "wrong %s\n", out.c_str());
            return false;
        }
    }
    return true;
}

// As a run's documents are: background, detached.
void SetUpDocument(DocumentWindow* document, void*)
{
    document->background = true;
    document->detached = true;
}

double Baseline(const Set& set, FileImageLoader* loader, FileImageSaver* saver)
{
    BatchShellSnapshot snapshot;
    BatchDocumentShell shell(snapshot);
    const double t0 = Now();
    for (const std::string& input : set.inputs) {
        int32_t error = 0;
        DocumentWindow* document = ReadDocumentFile(loader, input.c_str(), true, GetModuleHandleW(nullptr), &shell,
                                                    &SetUpDocument, nullptr, &error);
        if (!document) return -1;
        const int32_t written = WriteDocumentFile(saver, document, Output(input).c_str());
        delete document;
        if (written != 0) return -1;
    }
    return Now() - t0;
}

// The dialog over the set: run pressed, timed to idle; the progress bar's
// distinct positions into *values.
double Batch(const Set& set, FigureEnvironment* environment, int32_t* values)
{
    TQArray<TQString> files;
    for (const std::string& input : set.inputs) files.Add(TQString(input.c_str()));
    TQArray<TQString> commandLines, saverLines;
    TQArray<int32_t> commandIds, saverIndices;
    commandLines.Add(TQString("■"));
    commandIds.Add(0);
    saverLines.Add(TQString("figure(*.tqo)"));
    saverIndices.Add(0);
    BatchDialog dialog(GetModuleHandleW(nullptr), environment, files, commandLines, commandIds, saverLines,
                       saverIndices);
    TQWin32DialogWindowCreateInfo* info = dialog.MakeCreateInfo();
    if (!info) return -1;
    double t0 = 0, t1 = 0;
    std::set<int32_t> positions;
    auto progress = [](HWND page) {
        return static_cast<int32_t>(SendDlgItemMessageW(page, IDC_BATCH_PROGRESS, PBM_GETPOS, 0, 0));
    };
    auto idle = [](HWND page) {
        wchar_t text[16] = {};
        GetDlgItemTextW(page, IDCANCEL, text, 16);
        return wcscmp(text, L"終了") == 0;
    };
    tqtest::DialogDriver driver(L"一括変換",
                                {
                                    [&](HWND page) {
                                        t0 = Now();
                                        SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                                                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDOK)));
                                        return true;
                                    },
                                    [&](HWND page) {
                                        positions.insert(progress(page));
                                        if (!idle(page)) return false;
                                        t1 = Now();
                                        SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDCANCEL)));
                                        return true;
                                    },
                                });
    dialog.RunModal(info);
    delete info;
    *values = static_cast<int32_t>(positions.size());
    if (dialog.GetShownCounts().converted != static_cast<int32_t>(set.inputs.size())) return -1;
    return t1 - t0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Run(const std::string& folder, int32_t runs)
{
    Set sets[2] = {{"small", {}, kSmallSide}, {"big", {}, kBigSide}};
    for (int32_t i = 0; i < kSmallCount; ++i) sets[0].inputs.push_back(Name(folder + "\\small", "s", i, 3) + ".tq2");
    for (int32_t i = 0; i < kBigCount; ++i) sets[1].inputs.push_back(Name(folder + "\\big", "b", i, 2) + ".tq2");
    Tq2ImageLoader loader;
    FigureSaver saver;
    FigureEnvironment environment(&loader, &saver);
    for (Set& set : sets) {
        std::vector<double> baseline, batch;
        for (int32_t r = 0; r < runs; ++r) {
            RemoveOutputs(set);
            const double b = Baseline(set, &loader, &saver);
            if (b < 0 || !CheckOutputs(set)) return 1;
            RemoveOutputs(set);
            int32_t values = 0;
            const double t = Batch(set, &environment, &values);
            if (t < 0 || !CheckOutputs(set)) return 1;
            RemoveOutputs(set);
            printf("%s %.0f %.0f %d %d\n", set.name, b, t, static_cast<int>(values),
                   static_cast<int>(set.inputs.size()));
            fflush(stdout);
            baseline.push_back(b);
            batch.push_back(t);
        }
        const double n = static_cast<double>(set.inputs.size());
        const double fb = n * 1000.0 / Median(baseline);
        const double ft = n * 1000.0 / Median(batch);
        printf("%s: one by one %.1f files/s, batch %.1f files/s, batch time / one by one %.3f\n", set.name, fb, ft,
               Median(batch) / Median(baseline));
        fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && strcmp(argv[1], "make") == 0) return Make(argv[2]);
    if (argc >= 5 && strcmp(argv[1], "docs") == 0) {
        CreateDirectoryA(argv[2], nullptr);
        if (argc >= 6) CreateDirectoryA(argv[5], nullptr);
        const int32_t side = atoi(argv[4]);
        for (int32_t i = 0; i < atoi(argv[3]); ++i) {
            if (side < 1 || !WriteDocument(Name(argv[2], "d", i, 3) + ".tq2", side, 1, i)) return 1;
            if (argc >= 6 && !WriteRgba(Name(argv[5], "d", i, 3) + ".rgba", paintedlayers::PaintLayer(i * 4, side))) {
                return 1;
            }
        }
        return 0;
    }
    if (argc >= 3 && strcmp(argv[1], "run") == 0) return Run(argv[2], argc >= 4 ? atoi(argv[3]) : 3);
    fprintf(stderr, "usage: batch_figures make FOLDER | docs FOLDER N SIDE [PIXELS] | run FOLDER [RUNS]\n");
    return 2;
}
