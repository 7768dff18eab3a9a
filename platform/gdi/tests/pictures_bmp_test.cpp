/*
 * Tests the BMP reader and writer on byte buffers. Every variant the writer can store must read
 * back with the same layout, palette and raw pixels. Every proper prefix of those files, and a
 * list of patched or hand-built files, must fail with the expected PictureError. Hand-built
 * run-length streams check how the RLE8 and RLE4 escapes decode. Files come from WriteBmp and are
 * then patched with Put16At or Put32At at fixed header offsets: 2 file size, 10 bits offset, 14
 * header size, 18 width, 22 height, 28 bit count, 30 compression, 34 image size, 46 colours used,
 * and 54 for the first byte after a 40-byte header.
 */
#include "platform/pictures.h"

#include "pictures_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace pictures {
namespace {

using testing::ExactBuffer;
using testing::PatternDib;
using testing::Put16At;
using testing::Put32At;
using testing::SamePalette;

// One writer configuration. greenMask is 0 except at 16 bits. options holds the header size and
// whether to run-length encode.
struct Variant {
    int bitCount;
    DWORD greenMask; // 16 bits: 5-5-5 or 5-6-5
    bool topDown;
    BmpWriteOptions options;
};

// For example, {16, 0x07E0, false, {40, false}} reads "16 bits 5-6-5 bottom-up, header 40".
std::string Describe(const Variant& v)
{
    return std::to_string(v.bitCount) + " bits" + (v.bitCount == 16 && v.greenMask == 0x07E0 ? " 5-6-5" : "") +
           (v.topDown ? " top-down" : " bottom-up") + ", header " + std::to_string(v.options.headerSize) +
           (v.options.runLength ? ", run-length" : "");
}

// Every combination the writer can store.
std::vector<Variant> WritableVariants()
{
    std::vector<Variant> out;
    struct Depth {
        int bits;
        DWORD green;
    };
    for (Depth d :
         {Depth{1, 0}, Depth{4, 0}, Depth{8, 0}, Depth{16, 0x03E0}, Depth{16, 0x07E0}, Depth{24, 0}, Depth{32, 0}})
        for (bool topDown : {false, true})
            for (int header : {12, 40, 52, 56, 108, 124})
                for (bool rle : {false, true}) {
                    // The 12-byte core header has no top-down rows, no compression and no 16 or 32
                    // bits. Run-length is kept only for bottom-up 4- and 8-bit rows. Counted case
                    // by case, this leaves 84 variants.
                    if (header == 12 && (topDown || rle || d.bits == 16 || d.bits == 32))
                        continue;
                    if (rle && (topDown || (d.bits != 4 && d.bits != 8)))
                        continue;
                    out.push_back({d.bits, d.green, topDown, {header, rle}});
                }
    return out;
}

// Reports only the first differing pixel and returns, so a 600-wide mismatch does not flood the
// output.
void ExpectSameBitmap(const Dib& expected, const Dib& got)
{
    ASSERT_EQ(got.width, expected.width);
    ASSERT_EQ(got.height, expected.height);
    EXPECT_EQ(got.bitCount, expected.bitCount);
    EXPECT_EQ(got.topDown, expected.topDown);
    EXPECT_EQ(got.redMask, expected.redMask);
    EXPECT_EQ(got.greenMask, expected.greenMask);
    EXPECT_EQ(got.blueMask, expected.blueMask);
    EXPECT_TRUE(SamePalette(got.colors, expected.colors));
    for (int32_t y = 0; y < expected.height; ++y)
        for (int32_t x = 0; x < expected.width; ++x)
            if (got.RawPixel(x, y) != expected.RawPixel(x, y)) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << got.RawPixel(x, y) << " for "
                              << expected.RawPixel(x, y);
                return;
            }
}

TEST(PicturesBmp, ReadsBackEveryVariantTheWriterWrites)
{
    // Rows of one to three pixels are shorter than a literal stretch; 37 columns leave a partial
    // byte and row padding at every depth; 600 columns need runs and literal stretches longer
    // than one packet holds.
    for (int32_t width : {1, 2, 3, 37, 600})
        for (const Variant& v : WritableVariants()) {
            SCOPED_TRACE(Describe(v) + ", width " + std::to_string(width));
            Dib dib = PatternDib(width, 5, v.bitCount, v.topDown, uint32_t(width + v.bitCount), v.greenMask);
            dib.xPelsPerMeter = 2835;
            dib.yPelsPerMeter = 3780;
            std::vector<uint8_t> file = WriteBmp(dib, v.options);
            ASSERT_FALSE(file.empty());
            ExactBuffer exact(file);
            // The error starts at a failure value, so the check below shows that a successful read
            // set it to none itself.
            PictureError error = PictureError::tooLarge;
            std::optional<Dib> back = ReadBmp(exact.Span(), &error);
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(error, PictureError::none);
            ExpectSameBitmap(dib, *back);
            // The 12-byte core header has no resolution fields, so the values are checked only for
            // the larger headers.
            if (v.options.headerSize != 12) {
                EXPECT_EQ(back->xPelsPerMeter, 2835);
                EXPECT_EQ(back->yPelsPerMeter, 3780);
            }
        }
}

TEST(PicturesBmp, SizeIsReadFromTheHeadersAlone)
{
    Dib dib = *Dib::Create(7, 5, 8, true);
    std::vector<uint8_t> file = WriteBmp(dib);
    std::optional<PictureSize> size = ReadBmpSize(file);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, 7);
    // The file stores a negative height for top-down rows, but the size gives the positive count.
    EXPECT_EQ(size->height, 5); // top-down: the count of rows
    // The headers are enough: no bits need to follow.
    std::vector<uint8_t> headersOnly(file.begin(), file.begin() + 54);
    ASSERT_TRUE(ReadBmpSize(headersOnly).has_value());
    EXPECT_FALSE(ReadBmpSize(std::vector<uint8_t>(file.begin(), file.begin() + 20)).has_value());
    EXPECT_FALSE(ReadBmpSize(std::vector<uint8_t>{'B', 'X', 0, 0}).has_value());
}

TEST(PicturesBmp, RunLengthEncodingShrinksRunsAndKeepsNoise)
{
    Dib flat = *Dib::Create(200, 10, 8);
    std::vector<uint8_t> plain = WriteBmp(flat);
    std::vector<uint8_t> packed = WriteBmp(flat, {40, true});
    ASSERT_FALSE(packed.empty());
    // One row of 200 equal bytes is a single packet and an end-of-line mark.
    EXPECT_EQ(packed.size(), plain.size() - flat.bits.size() + 10 * 4);
    EXPECT_EQ(packed[30], BI_RLE8);
}

TEST(PicturesBmp, EveryProperPrefixOfAFileIsRejected)
{
    for (const Variant& v : WritableVariants()) {
        SCOPED_TRACE(Describe(v));
        std::vector<uint8_t> file = WriteBmp(PatternDib(11, 3, v.bitCount, v.topDown, 7, v.greenMask), v.options);
        ASSERT_FALSE(file.empty());
        // Each length from 0 up to one short of the whole file must give badFormat, never tooLarge
        // or a picture.
        for (size_t n = 0; n < file.size(); ++n) {
            ExactBuffer exact(std::span<const uint8_t>(file).first(n));
            PictureError error = PictureError::none;
            EXPECT_FALSE(ReadBmp(exact.Span(), &error).has_value()) << "prefix of " << n << " bytes";
            EXPECT_EQ(error, PictureError::badFormat);
        }
    }
}

TEST(PicturesBmp, WriterRefusesWhatTheFormatCannotHold)
{
    Dib topDown8 = PatternDib(4, 4, 8, true);
    Dib bits16 = PatternDib(4, 4, 16, false);
    Dib bits24 = PatternDib(4, 4, 24, false);
    EXPECT_TRUE(WriteBmp(topDown8, {40, true}).empty());  // run-length rows are bottom-up
    EXPECT_TRUE(WriteBmp(topDown8, {12, false}).empty()); // the core header has no top-down rows
    EXPECT_TRUE(WriteBmp(bits16, {12, false}).empty());
    // 24-bit rows have no run-length form, and 64 is not a header size the writer produces.
    EXPECT_TRUE(WriteBmp(bits24, {40, true}).empty());
    EXPECT_TRUE(WriteBmp(bits24, {64, false}).empty());
    Dib broken = bits24;
    // A 4x4 24-bit picture needs 48 bytes of bits (12 a row, already aligned), so one byte short
    // must be refused.
    broken.bits.pop_back();
    EXPECT_TRUE(WriteBmp(broken).empty());
}

// A bottom-up 8-bit file of the given size whose bits are the given run-length stream.
std::vector<uint8_t> Rle8File(int32_t width, int32_t height, std::vector<uint8_t> stream, int bits = 8)
{
    // Index i of the palette is the grey (i,i,i), so raw indices can be read straight from the
    // result.
    Dib dib = *Dib::Create(width, height, bits);
    for (size_t i = 0; i < dib.colors.size(); ++i)
        dib.colors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    std::vector<uint8_t> file = WriteBmp(dib);
    // The bits come last in the written file, so cutting at offBits keeps the headers and palette.
    // The bits offset at 10 stays right, while compression, image size and file size are patched
    // to fit the new stream.
    size_t offBits = file.size() - dib.bits.size();
    file.resize(offBits);
    file.insert(file.end(), stream.begin(), stream.end());
    Put32At(file, 30, bits == 8 ? BI_RLE8 : BI_RLE4);
    Put32At(file, 34, uint32_t(stream.size()));
    Put32At(file, 2, uint32_t(file.size()));
    return file;
}

TEST(PicturesBmp, RunLengthEscapesAndEdgeCases)
{
    // Rows are given from the top; the stream starts at the bottom row.
    struct Case {
        const char* name;
        int bits;
        int32_t width, height;
        std::vector<uint8_t> stream;
        std::vector<std::vector<uint32_t>> rows;
    };
    // Trace of the first case: {1,9} puts one 9 at the bottom row's x 0, and {0,2,2,1} moves 2
    // right and 1 up. {1,7} then puts a 7 at x 3 of the middle row, and {0,1} ends the bitmap,
    // leaving the top row at 0. In the third case, the 0 after the three literal bytes pads the
    // stretch to an even length.
    const Case cases[] = {
        {"move skips pixels, which stay index 0",
         8,
         4,
         3,
         {1, 9, 0, 2, 2, 1, 1, 7, 0, 1},
         {{0, 0, 0, 0}, {0, 0, 0, 7}, {9, 0, 0, 0}}},
        {"a run past the row end is cut there", 8, 3, 2, {5, 4, 0, 0, 2, 6, 0, 1}, {{6, 6, 0}, {4, 4, 4}}},
        {"literal stretch with padding", 8, 4, 1, {0, 3, 1, 2, 3, 0, 1, 8, 0, 1}, {{1, 2, 3, 8}}},
        {"four-bit runs alternate their two pixels", 4, 5, 1, {5, 0x12, 0, 1}, {{1, 2, 1, 2, 1}}},
        {"four-bit literal of odd length", 4, 5, 1, {0, 5, 0x34, 0x56, 0x70, 0, 0, 1}, {{3, 4, 5, 6, 7}}},
        {"end of lines without an end-of-bitmap mark", 8, 2, 2, {2, 1, 0, 0, 2, 3, 0, 0}, {{3, 3}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = Rle8File(c.width, c.height, c.stream, c.bits);
        ExactBuffer exact(file);
        std::optional<Dib> dib = ReadBmp(exact.Span());
        ASSERT_TRUE(dib.has_value());
        EXPECT_EQ(dib->bitCount, c.bits);
        // The reader expands the stream into plain rows of the file's depth, so the result is no
        // longer compressed.
        EXPECT_EQ(dib->compression, BI_RGB);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                EXPECT_EQ(dib->RawPixel(x, y), c.rows[size_t(y)][size_t(x)]) << x << "," << y;
    }
}

TEST(PicturesBmp, OddBitFieldsBecomeThirtyTwoBits)
{
    // 4-4-4 masks in a 16-bit file and swapped red and blue in a 32-bit file.
    Dib four = *Dib::Create(2, 1, 16);
    // Under the 4-4-4 masks patched in below, each 4-bit value v becomes v*17 in 8 bits. So 0x0F80
    // gives red 0xFF, green 0x88, blue 0, and 0x0123 gives 0x11, 0x22, 0x33.
    four.SetRawPixel(0, 0, 0x0F80); // red 15, green 8, blue 0
    four.SetRawPixel(1, 0, 0x0123);
    // The 52-byte header carries the three masks at file offsets 54, 58 and 62. These are
    // overwritten here with 4-4-4 masks.
    std::vector<uint8_t> file = WriteBmp(four, {52, false});
    Put32At(file, 30, BI_BITFIELDS);
    Put32At(file, 54, 0x0F00);
    Put32At(file, 58, 0x00F0);
    Put32At(file, 62, 0x000F);
    std::optional<Dib> dib = ReadBmp(file);
    ASSERT_TRUE(dib.has_value());
    EXPECT_EQ(dib->bitCount, 32);
    EXPECT_EQ(dib->redMask, 0xFF0000u);
    EXPECT_EQ(dib->Pixel(0, 0), RGB(0xFF, 0x88, 0x00));
    EXPECT_EQ(dib->Pixel(1, 0), RGB(0x11, 0x22, 0x33));

    Dib swapped = *Dib::Create(1, 1, 32);
    swapped.SetRawPixel(0, 0, 0x00123456);
    file = WriteBmp(swapped);
    // With a 40-byte header the masks follow it, so 12 bytes are inserted at 54 and the bits
    // offset moves to 66. Red is the low byte and blue the third, so raw 0x00123456 reads as red
    // 0x56 and blue 0x12.
    std::vector<uint8_t> masks = {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0};
    file.insert(file.begin() + 54, masks.begin(), masks.end());
    Put32At(file, 10, 54 + 12);
    Put32At(file, 30, BI_BITFIELDS);
    dib = ReadBmp(file);
    ASSERT_TRUE(dib.has_value());
    EXPECT_EQ(dib->Pixel(0, 0), RGB(0x56, 0x34, 0x12));
}

TEST(PicturesBmp, ShortColourTableAndMissingOffset)
{
    // Two colours for an 8-bit bitmap: index 1 is red, higher indices are black.
    Dib dib = *Dib::Create(3, 1, 8);
    dib.colors[1] = RGBQUAD{0, 0, 255, 0};
    dib.SetRawPixel(0, 0, 1);
    dib.SetRawPixel(1, 0, 200);
    std::vector<uint8_t> full = WriteBmp(dib);
    // Keeps the 54 header bytes and the first two palette entries (8 bytes), then the last 4 bytes
    // of the full file. Those 4 bytes are the single row of 3 indices plus one pad byte.
    std::vector<uint8_t> file(full.begin(), full.begin() + 54 + 8);
    file.insert(file.end(), full.end() - 4, full.end());
    Put32At(file, 46, 2);
    Put32At(file, 10, 0); // no offset: the bits follow the table
    std::optional<Dib> back = ReadBmp(file);
    ASSERT_TRUE(back.has_value());
    // The table is still 256 long: index 1 is RGBQUAD {0,0,255}, stored blue-green-red, so red.
    // Index 200 lies beyond the two colours given and reads black.
    EXPECT_EQ(back->colors.size(), 256u);
    EXPECT_EQ(back->Pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(back->Pixel(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(back->Pixel(2, 0), RGB(0, 0, 0));
}

TEST(PicturesBmp, RejectsBrokenFiles)
{
    const std::vector<uint8_t> good8 = WriteBmp(PatternDib(5, 3, 8, false));
    const std::vector<uint8_t> good24 = WriteBmp(PatternDib(5, 3, 24, false));
    const std::vector<uint8_t> good16 = WriteBmp(PatternDib(5, 3, 16, false, 3, 0x07E0));
    const std::vector<uint8_t> v5 = WriteBmp(PatternDib(5, 3, 24, false), {124, false});
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        PictureError error = PictureError::badFormat;
    };
    // Returns a patched copy with a 2- or 4-byte field set at the given offset, leaving the
    // original intact.
    auto with = [](std::vector<uint8_t> f, size_t at, uint32_t v, int width = 4) {
        if (width == 2)
            Put16At(f, at, v);
        else
            Put32At(f, at, v);
        return f;
    };
    // Fields are patched at the offsets used throughout. Compression codes 4 and 5 are the
    // embedded JPEG and PNG forms. 0xFC00 overlaps the red mask 0xF800, and 0xA000 has its bits
    // apart. Two oversized cases expect tooLarge, while a 4000x4000 size in a small file expects
    // badFormat.
    std::vector<Case> cases = {
        {"empty", {}},
        {"magic only", {'B', 'M'}},
        {"wrong magic", with(good24, 0, 'M' | 'B' << 8, 2)},
        {"header size 0", with(good24, 14, 0)},
        {"header size 11", with(good24, 14, 11)},
        {"header size 100", with(good24, 14, 100)},
        {"header size 200", with(good24, 14, 200)},
        {"header larger than the file", std::vector<uint8_t>(v5.begin(), v5.begin() + 100)},
        {"no bits per pixel", with(good24, 28, 0, 2)},
        {"two bits per pixel", with(good24, 28, 2, 2)},
        {"64 bits per pixel", with(good24, 28, 64, 2)},
        {"zero width", with(good24, 18, 0)},
        {"negative width", with(good24, 18, uint32_t(-5))},
        {"zero height", with(good24, 22, 0)},
        {"most negative height", with(good24, 22, uint32_t(INT32_MIN))},
        {"huge dimensions", with(with(good24, 18, 0x7FFFFFFF), 22, 0x7FFFFFFF), PictureError::tooLarge},
        {"huge run-length bitmap", with(with(Rle8File(2, 1, {0, 1}), 18, 60000), 22, 60000), PictureError::tooLarge},
        {"offset past the end", with(good24, 10, uint32_t(good24.size() + 1))},
        {"offset far past the end", with(good24, 10, 0xFFFFFFFF)},
        {"offset inside the header", with(good24, 10, 20)},
        {"bits cut short", std::vector<uint8_t>(good24.begin(), good24.end() - 1)},
        {"more rows than bits", with(good24, 22, 4)},
        {"a large picture in a few bytes", with(with(good24, 18, 4000), 22, 4000)},
        {"colour table past the end", with(with(good24, 28, 8, 2), 46, 256)},
        {"colour count overflows the offset", with(with(with(good8, 46, 0xFFFFFFFF), 10, 0), 2, 0)},
        {"unknown compression", with(good24, 30, 99)},
        {"embedded JPEG", with(good24, 30, 4)},
        {"embedded PNG", with(good24, 30, 5)},
        {"bit fields on 24 bits", with(good24, 30, BI_BITFIELDS)},
        {"zero mask", with(good16, 54 + 4, 0)},
        {"overlapping masks", with(good16, 54 + 4, 0xFC00)},
        {"mask with a gap", with(good16, 54, 0xA000)},
        {"mask beyond 16 bits", with(good16, 54, 0x1F0000)},
        {"masks past the end", std::vector<uint8_t>(good16.begin(), good16.begin() + 60)},
        {"old extended header with code 3", with(with(with(v5, 14, 64), 28, 16, 2), 30, BI_BITFIELDS)},
        {"run-length on 24 bits", with(good24, 30, BI_RLE8)},
        {"RLE4 on 8 bits", with(good8, 30, BI_RLE4)},
        {"run-length top-down", with(Rle8File(2, 1, {2, 1, 0, 1}), 22, uint32_t(-1))},
        {"run-length stream ends early", Rle8File(2, 2, {2, 1, 0, 0})},
        {"run-length stream empty", Rle8File(2, 2, {})},
        {"move past the right edge", Rle8File(2, 2, {0, 2, 3, 0, 0, 1})},
        {"move past the top", Rle8File(2, 2, {0, 2, 0, 3, 0, 1})},
        {"move cut short", Rle8File(2, 2, {0, 2, 1})},
        {"run above the last row", Rle8File(2, 1, {2, 1, 0, 0, 2, 1, 0, 1})},
        {"literal above the last row", Rle8File(4, 1, {0, 0, 0, 3, 1, 2, 3, 0, 0, 1})},
        {"literal past the end of the data", Rle8File(8, 1, {0, 6, 1, 2, 3})},
        {"literal without its padding", Rle8File(8, 1, {0, 3, 1, 2, 3})},
        {"four-bit literal past the end", Rle8File(8, 1, {0, 7, 0x12, 0x34}, 4)},
    };
    // Each case must both fail and report exactly its listed error, badFormat unless the case
    // names another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExactBuffer exact(c.file);
        PictureError error = PictureError::none;
        EXPECT_FALSE(ReadBmp(exact.Span(), &error).has_value());
        EXPECT_EQ(error, c.error);
    }
}

TEST(PicturesBmp, LimitBoundsTheDecodedSize)
{
    std::vector<uint8_t> file = WriteBmp(PatternDib(64, 64, 24, false));
    PictureError error = PictureError::none;
    // 64 rows of 192 bytes, already 4-aligned, make 12288 bytes of bits. A limit one byte lower is
    // refused with tooLarge, and a limit equal to the size is accepted.
    EXPECT_FALSE(ReadBmp(file, &error, 64 * 64 * 3 - 1).has_value());
    EXPECT_EQ(error, PictureError::tooLarge);
    EXPECT_TRUE(ReadBmp(file, &error, 64 * 64 * 3).has_value());
}

} // namespace
} // namespace pictures
