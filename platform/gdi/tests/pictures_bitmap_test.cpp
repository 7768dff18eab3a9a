/*
 * Tests the picture module against GDI on several paths. LoadImage reads BMP files into DIB
 * sections, stretches them to a size, and fails with a last-error code. SavePngFile writes the
 * pixels of a bitmap or of a DC as PNG. CreateDibSection and CopyBitmap carry a Dib across each
 * depth. Files go through drive letter P, mapped to a test machine's data directory for the test.
 * Each test compares GDI's live object count before and after, so every bitmap, brush and DC made
 * must be deleted. Pixels are checked through gdi::BitmapPixel against Dib::Pixel, or against a
 * PNG decoded with libpng.
 */
#include "platform/gdi.h"
#include "platform/pictures.h"

#include "platform/files.h"
#include "platform/path_mapper.h"
#include "platform/test_machine.h"
#include "platform/winerror.h"

#include "pictures_fixture.h"

#include <gtest/gtest.h>

#include <png.h>

namespace pictures {
namespace {

using testing::PatternDib;

// Compares each pixel of the bitmap with the Dib's colour at the same x,y, stopping at the first
// mismatch and naming its coordinates.
void ExpectBitmapShows(HBITMAP bitmap, const Dib& dib)
{
    ASSERT_NE(bitmap, nullptr);
    for (int32_t y = 0; y < dib.height; ++y)
        for (int32_t x = 0; x < dib.width; ++x)
            ASSERT_EQ(gdi::BitmapPixel(bitmap, x, y), dib.Pixel(x, y)) << x << "," << y;
}

class PicturesLoadImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Makes "P:\\" paths reach the machine's data directory. TearDown maps P to an empty path
        // again.
        paths::SetDrive('P', machine_.dataDir());
        objects_ = gdi::LiveObjectCount();
    }
    void TearDown() override
    {
        paths::SetDrive('P', "");
        EXPECT_EQ(gdi::LiveObjectCount(), objects_);
    }
    TestMachine machine_;
    int objects_ = 0;
};

TEST_F(PicturesLoadImage, GivesADibSectionOfTheFilesDepth)
{
    struct Case {
        int bits;
        bool topDown;
        DWORD green;
        BmpWriteOptions options;
    };
    // Each BmpWriteOptions is {header size, run-length}. The 4-bit case and one 8-bit case are
    // run-length encoded, and the 16-bit cases cover 5-5-5 (green 0x03E0) and 5-6-5 (green
    // 0x07E0).
    const Case cases[] = {{1, false, 0, {40, false}},       {4, false, 0, {40, true}},
                          {8, false, 0, {40, true}},        {8, true, 0, {40, false}},
                          {16, false, 0x03E0, {40, false}}, {16, true, 0x07E0, {124, false}},
                          {24, false, 0, {12, false}},      {32, true, 0, {108, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits");
        Dib dib = PatternDib(11, 5, c.bits, c.topDown, 5, c.green);
        ASSERT_TRUE(SaveBmpFile("P:\\legend.bmp", dib, c.options));
        // The file is found although the name is given in a different case from the one saved.
        HANDLE image = LoadImage(nullptr, "P:\\LEGEND.BMP", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        HBITMAP bitmap = static_cast<HBITMAP>(image);
        ExpectBitmapShows(bitmap, dib);
        DIBSECTION section{};
        // GetObject fills a whole DIBSECTION only for a DIB section, so a full-size answer shows
        // that is what was made. biHeight keeps the file's row order, negative for top-down.
        ASSERT_EQ(GetObject(bitmap, sizeof section, &section), int(sizeof section));
        EXPECT_EQ(section.dsBm.bmWidth, 11);
        EXPECT_EQ(section.dsBm.bmHeight, 5);
        EXPECT_EQ(section.dsBm.bmBitsPixel, c.bits);
        EXPECT_NE(section.dsBm.bmBits, nullptr);
        EXPECT_EQ(section.dsBmih.biHeight, c.topDown ? -5 : 5);
        DeleteObject(bitmap);
    }
}

TEST_F(PicturesLoadImage, StretchesToAGivenSize)
{
    Dib dib = *Dib::Create(2, 2, 24);
    dib.SetPixel(0, 0, RGB(255, 0, 0));
    dib.SetPixel(1, 1, RGB(0, 0, 255));
    ASSERT_TRUE(SaveBmpFile("P:\\small.bmp", dib));
    // Scaling 2x2 to 4x6 makes each source pixel cover 2 columns and 3 rows. Red (0,0) covers x
    // 0-1, y 0-2, and blue (1,1) covers x 2-3, y 3-5. Point 2,2 comes from the black source pixel
    // (1,0).
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImage(nullptr, "P:\\small.bmp", IMAGE_BITMAP, 4, 6, LR_LOADFROMFILE));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 6);
    EXPECT_EQ(gdi::BitmapPixel(bitmap, 1, 2), RGB(255, 0, 0));
    EXPECT_EQ(gdi::BitmapPixel(bitmap, 2, 2), RGB(0, 0, 0));
    EXPECT_EQ(gdi::BitmapPixel(bitmap, 3, 5), RGB(0, 0, 255));
    DeleteObject(bitmap);
}

TEST_F(PicturesLoadImage, FailsWithTheReason)
{
    machine_.write("broken.bmp", "BM and nothing else");
    ASSERT_TRUE(SaveBmpFile("P:\\good.bmp", PatternDib(3, 3, 8, false)));
    struct Case {
        const char* name;
        LPCSTR path;
        UINT type;
        UINT flags;
        DWORD error;
    };
    // Each call must return null and set the listed code. Only the missing file gives
    // ERROR_FILE_NOT_FOUND. A name without LR_LOADFROMFILE, a type other than IMAGE_BITMAP, a null
    // name and a file with no headers all give ERROR_INVALID_PARAMETER.
    const Case cases[] = {
        {"missing file", "P:\\missing.bmp", IMAGE_BITMAP, LR_LOADFROMFILE, ERROR_FILE_NOT_FOUND},
        {"not a bitmap", "P:\\broken.bmp", IMAGE_BITMAP, LR_LOADFROMFILE, ERROR_INVALID_PARAMETER},
        {"a resource name", "good.bmp", IMAGE_BITMAP, LR_DEFAULTCOLOR, ERROR_INVALID_PARAMETER},
        {"another image type", "P:\\good.bmp", 1, LR_LOADFROMFILE, ERROR_INVALID_PARAMETER},
        {"no name", nullptr, IMAGE_BITMAP, LR_LOADFROMFILE, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_EQ(LoadImage(nullptr, c.path, c.type, 0, 0, c.flags), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

// Decodes with libpng's simplified API into row-major COLORREFs. It gives an empty vector and
// leaves width and height unset if either read step fails.
std::vector<COLORREF> ReadPngPixels(const std::vector<uint8_t>& png, int* width, int* height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return {};
    // Asking for PNG_FORMAT_RGB makes libpng convert any stored format to 3 bytes a pixel. Row
    // stride 0 packs the rows, so the loop below can step by 3.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return {};
    *width = int(image.width);
    *height = int(image.height);
    std::vector<COLORREF> out;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        out.push_back(RGB(rgb[i], rgb[i + 1], rgb[i + 2]));
    return out;
}

TEST(PicturesDump, PngOfABitmapAndOfADeviceContext)
{
    TestMachine machine;
    paths::SetDrive('P', machine.dataDir());
    const int objects = gdi::LiveObjectCount();
    {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 7, 4);
        HGDIOBJ old = SelectObject(dc, bitmap);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT r{2, 1, 5, 3};
        FillRect(dc, &r, red);
        SetPixel(dc, 6, 3, RGB(0, 128, 255));

        EXPECT_FALSE(CopyBitmap(screen).has_value()); // the screen has no pixels of its own
        ASSERT_TRUE(SavePngFile("P:\\dc.png", dc));
        ASSERT_TRUE(SavePngFile("P:\\bitmap.png", bitmap));
        // The DC's PNG and the bitmap's PNG must each equal GetPixel pixel for pixel. Index 1*7+2
        // is row 1, column 2, the top-left corner of the red rectangle.
        for (const char* name : {"/dc.png", "/bitmap.png"}) {
            SCOPED_TRACE(name);
            std::optional<std::vector<uint8_t>> png = files::ReadAll(machine.dataDir() + name);
            ASSERT_TRUE(png.has_value());
            int w = 0, h = 0;
            std::vector<COLORREF> pixels = ReadPngPixels(*png, &w, &h);
            ASSERT_EQ(w, 7);
            ASSERT_EQ(h, 4);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 7; ++x)
                    ASSERT_EQ(pixels[size_t(y * 7 + x)], GetPixel(dc, x, y)) << x << "," << y;
            EXPECT_EQ(pixels[1 * 7 + 2], RGB(255, 0, 0));
        }
        // The bitmap is put out of the DC before either is deleted, so the live count at the end
        // matches the one taken at the start.
        SelectObject(dc, old);
        DeleteObject(red);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    }
    EXPECT_EQ(gdi::LiveObjectCount(), objects);
    paths::SetDrive('P', "");
}

TEST(PicturesDump, DibSectionKeepsEveryDepth)
{
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        // Only 24 is divisible by 3, so that depth is the top-down one. Green mask 0x07E0 makes
        // the 16-bit case 5-6-5.
        Dib dib = PatternDib(9, 3, bits, bits % 3 == 0, uint32_t(bits), 0x07E0);
        HBITMAP bitmap = CreateDibSection(dib);
        ExpectBitmapShows(bitmap, dib);
        std::optional<Dib> copy = CopyBitmap(bitmap);
        ASSERT_TRUE(copy.has_value());
        EXPECT_EQ(copy->bits, dib.bits);
        EXPECT_EQ(copy->topDown, dib.topDown);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 9; ++x)
                EXPECT_EQ(copy->Pixel(x, y), dib.Pixel(x, y));
        DeleteObject(bitmap);
    }
    // An empty Dib gives no bitmap.
    EXPECT_EQ(CreateDibSection(Dib{}), nullptr);
}

} // namespace
} // namespace pictures
