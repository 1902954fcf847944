// The main window's command table in its fixed order (see
// CommandTableBuilderWin32.h).
#include "app/CommandTableBuilderWin32.h"

#include <new>

#include "app/processes/EditProcess.h"
#include "app/processes/FileProcess.h"
#include "app/processes/ImageProcess.h"
#include "app/processes/LayerCommandProcess.h"
#include "app/processes/LayerProcess.h"
#include "app/processes/SelectProcess.h"
#include "app/processes/ToolProcess.h"
#include "paths/commands/PathCommandProcess.h"
#include "app/processes/ExLayerProcess.h"

namespace {

// A process made here belongs to the table, or is deleted again.
bool AppendNew(CommandTable& table, CommandProcess* process)
{
    // A refused allocation arrives here as null. Append answers false for it, and the delete below
    // does nothing on null, so callers need no check of their own.
    if (table.Append(process)) return true;
    delete process;
    return false;
}

// N is deduced from the array, so an id added to a list below is picked up without a count to
// maintain. Processes are made in list order, and the first failure ends the run with the earlier
// ones still in the table.
template <typename Process, int32_t N>
bool AppendEach(CommandTable& table, const int32_t (&ids)[N])
{
    for (int32_t id : ids) {
        if (!AppendNew(table, new (std::nothrow) Process(id))) return false;
    }
    return true;
}

// One id with the second constructor argument its process is made with, for classes where several
// ids differ only by that number.
struct ModeId {
    int32_t id;
    int32_t mode;
};

// Works as AppendEach does, for processes built from an id and a mode: {32959, 1} becomes
// Process(32959, 1).
template <typename Process, int32_t N>
bool AppendModes(CommandTable& table, const ModeId (&ids)[N])
{
    for (const ModeId& m : ids) {
        if (!AppendNew(table, new (std::nothrow) Process(m.id, m.mode))) return false;
    }
    return true;
}

} // namespace

// Meant to run once on an empty table: a second run would add duplicates that Find does not reach,
// and would enter the three given objects twice, so that Clear deleted them twice.
bool AppendProgramCommands(CommandTable& table, ExLayerProcess* const exLayers[3])
{
    // The lists are cut wherever the class changes, so that appending them one after another gives
    // the table order. Starting from an empty table, the nine ids here take places 0 to 8, 32974
    // takes place 9 and 105 place 10.
    static const int32_t kFile[] = {32773, 32776, 32808, 32807, 32884, 32886, 32778, kCommandBatchConversion, 32931};
    static const int32_t kKeyAssign[] = {32974};
    static const int32_t kQuit[] = {105};
    static const int32_t kEdit[] = {32830, 32831, 33019, 32832, 32833, 32834};
    static const int32_t kFill[] = {32882};
    // This id needs EditProcess again but has to follow the FillEditProcess entry, so it cannot
    // join kEdit.
    static const int32_t kErase[] = {32881};
    static const int32_t kCanvasColor[] = {33090};
    static const int32_t kGridSettings[] = {33089};
    static const int32_t kResize[] = {32939};
    static const int32_t kScale[] = {32946};
    static const ModeId kRotate[] = {{32959, 1}, {32960, 2}, {32961, 3}, {32954, 0}};
    static const ModeId kFlip[] = {{32952, 0}, {32953, 1}};
    static const int32_t kTrim[] = {32944};
    // Kept apart from kLayerCommands because the three extended-layer processes go between the two
    // lists.
    static const int32_t kAddLayers[] = {32836, 32895, 33023};
    static const int32_t kLayerCommands[] = {32840, 32775, 32772, 32846, 32847, 32848, 32849, 32858, 32864};
    static const int32_t kScaleLayer[] = {32962};
    static const ModeId kRotateLayer[] = {{32963, 1}, {32964, 2}, {32965, 3}, {32966, 0}};
    static const ModeId kFlipLayer[] = {{32967, 0}, {32968, 1}};
    static const int32_t kMoreLayerCommands[] = {32855, 33002, 32866, 32867, 32872, 32889, 32892, 32893};
    static const int32_t kSelect[] = {32814, 32818, 32819, 33012, 33014, 32817, 32874, 32877, 33021, 33060, 33058};
    static const int32_t kFilterCommands[] = {32942, 33016};
    static const int32_t kView[] = {32920, 32921, 32922, 32923, 32924, 32925, 32926,
                                    32927, 32909, 32934, 32935, 32929, 33222};
    static const int32_t kWindow[] = {33253, 33254, 32783, 32784, 32785, 32780};
    static const int32_t kHelp[] = {33007, 33008, 104};
    static const int32_t kTool[] = {500, 501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 512, 513,
                                    514, 515, 516, 517, 518, 519, 127, 128, 126, 151, 152, 147, 148, 149,
                                    150, 153, 154, 155, 156};

    if (!AppendEach<FileProcess>(table, kFile) || !AppendEach<KeyAssignFileProcess>(table, kKeyAssign) ||
        !AppendEach<FileProcess>(table, kQuit)) {
        return false;
    }
    if (!AppendEach<EditProcess>(table, kEdit) || !AppendEach<FillEditProcess>(table, kFill) ||
        !AppendEach<EditProcess>(table, kErase) || !AppendEach<SetCanvasColorEditProcess>(table, kCanvasColor) ||
        !AppendEach<EditProcess>(table, kGridSettings)) {
        return false;
    }
    if (!AppendEach<ResizeImageProcess>(table, kResize) || !AppendEach<ScaleImageProcess>(table, kScale) ||
        !AppendModes<RotateImageProcess>(table, kRotate) || !AppendModes<FlipImageProcess>(table, kFlip) ||
        !AppendEach<TrimImageProcess>(table, kTrim)) {
        return false;
    }
    if (!AppendEach<LayerCommandProcess>(table, kAddLayers)) return false;
    for (int32_t i = 0; i < 3; ++i) {
        // Append is called directly here, not through AppendNew, because a refused object must not
        // be deleted: it still belongs to the caller. If the second is refused, the table owns the
        // first and the caller keeps the second and third. A null pointer also ends the build.
        if (!table.Append(exLayers[i])) return false;
    }
    if (!AppendEach<LayerCommandProcess>(table, kLayerCommands) || !AppendEach<ScaleLayerProcess>(table, kScaleLayer) ||
        !AppendModes<RotateLayerProcess>(table, kRotateLayer) || !AppendModes<FlipLayerProcess>(table, kFlipLayer) ||
        !AppendEach<LayerCommandProcess>(table, kMoreLayerCommands)) {
        return false;
    }
    if (!AppendEach<SelectProcess>(table, kSelect) || !AppendEach<FilterCommandProcess>(table, kFilterCommands)) {
        return false;
    }
    int32_t pathCount = 0;
    // The ids come from PathCommandProcess's own list, so the order of that list decides the order
    // of these entries in the table.
    const CommandNameEntry* paths = PathCommandProcess::GetCommands(&pathCount);
    for (int32_t i = 0; i < pathCount; ++i) {
        if (!AppendNew(table, new (std::nothrow) PathCommandProcess(paths[i].id))) return false;
    }
    // The && chain runs from left to right, which keeps the groups in order and stops at the first
    // one that fails.
    return AppendEach<ViewProcess>(table, kView) && AppendEach<WindowProcess>(table, kWindow) &&
           AppendEach<HelpProcess>(table, kHelp) && AppendEach<ToolProcess>(table, kTool);
}
