// The window side of a control: its own window class, paint through OnDraw, the focus on a click,
// and every message then offered to the control's ProcessWindowMessage.
#pragma once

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

protected:
    // Paints into `dc` within `bounds` (the client rectangle when painting the window).
    virtual void OnDraw(HDC dc, const RECT& bounds) = 0;
    // True when the control handled the message; *result is then its answer.
    virtual bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;

private:
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
};

} // namespace atl
