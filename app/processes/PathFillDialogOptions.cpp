// The path fill dialog's stored values.
#include "app/processes/PathFillDialogOptions.h"

#include "app/processes/ProcessOptions.h"

// Keeps the path fill dialog's choices in the process option store as list indexes, under one key
// for each form, with the list texts those indexes refer to.
const char kPathFillAllOptionKey[] = "\\Option\\Path\\FillAll";
const char kPathIntersectOptionKey[] = "\\Option\\Path\\Intersect";

const char* const kPathFillTypeNames[kPathFillTypeCount] = {"描画色", "背景色", "タイル(描画色)", "タイル(背景色)"};
const char* const kPathFillRegionNames[kPathFillRegionCount] = {"パスの内側",   "ブラシの内側", "ブラシの中間",
                                                                 "ブラシの外側", "内側をマスク", "外側をマスク"};
const char* const kPathFillTargetNames[kPathFillTargetCount] = {"全てのパス", "同グループのパス", "同レイヤーのパス"};

void LoadPathFillDialogOptions(PathFillOptions& o, bool intersection)
{
    if (intersection) {
        // The record's current value is passed as the fallback, so a missing or out-of-range entry
        // leaves it as it was.
        o.Target = ReadProcessOption(kPathIntersectOptionKey, "Target", 0, kPathFillTargetCount - 1, o.Target);
        return;
    }
    const char* key = kPathFillAllOptionKey;
    o.Type = ReadProcessOption(key, "Type", 0, kPathFillTypeCount - 1, o.Type);
    o.Region = ReadProcessOption(key, "Region", 0, kPathFillRegionCount - 1, o.Region);
    // Create is bounded by the target count because both settings choose from the same list of
    // targets.
    o.Create = ReadProcessOption(key, "Create", 0, kPathFillTargetCount - 1, o.Create);
    o.Target = ReadProcessOption(key, "Target", 0, kPathFillTargetCount - 1, o.Target);
}

void SavePathFillDialogOptions(const PathFillOptions& o, bool intersection)
{
    if (intersection) {
        WriteProcessOption(kPathIntersectOptionKey, "Target", o.Target);
        return;
    }
    const char* key = kPathFillAllOptionKey;
    // Values go out unchecked: a -1 from an empty combo box is stored too, but the next load finds
    // it below 0 and keeps the record's own value.
    WriteProcessOption(key, "Type", o.Type);
    WriteProcessOption(key, "Region", o.Region);
    WriteProcessOption(key, "Create", o.Create);
    WriteProcessOption(key, "Target", o.Target);
}
