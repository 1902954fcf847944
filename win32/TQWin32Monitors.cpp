// Monitor fitting.
#include "win32/TQWin32Monitors.h"

#include <algorithm>

namespace {

const int32_t kMaxMonitors = 16;

struct MonitorCache {
    RECT monitors[kMaxMonitors];
    int32_t count = -1;     // -1 before the first use
    RECT bounds = {0, 0, 0, 0};
};

MonitorCache monitorCache;

BOOL CALLBACK CacheMonitor(HMONITOR, HDC, LPRECT area, LPARAM context)
{
    MonitorCache* cache = reinterpret_cast<MonitorCache*>(context);
    if (cache->count >= kMaxMonitors) return FALSE;
    cache->monitors[cache->count++] = *area;
    cache->bounds.left = std::min(cache->bounds.left, area->left);
    cache->bounds.top = std::min(cache->bounds.top, area->top);
    cache->bounds.right = std::max(cache->bounds.right, area->right);
    cache->bounds.bottom = std::max(cache->bounds.bottom, area->bottom);
    return TRUE;
}

// One axis: [low, high) onto [monitorLow, monitorHigh) around centre.
void FitSpan(LONG* low, LONG* high, LONG monitorLow, LONG monitorHigh, int32_t centre)
{
    const int32_t length = *high - *low;
    if (length < monitorHigh - monitorLow) {
        if (*low < monitorLow) {
            *high += monitorLow - *low;
            *low = monitorLow;
        }
        if (*high >= monitorHigh) {
            *low -= *high - monitorHigh;
            *high = monitorHigh;
        }
    } else {
        *low = centre - length / 2;
        *high = *low + length;
    }
}

} // namespace

void FitRectToMonitors(RECT* rect, const RECT* monitors, int32_t count, const RECT& bounds)
{
    if (!rect || !monitors || count <= 0) return;
    const int32_t cx = std::min<int32_t>(std::max<int32_t>((rect->left + rect->right) / 2, bounds.left), bounds.right);
    const int32_t cy = (rect->top + rect->bottom) / 2;
    int32_t found = -1;
    for (int32_t i = 0; i < count; ++i) {
        const RECT& m = monitors[i];
        if (cx >= m.left && cx <= m.right && cy >= m.top && cy <= m.bottom) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        for (int32_t i = 0; i < count; ++i) {
            if (cx >= monitors[i].left && cx <= monitors[i].right) found = i;
        }
    }
    if (found < 0) return;
    const RECT& monitor = monitors[found];
    FitSpan(&rect->left, &rect->right, monitor.left, monitor.right, cx);
    FitSpan(&rect->top, &rect->bottom, monitor.top, monitor.bottom, cy);
}

void KeepRectOnMonitors(RECT* rect)
{
    if (monitorCache.count < 0) {
        monitorCache.count = 0;
        EnumDisplayMonitors(nullptr, nullptr, CacheMonitor, reinterpret_cast<LPARAM>(&monitorCache));
    }
    FitRectToMonitors(rect, monitorCache.monitors, monitorCache.count, monitorCache.bounds);
}

namespace {

void FitSpanInside(LONG* low, LONG* high, LONG areaLow, LONG areaHigh)
{
    const LONG length = *high - *low;
    if (length <= areaHigh - areaLow) {
        if (*high > areaHigh) {
            *low -= *high - areaHigh;
            *high = areaHigh;
        }
        if (*low < areaLow) {
            *high += areaLow - *low;
            *low = areaLow;
        }
    } else {
        *low = areaLow;
        *high = areaLow + length;
    }
}

} // namespace

void FitRectToArea(RECT* rect, const RECT& area)
{
    if (!rect || area.right <= area.left || area.bottom <= area.top) return;
    FitSpanInside(&rect->left, &rect->right, area.left, area.right);
    FitSpanInside(&rect->top, &rect->bottom, area.top, area.bottom);
}

bool GetWorkAreaNear(const RECT& rect, RECT* workArea)
{
    if (!workArea) return false;
    HMONITOR monitor = MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return false;
    *workArea = info.rcWork;
    return true;
}
