// Globe list, colour texts and globe requests: the small outside texts of the globe view.
#include "globeview/globe_list.h"
#include "globeview/globe_request.h"
#include "globeview/parse_rgb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The first line is always dropped, even when it reads like an entry. Each later line is trimmed,
// and the text before its first tab is read as the globe number. Everything after that tab, tabs
// included, is the project file. A line without a tab gets globe 0 and keeps the whole line as its
// file.
TEST(GlobeList, SkipsTheHeadingTrimsLinesAndSplitsAtTheFirstTab)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<GlobeListEntry> expected;
    };
    // The number keeps only its leading digits ("7x" gives 7) and is clamped to the int range
    // ("99999999999" gives 2147483647).
    const Case cases[] = {
        {"heading holding an entry is still skipped", "1\tearth.ini\n2\tmars.ini\n", {{2, "mars.ini"}}},
        {"blanks around the line", "globes\n  3\tmoon.ini  \r\n", {{3, "moon.ini"}}},
        {"blank instead of tab gives globe 0", "globes\n4 venus.ini\n", {{0, "4 venus.ini"}}},
        {"empty lines skipped, last line without end", "h\n\n \t \n5\ta\tb.ini", {{5, "a\tb.ini"}}},
        {"number with junk reads its leading digits", "h\n7x\tp.ini\n", {{7, "p.ini"}}},
        {"huge number stops at the int range", "h\n99999999999\tp.ini\n", {{2147483647, "p.ini"}}},
        {"no lines", "", {}},
        {"heading only", "heading", {}},
    };
    for (const Case& c : cases) {
        std::vector<GlobeListEntry> got = ParseGlobeList(c.text);
        // The sizes are asserted first so the loop below never reads past the expected entries.
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].globe, c.expected[i].globe) << c.what;
            EXPECT_EQ(got[i].projectFile, c.expected[i].projectFile) << c.what;
        }
    }
}

// The items are comma separated, with red in the low byte: "1,2,3" gives 0x030201. Each item keeps
// only its low 8 bits, so 256, 257 and -1 give 0x00, 0x01 and 0xFF, which is 0xFF0100. Items that
// are missing or not numbers count as 0.
TEST(ParseRgb, ReadsRedGreenBlueIntoAColourValue)
{
    struct Case {
        const char* text;
        COLORREF expected;
    };
    const Case cases[] = {
        {"231, 255, 231", 0xE7FFE7},
        {"0,0,0", 0},
        {"1,2,3", 0x030201},
        {" 10 ,\t20 , 30 ", 0x1E140A},
        {"256,257,-1", 0xFF0100}, // low 8 bits of each
        {"5", 0x000005},          // missing items are 0
        {"5,6", 0x000605},
        {"", 0},
        {"1,2,3,4,5", 0x030201}, // items after the third are ignored
        {"red,green,blue", 0},
        {"99999999999999,0,0", 0xFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseRgb(c.text), c.expected) << c.text;
}

// A parse failure is a non-fatal expectation, so the test goes on with whatever was read.
std::vector<PGParam> Params(const char* text)
{
    std::vector<PGParam> params;
    EXPECT_EQ(ReadPGParamText(params, text), 0) << text;
    return params;
}

// Builds a real parameter directly, for values the text form cannot carry, such as NaN, infinity
// or reals past the int range.
PGParam Real(const char* name, float value)
{
    PGParam p;
    p.name = name;
    p.type = PGParam::Real;
    p.floatValue = value;
    return p;
}

TEST(GlobeRequest, TakesTheNamedParametersThroughAFloat)
{
    // The unknown name "other" is ignored, and no camera or CURRENT_POS value is set.
    auto r = ParseGlobeRequest(Params("GLOBE=3, LAT=10.5, LON=-20, DIST=500, ROT=1.5, other=7"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->globe, 3);
    EXPECT_DOUBLE_EQ(r->lat, double(10.5f));
    EXPECT_DOUBLE_EQ(r->lon, -20.0);
    EXPECT_DOUBLE_EQ(r->dist, 500.0);
    EXPECT_DOUBLE_EQ(r->rot, double(1.5f));
    EXPECT_EQ(r->cameraMask, 0);
    EXPECT_EQ(r->currentPos, 0);

    // Values pass through a 32-bit float: a latitude with more digits than a float holds is cut.
    auto precise = ParseGlobeRequest(Params("LAT=12.345678901"));
    ASSERT_TRUE(precise);
    // Casting to float and back leaves the value unchanged, so it was held as a float.
    EXPECT_EQ(double(float(precise->lat)), precise->lat);
    EXPECT_NE(precise->lat, 12.345678901);
}

TEST(GlobeRequest, DefaultsLaterValuesAndNotGivenForms)
{
    struct Case {
        const char* what;
        const char* text;
        int globe;
        double lat, lon, dist;
        int currentPos;
    };
    // kNotGiven marks a coordinate that the request did not supply.
    const double n = GlobeRequest::kNotGiven;
    const Case cases[] = {
        {"nothing given", "X=1", -1, n, n, n, 0},
        {"a later value replaces an earlier", "GLOBE=1, GLOBE=2, LAT=1, LAT=2", 2, 2, n, n, 0},
        {"GLOBE truncates toward zero", "GLOBE=-2.7", -2, n, n, n, 0},
        {"names compare exactly in upper case", "globe=4, Lat=5", -1, n, n, n, 0},
        {"strings count as not given", "GLOBE=x, LAT=\"10\", LON=y, DIST=z", -1, n, n, n, 0},
        {"CURRENT_POS text in any case", "CURRENT_POS=true", -1, n, n, n, 1},
        {"CURRENT_POS integer 1 keeps nothing", "CURRENT_POS=1", -1, n, n, n, 0},
        {"CURRENT_POS other text", "CURRENT_POS=yes", -1, n, n, n, 0},
        {"zero and negative distances are read as given", "DIST=0, LAT=-5", -1, -5, n, 0, 0},
    };
    for (const Case& c : cases) {
        auto r = ParseGlobeRequest(Params(c.text));
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->globe, c.globe) << c.what;
        EXPECT_EQ(r->lat, c.lat) << c.what;
        EXPECT_EQ(r->lon, c.lon) << c.what;
        EXPECT_EQ(r->dist, c.dist) << c.what;
        EXPECT_EQ(r->currentPos, c.currentPos) << c.what;
    }
}

// GLOBE is read through a float and must fit an int, or the whole request is refused.
TEST(GlobeRequest, AGlobeNumberOutsideTheIntRangeDropsTheRequest)
{
    // The text format keeps reals inside the int range; one above it comes through the float.
    EXPECT_FALSE(ParseGlobeRequest(Params("GLOBE=2147483647.0, LAT=1")));
    EXPECT_FALSE(ParseGlobeRequest({Real("GLOBE", 1e10f)}));
    EXPECT_FALSE(ParseGlobeRequest({Real("GLOBE", -3e9f)}));
    // 2147483647 becomes 2147483648 as a float: outside the range.
    EXPECT_FALSE(ParseGlobeRequest(Params("GLOBE=2147483647")));
    auto low = ParseGlobeRequest(Params("GLOBE=-2147483648"));
    ASSERT_TRUE(low);
    EXPECT_EQ(low->globe, INT32_MIN);
    // A later valid number replaces the bad one.
    auto later = ParseGlobeRequest(Params("GLOBE=2147483647.0, GLOBE=2"));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->globe, 2);
}

// Each of the nine components sets one bit of cameraMask, so all nine give 511. The RP values fill
// eye, the PN values viewDir and the UP values up.
TEST(GlobeRequest, TheCameraCountsOnlyWithAllNineComponents)
{
    auto full = ParseGlobeRequest(Params("RPX=1, RPY=2, RPZ=3, PNX=4, PNY=5, PNZ=6, UPX=7, UPY=8, UPZ=9, ROT=0.5"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->cameraMask, 511);
    EXPECT_TRUE(full->HasFullCamera());
    EXPECT_EQ(full->eye[2], 3);
    EXPECT_EQ(full->viewDir[0], 4);
    EXPECT_EQ(full->up[1], 8);

    auto eight = ParseGlobeRequest(Params("RPX=1, RPY=2, RPZ=3, PNX=4, PNY=5, PNZ=6, UPX=7, UPY=8, UPZ=s"));
    ASSERT_TRUE(eight);
    // UPZ given as a string sets no bit, which leaves 255 (eight bits).
    EXPECT_EQ(eight->cameraMask, 255);
    EXPECT_FALSE(eight->HasFullCamera());
}

// NaN and infinity act as absent values: coordinates stay kNotGiven, no camera bit is set and rot
// stays 0. A non-finite GLOBE instead drops the request.
TEST(GlobeRequest, NonFiniteNumbersCountAsNotGiven)
{
    const float inf = INFINITY;
    const float nan = NAN;
    auto r =
        ParseGlobeRequest({Real("LAT", nan), Real("LON", inf), Real("DIST", -inf), Real("RPX", nan), Real("ROT", inf)});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->lat, GlobeRequest::kNotGiven);
    EXPECT_EQ(r->lon, GlobeRequest::kNotGiven);
    EXPECT_EQ(r->dist, GlobeRequest::kNotGiven);
    EXPECT_EQ(r->cameraMask, 0);
    EXPECT_EQ(r->rot, 0);
    EXPECT_FALSE(ParseGlobeRequest({Real("GLOBE", nan)}));
    EXPECT_FALSE(ParseGlobeRequest({Real("GLOBE", inf)}));
}

} // namespace
