// Least forms of the per-layer process family (see LayerProcess.h).
#include "app/processes/LayerProcess.h"

#include <new>

namespace {

const CommandNameEntry kRotateNames[] = {
    {32963, "回転：右に９０度"},
    {32964, "回転：左に９０度"},
    {32965, "回転：１８０度"},
    {32966, "回転：角度を指定"},
};

const CommandNameEntry kFlipNames[] = {
    {32967, "反転：水平方向"},
    {32968, "反転：垂直方向"},
};

} // namespace

int32_t LayerProcess::Execute(DocumentWindow* /*document*/)
{
    // Incomplete: layer processes run through the layer process runner,
    // which comes with them.
    return kCommandDone;
}

CommandProcess* ScaleLayerProcess::Clone()
{
    return new (std::nothrow) ScaleLayerProcess(*this);
}

void ScaleLayerProcess::GetName(TQString& name)
{
    name = commandId == 32962 ? TQString("拡大・縮小") : TQString();
}

CommandProcess* RotateLayerProcess::Clone()
{
    return new (std::nothrow) RotateLayerProcess(*this);
}

void RotateLayerProcess::GetName(TQString& name)
{
    name = LookupCommandName(kRotateNames, commandId);
}

CommandProcess* FlipLayerProcess::Clone()
{
    return new (std::nothrow) FlipLayerProcess(*this);
}

void FlipLayerProcess::GetName(TQString& name)
{
    name = LookupCommandName(kFlipNames, commandId);
}
