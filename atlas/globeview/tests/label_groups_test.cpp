// The globe view's label pages through its host, group pages and group highlighting.
#include "globeview_fixture.h"
#include "labelrecwriter/label_record_writer.h"

#include <filesystem>

namespace {

using namespace globeview_test;

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records what reaches the INFO window; the page file goes where `pageFile` says ("" refuses it).
class InfoHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    std::string ResolveHtmlPath(const std::string& name) override { return ResolvePath("HTML/" + name); }
    std::string ResolveDataFilePath(const std::string&) override { return pageFile; }
    void NavigateInfoWindow(const std::string& url) override { navigations.push_back(url); }
    void WriteInfoWindowHtml(const std::string& html) override { htmls.push_back(html); }

    std::string pageFile;
    std::vector<std::string> navigations;
    std::vector<std::string> htmls;
};

class LabelGroupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data_ = machine_.root() + "/data";
        std::filesystem::create_directories(data_ + "/HTML");
        std::ofstream(data_ + "/HTML/info_tmpl.htm") << "page of %%NAME%%";
        std::ofstream(data_ + "/fonts.txt") << "7 16 0 #00FF00 0 DejaVu Sans\n8 12 4 #00FF00 2 DejaVu Serif\n";
        view_.scene.gazetteer.reset(zeqlibLabelVolumeCreate(nullptr));
        view_.scene.fontStyles.reset(zeqlibFontStyleVolumeCreateFromTextFile((data_ + "/fonts.txt").c_str()));
        ASSERT_NE(view_.scene.fontStyles.get(), nullptr);
        // Ids 1 to 5: a plain label, two "&XF" members, a marked and an unmarked member.
        Add("Plain", "", 7);
        Add("First XF", "&XF", 7);
        Add("Second XF", "&XF", 7);
        Add("Marked", "&CNA", 8);
        Add("Unmarked", "&CNX", 7);
        auto bytes = labelrecwriter::Build({{100, {}, true, {2, 3, 99}}, {200, {}, true, {4, 5, 1}}});
        view_.layers.labelSets = std::make_unique<LabelRecordFile>();
        ASSERT_EQ(view_.layers.labelSets->ReadBuffer(bytes.data(), bytes.size()), 1);
    }
    void Add(const char* name, const char* marker, int style)
    {
        const char* strings[] = {"", "", marker};
        ASSERT_EQ(zeqlibLabelVolumeAddLabel(view_.scene.gazetteer.get(), 0, 0, 1, 0, 0, 0, style, name, 3, strings, 0,
                                            nullptr, 0, nullptr),
                  0);
    }
    bool Style(int code, FontStyleParams* style)
    {
        return zeqlibFontStyleVolumeGetFontStyleParameters(view_.scene.fontStyles.get(), code, style) != 0;
    }

    TestMachine machine_;
    std::string data_;
    InfoHost host_{machine_.root() + "/data"};
    SurfaceView view_{64, 64};
};

TEST_F(LabelGroupsTest, APageIsWrittenWholeAndShownElseItGoesStraightToTheWindow)
{
    host_.pageFile = data_ + "/HTML/info.html";
    view_.OpenLabelInfo(1);
    EXPECT_EQ(FileText(host_.pageFile), "page of Plain");
    EXPECT_EQ(host_.navigations, std::vector<std::string>{data_ + "/HTML\\infodummy.html"});
    EXPECT_TRUE(host_.htmls.empty());

    // A page file outside the data paths: no file anywhere, the window gets the text.
    std::filesystem::remove(host_.pageFile);
    host_.pageFile.clear();
    std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(data_);
    view_.OpenLabelInfo(1);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(host_.htmls, std::vector<std::string>{"page of Plain"});
    EXPECT_FALSE(std::filesystem::exists(data_ + "/HTML/info.html"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data_), {}), 2) << "only HTML and fonts.txt";

    // A page file that cannot be written (its folder is missing): the window gets the text.
    host_.pageFile = data_ + "/nowhere/info.html";
    view_.OpenLabelInfo(1);
    EXPECT_EQ(host_.htmls.size(), 2u);
}

TEST_F(LabelGroupsTest, AGroupShowsEachXfMemberSoTheLastStays)
{
    view_.OpenLabelInfo(100);
    EXPECT_EQ(host_.htmls, (std::vector<std::string>{"page of First XF", "page of Second XF"}));
    host_.htmls.clear();
    view_.OpenLabelInfo(200); // no "&XF" member
    view_.OpenLabelInfo(300); // neither a label nor a group
    EXPECT_TRUE(host_.htmls.empty());
    view_.layers.labelSets.reset();
    view_.OpenLabelInfo(100);
    EXPECT_TRUE(host_.htmls.empty());
}

TEST_F(LabelGroupsTest, HighlightingAGroupAddsRedStylesForItsMarkedMembersOnly)
{
    FontStyleParams style{};
    view_.HighlightLabel(3);
    EXPECT_EQ(view_.layers.highlightLabel, 3);
    EXPECT_FALSE(Style(7 + 0x10000, &style)) << "a label is not a group";
    view_.HighlightLabel(0);
    EXPECT_EQ(view_.layers.highlightLabel, 3);

    view_.HighlightLabel(200);
    EXPECT_EQ(view_.layers.highlightLabel, 200);
    ASSERT_TRUE(Style(8 + 0x10000, &style));
    EXPECT_STREQ(style.face, "DejaVu Serif");
    EXPECT_EQ(style.size, 12);
    EXPECT_EQ(style.styleFlags, 4 | 3);
    EXPECT_EQ(style.colour, COLORREF(0x0000FF));
    EXPECT_EQ(style.extra, 2);
    EXPECT_FALSE(Style(7 + 0x10000, &style)) << "&CNX marks nothing";
    // Again: the same style, nothing more.
    view_.HighlightLabel(200);
    ASSERT_TRUE(Style(8 + 0x10000, &style));
    EXPECT_EQ(style.styleFlags, 4 | 3);
    EXPECT_FALSE(Style(7 + 0x10000, &style));
}

// A drawn frame: a group's marked member turns red, its unmarked member keeps its own colour.
TEST(LabelGroupFrameTest, AHighlightedGroupDrawsItsMarkedMembersInRed)
{
    HeadlessScreen screen;
    TinyAtlas atlas;
    RecordingHost host(atlas.data);
    // Two members clear of the red marker at 0/0: "North" marked, "South" not. Each has a style of its
    // own: the drawing gives every member the red twin of its style where one exists.
    LabelVolume* gazetteer = zeqlibLabelVolumeCreate(nullptr);
    const char* marked[] = {"", "", "&CNA"};
    const char* unmarked[] = {"", "", "&CNX"};
    ASSERT_EQ(
        zeqlibLabelVolumeAddLabel(gazetteer, 10 * kDeg, 0, 0, 0, 0, 5, 1, "North", 3, marked, 0, nullptr, 0, nullptr),
        0);
    ASSERT_EQ(zeqlibLabelVolumeAddLabel(gazetteer, -10 * kDeg, 0, 0, 0, 0, 5, 2, "South", 3, unmarked, 0, nullptr, 0,
                                        nullptr),
              0);
    ASSERT_TRUE(zeqlibLabelVolumeSave(gazetteer, (atlas.data + "/LABELS/gaz.vol").c_str()));
    zeqlibLabelVolumeDestroy(gazetteer);

    SurfaceView view(400, 300);
    view.Resize(400, 300);
    view.LoadGlobe(1);
    ASSERT_NE(view.scene.gazetteer.get(), nullptr);
    ASSERT_TRUE(
        zeqlibFontStyleVolumeAddFontStyle(view.scene.fontStyles.get(), "DejaVu Sans", 16, 1, kLabelColour, 0, 2));
    const int north = 1;
    const int south = 2;
    ASSERT_NE(zeqlibLabelVolumeFindNumberOfLabel(view.scene.gazetteer.get(), north), 0);
    auto bytes = labelrecwriter::Build({{900, {}, true, {uint32_t(north), uint32_t(south)}}});
    view.layers.labelSets = std::make_unique<LabelRecordFile>();
    ASSERT_EQ(view.layers.labelSets->ReadBuffer(bytes.data(), bytes.size()), 1);

    // Boxes round "North" (above the marker) and "South" (below it).
    auto countIn = [&view](bool north, auto predicate) {
        return north ? view.CountIf(predicate, 180, 65, 290, 110) : view.CountIf(predicate, 180, 190, 290, 235);
    };
    auto magenta = [](COLORREF c) { return Near(c, kLabelColour); };
    auto red = [](COLORREF c) { return Near(c, RGB(255, 0, 0)); };
    view.RenderAndBlit();
    ASSERT_GT(countIn(true, magenta), 20) << "North is drawn in its own colour";
    ASSERT_GT(countIn(false, magenta), 20);
    EXPECT_EQ(countIn(true, red), 0);

    view.HighlightLabel(900);
    view.RenderAndBlit();
    EXPECT_GT(countIn(true, red), 20) << "the marked member is red";
    EXPECT_EQ(countIn(true, magenta), 0);
    EXPECT_EQ(countIn(false, red), 0) << "the unmarked member is not";
    EXPECT_GT(countIn(false, magenta), 20);
}

} // namespace
