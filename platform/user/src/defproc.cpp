// The default window procedure: the frame (borders, caption, client edge, scroll bars), hit
// testing, non-client mouse handling, moving and sizing, scroll bars, system metrics and colours,
// and cursors.
#include "core.h"

#include <algorithm>
#include <cstring>

namespace user {
namespace {

// Fixed metrics of the frame, the same on every backend.
constexpr int kBorder = 1;
constexpr int kDlgFrame = 3;
constexpr int kSizeFrame = 4;
constexpr int kEdge = 2;
constexpr int kCaption = 18;
constexpr int kSmallCaption = 15;
constexpr int kScroll = 16;
constexpr int kMinThumb = 8;
constexpr UINT_PTR kScrollTimer = 0xFFF1;
constexpr UINT kScrollFirstDelay = 400;
constexpr UINT kScrollRepeat = 100;

const COLORREF kSysColors[] = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(0, 128, 128),   // COLOR_BACKGROUND
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(192, 192, 192), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(192, 192, 192), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),       // COLOR_3DDKSHADOW
    RGB(223, 223, 223), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
};
constexpr int kSysColorCount = int(sizeof(kSysColors) / sizeof(kSysColors[0]));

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
    if ((style & WS_CAPTION) != WS_CAPTION)
        return 0;
    return (exStyle & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption;
}

int EdgeWidth(DWORD exStyle)
{
    if (exStyle & WS_EX_CLIENTEDGE)
        return kEdge;
    if (exStyle & WS_EX_STATICEDGE)
        return kBorder;
    return 0;
}

// The rectangle inside frame, caption and edge (window coordinates): client area plus scroll bars.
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
    return {f, f, (w->rect.right - w->rect.left) - f, f + c};
}

RECT BarRect(const Window* w)
{
    int m = MenuBarHeight(w);
    if (!m)
        return {};
    int f = FrameWidth(w->style, w->exStyle), c = CaptionHeight(w->style, w->exStyle);
    return {f, f + c, (w->rect.right - w->rect.left) - f, f + c + m};
}

RECT CloseBoxRect(const Window* w)
{
    if (!(w->style & WS_SYSMENU))
        return {};
    RECT cap = CaptionRect(w);
    if (IsRectEmpty(&cap))
        return {};
    int size = (cap.bottom - cap.top) - 4;
    return {cap.right - 2 - size, cap.top + 2, cap.right - 2, cap.top + 2 + size};
}

HBRUSH& SysBrush(int index)
{
    static HBRUSH brushes[kSysColorCount] = {};
    return brushes[index];
}

// Scroll bar geometry along its axis.
struct ScrollGeometry {
    RECT bar{};       // window coordinates
    bool vertical = true;
    int length = 0;   // along the axis
    int arrow = 0;
    int track = 0;    // length between the arrows
    int thumbStart = 0; // from the bar's start
    int thumbLen = 0;
    bool hasThumb = false;
    bool enabled = false;
};

int MaxPos(const ScrollBar& sb)
{
    int span = sb.page ? int(sb.page) - 1 : 0;
    return std::max(sb.min, sb.max - span);
}

ScrollGeometry Geometry(const Window* w, int bar)
{
    ScrollGeometry g;
    g.vertical = bar == SB_VERT;
    g.bar = g.vertical ? VScrollRect(w) : HScrollRect(w);
    if (IsRectEmpty(&g.bar))
        return g;
    const ScrollBar& sb = g.vertical ? w->vbar : w->hbar;
    g.length = g.vertical ? g.bar.bottom - g.bar.top : g.bar.right - g.bar.left;
    g.arrow = std::min(kScroll, g.length / 2);
    g.track = g.length - 2 * g.arrow;
    long long range = (long long)sb.max - sb.min + 1;
    g.enabled = sb.max > sb.min && (sb.page == 0 || (long long)sb.page < range);
    if (!g.enabled || g.track <= 0)
        return g;
    g.thumbLen = sb.page ? int(std::max<long long>(kMinThumb, g.track * (long long)sb.page / range)) : kScroll;
    if (g.thumbLen > g.track)
        return g;
    g.hasThumb = true;
    int maxPos = MaxPos(sb);
    int pos = sb.tracking ? sb.trackPos : sb.pos;
    pos = std::clamp(pos, sb.min, maxPos);
    int free = g.track - g.thumbLen;
    g.thumbStart = g.arrow + (maxPos > sb.min ? int((long long)free * (pos - sb.min) / (maxPos - sb.min)) : 0);
    return g;
}

enum class Part { None, LineUp, LineDown, PageUp, PageDown, Thumb };

Part PartAt(const ScrollGeometry& g, POINT windowPt)
{
    if (!PtInRect(&g.bar, windowPt) && true) {
        // Outside the bar sideways still counts along the axis while tracking.
    }
    int along = g.vertical ? windowPt.y - g.bar.top : windowPt.x - g.bar.left;
    if (along < 0 || along >= g.length)
        return Part::None;
    if (along < g.arrow)
        return Part::LineUp;
    if (along >= g.length - g.arrow)
        return Part::LineDown;
    if (!g.hasThumb)
        return Part::None;
    if (along < g.thumbStart)
        return Part::PageUp;
    if (along >= g.thumbStart + g.thumbLen)
        return Part::PageDown;
    return Part::Thumb;
}

void Frame3D(HDC dc, RECT r, int topLeft, int bottomRight)
{
    FillSysColor(dc, {r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    FillSysColor(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    FillSysColor(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    FillSysColor(dc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

void RaisedBox(HDC dc, RECT r)
{
    FillSysColor(dc, r, COLOR_BTNFACE);
    Frame3D(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    InflateRect(&r, -1, -1);
    Frame3D(dc, r, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
}

// A small filled triangle pointing along `dir` (0 up, 1 down, 2 left, 3 right).
void Arrow(HDC dc, RECT box, int dir, int color)
{
    int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    int n = std::max(1, std::min(box.right - box.left, box.bottom - box.top) / 4);
    for (int i = 0; i < n; ++i) {
        int half = (dir == 0 || dir == 2) ? i : n - 1 - i;
        if (dir <= 1)
            FillSysColor(dc, {cx - half, cy - n / 2 + i, cx + half + 1, cy - n / 2 + i + 1}, color);
        else
            FillSysColor(dc, {cx - n / 2 + i, cy - half, cx - n / 2 + i + 1, cy + half + 1}, color);
    }
}

void DrawScrollBar(HDC dc, const Window* w, int bar)
{
    ScrollGeometry g = Geometry(w, bar);
    if (IsRectEmpty(&g.bar))
        return;
    FillSysColor(dc, g.bar, COLOR_SCROLLBAR);
    RECT first = g.bar, second = g.bar;
    if (g.vertical) {
        first.bottom = first.top + g.arrow;
        second.top = second.bottom - g.arrow;
    } else {
        first.right = first.left + g.arrow;
        second.left = second.right - g.arrow;
    }
    int glyph = g.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
    RaisedBox(dc, first);
    Arrow(dc, first, g.vertical ? 0 : 2, glyph);
    RaisedBox(dc, second);
    Arrow(dc, second, g.vertical ? 1 : 3, glyph);
    if (g.hasThumb) {
        RECT t = g.bar;
        if (g.vertical) {
            t.top = g.bar.top + g.thumbStart;
            t.bottom = t.top + g.thumbLen;
        } else {
            t.left = g.bar.left + g.thumbStart;
            t.right = t.left + g.thumbLen;
        }
        RaisedBox(dc, t);
    }
}

void SendScroll(HWND h, int bar, WORD code, int pos)
{
    if (Window* w = W(h))
        Send(w, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, WORD(pos)), 0);
}

POINT WindowPointFromScreen(const Window* w, POINT screen)
{
    RECT wr = ScreenWindowRect(w);
    return {screen.x - wr.left, screen.y - wr.top};
}

LRESULT HitTest(Window* w, POINT screen)
{
    RECT wr = ScreenWindowRect(w);
    if (!PtInRect(&wr, screen))
        return HTNOWHERE;
    POINT p{screen.x - wr.left, screen.y - wr.top};
    if (PtInRect(&w->client, p))
        return HTCLIENT;
    int width = wr.right - wr.left, height = wr.bottom - wr.top;
    int f = FrameWidth(w->style, w->exStyle);
    if (p.x < f || p.y < f || p.x >= width - f || p.y >= height - f) {
        if (!(w->style & WS_THICKFRAME))
            return HTBORDER;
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
        RECT close = CloseBoxRect(w);
        return PtInRect(&close, p) ? HTCLOSE : HTCAPTION;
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

// Moving (SC_MOVE) and sizing (SC_SIZE) by mouse: a modal loop under the capture.
void TrackMoveSize(HWND h, LRESULT hit, POINT startScreen)
{
    Window* w = W(h);
    if (!w)
        return;
    RECT start = w->rect;
    SetCapture(h);
    Send(w, WM_ENTERSIZEMOVE, 0, 0);
    MSG m;
    while (ModalGetMessage(&m)) {
        if (GetCapture() != h || !W(h))
            break;
        if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
            POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
            ClientToScreen(m.hwnd, &p);
            int dx = p.x - startScreen.x, dy = p.y - startScreen.y;
            RECT r = start;
            if (hit == HTCAPTION) {
                OffsetRect(&r, dx, dy);
            } else {
                if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT)
                    r.left = std::min(r.left + dx, r.right - GetSystemMetrics(SM_CXMIN) / 4);
                if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT)
                    r.right = std::max(r.right + dx, r.left + GetSystemMetrics(SM_CXMIN) / 4);
                if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT)
                    r.top = std::min(r.top + dy, r.bottom - GetSystemMetrics(SM_CYMIN));
                if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT)
                    r.bottom = std::max(r.bottom + dy, r.top + GetSystemMetrics(SM_CYMIN));
            }
            SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
            if (m.message == WM_LBUTTONUP)
                break;
            continue;
        }
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            SetWindowPos(h, nullptr, start.left, start.top, start.right - start.left, start.bottom - start.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (GetCapture() == h)
        ReleaseCapture();
    if (Window* again = W(h))
        Send(again, WM_EXITSIZEMOVE, 0, 0);
}

// The close box acts on release inside it, as a button does.
void TrackCloseBox(HWND h)
{
    SetCapture(h);
    MSG m;
    bool inside = false;
    while (ModalGetMessage(&m)) {
        if (GetCapture() != h || !W(h))
            return;
        if (m.message == WM_LBUTTONUP) {
            POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
            ClientToScreen(m.hwnd, &p);
            Window* w = W(h);
            RECT box = CloseBoxRect(w);
            inside = PtInRect(&box, WindowPointFromScreen(w, p)) != FALSE;
            break;
        }
        if (m.message == WM_MOUSEMOVE)
            continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (GetCapture() == h)
        ReleaseCapture();
    if (inside)
        if (Window* w = W(h))
            Send(w, WM_SYSCOMMAND, SC_CLOSE, 0);
}

HCURSOR CursorFor(LRESULT hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return LoadCursor(nullptr, IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM:
        return LoadCursor(nullptr, IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return LoadCursor(nullptr, IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return LoadCursor(nullptr, IDC_SIZENESW);
    default:
        return LoadCursor(nullptr, IDC_ARROW);
    }
}

HBRUSH ClassBrush(const Window* w)
{
    HBRUSH b = w->cls->wc.hbrBackground;
    uintptr_t v = reinterpret_cast<uintptr_t>(b);
    if (v > 0 && v <= uintptr_t(kSysColorCount))
        return GetSysColorBrush(int(v) - 1); // a system colour index + 1
    return b;
}

} // namespace

RECT MenuBarRect(const Window* w) { return BarRect(w); }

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

RECT VScrollRect(const Window* w)
{
    if (!w->vbar.shown)
        return {};
    RECT inner = InnerRect(w);
    if (inner.right - inner.left < kScroll)
        return {};
    return {w->client.right, w->client.top, w->client.right + kScroll, w->client.bottom};
}

RECT HScrollRect(const Window* w)
{
    if (!w->hbar.shown)
        return {};
    RECT inner = InnerRect(w);
    if (inner.bottom - inner.top < kScroll)
        return {};
    return {w->client.left, w->client.bottom, w->client.right, w->client.bottom + kScroll};
}

void DrawNonClient(Window* w)
{
    HWND h = w->handle;
    HDC dc = GetWindowDC(h);
    if (!dc)
        return;
    RECT all{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    int f = FrameWidth(w->style, w->exStyle);
    if (f == kBorder) {
        Frame3D(dc, all, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
    } else if (f > 0) {
        RECT band = all;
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
        bool active = TopLevelOf(w) && TopLevelOf(w)->handle == S().active;
        FillSysColor(dc, cap, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        RECT close = CloseBoxRect(w);
        if (!IsRectEmpty(&close)) {
            RaisedBox(dc, close);
            int n = (close.bottom - close.top) / 2 - 2;
            int cx = (close.left + close.right) / 2 - n / 2, cy = (close.top + close.bottom) / 2 - n / 2;
            for (int i = 0; i < n; ++i) { // the cross
                FillSysColor(dc, {cx + i, cy + i, cx + i + 2, cy + i + 1}, COLOR_BTNTEXT);
                FillSysColor(dc, {cx + n - 1 - i, cy + i, cx + n + 1 - i, cy + i + 1}, COLOR_BTNTEXT);
            }
        }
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
    RECT v = VScrollRect(w), hr = HScrollRect(w);
    if (!IsRectEmpty(&v) && !IsRectEmpty(&hr))
        FillSysColor(dc, {v.left, hr.top, v.right, hr.bottom}, COLOR_BTNFACE);
    ReleaseDC(h, dc);
}

void InitSystemMetrics()
{
    const std::pair<int, int> metrics[] = {
        {SM_CXVSCROLL, kScroll},   {SM_CYHSCROLL, kScroll},      {SM_CYVSCROLL, kScroll},  {SM_CXHSCROLL, kScroll},
        {SM_CYVTHUMB, kScroll},    {SM_CXHTHUMB, kScroll},       {SM_CYCAPTION, kCaption}, {SM_CYSMCAPTION, kSmallCaption},
        {SM_CXBORDER, kBorder},    {SM_CYBORDER, kBorder},       {SM_CXDLGFRAME, kDlgFrame}, {SM_CYDLGFRAME, kDlgFrame},
        {SM_CXFRAME, kSizeFrame},  {SM_CYFRAME, kSizeFrame},     {SM_CXEDGE, kEdge},       {SM_CYEDGE, kEdge},
        {SM_CXICON, 32},           {SM_CYICON, 32},              {SM_CXCURSOR, 32},        {SM_CYCURSOR, 32},
        {SM_CYMENU, 19},           {SM_CXSIZE, kCaption},        {SM_CYSIZE, kCaption},    {SM_CXMIN, 112},
        {SM_CYMIN, 27},            {SM_CXDOUBLECLK, 4},          {SM_CYDOUBLECLK, 4},      {SM_MOUSEWHEELPRESENT, 1},
    };
    for (auto [index, value] : metrics)
        gdi::SetSystemMetric(index, value);
    UpdateScreenMetrics();
}

void UpdateScreenMetrics()
{
    gdi::ScreenSettings screen = gdi::Screen();
    gdi::SetSystemMetric(SM_CXFULLSCREEN, screen.width);
    gdi::SetSystemMetric(SM_CYFULLSCREEN, screen.height - kCaption);
    gdi::SetSystemMetric(SM_CXMAXIMIZED, screen.width);
    gdi::SetSystemMetric(SM_CYMAXIMIZED, screen.height);
}

void TrackScrollBar(Window* w, int bar, POINT screen)
{
    HWND h = w->handle;
    ScrollGeometry g = Geometry(w, bar);
    if (!g.enabled)
        return;
    POINT wp = WindowPointFromScreen(w, screen);
    Part part = PartAt(g, wp);
    if (part == Part::None)
        return;
    ScrollBar& sb0 = bar == SB_VERT ? w->vbar : w->hbar;
    int pressAlong = g.vertical ? wp.y : wp.x;
    int thumbAtPress = g.thumbStart;
    if (part == Part::Thumb) {
        sb0.tracking = true;
        sb0.trackPos = sb0.pos;
    }
    auto code = [](Part p) -> WORD {
        switch (p) {
        case Part::LineUp:
            return SB_LINEUP;
        case Part::LineDown:
            return SB_LINEDOWN;
        case Part::PageUp:
            return SB_PAGEUP;
        default:
            return SB_PAGEDOWN;
        }
    };
    SetCapture(h);
    if (part != Part::Thumb) {
        SendScroll(h, bar, code(part), 0);
        if (W(h))
            SetTimer(h, kScrollTimer, kScrollFirstDelay, nullptr);
    }
    POINT last = wp;
    MSG m;
    while (W(h) && GetCapture() == h && ModalGetMessage(&m)) {
        if (m.hwnd == h && m.message == WM_TIMER && m.wParam == kScrollTimer) {
            Window* cur = W(h);
            ScrollGeometry now = Geometry(cur, bar);
            if (PartAt(now, last) == part)
                SendScroll(h, bar, code(part), 0);
            if (W(h))
                SetTimer(h, kScrollTimer, kScrollRepeat, nullptr);
            continue;
        }
        if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
            POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
            ClientToScreen(m.hwnd, &p);
            Window* cur = W(h);
            if (!cur)
                break;
            last = WindowPointFromScreen(cur, p);
            if (part == Part::Thumb) {
                ScrollGeometry now = Geometry(cur, bar);
                ScrollBar& sb = bar == SB_VERT ? cur->vbar : cur->hbar;
                int along = g.vertical ? last.y : last.x;
                int start = std::clamp(thumbAtPress + along - pressAlong, now.arrow, now.arrow + now.track - now.thumbLen);
                int free = now.track - now.thumbLen;
                int maxPos = MaxPos(sb);
                int pos = free > 0 ? sb.min + int(((long long)(start - now.arrow) * (maxPos - sb.min) + free / 2) / free) : sb.min;
                if (pos != sb.trackPos) {
                    sb.trackPos = pos;
                    cur->ncPaint = true;
                    SendScroll(h, bar, SB_THUMBTRACK, pos);
                }
            }
            if (m.message == WM_LBUTTONUP)
                break;
            continue;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (W(h))
        KillTimer(h, kScrollTimer);
    if (GetCapture() == h)
        ReleaseCapture();
    if (Window* cur = W(h)) {
        ScrollBar& sb = bar == SB_VERT ? cur->vbar : cur->hbar;
        if (part == Part::Thumb) {
            int pos = sb.trackPos;
            SendScroll(h, bar, SB_THUMBPOSITION, pos);
            if ((cur = W(h))) {
                ScrollBar& again = bar == SB_VERT ? cur->vbar : cur->hbar;
                again.tracking = false;
                cur->ncPaint = true;
            }
        }
        SendScroll(h, bar, SB_ENDSCROLL, 0);
    }
}

} // namespace user

using namespace user;

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = W(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && cs->lpszName && reinterpret_cast<uintptr_t>(cs->lpszName) >= 0x10000)
            w->text = cs->lpszName;
        w->vbar.shown = (w->style & WS_VSCROLL) != 0;
        w->hbar.shown = (w->style & WS_HSCROLL) != 0;
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        if (r) {
            *r = DefaultClientRect(w->style, w->exStyle, *r, w->hbar, w->vbar, (w->style & WS_CHILD) != 0);
            r->top = std::min(r->bottom, r->top + LONG(MenuBarHeight(w)));
        }
        return 0;
    }
    case WM_NCHITTEST:
        return HitTest(w, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
        DrawNonClient(w);
        return 0;
    case WM_NCACTIVATE:
        if (CaptionHeight(w->style, w->exStyle)) {
            w->ncPaint = true;
        }
        return TRUE;
    case WM_ERASEBKGND: {
        HBRUSH brush = ClassBrush(w);
        if (!brush)
            return 0;
        RECT c{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
        FillRect(reinterpret_cast<HDC>(wParam), &c, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        if (CaptionHeight(w->style, w->exStyle))
            w->ncPaint = true;
        NotifyChanged(w);
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        size_t n = std::min(size_t(wParam) - 1, w->text.size());
        std::memcpy(reinterpret_cast<char*>(lParam), w->text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(w->text.size());
    case WM_SETREDRAW:
        w->redraw = wParam != 0;
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            if (!SystemCloseAllowed(w))
                return 0; // Close greyed in the window's system menu
            Send(w, WM_CLOSE, 0, 0);
            return 0;
        case SC_MOVE:
        case SC_SIZE: {
            LRESULT hit = (wParam & 0xFFF0) == SC_MOVE ? HTCAPTION : LRESULT(wParam & 0x000F) + HTLEFT - 1;
            TrackMoveSize(hwnd, hit, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        default:
            return 0;
        }
    case WM_NCLBUTTONDOWN:
        switch (wParam) {
        case HTCAPTION:
            Send(w, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
            return 0;
        case HTVSCROLL:
        case HTHSCROLL:
            TrackScrollBar(w, wParam == HTVSCROLL ? SB_VERT : SB_HORZ, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case HTCLOSE:
            TrackCloseBox(hwnd);
            return 0;
        case HTMENU:
            TrackMenuBar(w, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOM:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT:
            if (!w->maximized)
                Send(w, WM_SYSCOMMAND, SC_SIZE | WPARAM(wParam - HTLEFT + 1), lParam);
            return 0;
        default:
            return 0;
        }
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTMENU) { // a quick second click on the bar opens the menu again
            TrackMenuBar(w, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX) && IsTopLevel(w) && (w->style & WS_THICKFRAME))
            Send(w, WM_SYSCOMMAND, w->maximized ? SC_RESTORE : SC_MAXIMIZE, lParam);
        else if (wParam == HTVSCROLL || wParam == HTHSCROLL)
            return DefWindowProc(hwnd, WM_NCLBUTTONDOWN, wParam, lParam);
        return 0;
    case WM_SETCURSOR: {
        if ((w->style & WS_CHILD) && w->parent) {
            if (Send(w->parent, WM_SETCURSOR, wParam, lParam))
                return TRUE;
            // The parent's procedure may have destroyed this window (and itself).
            w = W(hwnd);
            if (!w)
                return TRUE;
        }
        LRESULT hit = LRESULT(SHORT(LOWORD(uintptr_t(lParam))));
        if (hit == HTCLIENT) {
            if (w->cls->wc.hCursor) {
                SetCursor(w->cls->wc.hCursor);
                return TRUE;
            }
            return FALSE;
        }
        if (hit == HTERROR) {
            WORD msg = HIWORD(uintptr_t(lParam));
            if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN)
                MessageBeep(0);
        }
        SetCursor(CursorFor(hit));
        return TRUE;
    }
    case WM_MOUSEACTIVATE:
        if ((w->style & WS_CHILD) && w->parent) {
            LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
        if ((w->style & WS_CHILD) && w->parent)
            return Send(w->parent, WM_MOUSEWHEEL, wParam, lParam);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos)
            return 0;
        if (!(pos->flags & SWP_NOMOVE))
            Send(w, WM_MOVE, 0, MAKELPARAM(WORD(w->rect.left + w->client.left), WORD(w->rect.top + w->client.top)));
        if ((w = W(hwnd)) && (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED)))
            Send(w, WM_SIZE, w->maximized ? SIZE_MAXIMIZED : w->minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                 MAKELPARAM(WORD(w->client.right - w->client.left), WORD(w->client.bottom - w->client.top)));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !w->minimized) {
            HWND focus = GetFocus();
            if (!focus || TopLevelOf(W(focus)) != w)
                SetFocus(hwnd);
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == WPARAM(VK_F4) && (GetKeyState(VK_MENU) & 0x8000)) {
            if (Window* top = TopLevelOf(w))
                Send(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (Window* top = TopLevelOf(w)) {
            MenuBarKey(top, wParam);
        }
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        int back = field ? COLOR_WINDOW : message == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR : COLOR_BTNFACE;
        SetTextColor(dc, GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
        SetBkColor(dc, GetSysColor(back));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
    }
    case WM_GETMINMAXINFO: {
        auto* mm = reinterpret_cast<MINMAXINFO*>(lParam);
        if (mm) {
            gdi::ScreenSettings screen = gdi::Screen();
            mm->ptMaxSize = {screen.width, screen.height};
            mm->ptMaxTrackSize = {screen.width, screen.height};
            mm->ptMinTrackSize = {GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
        }
        return 0;
    }
    case WM_GETDLGCODE:
        return LRESULT(w->cls->dialogCode);
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Scroll bars

namespace {
ScrollBar* Bar(HWND hwnd, int bar)
{
    Window* w = W(hwnd);
    if (!w || (bar != SB_HORZ && bar != SB_VERT))
        return nullptr;
    return bar == SB_VERT ? &w->vbar : &w->hbar;
}
} // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw)
{
    ScrollBar* sb = Bar(hwnd, bar);
    if (!sb || !info)
        return 0;
    if (info->fMask & SIF_RANGE) {
        sb->min = info->nMin;
        sb->max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        sb->page = info->nPage;
    long long range = (long long)sb->max - sb->min + 1;
    if ((long long)sb->page > range)
        sb->page = UINT(range);
    if (info->fMask & SIF_POS)
        sb->pos = info->nPos;
    sb->pos = std::clamp(sb->pos, sb->min, MaxPos(*sb));
    int pos = sb->pos;
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        // A window scroll bar with nothing to scroll goes away, unless asked to stay disabled.
        bool needed = sb->max > sb->min && (sb->page == 0 || (long long)sb->page < range);
        if (needed && !sb->shown)
            ShowScrollBar(hwnd, bar, TRUE);
        else if (!needed && sb->shown && !(info->fMask & SIF_DISABLENOSCROLL))
            ShowScrollBar(hwnd, bar, FALSE);
    }
    if (Window* w = W(hwnd); w && redraw)
        w->ncPaint = true;
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info)
{
    ScrollBar* sb = Bar(hwnd, bar);
    if (!sb || !info)
        return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = sb->min;
        info->nMax = sb->max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = sb->page;
    if (info->fMask & SIF_POS)
        info->nPos = sb->pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = sb->tracking ? sb->trackPos : sb->pos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    ScrollBar* sb = Bar(hwnd, bar);
    if (!sb)
        return 0;
    int old = sb->pos;
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    ScrollBar* sb = Bar(hwnd, bar);
    return sb ? sb->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw)
{
    if (!Bar(hwnd, bar))
        return FALSE;
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    si.nMin = min;
    si.nMax = max;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max)
{
    ScrollBar* sb = Bar(hwnd, bar);
    if (!sb || !min || !max)
        return FALSE;
    *min = sb->min;
    *max = sb->max;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    Window* w = W(hwnd);
    if (!w || bar < SB_HORZ || bar > SB_BOTH || bar == SB_CTL)
        return FALSE;
    bool changed = false;
    auto apply = [&](ScrollBar& sb, DWORD styleBit) {
        if (sb.shown == bool(show))
            return;
        sb.shown = show != FALSE;
        if (show)
            w->style |= styleBit;
        else
            w->style &= ~styleBit;
        changed = true;
    };
    if (bar == SB_HORZ || bar == SB_BOTH)
        apply(w->hbar, WS_HSCROLL);
    if (bar == SB_VERT || bar == SB_BOTH)
        apply(w->vbar, WS_VSCROLL);
    if (changed)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// System colours

DWORD GetSysColor(int index)
{
    if (index < 0 || index >= kSysColorCount)
        return 0;
    return kSysColors[index];
}

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index >= kSysColorCount)
        return nullptr;
    HBRUSH& b = SysBrush(index);
    LOGBRUSH lb;
    if (!b || GetObject(b, sizeof lb, &lb) == 0) // made, or made again after someone deleted it
        b = CreateSolidBrush(kSysColors[index]);
    return b;
}

// ---------------------------------------------------------------------------------------------
// Cursors: a standard cursor's handle is its resource number.

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (instance || id < 32512 || id > 32650)
        return nullptr;
    return reinterpret_cast<HCURSOR>(id);
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    if (instance || name != IDI_APPLICATION)
        return nullptr;
    return reinterpret_cast<HICON>(uintptr_t(32512));
}

HCURSOR SetCursor(HCURSOR cursor)
{
    State& s = S();
    HCURSOR old = s.currentCursor;
    if (old != cursor) {
        s.currentCursor = cursor;
        if (s.backend)
            s.backend->CursorChanged(cursor);
    }
    return old;
}

HCURSOR GetCursor() { return S().currentCursor; }

int ShowCursor(BOOL show)
{
    State& s = S();
    s.cursorCount += show ? 1 : -1;
    return s.cursorCount;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    *point = S().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    S().cursor = {x, y};
    QueueMouseMove({x, y});
    return TRUE;
}
