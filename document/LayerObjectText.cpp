// LayerObjectText: the text layer's kind answers, its stored body, moving
// and copying.
#include "document/LayerObjectText.h"

#include <new>

#include "core/io/TQFile.h"
#include "core/io/TQInflate.h"

// Extends a raster layer with a text record and a flag for text turned into drawing. Reading,
// writing and copying run the base class step first and stop if it fails; only then do the flag
// and the text follow. The flag alone decides the label and opacity protection, and whether the
// layer still counts as editable when converted ones are excluded. Cloning builds a fresh layer
// and fills it through CopyTo, so both kinds of copy carry the same state.
LayerObjectText::LayerObjectText(LayerOwner* document, const char* name, int32_t width, int32_t height)
    : LayerObjectDraw(document, name, width, height), turnedIntoDrawing(0)
{
}

LayerObjectText::LayerObjectText(LayerOwner* document) : LayerObjectDraw(document), turnedIntoDrawing(0) {}

LayerObjectText::~LayerObjectText()
{
    DeleteWorkFile(true);
    FreeBlocks();
    textData.Clear();
}

uint32_t LayerObjectText::GetTag() const
{
    return kLayerTagText;
}

int32_t LayerObjectText::GetKind() const
{
    return kLayerKindText;
}

void LayerObjectText::GetDisplayName(TQString& out) const
{
    // A null name becomes an empty string, because %s needs a valid pointer.
    const char* mode = GetBlendModeName(blendMode);
    out.Format(turnedIntoDrawing ? "%s【描画】" : "%s【テキスト】", mode ? mode : "");
}

LayerObject* LayerObjectText::CloneResized(bool copyPixels, bool copySubLayers, bool subLayerFlag, int32_t width,
                                           int32_t height)
{
    TQString ownName(name);
    // The constructor takes a C string, so a name that cannot be terminated ends the clone before
    // anything is allocated.
    if (!ownName.NullTerminate()) return nullptr;
    // Each dimension falls back separately: width 800 with height 0 gives 800 by canvasHeight.
    // CopyTo still receives the raw values.
    LayerObjectText* copy = new (std::nothrow) LayerObjectText(
        owner, ownName.data ? ownName.data : "", width > 0 ? width : canvasWidth, height > 0 ? height : canvasHeight);
    if (!copy) return nullptr;
    if (!CopyTo(copy, copyPixels, copySubLayers, subLayerFlag, width, height)) {
        // A partly filled copy is destroyed here, so the caller receives either a complete layer
        // or null.
        delete copy;
        return nullptr;
    }
    return copy;
}

bool LayerObjectText::IsEditableText(bool includeConverted)
{
    return includeConverted || !turnedIntoDrawing;
}

bool LayerObjectText::SupportsProtectOpacity()
{
    return turnedIntoDrawing != 0;
}

bool LayerObjectText::ReadBody(LayerOwner* document, TQInflate* stream, uint32_t tag, int32_t version)
{
    if (!stream) return false;
    if (tag == 0) tag = GetTag();
    if (!IsTagOfKind(tag, kLayerTagText)) return false;
    // The raster body of the same version character.
    const uint32_t rasterTag = (tag & 0xFF000000u) | (kLayerTagDraw & 0x00FFFFFFu);
    // The top byte carries the version character and is kept; the lower three are replaced by the
    // raster letters. A '2' (0x32) therefore stays 0x32 in rasterTag.
    if (!LayerObjectDraw::ReadBody(document, stream, rasterTag, version)) return false;
    uint8_t flag = 0;
    if (stream->Read(&flag, 0, 1) != 1) return false;
    turnedIntoDrawing = flag != 0 ? 1 : 0;
    return textData.Read(stream);
}

bool LayerObjectText::WriteBody(TQFile* file)
{
    if (!file) return false;
    // The && chain fixes the order ReadBody expects and stops at the first failure, leaving
    // whatever was already written in the file.
    return LayerObjectDraw::WriteBody(file) && file->WriteUInt8(turnedIntoDrawing ? 1 : 0) && textData.Write(file);
}

int32_t LayerObjectText::Offset(int32_t dx, int32_t dy)
{
    for (int32_t k = 0; k < 4; ++k) {
        textData.region.corners[k].x += dx;
        textData.region.corners[k].y += dy;
    }
    return LayerObjectDraw::Offset(dx, dy);
}

bool LayerObjectText::CopyTo(LayerObjectDraw* target, bool copyBlocks, bool copySubLayers, bool subLayerFlag,
                             int32_t newWidth, int32_t newHeight)
{
    if (!LayerObjectDraw::CopyTo(target, copyBlocks, copySubLayers, subLayerFlag, newWidth, newHeight)) return false;
    // Passing true lets converted text layers qualify too. Another kind of target keeps just the
    // raster copy, which still counts as success.
    LayerObjectText* text = target->IsEditableText(true) ? dynamic_cast<LayerObjectText*>(target) : nullptr;
    if (text) {
        text->textData = textData;
        text->turnedIntoDrawing = turnedIntoDrawing;
    }
    return true;
}

bool LayerObjectText::ContainsPoint(const VMPoint& point)
{
    if (textData.region.sourceRect.IsEmpty()) return false;
    return textData.region.Contains(TQVector2Dbl(point.x, point.y));
}
