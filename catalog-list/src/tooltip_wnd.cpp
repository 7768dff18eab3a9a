// The title-tip popup: its window class and message map (the pointer passes through, nothing is erased).
#include "oklamo/tooltip_wnd.h"

namespace oklamo {

namespace {

constexpr char kTipClass[] = "OklamoTitleTip";

LRESULT TipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCHITTEST)
        return HTTRANSPARENT; // the pointer acts on the control below
    if (message == WM_ERASEBKGND)
        return 1;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

bool CTooltipWnd::Create()
{
    if (hwnd_)
        return true;
    WNDCLASS existing;
    if (!::GetClassInfo(nullptr, kTipClass, &existing)) {
        WNDCLASS wc;
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = TipProc;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kTipClass;
        RegisterClass(&wc);
    }
    hwnd_ = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kTipClass, "Tooltip", WS_POPUP | WS_BORDER, 0, 0, 0, 0,
                           nullptr, nullptr, nullptr, nullptr);
    return hwnd_ != nullptr;
}

void CTooltipWnd::Destroy()
{
    if (hwnd_)
        DestroyWindow(hwnd_);
    hwnd_ = nullptr;
}

} // namespace oklamo
