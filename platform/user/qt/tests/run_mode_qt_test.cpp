// The run mode on Qt's offscreen platform: a program started through it logs and answers its
// message box, writes the start-up screenshot and closes; a modal dialog hands the activation back.
#include <QApplication>
#include <QWidget>

#include "platform/run_mode.h"
#include "platform/user_qt.h"
#include "platform/winctl.h"
#include "platform/winuser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace rm = user::runmode;

// A private message: posting it makes MainProc open the warning box that the first test expects to
// find logged and answered.
constexpr UINT kAskMessage = WM_USER + 1;

// Window procedure of each test's main window: on kAskMessage it shows a modal OK/Cancel warning
// box and returns 0, and hands every other message to DefWindowProc.
LRESULT MainProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == kAskMessage) {
        // This caption, text and exclamation icon come back in the dialog log as "Orbit", "Disk
        // full" and kind "warning".
        MessageBox(h, "Disk full", "Orbit", MB_OKCANCEL | MB_ICONEXCLAMATION);
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

// Registers the class that each test's main window is created from; each test calls it after the
// display has been started.
void RegisterMain()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = &MainProc;
    // A system colour index plus one is the usual way to give a class background as a brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "QtRunModeMain";
    RegisterClass(&wc);
}

// Returns the file's bytes unchanged; a file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class RunModeOnQt : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        // A scratch directory under TMPDIR, or /tmp when TMPDIR is unset or empty, named with the
        // process id so that concurrent test processes do not share it.
        dir = fs::path(tmp && *tmp ? tmp : "/tmp") / ("run_mode_qt_test_" + std::to_string(getpid()));
        fs::create_directories(dir);
        // Tests run on Qt's offscreen platform so they need no display; the no-display test unsets
        // this itself.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override
    {
        // The run-mode variables are cleared so that a later test reads only the ones it sets;
        // Stop then shuts down only the Qt or in-memory display that the run mode's Start recorded
        // as started.
        for (const char* v :
             {"ATLAS_DISPLAY", "ATLAS_SCREEN", "ATLAS_DIALOG_LOG", "ATLAS_DIALOG_ANSWERS", "ATLAS_INPUT_SCRIPT"})
            unsetenv(v);
        rm::Stop();
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing during teardown.
        fs::remove_all(dir, ec);
    }

    // The program's loop with a time limit, so that a fault fails the test instead of hanging it.
    int Run(std::chrono::seconds limit)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        MSG m;
        while (std::chrono::steady_clock::now() < end) {
            // GetMessage returns 0 on WM_QUIT, and the code given to PostQuitMessage arrives in
            // wParam, so Run returns 4 or 6 in the tests. It blocks, so the deadline is only
            // checked between messages.
            if (GetMessage(&m, nullptr, 0, 0) <= 0)
                return int(m.wParam);
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        return -1;
    }

    fs::path dir;
};

// Qt keeps argc and argv for the life of the application object.
int g_argc = 0;
// Room for five arguments and the terminating null; g_args owns the characters that g_argv points
// into.
char* g_argv[8];
std::string g_args[8];

TEST_F(RunModeOnQt, AnOffscreenProgramLogsItsBoxWritesTheScreenshotAndCloses)
{
    fs::path log = dir / "dialogs.log", shot = dir / "start.png";
    setenv("ATLAS_DIALOG_LOG", log.c_str(), 1);
    setenv("ATLAS_SCREEN", "400x300", 1);
    const std::string args[] = {"qt_test", "--display", "offscreen", "--screenshot", shot.string()};
    g_argc = 5;
    for (int i = 0; i < g_argc; ++i) {
        g_args[i] = args[i];
        g_argv[i] = g_args[i].data();
    }
    g_argv[g_argc] = nullptr;
    // Start takes its own options out of argv: "--display offscreen" and "--screenshot path" go,
    // and only the program name stays, so argc becomes 1.
    ASSERT_EQ(rm::Start(g_argc, g_argv, "qt_test"), 0);
    EXPECT_EQ(g_argc, 1);
    // ATLAS_SCREEN "400x300" sets the screen size of the offscreen display.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 400);

    RegisterMain();
    HWND main = CreateWindowEx(0, "QtRunModeMain", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 150, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    // Posted rather than sent, so that the box opens inside Run's loop, after the close action is
    // set.
    PostMessage(main, kAskMessage, 0, 0);
    bool pngAtClose = false;
    // Records whether the screenshot already exists when the program is closed, then ends the loop
    // with code 4.
    rm::SetCloseAction([&] {
        pngAtClose = fs::exists(shot);
        PostQuitMessage(4);
    });
    EXPECT_EQ(Run(std::chrono::seconds(20)), 4);
    EXPECT_TRUE(pngAtClose);
    EXPECT_EQ(ReadFile(log),
              R"({"program":"qt_test","kind":"warning","caption":"Orbit","text":"Disk full","answer":"OK"})"
              "\n");
    std::string png = ReadFile(shot);
    ASSERT_GT(png.size(), 24u);
    // A PNG file begins with byte 0x89 followed by "PNG".
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The IHDR width is big-endian at bytes 16 to 19 and the height at 20 to 23; the low two bytes
    // are enough for 400 and 300.
    EXPECT_EQ(uint8_t(png[18]) * 256 + uint8_t(png[19]), 400); // IHDR width
    EXPECT_EQ(uint8_t(png[22]) * 256 + uint8_t(png[23]), 300); // and height
}

TEST_F(RunModeOnQt, WithoutADisplayTheDesktopModeSaysSoAndExitsTwo)
{
    const char* display = std::getenv("DISPLAY");
    // DISPLAY is saved and put back afterwards because the environment is shared with the tests
    // that follow.
    std::string savedDisplay = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    // With DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM all unset, DesktopReachable returns false,
    // so Start prints the message and returns 2 before Qt is started.
    setenv("ATLAS_DISPLAY", "qt", 1);
    int argc = 1;
    char name[] = "qt_test";
    char* argv[] = {name, nullptr};
    ::testing::internal::CaptureStderr();
    int status = rm::Start(argc, argv, "qt_test");
    std::string err = ::testing::internal::GetCapturedStderr();
    if (!savedDisplay.empty())
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "no display: set DISPLAY or ATLAS_DISPLAY=offscreen\n");
}

TEST_F(RunModeOnQt, SigtermWakesTheWaitingLoopAndRunsTheCloseAction)
{
    // Static because Qt keeps argc and argv for the life of its application object.
    static int argc = 1;
    static char name[] = "qt_test";
    static char* argv[] = {name, nullptr};
    setenv("ATLAS_DISPLAY", "offscreen", 1);
    ASSERT_EQ(rm::Start(argc, argv, "qt_test"), 0);
    RegisterMain();
    HWND main = CreateWindowEx(0, "QtRunModeMain", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 150, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    rm::SetCloseAction([] { PostQuitMessage(6); });
    // A safety net: without the wake-up the loop would sleep until this, far beyond the signal.
    static bool sleptThrough;
    sleptThrough = false;
    // Fires after 5000 ms, long after the signal at 200 ms, so sleptThrough only becomes true if
    // the loop missed the signal.
    SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        sleptThrough = true;
    });
    // The signal comes from outside while the loop waits with nothing to do.
    std::thread sender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The run mode is expected to turn SIGTERM into the close action, which ends the loop with
        // code 6.
        kill(getpid(), SIGTERM);
    });
    int status = Run(std::chrono::seconds(20));
    sender.join();
    EXPECT_EQ(status, 6);
    EXPECT_FALSE(sleptThrough);
}

// The dialog sets a 30 ms timer when it opens and ends itself with IDOK on the first tick, so the
// modal loop ends without any input.
INT_PTR EndOnTimer(HWND dlg, UINT m, WPARAM, LPARAM)
{
    if (m == WM_INITDIALOG) {
        SetTimer(dlg, 1, 30, nullptr);
        return TRUE;
    }
    if (m == WM_TIMER) {
        EndDialog(dlg, IDOK);
        return TRUE;
    }
    return FALSE;
}

TEST_F(RunModeOnQt, TheOwnerOfAnEndedModalDialogIsActiveAgainOnScreen)
{
    static int argc = 1;
    static char name[] = "qt_test";
    static char* argv[] = {name, nullptr};
    // Qt is started directly here, without the run mode, so this test stops it itself at the end.
    user::qt::Start(argc, argv);
    RegisterMain();
    HWND main = CreateWindowEx(0, "QtRunModeMain", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 150, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    SetActiveWindow(main);
    DialogTemplate t;
    t.caption = "Wait";
    t.cx = 80;
    t.cy = 40;
    t.items = {{WC_BUTTON, "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 10, 40, 14}};
    // DialogBoxIndirectParam runs its own modal loop and returns the value that was passed to
    // EndDialog.
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, main, &EndOnTimer, 0), IDOK);
    EXPECT_EQ(GetActiveWindow(), main);
    HWND focus = GetFocus();
    EXPECT_TRUE(focus == main || IsChild(main, focus));
    // The system's active window follows, so that keys reach the owner without a click.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Qt's activation arrives through its own events, so they are pumped for up to 5 seconds until
    // Qt's active window is the owner's widget.
    while (QApplication::activeWindow() != user::qt::WidgetOf(main) && std::chrono::steady_clock::now() < end)
        user::qt::ProcessEvents();
    EXPECT_EQ(QApplication::activeWindow(), user::qt::WidgetOf(main));
    user::qt::Stop();
}

} // namespace
