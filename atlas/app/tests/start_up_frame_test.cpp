// Start-up in process on the headless screen: the layout file's and the layout's messages, the
// save folder's failure, and a frame that comes up maximised with the layout's caption.
#include "frame_fixture.h"

#include "atlas/resource_ids.h"
#include "globeview/c3d_view.h"

namespace {

using StartUpTest = AtlasFrameTest;

// Every case must end start-up with exactly one message box captioned "Orvisto" and no main
// window. Failures to find or parse the file carry no icon bits, while layouts that parse but are
// wrong carry MB_ICONHAND.
TEST_F(StartUpTest, FailuresShowTheirMessageAndEndStartUp)
{
    struct Case {
        const char* what;
        const char* layout; // null: no file
        const char* message;
        UINT icon;
    } cases[] = {
        {"missing", nullptr, "Layout file \"LayOut.txt\" not found", 0},
        {"empty", "", "Layout file \"LayOut.txt\" not found", 0},
        {"parse error", "LAYOUT(NAME=MAIN)\n{\n  PANE(TYPE=GLOBE)\n}\n", "Expecting ';' or '{' at row 4\n", 0},
        {"no main block", "LAYOUT(NAME=OTHER){ PANE(TYPE=GLOBE); }", "No Main layout block in application data",
         MB_ICONHAND},
        {"two children", "LAYOUT(NAME=MAIN){ PANE(TYPE=GLOBE); PANE(TYPE=HTML); }",
         "Wrong data in Main layout block in application data", MB_ICONHAND},
        {"wrong pane", "LAYOUT(NAME=MAIN){ PANE(TYPE=MAP); }", "Error while parsing layout.txt", MB_ICONHAND},
        {"empty cell", "LAYOUT(NAME=MAIN){ SPLITTER(ROWS=1, COLS=2){ PANE(TYPE=GLOBE); } }",
         "Error while parsing layout.txt", MB_ICONHAND},
    };
    for (const Case& c : cases) {
        // Removing the D-drive layout before each case keeps the previous case's file from being
        // found. For the null case this leaves no layout at all, so InitInstance is called
        // directly rather than through Start.
        std::filesystem::remove(machine_.dDrive() + "/LAYOUT.TXT");
        user::headless::ClearMessageBoxes();
        BOOL started = c.layout ? Start(c.layout) : app_.InitInstance();
        EXPECT_FALSE(started) << c.what;
        EXPECT_EQ(app_.m_pMainWnd, nullptr) << c.what;
        ASSERT_EQ(user::headless::MessageBoxes().size(), 1u) << c.what;
        const auto& box = user::headless::MessageBoxes()[0];
        EXPECT_EQ(box.text, c.message) << c.what;
        EXPECT_EQ(box.caption, "Orvisto") << c.what;
        // Masking with 0xF0 keeps only the icon bits of the box type, so button flags do not
        // affect the comparison.
        EXPECT_EQ(box.type & 0xF0u, c.icon) << c.what;
    }
}

TEST_F(StartUpTest, ASaveFolderThatCannotBeMadeShowsTheSystemText)
{
    ::setenv("XDG_DATA_HOME", (machine_.machine().root() + "/none/there").c_str(), 1);
    // The layout itself is valid, so the only failure here is the save folder step under this data
    // home, and start-up then ends without a frame.
    EXPECT_FALSE(Start("LAYOUT(NAME=MAIN){ PANE(TYPE=GLOBE, ID=0); }"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"The system cannot find the path specified."});
    EXPECT_EQ(app_.m_pMainWnd, nullptr);
}

TEST_F(StartUpTest, AGoodLayoutGivesAMaximisedFrameWithTheLayoutsCaption)
{
    // Lower-case "main" and "globe" are accepted, and the application's NAME becomes the caption
    // exactly as written.
    ASSERT_TRUE(Start("APPLICATION(NAME=\"Mars Atlas\"); LAYOUT(NAME=main){ PANE(TYPE=globe, ID=0); }"));
    // The fixture's data holds no globe, so the globe view's own start is the only message.
    EXPECT_EQ(Messages(), std::vector<std::string>{"3D Globe initializing failure (default)"});
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsZoomed());
    EXPECT_TRUE(frame->IsWindowVisible());
    CString caption;
    frame->GetWindowText(caption);
    EXPECT_EQ(caption.str(), "Mars Atlas");
    // The pane declared with ID=0 is found under key 0 of PaneMap, and its view is a C3dView.
    EXPECT_NE(DYNAMIC_DOWNCAST(C3dView, frame->PaneMap.at(0)), nullptr);
    // The application's name also names its folder of user files.
    std::string xdg = machine_.machine().root() + "/xdg";
    // SaveFolder is the data home followed by the company (the default "oklamo") and the
    // upper-cased application name, joined with backslashes and ending in one. On disk the same
    // folder exists under forward slashes.
    EXPECT_EQ(app_.SaveFolder, xdg + "\\oklamo\\MARS ATLAS\\");
    EXPECT_TRUE(std::filesystem::is_directory(xdg + "/oklamo/MARS ATLAS"));
    // The status bar's panes: messages and the coordinates.
    EXPECT_EQ(frame->statusBar.GetCount(), 2);
    EXPECT_EQ(frame->statusBar.GetItemID(1), ID_INDICATOR_COORDS);
}

TEST_F(StartUpTest, DataOptionMapsTheCdDriveForThisRun)
{
    std::string elsewhere = machine_.machine().root() + "/elsewhere";
    AtlasMachine::Write(elsewhere, "layout.txt", "APPLICATION(NAME=Elsewhere); LAYOUT(NAME=MAIN){ PANE(TYPE=HTML); }");
    AtlasMachine::Write(machine_.dDrive(), "LAYOUT.TXT", "LAYOUT(NAME=MAIN){ PANE(TYPE=HTML); }");
    // Setting dataFolder before InitInstance makes the layout come from that folder. The caption
    // therefore comes from its APPLICATION line, not from the D-drive file, which names no
    // application.
    app_.dataFolder = elsewhere;
    ASSERT_TRUE(app_.InitInstance());
    CString caption;
    Frame()->GetWindowText(caption);
    EXPECT_EQ(caption.str(), "Elsewhere");
}

} // namespace
