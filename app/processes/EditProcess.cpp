// Least forms of the Edit menu's command families (see EditProcess.h).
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

int32_t EditProcess::Execute(DocumentWindow* /*document*/)
{
    // Incomplete: the Edit commands act on the document window's history,
    // clipboard and pixels, which come with their own processes.
    return kCommandDone;
}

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
