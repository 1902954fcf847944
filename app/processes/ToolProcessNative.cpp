// ToolProcess::Execute in the native build, which has no tool windows: the
// switches have nothing to act on (the Windows build's Execute is in
// FileProcessWin32.cpp).
#include "app/processes/ToolProcess.h"

int32_t ToolProcess::Execute(DocumentWindow* /*document*/)
{
    return kCommandDone;
}
