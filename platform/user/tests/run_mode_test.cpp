// The run mode on the headless screen and the fake clock: a tiny program driven by an input
// script, its message boxes and template dialogs logged and answered, the start-up screenshot and
// closing on SIGTERM.
#include "platform/run_mode.h"

#include "platform/clock.h"
#include "platform/gdi.h"
#include "platform/user_classes.h"
#include "platform/user_headless.h"
#include "platform/winctl.h"
#include "platform/winuser.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace rm = user::runmode;

// The key code MainProc compares with the wParam of WM_KEYDOWN; scripts name it "key F2".
constexpr int kOpenDialogKey = VK_F1 + 1; // F2
// The Apply button's command id; NameDialogProc ends the dialog with it, so DialogBoxIndirectParam
// returns 100 after Apply.
constexpr int kApplyId = 100;

// The program under test: a main window with an edit; a click in the top left corner asks a
// question, F2 opens a template dialog.
struct Program {
    HWND main = nullptr;
    HWND edit = nullptr;
    // Each MessageBox result, in the order the questions were asked.
    std::vector<int> boxAnswers;
    // Each DialogBoxIndirectParam result, appended once the dialog's modal loop has returned.
    std::vector<INT_PTR> dialogResults;
    // The text of the dialog's edit when the last dialog ended; each dialog overwrites it.
    std::string dialogEditOnEnd;
    // How many WM_CLOSE messages reached the main window. Each one also destroys the window and
    // ends the loop with exit code 3.
    int closes = 0;
    bool marked = false; // a right click paints the client area red
};
// The window and dialog procedures are plain functions, so they reach the running test's Program
// through this pointer. SetUp sets it and TearDown clears it.
Program* g_program = nullptr;

// OK, Cancel and Apply all end the dialog with their own id after copying the edit's text. Any
// other message returns FALSE, which leaves it to the dialog's default handling.
INT_PTR NameDialogProc(HWND dlg, UINT m, WPARAM wp, LPARAM)
{
    if (m == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL || LOWORD(wp) == kApplyId)) {
        char text[64] = {};
        // Control 11 is the edit in NameDialog's template; the 64-byte buffer holds at most 63
        // characters.
        GetDlgItemText(dlg, 11, text, sizeof text);
        g_program->dialogEditOnEnd = text;
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}

// Builds a fresh template on each call, with the edit starting as "Earth". OK is the default push
// button, so a RETURN in the dialog chooses it.
DialogTemplate NameDialog()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.caption = "Name the place";
    t.cx = 160;
    t.cy = 80;
    t.items = {
        {WC_STATIC, "&Name:", 10, WS_CHILD | WS_VISIBLE | SS_LEFT, 5, 5, 40, 10},
        {WC_EDIT, "Earth", 11, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 50, 5, 100, 12},
        {WC_STATIC, "", 12, WS_CHILD | WS_VISIBLE | SS_LEFT, 5, 20, 40, 10},
        {WC_BUTTON, "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 60, 40, 14},
        {WC_BUTTON, "&Apply", kApplyId, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 55, 60, 40, 14},
        {WC_BUTTON, "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 105, 60, 40, 14},
    };
    return t;
}

LRESULT MainProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_LBUTTONDOWN:
        // Only a click within the first 20 by 20 client pixels asks the question. The scripts
        // click at client (5, 5), which qualifies.
        if (LOWORD(lp) < 20 && HIWORD(lp) < 20)
            g_program->boxAnswers.push_back(MessageBox(h, "Save the \"place\"?", "Atlas", MB_YESNO | MB_ICONQUESTION));
        return 0;
    case WM_KEYDOWN:
        if (int(wp) == kOpenDialogKey) {
            DialogTemplate t = NameDialog();
            // The dialog runs its own modal loop inside Run's loop; the result is pushed only
            // after that loop ends.
            g_program->dialogResults.push_back(DialogBoxIndirectParam(nullptr, &t, h, &NameDialogProc, 0));
        }
        return 0;
    case WM_RBUTTONDOWN:
        g_program->marked = true;
        // Erasing and invalidating the whole client area makes the next WM_PAINT fill it red.
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (g_program->marked) {
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            // Fills only rcPaint, the area that was invalid.
            FillRect(dc, &ps.rcPaint, red);
            DeleteObject(red);
        }
        EndPaint(h, &ps);
        return 0;
    }
    case WM_CLOSE:
        ++g_program->closes;
        // Destroying the window leads to WM_DESTROY and so to the quit with code 3.
        DestroyWindow(h);
        return 0;
    case WM_DESTROY:
        // Exit code 3 marks an end through the main window, apart from the 0 and 9 that close
        // actions post themselves.
        PostQuitMessage(3);
        return 0;
    default:
        return DefWindowProc(h, m, wp, lp);
    }
}

std::string ReadFile(const fs::path& p)
{
    // Binary mode keeps a PNG's bytes unchanged.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    // A final newline does not add an empty last element.
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class RunMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        // The process id and the test's name give each test its own directory, so concurrent runs
        // do not share files.
        dir = fs::path(tmp && *tmp ? tmp : "/tmp") / ("run_mode_test_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // 640 by 480 is the screen size the first test's screenshot checks.
        user::headless::Start(640, 480);
        WNDCLASS wc{};
        wc.lpfnWndProc = &MainProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "RunModeMain";
        ASSERT_NE(RegisterClass(&wc), 0);
        // Set only after the class is registered, before any window of it exists.
        g_program = &program;
    }
    void TearDown() override
    {
        // The run mode is ended before the headless screen it works on is stopped.
        rm::End();
        user::headless::Stop();
        g_program = nullptr;
        std::error_code ec;
        // The error_code overload reports a failed removal in ec instead of throwing from
        // TearDown.
        fs::remove_all(dir, ec);
    }

    void CreateMain()
    {
        // The main window is placed at screen (40, 30) with an outer size of 300 by 200.
        program.main = CreateWindowEx(0, "RunModeMain", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 300, 200,
                                      nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(program.main, nullptr);
        // The edit has child id 5 and sits at client (40, 40) of the main window.
        program.edit = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 40, 40, 200, 20, program.main,
                                      reinterpret_cast<HMENU>(uintptr_t(5)), nullptr, nullptr);
        SetFocus(program.main); // keys go to the main window until the edit is clicked
    }

    // The program's loop; returns its exit code (-1 when it had to be stopped).
    int Run()
    {
        MSG m;
        // Bounding the loop at 100000 messages makes a program that never quits return -1 instead
        // of hanging the test.
        for (int guard = 0; guard < 100000; ++guard) {
            BOOL r = GetMessage(&m, nullptr, 0, 0);
            // GetMessage returns 0 on WM_QUIT, whose wParam is the exit code, and -1 on error.
            if (r <= 0)
                return int(m.wParam);
            // TranslateMessage turns key presses into WM_CHAR, which is what the edit types from.
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        return -1;
    }

    void WriteScript(const std::string& text)
    {
        // The temporary stream is flushed and closed at the end of this statement, before Begin
        // reads the file.
        std::ofstream(dir / "input.txt") << text;
        settings.inputScript = (dir / "input.txt").string();
    }

    void Begin()
    {
        std::string error;
        // Begin returns 0 on success and otherwise fills error, which is printed with the failure.
        ASSERT_EQ(rm::Begin(settings, &error), 0) << error;
    }

    fs::path dir;
    Program program;
    rm::Settings settings;
};

TEST_F(RunMode, AScriptDrivesTheProgramAndItsDialogsAreLoggedAndAnswered)
{
    CreateMain();
    RECT client{};
    POINT origin{0, 0};
    // Script coordinates are screen coordinates. The client origin on screen plus 5 lands at
    // client (5, 5), inside the question corner.
    ClientToScreen(program.main, &origin);
    GetClientRect(program.main, &client);
    POINT editAt{0, 0};
    ClientToScreen(program.edit, &editAt);
    settings.program = "tester";
    settings.dialogLog = (dir / "dialogs.log").string();
    settings.answersGiven = true;
    // The answers are used one per message box or dialog, in order.
    settings.answers = {"no", "nonesuch", "apply"};
    std::string shot = (dir / "mid.png").string();
    std::ostringstream script;
    script << "100 click " << origin.x + 5 << ' ' << origin.y + 5 << "\n" // question: answered No
           << "150 click " << origin.x + 5 << ' ' << origin.y + 5 << "\n" // "nonesuch": default Yes
           << "200 key F2\n"                                              // dialog: Apply
           << "250 key F2\n"                                              // dialog: no answers left, OK
           << "300 click " << editAt.x + 5 << ' ' << editAt.y + 5 << "\n"
           << "310 text Caf\xC3\xA9 ok\n"
           << "320 key SHIFT+X\n"
           << "400 screenshot " << shot << "\n"
           << "500 close\n";
    WriteScript(script.str());
    Begin();
    // The fake clock: the run mode advances it to each script time, so the elapsed time is exact.
    uint64_t start = platform_clock::NowMs();

    EXPECT_EQ(Run(), 3);
    // The last event is the close at 500, so exactly 500 ms pass.
    EXPECT_EQ(platform_clock::NowMs() - start, 500u);
    EXPECT_EQ(program.closes, 1);
    EXPECT_EQ(program.boxAnswers, (std::vector<int>{IDNO, IDYES}));
    EXPECT_EQ(program.dialogResults, (std::vector<INT_PTR>{kApplyId, IDOK}));
    // The script typed into the main window's edit, not into the dialog, so both dialogs ended
    // with the template's text.
    EXPECT_EQ(program.dialogEditOnEnd, "Earth");
    // Each log line is one JSON object. The fields shared by both questions form this prefix, and
    // the answer closes the line.
    const std::string question =
        R"({"program":"tester","kind":"question","caption":"Atlas","text":"Save the \"place\"?",)";
    const std::string dialog =
        R"({"program":"tester","kind":"dialog","caption":"Name the place","text":"Name:\nEarth",)";
    EXPECT_EQ(Lines(ReadFile(settings.dialogLog)), (std::vector<std::string>{
                                                       question + R"("answer":"No"})",
                                                       question + R"("answer":"Yes"})",
                                                       dialog + R"("answer":"Apply"})",
                                                       dialog + R"("answer":"OK"})",
                                                   }));
    // The screenshot was taken while the program ran: a PNG of the whole screen.
    std::string png = ReadFile(shot);
    ASSERT_GT(png.size(), 24u);
    // Bytes 1 to 3 of the PNG signature.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Reads a big-endian 32-bit value. The IHDR width is at offset 16 and the height at 20, after
    // the 8-byte signature and the chunk's length and type.
    auto be32 = [&](size_t at) {
        return (unsigned(uint8_t(png[at])) << 24) | (unsigned(uint8_t(png[at + 1])) << 16) |
               (unsigned(uint8_t(png[at + 2])) << 8) | unsigned(uint8_t(png[at + 3]));
    };
    // The image has the headless screen's size, so it shows the whole screen rather than one
    // window.
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 480u);
}

// A program that fell behind its script (busy past the times of both the click and the
// screenshot) is photographed once it has handled and painted the click.
TEST_F(RunMode, AScreenshotDueTogetherWithInputShowsWhatTheInputDid)
{
    CreateMain();
    // A client point away from the question corner; the right click there marks the window red.
    POINT at{150, 100};
    ClientToScreen(program.main, &at);
    std::string shot = (dir / "late.png").string();
    std::ostringstream script;
    script << "100 rclick " << at.x << ' ' << at.y << "\n"
           << "120 screenshot " << shot << "\n"
           << "130 close\n";
    WriteScript(script.str());
    Begin();
    // Painting first means any red seen later comes only from the right click.
    UpdateWindow(program.main);
    // Jumping past 130 ms makes the click, the screenshot and the close all due at the same
    // moment.
    platform_clock::Advance(1000); // the program was busy until long after both
    COLORREF seen = CLR_INVALID;
    std::string atClose = (dir / "close.png").string();
    rm::SetCloseAction([&] {
        user::headless::SaveScreenPng(atClose);
        // ComposeScreen returns a new bitmap, which this action deletes after reading it.
        HBITMAP screen = user::headless::ComposeScreen();
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, screen);
        seen = GetPixel(dc, at.x, at.y);
        // The old object is put back before the DC is deleted, so the screen bitmap is not deleted
        // while still selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(screen);
        // Quitting with 0 rather than closing the main window makes Run return 0.
        PostQuitMessage(0);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(program.marked);
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_EQ(seen, RGB(255, 0, 0)) << "the close came before the click was painted";
    // The screenshot shows the same screen.
    EXPECT_EQ(ReadFile(shot), ReadFile(atClose));
}

TEST_F(RunMode, TypedTextAndKeysReachTheFocus)
{
    CreateMain();
    POINT editAt{0, 0};
    ClientToScreen(program.edit, &editAt);
    std::ostringstream script;
    // CreateMain focused the main window; this click moves the focus to the edit.
    script << "10 click " << editAt.x + 5 << ' ' << editAt.y + 5 << "\n"
           << "20 text Caf\xC3\xA9 o\n"
           << "30 key SHIFT+K\n"
           << "31 key BACK\n"
           << "32 key 2\n"
           << "40 close\n";
    WriteScript(script.str());
    std::string seen;
    // The edit's text is read when the main window is asked to close.
    settings.program = "tester";
    Begin();
    rm::SetCloseAction([&] {
        char text[64] = {};
        GetWindowText(program.edit, text, sizeof text);
        seen = text;
        // Exit code 9 shows that the loop ended through this action.
        PostQuitMessage(9);
    });
    EXPECT_EQ(Run(), 9);
    EXPECT_EQ(seen, "Caf\xE9 o2");
}

TEST_F(RunMode, AModalDialogGivesTheActivationAndFocusBackToItsOwner)
{
    CreateMain();
    std::ostringstream script;
    // F2 opens the dialog, and its modal loop takes the following RETURN.
    script << "10 key F2\n"
           << "20 key RETURN\n" // the dialog's default button
           << "30 close\n";
    WriteScript(script.str());
    Begin();
    HWND activeAfter = nullptr, focusAfter = nullptr;
    rm::SetCloseAction([&] {
        activeAfter = GetActiveWindow();
        focusAfter = GetFocus();
        PostQuitMessage(0);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(program.dialogResults, (std::vector<INT_PTR>{IDOK}));
    // Once the dialog ends, activation goes back to its owner.
    EXPECT_EQ(activeAfter, program.main);
    ASSERT_NE(focusAfter, nullptr);
    // The focus may land on the main window itself or on its edit.
    EXPECT_TRUE(focusAfter == program.main || IsChild(program.main, focusAfter));
}

TEST_F(RunMode, ACloseDuringAModalDialogEndsTheDialogThenTheProgram)
{
    CreateMain();
    // Nobody answers: the dialog waits for a user who is not there.
    settings.dialogLog.clear();
    WriteScript("10 key F2\n30 close\n");
    Begin();
    bool dialogUpAtClose = true;
    rm::SetCloseAction([&] {
        // The close action runs only once the dialog's loop has ended.
        dialogUpAtClose = program.dialogResults.empty();
        // Closing through MainProc counts the close and quits with code 3.
        PostMessage(program.main, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(Run(), 3);
    EXPECT_EQ(program.dialogResults, (std::vector<INT_PTR>{IDCANCEL})) << "ended as its Cancel would";
    EXPECT_FALSE(dialogUpAtClose);
    EXPECT_EQ(program.closes, 1);
}

TEST_F(RunMode, SigtermEndsAModalLoopAndOneThatStartsWhileTheCloseWaits)
{
    CreateMain();
    settings.dialogLog.clear();
    Begin();
    rm::SetCloseAction([&] { PostMessage(program.main, WM_CLOSE, 0, 0); });
    {
        // While outer exists a modal loop is in progress, and the close waits for the end of this
        // block.
        rm::ModalLoop outer;
        ASSERT_EQ(std::raise(SIGTERM), 0);
        MSG m;
        // ModalGetMessage reports false, telling the waiting loop to end.
        EXPECT_FALSE(user::ModalGetMessage(&m)) << "the signal ends the loop that waits";
        EXPECT_TRUE(rm::ClosePending());
        // A second dialog opened meanwhile ends at once, as cancelled.
        DialogTemplate t = NameDialog();
        // Opened while the close waits, the dialog ends at once with IDCANCEL.
        EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, program.main, &NameDialogProc, 0), IDCANCEL);
        EXPECT_EQ(program.closes, 0) << "the main window waits for the modal loops";
    }
    // Once outer is gone, the pending close runs in the program's loop.
    EXPECT_EQ(Run(), 3);
    EXPECT_EQ(program.closes, 1);
    // Running the close action clears the pending close.
    EXPECT_FALSE(rm::ClosePending());
}

TEST_F(RunMode, TheScreenshotWaitsForIdleAndForEveryDocument)
{
    // expectedMs is the close's time after Begin; a completeAt of 0 means the document never
    // completes.
    struct Case {
        const char* what;
        bool pending;
        uint64_t completeAt; // 0: never
        uint64_t expectedMs;
    } cases[] = {
        {"idle at once", false, 0, 0},
        {"a document completing at 3000", true, 3000, 3000},
        {"a document that never completes: 10 s", true, 0, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user::headless::Stop();
        // Each case gets a fresh 200 by 150 screen with no windows left from the previous case.
        user::headless::Start(200, 150);
        fs::path shot = dir / "shot.png";
        fs::remove(shot);
        HWND w = CreateWindowEx(0, WC_STATIC, "x", WS_POPUP | WS_VISIBLE, 10, 10, 50, 40, nullptr, nullptr, nullptr,
                                nullptr);
        ASSERT_NE(w, nullptr);
        rm::Settings s;
        s.program = "tester";
        s.screenshot = shot.string();
        std::string error;
        ASSERT_EQ(rm::Begin(s, &error), 0);
        uint64_t start = platform_clock::NowMs();
        // Static so that the capture-free timer callback can name it. A lambda with captures could
        // not convert to a timer procedure.
        static int document;
        if (c.pending)
            rm::DocumentPending(&document);
        if (c.completeAt)
            SetTimer(nullptr, 0, UINT(c.completeAt), [](HWND, UINT, UINT_PTR id, DWORD) {
                KillTimer(nullptr, id);
                rm::DocumentComplete(&document);
            });
        uint64_t closedAt = 0;
        bool existedAtClose = false;
        rm::SetCloseAction([&] {
            closedAt = platform_clock::NowMs() - start;
            existedAtClose = fs::exists(shot);
            PostQuitMessage(0);
        });
        Run();
        // The close follows the screenshot. The screenshot waits until the program is idle, for a
        // pending document until it completes, and at most 10000 ms.
        EXPECT_EQ(closedAt, c.expectedMs);
        EXPECT_TRUE(existedAtClose);
        // Ending the run mode here lets the next case call Begin again.
        rm::End();
    }
}

TEST_F(RunMode, SigtermClosesTheProgramAsItsExitDoes)
{
    CreateMain();
    Begin();
    // A timer keeps the program busy; the signal arrives from outside while it waits.
    SetTimer(program.main, 1, 1000, nullptr);
    // The signal closes the main window as a WM_CLOSE would, hence closes 1 and exit code 3.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(Run(), 3);
    EXPECT_EQ(program.closes, 1);
}

TEST_F(RunMode, AMalformedScriptStopsTheStartWithItsLine)
{
    WriteScript("10 move 1 1\n20 wiggle\n");
    std::string error;
    EXPECT_EQ(rm::Begin(settings, &error), 2);
    EXPECT_NE(error.find("input.txt:2:"), std::string::npos) << error;
    // A refused start leaves the run mode inactive.
    EXPECT_FALSE(rm::Active());
    settings.inputScript = (dir / "missing.txt").string();
    EXPECT_EQ(rm::Begin(settings, &error), 2);
    EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
}

TEST_F(RunMode, WithoutLogOrAnswersDialogsAreLeftToTheUser)
{
    CreateMain();
    settings.dialogLog.clear();
    Begin();
    // Without a log or answers, the run mode does not answer dialogs itself.
    EXPECT_FALSE(rm::AnswersDialogs());
    // The headless screen's own queue of answers replies instead, and MessageBoxes records each
    // box shown.
    user::headless::AnswerMessageBoxes({IDNO});
    EXPECT_EQ(MessageBox(program.main, "q", "c", MB_YESNO), IDNO);
    EXPECT_EQ(user::headless::MessageBoxes().size(), 1u);
}

} // namespace
