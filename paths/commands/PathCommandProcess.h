// The Path menu's commands (77 ids, category パス), one object per id in the
// main window's command table.
//
// Incomplete: this is the least form that keeps the command table in its
// order: the ids (in table order), names and category are the family's
// own; Execute refuses (-1) until the path commands come.
#pragma once

#include <stdint.h>

#include <new>

#include "app/CommandProcess.h"

class PathCommandProcess : public CommandProcess {
public:
    explicit PathCommandProcess(int32_t id) : CommandProcess(id) {}

    CommandProcess* Clone() override { return new (std::nothrow) PathCommandProcess(*this); }
    void GetName(TQString& name) override;
    int32_t GetCategory() override { return kCategoryPath; }
    int32_t Execute(DocumentWindow* /*document*/) override { return kCommandDone; }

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

inline void PathCommandProcess::GetName(TQString& name)
{
    int32_t count = 0;
    const CommandNameEntry* commands = GetCommands(&count);
    name = LookupCommandName(commands, count, commandId);
}
