// The atlas started on the tiny sample atlas, on the headless screen: its layout, windows and the
// sample's bookmarks in the save folder.
#include "frame_fixture.h"

#include "atlas/float_frame.h"
#include "atlas/placeholder_views.h"
#include "globeview/globe_preferences.h"
#include "globeview/globe_view_host.h"
#include "panes/dhtml_external.h"
#include "panes/pane_globe.h"
#include "platform/html_recording.h"
#include "platform/ansi.h"
#include "platform/mfc/menu.h"
#include "sample/sample_atlas.h"

#include <cmath>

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

// The sample started with its Nova globe loaded into pane 0 (globe number 3).
class SampleGlobeTest : public AtlasFrameTest {
protected:
    C3dView* StartOnNova()
    {
        std::string atlas = machine_.machine().root() + "/atlas";
        sample::Result made = sample::MakeTinyAtlas(atlas);
        EXPECT_TRUE(made.ok) << made.error;
        // The globe bookmark comes from the bookmarks in the save folder.
        std::string save = machine_.machine().root() + "/xdg/SAMPLE DATA/SAMPLE ATLAS";
        std::filesystem::create_directories(save);
        std::filesystem::copy_file(atlas + "/BM.BIN", save + "/BM.BIN");
        std::filesystem::current_path(atlas);
        app_.dataFolder = atlas;
        if (!app_.InitInstance())
            return nullptr;
        Command(3588);
        app_.OnIdle(0);
        return Frame()->GlobePane();
    }
};

TEST_F(SampleGlobeTest, TheScriptingObjectAndLocatorReachTheRealGlobeInPaneZero)
{
    C3dView* globe = StartOnNova();
    ASSERT_NE(globe, nullptr) << (Messages().empty() ? "" : Messages()[0]);
    ASSERT_EQ(globe->globeNumber, 3);

    PaneGlobe* paneGlobe = MainPaneGlobe();
    ASSERT_NE(paneGlobe, nullptr);
    // Asking again, or through the pane's window, gives the same globe.
    EXPECT_EQ(PaneGlobeOf(globe), paneGlobe);
    EXPECT_EQ(paneGlobe->GlobeNumber(), 3);
    EXPECT_TRUE(paneGlobe->HasGazetteer());
    CDHTMLExternal external;

    paneGlobe->SetDistance(1234567.0);
    EXPECT_DOUBLE_EQ(paneGlobe->CamDistance(), 1234567.0);
    // A point near where the project starts, inside the part of the globe the camera may show.
    const double kRadiansPerDegree = M_PI / 180.0;
    double lat = globe->GetLatDegrees() + 0.5;
    double lon = globe->GetLonDegrees() - 0.25;
    paneGlobe->SetPosition(lat * kRadiansPerDegree, lon * kRadiansPerDegree);
    EXPECT_NEAR(globe->GetLatDegrees(), lat, 1e-3);
    EXPECT_NEAR(paneGlobe->GetLatDegrees(), lat, 1e-3);
    EXPECT_NEAR(paneGlobe->GetLonDegrees(), lon, 1e-3);
    EXPECT_NEAR(external.GetLat(), lat, 1e-3);

    // The toggles the globe view's own commands flip show through.
    BOOL labels = paneGlobe->LabelsOn();
    globe->ToggleLabels();
    EXPECT_NE(paneGlobe->LabelsOn(), labels);
    paneGlobe->ShowLayerSet(2, TRUE);
    EXPECT_TRUE(globe->IsLayerSetOn(2));
    paneGlobe->ShowLayerSet(2, FALSE);
    EXPECT_FALSE(paneGlobe->IsLayerSetOn(2));

    // The locator's keyword index is the project's GAZETTER file, found in the data folder.
    EXPECT_EQ(app_.ResolvePath(paneGlobe->GazetteerIndexFile()), "D:\\NOVA\\PLACES.KWD");
    EXPECT_TRUE(std::filesystem::exists(machine_.machine().root() + "/atlas/NOVA/PLACES.KWD"));

    EXPECT_EQ(external.GetGlobeNum(), 3);
    EXPECT_DOUBLE_EQ(external.GetDistance(), 1234567.0);

    // A page in pane 0 leaves the scripting object without a globe.
    Command(3589);
    ASSERT_NE(DYNAMIC_DOWNCAST(CCtrlPaletteView, Frame()->PaneMap.at(0)), nullptr);
    EXPECT_EQ(MainPaneGlobe(), nullptr);
    EXPECT_EQ(external.GetGlobeNum(), -1);
}

TEST_F(SampleGlobeTest, TheGlobePrintsAndCopiesTheMoreInfoPage)
{
    C3dView* globe = StartOnNova();
    ASSERT_NE(globe, nullptr) << (Messages().empty() ? "" : Messages()[0]);
    auto* page = DYNAMIC_DOWNCAST(CCtrlPaletteView, Frame()->FindNamedWindow("Moreinfo")->GetActiveView());
    ASSERT_NE(page, nullptr);
    html::RecordingHost* host = html::RecordingHost::From(page->GetHost());
    ASSERT_NE(host, nullptr);
    size_t before = host->Commands().size();

    // The print goes to a PDF file rather than a dialog.
    struct PrintTo {
        static bool Pdf(HWND, html::PrintTarget* target, void*)
        {
            target->pdfFile = "moreinfo.pdf";
            return true;
        }
    };
    html::SetPrintDialogHook(&PrintTo::Pdf, nullptr);
    GetGlobeViewHost().CopyMoreInfo();
    GetGlobeViewHost().PrintMoreInfo();
    html::SetPrintDialogHook(nullptr, nullptr);
    std::vector<html::BrowserCommand> sent(host->Commands().begin() + long(before), host->Commands().end());
    EXPECT_EQ(sent, (std::vector<html::BrowserCommand>{html::BrowserCommand::Copy, html::BrowserCommand::Print}));
    ASSERT_FALSE(host->Prints().empty());
    EXPECT_EQ(host->Prints().back().pdfFile, "moreinfo.pdf");
}

} // namespace
