// The headless display backend: a virtual screen in memory, input injected by tests at screen
// points, the fake platform clock, scripted message boxes and the composed screen.
#pragma once

#include "platform/user_backend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace user::headless {

// Installs the headless backend on a screen of this size, switches the platform clock to the fake
// one (starting at `clockStartMs`) and resets the window manager.
void Start(int width = 640, int height = 480, uint64_t clockStartMs = 100000);
// The same screen for a program that runs on it (the run mode's `headless`): the real clock, and an
// empty queue waits for input, a timer or the run mode's wake-up instead of ending the loop.
void StartLive(int width, int height, int bitsPerPixel = 32);
// Resets the window manager, removes the backend and returns to the real clock.
void Stop();

// Every PeekMessage and GetMessage moves the fake clock on by this much (0: it stands still), so
// that loops which pump messages while they wait on the time come to an end.
void SetClockStep(uint32_t ms);
// How far GetMessage may move the fake clock on to reach a timer or delayed input before the
// test is considered stuck (it then returns 0 as if WM_QUIT had arrived). Counted from the last
// call of a function of this header.
void SetWaitLimit(uint64_t ms);
// How many times the queue ran dry (GetMessage found nothing it could ever return).
int DryRuns();

// Input at screen points, queued; the application's loop (or Pump) routes and dispatches it.
void MouseMove(int x, int y);
void MouseDown(MouseButton button, int x, int y);
void MouseUp(MouseButton button, int x, int y);
void Click(MouseButton button, int x, int y); // down and up at one point
void Wheel(int delta, int x, int y);
void KeyDown(int virtualKey, const std::string& text = {});
void KeyUp(int virtualKey);
void Char(unsigned char ch);
// Input that arrives `ms` milliseconds from now on the fake clock.
void MouseMoveAfter(uint64_t ms, int x, int y);
void MouseUpAfter(uint64_t ms, MouseButton button, int x, int y);

// Dispatches everything that is ready now (posted messages, input, paints, due timers). Its own
// retrievals do not step the clock (loops inside the handlers it calls do), so a timer shorter than
// the step cannot keep it going. Stops at WM_QUIT, which stays posted. Returns the number of
// messages dispatched.
int Pump();
// Moves the fake clock on by `ms`, stopping at every timer and delayed input on the way and
// dispatching what is ready there.
void Advance(uint64_t ms);
// Whether WM_QUIT is waiting, and its exit code.
bool QuitPosted(int* exitCode = nullptr);

// Message boxes: answered from this list in order (then by the default button) and recorded.
struct MessageBoxRecord {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
    int answer = 0;
};
void AnswerMessageBoxes(std::vector<int> answers);
const std::vector<MessageBoxRecord>& MessageBoxes();
void ClearMessageBoxes();

// The screen as the user would see it: the desktop colour, then every visible top-level window's
// backing bitmap from the bottom of the z order up, shaped by its region. Paints what is pending
// first. The caller deletes the bitmap (32 bits per pixel, top-down).
HBITMAP ComposeScreen();
COLORREF ScreenPixel(int x, int y); // composes the screen for one pixel: for tests of a few points
bool SaveScreenPng(const std::string& path);

// The cursor the application set last.
HCURSOR CurrentCursor();

} // namespace user::headless
