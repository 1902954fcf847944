// LayerObjectText: the text layer (kind 3, tag "Ltx2"). A raster layer whose
// pixels are a rendering of its text, plus that text (TextImeData) and a
// flag that says whether the text has been turned into drawing.
//
// While the flag is clear the layer is editable text: the document edits
// its text data with the framework's text editor and renders it into the
// blocks through the text's transform region (the rendering is the
// document's work, not the layer's). Once the flag is set the layer behaves
// as drawing: its pixels stay, it is labelled and treated as a raster
// layer, and the text data stays so that the document can turn it back.
//
// Stored body (after the layer header): the raster body as for a raster
// layer of the same version character, one byte turned into drawing
// (non-zero reads as set), then the text data record (TextImeData.h).
#pragma once

#include <stdint.h>

#include "document/LayerObjectDraw.h"
#include "document/TextImeData.h"

class LayerObjectText : public LayerObjectDraw {
public:
    // A text layer of the document: name and canvas size as for a raster
    // layer, empty text data, editable.
    LayerObjectText(LayerOwner* document, const char* name, int32_t width, int32_t height);
    // An empty layer without name or size (the factory).
    explicit LayerObjectText(LayerOwner* document);
    // Work files, blocks, then the text data (its records release their
    // fonts).
    ~LayerObjectText() override;

    // --- LayerObject ------------------------------------------------------
    uint32_t GetTag() const override;
    int32_t GetKind() const override;
    // "%s【テキスト】" while editable, "%s【描画】" once turned into drawing.
    void GetDisplayName(TQString& out) const override;
    // A new text layer of the same document and name (width and height
    // above 0, else the current ones), then CopyTo; null when that fails.
    LayerObject* CloneResized(bool copyPixels, bool copySubLayers, bool subLayerFlag, int32_t width,
                              int32_t height) override;
    // includeConverted, or not turned into drawing.
    bool IsEditableText(bool includeConverted) override;
    // Only once turned into drawing.
    bool SupportsProtectOpacity() override;
    // Letters "Ltx" and a version character up to '2' (tag 0: the layer's
    // own); the raster body as "Lnm" of the same version, the flag byte,
    // the text data. False at the first failure (what was read stays).
    bool ReadBody(LayerOwner* document, TQInflate* stream, uint32_t tag, int32_t version) override;
    bool WriteBody(TQFile* file) override;

    // --- LayerObjectDraw --------------------------------------------------
    // Moves the region's four corners with the blocks; the text's own
    // layout (source rectangle, boxes, bounds, position) stays.
    int32_t Offset(int32_t dx, int32_t dy) override;
    // The raster copy, then into a text layer also the text data and the
    // flag.
    bool CopyTo(LayerObjectDraw* target, bool copyBlocks, bool copySubLayers, bool subLayerFlag, int32_t newWidth,
                int32_t newHeight) override;

    // --- Text layer -------------------------------------------------------
    // The canvas point lies inside the quadrilateral of the text's region
    // (false while its source rectangle is empty).
    virtual bool ContainsPoint(const VMPoint& point);

    TextImeData textData;
    uint8_t turnedIntoDrawing;
};
