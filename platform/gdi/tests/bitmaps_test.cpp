// Bitmaps, device contexts and object selection.
#include "gdi_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace gdi_test;

namespace {

class Bitmaps : public GdiTest {};

// Row strides are rounded up to a multiple of four bytes: 3 pixels at 24 bits are 9 bytes, so 12;
// 33 pixels at 1 bit are 5 bytes, so 8; 3 pixels at 4 bits are 2 bytes, so 4. The image size is
// the stride times the 4 rows.
TEST_F(Bitmaps, DibSectionRowsArePaddedAndOrientedByHeightSign)
{
    struct Case {
        int width, bpp;
        LONG stride;
    };
    for (Case c : {Case{3, 24, 12}, Case{3, 16, 8}, Case{5, 8, 8}, Case{9, 1, 4}, Case{33, 1, 8}, Case{3, 4, 4},
                   Case{2, 32, 8}}) {
        for (bool topDown : {false, true}) {
            DibDC d(c.width, 4, c.bpp, topDown);
            ASSERT_NE(d.bitmap, nullptr);
            DIBSECTION ds;
            ASSERT_EQ(GetObject(d.bitmap, sizeof ds, &ds), int(sizeof ds));
            EXPECT_EQ(ds.dsBm.bmWidthBytes, c.stride) << c.width << "x" << c.bpp;
            EXPECT_EQ(ds.dsBm.bmBits, d.bits);
            EXPECT_EQ(ds.dsBmih.biBitCount, c.bpp);
            EXPECT_EQ(ds.dsBmih.biHeight, topDown ? -4 : 4);
            EXPECT_EQ(ds.dsBmih.biSizeImage, DWORD(c.stride * 4));
            // The top-left pixel lives in the first row in memory only for a top-down bitmap.
            SetPixel(d.dc, 0, 0, RGB(255, 255, 255));
            const BYTE* bytes = static_cast<const BYTE*>(d.bits);
            // In a bottom-up bitmap of 4 rows, the top row is the last in memory, 3 strides in.
            const BYTE* top = topDown ? bytes : bytes + 3 * c.stride;
            EXPECT_NE(top[0], 0) << c.width << "x" << c.bpp << (topDown ? " top-down" : " bottom-up");
        }
    }
}

TEST_F(Bitmaps, BitFieldsMasksAreReportedAndRgb565HasSixGreenBits)
{
    DibDC d(2, 1, 16, false, {}, {0xF800, 0x07E0, 0x001F});
    DIBSECTION ds;
    ASSERT_EQ(GetObject(d.bitmap, sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(ds.dsBmih.biCompression, BI_BITFIELDS);
    EXPECT_EQ(ds.dsBitfields[0], 0xF800u);
    EXPECT_EQ(ds.dsBitfields[1], 0x07E0u);
    EXPECT_EQ(ds.dsBitfields[2], 0x001Fu);
    SetPixel(d.dc, 0, 0, RGB(0, 4, 0)); // green 4 survives in 6 bits, not in 5
    // Green 4 keeps 4 >> 2 = 1 in six bits, which sits at bit 5, so the word is 0x0020. Red and
    // blue are zero.
    EXPECT_EQ(static_cast<WORD*>(d.bits)[0], 0x0020);
}

// Each bad case is refused: zero or negative sizes, 12 bits per pixel, RLE8, a 100000 x 100000 x
// 32 image of about 40 GB, and bitfields on 24 bits. A null BITMAPINFO is refused as well.
TEST_F(Bitmaps, RefusesWhatItCannotMake)
{
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biBitCount = 24;
    void* bits = reinterpret_cast<void*>(1);
    struct Bad {
        LONG width, height;
        WORD bpp;
        DWORD compression;
    };
    for (Bad b : {Bad{0, 4, 24, BI_RGB}, Bad{4, 0, 24, BI_RGB}, Bad{-4, 4, 24, BI_RGB}, Bad{4, 4, 12, BI_RGB},
                  Bad{4, 4, 8, BI_RLE8}, Bad{100000, 100000, 32, BI_RGB}, Bad{4, 4, 24, BI_BITFIELDS}}) {
        info.bmiHeader.biWidth = b.width;
        info.bmiHeader.biHeight = b.height;
        info.bmiHeader.biBitCount = b.bpp;
        info.bmiHeader.biCompression = b.compression;
        EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
        EXPECT_EQ(bits, nullptr);
    }
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST_F(Bitmaps, OverlappingBitFieldMasksAreRefused)
{
    // The header followed by three DWORD masks, 12 bytes.
    std::vector<BYTE> storage(sizeof(BITMAPINFOHEADER) + 12);
    auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
    info->bmiHeader = BITMAPINFOHEADER{};
    info->bmiHeader.biWidth = 1;
    info->bmiHeader.biHeight = 1;
    info->bmiHeader.biBitCount = 16;
    info->bmiHeader.biCompression = BI_BITFIELDS;
    // In the first case green 0x0FE0 shares bit 0x0800 with red. The second has an empty blue
    // mask. In the third, red 0xF0F0 is not one run of bits. The fourth has red reaching past 16
    // bits.
    for (std::vector<DWORD> masks : {std::vector<DWORD>{0xF800, 0x0FE0, 0x001F},
                                     {0xF800, 0x07E0, 0},
                                     {0xF0F0, 0x0F00, 0x000F},
                                     {0x1F0000, 0x07E0, 0x001F}}) {
        std::memcpy(storage.data() + sizeof(BITMAPINFOHEADER), masks.data(), 12);
        void* bits = nullptr;
        EXPECT_EQ(CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    }
}

TEST_F(Bitmaps, CreateDibSectionFaultFailsCleanly)
{
    // The armed fault makes only the next CreateDIBSection fail: the second call must succeed.
    faults::Arm("CreateDIBSection");
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biBitCount = 16;
    void* bits = nullptr;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    HBITMAP again = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_NE(again, nullptr);
    DeleteObject(again);
}

// Window-sized bitmaps take their pixels from large pages, smaller ones from the heap: on either
// side of that size a bitmap starts cleared, holds every byte of every row, and draws to its last
// pixel; a "HeapAlloc" fault refuses it on both sides alike.
TEST_F(Bitmaps, BitmapsOnEitherSideOfTheLargePageSizeStartClearedAndHoldEveryByte)
{
    struct Case {
        int width, height, bpp;
    };
    // Just under 1 MB, exactly 1 MB, a 16-bit pane, a 32-bit screen, an odd 24-bit width.
    for (Case c :
         {Case{511, 512, 32}, Case{512, 512, 32}, Case{726, 957, 16}, Case{1024, 768, 32}, Case{1023, 767, 24}}) {
        std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bpp);
        DibDC d(c.width, c.height, c.bpp, true);
        ASSERT_NE(d.bitmap, nullptr) << what;
        auto* bytes = static_cast<BYTE*>(d.bits);
        const size_t size = size_t(d.stride) * size_t(c.height);
        // Every byte of a new bitmap is expected to be zero.
        EXPECT_EQ(std::count(bytes, bytes + size, BYTE(0)), ptrdiff_t(size)) << what;
        for (size_t i = 0; i < size; ++i)
            bytes[i] = BYTE(i * 7 + 1);
        // A step of 4093, under a 4096-byte page, samples every page of the buffer at a shifting
        // offset.
        for (size_t i = 0; i < size; i += 4093)
            ASSERT_EQ(bytes[i], BYTE(i * 7 + 1)) << what << " at " << i;
        EXPECT_EQ(bytes[size - 1], BYTE((size - 1) * 7 + 1)) << what;
        SetPixel(d.dc, c.width - 1, c.height - 1, RGB(255, 255, 255));
        EXPECT_EQ(d.At(c.width - 1, c.height - 1), RGB(255, 255, 255)) << what;

        // The fault is armed after the bitmap above exists, so only this second request, of the
        // same size, meets it.
        faults::Arm("HeapAlloc");
        BITMAPINFO info{};
        info.bmiHeader.biWidth = c.width;
        info.bmiHeader.biHeight = c.height;
        info.bmiHeader.biBitCount = WORD(c.bpp);
        // Starts non-null, so the check also requires the failed call to return null.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << what;
        // Disarmed so that no armed fault carries into the next case's DibDC.
        faults::DisarmAll();
    }
}

TEST_F(Bitmaps, ScreenDescribesTheVirtualScreen)
{
    gdi::ScreenSettings saved = gdi::Screen();
    gdi::ScreenSettings s;
    s.width = 800;
    s.height = 600;
    s.bitsPerPixel = 16;
    s.dpiX = 120;
    s.dpiY = 96;
    gdi::SetScreen(s);
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 800);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 600);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 120);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_NE(GetDeviceCaps(screen, RASTERCAPS) & RC_BITBLT, 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    // A bitmap compatible with the screen has its depth.
    HBITMAP b = CreateCompatibleBitmap(screen, 3, 2);
    BITMAP bm;
    ASSERT_EQ(GetObject(b, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 16);
    // A compatible bitmap is not a DIB section, so it exposes no pixel pointer.
    EXPECT_EQ(bm.bmBits, nullptr);
    DeleteObject(b);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    gdi::SetScreen(saved);
    // Armed after the restore: the next GetDC gives no context.
    faults::Arm("GetDC");
    EXPECT_EQ(GetDC(nullptr), nullptr);
}

TEST_F(Bitmaps, FreshMemoryDCMakesMonochromeCompatibleBitmaps)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // A new memory DC's compatible bitmaps are expected to be one bit deep.
    HBITMAP mono = CreateCompatibleBitmap(dc, 8, 2);
    BITMAP bm;
    GetObject(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(mono);
    DeleteDC(dc);
}

TEST_F(Bitmaps, SelectObjectReturnsThePreviousObjectOfItsKind)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP a = CreateBitmap(4, 4, 1, 1, nullptr);
    HBITMAP b = CreateBitmap(4, 4, 1, 32, nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ original = SelectObject(dc, a);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(SelectObject(dc, b), a);
    HGDIOBJ stockPen = SelectObject(dc, pen);
    // A memory DC starts with the stock black pen.
    EXPECT_EQ(stockPen, GetStockObject(BLACK_PEN));
    // Selected objects are not deleted; once deselected they are.
    EXPECT_FALSE(DeleteObject(b));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(SelectObject(dc, original), b);
    EXPECT_EQ(SelectObject(dc, stockPen), pen);
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_TRUE(DeleteObject(pen));
    // A deleted handle is refused everywhere.
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(SelectObject(dc, pen), nullptr);
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_TRUE(DeleteDC(dc));
    // A deleted DC fails a second DeleteDC, and its attributes can no longer be set: SetTextColor
    // gives CLR_INVALID.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
}

TEST_F(Bitmaps, ABitmapIsSelectedIntoOneMemoryDCAtATime)
{
    HDC one = CreateCompatibleDC(nullptr);
    HDC two = CreateCompatibleDC(nullptr);
    HBITMAP b = CreateBitmap(2, 2, 1, 32, nullptr);
    HGDIOBJ previous = SelectObject(one, b);
    // While b is selected into `one`, selecting it into `two` fails with null.
    EXPECT_EQ(SelectObject(two, b), nullptr);
    SelectObject(one, previous);
    DeleteObject(b);
    DeleteDC(one);
    DeleteDC(two);
}

TEST_F(Bitmaps, CreateCompatibleDCFaultGivesNoContext)
{
    faults::Arm("CreateCompatibleDC");
    EXPECT_EQ(CreateCompatibleDC(nullptr), nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_NE(dc, nullptr);
    DeleteDC(dc);
}

TEST_F(Bitmaps, CreateBitmapTakesWordAlignedTopDownRows)
{
    // Rows are padded to a 2-byte word and a set bit is white. Row 0, 0xA0 = 1010, makes pixel 0
    // white and pixel 1 black; row 1, 0x50 = 0101, makes pixel 1 white.
    const BYTE rows[] = {0xA0, 0x00, 0x50, 0x00}; // 4 x 2, two bytes a row
    HBITMAP b = CreateBitmap(4, 2, 1, 1, rows);
    EXPECT_EQ(gdi::BitmapPixel(b, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(gdi::BitmapPixel(b, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(gdi::BitmapPixel(b, 1, 1), RGB(255, 255, 255));
    // Column 4 is one past a 4-wide bitmap.
    EXPECT_EQ(gdi::BitmapPixel(b, 4, 1), CLR_INVALID);
    DeleteObject(b);
    // Two planes are refused.
    EXPECT_EQ(CreateBitmap(4, 2, 2, 1, nullptr), nullptr);
}

TEST_F(Bitmaps, AttributesReturnTheirPreviousValues)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // A memory DC starts with black text, a white background, OPAQUE, R2_COPYPEN and BLACKONWHITE.
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(dc, RGB(4, 5, 6)), RGB(255, 255, 255));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(SetROP2(dc, R2_XORPEN), R2_COPYPEN);
    EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dc, 0), 0);
    EXPECT_EQ(GetStretchBltMode(dc), COLORONCOLOR);
    EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
    DeleteDC(dc);
}

TEST_F(Bitmaps, GetObjectDescribesPensBrushesAndFonts)
{
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(9, 8, 7));
    LOGPEN lp;
    ASSERT_EQ(GetObject(pen, sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(9, 8, 7));
    HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
    LOGBRUSH lb;
    ASSERT_EQ(GetObject(brush, sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbStyle, BS_SOLID);
    EXPECT_EQ(lb.lbColor, RGB(1, 1, 1));
    LOGFONT in;
    in.lfHeight = -13;
    std::strcpy(in.lfFaceName, gdi::kBuiltinFontFace);
    HFONT font = CreateFontIndirect(&in);
    LOGFONT out;
    ASSERT_EQ(GetObject(font, sizeof out, &out), int(sizeof out));
    EXPECT_EQ(out.lfHeight, -13);
    EXPECT_STREQ(out.lfFaceName, gdi::kBuiltinFontFace);
    // A buffer smaller than a LOGFONT gets nothing and returns 0.
    EXPECT_EQ(GetObject(font, 4, &out), 0); // too small a buffer
    EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
    EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
    EXPECT_EQ(GetObjectType(font), OBJ_FONT);
    EXPECT_EQ(GetObjectType(GetStockObject(NULL_BRUSH)), OBJ_BRUSH);
    // Deleting a stock object reports success, yet the object stays usable.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))); // stock objects stay
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
}

} // namespace
