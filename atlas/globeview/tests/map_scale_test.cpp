// The scale bar bitmap and its painting, and the centre cross, on memory device contexts.
#include "globeview/map_scale.h"
#include "globeview/map_cross.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A 32-bit memory DC filled with one colour.
class Canvas {
public:
    Canvas(int w, int h, COLORREF fill)
        : dc_(CreateCompatibleDC(nullptr)), bitmap_(::CreateBitmap(w, h, 1, 32, nullptr))
    {
        previous_ = SelectObject(dc_, bitmap_);
        HBRUSH brush = CreateSolidBrush(fill);
        RECT r{0, 0, w, h};
        FillRect(dc_, &r, brush);
        DeleteObject(brush);
    }
    ~Canvas()
    {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
};

TEST(MapScale, BitmapSizeFollowsTheDotsPerInch)
{
    Canvas screen(4, 4, 0);
    CMapScale scale;
    EXPECT_EQ(scale.Width(), 0);
    ASSERT_TRUE(scale.CreateBitmap(screen.dc(), 80, 10));
    ASSERT_EQ(GetDeviceCaps(screen.dc(), LOGPIXELSX), 96);
    EXPECT_EQ(scale.Width(), 302);
    EXPECT_EQ(scale.Height(), 38);
    EXPECT_TRUE(scale.FontFace() == "Tahoma" || scale.FontFace() == "Arial");
}

// Renders the bar and paints it green onto a blue canvas; returns whether (x, y) took the colour.
struct PaintedBar {
    explicit PaintedBar(double kmPerPixel, BOOL miles = FALSE) : canvas(302, 38, 0xFF0000)
    {
        scale.CreateBitmap(canvas.dc(), 80, 10);
        scale.Render(canvas.dc(), kmPerPixel, miles, TRUE);
        scale.Blit(canvas.dc(), 0, 0, 0x00FF00);
    }
    bool White(int x, int y) const { return canvas.At(x, y) == 0x00FF00; }
    int WhiteInRow(int y) const
    {
        int n = 0;
        for (int x = 0; x < 302; ++x)
            n += White(x, y);
        return n;
    }
    Canvas canvas;
    CMapScale scale;
};

TEST(MapScale, ThreeSectionBarEndsAtTheRightEdge)
{
    // 302 px at 0.5 km: 151 km, so three sections of 50 km: 300 px from x = 2 to 302.
    PaintedBar bar(0.5);
    const int top = 38 - 38 / 4; // 29
    EXPECT_FALSE(bar.White(1, 37)) << "left of the bar stays as it was";
    EXPECT_EQ(bar.canvas.At(1, 37), 0xFF0000u);
    EXPECT_TRUE(bar.White(2, 37)) << "bar's left edge";
    EXPECT_TRUE(bar.White(301, 37)) << "bar's right edge";
    EXPECT_TRUE(bar.White(50, 33)) << "first third filled";
    EXPECT_FALSE(bar.White(150, 33)) << "middle third hollow";
    EXPECT_TRUE(bar.White(280, 33)) << "last third filled";
    EXPECT_TRUE(bar.White(150, top)) << "outline top";
    EXPECT_TRUE(bar.White(2, top - 9)) << "left end tick, full height";
    EXPECT_FALSE(bar.White(101, top - 5)) << "section ticks are half height";
    EXPECT_TRUE(bar.White(101, top - 4));
    EXPECT_GT(bar.WhiteInRow(6), 0) << "labels along the top";
}

TEST(MapScale, NoBarForAScaleThatIsNotAPositiveNumber)
{
    for (double kmpp : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        PaintedBar bar(kmpp);
        int white = 0;
        for (int y = 0; y < 38; ++y)
            white += bar.WhiteInRow(y);
        EXPECT_EQ(white, 0) << kmpp;
    }
}

TEST(MapScale, WithoutABitmapNothingIsDrawn)
{
    Canvas canvas(10, 10, 0x123456);
    CMapScale scale;
    scale.Render(canvas.dc(), 1, FALSE, TRUE);
    scale.Blit(canvas.dc(), 0, 0, 0xFFFFFF);
    EXPECT_EQ(canvas.At(5, 5), 0x123456u);
    EXPECT_EQ(scale.Height(), 0);
}

// The bar painted green on black by `scale` for those settings, as the canvas's pixels.
std::vector<COLORREF> Painted(CMapScale& scale, double kmPerPixel, BOOL miles, BOOL rightAligned)
{
    Canvas canvas(302, 38, 0);
    if (scale.Width() == 0)
        scale.CreateBitmap(canvas.dc(), 80, 10);
    scale.Render(canvas.dc(), kmPerPixel, miles, rightAligned);
    scale.Blit(canvas.dc(), 0, 0, 0x00FF00);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 38; ++y)
        for (int x = 0; x < 302; ++x)
            pixels.push_back(canvas.At(x, y));
    return pixels;
}

TEST(MapScale, ABarKeptFromTheLastFrameIsTheBarOfTheScaleAskedFor)
{
    struct Case {
        const char* what;
        double kmPerPixel;
        BOOL miles;
        BOOL rightAligned;
    };
    // Each step changes one setting from the one before, or repeats it, or goes back to an
    // earlier one: the kept bitmap must show every step as a fresh scale bar would.
    const Case steps[] = {
        {"first", 0.5, FALSE, TRUE},     {"same again", 0.5, FALSE, TRUE}, {"other scale", 0.7, FALSE, TRUE},
        {"back", 0.5, FALSE, TRUE},      {"miles", 0.5, TRUE, TRUE},       {"left aligned", 0.5, TRUE, FALSE},
        {"no scale", double(NAN), TRUE, FALSE}, {"no scale again", double(NAN), TRUE, FALSE},
        {"first again", 0.5, FALSE, TRUE},
    };
    CMapScale kept;
    for (const Case& c : steps) {
        CMapScale fresh;
        std::vector<COLORREF> want = Painted(fresh, c.kmPerPixel, c.miles, c.rightAligned);
        EXPECT_EQ(Painted(kept, c.kmPerPixel, c.miles, c.rightAligned), want) << c.what;
    }
    // A new bitmap is drawn anew even at the scale the old one showed.
    Canvas canvas(302, 38, 0);
    ASSERT_TRUE(kept.CreateBitmap(canvas.dc(), 80, 10));
    CMapScale fresh;
    EXPECT_EQ(Painted(kept, 0.5, FALSE, TRUE), Painted(fresh, 0.5, FALSE, TRUE)) << "after CreateBitmap";
}

TEST(MapCross, DrawsTwoRedArmsWithoutTheirEnds)
{
    Canvas canvas(100, 100, 0);
    CMapCross cross;
    cross.Draw(canvas.dc(), 50, 50);
    EXPECT_EQ(canvas.At(25, 50), 0x0000FFu);
    EXPECT_EQ(canvas.At(74, 50), 0x0000FFu);
    EXPECT_EQ(canvas.At(75, 50), 0u) << "LineTo leaves the end point";
    EXPECT_EQ(canvas.At(50, 25), 0x0000FFu);
    EXPECT_EQ(canvas.At(50, 75), 0u);
    EXPECT_EQ(canvas.At(30, 30), 0u);
    cross.Draw(nullptr, 1, 1);
}

} // namespace
