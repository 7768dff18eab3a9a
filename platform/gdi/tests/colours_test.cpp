// Colour conversion of every depth: what a colour becomes in memory and what it reads back as.
#include "gdi_fixture.h"

using namespace gdi_test;

namespace {

class Colours : public GdiTest {};

TEST_F(Colours, EachDepthStoresAndReadsBack)
{
    const COLORREF c = RGB(0xFF, 0x80, 0x08);
    struct Case {
        const char* name;
        int bpp;
        std::vector<DWORD> masks;
        std::vector<BYTE> stored; // bytes of pixel 0
        COLORREF readBack;
    };
    const Case cases[] = {
        // 5-6-5: channels truncated; widened by repeating their top bits.
        {"565", 16, {0xF800, 0x07E0, 0x001F}, {0x01, 0xFC}, RGB(0xFF, 0x82, 0x08)},
        // 5-5-5 (16 bits without masks).
        {"555", 16, {}, {0x01, 0x7E}, RGB(0xFF, 0x84, 0x08)},
        {"24", 24, {}, {0x08, 0x80, 0xFF}, c},
        {"32", 32, {}, {0x08, 0x80, 0xFF, 0x00}, c},
        {"32 bit fields", 32, {0x00FF0000, 0x0000FF00, 0x000000FF}, {0x08, 0x80, 0xFF, 0x00}, c},
    };
    for (const Case& k : cases) {
        DibDC d(1, 1, k.bpp, false, {}, k.masks);
        ASSERT_NE(d.bitmap, nullptr) << k.name;
        SetPixel(d.dc, 0, 0, c);
        auto* bytes = static_cast<const BYTE*>(d.bits);
        EXPECT_EQ(std::vector<BYTE>(bytes, bytes + k.stored.size()), k.stored) << k.name;
        EXPECT_EQ(GetPixel(d.dc, 0, 0), k.readBack) << k.name;
    }
}

// Green is set to twice the five-bit value, so all three channels step through the same 32 levels.
// Reading then writing must give back the same word, so widening and truncation undo each other:
// for example, green 2 reads as 0x08, and 0x08 >> 2 is 2 again.
TEST_F(Colours, Rgb565ExtremesAndEveryFiveBitValueRoundTrip)
{
    DibDC d(1, 1, 16, false, {}, {0xF800, 0x07E0, 0x001F});
    auto* w = static_cast<WORD*>(d.bits);
    for (int v = 0; v < 32; ++v) {
        *w = WORD(v << 11 | (v * 2) << 5 | v);
        COLORREF back = GetPixel(d.dc, 0, 0);
        SetPixel(d.dc, 0, 0, back);
        EXPECT_EQ(*w, WORD(v << 11 | (v * 2) << 5 | v)) << v;
    }
    *w = 0xFFFF;
    EXPECT_EQ(GetPixel(d.dc, 0, 0), RGB(255, 255, 255));
    *w = 0;
    EXPECT_EQ(GetPixel(d.dc, 0, 0), RGB(0, 0, 0));
}

TEST_F(Colours, PaletteDepthsTakeTheNearestEntry)
{
    // RGBQUAD lists blue, green, red, so index 1 is red and index 3 is blue. (10,10,100) is nearer
    // black (10200) than blue (24225 by squared distance). At 4 bits, pixel 0 sits in the high
    // nibble, hence 0x10.
    std::vector<RGBQUAD> palette = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
    for (int bpp : {4, 8}) {
        DibDC d(2, 1, bpp, true, palette);
        SetPixel(d.dc, 0, 0, RGB(200, 30, 20)); // nearest: red (index 1)
        SetPixel(d.dc, 1, 0, RGB(10, 10, 100)); // nearest: black (index 0)
        const BYTE* b = static_cast<const BYTE*>(d.bits);
        if (bpp == 8) {
            EXPECT_EQ(b[0], 1);
            EXPECT_EQ(b[1], 0);
        } else {
            EXPECT_EQ(b[0], 0x10);
        }
        EXPECT_EQ(d.At(0, 0), RGB(255, 0, 0));
    }
    DibDC mono(8, 1, 1, true, {{0, 0, 0, 0}, {255, 255, 255, 0}});
    SetPixel(mono.dc, 1, 0, RGB(200, 200, 200));
    SetPixel(mono.dc, 2, 0, RGB(50, 50, 50));
    // Pixel 0 is the top bit, so only pixel 1 turning white gives 0x40.
    EXPECT_EQ(static_cast<const BYTE*>(mono.bits)[0], 0x40);
}

TEST_F(Colours, EightBitSourcesExpandThroughTheirPalette)
{
    std::vector<RGBQUAD> palette = {{0, 0, 0, 0}, {0x33, 0x66, 0x99, 0}};
    DibDC src(1, 1, 8, true, palette);
    static_cast<BYTE*>(src.bits)[0] = 1;
    DibDC dst(1, 1, 24);
    BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), RGB(0x99, 0x66, 0x33));
}

} // namespace
