/*
 * Tests for Dib: Create refuses zero or negative sizes, unsupported depths and oversized pictures,
 * and sizes its rows, bits and colour table. Pixel reads and writes are checked to convert colours
 * at each depth. Pixel calls on a bitmap whose bits or depth no longer agree must stay inside its
 * buffer, and row storage order must follow topDown.
 */
#include "platform/pictures.h"

#include <gtest/gtest.h>

namespace pictures {
namespace {

TEST(PicturesDib, CreateChecksItsArguments)
{
    EXPECT_FALSE(Dib::Create(0, 1, 8));
    EXPECT_FALSE(Dib::Create(1, -1, 8));
    EXPECT_FALSE(Dib::Create(1, 1, 2));
    // 100000 x 100000 pixels at 4 bytes each would need 40 billion bytes, so this size must be
    // refused.
    EXPECT_FALSE(Dib::Create(100000, 100000, 32));
    std::optional<Dib> dib = Dib::Create(3, 2, 4);
    ASSERT_TRUE(dib);
    // 3 pixels at 4 bits take 12 bits, which is 2 bytes, padded to 4 bytes per row; two rows give
    // 8 bytes, and 4 bits index 16 table entries.
    EXPECT_EQ(dib->Stride(), 4u);
    EXPECT_EQ(dib->bits.size(), 8u);
    EXPECT_EQ(dib->colors.size(), 16u);
}

TEST(PicturesDib, ColoursThroughEveryDepth)
{
    // 5-6-5 keeps the top bits of each channel and widens them by repetition; 5-5-5 likewise.
    Dib rgb565 = *Dib::Create(1, 1, 16);
    // Red 0x12 >> 3 = 0x02, green 0x34 >> 2 = 0x0D and blue 0x56 >> 3 = 0x0A; widening gives 0x10,
    // 0x34 and 0x50 | 0x02 = 0x52.
    rgb565.redMask = 0xF800, rgb565.greenMask = 0x07E0, rgb565.blueMask = 0x001F;
    rgb565.SetPixel(0, 0, RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(rgb565.RawPixel(0, 0), (0x02u << 11) | (0x0Du << 5) | 0x0Au);
    EXPECT_EQ(rgb565.Pixel(0, 0), RGB(0x10, 0x34, 0x52));
    Dib rgb555 = *Dib::Create(1, 1, 16);
    // No masks are set, so 5-5-5 is used: 0xFF packs to 0x1F << 10 = 0x7C00 and 0x08 packs to 1 <<
    // 5, and both widen back exactly.
    rgb555.SetPixel(0, 0, RGB(0xFF, 0x08, 0x00));
    EXPECT_EQ(rgb555.RawPixel(0, 0), 0x7C00u | (0x01u << 5));
    EXPECT_EQ(rgb555.Pixel(0, 0), RGB(0xFF, 0x08, 0x00));
    for (int bits : {24, 32}) {
        Dib dib = *Dib::Create(2, 2, bits, true);
        dib.SetPixel(1, 1, RGB(1, 2, 3));
        EXPECT_EQ(dib.Pixel(1, 1), RGB(1, 2, 3));
        EXPECT_EQ(dib.Row(1)[bits / 8], 3); // blue first in memory
    }
    // Indexed bitmaps take the nearest colour of their table.
    Dib grey = *Dib::Create(1, 1, 4);
    grey.SetPixel(0, 0, RGB(100, 110, 120));
    EXPECT_EQ(grey.RawPixel(0, 0), 6u); // 6 * 17 = 102 is nearer than 119
    EXPECT_EQ(grey.Pixel(5, 0), 0u);    // outside
}

TEST(PicturesDib, PixelCallsStayInsideABrokenBitmap)
{
    Dib shortBits = *Dib::Create(4, 4, 32);
    shortBits.SetRawPixel(0, 0, 0x123456);
    // The 4 x 4 x 32 bitmap needs 64 bytes; cut to 48, one row is gone, and the reads and writes
    // below must not touch memory past what is left.
    shortBits.bits.resize(4 * 4 * 3);
    EXPECT_EQ(shortBits.RawPixel(0, 0), 0u);
    shortBits.SetRawPixel(3, 0, 1);
    Dib oddDepth = *Dib::Create(4, 1, 8);
    // Depth 2 is one that Create refuses, so Pixel reads 0 and SetPixel leaves the 4 zero bytes of
    // the single row as they were.
    oddDepth.bitCount = 2;
    EXPECT_EQ(oddDepth.Pixel(3, 0), 0u);
    oddDepth.SetPixel(3, 0, RGB(1, 2, 3));
    EXPECT_EQ(oddDepth.bits, std::vector<uint8_t>(4, 0));
}

TEST(PicturesDib, RowsFollowTheOrientation)
{
    Dib bottomUp = *Dib::Create(1, 3, 8, false);
    Dib topDown = *Dib::Create(1, 3, 8, true);
    bottomUp.SetRawPixel(0, 0, 9);
    topDown.SetRawPixel(0, 0, 9);
    // Each 1-pixel 8-bit row pads to 4 bytes, so in a bottom-up bitmap row 0 begins at byte 2 * 4.
    EXPECT_EQ(bottomUp.bits[2 * 4], 9); // the top row is stored last
    EXPECT_EQ(topDown.bits[0], 9);
}

} // namespace
} // namespace pictures
