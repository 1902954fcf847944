// GDI+ for the tests that encode or decode: a test suite starts GDI+ and
// fills the encoder table once, as a program does at start-up, and shuts it
// down again at the end.
#pragma once

#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include "raster/bitmap/TQWin32GdiplusEncoderTable.h"

namespace gdiplustest {

class Session {
public:
    Session()
    {
        Gdiplus::GdiplusStartupInput input;
        started_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
        if (started_) FillGdiplusEncoderTable();
    }
    ~Session()
    {
        ClearGdiplusEncoderTable();
        if (started_) Gdiplus::GdiplusShutdown(token_);
    }
    bool Started() const { return started_; }

private:
    ULONG_PTR token_ = 0;
    bool started_ = false;
};

// The base of a test suite that encodes or decodes: one session for the
// whole suite, checked at the start of every test.
class SessionTest : public testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(session_->Started());
        ASSERT_TRUE(GetGdiplusEncoderTable().ready);
    }

private:
    static inline Session* session_ = nullptr;
};

// Sets one slot of the encoder table for the life of the object.
class SlotOverride {
public:
    SlotOverride(int32_t slot, int32_t index) : slot_(slot), saved_(GetGdiplusEncoderTable().indices[slot])
    {
        GetGdiplusEncoderTable().indices[slot] = index;
    }
    ~SlotOverride() { GetGdiplusEncoderTable().indices[slot_] = saved_; }

private:
    int32_t slot_;
    int32_t saved_;
};

// Replaces the Clsid of one slot's encoder record (for example with an
// unknown one, so that GDI+ refuses to encode) for the life of the object.
class ClsidOverride {
public:
    ClsidOverride(int32_t slot, const CLSID& clsid) : record_(nullptr)
    {
        GdiplusEncoderTable& table = GetGdiplusEncoderTable();
        const int32_t index = table.indices[slot];
        if (index < 0 || !table.encoders) return;
        record_ = &static_cast<Gdiplus::ImageCodecInfo*>(table.encoders)[index];
        saved_ = record_->Clsid;
        record_->Clsid = clsid;
    }
    ~ClsidOverride()
    {
        if (record_) record_->Clsid = saved_;
    }
    bool Applied() const { return record_ != nullptr; }

private:
    Gdiplus::ImageCodecInfo* record_;
    CLSID saved_;
};

} // namespace gdiplustest
