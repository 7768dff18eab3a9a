// Top-level windows at the limits of their backing bitmaps: the smallest window, windows too large
// for their pixels (refused as the bitmap is), and a window resized on every frame of a drag.
#include "platform/user_backend.h"
#include "platform/winerror.h"
#include "wm_fixture.h"

#include <algorithm>

namespace {

namespace hl = user::headless;

using WindowLimits = wmtest::WmTest;

// The backing bitmap's size, {0, 0} when the window has none.
SIZE BackingSize(HWND top)
{
    gdi::BitmapInfo info;
    HBITMAP backing = user::BackingBitmap(top);
    if (!backing || !gdi::DescribeBitmap(backing, &info))
        return {0, 0};
    return {info.width, info.height};
}

TEST_F(WindowLimits, ATopLevelWindowTooLargeForItsPixelsIsNotMade)
{
    // The window's pixels are 32-bit: 8192 x 8192 is 256 MiB, the largest bitmap there is.
    struct Case {
        const char* what;
        int width, height;
        bool made;
    } cases[] = {
        {"one pixel", 1, 1, true},
        {"at the bitmap limit", 8192, 8192, true},
        {"one row above the limit", 8192, 8193, false},
        {"too wide", 1 << 28, 1, false},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        int objects = gdi::LiveObjectCount();
        HWND h = Top(0, 0, c.width, c.height, WS_POPUP);
        EXPECT_EQ(h != nullptr, c.made) << c.what;
        if (h) {
            SIZE size = BackingSize(h);
            EXPECT_EQ(size.cx, c.width) << c.what;
            EXPECT_EQ(size.cy, c.height) << c.what;
            DestroyWindow(h);
        } else {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY)) << c.what;
            EXPECT_TRUE(Of(WM_NCCREATE).empty()) << c.what << ": the window was never started";
        }
        EXPECT_EQ(gdi::LiveObjectCount(), objects) << c.what;
        log.clear();
    }
}

TEST_F(WindowLimits, ASizeTooLargeForThePixelsLeavesTheWindowAsItWas)
{
    std::map<HWND, COLORREF> colours;
    handlers[WM_PAINT] = PaintWith(&colours);
    HWND h = Top(10, 10, 100, 50);
    colours[h] = RGB(200, 30, 40);
    UpdateWindow(h);
    ASSERT_EQ(hl::ScreenPixel(50, 30), RGB(200, 30, 40));

    SetLastError(0);
    EXPECT_FALSE(SetWindowPos(h, nullptr, 0, 0, 8192, 8193, SWP_NOZORDER));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 50);
    SIZE size = BackingSize(h);
    EXPECT_EQ(size.cx, 100);
    EXPECT_EQ(size.cy, 50);
    EXPECT_EQ(hl::ScreenPixel(50, 30), RGB(200, 30, 40)) << "the old pixels stay on the screen";

    // A child that large cannot become a top-level window either: it stays where it was.
    HWND child = Child(h, 0, 0, 8192, 8193);
    ASSERT_NE(child, nullptr);
    SetLastError(0);
    EXPECT_EQ(SetParent(child, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(GetParent(child), h);
    EXPECT_EQ(user::BackingBitmap(child), nullptr);
    DestroyWindow(h);
}

TEST_F(WindowLimits, AWindowResizedOnEveryFrameShowsEachSizeAndGivesItsBitmapsBack)
{
    std::map<HWND, COLORREF> colours;
    handlers[WM_PAINT] = PaintWith(&colours);
    HWND h = Top(0, 0, 120, 80);
    colours[h] = RGB(20, 160, 90);
    UpdateWindow(h);
    const COLORREF desk = GetSysColor(COLOR_BACKGROUND);
    const int objects = gdi::LiveObjectCount();
    // A drag of the lower right corner that goes down to one pixel, out past the screen's edge and
    // back, with a refused size in between.
    for (int frame = 0; frame < 120; ++frame) {
        int width = frame < 60 ? 1 + 2 * (59 - frame) : 1 + 7 * (frame - 60);
        int height = frame < 60 ? 1 + (59 - frame) : 1 + 5 * (frame - 60);
        if (frame == 90) {
            EXPECT_FALSE(SetWindowPos(h, nullptr, 0, 0, 8193, 8192, SWP_NOMOVE | SWP_NOZORDER));
        }
        ASSERT_TRUE(SetWindowPos(h, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER)) << frame;
        UpdateWindow(h);
        SIZE size = BackingSize(h);
        EXPECT_EQ(size.cx, width) << frame;
        EXPECT_EQ(size.cy, height) << frame;
        HBITMAP screen = hl::ComposeScreen();
        // The window's last pixel on the screen, and the desktop just past its edges.
        EXPECT_EQ(wmtest::Pixel(screen, std::min(width, 320) - 1, std::min(height, 240) - 1), RGB(20, 160, 90))
            << frame;
        if (width < 320) {
            EXPECT_EQ(wmtest::Pixel(screen, width, 0), desk) << frame;
        }
        if (height < 240) {
            EXPECT_EQ(wmtest::Pixel(screen, 0, height), desk) << frame;
        }
        DeleteObject(screen);
    }
    ASSERT_TRUE(SetWindowPos(h, nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER));
    EXPECT_EQ(gdi::LiveObjectCount(), objects) << "every frame's bitmap was given back";
    DestroyWindow(h);
}

} // namespace
