// Bookmarks through the frame: the dialogs driven by keys, the file, the menu entries and going back.
#include "frame_fixture.h"

#include "atlas/float_frame.h"
#include "atlas/resource_ids.h"
#include "globeview/c3d_view.h"
#include "panes/ctrl_palette_view.h"
#include "platform/mfc/menu.h"
#include "platform/winctl.h"

namespace {

// Pane 0 is the globe and pane 1 is HTML; the floating Palette window is the one a page bookmark
// is expected to hide.
const char kLayout[] = "LAYOUT(NAME=MAIN){ SPLITTER(ROWS=1, COLS=2){ PANE(TYPE=GLOBE, ID=0); PANE(TYPE=HTML, ID=1); } }"
                       "WINDOW(NAME=Palette, TYPE=HTML){ position(); }";

class FrameBookmarksTest : public AtlasFrameTest {
protected:
    void SetUp() override
    {
        AtlasFrameTest::SetUp();
        // Asserting inside SetUp stops the test before its body runs on a frame that failed to
        // start.
        ASSERT_TRUE(Start(kLayout));
    }
    // The popup is found by the position the frame records for it, not by its text.
    CMenu* BookmarksPopup() { return Frame()->GetMenu()->GetSubMenu(Frame()->bookmarksMenuPosition); }
    // The entries after the fixed items: id and text.
    std::vector<std::pair<UINT, std::string>> Entries()
    {
        std::vector<std::pair<UINT, std::string>> entries;
        CMenu* popup = BookmarksPopup();
        // Counting starts past the fixed commands, so only bookmark entries are returned.
        for (int i = Frame()->fixedBookmarkItems; i < popup->GetMenuItemCount(); ++i) {
            CString text;
            popup->GetMenuString(UINT(i), text, MF_BYPOSITION);
            entries.emplace_back(popup->GetMenuItemID(i), text.str());
        }
        return entries;
    }
    std::string FileBytes() { return AtlasMachine::Read(saveFolder_ + "/BM.BIN"); }
    // Runs Add Bookmark; the dialog's proposed title is returned, `title` typed over it when given.
    std::string AddThroughDialog(const char* title = nullptr, int key = VK_RETURN)
    {
        std::string proposed;
        // The hook runs once the modal dialog is up: it records the proposed title, optionally
        // types over it, then presses the key (Return accepts, Escape cancels). It is cleared
        // afterwards so later dialogs are not driven by it.
        user::SetModalDialogHook([&](HWND dialog) {
            char text[256] = {};
            ::GetDlgItemText(dialog, IDC_BOOKMARK_TITLE, text, sizeof text);
            proposed = text;
            if (title)
                ::SetDlgItemText(dialog, IDC_BOOKMARK_TITLE, title);
            user::headless::KeyDown(key);
            user::headless::KeyUp(key);
        });
        Command(ID_ADD_BOOKMARK);
        user::SetModalDialogHook({});
        return proposed;
    }
};

// Little-endian bytes, e.g. 1 gives "\x01\0\0\0".
std::string Le32(uint32_t n) { return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)}; }

std::string TitleField(const std::string& title)
{
    // Zero-padded to the fixed title width used in the file.
    std::string field(kBookmarkTitleField, '\0');
    field.replace(0, title.size(), title);
    return field;
}

TEST_F(FrameBookmarksTest, AddingAGlobeBookmarkWritesTheFileAndTheMenuEntry)
{
    C3dView* globe = Frame()->GlobePane();
    globe->globeNumber = 3;
    globe->camera.radius = 3396000;
    globe->camera.camDistance = 1000000;
    globe->camera.camPosition = {0, 1, 0};
    // RPY is traced from these values: radius 3396000 plus camDistance 1000000 along camPosition
    // (0,1,0) gives 4396000.
    globe->camera.viewDir = {0, 1, 0};
    globe->camera.rotation = 0.5;
    EXPECT_EQ(AddThroughDialog(), "Bookmark 1");
    const std::string text = "GLOBE=3,RPX=    0,RPY=4396000,RPZ=    0,PNX=0.0000,PNY=1.0000,PNZ=0.0000,"
                             "UPX=0.0000,UPY=0.0000,UPZ=1.0000,ROT=0.5000";
    // A record is the two bytes {0,1}, the text length as two little-endian bytes, then the text.
    // The file holds the count, then each title field, then the records.
    std::string record = std::string{0, 1} + char(text.size()) + char(text.size() >> 8) + text;
    EXPECT_EQ(FileBytes(), Le32(1) + TitleField("Bookmark 1") + record);
    // The first bookmark entry takes command id 3587.
    EXPECT_EQ(Entries(), (std::vector<std::pair<UINT, std::string>>{{3587, "Bookmark 1"}}));

    // Going back leaves the globe request for the idle pass.
    Command(3587);
    // Choosing the entry does not load at once; it leaves a LoadGlobe request with the text and
    // pane 0 for the idle pass.
    EXPECT_EQ(app_.pendingCommand.kind, PendingLoadGlobe);
    EXPECT_EQ(app_.pendingCommand.text, text);
    EXPECT_EQ(app_.pendingCommand.pane, 0);
}

TEST_F(FrameBookmarksTest, CancelAndPanesWithoutAViewAddNothing)
{
    AddThroughDialog(nullptr, VK_ESCAPE);
    EXPECT_EQ(Frame()->bookmarks.Count(), 0);
    EXPECT_FALSE(std::filesystem::exists(saveFolder_ + "/BM.BIN"));

    // An address too long for the file is not bookmarked.
    Frame()->NavigatePane(0, "http://example.org/" + std::string(1100, 'a'));
    AddThroughDialog();
    EXPECT_EQ(Frame()->bookmarks.Count(), 0);
    EXPECT_EQ(Frame()->CaptureBookmark(5).paneId, -1);
}

TEST_F(FrameBookmarksTest, TheTitleFieldTakes127Characters)
{
    AddThroughDialog(std::string(200, 'x').c_str());
    ASSERT_EQ(Frame()->bookmarks.Count(), 1);
    // The 200 typed characters are cut to kMaxBookmarkTitle.
    EXPECT_EQ(Frame()->bookmarks.titles[0], std::string(kMaxBookmarkTitle, 'x'));
}

TEST_F(FrameBookmarksTest, AnHtmlBookmarkBringsItsPageBackIntoPaneZero)
{
    Frame()->NavigatePane(0, "http://example.org/a.htm");
    AddThroughDialog("Page");
    // Pane 0 becomes a globe and the palette is shown, so the bookmark has to restore both the
    // view type and the window state.
    Frame()->ReplacePaneView(0, RUNTIME_CLASS(C3dView));
    Frame()->FindNamedWindow("PALETTE")->ShowWindow(SW_SHOW);
    Command(3587);
    auto* html = DYNAMIC_DOWNCAST(CCtrlPaletteView, Frame()->PaneMap.at(0));
    ASSERT_NE(html, nullptr);
    EXPECT_EQ(html->GetLocationURL().str(), "http://example.org/a.htm");
    EXPECT_FALSE(Frame()->IsNamedWindowVisible("PALETTE"));
}

TEST_F(FrameBookmarksTest, DeletingTheFirstOfThreeMovesTheOthersUp)
{
    for (const char* title : {"One", "Two", "Three"})
        AddThroughDialog(title);
    ASSERT_EQ(Entries().size(), 3u);

    // Delete stays disabled until an entry is selected. LB_SETCURSEL does not notify by itself, so
    // LBN_SELCHANGE is sent as a click would send it.
    user::SetModalDialogHook([](HWND dialog) {
        HWND list = ::GetDlgItem(dialog, IDC_BOOKMARK_LIST);
        EXPECT_EQ(::SendMessage(list, LB_GETCOUNT, 0, 0), 3);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_BOOKMARK_DELETE)));
        // Select the first entry as the user does, then press Delete and close.
        ::SendMessage(list, LB_SETCURSEL, 0, 0);
        ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_BOOKMARK_LIST, LBN_SELCHANGE), LPARAM(list));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_BOOKMARK_DELETE)));
        ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_BOOKMARK_DELETE, BN_CLICKED),
                      LPARAM(::GetDlgItem(dialog, IDC_BOOKMARK_DELETE)));
        EXPECT_EQ(::SendMessage(list, LB_GETCOUNT, 0, 0), 2);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_BOOKMARK_DELETE)));
        user::headless::KeyDown(VK_ESCAPE);
        user::headless::KeyUp(VK_ESCAPE);
    });
    Command(ID_DELETE_BOOKMARK);
    // The remaining entries are renumbered from 3587.
    EXPECT_EQ(Entries(), (std::vector<std::pair<UINT, std::string>>{{3587, "Two"}, {3588, "Three"}}));
    EXPECT_EQ(FileBytes().substr(0, 4), Le32(2));
    EXPECT_EQ(FileBytes().substr(4, kBookmarkTitleField), TitleField("Two"));
}

TEST_F(FrameBookmarksTest, AddAndDeleteFollowTheLimits)
{
    EXPECT_TRUE(Update(Frame(), ID_ADD_BOOKMARK).enabled);
    EXPECT_FALSE(Update(Frame(), ID_DELETE_BOOKMARK).enabled);
    // Add stays enabled up to one short of kMaxBookmarks and is disabled at the limit; Delete is
    // enabled once any bookmark exists.
    for (int i = 0; i < kMaxBookmarks - 1; ++i)
        Frame()->AddBookmark("b", {0, false, "x"});
    EXPECT_TRUE(Update(Frame(), ID_ADD_BOOKMARK).enabled);
    EXPECT_TRUE(Update(Frame(), ID_DELETE_BOOKMARK).enabled);
    Frame()->AddBookmark("b", {0, false, "x"});
    EXPECT_FALSE(Update(Frame(), ID_ADD_BOOKMARK).enabled);
}

TEST_F(FrameBookmarksTest, CommandIdsThatNameNoEntryDoNothing)
{
    AddThroughDialog("Page");
    Frame()->ReplacePaneView(0, RUNTIME_CLASS(C3dView));
    // 3584 and 3586 fall below the first entry id, 3588 is past the single entry, and 4095 lies
    // further out.
    for (UINT id : {3584u, 3586u, 3588u, 4095u})
        Command(id);
    EXPECT_NE(DYNAMIC_DOWNCAST(C3dView, Frame()->PaneMap.at(0)), nullptr);
    EXPECT_EQ(app_.pendingCommand.kind, PendingNone);
}

TEST_F(FrameBookmarksTest, StartUpReadsTheFileIntoTheMenu)
{
    BookmarkLists lists;
    lists.Add("Saved", {300, false, "x.htm"});
    std::vector<uint8_t> bytes = EncodeBookmarks(lists);
    // Resetting the state and the main window lets InitInstance build a new frame. The file is
    // written as "bm.bin" in lower case and is still expected to be read.
    mfc::ResetState();
    app_.m_pMainWnd = nullptr;
    AtlasMachine::Write(saveFolder_, "bm.bin", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(app_.InitInstance());
    EXPECT_EQ(Entries(), (std::vector<std::pair<UINT, std::string>>{{3587, "Saved"}}));
    EXPECT_EQ(Frame()->bookmarks.records[0].paneId, 44);
}

} // namespace
