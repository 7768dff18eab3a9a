// The run mode: settings from the environment and the command line, the close request, timed
// script input and the start-up screenshot, all run from the window manager's message retrieval.
#include "run_mode_state.h"

#include "core.h"

#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/startup_marks.h"
#include "platform/user_backend.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace user::runmode {

// Counts SIGTERMs not yet handled; Tick takes the count back to zero, and NextDueMs reports work
// due at once while it is positive.
std::atomic<int> g_closeSignals{0};

namespace {

constexpr uint64_t kScreenshotLimitMs = 10000;
// How long a scripted screenshot or close waits past its time for the input before it.
constexpr uint64_t kSettleLimitMs = 5000;

// A pipe for waking the message wait: the signal handler writes a byte to the write end,
// WakeDescriptor hands out the read end, and DrainWake empties it.
int g_wake[2] = {-1, -1};

// Does only an atomic increment and a pipe write; the close itself runs later from Tick.
void OnTerminate(int)
{
    g_closeSignals.fetch_add(1);
    if (g_wake[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t n = write(g_wake[1], &byte, 1);
    }
}

void InstallSignalHandling()
{
    // The pipe is made once and kept across End and Begin. Non-blocking ends keep the handler from
    // stalling on a full pipe and let DrainWake stop when the pipe is empty; on failure both ends
    // stay -1 and no wake byte is sent.
    if (g_wake[0] < 0) {
        if (pipe(g_wake) == 0) {
            for (int fd : g_wake) {
                fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
                fcntl(fd, F_SETFD, FD_CLOEXEC);
            }
        } else {
            g_wake[0] = g_wake[1] = -1;
        }
    }
    struct sigaction action {};
    action.sa_handler = &OnTerminate;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls that the signal interrupts resume instead of failing.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

void DrainWake()
{
    if (g_wake[0] < 0)
        return;
    char buffer[64];
    while (read(g_wake[0], buffer, sizeof buffer) > 0) {}
}

bool ParseScreen(const std::string& text, Settings* s)
{
    int w = 0, h = 0, bpp = 32;
    char x1 = 0, x2 = 0;
    char tail = 0;
    // "800x600" matches three fields and keeps 32 bits, and "800x600x16" matches five; anything
    // after that, as in "800x600x16z", makes a sixth field and is refused. Width and height must
    // lie from 64 to 16384.
    int n = std::sscanf(text.c_str(), "%d%c%d%c%d%c", &w, &x1, &h, &x2, &bpp, &tail);
    bool ok = (n == 3 && (x1 == 'x' || x1 == 'X')) || (n == 5 && (x1 == 'x' || x1 == 'X') && (x2 == 'x' || x2 == 'X'));
    if (!ok || w < 64 || h < 64 || w > 16384 || h > 16384)
        return false;
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    s->screenWidth = w;
    s->screenHeight = h;
    s->screenBits = bpp;
    return true;
}

bool ParseDisplay(const std::string& text, Display* out)
{
    if (text == "qt")
        *out = Display::Qt;
    else if (text == "offscreen")
        *out = Display::Offscreen;
    else if (text == "headless")
        *out = Display::Headless;
    else
        return false;
    return true;
}

std::vector<std::string> SplitAnswers(const std::string& text)
{
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ',')) {
        // Spaces and tabs around each answer are dropped; a blank answer becomes an empty string
        // and keeps its place, so "Yes, ,No" gives Yes, an empty string and No.
        size_t first = item.find_first_not_of(" \t");
        size_t last = item.find_last_not_of(" \t");
        out.push_back(first == std::string::npos ? std::string() : item.substr(first, last - first + 1));
    }
    return out;
}

// The main window when the program named none: the earliest visible top-level window that no other
// window owns.
HWND MainWindow()
{
    HWND best = nullptr;
    for (HWND h : TopLevelsBottomToTop()) {
        if (!IsWindowVisible(h) || GetWindow(h, GW_OWNER))
            continue;
        // Compares handles as unsigned integers and keeps the lowest.
        if (!best || reinterpret_cast<uintptr_t>(h) < reinterpret_cast<uintptr_t>(best))
            best = h;
    }
    return best;
}

bool ScreenshotDue(const RunState& r, uint64_t now)
{
    if (r.settings.screenshot.empty() || r.screenshotDone)
        return false;
    // Due once the program was idle with no document loading, or ten seconds after start whatever
    // the state.
    return (r.idleSeen && r.pendingDocuments.empty()) || now >= r.startMs + kScreenshotLimitMs;
}

void WriteScreenshot(const std::string& file)
{
    if (!SaveScreenPng(file))
        std::fprintf(stderr, "%s: cannot write the screenshot %s\n", R().settings.program.c_str(), file.c_str());
}

std::string KeyText(const ScriptEvent& e)
{
    // Only plain or shifted letters, unshifted digits and a few control keys produce text: 'A'
    // gives "a", or "A" with Shift.
    if (e.control || e.alt)
        return {};
    int vk = e.virtualKey;
    if (vk >= 'A' && vk <= 'Z')
        return std::string(1, char(e.shift ? vk : vk - 'A' + 'a'));
    if (vk >= '0' && vk <= '9' && !e.shift)
        return std::string(1, char(vk));
    switch (vk) {
    case VK_RETURN:
        return "\r";
    case VK_TAB:
        return "\t";
    case VK_ESCAPE:
        return "\x1b";
    case VK_BACK:
        return "\b";
    case VK_SPACE:
        return " ";
    default:
        return {};
    }
}

// Whether input that is due waits in the queue or a window waits to be painted.
bool InputOrPaintWaiting(uint64_t now)
{
    for (const RawInput& in : S().input)
        if (in.atMs <= now)
            return true;
    return PaintPending();
}

void Inject(const ScriptEvent& e)
{
    POINT p{e.x, e.y};
    switch (e.kind) {
    case ScriptEvent::Kind::Move:
        QueueMouseMove(p);
        break;
    case ScriptEvent::Kind::Down:
        QueueMouseButton(MouseButton::Left, true, p);
        break;
    case ScriptEvent::Kind::Up:
        QueueMouseButton(MouseButton::Left, false, p);
        break;
    case ScriptEvent::Kind::Click:
    case ScriptEvent::Kind::RightClick: {
        MouseButton b = e.kind == ScriptEvent::Kind::Click ? MouseButton::Left : MouseButton::Right;
        QueueMouseMove(p);
        QueueMouseButton(b, true, p);
        QueueMouseButton(b, false, p);
        break;
    }
    case ScriptEvent::Kind::Key: {
        // Modifiers go down in the order Shift, Control, Alt and come up in reverse, around the
        // key's own press and release.
        const int modifiers[] = {e.shift ? VK_SHIFT : 0, e.control ? VK_CONTROL : 0, e.alt ? VK_MENU : 0};
        for (int m : modifiers)
            if (m)
                QueueKey(m, true);
        QueueKey(e.virtualKey, true, KeyText(e));
        QueueKey(e.virtualKey, false);
        for (int i = 2; i >= 0; --i)
            if (modifiers[i])
                QueueKey(modifiers[i], false);
        break;
    }
    case ScriptEvent::Kind::Text:
        for (char c : e.text)
            QueueChar(static_cast<unsigned char>(c));
        break;
    case ScriptEvent::Kind::Close:
        Close();
        break;
    case ScriptEvent::Kind::Screenshot:
        WriteScreenshot(e.text);
        break;
    }
}

} // namespace

RunState& R()
{
    // Built on first use and shared by every function here.
    static RunState state;
    return state;
}

int ReadSettings(int& argc, char** argv, const std::string& programName, Settings* out, std::string* error)
{
    Settings s;
    s.program = programName;
    std::string display;
    bool displayGiven = false;
    if (const char* v = std::getenv("ATLAS_DISPLAY"); v && *v) {
        display = v;
        displayGiven = true;
    }
    // Our options leave argv; everything else stays in order for the program.
    int kept = argc > 0 ? 1 : 0;
    for (int i = kept; i < argc; ++i) {
        std::string a = argv[i];
        std::string* target = a == "--display" ? &display : a == "--screenshot" ? &s.screenshot : nullptr;
        if (target) {
            // A missing or empty value fails with 2 before argc or out changes.
            if (i + 1 >= argc || !*argv[i + 1]) {
                *error = a + " needs a value";
                return 2;
            }
            *target = argv[++i];
            // A value on the command line overrides ATLAS_DISPLAY.
            displayGiven = displayGiven || target == &display;
            continue;
        }
        argv[kept++] = argv[i];
    }
    if (kept < argc)
        argv[kept] = nullptr;
    argc = kept;
    if (displayGiven && !ParseDisplay(display, &s.display)) {
        *error = "unknown display \"" + display + "\" (qt, offscreen or headless)";
        return 2;
    }
    // An empty ATLAS_SCREEN is ignored like an unset one, and out is written only when every
    // setting has parsed.
    if (const char* v = std::getenv("ATLAS_SCREEN"); v && *v && !ParseScreen(v, &s)) {
        *error = "ATLAS_SCREEN must be WIDTHxHEIGHT or WIDTHxHEIGHTxBITS, not \"" + std::string(v) + "\"";
        return 2;
    }
    if (const char* v = std::getenv("ATLAS_DIALOG_LOG"))
        s.dialogLog = v;
    if (const char* v = std::getenv("ATLAS_DIALOG_ANSWERS")) {
        s.answersGiven = true;
        // Typed in the terminal's UTF-8, matched against Windows-1252 button texts.
        s.answers = SplitAnswers(ansi::FromUtf8(v));
    }
    if (const char* v = std::getenv("ATLAS_INPUT_SCRIPT"))
        s.inputScript = v;
    *out = std::move(s);
    return 0;
}

int Begin(const Settings& settings, std::string* error)
{
    // End clears any earlier run first, so a failure below leaves the run inactive.
    End();
    std::vector<ScriptEvent> events;
    if (!settings.inputScript.empty()) {
        std::ifstream in(settings.inputScript, std::ios::binary);
        if (!in) {
            *error = settings.inputScript + ": " + std::strerror(errno);
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        ScriptParse parsed = ParseInputScript(text.str());
        // Script errors come back as file:line: message, with code 2.
        if (parsed.errorLine) {
            *error = settings.inputScript + ":" + std::to_string(parsed.errorLine) + ": " + parsed.error;
            return 2;
        }
        events = std::move(parsed.events);
    }
    RunState& r = R();
    r.settings = settings;
    r.events = std::move(events);
    // Script event times and the screenshot limit count from this moment.
    r.startMs = platform_clock::NowMs();
    r.active = true;
    InstallSignalHandling();
    return 0;
}

void End()
{
    RunState& r = R();
    // The default handler comes back only if Begin installed this one; the pipe stays open, and
    // stale wake bytes are drained.
    if (r.active)
        std::signal(SIGTERM, SIG_DFL);
    r = RunState{};
    g_closeSignals = 0;
    DrainWake();
}

bool Active() { return R().active; }
const Settings& Current() { return R().settings; }

void SetCloseAction(std::function<void()> action) { R().closeAction = std::move(action); }

void Close()
{
    RunState& r = R();
    // Inside a modal loop the close waits: closePending makes the loops end, and Tick calls Close
    // again once the count falls to zero. The WM_NULL posted with no window is a thread message.
    if (r.modalLoops > 0) {
        // The loops end first; the thread message wakes the innermost one if it waits.
        r.closePending = true;
        PostMessage(nullptr, WM_NULL, 0, 0);
        return;
    }
    r.closePending = false;
    // Copied: the action may replace itself.
    if (std::function<void()> action = R().closeAction) {
        action();
        return;
    }
    // Without an action, the main window gets a close request, or the thread quits with 0 when
    // there is no main window.
    if (HWND main = MainWindow())
        QueueClose(main);
    else
        PostQuitMessage(0);
}

ModalLoop::ModalLoop() { ++R().modalLoops; }

ModalLoop::~ModalLoop()
{
    RunState& r = R();
    // The guard keeps the count from going below zero.
    if (r.modalLoops > 0)
        --r.modalLoops;
}

bool ClosePending() { return R().closePending; }

void NotifyIdle()
{
    R().idleSeen = true;
    platform::MarkStartupStage("idle");
}

void DocumentPending(const void* view)
{
    if (view)
        R().pendingDocuments.insert(view);
}

void DocumentComplete(const void* view) { R().pendingDocuments.erase(view); }

int WakeDescriptor() { return R().active ? g_wake[0] : -1; }

uint64_t NextDueMs()
{
    const RunState& r = R();
    if (!r.active)
        return UINT64_MAX;
    uint64_t next = UINT64_MAX;
    // A caught signal, or a close no longer held back by a modal loop, is due now. Otherwise the
    // earliest of the next script event and the screenshot wins, and UINT64_MAX means nothing is
    // scheduled.
    if (g_closeSignals.load() > 0 || (r.closePending && r.modalLoops == 0))
        return 0;
    if (r.nextEvent < r.events.size())
        next = r.startMs + r.events[r.nextEvent].atMs;
    if (!r.settings.screenshot.empty() && !r.screenshotDone)
        next = std::min(next, ScreenshotDue(r, 0) ? 0 : r.startMs + kScreenshotLimitMs);
    return next;
}

void Tick()
{
    RunState& r = R();
    // A call made during a Tick returns at once, and Leave clears the flag on every way out.
    if (!r.active || r.inTick)
        return;
    r.inTick = true;
    struct Leave {
        ~Leave() { R().inTick = false; }
    } leave;
    // exchange takes all pending signals at once, so several SIGTERMs give a single Close.
    if (g_closeSignals.exchange(0) > 0) {
        DrainWake();
        Close();
    }
    // The modal loops that held a close request back have ended.
    if (r.closePending && r.modalLoops == 0)
        Close();
    uint64_t now = platform_clock::NowMs();
    // Injects, in script order, every event whose time has passed, unless a settling event stops
    // the pass.
    while (r.active && r.nextEvent < r.events.size() && r.startMs + r.events[r.nextEvent].atMs <= now) {
        // A screenshot or the close comes after the input scripted before it: when the program fell
        // behind the script, so that both fall due in one pass, it waits until that input has been
        // handled and painted.
        const ScriptEvent& next = r.events[r.nextEvent];
        bool settles = next.kind == ScriptEvent::Kind::Screenshot || next.kind == ScriptEvent::Kind::Close;
        // For example, a screenshot at 2000 ms with input still queued at 2500 ms waits; from 7000
        // ms it is taken even if input or painting still waits.
        if (settles && InputOrPaintWaiting(now) && now < r.startMs + next.atMs + kSettleLimitMs)
            break;
        // The event is copied before the index moves on, so Inject works on its own value.
        ScriptEvent e = r.events[r.nextEvent++];
        Inject(e);
    }
    if (r.active && ScreenshotDue(r, now)) {
        // The screenshot is marked done before writing, so it is taken only once even when writing
        // fails; the program then closes.
        r.screenshotDone = true;
        WriteScreenshot(r.settings.screenshot);
        Close();
    }
}

} // namespace user::runmode
