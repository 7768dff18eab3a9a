/*
 * Drives edit controls on the fixture's parent and checks their text, their selection read through
 * Sel, and the WM_COMMAND notifications the parent logged. The tests cover text set from code
 * versus typing, the answers to edit messages, the text limit, clipboard keys, multi-line caret
 * movement, mouse selection and painting with the parent's colour brush.
 */
#include "ctl_fixture.h"

namespace wmtest {
namespace {

class EditTest : public CtlTest {};

std::pair<DWORD, DWORD> Sel(HWND e)
{
    DWORD a = 0, b = 0;
    // EM_GETSEL writes the start and end of the selection into the two DWORDs whose addresses it
    // is given.
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
}

TEST_F(EditTest, SettingTextFromCodeNotifiesSingleLineEditsOnly)
{
    HWND single = Make(WC_EDIT, WS_BORDER | ES_AUTOHSCROLL, 10, 10, 120, 20, 11);
    HWND multi = Make(WC_EDIT, WS_BORDER | ES_MULTILINE, 10, 40, 120, 60, 12);
    log.clear();
    EXPECT_TRUE(SetWindowText(single, "Paris"));
    // Sent at once, not posted: the parent has it before SetWindowText returns.
    EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{{11, EN_CHANGE}}));
    log.clear();
    EXPECT_TRUE(SetWindowText(multi, "one\r\ntwo"));
    // Pumps so a posted notification would also have arrived; none does.
    user::headless::Pump();
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(TextOf(single), "Paris");
    EXPECT_EQ(SendMessage(multi, EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(multi, EM_LINEINDEX, 1, 0), 5);
    // EM_LINELENGTH takes a character index; index 5 is in "two", 3 long.
    EXPECT_EQ(SendMessage(multi, EM_LINELENGTH, 5, 0), 3);
    // Text set from code leaves the modify flag clear; typing below sets it.
    EXPECT_EQ(SendMessage(multi, EM_GETMODIFY, 0, 0), 0);
    // A single-line edit keeps only the first line of a text set from code.
    SetWindowText(single, "a\r\nb");
    EXPECT_EQ(TextOf(single), "a");
}

TEST_F(EditTest, MessagesAndWhatTheyAnswer)
{
    HWND e = Make(WC_EDIT, WS_BORDER, 10, 10, 150, 20, 7, "hello");
    struct Case {
        const char* what;
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        LRESULT answer;
        const char* textAfter;
        std::pair<DWORD, DWORD> selAfter;
        bool changes;
    } cases[] = {
        {"select 1..3", EM_SETSEL, 1, 3, 0, "hello", {1, 3}, false},
        {"replace the selection", EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("XY"), 0, "hXYlo", {3, 3}, true},
        {"select all", EM_SETSEL, 0, -1, 0, "hXYlo", {0, 5}, false},
        {"clear", WM_CLEAR, 0, 0, 0, "", {0, 0}, true},
        {"length", WM_GETTEXTLENGTH, 0, 0, 0, "", {0, 0}, false},
    };
    // The rows run in order on one control and each starts from what the last left: replacing "el"
    // (1..3) with "XY" gives "hXYlo" with the caret at 3, and 0..-1 selects all 5.
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(SendMessage(e, c.msg, c.wp, c.lp), c.answer) << c.what;
        EXPECT_EQ(TextOf(e), c.textAfter) << c.what;
        EXPECT_EQ(Sel(e), c.selAfter) << c.what;
        // Only rows that change the text send exactly one notification.
        EXPECT_EQ(Notes().size(), c.changes ? 1u : 0u) << c.what;
    }
    SetWindowText(e, "abcdef");
    char small[4];
    // A 4-byte buffer holds 3 characters and the terminator; the answer is the 3 copied.
    EXPECT_EQ(SendMessage(e, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 3);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(SendMessage(e, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
}

TEST_F(EditTest, TypingEditsAtTheCaretWithinTheLimit)
{
    HWND e = Make(WC_EDIT, WS_BORDER | ES_AUTOHSCROLL, 10, 10, 150, 20, 3);
    SetFocus(e);
    // At most 6 characters.
    SendMessage(e, EM_LIMITTEXT, 6, 0);
    log.clear();
    Type("rome");
    EXPECT_EQ(TextOf(e), "rome");
    // One EN_CHANGE per typed character.
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<int, int>>(4, {3, EN_CHANGE})));
    EXPECT_EQ(SendMessage(e, EM_GETMODIFY, 0, 0), 1);
    Key(VK_HOME);
    Key(VK_RIGHT, true); // Shift+Right selects the first letter
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{0, 1}));
    // Typing replaces the selected first letter.
    Type("R");
    EXPECT_EQ(TextOf(e), "Rome");
    Key(VK_END);
    Key(VK_BACK);
    Key(VK_BACK);
    EXPECT_EQ(TextOf(e), "Ro");
    log.clear();
    // "Ro" leaves room for 4 more, so "mani" goes in and the final "a" is refused.
    Type("mania"); // six at most: "Roman" fits, the last letters do not
    EXPECT_EQ(TextOf(e), "Romani");
    auto notes = Notes();
    // The refusal is reported once as EN_MAXTEXT.
    EXPECT_EQ(std::count(notes.begin(), notes.end(), std::pair<int, int>{3, EN_MAXTEXT}), 1);
    // Delete removes the character after the caret.
    Key(VK_HOME);
    Key(VK_DELETE);
    EXPECT_EQ(TextOf(e), "omani");
}

TEST_F(EditTest, CutCopyAndPasteGoThroughTheClipboard)
{
    HWND a = Make(WC_EDIT, WS_BORDER, 10, 10, 150, 20, 1, "Lisbon");
    HWND b = Make(WC_EDIT, WS_BORDER, 10, 40, 150, 20, 2, "to ");
    SetFocus(a);
    // Selects "Lisb", characters 0..4, and Ctrl+C copies it.
    SendMessage(a, EM_SETSEL, 0, 4);
    Key('C', false, true);
    SetFocus(b);
    // The caret sits after "to ", so the paste appends there.
    SendMessage(b, EM_SETSEL, 3, 3);
    Key('V', false, true);
    EXPECT_EQ(TextOf(b), "to Lisb");
    SetFocus(a);
    SendMessage(a, EM_SETSEL, 4, 6);
    // Cutting 4..6 takes "on" out of a and leaves it on the clipboard.
    Key('X', false, true);
    EXPECT_EQ(TextOf(a), "Lisb");
    SendMessage(b, EM_SETSEL, 0, -1);
    // Pasting over the whole of b replaces "to Lisb" with "on".
    SendMessage(b, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(b), "on");
    // A read-only edit copies but neither cuts nor pastes.
    SendMessage(b, EM_SETREADONLY, TRUE, 0);
    SendMessage(b, EM_SETSEL, 0, -1);
    SendMessage(b, WM_CUT, 0, 0);
    SendMessage(b, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(b), "on");
}

TEST_F(EditTest, MultiLineEnterBreaksTheLineAndArrowsMoveBetweenLines)
{
    HWND e = Make(WC_EDIT, WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL, 10, 10, 150, 80, 4);
    SetFocus(e);
    Type("ab");
    // Enter inserts "\r\n" in a multi-line edit.
    Key(VK_RETURN);
    Type("cd");
    EXPECT_EQ(TextOf(e), "ab\r\ncd");
    Key(VK_UP);
    // Up from the end of "cd" keeps column 2 on the first line, index 2.
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{2, 2}));
    Key(VK_HOME);
    Key(VK_DOWN, true);
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{0, 4}));
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 5, 0), 1);
}

TEST_F(EditTest, ClickPlacesTheCaretAndDragSelects)
{
    HWND e = Make(WC_EDIT, WS_BORDER, 10, 10, 200, 22, 5, "abcdefgh");
    HDC dc = GetDC(e);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE two{}, six{};
    GetTextExtentPoint32(dc, "ab", 2, &two);
    GetTextExtentPoint32(dc, "abcdef", 6, &six);
    ReleaseDC(e, dc);
    // The two points fall on the boundaries after the 2nd and the 6th character at the same
    // height, so the drag should select 2..6.
    POINT from = At(e, 2 + two.cx, 8), to = At(e, 2 + six.cx, 8);
    user::headless::MouseDown(user::MouseButton::Left, from.x, from.y);
    user::headless::MouseMove(to.x, to.y);
    user::headless::MouseUp(user::MouseButton::Left, to.x, to.y);
    user::headless::Pump();
    EXPECT_EQ(GetFocus(), e);
    EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{2, 6}));
}

TEST_F(EditTest, DrawsTheParentsColoursAndTheSelection)
{
    HBRUSH yellow = CreateSolidBrush(RGB(231, 231, 0));
    // The parent colours the edit: yellow text background and a yellow brush for the rest of the
    // field.
    handlers[WM_CTLCOLOREDIT] = [&](HWND, UINT, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        SetBkColor(reinterpret_cast<HDC>(w), RGB(231, 231, 0));
        return reinterpret_cast<LRESULT>(yellow);
    };
    HWND e = Make(WC_EDIT, 0, 10, 10, 100, 20, 6, "MMMM");
    SetFocus(e);
    SendMessage(e, EM_SETSEL, 0, -1);
    user::headless::Pump();
    EXPECT_FALSE(Of(WM_CTLCOLOREDIT).empty());
    // Far right of the field: the parent's brush. Inside the selected text: the highlight colour.
    EXPECT_EQ(user::headless::ScreenPixel(10 + 95, 10 + 10), RGB(231, 231, 0));
    bool highlight = false;
    for (int x = 12; x < 40 && !highlight; ++x)
        highlight = user::headless::ScreenPixel(x, 10 + 2 + 1) == GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_TRUE(highlight);
    DeleteObject(yellow);
}

} // namespace
} // namespace wmtest
