// The growth of a step's pixel undo record when a later commit of the same
// step reaches outside it: the union rectangle and the strips by which the
// union exceeds the record, whose pixels are then read from the layer as
// they are before that commit.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"

// Rectangles exclusive. grown = the union of record and commit; strips
// receives, in this order, the left, right, top and bottom strips that
// were added, each spanning the rectangle grown so far (the top and bottom
// strips the widened width). Answers the number of strips (0 when commit
// lies inside record; an empty commit adds nothing).
int32_t GetRecordGrowth(const VMRect& record, const VMRect& commit, VMRect& grown, VMRect strips[4]);
