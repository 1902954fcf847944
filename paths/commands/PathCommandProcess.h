// The Path menu's commands (77 ids, category パス), one object per id in the
// main window's command table.
//
// Execute asks the document for the path-tool mode of the current tool and
// sends the command to the operation on the current path (modes 0 and 1:
// point-editing and fill tools), to its twin on the selected paths (mode
// 2: selection tools) or, for the hide, show and deselect commands, to the
// selection operations under the transform tools (mode 3). The sub-layer
// moves also work without a path mode; the two add commands work on every
// unconverted path layer. A few commands are short enough to run in
// Execute itself (picking a point's colour, deselecting the current path).
// The document's operations answer the result: -1 nothing done, 0 done, 2
// memory, another positive value an error the shell shows.
//
// Names and the table are portable (this header); Execute is the Windows
// side (PathCommandProcessWin32.cpp).
#pragma once

#include <stdint.h>

#include <new>

#include "app/CommandProcess.h"

// What a Path menu command runs (RoutePathCommand).
enum class PathCommandOperation : int32_t {
    kNone,              // nothing: the command answers -1
    kAddDrawSubLayer,   // 33224 on an unconverted path layer, in every mode
    kAddTextSubLayer,   // 33230 likewise
    kInsertPoint,       // 33040
    kInsertIntersections,  // 33112 (all shown paths), 33250 (the dialog)
    kDeletePoint,       // 33028
    kApplyBrush,        // 33127
    kGetBrush,          // 33132
    kScaleWidth,        // 33137 .. 33140
    kApplyColor,        // 33128, 33129
    kPickColor,         // 33130, 33131
    kSetPressure,       // 33183 .. 33203
    kSetHandleType,     // 33046 .. 33048
    kSetSegmentType,    // 33055, 33056
    kShowSegment,       // 33087, 33243
    kShowWholePath,     // 33088, 33245
    kChangeFillType,    // 33061 .. 33065
    kChangeFillArea,    // 33079 .. 33084
    kApplyFillColor,    // 33236, 33239
    kGetFillColor,      // 33237, 33241
    kFillAllRegions,    // 33205
    kOpen,              // 33034
    kClose,             // 33036
    kSplit,             // 33030
    kJoin,              // 33038 (selection only)
    kReverse,           // 33032
    kMoveSubLayer,      // 33107 .. 33110
    kMakeLayer,         // 33209
    kSelectCrossing,    // 33207
    kHide,              // 33095, 33142
    kShowHidden,        // 33097
    kDeselect,          // 33211
};

// The operation of a command and whether it works on the path selection
// (the selected points of the current path layer) rather than on the
// current path.
struct PathCommandRoute {
    PathCommandOperation operation;
    bool onSelection;
};

// The route of a command id in a path-tool mode (-1 none, 0 point editing,
// 1 fill, 2 selection, 3 transform, 4 paths off or the layer locked);
// pathLayer: the current layer is an unconverted path layer. A command
// without an operation in the mode falls back to the add commands (33224,
// 33230 on a path layer) or to nothing.
PathCommandRoute RoutePathCommand(int32_t id, int32_t mode, bool pathLayer);

class PathCommandProcess : public CommandProcess {
public:
    explicit PathCommandProcess(int32_t id) : CommandProcess(id) {}

    CommandProcess* Clone() override { return new (std::nothrow) PathCommandProcess(*this); }
    void GetName(TQString& name) override;
    int32_t GetCategory() override { return kCategoryPath; }
    int32_t Execute(DocumentWindow* document) override;

    // The menu's enable rule of a command on the document (null: none) in
    // its current path-tool mode: true only when the command would do
    // something.
    static bool IsEnabled(DocumentWindow* document, int32_t id);

    // The 77 commands in the order of the command table, with their names.
    static const CommandNameEntry* GetCommands(int32_t* count);
};

inline const CommandNameEntry* PathCommandProcess::GetCommands(int32_t* count)
{
    static const CommandNameEntry kCommands[] = {
        {33040, "制御点を挿入"},
        {33112, "交点に制御点を挿入：表示中のパスとの交点"},
        {33250, "交点に制御点を挿入：対象にするパスを選択"},
        {33028, "制御点を削除"},
        {33127, "ブラシ：ブラシを適用"},
        {33132, "ブラシ：ブラシに設定"},
        {33137, "ブラシ：太さを倍にする"},
        {33138, "ブラシ：太くする"},
        {33139, "ブラシ：細くする"},
        {33140, "ブラシ：太さを半分にする"},
        {33128, "色：描画色を適用"},
        {33129, "色：背景色を適用"},
        {33130, "色：描画色に設定"},
        {33131, "色：背景色に設定"},
        {33197, "筆圧：変更しない"},
        {33198, "筆圧：丸める"},
        {33199, "筆圧：細める"},
        {33200, "筆圧：尖らす"},
        {33201, "筆圧：先端だけ"},
        {33202, "筆圧：中点から"},
        {33203, "筆圧：全体に"},
        {33183, "筆圧：前の制御点側：変更しない"},
        {33184, "筆圧：前の制御点側：丸める"},
        {33185, "筆圧：前の制御点側：細める"},
        {33186, "筆圧：前の制御点側：尖らす"},
        {33187, "筆圧：前の制御点側：先端だけ"},
        {33188, "筆圧：前の制御点側：中点から"},
        {33189, "筆圧：前の制御点側：全体に"},
        {33190, "筆圧：次の制御点側：変更しない"},
        {33191, "筆圧：次の制御点側：丸める"},
        {33192, "筆圧：次の制御点側：細める"},
        {33193, "筆圧：次の制御点側：尖らす"},
        {33194, "筆圧：次の制御点側：先端だけ"},
        {33195, "筆圧：次の制御点側：中点から"},
        {33196, "筆圧：次の制御点側：全体に"},
        {33046, "方向点：対称"},
        {33047, "方向点：滑らか"},
        {33048, "方向点：尖る"},
        {33055, "区間：曲線"},
        {33056, "区間：直線"},
        {33087, "区間：選択を表示"},
        {33243, "区間：選択を非表示"},
        {33088, "区間：全体を表示"},
        {33245, "区間：全体を非表示"},
        {33061, "塗りつぶし：なし"},
        {33062, "塗りつぶし：描画色ベタ"},
        {33063, "塗りつぶし：背景色ベタ"},
        {33064, "塗りつぶし：描画色タイル"},
        {33065, "塗りつぶし：背景色タイル"},
        {33079, "塗りつぶし：パスの内側"},
        {33080, "塗りつぶし：ブラシの内側"},
        {33081, "塗りつぶし：ブラシの中間"},
        {33082, "塗りつぶし：ブラシの外側"},
        {33083, "塗りつぶし：内側をマスク"},
        {33084, "塗りつぶし：外側をマスク"},
        {33236, "塗りつぶし：描画色を適用"},
        {33239, "塗りつぶし：背景色を適用"},
        {33237, "塗りつぶし：描画色に設定"},
        {33241, "塗りつぶし：背景色に設定"},
        {33205, "塗りつぶし：全領域を塗る"},
        {33034, "パスを開く"},
        {33036, "パスを閉じる"},
        {33030, "パスを分割"},
        {33038, "パスを接続"},
        {33032, "方向を逆転"},
        {33107, "入れ替え：一番上に移動"},
        {33108, "入れ替え：上に移動"},
        {33109, "入れ替え：下に移動"},
        {33110, "入れ替え：一番下に移動"},
        {33209, "選択パスでレイヤーを作成"},
        {33207, "交差するパスを選択"},
        {33095, "選択パスを隠す"},
        {33142, "選択パス以外を隠す"},
        {33097, "隠しているパスを表示"},
        {33211, "選択を解除"},
        {33224, "描画レイヤーを追加"},
        {33230, "テキストレイヤーを追加"},
    };
    *count = static_cast<int32_t>(sizeof(kCommands) / sizeof(kCommands[0]));
    return kCommands;
}

inline PathCommandRoute RoutePathCommand(int32_t id, int32_t mode, bool pathLayer)
{
    typedef PathCommandOperation Op;
    auto in = [id](int32_t first, int32_t last) { return id >= first && id <= last; };
    PathCommandRoute fallback = {Op::kNone, false};
    if (pathLayer && id == 33224) fallback.operation = Op::kAddDrawSubLayer;
    if (pathLayer && id == 33230) fallback.operation = Op::kAddTextSubLayer;
    if (mode < 0 || mode > 3) {
        if (mode < 0 && in(33107, 33110)) return {Op::kMoveSubLayer, false};
        return fallback;
    }
    if (mode == 3) {
        if (id == 33095 || id == 33142) return {Op::kHide, true};
        if (id == 33097) return {Op::kShowHidden, false};
        if (id == 33211) return {Op::kDeselect, true};
        return fallback;
    }
    const bool selection = mode == 2;
    Op op = Op::kNone;
    if (id == 33040) op = Op::kInsertPoint;
    else if (id == 33112 || id == 33250) op = Op::kInsertIntersections;
    else if (id == 33028) op = Op::kDeletePoint;
    else if (id == 33127) op = Op::kApplyBrush;
    else if (id == 33132) op = Op::kGetBrush;
    else if (in(33137, 33140)) op = Op::kScaleWidth;
    else if (id == 33128 || id == 33129) op = Op::kApplyColor;
    else if (id == 33130 || id == 33131) op = Op::kPickColor;
    else if (in(33183, 33203)) op = Op::kSetPressure;
    else if (in(33046, 33048)) op = Op::kSetHandleType;
    else if (id == 33055 || id == 33056) op = Op::kSetSegmentType;
    else if (id == 33087 || id == 33243) op = Op::kShowSegment;
    else if (id == 33088 || id == 33245) op = Op::kShowWholePath;
    else if (in(33061, 33065)) op = Op::kChangeFillType;
    else if (in(33079, 33084)) op = Op::kChangeFillArea;
    else if (id == 33236 || id == 33239) op = Op::kApplyFillColor;
    else if (id == 33237 || id == 33241) op = Op::kGetFillColor;
    else if (id == 33205) op = Op::kFillAllRegions;
    else if (id == 33034) op = Op::kOpen;
    else if (id == 33036) op = Op::kClose;
    else if (id == 33030) op = Op::kSplit;
    else if (id == 33038 && selection) op = Op::kJoin;
    else if (id == 33032) op = Op::kReverse;
    else if (in(33107, 33110)) op = Op::kMoveSubLayer;
    else if (id == 33209) op = Op::kMakeLayer;
    else if (id == 33207) op = Op::kSelectCrossing;
    else if (id == 33095 || id == 33142) op = Op::kHide;
    else if (id == 33097) return {Op::kShowHidden, false};
    else if (id == 33211) op = Op::kDeselect;
    if (op == Op::kNone) return fallback;
    // Filling all regions is one operation over every path in each mode.
    return {op, selection && op != Op::kFillAllRegions};
}

#ifndef _WIN32
// The native build (the tables' tests) has no document window.
inline int32_t PathCommandProcess::Execute(DocumentWindow* /*document*/)
{
    return kCommandDone;
}
#endif

inline void PathCommandProcess::GetName(TQString& name)
{
    int32_t count = 0;
    const CommandNameEntry* commands = GetCommands(&count);
    name = LookupCommandName(commands, count, commandId);
}
