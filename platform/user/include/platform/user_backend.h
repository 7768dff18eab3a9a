// The seam between the window manager and a display backend (headless or Qt).
//
// The window manager keeps every window, the queue and the pixels; a backend shows the top-level
// windows' backing bitmaps somewhere, feeds input in and waits for it. Exactly one backend is active.
#pragma once

#include "platform/winuser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace user {

enum class MouseButton { Left, Right, Middle };

class Backend {
public:
    virtual ~Backend() = default;

    virtual SIZE ScreenSize() = 0;

    // A top-level window appeared, went, or changed place, size, visibility, z order, region,
    // style or title. The backend reads what it needs back through the ordinary calls.
    virtual void TopLevelCreated(HWND) {}
    virtual void TopLevelDestroyed(HWND) {}
    virtual void TopLevelChanged(HWND) {}
    // Pixels of a top-level window's backing bitmap changed (rectangle in window coordinates).
    virtual void TopLevelPixelsChanged(HWND, const RECT&) {}
    virtual void CursorChanged(HCURSOR) {}
    // The window manager made this top-level window the active one: a backend gives it the
    // system's keyboard focus too.
    virtual void ActiveChanged(HWND) {}
    virtual void CaptureChanged(HWND) {}

    // Called by every PeekMessage and GetMessage before the queue is looked at: deliver native
    // events without waiting (the headless backend steps the fake clock here).
    virtual void Poll() {}
    // Nothing is queued: wait until input may have arrived or until `untilMs` on the platform clock
    // (UINT64_MAX: no time limit). Returns false when nothing can ever arrive.
    virtual bool Wait(uint64_t untilMs) = 0;

    // A message box: returns the button id chosen.
    virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;

    // The clipboard's contents changed (owned by the window manager); a backend may mirror them.
    virtual void ClipboardChanged() {}
    // Before data is read: a backend may replace the window manager's contents with the system's.
    virtual void ClipboardRefresh() {}
};

// Installs a backend (the window manager owns it); null removes it. Installing resets nothing.
void SetBackend(std::unique_ptr<Backend> backend);
Backend* CurrentBackend();

// Input from a backend, in screen coordinates. Input is queued and routed (capture, hit testing,
// double clicks) when the application's message loop reaches it, so that a press that takes the
// capture decides where the moves queued behind it go.
void QueueMouseMove(POINT screen);
void QueueMouseButton(MouseButton button, bool down, POINT screen);
void QueueMouseWheel(int delta, POINT screen);
// `text` is what the key types (Windows-1252), if anything; TranslateMessage turns it into WM_CHAR.
void QueueKey(int virtualKey, bool down, const std::string& text = {});
// Typed text without a key (input methods).
void QueueChar(unsigned char ch);
// The application as a whole lost the user's attention (another program's window became active):
// the active window and the focus go. When it comes back, `topLevel` becomes active again.
void QueueAppActivation(bool active, HWND topLevel = nullptr);
// A backend closes a top-level window on the user's request (title bar close button).
void QueueClose(HWND hwnd);

// Input queued in the future: it is delivered once the platform clock reaches `atMs`.
void QueueMouseButtonAt(uint64_t atMs, MouseButton button, bool down, POINT screen);
void QueueMouseMoveAt(uint64_t atMs, POINT screen);

// Whether input or posted messages wait, and when the next timer or delayed input falls due.
bool HasQueuedWork();
uint64_t NextDueMs(); // UINT64_MAX when nothing is due

// The application framework's idle hook: called by GetMessage when the queue is empty, before it
// waits, with a count that starts at 0 for each idle period; it returns true to be called again.
using IdleHook = bool (*)(long count, void* context);
void SetIdleHook(IdleHook hook, void* context);

// The backing bitmap of a top-level window (32 bits per pixel, top-down, window-sized).
HBITMAP BackingBitmap(HWND topLevel);
// A window's region (null: none), and its text as the window manager holds it (read without
// sending WM_GETTEXT, so a backend may ask before the window has answered WM_NCCREATE).
HRGN WindowRegion(HWND hwnd);
std::string WindowTextNow(HWND hwnd);
// Top-level windows from the bottom of the z order to the top.
std::vector<HWND> TopLevelsBottomToTop();
// Shows every pending paint at once (WM_NCPAINT, WM_ERASEBKGND, WM_PAINT) without touching the
// rest of the queue.
void PaintAll();

// The screen as the user would see it, under any backend: the desktop colour, then every visible
// top-level window's backing bitmap from the bottom of the z order up, shaped by its region. Paints
// what is pending first. The caller deletes the bitmap (32 bits per pixel, top-down, screen-sized).
HBITMAP ComposeScreen();
// The composed screen as a PNG file; false when it cannot be written.
bool SaveScreenPng(const std::string& path);

// The clipboard as the window manager holds it, for a backend that mirrors it; and text that the
// system's clipboard holds, taken in when the application looks (only when it differs).
std::string ClipboardTextNow();
HBITMAP ClipboardBitmapNow();
void TakeSystemClipboardText(const std::string& cp1252);

// Standard cursors: a cursor handle is the resource number of IDC_ARROW, IDC_WAIT and the others.
inline uintptr_t StandardCursorId(HCURSOR cursor) { return reinterpret_cast<uintptr_t>(cursor); }

// Tests: destroys every window, forgets classes, the queue, timers, capture, focus, key states,
// the clipboard and the cursor. The backend stays.
void Reset();

} // namespace user
