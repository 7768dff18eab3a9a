// The demo on the Qt backend, without a display: synthetic Qt events in, window messages out.
#include "../demo.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>
#include <QWidget>

#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/user_qt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

int g_argc = 1;
char g_name[] = "wm_demo_tests";
char* g_argv[] = {g_name, nullptr};

// Each test gets its own Qt start and demo window at (40, 30), 400 by 300, and Qt is stopped again
// after it.
class DemoOnQt : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument 0 keeps a QT_QPA_PLATFORM already set in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        user::qt::Start(g_argc, g_argv);
        state = wmdemo::Create(40, 30, 400, 300);
        ASSERT_NE(state, nullptr);
        // Runs the loop briefly so the window's startup messages are handled before its widget is
        // looked up.
        PumpFor(std::chrono::milliseconds(50));
        widget = user::qt::WidgetOf(state->frame);
        ASSERT_NE(widget, nullptr);
    }
    void TearDown() override { user::qt::Stop(); }

    // The application's loop, as a program runs it, for a while.
    void PumpFor(std::chrono::milliseconds span)
    {
        // A do-while, so even a zero span drains the queue once.
        auto end = std::chrono::steady_clock::now() + span;
        do {
            MSG m;
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                // WM_QUIT ends pumping at once and is recorded for the close test; messages after
                // it stay queued.
                if (m.message == WM_QUIT) {
                    quit = true;
                    return;
                }
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
            // Qt events are processed after each drain, and the messages they produce are taken on
            // the next pass.
            user::qt::ProcessEvents();
        } while (std::chrono::steady_clock::now() < end);
    }

    // Sends a mouse event to the frame's widget at a screen point, as Qt delivers it.
    void Mouse(QEvent::Type type, POINT screen, Qt::MouseButtons held)
    {
        RECT wr;
        GetWindowRect(state->frame, &wr);
        QPoint global(screen.x, screen.y);
        // Widget-local coordinates are measured from the window's outer rectangle, which the
        // widget's geometry matches.
        QPoint local(screen.x - wr.left, screen.y - wr.top);
        // Moves carry no button of their own; `held` gives the buttons down during the event.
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
    // The widget's geometry is the outer rectangle passed to Create.
    EXPECT_EQ(widget->geometry(), QRect(40, 30, 400, 300));
    EXPECT_TRUE(widget->windowFlags() & Qt::FramelessWindowHint); // the frame is drawn by us
    EXPECT_EQ(widget->windowTitle(), QString("Window manager demo"));
}

TEST_F(DemoOnQt, ADragFollowsTheMouseOutsideTheWindowAndIsDrawn)
{
    POINT a = CanvasToScreen(30, 40);
    POINT b = CanvasToScreen(80, 60);
    // Screen (5, 5) lies above and to the left of the window at (40, 30), so its canvas
    // coordinates are negative.
    POINT outside{5, 5}; // left of and above the whole window
    Mouse(QEvent::MouseMove, a, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
    Mouse(QEvent::MouseMove, b, Qt::LeftButton);
    Mouse(QEvent::MouseMove, outside, Qt::LeftButton);
    // The release happens outside the window; only the capture taken on the press brings it to the
    // canvas.
    Mouse(QEvent::MouseButtonRelease, outside, Qt::NoButton);
    PumpFor(std::chrono::milliseconds(30));

    POINT canvasOrigin = CanvasToScreen(0, 0);
    ASSERT_EQ(state->trail.size(), 3u);
    EXPECT_EQ(state->trail[0], (POINT{30, 40}));
    EXPECT_EQ(state->trail[1], (POINT{80, 60}));
    // The trail holds canvas client points, so the outside point is its screen position minus the
    // canvas origin.
    EXPECT_EQ(state->trail[2], (POINT{5 - canvasOrigin.x, 5 - canvasOrigin.y})); // negative: outside
    EXPECT_LT(state->trail[2].x, 0);
    EXPECT_FALSE(state->captured);
    EXPECT_EQ(GetCapture(), nullptr);

    // The trail is in the window's bitmap and on the widget.
    RECT wr;
    GetWindowRect(state->frame, &wr);
    // (55, 50) is the midpoint of (30, 40) and (80, 60).
    POINT mid = CanvasToScreen(55, 50); // on the line from a to b
    // The backing bitmap covers the whole window, so the pixel is addressed relative to the outer
    // rectangle.
    EXPECT_EQ(gdi::BitmapPixel(user::BackingBitmap(state->frame), mid.x - wr.left, mid.y - wr.top),
              wmdemo::kTrailColour);
    // Checks that the pixel Qt shows matches the bitmap.
    QImage shown = widget->grab().toImage();
    QRgb px = shown.pixel(mid.x - wr.left, mid.y - wr.top);
    EXPECT_EQ(RGB(qRed(px), qGreen(px), qBlue(px)), wmdemo::kTrailColour);
}

TEST_F(DemoOnQt, TheTimerRunsOnTheRealClock)
{
    // The 10-second deadline only bounds a stalled timer; at kTimerMs of 40, three ticks need
    // about 120 ms.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (state->ticks < 3 && std::chrono::steady_clock::now() < deadline)
        PumpFor(std::chrono::milliseconds(20));
    EXPECT_GE(state->ticks, 3);
    EXPECT_GT(state->markerX, 0);
}

std::vector<std::pair<UINT, WPARAM>> g_seen;
WNDPROC g_frameProc = nullptr;
// Records key and wheel messages; for the wheel only the signed delta from the high word is kept,
// since the low word carries key state.
LRESULT Recorder(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR || m == WM_MOUSEWHEEL)
        g_seen.push_back({m, m == WM_MOUSEWHEEL ? WPARAM(GET_WHEEL_DELTA_WPARAM(w)) : w});
    return CallWindowProc(g_frameProc, h, m, w, l);
}

TEST_F(DemoOnQt, KeysAndTheWheelReachTheFocusWindow)
{
    // Precondition: keys go to the focus window, which must be the frame.
    ASSERT_EQ(GetFocus(), state->frame);
    g_seen.clear();
    g_frameProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(state->frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Recorder)));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    // This press is expected to arrive only as WM_CHAR 0xE9, with no WM_KEYDOWN recorded for it.
    QKeyEvent eacute(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("\xC3\xA9"));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
    QApplication::sendEvent(widget, &eacute);
    POINT at = CanvasToScreen(10, 10);
    QWheelEvent wheel(QPointF(10, 10), QPointF(at.x, at.y), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    PumpFor(std::chrono::milliseconds(30));
    // Puts the demo's procedure back before checking, so later messages no longer reach Recorder.
    SetWindowLongPtr(state->frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProc));
    // WM_CHAR comes between the down and the up, because TranslateMessage in PumpFor makes it from
    // the WM_KEYDOWN.
    EXPECT_EQ(g_seen,
              (std::vector<std::pair<UINT, WPARAM>>{
                  {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}, {WM_CHAR, 0xE9}, {WM_MOUSEWHEEL, WPARAM(-120)}}));
}

TEST_F(DemoOnQt, ClosingTheWidgetClosesTheWindowAndEndsTheLoop)
{
    // Passes only if the close goes through the queue as WM_CLOSE, destroys the frame and posts
    // WM_QUIT.
    widget->close(); // Qt's close request becomes WM_CLOSE through the queue
    PumpFor(std::chrono::milliseconds(30));
    EXPECT_TRUE(quit);
    EXPECT_FALSE(IsWindow(state->frame));
}

} // namespace

namespace {

using QtClipboard = DemoOnQt;

TEST_F(QtClipboard, OursGoesToQtAndQtsComesBack)
{
    ASSERT_TRUE(OpenClipboard(state->frame));
    EmptyClipboard();
    const char text[] = "Earth \xE9";
    // GMEM_FIXED makes the handle the block's address, so the text can be copied straight into it.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof text);
    std::memcpy(block, text, sizeof text);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    // The single-byte CF_TEXT must come out on the Qt side as the same character in UTF-8.
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("Earth \xC3\xA9"));

    // A bottom-up 24-bit picture, as a copy of the globe is.
    BITMAPINFO bmi{};
    bmi.bmiHeader.biWidth = 2;
    // A positive height makes the bitmap bottom-up.
    bmi.bmiHeader.biHeight = 2;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(picture);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    // DC coordinates are top-down, so (0, 0) is the top-left pixel even though it is stored in the
    // last row.
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    SetPixel(dc, 1, 1, RGB(0, 0, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    ASSERT_TRUE(OpenClipboard(state->frame));
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, picture);
    CloseClipboard();
    QImage image = QApplication::clipboard()->image();
    ASSERT_EQ(image.size(), QSize(2, 2));
    // The alpha byte is masked off; red at (0, 0) shows the bottom-up rows were turned the right
    // way up.
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, 0x0000FFu);

    QApplication::clipboard()->setText(QString::fromUtf8("Mars \xC3\xA9"));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    // No owner is needed to read the clipboard.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Qt's UTF-8 text must come back in CF_TEXT as the single-byte form.
    EXPECT_STREQ(static_cast<const char*>(GetClipboardData(CF_TEXT)), "Mars \xE9");
    CloseClipboard();
}

} // namespace

namespace {

using QtWindows = DemoOnQt;

TEST_F(QtWindows, RegionsBecomeMasksAndExtendedStylesBecomeFlags)
{
    // Reuses the demo's canvas class as a borderless top-level popup.
    HWND tip = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "WmDemoCanvas", "", WS_POPUP | WS_VISIBLE, 300, 200, 60,
                              40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(tip);
    HRGN shape = CreateRectRgn(0, 0, 30, 40);
    SetWindowRgn(tip, shape, TRUE);
    PumpFor(std::chrono::milliseconds(20));
    QWidget* w = user::qt::WidgetOf(tip);
    ASSERT_NE(w, nullptr);
    // WS_EX_TOPMOST must become WindowStaysOnTopHint, and WS_EX_TOOLWINDOW the Tool window type.
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(w->mask(), QRegion(0, 0, 30, 40));
    EXPECT_EQ(w->geometry(), QRect(300, 200, 60, 40));
    SetWindowRgn(tip, nullptr, TRUE);
    // Removing the region must clear the mask at once, without pumping.
    EXPECT_TRUE(w->mask().isEmpty());
    ShowWindow(tip, SW_HIDE);
    EXPECT_FALSE(w->isVisible());
    DestroyWindow(tip);
    // Destroying the window must drop its widget.
    EXPECT_EQ(user::qt::WidgetOf(tip), nullptr);
}

} // namespace

namespace {

using QtMessageBox = DemoOnQt;

// Written by the timer callback inside the message box's loop and read after MessageBox returns.
HWND g_box = nullptr;
bool g_boxShown = false;

// Runs inside the message box's loop: presses the right arrow (to "No") and Return on its widget.
void AnswerFromInside(HWND, UINT, UINT_PTR id, DWORD)
{
    // Killed first so the callback runs only once.
    KillTimer(nullptr, id);
    // Takes the top window as the message box.
    g_box = GetTopWindow(nullptr);
    QWidget* w = user::qt::WidgetOf(g_box);
    g_boxShown = w && w->isVisible();
    if (!w)
        return;
    // Right moves from Yes to No, and Return answers.
    for (int key : {int(Qt::Key_Right), int(Qt::Key_Return)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
}

TEST_F(QtMessageBox, IsAWindowOfOursOnScreenAnsweredByKeys)
{
    g_box = nullptr;
    g_boxShown = false;
    // Fires 50 ms later, while MessageBox is already running its own loop.
    SetTimer(nullptr, 0, 50, &AnswerFromInside);
    EXPECT_EQ(MessageBox(state->frame, "Keep the changes?", "Demo", MB_YESNO), IDNO);
    EXPECT_TRUE(g_boxShown);
    EXPECT_NE(g_box, state->frame);
    EXPECT_FALSE(IsWindow(g_box));
    // After the box is gone, its owner must be enabled and active again.
    EXPECT_TRUE(IsWindowEnabled(state->frame));
    EXPECT_EQ(GetActiveWindow(), state->frame);
}

} // namespace
