/*
 * Gives each drawing test an offscreen 200 by 100 bitmap in a memory DC, filled with the window
 * colour and using the default GUI font, then reads pixels and measurements back. TearDown selects
 * the original bitmap back before deleting the DC and the bitmap. The tests check DrawEdge band
 * colours and BF_ADJUST, and DrawText line heights, word breaks, prefix marks and centring.
 */
#include "ctl_fixture.h"

namespace wmtest {
namespace {

class DrawTest : public CtlTest {
protected:
    void SetUp() override
    {
        CtlTest::SetUp();
        HDC screen = GetDC(nullptr);
        // Made from the screen DC so it has the screen's colour format; a bitmap made from a fresh
        // memory DC would be monochrome.
        bitmap = CreateCompatibleBitmap(screen, 200, 100);
        ReleaseDC(nullptr, screen);
        dc = CreateCompatibleDC(nullptr);
        // The original bitmap is kept so it can be selected back before DeleteDC.
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, 200, 100};
        FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    }
    void TearDown() override
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        CtlTest::TearDown();
    }
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
};

TEST_F(DrawTest, EdgesDrawTheirBandsAndAdjust)
{
    struct Case {
        UINT edge;
        COLORREF topLeftOuter, bottomRightInner;
    } cases[] = {
        {EDGE_RAISED, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW)},
        {EDGE_SUNKEN, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT)},
    };
    for (const Case& c : cases) {
        RECT r{10, 10, 50, 40};
        // Both bands are one pixel each, so BF_ADJUST shrinks the rect by 2 per side: left 10 to
        // 12, bottom 40 to 38.
        EXPECT_TRUE(DrawEdge(dc, &r, c.edge, BF_RECT | BF_MIDDLE | BF_ADJUST));
        EXPECT_EQ(r.left, 12);
        EXPECT_EQ(r.bottom, 38);
        // x 10 is the outer band of the left side; x 48 is the inner band of the right side, whose
        // outer band is x 49.
        EXPECT_EQ(GetPixel(dc, 10, 20), c.topLeftOuter);
        EXPECT_EQ(GetPixel(dc, 48, 20), c.bottomRightInner);
        // BF_MIDDLE fills the interior with the button face colour.
        EXPECT_EQ(GetPixel(dc, 30, 25), GetSysColor(COLOR_BTNFACE));
    }
}

TEST_F(DrawTest, TextMeasuresBreaksAndDropsPrefixMarks)
{
    TEXTMETRICA tm{};
    GetTextMetrics(dc, &tm);
    SIZE one{};
    GetTextExtentPoint32(dc, "Add", 3, &one);
    RECT calc{0, 0, 0, 0};
    // With DT_CALCRECT the return is the text height: one line, and the & is taken as a prefix
    // mark, not drawn.
    EXPECT_EQ(DrawText(dc, "&Add", -1, &calc, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    EXPECT_EQ(calc.right, one.cx); // the mark takes no room
    SIZE two{};
    GetTextExtentPoint32(dc, "Add Add", 7, &two);
    // Exactly "Add Add" fits a line, so "Add Add Add" breaks after the second word into two lines.
    RECT narrow{0, 0, two.cx, 0}; // room for two words a line
    EXPECT_EQ(DrawText(dc, "Add Add Add", -1, &narrow, DT_CALCRECT | DT_WORDBREAK), 2 * tm.tmHeight);
    // Without DT_SINGLELINE both "\n" and "\r\n" break a line, giving three.
    EXPECT_EQ(DrawText(dc, "a\nb\r\nc", -1, &narrow, DT_CALCRECT), 3 * tm.tmHeight);
    RECT box{0, 0, 200, 100};
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, "MMM", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    bool centred = false;
    // The box's centre is (100, 50); any black pixel in the 20 by 20 square around it shows the
    // text was centred both ways.
    for (int x = 90; x < 110 && !centred; ++x)
        for (int y = 40; y < 60 && !centred; ++y)
            centred = GetPixel(dc, x, y) == RGB(0, 0, 0);
    EXPECT_TRUE(centred);
    // TRANSPARENT drew no background, so the corner keeps the fill colour.
    EXPECT_EQ(GetPixel(dc, 5, 5), GetSysColor(COLOR_WINDOW));
}

} // namespace
} // namespace wmtest
