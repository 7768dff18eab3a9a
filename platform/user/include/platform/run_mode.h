// Run modes shared by every program: which display to use, the dialog log and scripted answers,
// timed input from a script, the start-up screenshot and closing on SIGTERM.
//
// A program calls Start first thing in main, and its framework tells the run mode how the program
// closes (SetCloseAction). Everything else happens inside the window manager's message retrieval,
// on the UI thread: scripted input is queued when its time comes, and a close request (script,
// screenshot, SIGTERM) runs the close action there.
#pragma once

#include "platform/windef.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace user::runmode {

enum class Display { Qt, Offscreen, Headless };

// What a logged dialog was: a message box by its icon, the framework's box for an exception that
// reached it, or any other modal dialog or form.
enum class DialogKind { Message, Error, Warning, Information, Question, Exception, Dialog };

// Everything the environment and the command line chose.
struct Settings {
    std::string program; // the name written into the dialog log
    Display display = Display::Qt;
    int screenWidth = 1024; // offscreen and headless only
    int screenHeight = 768;
    int screenBits = 32;
    std::string dialogLog;            // ATLAS_DIALOG_LOG (empty: none)
    std::vector<std::string> answers; // ATLAS_DIALOG_ANSWERS (UTF-8) in Windows-1252, in order
    bool answersGiven = false;        // the variable was set (even empty)
    std::string inputScript;          // ATLAS_INPUT_SCRIPT (a path; empty: none)
    std::string screenshot;           // --screenshot FILE (empty: none)
};

// Starts the program's display as the environment and the command line ask: removes
// `--display MODE` and `--screenshot FILE` from argv, reads ATLAS_DISPLAY, ATLAS_SCREEN,
// ATLAS_DIALOG_LOG, ATLAS_DIALOG_ANSWERS and ATLAS_INPUT_SCRIPT, starts the backend (Qt on the
// desktop or offscreen, or the in-memory screen on the real clock), reads the input script and
// installs SIGTERM handling. Returns 0 when the program may go on; otherwise a message is on
// standard error and the result is the exit status (2 for bad settings, a malformed script line or
// no display). Defined in platform_user_qt, which every program links.
int Start(int& argc, char** argv, const std::string& programName);
// Stops the backend Start started (at the end of main; optional).
void Stop();

// The settings part of Start without starting anything: 0, or 2 with the reason in *error.
int ReadSettings(int& argc, char** argv, const std::string& programName, Settings* out, std::string* error);
// Installs the run mode on whatever backend is running (Start does this after starting one; tests
// call it after user::headless::Start): reads the input script file, notes the start time, installs
// SIGTERM handling. Returns 0, or 2 with the reason in *error. End forgets it all again.
int Begin(const Settings& settings, std::string* error);
void End();
// Whether Begin ran, and the settings it was given.
bool Active();
const Settings& Current();

// How the program closes as its Exit does (posts WM_CLOSE to the main frame, ends the
// application...). Run by the input script's `close`, after `--screenshot`, and on SIGTERM. Without
// one, the earliest visible top-level window without an owner is closed as by its close box.
void SetCloseAction(std::function<void()> action);
// Asks the program to close: runs the close action now, or, while a modal loop runs, once every
// modal loop has ended (they end at once, see ModalLoop).
void Close();

// Modal loops ------------------------------------------------------------------------------------

// Held by every modal loop (dialog boxes, message boxes, modal forms, menus, moving and sizing)
// while it runs. A close request that comes meanwhile (input script, screenshot, SIGTERM) ends
// the loops as cancelled, innermost first, and the close action runs when the program's own loop
// takes its next message; a loop that starts while the request waits ends at once.
class ModalLoop {
public:
    ModalLoop();
    ~ModalLoop();
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;
};
// True while a close request waits for the modal loops to end: a modal loop checks it before it
// waits for its next message, and ends when it is set.
bool ClosePending();

// Dialogs ------------------------------------------------------------------------------------------

// True when dialogs are logged and answered without the user: ATLAS_DIALOG_LOG or
// ATLAS_DIALOG_ANSWERS was set. Message boxes and template dialogs of the window manager do it
// themselves; a framework does it for its own modal forms.
bool AnswersDialogs();
// Appends one JSON line {"program","kind","caption","text","answer"} to the dialog log and flushes
// it (texts are Windows-1252, written as UTF-8). Does nothing without a log.
void LogDialog(DialogKind kind, const std::string& caption, const std::string& text, const std::string& answer);
// The next name from ATLAS_DIALOG_ANSWERS, taken off the list; none when the list is used up.
std::optional<std::string> NextAnswer();
// A button's name as answers spell it: its text without '&' (and "&&" as "&"), trimmed.
std::string ButtonName(std::string_view text);
// Whether an answer names this button (case folded by Windows-1252 rules, '&' ignored).
bool AnswerMatches(std::string_view answer, std::string_view buttonText);
// Takes the next answer and picks the button it names among `buttonTexts`; the default button when
// it names none of them or the answers are used up. Returns an index into `buttonTexts`
// (`defaultIndex` for an empty list).
size_t ChooseButton(const std::vector<std::string>& buttonTexts, size_t defaultIndex);
// The kind of a message box of this MB_ type (by its icon).
DialogKind MessageBoxKind(UINT type);
const char* KindName(DialogKind kind);
// One dialog log line (without the newline).
std::string DialogLogLine(const std::string& program, DialogKind kind, const std::string& caption,
                          const std::string& text, const std::string& answer);

// Screenshot at start-up ---------------------------------------------------------------------------

// The program finished an idle pass (the window manager calls it when GetMessage runs dry; a
// framework may call it after its own first idle pass).
void NotifyIdle();
// An HTML view started or finished loading its top-level document; the screenshot waits for every
// pending one (10 s at most from start).
void DocumentPending(const void* view);
void DocumentComplete(const void* view);

// Input script -----------------------------------------------------------------------------------

struct ScriptEvent {
    enum class Kind { Move, Down, Up, Click, RightClick, Key, Text, Close, Screenshot };
    uint64_t atMs = 0; // from program start
    Kind kind = Kind::Move;
    int x = 0, y = 0;                                 // screen coordinates (mouse events)
    int virtualKey = 0;                               // Key
    bool shift = false, control = false, alt = false; // Key: modifiers held around it
    std::string text;                                 // Text (Windows-1252), Screenshot (the file)
};

struct ScriptParse {
    std::vector<ScriptEvent> events;
    int errorLine = 0; // 1-based; 0 when the script is good
    std::string error; // what is wrong with that line
};

// Parses an input script: one event a line, times in milliseconds, not decreasing. Blank lines and
// lines starting with '#' are skipped. Keys are named as virtual keys (RETURN, ESCAPE, TAB, SPACE,
// BACK, DELETE, LEFT, F1..F12, A..Z, 0..9...) with optional SHIFT+, CTRL+ and ALT+ in front.
ScriptParse ParseInputScript(std::string_view text);
// The virtual key of a key name (case-insensitive), 0 for none.
int VirtualKeyByName(std::string_view name);

// Window-manager side (called from the message retrieval; not for programs) ----------------------

// Queues the script's due input and runs due actions (close, screenshots, SIGTERM).
void Tick();
// When Tick next has something to do (UINT64_MAX: nothing planned).
uint64_t NextDueMs();
// A descriptor that becomes readable when a signal asked the program to close (-1 without the run
// mode): a backend that waits on native events waits on it too. Tick empties it.
int WakeDescriptor();

} // namespace user::runmode
