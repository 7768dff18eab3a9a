#include "infopages/html_template.h"

#include "platform/files.h"
#include "platform/memory.h"
#include "platform/test_machine.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string FillText(const std::string& text, const std::vector<HtmlTemplatePair>& pairs)
{
    HtmlBlock block = CHtmlTemplate::FillText(text, pairs.data(), static_cast<int>(pairs.size()));
    EXPECT_TRUE(block);
    return block ? std::string(block.get()) : std::string("<null>");
}

} // namespace

struct FillCase {
    const char* text;
    std::vector<HtmlTemplatePair> pairs;
    const char* expected;
};

class HtmlTemplateFill : public ::testing::TestWithParam<FillCase> {};

// Test output names a case by its text.
void PrintTo(const FillCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.text)); }

TEST_P(HtmlTemplateFill, Result)
{
    const FillCase& c = GetParam();
    EXPECT_EQ(FillText(c.text, c.pairs), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HtmlTemplateFill,
    ::testing::Values(
        FillCase{"<p>no names</p>", {{"%%NAME%%", "Paris"}}, "<p>no names</p>"},
        FillCase{"", {{"%%NAME%%", "Paris"}}, ""}, FillCase{"%%N%% and %%N%%, %%N%%", {{"%%N%%", "x"}}, "x and x, x"},
        FillCase{"[%%N%%]", {{"%%N%%", ""}}, "[]"},
        FillCase{"%%NAME%%", {{"%%NAME%%", "A %%TYPE%%"}, {"%%TYPE%%", "city"}}, "A city"},
        FillCase{"%%TYPE%% %%NAME%%", {{"%%TYPE%%", "%%NAME%%"}, {"%%NAME%%", "x"}}, "x x"},
        FillCase{"%%NAME%%", {{"%%NAME%%", "<%%NAME%%>"}}, "<%%NAME%%>"}, // a value is not searched for its own name
        FillCase{"%%LON%%LON%%", {{"%%LON%%", "12.5"}}, "12.5LON%%"},     // occurrences do not overlap
        FillCase{"aaaa", {{"aa", "b"}}, "bb"}, FillCase{"aaa", {{"aa", "bbbbbb"}}, "bbbbbba"},
        FillCase{"abcab", {{"ab", "XYZ"}}, "XYZcXYZ"},   // also at the very end
        FillCase{"a%b", {{"%", "!"}, {"", "?"}}, "a%b"}, // names of fewer than 2 characters match nothing
        FillCase{"x%%N%%y", {}, "x%%N%%y"},
        FillCase{"<%%N%%>|%%M%%",
                 {{"%%N%%", std::string("ab\0cd", 5)}, {std::string("%%M%%\0x", 7), "m"}},
                 "<ab>|m"})); // a NUL ends a name or a value, not the page

TEST(HtmlTemplate, FindAll)
{
    std::vector<size_t> offsets;
    EXPECT_EQ(CHtmlTemplate::FindAll("%%A%%x%%A%%", "%%A%%", offsets), 2u);
    EXPECT_EQ(offsets, (std::vector<size_t>{0, 6}));
    EXPECT_EQ(CHtmlTemplate::FindAll("ab", "abc", offsets), 0u);
    EXPECT_TRUE(offsets.empty());
    EXPECT_EQ(CHtmlTemplate::FindAll("xab", "ab", offsets), 1u);
    EXPECT_EQ(offsets, (std::vector<size_t>{1}));
}

TEST(HtmlTemplate, ManyAndLongReplacements)
{
    std::string text;
    std::string expected;
    std::string value(10000, 'v'); // longer than any fixed buffer
    for (int k = 0; k < 500; ++k) {
        text += "<%%X%%>";
        expected += "<" + value + ">";
    }
    EXPECT_EQ(FillText(text, {{"%%X%%", value}}), expected);
}

TEST(HtmlTemplate, FillFromAFile)
{
    TestMachine machine;
    paths::SetDrive('D', machine.dataDir());
    machine.write("html/info_tmpl.htm", "<b>%%NAME%%</b> (%%TYPE%%)");
    std::vector<HtmlTemplatePair> pairs{{"%%NAME%%", "Oslo"}, {"%%TYPE%%", "city"}};
    CHtmlTemplate tmpl("D:\\HTML\\INFO_TMPL.HTM");
    HtmlBlock page = tmpl.Fill(pairs.data(), 2);
    ASSERT_TRUE(page);
    EXPECT_STREQ(page.get(), "<b>Oslo</b> (city)");

    machine.write("html/empty.htm", "");
    page = CHtmlTemplate("D:\\html\\empty.htm").Fill(pairs.data(), 2);
    ASSERT_TRUE(page);
    EXPECT_STREQ(page.get(), "");
}

TEST(HtmlTemplate, UnreadableTemplateGivesTheFailurePage)
{
    TestMachine machine;
    paths::SetDrive('D', machine.dataDir());
    std::vector<HtmlTemplatePair> pairs{{"Failed", "Passed"}};
    HtmlBlock page = CHtmlTemplate("D:\\html\\missing.htm").Fill(pairs.data(), 1);
    ASSERT_TRUE(page);
    EXPECT_STREQ(
        page.get(),
        "<HTML><BODY BGCOLOR = \"#FF5544\">Failed to read template file : D:\\html\\missing.htm</BODY></HTML>");

    // No memory for the template's text is a failed read too.
    machine.write("t.htm", "Failed");
    faults::Arm("HeapAlloc");
    page = CHtmlTemplate("D:\\t.htm").Fill(pairs.data(), 1);
    faults::DisarmAll();
    ASSERT_TRUE(page);
    EXPECT_STREQ(page.get(),
                 "<HTML><BODY BGCOLOR = \"#FF5544\">Failed to read template file : D:\\t.htm</BODY></HTML>");
}

TEST(HtmlTemplate, PagesThatOutgrowTheLimitGiveTheFailurePage)
{
    // Each pair puts in 16 copies of the next pair's name: 7 bytes of template and 960 bytes of
    // values would make a page of 16^12 names without the limit.
    std::string manyA;
    std::string manyB;
    for (int k = 0; k < 16; ++k) {
        manyA += "%%A%%";
        manyB += "%%B%%";
    }
    std::vector<HtmlTemplatePair> pairs;
    for (int k = 0; k < 12; ++k)
        pairs.push_back(k % 2 ? HtmlTemplatePair{"%%A%%", manyB} : HtmlTemplatePair{"%%B%%", manyA});

    EXPECT_FALSE(CHtmlTemplate::FillText("<%%B%%>", pairs.data(), 12));

    TestMachine machine;
    paths::SetDrive('D', machine.dataDir());
    machine.write("bomb.htm", "<%%B%%>");
    HtmlBlock page = CHtmlTemplate("D:\\bomb.htm").Fill(pairs.data(), 12);
    ASSERT_TRUE(page);
    EXPECT_STREQ(page.get(),
                 "<HTML><BODY BGCOLOR = \"#FF5544\">Failed to read template file : D:\\bomb.htm</BODY></HTML>");

    // Up to the limit, the page is made.
    std::string exact(CHtmlTemplate::kMaxPageSize - 2, 'x');
    HtmlTemplatePair fill{"%%X%%", exact};
    HtmlBlock full = CHtmlTemplate::FillText("<%%X%%>", &fill, 1);
    ASSERT_TRUE(full);
    EXPECT_EQ(std::strlen(full.get()), CHtmlTemplate::kMaxPageSize);
    fill.value += 'x';
    EXPECT_FALSE(CHtmlTemplate::FillText("<%%X%%>", &fill, 1));
}

TEST(HtmlTemplate, NoMemoryGivesNull)
{
    std::vector<HtmlTemplatePair> pairs{{"%%A%%", "1"}, {"%%B%%", "2"}};
    faults::Arm("HeapAlloc", 1); // the copy of the template succeeds, the first replacement fails
    HtmlBlock block = CHtmlTemplate::FillText("%%A%% %%B%%", pairs.data(), 2);
    faults::DisarmAll();
    EXPECT_FALSE(block);
    faults::Arm("HeapAlloc", 2); // a name that does not occur allocates nothing
    block = CHtmlTemplate::FillText("%%A%% %%C%%", pairs.data(), 2);
    faults::DisarmAll();
    ASSERT_TRUE(block);
    EXPECT_STREQ(block.get(), "1 %%C%%");
}
