// The edit control: single- and multi-line text with a caret, a selection, keyboard and mouse
// editing, the clipboard and a length limit.
#include "control_helpers.h"
#include "platform/ansi.h"

#include "platform/memory.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace user::ctl {
namespace {

// Pixel inset of the text on each side. Positioning, hit-testing, scrolling and painting all apply
// it.
constexpr int kMargin = 2;

// caret and anchor are byte offsets into text, and the selection runs from the smaller to the
// larger. Extending a selection moves only the caret. limit caps the byte length, and tracking
// marks a mouse drag in progress.
struct Edit {
    std::string text;
    size_t caret = 0, anchor = 0;
    size_t limit = 0x7FFFFFFE;
    bool modified = false;
    bool focused = false;
    bool tracking = false;
    HFONT font = nullptr;
    int scrollX = 0;   // pixels scrolled off at the left
    int firstLine = 0; // multi-line: the top line shown
};

bool Multi(HWND h) { return (GetWindowLong(h, GWL_STYLE) & ES_MULTILINE) != 0; }
DWORD Style(HWND h) { return DWORD(GetWindowLong(h, GWL_STYLE)); }

// Line starts of a multi-line text; a line ends at "\r\n" or "\n".
std::vector<size_t> LineStarts(const std::string& t)
{
    // starts always holds 0, and each '\n' begins a line after it. Example: "ab\r\ncd\n" gives
    // {0,4,7}, three lines with an empty last one.
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == '\n')
            starts.push_back(i + 1);
    return starts;
}
size_t LineEnd(const std::string& t, size_t start)
{
    size_t e = t.find('\n', start);
    if (e == std::string::npos)
        return t.size();
    // The end excludes a '\r' before the '\n'. Example: "ab\r\ncd" from 0 finds '\n' at 3, sees
    // '\r' at 2, and returns 2.
    return (e > start && t[e - 1] == '\r') ? e - 1 : e;
}
int LineOf(const std::vector<size_t>& starts, size_t pos)
{
    return int(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
}

// Holds the window DC with the edit's font selected, and restores the old object and releases the
// DC when it goes out of scope. Measuring therefore uses the same font as painting.
struct DC {
    HWND h;
    HDC dc;
    HGDIOBJ old;
    DC(HWND hwnd, HFONT font) : h(hwnd), dc(GetDC(hwnd)), old(SelectObject(dc, FontOf(font))) {}
    ~DC()
    {
        SelectObject(dc, old);
        ReleaseDC(h, dc);
    }
};

// A password edit shows one '*' per byte. The length stays the same, so offsets into text still
// index the shown string.
std::string Shown(HWND h, const std::string& s) { return (Style(h) & ES_PASSWORD) ? std::string(s.size(), '*') : s; }

// Caret position in client coordinates.
POINT PosOf(HWND h, Edit& e, HDC dc, size_t pos)
{
    int lh = LineHeight(dc);
    if (!Multi(h))
        return {kMargin + TextWidth(dc, Shown(h, e.text), 0, pos) - e.scrollX, kMargin};
    auto starts = LineStarts(e.text);
    int line = LineOf(starts, pos);
    // x is measured from the start of the caret's line. y counts rows from firstLine, so a line
    // above the view has a negative y.
    return {kMargin + TextWidth(dc, e.text, starts[size_t(line)], pos - starts[size_t(line)]) - e.scrollX,
            kMargin + (line - e.firstLine) * lh};
}

size_t CharAt(HWND h, Edit& e, HDC dc, POINT p)
{
    size_t start = 0, end = e.text.size();
    if (Multi(h)) {
        auto starts = LineStarts(e.text);
        int line = e.firstLine + (p.y - kMargin) / LineHeight(dc);
        // A point above the top margin maps to the line before the first visible one, then the
        // line is clamped into range.
        if (p.y < kMargin)
            line = e.firstLine - 1;
        line = std::clamp(line, 0, int(starts.size()) - 1);
        start = starts[size_t(line)];
        end = LineEnd(e.text, start);
    }
    std::string shown = Shown(h, e.text);
    int x = p.x - kMargin + e.scrollX;
    size_t best = start;
    // Offset i wins once x reaches the midpoint between the widths to i-1 and to i. Example: with
    // boundaries 0, 8, 16 and x=5, offset 1 passes (midpoint 4), offset 2 fails (midpoint 12), and
    // the result is 1.
    for (size_t i = start; i <= end; ++i) {
        int w = TextWidth(dc, shown, start, i - start);
        if (i > start) {
            int prev = TextWidth(dc, shown, start, i - 1 - start);
            if (x < (prev + w) / 2)
                break;
        }
        best = i;
    }
    return best;
}

void ScrollToCaret(HWND h, Edit& e)
{
    DC d(h, e.font);
    RECT c;
    GetClientRect(h, &c);
    int width = std::max<int>(1, int(c.right) - 2 * kMargin);
    POINT p = PosOf(h, e, d.dc, e.caret);
    int x = p.x - kMargin + e.scrollX;
    // A caret outside the view scrolls a quarter of the width past it, so typing does not scroll
    // on every character. Example: width 100, scrollX 0, caret at 130 gives scrollX = 130 - 100 +
    // 25 = 55.
    if (x < e.scrollX)
        e.scrollX = std::max(0, x - width / 4);
    else if (x >= e.scrollX + width)
        e.scrollX = x - width + width / 4;
    if (!(Style(h) & (ES_AUTOHSCROLL)) && !Multi(h))
        e.scrollX = std::max(0, std::min(e.scrollX, x));
    if (Multi(h)) {
        int lh = LineHeight(d.dc);
        // At least one row counts as visible. firstLine moves only as far as needed to bring the
        // caret's line into view.
        int rows = std::max(1, int(c.bottom - 2 * kMargin) / lh);
        int line = LineOf(LineStarts(e.text), e.caret);
        if (line < e.firstLine)
            e.firstLine = line;
        else if (line >= e.firstLine + rows)
            e.firstLine = line - rows + 1;
    }
}

void Changed(HWND h, Edit& e, bool notify)
{
    ScrollToCaret(h, e);
    InvalidateRect(h, nullptr, TRUE);
    if (notify)
        Notify(h, EN_CHANGE);
}

// Replaces the selection with `s` (as typed or pasted); false when nothing could be inserted.
bool Replace(HWND h, Edit& e, std::string s, bool notify)
{
    DWORD style = Style(h);
    if (!Multi(h)) {
        // Single-line edits keep only the text before the first CR or LF, so pasting several lines
        // inserts the first.
        size_t nl = s.find_first_of("\r\n");
        if (nl != std::string::npos)
            s.resize(nl);
    }
    if (style & ES_UPPERCASE)
        for (char& c : s)
            c = char(ansi::Upper(BYTE(c)));
    if (style & ES_LOWERCASE)
        for (char& c : s)
            c = char(ansi::Lower(BYTE(c)));
    size_t a = std::min(e.caret, e.anchor), b = std::max(e.caret, e.anchor);
    // room is the limit minus what stays once the selection is gone, or 0 if that already meets
    // the limit. Example: limit 10, text 8, selection 2 gives room 4.
    size_t room = e.limit > e.text.size() - (b - a) ? e.limit - (e.text.size() - (b - a)) : 0;
    bool cut = s.size() > room;
    if (cut) {
        s.resize(room);
        // EN_MAXTEXT goes out before the edit, even when nothing at all fits.
        Notify(h, EN_MAXTEXT);
    }
    // With nothing to insert and no selection, nothing changes and no EN_CHANGE is sent. The
    // result is false only when text was cut off.
    if (s.empty() && a == b)
        return !cut;
    e.text.replace(a, b - a, s);
    // The caret lands after the inserted text, and the selection collapses there.
    e.caret = e.anchor = a + s.size();
    e.modified = true;
    Changed(h, e, notify);
    return true;
}

void Move(HWND h, Edit& e, size_t to, bool extend)
{
    // The target is clamped to the text length. With extend the anchor stays, so the selection
    // grows or shrinks.
    e.caret = std::min(to, e.text.size());
    if (!extend)
        e.anchor = e.caret;
    ScrollToCaret(h, e);
    InvalidateRect(h, nullptr, TRUE);
}

void Copy(HWND h, Edit& e)
{
    size_t a = std::min(e.caret, e.anchor), b = std::max(e.caret, e.anchor);
    // Password text is never copied, and an empty selection copies nothing.
    if (a == b || (Style(h) & ES_PASSWORD))
        return;
    if (!OpenClipboard(h))
        return;
    EmptyClipboard();
    // The block is GMEM_FIXED, so the handle is used directly as the pointer. The text is
    // NUL-terminated for CF_TEXT.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, b - a + 1);
    if (block) {
        char* p = static_cast<char*>(block);
        std::memcpy(p, e.text.data() + a, b - a);
        p[b - a] = 0;
        SetClipboardData(CF_TEXT, block);
    }
    CloseClipboard();
}

void Paste(HWND h, Edit& e)
{
    if (Style(h) & ES_READONLY)
        return;
    if (!OpenClipboard(h))
        return;
    std::string s;
    if (HANDLE data = GetClipboardData(CF_TEXT))
        s = static_cast<const char*>(data); // the clipboard keeps NUL-terminated text
    CloseClipboard();
    // An empty or missing clipboard still calls Replace, which removes any selected text.
    Replace(h, e, s, true);
}

void DeleteSel(HWND h, Edit& e)
{
    if (!(Style(h) & ES_READONLY))
        Replace(h, e, {}, true);
}

// Home and End span the whole text in single-line edits and the caret's line in multi-line edits.
size_t Home(Edit& e, bool multi)
{
    if (!multi)
        return 0;
    auto starts = LineStarts(e.text);
    return starts[size_t(LineOf(starts, e.caret))];
}
size_t End(Edit& e, bool multi)
{
    if (!multi)
        return e.text.size();
    auto starts = LineStarts(e.text);
    return LineEnd(e.text, starts[size_t(LineOf(starts, e.caret))]);
}

void KeyDown(HWND h, Edit& e, WPARAM vk)
{
    bool shift = ShiftDown(), ctrl = ControlDown(), multi = Multi(h);
    bool ro = (Style(h) & ES_READONLY) != 0;
    // Keeps the caret's x on the adjacent line. Setting firstLine to the target line and y to the
    // top margin makes CharAt hit-test that line even when it is out of view. firstLine is
    // restored before Move scrolls.
    auto lineMove = [&](int delta) {
        if (!multi)
            return;
        DC d(h, e.font);
        POINT p = PosOf(h, e, d.dc, e.caret);
        auto starts = LineStarts(e.text);
        int line = LineOf(starts, e.caret) + delta;
        if (line < 0 || line >= int(starts.size()))
            return;
        p.y += delta * LineHeight(d.dc);
        int saveFirst = e.firstLine;
        // Measure on the target line even when it is out of view.
        e.firstLine = line;
        p.y = kMargin;
        size_t to = CharAt(h, e, d.dc, p);
        e.firstLine = saveFirst;
        Move(h, e, to, shift);
    };
    switch (vk) {
    case VK_LEFT:
        // Without Shift, an existing selection collapses to its start or end instead of moving. A
        // "\r\n" pair is stepped over as one position.
        if (!shift && e.caret != e.anchor)
            Move(h, e, std::min(e.caret, e.anchor), false);
        else if (e.caret > 0)
            Move(h, e, e.caret - ((e.caret >= 2 && e.text.compare(e.caret - 2, 2, "\r\n") == 0) ? 2 : 1), shift);
        break;
    case VK_RIGHT:
        if (!shift && e.caret != e.anchor)
            Move(h, e, std::max(e.caret, e.anchor), false);
        else if (e.caret < e.text.size())
            Move(h, e, e.caret + (e.text.compare(e.caret, 2, "\r\n") == 0 ? 2 : 1), shift);
        break;
    case VK_HOME:
        Move(h, e, ctrl ? 0 : Home(e, multi), shift);
        break;
    case VK_END:
        Move(h, e, ctrl ? e.text.size() : End(e, multi), shift);
        break;
    case VK_UP:
        lineMove(-1);
        break;
    case VK_DOWN:
        lineMove(1);
        break;
    case VK_DELETE:
        if (ro)
            break;
        if (shift) {
            SendMessage(h, WM_CUT, 0, 0);
            break;
        }
        // With no selection, Delete first selects the next character, or the whole "\r\n" pair,
        // and then removes it.
        if (e.caret == e.anchor && e.caret < e.text.size())
            e.anchor = e.caret + (e.text.compare(e.caret, 2, "\r\n") == 0 ? 2 : 1);
        DeleteSel(h, e);
        break;
    // Clipboard shortcuts go through WM_COPY, WM_CUT and WM_PASTE, so those handlers' read-only
    // and password checks apply.
    case VK_INSERT:
        if (ctrl)
            SendMessage(h, WM_COPY, 0, 0);
        else if (shift)
            SendMessage(h, WM_PASTE, 0, 0);
        break;
    default:
        if (ctrl && vk == 'C')
            SendMessage(h, WM_COPY, 0, 0);
        else if (ctrl && vk == 'X')
            SendMessage(h, WM_CUT, 0, 0);
        else if (ctrl && vk == 'V')
            SendMessage(h, WM_PASTE, 0, 0);
        else if (ctrl && vk == 'A')
            SendMessage(h, EM_SETSEL, 0, -1);
        break;
    }
}

void Char(HWND h, Edit& e, unsigned char c)
{
    if (Style(h) & ES_READONLY)
        return;
    if (c == '\b') {
        // Backspace removes a "\r\n" pair together, just as Delete does.
        if (e.caret == e.anchor && e.caret > 0)
            e.anchor = e.caret - ((e.caret >= 2 && e.text.compare(e.caret - 2, 2, "\r\n") == 0) ? 2 : 1);
        DeleteSel(h, e);
        return;
    }
    // Enter inserts "\r\n" in multi-line edits and is ignored in single-line ones.
    if (c == '\r' || c == '\n') {
        if (Multi(h))
            Replace(h, e, "\r\n", true);
        return;
    }
    if (c == '\t' && Multi(h)) {
        Replace(h, e, "\t", true);
        return;
    }
    if (c < 0x20 || c == 0x7F)
        return; // control characters (the Ctrl shortcuts arrive as keys)
    // ES_NUMBER rejects any non-digit with a beep.
    if ((Style(h) & ES_NUMBER) && !std::isdigit(c)) {
        MessageBeep(0);
        return;
    }
    Replace(h, e, std::string(1, char(c)), true);
}

void Paint(HWND h, Edit& e)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    DWORD style = Style(h);
    bool disabled = !IsWindowEnabled(h);
    // Read-only or disabled edits ask the parent for static colours instead of edit colours.
    HBRUSH brush = ControlColors(h, dc, (style & ES_READONLY) || disabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    RECT c;
    GetClientRect(h, &c);
    FillRect(dc, &c, brush);
    HGDIOBJ old = SelectObject(dc, FontOf(e.font));
    if (disabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    // The normal text colour is kept so it can be restored after each highlighted run.
    COLORREF textColor = GetTextColor(dc);
    int lh = LineHeight(dc);
    size_t a = std::min(e.caret, e.anchor), b = std::max(e.caret, e.anchor);
    // Without focus the selection is hidden, unless ES_NOHIDESEL is set.
    bool showSel = a != b && (e.focused || (style & ES_NOHIDESEL));
    RECT inner{kMargin, kMargin, c.right - kMargin, c.bottom - kMargin};
    // Draws the bytes from start to end of the shown text. It then fills the selected part with
    // the highlight colour and redraws it in the highlight text colour, clipped to that fill.
    auto drawLine = [&](const std::string& s, size_t start, size_t end, int y) {
        int x0 = kMargin - e.scrollX;
        std::string shown = Shown(h, s);
        ExtTextOut(dc, x0, y, ETO_CLIPPED, &inner, shown.data() + start, UINT(end - start), nullptr);
        size_t sa = std::max(a, start), sb = std::min(b, end);
        if (showSel && sa < sb) {
            RECT sel{x0 + TextWidth(dc, shown, start, sa - start), y, x0 + TextWidth(dc, shown, start, sb - start),
                     y + lh};
            IntersectRect(&sel, &sel, &inner);
            Fill(dc, sel, COLOR_HIGHLIGHT);
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            ExtTextOut(dc, x0 + TextWidth(dc, shown, start, sa - start), y, ETO_CLIPPED, &sel, shown.data() + sa,
                       UINT(sb - sa), nullptr);
            SetTextColor(dc, textColor);
        }
    };
    if (Multi(h)) {
        auto starts = LineStarts(e.text);
        for (int line = e.firstLine; line < int(starts.size()); ++line) {
            int y = kMargin + (line - e.firstLine) * lh;
            // Lines below the client area are not drawn.
            if (y >= c.bottom)
                break;
            size_t s0 = starts[size_t(line)];
            drawLine(e.text, s0, LineEnd(e.text, s0), y);
        }
    } else {
        drawLine(e.text, 0, e.text.size(), kMargin);
    }
    // The caret is a one-pixel bar drawn only while focused with no selection.
    if (e.focused && a == b) {
        POINT p = PosOf(h, e, dc, e.caret);
        RECT caret{p.x, p.y, p.x + 1, p.y + lh};
        FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    SelectObject(dc, old);
    EndPaint(h, &ps);
}

} // namespace

LRESULT EditProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    // State is created on WM_NCCREATE. Messages that arrive without state go to DefWindowProc.
    Edit* e = StateOf<Edit>(h);
    if (m == WM_NCCREATE) {
        e = new Edit;
        SetState(h, e);
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        // A window name below 0x10000 is not read as a pointer.
        if (cs && cs->lpszName && reinterpret_cast<uintptr_t>(cs->lpszName) >= 0x10000)
            e->text = cs->lpszName;
        return DefWindowProc(h, m, wp, lp);
    }
    if (!e)
        return DefWindowProc(h, m, wp, lp);
    switch (m) {
    case WM_NCDESTROY:
        return FreeState(h, e, m, wp, lp);
    case WM_PAINT:
        Paint(h, *e);
        return 0;
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills with the colour the parent chose
    case WM_SETFONT:
        e->font = reinterpret_cast<HFONT>(wp);
        // The low word of lParam asks for a redraw.
        if (LOWORD(lp))
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(e->font);
    case WM_SETTEXT: {
        // New text is cut to its first line in single-line edits and to the limit, without
        // EN_MAXTEXT. Caret, scroll and the modified flag are reset.
        std::string s = lp ? reinterpret_cast<LPCSTR>(lp) : "";
        if (!Multi(h)) {
            size_t nl = s.find_first_of("\r\n");
            if (nl != std::string::npos)
                s.resize(nl);
        }
        if (s.size() > e->limit)
            s.resize(e->limit);
        e->text = s;
        e->caret = e->anchor = 0;
        e->scrollX = 0;
        e->firstLine = 0;
        e->modified = false;
        DefWindowProc(h, m, wp, lp); // keeps the window manager's copy for GetWindowText callers
        // Single-line edits report text set from code as a change too; multi-line ones do not.
        Changed(h, *e, !Multi(h));
        return TRUE;
    }
    case WM_GETTEXT: {
        if (wp == 0 || !lp)
            return 0;
        // wParam is the buffer size including the NUL. At most wParam-1 bytes are copied, and the
        // return value is the count without the NUL.
        size_t n = std::min(size_t(wp) - 1, e->text.size());
        std::memcpy(reinterpret_cast<char*>(lp), e->text.data(), n);
        reinterpret_cast<char*>(lp)[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(e->text.size());
    case WM_GETDLGCODE: {
        LRESULT code = DefWindowProc(h, m, wp, lp);
        // ES_WANTRETURN makes a multi-line edit claim all keys, so IsDialogMessage passes Enter,
        // Escape, Tab and arrows to it.
        if (Multi(h) && (GetWindowLong(h, GWL_STYLE) & ES_WANTRETURN))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETFOCUS:
        e->focused = true;
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e->focused = false;
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SIZE:
        ScrollToCaret(h, *e);
        return 0;
    case WM_KEYDOWN:
        KeyDown(h, *e, wp);
        return 0;
    case WM_CHAR:
        Char(h, *e, static_cast<unsigned char>(wp));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // A click focuses the edit before hit-testing.
        if (GetFocus() != h)
            SetFocus(h);
        DC d(h, e->font);
        size_t at = CharAt(h, *e, d.dc, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        if (m == WM_LBUTTONDBLCLK) {
            // A double-click selects the run of non-space bytes around the click, with the anchor
            // at its start and the caret at its end.
            auto word = [&](size_t i) {
                return i < e->text.size() && !std::isspace(static_cast<unsigned char>(e->text[i]));
            };
            size_t a = at, b = at;
            while (a > 0 && word(a - 1))
                --a;
            while (word(b))
                ++b;
            e->anchor = a;
            Move(h, *e, b, true);
            return 0;
        }
        Move(h, *e, at, (wp & MK_SHIFT) != 0);
        // The capture keeps mouse moves coming during a drag. Each move extends the selection from
        // the anchor, and losing the capture ends the drag.
        e->tracking = true;
        SetCapture(h);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e->tracking && GetCapture() == h) {
            DC d(h, e->font);
            Move(h, *e, CharAt(h, *e, d.dc, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}), true);
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (e->tracking) {
            e->tracking = false;
            if (GetCapture() == h)
                ReleaseCapture();
        }
        return 0;
    case EM_GETSEL: {
        DWORD a = DWORD(std::min(e->caret, e->anchor)), b = DWORD(std::max(e->caret, e->anchor));
        if (wp)
            *reinterpret_cast<DWORD*>(wp) = a;
        if (lp)
            *reinterpret_cast<DWORD*>(lp) = b;
        // The return value packs both ends into 16-bit words, each clamped at 0xFFFF. The full
        // values come back through the pointers.
        return LRESULT(MAKELONG(WORD(std::min<DWORD>(a, 0xFFFF)), WORD(std::min<DWORD>(b, 0xFFFF))));
    }
    case EM_SETSEL: {
        long a = long(intptr_t(wp)), b = long(lp);
        size_t n = e->text.size();
        // A negative start drops the selection and leaves the caret where it is. A negative end
        // means the end of the text. The anchor goes to start and the caret to end, so
        // EM_SETSEL(5, 2) puts the caret at 2.
        if (a < 0) { // remove the selection, caret stays
            e->anchor = e->caret;
        } else {
            size_t sa = std::min<size_t>(size_t(a), n), sb = b < 0 ? n : std::min<size_t>(size_t(b), n);
            e->anchor = sa;
            e->caret = sb;
        }
        ScrollToCaret(h, *e);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case EM_REPLACESEL:
        Replace(h, *e, lp ? reinterpret_cast<LPCSTR>(lp) : "", true);
        return 0;
    case EM_SCROLLCARET:
        ScrollToCaret(h, *e);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case EM_LIMITTEXT:
        // Zero restores the default limit. Text already longer than a new limit is not trimmed.
        e->limit = wp ? size_t(wp) : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT:
        return LRESULT(e->limit);
    case EM_GETMODIFY:
        return e->modified;
    case EM_SETMODIFY:
        e->modified = wp != 0;
        return 0;
    case EM_SETREADONLY: {
        LONG style = GetWindowLong(h, GWL_STYLE);
        SetWindowLong(h, GWL_STYLE, wp ? LONG(style | ES_READONLY) : LONG(style & ~LONG(ES_READONLY)));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case EM_GETLINECOUNT:
        return Multi(h) ? LRESULT(LineStarts(e->text).size()) : 1;
    case EM_GETFIRSTVISIBLELINE:
        return Multi(h) ? e->firstLine : 0;
    case EM_LINEINDEX: {
        if (!Multi(h))
            return 0;
        auto starts = LineStarts(e->text);
        long line = long(intptr_t(wp));
        // A negative line means the caret's line. A line past the last returns -1.
        if (line < 0)
            line = LineOf(starts, e->caret);
        return line < long(starts.size()) ? LRESULT(starts[size_t(line)]) : -1;
    }
    case EM_LINEFROMCHAR: {
        if (!Multi(h))
            return 0;
        long pos = long(intptr_t(wp));
        return LineOf(LineStarts(e->text), pos < 0 ? e->caret : std::min(size_t(pos), e->text.size()));
    }
    case EM_LINELENGTH: {
        long pos = long(intptr_t(wp));
        // A single-line edit reports its whole length, whatever wParam is.
        if (!Multi(h))
            return LRESULT(e->text.size());
        auto starts = LineStarts(e->text);
        size_t at = pos < 0 ? e->caret : std::min(size_t(pos), e->text.size());
        size_t s0 = starts[size_t(LineOf(starts, at))];
        return LRESULT(LineEnd(e->text, s0) - s0);
    }
    case EM_GETLINE: {
        // lParam: a buffer whose first WORD holds its size; the line is copied without a NUL.
        if (!lp)
            return 0;
        auto starts = LineStarts(e->text);
        size_t line = Multi(h) ? size_t(wp) : 0;
        if (line >= starts.size())
            return 0;
        WORD cap;
        std::memcpy(&cap, reinterpret_cast<void*>(lp), sizeof cap);
        size_t s0 = starts[line], len = std::min<size_t>(LineEnd(e->text, s0) - s0, cap);
        std::memcpy(reinterpret_cast<char*>(lp), e->text.data() + s0, len);
        return LRESULT(len);
    }
    case WM_COPY:
        Copy(h, *e);
        return 0;
    case WM_CUT:
        // Cut does nothing for read-only or password edits. WM_CLEAR, by contrast, deletes without
        // copying, unless the edit is read-only.
        if (!(Style(h) & ES_READONLY) && !(Style(h) & ES_PASSWORD)) {
            Copy(h, *e);
            DeleteSel(h, *e);
        }
        return 0;
    case WM_PASTE:
        Paste(h, *e);
        return 0;
    case WM_CLEAR:
        DeleteSel(h, *e);
        return 0;
    default:
        return DefWindowProc(h, m, wp, lp);
    }
}

} // namespace user::ctl
