#include "globeview/print_layout.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    const char* name;
    int horzRes, vertRes, dpiX, dpiY, width, height;
    RECT printable, captionBand, picture;
};

void ExpectRect(const RECT& actual, const RECT& expected, const char* what)
{
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

TEST(PrintLayout, MarginsCaptionBandAndFit)
{
    const LayoutCase cases[] = {
        // 100 dpi, 8 x 11 inches: the wide picture takes the full width, centred vertically.
        {"wide at 100 dpi",
         800,
         1100,
         100,
         100,
         402,
         302,
         {75, 50, 725, 1050},
         {75, 1000, 725, 1050},
         {75, 281, 725, 769}},
        // Letter at 100 dpi: the page the headless PDF test prints.
        {"letter at 100 dpi",
         850,
         1100,
         100,
         100,
         402,
         302,
         {75, 50, 775, 1050},
         {75, 1000, 775, 1050},
         {75, 262, 775, 787}},
        // A tall picture takes the full height, centred horizontally.
        {"tall at 100 dpi",
         800,
         1100,
         100,
         100,
         302,
         1002,
         {75, 50, 725, 1050},
         {75, 1000, 725, 1050},
         {257, 50, 543, 1000}},
        // 300 x 600 dpi: the picture is 2100 px (7 in) wide and 3155 px (5.26 in) high, the
        // surface's 402:302 in inches.
        {"px differs from py",
         2550,
         6600,
         300,
         600,
         402,
         302,
         {225, 300, 2325, 6300},
         {225, 6000, 2325, 6300},
         {225, 1572, 2325, 4727}},
        // Letter at 600 dpi with a full-HD surface: 600 x 1922 x 5700 does not fit in 32 bits.
        {"600 dpi letter, large surface",
         5100,
         6600,
         600,
         600,
         1922,
         1082,
         {450, 300, 4650, 6300},
         {450, 6000, 4650, 6300},
         {450, 1968, 4650, 4332}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        PrintLayout layout;
        ASSERT_TRUE(ComputePrintLayout(c.horzRes, c.vertRes, c.dpiX, c.dpiY, c.width, c.height, &layout));
        ExpectRect(layout.printable, c.printable, "printable");
        ExpectRect(layout.captionBand, c.captionBand, "caption band");
        ExpectRect(layout.picture, c.picture, "picture");
    }
}

TEST(PrintLayout, RefusesPagesWithoutRoom)
{
    PrintLayout layout;
    EXPECT_FALSE(ComputePrintLayout(0, 1100, 100, 100, 402, 302, &layout));
    EXPECT_FALSE(ComputePrintLayout(800, 1100, 100, 100, 0, 302, &layout));
    // Margins of 1.5 inch and 1.5 inch (with the caption band) leave nothing on a 1-inch page.
    EXPECT_FALSE(ComputePrintLayout(100, 100, 100, 100, 402, 302, &layout));
}

TEST(PrintLayout, MulDiv64RoundsAndKeepsLargeProducts)
{
    EXPECT_EQ(MulDiv64(750, 100, 1000), 75);
    EXPECT_EQ(MulDiv64(750, 99, 1000), 74);  // 74.25
    EXPECT_EQ(MulDiv64(500, 101, 1000), 51); // 50.5 rounds away from zero
    EXPECT_EQ(MulDiv64(-500, 101, 1000), -51);
    EXPECT_EQ(MulDiv64(3000000, 3000000, 1000000), 9000000);
    EXPECT_EQ(MulDiv64(1, 2, 0), 0);
}

} // namespace
