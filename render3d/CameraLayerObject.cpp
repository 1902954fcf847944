// The camera layer: its list, stored body, edit table, tool-window
// operations, overlay and right-click menu (CameraLayerObject.h).
#include "render3d/CameraLayerObject.h"

#include <math.h>
#include <string.h>

#include <new>

#include "core/TQLog.h"
#include "core/TQMainHeap.h"
#include "core/io/TQFile.h"
#include "core/io/TQInflate.h"
#include "core/text/TQStringUtil.h"
#include "render3d/ExLayerDocument.h"
#include "render3d/Render3DSupport_p.h"

namespace {

const char* const kCameraNamePrefix = "カメラ";

// Overlay colours (0xAARRGGBB, written as they are) by vanishing point or
// world axis.
const uint32_t kAxisColours[3] = {0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u};
const uint32_t kProjectionLineColours[3] = {0x60000060u, 0x60600000u, 0x60006000u};
const uint32_t kNoAxisColour = 0xFF000000u;
const uint32_t kPrincipalPointColour = 0x60600D0Du;
const uint32_t kFreeHandleColour = 0xFFFF2424u;
// Sub-pixel precision of the guide lines: 7 fraction bits (1/128 pixel).
const int32_t kGuideFractionBits = 7;
// Window points are kept within this range before they become integers
// (far vanishing points lie anywhere); the drawing clips them.
const double kWindowLimit = 1.0e8;

// The refresh after an edit (the edit table's rules).
enum RefreshKind { kRefreshNone, kRefreshView, kRefreshToolWindow };

// Little-endian: the bytes 01 02 00 00 give 513. A null record reads as 0, which lets the edit
// cases fetch their fields first and test the pointer together with the ranges.
int32_t GetInt(const uint8_t* value, int32_t offset)
{
    return value ? static_cast<int32_t>(uint32_t(value[offset]) | uint32_t(value[offset + 1]) << 8 |
                                        uint32_t(value[offset + 2]) << 16 | uint32_t(value[offset + 3]) << 24)
                 : 0;
}

// Writes the form GetInt reads; the cast to unsigned keeps negative values such as the flag -1
// intact.
void PutInt(uint8_t* value, int32_t offset, int32_t v)
{
    render3d::PutUInt32(value + offset, static_cast<uint32_t>(v));
}

double GetDoubleAt(const uint8_t* value, int32_t offset)
{
    return value ? render3d::GetDouble(value + offset) : 0.0;
}

bool AllFinite(const double* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (!isfinite(values[i])) return false;
    }
    return true;
}

// Applies the free-camera flag of a value record: -1 keeps, 0 clears, 1 sets.
bool ApplyFlag(bool& target, int32_t flag)
{
    // A flag out of range is refused without touching the target. The edit cases test the range
    // beforehand, so they can ignore the result.
    if (flag < -1 || flag > 1) return false;
    if (flag >= 0) target = flag != 0;
    return true;
}

// The comparisons are negated so that NaN fails the first one and becomes -kWindowLimit;
// converting NaN or an outsized double to int32 is undefined. The limit also leaves room to add
// the window origin without overflow.
int32_t Clip32(double v)
{
    if (!(v > -kWindowLimit)) return static_cast<int32_t>(-kWindowLimit);
    if (!(v < kWindowLimit)) return static_cast<int32_t>(kWindowLimit);
    return static_cast<int32_t>(v);
}

// Where the layer's overlay draws: the frame buffer, the clip rectangle
// and the canvas-to-window mapping.
struct OverlayTarget {
    TQSurfacePixels surface;
    VMRect clip;
    // Null or the address of this object's own clip. A copy of the struct would still point at the
    // original, so it is passed by reference.
    const VMRect* clipPointer;
    int32_t zoom;
    VMPoint origin;
    ExLayerDocument* document;

    VMPoint Window(const TQVector2Dbl& p) const
    {
        // Zoom is in percent: canvas 250 at 200 percent with the origin at 10 gives 510. The
        // origin is added after the limit.
        return VMPoint(Clip32(p.x * zoom / 100.0) + origin.x, Clip32(p.y * zoom / 100.0) + origin.y);
    }
    // The window point in 1/128 pixels.
    VMPoint WindowFixed(const TQVector2Dbl& p) const
    {
        const double scale = static_cast<double>(1 << kGuideFractionBits);
        // Here the origin is added before the scaling, since it has to be turned into 1/128 pixels
        // as well: window position 10.5 becomes 1344.
        return VMPoint(Clip32((p.x * zoom / 100.0 + origin.x) * scale), Clip32((p.y * zoom / 100.0 + origin.y) * scale));
    }
    void Circle(const TQVector2Dbl& p, int32_t diameter, uint32_t colour) const
    {
        const VMPoint w = Window(p);
        SurfaceApplyCircle(surface, w.x, w.y, diameter, TQPixelEffect::SetColour(colour), clipPointer);
    }
    // The infinite line through the view.
    void InfiniteLine(const TQLine2Dbl& line, uint32_t colour) const
    {
        VMPoint ends[2];
        if (!document->ClipLineToView(ends, line.a, line.b, line.c)) return;
        SurfaceApplyLine(surface, ends[0].x, ends[0].y, ends[1].x, ends[1].y, TQPixelEffect::SetColour(colour), true,
                         clipPointer);
    }
};

bool IsBlankLine(const TQLine2Dbl& line)
{
    return fabs(line.a) < render3d::kEpsilon && fabs(line.b) < render3d::kEpsilon &&
           fabs(line.c) < render3d::kEpsilon;
}

void DrawProjectionLines(const OverlayTarget& target, const TQRenderCameraProjection& projection,
                         const uint32_t colours[3])
{
    for (int32_t i = 2; i >= 0; --i) {
        if (IsBlankLine(projection.guideLines[i])) continue;
        target.InfiniteLine(projection.guideLines[i], colours[i]);
    }
}

void FreeBlock(void* block)
{
    if (block) GetMainHeap()->Free(block);
}

// The name bytes of a value record (at most the record less its
// terminator).
TQString NameOf(const uint8_t* value)
{
    int32_t length = 0;
    while (length < kExLayerValueBytes - 1 && value[length] != 0) ++length;
    // A record without a zero byte gives kExLayerValueBytes - 1 bytes, so the loop does not run
    // past the end.
    return TQString(reinterpret_cast<const char*>(value), length, 0);
}

// The length of text cut to at most limit bytes without parting a
// double-byte character.
int32_t CutShiftJis(const char* text, int32_t length, int32_t limit)
{
    // Null gives 0, and text that already fits keeps its full length.
    if (!text || length <= limit) return text ? length : 0;
    int32_t at = 0;
    while (at < limit) {
        // The walk starts at the front because a byte in the middle cannot be told apart as a
        // first or second half. Two double-byte characters cut to 3 bytes give 2: the second one
        // would end at 4.
        const uint8_t c = static_cast<uint8_t>(text[at]);
        const int32_t step = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
        if (at + step > limit) break;
        at += step;
    }
    return at;
}

} // namespace

CameraLayerHost::~CameraLayerHost() {}

// ---------------------------------------------------------------------------
// The object and its list

CameraLayerObject::CameraLayerObject(LayerOwner* owner, ExLayerDocument* site, const char* name, ExLayerKind* kind)
    : LayerObjectEx(owner, site, name, kind), dragKind(-1), dragTarget(-1), previewShown(false), currentIndex(-1)
{
    // The list is still empty, so the first camera gets number 1. A constructor cannot report
    // failure: on an early return the list is empty and currentIndex is -1, and GetCameraSet
    // returns null.
    TQString cameraName = MakeNewCameraName();
    if (!cameraName.NullTerminate()) return;
    CameraSet* set = new (std::nothrow) CameraSet(site, cameraName.data);
    if (!set) return;
    if (cameras.InsertAt(cameras.GetCount(), set) < 0) {
        // The list did not take the set, so it has to be deleted here.
        delete set;
        return;
    }
    currentIndex = cameras.GetCount() - 1;
}

CameraLayerObject::~CameraLayerObject()
{
    cameras.Clear();
}

void CameraLayerObject::ReleaseResources()
{
    cameras.Clear();
    // Goes with the emptied list: an old index would point past its end.
    currentIndex = -1;
    DeleteWorkFile(false);
}

uint32_t CameraLayerObject::GetTag() const
{
    return kLayerTagCamera;
}

void CameraLayerObject::GetDisplayName(TQString& out) const
{
    out = TQString("【カメラ】");
}

CameraSet* CameraLayerObject::GetCameraAt(int32_t index) const
{
    // -1, the index of an empty list, is out of range like any other and gives null, so callers
    // have to test the result.
    if (index < 0 || index >= cameras.GetCount()) return nullptr;
    return cameras[index];
}

CameraSet* CameraLayerObject::GetCameraSet()
{
    return GetCameraAt(currentIndex);
}

// Selects only: no undo step is recorded and no view refreshed.
bool CameraLayerObject::SetCurrentIndex(int32_t index)
{
    if (index < 0 || index >= cameras.GetCount()) return false;
    currentIndex = index;
    return true;
}

TQString CameraLayerObject::MakeNewCameraName() const
{
    const TQString prefix(kCameraNamePrefix);
    int64_t largest = 0;
    for (int32_t i = 0; i < cameras.GetCount(); ++i) {
        if (!cameras[i]) continue;
        const int32_t number = ParseNumberAfterPrefix(cameras[i]->GetName(), prefix);
        // One more than the largest number in use, not the first gap: with numbers 1 and 3 the
        // next is 4.
        if (number > largest) largest = number;
    }
    // Stops at INT32_MAX instead of overflowing; a name made at that point can repeat an existing
    // one.
    const int64_t next = largest < INT32_MAX ? largest + 1 : INT32_MAX;
    return FormatString("%s%d", kCameraNamePrefix, static_cast<int32_t>(next));
}

CameraLayerHost* CameraLayerObject::Host() const
{
    return process ? process->GetCameraHost() : nullptr;
}

// ---------------------------------------------------------------------------
// Copies

LayerObject* CameraLayerObject::CloneResized(bool copyContent, bool a, bool b, int32_t width, int32_t height)
{
    TQString text = GetName();
    if (!text.NullTerminate()) return nullptr;
    // The constructor gives the clone a camera of its own. CopyTo replaces it when the content is
    // copied; otherwise the clone keeps it.
    CameraLayerObject* clone =
        new (std::nothrow) CameraLayerObject(owner, document, text.data ? text.data : "", process);
    if (!clone) return nullptr;
    if (!CopyTo(clone, copyContent, a, b, width, height)) {
        // CopyTo can fail halfway through the list, so the partly filled clone is dropped as a
        // whole.
        delete clone;
        return nullptr;
    }
    return clone;
}

bool CameraLayerObject::CopyTo(CameraLayerObject* target, bool copyContent, bool, bool, int32_t width,
                               int32_t height)
{
    if (!target || !CopyPropertiesTo(target)) return false;
    target->document = document;
    if (!copyContent) return true;
    // Removes the camera made by the target's constructor, which would otherwise stand before the
    // copies and shift currentIndex.
    target->cameras.Clear();
    target->currentIndex = currentIndex;
    const bool resized = !document || width != document->GetCanvasWidth() || height != document->GetCanvasHeight();
    for (int32_t i = 0; i < cameras.GetCount(); ++i) {
        if (!cameras[i]) return false;
        CameraSet* copy = new (std::nothrow) CameraSet(*cameras[i]);
        if (!copy) return false;
        if (target->cameras.InsertAt(target->cameras.GetCount(), copy) < 0) {
            delete copy;
            return false;
        }
        // Only perspective cameras are derived from their guide lines and need solving for the new
        // size; a free camera is kept as the user left it.
        if (resized && copy->mode == kCameraSetPerspective) copy->SolveCamera(width, height);
    }
    return true;
}

// ---------------------------------------------------------------------------
// The stored body

bool CameraLayerObject::ReadBody(LayerOwner*, TQInflate* stream, uint32_t tag, int32_t)
{
    if (!stream || (tag != 0 && tag != kLayerTagCamera)) return false;
    TQInflateFile view;
    if (!view.Open(stream, false)) return false;
    // The default -1 makes a failed read fall out at the test below. As index must be at least 0
    // and below count, an empty list is refused too.
    const int32_t index = view.ReadInt32(-1);
    const int32_t count = view.ReadInt32(-1);
    if (!view.GetReadStatus() || index < 0 || index >= count) return false;
    // Each set takes at least an empty-named record: a count the stream
    // cannot hold is refused before the list is sized by it.
    const int64_t remaining = stream->GetSize() - stream->GetTotalRead();
    // The product is formed in 64 bits, so a huge count cannot wrap round and pass the test.
    if (static_cast<int64_t>(count) * kMinCameraSetRecordBytes > remaining) {
        WriteLog("[CameraLayerObject::ReadBody]カメラの数がデータの大きさを超えています。\n");
        return false;
    }
    if (!cameras.SetSize(count)) return false;
    currentIndex = index;
    for (int32_t i = 0; i < count; ++i) {
        CameraSet* set = new (std::nothrow) CameraSet(document, "");
        if (!set) return false;
        // Into the list before it is read, so a set whose record turns out broken is still held by
        // the list and not only by this local pointer.
        cameras.SetAt(i, set);
        if (!set->Read(&view)) return false;
    }
    return true;
}

bool CameraLayerObject::WriteBody(TQFile* file)
{
    if (!file) return false;
    const int32_t count = cameras.GetCount();
    // Index, count, then the sets: the order ReadBody expects. An empty slot fails the write,
    // because the count promises one record per camera.
    if (!file->WriteInt32(currentIndex) || !file->WriteInt32(count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!cameras[i] || !cameras[i]->Write(file)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Notifications and point transforms

intptr_t CameraLayerObject::HandleNotification(uint32_t code, intptr_t argument, intptr_t, intptr_t, intptr_t,
                                               intptr_t, bool)
{
    // Code 0 with argument 0 asks for the current camera set. The pointer is lent, and 0 means
    // there is none; other codes are answered with 0 as well.
    if (code != 0 || argument != 0) return 0;
    return reinterpret_cast<intptr_t>(GetCameraSet());
}

namespace {

bool WalkGuidePoints(TQObjectArray<CameraSet*>& cameras, ExLayerPointCallback callback, void* context)
{
    if (!callback) return false;
    for (int32_t i = 0; i < cameras.GetCount(); ++i) {
        CameraSet* set = cameras[i];
        if (!set) continue;
        // Six lines with two ends give twelve points per camera. A line is held as x, y, x, y, so
        // end 1 starts at element 2.
        for (int32_t line = 0; line < 6; ++line) {
            for (int32_t end = 0; end < 2; ++end) {
                double* point = set->guideLines[line] + 2 * end;
                // The callback gets the addresses of the coordinates and can change them in place.
                // When it returns false the walk stops, and the points already passed keep their
                // new values.
                if (!callback(context, 0, point, point + 1)) return false;
            }
        }
    }
    return true;
}

} // namespace

bool CameraLayerObject::TransformPointsForImage(ExLayerPointCallback callback, void* context)
{
    // Moves the guide points only; the cameras fit them again once AfterTransform has solved them.
    return WalkGuidePoints(cameras, callback, context);
}

bool CameraLayerObject::TransformPointsForLayer(ExLayerPointCallback callback, void* context)
{
    return WalkGuidePoints(cameras, callback, context);
}

bool CameraLayerObject::AfterTransform()
{
    for (int32_t i = 0; i < cameras.GetCount(); ++i) {
        // The guide lines have moved, so cameras derived from them are solved again; free cameras
        // do not depend on the guides.
        if (cameras[i] && cameras[i]->mode == kCameraSetPerspective) cameras[i]->SolveCamera(0, 0);
    }
    return true;
}

// ---------------------------------------------------------------------------
// The edit table

bool CameraLayerObject::ApplyEdit(int32_t type, int32_t row, const uint8_t* value, void* block, bool replay)
{
    // Works on the list first and refreshes only on success, so the tool window and views are not
    // told of a refused edit. Nothing is recorded here: callers push the step themselves.
    if (!ApplyEditToList(type, row, value, block)) {
        WriteLog("[CameraLayerObject::ApplyEdit]編集を適用できません (種類 %d, 行 %d)\n", type, row);
        return false;
    }
    RefreshAfterEdit(type, row, value, replay);
    return true;
}

bool CameraLayerObject::ApplyEditToList(int32_t type, int32_t row, const uint8_t* value, void* block)
{
    const int32_t count = cameras.GetCount();
    switch (type) {
    case kCameraEditInsert: {
        // An insertion may also name the row just behind the last one, which appends; the other
        // types need an existing row.
        if (row < 0 || row > count || !block) return false;
        CameraSet* set = new (std::nothrow) CameraSet(document, "");
        if (!set) return false;
        // The snapshot is restored before the set enters the list, so the list does not see a
        // half-filled camera. In either failure the set is still local and is deleted.
        if (!set->RestoreSnapshot(block) || cameras.InsertAt(row, set) < 0) {
            delete set;
            return false;
        }
        currentIndex = row;
        return true;
    }
    case kCameraEditRemove:
        if (row < 0 || row >= count) return false;
        cameras.RemoveAt(row);
        // The camera that moves up into the row becomes current, or the one before it when the
        // last was removed: row 2 of 3 gives index 1. Removing the only camera gives -1.
        currentIndex = row < cameras.GetCount() ? row : row - 1;
        return true;
    case kCameraEditMove: {
        // The record holds the destination and row the present place. The moved camera stays the
        // current one.
        const int32_t target = GetInt(value, 0);
        if (row < 0 || row >= count || !value || target < 0 || target >= count) return false;
        cameras.MoveTo(target, row);
        currentIndex = target;
        return true;
    }
    default:
        break;
    }
    // The remaining types change a single set, so the row is checked once here for all of them.
    if (type < 0 || type >= kCameraEditTypeCount || row < 0 || row >= count || !cameras[row]) return false;
    return ApplyEditToSet(*cameras[row], type, value, block);
}

bool CameraLayerObject::ApplyEditToSet(CameraSet& set, int32_t type, const uint8_t* value, void* block)
{
    switch (type) {
    case kCameraEditRename:
        if (!value) return false;
        set.SetName(NameOf(value));
        return true;
    case kCameraEditRestoreSet:
        return block && set.RestoreSnapshot(block);
    case kCameraEditMode: {
        const int32_t mode = GetInt(value, 0);
        const int32_t flag = GetInt(value, 4);
        if (!value || (mode != kCameraSetPerspective && mode != kCameraSetFree) || flag < -1 || flag > 1) return false;
        // The camera first: a restore that fails leaves the set as it was.
        TQRenderCamera camera = set.camera;
        if (block && !camera.RestoreSnapshot(block)) return false;
        set.mode = mode;
        if (mode == kCameraSetPerspective) set.SolveCamera(0, 0);
        ApplyFlag(set.freeCameraEdited, flag);
        // After SolveCamera, which computes the camera from the guides and would replace a
        // restored one.
        if (block) set.camera = camera;
        return true;
    }
    case kCameraEditGridPlanes: {
        const int32_t mask = GetInt(value, 0);
        if (!value || mask < 0 || mask > 7) return false;
        set.gridPlanes = mask;
        return true;
    }
    case kCameraEditGridFollows:
        if (!value) return false;
        set.gridFollows = GetInt(value, 0) != 0;
        return true;
    case kCameraEditLineCount: {
        const int32_t axis = GetInt(value, 0);
        const int32_t lines = GetInt(value, 4);
        if (!value || axis < 0 || axis > 2 || lines < kMinGridLineCount || lines > kMaxGridLineCount) return false;
        set.gridLineCounts[axis] = lines;
        return true;
    }
    case kCameraEditInterval: {
        const double interval = GetDoubleAt(value, 0);
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused as well.
        if (!value || !(interval >= kMinGridInterval && interval <= kMaxGridInterval)) return false;
        set.gridInterval = interval;
        return true;
    }
    case kCameraEditGridOrigins: {
        const int32_t plane = GetInt(value, 0);
        const int32_t flag = GetInt(value, 4);
        if (!value || plane < -1 || plane > 2 || flag < -1 || flag > 1) return false;
        double origins[9];
        // Plane -1 carries all three origins as nine doubles from byte 8; a single plane carries
        // only its own three at the same place.
        const int32_t n = plane < 0 ? 9 : 3;
        for (int32_t k = 0; k < n; ++k) origins[k] = GetDoubleAt(value, 8 + 8 * k);
        if (!AllFinite(origins, n)) return false;
        for (int32_t p = 0; p < 3; ++p) {
            if (plane >= 0 && p != plane) continue;
            // For plane 2 alone, the values at bytes 8, 16 and 24 go to gridOrigins[2]. For all
            // planes, origin p starts at double 3 * p.
            const double* o = origins + (plane < 0 ? 3 * p : 0);
            set.gridOrigins[p] = TQVector3Dbl(o[0], o[1], o[2]);
        }
        ApplyFlag(set.gridMoved, flag);
        return true;
    }
    case kCameraEditResetGrid: {
        const int32_t plane = GetInt(value, 0);
        if (!value || plane < -1 || plane > 2 || !set.document) return false;
        set.ResetGrid(plane);
        return true;
    }
    case kCameraEditRestoreGrid:
        return block && set.RestoreGridSnapshot(block);
    case kCameraEditGuideEnds: {
        const int32_t end = GetInt(value, 0);
        const int32_t which = GetInt(value, 4);
        const int32_t second = GetInt(value, 8);
        if (!value || end < 0 || end > 11 || which < 0 || which > 1 || second < -1 || second > 1) return false;
        const double points[4] = {GetDoubleAt(value, 16), GetDoubleAt(value, 24), GetDoubleAt(value, 32),
                                  GetDoubleAt(value, 40)};
        // The second point is checked only when it is used; without it those bytes may hold
        // anything.
        if (!AllFinite(points, second >= 0 ? 4 : 2)) return false;
        // The twelve ends, two per line: end k' + e is line k' / 2, end e.
        const int32_t base = end & ~1;
        double* line = set.guideLines[base / 2];
        line[2 * which] = points[0];
        line[2 * which + 1] = points[1];
        if (second >= 0) {
            line[2 * second] = points[2];
            line[2 * second + 1] = points[3];
        }
        set.SolveCamera(0, 0);
        return true;
    }
    case kCameraEditResetGuides:
        if (!value) return false;
        set.ResetGuides(GetInt(value, 0), GetInt(value, 4) != 0);
        set.SolveCamera(0, 0);
        return true;
    case kCameraEditRestorePerspective:
        return block && set.RestorePerspectiveSnapshot(block);
    case kCameraEditOffsetAndOrigins: {
        if (!value) return false;
        double v[12];
        // Twelve doubles: 0 to 2 are the camera offset, and 3 to 5, 6 to 8 and 9 to 11 the three
        // grid origins, as MoveGridOrigin writes them.
        for (int32_t k = 0; k < 12; ++k) v[k] = GetDoubleAt(value, 8 * k);
        if (!AllFinite(v, 12)) return false;
        set.cameraOffset = TQVector3Dbl(v[0], v[1], v[2]);
        for (int32_t p = 0; p < 3; ++p) set.gridOrigins[p] = TQVector3Dbl(v[3 + 3 * p], v[4 + 3 * p], v[5 + 3 * p]);
        // A free camera is the user's own: only a perspective camera is
        // solved again from its guides.
        if (set.mode == kCameraSetPerspective) set.SolveCamera(0, 0);
        return true;
    }
    case kCameraEditRestoreCamera: {
        const int32_t flag = GetInt(value, 0);
        if (!value || !block || flag < -1 || flag > 1) return false;
        // The flag follows only after the camera was restored, so a refused block leaves both as
        // they were.
        if (!set.camera.RestoreSnapshot(block)) return false;
        ApplyFlag(set.freeCameraEdited, flag);
        return true;
    }
    default:
        return false;
    }
}

void CameraLayerObject::RefreshAfterEdit(int32_t type, int32_t row, const uint8_t* value, bool replay)
{
    CameraLayerHost* host = Host();
    RefreshKind refresh = kRefreshNone;
    switch (type) {
    case kCameraEditRename:
        // A name appears only in the tool window, so the views are not drawn again.
        if (host && host->HasToolWindow()) host->UpdateCameraName(this, row);
        return;
    case kCameraEditRestoreSet:
    case kCameraEditGridOrigins:
    case kCameraEditRestoreGrid:
    case kCameraEditGuideEnds:
    case kCameraEditResetGuides:
    case kCameraEditRestorePerspective:
    case kCameraEditOffsetAndOrigins:
    case kCameraEditRestoreCamera:
        refresh = kRefreshView;
        break;
    case kCameraEditResetGrid:
        refresh = GetInt(value, 0) < 0 ? kRefreshToolWindow : kRefreshView;
        break;
    case kCameraEditGridPlanes:
    case kCameraEditGridFollows:
    case kCameraEditLineCount:
    case kCameraEditInterval:
        // A direct change comes with replay false and needs only the view. A replayed one changes
        // the value behind the tool window, which must then be bound again to show it.
        refresh = replay ? kRefreshToolWindow : kRefreshView;
        break;
    case kCameraEditInsert:
    case kCameraEditRemove:
    case kCameraEditMove:
    case kCameraEditMode:
        refresh = kRefreshToolWindow;
        break;
    default:
        return;
    }
    if (!process) return;
    // The tool window is bound again only if it exists and this layer is the current one;
    // otherwise the edit falls through to the plain view refresh at the end.
    if (refresh == kRefreshToolWindow && document && document->IsCurrentExLayer(this) && host &&
        host->HasToolWindow()) {
        // Only these three types alter the list of cameras; a change of mode binds the layer again
        // with the list as it was.
        const bool listChanged = type == kCameraEditInsert || type == kCameraEditRemove || type == kCameraEditMove;
        host->BindLayer(this, true, listChanged);
        process->RefreshActiveDocument(0, 0);
        return;
    }
    process->RefreshActiveDocument(2, 1);
}

// ---------------------------------------------------------------------------
// Recording

bool CameraLayerObject::RecordAndApply(int32_t oldKind, const uint8_t* oldValue, void* oldBlock, int32_t newKind,
                                       const uint8_t* newValue, void* newBlock, bool replay)
{
    // The step first: a change that cannot be undone is not made.
    if (!document || document->PushExLayerHistory(this, oldKind, currentIndex, oldValue, oldBlock, newKind,
                                                  currentIndex, newValue, newBlock) != 0) {
        // Without a document no step was attempted and the blocks still belong to this call. After
        // a refused push they must not be freed here, since the step has taken them over.
        if (!document) {
            FreeBlock(oldBlock);
            FreeBlock(newBlock);
        }
        WriteLog("[CameraLayerObject::RecordAndApply]元に戻す情報を作れないため変更しません。\n");
        return false;
    }
    // The new state is applied without its block, so newKind must be a type that works from the
    // value record alone. newBlock serves only the recorded step.
    return ApplyEdit(newKind, currentIndex, newValue, nullptr, replay);
}

// Tries to fold a change into the newest undo step. 1 means the change was dealt with here, 0 that
// the caller has to record a step of its own.
int32_t CameraLayerObject::Coalesce(int32_t kind, const uint8_t* newValue, bool narrow)
{
    if (!document) return 0;
    int32_t *undoKind = nullptr, *undoRow = nullptr, *redoKind = nullptr, *redoRow = nullptr;
    uint8_t *undoValue = nullptr, *redoValue = nullptr;
    void **undoBlock = nullptr, **redoBlock = nullptr;
    if (!document->PeekExLayerHistory(this, &undoKind, &undoRow, &undoValue, &undoBlock, &redoKind, &redoRow,
                                      &redoValue, &redoBlock))
        return 0;
    // The newest step must be of the same kind on both sides and concern the current camera;
    // otherwise folding would change the history of something else.
    if (!undoKind || !redoKind || !undoValue || !redoValue || *redoKind != kind || *undoKind != kind ||
        *redoRow != currentIndex || *undoRow != currentIndex)
        return 0;
    // The value the step started from, compared with the new one.
    bool back = false;
    switch (kind) {
    case kCameraEditLineCount:
        // Line counts of different axes are separate changes, so another axis starts a new step.
        if (GetInt(redoValue, 0) != GetInt(newValue, 0)) return 0;
        back = GetInt(undoValue, 4) == GetInt(newValue, 4);
        break;
    case kCameraEditInterval:
        // Doubles are compared with a tolerance, so an interval that returns to its start by way
        // of rounding still counts as unchanged.
        back = fabs(GetDoubleAt(undoValue, 0) - GetDoubleAt(newValue, 0)) < render3d::kEpsilon;
        break;
    default:
        back = GetInt(undoValue, 0) == GetInt(newValue, 0);
        break;
    }
    if (narrow) {
        // The mode: dropped only when it returns to where the step began
        // without a camera to restore; any other change is a step of its own.
        if (back && (!undoBlock || !*undoBlock)) {
            document->RevertExLayerHistory(this);
            return 1;
        }
        return 0;
    }
    // Back at the starting value there is nothing left to undo, so the step is taken out: an
    // interval going from 10 to 20 and back to 10 leaves no step.
    if (back) {
        document->RevertExLayerHistory(this);
        return 1;
    }
    // Only the redo record changes. Line counts of 3, then 4, then 5 become one step from 3 to 5.
    // The result of ApplyEdit is not passed on, so callers compare the set's value afterwards.
    memcpy(redoValue, newValue, kExLayerValueBytes);
    ApplyEdit(kind, currentIndex, newValue, nullptr, false);
    return 1;
}

// ---------------------------------------------------------------------------
// The tool window's operations

bool CameraLayerObject::RenameCurrentCamera()
{
    CameraSet* set = GetCameraSet();
    CameraLayerHost* host = Host();
    if (!set || !host) return true;
    const TQString current = set->GetName();
    TQString entered;
    if (!host->AskName(entered, current, "名前を入力してください", 1, kCameraRenameLimit)) return true;
    const int32_t newLength = entered.data ? entered.length : 0;
    const int32_t oldLength = current.data ? current.length : 0;
    // An unchanged name makes no step. The test for zero length comes first because both data
    // pointers may be null then.
    if (newLength == oldLength && (newLength == 0 || memcmp(entered.data, current.data, size_t(newLength)) == 0))
        return true;
    // Both names whole (a set's name fits the record: kMaxCameraNameBytes),
    // the new one at most the dialog's limit.
    uint8_t oldValue[kExLayerValueBytes] = {};
    uint8_t newValue[kExLayerValueBytes] = {};
    // The records start out zeroed and the copies stay within their limits, so the zero byte
    // NameOf looks for follows the name.
    if (oldLength > 0) memcpy(oldValue, current.data, size_t(oldLength < kMaxCameraNameBytes ? oldLength : kMaxCameraNameBytes));
    const int32_t cut = CutShiftJis(entered.data, newLength, kCameraRenameLimit);
    if (cut > 0) memcpy(newValue, entered.data, size_t(cut));
    RecordAndApply(kCameraEditRename, oldValue, nullptr, kCameraEditRename, newValue, nullptr, false);
    return true;
}

// Returns 1 when the mode was changed, 0 when it was already set, and -1 when the change is
// invalid, declined or cannot be recorded.
int32_t CameraLayerObject::SetCameraMode(int32_t mode)
{
    CameraSet* set = GetCameraSet();
    if (!set || (mode != kCameraSetPerspective && mode != kCameraSetFree)) return -1;
    if (set->mode == mode) return 0;
    uint8_t oldValue[kExLayerValueBytes] = {};
    uint8_t newValue[kExLayerValueBytes] = {};
    PutInt(oldValue, 0, set->mode);
    // By default the undo keeps the edited flag, while the new state clears it.
    PutInt(oldValue, 4, -1);
    PutInt(newValue, 0, mode);
    PutInt(newValue, 4, 0);
    void* snapshot = nullptr;
    // Going back to perspective computes the camera from the guides and loses the user's edits, so
    // the user is asked first, and the camera is saved for the undo.
    if (set->mode == kCameraSetFree && set->freeCameraEdited) {
        CameraLayerHost* host = Host();
        if (!host || host->AskYesNo("パースモードに戻るとカメラ情報が初期化されます。\nよろしいですか？", "変更の確認") != 6)
            return -1;
        snapshot = set->camera.SaveSnapshot(nullptr);
        if (!snapshot) {
            WriteLog("[CameraLayerObject::SetCameraMode]カメラを保存できないため変更しません。\n");
            return -1;
        }
        // The undo brings the edited camera back, so it also has to set its flag again.
        PutInt(oldValue, 4, 1);
    }
    // With a camera to restore, a step of its own is needed. Without one, switching to free and
    // straight back simply removes the first step.
    if (!snapshot && Coalesce(kCameraEditMode, newValue, true) == 1) return 1;
    return RecordAndApply(kCameraEditMode, oldValue, snapshot, kCameraEditMode, newValue, nullptr, false) ? 1 : -1;
}

namespace {

// The int32 value record of the simple settings.
void IntRecord(uint8_t out[kExLayerValueBytes], int32_t a, int32_t b = 0)
{
    // Callers hand in uninitialised arrays, and Coalesce copies whole records, so the unused bytes
    // are cleared too.
    memset(out, 0, kExLayerValueBytes);
    PutInt(out, 0, a);
    PutInt(out, 4, b);
}

} // namespace

bool CameraLayerObject::SetGridPlanes(int32_t mask)
{
    CameraSet* set = GetCameraSet();
    if (!set || mask < 0 || mask > 7) return false;
    if (set->gridPlanes == mask) return true;
    uint8_t oldValue[kExLayerValueBytes], newValue[kExLayerValueBytes];
    IntRecord(oldValue, set->gridPlanes);
    IntRecord(newValue, mask);
    // Coalesce tells that it handled the change, not that it succeeded, so the set is read back to
    // find the result.
    if (Coalesce(kCameraEditGridPlanes, newValue, false) == 1) return set->gridPlanes == mask;
    return RecordAndApply(kCameraEditGridPlanes, oldValue, nullptr, kCameraEditGridPlanes, newValue, nullptr, false);
}

bool CameraLayerObject::SetGridFollows(bool follows)
{
    CameraSet* set = GetCameraSet();
    if (!set) return false;
    if (set->gridFollows == follows) return true;
    uint8_t oldValue[kExLayerValueBytes], newValue[kExLayerValueBytes];
    IntRecord(oldValue, set->gridFollows ? 1 : 0);
    IntRecord(newValue, follows ? 1 : 0);
    if (Coalesce(kCameraEditGridFollows, newValue, false) == 1) return set->gridFollows == follows;
    return RecordAndApply(kCameraEditGridFollows, oldValue, nullptr, kCameraEditGridFollows, newValue, nullptr,
                          false);
}

bool CameraLayerObject::SetGridLineCount(int32_t axis, int32_t count)
{
    CameraSet* set = GetCameraSet();
    if (!set || axis < 0 || axis > 2 || count < kMinGridLineCount || count > kMaxGridLineCount) return false;
    // An unchanged count returns before anything is recorded, so repeating a value does not leave
    // an empty undo step.
    if (set->gridLineCounts[axis] == count) return true;
    uint8_t oldValue[kExLayerValueBytes], newValue[kExLayerValueBytes];
    // Both records carry the axis: the undo needs it to find the count, and Coalesce uses it to
    // keep the axes apart.
    IntRecord(oldValue, axis, set->gridLineCounts[axis]);
    IntRecord(newValue, axis, count);
    if (Coalesce(kCameraEditLineCount, newValue, false) == 1) return set->gridLineCounts[axis] == count;
    return RecordAndApply(kCameraEditLineCount, oldValue, nullptr, kCameraEditLineCount, newValue, nullptr, false);
}

bool CameraLayerObject::SetGridInterval(double interval)
{
    CameraSet* set = GetCameraSet();
    if (!set || !(interval >= kMinGridInterval && interval <= kMaxGridInterval)) return false;
    if (fabs(set->gridInterval - interval) < render3d::kEpsilon) return true;
    uint8_t oldValue[kExLayerValueBytes] = {};
    uint8_t newValue[kExLayerValueBytes] = {};
    render3d::PutDouble(oldValue, set->gridInterval);
    render3d::PutDouble(newValue, interval);
    if (Coalesce(kCameraEditInterval, newValue, false) == 1)
        return fabs(set->gridInterval - interval) < render3d::kEpsilon;
    return RecordAndApply(kCameraEditInterval, oldValue, nullptr, kCameraEditInterval, newValue, nullptr, false);
}

bool CameraLayerObject::ResetCameraGrid(int32_t plane)
{
    CameraSet* set = GetCameraSet();
    if (!set || plane < -1 || plane > 2) return false;
    // The new side needs only the plane number, but the old one needs the whole grid, as the reset
    // cannot be computed backwards.
    void* snapshot = set->SaveGridSnapshot();
    if (!snapshot) {
        WriteLog("[CameraLayerObject::ResetCameraGrid]グリッドを保存できないため初期化しません。\n");
        return false;
    }
    uint8_t oldValue[kExLayerValueBytes] = {};
    uint8_t newValue[kExLayerValueBytes];
    IntRecord(newValue, plane);
    return RecordAndApply(kCameraEditRestoreGrid, oldValue, snapshot, kCameraEditResetGrid, newValue, nullptr, true);
}

bool CameraLayerObject::ResetCameraGuides(int32_t hitCode, bool bothLines)
{
    CameraSet* set = GetCameraSet();
    if (!set) return false;
    // A reset solves the camera again, and a solve puts the grid of a set
    // whose grid was never moved back to its defaults (resetting every
    // guide also clears the moved flag): the undo restores the whole set,
    // not only its guides, so the grid comes back too.
    void* snapshot = set->SaveSnapshot();
    if (!snapshot) {
        WriteLog("[CameraLayerObject::ResetCameraGuides]消失線を保存できないため初期化しません。\n");
        return false;
    }
    uint8_t oldValue[kExLayerValueBytes] = {};
    uint8_t newValue[kExLayerValueBytes];
    IntRecord(newValue, hitCode, bothLines ? 1 : 0);
    return RecordAndApply(kCameraEditRestoreSet, oldValue, snapshot, kCameraEditResetGuides, newValue, nullptr, true);
}

bool CameraLayerObject::MoveGridOrigin(const TQVector3Dbl& delta)
{
    CameraSet* set = GetCameraSet();
    // The edit itself refuses values that are not finite, but only after the step has been pushed,
    // so they are turned away here.
    if (!set || !isfinite(delta.x) || !isfinite(delta.y) || !isfinite(delta.z)) return false;
    uint8_t oldValue[kExLayerValueBytes] = {};
    uint8_t newValue[kExLayerValueBytes] = {};
    // The camera moves with the grid: its offset, and every origin, by
    // delta.
    const TQVector3Dbl before[4] = {set->cameraOffset, set->gridOrigins[0], set->gridOrigins[1], set->gridOrigins[2]};
    for (int32_t i = 0; i < 4; ++i) {
        const TQVector3Dbl after = render3d::Add(before[i], delta);
        const double b[3] = {before[i].x, before[i].y, before[i].z};
        const double a[3] = {after.x, after.y, after.z};
        for (int32_t k = 0; k < 3; ++k) {
            // Four groups of 24 bytes: the offset, then the three origins. The y of gridOrigins[1]
            // has i = 2 and k = 1 and lands at byte 56, which is double 7 when the edit reads it.
            render3d::PutDouble(oldValue + 24 * i + 8 * k, b[k]);
            render3d::PutDouble(newValue + 24 * i + 8 * k, a[k]);
        }
    }
    return RecordAndApply(kCameraEditOffsetAndOrigins, oldValue, nullptr, kCameraEditOffsetAndOrigins, newValue,
                          nullptr, true);
}

bool CameraLayerObject::AddCamera(bool duplicate)
{
    CameraSet* current = GetCameraSet();
    if (!document || (duplicate && !current)) return false;
    void* snapshot = nullptr;
    if (duplicate) {
        snapshot = current->SaveSnapshot();
    } else {
        TQString name = MakeNewCameraName();
        if (!name.NullTerminate()) return false;
        // Lives only until its snapshot is taken; the insertion below builds the camera that
        // enters the list.
        CameraSet fresh(document, name.data);
        snapshot = fresh.SaveSnapshot();
    }
    if (!snapshot) {
        WriteLog("[CameraLayerObject::AddCamera]カメラを保存できないため追加しません。\n");
        return false;
    }
    // Directly behind the current camera. With an empty list currentIndex is -1 and the first
    // camera goes to row 0.
    const int32_t at = currentIndex + 1;
    const int32_t previous = currentIndex;
    uint8_t none[kExLayerValueBytes] = {};
    // The insertion reads the snapshot, which then becomes the step's: it
    // is made first, and taken back when the step cannot be.
    if (!ApplyEditToList(kCameraEditInsert, at, none, snapshot)) {
        // No step has been pushed yet, so the snapshot still belongs to this method.
        FreeBlock(snapshot);
        WriteLog("[CameraLayerObject::AddCamera]カメラを追加できません。\n");
        return false;
    }
    if (document->PushExLayerHistory(this, kCameraEditRemove, at, none, nullptr, kCameraEditInsert, at, none,
                                     snapshot) != 0) {
        // Undoes the insertion by hand and returns to the earlier selection. The snapshot is not
        // freed, since the refused push has already taken it.
        cameras.RemoveAt(at);
        currentIndex = previous;
        WriteLog("[CameraLayerObject::AddCamera]元に戻す情報を作れないため追加しません。\n");
        return false;
    }
    // Only now are both the list and the history settled; ApplyEditToList alone does not refresh.
    RefreshAfterEdit(kCameraEditInsert, at, none, false);
    return true;
}

bool CameraLayerObject::DeleteCurrentCamera()
{
    CameraSet* current = GetCameraSet();
    // The last camera cannot be deleted, so the layer keeps at least one.
    if (!document || !current || cameras.GetCount() < 2) return false;
    void* snapshot = current->SaveSnapshot();
    if (!snapshot) {
        WriteLog("[CameraLayerObject::DeleteCurrentCamera]カメラを保存できないため削除しません。\n");
        return false;
    }
    const int32_t at = currentIndex;
    uint8_t none[kExLayerValueBytes] = {};
    // Recorded before the removal: the undo inserts the snapshot at the same row, and a refused
    // step leaves the list untouched.
    if (document->PushExLayerHistory(this, kCameraEditInsert, at, none, snapshot, kCameraEditRemove, at, none,
                                     nullptr) != 0) {
        WriteLog("[CameraLayerObject::DeleteCurrentCamera]元に戻す情報を作れないため削除しません。\n");
        return false;
    }
    return ApplyEdit(kCameraEditRemove, at, none, nullptr, false);
}

bool CameraLayerObject::MoveCurrentCamera(int32_t direction)
{
    if (!document || !GetCameraSet()) return false;
    // A negative direction moves towards the front; any other value, 0 included, towards the end.
    int32_t target = currentIndex + (direction < 0 ? -1 : 1);
    if (target < 0) target = 0;
    if (target > cameras.GetCount() - 1) target = cameras.GetCount() - 1;
    // At either end the limited target equals the present row, and no step is made.
    if (target == currentIndex) return false;
    const int32_t from = currentIndex;
    uint8_t oldValue[kExLayerValueBytes], newValue[kExLayerValueBytes];
    IntRecord(oldValue, from);
    IntRecord(newValue, target);
    // Each side names the row where the camera stands when that side runs. Moving from 2 to 1, the
    // undo has row 1 and destination 2, the redo row 2 and destination 1.
    if (document->PushExLayerHistory(this, kCameraEditMove, target, oldValue, nullptr, kCameraEditMove, from,
                                     newValue, nullptr) != 0) {
        WriteLog("[CameraLayerObject::MoveCurrentCamera]元に戻す情報を作れないため移動しません。\n");
        return false;
    }
    return ApplyEdit(kCameraEditMove, from, newValue, nullptr, false);
}

// ---------------------------------------------------------------------------
// Overlay

void CameraLayerObject::DrawOverlay(int32_t toolState, const RECT* clip)
{
    if (!document || !document->HasFrameBuffer()) return;
    CameraSet* set = GetCameraSet();
    if (!set) return;
    OverlayTarget target;
    target.surface = document->GetOverlaySurface();
    if (target.surface.IsEmpty()) return;
    target.clipPointer = nullptr;
    if (clip) {
        target.clip = VMRect(clip->left, clip->top, clip->right, clip->bottom);
        target.clipPointer = &target.clip;
    }
    target.zoom = document->GetZoomPercent();
    if (target.zoom < 1) return;
    target.origin = document->GetCanvasOrigin();
    target.document = document;

    // The grid goes first so that lines and handles drawn afterwards lie on top of it.
    set->DrawGrid(clip, gridLines);

    if (toolState == 0) {
        const TQRenderCameraProjection& projection = set->projection;
        const int32_t count = projection.count < kMaxVanishingPoints ? projection.count : kMaxVanishingPoints;
        if (count > 0) {
            DrawProjectionLines(target, projection, kProjectionLineColours);
            for (int32_t k = 0; k < count; ++k) {
                // The colour follows the world axis the vanishing point belongs to, not its place
                // in the list; an axis outside 0 to 2 gets the neutral colour.
                const int32_t axis = set->axisVanishing[k];
                target.Circle(projection.vanishingPoints[k], 12,
                              axis >= 0 && axis < 3 ? kAxisColours[axis] : kNoAxisColour);
            }
            target.Circle(projection.principalPoint, 12, kPrincipalPointColour);
        }
        for (int32_t point = 2; point >= 0; --point) {
            for (int32_t j = 0; j < 2; ++j) {
                const double* line = set->guideLines[2 * point + j];
                const TQVector2Dbl a(line[0], line[1]);
                const TQVector2Dbl b(line[2], line[3]);
                const VMPoint fa = target.WindowFixed(a);
                const VMPoint fb = target.WindowFixed(b);
                SurfaceApplyLineFixed(target.surface, kGuideFractionBits, fa.x, fa.y, fb.x, fb.y,
                                      TQPixelEffect::SetColour(kAxisColours[point]), target.clipPointer);
                target.Circle(a, 7, kAxisColours[point]);
                target.Circle(b, 7, kAxisColours[point]);
            }
        }
        // Without points from the camera's projection, the ones found from the guide lines are
        // shown instead, as far as they are marked valid.
        if (count == 0) {
            for (int32_t g = 0; g < 3; ++g) {
                if (set->vanishingValid[g]) target.Circle(set->vanishingPoints[g], 11, kAxisColours[g]);
            }
        }
    } else if (toolState == 1) {
        TQVector2Dbl centre, scale;
        document->GetViewMapping(centre, scale);
        // Stored in the set and not only drawn: DragCamera takes its handles from the same
        // projection, so what is dragged matches what was last shown.
        set->projection.Compute(document->GetCanvasWidth(), document->GetCanvasHeight(), centre, scale, set->camera);
        const TQRenderCameraProjection& projection = set->projection;
        const int32_t count = projection.count < kMaxVanishingPoints ? projection.count : kMaxVanishingPoints;
        if (count > 0) {
            DrawProjectionLines(target, projection, kAxisColours);
            for (int32_t k = 0; k < count; ++k) target.Circle(projection.vanishingPoints[k], 12, kFreeHandleColour);
            target.Circle(projection.principalPoint, 12, kFreeHandleColour);
        }
    }
}

// ---------------------------------------------------------------------------
// The right-click menu

int32_t CameraLayerObject::OnRightButtonDown(TabletStatus&)
{
    return 1;
}

void CameraLayerObject::OnRightButtonUp(TabletStatus& event)
{
    CameraLayerHost* host = Host();
    CameraSet* set = GetCameraSet();
    if (!host || !host->HasToolWindow() || !set || !document) return;
    const int32_t zoom = document->GetZoomPercent();
    if (zoom < 1) return;
    const VMPoint origin = document->GetCanvasOrigin();
    // The inverse of the overlay's mapping: window 510 with the origin at 10 and 200 percent gives
    // canvas 250. The zoom test above keeps the divisor positive.
    const TQVector2Dbl point((event.windowPosition.x - origin.x) * 100.0 / zoom,
                             (event.windowPosition.y - origin.y) * 100.0 / zoom);
    const double radius = 600.0 / zoom;
    int32_t hit = -1;
    // The mode decides which handles can be hit; in any other mode hit stays -1, which stands for
    // nothing.
    if (set->mode == kCameraSetPerspective) {
        hit = set->HitTestGuides(radius, point);
    } else if (set->mode == kCameraSetFree) {
        hit = set->HitTestAxisHandles(radius, point);
    }
    TQVector2Dbl picked;
    TQVector3Dbl world;
    const int32_t plane = set->PickGridHandle(picked, world, point, -1, false, radius);
    // The cursor jumps onto the grid handle only when no guide or axis handle was hit, so those
    // take precedence over the grid.
    if (hit < 0 && plane >= 0) {
        document->MoveCursorToWindowPoint(VMPoint(Clip32(picked.x * zoom / 100.0) + origin.x,
                                                  Clip32(picked.y * zoom / 100.0) + origin.y));
    }
    // The pick has to reach the host before the menu opens. The world point is passed on only with
    // a plane; otherwise a default one is sent.
    host->SetRightClickPick(hit, plane, plane >= 0 ? world : TQVector3Dbl());
    host->ShowContextMenu();
}
