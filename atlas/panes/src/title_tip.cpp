// The title tip of the virtual list box.
#include "panes/title_tip.h"

#include "platform/clock.h"
#include "platform/mfc/exception.h"
#include "platform/winctl.h"

// Only mouse moves and background erasing go through the message map; key and button presses are
// handled earlier, in PreTranslateMessage.
BEGIN_MESSAGE_MAP(CTitleTip, CWnd)
    ON_WM_MOUSEMOVE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTitleTip::CTitleTip()
{
    WNDCLASS existing;
    // The window class is registered once per process; every later tip finds it through
    // GetClassInfo and skips registration.
    if (::GetClassInfo(nullptr, kTitleTipClass, &existing))
        return;
    WNDCLASS wc;
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    // There is no background brush, and OnEraseBkgnd reports the background as erased, so nothing
    // is painted before Show draws the text with an opaque background.
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kTitleTipClass;
    // A failed registration throws out of the constructor, so no tip object exists without its
    // class.
    if (!::RegisterClass(&wc))
        AfxThrowResourceException();
}

CTitleTip::~CTitleTip() = default;

BOOL CTitleTip::Create(CWnd* owner)
{
    owner_ = owner;
    // owner_ is kept only as a member; the popup is created with no parent or owner window, so it
    // floats above the list as a topmost tool window.
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kTitleTipClass, "", WS_POPUP | WS_BORDER, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr);
}

void CTitleTip::Show(const RECT& row, const std::string& text, int offset)
{
    if (!m_hWnd || !owner_ || !owner_->m_hWnd)
        return;
    // Nothing happens while the tip is already visible, or while no window of this thread has the
    // focus.
    if (::IsWindowVisible(m_hWnd) || !::GetFocus())
        return;
    int width = row.right - row.left;
    int height = row.bottom - row.top;
    // hot_ is the row in the tip's client coordinates, widened by one pixel on each side. The
    // tip's left edge is at row.left + offset, so the row starts at -offset. Example: a row 200
    // wide and 16 high with offset 4 gives {-5, -1, 196, 17}.
    hot_ = RECT{-offset - 1, -1, width - offset, height + 1};

    POINT topLeft{row.left, row.top};
    POINT bottomRight{row.right, row.bottom};
    ::ClientToScreen(owner_->m_hWnd, &topLeft);
    ::ClientToScreen(owner_->m_hWnd, &bottomRight);

    HDC dc = ::GetDC(m_hWnd);
    if (!dc)
        return;
    // The owner's font is selected so that the measured extent and the drawn text match the list's
    // own text.
    auto font = reinterpret_cast<HGDIOBJ>(owner_->SendMessage(WM_GETFONT));
    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    SIZE extent{};
    ::GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &extent);
    int tipWidth = extent.cx + 3;
    // The tip appears only when the text would overrun the row's right edge less offset. Example:
    // a row from 100 to 300 in screen coordinates, offset 4 and text 250 wide give 104 + 253 >
    // 296, so the tip is shown. Text 150 wide gives 257, and nothing is shown.
    if (topLeft.x + offset + tipWidth > bottomRight.x - offset) {
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, topLeft.x + offset, topLeft.y, tipWidth, height,
                       SWP_SHOWWINDOW | SWP_NOACTIVATE);
        // The tip takes the list's colours.
        ::SendMessage(owner_->m_hWnd, WM_CTLCOLORLISTBOX, WPARAM(dc), LPARAM(m_hWnd));
        ::SetBkMode(dc, OPAQUE);
        ::TextOutA(dc, 0, 0, text.c_str(), int(text.size()));
        ::SetCapture(m_hWnd);
    }
    // The old font is restored in both branches before the DC is released.
    if (oldFont)
        ::SelectObject(dc, oldFont);
    ::ReleaseDC(m_hWnd, dc);
}

void CTitleTip::Hide()
{
    if (!m_hWnd)
        return;
    // Capture is released only when this tip holds it, so another window's capture is left alone.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    ::ShowWindow(m_hWnd, SW_HIDE);
}

HWND CTitleTip::TargetAt(POINT screen) const
{
    HWND target = ::WindowFromPoint(screen);
    // A point over the tip itself, or over no window, goes to the owner. The result is null only
    // when there is no owner.
    if (target == m_hWnd || !target)
        target = owner_ ? owner_->m_hWnd : nullptr;
    return target;
}

void CTitleTip::OnMouseMove(UINT flags, CPoint point)
{
    // While the mouse stays within the row, the tip stays.
    if (point.x >= hot_.left && point.x < hot_.right && point.y >= hot_.top && point.y < hot_.bottom)
        return;
    // Hiding first releases the capture, so the forwarded move and later ones reach the window
    // under the mouse directly.
    Hide();
    POINT screen{point.x, point.y};
    ::ClientToScreen(m_hWnd, &screen);
    HWND target = TargetAt(screen);
    if (!target)
        return;
    // The target's own hit test decides the form of the move. A client-area move carries client
    // coordinates and the key flags; any other area gets WM_NCMOUSEMOVE with the hit code and
    // screen coordinates.
    LRESULT hit = ::SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (hit == HTCLIENT) {
        POINT client = screen;
        ::ScreenToClient(target, &client);
        ::PostMessage(target, WM_MOUSEMOVE, flags, MAKELPARAM(client.x, client.y));
    } else {
        ::PostMessage(target, WM_NCMOUSEMOVE, WPARAM(hit), MAKELPARAM(screen.x, screen.y));
    }
}

BOOL CTitleTip::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CTitleTip::PreTranslateMessage(MSG* msg)
{
    switch (msg->message) {
    // Keys hide the tip and are re-posted to the owner. Returning FALSE lets the message also be
    // dispatched as usual.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        Hide();
        if (owner_ && owner_->m_hWnd)
            ::PostMessage(owner_->m_hWnd, msg->message, msg->wParam, msg->lParam);
        return FALSE;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        bool doubleClick = false;
        if (msg->message == WM_LBUTTONDOWN) {
            DWORD now = ::GetTickCount();
            // The unsigned subtraction keeps the interval right when the tick count wraps.
            doubleClick = DWORD(now - lastLeftPress_) <= ::GetDoubleClickTime();
            lastLeftPress_ = now;
        }
        // The SHORT casts keep coordinates left of or above the tip negative while the mouse is
        // captured.
        POINT screen{SHORT(LOWORD(msg->lParam)), SHORT(HIWORD(msg->lParam))};
        ::ClientToScreen(msg->hwnd, &screen);
        HWND target = TargetAt(screen);
        // Without a target the press is swallowed.
        if (!target)
            return TRUE;
        LRESULT hit = ::SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        UINT message = msg->message;
        WPARAM wParam = msg->wParam;
        LPARAM lParam;
        if (hit == HTCLIENT) {
            POINT client = screen;
            ::ScreenToClient(target, &client);
            lParam = MAKELPARAM(client.x, client.y);
        } else {
            // Outside the client area the press becomes its non-client form, carrying the hit code
            // and screen coordinates.
            message = message == WM_LBUTTONDOWN ? WM_NCLBUTTONDOWN : WM_NCMBUTTONDOWN;
            wParam = WPARAM(hit);
            lParam = MAKELPARAM(screen.x, screen.y);
        }
        Hide();
        ::PostMessage(target, doubleClick ? WM_LBUTTONDBLCLK : message, wParam, lParam);
        return TRUE;
    }
    default:
        // Any other message that arrives when no window has the focus hides the tip and is
        // swallowed.
        if (!::GetFocus()) {
            Hide();
            return TRUE;
        }
        return CWnd::PreTranslateMessage(msg);
    }
}
