// Buttons: push and default push buttons, check boxes, radio buttons, group boxes, owner-drawn.
#include "control_helpers.h"

#include <algorithm>
#include <cstring>

namespace user::ctl {
namespace {

// Per-window state, made at WM_NCCREATE and released at WM_NCDESTROY. `check` holds the last
// BM_SETCHECK value or the auto toggle; `pushed` is only the drawn down look, driven by mouse
// tracking, the space key and BM_SETSTATE; `tracking` lasts from a button-down until the release
// or the loss of capture; `spaceDown` records that the space press began here, so that a key-up
// clicks only after a matching key-down.
struct Button {
    int check = 0;
    bool pushed = false;
    bool focused = false;
    bool tracking = false;
    bool spaceDown = false;
    HFONT font = nullptr;
};

// The low four style bits choose the kind, so any other style bits never change how the button
// behaves.
DWORD Type(HWND h) { return DWORD(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK; }
bool IsPush(DWORD t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON; }
bool IsCheck(DWORD t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX; }
bool IsRadio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// The caption is read up to 511 characters with every '&' removed, so "&Save" shows as "Save"; a
// negative length from GetWindowText is treated as empty.
std::string Text(HWND h)
{
    char buf[512];
    int n = GetWindowText(h, buf, sizeof buf);
    std::string s(buf, size_t(std::max(0, n)));
    s.erase(std::remove(s.begin(), s.end(), '&'), s.end()); // no mnemonic underlines in this look
    return s;
}

// Owner-drawn buttons hand the whole paint to the parent through WM_DRAWITEM, using the DC from
// BeginPaint and the current pushed, focus and enabled state. The other kinds are drawn here: push
// buttons over the face colour, group boxes as a frame with a caption, and the rest as a box with
// a label beside it.
void PaintButton(HWND h, Button& b)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT c;
    GetClientRect(h, &c);
    DWORD t = Type(h);
    bool enabled = IsWindowEnabled(h);
    if (t == BS_OWNERDRAW) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = UINT(GetDlgCtrlID(h));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (b.pushed ? ODS_SELECTED : 0) | (b.focused ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        dis.hwndItem = h;
        dis.hDC = dc;
        dis.rcItem = c;
        SendMessage(GetParent(h), WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
        EndPaint(h, &ps);
        return;
    }
    // Push buttons ask their parent for colours as buttons and every other kind asks as a static;
    // the returned brush fills the background of the non-push kinds.
    HBRUSH brush = ControlColors(h, dc, IsPush(t) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
    HGDIOBJ old = SelectObject(dc, FontOf(b.font));
    SetBkMode(dc, TRANSPARENT);
    if (!enabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    std::string text = Text(h);
    if (IsPush(t)) {
        Fill(dc, c, COLOR_BTNFACE);
        RECT f = c;
        // The default push button gets an extra one-pixel frame, and the edge and the text move in
        // by that pixel.
        if (t == BS_DEFPUSHBUTTON) {
            FrameRect(dc, &f, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&f, -1, -1);
        }
        if (b.pushed) {
            FrameRect(dc, &f, GetSysColorBrush(COLOR_BTNSHADOW));
        } else {
            Edge3D(dc, f, false);
        }
        RECT tr = f;
        // The caption shifts one pixel right and down while pushed, so the button looks pressed
        // in.
        if (b.pushed)
            OffsetRect(&tr, 1, 1);
        DrawTextAligned(dc, text, tr, Align::Centre);
        if (b.focused) {
            RECT fr = f;
            InflateRect(&fr, -3, -3);
            DrawFocusRect(dc, &fr);
        }
    } else if (t == BS_GROUPBOX) {
        FillRect(dc, &c, brush);
        int lh = LineHeight(dc);
        // The frame starts half a line down, so its top edge runs through the middle of the
        // caption. With a line height of 16 and a text width of 40, the frame top is at c.top + 8,
        // the label strip spans c.left + 8 to c.left + 52, and the text starts at c.left + 10. The
        // strip is refilled with the background so the frame line does not show behind the text.
        RECT frame{c.left, c.top + lh / 2, c.right, c.bottom};
        Edge3D(dc, frame, true);
        int w = TextWidth(dc, text);
        RECT label{c.left + 8, c.top, c.left + 12 + w, c.top + lh};
        FillRect(dc, &label, brush);
        ExtTextOut(dc, label.left + 2, label.top, 0, nullptr, text.c_str(), UINT(text.size()), nullptr);
    } else {
        FillRect(dc, &c, brush);
        // The 13-pixel box is centred vertically: in a client area 20 high its top is at 3 and its
        // bottom at 16.
        int box = 13;
        int top = (c.bottom - box) / 2;
        RECT r{c.left, top, c.left + box, top + box};
        // The box is drawn in the face colour while pressed or disabled, and in the window colour
        // otherwise.
        Fill(dc, r, b.pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
        Edge3D(dc, r, true);
        if (b.check) {
            HBRUSH mark = GetSysColorBrush(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
            if (IsRadio(t)) {
                // The radio mark is a square inset 4 pixels from each side of the box, which makes
                // it 5 x 5.
                RECT dot{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
                FillRect(dc, &dot, mark);
            } else {
                // A check mark of three short strokes.
                for (int i = 0; i < 7; ++i) {
                    // Seven columns, each 1 x 3 pixels, run from x = left + 3 to left + 9. For i =
                    // 0..2 the top goes down (top + 5, 6, 7); for i = 3..6 it goes back up (top +
                    // 8, 7, 6, 5). This makes the short stroke down and the long stroke up.
                    int x = r.left + 3 + i, y = i < 3 ? r.top + 5 + i : r.top + 9 - (i - 2);
                    RECT px{x, y, x + 1, y + 3};
                    FillRect(dc, &px, mark);
                }
            }
        }
        RECT tr{r.right + 4, c.top, c.right, c.bottom};
        DrawTextAligned(dc, text, tr, Align::Left);
        if (b.focused) {
            // The focus rectangle wraps only the text, one line high and centred like the label,
            // with one pixel to spare on each side.
            RECT fr{tr.left - 1, (c.bottom - LineHeight(dc)) / 2 - 1, tr.left + TextWidth(dc, text) + 1,
                    (c.bottom + LineHeight(dc)) / 2 + 1};
            DrawFocusRect(dc, &fr);
        }
    }
    SelectObject(dc, old);
    EndPaint(h, &ps);
}

// The button repaints only when the look actually changes, so a stream of mouse moves inside the
// button costs nothing.
void SetPushed(HWND h, Button& b, bool pushed)
{
    if (b.pushed != pushed) {
        b.pushed = pushed;
        InvalidateRect(h, nullptr, TRUE);
    }
}

// The click: auto kinds change their check first, then the parent hears BN_CLICKED.
void Click(HWND h, Button& b)
{
    // Non-auto kinds leave `check` alone; the parent sets it with BM_SETCHECK when it answers
    // BN_CLICKED.
    DWORD t = Type(h);
    if (t == BS_AUTOCHECKBOX) {
        b.check = !b.check;
        InvalidateRect(h, nullptr, TRUE);
    } else if (t == BS_AUTORADIOBUTTON) {
        // The walk starts after this button and follows the group round until it comes back to `h`
        // or finds none. Only members that answer DLGC_RADIOBUTTON are unchecked, so other
        // controls in the group are left as they are.
        HWND parent = GetParent(h);
        // Uncheck the other automatic radio buttons of the group.
        for (HWND o = GetNextDlgGroupItem(parent, h, FALSE); o && o != h; o = GetNextDlgGroupItem(parent, o, FALSE))
            if ((SendMessage(o, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
                SendMessage(o, BM_SETCHECK, BST_UNCHECKED, 0);
        b.check = 1;
        InvalidateRect(h, nullptr, TRUE);
    }
    // The parent is told after the check has changed, so a BM_GETCHECK in its handler already sees
    // the new value.
    Notify(h, BN_CLICKED);
}

} // namespace

// The state is attached at WM_NCCREATE. Any message that arrives before then, when `b` is null,
// goes straight to DefWindowProc.
LRESULT ButtonProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Button* b = StateOf<Button>(h);
    if (m == WM_NCCREATE) {
        SetState(h, new Button);
        return DefWindowProc(h, m, wp, lp);
    }
    if (!b)
        return DefWindowProc(h, m, wp, lp);
    // When PlainControlMessage handles a message it returns true, and its result `r` is returned
    // without reaching the switch below.
    if (LRESULT r = 0; PlainControlMessage(h, *b, m, wp, lp, r))
        return r;
    DWORD t = Type(h);
    switch (m) {
    case WM_NCDESTROY:
        return FreeState(h, b, m, wp, lp);
    case WM_PAINT:
        PaintButton(h, *b);
        return 0;
    // A group box reports only DLGC_STATIC. Owner-drawn buttons count as non-default push buttons,
    // so the dialog manager can swap the default among push buttons.
    case WM_GETDLGCODE:
        if (t == BS_GROUPBOX)
            return DLGC_STATIC;
        if (t == BS_DEFPUSHBUTTON)
            return DefWindowProc(h, m, wp, lp) | DLGC_DEFPUSHBUTTON;
        if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW)
            return DefWindowProc(h, m, wp, lp) | DLGC_UNDEFPUSHBUTTON;
        if (IsRadio(t))
            return DefWindowProc(h, m, wp, lp) | DLGC_RADIOBUTTON;
        return DefWindowProc(h, m, wp, lp);
    case WM_NCHITTEST:
        // HTTRANSPARENT on a group box lets mouse input fall through to the windows under it, such
        // as the controls it frames.
        return t == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_SETFOCUS:
        b->focused = true;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_KILLFOCUS:
        b->focused = false;
        b->spaceDown = false;
        // Losing focus cancels a space press that is still held, so the later key-up lands on
        // another window and does not click this one.
        SetPushed(h, *b, false);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (t == BS_GROUPBOX)
            return 0;
        // SetFocus can run the parent's focus handlers, and those may destroy this button; `b`
        // must not be used if the window is gone.
        if (GetFocus() != h)
            SetFocus(h);
        if (!IsWindow(h))
            return 0;
        b->tracking = true;
        SetCapture(h);
        SetPushed(h, *b, true);
        return 0;
    case WM_MOUSEMOVE:
        if (b->tracking) {
            RECT c;
            GetClientRect(h, &c);
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            // While tracking, the pressed look follows the pointer: it goes up when the pointer
            // leaves the client area and comes back down when it returns.
            SetPushed(h, *b, PtInRect(&c, p) != 0);
        }
        return 0;
    case WM_LBUTTONUP:
        if (b->tracking) {
            b->tracking = false;
            RECT c;
            GetClientRect(h, &c);
            // The hit is decided before anything else changes. `tracking` is cleared before
            // ReleaseCapture, so the WM_CAPTURECHANGED that the release sends does nothing. A
            // click happens only on a release inside the button.
            bool inside = PtInRect(&c, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}) != 0;
            SetPushed(h, *b, false);
            if (GetCapture() == h)
                ReleaseCapture();
            if (inside && IsWindow(h))
                Click(h, *b);
        }
        return 0;
    // If another window takes the capture, tracking ends with the button raised and no click.
    case WM_CAPTURECHANGED:
        if (b->tracking) {
            b->tracking = false;
            SetPushed(h, *b, false);
        }
        return 0;
    case WM_KEYDOWN:
        // Auto-repeat key-downs only set the pushed look again; the click waits for the key-up.
        if (wp == WPARAM(VK_SPACE) && t != BS_GROUPBOX) {
            b->spaceDown = true;
            SetPushed(h, *b, true);
        }
        return 0;
    case WM_KEYUP:
        if (wp == WPARAM(VK_SPACE) && b->spaceDown) {
            b->spaceDown = false;
            SetPushed(h, *b, false);
            Click(h, *b);
        }
        return 0;
    case BM_GETCHECK:
        return b->check;
    case BM_SETCHECK:
        // Push buttons and group boxes ignore BM_SETCHECK. For check and radio kinds any nonzero
        // value is drawn as checked.
        if (IsCheck(t) || IsRadio(t)) {
            b->check = int(wp);
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case BM_GETSTATE:
        // The check value is combined with BST_PUSHED (4) and BST_FOCUS (8): a checked, focused
        // button that is not pressed answers 9.
        return b->check | (b->pushed ? BST_PUSHED : 0) | (b->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(h, *b, wp != 0);
        return 0;
    case BM_SETSTYLE: {
        LONG style = GetWindowLong(h, GWL_STYLE);
        // Only the kind bits are replaced, and a nonzero low word of lParam asks for a repaint.
        SetWindowLong(h, GWL_STYLE, LONG((DWORD(style) & ~BS_TYPEMASK) | (DWORD(wp) & BS_TYPEMASK)));
        if (LOWORD(lp))
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        // A disabled button ignores BM_CLICK. The click itself shows no pressed look.
        if (IsWindowEnabled(h))
            Click(h, *b);
        return 0;
    default:
        return DefWindowProc(h, m, wp, lp);
    }
}

} // namespace user::ctl
