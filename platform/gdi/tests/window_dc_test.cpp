// Window device contexts: drawing lands in the window's bitmap at its origin, inside its visible area.
#include "gdi_fixture.h"

using namespace gdi_test;

namespace {

class WindowDCs : public GdiTest {};

TEST_F(WindowDCs, DrawsAtTheOriginClippedToTheVisibleArea)
{
    DibDC backing(8, 5, 32);
    FakeWindow window(backing.bitmap);
    HDC dc = gdi::CreateWindowDC(&window);
    ASSERT_NE(dc, nullptr);
    // The rectangle spans DC x -1 to 8 and y 0 to 9, far past the window. Only the part inside its
    // visible area turns white: bitmap columns 2-5 of rows 1-3.
    EXPECT_TRUE(PatBlt(dc, -1, 0, 10, 10, WHITENESS));
    EXPECT_EQ(backing.Picture(), Rows({"........", "..####..", "..####..", "..####..", "........"}));
    ASSERT_FALSE(window.changed.empty());
    // What changed is what the visible area let through, not the whole rectangle asked for.
    EXPECT_EQ(window.changed.back(), (RECT{2, 1, 6, 4}));
    // The window moved inside its bitmap and lost its left column to a sibling.
    window.origin = POINT{3, 2};
    // Visible areas are in bitmap coordinates. With DC x mapped to bitmap x+3, only DC columns 1-3
    // of row 0 stay drawable.
    window.visible = {{4, 2, 7, 3}};
    // DC (0,0) lands on bitmap (3,2), left of the visible area, so no pixel is read. DC (1,0) is
    // bitmap (4,2), still white from the first fill.
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255));
    // Blackens bitmap (4..6, 2). Column 6 was already black, so the row reads ..##.... afterwards.
    PatBlt(dc, 0, 0, 10, 10, BLACKNESS);
    EXPECT_EQ(backing.Picture(), Rows({"........", "..####..", "..##....", "..####..", "........"}));
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    // The visible area {4,2,7,3} minus the origin (3,2).
    EXPECT_EQ(box, (RECT{1, 0, 4, 1}));
    // Its own clip region is in DC coordinates.
    HRGN clip = CreateRectRgn(0, 0, 2, 1);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    // The clip (DC columns 0-1) meets the visible area (DC columns 1-3) only at DC column 1. That
    // is bitmap (4,2), the one pixel that turns white again.
    PatBlt(dc, 0, 0, 10, 10, WHITENESS);
    EXPECT_EQ(backing.Picture(), Rows({"........", "..####..", "..###...", "..####..", "........"}));
    EXPECT_EQ(gdi::WindowDCTarget(dc), &window);
    EXPECT_EQ(gdi::DCBitmap(dc), backing.bitmap);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(WindowDCs, WithoutABitmapDrawingDoesNothing)
{
    FakeWindow window(nullptr);
    HDC dc = gdi::CreateWindowDC(&window);
    // PatBlt still reports success when there is no bitmap to write into, and nothing can be read
    // back.
    EXPECT_TRUE(PatBlt(dc, 0, 0, 4, 4, WHITENESS));
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    DeleteDC(dc);
}

class FakeProvider : public gdi::WindowDCProvider {
public:
    // Records which window was asked for and hands out a DC drawing on target.
    HDC GetWindowDC(HWND window) override
    {
        asked = window;
        return gdi::CreateWindowDC(target);
    }
    // Returns DeleteDC's result. The test expects ReleaseDC to report 1 when this succeeds.
    int ReleaseWindowDC(HWND, HDC dc) override { return DeleteDC(dc); }
    gdi::WindowTarget* target = nullptr;
    HWND asked = nullptr;
};

TEST_F(WindowDCs, GetDCOfAWindowGoesToTheWindowManager)
{
    DibDC backing(4, 4, 32);
    FakeWindow window(backing.bitmap);
    FakeProvider provider;
    provider.target = &window;
    // GetDC hands this handle to the provider unchanged. The provider only records it, so no
    // window lies behind it.
    auto* hwnd = reinterpret_cast<HWND>(0x1234);
    EXPECT_EQ(GetDC(hwnd), nullptr); // no window manager yet
    gdi::SetWindowDCProvider(&provider);
    HDC dc = GetDC(hwnd);
    EXPECT_EQ(provider.asked, hwnd);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(gdi::WindowDCTarget(dc), &window);
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
    // Unregisters the provider so that later tests start with no window manager, as the first
    // GetDC above expects.
    gdi::SetWindowDCProvider(nullptr);
}

} // namespace

namespace {

class DeviceDCs : public GdiTest {};

TEST_F(DeviceDCs, APageDCAnswersWithItsOwnCapabilitiesAndDrawsIntoThePage)
{
    HDC screen = GetDC(nullptr);
    // The screen DC serves only to make a bitmap in its format, and it is released before the page
    // DC is made.
    HBITMAP page = CreateCompatibleBitmap(screen, 80, 110);
    ReleaseDC(nullptr, screen);
    gdi::DeviceCaps caps;
    caps.width = 80;
    caps.height = 110;
    caps.dpiX = 10;
    caps.dpiY = 20;
    // No raster capabilities, so the RC_BITBLT bit read back below is clear.
    caps.rasterCaps = 0;
    HDC dc = gdi::CreateDeviceDC(page, caps);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 80);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 110);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 10);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 20);
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT, 0);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    // A second DC cannot take the same page.
    EXPECT_EQ(gdi::CreateDeviceDC(page, caps), nullptr);
    // DIB pixels are stored blue, green, red, and each row is padded to four bytes, hence the
    // fourth byte.
    std::vector<BYTE> pixels = {0, 0, 255, 0}; // one red pixel, 24 bits
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biBitCount = 24;
    SetStretchBltMode(dc, COLORONCOLOR);
    // Stretches the 1x1 source over destination pixels x 10-14, y 20-24. So (12,22) is red, and
    // (15,22), just past the right edge, stays black.
    EXPECT_EQ(StretchDIBits(dc, 10, 20, 5, 5, 0, 0, 1, 1, pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(gdi::BitmapPixel(page, 12, 22), RGB(255, 0, 0));
    EXPECT_EQ(gdi::BitmapPixel(page, 15, 22), RGB(0, 0, 0));
    // DeleteObject refuses a bitmap while a DC still draws on it. After DeleteDC it succeeds.
    EXPECT_FALSE(DeleteObject(page)); // still the DC's page
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(page));
}

} // namespace
