// The Edit menu's command families: names and clones (see EditProcess.h).
#include "app/processes/EditProcess.h"

#include <new>

namespace {

const CommandNameEntry kEditNames[] = {
    {32830, "元に戻す"}, {32831, "やり直す"}, {33019, "描き直す"}, {32832, "切り取り"},
    {32833, "コピー"},   {32834, "貼り付け"}, {32881, "消去"},     {33089, "グリッドの設定"},
};

} // namespace

CommandProcess* EditProcess::Clone()
{
    return new (std::nothrow) EditProcess(*this);
}

void EditProcess::GetName(TQString& name)
{
    name = LookupCommandName(kEditNames, commandId);
}

bool FillEditProcess::BatchDispose()
{
    batchPrepared = false;
    return true;
}

bool SetCanvasColorEditProcess::BatchDispose()
{
    batchPrepared = false;
    return true;
}

#ifndef _WIN32
// The native build (the tables' tests) has no document window and no
// dialogs: the commands refuse there.
int32_t EditProcess::Execute(DocumentWindow* /*document*/)
{
    return kCommandDone;
}
int32_t FillEditProcess::Execute(DocumentWindow* /*document*/)
{
    return kCommandDone;
}
int32_t SetCanvasColorEditProcess::Execute(DocumentWindow* /*document*/)
{
    return kCommandDone;
}
int32_t FillEditProcess::BatchPrepare(TQWin32Window* /*owner*/)
{
    return -1;
}
int32_t SetCanvasColorEditProcess::BatchPrepare(TQWin32Window* /*owner*/)
{
    return -1;
}
#endif

CommandProcess* FillEditProcess::Clone()
{
    return new (std::nothrow) FillEditProcess(*this);
}

void FillEditProcess::GetName(TQString& name)
{
    name = commandId == 32882 ? TQString("塗りつぶし") : TQString();
}

CommandProcess* SetCanvasColorEditProcess::Clone()
{
    return new (std::nothrow) SetCanvasColorEditProcess(*this);
}

void SetCanvasColorEditProcess::GetName(TQString& name)
{
    name = commandId == 33090 ? TQString("キャンバス色の設定") : TQString();
}
