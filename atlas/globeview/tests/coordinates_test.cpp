// Coordinate texts.
#include "globeview/coordinates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Degrees-to-radians factor: the cases are written in degrees, but FormatLongitude and
// FormatLatitude take radians.
constexpr double kDeg = 0.017453292519943295;

TEST(Coordinates, LongitudesInBothStyles)
{
    struct Case {
        double degrees;
        bool decimal;
        const char* text;
    };
    // The decimal style counts westward over a whole turn, so 10 gives 350.00 W and 0 gives 360.00
    // W. The other style wraps to at most 180 east or west: 180 stays east, 190 gives 170 W, 370
    // gives 10 E. Minutes round after the wrap, so 359 plus 59.9/60 becomes 360, shown as 0 W.
    const Case cases[] = {
        {10, true, "350.00 W"},
        {0, true, "360.00 W"},
        {-10, true, " 10.00 W"},
        {10, false,
         " 10\xB0"
         "00' E"},
        {-10, false,
         " 10\xB0"
         "00' W"},
        {180, false,
         "180\xB0"
         "00' E"},
        {12.9999, false,
         " 13\xB0"
         "00' E"},
        {0.5, false,
         "  0\xB0"
         "30' E"},
        {370, false,
         " 10\xB0"
         "00' E"},
        {10.5, false,
         " 10\xB0"
         "30' E"},
        {190, false,
         "170\xB0"
         "00' W"},
        {10 + 59.9999 / 60, false,
         " 11\xB0"
         "00' E"},
        {359 + 59.9 / 60, false,
         "  0\xB0"
         "00' W"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatLongitude(c.degrees * kDeg, c.decimal), c.text) << c.degrees << " " << c.decimal;
}

TEST(Coordinates, HugeLongitudesFromALabelFileStayInOneTurn)
{
    // However far outside one turn, each value keeps the fixed width: 8 characters for decimal, 9
    // for degrees and minutes.
    for (double radians : {-2.52819e+219, 1e300, -1e7, 4e15}) {
        for (bool decimal : {false, true}) {
            std::string text = FormatLongitude(radians, decimal);
            EXPECT_EQ(text.size(), decimal ? 8u : 9u) << radians << " " << text;
            EXPECT_TRUE(text.back() == 'E' || text.back() == 'W') << radians;
        }
    }
    // Two million whole turns plus ten degrees must still read 10, so the reduction into one turn
    // keeps the fraction.
    EXPECT_EQ(FormatLongitude(2e6 * 6.283185307179586 + 10 * kDeg, false).substr(0, 3), " 10");
}

TEST(Coordinates, LatitudesAreClampedAndSigned)
{
    struct Case {
        double degrees;
        bool decimal;
        const char* text;
    };
    // Latitudes past either pole are held at 90, the sign picks N or S, and the degree field is
    // two wide.
    const Case cases[] = {
        {45.5, true, " 45.50 N"},
        {-45.5, true, " 45.50 S"},
        {0, true, "  0.00 N"},
        {100, true, " 90.00 N"},
        {45.5, false,
         "45\xB0"
         "30' N"},
        {-0.25, false,
         " 0\xB0"
         "15' S"},
        {-120, false,
         "90\xB0"
         "00' S"},
        {100, false,
         "90\xB0"
         "00' N"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatLatitude(c.degrees * kDeg, c.decimal), c.text) << c.degrees << " " << c.decimal;
    // A NaN latitude formats as the equator.
    EXPECT_EQ(FormatLatitude(NAN, true), "  0.00 N");
}

} // namespace
