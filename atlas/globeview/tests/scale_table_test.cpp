// SCALES texts: the scale levels with their layer sets, the layer distances, and the level choice.
#include "globeview/scale_table.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds a table where only each level's scale is set, everything else left at ScaleLevel's
// defaults.
std::vector<ScaleLevel> Levels(std::initializer_list<double> scales)
{
    std::vector<ScaleLevel> table;
    for (double s : scales) {
        ScaleLevel level;
        level.scale = s;
        table.push_back(level);
    }
    return table;
}

TEST(FindScaleLevel, TakesTheFirstLevelAboveTheDistanceAndTheLastPastThem)
{
    const auto table = Levels({1000, 5000, 20000});
    struct Case {
        double km;
        int level;
    };
    // A level is taken while the distance is below its scale: 1000 is not below level 0's 1000, so
    // it picks level 1. Distances past all scales, and NaN, fall back to the last level; a
    // negative one gets level 0.
    const Case cases[] = {{0, 0},     {999, 0},   {1000, 1}, {4999.9, 1}, {5000, 2},
                          {19999, 2}, {20000, 2}, {1e12, 2}, {NAN, 2},    {-5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FindScaleLevel(table, c.km), c.level) << c.km;
    // An empty table has no level to fall back on.
    EXPECT_EQ(FindScaleLevel({}, 10), -1);
    // A level without a scale is only chosen as the fallback.
    EXPECT_EQ(FindScaleLevel(Levels({0, 100}), 50), 1);
    EXPECT_EQ(FindScaleLevel(Levels({0}), 50), 0);
}

TEST(LayerSetIndex, MatchesLsetNamesWithoutLeadingZeros)
{
    struct Case {
        const char* name;
        int index;
    };
    // Accepts digits 0 to 31 after a case-insensitive LSET; a leading zero, a sign, missing digits
    // or 32 and above are rejected.
    const Case cases[] = {{"LSET0", 0}, {"lset7", 7},   {"LSet31", 31}, {"LSET07", -1}, {"LSET32", -1},
                          {"LSET", -1}, {"LSET-1", -1}, {"XSET1", -1},  {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(LayerSetIndex(c.name), c.index) << c.name;
}

TEST(ScaleData, ReadsLevelsInOrderWithTheirLayerSets)
{
    // Only the first ScaleData block counts: SDATA outside it, other entries inside it and the
    // later block are ignored. Within an entry the first scale wins (1000, not 7), a wrongly typed
    // value drops the whole level, and missing values stay empty, so three levels remain.
    const char* text = "Other() { SDATA(scale=1); }\n"
                       "ScaleData() {\n"
                       "  SDATA(scale=1000, file=\"l0.glb\", gaz=\"g.vol\", scale=7) {\n"
                       "    LSET3(a=4, b=40, c=\"5\", d=31, e=-1);\n"
                       "    lset0(x=0, y=1);\n"
                       "    LSET07(z=2);\n"
                       "  }\n"
                       "  NOTSDATA(scale=1);\n"
                       "  SDATA(scale=5000.5, file=\"l1.glb\");\n"
                       "  SDATA(scale=\"big\", file=\"dropped.glb\");\n"
                       "  SDATA(file=12);\n"
                       "  SDATA(gaz=\"g2.vol\");\n"
                       "}\n"
                       "ScaleData() { SDATA(scale=99); }\n";
    std::vector<ScaleLevel> table;
    ASSERT_EQ(ParseScaleData(text, table), ScaleTextError::None);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].scale, 1000);
    EXPECT_EQ(table[0].modelFile, "l0.glb");
    EXPECT_EQ(table[0].gazetteerFile, "g.vol");
    // LSET3's values 4 and 31 set bits; 40 is past bit 31, "5" is a string and -1 is negative, so
    // they add nothing. lset0's 0 and 1 give 3, and LSET07 sets no layer set.
    EXPECT_EQ(table[0].layerMask[3], (1u << 4) | (1u << 31));
    EXPECT_EQ(table[0].layerMask[0], 3u);
    for (int i : {1, 2, 4, 7})
        EXPECT_EQ(table[0].layerMask[i], 0u) << i;
    EXPECT_FLOAT_EQ(float(table[1].scale), 5000.5f);
    EXPECT_EQ(table[1].gazetteerFile, "");
    EXPECT_EQ(table[2].scale, 0);
    EXPECT_EQ(table[2].modelFile, "");
    EXPECT_EQ(table[2].gazetteerFile, "g2.vol");
}

TEST(ScaleData, BrokenTextsGiveAnEmptyTableAndTheirReason)
{
    struct Case {
        const char* text;
        ScaleTextError error;
    };
    const Case cases[] = {
        {"", ScaleTextError::Empty},
        {"ScaleData() { SDATA(scale=1); ", ScaleTextError::Unparsable},
        {"DistData() { SDIST(dist_km=1); }", ScaleTextError::NoBlock},
    };
    for (const Case& c : cases) {
        // Pre-filled so the test shows that a failed parse clears the table rather than leaving it
        // as it was.
        std::vector<ScaleLevel> table = Levels({1, 2});
        EXPECT_EQ(ParseScaleData(c.text, table), c.error) << c.text;
        EXPECT_TRUE(table.empty()) << c.text;
    }
}

TEST(DistData, FirstEntryOfALayerWinsAndWrongTypesDropTheBlock)
{
    const char* text = "DistData() {\n"
                       "  SDIST(layer=2, dist_km=500);\n"
                       "  SDIST(layer=2, dist_km=800);\n"
                       "  SDIST(dist_km=12.5);\n"
                       "  SDIST(layer=3, dist_km=\"far\");\n"
                       "  SDIST(layer=4.5, dist_km=9);\n"
                       "  SDIST(layer=5);\n"
                       "}\n";
    LayerDistances distances{{9, 1}};
    ASSERT_EQ(ParseDistData(text, distances), ScaleTextError::None);
    // For layer 2 the first distance, 500, stays; an entry without a layer is kept under -1 and
    // one without a distance gets -1, while the string distance and the fractional layer remove
    // their entries. The old entry for layer 9 is gone.
    EXPECT_EQ(distances, (LayerDistances{{-1, 12.5}, {2, 500}, {5, -1}}));

    LayerDistances kept{{9, 1}};
    // Empty text leaves the previous distances untouched, unlike unparsable text, which clears
    // them.
    EXPECT_EQ(ParseDistData("", kept), ScaleTextError::Empty);
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_EQ(ParseDistData("DistData() {", kept), ScaleTextError::Unparsable);
    EXPECT_TRUE(kept.empty());
}

} // namespace
