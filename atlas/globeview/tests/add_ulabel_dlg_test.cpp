// The Add User Label dialog: its model without windows, then the dialog run from the globe view's
// add mode on the headless screen, driven by input as a user would.
#include "globeview_fixture.h"

#include "globeview/add_ulabel_dlg.h"
#include "globeview/add_ulabel_model.h"
#include "globeview/c3d_view.h"
#include "platform/mfc.h"
#include "platform/pictures.h"

#include <cstring>
#include <filesystem>

namespace globeview_test {
namespace {

// One ParseIconLines case: the input text, the lowest icon number kept, the numbers expected back
// in order, and the count expected in broken.
struct IconCase {
    const char* what;
    std::string text;
    int firstIcon;
    std::vector<int> numbers;
    // Counts rejected lines; a line dropped only for lying below firstIcon is not counted, as the
    // first case shows.
    int broken;
};

TEST(AddULabelModelTest, IconLines)
{
    // A 3008-byte first line, its number and name followed by 3000 filler bytes, so a reader
    // taking 2048 bytes at a time splits it; the case expects icon 1 kept, icon 2 still read and
    // one broken count.
    const std::string longLine = "1 a.bmp " + std::string(3000, 'x') + "\n2 b.bmp\n";
    // From the expectations: a blank line, even one of bare carriage returns, stops reading; a
    // number or colour too large for an int rejects only its own line; a file name with a .. part,
    // by either slash, is rejected while ok..bmp is kept.
    const IconCase cases[] = {
        {"below firstIcon", "3 a.bmp x 255 0 255\n", 5, {}, 0},
        {"at firstIcon", "3 a.bmp x 255 0 255\n", 3, {3}, 0},
        {"a blank line ends the list", "1 a.bmp\n\n2 b.bmp\n", 1, {1}, 0},
        {"a line of carriage returns is blank", "1 a.bmp\r\n\r\r\n2 b.bmp\n", 1, {1}, 0},
        {"no final line feed", "1 a.bmp\n2 b.bmp", 1, {1, 2}, 0},
        {"tabs and blanks separate", "\t 4\ta.bmp\r\n", 1, {4}, 0},
        {"a number that does not fit", "99999999999 a.bmp\n2 b.bmp\n", 1, {2}, 1},
        {"a colour that does not fit", "1 a.bmp x 1 99999999999 0\n2 b.bmp\n", 1, {2}, 1},
        {"no file name", "1\n2 b.bmp\n", 1, {2}, 1},
        {"names climbing out", "1 ..\\x.bmp\n2 sub/../../y.bmp\n3 ok..bmp\n", 1, {3}, 2},
        {"a line read in 2048-byte pieces", longLine, 1, {1, 2}, 1},
        {"a NUL ends the line", std::string("5 a.bmp\0 junk\n6 b.bmp\n", 22), 1, {5, 6}, 0},
    };
    for (const IconCase& c : cases) {
        int broken = -1;
        // broken starts at -1 so that each case shows the parser writes the count even when it is
        // 0.
        std::vector<ulabel::IconLine> lines = ulabel::ParseIconLines(c.text, c.firstIcon, &broken);
        std::vector<int> numbers;
        for (const auto& line : lines)
            numbers.push_back(line.number);
        EXPECT_EQ(numbers, c.numbers) << c.what;
        EXPECT_EQ(broken, c.broken) << c.what;
    }
    // Without the third argument no broken count is asked for; after the number and file name
    // comes one more field, then three colour values.
    auto lines = ulabel::ParseIconLines("3 pin.bmp x 255 0 255\n4 b.bmp 0 256 511 -1\n", 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].file, "pin.bmp");
    EXPECT_EQ(lines[0].transparent, RGB(255, 0, 255));
    // The values 256, 511 and -1 keep their low bytes 0, 255 and 255.
    EXPECT_EQ(lines[1].transparent, RGB(0, 255, 255)) << "colours keep their low byte";

    // Pictures that do not load leave their line out.
    int broken = 0;
    // The loader is called for each parsed line; returning false for bad.bmp drops icon 2 and adds
    // one to broken.
    auto numbers = ulabel::LoadIconList(
        "1 a.bmp\n2 bad.bmp\n3 c.bmp\n", 1, [](const ulabel::IconLine& line) { return line.file != "bad.bmp"; },
        &broken);
    EXPECT_EQ(numbers, (std::vector<int>{1, 3}));
    EXPECT_EQ(broken, 1);
}

TEST(AddULabelModelTest, CellsCommandsColumnsAndTitle)
{
    struct Cell {
        int w, h, sourceX, sourceY, targetX, targetY, width, height;
    };
    // Each picture is fitted into a 25 x 18 cell: a side longer than the cell is cut from its
    // middle, a shorter one is centred. 40 x 10 gives sourceX (40 - 25) / 2 = 7 and targetY (18 -
    // 10) / 2 = 4; 30 x 31 gives sourceX 2 and sourceY 6.
    const Cell cells[] = {
        {40, 10, 7, 0, 0, 4, 25, 10},
        {10, 10, 0, 0, 7, 4, 10, 10},
        {25, 18, 0, 0, 0, 0, 25, 18},
        {30, 31, 2, 6, 0, 0, 25, 18},
    };
    for (const Cell& c : cells) {
        ulabel::CellPlacement p = ulabel::PlaceInCell(c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(p.sourceX, c.sourceX);
        EXPECT_EQ(p.sourceY, c.sourceY);
        EXPECT_EQ(p.targetX, c.targetX);
        EXPECT_EQ(p.targetY, c.targetY);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
    }

    // Items fill columns of 8: 20 icons give 8, 8 and 4, and no icons give no columns.
    EXPECT_EQ(ulabel::PopupColumns(20), (std::vector<int>{8, 8, 4}));
    EXPECT_EQ(ulabel::PopupColumns(0), std::vector<int>{});
    // The popup holds at most 512 icons, which makes 64 columns of 8.
    EXPECT_EQ(ulabel::PopupIconCount(600), 512);
    EXPECT_EQ(ulabel::PopupColumns(600).size(), 64u);
    // Commands run consecutively from 32789, so icon 511 gets 32789 + 511 = 33300.
    EXPECT_EQ(ulabel::IconCommand(0), 32789u);
    EXPECT_EQ(ulabel::IconCommand(511), 33300u);
    // A command maps back to an index only inside [32789, 32789 + count shown), the count capped
    // at 512; with 3 icons, 32792 is already outside.
    EXPECT_EQ(ulabel::IconIndexOfCommand(33300, 600), 511);
    EXPECT_EQ(ulabel::IconIndexOfCommand(33301, 600), -1);
    EXPECT_EQ(ulabel::IconIndexOfCommand(32788, 600), -1);
    EXPECT_EQ(ulabel::IconIndexOfCommand(32789 + 3, 3), -1);
    // The first item does not start a new column; item 8 does.
    EXPECT_FALSE(ulabel::StartsColumn(0));
    EXPECT_TRUE(ulabel::StartsColumn(8));

    // An icon number that is not in the list maps to index 0, not to -1.
    EXPECT_EQ(ulabel::IconIndexOf({5, 7, 9}, 9), 2);
    EXPECT_EQ(ulabel::IconIndexOf({5, 7, 9}, 8), 0);
    EXPECT_EQ(ulabel::DialogTitle(true), "Add User Label");
    EXPECT_EQ(ulabel::DialogTitle(false), "Change User Label");
}

// Writes a plain picture of one colour with a magenta frame (the transparent colour).
void WritePicture(const std::string& path, int width, int height, COLORREF colour)
{
    // 24 bits per pixel; the border pixels are magenta, the colour the icon lines below name as
    // transparent.
    auto dib = pictures::Dib::Create(width, height, 24);
    ASSERT_TRUE(dib);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib->SetPixel(x, y, x == 0 || y == 0 || x == width - 1 || y == height - 1 ? RGB(255, 0, 255) : colour);
    ASSERT_TRUE(pictures::SaveBmpFile(path, *dib));
}

// Picture i is drawn in colour i, so a pixel read off the screen tells which picture lies there.
constexpr COLORREF kPictureColours[] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 220), RGB(230, 200, 0)};

// 60 bytes of 8-bit run-length BMP that declare a picture of 16000 x 16000 and end at once.
std::string RunLengthBomb()
{
    // Sixty zero bytes; put stores a 32-bit value at a byte offset in the machine's byte order.
    std::string b(60, '\0');
    auto put = [&b](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    b[0] = 'B';
    b[1] = 'M';
    // These follow the BMP layout: file size 60, pixel data from byte 58, a 40-byte info header,
    // then a width and height of 16000.
    put(2, 60);
    put(10, 58);
    put(14, 40);
    put(18, 16000);
    put(22, 16000);
    put(26, 1 | (8 << 16)); // one plane, 8 bits
    put(30, BI_RLE8);
    put(34, 2);
    put(46, 1); // one colour
    b[59] = 1;  // end of bitmap
    return b;
}

class AddLabelDialogTest : public ::testing::Test {
protected:
    // Builds the data the dialog reads: user.txt with ICON_START 10 and two styles, an icon list
    // of six lines naming written, missing and oversized pictures, and earth.ini pointing to that
    // list. Then it creates a frame and a 320 x 240 view with a globe centred on latitude 0,
    // longitude 0.
    AddLabelDialogTest() : host(atlas.data)
    {
        atlas.machine.write("LABELS/user.txt", "[USERICONS]\nICON_START=10\n"
                                               "[USERLABELSTYLE0]\nNAME=Plain\nRGB=255,0,0\n"
                                               "[USERLABELSTYLE1]\nNAME=Bold\nRGB=0,0,255\n");
        // Icons 10 to 13; icon 9 lies below ICON_START, icon 14's picture is missing.
        std::string icons = "9 p0.bmp x 255 0 255\n";
        for (int i = 0; i < 4; ++i) {
            // Picture 0 is 40 pixels wide, wider than the 25-pixel cell, so the popup shows its
            // cut middle.
            WritePicture(atlas.data + "/LABELS/p" + std::to_string(i) + ".bmp", i == 0 ? 40 : 20, 16,
                         kPictureColours[i]);
            icons += std::to_string(10 + i) + " p" + std::to_string(i) + ".bmp x 255 0 255\n";
        }
        icons += "14 missing.bmp x 255 0 255\n";
        // Icon 15's picture declares 16000 x 16000: far past what an icon may be, it is left out.
        atlas.machine.write("LABELS/bomb.bmp", RunLengthBomb());
        icons += "15 bomb.bmp x 255 0 255\n";
        atlas.machine.write("LABELS/icons.txt", icons);
        std::string ini = Bytes(atlas.data + "/earth.ini");
        // Replacing the 8-byte "[FILES]\n" with itself plus one line inserts ICON_STYLE as the
        // section's first key.
        ini.replace(ini.find("[FILES]\n"), 8, "[FILES]\nICON_STYLE=LABELS\\icons.txt\n");
        atlas.machine.write("earth.ini", ini);

        frame = new CFrameWnd;
        frame->Create(nullptr, "Globe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 360, 300));
        view = new C3dView;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 240), frame, AFX_IDW_PANE_FIRST);
        frame->SetActiveView(view);
        std::vector<PGParam> params;
        // ReadPGParamText returning 0 is taken as success.
        EXPECT_EQ(ReadPGParamText(params, "GLOBE=1, LAT=0, LON=0, DIST=40000"), 0);
        view->LoadGlobeRequest(params);
        // Runs the queued messages before a test starts.
        user::headless::Pump();
    }
    ~AddLabelDialogTest() override
    {
        // A hook left in place would answer the dialogs of the next test.
        user::SetModalDialogHook({});
        user::headless::SetClockStep(0);
        if (::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        mfc::ResetState();
    }
    static std::string Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The middle of the 320 x 240 view, where the globe's centre lies, so the label lands near
    // latitude 0, longitude 0.
    void Place() { view->AddUserLabelAt(160, 120); }

    HeadlessScreen screen;
    TinyAtlas atlas;
    // Declared after atlas: members are built in declaration order, so atlas.data is ready when
    // the constructor passes it here.
    RecordingHost host;
    CWinApp app{nullptr};
    CFrameWnd* frame = nullptr;
    C3dView* view = nullptr;
};

POINT ScreenCentre(HWND control)
{
    RECT r;
    ::GetWindowRect(control, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
void ClickAt(POINT p) { user::headless::Click(user::MouseButton::Left, p.x, p.y); }

// What the screen showed while the popup was open.
struct PopupShot {
    POINT thirdItem{};
    COLORREF buttonPixel = 0;
    bool taken = false;
};
// Global because the timer callback receives no pointer back to the test.
PopupShot g_shot;

// Runs once from the dialog's timer while the icon popup is open. It records where the third item
// lies and what colour lies under the first, then clicks the third item and OK.
void TakePopupShot(HWND dialog, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(dialog, id);
    g_shot.taken = true;
    if (const char* folder = std::getenv("ATLAS_TEST_SHOTS"))
        user::headless::SaveScreenPng(std::string(folder) + "/add-user-label-popup.png");
    // The popup hangs from the icon button's bottom-left corner, one border pixel, 18 pixels an item.
    HWND button = ::GetDlgItem(dialog, AddULabelDlg::kIdIcon);
    RECT r;
    ::GetWindowRect(button, &r);
    // Item index 2 of the first column: 1 border pixel, then two 18-pixel rows, then 9 pixels to
    // reach the row's middle; 13 is about half of the 25-pixel cell width.
    g_shot.thirdItem = {r.left + 1 + 13, r.bottom + 1 + 2 * 18 + 9};
    // The middle of item 0, which should show picture 0's colour.
    g_shot.buttonPixel = user::headless::ScreenPixel(r.left + 1 + 13, r.bottom + 1 + 9);
    ClickAt(g_shot.thirdItem);
    ClickAt(ScreenCentre(::GetDlgItem(dialog, IDOK)));
}

TEST_F(AddLabelDialogTest, TypedValuesAndThePickedIconReachTheNewLabel)
{
    // Add mode must be on for Place to open the dialog; the dialog then runs modally inside Place,
    // and the hook drives it.
    view->ToggleAddUserLabelMode();
    std::string title;
    user::SetModalDialogHook([&](HWND dialog) {
        char text[64] = {};
        ::GetWindowText(dialog, text, sizeof text);
        title = text;
        HWND name = ::GetDlgItem(dialog, AddULabelDlg::kIdName);
        ClickAt(ScreenCentre(name));
        for (char c : std::string("Hut"))
            user::headless::Char(static_cast<unsigned char>(c));
        // Down then Return picks the entry after the current one, which the test expects to be
        // style 1, Bold.
        ClickAt(ScreenCentre(::GetDlgItem(dialog, AddULabelDlg::kIdStyle)));
        user::headless::KeyDown(VK_DOWN);
        user::headless::KeyDown(VK_RETURN);
        ClickAt(ScreenCentre(::GetDlgItem(dialog, AddULabelDlg::kIdIcon)));
        // Once the popup is up and the queue has run dry: a look at the screen, a click on the third
        // picture and OK.
        ::SetTimer(dialog, 77, 20, TakePopupShot);
    });
    Place();
    EXPECT_EQ(title, "Add User Label");
    EXPECT_TRUE(g_shot.taken);
    // Finishing a label ends add mode.
    EXPECT_FALSE(view->userLabels.addUserLabelMode);
    ASSERT_EQ(view->GetUserLabelCount(), 1);
    LabelVolume* user1 = view->userLabels.userVolumes[0].get();
    char buffer[256] = {};
    zeqlibLabelGetObjectName(user1, 1, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Hut");
    zeqlibLabelGetUserStringValue(user1, 1, 4, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "User Label");
    // Style index 1 and icon number 12, the third listed picture, since the list starts at
    // ICON_START 10.
    EXPECT_EQ(zeqlibLabelGetUserLongValue(user1, 1, 0), 1) << "the second style";
    EXPECT_EQ(zeqlibLabelGetUserLongValue(user1, 1, 1), 12) << "the third picture";
    EXPECT_NEAR(zeqlibLabelGetObjectLat(user1, 1), 0, 0.05);
    EXPECT_NEAR(zeqlibLabelGetObjectLon(user1, 1), 0, 0.05);
    // Adding a label writes the user label file; the cancel test shows that no file appears
    // without a label.
    EXPECT_TRUE(std::filesystem::exists(view->UserLabelFile()));
    // The first picture (40 pixels wide, its middle shown) lay under the button as item one.
    EXPECT_TRUE(Near(g_shot.buttonPixel, kPictureColours[0])) << std::hex << g_shot.buttonPixel;
}

TEST_F(AddLabelDialogTest, CancelAndAMissEndTheModeWithoutALabel)
{
    int dialogs = 0;
    user::SetModalDialogHook([&](HWND dialog) {
        ++dialogs;
        ClickAt(ScreenCentre(::GetDlgItem(dialog, IDCANCEL)));
    });
    view->ToggleAddUserLabelMode();
    Place();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(view->userLabels.addUserLabelMode);
    EXPECT_EQ(view->GetUserLabelCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(view->UserLabelFile()));

    view->ToggleAddUserLabelMode();
    // A pick that misses the globe ends add mode without showing the dialog, so dialogs stays at
    // 1.
    view->AddUserLabelAt(1, 1); // a corner, off the globe
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(view->userLabels.addUserLabelMode);
}

TEST_F(AddLabelDialogTest, TheChangeFormShowsTheLabelsIconAndKeepsAnUnlistedNumber)
{
    struct Seen {
        std::string title;
        int pictures = 0;
        int iconIndex = -1;
        int style = -1;
    } seen;
    // Driven directly rather than through the view: isNew 0 gives the change title, and the hook
    // reads the dialog's state once it is up.
    AddULabelDlg dialog;
    dialog.isNew = 0;
    dialog.iconFile = "LABELS\\icons.txt";
    // The 10 matches ICON_START, so icon 9 is dropped; the missing picture of 14 and the oversized
    // one of 15 are left out as well, which leaves four pictures.
    dialog.SetStyles(view->userLabels.userLabelStyles, 10);
    dialog.styleIndex = 1;
    // Icon 11 is the second listed number, so the button shows picture index 1.
    dialog.iconNumber = 11;
    dialog.name = "Old";
    user::SetModalDialogHook([&](HWND hwnd) {
        char text[64] = {};
        ::GetWindowText(hwnd, text, sizeof text);
        seen.title = text;
        seen.pictures = dialog.images.GetImageCount();
        seen.iconIndex = dialog.iconIndex;
        seen.style = int(::SendDlgItemMessage(hwnd, AddULabelDlg::kIdStyle, CB_GETCURSEL, 0, 0));
        ClickAt(ScreenCentre(::GetDlgItem(hwnd, IDOK)));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(seen.title, "Change User Label");
    EXPECT_EQ(seen.pictures, 4);
    EXPECT_EQ(dialog.iconNumbers, (std::vector<int>{10, 11, 12, 13}));
    EXPECT_EQ(seen.iconIndex, 1);
    EXPECT_EQ(seen.style, 1);
    EXPECT_EQ(std::string(dialog.name), "Old");

    // An icon number not among the pictures: picture 0 on the button, the number kept.
    dialog.iconNumber = 99;
    // DoModal runs again on the same object, and the hook overwrites seen.
    dialog.name = "";
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(seen.iconIndex, 0);
    EXPECT_EQ(dialog.iconNumber, 99);
    EXPECT_EQ(std::string(dialog.name), "") << "an empty name is fine";
}

} // namespace
} // namespace globeview_test
