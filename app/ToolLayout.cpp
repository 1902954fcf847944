// The tool windows' default places fitted to their real sizes (see
// ToolLayout.h).
#include "app/ToolLayout.h"

namespace {

// Size of every fixed array below. FitToolLayout cuts its count to this, so entries past the
// sixteenth get no place written.
const int32_t kMaxEntries = 16;

int32_t Max(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

int32_t Min(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

// The column's entries, top to bottom by slot.
struct Column {
    // Indices into the caller's entries, not copies. They arrive ordered by slot left and are
    // sorted again by slot top before stacking.
    int32_t members[kMaxEntries];
    int32_t count;
    int32_t slotLeft;
    int32_t slotRight;
    int32_t shift;  // added to every member's slot left
};

// Insertion sort of the indices; the entries themselves stay put. The strict comparison keeps
// entries with equal keys in their earlier order, so the layout is repeatable.
void SortBy(int32_t* order, int32_t count, const ToolLayoutEntry* entries, bool byTop)
{
    for (int32_t i = 1; i < count; ++i) {
        const int32_t moving = order[i];
        const int32_t key = byTop ? entries[moving].slot.top : entries[moving].slot.left;
        int32_t k = i;
        while (k > 0 && (byTop ? entries[order[k - 1]].slot.top : entries[order[k - 1]].slot.left) > key) {
            order[k] = order[k - 1];
            --k;
        }
        order[k] = moving;
    }
}

// Stacks one column from its first slot's top; tops[] gets the members'
// tops (in column order), heights[] their heights.
void StackColumn(const Column& column, const ToolLayoutEntry* entries, const ToolLayoutRect& work, int32_t* tops,
                 int32_t* heights)
{
    const int32_t n = column.count;
    if (n <= 0) return;
    // gaps[k] is the space between slot k-1 and slot k, with overlapping slots counting as 0;
    // gaps[0] stays 0.
    int32_t gaps[kMaxEntries] = {};
    for (int32_t k = 0; k < n; ++k) {
        const ToolLayoutEntry& e = entries[column.members[k]];
        heights[k] = e.height;
        if (k > 0) gaps[k] = Max(0, e.slot.top - entries[column.members[k - 1]].slot.bottom);
    }
    // Each window at its slot's top, or pushed down by the one above.
    tops[0] = entries[column.members[0]].slot.top;
    for (int32_t k = 1; k < n; ++k) {
        // Slots 0..100 and 110..200 with a first window 130 high: the gap is 10, so the second top
        // is the larger of 110 and 0 + 130 + 10, that is 140.
        tops[k] = Max(entries[column.members[k]].slot.top, tops[k - 1] + heights[k - 1] + gaps[k]);
    }
    int32_t over = tops[n - 1] + heights[n - 1] - work.bottom;
    if (over <= 0) return;

    // Packed from here on: the slack between windows and their slots goes
    // first, then the widest gaps shrink one pixel at a time.
    int32_t packed = heights[0];
    for (int32_t k = 1; k < n; ++k) packed += gaps[k] + heights[k];
    // Measured again because packing may already have won enough room; then both loops are skipped
    // and only the final pass over the tops applies.
    over = tops[0] + packed - work.bottom;
    while (over > 0) {
        int32_t widest = -1;
        for (int32_t k = 1; k < n; ++k) {
            // Searching anew for each pixel levels the gaps: 20 and 12 with 10 pixels to win end
            // as 11 and 11, if the least gap allows it. Gaps already at or under the least one are
            // left alone.
            if (gaps[k] > kToolLayoutLeastGap && (widest < 0 || gaps[k] > gaps[widest])) widest = k;
        }
        if (widest < 0) break;
        --gaps[widest];
        --over;
    }
    // Then the windows that may be sized, the one with the most to give first.
    while (over > 0) {
        int32_t giver = -1;
        for (int32_t k = 0; k < n; ++k) {
            // A window whose height is at or below its least height has nothing to spare and is
            // never shrunk. The rest give pixel by pixel, which evens out what they have left.
            const int32_t spare = heights[k] - entries[column.members[k]].leastHeight;
            if (spare > 0 && (giver < 0 || spare > heights[giver] - entries[column.members[giver]].leastHeight)) {
                giver = k;
            }
        }
        if (giver < 0) break;
        --heights[giver];
        --over;
    }
    // Last the whole column moves up, not past the work area's top.
    if (over > 0) tops[0] -= Min(over, Max(0, tops[0] - work.top));
    // The tops from the first pass still contain slack, so they are rebuilt from the first top
    // with the final heights and gaps.
    for (int32_t k = 1; k < n; ++k) tops[k] = tops[k - 1] + heights[k - 1] + gaps[k];
}

} // namespace

// Edges that only touch do not meet: a right edge of 100 beside a left edge of 100 is free. The
// column stacking and the placing next to a tool rely on this.
bool ToolLayoutRectsMeet(const ToolLayoutRect& a, const ToolLayoutRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Works across first, then down: entries are grouped into columns, the columns are shifted to make
// room for real widths, and each column is stacked on its own. Entries that are not fitted keep
// their slot as their place and take no part, so fitted windows may cover them.
void FitToolLayout(const ToolLayoutEntry* entries, int32_t count, const ToolLayoutRect& work,
                   ToolLayoutRect* places)
{
    if (!entries || !places || count <= 0) return;
    if (count > kMaxEntries) count = kMaxEntries;
    int32_t order[kMaxEntries];
    int32_t fitted = 0;
    for (int32_t i = 0; i < count; ++i) {
        places[i] = entries[i].slot;
        if (entries[i].fitted) order[fitted++] = i;
    }
    if (fitted == 0) return;

    // Columns: slots that share an x range, left to right.
    SortBy(order, fitted, entries, false);
    Column columns[kMaxEntries];
    int32_t columnCount = 0;
    for (int32_t k = 0; k < fitted; ++k) {
        const ToolLayoutEntry& e = entries[order[k]];
        // Needs the order by left edge, since only the latest column is compared. Overlap chains:
        // slots 0..100, 90..200 and 150..250 form one column although the first and third share
        // nothing, while a slot starting exactly at the column's right edge opens a new one.
        if (columnCount == 0 || e.slot.left >= columns[columnCount - 1].slotRight) {
            Column& added = columns[columnCount++];
            added.count = 0;
            added.slotLeft = e.slot.left;
            added.slotRight = e.slot.right;
            added.shift = 0;
        }
        Column& column = columns[columnCount - 1];
        column.members[column.count++] = order[k];
        column.slotRight = Max(column.slotRight, e.slot.right);
    }

    // Across: each column right of the real width of the one before it.
    int32_t rightmost = 0;
    int32_t leftmost = 0;
    for (int32_t c = 0; c < columnCount; ++c) {
        Column& column = columns[c];
        if (c > 0) {
            const Column& before = columns[c - 1];
            int32_t beforeRight = before.slotLeft + before.shift;
            for (int32_t k = 0; k < before.count; ++k) {
                const ToolLayoutEntry& e = entries[before.members[k]];
                beforeRight = Max(beforeRight, e.slot.left + before.shift + e.width);
            }
            const int32_t gap = Max(0, column.slotLeft - before.slotRight);
            // Columns are only moved right here, and never less than the one before. Slots 0..100
            // and 110..200 with a first window 130 wide: the gap is 10, the shift 130 + 10 - 110 =
            // 30, and the second column starts at 140.
            column.shift = Max(before.shift, beforeRight + gap - column.slotLeft);
        }
        for (int32_t k = 0; k < column.count; ++k) {
            const ToolLayoutEntry& e = entries[column.members[k]];
            const int32_t left = e.slot.left + column.shift;
            rightmost = (c == 0 && k == 0) ? left + e.width : Max(rightmost, left + e.width);
            leftmost = (c == 0 && k == 0) ? left : Min(leftmost, left);
        }
    }
    if (rightmost > work.right) {
        // All columns go back by the same amount, so their spacing holds. The leftmost window
        // stops at the work area's left edge; if the whole is wider than the work area, the rest
        // stays beyond the right edge.
        const int32_t back = Min(rightmost - work.right, Max(0, leftmost - work.left));
        for (int32_t c = 0; c < columnCount; ++c) columns[c].shift -= back;
    }

    // Down each column.
    for (int32_t c = 0; c < columnCount; ++c) {
        Column& column = columns[c];
        // StackColumn takes each gap from the member before it, so the order by top must be in
        // place first. The pass across did not depend on member order.
        SortBy(column.members, column.count, entries, true);
        int32_t tops[kMaxEntries];
        int32_t heights[kMaxEntries];
        StackColumn(column, entries, work, tops, heights);
        for (int32_t k = 0; k < column.count; ++k) {
            const int32_t i = column.members[k];
            const int32_t left = entries[i].slot.left + column.shift;
            places[i] = ToolLayoutRect{left, tops[k], left + entries[i].width, tops[k] + heights[k]};
        }
    }
}

// ---- a tool window that opens later ------------------------------------------

namespace {

bool InsideWork(const ToolLayoutRect& r, const ToolLayoutRect& work)
{
    return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
}

// Empty or inverted rectangles fail this, and the placing code below treats them as if they were
// not there.
bool HasArea(const ToolLayoutRect& r)
{
    return r.right > r.left && r.bottom > r.top;
}

// Moves r down, gap pixels below every rectangle it meets, until it meets
// none; count + 1 passes settle it (each moves it below one more).
void PushDown(ToolLayoutRect& r, const ToolLayoutRect* rects, int32_t count, int32_t gap)
{
    const int32_t height = r.bottom - r.top;
    // With a gap of 0 or more, every move ends below all rectangles just met, so none of them is
    // met twice. A rectangle nearer than the gap but not overlapping causes no move.
    for (int32_t pass = 0; rects && pass <= count; ++pass) {
        int32_t lowest = r.top;
        bool meets = false;
        for (int32_t k = 0; k < count; ++k) {
            if (!HasArea(rects[k]) || !ToolLayoutRectsMeet(r, rects[k])) continue;
            meets = true;
            if (rects[k].bottom + gap > lowest) lowest = rects[k].bottom + gap;
        }
        if (!meets) break;
        r.top = lowest;
        r.bottom = lowest + height;
    }
}

bool MeetsNone(const ToolLayoutRect& r, const ToolLayoutRect* rects, int32_t count)
{
    for (int32_t k = 0; rects && k < count; ++k) {
        if (HasArea(rects[k]) && ToolLayoutRectsMeet(r, rects[k])) return false;
    }
    return true;
}

} // namespace

// Tries places in order: the work area's top right corner when there are no tools, under one of
// the tools, left of all of them, and last a spot clamped to the work area. That last one may
// cover tools or avoided rectangles, so the result is not guaranteed to be free.
ToolLayoutRect PlaceBesideToolWindows(const ToolLayoutRect* tools, int32_t count, const ToolLayoutRect* avoid,
                                      int32_t avoidCount, int32_t width, int32_t height, const ToolLayoutRect& work,
                                      int32_t gap)
{
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    // PushDown needs a gap that is not negative, or a move could leave the rectangle still
    // overlapping.
    if (gap < 0) gap = 0;
    if (!tools) count = 0;
    if (!avoid) avoidCount = 0;
    bool any = false;
    ToolLayoutRect all = {0, 0, 0, 0};
    for (int32_t i = 0; i < count; ++i) {
        const ToolLayoutRect& t = tools[i];
        if (!HasArea(t)) continue;
        if (!any) {
            all = t;
            any = true;
            continue;
        }
        all.left = t.left < all.left ? t.left : all.left;
        all.top = t.top < all.top ? t.top : all.top;
        all.right = t.right > all.right ? t.right : all.right;
        all.bottom = t.bottom > all.bottom ? t.bottom : all.bottom;
    }
    if (!any) {
        // Aligned to the right edge, but a width larger than the work area starts at its left edge
        // and runs over on the right.
        const int32_t left = work.right - width > work.left ? work.right - width : work.left;
        return ToolLayoutRect{left, work.top, left + width, work.top + height};
    }

    bool found = false;
    ToolLayoutRect best = {0, 0, 0, 0};
    for (int32_t i = 0; i < count; ++i) {
        const ToolLayoutRect& t = tools[i];
        if (!HasArea(t)) continue;
        // One candidate per tool, sharing its left edge. If another tool is already there,
        // PushDown carries it on below that one.
        ToolLayoutRect r = {t.left, t.bottom + gap, t.left + width, t.bottom + gap + height};
        PushDown(r, tools, count, gap);
        // Only tools push a candidate down; touching an avoided rectangle rules it out altogether.
        if (!InsideWork(r, work) || !MeetsNone(r, tools, count) || !MeetsNone(r, avoid, avoidCount)) continue;
        // The highest candidate wins, and among equally high ones the one furthest right. On a
        // full tie the earlier tool's candidate stays.
        if (!found || r.top < best.top || (r.top == best.top && r.left > best.left)) best = r;
        found = true;
    }
    if (found) return best;

    ToolLayoutRect r = {all.left - gap - width, all.top, all.left - gap, all.top + height};
    // Pulling it back to the work area's edge can put it over the tools, which is why the tools
    // are checked again below.
    if (r.left < work.left) {
        r.left = work.left;
        r.right = work.left + width;
    }
    // The push works on a copy, since the last resort starts from the unpushed rectangle.
    ToolLayoutRect below = r;
    PushDown(below, avoid, avoidCount, gap);
    if (InsideWork(below, work) && MeetsNone(below, tools, count)) return below;
    if (r.bottom > work.bottom) {
        // A height larger than the work area keeps the top edge visible and runs over at the
        // bottom.
        r.top = work.bottom - height > work.top ? work.bottom - height : work.top;
        r.bottom = r.top + height;
    }
    if (r.top < work.top) {
        r.top = work.top;
        r.bottom = work.top + height;
    }
    return r;
}

// ---- documents beside the tool windows ---------------------------------------

ToolLayoutRect FreeDocumentArea(const ToolLayoutRect& client, const ToolLayoutRect* tools, int32_t count,
                                int32_t leastWidth)
{
    ToolLayoutRect area = client;
    // Summed in 64 bits so that large coordinates cannot overflow.
    const int64_t middle = (static_cast<int64_t>(client.left) + client.right) / 2;
    for (int32_t i = 0; tools && i < count; ++i) {
        const ToolLayoutRect& t = tools[i];
        if (t.right <= t.left || t.bottom <= t.top || !ToolLayoutRectsMeet(t, client)) continue;
        const int64_t centre = (static_cast<int64_t>(t.left) + t.right) / 2;
        // A tool trims the side its centre lies on, over the full height. In a client 0..1000,
        // tools at 0..200 and 800..1000 leave 200..800; a tool centred exactly on the middle trims
        // the right.
        if (centre >= middle) {
            if (t.left < area.right) area.right = t.left;
        } else if (t.right > area.left) {
            area.left = t.right;
        }
    }
    // Also catches edges that have crossed, where the width is negative. The documents then get
    // the whole client area and may lie under the tools.
    if (static_cast<int64_t>(area.right) - area.left < leastWidth) return client;
    return area;
}

void CascadeDocumentRects(const ToolLayoutRect& area, int32_t count, int32_t step, ToolLayoutRect* places)
{
    if (!places || count <= 0) return;
    const int32_t width = area.right - area.left;
    const int32_t height = area.bottom - area.top;
    // The step divides below, so zero must not get through.
    if (step < 1) step = 1;
    // The most windows one cascade holds before a window would be less
    // than half the area.
    int32_t perCascade = 1 + (width < height ? width : height) / 2 / step;
    // An area with a negative side could bring the number below 1, and it is used as a divisor in
    // the loop.
    if (perCascade < 1) perCascade = 1;
    // All windows share one size, chosen so that the last step ends exactly at the area's right
    // and bottom. For 20 windows in 800 x 600 with step 20, a cascade holds 1 + 300 / 20 = 16, so
    // each window is 500 x 300 and the seventeenth starts again at the corner.
    const int32_t steps = (count < perCascade ? count : perCascade) - 1;
    const int32_t w = width - steps * step;
    const int32_t h = height - steps * step;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t k = i % perCascade;
        places[i] = ToolLayoutRect{area.left + k * step, area.top + k * step, area.left + k * step + w,
                                   area.top + k * step + h};
    }
}

void TileDocumentRects(const ToolLayoutRect& area, int32_t count, ToolLayoutRect* places)
{
    if (!places || count <= 0) return;
    int32_t columns = 1;
    while (columns * columns < count) ++columns;
    const int32_t width = area.right - area.left;
    const int32_t height = area.bottom - area.top;
    // The first columns take one row fewer until the counts add up.
    const int32_t rowsFull = (count + columns - 1) / columns;
    // Five windows give 3 columns and 2 full rows, so 2 * 3 - 5 = 1 column is short and the
    // columns hold 1, 2 and 2 windows.
    const int32_t shortColumns = rowsFull * columns - count;
    int32_t index = 0;
    for (int32_t c = 0; c < columns && index < count; ++c) {
        const int32_t rows = c < shortColumns ? rowsFull - 1 : rowsFull;
        if (rows <= 0) continue;
        // Multiplying before dividing makes each column's right edge the next one's left, with no
        // gap or leftover: a width of 100 in 3 columns is cut at 0, 33, 66 and 100. The product is
        // 64-bit to avoid overflow.
        const int32_t left = area.left + static_cast<int32_t>(static_cast<int64_t>(width) * c / columns);
        const int32_t right = area.left + static_cast<int32_t>(static_cast<int64_t>(width) * (c + 1) / columns);
        for (int32_t r = 0; r < rows && index < count; ++r) {
            // Rows are cut the same way from this column's own row count, so a short column has
            // taller windows and still fills the height.
            const int32_t top = area.top + static_cast<int32_t>(static_cast<int64_t>(height) * r / rows);
            const int32_t bottom = area.top + static_cast<int32_t>(static_cast<int64_t>(height) * (r + 1) / rows);
            places[index++] = ToolLayoutRect{left, top, right, bottom};
        }
    }
}
