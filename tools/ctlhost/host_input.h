// ctlhost's scripted input: on the Qt displays as Qt input events to the frame's widget, so they take
// the path a user's input takes; on the headless screen through the window manager's input queue.
#pragma once

#include "platform/wingdi.h" // HWND, POINT

namespace ctlhost {

enum class MouseAction { Move, Press, Release };

// `frame` is the top-level window that holds the control; `screen` a screen point.
void SendMouse(HWND frame, MouseAction action, POINT screen);
// A virtual key pressed or released (keys without a Qt equivalent go through the queue).
void SendKey(HWND frame, int virtualKey, bool down);

} // namespace ctlhost
