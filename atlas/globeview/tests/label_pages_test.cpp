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
    EXPECT_EQ(BuildLabelInfoPage(volume_, n, context_), "Rubrivo| 10\xB0"
                                                        "30' E|45\xB0"
                                                        "30' N|Crater|three|four|%%USER5%%|  1235|    -0");

    // Decimal style; without a type list the code itself.
    context_.decimal = true;
    context_.types = nullptr;
    EXPECT_EQ(BuildLabelInfoPage(volume_, n, context_),
              "Rubrivo|349.50 W| 45.50 N|CRT|three|four|%%USER5%%|  1235|    -0");
}

TEST_F(LabelPagesTest, ThreeStringsGiveNoUserPairsAndAnEmptyTemplateNameTheDefault)
{
    Template("info_tmpl.htm", "<%%NAME%%><%%USER3%%><%%USER5%%><%%TYPE%%>");
    int n = Add("Plain", {"", "", "MTN"});
    EXPECT_EQ(BuildLabelInfoPage(volume_, n, context_), "<Plain><%%USER3%%><%%USER5%%><MTN>");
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

TEST_F(LabelPagesTest, TextTypedByTheUserShowsAsTextElsewhereMarkupStays)
{
    Template("info_tmpl_user.htm", "%%NAME%%|%%USER4%%|%%USER3%%");
    int n = Add("<b>R&D</b>", {"info_tmpl_user.htm", "", "", "<i>3</i>", "say \"hi\"\r\nbye\nend"});
    EXPECT_EQ(BuildUserLabelInfoPage(volume_, n, true, context_),
              "&lt;b&gt;R&amp;D&lt;/b&gt;|say &quot;hi&quot;<br>bye<br>end|<i>3</i>");
    // The second user volume is data: its markup is meant.
    EXPECT_EQ(BuildUserLabelInfoPage(volume_, n, false, context_), "<b>R&D</b>|say \"hi\"\r\nbye\nend|<i>3</i>");
}

TEST(LabelTypeNames, AMissingListFileGivesNoNames)
{
    EXPECT_TRUE(ReadLabelTypes("/nonexistent/LABEL_TYPE.TXT").empty());
}

} // namespace
