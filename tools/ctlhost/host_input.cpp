/*
 * Delivers synthetic mouse and key input to a control's frame window. When a Qt widget backs the
 * frame, a QMouseEvent or QKeyEvent is built and sent to it at once; in headless run mode, or with
 * no widget, the input goes to the platform user layer's queues instead. The held-button state is
 * shared across calls, so moves between a press and a release report the left button as held.
 */
#include "host_input.h"

#include "platform/run_mode.h"
#include "platform/user_backend.h"
#include "platform/user_qt.h"
#include "platform/winuser.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace ctlhost {

namespace {

// Buttons held between calls: set by a press, cleared by a release, read by every event built.
Qt::MouseButtons g_held = Qt::NoButton;

QWidget* WidgetFor(HWND frame)
{
    // In headless mode no widget is used even if one exists, so input takes the queue path.
    if (user::runmode::Active() && user::runmode::Current().display == user::runmode::Display::Headless)
        return nullptr;
    return user::qt::WidgetOf(frame);
}

int QtKey(int vk)
{
    switch (vk) {
    case VK_UP:
        return Qt::Key_Up;
    case VK_DOWN:
        return Qt::Key_Down;
    case VK_LEFT:
        return Qt::Key_Left;
    case VK_RIGHT:
        return Qt::Key_Right;
    case VK_HOME:
        return Qt::Key_Home;
    case VK_END:
        return Qt::Key_End;
    case VK_PRIOR:
        return Qt::Key_PageUp;
    case VK_NEXT:
        return Qt::Key_PageDown;
    case VK_RETURN:
        return Qt::Key_Return;
    case VK_ESCAPE:
        return Qt::Key_Escape;
    case VK_SPACE:
        return Qt::Key_Space;
    case VK_TAB:
        return Qt::Key_Tab;
    case VK_BACK:
        return Qt::Key_Backspace;
    case VK_DELETE:
        return Qt::Key_Delete;
    default:
        if (vk >= 'A' && vk <= 'Z')
            return Qt::Key_A + (vk - 'A');
        if (vk >= '0' && vk <= '9')
            return Qt::Key_0 + (vk - '0');
        // 0 means no Qt key; SendKey then queues the virtual key instead.
        return 0;
    }
}

} // namespace

void SendMouse(HWND frame, MouseAction action, POINT screen)
{
    QWidget* widget = WidgetFor(frame);
    if (!widget) {
        if (action == MouseAction::Move)
            user::QueueMouseMove(screen);
        else
            user::QueueMouseButton(user::MouseButton::Left, action == MouseAction::Press, screen);
        return;
    }
    RECT wr;
    GetWindowRect(frame, &wr);
    QPoint global(screen.x, screen.y);
    // Local coordinates are relative to the window's top-left: screen (150, 90) with the window at
    // (100, 40) gives (50, 50).
    QPoint local(screen.x - wr.left, screen.y - wr.top);
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    if (action == MouseAction::Press) {
        type = QEvent::MouseButtonPress;
        button = Qt::LeftButton;
        // Set before the event is built, so a press reports the left button held; a release clears
        // it first, so its held mask is empty.
        g_held = Qt::LeftButton;
    } else if (action == MouseAction::Release) {
        type = QEvent::MouseButtonRelease;
        button = Qt::LeftButton;
        g_held = Qt::NoButton;
    }
    QMouseEvent event(type, local, global, button, g_held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void SendKey(HWND frame, int virtualKey, bool down)
{
    QWidget* widget = WidgetFor(frame);
    int key = QtKey(virtualKey);
    // A key Qt has no mapping for is queued even when a widget exists.
    if (!widget || !key) {
        user::QueueKey(virtualKey, down);
        return;
    }
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace ctlhost
