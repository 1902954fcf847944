// The pool's thread primitive off Windows (ParallelParts.h): a detached
// std::thread.
#include "core/ParallelParts.h"

#include <system_error>
#include <thread>

bool StartPartThread(void (*run)())
{
    try {
        std::thread(run).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}
