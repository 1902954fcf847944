// See TQLog.h.
#include "core/TQLog.h"

#include <stdio.h>

namespace {

TQLogObserver g_observer = nullptr;
void* g_observerContext = nullptr;

} // namespace

void SetLogObserver(TQLogObserver observer, void* context)
{
    g_observer = observer;
    g_observerContext = context;
}

void VWriteLog(const char* format, va_list args)
{
    if (!g_observer || !format) return;
    char message[1024];
    vsnprintf(message, sizeof(message), format, args);
    g_observer(message, g_observerContext);
}

void WriteLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VWriteLog(format, args);
    va_end(args);
}
