// The Layer menu commands' names, clones and the shell seam (see
// LayerCommandProcess.h).
#include "app/processes/LayerCommandProcess.h"

#include <new>

namespace {

const CommandNameEntry kLayerCommandNames[] = {
    {32836, "描画レイヤーを追加"},
    {32895, "テキストレイヤーを追加"},
    {33023, "パスレイヤーを追加"},
    {32840, "選択レイヤーを複製"},
    {32775, "選択レイヤーを削除"},
    {32772, "レイヤー名を変更"},
    {32846, "レイヤーを入れ替え：一番上に移動"},
    {32847, "レイヤーを入れ替え：上に移動"},
    {32848, "レイヤーを入れ替え：下に移動"},
    {32849, "レイヤーを入れ替え：一番下に移動"},
    {32858, "選択レイヤーを表示／非表示"},
    {32864, "選択レイヤー以外を表示／非表示"},
    {32855, "下のレイヤーと結合"},
    {33002, "同じグループのレイヤーと結合"},
    {32866, "表示されているレイヤーを結合"},
    {32867, "全てのレイヤーを結合"},
    {32872, "レイヤーにファイルを読み込む"},
    {32889, "レイヤーをファイルに保存"},
    {32892, "レイヤーをクリップボードに保存"},
    {32893, "レイヤーの画像をクリップボードに保存"},
};

} // namespace

CommandProcess* LayerCommandProcess::Clone()
{
    return new (std::nothrow) LayerCommandProcess(*this);
}

void LayerCommandProcess::GetName(TQString& name)
{
    name = LookupCommandName(kLayerCommandNames, commandId);
}

LayerCommandShell::~LayerCommandShell() {}

namespace {

LayerCommandShell* testShell = nullptr;

} // namespace

LayerCommandShell* GetProgramLayerCommandShell();

LayerCommandShell* GetLayerCommandShell()
{
    return testShell ? testShell : GetProgramLayerCommandShell();
}

void SetLayerCommandShell(LayerCommandShell* shell)
{
    testShell = shell;
}

#ifndef _WIN32
// The native build (the tables' tests) has no document window and no main
// window: the commands refuse there.
LayerCommandShell* GetProgramLayerCommandShell()
{
    return nullptr;
}

int32_t LayerCommandProcess::Execute(DocumentWindow* /*document*/)
{
    return kCommandDone;
}
#endif
