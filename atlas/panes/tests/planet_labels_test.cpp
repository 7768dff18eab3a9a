// The label locator on a keyword index written by the index writer, with a recording globe.
#include "panes_fixture.h"

#include "kwdwriter/kwd_writer.h"
#include "panes/planet_labels.h"
#include "platform/gdi.h"
#include "platform/pictures.h"
#include "platform/user_backend.h"

#include <cstring>
#include <fstream>

namespace {

// A keyword longer than any name buffer of the list's rows.
const std::string kLongName = "Nile " + std::string(595, 'x');

class PlanetLabelsTest : public PanesTest {
protected:
    void SetUp() override
    {
        PanesTest::SetUp();
        // The locator gets its index file name from the globe, so the fake globe must be in place
        // before the index is written and loaded.
        globe_ = UseFakeGlobe();
        ASSERT_NE(globe_, nullptr);
        // Three catalogs written by the index writer. The "**" catalog holds two accented names;
        // CITY holds three positions, one of them with extra values 2 and 7; RIVR holds "Nile" and
        // the very long name.
        std::vector<kwdwriter::Catalog> catalogs{
            {"**", {{"\xC9vora", {kwdwriter::PackPosition(38.5, -7.9), 3, 41}}, {"Z\xFCrich", {0x7E907E90}}}},
            {"CITY",
             {{"Alpha", {int32_t(32400u | (32400u << 16)), 2, 7}},
              {"Beta", {0}},
              {"Gamma", {int32_t(64800u | (64800u << 16))}}}},
            {"RIVR", {{"Nile", {1}}, {kLongName, {1}}}},
        };
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(kwdwriter::BuildCatalogFile(catalogs, bytes));
        // Write creates the file and returns its path. The path is then reopened in binary mode,
        // because the index bytes are not text.
        std::string path = AtlasMachine::Write(machine_.dDrive(), "GAZ.KWD", "");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Only CITY gets a readable name. The tab-less line still counts as a type entry with an
        // empty code, which is why LabelTypes() later holds 2 entries.
        AtlasMachine::Write(machine_.dDrive(), "LABEL_TYPE.TXT", "CITY\tCities\r\nno tab here\r\n");
        globe_->gazetteerIndex = "GAZ.KWD";
        // The locator is the active view of the floating window the layout declares as "Locator".
        view_ = DYNAMIC_DOWNCAST(CPlanetLabels, Frame()->FindNamedWindow("LOCATOR")->GetActiveView());
        ASSERT_NE(view_, nullptr);
        ASSERT_TRUE(view_->Reload());
    }
    // Reads each entry of the type combo box, in order.
    std::vector<std::string> Types()
    {
        std::vector<std::string> names;
        for (int i = 0; i < view_->TypeList().GetCount(); ++i) {
            CString text;
            view_->TypeList().GetLBText(i, text);
            names.push_back(text.str());
        }
        return names;
    }
    // Reads the search field, which this helper cuts at 255 characters.
    std::string Search()
    {
        char text[256] = {};
        ::GetDlgItemText(view_->m_hWnd, CPlanetLabels::kIdSearch, text, sizeof text);
        return text;
    }
    void Type(const char* text) { ::SetDlgItemText(view_->m_hWnd, CPlanetLabels::kIdSearch, text); }
    // Setting the selection through the API sends no notification. The CBN_SELCHANGE the combo
    // would send on a user's choice is therefore sent by hand.
    void ChooseType(int k)
    {
        view_->TypeList().SetCurSel(k);
        view_->SendMessage(WM_COMMAND, MAKEWPARAM(CPlanetLabels::kIdTypes, CBN_SELCHANGE),
                           LPARAM(view_->TypeList().m_hWnd));
    }
    void GoTo() { view_->SendMessage(WM_COMMAND, MAKEWPARAM(CPlanetLabels::kIdOk, BN_CLICKED), 0); }

    FakeGlobe* globe_ = nullptr;
    CPlanetLabels* view_ = nullptr;
};

TEST_F(PlanetLabelsTest, TypesInCatalogOrderAndTheFirstRowInTheSearchField)
{
    // "All" stands for the "**" catalog. CITY shows its name from the type file, and RIVR has no
    // entry there so it shows its code. The initial "All" list holds the catalog's 2 names, and
    // the first one is copied into the search field.
    EXPECT_EQ(Types(), (std::vector<std::string>{"All", "Cities", "RIVR"}));
    EXPECT_EQ(view_->TypeList().GetCurSel(), 0);
    EXPECT_EQ(view_->LabelList().GetCount(), 2);
    EXPECT_EQ(Search(), "\xC9vora");
    // A reload rebuilds the combo and the type names rather than appending to them.
    ASSERT_TRUE(view_->Reload());
    EXPECT_EQ(Types().size(), 3u) << "a reload does not add to the list";
    EXPECT_EQ(view_->LabelTypes().size(), 2u) << "nor to the types read";
    EXPECT_EQ(::GetDlgItem(view_->m_hWnd, CPlanetLabels::kIdList), view_->LabelList().m_hWnd);
}

TEST_F(PlanetLabelsTest, AnIndexClaimingBillionsOfTypesListsTheOnesItHolds)
{
    // The catalog page alone, its header claiming 2^31-1 entries.
    std::string path = machine_.dDrive() + "/GAZ.KWD";
    std::string bytes = AtlasMachine::Read(path);
    ASSERT_GE(bytes.size(), 4096u);
    // Keeps only the first 4096 bytes. The type entries survive, but the pages holding each type's
    // labels are cut off.
    bytes.resize(4096);
    const int32_t claimed = INT32_MAX;
    std::memcpy(bytes.data() + 12, &claimed, 4);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));

    ASSERT_TRUE(view_->Reload());
    // The list shows only the 3 types actually present, not the huge count the header claims, and
    // their label lists come back empty instead of failing the reload.
    EXPECT_EQ(Types(), (std::vector<std::string>{"All", "Cities", "RIVR"}));
    EXPECT_EQ(view_->LabelList().GetCount(), 0) << "the types' own pages are gone";
    ChooseType(2);
    EXPECT_EQ(view_->LabelList().GetCount(), 0);
}

// 60 bytes of 8-bit run-length BMP that declare width x height pixels and end at once.
std::string RunLengthBomb(int32_t width, int32_t height)
{
    // Each put writes a 4-byte value at the given byte offset of the 60-byte buffer.
    std::string b(60, '\0');
    auto put = [&b](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    b[0] = 'B';
    b[1] = 'M';
    put(2, 60);
    put(10, 58);
    put(14, 40);
    put(18, uint32_t(width));
    put(22, uint32_t(height));
    put(26, 1 | (8 << 16)); // one plane, 8 bits
    put(30, BI_RLE8);
    put(34, 2);
    put(46, 1); // one colour
    b[58] = 0;
    b[59] = 1; // end of bitmap
    return b;
}

TEST_F(PlanetLabelsTest, TheLegendTakesAPictureOfAtMostTheScreen)
{
    // The legend is the static control with id 1008. Its current bitmap handle shows whether a
    // reload replaced the picture.
    auto legendImage = [this] {
        return ::SendMessage(::GetDlgItem(view_->m_hWnd, 1008), STM_GETIMAGE, IMAGE_BITMAP, 0);
    };
    // A 40x30 legend loads normally and gives a reference handle and width for the later checks.
    auto small = pictures::Dib::Create(40, 30, 8);
    ASSERT_TRUE(small);
    ASSERT_TRUE(pictures::SaveBmpFile(machine_.dDrive() + "/legend.bmp", *small));
    ASSERT_TRUE(view_->Reload());
    const LRESULT shown = legendImage();
    ASSERT_NE(shown, 0);

    // 16000 x 16000 declared in 60 bytes: refused before anything is decoded; the legend stays.
    const std::string bomb = RunLengthBomb(16000, 16000);
    ASSERT_EQ(bomb.size(), 60u);
    std::ofstream(machine_.dDrive() + "/legend.bmp", std::ios::binary | std::ios::trunc).write(bomb.data(), 60);
    // The reload still succeeds. The same bitmap handle and its width of 40 show that the refused
    // file changed nothing.
    ASSERT_TRUE(view_->Reload());
    EXPECT_EQ(legendImage(), shown);
    BITMAP size{};
    ASSERT_TRUE(::GetObject(reinterpret_cast<HBITMAP>(legendImage()), sizeof size, &size));
    EXPECT_EQ(size.bmWidth, 40);
}

TEST_F(PlanetLabelsTest, SearchingIgnoresCaseAndAccents)
{
    // "zur" selects row 1, the accented Zurich entry, and "evora" selects row 0, so accents and
    // case are ignored. The typed text stays in the field rather than being replaced by the row's
    // text.
    Type("zur");
    EXPECT_EQ(view_->LabelList().GetCurSel(), 1);
    EXPECT_EQ(Search(), "zur") << "the field keeps what was typed";
    Type("evora");
    EXPECT_EQ(view_->LabelList().GetCurSel(), 0);
    // A search that sorts after every name selects the last row instead of none.
    Type("zzzz");
    EXPECT_EQ(view_->LabelList().GetCurSel(), 1) << "past every row: the last";
}

TEST_F(PlanetLabelsTest, ChoosingATypeResetsTheListAndGoingThereUsesTheCodes)
{
    // Index 1 is Cities, with 3 rows. Choosing it selects row 0 and empties the search field.
    ChooseType(1);
    EXPECT_EQ(view_->LabelList().GetCount(), 3);
    EXPECT_EQ(view_->LabelList().GetCurSel(), 0);
    EXPECT_EQ(Search(), "");
    struct Case {
        int row;
        std::string call;
    };
    // Positions are packed as two halves, each read as value - 32400 and then scaled. Alpha's
    // 32400 halves give 0 and 0 and pass its extra values 2 and 7 as layer and label. Beta's 0
    // gives -32400 and Gamma's 64800 gives +32400 before scaling, and neither has extras, so both
    // get 0 0.
    const Case cases[] = {
        {0, "PositionByLayer 0.000000 0.000000 2 7"},
        {1, "PositionByLayer " + FakeGlobe::Fixed(-32400 * 4.8481368110953604e-05) + " " +
                FakeGlobe::Fixed(-32400 * 9.696273622190721e-05) + " 0 0"},
        {2, "PositionByLayer " + FakeGlobe::Fixed(32400 * 4.8481368110953604e-05) + " " +
                FakeGlobe::Fixed(32400 * 9.696273622190721e-05) + " 0 0"},
    };
    for (const Case& c : cases) {
        view_->LabelList().SetCurSel(c.row);
        FakeGlobe::Calls().clear();
        GoTo();
        EXPECT_EQ(FakeGlobe::Calls(), std::vector<std::string>{c.call}) << c.row;
    }
    FakeGlobe::Calls().clear();
    ChooseType(1);
    // The selection was left at row 2 by the loop. It stays there, which shows that re-choosing
    // the current type does not reset the list.
    EXPECT_EQ(view_->LabelList().GetCurSel(), 2) << "choosing the type already chosen does nothing";
}

TEST_F(PlanetLabelsTest, EnterInTheSearchFieldOrTheListGoesThereAndEscapeHidesTheWindow)
{
    Frame()->ShowNamedWindow("LOCATOR", TRUE);
    ChooseType(1);
    ASSERT_EQ(view_->LabelList().GetCurSel(), 0);
    // Enter in the search field goes to the selected row, row 0 (Alpha), just as the OK button
    // does.
    view_->GetDlgItem(CPlanetLabels::kIdSearch)->SetFocus();
    FakeGlobe::Calls().clear();
    PressKeys({VK_RETURN});
    EXPECT_EQ(FakeGlobe::Calls(), std::vector<std::string>{"PositionByLayer 0.000000 0.000000 2 7"});

    // In the list, Down moves to the next row and Enter goes there.
    view_->LabelList().SetFocus();
    FakeGlobe::Calls().clear();
    PressKeys({VK_DOWN, VK_RETURN});
    ASSERT_EQ(view_->LabelList().GetCurSel(), 1);
    ASSERT_EQ(FakeGlobe::Calls().size(), 1u);
    // Down moves to row 1 (Beta), whose negative position gives a latitude starting with -1.5.
    EXPECT_EQ(FakeGlobe::Calls()[0].rfind("PositionByLayer -1.5", 0), 0u) << FakeGlobe::Calls()[0];

    EXPECT_TRUE(Frame()->IsNamedWindowVisible("LOCATOR"));
    // Escape hides only the floating Locator window; the main frame stays alive.
    PressKeys({VK_ESCAPE});
    EXPECT_FALSE(Frame()->IsNamedWindowVisible("LOCATOR"));
    EXPECT_NE(Frame()->m_hWnd, nullptr) << "only the floating window went";
}

TEST_F(PlanetLabelsTest, CtrlAInTheSearchFieldSelectsItsTextNotThePages)
{
    Frame()->ShowNamedWindow("LOCATOR", TRUE);
    Type("Gamma");
    CWnd* search = view_->GetDlgItem(CPlanetLabels::kIdSearch);
    search->SetFocus();
    search->SendMessage(EM_SETSEL, 5, 5);
    FakeGlobe::Commands().clear();
    // Ctrl+A selects the whole field: 0 to 5 is all of "Gamma". The from and to values start at 9
    // so that any value left unwritten would show.
    PressKeys({'A'}, true);
    DWORD from = 9, to = 9;
    search->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 5u);
    EXPECT_EQ(Search(), "Gamma");
    // The key must be handled in the field. It must not reach the main frame's accelerator, whose
    // command would land in the recording globe's log.
    EXPECT_TRUE(FakeGlobe::Commands().empty()) << "the main frame's Select All did not run";
}

TEST_F(PlanetLabelsTest, ColoursPerControlKind)
{
    // The three colours serve the form background, the list and the edit field in turn. The reload
    // applies them.
    view_->SetColors(RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9));
    ASSERT_TRUE(view_->Reload());
    HDC dc = ::GetDC(view_->m_hWnd);
    struct Case {
        UINT message;
        COLORREF back;
    };
    // Each control kind's colour message returns a brush and sets the matching background: the
    // edit field gets the third colour, the list the second and the dialog the first.
    for (const Case& c : {Case{WM_CTLCOLOREDIT, RGB(7, 8, 9)}, Case{WM_CTLCOLORLISTBOX, RGB(4, 5, 6)},
                          Case{WM_CTLCOLORDLG, RGB(1, 2, 3)}}) {
        LRESULT brush = view_->SendMessage(c.message, WPARAM(dc), LPARAM(view_->m_hWnd));
        EXPECT_NE(brush, 0) << c.message;
        EXPECT_EQ(::GetBkColor(dc), c.back) << c.message;
    }
    ::ReleaseDC(view_->m_hWnd, dc);

    // Shown, the form's own background is the background colour.
    Frame()->ShowNamedWindow("LOCATOR", TRUE);
    user::PaintAll();
    POINT corner{2, 2};
    ::ClientToScreen(view_->m_hWnd, &corner);
    EXPECT_EQ(user::headless::ScreenPixel(corner.x, corner.y), RGB(1, 2, 3));
}

TEST_F(PlanetLabelsTest, TheListKeepsAHundredPixelsAtLeast)
{
    RECT list;
    ::GetWindowRect(view_->LabelList().m_hWnd, &list);
    POINT top{list.left, list.top};
    ::ScreenToClient(view_->m_hWnd, &top);
    // A form 300 pixels taller than the list's top gives a list 291 pixels high, leaving 9 pixels
    // below it.
    view_->SendMessage(WM_SIZE, 0, MAKELPARAM(300, top.y + 300));
    ::GetWindowRect(view_->LabelList().m_hWnd, &list);
    EXPECT_EQ(list.bottom - list.top, 300 - 9);
    // Here the list would be only 41 pixels high, so it is held at its 100-pixel minimum.
    view_->SendMessage(WM_SIZE, 0, MAKELPARAM(300, top.y + 50));
    ::GetWindowRect(view_->LabelList().m_hWnd, &list);
    EXPECT_EQ(list.bottom - list.top, 100);
}

TEST_F(PlanetLabelsTest, WithoutAGlobeTheTypeListIsEmpty)
{
    // With a plain palette view in pane 0 there is no globe to ask for an index. Reload fails, the
    // type list is empty, and OK reaches no globe, so nothing is recorded.
    Frame()->ReplacePaneView(0, RUNTIME_CLASS(CCtrlPaletteView));
    EXPECT_FALSE(view_->Reload());
    EXPECT_EQ(view_->TypeList().GetCount(), 0);
    FakeGlobe::Calls().clear();
    GoTo();
    EXPECT_TRUE(FakeGlobe::Calls().empty());
}

TEST_F(PlanetLabelsTest, ADamagedIndexGivesAnEmptyList)
{
    // 5000 bytes of 'x' are not a valid index. The reload still returns true but lists no types,
    // and OK then has nothing to go to.
    AtlasMachine::Write(machine_.dDrive(), "BAD.KWD", std::string(5000, 'x'));
    globe_->gazetteerIndex = "BAD.KWD";
    EXPECT_TRUE(view_->Reload());
    EXPECT_EQ(view_->TypeList().GetCount(), 0);
    GoTo();
}

TEST_F(PlanetLabelsTest, ADamagedLegendLeavesThePictureAsItWas)
{
    HWND legend = ::GetDlgItem(view_->m_hWnd, CPlanetLabels::kIdLegend);
    ASSERT_NE(legend, nullptr);
    auto size = [legend] {
        RECT r;
        ::GetWindowRect(legend, &r);
        return std::make_pair(r.right - r.left, r.bottom - r.top);
    };
    std::optional<pictures::Dib> dib = pictures::Dib::Create(21, 37, 24);
    ASSERT_TRUE(dib);
    std::vector<uint8_t> good = pictures::WriteBmp(*dib);
    ASSERT_FALSE(good.empty());
    // A valid 21x37 picture loads, and the control resizes to the bitmap's size.
    AtlasMachine::Write(machine_.dDrive(), "legend.bmp", std::string(good.begin(), good.end()));
    ASSERT_TRUE(view_->Reload());
    auto shown = HBITMAP(::SendMessage(legend, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(size(), std::make_pair(21, 37)) << "the picture takes the bitmap's size";

    // A cut file, and one whose header claims more rows than it holds.
    std::string damaged[] = {std::string(good.begin(), good.begin() + 30), std::string(good.begin(), good.end())};
    damaged[1][22] = char(0x7F);
    // For each damaged file the reload succeeds, but the old bitmap handle and size remain. The
    // live GDI object count is unchanged, so anything made while reading the bad file is freed.
    for (const std::string& bytes : damaged) {
        AtlasMachine::Write(machine_.dDrive(), "legend.bmp", bytes);
        int objects = gdi::LiveObjectCount();
        ASSERT_TRUE(view_->Reload());
        EXPECT_EQ(HBITMAP(::SendMessage(legend, STM_GETIMAGE, IMAGE_BITMAP, 0)), shown);
        EXPECT_EQ(size(), std::make_pair(21, 37));
        EXPECT_EQ(gdi::LiveObjectCount(), objects) << "nothing made for the damaged file is kept";
    }
}

TEST_F(PlanetLabelsTest, LongNamesAreCutInTheRowsAndWholeInTheSearchField)
{
    // Index 2 is RIVR, whose second row is the 600-character name.
    ChooseType(2);
    ASSERT_EQ(view_->LabelList().GetCount(), 2);
    char row[256];
    // A 256-byte buffer receives the first 255 characters and the terminator, and the returned
    // count is 255. The string overload returns the whole name.
    EXPECT_EQ(view_->LabelList().GetItemText(1, row, sizeof row), 255);
    EXPECT_EQ(std::string(row), kLongName.substr(0, 255));
    std::string whole;
    view_->LabelList().GetItemText(1, whole);
    EXPECT_EQ(whole, kLongName);

    // Chosen in the list, the whole name goes into the field, whose search finds the same row.
    view_->LabelList().SetCurSel(1);
    view_->SendMessage(WM_COMMAND, MAKEWPARAM(CPlanetLabels::kIdList, LBN_SELCHANGE),
                       LPARAM(view_->LabelList().m_hWnd));
    // The buffer is large enough for the whole 600-character name, which the field must hold
    // uncut.
    char field[1024] = {};
    ::GetDlgItemText(view_->m_hWnd, CPlanetLabels::kIdSearch, field, sizeof field);
    EXPECT_EQ(std::string(field), kLongName);
    view_->LabelList().SetCurSel(0);
    // Typing the whole long name selects row 1, not "Nile" in row 0, even though "Nile" is a
    // prefix of it.
    Type(kLongName.c_str());
    EXPECT_EQ(view_->LabelList().GetCurSel(), 1);
}

} // namespace
