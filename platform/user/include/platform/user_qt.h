// The Qt display backend: each top-level window is a Qt widget showing its backing bitmap; Qt input
// becomes window messages. With QT_QPA_PLATFORM=offscreen it runs without a display.
#pragma once

#include "platform/user_backend.h"

#include <string>

class QWidget;

namespace user::qt {

// Creates the Qt application object when there is none yet (keeping argc and argv alive is the
// caller's duty, as Qt requires), installs the backend on the real clock and resets the window
// manager.
void Start(int& argc, char** argv);
void Stop();

// The widget that shows a top-level window (null for other windows): tests send Qt events to it.
QWidget* WidgetOf(HWND topLevel);
// Lets Qt deliver what it has queued (input, paints) without waiting.
void ProcessEvents();
// A picture of the whole screen as the display shows it (under X, the root window).
bool SaveScreenshot(const std::string& path);

} // namespace user::qt
