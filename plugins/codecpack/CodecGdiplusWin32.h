// GDI+ for the codec plug-in: started on first use, never while the
// library is being loaded or unloaded (GdiplusStartup and GdiplusShutdown
// must not run under the loader lock, where they can deadlock).
//
// Each operation that needs GDI+ (loading a JPEG, PNG or GIF; encoding
// one) holds a GdiplusSession for its duration. The first session starts
// GDI+ and reads the encoder table (slots by MIME type, raster's
// TQWin32GdiplusEncoderTable.h); the last one to end shuts GDI+ down and
// frees the list, so that nothing of GDI+ is left when the host unloads
// the library. BMP files never start it. The exports are called one at a
// time (the host's rule), so the count needs no lock.
#pragma once

#include <stdint.h>

namespace codecpack {

class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

    // GDI+ is running for this session (false when its start-up failed).
    bool IsStarted() const { return started_; }

private:
    bool started_;
};

// Test seams: whether GDI+ is running for the library now, and how often
// it was started since the library was loaded.
bool IsGdiplusRunning();
int32_t GetGdiplusStartCount();

} // namespace codecpack
