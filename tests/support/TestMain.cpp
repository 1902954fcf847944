// Entry point of every test executable. Under Windows a failed assert or a
// crash must end the process with a failure code instead of opening a dialog
// or starting a debugger, so error dialogs are switched off and an unhandled
// exception ends the process with the exception code (an access violation
// exits with 5) before any test runs.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

static LONG WINAPI ExitOnUnhandledException(EXCEPTION_POINTERS* info)
{
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    fprintf(stderr, "unhandled exception 0x%08lx at %p\n", static_cast<unsigned long>(code),
            info->ExceptionRecord->ExceptionAddress);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}
#endif

int main(int argc, char** argv)
{
#ifdef _WIN32
    _set_error_mode(_OUT_TO_STDERR);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(ExitOnUnhandledException);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
