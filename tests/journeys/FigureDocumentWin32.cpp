// figure_document.exe: the big document of the open and save figure
// (scripts/journey-figures.sh roundtrip) and the baseline that figure is
// measured against: the native reader and writer alone, in a console
// program under the same Wine as the program.
//
//   make PATH            paints a 4096 x 4096 document of 8 raster layers
//                        with soft round brush strokes (seeded random walks
//                        of dabs in varied colours, sizes and opacities: the
//                        layers are partly translucent, some sparse, some
//                        dense) and writes it to PATH with the native writer
//   baseline PATH OUT    reads PATH once untimed (into the page cache and
//                        into ARGB32 images), then times
//                          read: Tq2ImageLoader from the file, every layer's
//                                pixel record into a cleared canvas-sized
//                                ARGB32 image, the close (CRC checked);
//                          build: the same plus a raster layer made from
//                                every image (bounds of the pixels with
//                                alpha, LayerObjectDraw::DrawArgb32), as the
//                                document builder does;
//                          composite: those layers composited whole into a
//                                canvas-sized buffer made for it (what the
//                                program does once a document is read; not
//                                part of the baseline, it shows where the
//                                program's time goes);
//                          write: Tq2ImageSaver from those images and a
//                                thumbnail made beforehand, finished into
//                                OUT (through its temporary file);
//                        and prints "read_ms build_ms write_ms
//                        composite_ms". OUT must
//                        read back equal to PATH, layer by layer, or it
//                        fails.
//   compare PATH PATH    0 when both files hold the same layers (entries and
//                        pixels), 1 otherwise
#include "docwindow/exchange/DocumentExport.h"
#include "document/LayerComposite.h"
#include "document/LayerObjectDraw.h"
#include "document/Tq2ImageLoader.h"
#include "document/Tq2ImageSaver.h"

#include "raster/pixels/TQColor64.h"
#include "tests/support/PaintedLayers.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const int32_t kSide = 4096;
const int32_t kLayers = 8;

using paintedlayers::Image;

struct Layer {
    std::string name;
    int32_t blendMode = 0;
    int32_t opacity = 100;
    int32_t visible = 1;
    Image pixels;
};

struct Document {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t canvasColour = 0xFFFFFFFFu;
    std::vector<Layer> layers;
};

double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Document Paint()
{
    Document d;
    d.width = kSide;
    d.height = kSide;
    for (int32_t k = 0; k < kLayers; ++k) {
        Layer layer;
        layer.name = "layer" + std::to_string(k + 1);
        layer.opacity = 100 - 5 * k;
        layer.blendMode = k % 3;
        layer.pixels = paintedlayers::PaintLayer(k, kSide);
        d.layers.push_back(std::move(layer));
    }
    return d;
}

// Reads the file; with layers, builds a raster layer from every image as
// the document builder does (their time is added to *buildMs).
bool Read(const char* path, Document& d, std::vector<std::unique_ptr<LayerObjectDraw>>* layers, double* buildMs)
{
    Tq2ImageLoader loader;
    if (loader.Open(path, true) != 1) return false;
    int32_t count = 0;
    if (!loader.GetInfo(&d.width, &d.height, &count, &d.canvasColour, nullptr, nullptr)) return false;
    d.layers.resize(size_t(count));
    for (int32_t k = 0; k < count; ++k) {
        Layer& layer = d.layers[size_t(k)];
        char name[64] = {0};
        int32_t mask = 0, protect = 0, locked = 0, group = 0, subs = -1;
        if (!loader.GetLayerInfo(k, name, &layer.blendMode, &layer.opacity, &layer.visible, &mask, &protect, &locked,
                                 &group, &subs) ||
            subs != -1) {
            return false;
        }
        layer.name = name;
        layer.pixels.assign(size_t(d.width) * size_t(d.height), 0);
        if (!loader.GetLayerPixel(k, -1, layer.pixels.data())) return false;
        if (!layers) continue;
        const double t0 = Now();
        int32_t b[4];
        GetArgb32AlphaBounds(b, layer.pixels.data(), d.width, d.height);
        std::unique_ptr<LayerObjectDraw> made(new LayerObjectDraw(nullptr, name, d.width, d.height));
        made->blendMode = layer.blendMode;
        made->opacity = layer.opacity;
        if (b[2] >= b[0] && !made->DrawArgb32(layer.pixels.data(), d.width, d.height, VMRect(b[0], b[1], b[2], b[3])))
            return false;
        layers->push_back(std::move(made));
        *buildMs += Now() - t0;
    }
    return loader.Close();
}

// The composite over the canvas colour, reduced to the thumbnail the
// program writes.
void Thumbnail(const Document& d, Image& thumbnail, int32_t* w, int32_t* h)
{
    Image over(size_t(d.width) * size_t(d.height), d.canvasColour);
    for (const Layer& layer : d.layers)
        for (size_t i = 0; i < over.size(); ++i) paintedlayers::Blend(over[i], layer.pixels[i] & 0xFFFFFF, layer.pixels[i] >> 24);
    std::vector<TQColor64> composite(over.size());
    for (size_t i = 0; i < over.size(); ++i) composite[i] = Argb32ToColor64(over[i]);
    const int32_t divisor = GetThumbnailDivisor(d.width, d.height);
    thumbnail.assign(over.size(), 0);
    ReduceCompositeImage(composite.data(), d.width, d.height, d.canvasColour, divisor, divisor, w, h,
                         thumbnail.data());
    thumbnail.resize(size_t(*w) * size_t(*h));
}

bool Write(const char* path, const Document& d, const Image& thumbnail, int32_t tw, int32_t th)
{
    Tq2ImageSaver saver;
    int32_t mode = 1, keep = 0, threshold = 0;
    if (saver.Prepare(path, &mode, &keep, &threshold, nullptr) != 1) return false;
    if (!saver.SetInfo(d.width, d.height, int32_t(d.layers.size()), d.canvasColour, nullptr, 0)) return false;
    if (!saver.SetThumbnail(tw, th, thumbnail.data())) return false;
    for (size_t k = 0; k < d.layers.size(); ++k) {
        const Layer& layer = d.layers[k];
        if (!saver.SetLayerInfo(int32_t(k), layer.name.c_str(), layer.blendMode, layer.opacity, layer.visible, 0, 0,
                                0, 0, -1) ||
            !saver.SetLayerPixel(int32_t(k), -1, layer.pixels.data())) {
            return false;
        }
    }
    return saver.Finish(true);
}

bool Same(const Document& a, const Document& b)
{
    if (a.width != b.width || a.height != b.height || a.layers.size() != b.layers.size()) return false;
    for (size_t k = 0; k < a.layers.size(); ++k) {
        const Layer &x = a.layers[k], &y = b.layers[k];
        if (x.name != y.name || x.blendMode != y.blendMode || x.opacity != y.opacity || x.visible != y.visible ||
            x.pixels != y.pixels) {
            return false;
        }
    }
    return true;
}

int32_t Make(const char* path)
{
    const Document d = Paint();
    Image thumbnail;
    int32_t tw = 0, th = 0;
    Thumbnail(d, thumbnail, &tw, &th);
    if (!Write(path, d, thumbnail, tw, th)) {
        fprintf(stderr, "figure_document: %s not written\n", path);
        return 1;
    }
    Document back;
    if (!Read(path, back, nullptr, nullptr) || !Same(d, back)) {
        fprintf(stderr, "figure_document: %s does not read back as written\n", path);
        return 1;
    }
    return 0;
}

int32_t Baseline(const char* path, const char* out)
{
    Document d;
    if (!Read(path, d, nullptr, nullptr)) {
        fprintf(stderr, "figure_document: %s not read\n", path);
        return 1;
    }
    Image thumbnail;
    int32_t tw = 0, th = 0;
    Thumbnail(d, thumbnail, &tw, &th);

    double t0 = Now();
    Document read;
    if (!Read(path, read, nullptr, nullptr)) return 1;
    const double readMs = Now() - t0;

    double buildOnly = 0;
    std::vector<std::unique_ptr<LayerObjectDraw>> layers;
    Document built;
    t0 = Now();
    if (!Read(path, built, &layers, &buildOnly)) return 1;
    const double buildMs = Now() - t0;

    t0 = Now();
    std::vector<LayerObject*> stack;
    for (const std::unique_ptr<LayerObjectDraw>& layer : layers) stack.push_back(layer.get());  // file order: the top first
    std::vector<TQColor64> composite(size_t(built.width) * size_t(built.height));
    LayerStackComposite job;
    job.target = composite.data();
    job.width = built.width;
    job.height = built.height;
    job.canvasColor = built.canvasColour;
    job.layers = stack.data();
    job.layerCount = int32_t(stack.size());
    if (CompositeLayerStack(job, VMRect(0, 0, built.width, built.height)) != 0) return 1;
    const double compositeMs = Now() - t0;

    t0 = Now();
    if (!Write(out, d, thumbnail, tw, th)) {
        fprintf(stderr, "figure_document: %s not written\n", out);
        return 1;
    }
    const double writeMs = Now() - t0;

    Document back;
    if (!Same(d, read) || !Same(d, built) || !Read(out, back, nullptr, nullptr) || !Same(d, back)) {
        fprintf(stderr, "figure_document: a timed read or write gave another document\n");
        return 1;
    }
    printf("%.1f %.1f %.1f %.1f\n", readMs, buildMs, writeMs, compositeMs);
    return 0;
}

int32_t Compare(const char* a, const char* b)
{
    Document x, y;
    if (!Read(a, x, nullptr, nullptr) || !Read(b, y, nullptr, nullptr)) return 1;
    return Same(x, y) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "make") == 0) return Make(argv[2]);
    if (argc == 4 && strcmp(argv[1], "baseline") == 0) return Baseline(argv[2], argv[3]);
    if (argc == 4 && strcmp(argv[1], "compare") == 0) return Compare(argv[2], argv[3]);
    fprintf(stderr, "usage: figure_document make PATH | baseline PATH OUT | compare PATH PATH\n");
    return 2;
}
