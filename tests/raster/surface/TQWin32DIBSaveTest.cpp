// Tests of saving a surface as an image file: the format follows the
// extension, extensions without an encoder write nothing, and a save that
// fails leaves the existing file as it was.
#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQWin32GdiplusBridge.h"
#include "raster/surface/TQWin32DIB.h"
#include "tests/raster/bitmap/GdiplusTestSupportWin32.h"
#include "tests/support/TestSupport.h"

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

bool StartsWith(const Bytes& bytes, const char* prefix, size_t n)
{
    return bytes.size() >= n && memcmp(bytes.data(), prefix, n) == 0;
}

// The names in a folder.
std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
}

TQBitmap* Decode(const Bytes& bytes)
{
    TQMemoryFile file;
    file.Attach(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    return DecodeImageGdiplus(&file);
}

class Win32DIBSave : public gdiplustest::SessionTest {
protected:
    void SetUp() override
    {
        gdiplustest::SessionTest::SetUp();
        if (HasFatalFailure()) return;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = tqtest::TempFolder(std::string("surface_save_") + info->name());
        ASSERT_TRUE(dib_.Create(6, 4));  // 8 pixels wide
        uint32_t* bits = static_cast<uint32_t*>(dib_.GetBits());
        for (int32_t i = 0; i < 8 * 4; ++i) bits[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x070503);
    }

    std::string Path(const std::string& name) const { return folder_ + "\\" + name; }

    std::string folder_;
    TQWin32DIB32 dib_;
};

TEST_F(Win32DIBSave, PngInAnyCaseRoundTrips)
{
    for (const char* name : {"a.png", "b.PNG", "c.pNg"}) {
        ASSERT_TRUE(dib_.SaveImage(Path(name).c_str())) << name;
        const Bytes bytes = ReadAll(Path(name));
        EXPECT_TRUE(StartsWith(bytes, "\x89PNG\r\n\x1A\n", 8)) << name;
        TQBitmap* back = Decode(bytes);
        ASSERT_NE(nullptr, back) << name;
        EXPECT_EQ(8, back->width) << "the rounded row length is saved";
        EXPECT_EQ(4, back->height);
        EXPECT_EQ(0, memcmp(back->pixels, dib_.GetBits(), 8 * 4 * 4)) << name;
        delete back;
    }
    EXPECT_EQ(3u, ListFolder(folder_).size()) << "no temporary file left behind";
}

TEST_F(Win32DIBSave, ExtensionChoosesTheEncoder)
{
    const struct {
        const char* name;
        const char* signature;
        size_t length;
    } cases[] = {
        {"d.bmp", "BM", 2},        {"e.xyz", "BM", 2},           {"noextension", "BM", 2},
        {"f.jpg", "\xFF\xD8\xFF", 3}, {"g.JPEG", "\xFF\xD8\xFF", 3}, {"h.gif", "GIF8", 4},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(dib_.SaveImage(Path(c.name).c_str())) << c.name;
        EXPECT_TRUE(StartsWith(ReadAll(Path(c.name)), c.signature, c.length)) << c.name;
    }
    ASSERT_TRUE(dib_.SaveImage(Path("i.tiff").c_str()));
    const Bytes tiff = ReadAll(Path("i.tiff"));
    EXPECT_TRUE(StartsWith(tiff, "II", 2) || StartsWith(tiff, "MM", 2));
    // The BMP of an unknown extension holds the pixels.
    TQBitmap* back = Decode(ReadAll(Path("e.xyz")));
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(0, memcmp(back->pixels, dib_.GetBits(), 8 * 4 * 4));
    delete back;
}

TEST_F(Win32DIBSave, ExtensionsWithoutEncoderWriteNothing)
{
    for (const char* name : {"j.dds", "k.tq2", "l.TQI", "m.tqt", "n.tqf"}) {
        EXPECT_FALSE(dib_.SaveImage(Path(name).c_str())) << name;
    }
    EXPECT_TRUE(ListFolder(folder_).empty());
    {
        gdiplustest::SlotOverride noPng(5, -1);
        EXPECT_FALSE(dib_.SaveImage(Path("o.png").c_str())) << "the system lacks the encoder";
    }
    ClearGdiplusEncoderTable();
    EXPECT_FALSE(dib_.SaveImage(Path("p.png").c_str())) << "GDI+ not running";
    ASSERT_TRUE(FillGdiplusEncoderTable());
    EXPECT_TRUE(ListFolder(folder_).empty());
}

TEST_F(Win32DIBSave, FailedSaveKeepsTheOldFile)
{
    const std::string target = Path("q.png");
    WriteAll(target, "the user's picture");
    // A surface that is not created has no pixels: encoding fails after the
    // file was opened.
    TQWin32DIB32 empty;
    EXPECT_FALSE(empty.SaveImage(target.c_str()));
    // GDI+ refuses the encoder.
    {
        const CLSID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
        gdiplustest::ClsidOverride broken(5, unknown);
        ASSERT_TRUE(broken.Applied());
        EXPECT_FALSE(dib_.SaveImage(target.c_str()));
    }
    const Bytes kept = ReadAll(target);
    EXPECT_EQ("the user's picture", std::string(kept.begin(), kept.end()));
    ASSERT_EQ(1u, ListFolder(folder_).size()) << "the temporary files are gone";
    // A save that succeeds replaces the file.
    ASSERT_TRUE(dib_.SaveImage(target.c_str()));
    EXPECT_TRUE(StartsWith(ReadAll(target), "\x89PNG", 4));
    EXPECT_EQ(1u, ListFolder(folder_).size());
}

TEST_F(Win32DIBSave, SixteenBitSurfaceSavesItsConvertedPixels)
{
    TQWin32DIB16 dib;
    ASSERT_TRUE(dib.Create(4, 2));
    dib.Clear(0xFFFF0000u);
    ASSERT_TRUE(dib.SaveImage(Path("r.png").c_str()));
    TQBitmap* back = Decode(ReadAll(Path("r.png")));
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(0xFFFF0707u, back->pixels[0]);
    delete back;
}

} // namespace
