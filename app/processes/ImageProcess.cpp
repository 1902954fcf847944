// Least forms of the whole-image process family (see ImageProcess.h).
#include "app/processes/ImageProcess.h"

#include <new>

namespace {

const CommandNameEntry kRotateNames[] = {
    {32959, "回転：右に９０度"},
    {32960, "回転：左に９０度"},
    {32961, "回転：１８０度"},
    {32954, "回転：角度を指定"},
};

const CommandNameEntry kFlipNames[] = {
    {32952, "反転：水平方向"},
    {32953, "反転：垂直方向"},
};

} // namespace

int32_t ImageProcess::Execute(DocumentWindow* /*document*/)
{
    // Incomplete: whole-image processes run through the image process
    // runner, which comes with its framework.
    return kCommandDone;
}

CommandProcess* ResizeImageProcess::Clone()
{
    return new (std::nothrow) ResizeImageProcess(*this);
}

void ResizeImageProcess::GetName(TQString& name)
{
    name = commandId == 32939 ? TQString("サイズ変更") : TQString();
}

CommandProcess* ScaleImageProcess::Clone()
{
    return new (std::nothrow) ScaleImageProcess(*this);
}

void ScaleImageProcess::GetName(TQString& name)
{
    name = commandId == 32946 ? TQString("拡大・縮小") : TQString();
}

CommandProcess* RotateImageProcess::Clone()
{
    return new (std::nothrow) RotateImageProcess(*this);
}

void RotateImageProcess::GetName(TQString& name)
{
    name = LookupCommandName(kRotateNames, commandId);
}

CommandProcess* FlipImageProcess::Clone()
{
    return new (std::nothrow) FlipImageProcess(*this);
}

void FlipImageProcess::GetName(TQString& name)
{
    name = LookupCommandName(kFlipNames, commandId);
}

CommandProcess* TrimImageProcess::Clone()
{
    return new (std::nothrow) TrimImageProcess(*this);
}

void TrimImageProcess::GetName(TQString& name)
{
    name = commandId == 32944 ? TQString("切り抜き") : TQString();
}
