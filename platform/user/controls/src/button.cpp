// Buttons (push, default push, check boxes, radio buttons, group boxes, owner-drawn), static text
// and pictures, and the status bar.
#include "control_helpers.h"

#include <algorithm>
#include <cstring>

namespace user::ctl {
namespace {

struct Button {
    int check = 0;
    bool pushed = false;
    bool focused = false;
    bool tracking = false;
    bool spaceDown = false;
    HFONT font = nullptr;
};

DWORD Type(HWND h) { return DWORD(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK; }
bool IsPush(DWORD t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON; }
bool IsCheck(DWORD t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX; }
bool IsRadio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

std::string Text(HWND h)
{
    char buf[512];
    int n = GetWindowText(h, buf, sizeof buf);
    std::string s(buf, size_t(std::max(0, n)));
    s.erase(std::remove(s.begin(), s.end(), '&'), s.end()); // no mnemonic underlines in this look
    return s;
}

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
    HBRUSH brush = ControlColors(h, dc, IsPush(t) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
    HGDIOBJ old = SelectObject(dc, FontOf(b.font));
    SetBkMode(dc, TRANSPARENT);
    if (!enabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    std::string text = Text(h);
    if (IsPush(t)) {
        Fill(dc, c, COLOR_BTNFACE);
        RECT f = c;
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
        RECT frame{c.left, c.top + lh / 2, c.right, c.bottom};
        Edge3D(dc, frame, true);
        int w = TextWidth(dc, text);
        RECT label{c.left + 8, c.top, c.left + 12 + w, c.top + lh};
        FillRect(dc, &label, brush);
        ExtTextOut(dc, label.left + 2, label.top, 0, nullptr, text.c_str(), UINT(text.size()), nullptr);
    } else {
        FillRect(dc, &c, brush);
        int box = 13;
        int top = (c.bottom - box) / 2;
        RECT r{c.left, top, c.left + box, top + box};
        Fill(dc, r, b.pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
        Edge3D(dc, r, true);
        if (b.check) {
            HBRUSH mark = GetSysColorBrush(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
            if (IsRadio(t)) {
                RECT dot{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
                FillRect(dc, &dot, mark);
            } else {
                // A check mark of three short strokes.
                for (int i = 0; i < 7; ++i) {
                    int x = r.left + 3 + i, y = i < 3 ? r.top + 5 + i : r.top + 9 - (i - 2);
                    RECT px{x, y, x + 1, y + 3};
                    FillRect(dc, &px, mark);
                }
            }
        }
        RECT tr{r.right + 4, c.top, c.right, c.bottom};
        DrawTextAligned(dc, text, tr, Align::Left);
        if (b.focused) {
            RECT fr{tr.left - 1, (c.bottom - LineHeight(dc)) / 2 - 1, tr.left + TextWidth(dc, text) + 1,
                    (c.bottom + LineHeight(dc)) / 2 + 1};
            DrawFocusRect(dc, &fr);
        }
    }
    SelectObject(dc, old);
    EndPaint(h, &ps);
}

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
    DWORD t = Type(h);
    if (t == BS_AUTOCHECKBOX) {
        b.check = !b.check;
        InvalidateRect(h, nullptr, TRUE);
    } else if (t == BS_AUTORADIOBUTTON) {
        HWND parent = GetParent(h);
        // Uncheck the other automatic radio buttons of the group.
        for (HWND o = GetNextDlgGroupItem(parent, h, FALSE); o && o != h; o = GetNextDlgGroupItem(parent, o, FALSE))
            if ((SendMessage(o, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
                SendMessage(o, BM_SETCHECK, BST_UNCHECKED, 0);
        b.check = 1;
        InvalidateRect(h, nullptr, TRUE);
    }
    Notify(h, BN_CLICKED);
}

struct Static {
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
};

void PaintStatic(HWND h, Static& s)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT c;
    GetClientRect(h, &c);
    DWORD style = DWORD(GetWindowLong(h, GWL_STYLE));
    DWORD t = style & SS_TYPEMASK;
    switch (t) {
    case SS_BLACKRECT: Fill(dc, c, COLOR_WINDOWFRAME); break;
    case SS_GRAYRECT: Fill(dc, c, COLOR_BTNSHADOW); break;
    case SS_WHITERECT: Fill(dc, c, COLOR_BTNHIGHLIGHT); break;
    case SS_BLACKFRAME: FrameRect(dc, &c, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_ETCHEDFRAME: {
        RECT r = c;
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        InflateRect(&r, -1, -1);
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        break;
    }
    case SS_BITMAP: {
        HBRUSH brush = ControlColors(h, dc, WM_CTLCOLORSTATIC);
        FillRect(dc, &c, brush);
        BITMAP bm{};
        if (s.bitmap && GetObject(s.bitmap, sizeof bm, &bm)) {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, s.bitmap);
            BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        break;
    }
    default: {
        HBRUSH brush = ControlColors(h, dc, WM_CTLCOLORSTATIC);
        FillRect(dc, &c, brush);
        HGDIOBJ old = SelectObject(dc, FontOf(s.font));
        SetBkMode(dc, TRANSPARENT);
        if (!IsWindowEnabled(h))
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        char buf[1024];
        int n = GetWindowText(h, buf, sizeof buf);
        std::string text(buf, size_t(std::max(0, n)));
        text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
        int lh = LineHeight(dc), y = 0;
        size_t start = 0;
        while (start <= text.size()) {
            size_t nl = text.find('\n', start);
            std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            int w = TextWidth(dc, line);
            int x = t == SS_CENTER ? (c.right - w) / 2 : t == SS_RIGHT ? c.right - w : 0;
            ExtTextOut(dc, x, y, ETO_CLIPPED, &c, line.c_str(), UINT(line.size()), nullptr);
            y += lh;
            if (nl == std::string::npos)
                break;
            start = nl + 1;
        }
        SelectObject(dc, old);
        break;
    }
    }
    if (style & SS_SUNKEN) {
        FrameRect(dc, &c, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    EndPaint(h, &ps);
}

struct Status {
    std::vector<int> parts{-1};
    std::vector<std::string> texts{std::string()};
    HFONT font = nullptr;
};

} // namespace

LRESULT ButtonProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Button* b = StateOf<Button>(h);
    if (m == WM_NCCREATE) {
        SetState(h, new Button);
        return DefWindowProc(h, m, wp, lp);
    }
    if (!b)
        return DefWindowProc(h, m, wp, lp);
    if (LRESULT r = 0; PlainControlMessage(h, *b, m, wp, lp, r))
        return r;
    DWORD t = Type(h);
    switch (m) {
    case WM_NCDESTROY:
        return FreeState(h, b, m, wp, lp);
    case WM_PAINT:
        PaintButton(h, *b);
        return 0;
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
        return t == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_SETFOCUS:
        b->focused = true;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_KILLFOCUS:
        b->focused = false;
        b->spaceDown = false;
        SetPushed(h, *b, false);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (t == BS_GROUPBOX)
            return 0;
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
            SetPushed(h, *b, PtInRect(&c, p) != 0);
        }
        return 0;
    case WM_LBUTTONUP:
        if (b->tracking) {
            b->tracking = false;
            RECT c;
            GetClientRect(h, &c);
            bool inside = PtInRect(&c, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}) != 0;
            SetPushed(h, *b, false);
            if (GetCapture() == h)
                ReleaseCapture();
            if (inside && IsWindow(h))
                Click(h, *b);
        }
        return 0;
    case WM_CAPTURECHANGED:
        if (b->tracking) {
            b->tracking = false;
            SetPushed(h, *b, false);
        }
        return 0;
    case WM_KEYDOWN:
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
        if (IsCheck(t) || IsRadio(t)) {
            b->check = int(wp);
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case BM_GETSTATE:
        return b->check | (b->pushed ? BST_PUSHED : 0) | (b->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(h, *b, wp != 0);
        return 0;
    case BM_SETSTYLE: {
        LONG style = GetWindowLong(h, GWL_STYLE);
        SetWindowLong(h, GWL_STYLE, LONG((DWORD(style) & ~BS_TYPEMASK) | (DWORD(wp) & BS_TYPEMASK)));
        if (LOWORD(lp))
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(h))
            Click(h, *b);
        return 0;
    default:
        return DefWindowProc(h, m, wp, lp);
    }
}

LRESULT StaticProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Static* s = StateOf<Static>(h);
    if (m == WM_NCCREATE) {
        SetState(h, new Static);
        return DefWindowProc(h, m, wp, lp);
    }
    if (!s)
        return DefWindowProc(h, m, wp, lp);
    if (LRESULT r = 0; PlainControlMessage(h, *s, m, wp, lp, r))
        return r;
    switch (m) {
    case WM_NCDESTROY:
        return FreeState(h, s, m, wp, lp);
    case WM_PAINT:
        PaintStatic(h, *s);
        return 0;
    case WM_NCHITTEST:
        return (GetWindowLong(h, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
        if (GetWindowLong(h, GWL_STYLE) & SS_NOTIFY)
            Notify(h, STN_CLICKED);
        return 0;
    case STM_SETIMAGE: {
        if (wp != IMAGE_BITMAP)
            return 0;
        HBITMAP old = s->bitmap;
        s->bitmap = reinterpret_cast<HBITMAP>(lp);
        InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
        return wp == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(s->bitmap) : 0;
    default:
        return DefWindowProc(h, m, wp, lp);
    }
}

LRESULT StatusProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Status* s = StateOf<Status>(h);
    if (m == WM_NCCREATE) {
        s = new Status;
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        if (cs && cs->lpszName && reinterpret_cast<uintptr_t>(cs->lpszName) >= 0x10000)
            s->texts[0] = cs->lpszName;
        SetState(h, s);
        return DefWindowProc(h, m, wp, lp);
    }
    if (!s)
        return DefWindowProc(h, m, wp, lp);
    switch (m) {
    case WM_NCDESTROY:
        return FreeState(h, s, m, wp, lp);
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wp);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE: {
        // The bar keeps to the bottom of its parent, full width.
        HWND parent = GetParent(h);
        RECT pc, r;
        GetClientRect(parent, &pc);
        GetWindowRect(h, &r);
        int height = r.bottom - r.top;
        POINT at{r.left, r.top};
        ScreenToClient(parent, &at);
        if (at.x != 0 || at.y != pc.bottom - height || r.right - r.left != pc.right)
            MoveWindow(h, 0, pc.bottom - height, pc.right, height, TRUE);
        return 0;
    }
    case SB_SETPARTS: {
        int n = std::clamp(int(wp), 1, 256);
        if (!lp)
            return FALSE;
        const int* edges = reinterpret_cast<const int*>(lp);
        s->parts.assign(edges, edges + n);
        s->texts.resize(size_t(n));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETPARTS: {
        int n = int(s->parts.size());
        if (lp)
            for (int i = 0; i < std::min(n, int(wp)); ++i)
                reinterpret_cast<int*>(lp)[i] = s->parts[size_t(i)];
        return n;
    }
    case SB_SETTEXT: {
        size_t part = wp & 0xFF;
        if (part >= s->texts.size())
            return FALSE;
        s->texts[part] = lp ? reinterpret_cast<const char*>(lp) : "";
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETTEXT: {
        size_t part = wp & 0xFF;
        if (part >= s->texts.size())
            return 0;
        if (lp)
            std::memcpy(reinterpret_cast<char*>(lp), s->texts[part].c_str(), s->texts[part].size() + 1);
        return LRESULT(s->texts[part].size());
    }
    case SB_GETTEXTLENGTH: {
        size_t part = wp & 0xFF;
        return part < s->texts.size() ? LRESULT(s->texts[part].size()) : 0;
    }
    case WM_SETTEXT:
        DefWindowProc(h, m, wp, lp);
        s->texts[0] = lp ? reinterpret_cast<const char*>(lp) : "";
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT c;
        GetClientRect(h, &c);
        Fill(dc, c, COLOR_BTNFACE);
        HGDIOBJ old = SelectObject(dc, FontOf(s->font));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        int left = 0;
        for (size_t i = 0; i < s->parts.size(); ++i) {
            int right = s->parts[i] < 0 ? int(c.right) : std::min<int>(s->parts[i], c.right);
            RECT pane{left, 2, right - 2, c.bottom};
            if (pane.right > pane.left) {
                FrameRect(dc, &pane, GetSysColorBrush(COLOR_BTNSHADOW));
                RECT tr{pane.left + 3, pane.top + 1, pane.right - 2, pane.bottom - 1};
                DrawTextAligned(dc, s->texts[i], tr, Align::Left);
            }
            left = right;
        }
        SelectObject(dc, old);
        EndPaint(h, &ps);
        return 0;
    }
    default:
        return DefWindowProc(h, m, wp, lp);
    }
}

} // namespace user::ctl

HWND CreateStatusWindow(LONG style, LPCSTR text, HWND parent, UINT id)
{
    RECT pc{};
    GetClientRect(parent, &pc);
    int height = 20;
    return CreateWindowEx(0, STATUSCLASSNAME, text, DWORD(style) | WS_CHILD, 0, pc.bottom - height, pc.right, height,
                          parent, reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
}
