// The headless display backend.
#include "platform/user_headless.h"

#include "core.h"

#include "platform/clock.h"
#include "platform/run_mode.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>

namespace user::headless {
namespace {

// The backend the tests drive: nothing comes from a real display, the clock is fake unless
// StartLive made it real, waits move the clock forward instead of sleeping, and message boxes are
// answered from a queue and recorded.
struct Headless final : Backend {
    SIZE screen{640, 480};
    // Milliseconds the fake clock moves on each Poll; 0 leaves it still.
    uint32_t step = 0;
    // How far past waitBase a wait may jump the fake clock: with waitBase 1000 and the default
    // limit, a wait until 700000 exceeds 601000 and is counted as a dry run.
    uint64_t waitLimit = 600000;
    uint64_t waitBase = 0; // clock when the test last acted
    // Waits that found nothing due, or a due time beyond the limit; a test reads it to see the
    // program idle.
    int dryRuns = 0;
    bool ownPeek = false; // Pump's own PeekMessage: the clock stands still for it
    bool live = false;    // a program runs on it: waits block on the real clock
    // Answers queued by AnswerMessageBoxes, each used by one box in order; once empty, boxes get
    // DefaultAnswer.
    std::deque<int> answers;
    std::vector<MessageBoxRecord> boxes;
    HCURSOR cursor = nullptr;

    SIZE ScreenSize() override { return screen; }
    void CursorChanged(HCURSOR c) override { cursor = c; }

    void Poll() override
    {
        // Only the fake clock is stepped: the real one moves by itself.
        if (step && !ownPeek && platform_clock::IsFake())
            platform_clock::Advance(step);
    }

    // True when the due time has come (by jumping or sleeping), false on a dry run, where the
    // caller gets no time to spend.
    bool Wait(uint64_t untilMs) override
    {
        uint64_t now = platform_clock::NowMs();
        if (live)
            return WaitLive(untilMs, now);
        // No timer or timed input is due at all.
        if (untilMs == UINT64_MAX) {
            ++dryRuns;
            return false;
        }
        // A real clock that is not live: block for the interval.
        if (!platform_clock::IsFake()) {
            if (untilMs > now)
                std::this_thread::sleep_for(std::chrono::milliseconds(untilMs - now));
            return true;
        }
        if (untilMs > waitBase + waitLimit) {
            ++dryRuns;
            return false;
        }
        // Jump the fake clock straight to the due time; a time already past leaves it as it is.
        if (untilMs > now)
            platform_clock::Set(untilMs);
        return true;
    }

    // Nothing arrives from outside but the run mode's wake-up (a signal): sleep until the next due
    // time or until it comes.
    static bool WaitLive(uint64_t untilMs, uint64_t now)
    {
        int timeout = -1;
        // Infinite wait stays -1 for poll; a finite one is capped at 2^30 ms so it fits in an int.
        if (untilMs != UINT64_MAX)
            timeout = int(std::min<uint64_t>(untilMs > now ? untilMs - now : 0, 1u << 30));
        pollfd wake{runmode::WakeDescriptor(), POLLIN, 0};
        // Without a wake descriptor it sleeps for the timeout, or, with no timeout, pauses until a
        // signal.
        if (wake.fd >= 0)
            poll(&wake, 1, timeout);
        else if (timeout >= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
        else
            pause();
        return true;
    }

    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override
    {
        int answer = DefaultAnswer(type);
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        // Every box is kept, with the answer it got, for MessageBoxes to report.
        boxes.push_back({owner, text, caption, type, answer});
        return answer;
    }

    static int DefaultAnswer(UINT type)
    {
        // Rows follow MB_TYPEMASK values 0 to 5, columns the default button.
        static const int buttons[][3] = {
            {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
            {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
        };
        UINT kind = type & MB_TYPEMASK;
        // An unknown box kind falls back to the single OK button.
        if (kind > 5)
            kind = 0;
        // MB_DEFBUTTON3 is tested first; example: MB_YESNOCANCEL with MB_DEFBUTTON2 picks row 3,
        // column 1, IDNO.
        int index = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
        return buttons[kind][index];
    }
};

Headless* g_backend = nullptr;

// Every test call goes through here: besides checking the backend, it restarts the wait budget
// from now.
Headless& B()
{
    // The headless calls are only for tests that started the backend.
    if (!g_backend || CurrentBackend() != g_backend) {
        std::fprintf(stderr, "user::headless: Start() has not been called\n");
        std::abort();
    }
    g_backend->waitBase = platform_clock::NowMs();
    return *g_backend;
}

POINT P(int x, int y) { return {x, y}; }

} // namespace

void Start(int width, int height, uint64_t clockStartMs)
{
    // The clock goes fake before anything reads it, so the backend and reset see the start time.
    platform_clock::UseFake(clockStartMs);
    gdi::ScreenSettings screen = gdi::Screen();
    screen.width = width;
    screen.height = height;
    gdi::SetScreen(screen);
    auto backend = std::make_unique<Headless>();
    backend->screen = {width, height};
    backend->waitBase = clockStartMs;
    g_backend = backend.get();
    SetBackend(std::move(backend));
    Reset();
    UpdateScreenMetrics();
}

// Built on Start, then switched to the real clock; waitBase is taken again because Start set it to
// the fake start time.
void StartLive(int width, int height, int bitsPerPixel)
{
    Start(width, height);
    gdi::ScreenSettings screen = gdi::Screen();
    screen.bitsPerPixel = bitsPerPixel;
    gdi::SetScreen(screen);
    platform_clock::UseReal();
    g_backend->live = true;
    g_backend->waitBase = platform_clock::NowMs();
}

void Stop()
{
    // Reset runs while the backend is still installed, then the backend goes and the clock turns
    // real.
    Reset();
    SetBackend(nullptr);
    g_backend = nullptr;
    platform_clock::UseReal();
}

void SetClockStep(uint32_t ms) { B().step = ms; }
void SetWaitLimit(uint64_t ms) { B().waitLimit = ms; }
int DryRuns() { return B().dryRuns; }

void MouseMove(int x, int y)
{
    // Called only for its check and for restarting the wait budget.
    B();
    QueueMouseMove(P(x, y));
}
void MouseDown(MouseButton button, int x, int y)
{
    B();
    QueueMouseButton(button, true, P(x, y));
}
void MouseUp(MouseButton button, int x, int y)
{
    B();
    QueueMouseButton(button, false, P(x, y));
}
// Both events are queued at the same point, down before up.
void Click(MouseButton button, int x, int y)
{
    MouseDown(button, x, y);
    MouseUp(button, x, y);
}
void Wheel(int delta, int x, int y)
{
    B();
    QueueMouseWheel(delta, P(x, y));
}
void KeyDown(int vk, const std::string& text)
{
    B();
    QueueKey(vk, true, text);
}
void KeyUp(int vk)
{
    B();
    QueueKey(vk, false);
}
void Char(unsigned char ch)
{
    B();
    QueueChar(ch);
}
// The move is queued for the clock time now plus ms, so Advance or a wait reaches it later.
void MouseMoveAfter(uint64_t ms, int x, int y)
{
    B();
    QueueMouseMoveAt(platform_clock::NowMs() + ms, P(x, y));
}
void MouseUpAfter(uint64_t ms, MouseButton button, int x, int y)
{
    B();
    QueueMouseButtonAt(platform_clock::NowMs() + ms, button, false, P(x, y));
}

// Dispatches every message queued now and returns how many it dispatched, WM_QUIT not counted.
int Pump()
{
    Headless& b = B();
    int count = 0;
    MSG msg;
    auto peek = [&] {
        // Set around the peek so Poll does not step the clock for Pump's own calls.
        b.ownPeek = true;
        BOOL got = PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
        b.ownPeek = false;
        return got;
    };
    while (peek()) {
        if (msg.message == WM_QUIT) {
            // The quit is posted again so that QuitPosted and the test's own loop still see it.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        ++count;
    }
    return count;
}

// Example: at 1000 with ms 500 and timers due at 1100 and 1300, the clock is set to 1100, pumped,
// to 1300, pumped, then to 1500 and pumped once more; a posted quit ends the stepping early.
void Advance(uint64_t ms)
{
    B();
    uint64_t target = platform_clock::NowMs() + ms;
    Pump();
    for (;;) {
        uint64_t next = NextDueMs();
        // NextDueMs beyond the target, or a quit, ends the stepping.
        if (next > target || QuitPosted())
            break;
        if (next > platform_clock::NowMs())
            platform_clock::Set(next);
        Pump();
    }
    if (platform_clock::NowMs() < target)
        platform_clock::Set(target);
    Pump();
}

bool QuitPosted(int* exitCode)
{
    MSG msg;
    // WM_QUIT is only looked at, not removed.
    if (!PeekMessage(&msg, reinterpret_cast<HWND>(-1), WM_QUIT, WM_QUIT, PM_NOREMOVE))
        return false;
    if (exitCode)
        *exitCode = int(msg.wParam);
    return true;
}

// Replaces any answers still queued.
void AnswerMessageBoxes(std::vector<int> answers) { B().answers.assign(answers.begin(), answers.end()); }
const std::vector<MessageBoxRecord>& MessageBoxes() { return B().boxes; }
void ClearMessageBoxes() { B().boxes.clear(); }
HCURSOR CurrentCursor() { return B().cursor; }

HBITMAP ComposeScreen()
{
    B();
    return user::ComposeScreen();
}

COLORREF ScreenPixel(int x, int y)
{
    B();
    return user::ComposedScreenPixel(x, y);
}

bool SaveScreenPng(const std::string& path)
{
    B();
    return user::SaveScreenPng(path);
}

} // namespace user::headless
