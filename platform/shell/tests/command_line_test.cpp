/*
 * Checks the command-line splitter against a table of quoting cases. It also checks that joining
 * any argument list and then splitting it gives the list back unchanged.
 */
#include "platform/shell_command_line.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

struct SplitCase {
    const char* text;
    Args expected;
};

TEST(SplitCommandLine, FollowsTheCRuntimeQuotingRules)
{
    // Backslashes are literal unless a quote follows them. 2n backslashes before a quote give n
    // backslashes, and the quote toggles quoting; 2n+1 give n backslashes and a literal quote.
    // Shell characters such as ; $ ` | & are plain text.
    const SplitCase cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"  lead  and  trail  ", {"lead", "and", "trail"}},
        {R"("two words" x)", {"two words", "x"}},
        {R"(in"side quo"tes)", {"inside quotes"}},
        {R"("")", {""}},
        {R"(a "" b)", {"a", "", "b"}},
        {R"("unterminated rest)", {"unterminated rest"}},
        {R"(C:\Program Files\x)", {R"(C:\Program)", R"(Files\x)"}},
        {R"("C:\Program Files\")", {R"(C:\Program Files")"}},  // \" is a literal quote
        {R"("C:\Program Files\\")", {R"(C:\Program Files\)"}}, // \\" is one backslash, then the quote
        {R"(a\\\"b)", {R"(a\"b)"}},
        {R"(a\\\\"b c")", {R"(a\\b c)"}},
        {R"(\\server\share)", {R"(\\server\share)"}},
        {R"("say ""hi"" now")", {R"(say "hi" now)"}},
        {R"(x""y)", {"xy"}},
        {R"(semi;colon $(id) `id` a|b &c)", {"semi;colon", "$(id)", "`id`", "a|b", "&c"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(shell::SplitCommandLine(c.text), c.expected) << c.text;
}

TEST(JoinCommandLine, RoundTripsThroughTheSplitter)
{
    const Args vectors[] = {
        {},
        {"plain"},
        {""},
        {"two words", "x"},
        {R"(ends in backslash\)", R"(quote"inside)", R"(\\server\share)"},
        {R"(both \" kinds\\)", "\t", "$(id);`id`"},
    };
    // Each list, including an empty one and one with an empty argument, must come back element for
    // element.
    for (const Args& v : vectors)
        EXPECT_EQ(shell::SplitCommandLine(shell::JoinCommandLine(v)), v);
}

} // namespace
