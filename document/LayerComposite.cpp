// The composite of a layer stack.
#include "document/LayerComposite.h"

#include <string.h>

#include <typeinfo>

#include "document/LayerObject.h"
#include "document/LayerObjectDraw.h"
#include "core/ParallelParts.h"
#include "raster/pixels/TQBlend.h"
#include "raster/pixels/TQPixelKernels.h"

namespace {

// Options of LayerObject::Composite: the layer's stored pixels are skipped
// (LayerObjectDraw reads this bit itself).
const uint32_t kSkipStoredPixels = 0x10000;

} // namespace

int32_t CompositeLayerStack(const LayerStackComposite& job, const VMRect& rect)
{
    if (rect.left > rect.right || rect.top > rect.bottom) return 0;
    VMRect r = rect;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > job.width) r.right = job.width;
    if (r.bottom > job.height) r.bottom = job.height;
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0 || !job.target) return 0;

    const int32_t w = job.width;
    const size_t planeSize = static_cast<size_t>(w) * static_cast<size_t>(job.height);
    FillPixelRect(job.target, w, job.height, job.canvasColor, r.left, r.top, r.right, r.bottom);
    uint8_t* clip = job.planes ? job.planes + planeSize : nullptr;

    // A base below has recorded its coverage into the clip plane.
    bool inGroup = false;
    // The loop carries inGroup upwards. With layers 0 and 1 masked and 2 a plain base: 2 clears
    // the plane and stores its coverage, 1 is a member and keeps the group open, 0 is a member and
    // closes it since nothing lies above.
    for (int32_t n = job.layerCount - 1; n >= 0; --n) {
        if (job.guard) {
            const int32_t code = job.guard(job.guardContext, n);
            if (code > 0) return code;
        }
        LayerObject* layer = job.layers[n];
        const LayerObject* above = n > 0 ? job.layers[n - 1] : nullptr;
        const bool continuesUp = above && above->maskWithBelow;
        // The flag alone does not make a member; without an open group, as when planes is null, a
        // masked layer is drawn unclipped.
        const bool member = inGroup && layer && layer->maskWithBelow;
        uint32_t flags = 0;
        uint32_t mode = 0;
        if (member) {
            mode = kCompositeMaskWithPlane1;
        } else {
            inGroup = false;
            if (continuesUp && clip) {
                // Cleared before the visibility test, so a hidden base cannot leave an earlier
                // group's coverage behind. Only the rectangle's own rows are touched, which keeps
                // parallel bands apart.
                for (int32_t y = r.top; y < r.bottom; ++y)
                    memset(clip + static_cast<size_t>(y) * w + r.left, 0, static_cast<size_t>(r.right - r.left));
                flags |= kCompositeStorePlane1;
                inGroup = true;
            }
        }
        if (layer && layer->visible) {
            const bool withStroke = job.stroke && n == job.currentLayer;
            uint32_t layerMode = mode;
            if (withStroke) {
                flags |= kCompositeClearPlane0;
                if (job.skipCurrentPixels && layer->IsEditableText(false)) flags |= kSkipStoredPixels;
                // A selection limits the stroke alone; the layer's own pixels
                // show everywhere.
                if (job.strokeMask) layerMode |= kCompositeMaskLimitsOverlay;
            }
            layer->Composite(job.target, w, job.height, r, job.planes, flags, layerMode,
                             withStroke ? job.stroke : nullptr, withStroke && job.strokeErases,
                             withStroke ? job.strokeMask : nullptr, withStroke ? job.strokeMaskBounds : nullptr,
                             true);
        }
        if (member && !continuesUp) inGroup = false;
    }
    return 0;
}

int32_t CompositeLayerStackInParts(const LayerStackComposite& job, const VMRect& rect, int32_t parts)
{
    // The bands discard the return value of their pass, so a guard's stop code would be lost here.
    if (job.guard || job.stroke || parts < 2) return CompositeLayerStack(job, rect);
    VMRect r = rect;
    // Rows are clipped before the split so that the bands share only rows that exist: top -50 and
    // bottom 150 on a canvas 100 high give 100 rows, not 200. Columns are left to each band's own
    // clipping.
    if (r.top < 0) r.top = 0;
    if (r.bottom > job.height) r.bottom = job.height;
    // Also catches an empty or inverted rectangle, which the single pass answers with 0.
    if (r.bottom - r.top < 2) return CompositeLayerStack(job, rect);
    // Every pixel of the pass depends only on the same pixel of the layers
    // and planes: bands of rows are independent.
    RunInParts(r.bottom - r.top, parts, [&](int32_t begin, int32_t end) {
        CompositeLayerStack(job, VMRect(r.left, r.top + begin, r.right, r.top + end));
    });
    return 0;
}

bool CanCompositeLayersInParts(LayerObject* const* layers, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        LayerObject* layer = layers[i];
        if (!layer) continue;
        // typeid compares the exact dynamic type, so a class derived from LayerObjectDraw is
        // refused where a dynamic_cast would accept it. Null entries must be skipped first, since
        // typeid on a dereferenced null pointer throws. Visibility is not considered: one hidden,
        // paged-out layer is enough to answer false.
        if (typeid(*layer) != typeid(LayerObjectDraw) || layer->IsPagedOut()) return false;
    }
    return true;
}
