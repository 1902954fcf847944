// The tool, view, window and filter-command families (HelpProcess, which
// opens pages through the shell, and ToolProcess::Execute, which reaches the
// tool windows, are in FileProcessWin32.cpp; ToolProcessNative.cpp has
// the native build's Execute).
#include "app/processes/ToolProcess.h"

#include <new>

namespace {

const CommandNameEntry kToolNames[] = {
    {126, "描画色・背景色の入れ替え"},
    {127, "ブラシと消しゴムの入れ替え"},
    {128, "ブラシ・消しゴム同士の入れ替え"},
    {147, "カレントレイヤーを一番上に移動"},
    {148, "カレントレイヤーを上に移動"},
    {149, "カレントレイヤーを下に移動"},
    {150, "カレントレイヤーを一番下に移動"},
    {151, "サブレイヤーを表示／非表示"},
    {152, "カレントパスだけ表示の切り替え"},
    {153, "カレントサブレイヤーを一番上に移動"},
    {154, "カレントサブレイヤーを上に移動"},
    {155, "カレントサブレイヤーを下に移動"},
    {156, "カレントサブレイヤーを一番下に移動"},
};

// Tools 0..19 of the mode tool bar; commands 500 + tool are named
// mode name + "モード".
const char* const kModeNames[20] = {
    "自由線", "直線", "四角形", "四角形塗りつぶし", "多角形", "多角形塗りつぶし", "楕円",
    "楕円塗りつぶし", "ぼかし", "指先", "覆い焼き", "焼き込み", "塗りつぶし", "グラデーション",
    "テキスト", "矩形選択", "自由線選択", "同一色選択", "矩形変形", "自由変形",
};

const CommandNameEntry kViewNames[] = {
    {32920, "編集モード"},     {32921, "ブラシ設定"},       {32922, "カラー"},
    {32923, "パレット"},       {32924, "ブラシリスト"},     {32925, "テクスチャリスト"},
    {32926, "レイヤー"},       {32927, "プレビュー"},       {32909, "ツールの表示／非表示"},
    {32934, "ズームイン"},     {32935, "ズームアウト"},     {32929, "グリッド"},
    {33222, "パス"},
};

const CommandNameEntry kWindowNames[] = {
    {33253, "前のウィンドウ"}, {33254, "次のウィンドウ"}, {32783, "重ねて表示"},
    {32784, "並べて表示"},     {32785, "アイコンを整列"}, {32780, "全て閉じる"},
};

const CommandNameEntry kFilterCommandNames[] = {
    {32942, "フィルタの再実行"},
    {33016, "フィルタの再使用"},
};

} // namespace

CommandProcess* ToolProcess::Clone()
{
    return new (std::nothrow) ToolProcess(*this);
}

void ToolProcess::GetName(TQString& name)
{
    if (commandId >= 500 && commandId < 520) {
        name = TQString::ConcatText(TQString(kModeNames[commandId - 500]), "モード");
        return;
    }
    name = LookupCommandName(kToolNames, commandId);
}

CommandProcess* ViewProcess::Clone()
{
    return new (std::nothrow) ViewProcess(*this);
}

void ViewProcess::GetName(TQString& name)
{
    name = LookupCommandName(kViewNames, commandId);
}


CommandProcess* WindowProcess::Clone()
{
    return new (std::nothrow) WindowProcess(*this);
}

void WindowProcess::GetName(TQString& name)
{
    name = LookupCommandName(kWindowNames, commandId);
}

int32_t WindowProcess::Execute(DocumentWindow* /*document*/)
{
    return kCommandNotHandled;
}

CommandProcess* FilterCommandProcess::Clone()
{
    return new (std::nothrow) FilterCommandProcess(*this);
}

void FilterCommandProcess::GetName(TQString& name)
{
    name = LookupCommandName(kFilterCommandNames, commandId);
}

#ifndef _WIN32
// The native build (the tables' tests) has no windows: the commands refuse
// there.
int32_t ViewProcess::Execute(DocumentWindow* /*document*/)
{
    return kCommandDone;
}
int32_t FilterCommandProcess::Execute(DocumentWindow* /*document*/)
{
    return kCommandDone;
}
#endif
