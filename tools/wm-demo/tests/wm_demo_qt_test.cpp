// The demo on the Qt backend, without a display: synthetic Qt events in, window messages out.
#include "../demo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include "platform/gdi.h"
#include "platform/user_qt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

int g_argc = 1;
char g_name[] = "wm_demo_tests";
char* g_argv[] = {g_name, nullptr};

class DemoOnQt : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        user::qt::Start(g_argc, g_argv);
        state = wmdemo::Create(40, 30, 400, 300);
        ASSERT_NE(state, nullptr);
        PumpFor(std::chrono::milliseconds(50));
        widget = user::qt::WidgetOf(state->frame);
        ASSERT_NE(widget, nullptr);
    }
    void TearDown() override { user::qt::Stop(); }

    // The application's loop, as a program runs it, for a while.
    void PumpFor(std::chrono::milliseconds span)
    {
        auto end = std::chrono::steady_clock::now() + span;
        do {
            MSG m;
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                if (m.message == WM_QUIT) {
                    quit = true;
                    return;
                }
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
            user::qt::ProcessEvents();
        } while (std::chrono::steady_clock::now() < end);
    }

    // Sends a mouse event to the frame's widget at a screen point, as Qt delivers it.
    void Mouse(QEvent::Type type, POINT screen, Qt::MouseButtons held)
    {
        RECT wr;
        GetWindowRect(state->frame, &wr);
        QPoint global(screen.x, screen.y);
        QPoint local(screen.x - wr.left, screen.y - wr.top);
        Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, global, button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &e);
    }

    POINT CanvasToScreen(int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(state->canvas, &p);
        return p;
    }

    wmdemo::State* state = nullptr;
    QWidget* widget = nullptr;
    bool quit = false;
};

TEST_F(DemoOnQt, TheWidgetShowsTheWindowAtItsPlace)
{
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->geometry(), QRect(40, 30, 400, 300));
    EXPECT_TRUE(widget->windowFlags() & Qt::FramelessWindowHint); // the frame is drawn by us
    EXPECT_EQ(widget->windowTitle(), QString("Window manager demo"));
}

TEST_F(DemoOnQt, ADragFollowsTheMouseOutsideTheWindowAndIsDrawn)
{
    POINT a = CanvasToScreen(30, 40);
    POINT b = CanvasToScreen(80, 60);
    POINT outside{5, 5}; // left of and above the whole window
    Mouse(QEvent::MouseMove, a, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
    Mouse(QEvent::MouseMove, b, Qt::LeftButton);
    Mouse(QEvent::MouseMove, outside, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, outside, Qt::NoButton);
    PumpFor(std::chrono::milliseconds(30));

    POINT canvasOrigin = CanvasToScreen(0, 0);
    ASSERT_EQ(state->trail.size(), 3u);
    EXPECT_EQ(state->trail[0], (POINT{30, 40}));
    EXPECT_EQ(state->trail[1], (POINT{80, 60}));
    EXPECT_EQ(state->trail[2], (POINT{5 - canvasOrigin.x, 5 - canvasOrigin.y})); // negative: outside
    EXPECT_LT(state->trail[2].x, 0);
    EXPECT_FALSE(state->captured);
    EXPECT_EQ(GetCapture(), nullptr);

    // The trail is in the window's bitmap and on the widget.
    RECT wr;
    GetWindowRect(state->frame, &wr);
    POINT mid = CanvasToScreen(55, 50); // on the line from a to b
    EXPECT_EQ(gdi::BitmapPixel(user::BackingBitmap(state->frame), mid.x - wr.left, mid.y - wr.top), wmdemo::kTrailColour);
    QImage shown = widget->grab().toImage();
    QRgb px = shown.pixel(mid.x - wr.left, mid.y - wr.top);
    EXPECT_EQ(RGB(qRed(px), qGreen(px), qBlue(px)), wmdemo::kTrailColour);
}

TEST_F(DemoOnQt, TheTimerRunsOnTheRealClock)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (state->ticks < 3 && std::chrono::steady_clock::now() < deadline)
        PumpFor(std::chrono::milliseconds(20));
    EXPECT_GE(state->ticks, 3);
    EXPECT_GT(state->markerX, 0);
}

TEST_F(DemoOnQt, ClosingTheWidgetClosesTheWindowAndEndsTheLoop)
{
    widget->close(); // Qt's close request becomes WM_CLOSE through the queue
    PumpFor(std::chrono::milliseconds(30));
    EXPECT_TRUE(quit);
    EXPECT_FALSE(IsWindow(state->frame));
}

} // namespace
