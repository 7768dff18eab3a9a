// The window side of a control: its own window class, paint through OnDraw, the focus and UI
// activation on a click, the container told of both, and every message then offered to the
// control's ProcessWindowMessage.
#pragma once

#include "platform/com/ole.h"
#include "platform/winuser.h"

namespace atl {

class ControlWindow {
public:
    ControlWindow() = default;
    virtual ~ControlWindow();
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    // A child of `parent` over `rect` (client coordinates of the parent), with the extra styles.
    HWND CreateControlWindow(HWND parent, const RECT& rect, DWORD style = 0, DWORD exStyle = 0);
    void DestroyControlWindow();
    HWND Window() const { return hwnd_; }
    // What the control paints, into any device context (a container's draw goes through here).
    void DrawContent(HDC dc, const RECT& bounds) { OnDraw(dc, bounds); }

    // The container's site: told of focus changes (IOleControlSite::OnFocus) and of UI activation
    // (IOleInPlaceSite::OnUIActivate, OnUIDeactivate) when it has those interfaces.
    void SetContainerSite(IOleClientSite* site);
    // Makes the control UI active (once until deactivated: the site hears of it then) and gives its
    // window the focus. A click in the window does this before the control sees the press.
    void ActivateUI();
    // Ends UI activation; the site hears of it when the control was UI active.
    void DeactivateUI();
    bool IsUIActive() const { return uiActive_; }

protected:
    // Paints into `dc` within `bounds` (the client rectangle when painting the window).
    virtual void OnDraw(HDC dc, const RECT& bounds) = 0;
    // True when the control handled the message; *result is then its answer.
    virtual bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;

private:
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    com::ComPtr<IOleClientSite> containerSite_;
    bool uiActive_ = false;
};

} // namespace atl
