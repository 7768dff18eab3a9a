// Label information pages: the pairs a label gives, templates on disk, the built-in pages.
#include "globeview/label_pages.h"
#include "platform/test_machine.h"
#include "vornik/vornik.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr double kDeg = 0.017453292519943295;

class LabelPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        html_ = machine_.root() + "/data/HTML/";
        std::filesystem::create_directories(html_);
        context_.resolveHtml = [this](const std::string& name) { return html_ + name; };
        volume_ = zeqlibLabelVolumeCreate(nullptr);
    }
    void TearDown() override { zeqlibLabelVolumeDestroy(volume_); }

    void Template(const std::string& name, const std::string& text)
    {
        std::ofstream(html_ + name, std::ios::binary) << text;
    }
    // Adds a label at 10.5 E, 45.5 N and returns its number.
    int Add(const char* name, std::vector<const char*> strings, std::vector<double> floats = {},
            std::vector<long> longs = {})
    {
        EXPECT_EQ(zeqlibLabelVolumeAddLabel(volume_, 45.5 * kDeg, 10.5 * kDeg, 1, 0, 0, 0, 0, name, int(strings.size()),
                                            strings.data(), int(longs.size()), longs.data(), int(floats.size()),
                                            floats.data()),
                  0);
        return zeqlibLabelVolumeGetLabelsNumber(volume_);
    }

    TestMachine machine_;
    std::string html_;
    LabelPageContext context_;
    LabelVolume* volume_ = nullptr;
};

TEST_F(LabelPagesTest, GazetteerPagesFillNamePositionTypeAndUserValues)
{
    Template("place.htm", "%%NAME%%|%%LON%%|%%LAT%%|%%TYPE%%|%%USER3%%|%%USER4%%|%%USER5%%|%%USERF0%%|%%USERF1%%");
    std::vector<LabelTypeName> types{{"CRT", "Crater"}, {"crt", "lower"}};
    context_.types = &types;
    int n = Add("Rubrivo", {"place.htm", "", "CRT", "three", "four"}, {1234.6, -0.4});
    // The minutes' mark is a quote: it is written as a reference, so it can stand in any attribute.
    EXPECT_EQ(BuildLabelInfoPage(volume_, n, context_), "Rubrivo| 10\xB0"
                                                        "30&#39; E|45\xB0"
                                                        "30&#39; N|Crater|three|four|%%USER5%%|  1235|    -0");

    // Decimal style; without a type list the code itself.
    context_.decimal = true;
    context_.types = nullptr;
    EXPECT_EQ(BuildLabelInfoPage(volume_, n, context_),
              "Rubrivo|349.50 W| 45.50 N|CRT|three|four|%%USER5%%|  1235|    -0");
}

TEST_F(LabelPagesTest, ThreeStringsGiveNoUserPairsAndAnEmptyTemplateNameTheDefault)
{
    Template("info_tmpl.htm", "[%%NAME%%][%%USER3%%][%%USER5%%][%%TYPE%%]");
    int n = Add("Plain", {"", "", "MTN"});
    EXPECT_EQ(BuildLabelInfoPage(volume_, n, context_), "[Plain][%%USER3%%][%%USER5%%][MTN]");
    // A huge or undefined float is written whole, never cut into a fixed buffer.
    int big = Add("Big", {"info_tmpl.htm"}, {1e300, NAN});
    Template("info_tmpl.htm", "%%USERF0%%|%%USERF1%%");
    std::string page = BuildLabelInfoPage(volume_, big, context_);
    EXPECT_EQ(page.size(), 301u + 1u + 6u) << page;
}

TEST_F(LabelPagesTest, NumberZeroIsTheNotFoundPageOrTheBuiltInOne)
{
    EXPECT_EQ(BuildLabelInfoPage(volume_, 0, context_), kNoLabelFoundPage);
    EXPECT_EQ(std::string(kNoLabelFoundPage), "<HTML><BODY BGCOLOR = \"#FF5544\">No label found</BODY></HTML>");
    Template("notfound.htm", std::string("nothing \xB0 here\0tail", 19));
    EXPECT_EQ(BuildLabelInfoPage(volume_, 0, context_), std::string("nothing \xB0 here\0tail", 19));
}

TEST_F(LabelPagesTest, AMissingTemplateGivesTheFillersPageNamingIt)
{
    int n = Add("Lost", {"gone.htm"});
    std::string page = BuildLabelInfoPage(volume_, n, context_);
    EXPECT_NE(page.find("gone.htm"), std::string::npos) << page;
}

TEST_F(LabelPagesTest, EveryLabelTextShowsAsTextOnEveryPage)
{
    Template("info_tmpl_user.htm", "%%NAME%%|%%USER4%%|%%USER3%%");
    int n = Add("<b>R&D</b>", {"info_tmpl_user.htm", "", "", "<i>3</i>", "say \"hi\"\r\nbye\nend"});
    const std::string escaped = "&lt;b&gt;R&amp;D&lt;/b&gt;|say &quot;hi&quot;<br>bye<br>end|&lt;i&gt;3&lt;/i&gt;";
    EXPECT_EQ(BuildUserLabelInfoPage(volume_, n, context_), escaped);
    // A gazetteer's strings are data too.
    Template("place.htm", "%%NAME%%|%%USER4%%|%%USER3%%|%%TYPE%%");
    int g = Add("<b>R&D</b>", {"place.htm", "", "<s>", "<i>3</i>", "say \"hi\"\r\nbye\nend"});
    EXPECT_EQ(BuildLabelInfoPage(volume_, g, context_), escaped + "|&lt;s&gt;");
}

// The two labels a crafted save folder held: a template name that counts as absolute, fails to read
// and was copied into the failure page, and a script in a user string that a template shows.
TEST_F(LabelPagesTest, ScriptInATemplateNameOrAUserStringStaysText)
{
    Template("info_tmpl.htm", "<p>%%USER3%%</p>");
    const char* script = "<script>window.external.Quit()</script>";
    std::string absolute = std::string("C:/x") + script;
    context_.resolveHtml = [this](const std::string& name) {
        return name.rfind("C:", 0) == 0 ? name : html_ + name; // an absolute name stays as it is
    };
    int byName = Add("by name", {absolute.c_str()});
    int byString = Add("by string", {"info_tmpl.htm", "", "", script});
    EXPECT_EQ(BuildUserLabelInfoPage(volume_, byName, context_),
              "<HTML><BODY BGCOLOR = \"#FF5544\">Failed to read template file : "
              "C:/x&lt;script&gt;window.external.Quit()&lt;/script&gt;</BODY></HTML>");
    EXPECT_EQ(BuildUserLabelInfoPage(volume_, byString, context_),
              "<p>&lt;script&gt;window.external.Quit()&lt;/script&gt;</p>");
}

// Where a value lands decides its escape: an address gets no scheme of its own, a handler and a
// script get string escapes, a tag gets no name from it.
TEST_F(LabelPagesTest, ValuesAreEscapedForWhereTheTemplatePutsThem)
{
    Template("places.htm", "<a href=\"%%USER3%%\" onclick='go(\"%%USER4%%\")'>%%USER5%%</a>"
                           "<script>var s = '%%USER5%%';</script><img %%USER6%%>");
    int n = Add("x", {"places.htm", "", "", "javascript:alert(1)", "a\"); alert(1); (\"", "</script><b>",
                      "onerror=alert(1)"});
    EXPECT_EQ(BuildUserLabelInfoPage(volume_, n, context_),
              "<a href=\"javascript%3Aalert(1)\" onclick='go(\"a\\x22\\x29\\x3b\\x20alert\\x281\\x29\\x3b\\x20\\x28\\x22\")'>"
              "&lt;/script&gt;&lt;b&gt;</a><script>var s = '\\x3c\\x2fscript\\x3e\\x3cb\\x3e';</script>"
              "<img &#111;&#110;&#101;&#114;&#114;&#111;&#114;&#61;&#97;&#108;&#101;&#114;&#116;&#40;&#49;&#41;>");
}

TEST(LabelPages, ASaveFoldersTemplateNameKeepsOnlyItsLastElement)
{
    const std::pair<const char*, const char*> cases[] = {
        {"info_tmpl_user.htm", "info_tmpl_user.htm"},
        {"C:/x<script>a</script>", "script>"},
        {"..\\..\\save\\evil.htm", "evil.htm"},
        {"/home/user/evil.htm", "evil.htm"},
        {"D:evil.htm", "evil.htm"},
        {"", ""},
    };
    for (const auto& [name, kept] : cases)
        EXPECT_EQ(SaveFolderTemplateName(name), kept) << name;
}

TEST(LabelTypeNames, AMissingListFileGivesNoNames)
{
    EXPECT_TRUE(ReadLabelTypes("/nonexistent/LABEL_TYPE.TXT").empty());
}

} // namespace
