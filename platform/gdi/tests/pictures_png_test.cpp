/*
 * Tests that EncodePng writes each supported depth, top-down or bottom-up, as a PNG that libpng
 * reads back to the same colours that Dib::Pixel gives, pixel by pixel. An empty Dib encodes to
 * nothing.
 */
#include "platform/pictures.h"

#include "pictures_fixture.h"

#include <gtest/gtest.h>

#include <png.h>

namespace pictures {
namespace {

using testing::PatternDib;

// Reads a PNG image back into 8-bit RGB rows with libpng.
bool ReadPng(const std::vector<uint8_t>& png, png_uint_32* width, png_uint_32* height, std::vector<uint8_t>* rgb)
{
    // The simplified libpng API: zeroing the struct and setting the version come before
    // png_image_begin_read_from_memory.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return false;
    // The output is asked for as 8-bit RGB, whatever format the file stores, so every depth can be
    // compared the same way.
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE uses the format just set, giving 3 bytes per pixel with rows packed.
    rgb->resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means packed rows, top row first, and no colour map is needed for RGB
    // output; the image is freed here only on failure.
    if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    *width = image.width;
    *height = image.height;
    return true;
}

TEST(PicturesPng, DumpOfEveryDepthReadsBackPixelForPixel)
{
    for (int bits : {1, 4, 8, 16, 24, 32})
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(std::to_string(bits) + (topDown ? " bits top-down" : " bits bottom-up"));
            // The seed is the depth, so each depth gets different pixels; the width of 13 makes
            // the rows need padding at every depth.
            Dib dib = PatternDib(13, 6, bits, topDown, uint32_t(bits));
            std::vector<uint8_t> png = EncodePng(dib);
            ASSERT_FALSE(png.empty());
            png_uint_32 w = 0, h = 0;
            std::vector<uint8_t> rgb;
            ASSERT_TRUE(ReadPng(png, &w, &h, &rgb));
            ASSERT_EQ(w, 13u);
            ASSERT_EQ(h, 6u);
            for (int32_t y = 0; y < 6; ++y)
                for (int32_t x = 0; x < 13; ++x) {
                    // libpng rows run top first, so matching Pixel(x, y) also shows that the
                    // encoder turns bottom-up bitmaps the right way up.
                    const uint8_t* p = rgb.data() + (size_t(y) * 13 + size_t(x)) * 3;
                    ASSERT_EQ(RGB(p[0], p[1], p[2]), dib.Pixel(x, y)) << x << "," << y;
                }
        }
}

TEST(PicturesPng, NothingForAnEmptyBitmap) { EXPECT_TRUE(EncodePng(Dib{}).empty()); }

} // namespace
} // namespace pictures
