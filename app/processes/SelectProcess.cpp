// The Select menu's commands: names and the commit rule (see SelectProcess.h).
#include "app/processes/SelectProcess.h"

#include <new>

namespace {

const CommandNameEntry kSelectNames[] = {
    {32814, "全てを選択"},
    {32818, "選択範囲を反転"},
    {32819, "選択範囲をぼかす"},
    {33012, "選択範囲を縮小"},
    {33014, "選択範囲を拡大"},
    {32817, "選択を解除"},
    {32874, "レイヤーの不透明度で選択"},
    {32877, "選択範囲をレイヤー化"},
    {33021, "選択画像をタイリング"},
    {33060, "変形領域を初期化"},
    {33058, "ピボットを初期化"},
};

} // namespace

CommandProcess* SelectProcess::Clone()
{
    return new (std::nothrow) SelectProcess(*this);
}

void SelectProcess::GetName(TQString& name)
{
    name = LookupCommandName(kSelectNames, commandId);
}

bool SelectProcess::NeedsCommit()
{
    // Resetting the transform region or its pivot works on the pending
    // transform itself, so it must not be committed first.
    return commandId != 33060 && commandId != 33058;
}

#ifndef _WIN32
// The native build (the tables' tests) has no document window: the
// commands refuse there.
int32_t SelectProcess::Execute(DocumentWindow* /*document*/)
{
    return kCommandDone;
}
#endif
