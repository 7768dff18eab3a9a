// The window manager demo: a top-level window with a drawing child that follows the mouse (with
// the capture while a button is held) and a timer that moves a marker.
#pragma once

#include "platform/winuser.h"

#include <vector>

namespace wmdemo {

struct State {
    HWND frame = nullptr;
    HWND canvas = nullptr;
    std::vector<POINT> trail; // canvas points dragged through, also outside the window
    POINT cursor{-1, -1};     // last mouse point over the canvas
    int ticks = 0;            // timer ticks seen
    int markerX = 0;          // the marker the timer moves
    bool captured = false;
};

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerMs = 40;
constexpr COLORREF kTrailColour = RGB(200, 30, 30);
constexpr COLORREF kMarkerColour = RGB(30, 90, 200);
constexpr COLORREF kCanvasColour = RGB(250, 250, 235);

// Registers the classes and opens the window (shown) at (x, y) with the given outer size.
State* Create(int x, int y, int width, int height);
State* Current();

} // namespace wmdemo
