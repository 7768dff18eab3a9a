// The frame: borders, caption, menu bar row, client edge; the client rectangle it leaves, its
// drawing and its hit testing.
#include "frame.h"

#include <algorithm>
#include <cstring>

namespace user {

// A thick frame takes precedence over a dialog frame, which takes precedence over a thin border; a
// full caption implies the dialog frame width.
int FrameWidth(DWORD style, DWORD exStyle)
{
    if (style & WS_THICKFRAME)
        return kSizeFrame;
    if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        return kDlgFrame;
    if (style & WS_BORDER)
        return kBorder;
    return 0;
}

int CaptionHeight(DWORD style, DWORD exStyle)
{
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so a caption needs both; tool windows get
    // the small caption height.
    if ((style & WS_CAPTION) != WS_CAPTION)
        return 0;
    return (exStyle & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption;
}

int EdgeWidth(DWORD exStyle)
{
    // A client edge takes precedence over a static edge.
    if (exStyle & WS_EX_CLIENTEDGE)
        return kEdge;
    if (exStyle & WS_EX_STATICEDGE)
        return kBorder;
    return 0;
}

// Window-relative area inside the frame, caption and edge, not reduced for the menu bar or scroll
// bars; widths and heights that would go negative are clamped to zero.
RECT InnerRect(const Window* w)
{
    RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    int f = FrameWidth(w->style, w->exStyle);
    InflateRect(&r, -f, -f);
    r.top += CaptionHeight(w->style, w->exStyle);
    int e = EdgeWidth(w->exStyle);
    InflateRect(&r, -e, -e);
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    return r;
}

RECT CaptionRect(const Window* w)
{
    int c = CaptionHeight(w->style, w->exStyle);
    if (!c)
        return {};
    int f = FrameWidth(w->style, w->exStyle);
    // The caption spans the frame's inner width along the top, just inside the frame.
    return {f, f, (w->rect.right - w->rect.left) - f, f + c};
}

RECT BarRect(const Window* w)
{
    int m = MenuBarHeight(w);
    if (!m)
        return {};
    int f = FrameWidth(w->style, w->exStyle), c = CaptionHeight(w->style, w->exStyle);
    // The menu bar row sits just below the caption and spans the same width.
    return {f, f + c, (w->rect.right - w->rect.left) - f, f + c + m};
}

RECT CloseBoxRect(const Window* w) { return CaptionBoxRect(w, HTCLOSE); }

RECT CaptionBoxRect(const Window* w, LRESULT box)
{
    if (!(w->style & WS_SYSMENU))
        return {};
    RECT cap = CaptionRect(w);
    if (IsRectEmpty(&cap))
        return {};
    // Boxes are square, two pixels smaller than the caption on each side. With an 18-pixel
    // caption, size is 14: the close box spans right-16 to right-2, the maximise box right-32 to
    // right-18 and the minimise box right-46 to right-32.
    int size = (cap.bottom - cap.top) - 4;
    RECT r{cap.right - 2 - size, cap.top + 2, cap.right - 2, cap.top + 2 + size};
    if (box == HTCLOSE)
        return r;
    // Minimise and maximise boxes need either box style and no tool-window style; when only one
    // style is set, both are still laid out and CaptionBoxEnabled greys the other.
    if (!(w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) || (w->exStyle & WS_EX_TOOLWINDOW))
        return {};
    OffsetRect(&r, -(size + 2), 0); // the maximise box, apart from the close box
    if (box == HTMAXBUTTON)
        return r;
    if (box == HTMINBUTTON) {
        OffsetRect(&r, -size, 0);
        return r;
    }
    return {};
}

bool CaptionBoxEnabled(const Window* w, LRESULT box)
{
    switch (box) {
    case HTCLOSE:
        return w->style & WS_SYSMENU;
    case HTMAXBUTTON:
        return w->style & WS_MAXIMIZEBOX;
    case HTMINBUTTON:
        return w->style & WS_MINIMIZEBOX;
    default:
        return false;
    }
}

POINT WindowPointFromScreen(const Window* w, POINT screen)
{
    RECT wr = ScreenWindowRect(w);
    return {screen.x - wr.left, screen.y - wr.top};
}

LRESULT HitTest(Window* w, POINT screen)
{
    RECT wr = ScreenWindowRect(w);
    // Tests run in order: outside the window, client, frame band, menu bar, caption boxes,
    // caption, scroll bars, then the client edge; what remains is the square between two scroll
    // bars.
    if (!PtInRect(&wr, screen))
        return HTNOWHERE;
    POINT p{screen.x - wr.left, screen.y - wr.top};
    if (PtInRect(&w->client, p))
        return HTCLIENT;
    int width = wr.right - wr.left, height = wr.bottom - wr.top;
    int f = FrameWidth(w->style, w->exStyle);
    if (p.x < f || p.y < f || p.x >= width - f || p.y >= height - f) {
        // Without a thick frame the whole frame band is a plain border that cannot be resized.
        if (!(w->style & WS_THICKFRAME))
            return HTBORDER;
        // Corner zones reach kCaption + f pixels along each edge, so a point on the top border
        // near the left end reports HTTOPLEFT rather than HTTOP.
        int corner = kCaption + f;
        bool left = p.x < corner, right = p.x >= width - corner, top = p.y < corner, bottom = p.y >= height - corner;
        if (p.y < f)
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (p.y >= height - f)
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (p.x < f)
            return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
        return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
    }
    RECT bar = BarRect(w);
    if (PtInRect(&bar, p))
        return HTMENU;
    RECT cap = CaptionRect(w);
    if (PtInRect(&cap, p)) {
        for (LRESULT box : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}) {
            RECT r = CaptionBoxRect(w, box);
            if (PtInRect(&r, p))
                return box;
        }
        return HTCAPTION;
    }
    RECT v = VScrollRect(w), h = HScrollRect(w);
    if (PtInRect(&v, p))
        return HTVSCROLL;
    if (PtInRect(&h, p))
        return HTHSCROLL;
    RECT inner = InnerRect(w);
    if (!PtInRect(&inner, p))
        return HTBORDER; // the client edge
    return HTNOWHERE;    // the square between two scroll bars
}

// The top and left lines get the first colour, with the top line stopping one pixel short of the
// right; the bottom and right lines run full length in the second colour and own the corner
// pixels.
void Frame3D(HDC dc, RECT r, int topLeft, int bottomRight)
{
    FillSysColor(dc, {r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    FillSysColor(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    FillSysColor(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    FillSysColor(dc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

void FrameSysColor(HDC dc, const RECT& r, int color)
{
    FillSysColor(dc, {r.left, r.top, r.right, r.top + 1}, color);
    FillSysColor(dc, {r.left, r.bottom - 1, r.right, r.bottom}, color);
    FillSysColor(dc, {r.left, r.top, r.left + 1, r.bottom}, color);
    FillSysColor(dc, {r.right - 1, r.top, r.right, r.bottom}, color);
}

// Face fill first, then an outer ring and a second ring one pixel inside it, both lit on the top
// and left.
void RaisedBox(HDC dc, RECT r)
{
    FillSysColor(dc, r, COLOR_BTNFACE);
    Frame3D(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    InflateRect(&r, -1, -1);
    Frame3D(dc, r, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
}

RECT MenuBarRect(const Window* w) { return BarRect(w); }

// Keeps r's coordinates and removes the frame, caption and edge, plus a scroll bar's width only
// where at least kScroll pixels remain; the menu bar row is taken off by WM_NCCALCSIZE, and the
// final flag is ignored.
RECT DefaultClientRect(DWORD style, DWORD exStyle, const RECT& r, const ScrollBar& h, const ScrollBar& v, bool)
{
    RECT c = r;
    int f = FrameWidth(style, exStyle);
    InflateRect(&c, -f, -f);
    c.top += CaptionHeight(style, exStyle);
    int e = EdgeWidth(exStyle);
    InflateRect(&c, -e, -e);
    if (v.shown && c.right - c.left >= kScroll)
        c.right -= kScroll;
    if (h.shown && c.bottom - c.top >= kScroll)
        c.bottom -= kScroll;
    c.right = std::max(c.left, c.right);
    c.bottom = std::max(c.top, c.bottom);
    return c;
}

bool HasVScroll(const Window* w) { return w->vbar.shown; }
bool HasHScroll(const Window* w) { return w->hbar.shown; }

void DrawNonClient(Window* w)
{
    HWND h = w->handle;
    // The window DC covers the frame as well as the client area; it is released at the end.
    HDC dc = GetWindowDC(h);
    if (!dc)
        return;
    RECT all{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    int f = FrameWidth(w->style, w->exStyle);
    // A thin border is drawn as a one-pixel outline in the window frame colour.
    if (f == kBorder) {
        Frame3D(dc, all, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
    } else if (f > 0) {
        RECT band = all;
        // Fills f one-pixel rings with the button face, then draws two 3D rings over the outermost
        // two pixels.
        for (int i = 0; i < f; ++i) {
            FillSysColor(dc, {band.left, band.top, band.right, band.top + 1}, COLOR_BTNFACE);
            FillSysColor(dc, {band.left, band.bottom - 1, band.right, band.bottom}, COLOR_BTNFACE);
            FillSysColor(dc, {band.left, band.top, band.left + 1, band.bottom}, COLOR_BTNFACE);
            FillSysColor(dc, {band.right - 1, band.top, band.right, band.bottom}, COLOR_BTNFACE);
            InflateRect(&band, -1, -1);
        }
        Frame3D(dc, all, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        RECT inner = all;
        InflateRect(&inner, -1, -1);
        Frame3D(dc, inner, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
    }
    RECT bar = BarRect(w);
    if (!IsRectEmpty(&bar))
        DrawMenuBarItems(w, dc, bar);
    RECT cap = CaptionRect(w);
    if (!IsRectEmpty(&cap)) {
        // The caption shows as active when this window's top-level ancestor is the active window.
        bool active = TopLevelOf(w) && TopLevelOf(w)->handle == S().active;
        FillSysColor(dc, cap, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        for (LRESULT box : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON})
            DrawCaptionBox(dc, w, box);
        DrawCaptionText(dc, w, cap, active);
    }
    int e = EdgeWidth(w->exStyle);
    if (e) {
        RECT edge = all;
        InflateRect(&edge, -f, -f);
        edge.top += CaptionHeight(w->style, w->exStyle);
        if (e == kEdge) {
            Frame3D(dc, edge, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
            InflateRect(&edge, -1, -1);
            Frame3D(dc, edge, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
        } else {
            Frame3D(dc, edge, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
        }
    }
    if (w->vbar.shown)
        DrawScrollBar(dc, w, SB_VERT);
    if (w->hbar.shown)
        DrawScrollBar(dc, w, SB_HORZ);
    // The corner square where both scroll bars meet is filled with the button face.
    RECT v = VScrollRect(w), hr = HScrollRect(w);
    if (!IsRectEmpty(&v) && !IsRectEmpty(&hr))
        FillSysColor(dc, {v.left, hr.top, v.right, hr.bottom}, COLOR_BTNFACE);
    ReleaseDC(h, dc);
}

void DrawCaptionBox(HDC dc, const Window* w, LRESULT box)
{
    RECT r = CaptionBoxRect(w, box);
    if (IsRectEmpty(&r))
        return;
    RaisedBox(dc, r);
    int color = CaptionBoxEnabled(w, box) ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
    // The glyph is n pixels across and centred in the box: for a 14-pixel box, n is 5.
    int n = (r.bottom - r.top) / 2 - 2;
    int cx = (r.left + r.right) / 2 - n / 2, cy = (r.top + r.bottom) / 2 - n / 2;
    switch (box) {
    case HTCLOSE: // a cross
        for (int i = 0; i < n; ++i) {
            // Each row of the cross draws one two-pixel step of both diagonals.
            FillSysColor(dc, {cx + i, cy + i, cx + i + 2, cy + i + 1}, color);
            FillSysColor(dc, {cx + n - 1 - i, cy + i, cx + n + 1 - i, cy + i + 1}, color);
        }
        break;
    case HTMINBUTTON: // a bar at the bottom
        FillSysColor(dc, {cx, cy + n - 1, cx + n, cy + n + 1}, color);
        break;
    case HTMAXBUTTON:
        if (w->maximized) { // restore: two windows, one behind the other
            // For n 5, m is 4 and d is 2: the back window sits d pixels to the right, the front
            // window d pixels lower, and the front is filled with the face colour so it hides the
            // back window's lines.
            int m = n * 2 / 3 + 1, d = n - m + 1;
            RECT back{cx + d, cy, cx + d + m, cy + m}, front{cx, cy + d, cx + m, cy + d + m};
            FillSysColor(dc, {back.left, back.top, back.right, back.top + 2}, color);
            FillSysColor(dc, {back.right - 1, back.top, back.right, back.bottom}, color);
            FillSysColor(dc, front, COLOR_BTNFACE);
            FillSysColor(dc, {front.left, front.top, front.right, front.top + 2}, color);
            FrameSysColor(dc, front, color);
        } else { // maximise: one window, its caption thick
            RECT frame{cx, cy, cx + n + 1, cy + n};
            FillSysColor(dc, {frame.left, frame.top, frame.right, frame.top + 2}, color);
            FrameSysColor(dc, frame, color);
        }
        break;
    default:
        break;
    }
}

void DrawCaptionText(HDC dc, const Window* w, const RECT& caption, bool active)
{
    if (w->text.empty())
        return;
    // The stock GUI font is selected only for the text and restored afterwards.
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    TEXTMETRICA tm{};
    GetTextMetrics(dc, &tm);
    int y = caption.top + ((caption.bottom - caption.top) - tm.tmHeight) / 2;
    RECT clip = caption;
    // Leave the caption's boxes alone.
    for (LRESULT box : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}) {
        RECT r = CaptionBoxRect(w, box);
        if (!IsRectEmpty(&r))
            clip.right = std::min(clip.right, r.left - 2);
    }
    // The text starts 4 pixels in from the caption's left edge.
    ExtTextOut(dc, caption.left + 4, y, ETO_CLIPPED, &clip, w->text.c_str(), UINT(w->text.size()), nullptr);
    SelectObject(dc, oldFont);
}

} // namespace user
