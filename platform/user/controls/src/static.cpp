// Static controls: text, frames and SS_BITMAP pictures.
#include "control_helpers.h"

#include <algorithm>
#include <cstring>

namespace user::ctl {
namespace {

// Implements the static control window procedure. Its per-window Static state holds the font and
// the bitmap set by STM_SETIMAGE. PaintStatic chooses what to draw from the SS_TYPEMASK type: a
// filled rectangle or a frame in system colours, a bitmap copied at the top left, or the window
// text drawn line by line. SS_SUNKEN adds a shadow border on top of whatever type was drawn.
// Messages go first through PlainControlMessage. Hit testing makes the control transparent to the
// mouse unless SS_NOTIFY is set.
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
    case SS_BLACKRECT:
        Fill(dc, c, COLOR_WINDOWFRAME);
        break;
    case SS_GRAYRECT:
        Fill(dc, c, COLOR_BTNSHADOW);
        break;
    case SS_WHITERECT:
        Fill(dc, c, COLOR_BTNHIGHLIGHT);
        break;
    case SS_BLACKFRAME:
        FrameRect(dc, &c, GetSysColorBrush(COLOR_WINDOWFRAME));
        break;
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
        // The bitmap is copied at its own size from the top-left corner, without stretching.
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
        // The text is read into a fixed 1024-byte buffer, so longer text is cut short.
        int n = GetWindowText(h, buf, sizeof buf);
        std::string text(buf, size_t(std::max(0, n)));
        // Ampersands are removed and not drawn.
        text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
        int lh = LineHeight(dc), y = 0;
        size_t start = 0;
        // `start <= size` lets the final line be drawn even when it is empty, so text ending in \n
        // leaves a blank last line.
        while (start <= text.size()) {
            size_t nl = text.find('\n', start);
            std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            int w = TextWidth(dc, line);
            // Each line is aligned on its own: with a client width of 100 and a 40-pixel line,
            // SS_CENTER draws at 30 and SS_RIGHT at 60.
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

} // namespace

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
        // HTTRANSPARENT passes the mouse to the window underneath, so without SS_NOTIFY no click
        // reaches this control.
        return (GetWindowLong(h, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
        if (GetWindowLong(h, GWL_STYLE) & SS_NOTIFY)
            Notify(h, STN_CLICKED);
        return 0;
    case STM_SETIMAGE: {
        // Only bitmaps are accepted; other image types return 0 and change nothing.
        if (wp != IMAGE_BITMAP)
            return 0;
        HBITMAP old = s->bitmap;
        s->bitmap = reinterpret_cast<HBITMAP>(lp);
        InvalidateRect(h, nullptr, TRUE);
        // The previous bitmap handle is returned to the caller, and this control does not delete
        // it.
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
        return wp == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(s->bitmap) : 0;
    default:
        return DefWindowProc(h, m, wp, lp);
    }
}

} // namespace user::ctl
