// Reading label type names and looking them up.
#include "panes/label_types.h"

#include "../../app/tests/frame_fixture.h"

#include <gtest/gtest.h>

namespace {

// One parse expectation: a label for the failure message, the raw file text, and the (code, name)
// pairs the parser should give, in order.
struct ParseCase {
    const char* what;
    std::string text;
    std::vector<std::pair<std::string, std::string>> pairs;
};

TEST(LabelTypes, LinesGiveCodeAndNamePairs)
{
    // Each case isolates one rule. For example, the NUL case's string is built with an explicit
    // length of 13 so the embedded NUL stays in the text. The parser must then stop the first
    // line's name at "On", drop the "e", and still read the next line.
    const ParseCase cases[] = {
        {"tab-separated, CR LF",
         "CITY\tCities\r\nRIVR\tRivers and lakes\r\n",
         {{"CITY", "Cities"}, {"RIVR", "Rivers and lakes"}}},
        {"no tab", "Just a name\n", {{"", "Just a name"}}},
        {"CR-only ends", "A\tOne\rB\tTwo\r", {{"A", "One"}, {"B", "Two"}}},
        {"last line without an end", "A\tOne\nB\tTwo", {{"A", "One"}, {"B", "Two"}}},
        {"NUL cuts the line", std::string("A\tOn\0e\nB\tTwo\n", 13), {{"A", "On"}, {"B", "Two"}}},
        {"only the first tab splits", "A\tx\ty\n", {{"A", "x\ty"}}},
        {"empty line", "\nA\tOne\n", {{"", ""}, {"A", "One"}}},
    };
    for (const ParseCase& c : cases) {
        std::vector<LabelTypeName> types;
        ParseLabelTypes(c.text, types);
        std::vector<std::pair<std::string, std::string>> got;
        for (const LabelTypeName& t : types)
            got.emplace_back(t.code, t.name);
        EXPECT_EQ(got, c.pairs) << c.what;
    }
    // A single 100000-character name with no line end must come back whole, so the parser puts no
    // fixed cap on the length of a line or a name.
    std::vector<LabelTypeName> types;
    std::string longLine = "LONG\t" + std::string(100000, 'x');
    ParseLabelTypes(longLine, types);
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].name.size(), 100000u);
}

TEST(LabelTypes, LookupFindsTheFirstExactCodeElseGivesTheCode)
{
    // The duplicate "CITY" entry and the code-less entry check that the lookup takes the first
    // exact match and that an empty code does not act as a wildcard.
    std::vector<LabelTypeName> types{{"CITY", "Cities"}, {"CITY", "Second"}, {"", "Nameless"}};
    EXPECT_EQ(LookupLabelTypeName(types, "CITY"), "Cities");
    // The match is case-sensitive, so "city" misses. Any miss, including a lookup in an empty
    // list, returns the code it was given.
    EXPECT_EQ(LookupLabelTypeName(types, "city"), "city");
    EXPECT_EQ(LookupLabelTypeName(types, "RIVR"), "RIVR");
    EXPECT_EQ(LookupLabelTypeName({}, "X"), "X");
}

class LabelTypeFileTest : public AtlasFrameTest {};

TEST_F(LabelTypeFileTest, TheFileIsFoundOnTheDataPath)
{
    // The hard disk copy wins over the CD's.
    AtlasMachine::Write(machine_.dDrive(), "LABEL_TYPE.TXT", "CITY\tCD cities\n");
    AtlasMachine::Write(machine_.cDrive() + "/Program Files/Oklamo Software", "LABEL_TYPE.TXT",
                        "CITY\tCities\r\nRIVR\tRivers\r\n");
    std::vector<LabelTypeName> types;
    ASSERT_TRUE(ReadLabelTypeFile("LABEL_TYPE.TXT", types));
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(LookupLabelTypeName(types, "CITY"), "Cities");
    EXPECT_EQ(LookupLabelTypeName(types, "RIVR"), "Rivers");
    std::vector<LabelTypeName> none;
    // A missing file makes the read fail and leaves the output vector untouched.
    EXPECT_FALSE(ReadLabelTypeFile("MISSING.TXT", none));
    EXPECT_TRUE(none.empty());
}

} // namespace
