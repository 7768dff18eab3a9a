// Outside text: UTF-8 to Windows-1252, ISO 6709 positions and the rows of tzdata's tables.
#include <gtest/gtest.h>

#include "sample/text1252.h"
#include "sample/zone_tab.h"

namespace {

// Characters in the code page keep their byte, including the 0x80-0x9F range. Others fall back to
// their base letter. A character with no base letter, or malformed UTF-8, gives no result at all.
TEST(Windows1252, KeepsTheCodePageAndFallsBackToBaseLetters)
{
    struct Case {
        const char* utf8;
        const char* expected; // nullptr: no Windows-1252 form
    } cases[] = {
        {"Paris", "Paris"},
        {"C\xC3\xB4te d'Ivoire", "C\xF4te d'Ivoire"}, // ô is in the code page
        {"\xE2\x82\xAC 5", "\x80 5"},                 // € sits in 0x80-0x9F
        {"\xC5\xBD"
         "abljak",
         "\x8E"
         "abljak"}, // Ž too
        {"Honol\xC5\xAB"
         "lu",
         "Honolulu"},                          // ū takes its base letter
        {"\xC5\xBBuraw", "Zuraw"},             // Ż
        {"Bra\xC8\x99ov", "Brasov"},           // ș (comma below)
        {"Re\xCC\x81union", "Reunion"},        // e + combining acute
        {"\xC4\xB2ssel", nullptr},             // the IJ ligature has no base letter
        {"\xE6\x9D\xB1\xE4\xBA\xAC", nullptr}, // CJK
        {"bad \xC3", nullptr},                 // cut sequence
        {"over\xC0\xAFlong", nullptr},         // overlong '/'
        {"\xED\xA0\x80", nullptr},             // a surrogate
    };
    // An expected nullptr means the conversion must fail as a whole rather than drop or replace
    // the character.
    for (const Case& c : cases) {
        const auto text = sample::ToWindows1252(c.utf8);
        if (c.expected) {
            ASSERT_TRUE(text) << c.utf8;
            EXPECT_EQ(*text, c.expected) << c.utf8;
        } else {
            EXPECT_FALSE(text) << c.utf8;
        }
    }
    // The explicit length of 3 passes the NUL through to the function instead of ending the string
    // at "a".
    EXPECT_FALSE(sample::ToWindows1252(std::string_view("a\0b", 3))) << "a NUL cannot be stored";
}

// Only multi-byte UTF-8 sequences count; the single high bytes of Windows-1252 text and plain
// ASCII do not.
TEST(Windows1252, RecognisesTextThatWasNotConverted)
{
    EXPECT_TRUE(sample::LooksLikeUtf8("R\xC3\xA9union"));
    EXPECT_FALSE(sample::LooksLikeUtf8("R\xE9union"));
    EXPECT_FALSE(sample::LooksLikeUtf8("C\xF4te d'Ivoire"));
    EXPECT_FALSE(sample::LooksLikeUtf8("plain"));
}

// Positions take the form ±DDMM±DDDMM or ±DDMMSS±DDDMMSS. For example, -720041 gives -(72 + 0/60 +
// 41/3600). The limits of 90 and 180 are accepted, but 60 minutes, a missing sign, a short field,
// or seconds on only one half are rejected.
TEST(Iso6709, MinutesAndSecondsBothHemispheres)
{
    struct Case {
        const char* text;
        bool ok;
        double lat, lon;
    } cases[] = {
        {"+4852+00220", true, 48 + 52 / 60.0, 2 + 20 / 60.0},
        {"-3436-05827", true, -(34 + 36 / 60.0), -(58 + 27 / 60.0)},
        {"-720041+0023206", true, -(72 + 41 / 3600.0), 2 + 32 / 60.0 + 6 / 3600.0},
        {"+9000+18000", true, 90, 180},
        {"+9001+00000", false, 0, 0},  // beyond the pole
        {"+4860+00220", false, 0, 0},  // 60 minutes
        {"+4852+0022", false, 0, 0},   // short longitude
        {"4852+00220", false, 0, 0},   // no sign
        {"+4852+002206", false, 0, 0}, // seconds on one half only
        {"+48a2+00220", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto p = sample::ParseIso6709(c.text);
        // ASSERT stops at the first case whose success is wrong, so the value checks run only on
        // matching cases.
        ASSERT_EQ(p.has_value(), c.ok) << c.text;
        if (p) {
            EXPECT_NEAR(p->latitude, c.lat, 1e-9) << c.text;
            EXPECT_NEAR(p->longitude, c.lon, 1e-9) << c.text;
        }
    }
}

TEST(ZoneTable, SkipsMalformedLinesWithAWarningNamingFileAndLine)
{
    const std::string text = "# comment\n"
                             "AR\t-3436-05827\tAmerica/Argentina/Buenos_Aires\tBuenos Aires (BA, CF)\r\n"
                             "\n"
                             "AR\t-3436-05827\n"                      // 4: too few fields
                             "ar\t-3436-05827\tAmerica/X\n"           // 5: lower-case code
                             "AR,\t-3436-05827\tAmerica/X\n"          // 6: empty code
                             "AR\t-3436-0582\tAmerica/X\n"            // 7: bad position
                             "AR\t-3436-05827\tAmerica/X Y\n"         // 8: blank in the zone
                             "AR\t-3436-05827\tAmerica/X\tc\textra\n" // 9: five fields
                             "CI,BF\t+0519-00402\tAfrica/Abidjan";    // 10: no line end
    std::vector<std::string> warnings;
    const auto rows = sample::ParseZoneTab(text, "zone1970.tab", warnings);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].zone, "America/Argentina/Buenos_Aires");
    EXPECT_EQ(rows[0].comment, "Buenos Aires (BA, CF)") << "the CR of a CR LF line is not part of the comment";
    EXPECT_EQ(rows[0].line, 2);
    EXPECT_EQ(rows[1].countries, (std::vector<std::string>{"CI", "BF"}));
    EXPECT_EQ(rows[1].line, 10);
    ASSERT_EQ(warnings.size(), 6u);
    for (size_t i = 0; i < warnings.size(); ++i) {
        const std::string where = "zone1970.tab:" + std::to_string(4 + i) + ": ";
        EXPECT_EQ(warnings[i].rfind(where, 0), 0u) << warnings[i];
        EXPECT_NE(warnings[i].find("line skipped"), std::string::npos) << warnings[i];
    }
}

TEST(CountryTable, NeedsACodeATabAndAName)
{
    std::vector<std::string> warnings;
    const auto rows =
        sample::ParseCountryTab("#x\nCI\tC\xC3\xB4te d'Ivoire\nXX\nxy\tName\nRE\t\n", "iso3166.tab", warnings);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].code, "CI");
    EXPECT_EQ(rows[0].line, 2);
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0].rfind("iso3166.tab:3: ", 0), 0u);
    EXPECT_EQ(warnings[2].rfind("iso3166.tab:5: ", 0), 0u);
}

} // namespace
