// The Qt display backend: each top-level window is a Qt widget showing its backing bitmap; Qt input
// becomes window messages. With QT_QPA_PLATFORM=offscreen it runs without a display.
#pragma once

#include "platform/user_backend.h"

#include <string>

class QWidget;

namespace user::qt {

// Creates the Qt application object when there is none yet (keeping argc and argv alive is the
// caller's duty, as Qt requires), sets LC_NUMERIC back to "C" (Qt takes the user's locale), installs
// the backend on the real clock and resets the window manager. A `screen` with a width reports that
// screen size instead of Qt's (the offscreen platform's own is 800x600); `bitsPerPixel` 0 keeps 32.
void Start(int& argc, char** argv, SIZE screen = {0, 0}, int bitsPerPixel = 0);
void Stop();

// The widget that shows a top-level window (null for other windows): tests send Qt events to it.
QWidget* WidgetOf(HWND topLevel);
// Lets Qt deliver what it has queued (input, paints) without waiting.
void ProcessEvents();
// A picture of the whole screen as the display shows it (under X, the root window).
bool SaveScreenshot(const std::string& path);

} // namespace user::qt
