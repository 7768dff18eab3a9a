/*
 * Gives a control a child window of a shared window class and routes that window's messages to the
 * owning ControlWindow. The object pointer sits in GWLP_USERDATA, and WindowProc forwards each
 * message to Dispatch. Dispatch handles paint, destruction, clicks and focus, then offers the
 * message to ProcessWindowMessage before DefWindowProc. uiActive_ tracks UI activation and reports
 * each change to the container's IOleInPlaceSite, while focus changes go to IOleControlSite.
 * DestroyControlWindow detaches the object before destroying the window.
 */
#include "platform/atl/control_window.h"

namespace atl {

namespace {
const char kClassName[] = "AtlControlWindow";

// Registers the class once per process; later calls find it through GetClassInfo. DefWindowProc is
// the class procedure, so messages sent during creation, before the object pointer is stored, get
// default handling.
void EnsureClass()
{
    WNDCLASS existing;
    if (GetClassInfo(nullptr, kClassName, &existing))
        return;
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    RegisterClass(&wc);
}
} // namespace

ControlWindow::~ControlWindow() { DestroyControlWindow(); }

HWND ControlWindow::CreateControlWindow(HWND parent, const RECT& rect, DWORD style, DWORD exStyle)
{
    // A second call returns the existing window and ignores the new rect and styles.
    if (hwnd_)
        return hwnd_;
    EnsureClass();
    // The procedure is set after creation, so WM_CREATE is sent again to the control itself.
    HWND hwnd =
        CreateWindowEx(exStyle, kClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, rect.left, rect.top,
                       rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
    if (!hwnd)
        return nullptr;
    hwnd_ = hwnd;
    // USERDATA is stored before the procedure is swapped, so WindowProc finds the object from the
    // first message it receives.
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlWindow::WindowProc));
    CREATESTRUCT cs;
    cs.hwndParent = parent;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    // The size comes from the rect: left 10, top 20, right 110, bottom 70 gives cx 100 and cy 50.
    SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(cs.cx, cs.cy));
    return hwnd;
}

void ControlWindow::SetContainerSite(IOleClientSite* site)
{
    // Clearing the site ends UI activation first, so OnUIDeactivate still reaches the old site.
    if (!site)
        DeactivateUI();
    containerSite_ = com::ComPtr<IOleClientSite>(site);
}

void ControlWindow::ActivateUI()
{
    if (!hwnd_)
        return;
    if (!uiActive_) {
        uiActive_ = true;
        if (auto inPlace = containerSite_.As<IOleInPlaceSite>())
            inPlace->OnUIActivate();
    }
    // Focus is taken even when the control is already UI-active.
    if (hwnd_ && GetFocus() != hwnd_)
        SetFocus(hwnd_);
}

void ControlWindow::DeactivateUI()
{
    if (!uiActive_)
        return;
    uiActive_ = false;
    if (auto inPlace = containerSite_.As<IOleInPlaceSite>())
        inPlace->OnUIDeactivate(FALSE);
}

void ControlWindow::DestroyControlWindow()
{
    HWND hwnd = hwnd_;
    if (!hwnd)
        return;
    // The object is detached and hwnd_ cleared before DestroyWindow, so messages sent during
    // destruction, WM_NCDESTROY included, fall to DefWindowProc, and a re-entrant call returns
    // early.
    DeactivateUI();
    SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProc));
    hwnd_ = nullptr;
    DestroyWindow(hwnd);
}

LRESULT ControlWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<ControlWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    // Messages arriving after detachment get default handling.
    if (!self)
        return DefWindowProc(hwnd, message, wParam, lParam);
    return self->Dispatch(hwnd, message, wParam, lParam);
}

LRESULT ControlWindow::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        // When BeginPaint yields no DC, OnDraw is skipped but EndPaint still runs.
        if (dc)
            OnDraw(dc, client);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCDESTROY:
        // Destroyed with its parent: the control no longer has a window.
        if (hwnd == hwnd_)
            hwnd_ = nullptr;
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // A click activates the control and puts the keyboard focus on it, then the control sees
        // the press.
        ActivateUI();
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (auto controlSite = containerSite_.As<IOleControlSite>())
            controlSite->OnFocus(message == WM_SETFOCUS ? TRUE : FALSE);
        break;
    default:
        break;
    }
    // Every message except WM_PAINT reaches ProcessWindowMessage after the handling above. If it
    // reports the message handled, its result replaces DefWindowProc's.
    LRESULT result = 0;
    if (ProcessWindowMessage(hwnd, message, wParam, lParam, &result))
        return result;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace atl
