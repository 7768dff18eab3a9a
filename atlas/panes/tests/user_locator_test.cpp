// The user-label locator on the real globe view of pane 0, with a first user volume of mixed-case and
// duplicate names; Edit runs the Add User Label dialog driven through the modal dialog hook.
#include "panes_fixture.h"

#include "atlas/resource_ids.h"
#include "globeview/add_ulabel_dlg.h"
#include "panes/user_locator.h"
#include "platform/ansi.h"
#include "vornik/vornik.h"

namespace {

// Globe pane 0 and HTML pane 1 sit side by side, and the locator is a floating dialog window;
// SetUp finds it as "USERLOCATOR", so the lookup must succeed although the layout spells the name
// in mixed case.
constexpr char kUserLocatorLayout[] = "LAYOUT(NAME=MAIN){ SPLITTER(ROWS=1, COLS=2){ PANE(TYPE=GLOBE, ID=0); "
                                      "PANE(TYPE=HTML, ID=1); } }"
                                      "WINDOW(NAME=UserLocator, TYPE=DIALOG){ position(X=10, Y=10, WIDTH=400, "
                                      "HEIGHT=420); }";

// One label to place: its name and its position in radians, as zeqlibLabelVolumeAddLabel takes it.
struct Placed {
    const char* name;
    double lat, lon; // radians
};
// Label numbers 1 to 5 in this order.
constexpr Placed kLabels[] = {
    {"delta", 0.1, 0.2}, {"Alpha", 0.3, 0.4}, {"charlie", -0.5, 1.0}, {"Bravo", 0.2, -0.2}, {"Bravo", 0.4, -0.4},
};

// Each test starts with the locator shown and filled from a fresh first user volume that holds the
// five labels of kLabels.
class UserLocatorTest : public AtlasFrameTest {
protected:
    void SetUp() override
    {
        AtlasFrameTest::SetUp();
        ASSERT_TRUE(Start(kUserLocatorLayout));
        globe_ = Frame()->GlobePane();
        ASSERT_NE(globe_, nullptr);
        // The volume is replaced before the labels are added, so the numbers start at 1 and follow
        // kLabels' order; the fifth user string, "note", is what the Edit test expects the dialog
        // to show as the comment.
        globe_->userLabels.userVolumes[0].reset(zeqlibLabelVolumeCreate(nullptr));
        for (const Placed& p : kLabels) {
            const char* strings[5] = {"info_tmpl_user.htm", "UserString1", "UserString2", "UserString3", "note"};
            const long longs[2] = {0, 1};
            ASSERT_EQ(zeqlibLabelVolumeAddLabel(globe_->userLabels.userVolumes[0].get(), p.lat, p.lon, 1, 1, 1, 5,
                                                0x3055, p.name, 5, strings, 2, longs, 0, nullptr),
                      0);
        }
        window_ = Frame()->FindNamedWindow("USERLOCATOR");
        ASSERT_NE(window_, nullptr);
        view_ = DYNAMIC_DOWNCAST(CULocator, window_->GetActiveView());
        ASSERT_NE(view_, nullptr);
        // The list is filled only after this command, which shows the locator and makes it read
        // the volume.
        Command(ID_VIEW_USER_LABELS);
    }
    // Gives the list's texts in display order, which is the sorted order the tests check.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < view_->labelList.GetCount(); ++i) {
            CString text;
            view_->labelList.GetText(i, text);
            names.push_back(text.str());
        }
        return names;
    }
    std::string Selected() const
    {
        // A negative index means nothing is selected, which is reported as "(none)" so it can be
        // compared like a name.
        int i = view_->labelList.GetCurSel();
        if (i < 0)
            return "(none)";
        CString text;
        view_->labelList.GetText(i, text);
        return text.str();
    }
    // The name the volume holds for the selected entry's label number.
    std::string SelectedLabelName() const
    {
        // The item data is the label's number, and the name comes from the volume rather than from
        // the list, so a stale number shows up as a different name.
        int i = view_->labelList.GetCurSel();
        char name[512] = {};
        zeqlibLabelGetObjectName(globe_->userLabels.userVolumes[0].get(), int(view_->labelList.GetItemData(i)), name,
                                 sizeof name);
        return name;
    }
    std::string Search() const
    {
        char text[256] = {};
        ::GetDlgItemText(view_->m_hWnd, CULocator::kIdSearch, text, sizeof text);
        return text;
    }
    // Setting the edit's text raises the same change notification as typing, so the view searches
    // and selects as it would for a user.
    void Type(const char* text) { ::SetDlgItemText(view_->m_hWnd, CULocator::kIdSearch, text); }
    // SendMessage delivers the click synchronously, so its effects can be checked on the next
    // line.
    void Click(int id) { view_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // OK, Delete and Edit enabled.
    std::vector<bool> Buttons() const
    {
        std::vector<bool> on;
        for (int id : {CULocator::kIdOk, CULocator::kIdDelete, CULocator::kIdEdit})
            on.push_back(::IsWindowEnabled(::GetDlgItem(view_->m_hWnd, id)) != FALSE);
        return on;
    }
    // Both corners are mapped (two points), which gives the child's rectangle in the view's client
    // coordinates and allows positions to be compared after a resize.
    RECT Child(int id) const
    {
        RECT r;
        ::GetWindowRect(::GetDlgItem(view_->m_hWnd, id), &r);
        ::MapWindowPoints(nullptr, view_->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    C3dView* globe_ = nullptr;
    CFloatFrame* window_ = nullptr;
    CULocator* view_ = nullptr;
};

// The three flags are in the order OK, Delete, Edit, as Buttons builds them.
const std::vector<bool> kAllOn{true, true, true};
const std::vector<bool> kAllOff{false, false, false};

TEST_F(UserLocatorTest, TheListIsSortedWithoutRegardToCaseAndSearchesSelectAndEnable)
{
    EXPECT_TRUE(window_->IsWindowVisible());
    // The sort ignores case, so "charlie" follows "Bravo"; "delta", which is label 1, ends up at
    // index 4.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Bravo", "Bravo", "charlie", "delta"}));
    EXPECT_EQ(Selected(), "(none)");
    EXPECT_EQ(Buttons(), kAllOff);
    EXPECT_EQ(view_->labelList.GetItemData(4), 1u) << "item data: the label's number";

    // The search matches a prefix without regard to case, so "CH" finds "charlie".
    Type("CH");
    EXPECT_EQ(Selected(), "charlie");
    EXPECT_EQ(Buttons(), kAllOn) << "a search that selects offers the actions";
    Type("br");
    EXPECT_EQ(Selected(), "Bravo");
    // Equal names are ordered by label number, so index 1 is label 4 and index 2 is label 5.
    EXPECT_EQ(view_->labelList.GetCurSel(), 1) << "the first of equal names";

    // OK turns the globe to the label; the distance stays.
    Type("ch");
    // The distance is kept so that the test can check OK only turns the globe.
    const double distance = globe_->camera.camDistance;
    Click(CULocator::kIdOk);
    // charlie lies at -0.5 rad, about -28.65 degrees, and at 1.0 rad, about 57.30 degrees.
    EXPECT_NEAR(globe_->GetLatDegrees(), -0.5 * 180 / 3.14159265358979, 1e-6);
    EXPECT_NEAR(globe_->GetLonDegrees(), 1.0 * 180 / 3.14159265358979, 1e-6);
    EXPECT_EQ(globe_->camera.camDistance, distance);

    // A click on an entry puts its name into the search field.
    view_->labelList.SetCurSel(0);
    // SetCurSel sends no LBN_SELCHANGE, so the notification is sent here as a click on the list
    // would send it.
    view_->SendMessage(WM_COMMAND, MAKEWPARAM(CULocator::kIdList, LBN_SELCHANGE), LPARAM(view_->labelList.m_hWnd));
    EXPECT_EQ(Search(), "Alpha");

    // A reload empties the search field and the selection.
    view_->Reload();
    EXPECT_EQ(Search(), "");
    EXPECT_EQ(Selected(), "(none)");
    EXPECT_EQ(Buttons(), kAllOff);
}

TEST_F(UserLocatorTest, EnterGoesToTheLabelFromTheFieldOrTheListAndEscapeHidesTheWindow)
{
    constexpr double kDegrees = 180 / 3.14159265358979;
    // The focus decides which control Return acts on: first the search field, then the list.
    view_->GetDlgItem(CULocator::kIdSearch)->SetFocus();
    Type("ch");
    PressKeys({VK_RETURN});
    EXPECT_NEAR(globe_->GetLatDegrees(), -0.5 * kDegrees, 1e-6);
    EXPECT_NEAR(globe_->GetLonDegrees(), 1.0 * kDegrees, 1e-6);

    // In the list, Up moves to "Bravo" (label 5), Enter goes there.
    view_->labelList.SetFocus();
    // From charlie at index 3, Up moves to index 2, the second "Bravo" (label 5, latitude 0.4
    // rad).
    PressKeys({VK_UP, VK_RETURN});
    ASSERT_EQ(Selected(), "Bravo");
    EXPECT_NEAR(globe_->GetLatDegrees(),
                zeqlibLabelGetObjectLat(globe_->userLabels.userVolumes[0].get(),
                                        int(view_->labelList.GetItemData(view_->labelList.GetCurSel()))) *
                    kDegrees,
                1e-6);
    // This proves the globe moved away from charlie's latitude, not just stayed where the first
    // Return left it.
    EXPECT_NE(globe_->GetLatDegrees(), -0.5 * kDegrees);

    // Escape hides the floating window only, and the main frame stays.
    PressKeys({VK_ESCAPE});
    EXPECT_FALSE(window_->IsWindowVisible());
    EXPECT_TRUE(Frame()->IsWindowVisible()) << "only the floating window went";
}

TEST_F(UserLocatorTest, EditRenamesTheLabelAndSelectsItUnderItsNewNumber)
{
    // "del" selects delta, label 1, which is the label Edit works on.
    Type("del");
    std::string title, shownName, shownComment;
    // The hook runs when the modal dialog opens: it records what the dialog shows, then renames
    // the label to "Echo" and presses OK.
    user::SetModalDialogHook([&](HWND dialog) {
        char text[256] = {};
        ::GetWindowText(dialog, text, sizeof text);
        title = text;
        ::GetDlgItemText(dialog, AddULabelDlg::kIdName, text, sizeof text);
        shownName = text;
        ::GetDlgItemText(dialog, AddULabelDlg::kIdComment, text, sizeof text);
        shownComment = text;
        ::SetDlgItemText(dialog, AddULabelDlg::kIdName, "Echo");
        ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Click(CULocator::kIdEdit);
    EXPECT_EQ(title, "Change User Label");
    EXPECT_EQ(shownName, "delta");
    EXPECT_EQ(shownComment, "note");
    // The new name sorts last.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Bravo", "Bravo", "charlie", "Echo"}));
    EXPECT_EQ(Selected(), "Echo");
    EXPECT_EQ(SelectedLabelName(), "Echo") << "the item data follows the new number";
    // The rename gives the label a new number, so the list's item data must change with it;
    // latitude 0.1 shows that the number still points at delta's place.
    EXPECT_NE(view_->labelList.GetItemData(view_->labelList.GetCurSel()), 1u);
    EXPECT_EQ(Search(), "Echo");
    int number = int(view_->labelList.GetItemData(view_->labelList.GetCurSel()));
    EXPECT_DOUBLE_EQ(zeqlibLabelGetObjectLat(globe_->userLabels.userVolumes[0].get(), number), 0.1);

    // Cancel changes nothing.
    user::SetModalDialogHook([](HWND dialog) {
        ::SetDlgItemText(dialog, AddULabelDlg::kIdName, "Foxtrot");
        ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    // This hook types a new name but cancels, so the name, the selection and the count must stay
    // as they were.
    Click(CULocator::kIdEdit);
    EXPECT_EQ(Selected(), "Echo");
    EXPECT_EQ(globe_->GetUserLabelCount(), 5);
}

TEST_F(UserLocatorTest, DeleteLeavesNoSelectionAndAddingKeepsIt)
{
    // "alp" selects Alpha (label 2); after Delete the count drops from 5 to 4 and the search and
    // the buttons reset.
    Type("alp");
    Click(CULocator::kIdDelete);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Bravo", "Bravo", "charlie", "delta"}));
    EXPECT_EQ(Selected(), "(none)");
    EXPECT_EQ(Search(), "");
    EXPECT_EQ(Buttons(), kAllOff);
    EXPECT_EQ(globe_->GetUserLabelCount(), 4);

    // The globe view refills the list after it added a label; the selection stays on its name.
    Type("charl");
    // The label is added straight to the volume, behind the view's back; only RefreshKeepSelection
    // makes the list show it.
    ASSERT_EQ(zeqlibLabelVolumeAddLabel(globe_->userLabels.userVolumes[0].get(), 0, 0, 1, 1, 1, 5, 0x3055, "Aardvark",
                                        0, nullptr, 0, nullptr, 0, nullptr),
              0);
    view_->RefreshKeepSelection();
    EXPECT_EQ(Names().front(), "Aardvark");
    // "Aardvark" sorts first and moves charlie down by one index, so the selection has to follow
    // the name, not the index.
    EXPECT_EQ(Selected(), "charlie");
}

TEST_F(UserLocatorTest, WithoutAGlobeTheListIsEmptyAndTheButtonsDoNothing)
{
    // Once the globe is detached, Reload leaves an empty list, and the stray entry gives the
    // buttons a selection with no label behind it; the label count of 5 shows that no button
    // touched the globe.
    view_->SetGlobe(nullptr);
    view_->Reload();
    EXPECT_EQ(view_->GetCount(), 0);
    view_->labelList.AddString("stray");
    view_->labelList.SetCurSel(0);
    Click(CULocator::kIdDelete);
    Click(CULocator::kIdEdit);
    Click(CULocator::kIdOk);
    EXPECT_EQ(globe_->GetUserLabelCount(), 5);
}

TEST_F(UserLocatorTest, TheFrameFitsTheListAndTheListKeepsAHundredPixels)
{
    // The frame's client reaches from the view's left edge to the separator's.
    RECT client, view, separator;
    ::GetClientRect(window_->m_hWnd, &client);
    ::GetWindowRect(view_->m_hWnd, &view);
    ::GetWindowRect(::GetDlgItem(view_->m_hWnd, CULocator::kIdSeparator), &separator);
    // The frame's client width must equal the distance from the view's left edge to the separator,
    // so the frame shows the list side and nothing past the separator.
    EXPECT_EQ(client.right, separator.left - view.left);
    EXPECT_GT(client.right, 100);

    const RECT list = Child(CULocator::kIdList);
    const RECT remove = Child(CULocator::kIdDelete);
    const RECT edit = Child(CULocator::kIdEdit);
    // This gap, between the bottom of the list and the bottom of the Delete button, must survive
    // every resize.
    const int gap = remove.bottom - list.bottom;
    struct Case {
        int height;
        int listHeight;
    };
    // At height 500 the list grows until Delete's bottom is 9 pixels above the view's bottom; for
    // example, with a list top of 40 and a gap of 30, the list is 500-9-30-40 = 421 high. At
    // list.top + 60 the list would be shorter than 100, so it keeps 100.
    for (const Case& c : {Case{500, 500 - 9 - gap - int(list.top)}, Case{list.top + 60, 100}}) {
        // WM_SIZE is sent directly, so the layout code runs at once with the given client size.
        view_->SendMessage(WM_SIZE, 0, MAKELPARAM(300, c.height));
        RECT l = Child(CULocator::kIdList);
        RECT d = Child(CULocator::kIdDelete);
        RECT e = Child(CULocator::kIdEdit);
        EXPECT_EQ(l.bottom - l.top, c.listHeight) << c.height;
        EXPECT_EQ(l.top, list.top);
        EXPECT_EQ(l.right - l.left, list.right - list.left);
        EXPECT_EQ(d.bottom - l.bottom, gap) << "the gap is kept";
        EXPECT_EQ(d.left, remove.left);
        EXPECT_EQ(e.left, edit.left);
        EXPECT_EQ(e.top, d.top);
    }
}

TEST_F(UserLocatorTest, ColoursPerControlKind)
{
    // The three colours go to the dialog, the list box and the edit, as the cases below pair them;
    // Reload comes first so the controls exist and are filled before the colour messages are sent.
    view_->SetColors(RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9));
    view_->Reload();
    HDC dc = ::GetDC(view_->m_hWnd);
    struct Case {
        UINT message;
        COLORREF back;
    };
    for (const Case& c : {Case{WM_CTLCOLOREDIT, RGB(7, 8, 9)}, Case{WM_CTLCOLORLISTBOX, RGB(4, 5, 6)},
                          Case{WM_CTLCOLORDLG, RGB(1, 2, 3)}}) {
        // Each control-colour message must return a brush and set the DC's background colour to
        // that control kind's colour.
        LRESULT brush = view_->SendMessage(c.message, WPARAM(dc), LPARAM(view_->m_hWnd));
        EXPECT_NE(brush, 0) << c.message;
        EXPECT_EQ(::GetBkColor(dc), c.back) << c.message;
    }
    ::ReleaseDC(view_->m_hWnd, dc);
}

} // namespace

namespace {

// Counts the names the list box sorted in anywhere but at its end.
int gInsertsInTheMiddle = 0;
// Counts every LB_ADDSTRING the list box receives.
int gAdds = 0;
// The list box's original window procedure, which is restored after Reload.
WNDPROC gListProc = nullptr;

// Counts additions to the list. For a sorted list box, LB_ADDSTRING returns the index where the
// string went; an index equal to the count taken before means it was appended at the end.
LRESULT CountingListProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m != LB_ADDSTRING)
        return CallWindowProc(gListProc, h, m, w, l);
    const LRESULT before = CallWindowProc(gListProc, h, LB_GETCOUNT, 0, 0);
    const LRESULT at = CallWindowProc(gListProc, h, m, w, l);
    ++gAdds;
    if (at != before)
        ++gInsertsInTheMiddle;
    return at;
}

} // namespace

TEST_F(UserLocatorTest, TwoHundredThousandLabelsFillInOnePassInTheListsOwnOrder)
{
    constexpr int kCount = 200000;
    globe_->userLabels.userVolumes[0].reset(zeqlibLabelVolumeCreate(nullptr));
    // Mixed case, accents and repeated names, in no order.
    const char* const kStems[] = {"delta", "Alpha", "\xC9vora", "evora", "charlie", "Bravo", "bravo"};
    // A linear congruential sequence from a fixed seed gives the same shuffled names on every run.
    uint32_t seed = 12345;
    for (int i = 0; i < kCount; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The upper bits pick one of the seven stems and the suffix runs from 0 to 49999, so with
        // 200000 labels many full names repeat.
        std::string name = std::string(kStems[(seed >> 16) % 7]) + " " + std::to_string((seed >> 8) % 50000);
        ASSERT_EQ(zeqlibLabelVolumeAddLabel(globe_->userLabels.userVolumes[0].get(), 0, 0, 1, 1, 1, 5, 0x3055,
                                            name.c_str(), 0, nullptr, 0, nullptr, 0, nullptr),
                  0);
    }
    // The list box is subclassed only around Reload, so only the fill is counted.
    gListProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtr(view_->labelList.m_hWnd, GWLP_WNDPROC,
                                                             reinterpret_cast<LONG_PTR>(&CountingListProc)));
    gAdds = gInsertsInTheMiddle = 0;
    view_->Reload();
    ::SetWindowLongPtr(view_->labelList.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gListProc));

    EXPECT_EQ(gAdds, kCount);
    // No insertion in the middle means the names were sorted first and then appended in one pass.
    EXPECT_EQ(gInsertsInTheMiddle, 0) << "every name is appended: no list moves its tail per label";
    ASSERT_EQ(view_->labelList.GetCount(), kCount);
    // The order the sorted list keeps, equal names by label number, each entry naming its label.
    CString previous;
    view_->labelList.GetText(0, previous);
    DWORD_PTR previousNumber = view_->labelList.GetItemData(0);
    char name[512];
    for (int i = 1; i < kCount; ++i) {
        CString text;
        view_->labelList.GetText(i, text);
        const DWORD_PTR number = view_->labelList.GetItemData(i);
        // The list must follow ansi::CollateNoCase, with equal names ordered by ascending label
        // number.
        const int order = ansi::CollateNoCase(previous.str(), text.str());
        ASSERT_TRUE(order < 0 || (order == 0 && previousNumber < number)) << i;
        // Each entry's text must be the name the volume holds for its item-data number.
        zeqlibLabelGetObjectName(globe_->userLabels.userVolumes[0].get(), int(number), name, sizeof name);
        ASSERT_EQ(text.str(), name) << i;
        previous = text;
        previousNumber = number;
    }
}
