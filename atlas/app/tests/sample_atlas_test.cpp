// The atlas started on the tiny sample atlas, on the headless screen: its layout, windows and the
// sample's bookmarks in the save folder.
#include "frame_fixture.h"

#include "atlas/float_frame.h"
#include "atlas/placeholder_views.h"
#include "globeview/globe_preferences.h"
#include "globeview/globe_view_host.h"
#include "platform/ansi.h"
#include "platform/mfc/menu.h"
#include "sample/sample_atlas.h"

namespace {

using SampleAtlasTest = AtlasFrameTest;

TEST_F(SampleAtlasTest, TheTinySampleStartsWithItsLayoutAndBookmarks)
{
    std::string atlas = machine_.machine().root() + "/atlas";
    sample::Result made = sample::MakeTinyAtlas(atlas);
    ASSERT_TRUE(made.ok) << made.error;
    // The sample names its company and application, and so its folder of user files.
    std::string save = machine_.machine().root() + "/xdg/SAMPLE DATA/SAMPLE ATLAS";
    std::filesystem::create_directories(save);
    std::filesystem::copy_file(atlas + "/BM.BIN", save + "/BM.BIN");
    // plnx.ini comes from the current folder, and the data folder stands for its CD path.
    std::filesystem::current_path(atlas);
    app_.dataFolder = atlas;
    ASSERT_TRUE(app_.InitInstance()) << (Messages().empty() ? "" : Messages()[0]);

    CMainFrame* frame = Frame();
    CString caption;
    frame->GetWindowText(caption);
    EXPECT_EQ(caption.str(), "Sample Atlas");
    EXPECT_NE(DYNAMIC_DOWNCAST(C3dView, frame->PaneMap.at(0)), nullptr);
    auto* title = DYNAMIC_DOWNCAST(CCtrlPaletteView, frame->PaneMap.at(1));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Navigations(title), std::vector<std::string>{"D:\\HTML\\TITLE.HTM"});
    for (const char* name : {"PALETTE", "INFO", "MOREINFO", "LOCATOR", "USERLOCATOR", "MEASURETOOL", "ABOUT"})
        EXPECT_NE(frame->FindNamedWindow(name), nullptr) << name;
    EXPECT_TRUE(frame->IsNamedWindowVisible("PALETTE"));
    EXPECT_EQ(frame->scaleColour, RGB(255, 255, 0));

    ASSERT_EQ(frame->bookmarks.Count(), 3);
    EXPECT_EQ(frame->bookmarks.titles[1], "Rubrivo Planitia on Nova");
    CMenu* popup = frame->GetMenu()->GetSubMenu(frame->bookmarksMenuPosition);
    EXPECT_EQ(popup->GetMenuItemID(3), 3587u);
    EXPECT_EQ(popup->GetMenuItemID(5), 3589u);

    // The globe bookmark goes through the idle pass into the globe view, which loads the sample's
    // Nova with the program's paths, scale colour and status bar.
    Command(3588);
    app_.OnIdle(0);
    C3dView* globe = frame->GlobePane();
    ASSERT_NE(globe, nullptr);
    EXPECT_EQ(globe->globeNumber, 3);
    EXPECT_NE(globe->model, nullptr);
    EXPECT_NE(globe->gazetteer, nullptr);
    // The project load reads the sample's label types, so pages show display names.
    EXPECT_EQ(LookupLabelTypeName(globe->labelTypes, "CONT"), "Continent");
    EXPECT_EQ(GlobePreferences::Instance().saveFolder, app_.SaveFolder);
    EXPECT_EQ(GetGlobeViewHost().ScaleColour(), RGB(255, 255, 0));
    EXPECT_EQ(GetGlobeViewHost().MakeSavePath("D:\\EARTH\\EARTH_U1.LBV"), app_.SaveFolder + "EARTH_U1.LBV");
    GetGlobeViewHost().SetStatusText("status from the globe");
    EXPECT_EQ(frame->statusBar.GetPaneText(0).str(), "status from the globe");
    EXPECT_TRUE(Messages().empty()) << Messages()[0];

    // A picked gazetteer label: its page is written into the data's HTML folder and the INFO
    // window loads the page that shows it.
    GetGlobeViewHost().ShowLabelInfo(PickedLabel{PickedLabel::Source::Gazetteer, globe->gazetteer, 1});
    std::string written;
    for (const auto& entry : std::filesystem::directory_iterator(atlas + "/HTML")) {
        if (ansi::ToUpper(entry.path().filename().string()) == "INFO.HTML")
            written = AtlasMachine::Read(entry.path().string());
    }
    EXPECT_NE(written.find("Rubrivo"), std::string::npos) << written;
    auto* info = DYNAMIC_DOWNCAST(CCtrlPaletteView, frame->FindNamedWindow("INFO")->GetActiveView());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Navigations(info).back(), "D:\\HTML\\INFODUMMY.HTML");
    EXPECT_TRUE(frame->IsNamedWindowVisible("INFO"));

    // The page bookmark brings its page into pane 0.
    Command(3589);
    auto* pane0 = DYNAMIC_DOWNCAST(CCtrlPaletteView, frame->PaneMap.at(0));
    ASSERT_NE(pane0, nullptr);
    EXPECT_EQ(pane0->GetLocationURL().str(), "D:\\HTML\\about.htm");
}

} // namespace
