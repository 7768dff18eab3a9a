// The composed screen kept between compositions: after every kind of change the screen read back is
// the one composed from scratch, pixel by pixel, from the windows' own bitmaps.
#include "platform/user_backend.h"
#include "wm_fixture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

namespace hl = user::headless;

using ComposedScreen = wmtest::WmTest;

// The size WmTest gives the headless screen, so both compositions cover the same pixels.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// The screen as a plain reference composes it: the desktop colour, then each visible top-level
// window's bitmap pixel by pixel, bottom to top, inside its region.
std::vector<COLORREF> Reference()
{
    // Starts from the desktop colour, which shows wherever no window covers.
    std::vector<COLORREF> screen(size_t(kWidth) * kHeight, GetSysColor(COLOR_BACKGROUND));
    // Bottom to top, so a higher window's pixels overwrite those of the windows below it.
    for (HWND h : user::TopLevelsBottomToTop()) {
        // Hidden and minimised windows leave no pixels.
        if (!IsWindowVisible(h) || IsIconic(h))
            continue;
        RECT r;
        GetWindowRect(h, &r);
        HBITMAP backing = user::BackingBitmap(h);
        // A null region means the whole window rectangle is used.
        HRGN region = user::WindowRegion(h);
        // The window rectangle is clipped to the screen, so windows partly off screen are handled.
        for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(kHeight, r.bottom); ++y)
            for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(kWidth, r.right); ++x)
                if (!region || PtInRegion(region, x - r.left, y - r.top))
                    screen[size_t(y) * kWidth + size_t(x)] = gdi::BitmapPixel(backing, x - r.left, y - r.top);
    }
    return screen;
}

std::vector<COLORREF> Composed()
{
    // ComposeScreen returns a new bitmap, deleted once its pixels are copied.
    HBITMAP bitmap = hl::ComposeScreen();
    std::vector<COLORREF> screen;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            screen.push_back(gdi::BitmapPixel(bitmap, x, y));
    DeleteObject(bitmap);
    return screen;
}

void Fill(HWND h, const RECT& r, COLORREF colour)
{
    // Drawing through GetDC outside WM_PAINT must still reach the window's bitmap and the screen.
    HDC dc = GetDC(h);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(h, dc);
}

TEST_F(ComposedScreen, AfterEveryChangeTheScreenIsTheOneComposedFromScratch)
{
    std::map<HWND, COLORREF> colours;
    handlers[WM_PAINT] = PaintWith(&colours);
    HWND back = Top(20, 20, 200, 150);
    HWND front = Top(120, 80, 150, 120);
    HWND child = Child(back, 10, 10, 60, 40);
    colours[back] = RGB(10, 20, 200);
    colours[front] = RGB(200, 20, 10);
    colours[child] = RGB(20, 200, 10);
    // Both windows are painted before the first composition, so the first step compares painted
    // windows.
    UpdateWindow(back);
    UpdateWindow(front);

    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"first composition", [] {}},
        {"drawing outside a paint",
         [&] {
             Fill(back, RECT{30, 100, 90, 130}, RGB(250, 250, 0));
         }},
        {"drawing into a child",
         [&] {
             Fill(child, RECT{0, 0, 20, 20}, RGB(0, 250, 250));
         }},
        {"many small drawings",
         [&] {
             for (int i = 0; i < 100; ++i)
                 Fill(back, RECT{i % 50 * 3, i / 50 * 3, i % 50 * 3 + 2, i / 50 * 3 + 2}, RGB(i, 100, 200 - i));
         }},
        {"a window moved", [&] { SetWindowPos(front, nullptr, 150, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
        {"a window resized", [&] { SetWindowPos(back, nullptr, 0, 0, 230, 170, SWP_NOMOVE | SWP_NOZORDER); }},
        {"the lower window raised", [&] { SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
        {"a window hidden", [&] { ShowWindow(back, SW_HIDE); }},
        {"drawn while hidden, then shown",
         [&] {
             Fill(back, RECT{0, 0, 200, 20}, RGB(120, 0, 120));
             // SW_SHOWNA shows the window without activating it, so the z-order is unchanged.
             ShowWindow(back, SW_SHOWNA);
         }},
        {"a region given",
         [&] {
             HRGN l = CreateRectRgn(0, 0, 150, 40);
             HRGN stem = CreateRectRgn(0, 0, 40, 120);
             CombineRgn(l, l, stem, RGN_OR);
             DeleteObject(stem);
             // The region's handle is given to the window, so it is not deleted here.
             SetWindowRgn(front, l, TRUE);
         }},
        {"pixels scrolled", [&] { ScrollWindow(back, 7, 5, nullptr, nullptr); }},
        {"a window minimised", [&] { ShowWindow(front, SW_MINIMIZE); }},
        {"a window destroyed", [&] { DestroyWindow(back); }},
        {"a window made", [&] { colours[Top(5, 5, 100, 100)] = RGB(90, 90, 90); }},
    };
    for (const Step& step : steps) {
        step.run();
        // A pixel read first (it composes what changed), then the whole screen.
        RECT r{};
        // The front window's current rectangle, so that the read pixel lies in a place this step
        // may have changed.
        GetWindowRect(front, &r);
        (void)hl::ScreenPixel(r.left + 1, r.top + 1);
        std::vector<COLORREF> composed = Composed();
        std::vector<COLORREF> reference = Reference();
        // Counts every pixel where the kept screen and the reference differ.
        size_t wrong = 0;
        for (size_t i = 0; i < composed.size(); ++i)
            wrong += composed[i] != reference[i];
        EXPECT_EQ(wrong, 0u) << step.what;
    }
    // A point off the screen reads as CLR_INVALID.
    EXPECT_EQ(hl::ScreenPixel(-1, 0), CLR_INVALID);
    EXPECT_EQ(hl::ScreenPixel(0, kHeight), CLR_INVALID);
}

} // namespace
