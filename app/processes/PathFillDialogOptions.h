// The values of the path fill dialog kept between runs: the fill-all form's
// four settings below "\Option\Path\FillAll" ("Type", "Region", "Create",
// "Target") and the intersection form's target below
// "\Option\Path\Intersect" ("Target"), in the process option store.
//
// Stored values are outside input: a value is taken only when it is a dword
// that names an entry of its list; anything else leaves the record's value.
#pragma once

#include <stdint.h>

#include "paths/PathFill.h"

extern const char kPathFillAllOptionKey[];
extern const char kPathIntersectOptionKey[];

// The texts of the lists, in their order.
extern const char* const kPathFillTypeNames[kPathFillTypeCount];
extern const char* const kPathFillRegionNames[kPathFillRegionCount];
extern const char* const kPathFillTargetNames[kPathFillTargetCount];

// Reads the stored values of the form into the record (the intersection
// form: Target only).
void LoadPathFillDialogOptions(PathFillOptions& options, bool intersection);
// Writes the form's values of the record.
void SavePathFillDialogOptions(const PathFillOptions& options, bool intersection);
