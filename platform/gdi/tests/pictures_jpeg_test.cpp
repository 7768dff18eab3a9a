/*
 * Tests for JPEG encoding and decoding with pictures made of flat 8 x 8 colour blocks, whose block
 * centres survive compression within a small tolerance. DecodeJpeg is fed exact-size heap copies
 * so that any read past the end shows up. The tests cover colour and grey pictures, baseline and
 * progressive streams, and streams the decoder must refuse with a given reason. They also cover a
 * stream cut short that still decodes, the limit of one hundred scans in a progressive stream, and
 * encoder options outside their range.
 */
#include "platform/pictures.h"

#include "pictures_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace pictures {
namespace {

using testing::ExactBuffer;

// Four flat 8 x 8 blocks in each direction, so that each block's middle survives compression
// almost unchanged.
const COLORREF kBlocks[4] = {RGB(200, 30, 40), RGB(20, 180, 60), RGB(30, 60, 220), RGB(250, 250, 250)};

Dib BlockPicture(int32_t width, int32_t height)
{
    Dib dib = *Dib::Create(width, height, 24, true);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            dib.SetPixel(x, y, kBlocks[((x / 8) + (y / 8)) % 4]);
    return dib;
}

// Luma weights in thousandths, rounded by adding 500 before dividing; for RGB(200, 30, 40) this
// gives (59800 + 17610 + 4560 + 500) / 1000 = 82.
int Grey(COLORREF c) { return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c) + 500) / 1000; }

void ExpectNear(COLORREF got, int r, int g, int b, int tolerance)
{
    EXPECT_NEAR(GetRValue(got), r, tolerance);
    EXPECT_NEAR(GetGValue(got), g, tolerance);
    EXPECT_NEAR(GetBValue(got), b, tolerance);
}

// The stream with its last scan repeated until it holds `scans` scans (a progressive stream
// accepts the repeats, each one a full pass over the coefficients).
std::vector<uint8_t> WithScans(const std::vector<uint8_t>& jpeg, int scans)
{
    // Each 0xFF 0xDA pair marks the start of a scan, because a 0xFF inside entropy-coded data is
    // always followed by a stuffed zero.
    std::vector<size_t> starts;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            starts.push_back(i);
    // The stream is copied without its last two bytes, the end-of-image marker, so that repeated
    // scans can follow and the marker can be added back last.
    std::vector<uint8_t> out(jpeg.begin(), jpeg.end() - 2);
    for (int k = int(starts.size()); k < scans; ++k)
        out.insert(out.end(), jpeg.begin() + ptrdiff_t(starts.back()), jpeg.end() - 2);
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

TEST(PicturesJpeg, DecodesColourPictures)
{
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        Dib source = BlockPicture(40, 24);
        // Quality 95 in colour, as a baseline or a progressive stream; 40 x 24 pixels give 5 x 3
        // blocks.
        std::vector<uint8_t> jpeg = EncodeJpeg(source, {95, false, progressive});
        ASSERT_GT(jpeg.size(), 100u);
        ExactBuffer exact(jpeg);
        // The error starts at a value other than none, so the check below shows that DecodeJpeg
        // resets it on success.
        PictureError error = PictureError::tooLarge;
        std::optional<Dib> dib = DecodeJpeg(exact.Span(), &error);
        ASSERT_TRUE(dib.has_value());
        EXPECT_EQ(error, PictureError::none);
        EXPECT_EQ(dib->width, 40);
        EXPECT_EQ(dib->height, 24);
        EXPECT_EQ(dib->bitCount, 24);
        // A decoded picture comes back bottom-up, even though the source picture was top-down.
        EXPECT_FALSE(dib->topDown);
        for (int32_t by = 0; by < 3; ++by)
            for (int32_t bx = 0; bx < 5; ++bx) {
                COLORREF want = kBlocks[(bx + by) % 4];
                // Samples are taken at (3, 4) inside each block, away from the block edges, where
                // compression mixes neighbouring colours.
                ExpectNear(dib->Pixel(bx * 8 + 3, by * 8 + 4), GetRValue(want), GetGValue(want), GetBValue(want), 12);
            }
    }
}

TEST(PicturesJpeg, DecodesGreyPicturesIntoEqualChannels)
{
    Dib source = BlockPicture(16, 16);
    // Encoding with grey output; the decoder still returns 24 bits, with all three channels equal.
    std::vector<uint8_t> jpeg = EncodeJpeg(source, {95, true, false});
    ASSERT_FALSE(jpeg.empty());
    std::optional<Dib> dib = DecodeJpeg(jpeg);
    ASSERT_TRUE(dib.has_value());
    EXPECT_EQ(dib->bitCount, 24);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            COLORREF c = dib->Pixel(x, y);
            ASSERT_EQ(GetRValue(c), GetGValue(c));
            ASSERT_EQ(GetGValue(c), GetBValue(c));
        }
    for (int32_t b = 0; b < 2; ++b) {
        // With b = 0 the pixel (4, 4) lies in block (0, 0), which is colour 0; with b = 1 the
        // pixel (12, 12) lies in block (1, 1), which is colour 2.
        int want = Grey(kBlocks[(2 * b) % 4]);
        ExpectNear(dib->Pixel(b * 8 + 4, b * 8 + 4), want, want, want, 8);
    }
}

// A four-channel picture, written with the library directly.
std::vector<uint8_t> CmykJpeg()
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = 8;
    info.image_height = 8;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(8 * 4, 0x40);
    JSAMPROW p = row.data();
    while (info.next_scanline < 8)
        jpeg_write_scanlines(&info, &p, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied out and the buffer that jpeg_mem_dest allocated is freed with free.
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// Offset of the frame header's height field in a JPEG stream.
size_t FrameSizeOffset(const std::vector<uint8_t>& jpeg)
{
    // Only baseline (0xC0) and progressive (0xC2) frame headers are searched for; the offset + 5
    // skips the marker, the 2-byte length and the precision byte. The width follows the height at
    // + 7, and the bound keeps all four bytes inside the stream.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2))
            return i + 5;
    // Offset 0 holds the start-of-image marker, so 0 can mean that no frame header was found.
    return 0;
}

TEST(PicturesJpeg, RejectsWhatIsNotAUsablePicture)
{
    std::vector<uint8_t> good = EncodeJpeg(BlockPicture(16, 16));
    ASSERT_FALSE(good.empty());
    std::vector<uint8_t> huge = good;
    size_t at = FrameSizeOffset(huge);
    ASSERT_NE(at, 0u);
    // Header fields are big-endian, so 0xEA then 0x60 gives 0xEA60 for the height and again for
    // the width.
    huge[at] = huge[at + 2] = 0xEA; // 60000 x 60000
    huge[at + 1] = huge[at + 3] = 0x60;
    std::vector<uint8_t> zeroWidth = good;
    // Only the width bytes are zeroed; the height is left as it was.
    zeroWidth[at + 2] = zeroWidth[at + 3] = 0;
    std::vector<uint8_t> bmp = WriteBmp(BlockPicture(4, 4));
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        PictureError error;
    };
    const Case cases[] = {
        {"empty", {}, PictureError::badFormat},
        {"a BMP file", bmp, PictureError::badFormat},
        {"start marker only", {0xFF, 0xD8}, PictureError::badFormat},
        {"cut inside the headers", std::vector<uint8_t>(good.begin(), good.begin() + 40), PictureError::badFormat},
        {"zero width", zeroWidth, PictureError::badFormat},
        {"four colour channels", CmykJpeg(), PictureError::badFormat},
        {"huge dimensions", huge, PictureError::tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ExactBuffer also handles the empty case, which yields a span of zero size.
        ExactBuffer exact(c.data);
        PictureError error = PictureError::none;
        EXPECT_FALSE(DecodeJpeg(exact.Span(), &error).has_value());
        EXPECT_EQ(error, c.error);
    }
}

TEST(PicturesJpeg, ACutStreamStillGivesAPictureOfItsSize)
{
    // The library fills what is missing and warns; the picture keeps its size.
    std::vector<uint8_t> good = EncodeJpeg(BlockPicture(256, 256), {90, false, false});
    // The stream is cut after two thirds of its bytes, which removes the end of the scan data and
    // the end marker.
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() * 2 / 3));
    ExactBuffer exact(cut);
    std::optional<Dib> dib = DecodeJpeg(exact.Span());
    ASSERT_TRUE(dib.has_value());
    EXPECT_EQ(dib->width, 256);
    EXPECT_EQ(dib->height, 256);
    // Pixel (3, 4) lies in the top-left block, in rows decoded before the cut, so it keeps its
    // red.
    ExpectNear(dib->Pixel(3, 4), 200, 30, 40, 12);
}

TEST(PicturesJpeg, ProgressiveStreamsStopAfterAHundredScans)
{
    std::vector<uint8_t> progressive = EncodeJpeg(BlockPicture(64, 48), {90, false, true});
    for (int scans : {100, 101, 2000}) {
        std::vector<uint8_t> repeated = WithScans(progressive, scans);
        ExactBuffer exact(repeated);
        PictureError error = PictureError::none;
        std::optional<Dib> dib = DecodeJpeg(exact.Span(), &error);
        // Exactly 100 scans are accepted; 101 and 2000 are both refused as badFormat.
        EXPECT_EQ(dib.has_value(), scans <= 100) << scans;
        EXPECT_EQ(error, scans <= 100 ? PictureError::none : PictureError::badFormat) << scans;
    }
}

TEST(PicturesJpeg, EncoderRefusesBadInput)
{
    Dib dib = BlockPicture(8, 8);
    // Quality 0 and quality 101 lie outside 1 to 100, so both give an empty result, as does a
    // default Dib with no pixels.
    EXPECT_TRUE(EncodeJpeg(dib, {0, false, false}).empty());
    EXPECT_TRUE(EncodeJpeg(dib, {101, false, false}).empty());
    EXPECT_TRUE(EncodeJpeg(Dib{}).empty());
}

} // namespace
} // namespace pictures
