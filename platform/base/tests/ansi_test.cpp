/*
 * Tests the code-page text helpers: every non-zero byte must round-trip through UTF-8 and UTF-16,
 * chosen characters must map as expected, and input that cannot be converted or is malformed must
 * produce replacement characters. The exact conversion must report where and on what it stopped,
 * and case mapping and case-insensitive comparison are checked in both directions.
 */
#include "platform/ansi.h"
#include "platform/ansi_exact.h"

#include <gtest/gtest.h>

TEST(Ansi, EveryByteRoundTripsThroughUtf8AndUtf16)
{
    std::string all;
    for (int i = 1; i < 256; ++i)
        all += char(i);
    // Both round trips must give back identical bytes, so the mapping is one-to-one over all 255
    // values.
    EXPECT_EQ(ansi::FromUtf8(ansi::ToUtf8(all)), all);
    EXPECT_EQ(ansi::FromUtf16(ansi::ToUtf16(all)), all);
}

TEST(Ansi, KnownMappings)
{
    EXPECT_EQ(ansi::ToUtf8("\x80"), "\xE2\x82\xAC"); // euro sign
    EXPECT_EQ(ansi::ToUtf8("\xE9"), "\xC3\xA9");     // é
    EXPECT_EQ(ansi::ToUtf16("\x9F"), std::u16string(u"\u0178"));
    EXPECT_EQ(ansi::FromUtf8("\xE2\x82\xAC"), "\x80");
    // '?' is the default replacement; the last check passes '_' instead.
    EXPECT_EQ(ansi::FromUtf8("\xE4\xB8\xAD"), "?"); // a character the code page lacks
    EXPECT_EQ(ansi::FromUtf8("a\xC3"
                             "b"),
              "a?b");                                      // truncated sequence: one replacement
    EXPECT_EQ(ansi::FromUtf8("\xC0\x80"), "??");           // overlong form is refused
    EXPECT_EQ(ansi::FromUtf16(u"\U0001F600x", '_'), "_x"); // outside the basic plane
}

TEST(Ansi, ExactConversionRefusesWhatTheCodePageLacks)
{
    struct Case {
        const char* what;
        std::string utf8;
        bool ok;
        std::string text;
        size_t failedAt;
        char32_t failed;
    } cases[] = {
        {"accents and the euro", "Z\xC3\xBCrich caf\xC3\xA9 \xE2\x82\xAC", true, "Z\xFCrich caf\xE9 \x80", 0, 0},
        {"empty", "", true, "", 0, 0},
        {"a character outside the page", "ab\xE6\x97\xA5\xE6\x9C\xAC", false, "", 2, 0x65E5},
        {"outside the basic plane", "\xF0\x9F\x98\x80", false, "", 0, 0x1F600},
        {"a stray Windows-1252 byte", "caf\xE9", false, "", 3, 0},
        {"an overlong form", "x\xC0\x80", false, "", 1, 0},
    };
    // failedAt is the byte offset in the input where conversion stopped, and failed is the code
    // point there, or 0 when the bytes are not valid UTF-8. text is empty whenever ok is false.
    for (const Case& c : cases) {
        ansi::ExactText result = ansi::FromUtf8Exact(c.utf8);
        EXPECT_EQ(result.ok, c.ok) << c.what;
        EXPECT_EQ(result.text, c.text) << c.what;
        EXPECT_EQ(result.failedAt, c.failedAt) << c.what;
        EXPECT_EQ(uint32_t(result.failed), uint32_t(c.failed)) << c.what;
    }
}

TEST(Ansi, UpperAndLowerCaseFollowTheCodePage)
{
    struct Case {
        unsigned char lower, upper;
    } pairs[] = {{'a', 'A'},   {'z', 'Z'},   {0xE9, 0xC9}, {0xFE, 0xDE},
                 {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
    for (auto& p : pairs) {
        EXPECT_EQ(ansi::Upper(p.lower), p.upper) << int(p.lower);
        EXPECT_EQ(ansi::Lower(p.upper), p.lower) << int(p.upper);
    }
    // These bytes have no case partner, so both directions leave them unchanged.
    for (unsigned char same : {0xDF, 0xB5, 0xF7, 0xD7, 0x31, 0x5F}) { // ß µ ÷ × 1 _
        EXPECT_EQ(ansi::Upper(same), same);
        EXPECT_EQ(ansi::Lower(same), same);
    }
    char text[] = "caf\xE9 stra\xDF"
                  "e";
    // CharUpperA changes the buffer in place and returns it.
    EXPECT_STREQ(CharUpperA(text), "CAF\xC9 STRA\xDF"
                                   "E");
    EXPECT_EQ(lstrcmpiA("\xE9t\xE9", "\xC9T\xC9"), 0);
    EXPECT_LT(ansi::CompareNoCase("abc", "ABD"), 0);
    // A string that is a prefix of another compares as smaller.
    EXPECT_LT(ansi::CompareNoCase("ab", "ABC"), 0);
}
