// The atlas started on the tiny sample atlas, on the headless screen: its layout, windows and the
// sample's bookmarks in the save folder.
#include "frame_fixture.h"

#include "atlas/float_frame.h"
#include "globeview/c3d_view.h"
#include "globeview/globe_view_host.h"
#include "panes/ctrl_palette_view.h"
#include "panes/dhtml_external.h"
#include "panes/pane_host.h"
#include "panes/planet_labels.h"
#include "platform/ansi.h"
#include "platform/com/object.h"
#include "platform/html_recording.h"
#include "platform/mfc/menu.h"
#include "platform/print.h"
#include "platform/testing/dialog_answers.h"
#include "sample/sample_atlas.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <set>

namespace {

using SampleAtlasTest = AtlasFrameTest;

TEST_F(SampleAtlasTest, TheTinySampleStartsWithItsLayoutAndBookmarks)
{
    // The sample atlas is built under the headless machine's root; MakeTinyAtlas reports failure
    // through ok and error.
    std::string atlas = machine_.machine().root() + "/atlas";
    sample::Result made = sample::MakeTinyAtlas(atlas);
    ASSERT_TRUE(made.ok) << made.error;
    // The sample names its company and application, and so its folder of user files.
    std::string save = machine_.machine().root() + "/xdg/SAMPLE DATA/SAMPLE ATLAS";
    // copy_file with default options fails if the target exists, so the save folder must not
    // already hold BM.BIN.
    std::filesystem::create_directories(save);
    std::filesystem::copy_file(atlas + "/BM.BIN", save + "/BM.BIN");
    // plnx.ini comes from the current folder, and the data folder stands for its CD path.
    std::filesystem::current_path(atlas);
    app_.dataFolder = atlas;
    // The failure message shows the first collected message, or nothing when there is none.
    ASSERT_TRUE(app_.InitInstance()) << (Messages().empty() ? "" : Messages()[0]);

    CMainFrame* frame = Frame();
    CString caption;
    frame->GetWindowText(caption);
    EXPECT_EQ(caption.str(), "Sample Atlas");
    // Pane 0 starts with a globe view and pane 1 with a page view; a failed downcast gives null.
    EXPECT_NE(DYNAMIC_DOWNCAST(C3dView, frame->PaneMap.at(0)), nullptr);
    auto* title = DYNAMIC_DOWNCAST(CCtrlPaletteView, frame->PaneMap.at(1));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Navigations(title), std::vector<std::string>{"D:\\HTML\\TITLE.HTM"});
    // Each named window must exist; the name is streamed so a failure says which one was missing.
    for (const char* name : {"PALETTE", "INFO", "MOREINFO", "LOCATOR", "USERLOCATOR", "MEASURETOOL", "ABOUT"})
        EXPECT_NE(frame->FindNamedWindow(name), nullptr) << name;
    // Of these windows, only PALETTE is checked to be shown at start.
    EXPECT_TRUE(frame->IsNamedWindowVisible("PALETTE"));
    // The globe host later reports this same colour, which ties the frame's setting to the loaded
    // globe.
    EXPECT_EQ(frame->scaleColour, RGB(255, 255, 0));

    // The three bookmarks come from the BM.BIN copied into the save folder; titles are indexed
    // from 0.
    ASSERT_EQ(frame->bookmarks.Count(), 3);
    EXPECT_EQ(frame->bookmarks.titles[1], "Rubrivo Planitia on Nova");
    CMenu* popup = frame->GetMenu()->GetSubMenu(frame->bookmarksMenuPosition);
    // The popup's items at positions 3 and 5 carry IDs 3587 and 3589, two apart like their
    // positions.
    EXPECT_EQ(popup->GetMenuItemID(3), 3587u);
    EXPECT_EQ(popup->GetMenuItemID(5), 3589u);

    // The globe bookmark goes through the idle pass into the globe view, which loads the sample's
    // Nova with the program's paths, scale colour and status bar.
    Command(3588);
    // The command only leaves a request; without this idle pass the globe pane would not be loaded
    // yet.
    app_.OnIdle(0);
    C3dView* globe = frame->GlobePane();
    ASSERT_NE(globe, nullptr);
    EXPECT_EQ(globe->globeNumber, 3);
    EXPECT_NE(globe->scene.model.get(), nullptr);
    EXPECT_NE(globe->scene.gazetteer.get(), nullptr);
    // The project load reads the sample's label types, so pages show display names.
    EXPECT_EQ(LookupLabelTypeName(globe->layers.labelTypes, "CONT"), "Continent");
    EXPECT_EQ(GetGlobeViewHost().ScaleColour(), RGB(255, 255, 0));
    // MakeSavePath keeps only the file name: D:\EARTH\EARTH_U1.LBV becomes SaveFolder +
    // "EARTH_U1.LBV", so SaveFolder must end in a separator.
    EXPECT_EQ(GetGlobeViewHost().MakeSavePath("D:\\EARTH\\EARTH_U1.LBV"), app_.SaveFolder + "EARTH_U1.LBV");
    // The idle pass that loaded it put the project's STATUS text into the status bar.
    EXPECT_EQ(globe->statusText, "Nova: a procedural planet");
    EXPECT_EQ(frame->statusBar.GetPaneText(0).str(), "Nova: a procedural planet");
    // gtest streams the message only on failure, so Messages()[0] is read only when there is a
    // message.
    EXPECT_TRUE(Messages().empty()) << Messages()[0];

    // A picked gazetteer label: its page is written into the data's HTML folder and the INFO
    // window loads the page that shows it.
    GetGlobeViewHost().ShowLabelInfo(PickedLabel{PickedLabel::Source::Gazetteer, globe->scene.gazetteer.get(), 1});
    std::string written;
    // The file's case is not fixed, so names are compared upper-cased to find INFO.HTML.
    for (const auto& entry : std::filesystem::directory_iterator(atlas + "/HTML")) {
        if (ansi::ToUpper(entry.path().filename().string()) == "INFO.HTML")
            written = AtlasMachine::Read(entry.path().string());
    }
    EXPECT_NE(written.find("Rubrivo"), std::string::npos) << written;
    auto* info = DYNAMIC_DOWNCAST(CCtrlPaletteView, frame->FindNamedWindow("INFO")->GetActiveView());
    ASSERT_NE(info, nullptr);
    // The INFO window is sent INFODUMMY.HTML, not the INFO.HTML page that was just written.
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
    // `adjust` may change the made atlas before the program starts on it.
    C3dView* StartOnNova(const std::function<void(const std::string& atlas)>& adjust = {})
    {
        std::string atlas = machine_.machine().root() + "/atlas";
        sample::Result made = sample::MakeTinyAtlas(atlas);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return void and cannot be used in
        // a function that returns a value.
        EXPECT_TRUE(made.ok) << made.error;
        // adjust runs after the atlas is made but before the program starts, so its edits to
        // project files are what InitInstance reads.
        if (adjust)
            adjust(atlas);
        // The globe bookmark comes from the bookmarks in the save folder.
        std::string save = machine_.machine().root() + "/xdg/SAMPLE DATA/SAMPLE ATLAS";
        std::filesystem::create_directories(save);
        std::filesystem::copy_file(atlas + "/BM.BIN", save + "/BM.BIN");
        std::filesystem::current_path(atlas);
        app_.dataFolder = atlas;
        // Returns null on a failed start; callers then show the first collected message.
        if (!app_.InitInstance())
            return nullptr;
        Command(3588);
        app_.OnIdle(0);
        // Null if no globe ended up in a pane after the idle pass.
        return Frame()->GlobePane();
    }
};

TEST_F(SampleGlobeTest, TheScriptingObjectAndLocatorReachTheRealGlobeInPaneZero)
{
    C3dView* globe = StartOnNova();
    ASSERT_NE(globe, nullptr) << (Messages().empty() ? "" : Messages()[0]);
    ASSERT_EQ(globe->globeNumber, 3);

    // MainPaneGlobe is the globe in pane 0, or null when pane 0 holds a page.
    PaneGlobe* paneGlobe = MainPaneGlobe();
    ASSERT_NE(paneGlobe, nullptr);
    // Asking again, or through the pane's window, gives the same globe.
    EXPECT_EQ(PaneGlobeOf(globe), paneGlobe);
    EXPECT_EQ(paneGlobe->GlobeNumber(), 3);
    EXPECT_TRUE(paneGlobe->HasGazetteer());
    // Made directly, the scripting object reads the same pane-0 globe as MainPaneGlobe.
    CDHTMLExternal external;

    paneGlobe->SetDistance(1234567.0);
    EXPECT_DOUBLE_EQ(paneGlobe->CamDistance(), 1234567.0);
    // A point near where the project starts, inside the part of the globe the camera may show.
    const double kRadiansPerDegree = M_PI / 180.0;
    double lat = globe->GetLatDegrees() + 0.5;
    double lon = globe->GetLonDegrees() - 0.25;
    paneGlobe->SetPosition(lat * kRadiansPerDegree, lon * kRadiansPerDegree);
    // The 1e-3 tolerance covers rounding in the degree and radian conversions.
    EXPECT_NEAR(globe->GetLatDegrees(), lat, 1e-3);
    EXPECT_NEAR(paneGlobe->GetLatDegrees(), lat, 1e-3);
    EXPECT_NEAR(paneGlobe->GetLonDegrees(), lon, 1e-3);
    EXPECT_NEAR(external.GetLat(), lat, 1e-3);

    // The toggles the globe view's own commands flip show through.
    BOOL labels = paneGlobe->LabelsOn();
    // Toggled through the view, read through the pane globe: both share one state.
    globe->ToggleLabels();
    EXPECT_NE(paneGlobe->LabelsOn(), labels);
    paneGlobe->ShowLayerSet(2, TRUE);
    EXPECT_TRUE(globe->IsLayerSetOn(2));
    paneGlobe->ShowLayerSet(2, FALSE);
    EXPECT_FALSE(paneGlobe->IsLayerSetOn(2));

    // The locator's keyword index is the project's GAZETTER file, found in the data folder.
    EXPECT_EQ(app_.ResolvePath(paneGlobe->GazetteerIndexFile()), "D:\\NOVA\\PLACES.KWD");
    EXPECT_TRUE(std::filesystem::exists(machine_.machine().root() + "/atlas/NOVA/PLACES.KWD"));

    // The distance set through the pane globe is what the scripting object reports.
    EXPECT_EQ(external.GetGlobeNum(), 3);
    EXPECT_DOUBLE_EQ(external.GetDistance(), 1234567.0);

    // A page in pane 0 leaves the scripting object without a globe.
    Command(3589);
    ASSERT_NE(DYNAMIC_DOWNCAST(CCtrlPaletteView, Frame()->PaneMap.at(0)), nullptr);
    EXPECT_EQ(MainPaneGlobe(), nullptr);
    // With no globe in pane 0 the globe number reads -1.
    EXPECT_EQ(external.GetGlobeNum(), -1);
}

TEST_F(SampleGlobeTest, AUserLabelFileNamedOutsideTheSaveFolderIsWrittenInsideIt)
{
    // A project file whose USER1 climbs out of the save folder to a file of the user's.
    const std::string root = machine_.machine().root();
    // A file outside the atlas and the save folder, whose content must stay as written.
    std::filesystem::create_directories(root + "/victim");
    AtlasMachine::Write(root + "/victim", "precious.txt", "precious");
    bool adjusted = false;
    C3dView* globe = StartOnNova([&adjusted](const std::string& atlas) {
        // The edit replaces the project's USER1 entry with a name whose ../ segments lead out to
        // that file.
        std::string ini = AtlasMachine::Read(atlas + "/NOVA/NOVA.INI");
        const std::string named = "USER1=NOVA\\NOVAUSR.LBV";
        const size_t user1 = ini.find(named);
        // If the entry is not found, adjusted stays false and the assertion below stops the test,
        // so it cannot pass against an unedited project.
        if (user1 == std::string::npos)
            return;
        ini.replace(user1, named.size(), "USER1=EARTH\\../../../victim/precious.txt");
        AtlasMachine::Write(atlas + "/NOVA", "NOVA.INI", ini);
        adjusted = true;
    });
    ASSERT_TRUE(adjusted);
    ASSERT_NE(globe, nullptr) << (Messages().empty() ? "" : Messages()[0]);
    // Adding a user label writes the user label file named by USER1.
    ASSERT_TRUE(globe->AddUserLabel(1, 0, "Added", "", 0.1, 0.1));

    EXPECT_EQ(AtlasMachine::Read(root + "/victim/precious.txt"), "precious");
    // Checked by name: no sibling such as a .damaged copy may appear next to the file.
    EXPECT_FALSE(std::filesystem::exists(root + "/victim/precious.txt.damaged"));
    std::set<std::string> victims;
    for (const auto& entry : std::filesystem::directory_iterator(root + "/victim"))
        victims.insert(entry.path().filename().string());
    // The folder must hold exactly its one original file.
    EXPECT_EQ(victims, std::set<std::string>{"precious.txt"});
    // The labels went to a file of that name in the save folder, and read back from there.
    EXPECT_EQ(ansi::ToUpper(globe->UserLabelFile()), ansi::ToUpper(app_.SaveFolder + "precious.txt"));
    // Reading the saved file back shows the one label added above.
    LabelVolume* saved = zeqlibLabelVolumeCreate(globe->UserLabelFile().c_str());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(zeqlibLabelVolumeGetLabelsNumber(saved), 1);
    zeqlibLabelVolumeDestroy(saved);
}

// The scripting object's 42 members called through IDispatch, as a page calls them, with the real
// globe view in pane 0 and then with a page there.
class ScriptingTableTest : public SampleGlobeTest {
protected:
    HRESULT Call(DISPID id, std::vector<com::Variant> args, com::Variant* result = nullptr)
    {
        // GetIDispatch(FALSE) takes no extra reference; DISPATCH_METHOD calls each member as a
        // method, as a page does.
        return com::InvokeById(app_.external->GetIDispatch(FALSE), id, DISPATCH_METHOD, std::move(args), result);
    }
    // Animated commands pump until a stop: the stop comes from a timer on the stepped clock.
    static void StopSoon()
    {
        ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR timer, DWORD) {
            ::KillTimer(nullptr, timer);
            // The timer kills itself first, so it fires once; the stop goes out only if a main
            // window remains.
            if (CWnd* main = AfxGetMainWnd())
                main->SendMessage(WM_COMMAND, ID_GLOBE_ROTATE_STOP, 0);
        });
    }
    CCtrlPaletteView* Info()
    {
        // Null when the INFO window's active view is not a page.
        return DYNAMIC_DOWNCAST(CCtrlPaletteView, Frame()->FindNamedWindow("INFO")->GetActiveView());
    }
};

// Values taken before each row runs, so a row's check can compare against them.
struct Snapshot {
    double lat, lon, distance, rotation;
    Vec3 look;
    static Snapshot Of(C3dView* v)
    {
        return {v->GetLatDegrees(), v->GetLonDegrees(), v->camera.camDistance, v->camera.rotation, v->camera.viewDir};
    }
    bool LooksAway() const { return look.x != 0 || look.y != 0 || look.z != 0; }
};

// Exact comparison of each component, with no tolerance.
bool SameLook(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST_F(ScriptingTableTest, EveryMemberReachesTheRealGlobeThenGivesItsDefaultsWithAPageInPaneZero)
{
    C3dView* globe = StartOnNova();
    ASSERT_NE(globe, nullptr) << (Messages().empty() ? "" : Messages()[0]);
    // The stepped clock lets StopSoon's 100 ms timer come due while an animated command pumps.
    user::headless::SetClockStep(10);
    // Pages call in from an idle program.
    Idle();
    using com::Variant;
    CMainFrame* frame = Frame();
    // A point inside the part of the globe the camera may show, and a distance in its range.
    const float lat = float(globe->GetLatDegrees() + 0.5);
    const float lon = float(globe->GetLonDegrees() - 0.25);
    // A quarter of min plus max: with min 1000 and max 9000 this is 2500.
    const float dist = float((globe->camera.distMin + globe->camera.distMax) / 4);
    // A gazetteer label that the volume finds at its own point, where GetLabelNumber must find it.
    LONG label = 0;
    // Labels count from 1; the search stops at the first label that a locate at its own point
    // returns as itself, since GetLabelNumber at that point must give it back.
    for (int n = 1; n <= zeqlibLabelVolumeGetLabelsNumber(globe->scene.gazetteer.get()) && !label; ++n) {
        if (zeqlibLabelVolumeLocateLabel(globe->scene.gazetteer.get(),
                                         zeqlibLabelGetObjectLat(globe->scene.gazetteer.get(), n),
                                         zeqlibLabelGetObjectLon(globe->scene.gazetteer.get(), n)) == n)
            label = n;
    }
    ASSERT_GT(label, 0);
    // The label's point comes in radians and is turned into degrees for the float arguments.
    const float labelLat = float(zeqlibLabelGetObjectLat(globe->scene.gazetteer.get(), label) * 180.0 / M_PI);
    const float labelLon = float(zeqlibLabelGetObjectLon(globe->scene.gazetteer.get(), label) * 180.0 / M_PI);

    // One call: the DISPID, a name for traces, its arguments, whether it animates until stopped,
    // and a check given the result and the snapshot from before.
    struct Row {
        DISPID id;
        const char* name;
        std::vector<Variant> args;
        bool animated;
        std::function<void(const Variant&, const Snapshot&)> check;
    };
    // The expected value is taken when the table is built, before any row runs.
    auto boolean = [](BOOL expected) {
        return [expected](const Variant& r, const Snapshot&) {
            ASSERT_EQ(r.vt, VT_BOOL);
            EXPECT_EQ(r.boolVal != 0, expected != 0);
        };
    };
    // Rows run in order and lean on earlier rows: the second LabelsVisible expects the flip made
    // by DisplayLabels, layer set 3 goes on then off then on, and GetDistance expects the distance
    // PositionGlobe set.
    const std::vector<Row> rows = {
        {3,
         "RotateRight",
         {},
         true,
         [&](const Variant&, const Snapshot& b) { EXPECT_NE(globe->GetLonDegrees(), b.lon); }},
        {2,
         "RotateLeft",
         {},
         true,
         [&](const Variant&, const Snapshot& b) { EXPECT_NE(globe->GetLonDegrees(), b.lon); }},
        {13,
         "RotateUp",
         {},
         true,
         [&](const Variant&, const Snapshot& b) { EXPECT_NE(globe->GetLatDegrees(), b.lat); }},
        {14,
         "RotateDown",
         {},
         true,
         [&](const Variant&, const Snapshot& b) { EXPECT_NE(globe->GetLatDegrees(), b.lat); }},
        {15,
         "ZoomIn",
         {},
         true,
         [&](const Variant&, const Snapshot& b) { EXPECT_LT(globe->camera.camDistance, b.distance); }},
        {16,
         "ZoomOut",
         {},
         true,
         [&](const Variant&, const Snapshot& b) { EXPECT_GT(globe->camera.camDistance, b.distance); }},
        {17,
         "MoveLeft",
         {},
         true,
         [&](const Variant&, const Snapshot& b) { EXPECT_FALSE(SameLook(globe->camera.viewDir, b.look)); }},
        {18,
         "MoveRight",
         {},
         true,
         [&](const Variant&, const Snapshot& b) { EXPECT_FALSE(SameLook(globe->camera.viewDir, b.look)); }},
        {41,
         "MoveUp",
         {},
         true,
         [&](const Variant&, const Snapshot& b) { EXPECT_FALSE(SameLook(globe->camera.viewDir, b.look)); }},
        {42,
         "MoveDown",
         {},
         true,
         [&](const Variant&, const Snapshot& b) { EXPECT_FALSE(SameLook(globe->camera.viewDir, b.look)); }},
        {20,
         "CenterOn",
         {},
         false,
         [&](const Variant&, const Snapshot&) {
             // After CenterOn the view direction equals the camera position exactly.
             EXPECT_TRUE(SameLook(globe->camera.viewDir, globe->camera.camPosition));
         }},
        {19,
         "Orbital",
         {},
         true,
         [&](const Variant&, const Snapshot& b) { EXPECT_NE(globe->camera.rotation, b.rotation); }},
        {27,
         "RotateStop",
         {},
         false,
         [&](const Variant&, const Snapshot&) {
             // RotateStop leaves neither a rotation nor a zoom running.
             EXPECT_FALSE(globe->rotating);
             EXPECT_FALSE(globe->zooming);
         }},
        {5, "LabelsVisible", {}, false, boolean(globe->layers.labelsOn)},
        {4,
         "DisplayLabels",
         {},
         false,
         [&, was = globe->layers.labelsOn](const Variant&, const Snapshot&) {
             // was is captured when the table is built, which is before DisplayLabels runs.
             EXPECT_NE(globe->layers.labelsOn, was);
         }},
        {5, "LabelsVisible", {}, false, boolean(!globe->layers.labelsOn)},
        {8, "GridVisible", {}, false, boolean(globe->layers.gridOn)},
        {7,
         "DisplayGrid",
         {},
         false,
         [&, was = globe->layers.gridOn](const Variant&, const Snapshot&) { EXPECT_NE(globe->layers.gridOn, was); }},
        {8, "GridVisible", {}, false, boolean(!globe->layers.gridOn)},
        {10, "ShadowVisible", {}, false, boolean(globe->scene.shadowOn)},
        {9,
         "DisplayShadow",
         {},
         false,
         [&, was = globe->scene.shadowOn](const Variant&, const Snapshot&) { EXPECT_NE(globe->scene.shadowOn, was); }},
        {10, "ShadowVisible", {}, false, boolean(!globe->scene.shadowOn)},
        // The setter counts from the far end, the getter from the near one.
        {12,
         "SetSliderPos",
         {Variant::I4(250)},
         false,
         [&](const Variant&, const Snapshot&) { EXPECT_NEAR(globe->GetSliderPos(), 750, 1); }},
        {11,
         "GetSliderPos",
         {},
         false,
         [&](const Variant& r, const Snapshot&) {
             // Setting 250 reads back as about 750, and the getter returns the same value as the
             // view.
             ASSERT_EQ(r.vt, VT_I4);
             EXPECT_EQ(r.lVal, globe->GetSliderPos());
         }},
        {28,
         "ShowLayerSet",
         {Variant::I2(3), Variant::Bool(true)},
         false,
         [&](const Variant&, const Snapshot&) { EXPECT_TRUE(globe->IsLayerSetOn(3)); }},
        {31, "LayerSetOn", {Variant::I2(3)}, false, boolean(TRUE)},
        {30,
         "ToggleLayerSet",
         {Variant::I2(3)},
         false,
         [&](const Variant&, const Snapshot&) { EXPECT_FALSE(globe->IsLayerSetOn(3)); }},
        {31, "LayerSetOn", {Variant::I2(3)}, false, boolean(FALSE)},
        {30,
         "ToggleLayerSet",
         {Variant::I2(3)},
         false,
         [&](const Variant&, const Snapshot&) { EXPECT_TRUE(globe->IsLayerSetOn(3)); }},
        {29,
         "ShowCross",
         {Variant::Bool(true), Variant::Bool(false)},
         false,
         [&](const Variant&, const Snapshot&) {
             // The first argument turns the cross on, the second leaves it shown rather than for
             // one time.
             EXPECT_TRUE(globe->crossOn);
             EXPECT_FALSE(globe->crossOneShot);
         }},
        {32,
         "PositionGlobe",
         {Variant::R4(lat), Variant::R4(lon), Variant::R4(dist)},
         false,
         [&](const Variant&, const Snapshot&) {
             EXPECT_NEAR(globe->GetLatDegrees(), lat, 1e-4);
             EXPECT_NEAR(globe->GetLonDegrees(), lon, 1e-4);
             // The distance is kept exactly as given, with no conversion.
             EXPECT_EQ(globe->camera.camDistance, double(dist)) << "metres above the surface";
         }},
        {36,
         "GetLat",
         {},
         false,
         [&](const Variant& r, const Snapshot&) {
             ASSERT_EQ(r.vt, VT_R4);
             // The getter narrows the view's double to a float.
             EXPECT_EQ(r.fltVal, float(globe->GetLatDegrees()));
         }},
        {37,
         "GetLon",
         {},
         false,
         [&](const Variant& r, const Snapshot&) {
             ASSERT_EQ(r.vt, VT_R4);
             EXPECT_EQ(r.fltVal, float(globe->GetLonDegrees()));
         }},
        {38,
         "GetDistance",
         {},
         false,
         [&](const Variant& r, const Snapshot&) {
             ASSERT_EQ(r.vt, VT_R8);
             // GetDistance returns a double, and the value is the one PositionGlobe set three rows
             // before.
             EXPECT_EQ(r.dblVal, double(dist));
         }},
        {39,
         "GetGlobeNum",
         {},
         false,
         [&](const Variant& r, const Snapshot&) {
             ASSERT_EQ(r.vt, VT_I2);
             // The globe number comes back as a short.
             EXPECT_EQ(r.iVal, 3);
         }},
        {33,
         "PositionGlobeByLayer",
         {Variant::R4(labelLat), Variant::R4(labelLon), Variant::I2(0), Variant::I4(label)},
         false,
         [&](const Variant&, const Snapshot&) {
             // Layer 0 and the label number found above move the camera to that label's point.
             EXPECT_NEAR(globe->GetLatDegrees(), labelLat, 1e-3);
             EXPECT_NEAR(globe->GetLonDegrees(), labelLon, 1e-3);
         }},
        {34,
         "GetLabelNumber",
         {Variant::R4(labelLat), Variant::R4(labelLon)},
         false,
         [&](const Variant& r, const Snapshot&) {
             ASSERT_EQ(r.vt, VT_I4);
             // The label that locates itself at its own point is the one the search loop picked.
             EXPECT_EQ(r.lVal, label);
         }},
        {34,
         "GetLabelNumber",
         {Variant::R4(-89.9f), Variant::R4(1.0f)},
         false,
         [&](const Variant& r, const Snapshot&) {
             ASSERT_EQ(r.vt, VT_I4);
             // Here 0 means no label with the globe loaded; with a page in pane 0 the same call
             // gives -1.
             EXPECT_EQ(r.lVal, 0) << "no label there";
         }},
        {35,
         "OpenLabelInfo",
         {Variant::I4(label)},
         false,
         [&](const Variant&, const Snapshot&) {
             ASSERT_FALSE(Navigations(Info()).empty());
             // Opening the label's info sends the INFO window to the same page as a picked label
             // does.
             EXPECT_EQ(Navigations(Info()).back(), "D:\\HTML\\INFODUMMY.HTML");
         }},
        {40,
         "ResetMeasureTool",
         {},
         false,
         [&](const Variant&, const Snapshot&) {
             EXPECT_EQ(globe->measure.measuredDistance, 0.0);
             // The reset is only visible because the distance and the collecting flag were changed
             // before the loop.
             EXPECT_TRUE(globe->measure.collecting);
         }},
        {21,
         "ShowWindow",
         {Variant::Ansi("locator")},
         false,
         [&](const Variant&, const Snapshot&) { EXPECT_TRUE(frame->IsNamedWindowVisible("LOCATOR")); }},
        {23, "IsWindowVisible", {Variant::Ansi("Locator")}, false, boolean(TRUE)},
        {22,
         "HideWindow",
         {Variant::Ansi("LOCATOR")},
         false,
         [&](const Variant&, const Snapshot&) { EXPECT_FALSE(frame->IsNamedWindowVisible("LOCATOR")); }},
        {23, "IsWindowVisible", {Variant::Ansi("Locator")}, false, boolean(FALSE)},
        {24,
         "NavigateWindow",
         {Variant::Ansi("Info"), Variant::Ansi("HTML\\about.htm")},
         false,
         [&](const Variant&, const Snapshot&) {
             // NavigateWindow only leaves a pending request, holding the window name as the page
             // gave it.
             EXPECT_EQ(app_.pendingCommand.kind, PendingNavigateWindow);
             EXPECT_EQ(app_.pendingCommand.windowName, "Info");
         }},
        {25,
         "PaneNavigate",
         {Variant::I2(1), Variant::Ansi("HTML\\about.htm")},
         false,
         [&](const Variant&, const Snapshot&) {
             // This request replaces the NavigateWindow request, since the slot holds one.
             EXPECT_EQ(app_.pendingCommand.kind, PendingPaneNavigate);
             EXPECT_EQ(app_.pendingCommand.pane, 1);
         }},
        {26,
         "PaneLoadGlobe",
         {Variant::I2(0), Variant::Ansi("GLOBE=3")},
         false,
         [&](const Variant&, const Snapshot&) {
             EXPECT_EQ(app_.pendingCommand.kind, PendingLoadGlobe);
             EXPECT_EQ(app_.pendingCommand.pane, 0);
             // This last request replaces the pane navigation, so it is the one the next idle pass
             // runs.
             EXPECT_EQ(app_.pendingCommand.text, "GLOBE=3");
         }},
    };
    // Values the reset must change, so ResetMeasureTool's check proves it ran.
    globe->measure.measuredDistance = 5;
    globe->measure.collecting = FALSE;
    // Distinct DISPIDs; rows that call a member twice count once.
    std::set<DISPID> seen;
    for (const Row& row : rows) {
        Snapshot before = Snapshot::Of(globe);
        // An animated command pumps until a stop, so the timer is set before the call or the call
        // would not return.
        if (row.animated)
            StopSoon();
        // Names the row in every failure message within this loop body.
        SCOPED_TRACE(row.name);
        Variant result;
        ASSERT_EQ(Call(row.id, row.args, &result), S_OK) << row.name;
        // No row may replace the globe in pane 0 at once; pane changes only wait in the slot.
        ASSERT_EQ(MainPaneGlobe(), PaneGlobeOf(globe)) << row.name << ": the globe stays in pane 0";
        // Checked after every row, so each animated command has been stopped before its check.
        EXPECT_FALSE(globe->rotating) << row.name;
        row.check(result, before);
        seen.insert(row.id);
    }
    // The pending request runs at the idle pass: the globe again.
    Idle();
    ASSERT_NE(Frame()->GlobePane(), nullptr);

    // A page in pane 0 (LoadURLMainWindow): the queries give their defaults and the rest does nothing.
    ASSERT_EQ(Call(6, {Variant::Ansi("HTML\\about.htm")}), S_OK);
    seen.insert(6);
    ASSERT_EQ(Frame()->GlobePane(), nullptr);
    struct Default {
        DISPID id;
        VARTYPE vt;
        double value;
    };
    // With no globe, every query gives zero or false, except the globe number, which gives -1.
    const Default defaults[] = {{5, VT_BOOL, 0}, {8, VT_BOOL, 0}, {10, VT_BOOL, 0}, {11, VT_I4, 0},
                                {36, VT_R4, 0},  {37, VT_R4, 0},  {38, VT_R8, 0},   {39, VT_I2, -1}};
    for (const Default& d : defaults) {
        Variant r;
        ASSERT_EQ(Call(d.id, {}, &r), S_OK) << d.id;
        EXPECT_EQ(r.vt, d.vt) << d.id;
        // Each result is widened to double by its type so one comparison covers every default.
        double value = r.vt == VT_BOOL ? (r.boolVal ? 1.0 : 0.0)
                       : r.vt == VT_I2 ? r.iVal
                       : r.vt == VT_I4 ? r.lVal
                       : r.vt == VT_R4 ? r.fltVal
                                       : r.dblVal;
        EXPECT_EQ(value, d.value) << d.id;
    }
    Variant r;
    ASSERT_EQ(Call(31, {Variant::I2(3)}, &r), S_OK);
    EXPECT_EQ(r.boolVal, VARIANT_FALSE);
    ASSERT_EQ(Call(34, {Variant::R4(labelLat), Variant::R4(labelLon)}, &r), S_OK);
    // -1 with a page, where the globe gave 0 for an empty point.
    EXPECT_EQ(r.lVal, -1);
    for (DISPID id : {2, 4, 7, 9, 15, 19, 20, 27, 40, 41})
        EXPECT_EQ(Call(id, {}), S_OK) << id;
    EXPECT_EQ(Call(12, {Variant::I4(5)}), S_OK);
    EXPECT_EQ(Call(28, {Variant::I2(1), Variant::Bool(true)}), S_OK);
    EXPECT_EQ(Call(29, {Variant::Bool(true), Variant::Bool(true)}), S_OK);
    EXPECT_EQ(Call(32, {Variant::R4(1), Variant::R4(2), Variant::R4(3)}), S_OK);
    EXPECT_EQ(Call(35, {Variant::I4(1)}), S_OK);

    // Quit closes the frame.
    ASSERT_EQ(Call(1, {}), S_OK);
    seen.insert(1);
    // Pumping lets the close take effect, after which there is no main window.
    user::headless::Pump();
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    // Every one of the 42 members was called with the globe or with the page.
    EXPECT_EQ(seen.size(), 42u) << "every DISPID was called with the globe or the page";
}

TEST_F(SampleGlobeTest, TheStatusBarTakesTheGlobesTextFromTheIdlePassAlone)
{
    C3dView* globe = StartOnNova();
    ASSERT_NE(globe, nullptr) << (Messages().empty() ? "" : Messages()[0]);
    CMainFrame* frame = Frame();
    // A text to see whether the load below overwrites the status bar.
    frame->statusBar.SetPaneText(0, "a menu prompt");
    // Loading a globe writes nothing into the status bar itself...
    std::vector<PGParam> params;
    // The test expects 0 from this valid text.
    ASSERT_EQ(ReadPGParamText(params, "GLOBE=3"), 0);
    // Called on the frame directly, not through the pending slot.
    frame->LoadGlobeInPane(0, params);
    ASSERT_EQ(frame->GlobePane()->globeNumber, 3);
    EXPECT_EQ(frame->statusBar.GetPaneText(0).str(), "a menu prompt");
    // ...the idle pass puts the globe's text back, whatever was shown meanwhile.
    app_.OnIdle(0);
    EXPECT_EQ(frame->statusBar.GetPaneText(0).str(), "Nova: a procedural planet");
}

TEST_F(SampleGlobeTest, TheGlobePrintsAndCopiesTheMoreInfoPage)
{
    C3dView* globe = StartOnNova();
    ASSERT_NE(globe, nullptr) << (Messages().empty() ? "" : Messages()[0]);
    // The window name is given in mixed case, and the window is found all the same.
    Frame()->ShowNamedWindow("Moreinfo", TRUE);
    auto* page = DYNAMIC_DOWNCAST(CCtrlPaletteView, Frame()->FindNamedWindow("Moreinfo")->GetActiveView());
    ASSERT_NE(page, nullptr);
    html::RecordingHost* host = html::RecordingHost::From(page->GetHost());
    ASSERT_NE(host, nullptr);
    // Commands sent before now are skipped, so only this test's copy and print are compared.
    size_t before = host->Commands().size();

    // The page's print asks the program's print dialog, here answered by the run mode: a PDF.
    const std::string pdf = machine_.machine().root() + "/moreinfo.pdf";
    print::SetOfferedPrinter({pdf, print::Paper::A4, 150});
    {
        // The answer covers the dialogs opened in this scope only.
        testing_support::DialogAnswers answers({"Print"});
        GetGlobeViewHost().CopyMoreInfo();
        GetGlobeViewHost().PrintMoreInfo();
    }
    // Only the print asks the dialog; the copy does not.
    EXPECT_EQ(print::DialogRequests().size(), 1u);
    print::ClearDialogRequests();
    // The cast to long makes the iterator offset a signed count.
    std::vector<html::BrowserCommand> sent(host->Commands().begin() + long(before), host->Commands().end());
    EXPECT_EQ(sent, (std::vector<html::BrowserCommand>{html::BrowserCommand::Copy, html::BrowserCommand::Print}));
    ASSERT_FALSE(host->Prints().empty());
    EXPECT_EQ(host->Prints().back().pdfFile, pdf);
    // The page prints on the printer chosen in the dialog, not on a default.
    EXPECT_NE(host->Prints().back().printer, nullptr) << "the page prints on the printer chosen there";
}

TEST_F(SampleGlobeTest, AMoreInfoWindowWithoutAPageLeavesPrintCopyAndSelectAllToTheGlobe)
{
    C3dView* globe = StartOnNova();
    ASSERT_NE(globe, nullptr) << (Messages().empty() ? "" : Messages()[0]);
    CMainFrame* frame = Frame();
    // The window is shown but holds a locator rather than a page.
    CFloatFrame* window = frame->FindNamedWindow("Moreinfo");
    ASSERT_NE(window, nullptr);
    // The window now holds a locator view, so its active view is not a page.
    window->SetViewClass(RUNTIME_CLASS(CPlanetLabels));
    frame->ShowNamedWindow("Moreinfo", TRUE);
    ASSERT_TRUE(window->IsWindowVisible());
    ASSERT_EQ(DYNAMIC_DOWNCAST(CCtrlPaletteView, window->GetActiveView()), nullptr);

    // Emptying the clipboard first means a bitmap found after the copy came from it.
    ASSERT_TRUE(::OpenClipboard(frame->m_hWnd));
    ::EmptyClipboard();
    ::CloseClipboard();
    // With no page in MOREINFO, Copy goes to the globe and puts its picture on the clipboard.
    Command(ID_EDIT_COPY);
    ASSERT_TRUE(::OpenClipboard(frame->m_hWnd));
    EXPECT_NE(::GetClipboardData(CF_BITMAP), nullptr) << "the globe's picture was copied";
    ::CloseClipboard();

    const std::string pdf = machine_.machine().root() + "/globe.pdf";
    print::SetOfferedPrinter({pdf, print::Paper::A4, 100});
    {
        testing_support::DialogAnswers answers({"Print"});
        // Print likewise goes to the globe, which writes the offered PDF.
        Command(ID_FILE_PRINT);
    }
    EXPECT_EQ(print::DialogRequests().size(), 1u);
    print::ClearDialogRequests();
    // file_size is read only if the file exists, since it fails on a missing file.
    EXPECT_GT(std::filesystem::exists(pdf) ? std::filesystem::file_size(pdf) : 0u, 0u) << "the globe was printed";

    // Nothing to select all in: the item is disabled.
    EXPECT_FALSE(Update(frame, ID_EDIT_SELECT_ALL).enabled);
    // Given its page back, the window takes the three commands again.
    window->SetViewClass(RUNTIME_CLASS(CCtrlPaletteView));
    EXPECT_TRUE(Update(frame, ID_EDIT_SELECT_ALL).enabled);
    auto* page = DYNAMIC_DOWNCAST(CCtrlPaletteView, window->GetActiveView());
    ASSERT_NE(page, nullptr);
    html::RecordingHost* host = html::RecordingHost::From(page->GetHost());
    ASSERT_NE(host, nullptr);
    Command(ID_EDIT_SELECT_ALL);
    Command(ID_EDIT_COPY);
    // Both commands reach the page, in the order sent.
    EXPECT_EQ(host->Commands(),
              (std::vector<html::BrowserCommand>{html::BrowserCommand::SelectAll, html::BrowserCommand::Copy}));
}

TEST_F(SampleGlobeTest, MenuKeysWorkWhileThePaletteIsActiveAndAClickOnTheGlobeKeepsTheMainFrameActive)
{
    C3dView* globe = StartOnNova();
    ASSERT_NE(globe, nullptr) << (Messages().empty() ? "" : Messages()[0]);
    CMainFrame* frame = Frame();
    CFloatFrame* palette = frame->FindNamedWindow("PALETTE");
    ASSERT_TRUE(palette->IsWindowVisible());
    ::SetActiveWindow(palette->m_hWnd);
    palette->GetActiveView()->SetFocus();
    ASSERT_EQ(::GetActiveWindow(), palette->m_hWnd);

    // F10, right to Bookmarks, Enter on "Add Bookmark...": the dialog comes up centred over the frame.
    static std::string caption;
    static CRect dialogRect;
    user::SetModalDialogHook([](HWND dialog) {
        char text[64] = {};
        ::GetWindowText(dialog, text, sizeof text);
        caption = text;
        ::GetWindowRect(dialog, &dialogRect);
        ::EndDialog(dialog, IDCANCEL);
    });
    // VK_F1 + 9 is F10, which opens the frame's menu bar though the palette is active.
    PressKeys({VK_F1 + 9, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RETURN});
    EXPECT_EQ(caption, "Add Bookmark");
    CRect frameRect;
    frame->GetWindowRect(&frameRect);
    // The dialog's centre lies within one pixel of the frame's, allowing for rounding.
    EXPECT_LE(std::abs(dialogRect.CenterPoint().x - frameRect.CenterPoint().x), 1) << dialogRect.left;
    EXPECT_LE(std::abs(dialogRect.CenterPoint().y - frameRect.CenterPoint().y), 1) << dialogRect.top;

    // Alt+H opens Help; Enter shows the ABOUT window.
    ::SetActiveWindow(palette->m_hWnd);
    user::headless::KeyDown(VK_MENU);
    user::headless::KeyDown('H');
    user::headless::KeyUp('H');
    user::headless::KeyUp(VK_MENU);
    PressKeys({VK_RETURN});
    EXPECT_TRUE(frame->IsNamedWindowVisible("ABOUT"));

    // A click on the globe activates the main frame and shows the place's page in INFO, which
    // leaves the main frame active.
    frame->ShowNamedWindow("INFO", FALSE);
    frame->ShowNamedWindow("ABOUT", FALSE);
    CRect view;
    globe->GetWindowRect(&view);
    user::headless::Click(user::MouseButton::Left, view.CenterPoint().x, view.CenterPoint().y);
    PumpApp();
    EXPECT_TRUE(frame->IsNamedWindowVisible("INFO"));
    // Showing INFO does not take activation from the main frame.
    EXPECT_EQ(::GetActiveWindow(), frame->m_hWnd);
}

} // namespace
