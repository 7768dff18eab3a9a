// Trimming with the caller's blanks, each end by its own set.
#include "platform/trim.h"

#include <gtest/gtest.h>

namespace {

// Each case gives separate leading and trailing blank sets, so one character can be stripped at
// one end and kept at the other.
struct TrimCase {
    const char* what;
    std::string_view input;
    std::string_view leading;
    std::string_view trailing;
    std::string_view expected;
};

TEST(Trim, EachEndLosesOnlyItsOwnBlanks)
{
    // For "\r a \r", the leading set " " stops at the first '\r', while the trailing set " \r"
    // removes " \r", giving "\r a"; a lone "\r" is all trailing blank, so it trims to empty.
    const TrimCase cases[] = {
        {"nothing to trim", "abc", " ", " ", "abc"},
        {"both ends", "  a b  ", " ", " ", "a b"},
        {"inner blanks stay", " a \t b ", text::kSpaceTab, text::kSpaceTab, "a \t b"},
        {"all blank", " \t ", text::kSpaceTab, text::kSpaceTab, ""},
        {"empty", "", " ", " ", ""},
        {"a carriage return is trailing only", "\r a \r", " ", " \r", "\r a"},
        {"only a trailing-set blank", "\r", " \t", " \t\r", ""},
        {"white space", "\f\v\n x\r\n", text::kWhiteSpace, text::kWhiteSpace, "x"},
        {"a tab is no space", "\tx\t", " ", " ", "\tx\t"},
    };
    for (const TrimCase& c : cases)
        EXPECT_EQ(text::Trim(c.input, c.leading, c.trailing), c.expected) << c.what;
}

TEST(Trim, OneSetTrimsBothEnds)
{
    EXPECT_EQ(text::Trim("\t x \t", text::kSpaceTab), "x");
    // The static_assert shows that Trim runs at compile time on literals.
    static_assert(text::Trim("  y ", " ") == "y");
}

} // namespace
