// Block transfers: every raster operation against its truth table, colour expansion of
// monochrome sources, clipping, overlapping copies, stretching and DIB sources.
#include "gdi_fixture.h"

#include <random>

using namespace gdi_test;

namespace {

class Blits : public GdiTest {};

// Bit b of the result is bit (P_b * 4 + S_b * 2 + D_b) of the operation's truth table.
BYTE Expected(BYTE code, BYTE p, BYTE s, BYTE d)
{
    BYTE out = 0;
    for (int b = 0; b < 8; ++b) {
        int index = (((p >> b) & 1) << 2) | (((s >> b) & 1) << 1) | ((d >> b) & 1);
        out |= BYTE(((code >> index) & 1) << b);
    }
    return out;
}

std::vector<RGBQUAD> GreyRamp()
{
    std::vector<RGBQUAD> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0});
    return palette;
}

TEST_F(Blits, EveryTernaryOperationFollowsItsTruthTable)
{
    // On 8-bit pictures with a grey ramp, pixel values are the indices, so results can be checked bit by bit.
    DibDC src(16, 4, 8, true, GreyRamp());
    DibDC dst(16, 4, 8, true, GreyRamp());
    std::mt19937 random(7);
    auto* s = static_cast<BYTE*>(src.bits);
    for (int i = 0; i < 64; ++i)
        s[i] = BYTE(random());
    std::vector<BYTE> d0(64);
    for (auto& v : d0)
        v = BYTE(random());
    const BYTE pattern = 0x5C;
    HBRUSH brush = CreateSolidBrush(RGB(pattern, pattern, pattern));
    HGDIOBJ old = SelectObject(dst.dc, brush);
    for (int code = 0; code < 256; ++code) {
        std::memcpy(dst.bits, d0.data(), 64);
        DWORD rop = DWORD(code) << 16;
        ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 16, 4, src.dc, 0, 0, rop));
        auto* d = static_cast<BYTE*>(dst.bits);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(d[i], Expected(BYTE(code), pattern, s[i], d0[i]))
                << "code " << std::hex << code << " pixel " << i;
    }
    SelectObject(dst.dc, old);
    DeleteObject(brush);
}

TEST_F(Blits, NamedOperationsOnColourPixels)
{
    const COLORREF S = RGB(0xF0, 0x0F, 0x33), D = RGB(0xAA, 0x55, 0x0F), P = RGB(0xCC, 0x99, 0x3C);
    auto op = [](COLORREF a) { return a & 0xFFFFFF; };
    struct Case {
        DWORD rop;
        COLORREF expected;
    };
    const Case cases[] = {
        {SRCCOPY, S},
        {SRCAND, S & D},
        {SRCPAINT, S | D},
        {SRCINVERT, S ^ D},
        {SRCERASE, op(S & ~D)},
        {NOTSRCCOPY, op(~S)},
        {NOTSRCERASE, op(~(S | D))},
        {MERGECOPY, P & S},
        {MERGEPAINT, op(~S | D)},
        {PATCOPY, P},
        {PATPAINT, op(P | ~S | D)},
        {PATINVERT, P ^ D},
        {DSTINVERT, op(~D)},
        {BLACKNESS, 0},
        {WHITENESS, 0xFFFFFF},
        {0xE20746, op((S & P) | (~S & D))},
    };
    DibDC src(1, 1, 32);
    DibDC dst(1, 1, 32);
    SetPixel(src.dc, 0, 0, S);
    HBRUSH brush = CreateSolidBrush(P);
    HGDIOBJ old = SelectObject(dst.dc, brush);
    for (const Case& c : cases) {
        SetPixel(dst.dc, 0, 0, D);
        EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, c.rop));
        EXPECT_EQ(dst.At(0, 0), c.expected) << std::hex << c.rop;
    }
    SelectObject(dst.dc, old);
    DeleteObject(brush);
}

TEST_F(Blits, MonochromeSourceTakesTheDestinationTextAndBackgroundColours)
{
    const BYTE rows[] = {0xA0, 0x00}; // white, black, white, black
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, rows);
    HDC monoDC = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(monoDC, mono);
    DibDC dst(4, 1, 32);
    SetTextColor(dst.dc, RGB(255, 0, 0));
    SetBkColor(dst.dc, RGB(0, 0, 255));
    BitBlt(dst.dc, 0, 0, 4, 1, monoDC, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.Picture(), "brbr\n");
    // The scale bar's operation: brush colour where the source is white, destination kept where black.
    SetTextColor(dst.dc, RGB(0, 0, 0));
    SetBkColor(dst.dc, RGB(255, 255, 255));
    dst.Fill(RGB(0, 0, 255));
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    HGDIOBJ oldBrush = SelectObject(dst.dc, green);
    BitBlt(dst.dc, 0, 0, 4, 1, monoDC, 0, 0, 0xE20746);
    EXPECT_EQ(dst.Picture(), "gbgb\n");
    SelectObject(dst.dc, oldBrush);
    DeleteObject(green);
    SelectObject(monoDC, old);
    DeleteDC(monoDC);
    DeleteObject(mono);
}

// The painted mask from a monochrome source, pixel by pixel against its formula in the destination's
// own values: 16-bit 565 (whose clear source bytes are passed over), 555 and 32-bit (whose bits
// outside the format the operation clears), with black-on-white and coloured text and background,
// sources starting inside a byte, runs shorter and longer than a byte, and rows of clear bytes,
// mixed bytes and set bits.
TEST_F(Blits, PaintedMaskFromMonochromeFollowsItsFormula)
{
    constexpr int kSourceWidth = 96;
    constexpr int kRows = 3;
    std::mt19937 random(11);
    std::vector<BYTE> rows(size_t(kSourceWidth / 8) * kRows);
    for (size_t i = 0; i < rows.size() / kRows; ++i) {
        rows[i] = i % 3 == 1 ? BYTE(random() | 1) : 0; // mostly clear bytes
        rows[rows.size() / kRows + i] = BYTE(random());
        rows[2 * rows.size() / kRows + i] = 0xFF;
    }
    HBITMAP mono = CreateBitmap(kSourceWidth, kRows, 1, 1, rows.data());
    HDC monoDC = CreateCompatibleDC(nullptr);
    HGDIOBJ oldMono = SelectObject(monoDC, mono);
    auto sourceBit = [&](int x, int y) {
        return (rows[size_t(y) * (kSourceWidth / 8) + size_t(x / 8)] >> (7 - x % 8)) & 1;
    };

    struct Format {
        int bpp;
        std::vector<DWORD> masks;
        uint32_t valueMask;
    };
    const Format formats[] = {{16, {0xF800, 0x07E0, 0x001F}, 0xFFFF}, {16, {}, 0x7FFF}, {32, {}, 0xFFFFFF}};
    const std::pair<COLORREF, COLORREF> inks[] = {{RGB(0, 0, 0), RGB(255, 255, 255)},
                                                  {RGB(200, 30, 0), RGB(10, 90, 250)}};
    const COLORREF brushColour = RGB(0, 255, 64);
    for (const Format& f : formats) {
        const int bytes = f.bpp / 8;
        // The destination's own value of a colour.
        auto value = [&](COLORREF c) {
            DibDC one(1, 1, f.bpp, true, {}, f.masks);
            SetPixel(one.dc, 0, 0, c);
            uint32_t v = 0;
            std::memcpy(&v, one.bits, size_t(bytes));
            return v;
        };
        const uint32_t pattern = value(brushColour);
        for (const auto& [text, background] : inks) {
            const uint32_t clear = value(text), set = value(background);
            for (int sx : {0, 3, 8, 13}) {
                for (int width : {1, 7, 8, 9, 23, 64}) {
                    DibDC dst(80, kRows, f.bpp, true, {}, f.masks);
                    auto* d = static_cast<BYTE*>(dst.bits);
                    for (LONG i = 0; i < dst.stride * kRows; ++i)
                        d[i] = BYTE(random()); // bits outside the format too
                    const std::vector<BYTE> before = dst.Bytes();
                    SetTextColor(dst.dc, text);
                    SetBkColor(dst.dc, background);
                    HBRUSH brush = CreateSolidBrush(brushColour);
                    HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
                    ASSERT_TRUE(BitBlt(dst.dc, 2, 0, width, kRows, monoDC, sx, 0, 0xE20746));
                    SelectObject(dst.dc, oldBrush);
                    DeleteObject(brush);
                    for (int y = 0; y < kRows; ++y) {
                        for (int x = 0; x < 80; ++x) {
                            const size_t at = size_t(y) * size_t(dst.stride) + size_t(x) * size_t(bytes);
                            uint32_t was = 0, now = 0;
                            std::memcpy(&was, before.data() + at, size_t(bytes));
                            std::memcpy(&now, d + at, size_t(bytes));
                            uint32_t expected = was;
                            if (x >= 2 && x < 2 + width) {
                                const uint32_t s = sourceBit(sx + x - 2, y) ? set : clear;
                                expected = ((s & pattern) | (~s & was)) & f.valueMask;
                            }
                            ASSERT_EQ(now, expected) << f.bpp << "-bit, mask " << std::hex << f.valueMask << std::dec
                                                     << ", source from " << sx << ", width " << width << ", pixel " << x
                                                     << "," << y << ", text " << std::hex << text;
                        }
                    }
                }
            }
        }
    }
    SelectObject(monoDC, oldMono);
    DeleteDC(monoDC);
    DeleteObject(mono);
}

TEST_F(Blits, ColourToMonochromeMarksTheSourceBackgroundColourWhite)
{
    DibDC src(3, 1, 32);
    SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
    SetPixel(src.dc, 1, 0, RGB(0, 255, 0));
    SetPixel(src.dc, 2, 0, RGB(255, 0, 0));
    SetBkColor(src.dc, RGB(255, 0, 0));
    HDC monoDC = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(monoDC, 3, 1);
    HGDIOBJ old = SelectObject(monoDC, mono);
    BitBlt(monoDC, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(gdi::BitmapPixel(mono, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(gdi::BitmapPixel(mono, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(gdi::BitmapPixel(mono, 2, 0), RGB(255, 255, 255));
    SelectObject(monoDC, old);
    DeleteObject(mono);
    DeleteDC(monoDC);
}

TEST_F(Blits, ClippedAtTheDestinationAndSourceEdges)
{
    DibDC src(2, 2, 32);
    src.Fill(RGB(255, 255, 255));
    DibDC dst(4, 4, 32);
    // Half outside the destination on the left and top.
    BitBlt(dst.dc, -1, -1, 2, 2, src.dc, 0, 0, SRCCOPY);
    // Reaching past the source's right and bottom edges: only the pixels that exist are copied.
    BitBlt(dst.dc, 2, 2, 3, 3, src.dc, 1, 1, SRCCOPY);
    EXPECT_EQ(dst.Picture(), Rows({"#...", "....", "..#.", "...."}));
}

TEST_F(Blits, OverlappingCopyWithinOneBitmap)
{
    DibDC d(5, 1, 8, true, GreyRamp());
    auto* p = static_cast<BYTE*>(d.bits);
    for (int i = 0; i < 5; ++i)
        p[i] = BYTE(i + 1);
    BitBlt(d.dc, 1, 0, 4, 1, d.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(std::vector<BYTE>(p, p + 5), (std::vector<BYTE>{1, 1, 2, 3, 4}));
    BitBlt(d.dc, 0, 0, 4, 1, d.dc, 1, 0, SRCCOPY);
    EXPECT_EQ(std::vector<BYTE>(p, p + 5), (std::vector<BYTE>{1, 2, 3, 4, 4}));
}

TEST_F(Blits, PatBltRefusesOperationsThatNeedASource)
{
    DibDC d(2, 2, 32);
    EXPECT_FALSE(PatBlt(d.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_TRUE(PatBlt(d.dc, 0, 0, 2, 2, WHITENESS));
    EXPECT_TRUE(PatBlt(d.dc, 1, 0, 1, 2, DSTINVERT));
    EXPECT_EQ(d.Picture(), Rows({"#.", "#."}));
    EXPECT_TRUE(PatBlt(d.dc, 0, 0, 2, 2, BLACKNESS));
    EXPECT_EQ(d.Picture(), Rows({"..", ".."}));
}

TEST_F(Blits, DepthConversionOnCopy)
{
    DibDC src565(1, 1, 16, false, {}, {0xF800, 0x07E0, 0x001F});
    static_cast<WORD*>(src565.bits)[0] = 0xFC01; // r 31, g 32, b 1
    DibDC dst32(1, 1, 32);
    BitBlt(dst32.dc, 0, 0, 1, 1, src565.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst32.At(0, 0), RGB(0xFF, 0x82, 0x08));
    SetPixel(dst32.dc, 0, 0, RGB(0x12, 0x34, 0x56));
    BitBlt(src565.dc, 0, 0, 1, 1, dst32.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(static_cast<WORD*>(src565.bits)[0], WORD((0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3)));
}

TEST_F(Blits, LargeSixteenBitCopiesConvertLikeSinglePixels)
{
    // Large transfers convert 16-bit pixels through a table; it must agree with the pixel reading.
    DibDC src(300, 300, 16, false, {}, {0xF800, 0x07E0, 0x001F});
    auto* words = static_cast<WORD*>(src.bits);
    for (int i = 0; i < 300 * 300; ++i)
        words[i] = WORD(i * 2654435761u >> 16);
    DibDC dst(300, 300, 32);
    BitBlt(dst.dc, 0, 0, 300, 300, src.dc, 0, 0, SRCCOPY);
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(dst.At(x, y), src.At(x, y)) << x << "," << y;
}

TEST_F(Blits, StretchModes)
{
    // 4 x 1 source: white black black white, onto 2 x 1. Without merging, each destination pixel
    // takes the source pixel under its centre (source 1 and 3).
    DibDC src(4, 1, 32);
    SetPixel(src.dc, 0, 0, RGB(255, 255, 255));
    SetPixel(src.dc, 3, 0, RGB(255, 255, 255));
    DibDC dst(2, 1, 32);
    struct Case {
        int mode;
        const char* expected;
    };
    for (Case c : {Case{COLORONCOLOR, ".#\n"}, Case{BLACKONWHITE, "..\n"}, Case{WHITEONBLACK, "##\n"}}) {
        SetStretchBltMode(dst.dc, c.mode);
        dst.Fill(RGB(255, 0, 0));
        StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
        EXPECT_EQ(dst.Picture(), c.expected) << c.mode;
    }
    // Enlarging repeats pixels; a negative width mirrors (the area runs from x + width to x).
    DibDC wide(8, 2, 32);
    SetPixel(src.dc, 1, 0, RGB(255, 0, 0));
    StretchBlt(wide.dc, 0, 0, 8, 2, src.dc, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(wide.Picture(), Rows({"##rr..##", "##rr..##"}));
    StretchBlt(wide.dc, 8, 0, -8, 2, src.dc, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(wide.Picture(), Rows({"##..rr##", "##..rr##"}));
}

TEST_F(Blits, StretchDIBitsColourOnColourFromABottomUpPicture)
{
    // 2 x 2, 24 bits, bottom-up: the first row in memory is the bottom row (red, green).
    std::vector<BYTE> pixels = {0, 0, 255, 0, 255, 0, 0, 0, /* bottom */ 255, 0, 0, 255, 255, 255, 0, 0 /* top */};
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 24;
    DibDC dst(4, 4, 32);
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 4, 4, 0, 0, 2, 2, pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(dst.Picture(), Rows({"bb##", "bb##", "rrgg", "rrgg"}));
    EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 4, 4, 0, 0, 2, 2, nullptr, &info, DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST_F(Blits, DrawingOnTheScreenDCSucceedsAndShowsNothing)
{
    HDC screen = GetDC(nullptr);
    DibDC src(2, 2, 32);
    EXPECT_TRUE(BitBlt(screen, 0, 0, 2, 2, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(screen, 0, 0), CLR_INVALID);
    ReleaseDC(nullptr, screen);
}

} // namespace
