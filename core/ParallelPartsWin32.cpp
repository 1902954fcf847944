// The pool's thread primitive on Windows (ParallelParts.h). A worker holds
// a reference on the module its code is in (the program or a plug-in
// library) from before it starts until it exits: the host's FreeLibrary
// then leaves the library mapped while a worker runs, and the last worker
// to end unloads it on its way out (FreeLibraryAndExitThread).
#include "core/ParallelParts.h"

#include "core/TQPlatform.h"

namespace {

DWORD WINAPI PartThreadEntry(LPVOID parameter)
{
    HMODULE self = nullptr;
    // The reference taken for this thread by StartPartThread.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&PartThreadEntry), &self);
    reinterpret_cast<void (*)()>(parameter)();
    FreeLibraryAndExitThread(self, 0);
    return 0;
}

} // namespace

bool StartPartThread(void (*run)())
{
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&PartThreadEntry),
                            &self)) {
        return false;
    }
    HANDLE thread = CreateThread(nullptr, 0, PartThreadEntry, reinterpret_cast<LPVOID>(run), 0, nullptr);
    if (!thread) {
        FreeLibrary(self);
        return false;
    }
    CloseHandle(thread);
    return true;
}
