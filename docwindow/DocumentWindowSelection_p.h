// What the selection files of DocumentWindow share (DocumentWindowSelection,
// ...SelectionTools, ...Polygon, ...SelectionDistance): the document's
// selection as the kernels' plane and the common end of every selection
// change.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "docwindow/DocumentWindow.h"
#include "docwindow/pixels/SelectionMask.h"

namespace docselect {

// The selection (plane 0) with its count and bounds; StoreSelection puts
// the count and bounds a kernel left back into the document.
SelectionPlane SelectionOf(DocumentWindow& d);
void StoreSelection(DocumentWindow& d, const SelectionPlane& s);

// Plane 1, the area mask; null without a mask block.
inline uint8_t* AreaMaskOf(DocumentWindow& d)
{
    return d.selectionMask ? d.selectionMask + d.maskLength : nullptr;
}

// The third canvas buffer's size (W x H x 8 + W x 16).
size_t ScratchBytesOf(const DocumentWindow& d);

// An inclusive rectangle (the selection bounds) as the redraw area of its
// outline: grown by 1 to the left and top and by 2 to the right and bottom.
// Empty in, empty out.
VMRect OutlineArea(const VMRect& inclusive);
// Below 100 % the area grows by 199 / zoom on every side (the reduced view
// covers whole view pixels); an empty area stays empty.
void AddZoomGrowth(const DocumentWindow& d, VMRect& area);
// Unites b into a; empty rectangles add nothing.
void UniteArea(VMRect& a, const VMRect& b);

// The combine mode of a tool's release: 1 with Shift, else 2 with Alt,
// else 0.
int32_t CombineModeOf(const TabletStatus& release);

// The end of every selection change: the area (exclusive; nothing when
// empty) rendered with a full redraw, Cut, Copy and Paste told the tool
// bar, and the step (when given) pushed as not modifying, or discarded when
// it holds no record.
void FinishSelectionChange(DocumentWindow& d, const VMRect& area, TQHistoryData* step);

} // namespace docselect
