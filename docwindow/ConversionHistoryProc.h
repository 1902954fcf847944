// The undo record of a layer turned into plain drawing by painting on it:
// an editable text layer (the command of undo step 117), a live path layer
// (137) or a live path object (146). Undo sets the flag back (converted
// false), redo sets it again (DocumentWindow::MarkConverted); an error
// (above 0) is shown and fails the record.
//
// Incomplete: the layer commands' command records replace it once they
// exist; it replays the same three conversions with the same arguments.
#pragma once

#include <stdint.h>

#include "docwindow/DocumentHistory.h"

class DocumentWindow;

class ConversionHistoryProc : public DocumentHistoryProc {
public:
    static constexpr int32_t kTextConverted = 117;
    static constexpr int32_t kPathLayerConverted = 137;
    static constexpr int32_t kPathObjectConverted = 146;

    ConversionHistoryProc(DocumentWindow* document, int32_t command, int32_t layer, int32_t subLayer,
                          bool converted);
    bool Apply(void* context, int32_t phase) override;

    int32_t command;
    int32_t layerIndex;
    int32_t subLayerIndex;
    bool converted;
};
