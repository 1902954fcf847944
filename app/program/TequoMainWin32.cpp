// The program entry of tequo2_free.exe: start-up in its fixed order, the
// message loop and the shutdown (ProgramWin32.h).
#include "app/ProgramWin32.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int showCommand)
{
    return RunProgram(instance, showCommand);
}
