// The title-tip window of the catalog list: a borderless-looking topmost popup that lets the pointer
// through to the control below it and is painted by the control when it is shown.
#pragma once

#include "platform/winuser.h"

namespace oklamo {

class CTooltipWnd {
public:
    CTooltipWnd() = default;
    ~CTooltipWnd() { Destroy(); }
    CTooltipWnd(const CTooltipWnd&) = delete;
    CTooltipWnd& operator=(const CTooltipWnd&) = delete;

    // Creates the popup ("Tooltip", WS_POPUP | WS_BORDER, tool window, topmost, empty rectangle)
    // once; false when it cannot be created.
    bool Create();
    void Destroy();
    HWND Window() const { return hwnd_; }
    bool IsVisible() const { return hwnd_ && IsWindowVisible(hwnd_); }

private:
    HWND hwnd_ = nullptr;
};

} // namespace oklamo
