/*
 * Tests list boxes made by MakeList on the fixture's parent with id 1003, a border and a vertical
 * scroll bar, using Add and Item to wrap adding and reading text. They cover sorting without
 * regard to case, with item data following its item, the answers to list-box messages and that
 * code changes never notify, mouse, key and letter selection and their LBS_NOTIFY notes, scrolling
 * by keys, wheel and scroll bar, and painting of plain and owner-drawn rows.
 */
#include "ctl_fixture.h"

#include <cstring>

namespace wmtest {
namespace {

class ListBoxTest : public CtlTest {
protected:
    HWND MakeList(DWORD style, int h = 100)
    {
        return Make(WC_LISTBOX, WS_BORDER | WS_VSCROLL | style, 10, 10, 120, h, 1003);
    }
    static LRESULT Add(HWND l, const char* s) { return SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)); }
    static std::string Item(HWND l, int i)
    {
        // Zeroed so a failed LB_GETTEXT reads back as an empty string; texts must stay under 128
        // bytes.
        char buf[128] = {};
        SendMessage(l, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
        return buf;
    }
};

TEST_F(ListBoxTest, SortedListsOrderWithoutRegardToCaseAndKeepItemData)
{
    HWND l = MakeList(LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT);
    struct Step {
        const char* add;
        LRESULT index;
    } steps[] = {{"delta", 0}, {"Alpha", 0}, {"charlie", 1}, {"Bravo", 1}, {"echo", 4}, {"ALPHA", 1}};
    for (const Step& s : steps) {
        LRESULT i = Add(l, s.add);
        EXPECT_EQ(i, s.index) << s.add;
        // Data is length * 100 plus the first character, so "charlie" carries 700 + 'c' wherever
        // it ends up.
        SendMessage(l, LB_SETITEMDATA, WPARAM(i), LPARAM(std::strlen(s.add) * 100 + s.add[0]));
    }
    std::vector<std::string> order;
    for (int i = 0; i < SendMessage(l, LB_GETCOUNT, 0, 0); ++i)
        order.push_back(Item(l, i));
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "ALPHA", "Bravo", "charlie", "delta", "echo"}));
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 3, 0), LPARAM(700 + 'c'));
    // Insert does not sort.
    EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zulu")), 0);
    EXPECT_EQ(Item(l, 0), "zulu");
}

// Accented letters sort beside their base letters, whatever their case (the code page's rules).
TEST_F(ListBoxTest, AccentedNamesSortBesideTheirBaseLetters)
{
    HWND l = MakeList(LBS_SORT | LBS_NOINTEGRALHEIGHT);
    for (const char* s : {"Zagreb", "evora", "\xC9vora", "Ebro", "\xE9vian", "Fargo", "\xD6rebro", "Oslo"})
        Add(l, s);
    std::vector<std::string> order;
    for (int i = 0; i < SendMessage(l, LB_GETCOUNT, 0, 0); ++i)
        order.push_back(Item(l, i));
    EXPECT_EQ(order, (std::vector<std::string>{"Ebro", "\xE9vian", "evora", "\xC9vora", "Fargo", "\xD6rebro", "Oslo",
                                               "Zagreb"}));
    // A search without regard to case finds an accented name in either case.
    EXPECT_EQ(SendMessage(l, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("\xE9VORA")), 3);
}

TEST_F(ListBoxTest, MessagesAnswerAndNeverNotify)
{
    HWND l = MakeList(LBS_NOTIFY);
    for (const char* s : {"Berlin", "Bern", "Bonn", "Athens"})
        Add(l, s);
    log.clear();
    // Rows run in order on one list and each starts from the state the last left: searching after
    // index 0 finds "Bern" at 1, and searching after 1 passes the end and wraps to "Berlin" at 0.
    struct Case {
        const char* what;
        UINT msg;
        WPARAM wp;
        const char* text;
        LRESULT answer;
        LRESULT selAfter;
    } cases[] = {
        {"no selection yet", LB_GETCURSEL, 0, nullptr, LB_ERR, LB_ERR},
        {"select 2", LB_SETCURSEL, 2, nullptr, 2, 2},
        {"select past the end", LB_SETCURSEL, 9, nullptr, LB_ERR, 2},
        {"prefix from the start", LB_FINDSTRING, WPARAM(-1), "ber", 0, 2},
        {"prefix after 0", LB_FINDSTRING, 0, "BER", 1, 2},
        {"prefix wraps around", LB_FINDSTRING, 1, "ber", 0, 2},
        {"exact, any case", LB_FINDSTRINGEXACT, WPARAM(-1), "bern", 1, 2},
        {"exact is not a prefix", LB_FINDSTRINGEXACT, WPARAM(-1), "Ber", LB_ERR, 2},
        {"select string", LB_SELECTSTRING, WPARAM(-1), "ath", 3, 3},
        {"select string not found keeps it", LB_SELECTSTRING, WPARAM(-1), "x", LB_ERR, 3},
        {"text length", LB_GETTEXTLEN, 1, nullptr, 4, 3},
        {"text length out of range", LB_GETTEXTLEN, 4, nullptr, LB_ERR, 3},
        {"delete before the selection", LB_DELETESTRING, 0, nullptr, 3, 2},
        {"delete the selection", LB_DELETESTRING, 2, nullptr, 2, LB_ERR},
        {"delete out of range", LB_DELETESTRING, 5, nullptr, LB_ERR, LB_ERR},
        {"clear the selection", LB_SETCURSEL, WPARAM(-1), nullptr, LB_ERR, LB_ERR},
        {"reset", LB_RESETCONTENT, 0, nullptr, 0, LB_ERR},
        {"count after reset", LB_GETCOUNT, 0, nullptr, 0, LB_ERR},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessage(l, c.msg, c.wp, reinterpret_cast<LPARAM>(c.text)), c.answer) << c.what;
        EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), c.selAfter) << c.what;
    }
    user::headless::Pump();
    EXPECT_TRUE(Notes().empty()); // changes made by code are never reported
}

TEST_F(ListBoxTest, UserSelectionNotifiesAndDoubleClickReports)
{
    HWND l = MakeList(LBS_NOTIFY);
    for (const char* s : {"one", "two", "three", "four"})
        Add(l, s);
    int ih = int(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
    // Halfway down the second row, which is item 1.
    POINT p = At(l, 20, ih + ih / 2);
    log.clear();
    user::headless::Click(user::MouseButton::Left, p.x, p.y);
    user::headless::Pump();
    EXPECT_EQ(GetFocus(), l);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
    // The focus note comes before the selection change.
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<int, int>>{{1003, LBN_SETFOCUS}, {1003, LBN_SELCHANGE}}));
    // A second click on the same row: a double click, no new selection change.
    user::headless::Click(user::MouseButton::Left, p.x, p.y);
    user::headless::Pump();
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<int, int>>{{1003, LBN_DBLCLK}}));
    // Keys move the selection and report it; End, then Down at the end changes nothing.
    Key(VK_DOWN);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
    Key(VK_END);
    Key(VK_DOWN);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<int, int>>(2, {1003, LBN_SELCHANGE})));
    // Typing a letter selects the next entry beginning with it.
    Type("t");
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
    // Without LBS_NOTIFY the user's changes are not reported.
    HWND quiet = Make(WC_LISTBOX, WS_BORDER, 150, 10, 100, 80, 9);
    Add(quiet, "a");
    Add(quiet, "b");
    SetFocus(quiet);
    log.clear();
    Key(VK_DOWN);
    EXPECT_EQ(SendMessage(quiet, LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(Notes().empty());
}

TEST_F(ListBoxTest, ScrollsByKeysWheelAndScrollBarAndHonoursSetRedraw)
{
    // LBS_NOINTEGRALHEIGHT keeps the 60-pixel height, so rows counts the fully visible rows.
    HWND l = MakeList(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 60);
    int ih = int(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
    RECT c;
    GetClientRect(l, &c);
    int rows = int(c.bottom) / ih;
    // Redraw is off during the bulk add; turning it back on still leaves the scroll bar matching
    // all 30 items.
    SendMessage(l, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < 30; ++i)
        Add(l, ("item " + std::to_string(100 + i)).c_str());
    SendMessage(l, WM_SETREDRAW, TRUE, 0);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(l, SB_VERT, &si));
    // nMax is the last index, 30 - 1, and the page is one screen of rows.
    EXPECT_EQ(si.nMax, 29);
    EXPECT_EQ(int(si.nPage), rows);
    SetFocus(l);
    Key(VK_END);
    // End scrolls the last item to the bottom, so the top is 30 - rows.
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 30 - rows);
    Key(VK_HOME);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 0);
    POINT p = At(l, 10, 10);
    // One notch down scrolls by 3 rows, from top 0 to 3.
    user::headless::Wheel(-WHEEL_DELTA, p.x, p.y);
    user::headless::Pump();
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 3);
    SendMessage(l, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 4);
    // The thumb position rides in the high word of wParam.
    SendMessage(l, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 20), 0);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 20);
    EXPECT_EQ(GetScrollPos(l, SB_VERT), 20);
    EXPECT_EQ(SendMessage(l, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(ListBoxTest, DrawsTheSelectionAndOwnerDrawnRows)
{
    HWND l = Make(WC_LISTBOX, 0, 10, 10, 100, 60, 5);
    Add(l, "WWWW");
    Add(l, "MMMM");
    SendMessage(l, LB_SETCURSEL, 1, 0);
    int ih = int(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
    user::headless::Pump();
    // Item 1 is selected: x 95, right of the text, shows the highlight in row 1 and the window
    // colour in row 0.
    EXPECT_EQ(user::headless::ScreenPixel(10 + 95, 10 + ih + 1), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(user::headless::ScreenPixel(10 + 95, 10 + 1), GetSysColor(COLOR_WINDOW));

    // Set before the owner-drawn list is made, since a fixed owner-drawn list asks for its item
    // height when created; hence 20 below.
    handlers[WM_MEASUREITEM] = [](HWND, UINT, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 20;
        return TRUE;
    };
    std::vector<std::pair<UINT, UINT>> drawn; // item, state
    handlers[WM_DRAWITEM] = [&](HWND, UINT, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        drawn.push_back({d->itemID, d->itemState & ODS_SELECTED});
        HBRUSH b = CreateSolidBrush(d->itemData == 77 ? RGB(0, 128, 0) : RGB(128, 0, 0));
        FillRect(d->hDC, &d->rcItem, b);
        DeleteObject(b);
        return TRUE;
    };
    HWND od = Make(WC_LISTBOX, LBS_OWNERDRAWFIXED, 150, 10, 100, 60, 6);
    EXPECT_EQ(SendMessage(od, LB_GETITEMHEIGHT, 0, 0), 20);
    // Without LBS_HASSTRINGS the lParam is stored as item data, which the draw handler reads to
    // pick green for 77.
    SendMessage(od, LB_ADDSTRING, 0, 76);
    SendMessage(od, LB_ADDSTRING, 0, 77);
    SendMessage(od, LB_SETCURSEL, 1, 0);
    user::headless::Pump();
    // Rows are 20 high: y 25 is in row 1 (data 77, green) and y 5 in row 0 (data 76, red).
    EXPECT_EQ(user::headless::ScreenPixel(150 + 50, 10 + 25), RGB(0, 128, 0));
    EXPECT_EQ(user::headless::ScreenPixel(150 + 50, 10 + 5), RGB(128, 0, 0));
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::pair<UINT, UINT>{1, ODS_SELECTED}), drawn.end());
}

} // namespace
} // namespace wmtest
