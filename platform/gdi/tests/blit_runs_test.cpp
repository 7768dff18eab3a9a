// The transfers drawn on every frame, whatever loops the processor runs them with (the suite runs
// once more with ATLAS_GDI_LOOPS=plain and =sse2): 16-bit copies to 32 and 24 bits and fills, over
// a table of odd widths, offsets and clips, against pixels worked out here from first principles,
// with every byte outside the drawn area left as it was.
#include "gdi_fixture.h"

#include <random>

using namespace gdi_test;

namespace {

class BlitRuns : public GdiTest {};

constexpr BYTE kUntouched = 0xA5;

struct Layout16 {
    const char* name;
    DWORD red, green, blue;
    int redShift, greenBits;
};

const Layout16 k565{"565", 0xF800, 0x07E0, 0x001F, 11, 6};
const Layout16 k555{"555", 0x7C00, 0x03E0, 0x001F, 10, 5};

// A channel of `bits` bits widened to eight by repeating its bits from the top.
uint32_t Widen(uint32_t v, int bits)
{
    uint32_t out = 0;
    for (int pos = 8 - bits; pos > -bits; pos -= bits)
        out |= pos >= 0 ? v << pos : v >> -pos;
    return out & 0xFF;
}

// Blue, green, red bytes of a 16-bit pixel of layout `l`.
void Expand(const Layout16& l, uint32_t p, BYTE out[3])
{
    out[0] = BYTE(Widen(p & 0x1F, 5));
    out[1] = BYTE(Widen((p >> 5) & ((1u << l.greenBits) - 1), l.greenBits));
    out[2] = BYTE(Widen((p >> l.redShift) & 0x1F, 5));
}

BYTE* TopRow(const DibDC& d, int y)
{
    return static_cast<BYTE*>(d.bits) + ptrdiff_t(d.height - 1 - y) * d.stride;
}

struct CopyCase {
    const char* what;
    int dstX, dstY, srcX, srcY;
    int clipLeft, clipRight; // a clip band of the destination's columns; 0, 0 for none
    bool twoClipRects;       // the band split in two by a gap

    // Selects the case's clip into `dc`, whose bitmap is `height` rows high.
    void SelectClip(HDC dc, int height) const
    {
        if (clipRight <= clipLeft)
            return;
        HRGN clip = CreateRectRgn(clipLeft, 0, clipRight, height);
        if (twoClipRects) {
            HRGN gap = CreateRectRgn(clipLeft + 3, 0, clipLeft + 5, height);
            CombineRgn(clip, clip, gap, RGN_DIFF);
            DeleteObject(gap);
        }
        SelectClipRgn(dc, clip);
        DeleteObject(clip);
    }
    // Whether the clip keeps the transfer off destination column `dx`.
    bool ClippedAway(int dx) const
    {
        return clipRight > clipLeft &&
               (dx < clipLeft || dx >= clipRight || (twoClipRects && dx >= clipLeft + 3 && dx < clipLeft + 5));
    }
};

const CopyCase kCopies[] = {
    {"whole", 0, 0, 0, 0, 0, 0, false},
    {"shifted both ways", 3, 1, 5, 2, 0, 0, false},
    {"starting left of the destination", -3, 0, 0, 0, 0, 0, false},
    {"reaching past the source's right edge", 0, 0, 9, 0, 0, 0, false},
    {"source to the left of its bitmap", 2, 0, -2, 0, 0, 0, false},
    {"clipped to a band", 1, 0, 0, 0, 2, 19, false},
    {"clipped to two bands", 0, 1, 1, 0, 1, 40, true},
};

const int kWidths[] = {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 47, 63, 64, 65, 100, 257};

TEST_F(BlitRuns, SixteenBitCopiesWidenEveryPixelAndTouchNothingElse)
{
    std::mt19937 random(11);
    for (const Layout16* layout : {&k565, &k555}) {
        for (int dstBpp : {32, 24}) {
            for (int width : kWidths) {
                for (const CopyCase& c : kCopies) {
                    const int height = 3;
                    DibDC src(width + 6, height + 2, 16, false, {}, {layout->red, layout->green, layout->blue});
                    for (int y = 0; y < src.height; ++y)
                        for (int x = 0; x < src.width; ++x) {
                            uint32_t v = random() & 0xFFFF;
                            TopRow(src, y)[2 * x] = BYTE(v);
                            TopRow(src, y)[2 * x + 1] = BYTE(v >> 8);
                        }
                    DibDC dst(width + 8, height + 3, dstBpp);
                    std::memset(dst.bits, kUntouched, size_t(dst.stride) * size_t(dst.height));
                    c.SelectClip(dst.dc, dst.height);
                    ASSERT_TRUE(BitBlt(dst.dc, c.dstX, c.dstY, width, height, src.dc, c.srcX, c.srcY, SRCCOPY));
                    SelectClipRgn(dst.dc, nullptr);

                    // The expected bytes: the untouched fill, and each copied pixel widened.
                    std::vector<BYTE> expected(size_t(dst.stride) * size_t(dst.height), kUntouched);
                    const int bytes = dstBpp / 8;
                    for (int j = 0; j < height; ++j)
                        for (int i = 0; i < width; ++i) {
                            int dx = c.dstX + i, dy = c.dstY + j, sx = c.srcX + i, sy = c.srcY + j;
                            if (dx < 0 || dx >= dst.width || dy < 0 || dy >= dst.height)
                                continue;
                            if (sx < 0 || sx >= src.width || sy < 0 || sy >= src.height)
                                continue;
                            if (c.ClippedAway(dx))
                                continue;
                            const BYTE* s = TopRow(src, sy) + 2 * sx;
                            BYTE* out = expected.data() + ptrdiff_t(dst.height - 1 - dy) * dst.stride + dx * bytes;
                            Expand(*layout, uint32_t(s[0]) | (uint32_t(s[1]) << 8), out);
                            if (bytes == 4)
                                out[3] = 0;
                        }
                    ASSERT_EQ(dst.Bytes(), expected)
                        << layout->name << " to " << dstBpp << " bits, width " << width << ", " << c.what;
                }
            }
        }
    }
}

// The same copies give the pixels the pixel-by-pixel reading gives, large enough that the
// conversion would otherwise go through a table.
TEST_F(BlitRuns, LargeCopiesAgreeWithPixelReading)
{
    for (const Layout16* layout : {&k565, &k555}) {
        DibDC src(517, 300, 16, false, {}, {layout->red, layout->green, layout->blue});
        auto* words = static_cast<WORD*>(src.bits);
        for (int i = 0; i < src.stride / 2 * 300; ++i)
            words[i] = WORD(i * 2654435761u >> 16);
        for (int bpp : {32, 24}) {
            DibDC dst(517, 300, bpp);
            BitBlt(dst.dc, 0, 0, 517, 300, src.dc, 0, 0, SRCCOPY);
            for (int y = 0; y < 300; y += 13)
                for (int x = 0; x < 517; ++x)
                    ASSERT_EQ(dst.At(x, y), src.At(x, y)) << layout->name << " to " << bpp << " at " << x << "," << y;
        }
    }
}

// The bytes a colour becomes at each depth (channels truncated; 16 bits as 5-5-5).
std::vector<BYTE> PixelBytes(COLORREF c, int bpp)
{
    uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    switch (bpp) {
    case 16: {
        uint32_t v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        return {BYTE(v), BYTE(v >> 8)};
    }
    case 24:
        return {BYTE(b), BYTE(g), BYTE(r)};
    default:
        return {BYTE(b), BYTE(g), BYTE(r), 0};
    }
}

struct FillCase {
    const char* what;
    RECT rect;
    int clipLeft, clipRight; // 0, 0 for none
};

TEST_F(BlitRuns, FillsWriteTheBrushColourOverOddRunsAndClips)
{
    const FillCase cases[] = {
        {"one pixel", {0, 0, 1, 1}, 0, 0},
        {"odd run", {3, 1, 20, 4}, 0, 0},
        {"past every edge", {-5, -2, 300, 300}, 0, 0},
        {"clipped", {0, 0, 40, 5}, 7, 22},
    };
    // Each channel byte the same (memset-able) and all different.
    for (COLORREF colour : {RGB(0x12, 0x9A, 0xF7), RGB(0x40, 0x40, 0x40), RGB(255, 255, 255)}) {
        for (int bpp : {16, 24, 32}) {
            for (int width : {1, 3, 7, 17, 33, 65}) {
                for (const FillCase& c : cases) {
                    for (int call = 0; call < 3; ++call) {
                        DibDC d(width, 6, bpp);
                        std::memset(d.bits, kUntouched, size_t(d.stride) * size_t(d.height));
                        if (c.clipRight > c.clipLeft) {
                            HRGN clip = CreateRectRgn(c.clipLeft, 0, c.clipRight, 6);
                            SelectClipRgn(d.dc, clip);
                            DeleteObject(clip);
                        }
                        HBRUSH brush = CreateSolidBrush(colour);
                        const RECT& r = c.rect;
                        const char* how = call == 0 ? "FillRect" : call == 1 ? "PatBlt" : "Rectangle without a pen";
                        if (call == 0) {
                            FillRect(d.dc, &r, brush);
                        } else {
                            HGDIOBJ old = SelectObject(d.dc, brush);
                            HGDIOBJ oldPen = SelectObject(d.dc, GetStockObject(NULL_PEN));
                            if (call == 1)
                                PatBlt(d.dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
                            else // a pen-less rectangle ends a pixel short on the right and bottom
                                Rectangle(d.dc, r.left, r.top, r.right + 1, r.bottom + 1);
                            SelectObject(d.dc, oldPen);
                            SelectObject(d.dc, old);
                        }
                        DeleteObject(brush);
                        std::vector<BYTE> expected(size_t(d.stride) * size_t(d.height), kUntouched);
                        std::vector<BYTE> pixel = PixelBytes(colour, bpp);
                        for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(6, r.bottom); ++y)
                            for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(width, r.right); ++x) {
                                if (c.clipRight > c.clipLeft && (x < c.clipLeft || x >= c.clipRight))
                                    continue;
                                std::memcpy(expected.data() + ptrdiff_t(5 - y) * d.stride + x * (bpp / 8), pixel.data(),
                                            pixel.size());
                            }
                        ASSERT_EQ(d.Bytes(), expected)
                            << how << ", " << bpp << " bits, width " << width << ", " << c.what << ", colour "
                            << std::hex << colour;
                    }
                }
            }
        }
    }
}

// Bit b of the result is bit (P_b * 4 + S_b * 2 + D_b) of the operation's truth table.
uint32_t ByTruthTable(BYTE code, uint32_t p, uint32_t s, uint32_t d)
{
    uint32_t out = 0;
    for (int b = 0; b < 32; ++b) {
        int index = int(((p >> b) & 1) << 2 | ((s >> b) & 1) << 1 | ((d >> b) & 1));
        out |= uint32_t((code >> index) & 1) << b;
    }
    return out;
}

// A monochrome picture laid over colour pixels with an operation, as the scale bar is painted on
// every frame: each pixel follows the truth table with the source's 0 bits in the text colour and
// 1 bits in the background colour, over odd widths, offsets and clips, nothing else touched.
TEST_F(BlitRuns, MonochromeOperationsFollowTheTruthTableOverOddRunsAndClips)
{
    std::mt19937 random(23);
    const COLORREF text = RGB(0x10, 0x80, 0xF0), background = RGB(0xFF, 0xFF, 0xFF), brush = RGB(0x2C, 0xE0, 0x55);
    for (int dstBpp : {16, 32}) {
        // 5-6-5 for 16 bits, as the globe surfaces are.
        const std::vector<DWORD> masks =
            dstBpp == 16 ? std::vector<DWORD>{0xF800, 0x07E0, 0x001F} : std::vector<DWORD>{};
        const uint32_t valueMask = dstBpp == 16 ? 0xFFFF : 0xFFFFFF;
        auto pack = [&](COLORREF c) -> uint32_t {
            if (dstBpp == 32)
                return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
            return ((uint32_t(GetRValue(c)) >> 3) << 11) | ((uint32_t(GetGValue(c)) >> 2) << 5) | (GetBValue(c) >> 3);
        };
        for (BYTE code : {BYTE(0xE2), BYTE(0x88), BYTE(0xEE), BYTE(0x66), BYTE(0xB8), BYTE(0x1D)}) {
            for (int width : kWidths) {
                for (const CopyCase& c : kCopies) {
                    const int height = 3;
                    const int srcW = width + 6, srcH = height + 2;
                    const int rowBytes = ((srcW + 15) / 16) * 2;
                    std::vector<BYTE> monoBits(size_t(rowBytes) * size_t(srcH));
                    for (BYTE& b : monoBits)
                        b = BYTE(random());
                    HBITMAP mono = CreateBitmap(srcW, srcH, 1, 1, monoBits.data());
                    HDC monoDC = CreateCompatibleDC(nullptr);
                    HGDIOBJ oldMono = SelectObject(monoDC, mono);

                    DibDC dst(width + 8, height + 3, dstBpp, false, {}, masks);
                    auto* bytes = static_cast<BYTE*>(dst.bits);
                    for (size_t i = 0; i < size_t(dst.stride) * size_t(dst.height); ++i)
                        bytes[i] = BYTE(random());
                    const std::vector<BYTE> before = dst.Bytes();
                    SetTextColor(dst.dc, text);
                    SetBkColor(dst.dc, background);
                    HBRUSH paint = CreateSolidBrush(brush);
                    HGDIOBJ oldBrush = SelectObject(dst.dc, paint);
                    c.SelectClip(dst.dc, dst.height);
                    ASSERT_TRUE(BitBlt(dst.dc, c.dstX, c.dstY, width, height, monoDC, c.srcX, c.srcY,
                                       DWORD(code) << 16 | 0x0746));
                    SelectClipRgn(dst.dc, nullptr);
                    SelectObject(dst.dc, oldBrush);
                    DeleteObject(paint);
                    SelectObject(monoDC, oldMono);
                    DeleteDC(monoDC);
                    DeleteObject(mono);

                    std::vector<BYTE> expected = before;
                    const int px = dstBpp / 8;
                    for (int j = 0; j < height; ++j)
                        for (int i = 0; i < width; ++i) {
                            int dx = c.dstX + i, dy = c.dstY + j, sx = c.srcX + i, sy = c.srcY + j;
                            if (dx < 0 || dx >= dst.width || dy < 0 || dy >= dst.height)
                                continue;
                            if (sx < 0 || sx >= srcW || sy < 0 || sy >= srcH)
                                continue;
                            if (c.ClippedAway(dx))
                                continue;
                            // Monochrome bitmaps are top-down rows of bits, the first pixel in the top bit.
                            const bool set =
                                (monoBits[size_t(sy) * size_t(rowBytes) + size_t(sx / 8)] >> (7 - sx % 8)) & 1;
                            BYTE* out = expected.data() + ptrdiff_t(dst.height - 1 - dy) * dst.stride + dx * px;
                            uint32_t d = 0;
                            std::memcpy(&d, out, size_t(px));
                            uint32_t v = ByTruthTable(code, pack(brush), pack(set ? background : text), d) & valueMask;
                            std::memcpy(out, &v, size_t(px));
                        }
                    ASSERT_EQ(dst.Bytes(), expected) << "operation " << std::hex << int(code) << std::dec << " on "
                                                     << dstBpp << " bits, width " << width << ", " << c.what;
                }
            }
        }
    }
}

} // namespace
